/*
 * Supplies the texts, list items and fine steps of integer bindings. Values become either a plain
 * number, a number with its note name, or a text reserved for the minimum, and steps are taken on
 * the position instead of the value.
 */
#include "plugin/parameters/bindings/ZeIntegerBindings.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "drawing/ZeContent.h"

#include <algorithm>

ZeString ZeValueBinding_IntMinimumText::GetValueText()
{
    const int32_t value = GetValue();
    if (value <= GetMinimum())
        return m_minimumText;
    if (!m_noteDisplay)
        return ZeValueBindingInt::GetValueText();
    return ZeValueBinding_Note::NoteText(value);
}

ZeString ZeValueBinding_Note::NoteText(int32_t note)
{
    return ZeFormatter(ZeString("{0} ({1})")).AddInteger(note).AddString(FormatNoteName(note)).GetText();
}

void ZeValueBinding_Note::PrepareEditDialog(ZeControl& dialog)
{
    // The factory is a global that may be unset; the dialog then opens without the extra panel.
    if (g_notePianoPanelFactory)
        g_notePianoPanelFactory(dialog);
}

ZeContentPtr ZeValueBinding_Note::GetItemContent(int32_t index)
{
    constexpr uint8_t kItemOption = 24;
    if (index < 0 || index >= 128)
        return ZeContentPtr();
    return ZeContentPtr(NoteText(index), kItemOption);
}

ZeString ZeValueBinding_IntMinimumText::NormalizedToText(double position)
{
    return position > 1e-10 ? ZeValueBindingInt::NormalizedToText(position) : m_minimumText;
}

bool ZeValueBinding_FineInt::StepBy(int32_t delta, int32_t /*accelerationShift*/)
{
    const int32_t before = GetValue();
    // A range with equal ends has no width to divide by, so its position is taken as 0.
    const double current = GetMinimum() != GetMaximum() ? ValueToNormalized(before) : 0.0;
    const double position = std::clamp(current + delta * 0.00025, 0.0, 1.0);
    // The position is derived afresh from the stored integer at each call, so no fraction carries
    // over. In a range of 0 to 8000 one step moves the value by 2.
    const int32_t value = NormalizedToValue(position);
    if (value != before)
        SetValue(value);
    Validate();
    return GetValue() != before;
}
