// Range parameters of links and controllers with their percent binding, and the value-parameter
// variants that differ only in their binding (square-law percent, phase, two decimals, centred percent).
#pragma once

#include "bindings/ZeValueBindingSpecial.h"
#include "plugin/parameters/ZeParameter.h"

#include <atomic>
#include <cstdint>

class ZeAudioPluginBase;
class ZeLock;
class ZeTargetRangeParameter;

/// A ratio shown and typed as a percentage ("50" is half of the value range). A typed text is read
/// once at a time: a nested or concurrent request gets position 0 instead of re-entering the text
/// conversion. With a lock set, the conversion holds it (ZeException "Could not acquire lock." when
/// it cannot be taken). With a text converter (a range parameter that follows its target), the
/// texts shown and typed are the converter's. The lock and the converter are borrowed. Any thread.
class ZeValueBinding_Percent : public ZeValueBindingPercent
{
public:
    ZeValueBinding_Percent(const ZeValueRef<double>& ref, double minimum = 0.0, double maximum = 1.0);

    /// The position of the typed text: the converter's, else the typed percentage's (clamped to
    /// 0..1; text that is no number counts as 0).
    double TextToNormalized(const ZeString& text) override;
    /// The value at the position of the typed text; marks the value set; true when it changed.
    bool SetText(const ZeString& text) override;
    ZeString GetValueText() override { return NormalizedToText(GetNormalized()); }
    /// The converter's text of a position, else the percentage.
    ZeString NormalizedToText(double position) override;
    /// The percentage of a position, whatever converter is set.
    ZeString PercentText(double position) { return ZeValueBindingPercent::NormalizedToText(position); }
    /// The position of a typed percentage, whatever converter is set.
    double PercentToNormalized(const ZeString& text);
    void SetLock(ZeLock* lock) noexcept { m_lock = lock; }
    void SetTextConverter(ZeTargetRangeParameter* converter) noexcept { m_converter = converter; }

private:
    std::atomic<int32_t> m_busy{0};
    ZeLock* m_lock = nullptr;
    ZeTargetRangeParameter* m_converter = nullptr;
};

/// A percentage on a bipolar square law around the middle of its range: fine near the centre,
/// coarse towards both ends. Steps move the position (2.5e-4 per step), not the value.
class ZeValueBinding_PercentBipolarSquare : public ZeValueBindingPercent
{
public:
    using ZeValueBindingPercent::ZeValueBindingPercent;

    /// position = 0.5 + 0.5 sign(x) sqrt(|x|), x = 2 (normalised value - 0.5).
    double WarpPosition(double position) override;
    /// normalised value = 0.5 + 0.5 sign(x) x^2, x = 2 (position - 0.5).
    double UnwarpPosition(double position) override;
    void UnwarpPositions(double* positions, int32_t count) override;
    void UnwarpPositions(float* positions, int32_t count) override;
    bool StepBy(int32_t delta, int32_t accelerationShift) override;
};

/// A range of a parameter link or a MIDI controller ("Value", "MaxValue", "Range"): a 0..1 value
/// parameter with a percent binding that also writes each value into a target variable (its own
/// value until one is bound; the target is borrowed and must outlive the parameter).
///
/// Once linked (SetLink) it follows its owner's target parameter, the plug-in's host parameter at
/// the owner's target index: a text means what it means to that parameter (NormalizedFromText),
/// and with target texts the texts shown and typed in its controls are that parameter's as well;
/// they are read under the owner's lock when one is set (ZeException "Could not acquire lock."
/// when it cannot be taken).
/// Without a target, or linked to itself, it keeps its own percentages. Plug-in, index and lock are
/// the owner's and must outlive the parameter.
class ZeTargetRangeParameter : public ZeDoubleParameter
{
public:
    ZeTargetRangeParameter();
    ~ZeTargetRangeParameter() override;

    /// With targetTexts the texts shown and typed in the controls are the target's too (a MIDI
    /// controller's ends); without, the controls keep percentages and only the parameter's own
    /// text-to-value goes through the target (a link's ranges, which its editors show as percent).
    void SetLink(ZeAudioPluginBase* plugin, const int32_t* index, bool targetTexts = true) noexcept
    {
        m_plugin = plugin;
        m_targetIndex = index;
        m_targetTexts = targetTexts;
        static_cast<ZeValueBinding_Percent&>(GetDoubleBinding()).SetTextConverter(targetTexts ? this : nullptr);
    }
    void SetLock(ZeLock* lock) noexcept { m_lock = lock; }
    /// The plug-in's host parameter at the owner's target index, or null (no link, or an index
    /// outside the list).
    virtual ZeParameter* GetTarget() const noexcept;
    /// The lock to hold while the target's texts are read (null: none).
    virtual ZeLock* GetTargetLock() const noexcept { return m_lock; }
    /// With target texts the target's text of the parameter's position, else the percentage.
    ZeString GetValueText() override;
    ZeString GetValueTextAt(double position) override;
    /// The target's position for a typed text, else the percentage's.
    double NormalizedFromText(const ZeString& text) override;

    /// The value of the position goes to the parameter and the target; OnValueApplied runs at once.
    bool SetNormalizedValue(double position) override;
    /// Saves (not at the default unless forced) or loads the value; a loaded value reaches the target.
    void Store(ZeStoreContext& context, bool force) override;
    /// Stores the value under a name of its own, with the binding's default as default.
    void StoreNamed(ZeStoreContext& context, const ZeString& name);
    /// Writes the current value into the target and marks it changed.
    void PushToTarget();
    /// Binds the target variable (null: the parameter's own value).
    void BindTarget(double* target) noexcept { m_target = target != nullptr ? target : &m_value; }

    double GetLastWritten() const noexcept { return m_lastWritten; }
    bool IsTargetChanged() const noexcept { return m_targetChanged; }
    void ClearTargetChanged() noexcept { m_targetChanged = false; }

private:
    friend class ZeValueBinding_Percent;
    /// The target's text of a position, or the own percentage; under the lock.
    ZeString TextAt(double position);
    /// The target's position for a text, or the own percentage's; under the lock.
    double PositionOf(const ZeString& text);

    double* m_target = &m_value;
    double m_lastWritten = 0.0;
    bool m_targetChanged = false;
    ZeAudioPluginBase* m_plugin = nullptr;
    const int32_t* m_targetIndex = nullptr;
    ZeLock* m_lock = nullptr;
    bool m_targetTexts = false;
    std::atomic<int32_t> m_textBusy{0};
};

/// A 0..1 percentage on a square-law position (typing 50 gives 0.5 at position about 0.707).
class ZeValueParameter_Quadratic : public ZeDoubleParameter
{
public:
    ZeValueParameter_Quadratic();
};

/// A 0..1 fraction of a cycle shown in degrees.
class ZeValueParameter_Phase : public ZeDoubleParameter
{
public:
    ZeValueParameter_Phase();
};

/// A 0..1 plain value shown with two decimals ("{0.2}"); the preset triggers use it.
class ZeValueParameter_TwoDecimals : public ZeDoubleParameter
{
public:
    ZeValueParameter_TwoDecimals();
};

/// A 0..1 percentage whose bar starts from the middle.
class ZeValueParameter_Double2Centered : public ZeDoubleParameter
{
public:
    ZeValueParameter_Double2Centered();
};

/// A base-2 exponent of a time factor, shown as the factor ("1.00x" at 0, "16.00x" at 4); a typed
/// factor sets the exponent.
class ZeValueParameter_TimeMultiplier : public ZeDoubleParameter
{
public:
    ZeValueParameter_TimeMultiplier();
};

/// A plain value whose top reads as the given word (ZeValueBinding_NamedMaximum).
class ZeValueParameter_NamedMaximum : public ZeDoubleParameter
{
public:
    explicit ZeValueParameter_NamedMaximum(const char* word);
};

/// A 0..1 gate value that reads "On" above 0.5 and "Off" otherwise.
class ZeValueParameter_OnOff : public ZeDoubleParameter
{
public:
    ZeValueParameter_OnOff();
};

/// A value of the instrument globals that also accumulates three values over a block (read by the
/// instrument's voices).
class ZeInstrumentGlobalsParameter : public ZeDoubleParameter
{
public:
    using ZeDoubleParameter::ZeDoubleParameter;

    /// Sets the three accumulated values to 0; answers 0.
    int32_t ResetAccumulators() noexcept
    {
        for (double& accumulated : Accumulated)
            accumulated = 0.0;
        return 0;
    }

    double Accumulated[3] = {};
};
