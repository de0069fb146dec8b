// ZeColorAdjustment: comparison, activity, cache key and the algorithm names.
#include "graphics/ZeColorAdjustment.h"

#include "core/text/search/ZeKeywordSwitch.h"
#include "io/xml/ZeXMLElement.h"

#include <cmath>

namespace
{

constexpr double kEpsilon = 1e-10;

bool DiffersFrom(double value, double reference) noexcept
{
    return std::fabs(value - reference) >= kEpsilon;
}

} // namespace

bool ZeColorAdjustment::IsEqual(const ZeColorAdjustment& other) const noexcept
{
    return m_enabled == other.m_enabled && m_color == other.m_color &&
           m_keepColorSaturation == other.m_keepColorSaturation && m_mixBrightness == other.m_mixBrightness &&
           m_algorithm == other.m_algorithm && !DiffersFrom(m_brightness, other.m_brightness) &&
           !DiffersFrom(m_contrast, other.m_contrast) && !DiffersFrom(m_saturation, other.m_saturation) &&
           !DiffersFrom(m_hue, other.m_hue);
}

bool ZeColorAdjustment::IsActive() const noexcept
{
    return m_enabled && (m_color.a != 0 || DiffersFrom(m_brightness, 0.0) || DiffersFrom(m_contrast, 1.0) ||
                         DiffersFrom(m_saturation, 0.0) || DiffersFrom(m_hue, 0.0));
}

ZeString ZeColorAdjustment::GetKeyText() const
{
    ZeString key = m_color.ToHexString();
    if (!m_enabled)
        return key;
    if (DiffersFrom(m_brightness, 0.0) || DiffersFrom(m_contrast, 1.0) || DiffersFrom(m_saturation, 0.0) ||
        DiffersFrom(m_hue, 0.0))
    {
        key.Append(ZeString::FromDouble(m_brightness, 4));
        key.Append(ZeString::FromDouble(m_contrast, 4));
        key.Append(ZeString::FromDouble(m_saturation, 4));
        key.Append(ZeString::FromDouble(m_hue, 4));
    }
    if (m_keepColorSaturation || m_mixBrightness)
    {
        key.Append(ZeString::FromInteger(m_keepColorSaturation ? 1 : 0));
        key.Append(ZeString::FromInteger(m_mixBrightness ? 1 : 0));
    }
    if (m_algorithm != 0)
        key.Append(ZeString::FromInteger(m_algorithm));
    return key;
}

void ZeColorAdjustment::Invert() noexcept
{
    m_color.InvertBrightness();
    m_brightness = -m_brightness;
}

int32_t ZeColorAdjustment::AlgorithmFromName(const ZeString& text)
{
    if (text.Length() == 0)
        return 0;
    static ZeKeywordSwitch<3> names(kAlgorithmNames);
    const int32_t index = names.Find(text);
    return index < 0 ? 0 : index;
}

ZeString ZeColorAdjustment::GetAlgorithmName(int32_t algorithm) noexcept
{
    return ZeString::Borrow(kAlgorithmNames[algorithm >= 0 && algorithm < 3 ? algorithm : 0]);
}

int32_t ZeColorAdjustment::ReadAlgorithm(const ZeXMLElement& element, const ZeString& attribute, int32_t defaultValue)
{
    const ZeXMLAttribute* found = element.FindAttribute(ZeHashedString(attribute));
    if (found == nullptr)
        return defaultValue;
    return AlgorithmFromName(found->GetValue().ToString());
}

void ZeColorAdjustment::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    const ZeColorAdjustment defaults;
    if (context.IsSaving())
    {
        if (m_enabled)
            element.SetAttribute("ColorizeEnable", ZeVariant(true));
        if (m_color != defaults.m_color)
            element.SetAttribute("Colorize", ZeVariant(m_color.ToHexString()));
        if (m_keepColorSaturation)
            element.SetAttribute("ColorizeSaturation", ZeVariant(true));
        if (m_mixBrightness)
            element.SetAttribute("ColorizeBrightness", ZeVariant(true));
        if (DiffersFrom(m_brightness, defaults.m_brightness))
            element.SetAttribute("AdjustBrightness", ZeVariant(m_brightness));
        if (DiffersFrom(m_contrast, defaults.m_contrast))
            element.SetAttribute("AdjustContrast", ZeVariant(m_contrast));
        if (DiffersFrom(m_saturation, defaults.m_saturation))
            element.SetAttribute("AdjustSaturation", ZeVariant(m_saturation));
        if (DiffersFrom(m_hue, defaults.m_hue))
            element.SetAttribute("AdjustHue", ZeVariant(m_hue));
        if (m_algorithm != 0)
            element.SetAttribute("ColorizeAlgorithm", ZeVariant(GetAlgorithmName(m_algorithm)));
        return;
    }
    m_enabled = element.HasAttribute("ColorizeEnable") ? element.GetAttribute().ToBool() : defaults.m_enabled;
    m_color =
        element.HasAttribute("Colorize") ? ZeColor::FromHexString(element.GetAttribute().ToString()) : defaults.m_color;
    m_keepColorSaturation =
        element.HasAttribute("ColorizeSaturation") ? element.GetAttribute().ToBool() : defaults.m_keepColorSaturation;
    m_mixBrightness =
        element.HasAttribute("ColorizeBrightness") ? element.GetAttribute().ToBool() : defaults.m_mixBrightness;
    m_brightness = element.HasAttribute("AdjustBrightness") ? element.GetAttribute().ToDouble() : defaults.m_brightness;
    m_contrast = element.HasAttribute("AdjustContrast") ? element.GetAttribute().ToDouble() : defaults.m_contrast;
    m_saturation = element.HasAttribute("AdjustSaturation") ? element.GetAttribute().ToDouble() : defaults.m_saturation;
    m_hue = element.HasAttribute("AdjustHue") ? element.GetAttribute().ToDouble() : defaults.m_hue;
    m_algorithm = ReadAlgorithm(element, ZeString("ColorizeAlgorithm"), defaults.m_algorithm);
}
