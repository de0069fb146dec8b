// ZeKernelTarget: the raw pixel view (pixels, stride, size, clip rectangle) that the blend kernels draw into.
#pragma once

#include "core/ZeRect.h"

#include <cstdint>

class ZeBitmap;

/// What a blend kernel needs of a 32-bit target image: the pixel address, the row stride in pixels
/// (a bitmap's width), the size and the clip rectangle. A bitmap hands its pixels out as one of
/// these; the view owns nothing and is valid as long as the pixels are.
///
/// Pixels are 32-bit values with bytes B, G, R, A in memory. Kernels clip against the clip
/// rectangle only (never against width and height), so the clip rectangle must lie inside the
/// image; an empty image has the clip rectangle (0, 0, -1, -1). Used on one thread at a time.
struct ZeKernelTarget
{
    uint32_t* pixels = nullptr;
    int32_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;
    ZeRect clip;

    /// A view of a whole image whose rows are width pixels apart, clipped to the image.
    static ZeKernelTarget Whole(uint32_t* pixels, int32_t width, int32_t height) noexcept
    {
        ZeKernelTarget target;
        target.pixels = pixels;
        target.stride = width;
        target.width = width;
        target.height = height;
        if (width > 0 && height > 0)
            target.clip = ZeRect{0, 0, width - 1, height - 1};
        return target;
    }

    /// Pixel (x, y); the row offset is formed in 32-bit signed arithmetic, then widened.
    uint32_t& At(int32_t x, int32_t y) const noexcept { return pixels[static_cast<intptr_t>(y * stride + x)]; }

    /// The first pixel of row y.
    uint32_t* Row(int32_t y) const noexcept { return pixels + static_cast<intptr_t>(y * stride); }

    /// Cuts the rectangle in place to the clip rectangle; returns false when nothing is left.
    bool ClipRect(ZeRect& rect) const noexcept
    {
        if (rect.x1 < clip.x1)
            rect.x1 = clip.x1;
        if (rect.y1 < clip.y1)
            rect.y1 = clip.y1;
        if (rect.x2 > clip.x2)
            rect.x2 = clip.x2;
        if (rect.y2 > clip.y2)
            rect.y2 = clip.y2;
        return rect.x1 <= rect.x2 && rect.y1 <= rect.y2;
    }

    // ---- Blits ----

    /// A view of a true-colour bitmap's pixels with its clip rectangle; the empty view (nothing
    /// drawn) for an empty or palette-mode bitmap. Does not mark the bitmap modified.
    static ZeKernelTarget Of(ZeBitmap& bitmap) noexcept;

    /// Clips a 1:1 copy of a sourceWidth x sourceHeight image, read from sourcePosition onwards, into
    /// destination: the rectangle is cut to the clip rectangle and to what the source holds right of
    /// and below the position, and the position moves with the rectangle's top-left corner (ZeImage's
    /// ClipBlit on raw sizes, in 64-bit arithmetic). Returns false when nothing is left; otherwise the
    /// rectangle lies inside the clip rectangle and the source area of the same size inside the source.
    bool ClipBlit(ZeRect& destination, int32_t sourceWidth, int32_t sourceHeight,
                  ZePoint& sourcePosition) const noexcept;
};
