/*
 * Keeps one FFT filter per channel and runs a channel's samples through its filter with a running
 * state that the caller holds. Both arrays take their length from m_filters, so an index that is
 * valid for a filter is valid for its state too.
 */
#include "dsp/spectral/ZeFFTFilterBank.h"

#include <cstring>

void ZeFFTFilterBank64::SetChannelCount(int32_t count)
{
    count = count < 0 ? 0 : count;
    // Filters that remain keep their kernels, because the loop fills only the empty slots.
    m_filters.resize(static_cast<size_t>(count));
    for (auto& filter : m_filters)
        if (!filter)
            filter = std::make_unique<ZeFFTFilter64>();
}

void ZeFFTFilterBank64::PrepareStates(std::vector<std::unique_ptr<ZeFFTFilterState64>>& states,
                                      int32_t longestBlock) const
{
    states.resize(m_filters.size());
    for (size_t c = 0; c < states.size(); ++c)
    {
        if (!states[c])
            states[c] = std::make_unique<ZeFFTFilterState64>();
        m_filters[c]->PrepareState(*states[c], longestBlock);
    }
}

void ZeFFTFilterBank64::ProcessChannel(std::vector<std::unique_ptr<ZeFFTFilterState64>>& states, int32_t channel,
                                       const double* input, double* output, int32_t count)
{
    states.resize(m_filters.size());
    for (auto& state : states)
        if (!state)
            state = std::make_unique<ZeFFTFilterState64>();
    // A channel outside the bank passes its input through unchanged; memmove lets the two blocks
    // overlap.
    if (channel < 0 || channel >= GetChannelCount())
    {
        if (output != input && count > 0)
            std::memmove(output, input, sizeof(double) * static_cast<size_t>(count));
        return;
    }
    m_filters[channel]->Process(*states[channel], input, output, count);
}
