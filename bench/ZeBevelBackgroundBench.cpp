// Benchmark of a painter's rendered background: a 256 by 256 rounded rectangle with a lit 6-pixel
// bevel and a gradient interior, rendered through the image adjustment (cleared target and bevel; the
// adjustments at their defaults); beside cairo clearing a surface of the same size and filling a
// rounded rectangle with a linear gradient and stroking a 6-pixel border, which is what a user
// would draw such a background with instead, in the same run.
#include "bench/ZeStyledBenchSupport.h"
#include "editor/BackgroundShapeEditor.h"
#include "editor/ImageAdjustment.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>

namespace
{
constexpr int32_t kBevelSize = 256;
constexpr int32_t kBevelRadius = 16;
constexpr float kBevelBorder = 6.0f;

void ZeBevelBackgroundRender256(benchmark::State& state)
{
    zebench::StyledWorld world;
    auto* editor = new BackgroundShapeEditor(world.window.get(), ZeString("imageeditor"));
    editor->cornerRadius = kBevelRadius;
    editor->borderDistance = kBevelBorder;
    editor->color1 = ZeColor::FromRGBA(250, 240, 220, 255);
    editor->color2 = ZeColor::FromRGBA(60, 50, 40, 255);
    editor->innerColor1 = ZeColor::FromRGBA(180, 190, 210, 255);
    editor->innerColor2 = ZeColor::FromRGBA(90, 100, 130, 255);
    editor->lightDirection[0] = editor->lightDirection[1] = std::sqrt(0.5);
    editor->gradientDirection[0] = editor->gradientDirection[1] = std::sqrt(0.5);
    editor->Update();
    // The image information of a background stretched to 256 pixels.
    editor->info.width = kBevelSize;
    editor->info.height = kBevelSize;
    ImageAdjustSection section(ZeString("normal"), ZeContentPtr(), world.window.get(), false);
    section.imageEditor = editor;
    // The adjustments of a new painter (none), as most painters have them.
    ZeBitmap target;
    BackgroundImageInfo info;
    for (auto _ : state)
    {
        ImageAdjustSection::RenderImage(section, target, info);
        benchmark::DoNotOptimize(target.GetPixels());
    }
}
BENCHMARK(ZeBevelBackgroundRender256)->Unit(benchmark::kMicrosecond);

void CairoRoundedGradientRect256(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBevelSize, kBevelSize);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, kBevelSize, kBevelSize);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 210 / 255.0, 190 / 255.0, 180 / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 130 / 255.0, 100 / 255.0, 90 / 255.0);
    const double inset = kBevelBorder / 2;
    const double r = kBevelRadius - inset;
    const double x1 = inset, y1 = inset, x2 = kBevelSize - inset, y2 = kBevelSize - inset;
    for (auto _ : state)
    {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_new_path(cr);
        cairo_arc(cr, x2 - r, y1 + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x2 - r, y2 - r, r, 0, M_PI / 2);
        cairo_arc(cr, x1 + r, y2 - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x1 + r, y1 + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_set_source(cr, gradient);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 220 / 255.0, 240 / 255.0, 250 / 255.0);
        cairo_set_line_width(cr, kBevelBorder);
        cairo_stroke(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_pattern_destroy(gradient);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(CairoRoundedGradientRect256)->Unit(benchmark::kMicrosecond);
} // namespace
