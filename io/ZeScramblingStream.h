// ZeScramblingStream: a pass-through stream that scrambles bytes with a seeded linear congruential sequence.
#pragma once

#include "core/streams/ZeStream.h"

#include <cstdint>
#include <vector>

/// Adds a byte sequence to everything written (modulo 256) and subtracts it from everything read;
/// the sequence is the low byte of a 32-bit linear congruential state started at the seed, so a
/// reader with the writer's seed gets the bytes back whatever the sizes of the single calls. Not a
/// cipher: it only hides bytes from a casual look. The target is the caller's and must outlive
/// the stream. Other services keep the ZeStream defaults. Thread: one thread at a time.
class ZeScramblingStream : public ZeStream
{
public:
    static constexpr uint32_t kMultiplier = 1664525u;
    static constexpr uint32_t kAddendFactor = 1013904223u;

    ZeScramblingStream(ZeStream* target, uint32_t seed);

    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    ZeStream* GetSubStream() override { return m_target; }

    /// Scrambles count bytes from source into destination (they may be the same), advancing the state.
    void Encode(const void* source, void* destination, int64_t count) noexcept;
    /// Unscrambles count bytes from source into destination, advancing the state.
    void Decode(const void* source, void* destination, int64_t count) noexcept;

private:
    ZeStream* m_target;
    uint32_t m_state;
    uint32_t m_addend;
    std::vector<uint8_t> m_buffer;
};
