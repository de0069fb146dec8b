// Benchmark of the control tree of an 800 x 600 window with 500 controls (20 rows of 24 boxes in a
// stacking layout): the full layout pass, a full repaint and a small-dirty repaint through the
// per-control back buffers and the software drawer, in a headless window system. Beside them,
// cairo paints the same 500 boxes on an image surface, whole and clipped to the small area.
// Budget: each well inside one 25 ms frame.
#include "graphics/ZeBitmap.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <memory>

namespace
{
constexpr int32_t kRows = 20;
constexpr int32_t kColumns = 24;
constexpr int32_t kBoxWidth = 32;
constexpr int32_t kBoxHeight = 28;

// The casts wrap modulo 256, so colours cycle instead of saturating: i = 31 gives red 40 + 217 =
// 257, stored as 1. Both the control tree and the cairo scene take their fills from here, so they
// paint the same colours.
ZeColor BoxColor(int32_t i)
{
    return ZeColor::FromRGBA(static_cast<uint8_t>(40 + i * 7), static_cast<uint8_t>(90 + i * 3), 160, 255);
}

/// The 500-control window: the window, 20 row panels in a stack layout, 24 boxes in each row.
struct Scene
{
    // Declared before window, which is constructed with the address of scope.root; members are
    // destroyed in reverse order, so the scope also outlives the window.
    guitest::HeadlessScope scope;
    guitest::ColorBox window{&scope.root, "Main", ZeColor::FromRGBA(30, 30, 34, 255)};
    // Points at one box near the middle of the tree, the target of the small repaint; set by the
    // constructor.
    guitest::ColorBox* probe = nullptr;

    Scene()
    {
        scope.system.CreateNativeWindow(&window);
        window.minimalClientSize = {800, 600};
        auto* stack = new guitest::StackLayout(&window);
        for (int32_t r = 0; r < kRows; ++r)
        {
            auto* row = new guitest::ColorBox(&window, "Row", ZeColor::FromRGBA(50, 50, 56, 255));
            row->minimalClientSize = {800, 30};
            stack->AddControl(row);
            for (int32_t c = 0; c < kColumns; ++c)
            {
                auto* box = new guitest::ColorBox(row, "Box", BoxColor(r * kColumns + c),
                                                  ZeColor::FromRGBA(220, 220, 220, 255));
                // Boxes sit 33 pixels apart, leaving a one-pixel gap. The last starts at 23 * 33 =
                // 759 and ends at 791, inside the 800-pixel row.
                box->position = {c * (kBoxWidth + 1), 1};
                box->minimalClientSize = {kBoxWidth, kBoxHeight};
                // Row 10, column 12 is repeated as plain numbers in BM_CairoSmallClippedRepaint;
                // change both together.
                if (r == 10 && c == 12)
                    probe = box;
            }
        }
        // The first layout and frame run here, so the benchmark loops start from a window that has
        // already been laid out and processed once.
        window.LayoutWindow();
        scope.system.Frame(&window);
    }
};

void BM_ControlLayoutPass(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        // Marks the window's minimal size as stale before each pass, so that the pass cannot start
        // from the size found by the last one.
        scene.window.flags.minimalSizeValid = false;
        scene.window.LayoutWindow();
    }
    // The added one is the window itself, which is not its own descendant.
    state.counters["controls"] = scene.window.CountDescendants() + 1;
}
BENCHMARK(BM_ControlLayoutPass)->Unit(benchmark::kMillisecond);

void BM_ControlFullRepaint(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        scene.window.Invalidate();
        scene.scope.system.Frame(&scene.window);
    }
}
BENCHMARK(BM_ControlFullRepaint)->Unit(benchmark::kMillisecond);

void BM_ControlSmallDirtyRepaint(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        // The rectangle is relative to the probe box. Only this box is invalidated before the
        // frame, in contrast to the full repaint, which invalidates the window.
        scene.probe->InvalidateRect(ZeRect{4, 4, 11, 11});
        scene.scope.system.Frame(&scene.window);
    }
}
BENCHMARK(BM_ControlSmallDirtyRepaint)->Unit(benchmark::kMicrosecond);

// Paints back to front: window colour, then each row's panel, then its boxes with fill and
// outline. The row pitch of 30 and the 800-pixel width are written out here and must match the
// sizes set in Scene.
void CairoScene(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 30 / 255.0, 30 / 255.0, 34 / 255.0);
    cairo_paint(cr);
    for (int32_t r = 0; r < kRows; ++r)
    {
        cairo_rectangle(cr, 0, r * 30, 800, 30);
        cairo_set_source_rgb(cr, 50 / 255.0, 50 / 255.0, 56 / 255.0);
        cairo_fill(cr);
        for (int32_t c = 0; c < kColumns; ++c)
        {
            const ZeColor color = BoxColor(r * kColumns + c);
            const double x = c * (kBoxWidth + 1);
            const double y = r * 30 + 1;
            cairo_rectangle(cr, x, y, kBoxWidth, kBoxHeight);
            cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
            cairo_fill(cr);
            // A one-pixel stroke is centred on its path, so the half-pixel inset puts the outline
            // exactly on the box's outermost pixels. On whole coordinates it would straddle two
            // pixels and be blurred by antialiasing.
            cairo_rectangle(cr, x + 0.5, y + 0.5, kBoxWidth - 1, kBoxHeight - 1);
            cairo_set_source_rgb(cr, 220 / 255.0, 220 / 255.0, 220 / 255.0);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        }
    }
}

void BM_CairoFullRepaint(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state)
    {
        CairoScene(cr);
        // Completes any pending drawing inside the timed loop, so that its cost is counted.
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoFullRepaint)->Unit(benchmark::kMillisecond);

void BM_CairoSmallClippedRepaint(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
    cairo_t* cr = cairo_create(surface);
    // The probe box's origin plus an offset of 4: x = 12 * 33 + 4 = 400 and y = 300 + 1 + 4 = 305.
    // The added 1 is the box's top margin within its row.
    const double x = 12 * (kBoxWidth + 1) + 4;
    const double y = 10 * 30 + 1 + 4;
    for (auto _ : state)
    {
        // cairo_clip can only shrink the current clip, so save and restore bring the full surface
        // back after each iteration.
        cairo_save(cr);
        cairo_rectangle(cr, x, y, 8, 8);
        cairo_clip(cr);
        // All 480 boxes are still issued; the clip limits only which pixels change. The time
        // therefore includes walking the whole scene.
        CairoScene(cr);
        cairo_restore(cr);
        cairo_surface_flush(surface);
    }
    // The context holds its own reference to the surface, so the surface is freed once both
    // references are gone.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoSmallClippedRepaint)->Unit(benchmark::kMicrosecond);
} // namespace
