// Tests of ZeSpectralBandSplitter: thresholds and band gains, the channel stride, bands that add up to
// the input with a steep split, and steady signals in the transient mode.
#include "dsp/spectral/ZeSpectralBandSplitter.h"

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
    ZeSpectralBandSplitter splitter;
    ZeSpectralBandSplitterSettings s = Settings(1, {-40.0}, 1.0);
    s.channels = 1;
    splitter.Setup(s);
    const int32_t n = 48000;
    std::vector<float> x(n);
    for (int32_t i = 0; i < n; ++i)
        x[i] = 0.5f * static_cast<float>(std::sin(0.05 * i));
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
    EXPECT_LT(highEnergy, 1e-6 * lowEnergy);
    splitter.Reset();
}
