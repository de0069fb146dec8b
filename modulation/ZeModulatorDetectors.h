// ZeModulatorDetectors: the level detector and the pitch detector behind a modulator's follower,
// triggered envelope and pitch kinds.
#pragma once

#include "dsp/ZePitchDetector.h"
#include "dsp/ZePitchQuantizer.h"
#include "dsp/dynamics/ZeLevelDetector.h"
#include "dsp/dynamics/ZeSideChainFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ZeTransientDetector;

/// What the modulator blends into the level block before the envelope stage: the linear
/// pitch value (0..1, below 0 for none) by the pitch amount, and the transient measure of the
/// transient mode (0 "Enhanced", 1 "Basic", 2 "Enhanced (attack only)", 3 "Basic (attack only)")
/// by the transient amount. Amounts of 0 leave the block alone.
struct ZeInputModulation
{
    double pitchAmount = 0.0;
    double pitch = -1.0;
    double transientAmount = 0.0;
    int32_t transientMode = 0;
};

/// Set up on the GUI or set-up thread (Configure*, which allocate), run on the audio thread
/// (Detect*, which never allocate); the owner serialises the two (the modulator's lock, which the
/// audio thread only tries).
class ZeModulatorDetectors
{
public:
    /// The pitch detector's settings as the modulator's pitch rows give them.
    struct PitchSettings
    {
        double sampleRate = 0.0;
        int32_t blockSizeAt48k = 4096;
        double overlap = 0.5;
        double minimumLevel = 0.01;
        double minimumFrequency = 50.0;
        double maximumFrequency = 1000.0;
        int32_t mode = 0;
        double stabilisation = 0.01;
        double smoothing = 0.75;

        bool operator==(const PitchSettings&) const = default;
    };
    /// The gate of the triggered envelope on the detected level: opens at the first value above
    /// on, closes at the first value below off (both linear); changed tells the scan found one.
    struct Gate
    {
        double on = 0.0;
        double off = 0.0;
        bool open = false;
        bool changed = false;
    };

    ZeModulatorDetectors();
    ~ZeModulatorDetectors();
    ZeModulatorDetectors(const ZeModulatorDetectors&) = delete;
    ZeModulatorDetectors& operator=(const ZeModulatorDetectors&) = delete;

    /// Sets the level detector up for the settings and clears its state; nothing when they are the
    /// settings in use. May throw std::bad_alloc.
    void ConfigureLevel(const ZeLevelDetectorSettings& settings);
    /// The same for the pitch detector.
    void ConfigurePitch(const PitchSettings& settings);
    /// Clears the pitch detector's frames and results and the auto-tune corrector's note, keeping
    /// the settings in use (a modulator's Prepare). GUI or set-up thread, under the owner's lock.
    void ClearPitch();
    /// The band-pass in front of the level detector: a high-pass at minimum and a low-pass at
    /// maximum (Hz) with the Q; a limit left at its end (20 Hz, 20 kHz) filters nothing. A change
    /// clears the filter's channel states; the same settings change nothing.
    void ConfigureBandpass(double sampleRate, double minimum, double maximum, double q);
    bool IsBandpassConfigured(double sampleRate, double minimum, double maximum, double q) const noexcept;
    /// Whether the band-pass filters the detector's input now.
    bool IsBandpassActive() const noexcept { return m_filter.IsActive(); }
    /// The delay line after the level detector (the follower's "Delay"), in samples: 0 takes it
    /// out. A change clears the line. May throw std::bad_alloc.
    void ConfigureDelay(int32_t samples);
    int32_t GetDelay() const noexcept { return static_cast<int32_t>(m_delayLine.size()); }
    /// Whether the detector runs with these settings already (then Configure* would do nothing).
    bool IsLevelConfigured(const ZeLevelDetectorSettings& settings) const noexcept;
    bool IsPitchConfigured(const PitchSettings& settings) const noexcept
    {
        return m_pitchReady && settings == m_pitchSettings;
    }
    bool HasLevel() const noexcept { return m_levelReady; }
    /// The detector's own settings that no parameter of the modulator gives (preprocessing flags,
    /// attack and release shapes, the release law's values): the "Advanced settings" window edits
    /// them in place, and the modulator starts each configuration from them.
    ZeLevelDetectorSettings& GetAdvancedSettings() noexcept { return m_advanced; }
    /// The level detector (its custom shapes) and the side-chain filter in front of it (band-pass,
    /// preprocessing and equalizer), which the "Advanced settings" window edits in place.
    ZeLevelDetector& GetLevelDetector() noexcept { return m_level; }
    ZeSideChainFilter& GetFilter() noexcept { return m_filter; }
    /// The owner's lock (not owned), under which the window edits the custom shapes and the
    /// equalizer's sections; the audio thread's block holds it already and only re-enters it.
    void SetLock(ZeLock* lock) noexcept;
    /// The next ConfigureLevel sets the detector up again although its settings are the same (its
    /// custom shapes changed). Under the owner's lock.
    void InvalidateLevel() noexcept { m_levelReady = false; }
    /// The level detector's own settings, its custom shapes and the side-chain filter's settings
    /// back to their defaults; the next ConfigureLevel sets the detector up again. Under the
    /// owner's lock.
    void ResetLevelDefaults();
    bool HasPitch() const noexcept { return m_pitchReady; }

    /// Audio thread. The mean power of the channels' samples per sample (each channel through the
    /// band-pass first, when it filters; with maximize: 1 where it reaches threshold, else 0) through
    /// the level detector; returns the last level. With a gate,
    /// the levels are scanned from the first for the gate's first change.
    /// With input modulation, it is blended into the power block before the envelope stage, and a
    /// block that took a transient measure is squared after it.
    double DetectLevel(float* const* inputs, int32_t n, int32_t channels, bool maximize, double threshold, Gate* gate,
                       const ZeInputModulation* modulation = nullptr) noexcept;
    /// Audio thread. Blends the pitch and transient measures into n values of a power block (see
    /// ZeInputModulation); true when a transient measure was blended in.
    bool ApplyInputModulation(float* block, int32_t n, const ZeInputModulation& modulation) noexcept;
    /// Audio thread. The auto-tuned note of a detected note (MIDI note number as a double) over n
    /// samples: pulled toward the nearest note at speed, held on it by depth (both 0..1; a change
    /// re-derives the corrector's times). Set up by ConfigurePitch (the sample rate).
    double CorrectNote(double note, int32_t n, double speed, double depth) noexcept;
    /// Audio thread. Feeds n samples to the pitch detector; the detected frequency in Hz, or -1
    /// while none is detected.
    double DetectFrequency(const float* samples, int32_t n) noexcept;

private:
    static constexpr int32_t kChunk = 512;

    ZeLevelDetector m_level;
    ZeLevelDetectorChannel m_channel;
    ZeLevelDetectorSettings m_levelSettings;
    ZeLevelDetectorSettings m_advanced;
    bool m_levelReady = false;
    static constexpr int32_t kFilteredChannels = 8;
    /// The band states each channel's equalizer has room for before its first block (the side
    /// chain's equalizer has six bands; a user adds a few more at most).
    static constexpr size_t kEqualizerStates = 32;
    ZeSideChainFilter m_filter;
    ZeSideChainChannel m_filterChannels[kFilteredChannels];
    double m_bandpass[4] = {-1.0, 0.0, 0.0, 0.0};
    float m_filtered[kChunk] = {};
    std::vector<float> m_delayLine;
    size_t m_delayPosition = 0;
    std::unique_ptr<ZeTransientDetector> m_transient;
    ZePitchQuantizer m_autoTune;
    ZePitchDetectorProcessor m_pitch;
    PitchSettings m_pitchSettings;
    bool m_pitchReady = false;
    float m_block[kChunk] = {};
};
