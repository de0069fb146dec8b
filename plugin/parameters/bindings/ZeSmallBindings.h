// Small value bindings of the settings pop-ups: a signed byte (mostly an on/off value) with an
// optional typing pattern, the typed-text readings of a percentage and a base-2 logarithm, and the
// centred square-law gain of the ambisonics channels.
#pragma once

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingSpecial.h"

#include <cstdint>
#include <memory>

/// A signed byte between a minimum and a maximum. Typed texts are read through the value pattern
/// when there is one (exactly one argument, a signed byte); without one, a text counts as 1 when it
/// is not empty and does not begin with '0', else 0 (so "yes" is on and "0" off). Fine step:
/// max(1, trunc((maximum - minimum) x 2.5e-4)); coarse step ten fine steps. The byte is clamped into
/// the range by every write. GUI thread.
class ZeSmallIntValue : public ZeValueBinding
{
public:
    ZeSmallIntValue(const ZeValueRef<int8_t>& ref, int8_t minimum, int8_t maximum, int8_t defaultValue);

    /// Sets the byte from a text (unaccepted texts change nothing).
    void SetValueString(const ZeString& text) override;
    ZeString GetValueString() override;
    bool ResetToDefault() override;
    bool IsDefault() override;
    ZeString GetValueText() override;
    /// False and nothing changed for a text the pattern does not accept.
    bool SetText(const ZeString& text) override;
    void Validate() override;
    /// Moves by min(coarse step, fine step x 2^shift) in the direction's sign.
    bool StepBy(int32_t delta, int32_t accelerationShift) override;
    double GetNormalized() override;
    bool SetNormalized(double position) override;
    ZeString NormalizedToText(double position) override;
    /// The position of the typed value; 0 for a text that is not accepted.
    double TextToNormalized(const ZeString& text) override;
    int32_t GetCount() override;

    void SetPattern(const ZeString& pattern) { m_pattern = pattern; }
    int8_t GetValue() const noexcept { return *m_ref.target; }
    bool IsAssigned() const noexcept { return m_ref.assigned; }
    int32_t GetFineStep() const noexcept { return m_fineStep; }

protected:
    /// Clamps the value into the range (maximum first), then fine = max(1, trunc(range x 2.5e-4)) and
    /// coarse = ten fine steps.
    void UpdateSteps();

    /// The byte a text stands for; false when the pattern does not accept the text.
    bool Parse(const ZeString& text, int8_t& out) const;
    double ToPosition(int32_t value) const noexcept;
    int32_t FromPosition(double position) const noexcept;
    /// Writes the clamped value (marks it set); true when it changed.
    bool Write(int32_t value);

    /// The value at a position: rint(minimum + x (maximum - minimum)) within the range.
    int32_t ValueAt(double position) const noexcept { return FromPosition(position); }

    ZeValueRef<int8_t> m_ref;
    int8_t m_minimum;
    int8_t m_maximum;
    int8_t m_default;
    int32_t m_fineStep;
    int32_t m_coarseStep;
    ZeString m_pattern;
};

/// The byte range of the value editors, loaded from a layout: "min", "max", "default", "value",
/// "inc", "maxinc" and "format" (numbers keep their low 8 bits); the steps are recomputed from the
/// range afterwards.
class ZeValueBinding_ByteRange : public ZeSmallIntValue
{
public:
    using ZeSmallIntValue::ZeSmallIntValue;
    void Load(ZeXMLElement& element) override;
    int8_t GetMinimum() const noexcept { return m_minimum; }
    int8_t GetMaximum() const noexcept { return m_maximum; }
    int8_t GetDefault() const noexcept { return m_default; }
    int32_t GetCoarseStep() const noexcept { return m_coarseStep; }
    const ZeString& GetFormat() const noexcept { return m_format; }

private:
    ZeString m_format;
};

/// A signed byte of the tool windows with an 8-bit step: shown through its format (one integer
/// argument) or in decimal; a step of count d moves by max(1, |d| / 4) steps in d's direction,
/// computed in 8 bits (two's complement), then clamped into the range.
class ZeValueBinding_Char : public ZeSmallIntValue
{
public:
    ZeValueBinding_Char(const ZeValueRef<int8_t>& ref, int8_t minimum, int8_t maximum, int8_t step);
    /// An on/off flag held in the binding itself (initially 0; range 0 to 1, step 1): the value of
    /// the custom GUI controls whose state is their own press, not a multiparameter's value (the
    /// note button, the switch of a trigger). The caller owns the binding.
    static std::unique_ptr<ZeValueBinding_Char> CreateUnitFlag();

    ZeString GetValueText() override;
    ZeString NormalizedToText(double position) override;
    bool StepBy(int32_t delta, int32_t accelerationShift) override;
    /// True when the byte and the default agree as truth values (both zero or both non-zero), so a
    /// flag set to any non-zero value is at a default of 1.
    bool IsDefault() override;
    void SetFormat(const ZeString& format) { m_format = format; }

private:
    ZeString Text(int8_t value) const;

    int8_t m_step;
    ZeString m_format;
};

/// A 0..1 position typed as a percentage from -100 (position 0) through 0 (0.5) to 100 (1).
class ZeValueBinding_PercentPosition : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;
    double TextToNormalized(const ZeString& text) override;
    bool SetText(const ZeString& text) override;
};

/// A floating value on a logarithmic scale: position (ln v - ln minimum) / (ln maximum - ln minimum),
/// values below the minimum at position 0. The range must be positive. GUI thread.
class ZeValueBinding_DoubleLog : public ZeValueBindingDouble
{
public:
    ZeValueBinding_DoubleLog(const ZeValueRef<double>& ref, double minimum, double maximum, double defaultValue);

    double ValueToNormalized(double value) override;
    double NormalizedToValue(double position) override;
    void NormalizedToValues(double* positions, int32_t count) override;
    void NormalizedToValues(float* positions, int32_t count) override;
    /// Moves the position (0 for an empty range) by delta fine steps of 0.00025, kept inside 0..1.
    bool StepBy(int32_t delta, int32_t accelerationShift) override;
    void UpdateSteps() override;

private:
    void UpdateLogs() noexcept;

    double m_logMinimum = 0.0;
    double m_logMaximum = 0.0;
};

/// A value that is the base-2 logarithm of what the user reads and types; typed numbers below
/// 1e-10 (zero and negatives) count as 1e-10.
class ZeValueBinding_Log2 : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;
    double TextToNormalized(const ZeString& text) override;
    bool SetText(const ZeString& text) override;
};

/// A gain shown and typed in decibels on a square law centred on the middle of its range: with
/// d = 2 (x - 0.5) of the linear position x, the knob stands at 0.5 + 0.5 sqrt(d) (0.5 - 0.5 sqrt(-d)
/// below the middle), so the travel is finest around the middle value (0 dB over 0..2) and coarsest
/// at both ends. The ends and the middle map onto themselves. GUI thread.
class ZeValueBinding_CenteredSquare final : public ZeValueBindingVolume
{
public:
    using ZeValueBindingVolume::ZeValueBindingVolume;

    /// The knob position of a linear position.
    static double CurveForward(double x) noexcept;
    /// The linear position of a knob position: 0.5 + 0.5 d |d|.
    static double CurveInverse(double x) noexcept;
    static void CurveInverseBlock(double* values, int32_t count) noexcept;
    static void CurveInverseBlockFloat(float* values, int32_t count) noexcept;

    double WarpPosition(double position) override { return CurveForward(position); }
    double UnwarpPosition(double position) override { return CurveInverse(position); }
    void UnwarpPositions(double* positions, int32_t count) override { CurveInverseBlock(positions, count); }
    void UnwarpPositions(float* positions, int32_t count) override { CurveInverseBlockFloat(positions, count); }
};
