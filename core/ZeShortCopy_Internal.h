// Copies of short byte runs for the hot paths of tree readers and writers.
#pragma once

#include <cstddef>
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
} // namespace ze::detail
