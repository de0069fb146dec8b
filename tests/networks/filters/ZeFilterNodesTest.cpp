// The filter and shaper network nodes: value objects, routing, filters, dynamics, delays and the
// expression node, each against its formula or the landed filter sections.
#include "core/ZeException.h"
#include "dsp/dynamics/ZeLevelDetector.h"
#include "dsp/filters/ZeBiquad.h"
#include "kernels/ZeBiquadKernels.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZeTableLookupKernels.h"
#include "networks/filters/ZeFilterBiquad.h"
#include "networks/filters/ZeFilterCompressor.h"
#include "networks/filters/ZeFilterDelay.h"
#include "networks/filters/ZeFilterFreqShift.h"
#include "networks/filters/ZeFilterHysteresis.h"
#include "networks/filters/ZeFilterParser.h"
#include "networks/filters/ZeFilterProcessor.h"
#include "networks/filters/ZeFilterShaper.h"
#include "networks/filters/ZeFilterValue.h"
#include "tests/io/ZeMemoryLimitSupport.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{

// One parsed network with its own state, run for a sample rate and channel count with steady
// modulation values (f 1000, q 0.5, c 0, d 1, fb 0.5, p1..p4 1).
struct FilterRun
{
    std::unique_ptr<ZeFilterProcessor> root;
    std::unique_ptr<ZeFilterState> state;
    ZeFilterContext context;
    float f = 1000, q = 0.5f, c = 0, d = 1, fb = 0.5f;

    explicit FilterRun(const std::string& text, int32_t channels = 1, double sampleRate = 48000)
    {
        root.reset(ZeFilterParser::Parse(ZeString::FromUTF8(text), channels));
        context.channels = channels;
        context.sampleRate = sampleRate;
        context.timeStep = 1 / sampleRate;
        state.reset(root->CreateState(context));
        root->Reset(context, state.get());
    }
    ZeFilterChannelContext Channel(int32_t channel) const
    {
        ZeFilterChannelContext ch;
        ch.channel = channel;
        ch.f = &f;
        ch.q = &q;
        ch.c = &c;
        ch.d = &d;
        ch.fb = &fb;
        ch.p1 = ch.p2 = ch.p3 = ch.p4 = 1;
        return ch;
    }
    std::vector<float> Samples(const std::vector<float>& in, int32_t channel = 0)
    {
        std::vector<float> out(in.size());
        const auto ch = Channel(channel);
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = root->ProcessSample(context, state.get(), ch, static_cast<int32_t>(i), in[i]);
        return out;
    }
    std::vector<float> Block(const std::vector<float>& in, int32_t channel = 0)
    {
        std::vector<float> out(in.size());
        root->ProcessBlock(context, state.get(), Channel(channel), in.data(), out.data(),
                           static_cast<int32_t>(in.size()));
        return out;
    }
    /// A block with the channel value c taken per sample from c (one value per sample).
    std::vector<float> BlockWithC(const std::vector<float>& c, const std::vector<float>& in)
    {
        ZeFilterChannelContext ch = Channel(0);
        ch.c = c.data();
        ch.cShift = 0;
        std::vector<float> out(in.size());
        root->ProcessBlock(context, state.get(), ch, in.data(), out.data(), static_cast<int32_t>(in.size()));
        return out;
    }
};

std::vector<float> FilterNodesImpulse(size_t n)
{
    std::vector<float> v(n, 0.0f);
    v[0] = 1.0f;
    return v;
}

// |DFT| of a response at a frequency.
double MagnitudeAt(const std::vector<float>& h, double frequency, double sampleRate)
{
    std::complex<double> sum = 0;
    const double w = 2 * 3.141592653589793 * frequency / sampleRate;
    for (size_t n = 0; n < h.size(); ++n)
        sum += static_cast<double>(h[n]) * std::polar(1.0, -w * static_cast<double>(n));
    return std::abs(sum);
}

double ValueOf(const char* text, int32_t index, ZeFilterValue::Fallback fallback, bool* constant = nullptr)
{
    ZeArray<ZeString> texts;
    ZeString::FromUTF8(text).SplitByChar(u';', texts);
    std::unique_ptr<ZeFilterValue> v(ZeFilterValue::Create(texts, index, fallback));
    ZeFilterContext context;
    context.time = 2.0;
    context.timeStep = 0.5;
    const float f[4] = {100, 200, 300, 400};
    const float c = 3;
    ZeFilterChannelContext ch;
    ch.channel = 1;
    ch.f = f;
    ch.fShift = 0;
    ch.c = &c;
    ch.p1 = 7;
    if (constant)
        *constant = v->IsConstant();
    return v->GetValue(context, ch, 2);
}

} // namespace

TEST(ZeFilterValue, KindsPickedFromTheText)
{
    using F = ZeFilterValue::Fallback;
    struct Case
    {
        const char* texts;
        int32_t index;
        F fallback;
        double expected;
        bool constant;
    };
    const Case cases[] = {
        {"", 0, F::MaxInt1000, 2147483.647, true},
        {"1;;3", 1, F::Minus40, -40, true},
        {"1", 5, F::TwentyC, 60, false},
        {"1", 5, F::F, 300, false},
        {"F", 0, F::Zero, 300, false},
        {"P1", 0, F::Zero, 7, false},
        {"2,5", 0, F::Zero, 2.5, true},
        {"1-2", 0, F::Zero, 1, true},
        {"-3", 0, F::Zero, -3, true},
        {"1e-3", 0, F::Zero, 0.001, false},
        {"p5+1", 0, F::Zero, 1, false},
        {"f*2", 0, F::Zero, 600, false},
        {"time", 0, F::Zero, 3, false},
        {"time+0", 0, F::Zero, 3, false},
        {"channel*10+channels", 0, F::Zero, 11, false},
        {"samplerate", 0, F::Zero, 48000, false},
        {"sr+0", 0, F::Zero, 48000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.texts);
        bool constant = false;
        EXPECT_NEAR(ValueOf(c.texts, c.index, c.fallback, &constant), c.expected, 1e-9);
        EXPECT_EQ(constant, c.constant);
    }
    EXPECT_THROW(ValueOf("1+", 0, F::Zero), ZeException);
}

TEST(ZeFilterNodes, RoutingNodes)
{
    const std::vector<float> in = {0.5f, -0.25f, 1.0f, 2.0f};
    EXPECT_EQ(FilterRun("p").Samples(in), std::vector<float>(4, 0.0f));
    EXPECT_EQ(FilterRun("p").Block(in), std::vector<float>(4, 0.0f));
    EXPECT_EQ(FilterRun("s").Samples(in), in);
    EXPECT_EQ(FilterRun("clip").Block(in), (std::vector<float>{0.5f, -0.25f, 1.0f, 1.0f}));
    EXPECT_EQ(FilterRun("p[l(0);lc(3)]").Samples(in), (std::vector<float>{1.0f, -0.5f, 2.0f, 4.0f}));
    EXPECT_EQ(FilterRun("p[l(0);lc(3)]").Block(in), (std::vector<float>{1.0f, -0.5f, 2.0f, 4.0f}));
    // Levels of -200 dB and below give 1e-10; +300 dB is +200 dB.
    EXPECT_FLOAT_EQ(FilterRun("l(-300)").Samples({1.0f})[0], 1e-10f);
    EXPECT_FLOAT_EQ(FilterRun("l(300)").Block({1e-10f})[0], 1.0f);
    // A channel node runs child (channel mod count).
    FilterRun routed("channel[lc(2);lc(3)]", 4);
    for (int32_t ch = 0; ch < 4; ++ch)
        EXPECT_EQ(routed.Samples({1.0f}, ch)[0], ch % 2 ? 3.0f : 2.0f);
    // One-sample feedback: out = in + 0.5 x previous (previous clipped to -1..1).
    EXPECT_EQ(FilterRun("fb1(0.5)").Samples({1.0f, 1.0f, 1.0f, 0.0f}), (std::vector<float>{1.0f, 1.5f, 1.5f, 0.5f}));
    // Ratio: position 0 takes child 0, 1 the last child, 0.5 a law-2 blend of the two.
    EXPECT_EQ(FilterRun("ratio(1;0;1)[lc(2);lc(4)]").Samples({1.0f})[0], 2.0f);
    EXPECT_EQ(FilterRun("ratio(1;1;1)[lc(2);lc(4);lc(8)]").Samples({1.0f})[0], 8.0f);
    EXPECT_FLOAT_EQ(FilterRun("ratio(1;0.5;1)[lc(2);lc(4)]").Block({1.0f})[0], 3.0f);
    EXPECT_FLOAT_EQ(FilterRun("ratio(0.5;0.5;1)[lc(2);lc(4)]").Samples({1.0f})[0], 2.0f);
    // Blocks longer than the scratch room give the per-sample signal too.
    const char* group = "p[lp(1000;0.5);delay(0.001);lc(0.5)]";
    EXPECT_EQ(FilterRun(group).Block(FilterNodesImpulse(3000)), FilterRun(group).Samples(FilterNodesImpulse(3000)));
    EXPECT_EQ(FilterRun(group).Block(FilterNodesImpulse(1000)), FilterRun(group).Samples(FilterNodesImpulse(1000)));
    float a = 0, b = 0;
    ZeCrossfadeLaw::GetGains(2, 0.5, a, b);
    EXPECT_NEAR(a, 0.70710677, 1e-6);
    EXPECT_NEAR(b, 0.70710677, 1e-6);
    ZeCrossfadeLaw::GetGains(3, 0.5, a, b);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST(ZeFilterNodes, FiltersMatchTheFilterSections)
{
    struct Case
    {
        const char* text;
        int32_t type; // ZeBiquad type of the same response
        double frequency, resonance, gain;
    };
    const Case cases[] = {
        {"lowpass(1000;0.5)", 4, 1000, 0.5, 0},  {"highpass(3000;0.3)", 5, 3000, 0.3, 0},
        {"peak(2000;0.4;6)", 0, 2000, 0.4, 6},   {"highshelf(4000;0.7;-6)", 3, 4000, 0.7, -6},
        {"lpfast(1000;0.5)", 4, 1000, 0.5, 0},   {"hpfast(500;0.2)", 5, 500, 0.2, 0},
        {"bandpass(1500;0.4)", 8, 1500, 0.4, 0}, {"lowpass6(800)", 14, 800, 0.5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::vector<float> h = FilterRun(c.text).Samples(FilterNodesImpulse(16384));
        ZeBiquad reference;
        const double r = c.resonance;
        reference.Setup(c.type, c.gain, c.frequency, 48000, 0.05 + 99.95 * r * r * r * r);
        for (double hz : {100.0, 700.0, 1000.0, 2500.0, 9000.0})
            EXPECT_NEAR(MagnitudeAt(h, hz, 48000), reference.GetMagnitude(hz),
                        1e-4 * std::max(1.0, reference.GetMagnitude(hz)))
                << hz << " Hz";
        // The block path gives the per-sample signal.
        EXPECT_EQ(FilterRun(c.text).Block(FilterNodesImpulse(4096)),
                  FilterRun(c.text).Samples(FilterNodesImpulse(4096)));
    }
    // Also where the section's clamp of its output at 100000 takes over: a resonant low-pass driven
    // hard at its frequency, with a NaN and an infinity among the samples.
    std::vector<float> loud(4096);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = static_cast<float>(30000 * std::sin(2 * 3.141592653589793 * 1000 * static_cast<double>(i) / 48000));
    std::vector<float> broken = loud;
    broken[3000] = std::nanf("");
    broken[100] = INFINITY;
    // Chains run neighbouring sections in pairs.
    for (const char* text : {"lowpass(1000;1)", "lowpass(1000;1)highshelf(4000;0.7;-6)",
                             "highshelf(4000;0.7;-6)lowpass(1000;1)peak(300;0.5;6)", "peak(300;0.5;6)lowpass(1000;1)"})
        for (const std::vector<float>* in : {&loud, &broken})
        {
            SCOPED_TRACE(text);
            FilterRun blocks(text);
            std::vector<float> block = blocks.Block(*in);
            const std::vector<float> more = blocks.Block(*in); // the histories carry on
            block.insert(block.end(), more.begin(), more.end());
            std::vector<float> twice = *in;
            twice.insert(twice.end(), in->begin(), in->end());
            const std::vector<float> samples = FilterRun(text).Samples(twice);
            EXPECT_EQ(std::memcmp(block.data(), samples.data(), block.size() * sizeof(float)), 0);
            EXPECT_GE(*std::max_element(samples.begin(), samples.begin() + 2000), 99999.0f);
        }
}

TEST(ZeFilterNodes, SoftSaturationAndDrive)
{
    EXPECT_NEAR(ZeSoftSaturation(2.65 - 1e-12), ZeSoftSaturation(2.65), 1e-6);
    EXPECT_NEAR(ZeSoftSaturation(2.65), 0.9902065466922298, 1e-6);
    for (double t : {0.1, 0.5, 1.0, 2.0, 5.0})
        EXPECT_EQ(ZeSoftSaturation(-t), -ZeSoftSaturation(t));
    EXPECT_NEAR(ZeSoftSaturation(0.5), std::tanh(0.5), 0.01);
    // With full drive a sustained 3.0 through a low-pass no longer settles at 3.0.
    const std::vector<float> dc(20000, 3.0f);
    EXPECT_NEAR(FilterRun("lp(1000;0.2;0;0)").Samples(dc).back(), 3.0f, 1e-3);
    EXPECT_LT(FilterRun("lp(1000;0.2;0;1)").Samples(dc).back(), 2.9f);
}

// A section with drive, run in blocks, gives the per-sample step's samples bit for bit, whatever the
// block length and however the histories carry over from block to block. The input is a 3.0 sine
// with noise and a few samples far past the limit. (The saturating section kernel, with its fused
// sums, differs from the step by one unit in the last place at one sample of these in the band-pass
// and the high-pass, so the block path keeps the step's own arithmetic.)
TEST(ZeFilterNodes, SaturatingSectionsInBlocksGiveThePerSampleSignal)
{
    const char* const texts[] = {
        "lp(1000;0.5;0;1)", "lp(1000;0.8;0;0.6)", "peak(2000;0.4;6;0.9)", "bp(1500;1;0;1)",      "hp(200;0.7;0;0.8)",
        "ls(300;0.6;12;1)", "lp6(500;0;0;1)",     "ap(1000;0.9;0;0.5)",   "lp(1000;0.5;0;0.01)",
    };
    constexpr int32_t kCount = 400000;
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> in(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        in[static_cast<size_t>(i)] =
            static_cast<float>(3.0 * std::sin(2 * 3.141592653589793 * 440 * i / 48000.0)) + noise(rng);
    for (int32_t i : {1000, 1001, 250000})
        in[static_cast<size_t>(i)] = 1e6f;
    in[120000] = -1e6f;
    // Where two signals first differ, as a message naming both samples.
    const auto difference = [](const std::vector<float>& got, const std::vector<float>& want) -> std::string
    {
        for (size_t i = 0; i < want.size(); ++i)
            if (std::memcmp(&got[i], &want[i], sizeof(float)) != 0)
            {
                char text[96];
                std::snprintf(text, sizeof(text), "sample %zu: %.9g for %.9g", i, got[i], want[i]);
                return text;
            }
        return "";
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        const std::vector<float> want = FilterRun(text).Samples(in);
        for (int32_t piece : {1, 3, 64, 257})
        {
            SCOPED_TRACE(testing::Message() << "pieces of " << piece);
            FilterRun blocks(text);
            std::vector<float> got(kCount);
            for (int32_t start = 0; start < kCount; start += piece)
                blocks.root->ProcessBlock(blocks.context, blocks.state.get(), blocks.Channel(0), in.data() + start,
                                          got.data() + start, std::min(piece, kCount - start));
            EXPECT_EQ(difference(got, want), "");
        }
    }
}

TEST(ZeFilterNodes, CompressorGainsFollowTheirFormula)
{
    // Ratio 1: unchanged at every level.
    const std::vector<float> loud = {4.0f, -8.0f, 0.5f, 16.0f};
    EXPECT_EQ(FilterRun("compressor(-20;1;0;0)").Samples(loud), loud);
    // Slope -0.5 and a level 20 dB above the threshold: -10 dB.
    const float out = FilterRun("compressor(0;2;0;0)").Samples({10.0f})[0];
    EXPECT_NEAR(out, 10.0f * std::pow(10.0f, -0.5f), 1e-4);
    // The defaults limit at 0 dB; below the threshold nothing changes.
    EXPECT_NEAR(FilterRun("compressor()").Samples({2.0f})[0], 1.0f, 1e-5);
    EXPECT_EQ(FilterRun("compressor(-6)").Samples({0.25f})[0], 0.25f);
    // A block call accepts a ratio below 1 (an expander); a per-sample call holds it at 1.
    EXPECT_GT(FilterRun("compressor(0;0.5;0;0)").Block({4.0f})[0], 4.0f);
    EXPECT_EQ(FilterRun("compressor(0;0.5;0;0)").Samples({4.0f})[0], 4.0f);
    // Attack smoothing: the level rises as level c + e (1 - c).
    const double c = std::exp(-1.0 / (0.001 * 48000));
    const float first = FilterRun("compressor(0;1000000;0.001;1)").Samples({4.0f})[0];
    const double level = 0 * c + 4 * (1 - c);
    EXPECT_NEAR(first,
                level > 1 ? 4 * std::exp(std::log(level) * 8.685889638065037 * (1e-6 - 1) * 0.11512925464970228) : 4.0,
                1e-4);
}

TEST(ZeFilterNodes, CompressorLevelFollowsByItsTwoWeights)
{
    // level c + e (1 - c), with the attack coefficient while the envelope e lies above the level and
    // the release coefficient otherwise, to the bit (e + c (level - e) rounds differently).
    struct Case
    {
        const char* name;
        double level;
        float sample;
    };
    const Case cases[] = {
        {"rising from silence", 0.0, 1.5f},
        {"rising", 0.1, 12.5f},
        {"falling", 0.9, 0.3f},
        {"falling far", 100.0, 0.01f},
    };
    const ZeFilterCompressor::Gains gains;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double peak = 0;
        double level = c.level;
        ZeFilterCompressor::ProcessKernel(gains, peak, level, c.sample);
        const double e = std::sqrt(static_cast<double>(c.sample) * c.sample);
        const double w = c.level < e ? gains.attack : gains.release;
        EXPECT_EQ(level, c.level * w + e * (1 - w));
    }
}

TEST(ZeFilterNodes, FeedbackBiquadSumsItsTermsInEquationOrder)
{
    // u = x + fb; t = b0 u + b1 u1 + b2 u2 + c1 y1 + c2 y2 summed left to right; fb = t x feedback
    // limited to -10..10. Inputs whose terms nearly cancel show the order of the sum in the output.
    const std::vector<float> in = {-1.493e12f, 1.43299995e12f, 1203.0f, -1078000.0f};
    ZeBiquad b;
    b.Setup(0, 6, 1000, 48000, 0.05 + 99.95 * 0.0625);
    std::vector<float> expected;
    double u1 = 0, u2 = 0, y1 = 0, y2 = 0, fb = 0;
    for (float x : in)
    {
        const double u = x + fb;
        const double t = b.b0 * u + b.b1 * u1 + b.b2 * u2 + b.c1 * y1 + b.c2 * y2;
        u2 = u1;
        u1 = u;
        y2 = y1;
        y1 = t;
        fb = std::clamp(t * 0.5, -10.0, 10.0);
        expected.push_back(static_cast<float>(t));
    }
    EXPECT_EQ(FilterRun("peak(1000;0.5;6;0;0.5)").Samples(in), expected);
}

TEST(ZeFilterNodes, ReductionNodes)
{
    EXPECT_FLOAT_EQ(FilterRun("bitredu(1;1;0)").Samples({0.3f})[0], 0.5f);
    EXPECT_EQ(FilterRun("bitredu(1;16)").Samples({0.3f})[0], 0.3f);
    EXPECT_EQ(FilterRun("bitredu(0;1)").Samples({0.3f})[0], 0.3f);
    // Offset 4 with 1 bit: even channels 5 bits, odd channels 1 bit.
    FilterRun offset("bitredu(1;1;4)", 2);
    EXPECT_FLOAT_EQ(offset.Samples({0.3f}, 0)[0], std::nearbyint(0.3f * 32) / 32);
    EXPECT_FLOAT_EQ(offset.Samples({0.3f}, 1)[0], 0.5f);
    // Mix 0 returns the input; the full rate with no spread follows it one sample late.
    const std::vector<float> ramp = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(FilterRun("srredu(0;100)").Samples(ramp), ramp);
    const auto held = FilterRun("srredu(1;48000)").Samples(ramp);
    EXPECT_EQ(held.size(), 4u);
    for (float v : held)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(ZeFilterNodes, DelaysAreExactToTheSample)
{
    // 1 ms at 48 kHz is 48 samples; a variable time of 0.5 ms 24 samples; 0 passes the input.
    const auto fixed = FilterRun("delay(0.001)").Block(FilterNodesImpulse(100));
    const auto modulated = []
    {
        FilterRun run("delay(d)");
        run.d = 0.0005f;
        return run.Samples(FilterNodesImpulse(100));
    }();
    for (size_t i = 0; i < 100; ++i)
    {
        EXPECT_EQ(fixed[i], i == 48 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(modulated[i], i == 24 ? 1.0f : 0.0f) << i;
    }
    EXPECT_EQ(FilterRun("delay(0)").Samples({0.5f, 0.25f}), (std::vector<float>{0.5f, 0.25f}));
    FilterRun none("delay(d)");
    none.d = 0;
    EXPECT_EQ(none.Samples({0.5f, 0.25f}), (std::vector<float>{0.5f, 0.25f}));
}

TEST(ZeFilterNodes, CombAndFeedbackLoops)
{
    auto comb = FilterRun("comb(0.5;0;20;440;0.9)");
    auto* node = dynamic_cast<ZeFilterComb*>(comb.root.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetLineCount(), 1);
    EXPECT_EQ(node->GetLowestFrequency(), 20.0);
    EXPECT_EQ(dynamic_cast<ZeFilterComb*>(FilterRun("comb(1;0;0;1;1;2;1)").root.get())->GetLineCount(), 2);
    EXPECT_EQ(dynamic_cast<ZeFilterComb*>(FilterRun("comb(1;0;0)").root.get())->GetLowestFrequency(), 0.01);
    EXPECT_EQ(dynamic_cast<ZeFilterComb*>(FilterRun("comb(1;0;nan)").root.get())->GetLowestFrequency(), 0.01);
    // A comb at 480 Hz with full level and feedback echoes an impulse every 100 samples.
    const auto echoes = FilterRun("comb(1;0;20;480;1)").Samples(FilterNodesImpulse(250));
    EXPECT_NEAR(echoes[100], 1.0f, 1e-5);
    EXPECT_NEAR(echoes[200], 1.0f, 1e-5);
    EXPECT_NEAR(echoes[150], 0.0f, 1e-5);

    struct Case
    {
        const char* text;
        double samples;
    };
    for (const Case& c : {Case{"feedback(0.5;0.02)", 960}, Case{"feedback(0.5;20)", 48000},
                          Case{"fbcomb(0.5;0.5)", 48000}, Case{"fbcomb(0.5;441)", 48000.0 / 441}})
    {
        SCOPED_TRACE(c.text);
        FilterRun run(c.text);
        run.Samples({0.0f});
        auto* fb = dynamic_cast<ZeFilterFeedback*>(run.root.get());
        ASSERT_NE(fb, nullptr);
        EXPECT_NEAR(fb->GetDelaySamples(run.context, run.state.get(), run.Channel(0), 0), c.samples, 1e-9);
    }
    // A loop of 10 samples with feedback 0.5 echoes at 10 and 20 samples, halving.
    const auto loop = FilterRun("feedback(0.5;0.00020833333333333335)").Samples(FilterNodesImpulse(30));
    EXPECT_NEAR(loop[10], 0.5f, 1e-5);
    EXPECT_NEAR(loop[20], 0.25f, 1e-5);
}

TEST(ZeFilterNodes, ExpressionNode)
{
    const std::vector<float> in = {0.5f, -0.25f, 0.75f, 2.0f};
    EXPECT_EQ(FilterRun("expr(1;x)").Samples(in), (std::vector<float>{0.5f, -0.25f, 0.75f, 1.0f}));
    EXPECT_EQ(FilterRun("expr(1;x*0.5)").Block(in), (std::vector<float>{0.25f, -0.125f, 0.375f, 1.0f}));
    EXPECT_EQ(FilterRun("expr(1;(x+x1)/2)").Samples(in), (std::vector<float>{0.25f, 0.125f, 0.25f, 1.0f}));
    EXPECT_EQ(FilterRun("expr(0;x*2)").Samples(in), in);
    // An empty formula passes the input, clamped (Reset compiles nothing and never throws).
    EXPECT_EQ(FilterRun("expr(1)").Samples(in), (std::vector<float>{0.5f, -0.25f, 0.75f, 1.0f}));
    EXPECT_EQ(FilterRun("expr()").Block(in), (std::vector<float>{0.5f, -0.25f, 0.75f, 1.0f}));
    // n counts from 1; a 1 kHz sine independent of the input.
    const auto sine = FilterRun("expr(1;sin(2*pi*1000*n/sr))").Samples(std::vector<float>(4, 0.0f));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(sine[static_cast<size_t>(i)],
                        static_cast<float>(std::sin(2 * 3.141592653589793 * 1000 * (i + 1) / 48000)));

    // A one-pole low-pass written as a formula matches the same filter written in C++.
    std::vector<float> noise(2000);
    uint32_t seed = 1;
    for (float& v : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f * 2 - 1;
    }
    FilterRun pole("expr(1;y1*0.9+x*0.1)", 2);
    const auto left = pole.Samples(noise, 0);
    const auto right = pole.Block(std::vector<float>(noise.size(), 0.0f), 1);
    double y1 = 0;
    for (size_t i = 0; i < noise.size(); ++i)
    {
        const double y = std::min(std::max(y1 * 0.9 + noise[i] * 0.1, -1.0), 1.0);
        EXPECT_FLOAT_EQ(left[i], static_cast<float>(y));
        y1 = y;
        // Channel 1 never sees channel 0's history.
        EXPECT_EQ(right[i], 0.0f);
    }
    // The block path moves only the histories a formula reads, with the same signal.
    for (const char* text : {"expr(1;(x2+y3)*0.5+x*0.1)", "expr(1;x4-y4+n*0.001)", "expr(0.5;y1*0.5+x*0.5)"})
        EXPECT_EQ(FilterRun(text).Block(noise), FilterRun(text).Samples(noise)) << text;
    // Runs of samples give the per-sample signal for every kind of step (operators, functions of
    // one to three arguments, the counter, controls, histories), also when block and per-sample
    // calls take turns on one state and blocks end inside a run.
    for (const char* text : {"expr(1;sin(x*3)+y2*0.5-x1*x1)", "expr(1;max(y1,x)*0.5+f*0.0001-limit(y3,-0.2,q))",
                             "expr(0.7;-(y1+x)*0.25/(1+abs(y4))+n*0.00001)", "expr(1;y1+x*0.01)", "expr(1;x3)",
                             "expr(1;0.25)", "expr(1;(y1*0.5+x4)^2-c)", "expr(1;x*0.3-y1*0.5)", "expr(1;y2*0.7-x)",
                             "expr(1;0.2+y1*0.9)", "expr(1;0.2+0.9*y1)", "expr(1;y1*x-x2*y3+y4*0.5)"})
    {
        SCOPED_TRACE(text);
        FilterRun mixed(text);
        std::vector<float> turns;
        for (size_t start = 0, k = 0; start < noise.size(); start += 150, ++k)
        {
            const std::vector<float> part(noise.begin() + static_cast<std::ptrdiff_t>(start),
                                          noise.begin() +
                                              static_cast<std::ptrdiff_t>(std::min(start + 150, noise.size())));
            const std::vector<float> done = k % 3 == 2 ? mixed.Samples(part) : mixed.Block(part);
            turns.insert(turns.end(), done.begin(), done.end());
        }
        EXPECT_EQ(turns, FilterRun(text).Samples(noise));
    }
    // Every Reset restarts the histories and the counter.
    pole.root->Reset(pole.context, pole.state.get());
    EXPECT_FLOAT_EQ(pole.Samples({1.0f})[0], 0.1f);
}

TEST(ZeFilterNodes, OneTreeDrivesIndependentStates)
{
    std::unique_ptr<ZeFilterProcessor> root(ZeFilterParser::Parse(ZeString("lp(2000;0.3)delay(0.0001)"), 1));
    ZeFilterContext context;
    std::unique_ptr<ZeFilterState> a(root->CreateState(context));
    std::unique_ptr<ZeFilterState> b(root->CreateState(context));
    root->Reset(context, a.get());
    root->Reset(context, b.get());
    ZeFilterChannelContext ch;
    std::vector<float> outA, outB;
    for (int i = 0; i < 64; ++i)
    {
        outA.push_back(root->ProcessSample(context, a.get(), ch, i, i == 0 ? 1.0f : 0.0f));
        if (i >= 32)
            outB.push_back(root->ProcessSample(context, b.get(), ch, i - 32, i == 32 ? 1.0f : 0.0f));
    }
    for (size_t i = 0; i < outB.size(); ++i)
        EXPECT_EQ(outB[i], outA[i]);
    // Resetting for 3 channels and then 1 keeps processing each channel's own records.
    context.channels = 3;
    root->Reset(context, a.get());
    ch.channel = 2;
    EXPECT_EQ(root->ProcessSample(context, a.get(), ch, 0, 0.0f), 0.0f);
}

TEST(ZeFilterNodes, PointTableShaper)
{
    const std::vector<float> in = {0.25f, -0.5f, 1.0f, 2.0f, -3.0f};
    // Without points the curve is the ramp 0..1: the input, clipped.
    EXPECT_EQ(FilterRun("ezshaper(1)").Samples(in), (std::vector<float>{0.25f, -0.5f, 1.0f, 1.0f, -1.0f}));
    // Points 0, 1, 1: linear between them, the sign of the input kept.
    EXPECT_EQ(FilterRun("ezshaper(1;0;0;0;0;1;1)").Samples({0.25f, -0.25f, 0.75f}),
              (std::vector<float>{0.5f, -0.5f, 1.0f}));
    // Mix 0 returns the input; a half mix is halfway.
    EXPECT_EQ(FilterRun("ezshaper(0;0;0;0;0;1;1)").Samples({0.25f})[0], 0.25f);
    EXPECT_FLOAT_EQ(FilterRun("ezshaper(0.5;0;0;0;0;1;1)").Samples({0.25f})[0], 0.375f);
    // Symmetric: the points span -1..1, so -1, 1 is the identity and the sign comes from the curve.
    EXPECT_FLOAT_EQ(FilterRun("ezshaper(1;0;0;1;-1;1)").Samples({-0.5f})[0], -0.5f);
    EXPECT_FLOAT_EQ(FilterRun("ezshaper(1;0;0;1;1;-1)").Samples({-0.5f})[0], 0.5f);
    // Warp 1 (square root in, square out) keeps the identity; cubic smoothing of a line is the line.
    EXPECT_FLOAT_EQ(FilterRun("ezshaper(1;0;1)").Samples({0.36f})[0], 0.36f);
    EXPECT_FLOAT_EQ(FilterRun("ezshaper(1;1;0;0;0;0.25;0.5;0.75;1)").Samples({0.5f})[0], 0.5f);
}

TEST(ZeFilterNodes, FrequencyShifterMovesASine)
{
    const double sr = 44100;
    std::vector<float> sine(16384);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * 1000 * static_cast<double>(i) / sr));
    auto tail = [](const std::vector<float>& v) { return std::vector<float>(v.begin() + 4096, v.end()); };
    const auto up = tail(FilterRun("freqshift(100)", 1, sr).Samples(sine));
    const auto down = tail(FilterRun("freqshift(-100)", 1, sr).Samples(sine));
    const double original = MagnitudeAt(tail(sine), 1000, sr);
    EXPECT_GT(MagnitudeAt(up, 1100, sr), 0.8 * original);
    EXPECT_LT(MagnitudeAt(up, 900, sr), 0.1 * original);
    EXPECT_GT(MagnitudeAt(down, 900, sr), 0.8 * original);
    EXPECT_LT(MagnitudeAt(down, 1100, sr), 0.1 * original);
    // A shift of 10 Hz runs without the guard filters; a shift beyond half the rate stays finite.
    for (float v : FilterRun("freqshift(30000)", 1, 32000).Samples(sine))
        EXPECT_TRUE(std::isfinite(v));
}

TEST(ZeFilterNodes, ControlPointShaper)
{
    // Without points the curve is the ramp (0, 0) to (1, 1): the input, clipped.
    EXPECT_EQ(FilterRun("shaper(1)").Samples({0.25f, -0.5f, 2.0f}), (std::vector<float>{0.25f, -0.5f, 1.0f}));
    // Two linear points (0, 0) and (1, 0.5) halve the magnitude; the sign follows the input.
    EXPECT_FLOAT_EQ(FilterRun("shaper(1;0;0;0;0;1;0;1;0.5;1;0)").Samples({0.5f})[0], 0.25f);
    EXPECT_FLOAT_EQ(FilterRun("shaper(1;0;0;0;0;1;0;1;0.5;1;0)").Samples({-0.5f})[0], -0.25f);
    // Decreasing x is held at the largest so far (a flat step), and mix 0 passes the input.
    EXPECT_EQ(FilterRun("shaper(0;0;0;0;0;1;0;1;0.5;1;0)").Samples({0.5f})[0], 0.5f);
    EXPECT_EQ(dynamic_cast<ZeFilterShaper*>(FilterRun("shaper(1;0;0;1;2;3;4;5)").root.get())->GetPointCount(), 2);
}

TEST(ZeFilterNodes, SaturationThroughTheSaturator)
{
    // Mix 0 returns the input; a depth of 0 dB keeps the signal linear.
    EXPECT_EQ(FilterRun("sat(0;4)").Samples({0.7f})[0], 0.7f);
    EXPECT_FLOAT_EQ(FilterRun("sat(1;4;0;0)").Samples({0.5f})[0], 0.5f);
    // Full depth: the shape of its type; sine (type 0) maps full scale to 1 and 0.5 to sin(pi/4) 2/pi
    // scaled back, and the compensated kind reaches 1 at full scale whatever the type.
    const float sine = FilterRun("sat(1;0)").Samples({0.5f})[0];
    EXPECT_NEAR(sine, std::sin(3.141592653589793 / 4) * 2 / 3.141592653589793, 1e-5);
    EXPECT_NEAR(FilterRun("satcomp(1;4)").Samples({1.0f})[0], 1.0f, 1e-5);
    EXPECT_LT(FilterRun("sat(1;4)").Samples({1.0f})[0], 0.5f);
    // Output gain of +6.02 dB doubles the wet signal; the shape is odd.
    EXPECT_NEAR(FilterRun("sat(1;0;0;-1000;0;6.0206)").Samples({0.5f})[0], 2 * sine, 1e-4);
    EXPECT_EQ(FilterRun("sat(1;0)").Samples({-0.5f})[0], -sine);
}

// The block forms of the shaping nodes read their slow parameters once per control interval (the
// channel value c here changes from the second sample on) and have depths and skips of their own.
TEST(ZeFilterNodes, ShapingNodesInBlocksReadTheirParametersPerInterval)
{
    const auto block =
        [](const std::string& text, const std::vector<float>& c, const std::vector<float>& in, FilterRun* run = nullptr)
    {
        std::optional<FilterRun> own;
        if (run == nullptr)
            own.emplace(text);
        FilterRun& r = run != nullptr ? *run : *own;
        return r.BlockWithC(c, in);
    };
    const std::vector<float> ramp = {0.3f, 0.3f, 0.3f, 0.3f};
    // Bits from the interval's first sample: 1 bit throughout, or 16 (a pass) throughout.
    EXPECT_EQ(block("bitredu(1;c)", {1, 16, 16, 16}, ramp), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(block("bitredu(1;c)", {16, 1, 1, 1}, ramp), ramp);
    // The mix is read at every sample.
    EXPECT_EQ(block("bitredu(c;1)", {1, 0, 1, 0}, ramp), (std::vector<float>{0.5f, 0.3f, 0.5f, 0.3f}));

    // A piece that starts with mix 0 passes the input and leaves the held values as they were: the
    // next block sounds as it would from a fresh node.
    const std::vector<float> wave = {0.1f, -0.4f, 0.7f, 0.2f, -0.9f, 0.5f};
    FilterRun skipped("srredu(c;100)");
    EXPECT_EQ(block("", {0, 1, 1, 1, 1, 1}, wave, &skipped), wave);
    const std::vector<float> on(wave.size(), 1.0f);
    EXPECT_EQ(block("", on, wave, &skipped), block("srredu(c;100)", on, wave));

    // Saturation in blocks takes 10^(depth/20) where a sample takes 10^(depth/40): -6 dB in a block
    // shapes as -12 dB does sample by sample. The caller's input stays as it was.
    const std::vector<float> loud = {0.9f, -0.6f, 0.3f, 1.2f};
    const std::vector<float> copy = loud;
    const auto blockSat = block("sat(1;4;0;-6)", {1}, loud);
    EXPECT_EQ(loud, copy);
    const auto sampleSat = FilterRun("sat(1;4;0;-12)").Samples(loud);
    for (size_t i = 0; i < loud.size(); ++i)
        EXPECT_NEAR(blockSat[i], sampleSat[i], 1e-6) << i;
    EXPECT_GT(std::fabs(blockSat[0] - FilterRun("sat(1;4;0;-6)").Samples(loud)[0]), 1e-3);

    // The point curve takes its one point (p4, 1) at the interval's first sample, and a block has no
    // early return: a mix of 0 there passes that sample, and the mix of the later samples still
    // shapes theirs (the points 0, 1, 1 lift 0.25 to 0.5).
    const std::vector<float> half = {0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(block("ezshaper(1;0;0;0;c)", {0, 1, 1, 1}, half), half);
    EXPECT_EQ(block("ezshaper(c;0;0;0;0;1;1)", {0, 1, 1, 1}, {0.25f, 0.25f, 0.25f, 0.25f}),
              (std::vector<float>{0.25f, 0.5f, 0.5f, 0.5f}));
    // The control-point curve (0, 0) to (1, c): the height of the interval's first sample.
    for (float v : block("shaper(1;0;0;0;0;1;0;1;c;1;0)", {1, 0.5f, 0.5f, 0.5f}, half))
        EXPECT_FLOAT_EQ(v, 0.5f);
    // The hysteresis stages with the asymmetry of the first sample (0): the plain high-passed input.
    const std::vector<float> swing = {0.5f, -0.5f, -0.8f, -0.3f};
    EXPECT_EQ(block("hyst(c;0;0)", {0, 1, 1, 1}, swing), FilterRun("hyst(0;0;0)").Samples(swing));
}

// The block paths whose mix moves at every sample (the shaping nodes' and the ratio's) blend dry and
// wet through the crossfade kernel, with the mix clamped to 0..1 by the clamp kernel: a mix past the
// ends (or no number) is the nearer end, and the bits are the kernel's, in its grouped head and its
// tail alike.
TEST(ZeFilterNodes, PerSampleMixOfBlockPathsIsTheCrossfadeKernels)
{
    constexpr size_t kCount = 40; // a leading group of 32 and a tail of 8
    std::vector<float> wave(kCount);
    std::vector<float> mix(kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        wave[i] = static_cast<float>(0.9 * std::sin(0.37 * static_cast<double>(i) + 0.2));
        mix[i] = static_cast<float>(0.05 + 0.9 * std::fabs(std::cos(0.91 * static_cast<double>(i))));
    }
    mix[3] = -0.5f;
    mix[7] = 1.5f;
    mix[11] = std::numeric_limits<float>::quiet_NaN();
    mix[35] = 2.0f;
    const auto run = [](const std::string& text, const std::vector<float>& c, const std::vector<float>& in)
    { return FilterRun(text).BlockWithC(c, in); };
    struct Case
    {
        const char* name;
        const char* mixed;
        const char* wet;
    };
    const Case cases[] = {
        {"saturation", "sat(c;4;0;0;6)", "sat(1;4;0;0;6)"},
        {"bit reduction", "bitredu(c;3)", "bitredu(1;3)"},
        {"rate reduction", "srredu(c;7000)", "srredu(1;7000)"},
        {"ratio", "ratio(c;0.3;1)[lc(2);sat(1;4)]", "ratio(1;0.3;1)[lc(2);sat(1;4)]"},
        {"point curve", "ezshaper(c;0.4;1;0;0;0.6;0.8;1)", "ezshaper(1;0.4;1;0;0;0.6;0.8;1)"},
        {"control-point curve", "shaper(c;0;1;0;-1;1;0;0.5;0.2;1;0.3;1;1;1;0)",
         "shaper(1;0;1;0;-1;1;0;0.5;0.2;1;0.3;1;1;1;0)"},
    };
    std::vector<float> clamped(kCount);
    clampFloat(clamped.data(), mix.data(), static_cast<int32_t>(kCount), 0.0f, 1.0f);
    EXPECT_EQ(clamped[11], 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> wet = run(c.wet, std::vector<float>(kCount, 1.0f), wave);
        ASSERT_NE(wet, wave);
        std::vector<float> expected(kCount);
        crossfadeFloat(expected.data(), wave.data(), wet.data(), static_cast<int32_t>(kCount), clamped.data());
        const std::vector<float> got = run(c.mixed, mix, wave);
        for (size_t i = 0; i < kCount; ++i)
            EXPECT_EQ(got[i], expected[i]) << "sample " << i;
    }
}

// The curve shapers' blocks run through the vector kernels (magnitude and sign, warp, table lookups,
// unwarp, sign, mix) in floats and follow their per-sample forms, which work in doubles, for every
// warp, with and without the symmetric mode, in the linear, cubic and blended readings; a cubic
// reading is the cubic lookup kernel's over the point table and its guards.
TEST(ZeFilterNodes, CurveShaperBlocksFollowTheirSamples)
{
    std::vector<float> wave(70);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<float>(1.2 * std::sin(0.23 * static_cast<double>(i)));
    wave[0] = 0.0f;
    wave[9] = -0.0f;
    wave[20] = 1.0f;
    wave[21] = -1.0f;
    for (int warp = 0; warp <= 3; ++warp)
        for (int symmetric = 0; symmetric <= 1; ++symmetric)
        {
            const std::string mode = std::to_string(warp) + ";" + std::to_string(symmetric);
            const std::string texts[] = {
                "ezshaper(1;0;" + mode + ";0.1;0.3;0.6;0.8;0.95)",
                "ezshaper(0.7;0.4;" + mode + ";-0.6;-0.1;0.2;0.5;0.9)",
                "ezshaper(1;1;" + mode + ";0.2;0.7;0.4;1)",
                "shaper(1;" + mode + ";0;0.1;1;0.3;0.4;0.6;2;-0.5;1;1;1;0)",
                "shaper(0.6;" + mode + ";0;-0.8;1;0;0.5;0.2;6;0;1;0.9;1;0)",
            };
            for (const std::string& text : texts)
            {
                SCOPED_TRACE(text);
                const std::vector<float> samples = FilterRun(text).Samples(wave);
                const std::vector<float> block = FilterRun(text).Block(wave);
                for (size_t i = 0; i < wave.size(); ++i)
                    EXPECT_NEAR(block[i], samples[i], 1e-5) << i;
            }
        }

    const float points[] = {0.0f, 0.1f, 0.7f, 0.2f, 1.0f, 1.0f, 1.0f}; // the last point's guards
    std::vector<float> rising(64), positions(64), expected(64);
    for (size_t i = 0; i < rising.size(); ++i)
    {
        rising[i] = static_cast<float>(i) / 63.0f;
        positions[i] = 4 * rising[i];
    }
    lookupCubicFloat(expected.data(), 64, points, 7, positions.data(), false);
    EXPECT_EQ(FilterRun("ezshaper(1;1;0;0;0;0.1;0.7;0.2;1)").Block(rising), expected);
}

// A sample that is no number, or infinite, reaches the shaping nodes as it comes: each shapes the
// other samples as it would without it, sample by sample and in blocks (the curve shapers hold no
// history, so only the broken samples themselves may be lost).
TEST(ZeFilterNodes, CurveShapersTakeSamplesThatAreNoNumber)
{
    std::vector<float> wave(80);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<float>(1.2 * std::sin(0.29 * static_cast<double>(i)));
    std::vector<float> broken = wave;
    broken[5] = std::numeric_limits<float>::quiet_NaN();
    broken[6] = std::numeric_limits<float>::infinity();
    broken[40] = -std::numeric_limits<float>::infinity();
    broken[41] = -std::numeric_limits<float>::quiet_NaN();
    for (const char* text : {"ezshaper(1;0.5;1;0;0;0.6;0.8;1)", "ezshaper(1;1;2;1;-1;-0.2;0.3;1)", "ezshaper(1;0;3;0)",
                             "shaper(1;0;1;0;-1;1;0;0.5;0.2;1;0.3;1;1;1;0)", "shaper(1;2;0;0;0;1;0.4;1;1;1;0)"})
    {
        SCOPED_TRACE(text);
        const std::vector<float> cleanSamples = FilterRun(text).Samples(wave);
        const std::vector<float> cleanBlock = FilterRun(text).Block(wave);
        const std::vector<float> samples = FilterRun(text).Samples(broken);
        const std::vector<float> block = FilterRun(text).Block(broken);
        for (size_t i = 0; i < wave.size(); ++i)
        {
            if (broken[i] != wave[i])
                continue;
            EXPECT_EQ(samples[i], cleanSamples[i]) << i;
            EXPECT_EQ(block[i], cleanBlock[i]) << i;
        }
    }
}

TEST(ZeFilterNodes, HysteresisStages)
{
    // The bend curve: straight at tension 0 (odd below 0), through (0.5, 0.5) at any tension.
    for (double c : {-0.5, 0.1, 0.3, 0.8})
        EXPECT_NEAR(ZeBendCurve::Evaluate(c, 0), c, 1e-12);
    for (double tension : {-0.7, 0.4})
    {
        EXPECT_NEAR(ZeBendCurve::Evaluate(0.5, tension), 0.5, 1e-12);
        EXPECT_NEAR(ZeBendCurve::Evaluate(1, tension), 1, 1e-12);
        EXPECT_NEAR(ZeBendCurve::Evaluate(0, tension), 0, 1e-12);
    }
    // With every stage off the node is the 10 Hz high-pass alone.
    const auto h = FilterRun("hyst(0;0;0)").Samples(FilterNodesImpulse(16384));
    ZeBiquad highPass;
    highPass.Setup(ZeBiquad::HighPass, 0, 10, 48000, 0.7071067811865476);
    for (double hz : {5.0, 10.0, 100.0, 1000.0})
        EXPECT_NEAR(MagnitudeAt(h, hz, 48000), highPass.GetMagnitude(hz), 2e-3) << hz;
    // A second harmonic of full weight adds T2: a DC step of 0.5 gives 0.5 + (2 x 0.25 - 1) at first.
    EXPECT_NEAR(FilterRun("hyst(0;0;0;0;0;6;0;0.1;1;0.1;0;0;1;0)").Samples({0.5f})[0],
                highPass.b0 * (0.5 + 0.5 * (2 * 0.25 - 1)), 1e-6);
    // The shaper stage saturates; its output stays within full scale.
    for (float v : FilterRun("hyst(1;0;1;0;4;6;0)").Samples({0.9f, -0.9f, 1.5f, -3.0f}))
        EXPECT_LE(std::fabs(v), 1.01f);
}

// In blocks the hysteresis node runs its stages piece by piece and then its high-pass over the whole
// block through the section kernel, whose history carries on into the next block: with the stages
// off a block is the kernel's run of the input. With them on, a block keeps the signal of the
// samples (up to the float rounding of the staged samples).
TEST(ZeFilterNodes, HysteresisBlocksRunTheHighPassKernelOverTheWholeBlock)
{
    std::vector<float> wave(200);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<float>(0.2 + 0.7 * std::sin(0.13 * static_cast<double>(i)));
    ZeBiquad highPass;
    highPass.Setup(ZeBiquad::HighPass, 0, 10, 48000, 0.7071067811865476);
    ZeBiquadSectionState history;
    std::vector<float> first(wave.size()), second(wave.size());
    filterBiquadFloat(&highPass, &history, wave.data(), first.data(), static_cast<int32_t>(wave.size()));
    filterBiquadFloat(&highPass, &history, wave.data(), second.data(), static_cast<int32_t>(wave.size()));
    FilterRun plain("hyst(0;0;0)");
    EXPECT_EQ(plain.Block(wave), first);
    EXPECT_EQ(plain.Block(wave), second);
    // A second harmonic of full weight alone stages x as x + x (2x^2 - 1); the kernel filters those
    // staged samples as floats.
    std::vector<float> staged(wave.size()), expected(wave.size());
    for (size_t i = 0; i < wave.size(); ++i)
    {
        const double x = wave[i];
        staged[i] = static_cast<float>(x + x * (2 * (x * x) - 1));
    }
    ZeBiquadSectionState fresh;
    filterBiquadFloat(&highPass, &fresh, staged.data(), expected.data(), static_cast<int32_t>(wave.size()));
    EXPECT_EQ(FilterRun("hyst(0;0;0;0;0;6;0;0.1;1;0.1;0;0;1;0)").Block(wave), expected);

    const char* const shaped = "hyst(1;0.5;1;1;2;6;0.3;0.1;1;0.1;0;1;0.5;0.2;0.1;0.2;0.3)";
    const std::vector<float> samples = FilterRun(shaped).Samples(wave);
    const std::vector<float> block = FilterRun(shaped).Block(wave);
    ASSERT_NE(samples, FilterRun("hyst(0;0;0)").Samples(wave));
    for (size_t i = 0; i < wave.size(); ++i)
        EXPECT_NEAR(block[i], samples[i], 1e-6) << i;
}

namespace
{
// The compander's curve gain at a detector level, worked out from the curve's shape for a threshold
// of -76 dB or more: in the square-root domain the curve follows the diagonal up to the threshold
// point (sqrt t, sqrt t), then runs straight to the top point (sqrt 10, sqrt y) where y is the
// output at +20 dB (threshold + (20 - threshold) / ratio, in dB), and stays flat beyond it. The
// knee is a quadratic Bezier curve with its control point at the threshold point, reaching half of
// half the distance to the nearer neighbour on either side. The gain is v(sqrt level)^2 / level.
double CompanderCurveGain(double level, double thresholdDb, double ratio)
{
    const double yTopDb = ratio >= 20 ? thresholdDb : thresholdDb + (20 - thresholdDb) / ratio;
    const double xt = std::sqrt(std::pow(10, thresholdDb / 20));
    const double xTop = std::sqrt(10.0);
    const double yTop = std::sqrt(std::pow(10, yTopDb / 20));
    const double slope = (yTop - xt) / (xTop - xt);
    const double h = 0.5 * std::min(xt / 2, (xTop - xt) / 2);
    const double a = std::sqrt(level);
    double v;
    if (a <= xt - h)
        v = a;
    else if (a < xt + h)
    {
        const double u = (a - (xt - h)) / (2 * h);
        v = (1 - u) * (1 - u) * (xt - h) + 2 * u * (1 - u) * xt + u * u * (xt + slope * h);
    }
    else if (a < xTop)
        v = xt + slope * (a - xt);
    else
        v = yTop;
    return v * v / level;
}
} // namespace

// The gain a compander applies to a steady level, read through a child that amplifies by 120 dB and
// clips at 1: the compander's output is then 1 / gain. Below the knee the gain is 1; the knee bends
// the curve before the threshold; above it the gain follows the curve's straight segment and, past
// its top, its flat end. Amount and gain mix it as gain x (amount x curve + 1 - amount).
TEST(ZeFilterNodes, CompanderGainFollowsItsCurve)
{
    struct Case
    {
        double amount, gainDb, thresholdDb, ratio, level;
    };
    const Case cases[] = {
        {1, 0, -40, 4, 0.003}, {1, 0, -40, 4, 0.01}, {1, 0, -40, 4, 0.1},  {1, 0, -40, 4, 1.0},
        {1, 0, -40, 4, 5.0},   {1, 0, -40, 4, 20.0}, {1, 0, -40, 2, 0.01}, {1, 0, -40, 2, 0.1},
        {1, 0, -40, 2, 1.0},   {1, 0, -40, 2, 5.0},  {1, 0, -20, 2, 0.5},  {0.5, 6, -40, 4, 1.0},
    };
    for (const Case& c : cases)
    {
        char text[128];
        std::snprintf(text, sizeof text, "compander(%g;%g;%g;%g;0.001;0.1)[l(120);clip]", c.amount, c.gainDb,
                      c.thresholdDb, c.ratio);
        SCOPED_TRACE(std::string(text) + " at level " + std::to_string(c.level));
        const double curve = CompanderCurveGain(c.level, c.thresholdDb, c.ratio);
        const double want = std::pow(10, c.gainDb / 20) * (c.amount * curve + 1 - c.amount);
        const std::vector<float> steady(9600, static_cast<float>(c.level));
        for (const bool blocks : {false, true})
        {
            FilterRun run(text);
            const std::vector<float> out = blocks ? run.Block(steady) : run.Samples(steady);
            EXPECT_NEAR(1 / out.back(), want, 1e-5 * want) << (blocks ? "blocks" : "samples");
        }
    }
    // The soft knee: at the threshold the curve already takes about 1.07 dB (ratio 4) where the
    // straight lines would take nothing.
    EXPECT_NEAR(20 * std::log10(CompanderCurveGain(0.01, -40, 4)), -1.07, 0.01);
    // 40 dB above the threshold at ratio 4: the straight segment in the square-root domain takes
    // 34.1 dB.
    EXPECT_NEAR(20 * std::log10(CompanderCurveGain(1.0, -40, 4)), -34.1, 0.05);
}

// Settings that are no numbers count as their lower limits, and a detector that took in a NaN or an
// infinity leaves the signal at the set gain: every finite input sample gives a finite output sample.
TEST(ZeFilterNodes, CompanderOutputStaysFiniteForBrokenInputAndSettings)
{
    std::vector<float> wave(4096);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<float>(2.0 * std::sin(0.02 * static_cast<double>(i)));
    std::vector<float> broken = wave;
    broken[100] = std::numeric_limits<float>::quiet_NaN();
    broken[1500] = std::numeric_limits<float>::infinity();
    broken[2500] = -std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* text;
        float c;
        const std::vector<float>* in;
    };
    const Case cases[] = {
        {"compander(c;c;c;c;c;c)[clip]", nan, &wave},
        {"compander(c;c;c;c;c;c)[clip]", inf, &wave},
        {"compander(c;c;c;c;c;c)[clip]", -inf, &wave},
        {"compander(1;0;c;4)[sat(1;1;0;-6;6;0)]", nan, &wave},
        {"compander(1;0;-1e+999;1e+999;1e+999;-1e+999)[clip]", 0, &wave},
        {"compander(1;0;-30;4;0.001;0.1)[clip]", 0, &broken},
        {"compander(1;0;-30;21;0.001;0.1)[clip]", 0, &broken},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " c " + std::to_string(c.c));
        for (const bool blocks : {false, true})
        {
            FilterRun run(c.text);
            run.c = c.c;
            const std::vector<float> out = blocks ? run.Block(*c.in) : run.Samples(*c.in);
            for (size_t i = 0; i < out.size(); ++i)
                if (std::isfinite((*c.in)[i]))
                {
                    ASSERT_TRUE(std::isfinite(out[i])) << (blocks ? "blocks" : "samples") << " sample " << i;
                }
        }
    }
}

TEST(ZeFilterNodes, CompanderRunsItsChildrenOnASteadyLevel)
{
    const std::vector<float> loud(9600, 5.0f);
    // Without children (or with ratio 1) the signal comes back unchanged.
    EXPECT_NEAR(FilterRun("compander").Samples(loud).back(), 5.0f, 1e-4);
    EXPECT_NEAR(FilterRun("compander(1;0;-20;1)[lc(2)]").Samples(loud).back(), 10.0f, 1e-3);
    // A clipper inside sees the signal brought down to the threshold, so it no longer clips it.
    EXPECT_EQ(FilterRun("clip").Samples(loud).back(), 1.0f);
    EXPECT_NEAR(FilterRun("compander(1;0;-20;21;0.001;0.1)[clip]").Samples(loud).back(), 5.0f, 0.05f);
    // Amount 0 leaves the gain at 1: the clipper clips again.
    EXPECT_NEAR(FilterRun("compander(0;0;-20;21)[clip]").Samples(loud).back(), 1.0f, 1e-5);
}

// The compander limits its threshold to -80..0 dB and counts a ratio of 20 or more as unlimited:
// each text runs exactly as its limit does, sample by sample and in blocks.
TEST(ZeFilterNodes, CompanderThresholdAndRatioLimits)
{
    std::vector<float> wave(4800);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<float>(4.0 * std::sin(0.01 * static_cast<double>(i)) * (i % 3 == 0 ? 1e-3 : 1.0));
    struct Case
    {
        const char* text;
        const char* same;
        const char* different;
    };
    const Case cases[] = {
        {"compander(1;0;6;4)[clip]", "compander(1;0;0;4)[clip]", "compander(1;0;-1;4)[clip]"},
        {"compander(1;0;-100;4)[clip]", "compander(1;0;-80;4)[clip]", "compander(1;0;-79;4)[clip]"},
        {"compander(1;0;-20;25)[clip]", "compander(1;0;-20;20)[clip]", "compander(1;0;-20;19)[clip]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto samples = FilterRun(c.text).Samples(wave);
        EXPECT_EQ(samples, FilterRun(c.same).Samples(wave));
        EXPECT_NE(samples, FilterRun(c.different).Samples(wave));
        EXPECT_EQ(FilterRun(c.text).Block(wave), FilterRun(c.same).Block(wave));
    }
}

// A block runs in pieces of the chunk length: the detector turns each piece's squared input into
// gains, the children process the scaled piece with their own block forms, and the result is divided
// by the gains. Saturation's block form differs from its per-sample form, so a block run differs
// from a sample run; a child whose forms agree gives the sample run's signal.
TEST(ZeFilterNodes, CompanderBlocksRunTheirChildrenAsBlocks)
{
    std::vector<float> wave(1024);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<float>((0.2 + 2.0 * (i >= 300)) * std::sin(0.05 * static_cast<double>(i)));
    const char* const text = "compander(1;0;-20;4;0.001;0.05)[sat(1;1;0;-6;6;0)]";
    FilterRun run(text);
    const int32_t piece = run.context.controlInterval;
    ASSERT_EQ(wave.size() % static_cast<size_t>(piece), 0u);

    ZeLevelDetectorSettings settings;
    settings.sampleRate = 48000;
    settings.attack = 0.001;
    settings.release = 0.05;
    ZeLevelDetector detector;
    detector.Setup(settings);
    ZeLevelDetectorChannel channel;
    detector.ResetChannel(channel);
    FilterRun child("sat(1;1;0;-6;6;0)");
    std::vector<float> expected;
    for (size_t start = 0; start < wave.size(); start += static_cast<size_t>(piece))
    {
        std::vector<float> gains(static_cast<size_t>(piece)), scaled(static_cast<size_t>(piece));
        for (size_t i = 0; i < gains.size(); ++i)
            gains[i] = wave[start + i] * wave[start + i];
        detector.ProcessBlock(channel, gains.data(), piece);
        for (size_t i = 0; i < gains.size(); ++i)
        {
            gains[i] = static_cast<float>(CompanderCurveGain(gains[i] + 1.0000000036274937e-15, -20, 4));
            scaled[i] = wave[start + i] * gains[i];
        }
        const auto y = child.Block(scaled);
        for (size_t i = 0; i < y.size(); ++i)
            expected.push_back(y[i] / gains[i]);
    }
    const auto block = run.Block(wave);
    for (size_t i = 0; i < wave.size(); ++i)
        ASSERT_FLOAT_EQ(block[i], expected[i]) << i;
    EXPECT_NE(block, FilterRun(text).Samples(wave));

    const auto plain = FilterRun("compander(1;0;-20;4;0.001;0.05)[level(-6)]").Block(wave);
    const auto bySample = FilterRun("compander(1;0;-20;4;0.001;0.05)[level(-6)]").Samples(wave);
    for (size_t i = 0; i < wave.size(); ++i)
        ASSERT_NEAR(plain[i], bySample[i], 1e-5 * (1 + std::fabs(bySample[i]))) << i;
    // In place (the output is the input) gives the same signal.
    std::vector<float> inPlace = wave;
    FilterRun again(text);
    again.root->ProcessBlock(again.context, again.state.get(), again.Channel(0), inPlace.data(), inPlace.data(),
                             static_cast<int32_t>(inPlace.size()));
    EXPECT_EQ(inPlace, block);
}

// A changed detector time reaches the channels at once: after the attack moves from 1 ms to 0.5 s,
// the compander runs as one that had 0.5 s from the start (both saw only silence before), sample
// by sample and in blocks (there up to rounding: the block pass goes on from the channel's state).
TEST(ZeFilterNodes, CompanderChannelsFollowAChangedDetectorTime)
{
    const std::vector<float> silence(512, 0.0f);
    std::vector<float> loud(2048);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = static_cast<float>(3.0 * std::sin(0.02 * static_cast<double>(i)));
    const char* const text = "compander(1;0;-20;21;c;0.1)[clip]";
    for (const bool blocks : {false, true})
    {
        SCOPED_TRACE(blocks ? "blocks" : "samples");
        const auto run = [&](FilterRun& r, const std::vector<float>& in)
        { return blocks ? r.Block(in) : r.Samples(in); };
        FilterRun moved(text);
        moved.c = 0.001f;
        run(moved, silence);
        moved.c = 0.5f;
        FilterRun steady(text);
        steady.c = 0.5f;
        run(steady, silence);
        const auto got = run(moved, loud);
        const auto want = run(steady, loud);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(got[i], want[i], 1e-6 * (1 + std::fabs(want[i]))) << i;
    }
}

// A reset compander forgets the level it had: after a loud run and Reset it sounds as a new one,
// sample by sample and in blocks.
TEST(ZeFilterNodes, CompanderStartsFromSilenceAfterReset)
{
    const std::vector<float> loud(4800, 4.0f);
    std::vector<float> wave(2048);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<float>(0.5 * std::sin(0.03 * static_cast<double>(i)));
    const char* const text = "compander(1;0;-30;8;0.2;2)[clip(0.2)]";
    for (const bool blocks : {false, true})
    {
        SCOPED_TRACE(blocks ? "blocks" : "samples");
        const auto run = [&](FilterRun& r, const std::vector<float>& in)
        { return blocks ? r.Block(in) : r.Samples(in); };
        FilterRun used(text);
        run(used, loud);
        used.root->Reset(used.context, used.state.get());
        FilterRun fresh(text);
        EXPECT_EQ(run(used, wave), run(fresh, wave));
    }
}

TEST(ZeFilterNodes, NumbersBeyondTheDoublesGiveFiniteSamples)
{
    // "1e+999" is a number of the language's characters but no double; "nan" and "inf" are names.
    std::vector<float> sine(4096);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    for (const char* text : {"lp(1e+999;1e+999)", "lp(nan;nan)", "hp(inf;-1e+999)", "l(1e+999)", "lc(-1e+999)",
                             "compressor(1e+999;1e+999;1e+999;1e+999)", "fb1(1e+999)"})
    {
        SCOPED_TRACE(text);
        for (const std::vector<float>& out : {FilterRun(text).Samples(sine), FilterRun(text).Block(sine)})
        {
            size_t finite = 0;
            for (float v : out)
                finite += std::isfinite(v) ? 1 : 0;
            EXPECT_EQ(finite, out.size());
        }
    }
}

namespace
{
const char* const kStateRefused =
    "The network would need more than 33554432 samples of delay lines and state; it cannot be accepted.";

// For a death test: parses the text and resets a state for two channels at 48 kHz with the address
// space limited to what is mapped now plus 512 MB and 20 s of processor time; exits 0 when the
// Reset is refused with the budget's message, 1 on std::bad_alloc, 2 on anything else, 3 when the
// limits cannot be set.
[[noreturn]] void ExitResettingUnderLimits(const std::string& text)
{
    const long long mapped = ze::test::MappedBytesNow();
    const rlim_t bytes = static_cast<rlim_t>(mapped + (512LL << 20));
    const rlimit memory = {bytes, bytes};
    const rlimit seconds = {20, 20};
    if (mapped < 0 || setrlimit(RLIMIT_AS, &memory) != 0 || setrlimit(RLIMIT_CPU, &seconds) != 0)
        _exit(3);
    try
    {
        FilterRun run(text, 2);
    }
    catch (const ZeException& e)
    {
        _exit(e.GetMessage().ToUTF8() == kStateRefused && e.GetCode() == 0 ? 0 : 2);
    }
    catch (const std::bad_alloc&)
    {
        _exit(1);
    }
    _exit(2);
}
} // namespace

TEST(ZeFilterBudget, ShortTextsAskingForTooMuchStateAreRefusedBeforeAllocating)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space, so an address-space limit cannot be set";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Combs down to 0.01 Hz (8 Mi samples a channel), nested counts of combs, delays of 60 s,
    // modulated delays and feedback loops, and expression channels.
    for (const char* text : {"10[10[c(;;0)]]", "10[10[10[c(;;0)]]]", "2c(;;0)", "s[c(;;x)]c(;;-5)", "10[10[10[10[c]]]]",
                             "10[10[10[10[d(60)]]]]", "10[10[10[d(d)]]]", "10[10[fb(;;10)]]", "10[10[fbcomb(;;x)]]",
                             "10[10[10[10[expr(1;x)]]]]"})
    {
        SCOPED_TRACE(text);
        EXPECT_EXIT(ExitResettingUnderLimits(text), testing::ExitedWithCode(0), "");
    }
#endif
}

TEST(ZeFilterBudget, NetworksWithinTheBudgetBuild)
{
    // Each just inside the budget for two channels, or a nested count of small nodes. (How fast they
    // build is measured by hand, not here: the suite times nothing.)
    for (const char* text : {"c(;;0)", "10[10[10[c]]]", "10[10[10[10[d(0.01)]]]]", "10[10[10[10[peak]]]]", "10[fb]",
                             "3c(;;0.03)", "10[10[10[expr(1;x)]]]", "lowpass(800;0.7)highshelf(4000;0.7;-6)"})
    {
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(FilterRun run(text, 2));
    }
}

TEST(ZeFilterBudget, ARefusedResetKeepsTheStateItHad)
{
    // One channel of a 0.01 Hz comb fits; eight do not.
    FilterRun run("comb(1;0;0;1000;0.5)", 1);
    const std::vector<float> impulse = {1, 0, 0, 0};
    const std::vector<float> before = run.Samples(impulse);
    ZeFilterContext wide = run.context;
    wide.channels = 8;
    try
    {
        run.root->Reset(wide, run.state.get());
        ADD_FAILURE() << "eight channels were accepted";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), kStateRefused);
    }
    // The state still runs its one channel; a Reset for it gives the first run again.
    run.root->Reset(run.context, run.state.get());
    EXPECT_EQ(run.Samples(impulse), before);
    // A Reset that is refused leaves the next Reset on the thread counting again.
    EXPECT_THROW(run.root->Reset(wide, run.state.get()), ZeException);
}

TEST(ZeFilterBudget, SampleRatesPastAnyLineAreRefused)
{
    struct Case
    {
        const char* text;
        double sampleRate;
    };
    const Case cases[] = {
        {"c", 1e12},  {"c", std::nan("")},      {"d(1)", 1e12}, {"d(d)", std::numeric_limits<double>::infinity()},
        {"fb", 1e12}, {"fbcomb", std::nan("")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::unique_ptr<ZeFilterProcessor> root(ZeFilterParser::Parse(ZeString::FromUTF8(c.text), 1));
        ZeFilterContext context;
        context.sampleRate = c.sampleRate;
        std::unique_ptr<ZeFilterState> state(root->CreateState(context));
        EXPECT_THROW(root->Reset(context, state.get()), ZeException);
    }
}
