// ZeXMLStyle: the style settings of a configuration, colour schemes, main colours and the resize factor.
#include "style/ZeXMLStyle.h"

#include "core/ZeException.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"
#include "style/ZeXMLStyle_Internal.h"

#include <algorithm>
#include <cmath>

namespace
{
// Carries the style settings between a configuration element, the root of the definition's index,
// presets and the style's members. LoadSettings writes attributes into the root only;
// LoadMainColors turns them into members, among them the factor ScaleX and ScaleY use, so it has
// to run before lengths are scaled. Two sets of main colours are kept: the configured ones, which
// are saved and compared, and the working ones, which LoadMainColors may invert. The numbered keys
// built here name the colours in every one of these places.
ZeString MainColorKey(int32_t index)
{
    ZeString key("MainColor");
    key.Append(ZeString::FromInteger(index));
    return key;
}

// An optional '-' and the decimal digits up to the first other character; no digits give 0.
int32_t ParseLeadingInteger(const ZeString& text) noexcept
{
    int32_t position = 0;
    const bool negative = text.Length() > 0 && text[0] == u'-';
    if (negative)
        position = 1;
    int64_t value = 0;
    for (; position < text.Length() && text[position] >= u'0' && text[position] <= u'9'; ++position)
    {
        // Capping after each digit keeps the 64-bit value from overflowing however long the text
        // is. "99999999999" gives 2147483647, and with a minus sign -2147483647.
        value = value * 10 + (text[position] - u'0');
        if (value > 2147483647)
            value = 2147483647;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t ScaleLength(int32_t length, double factor) noexcept
{
    // A factor within 0.01 of 1 leaves lengths exactly as they are: 1000 at 1.005 stays 1000.
    if (std::fabs(factor - 1.0) < 0.01)
        return length;
    // In the default rounding mode halves go to the even neighbour: 13 at 1.5 is 19.5 and gives
    // 20, while 5 at 0.5 is 2.5 and gives 2.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(length) * factor));
}
} // namespace

void ZeStyleSettingsPresetObject::Store(ZeStoreContext& context)
{
    ZeXMLElement& preset = *context.element;
    if (context.IsSaving())
    {
        // The configured colours are stored because m_mainColors may already hold inverted ones.
        for (int32_t i = 0; i < ZeXMLStyle::kMainColorCount; ++i)
            preset.SetAttribute(ZeHashedString(MainColorKey(i)), ZeVariant(m_style->m_configuredMainColors[i]));
        preset.SetAttribute(ZeHashedString("InvertColors"), ZeVariant(m_style->m_invertColors));
        preset.SetAttribute(ZeHashedString("EnableUpperCase"), ZeVariant(m_style->m_upperCase));
        return;
    }
    // Everything is read before the style changes.
    ZeColor colors[ZeXMLStyle::kMainColorCount];
    ZeXMLStyle::ReadMainColors(preset, colors);
    // Only the low eight bits decide, so 256 counts as off. A missing InvertColors means off, a
    // missing EnableUpperCase means on.
    const bool invert =
        preset.HasAttribute(ZeHashedString("InvertColors")) && (preset.GetAttribute().ToInt() & 0xFF) != 0;
    const bool upper =
        !preset.HasAttribute(ZeHashedString("EnableUpperCase")) || (preset.GetAttribute().ToInt() & 0xFF) != 0;
    for (int32_t i = 0; i < ZeXMLStyle::kMainColorCount; ++i)
    {
        m_style->m_configuredMainColors[i] = colors[i];
        m_style->m_mainColors[i] = colors[i];
    }
    m_style->m_invertColors = invert;
    m_style->m_upperCase = upper;
}

void SetupColorSchemePresets(ZePresetManager& presets, ZePresetObject* owner, const ZeString& styleName)
{
    // Styles whose names are equal after this reduction share one set of presets.
    ZeString name(styleName);
    name.KeepAlphanumeric();
    ZeString presetName("StyleSettings_");
    presetName.Append(name);
    presets.Setup(owner, presetName, nullptr, ZeString());
}

void ZeXMLStyle::LoadSettings(ZeXMLElement& configuration)
{
    ZeXMLElement& root = GetDefinition().GetIndex();
    // The root outlives this call and may still hold an earlier value, so a missing Resize is
    // written as "1" and not skipped.
    if (configuration.HasAttribute(ZeHashedString("Resize")))
        root.SetAttribute(ZeHashedString("Resize"), configuration.GetAttribute());
    else
        root.SetAttribute(ZeHashedString("Resize"), ZeVariant(ZeString("1")));
    m_colorScheme = ParseLeadingInteger(configuration.GetAttributeString(ZeHashedString("ColorScheme"), ZeString()));
    // Has to come before the flags and colours are read below, because it can merge a preset's
    // values into the configuration or remove its colours.
    ApplyDefaultColorScheme(configuration);
    const int32_t invert =
        configuration.HasAttribute(ZeHashedString("InvertColors")) ? configuration.GetAttribute().ToInt() : 0;
    root.SetAttribute(ZeHashedString("InvertColors"), ZeVariant(invert));
    const int32_t upper =
        configuration.HasAttribute(ZeHashedString("EnableUpperCase")) ? configuration.GetAttribute().ToInt() : 1;
    root.SetAttribute(ZeHashedString("EnableUpperCase"), ZeVariant(upper));
    for (int32_t i = 0; i < kMainColorCount; ++i)
    {
        const ZeHashedString key(MainColorKey(i));
        // A colour the configuration lacks leaves the root's own in place, unlike the two flags
        // above, which are overwritten with their defaults.
        if (configuration.HasAttribute(key))
            root.SetAttribute(key, configuration.GetAttribute());
    }
}

void ZeXMLStyle::SaveSettings(ZeXMLElement& configuration)
{
    GetDefinition();
    // Written as hex text, the form that ReadMainColors and MatchesSettings parse.
    for (int32_t i = 0; i < kMainColorCount; ++i)
        configuration.SetAttribute(ZeHashedString(MainColorKey(i)), ZeVariant(m_configuredMainColors[i].ToHexString()));
    configuration.SetAttribute(ZeHashedString("InvertColors"), ZeVariant(m_invertColors));
    configuration.SetAttribute(ZeHashedString("EnableUpperCase"), ZeVariant(m_upperCase));
    configuration.SetAttribute(ZeHashedString("Resize"), ZeVariant(m_resize));
    // A negative scheme number is not written, and an attribute already in the configuration then
    // stays as it was.
    if (m_colorScheme >= 0)
        configuration.SetAttribute(ZeHashedString("ColorScheme"), ZeVariant(m_colorScheme));
}

// Compares a configuration with the settings in force, cheapest test first. It can change its
// argument, since the default colour scheme is applied to it before the flags and colours are
// compared.
bool ZeXMLStyle::MatchesSettings(ZeXMLElement& configuration)
{
    const double resize =
        configuration.HasAttribute(ZeHashedString("Resize")) ? configuration.GetAttribute().ToDouble() : 1.0;
    if (std::fabs(resize - m_resize) >= 1e-10)
        return false;
    ApplyDefaultColorScheme(configuration);
    const int32_t invert =
        configuration.HasAttribute(ZeHashedString("InvertColors")) ? configuration.GetAttribute().ToInt() : 0;
    // Both flags are compared as on or off, so a 2 in the configuration matches a setting that is
    // on.
    if ((invert != 0) != m_invertColors)
        return false;
    const int32_t upper =
        configuration.HasAttribute(ZeHashedString("EnableUpperCase")) ? configuration.GetAttribute().ToInt() : 1;
    if ((upper != 0) != m_upperCase)
        return false;
    for (int32_t i = 0; i < kMainColorCount; ++i)
    {
        const ZeHashedString key(MainColorKey(i));
        // Colours missing from the configuration are not compared, so one that names no colours
        // can still match.
        if (configuration.HasAttribute(key) &&
            !(ZeColor::FromHexString(configuration.GetAttribute().ToString()) == m_configuredMainColors[i]))
            return false;
    }
    return true;
}

void ZeXMLStyle::ApplyDefaultColorScheme(ZeXMLElement& configuration)
{
    if (!configuration.HasAttribute(ZeHashedString("SetDefaultColors")) || configuration.GetAttribute().ToInt() == 0)
        return;
    if (!configuration.HasAttribute(ZeHashedString("ColorScheme")))
        return;
    // Reads ColorScheme, the attribute found by the HasAttribute just above. Another lookup in
    // between would change what GetAttribute returns.
    const int32_t scheme = configuration.GetAttribute().ToInt();
    try
    {
        ZeString styleName = configuration.GetAttributeString(ZeHashedString("Style"), ZeString());
        if (styleName.IsEmpty())
            styleName = ZeString("Charcoal");
        // Declared before the manager that is given its address, so it is destroyed after it.
        ZeStyleSettingsPresetObject owner(this);
        ZePresetManager presets;
        SetupColorSchemePresets(presets, &owner, styleName);
        presets.LoadXML();
        ZeXMLElement preset;
        presets.GetTopLevelPresetExpanded(scheme, preset);
        configuration.Merge(preset);
    }
    catch (const ZeException&)
    {
        // No scheme to apply: the definition's own colours take over.
        configuration.RemoveAttribute(ZeHashedString("InvertColors"));
        // With these keys gone, LoadSettings copies no colours over the root's and MatchesSettings
        // has none to compare. EnableUpperCase is left alone.
        for (int32_t i = 0; i < kMainColorCount; ++i)
            configuration.RemoveAttribute(ZeHashedString(MainColorKey(i)));
    }
}

void ZeXMLStyle::ReadMainColors(ZeXMLElement& element, ZeColor (&colors)[kMainColorCount])
{
    // Must run upwards, because the colours from index 4 on may copy the entry at index 3.
    for (int32_t i = 0; i < kMainColorCount; ++i)
    {
        const ZeHashedString key(MainColorKey(i));
        if (element.HasAttribute(key))
            colors[i] = ZeColor::FromHexString(element.GetAttribute().ToString());
        else if (i < 4)
            colors[i] = ZeColor::FromRGBA(0x7F, 0x7F, 0x7F, 0xFF);
        else
        {
            // A missing later colour becomes colour 3 with alpha 0: if colour 3 is opaque red, a
            // missing colour 5 is fully transparent red.
            colors[i] = colors[3];
            colors[i].a = 0;
        }
    }
}

void ZeXMLStyle::LoadMainColors(ZeXMLElement& root)
{
    m_invertColors = root.HasAttribute(ZeHashedString("InvertColors")) && root.GetAttribute().ToInt() != 0;
    m_upperCase = !root.HasAttribute(ZeHashedString("EnableUpperCase")) || root.GetAttribute().ToInt() != 0;
    ReadMainColors(root, m_mainColors);
    for (int32_t i = 0; i < kMainColorCount; ++i)
    {
        // Copied before the inversion, so that saving and loading again does not invert the
        // colours twice.
        m_configuredMainColors[i] = m_mainColors[i];
        if (m_invertColors)
            m_mainColors[i].InvertBrightness();
    }
    m_resize = root.HasAttribute(ZeHashedString("Resize")) ? root.GetAttribute().ToDouble() : 1.0;
    // Written as a negated comparison so that a NaN is caught too. A value below 0.1 becomes 1,
    // not 0.1.
    if (!(m_resize >= 0.1))
        m_resize = 1.0;
    // From here on m_resize lies between 0.1 and 16; a value of 20 becomes 16.
    m_resize = std::min(m_resize, ze::detail::kMaxStyleResize);
    // The GUI scale enters only this product: a resize of 1.5 at a GUI scale of 2 gives 3.
    // SaveSettings writes m_resize, so the GUI scale never reaches the configuration.
    m_resizeFactor = m_resize * GetGUIScale();
}

int32_t ZeXMLStyle::ScaleX(int32_t length)
{
    return ScaleLength(length, m_resizeFactor);
}

int32_t ZeXMLStyle::ScaleY(int32_t length)
{
    return ScaleLength(length, m_resizeFactor);
}
