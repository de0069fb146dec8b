// ZeCrossoverEdges: the transition edges around the boundaries of a band splitter.
#include "dsp/filters/ZeCrossoverEdges.h"

#include <cmath>

namespace
{
// Computes a band's edges as its boundary plus and minus 6 / |slope|. Both arrays are first filled
// with zeros to their full length, because the edge loop assigns by index.
void SetZeroed(ZeAlignedArray<double, 8>& values, int32_t count)
{
    values.Truncate(0, false);
    values.Reserve(count);
    for (int32_t i = 0; i < count; ++i)
        values.Add(0.0);
}
} // namespace

void ZeCrossoverEdges::Set(int32_t count, const double* boundaries, double slope)
{
    if (count < 0)
        count = 0;
    m_count = count;
    m_slope = std::fabs(slope);
    SetZeroed(m_upper, count);
    SetZeroed(m_lower, count);
    const double h = 6.0 / m_slope;
    // With slope 3, a boundary at 100 gives 102 and 98.
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        m_upper[i] = boundaries[i] + h;
        m_lower[i] = boundaries[i] - h;
    }
}
