// Helpers of the tree writers: the bytes of the names a writer has already written, and the
// vector scan of the XML text writer for the bytes that need more than a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <immintrin.h>

namespace ze::detail
{
/// The written bytes of the names a tree repeats, remembered by the address of the name object:
/// a name object stays unchanged while its tree is written, and interned names are shared by
/// every element or attribute of that name. Each name has two slots it may take, so that two
/// names whose addresses meet in one place (which changes from run to run with the addresses)
/// are both remembered rather than making each other's bytes again at every use.
template <class Byte> class WrittenNames
{
public:
    /// The bytes of one name (longer names are written each time).
    struct Slot
    {
        const void* key = nullptr;
        uint32_t size = 0;
        Byte bytes[52];
    };

    /// The slot that holds the name at this address, else the one it should take: the first of its
    /// two while that is free, else the second (the name first remembered there stays).
    Slot& For(const void* name) noexcept
    {
        const auto key = reinterpret_cast<uintptr_t>(name);
        Slot* const pair = m_slots + ((key * 0x9E3779B97F4A7C15ull) >> (64 - kBits) & ~uint64_t(1));
        if (pair[0].key == name || pair[0].key == nullptr)
            return pair[0];
        return pair[1];
    }

private:
    static constexpr int kBits = 6;
    Slot m_slots[size_t(1) << kBits];
};

/// Two ranges of bytes, each as its first byte and its span (last minus first) in every lane: a
/// byte lies in a range when its distance above the first byte, wrapping, is at most the span.
struct ByteRanges
{
    __m128i first[2];
    __m128i span[2];
};

/// The lanes of v that are beyond ASCII (their top bit) or lie in one of the ranges (all bits).
inline __m128i OutsideLanes(__m128i v, const ByteRanges& r) noexcept
{
    const auto in = [&](int k) noexcept
    {
        const __m128i distance = _mm_sub_epi8(v, r.first[k]);
        return _mm_cmpeq_epi8(_mm_min_epu8(distance, r.span[k]), distance);
    };
    return _mm_or_si128(v, _mm_or_si128(in(0), in(1)));
}

/// The offset, from i on, of the first block of 64 of the count bytes that holds a byte beyond
/// ASCII or in the ranges; the last whole block's end when there is none.
inline int32_t SkipPlainBlocksSSE2(const uint8_t* bytes, int32_t i, int32_t count, const ByteRanges& r) noexcept
{
    for (; count - i >= 64; i += 64)
    {
        __m128i any = OutsideLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), r);
        for (int k = 1; k < 4; ++k)
            any = _mm_or_si128(any,
                               OutsideLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16 * k)), r));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
    return i;
}

/// OutsideLanes for thirty-two bytes.
[[gnu::target("avx2")]] inline __m256i OutsideLanesAVX2(__m256i v, const __m256i (&first)[2],
                                                        const __m256i (&span)[2]) noexcept
{
    __m256i lanes = v;
    for (int k = 0; k < 2; ++k)
    {
        const __m256i distance = _mm256_sub_epi8(v, first[k]);
        lanes = _mm256_or_si256(lanes, _mm256_cmpeq_epi8(_mm256_min_epu8(distance, span[k]), distance));
    }
    return lanes;
}

/// SkipPlainBlocksSSE2, thirty-two bytes a step, where the processor has AVX2.
[[gnu::target("avx2")]] inline int32_t SkipPlainBlocksAVX2(const uint8_t* bytes, int32_t i, int32_t count,
                                                           const ByteRanges& r) noexcept
{
    __m256i first[2];
    __m256i span[2];
    for (int k = 0; k < 2; ++k)
    {
        first[k] = _mm256_broadcastsi128_si256(r.first[k]);
        span[k] = _mm256_broadcastsi128_si256(r.span[k]);
    }
    for (; count - i >= 64; i += 64)
    {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32));
        const __m256i lanes = _mm256_or_si256(OutsideLanesAVX2(a, first, span), OutsideLanesAVX2(b, first, span));
        if (_mm256_movemask_epi8(lanes) != 0)
            break;
    }
    return i;
}
} // namespace ze::detail
