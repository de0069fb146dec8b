// ZeBandEqualizer: the band equalizer of the analyzer views, with its high-pass and low-pass side
// filters in front of the bands, and ZeFilterBandAnalyzer, the equalizer that also rebuilds its band
// filters whenever its settings change.
#pragma once

#include "core/ZeEvent.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "plugin/parameters/ZeParameter.h"

#include <array>
#include <cstdint>

class ZeChoiceParameter;
class ZeDoubleParameter;
class ZeLock;

/// The design values of one band: frequency as log10 Hz, gain in dB, width 0..1 (the Q position,
/// Q = 20 - 19.95 x width^0.25), a ZeBiquad section type, on and bypass switches and the channels
/// it acts on (first and second of a stereo pair).
struct ZeBandEqualizerBand
{
    double frequency = 3.0;
    double gain = 0.0;
    double width = 0.8746168546108434;
    int32_t type = ZeBiquad::Peak;
    bool on = true;
    bool bypassed = false;
    bool firstChannel = true;
    bool secondChannel = true;
};

/// A band equalizer: up to 32 bands, a high-pass and a low-pass side filter in front of them
/// (ten Butterworth stages each), the listening filter of single-filter mode and the solo of one
/// band. Settings change on the GUI thread (or the thread that changes its parameters); Process
/// runs on the audio thread, allocates nothing and only tries the lock it is given, passing the
/// block through unchanged when it cannot have it. The parameters and the lock are borrowed.
class ZeBandEqualizer : public ZeEventReceiver
{
public:
    static constexpr int32_t kMaxBands = 32;
    static constexpr int32_t kMaxChannels = 2;

    ZeBandEqualizer();
    ~ZeBandEqualizer() override;

    /// The parameter-change hook: the side filters designed from their parameters, then the change
    /// event posted (see the .cpp for the rules).
    virtual void UpdateSideFilters();
    /// Stores the rate and the channel count (1 or 2) and clears every filter's running state.
    void Prepare(double rate, int32_t channels) noexcept;
    /// Filters the channels in place: high-pass, the filters in use, low-pass. Channels past the
    /// second pass through. Audio thread; allocates nothing.
    void Process(float* const* channels, int32_t channelCount, int32_t frames) noexcept;

    /// A filter in use: the section, the band it was designed for (-1 for the listening filter),
    /// the channels it acts on (bit 0 first, bit 1 second) and its running state per channel.
    struct Filter
    {
        ZeBiquad section;
        int32_t band = -1;
        uint8_t channelMask = 3;
        double state[kMaxChannels][4] = {};
    };

    int32_t bandCount = 0;
    std::array<ZeBandEqualizerBand, kMaxBands> bands;
    /// Posted by UpdateSideFilters (when it has handlers and no earlier record still waits).
    ZeEvent<ZeParameterEventArgs> changeEvent;
    /// The two solo flags (the equalizer's and its band graph's) and the soloed band (-1: none).
    bool solo = false;
    bool graphSolo = false;
    int32_t soloBand = -1;
    /// Single-filter (listening) mode: one band-pass at the frequency (Hz) with the width 0..1.
    bool singleFilterMode = false;
    double singleFilterFrequency = 0.0;
    double singleFilterWidth = 0.0;
    /// Every band's frequency is multiplied by it when the band filters are designed.
    double frequencyFactor = 1.0;
    /// Held while the filters change and tried by Process; null: no locking.
    ZeLock* lock = nullptr;
    double sampleRate = 0.0;
    int32_t channelCount = 1;
    std::array<Filter, kMaxBands> filters;
    int32_t filtersInUse = 0;
    /// Scales every band's gain; at 1e-10 or less the bands are left out.
    float bandGain = 1.0f;
    bool highPassActive = false;
    bool lowPassActive = false;
    ZeBiquadCascade highPass;
    ZeBiquadCascade lowPass;
    /// The side filters' parameters, attached by the owner: the frequencies hold log10 Hz, the
    /// choices' index is the order. Until they are attached the side filters stay off.
    ZeDoubleParameter* highPassFrequency = nullptr;
    ZeDoubleParameter* lowPassFrequency = nullptr;
    ZeChoiceParameter* highPassOrder = nullptr;
    ZeChoiceParameter* lowPassOrder = nullptr;
    /// Set once the filters have been built for the current settings.
    bool prepared = false;

    // ---- what the band graph edits (GUI thread) ----
    /// The selected band (-1 none); the band graph's selection reaches it through SelectBand only
    /// while the selection flag is set, or from a Ctrl press or a right click on a band's point.
    int32_t selectedBand = -1;
    bool selectionFlag = false;
    /// The equalizer is shown live: band edits ask for a redraw, and a plain press in the plot moves
    /// the listening handle.
    bool active = false;
    /// Set when the graphs must be drawn again; whoever draws them clears it.
    bool redrawNeeded = true;
    /// Makes the band the selected one (-1, or an index beyond the bands, selects none) and posts
    /// the change event.
    void SelectBand(int32_t band);
    /// The listening handle: a press or a drag puts the listening filter at the frequency (log10 Hz,
    /// held within 20 Hz .. 20 kHz) and switches single-filter mode on; the end of the drag switches
    /// it off again. Both update the filters (UpdateSideFilters).
    void MoveHandle(double frequency);
    void EndHandleDrag(double frequency);
    bool IsHandleDragActive() const noexcept { return m_handleDrag; }
    /// Fired with the frequency (log10 Hz) where a handle drag finished.
    ZeEvent<double> handleDragFinished;

protected:
    /// Steps 1 and 2 of UpdateSideFilters: the active flags and the side filters' design.
    void DesignSideFilters();
    /// Step 3: the change event posted under the global event lock.
    void PostChange();

private:
    bool m_handleDrag = false;
    ZeBiquadState m_highPassState[kMaxChannels];
    ZeBiquadState m_lowPassState[kMaxChannels];
};

/// The band equalizer that the analyzer views create: each settings change also rebuilds the band
/// filters (the soloed band alone, or the listening filter in single-filter mode) and raises the
/// one-channel warning. GUI thread; throws "Could not acquire lock." when its lock cannot be had.
class ZeFilterBandAnalyzer : public ZeBandEqualizer
{
public:
    /// Runs Setup.
    void UpdateSideFilters() override;
    /// Nothing below a rate of 1 Hz; otherwise, under the lock: the side filters, the change event,
    /// then the band filters built again (see the .cpp).
    void Setup();

    /// Whether the equalizer shows its one-channel warning, and the warning itself: set when a
    /// stereo equalizer has a designed band that acts on one channel only.
    bool showsWarning = false;
    bool warning = false;

protected:
    /// Shows the warning flag; called when it shows the warning, after every Setup.
    virtual void RefreshDisplay() {}

private:
    /// The band filters of the current settings; answers the warning.
    bool BuildBandFilters() noexcept;
};
