// The polygon scan converter, once for every plotter: edge sorting, the active edge list and the non-zero spans.
#pragma once

#include "core/ZeArray.h"
#include "core/ZeRect.h"
#include "drawing/kernels/ZeKernelTarget.h"
#include "drawing/kernels/ZePolygonEdge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace ze::detail
{
inline int32_t SaturateToInt32(int64_t v) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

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

/// The order of two active edges on row y as the row-by-row process leaves it: by crossing on
/// row y, then on the rows before, back to the later of the two first rows; then the edge that
/// became active earlier; then the order of the sorted list.
inline bool ActiveBefore(const ZePolygonEdge* sorted, const ActiveEdge& a, const ActiveEdge& b, int64_t y) noexcept
{
    if (a.x != b.x)
        return a.x < b.x;
    const ZePolygonEdge& ea = sorted[a.index];
    const ZePolygonEdge& eb = sorted[b.index];
    const bool same = ea.x1 == eb.x1 && ea.y1 == eb.y1 && ea.x2 == eb.x2 && ea.y2 == eb.y2;
    if (!same)
        for (int64_t row = y - 1; row >= std::max(ea.y1, eb.y1); --row)
        {
            const int64_t xa = CrossingAt(ea, row);
            const int64_t xb = CrossingAt(eb, row);
            if (xa != xb)
                return xa < xb;
        }
    if (a.y1 != b.y1)
        return a.y1 < b.y1;
    return a.index < b.index;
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
    std::sort(active.get(), active.get() + activeCount,
              [&](const ActiveEdge& a, const ActiveEdge& b) { return ActiveBefore(sorted, a, b, y); });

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
