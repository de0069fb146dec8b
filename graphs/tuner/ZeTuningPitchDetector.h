// The tuners' shared settings (ZeTuningSettings) and the single-note tuning detector.
#pragma once

#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "dsp/ZePitchDetector.h"
#include "presets/ZePresetObject.h"

#include <cstdint>

/// The settings every tuner shares: the base frequency of A4, the single-note detector's block
/// length, range, stabilisation and mode, the eight string notes of the polyphonic tuner with its
/// matching thresholds, and which tuners are on. Stored through one Store routine ("BaseFrequency",
/// "HighAccuracy", …, "Note0" to "Note7", …), writing only what differs from the defaults. A plain
/// value; GUI thread.
class ZeTuningSettings : public ZeStoredPresetObject
{
public:
    static constexpr int32_t kNoteSlots = 8;

    void Store(ZeStoreContext& context) override;

    /// The name of a detection mode ("Robust", "Spectrum", "Loudest frequency"); "Robust" for others.
    static const char* ModeName(int32_t mode) noexcept;

    double baseFrequency = 440.0;
    bool highAccuracy = true;
    double minFrequency = 20.0;
    double maxFrequency = 1000.0;
    double stabilization = 0.1;
    int32_t pitchDetectionMode = 0;
    int32_t notes[kNoteSlots] = {-1, 40, 45, 50, 55, 59, 64, -1};
    double levelThreshold = 0.0316227766016838;
    double minAverageLevel = 0.01;
    int32_t harmonicCount = 4;
    double maxHarmonicDeviation = 0.05;
    bool tunerEnabled = true;
    bool polyTunerEnabled = true;
};

/// The single-note tuner: a pitch detector processor (overlap 0.8, stabilisation 0.1 s, smoothing
/// 0.75, minimum level 0.001, 8 harmonics) that turns its detected frequency into a note text,
/// octave and deviation. The owner feeds audio from its processing; the GUI thread reads GetNote and
/// changes the set-up. The lock guards the result and block-length changes; SetSampleRate, Refresh
/// and GetNote throw ZeException "Could not acquire lock." when it cannot be taken.
class ZeTuningPitchDetector : public ZePitchDetectorProcessor
{
public:
    ZeTuningPitchDetector();

    /// Under the lock: the processor's SetSampleRate with 4096 (high accuracy) or 16384 samples at 48 kHz.
    void SetSampleRate(double rate);
    /// SetSampleRate with the detector's current rate (after highAccuracy changed).
    void Refresh();
    /// The owner's feed from its processing: the samples are processed under a try of the lock, so
    /// a block that meets a change of the block length on the GUI thread is passed over; never waits.
    void Feed(const float* samples, int32_t count) noexcept;
    /// The lock of the result and of block-length changes.
    ZeCriticalSectionLock& GetLock() noexcept { return m_lock; }
    /// Copies the range, the stabilisation (when it changed) and the mode into the detector.
    void ApplySettings();
    /// False when nothing is detected. Otherwise the frequency, the deviation from the nearest note
    /// in semitones (-0.5 .. 0.5) and its text (note name and octave, as "A4").
    bool GetNote(double& frequency, double& deviation, ZeString& text);

    /// The settings in use: the own record, or the owner's (not owned; it must outlive the detector).
    ZeTuningSettings* GetSettings() const noexcept { return m_settingsInUse; }
    void AssignSettings(ZeTuningSettings* settings) noexcept;

    /// The note text and deviation of a frequency against a base frequency (no lock; f > 0); false,
    /// with an empty text and deviation 0, when the base frequency names no note (0, below 0, NaN).
    static bool FrequencyToNote(double f, double baseFrequency, double& deviation, ZeString& text);

private:
    ZeCriticalSectionLock m_lock;
    ZeTuningSettings m_settings;
    ZeTuningSettings* m_settingsInUse = &m_settings;
    bool m_assigned = false;
};
