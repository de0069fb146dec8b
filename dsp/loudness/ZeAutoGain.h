// ZeAutoGain: automatic gain compensation that keeps a processor's output as loud as its input.
#pragma once

#include "dsp/delays/ZeDelayLine.h"
#include "dsp/dynamics/ZeBlockDelay.h"
#include "dsp/filters/ZeBiquadCascade.h"

#include <cstdint>
#include <vector>

/// Measures the mean power of the input and of the output over a sliding window (0.4 s, through the
/// K-weighting pre-filter by default) and multiplies the output by the square root of their ratio,
/// ramped linearly over each block, limited to +-40 dB; for two seconds after Setup it only
/// attenuates. The owner sets `inputDelay` (its latency) before Setup, measures each input block
/// before processing and compensates each output block after; a missing (null) channel counts as
/// silence and is left alone. A measurement spoilt by a sample that is not a number (or a power
/// beyond float) starts again as after Setup, keeping the gain reached. Audio thread, no lock; Setup may throw
/// std::bad_alloc, the block calls allocate nothing.
class ZeAutoGain
{
public:
    ZeAutoGain();

    void Setup(int32_t channels, double sampleRate, float initialInputValue);
    void MeasureInput(float* const* inputs, int32_t n, int32_t channels);
    void ApplyToOutput(float* const* outputs, int32_t n, int32_t channels);

    ZeDelayLine inputWindow;
    ZeDelayLine outputWindow;
    ZeKWeightingFilter weighting;
    int32_t sectionCount = 2;
    std::vector<ZeKWeightingState> inputStates;
    std::vector<ZeKWeightingState> outputStates;
    std::vector<ZeBlockDelay> inputDelays;
    int32_t warmUp = 0;
    double sampleRate = 0;
    int32_t channelCount = 0;
    double previousGain = 0;
    int32_t inputDelay = 0;
    double windowLength = 0.4;
    bool kWeighting = true;

private:
    // Clears both windows, the filter states and the input delays and starts the warm-up again:
    // the way back from a measurement that a sample that is not a number has spoilt.
    void RestartMeasurement() noexcept;
    // The mean power of samples offset to offset + n - 1 (n at most 1024) of the blocks.
    void BlockPower(float* power, float* const* blocks, int32_t offset, int32_t n, int32_t channels,
                    std::vector<ZeKWeightingState>& states, bool delayed);
    void PushPower(ZeDelayLine& window, float* const* blocks, int32_t n, int32_t channels,
                   std::vector<ZeKWeightingState>& states, bool delayed);
};
