// ZeBitmapBlender triangle and polygon member bodies: included only by ZeBitmapBlender_Polygons.cpp.
#pragma once

#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "drawing/kernels/ZePolygonFill_Internal.h"
#include "drawing/kernels/ZeShapePlotter_Internal.h"

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::FillPolygonEdges(const ZeKernelTarget& target, ZeAlignedArray<ZePolygonEdge, 0>& edges,
                                             const ZeColor& colour)
{
    ze::detail::BlendPlotter<Mode> plot(target, colour);
    ze::detail::FillEdges(plot, target.clip, edges);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::FillTriangle(const ZeKernelTarget& target, const ZePoint* points, const ZeColor& colour)
{
    ZeAlignedArray<ZePolygonEdge, 0> edges;
    ze::detail::BuildEdges(edges, 3, [&](int32_t i) { return points[i]; });
    const ZeColor copy = colour;
    FillPolygonEdges(target, edges, copy);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::FillPolygon(const ZeKernelTarget& target, const ZeArray<ZePoint>& points,
                                        const ZePoint& offset, const ZeColor& colour)
{
    ZeAlignedArray<ZePolygonEdge, 0> edges;
    const ZePoint* items = points.Items();
    const ZePoint shift = offset;
    ze::detail::BuildEdges(edges, points.Count(),
                           [&](int32_t i)
                           {
                               return ZePoint{ze::detail::SaturateToInt32(int64_t{items[i].x} + shift.x),
                                              ze::detail::SaturateToInt32(int64_t{items[i].y} + shift.y)};
                           });
    const ZeColor copy = colour;
    FillPolygonEdges(target, edges, copy);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::FillPolygon(const ZeKernelTarget& target, const ZeArray<ZePointD>& points,
                                        const ZePoint& offset, const ZeColor& colour)
{
    const int32_t n = points.Count();
    const ZePointD* items = points.Items();
    // Every point is converted first, so that a point that is not a number refuses the polygon.
    std::unique_ptr<ZePoint[]> pixels(new ZePoint[static_cast<size_t>(n > 0 ? n : 0)]);
    for (int32_t i = 0; i < n; ++i)
        if (!ze::detail::ToPixel(items[i].x, offset.x, pixels[i].x) ||
            !ze::detail::ToPixel(items[i].y, offset.y, pixels[i].y))
            return;
    ZeAlignedArray<ZePolygonEdge, 0> edges;
    ze::detail::BuildEdges(edges, n, [&](int32_t i) { return pixels[i]; });
    const ZeColor copy = colour;
    FillPolygonEdges(target, edges, copy);
}
