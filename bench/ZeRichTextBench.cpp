// Benchmarks of rich text: a 10 KB help page parsed, measured for a 600-pixel column and painted
// into a bitmap, with STML (ZeSTMLDocument over the software drawer) and, in the same run, with
// the same page as Pango markup laid out by Pango and rendered by cairo, both in DejaVu Sans.
#include "drawing/ZeSTMLDocument.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlHelp.h"
#include "tests/drawing/ZeSTMLTestSupport.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fstream>
#include <iterator>
#include <pango/pangocairo.h>
#include <string>

namespace
{
// Both renderers wrap at this width. The STML side passes it as plain pixels, while Pango takes it
// multiplied by PANGO_SCALE.
constexpr int32_t kWidth = 600;

// HelpDrawer names this as its first base. Bases are constructed in the order they are declared,
// so the font library is running before StyleDrawer's constructor starts; swapping the two bases
// would break that.
struct FontLibrary
{
    FontLibrary()
    {
        // The comma expression turns the call into the initialiser of a bool, so the
        // function-local static runs it on the first construction only, however many drawers the
        // benchmarks create.
        static const bool started = (ZeFont::InitializeLibrary(), true);
        (void)started;
    }
};

// The rich-text tests' drawer (DejaVu Sans normal, bold, italic at 13 px, small at 10 px and four
// large sizes, fixed colours, round bullets), its fonts loaded once the font library runs.
class HelpDrawer final : private FontLibrary, public stmltest::StyleDrawer
{
};

// One section of the page in both markups: a heading bar, a paragraph with help tags and two
// bulleted hints.
struct Page
{
    std::string stml;
    std::string pango;
};

// Builds the page on the first call and then returns the same object for the rest of the process,
// so both markups and their sizes stay fixed across benchmarks.
const Page& HelpPage()
{
    static const Page page = []
    {
        Page p;
        p.stml = GetHelpPageTagSets().ToUTF8();
        // The size is tested before each section, so the text ends with a whole section and can
        // run past 10240 bytes. The tag sets count towards that limit. The Pango text gets the
        // same number of sections, but its own length is not checked.
        for (int32_t section = 0; p.stml.size() < 10240; ++section)
        {
            const std::string n = std::to_string(section);
            p.stml += "<center invert=1 singleline=1><l2>Section " + n + "</l2></center><left>";
            // Pango's background covers only the characters of the span. The newline ends the
            // paragraph, since Pango markup has no block elements.
            p.pango +=
                "<span background=\"black\" foreground=\"white\" font=\"DejaVu Sans 15px\">Section " + n + "</span>\n";
            p.stml += "<p><s/><name>Gain " + n +
                      "</name> sets the output level in <symbol>dB</symbol>, from <range>-60</range> to "
                      "<range>+12</range>; <value>0</value> leaves the signal as it is. See <reference>Meters"
                      "</reference> and the <module>Limiter</module> module, for example <example>-6 dB for "
                      "headroom</example>. Drag the knob or turn the <control>mouse wheel</control> over it.";
            // The words must stay the same as in the STML paragraph above, or the two engines
            // would lay out different text. Colours and sizes are spelled out in each span because
            // Pango markup has no named styles of its own.
            p.pango += "<span font=\"DejaVu Sans 20px\" foreground=\"#dc0000\">Gain " + n +
                       "</span> sets the output level in <span foreground=\"#00a000\">dB</span>, from <span "
                       "foreground=\"#00a000\">-60</span> to <span foreground=\"#00a000\">+12</span>; <span "
                       "foreground=\"#00a000\">0</span> leaves the signal as it is. See <span foreground=\"#dc0000\">"
                       "<i>Meters</i></span> and the <span foreground=\"#dc0000\"><b>Limiter</b></span> module, for "
                       "example <i>-6 dB for headroom</i>. Drag the knob or turn the <span foreground=\"#00a000\">"
                       "mouse wheel</span> over it.\n";
            p.stml += "<li><shortcutnop>Double-click</shortcutnop> resets it to its default value.</li>"
                      "<li>Hold <shortcutnop>Shift</shortcutnop> for fine steps.</li>";
            // Pango markup has no list element, so the bullet is an ordinary character at the
            // start of the line.
            p.pango += "\u2022 <span foreground=\"#00a000\">Double-click</span> resets it to its default value.\n"
                       "\u2022 Hold <span foreground=\"#00a000\">Shift</span> for fine steps.\n";
        }
        return p;
    }();
    return page;
}

// ---- STML ---------------------------------------------------------------------------------------

void BM_STML_Parse(benchmark::State& state)
{
    // The conversion from UTF-8 happens once, outside the loop, so the timed part begins with text
    // that is ready to parse.
    const ZeString text = ZeString::FromUTF8(HelpPage().stml);
    for (auto _ : state)
    {
        // A new document for each pass keeps results from piling up, and it puts construction and
        // destruction into the measured time.
        ZeSTMLDocument document;
        document.Parse(text);
        benchmark::DoNotOptimize(document.children.size());
    }
    // Throughput counts the UTF-8 bytes of the STML source. BM_Pango_Parse counts its own,
    // differently sized markup, so compare the time per page before the bytes per second.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(HelpPage().stml.size()));
}
BENCHMARK(BM_STML_Parse);

// Parsing is done once before the loop, so only the height calculation is timed, repeated on one
// document at an unchanged width.
void BM_STML_Measure(benchmark::State& state)
{
    HelpDrawer drawer;
    ZeSTMLDocument document;
    document.Parse(ZeString::FromUTF8(HelpPage().stml));
    for (auto _ : state)
    {
        int32_t widest = 0;
        benchmark::DoNotOptimize(document.GetHeightForWidth(drawer, kWidth, widest, -1));
    }
}
BENCHMARK(BM_STML_Measure);

void BM_STML_Paint(benchmark::State& state)
{
    HelpDrawer drawer;
    ZeSTMLDocument document;
    document.Parse(ZeString::FromUTF8(HelpPage().stml));
    int32_t widest = 0;
    // The height has to be known before the bitmap can be created, so one measurement runs ahead
    // of the timed painting.
    const int32_t height = document.GetHeightForWidth(drawer, kWidth, widest, -1);
    ZeBitmap bitmap(kWidth, height);
    drawer.SetTarget(&bitmap);
    for (auto _ : state)
    {
        // Clearing to white gives each pass the same background to draw over. PaintPango clears
        // its target too, so both sides pay for it.
        bitmap.Fill(ZeColor::FromRGBA(255, 255, 255));
        // The rectangle holds the last pixel's coordinates, not the size: 600 pixels of width run
        // from 0 to 599.
        document.Paint(drawer, ZeRect{0, 0, kWidth - 1, height - 1}, false, -1, ZeColor());
        benchmark::DoNotOptimize(bitmap.GetPixel(10, 10));
    }
    // Reported beside the Pango height, so a difference in layout between the two engines shows up
    // next to the timings.
    state.counters["height"] = height;
}
BENCHMARK(BM_STML_Paint);

void BM_STML_ParseMeasurePaint(benchmark::State& state)
{
    HelpDrawer drawer;
    const ZeString text = ZeString::FromUTF8(HelpPage().stml);
    ZeBitmap bitmap;
    for (auto _ : state)
    {
        ZeSTMLDocument document;
        document.Parse(text);
        int32_t widest = 0;
        const int32_t height = document.GetHeightForWidth(drawer, kWidth, widest, -1);
        // The text and width do not change, so the bitmap is allocated on the first pass and
        // reused while the height stays the same.
        if (bitmap.GetHeight() != height)
            bitmap = ZeBitmap(kWidth, height);
        bitmap.Fill(ZeColor::FromRGBA(255, 255, 255));
        // Set after the possible reassignment above, so the drawer is given the bitmap in its
        // final state for this pass.
        drawer.SetTarget(&bitmap);
        document.Paint(drawer, ZeRect{0, 0, kWidth - 1, height - 1}, false, -1, ZeColor());
        benchmark::DoNotOptimize(bitmap.GetPixel(10, 10));
    }
}
BENCHMARK(BM_STML_ParseMeasurePaint);

// ---- Pango and cairo ----------------------------------------------------------------------------

struct PangoPage
{
    // This small surface only supplies a cairo context to create the layout from; the page itself
    // is painted on another surface. The three members initialise one another, so their order of
    // declaration matters.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, 16);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);

    PangoPage()
    {
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
        // An absolute size is in Pango units and ignores the screen resolution: 13 * 1024 = 13312
        // units is 13 pixels.
        pango_font_description_set_absolute_size(font, 13 * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        // The layout keeps its own copy of the description, so this one can be freed at once.
        pango_font_description_free(font);
        // The wrap width is in Pango units too: 600 * 1024 = 614400.
        pango_layout_set_width(layout, kWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    ~PangoPage()
    {
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Replaces the layout's text and attributes. Pango breaks lines lazily, so no layout work
    // happens until a size is asked for or the text is drawn.
    void SetMarkup()
    {
        pango_layout_set_markup(layout, HelpPage().pango.data(), static_cast<int>(HelpPage().pango.size()));
    }
    // Asking for the size makes Pango break and shape the lines unless they are still cached. The
    // result is the logical height in whole pixels.
    int Measure()
    {
        int width = 0;
        int height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        return height;
    }
};

void PaintPango(cairo_surface_t* target, PangoLayout* layout)
{
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Black is the colour of text that has no foreground attribute in the markup.
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The layout was created from a different cairo context, so it must be matched to this one's
    // transformation and font options before it is shown.
    pango_cairo_update_layout(cr, layout);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    // Finishes pending drawing, so that callers can read the surface's memory directly.
    cairo_surface_flush(target);
}

void BM_Pango_Parse(benchmark::State& state)
{
    PangoPage page;
    for (auto _ : state)
    {
        page.SetMarkup();
        benchmark::DoNotOptimize(page.layout);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(HelpPage().pango.size()));
}
BENCHMARK(BM_Pango_Parse);

void BM_Pango_Measure(benchmark::State& state)
{
    PangoPage page;
    page.SetMarkup();
    for (auto _ : state)
    {
        // Drops the cached lines, as a new width would.
        pango_layout_context_changed(page.layout);
        benchmark::DoNotOptimize(page.Measure());
    }
}
BENCHMARK(BM_Pango_Measure);

void BM_Pango_Paint(benchmark::State& state)
{
    PangoPage page;
    page.SetMarkup();
    const int height = page.Measure();
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, height);
    for (auto _ : state)
    {
        PaintPango(target, page.layout);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target)[0]);
    }
    cairo_surface_destroy(target);
    state.counters["height"] = height;
}
BENCHMARK(BM_Pango_Paint);

void BM_Pango_ParseMeasurePaint(benchmark::State& state)
{
    PangoPage page;
    cairo_surface_t* target = nullptr;
    // No measured height equals -1, so the first pass creates the target.
    int targetHeight = -1;
    for (auto _ : state)
    {
        page.SetMarkup();
        const int height = page.Measure();
        if (height != targetHeight)
        {
            if (target != nullptr)
                cairo_surface_destroy(target);
            target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, height);
            targetHeight = height;
        }
        PaintPango(target, page.layout);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target)[0]);
    }
    // The target is still null if the loop body never ran.
    if (target != nullptr)
        cairo_surface_destroy(target);
}
BENCHMARK(BM_Pango_ParseMeasurePaint);
} // namespace
