// Value bindings of the parameter kinds: fourth-power time (with an off text) and square-law gain.
#pragma once

#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"

/// Seconds on a fourth-power position law (value = min + (max - min) x^4), shown in milliseconds.
/// Fine steps move the position, not the value, by 2.5e-4 per tick.
class ZeValueBinding_TimeQuartic : public ZeValueBindingTime
{
public:
    using ZeValueBindingTime::ZeValueBindingTime;

    double WarpPosition(double position) override;
    double UnwarpPosition(double position) override;
    void UnwarpPositions(double* positions, int32_t count) override;
    void UnwarpPositions(float* positions, int32_t count) override;
    /// Moves the position by ticks x 2.5e-4 (clamped to 0..1); true when the value changed.
    bool StepFine(int32_t ticks);
    /// The controls' fine steps go through StepFine: an even step in value would jump across
    /// the short times at the bottom of the law. The acceleration shift is not used.
    bool StepBy(int32_t delta, int32_t accelerationShift) override;
};

/// A fourth-power time whose minimum shows a text of its own ("Off" at first).
class ZeValueBinding_TimeQuarticOff : public ZeValueBinding_TimeQuartic
{
public:
    ZeValueBinding_TimeQuarticOff(const ZeValueRef<double>& ref, double minimum, double maximum);

    ZeString NormalizedToText(double position) override;
    void SetMinimumText(const ZeString& text) { m_minimumText = text; }
    const ZeString& GetMinimumText() const noexcept { return m_minimumText; }

protected:
    ZeString FormatValue(double value) override;

private:
    ZeString m_minimumText;
};

/// A linear value v standing for the amplitude v squared, shown and typed in decibels.
class ZeValueBinding_SquaredGain : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;

protected:
    ZeString FormatValue(double value) override;
    bool ParseText(const ZeString& text, double& out) override;
};

/// A detector speed: an index 0..7 over the speed names "Slowest" ... "Custom (logarithmic)".
/// Typed texts are speed names (anything else gives "Fast"); a layout gives "default" as a name.
class ZeValueBinding_Speed : public ZeValueBinding_NameList
{
public:
    explicit ZeValueBinding_Speed(const ZeValueRef<int32_t>& ref);

    ZeString NormalizedToText(double position) override;
    bool SetText(const ZeString& text) override;
    /// The index itself (not a position), as the stored settings keep it.
    double TextToNormalized(const ZeString& text) override;
    /// The id, then "default" (a speed name) and "value" (an index).
    void Load(ZeXMLElement& element) override;
};
