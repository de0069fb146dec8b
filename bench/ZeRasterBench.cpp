// Benchmarks of bitmap resampling, box blur and rotation at 1920 x 1080 beside pixman's equivalents.
//
// Each Ze benchmark has a pixman twin doing the same job on the same pixels: scaling through an
// image transform with the bilinear filter, box blurring through a separable convolution filter
// (pixman convolves the full kernel per pixel, so its cost grows with the radius; the running-sum
// passes do not), and rotation through a rotating transform with the bilinear filter. pixman works
// on premultiplied pixels; the inputs here are opaque, where the two forms agree. The counter
// "MP/s" is millions of destination pixels per second; compare the twins' counters for the ratio.
#include "graphics/ZeBitmap.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <pixman.h>
#include <random>
#include <vector>

namespace
{

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// An opaque 1920 x 1080 picture of smooth gradients with noise, built once.
const ZeBitmap& Picture(int32_t width = kWidth, int32_t height = kHeight)
{
    static ZeBitmap large = []
    {
        ZeBitmap bitmap(kWidth, kHeight);
        std::mt19937 random(1);
        uint32_t* pixels = bitmap.GetPixels();
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
            {
                const uint32_t noise = random() & 0x0F0F0F;
                const uint32_t r = static_cast<uint32_t>(x * 255 / kWidth);
                const uint32_t g = static_cast<uint32_t>(y * 255 / kHeight);
                const uint32_t b = static_cast<uint32_t>((x + y) & 0xFF);
                pixels[static_cast<int64_t>(y) * kWidth + x] = (0xFF000000u | r << 16 | g << 8 | b) ^ noise;
            }
        return bitmap;
    }();
    static ZeBitmap small = []
    {
        ZeBitmap bitmap;
        bitmap.ResampleFrom(large, 1280, 720, 1);
        return bitmap;
    }();
    return width == kWidth && height == kHeight ? large : small;
}

void SetRate(benchmark::State& state, int64_t pixels)
{
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// A pixman image over a bitmap's pixels (no copy): 0xAARRGGBB words are PIXMAN_a8r8g8b8.
pixman_image_t* Wrap(ZeBitmap& bitmap)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetPixels(),
                                    bitmap.GetWidth() * 4);
}

void SetTransform(pixman_image_t* image, const pixman_f_transform& f)
{
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(image, &t);
}

// ---- Resampling ----

void ZeResample(benchmark::State& state, int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight)
{
    const ZeBitmap& source = Picture(fromWidth, fromHeight);
    ZeBitmap target(toWidth, toHeight);
    for (auto _ : state)
    {
        target.ResampleFrom(source, toWidth, toHeight, ZeBitmap::kQualityBilinear);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    SetRate(state, static_cast<int64_t>(toWidth) * toHeight);
}

void PixmanResample(benchmark::State& state, int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight)
{
    ZeBitmap source = Picture(fromWidth, fromHeight);
    ZeBitmap target(toWidth, toHeight);
    pixman_image_t* src = Wrap(source);
    pixman_image_t* dst = Wrap(target);
    pixman_f_transform f;
    pixman_f_transform_init_scale(&f, static_cast<double>(fromWidth) / toWidth,
                                  static_cast<double>(fromHeight) / toHeight);
    SetTransform(src, f);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    for (auto _ : state)
    {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, toWidth, toHeight);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetRate(state, static_cast<int64_t>(toWidth) * toHeight);
}

void BM_ZeResampleDown(benchmark::State& state)
{
    ZeResample(state, kWidth, kHeight, 1280, 720);
}
void BM_PixmanResampleDown(benchmark::State& state)
{
    PixmanResample(state, kWidth, kHeight, 1280, 720);
}
void BM_ZeResampleUp(benchmark::State& state)
{
    ZeResample(state, 1280, 720, kWidth, kHeight);
}
void BM_PixmanResampleUp(benchmark::State& state)
{
    PixmanResample(state, 1280, 720, kWidth, kHeight);
}

// Exact halving; its peer is pixman's bilinear scaling by one half, whose sample points fall between
// the four pixels of each 2 x 2 block and so average them. Repeated halving is measured alone.
void BM_ZeHalve(benchmark::State& state)
{
    const ZeBitmap& source = Picture();
    ZeBitmap target;
    for (auto _ : state)
    {
        target.HalveFrom(source);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    SetRate(state, static_cast<int64_t>(kWidth / 2) * (kHeight / 2));
}

void BM_PixmanHalve(benchmark::State& state)
{
    PixmanResample(state, kWidth, kHeight, kWidth / 2, kHeight / 2);
}

void BM_ZeResampleSmoothTo240x135(benchmark::State& state)
{
    const ZeBitmap& source = Picture();
    ZeBitmap target;
    for (auto _ : state)
    {
        ZeBitmap::ResampleSmooth(target, source, 240, 135, ZeBitmap::kQualityBilinear);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    SetRate(state, static_cast<int64_t>(kWidth) * kHeight); // source pixels: the work is in the halving
}

// ---- Box blur: one horizontal and one vertical pass of 2r + 1 samples ----

void BM_ZeBoxBlur(benchmark::State& state)
{
    const auto radius = static_cast<int32_t>(state.range(0));
    const ZeBitmap& source = Picture();
    ZeBitmap buffer(kWidth, kHeight);
    ZeBitmap target(kWidth, kHeight);
    for (auto _ : state)
    {
        source.BoxBlurH(buffer, radius);
        buffer.BoxBlurV(target, radius);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    SetRate(state, static_cast<int64_t>(kWidth) * kHeight);
}

void BM_PixmanBoxBlur(benchmark::State& state)
{
    const auto radius = static_cast<int32_t>(state.range(0));
    const int32_t taps = 2 * radius + 1;
    ZeBitmap source = Picture();
    ZeBitmap target(kWidth, kHeight);
    pixman_image_t* src = Wrap(source);
    pixman_image_t* dst = Wrap(target);
    // Separable convolution, no sub-pixel phases: width, height, phase bits 0 and 0, then one box
    // kernel per direction.
    std::vector<pixman_fixed_t> params = {pixman_int_to_fixed(taps), pixman_int_to_fixed(taps), 0, 0};
    for (int32_t i = 0; i < 2 * taps; ++i)
        params.push_back(pixman_double_to_fixed(1.0 / taps));
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params.data(), static_cast<int>(params.size()));
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    for (auto _ : state)
    {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetRate(state, static_cast<int64_t>(kWidth) * kHeight);
}

// The plain blur a user would write instead: a running sum per channel along each row, then along
// each column (edges padded with the edge pixel), dividing each sum by the tap count.
void PlainBoxPass(const uint32_t* in, uint32_t* out, int32_t count, intptr_t step, int32_t radius)
{
    const int32_t taps = 2 * radius + 1;
    uint32_t sum[4] = {};
    auto at = [&](int32_t i) { return in[static_cast<intptr_t>(i < 0 ? 0 : i >= count ? count - 1 : i) * step]; };
    for (int32_t i = -radius; i <= radius; ++i)
        for (int k = 0; k < 4; ++k)
            sum[k] += (at(i) >> (8 * k)) & 255;
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t p = 0;
        for (int k = 0; k < 4; ++k)
            p |= (sum[k] / static_cast<uint32_t>(taps)) << (8 * k);
        out[static_cast<intptr_t>(i) * step] = p;
        const uint32_t leaving = at(i - radius), entering = at(i + radius + 1);
        for (int k = 0; k < 4; ++k)
            sum[k] += ((entering >> (8 * k)) & 255) - ((leaving >> (8 * k)) & 255);
    }
}

void BM_PlainRunningSumBoxBlur(benchmark::State& state)
{
    const auto radius = static_cast<int32_t>(state.range(0));
    const ZeBitmap& source = Picture();
    std::vector<uint32_t> buffer(static_cast<size_t>(kWidth) * kHeight), target(buffer.size());
    for (auto _ : state)
    {
        for (int32_t y = 0; y < kHeight; ++y)
            PlainBoxPass(source.GetPixels() + static_cast<intptr_t>(y) * kWidth,
                         buffer.data() + static_cast<intptr_t>(y) * kWidth, kWidth, 1, radius);
        for (int32_t x = 0; x < kWidth; ++x)
            PlainBoxPass(buffer.data() + x, target.data() + x, kHeight, kWidth, radius);
        benchmark::DoNotOptimize(target.data());
    }
    SetRate(state, static_cast<int64_t>(kWidth) * kHeight);
}

// The whole Gaussian-like blur (four pass pairs), measured alone.
void BM_ZeBlur(benchmark::State& state)
{
    const auto radius = static_cast<int32_t>(state.range(0));
    ZeBitmap bitmap = Picture();
    for (auto _ : state)
    {
        bitmap.Blur(radius);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    SetRate(state, static_cast<int64_t>(kWidth) * kHeight);
}

// ---- Rotation about the centre, bilinear ----

constexpr float kAngle = 0.3f;

void BM_ZeRotate(benchmark::State& state)
{
    const ZeBitmap& source = Picture();
    ZeBitmap target(kWidth, kHeight);
    for (auto _ : state)
    {
        ZeRect whole{0, 0, kWidth - 1, kHeight - 1};
        target.RotatedCopy(whole, source, 0.0f, 0.0f, kWidth - 1, kHeight - 1, kAngle,
                           ZeColor::FromRGBA(255, 255, 255, 255));
        benchmark::DoNotOptimize(target.GetPixels());
    }
    SetRate(state, static_cast<int64_t>(kWidth) * kHeight);
}

void BM_PixmanRotate(benchmark::State& state)
{
    ZeBitmap source = Picture();
    ZeBitmap target(kWidth, kHeight);
    pixman_image_t* src = Wrap(source);
    pixman_image_t* dst = Wrap(target);
    const double cx = (kWidth - 1) / 2.0;
    const double cy = (kHeight - 1) / 2.0;
    pixman_f_transform f;
    pixman_f_transform_init_translate(&f, -cx, -cy);
    pixman_f_transform_rotate(&f, nullptr, std::cos(kAngle), std::sin(kAngle));
    pixman_f_transform_translate(&f, nullptr, cx, cy);
    SetTransform(src, f);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state)
    {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetRate(state, static_cast<int64_t>(kWidth) * kHeight);
}

} // namespace

BENCHMARK(BM_ZeResampleDown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanResampleDown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZeResampleUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanResampleUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZeHalve)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanHalve)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZeResampleSmoothTo240x135)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZeBoxBlur)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanBoxBlur)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRunningSumBoxBlur)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZeBlur)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZeRotate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanRotate)->Unit(benchmark::kMillisecond)->UseRealTime();
