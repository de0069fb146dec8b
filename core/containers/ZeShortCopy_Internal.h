// Copies of short byte runs for the hot paths of tree readers and writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ze::detail
{
/// Copies count bytes, count at most 32, in two overlapping moves of one fixed size instead of a
/// call: the texts and names of a tree are mostly that short.
[[gnu::always_inline]] inline void CopyShortBytes(void* to, const void* from, size_t count) noexcept
{
    auto* out = static_cast<char*>(to);
    const auto* in = static_cast<const char*>(from);
    if (count >= 16)
    {
        std::memcpy(out, in, 16);
        std::memcpy(out + count - 16, in + count - 16, 16);
    }
    else if (count >= 8)
    {
        std::memcpy(out, in, 8);
        std::memcpy(out + count - 8, in + count - 8, 8);
    }
    else if (count >= 4)
    {
        std::memcpy(out, in, 4);
        std::memcpy(out + count - 4, in + count - 4, 4);
    }
    else if (count >= 2)
    {
        std::memcpy(out, in, 2);
        std::memcpy(out + count - 2, in + count - 2, 2);
    }
    else if (count == 1)
        *out = *in;
}

/// Copies count bytes, count at most 23, into the 24 bytes at to with zeros after them, reading
/// the 24 bytes at from, which must all be readable: three fixed moves under a mask and no branch
/// on the count, for values of mixed lengths send a length-keyed copy down a different way each.
[[gnu::always_inline]] inline void CopyShortBytesInto24(void* to, const void* from, size_t count) noexcept
{
    // Ones over the first 24 bytes, zeros over the next 24: the 24 from 24 - count on keep count.
    static constexpr uint8_t kKeep[48] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                          0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    const uint8_t* const keep = kKeep + 24 - count;
    const auto* in = static_cast<const char*>(from);
    auto* out = static_cast<char*>(to);
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k)
    {
        uint64_t word;
        uint64_t mask;
        std::memcpy(&word, in + 8 * k, 8);
        std::memcpy(&mask, keep + 8 * k, 8);
        word &= mask;
        std::memcpy(out + 8 * k, &word, 8);
    }
}
} // namespace ze::detail
