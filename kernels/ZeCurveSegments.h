// Render and evaluate kernels of the power, staircase, alternating, sawtooth, triangle, sine and
// Gaussian segments of an envelope function.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// As the polynomial segment kernels: render kernels run a double position from start by repeated
// addition of step, evaluate kernels replace positions by values (out may be the very same array as
// in, except for the Gaussian kernels, which add into out). count <= 0 writes nothing. Fields named
// end and width are not read.

/// Value offset + amp·(1 - w), w = max(0, 1 - ((x + shift)·scale)^innerExp)^outerExp.
struct PowerSegmentRecord
{
    double shift, scale, offset, amp, innerExp, outerExp;
};
/// Positions at or above breakAt use the second piece; all others (NaN too) the first.
struct TwoPiecePowerSegmentRecord
{
    PowerSegmentRecord first, second;
    double breakAt;
};
/// Value offset + height·trunc((x - origin)·rate), truncated toward zero to an int32.
struct StepSegmentRecord
{
    double end, origin, offset, width, rate, height;
};
/// valueA where trunc((x - origin)·rate) is even, valueB where it is odd (-1 is odd).
struct AlternatingSegmentRecord
{
    double end, origin, valueA, valueB, width, rate;
};
/// Value offset + amp·frac((x - origin)·rate), frac(t) = t - floor(t).
struct SawSegmentRecord
{
    double end, origin, offset, amp, rate;
};
/// Value offset + amp·(1 - |2·frac((x - origin)·rate) - 1|).
struct TriangleSegmentRecord
{
    double end, origin, offset, amp, width, rate;
};
/// Value offset + amp·sin((x - origin)·rate - pi/2).
struct SineSegmentRecord
{
    double end, origin, offset, amp, width, rate;
};
/// Adds amp·exp(-((x + shift)·widthFactor)²).
struct GaussianSegmentRecord
{
    double end, shift, widthFactor, amp;
};

// Power, step and sine renders fill out with the positions (fillRamp when |step| >= 1e-10, else start
// everywhere) and map them in place through powerShapeLoop, stairShapeLoop or sineShapeLoop; the Float
// kernels hand those loops the record rounded to float, so they evaluate in float at float positions.
ZE_KERNEL(void, renderPowerSegmentFloat,
          (const PowerSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderPowerSegmentDouble,
          (const PowerSegmentRecord* record, double* out, double start, double step, int32_t count));
ZE_KERNEL(void, evaluatePowerSegmentFloat, (const PowerSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluatePowerSegmentDouble,
          (const PowerSegmentRecord* record, double* out, const double* in, int32_t count));
/// Per element in double: v = pow((x + shift)·scale, innerExp), w = pow(fmax(0, 1 - v), outerExp),
/// value fma(-w, amp, amp) + offset, rounded once for the Float kernel.
ZE_KERNEL(void, evaluateTwoPiecePowerSegmentFloat,
          (const TwoPiecePowerSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateTwoPiecePowerSegmentDouble,
          (const TwoPiecePowerSegmentRecord* record, double* out, const double* in, int32_t count));
ZE_KERNEL(void, renderStepSegmentFloat,
          (const StepSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderStepSegmentDouble,
          (const StepSegmentRecord* record, double* out, double start, double step, int32_t count));
ZE_KERNEL(void, evaluateStepSegmentFloat, (const StepSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateStepSegmentDouble, (const StepSegmentRecord* record, double* out, const double* in, int32_t count));
/// Float: the fields rounded to float, k = trunc((f - origin)·rate) in float at f = x rounded to float.
ZE_KERNEL(void, renderAlternatingSegmentFloat,
          (const AlternatingSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderAlternatingSegmentDouble,
          (const AlternatingSegmentRecord* record, double* out, double start, double step, int32_t count));
ZE_KERNEL(void, evaluateAlternatingSegmentFloat,
          (const AlternatingSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateAlternatingSegmentDouble,
          (const AlternatingSegmentRecord* record, double* out, const double* in, int32_t count));
/// Render: (t - floor(t))·amp + offset unfused; evaluate: fma(amp, t - floor(t), offset); the Float
/// kernels in float with the fields rounded to float.
ZE_KERNEL(void, renderSawSegmentFloat,
          (const SawSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderSawSegmentDouble,
          (const SawSegmentRecord* record, double* out, double start, double step, int32_t count));
ZE_KERNEL(void, evaluateSawSegmentFloat, (const SawSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateSawSegmentDouble, (const SawSegmentRecord* record, double* out, const double* in, int32_t count));
/// Render: (1 - |frac·2 - 1|)·amp + offset unfused; evaluate: fma(-|2·frac - 1|, amp, amp) + offset.
ZE_KERNEL(void, renderTriangleSegmentFloat,
          (const TriangleSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderTriangleSegmentDouble,
          (const TriangleSegmentRecord* record, double* out, double start, double step, int32_t count));
ZE_KERNEL(void, evaluateTriangleSegmentFloat,
          (const TriangleSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateTriangleSegmentDouble,
          (const TriangleSegmentRecord* record, double* out, const double* in, int32_t count));
ZE_KERNEL(void, renderSineSegmentFloat,
          (const SineSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderSineSegmentDouble,
          (const SineSegmentRecord* record, double* out, double start, double step, int32_t count));
ZE_KERNEL(void, evaluateSineSegmentFloat, (const SineSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateSineSegmentDouble, (const SineSegmentRecord* record, double* out, const double* in, int32_t count));
/// In double: g = (shift + x)·widthFactor, e = exp(-(g·g)). Float: out + (e·amp rounded to float), the
/// sum in float. Double render: out + e·amp unfused; Double evaluate: fma(amp, e, out).
ZE_KERNEL(void, renderGaussianSegmentAddFloat,
          (const GaussianSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderGaussianSegmentAddDouble,
          (const GaussianSegmentRecord* record, double* out, double start, double step, int32_t count));
ZE_KERNEL(void, evaluateGaussianSegmentAddFloat,
          (const GaussianSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateGaussianSegmentAddDouble,
          (const GaussianSegmentRecord* record, double* out, const double* in, int32_t count));
