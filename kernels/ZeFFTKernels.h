// Real FFT of a power-of-two size in packed Perm order, computed through a half-size complex FFT.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// A real transform of size N = 2·half runs a complex transform of size half on the even and odd
// samples as real and imaginary parts (split into two arrays), then untangles the two spectra. The
// complex transform is a Stockham radix-4 sequence (a radix-2 pass last when log2(half) is odd).
//
// Table layout (floats, built by ZeFFTBuildTables, read by the kernels):
//   cos(2πk/N) and sin(2πk/N) for k = 0..half-1 (two arrays of half);
//   then per radix-4 pass (n = half, half/4, ... while n >= 4; stride s = half/n; quarter q = n/4):
//   the twiddles w^p, w^2p, w^3p with w = exp(-2πi/n), p = 0..q-1, as six arrays (re, im of each)
//   of q·e floats, where e = 4 when s = 4 (each value repeated four times, one per lane of a group),
//   else e = 1; the first pass (s = 1) stores them in blocks instead when q >= ZeFFTTwiddleGroup:
//   for each run of eight p, the eight values of each of the six arrays in turn (48 floats).
//   Passes of stride s >= ZeFFTBroadcastStride broadcast each twiddle to all lanes; their tables
//   hold +0 where the value is -0.
//   Last, when half/4 >= ZeFFTTwiddleGroup, the cosines and sines again in the order the inverse's
//   first pass reads them (ZeFFTInverseBlocks): for each run of eight p, for m = 0..3, the eight
//   cosines of k = p + m·half/4, then their eight sines (64 floats); one stream instead of eight.
// The kernels have an AVX512 copy of their own: the same code with 32 vector registers and
// two-source permutes for splitting and interleaving.
// Work: ZeFFTWorkFloats(half) floats, two buffer pairs of a real and an imaginary array each, the
// imaginary array ZeFFTImagOffset(half) floats after the real one.
// Perm order: R0, R(N/2), R1, I1, ..., R(N/2-1), I(N/2-1).

/// The smallest stride whose pass broadcasts its twiddles (the lanes of a vector).
inline constexpr int64_t ZeFFTBroadcastStride = 8;

/// The run of twiddles the first pass reads at once (the lanes of a vector).
inline constexpr int64_t ZeFFTTwiddleGroup = 8;

/// How far a buffer pair's imaginary array lies after its real array: half, and from 4,096 complex
/// points on 16 floats more, so that the four arrays of the work buffer sit 64 bytes apart modulo
/// 4 KB: a pass whose streams are 4 KB apart then spreads them over four sets of the L1 cache
/// instead of one.
inline int64_t ZeFFTImagOffset(int32_t half) noexcept
{
    return static_cast<int64_t>(half) + (half >= 4096 ? 16 : 0);
}

/// Floats of the work buffer for a complex half size `half`.
inline int64_t ZeFFTWorkFloats(int32_t half) noexcept
{
    return 4 * ZeFFTImagOffset(half);
}

/// Where the inverse's blocks of cosines and sines start in the tables, or -1 when there are none.
inline int64_t ZeFFTInverseBlocks(int32_t half) noexcept
{
    if (half / 4 < ZeFFTTwiddleGroup)
        return -1;
    int64_t offset = 2 * static_cast<int64_t>(half);
    for (int64_t n = half, s = 1; n >= 4; n /= 4, s *= 4)
        offset += 6 * (n / 4) * (s == 4 ? 4 : 1);
    return offset;
}

/// Floats of the twiddle tables for a complex half size `half` (a power of two, at least 1).
inline int64_t ZeFFTTableFloats(int32_t half) noexcept
{
    int64_t total = 2 * static_cast<int64_t>(half);
    for (int64_t n = half, s = 1; n >= 4; n /= 4, s *= 4)
        total += 6 * (n / 4) * (s == 4 ? 4 : 1);
    return ZeFFTInverseBlocks(half) < 0 ? total : total + 2 * static_cast<int64_t>(half);
}

/// Fills `tables` (ZeFFTTableFloats(half) floats) for the real transform of size 2·half; computed in
/// double precision, stored as floats.
void ZeFFTBuildTables(float* tables, int32_t half) noexcept;

/// dst = the unnormalised forward real FFT of the 2·half samples of src, Perm order. src may be dst.
ZE_KERNEL_OWN_AVX512(void, realFFTForwardPerm, (float* dst, const float* src, int32_t half, const float* tables, float* work));
/// dst = scale × the unnormalised inverse real FFT of the Perm spectrum src (2·half floats); a scale
/// of 1/(2·half) gives the exact inverse. src may be dst.
ZE_KERNEL_OWN_AVX512(void, realFFTInversePerm,
          (float* dst, const float* src, int32_t half, const float* tables, float* work, float scale));
