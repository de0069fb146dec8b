// ZeSideChainEqualizer: the band limits and the band-to-section design of a modulator's side-chain
// equalizer (high-pass, low-pass and bands with harmonics).
#pragma once

#include "dsp/dynamics/ZeSideChainFilter.h"
#include "dsp/filters/ZeBiquadCascade.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The design values of one band: frequency as log10 Hz, gain in dB, width 0..1, a section type of
/// ZeBiquad, the cascade order (types 4 and up), the harmonics (types 0..3) and the two channel
/// flags its sections carry.
struct ZeSideChainEqualizerBand
{
    static constexpr int32_t kMaxHarmonics = 16;
    int32_t type = ZeBiquad::Peak;
    double frequency = 3.0;
    double gain = 0.0;
    double width = 0.5;
    int32_t order = 0;
    int32_t harmonics = 0;
    double harmonicGain = 1.0;
    /// Semitones between harmonics (12: octaves, or the plain series with harmonicSeries).
    double harmonicSpacing = 12.0;
    bool harmonicSeries = false;
    /// Harmonic j (1..16) adds its section only when enabled; index 0 is unused.
    bool harmonicEnabled[kMaxHarmonics + 1] = {};
    bool evenChannels = true;
    bool oddChannels = true;
};

/// Set up between blocks by the owner's processing (never on the audio thread): Prepare, then
/// UpdateFilters for the band limits and AddBandSections per band for the equalizer's sections.
class ZeSideChainEqualizer
{
public:
    virtual ~ZeSideChainEqualizer();

    /// Stores the channel count and the rate, makes the per-channel limit states and sets the
    /// changed mark.
    virtual void Prepare(int32_t channels, double sampleRate);
    /// The band limits: the high-pass is active from 21 Hz up to 0.499 x rate, the low-pass below
    /// 20 kHz and 0.499 x rate; both are off in a prefiltering mode. Raises the pending update.
    virtual void UpdateFilters();
    /// Clears the limit filters' running state.
    virtual void ResetState() noexcept;

    /// Slope 0: inactive; 1: one first-order section; n >= 2: a Butterworth high-pass of n - 1
    /// sections. Answers whether the filter is active.
    static bool SetupHighPass(ZeBiquadCascade& filter, double frequency, double sampleRate, int32_t slope);
    /// Appends the band's sections at counter (reusing or adding records) and advances counter.
    void AddBandSections(int32_t band, std::vector<std::unique_ptr<ZeSideChainSection>>& sections, int32_t& counter,
                         double gainScale) const;
    /// The same for a band design held elsewhere, at a sample rate (nothing below 1 Hz): the
    /// sections are marked as band owner's and take this equalizer's frequency factor, dynamic
    /// amount, prefiltering and folding.
    void AddBandSections(const ZeSideChainEqualizerBand& band, int32_t owner, double rate,
                         std::vector<std::unique_ptr<ZeSideChainSection>>& sections, int32_t& counter,
                         double gainScale) const;
    /// One section of a band: the owner band, ZeBiquad::Setup with the values unchanged and the
    /// channel flags.
    static void SetupBandSection(ZeSideChainSection& section, int32_t band, int32_t type, double gain, double frequency,
                                 double sampleRate, double q, bool evenChannels, bool oddChannels);
    /// The gain a dynamic amount a gives a band gain (dB, -24..24 bent, the sign kept).
    static double DynamicGain(double gain, double amount) noexcept;
    /// Whether a prefiltering mode is active (the limits off, the bands turned into H - 1).
    bool IsPrefiltering() const noexcept { return (prefilterA || prefilterB) && prefilterMode >= 0; }

    // ---- settings ----
    std::vector<ZeSideChainEqualizerBand> bands;
    double highPassFrequency = 1.3010299956639813; ///< log10 Hz
    int32_t highPassSlope = 2;
    double lowPassFrequency = 4.301029995663981; ///< log10 Hz
    int32_t lowPassSlope = 2;
    double frequencyFactor = 1.0;
    float dynamicAmount = 0.0f;
    bool prefilterA = false;
    bool prefilterB = false;
    int32_t prefilterMode = -1;
    bool prefilterSecondary = false;
    bool autoMark = false;
    /// Folds harmonics above 22050 Hz into 32..64 Hz when both are set.
    bool foldHarmonics = false;
    int32_t foldMode = 0;

    // ---- state ----
    double sampleRate = 0.0;
    int32_t channels = 0;
    ZeBiquadCascade highPass;
    ZeBiquadCascade lowPass;
    bool highPassActive = false;
    bool lowPassActive = false;
    bool changedMark = false;
    bool updatePending = false;
    std::vector<ZeBiquadState> highPassState;
    std::vector<ZeBiquadState> lowPassState;

    // ---- the probe that the user drags through the equalizer's graph (GUI thread) ----
    /// A probe drag is under way.
    bool probeDragging = false;
    /// The graph's probe mode: a plain press starts a probe drag.
    bool probeSwitch = false;
    /// Where the probe is: its frequency in Hz and its level (0 to 1).
    double probeFrequency = 1000.0;
    double probeLevel = 0.5;
    /// Set at every probe move; the owner clears it when it took the new place.
    bool probeMoved = false;
    /// The probe drag ended (after probeDragging was cleared). Nothing in the base; an owner that
    /// plays the probe stops it here.
    virtual void OnProbeEnded() {}
};
