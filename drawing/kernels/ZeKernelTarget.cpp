// ZeKernelTarget and ZeKernelSource: views of bitmaps, and the clipping of 1:1 blits on raw sizes.
#include "drawing/kernels/ZeKernelTarget.h"

#include "drawing/kernels/ZeKernelSource.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <limits>

ZeKernelTarget ZeKernelTarget::Of(ZeBitmap& bitmap) noexcept
{
    ZeKernelTarget target;
    uint32_t* pixels = bitmap.GetPixels();
    if (pixels == nullptr || bitmap.IsEmpty())
        return target;
    target = Whole(pixels, bitmap.GetWidth(), bitmap.GetHeight());
    target.clip = bitmap.GetClipRect();
    return target;
}

ZeKernelSource ZeKernelSource::Of(const ZeBitmap& bitmap) noexcept
{
    const uint32_t* pixels = bitmap.GetPixels();
    if (pixels == nullptr || bitmap.IsEmpty())
        return ZeKernelSource{};
    return Whole(pixels, bitmap.GetWidth(), bitmap.GetHeight());
}

namespace
{
int32_t Saturate(int64_t v) noexcept
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
} // namespace

bool ZeKernelTarget::ClipBlit(ZeRect& destination, int32_t sourceWidth, int32_t sourceHeight,
                              ZePoint& sourcePosition) const noexcept
{
    if (destination.IsEmpty() || sourceWidth <= 0 || sourceHeight <= 0)
        return false;

    // Wide arithmetic: a far-off rectangle or source position must not wrap around into the image.
    int64_t x1 = destination.x1;
    int64_t y1 = destination.y1;
    int64_t x2 = destination.x2;
    int64_t y2 = destination.y2;
    int64_t sx = sourcePosition.x;
    int64_t sy = sourcePosition.y;
    if (x1 < clip.x1)
    {
        sx += clip.x1 - x1;
        x1 = clip.x1;
    }
    if (y1 < clip.y1)
    {
        sy += clip.y1 - y1;
        y1 = clip.y1;
    }
    if (sx < 0)
    {
        x1 -= sx;
        sx = 0;
    }
    if (sy < 0)
    {
        y1 -= sy;
        sy = 0;
    }
    x2 = std::min<int64_t>(x2, clip.x2);
    y2 = std::min<int64_t>(y2, clip.y2);
    if (sx + (x2 - x1) >= sourceWidth)
        x2 = x1 + sourceWidth - 1 - sx;
    if (sy + (y2 - y1) >= sourceHeight)
        y2 = y1 + sourceHeight - 1 - sy;

    destination = ZeRect{Saturate(x1), Saturate(y1), Saturate(x2), Saturate(y2)};
    sourcePosition = ZePoint{Saturate(sx), Saturate(sy)};
    return x1 <= x2 && y1 <= y2;
}

ZeKernelMask ZeKernelMask::Of(const ZeAlphaMask& mask) noexcept
{
    return Whole(mask.GetBytes(), mask.GetWidth(), mask.GetHeight());
}
