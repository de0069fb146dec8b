// Colour operations and nine-slice processing on a 1920 x 1080 bitmap; nine-slice beside pixman's scaled OVER of the
// nine pieces.
#include "graphics/ZeBitmap.h"
#include "graphics/ZeColorAdjustment.h"
#include "graphics/ZeOverlayOp.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <pixman.h>

namespace
{

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
// Widened before the multiplication so that the product is computed in 64 bits; it is 2,073,600
// pixels.
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

// A picture with varied hues, saturations and alphas.
void Paint(ZeBitmap& bitmap)
{
    // The pixels are walked as one run of width x height words, which relies on rows following
    // each other without padding.
    uint32_t* pixels = bitmap.GetPixels();
    const int64_t count = int64_t{bitmap.GetWidth()} * bitmap.GetHeight();
    uint32_t state = 12345;
    for (int64_t i = 0; i < count; ++i)
    {
        // A linear congruential step that wraps modulo 2^32. It restarts from the same state in
        // each call, so bitmaps of equal size get identical pictures.
        state = state * 1664525u + 1013904223u;
        // Sets bit 6 of the alpha byte, so alpha is at least 64 and no pixel is fully transparent.
        pixels[i] = state | 0x40000000u;
    }
}

void Report(benchmark::State& state)
{
    // kIsRate divides the total by the measured time. 100 iterations count as 207.36 megapixels
    // before that division.
    state.counters["Mpix/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(kPixels) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Colorize(benchmark::State& state)
{
    ZeBitmap bitmap(kWidth, kHeight);
    ZeColorAdjustment adjustment;
    adjustment.m_enabled = true;
    adjustment.m_color = ZeColor::FromRGBA(40, 120, 200, 200);
    // The benchmark argument picks the variant: 0 leaves brightness mixing off, 1 turns it on.
    adjustment.m_mixBrightness = state.range(0) != 0;
    for (auto _ : state)
    {
        // The adjustment is applied to the bitmap itself, so the picture is painted afresh before
        // each run; otherwise later iterations would recolour their own output. The timer is
        // stopped so that painting does not count.
        state.PauseTiming();
        Paint(bitmap);
        state.ResumeTiming();
        bitmap.AdjustColors(adjustment);
        benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
    }
    Report(state);
}
BENCHMARK(BM_Colorize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BrightnessContrast(benchmark::State& state)
{
    ZeBitmap bitmap(kWidth, kHeight);
    // Painted once only, so each iteration adjusts the result of the one before. The plain-loop
    // peer does the same, which keeps the two comparable.
    Paint(bitmap);
    for (auto _ : state)
    {
        bitmap.AdjustBrightnessContrast(1.1, 0.02);
        benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
    }
    Report(state);
}
BENCHMARK(BM_BrightnessContrast)->Unit(benchmark::kMillisecond);

// The peer of BM_BrightnessContrast: what a user writes instead, the same 256-entry table applied to
// B, G and R of every pixel in a plain loop over the 32-bit words (the alpha byte kept).
void BM_PlainLoopBrightnessContrast(benchmark::State& state)
{
    ZeBitmap bitmap(kWidth, kHeight);
    Paint(bitmap);
    const int32_t c = 280; // rint(1.1 x 255), the tie to even
    const int32_t b = 5;   // rint(0.02 x 255)
    uint8_t table[256];
    for (int32_t v = 0; v < 256; ++v)
    {
        // Contrast pivots around 127, then brightness is added; the division truncates toward
        // zero. v = 127 gives 0 + 5 + 127 = 132. v = 0 gives -139 + 132 = -7, clamped to 0, and v
        // = 255 gives 140 + 132 = 272, clamped to 255. The signed 64-bit type keeps values outside
        // the byte range intact until the clamp.
        const int64_t t = int64_t{c} * (v - 127) / 255 + b + 127;
        table[v] = static_cast<uint8_t>(t < 0 ? 0 : t > 255 ? 255 : t);
    }
    uint32_t* pixels = bitmap.GetPixels();
    for (auto _ : state)
    {
        for (int64_t i = 0; i < kPixels; ++i)
        {
            const uint32_t p = pixels[i];
            pixels[i] = (p & 0xFF000000u) | uint32_t{table[(p >> 16) & 255]} << 16 |
                        uint32_t{table[(p >> 8) & 255]} << 8 | table[p & 255];
        }
        benchmark::DoNotOptimize(pixels[0]);
    }
    Report(state);
}
BENCHMARK(BM_PlainLoopBrightnessContrast)->Unit(benchmark::kMillisecond);

// A 64 x 64 element image with 16-pixel corners drawn over the whole target.
constexpr int32_t kSource = 64;
constexpr int32_t kCorner = 16;

void BM_NineSlice(benchmark::State& state)
{
    ZeBitmap source(kSource, kSource);
    Paint(source);
    ZeBitmap target(kWidth, kHeight);
    Paint(target);
    const auto mode = static_cast<uint8_t>(state.range(0));
    for (auto _ : state)
    {
        // The target is not repainted between iterations, so each pass blends over the previous
        // result. One mode value serves all three mode parameters.
        ZeBitmap::ProcessNineSlice(target, target.GetBounds(), source, source.GetBounds(), kCorner, kCorner,
                                   ZeOverlayOp::WithOpacity(255), mode, mode, mode);
        benchmark::DoNotOptimize(target.GetPixels()[0]);
    }
    Report(state);
}
// 0 stretch (bilinear), 3 tile.
BENCHMARK(BM_NineSlice)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// The same nine pieces with pixman: each piece a sub-image of the source, scaled by a transform
// with the bilinear filter and composited OVER (premultiplied, unlike the Overlay rule).
void BM_NineSlicePixman(benchmark::State& state)
{
    ZeBitmap source(kSource, kSource);
    Paint(source);
    ZeBitmap target(kWidth, kHeight);
    Paint(target);
    pixman_image_t* destination =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, target.GetPixels(), kWidth * 4);
    struct Piece
    {
        int32_t sx, sy, sw, sh, dx, dy, dw, dh;
    };
    // The middle of the source is 64 - 32 = 32 pixels and serves as both width and height because
    // the source is square. The middle of the target is 1888 x 1048.
    const int32_t mw = kSource - 2 * kCorner;
    const int32_t dw = kWidth - 2 * kCorner;
    const int32_t dh = kHeight - 2 * kCorner;
    // Listed row by row from the top left. Corners keep their size, edges stretch along one axis
    // and the centre along both; together the destination rectangles cover the target without
    // overlapping.
    const Piece pieces[9] = {
        {0, 0, kCorner, kCorner, 0, 0, kCorner, kCorner},
        {kCorner, 0, mw, kCorner, kCorner, 0, dw, kCorner},
        {kSource - kCorner, 0, kCorner, kCorner, kWidth - kCorner, 0, kCorner, kCorner},
        {0, kCorner, kCorner, mw, 0, kCorner, kCorner, dh},
        {kCorner, kCorner, mw, mw, kCorner, kCorner, dw, dh},
        {kSource - kCorner, kCorner, kCorner, mw, kWidth - kCorner, kCorner, kCorner, dh},
        {0, kSource - kCorner, kCorner, kCorner, 0, kHeight - kCorner, kCorner, kCorner},
        {kCorner, kSource - kCorner, mw, kCorner, kCorner, kHeight - kCorner, dw, kCorner},
        {kSource - kCorner, kSource - kCorner, kCorner, kCorner, kWidth - kCorner, kHeight - kCorner, kCorner, kCorner},
    };
    pixman_image_t* images[9];
    for (int32_t i = 0; i < 9; ++i)
    {
        const Piece& p = pieces[i];
        // The image starts at the piece's first pixel but keeps the stride of the full source, 64
        // * 4 = 256 bytes, so that each step lands on the next source row. Its own width and
        // height stop the filter from reading neighbouring pieces.
        images[i] = pixman_image_create_bits(PIXMAN_a8r8g8b8, p.sw, p.sh, source.GetRow(p.sy) + p.sx, kSource * 4);
        pixman_transform_t transform;
        // pixman transforms map destination to source coordinates, so the scale is source over
        // destination: 32 / 1888, about 0.017, for the stretched middle and 1 for a corner.
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(static_cast<double>(p.sw) / p.dw),
                                    pixman_double_to_fixed(static_cast<double>(p.sh) / p.dh));
        // pixman keeps its own copy of the transform, so the local may go out of scope.
        pixman_image_set_transform(images[i], &transform);
        pixman_image_set_filter(images[i], PIXMAN_FILTER_BILINEAR, nullptr, 0);
        // Bilinear sampling near a border reaches outside the piece. Padding repeats the edge
        // pixels there; the default would blend in transparency and leave faint seams between the
        // pieces.
        pixman_image_set_repeat(images[i], PIXMAN_REPEAT_PAD);
    }
    for (auto _ : state)
    {
        for (int32_t i = 0; i < 9; ++i)
        {
            const Piece& p = pieces[i];
            // Source offsets are 0 because each image already begins at its own piece; only the
            // destination position and size vary.
            pixman_image_composite32(PIXMAN_OP_OVER, images[i], nullptr, destination, 0, 0, 0, 0, p.dx, p.dy, p.dw,
                                     p.dh);
        }
        benchmark::DoNotOptimize(target.GetPixels()[0]);
    }
    // Unreferencing frees the pixman images but not the pixels, which still belong to the two
    // bitmaps.
    for (pixman_image_t* image : images)
        pixman_image_unref(image);
    pixman_image_unref(destination);
    Report(state);
}
BENCHMARK(BM_NineSlicePixman)->Unit(benchmark::kMillisecond);

} // namespace
