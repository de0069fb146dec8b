/*
 * Delays a float stream through a ring buffer in which one index marks both the oldest sample and
 * the next place to write. Tick and Process read that slot before overwriting it, while Feed only
 * writes, which keeps the history current when no output is wanted.
 */
#include "dsp/ZeLatencyDelay.h"

#include <algorithm>
#include <cstring>

void ZeLatencyDelay::SetDelay(int32_t delay)
{
    delay = std::max(0, delay);
    // The empty test lets the first call allocate even when the delay equals the stored one; later
    // calls with an unchanged delay keep the history.
    if (delay == m_delay && !m_buffer.empty())
        return;
    m_delay = delay;
    m_buffer.assign(static_cast<size_t>(std::max(1, delay)), 0.0f);
    m_position = 0;
}

void ZeLatencyDelay::Clear() noexcept
{
    std::fill(m_buffer.begin(), m_buffer.end(), 0.0f);
    m_position = 0;
}

float ZeLatencyDelay::Tick(float input) noexcept
{
    if (m_delay == 0)
        return input;
    const float out = m_buffer[static_cast<size_t>(m_position)];
    m_buffer[static_cast<size_t>(m_position)] = input;
    if (++m_position >= m_delay)
        m_position = 0;
    return out;
}

void ZeLatencyDelay::Process(const float* input, float* output, int32_t n) noexcept
{
    if (m_delay == 0)
    {
        if (input != output)
            std::memmove(output, input, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        output[i] = Tick(input[i]);
}

void ZeLatencyDelay::Feed(const float* input, int32_t n) noexcept
{
    if (m_delay == 0)
        return;
    // With delay 4 and n = 10 this keeps input[6] to input[9], so the next Tick returns input[6],
    // exactly four samples late.
    if (n >= m_delay)
    {
        // The last delay samples of the block, position 0.
        std::memcpy(m_buffer.data(), input + (n - m_delay), sizeof(float) * static_cast<size_t>(m_delay));
        m_position = 0;
        return;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        m_buffer[static_cast<size_t>(m_position)] = input[i];
        if (++m_position >= m_delay)
            m_position = 0;
    }
}
