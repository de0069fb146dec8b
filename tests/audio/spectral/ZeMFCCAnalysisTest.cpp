// Tests of the mel-frequency cepstral analysis.
#include "audio/spectral/ZeMFCCAnalysis.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "dsp/ZePinkNoise.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
constexpr double kMFCCAnalysisPi = 3.14159265358979323846;
}

TEST(ZeMFCCAnalysisTest, SetupFramesEdgesAndClamps)
{
    ZeSampleBuffer b;
    b.SetFormat(2, 48000.0, 1024 + 3 * 256, true);
    ZeMFCCAnalysis a;
    a.Setup(b, 0, b.GetLength(), 1024, 256, 13);
    EXPECT_EQ(a.m_frames, 4);
    EXPECT_EQ(a.GetFrameCount(), 4);
    EXPECT_EQ(a.m_bandEdges[0], 0);    // 20 Hz
    EXPECT_EQ(a.m_bandEdges[65], 512); // 24000 Hz
    for (int32_t j = 1; j < 66; ++j)
        EXPECT_GE(a.m_bandEdges[j], a.m_bandEdges[j - 1]);
    EXPECT_EQ(a.GetCoefficientIndex(3, 1), (3 + 4) * 13);
    EXPECT_EQ(a.GetCoefficientIndex(4, 0), -1);
    EXPECT_EQ(a.GetLevel(9, 0), 0.0f);
    EXPECT_EQ(a.GetFrameSamples(1, 1), b.GetChannel(1) + 256);
    EXPECT_EQ(a.GetFrameSamples(4, 0), nullptr);

    a.Setup(b, 0, b.GetLength(), 1024, 256, 0);
    EXPECT_EQ(a.m_coefficientCount, 1);
    a.Setup(b, 0, b.GetLength(), 1024, 256, 100);
    EXPECT_EQ(a.m_coefficientCount, 63);
    // A view shorter than a frame (from sample 1000 of 1792): empty.
    a.Setup(b, 1000, 5000, 1024, 256, 13);
    EXPECT_EQ(a.m_frames, -1);
    EXPECT_EQ(a.GetFrameCount(), 0);
    EXPECT_FALSE(a.Analyze());
}

TEST(ZeMFCCAnalysisTest, LevelsCoefficientsAndNormalisation)
{
    // Channel 0: silence, then a 1 kHz sine growing in steps; channel 1: silence throughout.
    ZeSampleBuffer b;
    const int32_t frames = 8;
    b.SetFormat(2, 48000.0, 1024 * frames, true);
    for (int32_t f = 1; f < frames; ++f)
        for (int32_t i = 0; i < 1024; ++i)
            b.GetChannel(0)[f * 1024 + i] =
                static_cast<float>(0.1 * f * std::sin(2.0 * kMFCCAnalysisPi * 1000.0 * (f * 1024 + i) / 48000.0));
    ZeMFCCAnalysis a;
    a.Setup(b, 0, b.GetLength(), 1024, 1024, 20);
    ASSERT_TRUE(a.Analyze());

    // The silent frames: level 0 and every band at -60 dB, so all coefficients are 0.
    for (int32_t j = 0; j < 20; ++j)
    {
        EXPECT_NEAR(a.GetCoefficients(0, 0)[j], 0.0f, 1e-3f);
        EXPECT_NEAR(a.GetCoefficients(5, 1)[j], 0.0f, 1e-3f);
    }
    EXPECT_EQ(a.GetLevel(0, 0), 0.0f);
    EXPECT_EQ(a.GetLevel(3, 1), 0.0f); // at most 1e-6: left unscaled

    // Levels: the windowed RMS of a sine is amplitude / sqrt(2); the 75th percentile (index 6 of
    // 8, amplitude 0.6) becomes 1.
    for (int32_t f = 1; f < frames; ++f)
        EXPECT_NEAR(a.GetLevel(f, 0), f / 6.0, 0.01) << f;

    // Noise in two frames, the second 12 dB louder: every band moves by the same 12 dB, which only
    // the dropped coefficient 0 carries, so coefficients 1 .. K stay; a tone differs from noise.
    ZeSampleBuffer noise;
    noise.SetFormat(1, 48000.0, 3 * 1024, true);
    ZePinkNoiseState state;
    state.seed = 5;
    GeneratePinkNoise(state, noise.GetChannel(0), 1024);
    for (int32_t i = 0; i < 1024; ++i)
    {
        noise.GetChannel(0)[1024 + i] = 4.0f * noise.GetChannel(0)[i];
        noise.GetChannel(0)[2048 + i] = static_cast<float>(0.3 * std::sin(2.0 * kMFCCAnalysisPi * 440.0 * i / 48000.0));
    }
    ZeMFCCAnalysis n;
    n.Setup(noise, 0, noise.GetLength(), 1024, 1024, 12);
    ASSERT_TRUE(n.Analyze());
    float difference = 0.0f;
    for (int32_t j = 0; j < 12; ++j)
    {
        EXPECT_NEAR(n.GetCoefficients(0, 0)[j], n.GetCoefficients(1, 0)[j], 1e-3f) << j;
        difference = std::max(difference, std::fabs(n.GetCoefficients(0, 0)[j] - n.GetCoefficients(2, 0)[j]));
    }
    EXPECT_GT(difference, 5.0f);
    // The louder copy keeps four times the quieter one's level after the normalisation.
    EXPECT_NEAR(n.GetLevel(1, 0), 4.0f * n.GetLevel(0, 0), 1e-5f);
}

TEST(ZeMFCCAnalysisTest, ThePercentileLevelIsPickedByTheSortWithTolerance)
{
    // Levels closer than 1e-10 count as equal and keep their order, so the 75th percentile of these
    // four frames is the fourth frame's level, not the larger third one.
    ZeSampleBuffer b;
    b.SetFormat(1, 48000.0, 64 + 3 * 64, true);
    ZeMFCCAnalysis a;
    a.Setup(b, 0, b.GetLength(), 64, 64, 4);
    ASSERT_EQ(a.m_frames, 4);
    const float near = 3e-6f;
    const float above = near + 5e-11f;
    ASSERT_NE(near, above);
    a.m_levels = {1e-6f, 1.5e-6f, above, near};
    a.NormalizeLevels();
    EXPECT_EQ(a.GetLevel(3, 0), near * (1.0f / near));
    EXPECT_EQ(a.GetLevel(2, 0), above * (1.0f / near));
}

// Seeded noise growing in level: the windowing and the power spectrum (complex magnitudes, then
// squared) run through the vector kernels, and the bits of every frame's 20 coefficients and level
// are stored (a digest of their bytes, frame by frame). Against the plain
// square-root loop, 109 of these 231 values move, by 4.8e-7 at the most.
TEST(ZeMFCCAnalysisTest, SeededFramesKeepTheirBits)
{
    ZeSampleBuffer b;
    b.SetFormat(1, 48000.0, 1024 * 6, true);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int32_t i = 0; i < b.GetLength(); ++i)
        b.GetChannel(0)[i] = uniform(rng) * (0.2f + 0.1f * static_cast<float>(i / 1024));
    ZeMFCCAnalysis a;
    a.Setup(b, 0, b.GetLength(), 1024, 512, 20);
    ASSERT_TRUE(a.Analyze());
    ASSERT_EQ(a.GetFrameCount(), 11);
    std::vector<float> values;
    for (int32_t frame = 0; frame < a.GetFrameCount(); ++frame)
    {
        values.insert(values.end(), a.GetCoefficients(frame, 0), a.GetCoefficients(frame, 0) + 20);
        values.push_back(a.GetLevel(frame, 0));
    }
    EXPECT_EQ(ZeTestFloatDigest(values.data(), values.size()), "48d50b8f56a141b8");
}
