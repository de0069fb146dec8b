// ZeFFTFilterBank64: one double-precision FFT filter per channel, for the filter nodes of the networks.
#pragma once

#include "dsp/spectral/ZeFFTFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

/// A bank of ZeFFTFilter64, one per channel, each with its own kernel. The running states belong to
/// the caller (one per channel); ProcessChannel keeps their number equal to the bank's channel
/// count. Set-up on the owner's thread, processing on one thread per state array. std::bad_alloc only.
class ZeFFTFilterBank64
{
public:
    /// Makes count filters (new ones have no kernel; surplus ones are deleted).
    void SetChannelCount(int32_t count);
    int32_t GetChannelCount() const noexcept { return static_cast<int32_t>(m_filters.size()); }
    ZeFFTFilter64& GetFilter(int32_t channel) noexcept { return *m_filters[channel]; }

    /// At set-up, after the filters are prepared: resizes states to the channel count and makes each
    /// as large as blocks of up to longestBlock samples need, so that ProcessChannel allocates nothing.
    void PrepareStates(std::vector<std::unique_ptr<ZeFFTFilterState64>>& states, int32_t longestBlock) const;
    /// Resizes states to the channel count (surplus states deleted, new ones empty and reset) and
    /// filters count samples of the channel through its filter and state (input may be output).
    void ProcessChannel(std::vector<std::unique_ptr<ZeFFTFilterState64>>& states, int32_t channel, const double* input,
                        double* output, int32_t count);

private:
    std::vector<std::unique_ptr<ZeFFTFilter64>> m_filters;
};
