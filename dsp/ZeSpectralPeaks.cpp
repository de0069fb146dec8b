/*
 * Analyses and shapes spectra: it picks local maxima and the regions around them, smooths a curve
 * with recursive passes, finds a signal's period from its autocorrelation, and turns magnitudes
 * and phases into complex bins. The functions work on arrays the caller supplies and keep no state
 * between calls. EstimatePeriod also resizes the caller's FFT and borrows scratch from the shared
 * buffer pool.
 */
#include "dsp/ZeSpectralPeaks.h"

#include "core/ZeBufferPool.h"
#include "dsp/ZeFFT.h"
#include "kernels/ZePairKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// A peak must exceed two neighbours on both sides strictly, so a flat top yields none.
// regionBounds needs one entry more than the peaks found: {0, 1, 3, 1, 0} gives peak 2 and bounds
// 1 and 5.
int32_t FindSpectralPeaks(const float* values, int32_t count, int32_t* peaks, int32_t* regionBounds, int32_t maxPeaks)
{
    int32_t k = 0;
    if (count > 4)
    {
        const int32_t limit = std::min(std::max(maxPeaks, 1), count);
        for (int32_t j = 2; j <= count - 3 && k < limit; ++j)
        {
            const float v = values[j];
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
        regionBounds[0] = 1;
        for (int32_t i = 0; i + 1 < k; ++i)
        {
            const int32_t a = peaks[i];
            const int32_t b = peaks[i + 1];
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

// The backward pass spreads values towards lower indices, the forward pass towards higher ones.
// With factor 0.5 the backward pass turns {0, 8} into {2, 4}.
void SmoothTwoPass(float* values, int32_t count, float factor) noexcept
{
    const float x = factor;
    float y = 0.0f;
    for (int32_t i = count - 1; i >= 0; --i)
    {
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
    // A larger width lowers the three factors and so smooths less. Width 48000 over 1024 values
    // gives k = 1 and factors 0.7, 0.5 and 0.3.
    const double k = width / count * 0.021333333333333333;
    SmoothTwoPass(dst, count, static_cast<float>(std::pow(0.7, k)));
    SmoothTwoPass(dst, count, static_cast<float>(std::pow(0.5, k)));
    SmoothTwoPass(dst, count, static_cast<float>(std::pow(0.3, k)));
}

int32_t EstimatePeriod(int32_t count, const float* samples, int32_t* periods, ZeFFT& fft)
{
    const int32_t n = count;
    *periods = -1;
    if (n < 1)
        return -1;
    // Padding with zeros to at least 2n keeps the circular correlation from wrapping late samples
    // onto early lags; n = 600 gives size 2048.
    int32_t size = 2 * n;
    if (size > 2)
    {
        int32_t p = 1;
        while (p < size)
            p <<= 1;
        size = p;
    }
    ZeBufferPool& pool = ZeBufferPool::Shared();
    ZePooledBuffer* buffer = pool.Allocate(static_cast<int32_t>(sizeof(float)) * size);
    float* r = static_cast<float*>(buffer->GetData());
    std::memcpy(r, samples, sizeof(float) * static_cast<size_t>(n));
    std::memset(r + n, 0, sizeof(float) * static_cast<size_t>(size - n));

    fft.SetSize(size);
    fft.ForwardInPlace(r);
    // Power spectrum in Perm order: the two real values, then |X|^2 of every complex pair.
    r[0] *= r[0];
    r[1] *= r[1];
    for (int32_t i = 2; i + 1 < size; i += 2)
    {
        r[i] = r[i] * r[i] + r[i + 1] * r[i + 1];
        // With the phase gone, the inverse transform yields the autocorrelation, whose entry 0 is
        // the signal's energy.
        r[i + 1] = 0.0f;
    }
    fft.InverseInPlace(r);
    const float scale = fft.GetInverseScale();
    if (std::fabs(scale - 1.0) >= 1e-10)
        for (int32_t i = 0; i < size; ++i)
            r[i] *= scale;

    int32_t period = -1;
    if (r[0] > 1e-5f)
    {
        // Steps past the lobe around lag 0 and the negative dip after it; otherwise the search
        // would settle on the shortest lags.
        int32_t o = 1;
        while (o < n && r[o] >= 0.0f)
            ++o;
        while (o < n && r[o] <= 0.0f)
            ++o;
        const int32_t u = std::max(o, 3);
        // With no lags left to search, u - 1 stands in. It is at least 2, so the division below
        // never meets zero.
        if (u >= n)
            period = u - 1;
        else
        {
            int32_t minIndex = u;
            int32_t maxIndex = u;
            for (int32_t i = u + 1; i < n; ++i)
            {
                if (r[i] < r[minIndex])
                    minIndex = i;
                if (r[i] > r[maxIndex])
                    maxIndex = i;
            }
            // A negative trough wins when its magnitude is at least that of the highest peak.
            period = std::fabs(r[maxIndex]) > std::fabs(r[minIndex]) ? maxIndex : minIndex;
        }
        *periods = n / period;
    }
    pool.Release(buffer);
    return period;
}

void AddPolarSpectrum(int32_t n, const double* magnitudes, const double* phases, float* spectrum,
                      bool accumulate) noexcept
{
    // Bin 0 is skipped, so the first two floats, which hold the two real values, stay as they
    // were.
    if (n < 2)
        return;
    polarToComplexDouble(spectrum + 2, magnitudes + 1, phases + 1, n - 1, accumulate);
}
