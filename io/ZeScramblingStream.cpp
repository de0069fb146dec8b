// ZeScramblingStream: a pass-through stream that scrambles bytes with a seeded linear congruential sequence.
#include "io/ZeScramblingStream.h"

// Adds a running byte sequence to data on its way to the target and subtracts it on the way back.
// Writes and reads advance one shared state, a step per byte, so bytes must be decoded in the
// order they were encoded.
ZeScramblingStream::ZeScramblingStream(ZeStream* target, uint32_t seed)
    : m_target(target)
    , m_state(seed)
{
    // Seed 0x00020005 gives 3; an upper half of 0xFFFF gives 1, not 0x10000.
    const uint32_t upper = seed >= 0xFFFF0000u ? 1u : (seed >> 16) + 1u;
    // An odd addend keeps the sequence at its full period of 2^32.
    m_addend = (upper * kAddendFactor) | 1u;
}

void ZeScramblingStream::Encode(const void* source, void* destination, int64_t count) noexcept
{
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    for (int64_t i = 0; i < count; ++i)
    {
        // With a state ending in 0x10, 0xF8 becomes 0x08, and Decode's subtraction wraps back to
        // 0xF8.
        out[i] = static_cast<uint8_t>(in[i] + static_cast<uint8_t>(m_state));
        m_state = m_state * kMultiplier + m_addend;
    }
}

void ZeScramblingStream::Decode(const void* source, void* destination, int64_t count) noexcept
{
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    for (int64_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<uint8_t>(in[i] - static_cast<uint8_t>(m_state));
        m_state = m_state * kMultiplier + m_addend;
    }
}

void ZeScramblingStream::Write(const void* data, int64_t count)
{
    if (count <= 0)
        return;
    if (m_buffer.size() < static_cast<size_t>(count))
        m_buffer.resize(static_cast<size_t>(count));
    Encode(data, m_buffer.data(), count);
    m_target->Write(m_buffer.data(), count);
}

int64_t ZeScramblingStream::Read(void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const int64_t got = m_target->Read(buffer, count);
    // Decoding only the bytes received keeps the state in step after a short read.
    if (got > 0)
        Decode(buffer, buffer, got);
    return got;
}
