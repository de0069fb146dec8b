// Element-wise kernels of float and double arrays: sign and magnitude, complement, rounding and
// remainders, and fast sine, cosine and hyperbolic tangent.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Every kernel runs element by element; an output may be the very same array as its input (flag
// arrays never overlap value arrays); count <= 0 reads and writes nothing.

// Sign and magnitude work on the sign bit alone: no rounding, NaN payloads kept.
ZE_KERNEL(void, negateInPlaceFloat, (float* data, int32_t count));
ZE_KERNEL(void, negateInPlaceDouble, (double* data, int32_t count));
ZE_KERNEL(void, negateFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, negateDouble, (double* out, const double* in, int32_t count));
/// out[i] = |in[i]|, the sign bit cleared.
ZE_KERNEL(void, absFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, absDouble, (double* out, const double* in, int32_t count));
/// acc[i] = acc[i] + |in[i]|, one rounded sum; acc may be in.
ZE_KERNEL(void, addAbsFloat, (float* acc, const float* in, int32_t count));
ZE_KERNEL(void, addAbsDouble, (double* acc, const double* in, int32_t count));
/// data[i] = 1 - data[i].
ZE_KERNEL(void, complementInPlaceFloat, (float* data, int32_t count));
ZE_KERNEL(void, complementInPlaceDouble, (double* data, int32_t count));
ZE_KERNEL(void, complementFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, complementDouble, (double* out, const double* in, int32_t count));
/// flags[i] = 1 where in[i] < 0 (not for -0 or NaN), else 0.
ZE_KERNEL(void, flagNegativeFloat, (uint8_t * flags, const float* in, int32_t count));
ZE_KERNEL(void, flagNegativeDouble, (uint8_t * flags, const double* in, int32_t count));
/// out[i] = |in[i]| (sign bit cleared); flags[i] = 0 where in[i] > 0, else 1 (so +0, -0 and NaN give 1).
ZE_KERNEL(void, splitMagnitudeSignFloat, (uint8_t * flags, float* out, const float* in, int32_t count));
ZE_KERNEL(void, splitMagnitudeSignDouble, (uint8_t * flags, double* out, const double* in, int32_t count));
/// out[i] = in[i] with its sign bit flipped where flags[i] is non-zero.
ZE_KERNEL(void, applySignFlagsFloat, (float* out, const float* in, const uint8_t* flags, int32_t count));
ZE_KERNEL(void, applySignFlagsDouble, (double* out, const double* in, const uint8_t* flags, int32_t count));
/// peaks[i] = fmax(peaks[i], |in[i]|): a NaN peak takes the magnitude, a NaN magnitude keeps the peak.
ZE_KERNEL(void, holdPeakMagnitudeFloat, (float* peaks, const float* in, int32_t count));
ZE_KERNEL(void, holdPeakMagnitudeDouble, (double* peaks, const double* in, int32_t count));
/// x for x >= 0; a tanh-like quintic of x above -2.65, a straight line of slope 0.016643 at and below
/// it (and for NaN).
ZE_KERNEL(void, approximateTanhNegativeFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, approximateTanhNegativeDouble, (double* out, const double* in, int32_t count));

// Rounding to integral values kept in the element type, and remainders with the C library's meaning.
/// Nearest integral value; a zero result has the sign of the input. roundFloat uses the shared float
/// loop (blocks round halves to even, the last count mod 4 elements away from zero); roundDouble
/// rounds every element half to even.
ZE_KERNEL(void, roundFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, roundDouble, (double* out, const double* in, int32_t count));
ZE_KERNEL(void, truncateFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, truncateDouble, (double* out, const double* in, int32_t count));
ZE_KERNEL(void, floorFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, floorDouble, (double* out, const double* in, int32_t count));
ZE_KERNEL(void, ceilFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, ceilDouble, (double* out, const double* in, int32_t count));
/// out[i] = fmod(in[i], divisor).
ZE_KERNEL(void, fmodByScalarFloat, (float* out, const float* in, int32_t count, float divisor));
ZE_KERNEL(void, fmodByScalarDouble, (double* out, const double* in, int32_t count, double divisor));
/// out[i] = fmod(x[i], y[i]).
ZE_KERNEL(void, fmodFloat, (float* out, const float* x, const float* y, int32_t count));
ZE_KERNEL(void, fmodDouble, (double* out, const double* x, const double* y, int32_t count));
/// out[i] = in[i] - floor(in[i]), rounded once (1 for tiny negative inputs).
ZE_KERNEL(void, takeFractionFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, takeFractionDouble, (double* out, const double* in, int32_t count));

// Functions of a phase in cycles and the hyperbolic tangent.
/// Degree-9 polynomials in u = x - floor(x), about sin(2πx) (within 3.3e-5) and cos(2πx) (1.1e-4).
ZE_KERNEL(void, approximateSineFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, approximateSineDouble, (double* out, const double* in, int32_t count));
ZE_KERNEL(void, approximateCosineFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, approximateCosineDouble, (double* out, const double* in, int32_t count));
/// The C library's tanhf / tanh per element.
ZE_KERNEL(void, applyTanhFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, applyTanhDouble, (double* out, const double* in, int32_t count));
/// An odd quintic below |x| = 2.65 (within 6e-4 of tanh) continued by a line of slope 0.0166 that
/// does not saturate; -0 gives -0.
ZE_KERNEL(void, approximateTanhFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, approximateTanhDouble, (double* out, const double* in, int32_t count));
/// Natural logarithm: x = 2^k·m with m in [√½, √2), f = m - 1, s = f / (2 + f), and
/// ln x = k·ln2 + f - f²/2 + s·(f²/2 + R(s²)), R a degree-14 even polynomial in s, with ln2 split in
/// a high part (k·high exact) and a low one. Plain multiplies, adds and one division, so every tier
/// gives the same bits on every machine; within 1 ulp of the true value, and ln 1 = 0 exactly.
/// ±0 gives -inf, +inf gives +inf, a negative value gives NaN and a NaN stays NaN; subnormals are
/// scaled into the normal range first. out may be the very array in.
ZE_KERNEL(void, logDouble, (double* out, const double* in, int32_t count));
/// Natural logarithm of floats: each value widened to double (exactly), the logarithm of logDouble
/// taken there and rounded once to float, so the result is the correctly rounded ln x but where the
/// true value lies within a double's ulp of a midpoint between two floats. Every tier gives the same
/// bits (the last count mod 4 values run through the same lanes on a padded copy). ±0 gives -inf,
/// +inf +inf, a negative value NaN, a NaN stays NaN; subnormals are ordinary doubles. out may be the
/// very array in.
ZE_KERNEL(void, logFloat, (float* out, const float* in, int32_t count));
