// ZeXMLStyle: the colour table, state alpha factors, colour queries and the 50 style values.
#include "style/ZeXMLStyle.h"

#include "io/xml/ZeXMLElement.h"
#include "style/ZeXMLStyle_Internal.h"

#include <algorithm>
#include <cstring>

namespace
{
// Turns the definition's numbers and colours into ready tables and answers the style's colour
// queries from them. LoadStyleValues has to run before LoadColors, which consults a style value
// and the main colours. The colour table is two halves of five: a query picks an entry, moves five
// places on for a bright background and scales the alpha by the paint state. The colours for value
// controls, selectors and bar meters start from such a query and blend tints in through MixTint,
// matching the tint's brightness to the colour first.
struct StyleValueInfo
{
    // The attribute read from the definition's root, and the key FindStyleValue compares with.
    const char* name;
    // Given before scaling; it is scaled just like a value read from the definition.
    int32_t defaultValue;
    int32_t scaling; // 0 none, 1 ScaleX, 2 ScaleY
};

// A row's position is the style value's index, so a row inserted or moved shifts the indices after
// it and the constants below. The row count must match the array size: a row left out would leave
// a null name at the end, which strcmp in FindStyleValue cannot take.
constexpr StyleValueInfo kStyleValues[ZeXMLStyle::kStyleValueCount] = {
    {"XSpaceInZeContent", 4, 1},
    {"YSpaceInZeContent", 2, 0},
    {"XBorderInZeContent", 2, 1},
    {"YBorderInZeContent", 0, 0},
    {"DefLayoutSpace", 1, 0},
    {"DefGridLayoutSpace", 8, 1},
    {"ScrollerLayoutSpace", 1, 1},
    {"LabelSpace", 0, 1},
    {"DefaultListBoxItemHeight", 14, 0},
    {"ListBoxItemCheckBoxSize", 8, 0},
    {"DefaultTreeItemHeight", 14, 0},
    {"TreeItemCheckBoxSize", 8, 0},
    {"TabSetLeftSize", 12, 0},
    {"TabSetRightSize", 12, 0},
    {"TabSetOverlapSize", 0, 0},
    {"MenuBarLeftSize", 4, 0},
    {"MenuBarRightSize", 4, 0},
    {"MenuBarOverlapSize", 0, 0},
    {"MaxStdIconSizeX", 16, 1},
    {"MaxStdIconSizeY", 16, 2},
    {"MaxStdBitmapSizeX", 48, 1},
    {"MaxStdBitmapSizeY", 48, 2},
    {"HSplitterSize", 6, 2},
    {"VSplitterSize", 6, 1},
    {"WindowBorderSizeX", 3, 1},
    {"WindowBorderSizeY", 3, 1},
    {"NoColor2ForTextAndShapes", 255, 0},
    {"AutoColorInvertLimit", 128, 0},
    {"AutoColorInvertPhysical", 255, 0},
    {"BarMeterLineSize", 0, 0},
    {"BarMeterAlpha", 0, 0},
    {"BarMeterBackgroundAlpha", 0, 0},
    {"BarMeterColorize", 0, 0},
    {"BarMeterMinLightness", 32, 0},
    {"SelectorGradient", 40, 0},
    {"SelectorAlpha", 200, 0},
    {"ValueButtonAlpha", 50, 0},
    {"ValueButtonColorize", 0, 0},
    {"GraphGridAlpha", 70, 0},
    {"GraphGridSmallAlpha", 35, 0},
    {"GraphUnitsAlpha", 140, 0},
    {"PointGraphAlpha", 230, 0},
    {"PointGraphAxisAlpha", 25, 0},
    {"UnitAlphaValueButton", 255, 0},
    {"UnitAlphaSwitcher", 255, 0},
    {"UnitAlphaTracker", 255, 0},
    {"UnitAlphaProgressBar", 255, 0},
    {"UnitColorizeValueButton", 0, 0},
    {"UnitColorizeSwitcher", 0, 0},
    {"UnitColorizeTracker", 0, 0},
};

// Zero-based positions in kStyleValues, to be kept in step with its rows.
constexpr int32_t kDefLayoutSpace = 4;
constexpr int32_t kNoColor2ForTextAndShapes = 26;
constexpr int32_t kAutoColorInvertLimit = 27;
constexpr int32_t kBarMeterColorize = 32;
constexpr int32_t kBarMeterMinLightness = 33;
constexpr int32_t kValueButtonAlpha = 36;
constexpr int32_t kValueButtonColorize = 37;

// The largest of the three channels, which is the V of the colour in HSV; alpha plays no part.
uint8_t Brightest(ZeColor c) noexcept
{
    return std::max({c.r, c.g, c.b});
}

ZeColor WithHSV(ZeColor c, uint8_t hue, uint8_t saturation, uint8_t value) noexcept
{
    c.SetHSV(hue, saturation, value);
    return c;
}

// Scales an alpha by an amount from 0 to 255. Adding 1 makes 255 neutral: 200 stays 201 * 255 /
// 256 = 200. An alpha of 127 with amount 200 gives 128 * 200 / 256 = 100.
uint8_t ScaleAlpha(uint8_t alpha, int32_t amount) noexcept
{
    return static_cast<uint8_t>(((alpha + 1) * static_cast<uint8_t>(amount)) / 256);
}
} // namespace

const char* ZeXMLStyle::GetStyleValueName(int32_t index) noexcept
{
    // An index out of range gives an empty string, not null.
    return index >= 0 && index < kStyleValueCount ? kStyleValues[index].name : "";
}

int32_t ZeXMLStyle::FindStyleValue(const char* name) noexcept
{
    // Case matters, and name must not be null, as strcmp reads it.
    for (int32_t i = 0; i < kStyleValueCount; ++i)
        if (std::strcmp(kStyleValues[i].name, name) == 0)
            return i;
    return -1;
}

void ZeXMLStyle::LoadStyleValues(ZeXMLElement& root)
{
    for (int32_t i = 0; i < kStyleValueCount; ++i)
    {
        // HasAttribute also selects the attribute it finds; StyleLengthAttribute then reads it
        // without being told a name, so no other lookup on root may come between the two.
        const StyleValueInfo& info = kStyleValues[i];
        int32_t value = info.defaultValue;
        // Lengths, alphas and amounts alike: each within the definition's range of lengths.
        if (root.HasAttribute(ZeHashedString(ZeString::FromUTF8(info.name))))
            value = ze::detail::StyleLengthAttribute(root);
        if (info.scaling == 1)
            value = ScaleX(value);
        else if (info.scaling == 2)
            value = ScaleY(value);
        m_styleValues[i] = value;
    }
    // This value is not scaled by the table; it grows by what a two-pixel gap gains. If ScaleX(2)
    // is 4, the default of 1 becomes 3; if it is 2, nothing changes.
    m_styleValues[kDefLayoutSpace] += ScaleX(2) - 2;
    // A limit of 0 counts as not set and takes the table's default.
    if (m_styleValues[kAutoColorInvertLimit] == 0)
        m_styleValues[kAutoColorInvertLimit] = 128;
}

void ZeXMLStyle::LoadColors(ZeXMLElement& root)
{
    // With 0 the text colours come from main colour 2 and its contrasting colour; with any other
    // value they are plain white and black.
    if (m_styleValues[kNoColor2ForTextAndShapes] == 0)
    {
        const ZeColor text = m_mainColors[2];
        ZeColor contrast = text;
        contrast.MakeContrasting();
        // The lighter of the pair belongs in entries 0 and 1, for dark backgrounds, the darker in
        // 5 and 6. A text colour of (40, 40, 60) has brightness 60, counts as dark and goes to 5
        // and 6, its contrast to 0 and 1.
        const bool dark = Brightest(text) < 128;
        m_colors[0] = m_colors[1] = dark ? contrast : text;
        m_colors[5] = m_colors[6] = dark ? text : contrast;
    }
    else
    {
        m_colors[0] = m_colors[1] = ZeColor::FromRGBA(255, 255, 255, 255);
        m_colors[5] = m_colors[6] = ZeColor::FromRGBA(0, 0, 0, 255);
    }
    // Taken after entry 0 is settled, so that red, green and blue are as bright as the text on
    // dark backgrounds.
    const uint8_t textValue = Brightest(m_colors[0]);

    // Adds an empty item when the definition has none, so the lookups below need no null check.
    ZeXMLElement* colors = root.FindOrAddSubItem(ZeString("colors"));
    static const char* const kNames[3] = {"red", "green", "blue"};
    for (int32_t k = 0; k < 3; ++k)
    {
        ZeColor c = ZeColor::FromHexString(
            colors->GetAttributeString(ZeHashedString(ZeString::FromUTF8(kNames[k])), ZeString()));
        uint8_t h = 0, s = 0, v = 0;
        c.ToHSV(h, s, v);
        // Red lands in 2 and 7, green in 3 and 8, blue in 4 and 9. This keeps the distance of five
        // that GetColor counts on; hue and saturation are shared, only the brightness differs.
        m_colors[2 + k] = WithHSV(c, h, s, textValue);
        m_colors[7 + k] = WithHSV(c, h, s, 128);
    }
    // A missing factor is 1, which leaves alphas unchanged. The factors are not limited here;
    // ApplyStateAlpha limits the result instead.
    auto readFactor = [colors](const char* name) {
        return colors->HasAttribute(ZeHashedString(ZeString::FromUTF8(name))) ? colors->GetAttribute().ToFloat() : 1.0f;
    };
    m_disabledAlpha = readFactor("disabledalpha");
    m_focusedAlpha = readFactor("focusedalpha");
    m_highlightedAlpha = readFactor("highlightedalpha");
    m_clickedAlpha = readFactor("clickedalpha");
}

float ZeXMLStyle::GetStateAlphaFactor(uint8_t paintState) const noexcept
{
    // Factors of states that hold together multiply: disabled at 0.5 and focused at 0.8 give 0.4.
    float factor = (paintState & kPaintStateEnabled) ? 1.0f : m_disabledAlpha;
    if (paintState & kPaintStateFocused)
        factor *= m_focusedAlpha;
    if (paintState & kPaintStateHighlighted)
        factor *= m_highlightedAlpha;
    if (paintState & kPaintStateClicked)
        factor *= m_clickedAlpha;
    return factor;
}

uint8_t ZeXMLStyle::ApplyStateAlpha(uint8_t alpha, uint8_t paintState) const noexcept
{
    const float scaled = static_cast<float>(alpha) * GetStateAlphaFactor(paintState);
    if (!(scaled > 0.0f)) // also a factor that is not a number
        return 0;
    // The tests on both ends come before the cast, because converting a float outside the byte
    // range is undefined. Within it the fraction is dropped: 255 * 0.5 = 127.5 gives 127.
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

bool ZeXMLStyle::IsBackgroundBright(const ZeStyleTarget* target, uint8_t)
{
    // Inverted colours turn the answer round: a bright target with inversion counts as dark.
    // Without a target the background counts as dark.
    return target && (target->bright != target->invertedColors);
}

ZeColor ZeXMLStyle::GetColor(int32_t index, const ZeStyleTarget* target, uint8_t paintState)
{
    // With a target, index must be 0 to 4, as the bright half is reached by adding 5. Without one
    // the entry is returned as stored, with its alpha not scaled by the state.
    ZeColor out = m_colors[index];
    if (!target)
        return out;
    if (IsBackgroundBright(target, paintState))
        out = m_colors[index + 5];
    out.a = ApplyStateAlpha(out.a, paintState);
    return out;
}

ZeColor ZeXMLStyle::GetHalfTintColor(ZeColor)
{
    // The colour passed in has no influence on the result.
    return GetOverlayColor();
}

ZeColor ZeXMLStyle::GetOverlayColor()
{
    ZeColor out = m_mainColors[4];
    // The sum is formed as an int, so 255 + 1 does not wrap: 255 gives 128, and 0 stays 0.
    out.a = static_cast<uint8_t>((out.a + 1) / 2);
    return out;
}

ZeColor ZeXMLStyle::GetReadableColor(ZeColor c, const ZeStyleTarget* target, uint8_t paintState)
{
    c.a = ApplyStateAlpha(c.a, paintState);
    const int32_t g = Brightest(c);
    const int32_t t = Brightest(m_colors[1]);
    // Despite its name, true means that the colour should be light. With light text (t above 128)
    // that is so on a dark background; with dark text in entry 1 the choice is reversed.
    const bool dark = (t <= 128) != !IsBackgroundBright(target, paintState);
    const int32_t targetValue = dark ? 255 : 0;
    // Colours near enough to the wanted end are left alone. Towards 255 only a brightness below
    // 116 is changed, towards 0 only one above 139.
    if (std::abs(g - targetValue) > 139)
    {
        uint8_t h = 0, s = 0, v = 0;
        c.ToHSV(h, s, v);
        // Keeps the hue but halves strong saturation, so that the colour stands out by brightness.
        // For light, (0, 0, 100) goes from saturation 255 to 128 and gets full brightness.
        c.SetHSV(h, std::min<uint8_t>(s, 128), dark ? 255 : 96);
    }
    return c;
}

ZeColor ZeXMLStyle::MixTint(ZeColor tint, ZeColor c) const noexcept
{
    // The tint's alpha is the strength of the blend; the alpha of c is kept. Strengths 255 and 0
    // are handled apart because the shift by 8 divides by 256, not 255: a channel of 255 at full
    // strength would come out as 254.
    const int32_t at = tint.a;
    if (at == 255)
    {
        c.r = tint.r;
        c.g = tint.g;
        c.b = tint.b;
    }
    else if (at != 0)
    {
        c.r = static_cast<uint8_t>((tint.r * at + c.r * (255 - at)) >> 8);
        c.g = static_cast<uint8_t>((tint.g * at + c.g * (255 - at)) >> 8);
        c.b = static_cast<uint8_t>((tint.b * at + c.b * (255 - at)) >> 8);
    }
    return c;
}

ZeColor ZeXMLStyle::TintedValueColor(const ZeStyleTarget& target, int32_t colorize)
{
    // Starts from the text colour for the target's background, its alpha already scaled by the
    // paint state.
    ZeColor c = GetColor(1, &target, target.paintState);
    uint8_t h = 0, s = 0, v = 0;
    if (colorize > 0)
    {
        c.ToHSV(h, s, v);
        // Lifts saturation and brightness to at least 64, so that a grey or black text colour can
        // still show a hue.
        c.SetHSV(h, std::max<uint8_t>(s, 64), std::max<uint8_t>(v, 64));
        ZeColor tint = m_mainColors[3];
        tint.a = ScaleAlpha(tint.a, colorize);
        uint8_t ht = 0, st = 0, vt = 0;
        tint.ToHSV(ht, st, vt);
        // Gives the tint the brightness of c, so that the blend shifts the hue and leaves the
        // brightness about as it was.
        tint.SetHSV(ht, st, Brightest(c));
        c = MixTint(tint, c);
    }
    ZeColor k = target.colorize;
    // An alpha of 0 in the target's own colour means no further tint.
    if (k.a != 0)
    {
        uint8_t hk = 0, sk = 0, vk = 0;
        k.ToHSV(hk, sk, vk);
        // Read afresh, since the first tint may have changed c.
        c.ToHSV(h, s, v);
        // The two saturations multiply: 127 and 200 give 128 * 200 / 256 = 100. A grey c therefore
        // stays grey.
        k.SetHSV(hk, static_cast<uint8_t>(((sk + 1) * s) / 256), Brightest(c));
        c = MixTint(k, c);
    }
    return c;
}

ZeColor ZeXMLStyle::GetValueControlColor(const ZeStyleTarget& target)
{
    // A negative amount asks for the style's value; 0 is a real choice and turns the first tint
    // off.
    const int32_t colorize = target.colorizeAmount < 0 ? m_styleValues[kValueButtonColorize] : target.colorizeAmount;
    ZeColor c = TintedValueColor(target, colorize);
    int32_t a = target.alpha;
    // Tested before the style's value is put in: a target alpha of 0 leaves the colour's alpha
    // alone, whereas a style value of 0 makes the colour fully transparent.
    if (a == 0)
        return c;
    if (a < 0)
        a = m_styleValues[kValueButtonAlpha];
    c.a = ScaleAlpha(c.a, a);
    return c;
}

ZeColor ZeXMLStyle::GetSelectorColor(const ZeStyleTarget& target)
{
    const int32_t colorize = target.colorizeAmount < 0 ? m_styleValues[kValueButtonColorize] : target.colorizeAmount;
    ZeColor c = TintedValueColor(target, colorize);
    // Here a target alpha of 0 does scale, and gives a fully transparent colour, unlike in
    // GetValueControlColor.
    const int32_t a = target.alpha < 0 ? m_styleValues[kValueButtonAlpha] : target.alpha;
    c.a = ScaleAlpha(c.a, a);
    return c;
}

ZeColor ZeXMLStyle::GetBarMeterColor(const ZeStyleTarget& target)
{
    ZeColor c = GetColor(1, &target, target.paintState);
    const int32_t amount = m_styleValues[kBarMeterColorize];
    // Without colouring, the plain text colour is returned and the minimum lightness has no
    // effect.
    if (amount == 0)
        return c;
    const int32_t minimum = m_styleValues[kBarMeterMinLightness];
    uint8_t h = 0, s = 0, v = 0;
    c.ToHSV(h, s, v);
    // The style value may lie outside a byte, so the result is clamped before the cast.
    c.SetHSV(h, s >= 65 ? s : 64, static_cast<uint8_t>(std::clamp<int32_t>(std::max<int32_t>(v, minimum), 0, 255)));
    ZeColor tint = m_mainColors[0];
    // Full alpha passes the amount through: 128 * 256 / 256 = 128.
    tint.a = static_cast<uint8_t>((amount * (tint.a + 1)) / 256);
    uint8_t ht = 0, st = 0, vt = 0;
    tint.ToHSV(ht, st, vt);
    tint.SetHSV(ht, st, Brightest(c));
    return MixTint(tint, c);
}
