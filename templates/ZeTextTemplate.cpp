// ZeTextTemplate: loading the text keys, preparing the font for a scale, transforming texts.
#include "templates/ZeTextTemplate.h"

#include "core/ZeException.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeTemplatePainting.h"

#include <algorithm>
#include <cmath>

namespace
{
// Where a key is looked up: the control's element first, then the font template element.
class KeySource
{
public:
    KeySource(ZeXMLElement& element, ZeXMLElement* fontElement)
        : m_element(element)
        , m_font(fontElement)
    {
    }

    // A key present on the control's element wins even when its text is empty. The default is used
    // only when neither element has the key.
    ZeString Text(const char* key, const ZeString& defaultText)
    {
        const ZeHashedString name = ZeHashedString(ZeString::FromLatin1(key));
        if (m_element.HasAttribute(name))
            return m_element.GetAttribute().ToString();
        if (m_font != nullptr && m_font->HasAttribute(name))
            return m_font->GetAttribute().ToString();
        return defaultText;
    }
    double Double(const char* key, double defaultValue)
    {
        const ZeHashedString name = ZeHashedString(ZeString::FromLatin1(key));
        if (m_element.HasAttribute(name))
            return m_element.GetAttribute().ToDouble();
        // The font element's value is converted by way of its text, unlike the control's own
        // attribute above.
        if (m_font != nullptr && m_font->HasAttribute(name))
            return m_font->GetAttribute().ToString().ToDouble();
        return defaultValue;
    }
    int32_t Int(const char* key, int32_t defaultValue)
    {
        const ZeHashedString name = ZeHashedString(ZeString::FromLatin1(key));
        if (m_element.HasAttribute(name))
            return m_element.GetAttribute().ToInt();
        if (m_font != nullptr && m_font->HasAttribute(name))
            return m_font->GetAttribute().ToString().ToInt();
        return defaultValue;
    }
    // Non-zero in the low byte; a word such as true reads as false.
    bool Bool(const char* key) { return (Int(key, 0) & 0xFF) != 0; }

private:
    ZeXMLElement& m_element;
    // May be null, when no font template is named or found; lookups then stop at the control's
    // element.
    ZeXMLElement* m_font;
};

int32_t LimitLength(int32_t length) noexcept
{
    constexpr int32_t kMax = static_cast<int32_t>(ZeFont::kMaxSize);
    return std::clamp(length, -kMax, kMax);
}

int32_t RoundHalfEven(double value) noexcept
{
    // In the default rounding mode ties go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
    // Rounding halves upwards instead would move scaled texts by a pixel.
    return static_cast<int32_t>(std::nearbyint(value));
}

// Case is ignored, and any other word, including an empty one, means centred.
uint8_t LayoutFromWord(const ZeString& word) noexcept
{
    if (word.EqualsNoCase(ZeString("Left")))
        return ZeTextTemplate::kLayoutLeft;
    if (word.EqualsNoCase(ZeString("Right")))
        return ZeTextTemplate::kLayoutRight;
    return ZeTextTemplate::kLayoutCenter;
}
} // namespace

ZeTextTemplate::ZeTextTemplate()
    : fontName("Roboto")
{
}

// Fills every text setting from the control's element, with a named font template as the second
// source. The prepared font is left alone, so a Load after PrepareFont reaches the face only when
// the scale next changes.
void ZeTextTemplate::Load(ZeXMLElement& element)
{
    ZeXMLElement* fontElement = nullptr;
    static const ZeHashedString kFontTemplate("fonttemplate");
    if (element.HasAttribute(kFontTemplate))
    {
        ZeString name("font");
        name.Append(element.GetAttribute().ToString());
        // Font templates are siblings of the control: "fonttemplate" with value 2 looks for a
        // child "font2" of the same parent. An element without a parent goes on without a
        // template.
        if (ZeXMLElement* parent = element.GetParent())
            fontElement = parent->FindSubItem(name);
    }
    KeySource keys(element, fontElement);

    fontName = keys.Text("font", "Roboto");
    // Sizes within what a face takes: an infinite height never finished sizing its font.
    fontHeight = ZeFont::LimitSize(keys.Double("fontheight", 20.0), 20.0);
    fontWidth = ZeFont::LimitSize(keys.Double("fontwidth", 0.0), 0.0);
    bold = keys.Bool("fontbold");
    italic = keys.Bool("fontitalic");
    // Pixel lengths too, kept within the same bound so that scaled they stay inside an int.
    spaceBetweenChars = ZeFont::LimitSize(keys.Double("fontspacebetweenchars", 0.0), 0.0);
    verticalShift = LimitLength(keys.Int("fontverticalshift", 0));
    verticalSpace = LimitLength(keys.Int("fontverticalspace", 0));
    const ZeString shiftText = keys.Text("fontshift", ZeString());
    upperCase = keys.Bool("uppercase");
    removeUnits = keys.Bool("removeunits");
    removeDecimals = keys.Bool("removedecimals");
    spaceIsNewLine = keys.Bool("spaceisnewline");
    spaceChars = keys.Text("spacechars", " ");
    layout = LayoutFromWord(keys.Text("fontlayout", ZeString()));
    color = ZeColor::FromHexString(keys.Text("color", "000000FF"));

    // A single number sets x only.
    shift = ZeXMLElement::ParsePointText(shiftText);

    // With a font template the control element's own "disabledalpha" plays no part here.
    disabledAlpha = GetTemplateDisabledAlpha(fontElement != nullptr ? *fontElement : element);
}

void ZeTextTemplate::PrepareFont(double scaleX, double scaleY)
{
    // The face is described again only on first use or when a scale factor moves. Name, style and
    // size are not compared, so changing those fields alone has no effect on a font already made.
    if (!m_fontCreated || std::fabs(scaleX - lastScaleX) >= 1e-10 || std::fabs(scaleY - lastScaleY) >= 1e-10)
    {
        lastScaleX = scaleX;
        lastScaleY = scaleY;
        ZeFontDescription description;
        description.name = fontName;
        description.bold = bold;
        description.italic = italic;
        description.fallback = true;
        // Height follows the vertical scale and width the horizontal one, so unequal factors
        // stretch the letters.
        description.height = scaleY * fontHeight;
        description.width = scaleX * fontWidth;
        try
        {
            font.SetDescription(description);
        }
        catch (const ZeException&)
        {
            // Only the name is replaced, so style and size survive the fallback. A second failure
            // is not caught here and reaches the caller.
            description.name = "Roboto";
            font.SetDescription(description);
        }
        m_fontCreated = true;
    }
    // Set on each call, outside the scale check. Multiplying by 64 before rounding keeps fractions
    // of a pixel: spacing 0.5 at scale 1.5 is 0.75 and is passed as 48.
    font.SetCharacterSpacing(
        static_cast<int32_t>(std::nearbyint(static_cast<float>(scaleX * spaceBetweenChars) * 64.0f)));
    font.SetVerticalShift(RoundHalfEven(verticalShift * scaleY));
    font.SetVerticalSpace(RoundHalfEven(verticalSpace * scaleY));
}

ZePoint ZeTextTemplate::GetScaledShift(double scaleX, double scaleY) const noexcept
{
    // Each axis uses its own factor and rounds ties to even: a shift of 3 at scale 1.5 is 4.5 and
    // becomes 4.
    return ZePoint{RoundHalfEven(shift.x * scaleX), RoundHalfEven(shift.y * scaleY)};
}
