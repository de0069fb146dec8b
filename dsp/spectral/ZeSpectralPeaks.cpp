/*
 * Holds analysis helpers that work on plain arrays supplied by the caller and keep no state
 * between calls. Peak picking, envelope smoothing and polar synthesis stand alone. The period
 * estimate comes in two forms: one borrows scratch from the shared buffer pool and passes it to
 * the other, which does the work; EstimatePeriodLength gives the scratch and transform length for
 * both.
 */
#include "dsp/spectral/ZeSpectralPeaks.h"

#include "core/containers/ZeBufferPool.h"
#include "dsp/spectral/ZeFFT.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int32_t FindSpectralPeaks(const float* values, int32_t count, int32_t* peaks, int32_t* regionBounds, int32_t maxPeaks)
{
    int32_t k = 0;
    if (count > 4)
    {
        // A maxPeaks of 0 or less counts as 1, so peaks needs room for at least one entry.
        const int32_t limit = std::min(std::max(maxPeaks, 1), count);
        // The scan stops at the limit, so the lowest bins are kept, not the strongest peaks.
        for (int32_t j = 2; j <= count - 3 && k < limit; ++j)
        {
            const float v = values[j];
            // Strict comparisons mean that a flat top of equal values gives no peak.
            if (v > values[j - 2] && v > values[j - 1] && v > values[j + 1] && v > values[j + 2])
                peaks[k++] = j;
        }
    }
    if (regionBounds)
    {
        if (k == 0)
        {
            regionBounds[0] = count;
            return 0;
        }
        // Bin 0 stays outside the regions.
        regionBounds[0] = 1;
        for (int32_t i = 0; i + 1 < k; ++i)
        {
            const int32_t a = peaks[i];
            const int32_t b = peaks[i + 1];
            // With peaks at 2 and 6 and the values 2, 1, 1 between them, the bound is 4: the
            // strict comparison keeps the first of equal minima.
            if (b > a + 1)
            {
                // The first smallest value between the two peaks starts the upper region.
                int32_t best = a + 1;
                for (int32_t j = a + 2; j < b; ++j)
                    if (values[j] < values[best])
                        best = j;
                regionBounds[i + 1] = best;
            }
            else
                regionBounds[i + 1] = b;
        }
        regionBounds[k] = count;
    }
    return k;
}

void SmoothTwoPass(float* values, int32_t count, float factor) noexcept
{
    const float x = factor;
    float y = 0.0f;
    for (int32_t i = count - 1; i >= 0; --i)
    {
        // Running backwards first and forwards afterwards spreads a value to both sides. With
        // factor 0.5 the values 0, 0, 1 become 0.125, 0.25, 0.5 here and 0.0625, 0.156, 0.328
        // after the second loop.
        y = (values[i] - x * values[i]) + x * y;
        values[i] = y;
    }
    float a = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        a = x * (a + values[i]);
        values[i] = a;
    }
}

void SmoothSpectralEnvelope(const float* src, float* dst, int32_t count, double width) noexcept
{
    if (count <= 0)
        return;
    if (dst != src)
        std::memcpy(dst, src, sizeof(float) * static_cast<size_t>(count));
    // A larger width gives smaller factors and so less smoothing; width 48000 with count 1024
    // gives k = 1 and the factors 0.7, 0.5 and 0.3.
    const double k = width / count * 0.021333333333333333;
    SmoothTwoPass(dst, count, static_cast<float>(std::pow(0.7, k)));
    SmoothTwoPass(dst, count, static_cast<float>(std::pow(0.5, k)));
    SmoothTwoPass(dst, count, static_cast<float>(std::pow(0.3, k)));
}

int32_t EstimatePeriodLength(int32_t count) noexcept
{
    // The doubling leaves room for zero padding, so the circular correlation does not wrap into
    // the lags below count: 3 samples give 6, rounded up to 8.
    int32_t size = 2 * std::max(count, 0);
    if (size > 2)
    {
        int32_t p = 1;
        while (p < size)
            p <<= 1;
        size = p;
    }
    return size;
}

int32_t EstimatePeriod(int32_t count, const float* samples, int32_t* periods, ZeFFT& fft)
{
    *periods = -1;
    if (count < 1)
        return -1;
    ZeBufferPool& pool = ZeBufferPool::Shared();
    ZePooledBuffer* buffer = pool.Allocate(static_cast<int32_t>(sizeof(float)) * EstimatePeriodLength(count));
    int32_t period = -1;
    try
    {
        period = EstimatePeriod(count, samples, periods, fft, static_cast<float*>(buffer->GetData()));
    }
    catch (...)
    {
        // The buffer goes back to the pool on the failure path too, before the exception travels
        // on.
        pool.Release(buffer);
        throw;
    }
    pool.Release(buffer);
    return period;
}

int32_t EstimatePeriod(int32_t count, const float* samples, int32_t* periods, ZeFFT& fft, float* scratch)
{
    const int32_t n = count;
    *periods = -1;
    if (n < 1)
        return -1;
    const int32_t size = EstimatePeriodLength(n);
    float* r = scratch;
    std::memcpy(r, samples, sizeof(float) * static_cast<size_t>(n));
    std::memset(r + n, 0, sizeof(float) * static_cast<size_t>(size - n));

    fft.SetSize(size);
    fft.ForwardInPlace(r);
    // Power spectrum in Perm order: the two real values, then |X|^2 of every complex pair.
    r[0] *= r[0];
    r[1] *= r[1];
    // Multiplying each pair by its own conjugate leaves the squared magnitude and a zero imaginary
    // part, whose inverse transform is the autocorrelation.
    multiplyConjugateComplexFloat(r + 2, r + 2, r + 2, (size - 2) / 2);
    fft.InverseInPlace(r);
    const float scale = fft.GetInverseScale();
    // Applied only if the transform has not already normalised its result, since the energy
    // threshold below is absolute.
    if (std::fabs(scale - 1.0) >= 1e-10)
        scaleConvertFloatToFloat(r, r, size, scale);

    int32_t period = -1;
    if (r[0] > 1e-5f)
    {
        int32_t o = 1;
        // Skips the lobe around lag 0 and then the negative one, as values near lag 0 would
        // otherwise win the search.
        while (o < n && r[o] >= 0.0f)
            ++o;
        while (o < n && r[o] <= 0.0f)
            ++o;
        // A start of at least 3 also keeps the period above zero for the division further down.
        const int32_t u = std::max(o, 3);
        if (u >= n)
            period = u - 1;
        else
        {
            int32_t minIndex = 0;
            int32_t maxIndex = 0;
            minMaxIndexFloat(r + u, n - u, &minIndex, &maxIndex);
            // The index is relative to u, and a negative extreme wins if its magnitude is at least
            // as large: u = 30 with an offset of 20 gives a period of 50, and 100 samples hold 2
            // of them.
            period = u + (std::fabs(r[u + maxIndex]) > std::fabs(r[u + minIndex]) ? maxIndex : minIndex);
        }
        *periods = n / period;
    }
    return period;
}

void AddPolarSpectrum(int32_t n, const double* magnitudes, const double* phases, float* spectrum,
                      bool accumulate) noexcept
{
    if (n < 2)
        return;
    // Two floats in spectrum match one entry in the polar arrays, so both offsets step past bin 0.
    polarToComplexDouble(spectrum + 2, magnitudes + 1, phases + 1, n - 1, accumulate);
}
