// Benchmarks of the rectangle fill and span kernels (AlphaBlend, Add, Copy, and some of the modes that
// work per channel) beside pixman's solid fill, OVER, ADD and separable blends, the scalar loop and
// memcpy of the same bytes, on the same image sizes, in the same run.
#include "bench/ZeKernelBenchSupport.h"
#include "core/ZeColor.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeBlendOp.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <pixman.h>
#include <vector>

namespace
{
struct Canvas
{
    std::vector<uint32_t> pixels;
    ZeKernelTarget target;

    Canvas(int32_t width, int32_t height)
        : pixels(static_cast<size_t>(width) * static_cast<size_t>(height))
    {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        target = ZeKernelTarget::Whole(pixels.data(), width, height);
    }
};

// The colour of each benchmarked mode: AlphaBlend half transparent (the drawer fills opaque
// AlphaBlend as a plain copy), Add and Copy opaque.
ZeColor ColourFor(BlendMode mode)
{
    ZeColor colour = ZeColor::FromRGBA(200, 120, 40, 255);
    if (mode == BlendMode::AlphaBlend)
        colour.a = 128;
    return colour;
}

void SetRate(benchmark::State& state, int32_t width, int32_t height)
{
    const double pixels = static_cast<double>(width) * height;
    state.counters["Mpix/s"] =
        benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}

template <BlendMode Mode> void ZeFillRectangle(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    Canvas canvas(width, height);
    const ZeColor colour = ColourFor(Mode);
    for (auto _ : state)
    {
        ZeRect rect{0, 0, width - 1, height - 1};
        ZeBitmapBlender<Mode>::FillRectangle(canvas.target, rect, colour);
        benchmark::DoNotOptimize(canvas.pixels.data());
        benchmark::ClobberMemory();
    }
    SetRate(state, width, height);
    state.SetLabel(BoundTierName());
}

// The per-pixel loop the Base tier runs (the scalar copy of every mode), for the gain of the vector rows.
template <BlendMode Mode> void ScalarFillRectangle(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    Canvas canvas(width, height);
    const ZeColor colour = ColourFor(Mode);
    const uint32_t src = colour.ToUInt32();
    for (auto _ : state)
    {
        for (int32_t y = 0; y < height; ++y)
        {
            uint32_t* row = canvas.target.Row(y);
            for (int32_t x = 0; x < width; ++x)
                row[x] = ZeBlendOp<Mode>::Apply(row[x], src, colour.a);
        }
        benchmark::DoNotOptimize(canvas.pixels.data());
        benchmark::ClobberMemory();
    }
    SetRate(state, width, height);
}

template <BlendMode Mode> void ZeHLineSpans(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    Canvas canvas(width, height);
    const ZeColor colour = ColourFor(Mode);
    for (auto _ : state)
    {
        for (int32_t y = 0; y < height; ++y)
            ZeBitmapBlender<Mode>::HLine(canvas.target, 0, y, width - 1, colour);
        benchmark::ClobberMemory();
    }
    SetRate(state, width, height);
    state.SetLabel(BoundTierName());
}

// pixman works on premultiplied colour: the same colour with alpha 128 is premultiplied here.
struct PixmanCanvas
{
    Canvas canvas;
    pixman_image_t* image;
    pixman_image_t* solid;
    pixman_color_t colour;

    PixmanCanvas(int32_t width, int32_t height, bool halfTransparent)
        : canvas(width, height)
    {
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, canvas.pixels.data(), width * 4);
        const uint16_t scale = halfTransparent ? 128 : 255;
        colour.red = static_cast<uint16_t>(200 * scale / 255 * 257);
        colour.green = static_cast<uint16_t>(120 * scale / 255 * 257);
        colour.blue = static_cast<uint16_t>(40 * scale / 255 * 257);
        colour.alpha = static_cast<uint16_t>(scale * 257);
        solid = pixman_image_create_solid_fill(&colour);
    }
    ~PixmanCanvas()
    {
        pixman_image_unref(solid);
        pixman_image_unref(image);
    }
};

void PixmanSolidFill(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    PixmanCanvas p(width, height, false);
    const pixman_rectangle16_t rect{0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
    for (auto _ : state)
    {
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, p.image, &p.colour, 1, &rect);
        benchmark::ClobberMemory();
    }
    SetRate(state, width, height);
}

template <pixman_op_t Op, bool HalfTransparent> void PixmanComposite(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    PixmanCanvas p(width, height, HalfTransparent);
    for (auto _ : state)
    {
        pixman_image_composite32(Op, p.solid, nullptr, p.image, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    SetRate(state, width, height);
}

template <pixman_op_t Op, bool HalfTransparent> void PixmanCompositeSpans(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    PixmanCanvas p(width, height, HalfTransparent);
    for (auto _ : state)
    {
        for (int32_t y = 0; y < height; ++y)
            pixman_image_composite32(Op, p.solid, nullptr, p.image, 0, 0, 0, 0, 0, y, width, 1);
        benchmark::ClobberMemory();
    }
    SetRate(state, width, height);
}

// memcpy of the same bytes from a second image: the floor a fill or a copy is measured against.
void MemcpyImage(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    Canvas from(width, height), to(width, height);
    for (auto _ : state)
    {
        std::memcpy(to.pixels.data(), from.pixels.data(), to.pixels.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.pixels.data());
        benchmark::ClobberMemory();
    }
    SetRate(state, width, height);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({64, 64})->Args({16, 16});
}
} // namespace

BENCHMARK(MemcpyImage)->Apply(Sizes);

// Rectangle fills: ours beside pixman's counterpart (Copy / solid fill, AlphaBlend / OVER, Add / ADD).
BENCHMARK(ZeFillRectangle<BlendMode::Copy>)->Apply(Sizes);
BENCHMARK(PixmanSolidFill)->Apply(Sizes);
BENCHMARK(ZeFillRectangle<BlendMode::AlphaBlend>)->Apply(Sizes);
BENCHMARK(PixmanComposite<PIXMAN_OP_OVER, true>)->Apply(Sizes);
BENCHMARK(ZeFillRectangle<BlendMode::Add>)->Apply(Sizes);
BENCHMARK(PixmanComposite<PIXMAN_OP_ADD, false>)->Apply(Sizes);

// Row spans, one call per row.
BENCHMARK(ZeHLineSpans<BlendMode::Copy>)->Apply(Sizes);
BENCHMARK(PixmanCompositeSpans<PIXMAN_OP_SRC, false>)->Apply(Sizes);
BENCHMARK(ZeHLineSpans<BlendMode::AlphaBlend>)->Apply(Sizes);
BENCHMARK(PixmanCompositeSpans<PIXMAN_OP_OVER, true>)->Apply(Sizes);
BENCHMARK(ZeHLineSpans<BlendMode::Add>)->Apply(Sizes);
BENCHMARK(PixmanCompositeSpans<PIXMAN_OP_ADD, false>)->Apply(Sizes);

// Modes that work per channel or divide, beside the scalar loop and pixman's nearest separable blend
// (MULTIPLY for Modulate, SCREEN for Screen, LIGHTEN for Lighten: the same kind of work, other formulas).
BENCHMARK(ZeFillRectangle<BlendMode::Modulate>)->Apply(Sizes);
BENCHMARK(ScalarFillRectangle<BlendMode::Modulate>)->Apply(Sizes);
BENCHMARK(PixmanComposite<PIXMAN_OP_MULTIPLY, false>)->Apply(Sizes);
BENCHMARK(ZeFillRectangle<BlendMode::Screen>)->Apply(Sizes);
BENCHMARK(ScalarFillRectangle<BlendMode::Screen>)->Apply(Sizes);
BENCHMARK(PixmanComposite<PIXMAN_OP_SCREEN, false>)->Apply(Sizes);
BENCHMARK(ZeFillRectangle<BlendMode::Lighten>)->Apply(Sizes);
BENCHMARK(ScalarFillRectangle<BlendMode::Lighten>)->Apply(Sizes);
BENCHMARK(PixmanComposite<PIXMAN_OP_LIGHTEN, false>)->Apply(Sizes);
BENCHMARK(ZeFillRectangle<BlendMode::IncContrast>)->Apply(Sizes);
BENCHMARK(ScalarFillRectangle<BlendMode::IncContrast>)->Apply(Sizes);
