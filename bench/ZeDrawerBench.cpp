// Benchmark of a software repaint of a typical 800 x 600 window card through ZeDrawerToZeBitmap (frame and
// panel nine-part images, 40 lines of text, gradients, round rectangles, 20 knob images), beside the same card
// drawn by cairo on an image surface. Budget: well inside one 25 ms frame.
#include "bench/ZeKernelBenchSupport.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "io/ZeMemoryStream.h"
#include "platform/ZeSystemFonts.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Two benchmarks paint the same card into an 800 by 600 image. Card builds the style images and
// the font once, before the timed loop, and its Paint draws through the ZeDrawer interface. The
// cairo benchmark takes the images from a Card too, converted to premultiplied surfaces, and the
// panel places from Card::Panel, but repeats the other coordinates as numbers. A change of the
// layout in Paint therefore has to be made in BM_CairoCard as well, or the two times no longer
// compare.
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
// Plain ASCII, so it reads the same as Latin-1 for the drawer and as the UTF-8 that cairo expects.
constexpr const char* kLine = "Attack 12.5 ms   Release 240 ms   Ratio 4.0:1   Threshold -18.0 dB";

// The installed fonts are listed on the first call and the answer is kept for the process. The
// result is empty if no file has exactly this family and style.
const std::string& DejaVuPath()
{
    static const std::string path = []
    {
        for (const ZeInstalledFontFile& file : ZeSystemFonts::ListInstalledFontFiles())
            if (file.family == "DejaVu Sans" && file.style == "Book")
                return file.path;
        return std::string();
    }();
    return path;
}

/// A square style image: a bevelled frame with transparent outer corners and a translucent centre.
ZeBitmap FrameImage(int32_t size, ZeColor edge, ZeColor centre)
{
    ZeBitmap image(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            // Distance to the nearest side, 0 on the outermost pixels; the first six rings take
            // the edge colour.
            const int32_t d = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
            ZeColor c = d < 6 ? edge : centre;
            // Red alone grows with the depth, which gives the shading: in the 48 pixel frame the
            // centre's 40 reaches 40 + 23 * 3 = 109 in the middle. The limit of 255 keeps the byte
            // from wrapping.
            c.r = static_cast<uint8_t>(std::min(255, c.r + d * 3));
            const int32_t cx = std::min(x, size - 1 - x), cy = std::min(y, size - 1 - y);
            // Cuts ten pixels off each corner: (2, 1) has the sum 3 and turns transparent, (2, 2)
            // has 4 and stays.
            if (cx + cy < 4)
                c.a = 0;
            image.GetRow(y)[x] = c.ToUInt32();
        }
    return image;
}

/// A knob: a shaded disc with a pointer, transparent outside.
ZeBitmap KnobImage(int32_t size)
{
    ZeBitmap image(size, size);
    const double r = size / 2.0 - 1;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            // Measured from pixel centres, so the disc lies symmetrically in an image of even
            // size.
            const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Softens the rim over one pixel: with size 48, r is 23, so a distance of 22.5 is
            // fully covered, 23 half and 23.5 not at all.
            const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
            // Brighter towards the upper left. Even in the corners of a 48 pixel image the value
            // stays between 17 and 222, so the cast to a byte loses only the fraction.
            const uint8_t shade = static_cast<uint8_t>(120 + 100 * (-dx - dy) / (2 * r));
            const bool pointer = std::fabs(dx) < 1.5 && dy < 0 && d < r - 2;
            image.GetRow(y)[x] = ZeColor::FromRGBA(pointer ? 255 : shade, pointer ? 200 : shade, pointer ? 40 : shade,
                                                   static_cast<uint8_t>(cover * 255))
                                     .ToUInt32();
        }
    return image;
}

struct Card
{
    // The frame is opaque apart from its cut corners, while the panel's alpha of 230 and 200 makes
    // the drawer really blend it with what lies below.
    ZeBitmap frame = FrameImage(48, ZeColor::FromRGBA(70, 74, 82, 255), ZeColor::FromRGBA(40, 42, 48, 255));
    ZeBitmap panel = FrameImage(32, ZeColor::FromRGBA(90, 96, 110, 230), ZeColor::FromRGBA(55, 58, 66, 200));
    ZeBitmap knob = KnobImage(48);
    ZeFont font;
    ZeString m_line = ZeString::FromLatin1(kLine);

    Card()
    {
        // Benchmark functions can be entered more than once and each makes a Card; the static runs
        // the library's start just once per process.
        static const bool initialized = (ZeFont::InitializeLibrary(), true);
        (void)initialized;
        std::ifstream in(DejaVuPath(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ZeMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Writing leaves the position at the end; the face has to be read from the first byte.
        stream.Seek(0, ZeSeekOrigin::Begin);
        font.LoadFaceFromStream(stream, false, false, 13, 0);
    }

    /// The panels: two columns of two.
    static ZeRect Panel(int32_t i)
    {
        // Corners are inclusive: panel 0 is 20, 40 to 395, 305, so 376 by 266 pixels, and panel 3
        // is 405, 315 to 780, 580.
        return ZeRect{20 + (i % 2) * 385, 40 + (i / 2) * 275, 395 + (i % 2) * 385, 305 + (i / 2) * 275};
    }

    // Paints from back to front, since the blended parts depend on what is already there: frame,
    // title band, then for each panel its image, band, knobs and text.
    void Paint(ZeDrawer& d)
    {
        const ZeColor text = ZeColor::FromRGBA(225, 228, 235, 255);
        d.PaintImageWithCorners(ZeRect{0, 0, kWidth - 1, kHeight - 1}, frame, frame.GetBounds(), ZePoint{12, 12}, 0, 0,
                                0, 255, BlendMode::AlphaBlend, 1.0);
        d.FillRectangleGradient(ZeRect{6, 6, kWidth - 7, 30}, ZeColor::FromRGBA(60, 90, 140, 255),
                                ZeColor::FromRGBA(30, 40, 70, 255), 2, BlendMode::AlphaBlend);
        for (int32_t i = 0; i < 4; ++i)
        {
            const ZeRect p = Panel(i);
            d.PaintImageWithCorners(p, panel, panel.GetBounds(), ZePoint{8, 8}, 0, 0, 0, 255, BlendMode::AlphaBlend,
                                    1.0);
            d.FillRectangleGradient(ZeRect{p.x1 + 8, p.y1 + 8, p.x2 - 8, p.y1 + 28}, ZeColor::FromRGBA(80, 80, 90, 160),
                                    ZeColor::FromRGBA(40, 40, 50, 40), 2, BlendMode::AlphaBlend);
            for (int32_t k = 0; k < 5; ++k)
            {
                // Exactly 48 by 48, the size of the knob image, so nothing is scaled. The fifth
                // knob ends at p.x1 + 349, inside the panel's 375.
                const ZeRect knobRect{p.x1 + 14 + k * 72, p.y1 + 40, p.x1 + 14 + k * 72 + 47, p.y1 + 87};
                d.BitBlt(knobRect, knob, ZePoint{}, 255, BlendMode::AlphaBlend);
                d.FillRoundRectangle(ZeRect{knobRect.x1 - 4, p.y1 + 96, knobRect.x2 + 4, p.y1 + 114}, 6,
                                     ZeColor::FromRGBA(20, 22, 26, 200), BlendMode::AlphaBlend);
            }
            // The tenth line's box ends at p.y1 + 262, three pixels above the panel's lower edge.
            for (int32_t line = 0; line < 10; ++line)
                d.AlignedTextOut(font, ZeRect{p.x1 + 12, p.y1 + 122 + line * 14, p.x2 - 12, p.y1 + 136 + line * 14},
                                 m_line, ZeDrawer::kAlignOneLine, text, BlendMode::AlphaBlend);
        }
    }
};

void BM_DrawerCard(benchmark::State& state)
{
    Card card;
    ZeBitmap window(kWidth, kHeight);
    ZeDrawerToZeBitmap drawer(&window);
    for (auto _ : state)
    {
        card.Paint(drawer);
        benchmark::DoNotOptimize(window.GetPixels());
    }
    state.SetLabel(BoundTierName());
}
BENCHMARK(BM_DrawerCard)->Unit(benchmark::kMillisecond);

// The caller owns the returned surface and has to destroy it.
cairo_surface_t* CairoImage(const ZeBitmap& image)
{
    // cairo wants premultiplied pixels.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.GetWidth(), image.GetHeight());
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        for (int32_t x = 0; x < image.GetWidth(); ++x)
        {
            const ZeColor c = image.GetPixel(x, y);
            // Rows are found by cairo's stride in bytes, which may be larger than four times the
            // width.
            uint8_t* p = data + y * stride + x * 4;
            // Blue comes first because ARGB32 is a native 32-bit word, stored lowest byte first on
            // a little-endian machine. The product is formed as int, so 200 * 160 / 255 gives 125
            // without overflow.
            p[0] = static_cast<uint8_t>(c.b * c.a / 255);
            p[1] = static_cast<uint8_t>(c.g * c.a / 255);
            p[2] = static_cast<uint8_t>(c.r * c.a / 255);
            p[3] = c.a;
        }
    // Tells cairo that the pixels were changed behind its back, so that it does not use older
    // cached contents.
    cairo_surface_mark_dirty(surface);
    return surface;
}

/// Nine parts of a square image with corners of c pixels, the edges and centre stretched.
void CairoNineSlice(cairo_t* cr, cairo_surface_t* image, int32_t size, int32_t c, double x, double y, double w,
                    double h)
{
    // One table of source offsets serves both directions as the image is square. The size must be
    // larger than 2 * c, as the middle part's length is a divisor below.
    const double sx[3] = {0, static_cast<double>(c), static_cast<double>(size - c)};
    const double sw[3] = {static_cast<double>(c), static_cast<double>(size - 2 * c), static_cast<double>(c)};
    const double dx[3] = {x, x + c, x + w - c};
    const double dw[3] = {static_cast<double>(c), w - 2 * c, static_cast<double>(c)};
    const double dy[3] = {y, y + c, y + h - c};
    const double dh[3] = {static_cast<double>(c), h - 2 * c, static_cast<double>(c)};
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i)
        {
            // Clip, translation and scale belong to one part; restoring drops them before the
            // next, whose rectangle is again given in window coordinates.
            cairo_save(cr);
            cairo_rectangle(cr, dx[i], dy[j], dw[i], dh[j]);
            cairo_clip(cr);
            cairo_translate(cr, dx[i], dy[j]);
            // Corners keep the factor 1. For the frame the middle is stretched by 776 / 24, about
            // 32.3, across and by 576 / 24 = 24 down.
            cairo_scale(cr, dw[i] / sw[i], dh[j] / sw[j]);
            // The offset counts in source pixels, since the scale is already set; it brings the
            // part's first pixel to the origin, and the clip hides the rest of the image.
            cairo_set_source_surface(cr, image, -sx[i], -sx[j]);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_paint(cr);
            cairo_restore(cr);
        }
}

void CairoRoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Without a new sub-path, cairo would draw a line to the first arc from a point left over,
    // such as the one after a shown text.
    cairo_new_sub_path(cr);
    // The arcs run clockwise from the top right corner; cairo joins them with the straight sides,
    // and closing the path adds the top one.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void BM_CairoCard(benchmark::State& state)
{
    Card card;
    cairo_surface_t* frame = CairoImage(card.frame);
    cairo_surface_t* panel = CairoImage(card.panel);
    cairo_surface_t* knob = CairoImage(card.knob);
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(window);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // The same 13 that Card passes when it loads its face.
    cairo_set_font_size(cr, 13);
    for (auto _ : state)
    {
        CairoNineSlice(cr, frame, 48, 12, 0, 0, kWidth, kHeight);
        // cairo takes edges and lengths where ZeRect takes inclusive pixels: rows 6 to 30 become 6
        // to 31, 25 high, and columns 6 to 793 become a width of 788.
        cairo_pattern_t* top = cairo_pattern_create_linear(0, 6, 0, 31);
        cairo_pattern_add_color_stop_rgb(top, 0, 60 / 255.0, 90 / 255.0, 140 / 255.0);
        cairo_pattern_add_color_stop_rgb(top, 1, 30 / 255.0, 40 / 255.0, 70 / 255.0);
        cairo_rectangle(cr, 6, 6, kWidth - 12, 25);
        cairo_set_source(cr, top);
        cairo_fill(cr);
        cairo_pattern_destroy(top);
        for (int32_t i = 0; i < 4; ++i)
        {
            const ZeRect p = Card::Panel(i);
            CairoNineSlice(cr, panel, 32, 8, p.x1, p.y1, p.GetWidth(), p.GetHeight());
            cairo_pattern_t* band = cairo_pattern_create_linear(0, p.y1 + 8, 0, p.y1 + 29);
            cairo_pattern_add_color_stop_rgba(band, 0, 80 / 255.0, 80 / 255.0, 90 / 255.0, 160 / 255.0);
            cairo_pattern_add_color_stop_rgba(band, 1, 40 / 255.0, 40 / 255.0, 50 / 255.0, 40 / 255.0);
            cairo_rectangle(cr, p.x1 + 8, p.y1 + 8, p.GetWidth() - 16, 21);
            cairo_set_source(cr, band);
            cairo_fill(cr);
            cairo_pattern_destroy(band);
            for (int32_t k = 0; k < 5; ++k)
            {
                const double kx = p.x1 + 14 + k * 72;
                cairo_set_source_surface(cr, knob, kx, p.y1 + 40);
                cairo_paint(cr);
                // Four pixels more than the knob on both sides, 48 + 8 = 56, and rows 96 to 114,
                // which are 19.
                CairoRoundRect(cr, kx - 4, p.y1 + 96, 56, 19, 6);
                cairo_set_source_rgba(cr, 26 / 255.0, 22 / 255.0, 20 / 255.0, 200 / 255.0);
                cairo_fill(cr);
            }
            cairo_set_source_rgb(cr, 235 / 255.0, 228 / 255.0, 225 / 255.0);
            for (int32_t line = 0; line < 10; ++line)
            {
                // cairo places text by its baseline, not by a box: 134 lies 12 pixels below the
                // top of the drawer's first text box at 122.
                cairo_move_to(cr, p.x1 + 12, p.y1 + 134 + line * 14);
                cairo_show_text(cr, kLine);
            }
        }
        // Drawing still pending has to reach the image before its pixels are read, so it is part
        // of the measured time.
        cairo_surface_flush(window);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(window));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(window);
    cairo_surface_destroy(knob);
    cairo_surface_destroy(panel);
    cairo_surface_destroy(frame);
}
BENCHMARK(BM_CairoCard)->Unit(benchmark::kMillisecond);
} // namespace
