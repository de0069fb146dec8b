// ZeFIRFilter: direct-form FIR filtering of every channel of a block, with responses taken from the
// channels of a sample buffer and reused cyclically.
#pragma once

#include <cstdint>
#include <vector>

class ZeSampleBuffer;

/// Runs channel c through response c mod (response count), each with its own gain, keeping one
/// circular history per channel. Responses are stored time-reversed, so a loaded signal acts as a
/// matched filter (correlator) for itself. One thread; std::bad_alloc only.
class ZeFIRFilter
{
public:
    /// Frees everything; counts and length become 0.
    void Clear() noexcept;
    /// r responses of n zeroed taps, max(r, h) zeroed histories, r gains of 1; nothing when the
    /// sizes are unchanged (the histories are kept then).
    void Setup(int32_t responses, int32_t length, int32_t histories);
    /// One response per channel of the buffer: tap[j] = sample[n - 1 - j].
    void LoadResponses(const ZeSampleBuffer& buffer, int32_t histories);
    /// gain = 1 / (sum of the absolute taps) for each response (1 for an all-zero response).
    void NormalizeGains();
    /// Filters the input's channels into the output's (the two may be the same buffer); the output
    /// must hold as many channels and samples as the input, and the length must be at least 1.
    void Process(const ZeSampleBuffer& input, ZeSampleBuffer& output);
    /// Zeroes the histories unless they are already clean.
    void Reset() noexcept;

    int32_t GetResponseCount() const noexcept { return m_responseCount; }
    int32_t GetHistoryCount() const noexcept { return m_historyCount; }
    int32_t GetLength() const noexcept { return m_length; }
    float GetGain(int32_t response) const noexcept { return m_gains[response]; }
    void SetGain(int32_t response, float gain) noexcept { m_gains[response] = gain; }
    const std::vector<float>& GetResponse(int32_t response) const noexcept { return m_responses[response]; }

private:
    int32_t m_responseCount = 0;
    int32_t m_historyCount = 0;
    int32_t m_length = 0;
    std::vector<std::vector<float>> m_responses;
    std::vector<std::vector<float>> m_histories;
    std::vector<float> m_gains;
    int32_t m_writePosition = 0;
    bool m_clean = true;
};
