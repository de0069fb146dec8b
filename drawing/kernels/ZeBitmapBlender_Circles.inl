// ZeBitmapBlender circle member bodies (outline and filled disc): included only by ZeBitmapBlender_Circles.cpp.
#pragma once

#include "core/ZeRect.h"
#include "drawing/kernels/ZeShapePlotter_Internal.h"
#include "drawing/kernels/ZeShapeWalk_Internal.h"

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::Circle(const ZeKernelTarget& target, const ZePoint& centre, int32_t radius,
                                   const ZeColor& colour) noexcept
{
    ze::detail::BlendPlotter<Mode> plot(target, colour);
    ze::detail::WalkCircle(plot, target.clip, centre.x, centre.y, radius);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::FillCircle(const ZeKernelTarget& target, const ZePoint& centre, int32_t radius,
                                       const ZeColor& colour) noexcept
{
    ze::detail::BlendPlotter<Mode> plot(target, colour);
    ze::detail::WalkDisc(plot, target.clip, centre.x, centre.y, radius);
}
