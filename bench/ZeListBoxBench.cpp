// Benchmark of lists and menus: a list box of 10,000 text rows (its layout pass, which measures every
// row, a clip-rectangle update that keeps that measure, and one scroll step with the visible rows
// painted) and the minimal size and painting of a 1,000-item menu, with the built-in style through the
// window's drawer; beside cairo with Pango measuring and drawing the same rows (a selected row's fill
// and one text layout per row), which is what a user would draw such a list with instead, in the
// same run.
#include "bench/ZeStyledBenchSupport.h"
#include "controls/ZeStandardControls.h"
#include "controls/lists/ZeListBox.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZeScrollBar.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <memory>
#include <pango/pangocairo.h>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = 400;
constexpr int32_t kRows = 10000;

// The control world with a list of 10,000 text rows.
struct ListWorld : zebench::StyledWorld
{
    ZeListBox* MakeList()
    {
        auto* list = new ZeListBox(window.get(), ZeString("list"));
        for (int32_t i = 0; i < kRows; ++i)
            list->AddText(ZeString::FromUTF8(("Preset number " + std::to_string(i)).c_str()));
        list->size = ZeSize{kWidth, kHeight};
        list->clientRect = ZeRect{0, 0, kWidth - 1, kHeight - 1};
        list->clipRect = list->clientRect;
        return list;
    }
};

void Paint(ZeControl& control, ZeBitmap& bitmap)
{
    zebench::PaintControl(control, bitmap);
}

// The layout pass of the list: every row is measured (its height is the tallest row's).
void ZeListBoxLayout10000(benchmark::State& state)
{
    ListWorld world;
    ZeListBox* list = world.MakeList();
    for (auto _ : state)
    {
        list->Actualise();
        benchmark::DoNotOptimize(list->rowHeight);
    }
}
BENCHMARK(ZeListBoxLayout10000)->Unit(benchmark::kMillisecond);

// A clip-rectangle update of the laid-out list (the window's layout pass) with nothing changed: the
// items are checked against the last measure instead of being measured again.
void ZeListBoxClipUpdate10000(benchmark::State& state)
{
    ListWorld world;
    ZeListBox* list = world.MakeList();
    list->UpdateClipRect();
    for (auto _ : state)
    {
        list->UpdateClipRect();
        benchmark::DoNotOptimize(list->rowHeight);
    }
}
BENCHMARK(ZeListBoxClipUpdate10000)->Unit(benchmark::kMillisecond);

// With a fixed row height the layout pass measures nothing.
void ZeListBoxLayout10000FixedRows(benchmark::State& state)
{
    ListWorld world;
    ZeListBox* list = world.MakeList();
    list->itemHeight = 20;
    list->itemOptions |= ZeItemControl::kItemHeightInPixels;
    for (auto _ : state)
    {
        list->Actualise();
        benchmark::DoNotOptimize(list->rowHeight);
    }
}
BENCHMARK(ZeListBoxLayout10000FixedRows)->Unit(benchmark::kMillisecond);

// One scroll step down, then the visible rows painted.
void ZeListBoxScrollStep(benchmark::State& state)
{
    ListWorld world;
    ZeListBox* list = world.MakeList();
    list->Actualise();
    list->SelectIndex(5000, false);
    ZeBitmap bitmap(kWidth, kHeight);
    int32_t position = 0;
    for (auto _ : state)
    {
        position = (position + list->rowHeight) % (list->scrollBar->maximum - list->scrollBar->pageSize);
        list->scrollBar->SetPosition(position, false);
        Paint(*list, bitmap);
    }
}
BENCHMARK(ZeListBoxScrollStep)->Unit(benchmark::kMicrosecond);

// A menu of 1,000 items in the world's window.
void FillMenu(ZeMenu& menu)
{
    for (int32_t i = 0; i < 1000; ++i)
        menu.AddMenuItem(ZeString::FromUTF8(("Item " + std::to_string(i)).c_str()), -1, i);
}

// What opening does before painting: the minimal size (wrapping into columns) and the row layout.
void MeasureMenu(ZeMenu& menu)
{
    menu.ComputeMinimalSize();
    menu.size = menu.minimalSize;
    menu.clientRect = ZeRect{0, 0, menu.size.width - 1, menu.size.height - 1};
    menu.clipRect = menu.clientRect;
    menu.Actualise();
}

// Opening a menu of 1,000 items: measuring it and its first painting.
void ZeMenuOpen1000(benchmark::State& state)
{
    ListWorld world;
    ZeMenu menu(world.window.get(), ZeString("Menu"));
    FillMenu(menu);
    std::unique_ptr<ZeBitmap> bitmap;
    for (auto _ : state)
    {
        MeasureMenu(menu);
        if (!bitmap || bitmap->GetWidth() != menu.size.width || bitmap->GetHeight() != menu.size.height)
            bitmap = std::make_unique<ZeBitmap>(menu.size.width, menu.size.height);
        Paint(menu, *bitmap);
    }
    state.counters["width"] = menu.size.width;
    state.counters["height"] = menu.size.height;
    state.counters["columns"] = menu.columnCount;
}
BENCHMARK(ZeMenuOpen1000)->Unit(benchmark::kMillisecond);

// The measuring part of opening the menu alone.
void ZeMenuMeasure1000(benchmark::State& state)
{
    ListWorld world;
    ZeMenu menu(world.window.get(), ZeString("Menu"));
    FillMenu(menu);
    for (auto _ : state)
    {
        MeasureMenu(menu);
        benchmark::DoNotOptimize(menu.rowHeight);
    }
}
BENCHMARK(ZeMenuMeasure1000)->Unit(benchmark::kMillisecond);

// The peer: the visible rows of the scrolled list drawn with cairo and Pango (one layout per row).
void CairoPangoListRows(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 9");
    constexpr int32_t kRowHeight = 17;
    int32_t first = 0;
    for (auto _ : state)
    {
        first = (first + 1) % (kRows - kHeight / kRowHeight);
        cairo_set_source_rgb(cr, 40 / 255.0, 42 / 255.0, 46 / 255.0);
        cairo_paint(cr);
        for (int32_t row = 0; row <= kHeight / kRowHeight; ++row)
        {
            const int32_t index = first + row;
            if (index == 5000)
            {
                cairo_set_source_rgba(cr, 0.55, 0.35, 0.15, 0.9);
                cairo_rectangle(cr, 0, row * kRowHeight, kWidth, kRowHeight);
                cairo_fill(cr);
            }
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, font);
            const std::string text = "Preset number " + std::to_string(index);
            pango_layout_set_text(layout, text.c_str(), -1);
            cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
            cairo_move_to(cr, 6, row * kRowHeight + 2);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(CairoPangoListRows)->Unit(benchmark::kMicrosecond);

// The peer of opening the 1,000-item menu: every row's text measured with Pango, the rows wrapped
// into columns that fit a 1920 x 1200 work area, and every row drawn with cairo and Pango (an icon
// cell filled at alpha 50 and the caption), one layout per row as a menu built on them would.
void CairoPangoMenu1000(benchmark::State& state)
{
    constexpr int32_t kItems = 1000;
    constexpr int32_t kAreaWidth = 1920;
    constexpr int32_t kAreaHeight = 1200;
    constexpr int32_t kIconCell = 22;
    PangoFontMap* fontMap = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(fontMap);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 9");
    std::vector<std::string> texts;
    for (int32_t i = 0; i < kItems; ++i)
        texts.push_back("Item " + std::to_string(i));
    cairo_surface_t* surface = nullptr;
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    for (auto _ : state)
    {
        // Measuring.
        int32_t widest = 0;
        int32_t tallest = 0;
        PangoLayout* measure = pango_layout_new(context);
        pango_layout_set_font_description(measure, font);
        for (const std::string& text : texts)
        {
            pango_layout_set_text(measure, text.c_str(), -1);
            int32_t w = 0;
            int32_t h = 0;
            pango_layout_get_pixel_size(measure, &w, &h);
            widest = std::max(widest, w + kIconCell);
            tallest = std::max(tallest, h);
        }
        g_object_unref(measure);
        const int32_t row = tallest + 2;
        const int32_t rowsThatFit = kAreaHeight / row;
        const int32_t columns =
            std::max(1, std::min((kItems + rowsThatFit - 1) / rowsThatFit, kAreaWidth / (widest + 4)));
        const int32_t width = (widest + 4) * columns;
        const int32_t height = (kItems + columns - 1) / columns * row;
        if (!surface || surfaceWidth != width || surfaceHeight != height)
        {
            if (surface)
                cairo_surface_destroy(surface);
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
            surfaceWidth = width;
            surfaceHeight = height;
        }
        // Drawing.
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 40 / 255.0, 42 / 255.0, 46 / 255.0);
        cairo_paint(cr);
        for (int32_t i = 0; i < kItems; ++i)
        {
            const double x = (i % columns) * (widest + 4);
            const double y = (i / columns) * row;
            cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 50 / 255.0);
            cairo_rectangle(cr, x, y, kIconCell, row);
            cairo_fill(cr);
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_text(layout, texts[static_cast<size_t>(i)].c_str(), -1);
            cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
            cairo_move_to(cr, x + kIconCell + 3, y + 1);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.counters["width"] = surfaceWidth;
    state.counters["height"] = surfaceHeight;
    if (surface)
        cairo_surface_destroy(surface);
    pango_font_description_free(font);
    g_object_unref(context);
}
BENCHMARK(CairoPangoMenu1000)->Unit(benchmark::kMillisecond);
} // namespace
