// ZeBitmap: the single-pixel add and blend that anti-aliased edges and line rasterisers use.
#include "graphics/ZeBitmap.h"

void ZeBitmap::AddPixel(ZeColor color, int32_t x, int32_t y, uint8_t extraAlpha) noexcept
{
    uint8_t* p = reinterpret_cast<uint8_t*>(GetRow(y) + x);
    const uint32_t a = ((color.a + 1u) * extraAlpha) >> 8;
    const uint8_t channels[3] = {color.b, color.g, color.r};
    for (int32_t i = 0; i < 3; ++i)
    {
        const uint32_t sum = p[i] + (((channels[i] + 1u) * a) >> 8);
        p[i] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
    }
}

void ZeBitmap::BlendPixel(ZeColor color, int32_t x, int32_t y, uint8_t extraAlpha) noexcept
{
    uint8_t* p = reinterpret_cast<uint8_t*>(GetRow(y) + x);
    const uint32_t a = ((color.a + 1u) * extraAlpha) >> 8;
    const uint8_t channels[3] = {color.b, color.g, color.r};
    if (p[3] == 0)
    {
        p[0] = color.b;
        p[1] = color.g;
        p[2] = color.r;
        p[3] = static_cast<uint8_t>(a);
        return;
    }
    if (a == 0)
        return;
    for (int32_t i = 0; i < 3; ++i)
    {
        const uint32_t mean = (channels[i] + p[i]) >> 1;
        p[i] = static_cast<uint8_t>(a == 255 ? mean : (mean * a + (255 - a) * p[i]) >> 8);
    }
}
