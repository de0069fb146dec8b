// ZeBitmap fitted drawing and the layer blit: aspect-kept placement of one bitmap in another.
#include "graphics/ZeBitmap.h"

#include "graphics/ZeOverlayOp.h"

#include <cstdint>

void BlitLayer(ZeBitmap& target, const ZeRect& rect, const ZeBitmap& source, int32_t sx, int32_t sy,
               ZeColor color) noexcept
{
    ZeBitmap::OverlayBlit(target, rect, source, sx, sy, ZeOverlayOp::WithOpacity(color.a));
}

void ZeBitmap::DrawFitted(ZeBitmap& target, const ZeRect& targetRect, const ZeBitmap& source, const ZeRect& sourceRect,
                          uint8_t flags, ZeColor color) noexcept
{
    // Extents are corner differences; 64 bits keep differences of extreme corners exact.
    const int64_t sw = int64_t{sourceRect.x2} - sourceRect.x1;
    const int64_t sh = int64_t{sourceRect.y2} - sourceRect.y1;
    const int64_t tw = int64_t{targetRect.x2} - targetRect.x1;
    const int64_t th = int64_t{targetRect.y2} - targetRect.y1;
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return;

    int64_t w = sw;
    int64_t h = sh;
    if (sw > tw || sh > th)
    {
        if (th * sw < tw * sh)
        {
            h = th;
            w = th * sw / sh;
        }
        else
        {
            w = tw;
            h = tw * sh / sw;
        }
    }

    int64_t x;
    if ((flags & kFitFillWidth) != 0)
    {
        w = tw;
        x = targetRect.x1;
    }
    else if ((flags & kFitLeft) != 0)
        x = targetRect.x1;
    else if ((flags & kFitRight) != 0)
        x = targetRect.x2 - w;
    else
        x = targetRect.x1 + (tw - w + 1) / 2;

    int64_t y;
    if ((flags & kFitFillHeight) != 0)
    {
        h = th;
        y = targetRect.y1;
    }
    else if ((flags & kFitTop) != 0)
        y = targetRect.y1;
    else if ((flags & kFitBottom) != 0)
        y = targetRect.y2 - h;
    else
        y = targetRect.y1 + (th - h + 1) / 2;

    // Every value lies between the target rectangle's corners, so it fits 32 bits again.
    const ZeRect destination{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + w),
                             static_cast<int32_t>(y + h)};
    if (w == sw && h == sh)
    {
        BlitLayer(target, destination, source, sourceRect.x1, sourceRect.y1, color);
        return;
    }
    OverlayStretch(target, destination, source, static_cast<float>(sourceRect.x1), static_cast<float>(sourceRect.y1),
                   static_cast<float>(sourceRect.x2), static_cast<float>(sourceRect.y2),
                   ZeOverlayOp::WithOpacity(color.a), kQualityBilinear);
}
