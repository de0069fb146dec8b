// ZeKernelMaskTarget: the raw one-byte plane view (bytes, stride, clip rectangle) that the coverage-mask kernels write
// into.
#pragma once

#include "drawing/kernels/ZeKernelTarget.h"

#include <cstdint>

struct ZePoint;
struct ZeRect;

/// What a mask kernel needs of a one-byte-per-pixel image: the byte address, the row stride in
/// bytes and the clip rectangle, which must lie inside the image. The view owns nothing; an alpha
/// mask hands its bytes out as one of these. Used on one thread at a time.
struct ZeKernelMaskTarget
{
    uint8_t* pixels = nullptr;
    int32_t stride = 0;
    ZeRect clip;

    /// A view of a whole plane of width x height bytes, clipped to the plane.
    static ZeKernelMaskTarget Whole(uint8_t* pixels, int32_t width, int32_t height) noexcept
    {
        ZeKernelMaskTarget mask;
        mask.pixels = pixels;
        mask.stride = width;
        if (width > 0 && height > 0)
            mask.clip = ZeRect{0, 0, width - 1, height - 1};
        return mask;
    }

    /// Byte (x, y); the row offset is formed in 32-bit signed arithmetic, then widened.
    uint8_t& At(int32_t x, int32_t y) const noexcept { return pixels[static_cast<intptr_t>(y * stride + x)]; }
};

/// The filled shapes of the drawing kernels written as coverage bytes into a mask: each byte of the
/// shape is replaced (never blended) by ((alpha + 1) x coverage) >> 8, bytes outside the shape keep
/// their values, and nothing outside the clip rectangle is written. The pixels and coverage are
/// exactly those that ZeBitmapBlender's FillCircle and FillRoundRectangle hand to their blend
/// operation. Stateless; never allocates, never throws.
struct ZeMaskKernels
{
    ZeMaskKernels() = delete;

    /// The disc of ZeBitmapBlender<Mode>::FillCircle; a radius of 0 or less writes nothing.
    static void FillCircle(const ZeKernelMaskTarget& mask, const ZePoint& centre, int32_t radius,
                           uint8_t alpha) noexcept;

    /// The shape of ZeBitmapBlender<Mode>::FillRoundRectangle (x1 <= x2, y1 <= y2 expected); only
    /// the low byte of alpha counts.
    static void FillRoundRectangle(const ZeKernelMaskTarget& mask, const ZeRect& rect, int32_t radius,
                                   int32_t alpha) noexcept;
};
