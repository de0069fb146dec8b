// ZeCrossoverEdges: the transition edges around the boundaries of a band splitter.
#pragma once

#include "core/containers/ZeArray.h"

#include <cstdint>

/// For count bands split at count - 1 boundaries, each boundary's upper and lower transition
/// edge: boundary +/- 6 / |slope|. Both edge arrays hold count values (the last one stays 0).
/// A value owned by its DSP block; no locks. Growth throws std::bad_alloc.
class ZeCrossoverEdges
{
public:
    /// Stores count and |slope|; both arrays get count zeroed values, then the count - 1
    /// boundaries' edges.
    void Set(int32_t count, const double* boundaries, double slope);

    int32_t GetCount() const noexcept { return m_count; }
    double GetSlope() const noexcept { return m_slope; }
    const ZeAlignedArray<double, 8>& GetUpperEdges() const noexcept { return m_upper; }
    const ZeAlignedArray<double, 8>& GetLowerEdges() const noexcept { return m_lower; }

private:
    int32_t m_count = 0;
    ZeAlignedArray<double, 8> m_upper;
    ZeAlignedArray<double, 8> m_lower;
    double m_slope = 0;
};
