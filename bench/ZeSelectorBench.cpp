// Benchmark of the selector: a row of twelve cells ("60%" to "300%", one selected with the accent gradient)
// painted with the built-in style through the window's drawer, beside cairo drawing the same row (a gradient
// fill for the selected cell and twelve centred texts with its toy
// text API), which is what a user would draw such a control with instead, in the same run.
#include "controls/ZeStandardControls.h"
#include "controls/values/ZeSelector.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "style/ZeVellumar.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <memory>

namespace
{
constexpr int32_t kWidth = 490;
constexpr int32_t kHeight = 24;
const char* const kCells[] = {"60%",  "70%",  "80%",  "90%",  "100%", "120%",
                              "140%", "160%", "180%", "200%", "250%", "300%"};
// Must equal the number of entries in kCells. The cairo side uses it for the cell width and the
// loop, while the selector simply adds what the array holds.
constexpr int32_t kCellCount = 12;

void ZeSelectorRow(benchmark::State& state)
{
    ZeFont::InitializeLibrary();
    ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
    ZeRegisterStandardControls();
    {
        // The inner scope destroys the window system, root control and bitmap before the resource
        // and font libraries are released below it.
        ZeHeadlessWindowSystem system;
        ZeWindowSystem::SetCurrent(&system);
        auto style = std::make_unique<ZeVellumar>();
        style->PrepareElements(nullptr);
        ZeControl root(ZeControl::RootTag::Root, nullptr);
        auto window = std::make_unique<ZeControl>(&root, ZeString("W"));
        window->controlType = 2;
        // The window gets a plain pointer while the unique_ptr keeps ownership, so the style has
        // to outlive the window.
        window->style = style.get();
        system.CreateNativeWindow(window.get());
        auto* selector = new ZeSelector(window.get(), ZeString("s"), nullptr, false, false);
        for (const char* text : kCells)
            selector->AddItem(ZeContentPtr(ZeString::FromUTF8(text), 24));
        // Index 4 is the "100%" cell, the same one the cairo version fills with its gradient.
        selector->SetSelection(4, false);
        // Size and rectangles are set by hand because no layout pass runs here. The client
        // rectangle holds last-pixel coordinates, 489 and 23. All of this comes before
        // ArrangeItems, as do the items.
        selector->size = ZeSize{kWidth, kHeight};
        selector->clientRect = ZeRect{0, 0, kWidth - 1, kHeight - 1};
        selector->clipRect = selector->clientRect;
        selector->ArrangeItems();
        ZeBitmap bitmap(kWidth, kHeight);
        for (auto _ : state)
        {
            bitmap.Fill(ZeColor::FromRGBA(40, 42, 46, 255));
            // The drawer is created anew in each pass, so its construction and the fetching of the
            // paint state are part of the measured time.
            ZeStyledControlDrawer drawer(selector, selector->GetPaintState());
            drawer.SetTarget(&bitmap);
            selector->Paint(drawer);
            benchmark::DoNotOptimize(bitmap.GetPixels());
        }
        // The window goes first because it still points to the style, and both go while the window
        // system is still current.
        window.reset();
        style.reset();
        ZeWindowSystem::SetCurrent(nullptr);
    }
    ZeResourceLibrary::BuiltIn().Clear();
    ZeFont::ReleaseLibrary();
}
BENCHMARK(ZeSelectorRow);

void CairoSelectorRow(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11.0);
    // Kept as a fraction, 490 / 12 = 40.83, so the twelfth cell ends at the right edge with no
    // leftover pixels.
    const double cell = static_cast<double>(kWidth) / kCellCount;
    for (auto _ : state)
    {
        // The gradient is translucent, so without this repaint the selected cell would grow denser
        // with every pass.
        cairo_set_source_rgb(cr, 40 / 255.0, 42 / 255.0, 46 / 255.0);
        cairo_paint(cr);
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kHeight);
        cairo_pattern_add_color_stop_rgba(gradient, 0.0, 0.75, 0.71, 0.72, 0.24);
        cairo_pattern_add_color_stop_rgba(gradient, 0.5, 0.6, 0.57, 0.58, 0.24);
        cairo_pattern_add_color_stop_rgba(gradient, 1.0, 0.75, 0.71, 0.72, 0.24);
        cairo_rectangle(cr, 4 * cell, 0, cell, kHeight);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so this only drops the one from its
        // creation.
        cairo_pattern_destroy(gradient);
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.92);
        for (int32_t i = 0; i < kCellCount; ++i)
        {
            cairo_text_extents_t extents;
            cairo_text_extents(cr, kCells[i], &extents);
            // Centres the inked part of the text and not its advance, which is why the bearings
            // are subtracted. With a height of 8 and a y bearing of -8, the baseline lands at (24
            // - 8) / 2 + 8 = 16.
            cairo_move_to(cr, i * cell + (cell - extents.width) / 2 - extents.x_bearing,
                          (kHeight - extents.height) / 2 - extents.y_bearing);
            cairo_show_text(cr, kCells[i]);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(CairoSelectorRow);
} // namespace
