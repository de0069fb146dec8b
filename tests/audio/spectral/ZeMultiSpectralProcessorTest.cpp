// Tests of the multi-signal spectral processor: agreement with the one-channel processor, the
// analysis-only mode, the spectral splitter and whole-buffer processing.
#include "audio/spectral/ZeMultiSpectralProcessor.h"

#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
std::vector<float> Noise(int32_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = u(rng);
    return x;
}

/// Output k gets input k's spectrum; counts the blocks.
class PassThrough : public ZeMultiSpectralProcessor
{
public:
    int32_t m_blocks = 0;

protected:
    void OnSpectra(float* const* in, float* const* out, int32_t size) override
    {
        ++m_blocks;
        for (int32_t s = 0; s < std::min(m_inputCount, m_outputCount); ++s)
            for (int32_t c = 0; c < m_channels; ++c)
                std::copy(in[s * m_stride + c], in[s * m_stride + c] + size, out[s * m_stride + c]);
    }
};

/// The one-channel processor with the spectrum left alone.
class Single : public ZeSpectralProcessor
{
};

void Configure(ZeMultiSpectralProcessor& p, int32_t size, int32_t channels, int32_t inputs, int32_t outputs)
{
    p.m_overlap.m_blockSize = size;
    p.m_channels = channels;
    p.m_stride = channels;
    p.m_inputCount = inputs;
    p.m_outputCount = outputs;
    p.UpdateBlockSize();
    p.Reset();
}
} // namespace

// Each channel of each signal goes through the same steps as the one-channel processor, so the
// outputs agree bit for bit, across calls that end inside blocks and span several.
TEST(ZeMultiSpectralProcessorTest, EveryChannelMatchesTheSingleChannelProcessor)
{
    const int32_t size = 64, channels = 2, signals = 2, total = 1000;
    PassThrough multi;
    Configure(multi, size, channels, signals, signals);

    std::vector<std::vector<float>> in, out(signals * channels, std::vector<float>(total, 7.0f));
    for (int32_t k = 0; k < signals * channels; ++k)
        in.push_back(Noise(total, 100 + static_cast<uint32_t>(k)));
    const int32_t chunks[] = {0, 5, 59, 64, 200, 1, 300};
    int32_t at = 0;
    for (int32_t chunk : chunks)
    {
        std::vector<float*> inTable, outTable;
        for (int32_t k = 0; k < signals * channels; ++k)
        {
            inTable.push_back(in[k].data() + at);
            outTable.push_back(out[k].data() + at);
        }
        multi.Process(inTable.data(), outTable.data(), chunk);
        at += chunk;
    }
    {
        std::vector<float*> inTable, outTable;
        for (int32_t k = 0; k < signals * channels; ++k)
        {
            inTable.push_back(in[k].data() + at);
            outTable.push_back(out[k].data() + at);
        }
        multi.Process(inTable.data(), outTable.data(), total - at);
    }

    for (int32_t k = 0; k < signals * channels; ++k)
    {
        SCOPED_TRACE(k);
        Single single;
        single.m_overlap.m_blockSize = size;
        single.UpdateBlockSize();
        single.Reset();
        std::vector<float> expected(total);
        at = 0;
        for (int32_t chunk : chunks)
        {
            single.Process(in[k].data() + at, expected.data() + at, chunk);
            at += chunk;
        }
        single.Process(in[k].data() + at, expected.data() + at, total - at);
        for (int32_t i = 0; i < total; ++i)
            ASSERT_EQ(out[k][i], expected[i]) << "sample " << i;
        // Unit gain, one block late.
        for (int32_t i = 2 * size; i < total; ++i)
            ASSERT_NEAR(out[k][i], in[k][i - size], 1e-5) << "sample " << i;
    }
}

TEST(ZeMultiSpectralProcessorTest, WithoutOutputsTheBlocksAreAnalysedOnly)
{
    PassThrough p;
    Configure(p, 32, 1, 1, 1);
    const std::vector<float> x = Noise(100, 3);
    const float* in = x.data();
    p.Process(const_cast<float* const*>(&in), nullptr, 0);
    p.Process(const_cast<float* const*>(&in), nullptr, 3);
    EXPECT_EQ(p.m_blocks, 0); // the first block needs a hop of 4 new samples
    p.Process(const_cast<float* const*>(&in), nullptr, 100);
    EXPECT_EQ(p.m_blocks, 25); // 103 samples, one block per hop of 4
}

TEST(ZeMultiSpectralProcessorTest, ProcessWithoutABlockSizeReturns)
{
    PassThrough p;
    const std::vector<float> x = Noise(10, 3);
    std::vector<float> y(10, 5.0f);
    const float* in = x.data();
    float* out = y.data();
    p.Process(const_cast<float* const*>(&in), &out, 10);
    EXPECT_EQ(p.m_blocks, 0);
    EXPECT_EQ(y[0], 5.0f);
}

namespace
{
/// Runs the splitter over two mono inputs; returns the two outputs.
std::vector<std::vector<float>> Split(const std::vector<float>& a, const std::vector<float>& b, double floor)
{
    ZeSpectralSplitter s;
    s.m_floor = floor;
    Configure(s, 64, 1, 2, 2);
    const int32_t n = static_cast<int32_t>(a.size());
    std::vector<std::vector<float>> out(2, std::vector<float>(a.size()));
    float* in[] = {const_cast<float*>(a.data()), const_cast<float*>(b.data())};
    float* o[] = {out[0].data(), out[1].data()};
    s.Process(in, o, n);
    return out;
}
} // namespace

TEST(ZeSpectralSplitterTest, SilentSecondInputSendsEverythingToTheSecondOutput)
{
    const std::vector<float> a = Noise(800, 5), silence(800, 0.0f);
    const auto out = Split(a, silence, 1e-9);
    for (int32_t i = 128; i < 800; ++i)
    {
        ASSERT_NEAR(out[1][i], a[i - 64], 1e-5) << i;
        ASSERT_NEAR(out[0][i], 0.0f, 1e-6) << i;
    }
}

TEST(ZeSpectralSplitterTest, EqualInputsSendEverythingToTheFirstOutput)
{
    const std::vector<float> a = Noise(800, 6);
    const auto out = Split(a, a, 1e-9);
    for (int32_t i = 128; i < 800; ++i)
    {
        ASSERT_NEAR(out[0][i], a[i - 64], 1e-5) << i;
        ASSERT_NEAR(out[1][i], 0.0f, 1e-5) << i;
    }
}

// A zero floor with silent input must not divide 0 by 0 into NaN outputs.
TEST(ZeSpectralSplitterTest, ZeroFloorOnSilenceGivesSilence)
{
    const std::vector<float> silence(300, 0.0f);
    const auto out = Split(silence, silence, 0.0);
    for (const auto& channel : out)
        for (float v : channel)
            ASSERT_EQ(v, 0.0f);
}

namespace
{
/// The splitter with its spectrum step open to the test.
class OpenSplitter : public ZeSpectralSplitter
{
public:
    using ZeSpectralSplitter::OnSpectra;
};
} // namespace

// The splitter works through large spectra in pieces of bins on the stack: a spectrum of any size
// allocates nothing, and since every bin is split on its own, a spectrum gives bin for bin what
// spectra of 1024 bins (one piece each) give for its parts.
TEST(ZeSpectralSplitterTest, LargeSpectraAllocateNothingAndMatchSplitsOfSmallOnes)
{
    OpenSplitter splitter;
    splitter.m_inputCount = splitter.m_outputCount = 2;
    splitter.m_channels = splitter.m_stride = 1;
    for (const int32_t size : {34, 2048, 6000})
    {
        std::vector<float> a = Noise(size, 11), b = Noise(size, 12);
        // Some bins where the second input is the louder, some silent ones.
        for (int32_t i = 0; i < size; i += 7)
            b[static_cast<size_t>(i)] *= 3.0f;
        for (int32_t i = 0; i < size; i += 13)
            a[static_cast<size_t>(i)] = b[static_cast<size_t>(i)] = 0.0f;
        std::vector<float> whole0(size), whole1(size), part0(size), part1(size);
        {
            float* in[] = {a.data(), b.data()};
            float* out[] = {whole0.data(), whole1.data()};
            const ZeAllocationCount count;
            splitter.OnSpectra(in, out, size);
            EXPECT_EQ(count.Count(), 0) << size;
        }
        for (int32_t first = 0; first < size; first += 2048)
        {
            float* in[] = {a.data() + first, b.data() + first};
            float* out[] = {part0.data() + first, part1.data() + first};
            splitter.OnSpectra(in, out, std::min(2048, size - first));
        }
        EXPECT_EQ(whole0, part0) << size;
        EXPECT_EQ(whole1, part1) << size;
    }
}

// Whole buffers: sections clamped to each input, the longest section and the largest channel count
// win, mono inputs repeat their channel, the block of latency is taken out, other rates are converted.
TEST(ZeMultiSpectralProcessorTest, ProcessBuffersReturnsTheSectionsAtUnitGain)
{
    const std::vector<float> left = Noise(3000, 7), right = Noise(3000, 8), mono = Noise(500, 9);
    ZeSampleBuffer stereo = MakeBuffer({left, right});
    ZeSampleBuffer single = MakeBuffer({mono});
    ZeSampleBuffer out0, out1;
    ZeSampleBuffer* inputs[] = {&stereo, &single};
    ZeSampleBuffer* outputs[] = {&out0, &out1};
    const int32_t first[] = {-20, 100};
    const int32_t last[] = {1999, 100000};
    PassThrough p;
    p.ProcessBuffers(inputs, 2, first, last, outputs, 2, 256);

    ASSERT_EQ(out0.GetChannelCount(), 2);
    ASSERT_EQ(out0.GetLength(), 2000); // frames 0..1999 of the first input
    EXPECT_EQ(out0.GetSampleRate(), 48000.0);
    ASSERT_EQ(out1.GetChannelCount(), 2);
    ASSERT_EQ(out1.GetLength(), 2000);
    // With the synthesis window the squared windows add up to a constant only within a few 1e-4
    // (2.6e-4 here); without it the sum is exact to rounding (see the test above).
    const double kTolerance = 5e-4;
    for (int32_t i = 0; i < 2000; ++i)
    {
        ASSERT_NEAR(out0.GetChannel(0)[i], left[i], kTolerance) << i;
        ASSERT_NEAR(out0.GetChannel(1)[i], right[i], kTolerance) << i;
        const float expected = i < 400 ? mono[100 + i] : 0.0f; // frames 100..499, then zeros
        ASSERT_NEAR(out1.GetChannel(0)[i], expected, kTolerance) << i;
        ASSERT_NEAR(out1.GetChannel(1)[i], expected, kTolerance) << i;
    }
}

TEST(ZeMultiSpectralProcessorTest, ProcessBuffersConvertsLaterInputsAndClampsAfterwards)
{
    ZeSampleBuffer a = MakeBuffer({Noise(1000, 10)}, 48000.0);
    ZeSampleBuffer b = MakeBuffer({Noise(1000, 11)}, 96000.0);
    ZeSampleBuffer out;
    ZeSampleBuffer* inputs[] = {&a, &b};
    ZeSampleBuffer* outputs[] = {&out};
    const int32_t first[] = {0, 0};
    const int32_t last[] = {10, 999}; // b holds 500 frames once at 48 kHz
    PassThrough p;
    p.ProcessBuffers(inputs, 2, first, last, outputs, 1, 64);
    EXPECT_EQ(b.GetSampleRate(), 48000.0);
    EXPECT_EQ(b.GetLength(), 500);
    EXPECT_EQ(out.GetLength(), 500);
}
