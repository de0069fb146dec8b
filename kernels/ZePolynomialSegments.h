// Render and evaluate kernels of the polynomial segments of an envelope function: linear, quadratic,
// quadratic Bezier, cubic, quartic and two-piece quartic.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Render kernels fill out[i] with the value at a double position p that starts at start and grows by
// repeated addition of step; evaluate kernels replace positions by values (out may be the very same
// array as in). Float kernels store their results rounded to float. count <= 0 writes nothing.

/// Value offset + slope·p; end is not read.
struct LinearSegmentRecord
{
    double end, offset, slope;
};
/// Value a·p² + b·p + c.
struct QuadraticSegmentRecord
{
    double a, b, c;
};
/// Value a·u² + b·u + c at the curve parameter u = k·sqrt(max(0, g·p + h)) + m. The kernels read
/// neither plain nor reserved (a nonzero plain sends the segment to the quadratic kernels).
struct RootQuadraticSegmentRecord
{
    double a, b, c;
    int32_t plain;
    double reserved, m, h, g, k;
};
/// Value ((a3·p + a2)·p + a1)·p + a0.
struct CubicSegmentRecord
{
    double a3, a2, a1, a0;
};
/// Value (((a4·y + a3)·y + a2)·y + a1)·y + a0 at y = p + shift.
struct QuarticSegmentRecord
{
    double shift, a4, a3, a2, a1, a0;
};
/// Positions at or above breakAt use the second piece; all others (NaN too) the first.
struct TwoPieceQuarticSegmentRecord
{
    QuarticSegmentRecord first, second;
    double breakAt;
};

/// v = fma(slope, start, offset); out[i] = v, then v = fma(step, slope, v): the value itself runs.
ZE_KERNEL(void, renderLinearSegmentFloat,
          (const LinearSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderLinearSegmentDouble,
          (const LinearSegmentRecord* record, double* out, double start, double step, int32_t count));
/// scaleOffsetFloat(out, in, count, slope, offset) with the coefficients rounded to float.
ZE_KERNEL(void, evaluateLinearSegmentFloat, (const LinearSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateLinearSegmentDouble,
          (const LinearSegmentRecord* record, double* out, const double* in, int32_t count));
/// Float: ((f·f)·a + f·b) + c in float at f = p rounded to float; Double: ((p·p)·a + b·p) + c. Unfused.
ZE_KERNEL(void, renderQuadraticSegmentFloat,
          (const QuadraticSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderQuadraticSegmentDouble,
          (const QuadraticSegmentRecord* record, double* out, double start, double step, int32_t count));
/// fma(a, q·q, q·b) + c in the element type.
ZE_KERNEL(void, evaluateQuadraticSegmentFloat,
          (const QuadraticSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateQuadraticSegmentDouble,
          (const QuadraticSegmentRecord* record, double* out, const double* in, int32_t count));
/// In double, unfused: u = sqrt(fmax(0, g·p + h))·k + m, value ((u·u)·a + u·b) + c.
ZE_KERNEL(void, renderRootQuadraticSegmentFloat,
          (const RootQuadraticSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderRootQuadraticSegmentDouble,
          (const RootQuadraticSegmentRecord* record, double* out, double start, double step, int32_t count));
/// In double: w = fmax(0, fma(g, q, h)), u = fma(k, sqrt(w), m), value fma(a, u·u, u·b) + c.
ZE_KERNEL(void, evaluateRootQuadraticSegmentFloat,
          (const RootQuadraticSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateRootQuadraticSegmentDouble,
          (const RootQuadraticSegmentRecord* record, double* out, const double* in, int32_t count));
/// Horner's rule in double, unfused.
ZE_KERNEL(void, renderCubicSegmentFloat,
          (const CubicSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderCubicSegmentDouble,
          (const CubicSegmentRecord* record, double* out, double start, double step, int32_t count));
/// Horner's rule in double with fma(a3, q, a2) innermost; the two outer steps unfused within the whole
/// blocks of 8 (Float) or 16 (Double) elements from the start, fused after the last whole block.
ZE_KERNEL(void, evaluateCubicSegmentFloat, (const CubicSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateCubicSegmentDouble,
          (const CubicSegmentRecord* record, double* out, const double* in, int32_t count));
/// y = start + shift, then y = y + step; Horner's rule in double, unfused.
ZE_KERNEL(void, renderQuarticSegmentFloat,
          (const QuarticSegmentRecord* record, float* out, double start, double step, int32_t count));
ZE_KERNEL(void, renderQuarticSegmentDouble,
          (const QuarticSegmentRecord* record, double* out, double start, double step, int32_t count));
/// y = q + shift; Horner's rule with fma(a4, y, a3) innermost; the three outer steps unfused within
/// whole blocks of 8 elements, fused after the last whole block.
ZE_KERNEL(void, evaluateQuarticSegmentFloat,
          (const QuarticSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateQuarticSegmentDouble,
          (const QuarticSegmentRecord* record, double* out, const double* in, int32_t count));
/// Per element in double: the piece by breakAt <= q, y = q + shift, w = y·y, r3 = y·a3, r1 = y·a1;
/// value = fma(w, fma(w, a4, r3) + a2, r1) + a0.
ZE_KERNEL(void, evaluateTwoPieceQuarticSegmentFloat,
          (const TwoPieceQuarticSegmentRecord* record, float* out, const float* in, int32_t count));
ZE_KERNEL(void, evaluateTwoPieceQuarticSegmentDouble,
          (const TwoPieceQuarticSegmentRecord* record, double* out, const double* in, int32_t count));
