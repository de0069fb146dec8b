#include "dsp/delays/ZeLatencyDelay.h"

#include <algorithm>
#include <cstring>

void ZeLatencyDelay::SetDelay(int32_t delay)
{
    delay = std::max(0, delay);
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
    // Tick's steps sample by sample, in runs up to the end of the line (no wrap test per sample).
    for (int32_t i = 0; i < n;)
    {
        const int32_t run = std::min(n - i, m_delay - m_position);
        float* line = m_buffer.data() + m_position;
        for (int32_t k = 0; k < run; ++k)
        {
            const float out = line[k];
            line[k] = input[i + k];
            output[i + k] = out;
        }
        i += run;
        m_position += run;
        if (m_position >= m_delay)
            m_position = 0;
    }
}

void ZeLatencyDelay::Feed(const float* input, int32_t n) noexcept
{
    if (m_delay == 0)
        return;
    if (n >= m_delay)
    {
        // The last delay samples of the block, position 0.
        std::memcpy(m_buffer.data(), input + (n - m_delay), sizeof(float) * static_cast<size_t>(m_delay));
        m_position = 0;
        return;
    }
    // Shorter than the line: at the write position, in at most two runs around the end.
    const int32_t first = std::min(n, m_delay - m_position);
    std::memcpy(m_buffer.data() + m_position, input, sizeof(float) * static_cast<size_t>(first));
    std::memcpy(m_buffer.data(), input + first, sizeof(float) * static_cast<size_t>(n - first));
    m_position += n;
    if (m_position >= m_delay)
        m_position -= m_delay;
}
