// ZeBitmapBlender line member bodies (integer and anti-aliased lines): included only by ZeBitmapBlender_Lines.cpp.
#pragma once

#include "core/ZeRect.h"
#include "drawing/kernels/ZeShapePlotter_Internal.h"
#include "drawing/kernels/ZeShapeWalk_Internal.h"
#include "graphics/ZeBitmap.h"

#include <cmath>

namespace ze::detail
{
/// The kernel view of a bitmap: its pixels, width as stride and its clip rectangle; a bitmap
/// without true-colour pixels gets an empty clip rectangle, so nothing is drawn into it.
inline ZeKernelTarget KernelTargetOf(ZeBitmap& bitmap) noexcept
{
    ZeKernelTarget target = ZeKernelTarget::Whole(bitmap.GetPixels(), bitmap.GetWidth(), bitmap.GetHeight());
    if (target.pixels != nullptr)
    {
        const ZeRect& clip = bitmap.GetClipRect();
        target.clip = ZeRect{clip.x1, clip.y1, clip.x2, clip.y2};
    }
    else
        target.clip = ZeRect{};
    return target;
}
} // namespace ze::detail

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::Line(const ZeKernelTarget& target, ZePoint p1, ZePoint p2, const ZeColor& colour) noexcept
{
    ze::detail::BlendPlotter<Mode> plot(target, colour);
    ze::detail::WalkLine(plot, target.clip, p1, p2);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::LineTo(ZeBitmap& target, const ZePoint& point, const ZeColor& colour) noexcept
{
    const ZePoint pen = target.GetPen();
    if (pen == point)
        return;
    const ZePoint to = point;
    Line(ze::detail::KernelTargetOf(target), pen, to, colour);
    target.SetPen(to);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::Line(const ZeKernelTarget& target, ZePointD& p1, ZePointD& p2,
                                 const ZeColor& colour) noexcept
{
    ze::detail::BlendPlotter<Mode> plot(target, colour);
    ze::detail::WalkLineD(plot, target.clip, p1, p2);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::LineToF(ZeBitmap& target, const ZePointD& point, const ZeColor& colour) noexcept
{
    const ZePointD pen = target.GetPenD();
    if (std::fabs(pen.x - point.x) < 1e-10 && std::fabs(pen.y - point.y) < 1e-10)
        return;
    ZePointD from = pen;
    ZePointD to = point;
    const ZePointD end = point;
    Line(ze::detail::KernelTargetOf(target), from, to, colour);
    target.SetPenD(end);
}
