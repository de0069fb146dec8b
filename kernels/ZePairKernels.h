// Kernels on arrays of interleaved pairs (x0, y0, x1, y1, ...): stereo frames, complex numbers with
// the real part first, or 2-D vectors.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// count is a number of pairs: a pair array holds 2·count elements, a gain array count. count <= 0
// reads and writes nothing. Every element of a pair is read before the pair is written, so out may be
// the very same array as in (or, for multiplyConjugateComplex, as a or b).

/// out.x = gains[i]·in.x, out.y = gains[i]·in.y.
ZE_KERNEL(void, multiplyPairsByGainsFloat, (float* out, const float* in, const float* gains, int32_t count));
ZE_KERNEL(void, multiplyPairsByGainsDouble, (double* out, const double* in, const double* gains, int32_t count));
/// g = scale·gains[i] rounded; io = fma(g, in, round(keep·io)) for x and y.
ZE_KERNEL(void, mixPairsByGainsFloat,
          (float* io, const float* in, const float* gains, int32_t count, float keep, float scale));
ZE_KERNEL(void, mixPairsByGainsDouble,
          (double* io, const double* in, const double* gains, int32_t count, double keep, double scale));
/// out = a·conj(b): out.x = fma(b.x, a.x, round(b.y·a.y)), out.y = fma(b.x, a.y, -round(b.y·a.x)).
ZE_KERNEL(void, multiplyConjugateComplexFloat, (float* out, const float* a, const float* b, int32_t count));
ZE_KERNEL(void, multiplyConjugateComplexDouble, (double* out, const double* a, const double* b, int32_t count));
/// out = a·b: out.x = round(a.x·b.x) - round(a.y·b.y), out.y = round(a.y·b.x) + round(a.x·b.y); out may
/// be a or b.
ZE_KERNEL(void, multiplyComplexFloat, (float* out, const float* a, const float* b, int32_t count));
/// acc += a·conj(b), each part of the product rounded as above before the sum; acc must be distinct
/// from a and b.
ZE_KERNEL(void, multiplyConjugateAddComplexFloat, (float* acc, const float* a, const float* b, int32_t count));
ZE_KERNEL(void, multiplyConjugateAddComplexDouble, (double* acc, const double* a, const double* b, int32_t count));
/// acc = the sum over t = 0..terms - 1 of a[t]·b[t], spectra of count pairs packed as a real
/// transform packs them: the first pair holds two reals (DC and Nyquist), multiplied as reals; every
/// other pair is complex, (ar·br - ai·bi, ai·br + ar·bi). Each product is rounded before it is added,
/// and the terms are added in order, the sum starting at the first product (as acc = a[0]·b[0], then
/// acc += a[t]·b[t] for each further t); the sums are kept in registers across the terms, sixteen
/// pairs at a time. terms <= 0 gives zeros. acc must be distinct from every a[t] and b[t].
ZE_KERNEL(void, multiplyAddPackedSpectraFloat,
          (float* acc, const float* const* a, const float* const* b, int32_t terms, int32_t count));
/// Unit length: s = fma(y, y, round(x·x)), r = 1 / sqrt(fmax(s, 1e-10)) (each rounded), out = in·r.
/// The floor keeps a zero vector at zero; a NaN s takes the floor.
ZE_KERNEL(void, normalizePairsFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, normalizePairsDouble, (double* out, const double* in, int32_t count));
/// Magnitudes of complex numbers: out[i] = sqrt(fma(y, y, round(x·x))) of pair i. out holds count
/// values and may be the very array in (each pair is read before its magnitude is written).
ZE_KERNEL(void, magnitudesOfPairsFloat, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, magnitudesOfPairsDouble, (double* out, const double* in, int32_t count));
/// Phases of complex numbers: out[i] = atan2(y, x) of pair i within 1.2e-5 radians, in [-π, π]. The
/// quotient q = min(|x|, |y|) / max(|x|, |y|) (0 when both are 0) goes through the odd polynomial
/// q·(0.9998660 + s·(-0.3302995 + s·(0.1801410 + s·(-0.0851330 + s·0.0208351)))), s = q·q, each step
/// rounded; then π/2 - r when |y| > |x|, π - r when x < 0, and the sign of y when y < 0 (a -0 y counts
/// as positive). A NaN part gives a NaN phase. out holds count values and may be the very array in.
ZE_KERNEL(void, phasesOfPairsFloat, (float* out, const float* in, int32_t count));
/// A quarter turn counter-clockwise: out.x = in.y with its sign bit inverted, out.y = in.x (no
/// arithmetic: NaN payloads and signed zeros kept).
ZE_KERNEL(void, rotatePairs90Float, (float* out, const float* in, int32_t count));
ZE_KERNEL(void, rotatePairs90Double, (double* out, const double* in, int32_t count));
/// Complex numbers from polar form: re = magnitudes[i]·cos(phases[i]), im = magnitudes[i]·sin(phases[i]),
/// computed in double precision (sine and cosine within 2 ulp for |phase| below 1e6, by reduction
/// modulo π/2 and the polynomials on ±π/4) and stored as float pairs, or added to the pairs already
/// in out when accumulate is set.
ZE_KERNEL(void, polarToComplexDouble,
          (float* out, const double* magnitudes, const double* phases, int32_t count, bool accumulate));
/// Sine and cosine of float phases as two float arrays: sine[i] = sin(phases[i]), cosine[i] =
/// cos(phases[i]), computed in double precision as polarToComplexDouble computes them and rounded
/// once to float. sine and cosine are distinct arrays; either may be the very array phases.
ZE_KERNEL(void, sineCosineFloat, (float* sine, float* cosine, const float* phases, int32_t count));
