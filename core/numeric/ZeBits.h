// Small bit helpers shared by the containers and the string storage.
#pragma once

#include <cstdint>

/// The smallest power of two >= n for n >= 1 (an exact power of two stays); 0 for 0.
constexpr uint32_t ZeRoundUpToPowerOfTwo(uint32_t n) noexcept
{
    uint32_t m = n - 1;
    m |= m >> 1;
    m |= m >> 2;
    m |= m >> 4;
    m |= m >> 8;
    m |= m >> 16;
    return m + 1;
}

/// The same for 64-bit sizes.
constexpr uint64_t ZeRoundUpToPowerOfTwo64(uint64_t n) noexcept
{
    uint64_t m = n - 1;
    m |= m >> 1;
    m |= m >> 2;
    m |= m >> 4;
    m |= m >> 8;
    m |= m >> 16;
    m |= m >> 32;
    return m + 1;
}

/// n itself for n <= 2 (0, 1, 2 and any negative count), else the smallest power of two not below
/// n, for n up to 2^30: the array sizes of the plug-in code and of the graph settings.
constexpr int32_t NextPowerOfTwoAbove2(int32_t n) noexcept
{
    return n <= 2 ? n : static_cast<int32_t>(ZeRoundUpToPowerOfTwo(static_cast<uint32_t>(n)));
}
