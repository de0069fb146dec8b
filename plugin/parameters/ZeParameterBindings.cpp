/*
 * Maps values to control positions and texts for a fourth-power time scale and for a gain held as
 * its square root. On 0..1 the fourth root and the fourth power undo each other, so the single and
 * block forms must keep the same exponent. The variant with a text for its minimum changes only
 * the wording there, not the mapping.
 */
#include "plugin/parameters/ZeParameterBindings.h"

#include "core/ZeValueText.h"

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
    // std::pow of a negative base with exponent 0.25 is NaN, hence the clamp first; 0.0625 gives
    // 0.5.
    return std::pow(position > 0.0 ? position : 0.0, 0.25);
}

double ZeValueBinding_TimeQuartic::UnwarpPosition(double position)
{
    return FourthPower(position);
}

void ZeValueBinding_TimeQuartic::UnwarpPositions(double* positions, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        positions[i] = FourthPower(positions[i]);
}

void ZeValueBinding_TimeQuartic::UnwarpPositions(float* positions, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float square = positions[i] * positions[i];
        positions[i] = square * square;
    }
}

bool ZeValueBinding_TimeQuartic::StepFine(int32_t ticks)
{
    // Equal limits leave no span to place the value in, so stepping starts at 0. 4000 ticks cross
    // the whole range.
    double p = m_minimum != m_maximum ? ValueToNormalized(GetValue()) : 0.0;
    p += ticks * 2.5e-4;
    if (p < 0.0)
        p = 0.0;
    if (p > 1.0)
        p = 1.0;
    return WriteAndValidate(NormalizedToValue(p));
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
    // The negated test also sends NaN to the minimum's text.
    if (!(value > m_minimum + 1e-10))
        return m_minimumText;
    return ZeValueBinding_TimeQuartic::FormatValue(value);
}

ZeString ZeValueBinding_SquaredGain::FormatValue(double value)
{
    return FormatDecibels(value * value);
}

// For -12 dB the gain is exp(-1.3816) = 0.2512 and out is 0.5012, which FormatValue squares back
// to 0.2512.
bool ZeValueBinding_SquaredGain::ParseText(const ZeString& text, double& out)
{
    // 10^(dB / 20) through the natural exponential, then the root that the value holds.
    out = std::sqrt(std::exp(text.ToDouble() * 0.11512925464970228));
    return true;
}
