// Scale, offset, clamp and threshold replacement of float and double arrays.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Element-wise; out may be the very same array as in; count <= 0 reads and writes nothing.

/// out[i] = scale·in[i] + offset, one fused multiply-add.
ZE_KERNEL(void, scaleOffsetFloat, (float* out, const float* in, int32_t count, float scale, float offset));
ZE_KERNEL(void, scaleOffsetDouble, (double* out, const double* in, int32_t count, double scale, double offset));
/// out[i] = (in[i] + offset)·scale, the sum rounded first.
ZE_KERNEL(void, offsetScaleFloat, (float* out, const float* in, int32_t count, float offset, float scale));
ZE_KERNEL(void, offsetScaleDouble, (double* out, const double* in, int32_t count, double offset, double scale));
/// offsetScale, then clamp as clampFloat.
ZE_KERNEL(void, offsetScaleClampFloat,
          (float* out, const float* in, int32_t count, float offset, float scale, float lower, float upper));
ZE_KERNEL(void, offsetScaleClampDouble,
          (double* out, const double* in, int32_t count, double offset, double scale, double lower, double upper));
/// y = min(x, upper) (NaN gives upper); out = y < lower ? lower : y. lower > upper gives lower.
ZE_KERNEL(void, clampFloat, (float* out, const float* in, int32_t count, float lower, float upper));
ZE_KERNEL(void, clampDouble, (double* out, const double* in, int32_t count, double lower, double upper));
/// clamp to [-limit, limit], upper bound first.
ZE_KERNEL(void, clampSymmetricFloat, (float* out, const float* in, int32_t count, float limit));
ZE_KERNEL(void, clampSymmetricDouble, (double* out, const double* in, int32_t count, double limit));
/// clamp to [-limits[i], limits[i]], upper bound first.
ZE_KERNEL(void, clampToLimitsFloat, (float* out, const float* in, int32_t count, const float* limits));
ZE_KERNEL(void, clampToLimitsDouble, (double* out, const double* in, int32_t count, const double* limits));
/// out[i] = in[i] < threshold ? 0 : in[i] (NaN kept).
ZE_KERNEL(void, zeroBelowFloat, (float* out, const float* in, int32_t count, float threshold));
ZE_KERNEL(void, zeroBelowDouble, (double* out, const double* in, int32_t count, double threshold));
/// out[i] = |in[i]| < threshold ? replacement : in[i] (NaN kept).
ZE_KERNEL(void, replaceSmallFloat,
          (float* out, const float* in, int32_t count, float threshold, float replacement));
ZE_KERNEL(void, replaceSmallDouble,
          (double* out, const double* in, int32_t count, double threshold, double replacement));
/// data[i] = replacement unless threshold <= |data[i]| (NaN replaced).
ZE_KERNEL(void, replaceSmallInPlaceFloat, (float* data, int32_t count, float threshold, float replacement));
ZE_KERNEL(void, replaceSmallInPlaceDouble, (double* data, int32_t count, double threshold, double replacement));
