// Eight 32-bit pixels at a time: the byte mixes, saturating adds and selects that the vector copies of
// the pixel row kernels share. Included by tier sources only, after ZE_TIER is defined; everything
// here lives in the tier's own namespace and is always inlined, so no copy built for AVX2 is ever
// shared with the Base tier. Only the AVX2 and AVX512 tiers see the vector helpers; the Base tier is
// the scalar copy.
#pragma once

#include <cstdint>
#include <immintrin.h>

#define ZE_PIXEL_INLINE [[gnu::always_inline]] inline

namespace ze::tier::ZE_TIER
{
/// Pixels per vector step of the row kernels.
inline constexpr int32_t kPixelLanes = 8;

#if defined(__AVX2__)
using Pixels8 = __m256i;

ZE_PIXEL_INLINE Pixels8 LoadPixels(const uint32_t* p) noexcept
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

ZE_PIXEL_INLINE void StorePixels(uint32_t* p, Pixels8 v) noexcept
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

ZE_PIXEL_INLINE Pixels8 Splat(uint32_t v) noexcept
{
    return _mm256_set1_epi32(static_cast<int32_t>(v));
}

/// The alpha bytes of the pixels, one per 32-bit lane (0 to 255).
ZE_PIXEL_INLINE Pixels8 AlphaOf(Pixels8 p) noexcept
{
    return _mm256_srli_epi32(p, 24);
}

/// ((alpha + 1) x scale) >> 8 per lane, for lane values 0..255 and scale 0..255 (the product fits
/// 16 bits, so a 16-bit multiply of the low halves gives it; the high halves stay 0).
ZE_PIXEL_INLINE Pixels8 ScaleLanes(Pixels8 alpha, uint32_t scale) noexcept
{
    const Pixels8 product = _mm256_mullo_epi16(_mm256_add_epi32(alpha, Splat(1)), Splat(scale));
    return _mm256_srli_epi32(product, 8);
}

/// The weight w (0..255) of each 32-bit lane in both of its 16-bit halves.
ZE_PIXEL_INLINE Pixels8 WordWeights(Pixels8 w) noexcept
{
    return _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
}

/// (q x w + p x (255 - w)) >> 8 per byte, alpha included, with the weight w (0..255) of each pixel in
/// its 32-bit lane; no exact ends. The even bytes (B, R) and the odd bytes (G, A) are mixed in 16-bit
/// lanes where they lie, without unpacking: each 16-bit sum is at most 255 x 255.
ZE_PIXEL_INLINE Pixels8 MixBytesRaw(Pixels8 p, Pixels8 q, Pixels8 w) noexcept
{
    const Pixels8 low = _mm256_set1_epi16(0x00FF);
    const Pixels8 w16 = WordWeights(w);
    const Pixels8 i16 = _mm256_sub_epi16(low, w16);
    const Pixels8 even = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(q, low), w16),
                                          _mm256_mullo_epi16(_mm256_and_si256(p, low), i16));
    const Pixels8 odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(q, 8), w16),
                                         _mm256_mullo_epi16(_mm256_srli_epi16(p, 8), i16));
    return _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_andnot_si256(low, odd));
}

/// Lanes of `whenTrue` where the mask lane is all ones, else of `whenFalse`.
ZE_PIXEL_INLINE Pixels8 Select(Pixels8 mask, Pixels8 whenTrue, Pixels8 whenFalse) noexcept
{
    return _mm256_blendv_epi8(whenFalse, whenTrue, mask);
}

ZE_PIXEL_INLINE Pixels8 LanesEqual(Pixels8 a, uint32_t v) noexcept
{
    return _mm256_cmpeq_epi32(a, Splat(v));
}

/// The byte mix with exact ends: p where w = 0, q where w = 255, else MixBytesRaw.
ZE_PIXEL_INLINE Pixels8 MixBytes(Pixels8 p, Pixels8 q, Pixels8 w) noexcept
{
    const Pixels8 mixed = MixBytesRaw(p, q, w);
    return Select(LanesEqual(w, 0), p, Select(LanesEqual(w, 255), q, mixed));
}

ZE_PIXEL_INLINE Pixels8 AlphaBytes(Pixels8 p) noexcept
{
    return _mm256_and_si256(p, Splat(0xFF000000u));
}

ZE_PIXEL_INLINE Pixels8 ColourBytes(Pixels8 p) noexcept
{
    return _mm256_and_si256(p, Splat(0x00FFFFFFu));
}

/// The mix step of the blend modes: x's B, G, R mixed into dst's with the alpha a of each lane
/// (x where a = 255, dst where a = 0), dst's alpha byte kept.
ZE_PIXEL_INLINE Pixels8 MixColour(Pixels8 dst, Pixels8 x, Pixels8 a) noexcept
{
    const Pixels8 mixed = _mm256_or_si256(ColourBytes(MixBytesRaw(dst, x, a)), AlphaBytes(dst));
    const Pixels8 full = _mm256_or_si256(ColourBytes(x), AlphaBytes(dst));
    return Select(LanesEqual(a, 0), dst, Select(LanesEqual(a, 255), full, mixed));
}

/// (s + 1) x a >> 8 for B, G and R of s, with the alpha a of each lane; alpha byte 0. The even and
/// odd bytes are scaled in the 16-bit lanes where they lie: the high half of (s + 1) x (a << 8).
ZE_PIXEL_INLINE Pixels8 ScaledColour(Pixels8 s, Pixels8 a) noexcept
{
    const Pixels8 low = _mm256_set1_epi16(0x00FF);
    const Pixels8 one = _mm256_set1_epi16(1);
    const Pixels8 a16 = _mm256_slli_epi16(WordWeights(a), 8);
    const Pixels8 even = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_and_si256(s, low), one), a16);
    const Pixels8 odd = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_srli_epi16(s, 8), one), a16);
    return ColourBytes(_mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
}

/// The Overlay rule on eight pixels with the scaled source alpha a of each lane: a transparent target
/// becomes (s's colour, a); otherwise the colour mixes as MixColour and the alpha byte becomes
/// min(255, dA + a).
ZE_PIXEL_INLINE Pixels8 OverlayPixels(Pixels8 dst, Pixels8 src, Pixels8 a) noexcept
{
    const Pixels8 replaced = _mm256_or_si256(ColourBytes(src), _mm256_slli_epi32(a, 24));
    const Pixels8 colour = ColourBytes(MixColour(dst, src, a));
    const Pixels8 alpha = _mm256_adds_epu8(AlphaBytes(dst), _mm256_slli_epi32(a, 24));
    return Select(LanesEqual(AlphaOf(dst), 0), replaced, _mm256_or_si256(colour, alpha));
}
#endif
} // namespace ze::tier::ZE_TIER
