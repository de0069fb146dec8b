// The geometry of the shape kernels, once: which pixels a line, circle, disc or round rectangle touches, in
// which order, and with which coverage byte, handed to a plotter that blends a colour or stores mask bytes.
#pragma once

#include "core/ZeRect.h"
#include "drawing/kernels/ZeKernelTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// A plotter has three members, all called with positions already inside the clip rectangle:
//   Put(x, y, coverage)   one pixel with a coverage byte (only its low 8 bits count);
//   Run(y, x1, x2)        pixels x1..x2 of row y (x1 <= x2) at full coverage, left to right;
//   Column(x, y1, y2)     pixels y1..y2 of column x (y1 <= y2) at full coverage, top to bottom.
// Positions are formed in 64 bits so that no coordinate or radius can overflow; every pixel that
// is not a band is tested against all four clip bounds on its own.
namespace ze::detail
{
inline bool InClip(const ZeRect& clip, int64_t x, int64_t y) noexcept
{
    return x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
}

template <class Plot> inline void PlotClipped(Plot& plot, const ZeRect& clip, int64_t x, int64_t y, int32_t c)
{
    if (InClip(clip, x, y))
        plot.Put(static_cast<int32_t>(x), static_cast<int32_t>(y), c);
}

// Row y from x1 to x2 at full coverage, the bounds clamped to the clip rectangle once.
template <class Plot> inline void PlotRun(Plot& plot, const ZeRect& clip, int64_t y, int64_t x1, int64_t x2)
{
    if (y < clip.y1 || y > clip.y2)
        return;
    x1 = std::max<int64_t>(x1, clip.x1);
    x2 = std::min<int64_t>(x2, clip.x2);
    if (x1 <= x2)
        plot.Run(static_cast<int32_t>(y), static_cast<int32_t>(x1), static_cast<int32_t>(x2));
}

template <class Plot> inline void PlotColumn(Plot& plot, const ZeRect& clip, int64_t x, int64_t y1, int64_t y2)
{
    if (x < clip.x1 || x > clip.x2)
        return;
    y1 = std::max<int64_t>(y1, clip.y1);
    y2 = std::min<int64_t>(y2, clip.y2);
    if (y1 <= y2)
        plot.Column(static_cast<int32_t>(x), static_cast<int32_t>(y1), static_cast<int32_t>(y2));
}

// ---------------------------------------------------------------------------------------------
// Integer lines: a Bresenham walk that shares 255 units of coverage per step between the pixel
// nearest the ideal line and its neighbour across the minor axis; both ends at full coverage.

// E = 256 (err + M) stays within +-768 M, so 32 bits serve lines shorter than 2^21 pixels.
template <class Int, class Plot>
void WalkIntegerLine(Plot& plot, const ZeRect& clip, ZePoint start, ZePoint end, bool xMajor)
{
    const int32_t dx = end.x - start.x;
    const int32_t dy = end.y - start.y;
    const int32_t sx = (dx > 0) - (dx < 0);
    const int32_t sy = (dy > 0) - (dy < 0);
    const Int major = xMajor ? std::abs(dx) : std::abs(dy);
    const Int minor = xMajor ? std::abs(dy) : std::abs(dx);
    const int32_t minorSign = xMajor ? sy : sx;
    const int32_t s = minorSign == 0 ? 1 : minorSign;
    int32_t x = start.x;
    int32_t y = start.y;
    Int err = -major;
    Int shade = 0;
    const Int twiceMajor = 2 * major;
    while (xMajor ? x != end.x : y != end.y)
    {
        const int32_t f = static_cast<int32_t>(shade / twiceMajor);
        PlotClipped(plot, clip, x, y, 255 - std::abs(f));
        if (f != 0)
        {
            const int32_t step = f > 0 ? s : -s;
            if (xMajor)
                PlotClipped(plot, clip, x, int64_t{y} + step, std::abs(f));
            else
                PlotClipped(plot, clip, int64_t{x} + step, y, std::abs(f));
        }
        shade += 512 * minor;
        err += 2 * minor;
        if (err >= 0)
        {
            shade -= 512 * major;
            err -= twiceMajor;
            (xMajor ? y : x) += s;
        }
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
    PlotClipped(plot, clip, x, y, 255);
}

template <class Plot> void WalkLine(Plot& plot, const ZeRect& clip, ZePoint p1, ZePoint p2)
{
    const ZeRect rect{clip.x1, clip.y1, clip.x2, clip.y2};
    if (!rect.ClipLine(p1, p2))
        return;
    const int64_t ax = std::abs(int64_t{p2.x} - p1.x);
    const int64_t ay = std::abs(int64_t{p2.y} - p1.y);
    const bool xMajor = ax > ay;
    if (std::max(ax, ay) < (int64_t{1} << 21))
        WalkIntegerLine<int32_t>(plot, clip, p1, p2, xMajor);
    else
        WalkIntegerLine<int64_t>(plot, clip, p1, p2, xMajor);
}

// ---------------------------------------------------------------------------------------------
// Anti-aliased lines: samples one unit of length apart, each spread over the four pixels around
// it with bilinear weights.

template <class Plot> inline void SampleLine(Plot& plot, const ZeRect& clip, double x, double y)
{
    const int32_t xi = static_cast<int32_t>(x);
    const int32_t yi = static_cast<int32_t>(y);
    const int32_t fx = static_cast<int32_t>(255.0 * (x - xi)) & 255;
    const int32_t fy = static_cast<int32_t>(255.0 * (y - yi)) & 255;
    const int32_t cover[4] = {((fx + 1) * fy) >> 8, ((fx + 1) * (255 - fy)) >> 8, ((256 - fx) * fy) >> 8,
                              ((256 - fx) * (255 - fy)) >> 8};
    const int64_t px[4] = {int64_t{xi} + 1, int64_t{xi} + 1, xi, xi};
    const int64_t py[4] = {int64_t{yi} + 1, yi, int64_t{yi} + 1, yi};
    for (int k = 0; k < 4; ++k)
        if (cover[k] != 0)
            PlotClipped(plot, clip, px[k], py[k], cover[k]);
}

// The points are clipped and reordered in place. Non-finite coordinates draw nothing.
template <class Plot> void WalkLineD(Plot& plot, const ZeRect& clip, ZePointD& p1, ZePointD& p2)
{
    if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) || !std::isfinite(p2.y))
        return;
    const ZeRectD rect{static_cast<double>(clip.x1), static_cast<double>(clip.y1), static_cast<double>(clip.x2),
                       static_cast<double>(clip.y2)};
    // Clipping far-away ends can overflow to infinity and then to NaN; such a line draws nothing.
    if (!rect.ClipLine(p1, p2) || !std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) ||
        !std::isfinite(p2.y))
        return;
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const double length = std::sqrt(std::fma(dy, dy, dx * dx));
    double ux = 1.0;
    double uy = dy;
    if (length != 0.0)
    {
        const double r = 1.0 / length;
        ux = dx * r;
        uy = dy * r;
    }
    // The end bound is widened by the single-precision constant nearest 1.2e-38, as the walk
    // has always done; it only matters at 0.
    const double epsilon = static_cast<double>(1.2e-38f);
    if (std::fabs(ux) >= 0.001)
    {
        const double e = p2.x + epsilon;
        for (double x = p1.x, y = p1.y; x <= e; x += ux, y += uy)
            SampleLine(plot, clip, x, y);
        return;
    }
    double x = p1.x;
    double y = p1.y;
    if (!(p1.y <= p2.y))
    {
        x = p2.x;
        y = p2.y;
        ux = -ux;
        uy = -uy;
    }
    const double e = std::max(p1.y, p2.y) + epsilon;
    for (; y <= e; x += ux, y += uy)
        SampleLine(plot, clip, x, y);
}

// ---------------------------------------------------------------------------------------------
// Circle outline: an eight-way symmetric walk in single precision. For each minor offset w the
// exact major offset t = sqrt(r^2 - w^2) is shared between the pixel just outside (u = trunc(t + 1))
// with coverage ~255 frac(t) and the pixel just inside with the rest.

struct CircleStep
{
    int64_t u;
    float v;
    int32_t c;
};

inline CircleStep CircleStepAt(int64_t r2, int64_t w) noexcept
{
    const float t = std::sqrt(static_cast<float>(r2 - w * w));
    CircleStep step;
    step.u = static_cast<int64_t>(t + 1.0f);
    step.v = std::fabs(static_cast<float>(step.u) - t);
    step.c = static_cast<int32_t>(std::fma(-step.v, 255.0f, 255.0f));
    return step;
}

// The steps w = 1, 2, ... of the symmetric walks put every pixel at a horizontal offset of +-w
// from one of two columns or at a vertical offset of +-w from one of two rows. Calls visit(w) in
// ascending order for the w below end for which some such pixel can lie inside the clip, so that
// a huge shape costs what it shows rather than its radius.
template <class Step>
void ForVisibleSteps(const ZeRect& clip, int64_t left, int64_t right, int64_t top, int64_t bottom, int64_t end,
                     Step visit)
{
    // w with right + w or left - w within the clip's columns, bottom + w or top - w within its rows.
    int64_t lo[4] = {clip.x1 - right, left - clip.x2, clip.y1 - bottom, top - clip.y2};
    int64_t hi[4] = {clip.x2 - right, left - clip.x1, clip.y2 - bottom, top - clip.y1};
    int64_t w = 1;
    while (w < end)
    {
        // The first w at or after the current one that lies in some range.
        int64_t next = end;
        for (int k = 0; k < 4; ++k)
            if (hi[k] >= w)
                next = std::min(next, std::max(lo[k], w));
        if (next >= end)
            return;
        int64_t stop = next;
        for (int k = 0; k < 4; ++k)
            if (lo[k] <= next && hi[k] >= next)
                stop = std::max(stop, hi[k]);
        stop = std::min(stop, end - 1);
        for (w = next; w <= stop; ++w)
            visit(w);
    }
}

// The first step w >= 1 at which a walk's loop ends: major(w) <= w + 1, major(w) never growing
// with w (single precision rounds monotonically), found by bisection between 1 and limit, where it
// holds.
template <class Major> int64_t LastStep(int64_t limit, Major major)
{
    int64_t lo = 1, hi = std::max<int64_t>(limit, 1);
    while (lo < hi)
    {
        const int64_t mid = lo + (hi - lo) / 2;
        if (major(mid) <= mid + 1)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

template <class Plot> void WalkCircle(Plot& plot, const ZeRect& clip, int64_t cx, int64_t cy, int64_t r)
{
    if (cx - r > clip.x2 || cx + r < clip.x1 || cy - r > clip.y2 || cy + r < clip.y1)
        return;
    auto put = [&](int64_t x, int64_t y, int32_t c) { PlotClipped(plot, clip, x, y, c); };
    put(cx, cy + r, 255);
    put(cx, cy - r, 255);
    put(cx + r, cy, 255);
    put(cx - r, cy, 255);
    if (r == 0)
        return;
    const int64_t r2 = r * r;
    const int64_t last = LastStep(r < 0 ? -r : r, [&](int64_t w) { return CircleStepAt(r2, w).u; });
    auto step = [&](int64_t w)
    {
        const CircleStep s = CircleStepAt(r2, w);
        const int64_t u = s.u;
        const int32_t outer = s.c;
        const int32_t inner = 255 - s.c;
        put(cx + w, cy + u, outer);
        put(cx + w, cy - u, outer);
        put(cx - w, cy + u, outer);
        put(cx - w, cy - u, outer);
        put(cx + u, cy + w, outer);
        put(cx + u, cy - w, outer);
        put(cx - u, cy + w, outer);
        put(cx - u, cy - w, outer);
        put(cx + w, cy + u - 1, inner);
        put(cx + w, cy - u + 1, inner);
        put(cx - w, cy + u - 1, inner);
        put(cx - w, cy - u + 1, inner);
        put(cx + u - 1, cy + w, inner);
        put(cx + u - 1, cy - w, inner);
        put(cx - u + 1, cy + w, inner);
        put(cx - u + 1, cy - w, inner);
    };
    ForVisibleSteps(clip, cx, cx, cy, cy, last, step);
    const int64_t w = last;
    const CircleStep s = CircleStepAt(r2, w);
    const int64_t u = s.u;
    put(cx + w, cy + u, s.c);
    put(cx + w, cy - u, s.c);
    put(cx - w, cy + u, s.c);
    put(cx - w, cy - u, s.c);
    if (u - 1 >= w)
    {
        put(cx + u, cy + w, s.c);
        put(cx + u, cy - w, s.c);
        put(cx - u, cy + w, s.c);
        put(cx - u, cy - w, s.c);
        put(cx + w, cy + w, 255 - s.c);
        put(cx + w, cy - w, 255 - s.c);
        put(cx - w, cy + w, 255 - s.c);
        put(cx - w, cy - w, 255 - s.c);
    }
}

// ---------------------------------------------------------------------------------------------
// Filled disc: rows of half-width trunc(sqrt(r^2 - (|i| - 0.5)^2) + 0.5); the first row (when it
// lies above the centre) and the last row get a computed coverage on every pixel, every other row
// only at its two ends.

// Coverage byte of a pixel at distance sqrt(d2) from the centre of a disc of radius r: 255 within
// r, 0 from r + 1, rounded to nearest (ties to even) in between. Shared with the round rectangles.
inline int32_t DiscCoverage(float radius, int64_t d2) noexcept
{
    float c = (radius - std::sqrt(static_cast<float>(d2))) + 1.0f;
    if (std::min(c, 1.0f) < 0.0f)
        c = 0.0f;
    else if (c > 1.0f)
        c = 1.0f;
    return static_cast<int32_t>(std::lrint(c * 255.0f)) & 255;
}

template <class Plot> void WalkDisc(Plot& plot, const ZeRect& clip, int64_t cx, int64_t cy, int64_t r)
{
    if (cx - r > clip.x2 || cx + r < clip.x1 || cy - r > clip.y2 || cy + r < clip.y1)
        return;
    const int64_t iFirst = std::max(-r, clip.y1 - cy);
    const int64_t iLast = std::min(r, clip.y2 - cy);
    const double r2 = static_cast<double>(r * r);
    const float rf = static_cast<float>(r);
    for (int64_t i = iFirst; i <= iLast; ++i)
    {
        const double offset = static_cast<double>(static_cast<float>(std::abs(i))) - 0.5;
        const double q = std::fma(-offset, offset, r2);
        if (q < 0.0)
            continue;
        const int64_t h = static_cast<int64_t>(std::sqrt(static_cast<float>(q)) + 0.5f);
        const int64_t j0 = std::max(-h, clip.x1 - cx);
        const int64_t j1 = std::min(h, clip.x2 - cx);
        if (j0 > j1)
            continue;
        const int32_t y = static_cast<int32_t>(cy + i);
        const int64_t i2 = i * i;
        if (i == iLast || (i == iFirst && iFirst < 0))
        {
            for (int64_t j = j0; j <= j1; ++j)
                plot.Put(static_cast<int32_t>(cx + j), y, DiscCoverage(rf, i2 + j * j));
            continue;
        }
        plot.Put(static_cast<int32_t>(cx + j0), y, DiscCoverage(rf, i2 + j0 * j0));
        if (j1 - j0 >= 2)
            plot.Run(y, static_cast<int32_t>(cx + j0 + 1), static_cast<int32_t>(cx + j1 - 1));
        if (j1 > j0)
            plot.Put(static_cast<int32_t>(cx + j1), y, DiscCoverage(rf, i2 + j1 * j1));
    }
}

// ---------------------------------------------------------------------------------------------
// Round rectangles. The radius is clamped to half the smaller side (integer division); a negative
// radius counts as 0. The corner centres are cl = x1 + a, cr = x2 - a, ct = y1 + a, cb = y2 - a.

struct RoundRectFrame
{
    int64_t x1, y1, x2, y2;
    int64_t a;
    int64_t cl, cr, ct, cb;
};

inline RoundRectFrame MakeRoundRectFrame(const ZeRect& rect, int32_t radius) noexcept
{
    RoundRectFrame f;
    f.x1 = rect.x1;
    f.y1 = rect.y1;
    f.x2 = rect.x2;
    f.y2 = rect.y2;
    const int64_t m = std::min((f.x2 - f.x1) / 2, (f.y2 - f.y1) / 2);
    f.a = std::max<int64_t>(0, radius >= m ? m : radius);
    f.cl = f.x1 + f.a;
    f.cr = f.x2 - f.a;
    f.ct = f.y1 + f.a;
    f.cb = f.y2 - f.a;
    return f;
}

// Half-span of the corner row at vertical offset j: trunc(sqrt(a^2 - (|j| - 0.5)^2) + 0.99). From
// a = 8388610 on, single precision can make the value under the root negative; it is held at 0
// (a negative square would give NaN, and NaN a meaningless count).
inline int64_t CornerHalfSpan(int64_t a, int64_t j) noexcept
{
    const float t = static_cast<float>(std::abs(j)) - 0.5f;
    return static_cast<int64_t>(std::sqrt(std::max(0.0f, std::fma(-t, t, static_cast<float>(a * a)))) + 0.99f);
}

template <class Plot> void WalkFilledRoundRect(Plot& plot, const ZeRect& clip, const RoundRectFrame& f)
{
    const int64_t a = f.a;
    // Rows outside the clip rectangle are never visited, so huge shapes cost only what they show.
    for (int64_t y = std::max<int64_t>(f.y1, clip.y1); y < f.ct && y <= clip.y2; ++y)
        PlotRun(plot, clip, y, f.cl, f.cr - 1);
    for (int64_t y = std::max<int64_t>(f.cb, clip.y1); y <= f.y2 && y <= clip.y2; ++y)
        PlotRun(plot, clip, y, f.cl, f.cr - 1);
    for (int64_t y = std::max<int64_t>(f.ct, clip.y1); y < f.cb && y <= clip.y2; ++y)
        PlotRun(plot, clip, y, f.x1, f.x2);
    if (a == 0)
    {
        PlotClipped(plot, clip, f.x2, f.y2, 255);
        return;
    }
    const float af = static_cast<float>(a);
    // First and last rows: every pixel of both runs with its own coverage.
    auto edgeRow = [&](int64_t y)
    {
        if (y < clip.y1 || y > clip.y2)
            return;
        const int64_t n = CornerHalfSpan(a, a);
        for (int64_t x = f.cl - n; x < f.cl; ++x)
            PlotClipped(plot, clip, x, y, DiscCoverage(af, (x - f.cl) * (x - f.cl) + a * a));
        for (int64_t x = f.cr; x <= f.cr + n; ++x)
            PlotClipped(plot, clip, x, y, DiscCoverage(af, (x - f.cr) * (x - f.cr) + a * a));
    };
    // Corner rows: the outermost pixel of each run with its coverage, the rest full.
    auto cornerRow = [&](int64_t y, int64_t j)
    {
        if (y < clip.y1 || y > clip.y2)
            return;
        const int64_t n = CornerHalfSpan(a, j);
        const int32_t edge = DiscCoverage(af, n * n + j * j);
        PlotClipped(plot, clip, f.cl - n, y, edge);
        PlotRun(plot, clip, y, f.cl - n + 1, f.cl - 1);
        PlotRun(plot, clip, y, f.cr, f.cr + n - 1);
        PlotClipped(plot, clip, f.cr + n, y, edge);
    };
    edgeRow(f.y1);
    for (int64_t j = std::max(-a + 1, clip.y1 - f.ct); j <= -1 && j <= clip.y2 - f.ct; ++j)
        cornerRow(f.ct + j, j);
    for (int64_t j = std::max<int64_t>(0, clip.y1 - f.cb); j <= a - 1 && j <= clip.y2 - f.cb; ++j)
        cornerRow(f.cb + j, j);
    edgeRow(f.y2);
}

struct ArcStep
{
    int64_t g;
    float s;
    int32_t coverage;
};

inline ArcStep ArcStepAt(int64_t a2, int64_t h) noexcept
{
    const float r = std::sqrt(static_cast<float>(a2 - h * h));
    ArcStep step;
    step.g = static_cast<int64_t>(r + 1.0f);
    step.s = std::fabs(static_cast<float>(step.g) - r);
    step.coverage = static_cast<int32_t>(std::fma(-step.s, 255.0f, 255.0f)) & 255;
    return step;
}

template <class Plot> void WalkOutlinedRoundRect(Plot& plot, const ZeRect& clip, const RoundRectFrame& f)
{
    const int64_t a = f.a;
    if (a == 0)
    {
        PlotRun(plot, clip, f.y1, f.x1, f.x2);
        PlotRun(plot, clip, f.y2, f.x1, f.x2);
        PlotColumn(plot, clip, f.x1, f.y1 + 1, f.y2 - 1);
        PlotColumn(plot, clip, f.x2, f.y1 + 1, f.y2 - 1);
        return;
    }
    PlotRun(plot, clip, f.y1, f.cl, f.cr - 1);
    PlotRun(plot, clip, f.y2, f.cl, f.cr - 1);
    PlotColumn(plot, clip, f.x1, f.ct, f.cb - 1);
    PlotColumn(plot, clip, f.x2, f.ct, f.cb - 1);
    auto put = [&](int64_t x, int64_t y, int32_t c) { PlotClipped(plot, clip, x, y, c); };
    put(f.cr, f.y2, 255);
    put(f.cr, f.y1, 255);
    put(f.x2, f.cb, 255);
    put(f.x1, f.cb, 255);
    const int64_t a2 = a * a;
    const int64_t last = LastStep(a, [&](int64_t h) { return ArcStepAt(a2, h).g; });
    auto step = [&](int64_t h)
    {
        const ArcStep s = ArcStepAt(a2, h);
        const int64_t g = s.g;
        const int32_t j = s.coverage;
        put(f.cr + h, f.cb + g, j);
        put(f.cr + h, f.ct - g, j);
        put(f.cl - h, f.cb + g, j);
        put(f.cl - h, f.ct - g, j);
        put(f.cr + g, f.cb + h, j);
        put(f.cr + g, f.ct - h, j);
        put(f.cl - g, f.cb + h, j);
        put(f.cl - g, f.ct - h, j);
        if (j != 255)
        {
            put(f.cr + h, f.cb + g - 1, 255 - j);
            put(f.cr + h, f.ct - g + 1, 255 - j);
            put(f.cl - h, f.cb + g - 1, 255 - j);
            put(f.cl - h, f.ct - g + 1, 255 - j);
            put(f.cr + g - 1, f.cb + h, 255 - j);
            put(f.cr + g - 1, f.ct - h, 255 - j);
            put(f.cl - g + 1, f.cb + h, 255 - j);
            put(f.cl - g + 1, f.ct - h, 255 - j);
        }
    };
    ForVisibleSteps(clip, f.cl, f.cr, f.ct, f.cb, last, step);
    const int64_t h = last;
    const ArcStep s = ArcStepAt(a2, h);
    const int64_t g = s.g;
    const int32_t i = s.coverage;
    put(f.cr + h, f.cb + g, i);
    put(f.cr + h, f.ct - g, i);
    put(f.cl - h, f.cb + g, i);
    put(f.cl - h, f.ct - g, i);
    if (g > h)
    {
        put(f.cr + g, f.cb + h, i);
        put(f.cr + g, f.ct - h, i);
        put(f.cl - g, f.cb + h, i);
        put(f.cl - g, f.ct - h, i);
        if (i != 255)
        {
            put(f.cr + h, f.cb + h, 255 - i);
            put(f.cr + h, f.ct - h, 255 - i);
            put(f.cl - h, f.cb + h, 255 - i);
            put(f.cl - h, f.ct - h, 255 - i);
        }
    }
}
} // namespace ze::detail
