// ZeBitmapBlender member bodies: included only by the kernel sources that instantiate them.
#pragma once

#include "core/ZeColor.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeBlendOp.h"
#include "drawing/kernels/ZeBlendRows.h"

#include <type_traits>

namespace ze::detail
{
/// Applies the mode's operation to count pixels step apart. The loop is instantiated three times,
/// for a = 255, a = 0 and any other a, so that the operation's tests of a fold away in the two
/// constant cases; the bytes written are the same in every copy. A row (step 1) of a mode with
/// vector row copies goes to blendFillRow when the processor has one.
template <BlendMode Mode>
ZE_FORCEINLINE void BlendRun(uint32_t* pixel, int32_t count, intptr_t step, uint32_t src, uint32_t a) noexcept
{
    if constexpr (kBlendRowMode<Mode>)
        if (step == 1 && blendFillRow(pixel, count, src, a, static_cast<int32_t>(Mode)))
            return;
    auto run = [=](auto alpha) noexcept
    {
        uint32_t* p = pixel;
        for (int32_t i = 0; i < count; ++i, p += step)
            *p = ZeBlendOp<Mode>::Apply(*p, src, alpha);
    };
    if (a == 255)
        run(std::integral_constant<uint32_t, 255>{});
    else if (a == 0)
        run(std::integral_constant<uint32_t, 0>{});
    else
        run(a);
}
} // namespace ze::detail

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::PutPixel(const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                                     int32_t coverage) noexcept
{
    uint32_t& pixel = target.At(x, y);
    pixel = ZeBlendOp<Mode>::Apply(pixel, colour.ToUInt32(), ZeCoverageAlpha(colour.a, coverage));
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::BlendPixel(const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                                       uint32_t& sourcePixel) noexcept
{
    const uint32_t a = ZeBlitAlpha(sourcePixel >> 24, colour.a);
    sourcePixel = (sourcePixel & 0x00FFFFFFu) | a << 24;
    uint32_t& pixel = target.At(x, y);
    pixel = ZeBlendOp<Mode>::Apply(pixel, sourcePixel, a);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::HLine(const ZeKernelTarget& target, int32_t x1, int32_t y, int32_t x2,
                                  const ZeColor& colour) noexcept
{
    if (y < target.clip.y1 || y > target.clip.y2)
        return;
    int32_t lo = x1 < x2 ? x1 : x2;
    int32_t hi = x1 < x2 ? x2 : x1;
    if (lo < target.clip.x1)
        lo = target.clip.x1;
    if (hi > target.clip.x2)
        hi = target.clip.x2;
    if (lo > hi)
        return;
    ze::detail::BlendRun<Mode>(target.Row(y) + lo, hi - lo + 1, 1, colour.ToUInt32(), ZeCoverageAlpha(colour.a, 255));
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::VLine(const ZeKernelTarget& target, int32_t x, int32_t y1, int32_t y2,
                                  const ZeColor& colour) noexcept
{
    if (x < target.clip.x1 || x > target.clip.x2)
        return;
    int32_t lo = y1 < y2 ? y1 : y2;
    int32_t hi = y1 < y2 ? y2 : y1;
    if (lo < target.clip.y1)
        lo = target.clip.y1;
    if (hi > target.clip.y2)
        hi = target.clip.y2;
    if (lo > hi)
        return;
    ze::detail::BlendRun<Mode>(&target.At(x, lo), hi - lo + 1, target.stride, colour.ToUInt32(),
                               ZeCoverageAlpha(colour.a, 255));
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::FillRectangle(const ZeKernelTarget& target, ZeRect& rect, const ZeColor& colour) noexcept
{
    target.ClipRect(rect);
    if (rect.x2 < rect.x1 || rect.y2 < rect.y1)
        return;
    const uint32_t src = colour.ToUInt32();
    const uint32_t a = ZeCoverageAlpha(colour.a, 255);
    if constexpr (kBlendRowMode<Mode>)
        if (blendFillRect(target.Row(rect.y1) + rect.x1, target.stride, rect.y2 - rect.y1 + 1, rect.x2 - rect.x1 + 1,
                          src, a, static_cast<int32_t>(Mode)))
            return;
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
        ze::detail::BlendRun<Mode>(target.Row(y) + rect.x1, rect.x2 - rect.x1 + 1, 1, src, a);
}
