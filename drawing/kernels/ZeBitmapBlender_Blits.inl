// ZeBitmapBlender blit member bodies (masks, 1:1, tiles, rotation, stretching): included only by kernel sources.
#pragma once

#include "core/ZeColor.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeBlendOp.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <xmmintrin.h>

// [SECTION] Shared helpers: blending one sampled pixel, rounding, the samplers, the axis fitting
// [SECTION] AlphaMask, BitBlt, PatBlt
// [SECTION] RotatedBlt, StretchBltArc
// [SECTION] StretchBlt, StretchBltH, StretchBltV
// [SECTION] ZeBitmap forms and the dispatch-table helper

namespace ze::detail
{
// ---- Shared helpers ----

/// Blends a source pixel (its B, G, R; its alpha As) into dst with a = ((As + 1) x Ac) >> 8.
template <BlendMode Mode> ZE_FORCEINLINE void BlitOne(uint32_t& dst, uint32_t src, uint32_t callAlpha) noexcept
{
    dst = ZeBlendOp<Mode>::Apply(dst, src, ZeBlitAlpha(src >> 24, callAlpha));
}

/// The nearest int, the even one at a tie (the processor's default rounding), for any float whose
/// result fits an int; not-a-number gives INT_MIN, which every caller clamps.
ZE_FORCEINLINE int32_t RoundHalfEven(float v) noexcept
{
    return _mm_cvtss_si32(_mm_set_ss(v));
}

/// trunc(v) (toward zero) widened to 64 bits and saturated, so that a far-off or infinite value
/// cannot overflow the conversion; not-a-number gives 0.
inline int64_t TruncSaturated(float v) noexcept
{
    if (!(v == v))
        return 0;
    if (v >= 9.0e18f)
        return std::numeric_limits<int64_t>::max() / 2;
    if (v <= -9.0e18f)
        return std::numeric_limits<int64_t>::min() / 2;
    return static_cast<int64_t>(v);
}

/// An int64 brought into int32 range.
inline int32_t SaturateInt(int64_t v) noexcept
{
    return v < std::numeric_limits<int32_t>::min()   ? std::numeric_limits<int32_t>::min()
           : v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                     : static_cast<int32_t>(v);
}

/// p weighted 255 - w and q weighted w, per byte (alpha included): w = 0 and w = 255 are exact,
/// otherwise (q w + p (255 - w)) >> 8. Two bytes share one 32-bit multiply without carries.
ZE_FORCEINLINE uint32_t MixBytes(uint32_t p, uint32_t q, uint32_t w) noexcept
{
    if (w == 0)
        return p;
    if (w >= 255)
        return q;
    const uint32_t iw = 255 - w;
    const uint32_t rb = (((q & 0x00FF00FFu) * w + (p & 0x00FF00FFu) * iw) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((q >> 8) & 0x00FF00FFu) * w + ((p >> 8) & 0x00FF00FFu) * iw) & 0xFF00FF00u;
    return rb | ag;
}

/// A coordinate clamped into [0, last]; not-a-number gives 0. The samplers clamp so that no source
/// area outside the image is ever read and every weight stays within a byte.
ZE_FORCEINLINE float ClampPosition(float v, int32_t last) noexcept
{
    if (!(v >= 0.0f))
        return 0.0f;
    const float limit = static_cast<float>(last);
    return v > limit ? limit : v;
}

/// The cell start and 8-bit weight of a clamped position on an axis of size pixels (size >= 2):
/// cell = trunc(v), kept at size - 2 at most; weight = (v - cell) x 255 to the nearest int.
ZE_FORCEINLINE void LinearCell(float v, int32_t size, int32_t& cell, uint32_t& weight) noexcept
{
    int32_t c = static_cast<int32_t>(v);
    if (c >= size - 1)
        c = size - 2;
    cell = c;
    weight = static_cast<uint32_t>(RoundHalfEven((v - static_cast<float>(c)) * 255.0f));
}

/// The bilinear sample at (x, y) of a source at least 2 x 2: the 2 x 2 cell mixed along the rows,
/// then between them (ZeBitmap::SampleBilinear on a raw view, byte for byte).
ZE_FORCEINLINE uint32_t SampleBilinear(const ZeKernelSource& source, float x, float y) noexcept
{
    int32_t c, r;
    uint32_t wx, wy;
    LinearCell(ClampPosition(x, source.width - 1), source.width, c, wx);
    LinearCell(ClampPosition(y, source.height - 1), source.height, r, wy);
    const uint32_t* top = source.Row(r) + c;
    const uint32_t* bottom = top + source.stride;
    return MixBytes(MixBytes(top[0], top[1], wx), MixBytes(bottom[0], bottom[1], wx), wy);
}

/// The bilinear sample of a source one pixel wide or high: no mix in a direction of one pixel.
inline uint32_t SampleBilinearNarrow(const ZeKernelSource& source, float x, float y) noexcept
{
    int32_t c = 0, r = 0;
    uint32_t wx = 0, wy = 0;
    if (source.width > 1)
        LinearCell(ClampPosition(x, source.width - 1), source.width, c, wx);
    if (source.height > 1)
        LinearCell(ClampPosition(y, source.height - 1), source.height, r, wy);
    const uint32_t* top = source.Row(r) + c;
    const uint32_t topMix = source.width > 1 ? MixBytes(top[0], top[1], wx) : top[0];
    if (source.height == 1)
        return topMix;
    const uint32_t* bottom = top + source.stride;
    return MixBytes(topMix, source.width > 1 ? MixBytes(bottom[0], bottom[1], wx) : bottom[0], wy);
}

/// The bilinear sample at whole row r (0 <= r < height) and column position x: with a row weight of
/// 0 (or 255 from the row above on the last row) this is the mix of two pixels of row r.
ZE_FORCEINLINE uint32_t SampleBilinearInRow(const ZeKernelSource& source, int32_t r, float x) noexcept
{
    int32_t c;
    uint32_t wx;
    LinearCell(ClampPosition(x, source.width - 1), source.width, c, wx);
    const uint32_t* p = source.Row(r) + c;
    return MixBytes(p[0], p[1], wx);
}

/// The bilinear sample at whole column c and row position y (the mix of two pixels of column c).
ZE_FORCEINLINE uint32_t SampleBilinearInColumn(const ZeKernelSource& source, int32_t c, float y) noexcept
{
    int32_t r;
    uint32_t wy;
    LinearCell(ClampPosition(y, source.height - 1), source.height, r, wy);
    const uint32_t* p = source.Row(r) + c;
    return MixBytes(p[0], p[source.stride], wy);
}

/// The Catmull-Rom cubic through p1 (t = 0) and p2 (t = 1), in single precision.
ZE_FORCEINLINE float CatmullRom(float p0, float p1, float p2, float p3, float t) noexcept
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return p1 + t * 0.5f * (p2 - p0) + t2 * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) +
           t3 * (1.5f * (p1 - p2) + 0.5f * (p3 - p0));
}

ZE_FORCEINLINE float ClampTruncate(float value) noexcept
{
    if (value <= 0.0f)
        return 0.0f;
    if (value >= 255.0f)
        return 255.0f;
    return static_cast<float>(static_cast<int32_t>(value));
}

ZE_FORCEINLINE int32_t ClampIndex(int32_t v, int32_t last) noexcept
{
    return v < 0 ? 0 : v > last ? last : v;
}

/// The Catmull-Rom bicubic sample at (x, y) over the 4 x 4 neighbourhood, rows and columns clamped
/// into the source; each pass clamped to 0..255 and truncated (ZeBitmap::SampleBicubic on a raw view).
inline uint32_t SampleBicubic(const ZeKernelSource& source, float x, float y) noexcept
{
    const float fx = x == x ? (x < -2.0f ? -2.0f : x > source.width + 1.0f ? source.width + 1.0f : x) : 0.0f;
    const float fy = y == y ? (y < -2.0f ? -2.0f : y > source.height + 1.0f ? source.height + 1.0f : y) : 0.0f;
    const int32_t c = static_cast<int32_t>(fx);
    const int32_t r = static_cast<int32_t>(fy);
    float tx = fx - static_cast<float>(c);
    float ty = fy - static_cast<float>(r);
    tx = tx < 0.0f ? 0.0f : tx > 1.0f ? 1.0f : tx;
    ty = ty < 0.0f ? 0.0f : ty > 1.0f ? 1.0f : ty;

    int32_t columns[4];
    const uint32_t* rows[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        columns[i] = ClampIndex(c - 1 + i, source.width - 1);
        rows[i] = source.Row(ClampIndex(r - 1 + i, source.height - 1));
    }
    float across[4][4]; // [row][channel]
    for (int32_t j = 0; j < 4; ++j)
    {
        const uint32_t p0 = rows[j][columns[0]], p1 = rows[j][columns[1]];
        const uint32_t p2 = rows[j][columns[2]], p3 = rows[j][columns[3]];
        for (int32_t k = 0; k < 4; ++k)
        {
            const int shift = 8 * k;
            across[j][k] = ClampTruncate(
                CatmullRom(static_cast<float>(Channel(p0, shift)), static_cast<float>(Channel(p1, shift)),
                           static_cast<float>(Channel(p2, shift)), static_cast<float>(Channel(p3, shift)), tx));
        }
    }
    uint32_t result = 0;
    for (int32_t k = 0; k < 4; ++k)
    {
        const float v = ClampTruncate(CatmullRom(across[0][k], across[1][k], across[2][k], across[3][k], ty));
        result |= static_cast<uint32_t>(v) << (8 * k);
    }
    return result;
}

/// One axis of a stretch after fitting: target pixels first..last sample at start + i x step.
struct StretchAxis
{
    int32_t first;
    int32_t last;
    float start;
    float step;
};

/// Fits one axis of a stretch: the step from the target span t1..t2 onto the source span s1..s2,
/// then, in this order, the cut at the clip start (the source start moves along), a source
/// starting before the image (the target start moves to where it reaches column 0), the cut at the
/// clip end and a source ending at or past the image's end (the target end moves to where it
/// reaches the last column). Beyond that a span that lies wholly before or after the image is
/// emptied. False when nothing is left to draw. Single precision throughout.
inline bool FitStretchAxis(int32_t t1, int32_t t2, float s1, float s2, int32_t c1, int32_t c2, int32_t size,
                           StretchAxis& axis) noexcept
{
    const float step = t2 == t1 ? 0.0f : (s2 - s1) / static_cast<float>(static_cast<int64_t>(t2) - t1);
    const float inverse = step == 0.0f ? 0.0f : 1.0f / step;
    int64_t first = t1;
    int64_t last = t2;
    if (first < c1)
    {
        s1 = s1 + step * static_cast<float>(c1 - first);
        first = c1;
    }
    if (s1 < 0.0f)
    {
        first += TruncSaturated(-s1 * inverse);
        s1 = 0.0f;
    }
    if (last > c2)
    {
        s2 = s2 - step * static_cast<float>(last - c2);
        last = c2;
    }
    if (s2 >= static_cast<float>(size))
        last = first + TruncSaturated((static_cast<float>(size - 1) - s1) * inverse);
    // A span wholly left of (or right of) the image would otherwise sample its first (last) column.
    if (s2 < 0.0f || s1 > static_cast<float>(size - 1))
        return false;
    if (last < first)
        return false;
    axis.first = SaturateInt(first);
    axis.last = SaturateInt(last);
    axis.start = s1;
    axis.step = step;
    return true;
}

/// The finite, ordered source span a stretch needs: not-a-number and infinite corners draw nothing.
inline bool IsDrawableSpan(float s1, float s2) noexcept
{
    return std::isfinite(s1) && std::isfinite(s2) && s1 <= s2;
}

/// The rows (columns) first..last of a tiled source range lo..hi that lie inside an image of size
/// pixels; false when none does.
inline bool FitTiledRange(int32_t lo, int32_t hi, int32_t size, int32_t& first, int32_t& count) noexcept
{
    first = lo > 0 ? lo : 0;
    const int32_t last = hi < size - 1 ? hi : size - 1;
    if (last < first)
        return false;
    count = last - first + 1;
    return true;
}

/// (value mod divisor) in 0..divisor - 1 for any value (divisor > 0).
inline int32_t FloorMod(int64_t value, int32_t divisor) noexcept
{
    const int64_t r = value % divisor;
    return static_cast<int32_t>(r < 0 ? r + divisor : r);
}
} // namespace ze::detail

// ---- AlphaMask, BitBlt, PatBlt ----

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::AlphaMask(const ZeKernelTarget& target, ZeRect rect, const ZeKernelMask& mask,
                                      ZePoint maskPosition, const ZeColor& colour) noexcept
{
    if (mask.IsEmpty() || !target.ClipBlit(rect, mask.width, mask.height, maskPosition))
        return;
    const uint32_t src = colour.ToUInt32();
    const uint32_t colourAlpha = colour.a;
    const int32_t count = rect.x2 - rect.x1 + 1;
    for (int32_t y = rect.y1, my = maskPosition.y; y <= rect.y2; ++y, ++my)
    {
        uint32_t* out = target.Row(y) + rect.x1;
        const uint8_t* coverage = mask.Row(my) + maskPosition.x;
        for (int32_t i = 0; i < count; ++i)
            out[i] = ZeBlendOp<Mode>::Apply(out[i], src, ZeCoverageAlpha(colourAlpha, coverage[i]));
    }
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::BitBlt(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                   ZePoint sourcePosition, const ZeColor& colour) noexcept
{
    if (source.IsEmpty() || !target.ClipBlit(rect, source.width, source.height, sourcePosition))
        return;
    const int32_t count = rect.x2 - rect.x1 + 1;
    if constexpr (Mode == BlendMode::Copy)
    {
        // A block copy of all four bytes. Within one image, memmove and the row order (bottom up
        // when the target lies below the source) copy overlapping areas as if read first.
        const size_t bytes = static_cast<size_t>(count) * sizeof(uint32_t);
        const int32_t rows = rect.y2 - rect.y1 + 1;
        const bool bottomUp = reinterpret_cast<uintptr_t>(target.Row(rect.y1)) >
                              reinterpret_cast<uintptr_t>(source.Row(sourcePosition.y));
        for (int32_t j = 0; j < rows; ++j)
        {
            const int32_t k = bottomUp ? rows - 1 - j : j;
            std::memmove(target.Row(rect.y1 + k) + rect.x1, source.Row(sourcePosition.y + k) + sourcePosition.x, bytes);
        }
    }
    else
    {
        const uint32_t callAlpha = colour.a;
        for (int32_t y = rect.y1, sy = sourcePosition.y; y <= rect.y2; ++y, ++sy)
        {
            uint32_t* out = target.Row(y) + rect.x1;
            const uint32_t* in = source.Row(sy) + sourcePosition.x;
            for (int32_t i = 0; i < count; ++i)
                ze::detail::BlitOne<Mode>(out[i], in[i], callAlpha);
        }
    }
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::PatBlt(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                   ZeRect sourceRect, const ZeColor& colour, int32_t originX, int32_t originY) noexcept
{
    // The tile is the part of the source rectangle inside the source image; an empty tile draws nothing.
    if (source.IsEmpty())
        return;
    sourceRect.x1 = sourceRect.x1 > 0 ? sourceRect.x1 : 0;
    sourceRect.y1 = sourceRect.y1 > 0 ? sourceRect.y1 : 0;
    sourceRect.x2 = sourceRect.x2 < source.width - 1 ? sourceRect.x2 : source.width - 1;
    sourceRect.y2 = sourceRect.y2 < source.height - 1 ? sourceRect.y2 : source.height - 1;
    if (sourceRect.IsEmpty() || !target.ClipRect(rect))
        return;
    const int32_t tileWidth = sourceRect.x2 - sourceRect.x1 + 1;
    const int32_t tileHeight = sourceRect.y2 - sourceRect.y1 + 1;
    // The tile phase of the first drawn pixel; the pattern stays fixed to the origin.
    const int32_t startColumn = ze::detail::FloorMod(static_cast<int64_t>(rect.x1) - originX, tileWidth);
    int32_t row = ze::detail::FloorMod(static_cast<int64_t>(rect.y1) - originY, tileHeight);
    const uint32_t callAlpha = colour.a;
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
    {
        const uint32_t* tileRow = source.Row(sourceRect.y1 + row) + sourceRect.x1;
        uint32_t* out = target.Row(y) + rect.x1;
        uint32_t* const end = target.Row(y) + rect.x2 + 1;
        int32_t column = startColumn;
        while (out < end)
        {
            // One stretch of the tile row: from the current column to the tile's end or the row's end.
            const intptr_t run = tileWidth - column < end - out ? tileWidth - column : end - out;
            const uint32_t* in = tileRow + column;
            for (intptr_t i = 0; i < run; ++i)
                ze::detail::BlitOne<Mode>(out[i], in[i], callAlpha);
            out += run;
            column = 0;
        }
        if (++row == tileHeight)
            row = 0;
    }
}

// ---- RotatedBlt, StretchBltArc ----

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::RotatedBlt(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                       float sx1, float sy1, float sx2, float sy2, float angle,
                                       const ZeColor& colour) noexcept
{
    if (source.IsEmpty() || rect.x2 <= rect.x1 || rect.y2 <= rect.y1)
        return;
    const int32_t tx1 = rect.x1;
    const int32_t ty1 = rect.y1;
    const float kx = (sx2 - sx1) / static_cast<float>(static_cast<int64_t>(rect.x2) - rect.x1);
    const float ky = (sy2 - sy1) / static_cast<float>(static_cast<int64_t>(rect.y2) - rect.y1);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    if (!target.ClipRect(rect))
        return;
    const float mx = (sx1 + sx2) * 0.5f;
    const float my = (sy1 + sy2) * 0.5f;
    const float ou = sx1 - mx;
    const float ov = sy1 - my;
    // Points are accepted inside the source rectangle and inside the source image, so no pixel
    // outside either ever contributes (the sampler's cell stays inside the image).
    const float loX = sx1 > 0.0f ? sx1 : 0.0f;
    const float loY = sy1 > 0.0f ? sy1 : 0.0f;
    const float hiX = sx2 < static_cast<float>(source.width - 1) ? sx2 : static_cast<float>(source.width - 1);
    const float hiY = sy2 < static_cast<float>(source.height - 1) ? sy2 : static_cast<float>(source.height - 1);
    const bool linear = source.width >= 2 && source.height >= 2;
    const uint32_t callAlpha = colour.a;
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
    {
        const float v = ov + static_cast<float>(static_cast<int64_t>(y) - ty1) * ky;
        const float sv = s * v;
        const float cv = c * v;
        uint32_t* out = target.Row(y);
        for (int32_t x = rect.x1; x <= rect.x2; ++x)
        {
            const float u = ou + static_cast<float>(static_cast<int64_t>(x) - tx1) * kx;
            const float px = mx + c * u - sv;
            const float py = my + s * u + cv;
            if (!(px >= loX && px <= hiX && py >= loY && py <= hiY))
                continue;
            const uint32_t sample =
                linear ? ze::detail::SampleBilinear(source, px, py) : ze::detail::SampleBilinearNarrow(source, px, py);
            ze::detail::BlitOne<Mode>(out[x], sample, callAlpha);
        }
    }
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::StretchBltArc(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                          float sx1, float sy1, float sx2, float sy2, double angle1, double angle2,
                                          const ZeColor& colour) noexcept
{
    if (source.IsEmpty() || rect.IsEmpty() || !ze::detail::IsDrawableSpan(sx1, sx2) ||
        !ze::detail::IsDrawableSpan(sy1, sy2))
        return;
    // The sector's centre is the middle of the rectangle as passed; clipping never moves it.
    const double mx = (static_cast<double>(rect.x1) + rect.x2) / 2.0;
    const double my = (static_cast<double>(rect.y1) + rect.y2) / 2.0;
    ze::detail::StretchAxis ax, ay;
    if (!ze::detail::FitStretchAxis(rect.x1, rect.x2, sx1, sx2, target.clip.x1, target.clip.x2, source.width, ax) ||
        !ze::detail::FitStretchAxis(rect.y1, rect.y2, sy1, sy2, target.clip.y1, target.clip.y2, source.height, ay))
        return;
    const double lo = angle1 < angle2 ? angle1 : angle2;
    const double hi = angle1 < angle2 ? angle2 : angle1;
    const uint32_t callAlpha = colour.a;
    for (int32_t y = ay.first; y <= ay.last; ++y)
    {
        const int32_t sr = ze::detail::ClampIndex(
            static_cast<int32_t>(ay.start + static_cast<float>(y - ay.first) * ay.step), source.height - 1);
        const uint32_t* in = source.Row(sr);
        uint32_t* out = target.Row(y);
        const double dy = y - my;
        for (int32_t x = ax.first; x <= ax.last; ++x)
        {
            const double dx = x - mx;
            const double theta = std::fabs(dx) >= 1e-10 || std::fabs(dy) >= 1e-10 ? std::atan2(dy, dx) : 0.0;
            // The arc scale: 0 straight down, growing clockwise on screen, every direction in (0, 2 pi].
            const double phi = theta > 1.5707963267948966 ? theta - 1.5707963267948966 : theta + 4.71238898038469;
            if (!(lo <= phi && phi <= hi))
                continue;
            const int32_t sc = ze::detail::ClampIndex(
                static_cast<int32_t>(ax.start + static_cast<float>(x - ax.first) * ax.step), source.width - 1);
            ze::detail::BlitOne<Mode>(out[x], in[sc], callAlpha);
        }
    }
}

// ---- StretchBlt, StretchBltH, StretchBltV ----

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::StretchBlt(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                       float sx1, float sy1, float sx2, float sy2, const ZeColor& colour,
                                       int32_t filter) noexcept
{
    if (source.IsEmpty() || rect.IsEmpty() || !ze::detail::IsDrawableSpan(sx1, sx2) ||
        !ze::detail::IsDrawableSpan(sy1, sy2))
        return;
    ze::detail::StretchAxis ax, ay;
    if (!ze::detail::FitStretchAxis(rect.x1, rect.x2, sx1, sx2, target.clip.x1, target.clip.x2, source.width, ax) ||
        !ze::detail::FitStretchAxis(rect.y1, rect.y2, sy1, sy2, target.clip.y1, target.clip.y2, source.height, ay))
        return;
    const uint32_t callAlpha = colour.a;
    const int32_t lastColumn = source.width - 1;
    const int32_t lastRow = source.height - 1;
    if (source.width <= 1 || source.height <= 1 || filter == 0)
    {
        // Nearest; the rounded index is kept inside the image for positions within half a pixel
        // past its last column or row.
        for (int32_t j = 0, y = ay.first; y <= ay.last; ++j, ++y)
        {
            const int32_t sr =
                ze::detail::ClampIndex(ze::detail::RoundHalfEven(ay.start + static_cast<float>(j) * ay.step), lastRow);
            const uint32_t* in = source.Row(sr);
            uint32_t* out = target.Row(y);
            for (int32_t i = 0, x = ax.first; x <= ax.last; ++i, ++x)
            {
                const int32_t sc = ze::detail::ClampIndex(
                    ze::detail::RoundHalfEven(ax.start + static_cast<float>(i) * ax.step), lastColumn);
                ze::detail::BlitOne<Mode>(out[x], in[sc], callAlpha);
            }
        }
    }
    else if (filter == 1)
    {
        for (int32_t j = 0, y = ay.first; y <= ay.last; ++j, ++y)
        {
            const float fy = ay.start + static_cast<float>(j) * ay.step;
            uint32_t* out = target.Row(y);
            for (int32_t i = 0, x = ax.first; x <= ax.last; ++i, ++x)
                ze::detail::BlitOne<Mode>(
                    out[x], ze::detail::SampleBilinear(source, ax.start + static_cast<float>(i) * ax.step, fy),
                    callAlpha);
        }
    }
    else if (filter == 2)
    {
        for (int32_t j = 0, y = ay.first; y <= ay.last; ++j, ++y)
        {
            const float fy = ay.start + static_cast<float>(j) * ay.step;
            uint32_t* out = target.Row(y);
            for (int32_t i = 0, x = ax.first; x <= ax.last; ++i, ++x)
                ze::detail::BlitOne<Mode>(
                    out[x], ze::detail::SampleBicubic(source, ax.start + static_cast<float>(i) * ax.step, fy),
                    callAlpha);
        }
    }
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::StretchBltH(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                        float sx1, int32_t sy1, float sx2, int32_t sy2, const ZeColor& colour) noexcept
{
    if (source.IsEmpty() || rect.IsEmpty() || sy1 > sy2 || !ze::detail::IsDrawableSpan(sx1, sx2))
        return;
    const int32_t top = rect.y1; // the tiling is anchored to the unclipped top
    ze::detail::StretchAxis ax;
    int32_t firstRow, rowCount;
    if (!ze::detail::FitStretchAxis(rect.x1, rect.x2, sx1, sx2, target.clip.x1, target.clip.x2, source.width, ax) ||
        !ze::detail::FitTiledRange(sy1, sy2, source.height, firstRow, rowCount) || !target.ClipRect(rect))
        return;
    const bool linear = source.width >= 2 && source.height >= 2;
    const int32_t lastColumn = source.width - 1;
    const uint32_t callAlpha = colour.a;
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
    {
        const int32_t r = firstRow + ze::detail::FloorMod(static_cast<int64_t>(y) - top, rowCount);
        const uint32_t* in = source.Row(r);
        uint32_t* out = target.Row(y);
        if (linear)
        {
            for (int32_t i = 0, x = ax.first; x <= ax.last; ++i, ++x)
                ze::detail::BlitOne<Mode>(
                    out[x], ze::detail::SampleBilinearInRow(source, r, ax.start + static_cast<float>(i) * ax.step),
                    callAlpha);
        }
        else
        {
            for (int32_t i = 0, x = ax.first; x <= ax.last; ++i, ++x)
                ze::detail::BlitOne<Mode>(
                    out[x],
                    in[ze::detail::ClampIndex(ze::detail::RoundHalfEven(ax.start + static_cast<float>(i) * ax.step),
                                              lastColumn)],
                    callAlpha);
        }
    }
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::StretchBltV(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                        int32_t sx1, float sy1, int32_t sx2, float sy2, const ZeColor& colour) noexcept
{
    if (source.IsEmpty() || rect.IsEmpty() || sx1 > sx2 || !ze::detail::IsDrawableSpan(sy1, sy2))
        return;
    const int32_t left = rect.x1; // the tiling is anchored to the unclipped left edge
    ze::detail::StretchAxis ay;
    int32_t firstColumn, columnCount;
    if (!ze::detail::FitStretchAxis(rect.y1, rect.y2, sy1, sy2, target.clip.y1, target.clip.y2, source.height, ay) ||
        !ze::detail::FitTiledRange(sx1, sx2, source.width, firstColumn, columnCount) || !target.ClipRect(rect))
        return;
    const bool linear = source.width >= 2 && source.height >= 2;
    const int32_t lastRow = source.height - 1;
    const uint32_t callAlpha = colour.a;
    const int32_t startPhase = ze::detail::FloorMod(static_cast<int64_t>(rect.x1) - left, columnCount);
    for (int32_t j = 0, y = ay.first; y <= ay.last; ++j, ++y)
    {
        const float fy = ay.start + static_cast<float>(j) * ay.step;
        uint32_t* out = target.Row(y);
        int32_t phase = startPhase;
        if (linear)
        {
            for (int32_t x = rect.x1; x <= rect.x2; ++x)
            {
                ze::detail::BlitOne<Mode>(out[x], ze::detail::SampleBilinearInColumn(source, firstColumn + phase, fy),
                                          callAlpha);
                if (++phase == columnCount)
                    phase = 0;
            }
        }
        else
        {
            const uint32_t* in = source.Row(ze::detail::ClampIndex(ze::detail::RoundHalfEven(fy), lastRow));
            for (int32_t x = rect.x1; x <= rect.x2; ++x)
            {
                ze::detail::BlitOne<Mode>(out[x], in[firstColumn + phase], callAlpha);
                if (++phase == columnCount)
                    phase = 0;
            }
        }
    }
}

// ---- ZeBitmap forms ----

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::BitBlt(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, ZePoint sourcePosition,
                                   const ZeColor& colour) noexcept
{
    BitBlt(ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sourcePosition, colour);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::PatBlt(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, ZeRect sourceRect,
                                   const ZeColor& colour, int32_t originX, int32_t originY) noexcept
{
    PatBlt(ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sourceRect, colour, originX, originY);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::RotatedBlt(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, float sy1,
                                       float sx2, float sy2, float angle, const ZeColor& colour) noexcept
{
    RotatedBlt(ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sx1, sy1, sx2, sy2, angle, colour);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::StretchBltArc(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, float sy1,
                                          float sx2, float sy2, double angle1, double angle2,
                                          const ZeColor& colour) noexcept
{
    StretchBltArc(ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sx1, sy1, sx2, sy2, angle1, angle2,
                  colour);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::StretchBlt(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, float sy1,
                                       float sx2, float sy2, const ZeColor& colour, int32_t filter) noexcept
{
    StretchBlt(ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sx1, sy1, sx2, sy2, colour, filter);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::StretchBltH(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, int32_t sy1,
                                        float sx2, int32_t sy2, const ZeColor& colour) noexcept
{
    StretchBltH(ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sx1, sy1, sx2, sy2, colour);
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::StretchBltV(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, int32_t sx1, float sy1,
                                        int32_t sx2, float sy2, const ZeColor& colour) noexcept
{
    StretchBltV(ZeKernelTarget::Of(target), rect, ZeKernelSource::Of(source), sx1, sy1, sx2, sy2, colour);
}
