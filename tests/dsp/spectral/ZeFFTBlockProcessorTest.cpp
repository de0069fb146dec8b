// Tests of the block processors: overlap arithmetic, hook order and unit-gain resynthesis.
#include "dsp/spectral/ZeFFTBlockProcessor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// Logs one letter for each hook call, so the order and number of calls can be compared as a single
// string. The spectrum is copied because the test reads it after Process has returned.
class Recorder : public ZeFFTBlockProcessor
{
public:
    std::string m_log;
    std::vector<float> m_lastSpectrum;

protected:
    void OnBlock(int32_t, const float*) override { m_log += 'b'; }
    void OnWindowedBlock(int32_t, const float*) override { m_log += 'w'; }
    void OnSpectrum(int32_t size, const float* s) override
    {
        m_log += 's';
        m_lastSpectrum.assign(s, s + size);
    }
};

class Collector : public ZeSpectralProcessor
{
public:
    std::vector<float> m_out;

protected:
    void OnOutput(const float* p, int32_t n) override { m_out.insert(m_out.end(), p, p + n); }
};

std::vector<float> FFTBlockProcessorNoise(int32_t n)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = u(rng);
    return x;
}
} // namespace

TEST(ZeFFTBlockProcessorTest, OverlapArithmetic)
{
    ZeBlockOverlap o;
    o.m_blockSize = 1024;
    EXPECT_TRUE(o.Update());
    // 896 of 1024 is an overlap ratio of 0.875, which leaves a hop of 1024 - 896 = 128 samples.
    EXPECT_EQ(o.m_overlapSamples, 896);
    EXPECT_EQ(o.Hop(), 128);
    // Nothing changed since the last call, so Update reports false.
    EXPECT_FALSE(o.Update());
    o.m_overlapRatio = 1.0;
    o.Update();
    // A full overlap would give a hop of 0 and the blocks would never advance; the overlap stops
    // at 1023, one sample short of the block.
    EXPECT_EQ(o.m_overlapSamples, 1023);
    EXPECT_EQ(o.m_hopFraction, 0.0);
}

TEST(ZeFFTBlockProcessorTest, HooksRunOncePerBlockInOrder)
{
    Recorder p;
    p.m_overlap.m_blockSize = 16;
    p.m_overlap.m_overlapRatio = 0.5;
    p.UpdateBlockSize();
    p.Reset();
    const std::vector<float> x = FFTBlockProcessorNoise(40);
    p.Process(x.data(), 0);
    p.Process(x.data(), 15);
    // An empty call and 15 samples, one short of the block, must not run any hook.
    EXPECT_EQ(p.m_log, "");
    p.Process(x.data() + 15, 25); // 40 samples: blocks end at 16, 24, 32 and 40
    EXPECT_EQ(p.m_log, "bwsbwsbwsbws");

    // The last block holds samples 24..39, Hann-windowed and transformed.
    ZeSignalWindow w;
    w.Build(16, 2, false);
    double dc = 0;
    for (int i = 0; i < 16; ++i)
        dc += x[24 + i] * w.GetTable()[i];
    // Bin 0 of the transform is the plain sum of the windowed samples.
    EXPECT_NEAR(p.m_lastSpectrum[0], dc, 1e-5);

    p.ProcessSilence(8);
    // Eight silent samples fill one hop, so one more block adds three letters to the twelve.
    EXPECT_EQ(p.m_log.size(), 15u);
}

TEST(ZeFFTBlockProcessorTest, SpectralProcessorResynthesisesAtUnitGain)
{
    const std::vector<float> x = FFTBlockProcessorNoise(1000);
    ZeSpectralProcessor pulled;
    pulled.m_overlap.m_blockSize = 64;
    pulled.UpdateBlockSize();
    std::vector<float> y(x.size());
    // Uneven chunks: 1, 2, 3, ... samples per call.
    for (size_t at = 0, n = 1; at < x.size(); at += n, ++n)
    {
        // Chunks of 1 to 44 samples add up to 990, so the last chunk is cut from 45 to 10.
        n = std::min(n, x.size() - at);
        pulled.Process(x.data() + at, y.data() + at, static_cast<int32_t>(n));
    }
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(y[i], i >= 64 ? x[i - 64] : 0.0f, 2e-5) << i;

    Collector pushed;
    pushed.m_overlap.m_blockSize = 64;
    pushed.UpdateBlockSize();
    pushed.ProcessPush(x.data(), 500);
    pushed.ProcessPush(x.data() + 500, 500);
    ASSERT_EQ(pushed.m_out.size(), 1000u); // a hop per block, the first block after one hop
    // Pushed output is 64 - 8 = 56 samples late, while pulled output is a whole block late. A push
    // of 500 is 62.5 hops, so half a hop has to survive between the two calls.
    for (size_t i = 0; i < pushed.m_out.size(); ++i)
        EXPECT_NEAR(pushed.m_out[i], i >= 56 ? x[i - 56] : 0.0f, 2e-5) << i;
}
