// Waveform shapes evaluated on arrays of phases in cycles: polynomial sines and partial sums,
// saturated sines, triangle, skewed V, half sine, square and saw.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Every kernel takes (in, out, count): phases in, values out (out may equal in); f = phase -
// floor(phase). The smooth shapes are polynomials over one period or half period: plain (sine),
// mirrored (second half the first reversed in time and negated) or repeated (second half the first
// negated). NaN and infinite phases give NaN, except the square, which gives +1. count <= 0 writes
// nothing.
ZE_KERNEL(void, evaluateSinePhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateSinePhaseDouble, (const double* in, double* out, int32_t count));
ZE_KERNEL(void, evaluateTwoPartialPhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateTwoPartialPhaseDouble, (const double* in, double* out, int32_t count));
ZE_KERNEL(void, evaluateThreePartialPhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateThreePartialPhaseDouble, (const double* in, double* out, int32_t count));
ZE_KERNEL(void, evaluateSineSquaredPhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateSineSquaredPhaseDouble, (const double* in, double* out, int32_t count));
ZE_KERNEL(void, evaluateSaturatedSinePhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateSaturatedSinePhaseDouble, (const double* in, double* out, int32_t count));
ZE_KERNEL(void, evaluateRoundedSquarePhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateRoundedSquarePhaseDouble, (const double* in, double* out, int32_t count));
/// 1 - |4·frac(phase + 0.25) - 2|: 0 at phase 0, +1 at 0.25, -1 at 0.75.
ZE_KERNEL(void, evaluateTrianglePhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateTrianglePhaseDouble, (const double* in, double* out, int32_t count));
ZE_KERNEL(void, evaluateSineRootPhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateSineRootPhaseDouble, (const double* in, double* out, int32_t count));
/// 2·|1 - 1.5·f| - 1.
ZE_KERNEL(void, evaluateSkewedVPhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateSkewedVPhaseDouble, (const double* in, double* out, int32_t count));
/// The sine in the first half of each period (trunc32(2·phase) even), -1 in the second.
ZE_KERNEL(void, evaluateHalfSinePhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateHalfSinePhaseDouble, (const double* in, double* out, int32_t count));
/// +1 where trunc64(2·phase) is even, -1 where odd.
ZE_KERNEL(void, evaluateSquarePhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateSquarePhaseDouble, (const double* in, double* out, int32_t count));
/// 2·f - 1.
ZE_KERNEL(void, evaluateSawPhaseFloat, (const float* in, float* out, int32_t count));
ZE_KERNEL(void, evaluateSawPhaseDouble, (const double* in, double* out, int32_t count));
