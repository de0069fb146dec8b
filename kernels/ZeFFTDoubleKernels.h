// The butterfly passes of the double-precision complex FFT that the double real FFT runs.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// The double real FFT of N = 2m points runs the complex transform of m points on the even samples
// (real parts) and the odd ones (imaginary parts); the spectra are separated and joined around it.
//
// The passes of an iterative radix-2 transform of m points (a power of two) on split real and
// imaginary arrays already in bit-reversed order, in place: the pass of h butterflies per group
// (h = 1, 2, 4, ... m/2) pairs p and p + h within each group of 2h with the twiddle
// (cos[h - 1 + j], sin[h - 1 + j]), j = p mod 2h, and computes
//     t = b·w (tr = br·wr - bi·wi, ti = br·wi + bi·wr); b = a - t; a = a + t.
// Two passes run in one sweep over the data (the groups of 4h are independent of each other), four
// butterflies a vector, every one with the operations above, so every tier gives the plain passes'
// bits. m <= 1 does nothing.

/// All the passes over re and im (m values each); cos and sin hold the m - 1 twiddles of every pass
/// in pass order.
ZE_KERNEL(void, complexFFTPassesDouble,
          (double* re, double* im, int32_t m, const double* cos, const double* sin));

/// The forward transform's spectrum from the complex transform Z of the m even and odd samples
/// (m >= 1), in the real FFT's packed order: dst[0] = re[0] + im[0], dst[1] = re[0] - im[0], then for
/// k = 1 .. m - 1, with (cr, ci) = conj Z[m - k], E = (0.5·(zr + cr), 0.5·(zi + ci)),
/// O = (0.5·(zi - ci), -0.5·(zr - cr)) and w = (cos[k], -sin[k]):
/// dst[2k] = er + wr·or - wi·oi, dst[2k + 1] = ei + wr·oi + wi·or (left to right).
ZE_KERNEL(void, joinRealSpectrumDouble,
          (double* dst, const double* re, const double* im, int32_t m, const double* cos, const double* sin));
/// The inverse's start: from the packed spectrum src (2m values) the doubled spectra of the even and
/// odd samples joined as one complex spectrum: re[0] = src[0] + src[1], im[0] = src[0] - src[1], then
/// for k = 1 .. m - 1, with x = src bin k, c = conj of bin m - k, e = x + c, d = x - c and
/// w = (cos[k], sin[k]): o = (dr·wr - di·wi, dr·wi + di·wr), re[k] = er - oi, im[k] = ei + or.
ZE_KERNEL(void, splitRealSpectrumDouble,
          (double* re, double* im, const double* src, int32_t m, const double* cos, const double* sin));
