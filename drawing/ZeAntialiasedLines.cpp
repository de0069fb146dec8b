// The anti-aliased integer line and the splat line and polyline.
#include "drawing/ZeAntialiasedLines.h"

#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Draws anti-aliased lines in two ways: an integer line that blends each step over two
// neighbouring pixels, and a splat line that adds small spots spread over four pixels. Both first
// ask Drawable, which turns away empty bitmaps, palette bitmaps and empty clip rectangles, then
// clip the end points and mark the bitmap as modified after drawing. The polyline chains splat
// lines and moves the bitmap's pen along with them.
bool Drawable(const ZeBitmap& bitmap) noexcept
{
    return !bitmap.IsEmpty() && !bitmap.IsPaletteMode() && !bitmap.GetClipRect().IsEmpty();
}

/// One pixel of the integer line: blended with the coverage, alpha raised to the level's share.
void Plot(ZeBitmap& bitmap, const ZeAntialiasedLineColor& color, int32_t x, int32_t y, int32_t coverage,
          int32_t alphaFloor) noexcept
{
    // Clipping the end points is not enough: the side pixel of a step can lie one beyond the clip
    // rectangle, and the alpha access below writes straight into the row.
    if (!bitmap.GetClipRect().Contains(x, y))
        return;
    bitmap.BlendPixel(color.color, x, y, static_cast<uint8_t>(coverage));
    uint8_t* alpha = reinterpret_cast<uint8_t*>(bitmap.GetRow(y) + x) + 3;
    // Alpha is only ever raised, so crossing lines do not make covered pixels more transparent.
    if (*alpha < alphaFloor)
        *alpha = static_cast<uint8_t>(alphaFloor);
}
} // namespace

void DrawAntialiasedLine(ZeBitmap& bitmap, ZePoint p1, ZePoint p2, const ZeAntialiasedLineColor& color) noexcept
{
    if (!Drawable(bitmap) || !bitmap.GetClipRect().ClipLine(p1, p2))
        return;
    const int32_t level = color.level;
    const int64_t dx = static_cast<int64_t>(p2.x) - p1.x;
    const int64_t dy = static_cast<int64_t>(p2.y) - p1.y;
    const int64_t adx = std::llabs(dx);
    const int64_t ady = std::llabs(dy);
    const int32_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int32_t sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    int32_t x = p1.x;
    int32_t y = p1.y;
    // Walks the major axis; K is where the ideal line lies beside the pixel, in 1/256 of a pixel.
    auto step = [&](bool steep)
    {
        const int64_t major = steep ? ady : adx;
        const int64_t minor = steep ? adx : ady;
        // With no minor movement g stays 0 and no side pixel is drawn, so the fallback of 1 only
        // has to be some valid direction.
        const int32_t side = steep ? (sx != 0 ? sx : 1) : (sy != 0 ? sy : 1);
        int64_t e = -major;
        int64_t g = 0;
        while (steep ? y != p2.y : x != p2.x)
        {
            // g stays from -major up to but not including major, so k runs from -128 to 127. For a
            // line from (0,0) to (4,1), g is 2 at x = 1 and k = 2 * 256 / 8 = 64: pixel (1,0) gets
            // 191 and (1,1) gets 64.
            const int64_t k = g * 256 / (2 * major);
            const int32_t c = static_cast<int32_t>(k < 0 ? -k : k);
            Plot(bitmap, color, x, y, 255 - c, ((level + 1) * (255 - c)) / 256);
            if (c > 0)
            {
                const int32_t n = k < 0 ? -side : side;
                Plot(bitmap, color, steep ? x + n : x, steep ? y : y + n, c, ((level + 1) * c) / 256);
            }
            e += 2 * minor;
            if (steep)
                y += sy;
            else
                x += sx;
            if (e >= 0)
            {
                if (steep)
                    x += side;
                else
                    y += side;
                // The pixel has moved one to the side, so the offset is now measured from there.
                // In the same example g goes from 2 to -4 at x = 2, which gives k = -128, half a
                // pixel back towards y = 0.
                g += 2 * minor - 2 * major;
                e -= 2 * major;
            }
            else
                g += 2 * minor;
        }
    };
    if (ady >= adx)
    {
        if (p1.y != p2.y)
            step(true);
    }
    else
        step(false);
    // The loop stops before the last pixel, which is drawn here at full coverage. A line of a
    // single point consists of this pixel alone.
    Plot(bitmap, color, p2.x, p2.y, 255, (level * 255 + 255) / 256);
    bitmap.SetModified();
}

void DrawSplatLine(ZeBitmap& bitmap, ZePointD p1, ZePointD p2, const ZeColor& color) noexcept
{
    // NaN or infinite coordinates must not reach the conversions to integers in splat.
    if (!Drawable(bitmap) || !std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) ||
        !std::isfinite(p2.y))
        return;
    const ZeRect& clip = bitmap.GetClipRect();
    const ZeRectD clipD{static_cast<double>(clip.x1), static_cast<double>(clip.y1), static_cast<double>(clip.x2),
                        static_cast<double>(clip.y2)};
    if (!clipD.ClipLine(p1, p2))
        return;
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A line without length gets the direction (1, 0), which makes the loop below place exactly
    // one splat and avoids a division by zero.
    const double ux = length == 0.0 ? 1.0 : dx / length;
    const double uy = length == 0.0 ? dy : dy / length;
    auto splat = [&](double x, double y)
    {
        const int32_t X = static_cast<int32_t>(x);
        const int32_t Y = static_cast<int32_t>(y);
        const int32_t wx = static_cast<uint8_t>(static_cast<int32_t>((x - X) * 255));
        const int32_t wy = static_cast<uint8_t>(static_cast<int32_t>((y - Y) * 255));
        const struct
        {
            int32_t x, y, weight;
        } pixels[4] = {{X + 1, Y + 1, (wx + 1) * wy},
                       {X + 1, Y, (wx + 1) * (255 - wy)},
                       {X, Y + 1, (256 - wx) * wy},
                       {X, Y, (256 - wx) * (255 - wy)}};
        for (const auto& p : pixels)
            if (p.weight >= 256 && clip.Contains(p.x, p.y))
                bitmap.AddPixel(color, p.x, p.y, static_cast<uint8_t>(p.weight / 256));
    };
    // Stepping along x needs a usable x share; for nearly vertical lines the loop counts along y
    // instead.
    if (std::fabs(ux) >= 0.001)
    {
        double x = p1.x;
        double y = p1.y;
        while (x <= p2.x)
        {
            splat(x, y);
            x += ux;
            y += uy;
        }
    }
    else
    {
        double x = p1.x;
        const double step = std::fabs(uy);
        for (double y = std::min(p1.y, p2.y); y <= std::max(p1.y, p2.y); y += step)
        {
            splat(x, y);
            x += ux;
        }
    }
    bitmap.SetModified();
}

void DrawSplatPolyline(ZeBitmap& bitmap, const ZeArray<ZePointD>& points, ZePoint offset, const ZeColor& color) noexcept
{
    if (points.Count() < 2)
        return;
    const double ox = offset.x;
    const double oy = offset.y;
    ZePointD pen{points[0].x + ox, points[0].y + oy};
    bitmap.SetPenD(pen);
    for (int32_t j = 1; j < points.Count(); ++j)
    {
        const ZePointD q{points[j].x + ox, points[j].y + oy};
        // A point that hardly differs from the pen is skipped and the pen stays, so a run of tiny
        // moves adds up until it is worth a line.
        if (!(std::fabs(q.x - pen.x) >= 1e-10 || std::fabs(q.y - pen.y) >= 1e-10))
            continue;
        DrawSplatLine(bitmap, pen, q, color);
        pen = q;
        bitmap.SetPenD(pen);
    }
}
