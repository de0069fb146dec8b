// ZeRoundRectShape: distances and border directions of a rounded rectangle, for shading bitmaps.
#pragma once

#include <cstdint>

/// A rounded rectangle of whole pixels: left, top, width, height and the corner radius. Answers how
/// far a pixel lies inside the border and which way the nearest border is; the bevel and shape
/// processing of bitmaps shade pixels by these. A plain value; nothing throws.
struct ZeRoundRectShape
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t radius = 0;

    /// The distance of pixel (x, y) to the border: in the corner squares, the radius minus the
    /// distance to the corner circle's centre (negative outside the rounding); elsewhere the distance
    /// to the nearest edge row or column.
    double GetEdgeDistance(int32_t x, int32_t y) const noexcept;
    /// The offset from pixel (x, y) toward the border: from the corner circle's centre in the corner
    /// squares, otherwise straight toward the nearer edge (horizontal when both are as near).
    void GetOutwardVector(int32_t x, int32_t y, float& dx, float& dy) const noexcept;
};
