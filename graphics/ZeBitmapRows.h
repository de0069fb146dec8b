// Row kernels of the bitmap layer: a row of bilinear samples and the Overlay rule over a row, each with
// vector copies chosen by processor level.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

/// Bilinear samples of a source of at least 2 x 2 pixels (rows `stride` pixels apart) along one row:
/// out[i] is ZeBitmap::SampleBilinear at (x0 + float(index0 + i) x dx, y), byte for byte (positions
/// clamped into the image, 8-bit weights rounded to even). count <= 0 writes nothing.
ZE_KERNEL(void, bilinearRow,
          (uint32_t * out, int32_t count, const uint32_t* pixels, intptr_t stride, int32_t width, int32_t height,
           float x0, float dx, int32_t index0, float y));

/// Bilinear samples at scattered points: out[i] is ZeBitmap::SampleBilinear at (xs[i], ys[i]) of a
/// source of at least 2 x 2 pixels whose rows are `stride` pixels apart (stride x height < 2^31).
ZE_KERNEL(void, bilinearPoints,
          (uint32_t * out, int32_t count, const float* xs, const float* ys, const uint32_t* pixels, intptr_t stride,
           int32_t width, int32_t height));

/// count words of `word` from out on: four pixels per store (a loop of single words stays one word
/// per store), single words for the last one to three.
inline void ZeFillWords(uint32_t* out, int64_t count, uint32_t word) noexcept
{
    typedef uint32_t FourWords __attribute__((vector_size(16)));
    const FourWords four = {word, word, word, word};
    int64_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        __builtin_memcpy(out + i, &four, sizeof four);
        __builtin_memcpy(out + i + 4, &four, sizeof four);
    }
    for (; i + 4 <= count; i += 4)
        __builtin_memcpy(out + i, &four, sizeof four);
    for (; i < count; ++i)
        out[i] = word;
}

/// 255 in each byte of differs that is not 0, else 0.
inline uint32_t ZeMixedChannels(uint32_t differs) noexcept
{
    // The top bit of each byte of `nonzero` is set where that byte of differs is not 0 (the low
    // seven bits carry into it, or it was set already); spread to the whole byte, that is the
    // mask of the channels taken from the sample.
    const uint32_t nonzero = (((differs & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | differs) & 0x80808080u;
    return (nonzero >> 7) * 255u;
}

/// `sample` with every channel that is the same in p and in the other pixels it was mixed from set to
/// p's value; `differs` is the OR of p XOR each other pixel. The 8-bit mix takes one off such a
/// channel at each of its steps (255 becomes 254, or 253 after two), so a stretched image of one
/// colour would come out darker and, with its alpha below 255, let the target show through: the
/// stretches that lay images over a target keep uniform parts exact with it.
inline uint32_t ZeKeepSameChannels(uint32_t sample, uint32_t p, uint32_t differs) noexcept
{
    const uint32_t mixed = ZeMixedChannels(differs);
    return (sample & mixed) | (p & ~mixed);
}

/// The mask ZeKeepSameChannels takes a sample's channels with, for the cell whose upper left pixel
/// top points at (rows `stride` pixels apart): 255 in each byte where the cell's four pixels differ.
inline uint32_t ZeMixedChannelsOfCell(const uint32_t* top, intptr_t stride) noexcept
{
    const uint32_t p = top[0];
    return ZeMixedChannels((p ^ top[1]) | (p ^ top[stride]) | (p ^ top[stride + 1]));
}

/// The first pixel of the bilinear cell of position v on an axis of size >= 2 pixels, as the bilinear
/// samplers find it: the position clamped into the image (not-a-number gives 0), the cell kept one
/// pixel inside the last one.
inline int32_t ZeBilinearCellStart(float v, int32_t size) noexcept
{
    if (!(v >= 0.0f))
        return 0;
    const float last = static_cast<float>(size - 1);
    const int32_t c = static_cast<int32_t>(v > last ? last : v);
    return c >= size - 1 ? size - 2 : c;
}

/// A bilinear sample taken at (x, y) of a source of at least 2 x 2 pixels (rows `stride` pixels
/// apart) with every channel that is the same in all four pixels of its 2 x 2 cell set to that value
/// (ZeKeepSameChannels); the other channels stay the sample's.
inline uint32_t ZeKeepUniformChannels(uint32_t sample, const uint32_t* pixels, intptr_t stride, int32_t width,
                                      int32_t height, float x, float y) noexcept
{
    const uint32_t* top =
        pixels + static_cast<intptr_t>(ZeBilinearCellStart(y, height)) * stride + ZeBilinearCellStart(x, width);
    const uint32_t mixed = ZeMixedChannelsOfCell(top, stride);
    return (sample & mixed) | (top[0] & ~mixed);
}

/// Bicubic samples along one row: out[i] is ZeBitmap::SampleBicubic at (x0 + float(index0 + i) x dx, y)
/// of a source (rows `stride` pixels apart) of at least one pixel, byte for byte.
ZE_KERNEL(void, bicubicRow,
          (uint32_t * out, int32_t count, const uint32_t* pixels, intptr_t stride, int32_t width, int32_t height,
           float x0, float dx, int32_t index0, float y));

/// One row of an exact 2 x 2 halving: out[x] from upper[2x], upper[2x + 1], lower[2x], lower[2x + 1].
/// Four opaque pixels give their channel sums >> 2 and alpha 255; otherwise, with S the sum of the four
/// alphas, alpha S >> 2 and each channel the alpha-weighted sum / S; S = 0 gives upper[2x]'s colour with
/// alpha 0.
ZE_KERNEL(void, halveRow, (uint32_t * out, const uint32_t* upper, const uint32_t* lower, int32_t count));

/// Nearest samples along one row: out[i] = row[k], k = x0 + float(index0 + i) x dx rounded to the
/// nearest int (ties to even, as the processor rounds by default; not-a-number and values outside
/// the int range give the most negative int), then clamped into 0..last.
ZE_KERNEL(void, nearestRow,
          (uint32_t * out, int32_t count, const uint32_t* row, int32_t last, float x0, float dx, int32_t index0));

/// The columns of the horizontal half of bilinearRow: cells[i] and weights[i] (0..255) are the cell c
/// and 8-bit weight of position x0 + float(index0 + i) x dx (clamped into 0..width - 1; width >= 2),
/// as bilinearRow finds them. A strip finds them once for all its rows.
ZE_KERNEL(void, bilinearColumns,
          (int32_t * cells, uint32_t* weights, int32_t count, int32_t width, float x0, float dx, int32_t index0));

/// The horizontal half of bilinearRow on one source row at columns from bilinearColumns:
/// out[i] = the mix of row[cells[i]] and row[cells[i] + 1] by weights[i].
ZE_KERNEL(void, bilinearSpanAt,
          (uint32_t * out, int32_t count, const uint32_t* row, const int32_t* cells, const uint32_t* weights));

/// The masks of the cells at columns from bilinearColumns on the cells' row top (the next row
/// `stride` pixels on): mixed[i] = ZeMixedChannelsOfCell(top + cells[i], stride), 255 in each byte
/// where the cell's four pixels differ, and kept[i] = top[cells[i]] & ~mixed[i], the cell's pixel in
/// the channels it shares. Every cell lies in a row of width >= 2 pixels (cells[i] <= width - 2).
ZE_KERNEL(void, cellMasksAt, (uint32_t * mixed, uint32_t* kept, int32_t count, const uint32_t* top, intptr_t stride,
                              int32_t width, const int32_t* cells));

/// The vertical half: out[i] = upper[i] weighted 255 - weight and lower[i] weighted weight, per byte
/// (exact at 0 and 255, else (lower x w + upper x (255 - w)) >> 8).
ZE_KERNEL(void, mixRows, (uint32_t * out, const uint32_t* upper, const uint32_t* lower, int32_t count, uint32_t weight));

/// The Overlay rule (ZeOverlayOp::Blend) over a row: out[i] gets in[i] with
/// a = ((in[i] alpha + 1) x opacity) >> 8. count <= 0 writes nothing; out and in must not overlap
/// unless they are the same.
ZE_KERNEL(void, overlayRow, (uint32_t * out, const uint32_t* in, int32_t count, uint32_t opacity));

/// The bilinear samples of a stretch over one strip of at most kColumns target columns, taken row
/// after row: the horizontal mixes of a source row are made once and kept while the following target
/// rows still use it, so an enlargement mixes each source row once per strip instead of once per
/// target row; the columns' cells and weights are found once, when the strip is made. The bytes are
/// bilinearRow's (ZeBitmap::SampleBilinear's); a source of at least 2 x 2.
class ZeBilinearStrip
{
public:
    static constexpr int32_t kColumns = 256;

    /// Columns index0 .. index0 + count - 1 (count <= kColumns) of a stretch whose column i samples at
    /// x0 + float(i) x dx.
    ZeBilinearStrip(const uint32_t* pixels, intptr_t stride, int32_t width, int32_t height, float x0, float dx,
                    int32_t index0, int32_t count) noexcept;

    /// The strip's samples at height y: a pointer to count pixels, either a kept row or scratch
    /// (which must hold count pixels) filled with them. Valid until the next call.
    const uint32_t* Sample(float y, uint32_t* scratch) noexcept;

    /// The first column of each column's 2 x 2 cell (ZeBilinearCellStart of its position), for the
    /// strip's count columns.
    const int32_t* Cells() const noexcept { return m_cells; }

private:
    const uint32_t* Mixed(int32_t row, int32_t keep) noexcept;

    const uint32_t* m_pixels;
    intptr_t m_stride;
    int32_t m_height;
    int32_t m_count;
    int32_t m_rowOf[2] = {-1, -1};
    int32_t m_cells[kColumns];
    uint32_t m_weights[kColumns];
    uint32_t m_rows[2][kColumns];
};
