// ZeLatencyDelay: a whole-sample delay line of 32-bit float samples.
#pragma once

#include <cstdint>
#include <vector>

/// A circular buffer that delays a signal by a whole number of samples; a delay of 0 passes the
/// samples through. The buffer holds max(1, delay) samples and is cleared when the delay changes.
/// One thread (the owner's processing).
class ZeLatencyDelay
{
public:
    ZeLatencyDelay() = default;
    explicit ZeLatencyDelay(int32_t delay) { SetDelay(delay); }

    /// A new delay clears the buffer; the same delay keeps it.
    void SetDelay(int32_t delay);
    int32_t GetDelay() const noexcept { return m_delay; }
    int32_t GetWritePosition() const noexcept { return m_position; }

    /// Delays n samples from input into output; both may be the same buffer.
    void Process(const float* input, float* output, int32_t n) noexcept;
    /// Delays n samples in place.
    void Process(float* samples, int32_t n) noexcept { Process(samples, samples, n); }
    /// Writes n samples without reading (the line then holds the most recent ones).
    void Feed(const float* input, int32_t n) noexcept;
    /// Sample out, sample in: returns the delayed sample for one input sample.
    float Tick(float input) noexcept;
    void Clear() noexcept;

private:
    std::vector<float> m_buffer = std::vector<float>(1, 0.0f);
    int32_t m_delay = 0;
    int32_t m_position = 0;
};
