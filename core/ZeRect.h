// ZeRect, ZeRectD, ZePoint, ZePointD: the geometry records passed by value to images and drawers.
#pragma once

#include <cstdint>

/// An integer point in pixels. A plain value.
struct ZePoint
{
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const ZePoint&) const = default;
};

/// A point with double coordinates. A plain value.
struct ZePointD
{
    double x = 0.0;
    double y = 0.0;

    bool operator==(const ZePointD&) const = default;
};

/// An integer rectangle with inclusive corners: (x1, y1) is its first pixel and (x2, y2) its last,
/// so its width is x2 - x1 + 1. It is empty when x2 < x1 or y2 < y1; the canonical empty rectangle
/// is (0, 0)-(-1, -1). A plain value.
struct ZeRect
{
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = -1;
    int32_t y2 = -1;

    /// The rectangle from (0, 0) to (width - 1, height - 1); empty for a non-positive size.
    static constexpr ZeRect FromSize(int32_t width, int32_t height) noexcept
    {
        return width > 0 && height > 0 ? ZeRect{0, 0, width - 1, height - 1} : ZeRect{};
    }

    constexpr bool IsEmpty() const noexcept { return x2 < x1 || y2 < y1; }
    /// x2 - x1 + 1 (zero or negative when empty).
    constexpr int32_t GetWidth() const noexcept { return x2 - x1 + 1; }
    /// y2 - y1 + 1 (zero or negative when empty).
    constexpr int32_t GetHeight() const noexcept { return y2 - y1 + 1; }
    constexpr bool Contains(int32_t x, int32_t y) const noexcept { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }

    /// Cuts the segment p-q to this rectangle (Cohen-Sutherland, integer). Afterwards p has the
    /// smaller x (equal x keep their order); an end outside is moved along the segment onto the
    /// edge it crossed, its other coordinate truncated toward zero. Returns false (points then
    /// meaningless) when the rectangle is empty or the segment misses it. Products are exact for
    /// any 32-bit input.
    bool ClipLine(ZePoint& p, ZePoint& q) const noexcept;

    /// Fits corners of cornerSize into this rectangle at scale. When the rectangle holds two corners
    /// in each direction (width x2 - x1 + 1) and scale is 1 (within 1e-10), nothing changes and
    /// scaled is false. Otherwise scaled is true, the scale is lowered to (x2 - x1) / (2 cx) and
    /// (y2 - y1) / (2 cy) where those corners are positive, and the corner size is multiplied by
    /// it, truncated toward zero (saturated; a NaN scale gives corners of 0). Returns the scale.
    double FitCorners(ZePoint& cornerSize, double scale, bool& scaled) const noexcept;

    bool operator==(const ZeRect&) const = default;
};

/// A rectangle with double corners (x1, y1)-(x2, y2). A plain value.
struct ZeRectD
{
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;

    /// Cuts the segment p-q to this closed rectangle. Returns false, changing nothing, when the
    /// rectangle is not wider and higher than 1e-10; otherwise p gets the smaller x (equal x keep
    /// their order), and false means the segment misses the rectangle. The points must be finite.
    bool ClipLine(ZePointD& p, ZePointD& q) const noexcept;

    bool operator==(const ZeRectD&) const = default;
};
