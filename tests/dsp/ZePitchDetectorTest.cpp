// Tests of the pitch detector, its block processor, the spectral peak helpers and the peak shifter.
#include "dsp/ZePitchDetector.h"

#include "dsp/ZePinkNoise.h"
#include "dsp/spectral/ZeFFT.h"
#include "dsp/spectral/ZeFFTBlockProcessor.h"
#include "dsp/spectral/ZeSpectralPeaks.h"
#include "kernels/ZePairKernels.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double kPitchDetectorPi = 3.14159265358979323846;

enum class Wave
{
    Sine,
    Sawtooth,
    MissingFundamental,
};

/// A tone of the given kind, amplitude about 0.5, with pink noise at noiseDb below it (none for
/// noiseDb >= 200). Harmonics stay below the Nyquist frequency.
std::vector<float> MakeTone(Wave wave, double frequency, double rate, int32_t count, double noiseDb, uint64_t seed)
{
    std::vector<float> out(static_cast<size_t>(count), 0.0f);
    std::vector<int32_t> harmonics;
    if (wave == Wave::Sine)
        harmonics = {1};
    else
        for (int32_t h = wave == Wave::Sawtooth ? 1 : 2; h * frequency < 0.45 * rate && h <= 40; ++h)
            harmonics.push_back(h);
    for (int32_t i = 0; i < count; ++i)
    {
        double v = 0.0;
        for (int32_t h : harmonics)
            v += std::sin(2.0 * kPitchDetectorPi * frequency * h * i / rate) / (wave == Wave::Sine ? 1.0 : h);
        out[static_cast<size_t>(i)] = static_cast<float>(0.5 * v / (wave == Wave::Sine ? 1.0 : 1.5));
    }
    if (noiseDb < 200.0)
    {
        ZePinkNoiseState state;
        state.seed = seed;
        std::vector<float> noise(static_cast<size_t>(count));
        GeneratePinkNoise(state, noise.data(), count);
        // Pink noise from the generator has an RMS of about 0.1; scale it to noiseDb below 0.35.
        double power = 0.0;
        for (float n : noise)
            power += static_cast<double>(n) * n;
        const double rms = std::sqrt(power / count);
        const double gain = 0.35 * std::pow(10.0, -noiseDb / 20.0) / std::max(rms, 1e-12);
        for (int32_t i = 0; i < count; ++i)
            out[static_cast<size_t>(i)] += static_cast<float>(gain * noise[static_cast<size_t>(i)]);
    }
    return out;
}

double Cents(double detected, double expected)
{
    return 1200.0 * std::log2(detected / expected);
}

/// A processor set up as the tuner sets it: overlap 0.8, harmonics 8, smoothing off.
void SetupLikeTuner(ZePitchDetectorProcessor& p, double rate, int32_t mode, double maxFrequency)
{
    ZePitchDetector& d = p.m_detector;
    p.m_overlap.m_overlapRatio = 0.8;
    d.m_stabilisationTime = 0.05;
    d.m_minimumLevel = 0.001;
    d.m_harmonics = 8;
    d.m_mode = mode;
    d.m_minimumFrequency = 30.0;
    d.m_maximumFrequency = maxFrequency;
    p.SetSampleRate(rate, 4096);
}
} // namespace

TEST(ZePitchDetectorTest, SetupDerivesTheFrameValues)
{
    ZePitchDetector d;
    d.Setup(0.875, 48000.0, 4096);
    EXPECT_EQ(d.m_overlapSamples, 3584);
    EXPECT_EQ(d.m_blockSize - d.m_overlapSamples, 512);
    EXPECT_DOUBLE_EQ(d.m_binWidth, 11.71875);
    EXPECT_DOUBLE_EQ(d.m_phaseAdvance, kPitchDetectorPi / 4.0);
    EXPECT_EQ(d.m_lowestBin, 1);
    EXPECT_EQ(d.m_highestBin, 86);
    EXPECT_EQ(d.m_detectedBin, -1);
    EXPECT_EQ(d.m_detectedFrequency, -1.0);
    EXPECT_EQ(d.m_magnitudes.size(), 2048u);

    d.m_stabilisationTime = 0.1;
    d.UpdateStabilisation();
    EXPECT_EQ(d.m_stabilisationFrames, 9);
    d.m_stabilisationTime = 0.0;
    d.UpdateStabilisation();
    d.m_smoothing = 0.5;
    d.UpdateSmoothing();
    EXPECT_TRUE(d.m_smoothingOn);
    EXPECT_NEAR(d.m_smoothingStep, 0.01344, 1e-12);
    d.m_smoothing = 1.0;
    d.UpdateSmoothing();
    EXPECT_FALSE(d.m_smoothingOn);

    // Not set up: no derived range.
    ZePitchDetector idle;
    idle.Setup(0.5, 0.0, 1024);
    EXPECT_EQ(idle.m_lowestBin, 0);
    EXPECT_EQ(idle.m_highestBin, 0);

    ZePitchDetectorProcessor p;
    p.SetSampleRate(44100.0, 4096);
    EXPECT_EQ(p.GetBlockSize(), 4096);
    EXPECT_EQ(p.m_detector.m_overlapSamples, 2048);
    p.SetSampleRate(24000.0, 16384);
    EXPECT_EQ(p.GetBlockSize(), 8192);
    p.SetSampleRate(0.5, 1024); // ignored below 1 Hz
    EXPECT_EQ(p.GetBlockSize(), 8192);
}

TEST(ZePitchDetectorTest, PhaseVocoderFrequenciesOfASteadyTone)
{
    // 440 Hz between bins 37 and 38: after two frames the bins around it read 440 Hz.
    ZePitchDetectorProcessor p;
    p.m_overlap.m_overlapRatio = 0.875;
    p.m_detector.m_mode = ZePitchDetector::LoudestFrequency;
    p.SetSampleRate(48000.0, 4096);
    const std::vector<float> tone = MakeTone(Wave::Sine, 440.0, 48000.0, 4096 + 512, 1000.0, 1);
    p.Process(tone.data(), static_cast<int32_t>(tone.size()));
    for (int32_t bin = 36; bin <= 39; ++bin)
        EXPECT_NEAR(p.m_detector.m_binFrequencies[static_cast<size_t>(bin)], 440.0, 0.05) << bin;
    EXPECT_NEAR(p.m_detector.m_detectedFrequency, 440.0, 0.05);
}

TEST(ZePitchDetectorTest, DetectsTonesAcrossTheRange)
{
    // Sines and sawtooths from 40 Hz to 2 kHz at two rates, pink noise 30 dB below the tone. After
    // 0.5 s (far past the stabilisation of 0.05 s) the result lies within 5 cents, 30 cents below
    // 60 Hz where a bin of a 4096-point frame spans more than three semitones. The harmonic-product
    // mode is meant for harmonic tones: on a low pure sine its products hold only noise.
    struct Case
    {
        Wave wave;
        int32_t mode;
        double lowest;
    };
    const Case cases[] = {
        {Wave::Sine, ZePitchDetector::Robust, 0.0},           {Wave::Sine, ZePitchDetector::Spectrum, 190.0},
        {Wave::Sine, ZePitchDetector::LoudestFrequency, 0.0}, {Wave::Sawtooth, ZePitchDetector::Robust, 0.0},
        {Wave::Sawtooth, ZePitchDetector::Spectrum, 0.0},
    };
    const double frequencies[] = {40.0, 55.0, 82.41, 110.0, 196.0, 261.63, 440.0, 659.26, 987.77, 1318.5, 2000.0};
    const double rates[] = {44100.0, 48000.0};
    uint64_t seed = 7;
    for (const Case& c : cases)
        for (double rate : rates)
            for (double f : frequencies)
            {
                if (f < c.lowest)
                    continue;
                ZePitchDetectorProcessor p;
                SetupLikeTuner(p, rate, c.mode, 2500.0);
                const int32_t count = static_cast<int32_t>(rate * 0.5);
                const std::vector<float> tone = MakeTone(c.wave, f, rate, count, 30.0, ++seed);
                p.Process(tone.data(), count);
                SCOPED_TRACE(testing::Message() << "wave " << static_cast<int>(c.wave) << " mode " << c.mode << " rate "
                                                << rate << " f " << f);
                ASSERT_GT(p.m_detector.m_detectedFrequency, 0.0);
                EXPECT_LT(std::fabs(Cents(p.m_detector.m_detectedFrequency, f)), f < 60.0 ? 30.0 : 5.0)
                    << p.m_detector.m_detectedFrequency;
            }
}

TEST(ZePitchDetectorTest, MissingFundamental)
{
    // Partials 2 to 40 of f0 and no energy at f0 itself. The fundamental's bin holds only noise, so
    // the octave check finds it only where that noise reaches a hundredth of the loudest partial in
    // the range: below that the result is the lowest partial, an octave up. Either way the pitch
    // class is right, within 10 cents.
    const double frequencies[] = {82.41, 110.0, 196.0, 261.63, 440.0, 659.26, 987.77, 2000.0};
    uint64_t seed = 100;
    int32_t fundamentals = 0;
    for (int32_t mode : {ZePitchDetector::Robust, ZePitchDetector::Spectrum})
        for (double f : frequencies)
        {
            if (mode == ZePitchDetector::Robust && f > 1000.0)
                continue; // partials all above the range: only the harmonic products reach down to f0
            ZePitchDetectorProcessor p;
            SetupLikeTuner(p, 48000.0, mode, 2500.0);
            const std::vector<float> tone = MakeTone(Wave::MissingFundamental, f, 48000.0, 24000, 30.0, ++seed);
            p.Process(tone.data(), 24000);
            SCOPED_TRACE(testing::Message() << "mode " << mode << " f " << f);
            ASSERT_GT(p.m_detector.m_detectedFrequency, 0.0);
            const double cents = Cents(p.m_detector.m_detectedFrequency, f);
            EXPECT_LT(std::min(std::fabs(cents), std::fabs(cents - 1200.0)), 10.0) << p.m_detector.m_detectedFrequency;
            fundamentals += std::fabs(cents) < 10.0 ? 1 : 0;
        }
    // Where the lowest partial lies above the range, only the fundamental is left.
    EXPECT_GE(fundamentals, 1);
}

TEST(ZePitchDetectorTest, SilenceGateAndRange)
{
    ZePitchDetectorProcessor p;
    SetupLikeTuner(p, 48000.0, ZePitchDetector::Robust, 1000.0);
    std::vector<float> silence(48000, 0.0f);
    p.Process(silence.data(), 48000);
    EXPECT_EQ(p.m_detector.m_detectedFrequency, -1.0);
    EXPECT_EQ(p.m_detector.m_detectedBin, -1);

    // A tone, then a signal below the level gate: the tone's result stays.
    const std::vector<float> tone = MakeTone(Wave::Sine, 220.0, 48000.0, 24000, 1000.0, 1);
    p.Process(tone.data(), 24000);
    const double held = p.m_detector.m_detectedFrequency;
    EXPECT_NEAR(held, 220.0, 0.5);
    p.Reset();
    std::vector<float> faint = MakeTone(Wave::Sine, 330.0, 48000.0, 24000, 1000.0, 1);
    for (float& v : faint)
        v *= 1e-4f;
    p.Process(faint.data(), 24000);
    EXPECT_EQ(p.m_detector.m_detectedFrequency, held);

    // A 1200 Hz tone with the range 20 .. 1000 Hz is ignored.
    ZePitchDetectorProcessor q;
    SetupLikeTuner(q, 48000.0, ZePitchDetector::LoudestFrequency, 1000.0);
    const std::vector<float> high = MakeTone(Wave::Sine, 1200.0, 48000.0, 24000, 1000.0, 1);
    q.Process(high.data(), 24000);
    EXPECT_EQ(q.m_detector.m_detectedFrequency, -1.0);
}

TEST(ZePitchDetectorTest, StabilisationAndSmoothing)
{
    // Stabilisation 0.1 s at 48 kHz, hop 512: 9 frames; a new pitch is reported on the tenth
    // consecutive frame.
    ZePitchDetectorProcessor p;
    p.m_overlap.m_overlapRatio = 0.875;
    p.m_detector.m_mode = ZePitchDetector::LoudestFrequency;
    p.m_detector.m_stabilisationTime = 0.1;
    p.SetSampleRate(48000.0, 4096);
    ASSERT_EQ(p.m_detector.m_stabilisationFrames, 9);
    const std::vector<float> tone = MakeTone(Wave::Sine, 300.0, 48000.0, 4096 + 512 * 20, 1000.0, 1);
    int32_t firstReport = -1;
    p.Process(tone.data(), 4096); // frame 1 (its bin frequencies are off: no phase history)
    for (int32_t frame = 2; frame <= 21 && firstReport < 0; ++frame)
    {
        p.Process(tone.data() + 4096 + 512 * (frame - 2), 512);
        if (p.m_detector.m_detectedFrequency > 0.0)
            firstReport = frame;
    }
    // Frame 1 sets the candidate (its frequency is off by less than half a bin: no phase history),
    // frames 2 to 10 confirm it.
    EXPECT_EQ(firstReport, 10);

    // Jump limit: 0.1 decades per frame from 100 Hz towards 200 Hz gives 125.9 Hz.
    ZePitchDetector d;
    d.Setup(0.5, 48000.0, 64);
    d.m_smoothingOn = true;
    d.m_smoothingStep = 0.1;
    d.m_detectedFrequency = 100.0;
    d.m_binFrequencies[5] = 200.0;
    d.FinalizeFrequency(5);
    EXPECT_NEAR(d.m_detectedFrequency, 125.89, 0.01);
    EXPECT_EQ(d.m_detectedBin, 5);
    // Below 1 Hz there is no decade to limit: the new frequency is the result.
    d.m_binFrequencies[6] = 0.5;
    d.FinalizeFrequency(6);
    EXPECT_EQ(d.m_detectedFrequency, 0.5);
    EXPECT_EQ(d.m_detectedBin, 6);
}

TEST(ZePitchDetectorTest, HarmonicMedianAndOctaveCheck)
{
    ZePitchDetector d;
    d.Setup(0.5, 48000.0, 256);
    d.m_harmonics = 4;
    // Clean harmonics of bin 10 with slightly different estimates: the median wins.
    const double estimates[] = {100.0, 101.0, 99.0, 100.5, 98.0};
    for (int32_t i = 0; i < 5; ++i)
    {
        d.m_binFrequencies[static_cast<size_t>(10 * (i + 1))] = estimates[i] * (i + 1);
        d.m_magnitudes[static_cast<size_t>(10 * (i + 1))] = 100.0f;
    }
    d.FinalizeFrequency(10);
    EXPECT_DOUBLE_EQ(d.m_detectedFrequency, 100.0); // sorted {98, 99, 100, 100.5, 101}

    // A loud third harmonic and a fundamental with more than a tenth of it: the fundamental.
    ZePitchDetector h;
    h.Setup(0.5, 48000.0, 256);
    h.m_lowestBin = 1;
    h.m_highestBin = 100;
    h.m_magnitudes[10] = 15.0f;
    h.m_magnitudes[20] = 20.0f;
    h.m_magnitudes[30] = 100.0f;
    h.m_magnitudes[40] = 10.0f;
    EXPECT_EQ(h.FindPeakHarmonic(), 10);
    // Energy below the peak but no harmonic support anywhere: every product is 0, no peak.
    ZePitchDetector z;
    z.Setup(0.5, 48000.0, 256);
    z.m_lowestBin = 1;
    z.m_highestBin = 100;
    z.m_magnitudes[30] = 100.0f;
    z.m_magnitudes[10] = 15.0f;
    EXPECT_EQ(z.FindPeakHarmonic(), -1);
    // Below 1: nothing.
    ZePitchDetector q;
    q.Setup(0.5, 48000.0, 256);
    q.m_magnitudes[20] = 0.5f;
    EXPECT_EQ(q.FindPeakHarmonic(), -1);
}

TEST(ZePitchDetectorTest, OctaveErrorsOnASawtoothSweep)
{
    // A sawtooth gliding from 60 Hz to 900 Hz over 4 s: count the frames whose result lies an
    // octave or more away from the true pitch.
    for (int32_t mode : {0, 1})
    {
        ZePitchDetectorProcessor p;
        SetupLikeTuner(p, 48000.0, mode, 1500.0);
        p.m_detector.m_stabilisationTime = 0.0;
        p.m_detector.UpdateStabilisation();
        const double rate = 48000.0;
        const int32_t total = static_cast<int32_t>(4.0 * rate);
        std::vector<float> sweep(static_cast<size_t>(total));
        double phase = 0.0;
        for (int32_t i = 0; i < total; ++i)
        {
            const double f = 60.0 * std::pow(15.0, static_cast<double>(i) / total);
            double v = 0.0;
            for (int32_t h = 1; h * f < 20000.0 && h <= 30; ++h)
                v += std::sin(h * phase) / h;
            sweep[static_cast<size_t>(i)] = static_cast<float>(0.3 * v);
            phase += 2.0 * kPitchDetectorPi * f / rate;
        }
        const int32_t hop = p.GetBlockSize() - p.m_overlap.m_overlapSamples;
        int32_t frames = 0;
        int32_t octaveErrors = 0;
        for (int32_t at = 0; at + hop <= total; at += hop)
        {
            p.Process(sweep.data() + at, hop);
            if (at < 8192 || p.m_detector.m_detectedFrequency <= 0.0)
                continue;
            // The block's centre gives the pitch the detector heard.
            const double centre = at + hop - p.GetBlockSize() / 2.0;
            const double expected = 60.0 * std::pow(15.0, centre / total);
            ++frames;
            if (std::fabs(Cents(p.m_detector.m_detectedFrequency, expected)) > 600.0)
                ++octaveErrors;
        }
        SCOPED_TRACE(mode);
        EXPECT_GT(frames, 150);
        EXPECT_LE(octaveErrors, frames / 50) << "octave errors " << octaveErrors << " of " << frames;
    }
}

TEST(ZeSpectralPeaksTest, PeaksRegionsSmoothingAndPeriod)
{
    int32_t peaks[8];
    int32_t bounds[9];
    const float one[] = {0, 0, 1, 0, 0};
    ASSERT_EQ(FindSpectralPeaks(one, 5, peaks, bounds, 8), 1);
    EXPECT_EQ(peaks[0], 2);
    EXPECT_EQ(bounds[0], 1);
    EXPECT_EQ(bounds[1], 5);
    const float plateau[] = {0, 0, 1, 1, 0, 0};
    EXPECT_EQ(FindSpectralPeaks(plateau, 6, peaks, bounds, 8), 0);
    EXPECT_EQ(bounds[0], 6);
    EXPECT_EQ(FindSpectralPeaks(one, 4, peaks, nullptr, 8), 0);

    float two[14] = {0, 0, 0, 1, 5, 2, 1, 0.5f, 1, 3, 6, 2, 0, 0};
    ASSERT_EQ(FindSpectralPeaks(two, 14, peaks, bounds, 8), 2);
    EXPECT_EQ(peaks[0], 4);
    EXPECT_EQ(peaks[1], 10);
    EXPECT_EQ(bounds[1], 7);
    EXPECT_EQ(bounds[2], 14);
    EXPECT_EQ(FindSpectralPeaks(two, 14, peaks, bounds, 1), 1);

    float flat[4] = {1, 2, 3, 4};
    SmoothTwoPass(flat, 4, 0.0f);
    for (float v : flat)
        EXPECT_EQ(v, 0.0f);
    float impulse[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    SmoothTwoPass(impulse, 9, 0.5f);
    EXPECT_GT(impulse[2], 0.0f);
    EXPECT_GT(impulse[6], 0.0f);

    ZeFFT fft;
    std::vector<float> silence(1000, 0.0f);
    int32_t periods = 0;
    EXPECT_EQ(EstimatePeriod(1000, silence.data(), &periods, fft), -1);
    EXPECT_EQ(periods, -1);
    std::vector<float> sine(1000);
    for (int32_t i = 0; i < 1000; ++i)
        sine[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * kPitchDetectorPi * i / 100.0));
    const int32_t period = EstimatePeriod(1000, sine.data(), &periods, fft);
    EXPECT_NEAR(period, 100, 1);
    EXPECT_EQ(periods, 10);
}

TEST(ZeSpectralPeaksTest, PeriodOfPeriodicSignals)
{
    // Sines, pulse trains and inverted pulse trains (whose strongest extreme is a trough of the
    // autocorrelation only when they alternate) over counts that leave tails of every length.
    struct Case
    {
        int32_t count;
        int32_t period;
        int32_t kind; // 0 sine, 1 pulses, 2 alternating pulses
    };
    const Case cases[] = {{1000, 100, 0}, {1001, 37, 0}, {1003, 64, 1}, {2048, 250, 1}, {999, 50, 2}, {1500, 17, 0}};
    ZeFFT fft;
    for (const Case& c : cases)
    {
        std::vector<float> x(static_cast<size_t>(c.count), 0.0f);
        for (int32_t i = 0; i < c.count; ++i)
        {
            if (c.kind == 0)
                x[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * kPitchDetectorPi * i / c.period));
            else if (i % c.period == 0)
                x[static_cast<size_t>(i)] = c.kind == 2 && (i / c.period) % 2 == 1 ? -1.0f : 1.0f;
        }
        int32_t periods = 0;
        const int32_t found = EstimatePeriod(c.count, x.data(), &periods, fft);
        SCOPED_TRACE(testing::Message() << c.count << " " << c.period << " " << c.kind);
        // Alternating pulses correlate most strongly, negatively, at one period.
        EXPECT_NEAR(found, c.period, 1);
        EXPECT_EQ(periods, c.count / found);
    }
}

TEST(ZeSpectralPeaksTest, PolarSpectrumLeavesBinZeroAndAccumulates)
{
    // Bins 1 .. 4 from magnitudes and phases; bin 0 (DC and Nyquist) keeps what it held.
    const double magnitudes[5] = {7.0, 1.0, 2.0, 0.5, 3.0};
    const double phases[5] = {1.0, 0.0, kPitchDetectorPi / 2.0, -kPitchDetectorPi, 10.0 * kPitchDetectorPi + 0.25};
    std::vector<float> spectrum(10, 0.0f);
    spectrum[0] = 4.0f;
    spectrum[1] = -4.0f;
    AddPolarSpectrum(5, magnitudes, phases, spectrum.data(), false);
    EXPECT_EQ(spectrum[0], 4.0f);
    EXPECT_EQ(spectrum[1], -4.0f);
    for (int32_t k = 1; k < 5; ++k)
    {
        EXPECT_NEAR(spectrum[static_cast<size_t>(2 * k)], magnitudes[k] * std::cos(phases[k]), 1e-6) << k;
        EXPECT_NEAR(spectrum[static_cast<size_t>(2 * k + 1)], magnitudes[k] * std::sin(phases[k]), 1e-6) << k;
    }
    const std::vector<float> once = spectrum;
    AddPolarSpectrum(5, magnitudes, phases, spectrum.data(), true);
    for (size_t i = 2; i < 10; ++i)
        EXPECT_EQ(spectrum[i], 2.0f * once[i]) << i;
    EXPECT_EQ(spectrum[0], 4.0f);
    // Fewer than two bins: nothing to write.
    AddPolarSpectrum(1, magnitudes, phases, spectrum.data(), false);
    AddPolarSpectrum(0, magnitudes, phases, spectrum.data(), false);
    EXPECT_EQ(spectrum[2], 2.0f * once[2]);
}

namespace
{
/// Resynthesises a stream through the peak shifter.
class Shifter : public ZeSpectralProcessor
{
public:
    Shifter(double rate, int32_t size, double ratio)
        : m_ratio(ratio)
    {
        m_overlap.m_blockSize = size;
        m_overlap.m_overlapRatio = 0.75;
        UpdateBlockSize();
        m_detector.Setup(0.75, rate, size);
        m_detector.PrepareState(m_state);
    }

    double m_ratio;
    ZePitchDetector m_detector;
    ZePitchDetector::SynthesisState m_state;

protected:
    void OnSpectrum(int32_t size, float* spectrum) override
    {
        m_detector.AnalyseSpectrum(spectrum, 0, size / 2);
        m_detector.FindPeaks(size / 2);
        m_detector.ShiftPeaks(m_ratio, 1.0, m_state, spectrum, false);
    }
};
} // namespace

TEST(ZePitchDetectorTest, PeakShiftingMovesAToneWithContinuousPhase)
{
    struct Case
    {
        double frequency;
        double ratio;
    };
    const Case cases[] = {{440.0, 1.0}, {440.0, 1.5}, {300.0, 2.0}, {880.0, 0.5}, {500.0, 0.75}};
    const double rate = 48000.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frequency << " x " << c.ratio);
        Shifter shifter(rate, 2048, c.ratio);
        const int32_t count = 48000;
        const std::vector<float> tone = MakeTone(Wave::Sine, c.frequency, rate, count, 1000.0, 1);
        std::vector<float> out(static_cast<size_t>(count));
        shifter.Process(tone.data(), out.data(), count);

        // The steady part: its frequency from the zero crossings, and no jump larger than a sine
        // of the shifted frequency and the same peak can make between two samples.
        const int32_t from = 8192;
        const int32_t to = count - 2048;
        float peak = 0.0f;
        for (int32_t i = from; i < to; ++i)
            peak = std::max(peak, std::fabs(out[static_cast<size_t>(i)]));
        ASSERT_GT(peak, 0.2f);
        int32_t firstCrossing = -1;
        int32_t lastCrossing = -1;
        int32_t crossings = 0;
        double largestStep = 0.0;
        for (int32_t i = from; i + 1 < to; ++i)
        {
            const float a = out[static_cast<size_t>(i)];
            const float b = out[static_cast<size_t>(i + 1)];
            largestStep = std::max(largestStep, static_cast<double>(std::fabs(b - a)));
            if (a < 0.0f && b >= 0.0f)
            {
                if (firstCrossing < 0)
                    firstCrossing = i;
                lastCrossing = i;
                ++crossings;
            }
        }
        const double measured = (crossings - 1) * rate / (lastCrossing - firstCrossing);
        EXPECT_NEAR(measured, c.frequency * c.ratio, c.frequency * c.ratio * 0.003);
        const double expectedStep = 2.0 * kPitchDetectorPi * c.frequency * c.ratio / rate * peak;
        EXPECT_LT(largestStep, 1.1 * expectedStep);
    }
}

TEST(ZePitchDetectorTest, PeakShiftRegionsAndPhases)
{
    // Ratio 1 lands every region on itself; ratio 2 doubles the peak bins and keeps the widths.
    ZePitchDetector d;
    d.Setup(0.75, 48000.0, 64);
    const int32_t n = 32;
    std::vector<float> spectrum(64, 0.0f);
    for (int32_t k = 1; k < n; ++k)
    {
        const float m = (k == 4 ? 10.0f : k == 5 || k == 3 ? 4.0f : k == 9 ? 8.0f : k == 8 || k == 10 ? 3.0f : 0.5f);
        spectrum[static_cast<size_t>(2 * k)] = m * std::cos(0.3f * k);
        spectrum[static_cast<size_t>(2 * k + 1)] = m * std::sin(0.3f * k);
    }
    d.AnalyseSpectrum(spectrum.data(), 0, n);
    d.FindPeaks(n);
    ASSERT_EQ(d.m_peakCount, 2);
    ZePitchDetector::SynthesisState state;
    d.PrepareState(state);
    std::vector<float> out(64, 0.0f);
    d.ShiftPeaks(1.0, 2.0, state, out.data(), false);
    for (int32_t k = 1; k < n; ++k)
        EXPECT_NEAR(d.m_outputMagnitudes[static_cast<size_t>(k)], 2.0 * d.m_magnitudes[static_cast<size_t>(k)], 1e-5)
            << k;

    ZePitchDetector::SynthesisState doubled;
    d.PrepareState(doubled);
    d.ShiftPeaks(2.0, 1.0, doubled, out.data(), false);
    // The first region [1, 6) lands on [5, 10); the second reaches N / 2 and would pass it, which
    // ends the pass.
    ASSERT_EQ(d.m_regionBounds[1], 6);
    EXPECT_NEAR(d.m_outputMagnitudes[8], 10.0, 1e-4);
    EXPECT_NEAR(d.m_outputMagnitudes[5], d.m_magnitudes[1], 1e-5);
    EXPECT_EQ(d.m_outputMagnitudes[18], 0.0);
    for (int32_t k = 1; k < 5; ++k)
        EXPECT_EQ(d.m_outputMagnitudes[static_cast<size_t>(k)], 0.0);

    // The envelope variant with follow 0 and scale 1 matches the plain one.
    d.ComputeEnvelope(48000.0);
    std::vector<double> plain = d.m_outputMagnitudes;
    ZePitchDetector::SynthesisState other;
    d.PrepareState(other);
    d.ShiftPeaksEnvelope(2.0, 1.0, 0.0, 1.0, other, out.data(), false);
    for (int32_t k = 0; k < n; ++k)
        EXPECT_NEAR(d.m_outputMagnitudes[static_cast<size_t>(k)], plain[static_cast<size_t>(k)], 1e-6);

    // A state prepared for another size is not grown on the audio thread: the shift gives silence
    // when it replaces the output and leaves an accumulated output as it was.
    ZePitchDetector::SynthesisState stale;
    stale.phases.assign(8, 0.0);
    std::vector<float> kept(64, 0.5f);
    {
        const ZeAllocationCount count;
        d.PitchShift(1.5, 1.0, 1.0, 0.8, stale, kept.data(), true);
        d.ShiftPeaks(1.5, 1.0, stale, out.data(), false);
        EXPECT_EQ(count.Count(), 0);
    }
    EXPECT_EQ(kept, std::vector<float>(64, 0.5f));
    EXPECT_EQ(out, std::vector<float>(64, 0.0f));
}

TEST(ZePitchDetectorTest, PhasesAndMagnitudesOfEveryBin)
{
    // Random bins in every quadrant, zeros and axis values, an odd count for the scalar tail.
    ZePitchDetector d;
    d.Setup(0.5, 48000.0, 2 * 1027);
    std::vector<float> spectrum(2 * 1027);
    uint32_t state = 12345;
    for (float& v : spectrum)
    {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / 4096.0f;
    }
    const float special[][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {-3, -3}, {2, -0.0f}, {-2, 1e-6f}};
    for (size_t i = 0; i < 8; ++i)
    {
        spectrum[2 * i] = special[i][0];
        spectrum[2 * i + 1] = special[i][1];
    }
    d.AnalyseSpectrum(spectrum.data(), 0, 1027);
    for (size_t k = 0; k < 1027; ++k)
    {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        EXPECT_NEAR(d.m_phases[k], std::atan2(im, re), 1.2e-5) << k;
        EXPECT_FLOAT_EQ(d.m_magnitudes[k], std::sqrt(re * re + im * im)) << k;
    }
    // Both come from the pair kernels, bit for bit, and the frame's maximum is their maximum.
    std::vector<float> phases(1027), magnitudes(1027);
    phasesOfPairsFloat(phases.data(), spectrum.data(), 1027);
    magnitudesOfPairsFloat(magnitudes.data(), spectrum.data(), 1027);
    EXPECT_TRUE(std::equal(phases.begin(), phases.end(), d.m_phases.begin()));
    EXPECT_TRUE(std::equal(magnitudes.begin(), magnitudes.end(), d.m_magnitudes.begin()));
    EXPECT_EQ(d.m_maximumMagnitude, *std::max_element(magnitudes.begin(), magnitudes.end()));
}
