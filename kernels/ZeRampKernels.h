// Ramp fills: arithmetic progressions written into float and double arrays.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Every kernel runs element by element with a running value (double, or int64 for the integer
// ramps) advanced by repeated addition, and returns the value a following call continues from.
// count <= 0 writes nothing, returns value and (Until kernels) stores count in *written.

/// out[k] = v; v += step.
ZE_KERNEL(double, fillRampFloat, (float* out, int32_t count, double value, double step));
ZE_KERNEL(double, fillRampDouble, (double* out, int32_t count, double value, double step));
/// out[k] = v; v = fmin(v + step, limit). The first element is value itself.
ZE_KERNEL(double, fillRampLimitedFloat, (float* out, int32_t count, double value, double step, double limit));
ZE_KERNEL(double, fillRampLimitedDouble, (double* out, int32_t count, double value, double step, double limit));
/// out[k] = v; v += step; stops when v > limit with *written = k (that element written, not counted).
ZE_KERNEL(double, fillRampUntilFloat,
          (float* out, int32_t count, double value, double step, double limit, int32_t* written));
ZE_KERNEL(double, fillRampUntilDouble,
          (double* out, int32_t count, double value, double step, double limit, int32_t* written));
/// Rising (step >= 0): v = fmin(v + step, upper); falling (step < 0 or NaN): v = fmax(v + step, lower).
ZE_KERNEL(double, fillRampBoundedFloat,
          (float* out, int32_t count, double value, double step, double lower, double upper));
ZE_KERNEL(double, fillRampBoundedDouble,
          (double* out, int32_t count, double value, double step, double lower, double upper));
/// Rising: stops when v > upper; falling: stops when v < lower or v is NaN; *written as for Until.
ZE_KERNEL(double, fillRampBoundedUntilFloat,
          (float* out, int32_t count, double value, double step, double lower, double upper, int32_t* written));
ZE_KERNEL(double, fillRampBoundedUntilDouble,
          (double* out, int32_t count, double value, double step, double lower, double upper, int32_t* written));
/// The same in signed 64-bit arithmetic (wrapping), each element rounded to nearest.
ZE_KERNEL(int64_t, fillIntegerRampLimitedFloat, (float* out, int32_t count, int64_t value, int64_t step, int64_t limit));
ZE_KERNEL(int64_t, fillIntegerRampLimitedDouble,
          (double* out, int32_t count, int64_t value, int64_t step, int64_t limit));
ZE_KERNEL(int64_t, fillIntegerRampUntilFloat,
          (float* out, int32_t count, int64_t value, int64_t step, int64_t limit, int32_t* written));
ZE_KERNEL(int64_t, fillIntegerRampUntilDouble,
          (double* out, int32_t count, int64_t value, int64_t step, int64_t limit, int32_t* written));
ZE_KERNEL(int64_t, fillIntegerRampBoundedFloat,
          (float* out, int32_t count, int64_t value, int64_t step, int64_t lower, int64_t upper));
ZE_KERNEL(int64_t, fillIntegerRampBoundedDouble,
          (double* out, int32_t count, int64_t value, int64_t step, int64_t lower, int64_t upper));
ZE_KERNEL(int64_t, fillIntegerRampBoundedUntilFloat,
          (float* out, int32_t count, int64_t value, int64_t step, int64_t lower, int64_t upper, int32_t* written));
ZE_KERNEL(int64_t, fillIntegerRampBoundedUntilDouble,
          (double* out, int32_t count, int64_t value, int64_t step, int64_t lower, int64_t upper, int32_t* written));
