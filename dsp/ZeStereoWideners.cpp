// ZeAllPassWidener and ZeDelayWidener set-up and processing.
#include "dsp/ZeStereoWideners.h"

#include "core/containers/ZeBufferPool.h"
#include "dsp/ZeGainRamps.h"
#include "kernels/ZeBiquadKernels.h"

#include <algorithm>
#include <cmath>

namespace
{

void SetupSideSaturator(ZeSaturator& s) noexcept
{
    s.mix = 1.0f;
    s.threshold = 0.0f;
    s.asymmetry = 0.0f;
    s.Setup(0, 0.0, true, false);
    s.asymmetry = 0.5f;
    s.Setup(2, 0.0, true, false);
}

/// A scratch block of n floats: the stack room up to 1024 samples, else a pooled buffer released
/// when the block goes.
class ScratchBlock
{
public:
    ScratchBlock(float* stack, int32_t n)
        : m_data(stack)
    {
        if (n > 1024)
        {
            m_pooled = ZeBufferPool::Shared().Allocate(n * static_cast<int32_t>(sizeof(float)));
            m_data = static_cast<float*>(m_pooled->GetData());
        }
    }
    ~ScratchBlock() { ZeBufferPool::Shared().Release(m_pooled); }
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;
    float* Data() const noexcept { return m_data; }

private:
    float* m_data;
    ZePooledBuffer* m_pooled = nullptr;
};

void ChannelMean(float* s, float* const* channels, int32_t n, int32_t channelCount) noexcept
{
    std::fill(s, s + n, 0.0f);
    for (int32_t c = 0; c < channelCount; ++c)
        for (int32_t i = 0; i < n; ++i)
            s[i] += channels[c][i];
    const float scale = 1.0f / static_cast<float>(channelCount);
    for (int32_t i = 0; i < n; ++i)
        s[i] *= scale;
}

// Saturates the side signal, ramps its gain and spreads it over the channels.
void Distribute(ZeSaturator& saturator, ZeSaturatorState& state, float* s, float* const* channels, int32_t n,
                int32_t channelCount, float gain, float gainStep, float mix, float mixStep) noexcept
{
    saturator.ProcessMix(state, s, s, n, mix, mixStep);
    ApplyGainRamp(s, s, n, gain, gainStep);
    for (int32_t c = 0; c < channelCount; ++c)
    {
        float* x = channels[c];
        if ((c & 1) == 0)
            for (int32_t i = 0; i < n; ++i)
                x[i] += s[i];
        else
            for (int32_t i = 0; i < n; ++i)
                x[i] -= s[i];
    }
}

} // namespace

ZeAllPassWidener::ZeAllPassWidener()
{
    highPass.SetCoefficients(0, 0, 0, 0, 0);
    lowPass.SetCoefficients(0, 0, 0, 0, 0);
    SetupSideSaturator(saturator);
}

void ZeAllPassWidener::Setup(double sampleRate, int32_t n, double lowFrequency, double highFrequency, double curve,
                             double q)
{
    // The object holds 100 sections; a larger request uses them all.
    n = std::clamp(n, 0, kMaxSections);
    const double top = std::min(sampleRate / 3, highFrequency);
    const double c = std::log(lowFrequency);
    const double e = std::log(top);
    const double f = std::pow(8.0, -curve);
    for (int32_t i = 0; i < n; ++i)
    {
        const double frequency = std::exp(c + (e - c) * std::pow(static_cast<double>(i) / n, f));
        sections[i].Setup(ZeBiquad::AllPass, 0.0, frequency, sampleRate, q);
    }
    sectionCount = n;
    highPassOn = lowFrequency - 1e-10 > 20.0;
    if (highPassOn)
        highPass.Setup(ZeBiquad::HighPass6, 0.0, lowFrequency, sampleRate, 0.7);
    lowPassOn = highFrequency < 14999.9999999999;
    if (lowPassOn)
        lowPass.Setup(ZeBiquad::LowPass6, 0.0, top, sampleRate, 0.7);
}

void ZeAllPassWidener::Process(ZeAllPassWidenerState& state, float* const* channels, int32_t n, int32_t channelCount,
                               float gain, float gainStep, float mix, float mixStep)
{
    if (n <= 0 || channelCount <= 0)
        return;
    alignas(32) float stack[1024];
    ScratchBlock scratch(stack, n);
    float* s = scratch.Data();
    ChannelMean(s, channels, n, channelCount);
    filterBiquadCascadeFloat(sections, state.sections, sectionCount, s, s, n, 0);
    if (highPassOn)
        filterBiquadFloat(&highPass, &state.highPass, s, s, n);
    if (lowPassOn)
        filterBiquadFloat(&lowPass, &state.lowPass, s, s, n);
    Distribute(saturator, state.saturator, s, channels, n, channelCount, gain, gainStep, mix, mixStep);
}

ZeDelayWidener::ZeDelayWidener()
{
    highPass.SetCoefficients(0, 0, 0, 0, 0);
    SetupSideSaturator(saturator);
}

void ZeDelayWidener::Setup(double sampleRate, double frequency, double delayRatio, double highPassFrequency)
{
    firstDelay = static_cast<int32_t>(std::lround(sampleRate / frequency));
    secondDelay = std::max(1, static_cast<int32_t>(std::lround(firstDelay * delayRatio)));
    highPassOn = highPassFrequency - 1e-10 > 20.0;
    if (highPassOn)
        highPass.Setup(ZeBiquad::HighPass6, 0.0, highPassFrequency, sampleRate, 0.7);
}

void ZeDelayWidener::ApplyDelays(ZeDelayWidenerState& state) const
{
    state.first.SetDelay(firstDelay);
    state.second.SetDelay(secondDelay);
}

void ZeDelayWidener::Process(ZeDelayWidenerState& state, float* const* channels, int32_t n, int32_t channelCount,
                             float gain, float gainStep, float comb, float combStep, float mix, float mixStep)
{
    if (n <= 0 || channelCount <= 0)
        return;
    alignas(32) float stackS[1024];
    alignas(32) float stackT[1024];
    ScratchBlock scratchS(stackS, n);
    ScratchBlock scratchT(stackT, n);
    float* s = scratchS.Data();
    float* t = scratchT.Data();
    ChannelMean(s, channels, n, channelCount);
    state.first.ProcessInPlace(s, n);
    if (std::abs(comb) >= 1e-10f || std::abs(combStep) >= 1e-10f)
    {
        state.second.Process(s, t, n);
        if (std::abs(combStep) >= 1e-10f)
            for (int32_t i = 0; i < n; ++i)
                s[i] -= (comb + static_cast<float>(i) * combStep) * t[i];
        else
            for (int32_t i = 0; i < n; ++i)
                s[i] -= comb * t[i];
    }
    if (highPassOn)
        filterBiquadFloat(&highPass, &state.highPass, s, s, n);
    Distribute(saturator, state.saturator, s, channels, n, channelCount, gain, gainStep, mix, mixStep);
}
