/*
 * Binds a signed byte to controls that show, type, step or drag it, and reads typed percentages
 * and plain numbers as positions. Typed text goes through Parse and positions through
 * FromPosition; whatever is to be stored then reaches Write, which limits it to the range and
 * tells whether the bound byte changed. The byte is read from m_ref each time and not cached, so
 * Validate is there to bring a byte set from elsewhere back into range.
 */
#include "plugin/parameters/ZeSmallBindings.h"

#include "core/ZeFormatScanner.h"

#include <algorithm>
#include <cmath>

// ================================================================================================
// ZeSmallIntValue
// ================================================================================================

ZeSmallIntValue::ZeSmallIntValue(const ZeValueRef<int8_t>& ref, int8_t minimum, int8_t maximum, int8_t defaultValue)
    : m_ref(ref)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_default(defaultValue)
    , m_fineStep(std::max(1, static_cast<int32_t>((maximum - minimum) * 2.5e-4)))
    , m_coarseStep(10 * m_fineStep)
{
    m_discrete = true;
}

bool ZeSmallIntValue::Parse(const ZeString& text, int8_t& out) const
{
    // Without a pattern the value is a flag decided by the first character alone: "" and "0" give
    // 0, "1" gives 1, and parsing cannot fail.
    if (m_pattern.IsEmpty())
    {
        out = !text.IsEmpty() && text[0] != u'0' ? 1 : 0;
        return true;
    }
    int8_t value = 0;
    ZeFormatScanner scan(m_pattern, text);
    if (scan.ReadSByte(value).GetMatchCount() != 1)
        return false;
    out = value;
    return true;
}

bool ZeSmallIntValue::Write(int32_t value)
{
    const int8_t before = *m_ref.target;
    m_ref.Set(static_cast<int8_t>(std::clamp<int32_t>(value, m_minimum, m_maximum)));
    // Compares the stored byte and not the request, so a step against the end of the range reports
    // no change.
    return *m_ref.target != before;
}

void ZeSmallIntValue::SetValueString(const ZeString& text)
{
    int8_t value = 0;
    if (Parse(text, value))
        Write(value);
}

ZeString ZeSmallIntValue::GetValueString()
{
    return GetValueText();
}

bool ZeSmallIntValue::ResetToDefault()
{
    return Write(m_default);
}

bool ZeSmallIntValue::IsDefault()
{
    return *m_ref.target == m_default;
}

ZeString ZeSmallIntValue::GetValueText()
{
    return ZeString::FromInteger(*m_ref.target);
}

bool ZeSmallIntValue::SetText(const ZeString& text)
{
    int8_t value = 0;
    if (!Parse(text, value))
        return false;
    return Write(value);
}

void ZeSmallIntValue::Validate()
{
    const int8_t value = *m_ref.target;
    if (value < m_minimum || value > m_maximum)
        m_ref.Set(static_cast<int8_t>(std::clamp(value, m_minimum, m_maximum)));
}

bool ZeSmallIntValue::StepBy(int32_t delta, int32_t accelerationShift)
{
    const int32_t shift = std::clamp(accelerationShift, 0, 24);
    // A byte range spans at most 255, so the fine step is 1 and the coarse step 10; shifts 0 to 3
    // give 1, 2, 4 and 8, and from 4 on the step stays at 10.
    const int32_t step = std::min(m_coarseStep, m_fineStep << shift);
    const int32_t direction = delta > 0 ? 1 : (delta < 0 ? -1 : 0);
    return Write(*m_ref.target + direction * step);
}

double ZeSmallIntValue::ToPosition(int32_t value) const noexcept
{
    if (m_maximum == m_minimum)
        return 0.0;
    // The subtraction is done in int, so -128 to 127 does not overflow. In the range -10 to 10,
    // the value 5 gives 15 / 20 = 0.75.
    return std::clamp(static_cast<double>(value - m_minimum) / (m_maximum - m_minimum), 0.0, 1.0);
}

int32_t ZeSmallIntValue::FromPosition(double position) const noexcept
{
    const double value = std::rint(m_minimum + position * (m_maximum - m_minimum));
    // Written as a negated comparison so that a NaN position also ends at the minimum and never
    // reaches the cast.
    if (!(value >= m_minimum))
        return m_minimum;
    return value > m_maximum ? m_maximum : static_cast<int32_t>(value);
}

double ZeSmallIntValue::GetNormalized()
{
    return ToPosition(*m_ref.target);
}

bool ZeSmallIntValue::SetNormalized(double position)
{
    return Write(FromPosition(position));
}

ZeString ZeSmallIntValue::NormalizedToText(double position)
{
    return ZeString::FromInteger(FromPosition(position));
}

double ZeSmallIntValue::TextToNormalized(const ZeString& text)
{
    int8_t value = 0;
    if (!Parse(text, value))
        return 0.0;
    return ToPosition(value);
}

int32_t ZeSmallIntValue::GetCount()
{
    return m_maximum - m_minimum + 1;
}

// ================================================================================================
// Percentage and logarithmic readings
// ================================================================================================

double ZeValueBinding_PercentPosition::TextToNormalized(const ZeString& text)
{
    // -100 gives position 0, 0 gives 0.5 and 100 gives 1.
    return 0.005 * text.ToDouble() + 0.5;
}

bool ZeValueBinding_PercentPosition::SetText(const ZeString& text)
{
    return SetNormalized(TextToNormalized(text));
}

double ZeValueBinding_Log2::TextToNormalized(const ZeString& text)
{
    const double number = text.ToDouble();
    // The bound value is the base-2 logarithm of the typed number, so 8 stands for 3. The floor of
    // 1e-10 keeps zero and negative numbers out of the logarithm.
    return ValueToNormalized(std::log2(number > 1e-10 ? number : 1e-10));
}

bool ZeValueBinding_Log2::SetText(const ZeString& text)
{
    return SetNormalized(TextToNormalized(text));
}
