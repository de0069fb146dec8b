// ZeColor: the 32-bit colour value, its hexadecimal text, HSV conversions, colorize and HSV copy blends.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// A colour of four bytes in memory order B, G, R, A (alpha 255 is opaque); read as one
/// little-endian 32-bit number it is A << 24 | R << 16 | G << 8 | B.
///
/// HSV in bytes puts hue on a 0-255 circle (red 0, green 85, blue 170) with saturation and value
/// 0-255; HSV in floats puts hue in 0 to below 1 (red 0, green 1/3, blue 2/3) with saturation and
/// value 0-1. The byte conversions and Colorize run once per pixel when images are recoloured: they
/// use integer arithmetic only and never allocate. A plain value of any thread; nothing throws
/// except ToHexString on heap exhaustion.
struct ZeColor
{
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    uint8_t a = 0;

    static constexpr ZeColor FromRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) noexcept
    {
        ZeColor c;
        c.r = red;
        c.g = green;
        c.b = blue;
        c.a = alpha;
        return c;
    }
    /// From A << 24 | R << 16 | G << 8 | B.
    static constexpr ZeColor FromUInt32(uint32_t argb) noexcept
    {
        return FromRGBA(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                        static_cast<uint8_t>(argb >> 24));
    }
    /// A << 24 | R << 16 | G << 8 | B.
    constexpr uint32_t ToUInt32() const noexcept
    {
        return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    }

    bool operator==(const ZeColor&) const = default;

    /// Eight upper-case hexadecimal digits RRGGBBAA ("FF8000FF" for opaque orange).
    ZeString ToHexString() const;
    /// Reads the hexadecimal digits at the start of the text (later digits push the first ones out
    /// of 32 bits): RRGGBBAA when the text has exactly 8 characters, else RRGGBB with alpha 255.
    /// Never fails: a text without digits gives black.
    static ZeColor FromHexString(const ZeString& text) noexcept;

    /// Hue, saturation and value as bytes.
    void ToHSV(uint8_t& hue, uint8_t& saturation, uint8_t& value) const noexcept;
    /// Hue, saturation and value as floats.
    void ToHSVFloat(float& hue, float& saturation, float& value) const noexcept;
    /// Sets R, G and B from byte HSV; alpha unchanged.
    void SetHSV(uint8_t hue, uint8_t saturation, uint8_t value) noexcept;
    /// A colour of its own for the n-th item of a list: hue (max(index, 0) x 47) XOR 0xFF on the byte
    /// circle, so neighbours land far apart; opaque.
    static ZeColor FromIndex(int32_t index, uint8_t saturation, uint8_t value) noexcept;
    /// The n-th of count items spread from hue 150 (the first) down to 0 (red, the last); opaque.
    static ZeColor FromIndexInRange(int32_t index, int32_t count, uint8_t saturation, uint8_t value) noexcept;
    /// Sets R, G and B from float HSV (each channel rounded to the nearest byte, ties to even); a hue
    /// whose sector falls outside 0 to 5 (1 or more, below -1/6, not a number) leaves them unchanged.
    void SetHSVFloat(float hue, float saturation, float value) noexcept;

    /// Recolours this pixel with the hue of the tint: the saturation is the tint's (keepSaturation)
    /// or the tint's scaled by the pixel's; the value is the pixel's, mixed with the tint's value by
    /// mode 0 (darken or lighten), 1 (add) or 2 (add weighted by the pixel's saturation) when
    /// blendBrightness is set (other modes keep it). The result is mixed into R, G, B by the tint's
    /// alpha; the pixel's alpha is unchanged.
    void Colorize(ZeColor tint, bool keepSaturation, bool blendBrightness, int32_t mode) noexcept;

    /// Mirrors the brightness and keeps hue and saturation: with m the largest of B, G and R, each
    /// becomes channel * (255 - m) / m (integer division); black becomes white. Alpha unchanged.
    void InvertBrightness() noexcept;
    /// A colour that stands out against this one: with m the largest of B, G and R, a colour with
    /// m below 128 is scaled so that m becomes 255 (each channel * 255 / m), one with m of 128 or
    /// more becomes black, and black becomes white. Alpha unchanged.
    void MakeContrasting() noexcept;
    /// Matches this colour's brightness to a reference: when the reference's largest of B, G, R
    /// is 128 or more, this colour is scaled so that its largest channel equals it (black takes
    /// that value in all three); otherwise this colour's largest channel is scaled down to 128
    /// when above it (black stays black). Answers the new blue channel. Alpha unchanged.
    uint8_t MatchBrightness(const ZeColor& reference) noexcept;
    /// Blend mode CopyS on this target pixel: the source is rebuilt in place (B, G, R) from this
    /// pixel's hue and value and its own saturation, then mixed into this pixel's B, G, R by the
    /// source's alpha byte (255 replaces, 0 keeps, else ((255 - a) x pixel + a x new) >> 8). This
    /// pixel's alpha is unchanged. The source is overwritten: callers pass a private copy.
    void BlendCopyS(ZeColor& source) noexcept;
    /// Blend mode CopyV: as BlendCopyS with this pixel's hue and saturation and the source's value.
    void BlendCopyV(ZeColor& source) noexcept;
};
