// ZeLiveAGC: K-weighted input and output powers and the ramped output factor.
#include "plugin/core/ZeLiveAGC.h"

#include <algorithm>
#include <cmath>

namespace
{
/// Blocks are measured in pieces of this size, so the scratch needs no block capacity.
constexpr int32_t kAGCPiece = 256;
/// Below this power a signal counts as silent and leaves the factor as it is.
constexpr double kAGCSilence = 1e-12;
} // namespace

void ZeLiveAGC::Prepare(double sampleRate, int32_t channels, double windowSeconds)
{
    m_filter.Setup(sampleRate);
    const auto count = static_cast<size_t>(std::max(channels, 0));
    m_inputStates.assign(count, ZeKWeightingState{});
    m_outputStates.assign(count, ZeKWeightingState{});
    m_scratch.assign(kAGCPiece, 0.0f);
    const double window = std::max(windowSeconds, 0.001) * std::max(sampleRate, 1.0);
    m_coefficient = std::exp(-1.0 / window);
    m_inputPower = 0.0;
    m_outputPower = 0.0;
    m_applied = m_factor.load(std::memory_order_relaxed);
}

double ZeLiveAGC::WeightedPower(float* const* channels, std::vector<ZeKWeightingState>& states, int32_t count,
                                int32_t n) noexcept
{
    double sum = 0.0;
    for (int32_t c = 0; c < count; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        m_filter.Process(states[static_cast<size_t>(c)], channels[c], m_scratch.data(), n);
        double square = 0.0;
        for (int32_t i = 0; i < n; ++i)
            square += static_cast<double>(m_scratch[static_cast<size_t>(i)]) * m_scratch[static_cast<size_t>(i)];
        sum += square / n;
    }
    return sum;
}

void ZeLiveAGC::Process(float* const* inputs, float* const* outputs, int32_t channels, int32_t n) noexcept
{
    const int32_t count = std::min(channels, static_cast<int32_t>(m_inputStates.size()));
    if (count <= 0 || (inputs == nullptr && !m_fixedInput) || m_scratch.empty())
        return;
    for (int32_t done = 0; done < n;)
    {
        const int32_t piece = std::min(kAGCPiece, n - done);
        float* in[64];
        float* out[64];
        const int32_t used = std::min(count, 64);
        for (int32_t c = 0; c < used; ++c)
        {
            in[c] = inputs != nullptr && inputs[c] != nullptr ? inputs[c] + done : nullptr;
            out[c] = outputs[c] != nullptr ? outputs[c] + done : nullptr;
        }
        // The window's exponential average, advanced by the piece's length.
        const double keep = std::pow(m_coefficient, piece);
        if (m_fixedInput)
            m_inputPower = m_fixedInputPower;
        else
            m_inputPower = keep * m_inputPower + (1.0 - keep) * WeightedPower(in, m_inputStates, used, piece);
        m_outputPower = keep * m_outputPower + (1.0 - keep) * WeightedPower(out, m_outputStates, used, piece);
        double factor = m_factor.load(std::memory_order_relaxed);
        if (m_inputPower > kAGCSilence && m_outputPower > kAGCSilence)
            factor = std::clamp(std::sqrt(m_inputPower / m_outputPower), kMinimumFactor, kMaximumFactor);
        m_factor.store(factor, std::memory_order_relaxed);
        // The output takes the factor with a ramp from the last piece's.
        const double step = (factor - m_applied) / piece;
        for (int32_t c = 0; c < used; ++c)
            if (out[c] != nullptr)
                for (int32_t i = 0; i < piece; ++i)
                    out[c][i] = static_cast<float>(out[c][i] * (m_applied + step * (i + 1)));
        m_applied = factor;
        done += piece;
    }
}
