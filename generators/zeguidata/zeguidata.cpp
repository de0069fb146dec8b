// zeguidata: draws the custom GUI designer's starter data at build time.
//
//   zeguidata <folder> <sheet.png>
//
// Writes into the folder the six template collections ("KNOBS.xml", "BUTTONS.xml", "DISPLAYS.xml",
// "SLIDERS.xml", "SlidersBg.xml", "XYPADS.xml") with their images, the stock images under "Images",
// the packing definition "GUIData.xml" that lists them all, and a contact sheet of every picture.
//
// Every picture is shaded per pixel from distance functions (circles, rounded rectangles, capsules)
// with up to 4 x 4 samples per pixel, so edges are smooth at every size without a drawer. Textures use a
// hash of the pixel position, wrapped to the image size, so that backgrounds tile without seams.
//
// [SECTION] Pixels, shapes and rendering
// [SECTION] Knobs
// [SECTION] Buttons, displays, sliders, pads
// [SECTION] Stock images
// [SECTION] Output
// [SECTION] The program
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// [SECTION] Pixels, shapes and rendering

namespace
{
// Draws pictures by calling shading functions at sub-pixel positions, saves them as PNG files and
// writes the XML that names them. Shape functions give signed distances, the shading functions
// layer colours by them, and Picture or Strip passes a shading function to Render, which fills a
// bitmap. The template functions hand each bitmap to one shared Output, which saves it and records
// its name and its picture for the sheet. WriteDefinition lists just the names recorded so far and
// WriteSheet pastes just the pictures kept so far, so main calls both after all the drawing. A
// ZeException at any step ends the run with exit code 1.
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kSamples = 4; // per axis, per pixel at edges

/// A colour with straight alpha, channels 0..1.
struct Rgba
{
    // The defaults make Rgba{} fully transparent black, which the shaders return for points
    // outside their shape.
    double r = 0, g = 0, b = 0, a = 0;
};

// Channels are given as 0..255 but alpha as 0..1. Nothing is clamped here, so the arguments have
// to be in range.
Rgba Rgb(int r, int g, int b, double a = 1.0)
{
    return Rgba{r / 255.0, g / 255.0, b / 255.0, a};
}

Rgba Mix(const Rgba& x, const Rgba& y, double t)
{
    // Callers rely on this clamp: gradients may run past their ends, as in Groove, where the
    // factor reaches 2, and then hold the end colour.
    t = std::clamp(t, 0.0, 1.0);
    // Alpha is blended as a fourth channel, without weighting the colours by it. Mixing towards
    // Rgba{} would therefore pull the colour towards black as well as fade it, which is why
    // layering goes through Over instead.
    return Rgba{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba Scale(Rgba c, double f)
{
    c.r = std::clamp(c.r * f, 0.0, 1.0);
    c.g = std::clamp(c.g * f, 0.0, 1.0);
    c.b = std::clamp(c.b * f, 0.0, 1.0);
    return c;
}

// Replaces the alpha rather than multiplying it, so whatever alpha the colour came with is lost.
Rgba WithAlpha(Rgba c, double a)
{
    c.a = std::clamp(a, 0.0, 1.0);
    return c;
}

// Source over destination, both straight.
Rgba Over(const Rgba& dst, const Rgba& src)
{
    // Two half-transparent layers give 0.5 + 0.5 * 0.5 = 0.75, and the source then makes up 0.5 /
    // 0.75, two thirds, of the resulting colour.
    const double a = src.a + dst.a * (1.0 - src.a);
    // When both layers are fully transparent the division by a below would be 0 / 0, so the result
    // is set directly.
    if (a <= 0.0)
        return Rgba{};
    const auto channel = [&](double s, double d) { return (s * src.a + d * dst.a * (1.0 - src.a)) / a; };
    return Rgba{channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b), a};
}

// An S-curve from 0 at edge0 to 1 at edge1, level at both ends so that gradients start and stop
// without a visible crease. For edges 3 and 7, x = 4 gives t = 0.25 and a result of 0.156. The
// edges must differ, as their difference is the divisor.
double Smooth(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// std::hypot guards against overflow that these small distances never reach, at many times the cost.
double Length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// Signed distances (negative inside).
double Circle(double x, double y, double cx, double cy, double r)
{
    return Length(x - cx, y - cy) - r;
}

// Measures to a rectangle shrunk by the radius, then takes the radius off again, which rounds the
// corners. For 0..10 on both axes and radius 2 the centre gives -3 - 2 = -5, and the corner (10,
// 10) gives 2.83 - 2 = 0.83, outside. The radius must not exceed half the shorter side, or the
// half extents turn negative and the outline is wrong.
double RoundRect(double x, double y, double x1, double y1, double x2, double y2, double radius)
{
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double hx = (x2 - x1) / 2 - radius, hy = (y2 - y1) / 2 - radius;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    // The first term counts only outside the shrunken rectangle and the second only inside it, so
    // one of the two is zero at any point.
    return Length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// Distance to the segment from a to b, less r, so r is half the thickness of the line. The two
// ends must differ, because the squared length of the segment is a divisor.
double Capsule(double x, double y, double ax, double ay, double bx, double by, double r)
{
    const double px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // h is the position of the nearest point along the segment. Clamping it to 0..1 makes points
    // beyond an end measure to that end, which gives the round caps.
    const double h = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return Length(px - dx * h, py - dy * h) - r;
}

// A hash of an integer lattice point to 0..1.
double Hash(int32_t x, int32_t y, uint32_t seed)
{
    // The coordinates become unsigned before they are multiplied, because unsigned products wrap
    // by definition while signed ones could overflow.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits and divides by their largest value, so both 0 and 1 can occur.
    return (h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

// Smooth value noise over cells of the period, wrapping at it (the period divides the image size).
double Noise(double x, double y, int32_t cell, int32_t periodX, int32_t periodY, uint32_t seed)
{
    // A cell larger than the period would give zero cells and a remainder by zero below, hence the
    // minimum of 1. The wrap is seamless when the cell divides the period, as 64 does 256, giving
    // 4 cells.
    const int32_t cellsX = std::max(1, periodX / cell), cellsY = std::max(1, periodY / cell);
    const double fx = x / cell, fy = y / cell;
    const int32_t ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
    // Easing the fractions flattens the slope at the lattice points, so the cell borders do not
    // show as creases.
    const double tx = Smooth(0, 1, fx - ix), ty = Smooth(0, 1, fy - iy);
    // The double remainder keeps the index in range on both sides: with 4 cells, -1 becomes 3 and
    // 4 becomes 0. The last cell therefore blends into the first one, which is what makes the
    // texture tile.
    const auto at = [&](int32_t i, int32_t j)
    { return Hash(((i % cellsX) + cellsX) % cellsX, ((j % cellsY) + cellsY) % cellsY, seed); };
    // Bilinear blend: along x on the upper and lower lattice rows, then between the two results
    // along y.
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

using Shader = std::function<Rgba(double x, double y)>;

// Renders the shader over width x height pixels into rows starting at row top of the image. Each
// pixel takes 2 x 2 samples; where they differ (an edge, a line) it takes kSamples^2 instead. The
// samples are averaged in premultiplied form.
void Render(ZeBitmap& image, int32_t top, int32_t width, int32_t height, const Shader& shade)
{
    // Clamps before scaling, so a shader value slightly outside 0..1 cannot spill into the
    // neighbouring channel when the bytes are packed.
    const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            double r = 0, g = 0, b = 0, a = 0;
            // Weighting by alpha stops transparent samples, which are black, from darkening an
            // edge. With 8 of 16 samples opaque white and 8 empty, r and a both sum to 8: alpha
            // becomes 0.5 and the colour stays pure white.
            const auto add = [&](const Rgba& c)
            {
                r += c.r * c.a;
                g += c.g * c.a;
                b += c.b * c.a;
                a += c.a;
            };
            Rgba quick[4];
            // The weighted values lie in 0..1, so starting from the opposite limits lets the first
            // sample set both bounds.
            double lo[4] = {1, 1, 1, 1}, hi[4] = {0, 0, 0, 0};
            for (int32_t i = 0; i < 4; ++i)
            {
                // The bits of i choose the quadrant: 0 to 3 give offsets (0.25, 0.25), (0.75,
                // 0.25), (0.25, 0.75) and (0.75, 0.75).
                quick[i] = shade(x + 0.25 + 0.5 * (i & 1), y + 0.25 + 0.5 * (i >> 1));
                const double v[4] = {quick[i].r * quick[i].a, quick[i].g * quick[i].a, quick[i].b * quick[i].a,
                                     quick[i].a};
                for (int32_t c = 0; c < 4; ++c)
                {
                    lo[c] = std::min(lo[c], v[c]);
                    hi[c] = std::max(hi[c], v[c]);
                }
            }
            // The largest difference in any one channel decides. Because the values are weighted
            // by alpha, colour differences between fully transparent samples do not count.
            double spread = 0;
            for (int32_t c = 0; c < 4; ++c)
                spread = std::max(spread, hi[c] - lo[c]);
            int32_t count = 4;
            // Differences below three 8-bit steps count as a flat area, and the four samples are
            // used as they are. A detail so thin that it falls between all four points is not
            // noticed and does not start the finer sampling.
            if (spread < 3.0 / 255.0)
                for (const Rgba& c : quick)
                    add(c);
            else
            {
                // The four probing samples are dropped here, as adding them would weight their
                // positions twice. The count must match the samples added, since the alpha below
                // is divided by it.
                count = kSamples * kSamples;
                for (int32_t sy = 0; sy < kSamples; ++sy)
                    for (int32_t sx = 0; sx < kSamples; ++sx)
                        add(shade(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples));
            }
            const uint32_t alpha = byte(a / count);
            // The colour sums are divided by the alpha sum, not by the count, to return to
            // straight colour. A fully transparent pixel has no alpha to divide by and is stored
            // as zero.
            const double inv = a > 0 ? 1.0 / a : 0.0;
            // The row step is the image's own width, and alpha goes into the top byte, followed by
            // red, green and blue. The image must already hold top + height rows and at least
            // width columns.
            image.GetPixels()[(top + y) * image.GetWidth() + x] =
                (alpha << 24) | (byte(r * inv) << 16) | (byte(g * inv) << 8) | byte(b * inv);
        }
}

// The shader receives positions in pixels from the top left corner with y growing downwards, so it
// has to know the size of the picture itself.
ZeBitmap Picture(int32_t width, int32_t height, const Shader& shade)
{
    ZeBitmap image(width, height);
    Render(image, 0, width, height, shade);
    return image;
}

// A vertical strip of count square frames of side pixels, frame k shaded by shade(k, x, y).
ZeBitmap Strip(int32_t side, int32_t count, const std::function<Rgba(int32_t, double, double)>& shade)
{
    ZeBitmap image(side, side * count);
    // Render starts each frame's y at 0 again and only the target row moves down, so a frame's
    // shader need not know its place in the strip. The lambda may refer to k because Render
    // finishes with it before returning.
    for (int32_t k = 0; k < count; ++k)
        Render(image, k * side, side, side, [&](double x, double y) { return shade(k, x, y); });
    return image;
}

// A soft shadow of a shape: its distance blurred over width pixels.
Rgba Shadow(double distance, double width, double opacity)
{
    // The outline itself lies halfway through the fade. With width 2 and opacity 0.6 the shadow is
    // 0.6 at 2 pixels inside, 0.3 on the outline and 0 at 2 pixels outside.
    return Rgba{0, 0, 0, opacity * (1.0 - Smooth(-width, width, distance))};
}

// Coverage of a shape's inside at a sample point (the supersampling smooths it).
bool Inside(double distance)
{
    return distance < 0.0;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Knobs

constexpr int32_t kKnobFrames = 31;
// The index decides the file suffix, so 128 is written as 1 and 48 as 4. KnobTemplates loops over
// exactly four entries and repeats the sizes as literal text in its XML, so a change here has to
// be made there too.
constexpr int32_t kKnobSizes[] = {128, 96, 64, 48};
// Both the pointer and the arc of the flat knob are computed from this sweep, which keeps them in
// step. It leaves 80 degrees open at the bottom.
constexpr double kKnobSweep = 280.0; // degrees from the minimum to the maximum, centred at the top

// The pointer's direction for frame k: from -140 degrees (the top is 0) clockwise to +140.
void PointerDirection(int32_t k, double& dx, double& dy)
{
    // Dividing by the frame count less one lets the last frame reach the maximum. Frames are 280 /
    // 30 = 9.33 degrees apart, and frame 15 of 0..30 points straight up.
    const double angle = (-kKnobSweep / 2 + kKnobSweep * k / (kKnobFrames - 1)) * kPi / 180.0;
    dx = std::sin(angle);
    // Negated because y grows downwards: angle 0 must give (0, -1), which is up in the image.
    dy = -std::cos(angle);
}

// Paints a stroke along the pointer of frame k from radius times "from" to radius times "to".
Rgba PointerStroke(Rgba out, int32_t k, double x, double y, double c, double radius, double from, double to,
                   double width, Rgba colour)
{
    double dx = 0, dy = 0;
    PointerDirection(k, dx, dy);
    // The from and to values are fractions of the radius measured from the centre c, while width
    // is in pixels and is half the thickness of the stroke.
    const double d = Capsule(x, y, c + dx * radius * from, c + dy * radius * from, c + dx * radius * to,
                             c + dy * radius * to, width);
    return Inside(d) ? Over(out, colour) : out;
}

// A turned-metal knob on a dark skirt, with a light pointer line and a soft drop shadow.
Rgba Knob3D(int32_t side, int32_t k, double x, double y)
{
    // The radius leaves a margin of 6 percent of the side on each edge. The shadow below is
    // shifted down by 3 percent and blurred by 4, so it fades out almost exactly at the bottom
    // edge of the frame.
    const double c = side / 2.0, radius = side * 0.44;
    Rgba out = Shadow(Circle(x, y, c, c + side * 0.03, radius * 0.98), side * 0.04, 0.55);
    const double d = Circle(x, y, c, c, radius);
    if (Inside(d))
    {
        // The skirt: dark, lit from above, with a thin light rim.
        const double t = (y - (c - radius)) / (2 * radius);
        Rgba skirt = Mix(Rgb(78, 82, 92), Rgb(22, 24, 28), t);
        // The rim is the outermost 1.2 percent of the side. Its weight falls from 0.6 at the top
        // to nothing at the bottom, as light from above would have it.
        if (d > -side * 0.012)
            skirt = Mix(skirt, Rgb(150, 155, 165), 0.6 * (1 - t));
        out = Over(out, skirt);
    }
    const double capRadius = radius * 0.78;
    const double cap = Circle(x, y, c, c, capRadius);
    if (Inside(cap))
    {
        // The cap: brushed metal, a conical sheen and a vertical fall-off of the light.
        const double angle = std::atan2(y - c, x - c);
        // The two waves change the brightness by at most 15 percent. They do not depend on k, so
        // the reflections stay still while the pointer turns from frame to frame.
        const double sheen = 0.10 * std::cos(2 * angle + 0.6) + 0.05 * std::cos(6 * angle);
        const double t = (y - (c - capRadius)) / (2 * capRadius);
        Rgba metal = Mix(Rgb(214, 218, 224), Rgb(120, 124, 132), t);
        metal = Scale(metal, 1.0 + sheen);
        // A thin bevel on the cap's edge, light in the upper half and dark in the lower.
        if (cap > -side * 0.015)
            metal = Mix(metal, t < 0.5 ? Rgb(245, 246, 248) : Rgb(60, 62, 68), 0.5);
        out = Over(out, metal);
    }
    // The cap ends at 0.78 of the radius, so this white stroke stays on it, and the amber one from
    // 0.84 to 0.97 lies on the skirt.
    out = PointerStroke(out, k, x, y, c, radius, 0.30, 0.70, side * 0.022, Rgb(250, 250, 252));
    return PointerStroke(out, k, x, y, c, radius, 0.84, 0.97, side * 0.018, Rgb(255, 178, 60));
}

// A flat knob: a plain disc, a grey track around it and an amber value arc from the minimum.
Rgba KnobFlat(int32_t side, int32_t k, double x, double y)
{
    const double c = side / 2.0, radius = side * 0.46;
    Rgba out;
    const double distance = Length(x - c, y - c);
    // Taking the absolute distance from a circle line and subtracting half a thickness turns the
    // line into a band. For a side of 128 the band runs from about 49.7 to 58.7 pixels from the
    // centre.
    const double ring = std::fabs(distance - radius * 0.92) - side * 0.035;
    // The angle of the point from the top, clockwise, in degrees.
    const double angle = std::atan2(x - c, -(y - c)) * 180.0 / kPi;
    const double value = -kKnobSweep / 2 + kKnobSweep * k / (kKnobFrames - 1);
    // The angle limit leaves the gap at the bottom open. Frame 15 has a value of 0, so the left
    // half of the track is amber and the right half grey.
    if (Inside(ring) && std::fabs(angle) <= kKnobSweep / 2)
        out = Over(out, angle <= value ? Rgb(255, 160, 40) : Rgb(72, 76, 86));
    const double disc = Circle(x, y, c, c, radius * 0.74);
    if (Inside(disc))
        out = Over(out, Rgb(50, 54, 62));
    return PointerStroke(out, k, x, y, c, radius, 0.20, 0.66, side * 0.028, Rgb(236, 238, 242));
}

// A black rubber knob with a ridged grip that turns with the value and a white dot.
Rgba KnobGrip(int32_t side, int32_t k, double x, double y)
{
    const double c = side / 2.0, radius = side * 0.43;
    double dx = 0, dy = 0;
    PointerDirection(k, dx, dy);
    // Recovers the pointer's angle in radians from its direction, measured clockwise from the top
    // like the angle of the point below.
    const double turn = std::atan2(dx, -dy);
    // Subtracting the turn makes the ridges rotate with the pointer. The difference may leave the
    // range of one turn, which does no harm because the cosine below repeats a whole number of
    // times per turn.
    const double angle = std::atan2(x - c, -(y - c)) - turn;
    // Gives 18 ridges around the edge, each 3.5 percent of the radius high or deep.
    const double ridged = radius * (1.0 + 0.035 * std::cos(18 * angle));
    Rgba out = Shadow(Circle(x, y, c, c + side * 0.03, radius), side * 0.05, 0.5);
    // Near the ridges this is not a true distance, but only its sign is used, so the outline is
    // exact.
    const double d = Length(x - c, y - c) - ridged;
    if (Inside(d))
    {
        // The light falls from the top of the image and not from the top of the grip, so it keeps
        // its place while the ridges turn.
        const double t = (y - (c - radius)) / (2 * radius);
        Rgba rubber = Mix(Rgb(70, 72, 78), Rgb(14, 15, 18), t);
        const double top = Circle(x, y, c, c, radius * 0.80);
        if (Inside(top))
            rubber = Mix(Rgb(52, 54, 60), Rgb(26, 27, 31), t);
        out = Over(out, rubber);
    }
    const double dot = Circle(x, y, c + dx * radius * 0.62, c + dy * radius * 0.62, side * 0.045);
    if (Inside(dot))
        out = Over(out, Rgb(245, 245, 245));
    return out;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Buttons, displays, sliders, pads

// A raised rounded button, dark when off and amber-lit when on.
Rgba Button3D(bool on, int32_t w, int32_t h, double x, double y)
{
    // The shadow's rectangle reaches 1.5 pixels lower than the body, so that it shows mainly under
    // the button.
    Rgba out = Shadow(RoundRect(x, y, 1, 2.5, w - 1, h - 0.5, 7), 2.0, 0.6);
    const double body = RoundRect(x, y, 1, 1, w - 1, h - 2, 7);
    if (Inside(body))
    {
        const double t = (y - 1) / (h - 3);
        Rgba face = on ? Mix(Rgb(255, 196, 92), Rgb(214, 120, 24), t) : Mix(Rgb(92, 96, 106), Rgb(44, 46, 52), t);
        // The outer 1.2 pixels form the bevel. It is mixed in rather than painted over, so it
        // takes on the colour of the on or off face.
        if (body > -1.2)
            face = Mix(face, t < 0.5 ? Rgb(200, 204, 212) : Rgb(20, 20, 24), 0.45);
        out = Over(out, face);
    }
    return out;
}

Rgba ButtonFlat(bool on, int32_t w, int32_t h, double x, double y)
{
    const double body = RoundRect(x, y, 0.5, 0.5, w - 0.5, h - 0.5, 4);
    if (!Inside(body))
        return Rgba{};
    // The distance inside the outline is in pixels, so this leaves a border one pixel wide around
    // the face.
    if (body > -1.0)
        return on ? Rgb(255, 186, 90) : Rgb(92, 98, 110);
    return on ? Rgb(232, 142, 40) : Rgb(56, 60, 68);
}

// A dark plate with a round lamp at its left, green when on.
Rgba ButtonLamp(bool on, int32_t w, int32_t h, double x, double y)
{
    // The plate is drawn in its off state for both pictures, since the lamp alone shows the state.
    Rgba out = Button3D(false, w, h, x, y);
    const double cx = h * 0.55, cy = (h - 2) / 2.0, r = h * 0.16;
    // The glow goes on before the lamp so that the lamp covers its centre. At a height of 40 the
    // radius is 6.4 and the glow ends 10.2 pixels beyond it, which keeps it within the plate.
    if (on)
        out = Over(out, Rgba{0.3, 1.0, 0.4, 0.55 * (1.0 - Smooth(0, r * 1.6, Circle(x, y, cx, cy, r)))});
    const double lamp = Circle(x, y, cx, cy, r);
    if (Inside(lamp))
    {
        const double glint = Circle(x, y, cx - r * 0.35, cy - r * 0.35, r * 0.35);
        Rgba glass = on ? Rgb(120, 255, 130) : Rgb(30, 70, 36);
        if (Inside(glint))
            glass = Mix(glass, Rgb(255, 255, 255), on ? 0.6 : 0.25);
        out = Over(out, glass);
    }
    return out;
}

// An inset screen: a bevel darker at the top, lighter at the bottom, around a dark face.
Rgba DisplayInset(Rgba top, Rgba bottom, int32_t w, int32_t h, double x, double y)
{
    const double outer = RoundRect(x, y, 0.5, 0.5, w - 0.5, h - 0.5, 6);
    if (!Inside(outer))
        return Rgba{};
    const double t = y / h;
    // This gradient fills the whole outline first. The face then replaces everything from 3 pixels
    // inwards, and what remains visible is the bevel.
    Rgba out = Mix(Rgb(16, 17, 20), Rgb(120, 124, 134), t);
    const double inner = RoundRect(x, y, 3, 3, w - 3, h - 3, 4);
    if (Inside(inner))
    {
        out = Mix(top, bottom, (y - 3) / (h - 6));
        // The glass: a faint highlight over its upper half.
        if (y < h * 0.45)
            out = Mix(out, Rgb(255, 255, 255), 0.05);
        // The inner shadow under the top edge.
        out = Scale(out, 0.55 + 0.45 * Smooth(3, 7, y));
    }
    return out;
}

Rgba DisplayFlat(int32_t w, int32_t h, double x, double y)
{
    const double body = RoundRect(x, y, 0.5, 0.5, w - 0.5, h - 0.5, 4);
    if (!Inside(body))
        return Rgba{};
    return body > -1.0 ? Rgb(78, 84, 96) : Rgb(26, 28, 34);
}

// A fader cap across a vertical track (or along a horizontal one): bevelled, with a centre line.
Rgba FaderCap(bool vertical, int32_t w, int32_t h, double x, double y)
{
    const double body = RoundRect(x, y, 1, 1, w - 1, h - 1, 3);
    if (!Inside(body))
        return Rgba{};
    const double t = y / h;
    Rgba face = Mix(Rgb(232, 234, 238), Rgb(130, 134, 142), t);
    // The grip lines are spaced along the direction of travel and run across the cap. Note that
    // the second value is the cap's length in that same direction.
    const double along = vertical ? y : x;
    const double across = vertical ? h : w;
    const double centre = std::fabs(along - across / 2.0);
    // Lines repeat every 4 pixels on both sides of the centre line and stop 3 pixels short of the
    // ends. For a length of 18 the limit is 6, so one line at 4 to 5 pixels shows on each side and
    // the next, at 8, is left out.
    if (centre < 1.0)
        face = Rgb(30, 32, 36);
    else if (std::fmod(centre, 4.0) < 1.0 && centre < across / 2.0 - 3)
        face = Scale(face, 0.8);
    if (body > -1.0)
        face = Mix(face, Rgb(40, 42, 48), 0.5);
    return face;
}

Rgba FaderShadow(int32_t w, int32_t h, double x, double y)
{
    // The inset and the blur are both 3 pixels, so the shadow has faded to nothing exactly at the
    // straight edges of the picture.
    return Shadow(RoundRect(x, y, 3, 3, w - 3, h - 3, 3), 3.0, 0.6);
}

Rgba FaderFlat(int32_t w, int32_t h, double x, double y)
{
    const double body = RoundRect(x, y, 0.5, 0.5, w - 0.5, h - 0.5, 3);
    if (!Inside(body))
        return Rgba{};
    return body > -1.0 ? Rgb(255, 196, 110) : Rgb(236, 146, 44);
}

// A groove: a dark slot with a bevel, along the long side; lit amber as the highlight.
Rgba Groove(bool lit, bool flat, int32_t w, int32_t h, double x, double y)
{
    const double inset = flat ? 0.5 : 1.0;
    // Half the short side less the inset gives fully rounded ends: a width of 12 with inset 1 has
    // a radius of 5, and the inner rectangle shrinks to a line.
    const double radius = std::min(w, h) / 2.0 - inset;
    const double body = RoundRect(x, y, inset, inset, w - inset, h - inset, radius);
    if (!Inside(body))
        return Rgba{};
    // The factor is doubled, so the darker amber is reached by the middle of the groove and Mix
    // holds it from there on.
    if (lit)
        return flat ? Rgb(240, 150, 44) : Mix(Rgb(255, 200, 110), Rgb(220, 120, 20), std::min(x / w, y / h) * 2);
    if (flat)
        return Rgb(64, 68, 78);
    // The shading always runs across the short side, from left to right in an upright groove and
    // from top to bottom in a lying one. A square counts as upright.
    const bool vertical = h >= w;
    const double t = vertical ? x / w : y / h;
    Rgba slot = Mix(Rgb(8, 9, 11), Rgb(40, 42, 48), t);
    if (body > -1.0)
        slot = Mix(slot, Rgb(130, 134, 144), 0.5 * t);
    return slot;
}

Rgba PadRing(int32_t side, double x, double y)
{
    const double c = side / 2.0;
    // The glow is strongest within 20 percent of the side from the centre and reaches zero at half
    // the side, so it is not cut off at the middle of the picture's edges.
    Rgba out = Rgba{1.0, 0.7, 0.25, 0.35 * (1.0 - Smooth(side * 0.20, side * 0.5, Length(x - c, y - c)))};
    // A band from 24 to 36 percent of the side: for 28 pixels, between 6.7 and 10.1 pixels from
    // the centre.
    if (Inside(std::fabs(Length(x - c, y - c) - side * 0.30) - side * 0.06))
        out = Over(out, Rgb(255, 190, 80));
    if (Inside(Circle(x, y, c, c, side * 0.10)))
        out = Over(out, Rgb(255, 250, 240));
    return out;
}

Rgba PadDot(int32_t side, double x, double y)
{
    const double c = side / 2.0;
    Rgba out = Shadow(Circle(x, y, c, c + 1, side * 0.34), side * 0.08, 0.5);
    if (Inside(Circle(x, y, c, c, side * 0.36)))
        out = Over(out, Mix(Rgb(250, 250, 252), Rgb(170, 174, 184), y / side));
    return out;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Stock images

// A ring locked around a knob: a chamfer lit from above, transparent inside.
Rgba BevelRing(int32_t side, double x, double y)
{
    const double c = side / 2.0;
    const double distance = Length(x - c, y - c);
    const double outer = side * 0.48, inner = side * 0.40;
    if (distance > outer || distance < inner)
        return Rgba{};
    const double t = (y - c) / outer; // -1 at the top, 1 at the bottom
    // The ring is split along its middle and the two halves get opposite gradients. At the top the
    // outer half is light and the inner one dark, and at the bottom it is the other way round,
    // which makes it look like a raised ridge.
    const bool outerHalf = distance > (outer + inner) / 2;
    const Rgba light = Rgb(240, 242, 246), dark = Rgb(20, 22, 26);
    return outerHalf ? Mix(light, dark, (t + 1) / 2) : Mix(dark, light, (t + 1) / 2);
}

Rgba GlowRing(int32_t side, double x, double y, Rgba tint)
{
    const double c = side / 2.0;
    const double distance = std::fabs(Length(x - c, y - c) - side * 0.42);
    // Squaring the falloff concentrates the light: halfway out the alpha is 0.25 instead of 0.5.
    // For a side of 256 the glow ends 125.4 pixels from the centre, just before the border.
    return WithAlpha(tint, std::pow(1.0 - Smooth(0, side * 0.07, distance), 2.0));
}

// A panel frame: raised (light top edge) or inset (dark top edge), with a plain face.
Rgba Frame(bool raised, double radius, int32_t w, int32_t h, double x, double y)
{
    const double outer = RoundRect(x, y, 0.5, 0.5, w - 0.5, h - 0.5, radius);
    if (!Inside(outer))
        return Rgba{};
    const double t = y / h;
    const Rgba light = Rgb(150, 156, 168), dark = Rgb(12, 13, 16);
    Rgba out = raised ? Mix(light, dark, t) : Mix(dark, light, t);
    // The inner corner is tighter than the outer one so that the rim keeps an even width. The
    // minimum of 1 covers the nearly square frame, whose radius of 1.5 would otherwise become
    // negative.
    const double face = RoundRect(x, y, 4, 4, w - 4, h - 4, std::max(1.0, radius - 3));
    if (Inside(face))
        out = Mix(Rgb(62, 66, 76), Rgb(44, 47, 54), (y - 4) / (h - 8));
    return out;
}

Rgba BrushedMetal(int32_t side, double x, double y)
{
    // Long horizontal streaks: noise stretched along x, fine grain across y.
    const double streak =
        Noise(x, y * 16, 64, side, side * 16, 11) * 0.6 + Noise(x, y * 16, 8, side, side * 16, 12) * 0.4;
    // The streaks move the brightness by up to 0.08 and the grain by 0.02 either way. In the noise
    // above, y and its period are both multiplied by 16, which flattens the cells and still wraps
    // at the image edge. Truncating the coordinates gives all samples of a pixel the same grain,
    // so the grain alone does not set off the finer sampling.
    const double v =
        0.62 + 0.16 * (streak - 0.5) + 0.04 * (Hash(static_cast<int32_t>(x), static_cast<int32_t>(y), 13) - 0.5);
    return Rgba{v, v + 0.01, v + 0.03, 1.0};
}

Rgba Carbon(int32_t side, double x, double y)
{
    (void)side;
    // A twill weave of 8-pixel cells: alternate cells run across or along, each shaded as a tube.
    const int32_t cx = static_cast<int32_t>(std::floor(x / 8)), cy = static_cast<int32_t>(std::floor(y / 8));
    // Cells alternate like a chessboard, so the pattern repeats every 16 pixels. It therefore
    // tiles when the side is a multiple of 16, as 256 is.
    const bool across = ((cx + cy) & 1) == 0;
    // The position across the strand, from 0 to 1 within the cell. The sine below is 0 at both
    // borders and 1 in the middle, which gives the round look.
    const double u = (across ? y - cy * 8 : x - cx * 8) / 8.0;
    const double tube = std::sin(u * kPi);
    const double v = 0.07 + 0.13 * tube * (across ? 1.0 : 0.7);
    return Rgba{v, v, v * 1.08, 1.0};
}

Rgba Slate(int32_t side, double x, double y)
{
    // The three weights add up to 1, so the grain stays in 0..1 and uses the whole range between
    // the two colours.
    const double grain = Noise(x, y, 32, side, side, 21) * 0.5 + Noise(x, y, 8, side, side, 22) * 0.35 +
                         Hash(static_cast<int32_t>(x), static_cast<int32_t>(y), 23) * 0.15;
    return Mix(Rgb(34, 38, 46), Rgb(58, 64, 76), grain);
}

Rgba Wood(int32_t side, double x, double y)
{
    // Rings along y warped by noise, the grain stretched along x.
    const double warp = Noise(x, y, 64, side, side, 31) * 6.0;
    // A ring takes 16 pixels, so 256 pixels hold 16 whole rings and the sine meets itself at the
    // seam. The warp shifts the rings by up to 6 pixels and wraps as well, because the noise does.
    const double rings = 0.5 + 0.5 * std::sin((y + warp) * 2 * kPi / 16.0);
    // Multiplying y and its period by 8 makes the cells 16 pixels long but only 2 high.
    const double grain = Noise(x, y * 8, 16, side, side * 8, 32);
    return Mix(Rgb(96, 56, 30), Rgb(150, 96, 54), 0.6 * rings + 0.4 * grain);
}

// Kind 0 has a single slot and 1 a cross, while every other value gives the hexagon socket.
Rgba Screw(int32_t kind, int32_t side, double x, double y)
{
    const double c = side / 2.0, r = side * 0.40;
    Rgba out = Shadow(Circle(x, y, c + 0.5, c + 1.0, r), 1.5, 0.6);
    const double head = Circle(x, y, c, c, r);
    // Outside the head only the shadow is left, so the recess needs no test against the head's
    // outline.
    if (!Inside(head))
        return out;
    const double t = (y - (c - r)) / (2 * r);
    Rgba metal = Mix(Rgb(226, 228, 232), Rgb(110, 114, 122), t);
    if (head > -1.0)
        metal = Mix(metal, Rgb(60, 62, 68), 0.5);
    out = Over(out, metal);
    const double diagonal = kPi / 5; // slots stand at an angle, as screws do
    const double ux = std::cos(diagonal), uy = std::sin(diagonal);
    // Rotates the point into the axes of the slot, so that the tests below can be written as for
    // an upright screw.
    const double along = (x - c) * ux + (y - c) * uy, across = -(x - c) * uy + (y - c) * ux;
    bool slot = false;
    if (kind == 0)
        slot = std::fabs(across) < side * 0.05 && std::fabs(along) < r * 0.8;
    else if (kind == 1)
        slot = (std::fabs(across) < side * 0.05 && std::fabs(along) < r * 0.6) ||
               (std::fabs(along) < side * 0.05 && std::fabs(across) < r * 0.6);
    else
    {
        // A hexagon socket.
        const double angle = std::atan2(across, along);
        // The outline of a hexagon in polar form, relative to its corners: 1 at a corner (angle 0)
        // and 0.866 in the middle of a side (30 degrees). The remainder folds the angle into one
        // sixth of a turn.
        const double hex = std::cos(kPi / 6) / std::cos(std::fmod(std::fabs(angle), kPi / 3) - kPi / 6);
        slot = Length(along, across) < r * 0.42 * hex;
    }
    // The recess runs from dark at the top to lighter at the bottom, the reverse of the head, so
    // it looks sunken.
    if (slot)
        out = Over(out, Mix(Rgb(30, 32, 36), Rgb(90, 94, 102), t));
    return out;
}

Rgba Led(Rgba colour, bool on, int32_t side, double x, double y)
{
    const double c = side / 2.0, r = side * 0.26;
    Rgba out;
    // Only a lit lamp has a glow. It reaches zero at half the side and is drawn first, so the
    // collar and the glass cover its middle.
    if (on)
        out = WithAlpha(colour, 0.6 * std::pow(1.0 - Smooth(0, side * 0.5, Length(x - c, y - c)), 1.5));
    // The collar is slightly larger than the glass, and its gradient is scaled to the glass. The
    // parts beyond that hold the end colours through the clamp in Mix.
    if (Inside(Circle(x, y, c, c, r + side * 0.06)))
        out = Over(out, Mix(Rgb(20, 21, 24), Rgb(120, 124, 130), (y - (c - r)) / (2 * r)));
    if (Inside(Circle(x, y, c, c, r)))
    {
        // A lit lamp is white at its centre and reaches the full colour at the rim, while an unlit
        // one shows the same colour at 28 percent brightness.
        Rgba glass = on ? Mix(Rgb(255, 255, 255), colour, Length(x - c, y - c) / r) : Scale(colour, 0.28);
        if (Inside(Circle(x, y, c - r * 0.35, c - r * 0.4, r * 0.3)))
            glass = Mix(glass, Rgb(255, 255, 255), on ? 0.7 : 0.3);
        out = Over(out, glass);
    }
    return out;
}

Rgba LogoPlate(int32_t w, int32_t h, double x, double y)
{
    Rgba out = Shadow(RoundRect(x, y, 2, 3, w - 2, h - 1, 6), 2.0, 0.6);
    const double plate = RoundRect(x, y, 2, 2, w - 2, h - 3, 6);
    if (!Inside(plate))
        return out;
    // The 256 is the period of the texture, not the size of the plate: a plate of 192 x 56 shows
    // the top left part of the same metal.
    Rgba metal = BrushedMetal(256, x, y);
    // Brightens the top by 15 percent and darkens the bottom by as much.
    metal = Scale(metal, 1.15 - 0.3 * y / h);
    if (plate > -1.2)
        metal = Mix(metal, y < h / 2.0 ? Rgb(250, 250, 252) : Rgb(40, 42, 46), 0.5);
    // An engraved line inside the border and four rivets.
    const double groove = std::fabs(RoundRect(x, y, 8, 8, w - 8, h - 9, 3)) - 0.6;
    if (Inside(groove))
        metal = Scale(metal, 0.55);
    // The bottom rivets sit at h - 6 because the plate ends at h - 3, leaving room below for the
    // shadow. That puts the centres 3 pixels from the plate's edge on all sides.
    for (const double rx : {5.0, w - 5.0})
        for (const double ry : {5.0, h - 6.0})
            if (Inside(Circle(x, y, rx, ry, 1.6)))
                metal = Mix(Rgb(250, 250, 250), Rgb(90, 92, 98), (y - ry + 1.6) / 3.2);
    return Over(out, metal);
}

// A groove line: one dark and one light pixel, across the short side.
Rgba Separator(bool horizontal, int32_t w, int32_t h, double x, double y)
{
    const double across = horizontal ? y : x;
    const double along = horizontal ? x / w : y / h;
    // Both ends fade over 8 percent of the length, about 20 pixels of 256.
    const double fade = Smooth(0.0, 0.08, along) * Smooth(0.0, 0.08, 1.0 - along);
    const double span = horizontal ? h : w;
    const Rgba c = across < span / 2.0 ? Rgb(8, 9, 12) : Rgb(130, 136, 148);
    return WithAlpha(c, 0.9 * fade);
}

Rgba Vent(int32_t w, int32_t h, double x, double y)
{
    // Rounded slots in a row, dark inside with a light lower lip.
    const double pitch = 12.0;
    // Folds x into one repeat of 12 pixels, in which the slot takes 3 to 9. A width of 120 holds
    // ten whole slots, and other widths may cut the last one off.
    const double local = std::fmod(x, pitch);
    const double slot = RoundRect(local, y, 3, 4, 9, h - 4, 3);
    if (!Inside(slot))
        return Rgba{};
    (void)w;
    // The outermost pixel is lit only in the lower half, where the lip would catch light from
    // above.
    return slot > -1.0 && y > h / 2.0 ? Rgb(140, 146, 156) : Rgb(6, 7, 9);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Output

struct Output
{
    std::string folder;
    // WriteDefinition turns each entry into one resource, so a file missing from this list is not
    // packed.
    std::vector<std::string> files; ///< relative paths, in writing order
    // Holds whole bitmaps in memory until WriteSheet has run. Their order here is their order on
    // the sheet.
    std::vector<ZeBitmap> sheetImages;

    // Takes the bitmap by value so that it can be moved on to the sheet list after saving. With
    // sheetFrames at 0 the whole image is kept, otherwise the image must be a strip of that many
    // square frames.
    void Save(const std::string& name, ZeBitmap image, int32_t sheetFrames = 0)
    {
        // Saving comes first, so a file that fails with an exception is not recorded.
        image.SavePNGFile(ZeString::FromUTF8(folder + "/" + name));
        files.push_back(name);
        if (sheetFrames > 0)
        {
            // A strip shows its first, middle and last frames side by side on the sheet.
            const int32_t side = image.GetWidth();
            ZeBitmap row(side * 3, side);
            // For 31 frames this picks 0, 15 and 30. A count larger than the real number of frames
            // would read past the end of the strip.
            const int32_t picks[] = {0, sheetFrames / 2, sheetFrames - 1};
            for (int32_t i = 0; i < 3; ++i)
                for (int32_t y = 0; y < side; ++y)
                    for (int32_t x = 0; x < side; ++x)
                        row.GetPixels()[y * row.GetWidth() + i * side + x] =
                            image.GetPixels()[(picks[i] * side + y) * side + x];
            sheetImages.push_back(std::move(row));
        }
        else
            sheetImages.push_back(std::move(image));
    }

    void Write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps the line ends as written on every platform.
        std::ofstream file(folder + "/" + name, std::ios::binary);
        file << text;
        // A stream that could not be opened fails on the write too, so this one test also catches
        // a file that did not open.
        if (!file)
            throw ZeException("zeguidata", ZeString::FromUTF8("Could not write " + name));
        files.push_back(name);
    }
};

void KnobTemplates(Output& out)
{
    struct Knob
    {
        const char* id;
        const char* file;
        // Each knob shader takes the side, the frame and the point, in that order. The common
        // signature is what lets one table drive all of them.
        Rgba (*shade)(int32_t, int32_t, double, double);
    };
    const Knob knobs[] = {
        {"Knob 3D", "Knob3D", &Knob3D}, {"Knob flat", "KnobFlat", &KnobFlat}, {"Knob grip", "KnobGrip", &KnobGrip}};
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<knobs>\n";
    for (const Knob& knob : knobs)
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            const int32_t side = kKnobSizes[i];
            ZeBitmap strip =
                Strip(side, kKnobFrames, [&](int32_t k, double x, double y) { return knob.shade(side, k, x, y); });
            // Only the second size, 96 pixels, goes on the sheet, as three frames side by side.
            out.Save(std::string(knob.file) + std::to_string(i + 1) + ".png", std::move(strip),
                     i == 1 ? kKnobFrames : 0);
            // Save has just added the complete strip, since it was called with 0 frames. It is
            // taken off again because a strip of 128 pixels would be 128 * 31 = 3968 pixels high
            // on the sheet.
            if (i != 1)
                out.sheetImages.pop_back();
        }
        // The image name has neither size number nor extension: Knob3D stands for the files
        // Knob3D1.png to Knob3D4.png. The count follows the constant, but the sizes are fixed
        // text.
        xml += "  <knob id=\"" + std::string(knob.id) + "\" image=\"" + knob.file + "\" count=\"" +
               std::to_string(kKnobFrames) + "\" sizes=\"128,96,64,48\" baseangle=\"40\" circular=\"1\"/>\n";
    }
    out.Write("KNOBS.xml", xml + "</knobs>\n");
}

void ButtonTemplates(Output& out)
{
    struct Button
    {
        const char* id;
        const char* file;
        Rgba (*shade)(bool, int32_t, int32_t, double, double);
    };
    const Button buttons[] = {{"Button 3D", "Button3D", &Button3D},
                              {"Button flat", "ButtonFlat", &ButtonFlat},
                              {"Button lamp", "ButtonLamp", &ButtonLamp}};
    constexpr int32_t w = 128, h = 40;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<buttons>\n";
    for (const Button& button : buttons)
    {
        // State 0 is written as Off and 1 as On, the two names that image0 and image1 refer to in
        // the XML below.
        for (int32_t state = 0; state < 2; ++state)
            out.Save(std::string(button.file) + (state == 0 ? "Off" : "On") + ".png",
                     Picture(w, h, [&](double x, double y) { return button.shade(state == 1, w, h, x, y); }));
        xml += "  <button id=\"" + std::string(button.id) + "\" image0=\"" + button.file + "Off\" image1=\"" +
               button.file + "On\" corner=\"10\"/>\n";
    }
    out.Write("BUTTONS.xml", xml + "</buttons>\n");
}

void DisplayTemplates(Output& out)
{
    constexpr int32_t w = 96, h = 40;
    // Each pair holds the top and bottom colour of the face, so the LCD display differs from the
    // 3D one in nothing but these colours.
    const Rgba dark0 = Rgb(20, 26, 30), dark1 = Rgb(10, 13, 16);
    const Rgba lcd0 = Rgb(164, 184, 132), lcd1 = Rgb(132, 152, 104);
    out.Save("Display3D.png",
             Picture(w, h, [&](double x, double y) { return DisplayInset(dark0, dark1, w, h, x, y); }));
    out.Save("DisplayFlat.png", Picture(w, h, [&](double x, double y) { return DisplayFlat(w, h, x, y); }));
    out.Save("DisplayLCD.png", Picture(w, h, [&](double x, double y) { return DisplayInset(lcd0, lcd1, w, h, x, y); }));
    // The image attributes repeat the names saved above without their extension, so renaming a
    // picture means changing both places.
    out.Write("DISPLAYS.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<displays>\n"
              "  <display id=\"Display 3D\" image=\"Display3D\" corner=\"8,8\" contentcorner=\"6,5\""
              " hlcorner=\"4,4\" hlround=\"3\"/>\n"
              "  <display id=\"Display flat\" image=\"DisplayFlat\" corner=\"6,6\" contentcorner=\"4,3\""
              " hlcorner=\"2,2\" hlround=\"3\"/>\n"
              "  <display id=\"Display LCD\" image=\"DisplayLCD\" corner=\"8,8\" contentcorner=\"6,5\""
              " hlcorner=\"4,4\" hlround=\"2\"/>\n"
              "</displays>\n");
}

void SliderTemplates(Output& out)
{
    // V is the cap for a vertical track, wider than it is high, and H has the two sizes swapped.
    // The size is given twice, to Picture and to the shader, and both must agree or the shape is
    // cut off or misplaced.
    out.Save("Slider3DV.png", Picture(36, 18, [](double x, double y) { return FaderCap(true, 36, 18, x, y); }));
    out.Save("Slider3DH.png", Picture(18, 36, [](double x, double y) { return FaderCap(false, 18, 36, x, y); }));
    out.Save("Slider3DShadowV.png", Picture(36, 18, [](double x, double y) { return FaderShadow(36, 18, x, y); }));
    out.Save("Slider3DShadowH.png", Picture(18, 36, [](double x, double y) { return FaderShadow(18, 36, x, y); }));
    out.Save("SliderFlatV.png", Picture(28, 12, [](double x, double y) { return FaderFlat(28, 12, x, y); }));
    out.Save("SliderFlatH.png", Picture(12, 28, [](double x, double y) { return FaderFlat(12, 28, x, y); }));
    out.Write("SLIDERS.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sliders>\n"
              "  <slider id=\"Slider 3D\"><V image=\"Slider3DV\" imageshadow=\"Slider3DShadowV\"/>"
              "<H image=\"Slider3DH\" imageshadow=\"Slider3DShadowH\"/></slider>\n"
              "  <slider id=\"Slider flat\"><V image=\"SliderFlatV\"/><H image=\"SliderFlatH\"/></slider>\n"
              "</sliders>\n");
    struct Track
    {
        const char* file;
        bool lit;
        bool flat;
    };
    const Track tracks[] = {{"Groove3D", false, false},
                            {"Groove3DLit", true, false},
                            {"GrooveFlat", false, true},
                            {"GrooveFlatLit", true, true}};
    // Writes eight files, four tracks in an upright and a lying form. The suffix comes after the
    // whole name, as in Groove3DLitV, and the XML below depends on that.
    for (const Track& t : tracks)
    {
        out.Save(std::string(t.file) + "V.png",
                 Picture(12, 160, [&](double x, double y) { return Groove(t.lit, t.flat, 12, 160, x, y); }));
        out.Save(std::string(t.file) + "H.png",
                 Picture(160, 12, [&](double x, double y) { return Groove(t.lit, t.flat, 160, 12, x, y); }));
    }
    out.Write("SlidersBg.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sliders>\n"
              "  <slider id=\"Slider background 3D\">"
              "<V imagebg=\"Groove3DV\" imagehighlight=\"Groove3DLitV\" bgcorner=\"6,8\"/>"
              "<H imagebg=\"Groove3DH\" imagehighlight=\"Groove3DLitH\" bgcorner=\"8,6\"/></slider>\n"
              "  <slider id=\"Slider background flat\">"
              "<V imagebg=\"GrooveFlatV\" imagehighlight=\"GrooveFlatLitV\" bgcorner=\"6,6\"/>"
              "<H imagebg=\"GrooveFlatH\" imagehighlight=\"GrooveFlatLitH\" bgcorner=\"6,6\"/></slider>\n"
              "</sliders>\n");
}

void PadTemplates(Output& out)
{
    out.Save("PadRing.png", Picture(28, 28, [](double x, double y) { return PadRing(28, x, y); }));
    out.Save("PadDot.png", Picture(20, 20, [](double x, double y) { return PadDot(20, x, y); }));
    out.Write("XYPADS.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xypads>\n"
                            "  <xypad id=\"XY pad\" image=\"PadRing\"/>\n"
                            "  <xypad id=\"XY pad dot\" image=\"PadDot\"/>\n"
                            "</xypads>\n");
}

void StockImages(Output& out)
{
    // The folder becomes part of the recorded name, so it also appears in the resource ids.
    const auto save = [&out](const char* name, int32_t w, int32_t h, const Shader& shade)
    { out.Save(std::string("Images/") + name + ".png", Picture(w, h, shade)); };
    save("KnobBevelRing", 256, 256, [](double x, double y) { return BevelRing(256, x, y); });
    save("KnobGlowAmber", 256, 256, [](double x, double y) { return GlowRing(256, x, y, Rgb(255, 160, 40)); });
    save("KnobGlowBlue", 256, 256, [](double x, double y) { return GlowRing(256, x, y, Rgb(70, 150, 255)); });
    save("FrameRaised", 256, 128, [](double x, double y) { return Frame(true, 8, 256, 128, x, y); });
    save("FrameInset", 256, 128, [](double x, double y) { return Frame(false, 8, 256, 128, x, y); });
    save("FrameSquare", 256, 128, [](double x, double y) { return Frame(true, 1.5, 256, 128, x, y); });
    // The four textures are drawn at 256 x 256 and given the same 256 as their period, which
    // places the wrap exactly on the edge of the image.
    save("BrushedMetal", 256, 256, [](double x, double y) { return BrushedMetal(256, x, y); });
    save("Carbon", 256, 256, [](double x, double y) { return Carbon(256, x, y); });
    save("Slate", 256, 256, [](double x, double y) { return Slate(256, x, y); });
    save("Wood", 256, 256, [](double x, double y) { return Wood(256, x, y); });
    save("ScrewSlotted", 32, 32, [](double x, double y) { return Screw(0, 32, x, y); });
    save("ScrewCross", 32, 32, [](double x, double y) { return Screw(1, 32, x, y); });
    save("ScrewHex", 32, 32, [](double x, double y) { return Screw(2, 32, x, y); });
    struct Lamp
    {
        const char* name;
        Rgba colour;
    };
    const Lamp lamps[] = {{"Red", Rgb(255, 50, 40)},
                          {"Green", Rgb(60, 255, 90)},
                          {"Blue", Rgb(60, 150, 255)},
                          {"Amber", Rgb(255, 170, 30)}};
    // Gives eight pictures, from LEDRedOff to LEDAmberOn. The temporary string behind c_str()
    // lives until the save call has returned, so the pointer stays valid while it is used.
    for (const Lamp& lamp : lamps)
        for (const bool on : {false, true})
            save((std::string("LED") + lamp.name + (on ? "On" : "Off")).c_str(), 24, 24,
                 [&](double x, double y) { return Led(lamp.colour, on, 24, x, y); });
    save("LogoPlate", 192, 56, [](double x, double y) { return LogoPlate(192, 56, x, y); });
    save("SeparatorH", 256, 2, [](double x, double y) { return Separator(true, 256, 2, x, y); });
    save("SeparatorV", 2, 256, [](double x, double y) { return Separator(false, 2, 256, x, y); });
    save("Vent", 120, 40, [](double x, double y) { return Vent(120, 40, x, y); });
}

// The packing definition: every file as a resource whose id is its path below the folder. PNG
// data is already compressed; the XML files are stored compressed.
void WriteDefinition(Output& out)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<guidata>\n  <resources>\n";
    for (const std::string& file : out.files)
    {
        // The length test keeps the subtraction from going below zero for very short names.
        // KNOBS.xml passes, and Images/Vent.png does not.
        const bool text = file.size() > 4 && file.compare(file.size() - 4, 4, ".xml") == 0;
        // Names are put into the attributes unescaped, so they must not contain quotes, ampersands
        // or angle brackets.
        xml +=
            "    <resource id=\"" + file + "\" filename=\"" + file + "\"" + (text ? " compressed=\"1\"" : "") + "/>\n";
    }
    // Written directly rather than through Output::Write, so the definition does not enter the
    // file list it was built from.
    std::ofstream file(out.folder + "/GUIData.xml", std::ios::binary);
    file << xml << "  </resources>\n</guidata>\n";
    if (!file)
        throw ZeException("zeguidata", "Could not write GUIData.xml");
}

// Every picture on a mid-grey sheet with a checker under transparency, in rows.
void WriteSheet(const Output& out, const std::string& path)
{
    constexpr int32_t kWidth = 1100, kGap = 8;
    int32_t x = kGap, y = kGap, rowHeight = 0;
    struct Place
    {
        int32_t x, y;
    };
    std::vector<Place> places;
    for (const ZeBitmap& image : out.sheetImages)
    {
        // Starts a new row when the image and its gap no longer fit. Three knob rows of 288 pixels
        // move x from 8 to 896 and the first button to 1032; the next button would need 1168, so
        // it goes to y = 8 + 96 + 8 = 112. An image wider than 1084 would not fit in any row.
        if (x + image.GetWidth() + kGap > kWidth)
        {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += image.GetWidth() + kGap;
        // The tallest image of the row decides where the next row starts, so pictures of different
        // heights do not overlap.
        rowHeight = std::max(rowHeight, image.GetHeight());
    }
    // The last row is not yet included in y, so its height and the bottom gap are added here.
    ZeBitmap sheet(kWidth, y + rowHeight + kGap);
    for (int32_t py = 0; py < sheet.GetHeight(); ++py)
        for (int32_t px = 0; px < kWidth; ++px)
            sheet.GetPixels()[py * kWidth + px] = (((px / 8 + py / 8) & 1) != 0) ? 0xFF707070u : 0xFF808080u;
    for (size_t i = 0; i < out.sheetImages.size(); ++i)
    {
        const ZeBitmap& image = out.sheetImages[i];
        for (int32_t py = 0; py < image.GetHeight(); ++py)
            for (int32_t px = 0; px < image.GetWidth(); ++px)
            {
                const uint32_t s = image.GetPixels()[py * image.GetWidth() + px];
                // Positions and images share the same index, because the loop above stored exactly
                // one position for each image.
                uint32_t& d = sheet.GetPixels()[(places[i].y + py) * kWidth + places[i].x + px];
                const uint32_t a = s >> 24;
                uint32_t mixed = 0xFF000000u;
                for (int32_t shift = 0; shift < 24; shift += 8)
                {
                    const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                    // Blends one channel with the checker in whole numbers. The sheet is opaque,
                    // so the straight colour needs no division by a resulting alpha: alpha 0
                    // leaves the checker and 255 replaces it.
                    mixed |= ((sc * a + dc * (255 - a)) / 255) << shift;
                }
                d = mixed;
            }
    }
    sheet.SavePNGFile(ZeString::FromUTF8(path));
}
} // namespace

// [SECTION] The program

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: zeguidata <folder> <sheet.png>\n");
        // Wrong usage returns 2 and a failed run 1, so a build script can tell the two apart.
        return 2;
    }
    try
    {
        Output out;
        out.folder = argv[1];
        KnobTemplates(out);
        ButtonTemplates(out);
        DisplayTemplates(out);
        SliderTemplates(out);
        PadTemplates(out);
        StockImages(out);
        WriteDefinition(out);
        // The sheet is saved without being recorded in the output list, so it does not become a
        // resource.
        WriteSheet(out, argv[2]);
    }
    catch (const ZeException& e)
    {
        std::fprintf(stderr, "zeguidata: %s\n", e.GetMessage().ToUTF8().c_str());
        return 1;
    }
    return 0;
}
