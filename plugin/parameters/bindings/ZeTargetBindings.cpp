/*
 * Gives bindings texts that are not plain numbers, in two directions: a value or a 0 to 1 position
 * becomes a display text, and for some kinds a typed text becomes a value. GetValueText judges the
 * stored value, while NormalizedToText judges a position that need not be the current one, so the
 * end-of-range kinds test both with the same tolerance. The target kinds send the stored value
 * through its position and then take the text from another binding, or make their own when none is
 * set. There the order matters: the re-entry check comes first, then the lock, then the fetch of
 * the target.
 */
#include "plugin/parameters/bindings/ZeTargetBindings.h"

#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Absolute tolerance, applied alike to values in their own units and to 0 to 1 positions, so an
// end missed by a rounding error still reads as the end. Near 20000 neighbouring doubles lie about
// 3.6e-12 apart, so it spans some 27 of them.
constexpr double kEpsilon = 1e-10;
constexpr double kLn10 = 2.302585092994046;
constexpr double kLn2 = 0.6931471805599453;
// Range ends for a frequency stored as its base-10 logarithm; multiplying by kLn10 and taking exp
// gives back 20 and 20000.
constexpr double kLog10Of20 = 1.3010299956639813;
constexpr double kLog10Of20000 = 4.301029995663981;

// Constructors copy this into their own m_offText, so SetOffText on one binding leaves the others
// alone. ZeValueBinding_OnOff calls it directly and keeps the standard word.
ZeString OffText()
{
    return ZeString("Off");
}
} // namespace

// ================================================================================================
// Off texts
// ================================================================================================

ZeValueBinding_FrequencyOffAtMax::ZeValueBinding_FrequencyOffAtMax(const ZeValueRef<double>& ref, double minimum,
                                                                   double maximum)
    : ZeValueBindingFrequencyLog(ref, minimum, maximum)
    , m_offText(OffText())
{
}

ZeString ZeValueBinding_FrequencyOffAtMax::GetValueText()
{
    // A value above the maximum passes this test too and reads as the off text.
    if (GetMaximum() <= GetValue() + kEpsilon)
        return m_offText;
    return FormatFrequency(GetValue());
}

ZeString ZeValueBinding_FrequencyOffAtMax::NormalizedToText(double position)
{
    // Decided on the position alone, before any conversion, so rounding in the logarithmic mapping
    // cannot hide the off text at the top.
    if (position + kEpsilon >= 1.0)
        return m_offText;
    return FormatFrequency(NormalizedToValue(position));
}

ZeValueBinding_FrequencyOffAtMin::ZeValueBinding_FrequencyOffAtMin(const ZeValueRef<double>& ref, double minimum,
                                                                   double maximum)
    : ZeValueBindingFrequencyLog(ref, minimum, maximum)
    , m_offText(OffText())
{
}

ZeString ZeValueBinding_FrequencyOffAtMin::GetValueText()
{
    if (GetValue() > GetMinimum() + kEpsilon)
        return FormatFrequency(GetValue());
    return m_offText;
}

ZeString ZeValueBinding_FrequencyOffAtMin::NormalizedToText(double position)
{
    if (position > kEpsilon)
        return FormatFrequency(NormalizedToValue(position));
    return m_offText;
}

ZeValueBinding_ValueOffAtMin::ZeValueBinding_ValueOffAtMin(const ZeValueRef<double>& ref, double minimum,
                                                           double maximum, const ZeString& format)
    : ZeValueBindingDouble(ref, minimum, maximum)
    , m_offText(OffText())
{
    SetFormat(format);
}

ZeString ZeValueBinding_ValueOffAtMin::GetValueText()
{
    if (GetValue() <= GetMinimum() + kEpsilon)
        return m_offText;
    return ZeValueBindingDouble::GetValueText();
}

ZeString ZeValueBinding_ValueOffAtMin::NormalizedToText(double position)
{
    if (position > kEpsilon)
        return ZeValueBindingDouble::NormalizedToText(position);
    return m_offText;
}

bool ZeValueBinding_ValueOffAtMin::ParseText(const ZeString& text, double& out)
{
    ZeString trimmed = text;
    trimmed.Trim();
    // Compared with the current off text, so a word set through SetOffText is the one recognised.
    // The minimum returned here is shown as that same word by GetValueText, which makes the round
    // trip consistent.
    if (trimmed.EqualsNoCase(m_offText))
    {
        out = GetMinimum();
        return true;
    }
    // The base gets the text as typed; only the copy was trimmed.
    return ZeValueBindingDouble::ParseText(text, out);
}

ZeValueBinding_TempoOffAtMin::ZeValueBinding_TempoOffAtMin(const ZeValueRef<double>& ref, double minimum,
                                                           double maximum)
    : ZeValueBinding_ValueOffAtMin(ref, minimum, maximum, ZeString("{0} bpm"))
{
}

ZeValueBinding_GainOffAtMin::ZeValueBinding_GainOffAtMin(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBinding_ValueOffAtMin(ref, minimum, maximum, ZeString("{+0.2} dB"))
{
}

ZeValueBinding_PercentOffAtMin::ZeValueBinding_PercentOffAtMin(const ZeValueRef<double>& ref, double minimum,
                                                               double maximum)
    : ZeValueBindingDouble(ref, minimum, maximum)
    , m_offText(OffText())
{
}

ZeString ZeValueBinding_PercentOffAtMin::GetValueText()
{
    if (GetValue() <= GetMinimum() + kEpsilon)
        return m_offText;
    return FormatRatioAsPercent(GetValue());
}

ZeString ZeValueBinding_PercentOffAtMin::NormalizedToText(double position)
{
    if (position <= kEpsilon)
        return m_offText;
    return FormatRatioAsPercent(NormalizedToValue(position));
}

ZeValueBinding_TimeOffAtMax::ZeValueBinding_TimeOffAtMax(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBindingDouble(ref, minimum, maximum)
    , m_offText(OffText())
{
}

ZeString ZeValueBinding_TimeOffAtMax::GetValueText()
{
    if (GetMaximum() <= GetValue() + kEpsilon)
        return m_offText;
    return FormatMilliseconds(GetValue());
}

ZeString ZeValueBinding_TimeOffAtMax::NormalizedToText(double position)
{
    if (position + kEpsilon >= 1.0)
        return m_offText;
    return FormatMilliseconds(NormalizedToValue(position));
}

ZeValueBinding_NamedMaximum::ZeValueBinding_NamedMaximum(const ZeValueRef<double>& ref, double minimum, double maximum,
                                                         const ZeString& word)
    : ZeValueBindingDouble(ref, minimum, maximum)
    , m_word(word)
{
}

ZeString ZeValueBinding_NamedMaximum::GetValueText()
{
    if (GetMaximum() <= GetValue() + kEpsilon)
        return m_word;
    return ZeValueBindingDouble::GetValueText();
}

ZeString ZeValueBinding_NamedMaximum::NormalizedToText(double position)
{
    if (position + kEpsilon >= 1.0)
        return m_word;
    return ZeValueBindingDouble::NormalizedToText(position);
}

bool ZeValueBinding_NamedMaximum::ParseText(const ZeString& text, double& out)
{
    ZeString trimmed = text;
    trimmed.Trim();
    if (trimmed.EqualsNoCase(m_word))
    {
        out = GetMaximum();
        return true;
    }
    return ZeValueBindingDouble::ParseText(text, out);
}

ZeString ZeValueBinding_OnOff::GetValueText()
{
    // Strict comparison: exactly 0.5 reads "Off".
    return GetValue() > 0.5 ? ZeString("On") : OffText();
}

ZeString ZeValueBinding_OnOff::NormalizedToText(double position)
{
    // The threshold applies to the converted value, not to the position, so in a range other than
    // 0 to 1 the switch need not fall at the middle of the travel.
    return NormalizedToValue(position) > 0.5 ? ZeString("On") : OffText();
}

ZeString ZeValueBinding_Multiplier::GetValueText()
{
    return NormalizedToText(GetNormalized());
}

ZeString ZeValueBinding_Multiplier::NormalizedToText(double position)
{
    // 2^v is computed as exp(v ln 2): an exponent of -1 gives exp(-0.6931) = 0.5, shown as
    // "0.50x".
    ZeString text = ZeString::FromDouble(std::exp(NormalizedToValue(position) * kLn2), 2);
    text.AppendChar(u'x');
    return text;
}

bool ZeValueBinding_Multiplier::ParseText(const ZeString& text, double& out)
{
    // The floor keeps the logarithm finite: 0 or a negative number becomes log2(1e-10), about
    // -33.2, while 8 becomes 3. No text is refused.
    out = std::log2(std::max(1e-10, text.ToDouble()));
    return true;
}

// ================================================================================================
// Target bindings
// ================================================================================================

ZeValueBinding_TargetBase::ZeValueBinding_TargetBase(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBindingDouble(ref, minimum, maximum)
{
}

ZeValueBinding* ZeValueBinding_TargetBase::GetTarget()
{
    return nullptr;
}

ZeLock* ZeValueBinding_TargetBase::GetLock()
{
    return nullptr;
}

ZeString ZeValueBinding_TargetBase::GetValueText()
{
    if (GetMinimum() == GetMaximum())
        return NormalizedToText(0.0);
    return NormalizedToText(ValueToNormalized(GetValue()));
}

ZeString ZeValueBinding_TargetBase::NormalizedToText(double position)
{
    // A target may ask this binding for a text again while it makes one (a link pointing back at
    // its own parameter); the second request gets nothing instead of recursing without end.
    ZeReentryGuard busy(m_busy);
    // Checked before the lock is touched, so a nested request returns without trying to take it
    // again.
    if (!busy.IsHeld())
        return ZeString();
    // Declared outside the if so that the lock is held until the function returns, covering both
    // the target's text and OwnText. It is destroyed before busy, so the lock is released first.
    std::optional<ZeLockGuard> guard;
    if (ZeLock* lock = GetLock())
        guard.emplace(*lock, true, 1);
    // Fetched only once the lock is held, so a target exchanged under that same lock cannot change
    // between this read and its use.
    ZeValueBinding* target = GetTarget();
    // The position is handed over unchanged and the target reads it on its own scale; this
    // binding's range matters only for OwnText and for finding the position in GetValueText.
    return target != nullptr ? target->NormalizedToText(position) : OwnText(position);
}

ZeString ZeValueBinding_TargetBase::OwnText(double position)
{
    return FormatRatioAsPercent(NormalizedToValue(position));
}

ZeValueBinding_LinkTarget::ZeValueBinding_LinkTarget(const ZeValueRef<double>& ref)
    : ZeValueBinding_TargetBase(ref, 0.0, 1.0)
{
}

// For derived kinds that store their value in another unit; a target still receives a plain
// position.
ZeValueBinding_LinkTarget::ZeValueBinding_LinkTarget(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBinding_TargetBase(ref, minimum, maximum)
{
}

ZeValueBinding_LockedLogFrequency::ZeValueBinding_LockedLogFrequency(const ZeValueRef<double>& ref)
    : ZeValueBinding_LinkTarget(ref, kLog10Of20, kLog10Of20000)
{
}

ZeString ZeValueBinding_LockedLogFrequency::OwnText(double position)
{
    // Reached only without a target. A stored 3 gives exp(3 x 2.302585) = 1000, formatted as a
    // frequency.
    return FormatFrequency(std::exp(NormalizedToValue(position) * kLn10));
}
