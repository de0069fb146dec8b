// Benchmarks of the blit kernel families (AlphaMask, BitBlt, PatBlt, RotatedBlt, StretchBltArc,
// StretchBlt nearest/bilinear/bicubic, StretchBltH/V) at 1920 x 1080 in one call, in 64 x 64 calls and
// in 16 x 16 calls, beside pixman's nearest equivalents (SRC, OVER and ADD composites, masked OVER,
// scaled OVER with nearest and bilinear filters, repeat) and memcpy of the same rows, in the same run.
#include "bench/ZeKernelBenchSupport.h"
#include "core/ZeColor.h"
#include "drawing/kernels/ZeBitmapBlender.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pixman.h>
#include <vector>

namespace
{
// Times kernels and their pixman counterparts over one 1920 x 1080 target. Each benchmark builds
// its buffers before the timed loop, reads a Tiling from its first argument, and hands Cover a
// lambda that draws one rectangle. Cover decides which rectangles are drawn, and CoveredPixels
// gives the matching pixel count to SetRate, so the two must change together or the rates go
// wrong. The target is not refilled between iterations, so a blend works on the result of the
// previous pass. Pixman rows use the same patterns, with colour premultiplied by alpha as pixman
// expects.
constexpr int32_t kBigWidth = 1920;
constexpr int32_t kBigHeight = 1080;
// Cell edge lengths of the tiled runs. Both divide 1920 exactly but not 1080, so tiled runs leave
// a strip at the bottom undrawn.
constexpr int32_t kSmall = 16;
constexpr int32_t kControl = 64;

// Pixels of a fixed pseudo-random pattern; half-transparent alpha where a family blends.
std::vector<uint32_t> Pattern(int32_t width, int32_t height, uint32_t alphaMask)
{
    // The pattern depends on the index alone, so two calls with the same size give the same
    // colours. Only the top byte of alphaMask has an effect: 0x80000000 gives each pixel alpha
    // 128, whatever its colour bits are.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (static_cast<uint32_t>(i * 2654435761u >> 8) & 0x00FFFFFFu) | (alphaMask & 0xFF000000u);
    return pixels;
}

// Premultiplies a straight-alpha pattern for pixman.
std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        // Adding 127 before dividing by 255 rounds to the nearest value. With alpha 128, a channel
        // of 200 becomes (25600 + 127) / 255 = 100, and 255 becomes 128, so no channel ends up
        // above its alpha.
        const uint32_t p = pixels[i], a = p >> 24;
        auto channel = [&](int shift) { return ((((p >> shift) & 255) * a + 127) / 255) << shift; };
        // The shifts bind tighter than the ors, so alpha goes back unchanged into the top byte and
        // the three scaled channels fill the rest.
        out[i] = a << 24 | channel(16) | channel(8) | channel(0);
    }
    return out;
}

void SetRate(benchmark::State& state, double pixelsPerIteration)
{
    // The count is for one iteration; the counter flag multiplies it by the iterations and divides
    // by the elapsed time. Scaling by 1e-6 first makes the figure megapixels.
    state.counters["Mpix/s"] = benchmark::Counter(
        pixelsPerIteration * 1e-6, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}

// Opaque white, passed as the colour argument of the blits, so the translucency in these runs
// comes from the source pixels. The mask benchmark uses a colour of its own.
const ZeColor kCallAlpha255 = ZeColor::FromRGBA(255, 255, 255, 255);

// The whole target in one call (big), or the target covered by 16 x 16 calls (small) or by 64 x 64
// calls (the size of most control images).
enum class Tiling
{
    // The enumerators are cast straight from the benchmark argument, so their order has to match
    // the 0, 1 and 2 that BothTilings and BothTilingsAndFilters register.
    OneCall,
    Calls16,
    Calls64
};

// Buffers and views for the runs of our own kernels: an opaque target under a source with alpha
// 128. The views are made from the vectors' data pointers, so the vectors have to be declared
// before them and must not be resized afterwards.
struct Setup
{
    std::vector<uint32_t> target = Pattern(kBigWidth, kBigHeight, 0xFF000000u);
    std::vector<uint32_t> source = Pattern(kBigWidth, kBigHeight, 0x80000000u);
    ZeKernelTarget view = ZeKernelTarget::Whole(target.data(), kBigWidth, kBigHeight);
    ZeKernelSource sourceView = ZeKernelSource::Whole(source.data(), kBigWidth, kBigHeight);
};

int32_t CellSize(Tiling tiling)
{
    // Expects one of the two tiled modes. OneCall would also get 64 here, which is why both
    // callers deal with it before asking.
    return tiling == Tiling::Calls16 ? kSmall : kControl;
}

// Runs body(rect) over the target: once for the whole of it, or per 16 x 16 or 64 x 64 cell.
template <class Body> void Cover(Tiling tiling, Body body)
{
    if (tiling == Tiling::OneCall)
    {
        // ZeRect corners are inclusive, hence the minus one: the whole target ends at 1919, 1079.
        body(ZeRect{0, 0, kBigWidth - 1, kBigHeight - 1});
        return;
    }
    const int32_t cell = CellSize(tiling);
    // A cell is drawn only if it fits completely. With 16-pixel cells the last row starts at y =
    // 1056, since 1072 + 16 exceeds 1080; with 64-pixel cells it starts at 960. No rectangle
    // therefore reaches past the buffers, and kernels see full cells only.
    for (int32_t y = 0; y + cell <= kBigHeight; y += cell)
        for (int32_t x = 0; x + cell <= kBigWidth; x += cell)
            body(ZeRect{x, y, x + cell - 1, y + cell - 1});
}

double CoveredPixels(Tiling tiling)
{
    if (tiling == Tiling::OneCall)
        return double(kBigWidth) * kBigHeight;
    const int32_t cell = CellSize(tiling);
    // The integer divisions drop the partial row just as Cover does. For 16-pixel cells this is
    // 120 * 16 * 67 * 16 = 2,058,240 pixels, for 64-pixel cells 30 * 64 * 16 * 64 = 1,966,080,
    // against 2,073,600 for one call. Starting with a double keeps the product out of integer
    // arithmetic.
    return double(kBigWidth / cell) * cell * (kBigHeight / cell) * cell;
}

// memcpy of the same rows (the same rectangles' rows from the source into the target).
void MemcpyBlit(benchmark::State& state)
{
    Setup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r)
              {
                  const size_t bytes = static_cast<size_t>(r.GetWidth()) * sizeof(uint32_t);
                  // A cell's rows are not adjacent in memory, so each is copied separately, and y2
                  // is included because the rectangle is inclusive. The big run also copies row by
                  // row, which keeps the three tilings alike.
                  for (int32_t y = r.y1; y <= r.y2; ++y)
                      std::memcpy(s.view.Row(y) + r.x1, s.sourceView.Row(y) + r.x1, bytes);
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
}

template <BlendMode Mode> void ZeBitBlt(benchmark::State& state)
{
    Setup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r) {
                  // The source point equals the target corner, so the tiled calls walk through the
                  // source along with the target and touch as much source memory as the single
                  // call.
                  ZeBitmapBlender<Mode>::BitBlt(s.view, r, s.sourceView, ZePoint{r.x1, r.y1}, kCallAlpha255);
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
    state.SetLabel(BoundTierName());
}

// The coverage bytes both mask benchmarks draw through: a fixed pseudo-random pattern.
std::vector<uint8_t> MaskPattern()
{
    std::vector<uint8_t> mask(static_cast<size_t>(kBigWidth) * kBigHeight);
    // Takes bits 24 to 31 of the product, so coverage varies from pixel to pixel and includes
    // partial values as well as the extremes.
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    return mask;
}

template <BlendMode Mode> void ZeAlphaMaskKernel(benchmark::State& state)
{
    Setup s;
    const std::vector<uint8_t> mask = MaskPattern();
    const ZeKernelMask maskView = ZeKernelMask::Whole(mask.data(), kBigWidth, kBigHeight);
    const ZeColor colour = ZeColor::FromRGBA(200, 120, 40, 255);
    const auto tiling = static_cast<Tiling>(state.range(0));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r) {
                  // Mask and target share coordinates, as in PixmanMaskedOver, so both read the
                  // same coverage byte for a given pixel.
                  ZeBitmapBlender<Mode>::AlphaMask(s.view, r, maskView, ZePoint{r.x1, r.y1}, colour);
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
    state.SetLabel(BoundTierName());
}

template <BlendMode Mode> void ZePatBlt(benchmark::State& state)
{
    Setup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r) {
                  // The pattern is the inclusive rectangle 0 to 63, a 64 x 64 tile in the source's
                  // top left corner. PixmanRepeatOver repeats a tile of the same size from the
                  // same corner.
                  ZeBitmapBlender<Mode>::PatBlt(s.view, r, s.sourceView, ZeRect{0, 0, 63, 63}, kCallAlpha255, 0, 0);
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
}

// Stretches a source of half the target's size onto the target (8 x 8 onto 16 x 16 per small call).
template <BlendMode Mode> void ZeStretchBlt(benchmark::State& state)
{
    Setup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    // Passed on to the kernel unchanged; the registered values 0, 1 and 2 line up with the filter
    // choice in PixmanTransformedOver.
    const auto filter = static_cast<int32_t>(state.range(1));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r)
              {
                  // The source extent is half the distance between the first and last pixel: 15 *
                  // 0.5 = 7.5 for a 16-pixel cell, 959.5 across the full width. The source origin
                  // stays at 0, 0, so tiled calls keep reading the same corner of the source.
                  ZeBitmapBlender<Mode>::StretchBlt(s.view, r, s.sourceView, 0, 0, float(r.x2 - r.x1) * 0.5f,
                                                    float(r.y2 - r.y1) * 0.5f, kCallAlpha255, filter);
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
    state.SetLabel(BoundTierName());
}

template <BlendMode Mode> void ZeStretchBltH(benchmark::State& state)
{
    Setup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r) {
                  // Only the horizontal source extent follows the rectangle here; the other one is
                  // the constant 7. ZeStretchBltV does the reverse.
                  ZeBitmapBlender<Mode>::StretchBltH(s.view, r, s.sourceView, 0, 0, float(r.x2 - r.x1) * 0.5f, 7,
                                                     kCallAlpha255);
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
    state.SetLabel(BoundTierName());
}

template <BlendMode Mode> void ZeStretchBltV(benchmark::State& state)
{
    Setup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r) {
                  ZeBitmapBlender<Mode>::StretchBltV(s.view, r, s.sourceView, 0, 0, 7, float(r.y2 - r.y1) * 0.5f,
                                                     kCallAlpha255);
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
    state.SetLabel(BoundTierName());
}

template <BlendMode Mode> void ZeRotatedBlt(benchmark::State& state)
{
    Setup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r)
              {
                  // Unlike the stretches, the source extent is not halved, so the source area
                  // matches the cell's size. The 0.3 has to stay equal to the angle in
                  // PixmanRotatedOver for the two rows to be comparable.
                  ZeBitmapBlender<Mode>::RotatedBlt(s.view, r, s.sourceView, 0, 0, float(r.x2 - r.x1),
                                                    float(r.y2 - r.y1), 0.3f, kCallAlpha255);
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
    state.SetLabel(BoundTierName());
}

template <BlendMode Mode> void ZeStretchBltArc(benchmark::State& state)
{
    Setup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r)
              {
                  // Uses the same halved source extent as ZeStretchBlt, so the two rows differ in
                  // the kernel's own work and not in the source area asked for.
                  ZeBitmapBlender<Mode>::StretchBltArc(s.view, r, s.sourceView, 0, 0, float(r.x2 - r.x1) * 0.5f,
                                                       float(r.y2 - r.y1) * 0.5f, 0.5, 5.8, kCallAlpha255);
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
    state.SetLabel(BoundTierName());
}

// ---- pixman ----

struct PixmanSetup
{
    // The same patterns as in Setup, except that the source is premultiplied. The pixman images
    // below use these vectors' memory directly instead of copying it, so the vectors must keep
    // their storage while the images exist.
    std::vector<uint32_t> target = Pattern(kBigWidth, kBigHeight, 0xFF000000u);
    std::vector<uint32_t> source = Premultiplied(Pattern(kBigWidth, kBigHeight, 0x80000000u));
    std::vector<uint8_t> mask = MaskPattern();
    pixman_image_t* targetImage;
    pixman_image_t* sourceImage;
    pixman_image_t* maskImage;
    pixman_image_t* solid;

    PixmanSetup()
    {
        targetImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, kBigWidth, kBigHeight, target.data(), kBigWidth * 4);
        sourceImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, kBigWidth, kBigHeight, source.data(), kBigWidth * 4);
        // Pixman takes the bits as uint32_t pointers and strides in bytes, and a stride must be a
        // multiple of four. The mask has one byte per pixel, so its stride is the width, and 1920
        // meets that rule.
        maskImage = pixman_image_create_bits(PIXMAN_a8, kBigWidth, kBigHeight, reinterpret_cast<uint32_t*>(mask.data()),
                                             kBigWidth);
        // Pixman colour channels have 16 bits; multiplying by 257 widens an 8-bit value exactly,
        // as 255 * 257 = 65535. The colour is opaque, so its premultiplied form is the same.
        const pixman_color_t colour{40 * 257, 120 * 257, 200 * 257, 0xFFFF};
        solid = pixman_image_create_solid_fill(&colour);
    }
    // The destructor body runs before the members are destroyed, so the images are released while
    // their pixel memory still exists. A copied PixmanSetup would release the same images twice.
    ~PixmanSetup()
    {
        pixman_image_unref(targetImage);
        pixman_image_unref(sourceImage);
        pixman_image_unref(maskImage);
        pixman_image_unref(solid);
    }
};

void PixmanComposite(benchmark::State& state, pixman_op_t op)
{
    PixmanSetup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r)
              {
                  // The source offset follows the cell, as in ZeBitBlt. The two zeros after it are
                  // the mask offset, which has no effect without a mask.
                  pixman_image_composite32(op, s.sourceImage, nullptr, s.targetImage, r.x1, r.y1, 0, 0, r.x1, r.y1,
                                           r.GetWidth(), r.GetHeight());
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
}

void PixmanOver(benchmark::State& state)
{
    PixmanComposite(state, PIXMAN_OP_OVER);
}
void PixmanAdd(benchmark::State& state)
{
    PixmanComposite(state, PIXMAN_OP_ADD);
}
void PixmanSrc(benchmark::State& state)
{
    PixmanComposite(state, PIXMAN_OP_SRC);
}

void PixmanMaskedOver(benchmark::State& state)
{
    PixmanSetup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r)
              {
                  // A solid source looks the same everywhere, so its offset stays 0, 0, while the
                  // mask offset follows the cell.
                  pixman_image_composite32(PIXMAN_OP_OVER, s.solid, s.maskImage, s.targetImage, 0, 0, r.x1, r.y1, r.x1,
                                           r.y1, r.GetWidth(), r.GetHeight());
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
}

void PixmanRepeatOver(benchmark::State& state)
{
    PixmanSetup s;
    pixman_image_t* tile =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64, s.source.data(), kBigWidth * 4); // a 64 x 64 window
    // Source coordinates beyond the tile wrap around: x = 1000 reads column 1000 - 15 * 64 = 40.
    // The tile borrows the source's memory and stride, so it is released before s goes away.
    pixman_image_set_repeat(tile, PIXMAN_REPEAT_NORMAL);
    const auto tiling = static_cast<Tiling>(state.range(0));
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r)
              {
                  pixman_image_composite32(PIXMAN_OP_OVER, tile, nullptr, s.targetImage, r.x1, r.y1, 0, 0, r.x1, r.y1,
                                           r.GetWidth(), r.GetHeight());
              });
        benchmark::ClobberMemory();
    }
    pixman_image_unref(tile);
    SetRate(state, CoveredPixels(tiling));
}

// Scaled OVER: the source drawn at twice its size (the big case), or half the cell onto each cell;
// filter 0 nearest, 1 bilinear, 2 cubic (pixman's separable cubic convolution, the bicubic peer).
void PixmanTransformedOver(benchmark::State& state)
{
    PixmanSetup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    const auto filter = static_cast<int32_t>(state.range(1));
    pixman_transform_t transform;
    // A pixman transform maps target positions to source positions, so a factor of 0.5 enlarges
    // the source to twice its size: target column 1000 samples near source column 500.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(s.sourceImage, &transform);
    if (filter == 2)
    {
        int values = 0;
        // Builds the weight table for a 0.5 scale with 4 subsample bits, that is 16 phases per
        // axis, and writes its length to values. Pixman copies the table when the filter is set,
        // so it can be freed straight afterwards.
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(
            &values, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5), PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC,
            PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, 4, 4);
        pixman_image_set_filter(s.sourceImage, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, values);
        free(params);
    }
    else
        pixman_image_set_filter(s.sourceImage, filter == 0 ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr,
                                0);
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r)
              {
                  // The source offset stays 0, 0, so every cell enlarges the same top left corner,
                  // as the calls in ZeStretchBlt do.
                  pixman_image_composite32(PIXMAN_OP_OVER, s.sourceImage, nullptr, s.targetImage, 0, 0, 0, 0, r.x1,
                                           r.y1, r.GetWidth(), r.GetHeight());
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
}

// tiling 0: one call over 1920 x 1080; 1: 16 x 16 calls; 2: 64 x 64 calls.
// Rotated OVER with the bilinear filter, as ZeRotatedBlt: each cell's source (the same area) turned by
// 0.3 radians about the cell's centre.
void PixmanRotatedOver(benchmark::State& state)
{
    PixmanSetup s;
    const auto tiling = static_cast<Tiling>(state.range(0));
    pixman_image_set_filter(s.sourceImage, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state)
    {
        Cover(tiling,
              [&](ZeRect r)
              {
                  // Target point t maps to source centre + R(-0.3) (t - centre) with the cell's own centre.
                  const double cx = (r.x1 + r.x2) * 0.5 + 0.5, cy = (r.y1 + r.y2) * 0.5 + 0.5;
                  // The steps apply in the order written: move the cell's centre to the origin,
                  // rotate, then move to the centre of the source area. For the cell from 16 to 31
                  // the centre is 24 and lands on source position 8. Another order would turn the
                  // image about a different point.
                  pixman_f_transform f;
                  pixman_f_transform_init_translate(&f, -cx, -cy);
                  pixman_f_transform_rotate(&f, nullptr, std::cos(0.3), -std::sin(0.3));
                  pixman_f_transform_translate(&f, nullptr, cx - r.x1, cy - r.y1);
                  pixman_transform_t t;
                  pixman_transform_from_pixman_f_transform(&t, &f);
                  // The centre differs per cell, so the transform is rebuilt for each call and its
                  // cost is part of the measured time. The source offset below equals the target
                  // corner, so the transform receives real target coordinates.
                  pixman_image_set_transform(s.sourceImage, &t);
                  pixman_image_composite32(PIXMAN_OP_OVER, s.sourceImage, nullptr, s.targetImage, r.x1, r.y1, 0, 0,
                                           r.x1, r.y1, r.GetWidth(), r.GetHeight());
              });
        benchmark::ClobberMemory();
    }
    SetRate(state, CoveredPixels(tiling));
}

void BothTilings(benchmark::internal::Benchmark* b)
{
    // Registers the three Tiling values, one run each.
    b->ArgName("tiling")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}
void BothTilingsAndFilters(benchmark::internal::Benchmark* b)
{
    // The names follow the order of the values in Args, which is also the order of state.range(0)
    // and state.range(1). The loops register nine runs.
    b->ArgNames({"tiling", "filter"})->Unit(benchmark::kMillisecond);
    for (int tiling : {0, 1, 2})
        for (int filter : {0, 1, 2})
            b->Args({tiling, filter});
}
} // namespace

BENCHMARK(ZeBitBlt<BlendMode::AlphaBlend>)->Apply(BothTilings);
BENCHMARK(ZeBitBlt<BlendMode::Add>)->Apply(BothTilings);
BENCHMARK(ZeBitBlt<BlendMode::Copy>)->Apply(BothTilings);
BENCHMARK(PixmanSrc)->Apply(BothTilings);
BENCHMARK(MemcpyBlit)->Apply(BothTilings);
BENCHMARK(PixmanOver)->Apply(BothTilings);
BENCHMARK(PixmanAdd)->Apply(BothTilings);
BENCHMARK(ZeAlphaMaskKernel<BlendMode::AlphaBlend>)->Apply(BothTilings);
BENCHMARK(PixmanMaskedOver)->Apply(BothTilings);
BENCHMARK(ZePatBlt<BlendMode::AlphaBlend>)->Apply(BothTilings);
BENCHMARK(PixmanRepeatOver)->Apply(BothTilings);
// Both rows run the same nine argument pairs, so each filter and tiling can be compared directly
// with its counterpart.
BENCHMARK(ZeStretchBlt<BlendMode::AlphaBlend>)->Apply(BothTilingsAndFilters);
BENCHMARK(PixmanTransformedOver)->Apply(BothTilingsAndFilters);
BENCHMARK(ZeStretchBltH<BlendMode::AlphaBlend>)->Apply(BothTilings);
BENCHMARK(ZeStretchBltV<BlendMode::AlphaBlend>)->Apply(BothTilings);
BENCHMARK(ZeRotatedBlt<BlendMode::AlphaBlend>)->Apply(BothTilings);
BENCHMARK(PixmanRotatedOver)->Apply(BothTilings);
BENCHMARK(ZeStretchBltArc<BlendMode::AlphaBlend>)->Apply(BothTilings);
