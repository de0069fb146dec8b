// Benchmark of template knob painting: 100 knobs of 64 x 64 with cross-faded frames of a 101-frame
// strip, with and without an arc, painted by the knob into a bitmap, beside pixman compositing the
// same two frames per knob (OVER, the second through a constant mask), in the same run.
#include "bindings/ZeValueBinding.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "templates/ZeTemplateKnob.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <memory>
#include <pixman.h>
#include <vector>

namespace
{
constexpr int32_t kSide = 64;
constexpr int32_t kFrames = 101;
constexpr int32_t kKnobs = 100;

// A strip of opaque discs whose shade follows the frame, on transparent corners (drawn by copying:
// an alpha blend onto the transparent strip would keep its alpha 0 and leave the discs invisible).
ZeBitmap MakeStrip()
{
    ZeBitmap strip(kSide, kSide * kFrames);
    strip.Fill(ZeColor::FromRGBA(0, 0, 0, 0));
    ZeDrawerToZeBitmap drawer(&strip);
    drawer.SetClipRect(ZeRect{0, 0, kSide - 1, kSide * kFrames - 1});
    for (int32_t k = 0; k < kFrames; ++k)
    {
        const auto v = static_cast<uint8_t>(40 + k * 2);
        drawer.FillCircle(ZePoint{kSide / 2, k * kSide + kSide / 2}, kSide / 2 - 2, ZeColor::FromRGBA(v, v, 200, 255),
                          BlendMode::Copy);
    }
    return strip;
}

struct KnobSet
{
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ZeControl> window;
    ZeDeferredImageMap map;
    std::vector<double> values = std::vector<double>(kKnobs);
    std::vector<std::unique_ptr<ZeTemplateKnob>> knobs;

    explicit KnobSet(bool withArc)
    {
        const std::string folder = std::filesystem::temp_directory_path().string();
        ZeBitmap strip = MakeStrip();
        strip.SavePNGFile(ZeString::FromUTF8(folder + "/ze_bench_knob_strip.png"));
        ZeBitmap arc(kSide, kSide);
        arc.Fill(ZeColor::FromRGBA(255, 160, 40, 200));
        arc.SavePNGFile(ZeString::FromUTF8(folder + "/ze_bench_knob_arc.png"));
        for (const char* name : {"strip", "arc"})
        {
            auto image = std::make_unique<ZeDeferredImage>();
            image->SetFile(ZeString::FromUTF8(folder + "/ze_bench_knob_" + name + ".png"), ZeColorAdjustment{}, false);
            map.Insert(ZeString::FromUTF8(name), std::move(image));
        }
        window = std::make_unique<ZeControl>(&root, ZeString("W"));
        const char* text = withArc ? "<i image=\"strip\" imagearc=\"arc\" count=\"101\" blend=\"1\"/>"
                                   : "<i image=\"strip\" count=\"101\" blend=\"1\"/>";
        ZeMemoryStream stream;
        stream.Write(text, static_cast<int64_t>(std::strlen(text)));
        stream.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement item;
        item.LoadXML(stream);
        for (int32_t i = 0; i < kKnobs; ++i)
        {
            values[i] = (i * 0.37 + 0.005) - static_cast<int32_t>(i * 0.37 + 0.005);
            auto* binding = new ZeValueBindingDouble(ZeValueRef<double>(&values[i]), 0.0, 1.0, 0.0);
            knobs.push_back(std::make_unique<ZeTemplateKnob>(window.get(), binding, ZeString("k"), true));
            knobs.back()->LoadTemplate(item, &map);
        }
    }
    ~KnobSet()
    {
        knobs.clear();
        window.reset();
    }
};

// Argument 1: with the arc, repainted at unchanged values; 2: with the arc, every knob turned a little
// before each paint (its arc's pixels are found again); 0: the two cross-faded frames alone (what
// pixman composites below).
void TemplateKnobs(benchmark::State& state)
{
    KnobSet set(state.range(0) != 0);
    const bool turning = state.range(0) == 2;
    ZeBitmap target(kSide, kSide);
    ZeDrawerToZeBitmap drawer(&target);
    drawer.SetClipRect(ZeRect{0, 0, kSide - 1, kSide - 1});
    int32_t turn = 0;
    for (auto _ : state)
    {
        target.Fill(ZeColor::FromRGBA(20, 20, 20, 255));
        if (turning)
        {
            // Between 0.2 and 0.8 of the way, the frames and the arc's size much as at rest.
            turn = (turn + 1) % 64;
            for (int32_t i = 0; i < kKnobs; ++i)
                set.values[i] = 0.2 + 0.6 * ((i * 37 + turn) % 64) / 63.0;
        }
        for (auto& knob : set.knobs)
            knob->PaintStandardLook(drawer);
        benchmark::ClobberMemory();
    }
    state.counters["knobs/s"] =
        benchmark::Counter(kKnobs, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}
BENCHMARK(TemplateKnobs)->Arg(1)->Arg(2)->Arg(0);

// pixman: the same two frames of each knob composited OVER, the second through a constant mask.
void PixmanKnobFrames(benchmark::State& state)
{
    ZeBitmap strip = MakeStrip();
    // pixman takes premultiplied pixels.
    std::vector<uint32_t> pixels(strip.GetPixels(), strip.GetPixels() + kSide * kSide * kFrames);
    for (uint32_t& p : pixels)
    {
        const uint32_t a = p >> 24;
        auto channel = [&](int shift) { return ((((p >> shift) & 255) * a + 127) / 255) << shift; };
        p = a << 24 | channel(16) | channel(8) | channel(0);
    }
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide * kFrames, pixels.data(), kSide * 4);
    std::vector<uint32_t> targetPixels(kSide * kSide);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, targetPixels.data(), kSide * 4);
    std::vector<double> values(kKnobs);
    for (int32_t i = 0; i < kKnobs; ++i)
        values[i] = (i * 0.37 + 0.005) - static_cast<int32_t>(i * 0.37 + 0.005);
    for (auto _ : state)
    {
        std::fill(targetPixels.begin(), targetPixels.end(), 0xFF141414u);
        for (double v : values)
        {
            const double g = (kFrames - 1) * v;
            const int32_t k = std::min(static_cast<int32_t>(g), kFrames - 2);
            const auto q = static_cast<uint16_t>((g - k) * 65535.0);
            pixman_color_t maskColor{0, 0, 0, q};
            pixman_image_t* mask = pixman_image_create_solid_fill(&maskColor);
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, k * kSide, 0, 0, 0, 0, kSide, kSide);
            pixman_image_composite32(PIXMAN_OP_OVER, source, mask, target, 0, (k + 1) * kSide, 0, 0, 0, 0, kSide,
                                     kSide);
            pixman_image_unref(mask);
        }
        benchmark::ClobberMemory();
    }
    pixman_image_unref(target);
    pixman_image_unref(source);
    state.counters["knobs/s"] =
        benchmark::Counter(kKnobs, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}
BENCHMARK(PixmanKnobFrames);
} // namespace
