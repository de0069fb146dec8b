// Products, quotients, ramped mixes, crossfades, cubic blends, two-in two-out matrices and modulation blends of
// float and double arrays.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Every kernel is element-wise: an output may be the very same array as any input (each element's
// inputs are read before it is written); partially overlapping arrays are not supported. count <= 0
// reads and writes nothing. fma(a, b, c) below is a·b + c rounded once.

/// out[i] = numerator[i] / denominator[i], rounded once (IEEE: x / 0 is ±inf, 0 / 0 NaN).
ZE_KERNEL(void, divideFloat, (float* out, const float* numerator, const float* denominator, int32_t count));
/// out[i] = round(in1[i]·in2[i])·gain.
ZE_KERNEL(void, multiplyScaledFloat, (float* out, const float* in1, const float* in2, int32_t count, float gain));
ZE_KERNEL(void, multiplyScaledDouble, (double* out, const double* in1, const double* in2, int32_t count, double gain));
/// acc[i] = fma(round(in1[i]·in2[i]), gain, acc[i]).
ZE_KERNEL(void, multiplyScaledAddFloat, (float* acc, const float* in1, const float* in2, int32_t count, float gain));
ZE_KERNEL(void, multiplyScaledAddDouble,
          (double* acc, const double* in1, const double* in2, int32_t count, double gain));
/// out[i] = gains[i >> shift]·in[i] (shift taken modulo 64).
ZE_KERNEL(void, multiplyBlockGainsFloat,
          (float* out, const float* in, const float* gains, int32_t count, int32_t shift));
ZE_KERNEL(void, multiplyBlockGainsDouble,
          (double* out, const double* in, const double* gains, int32_t count, int32_t shift));
/// acc[i] = fma(gains[i >> shift], in[i], acc[i]).
ZE_KERNEL(void, multiplyBlockGainsAddFloat,
          (float* acc, const float* in, const float* gains, int32_t count, int32_t shift));
ZE_KERNEL(void, multiplyBlockGainsAddDouble,
          (double* acc, const double* in, const double* gains, int32_t count, int32_t shift));

// Ramped gains: running values in double (the single-input ramps in the input's precision) that grow
// by repeated addition of their step after each element; the ramps are not handed back.
/// out[i] = float(g1)·in1[i] + float(g2)·in2[i], both products rounded.
ZE_KERNEL(void, mixRampedFloat,
          (float* out, const float* in1, const float* in2, int32_t count, double g1, double step1, double g2,
           double step2));
/// acc[i] = s + acc[i]; s = fma(float(g1), in1[i], round(float(g2)·in2[i])) in the whole groups of four
/// from the start, both products rounded in the last count mod 4 elements.
ZE_KERNEL(void, mixRampedAddFloat,
          (float* acc, const float* in1, const float* in2, int32_t count, double g1, double step1, double g2,
           double step2));
ZE_KERNEL(void, mixRampedDouble,
          (double* out, const double* in1, const double* in2, int32_t count, double g1, double step1, double g2,
           double step2));
ZE_KERNEL(void, mixRampedAddDouble,
          (double* acc, const double* in1, const double* in2, int32_t count, double g1, double step1, double g2,
           double step2));
/// out[i] = g·in[i], the product in the input's precision and then converted.
ZE_KERNEL(void, scaleRampConvertFloatToFloat, (float* out, const float* in, int32_t count, float g, float step));
ZE_KERNEL(void, scaleRampConvertFloatToDouble, (double* out, const float* in, int32_t count, float g, float step));
ZE_KERNEL(void, scaleRampConvertDoubleToFloat, (float* out, const double* in, int32_t count, double g, double step));
ZE_KERNEL(void, scaleRampConvertDoubleToDouble, (double* out, const double* in, int32_t count, double g, double step));

// Crossfades by a mix array m, blended from t = fma(-m[i], a[i], a[i]).
/// a·(1 - m) + b·m: t + round(m·b) in the leading whole groups of 32 floats (16 doubles), fma(m, b, t)
/// elsewhere.
ZE_KERNEL(void, crossfadeFloat, (float* out, const float* a, const float* b, int32_t count, const float* m));
ZE_KERNEL(void, crossfadeDouble, (double* out, const double* a, const double* b, int32_t count, const double* m));
/// m > 1 gives round(b·m) without reading a; otherwise fma(a, round(1 - m), round(m·b)) in the leading
/// whole groups of 8 floats (4 doubles) and fma(m, b, t) elsewhere.
ZE_KERNEL(void, crossfadeBoostFloat, (float* out, const float* a, const float* b, int32_t count, const float* m));
ZE_KERNEL(void, crossfadeBoostDouble, (double* out, const double* a, const double* b, int32_t count, const double* m));
/// m > 1 gives b where a >= 0, else round(b·m); otherwise fma(m, b, t).
ZE_KERNEL(void, crossfadeBoostSignedFloat, (float* out, const float* a, const float* b, int32_t count, const float* m));
ZE_KERNEL(void, crossfadeBoostSignedDouble,
          (double* out, const double* a, const double* b, int32_t count, const double* m));

// Cubic Hermite blends of four arrays at t, tangents the full differences p2 - p0 and p3 - p1:
// c0 = (2t² - t³) - t, c1 = (t³ - 2t²) + 1, c2 = (t² - t³) + t, c3 = t³ - t². The leading whole groups
// of 8 floats (4 doubles) sum ((fma(c1, p1, c0·p0) + c2·p2) + c3·p3), the rest chain fused steps.
ZE_KERNEL(void, blendCubic4Float,
          (float* out, const float* p0, const float* p1, const float* p2, const float* p3, int32_t count, float t));
ZE_KERNEL(void, blendCubic4Double,
          (double* out, const double* p0, const double* p1, const double* p2, const double* p3, int32_t count,
           double t));
ZE_KERNEL(void, blendCubic4AddFloat,
          (float* acc, const float* p0, const float* p1, const float* p2, const float* p3, int32_t count, float t));
ZE_KERNEL(void, blendCubic4AddDouble,
          (double* acc, const double* p0, const double* p1, const double* p2, const double* p3, int32_t count,
           double t));
/// The coefficients weighted: c0·w0, fma(t³ - 2t², w1, w1), c2·w2, c3·w3.
ZE_KERNEL(void, blendCubic4WeightedAddFloat,
          (float* acc, const float* p0, const float* p1, const float* p2, const float* p3, int32_t count, float t,
           float w0, float w1, float w2, float w3));
ZE_KERNEL(void, blendCubic4WeightedAddDouble,
          (double* acc, const double* p0, const double* p1, const double* p2, const double* p3, int32_t count, double t,
           double w0, double w1, double w2, double w3));

// Two arrays into two: out1 may be the first input and out2 the second (mid/side in place).
/// out1 = direct·x + cross·y, out2 = direct·y + cross·x, one product rounded and one fused; the float
/// kernel works in float with the gains rounded once.
ZE_KERNEL(void, crossMixPairFloat,
          (float* out1, float* out2, const float* x, const float* y, int32_t count, double direct, double cross));
ZE_KERNEL(void, crossMixPairDouble,
          (double* out1, double* out2, const double* x, const double* y, int32_t count, double direct, double cross));
/// out1 = (a + b)·0.5, out2 = (a - b)·0.5.
ZE_KERNEL(void, sumDifferenceHalvedFloat, (float* out1, float* out2, const float* a, const float* b, int32_t count));
ZE_KERNEL(void, sumDifferenceHalvedDouble,
          (double* out1, double* out2, const double* a, const double* b, int32_t count));
/// out1 = a + b, out2 = a - b.
ZE_KERNEL(void, sumDifferenceFloat, (float* out1, float* out2, const float* a, const float* b, int32_t count));
ZE_KERNEL(void, sumDifferenceDouble, (double* out1, double* out2, const double* a, const double* b, int32_t count));

// Modulation blends in place on x with amount a: fma(r, a, (1 - a)·x) for an operation result r, and
// fma(a, m, fma(-a, x, x)) for the maximum or minimum m (fmax/fmin: a NaN operand yields the other,
// the maximum prefers +0 and the minimum -0).
ZE_KERNEL(void, blendAddScalarFloat, (float* x, int32_t count, float value, float amount));
ZE_KERNEL(void, blendAddScalarDouble, (double* x, int32_t count, double value, double amount));
ZE_KERNEL(void, blendSubtractScalarFloat, (float* x, int32_t count, float value, float amount));
ZE_KERNEL(void, blendSubtractScalarDouble, (double* x, int32_t count, double value, double amount));
ZE_KERNEL(void, blendMaxScalarFloat, (float* x, int32_t count, float value, float amount));
ZE_KERNEL(void, blendMaxScalarDouble, (double* x, int32_t count, double value, double amount));
ZE_KERNEL(void, blendMinScalarFloat, (float* x, int32_t count, float value, float amount));
ZE_KERNEL(void, blendMinScalarDouble, (double* x, int32_t count, double value, double amount));
ZE_KERNEL(void, blendMultiplyArrayFloat, (float* x, const float* y, int32_t count, float amount));
ZE_KERNEL(void, blendMultiplyArrayDouble, (double* x, const double* y, int32_t count, double amount));
ZE_KERNEL(void, blendAddArrayFloat, (float* x, const float* y, int32_t count, float amount));
ZE_KERNEL(void, blendAddArrayDouble, (double* x, const double* y, int32_t count, double amount));
ZE_KERNEL(void, blendSubtractArrayFloat, (float* x, const float* y, int32_t count, float amount));
ZE_KERNEL(void, blendSubtractArrayDouble, (double* x, const double* y, int32_t count, double amount));
ZE_KERNEL(void, blendMaxArrayFloat, (float* x, const float* y, int32_t count, float amount));
ZE_KERNEL(void, blendMaxArrayDouble, (double* x, const double* y, int32_t count, double amount));
ZE_KERNEL(void, blendMinArrayFloat, (float* x, const float* y, int32_t count, float amount));
ZE_KERNEL(void, blendMinArrayDouble, (double* x, const double* y, int32_t count, double amount));
