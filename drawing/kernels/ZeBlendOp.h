// ZeBlendOp: the per-pixel operation of each blend mode, the effective alpha and the op table.
#pragma once

#include "core/ZeColor.h"
#include "drawing/kernels/ZeBlendModes.h"
#include "graphics/ZeOverlayOp.h"

#include <array>
#include <cstdint>

/// The one definition of what each blend mode does to one target pixel. Every kernel family (blits,
/// masks, spans, lines, circles, polygons, round rectangles) feeds its pixels through these.
///
/// Pixels are 32-bit values A << 24 | R << 16 | G << 8 | B (bytes B, G, R, A in memory). Apply takes
/// the target pixel, the source colour (only its B, G, R are read) and the effective alpha a
/// (0 to 255, see ZeCoverageAlpha and ZeBlitAlpha) and returns the new target pixel. In the formulas,
/// d is a target channel, s the source channel of the same colour, dA the target's alpha byte, and
/// M(x) the mix step: x when a = 255, d when a = 0, else (x a + (255 - a) d) >> 8. Unless a formula
/// says otherwise the target's alpha byte is kept. Integer arithmetic only; nothing throws.
template <BlendMode Mode> struct ZeBlendOp;

/// a = ((Ac + 1) x m) >> 8 for a colour of alpha Ac through a mask or coverage byte m; only the low
/// byte of the coverage counts (256 acts as 0). Coverage 255 gives Ac itself.
constexpr uint32_t ZeCoverageAlpha(uint32_t colourAlpha, int32_t coverage) noexcept
{
    return ((colourAlpha + 1) * (static_cast<uint32_t>(coverage) & 255)) >> 8;
}

/// a = ((As + 1) x Ac) >> 8 for a source pixel of alpha As blitted with the call's alpha Ac.
constexpr uint32_t ZeBlitAlpha(uint32_t sourceAlpha, uint32_t callAlpha) noexcept
{
    return ((sourceAlpha + 1) * callAlpha) >> 8;
}

namespace ze::detail
{
constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;

ZE_FORCEINLINE constexpr uint32_t Channel(uint32_t pixel, int shift) noexcept
{
    return (pixel >> shift) & 255;
}

ZE_FORCEINLINE constexpr uint32_t Pack(uint32_t blue, uint32_t green, uint32_t red, uint32_t alpha) noexcept
{
    return alpha << 24 | red << 16 | green << 8 | blue;
}

ZE_FORCEINLINE constexpr uint32_t Max3(uint32_t x, uint32_t y, uint32_t z) noexcept
{
    const uint32_t xy = x > y ? x : y;
    return xy > z ? xy : z;
}

/// The mix step on B, G and R together; the target's alpha byte is kept. Red and blue share one
/// multiply: each lane's sum is at most 255 x 255 < 65536, so no carry crosses into the next lane.
ZE_FORCEINLINE constexpr uint32_t MixPixel(uint32_t dst, uint32_t x, uint32_t a) noexcept
{
    if (a == 255)
        return (dst & kAlphaMask) | (x & kColourMask);
    if (a == 0)
        return dst;
    const uint32_t keep = 255 - a;
    const uint32_t redBlue = (((x & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * keep) >> 8) & 0x00FF00FFu;
    const uint32_t green = (((x & 0x0000FF00u) * a + (dst & 0x0000FF00u) * keep) >> 8) & 0x0000FF00u;
    return (dst & kAlphaMask) | redBlue | green;
}

/// Forms the candidate x = f(s, d) for B, G and R (the alpha byte of the result is 0).
template <class F> ZE_FORCEINLINE constexpr uint32_t MapChannels(uint32_t dst, uint32_t src, F f) noexcept
{
    return Pack(f(Channel(src, 0), Channel(dst, 0)), f(Channel(src, 8), Channel(dst, 8)),
                f(Channel(src, 16), Channel(dst, 16)), 0);
}

/// (s x (d + 1)) >> 8: 0 for s = 0, d for s = 255.
ZE_FORCEINLINE constexpr uint32_t ModulateChannel(uint32_t s, uint32_t d) noexcept
{
    return (s * (d + 1)) >> 8;
}

/// 255 - (((256 - d) x (255 - s)) >> 8): d for s = 0, 255 for s = 255, s for d = 0.
ZE_FORCEINLINE constexpr uint32_t ScreenChannel(uint32_t s, uint32_t d) noexcept
{
    return 255 - (((256 - d) * (255 - s)) >> 8);
}

/// Scales B, G and R by newValue / value (value = the largest channel), or sets all three to
/// newValue on a black pixel; the alpha byte is kept.
ZE_FORCEINLINE uint32_t ScaleValue(uint32_t dst, uint32_t value, uint32_t newValue) noexcept
{
    if (value == 0)
        return (dst & kAlphaMask) | newValue * 0x010101u;
    return Pack(Channel(dst, 0) * newValue / value, Channel(dst, 8) * newValue / value,
                Channel(dst, 16) * newValue / value, Channel(dst, 24));
}

/// The colour step of the three colour modes: the source's B, G, R rebuilt from the hue, saturation
/// and value that Pick chooses out of both conversions, then mixed into the target.
template <class Pick> ZE_FORCEINLINE uint32_t ColourStep(uint32_t dst, uint32_t src, uint32_t a, Pick pick) noexcept
{
    ZeColor source = ZeColor::FromUInt32(src);
    const ZeColor target = ZeColor::FromUInt32(dst);
    uint8_t sourceHue, sourceSaturation, sourceValue;
    uint8_t targetHue, targetSaturation, targetValue;
    source.ToHSV(sourceHue, sourceSaturation, sourceValue);
    target.ToHSV(targetHue, targetSaturation, targetValue);
    uint8_t hue, saturation, value;
    pick(sourceHue, sourceSaturation, targetSaturation, targetValue, hue, saturation, value);
    source.SetHSV(hue, saturation, value);
    return MixPixel(dst, source.ToUInt32(), a);
}

/// B, G, R of d + k, each limited to 255 (alpha byte of the result 0). Red and blue are added in one
/// step with a spare bit above each lane; a lane whose carry bit is set becomes 255.
ZE_FORCEINLINE constexpr uint32_t AddSaturated(uint32_t d, uint32_t k) noexcept
{
    const uint32_t redBlue = (d & 0x00FF00FFu) + (k & 0x00FF00FFu);
    const uint32_t green = (d & 0x0000FF00u) + (k & 0x0000FF00u);
    const uint32_t redBlueCarry = redBlue & 0x01000100u;
    const uint32_t greenCarry = green & 0x00010000u;
    return ((redBlue | (redBlueCarry - (redBlueCarry >> 8))) & 0x00FF00FFu) |
           ((green | (greenCarry - (greenCarry >> 8))) & 0x0000FF00u);
}

/// B, G, R of d - k, each limited to 0 (alpha byte of the result 0). Each lane borrows from a bit
/// set above it; a lane whose borrow bit was used up becomes 0.
ZE_FORCEINLINE constexpr uint32_t SubtractSaturated(uint32_t d, uint32_t k) noexcept
{
    const uint32_t redBlue = ((d & 0x00FF00FFu) | 0x01000100u) - (k & 0x00FF00FFu);
    const uint32_t green = ((d & 0x0000FF00u) | 0x00010000u) - (k & 0x0000FF00u);
    const uint32_t redBlueKeep = redBlue & 0x01000100u;
    const uint32_t greenKeep = green & 0x00010000u;
    return (redBlue & (redBlueKeep - (redBlueKeep >> 8)) & 0x00FF00FFu) |
           (green & (greenKeep - (greenKeep >> 8)) & 0x0000FF00u);
}

/// The whole pixel becomes (sB, sG, sR, a).
ZE_FORCEINLINE constexpr uint32_t Replace(uint32_t src, uint32_t a) noexcept
{
    return (src & kColourMask) | a << 24;
}
} // namespace ze::detail

// 1 AlphaBlend: M(s).
template <> struct ZeBlendOp<BlendMode::AlphaBlend>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        return ze::detail::MixPixel(dst, src, alpha);
    }
};

// 2 Combine: M(x), x = ((s x (d + 1)) >> 8) x 2 when d < 128, else 255 - (((512 - 2d) x (255 - s)) >> 8).
template <> struct ZeBlendOp<BlendMode::Combine>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        const uint32_t x = ze::detail::MapChannels(dst, src,
                                                   [](uint32_t s, uint32_t d) {
                                                       return d < 128 ? ze::detail::ModulateChannel(s, d) * 2
                                                                      : 255 - (((512 - 2 * d) * (255 - s)) >> 8);
                                                   });
        return ze::detail::MixPixel(dst, x, alpha);
    }
};

// 3 Modulate: M((s x (d + 1)) >> 8).
template <> struct ZeBlendOp<BlendMode::Modulate>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        // A lambda rather than the function itself: a call through a function pointer is not
        // inlined at every optimisation level, and the helper must be.
        const auto channel = [](uint32_t s, uint32_t d) { return ze::detail::ModulateChannel(s, d); };
        return ze::detail::MixPixel(dst, ze::detail::MapChannels(dst, src, channel), alpha);
    }
};

// 4 Screen: M(255 - (((256 - d) x (255 - s)) >> 8)).
template <> struct ZeBlendOp<BlendMode::Screen>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        const auto channel = [](uint32_t s, uint32_t d) { return ze::detail::ScreenChannel(s, d); };
        return ze::detail::MixPixel(dst, ze::detail::MapChannels(dst, src, channel), alpha);
    }
};

// 5 ModulateScreen: M(x) with mo = modulate, sc = screen: x = sc at d = 255, mo at d = 0, else
// (sc x d + mo x (255 - d)) >> 8 (the lighter the target, the more the screen counts).
template <> struct ZeBlendOp<BlendMode::ModulateScreen>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        const uint32_t x =
            ze::detail::MapChannels(dst, src,
                                    [](uint32_t s, uint32_t d)
                                    {
                                        const uint32_t mo = ze::detail::ModulateChannel(s, d);
                                        const uint32_t sc = ze::detail::ScreenChannel(s, d);
                                        return d == 255 ? sc : d == 0 ? mo : (sc * d + mo * (255 - d)) >> 8;
                                    });
        return ze::detail::MixPixel(dst, x, alpha);
    }
};

// 6 ScreenModulate: M(x): x = sc at d = 0, mo at d = 255, else (sc x (255 - d) + mo x d) >> 8.
template <> struct ZeBlendOp<BlendMode::ScreenModulate>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        const uint32_t x =
            ze::detail::MapChannels(dst, src,
                                    [](uint32_t s, uint32_t d)
                                    {
                                        const uint32_t mo = ze::detail::ModulateChannel(s, d);
                                        const uint32_t sc = ze::detail::ScreenChannel(s, d);
                                        return d == 0 ? sc : d == 255 ? mo : (sc * (255 - d) + mo * d) >> 8;
                                    });
        return ze::detail::MixPixel(dst, x, alpha);
    }
};

// 7 Color: SetHSV(hue of source, saturation of target, value of target), then M.
template <> struct ZeBlendOp<BlendMode::Color>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        return ze::detail::ColourStep(dst, src, alpha,
                                      [](uint8_t hS, uint8_t, uint8_t satD, uint8_t vD, uint8_t& h, uint8_t& s,
                                         uint8_t& v) { h = hS, s = satD, v = vD; });
    }
};

// 8 ColorWithSaturation: SetHSV(hue of source, saturation of source, max(dB, dG, dR)), then M.
template <> struct ZeBlendOp<BlendMode::ColorWithSaturation>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        return ze::detail::ColourStep(dst, src, alpha,
                                      [](uint8_t hS, uint8_t satS, uint8_t, uint8_t vD, uint8_t& h, uint8_t& s,
                                         uint8_t& v) { h = hS, s = satS, v = vD; });
    }
};

// 9 ColorMulSaturation: SetHSV(hue of source, ((satS + 1) x satD) >> 8, max(dB, dG, dR)), then M.
template <> struct ZeBlendOp<BlendMode::ColorMulSaturation>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        return ze::detail::ColourStep(
            dst, src, alpha,
            [](uint8_t hS, uint8_t satS, uint8_t satD, uint8_t vD, uint8_t& h, uint8_t& s, uint8_t& v)
            { h = hS, s = static_cast<uint8_t>(((satS + 1u) * satD) >> 8), v = vD; });
    }
};

// 10 CopyS: ZeColor::BlendCopyS on the target with a copy of the source carrying a as its alpha:
// SetHSV(hue of target, saturation of source, value of target), then M.
template <> struct ZeBlendOp<BlendMode::CopyS>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        ZeColor target = ZeColor::FromUInt32(dst);
        ZeColor source = ZeColor::FromUInt32(ze::detail::Replace(src, alpha));
        target.BlendCopyS(source);
        return target.ToUInt32();
    }
};

// 11 CopyV: ZeColor::BlendCopyV: SetHSV(hue of target, saturation of target, value of source), then M.
template <> struct ZeBlendOp<BlendMode::CopyV>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        ZeColor target = ZeColor::FromUInt32(dst);
        ZeColor source = ZeColor::FromUInt32(ze::detail::Replace(src, alpha));
        target.BlendCopyV(source);
        return target.ToUInt32();
    }
};

// 12 Copy: the whole pixel becomes (sB, sG, sR, a), at a = 0 too.
template <> struct ZeBlendOp<BlendMode::Copy>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t, uint32_t src, uint32_t alpha) noexcept
    {
        return ze::detail::Replace(src, alpha);
    }
};

// 13 Overlay: dA = 0: the whole pixel becomes (sB, sG, sR, a); else M(s) and dA = min(255, dA + a).
template <> struct ZeBlendOp<BlendMode::Overlay>
{
    // The raster layer's overlay blits use the same rule: it is defined once, there.
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        return ZeOverlayOp::Blend(dst, src, alpha);
    }
};

// 14 Invert: M(255 - d); the source's B, G, R are not read.
template <> struct ZeBlendOp<BlendMode::Invert>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t, uint32_t alpha) noexcept
    {
        return ze::detail::MixPixel(dst, ~dst, alpha);
    }
};

// 15 Add: min(255, d + (((s + 1) x a) >> 8)); no mix step.
template <> struct ZeBlendOp<BlendMode::Add>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        const uint32_t amount =
            ze::detail::MapChannels(dst, src, [alpha](uint32_t s, uint32_t) { return ((s + 1) * alpha) >> 8; });
        return (dst & ze::detail::kAlphaMask) | ze::detail::AddSaturated(dst, amount);
    }
};

// 16 Subtract: max(0, d - (((s + 1) x a) >> 8)); no mix step.
template <> struct ZeBlendOp<BlendMode::Subtract>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        const uint32_t amount =
            ze::detail::MapChannels(dst, src, [alpha](uint32_t s, uint32_t) { return ((s + 1) * alpha) >> 8; });
        return (dst & ze::detail::kAlphaMask) | ze::detail::SubtractSaturated(dst, amount);
    }
};

// 17 Average: dA = 0: the whole pixel becomes (sB, sG, sR, a); else M((s + d) >> 1), dA kept.
template <> struct ZeBlendOp<BlendMode::Average>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        if ((dst >> 24) == 0)
            return ze::detail::Replace(src, alpha);
        // Per-lane halving without carries: (s + d) >> 1 = (s & d) + ((s ^ d) >> 1).
        const uint32_t average = (src & dst) + (((src ^ dst) >> 1) & 0x7F7F7F7Fu);
        return ze::detail::MixPixel(dst, average, alpha);
    }
};

// 18 Min: M(min(s, d)).
template <> struct ZeBlendOp<BlendMode::Min>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        const uint32_t x = ze::detail::MapChannels(dst, src, [](uint32_t s, uint32_t d) { return s < d ? s : d; });
        return ze::detail::MixPixel(dst, x, alpha);
    }
};

// 19 Max: M(max(s, d)).
template <> struct ZeBlendOp<BlendMode::Max>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        const uint32_t x = ze::detail::MapChannels(dst, src, [](uint32_t s, uint32_t d) { return s > d ? s : d; });
        return ze::detail::MixPixel(dst, x, alpha);
    }
};

// 20 Lighten: v = max(dB, dG, dR), vs = max(sB, sG, sR), v' = min(255, v + ((a x (vs + 1)) >> 8));
// each channel becomes (d x v') / v, or v' when v = 0; no mix step.
template <> struct ZeBlendOp<BlendMode::Lighten>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        using namespace ze::detail;
        const uint32_t value = Max3(Channel(dst, 0), Channel(dst, 8), Channel(dst, 16));
        const uint32_t sourceValue = Max3(Channel(src, 0), Channel(src, 8), Channel(src, 16));
        const uint32_t raised = value + ((alpha * (sourceValue + 1)) >> 8);
        return ScaleValue(dst, value, raised < 255 ? raised : 255);
    }
};

// 21 Darken: k = (a x (256 - vs)) >> 8, v' = v - k when v >= k, else 0; each channel becomes
// (d x v') / v, or 0 when v = 0; no mix step.
template <> struct ZeBlendOp<BlendMode::Darken>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        using namespace ze::detail;
        const uint32_t value = Max3(Channel(dst, 0), Channel(dst, 8), Channel(dst, 16));
        const uint32_t sourceValue = Max3(Channel(src, 0), Channel(src, 8), Channel(src, 16));
        const uint32_t lowered = (alpha * (256 - sourceValue)) >> 8;
        return ScaleValue(dst, value, value >= lowered ? value - lowered : 0);
    }
};

// 22 Difference: M(s - d when s >= d, else 0): one-sided, not the absolute difference.
template <> struct ZeBlendOp<BlendMode::Difference>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        const uint32_t x = ze::detail::MapChannels(dst, src, [](uint32_t s, uint32_t d) { return s >= d ? s - d : 0; });
        return ze::detail::MixPixel(dst, x, alpha);
    }
};

// 23 IncContrast: M(x), x = ((4335 - 16 s) x (d - 127)) / 255 + 127 (signed, truncating toward
// zero), limited to 0..255: the distance from 127 is scaled by 17 at s = 0 and by 1 at s = 255.
template <> struct ZeBlendOp<BlendMode::IncContrast>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        const uint32_t x = ze::detail::MapChannels(
            dst, src,
            [](uint32_t s, uint32_t d)
            {
                const int32_t v = (4335 - 16 * static_cast<int32_t>(s)) * (static_cast<int32_t>(d) - 127) / 255 + 127;
                return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            });
        return ze::detail::MixPixel(dst, x, alpha);
    }
};

// 24 DecContrast: M(x), x = (s x (d - 127)) / 255 + 127 (signed, truncating toward zero; always 0..255).
template <> struct ZeBlendOp<BlendMode::DecContrast>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        const uint32_t x = ze::detail::MapChannels(
            dst, src,
            [](uint32_t s, uint32_t d)
            { return static_cast<uint32_t>(static_cast<int32_t>(s) * (static_cast<int32_t>(d) - 127) / 255 + 127); });
        return ze::detail::MixPixel(dst, x, alpha);
    }
};

// 25 LightenByContrast: k = 255 - ((a x (s + 1)) >> 8); 255 when k = 0, else min(255, (d x 255) / k);
// no mix step (stretches 0..k to 0..255).
template <> struct ZeBlendOp<BlendMode::LightenByContrast>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        return (dst & ze::detail::kAlphaMask) | ze::detail::MapChannels(dst, src,
                                                                        [alpha](uint32_t s, uint32_t d)
                                                                        {
                                                                            const uint32_t k =
                                                                                255 - ((alpha * (s + 1)) >> 8);
                                                                            if (k == 0)
                                                                                return 255u;
                                                                            const uint32_t v = d * 255 / k;
                                                                            return v < 255 ? v : 255;
                                                                        });
    }
};

// 26 DarkenByContrast: k = (a x (256 - s)) >> 8; 0 when k = 255 or d <= k, else ((d - k) x 255) / (255 - k);
// no mix step (stretches k..255 to 0..255).
template <> struct ZeBlendOp<BlendMode::DarkenByContrast>
{
    static ZE_FORCEINLINE uint32_t Apply(uint32_t dst, uint32_t src, uint32_t alpha) noexcept
    {
        return (dst & ze::detail::kAlphaMask) |
               ze::detail::MapChannels(dst, src,
                                       [alpha](uint32_t s, uint32_t d)
                                       {
                                           const uint32_t k = (alpha * (256 - s)) >> 8;
                                           return k == 255 || d <= k ? 0u : (d - k) * 255 / (255 - k);
                                       });
    }
};

/// One blend operation as a plain function: new target pixel from (target, source, effective alpha).
using ZeBlendOpFn = uint32_t (*)(uint32_t dst, uint32_t src, uint32_t alpha) noexcept;

namespace ze::detail
{
inline uint32_t KeepTarget(uint32_t dst, uint32_t, uint32_t) noexcept
{
    return dst;
}
} // namespace ze::detail

/// The operations indexed by mode value; entry 0 (None) keeps the target.
inline constexpr std::array<ZeBlendOpFn, kBlendModeCount + 1> kBlendOps = {&ze::detail::KeepTarget,
#define ZE_BLEND_OP_ENTRY(value, name) &ZeBlendOp<BlendMode::name>::Apply,
                                                                           ZE_BLEND_MODES(ZE_BLEND_OP_ENTRY)
#undef ZE_BLEND_OP_ENTRY
};

/// Applies the operation of a mode given as an int; a mode outside 1 to 26 leaves the target as it
/// was. For per-pixel use in tests and slow paths: kernels resolve the mode once, outside their loops.
inline uint32_t ZeApplyBlendOp(int32_t mode, uint32_t dst, uint32_t src, uint32_t alpha) noexcept
{
    return IsDrawingBlendMode(mode) ? kBlendOps[static_cast<size_t>(mode)](dst, src, alpha) : dst;
}
