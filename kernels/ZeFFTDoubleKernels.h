// The butterfly passes of the double-precision complex FFT that the double real FFT runs.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// The double real FFT of N = 2m points runs the complex transform of m points on the even samples
// (real parts) and the odd ones (imaginary parts); the spectra are separated and joined around it.
//
// The stages of a radix-4 transform of m points (a power of two) on split real and imaginary arrays
// already in bit-reversed order, in place, unnormalised, W = exp(sign·2πi / 4h) for the stage of h:
// radix-4 stages h = 1, 4, 16, ... while 4h <= m, then one radix-2 stage h = m / 2 when m is an odd
// power of two. A radix-4 stage takes, within each group of 4h, the points a0..a3 at p, p + h,
// p + 2h, p + 3h (p = start + j, j < h) with the twiddles w1 = W^(2j), w2 = W^j, w3 = W^(3j), each
// product b·w computed as (fma(br, wr, -(bi·wi)), fma(br, wi, bi·wr)), each fma rounded once:
//     c1 = a1·w1, c2 = a2·w2, c3 = a3·w3 (for j = 0, where every twiddle is 1, c = a),
//     s = a0 + c1, d = a0 - c1, t = c2 + c3, v = c2 - c3, u = sign·i·v (exact: a swap and a sign),
//     a0 = s + t, a2 = s - t, a1 = d + u, a3 = d - u;
// the radix-2 stage pairs p and p + h with w = W^(2j): t = b·w, b = a - t, a = a + t. The twiddles of
// the stage of h start at index h - 1 of cos and sin (the imaginary parts, with the sign applied):
// w1, w2, w3 one after another, h values each (the radix-2 stage: w, h values); m - 1 in all. The
// first two radix-4 stages run in one sweep of 16 points, then each stage is one sweep (the early
// ones block by block in the first-level cache), four points a vector; every tier computes the same
// operations in the same order, so every tier gives the same bits. m <= 1 does nothing.

/// All the stages over re and im (m values each); sign is -1 (forward) or +1 (inverse) and must be
/// the sign the twiddles were made for.
ZE_KERNEL(void, complexFFTPassesDouble,
          (double* re, double* im, int32_t m, const double* cos, const double* sin, int32_t sign));

/// The same stages on the m complex values given as (re, im) pairs in natural order, first gathered
/// into re and im in bit-reversed order (reverse holds the m-point bit reversal): the same bits as
/// that gather followed by complexFFTPassesDouble, each value times scale. scale is a power of two
/// (1 for the plain transform), applied where it costs least, so the bits are those of the results
/// times scale barring underflow. pairs must not overlap re or im.
ZE_KERNEL(void, complexFFTFromPairsDouble,
          (double* re, double* im, const double* pairs, const int32_t* reverse, int32_t m, const double* cos,
           const double* sin, int32_t sign, double scale));

/// The forward transform's spectrum from the complex transform Z of the m even and odd samples
/// (m >= 1), in the real FFT's packed order: dst[0] = re[0] + im[0], dst[1] = re[0] - im[0], then for
/// k = 1 .. m - 1, with y = Z[m - k], a = zr + yr, b = zi - yi, c = zi + yi, d = zr - yr and
/// (wr, s) = (cos[k], sin[k]) (E + w·O with E = (a, b) / 2, O = (c, -d) / 2, w = (wr, -s)):
/// dst[2k] = 0.5·fma(wr, c, fma(-s, d, a)), dst[2k + 1] = 0.5·fma(-wr, d, fma(-s, c, b)).
/// re and im hold half of Z (complexFFTFromPairsDouble with scale 0.5 makes it), so that no bin
/// needs a product for its halving: the same bits as the formulas on Z, barring underflow.
/// mirrorCos and mirrorSin are the same tables mirrored, mirrorCos[i] = cos[m - i] for 1 <= i < m:
/// the bins are made in runs of four beside their mirrors, whose twiddles load from them in the
/// order of the lanes instead of being reversed.
ZE_KERNEL(void, joinRealSpectrumDouble,
          (double* dst, const double* re, const double* im, int32_t m, const double* cos, const double* sin,
           const double* mirrorCos, const double* mirrorSin));
/// The inverse's start: from the packed spectrum src (2m values) the doubled spectra of the even and
/// odd samples joined as one complex spectrum Z, for k = 0: zr = src[0] + src[1], zi = src[0] - src[1],
/// then for k = 1 .. m - 1, with x = src bin k, c = conj of bin m - k, e = x + c, d = x - c and
/// w = (cos[k], sin[k]): o = d·w as the stages' products, zr = er - oi, zi = ei + or. Written as
/// pairs with the parts swapped, pairs[2k] = zi and pairs[2k + 1] = zr: the inverse transform of Z is
/// the forward transform of those pairs with its parts swapped back (the same products and sums, so
/// the same bits as the inverse stages).
ZE_KERNEL(void, splitRealSpectrumDouble, (double* pairs, const double* src, int32_t m, const double* cos, const double* sin));

// The last radix-2 stage of an m-point transform (m an odd power of two) folded into the pass that
// follows it, so the values are read and written once less: the radix-4 stages alone, then the
// radix-2 stage made point by point as the join or the inverse's samples take its results. Each
// gives the same bits as the separate stage followed by the separate pass.

/// complexFFTFromPairsDouble without the last radix-2 stage (m >= 16; the whole transform when m is
/// an even power of two).
ZE_KERNEL(void, complexFFTRadix4FromPairsDouble,
          (double* re, double* im, const double* pairs, const int32_t* reverse, int32_t m, const double* cos,
           const double* sin, int32_t sign, double scale));
/// The last radix-2 stage over re and im (m >= 32 values each, an odd power of two; stageCos and stageSin the stage
/// twiddles as complexFFTPassesDouble reads them) followed by joinRealSpectrumDouble into dst (with its
/// mirrored tables; re and im hold halves, as the join takes them).
ZE_KERNEL(void, joinRealSpectrumRadix2Double,
          (double* dst, const double* re, const double* im, int32_t m, const double* stageCos,
           const double* stageSin, const double* cos, const double* sin, const double* mirrorCos,
           const double* mirrorSin));
/// The last radix-2 stage over re and im (m >= 32, an odd power of two), then the values as pairs with swapped parts:
/// dst[2k] = im[k], dst[2k + 1] = re[k] (the inverse's scale is made by the stages before).
ZE_KERNEL(void, radix2ToSamplesDouble,
          (double* dst, const double* re, const double* im, int32_t m, const double* stageCos,
           const double* stageSin));
/// The inverse's start as splitRealSpectrumDouble makes it, but into two arrays (re[k] = zi,
/// im[k] = zr, the pairs' two parts) and with each bin beyond the middle made beside its mirror:
/// for 1 <= k <= m / 2 with x = bin k, (cr, mi) = bin m - k, er = xr + cr, ei = xi - mi and
/// o = (xr - cr, xi + mi)·w as the stages' products, w = (cos[k], sin[k]): Z[k] = (er - oi, ei + or)
/// and, for k < m / 2, Z[m - k] = (er + oi, or - ei) (the same as the bin's own formula with the
/// twiddle (-cos[k], sin[k]), which is w at m - k). Only cos and sin up to m / 2 are read; m >= 2.
ZE_KERNEL(void, splitRealSpectrumPlanarDouble,
          (double* re, double* im, const double* src, int32_t m, const double* cos, const double* sin));
/// complexFFTRadix4FromPairsDouble (sign -1, m >= 64) of the pairs given as two arrays in natural order,
/// inRe and inIm, with the same scale (a power of two): the same bits.
ZE_KERNEL(void, complexFFTRadix4FromPlanarDouble,
          (double* re, double* im, const double* inRe, const double* inIm, const int32_t* reverse, int32_t m,
           const double* cos, const double* sin, double scale));
/// The whole transform of that gather (m >= 64), the last stage made as the inverse's samples are
/// written: into dst the values as pairs with swapped parts, each multiplied by scale, a power of two
/// (dst[2k] = im[k]·scale, dst[2k + 1] = re[k]·scale), re and im left as work space (in an order of
/// their own). cos and sin are the stage twiddles with each run of four from index 3 on (the stages
/// from h = 4 on) in the order 0, 2, 1, 3 (the values run in that order through the passes, so that
/// the last writes the pairs with fewer shuffles). The same bits as complexFFTRadix4FromPlanarDouble
/// with the plain twiddles followed by that product (barring underflow: the scale is made in the
/// first sweep) when m is a power of four, and followed by radix2ToSamplesDouble otherwise; dst must
/// not overlap the arrays.
ZE_KERNEL(void, complexFFTFromPlanarToSamplesDouble,
          (double* dst, double* re, double* im, const double* inRe, const double* inIm, const int32_t* reverse,
           int32_t m, const double* cos, const double* sin, double scale));

/// The whole real transform of N = 2m points for m = 1, 2, 4, 8, 16 and 32 (other m do nothing),
/// in registers from m = 8 on, with no work buffer: the same bits as the general path. Forward:
/// complexFFTFromPairsDouble of the samples src (sign -1, stageCos and stageSin its twiddles) followed by
/// joinRealSpectrumDouble into dst with cos and sin. src may be dst.
ZE_KERNEL(void, realFFTSmallForwardDouble,
          (double* dst, const double* src, int32_t m, const double* stageCos, const double* stageSin,
           const double* cos, const double* sin));
/// Inverse: splitRealSpectrumDouble of the packed spectrum src, complexFFTFromPairsDouble of those
/// pairs (sign -1), and the values as pairs with swapped parts times scale into dst
/// (dst[2k] = im[k]·scale, dst[2k + 1] = re[k]·scale). src may be dst.
ZE_KERNEL(void, realFFTSmallInverseDouble,
          (double* dst, const double* src, int32_t m, const double* stageCos, const double* stageSin,
           const double* cos, const double* sin, double scale));
