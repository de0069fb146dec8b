// Benchmark of the edit box: one keystroke in a 100,000-character word-wrapped multi-line edit (the
// character inserted, every line wrapped again, the visible lines painted through the window's
// drawer with the built-in style); beside Pango wrapping the same text at the same width after the
// same insertion and cairo drawing the visible lines, which is what a user would build such an edit
// with instead, in the same run.
#include "bench/ZeStyledBenchSupport.h"
#include "controls/ZeStandardControls.h"
#include "controls/edit/ZeEdit.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "style/ZeVellumar.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <memory>
#include <pango/pangocairo.h>
#include <string>

namespace
{
constexpr int32_t kWidth = 600;
constexpr int32_t kHeight = 400;
constexpr int32_t kCharacters = 100000;

// Words of several lengths with a line feed now and then, 100,000 characters.
std::string MakeText()
{
    static const char* const kWords[] = {"edit", "the", "wrapped", "line", "of", "a", "multi-line", "text", "box"};
    std::string text;
    int32_t n = 0;
    while (static_cast<int32_t>(text.size()) < kCharacters)
    {
        text += kWords[n % 9];
        text += (++n % 40 == 0) ? '\n' : ' ';
    }
    text.resize(kCharacters);
    return text;
}

using EditWorld = zebench::StyledWorld;

// One typed character in the middle of the text: insert, wrap every line again, paint.
void ZeEditKeystroke100000Wrapped(benchmark::State& state)
{
    EditWorld world;
    auto* edit = new ZeEdit(world.window.get(), ZeString("E"), ZeString::FromUTF8(MakeText()), false);
    edit->SetMultiLine(true);
    edit->size = ZeSize{kWidth, kHeight};
    edit->clientRect = ZeRect{0, 0, kWidth - 1, kHeight - 1};
    edit->clipRect = edit->clientRect;
    edit->UpdateLines();
    edit->cursor = kCharacters / 2;
    edit->ClearSelection();
    ZeBitmap bitmap(kWidth, kHeight);
    ZeControlMessage typed;
    typed.code = ZeControlMessage::Character;
    typed.character = u'x';
    for (auto _ : state)
    {
        edit->OnMessage(typed);
        bitmap.Fill(ZeColor::FromRGBA(40, 42, 46, 255));
        ZeStyledControlDrawer drawer(edit, edit->GetPaintState());
        drawer.SetTarget(&bitmap);
        edit->Paint(drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    state.counters["lines"] = edit->lines.Count();
}
BENCHMARK(ZeEditKeystroke100000Wrapped)->Unit(benchmark::kMillisecond);

// The peer: Pango lays the same text out again at the same width after the same insertion, and
// cairo draws the lines in view.
void PangoKeystroke100000Wrapped(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 9");
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, kWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    std::string text = MakeText();
    size_t cursor = text.size() / 2;
    for (auto _ : state)
    {
        text.insert(cursor++, 1, 'x');
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        cairo_set_source_rgb(cr, 40 / 255.0, 42 / 255.0, 46 / 255.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, 0, 0);
        // Drawing a layout lays it out; only the lines in view reach the surface (the clip).
        cairo_rectangle(cr, 0, 0, kWidth, kHeight);
        cairo_clip(cr);
        pango_cairo_show_layout(cr, layout);
        cairo_reset_clip(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.counters["lines"] = pango_layout_get_line_count(layout);
    g_object_unref(layout);
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(PangoKeystroke100000Wrapped)->Unit(benchmark::kMillisecond);
} // namespace
