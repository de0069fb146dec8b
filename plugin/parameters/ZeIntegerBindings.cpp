/*
 * Gives integer bindings their own text at the lowest value, with an optional note name after the
 * number elsewhere, and a fine stepping rule; the plain integer binding does the rest.
 */
#include "plugin/parameters/ZeIntegerBindings.h"

#include "core/ZeFormatter.h"
#include "core/ZeValueText.h"

#include <algorithm>

ZeString ZeValueBinding_IntMinimumText::GetValueText()
{
    const int32_t value = GetValue();
    if (value <= GetMinimum())
        return m_minimumText;
    if (!m_noteDisplay)
        return ZeValueBindingInt::GetValueText();
    return ZeFormatter(ZeString("{0} ({1})")).AddInteger(value).AddString(FormatNoteName(value)).GetText();
}

ZeString ZeValueBinding_IntMinimumText::NormalizedToText(double position)
{
    return position > 1e-10 ? ZeValueBindingInt::NormalizedToText(position) : m_minimumText;
}

bool ZeValueBinding_FineInt::StepBy(int32_t delta, int32_t /*accelerationShift*/)
{
    const int32_t before = GetValue();
    const double current = GetMinimum() != GetMaximum() ? ValueToNormalized(before) : 0.0;
    // One step is 1/4000 of the range whatever its size, and the clamp makes steps past either end
    // stop there.
    const double position = std::clamp(current + delta * 0.00025, 0.0, 1.0);
    const int32_t value = NormalizedToValue(position);
    if (value != before)
        SetValue(value);
    Validate();
    return GetValue() != before;
}
