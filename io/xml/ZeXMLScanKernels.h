// The vector scans of the XML text reader and writer over long runs of bytes, one copy per kernel tier.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>
#include <immintrin.h>

namespace ze::detail
{
/// Two ranges of bytes, each as its first byte and its span (last minus first) in every lane: a
/// byte lies in a range when its distance above the first byte, wrapping, is at most the span.
struct ByteRanges
{
    __m128i first[2];
    __m128i span[2];
};

/// The lanes of v that are beyond ASCII (their top bit) or lie in one of the ranges (all bits).
/// Always inlined: the tier copies use it too, and no copy of it built for AVX2 may be shared.
[[gnu::always_inline]] inline __m128i OutsideLanes(__m128i v, const ByteRanges& r) noexcept
{
    const auto in = [&](int k) noexcept
    {
        const __m128i distance = _mm_sub_epi8(v, r.first[k]);
        return _mm_cmpeq_epi8(_mm_min_epu8(distance, r.span[k]), distance);
    };
    return _mm_or_si128(v, _mm_or_si128(in(0), in(1)));
}
} // namespace ze::detail

/// How many of the n bytes at p, from the start, are ASCII other than a zero and a carriage
/// return, counted in whole blocks of 128 (the first block that holds any other byte ends the
/// count). The text reader's first look at a whole input.
ZE_KERNEL(int64_t, plainASCIIBlocks, (const uint8_t* p, int64_t n));

/// The offset, from i on, of the first block of 64 of the count bytes that holds a byte beyond
/// ASCII or in the ranges; the last whole block's end when there is none. The text writer's skip
/// over long values that need no escape.
ZE_KERNEL(int32_t, skipPlainBlocks, (const uint8_t* bytes, int32_t i, int32_t count, const ze::detail::ByteRanges& r));
