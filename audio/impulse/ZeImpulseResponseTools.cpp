/*
 * Derives gains that bring impulse responses to a comparable level. One way is arithmetic on peak
 * and energy; the other sends a reference noise through the response by FFT and compares its level
 * before and after. NormalizeImpulseResponse applies either a plain peak gain or the noise-based
 * gain to a whole buffer. Working blocks come from the stack or the shared pool through a small
 * scope guard.
 */
#include "audio/impulse/ZeImpulseResponseTools.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/containers/ZeBufferPool.h"
#include "dsp/ZePinkNoise.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "dsp/spectral/ZeFFT.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/// A float block of n samples: from the stack up to 1024, else from the shared buffer pool, given
/// back on every exit.
class ScratchBlock
{
public:
    explicit ScratchBlock(int32_t n)
    {
        if (n <= 1024)
            m_data = m_stack;
        else
        {
            m_pooled = ZeBufferPool::Shared().Allocate(static_cast<int32_t>(sizeof(float)) * n);
            m_data = static_cast<float*>(m_pooled->GetData());
        }
    }
    ~ScratchBlock()
    {
        if (m_pooled != nullptr)
            ZeBufferPool::Shared().Release(m_pooled);
    }
    // A copy would point into the other object's stack array or give the same pooled block back
    // twice.
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;
    float* Data() noexcept { return m_data; }

private:
    alignas(32) float m_stack[1024];
    float* m_data = nullptr;
    ZePooledBuffer* m_pooled = nullptr;
};

/// The block's dot product with itself (float squares summed in double), rounded to float.
float SumOfSquares(const float* x, int32_t n) noexcept
{
    return static_cast<float>(sumAbsProductsWideFloat(x, x, n));
}
} // namespace

float PeakAndEnergyNormalizationGain(const float* const* channels, int32_t length, int32_t channelCount) noexcept
{
    float peak = 0.0f;
    float energy = 0.0f;
    for (int32_t c = 0; c < channelCount && length > 0; ++c)
    {
        peak = std::max(peak, maxAbsFloat(channels[c], length));
        energy = std::max(energy, SumOfSquares(channels[c], length));
    }
    if (peak < 1e-10f)
        return 1.0f;
    // r compares sqrt(E) / P with P. With P = 0.5 and E = 1, r is 4 and the gain 0.25, which maps
    // sqrt(E) / P = 2 to 0.5. With P = 2 and E = 4, r is 0.5 and the peak alone sets the gain,
    // again 0.25.
    const float r = std::sqrt(energy) / (peak * peak);
    if (r > 1.0f)
        return static_cast<float>(0.5 / (static_cast<double>(r) * peak));
    return static_cast<float>(0.5 / peak);
}

double LoudnessMatchingGain(double sampleRate, const float* response, int32_t length, int32_t mode)
{
    // Subtracting the negative product adds three seconds: 48000 samples at 48000 Hz become
    // 192000, then 262144 as the next power of two.
    int32_t n = length - static_cast<int32_t>(sampleRate * -3.0);
    if (n > 2)
    {
        int32_t p = 1;
        while (p < n)
            p *= 2;
        n = p;
    }
    n = std::max(n, 1);
    // Levels are taken over the end of the block, which leaves the weighting filter time to settle
    // before the measured part.
    const int32_t window = std::min(std::max(length, static_cast<int32_t>(sampleRate)), n);
    ScratchBlock noiseBlock(n), responseBlock(n), weightedBlock(n);
    float* a = noiseBlock.Data();
    float* b = responseBlock.Data();
    float* c = weightedBlock.Data();
    ZeKWeightingFilter weighting;
    ZeKWeightingState states;
    if (mode == 0)
    {
        ZePinkNoiseState pink;
        GeneratePinkNoise(pink, a, n);
        weighting.Setup(sampleRate);
        weighting.Process(states, a, c, n);
    }
    else
    {
        uint64_t s = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            // A 48-bit linear congruential generator with a fixed start, so that the same
            // arguments give the same gain on every call. The upper bits are mapped to -1 to 1;
            // the first state is 11, whose upper bits are 0, giving -1.
            s = (s * 25214903917ull + 11ull) & ((uint64_t(1) << 48) - 1);
            const uint64_t v = (s >> 16) % 4294967295ull;
            a[i] = static_cast<float>(static_cast<double>(v) * (1.0 / 2147483648.0) - 1.0);
        }
    }
    // This has to be measured now, because the transform below overwrites the noise in a.
    const float before = std::sqrt(SumOfSquares((mode == 0 ? c : a) + n - window, window));

    const int32_t kept = std::clamp(length, 0, n);
    if (kept > 0)
        std::memcpy(b, response, sizeof(float) * static_cast<size_t>(kept));
    std::fill(b + kept, b + n, 0.0f);
    if (n >= 2)
    {
        ZeFFT fft;
        fft.SetDivideInverse(true);
        fft.SetSize(n);
        fft.ForwardInPlace(a);
        fft.ForwardInPlace(b);
        // DC and Nyquist are real; the bins between them are complex pairs.
        a[0] *= b[0];
        a[1] *= b[1];
        // Slots 0 and 1 hold the two real bins, which leaves n / 2 - 1 complex pairs: 3 for n = 8.
        multiplyComplexFloat(a + 2, a + 2, b + 2, n / 2 - 1);
        fft.InverseInPlace(a);
    }
    else
    {
        // For a single sample, convolution is one multiplication.
        a[0] *= b[0];
    }
    if (mode == 0)
    {
        // The second pass starts from rest as the first did; otherwise the end of the first pass
        // would leak into the comparison.
        states = ZeKWeightingState();
        weighting.Process(states, a, c, n);
    }
    const float after = std::sqrt(SumOfSquares((mode == 0 ? c : a) + n - window, window));
    // A response that doubles the level, say from 0.1 to 0.2, gets the gain 0.5.
    return after > 1e-10f ? static_cast<double>(before) / after : 1.0;
}

void NormalizeImpulseResponse(ZeSampleBuffer& buffer, bool peakMode)
{
    const int32_t length = buffer.GetLength();
    const int32_t channels = buffer.GetChannelCount();
    if (!peakMode)
    {
        if (channels <= 0 || length <= 0 || buffer.GetChannel(0) == nullptr)
            return;
        const float g =
            static_cast<float>(LoudnessMatchingGain(buffer.GetSampleRate(), buffer.GetChannel(0), length, 0));
        buffer.Gain(g, 0, length - 1);
        return;
    }
    const float peak = static_cast<float>(buffer.FindPeak());
    if (peak <= 1e-20f)
        return;
    // One gain for all channels keeps their balance.
    const float g = 0.5f / peak;
    for (int32_t c = 0; c < channels; ++c)
        if (float* x = buffer.GetChannel(c))
            scaleConvertFloatToFloat(x, x, length, g);
}
