// Benchmark of the standard look: one control of every kind of the built-in style painted in each of five paint
// states through the software drawer, beside cairo drawing as many gradient-filled, outlined rounded rectangles of
// the same sizes (what a user would draw controls with instead) and pixman compositing the button picture as a
// plain nine-slice into each cell (the picture part alone, without shapes, recolouring or texts), in the same run;
// and the parts of controls the style paints on request (list, tab, menu-bar, splitter and tree items, check
// icons) in the same five states.
#include "drawing/ZeControlDrawerToZeBitmap.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "io/resources/ZeResourceLibrary.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <memory>
#include <pixman.h>
#include <vector>

namespace
{
// Each benchmark paints a batch of small cells per iteration and reports the number painted, so
// that the standard looks, cairo and pixman can be compared by items per second. Those three paint
// one cell for each pairing of control type and paint state, while the item benchmark paints ten
// parts in each state. All cells of a benchmark land on the same 100 by 40 target, which its loop
// does not clear in between. The literal 5 in the loops and item counts stands for the length of
// this array and must change with it.
constexpr uint8_t kStates[] = {kPaintStateEnabled, kPaintStateEnabled | kPaintStateFocused,
                               kPaintStateEnabled | kPaintStateHighlighted, kPaintStateEnabled | kPaintStateClicked, 0};
// The nine-slice needs a cell wider and higher than 12 pixels, twice its corner of 6, or its
// middle parts have no size left.
constexpr int32_t kCellWidth = 100;
constexpr int32_t kCellHeight = 40;

// Holds the font library, the built-in resources and the style for one benchmark. It is declared
// first there, so the bitmaps and drawers after it are destroyed before it.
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
        // The style must go while resources and fonts are still loaded. Left to the member's own
        // destruction, it would go only after this body had released both.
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
    // The request keeps a pointer, so the changes made to target in the loop reach it without
    // setting it again. The texts are handed over by address too and must outlive the loop.
    request.target = &target;
    request.width = kCellWidth;
    request.height = kCellHeight;
    request.locatorStart = 10;
    request.locatorEnd = 29;
    const ZeString caption = ZeString::FromUTF8("Caption");
    const ZeString label = ZeString::FromUTF8("Gain");
    const ZeString value = ZeString::FromUTF8("0.6");
    for (auto _ : state)
    {
        for (int32_t type = 0; type < kControlTypeCount; ++type)
            for (uint8_t paintState : kStates)
            {
                target.controlType = type;
                target.paintState = paintState;
                request.captionType = type == 2 || type == 3 ? 2 : 0;
                request.window = type == 2;
                request.captionText = &caption;
                request.knobLabel = &label;
                request.knobValueText = &value;
                built.style->PaintStandardLook(request, drawer);
            }
        benchmark::DoNotOptimize(bitmap.GetPixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kControlTypeCount * 5);
}

void ZeItemLooks(benchmark::State& state)
{
    BuiltInStyle built;
    ZeVellumar& style = *built.style;
    ZeBitmap bitmap(kCellWidth, kCellHeight);
    // The edges are inclusive: 0 to 99 by 0 to 19 is an item of 100 by 20 pixels.
    const ZeRect item{0, 0, kCellWidth - 1, 19};
    for (auto _ : state)
    {
        for (uint8_t paintState : kStates)
        {
            // The paint state is a constructor argument, so each state gets its own drawer, and
            // making it is part of the measured time.
            ZeControlDrawerToZeBitmap drawer(nullptr, &style, paintState);
            drawer.SetTarget(&bitmap);
            ZeStyleTarget target;
            target.paintState = paintState;
            style.PaintListItem(target, drawer, item, ZeVellumar::kItemEnabled | ZeVellumar::kItemSelected, true,
                                false);
            style.PaintTabItem(target, drawer, item, false, false);
            style.PaintTabItem(target, drawer, item, true, false);
            style.PaintMenuBarItem(target, drawer, item, true, true, false);
            style.PaintSplitter(target, drawer, ZeRect{0, 0, kCellWidth - 1, 7}, 1, true);
            style.PaintTreeLine(target, drawer, ZePoint{5, 0}, ZePoint{5, 19});
            style.PaintTreeExpander(target, drawer, ZeRect{45, 5, 55, 15}, 50, 10, false);
            for (int32_t s = 0; s < 3; ++s)
                style.PaintCheckIcon(target, drawer, s, ZeRect{s * 24, 2, s * 24 + 15, 17});
        }
        benchmark::DoNotOptimize(bitmap.GetPixels());
        benchmark::ClobberMemory();
    }
    // Ten parts a state: one list item, two tab items, a menu-bar item, a splitter, a tree line,
    // an expander and three check icons. Adding a call above means changing this factor.
    state.SetItemsProcessed(state.iterations() * 5 * 10);
}

/// The built-in button picture composited by pixman as a nine-slice (corners 6) into each cell, bilinear, OVER.
void PixmanNineSliceControls(benchmark::State& state)
{
    BuiltInStyle built;
    ZeBitmap picture;
    built.style->LoadBitmapResource(picture, ZeString("lookbutton"), false);
    const int32_t w = picture.GetWidth();
    const int32_t h = picture.GetHeight();
    constexpr int32_t c = 6;
    std::vector<uint32_t> target(static_cast<size_t>(kCellWidth) * kCellHeight);
    // The image only wraps the vector's memory, so target must keep its size and outlive dst. The
    // stride is in bytes: 100 pixels * 4 = 400.
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kCellWidth, kCellHeight, target.data(), kCellWidth * 4);
    // Nine sub-images over the picture's pixels, each with the scale that brings it to its part of the cell.
    struct Part
    {
        pixman_image_t* image;
        int32_t x, y, w, h;
    };
    std::vector<Part> parts;
    const int32_t sx[3] = {0, c, w - c}, sw[3] = {c, w - 2 * c, c};
    const int32_t sy[3] = {0, c, h - c}, sh[3] = {c, h - 2 * c, c};
    // Corners keep their size and the middle takes the rest: across, the parts start at 0, 6 and
    // 94 and are 6, 88 and 6 wide; down, they are 6, 28 and 6 high.
    const int32_t dx[3] = {0, c, kCellWidth - c}, dw[3] = {c, kCellWidth - 2 * c, c};
    const int32_t dy[3] = {0, c, kCellHeight - c}, dh[3] = {c, kCellHeight - 2 * c, c};
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i)
        {
            // Each part is a view into the picture's own pixels, so its stride stays that of the
            // whole picture row, and picture must outlive the images.
            pixman_image_t* image =
                pixman_image_create_bits(PIXMAN_a8r8g8b8, sw[i], sh[j], picture.GetPixels() + sy[j] * w + sx[i], w * 4);
            pixman_transform_t transform;
            // A pixman transform maps target coordinates back to the source, so the scale is
            // source size over target size: 1 for a corner, and below 1 for a part that is
            // stretched.
            pixman_transform_init_scale(&transform, pixman_double_to_fixed(static_cast<double>(sw[i]) / dw[i]),
                                        pixman_double_to_fixed(static_cast<double>(sh[j]) / dh[j]));
            pixman_image_set_transform(image, &transform);
            pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            // Bilinear sampling near a border reaches past the sub-image. Repeating the edge pixel
            // keeps transparent black from blending in there and showing as seams between the
            // parts.
            pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
            parts.push_back({image, dx[i], dy[j], dw[i], dh[j]});
        }
    for (auto _ : state)
    {
        for (int32_t cell = 0; cell < kControlTypeCount * 5; ++cell)
            for (const Part& p : parts)
                pixman_image_composite32(PIXMAN_OP_OVER, p.image, nullptr, dst, 0, 0, 0, 0, p.x, p.y, p.w, p.h);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kControlTypeCount * 5);
    // Releases the image objects alone; the pixels belong to picture and target, which free them
    // on return.
    for (const Part& p : parts)
        pixman_image_unref(p.image);
    pixman_image_unref(dst);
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
                // The half-pixel inset puts the centre of the 1-wide outline in the middle of a
                // pixel, so its straight sides fill whole pixels instead of blurring over two.
                // Cairo joins the four arcs with straight lines.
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
                // Gives up this function's reference only; the context keeps the gradient alive
                // until another source is set.
                cairo_pattern_destroy(gradient);
                cairo_set_source_rgba(cr, 0.45, 0.45, 0.48, 1);
                cairo_set_line_width(cr, 1.0);
                cairo_stroke(cr);
            }
        // Cairo requires a flush before the pixels of an image surface are read directly.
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
BENCHMARK(PixmanNineSliceControls);
BENCHMARK(ZeItemLooks);
