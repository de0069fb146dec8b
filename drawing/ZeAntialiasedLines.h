// Line rasterisers that write straight into a ZeBitmap: the two-pixel anti-aliased integer line that builds up
// the alpha channel, and the additive splat line and polyline of double points.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeForward.h"
#include "core/ZeRect.h"

#include <cstdint>

class ZeBitmap;

/// The colour of DrawAntialiasedLine and the alpha-channel level it writes at full coverage.
struct ZeAntialiasedLineColor
{
    ZeColor color;
    uint8_t level = 255;
};

/// Draws p1 to p2 inclusive, clipped to the bitmap's clip rectangle: a Bresenham walk whose pixels
/// get ZeBitmap::BlendPixel with coverage 255 - c and, where the ideal line lies c / 256 of a pixel
/// aside, the neighbour across the minor axis coverage c. Every touched pixel's alpha byte rises to
/// at least ((level + 1) x coverage) / 256; it never falls. The end pixel gets full coverage.
/// A true-colour bitmap; an empty or palette-mode one is left alone.
void DrawAntialiasedLine(ZeBitmap& bitmap, ZePoint p1, ZePoint p2, const ZeAntialiasedLineColor& color) noexcept;

/// Walks from p1 toward p2 (ordered by x after clipping to the clip rectangle) in unit steps and
/// splats each step onto its four pixels with ZeBitmap::AddPixel, weights by the fractions. Points
/// with a coordinate that is not finite draw nothing.
void DrawSplatLine(ZeBitmap& bitmap, ZePointD p1, ZePointD p2, const ZeColor& color) noexcept;

/// DrawSplatLine through the points shifted by offset, skipping points within 1e-10 of the pen (the
/// bitmap's double pen, left at the last point drawn). Fewer than 2 points draw nothing.
void DrawSplatPolyline(ZeBitmap& bitmap, const ZeArray<ZePointD>& points, ZePoint offset,
                       const ZeColor& color) noexcept;
