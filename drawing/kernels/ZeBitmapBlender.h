// ZeBitmapBlender: the per-blend-mode kernels of the software drawer and their dispatch by mode.
#pragma once

#include "drawing/kernels/ZeBlendModes.h"
#include "drawing/kernels/ZeKernelTarget.h"

#include <cstdint>

struct ZeColor;

/// The kernels of one blend mode: every member applies ZeBlendOp<Mode> (drawing/kernels/ZeBlendOp.h)
/// to the pixels it reaches, so the mode is chosen once per call and never per pixel. All members
/// are static and stateless; they clip to the target's clip rectangle (PutPixel and BlendPixel
/// leave clipping to their caller), run on the caller's thread, never allocate and never throw.
/// The caller owns the target's pixels for the duration of a call; colours are only read.
///
/// Member bodies live in ZeBitmapBlender.inl and are instantiated for all 26 modes in the kernel
/// sources; other code calls the instances, or ZeBlendKernels to pick one by a mode number.
template <BlendMode Mode> class ZeBitmapBlender
{
public:
    ZeBitmapBlender() = delete;

    /// The coverage operation: pixel (x, y), which the caller has clipped, gets the mode's
    /// operation with the effective alpha ((A + 1) x (coverage & 255)) >> 8.
    static void PutPixel(const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                         int32_t coverage) noexcept;

    /// The one-pixel blit form: a = ((As + 1) x Ac) >> 8 from the source pixel's alpha As and the
    /// colour's alpha Ac (its only byte read); a is written into the source pixel's alpha byte, and
    /// pixel (x, y), which the caller has clipped, gets the mode's operation with the source's B, G, R.
    static void BlendPixel(const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                           uint32_t& sourcePixel) noexcept;

    /// Row y from x1 to x2, both included, the ends in either order, at full coverage.
    static void HLine(const ZeKernelTarget& target, int32_t x1, int32_t y, int32_t x2, const ZeColor& colour) noexcept;

    /// Column x from y1 to y2, both included, the ends in either order, at full coverage.
    static void VLine(const ZeKernelTarget& target, int32_t x, int32_t y1, int32_t y2, const ZeColor& colour) noexcept;

    /// Every pixel of the rectangle (x1 <= x2, y1 <= y2 expected; corners are not reordered) at full
    /// coverage, row by row. The rectangle is clipped in place and keeps the clipped corners.
    static void FillRectangle(const ZeKernelTarget& target, ZeRect& rect, const ZeColor& colour) noexcept;
};

#define ZE_BLEND_EXTERN_TEMPLATE(value, name) extern template class ZeBitmapBlender<BlendMode::name>;
ZE_BLEND_MODES(ZE_BLEND_EXTERN_TEMPLATE)
#undef ZE_BLEND_EXTERN_TEMPLATE

/// Picks the ZeBitmapBlender instance by a mode number (the drawer's dispatch). A mode outside
/// 1 to 26 draws nothing. Same contracts as the members of the same name.
struct ZeBlendKernels
{
    ZeBlendKernels() = delete;

    static void PutPixel(int32_t mode, const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                         int32_t coverage) noexcept;
    static void BlendPixel(int32_t mode, const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                           uint32_t& sourcePixel) noexcept;
    static void HLine(int32_t mode, const ZeKernelTarget& target, int32_t x1, int32_t y, int32_t x2,
                      const ZeColor& colour) noexcept;
    static void VLine(int32_t mode, const ZeKernelTarget& target, int32_t x, int32_t y1, int32_t y2,
                      const ZeColor& colour) noexcept;
    static void FillRectangle(int32_t mode, const ZeKernelTarget& target, ZeRect& rect,
                              const ZeColor& colour) noexcept;
};
