// Element-wise powers, square roots and exponentials, and sums of the squares of several channel arrays.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// count and len <= 0 write nothing; out may be the very same array as in.

/// out[i] = in[i]·in[i], rounded once.
ZE_KERNEL(void, squareFloat, (float* out, const float* in, int32_t count));
/// out[i] = (in[i]·in[i])·in[i].
ZE_KERNEL(void, cubeFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, cubeDouble, (double* out, const double* in, int32_t count));
/// out[i] = in[i]⁴: ((x·x)·x)·x in the leading whole groups of 32 floats (16 doubles), (x·x)·(x·x)
/// everywhere else.
ZE_KERNEL(void, raiseToFourthFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, raiseToFourthDouble, (double* out, const double* in, int32_t count));
/// out[i] = Σ over k < channels of inputs[k][i]². One channel: the rounded square; two: x1·x1 fused
/// onto the rounded x0·x0 (the double kernel fuses x0·x0 onto x1·x1 in its leading whole groups of
/// four); any other count squares inputs[0] into out and then adds each further channel's rounded
/// square, so a count below 1 still squares inputs[0]. out may be inputs[0], but no other channel
/// when there are three or more.
ZE_KERNEL(void, sumSquaresFloat, (float* out, const float* const* inputs, int32_t channels, int32_t len));
ZE_KERNEL(void, sumSquaresDouble, (double* out, const double* const* inputs, int32_t channels, int32_t len));
/// gain·sumSquares, the sum rounded first. For counts other than 1 and 2 a gain of exactly 1 leaves
/// the sum as it is and a gain of exactly 0 writes zeros (also for infinite inputs).
ZE_KERNEL(void, sumSquaresScaledFloat,
          (float* out, const float* const* inputs, int32_t channels, int32_t len, float gain));
ZE_KERNEL(void, sumSquaresScaledDouble,
          (double* out, const double* const* inputs, int32_t channels, int32_t len, double gain));
/// out[i] = sqrt(x) when x >= 0 (so -0 gives -0), else sqrt(-x) with its sign bit inverted (a NaN
/// stays NaN).
ZE_KERNEL(void, sqrtSignedFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, sqrtSignedDouble, (double* out, const double* in, int32_t count));
/// out[i] = the correctly rounded square root of in[i]: -0 gives -0, +inf +inf, a negative value NaN.
ZE_KERNEL(void, sqrtFloat, (float* out, const float* in, int32_t count));
/// out[i] = sqrt(x) when x > 0, else +0 (zero, negative and NaN inputs).
ZE_KERNEL(void, sqrtNonNegativeFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, sqrtNonNegativeDouble, (double* out, const double* in, int32_t count));
/// out[i] = e^in[i], within one unit in the last place (the C library's exp may differ in the last
/// bit). Every copy gives the same bits: the power of two is split off in the arithmetic of the type
/// (k = the nearest integer to x·log2(e), r = x − k·ln 2 in two fused steps) and e^r is the Taylor
/// polynomial in fused steps (degree 7 for floats, 13 for doubles). Inputs above 89 (floats) or 710
/// (doubles), +inf included, give +inf; inputs below −104 or −746, −inf included, give +0; NaN stays
/// NaN; results below the smallest normal number are denormal, rounded once.
ZE_KERNEL(void, exponentialFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, exponentialDouble, (double* out, const double* in, int32_t count));
