// ZeSpectrumMapper: the range set-up, the per-block mapping and the spread back onto bins.
#include "dsp/spectral/ZeSpectrumMapper.h"

#include "core/system/ZeKernelTier.h"
#include "dsp/ZeGainRamps.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZePowerKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace
{

void SetCount(ZeAlignedArray<float>& array, int32_t n)
{
    if (array.Count() < n)
    {
        array.Reserve(n);
        array.AddCopies(n - array.Count(), 0.0f);
    }
    else if (array.Count() > n)
    {
        array.Truncate(n, true);
        array.ShrinkToFit();
    }
}

/// The dense points from the bins (in the log domain unless linear): the line between the two
/// bins around the point, or the cubic through four where a peak lies between them.
[[gnu::noinline]] void DensePlain(const float* work, const float* positions, float* points, int32_t dense,
                                  int32_t bins) noexcept
{
    for (int32_t i = 0; i < dense; ++i)
    {
        const float p = positions[i];
        const int32_t k = static_cast<int32_t>(p);
        const float f = p - static_cast<float>(k);
        const float g = work[k];
        const float h = work[k + 1];
        float value = g + f * (h - g);
        if (k > 0 && k < bins - 2)
        {
            const float m = work[k - 1];
            const float o = work[k + 2];
            if ((g > m && g > h) || (g < h && h > o))
            {
                const float c1 = (h - m) * 0.5f;
                const float c2 = std::fma(2.0f, h, m - 2.5f * g) - o * 0.5f;
                const float c3 = std::fma(1.5f, g - h, (o - m) * 0.5f);
                value = std::fma(std::fma(std::fma(c3, f, c2), f, c1), f, g);
            }
        }
        points[i] = value;
    }
}

/// DensePlain for processors with FMA: the same operations (a fused multiply-add rounds once in
/// either copy), the cubic computed for every point and chosen without a branch, since whether a
/// peak lies in a noisy spectrum's interval is a coin toss the branch predictor loses.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline float DenseFusedPoint(const float* work, float p,
                                                                             int32_t bins) noexcept
{
    const int32_t k = static_cast<int32_t>(p);
    const float f = p - static_cast<float>(k);
    const float g = work[k];
    const float h = work[k + 1];
    const bool inner = k > 0 && k < bins - 2;
    // Outside the inner bins the neighbours are read in bounds and the line is kept.
    const float m = work[inner ? k - 1 : k];
    const float o = work[inner ? k + 2 : k + 1];
    const float line = g + f * (h - g);
    const float c1 = (h - m) * 0.5f;
    const float c2 = std::fma(2.0f, h, m - 2.5f * g) - o * 0.5f;
    const float c3 = std::fma(1.5f, g - h, (o - m) * 0.5f);
    const float cubic = std::fma(std::fma(std::fma(c3, f, c2), f, c1), f, g);
    const bool peak = inner & (((g > m) & (g > h)) | ((g < h) & (h > o)));
    return peak ? cubic : line;
}

/// DensePlain for processors with AVX2 and FMA: the same operations (a fused multiply-add rounds
/// once in either copy), eight points a step, the cubic computed for every point and chosen
/// without a branch, since whether a peak lies in a noisy spectrum's interval is a coin toss that
/// a branch predictor loses.
[[gnu::target("avx2,fma"), gnu::noinline]] void DenseFused(const float* work, const float* positions, float* points,
                                                           int32_t dense, int32_t bins) noexcept
{
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i zeroIndex = _mm256_setzero_si256();
    const __m256i lastInner = _mm256_set1_epi32(bins - 2);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256 twoHalves = _mm256_set1_ps(2.5f);
    const __m256 threeHalves = _mm256_set1_ps(1.5f);
    int32_t i = 0;
    for (; i + 8 <= dense; i += 8)
    {
        const __m256 p = _mm256_loadu_ps(positions + i);
        const __m256i k = _mm256_cvttps_epi32(p);
        const __m256 f = _mm256_sub_ps(p, _mm256_cvtepi32_ps(k));
        const __m256 g = _mm256_i32gather_ps(work, k, 4);
        const __m256 h = _mm256_i32gather_ps(work + 1, k, 4);
        const __m256i inner = _mm256_and_si256(_mm256_cmpgt_epi32(k, zeroIndex), _mm256_cmpgt_epi32(lastInner, k));
        const __m256i below = _mm256_add_epi32(k, inner); // inner lanes are -1: k - 1
        const __m256i above = _mm256_sub_epi32(_mm256_add_epi32(k, one), inner);
        const __m256 m = _mm256_i32gather_ps(work, below, 4);
        const __m256 o = _mm256_i32gather_ps(work, above, 4);
        const __m256 line = _mm256_add_ps(g, _mm256_mul_ps(f, _mm256_sub_ps(h, g)));
        const __m256 c1 = _mm256_mul_ps(_mm256_sub_ps(h, m), half);
        const __m256 c2 = _mm256_sub_ps(_mm256_fmadd_ps(two, h, _mm256_sub_ps(m, _mm256_mul_ps(twoHalves, g))),
                                        _mm256_mul_ps(o, half));
        const __m256 c3 = _mm256_fmadd_ps(threeHalves, _mm256_sub_ps(g, h), _mm256_mul_ps(_mm256_sub_ps(o, m), half));
        const __m256 cubic = _mm256_fmadd_ps(_mm256_fmadd_ps(_mm256_fmadd_ps(c3, f, c2), f, c1), f, g);
        const __m256 rises = _mm256_and_ps(_mm256_cmp_ps(g, m, _CMP_GT_OQ), _mm256_cmp_ps(g, h, _CMP_GT_OQ));
        const __m256 falls = _mm256_and_ps(_mm256_cmp_ps(g, h, _CMP_LT_OQ), _mm256_cmp_ps(h, o, _CMP_GT_OQ));
        const __m256 peak = _mm256_and_ps(_mm256_castsi256_ps(inner), _mm256_or_ps(rises, falls));
        _mm256_storeu_ps(points + i, _mm256_blendv_ps(line, cubic, peak));
    }
    for (; i < dense; ++i)
        points[i] = DenseFusedPoint(work, positions[i], bins);
}
} // namespace

void ZeSpectrumMapper::SetRange(int32_t fftSize, int32_t pointCount, double sampleRate, double minFrequency,
                                double maxFrequency)
{
    pointCount = std::max(pointCount, 0);
    bool changed = false;
    if (std::fabs(minFrequency - m_minFrequency) >= 1e-10 || std::fabs(maxFrequency - m_maxFrequency) >= 1e-10 ||
        pointCount != m_pointCount)
    {
        m_pointCount = pointCount;
        m_minFrequency = minFrequency;
        m_maxFrequency = maxFrequency;
        m_logMin = std::log10(minFrequency);
        m_logMax = std::log10(maxFrequency);
        m_pointsPerDecade = pointCount / (m_logMax - m_logMin);
        SetCount(m_frequencies, pointCount);
        const double range = m_logMax - m_logMin;
        const double inverse = pointCount > 1 ? 1.0 / (pointCount - 1) : 0.0;
        double l = m_logMin;
        float* f = m_frequencies.Items();
        for (int32_t i = 0; i < pointCount; ++i)
        {
            f[i] = static_cast<float>(std::exp(l * 2.302585092994046));
            l = std::fma(range, inverse, l);
        }
        changed = true;
    }
    if (changed || fftSize != m_fftSize || std::fabs(sampleRate - m_sampleRate) >= 1e-10)
    {
        m_fftSize = fftSize;
        m_sampleRate = sampleRate;
        SetCount(m_binPositions, m_pointCount);
        const int32_t half = fftSize / 2;
        const double perHz = 2.0 / sampleRate * half;
        const double highest = (sampleRate - 2.0) * 0.5;
        const float* f = m_frequencies.Items();
        float* p = m_binPositions.Items();
        for (int32_t i = 0; i < m_pointCount; ++i)
            p[i] = static_cast<float>(std::min(highest, static_cast<double>(f[i])) * perHz);
        if (m_scratch.Count() < half)
            SetCount(m_scratch, half);
        changed = true;
    }
    if (!changed)
        return;
    const float* p = m_binPositions.Items();
    m_firstSparsePoint = m_pointCount;
    m_binLimit = m_pointCount > 0 ? static_cast<int32_t>(p[m_pointCount - 1]) + 2 : 0;
    for (int32_t i = 0; i < m_pointCount; ++i)
    {
        const float previous = p[i > 0 ? i - 1 : 0];
        // Written so that a NaN position also counts as sparse.
        if (!(previous >= p[i] - 1.0f))
        {
            m_firstSparsePoint = i;
            m_binLimit = static_cast<int32_t>(p[i]) + 2;
            break;
        }
    }
}

void ZeSpectrumMapper::Process(const float* spectrum, float* points, bool useMaximum, bool linear)
{
    if (m_pointCount <= 0)
        return;
    const int32_t bins = m_binLimit;
    if (m_work.Count() < bins)
    {
        m_work.Reserve(bins);
        m_work.AddCopies(bins - m_work.Count(), 0.0f);
    }
    float* work = m_work.Items();
    std::memcpy(work, spectrum, static_cast<size_t>(bins) * sizeof(float));
    if (!linear)
    {
        AddConstant(work, work, bins, 1e-15f);
        logFloat(work, work, bins);
    }
    const float* positions = m_binPositions.Items();
    const int32_t dense = m_firstSparsePoint;
    if (ze::detail::ActiveKernelTier() >= KernelTier::AVX2)
        DenseFused(work, positions, points, dense, bins);
    else
        DensePlain(work, positions, points, dense, bins);
    if (!linear)
        exponentialFloat(points, points, dense);
    for (int32_t i = std::max(dense, 1); i < m_pointCount; ++i)
    {
        const int32_t a = static_cast<int32_t>(positions[i - 1]);
        const int32_t b = static_cast<int32_t>(positions[i]);
        if (a == b)
        {
            std::fill(points + i, points + m_pointCount, 0.0f);
            break;
        }
        if (useMaximum)
        {
            // The value std::max_element finds (the first of the largest: a later value replaces
            // the held one only when greater), without its branch: maxss keeps its second operand
            // unless the first is greater, NaNs and signed zeros alike.
            __m128 largest = _mm_load_ss(spectrum + a);
            for (int32_t j = a + 1; j < b; ++j)
                largest = _mm_max_ss(_mm_load_ss(spectrum + j), largest);
            points[i] = _mm_cvtss_f32(largest);
        }
        else
        {
            double sum = 0.0;
            for (int32_t j = a; j < b; ++j)
                sum += spectrum[j];
            points[i] = static_cast<float>(sum / (b - a));
        }
    }
}

void ZeSpectrumMapper::SpreadToBins(const float* points, float* spectrum, bool fillEnds) const noexcept
{
    if (m_pointCount <= 0)
        return;
    const float* positions = m_binPositions.Items();
    if (fillEnds)
    {
        const int32_t first = static_cast<int32_t>(positions[0]);
        std::fill(spectrum, spectrum + first, points[0]);
        const int32_t last = static_cast<int32_t>(positions[m_pointCount - 1]);
        std::fill(spectrum + last, spectrum + std::max(last, m_fftSize / 2), points[m_pointCount - 1]);
    }
    float previous = positions[0];
    int32_t i = 0;
    for (; i < m_pointCount && previous >= positions[i] - 1.0f; ++i)
    {
        spectrum[static_cast<int32_t>(positions[i])] = points[i];
        previous = positions[i];
    }
    for (; i < m_pointCount; ++i)
    {
        const float x0 = positions[i - 1];
        const float x1 = positions[i];
        if (x0 == x1)
            return;
        const double slope = (static_cast<double>(points[i]) - points[i - 1]) / (static_cast<double>(x1) - x0);
        for (int32_t j = static_cast<int32_t>(x0); j <= static_cast<int32_t>(x1); ++j)
        {
            const float offset = static_cast<float>(j) - x0;
            spectrum[j] = static_cast<float>(points[i - 1] + static_cast<double>(offset) * slope);
        }
    }
}
