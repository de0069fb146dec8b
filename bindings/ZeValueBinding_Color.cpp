// ZeValueBinding_Color: storage, default and the hexadecimal text of a colour binding.
#include "bindings/ZeValueBinding_Color.h"

namespace
{
constexpr ZeColor kOpaqueWhite = ZeColor::FromRGBA(255, 255, 255, 255);
} // namespace

ZeValueBinding_Color::ZeValueBinding_Color()
    : m_own(kOpaqueWhite)
    , m_default(kOpaqueWhite)
{
}

void ZeValueBinding_Color::SetTarget(ZeColor* color) noexcept
{
    m_target = color ? color : &m_own;
}

bool ZeValueBinding_Color::SetValue(ZeColor color) noexcept
{
    if (*m_target == color)
        return false;
    *m_target = color;
    return true;
}

ZeString ZeValueBinding_Color::GetValueString()
{
    return m_target->ToHexString();
}

void ZeValueBinding_Color::SetValueString(const ZeString& text)
{
    SetText(text);
}

// The reset reports a change even when the colour already was the default: a colour counts as set.
bool ZeValueBinding_Color::ResetToDefault()
{
    *m_target = m_default;
    return true;
}

// Never at its default, so a colour is always saved: a reader that misses it takes another colour
// than the default (a style reads a missing colour as grey), and the user's colour would be lost.
bool ZeValueBinding_Color::IsDefault()
{
    return false;
}

ZeString ZeValueBinding_Color::GetValueText()
{
    return m_target->ToHexString();
}

bool ZeValueBinding_Color::SetText(const ZeString& text)
{
    ZeString digits = text;
    digits.Trim();
    if (digits.Length() > 0 && digits[0] == u'#')
        digits = digits.Mid(1, digits.Length() - 1);
    return SetValue(ZeColor::FromHexString(digits));
}

bool ZeValueBinding_Color::SetNormalized(double position)
{
    (void)position;
    return false;
}

ZeString ZeValueBinding_Color::NormalizedToText(double position)
{
    (void)position;
    return GetValueText();
}

double ZeValueBinding_Color::TextToNormalized(const ZeString& text)
{
    (void)text;
    return 0.0;
}
