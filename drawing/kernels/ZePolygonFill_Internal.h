// The polygon scan converter, once for every plotter: edge sorting, the active edge list and the non-zero spans.
#pragma once

#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "drawing/ZeDrawer_Internal.h"
#include "drawing/kernels/ZeKernelTarget.h"
#include "drawing/kernels/ZePolygonEdge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace ze::detail
{
/// x + offset truncated toward zero, limited to the 32-bit range; NaN gives false.
inline bool ToPixel(double v, int32_t offset, int32_t& out) noexcept
{
    const double sum = static_cast<double>(offset) + v;
    if (std::isnan(sum))
        return false;
    if (sum <= static_cast<double>(INT32_MIN))
        out = INT32_MIN;
    else if (sum >= static_cast<double>(INT32_MAX))
        out = INT32_MAX;
    else
        out = static_cast<int32_t>(sum);
    return true;
}

/// Appends the non-horizontal edges of the closed outline point(0) .. point(n - 1), starting with
/// the closing edge from the last point back to the first.
template <class PointAt> void BuildEdges(ZeAlignedArray<ZePolygonEdge, 0>& edges, int32_t n, PointAt pointAt)
{
    if (n <= 0)
        return;
    ZePoint previous = pointAt(n - 1);
    for (int32_t i = 0; i < n; ++i)
    {
        const ZePoint current = pointAt(i);
        if (previous.y != current.y)
        {
            const bool down = previous.y < current.y;
            const ZePoint& upper = down ? previous : current;
            const ZePoint& lower = down ? current : previous;
            ZePolygonEdge edge;
            edge.xFixed = int64_t{upper.x} * 65536;
            edge.x1 = upper.x;
            edge.y1 = upper.y;
            edge.x2 = lower.x;
            edge.y2 = lower.y;
            edge.direction = down ? 1 : -1;
            edges.Add(edge);
        }
        previous = current;
    }
}

/// Stable bottom-up merge sort of an edge list by y1, xFixed, x2, x1. The scratch buffer comes
/// from the heap (std::bad_alloc when it cannot), never from the stack.
inline void SortEdgesByTop(ZeAlignedArray<ZePolygonEdge, 0>& edges)
{
    const int32_t count = edges.Count();
    if (count < 2)
        return;
    auto greater = [](const ZePolygonEdge& a, const ZePolygonEdge& b)
    {
        if (a.y1 != b.y1)
            return a.y1 > b.y1;
        if (a.xFixed != b.xFixed)
            return a.xFixed > b.xFixed;
        if (a.x2 != b.x2)
            return a.x2 > b.x2;
        return a.x1 > b.x1;
    };
    std::unique_ptr<ZePolygonEdge[]> scratch(new ZePolygonEdge[static_cast<size_t>(count)]);
    ZePolygonEdge* src = edges.Items();
    ZePolygonEdge* dst = scratch.get();
    for (int32_t width = 1; width < count; width *= 2)
    {
        for (int32_t lo = 0; lo < count; lo += 2 * width)
        {
            const int32_t mid = std::min(lo + width, count);
            const int32_t hi = std::min(lo + 2 * width, count);
            int32_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi)
                dst[k++] = greater(src[a], src[b]) ? src[b++] : src[a++];
            while (a < mid)
                dst[k++] = src[a++];
            while (b < hi)
                dst[k++] = src[b++];
        }
        std::swap(src, dst);
    }
    if (src != edges.Items())
        std::copy(src, src + count, edges.Items());
}

/// An edge on the active list. Its crossing with row y, x1 x 65536 + trunc(dx x 65536 x (y - y1) / dy),
/// is stepped exactly: q and r are the floor quotient and remainder of dx x 65536 x (y - y1) by dy,
/// so the crossing equals the one computed from the end points on every row, with no division.
struct ActiveEdge
{
    int64_t x;      // crossing on the current row, 16.16
    int64_t base;   // x1 x 65536
    int64_t q, r;   // floor quotient and remainder of the offset
    int64_t qStep;  // floor(dx x 65536 / dy)
    int64_t rStep;  // (dx x 65536) mod dy, 0 <= rStep < dy
    int64_t dy;     // y2 - y1 > 0
    int32_t y1, y2; // first and last row
    int32_t direction;
    int32_t index; // position in the sorted edge list
    bool negative; // dx < 0: the truncating crossing is one above the floor when r != 0

    void Settle() noexcept { x = base + q + (negative && r != 0 ? 1 : 0); }
    void Step() noexcept
    {
        q += qStep;
        r += rStep;
        if (r >= dy)
        {
            r -= dy;
            ++q;
        }
        Settle();
    }
};

inline int64_t FloorDiv(__int128 n, int64_t d, int64_t& remainder) noexcept
{
    __int128 q = n / d;
    __int128 m = n - q * d;
    if (m < 0)
    {
        --q;
        m += d;
    }
    remainder = static_cast<int64_t>(m);
    return static_cast<int64_t>(q);
}

/// The crossing of an edge with row y (y1 <= y <= y2), computed from its end points.
inline int64_t CrossingAt(const ZePolygonEdge& e, int64_t y) noexcept
{
    const __int128 n = static_cast<__int128>(int64_t{e.x2} - e.x1) * 65536 * (y - e.y1);
    return int64_t{e.x1} * 65536 + static_cast<int64_t>(n / (int64_t{e.y2} - e.y1));
}

inline ActiveEdge MakeActiveEdge(const ZePolygonEdge& e, int32_t index, int64_t y) noexcept
{
    ActiveEdge a;
    const int64_t dx = int64_t{e.x2} - e.x1;
    a.dy = int64_t{e.y2} - e.y1;
    a.base = int64_t{e.x1} * 65536;
    a.qStep = FloorDiv(static_cast<__int128>(dx) * 65536, a.dy, a.rStep);
    a.q = FloorDiv(static_cast<__int128>(dx) * 65536 * (y - e.y1), a.dy, a.r);
    a.y1 = e.y1;
    a.y2 = e.y2;
    a.direction = e.direction;
    a.index = index;
    a.negative = dx < 0;
    a.Settle();
    return a;
}

/// The sum over i = 0 .. n - 1 of floor((a x i + b) / m), for a, b >= 0 and m > 0, by the
/// Euclidean reduction (logarithmic in m and a).
inline __int128 FloorSum(__int128 n, __int128 m, __int128 a, __int128 b) noexcept
{
    __int128 sum = 0;
    while (n > 0)
    {
        if (a >= m)
        {
            sum += n * (n - 1) / 2 * (a / m);
            a %= m;
        }
        if (b >= m)
        {
            sum += n * (b / m);
            b %= m;
        }
        const __int128 top = a * n + b;
        if (top < m)
            break;
        n = top / m;
        b = top % m;
        std::swap(m, a);
    }
    return sum;
}

/// The sum of the crossings of an edge over rows r0 to r1 (y1 <= r0 <= r1 <= y2).
inline __int128 CrossingSum(const ZePolygonEdge& e, int64_t r0, int64_t r1) noexcept
{
    // The truncated quotient is the floor of |dx| x 65536 x k / dy, negated for a leftward edge.
    const int64_t step = (int64_t{e.x2} - e.x1) * 65536;
    const int64_t magnitude = step < 0 ? -step : step;
    const int64_t dy = int64_t{e.y2} - e.y1;
    const __int128 offsets = FloorSum(r1 - e.y1 + 1, dy, magnitude, 0) - FloorSum(r0 - e.y1, dy, magnitude, 0);
    return static_cast<__int128>(r1 - r0 + 1) * (int64_t{e.x1} * 65536) + (step < 0 ? -offsets : offsets);
}

/// Which side of -1, 0 and 1 (in 16.16 units) the exact, untruncated distance between the two
/// edges' lines lies on row r: 0 at or below -1, 1 below 0, 2 below 1, 3 from 1 on. It only ever
/// grows or only ever shrinks with r, the distance being linear in r.
inline int32_t DistanceClass(const ZePolygonEdge& a, const ZePolygonEdge& b, int64_t r) noexcept
{
    const __int128 dya = int64_t{a.y2} - a.y1;
    const __int128 dyb = int64_t{b.y2} - b.y1;
    const __int128 na = static_cast<__int128>(int64_t{a.x1} * 65536) * dya +
                        static_cast<__int128>((int64_t{a.x2} - a.x1) * 65536) * (r - a.y1);
    const __int128 nb = static_cast<__int128>(int64_t{b.x1} * 65536) * dyb +
                        static_cast<__int128>((int64_t{b.x2} - b.x1) * 65536) * (r - b.y1);
    const __int128 distance = na * dyb - nb * dya; // scaled by dya x dyb
    const __int128 unit = dya * dyb;
    return distance <= -unit ? 0 : (distance < 0 ? 1 : (distance < unit ? 2 : 3));
}

/// The last row from lo to hi on which the two edges' crossings differ, or lo - 1 when they agree
/// on all of them. Found without visiting the rows: within a stretch where the exact distance of
/// the lines stays on one side of -1, 0 and 1, the difference of the truncated crossings never
/// changes sign, so it is zero on every row of a stretch exactly when its sum is, and sums of
/// crossings over rows have a closed form.
inline int64_t LastDifferingRow(const ZePolygonEdge& a, const ZePolygonEdge& b, int64_t lo, int64_t hi) noexcept
{
    auto differenceSum = [&](int64_t r0, int64_t r1) { return CrossingSum(a, r0, r1) - CrossingSum(b, r0, r1); };
    while (hi >= lo)
    {
        // The stretch that holds hi runs down to stretchLow.
        const int32_t cls = DistanceClass(a, b, hi);
        int64_t low = lo, high = hi;
        while (low < high)
        {
            const int64_t mid = low + (high - low) / 2;
            if (DistanceClass(a, b, mid) == cls)
                high = mid;
            else
                low = mid + 1;
        }
        const int64_t stretchLow = low;
        if (differenceSum(stretchLow, hi) != 0)
        {
            // The last row r of the stretch whose sum from r to hi is not zero.
            low = stretchLow;
            high = hi;
            while (low < high)
            {
                const int64_t mid = low + (high - low + 1) / 2;
                if (differenceSum(mid, hi) != 0)
                    low = mid;
                else
                    high = mid - 1;
            }
            return low;
        }
        hi = stretchLow - 1;
    }
    return lo - 1;
}

/// The order of two active edges on row y as the row-by-row process leaves it: by crossing on
/// row y, then on the last row before it, back to the later of the two first rows, on which the
/// crossings differ; then the edge that became active earlier; then the order of the sorted list.
inline bool ActiveBefore(const ZePolygonEdge* sorted, const ActiveEdge& a, const ActiveEdge& b, int64_t y) noexcept
{
    if (a.x != b.x)
        return a.x < b.x;
    const ZePolygonEdge& ea = sorted[a.index];
    const ZePolygonEdge& eb = sorted[b.index];
    const int64_t lo = std::max(ea.y1, eb.y1);
    const int64_t row = LastDifferingRow(ea, eb, lo, y - 1);
    if (row >= lo)
        return CrossingAt(ea, row) < CrossingAt(eb, row);
    if (a.y1 != b.y1)
        return a.y1 < b.y1;
    return a.index < b.index;
}

/// Sorts the edges active on row y into ActiveBefore's order. The sort is the same for every
/// plotter: kept out of FillEdges, it is compiled once instead of once per blend mode.
inline void SortActiveEdges(ActiveEdge* active, int32_t count, const ZePolygonEdge* sorted, int64_t y)
{
    std::sort(active, active + count,
              [&](const ActiveEdge& a, const ActiveEdge& b) { return ActiveBefore(sorted, a, b, y); });
}

/// Fills the polygon of the edge list under the non-zero rule: Run(y, x1, x2) receives each span,
/// clipped, left to right, each pixel of a row at most once. Rows above the clip rectangle are not
/// visited: the active list starts at the clip's first row, in the order that stepping through
/// the rows above would have left it. Sorts the caller's list by top; throws std::bad_alloc when
/// the working lists cannot be allocated.
template <class Plot> void FillEdges(Plot& plot, const ZeRect& clip, ZeAlignedArray<ZePolygonEdge, 0>& edges)
{
    const int32_t count = edges.Count();
    if (count <= 0)
        return;
    SortEdgesByTop(edges);
    const ZePolygonEdge* sorted = edges.Items();
    if (clip.x2 < clip.x1 || clip.y2 < clip.y1)
        return;

    // Records that are not proper edges (y2 <= y1) are left out; the fill runs from the top row
    // for as long as some edge covers each row.
    int32_t first = 0;
    while (first < count && sorted[first].y2 <= sorted[first].y1)
        ++first;
    if (first == count)
        return;
    const int64_t top = sorted[first].y1;
    int64_t last = sorted[first].y2;
    for (int32_t k = first + 1; k < count; ++k)
    {
        if (sorted[k].y2 <= sorted[k].y1)
            continue;
        if (sorted[k].y1 > last + 1)
            break;
        last = std::max<int64_t>(last, sorted[k].y2);
    }
    int64_t y = std::max<int64_t>(top, clip.y1);
    const int64_t bottom = std::min<int64_t>(last, clip.y2);
    if (y > bottom)
        return;

    std::unique_ptr<ActiveEdge[]> active(new ActiveEdge[static_cast<size_t>(count)]);
    int32_t activeCount = 0;
    int32_t next = 0;
    for (; next < count && sorted[next].y1 <= y; ++next)
        if (sorted[next].y2 > sorted[next].y1 && sorted[next].y2 >= y)
            active[activeCount++] = MakeActiveEdge(sorted[next], next, y);
    SortActiveEdges(active.get(), activeCount, sorted, y);

    for (;;)
    {
        // Spans of row y.
        int64_t running = clip.x1;
        int32_t k = 0;
        while (k < activeCount)
        {
            const ActiveEdge& opening = active[k];
            const int64_t start = std::max(running, (opening.x + 65535) >> 16);
            if (start > clip.x2)
                break;
            int32_t winding = (y == opening.y1 || y == opening.y2) ? opening.direction : 2 * opening.direction;
            ++k;
            while (k < activeCount)
            {
                const ActiveEdge& e = active[k];
                winding += (y == e.y1 || y == e.y2) ? e.direction : 2 * e.direction;
                if (winding == 0)
                    break;
                ++k;
            }
            if (k >= activeCount)
                break; // an open outline has no closing edge
            int64_t end = active[k].x >> 16;
            ++k;
            if (end < clip.x1)
                continue;
            end = std::max(std::min<int64_t>(end, clip.x2), start);
            plot.Run(static_cast<int32_t>(y), static_cast<int32_t>(start), static_cast<int32_t>(end));
            running = end + 1;
        }
        if (++y > bottom)
            break;
        // Drop finished edges, step the others, append the edges that start here, re-sort stably.
        int32_t kept = 0;
        for (int32_t i = 0; i < activeCount; ++i)
            if (active[i].y2 >= y)
            {
                active[kept] = active[i];
                active[kept].Step();
                ++kept;
            }
        activeCount = kept;
        for (; next < count && sorted[next].y1 == y; ++next)
            if (sorted[next].y2 > sorted[next].y1)
                active[activeCount++] = MakeActiveEdge(sorted[next], next, y);
        for (int32_t i = 1; i < activeCount; ++i)
        {
            const ActiveEdge moving = active[i];
            int32_t j = i;
            while (j > 0 && active[j - 1].x > moving.x)
            {
                active[j] = active[j - 1];
                --j;
            }
            active[j] = moving;
        }
    }
}
} // namespace ze::detail
