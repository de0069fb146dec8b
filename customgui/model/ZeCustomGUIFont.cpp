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
        const double factor = ZeCustomGUI::GetSizeFactor(sizeIndex, count);
        ZeFontDescription description = Describe(factor);
        description.fallback = false;
        try
        {
            m_fonts[sizeIndex - 1].SetDescription(description);
        }
        catch (const ZeException&)
        {
            // One line per style and load: the sizes after a face that cannot be made are not built.
            errors.Append(ZeFormatter("Could not load font {0}.\n").AddString(face).GetText());
            return;
        }
        const size_t i = static_cast<size_t>(sizeIndex - 1);
        m_spacing[i] = static_cast<int32_t>(
            std::nearbyint(static_cast<float>(spaceBetweenChars) * static_cast<float>(factor) * 64.0f));
        m_shift[i] = static_cast<int32_t>(std::nearbyint(verticalShift * factor));
        m_space[i] = static_cast<int32_t>(std::nearbyint(verticalSpace * factor));
    }
}

void ZeCustomGUIFont::PrepareCanvasFont(double scale)
{
    ZeFontDescription description = Describe(scale);
    description.fallback = true;
    try
    {
        // SetDescription itself does nothing when the description is the one the font has.
        m_canvasFont.SetDescription(description);
    }
    catch (const ZeException&)
    {
        // The previous canvas font stays.
    }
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
