// ZeAllPassWidener and ZeDelayWidener set-up and processing.
#include "dsp/ZeStereoWideners.h"

#include "dsp/ZeGainRamps.h"
#include "kernels/ZeBiquadKernels.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZePrecisionKernels.h"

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

/// The longest piece the wideners process at once, in scratch on the stack; longer blocks go piece
/// by piece, so that the audio thread neither allocates nor waits for a lock.
constexpr int32_t kPiece = 1024;

/// A mix ramp's value after count samples, stepped as ZeSaturator::ProcessMix steps it (which keeps
/// a step below 1e-10 as no ramp at all).
double StepMix(double mix, double step, int32_t count) noexcept
{
    if (std::abs(step) < 1e-10)
        return mix;
    for (int32_t i = 0; i < count; ++i)
        mix += step;
    return mix;
}

// The mean of samples offset to offset + n - 1 of the channels.
void ChannelMean(float* s, float* const* channels, int32_t offset, int32_t n, int32_t channelCount) noexcept
{
    std::fill(s, s + n, 0.0f);
    for (int32_t c = 0; c < channelCount; ++c)
        addToFloat(s, channels[c] + offset, n);
    scaleConvertFloatToFloat(s, s, n, 1.0f / static_cast<float>(channelCount));
}

// Saturates the side signal, ramps its gain and spreads it over samples offset to offset + n - 1 of
// the channels; gain and mix move on to where the next piece starts.
void Distribute(ZeSaturator& saturator, ZeSaturatorState& state, float* s, float* const* channels, int32_t offset,
                int32_t n, int32_t channelCount, double& gain, double gainStep, double& mix, double mixStep) noexcept
{
    saturator.ProcessMix(state, s, s, n, mix, mixStep);
    mix = StepMix(mix, mixStep, n);
    gain = ApplyGainRamp(s, s, n, gain, gainStep);
    for (int32_t c = 0; c < channelCount; ++c)
    {
        float* x = channels[c] + offset;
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
    alignas(32) float s[kPiece];
    double g = gain, m = mix;
    for (int32_t offset = 0; offset < n; offset += kPiece)
    {
        const int32_t piece = std::min(kPiece, n - offset);
        ChannelMean(s, channels, offset, piece, channelCount);
        filterBiquadCascadeFloat(sections, state.sections, sectionCount, s, s, piece, 0);
        if (highPassOn)
            filterBiquadFloat(&highPass, &state.highPass, s, s, piece);
        if (lowPassOn)
            filterBiquadFloat(&lowPass, &state.lowPass, s, s, piece);
        Distribute(saturator, state.saturator, s, channels, offset, piece, channelCount, g, gainStep, m, mixStep);
    }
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
    alignas(32) float s[kPiece];
    alignas(32) float t[kPiece];
    const bool combing = std::abs(comb) >= 1e-10f || std::abs(combStep) >= 1e-10f;
    double g = gain, m = mix;
    for (int32_t offset = 0; offset < n; offset += kPiece)
    {
        const int32_t piece = std::min(kPiece, n - offset);
        ChannelMean(s, channels, offset, piece, channelCount);
        state.first.ProcessInPlace(s, piece);
        if (combing)
        {
            state.second.Process(s, t, piece);
            // The comb amount ramps over the whole block: sample i of the piece is offset + i of it.
            if (std::abs(combStep) >= 1e-10f)
                addGainRampFloat(s, t, piece, -(static_cast<double>(comb) + static_cast<double>(offset) * combStep),
                                 -static_cast<double>(combStep));
            else
                addScaledFloat(s, t, piece, -comb);
        }
        if (highPassOn)
            filterBiquadFloat(&highPass, &state.highPass, s, s, piece);
        Distribute(saturator, state.saturator, s, channels, offset, piece, channelCount, g, gainStep, m, mixStep);
    }
}
