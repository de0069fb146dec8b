// ZeValueBinding_Bool and ZeValueBinding_StdFont: storage, defaults and text forms.
#include "bindings/ZeValueBinding_Bool.h"

#include <algorithm>

ZeValueBinding_Bool::ZeValueBinding_Bool(bool defaultValue)
    : ZeValueBinding_Bool(nullptr, defaultValue)
{
}

ZeValueBinding_Bool::ZeValueBinding_Bool(uint8_t* outside, bool defaultValue)
    : m_own(defaultValue ? 1 : 0)
    , m_target(outside ? outside : &m_own)
    , m_default(defaultValue)
{
    m_discrete = true;
    Validate();
}

bool ZeValueBinding_Bool::SetValue(bool value) noexcept
{
    const uint8_t state = value ? 1 : 0;
    if (*m_target == state)
        return false;
    *m_target = state;
    return true;
}

ZeString ZeValueBinding_Bool::GetValueString()
{
    return ZeString(GetValue() ? "1" : "0");
}

void ZeValueBinding_Bool::SetValueString(const ZeString& text)
{
    SetText(text);
}

bool ZeValueBinding_Bool::ResetToDefault()
{
    return SetValue(m_default);
}

bool ZeValueBinding_Bool::IsDefault()
{
    return GetValue() == m_default;
}

ZeString ZeValueBinding_Bool::GetValueText()
{
    return GetValueString();
}

bool ZeValueBinding_Bool::SetText(const ZeString& text)
{
    return SetValue(text.Length() > 0 && text[0] != u'0');
}

void ZeValueBinding_Bool::Validate()
{
    if (*m_target > 1)
    {
        *m_target = 1;
        changed = true;
    }
}

double ZeValueBinding_Bool::GetNormalized()
{
    return GetValue() ? 1.0 : 0.0;
}

bool ZeValueBinding_Bool::SetNormalized(double position)
{
    return SetValue(position >= 0.5);
}

ZeString ZeValueBinding_Bool::NormalizedToText(double position)
{
    return ZeString(position >= 0.5 ? "1" : "0");
}

double ZeValueBinding_Bool::TextToNormalized(const ZeString& text)
{
    return text.Length() > 0 && text[0] != u'0' ? 1.0 : 0.0;
}

ZeValueBinding_StdFont::ZeValueBinding_StdFont(const ZeValueRef<int32_t>& ref, int32_t defaultIndex)
    : ZeValueBindingEnum(ref, ZeNameTableId::StdFont)
{
    SetDefault(defaultIndex);
}

void ZeValueBinding_StdFont::SetDefault(int32_t index) noexcept
{
    m_default = std::clamp(index, 0, m_table.count - 1);
}
