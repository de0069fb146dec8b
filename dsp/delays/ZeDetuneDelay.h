// ZeDetuneDelay: a stereo detuner reading each channel from a delay line whose delay follows a
// sawtooth, with zero-crossing resets and a 10 ms crossfade, and an optional dry low band.
#pragma once

#include "dsp/filters/ZeCrossoverFilter.h"

#include <cstdint>
#include <vector>

struct ZeDetuneDelay;

/// One channel's delay line, read position and sawtooth of a ZeDetuneDelayState.
struct ZeDetuneDelayVoice
{
    std::vector<float> line;
    int32_t size = 0;
    int32_t writePosition = 0;
    int32_t taps = 0;
    int32_t sizeMinusTaps = 0;
    bool interpolation = false;
    double sizeDouble = 0.0;
    double readOffset = 0.0;
    ZeCrossoverState crossover;
    double phase = 0.0;
    double previousPhase = 0.0;
    double minimumDelay = 0.0;
    double width = 0.0;
    float previousOutput = 1.0f;
    float crossfade = 1.0f;
};

/// The running state of one stereo stream through a ZeDetuneDelay. Owned by the caller.
struct ZeDetuneDelayState
{
    bool interpolation = false;
    std::vector<ZeDetuneDelayVoice> voices;

    /// Sizes and clears one voice per channel of the settings (may throw std::bad_alloc).
    void Prepare(const ZeDetuneDelay& settings);
};

/// Detunes channel 0 up and channel 1 down by reading them from delay lines whose delays shrink or
/// grow along a sawtooth (a slope of 0.1 % to 2 %). Near the end of a cycle the voice waits for an
/// upward zero crossing of its output, jumps to a matching crossing in the line and crossfades
/// over 10 ms. With a split frequency above 20 Hz the band below it passes dry.
///
/// Settings live here, lines and phases in the state; set-up on the owner's thread, Process on one
/// thread per state (channels 0 and 1 only; both need at least two channels).
struct ZeDetuneDelay
{
    double sampleRate = 0.0;
    int32_t channelCount = 0;
    std::vector<double> rates;
    std::vector<double> minimumDelays;
    std::vector<double> widths;
    float crossfadeStep = 0.0f;
    int32_t maximumDelay = 0;
    bool split = false;
    ZeCrossoverFilter crossover;
    bool interpolation = false;
    double splitFrequency = 0.0;
    double delayScale = 0.0;
    double span = 0.0;
    double spanSpread = 0.0;
    double start = 0.0;
    double startSpread = 0.0;
    double detune = 0.0;
    double detuneSpread = 0.0;
    int32_t splitOrder = 4;

    /// Stores the rate and channel count, sizes the per-channel values and updates them.
    void SetFormat(double rate, int32_t channels);
    /// Recomputes minimum delays, widths, rates and the crossover from the settings.
    void UpdateChannels();
    /// Detunes n samples of channels 0 and 1 (input may be the output).
    void Process(ZeDetuneDelayState& state, const float* const* in, float* const* out, int32_t n);

private:
    /// Process for at most 1024 samples.
    void ProcessChunk(ZeDetuneDelayState& state, const float* const* in, float* const* out, int32_t n);
};
