// Value bindings whose texts are not plain numbers: ends of a range shown as "Off", and bindings
// that show the value text of another (target) parameter under that target's lock.
#pragma once

#include "bindings/ZeValueBindingSpecial.h"

#include <atomic>
#include <cstdint>

class ZeLock;

/// A logarithmic frequency (20 Hz .. 20 kHz by default) whose maximum reads as the off text ("Off").
class ZeValueBinding_FrequencyOffAtMax : public ZeValueBindingFrequencyLog
{
public:
    ZeValueBinding_FrequencyOffAtMax(const ZeValueRef<double>& ref, double minimum = 20.0, double maximum = 20000.0);

    /// The off text when maximum <= value + 1e-10, else the frequency.
    ZeString GetValueText() override;
    /// The off text when x + 1e-10 >= 1, else the frequency at x.
    ZeString NormalizedToText(double position) override;
    void SetOffText(const ZeString& text) { m_offText = text; }

private:
    ZeString m_offText;
};

/// A logarithmic frequency whose minimum reads as the off text ("Off").
class ZeValueBinding_FrequencyOffAtMin : public ZeValueBindingFrequencyLog
{
public:
    ZeValueBinding_FrequencyOffAtMin(const ZeValueRef<double>& ref, double minimum = 20.0, double maximum = 20000.0);

    /// The frequency when value > minimum + 1e-10, else the off text.
    ZeString GetValueText() override;
    /// The frequency at x when x > 1e-10, else the off text.
    ZeString NormalizedToText(double position) override;
    void SetOffText(const ZeString& text) { m_offText = text; }

private:
    ZeString m_offText;
};

/// A plain floating value with a format whose minimum reads as the off text ("Off"); the base of
/// the tempo ("{0} bpm") and gain ("{+0.2} dB") kinds.
class ZeValueBinding_ValueOffAtMin : public ZeValueBindingDouble
{
public:
    ZeValueBinding_ValueOffAtMin(const ZeValueRef<double>& ref, double minimum, double maximum, const ZeString& format);

    /// The off text when value <= minimum + 1e-10, else the formatted value.
    ZeString GetValueText() override;
    /// The formatted value at x when x > 1e-10, else the off text.
    ZeString NormalizedToText(double position) override;
    void SetOffText(const ZeString& text) { m_offText = text; }

protected:
    /// The off text (any case, spaces around it) types the minimum.
    bool ParseText(const ZeString& text, double& out) override;

private:
    ZeString m_offText;
};

/// A tempo in beats per minute ("{0} bpm") that reads "Off" at its minimum.
class ZeValueBinding_TempoOffAtMin : public ZeValueBinding_ValueOffAtMin
{
public:
    ZeValueBinding_TempoOffAtMin(const ZeValueRef<double>& ref, double minimum, double maximum);
};

/// A gain in decibels ("{+0.2} dB") that reads "Off" at its minimum.
class ZeValueBinding_GainOffAtMin final : public ZeValueBinding_ValueOffAtMin
{
public:
    ZeValueBinding_GainOffAtMin(const ZeValueRef<double>& ref, double minimum, double maximum);
};

/// A ratio shown as a percentage that reads "Off" at its minimum.
class ZeValueBinding_PercentOffAtMin : public ZeValueBindingDouble
{
public:
    ZeValueBinding_PercentOffAtMin(const ZeValueRef<double>& ref, double minimum, double maximum);
    /// "Off" when value <= minimum + 1e-10, else the percentage.
    ZeString GetValueText() override;
    /// "Off" when x <= 1e-10, else the percentage at x.
    ZeString NormalizedToText(double position) override;

private:
    ZeString m_offText;
};

/// A time in seconds shown in milliseconds that reads "Off" at its maximum.
class ZeValueBinding_TimeOffAtMax : public ZeValueBindingDouble
{
public:
    ZeValueBinding_TimeOffAtMax(const ZeValueRef<double>& ref, double minimum, double maximum);
    /// "Off" when maximum <= value + 1e-10, else the milliseconds.
    ZeString GetValueText() override;
    /// "Off" when x + 1e-10 >= 1, else the milliseconds at x.
    ZeString NormalizedToText(double position) override;

private:
    ZeString m_offText;
};

/// A plain value whose top reads as a word of its own (an initial phase's "Random"): the word when
/// maximum <= value + 1e-10, else the plain number; the word typed sets the maximum.
class ZeValueBinding_NamedMaximum : public ZeValueBindingDouble
{
public:
    ZeValueBinding_NamedMaximum(const ZeValueRef<double>& ref, double minimum, double maximum, const ZeString& word);
    ZeString GetValueText() override;
    ZeString NormalizedToText(double position) override;

protected:
    bool ParseText(const ZeString& text, double& out) override;

private:
    ZeString m_word;
};

/// A value that reads "On" above 0.5 and "Off" otherwise.
class ZeValueBinding_OnOff : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;
    ZeString GetValueText() override;
    ZeString NormalizedToText(double position) override;
};

/// A base-2 exponent shown as the factor it stands for ("4.00x" for 2); a typed factor n reads as
/// the exponent log2(n) (n below 1e-10 as 1e-10).
class ZeValueBinding_Multiplier : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;
    ZeString GetValueText() override;
    ZeString NormalizedToText(double position) override;

protected:
    bool ParseText(const ZeString& text, double& out) override;
};

/// A binding that shows the value texts of a target binding, made under the target's lock.
/// A text request that comes back into the same binding while it makes one (through the target)
/// gets the empty text instead of recursing. Throws ZeException "Could not acquire lock." when the
/// lock cannot be taken at once. The target and the lock are borrowed. Any thread.
class ZeValueBinding_TargetBase : public ZeValueBindingDouble
{
public:
    ZeValueBinding_TargetBase(const ZeValueRef<double>& ref, double minimum, double maximum);

    /// The binding whose texts this one shows; none in the base.
    virtual ZeValueBinding* GetTarget();
    /// The lock to hold while a text is made; none in the base.
    virtual ZeLock* GetLock();

    /// The text at the current value's position (at 0 when the range is empty).
    ZeString GetValueText() override;
    /// The target's text at x, else the binding's own text at x.
    ZeString NormalizedToText(double position) override;

protected:
    /// The text at x when there is no target: the position's value as a percentage.
    virtual ZeString OwnText(double position);

private:
    std::atomic<int32_t> m_busy{0};
};

/// The target binding of a parameter link: target and lock set by whoever owns the link.
class ZeValueBinding_LinkTarget : public ZeValueBinding_TargetBase
{
public:
    explicit ZeValueBinding_LinkTarget(const ZeValueRef<double>& ref);

    ZeValueBinding* GetTarget() override { return m_target; }
    ZeLock* GetLock() override { return m_lock; }
    void SetTarget(ZeValueBinding* target) noexcept { m_target = target; }
    void SetLock(ZeLock* lock) noexcept { m_lock = lock; }

protected:
    ZeValueBinding_LinkTarget(const ZeValueRef<double>& ref, double minimum, double maximum);

private:
    ZeValueBinding* m_target = nullptr;
    ZeLock* m_lock = nullptr;
};

/// A frequency held as its base-10 logarithm (log10 20 .. log10 20000), shown as a frequency, or
/// as the text of a target binding when one is set.
class ZeValueBinding_LockedLogFrequency final : public ZeValueBinding_LinkTarget
{
public:
    explicit ZeValueBinding_LockedLogFrequency(const ZeValueRef<double>& ref);

protected:
    ZeString OwnText(double position) override;
};
