// Tests of the loudness meters (integrated, range, short-term), the block-buffered processor and the
// automatic gain compensation; integrated loudness and loudness range are compared with libebur128.
#include "dsp/loudness/ZeAutoGain.h"
#include "dsp/loudness/ZeBlockBufferedProcessor.h"
#include "dsp/loudness/ZeShortTermLoudness.h"
#include "kernels/ZePowerKernels.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <ebur128.h>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000;

struct Segment
{
    double seconds;
    double dbfs; ///< peak level of the sine in both channels
};

// A stereo sine of 1 kHz (or `frequency`) in segments of constant level, as the EBU test signals.
struct Signal
{
    std::vector<float> left, right;
};

Signal Sines(const std::vector<Segment>& segments, double frequency = 1000)
{
    Signal s;
    int64_t t = 0;
    for (const Segment& seg : segments)
    {
        const double a = std::pow(10.0, seg.dbfs / 20);
        const int64_t n = static_cast<int64_t>(seg.seconds * kRate);
        for (int64_t i = 0; i < n; ++i, ++t)
        {
            const float v = static_cast<float>(a * std::sin(2 * std::numbers::pi * frequency * t / kRate));
            s.left.push_back(v);
            s.right.push_back(v);
        }
    }
    return s;
}

struct Reference
{
    double integrated, range;
};

Reference Ebur128(const Signal& s)
{
    ebur128_state* st = ebur128_init(2, static_cast<unsigned>(kRate), EBUR128_MODE_I | EBUR128_MODE_LRA);
    std::vector<float> interleaved(s.left.size() * 2);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        interleaved[2 * i] = s.left[i];
        interleaved[2 * i + 1] = s.right[i];
    }
    ebur128_add_frames_float(st, interleaved.data(), s.left.size());
    Reference r{};
    ebur128_loudness_global(st, &r.integrated);
    ebur128_loudness_range(st, &r.range);
    ebur128_destroy(&st);
    return r;
}

template <class Meter> void Feed(Meter& meter, const Signal& s, int32_t block = 1000)
{
    for (size_t at = 0; at < s.left.size(); at += static_cast<size_t>(block))
    {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), s.left.size() - at));
        const float* table[2] = {s.left.data() + at, s.right.data() + at};
        meter.Push(table, n);
    }
}

template <class Meter> void Start(Meter& meter, int32_t channels)
{
    meter.sampleRate = kRate;
    meter.channels = channels;
    meter.Reset();
}
} // namespace

TEST(ZeLoudnessTest, BlockShapesAndPushChannel)
{
    ZeIntegratedLoudnessMeter i;
    Start(i, 2);
    EXPECT_EQ(i.blockLength, 19200);
    EXPECT_EQ(i.overlap, 14400);
    EXPECT_EQ(i.GetHop(), 4800);
    ZeLoudnessRangeMeter r;
    Start(r, 2);
    EXPECT_EQ(r.blockLength, 144000);
    EXPECT_EQ(r.overlap, 126000);

    // Fewer samples than a block give nothing; silence gives nothing either.
    std::vector<float> zeros(30000, 0.0f);
    EXPECT_EQ(i.PushChannel(0, zeros.data(), 19000), 1);
    EXPECT_EQ(i.fill, 0);
    EXPECT_EQ(i.PushChannel(1, zeros.data(), 19000), 0);
    EXPECT_EQ(i.fill, 19000);
    EXPECT_EQ(i.meanPower, 0.0);
    i.PushChannel(0, zeros.data(), 30000);
    i.PushChannel(1, zeros.data(), 30000);
    EXPECT_EQ(i.count, 0);
    EXPECT_EQ(i.meanPower, 0.0);
    EXPECT_FALSE(i.blockPowers.empty());
}

TEST(ZeLoudnessTest, FullScaleSineInOneOfTwoChannels)
{
    Signal s = Sines({{1.0, 0.0}}, 997);
    std::fill(s.right.begin(), s.right.end(), 0.0f);
    ZeIntegratedLoudnessMeter m;
    Start(m, 2);
    Feed(m, s, 512);
    ASSERT_GT(m.meanPower, 0);
    EXPECT_NEAR(ZeLoudnessMeterBase::ToLUFS(m.meanPower), -3.01, 0.1);
}

TEST(ZeLoudnessTest, ChannelWeights)
{
    // Six channels: the last three count 1.41 times.
    ZeIntegratedLoudnessMeter m;
    m.filterEnabled = 0;
    Start(m, 6);
    std::vector<std::vector<float>> ch(6, std::vector<float>(19200, 0.0f));
    std::fill(ch[4].begin(), ch[4].end(), 0.5f);
    const float* table[6];
    for (int32_t c = 0; c < 6; ++c)
        table[c] = ch[c].data();
    m.Push(table, 19200);
    ASSERT_EQ(m.blockPowers.size(), 1u);
    EXPECT_NEAR(m.blockPowers[0], 1.41 * 0.25, 1e-6);
}

TEST(ZeLoudnessTest, EbuTestSignalsAgainstLibebur128)
{
    struct Case
    {
        const char* name;
        std::vector<Segment> segments;
        double expectedIntegrated; // the published value
        double expectedRange;      // the published value, or -1 when not a range test
    } cases[] = {
        {"integrated 1: -23 dBFS", {{20, -23}}, -23, -1},
        {"integrated 3: -36, -23, -36 dBFS", {{10, -36}, {60, -23}, {10, -36}}, -23, -1},
        {"range 1: -20 and -30 dBFS", {{20, -20}, {20, -30}}, -1000, 10},
        {"range 3: -40 and -20 dBFS", {{20, -40}, {20, -20}}, -1000, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Signal s = Sines(c.segments);
        const Reference ref = Ebur128(s);
        ZeIntegratedLoudnessMeter integrated;
        Start(integrated, 2);
        Feed(integrated, s, 1024);
        const double ours = ZeLoudnessMeterBase::ToLUFS(integrated.meanPower);
        EXPECT_NEAR(ours, ref.integrated, 0.1);
        if (c.expectedIntegrated > -100)
        {
            EXPECT_NEAR(ours, c.expectedIntegrated, 0.1);
        }

        ZeLoudnessRangeMeter range;
        Start(range, 2);
        Feed(range, s, 777);
        ASSERT_GT(range.lowPower, 0);
        const double lra = 10 * std::log10(range.highPower / range.lowPower);
        EXPECT_NEAR(lra, ref.range, 0.1);
        if (c.expectedRange >= 0)
        {
            EXPECT_NEAR(lra, c.expectedRange, 1.0);
        }
    }
}

TEST(ZeLoudnessTest, ShortTermLoudness)
{
    ZeShortTermLoudness m;
    m.Setup(2, kRate, 0.0f);
    EXPECT_EQ(m.samplesUntilFull, 144000);
    EXPECT_NEAR(m.GetLoudness(), -177.691, 1e-9);

    // A steady -23 dBFS stereo sine reads about 0 LU after the window filled.
    const Signal s = Sines({{3.5, -23}});
    for (size_t at = 0; at < s.left.size(); at += 1500)
    {
        float* table[2] = {const_cast<float*>(s.left.data() + at), const_cast<float*>(s.right.data() + at)};
        m.Process(table, 2, static_cast<int32_t>(std::min<size_t>(1500, s.left.size() - at)));
    }
    EXPECT_LT(m.samplesUntilFull, 0);
    EXPECT_NEAR(m.GetLoudness(), 0.0, 0.15);

    // Five channels: the fourth and fifth count 1.41 times; without K-weighting the mean over channels.
    struct Case
    {
        bool kWeighting;
        double expected;
    } cases[] = {{false, 10 * std::log10(0.25 * (1 + 1 + 1 + 1 + 1) / 5)}, {true, 0}};
    for (const Case& c : cases)
    {
        ZeShortTermLoudness five;
        five.kWeighting = c.kWeighting;
        five.windowLength = 0.01;
        five.Setup(5, kRate, 0.0f);
        std::vector<std::vector<float>> ch(5, std::vector<float>(480, 0.5f));
        float* table[5];
        for (int32_t k = 0; k < 5; ++k)
            table[k] = ch[k].data();
        five.Process(table, 5, 480);
        if (!c.kWeighting)
        {
            EXPECT_NEAR(five.GetLoudness(), c.expected, 1e-6);
        }
    }
    ZeShortTermLoudness a, b;
    a.windowLength = b.windowLength = 0.5;
    a.Setup(5, kRate, 0.0f);
    b.Setup(5, kRate, 0.0f);
    const Signal tone = Sines({{0.5, -20}});
    std::vector<float> silent(tone.left.size(), 0.0f);
    float* onlyFirst[5] = {const_cast<float*>(tone.left.data()), silent.data(), silent.data(), silent.data(),
                           silent.data()};
    float* onlyFourth[5] = {silent.data(), silent.data(), silent.data(), const_cast<float*>(tone.left.data()),
                            silent.data()};
    a.Process(onlyFirst, 5, static_cast<int32_t>(tone.left.size()));
    b.Process(onlyFourth, 5, static_cast<int32_t>(tone.left.size()));
    EXPECT_NEAR(b.GetLoudness() - a.GetLoudness(), 10 * std::log10(1.41), 1e-3);
    b.ProcessSilence(24000, 0.0f);
    EXPECT_NEAR(b.GetLoudness(), -177.691, 1e-6);
}

TEST(ZeLoudnessTest, AutoGain)
{
    struct Case
    {
        const char* name;
        float inputLevel, outputLevel;
        double seconds;
        double expectedGain;
    } cases[] = {
        {"silent output keeps gain 1", 0.5f, 0.0f, 1.0, 1.0},
        {"a quieter output is not raised in the first two seconds", 0.5f, 0.05f, 1.9, 1.0},
        {"then raised", 0.5f, 0.05f, 3.0, 10.0},
        {"raised by at most 40 dB", 0.5f, 0.0005f, 3.0, 100.0},
        {"lowered by at most 40 dB", 0.0005f, 0.5f, 1.0, 0.01},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int32_t block : {256, 2048})
        {
            ZeAutoGain g;
            g.Setup(2, kRate, 0.0f);
            const Signal in = Sines({{c.seconds, 20 * std::log10(c.inputLevel)}}, 500);
            std::vector<float> out(static_cast<size_t>(block));
            double observed = 0;
            for (size_t at = 0; at + block <= in.left.size(); at += static_cast<size_t>(block))
            {
                float* inputs[2] = {const_cast<float*>(in.left.data() + at), const_cast<float*>(in.right.data() + at)};
                g.MeasureInput(inputs, block, 2);
                for (int32_t i = 0; i < block; ++i)
                    out[i] = in.left[at + i] / c.inputLevel * c.outputLevel;
                std::vector<float> copy = out;
                float* outputs[2] = {out.data(), copy.data()};
                g.ApplyToOutput(outputs, block, 2);
                ASSERT_LE(g.previousGain, 100.0);
                ASSERT_GE(g.previousGain, 0.0);
                observed = g.previousGain;
            }
            EXPECT_NEAR(observed, c.expectedGain, c.expectedGain * 0.02) << block;
        }
    }
}

// A set-up after a very long latency gives the input delays' storage back: more than 1,249,999
// samples shrink to the new delay, and the delayed content is silence.
TEST(ZeLoudnessTest, AutoGainGivesBackTheStorageOfAVeryLongInputDelay)
{
    ZeAutoGain g;
    g.inputDelay = 2000000;
    g.Setup(2, kRate, 0.0f);
    ASSERT_EQ(g.inputDelays.size(), 2u);
    g.inputDelay = 1000;
    g.Setup(2, kRate, 0.0f);
    for (const ZeBlockDelay& d : g.inputDelays)
    {
        EXPECT_EQ(d.length, 1000);
        EXPECT_EQ(d.buffer.capacity(), 1000u);
        EXPECT_TRUE(std::all_of(d.buffer.begin(), d.buffer.end(), [](float v) { return v == 0.0f; }));
    }
}

// One sample that is not a number (or an infinite power) in the input or the output would stay in
// the windows' running sums and the filters for good, holding the gain at 0.01 or 1 until the next
// set-up; the compensation measures again from silence, without allocating, and is back at the
// level once the warm-up and the window have passed.
TEST(ZeLoudnessTest, AutoGainRecoversFromASampleThatIsNotANumber)
{
    struct Case
    {
        const char* name;
        bool input;
        float bad;
        int32_t inputDelay;
    } cases[] = {
        {"NaN in the output", false, std::numeric_limits<float>::quiet_NaN(), 0},
        {"NaN in the input", true, std::numeric_limits<float>::quiet_NaN(), 0},
        {"NaN in the input, through the input delay", true, std::numeric_limits<float>::quiet_NaN(), 1000},
        {"an output too loud for a float power", false, 1e30f, 0},
        {"an infinite input", true, std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeAutoGain g;
        g.inputDelay = c.inputDelay;
        g.Setup(1, kRate, 0.0f);
        std::vector<float> in(512), out(512);
        double before = 0.0;
        for (int32_t b = 0; b < 600; ++b)
        {
            for (int32_t i = 0; i < 512; ++i)
            {
                in[size_t(i)] = 0.5f * std::sin(0.05f * static_cast<float>(b * 512 + i));
                out[size_t(i)] = 0.1f * in[size_t(i)];
            }
            if (b == 300)
                (c.input ? in : out)[7] = c.bad;
            float* inputs[1] = {in.data()};
            float* outputs[1] = {out.data()};
            const ZeAllocationCount count;
            g.MeasureInput(inputs, 512, 1);
            g.ApplyToOutput(outputs, 512, 1);
            ASSERT_EQ(count.Count(), 0) << "block " << b;
            if (b == 299)
                before = g.previousGain;
        }
        ASSERT_NEAR(before, 10.0, 0.2) << "the output is 20 dB below the input";
        EXPECT_NEAR(g.previousGain, before, before * 0.02);
        EXPECT_TRUE(std::isfinite(g.inputWindow.sum) && std::isfinite(g.outputWindow.sum));
    }
}

// Blocks longer than the stack scratch go through the weighting and into the window in pieces:
// blocks of 17, 1024 and 3000 samples allocate nothing and leave the window as one push of each
// whole block's power leaves it, with a window shorter than a block (summed anew) and a longer one.
TEST(ZeLoudnessTest, ShortTermLoudnessTakesLongBlocksWithoutAllocatingAsWholeBlocks)
{
    struct Case
    {
        bool kWeighting;
        double windowLength;
    } cases[] = {{false, 0.02}, {false, 3.0}, {true, 0.02}, {true, 3.0}};
    const int32_t lengths[] = {17, 1024, 3000, 3000, 1024};
    std::vector<float> left(3000), right(3000), power(3000), y(3000);
    uint32_t seed = 5;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.windowLength);
        ZeShortTermLoudness m, reference;
        for (ZeShortTermLoudness* meter : {&m, &reference})
        {
            meter->kWeighting = c.kWeighting;
            meter->windowLength = c.windowLength;
            meter->Setup(2, kRate, 0.0f);
        }
        int32_t allocations = 0;
        for (int32_t n : lengths)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                left[static_cast<size_t>(i)] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
                right[static_cast<size_t>(i)] = 0.5f * left[static_cast<size_t>(i)];
            }
            float* table[2] = {left.data(), right.data()};
            {
                const ZeAllocationCount count;
                m.Process(table, 2, n);
                allocations += count.Count();
            }
            // The whole block's power, as one pass computes it.
            if (c.kWeighting)
            {
                for (int32_t k = 0; k < 2; ++k)
                {
                    reference.weighting.Process(reference.filterStates[k], table[k], y.data(), n);
                    for (int32_t i = 0; i < n; ++i)
                        power[i] = k == 0 ? y[i] * y[i] : power[i] + y[i] * y[i];
                }
            }
            else
            {
                sumSquaresFloat(power.data(), table, 2, n);
                for (int32_t i = 0; i < n; ++i)
                    power[i] *= 0.5f;
            }
            reference.window.Push(power.data(), n);
            ASSERT_EQ(m.window.sum, reference.window.sum) << n;
            ASSERT_EQ(m.window.position, reference.window.position) << n;
            ASSERT_TRUE(std::equal(m.window.window.begin(), m.window.window.end(), reference.window.window.begin()));
        }
        EXPECT_EQ(allocations, 0);
    }
}

namespace
{
/// The auto-gain's forms: with and without the weighting and the input delay.
struct AutoGainCase
{
    bool kWeighting;
    int32_t inputDelay;
};
constexpr AutoGainCase kAutoGainCases[] = {{false, 0}, {true, 0}, {true, 300}, {false, 300}};
} // namespace

// Auto-gain on blocks of 17, 1024 and 3000 samples allocates nothing, with and without the
// weighting and the input delay; its windows hold what calls of at most 1000 samples put there.
TEST(ZeLoudnessTest, AutoGainTakesLongBlocksWithoutAllocating)
{
    const int32_t lengths[] = {17, 1024, 3000, 3000, 1024};
    for (const AutoGainCase& c : kAutoGainCases)
    {
        SCOPED_TRACE(c.inputDelay);
        SCOPED_TRACE(c.kWeighting);
        ZeAutoGain whole, pieces;
        for (ZeAutoGain* g : {&whole, &pieces})
        {
            g->kWeighting = c.kWeighting;
            g->inputDelay = c.inputDelay;
            g->Setup(2, kRate, 0.0f);
        }
        std::vector<float> left(3000), right(3000), outLeft(3000), outRight(3000);
        uint32_t seed = 9;
        int32_t allocations = 0;
        for (int32_t n : lengths)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                left[static_cast<size_t>(i)] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
                right[static_cast<size_t>(i)] = 0.25f * left[static_cast<size_t>(i)];
                outLeft[static_cast<size_t>(i)] = 0.5f * right[static_cast<size_t>(i)];
                outRight[static_cast<size_t>(i)] = 0.5f * left[static_cast<size_t>(i)];
            }
            std::vector<float> copyLeft = outLeft, copyRight = outRight;
            {
                float* inputs[2] = {left.data(), right.data()};
                float* outputs[2] = {outLeft.data(), outRight.data()};
                const ZeAllocationCount count;
                whole.MeasureInput(inputs, n, 2);
                whole.ApplyToOutput(outputs, n, 2);
                allocations += count.Count();
            }
            for (int32_t at = 0; at < n; at += 1000)
            {
                const int32_t m = std::min(1000, n - at);
                float* inputs[2] = {left.data() + at, right.data() + at};
                float* outputs[2] = {copyLeft.data() + at, copyRight.data() + at};
                pieces.MeasureInput(inputs, m, 2);
                pieces.ApplyToOutput(outputs, m, 2);
            }
            for (const auto& [a, b] : {std::pair(&whole.inputWindow, &pieces.inputWindow),
                                       std::pair(&whole.outputWindow, &pieces.outputWindow)})
            {
                ASSERT_EQ(a->sum, b->sum) << n;
                ASSERT_TRUE(std::equal(a->window.begin(), a->window.end(), b->window.begin())) << n;
            }
        }
        EXPECT_EQ(allocations, 0);
    }
}

// A missing (null) channel measures as silence and is left alone: the windows and the other
// channel come out as with a silent channel in its place, with and without the weighting and the
// input delay, in blocks past the stack scratch too.
TEST(ZeLoudnessTest, AutoGainTakesAMissingChannelAsSilence)
{
    for (const AutoGainCase& c : kAutoGainCases)
    {
        SCOPED_TRACE(c.inputDelay);
        SCOPED_TRACE(c.kWeighting);
        ZeAutoGain missing, silent;
        for (ZeAutoGain* g : {&missing, &silent})
        {
            g->kWeighting = c.kWeighting;
            g->inputDelay = c.inputDelay;
            g->Setup(2, kRate, 0.0f);
            g->warmUp = 0; // past the attenuate-only start
        }
        std::vector<float> in(3000), zeros(3000, 0.0f), outA(3000), outB(3000), zeroOut(3000, 0.0f);
        uint32_t seed = 4;
        for (int32_t n : {512, 3000, 17, 3000})
        {
            for (int32_t i = 0; i < n; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                in[static_cast<size_t>(i)] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
                outA[static_cast<size_t>(i)] = outB[static_cast<size_t>(i)] = 0.1f * in[static_cast<size_t>(i)];
            }
            float* missingInputs[2] = {in.data(), nullptr};
            float* silentInputs[2] = {in.data(), zeros.data()};
            float* missingOutputs[2] = {nullptr, outA.data()};
            float* silentOutputs[2] = {zeroOut.data(), outB.data()};
            missing.MeasureInput(missingInputs, n, 2);
            silent.MeasureInput(silentInputs, n, 2);
            missing.ApplyToOutput(missingOutputs, n, 2);
            silent.ApplyToOutput(silentOutputs, n, 2);
            ASSERT_EQ(missing.inputWindow.sum, silent.inputWindow.sum) << n;
            ASSERT_EQ(missing.outputWindow.sum, silent.outputWindow.sum) << n;
            ASSERT_EQ(outA, outB) << n;
        }
        EXPECT_GT(missing.previousGain, 1.0) << "the quieter output was raised";
    }
}

// Seeded noise in two channels: each block's power sums its channels' squares through the dot-product
// kernel (float squares, double lane sums). The block powers and their mean are stored. Against the
// eight partial sums added tail first, 5 of these 8 values move by one unit in the last place.
TEST(ZeLoudnessTest, SeededBlockPowersKeepTheirBits)
{
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    Signal s = Sines({{1.0, 0.0}}, 997);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        s.left[i] = uniform(rng) * 0.3f;
        s.right[i] = uniform(rng) * 0.1f;
    }
    ZeIntegratedLoudnessMeter m;
    Start(m, 2);
    Feed(m, s, 512);
    const std::vector<double> expected = {0x1.4d52eb2760a76p-4, 0x1.4e54707822142p-4, 0x1.4c653e80baeb0p-4,
                                          0x1.4e59a49a5b35fp-4, 0x1.4ee82f2c2bf37p-4, 0x1.4d4e2ebd6951ep-4,
                                          0x1.4e5090d3b983ap-4};
    EXPECT_EQ(m.blockPowers, expected);
    EXPECT_EQ(m.meanPower, 0x1.4dd8bd5a45a9fp-4);
}
