// The polyphonic tuning detector, which checks up to eight strings at once, and its spectral peak finder.
#pragma once

#include "dsp/ZePitchDetector.h"
#include "dsp/spectral/ZeFFTBlockProcessor.h"
#include "graphs/tuner/ZeTuningPitchDetector.h"

#include <cstdint>
#include <vector>

/// A pitch detector used for its analysis only: the magnitude and phase-vocoder frequency of every
/// bin and the list of peak bins (greater than two neighbours on each side). Detection of a single
/// pitch runs only while the detection flag is set. One thread at a time.
class ZeSpectralPeakFinder : public ZePitchDetector
{
public:
    /// ZePitchDetector::Setup and the finder's arrays.
    void SetupFinder(double overlap, double sampleRate, int32_t blockSize);
    /// One spectrum of N / 2 complex bins: analysis, the optional detection, the peaks and the
    /// smoothed copy of the magnitudes.
    void Analyse(const float* spectrum);

    std::vector<float> m_smoothed;
    std::vector<int32_t> m_peaks;
    int32_t m_peakCountFound = 0;
    bool m_detection = true;
};

/// The polyphonic tuner: for each string with a target note it looks for a set of harmonics that
/// fits the target in every spectrum, marks the string detected and measures its deviation in
/// semitones (shown only when two readings in a row agree within a tenth). The owner feeds audio
/// through Process; the display reads the results from the GUI thread without a lock.
class ZePolyTuningDetector : public ZeFFTBlockProcessor
{
public:
    static constexpr int32_t kStrings = 8;
    static constexpr int32_t kMaxPeaks = 256;
    static constexpr int32_t kMaxHarmonics = 8;

    ZePolyTuningDetector();

    /// Targets from the settings' notes and base frequency (-1 for an empty slot).
    void UpdateNoteFrequencies();
    /// Block size 16384 at 48 kHz scaled to the rate; the analyser's range 20 .. 20000 Hz.
    void SetSampleRate(double rate);

    /// The settings in use: the own record, or the owner's (not owned; it must outlive the detector).
    ZeTuningSettings* GetSettings() const noexcept { return m_settingsInUse; }
    void AssignSettings(ZeTuningSettings* settings) noexcept;

    double m_sampleRate = 0.0;
    ZeSpectralPeakFinder m_peaks;
    double m_targets[kStrings] = {};
    double m_deviation[kStrings] = {};
    double m_lastDeviation[kStrings] = {};
    bool m_detected[kStrings] = {};

protected:
    void OnSpectrum(int32_t size, const float* spectrum) override;

private:
    struct Peak
    {
        double frequency;
        double weight;
        bool used;
    };

    void ClearDetected() noexcept;

    ZeTuningSettings m_settings;
    ZeTuningSettings* m_settingsInUse = &m_settings;
    bool m_assigned = false;
    std::vector<Peak> m_list;
};
