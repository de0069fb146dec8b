// ZeColor: hexadecimal text, byte and float HSV, colorize, HSV copy blends.
#include "core/ZeColor.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The blend kernels' mix step: 255 replaces, 0 keeps, anything between weighs by a and 255 - a
// and divides by 256 (so a channel mixed with itself drops by one).
void MixChannels(ZeColor& target, const ZeColor& source, uint32_t alpha) noexcept
{
    // Both ends are handled apart because the weighted mix cannot reach them: with alpha 255 a
    // source channel of 255 would arrive as 255 * 255 >> 8 = 254, and with alpha 0 the target
    // would darken in the same way.
    if (alpha == 0)
        return;
    if (alpha == 255)
    {
        target.b = source.b;
        target.g = source.g;
        target.r = source.r;
        return;
    }
    // The two weights add up to 255, so a sum is at most 65025 and the shifted result fits a byte.
    // Target 100 and source 200 at alpha 128 give (12700 + 25600) >> 8 = 149.
    const uint32_t keep = 255 - alpha;
    target.b = static_cast<uint8_t>((keep * target.b + alpha * source.b) >> 8);
    target.g = static_cast<uint8_t>((keep * target.g + alpha * source.g) >> 8);
    target.r = static_cast<uint8_t>((keep * target.r + alpha * source.r) >> 8);
}

// Red, green and blue of an HSV colour from its hue sector (0-5, anything else counts as 5), its
// value and the sector's three ramps: p (lowest), q (falling) and t (rising). Bytes and floats alike.
template <typename T> void SectorChannels(int32_t sector, T value, T p, T q, T t, T& red, T& green, T& blue) noexcept
{
    switch (sector)
    {
    case 0: red = value, green = t, blue = p; break;
    case 1: red = q, green = value, blue = p; break;
    case 2: red = p, green = value, blue = t; break;
    case 3: red = p, green = q, blue = value; break;
    case 4: red = t, green = p, blue = value; break;
    default: red = value, green = p, blue = q; break;
    }
}

int32_t HexValue(char16_t c) noexcept
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

uint8_t ClampByte(int32_t v) noexcept
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// A channel 0-1 as a byte, rounded to the nearest (ties to even); values outside 0-1 saturate.
uint8_t RoundChannel(float channel) noexcept
{
    const float scaled = std::nearbyint(channel * 255.0f);
    // Written as a negated comparison so that a NaN also ends here as 0 instead of reaching the
    // integer conversion.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

} // namespace

ZeString ZeColor::ToHexString() const
{
    // Text order is red first, unlike the struct's memory order, which starts with blue.
    const uint8_t bytes[4] = {r, g, b, a};
    char text[8];
    for (int i = 0; i < 4; ++i)
    {
        text[2 * i] = kHexDigits[bytes[i] >> 4];
        text[2 * i + 1] = kHexDigits[bytes[i] & 15];
    }
    return ZeString::FromLatin1(text, 8);
}

ZeColor ZeColor::FromHexString(const ZeString& text) noexcept
{
    // Unsigned, so more than eight digits simply shift the earliest ones out without overflow
    // trouble.
    uint32_t number = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const int32_t digit = HexValue(text[i]);
        if (digit < 0)
            break;
        number = number * 16 + static_cast<uint32_t>(digit);
    }
    // The character count picks the layout, not the number of digits read. Shorter texts fill from
    // the right: "FF80" is 00FF80, so red 0, green 255 and blue 128.
    if (text.Length() == 8)
        return FromRGBA(static_cast<uint8_t>(number >> 24), static_cast<uint8_t>(number >> 16),
                        static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number));
    return FromRGBA(static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number),
                    255);
}

void ZeColor::ToHSV(uint8_t& hue, uint8_t& saturation, uint8_t& value) const noexcept
{
    const int32_t red = r;
    const int32_t green = g;
    const int32_t blue = b;
    const int32_t maximum = std::max({red, green, blue});
    const int32_t delta = maximum - std::min({red, green, blue});
    value = static_cast<uint8_t>(maximum);
    // Greys leave here, which also keeps the divisions below from dividing by zero: a nonzero
    // delta implies a nonzero maximum.
    if (delta == 0)
    {
        hue = 0;
        saturation = 0;
        return;
    }
    saturation = static_cast<uint8_t>(delta * 255 / maximum);
    // Divisions truncate toward zero; the hue wraps modulo 256 (-2 becomes 254). Ties go to red,
    // then green.
    const int32_t sixDelta = 6 * delta;
    // The largest channel picks the third of the circle, and the difference of the other two moves
    // the hue up to a sixth either way. Orange (255, 128, 0) gives 128 * 255 / 1530 = 21; pure
    // blue gives -86, which wraps to 170.
    int32_t h;
    if (red == maximum)
        h = (green - blue) * 255 / sixDelta;
    else if (green == maximum)
        h = (blue - red) * 255 / sixDelta + 85;
    else
        h = (red - green) * 255 / sixDelta - 86;
    hue = static_cast<uint8_t>(h & 255);
}

void ZeColor::ToHSVFloat(float& hue, float& saturation, float& value) const noexcept
{
    const float red = r * 0.003921569f;
    const float green = g * 0.003921569f;
    const float blue = b * 0.003921569f;
    const float maximum = std::max({red, green, blue});
    const float delta = maximum - std::min({red, green, blue});
    value = maximum;
    if (delta == 0.0f)
    {
        hue = 0.0f;
        saturation = 0.0f;
        return;
    }
    saturation = delta / maximum;
    // Scales a channel difference to at most a sixth of the circle. Only the red branch can then
    // go below zero and need the wrap by 1; the green and blue branches start from 1/3 and 2/3.
    const float e = (1.0f / 6.0f) / delta;
    if (red == maximum)
    {
        hue = (green - blue) * e;
        if (hue < 0.0f)
            hue += 1.0f;
    }
    else if (green == maximum)
        hue = (blue - red) * e + 1.0f / 3.0f;
    else
        hue = (red - green) * e + 2.0f / 3.0f;
}

void ZeColor::SetHSV(uint8_t hue, uint8_t saturation, uint8_t value) noexcept
{
    const int32_t s = saturation;
    const int32_t v = value;
    if (s == 0)
    {
        r = g = b = value;
        return;
    }
    // Hue 255 gives 1530, so the sector stays within 0 to 5, and f is the position inside it, 0 to
    // 255.
    const int32_t x = 6 * hue;
    const int32_t sector = x >> 8;
    const int32_t f = x & 255;
    // Adding 1 to saturation and value makes 255 count as a full factor under the shift by 8. Hue
    // 21 with saturation and value 255 has sector 0 and f 126, so p is 0, t is 126 and the colour
    // is (255, 126, 0). A trip through ToHSV and back can therefore shift a channel slightly, here
    // from 128 to 126.
    const uint8_t p = static_cast<uint8_t>(((255 - s) * (v + 1)) >> 8);
    const uint8_t q = static_cast<uint8_t>(((255 - ((f * (s + 1)) >> 8)) * (v + 1)) >> 8);
    const uint8_t t = static_cast<uint8_t>(((255 - (((255 - f) * (s + 1)) >> 8)) * (v + 1)) >> 8);
    SectorChannels(sector, value, p, q, t, r, g, b);
}

ZeColor ZeColor::FromIndex(int32_t index, uint8_t saturation, uint8_t value) noexcept
{
    // Negative indices share the colour of index 0. The hues of indices 0, 1 and 2 are 255, 208
    // and 161; the cast keeps the low byte, so later ones go round the circle.
    const uint32_t n = static_cast<uint32_t>(index > 0 ? index : 0);
    ZeColor c = FromRGBA(0, 0, 0, 255);
    c.SetHSV(static_cast<uint8_t>((n * 47u) ^ 0xFFu), saturation, value);
    return c;
}

ZeColor ZeColor::FromIndexInRange(int32_t index, int32_t count, uint8_t saturation, uint8_t value) noexcept
{
    // The 64-bit type keeps n * 150 from overflowing, and a count below 2 divides by 1 instead of
    // 0 or less.
    const int64_t n = index > 0 ? index : 0;
    const int64_t d = count >= 2 ? count - 1 : 1;
    ZeColor c = FromRGBA(0, 0, 0, 255);
    // Subtracting 106 equals adding 150 on the byte circle. With 4 items, index 0 gives -106, hue
    // 150; index 1 gives -156, hue 100; index 3 gives -256, hue 0.
    c.SetHSV(static_cast<uint8_t>(-(n * 150 / d) - 106), saturation, value);
    return c;
}

void ZeColor::SetHSVFloat(float hue, float saturation, float value) noexcept
{
    if (saturation == 0.0f)
    {
        // Truncated, unlike the rounded channels below; saturated outside 0-1.
        const float scaled = value * 255.0f;
        r = g = b = !(scaled > 0.0f) ? 0 : (scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled));
        return;
    }
    const float x = hue * 6.0f;
    // The sector is x truncated toward zero; test the range first so that no out-of-range value (or
    // a NaN) is converted to an integer.
    if (!(x > -1.0f && x < 6.0f))
        return;
    // The range test leaves 0 to 5 here. An x between -1 and 0 also truncates to sector 0, with a
    // negative f; t can then drop below zero, which RoundChannel saturates to 0.
    const int32_t sector = static_cast<int32_t>(x);
    const float f = x - static_cast<float>(sector);
    // Hue 0.25 at full saturation and value has x 1.5, sector 1 and f 0.5: red is q = 0.5, or
    // 127.5, rounded to the even 128, green is 255 and blue is 0.
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    float red, green, blue;
    SectorChannels(sector, value, p, q, t, red, green, blue);
    r = RoundChannel(red);
    g = RoundChannel(green);
    b = RoundChannel(blue);
}

void ZeColor::Colorize(ZeColor tint, bool keepSaturation, bool blendBrightness, int32_t mode) noexcept
{
    uint8_t pixelHue, pixelSaturation, pixelValue;
    ToHSV(pixelHue, pixelSaturation, pixelValue);
    uint8_t tintHue, tintSaturation, tintValue;
    tint.ToHSV(tintHue, tintSaturation, tintValue);

    int32_t v = pixelValue;
    const int32_t vc = tintValue;
    const int32_t s = pixelSaturation;
    if (blendBrightness)
    {
        switch (mode)
        {
        // Tint values 127 and 128 are the neutral middle: a pixel value of 100 stays 100 with
        // either. Tint value 64 gives 101 * 129 >> 8 = 50, and 255 lifts every pixel to 255.
        case 0:
            // Darkens with a dark tint, lightens with a bright one.
            v = vc < 128 ? ((v + 1) * (2 * vc + 1)) >> 8 : 255 - (((256 - v) * (2 * (255 - vc) + 1)) >> 8);
            break;
        case 1: v = ClampByte(v + vc - 128); break;
        // The weight s * s / 32768 is 0 for a grey pixel, one half at saturation 128 and nearly 2
        // at 255. A tint value of 200 adds 72 * 16384 / 32768 = 36 at saturation 128.
        case 2:
            // The pixel's own saturation decides how much the tint's brightness counts.
            v = ClampByte(v + (vc - 128) * s * s / 32768);
            break;
        default: break;
        }
    }
    // With scaling, a grey pixel (s = 0) stays grey, since the tint's saturation is shifted down
    // to 0, while a fully saturated pixel takes the tint's saturation unchanged.
    const int32_t newSaturation = keepSaturation ? tintSaturation : (tintSaturation * (s + 1)) >> 8;
    tint.SetHSV(tintHue, static_cast<uint8_t>(newSaturation), static_cast<uint8_t>(v));

    // SetHSV leaves alpha alone, so this is still the tint's own. The tint is a by-value copy, so
    // rebuilding it does not reach the caller. The mix follows the rule of MixChannels, with 255
    // and 0 as exact cases.
    const int32_t alpha = tint.a;
    if (alpha == 255)
    {
        r = tint.r;
        g = tint.g;
        b = tint.b;
    }
    else if (alpha != 0)
    {
        r = static_cast<uint8_t>(((255 - alpha) * r + alpha * tint.r) >> 8);
        g = static_cast<uint8_t>(((255 - alpha) * g + alpha * tint.g) >> 8);
        b = static_cast<uint8_t>(((255 - alpha) * b + alpha * tint.b) >> 8);
    }
}

void ZeColor::InvertBrightness() noexcept
{
    const int32_t m = std::max({b, g, r});
    // Black has no ratio between its channels to keep, and m is the divisor below.
    if (m == 0)
    {
        b = g = r = 255;
        return;
    }
    // Multiplying before dividing keeps the precision. (200, 100, 50) has m 200 and becomes (55,
    // 27, 13); white becomes black.
    b = static_cast<uint8_t>(b * (255 - m) / m);
    g = static_cast<uint8_t>(g * (255 - m) / m);
    r = static_cast<uint8_t>(r * (255 - m) / m);
}

void ZeColor::MakeContrasting() noexcept
{
    const int32_t m = std::max({b, g, r});
    if (m == 0)
    {
        b = g = r = 255;
        return;
    }
    if (m >= 128)
    {
        b = g = r = 0;
        return;
    }
    // Here m is 1 to 127, so the division is valid and no channel exceeds 255: (100, 50, 10)
    // becomes (255, 127, 25).
    b = static_cast<uint8_t>(b * 255 / m);
    g = static_cast<uint8_t>(g * 255 / m);
    r = static_cast<uint8_t>(r * 255 / m);
}

uint8_t ZeColor::MatchBrightness(const ZeColor& reference) noexcept
{
    const int32_t target = std::max({reference.b, reference.g, reference.r});
    const int32_t m = std::max({b, g, r});
    if (target >= 128)
    {
        if (m == 0)
        {
            b = g = r = static_cast<uint8_t>(target);
            return b;
        }
    }
    else
    {
        // Also catches black, so the scaling below never divides by zero on this path.
        if (m <= 128)
            return b;
    }
    // One formula serves both paths. A reference of 200 doubles a colour whose largest channel is
    // 100; a reference of 60 takes a largest channel of 200 down to 128, and a channel of 50 to
    // 32.
    const int32_t wanted = target >= 128 ? target : 128;
    b = static_cast<uint8_t>(b * wanted / m);
    g = static_cast<uint8_t>(g * wanted / m);
    r = static_cast<uint8_t>(r * wanted / m);
    return b;
}

void ZeColor::BlendCopyS(ZeColor& source) noexcept
{
    uint8_t targetHue, targetSaturation, targetValue;
    uint8_t sourceHue, sourceSaturation, sourceValue;
    ToHSV(targetHue, targetSaturation, targetValue);
    source.ToHSV(sourceHue, sourceSaturation, sourceValue);
    // Changes only B, G and R, so source.a still holds the blend weight for the mix. A grey target
    // has hue 0, so a saturated source pulls it towards red.
    source.SetHSV(targetHue, sourceSaturation, targetValue);
    MixChannels(*this, source, source.a);
}

void ZeColor::BlendCopyV(ZeColor& source) noexcept
{
    uint8_t targetHue, targetSaturation, targetValue;
    uint8_t sourceHue, sourceSaturation, sourceValue;
    ToHSV(targetHue, targetSaturation, targetValue);
    source.ToHSV(sourceHue, sourceSaturation, sourceValue);
    // A grey or black target has saturation 0 and stays grey, just with the source's brightness.
    source.SetHSV(targetHue, targetSaturation, sourceValue);
    MixChannels(*this, source, source.a);
}
