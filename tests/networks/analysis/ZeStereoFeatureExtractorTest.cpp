// The stereo feature extractor on signals made here: frame counts, the features of identical,
// one-sided and panned channels, silence, and the peak finder.
#include "networks/analysis/ZeStereoFeatureExtractor.h"

#include "dsp/filters/ZeCrossoverFilter.h"
#include "tests/networks/analysis/ZeStereoFeatureTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
constexpr double kStereoFeatureExtractorRate = ze::test::kStereoTestRate;
using ze::test::StereoTestSettings;

/// Bursts of noise with decaying tails and a slow sine under them: material with transients.
std::vector<float> Material(int32_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        const double burst = std::exp(-(i % 6000) / 800.0);
        x[i] = static_cast<float>(0.5 * burst * uniform(random) +
                                  0.2 * std::sin(2 * 3.14159265358979 * 220 * i / kStereoFeatureExtractorRate));
    }
    return x;
}

std::vector<double> All(const ZeStereoFeatures& f)
{
    return {f.spectralDetailRms,   f.trendResidualRms,    f.meanSpectralDistance,
            f.maxSpectralDistance, f.rmsLevelDifference,  f.peakLevelDifference,
            f.transientSparsity,   f.attackPosition,      f.densityFluctuation,
            f.densityDifference,   f.peakCountDifference, f.peakOffsetSum,
            f.maxMeanAngle,        f.maxAngleSpread,      f.maxSideRatio,
            f.peakTimeComplement,  f.peakTimeDifference,  f.duration,
            f.tailDifference};
}
} // namespace

TEST(ZeStereoFeatureExtractorTest, WindowsAndFrames)
{
    ZeStereoFeatureExtractor extractor;
    extractor.Initialize(kStereoFeatureExtractorRate, StereoTestSettings());
    EXPECT_EQ(extractor.GetHopSize(), 512);
    EXPECT_EQ(extractor.GetStatsLength(), 480);
    const std::vector<float> x = Material(4000, 1);
    ZeStereoFeatures features;
    EXPECT_EQ(extractor.AnalyzeChannel(x.data(), 1023, features, 0), 0.0f);
    EXPECT_TRUE(features.channels[0].frames.empty());
    // A lead-in window, then one window per hop while samples remain: 3072 samples give 1 + 6
    // windows, so with two windows a frame the seventh is dropped; 2560 give 1 + 5, three frames.
    EXPECT_GT(extractor.AnalyzeChannel(x.data(), 3072, features, 0), 0.0f);
    EXPECT_EQ(features.channels[0].frames.size(), 3u);
    extractor.AnalyzeChannel(x.data(), 2560, features, 1);
    EXPECT_EQ(features.channels[1].frames.size(), 3u);
    EXPECT_EQ(features.activeFrames, 3);
}

TEST(ZeStereoFeatureExtractorTest, IdenticalOneSidedAndPannedChannels)
{
    ZeStereoFeatureExtractor extractor;
    extractor.Initialize(kStereoFeatureExtractorRate, StereoTestSettings());
    const int32_t n = 48000;
    const std::vector<float> x = Material(n, 2);
    ZeStereoFeatures f;
    extractor.Extract(x.data(), x.data(), n, f);
    EXPECT_EQ(f.activeFrames, 47); // (1 + 94 windows) / 2
    for (double v :
         {f.rmsLevelDifference, f.peakLevelDifference, f.meanSpectralDistance, f.maxSpectralDistance,
          f.densityDifference, f.peakCountDifference, f.peakOffsetSum, f.peakTimeDifference, f.tailDifference})
        EXPECT_EQ(v, 0.0);
    EXPECT_NEAR(f.maxMeanAngle, 0.0, 1e-6);
    EXPECT_NEAR(f.duration, 1.0, 1e-12);
    EXPECT_GT(f.transientSparsity, 0.0);
    EXPECT_LT(f.transientSparsity, 1.0);
    EXPECT_EQ(f.channels[0].levelSeries.size(), f.channels[0].frames.size());

    // Left only: every band's mean angle is -0.5; panned with gains 1 and 0.5 it is
    // atan2(1.5, 0.5) x 2 / pi - 1.
    const std::vector<float> silence(n, 0.0f);
    extractor.Extract(x.data(), silence.data(), n, f);
    EXPECT_NEAR(f.maxMeanAngle, 0.5, 1e-6);
    EXPECT_GT(f.rmsLevelDifference, 100.0) << "against the -100 dB floor";
    std::vector<float> half(x);
    for (float& v : half)
        v *= 0.5f;
    extractor.Extract(x.data(), half.data(), n, f);
    EXPECT_NEAR(f.maxMeanAngle, 1.0 - std::atan2(1.5, 0.5) * 2 / 3.14159265358979, 1e-5);
    EXPECT_NEAR(f.rmsLevelDifference, 20 * std::log10(2.0), 1e-3);
    EXPECT_NEAR(f.peakLevelDifference, 20 * std::log10(2.0), 1e-3);
    EXPECT_EQ(f.peakTimeDifference, 0.0);

    // Silence: nothing active, every feature 0.
    extractor.Extract(silence.data(), silence.data(), n, f);
    EXPECT_EQ(f.activeFrames, 0);
    for (double v : All(f))
        EXPECT_EQ(v, 0.0);
}

namespace
{
// The largest energy-weighted mean angle over the four bands, each band of each channel taken in
// order through one extraction state per channel.
double ReferenceMaxMeanAngle(const std::vector<float>& left, const std::vector<float>& right)
{
    const int32_t n = static_cast<int32_t>(left.size());
    double frequencies[3];
    for (int32_t k = 1; k <= 3; ++k)
        frequencies[k - 1] = std::exp(k * 1.7269388197455344 + 2.9957322735539913);
    ZeCrossoverFilter bank;
    bank.Setup(4, frequencies, kStereoFeatureExtractorRate, 4);
    ZeCrossoverState stateLeft, stateRight;
    stateLeft.SetBandCount(4);
    stateRight.SetBandCount(4);
    std::vector<float> l(left.size()), r(right.size());
    double largest = 0.0;
    for (int32_t band = 0; band < 4; ++band)
    {
        bank.ProcessBand(stateLeft, band, left.data(), l.data(), n);
        bank.ProcessBand(stateRight, band, right.data(), r.data(), n);
        double energySum = 0.0, weighted = 0.0;
        for (int32_t i = 0; i < n; ++i)
        {
            const float energy = l[i] * l[i] + r[i] * r[i];
            if (energy < 1e-10f)
                continue;
            const float s = l[i] + r[i];
            const float y = s < 0 ? r[i] - l[i] : l[i] - r[i];
            const float angle = static_cast<float>(std::atan2(std::abs(s), y) * 0.6366197723675814 - 1.0);
            energySum += energy;
            weighted += energy * angle;
        }
        largest = std::max(largest, std::abs(weighted / std::max(1e-10, energySum)));
    }
    return largest;
}
} // namespace

TEST(ZeStereoFeatureExtractorTest, BandAnglesFollowTheCrossoverBandsInOrder)
{
    ZeStereoFeatureExtractor extractor;
    extractor.Initialize(kStereoFeatureExtractorRate, StereoTestSettings());
    const int32_t n = 24000;
    const std::vector<float> left = Material(n, 3);
    const std::vector<float> right = Material(n, 4);
    ZeStereoFeatures f;
    extractor.Extract(left.data(), right.data(), n, f);
    ASSERT_GT(f.activeFrames, 0);
    EXPECT_EQ(f.maxMeanAngle, ReferenceMaxMeanAngle(left, right));
}

TEST(ZeStereoFeatureExtractorTest, FindPeaks)
{
    const float x[] = {0, 1, 0, -2, 0, 0.05f, 0, 3, 3, 0};
    std::vector<int32_t> positions;
    ZeStereoFeatureExtractor::FindPeaks(x, 10, 0.1f, positions);
    EXPECT_EQ(positions, (std::vector<int32_t>{2, 4})) << "a flat top is no peak; 0.05 is below the threshold";
}

// Two different channels of material: the display spectra are floored, taken to dB and averaged
// through the vector kernels, and their bits are stored (a digest of the bytes of
// the mean spectrum and the normalised detail of the four signals, in order), with the mean spectral
// distance that is computed from them. Against the C library's logf, 5 of these 4096 values move by
// one unit in the last place (8.9e-8 at the most) and the distance by 3.2e-12.
TEST(ZeStereoFeatureExtractorTest, PeakTimesTakeTheLargerExtremeAndTheMinimumOnATie)
{
    // Each signal is silence with a few placed samples; its peak index is that of its minimum or
    // maximum, whichever is larger in magnitude (the minimum on a tie, the first of equal values).
    struct Spike
    {
        int32_t at;
        float value;
    };
    struct Case
    {
        std::vector<Spike> left;
        std::vector<Spike> right;
        int32_t leftPeak;
        int32_t rightPeak;
    };
    const Case cases[] = {
        {{{100, 0.5f}, {300, -0.8f}}, {{20, 0.9f}, {40, -0.5f}}, 300, 20},
        {{{100, 0.5f}, {300, -0.5f}}, {{20, -0.7f}, {40, 0.7f}}, 300, 20},            // ties give the minimum
        {{{50, 0.6f}, {70, 0.6f}, {900, -0.1f}}, {{10, -0.3f}, {12, -0.3f}}, 50, 10}, // first of equals
    };
    const int32_t n = 4096;
    ZeStereoFeatureExtractor extractor;
    extractor.Initialize(kStereoFeatureExtractorRate, StereoTestSettings());
    for (const Case& c : cases)
    {
        std::vector<float> left(n, 0.0f), right(n, 0.0f);
        for (const Spike& s : c.left)
            left[static_cast<size_t>(s.at)] = s.value;
        for (const Spike& s : c.right)
            right[static_cast<size_t>(s.at)] = s.value;
        ZeStereoFeatures f;
        extractor.Extract(left.data(), right.data(), n, f);
        EXPECT_EQ(f.peakTimeDifference, std::abs(c.leftPeak - c.rightPeak) / kStereoFeatureExtractorRate);
        EXPECT_EQ(f.peakTimeComplement, 1.0 - ((c.leftPeak + c.rightPeak) >> 1) / kStereoFeatureExtractorRate);
    }
}

TEST(ZeStereoFeatureExtractorTest, DisplaySpectraKeepTheirBits)
{
    ZeStereoFeatureExtractor extractor;
    extractor.Initialize(kStereoFeatureExtractorRate, StereoTestSettings());
    const int32_t n = 48000;
    const std::vector<float> left = Material(n, 2), right = Material(n, 5);
    ZeStereoFeatures f;
    extractor.Extract(left.data(), right.data(), n, f);
    std::vector<float> spectra;
    for (const ZeStereoFeatures::Channel& channel : f.channels)
    {
        spectra.insert(spectra.end(), std::begin(channel.meanSpectrum), std::end(channel.meanSpectrum));
        spectra.insert(spectra.end(), std::begin(channel.normalizedDetail), std::end(channel.normalizedDetail));
    }
    EXPECT_EQ(ZeTestFloatDigest(spectra.data(), spectra.size()), "e75af34d021649de");
    EXPECT_EQ(f.meanSpectralDistance, 0x1.a396019135bdfp-5);
}
