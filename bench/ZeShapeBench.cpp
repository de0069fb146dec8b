// Benchmarks of the shape kernels (filled and outlined circles, round rectangles, lines, polygons) in the
// AlphaBlend mode beside cairo drawing the same shapes on an image surface of the same size, in the same run.
#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "drawing/kernels/ZeBitmapBlender.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kSize = 600;

// One 600 x 600 image shared by our kernels (as a kernel view) and cairo (as an ARGB32 surface).
struct Surface
{
    // Owns the memory that both the kernel target and the cairo surface point into, so it must not
    // be resized while they exist.
    std::vector<uint32_t> pixels;
    ZeKernelTarget target;
    cairo_surface_t* surface;
    cairo_t* cr;

    Surface()
        : pixels(static_cast<size_t>(kSize) * kSize, 0xFF204060u)
    {
        // The starting pixels are fully opaque, so their value is the same whether read as
        // straight or as cairo's premultiplied colour.
        target = ZeKernelTarget::Whole(pixels.data(), kSize, kSize);
        // The stride is in bytes: 600 pixels of 4 bytes make 2400. Cairo does not copy or free
        // this memory.
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                      CAIRO_FORMAT_ARGB32, kSize, kSize, kSize * 4);
        cr = cairo_create(surface);
        // The same colour and alpha as kColour. Source and line width stay set in the context, so
        // the cairo loops do not repeat them.
        cairo_set_source_rgba(cr, 200 / 255.0, 120 / 255.0, 40 / 255.0, 128 / 255.0);
        cairo_set_line_width(cr, 1.0);
    }
    ~Surface()
    {
        // The cairo objects go in the destructor's body, before the pixel vector is freed as a
        // member.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Makes the pixels count as used and forces pending writes to memory, so the compiler cannot
    // drop the drawing whose result nobody reads.
    void Done()
    {
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
};

const ZeColor kColour = ZeColor::FromRGBA(200, 120, 40, 128);
const ZePoint kCentre{300, 300};

// The image is not reset between passes, so each fill blends over the previous one. The cairo
// benchmarks do the same.
void ZeFillCircle(benchmark::State& state)
{
    Surface s;
    const auto r = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        ZeBitmapBlender<BlendMode::AlphaBlend>::FillCircle(s.target, kCentre, r, kColour);
        s.Done();
    }
}

void CairoFillCircle(benchmark::State& state)
{
    Surface s;
    const double r = static_cast<double>(state.range(0));
    for (auto _ : state)
    {
        // Cairo's coordinates lie on pixel edges, so the centre of pixel 300 is 300.5. With r = 2
        // the radius 2.5 spans 298 to 303, which is pixels 298 to 302. The fill also clears the
        // path for the next pass.
        cairo_arc(s.cr, 300.5, 300.5, r + 0.5, 0, 2 * M_PI);
        cairo_fill(s.cr);
        cairo_surface_flush(s.surface);
        s.Done();
    }
}

void ZeCircle(benchmark::State& state)
{
    Surface s;
    const auto r = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        ZeBitmapBlender<BlendMode::AlphaBlend>::Circle(s.target, kCentre, r, kColour);
        s.Done();
    }
}

void CairoCircle(benchmark::State& state)
{
    Surface s;
    const double r = static_cast<double>(state.range(0));
    for (auto _ : state)
    {
        // The plain radius is right for an outline: the 1-pixel stroke reaches half a pixel to
        // each side, so its outer edge matches that of the filled circle.
        cairo_arc(s.cr, 300.5, 300.5, r, 0, 2 * M_PI);
        cairo_stroke(s.cr);
        cairo_surface_flush(s.surface);
        s.Done();
    }
}

// Adds the four corners clockwise from the top right. Cairo joins each arc to the end of the
// previous one with a straight line, and closing the path adds the left side.
void RoundRectPath(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Drops the current point, so no line leads from an earlier path to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ZeFillRoundRectangle(benchmark::State& state)
{
    Surface s;
    const auto side = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        ZeBitmapBlender<BlendMode::AlphaBlend>::FillRoundRectangle(s.target, ZeRect{50, 50, 50 + side, 50 + side / 2},
                                                                   12, kColour);
        s.Done();
    }
}

void CairoFillRoundRectangle(benchmark::State& state)
{
    Surface s;
    const double side = static_cast<double>(state.range(0));
    for (auto _ : state)
    {
        // Adds one to each side because the kernel's rectangle includes its last pixel: side 400
        // runs from 50 to 450, which is 401 pixels wide and 201 high.
        RoundRectPath(s.cr, 50, 50, side + 1, side / 2 + 1, 12.5);
        cairo_fill(s.cr);
        cairo_surface_flush(s.surface);
        s.Done();
    }
}

void ZeRoundRectangle(benchmark::State& state)
{
    Surface s;
    const auto side = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        ZeBitmapBlender<BlendMode::AlphaBlend>::RoundRectangle(s.target, ZeRect{50, 50, 50 + side, 50 + side / 2}, 12,
                                                               kColour);
        s.Done();
    }
}

void CairoRoundRectangle(benchmark::State& state)
{
    Surface s;
    const double side = static_cast<double>(state.range(0));
    for (auto _ : state)
    {
        // The path runs through pixel centres, so the size is one less than for the fill; the
        // stroke's half pixel on each side makes up the difference.
        RoundRectPath(s.cr, 50.5, 50.5, side, side / 2, 12);
        cairo_stroke(s.cr);
        cairo_surface_flush(s.surface);
        s.Done();
    }
}

void ZeLine(benchmark::State& state)
{
    Surface s;
    for (auto _ : state)
    {
        ZeBitmapBlender<BlendMode::AlphaBlend>::Line(s.target, ZePoint{10, 20}, ZePoint{590, 410}, kColour);
        s.Done();
    }
}

void ZeLineD(benchmark::State& state)
{
    Surface s;
    for (auto _ : state)
    {
        // The floating-point points select another overload of Line, which takes fractional end
        // points.
        ZePointD a{10.3, 20.7}, b{590.2, 410.6};
        ZeBitmapBlender<BlendMode::AlphaBlend>::Line(s.target, a, b, kColour);
        s.Done();
    }
}

void CairoLine(benchmark::State& state)
{
    Surface s;
    for (auto _ : state)
    {
        cairo_move_to(s.cr, 10.5, 20.5);
        cairo_line_to(s.cr, 590.5, 410.5);
        cairo_stroke(s.cr);
        cairo_surface_flush(s.surface);
        s.Done();
    }
}

// Returns 2 * points vertices around (300, 300), alternating between the two radii and starting at
// the top. For 5 points with radii 250 and 120, the first is (300, 50) and the second, at 36
// degrees, is (370, 202) after truncation. The count must be above zero, as it divides the angle.
std::vector<ZePoint> Star(int32_t points, double outer, double inner)
{
    std::vector<ZePoint> pts;
    for (int32_t i = 0; i < 2 * points; ++i)
    {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = M_PI * i / points;
        pts.push_back({static_cast<int32_t>(300 + r * std::sin(a)), static_cast<int32_t>(300 - r * std::cos(a))});
    }
    return pts;
}

void ZeFillPolygon(benchmark::State& state)
{
    Surface s;
    const std::vector<ZePoint> pts = Star(static_cast<int32_t>(state.range(0)), 250, 120);
    // The kernel takes a ZeArray, so the vertices are copied over before timing starts.
    ZeArray<ZePoint> array;
    for (const ZePoint& p : pts)
        array.Add(p);
    for (auto _ : state)
    {
        ZeBitmapBlender<BlendMode::AlphaBlend>::FillPolygon(s.target, array, ZePoint{}, kColour);
        s.Done();
    }
}

void CairoFillPolygon(benchmark::State& state)
{
    Surface s;
    const std::vector<ZePoint> pts = Star(static_cast<int32_t>(state.range(0)), 250, 120);
    // Without antialiasing cairo decides each pixel as wholly in or out.
    cairo_set_antialias(s.cr, CAIRO_ANTIALIAS_NONE);
    for (auto _ : state)
    {
        // The previous fill left no current point, so the first cairo_line_to acts as a move.
        for (const ZePoint& p : pts)
            cairo_line_to(s.cr, p.x + 0.5, p.y + 0.5);
        cairo_close_path(s.cr);
        cairo_fill(s.cr);
        cairo_surface_flush(s.surface);
        s.Done();
    }
}
} // namespace

// Each pair needs the same arguments to be comparable. The largest radius, 256, spans 44 to 556
// and stays inside the 600-pixel image, so no circle is clipped.
BENCHMARK(ZeFillCircle)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Arg(256);
BENCHMARK(CairoFillCircle)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Arg(256);
BENCHMARK(ZeCircle)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Arg(256);
BENCHMARK(CairoCircle)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Arg(256);
BENCHMARK(ZeFillRoundRectangle)->Arg(40)->Arg(400);
BENCHMARK(CairoFillRoundRectangle)->Arg(40)->Arg(400);
BENCHMARK(ZeRoundRectangle)->Arg(40)->Arg(400);
BENCHMARK(CairoRoundRectangle)->Arg(40)->Arg(400);
BENCHMARK(ZeLine);
BENCHMARK(ZeLineD);
BENCHMARK(CairoLine);
// The argument is the number of star points, so these polygons have 10 and 64 vertices.
BENCHMARK(ZeFillPolygon)->Arg(5)->Arg(32);
BENCHMARK(CairoFillPolygon)->Arg(5)->Arg(32);
