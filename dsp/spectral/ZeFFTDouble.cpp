#include "dsp/spectral/ZeFFTDouble.h"

#include "kernels/ZeFFTDoubleKernels.h"
#include "kernels/ZeLayoutKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The real transform of N = 2M points runs one complex transform of M points on the even samples
// (real parts) and the odd samples (imaginary parts) and then separates the two spectra; the inverse
// joins the two spectra into one and runs the same forward complex transform with real and
// imaginary parts swapped. The complex transform is an iterative radix-4 one (its stages a vector
// kernel); the twiddles
// come from the N-point tables (the M-point root w_M^k is w_N^(2k)), all computed once in double
// precision and laid out stage by stage.

namespace
{
/// The imaginary parts start this many values past the end of the real parts: arrays a power of two
/// apart would put re[k] and im[k] in the same cache set and make every store alias the loads of the
/// other array, which costs a third of the time of the larger transforms. Five cache lines, so the
/// imaginary parts start on a line boundary as the real parts do.
constexpr size_t kImaginaryGap = 40;

/// The stage twiddles of h start at index h - 1: the table starts one value past a cache line, so
/// that the vectors of every stage from h = 8 on lie within cache lines.
constexpr size_t kStageTwiddleStart = 1;

} // namespace

void ZeFFTDouble::SetSize(int32_t size)
{
    if (size == m_size)
        return;
    m_cos.clear();
    m_sin.clear();
    m_mirrorCos.clear();
    m_mirrorSin.clear();
    m_passCos.clear();
    m_passSin.clear();
    m_inversePassCos.clear();
    m_inversePassSin.clear();
    m_reverse.clear();
    m_work.clear();
    m_size = 0;
    m_order = 0;
    if (size >= 1)
    {
        int32_t order = 0;
        while ((size >> (order + 1)) != 0)
            ++order;
        if (order >= 1)
        {
            const int32_t n = 1 << order;
            const int32_t half = n / 2;
            const double kTwoPi = 6.283185307179586476925286766559;
            m_cos.resize(half);
            m_sin.resize(half);
            for (int32_t k = 0; k < half; ++k)
            {
                m_cos[k] = std::cos(kTwoPi * k / n);
                m_sin[k] = std::sin(kTwoPi * k / n);
            }
            // The same roots mirrored (index i holds those of half - i), for the forward join, which
            // makes each run of bins beside its mirrors; index 0 is never read.
            m_mirrorCos.assign(static_cast<size_t>(half), 0.0);
            m_mirrorSin.assign(static_cast<size_t>(half), 0.0);
            for (int32_t i = 1; i < half; ++i)
            {
                m_mirrorCos[i] = m_cos[half - i];
                m_mirrorSin[i] = m_sin[half - i];
            }
            // The twiddles of every stage of the half-size complex transform, laid out as its kernel
            // reads them (the stage of h from index h - 1): w_M^k = w_N^(2k), M = half, the N-point
            // roots past N/2 taken from the first half with both parts negated.
            m_passCos.assign(static_cast<size_t>(half) + kStageTwiddleStart, 0.0);
            m_passSin.assign(static_cast<size_t>(half) + kStageTwiddleStart, 0.0);
            const auto put = [&](int32_t at, int32_t k)
            {
                const bool second = k >= half;
                const size_t index = static_cast<size_t>(second ? k - half : k);
                const double c = second ? -m_cos[index] : m_cos[index];
                const double s = second ? -m_sin[index] : m_sin[index];
                m_passCos[kStageTwiddleStart + static_cast<size_t>(at)] = c;
                m_passSin[kStageTwiddleStart + static_cast<size_t>(at)] = -1 * s;
            };
            int32_t h = 1;
            for (; 4 * h <= half; h *= 4)
            {
                const int32_t step = n / (4 * h); // w_4h^j = w_N^(j·N/4h)
                for (int32_t j = 0; j < h; ++j)
                {
                    put(h - 1 + j, 2 * j * step);
                    put(2 * h - 1 + j, j * step);
                    put(3 * h - 1 + j, 3 * j * step);
                }
            }
            if (h < half)
                for (int32_t j = 0; j < h; ++j)
                    put(h - 1 + j, j * (n / (2 * h)));
            // The inverse's stages run on runs of four values in the order 0, 2, 1, 3, and read their
            // twiddles so from the stage of h = 4 on (index 3, a run boundary of the stage layout).
            m_inversePassCos = m_passCos;
            m_inversePassSin = m_passSin;
            for (size_t at = kStageTwiddleStart + 3; at + 3 < m_passCos.size(); at += 4)
            {
                std::swap(m_inversePassCos[at + 1], m_inversePassCos[at + 2]);
                std::swap(m_inversePassSin[at + 1], m_inversePassSin[at + 2]);
            }
            m_reverse.resize(half);
            for (int32_t i = 0, bits = order - 1; i < half; ++i)
            {
                int32_t r = 0;
                for (int32_t b = 0; b < bits; ++b)
                    r |= ((i >> b) & 1) << (bits - 1 - b);
                m_reverse[i] = r;
            }
            // The transforms of up to 32 pairs need no work buffer. The larger inverses keep their
            // pairs in the second half as two arrays, whose every bin beyond the middle is made
            // beside its mirror (half the arithmetic of making each bin as the first sweep gathers it).
            if (half >= 64)
                m_work.resize(4 * static_cast<size_t>(half) + 3 * kImaginaryGap);
        }
        m_order = order;
    }
    // Made here, not per call: a division is a long wait at the end of a small inverse.
    m_builtScale = m_divideInverse ? 1.0 / static_cast<double>(int64_t(1) << m_order) : 1.0;
    m_size = size;
}

const double* ZeFFTDouble::StageCos() const noexcept
{
    return m_passCos.data() + kStageTwiddleStart;
}

const double* ZeFFTDouble::StageSin() const noexcept
{
    return m_passSin.data() + kStageTwiddleStart;
}

// Half the forward complex transform of the M = N/2 pairs (re, im) at pairs into re and im (M values
// each, not overlapping pairs), natural order in, natural order out, as the join takes it: the
// transform's first sweep gathers the pairs in bit-reversed order as it reads them, a cache line of
// four pairs at a time, and makes the halving in its second stage, where it costs a quarter of a
// product a point instead of one product a value in the join.
void ZeFFTDouble::ForwardComplex(const double* pairs, double* re, double* im) const noexcept
{
    const int32_t m = 1 << (m_order - 1);
    complexFFTFromPairsDouble(re, im, pairs, m_reverse.data(), m, StageCos(), StageSin(), -1, 0.5);
}

namespace
{
/// Whether the complex transform of m points ends in a radix-2 stage that the pass after it makes
/// (m an odd power of two, large enough for the stages that gather from pairs).
bool FoldsLastStage(int32_t m) noexcept
{
    return m >= 64 && (m & 0x55555555) == 0;
}

/// Whether the whole transform of m pairs runs as one small kernel (2 to 64 points, in registers
/// from 16 on): at those sizes the general path's gather through the reversal table, its loops,
/// its work buffer and its second kernel call cost more than the arithmetic.
bool RunsInRegisters(int32_t m) noexcept
{
    return m <= 32;
}
} // namespace

void ZeFFTDouble::Forward(const double* src, double* dst) noexcept
{
    if (m_size <= 0)
        return;
    if (m_order == 0)
    {
        dst[0] = src[0];
        return;
    }
    const int32_t m = 1 << (m_order - 1);
    if (RunsInRegisters(m))
        realFFTSmallForwardDouble(dst, src, m, StageCos(), StageSin(), m_cos.data(), m_sin.data());
    else
        ForwardThroughWork(src, dst, m);
}

void ZeFFTDouble::ForwardThroughWork(const double* src, double* dst, int32_t m) noexcept
{
    double* re = m_work.data();
    double* im = re + m + kImaginaryGap;
    if (FoldsLastStage(m))
    {
        // The radix-2 stage that ends the complex transform is made as the join takes its values
        // (halves, as for the join below).
        complexFFTRadix4FromPairsDouble(re, im, src, m_reverse.data(), m, StageCos(), StageSin(), -1, 0.5);
        joinRealSpectrumRadix2Double(dst, re, im, m, StageCos(), StageSin(), m_cos.data(), m_sin.data(),
                                     m_mirrorCos.data(), m_mirrorSin.data());
        return;
    }
    // The even and odd samples are the pairs of the complex transform.
    ForwardComplex(src, re, im);
    // X[k] = E[k] + w^k O[k], w = exp(-2πi/N), with E = (Z[k] + conj Z[M-k]) / 2 and
    // O = (Z[k] - conj Z[M-k]) / 2i.
    joinRealSpectrumDouble(dst, re, im, m, m_cos.data(), m_sin.data(), m_mirrorCos.data(), m_mirrorSin.data());
}

void ZeFFTDouble::Inverse(const double* src, double* dst) noexcept
{
    if (m_size <= 0)
        return;
    if (m_order == 0)
    {
        dst[0] = src[0];
        return;
    }
    const int32_t m = 1 << (m_order - 1);
    // X[0] and X[M] are real: E[0] = (X0 + XM) / 2, O[0] = (X0 - XM) / 2. Here E and O are doubled
    // so that the unnormalised M-point inverse yields N times the samples; Z = E + iO. Z is made as
    // pairs with swapped parts: the forward transform of those is the inverse transform of Z with its
    // parts swapped, so it reads back swapped. From 64 pairs on, the pairs go into the work buffer as
    // two arrays, which the transform's first sweep gathers (the whole spectrum is read before
    // anything is written to dst, so the inverse may run in place).
    if (RunsInRegisters(m))
        realFFTSmallInverseDouble(dst, src, m, StageCos(), StageSin(), m_cos.data(), m_sin.data(), m_builtScale);
    else
        InverseThroughWork(src, dst, m);
}

void ZeFFTDouble::InverseThroughWork(const double* src, double* dst, int32_t m) noexcept
{
    // A power of two (1 / N or 1), so the stages make it in their first sweep, exactly, instead of
    // one product a value as the samples are written.
    const double scale = m_builtScale;
    double* re = m_work.data();
    double* im = re + m + kImaginaryGap;
    double* pairsRe = im + m + kImaginaryGap;
    double* pairsIm = pairsRe + m + kImaginaryGap;
    splitRealSpectrumPlanarDouble(pairsRe, pairsIm, src, m, m_cos.data(), m_sin.data());
    // The last stage (the radix-2 one at the odd powers of two) made as the samples are written.
    complexFFTFromPlanarToSamplesDouble(dst, re, im, pairsRe, pairsIm, m_reverse.data(), m,
                                        m_inversePassCos.data() + kStageTwiddleStart,
                                        m_inversePassSin.data() + kStageTwiddleStart, scale);
}

void ZeFFTDouble::MakeLinearPhase(const double* source, int32_t sourceCount, double* destination, int32_t count)
{
    SetSize(count);
    if (count <= 0)
        return;
    sourceCount = std::clamp(sourceCount, 0, count);
    if (source != destination && sourceCount > 0)
        std::memmove(destination, source, sizeof(double) * static_cast<size_t>(sourceCount));
    std::fill(destination + sourceCount, destination + count, 0.0);
    ForwardInPlace(destination);
    // Zero phase with the same magnitude; the 0 Hz and N/2 values are real and stay as they are.
    for (int32_t k = 1; k < count / 2; ++k)
    {
        const double re = destination[2 * k], im = destination[2 * k + 1];
        destination[2 * k] = std::sqrt(re * re + im * im);
        destination[2 * k + 1] = 0.0;
    }
    InverseInPlace(destination);
    if (std::fabs(m_inverseScale - 1.0) >= 1e-10)
        scaleConvertDoubleToDouble(destination, destination, count, m_inverseScale);
    // The symmetric zero-phase response becomes a causal one centred on count / 2.
    const int32_t half = count / 2;
    swapArraysDouble(destination, destination + half, half);
}
