// Tests of the sample analysis: pitch, the averaged period, the reports, and failed analyses that
// keep the buffers.
#include "core/text/format/ZeValueText.h"
#include "synthesis/ZeSignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr double kTwoPi = 6.283185307179586;

// A tone of an exact period: every period holds the same float samples.
ZeSampleBuffer Periodic(int32_t length, int32_t period, double rate)
{
    std::vector<float> one(period);
    for (int32_t n = 0; n < period; ++n)
        one[n] = static_cast<float>(0.8 * std::sin(kTwoPi * (n + 0.5) / period) +
                                    0.1 * std::sin(2 * kTwoPi * (n + 0.5) / period));
    ZeSampleBuffer b;
    b.SetFormat(1, rate, length, false);
    for (int32_t n = 0; n < length; ++n)
        b.GetChannel(0)[n] = one[n % period];
    return b;
}

} // namespace

TEST(ZeSignalGeneratorAnalysisTest, A441HertzToneGivesOnePeriodOf100Samples)
{
    ZeSignalGenerator g;
    g.analysedSample = Periodic(88200, 100, 44100.0);
    g.AnalyzeSample();
    ASSERT_TRUE(g.sampleAvailable) << g.analysisReport.ToUTF8();
    const std::string report = g.analysisReport.ToUTF8();
    EXPECT_EQ(report.rfind("Sample was analyzed successfully.\nDetected pitch ", 0), 0u) << report;
    const std::string ms = FormatMilliseconds(100 / 44100.0).ToUTF8();
    EXPECT_NE(report.find("length of a period 100 samples (" + ms + "), analyzed " + ms), std::string::npos) << report;
    EXPECT_EQ(g.Mode, ZeSignalGenerator::Harmonics);
    EXPECT_EQ(g.harmonicsCount, 256);
    EXPECT_EQ(g.analysedPeriod.GetLength(), 8192);
    // The spectrum of the period: harmonic 2 at an eighth of harmonic 1's amplitude (square roots).
    EXPECT_NEAR(g.sampleMagnitudes[0], 1.0f, 1e-3);
    EXPECT_NEAR(g.sampleMagnitudes[1], std::sqrt(0.125f), 2e-2);
    EXPECT_LT(g.sampleMagnitudes[5], 0.05f);
    // Averaging two and a half periods reports their length.
    g.SampleAveraging = 2.5;
    g.AnalyzeSample();
    EXPECT_NE(g.analysisReport.ToUTF8().find("analyzed " + FormatMilliseconds(300 / 44100.0).ToUTF8()),
              std::string::npos)
        << g.analysisReport.ToUTF8();
    // The three resampling modes give the same period of an exact tone.
    for (const int32_t mode : {ZeSignalGenerator::Quick, ZeSignalGenerator::AccurateByDetection})
    {
        ZeSignalGenerator m;
        m.analysedSample = Periodic(88200, 100, 44100.0);
        m.DetectionMode = mode;
        m.AnalyzeSample();
        EXPECT_TRUE(m.sampleAvailable);
        EXPECT_NEAR(m.sampleMagnitudes[0], 1.0f, 1e-3);
    }
}

TEST(ZeSignalGeneratorAnalysisTest, FailedAnalysesReportAndKeepTheBuffers)
{
    struct Case
    {
        const char* name;
        int32_t length;
        bool silent;
        const char* report;
    };
    const Case cases[] = {
        {"too short", 8191, false, "Sample was not loaded or is too short."},
        {"empty", 0, false, "Sample was not loaded or is too short."},
        {"silence", 44100, true, "Unable to detect the sample pitch."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSignalGenerator g;
        g.sampleAvailable = true;
        if (c.length > 0)
            g.analysedSample = Periodic(c.length, 100, 44100.0);
        if (c.silent)
            std::fill(g.analysedSample.GetChannel(0), g.analysedSample.GetChannel(0) + c.length, 0.0f);
        g.analysedPeriod.SetFormat(1, 44100.0, 8192, true);
        g.analysedPeriod.GetChannel(0)[5] = 0.25f;
        g.AnalyzeSample();
        EXPECT_EQ(g.analysisReport.ToUTF8(), c.report);
        EXPECT_FALSE(g.sampleAvailable);
        EXPECT_EQ(g.analysedSample.GetLength(), c.length);
        EXPECT_EQ(g.analysedPeriod.GetChannel(0)[5], 0.25f);
        EXPECT_EQ(g.Mode, ZeSignalGenerator::Normal);
    }
}

TEST(ZeSignalGeneratorAnalysisTest, PeriodicResampling)
{
    const float source[4] = {0.0f, 1.0f, 0.0f, -1.0f};
    float out[8];
    ZeSignalGenerator::ResamplePeriodic(source, 4, out, 8, 0.5, false);
    const float linear[8] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f, -0.5f};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], linear[i]) << i;
    // Cubic: through the samples, and wrapping at both ends.
    ZeSignalGenerator::ResamplePeriodic(source, 4, out, 8, 0.5, true);
    for (int32_t i = 0; i < 8; i += 2)
        EXPECT_FLOAT_EQ(out[i], source[i / 2]) << i;
    EXPECT_NEAR(out[7], out[1] * -1.0f, 1e-6); // odd symmetry of the source
}

TEST(ZeSignalGeneratorAnalysisTest, PositionOneStartsTheLast16384Samples)
{
    // Silence, then a tone in the last 20000 samples only.
    ZeSampleBuffer sound = Periodic(100000, 100, 44100.0);
    std::fill(sound.GetChannel(0), sound.GetChannel(0) + 80000, 0.0f);
    ZeSignalGenerator g;
    g.analysedSample = sound;
    g.AnalyzeSample();
    EXPECT_EQ(g.analysisReport.ToUTF8(), "Unable to detect the sample pitch.");
    g.SamplePosition = 1.0;
    g.AnalyzeSample();
    EXPECT_TRUE(g.sampleAvailable) << g.analysisReport.ToUTF8();
}
