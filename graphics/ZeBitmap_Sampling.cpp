// ZeBitmap sampling at fractional positions: bilinear with 8-bit weights and Catmull-Rom bicubic.
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cmath>

namespace
{

// Clamps a coordinate into [0, last]; not-a-number gives 0. Inside the intended domain this
// changes nothing; outside it keeps every read inside the bitmap and every weight within a byte.
float ClampCoordinate(float v, int32_t last) noexcept
{
    if (!(v >= 0.0f))
        return 0.0f;
    const float limit = static_cast<float>(last);
    return v > limit ? limit : v;
}

// P weighted 255 - w and Q weighted w, per byte: w = 0 and w = 255 are exact, otherwise
// (Q * w + P * (255 - w)) >> 8. Two channels share one 32-bit lane pair: each lane's sum stays
// below 65536, so no carry crosses into the next channel.
uint32_t Mix(uint32_t p, uint32_t q, uint32_t w) noexcept
{
    if (w == 0)
        return p;
    if (w >= 255)
        return q;
    const uint32_t iw = 255 - w;
    const uint32_t rb = (((q & 0x00FF00FFu) * w + (p & 0x00FF00FFu) * iw) >> 8) & 0x00FF00FFu;
    const uint32_t ag = ((((q >> 8) & 0x00FF00FFu) * w + ((p >> 8) & 0x00FF00FFu) * iw)) & 0xFF00FF00u;
    return rb | ag;
}

// The 8-bit weight of a fraction: rint(f * 255), ties to even.
uint32_t Weight(float fraction) noexcept
{
    return static_cast<uint32_t>(std::nearbyint(fraction * 255.0f));
}

// The Catmull-Rom cubic through P1 (t = 0) and P2 (t = 1), in single precision.
float CatmullRom(float p0, float p1, float p2, float p3, float t) noexcept
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return p1 + t * 0.5f * (p2 - p0) + t2 * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) +
           t3 * (1.5f * (p1 - p2) + 0.5f * (p3 - p0));
}

uint8_t ClampTruncate(float value) noexcept
{
    if (value <= 0.0f)
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

} // namespace

ZeColor ZeBitmap::SampleBilinear(float x, float y) const noexcept
{
    if (IsEmpty())
        return ZeColor{};
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    x = ClampCoordinate(x, width - 1);
    y = ClampCoordinate(y, height - 1);

    int32_t c = static_cast<int32_t>(x);
    if (c >= width - 1 && width > 1)
        c = width - 2;
    int32_t r = static_cast<int32_t>(y);
    if (r >= height - 1 && height > 1)
        r = height - 2;
    const uint32_t wx = Weight(x - static_cast<float>(c));
    const uint32_t wy = Weight(y - static_cast<float>(r));

    const uint32_t top = width > 1 ? Mix(PixelWord(c, r), PixelWord(c + 1, r), wx) : PixelWord(c, r);
    uint32_t bottom;
    if (height > 1)
        bottom = width > 1 ? Mix(PixelWord(c, r + 1), PixelWord(c + 1, r + 1), wx) : PixelWord(c, r + 1);
    else
        bottom = PixelWord(c, r);
    return ZeColor::FromUInt32(Mix(top, bottom, wy));
}

ZeColor ZeBitmap::SampleBicubic(float x, float y) const noexcept
{
    if (IsEmpty())
        return ZeColor{};
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // Beyond one pixel outside the bitmap every neighbour is an edge pixel and the fraction is
    // clamped, so narrowing the range here changes no result; it only keeps the conversion to int
    // defined for far-off or not-a-number coordinates.
    const float fx = std::isnan(x) ? 0.0f : std::clamp(x, -2.0f, static_cast<float>(width) + 1.0f);
    const float fy = std::isnan(y) ? 0.0f : std::clamp(y, -2.0f, static_cast<float>(height) + 1.0f);
    const int32_t c = static_cast<int32_t>(fx);
    const int32_t r = static_cast<int32_t>(fy);
    const float tx = std::clamp(fx - static_cast<float>(c), 0.0f, 1.0f);
    const float ty = std::clamp(fy - static_cast<float>(r), 0.0f, 1.0f);

    int32_t columns[4];
    int32_t rows[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        columns[i] = std::clamp(c - 1 + i, 0, width - 1);
        rows[i] = std::clamp(r - 1 + i, 0, height - 1);
    }

    // rowColors[j][k]: channel k (B, G, R, A) of row j interpolated across the four columns.
    float rowColors[4][4];
    for (int32_t j = 0; j < 4; ++j)
    {
        ZeColor p[4];
        for (int32_t i = 0; i < 4; ++i)
            p[i] = GetPixel(columns[i], rows[j]);
        rowColors[j][0] = ClampTruncate(CatmullRom(p[0].b, p[1].b, p[2].b, p[3].b, tx));
        rowColors[j][1] = ClampTruncate(CatmullRom(p[0].g, p[1].g, p[2].g, p[3].g, tx));
        rowColors[j][2] = ClampTruncate(CatmullRom(p[0].r, p[1].r, p[2].r, p[3].r, tx));
        rowColors[j][3] = ClampTruncate(CatmullRom(p[0].a, p[1].a, p[2].a, p[3].a, tx));
    }
    uint8_t channels[4];
    for (int32_t k = 0; k < 4; ++k)
        channels[k] = ClampTruncate(CatmullRom(rowColors[0][k], rowColors[1][k], rowColors[2][k], rowColors[3][k], ty));
    ZeColor result;
    result.b = channels[0];
    result.g = channels[1];
    result.r = channels[2];
    result.a = channels[3];
    return result;
}
