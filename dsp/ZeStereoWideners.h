// ZeAllPassWidener and ZeDelayWidener: stereo wideners that add a decorrelated side signal, built
// from the channel mean, to the even channels and subtract it from the odd ones.
#pragma once

#include "dsp/ZeSaturator.h"
#include "dsp/delays/ZeSampleDelay.h"
#include "dsp/filters/ZeBiquad.h"

#include <cstdint>

/// What a ZeAllPassWidener changes while audio runs, per stream. Owned by the caller; a new state
/// starts from silence.
struct ZeAllPassWidenerState
{
    ZeBiquadSectionState sections[100];
    ZeBiquadSectionState highPass;
    ZeBiquadSectionState lowPass;
    ZeSaturatorState saturator;
};

/// Decorrelates the channel mean through up to 100 second-order all-passes spread over a band,
/// band-limits it with optional one-pole filters, saturates it and adds it with a ramped gain:
/// left + s, right - s. Set-up on the owner's thread; Process on one thread per state, allocating
/// nothing: blocks above 1024 samples go in pieces through stack scratch.
class ZeAllPassWidener
{
public:
    static constexpr int32_t kMaxSections = 100;

    ZeBiquad sections[kMaxSections];
    int32_t sectionCount = 0;
    ZeBiquad highPass;
    bool highPassOn = false;
    ZeBiquad lowPass;
    bool lowPassOn = false;
    ZeSaturator saturator;

    ZeAllPassWidener();
    virtual ~ZeAllPassWidener() = default;

    /// n all-passes (clamped to 0..100) from lowFrequency up to min(rate / 3, highFrequency), spaced
    /// on a log scale bent by curve (8^-curve); a high-pass above 20 Hz and a low-pass below 15 kHz.
    void Setup(double sampleRate, int32_t n, double lowFrequency, double highFrequency, double curve, double q);
    /// Widens channelCount channels of n samples in place; the side signal's gain starts at gain and
    /// moves by gainStep per sample, the saturator's mix likewise.
    void Process(ZeAllPassWidenerState& state, float* const* channels, int32_t n, int32_t channelCount, float gain,
                 float gainStep, float mix, float mixStep);
};

/// What a ZeDelayWidener changes while audio runs, per stream.
struct ZeDelayWidenerState
{
    ZeSampleDelay first;
    ZeSampleDelay second;
    ZeBiquadSectionState highPass;
    ZeSaturatorState saturator;
};

/// Builds the side signal by delaying the channel mean by one period of a frequency and subtracting a
/// ramped amount of a further delayed copy (a comb), then high-passes, saturates and adds it as
/// ZeAllPassWidener does. ApplyDelays must follow a Setup that changed the delays.
class ZeDelayWidener
{
public:
    ZeBiquad highPass;
    bool highPassOn = false;
    int32_t firstDelay = 0;
    int32_t secondDelay = 0;
    ZeSaturator saturator;

    ZeDelayWidener();

    void Setup(double sampleRate, double frequency, double delayRatio, double highPassFrequency);
    /// Sizes the state's two delay lines to the two delays (may throw std::bad_alloc).
    void ApplyDelays(ZeDelayWidenerState& state) const;
    void Process(ZeDelayWidenerState& state, float* const* channels, int32_t n, int32_t channelCount, float gain,
                 float gainStep, float comb, float combStep, float mix, float mixStep);
};
