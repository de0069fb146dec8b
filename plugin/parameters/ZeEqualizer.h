// ZeEqualizer: the parametric equalizer's bands with their defaults, the band parameters exposed to
// the host, the filter sections built from the bands and the update that tells the listeners.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeLock.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "plugin/parameters/ZeParameter.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeControl;
class ZeEqualizer;
class ZeEqualizerEditor;

/// A decibel value text: "{+0.2} dB" (3 gives "+3.00 dB").
ZeString FormatDecibelValue(double value);

/// The harmonics of a band: a series of further sections above the band's frequency.
struct ZeEqHarmonics
{
    double depth = 0.0;
    int32_t maxCount = 16;
    double interval = 12.0; ///< semitones
    uint8_t enabled[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    uint8_t linear = 0;

    void Reset() noexcept;
};

/// One band of an equalizer. Frequency in log10 Hz (1.30103 = 20 Hz .. 4.30103 = 20 kHz), gain in
/// dB, Q as a bandwidth position 0..1 (shown as Q = 20 - 19.95 v^(1/4)). Plain record owned by its
/// equalizer; written on the GUI thread.
struct ZeEqualizerBand
{
    static constexpr double kDefaultBandwidth = 0.8746168546108434;

    ZeEqualizerBand() { Reset(); }
    /// The band's defaults, keeping frequency, gain and enabled; previous values copied.
    void Reset() noexcept;
    /// The previous values become the current ones.
    void TakePreviousValues() noexcept;

    double frequency = 0.0;
    double gain = 0.0;
    bool enabled = true;
    double q = kDefaultBandwidth;
    int32_t type = 0;
    int32_t slope = 0;
    uint8_t firstChannel = 1;
    uint8_t secondChannel = 1;
    bool muted = false;
    double previousFrequency = 0.0;
    double previousGain = 0.0;
    double previousQ = 0.0;
    double previousFourth = 0.0;
    ZeEqHarmonics harmonics;
};

/// The coefficients of one filter section, H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - c1 z^-1 - c2 z^-2).
struct ZeEqSectionCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;

    static ZeEqSectionCoefficients Of(const ZeBiquad& section) noexcept
    {
        return ZeEqSectionCoefficients{section.b0, section.b1, section.b2, section.c1, section.c2};
    }
};

// The band parameter kinds: their base kind, with the equalizer that they tell about changes (not
// owned; null until set up). A change through either set operation marks the equalizer changed and
// posts its change event; Snapshot also copies every band's values into its previous ones.
#define ZE_BAND_PARAMETER_MEMBERS                                                                      \
public:                                                                                                \
    void ApplyNormalizedValue(double position) override;                                              \
    bool SetNormalizedValue(double position) override;                                                \
    void ApplyTakenNormalizedValue(double position) override;                                         \
    void Snapshot() override;                                                                          \
    ZeEqualizer* equalizer = nullptr;

class ZeBandSwitchParameter : public ZeSwitchParameter
{
    ZE_BAND_PARAMETER_MEMBERS
};
class ZeBandDoubleParameter : public ZeDoubleParameter
{
public:
    explicit ZeBandDoubleParameter(ZeDoubleLaw law = ZeDoubleLaw::Percent)
        : ZeDoubleParameter(law)
    {
    }
    ZE_BAND_PARAMETER_MEMBERS
};
class ZeBandDecibelParameter : public ZeDecibelParameter
{
    ZE_BAND_PARAMETER_MEMBERS
};
class ZeBandVolumeParameter : public ZeVolumeParameter
{
    ZE_BAND_PARAMETER_MEMBERS
};
/// The band's width: 0..1 shown and typed as a Q value, default 0.8746168546108434 (Q 0.71).
class ZeBandWidthParameter : public ZeDoubleParameter
{
public:
    ZeBandWidthParameter();
    ZE_BAND_PARAMETER_MEMBERS
};
class ZeBandChoiceParameter : public ZeChoiceParameter
{
    ZE_BAND_PARAMETER_MEMBERS
};
/// 0..1 with "Auto" at the minimum.
class ZeBandOffDoubleParameter : public ZeOffDoubleParameter
{
public:
    ZeBandOffDoubleParameter();
    ZE_BAND_PARAMETER_MEMBERS
};

#undef ZE_BAND_PARAMETER_MEMBERS

/// The parameter set of one band: Enable, then sixteen parameters, of which the equalizer names and
/// registers Frequency, Gain, Q, Type, Harmonics and Harmonics semitones (the first six).
struct ZeEqualizerBandParameters
{
    ZeEqualizerBandParameters();
    /// Enable first, then the sixteen in member order.
    ZeParameter* Get(int32_t index) noexcept;
    static constexpr int32_t kCount = 17;

    ZeBandSwitchParameter enable;
    ZeBandDoubleParameter frequency{ZeDoubleLaw::Frequency};
    ZeBandDecibelParameter gain;
    ZeBandWidthParameter q;
    ZeBandChoiceParameter type;
    ZeBandDoubleParameter harmonics{ZeDoubleLaw::Percent};
    ZeBandDoubleParameter harmonicsSemitones{ZeDoubleLaw::Plain};
    ZeBandDecibelParameter threshold;
    ZeBandOffDoubleParameter attack;
    ZeBandOffDoubleParameter release;
    ZeBandDoubleParameter rmsLength{ZeDoubleLaw::Time};
    ZeBandDoubleParameter peakHold{ZeDoubleLaw::Time};
    ZeBandVolumeParameter levelGain;
    ZeBandDecibelParameter range;
    ZeBandDoubleParameter linkChannels{ZeDoubleLaw::Percent};
    ZeBandDoubleParameter detectorDelay{ZeDoubleLaw::LinearTime};
    ZeBandDoubleParameter transient{ZeDoubleLaw::Percent};
};

/// A parametric equalizer: bands, one parameter set per band exposed to the host, the filter
/// sections built from the enabled bands, and fixed high- and low-pass cascades with their switches.
/// Owns its bands, parameter sets and sections; the owner plug-in (of the parameters) is not owned.
/// Bands change on the GUI thread; the sections are rebuilt and read under the equalizer's lock.
class ZeEqualizer : public ZeEventReceiver
{
public:
    static constexpr int32_t kBandTypeCount = 10;
    /// "Peak" ... "Notch", then "AllPass", which is not offered.
    static const char* const kBandTypeNames[kBandTypeCount + 1];
    /// By band type: whether the type has a gain, and whether it uses the width.
    static bool TypeHasGain(int32_t type) noexcept;
    static bool TypeUsesWidth(int32_t type) noexcept;

    ZeEqualizer();
    ~ZeEqualizer() override;
    ZeEqualizer(const ZeEqualizer&) = delete;
    ZeEqualizer& operator=(const ZeEqualizer&) = delete;

    /// Brings the band list to the wanted count and gives the bands their defaults (when forced or
    /// when the count changed); the previous values are taken in every case.
    void SetBandCount(bool force);
    void SetWantedBandCount(int32_t count) noexcept { m_wantedBandCount = count; }
    /// Gives the bands the starting layout that SetBandCount gives: three bands a low shelf, a peak
    /// and a high shelf, all off; any other count spread evenly over 20 Hz .. 20 kHz at 0 dB, a low
    /// shelf first and a high shelf last, only the middle band on.
    static void SetDefaultBands(std::vector<std::unique_ptr<ZeEqualizerBand>>& bands);
    int32_t GetBandCount() const noexcept { return static_cast<int32_t>(m_bands.size()); }
    ZeEqualizerBand& GetBand(int32_t index) noexcept { return *m_bands[static_cast<size_t>(index)]; }
    /// One parameter set per band, named with the prefix and the band number, registered in the
    /// owner's parameter list; Enable and Type changes run OnBandParametersChanged.
    void CreateBandParameters(ZeAudioPluginBase* owner, const ZeString& namePrefix);
    int32_t GetParameterSetCount() const noexcept { return static_cast<int32_t>(m_parameterSets.size()); }
    ZeEqualizerBandParameters& GetParameterSet(int32_t index) noexcept
    {
        return *m_parameterSets[static_cast<size_t>(index)];
    }
    /// Copies the parameter sets' values into their bands.
    void ReadBandParameters();

    void SetSampleRate(double rate) noexcept { m_sampleRate = rate; }
    double GetSampleRate() const noexcept { return m_sampleRate; }
    /// Recomputes the filters from the bands (nothing below 1 Hz) and, with notify, fires the
    /// automation event of every named band parameter.
    void UpdateFilters(bool notify);
    /// Refreshes the editor's band rows; nothing without an editor.
    virtual void RefreshBandRows() {}
    /// Writes a band's values into its parameter set (when it has one) without notifying anyone.
    void WriteBandParameters(int32_t index);
    /// The band parameters' change handler: the band values, then the rows.
    void OnBandParametersChanged(ZeParameterEventArgs& args);
    /// The band settings window's value controls changed: the equalizer is marked changed (and its
    /// editor, when there is one, repaints).
    void OnEditorChanged(ZeParameterEventArgs& args);
    /// The band parameters' owner signalling: marks the equalizer changed and posts OnChanged.
    void BandParameterChanged();
    /// Every band's previous values become its current ones.
    void SnapshotBands() noexcept;

    /// The editor graph's texts: the frequency 10^x, and the hint of a point (the frequency, the
    /// same as the nearest note with cents, and the gain y in decibels, one per line).
    static ZeString FrequencyText(double x);
    static ZeString PointHint(double x, double y);

    /// The colour of band i's handle and curve (ten colours, repeating).
    static ZeColor GetBandColor(int32_t index) noexcept;
    /// Sets up the filter section of a band at a sample rate.
    static void SetupBandSection(const ZeEqualizerBand& band, double sampleRate, ZeBiquad& section);
    /// Copies the current sections' coefficients under the lock (what a graph of the response
    /// computes from).
    void CopySections(std::vector<ZeEqSectionCoefficients>& sections);

    /// Creates the editor control ("EqEditor") on the parent and keeps it as the equalizer's editor
    /// (an editor made before is released first). The parent owns the control.
    ZeEqualizerEditor* CreateEditor(ZeControl* parent);
    /// Forgets the editor (which stays with its parent and shows nothing any more).
    void ReleaseEditor() noexcept;
    ZeEqualizerEditor* GetEditor() const noexcept { return m_editor; }

    /// The magnitude of the sections' response at a frequency in Hz (1 without sections).
    double GetMagnitude(double frequencyHz);
    int32_t GetSectionCount() const noexcept { return static_cast<int32_t>(m_sections.size()); }
    ZeLock& GetLock() noexcept { return m_lock; }

    bool IsChanged() const noexcept { return m_changed; }
    void ClearChanged() noexcept { m_changed = false; }
    void SuspendNotification() noexcept { ++m_suspendCount; }
    void ResumeNotification() noexcept { --m_suspendCount; }

    ZeBiquadCascade highPass;
    ZeBiquadCascade lowPass;
    bool highPassEnabled = false;
    bool lowPassEnabled = false;
    /// Posted after a band parameter changed (when it has handlers and notification is not suspended).
    ZeEvent<ZeParameterEventArgs> OnChanged;

protected:
    /// Repaints the editor when there is one.
    void RepaintEditor();
    /// Builds one section per enabled, unmuted band under the lock.
    virtual void RebuildFilters();

    std::vector<std::unique_ptr<ZeEqualizerBand>> m_bands;
    std::vector<std::unique_ptr<ZeEqualizerBandParameters>> m_parameterSets;
    std::vector<std::unique_ptr<ZeBiquad>> m_sections;
    ZeEqualizerEditor* m_editor = nullptr;
    ZeCriticalSectionLock m_lock;
    int32_t m_wantedBandCount = 6;
    double m_sampleRate = 0.0;
    bool m_changed = false;
    int32_t m_suspendCount = 0;
    bool m_writingParameters = false;
};
