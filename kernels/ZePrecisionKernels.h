// Accumulation and scaling across float, double and integer arrays.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Output (or accumulator) first, then input, count, scale. count <= 0 does nothing. Same-type kernels
// accept out = in (acc = in doubles or zeroes the accumulator); arrays of different element sizes must
// not overlap. Conversions to integers truncate toward zero; outside the integer's range (and NaN)
// they give its most negative value, and the int16 kernels keep the low 16 bits of the int32 result.

/// acc[i] = in[i] + acc[i], the input converted to the accumulator's type first.
ZE_KERNEL(void, addToFloat, (float* acc, const float* in, int32_t count));
ZE_KERNEL(void, addFloatToDouble, (double* acc, const float* in, int32_t count));
ZE_KERNEL(void, addDoubleToFloat, (float* acc, const double* in, int32_t count));
ZE_KERNEL(void, addToDouble, (double* acc, const double* in, int32_t count));
/// acc[i] = acc[i] - in[i], the input converted to the accumulator's type first.
ZE_KERNEL(void, subtractFromFloat, (float* acc, const float* in, int32_t count));
ZE_KERNEL(void, subtractFloatFromDouble, (double* acc, const float* in, int32_t count));
ZE_KERNEL(void, subtractDoubleFromFloat, (float* acc, const double* in, int32_t count));
ZE_KERNEL(void, subtractFromDouble, (double* acc, const double* in, int32_t count));

// scaleConvert multiplies in the input's precision and then converts; convertScale converts first and
// multiplies in the output's precision.
ZE_KERNEL(void, scaleConvertFloatToFloat, (float* out, const float* in, int32_t count, float scale));
ZE_KERNEL(void, convertScaleFloatToFloat, (float* out, const float* in, int32_t count, float scale));
ZE_KERNEL(void, scaleConvertFloatToDouble, (double* out, const float* in, int32_t count, float scale));
ZE_KERNEL(void, convertScaleFloatToDouble, (double* out, const float* in, int32_t count, double scale));
ZE_KERNEL(void, scaleConvertDoubleToFloat, (float* out, const double* in, int32_t count, double scale));
ZE_KERNEL(void, convertScaleDoubleToFloat, (float* out, const double* in, int32_t count, float scale));
ZE_KERNEL(void, scaleConvertDoubleToDouble, (double* out, const double* in, int32_t count, double scale));
ZE_KERNEL(void, convertScaleDoubleToDouble, (double* out, const double* in, int32_t count, double scale));

/// out[i] = the integer of scale·in[i], the product in the input's precision.
ZE_KERNEL(void, scaleConvertFloatToInt16, (int16_t * out, const float* in, int32_t count, float scale));
ZE_KERNEL(void, scaleConvertFloatToInt32, (int32_t * out, const float* in, int32_t count, float scale));
ZE_KERNEL(void, scaleConvertFloatToInt64, (int64_t * out, const float* in, int32_t count, float scale));
ZE_KERNEL(void, scaleConvertDoubleToInt16, (int16_t * out, const double* in, int32_t count, double scale));
ZE_KERNEL(void, scaleConvertDoubleToInt32, (int32_t * out, const double* in, int32_t count, double scale));
ZE_KERNEL(void, scaleConvertDoubleToInt64, (int64_t * out, const double* in, int32_t count, double scale));
ZE_KERNEL(void, convertFloatToInt64, (int64_t * out, const float* in, int32_t count));
ZE_KERNEL(void, convertDoubleToInt64, (int64_t * out, const double* in, int32_t count));
/// whole[i] = trunc32(in[i]); fraction[i] = in[i] - whole[i] (exact within the int32 range).
ZE_KERNEL(void, splitIntegerFractionFloat, (int32_t * whole, float* fraction, const float* in, int32_t count));
ZE_KERNEL(void, splitIntegerFractionDouble, (int32_t * whole, double* fraction, const double* in, int32_t count));
