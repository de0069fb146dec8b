// Tests of ZeSpectralBandSplitter: thresholds and band gains, the channel stride, bands that add up to
// the input with a steep split, steady signals and rises in the transient mode, and the spectral tilt.
#include "dsp/spectral/ZeSpectralBandSplitter.h"

#include "dsp/delays/ZeDelayLine.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

ZeSpectralBandSplitterSettings Settings(int32_t mode, std::vector<double> levels, double steepness)
{
    ZeSpectralBandSplitterSettings s;
    s.mode = mode;
    s.channels = 2;
    s.channelStride = 2;
    s.fftSize = 512;
    s.bands = static_cast<int32_t>(levels.size()) + 1;
    s.sampleRate = 48000;
    s.crossoverLevels = std::move(levels);
    s.steepness = steepness;
    return s;
}

} // namespace

TEST(ZeSpectralBandSplitterTest, BandGainsAroundACrossover)
{
    ZeSpectralBandSplitter splitter;
    ZeSpectralBandSplitterSettings s = Settings(0, {-20.0}, -1.0);
    splitter.Setup(s);
    EXPECT_EQ(splitter.GetLower()[0], -14.0);
    EXPECT_EQ(splitter.GetUpper()[0], -26.0);
    EXPECT_DOUBLE_EQ(splitter.BandGainDb(0, -20.0), -6.0);
    EXPECT_DOUBLE_EQ(splitter.BandGainDb(1, -20.0), -6.0);
    EXPECT_DOUBLE_EQ(splitter.BandGainDb(1, -14.0), 0.0);
    EXPECT_DOUBLE_EQ(splitter.BandGainDb(0, -14.0), -12.0);
    // The band magnitudes add up to at most 1.25 times the input, 6 dB from the crossover.
    const auto sum = [&](double db)
    { return std::pow(10.0, splitter.BandGainDb(0, db) / 20) + std::pow(10.0, splitter.BandGainDb(1, db) / 20); };
    EXPECT_NEAR(sum(-20.0), 2 * std::pow(10.0, -6.0 / 20), 1e-12);
    EXPECT_NEAR(sum(-100.0), 1.0, 1e-3);
    EXPECT_NEAR(sum(-14.0), 1.0 + std::pow(10.0, -12.0 / 20), 1e-12);
    EXPECT_LE(sum(-14.0), 1.2512);
}

TEST(ZeSpectralBandSplitterTest, ChannelStrideIsAtLeastTheChannelCount)
{
    ZeSpectralBandSplitter splitter;
    ZeSpectralBandSplitterSettings s = Settings(0, {-20.0}, 1.0);
    s.channels = 3;
    s.channelStride = 1;
    splitter.Setup(s);
    EXPECT_EQ(s.channelStride, 3);
    EXPECT_EQ(splitter.GetSettings().channelStride, 3);
}

TEST(ZeSpectralBandSplitterTest, SteepBandsAddUpToTheDelayedInput)
{
    // Each bin goes to one band; what the bands add up to is the transform's own reconstruction.
    ZeSpectralBandSplitter splitter;
    ZeSpectralBandSplitterSettings s = Settings(0, {-50.0, -30.0}, 1e6);
    splitter.Setup(s);
    const int32_t n = 6000;
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> l(n), r(n);
    for (int32_t i = 0; i < n; ++i)
    {
        l[i] = 0.5f * static_cast<float>(std::sin(0.07 * i)) + noise(random);
        r[i] = 0.01f * noise(random);
    }
    std::vector<std::vector<float>> bands(3, std::vector<float>(2 * n));
    std::vector<int32_t> busy(3, 0);
    for (int32_t start = 0; start < n; start += 300)
    {
        const float* in[2] = {l.data() + start, r.data() + start};
        for (int32_t b = 0; b < 3; ++b)
        {
            float* out[2] = {bands[b].data() + start, bands[b].data() + n + start};
            splitter.GetBand(b, in, out, 300);
        }
    }
    for (int32_t c = 0; c < 2; ++c)
    {
        const std::vector<float>& x = c == 0 ? l : r;
        for (int32_t i = 512; i < n; ++i)
        {
            const float sum = bands[0][c * n + i] + bands[1][c * n + i] + bands[2][c * n + i];
            ASSERT_NEAR(sum, x[i - 512], 1e-4 + 1e-3 * std::abs(x[i - 512])) << c << " " << i;
        }
        for (int32_t b = 0; b < 3; ++b)
            for (int32_t i = 512; i < n; ++i)
                busy[b] += std::abs(bands[b][c * n + i]) > 1e-4f ? 1 : 0;
    }
    // All three level ranges were used.
    for (int32_t b = 0; b < 3; ++b)
        EXPECT_GT(busy[b], 100) << b;
}

TEST(ZeSpectralBandSplitterTest, SteadySignalsGoToTheLowestBandInTransientMode)
{
    // A sine whose period divides the hop (128 samples) gives every frame the same spectrum, so each
    // bin's rise is exactly 0. A sine of any other period ripples its bins slightly from frame to
    // frame through the window's leakage of its mirror frequency: that ripple may reach the upper
    // band only some 50 dB down.
    struct Case
    {
        const char* name;
        double radiansPerSample;
        double highToLow;
    };
    const Case cases[] = {{"period divides the hop", 2 * 3.141592653589793 / 32, 1e-6}, {"free period", 0.05, 1e-5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSpectralBandSplitter splitter;
        ZeSpectralBandSplitterSettings s = Settings(1, {-40.0}, 1.0);
        s.channels = 1;
        splitter.Setup(s);
        const int32_t n = 48000;
        std::vector<float> x(n);
        for (int32_t i = 0; i < n; ++i)
            x[i] = 0.5f * static_cast<float>(std::sin(c.radiansPerSample * i));
        std::vector<float> low(n), high(n);
        for (int32_t start = 0; start < n; start += 480)
        {
            const float* in[1] = {x.data() + start};
            float* outLow[1] = {low.data() + start};
            float* outHigh[1] = {high.data() + start};
            splitter.GetBand(0, in, outLow, 480);
            splitter.GetBand(1, in, outHigh, 480);
        }
        double highEnergy = 0, lowEnergy = 0;
        for (int32_t i = n / 2; i < n; ++i)
        {
            highEnergy += high[i] * high[i];
            lowEnergy += low[i] * low[i];
        }
        EXPECT_GT(lowEnergy, 1000.0);
        EXPECT_LT(highEnergy, c.highToLow * lowEnergy);
        splitter.Reset();
    }
}

namespace
{

// Hands single spectra to the splitter, so that one bin's band gains can be read back exactly.
struct SpectrumProbe : ZeSpectralBandSplitter
{
    using ZeSpectralBandSplitter::ProcessSpectrum;

    // Runs one frame whose only non-zero bin is `bin` with the real magnitude m; returns the level in
    // dB that the splitter gave that bin, read back from band 1 (with steepness 1, band 1's gain is
    // levelDb - lower[0] for every level below lower[0]).
    double LevelDbOfBin(int32_t bin, float m)
    {
        const int32_t n = GetSettings().fftSize;
        std::vector<float> in(n, 0.0f), out0(n), out1(n);
        in[2 * bin] = m;
        const float* inputs[1] = {in.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        ProcessSpectrum(const_cast<float* const*>(inputs), outputs, n);
        return 20.0 * std::log10(out1[2 * bin] / m) + GetLower()[0];
    }
};

// Two bands split at +40 dB: every level the probes meet lies below lower[0] = 46 dB.
ZeSpectralBandSplitterSettings ProbeSettings(int32_t mode)
{
    ZeSpectralBandSplitterSettings s = Settings(mode, {40.0}, 1.0);
    s.channels = 1;
    s.channelStride = 1;
    return s;
}

} // namespace

TEST(ZeSpectralBandSplitterTest, TiltIsDecibelsPerOctaveAbove20Hz)
{
    // 512-point frames at 48 kHz: bin k lies at 93.75 k Hz. A tilt of 20 log10 2 dB per octave
    // doubles the level per octave above 20 Hz, so bin 8 (750 Hz) gains 20 log10(37.5) dB.
    struct Case
    {
        const char* name;
        double tilt;
        int32_t bin;
    };
    const Case cases[] = {{"flat", 0.0, 8},
                          {"rising bin 8", 6.020599913279624, 8},
                          {"rising bin 2", 6.020599913279624, 2},
                          {"falling bin 8", -3.0, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpectrumProbe probe;
        ZeSpectralBandSplitterSettings s = ProbeSettings(0);
        s.tilt = c.tilt;
        probe.Setup(s);
        // Magnitude 0.1 x sqrt(512): level 0.1 (-20 dB) before the tilt.
        const float m = 0.1f * std::sqrt(512.0f);
        const double octaves = std::log2(c.bin * 93.75 / 20.0);
        const double expected = -20.0 + c.tilt * octaves;
        EXPECT_NEAR(probe.LevelDbOfBin(c.bin, m), expected, 1e-3);
    }
}

TEST(ZeSpectralBandSplitterTest, TransientRiseIsMeasuredAgainstTheWindowsRange)
{
    // 512-point frames, hop 128 at 48 kHz: 375 frames per second; a 0.05 s window holds trunc(18.75)
    // = 18 frames. After a long steady stretch a bin that triples its level raises the window's mean
    // by 1 + 2/18; the rise (ratio - 1) x 375 / 44100, clipped to the window's range, is read as a
    // fraction of that range.
    SpectrumProbe probe;
    ZeSpectralBandSplitterSettings s = ProbeSettings(1);
    probe.Setup(s);
    const int32_t bin = 10;
    const float m = 0.01f * std::sqrt(512.0f);
    for (int32_t frame = 0; frame < 200; ++frame)
        probe.LevelDbOfBin(bin, m);
    // Steady: the envelope has decayed far below the transition.
    EXPECT_LT(probe.LevelDbOfBin(bin, m), -100.0);

    const double ratio = 1.0 + 2.0 / 18.0;
    const double range = ZeTransientRange(0.05);
    EXPECT_NEAR(range, 0.0039148840688695, 1e-15);
    const double v = std::min((ratio - 1.0) * 375.0 / 44100.0, range) / range;
    EXPECT_NEAR(probe.LevelDbOfBin(bin, 3 * m), 20.0 * std::log10(v), 1e-3);
    // A rise past the range is a full transient: level 1 (0 dB).
    EXPECT_NEAR(probe.LevelDbOfBin(bin, 300 * m), 0.0, 1e-4);
}

TEST(ZeSpectralBandSplitterTest, SmoothingAveragesOverAFixedWidthOfBins)
{
    // A width of 4 averages bins k - 2 .. k + 1, always dividing by 4: a lone bin of level 0.1 gives
    // each of its four neighbourhoods 0.025 (-32 dB), bin 0's included, where the bins below 0 count
    // as silent.
    struct Case
    {
        const char* name;
        int32_t bin;
    };
    const Case cases[] = {{"inner bin", 20}, {"lowest bin", 0}, {"second bin", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpectrumProbe probe;
        ZeSpectralBandSplitterSettings s = ProbeSettings(0);
        s.smoothingBins = 4;
        probe.Setup(s);
        const float m = 0.1f * std::sqrt(512.0f);
        EXPECT_NEAR(probe.LevelDbOfBin(c.bin, m), 20.0 * std::log10(0.025), 1e-3);
    }
}

TEST(ZeSpectralBandSplitterTest, BinsGoThroughThePolarAndLogarithmKernels)
{
    // Split at +40 dB, every bin of a quiet spectrum lies far below the crossover: band 0 takes it
    // whole (gain 0 dB), so its output is the input taken to magnitude and phase and back, with
    // exactly the bits of the pair kernels. Bins 0 and n / 2 are real and keep their values.
    SpectrumProbe probe;
    ZeSpectralBandSplitterSettings s = ProbeSettings(0);
    probe.Setup(s);
    const int32_t n = s.fftSize;
    const int32_t bins = n / 2;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> part(-1.0f, 1.0f);
    std::vector<float> in(n), out0(n), out1(n);
    for (float& v : in)
        v = part(random);
    in[0] = -0.75f;
    in[1] = 0.5f;
    const float* inputs[1] = {in.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    probe.ProcessSpectrum(const_cast<float* const*>(inputs), outputs, n);

    std::vector<float> magnitudes(bins - 1), phases(bins - 1);
    magnitudesOfPairsFloat(magnitudes.data(), in.data() + 2, bins - 1);
    phasesOfPairsFloat(phases.data(), in.data() + 2, bins - 1);
    const std::vector<double> wideMagnitudes(magnitudes.begin(), magnitudes.end());
    const std::vector<double> widePhases(phases.begin(), phases.end());
    std::vector<float> expected(n);
    polarToComplexDouble(expected.data() + 2, wideMagnitudes.data(), widePhases.data(), bins - 1, false);
    EXPECT_FLOAT_EQ(out0[0], -0.75f);
    EXPECT_FLOAT_EQ(out0[1], 0.5f);
    for (int32_t i = 2; i < n; ++i)
        ASSERT_EQ(out0[i], expected[i]) << i;

    // Band 1 takes each bin at levelDb - lower[0] dB, the level in dB being the float logarithm of
    // the level times 20 / ln 10 in single precision.
    std::vector<float> levelDb(bins - 1);
    for (int32_t b = 0; b < bins - 1; ++b)
        levelDb[b] = std::max(static_cast<float>(magnitudes[b] * std::sqrt(1.0 / n)), 1e-15f);
    logFloat(levelDb.data(), levelDb.data(), bins - 1);
    scaleConvertFloatToFloat(levelDb.data(), levelDb.data(), bins - 1, 8.68588924407959f);
    std::vector<double> bandMagnitudes(bins - 1);
    for (int32_t b = 0; b < bins - 1; ++b)
        bandMagnitudes[b] = magnitudes[b] * std::exp((levelDb[b] - probe.GetLower()[0]) * 0.115129254758358);
    polarToComplexDouble(expected.data() + 2, bandMagnitudes.data(), widePhases.data(), bins - 1, false);
    for (int32_t i = 2; i < n; ++i)
        ASSERT_EQ(out1[i], expected[i]) << i;
}
