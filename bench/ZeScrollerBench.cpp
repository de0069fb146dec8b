// Benchmark of scrolling: one step of the vertical bar of a 400 x 300 scroller over 100 rows of
// 8 boxes (a 2800-pixel column of 900 controls), which places the container at its new offset and
// repaints the window at once through the per-control back buffers and the software drawer. Beside
// it, cairo paints the same visible rows at the same offset on an image surface.
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScrollBar.h"
#include "controls/panels/ZeScroller.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace
{
constexpr int32_t kRows = 100;
constexpr int32_t kColumns = 8;
constexpr int32_t kRowHeight = 28;
// Boxes are placed 45 pixels apart, leaving a 1-pixel gap. Eight of them make a row of 360 pixels,
// which fits the 400-pixel window.
constexpr int32_t kBoxWidth = 44;
constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;
// Two positions a page apart, so that every step shows other rows.
constexpr int32_t kSteps[] = {0, 280};

// Both renderers take their fills from here. The casts wrap modulo 256, so red for box 31 is 40 +
// 217 = 257, stored as 1.
ZeColor BoxColor(int32_t i)
{
    return ZeColor::FromRGBA(static_cast<uint8_t>(40 + i * 7), static_cast<uint8_t>(90 + i * 3), 160, 255);
}

struct Scene
{
    // Declared before the window, which is built on its root, so it is constructed first and
    // destroyed last.
    guitest::HeadlessScope scope;
    guitest::ColorBox window{&scope.root, "Main", ZeColor::FromRGBA(30, 30, 34, 255)};
    ZeScroller* scroller = nullptr;

    Scene()
    {
        scope.system.CreateNativeWindow(&window);
        window.minimalClientSize = {kWidth, kHeight};
        scroller = new ZeScroller(&window, ZeString("s"), ZeScroller::kVertical, 0);
        window.SetOverlayControl(scroller);
        // The rows belong to the scroller's container, which is the part that moves when the bar
        // does.
        auto* stack = new guitest::StackLayout(scroller->container);
        for (int32_t r = 0; r < kRows; ++r)
        {
            auto* row = new guitest::ColorBox(scroller->container, "Row", ZeColor::FromRGBA(50, 50, 56, 255));
            row->minimalClientSize = {kColumns * (kBoxWidth + 1), kRowHeight};
            stack->AddControl(row);
            for (int32_t c = 0; c < kColumns; ++c)
            {
                auto* box = new guitest::ColorBox(row, "Box", BoxColor(r * kColumns + c),
                                                  ZeColor::FromRGBA(220, 220, 220, 255));
                // One pixel down in a box 26 pixels high leaves a 1-pixel margin above and below
                // within the 28-pixel row.
                box->position = {c * (kBoxWidth + 1), 1};
                box->minimalClientSize = {kBoxWidth, kRowHeight - 2};
            }
        }
        window.LayoutWindow();
        // The first frame runs here, after layout, so its cost stays out of the timed steps.
        scope.system.Frame(&window);
    }
};

void BM_ScrollerStep(benchmark::State& state)
{
    Scene scene;
    ZeScrollBar* bar = scene.scroller->verticalBar;
    size_t i = 0;
    // The index is incremented before use, so the first step goes to 280 and the next back to 0.
    // Alternating means that consecutive calls never ask for the same position.
    for (auto _ : state)
        bar->SetPosition(kSteps[++i % 2], true);
    // The descendants do not include the window itself, hence the extra one.
    state.counters["controls"] = scene.window.CountDescendants() + 1;
    state.counters["range"] = bar->maximum;
}
BENCHMARK(BM_ScrollerStep)->Unit(benchmark::kMicrosecond);

void CairoRows(cairo_t* cr, int32_t offset)
{
    cairo_set_source_rgb(cr, 30 / 255.0, 30 / 255.0, 34 / 255.0);
    cairo_paint(cr);
    for (int32_t r = 0; r < kRows; ++r)
    {
        const double top = r * kRowHeight - offset;
        // Skips rows wholly outside the window. At offset 280, row 9 ends exactly at 0 and is
        // skipped, rows 10 to 20 are drawn, and row 21 starts at 308, below the 300-pixel edge.
        // Offset 0 also draws eleven rows, 0 to 10.
        if (top + kRowHeight <= 0 || top >= kHeight)
            continue;
        cairo_rectangle(cr, 0, top, kColumns * (kBoxWidth + 1), kRowHeight);
        cairo_set_source_rgb(cr, 50 / 255.0, 50 / 255.0, 56 / 255.0);
        cairo_fill(cr);
        for (int32_t c = 0; c < kColumns; ++c)
        {
            const ZeColor color = BoxColor(r * kColumns + c);
            const double x = c * (kBoxWidth + 1);
            const double y = top + 1;
            cairo_rectangle(cr, x, y, kBoxWidth, kRowHeight - 2);
            cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
            cairo_fill(cr);
            // A 1-pixel stroke is centred on its path. Insetting the path by half a pixel makes it
            // cover whole pixels just inside the box: the 43-pixel width plus the stroke fills all
            // 44.
            cairo_rectangle(cr, x + 0.5, y + 0.5, kBoxWidth - 1, kRowHeight - 3);
            cairo_set_source_rgb(cr, 220 / 255.0, 220 / 255.0, 220 / 255.0);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        }
    }
}

void BM_CairoScrollStep(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    // Steps through the offsets in the same order as BM_ScrollerStep.
    size_t i = 0;
    for (auto _ : state)
    {
        CairoRows(cr, kSteps[++i % 2]);
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoScrollStep)->Unit(benchmark::kMicrosecond);
} // namespace
