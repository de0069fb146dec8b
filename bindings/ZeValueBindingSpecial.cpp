#include "bindings/ZeValueBindingSpecial.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "drawing/ZeContent.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZePowerKernels.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace
{
// 10 to the power (dB / 20) as one exponential: ln(10) / 20.
constexpr double kDecibelsToNaturalLog = 0.11512925464970228;
constexpr double kWheelPositionStep = 0.00025;
constexpr double kTinyValue = 1e-10;
// The lowest minimum the logarithmic frequency scale accepts when a layout gives none above zero.
constexpr double kSmallestLogMinimum = 1e-3;

// Percents typed by the user as the ratio they stand for.
double ReadPercent(const ZeString& text) noexcept
{
    return text.ToDouble() * 0.01;
}
} // namespace

// ---- ZeValueBindingStepDouble -------------------------------------------------------------------

ZeValueBindingStepDouble::ZeValueBindingStepDouble(const ZeValueRef<double>& ref)
    : ZeValueBindingDouble(ref, 0.0, 1.0, 0.0)
{
    // The variable starts at the default.
    m_ref.Set(0.0);
    UpdateSteps();
}

bool ZeValueBindingStepDouble::SetStep(double step) noexcept
{
    // A zero, negative or infinite step would make the inverse step infinite or zero and every later
    // validation write NaN or 0 into the variable.
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(1.0 / step))
        return false;
    m_step = step;
    m_inverseStep = 1.0 / step;
    return true;
}

void ZeValueBindingStepDouble::Load(ZeXMLElement& element)
{
    ZeValueBindingDouble::Load(element);
    if (element.HasAttribute("step"))
        SetStep(element.GetAttribute().ToDouble());
}

void ZeValueBindingStepDouble::Validate()
{
    double& value = *m_ref.target;
    const double snapped = std::rint(value * m_inverseStep) * m_step;
    if (std::isfinite(snapped) || std::isnan(value))
    {
        value = snapped;
        m_ref.assigned = true;
    }
    ZeValueBindingDouble::Validate();
}

// ---- Percent, panning, pitch, time, volume ------------------------------------------------------

ZeString ZeValueBindingPercent::FormatValue(double value)
{
    return FormatRatioAsPercent(value);
}

bool ZeValueBindingPercent::ParseText(const ZeString& text, double& out)
{
    out = ReadPercent(text);
    return true;
}

ZeValueBindingPanorama::ZeValueBindingPanorama(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBindingDouble(ref, minimum, maximum)
{
    m_center = 0.5;
}

ZeString ZeValueBindingPanorama::FormatValue(double value)
{
    // Shown at float precision, as the audio side holds the pan.
    return FormatPanning(static_cast<float>(value));
}

bool ZeValueBindingPanorama::ParseText(const ZeString& text, double& out)
{
    out = ReadPercent(text);
    return true;
}

ZeValueBindingPitch::ZeValueBindingPitch(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBindingDouble(ref, minimum, maximum)
{
    m_center = 0.5;
    m_format = "{0;+.02}";
}

ZeString ZeValueBindingPitch::FormatValue(double value)
{
    if (std::fabs(value) < kTinyValue)
        return "0";
    return ZeValueBindingDouble::FormatValue(value);
}

bool ZeValueBindingTime::SetFromPeriod(double periodSeconds)
{
    m_ref.Set(periodSeconds);
    Validate();
    return true;
}

ZeValueBindingTime::TempoPanelFactory ZeValueBindingTime::s_tempoPanelFactory = nullptr;

void ZeValueBindingTime::PrepareEditDialog(ZeControl& dialog)
{
    if (s_tempoPanelFactory)
        s_tempoPanelFactory(dialog);
}

ZeString ZeValueBindingTime::FormatValue(double value)
{
    return FormatMilliseconds(value);
}

bool ZeValueBindingTime::ParseText(const ZeString& text, double& out)
{
    out = text.ToDouble() * 0.001;
    return true;
}

ZeString ZeValueBindingVolume::FormatValue(double value)
{
    return FormatDecibels(value);
}

bool ZeValueBindingVolume::ParseText(const ZeString& text, double& out)
{
    out = std::exp(text.ToDouble() * kDecibelsToNaturalLog);
    return true;
}

// ---- Frequencies --------------------------------------------------------------------------------

ZeValueBindingFrequency::ZeValueBindingFrequency(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBindingDouble(ref, minimum, maximum)
{
    // Whole hertz for the arrows, a hundred for the coarse step; narrow ranges get a hundredth of the range.
    m_fineStep = 1.0;
    m_coarseStep = 100.0;
    if (1.0 > (maximum - minimum) * 0.01)
    {
        m_fineStep = (maximum - minimum) * 0.01;
        m_coarseStep = 10.0 * m_fineStep;
    }
}

bool ZeValueBindingFrequency::StepByWheel(int32_t notches)
{
    const double before = *m_ref.target;
    const double current = m_minimum == m_maximum ? 0.0 : ValueToNormalized(before);
    const double position = std::clamp(current + notches * kWheelPositionStep, 0.0, 1.0);
    m_ref.Set(NormalizedToValue(position));
    Validate();
    return !(*m_ref.target == before);
}

bool ZeValueBindingFrequency::SetFromPeriod(double periodSeconds)
{
    if (!(periodSeconds - kTinyValue > 0.0))
        return false;
    m_ref.Set(1.0 / periodSeconds);
    Validate();
    return true;
}

ZeNotePianoPanelFactory g_notePianoPanelFactory = nullptr;

ZeValueBindingFrequency::NotePanelFactory ZeValueBindingFrequency::s_notePanelFactory = nullptr;

ZeControl* ZeValueBindingFrequency::AddNotePanel(ZeControl& dialog, double minimumHz, double maximumHz)
{
    // Only a range that reaches into the audible band gets the notes.
    if (maximumHz > 20.0 && minimumHz < 20000.0 && s_notePanelFactory)
        return s_notePanelFactory(dialog, minimumHz, maximumHz);
    return nullptr;
}

void ZeValueBindingFrequency::PrepareEditDialog(ZeControl& dialog)
{
    AddNotePanel(dialog, GetMinimum(), GetMaximum());
}

ZeControl* ZeValueBindingFrequency::CreateNotePanel(ZeControl& dialog)
{
    return s_notePanelFactory ? s_notePanelFactory(dialog, 20.0, 20000.0) : nullptr;
}

ZeString ZeValueBindingFrequency::FormatValue(double value)
{
    return FormatFrequency(value);
}

bool ZeValueBindingFrequency::ParseText(const ZeString& text, double& out)
{
    out = ParseFrequency(text);
    return true;
}

ZeValueBindingFrequencyLog::ZeValueBindingFrequencyLog(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBindingFrequency(ref, minimum, maximum)
{
    UpdateSteps();
}

void ZeValueBindingFrequencyLog::UpdateSteps()
{
    if (!(m_minimum > 0.0))
    {
        // The logarithm of a minimum at or below zero is not a number: keep a positive minimum.
        const double fallback = m_maximum > 0.0 ? std::min(kSmallestLogMinimum, m_maximum * 1e-3) : kSmallestLogMinimum;
        m_minimum = fallback;
    }
    ZeValueBindingFrequency::UpdateSteps();
    m_logMinimum = std::log(m_minimum);
    m_logMaximum = std::log(m_maximum);
}

double ZeValueBindingFrequencyLog::ValueToNormalized(double value)
{
    const double span = m_logMaximum - m_logMinimum;
    // An empty or inverted range has no scale: everything sits at the start.
    if (!(span > 0.0) || !std::isfinite(span))
        return 0.0;
    if (std::isnan(value))
        return 1.0;
    return (std::log(std::max(value, m_minimum)) - m_logMinimum) / span;
}

double ZeValueBindingFrequencyLog::NormalizedToValue(double position)
{
    // The logarithm in one fused multiply-add and the exponential kernel, as a block of positions
    // computes it, so that one position and a block give the same frequency to the last bit.
    double value = std::fma(position, m_logMaximum - m_logMinimum, m_logMinimum);
    exponentialDouble(&value, &value, 1);
    return value;
}

void ZeValueBindingFrequencyLog::NormalizedToValues(double* positions, int32_t count)
{
    UnwarpPositions(positions, count);
    scaleOffsetDouble(positions, positions, count, m_logMaximum - m_logMinimum, m_logMinimum);
    exponentialDouble(positions, positions, count);
}

void ZeValueBindingFrequencyLog::NormalizedToValues(float* positions, int32_t count)
{
    UnwarpPositions(positions, count);
    const float logMinimum = static_cast<float>(m_logMinimum);
    const float span = static_cast<float>(m_logMaximum - m_logMinimum);
    scaleOffsetFloat(positions, positions, count, span, logMinimum);
    exponentialFloat(positions, positions, count);
}

bool ZeValueBindingLog10Frequency::SetFromPeriod(double periodSeconds)
{
    if (!(periodSeconds - kTinyValue > 0.0))
        return false;
    m_ref.Set(std::log10(1.0 / periodSeconds));
    Validate();
    return true;
}

void ZeValueBindingLog10Frequency::PrepareEditDialog(ZeControl& dialog)
{
    // Tested on the logarithms themselves: 10 to the power log10(20) comes out a little above 20, and
    // a range that ends exactly at 20 Hz (or starts exactly at 20 kHz) must get no panel.
    if (GetMaximum() > std::log10(20.0) && GetMinimum() < std::log10(20000.0))
        ZeValueBindingFrequency::AddNotePanel(dialog, std::pow(10.0, GetMinimum()), std::pow(10.0, GetMaximum()));
}

ZeString ZeValueBindingLog10Frequency::FormatValue(double value)
{
    return FormatFrequency(std::pow(10.0, value));
}

bool ZeValueBindingLog10Frequency::ParseText(const ZeString& text, double& out)
{
    const double hz = ParseFrequency(text);
    if (!(hz > 0.0))
        return false;
    out = std::log10(hz);
    return true;
}

// ---- Phase, bandwidth and float percent ----------------------------------------------------------

ZeString ZeValueBinding_Phase::FormatValue(double value)
{
    return FormatPhase(value);
}

bool ZeValueBinding_Phase::ParseText(const ZeString& text, double& out)
{
    out = text.ToDouble() * 0.002777777777777778;
    return true;
}

ZeString FormatBandwidth(double value)
{
    const double q = 20.0 - 19.95 * std::pow(value > 0.0 ? value : 0.0, 0.25);
    return ZeFormatter(ZeString::FromUTF8("{0;.2}")).AddDouble(q);
}

ZeValueBinding_BandWidth::ZeValueBinding_BandWidth(const ZeValueRef<double>& ref)
    : ZeValueBindingDoubleExtended(ref, 0.0, 1.0)
{
}

bool ZeValueBinding_BandWidth::ShowsPercent(int32_t type) noexcept
{
    return type >= 16 && type <= 26 && type % 2 == 0;
}

double ZeValueBinding_BandWidth::TextToNormalized(const ZeString& text)
{
    const double q = std::min(text.ToDouble(), 20.0);
    const double d = q - 20.0;
    const double v = d * d * d * d * 6.3128925867042335e-6;
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
}

bool ZeValueBinding_BandWidth::SetText(const ZeString& text)
{
    const double old = GetValue();
    const double v = TextToNormalized(text);
    *m_ref.target = v;
    m_ref.assigned = true;
    return std::fabs(v - old) >= 1e-10;
}

ZeString ZeValueBinding_BandWidth::FormatValue(double value)
{
    const int32_t type = m_descriptor != nullptr ? *m_descriptor : 0;
    return ShowsPercent(type) ? FormatRatioAsPercent(value) : FormatBandwidth(value);
}

ZeString ZeValueBinding_FloatPercent::FormatValue(float value)
{
    return FormatRatioAsPercent(value);
}

bool ZeValueBinding_FloatPercent::ParseText(const ZeString& text, float& out)
{
    out = static_cast<float>(text.ToDouble() * 0.01);
    return true;
}

// ---- Square-law curves --------------------------------------------------------------------------

template <typename Base, bool Clamped> double ZeSquareLawBinding<Base, Clamped>::SquareRoot(double x) noexcept
{
    return std::sqrt(x);
}

template class ZeSquareLawBinding<ZeValueBindingPercent>;
template class ZeSquareLawBinding<ZeValueBindingDouble>;
template class ZeSquareLawBinding<ZeValueBindingInt>;
template class ZeSquareLawBinding<ZeValueBindingTime>;
template class ZeSquareLawBinding<ZeValueBindingVolume>;
template class ZeSquareLawBinding<ZeValueBindingTime, false>;

ZeValueBinding_MillisecondsMinTextSqrt::ZeValueBinding_MillisecondsMinTextSqrt(const ZeValueRef<double>& ref,
                                                                               double minimum, double maximum,
                                                                               const ZeString& minimumText)
    : ZeSquareLawBinding(ref, minimum, maximum)
    , m_minimumText(minimumText)
{
}

ZeString ZeValueBinding_MillisecondsMinTextSqrt::FormatValue(double value)
{
    if (value <= m_minimum + kTinyValue)
        return m_minimumText;
    return ZeSquareLawBinding::FormatValue(value);
}

// ---- Integer bindings with their own texts ------------------------------------------------------

namespace
{
constexpr uint8_t kValueTextFlags = 0x18;

ZeString PowerOfTwoText(const ZeStringT<4>& format, int32_t exponent)
{
    // The exponent modulo 32 as an unsigned shift: never a negative or oversized shift.
    const uint32_t number = 1u << (static_cast<uint32_t>(exponent) & 31u);
    if (!format.IsEmpty())
    {
        try
        {
            ZeFormatter formatter(format);
            formatter.AddUnsigned(number);
            return formatter.GetText();
        }
        catch (const ZeException&)
        {
            // A broken format shows the plain number.
        }
    }
    return ZeString::FromUnsigned(number);
}

// The number of halvings that bring a typed number down to 1: 1000 gives 9; 0 and below give 0.
int32_t ExponentOf(const ZeString& text)
{
    const int32_t number = text.ToInt(10);
    uint32_t n = number > 0 ? static_cast<uint32_t>(number) : 0u;
    int32_t exponent = 0;
    while (n > 1)
    {
        n >>= 1;
        ++exponent;
    }
    return exponent;
}
} // namespace

ZeString ZeValueBinding_PowerOfTwo::FormatValue(int32_t value)
{
    return PowerOfTwoText(m_format, value);
}

ZeString ZeValueBinding_PowerOfTwo::NormalizedToText(double position)
{
    const double exponent = std::rint(position * (static_cast<double>(m_maximum) - m_minimum) + m_minimum);
    return PowerOfTwoText(m_format, std::isfinite(exponent) ? static_cast<int32_t>(std::fmod(exponent, 32.0)) : 0);
}

bool ZeValueBinding_PowerOfTwo::ParseText(const ZeString& text, int32_t& out)
{
    out = ExponentOf(text);
    return true;
}

double ZeValueBinding_PowerOfTwo::TextToNormalized(const ZeString& text)
{
    return ValueToNormalized(ExponentOf(text));
}

ZeValueBinding_IntSpecialValue::ZeValueBinding_IntSpecialValue(const ZeValueRef<int32_t>& ref, int32_t minimum,
                                                               int32_t maximum, int32_t specialValue,
                                                               const ZeString& specialText)
    : ZeValueBindingInt(ref, minimum, maximum)
    , m_specialValue(specialValue)
    , m_specialText(specialText)
{
}

ZeString ZeValueBinding_IntSpecialValue::FormatValue(int32_t value)
{
    if (value == m_specialValue)
        return m_specialText;
    return ZeValueBindingInt::FormatValue(value);
}

ZeContentPtr ZeValueBinding_IntSpecialValue::GetItemContent(int32_t index)
{
    // Items count from the minimum: the special item is the one whose value is the special value.
    if (static_cast<int64_t>(m_minimum) + index == m_specialValue)
        return ZeContentPtr(m_specialText, kValueTextFlags);
    return ZeValueBindingInt::GetItemContent(index);
}

ZeString ZeValueBinding_MIDINote::FormatValue(int32_t value)
{
    if (value < 0)
        return "Off";
    ZeFormatter formatter(ZeString("{0} ({1})"));
    formatter.AddInteger(value).AddString(FormatNoteName(value));
    return formatter.GetText();
}

ZeContentPtr ZeValueBinding_MIDINote::GetItemContent(int32_t index)
{
    return ZeContentPtr(index > 127 ? ZeString("Off") : FormatValue(index), kValueTextFlags);
}

void ZeValueBinding_MIDINote::PrepareEditDialog(ZeControl& dialog)
{
    if (g_notePianoPanelFactory)
        g_notePianoPanelFactory(dialog);
}

bool ze::detail::HasPlainDoubleLaw(const ZeValueBindingDouble& binding) noexcept
{
    const std::type_info& type = typeid(binding);
    return type == typeid(ZeValueBindingDouble) || type == typeid(ZeValueBindingPercent) ||
           type == typeid(ZeValueBindingVolume) || type == typeid(ZeValueBindingPitch) ||
           type == typeid(ZeValueBindingPanorama) || type == typeid(ZeValueBindingTime);
}
