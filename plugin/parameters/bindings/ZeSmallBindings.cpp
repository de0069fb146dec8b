/*
 * Binds small integers and doubles to controls, with the conversions between value, position and
 * text that they need. Byte bindings limit what they store to their range and report a change by
 * comparing the byte before and after. The logarithmic binding works from cached logarithms of its
 * range ends, which must be refreshed whenever the range changes. The centred curve is a pair of
 * inverse functions that give the middle of a control the finest resolution.
 */
#include "plugin/parameters/bindings/ZeSmallBindings.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "core/text/format/ZeFormatScanner.h"
#include "core/text/format/ZeFormatter.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    // An empty pattern marks an on/off value: text is off when it is empty or starts with '0', and
    // on otherwise.
    if (m_pattern.IsEmpty())
    {
        out = !text.IsEmpty() && text[0] != u'0' ? 1 : 0;
        return true;
    }
    int8_t value = 0;
    ZeFormatScanner scan(m_pattern, text);
    // The text has to yield exactly one number for the pattern; on failure the caller's variable
    // is left untouched.
    if (scan.ReadSByte(value).GetMatchCount() != 1)
        return false;
    out = value;
    return true;
}

bool ZeSmallIntValue::Write(int32_t value)
{
    const int8_t before = *m_ref.target;
    // The value arrives as a 32-bit integer and is limited before the cast, so 120 plus a step of
    // 10 ends at the maximum instead of wrapping to a negative byte.
    m_ref.Set(static_cast<int8_t>(std::clamp<int32_t>(value, m_minimum, m_maximum)));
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
    // Writes only when the byte is out of range, so a valid value causes no assignment.
    const int8_t value = *m_ref.target;
    if (value < m_minimum || value > m_maximum)
        m_ref.Set(static_cast<int8_t>(std::clamp(value, m_minimum, m_maximum)));
}

bool ZeSmallIntValue::StepBy(int32_t delta, int32_t accelerationShift)
{
    // The bounds keep the shift defined for negative or very large accelerations; with a fine step
    // of 1, a shift of 24 is still far from overflowing.
    const int32_t shift = std::clamp(accelerationShift, 0, 24);
    const int32_t step = std::min(m_coarseStep, m_fineStep << shift);
    // Only the sign of delta counts here; the size of the step comes from the acceleration alone,
    // and a delta of 0 rewrites the current value.
    const int32_t direction = delta > 0 ? 1 : (delta < 0 ? -1 : 0);
    return Write(*m_ref.target + direction * step);
}

double ZeSmallIntValue::ToPosition(int32_t value) const noexcept
{
    // A range of one value has no width, so it sits at position 0 instead of dividing by zero.
    if (m_maximum == m_minimum)
        return 0.0;
    return std::clamp(static_cast<double>(value - m_minimum) / (m_maximum - m_minimum), 0.0, 1.0);
}

int32_t ZeSmallIntValue::FromPosition(double position) const noexcept
{
    // Rounded half up from the minimum: an on/off value turns on at the half-way position.
    const double value = m_minimum + std::trunc(position * (m_maximum - m_minimum) + 0.5);
    // NaN fails this comparison too and so gives the minimum, which keeps it away from the integer
    // cast.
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
    // Text that does not parse reads as the start of the range, since this method has no way to
    // report failure.
    if (!Parse(text, value))
        return 0.0;
    return ToPosition(value);
}

int32_t ZeSmallIntValue::GetCount()
{
    // Both ends count, so 0 to 1 gives 2 and the full byte range gives 256, which is why the
    // result is wider than a byte.
    return m_maximum - m_minimum + 1;
}

void ZeSmallIntValue::UpdateSteps()
{
    // A reference and not a copy, so the second test sees what the first one may have stored.
    int8_t& value = *m_ref.target;
    if (value > m_maximum)
        m_ref.Set(m_maximum);
    if (value < m_minimum)
        m_ref.Set(m_minimum);
    // Even the widest byte range gives 255 x 0.00025, which truncates to 0, so the lower bound of
    // 1 sets the fine step and the coarse step becomes 10.
    m_fineStep = std::max(1, static_cast<int32_t>((m_maximum - m_minimum) * 2.5e-4));
    m_coarseStep = 10 * m_fineStep;
}

// ================================================================================================
// ZeValueBinding_ByteRange
// ================================================================================================

namespace
{
// The attribute as a number whose low 8 bits are kept; false when it is missing.
bool ReadByte(ZeXMLElement& element, const char* key, int8_t& out)
{
    if (!element.HasAttribute(ZeHashedString(ZeString::FromUTF8(key))))
        return false;
    // The low byte is reinterpreted as signed: 200 is read as -56 and 300 as 44.
    out = static_cast<int8_t>(static_cast<uint8_t>(element.GetAttribute().ToInt() & 0xFF));
    return true;
}
} // namespace

void ZeValueBinding_ByteRange::Load(ZeXMLElement& element)
{
    ZeValueBinding::Load(element);
    // A missing attribute leaves the field as it was, so a layout may give just one end of the
    // range.
    ReadByte(element, "min", m_minimum);
    ReadByte(element, "max", m_maximum);
    int8_t number = 0;
    const bool hasDefault = ReadByte(element, "default", number);
    if (hasDefault)
    {
        m_default = number;
        // The default is bound at once, so a layout without "value" starts from it.
        m_ref.Set(number);
    }
    if (ReadByte(element, "value", number))
    {
        m_ref.Set(number);
        // Without a "default" the loaded value is also what a reset returns to; when both are
        // given they stay separate.
        if (!hasDefault)
            m_default = number;
    }
    // The steps read here do not last: UpdateSteps recomputes them from the range below.
    int8_t fine = 0;
    int8_t coarse = 0;
    if (ReadByte(element, "inc", fine))
        m_fineStep = fine;
    if (ReadByte(element, "maxinc", coarse))
        m_coarseStep = coarse;
    else
        m_coarseStep = std::max(m_fineStep, m_coarseStep);
    const ZeHashedString format(ZeString("format"));
    if (element.HasAttribute(format))
        m_format = element.GetAttribute().ToString();
    // Has to come last, because the bound byte can only be limited once both range ends and the
    // value have been read.
    UpdateSteps();
}

// ================================================================================================
// ZeValueBinding_Char
// ================================================================================================

ZeValueBinding_Char::ZeValueBinding_Char(const ZeValueRef<int8_t>& ref, int8_t minimum, int8_t maximum, int8_t step)
    : ZeSmallIntValue(ref, minimum, maximum, *ref.target)
    , m_step(step)
{
}

// Makes a 0 to 1 binding with a step of 1 on a default-constructed reference; the caller owns it.
std::unique_ptr<ZeValueBinding_Char> ZeValueBinding_Char::CreateUnitFlag()
{
    return std::make_unique<ZeValueBinding_Char>(ZeValueRef<int8_t>(), int8_t{0}, int8_t{1}, int8_t{1});
}

bool ZeValueBinding_Char::IsDefault()
{
    // Compares on and off only: with a default of 1, a stored 3 still counts as the default.
    return (GetValue() != 0) == (m_default != 0);
}

ZeString ZeValueBinding_Char::Text(int8_t value) const
{
    if (m_format.IsEmpty())
        return ZeString::FromInteger(value);
    return ZeFormatter(m_format).AddInteger(value);
}

ZeString ZeValueBinding_Char::GetValueText()
{
    return Text(GetValue());
}

ZeString ZeValueBinding_Char::NormalizedToText(double position)
{
    // Formats the value that the position would give and leaves the bound byte alone.
    return Text(static_cast<int8_t>(ValueAt(position)));
}

bool ZeValueBinding_Char::StepBy(int32_t delta, int32_t)
{
    const int8_t before = GetValue();
    // Four units of delta make one step, and smaller movements still count as one: 3 gives 1, 8
    // gives 2 and -40 gives 10.
    const int32_t magnitude = std::max(1, std::abs(delta) / 4);
    const int32_t sign = delta == 0 ? 0 : (delta < 0 ? -1 : 1);
    // The old byte arithmetic: the product and the sum wrap in 8 bits before the range clamps.
    const auto step = static_cast<int8_t>(static_cast<uint8_t>(magnitude * m_step));
    const auto next = static_cast<int8_t>(static_cast<uint8_t>(before + step * sign));
    m_ref.Set(next);
    // The sum was stored as it came, so the range is applied here, before the change is judged. An
    // unwrapped step past the maximum therefore ends on the maximum.
    Validate();
    return GetValue() != before;
}

// ================================================================================================
// Percentage and logarithmic readings
// ================================================================================================

double ZeValueBinding_PercentPosition::TextToNormalized(const ZeString& text)
{
    // Maps -100..100 linearly onto 0..1, so a typed 50 gives 0.75.
    return 0.005 * text.ToDouble() + 0.5;
}

bool ZeValueBinding_PercentPosition::SetText(const ZeString& text)
{
    return SetNormalized(TextToNormalized(text));
}

double ZeValueBinding_Log2::TextToNormalized(const ZeString& text)
{
    const double number = text.ToDouble();
    // The user types the plain number while the binding holds its base-2 logarithm: 1 gives 0 and
    // 0.5 gives -1. Zero and negative input is raised to 1e-10, about -33.2, to keep the logarithm
    // finite.
    return ValueToNormalized(std::log2(number > 1e-10 ? number : 1e-10));
}

bool ZeValueBinding_Log2::SetText(const ZeString& text)
{
    return SetNormalized(TextToNormalized(text));
}

ZeValueBinding_DoubleLog::ZeValueBinding_DoubleLog(const ZeValueRef<double>& ref, double minimum, double maximum,
                                                   double defaultValue)
    : ZeValueBindingDouble(ref, minimum, maximum, defaultValue)
{
    // While the base constructor runs, virtual calls do not reach this class's UpdateSteps, so the
    // steps and logarithms are set up here.
    UpdateStepsOnly();
    UpdateLogs();
}

// Both ends must be above zero, or the logarithms are not finite and the conversions break down.
// They are kept because the conversions use them on every call.
void ZeValueBinding_DoubleLog::UpdateLogs() noexcept
{
    m_logMinimum = std::log(m_minimum);
    m_logMaximum = std::log(m_maximum);
}

double ZeValueBinding_DoubleLog::ValueToNormalized(double value)
{
    // In a range of 20 to 20000, 200 gives ln(10) / ln(1000), about 0.333. Values below the
    // minimum are raised to it, which also keeps zero out of the logarithm; values above the
    // maximum give a position above 1.
    return (std::log(std::max(value, m_minimum)) - m_logMinimum) / (m_logMaximum - m_logMinimum);
}

double ZeValueBinding_DoubleLog::NormalizedToValue(double position)
{
    // Equal moves multiply the value by equal factors: in a range of 20 to 20000, position 0.5
    // gives about 632.5, the geometric mean of the ends.
    return std::exp(m_logMinimum + position * (m_logMaximum - m_logMinimum));
}

void ZeValueBinding_DoubleLog::NormalizedToValues(double* positions, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        positions[i] = NormalizedToValue(positions[i]);
}

void ZeValueBinding_DoubleLog::NormalizedToValues(float* positions, int32_t count)
{
    // Calculated in double and narrowed only for storing, so the results agree with the
    // single-value conversion to float precision.
    for (int32_t i = 0; i < count; ++i)
        positions[i] = static_cast<float>(NormalizedToValue(positions[i]));
}

bool ZeValueBinding_DoubleLog::StepBy(int32_t delta, int32_t /*accelerationShift*/)
{
    // Equal ends would make ValueToNormalized divide zero by zero.
    const double position = m_minimum == m_maximum ? 0.0 : ValueToNormalized(*m_ref.target);
    // The step is even in position and so proportional in value: in a range of 20 to 20000 one
    // unit of delta changes it by about 0.17 percent.
    return SetValue(NormalizedToValue(std::clamp(position + delta * 0.00025, 0.0, 1.0)));
}

void ZeValueBinding_DoubleLog::UpdateSteps()
{
    ZeValueBindingDouble::UpdateSteps();
    // A range change has to pass through here, since the conversions would otherwise go on using
    // the logarithms of the old ends.
    UpdateLogs();
}

// ---- ZeValueBinding_CenteredSquare ----------------------------------------------------------------

double ZeValueBinding_CenteredSquare::CurveForward(double x) noexcept
{
    // Recentres the position to -1..1 so that the root can be mirrored about the middle: 0.625
    // gives d = 0.25 and a result of 0.75. The lower half negates d first to keep the root real.
    const double d = 2.0 * (x - 0.5);
    return d >= 0.0 ? 0.5 + 0.5 * std::sqrt(d) : 0.5 - 0.5 * std::sqrt(-d);
}

double ZeValueBinding_CenteredSquare::CurveInverse(double x) noexcept
{
    const double d = 2.0 * (x - 0.5);
    // d times its magnitude is a square that keeps its sign, so one formula serves both halves and
    // undoes CurveForward: 0.75 gives d = 0.5 and returns 0.625. The curve is flat around 0.5, so
    // movements there change the result least.
    return 0.5 + 0.5 * d * std::fabs(d);
}

void ZeValueBinding_CenteredSquare::CurveInverseBlock(double* values, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = CurveInverse(values[i]);
}

void ZeValueBinding_CenteredSquare::CurveInverseBlockFloat(float* values, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        // The same formula as CurveInverse in single precision, without converting each element to
        // double and back.
        const float d = 2.0f * (values[i] - 0.5f);
        values[i] = 0.5f + 0.5f * d * std::fabs(d);
    }
}
