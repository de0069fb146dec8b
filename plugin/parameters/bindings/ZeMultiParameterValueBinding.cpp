/*
 * Lets the owner of a value decide what typed text means and how the value reads, while the
 * binding keeps the range and the storing. Without an owner, text converts to 0 and values show as
 * plain numbers.
 */
#include "plugin/parameters/bindings/ZeMultiParameterValueBinding.h"

#include <cmath>

ZeMultiParameterValueBinding::ZeMultiParameterValueBinding(const ZeValueRef<double>& ref, double minimum,
                                                           double maximum, double defaultValue, Owner* owner)
    : ZeValueBindingDouble(ref, minimum, maximum, defaultValue)
    , m_owner(owner)
{
}

double ZeMultiParameterValueBinding::TextToValue(const ZeString& text)
{
    return m_owner != nullptr ? m_owner->TextToValue(text) : 0.0;
}

bool ZeMultiParameterValueBinding::SetText(const ZeString& text)
{
    const double value = TextToValue(text);
    // NaN needs its own test because it fails the comparisons below and would be stored. The
    // distance is measured before limiting: with 100 bound and a maximum of 100, typing 150
    // returns true although 100 is stored again.
    if (std::isnan(value) || std::fabs(GetValue() - value) < 1e-10)
        return false;
    m_ref.Set(value);
    if (value > m_maximum)
        m_ref.Set(m_maximum);
    else if (value < m_minimum)
        m_ref.Set(m_minimum);
    return true;
}

double ZeMultiParameterValueBinding::TextToNormalized(const ZeString& text)
{
    return ValueToNormalized(TextToValue(text));
}

void ZeMultiParameterValueBinding::PrepareEditDialog(ZeControl& dialog)
{
    if (m_owner != nullptr)
        m_owner->AddValueEntryHelper(dialog);
}

ZeString ZeMultiParameterValueBinding::FormatValue(double value)
{
    ZeString text = m_owner != nullptr ? m_owner->ValueToText(value) : ZeString();
    return text.IsEmpty() ? ZeValueBindingDouble::FormatValue(value) : text;
}
