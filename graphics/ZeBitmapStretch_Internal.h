// Clipping of ZeBitmap::StretchCopy, shared with its tests.
#pragma once

#include "core/ZeRect.h"

#include <cstdint>

namespace ze::detail
{

/// What remains of a stretched copy after clipping: destination columns x1..x2 and rows
/// y1..lastRow, source point of (x1, y1) and the steps per destination column and row.
struct BitmapStretchSpan
{
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = -1;
    int32_t lastRow = -1;
    float sx1 = 0.0f;
    float sy1 = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
};

/// Clips a stretched copy of the source rectangle (sx1, sy1)-(sx2, sy2) of a sourceWidth x
/// sourceHeight image onto the inclusive destination rectangle: to the destination's clip rectangle,
/// to source coordinates from 0 and to the source's size. Writes the clipped x1, y1 and x2 back into
/// destination (y2 is left as given). Returns false when nothing is left to write. Non-finite
/// coordinates and an empty source leave nothing. Arithmetic is wide enough that no input overflows.
bool ClipBitmapStretch(ZeRect& destination, const ZeRect& clip, int32_t sourceWidth, int32_t sourceHeight, float sx1,
                       float sy1, float sx2, float sy2, BitmapStretchSpan& span) noexcept;

} // namespace ze::detail
