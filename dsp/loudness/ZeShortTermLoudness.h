// ZeShortTermLoudness: loudness over a sliding window (3 s by default), relative to -23 LUFS.
#pragma once

#include "dsp/delays/ZeDelayLine.h"
#include "dsp/filters/ZeBiquadCascade.h"

#include <climits>
#include <cstdint>
#include <vector>

/// Each channel K-weighted and squared (channels from the fourth on weighted 1.41), summed per
/// sample and pushed into a moving-sum window; GetLoudness reads the window mean in LU relative to
/// -23 LUFS, or without K-weighting the plain mean power of the channels in dB. One thread at a
/// time; Setup may throw std::bad_alloc, Process allocates nothing.
class ZeShortTermLoudness
{
public:
    ZeShortTermLoudness();

    void Setup(int32_t channels, double sampleRate, float initialWindowValue);
    void Process(float* const* inputs, int32_t channels, int32_t n);
    /// n samples of silence (value is not used: the window receives zeros).
    void ProcessSilence(int32_t n, float value);
    double GetLoudness() const noexcept;

    ZeDelayLine window;
    ZeKWeightingFilter weighting;
    int32_t sectionCount = 2;
    std::vector<ZeKWeightingState> filterStates;
    double sampleRate = 0;
    int32_t channelCount = 0;
    double windowLength = 3.0;
    bool kWeighting = true;
    int32_t samplesUntilFull = INT_MAX;
};
