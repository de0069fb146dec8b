/*
 * Converts between normalized positions, values and text for percentage-like parameters, and
 * defines a range parameter that speaks in the terms of another parameter. A percent binding
 * passes text to its converter when it has one and otherwise treats it as a plain percentage. The
 * range parameter looks up its target through the plug-in's records, asks it for texts and
 * positions, and copies its own value into the target storage after a change or a load. Chains of
 * parameters can lead back to the start, so re-entry guards are taken before locks. The
 * constructors at the end choose a binding, a range and a starting value.
 */
#include "plugin/parameters/kinds/ZeRangeParameters.h"

#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/parameters/bindings/ZeTargetBindings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

// ================================================================================================
// ZeValueBinding_Percent
// ================================================================================================

ZeValueBinding_Percent::ZeValueBinding_Percent(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBindingPercent(ref, minimum, maximum)
{
}

double ZeValueBinding_Percent::TextToNormalized(const ZeString& text)
{
    ZeReentryGuard busy(m_busy);
    if (!busy.IsHeld())
        return 0.0;
    std::optional<ZeLockGuard> guard;
    if (m_lock != nullptr)
        guard.emplace(*m_lock, true, 1);
    if (m_converter != nullptr)
        return m_converter->PositionOf(text);
    return PercentToNormalized(text);
}

double ZeValueBinding_Percent::PercentToNormalized(const ZeString& text)
{
    // The typed text is a percentage of the value; ValueToNormalized clamps it into 0..1.
    ZeString copy = text;
    // A decimal comma is accepted as a point: "12,5" becomes 12.5 and then the value 0.125. Text
    // that parses to NaN counts as 0.
    copy.ReplaceChar(u',', u'.');
    const double number = copy.ToDouble();
    return ValueToNormalized(std::isnan(number) ? 0.0 : number * 0.01);
}

ZeString ZeValueBinding_Percent::NormalizedToText(double position)
{
    return m_converter != nullptr ? m_converter->TextAt(position) : PercentText(position);
}

bool ZeValueBinding_Percent::SetText(const ZeString& text)
{
    // Goes through the position, so typed text obeys the converter and the binding's own law and
    // range before it becomes a value.
    return SetValue(NormalizedToValue(TextToNormalized(text)));
}

// ================================================================================================
// ZeValueBinding_PercentBipolarSquare
// ================================================================================================

namespace
{
template <typename T> T BipolarSquare(T position) noexcept
{
    // Squares the distance from the centre and puts the sign back, which squaring would lose.
    // Position 0.75 gives x = 0.5 and the result 0.625; 0.25 gives 0.375. The points 0, 0.5 and 1
    // stay in place, and movement near the centre becomes finer.
    const T x = T(2) * (position - T(0.5));
    return T(0.5) + T(0.5) * (x < T(0) ? -x * x : x * x);
}
} // namespace

// Inverse of BipolarSquare: 0.625 gives x = 0.25, root 0.5 and position 0.75. The root is taken of
// the absolute value, since a negative x would give NaN.
double ZeValueBinding_PercentBipolarSquare::WarpPosition(double position)
{
    const double x = 2.0 * (position - 0.5);
    const double root = std::sqrt(std::fabs(x));
    return 0.5 + 0.5 * (x < 0.0 ? -root : root);
}

double ZeValueBinding_PercentBipolarSquare::UnwarpPosition(double position)
{
    return BipolarSquare(position);
}

void ZeValueBinding_PercentBipolarSquare::UnwarpPositions(double* positions, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        positions[i] = BipolarSquare(positions[i]);
}

void ZeValueBinding_PercentBipolarSquare::UnwarpPositions(float* positions, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        positions[i] = BipolarSquare(positions[i]);
}

bool ZeValueBinding_PercentBipolarSquare::StepBy(int32_t delta, int32_t)
{
    // The same distance along the control wherever the value is.
    const double start = GetMinimum() != GetMaximum() ? GetNormalized() : 0.0;
    // One step is 0.00025 of the travel, so a delta of 40 moves 0.01, and the clamp stops at the
    // ends. An empty range has no meaningful position and starts from 0.
    const double position = std::clamp(start + delta * 2.5e-4, 0.0, 1.0);
    return SetNormalized(position);
}

// ================================================================================================
// ZeTargetRangeParameter
// ================================================================================================

ZeTargetRangeParameter::ZeTargetRangeParameter()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    // The binding refers to m_value itself, so a write through the binding and a read of the
    // member see the same number.
    SetBinding(std::make_unique<ZeValueBinding_Percent>(ZeValueRef<double>(&m_value), 0.0, 1.0));
}

ZeTargetRangeParameter::~ZeTargetRangeParameter() = default;

// Looked up again on each call and not remembered, so a changed index or record takes effect at
// once. Null when the plug-in, the index or the record is absent.
ZeParameter* ZeTargetRangeParameter::GetTarget() const noexcept
{
    if (m_plugin == nullptr || m_targetIndex == nullptr)
        return nullptr;
    const ZeAudioPluginBase::Parameter* record = m_plugin->GetRecord(*m_targetIndex);
    return record != nullptr ? record->parameter : nullptr;
}

ZeString ZeTargetRangeParameter::TextAt(double position)
{
    auto& binding = static_cast<ZeValueBinding_Percent&>(GetDoubleBinding());
    // A target whose text comes back here (a chain of links) gets the empty text, not a recursion.
    const ZeReentryGuard busy(m_textBusy);
    if (!busy.IsHeld())
        return ZeString();
    // Held over both the lookup and the call, so the target is used under the same lock it was
    // found under. A target that is this very parameter is passed over in favour of the plain
    // percentage, because asking it would lead straight back here.
    ZeLockGuard guard(GetTargetLock(), true, 1);
    ZeParameter* target = GetTarget();
    if (target != nullptr && target != this)
        return target->GetValueTextAt(position);
    return binding.PercentText(position);
}

double ZeTargetRangeParameter::PositionOf(const ZeString& text)
{
    auto& binding = static_cast<ZeValueBinding_Percent&>(GetDoubleBinding());
    ZeLockGuard guard(GetTargetLock(), true, 1);
    // Mirrors TextAt: the target interprets the text in its own units, and without a target the
    // text is read as a percentage.
    ZeParameter* target = GetTarget();
    if (target != nullptr && target != this)
        return target->NormalizedFromText(text);
    return binding.PercentToNormalized(text);
}

ZeString ZeTargetRangeParameter::GetValueText()
{
    return GetValueTextAt(GetNormalisedValue());
}

ZeString ZeTargetRangeParameter::GetValueTextAt(double position)
{
    // Without target texts the parameter shows its own percentage and neither looks up the target
    // nor takes its lock.
    if (m_targetTexts)
        return TextAt(position);
    return static_cast<ZeValueBinding_Percent&>(GetDoubleBinding()).PercentText(position);
}

double ZeTargetRangeParameter::NormalizedFromText(const ZeString& text)
{
    return PositionOf(text);
}

bool ZeTargetRangeParameter::SetNormalizedValue(double position)
{
    const double value = m_binding->NormalizedToValue(position);
    // The target receives m_value after SetValue ran, not the local number, so both hold the same
    // result. The applied notification fires even when nothing changed.
    const bool changed = SetValue(value);
    *m_target = m_value;
    FireValueApplied();
    return changed;
}

void ZeTargetRangeParameter::Store(ZeStoreContext& context, bool force)
{
    if (!HasFlag(ZeParameterFlag::Stored))
        return;
    // Remembered before the base class loads, to tell whether the load altered the value. The
    // target is also written when only it differs, which brings it back in line with an unchanged
    // value.
    const double before = m_value;
    ZeDoubleParameter::Store(context, force);
    // The base skips restricted trees; only a load that ran hands the value on.
    if (!context.IsSaving() && (m_value != before || *m_target != m_value))
        PushToTarget();
}

void ZeTargetRangeParameter::StoreNamed(ZeStoreContext& context, const ZeString& name)
{
    // Works on a copy, so saving leaves the parameter and its target untouched. On loading,
    // WriteBoth runs first because PushToTarget copies from m_value.
    double value = m_value;
    StoreAttribute_Double(context, name, value, GetDefault(), GetMinimum(), GetMaximum());
    if (context.IsSaving())
        return;
    WriteBoth(value);
    PushToTarget();
}

void ZeTargetRangeParameter::PushToTarget()
{
    *m_target = m_value;
    // Recorded together with the copy and the flag, so that the last written value matches what
    // the target now holds.
    m_lastWritten = m_value;
    m_targetChanged = true;
}

// ================================================================================================
// Variants
// ================================================================================================

ZeValueParameter_Quadratic::ZeValueParameter_Quadratic()
{
    m_value = 0.0;
    SetBinding(std::make_unique<ZeValueBinding_PercentQuadratic>(ZeValueRef<double>(&m_value), 0.0, 1.0));
}

ZeValueParameter_Phase::ZeValueParameter_Phase()
{
    // The value is set before the binding is attached, so the binding starts out on 0.0, the lower
    // end of its range.
    m_value = 0.0;
    SetBinding(std::make_unique<ZeValueBinding_Phase>(ZeValueRef<double>(&m_value), 0.0, 1.0));
}

ZeValueParameter_TwoDecimals::ZeValueParameter_TwoDecimals()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    m_value = 0.0;
    SetBinding(std::make_unique<ZeValueBindingDouble>(ZeValueRef<double>(&m_value), 0.0, 1.0));
    SetFormat(ZeString("{0.2}"));
}

ZeValueParameter_Double2Centered::ZeValueParameter_Double2Centered()
{
    m_value = 0.0;
    SetBinding(std::make_unique<ZeValueBindingPercent>(ZeValueRef<double>(&m_value), 0.0, 1.0));
    // The reference position is the middle of the travel, while the value itself still starts at
    // 0.0.
    SetReferencePosition(0.5);
}

ZeValueParameter_TimeMultiplier::ZeValueParameter_TimeMultiplier()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    m_value = 0.0;
    // The range is symmetric, so the starting value 0.0 lies in its middle and not at its lower
    // end as in the 0..1 variants.
    SetBinding(std::make_unique<ZeValueBinding_Multiplier>(ZeValueRef<double>(&m_value), -4.0, 4.0));
}

ZeValueParameter_NamedMaximum::ZeValueParameter_NamedMaximum(const char* word)
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    m_value = 0.0;
    // The word is converted to a ZeString here, and the binding is given that string and not the
    // caller's pointer.
    SetBinding(std::make_unique<ZeValueBinding_NamedMaximum>(ZeValueRef<double>(&m_value), 0.0, 1.0,
                                                             ZeString::FromUTF8(word)));
}

ZeValueParameter_OnOff::ZeValueParameter_OnOff()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    // The state is held as a double in 0..1, like the other variants, and not as a bool.
    m_value = 0.0;
    SetBinding(std::make_unique<ZeValueBinding_OnOff>(ZeValueRef<double>(&m_value), 0.0, 1.0));
}
