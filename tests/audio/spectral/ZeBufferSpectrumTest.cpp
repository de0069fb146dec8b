// Tests of the spectra of sample buffers: the average spectrum, frames and their inverse, and
// ZeBufferSpectrum's spectra mapped onto display points.
#include "audio/spectral/ZeBufferSpectrum.h"

#include "tests/audio/ZeAudioTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{

ZeSampleBuffer Sine(int32_t channels, int32_t frames, double rate, double frequency, float amplitude)
{
    ZeSampleBuffer b;
    b.SetFormat(channels, rate, frames, false);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < frames; ++i)
            b.GetChannel(c)[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * i / rate));
    return b;
}

int32_t ArgMax(const float* v, int32_t n)
{
    return static_cast<int32_t>(std::max_element(v, v + n) - v);
}

} // namespace

TEST(ZeBufferSpectrumTest, AverageSpectrum)
{
    // A sine on bin 64 of a 1024-point transform.
    const ZeSampleBuffer sine = Sine(1, 8000, 48000.0, 64 * 48000.0 / 1024, 0.5f);
    std::vector<float> out(512, -1.0f);
    sine.AverageSpectrum(0, 1024, 512, out.data());
    EXPECT_EQ(ArgMax(out.data(), 512), 64);
    EXPECT_LT(out[200], out[64] * 1e-3f);

    ZeSampleBuffer empty;
    empty.SetFormat(1, 48000.0, 0, true);
    empty.AverageSpectrum(0, 1024, 512, out.data());
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

TEST(ZeBufferSpectrumTest, FramesAndTheirInverse)
{
    ZeSampleBuffer signal = MakeSignal(1, 10000, 48000.0, 77);
    const std::vector<float> original = Samples(signal, 0);
    float* frames = nullptr;
    ASSERT_EQ(signal.SplitIntoFrames(0, &frames, 4096), 4);
    // The last frame starts at 6144 and holds 3856 samples, then zeros.
    ZeFFT fft;
    fft.SetSize(4096);
    std::vector<float> last(4096);
    fft.Inverse(frames + 3 * 4096, last.data());
    EXPECT_NEAR(last[0], original[6144], 1e-5);
    EXPECT_NEAR(last[3855], original[9999], 1e-5);
    EXPECT_NEAR(last[3856], 0.0f, 1e-5);
    EXPECT_NEAR(last[4095], 0.0f, 1e-5);

    // Unchanged frames give the channel back.
    std::fill(signal.GetChannel(0), signal.GetChannel(0) + 10000, 0.0f);
    signal.JoinFrames(0, frames, 4096);
    for (int32_t i = 0; i < 10000; ++i)
        ASSERT_NEAR(signal.GetChannel(0)[i], original[static_cast<size_t>(i)], 2e-5) << i;
    ze::detail::AlignedFree(frames);

    // Lengths that end on a frame boundary and short ones.
    for (int32_t length : {100, 2048, 4096, 6144, 6145})
    {
        SCOPED_TRACE(length);
        ZeSampleBuffer b = MakeSignal(1, length, 48000.0, 5);
        const std::vector<float> before = Samples(b, 0);
        float* f = nullptr;
        const int32_t count = b.SplitIntoFrames(0, &f, 1024);
        EXPECT_LE(count, (length + 511) / 512);
        b.JoinFrames(0, f, 1024);
        for (int32_t i = 0; i < length; ++i)
            ASSERT_NEAR(b.GetChannel(0)[i], before[static_cast<size_t>(i)], 2e-5) << i;
        ze::detail::AlignedFree(f);
    }
}

TEST(ZeBufferSpectrumTest, SpectraAroundPositions)
{
    ZeBufferSpectrum spectrum;
    spectrum.fft.SetSize(1024);
    spectrum.window.Set(1024, 2, false);
    std::vector<float> work(1024), work2(512), mono(512), stereo(512);

    // Identical stereo channels give the mono result.
    const ZeSampleBuffer one = Sine(1, 5000, 48000.0, 3000.0, 0.5f);
    const ZeSampleBuffer two = Sine(2, 5000, 48000.0, 3000.0, 0.5f);
    spectrum.ComputeAt(one, 2500, mono.data(), work.data(), work2.data());
    spectrum.ComputeAt(two, 2500, stereo.data(), work.data(), work2.data());
    for (int32_t k = 0; k < 512; ++k)
        ASSERT_NEAR(stereo[k], mono[k], 1e-4f * (1.0f + mono[k])) << k;
    EXPECT_EQ(ArgMax(mono.data(), 512), 64);

    // Near the start the block is zero-padded: half the samples, about half the magnitude.
    std::vector<float> edge(512);
    spectrum.ComputeAt(one, 0, edge.data(), work.data(), work2.data());
    EXPECT_EQ(ArgMax(edge.data(), 512), 64);
    EXPECT_LT(edge[64], mono[64]);
    spectrum.ComputeAt(one, -5000, edge.data(), work.data(), work2.data());
    for (float v : edge)
        ASSERT_EQ(v, 0.0f);
}

TEST(ZeBufferSpectrumTest, AveragesLandOnTheMappedPoint)
{
    // A 1 kHz sine at 48 kHz: on display points (flags 3) the peak lies at the point nearest 1 kHz;
    // on bins (flags 1) at the sine's bin.
    const ZeSampleBuffer sine = Sine(1, 48000, 48000.0, 1000.0, 0.5f);
    for (uint8_t flags : {0, 1, 2, 3})
    {
        SCOPED_TRACE(static_cast<int>(flags));
        ZeBufferSpectrum spectrum;
        spectrum.flags = flags;
        ZeAlignedArray<float> out;
        spectrum.ComputeAverage(sine, out, 0, 47999);
        ASSERT_EQ(out.Count(), 2048);
        const int32_t peak = ArgMax(out.Items(), 2048);
        if (flags & 2)
            EXPECT_NEAR(spectrum.mapper.GetFrequencies()[peak], 1000.0f, 30.0f);
        else
            EXPECT_NEAR(peak, 1000.0 * 4096 / 48000.0, 1.5);
    }

    // An empty range zeroes what the output holds.
    ZeBufferSpectrum spectrum;
    ZeAlignedArray<float> out;
    out.AddCopies(5, 3.0f);
    spectrum.ComputeAverage(sine, out, 100, 100);
    ASSERT_EQ(out.Count(), 5);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);

    // A series over a signal whose tone steps from 500 Hz to 4 kHz halfway.
    ZeSampleBuffer steps = Sine(1, 96000, 48000.0, 500.0, 0.5f);
    for (int32_t i = 48000; i < 96000; ++i)
        steps.GetChannel(0)[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 4000.0 * i / 48000.0));
    ZeBufferSpectrum series;
    series.averageCount = 3;
    ZeArray<ZeAlignedArray<float>> outs;
    outs.AddEmpty();
    outs.AddEmpty();
    series.ComputeSeries(steps, outs, 0, 95999);
    ASSERT_EQ(outs[0].Count(), 2048);
    EXPECT_NEAR(series.mapper.GetFrequencies()[ArgMax(outs[0].Items(), 2048)], 500.0f, 20.0f);
    EXPECT_NEAR(series.mapper.GetFrequencies()[ArgMax(outs[1].Items(), 2048)], 4000.0f, 120.0f);
}
