// Benchmark of a full repaint of a 600 by 300 graph editor with a 64-point envelope curve, its grid,
// axis labels and point handles, with the built-in style through the editor's drawer; beside cairo
// drawing the same grid lines, filled curve, points and label texts (cairo's toy text API), which is
// what a user would draw such a graph with instead, in the same run.
#include "bench/ZeStyledBenchSupport.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeStyledControlDrawer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
constexpr int32_t kWidth = 600;
constexpr int32_t kHeight = 300;
constexpr int32_t kPoints = 64;

double PointY(int32_t i)
{
    return 0.5 + 0.4 * std::sin(i * 0.37) * std::cos(i * 0.11);
}

// The built-in style, a headless window system and a window holding one graph editor.
struct GraphWorld
{
    zebench::StyledWorld world;
    ZeGraphEditor* editor = nullptr;
    ZeEnvelopeCurve curve;

    GraphWorld()
    {
        world.window->minimalClientSize = ZeSize{kWidth, kHeight};
        editor = new ZeGraphEditor(world.window.get(), ZeString("Graph"));
        world.window->SetOverlayControl(editor);
        world.window->LayoutWindow();
        for (int32_t i = 0; i < kPoints; ++i)
            curve.envelope->AddPoint(ZeEnvelopePoint(i / double(kPoints - 1), PointY(i), 0));
        curve.envelope->Changed();
        editor->AddGraph(&curve, true);
    }
    ~GraphWorld() { editor->RemoveAllGraphs(true, false); }
};

void ZeGraphEditorRepaint600x300(benchmark::State& state)
{
    GraphWorld world;
    ZeGraphEditor& editor = *world.editor;
    ZeBitmap bitmap(editor.size.width, editor.size.height);
    for (auto _ : state)
    {
        bitmap.Fill(ZeColor::FromRGBA(40, 42, 46, 255));
        ZeStyledControlDrawer drawer(&editor, editor.GetPaintState());
        drawer.SetTarget(&bitmap);
        drawer.SetClipRect(ZeRect::FromSize(bitmap.GetWidth(), bitmap.GetHeight()));
        editor.Paint(drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}
BENCHMARK(ZeGraphEditorRepaint600x300)->Unit(benchmark::kMicrosecond);

// The peer: the same plot drawn with cairo: 80 vertical and 40 horizontal grid lines, 11 label
// texts, the filled curve sampled once per column with its outline, and 64 point dots with bars.
void CairoGraphRepaint600x300(benchmark::State& state)
{
    const int32_t plotLeft = 41, plotTop = 5, plotRight = kWidth - 30, plotBottom = kHeight - 40;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 9);
    const double w = plotRight - plotLeft;
    const double h = plotBottom - plotTop;
    const auto value = [](double x)
    {
        const double at = x * (kPoints - 1);
        const int32_t i = std::min(kPoints - 2, static_cast<int32_t>(at));
        const double t = at - i;
        return PointY(i) * (1 - t) + PointY(i + 1) * t;
    };
    for (auto _ : state)
    {
        cairo_set_source_rgb(cr, 40 / 255.0, 42 / 255.0, 46 / 255.0);
        cairo_paint(cr);
        cairo_set_line_width(cr, 1);
        for (int32_t i = 1; i < 80; ++i)
        {
            const double x = plotLeft + std::floor(i * w / 80) + 0.5;
            cairo_set_source_rgba(cr, 1, 1, 1, i % 4 == 0 ? 0.27 : 0.14);
            cairo_move_to(cr, x, plotTop);
            cairo_line_to(cr, x, plotBottom);
            cairo_stroke(cr);
        }
        for (int32_t i = 1; i < 40; ++i)
        {
            const double y = plotBottom - std::floor(i * h / 40) + 0.5;
            cairo_set_source_rgba(cr, 1, 1, 1, i % 4 == 0 ? 0.27 : 0.14);
            cairo_move_to(cr, plotLeft, y);
            cairo_line_to(cr, plotRight, y);
            cairo_stroke(cr);
        }
        char text[32];
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
        for (int32_t i = 0; i <= 10; ++i)
        {
            std::snprintf(text, sizeof text, "%d%%", i * 10);
            cairo_move_to(cr, plotLeft + i * w / 10 - 8, kHeight - 28);
            cairo_show_text(cr, text);
        }
        cairo_move_to(cr, plotLeft, plotBottom);
        for (int32_t c = 0; c <= plotRight - plotLeft; ++c)
            cairo_line_to(cr, plotLeft + c, plotBottom - value(c / w) * h);
        cairo_line_to(cr, plotRight, plotBottom);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_fill(cr);
        cairo_move_to(cr, plotLeft, plotBottom - value(0) * h);
        for (int32_t c = 1; c <= plotRight - plotLeft; ++c)
            cairo_line_to(cr, plotLeft + c, plotBottom - value(c / w) * h);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
        cairo_stroke(cr);
        for (int32_t i = 0; i < kPoints; ++i)
        {
            const double x = plotLeft + i * w / (kPoints - 1);
            const double y = plotBottom - PointY(i) * h;
            cairo_rectangle(cr, x - 8, y - 1, 16, 3);
            cairo_fill(cr);
            cairo_arc(cr, x, y, 3, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(CairoGraphRepaint600x300)->Unit(benchmark::kMicrosecond);
} // namespace
