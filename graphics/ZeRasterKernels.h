// Shared stretch clipping and byte-plane kernels behind the bitmap and alpha-mask copies and blurs.
#pragma once

#include "core/ZeRect.h"

#include <cstdint>

namespace ze::detail
{

/// What remains of a stretched copy after clipping: destination columns x1..x2 and rows
/// y1..lastRow, source point of (x1, y1) and the steps per destination column and row.
struct ZeStretchSpan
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
bool ClipStretch(ZeRect& destination, const ZeRect& clip, int32_t sourceWidth, int32_t sourceHeight, float sx1,
                 float sy1, float sx2, float sy2, ZeStretchSpan& span) noexcept;

/// The nearest source index of a coordinate: rounded to the nearest integer (ties to even) and kept
/// inside 0..count - 1.
int32_t NearestIndex(float coordinate, int32_t count) noexcept;

/// A stretched copy between one-byte-per-pixel planes (rows of width bytes), the kernel of the mask
/// copies: clipped by ClipStretch, quality 0 (or a source one pixel wide or high) the nearest
/// source byte, any other quality the bilinear byte sample (SampleBytesBilinear); each written
/// value is (value + 1) * level >> 8.
void StretchCopyBytes(uint8_t* target, int32_t targetWidth, const ZeRect& clip, ZeRect& destination,
                      const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, float sx1, float sy1, float sx2,
                      float sy2, uint8_t level, int32_t quality) noexcept;

/// One horizontal box-blur pass of 2 * radius + 1 samples over a byte plane, source to target (both
/// width x height, distinct). Samples beyond a row's ends repeat its end bytes; each output is
/// rint(sum * (1.0 / (2 * radius + 1))). Radius 0 or less copies.
void BoxBlurBytesH(const uint8_t* source, uint8_t* target, int32_t width, int32_t height, int32_t radius) noexcept;
/// The vertical pass of BoxBlurBytesH, along the columns.
void BoxBlurBytesV(const uint8_t* source, uint8_t* target, int32_t width, int32_t height, int32_t radius) noexcept;

} // namespace ze::detail
