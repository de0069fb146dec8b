// Tests of the sample buffer's analysis through the DSP blocks.
#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/spectral/ZeSpectralBlockProcessor.h"
#include "dsp/ZePinkNoise.h"
#include "dsp/ZePitchDetector.h"
#include "tests/support/ZeSpectralEnvelopeCheck.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

void FillSine(ZeSampleBuffer& b, int32_t channel, double frequency, double amplitude)
{
    float* x = b.GetChannel(channel);
    for (int32_t i = 0; i < b.GetLength(); ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * i / b.GetSampleRate()));
}

double GainAt(double rate, double frequency)
{
    ZeSampleBuffer b;
    b.SetFormat(1, rate, static_cast<int32_t>(rate), true);
    FillSine(b, 0, frequency, 0.5);
    b.ApplyWeighting();
    double peak = 0.0;
    for (int32_t i = b.GetLength() / 2; i < b.GetLength(); ++i)
        peak = std::max(peak, static_cast<double>(std::fabs(b.GetChannel(0)[i])));
    return 20.0 * std::log10(peak / 0.5);
}
} // namespace

TEST(ZeSampleBufferAnalysisTest, DetectPitch)
{
    ZeSampleBuffer tiny;
    tiny.SetFormat(1, 48000.0, 16, true);
    EXPECT_EQ(tiny.DetectPitch(0, 20.0, 1000.0), -1.0);

    ZeSampleBuffer silence;
    silence.SetFormat(1, 48000.0, 48000, true);
    EXPECT_EQ(silence.DetectPitch(0, 20.0, 1000.0), -1.0);

    struct Case
    {
        double rate;
        int32_t length;
        double frequency;
    };
    // One second at 48 kHz, a short note fed repeatedly, and 96 kHz (8192-sample blocks).
    const Case cases[] = {{48000.0, 48000, 440.0}, {44100.0, 6000, 220.0}, {96000.0, 96000, 123.47}};
    for (const Case& c : cases)
        for (int32_t mode : {0, 1, 2})
        {
            SCOPED_TRACE(testing::Message() << c.rate << " " << c.frequency << " mode " << mode);
            ZeSampleBuffer b;
            b.SetFormat(2, c.rate, c.length, true);
            FillSine(b, 0, c.frequency, 0.5);
            FillSine(b, 1, c.frequency * 1.5, 0.5); // channel 1 is not looked at
            EXPECT_NEAR(b.DetectPitch(mode, 20.0, 1000.0), c.frequency, c.frequency * 0.002);
        }
}

TEST(ZeSampleBufferAnalysisTest, WeightingStages)
{
    // At 48 kHz: the low shelf and high-pass take the bass down, the high shelf lifts the top.
    EXPECT_LT(GainAt(48000.0, 50.0), -10.0);
    EXPECT_GT(GainAt(48000.0, 12000.0), 6.0);
    EXPECT_NEAR(GainAt(48000.0, 1371.3), GainAt(48000.0, 1000.0) - 2.0, 2.0);
    // At 32 kHz the high shelf (6396.5 Hz) is still active; at 10 kHz it lies above 5 kHz and
    // passes, so 4 kHz gets no lift there.
    EXPECT_GT(GainAt(32000.0, 12000.0), 6.0);
    EXPECT_GT(GainAt(32000.0, 4000.0), GainAt(10000.0, 4000.0) + 3.0);
    EXPECT_LT(std::fabs(GainAt(10000.0, 4000.0)), 3.0);
}

TEST(ZeSampleBufferAnalysisTest, CorrelationLagAndAlignment)
{
    // Channel 1 is channel 0 delayed by 37 samples; channel 2 is it inverted, 12 samples early.
    ZeSampleBuffer b;
    b.SetFormat(3, 8000.0, 8000, true);
    ZePinkNoiseState noise;
    noise.seed = 99;
    std::vector<float> source(8100);
    GeneratePinkNoise(noise, source.data(), 8100);
    for (int32_t i = 0; i < 8000; ++i)
    {
        b.GetChannel(0)[i] = source[static_cast<size_t>(i + 50)];
        b.GetChannel(1)[i] = source[static_cast<size_t>(i + 50 - 37)];
        b.GetChannel(2)[i] = -source[static_cast<size_t>(i + 50 + 12)];
    }
    const int32_t delayed = b.FindCorrelationLag(0, 1, 4096, 100);
    const int32_t early = b.FindCorrelationLag(0, 2, 4096, 100);
    EXPECT_EQ(std::abs(delayed), 37);
    EXPECT_EQ(std::abs(early), 12);
    EXPECT_NE(delayed > 0, early > 0);
    EXPECT_EQ(b.FindCorrelationLag(0, 0, 4096, 100), 0);

    // A recording (noise bursts under an envelope) against a copy delayed by 1000 samples.
    ZeSampleBuffer recording;
    recording.SetFormat(1, 8000.0, 12000, true);
    std::vector<float> n(12000);
    GeneratePinkNoise(noise, n.data(), 12000);
    for (int32_t i = 0; i < 12000; ++i)
        recording.GetChannel(0)[i] =
            static_cast<float>(n[static_cast<size_t>(i)] * (0.2 + std::fabs(std::sin(i * 0.0021))));
    ZeSampleBuffer later;
    later.SetFormat(1, 8000.0, 12000, true);
    for (int32_t i = 1000; i < 12000; ++i)
        later.GetChannel(0)[i] = recording.GetChannel(0)[i - 1000];
    EXPECT_NEAR(later.FindAlignment(recording, 0, 4000, 0, 12000, 0.01, 0.05, 0.1), 1000, 1);
    EXPECT_EQ(recording.FindAlignment(recording, 0, 4000, 0, 12000, 0.01, 0.05, 0.1), 0);
    ZeSampleBuffer one;
    one.SetFormat(1, 8000.0, 1, true);
    EXPECT_EQ(one.FindAlignment(recording, 0, 4000, 0, 12000, 0.01, 0.05, 0.1), 0);
}

TEST(ZeSampleBufferAnalysisTest, ProcessSpectral)
{
    // A stereo source: a 440 Hz sine left, 660 Hz right.
    ZeSampleBuffer source;
    source.SetFormat(2, 48000.0, 24000, true);
    FillSine(source, 0, 440.0, 0.5);
    FillSine(source, 1, 660.0, 0.25);
    const ZeSampleBuffer before(source);

    // Unit factors: the sound comes back as it was, with the block's latency taken away.
    ZeSampleBuffer same;
    same.ProcessSpectral(source, 1.0, 1.0, 1.0, 1024);
    ASSERT_EQ(same.GetChannelCount(), 2);
    ASSERT_EQ(same.GetLength(), 24000);
    EXPECT_EQ(same.GetSampleRate(), 48000.0);
    double worst = 0.0;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 2048; i < 22000; ++i)
            worst = std::max(worst, static_cast<double>(std::fabs(same.GetChannel(c)[i] - source.GetChannel(c)[i])));
    EXPECT_LT(worst, 1e-4);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 24000; ++i)
            ASSERT_EQ(source.GetChannel(c)[i], before.GetChannel(c)[i]);

    // The first factor moves the pitch: an octave up, and a fifth down on the mono case.
    ZeSampleBuffer up;
    up.ProcessSpectral(source, 2.0, 1.0, 1.0, 2048);
    EXPECT_EQ(up.GetLength(), 24000);
    EXPECT_NEAR(up.DetectPitch(0, 100.0, 2000.0), 880.0, 880.0 * 0.01);
    ZeSampleBuffer mono;
    mono.SetFormat(1, 44100.0, 22050, true);
    FillSine(mono, 0, 330.0, 0.5);
    ZeSampleBuffer down;
    down.SetFormat(1, 44100.0, 10, true); // a different format is replaced
    down.ProcessSpectral(mono, 2.0 / 3.0, 1.0, 1.0, 2048);
    ASSERT_EQ(down.GetLength(), 22050);
    EXPECT_EQ(down.GetSampleRate(), 44100.0);
    EXPECT_NEAR(down.DetectPitch(0, 100.0, 2000.0), 220.0, 220.0 * 0.01);

    // The third factor mixes: 0 keeps the dry sound; the second moves the envelope, not the pitch.
    ZeSampleBuffer dry;
    dry.ProcessSpectral(mono, 2.0, 1.0, 0.0, 1024);
    EXPECT_NEAR(dry.GetChannel(0)[10000], mono.GetChannel(0)[10000], 1e-4);
    ZeSampleBuffer formants;
    formants.ProcessSpectral(mono, 1.0, 1.5, 1.0, 2048);
    EXPECT_NEAR(formants.DetectPitch(0, 100.0, 2000.0), 330.0, 330.0 * 0.01);

    // Processing a buffer into itself works on a copy of it.
    ZeSampleBuffer self(mono);
    self.ProcessSpectral(self, 1.0, 1.0, 1.0, 1024);
    ASSERT_EQ(self.GetLength(), 22050);
    EXPECT_NEAR(self.GetChannel(0)[10000], mono.GetChannel(0)[10000], 1e-4);

    // An empty source gives an empty result of its format.
    ZeSampleBuffer empty;
    empty.SetFormat(1, 48000.0, 0, true);
    ZeSampleBuffer out;
    out.ProcessSpectral(empty, 2.0, 1.0, 1.0, 1024);
    EXPECT_EQ(out.GetLength(), 0);
}

// The envelope the second factor moves: the frame's magnitudes smoothed three times with the
// factors 0.7^x, 0.5^x and 0.3^x, x = rate / (N / 2) x 0.021333..., for several sizes and rates.
TEST(ZeSampleBufferAnalysisTest, TheSpectralEnvelopeIsSmoothedWithTheFactorsOfTheRateAndBinCount)
{
    struct Case
    {
        const char* name;
        int32_t blockSize;
        double rate;
    };
    const Case cases[] = {{"2048 at 48 kHz", 2048, 48000.0}, {"512 at 44.1 kHz", 512, 44100.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSampleBuffer tone;
        tone.SetFormat(1, c.rate, 4 * c.blockSize, true);
        FillSine(tone, 0, 330.0, 0.5);
        ZeSpectralBlockProcessor processor;
        processor.Setup(c.blockSize, c.rate);
        processor.m_factor2 = 1.5;
        std::vector<float> out(static_cast<size_t>(tone.GetLength()));
        processor.Process(tone.GetChannel(0), out.data(), tone.GetLength());

        ExpectEnvelopeOfRate(processor.GetDetector(), c.blockSize, c.rate);
    }
}
