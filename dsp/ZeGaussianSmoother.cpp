// ZeGaussianSmoother: kernel set-up and the edge-extended smoothing, direct or through the FFT.
#include "dsp/ZeGaussianSmoother.h"

#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePowerKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Grows the array to at least n items, the new ones 0. A longer array keeps its length, so Count()
// can exceed the part in use and callers go by their own sizes.
void SetCount(ZeAlignedArray<float>& array, int32_t n)
{
    if (array.Count() < n)
    {
        array.Reserve(n);
        array.AddCopies(n - array.Count(), 0.0f);
    }
}

} // namespace

void ZeGaussianSmoother::SetWidth(double width, double blend)
{
    if (std::fabs(width - m_width) < 1e-10 && std::fabs(blend - m_blend) < 1e-10)
        return;
    // A width of 2.5 gives n = 3 and seven taps.
    const int32_t n = static_cast<int32_t>(std::ceil(width));
    m_halfWidth = n;
    m_width = width;
    m_blend = blend;
    // The new width is already stored, so Run copies its input from now on. The taps have not
    // changed, and the FFT kernel's state may stay as it is.
    if (n <= 0)
        return;
    SetCount(m_taps, 2 * n + 1);
    // The spectrum belongs to the old taps; clearing the flag makes the next FFT run rebuild it.
    m_fftKernelReady = 0;
    float* taps = m_taps.Items();
    taps[n] = 1.0f;
    // The distance accumulates step by step, as the kernel has always been built.
    const double step = 2.0 / width;
    double d = step;
    for (int32_t k = 1; k <= n; ++k)
    {
        // Only the exponents of the left half are written, nearest tap first. For width 4 the step
        // is 0.5, so they run from -0.25 next to the centre to -4 at the edge.
        taps[n - k] = -static_cast<float>(d * d);
        d += step;
    }
    // The vector exponential and sum give the same bits on every processor.
    exponentialFloat(taps, taps, n);
    // Each tap becomes (1 - blend) x tap + blend, so blend 1 gives a box. The centre is 1 under
    // any blend and is left out.
    if (std::fabs(blend) >= 1e-10)
    {
        scaleOffsetFloat(taps, taps, n, static_cast<float>(1.0 - blend), static_cast<float>(blend));
    }
    const double s = sumFloat(taps, n);
    for (int32_t k = 1; k <= n; ++k)
        taps[n + k] = taps[n - k];
    // Two equal halves plus the centre tap of 1. The member keeps this sum from before the
    // normalising.
    m_kernelSum = 2.0 * s + 1.0;
    scaleOffsetFloat(taps, taps, 2 * n + 1, static_cast<float>(1.0 / m_kernelSum), 0.0f);
}

void ZeGaussianSmoother::Process(const float* input, float* output, int32_t count, bool allowFFT)
{
    Run(input, output, count, allowFFT, false);
}

void ZeGaussianSmoother::ProcessPeriodic(const float* input, float* output, int32_t count, bool allowFFT)
{
    Run(input, output, count, allowFFT, true);
}

void ZeGaussianSmoother::Run(const float* input, float* output, int32_t count, bool allowFFT, bool periodic)
{
    const int32_t n = m_halfWidth;
    if (count <= 0)
        return;
    // Widths of 1 and below end here, unsmoothed.
    if (n <= 1)
    {
        if (input != output)
            std::memmove(output, input, static_cast<size_t>(count) * sizeof(float));
        return;
    }
    const bool useFFT = n > 30 && allowFFT;
    int32_t length = count + 2 * n;
    if (useFFT)
    {
        int32_t p = 1;
        while (p < length)
            p <<= 1;
        length = p;
        // The spectrum is reused while both the taps and the transform length stay the same; a
        // count that leads to another power of two rebuilds it.
        if (length != m_fftLength || m_fftKernelReady == 0)
        {
            // Emptying the array first makes SetCount fill it with zeros; otherwise remains of the
            // old spectrum would follow the taps.
            m_kernelSpectrum.ClearItems();
            SetCount(m_kernelSpectrum, length);
            std::memcpy(m_kernelSpectrum.Items(), m_taps.Items(), static_cast<size_t>(2 * n + 1) * sizeof(float));
            m_fft.SetSize(length);
            m_fft.ForwardInPlace(m_kernelSpectrum.Items());
            m_fftLength = length;
            m_fftKernelReady = 1;
        }
    }
    // The whole input is copied into work before output is written, which is what lets both be the
    // same array.
    SetCount(m_work, length);
    float* work = m_work.Items();
    // n may exceed count, so the index wraps as often as needed: with count 3 and n 5 the left
    // side reads items 1, 2, 0, 1, 2 before the period starts at 0.
    if (periodic)
    {
        // The last n values, the period, then the period again from its start: the kernel sees
        // the neighbours the repeating signal has on both sides.
        for (int32_t i = 0; i < n; ++i)
            work[i] = input[((count - n + i) % count + count) % count];
        std::memmove(work + n, input, static_cast<size_t>(count) * sizeof(float));
        for (int32_t i = n + count, k = 0; i < length; ++i, ++k)
            work[i] = input[k % count];
    }
    else
    {
        std::fill(work, work + n, input[0]);
        std::memmove(work + n, input, static_cast<size_t>(count) * sizeof(float));
        // In the FFT case this also fills the padding up to the power of two. The padding does not
        // reach the result: output j draws on work[j] to work[j + 2n], all below count + 2n.
        std::fill(work + n + count, work + length, input[count - 1]);
    }
    if (useFFT)
    {
        m_fft.ForwardInPlace(work);
        const float* k = m_kernelSpectrum.Items();
        // Packed order: the two real end terms, then the complex pairs.
        work[0] *= k[0];
        work[1] *= k[1];
        multiplyComplexFloat(work + 2, work + 2, k + 2, length / 2 - 1);
        m_fft.InverseInPlace(work);
        const float scale = m_fft.GetInverseScale();
        if (std::fabs(scale - 1.0f) >= 1e-10f)
            scaleConvertFloatToFloat(work, work, length, scale);
        // The circular product places output j at index j + 2n.
        std::memmove(output, work + 2 * n, static_cast<size_t>(count) * sizeof(float));
        return;
    }
    const float* taps = m_taps.Items();
    scaleConvertFloatToFloat(output, work, count, taps[0]);
    // One tap at a time is added over the whole block. The tap at i = n meets input[j] itself, and
    // as the taps are symmetric this gives the same sum as the FFT's convolution.
    for (int32_t i = 1; i <= 2 * n; ++i)
    {
        const float t = taps[i];
        const float* w = work + i;
        for (int32_t j = 0; j < count; ++j)
            output[j] += w[j] * t;
    }
}
