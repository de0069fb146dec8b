// Benchmark of the font list: one screen of 30 families, each name drawn in its own face, painted
// with the built-in style (the previews already made, and from a new list whose previews are made
// during the paint); beside cairo with Pango laying out and drawing the same names, each in its own
// family, which is what a user would draw such a list with instead, in the same run.
#include "bench/ZeStyledBenchSupport.h"
#include "graphs/special/ZeFontSelector.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <memory>
#include <pango/pangocairo.h>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kFamilies = 30;
constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = kFamilies * 24;

// The built-in style, a headless window system, a window and 30 family names (repeated when the
// machine has fewer).
struct FontWorld : zebench::StyledWorld
{
    ZeArray<ZeFontFamily> families;

    FontWorld() { ZeFont::GetSystemFontFamilies(families); }
    const ZeFontFamily& Family(int32_t i) const { return families[i % families.Count()]; }
    ZeFontListBox* MakeList()
    {
        auto* list = new ZeFontListBox(window.get(), ZeString("fonts"), true);
        list->ClearItems();
        for (int32_t i = 0; i < kFamilies; ++i)
        {
            const ZeFontFamily& f = Family(i);
            list->AddItem(new ZeFontListItem(list, f.faceName, f.path, f.hasBold, f.hasItalic));
        }
        list->size = ZeSize{kWidth, kHeight};
        list->clientRect = ZeRect{0, 0, kWidth - 1, kHeight - 1};
        list->clipRect = list->clientRect;
        list->Actualise();
        return list;
    }
};

using zebench::PaintControl;

// A screen of the list with its previews made (every later paint of the list).
void ZeFontListPaintScreen(benchmark::State& state)
{
    FontWorld world;
    if (world.families.IsEmpty())
    {
        state.SkipWithError("no system fonts");
        return;
    }
    ZeFontListBox* list = world.MakeList();
    ZeBitmap bitmap(kWidth, kHeight);
    PaintControl(*list, bitmap);
    for (auto _ : state)
        PaintControl(*list, bitmap);
}
BENCHMARK(ZeFontListPaintScreen)->Unit(benchmark::kMicrosecond);

// The first paint of a new list: every preview is made (face, measure and glyphs) on the way.
void ZeFontListFirstPaint(benchmark::State& state)
{
    FontWorld world;
    if (world.families.IsEmpty())
    {
        state.SkipWithError("no system fonts");
        return;
    }
    ZeBitmap bitmap(kWidth, kHeight);
    for (auto _ : state)
    {
        state.PauseTiming();
        ZeFontListBox* list = world.MakeList();
        state.ResumeTiming();
        PaintControl(*list, bitmap);
        state.PauseTiming();
        delete list;
        state.ResumeTiming();
    }
}
BENCHMARK(ZeFontListFirstPaint)->Unit(benchmark::kMicrosecond);

// The peer: the 30 names laid out and drawn with Pango, each in its own family at 16 pixels.
void CairoPangoFontNames(benchmark::State& state)
{
    FontWorld world;
    std::vector<std::string> names;
    for (int32_t i = 0; i < kFamilies && !world.families.IsEmpty(); ++i)
        names.push_back(world.Family(i).faceName.ToUTF8());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    std::vector<PangoFontDescription*> fonts;
    for (const std::string& name : names)
    {
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, name.c_str());
        pango_font_description_set_absolute_size(font, 16 * PANGO_SCALE);
        fonts.push_back(font);
    }
    for (auto _ : state)
    {
        cairo_set_source_rgb(cr, 40 / 255.0, 42 / 255.0, 46 / 255.0);
        cairo_paint(cr);
        for (size_t row = 0; row < names.size(); ++row)
        {
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, fonts[row]);
            pango_layout_set_text(layout, names[row].c_str(), -1);
            cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
            cairo_move_to(cr, 6, static_cast<double>(row) * 24 + 2);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    for (PangoFontDescription* font : fonts)
        pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(CairoPangoFontNames)->Unit(benchmark::kMicrosecond);
} // namespace
