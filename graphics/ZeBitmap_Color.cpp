// ZeBitmap colour operations: colorize and adjustments, multiply, inversions, greyscale, alpha and fills.
#include "graphics/ZeBitmap.h"

#include "graphics/ZeBitmapRows.h"
#include "graphics/ZeColorAdjustment.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// rint(value x 255), ties to even, kept within int range.
int32_t ScaleToByteSteps(double value) noexcept
{
    const double scaled = std::nearbyint(value * 255.0);
    if (!(scaled > -1.0e9))
        return -1000000000;
    return scaled < 1.0e9 ? static_cast<int32_t>(scaled) : 1000000000;
}

// ((255 - w) x p + w x r) >> 8 per B, G, R with w = 0 and w = 255 exact; p's alpha stays.
ZeColor MixColour(ZeColor p, ZeColor r, int32_t w) noexcept
{
    if (w == 255)
    {
        p.b = r.b;
        p.g = r.g;
        p.r = r.r;
    }
    else if (w != 0)
    {
        p.b = static_cast<uint8_t>(((255 - w) * p.b + w * r.b) >> 8);
        p.g = static_cast<uint8_t>(((255 - w) * p.g + w * r.g) >> 8);
        p.r = static_cast<uint8_t>(((255 - w) * p.r + w * r.r) >> 8);
    }
    return p;
}

} // namespace

// Applies op to every colour: the 256 palette entries in palette mode, else every pixel.
template <typename Op> static void ForEachColour(ZeBitmap& bitmap, Op op) noexcept
{
    if (ZeColor* palette = bitmap.GetPalette())
    {
        for (int32_t i = 0; i < 256; ++i)
            palette[i] = op(palette[i]);
        return;
    }
    uint32_t* pixels = bitmap.GetPixels();
    const int64_t count = static_cast<int64_t>(bitmap.GetWidth()) * bitmap.GetHeight();
    for (int64_t i = 0; i < count; ++i)
        pixels[i] = op(ZeColor::FromUInt32(pixels[i])).ToUInt32();
}

void ZeBitmap::AdjustColors(const ZeColorAdjustment& adjustment) noexcept
{
    if (!adjustment.IsActive())
        return;
    ZeColor tint = adjustment.m_color;
    const int32_t w = tint.a;
    uint8_t tintHue, tintSaturation, tintValue;
    tint.ToHSV(tintHue, tintSaturation, tintValue);
    // The colorized colour is mixed in once, by the tint's alpha, below; Colorize gets an opaque tint.
    ZeColor opaqueTint = tint;
    opaqueTint.a = 255;
    const bool keep = adjustment.m_keepColorSaturation;
    const bool mix = adjustment.m_mixBrightness;
    const int32_t algorithm = adjustment.m_algorithm;
    if (w != 0)
    {
        ForEachColour(*this,
                      [&](ZeColor p) noexcept
                      {
                          ZeColor r = p;
                          if (mix)
                          {
                              r.Colorize(opaqueTint, keep, true, algorithm);
                          }
                          else
                          {
                              uint8_t h, s, v;
                              p.ToHSV(h, s, v);
                              r.SetHSV(tintHue, keep ? tintSaturation : s, keep ? std::max({p.b, p.g, p.r}) : v);
                          }
                          return MixColour(p, r, w);
                      });
    }
    AdjustBrightnessContrast(adjustment.m_contrast, adjustment.m_brightness);
    AdjustHSV(adjustment.m_hue, adjustment.m_saturation, 0.0);
    SetModified();
}

void ZeBitmap::AdjustBrightnessContrast(double contrast, double brightness) noexcept
{
    const int32_t c = ScaleToByteSteps(contrast);
    const int32_t b = ScaleToByteSteps(brightness);
    if (c != 255 || b != 0)
    {
        // Built once per call: 256 entries instead of a division per channel.
        uint8_t table[256];
        for (int32_t v = 0; v < 256; ++v)
            table[v] = static_cast<uint8_t>(std::clamp<int64_t>(int64_t{c} * (v - 127) / 255 + b + 127, 0, 255));
        ForEachColour(*this,
                      [&](ZeColor p) noexcept
                      {
                          p.b = table[p.b];
                          p.g = table[p.g];
                          p.r = table[p.r];
                          return p;
                      });
    }
    SetModified();
}

void ZeBitmap::AdjustHSV(double hue, double saturation, double value) noexcept
{
    const int32_t dh = ScaleToByteSteps(hue);
    const int32_t ds = ScaleToByteSteps(saturation);
    const int32_t dv = ScaleToByteSteps(value);
    if (dh != 0 || ds != 0 || dv != 0)
    {
        ForEachColour(
            *this,
            [&](ZeColor p) noexcept
            {
                uint8_t h, s, v;
                p.ToHSV(h, s, v);
                const int32_t hue2 = (h + dh) & 255;
                const int64_t scaled = (static_cast<int64_t>(ds) + 256) * s / 256;
                const int32_t saturation2 = scaled >= 256 ? 255 : (scaled < 0 ? 0 : static_cast<int32_t>(scaled));
                const int32_t value2 = static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + dv, 0, 255));
                p.SetHSV(static_cast<uint8_t>(hue2), static_cast<uint8_t>(saturation2), static_cast<uint8_t>(value2));
                return p;
            });
    }
    SetModified();
}

void ZeBitmap::AdjustSaturation(int32_t offset, float factor) noexcept
{
    ForEachColour(*this,
                  [&](ZeColor p) noexcept
                  {
                      uint8_t h, s, v;
                      p.ToHSV(h, s, v);
                      const float product = static_cast<float>(s) * factor;
                      // Clamped before the conversion so that no factor makes it undefined; an
                      // infinite factor on a grey pixel (no product) leaves it grey.
                      const double scaled = std::isnan(product) ? 0.0 : static_cast<double>(std::trunc(product));
                      const double sum = static_cast<double>(offset) + std::clamp(scaled, -1.0e6, 1.0e6);
                      p.SetHSV(h, static_cast<uint8_t>(std::clamp(sum, 0.0, 255.0)), v);
                      return p;
                  });
    SetModified();
}

void ZeBitmap::MultiplyColor(ZeColor color) noexcept
{
    const int32_t w = color.a;
    if (w != 0)
    {
        ForEachColour(*this,
                      [&](ZeColor p) noexcept
                      {
                          const auto channel = [w](int32_t c, int32_t k)
                          {
                              const int32_t m = ((c + 1) * k) >> 8;
                              return static_cast<uint8_t>(w == 255 ? m : (m * w + c * (255 - w)) >> 8);
                          };
                          p.b = channel(p.b, color.b);
                          p.g = channel(p.g, color.g);
                          p.r = channel(p.r, color.r);
                          return p;
                      });
    }
    SetModified();
}

void ZeBitmap::InvertColors() noexcept
{
    ForEachColour(*this,
                  [](ZeColor p) noexcept
                  {
                      p.b = static_cast<uint8_t>(255 - p.b);
                      p.g = static_cast<uint8_t>(255 - p.g);
                      p.r = static_cast<uint8_t>(255 - p.r);
                      return p;
                  });
    SetModified();
}

void ZeBitmap::InvertBrightness() noexcept
{
    ForEachColour(*this,
                  [](ZeColor p) noexcept
                  {
                      p.InvertBrightness();
                      return p;
                  });
    SetModified();
}

void ZeBitmap::InvertValueSoft() noexcept
{
    ForEachColour(*this,
                  [](ZeColor p) noexcept
                  {
                      uint8_t h, s, v;
                      p.ToHSV(h, s, v);
                      p.SetHSV(h, s, static_cast<uint8_t>(std::max(255 - v, s >> 1)));
                      return p;
                  });
    SetModified();
}

void ZeBitmap::ToGreyscale() noexcept
{
    ForEachColour(*this,
                  [](ZeColor p) noexcept
                  {
                      const uint8_t y = static_cast<uint8_t>((7471u * p.b + 38469u * p.g + 19595u * p.r) >> 16);
                      p.b = p.g = p.r = y;
                      return p;
                  });
    SetModified();
}

void ZeBitmap::SetAlpha(uint8_t alpha) noexcept
{
    ForEachColour(*this,
                  [alpha](ZeColor p) noexcept
                  {
                      p.a = alpha;
                      return p;
                  });
    SetModified();
}

void ZeBitmap::SetRGB(ZeColor color) noexcept
{
    ForEachColour(*this,
                  [color](ZeColor p) noexcept
                  {
                      p.b = color.b;
                      p.g = color.g;
                      p.r = color.r;
                      return p;
                  });
    SetModified();
}

void ZeBitmap::Fill(ZeColor color) noexcept
{
    if (ZeColor* palette = GetPalette())
        std::fill(palette, palette + 256, color);
    else
        ZeFillWords(GetPixels(), static_cast<int64_t>(GetWidth()) * GetHeight(), color.ToUInt32());
    SetModified();
}

void ZeBitmap::FillIndexPlane(uint8_t index) noexcept
{
    if (uint8_t* indexes = GetIndexPlane())
        std::memset(indexes, index, static_cast<size_t>(GetWidth()) * static_cast<size_t>(GetHeight()));
    SetModified();
}

bool ZeBitmap::HasTransparency() const noexcept
{
    if (const ZeColor* palette = GetPalette())
        return std::any_of(palette, palette + 256, [](ZeColor c) { return c.a < 250; });
    const uint32_t* pixels = GetPixels();
    const int64_t count = static_cast<int64_t>(GetWidth()) * GetHeight();
    for (int64_t i = 0; i < count; ++i)
        if ((pixels[i] >> 24) < 250)
            return true;
    return false;
}
