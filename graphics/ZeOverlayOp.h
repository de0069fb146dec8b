// ZeOverlayOp: the Overlay pixel rule that lays a source over a target and accumulates coverage in its alpha.
#pragma once

#include "core/ZeColor.h"
#include "graphics/ZeBitmap.h"

#include <cstdint>

/// The Overlay rule with an opacity: the colour's alpha byte is the opacity O (its other bytes are
/// not used). For a source pixel S and a target pixel T, with a = ((S.A + 1) x O) >> 8: a
/// transparent T becomes S's colour with alpha a; otherwise T's alpha becomes min(255, T.A + a)
/// and its colour S's when a = 255, its own when a = 0, else (S x a + T x (255 - a)) >> 8 per B,
/// G, R. The nine-slice processing passes opacity 255; the drawer passes white with its alpha.
/// A plain value; nothing throws.
struct ZeOverlayOp
{
    ZeColor color = ZeColor::FromRGBA(255, 255, 255, 255);

    /// The op of that opacity.
    static constexpr ZeOverlayOp WithOpacity(uint8_t opacity) noexcept
    {
        return ZeOverlayOp{ZeColor::FromRGBA(255, 255, 255, opacity)};
    }

    /// The rule for one pixel given the source alpha already scaled (a above); words 0xAARRGGBB.
    static constexpr uint32_t Blend(uint32_t target, uint32_t source, uint32_t a) noexcept
    {
        const uint32_t targetAlpha = target >> 24;
        if (targetAlpha == 0)
            return (source & 0x00FFFFFFu) | a << 24;
        const uint32_t alpha = targetAlpha + a < 255 ? targetAlpha + a : 255;
        uint32_t colour;
        if (a == 255)
        {
            colour = source & 0x00FFFFFFu;
        }
        else if (a == 0)
        {
            colour = target & 0x00FFFFFFu;
        }
        else
        {
            // Two channels per lane pair: each lane's sum stays below 65536.
            const uint32_t ia = 255 - a;
            const uint32_t rb = (((source & 0x00FF00FFu) * a + (target & 0x00FF00FFu) * ia) >> 8) & 0x00FF00FFu;
            const uint32_t g = (((source & 0x0000FF00u) * a + (target & 0x0000FF00u) * ia) >> 8) & 0x0000FF00u;
            colour = rb | g;
        }
        return colour | alpha << 24;
    }

    /// The source alpha scaled by the opacity: ((S.A + 1) x O) >> 8.
    constexpr uint32_t ScaleAlpha(uint32_t source) const noexcept { return (((source >> 24) + 1) * color.a) >> 8; }

    /// Lays source (0xAARRGGBB) over the target pixel at (x, y), which must lie inside the target.
    static void Apply(ZeOverlayOp op, ZeBitmap& target, int32_t x, int32_t y, uint32_t source) noexcept
    {
        uint32_t& pixel = target.GetRow(y)[x];
        pixel = Blend(pixel, source, op.ScaleAlpha(source));
    }
};
