// The special double bindings (snapped values, percent, panning, pitch, time, gain, frequencies) and
// the square-law bindings that give a control finer travel near the bottom of the range.
#pragma once

#include "bindings/ZeValueBinding.h"

#include <algorithm>

/// A double snapped to a step (0.01 by default) on every validation.
class ZeValueBindingStepDouble : public ZeValueBindingDouble
{
public:
    /// Range 0..1, value and default 0, step 0.01.
    explicit ZeValueBindingStepDouble(const ZeValueRef<double>& ref);
    /// Also reads "step"; a step that is not a positive finite number keeps the previous one.
    void Load(ZeXMLElement& element) override;
    void Validate() override;
    /// Sets the snapping step; false (nothing changed) for a step that is not positive and finite.
    bool SetStep(double step) noexcept;
    double GetStep() const noexcept { return m_step; }

protected:
    /// A stepped double over another range that leaves the variable as it is (the step stays 0.01).
    ZeValueBindingStepDouble(const ZeValueRef<double>& ref, double minimum, double maximum, double defaultValue)
        : ZeValueBindingDouble(ref, minimum, maximum, defaultValue)
    {
    }

private:
    double m_step = 0.01;
    double m_inverseStep = 100.0;
};

/// A ratio shown in percent; typed texts are percents.
class ZeValueBindingPercent : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;

protected:
    ZeString FormatValue(double value) override;
    bool ParseText(const ZeString& text, double& out) override;
};

/// -1 (left) .. 1 (right), centred at position 0.5; typed texts are percents.
class ZeValueBindingPanorama : public ZeValueBindingDouble
{
public:
    ZeValueBindingPanorama(const ZeValueRef<double>& ref, double minimum, double maximum);

protected:
    ZeString FormatValue(double value) override;
    bool ParseText(const ZeString& text, double& out) override;
};

/// Semitones, centred, shown with a sign and two decimals; a value near zero shows "0".
class ZeValueBindingPitch : public ZeValueBindingDouble
{
public:
    ZeValueBindingPitch(const ZeValueRef<double>& ref, double minimum, double maximum);

protected:
    ZeString FormatValue(double value) override;
};

/// Seconds shown and typed in milliseconds; a period sets the value directly.
class ZeValueBindingTime : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;
    bool SetFromPeriod(double periodSeconds) override;
    /// Adds the tempo panel (note lengths and tap tempo) to the dialog; the dialog owns it.
    void PrepareEditDialog(ZeControl& dialog) override;

    /// Builds the tempo panel as a child of the dialog; registered by the classes that draw it.
    /// Without one no panel is added.
    using TempoPanelFactory = ZeControl* (*)(ZeControl& dialog);
    static TempoPanelFactory s_tempoPanelFactory;

protected:
    ZeString FormatValue(double value) override;
    bool ParseText(const ZeString& text, double& out) override;
};

/// A linear gain shown and typed in decibels.
class ZeValueBindingVolume : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;

protected:
    ZeString FormatValue(double value) override;
    bool ParseText(const ZeString& text, double& out) override;
};

/// A frequency in Hz ("kHz" typed multiplies by 1000); steps of 1 and 100 Hz when built in code; the
/// wheel moves by positions.
class ZeValueBindingFrequency : public ZeValueBindingDouble
{
public:
    ZeValueBindingFrequency(const ZeValueRef<double>& ref, double minimum, double maximum);
    bool StepByWheel(int32_t notches) override;
    bool SetFromPeriod(double periodSeconds) override;
    /// Adds the note panel to the dialog when the range reaches into 20..20000 Hz (its maximum above
    /// 20 and its minimum below 20000); the dialog owns the panel.
    void PrepareEditDialog(ZeControl& dialog) override;
    /// The note panel for 20..20000 Hz as a child of the dialog; null while no panel is registered.
    ZeControl* CreateNotePanel(ZeControl& dialog);
    /// The note panel for a range in Hz as a child of the dialog, only when the range reaches into
    /// 20..20000 Hz (its maximum above 20 and its minimum below 20000); null otherwise or while no
    /// panel is registered. The dialog owns the panel.
    static ZeControl* AddNotePanel(ZeControl& dialog, double minimumHz, double maximumHz);

    /// Builds the note panel (a piano and note aids) as a child of the dialog for a frequency range;
    /// registered by the classes that draw it. Without one no panel is added.
    using NotePanelFactory = ZeControl* (*)(ZeControl& dialog, double minimum, double maximum);
    static NotePanelFactory s_notePanelFactory;

protected:
    ZeString FormatValue(double value) override;
    bool ParseText(const ZeString& text, double& out) override;
};

/// A frequency on a logarithmic position scale. A minimum that is not positive cannot carry that scale:
/// UpdateSteps then raises it to the smallest positive frequency that keeps the range (1e-3 Hz, or a
/// thousandth of the maximum below that), so positions stay finite.
class ZeValueBindingFrequencyLog : public ZeValueBindingFrequency
{
public:
    ZeValueBindingFrequencyLog(const ZeValueRef<double>& ref, double minimum, double maximum);
    void UpdateSteps() override;
    double ValueToNormalized(double value) override;
    double NormalizedToValue(double position) override;
    void NormalizedToValues(double* positions, int32_t count) override;
    void NormalizedToValues(float* positions, int32_t count) override;

private:
    double m_logMinimum = 0.0;
    double m_logMaximum = 0.0;
};

/// The base-10 logarithm of a frequency on a linear position scale, shown and typed as the
/// frequency. The frequency parameters and the "frequencylog" layout word use it.
class ZeValueBindingLog10Frequency : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;
    bool SetFromPeriod(double periodSeconds) override;
    /// Adds the note panel for 10^minimum .. 10^maximum Hz when that range reaches into 20..20000 Hz.
    void PrepareEditDialog(ZeControl& dialog) override;

protected:
    ZeString FormatValue(double value) override;
    bool ParseText(const ZeString& text, double& out) override;
};

/// A phase held as a fraction of a cycle, shown in degrees with the percentage and typed in degrees.
class ZeValueBinding_Phase : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;

protected:
    ZeString FormatValue(double value) override;
    bool ParseText(const ZeString& text, double& out) override;
};

/// The text of a bandwidth 0 ... 1 as its Q value, 20 - 19.95 x v^(1/4), with two decimals.
ZeString FormatBandwidth(double value);

/// A floating binding with one more pointer: an outside kind whose value decides the binding's
/// texts (for a band width, the type of the equalizer band it binds). Not owned; null at first.
class ZeValueBindingDoubleExtended : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;

    void SetDescriptor(const int32_t* kind) noexcept { m_descriptor = kind; }
    const int32_t* GetDescriptor() const noexcept { return m_descriptor; }

protected:
    const int32_t* m_descriptor = nullptr;
};

/// A bandwidth 0 ... 1 shown and typed as a Q value (20 at 0, 0.05 at 1). Typed Q values above 20
/// count as 20 (the narrowest band) instead of mirroring back into the range. The descriptor is the
/// band's type: the types 16, 18, 20, 22, 24 and 26 show the width as a percentage instead (without
/// a band the type counts as 0).
class ZeValueBinding_BandWidth : public ZeValueBindingDoubleExtended
{
public:
    explicit ZeValueBinding_BandWidth(const ZeValueRef<double>& ref);
    /// Whether a band type shows its width as a percentage.
    static bool ShowsPercent(int32_t type) noexcept;
    /// ((Q - 20) / 19.95)^4 limited to 0 ... 1 (not through the position mapping).
    double TextToNormalized(const ZeString& text) override;
    /// Writes TextToNormalized; true when it moved by 1e-10 or more.
    bool SetText(const ZeString& text) override;

protected:
    ZeString FormatValue(double value) override;
};

/// A float ratio shown and typed in percent.
class ZeValueBinding_FloatPercent : public ZeValueBindingFloat
{
public:
    using ZeValueBindingFloat::ZeValueBindingFloat;

protected:
    ZeString FormatValue(float value) override;
    bool ParseText(const ZeString& text, float& out) override;
};

/// The square-law position curve over any range binding: position = sqrt(linear), value travel grows
/// with the square of the position. Clamped forms take the root of max(0, p).
template <typename Base, bool Clamped = true> class ZeSquareLawBinding : public Base
{
public:
    using Base::Base;
    double WarpPosition(double position) override
    {
        return Clamped ? SquareRoot(position > 0.0 ? position : 0.0) : SquareRoot(position);
    }
    double UnwarpPosition(double position) override { return position * position; }
    void UnwarpPositions(double* positions, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
            positions[i] *= positions[i];
    }
    void UnwarpPositions(float* positions, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
            positions[i] *= positions[i];
    }
    /// Steps of the clamped curves move the position, not the value, so that a step travels the
    /// same distance along the control wherever the value is (an empty range steps from position 0).
    bool StepBy(int32_t delta, int32_t accelerationShift) override
    {
        if constexpr (!Clamped)
            return Base::StepBy(delta, accelerationShift);
        const double start = this->GetMinimum() != this->GetMaximum() ? this->GetNormalized() : 0.0;
        const double position = std::clamp(start + delta * 2.5e-4, 0.0, 1.0);
        return this->SetNormalized(position);
    }

private:
    static double SquareRoot(double x) noexcept;
};

extern template class ZeSquareLawBinding<ZeValueBindingPercent>;
extern template class ZeSquareLawBinding<ZeValueBindingDouble>;
extern template class ZeSquareLawBinding<ZeValueBindingInt>;
extern template class ZeSquareLawBinding<ZeValueBindingTime>;
extern template class ZeSquareLawBinding<ZeValueBindingVolume>;
extern template class ZeSquareLawBinding<ZeValueBindingTime, false>;

class ZeValueBinding_PercentQuadratic final : public ZeSquareLawBinding<ZeValueBindingPercent>
{
public:
    using ZeSquareLawBinding::ZeSquareLawBinding;
};
class ZeValueBinding_DoubleQuadratic final : public ZeSquareLawBinding<ZeValueBindingDouble>
{
public:
    using ZeSquareLawBinding::ZeSquareLawBinding;
};
class ZeValueBinding_IntRangeQuadratic final : public ZeSquareLawBinding<ZeValueBindingInt>
{
public:
    using ZeSquareLawBinding::ZeSquareLawBinding;
};
class ZeValueBinding_MillisecondsQuadratic final : public ZeSquareLawBinding<ZeValueBindingTime>
{
public:
    using ZeSquareLawBinding::ZeSquareLawBinding;
};
class ZeValueBinding_DecibelsQuadratic final : public ZeSquareLawBinding<ZeValueBindingVolume>
{
public:
    using ZeSquareLawBinding::ZeSquareLawBinding;
};
class ZeValueBinding_MillisecondsSqrt final : public ZeSquareLawBinding<ZeValueBindingTime, false>
{
public:
    using ZeSquareLawBinding::ZeSquareLawBinding;
};

/// Milliseconds on the square-law curve, with a fixed text ("Off") at the bottom of the range.
class ZeValueBinding_MillisecondsMinTextSqrt final : public ZeSquareLawBinding<ZeValueBindingTime, false>
{
public:
    ZeValueBinding_MillisecondsMinTextSqrt(const ZeValueRef<double>& ref, double minimum, double maximum,
                                           const ZeString& minimumText);

protected:
    ZeString FormatValue(double value) override;

private:
    ZeString m_minimumText;
};

/// An integer exponent shown as the power of two it stands for ("512", or through the format "{0}x");
/// typed numbers are read back to their exponent (1000 gives 9).
class ZeValueBinding_PowerOfTwo : public ZeValueBindingInt
{
public:
    using ZeValueBindingInt::ZeValueBindingInt;

    ZeString NormalizedToText(double position) override;
    double TextToNormalized(const ZeString& text) override;

protected:
    ZeString FormatValue(int32_t value) override;
    bool ParseText(const ZeString& text, int32_t& out) override;
};

/// An integer range with one value shown by a text of its own ("Off").
class ZeValueBinding_IntSpecialValue : public ZeValueBindingInt
{
public:
    ZeValueBinding_IntSpecialValue(const ZeValueRef<int32_t>& ref, int32_t minimum, int32_t maximum,
                                   int32_t specialValue, const ZeString& specialText);
    /// The special text for the item whose value is the special value; else the item's number.
    ZeContentPtr GetItemContent(int32_t index) override;

protected:
    ZeString FormatValue(int32_t value) override;

private:
    int32_t m_specialValue;
    ZeString m_specialText;
};

/// Builds the piano-only note panel of the integer note bindings ("NoteToFrequency" with a "Piano" whose
/// keys type their note number) as a child of an entry dialog; registered by the classes that draw it.
/// Without one no panel is added. The dialog owns the panel.
using ZeNotePianoPanelFactory = ZeControl* (*)(ZeControl& dialog);
extern ZeNotePianoPanelFactory g_notePianoPanelFactory;

/// A MIDI note number shown as "60 (C4)"; negative values show "Off".
class ZeValueBinding_MIDINote : public ZeValueBindingInt
{
public:
    using ZeValueBindingInt::ZeValueBindingInt;
    /// "Off" outside 0..127, else the note text of the index.
    ZeContentPtr GetItemContent(int32_t index) override;
    /// Adds the piano-only note panel (g_notePianoPanelFactory) to the entry dialog; nothing while
    /// no panel is registered. The dialog owns the panel.
    void PrepareEditDialog(ZeControl& dialog) override;

protected:
    ZeString FormatValue(int32_t value) override;
};

namespace ze::detail
{
/// True for the double binding classes that keep the plain law: the normalised position is the
/// value's place in the range, clamped to 0..1, and the validation is the clamp into the range
/// (ZeValueBindingDouble itself and the special classes that override only texts, dialogs and
/// periods: percent, volume, pitch, panorama, time). Derived classes of these do not count.
bool HasPlainDoubleLaw(const ZeValueBindingDouble& binding) noexcept;
} // namespace ze::detail
