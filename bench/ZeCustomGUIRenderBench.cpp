// Re-rendering the working background of a 1200 by 800 custom GUI project with 60 picture items
// (the designer's render at the full size): the background copied, every item's picture built and
// blended at its place, the result made opaque. Beside cairo compositing the same pictures over a
// copy of the background at the same places. Goal: within twice cairo's time and one 25 ms frame.
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cstddef>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kWidth = 1200;
constexpr int32_t kHeight = 800;
constexpr int32_t kItems = 60;
constexpr int32_t kItemWidth = 120;
constexpr int32_t kItemHeight = 80;

// A picture with a soft round edge, so that the blend is not a plain copy.
ZeBitmap ItemPicture(int32_t index)
{
    ZeBitmap picture(kItemWidth, kItemHeight);
    for (int32_t y = 0; y < kItemHeight; ++y)
        for (int32_t x = 0; x < kItemWidth; ++x)
        {
            const int32_t edge = std::min({x, y, kItemWidth - 1 - x, kItemHeight - 1 - y});
            const uint8_t alpha = static_cast<uint8_t>(std::min(255, 64 + edge * 24));
            picture.GetRow(y)[x] =
                ZeColor::FromRGBA(static_cast<uint8_t>(40 + index * 3), static_cast<uint8_t>(x * 2), 160, alpha)
                    .ToUInt32();
        }
    return picture;
}

ZeBitmap Background()
{
    ZeBitmap background(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            background.GetRow(y)[x] =
                ZeColor::FromRGBA(static_cast<uint8_t>(x / 5), static_cast<uint8_t>(y / 4), 90, 255).ToUInt32();
    return background;
}

// Ten rows of six items.
ZePoint ItemPosition(int32_t index)
{
    return ZePoint{10 + (index % 6) * 196, 5 + (index / 6) * 79};
}

void BM_CustomGUIRenderBackground(benchmark::State& state)
{
    ZeCustomGUI project;
    project.settings.subSizeCount = 1;
    project.background = Background();
    for (int32_t i = 0; i < kItems; ++i)
    {
        auto item = std::make_unique<ZeCustomGUIImageItem>();
        const ZePoint at = ItemPosition(i);
        item->x = at.x;
        item->y = at.y;
        item->width = kItemWidth;
        item->height = kItemHeight;
        item->image = ItemPicture(i);
        project.AddItem(std::move(item));
    }
    for (auto _ : state)
    {
        project.RenderBackground(1, false);
        benchmark::DoNotOptimize(project.workingBackground.GetPixels());
    }
}
BENCHMARK(BM_CustomGUIRenderBackground)->Unit(benchmark::kMillisecond);

// cairo wants premultiplied pixels; the conversion is done once, outside the timing.
cairo_surface_t* PremultipliedSurface(const ZeBitmap& bitmap)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.GetWidth(), bitmap.GetHeight());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        {
            const ZeColor c = bitmap.GetPixel(x, y);
            const auto pre = [&](uint8_t v) { return static_cast<uint32_t>((v * c.a + 127) / 255); };
            row[x] = (static_cast<uint32_t>(c.a) << 24) | (pre(c.r) << 16) | (pre(c.g) << 8) | pre(c.b);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void BM_CustomGUIRenderBackgroundCairo(benchmark::State& state)
{
    cairo_surface_t* background = PremultipliedSurface(Background());
    std::vector<cairo_surface_t*> pictures;
    for (int32_t i = 0; i < kItems; ++i)
        pictures.push_back(PremultipliedSurface(ItemPicture(i)));
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(target);
    for (auto _ : state)
    {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, background, 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (int32_t i = kItems - 1; i >= 0; --i)
        {
            const ZePoint at = ItemPosition(i);
            cairo_set_source_surface(cr, pictures[static_cast<size_t>(i)], at.x, at.y);
            cairo_paint(cr);
        }
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    for (cairo_surface_t* picture : pictures)
        cairo_surface_destroy(picture);
    cairo_surface_destroy(background);
}
BENCHMARK(BM_CustomGUIRenderBackgroundCairo)->Unit(benchmark::kMillisecond);
} // namespace
