// Vector copies of the fill, blit and mask rows of the blend modes that work per channel, once per kernel tier.
#include "drawing/kernels/ZeBlendRows.h"
#include "graphics/ZePixelLanes.inl"

#include <cstring>

namespace ze::tier::ZE_TIER
{
#if defined(__AVX2__)
namespace
{
/// f applied to every byte of s and d: f gets the even bytes (B, R) and then the odd bytes (G, A) as
/// values 0..255 in 16-bit lanes and returns the results there, each 0..255.
template <class F> ZE_PIXEL_INLINE Pixels8 PerByte(Pixels8 s, Pixels8 d, F f) noexcept
{
    const Pixels8 low = _mm256_set1_epi16(0x00FF);
    const Pixels8 even = f(_mm256_and_si256(s, low), _mm256_and_si256(d, low));
    const Pixels8 odd = f(_mm256_srli_epi16(s, 8), _mm256_srli_epi16(d, 8));
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

ZE_PIXEL_INLINE Pixels8 Words(int16_t v) noexcept
{
    return _mm256_set1_epi16(v);
}

/// (s x (d + 1)) >> 8 in 16-bit lanes (the product is at most 255 x 256).
ZE_PIXEL_INLINE Pixels8 ModulateWords(Pixels8 s, Pixels8 d) noexcept
{
    return _mm256_srli_epi16(_mm256_mullo_epi16(s, _mm256_add_epi16(d, Words(1))), 8);
}

/// 255 - (((256 - d) x (255 - s)) >> 8): the modulate of the complements, complemented.
ZE_PIXEL_INLINE Pixels8 ScreenWords(Pixels8 s, Pixels8 d) noexcept
{
    const Pixels8 full = Words(255);
    return _mm256_sub_epi16(full, ModulateWords(_mm256_sub_epi16(full, s), _mm256_sub_epi16(full, d)));
}

/// n / 255 for 16-bit lanes of any unsigned value: (n x 0x8081) >> 23.
ZE_PIXEL_INLINE Pixels8 DivideWordsBy255(Pixels8 n) noexcept
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(n, Words(static_cast<int16_t>(0x8081))), 7);
}

/// t / 255 truncated toward zero for signed 16-bit lanes.
ZE_PIXEL_INLINE Pixels8 DivideSignedWordsBy255(Pixels8 t) noexcept
{
    return _mm256_sign_epi16(DivideWordsBy255(_mm256_abs_epi16(t)), t);
}

/// The mix of two per-byte candidates by the target byte d as weight: `atZero` where d = 0, `atFull`
/// where d = 255, else (atFull x d + atZero x (255 - d)) >> 8 (the ModulateScreen family).
ZE_PIXEL_INLINE Pixels8 MixWordsByTarget(Pixels8 atZero, Pixels8 atFull, Pixels8 d) noexcept
{
    const Pixels8 mixed = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(atFull, d), _mm256_mullo_epi16(atZero, _mm256_sub_epi16(Words(255), d))),
        8);
    const Pixels8 ends = _mm256_blendv_epi8(atZero, atFull, _mm256_cmpeq_epi16(d, Words(255)));
    const Pixels8 atEnd = _mm256_or_si256(_mm256_cmpeq_epi16(d, Words(255)), _mm256_cmpeq_epi16(d, Words(0)));
    return _mm256_blendv_epi8(mixed, ends, atEnd);
}

/// The candidate x = f(s, d) of the mix-step modes that work per channel without a vector copy of
/// their own in the alpha-mix helpers.
template <BlendMode Mode> ZE_PIXEL_INLINE Pixels8 Candidate(Pixels8 d, Pixels8 s) noexcept
{
    if constexpr (Mode == BlendMode::Modulate)
        return PerByte(s, d, [](Pixels8 sw, Pixels8 dw) { return ModulateWords(sw, dw); });
    else if constexpr (Mode == BlendMode::Screen)
        return PerByte(s, d, [](Pixels8 sw, Pixels8 dw) { return ScreenWords(sw, dw); });
    else if constexpr (Mode == BlendMode::Combine)
        return PerByte(s, d,
                       [](Pixels8 sw, Pixels8 dw)
                       {
                           // d < 128: twice the modulate; else 255 - (((512 - 2d) x (255 - s)) >> 8), whose
                           // product is at most 256 x 255 there.
                           const Pixels8 dark = _mm256_slli_epi16(ModulateWords(sw, dw), 1);
                           const Pixels8 factor = _mm256_sub_epi16(Words(512), _mm256_add_epi16(dw, dw));
                           const Pixels8 light = _mm256_sub_epi16(
                               Words(255),
                               _mm256_srli_epi16(_mm256_mullo_epi16(factor, _mm256_sub_epi16(Words(255), sw)), 8));
                           return _mm256_blendv_epi8(dark, light, _mm256_cmpgt_epi16(dw, Words(127)));
                       });
    else if constexpr (Mode == BlendMode::ModulateScreen)
        return PerByte(s, d,
                       [](Pixels8 sw, Pixels8 dw)
                       { return MixWordsByTarget(ModulateWords(sw, dw), ScreenWords(sw, dw), dw); });
    else if constexpr (Mode == BlendMode::ScreenModulate)
        return PerByte(s, d,
                       [](Pixels8 sw, Pixels8 dw)
                       { return MixWordsByTarget(ScreenWords(sw, dw), ModulateWords(sw, dw), dw); });
    else if constexpr (Mode == BlendMode::DecContrast)
        return PerByte(s, d,
                       [](Pixels8 sw, Pixels8 dw)
                       {
                           // s x (d - 127) lies within -32385..32640: a signed 16-bit product.
                           const Pixels8 t = _mm256_mullo_epi16(sw, _mm256_sub_epi16(dw, Words(127)));
                           return _mm256_add_epi16(DivideSignedWordsBy255(t), Words(127));
                       });
    else
    {
        static_assert(Mode == BlendMode::IncContrast);
        return PerByte(s, d,
                       [](Pixels8 sw, Pixels8 dw)
                       {
                           // (4335 - 16 s) x (d - 127) / 255 + 127 = d + 16 u / 255 with u = (255 - s) x (d - 127)
                           // (both parts have the sign of d - 127, so the truncations agree). From |u| >= 4065
                           // on the result is clamped to 0 or 255 whatever |u| is, so |u| is capped at 4095,
                           // which keeps 16 |u| within 16 bits.
                           const Pixels8 u =
                               _mm256_mullo_epi16(_mm256_sub_epi16(Words(255), sw), _mm256_sub_epi16(dw, Words(127)));
                           const Pixels8 capped = _mm256_min_epi16(_mm256_abs_epi16(u), Words(4095));
                           const Pixels8 q = _mm256_sign_epi16(DivideWordsBy255(_mm256_slli_epi16(capped, 4)), u);
                           const Pixels8 x = _mm256_add_epi16(dw, q);
                           return _mm256_min_epi16(_mm256_max_epi16(x, Words(0)), Words(255));
                       });
    }
}

template <BlendMode Mode>
inline constexpr bool kCandidateMode =
    Mode == BlendMode::Modulate || Mode == BlendMode::Screen || Mode == BlendMode::Combine ||
    Mode == BlendMode::ModulateScreen || Mode == BlendMode::ScreenModulate || Mode == BlendMode::DecContrast ||
    Mode == BlendMode::IncContrast;

/// Channel Shift (0 blue, 8 green, 16 red) of eight pixels as 32-bit lanes 0..255.
template <int Shift> ZE_PIXEL_INLINE Pixels8 ChannelLanes(Pixels8 p) noexcept
{
    return _mm256_and_si256(_mm256_srli_epi32(p, Shift), Splat(255));
}

/// x y in 32-bit lanes whose product is below 65536 (a 16-bit multiply; the high halves stay 0).
ZE_PIXEL_INLINE Pixels8 MultiplyLanes(Pixels8 x, Pixels8 y) noexcept
{
    return _mm256_mullo_epi16(x, y);
}

/// n / k, truncated, for lanes 0 <= n < 65536 and 1 <= k <= 255: the single-precision quotient is
/// within a few units of 2^-24 of n / k, far closer than the 1 / k that separates a quotient that is not
/// a whole number from the next one, so truncating it gives the integer quotient. Lanes with k = 0
/// give a value that the callers replace.
ZE_PIXEL_INLINE Pixels8 DivideLanes(Pixels8 n, Pixels8 k) noexcept
{
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(k)));
}

/// The four modes that divide: Lighten and Darken scale B, G, R by newValue / value (value the largest
/// target channel), LightenByContrast and DarkenByContrast stretch each channel; no mix step, the
/// target's alpha byte kept.
template <BlendMode Mode> ZE_PIXEL_INLINE Pixels8 DividingOp(Pixels8 d, Pixels8 s, Pixels8 a) noexcept
{
    const Pixels8 full = Splat(255);
    const Pixels8 db = ChannelLanes<0>(d), dg = ChannelLanes<8>(d), dr = ChannelLanes<16>(d);
    Pixels8 b, g, r;
    if constexpr (Mode == BlendMode::Lighten || Mode == BlendMode::Darken)
    {
        const Pixels8 value = _mm256_max_epi32(db, _mm256_max_epi32(dg, dr));
        const Pixels8 sourceValue =
            _mm256_max_epi32(ChannelLanes<0>(s), _mm256_max_epi32(ChannelLanes<8>(s), ChannelLanes<16>(s)));
        Pixels8 newValue;
        if constexpr (Mode == BlendMode::Lighten)
            newValue = _mm256_min_epi32(
                full, _mm256_add_epi32(
                          value, _mm256_srli_epi32(MultiplyLanes(a, _mm256_add_epi32(sourceValue, Splat(1))), 8)));
        else
            newValue = _mm256_max_epi32(
                _mm256_setzero_si256(),
                _mm256_sub_epi32(value,
                                 _mm256_srli_epi32(MultiplyLanes(a, _mm256_sub_epi32(Splat(256), sourceValue)), 8)));
        // A black target takes newValue in all three channels.
        const Pixels8 black = LanesEqual(value, 0);
        auto scale = [&](Pixels8 c) noexcept
        { return Select(black, newValue, DivideLanes(MultiplyLanes(c, newValue), value)); };
        b = scale(db), g = scale(dg), r = scale(dr);
    }
    else if constexpr (Mode == BlendMode::LightenByContrast)
    {
        // k = 255 - ((a (s + 1)) >> 8); 255 where k = 0, else min(255, d 255 / k).
        auto stretch = [&](Pixels8 sc, Pixels8 dc) noexcept
        {
            const Pixels8 k =
                _mm256_sub_epi32(full, _mm256_srli_epi32(MultiplyLanes(a, _mm256_add_epi32(sc, Splat(1))), 8));
            return Select(LanesEqual(k, 0), full, _mm256_min_epi32(full, DivideLanes(MultiplyLanes(dc, full), k)));
        };
        b = stretch(ChannelLanes<0>(s), db), g = stretch(ChannelLanes<8>(s), dg), r = stretch(ChannelLanes<16>(s), dr);
    }
    else
    {
        static_assert(Mode == BlendMode::DarkenByContrast);
        // k = (a (256 - s)) >> 8; 0 where d <= k (k = 255 included), else ((d - k) 255) / (255 - k).
        auto stretch = [&](Pixels8 sc, Pixels8 dc) noexcept
        {
            const Pixels8 k = _mm256_srli_epi32(MultiplyLanes(a, _mm256_sub_epi32(Splat(256), sc)), 8);
            const Pixels8 quotient =
                DivideLanes(MultiplyLanes(_mm256_sub_epi32(dc, k), full), _mm256_sub_epi32(full, k));
            return _mm256_and_si256(_mm256_cmpgt_epi32(dc, k), quotient);
        };
        b = stretch(ChannelLanes<0>(s), db), g = stretch(ChannelLanes<8>(s), dg), r = stretch(ChannelLanes<16>(s), dr);
    }
    return _mm256_or_si256(_mm256_or_si256(AlphaBytes(d), b),
                           _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
}

template <BlendMode Mode>
inline constexpr bool kDividingMode = Mode == BlendMode::Lighten || Mode == BlendMode::Darken ||
                                      Mode == BlendMode::LightenByContrast || Mode == BlendMode::DarkenByContrast;

/// One mode's operation on eight target pixels d with source colours s and effective alphas a (one
/// per 32-bit lane), as ZeBlendOp<Mode>::Apply computes it for each.
template <BlendMode Mode> ZE_PIXEL_INLINE Pixels8 Op(Pixels8 d, Pixels8 s, Pixels8 a) noexcept
{
    const Pixels8 replaced = _mm256_or_si256(ColourBytes(s), _mm256_slli_epi32(a, 24));
    if constexpr (Mode == BlendMode::AlphaBlend)
        return MixColour(d, s, a);
    else if constexpr (kCandidateMode<Mode>)
        return MixColour(d, Candidate<Mode>(d, s), a);
    else if constexpr (kDividingMode<Mode>)
        return DividingOp<Mode>(d, s, a);
    else if constexpr (Mode == BlendMode::Copy)
        return replaced;
    else if constexpr (Mode == BlendMode::Overlay)
        return OverlayPixels(d, s, a);
    else if constexpr (Mode == BlendMode::Invert)
        return MixColour(d, _mm256_xor_si256(d, Splat(0xFFFFFFFFu)), a);
    else if constexpr (Mode == BlendMode::Add)
        return _mm256_adds_epu8(d, ScaledColour(s, a));
    else if constexpr (Mode == BlendMode::Subtract)
        return _mm256_subs_epu8(d, ScaledColour(s, a));
    else if constexpr (Mode == BlendMode::Average)
    {
        // Per-byte halving without carries: (s + d) >> 1 = (s & d) + ((s ^ d) >> 1).
        const Pixels8 half = _mm256_and_si256(_mm256_srli_epi32(_mm256_xor_si256(s, d), 1), Splat(0x7F7F7F7Fu));
        const Pixels8 average = _mm256_add_epi32(_mm256_and_si256(s, d), half);
        return Select(LanesEqual(AlphaOf(d), 0), replaced, MixColour(d, average, a));
    }
    else if constexpr (Mode == BlendMode::Min)
        return MixColour(d, _mm256_min_epu8(s, d), a);
    else if constexpr (Mode == BlendMode::Max)
        return MixColour(d, _mm256_max_epu8(s, d), a);
    else
    {
        static_assert(Mode == BlendMode::Difference);
        return MixColour(d, _mm256_subs_epu8(s, d), a);
    }
}

/// The lanes below n (0 < n < 8) as a mask for the masked loads and stores of a row's tail.
ZE_PIXEL_INLINE Pixels8 TailMask(int32_t n) noexcept
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

ZE_PIXEL_INLINE Pixels8 LoadTail(const uint32_t* p, Pixels8 mask) noexcept
{
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask);
}

ZE_PIXEL_INLINE void StoreTail(uint32_t* p, Pixels8 mask, Pixels8 v) noexcept
{
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, v);
}

/// ((colourAlpha + 1) x m) >> 8 for eight coverage bytes m.
ZE_PIXEL_INLINE Pixels8 CoverageAlpha(const uint8_t* coverage, uint32_t colourAlpha) noexcept
{
    const Pixels8 m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage)));
    return _mm256_srli_epi32(_mm256_mullo_epi16(m, Splat(colourAlpha + 1)), 8);
}

/// An AlphaBlend fill at one alpha between 1 and 254: the source's share (x a per channel) is the
/// same for every pixel, so each pixel costs one multiply per channel pair.
void FillRowMix(uint32_t* out, int32_t count, uint32_t src, uint32_t alpha) noexcept
{
    const Pixels8 zero = _mm256_setzero_si256();
    const Pixels8 keep = _mm256_set1_epi16(static_cast<int16_t>(255 - alpha));
    // The source channels times a, in the 16-bit lanes of unpacked pixels (the alpha lane's share is 0).
    const Pixels8 share = _mm256_mullo_epi16(_mm256_unpacklo_epi8(Splat(src & 0x00FFFFFFu), zero),
                                             _mm256_set1_epi16(static_cast<int16_t>(alpha)));
    const Pixels8 colour = Splat(0x00FFFFFFu);
    auto mix = [&](Pixels8 d) noexcept
    {
        const Pixels8 lo =
            _mm256_srli_epi16(_mm256_add_epi16(share, _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep)), 8);
        const Pixels8 hi =
            _mm256_srli_epi16(_mm256_add_epi16(share, _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep)), 8);
        return _mm256_blendv_epi8(d, _mm256_packus_epi16(lo, hi), colour);
    };
    int32_t i = 0;
    for (; i + kPixelLanes <= count; i += kPixelLanes)
        StorePixels(out + i, mix(LoadPixels(out + i)));
    if (i < count)
    {
        const Pixels8 mask = TailMask(count - i);
        StoreTail(out + i, mask, mix(LoadTail(out + i, mask)));
    }
}

template <BlendMode Mode> void FillRow(uint32_t* out, int32_t count, uint32_t src, uint32_t alpha) noexcept
{
    if constexpr (Mode == BlendMode::AlphaBlend)
    {
        if (alpha == 0)
            return;
        if (alpha != 255)
        {
            FillRowMix(out, count, src, alpha);
            return;
        }
    }
    const Pixels8 s = Splat(src);
    const Pixels8 a = Splat(alpha);
    int32_t i = 0;
    for (; i + 2 * kPixelLanes <= count; i += 2 * kPixelLanes)
    {
        StorePixels(out + i, Op<Mode>(LoadPixels(out + i), s, a));
        StorePixels(out + i + kPixelLanes, Op<Mode>(LoadPixels(out + i + kPixelLanes), s, a));
    }
    for (; i + kPixelLanes <= count; i += kPixelLanes)
        StorePixels(out + i, Op<Mode>(LoadPixels(out + i), s, a));
    if (i < count)
    {
        const Pixels8 mask = TailMask(count - i);
        StoreTail(out + i, mask, Op<Mode>(LoadTail(out + i, mask), s, a));
    }
}

/// The effective alphas of eight source pixels blitted at the call's alpha: with Full (call alpha 255)
/// ((As + 1) x 255) >> 8 is As itself.
template <bool Full> ZE_PIXEL_INLINE Pixels8 BlitAlphas(Pixels8 s, uint32_t callAlpha) noexcept
{
    if constexpr (Full)
        return AlphaOf(s);
    else
        return ScaleLanes(AlphaOf(s), callAlpha);
}

/// Add and Subtract's amount ((s + 1) x As) >> 8 for B, G, R of pixels blitted at call alpha 255, with
/// the alpha byte 0: one byte shuffle puts As << 8 in every 16-bit half (ScaledColour without the
/// lane arithmetic that builds the weights).
ZE_PIXEL_INLINE Pixels8 FullBlitAmount(Pixels8 s) noexcept
{
    const Pixels8 alphaHigh =
        _mm256_setr_epi8(-128, 3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15, -128, 3, -128, 3,
                         -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15);
    const Pixels8 a16 = _mm256_shuffle_epi8(s, alphaHigh);
    const Pixels8 low = _mm256_set1_epi16(0x00FF);
    const Pixels8 one = _mm256_set1_epi16(1);
    const Pixels8 even = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_and_si256(s, low), one), a16);
    const Pixels8 odd = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_srli_epi16(s, 8), one), a16);
    return ColourBytes(_mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
}

/// One blit step: eight target pixels d with eight source pixels s.
template <BlendMode Mode, bool Full> ZE_PIXEL_INLINE Pixels8 BlitOp(Pixels8 d, Pixels8 s, uint32_t callAlpha) noexcept
{
    if constexpr (Full && Mode == BlendMode::Add)
        return _mm256_adds_epu8(d, FullBlitAmount(s));
    else if constexpr (Full && Mode == BlendMode::Subtract)
        return _mm256_subs_epu8(d, FullBlitAmount(s));
    else
        return Op<Mode>(d, s, BlitAlphas<Full>(s, callAlpha));
}

/// AlphaBlend's blit step with the two common cases of images with transparent surroundings and
/// opaque insides taken without the general mix: eight transparent sources leave the target as it
/// is (the row loop then neither reads nor writes it); eight opaque ones at call alpha 255 take the source colours
/// under the target alphas (what the mix gives at alphas 0 and 255), and at a call alpha c from 1 to 254 all weigh
/// ((255 + 1) x c) >> 8 = c, so they mix at that one weight without the mix's ends (a cross-faded frame).
template <bool Full> ZE_PIXEL_INLINE Pixels8 AlphaBlendBlitOp(Pixels8 d, Pixels8 s, uint32_t callAlpha) noexcept
{
    const Pixels8 alphaBytes = Splat(0xFF000000u);
    if (_mm256_testz_si256(s, alphaBytes))
        return d;
    if (_mm256_testc_si256(s, alphaBytes))
    {
        if constexpr (Full)
            return _mm256_or_si256(ColourBytes(s), AlphaBytes(d));
        else if (callAlpha != 0 && callAlpha != 255)
            return _mm256_or_si256(ColourBytes(MixBytesRaw(d, s, Splat(callAlpha))), AlphaBytes(d));
    }
    return BlitOp<BlendMode::AlphaBlend, Full>(d, s, callAlpha);
}

/// The body of a blit row, always inlined: the rows of a rectangle call it through BlitRowAt, the
/// short pieces of many rows (blendBlitRuns) in one loop with the constants set up once.
template <BlendMode Mode, bool Full>
ZE_PIXEL_INLINE void BlitRowBody(uint32_t* out, const uint32_t* in, int32_t count, uint32_t callAlpha) noexcept
{
    int32_t i = 0;
    if constexpr (Mode == BlendMode::AlphaBlend)
    {
        const Pixels8 alphaBytes = Splat(0xFF000000u);
        for (; i + kPixelLanes <= count; i += kPixelLanes)
        {
            const Pixels8 s = LoadPixels(in + i);
            if (!_mm256_testz_si256(s, alphaBytes))
                StorePixels(out + i, AlphaBlendBlitOp<Full>(LoadPixels(out + i), s, callAlpha));
        }
    }
    for (; i + 2 * kPixelLanes <= count; i += 2 * kPixelLanes)
    {
        const Pixels8 s0 = LoadPixels(in + i);
        const Pixels8 s1 = LoadPixels(in + i + kPixelLanes);
        const Pixels8 d0 = LoadPixels(out + i);
        const Pixels8 d1 = LoadPixels(out + i + kPixelLanes);
        StorePixels(out + i, BlitOp<Mode, Full>(d0, s0, callAlpha));
        StorePixels(out + i + kPixelLanes, BlitOp<Mode, Full>(d1, s1, callAlpha));
    }
    for (; i + kPixelLanes <= count; i += kPixelLanes)
        StorePixels(out + i, BlitOp<Mode, Full>(LoadPixels(out + i), LoadPixels(in + i), callAlpha));
    if (i < count)
    {
        const Pixels8 mask = TailMask(count - i);
        StoreTail(out + i, mask, BlitOp<Mode, Full>(LoadTail(out + i, mask), LoadTail(in + i, mask), callAlpha));
    }
}

template <BlendMode Mode, bool Full>
void BlitRowAt(uint32_t* out, const uint32_t* in, int32_t count, uint32_t callAlpha) noexcept
{
    BlitRowBody<Mode, Full>(out, in, count, callAlpha);
}

template <BlendMode Mode> void BlitRow(uint32_t* out, const uint32_t* in, int32_t count, uint32_t callAlpha) noexcept
{
    if (callAlpha == 255)
        BlitRowAt<Mode, true>(out, in, count, callAlpha);
    else
        BlitRowAt<Mode, false>(out, in, count, callAlpha);
}

/// Asks for the cache lines of a short row ahead of its turn: a rectangle of short rows (a control's
/// image) jumps a whole image row between them, which the hardware's stream detection does not follow
/// soon enough. Long rows are streams it finds by itself.
ZE_PIXEL_INLINE void PrefetchShortRow(const void* row, int32_t count, int32_t itemBytes) noexcept
{
    constexpr int32_t kLine = 64;
    if (count <= 0 || count > 8 * kLine / itemBytes)
        return;
    const int32_t bytes = count * itemBytes;
    const char* start = static_cast<const char*>(row);
    for (int32_t i = 0; i < bytes; i += kLine)
        _mm_prefetch(start + i, _MM_HINT_T0);
    _mm_prefetch(start + bytes - 1, _MM_HINT_T0);
}

/// body(r) for the rows 0 to rows - 1 of a rectangle, each after fetch(r + kRowsAhead) has asked for a
/// row further down: one short row's work takes less time than a fetch from memory.
template <class Fetch, class Body> ZE_PIXEL_INLINE void RowsFetchingAhead(int32_t rows, Fetch fetch, Body body) noexcept
{
    constexpr int32_t kRowsAhead = 4;
    for (int32_t r = 1; r < kRowsAhead && r < rows; ++r)
        fetch(r);
    for (int32_t r = 0; r < rows; ++r)
    {
        if (r + kRowsAhead < rows)
            fetch(r + kRowsAhead);
        body(r);
    }
}

/// ((colourAlpha + 1) x m) >> 8 for the eight coverage bytes of `bytes`, lowest byte first.
ZE_PIXEL_INLINE Pixels8 CoverageAlphaOf(uint64_t bytes, uint32_t colourAlpha) noexcept
{
    const Pixels8 m = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(bytes)));
    return _mm256_srli_epi32(_mm256_mullo_epi16(m, Splat(colourAlpha + 1)), 8);
}

/// The count coverage bytes (1 to kPixelLanes - 1) at in, lowest first, with zeros above them: two
/// overlapping loads of fixed size joined in a register. Copied into a buffer on the stack instead, the
/// eight-byte read of the buffer waited at every short glyph row for the smaller writes before it.
ZE_PIXEL_INLINE uint64_t TailCoverage(const uint8_t* in, int32_t count) noexcept
{
    static_assert(kPixelLanes <= 8, "a tail of up to seven bytes");
    if (count >= 4)
    {
        uint32_t low, high;
        std::memcpy(&low, in, 4);
        std::memcpy(&high, in + count - 4, 4);
        return low | (static_cast<uint64_t>(high) << (8 * (count - 4)));
    }
    if (count >= 2)
    {
        uint16_t low, high;
        std::memcpy(&low, in, 2);
        std::memcpy(&high, in + count - 2, 2);
        return low | (static_cast<uint64_t>(high) << (8 * (count - 2)));
    }
    return count == 1 ? in[0] : 0;
}

/// The body of a mask row, always inlined: the rows of a rectangle (a glyph's short rows) run it in one
/// loop, with the constants of the colour, the mode and the row's tail set up once.
template <BlendMode Mode>
ZE_PIXEL_INLINE void MaskRowBody(uint32_t* out, const uint8_t* coverage, int32_t count, uint32_t src,
                                 uint32_t colourAlpha) noexcept
{
    const Pixels8 s = Splat(src);
    int32_t i = 0;
    for (; i + kPixelLanes <= count; i += kPixelLanes)
        StorePixels(out + i, Op<Mode>(LoadPixels(out + i), s, CoverageAlpha(coverage + i, colourAlpha)));
    if (i < count)
    {
        const Pixels8 mask = TailMask(count - i);
        const Pixels8 a = CoverageAlphaOf(TailCoverage(coverage + i, count - i), colourAlpha);
        StoreTail(out + i, mask, Op<Mode>(LoadTail(out + i, mask), s, a));
    }
}

template <BlendMode Mode>
void MaskRow(uint32_t* out, const uint8_t* coverage, int32_t count, uint32_t src, uint32_t colourAlpha) noexcept
{
    MaskRowBody<Mode>(out, coverage, count, src, colourAlpha);
}

/// Runs body.template operator()<Mode>() for a mode that has a vector copy; false for the others.
template <class Body> ZE_PIXEL_INLINE bool ForRowMode(int32_t mode, Body body) noexcept
{
    switch (static_cast<BlendMode>(mode))
    {
#define ZE_ROW_MODE(name)                                                                                              \
    case BlendMode::name: body.template operator()<BlendMode::name>(); return true;
        ZE_ROW_MODE(AlphaBlend)
        ZE_ROW_MODE(Combine)
        ZE_ROW_MODE(Modulate)
        ZE_ROW_MODE(Screen)
        ZE_ROW_MODE(ModulateScreen)
        ZE_ROW_MODE(ScreenModulate)
        ZE_ROW_MODE(Copy)
        ZE_ROW_MODE(Overlay)
        ZE_ROW_MODE(Invert)
        ZE_ROW_MODE(Add)
        ZE_ROW_MODE(Subtract)
        ZE_ROW_MODE(Average)
        ZE_ROW_MODE(Min)
        ZE_ROW_MODE(Max)
        ZE_ROW_MODE(Lighten)
        ZE_ROW_MODE(Darken)
        ZE_ROW_MODE(Difference)
        ZE_ROW_MODE(IncContrast)
        ZE_ROW_MODE(DecContrast)
        ZE_ROW_MODE(LightenByContrast)
        ZE_ROW_MODE(DarkenByContrast)
#undef ZE_ROW_MODE
    default: return false;
    }
}
} // namespace

bool blendFillRow(uint32_t* out, int32_t count, uint32_t src, uint32_t alpha, int32_t mode) noexcept
{
    return ForRowMode(mode, [=]<BlendMode Mode>() { FillRow<Mode>(out, count, src, alpha); });
}

bool blendBlitRow(uint32_t* out, const uint32_t* in, int32_t count, uint32_t callAlpha, int32_t mode) noexcept
{
    return ForRowMode(mode, [=]<BlendMode Mode>() { BlitRow<Mode>(out, in, count, callAlpha); });
}

bool blendMaskRow(uint32_t* out, const uint8_t* coverage, int32_t count, uint32_t src, uint32_t colourAlpha,
                  int32_t mode) noexcept
{
    return ForRowMode(mode, [=]<BlendMode Mode>() { MaskRow<Mode>(out, coverage, count, src, colourAlpha); });
}

bool blendFillRect(uint32_t* out, intptr_t stride, int32_t rows, int32_t count, uint32_t src, uint32_t alpha,
                   int32_t mode) noexcept
{
    return ForRowMode(mode,
                      [=]<BlendMode Mode>()
                      {
                          for (int32_t r = 0; r < rows; ++r)
                              FillRow<Mode>(out + r * stride, count, src, alpha);
                      });
}

bool blendBlitRect(uint32_t* out, intptr_t stride, const uint32_t* in, intptr_t inStride, int32_t rows, int32_t count,
                   uint32_t callAlpha, int32_t mode) noexcept
{
    return ForRowMode(mode,
                      [=]<BlendMode Mode>()
                      {
                          RowsFetchingAhead(
                              rows,
                              [=](int32_t r)
                              {
                                  PrefetchShortRow(in + r * inStride, count, 4);
                                  PrefetchShortRow(out + r * stride, count, 4);
                              },
                              [=](int32_t r) { BlitRow<Mode>(out + r * stride, in + r * inStride, count, callAlpha); });
                      });
}

bool blendBlitRuns(const ZeBlitRun* runs, int32_t count, uint32_t callAlpha, int32_t mode) noexcept
{
    return ForRowMode(mode,
                      [=]<BlendMode Mode>()
                      {
                          if (callAlpha == 255)
                              for (int32_t k = 0; k < count; ++k)
                                  BlitRowBody<Mode, true>(runs[k].out, runs[k].in, runs[k].count, callAlpha);
                          else
                              for (int32_t k = 0; k < count; ++k)
                                  BlitRowBody<Mode, false>(runs[k].out, runs[k].in, runs[k].count, callAlpha);
                      });
}

bool blendMaskRect(uint32_t* out, intptr_t stride, const uint8_t* coverage, intptr_t coverageStride, int32_t rows,
                   int32_t count, uint32_t src, uint32_t colourAlpha, int32_t mode) noexcept
{
    return ForRowMode(
        mode,
        [=]<BlendMode Mode>()
        {
            RowsFetchingAhead(
                rows,
                [=](int32_t r)
                {
                    PrefetchShortRow(coverage + r * coverageStride, count, 1);
                    PrefetchShortRow(out + r * stride, count, 4);
                },
                [=](int32_t r)
                { MaskRowBody<Mode>(out + r * stride, coverage + r * coverageStride, count, src, colourAlpha); });
        });
}
#else
// The Base tier's copies are the callers' own scalar loops.
bool blendFillRow(uint32_t*, int32_t, uint32_t, uint32_t, int32_t) noexcept
{
    return false;
}

bool blendBlitRow(uint32_t*, const uint32_t*, int32_t, uint32_t, int32_t) noexcept
{
    return false;
}

bool blendMaskRow(uint32_t*, const uint8_t*, int32_t, uint32_t, uint32_t, int32_t) noexcept
{
    return false;
}

bool blendFillRect(uint32_t*, intptr_t, int32_t, int32_t, uint32_t, uint32_t, int32_t) noexcept
{
    return false;
}

bool blendBlitRect(uint32_t*, intptr_t, const uint32_t*, intptr_t, int32_t, int32_t, uint32_t, int32_t) noexcept
{
    return false;
}

bool blendBlitRuns(const ZeBlitRun*, int32_t, uint32_t, int32_t) noexcept
{
    return false;
}

bool blendMaskRect(uint32_t*, intptr_t, const uint8_t*, intptr_t, int32_t, int32_t, uint32_t, uint32_t,
                   int32_t) noexcept
{
    return false;
}
#endif
} // namespace ze::tier::ZE_TIER
