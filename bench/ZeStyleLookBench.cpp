// Benchmark of the standard look: one control of every kind of the built-in style painted in each of five paint
// states through the software drawer, beside cairo drawing as many gradient-filled, outlined rounded rectangles of
// the same sizes (what a user would draw controls with instead), in the same run.
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeFont.h"
#include "io/ZeResourceLibrary.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <memory>

namespace
{
constexpr uint8_t kStates[] = {kPaintStateEnabled, kPaintStateEnabled | kPaintStateFocused,
                               kPaintStateEnabled | kPaintStateHighlighted, kPaintStateEnabled | kPaintStateClicked, 0};
constexpr int32_t kCellWidth = 100;
constexpr int32_t kCellHeight = 40;

struct BuiltInStyle
{
    std::unique_ptr<ZeVellumar> style;

    BuiltInStyle()
    {
        ZeFont::InitializeLibrary();
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        style = std::make_unique<ZeVellumar>();
        style->PrepareElements(nullptr);
    }
    ~BuiltInStyle()
    {
        style.reset();
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
    }
};

void ZeStandardLooks(benchmark::State& state)
{
    BuiltInStyle built;
    ZeBitmap bitmap(kCellWidth, kCellHeight);
    ZeDrawerToZeBitmap drawer(&bitmap);
    ZeStyleTarget target;
    ZeStandardLookRequest request;
    request.target = &target;
    request.width = kCellWidth;
    request.height = kCellHeight;
    for (auto _ : state)
    {
        for (int32_t type = 0; type < kControlTypeCount; ++type)
            for (uint8_t paintState : kStates)
            {
                target.controlType = type;
                target.paintState = paintState;
                request.captionType = type == 2 || type == 3 ? 2 : 0;
                request.window = type == 2;
                built.style->PaintStandardLook(request, drawer);
            }
        benchmark::DoNotOptimize(bitmap.GetPixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kControlTypeCount * 5);
}

void CairoRoundedControls(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCellWidth, kCellHeight);
    cairo_t* cr = cairo_create(surface);
    const double r = 4.0;
    for (auto _ : state)
    {
        for (int32_t type = 0; type < kControlTypeCount; ++type)
            for (int32_t s = 0; s < 5; ++s)
            {
                cairo_new_path(cr);
                cairo_arc(cr, kCellWidth - r - 0.5, r + 0.5, r, -M_PI / 2, 0);
                cairo_arc(cr, kCellWidth - r - 0.5, kCellHeight - r - 0.5, r, 0, M_PI / 2);
                cairo_arc(cr, r + 0.5, kCellHeight - r - 0.5, r, M_PI / 2, M_PI);
                cairo_arc(cr, r + 0.5, r + 0.5, r, M_PI, 3 * M_PI / 2);
                cairo_close_path(cr);
                cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kCellHeight);
                cairo_pattern_add_color_stop_rgba(gradient, 0, 0.38, 0.38, 0.40, 1);
                cairo_pattern_add_color_stop_rgba(gradient, 1, 0.26, 0.26, 0.28, 1);
                cairo_set_source(cr, gradient);
                cairo_fill_preserve(cr);
                cairo_pattern_destroy(gradient);
                cairo_set_source_rgba(cr, 0.45, 0.45, 0.48, 1);
                cairo_set_line_width(cr, 1.0);
                cairo_stroke(cr);
            }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.SetItemsProcessed(state.iterations() * kControlTypeCount * 5);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
} // namespace

BENCHMARK(ZeStandardLooks);
BENCHMARK(CairoRoundedControls);
