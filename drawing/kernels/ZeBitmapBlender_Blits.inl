// ZeBitmapBlender blit member bodies (masks, 1:1, tiles, rotation, stretching): included only by kernel sources.
#pragma once

#include "core/ZeColor.h"
#include "drawing/kernels/ZeArcRuns.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeBlendOp.h"
#include "drawing/kernels/ZeBlitHelpers_Internal.h"
#include "graphics/ZeBitmapRows.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// [SECTION] AlphaMask, BitBlt, PatBlt
// [SECTION] RotatedBlt, StretchBltArc
// [SECTION] StretchBlt, StretchBltH, StretchBltV
// [SECTION] ZeBitmap forms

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
    if constexpr (kBlendRowMode<Mode>)
        if (blendMaskRect(target.Row(rect.y1) + rect.x1, target.stride, mask.Row(maskPosition.y) + maskPosition.x,
                          mask.stride, rect.y2 - rect.y1 + 1, count, src, colourAlpha, static_cast<int32_t>(Mode)))
            return;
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
        if constexpr (kBlendRowMode<Mode>)
        {
            // Areas that share no address take all rows in one call.
            const int32_t rows = rect.y2 - rect.y1 + 1;
            uint32_t* out = target.Row(rect.y1) + rect.x1;
            const uint32_t* in = source.Row(sourcePosition.y) + sourcePosition.x;
            const uint32_t* outEnd = target.Row(rect.y2) + rect.x2 + 1;
            const uint32_t* inEnd = source.Row(sourcePosition.y + rows - 1) + sourcePosition.x + count;
            const auto address = [](const uint32_t* p) { return reinterpret_cast<uintptr_t>(p); };
            if ((address(outEnd) <= address(in) || address(inEnd) <= address(out)) &&
                blendBlitRect(out, target.stride, in, source.stride, rows, count, callAlpha,
                              static_cast<int32_t>(Mode)))
                return;
        }
        for (int32_t y = rect.y1, sy = sourcePosition.y; y <= rect.y2; ++y, ++sy)
            ze::detail::BlitRow<Mode>(target.Row(y) + rect.x1, source.Row(sy) + sourcePosition.x, count, callAlpha);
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
            ze::detail::BlitRow<Mode>(out, tileRow + column, static_cast<int32_t>(run), callAlpha);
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
    if (linear && !ze::detail::SharesPixels(target, source) &&
        static_cast<int64_t>(source.stride) * source.height < (int64_t{1} << 31))
    {
        // The source points of a row piece, then all their samples at once; each run of points inside
        // the source rectangle is blended as one blit row. The same points, samples and blends as
        // pixel by pixel.
        float xs[ze::detail::kSampleChunk], ys[ze::detail::kSampleChunk];
        uint32_t samples[ze::detail::kSampleChunk];
        for (int32_t y = rect.y1; y <= rect.y2; ++y)
        {
            const float v = ov + static_cast<float>(static_cast<int64_t>(y) - ty1) * ky;
            const float sv = s * v;
            const float cv = c * v;
            uint32_t* out = target.Row(y);
            for (int32_t x0 = rect.x1; x0 <= rect.x2; x0 += ze::detail::kSampleChunk)
            {
                const int32_t n =
                    rect.x2 - x0 + 1 < ze::detail::kSampleChunk ? rect.x2 - x0 + 1 : ze::detail::kSampleChunk;
                for (int32_t i = 0; i < n; ++i)
                {
                    const float u = ou + static_cast<float>(static_cast<int64_t>(x0 + i) - tx1) * kx;
                    xs[i] = mx + c * u - sv;
                    ys[i] = my + s * u + cv;
                }
                bilinearPoints(samples, n, xs, ys, source.pixels, source.stride, source.width, source.height);
                auto inside = [&](int32_t i) { return xs[i] >= loX && xs[i] <= hiX && ys[i] >= loY && ys[i] <= hiY; };
                for (int32_t i = 0; i < n;)
                {
                    if (!inside(i))
                    {
                        ++i;
                        continue;
                    }
                    int32_t j = i + 1;
                    while (j < n && inside(j))
                        ++j;
                    ze::detail::BlitRow<Mode>(out + x0 + i, samples + i, j - i, callAlpha);
                    i = j;
                }
            }
        }
        return;
    }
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

namespace ze::detail
{
/// The body of both StretchBltArc forms: for each row of the fitted area, forRuns(y, draw) calls
/// draw(first, last) for the row's runs of pixels inside the sector, left to right; the runs are
/// sampled into a buffer and blended as blit rows, unless the target and the source share pixels
/// (then pixel by pixel, reading what earlier pixels wrote) or the columns map one to one (then
/// blended straight from the source rows, the pieces of all rows gathered into few calls of the row
/// kernel: a sector's rows are short).
template <BlendMode Mode, class ForRuns>
void StretchArcRows(const ZeKernelTarget& target, const ZeKernelSource& source, const FittedAxis& ax,
                    const FittedAxis& ay, uint32_t callAlpha, ForRuns forRuns) noexcept
{
    const bool buffered = !SharesPixels(target, source);
    auto column = [&](int32_t x) {
        return ClampIndex(static_cast<int32_t>(ax.start + static_cast<float>(x - ax.first) * ax.step),
                          source.width - 1);
    };
    auto row = [&](int32_t y) {
        return ClampIndex(static_cast<int32_t>(ay.start + static_cast<float>(y - ay.first) * ay.step),
                          source.height - 1);
    };
    auto sourceRow = [&](int32_t y) { return source.Row(row(y)); };
    // Columns one to one: a step of 1 from a whole column, every position exact in single precision
    // and none clamped.
    const bool direct = buffered && ax.step == 1.0f && static_cast<float>(column(ax.first)) == ax.start &&
                        static_cast<int64_t>(column(ax.first)) + (ax.last - ax.first) < (int64_t{1} << 24) &&
                        column(ax.last) - column(ax.first) == ax.last - ax.first;
    const int32_t shift = column(ax.first) - ax.first; // source column - target column when direct
    if constexpr (kBlendRowMode<Mode>)
    {
        if (direct)
        {
            constexpr int32_t kPieces = 128;
            ZeBlitRun pieces[kPieces];
            int32_t count = 0;
            auto flush = [&]()
            {
                if (count > 0 && !blendBlitRuns(pieces, count, callAlpha, static_cast<int32_t>(Mode)))
                    for (int32_t k = 0; k < count; ++k)
                        BlitRow<Mode>(pieces[k].out, pieces[k].in, pieces[k].count, callAlpha);
                count = 0;
            };
            // Rows one to one as well (as for the columns): the source row steps with the target row.
            const int32_t firstRow = row(ay.first);
            const bool rowsDirect = ay.step == 1.0f && static_cast<float>(firstRow) == ay.start &&
                                    static_cast<int64_t>(firstRow) + (ay.last - ay.first) < source.height &&
                                    static_cast<int64_t>(firstRow) + (ay.last - ay.first) < (int64_t{1} << 24);
            const uint32_t* in = source.Row(firstRow) + shift;
            uint32_t* out = target.Row(ay.first);
            for (int32_t y = ay.first; y <= ay.last; ++y, out += target.stride)
            {
                if (!rowsDirect)
                    in = sourceRow(y) + shift;
                forRuns(y,
                        [&](int32_t x, int32_t last)
                        {
                            if (count == kPieces)
                                flush();
                            pieces[count++] = ZeBlitRun{out + x, in + x, last - x + 1};
                        });
                if (rowsDirect)
                    in += source.stride;
            }
            flush();
            return;
        }
    }
    uint32_t samples[kSampleChunk];
    for (int32_t y = ay.first; y <= ay.last; ++y)
    {
        const uint32_t* in = sourceRow(y);
        uint32_t* out = target.Row(y);
        auto sampleAt = [&](int32_t x) { return in[column(x)]; };
        forRuns(y,
                [&](int32_t x, int32_t last)
                {
                    // The modes with row kernels never come here with direct columns (they return
                    // above): only the others compile this branch.
                    if (!kBlendRowMode<Mode> && direct)
                        BlitRow<Mode>(out + x, in + (shift + x), last - x + 1, callAlpha);
                    else if (!buffered)
                        for (; x <= last; ++x)
                            BlitOne<Mode>(out[x], sampleAt(x), callAlpha);
                    else
                        while (x <= last)
                        {
                            const int32_t n = last - x + 1 < kSampleChunk ? last - x + 1 : kSampleChunk;
                            for (int32_t i = 0; i < n; ++i)
                                samples[i] = sampleAt(x + i);
                            BlitRow<Mode>(out + x, samples, n, callAlpha);
                            x += n;
                        }
                });
    }
}
} // namespace ze::detail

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
    ze::detail::FittedAxis ax, ay;
    if (!ze::detail::FitStretchAxis(rect.x1, rect.x2, sx1, sx2, target.clip.x1, target.clip.x2, source.width, ax) ||
        !ze::detail::FitStretchAxis(rect.y1, rect.y2, sy1, sy2, target.clip.y1, target.clip.y2, source.height, ay))
        return;
    const double lo = angle1 < angle2 ? angle1 : angle2;
    const double hi = angle1 < angle2 ? angle2 : angle1;
    // Each row's runs of pixels inside the sector are found at once, pixel by pixel by InArc when the
    // area lies too far from the centre for that.
    const ze::detail::ArcRowRuns arc(mx, my, lo, hi);
    const bool byRuns = arc.Covers(ax.first, ax.last, ay.first, ay.last);
    ze::detail::StretchArcRows<Mode>(target, source, ax, ay, colour.a,
                                     [&](int32_t y, auto&& draw)
                                     {
                                         if (byRuns)
                                         {
                                             int32_t runs[4];
                                             const int32_t count = arc.Find(y, ax.first, ax.last, runs);
                                             for (int32_t k = 0; k < count; ++k)
                                                 draw(runs[2 * k], runs[2 * k + 1]);
                                             return;
                                         }
                                         const double dy = y - my;
                                         for (int32_t x = ax.first; x <= ax.last;)
                                         {
                                             if (!ze::detail::InArc(x - mx, dy, lo, hi))
                                             {
                                                 ++x;
                                                 continue;
                                             }
                                             const int32_t start = x;
                                             while (x < ax.last && ze::detail::InArc(x + 1 - mx, dy, lo, hi))
                                                 ++x;
                                             draw(start, x);
                                             ++x;
                                         }
                                     });
}

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::StretchBltArc(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                          float sx1, float sy1, float sx2, float sy2, const ZeArcRuns& runs,
                                          double angle1, double angle2, const ZeColor& colour) noexcept
{
    const int64_t width = static_cast<int64_t>(rect.x2) - rect.x1 + 1;
    const int64_t height = static_cast<int64_t>(rect.y2) - rect.y1 + 1;
    ze::detail::FittedAxis ax, ay;
    const bool fits = !rect.IsEmpty() && width <= INT32_MAX && height <= INT32_MAX &&
                      runs.Fits(static_cast<int32_t>(width), static_cast<int32_t>(height), angle1, angle2);
    // Without runs of this rectangle and these angles, or for an area the fitting moved past the
    // rectangle, the pixels are found as without runs.
    if (!fits || source.IsEmpty() || !ze::detail::IsDrawableSpan(sx1, sx2) || !ze::detail::IsDrawableSpan(sy1, sy2) ||
        !ze::detail::FitStretchAxis(rect.x1, rect.x2, sx1, sx2, target.clip.x1, target.clip.x2, source.width, ax) ||
        !ze::detail::FitStretchAxis(rect.y1, rect.y2, sy1, sy2, target.clip.y1, target.clip.y2, source.height, ay) ||
        ax.first < rect.x1 || ax.last > rect.x2 || ay.first < rect.y1 || ay.last > rect.y2)
    {
        StretchBltArc(target, rect, source, sx1, sy1, sx2, sy2, angle1, angle2, colour);
        return;
    }
    // The prepared runs of the whole rectangle, cut to the fitted columns: the same pixels as found
    // for the fitted area alone. Columns here count from the rectangle's left edge.
    const int32_t left = ax.first - rect.x1;
    const int32_t right = ax.last - rect.x1;
    ze::detail::StretchArcRows<Mode>(target, source, ax, ay, colour.a,
                                     [&](int32_t y, auto&& draw)
                                     {
                                         const int32_t* row = runs.Row(y - rect.y1);
                                         for (int32_t k = 0; k < 4; k += 2)
                                         {
                                             const int32_t a = row[k] > left ? row[k] : left;
                                             const int32_t b = row[k + 1] < right ? row[k + 1] : right;
                                             if (a <= b)
                                                 draw(a + rect.x1, b + rect.x1);
                                         }
                                     });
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
    ze::detail::FittedAxis ax, ay;
    if (!ze::detail::FitStretchAxis(rect.x1, rect.x2, sx1, sx2, target.clip.x1, target.clip.x2, source.width, ax) ||
        !ze::detail::FitStretchAxis(rect.y1, rect.y2, sy1, sy2, target.clip.y1, target.clip.y2, source.height, ay))
        return;
    const uint32_t callAlpha = colour.a;
    const int32_t lastColumn = source.width - 1;
    const int32_t lastRow = source.height - 1;
    const bool nearest = source.width <= 1 || source.height <= 1 || filter == 0;
    if ((nearest || filter == 1 || filter == 2) && !ze::detail::SharesPixels(target, source))
    {
        // Strips of columns, kBandStrips of them side by side, taken row after row across the band: the
        // samples of a row piece (bilinear strips mix each source row once per strip), then blended as
        // one blit row. Whole rows at a time keep the target's reads and writes in long runs that the
        // prefetcher follows, where going down one strip after another jumps a row's stride at every
        // piece. The same samples and the same blends as pixel by pixel.
        //
        // A strip's place and the state its rows carry are kept apart from the buffers that the
        // kernels are given, so that a lone strip's state can stay in registers.
        struct StripPlace
        {
            int32_t x0, first, n;
            const uint32_t* masksRow; // the cells' row whose masks mixed and kept hold
            uint32_t anyMixed, anyAlpha;
            int32_t sampledRow; // the source row whose nearest samples kept holds
        };
        constexpr int32_t kBandStrips = 8;
        StripPlace places[kBandStrips];
        // The strips are made in place as each band begins (raw storage: an array of them would be
        // cleared at every call, which costs small stretches more than their drawing).
        static_assert(std::is_trivially_destructible_v<ZeBilinearStrip>);
        alignas(ZeBilinearStrip) unsigned char stripStorage[kBandStrips][sizeof(ZeBilinearStrip)];
        ZeBilinearStrip* strips[kBandStrips];
        // Bilinear AlphaBlend: the masks of the cells' mixed channels and the cells' pixels outside
        // them. Nearest keeps its samples in kept.
        uint32_t mixed[kBandStrips][ze::detail::kSampleChunk];
        uint32_t kept[kBandStrips][ze::detail::kSampleChunk];
        uint32_t samples[ze::detail::kSampleChunk];
        for (int32_t band = ax.first; band <= ax.last; band += kBandStrips * ze::detail::kSampleChunk)
        {
            int32_t stripCount = 0;
            for (int32_t x0 = band; x0 <= ax.last && stripCount < kBandStrips; x0 += ze::detail::kSampleChunk)
            {
                StripPlace& s = places[stripCount];
                s.x0 = x0;
                s.first = x0 - ax.first;
                s.n = ax.last - x0 + 1 < ze::detail::kSampleChunk ? ax.last - x0 + 1 : ze::detail::kSampleChunk;
                s.masksRow = nullptr;
                s.anyMixed = s.anyAlpha = 0;
                s.sampledRow = -1;
                strips[stripCount] = new (stripStorage[stripCount]) ZeBilinearStrip(
                    source.pixels, source.stride, source.width, source.height, ax.start, ax.step, s.first, s.n);
                ++stripCount;
            }
            // One row piece of one strip at height fy, blended into the target row out.
            const auto drawPiece = [&](int32_t k, StripPlace & s, uint32_t * out, float fy)
                __attribute__((always_inline))
            {
                const uint32_t* row = samples;
                if (nearest)
                {
                    // Enlarging, consecutive target rows sample the same source row: sampled once.
                    const int32_t sr = ze::detail::ClampIndex(ze::detail::RoundHalfEven(fy), lastRow);
                    if (sr != s.sampledRow)
                        nearestRow(kept[k], s.n, source.Row(sr), lastColumn, ax.start, ax.step, s.first);
                    s.sampledRow = sr;
                    row = kept[k];
                }
                else if (filter == 2)
                {
                    bicubicRow(samples, s.n, source.pixels, source.stride, source.width, source.height, ax.start,
                               ax.step, s.first, fy);
                }
                else if constexpr (Mode == BlendMode::AlphaBlend)
                {
                    // Stretched frames keep the colour of their uniform parts exactly: each column
                    // takes the mask of its cell's mixed channels and the cell's pixel outside them,
                    // found by a vector kernel (eight columns a step). Enlarging, consecutive target
                    // rows share their cells' row: the masks are found once for them.
                    const uint32_t* cellRow =
                        source.pixels + static_cast<intptr_t>(ZeBilinearCellStart(fy, source.height)) * source.stride;
                    if (cellRow != s.masksRow)
                    {
                        s.masksRow = cellRow;
                        cellMasksAt(mixed[k], kept[k], s.n, cellRow, source.stride, source.width, strips[k]->Cells());
                        ze::detail::OrOfWords(mixed[k], kept[k], s.n, s.anyMixed, s.anyAlpha);
                    }
                    // Cells whose four alphas are all 0 give samples of alpha 0, which leave the
                    // target as it is; a row of only such cells draws nothing. A row of uniform
                    // cells needs no mixing: every sample is its cell's pixel.
                    if ((s.anyAlpha & ze::detail::kAlphaMask) == 0)
                        return;
                    if (s.anyMixed == 0)
                        row = kept[k];
                    else
                        ze::detail::KeepSameChannelsOfCells(samples, strips[k]->Sample(fy, samples), mixed[k], kept[k],
                                                            s.n);
                }
                else
                    row = strips[k]->Sample(fy, samples);
                ze::detail::BlitRow<Mode>(out + s.x0, row, s.n, callAlpha);
            };
            // A span within one strip (most controls' images) keeps its state at a fixed place.
            if (stripCount == 1)
                for (int32_t j = 0, y = ay.first; y <= ay.last; ++j, ++y)
                    drawPiece(0, places[0], target.Row(y), ay.start + static_cast<float>(j) * ay.step);
            else
                for (int32_t j = 0, y = ay.first; y <= ay.last; ++j, ++y)
                {
                    const float fy = ay.start + static_cast<float>(j) * ay.step;
                    uint32_t* const out = target.Row(y);
                    for (int32_t k = 0; k < stripCount; ++k)
                        drawPiece(k, places[k], out, fy);
                }
        }
    }
    else if (nearest)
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
            {
                const float fx = ax.start + static_cast<float>(i) * ax.step;
                uint32_t sample = ze::detail::SampleBilinear(source, fx, fy);
                if constexpr (Mode == BlendMode::AlphaBlend)
                    sample = ze::detail::KeepUniformChannels(sample, source, fx, fy);
                ze::detail::BlitOne<Mode>(out[x], sample, callAlpha);
            }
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
    ze::detail::FittedAxis ax;
    int32_t firstRow, rowCount;
    if (!ze::detail::FitStretchAxis(rect.x1, rect.x2, sx1, sx2, target.clip.x1, target.clip.x2, source.width, ax) ||
        !ze::detail::FitTiledRange(sy1, sy2, source.height, firstRow, rowCount) || !target.ClipRect(rect))
        return;
    const bool linear = source.width >= 2 && source.height >= 2;
    const int32_t lastColumn = source.width - 1;
    const uint32_t callAlpha = colour.a;
    const bool buffered = linear && !ze::detail::SharesPixels(target, source);
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
    {
        const int32_t r = firstRow + ze::detail::FloorMod(static_cast<int64_t>(y) - top, rowCount);
        const uint32_t* in = source.Row(r);
        uint32_t* out = target.Row(y);
        if (buffered)
        {
            // Row r's bilinear samples are the two-row samples at height r (the row weight is 0, or
            // 255 onto row r from the row above on the last row).
            uint32_t samples[ze::detail::kSampleChunk];
            for (int32_t x0 = ax.first; x0 <= ax.last; x0 += ze::detail::kSampleChunk)
            {
                const int32_t n =
                    ax.last - x0 + 1 < ze::detail::kSampleChunk ? ax.last - x0 + 1 : ze::detail::kSampleChunk;
                bilinearRow(samples, n, source.pixels, source.stride, source.width, source.height, ax.start, ax.step,
                            x0 - ax.first, static_cast<float>(r));
                if constexpr (Mode == BlendMode::AlphaBlend)
                {
                    // Stretched frames keep the colour of their uniform parts exactly: a channel the
                    // two pixels of row r that a sample mixes share keeps its value.
                    for (int32_t i = 0; i < n; ++i)
                    {
                        const int32_t c = ZeBilinearCellStart(
                            ax.start + static_cast<float>(x0 - ax.first + i) * ax.step, source.width);
                        samples[i] = ze::detail::KeepSameChannels(samples[i], in[c], in[c + 1]);
                    }
                }
                ze::detail::BlitRow<Mode>(out + x0, samples, n, callAlpha);
            }
        }
        else if (linear)
        {
            for (int32_t i = 0, x = ax.first; x <= ax.last; ++i, ++x)
            {
                const float fx = ax.start + static_cast<float>(i) * ax.step;
                uint32_t sample = ze::detail::SampleBilinearInRow(source, r, fx);
                if constexpr (Mode == BlendMode::AlphaBlend)
                {
                    const int32_t c = ZeBilinearCellStart(fx, source.width);
                    sample = ze::detail::KeepSameChannels(sample, in[c], in[c + 1]);
                }
                ze::detail::BlitOne<Mode>(out[x], sample, callAlpha);
            }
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

namespace ze::detail
{
/// AlphaBlend only: the mixes of upper[i] and lower[i] by weight in samples keep the channels the two
/// pixels share exactly, so that stretched frames keep the colour of their uniform parts. Weights 0
/// and 255 mix exactly already.
template <BlendMode Mode>
ZE_FORCEINLINE void KeepSharedChannels(uint32_t* samples, const uint32_t* upper, const uint32_t* lower, int32_t count,
                                       uint32_t weight) noexcept
{
    if constexpr (Mode == BlendMode::AlphaBlend)
    {
        if (weight == 0 || weight >= 255)
            return;
        for (int32_t i = 0; i < count; ++i)
            samples[i] = KeepSameChannels(samples[i], upper[i], lower[i]);
    }
}

/// The rows of a vertical stretch whose target and source share no pixels (source at least 2 x 2):
/// every pixel of a target row samples its column at the row's one height, so the row's samples are
/// the mix of two source rows over the tile's columns. They are mixed once per row into a buffer that
/// holds the tile repeated (a narrow tile) or per piece of the tile (a wide one), then blended as blit
/// rows: the same samples and blends as pixel by pixel.
template <BlendMode Mode>
void StretchBltVRows(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source, int32_t firstColumn,
                     int32_t columnCount, int32_t startPhase, const FittedAxis& ay, uint32_t callAlpha) noexcept
{
    uint32_t samples[kSampleChunk];
    // The tiles the buffer holds, and the tiles the row reaches into from its start phase: a row that
    // fits is blended in one piece from as many tiles as it needs, a longer one in runs of whole tiles.
    const int32_t fit = kSampleChunk / columnCount;
    const int32_t length = rect.x2 - rect.x1 + 1;
    const int64_t needed = (static_cast<int64_t>(startPhase) + length + columnCount - 1) / columnCount;
    const int32_t repeats = needed < fit ? static_cast<int32_t>(needed) : fit;
    const intptr_t period = needed <= fit ? length : static_cast<intptr_t>(fit - 1) * columnCount;
    for (int32_t j = 0, y = ay.first; y <= ay.last; ++j, ++y)
    {
        int32_t r;
        uint32_t wy;
        LinearCell(ClampPosition(ay.start + static_cast<float>(j) * ay.step, source.height - 1), source.height, r, wy);
        const uint32_t* upper = source.Row(r) + firstColumn;
        const uint32_t* lower = upper + source.stride;
        uint32_t* out = target.Row(y) + rect.x1;
        uint32_t* const end = target.Row(y) + rect.x2 + 1;
        if (fit >= 2)
        {
            // The tile repeated; reading from the start phase, a run of `period` pixels stays inside.
            mixRows(samples, upper, lower, columnCount, wy);
            KeepSharedChannels<Mode>(samples, upper, lower, columnCount, wy);
            for (int32_t k = 1; k < repeats; ++k)
                std::memcpy(samples + k * columnCount, samples, static_cast<size_t>(columnCount) * sizeof(uint32_t));
            for (; out < end; out += period)
                BlitRow<Mode>(out, samples + startPhase, static_cast<int32_t>(end - out < period ? end - out : period),
                              callAlpha);
            continue;
        }
        for (int32_t column = startPhase; out < end; column = 0)
        {
            const intptr_t run = columnCount - column < end - out ? columnCount - column : end - out;
            for (intptr_t k = 0; k < run; k += kSampleChunk)
            {
                const int32_t n = static_cast<int32_t>(run - k < kSampleChunk ? run - k : kSampleChunk);
                mixRows(samples, upper + column + k, lower + column + k, n, wy);
                KeepSharedChannels<Mode>(samples, upper + column + k, lower + column + k, n, wy);
                BlitRow<Mode>(out + k, samples, n, callAlpha);
            }
            out += run;
        }
    }
}
} // namespace ze::detail

template <BlendMode Mode>
void ZeBitmapBlender<Mode>::StretchBltV(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                                        int32_t sx1, float sy1, int32_t sx2, float sy2, const ZeColor& colour) noexcept
{
    if (source.IsEmpty() || rect.IsEmpty() || sx1 > sx2 || !ze::detail::IsDrawableSpan(sy1, sy2))
        return;
    const int32_t left = rect.x1; // the tiling is anchored to the unclipped left edge
    ze::detail::FittedAxis ay;
    int32_t firstColumn, columnCount;
    if (!ze::detail::FitStretchAxis(rect.y1, rect.y2, sy1, sy2, target.clip.y1, target.clip.y2, source.height, ay) ||
        !ze::detail::FitTiledRange(sx1, sx2, source.width, firstColumn, columnCount) || !target.ClipRect(rect))
        return;
    const bool linear = source.width >= 2 && source.height >= 2;
    const int32_t lastRow = source.height - 1;
    const uint32_t callAlpha = colour.a;
    const int32_t startPhase = ze::detail::FloorMod(static_cast<int64_t>(rect.x1) - left, columnCount);
    if (linear && !ze::detail::SharesPixels(target, source))
    {
        ze::detail::StretchBltVRows<Mode>(target, rect, source, firstColumn, columnCount, startPhase, ay, callAlpha);
        return;
    }
    for (int32_t j = 0, y = ay.first; y <= ay.last; ++j, ++y)
    {
        const float fy = ay.start + static_cast<float>(j) * ay.step;
        uint32_t* out = target.Row(y);
        int32_t phase = startPhase;
        if (linear)
        {
            for (int32_t x = rect.x1; x <= rect.x2; ++x)
            {
                uint32_t sample = ze::detail::SampleBilinearInColumn(source, firstColumn + phase, fy);
                if constexpr (Mode == BlendMode::AlphaBlend)
                {
                    const uint32_t* p = source.Row(ZeBilinearCellStart(fy, source.height)) + firstColumn + phase;
                    sample = ze::detail::KeepSameChannels(sample, p[0], p[source.stride]);
                }
                ze::detail::BlitOne<Mode>(out[x], sample, callAlpha);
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
