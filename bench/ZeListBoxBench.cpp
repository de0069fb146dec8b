// Benchmark of lists and menus: a list box of 10,000 text rows (its layout pass, which measures every
// row, and one scroll step with the visible rows painted) and the minimal size and painting of a
// 1,000-item menu, with the built-in style through the window's drawer; beside cairo with Pango
// drawing the same visible rows (a selected row's fill and one text layout per row), which is what a
// user would draw such a list with instead, in the same run.
#include "bench/ZeStyledBenchSupport.h"
#include "controls/ZeScrollBar.h"
#include "controls/ZeStandardControls.h"
#include "controls/lists/ZeListBox.h"
#include "controls/menus/ZeMenu.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeFont.h"
#include "gui/ZeHeadlessWindowSystem.h"
#include "gui/ZeStyledControlDrawer.h"
#include "io/ZeResourceLibrary.h"
#include "style/ZeVellumar.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <memory>
#include <pango/pangocairo.h>
#include <string>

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

// Opening a menu of 1,000 items: its minimal size (wrapping into columns) and its first painting.
void ZeMenuOpen1000(benchmark::State& state)
{
    ListWorld world;
    ZeMenu menu(world.window.get(), ZeString("Menu"));
    for (int32_t i = 0; i < 1000; ++i)
        menu.AddMenuItem(ZeString::FromUTF8(("Item " + std::to_string(i)).c_str()), -1, i);
    std::unique_ptr<ZeBitmap> bitmap;
    for (auto _ : state)
    {
        menu.ComputeMinimalSize();
        menu.size = menu.minimalSize;
        menu.clientRect = ZeRect{0, 0, menu.size.width - 1, menu.size.height - 1};
        menu.clipRect = menu.clientRect;
        menu.Actualise();
        if (!bitmap || bitmap->GetWidth() != menu.size.width || bitmap->GetHeight() != menu.size.height)
            bitmap = std::make_unique<ZeBitmap>(menu.size.width, menu.size.height);
        Paint(menu, *bitmap);
    }
}
BENCHMARK(ZeMenuOpen1000)->Unit(benchmark::kMillisecond);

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
} // namespace
