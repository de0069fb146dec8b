// ZeCustomGUIFont: storing a text style and preparing its faces.
#include "customgui/model/ZeCustomGUIFont.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIKeys_Internal.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"

#include <cmath>

using ze::detail::ZeCustomGUIKeys;

namespace
{
// Rounded to the nearest integer, ties to even, held within the int range; NaN (a huge scale met
// in single precision as infinity times 0) gives 0.
int32_t RoundedToInt(double value) noexcept
{
    const double r = std::nearbyint(value);
    if (!(r == r))
        return 0;
    return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(r);
}
} // namespace

ZeCustomGUIFont::ZeCustomGUIFont() = default;
ZeCustomGUIFont::~ZeCustomGUIFont() = default;

void ZeCustomGUIFont::Store(ZeStoreContext& context)
{
    ZeCustomGUIKeys keys(context);
    keys.TextAlways("Font", face);
    keys.Bool("Bold", bold, false);
    keys.Bool("Italic", italic, false);
    // Within the font window's ranges (0, automatic, or up to 1000 pixels wide; 1 to 1000 high): an
    // infinite height never finished sizing its faces.
    keys.RealWithin("Width", width, 0.0, 0.0, 1000.0);
    keys.RealWithin("Height", height, 20.0, 1.0, 1000.0);
    // A length in pixels, read within the lengths' range.
    keys.RealWithin("SpaceBetweenChars", spaceBetweenChars, 0.0, -ze::detail::kMaxDesignLength,
                    ze::detail::kMaxDesignLength);
    keys.Length("VerticalShift", verticalShift, 0);
    keys.Length("VerticalSpace", verticalSpace, 0);
    keys.Bool("IncludeGlobalFonts", includeGlobalFonts, includeGlobalFontsDefault);
    keys.Preset("Preset", preset);
    if (keys.IsSaving() || owner == nullptr)
        return;
    PrepareFonts(owner->settings.subSizeCount, owner->loadErrors);
    RefreshSettingsWindow();
    ZeCustomGUIFontEventArgs args{this};
    changedEvent.ExecuteImmediately(args);
    owner->RenderBackground(1);
}

void ZeCustomGUIFont::CopySettings(const ZeCustomGUIFont& other)
{
    face = other.face;
    bold = other.bold;
    italic = other.italic;
    width = other.width;
    height = other.height;
    spaceBetweenChars = other.spaceBetweenChars;
    verticalShift = other.verticalShift;
    verticalSpace = other.verticalSpace;
    includeGlobalFonts = other.includeGlobalFonts;
    includeGlobalFontsDefault = other.includeGlobalFontsDefault;
    preset = other.preset;
}

ZeFontDescription ZeCustomGUIFont::Describe(double factor) const
{
    ZeFontDescription description;
    description.name = face;
    description.bold = bold;
    description.italic = italic;
    description.height = height * factor;
    description.width = width * factor;
    return description;
}

void ZeCustomGUIFont::PrepareFonts(int32_t sizeCount, ZeString& errors)
{
    const int32_t count = sizeCount < 1 ? 1 : (sizeCount > 4 ? 4 : sizeCount);
    for (int32_t sizeIndex = 1; sizeIndex <= count; ++sizeIndex)
    {
        if (!ApplyShadowStyle(m_fonts[sizeIndex - 1], ZeCustomGUI::GetSizeFactor(sizeIndex, count)))
        {
            // One line per style and load: the sizes after a face that cannot be made are not built.
            errors.Append(ZeFormatter("Could not load font {0}.\n").AddString(face).GetText());
            return;
        }
    }
}

void ZeCustomGUIFont::PrepareCanvasFont(double scale)
{
    // A face that cannot be made leaves the previous canvas font.
    ApplyShadowStyle(m_canvasFont, scale);
}

bool ZeCustomGUIFont::ApplyShadowStyle(ZeFont& font, double scale) const
{
    const ZeFontDescription description = Describe(scale);
    // NaN or infinity would reach the face as a size it refuses only after dropping the old one,
    // and the spacing below as an integer conversion of no value; such a scale describes no face.
    if (!std::isfinite(scale) || !std::isfinite(description.height) || !std::isfinite(description.width))
        return false;
    try
    {
        // SetDescription itself does nothing when the description is the one the font has.
        font.SetDescription(description);
    }
    catch (const ZeException&)
    {
        return false;
    }
    font.SetCharacterSpacing(RoundedToInt(static_cast<float>(spaceBetweenChars) * static_cast<float>(scale) * 64.0f));
    font.SetVerticalShift(RoundedToInt(verticalShift * scale));
    font.SetVerticalSpace(RoundedToInt(verticalSpace * scale));
    return true;
}

bool ZeCustomGUIFontsPreset::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                        const ZeString& proposedName)
{
    if (!ZePresetObject::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    ZeStoreContext context{ZeStoreContext::kSaving, &preset};
    m_project.StoreFonts(context);
    return true;
}

bool ZeCustomGUIFontsPreset::LoadPreset(ZeXMLElement& preset, ZeControl* window)
{
    (void)window;
    ZeStoreContext context{0, &preset};
    m_project.StoreFonts(context);
    return true;
}
