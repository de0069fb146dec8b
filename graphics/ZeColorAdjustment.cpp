// ZeColorAdjustment: comparison, activity, cache key and the algorithm names.
#include "graphics/ZeColorAdjustment.h"

#include "core/ZeKeywordSwitch.h"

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
