// ZeEqualizer: the parametric equalizer's bands with their defaults, the band parameters exposed to
// the host, the filter sections built from the bands, the update that tells the listeners, and its
// stored settings (points, areas, auto-listen, the side chain's filters) as a level detector's
// side-chain equalizer.
#pragma once

#include "core/ZeColor.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "dsp/dynamics/ZeSideChainEqualizer.h"
#include "dsp/dynamics/ZeSideChainFilter.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "plugin/parameters/ZeParameter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ZeEqualizer;
class ZeXMLElement;
struct ZeStoreContext;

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

/// A point of the equalizer graph: the frequency (X, log10 Hz), the gain (Y, dB) and whether it is
/// active.
class ZeEqPoint
{
public:
    virtual ~ZeEqPoint() = default;
    /// The point's own keys of a "point" element ("X", "Y", "Enabled"; defaults 0, 0, true).
    virtual void Store(ZeStoreContext& context);

    double frequency = 0.0;
    double gain = 0.0;
    bool enabled = true;
};

/// One band of an equalizer. Frequency in log10 Hz (1.30103 = 20 Hz .. 4.30103 = 20 kHz), gain in
/// dB, Q as a bandwidth position 0..1 (shown and stored as Q = 20 - 19.95 v^(1/4)). Owned by its
/// equalizer; written on the GUI thread. The harmonic items are kept as the "Item" elements they
/// were read from (copied with the band).
/// A press on a band's handle or on one of its markers, as the band tells its listeners: the band,
/// where the press was (editor coordinates) and the modifier byte of the press.
struct ZeEqBandPressArgs
{
    int32_t band = -1;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t modifiers = 0;
};

class ZeEqualizerBand : public ZeEqPoint
{
public:
    static constexpr double kDefaultBandwidth = 0.8746168546108434;

    ZeEqualizerBand();
    ZeEqualizerBand(const ZeEqualizerBand& other);
    ZeEqualizerBand& operator=(const ZeEqualizerBand& other);
    ~ZeEqualizerBand() override;

    /// The band's defaults, keeping frequency, gain and enabled; previous values copied.
    void Reset() noexcept;
    /// The stored format's defaults: Reset, the point at 0 and 0 dB, enabled, no harmonic items.
    void ResetStored() noexcept;
    /// The previous values become the current ones.
    void TakePreviousValues() noexcept;
    /// One "point" element: the point's keys, then "q", "type", "Order", the harmonics, "L", "R",
    /// "Mute" and the "Harmonics" list.
    void Store(ZeStoreContext& context) override;

    double q = kDefaultBandwidth;
    int32_t type = 0;
    int32_t slope = 0; ///< the filter order, stored as "Order"
    uint8_t firstChannel = 1;
    uint8_t secondChannel = 1;
    bool muted = false;
    /// The band's dynamic gain (dB) and whether it acts: the graph's gain handles above and below
    /// the band's handle edit it. Not stored.
    bool dynamicGainEnabled = false;
    double dynamicGain = 0.0;
    /// The values the graph last showed, taken whenever the bands are snapshotted or loaded.
    double previousFrequency = 0.0;
    double previousGain = 0.0;
    double previousQ = 0.0;
    double previousFourth = 0.0;
    ZeEqHarmonics harmonics;
    std::vector<std::unique_ptr<ZeXMLElement>> harmonicItems;

    /// Run at once by the band graph at every press on the band's handle (after the graph took
    /// the press as a change of the band), on its width marker (the second handle) and on its
    /// gain handle (the third), so that whoever owns the band can react to it. A copy of a band
    /// starts without listeners.
    ZeEvent<ZeEqBandPressArgs> OnPressed;
    ZeEvent<ZeEqBandPressArgs> OnSecondHandlePressed;
    ZeEvent<ZeEqBandPressArgs> OnThirdHandlePressed;
};

/// A frequency area shown behind the graph: a red area with alpha 100, enabled, row 0, height 1,
/// named "Undefined" when new.
class ZeEqArea
{
public:
    /// One "Item" element of the areas: "Min" and "Max" sub-elements and the always-written keys.
    void Store(ZeStoreContext& context);

    double minimum = 1.3010299956639813; ///< log10 Hz
    double maximum = 4.301029995663981;
    ZeColor color = ZeColor::FromRGBA(255, 0, 0, 100);
    uint8_t checkState = 1; ///< the enabled state
    int32_t row = 0;
    int32_t height = 1;
    ZeString name = ZeString("Undefined");
};

/// The areas of the graph with their layout; read and written under the list's lock.
class ZeEqAreaList
{
public:
    /// The "Areas" element: its "Item" elements (a load replaces the list), then the layout keys.
    /// Throws "Could not acquire lock." (nothing read) when the lock cannot be taken.
    void Store(ZeStoreContext& context);

    std::vector<std::unique_ptr<ZeEqArea>> items;
    int32_t rowHeight = 20;
    bool fromTop = false;
    bool invertRows = false;
    bool maximizeRows = false;
    double alpha = 0.5;
    double borderAlpha = 1.0;
    ZeCriticalSectionLock lock;
};

/// The coefficients of one filter section, H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - c1 z^-1 - c2 z^-2),
/// and the channels its band processes (first and second).
struct ZeEqSectionCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    uint8_t firstChannel = 1;
    uint8_t secondChannel = 1;

    static ZeEqSectionCoefficients Of(const ZeBiquad& section) noexcept
    {
        return ZeEqSectionCoefficients{section.b0, section.b1, section.b2, section.c1, section.c2};
    }
};

/// The equalizer's view as the equalizer sees it: it repaints, shows the bands in the rows of its
/// band panel and lets the equalizer go. The editor implements it; the equalizer knows it while the
/// editor is its own (not owned). An equalizer has no plug-in of its own to reach an editor through
/// (a level detector's side chain owns one), so its one view is all it tells. GUI thread.
class ZeEqualizerView
{
public:
    /// The editor repaints.
    virtual void RepaintView() = 0;
    /// Shows every band in its row of the band panel (the type's name, the row enabled with its
    /// band, the gain and width controls by the band's type); nothing without rows.
    virtual void ShowBandRows() = 0;
    /// The equalizer forgets the editor: it shows nothing from now on.
    virtual void DetachView() noexcept = 0;

protected:
    ~ZeEqualizerView() = default;
};

// The band parameter kinds: their base kind, with the equalizer that they tell about changes (not
// owned; null until set up). A change through either set operation marks the equalizer changed and
// posts its change event; Snapshot also copies every band's values into its previous ones.
#define ZE_BAND_PARAMETER_MEMBERS                                                                                      \
public:                                                                                                                \
    void ApplyNormalizedValue(double position) override;                                                               \
    bool SetNormalizedValue(double position) override;                                                                 \
    void ApplyTakenNormalizedValue(double position) override;                                                          \
    void Snapshot() override;                                                                                          \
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
/// The band's width: 0..1 shown and typed as a Q value, default 0.8746168546108434 (Q 0.71); its
/// descriptor is the type of the band it edits (null: shown as Q).
class ZeBandWidthParameter : public ZeExtendedDoubleParameter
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
///
/// As a level detector's side-chain equalizer it is the detector's equalizer content: the detector
/// stores it in its "SideChainEq" element (Store) and takes its sections from the bands (ApplyTo).
/// Once InstallDetectorContent ran, every side-chain filter initialised afterwards owns one, and
/// level detector panels edit it in its own editor; each edit sets up the filter's sections again.
class ZeEqualizer : public ZeEventReceiver, public ZeSideChainEqualizerContent
{
public:
    static constexpr double kLowestFrequency = 1.3010299956639813; ///< log10 of 20 Hz
    static constexpr double kHighestFrequency = 4.301029995663981; ///< log10 of 20 kHz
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
    const ZeEqualizerBand& GetBand(int32_t index) const noexcept { return *m_bands[static_cast<size_t>(index)]; }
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
    /// The text that names the equalizer's bands in the host's list: set by the owner that holds
    /// more than one equalizer, empty otherwise.
    void SetNamePrefix(const ZeString& prefix) { m_namePrefix = prefix; }
    const ZeString& GetNamePrefix() const noexcept { return m_namePrefix; }
    /// The host-list group of band (counted from 1): "EQ " and the band, after the prefix and " - "
    /// when there is a prefix (which keeps its own hyphen and blank when it ends in them).
    static ZeString BandGroupText(const ZeString& prefix, int32_t band);
    /// Adds every band's seven named parameters, in their stored order, to the plug-in's host list
    /// under the band's group, and marks the equalizer registered.
    void RegisterBandParameters(ZeAudioPluginBase* plugin);
    bool IsRegistered() const noexcept { return m_registered; }
    /// The equalizer of which the parameter is one of a band's seven named parameters, or null: a
    /// plug-in registering its own parameters hands those to their equalizer's registration.
    static ZeEqualizer* FindNamedBandParameterOwner(ZeParameter* parameter) noexcept;

    void SetSampleRate(double rate) noexcept { m_sampleRate = rate; }
    double GetSampleRate() const noexcept { return m_sampleRate; }
    /// Recomputes the filters from the bands (nothing below 1 Hz) and, with notify, fires the
    /// automation event of every named band parameter.
    void UpdateFilters(bool notify);
    /// The view shows every band in its row (ZeEqualizerView::ShowBandRows); nothing without a view.
    void RefreshBandRows();
    /// Writes a band's values into its parameter set (when it has one) without notifying anyone.
    void WriteBandParameters(int32_t index);
    /// The band parameters' change handler: the band values, then the rows.
    void OnBandParametersChanged(ZeParameterEventArgs& args);
    /// The band settings window's value controls changed: the equalizer is marked changed (and its
    /// editor, when there is one, repaints).
    void OnEditorChanged(ZeParameterEventArgs& args);
    /// The band parameters' owner signalling: marks the equalizer changed and posts OnChanged. Inside
    /// a plug-in block (ZeAudioThreadScope) the post is handed to the GUI side without a lock or an
    /// allocation and made at the next run of the global event queue, once however many changes
    /// came before it.
    void BandParameterChanged();
    /// Every band's previous values become its current ones.
    void SnapshotBands() noexcept;

    /// The editor graph's texts: the frequency 10^x, and the hint of a point (the frequency, the
    /// same as the nearest note with cents, and the gain y in decibels, one per line).
    static ZeString FrequencyText(double x);
    static ZeString PointHint(double x, double y);

    /// The colour of band i's handle and curve (ten colours, repeating).
    static ZeColor GetBandColor(int32_t index) noexcept;
    /// The band as the side-chain equalizer designs it: type, frequency, gain, width (0..1), the
    /// order ("Order") of the cascade of types 4 and up, and the harmonics of types 0 to 3 (up to
    /// maxCount of them, each with the gain of the one before times depth, interval semitones
    /// apart, linear as the plain harmonic series, each switched by its enabled entry), and the
    /// channels.
    static ZeSideChainEqualizerBand BandDesign(const ZeEqualizerBand& band) noexcept;
    /// Appends the sections of band index at the rate (its own section, its cascade's or its
    /// harmonics', as sideChainEqualizer designs them) at counter and advances counter; nothing
    /// below 1 Hz or for an index beyond the bands.
    void AddBandSections(int32_t index, double rate, std::vector<std::unique_ptr<ZeSideChainSection>>& sections,
                         int32_t& counter) const;
    /// Copies the current sections' coefficients and channels under the lock (what a graph of the
    /// response computes from); with chains, also the sections in use of each enabled fixed cascade
    /// (high-pass, then low-pass), which act on every channel.
    void CopySections(std::vector<ZeEqSectionCoefficients>& sections,
                      std::vector<ZeEqSectionCoefficients>* chains = nullptr);

    /// Makes the view the equalizer's (the editor does, as it is made; a view before it is released
    /// first: ReleaseEditor). Not owned.
    void SetView(ZeEqualizerView* view) noexcept;
    /// Forgets the view, which is told (it stays with its parent and shows nothing any more).
    void ReleaseEditor() noexcept;
    /// The equalizer's view, or null.
    ZeEqualizerView* GetView() const noexcept { return m_view; }

    /// The magnitude of the sections' response at a frequency in Hz (1 without sections).
    double GetMagnitude(double frequencyHz);
    int32_t GetSectionCount() const noexcept { return static_cast<int32_t>(m_sections.size()); }
    ZeLock& GetLock() noexcept { return m_lock; }

    bool IsChanged() const noexcept { return m_changed; }
    void ClearChanged() noexcept { m_changed = false; }
    void SuspendNotification() noexcept { ++m_suspendCount; }
    void ResumeNotification() noexcept { --m_suspendCount; }

    // ---- stored settings and the level detector's side chain (ZeEqualizer_Store.cpp) ----
    /// Loads or saves the stored settings on the context's element: the bands as "point" elements
    /// of "Graph", the "Areas", "AutoListenEnabled" and the side chain's filters (values at their
    /// defaults are not written; a load resets every band and disables those without a "point").
    void Store(ZeStoreContext& context) override;
    /// Gives a detector's sections one section per enabled, unmuted band at the sample rate (no
    /// coefficients below 1 Hz); the channel switches choose the channels (even and odd).
    void ApplyTo(ZeSideChainSections& sections, double sampleRate) const override;
    /// Makes every side-chain filter initialised from now on keep its equalizer in one of these
    /// (with the starting bands of SetBandCount), and every level detector panel that the plug-in
    /// editor opens from now on show its editor (the plug-in base calls it; calling it again
    /// changes nothing).
    static void InstallDetectorContent() noexcept;
    /// Undoes InstallDetectorContent for filters and panels made afterwards.
    static void RemoveDetectorContent() noexcept;
    /// Whether InstallDetectorContent is in force: the level detector panels the plug-in editor
    /// opens show the side-chain equalizer's editor.
    static bool IsDetectorContentInstalled() noexcept;
    /// The equalizer of a filter initialised after InstallDetectorContent; null otherwise.
    static ZeEqualizer* Of(ZeSideChainFilter& filter) noexcept;
    /// Copies the stored settings of the filter's equalizer, else of its kept "SideChainEq" element
    /// (nothing when it has neither).
    void ReadFrom(const ZeSideChainFilter& filter);
    /// Copies the stored settings into the filter (its own equalizer, whose sections are then set
    /// up, or its kept element) and marks its equalizer changed.
    void WriteTo(ZeSideChainFilter& filter);
    /// Makes this equalizer the one of the filter, which owns it, for its editor: from now on each
    /// rebuild of the filters sets up the filter's sections under the lock (not owned; may be
    /// null); the bands take the filter's rate (48 kHz while it has none) and the filters are set
    /// up once.
    void AttachSideChain(ZeSideChainFilter& filter, ZeLock* lock);

    ZeBiquadCascade highPass;
    ZeBiquadCascade lowPass;
    bool highPassEnabled = false;
    bool lowPassEnabled = false;
    /// Posted after a band parameter changed (when it has handlers and notification is not suspended);
    /// for a change inside a block, at the next run of the global event queue.
    ZeEvent<ZeParameterEventArgs> OnChanged;
    /// The graph's ranges: frequency (log10 Hz) and gain (dB); a load clamps the bands into them.
    double xRange[2] = {kLowestFrequency, kHighestFrequency};
    double yRange[2] = {-24.0, 24.0};
    /// Moves the band graph's points (the bands) into the graph's ranges, in band order: the
    /// frequency first down to xRange[1], then up to xRange[0], the gain likewise with yRange (so a
    /// minimum above the maximum leaves every band on the minimum). A load runs it after reading
    /// the points.
    void ClampPoints() noexcept;
    ZeEqAreaList areas;
    bool autoListenEnabled = false;
    /// The side chain's high-pass and low-pass: outside frequencies (log10 Hz) and slope choices
    /// ("Off", "HP 6" .. "HP 120" and "Off", "LP 6" .. "LP 120"); not owned, null when absent.
    double* highPassFrequency = nullptr;
    ZeChoiceParameter* highPassSlope = nullptr;
    double* lowPassFrequency = nullptr;
    ZeChoiceParameter* lowPassSlope = nullptr;
    /// The open band panel; closed by a load.
    bool bandPanelOpen = false;
    /// The editor's overlay switch: non-zero shows every band's own curve (and, with the two-channel
    /// display, the curve of both channels together).
    uint8_t overlaySwitch = 0;
    /// The owner lets each band process one channel or both (the band settings window then shows
    /// "Channels"); midSideChannels names them mid and side instead of left and right.
    bool offersChannelSelection = false;
    bool midSideChannels = false;
    /// Whether the two channels are mid and side: midSideChannels, or the channel mode of the
    /// plug-in that owns the band parameters carries mid and side (its shared state says so).
    bool NamesChannelsMidSide() const noexcept;
    /// The side-chain equalizer's state that its editor drives: the probe the user drags through
    /// the side chain editor's cursor readout (GUI thread).
    ZeSideChainEqualizer sideChainEqualizer;

protected:
    /// Repaints the editor when there is one.
    void RepaintEditor();
    /// Builds one section per enabled, unmuted band under the lock, then sets up the sections of
    /// the side chain that owns this equalizer (after AttachSideChain; not while loading).
    virtual void RebuildFilters();
    /// Points every band-width parameter at the type of its band (null beyond the bands).
    void BindBandTypes() noexcept;

    std::vector<std::unique_ptr<ZeEqualizerBand>> m_bands;
    std::vector<std::unique_ptr<ZeEqualizerBandParameters>> m_parameterSets;
    /// The sections of the enabled, unmuted bands in band order, each with its band and channels.
    std::vector<std::unique_ptr<ZeSideChainSection>> m_sections;
    /// The editor that shows the equalizer, as the equalizer calls it (not owned).
    ZeEqualizerView* m_view = nullptr;
    ZeCriticalSectionLock m_lock;
    int32_t m_wantedBandCount = 6;
    ZeString m_namePrefix;
    /// The plug-in the band parameters were created for (not owned), null before.
    ZeAudioPluginBase* m_owner = nullptr;
    bool m_registered = false;
    double m_sampleRate = 0.0;
    bool m_changed = false;
    int32_t m_suspendCount = 0;
    bool m_writingParameters = false;
    /// The side chain that owns this equalizer and its owner's lock, once an editor edits it.
    ZeSideChainFilter* m_sideChain = nullptr;
    ZeLock* m_sideChainLock = nullptr;
    bool m_loading = false;

private:
    /// Posts OnChanged (when it has handlers and notification is not suspended).
    void PostChange();
    /// The post of a band parameter changed inside a block, called under the global event lock.
    static void PostDeferredChange(void* equalizer) noexcept;
    /// OnChanged handed over by a block; taken out of the list when the equalizer goes.
    ZeDeferredPost m_deferredChange{&PostDeferredChange, this};
};
