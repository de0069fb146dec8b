// The spectral pitch detector (phase-vocoder bin frequencies, peak pickers, octave checks, stabilisation),
// its peak shifter and its FFT block processor.
#pragma once

#include "dsp/spectral/ZeFFT.h"
#include "dsp/spectral/ZeFFTBlockProcessor.h"

#include <cstdint>
#include <vector>

/// Estimates the fundamental frequency of a monophonic signal from successive FFT frames that
/// advance by N - e samples. Each frame refines its bins' frequencies from the phase advance since
/// the last frame, picks the fundamental's bin ("Robust": tracking from the time-domain estimate,
/// "Spectrum": harmonic products with octave checks, "Loudest frequency"), holds a new value back
/// until it has stayed within [0.8, 1.25] of its predecessor for the stabilisation frames, takes
/// the median over harmonics and limits how fast the result moves (smoothing).
///
/// The same object is the analysis side of a phase-vocoder pitch shifter: after AnalyseSpectrum
/// and the peak search (FindPeaks), ShiftPeaks moves every peak region by a ratio with continuous
/// phases. Owners change settings by writing the public fields and calling the matching Update.
/// One thread at a time; throws std::bad_alloc only (from Setup and PrepareState).
class ZePitchDetector
{
public:
    enum Mode : int32_t
    {
        Robust = 0,
        Spectrum = 1,
        LoudestFrequency = 2,
    };

    /// Output phases of one channel of the peak shifter, kept by the caller across frames.
    struct SynthesisState
    {
        std::vector<double> phases;
        bool resetPending = false;
        bool useScratch = false;
    };

    ZePitchDetector();
    ~ZePitchDetector();
    ZePitchDetector(const ZePitchDetector&) = delete;
    ZePitchDetector& operator=(const ZePitchDetector&) = delete;

    /// Stores overlap, rate and N, derives e, hop, bin width and phase advance, sizes the arrays to
    /// N / 2 (previous phases zeroed), clears the results and, for a rate of at least 1, runs the
    /// three updates.
    void Setup(double overlap, double sampleRate, int32_t blockSize);
    /// Stabilisation frames = time × rate / hop, rounded.
    void UpdateStabilisation() noexcept;
    /// Smoothing step in decades per frame; off for smoothing 1.
    void UpdateSmoothing() noexcept;
    /// Lowest and highest bin from the frequency range.
    void UpdateBinRange() noexcept;

    /// One frame of N / 2 complex bins (interleaved; bin 0 is not used): phases, phase-vocoder
    /// frequencies of bins first .. end - 1, magnitudes and the harmonic product levels.
    void AnalyseSpectrum(const float* spectrum, int32_t firstBin, int32_t endBin) noexcept;
    /// Picks and confirms the pitch of the last analysed frame.
    void Detect() noexcept;
    /// The time-domain period estimate of a raw block: its count (above 0 when an estimate
    /// exists; it then seeds the tracking search), or -1 for an estimate of 500 Hz or more.
    int32_t PreCheckBlock(int32_t count, const float* samples);

    int32_t FindPeakHarmonic() noexcept;
    int32_t FindPeakTracking(int32_t low, int32_t high) noexcept;
    int32_t ClimbToPeak(int32_t start, int32_t low, int32_t high) const noexcept;
    /// Median over the harmonics of bin a, smoothing; sets the detected bin and frequency.
    void FinalizeFrequency(int32_t a) noexcept;

    /// The peaks of the magnitude spectrum and their regions (for the shifter), at most maxPeaks.
    void FindPeaks(int32_t maxPeaks) noexcept;

    // Results of the last analysed frame, for analysers.
    /// N / 2 magnitudes and bin frequencies in Hz of the last AnalyseSpectrum.
    const float* GetMagnitudes() const noexcept { return m_magnitudes.data(); }
    const double* GetBinFrequencies() const noexcept { return m_binFrequencies.data(); }
    /// The bins of the last FindPeaks, in the peak finder's order.
    int32_t GetPeakCount() const noexcept { return m_peakCount; }
    int32_t GetPeakBin(int32_t index) const noexcept { return m_peakBins[static_cast<size_t>(index)]; }
    /// The last detected fundamental (frequency in Hz and bin), -1 when none.
    double GetDetectedFrequency() const noexcept { return m_detectedFrequency; }
    int32_t GetDetectedBin() const noexcept { return m_detectedBin; }
    /// The spectral envelope of the magnitudes (for ShiftPeaksEnvelope): N / 2 bins smoothed with the
    /// factors 0.7^x, 0.5^x and 0.3^x, x = width / (N / 2) x 0.021333... (width: the sample rate).
    void ComputeEnvelope(double width) noexcept;

    /// Sizes a channel's output phases to the set-up's N / 2 bins and zeroes them (on the control
    /// thread, after Setup): the shift of a state that was not prepared so gives nothing (a
    /// replaced output becomes silence), so that the audio thread never grows it.
    void PrepareState(SynthesisState& state) const;
    /// Moves every peak region by ratio (× gain) with continuous phases into output (N / 2 complex
    /// bins), replacing it or adding to it.
    void ShiftPeaks(double ratio, double gain, SynthesisState& state, float* output, bool accumulate);
    /// ShiftPeaks with each moved bin's magnitude corrected by the envelope: envelopeFollow 1 keeps
    /// the formants in place, envelopeScale moves them by their own factor.
    void ShiftPeaksEnvelope(double ratio, double gain, double envelopeFollow, double envelopeScale,
                            SynthesisState& state, float* output, bool accumulate);
    /// ShiftPeaks, or ShiftPeaksEnvelope when envelopeFollow is not 0 or envelopeScale not 1.
    void PitchShift(double ratio, double gain, double envelopeFollow, double envelopeScale, SynthesisState& state,
                    float* output, bool accumulate);
    /// Starts a shift of a prepared state; false (and nothing changed) when the state or the
    /// detector's arrays do not have the set-up's size.
    bool BeginShift(SynthesisState& state, bool ratioBelowOne) noexcept;
    void SynthesizeShift(SynthesisState& state, float* output, bool accumulate) noexcept;

    // Settings and derived values.
    int32_t m_blockSize = 0;
    double m_overlap = 0.875;
    int32_t m_overlapSamples = 0;
    double m_overlapRatio = 0.0;
    double m_hopFraction = 0.125;
    double m_sampleRate = 0.0;
    int32_t m_lowestBin = 0;
    int32_t m_highestBin = 0;
    double m_phaseAdvance = 0.0;
    double m_binWidth = 0.0;
    double m_binsPerHz = 0.0;
    int32_t m_lastPeak = -1;
    bool m_tracking = false;

    // Per-bin working data (N / 2 each).
    std::vector<float> m_magnitudes;
    std::vector<float> m_phases;
    std::vector<float> m_work;
    std::vector<double> m_binFrequencies;
    std::vector<double> m_previousPhases;
    float m_maximumMagnitude = 0.0f;

    double m_candidate = 0.0;
    double m_stabilisationTime = 0.0;
    int32_t m_stabilisationFrames = 0;
    int32_t m_countdown = 0;
    double m_smoothing = 1.0;
    double m_smoothingStep = 0.0;
    bool m_smoothingOn = false;
    int32_t m_mode = Robust;
    double m_minimumLevel = -1.0;
    double m_minimumFrequency = 20.0;
    double m_maximumFrequency = 1000.0;
    int32_t m_detectedBin = -1;
    double m_detectedFrequency = -1.0;
    int32_t m_harmonics = 0;
    int32_t m_harmonicProductLevels = 0;

    // Peak shifter data.
    std::vector<float> m_envelope;
    std::vector<int32_t> m_peakBins;
    std::vector<int32_t> m_regionBounds;
    int32_t m_peakCount = 0;
    bool m_pitchDetection = false;
    bool m_keepLowPeaks = false;
    bool m_dropLowPeaks = false;
    double m_detectedPitch = -1.0;
    int32_t m_fundamentalBin = 0;
    std::vector<double> m_outputMagnitudes;
    std::vector<double> m_phaseScratch;

private:
    void ClearSpectrum(float* output, bool accumulate) const noexcept;
    void ShiftPass(double ratio, double gain, const double* envelopeFollow, double envelopeScale,
                   SynthesisState& state);

    ZeFFT m_autocorrelationFFT;
    std::vector<float> m_autocorrelation;
};

/// Feeds a ZePitchDetector from a stream: each block goes through the time-domain pre-check (when
/// the maximum frequency is below 5001 Hz) and each spectrum through AnalyseSpectrum and Detect.
/// The overlap fraction starts at 0.5. One thread at a time (owners guard it).
class ZePitchDetectorProcessor : public ZeFFTBlockProcessor
{
public:
    ZePitchDetectorProcessor();

    /// For a rate of at least 1: the block size scaled from 48 kHz (blockSizeAt48k, or the
    /// current size when 0) is applied when it changed, then the detector is set up and the
    /// processor reset.
    void SetSampleRate(double sampleRate, int32_t blockSizeAt48k);
    /// Applies m_overlap.m_blockSize: the base's window and arrays, then the detector's set-up.
    virtual void SetBlockSize();
    void UpdateBlockSize() override;

    int32_t GetBlockSize() const noexcept { return m_overlap.m_blockSize; }

    ZePitchDetector m_detector;

protected:
    void OnBlock(int32_t size, const float* block) override;
    void OnSpectrum(int32_t size, const float* spectrum) override;
};
