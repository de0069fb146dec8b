// ZeBitmapBlender round-rectangle member bodies (filled and outlined): included only by ZeBitmapBlender_RoundRects.cpp.
#pragma once

#include "core/ZeRect.h"
#include "drawing/kernels/ZeShapePlotter_Internal.h"
#include "drawing/kernels/ZeShapeWalk_Internal.h"

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::FillRoundRectangle(const ZeKernelTarget& target, const ZeRect& rect, int32_t radius,
                                               const ZeColor& colour) noexcept
{
    ze::detail::BlendPlotter<Mode> plot(target, colour);
    ze::detail::WalkFilledRoundRect(plot, target.clip, ze::detail::MakeRoundRectFrame(rect, radius));
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::RoundRectangle(const ZeKernelTarget& target, const ZeRect& rect, int32_t radius,
                                           const ZeColor& colour) noexcept
{
    ze::detail::BlendPlotter<Mode> plot(target, colour);
    ze::detail::WalkOutlinedRoundRect(plot, target.clip, ze::detail::MakeRoundRectFrame(rect, radius));
}
