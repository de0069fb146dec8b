// ZeBitmap overlay kernels (blit, tile, stretches) and the aligned and nine-slice image processing.
#include "graphics/ZeBitmap.h"

#include "core/ZeException.h"
#include "graphics/ZeBitmapRows.h"
#include "graphics/ZeOverlayOp.h"
#include "graphics/ZeStretchClip_Internal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace
{

// Positive remainder of value by divisor (> 0): the tile phase for any offset.
int32_t Phase(int64_t value, int32_t divisor) noexcept
{
    // The % operator rounds towards zero, so a negative value leaves a negative remainder: -1 by 5
    // gives -1, which becomes 4. Callers subtract in 64 bits, so a far-off offset cannot overflow
    // before it gets here.
    const int64_t r = value % divisor;
    return static_cast<int32_t>(r < 0 ? r + divisor : r);
}

// Every overlay kernel below asks this first and returns with the target untouched and unmarked
// when either bitmap has no 32-bit pixels to hand out.
bool CanDraw(const ZeBitmap& target, const ZeBitmap& source) noexcept
{
    return target.GetPixels() != nullptr && source.GetPixels() != nullptr;
}

// Lays count source pixels over a row with the Overlay rule. The vector row reads ahead of what it
// writes, so a target row that starts inside the source row after its first pixel (one image
// drawn onto itself) keeps the pixel-by-pixel loop, whose reads see its own earlier writes.
void OverlayRun(uint32_t* out, const uint32_t* in, int32_t count, ZeOverlayOp op) noexcept
{
    // Compared as integers, because ordering pointers into two different buffers with < has no
    // dependable result in C++.
    const auto o = reinterpret_cast<uintptr_t>(out);
    const auto i = reinterpret_cast<uintptr_t>(in);
    // A negative count is taken as 0 here, as it would turn into a huge unsigned length. With out
    // one pixel after in and a count of 4 the test holds: in[1] is out[0], so it must be read
    // after that pixel is written. Equal starts, or a target that starts before the source, go to
    // the vector row.
    if (o > i && o < i + static_cast<uintptr_t>(count > 0 ? count : 0) * sizeof(uint32_t))
    {
        for (int32_t i = 0; i < count; ++i)
            out[i] = ZeOverlayOp::Blend(out[i], in[i], op.ScaleAlpha(in[i]));
        return;
    }
    overlayRow(out, in, count, op.color.a);
}

// Samples a stretching copy a row piece at a time before laying it over the target.
constexpr int32_t kSampleChunk = ZeBilinearStrip::kColumns;

// Comparing the buffers as well as the objects also catches two bitmaps that hand out the same
// pixels. The stretches use this to decide whether samples may be gathered ahead of the writes.
bool SamePixels(const ZeBitmap& target, const ZeBitmap& source) noexcept
{
    return &target == &source || target.GetPixels() == source.GetPixels();
}

} // namespace

void ZeBitmap::OverlayBlit(ZeBitmap& target, ZeRect destination, const ZeBitmap& source, int32_t sx, int32_t sy,
                           ZeOverlayOp op) noexcept
{
    if (!CanDraw(target, source))
        return;
    // Only position and destination are used from here on, not sx and sy: each source row is found
    // by its distance from destination.y1, so the two must stay in step through clipping.
    ZePoint position{sx, sy};
    if (target.ClipBlit(destination, source, position))
        return;
    for (int32_t y = destination.y1; y <= destination.y2; ++y)
    {
        OverlayRun(target.GetRow(y) + destination.x1, source.GetRow(position.y + (y - destination.y1)) + position.x,
                   destination.x2 - destination.x1 + 1, op);
    }
    // Reached only after something was drawn; the early returns leave the target unmarked.
    target.SetModified();
}

// Repeats the tile over the destination with its phase counted from target coordinate 0 plus the
// offset, not from the destination's corner. Neighbouring rectangles drawn with the same offsets
// therefore join without a seam, and clipping the destination does not shift the pattern.
void ZeBitmap::OverlayTile(ZeBitmap& target, ZeRect destination, const ZeBitmap& source, const ZeRect& sourceRect,
                           ZeOverlayOp op, int32_t offsetX, int32_t offsetY) noexcept
{
    if (!CanDraw(target, source))
        return;
    // The tile is the part of the source rectangle that lies inside the source: nothing is read
    // outside it.
    ZeRect tile = sourceRect;
    // Trimming the tile also shortens its period: columns 0 to 19 of a source 16 pixels wide
    // repeat every 16 pixels, not every 20.
    tile.x1 = std::max(tile.x1, 0);
    tile.y1 = std::max(tile.y1, 0);
    tile.x2 = std::min(tile.x2, source.GetWidth() - 1);
    tile.y2 = std::min(tile.y2, source.GetHeight() - 1);
    // An empty tile has to leave here, since its width and height are the divisors given to Phase
    // below.
    if (tile.IsEmpty() || target.ClipRect(destination))
        return;
    const int32_t w = tile.GetWidth();
    const int32_t h = tile.GetHeight();
    for (int32_t y = destination.y1; y <= destination.y2; ++y)
    {
        uint32_t* out = target.GetRow(y);
        const uint32_t* in = source.GetRow(tile.y1 + Phase(int64_t{y} - offsetY, h)) + tile.x1;
        // The first run may start in the middle of the tile. With a tile 16 wide, no offset and a
        // destination of 20 to 50, column starts at 4 and the runs are 12, 16 and 3 pixels long.
        int32_t column = Phase(int64_t{destination.x1} - offsetX, w);
        for (int32_t x = destination.x1; x <= destination.x2;)
        {
            // One stretch of the tile row: from the current column to the tile's end or the row's end.
            const int32_t run = std::min(w - column, destination.x2 - x + 1);
            OverlayRun(out + x, in + column, run, op);
            x += run;
            column = 0;
        }
    }
    target.SetModified();
}

// Maps the destination onto a source range given in fractional pixels and lays the samples over
// the target. Filter 0 takes the nearest pixel, 2 is bicubic and the others are bilinear. Filters
// 0 to 2 between separate images go through row buffers; the rest is done pixel by pixel at the
// end.
void ZeBitmap::OverlayStretch(ZeBitmap& target, ZeRect destination, const ZeBitmap& source, float sx1, float sy1,
                              float sx2, float sy2, ZeOverlayOp op, int32_t filter) noexcept
{
    if (!CanDraw(target, source))
        return;
    const ZeRect& clip = target.GetClipRect();
    // The step of 0 is only a start value. Both axes are read again only after ClipStretchAxis has
    // accepted them, and from then on the loops use their d1, d2, s1 and step instead of the
    // destination and the arguments.
    ze::detail::StretchAxis xs{destination.x1, destination.x2, sx1, 0.0f};
    ze::detail::StretchAxis ys{destination.y1, destination.y2, sy1, 0.0f};
    if (!ze::detail::ClipStretchAxis(xs, sx2, clip.x1, clip.x2, source.GetWidth()) ||
        !ze::detail::ClipStretchAxis(ys, sy2, clip.y1, clip.y2, source.GetHeight()))
        return;
    // A source one pixel wide or high has no two-by-two cell to mix, so it falls back to the
    // nearest pixel whatever the filter.
    const bool nearest = filter == 0 || source.GetWidth() < 2 || source.GetHeight() < 2;
    // An image stretched onto itself must not take the buffered path: a whole piece would be
    // sampled before any of it is written, while the pixel loop sees its own earlier writes.
    if ((nearest || filter == 1 || filter == 2) && !SamePixels(target, source))
    {
        // A row piece of samples at a time (bilinear rows through the vector sampler), then laid over
        // the target as one row: the same samples and the same blends as pixel by pixel. Strips of
        // columns, kBandStrips of them side by side, are taken row after row, so the target is read
        // and written in whole rows. Bilinear strips mix each source row once per strip and keep
        // every channel that a sample's whole cell shares, with the masks of a row of cells found
        // once for the target rows that share it.
        constexpr int32_t kBandStrips = 8;
        struct Piece
        {
            // x0 is a target column, while index0 counts samples from the clipped left edge xs.d1.
            // Positions are worked out from that index rather than added up, so a piece does not
            // start with rounding errors gathered by the pieces before it.
            int32_t x0, index0, n;
            const uint32_t* masksRow; // the row of cells whose masks mixed and kept hold
        };
        Piece pieces[kBandStrips];
        // Made in place per band: an array of strips would be cleared at every call.
        static_assert(std::is_trivially_destructible_v<ZeBilinearStrip>);
        // The alignment holds for each element, as the size of a type is a multiple of its
        // alignment. The next band builds its strips over the old ones without destroying them,
        // which the assertion above permits.
        alignas(ZeBilinearStrip) unsigned char stripStorage[kBandStrips][sizeof(ZeBilinearStrip)];
        ZeBilinearStrip* strips[kBandStrips];
        uint32_t mixed[kBandStrips][kSampleChunk];
        uint32_t kept[kBandStrips][kSampleChunk];
        uint32_t samples[kSampleChunk];
        const uint32_t* const pixels = source.GetPixels();
        const int32_t width = source.GetWidth(), height = source.GetHeight();
        for (int32_t band = xs.d1; band <= xs.d2; band += kBandStrips * kSampleChunk)
        {
            int32_t count = 0;
            for (int32_t x0 = band; x0 <= xs.d2 && count < kBandStrips; x0 += kSampleChunk, ++count)
            {
                Piece& p = pieces[count];
                // The last piece is cut to the columns that remain. The null masksRow forces the
                // masks to be found on the first bilinear row, so those of the previous band's
                // columns are not reused.
                p = Piece{x0, x0 - xs.d1, std::min(kSampleChunk, xs.d2 - x0 + 1), nullptr};
                strips[count] = new (stripStorage[count])
                    ZeBilinearStrip(pixels, width, width, height, xs.s1, xs.step, p.index0, p.n);
            }
            for (int32_t j = 0; ys.d1 + j <= ys.d2; ++j)
            {
                const float y = ys.s1 + static_cast<float>(j) * ys.step;
                uint32_t* out = target.GetRow(ys.d1 + j);
                const uint32_t* nearestRow = nearest ? source.GetRow(ze::detail::NearestIndex(y, height)) : nullptr;
                for (int32_t k = 0; k < count; ++k)
                {
                    Piece& p = pieces[k];
                    if (nearest)
                    {
                        for (int32_t i = 0; i < p.n; ++i)
                            samples[i] = nearestRow[ze::detail::NearestIndex(
                                xs.s1 + static_cast<float>(p.index0 + i) * xs.step, width)];
                    }
                    else if (filter == 2)
                    {
                        bicubicRow(samples, p.n, pixels, width, width, height, xs.s1, xs.step, p.index0, y);
                    }
                    else
                    {
                        // Laid over the target: uniform parts keep their colour exactly.
                        const uint32_t* cellRow =
                            pixels + static_cast<intptr_t>(ZeBilinearCellStart(y, height)) * width;
                        // The address of the cell row is the key of the cache. With a vertical
                        // step of 0.25 about four target rows in a row fall into the same cells
                        // and share one computation of the masks.
                        if (cellRow != p.masksRow)
                        {
                            p.masksRow = cellRow;
                            cellMasksAt(mixed[k], kept[k], p.n, cellRow, width, width, strips[k]->Cells());
                        }
                        // The samples are read through the returned pointer, not assumed to lie in
                        // the buffer passed in. Combining them index by index works in either
                        // case.
                        const uint32_t* sampled = strips[k]->Sample(y, samples);
                        // If all four pixels of a cell have alpha 255, mixed drops the sampled
                        // alpha and kept puts 0xFF back, so rounding in the filter cannot make an
                        // opaque area slightly transparent.
                        for (int32_t i = 0; i < p.n; ++i)
                            samples[i] = (sampled[i] & mixed[k][i]) | kept[k][i];
                    }
                    // No overlap test as in OverlayRun is needed, because the input is a local
                    // buffer.
                    overlayRow(out + p.x0, samples, p.n, op.color.a);
                }
            }
        }
        target.SetModified();
        return;
    }
    // Taken when source and target share pixels or the filter is outside 0 to 2. Each sample is
    // read after all earlier pixels were written, so the order of these loops is part of the
    // result.
    for (int32_t j = 0; ys.d1 + j <= ys.d2; ++j)
    {
        const float y = ys.s1 + static_cast<float>(j) * ys.step;
        uint32_t* out = target.GetRow(ys.d1 + j);
        const uint32_t* nearestRow = source.GetRow(ze::detail::NearestIndex(y, source.GetHeight()));
        for (int32_t x = xs.d1; x <= xs.d2; ++x)
        {
            const float sx = xs.s1 + static_cast<float>(x - xs.d1) * xs.step;
            uint32_t sample;
            if (nearest)
                sample = nearestRow[ze::detail::NearestIndex(sx, source.GetWidth())];
            else if (filter == 2)
                sample = source.SampleBicubic(sx, y).ToUInt32();
            else
                sample = ZeKeepUniformChannels(source.SampleBilinear(sx, y).ToUInt32(), source.GetPixels(),
                                               source.GetWidth(), source.GetWidth(), source.GetHeight(), sx, y);
            out[x] = ZeOverlayOp::Blend(out[x], sample, op.ScaleAlpha(sample));
        }
    }
    target.SetModified();
}

// Stretches along x only. The source rows sy1 to sy2 are repeated downwards unscaled, starting
// with the first one at the top of the destination.
void ZeBitmap::OverlayStretchH(ZeBitmap& target, ZeRect destination, const ZeBitmap& source, float sx1, int32_t sy1,
                               float sx2, int32_t sy2, ZeOverlayOp op) noexcept
{
    if (!CanDraw(target, source))
        return;
    const int32_t firstRow = std::max(sy1, 0);
    // Both ends are inclusive. With sy1 = -2, sy2 = 5 and a source 4 rows high, firstRow is 0 and
    // rows is 4. A count of 0 or less returns below, before Phase would divide by it.
    const int32_t rows = std::min(sy2, source.GetHeight() - 1) - firstRow + 1;
    const ZeRect& clip = target.GetClipRect();
    ze::detail::StretchAxis xs{destination.x1, destination.x2, sx1, 0.0f};
    if (rows <= 0 || !ze::detail::ClipStretchAxis(xs, sx2, clip.x1, clip.x2, source.GetWidth()))
        return;
    // The phase is measured from the unclipped top, so that clipping hides rows instead of
    // shifting the pattern. With top at -3, the clip at 0 and 4 rows, the first row drawn is the
    // fourth.
    const int32_t top = destination.y1;
    const int32_t y1 = std::max(destination.y1, clip.y1);
    const int32_t y2 = std::min(destination.y2, clip.y2);
    const bool nearest = source.GetWidth() < 2 || source.GetHeight() < 2;
    const bool buffered = !nearest && !SamePixels(target, source);
    for (int32_t y = y1; y <= y2; ++y)
    {
        const int32_t row = firstRow + Phase(int64_t{y} - top, rows);
        const uint32_t* in = source.GetRow(row);
        uint32_t* out = target.GetRow(y);
        if (buffered)
        {
            uint32_t samples[kSampleChunk];
            for (int32_t x0 = xs.d1; x0 <= xs.d2; x0 += kSampleChunk)
            {
                const int32_t n = std::min(kSampleChunk, xs.d2 - x0 + 1);
                bilinearRow(samples, n, source.GetPixels(), source.GetWidth(), source.GetWidth(), source.GetHeight(),
                            xs.s1, xs.step, x0 - xs.d1, static_cast<float>(row));
                overlayRow(out + x0, samples, n, op.color.a);
            }
            continue;
        }
        for (int32_t x = xs.d1; x <= xs.d2; ++x)
        {
            const float sx = xs.s1 + static_cast<float>(x - xs.d1) * xs.step;
            const uint32_t sample = nearest ? in[ze::detail::NearestIndex(sx, source.GetWidth())]
                                            : source.SampleBilinear(sx, static_cast<float>(row)).ToUInt32();
            out[x] = ZeOverlayOp::Blend(out[x], sample, op.ScaleAlpha(sample));
        }
    }
    target.SetModified();
}

// The counterpart of OverlayStretchH: y is stretched and the source columns sx1 to sx2 are
// repeated from the destination's left edge. It blends pixel by pixel in all cases, so it needs no
// test for shared pixels.
void ZeBitmap::OverlayStretchV(ZeBitmap& target, ZeRect destination, const ZeBitmap& source, int32_t sx1, float sy1,
                               int32_t sx2, float sy2, ZeOverlayOp op) noexcept
{
    if (!CanDraw(target, source))
        return;
    const int32_t firstColumn = std::max(sx1, 0);
    const int32_t columns = std::min(sx2, source.GetWidth() - 1) - firstColumn + 1;
    const ZeRect& clip = target.GetClipRect();
    ze::detail::StretchAxis ys{destination.y1, destination.y2, sy1, 0.0f};
    if (columns <= 0 || !ze::detail::ClipStretchAxis(ys, sy2, clip.y1, clip.y2, source.GetHeight()))
        return;
    const int32_t left = destination.x1;
    const int32_t x1 = std::max(destination.x1, clip.x1);
    const int32_t x2 = std::min(destination.x2, clip.x2);
    if (x2 < x1)
        return;
    const bool nearest = source.GetWidth() < 2 || source.GetHeight() < 2;
    for (int32_t j = 0; ys.d1 + j <= ys.d2; ++j)
    {
        const float sy = ys.s1 + static_cast<float>(j) * ys.step;
        const uint32_t* nearestRow = source.GetRow(ze::detail::NearestIndex(sy, source.GetHeight()));
        uint32_t* out = target.GetRow(ys.d1 + j);
        // Every row restarts at the same phase, measured from the unclipped left edge. With left
        // 10, x1 17 and 3 columns it begins at 1 and runs 1, 2, 0, 1; counting up and wrapping
        // spares a division per pixel.
        int32_t phase = Phase(int64_t{x1} - left, columns);
        for (int32_t x = x1; x <= x2; ++x)
        {
            const int32_t column = firstColumn + phase;
            const uint32_t sample =
                nearest ? nearestRow[column] : source.SampleBilinear(static_cast<float>(column), sy).ToUInt32();
            out[x] = ZeOverlayOp::Blend(out[x], sample, op.ScaleAlpha(sample));
            if (++phase == columns)
                phase = 0;
        }
    }
    target.SetModified();
}

// Reads mode as bits: 1 repeats the source across, 2 repeats it downwards, and a direction without
// its bit is stretched. That is why mode 1 calls the vertical stretch and mode 2 the horizontal
// one.
void ZeBitmap::ProcessAligned(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                              const ZeRect& sourceRect, uint8_t mode, ZeOverlayOp op)
{
    // Bit 4 leaves this part undrawn and wins over the other bits: mode 12 returns quietly here,
    // while mode 8 reaches the exception below.
    if ((mode & 4) != 0)
        return;
    switch (mode)
    {
    case 0:
        OverlayStretch(target, destination, source, static_cast<float>(sourceRect.x1),
                       static_cast<float>(sourceRect.y1), static_cast<float>(sourceRect.x2),
                       static_cast<float>(sourceRect.y2), op, 1);
        break;
    case 1:
        OverlayStretchV(target, destination, source, sourceRect.x1, static_cast<float>(sourceRect.y1), sourceRect.x2,
                        static_cast<float>(sourceRect.y2), op);
        break;
    case 2:
        OverlayStretchH(target, destination, source, static_cast<float>(sourceRect.x1), sourceRect.y1,
                        static_cast<float>(sourceRect.x2), sourceRect.y2, op);
        break;
    // With offsets of 0 the tiles line up with the target's origin, whereas modes 1 and 2 start
    // their repeats at the destination's edge.
    case 3: OverlayTile(target, destination, source, sourceRect, op, 0, 0); break;
    default:
        throw ZeException(ZeString(), ZeString("Invalid bitmap alignment flags specified for processing."),
                          ZeErrorCode::General);
    }
}

// Cuts both rectangles into corners of cx by cy, edges and a centre. Corners are copied at their
// own size; edges and centre go through ProcessAligned with their own modes. The parts meet
// without overlap only if the destination is at least 2 * cx wide and 2 * cy high.
void ZeBitmap::ProcessNineSlice(ZeBitmap& target, const ZeRect& d, const ZeBitmap& source, const ZeRect& s, int32_t cx,
                                int32_t cy, ZeOverlayOp op, uint8_t centreMode, uint8_t topBottomMode,
                                uint8_t leftRightMode)
{
    // At equal size no part would be scaled, so one copy does it all. The three modes are not
    // looked at here, so a part whose mode has bit 4 set is drawn too.
    if (d.GetWidth() == s.GetWidth() && d.GetHeight() == s.GetHeight())
    {
        OverlayBlit(target, d, source, s.x1, s.y1, op);
        return;
    }
    if (cx > 0 || cy > 0)
    {
        if (cy >= 1)
        {
            // Rectangles include their last pixel, hence the - 1 and + 1 throughout. With cx = 4
            // and a destination from 0 to 99, the top edge covers columns 4 to 95 and the corners
            // 0 to 3 and 96 to 99.
            ProcessAligned(target, ZeRect{d.x1 + cx, d.y1, d.x2 - cx, d.y1 + cy - 1}, source,
                           ZeRect{s.x1 + cx, s.y1, s.x2 - cx, s.y1 + cy - 1}, topBottomMode, op);
            ProcessAligned(target, ZeRect{d.x1 + cx, d.y2 - cy + 1, d.x2 - cx, d.y2}, source,
                           ZeRect{s.x1 + cx, s.y2 - cy + 1, s.x2 - cx, s.y2}, topBottomMode, op);
            // Corners exist only when both sizes are positive. With cx at 0 the top and bottom
            // edges already span the full width.
            if (cx >= 1)
            {
                OverlayBlit(target, ZeRect{d.x1, d.y1, d.x1 + cx - 1, d.y1 + cy - 1}, source, s.x1, s.y1, op);
                OverlayBlit(target, ZeRect{d.x1, d.y2 - cy + 1, d.x1 + cx - 1, d.y2}, source, s.x1, s.y2 - cy + 1, op);
                OverlayBlit(target, ZeRect{d.x2 - cx + 1, d.y1, d.x2, d.y1 + cy - 1}, source, s.x2 - cx + 1, s.y1, op);
                OverlayBlit(target, ZeRect{d.x2 - cx + 1, d.y2 - cy + 1, d.x2, d.y2}, source, s.x2 - cx + 1,
                            s.y2 - cy + 1, op);
            }
        }
        if (cx >= 1)
        {
            // The sides leave out cy rows at both ends, which the corners have filled; with cy at
            // 0 they run the full height.
            ProcessAligned(target, ZeRect{d.x1, d.y1 + cy, d.x1 + cx - 1, d.y2 - cy}, source,
                           ZeRect{s.x1, s.y1 + cy, s.x1 + cx - 1, s.y2 - cy}, leftRightMode, op);
            ProcessAligned(target, ZeRect{d.x2 - cx + 1, d.y1 + cy, d.x2, d.y2 - cy}, source,
                           ZeRect{s.x2 - cx + 1, s.y1 + cy, s.x2, s.y2 - cy}, leftRightMode, op);
        }
    }
    // With cx and cy both 0 this is the whole rectangle, so the call becomes a single
    // ProcessAligned with centreMode.
    ProcessAligned(target, ZeRect{d.x1 + cx, d.y1 + cy, d.x2 - cx, d.y2 - cy}, source,
                   ZeRect{s.x1 + cx, s.y1 + cy, s.x2 - cx, s.y2 - cy}, centreMode, op);
}
