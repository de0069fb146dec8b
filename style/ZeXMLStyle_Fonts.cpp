// ZeXMLStyle: the eight standard fonts with their fallbacks, text settings and text-shadow alphas.
#include "style/ZeXMLStyle.h"

#include "core/ZeException.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLKeywords.h"
#include "style/ZeXMLStyle_Internal.h"

#include <algorithm>
#include <cmath>

namespace
{
// Fills the style's font array and its table of text shadow alphas from the definition's XML, and
// hands both out by index or target. For each font LoadFonts tries the named faces in document
// order, then a font resource, then the fixed fallback names, and last the first system font; the
// first attempt that does not throw wins. Width and height pass through these attempts as running
// values that ReadFontSize replaces. That function scales with ScaleX and ScaleY, so the resize
// factor has to be set before the fonts are loaded.
static_assert(ZeXMLStyle::kFontCount == kZeStdFontCount, "one font per standard font name");
constexpr const char* kFallbackFaces[] = {"Roboto", "D-Din", "Arial", "Tahoma"};

// HasAttribute makes the found attribute the one GetAttribute returns, so the test must stay on
// the left of the &&. A missing attribute reads as false.
bool ReadFlag(ZeXMLElement& element, const char* name)
{
    return element.HasAttribute(ZeHashedString(ZeString::FromUTF8(name))) && element.GetAttribute().ToInt() != 0;
}

// Width comes before height here, whereas LoadFaceFromStream and ZeFont::SetFace below are called
// with the height first.
void SetFace(ZeFont& font, const ZeString& name, bool bold, bool italic, double width, double height)
{
    ZeFontDescription description;
    description.name = name;
    description.bold = bold;
    description.italic = italic;
    description.fallback = true;
    description.height = height;
    description.width = width;
    font.SetDescription(description);
}
/// The tallest or widest font a style may ask for, in pixels before scaling.
constexpr double kMaxFontPixels = 65535.0;

/// A size from the style file as whole pixels: within +-kMaxFontPixels (a NaN is 0), so that the
/// conversion to int is always defined.
int32_t FontPixels(double size)
{
    // std::clamp hands a NaN back unchanged because both of its comparisons fail, so it has to be
    // caught before the cast.
    if (std::isnan(size))
        return 0;
    return static_cast<int32_t>(std::clamp(size, -kMaxFontPixels, kMaxFontPixels));
}
} // namespace

// Without a height attribute both values stay as they are, which lets a face inherit the size read
// before it. Values are scaled only when newly read, so an inherited size is never scaled twice.
// With height 10, no width, factor 3 and a resize factor of 2, both become 30 and then 60.
void ZeXMLStyle::ReadFontSize(ZeXMLElement& element, double factor, double& width, double& height)
{
    if (!element.HasAttribute(ZeHashedString("height")))
        return;
    height = element.GetAttribute().ToFloat() * factor;
    width = (element.HasAttribute(ZeHashedString("width")) ? element.GetAttribute().ToFloat() : 0.0f) * factor;
    // A missing, negative or tiny width takes the height. This is done while both are still
    // unscaled, so each is scaled once.
    if (width < 1.0)
        width = height;
    width = ScaleX(FontPixels(width));
    height = ScaleY(FontPixels(height));
}

uint8_t ZeXMLStyle::ReadTextShadowAlpha(ZeXMLElement& element)
{
    if (!element.HasAttribute(ZeHashedString("textshadowalpha")))
        return 0;
    // Only the low eight bits are kept: 300 gives 44 and -1 gives 255.
    return static_cast<uint8_t>(element.GetAttribute().ToInt() & 0xFF);
}

void ZeXMLStyle::LoadFonts(ZeXMLElement& root)
{
    ZeXMLElement* fonts = root.GetRequiredSubItem(ZeString("fonts"));
    for (int32_t i = 0; i < kFontCount; ++i)
    {
        ZeFont& font = m_fonts[i];
        double factor = 1.0;
        ZeXMLElement* element = nullptr;
        // The first seven fonts must be present under their standard names. The eighth may be
        // missing, and is then built from "large3" at three times its size.
        if (i < 7)
            element = fonts->GetRequiredSubItem(ZeString::FromUTF8(kZeStdFontNames[i]));
        else if (!(element = fonts->FindSubItem(ZeString("large4"))))
        {
            element = fonts->GetRequiredSubItem(ZeString("large3"));
            factor = 3.0;
        }
        double width = 0.0;
        double height = 12.0;
        ReadFontSize(*element, factor, width, height);

        bool done = false;
        ZeXMLElement* firstFace = nullptr;
        for (ZeXMLElement* face = element->GetFirstSubItem(); face && !done; face = face->GetNext())
        {
            if (!face->GetName().EqualsNoCase(ZeString("face")))
                continue;
            const ZeString name = face->GetAttributeString(ZeHashedString("name"), ZeString());
            if (name.IsEmpty())
                continue;
            // Remembered even if this face fails, because the fallback fonts take their size, bold
            // and italic from it.
            if (!firstFace)
                firstFace = face;
            // A size read from a face that then fails stays in force for later faces that give no
            // height.
            ReadFontSize(*face, factor, width, height);
            try
            {
                SetFace(font, name, ReadFlag(*face, "bold"), ReadFlag(*face, "italic"), width, height);
                // Reached only if SetFace did not throw; otherwise the loop moves on to the next
                // face.
                done = true;
            }
            catch (const ZeException&)
            {
            }
        }
        if (!done && element->FindAttribute(ZeHashedString("id")))
        {
            try
            {
                const ZeString id = element->GetRequiredAttribute(ZeHashedString("id")).ToString();
                ZeResourceEntry& entry = GetDefinition().GetResource(id);
                font.LoadFaceFromStream(entry.GetMemoryStream(), ReadFlag(*element, "bold"),
                                        ReadFlag(*element, "italic"), height, width);
                done = true;
            }
            catch (const ZeException&)
            {
            }
        }
        if (!done)
        {
            // When no face has a name, this empty element stands in: its flags read as false and
            // the running size is left alone.
            ZeXMLElement empty;
            ZeXMLElement& source = firstFace ? *firstFace : empty;
            // Goes back to the first named face's size. If faces of height 10 and 14 both failed,
            // the fallback uses 10, scaled.
            ReadFontSize(source, factor, width, height);
            const bool bold = ReadFlag(source, "bold");
            const bool italic = ReadFlag(source, "italic");
            for (const char* name : kFallbackFaces)
            {
                try
                {
                    SetFace(font, ZeString::FromUTF8(name), bold, italic, width, height);
                    done = true;
                    break;
                }
                catch (const ZeException&)
                {
                }
            }
            if (!done)
            {
                // The last resort: the scan has to come before the list is read. An exception from
                // here on is not caught and ends the loading.
                ZeFont::EnsureSystemFontsScanned();
                const auto& list = ZeFont::GetSystemFontList();
                if (list.Count() == 0)
                    throw ZeException("", "No fonts are available on the system.", ZeErrorCode::General);
                font.SetFace(*list[0], height, width);
            }
        }
        const double spacing = element->HasAttribute(ZeHashedString("spacebetweenchars"))
                                   ? ze::detail::StyleFactorAttribute(*element, 0.0)
                                   : 0.0;
        // The spacing is handed over in 64ths, so 0.5 becomes 32.
        font.SetCharacterSpacing(static_cast<int32_t>(std::nearbyint(static_cast<float>(spacing * 64.0))));
        font.SetVerticalShift(
            element->HasAttribute(ZeHashedString("verticalshift")) ? ze::detail::StyleLengthAttribute(*element) : 0);
        font.SetVerticalSpace(
            element->HasAttribute(ZeHashedString("verticalspace")) ? ze::detail::StyleLengthAttribute(*element) : 0);
    }
}

void ZeXMLStyle::LoadTextShadowAlphas(ZeXMLElement& root)
{
    // Missing elements are added instead of rejected, and one without the attribute gives an alpha
    // of 0.
    ZeXMLElement* rendering = root.FindOrAddSubItem(ZeString("contentrendering"));
    for (int32_t k = 0; k < kControlTypeCount; ++k)
        m_textShadowAlphas[k] =
            ReadTextShadowAlpha(*rendering->FindOrAddSubItem(ZeString::FromUTF8(ZeControlTypeName(k))));
}

ZeFont* ZeXMLStyle::GetFont(int32_t index, const ZeStyleTarget* target)
{
    ZeFont& font = m_fonts[index];
    // The font object is shared, so the capitals setting holds only until the next call for the
    // same index. No target counts as one that allows capitals.
    font.SetCapitals(m_upperCase && (!target || target->capitals));
    return &font;
}

uint8_t ZeXMLStyle::GetTextShadowAlpha(const ZeStyleTarget* target)
{
    // Without a target, control type 0 is used; a type outside the table gives 0.
    const int32_t type = target ? target->controlType : 0;
    return type >= 0 && type < kControlTypeCount ? m_textShadowAlphas[type] : 0;
}
