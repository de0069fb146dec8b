// ZePolygonEdge: one non-horizontal edge of a triangle or polygon, as the scan converter consumes it.
#pragma once

#include <cstdint>

/// An edge of a polygon outline, stored from its upper end (smaller y) to its lower end. Records
/// built by ZeBitmapBlender's FillTriangle and FillPolygon always have y1 < y2, xFixed = x1 x 65536
/// and direction +1 (the outline runs down along the edge) or -1 (it runs up). xFixed is the x of
/// the edge in 16.16 fixed point; it is held in 64 bits so that every 32-bit x is exact. A value.
struct ZePolygonEdge
{
    int64_t xFixed = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    int32_t direction = 0;

    bool operator==(const ZePolygonEdge&) const = default;
};
