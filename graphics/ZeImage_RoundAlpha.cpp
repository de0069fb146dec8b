// Alpha shapes written straight into transparency: rounded rectangles (ZeBitmap::SetAlphaRoundRect,
// ZeAlphaMask::SubtractRoundRect, which give panels rounded corners and borders) and soft mask lines
// (ZeAlphaMask::AddLine, which draws curve icons) and filled discs (ZeAlphaMask::FillCircle).
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// The walk follows the rounded-rectangle fill of the drawing kernels (same radius limit, corner
// spans and coverage), which lives above this library; the two must give the same shape.

/// Coverage 0..255 of the pixel at squared distance d2 from a corner centre, for corner radius r.
int32_t Coverage(float r, int64_t d2) noexcept
{
    float c = (r - std::sqrt(static_cast<float>(d2))) + 1.0f;
    c = std::clamp(c, 0.0f, 1.0f);
    return static_cast<int32_t>(std::lrint(c * 255.0f)) & 255;
}

/// Half-span of the corner row at vertical offset j: trunc(sqrt(r^2 - (|j| - 0.5)^2) + 0.99), the
/// square subtracted in one rounding as the fill does (two roundings widen some rows from r = 2090).
int64_t HalfSpan(int64_t r, int64_t j) noexcept
{
    const float t = static_cast<float>(std::abs(j)) - 0.5f;
    return static_cast<int64_t>(std::sqrt(std::max(0.0f, std::fma(-t, t, static_cast<float>(r * r)))) + 0.99f);
}

/// Hands every pixel of the shape inside the clip rectangle to put(x, y, coverage 0..255).
template <class Put> void WalkRoundRect(const ZeRect& rect, int32_t radius, const ZeRect& clip, Put put)
{
    const int64_t x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2;
    const int64_t r = std::max<int64_t>(0, std::min<int64_t>({radius, (x2 - x1) / 2, (y2 - y1) / 2}));
    const int64_t cl = x1 + r, cr = x2 - r, ct = y1 + r, cb = y2 - r;
    auto plot = [&](int64_t x, int64_t y, int32_t c)
    {
        if (x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2)
            put(static_cast<int32_t>(x), static_cast<int32_t>(y), c);
    };
    auto run = [&](int64_t y, int64_t from, int64_t to)
    {
        if (y < clip.y1 || y > clip.y2)
            return;
        for (int64_t x = std::max<int64_t>(from, clip.x1); x <= std::min<int64_t>(to, clip.x2); ++x)
            put(static_cast<int32_t>(x), static_cast<int32_t>(y), 255);
    };
    for (int64_t y = std::max<int64_t>(y1, clip.y1); y < ct && y <= clip.y2; ++y)
        run(y, cl, cr - 1);
    for (int64_t y = std::max<int64_t>(cb, clip.y1); y <= y2 && y <= clip.y2; ++y)
        run(y, cl, cr - 1);
    for (int64_t y = std::max<int64_t>(ct, clip.y1); y < cb && y <= clip.y2; ++y)
        run(y, x1, x2);
    if (r == 0)
    {
        // The bands leave out the bottom-right pixel when there are no corners.
        plot(x2, y2, 255);
        return;
    }
    const float rf = static_cast<float>(r);
    auto edgeRow = [&](int64_t y)
    {
        const int64_t n = HalfSpan(r, r);
        for (int64_t x = cl - n; x < cl; ++x)
            plot(x, y, Coverage(rf, (x - cl) * (x - cl) + r * r));
        for (int64_t x = cr; x <= cr + n; ++x)
            plot(x, y, Coverage(rf, (x - cr) * (x - cr) + r * r));
    };
    auto cornerRow = [&](int64_t y, int64_t j)
    {
        if (y < clip.y1 || y > clip.y2)
            return;
        const int64_t n = HalfSpan(r, j);
        const int32_t edge = Coverage(rf, n * n + j * j);
        plot(cl - n, y, edge);
        run(y, cl - n + 1, cl - 1);
        run(y, cr, cr + n - 1);
        plot(cr + n, y, edge);
    };
    edgeRow(y1);
    for (int64_t j = -r + 1; j <= -1; ++j)
        cornerRow(ct + j, j);
    for (int64_t j = 0; j <= r - 1; ++j)
        cornerRow(cb + j, j);
    edgeRow(y2);
}

/// The value a pixel of coverage c gets: ((alpha + 1) x c) >> 8.
uint8_t Scaled(uint8_t alpha, int32_t c) noexcept
{
    return static_cast<uint8_t>(((alpha + 1) * c) >> 8);
}
} // namespace

void ZeBitmap::SetAlphaRoundRect(const ZeRect& rect, int32_t radius, uint8_t alpha) noexcept
{
    if (IsEmpty() || GetPixels() == nullptr || GetClipRect().IsEmpty())
        return;
    const int32_t width = GetWidth();
    uint32_t* pixels = GetPixels();
    WalkRoundRect(rect, radius, GetClipRect(),
                  [&](int32_t x, int32_t y, int32_t c)
                  {
                      uint32_t& p = pixels[static_cast<int64_t>(y) * width + x];
                      p = (p & 0x00FFFFFFu) | static_cast<uint32_t>(Scaled(alpha, c)) << 24;
                  });
    SetModified();
}

void ZeAlphaMask::SubtractRoundRect(const ZeRect& rect, int32_t radius, uint8_t alpha) noexcept
{
    if (IsEmpty() || GetClipRect().IsEmpty())
        return;
    DropDerivedData();
    WalkRoundRect(rect, radius, GetClipRect(),
                  [&](int32_t x, int32_t y, int32_t c)
                  {
                      uint8_t& b = GetRow(y)[x];
                      b = static_cast<uint8_t>(std::max(0, b - Scaled(alpha, c)));
                  });
}

void ZeAlphaMask::FillCircle(ZePoint centre, int32_t radius, uint8_t alpha) noexcept
{
    const ZeRect& clip = GetClipRect();
    // A radius of 0 has no row with a real half width (its square root would be of -0.25), so it
    // adds nothing, like a negative one.
    if (IsEmpty() || clip.IsEmpty() || radius <= 0)
        return;
    const int32_t cx = centre.x;
    const int32_t cy = centre.y;
    const int32_t r = radius;
    if (cx + r < clip.x1 || cx - r > clip.x2 || cy + r < clip.y1 || cy - r > clip.y2)
        return;
    DropDerivedData();
    const int32_t a = alpha + 1;
    const auto coverage = [&](int32_t dx, int32_t dy)
    {
        const double c =
            std::clamp(r + 1 - std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy), 0.0, 1.0);
        return static_cast<int32_t>(std::nearbyint(255 * c));
    };
    const int32_t firstRow = std::max(-r, clip.y1 - cy);
    const int32_t lastRow = std::min(r, clip.y2 - cy);
    for (int32_t dy = firstRow; dy <= lastRow; ++dy)
    {
        const double half = std::sqrt(static_cast<double>(r) * r - (std::abs(dy) - 0.5) * (std::abs(dy) - 0.5));
        const int32_t w = static_cast<int32_t>(half + 0.5);
        const int32_t left = std::max(-w, clip.x1 - cx);
        const int32_t right = std::min(w, clip.x2 - cx);
        const bool edgeRow = dy == firstRow || dy == lastRow;
        uint8_t* row = GetRow(cy + dy);
        for (int32_t dx = left; dx <= right; ++dx)
        {
            const int32_t n = edgeRow || dx == left || dx == right ? coverage(dx, dy) : 255;
            uint8_t& b = row[cx + dx];
            b = static_cast<uint8_t>(std::min(255, b + (a * n) / 256));
        }
    }
}

void ZeAlphaMask::AddLine(ZePointD from, ZePointD to, uint8_t intensity) noexcept
{
    const ZeRect& clip = GetClipRect();
    if (IsEmpty() || clip.IsEmpty() || !std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
        !std::isfinite(to.y))
        return;
    const ZeRectD bounds{static_cast<double>(clip.x1), static_cast<double>(clip.y1), static_cast<double>(clip.x2),
                         static_cast<double>(clip.y2)};
    // Also orders the points by x.
    if (!bounds.ClipLine(from, to))
        return;
    DropDerivedData();
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    double ux = 1.0;
    double uy = dy;
    if (length != 0.0)
    {
        ux = dx / length;
        uy = dy / length;
    }
    const int32_t strength = intensity + 1;
    auto add = [&](int64_t x, int64_t y, int32_t weight)
    {
        if (weight <= 0 || x < clip.x1 || x > clip.x2 || y < clip.y1 || y > clip.y2)
            return;
        uint8_t& b = GetRow(static_cast<int32_t>(y))[x];
        b = static_cast<uint8_t>(std::min(255, b + ((strength * weight) >> 8)));
    };
    auto plot = [&](double x, double y)
    {
        const int64_t ix = static_cast<int64_t>(x);
        const int32_t fx = static_cast<int32_t>((x - static_cast<double>(ix)) * 255);
        const int64_t iy = static_cast<int64_t>(y);
        const int32_t fy = static_cast<int32_t>((y - static_cast<double>(iy)) * 255);
        add(ix + 1, iy + 1, ((fx + 1) * fy) >> 8);
        add(ix + 1, iy, ((fx + 1) * (255 - fy)) >> 8);
        add(ix, iy + 1, ((256 - fx) * fy) >> 8);
        add(ix, iy, ((256 - fx) * (255 - fy)) >> 8);
    };
    // The end point is included; the tiny margin keeps it when the steps add up to just below it.
    constexpr double kMargin = 1.2e-38;
    double x = from.x;
    double y = from.y;
    if (std::fabs(ux) >= 0.001)
    {
        for (; x <= to.x + kMargin; x += ux, y += uy)
            plot(x, y);
        return;
    }
    // Nearly vertical: walk down the rows.
    double endY = to.y;
    if (from.y > to.y)
    {
        x = to.x;
        y = to.y;
        endY = from.y;
        uy = -uy;
    }
    for (; y <= endY + kMargin; x += ux, y += uy)
        plot(x, y);
}
