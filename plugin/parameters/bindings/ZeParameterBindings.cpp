/*
 * Converts times, gains and detector speeds between stored value, control position and text. Times
 * follow a fourth-power law, so positions are warped on the way in and unwarped on the way out,
 * and fine steps are made on the position. Gains are held as the square root of the amplitude, and
 * speeds as an index into a table of eight names.
 */
#include "plugin/parameters/bindings/ZeParameterBindings.h"

#include "core/numeric/ZeNumericHelpers.h"
#include "core/text/format/ZeValueText.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZePowerKernels.h"
#include "plugin/parameters/ZeParameterKeywords.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
double FourthPower(double x) noexcept
{
    const double square = x * x;
    return square * square;
}
} // namespace

double ZeValueBinding_TimeQuartic::WarpPosition(double position)
{
    // Fourth root, the inverse of UnwarpPosition. Negative positions count as 0, since their root
    // would be NaN.
    return std::pow(position > 0.0 ? position : 0.0, 0.25);
}

double ZeValueBinding_TimeQuartic::UnwarpPosition(double position)
{
    // Half way up the control gives 0.0625, which is 0.625 s in a range of 0 to 10 s.
    return FourthPower(position);
}

void ZeValueBinding_TimeQuartic::UnwarpPositions(double* positions, int32_t count)
{
    // Source and destination are the same buffer, so the positions are replaced in place.
    raiseToFourthDouble(positions, positions, count);
}

void ZeValueBinding_TimeQuartic::UnwarpPositions(float* positions, int32_t count)
{
    raiseToFourthFloat(positions, positions, count);
}

bool ZeValueBinding_TimeQuartic::StepFine(int32_t ticks)
{
    // With equal ends there is no width to divide by, so stepping starts from position 0.
    double p = m_minimum != m_maximum ? ValueToNormalized(GetValue()) : 0.0;
    p += ticks * 2.5e-4;
    if (p < 0.0)
        p = 0.0;
    if (p > 1.0)
        p = 1.0;
    return WriteAndValidate(NormalizedToValue(p));
}

bool ZeValueBinding_TimeQuartic::StepBy(int32_t delta, int32_t accelerationShift)
{
    (void)accelerationShift;
    return StepFine(delta);
}

ZeValueBinding_TimeQuarticOff::ZeValueBinding_TimeQuarticOff(const ZeValueRef<double>& ref, double minimum,
                                                             double maximum)
    : ZeValueBinding_TimeQuartic(ref, minimum, maximum)
    , m_minimumText("Off")
{
}

ZeString ZeValueBinding_TimeQuarticOff::NormalizedToText(double position)
{
    if (position <= 1e-10)
        return m_minimumText;
    return ZeValueBinding_TimeQuartic::NormalizedToText(position);
}

ZeString ZeValueBinding_TimeQuarticOff::FormatValue(double value)
{
    // The margin here is on the value, in seconds, while NormalizedToText applies its own to the
    // position. The negated test also shows the minimum text for NaN.
    if (!(value > m_minimum + 1e-10))
        return m_minimumText;
    return ZeValueBinding_TimeQuartic::FormatValue(value);
}

ZeString ZeValueBinding_SquaredGain::FormatValue(double value)
{
    // A stored 0.5 is the amplitude 0.25, which reads about -12.04 dB.
    return FormatDecibels(value * value);
}

// Inverse of FormatValue: -12.04 dB gives the amplitude 0.25 and so the value 0.5.
bool ZeValueBinding_SquaredGain::ParseText(const ZeString& text, double& out)
{
    // 10^(dB / 20) through the natural exponential, then the root that the value holds.
    out = std::sqrt(std::exp(text.ToDouble() * 0.11512925464970228));
    return true;
}

ZeValueBinding_Speed::ZeValueBinding_Speed(const ZeValueRef<int32_t>& ref)
    : ZeValueBinding_NameList(ref, kSpeedNames, 8)
{
}

ZeString ZeValueBinding_Speed::NormalizedToText(double position)
{
    // Each name covers an eighth of the travel. Position 1 gives 7.5, which the upper bound holds
    // at 7, the last index of the table.
    const int32_t index = ZeRoundIntoRange(position * 8.0 - 0.5, 0.0, 7.0);
    return ZeString::FromUTF8(kSpeedNames[index]);
}

bool ZeValueBinding_Speed::SetText(const ZeString& text)
{
    const int32_t index = ParseSpeed(text);
    // Marked as assigned before the comparison, so typing the speed already in use still counts as
    // an assignment although false is returned.
    m_ref.assigned = true;
    if (index == *m_ref.target)
        return false;
    *m_ref.target = index;
    return true;
}

double ZeValueBinding_Speed::TextToNormalized(const ZeString& text)
{
    return ParseSpeed(text);
}

void ZeValueBinding_Speed::Load(ZeXMLElement& element)
{
    // Calls the root class's Load and not the name list's, because the default and value are read
    // here in their own forms.
    ZeValueBinding::Load(element);
    bool hasDefault = false;
    if (element.HasAttribute(ZeHashedString(ZeString("default"))))
    {
        m_default = ParseSpeed(element.GetAttribute().ToString());
        // The default is bound first, so that a layout without "value" starts from it; a "value"
        // read below replaces it.
        m_ref.Set(m_default);
        hasDefault = true;
    }
    bool hasValue = false;
    if (element.HasAttribute(ZeHashedString(ZeString("value"))))
    {
        // Widened first: a stored number past 32 bits ends at the last speed instead of wrapping.
        m_ref.Set(static_cast<int32_t>(std::clamp<int64_t>(element.GetAttribute().ToInt64(), INT32_MIN, INT32_MAX)));
        hasValue = true;
    }
    Validate();
    // The value stands in for a missing default only once it is bounded to a speed, so that a
    // reset of a damaged layout lands on a speed the binding reads as its default.
    if (hasValue && !hasDefault)
        m_default = *m_ref.target;
}
