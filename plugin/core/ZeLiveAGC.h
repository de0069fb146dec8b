// ZeLiveAGC: the plug-in's live auto-gain, which holds its output at the loudness of its input.
#pragma once

#include "dsp/filters/ZeBiquadCascade.h"

#include <atomic>
#include <cstdint>
#include <vector>

/// Measures the K-weighted powers of the input and the output over a window (exponentially, with
/// the window as time constant), keeps the factor sqrt(input power / output power) within 0.01 to
/// 100 and scales the output by it, ramped over each block. The factor is readable from any thread.
/// Prepare runs on the GUI thread (it allocates); Process on the audio thread (it does not).
class ZeLiveAGC
{
public:
    static constexpr double kMinimumFactor = 0.01;
    static constexpr double kMaximumFactor = 100.0;

    void Prepare(double sampleRate, int32_t channels, double windowSeconds);
    /// A plug-in without input (an instrument) has nothing to hold its output to: the AGC then
    /// takes a fixed reference, level (a K-weighted RMS, 0.05 for an instrument) times weight, as
    /// the input's loudness. Prepare keeps it; ClearFixedInput measures the input again.
    void SetFixedInput(double level, double weight) noexcept
    {
        m_fixedInputPower = weight * level * level;
        m_fixedInput = true;
    }
    void ClearFixedInput() noexcept { m_fixedInput = false; }
    /// Scales outputs[0..channels) by the factor measured so far; inputs may hold null channels, and
    /// may be null with a fixed input.
    void Process(float* const* inputs, float* const* outputs, int32_t channels, int32_t n) noexcept;
    /// The current factor (1 before anything was measured).
    double GetFactor() const noexcept { return m_factor.load(std::memory_order_relaxed); }

private:
    /// The K-weighted power of one block of the channels (their mean square, summed over channels).
    double WeightedPower(float* const* channels, std::vector<ZeKWeightingState>& states, int32_t count,
                         int32_t n) noexcept;

    ZeKWeightingFilter m_filter;
    std::vector<ZeKWeightingState> m_inputStates;
    std::vector<ZeKWeightingState> m_outputStates;
    std::vector<float> m_scratch;
    double m_coefficient = 0.0;
    double m_inputPower = 0.0;
    double m_outputPower = 0.0;
    double m_applied = 1.0;
    double m_fixedInputPower = 0.0;
    bool m_fixedInput = false;
    std::atomic<double> m_factor{1.0};
};
