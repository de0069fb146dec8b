// Running sums and differences, interleaving and integer-factor resampling, swaps, square-matrix
// products and geometric weighting of float and double arrays.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Streaming kernels: the state of one block passes to the next through arguments, results and cells,
// so blocks give the same output as one call. out may be the very same array as the input.
/// out[i] = v, then v += increments[i + 1] (v starts at start; increments[0] is not read); returns v.
ZE_KERNEL(float, integrateFloat, (float* out, const float* increments, int32_t count, float start));
ZE_KERNEL(double, integrateDouble, (double* out, const double* increments, int32_t count, double start));
/// out[i] = in[i] - p, then p = in[i] (p starts at previous); returns p.
ZE_KERNEL(float, differenceFloat, (float* out, const float* in, int32_t count, float previous));
ZE_KERNEL(double, differenceDouble, (double* out, const double* in, int32_t count, double previous));
/// out[i] = (in[i] - pv) - pd, then pd = in[i] - pv and pv = in[i]; both cells stored back.
ZE_KERNEL(void, secondDifferenceFloat,
          (float* out, const float* in, int32_t count, float* previousValue, float* previousDifference));
ZE_KERNEL(void, secondDifferenceDouble,
          (double* out, const double* in, int32_t count, double* previousValue, double* previousDifference));

// Layout and rate moves. count is the number of input samples, except for the stereo kernels, where it
// is the number of interleaved samples (an odd last one is left alone). Sample moves copy bit
// patterns. count <= 0 does nothing.
ZE_KERNEL(void, deinterleaveStereoFloat, (float* left, float* right, const float* interleaved, int32_t count));
ZE_KERNEL(void, deinterleaveStereoDouble, (double* left, double* right, const double* interleaved, int32_t count));
ZE_KERNEL(void, interleaveStereoFloat, (float* interleaved, const float* left, const float* right, int32_t count));
ZE_KERNEL(void, interleaveStereoDouble, (double* interleaved, const double* left, const double* right, int32_t count));
/// out[2i] = out[2i + 1] = in[i]; in place (out = in) too.
ZE_KERNEL(void, duplicateSamplesFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, duplicateSamplesDouble, (double* out, const double* in, int32_t count));
/// out[i] = in[2i]; in place too.
ZE_KERNEL(void, takeEvenSamplesFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, takeEvenSamplesDouble, (double* out, const double* in, int32_t count));
/// out[i] = in[i·factor], factor >= 1.
ZE_KERNEL(void, decimateFloat, (float* out, const float* in, int32_t count, int32_t factor));
ZE_KERNEL(void, decimateDouble, (double* out, const double* in, int32_t count, int32_t factor));
/// acc[i] = in[i·factor] + acc[i].
ZE_KERNEL(void, decimateAddFloat, (float* acc, const float* in, int32_t count, int32_t factor));
ZE_KERNEL(void, decimateAddDouble, (double* acc, const double* in, int32_t count, int32_t factor));
/// count·factor outputs: zeros, with out[i·factor] = factor·in[i] (a copy for factor 1).
ZE_KERNEL(void, upsampleZeroStuffFloat, (float* out, const float* in, int32_t count, int32_t factor));
ZE_KERNEL(void, upsampleZeroStuffDouble, (double* out, const double* in, int32_t count, int32_t factor));
/// count·factor outputs: out[i·factor + k] = in[i]·wCur[k] + (p·wPrev[k]) in double (the product with p
/// rounded, the rest fused), wPrev[k] = (factor - 1 - k)·(1/factor), wCur[k] = 1 - wPrev[k], p the
/// previous input (*state before the first); *state keeps the last input. Factor 1 copies and leaves
/// the state; factor <= 0 writes nothing but stores the last input.
ZE_KERNEL(void, upsampleLinearFloat, (float* out, const float* in, int32_t count, int32_t factor, float* state));
ZE_KERNEL(void, upsampleLinearDouble, (double* out, const double* in, int32_t count, int32_t factor, double* state));

// Small array utilities.
/// a[i] and b[i] change places as raw bit patterns; a and b are disjoint or the same array.
ZE_KERNEL(void, swapArraysFloat, (float* a, float* b, int32_t count));
ZE_KERNEL(void, swapArraysDouble, (double* a, double* b, int32_t count));
/// c = a·b for n×n matrices stored row by row; each sum starts at 0 and adds its rounded products in
/// order k = 0 .. n-1. c must not overlap a or b; n <= 0 does nothing.
ZE_KERNEL(void, multiplySquareMatricesFloat, (float* c, const float* a, const float* b, int32_t n));
ZE_KERNEL(void, multiplySquareMatricesDouble, (double* c, const double* a, const double* b, int32_t n));
/// out[i] = in[i]·p in double, p starting at 1 and multiplied by ratio after each element.
ZE_KERNEL(void, multiplyGeometricFloat, (float* out, const float* in, int32_t count, double ratio));
ZE_KERNEL(void, multiplyGeometricDouble, (double* out, const double* in, int32_t count, double ratio));
