// ZeLookArt: the built-in looks' pictures. Each pixel is the coverage of rounded rectangles, circles and strokes,
// computed from their distance functions, so the edges are smooth without supersampling.
#include "ZeLookArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
/// Signed distance from (x, y) to a rounded rectangle (left, top, right, bottom, radius); negative inside.
double RoundRectDistance(double x, double y, double l, double t, double r, double b, double radius)
{
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    // Shrinking the half extents by the radius leaves an inner rectangle whose corners are the
    // centres of the corner circles. This needs a radius of at most half the shorter side; at
    // exactly half in both directions the extents become 0 and the shape is a circle.
    const double hx = (r - l) / 2 - radius, hy = (b - t) / 2 - radius;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    // Past a corner the hypot gives the round distance, beside a straight edge only one term
    // counts, and inside the larger negative term takes over. For a 24 x 24 box of radius 5, the
    // point (0.5, 12) gives qx 4.5 and qy -7, so 4.5 - 5 = -0.5, half a pixel inside.
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Distance to the nearest point of the segment from a to b. It is never negative, so callers
// subtract half the stroke width to get a stroke with round ends.
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    // The clamp keeps the projection between the two ends. The ends must differ, because the
    // squared length is the divisor.
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// Turns a distance into a one-pixel ramp: -0.5 and below is full, 0 is half, 0.5 and above is
// none. Adding n to the distance first pulls the edge inwards by n pixels, so Coverage(d) -
// Coverage(d + n) is a ring of width n just inside the edge.
double Coverage(double distance)
{
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

// Colours run from 0 to 255 but alpha from 0 to 1. A new pixel is fully transparent.
struct Rgba
{
    double r = 0, g = 0, b = 0, a = 0;
};

/// Lays a colour of the coverage over the pixel (straight alpha "over").
void Over(Rgba& dst, double r, double g, double b, double alpha)
{
    const double a = alpha + dst.a * (1 - alpha);
    // Nothing is visible in either layer, and dividing by a would fail.
    if (a <= 0)
        return;
    dst.r = (r * alpha + dst.r * dst.a * (1 - alpha)) / a;
    dst.g = (g * alpha + dst.g * dst.a * (1 - alpha)) / a;
    dst.b = (b * alpha + dst.b * dst.a * (1 - alpha)) / a;
    // Alpha is stored last because the three colour lines still need the old value.
    dst.a = a;
}

// Calls shade once per pixel with a transparent pixel to paint on, then rounds the result to
// bytes.
ZeBitmap Draw(int32_t width, int32_t height, const std::function<void(Rgba&, double, double)>& shade)
{
    ZeBitmap image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            Rgba p;
            // Shapes are sampled at pixel centres, so an edge on a whole coordinate is half a
            // pixel from the nearest centres and comes out sharp.
            shade(p, x + 0.5, y + 0.5);
            auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
            image.GetRow(y)[x] = ZeColor::FromRGBA(byte(p.r), byte(p.g), byte(p.b), byte(p.a * 255)).ToUInt32();
        }
    return image;
}

/// A filled rounded rectangle with a one-pixel ring, the fill shaded from top to bottom.
ZeBitmap Box(int32_t w, int32_t h, double radius, double top, double bottom, double ring, double highlight)
{
    return Draw(w, h,
                [=](Rgba& p, double x, double y)
                {
                    const double d = RoundRectDistance(x, y, 0, 0, w, h, radius);
                    // Linear in y: for 0x62 to 0x42 over 24 rows, y = 12 gives 98 - 16 = 82.
                    const double v = top + (bottom - top) * y / h;
                    Over(p, v, v, v, Coverage(d + 1));
                    if (highlight > 0 && y > 1 && y < 2)
                        Over(p, 255, 255, 255, highlight * Coverage(d + 2));
                    Over(p, ring, ring, ring, Coverage(d) - Coverage(d + 1));
                });
}

// With round set, the radius of 8 is half the side and turns the box into a disc.
ZeBitmap CheckBoxPicture(bool on, bool round)
{
    const double radius = round ? 8 : 3;
    return Draw(16, 16,
                [=](Rgba& p, double x, double y)
                {
                    const double d = RoundRectDistance(x, y, 0, 0, 16, 16, radius);
                    if (on)
                    {
                        const double k = y / 16;
                        Over(p, 0xF5 - 12 * k, 0x98 - 30 * k, 0x3C - 30 * k, Coverage(d));
                        if (round)
                            Over(p, 0x1F, 0x20, 0x23, Coverage(std::hypot(x - 8, y - 8) - 3));
                        else
                        {
                            // Taking the smaller distance joins both strokes into one shape, so
                            // the elbow at (7, 11.2) is painted once. Subtracting 1.1 makes the
                            // tick 2.2 pixels wide.
                            const double s = std::min(SegmentDistance(x, y, 4, 8.2, 7, 11.2),
                                                      SegmentDistance(x, y, 7, 11.2, 12, 4.8));
                            Over(p, 0x1F, 0x20, 0x23, Coverage(s - 1.1));
                        }
                    }
                    else
                    {
                        Over(p, 0x1F, 0x20, 0x23, Coverage(d + 1));
                        // The extra 0.2 bleeds softly into the second row: there d is -1.5, giving
                        // 1 - 0.8 = 0.2.
                        Over(p, 0x8A, 0x8F, 0x98, Coverage(d) - Coverage(d + 1.2));
                    }
                });
}
} // namespace

std::vector<std::pair<std::string, ZeBitmap>> ZeDrawLookPictures()
{
    std::vector<std::pair<std::string, ZeBitmap>> pictures;
    pictures.emplace_back("lookbutton", Box(24, 24, 5, 0x62, 0x42, 0x74, 0.12));
    pictures.emplace_back("lookedge", Draw(12, 12,
                                           [](Rgba& p, double x, double y)
                                           {
                                               const double d = RoundRectDistance(x, y, 0, 0, 12, 12, 3);
                                               Over(p, 255, 255, 255, Coverage(d) - Coverage(d + 1));
                                           }));
    pictures.emplace_back("lookcheckon", CheckBoxPicture(true, false));
    pictures.emplace_back("lookcheckoff", CheckBoxPicture(false, false));
    pictures.emplace_back("lookradioon", CheckBoxPicture(true, true));
    pictures.emplace_back("lookradiooff", CheckBoxPicture(false, true));
    pictures.emplace_back("lookknob", Draw(40, 40,
                                           [](Rgba& p, double x, double y)
                                           {
                                               // Radius 19 around the centre leaves a clear pixel
                                               // on each side.
                                               const double d = std::hypot(x - 20, y - 20) - 19;
                                               const double v = 0x6A - 0x30 * y / 40;
                                               Over(p, 0x18, 0x19, 0x1C, Coverage(d));
                                               // Drawn 1.5 pixels further in, so the dark disc
                                               // beneath stays visible as a rim.
                                               Over(p, v, v, v, Coverage(d + 1.5));
                                               // A one-pixel band at radius 16.5, fading from the
                                               // top to nothing at half height. Near y = 3.5 its
                                               // alpha is about 0.08.
                                               Over(p, 255, 255, 255,
                                                    0.10 * Coverage(std::fabs(d + 2.5) - 0.5) *
                                                        std::clamp((20 - y) / 20, 0.0, 1.0));
                                           }));
    pictures.emplace_back("lookcaption", Draw(8, 24,
                                              [](Rgba& p, double, double y)
                                              {
                                                  // Depends on y only, so all columns are equal.
                                                  const double v = 0x4C - 0x14 * y / 24;
                                                  Over(p, v, v + 2, v + 6, 1.0);
                                              }));
    pictures.emplace_back("lookdot", Draw(6, 6,
                                          [](Rgba& p, double x, double y)
                                          { Over(p, 0xF5, 0x98, 0x3C, Coverage(std::hypot(x - 3, y - 3) - 2.6)); }));
    pictures.emplace_back("lookpointer", Box(12, 18, 4, 0x8C, 0x64, 0x9C, 0.15));
    // The shade gets lighter downwards, opposite to the other boxes.
    pictures.emplace_back("lookgroove", Box(12, 8, 3, 0x1A, 0x20, 0x4A, 0));
    pictures.emplace_back("lookscroll", Box(14, 14, 6, 0x26, 0x22, 0x2E, 0));
    return pictures;
}

std::vector<std::pair<std::string, ZeAlphaMask>> ZeDrawCheckIcons()
{
    // 12 x 12 masks: a ring box, the box with a tick, the box with a bar.
    auto draw = [](const std::function<double(double, double)>& coverage)
    {
        // These hold coverage alone, without colour, so shapes are combined as numbers and not
        // with Over.
        ZeAlphaMask mask;
        mask.SetSize(12, 12);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 12; ++x)
                mask.GetRow(y)[x] =
                    static_cast<uint8_t>(std::lround(255 * std::clamp(coverage(x + 0.5, y + 0.5), 0.0, 1.0)));
        return mask;
    };
    auto ring = [](double x, double y)
    {
        // The edge runs through the outermost pixel centres, so a straight side is spread over two
        // pixels: 0.5 on the outer one and about 0.7 on the next.
        const double d = RoundRectDistance(x, y, 0.5, 0.5, 11.5, 11.5, 2.5);
        return Coverage(d) - Coverage(d + 1.2);
    };
    std::vector<std::pair<std::string, ZeAlphaMask>> icons;
    icons.emplace_back("lookiconon", draw(
                                         [&](double x, double y)
                                         {
                                             const double s = std::min(SegmentDistance(x, y, 3, 6.2, 5.2, 8.6),
                                                                       SegmentDistance(x, y, 5.2, 8.6, 9.2, 3.6));
                                             // The maximum unites ring and tick without the sum
                                             // passing 1 where they meet.
                                             return std::max(ring(x, y), Coverage(s - 0.9));
                                         }));
    icons.emplace_back("lookiconoff", draw(ring));
    // The bar's edges lie on whole coordinates, so it fills exactly 6 x 2 pixels with no soft
    // border.
    icons.emplace_back("lookicongrayed",
                       draw([&](double x, double y)
                            { return std::max(ring(x, y), Coverage(RoundRectDistance(x, y, 3, 5, 9, 7, 0.5))); }));
    return icons;
}
