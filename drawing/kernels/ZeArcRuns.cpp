// ZeArcRuns: the runs of a sector found row by row as StretchBltArc finds them.
#include "drawing/kernels/ZeArcRuns.h"

#include "drawing/kernels/ZeBlitHelpers_Internal.h"

#include <cstring>
#include <new>

namespace
{
constexpr int32_t kLargestSide = 65536;

bool SameBits(double a, double b) noexcept
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

bool ZeArcRuns::Fits(int32_t width, int32_t height, double angle1, double angle2) const noexcept
{
    return m_width > 0 && width == m_width && height == m_height && SameBits(angle1, m_angle1) &&
           SameBits(angle2, m_angle2);
}

void ZeArcRuns::Prepare(int32_t width, int32_t height, double angle1, double angle2) noexcept
{
    if (Fits(width, height, angle1, angle2))
        return;
    m_width = -1;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return;
    // The centre of the rectangle (0, 0, width - 1, height - 1); offsets from it are exact, so the
    // runs of any rectangle of this size are these shifted by its corner.
    const double lo = angle1 < angle2 ? angle1 : angle2;
    const double hi = angle1 < angle2 ? angle2 : angle1;
    const ze::detail::ArcRowRuns arc((width - 1) / 2.0, (height - 1) / 2.0, lo, hi);
    try
    {
        m_rows.resize(static_cast<size_t>(height));
    }
    catch (const std::bad_alloc&)
    {
        return; // painting goes on without runs
    }
    for (int32_t y = 0; y < height; ++y)
    {
        // Both runs empty (first 0, last -1) until Find writes the ones it finds.
        RowRuns& row = m_rows[static_cast<size_t>(y)];
        row = RowRuns{{0, -1, 0, -1}};
        arc.Find(y, 0, width - 1, row.runs);
    }
    m_width = width;
    m_height = height;
    m_angle1 = angle1;
    m_angle2 = angle2;
}
