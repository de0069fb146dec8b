// The XML text scans, once per kernel tier: sixteen bytes a load in the Base tier, thirty-two in
// the AVX2 tier.
#include "io/xml/ZeXMLScanKernels.h"

#include <immintrin.h>

namespace ze::tier::ZE_TIER
{
namespace
{
#if defined(__AVX2__)
/// The signed minimum, byte by byte, of the 32 bytes at p and of those bytes XOR 13.
[[gnu::always_inline]] inline __m256i LeastOfPlain(const uint8_t* p, __m256i cr) noexcept
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_min_epi8(v, _mm256_xor_si256(v, cr));
}

/// OutsideLanes for thirty-two bytes.
[[gnu::always_inline]] inline __m256i OutsideLanes32(__m256i v, const __m256i (&first)[2],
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
#else
/// The lanes of the 16 bytes at p that are not plain: the sign bit of a byte at or above 0x80, and
/// the compares for a zero and a carriage return.
[[gnu::always_inline]] inline __m128i NotPlainSixteen(const uint8_t* p) noexcept
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_or_si128(v,
                        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D))));
}
#endif
} // namespace

int64_t plainASCIIBlocks(const uint8_t* p, int64_t n) noexcept
{
    int64_t i = 0;
#if defined(__AVX2__)
    // Taken as signed, a byte is plain when both it and it XOR 13 are above zero: a byte at or
    // above 0x80 is negative, a zero and a carriage return give a zero. The signed minimum of
    // the block's bytes and their XORs tells the whole block; one less, saturated, is negative
    // exactly where that minimum is not above zero.
    const __m256i cr = _mm256_set1_epi8(0x0D);
    const __m256i one = _mm256_set1_epi8(1);
    while (n - i >= 128)
    {
        const __m256i m = _mm256_min_epi8(_mm256_min_epi8(LeastOfPlain(p + i, cr), LeastOfPlain(p + i + 32, cr)),
                                          _mm256_min_epi8(LeastOfPlain(p + i + 64, cr), LeastOfPlain(p + i + 96, cr)));
        if (_mm256_movemask_epi8(_mm256_subs_epi8(m, one)) != 0)
            break;
        i += 128;
    }
#else
    while (n - i >= 128)
    {
        __m128i bad = NotPlainSixteen(p + i);
        for (int k = 1; k < 8; ++k)
            bad = _mm_or_si128(bad, NotPlainSixteen(p + i + 16 * k));
        if (_mm_movemask_epi8(bad) != 0)
            break;
        i += 128;
    }
#endif
    return i;
}

int32_t skipPlainBlocks(const uint8_t* bytes, int32_t i, int32_t count, const ze::detail::ByteRanges& r) noexcept
{
#if defined(__AVX2__)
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
        const __m256i lanes = _mm256_or_si256(OutsideLanes32(a, first, span), OutsideLanes32(b, first, span));
        if (_mm256_movemask_epi8(lanes) != 0)
            break;
    }
#else
    for (; count - i >= 64; i += 64)
    {
        __m128i any = ze::detail::OutsideLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), r);
        for (int k = 1; k < 4; ++k)
            any = _mm_or_si128(any, ze::detail::OutsideLanes(
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16 * k)), r));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
#endif
    return i;
}
} // namespace ze::tier::ZE_TIER
