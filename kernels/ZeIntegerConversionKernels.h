// Integer arrays into other element types: widening, accumulation, scaling before or after the
// conversion, ramped integer gains and the split of int64 values at 2^32.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Integer products, ramps and remainders wrap modulo 2^32 (int32) or 2^64 (int64). Integers become
// float or double rounded to nearest, ties to even; narrower integers keep the low bits, read as
// signed. count <= 0 writes nothing. Every element is independent, so out may be the very same
// array as in where both have elements of one size.

/// acc[i] = float(in[i]) + acc[i] and the like.
ZE_KERNEL(void, addInt32ToFloat, (float* acc, const int32_t* in, int32_t count));
ZE_KERNEL(void, addInt32ToDouble, (double* acc, const int32_t* in, int32_t count));
ZE_KERNEL(void, addInt64ToFloat, (float* acc, const int64_t* in, int32_t count));
ZE_KERNEL(void, addInt64ToDouble, (double* acc, const int64_t* in, int32_t count));
/// acc[i] = acc[i] - float(in[i]) and the like.
ZE_KERNEL(void, subtractInt32FromFloat, (float* acc, const int32_t* in, int32_t count));
ZE_KERNEL(void, subtractInt32FromDouble, (double* acc, const int32_t* in, int32_t count));
ZE_KERNEL(void, subtractInt64FromFloat, (float* acc, const int64_t* in, int32_t count));
ZE_KERNEL(void, subtractInt64FromDouble, (double* acc, const int64_t* in, int32_t count));

/// out[i] = in[i], sign-extended or copied.
ZE_KERNEL(void, convertInt32ToInt64, (int64_t* out, const int32_t* in, int32_t count));
ZE_KERNEL(void, convertInt64ToInt64, (int64_t* out, const int64_t* in, int32_t count));
/// out[i] = the wrapped product scale·in[i] in the input's type, then narrowed, widened or converted.
ZE_KERNEL(void, scaleConvertInt32ToInt16, (int16_t* out, const int32_t* in, int32_t count, int32_t scale));
ZE_KERNEL(void, scaleConvertInt64ToInt16, (int16_t* out, const int64_t* in, int32_t count, int64_t scale));
ZE_KERNEL(void, scaleConvertInt32ToInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t scale));
ZE_KERNEL(void, scaleConvertInt64ToInt32, (int32_t* out, const int64_t* in, int32_t count, int64_t scale));
ZE_KERNEL(void, scaleConvertInt32ToInt64, (int64_t* out, const int32_t* in, int32_t count, int32_t scale));
ZE_KERNEL(void, scaleConvertInt64ToInt64, (int64_t* out, const int64_t* in, int32_t count, int64_t scale));
ZE_KERNEL(void, scaleConvertInt32ToFloat, (float* out, const int32_t* in, int32_t count, int32_t scale));
ZE_KERNEL(void, scaleConvertInt64ToFloat, (float* out, const int64_t* in, int32_t count, int64_t scale));
ZE_KERNEL(void, scaleConvertInt32ToDouble, (double* out, const int32_t* in, int32_t count, int32_t scale));
ZE_KERNEL(void, scaleConvertInt64ToDouble, (double* out, const int64_t* in, int32_t count, int64_t scale));
/// out[i] = converted in[i] times scale, in the output's floating type.
ZE_KERNEL(void, convertScaleInt32ToFloat, (float* out, const int32_t* in, int32_t count, float scale));
ZE_KERNEL(void, convertScaleInt64ToFloat, (float* out, const int64_t* in, int32_t count, float scale));
ZE_KERNEL(void, convertScaleInt32ToDouble, (double* out, const int32_t* in, int32_t count, double scale));
ZE_KERNEL(void, convertScaleInt64ToDouble, (double* out, const int64_t* in, int32_t count, double scale));

/// out[i] = converted wrapped product g·in[i]; g starts at gain and wraps as g += step.
ZE_KERNEL(void, scaleRampConvertInt32ToFloat, (float* out, const int32_t* in, int32_t count, int32_t gain, int32_t step));
ZE_KERNEL(void, scaleRampConvertInt32ToDouble,
          (double* out, const int32_t* in, int32_t count, int32_t gain, int32_t step));
ZE_KERNEL(void, scaleRampConvertInt64ToFloat, (float* out, const int64_t* in, int32_t count, int64_t gain, int64_t step));
ZE_KERNEL(void, scaleRampConvertInt64ToDouble,
          (double* out, const int64_t* in, int32_t count, int64_t gain, int64_t step));

/// whole[i] = low 32 bits of in[i] as a signed int32; rest[i] = in[i] - whole[i], a multiple of 2^32.
ZE_KERNEL(void, splitIntegerFractionInt64, (int32_t* whole, int64_t* rest, const int64_t* in, int32_t count));
