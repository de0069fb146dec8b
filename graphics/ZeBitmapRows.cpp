// ZeBilinearStrip: bilinear stretch samples over a strip of columns, each source row mixed once.
#include "graphics/ZeBitmapRows.h"

#include <cstring>
#include <xmmintrin.h>

namespace
{
// The row cell of a height as ZeBitmap::SampleBilinear finds it: y clamped into [0, height - 1]
// (not-a-number gives 0), its start (at most height - 2) and the 8-bit weight of its fraction,
// rounded to even.
void RowCell(float y, int32_t height, int32_t& row, uint32_t& weight) noexcept
{
    const float last = static_cast<float>(height - 1);
    if (!(y >= 0.0f))
        y = 0.0f;
    else if (y > last)
        y = last;
    int32_t r = static_cast<int32_t>(y);
    if (r >= height - 1)
        r = height - 2;
    row = r;
    weight = static_cast<uint32_t>(_mm_cvtss_si32(_mm_set_ss((y - static_cast<float>(r)) * 255.0f)));
}
} // namespace

ZeBilinearStrip::ZeBilinearStrip(const uint32_t* pixels, intptr_t stride, int32_t width, int32_t height, float x0,
                                 float dx, int32_t index0, int32_t count) noexcept
    : m_pixels(pixels)
    , m_stride(stride)
    , m_height(height)
    , m_count(count < kColumns ? count : kColumns)
{
    bilinearColumns(m_cells, m_weights, m_count, width, x0, dx, index0);
}

const uint32_t* ZeBilinearStrip::Mixed(int32_t row, int32_t keep) noexcept
{
    for (int k = 0; k < 2; ++k)
        if (m_rowOf[k] == row)
            return m_rows[k];
    const int slot = m_rowOf[0] == keep ? 1 : 0;
    bilinearSpanAt(m_rows[slot], m_count, m_pixels + static_cast<intptr_t>(row) * m_stride, m_cells, m_weights);
    m_rowOf[slot] = row;
    return m_rows[slot];
}

const uint32_t* ZeBilinearStrip::Sample(float y, uint32_t* scratch) noexcept
{
    int32_t row;
    uint32_t weight;
    RowCell(y, m_height, row, weight);
    // Weights 0 and 255 take one row as it is, as the byte mix does.
    if (weight == 0)
        return Mixed(row, row + 1);
    if (weight >= 255)
        return Mixed(row + 1, row + 2);
    const uint32_t* upper = Mixed(row, row + 1);
    const uint32_t* lower = Mixed(row + 1, row);
    mixRows(scratch, upper, lower, m_count, weight);
    return scratch;
}
