// The network nodes: parameters, requirement counts, delays, closed-form impulse responses, block
// equivalence, the four-line matrices, decay times and the context generation.
#include "kernels/ZeBiquadKernels.h"
#include "networks/algorithms/ZeAlgorithmDelay.h"
#include "networks/algorithms/ZeAlgorithmFDN4.h"
#include "networks/algorithms/ZeAlgorithmNetwork.h"
#include "networks/algorithms/ZeAlgorithmParser.h"
#include "networks/algorithms/ZeAlgorithmSerial.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

// The parser hands back a raw pointer; wrapping it at once means that a failing check cannot leak
// the tree.
std::unique_ptr<ZeAlgorithmNode> Parse(const char* text, int32_t channels = 1)
{
    return std::unique_ptr<ZeAlgorithmNode>(ZeAlgorithmParser::Parse(ZeString::FromUTF8(text), channels));
}

// The fixed seed makes every list drawn from these settings repeatable. Several tests pass 1000
// Hz, so that milliseconds in a text equal samples.
ZeAlgorithmNetworkSettings AlgorithmNodesSettings(int32_t channels = 1, double rate = 48000.0, double reverbTime = 1.0)
{
    ZeAlgorithmNetworkSettings s;
    s.channels = channels;
    s.sampleRate = rate;
    s.reverbTime = reverbTime;
    s.seed = 1234;
    return s;
}

// Counts of (coefficients, gains, delays) that Prepare reports.
std::array<int32_t, 3> Counts(const char* text, int32_t channels = 1, int32_t size = 1)
{
    auto root = Parse(text, channels);
    ZeAlgorithmNetworkSettings s = AlgorithmNodesSettings(channels);
    s.size = size;
    // Must start at zero: a tree's demand is the sum over its nodes, as two allpasses reporting 2
    // coefficients show.
    int32_t counts[3] = {0, 0, 0};
    root->Prepare(s, counts);
    return {counts[0], counts[1], counts[2]};
}

// The impulse response of a network on one channel.
std::vector<float> AlgorithmNodesImpulse(ZeAlgorithmNetwork& network, int32_t length)
{
    // The length must be at least 1, since the impulse is written to x[0]. The network is not
    // reset here, so a second call continues with the history of the first.
    std::vector<float> x(static_cast<size_t>(length), 0.0f);
    x[0] = 1.0f;
    std::vector<float> y(x.size());
    float* in[1] = {x.data()};
    float* out[1] = {y.data()};
    network.Process(in, out, length);
    return y;
}

// A channel-mixing leaf for the tests: swaps the first two channels in block form.
class SwapForTest : public ZeAlgorithmNode
{
public:
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t[3]) override
    {
        // With one channel there is nothing to swap and the flag stays off, which lets the
        // containers above treat channels one by one.
        m_mixesChannels = settings.channels > 1;
    }
    void Process(int32_t, const float* in, float* out, int32_t samples) override
    {
        // The form for one channel cannot see the other one, so it can only copy. A container that
        // wrongly took this route would lose the swap.
        ze::detail::AlgorithmCopy(in, out, samples);
    }
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override
    {
        // When the helper has handled the channels separately the work is done, and the swap below
        // must not run on top of it.
        if (ProcessEachChannel(in, out, samples, channels))
            return true;
        for (int32_t k = 0; k < samples; ++k)
        {
            // Both samples are read before either is written, so the swap also works when in and
            // out are the same buffers.
            const float a = in[0][k];
            const float b = in[1][k];
            out[0][k] = b;
            out[1][k] = a;
        }
        return false;
    }
};

} // namespace

TEST(ZeAlgorithmNodeSetup, ParametersReadClampAndFlag)
{
    auto root = Parse("comb(0.5)");
    auto* comb = dynamic_cast<ZeAlgorithmComb*>(root.get());
    EXPECT_TRUE(comb->IsFeedbackScaling());
    EXPECT_TRUE(comb->IsCoefficientGiven());
    EXPECT_FALSE(comb->IsDelayGiven());

    // A coefficient of 0 counts as not given and will be drawn, while the 30 stands. Times are
    // written in milliseconds and kept in seconds.
    root = Parse("comb(0;30)");
    comb = dynamic_cast<ZeAlgorithmComb*>(root.get());
    EXPECT_FALSE(comb->IsCoefficientGiven());
    EXPECT_TRUE(comb->IsDelayGiven());
    EXPECT_FLOAT_EQ(comb->GetDelayTime(), 0.03f);

    root = Parse("comb");
    EXPECT_FALSE(dynamic_cast<ZeAlgorithmComb*>(root.get())->IsFeedbackScaling());

    // Zero and negative times count as not given. The temporary tree lives until the end of the
    // full expression, so the cast pointer stays valid for the call.
    for (const char* text : {"delay(0)", "delay(-5)"})
        EXPECT_FALSE(dynamic_cast<ZeAlgorithmDelay*>(Parse(text).get())->IsDelayGiven()) << text;
    // 90000 ms would be 90 s; the upper limit is 60 s.
    EXPECT_FLOAT_EQ(dynamic_cast<ZeAlgorithmDelay*>(Parse("delay(90000)").get())->GetDelayTime(), 60.0f);

    root = Parse("allpass(1.5;10)");
    EXPECT_FLOAT_EQ(dynamic_cast<ZeAlgorithmAllpass*>(root.get())->GetCoefficient(), 1.0f);
    // A comma is accepted as the decimal sign, so "0,5" is one number, and the semicolon alone
    // separates parameters.
    root = Parse("allpass(0,5;10)");
    EXPECT_FLOAT_EQ(dynamic_cast<ZeAlgorithmAllpass*>(root.get())->GetCoefficient(), 0.5f);
    EXPECT_FLOAT_EQ(dynamic_cast<ZeAlgorithmAllpass*>(root.get())->GetDelayTime(), 0.01f);

    struct WeightCase
    {
        const char* text;
        bool controlled;
        std::vector<float> weights;
    };
    // Only a lone lower-case c switches control on: "C" and "cx" are read as weights and give 0.
    // Weights are limited to +-100, an empty field counts as 0, and the plain p kind keeps no
    // weights even when some are written.
    for (const WeightCase& c :
         {WeightCase{"pw(c;1;2)", true, {1, 2}}, WeightCase{"pw(C;1)", false, {0, 1}},
          WeightCase{"pw(500)", false, {100}}, WeightCase{"pw(c)", true, {}}, WeightCase{"pw(cx)", false, {0}},
          WeightCase{"p(c;1;2)", true, {}}, WeightCase{"stw(-200;;3)", false, {-100, 0, 3}}})
    {
        root = Parse(c.text);
        auto* p = dynamic_cast<ZeAlgorithmParallel*>(root.get());
        ASSERT_NE(p, nullptr) << c.text;
        EXPECT_EQ(p->IsControlled(), c.controlled) << c.text;
        EXPECT_EQ(p->GetExplicitWeights(), c.weights) << c.text;
    }
    // A probability of 2 is limited to 1, and the default is 0.5.
    EXPECT_FLOAT_EQ(dynamic_cast<ZeAlgorithmBypass*>(Parse("b(2)").get())->GetProbability(), 1.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<ZeAlgorithmBypass*>(Parse("b").get())->GetProbability(), 0.5f);
    EXPECT_FLOAT_EQ(dynamic_cast<ZeAlgorithmMul*>(Parse("mul(0.25;9)").get())->GetMix(), 0.25f);
}

TEST(ZeAlgorithmNodeSetup, PrepareCountsWhatInitializeTakes)
{
    using C = std::array<int32_t, 3>;
    // Every allpass without parameters takes one coefficient and one delay, whereas a plain comb
    // takes a delay alone. A comb asks for a coefficient when its text has 0 in that place.
    EXPECT_EQ(Counts("allpass;allpass"), (C{2, 0, 2}));
    EXPECT_EQ(Counts("comb"), (C{0, 0, 1}));
    EXPECT_EQ(Counts("comb(0;30)"), (C{1, 0, 0}));
    EXPECT_EQ(Counts("comb(0.5;30)"), (C{0, 0, 0}));
    EXPECT_EQ(Counts("delay(5)"), (C{0, 0, 0}));
    // The container needs a coefficient and a delay for itself, the allpass one of each, and the
    // comb a delay: 2 coefficients and 3 delays.
    EXPECT_EQ(Counts("an[allpass;comb]"), (C{2, 0, 3}));
    EXPECT_EQ(Counts("cn(0;5)[delay]"), (C{1, 0, 1}));
    EXPECT_EQ(Counts("fdn4;xfdn4d"), (C{8, 8, 8}));
    // Four lines per unit of size: 3 x 4 = 12 in each list.
    EXPECT_EQ(Counts("reverb", 1, 3), (C{12, 12, 12}));
    // Size 2 makes 2 x 4 = 8 of each, and the two combs inside add their own delays, hence 10.
    EXPECT_EQ(Counts("rp[comb;comb]", 1, 2), (C{8, 8, 10}));
    // Control by the context draws one weight per child from the coefficient list; without the c,
    // as in the next line, no weight is drawn.
    EXPECT_EQ(Counts("p(c)[comb;comb;comb]"), (C{3, 0, 3}));
    EXPECT_EQ(Counts("pw[comb;comb]"), (C{0, 0, 2}));

    // Only channel-mixing leaves set the flag, and only for more than one channel.
    auto root = std::make_unique<ZeAlgorithmSerial>();
    auto* inner = new ZeAlgorithmParallel();
    root->AddProcessor(inner);
    inner->AddProcessor(new SwapForTest());
    int32_t counts[3] = {};
    // The counts are not read in this part, so passing the same array twice does no harm. Each
    // Prepare works the flag out afresh, from the leaf up through the parallel node to the root.
    root->Prepare(AlgorithmNodesSettings(1), counts);
    EXPECT_FALSE(root->MixesChannels());
    root->Prepare(AlgorithmNodesSettings(2), counts);
    EXPECT_TRUE(inner->MixesChannels());
    EXPECT_TRUE(root->MixesChannels());
}

// Each Build replaces the tree, so GetRoot is called again after it instead of keeping an older
// pointer.
TEST(ZeAlgorithmNodeSetup, DelaysReportedPerKind)
{
    ZeAlgorithmNetwork network;
    network.Build(ZeString("cn(0.5;100)[d(10);d(20)]"), AlgorithmNodesSettings(1, 1000.0));
    // Delays in series add up, the container's own included: 100 + 10 + 20 = 130.
    EXPECT_EQ(network.GetRoot()->GetDelay(0), 130);
    network.Build(ZeString("p[d(10);d(20);d(25)]"), AlgorithmNodesSettings(1, 1000.0));
    // Parallel branches report the mean, cut to a whole number: 55 / 3 = 18.33 becomes 18.
    EXPECT_EQ(network.GetRoot()->GetDelay(0), 18);
    network.Build(ZeString::FromUTF8("[]"), AlgorithmNodesSettings(1, 1000.0));
    EXPECT_EQ(network.GetRoot()->GetDelay(0), 0);
    network.Build(ZeString("st[d(10);a(0.5;7);d(5)]"), AlgorithmNodesSettings(1, 1000.0));
    // The allpass adds nothing to the reported delay despite its line of 7, so 10 + 5 remain.
    EXPECT_EQ(network.GetRoot()->GetDelay(0), 15);
    ZeAlgorithmNetworkSettings fixed = AlgorithmNodesSettings(1, 96000.0);
    fixed.fixedRate = true;
    network.Build(ZeString("d(10)"), fixed);
    // With a fixed rate the times are converted at 48 kHz whatever the sample rate is: 10 ms are
    // 480 samples, not 960.
    EXPECT_EQ(network.GetRoot()->GetDelay(0), 480);
    EXPECT_EQ(network.GetRoot()->GetPower(), 1.0);
}

TEST(ZeAlgorithmImpulse, CombsAllpassesAndDelaysMatchTheirClosedForms)
{
    // At 1000 Hz a time in ms is a length in samples.
    struct Case
    {
        const char* text;
        // Expected line length, or 0 when the text leaves it to be drawn; the test then uses
        // whatever length the node reports.
        int32_t length;
    };
    for (const Case& c :
         {Case{"comb(0.9;7)", 7}, Case{"combb(-0.8;5)", 5}, Case{"xcomba(0.7;1)", 1}, Case{"xcombb(0.95;13)", 13},
          Case{"comb", 0}, Case{"combn(0.6;9)", 9}, Case{"combnb(0.6;9)", 9}, Case{"xcombni(0.6;9)", 9},
          Case{"allpass(0.5;11)", 11}, Case{"allpass", 0}, Case{"allpassn(-0.7;3)", 3}, Case{"delay(17)", 17}})
    {
        SCOPED_TRACE(c.text);
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(c.text), AlgorithmNodesSettings(1, 1000.0, 2.0));
        auto* node = dynamic_cast<ZeAlgorithmDelay*>(network.GetRoot());
        ASSERT_NE(node, nullptr);
        // The qualified call bypasses overrides and returns the length of the line itself, which
        // is needed here because an allpass reports a delay of 0.
        const int32_t length = node->ZeAlgorithmDelay::GetDelay(0);
        if (c.length > 0)
        {
            EXPECT_EQ(length, c.length);
        }
        // Forty trips round the loop plus a few samples, so the powers of the feedback are checked
        // far down the tail.
        const std::vector<float> h = AlgorithmNodesImpulse(network, 40 * length + 5);
        const std::string text = c.text;
        const bool isAllpass = text.rfind("allpass", 0) == 0;
        const bool isDelay = text.rfind("delay", 0) == 0;
        // These three kinds put out their first tap at sample 0 instead of one line length later.
        // They are recognised by their full text, so a new case of this sort has to be added here.
        const bool lineInput = text == "combb(-0.8;5)" || text == "xcombb(0.95;13)" || text == "combnb(0.6;9)";
        const double fb = isDelay ? 0.0 : node->GetFeedback(0);
        const double g = isAllpass || isDelay ? 0.0 : node->GetOutputGain(0);
        if (!isAllpass && !isDelay)
        {
            // The gain laws: square root of 1 - fb^2, or 1 - |fb| for the x kinds, sign drawn.
            const bool linear = text[0] == 'x';
            // A feedback of 0.9 gives sqrt(0.19) = 0.436, and 0.95 in an x kind gives 0.05. The
            // magnitude is compared because the sign of the gain is drawn.
            const double expected = linear ? 1.0 - std::fabs(fb) : std::sqrt(1.0 - fb * fb);
            EXPECT_NEAR(std::fabs(g), expected, 1e-6);
            EXPECT_LE(std::fabs(fb), 1.0);
        }
        for (size_t n = 0; n < h.size(); ++n)
        {
            double expected = 0.0;
            // m is the number of complete trips through the line; apart from an allpass's or
            // line-input kind's first sample, output can appear only where n is a whole multiple
            // of the length.
            const size_t m = n / static_cast<size_t>(length);
            const bool onTap = n % static_cast<size_t>(length) == 0;
            if (isDelay)
                expected = n == static_cast<size_t>(length) ? 1.0 : 0.0;
            else if (isAllpass)
                expected = n == 0 ? fb : (onTap ? (1.0 - fb * fb) * std::pow(-fb, static_cast<double>(m - 1)) : 0.0);
            else if (lineInput)
                expected = onTap ? g * std::pow(fb, static_cast<double>(m)) : 0.0;
            else
                expected = onTap && m >= 1 ? g * std::pow(fb, static_cast<double>(m - 1)) : 0.0;
            ASSERT_NEAR(h[n], expected, 1e-5) << "sample " << n;
        }
    }
}

TEST(ZeAlgorithmImpulse, ContainersCombineTheirChildren)
{
    // Serial tap with A, B gives (A(x) + B(A(x))) x gain; parallel (A(x) + B(x)) x gain.
    ZeAlgorithmNetwork network;
    // The first delay answers at sample 3, and feeding that into the second answers at 3 + 4 = 7;
    // two taps make the gain 1 / sqrt(2).
    network.Build(ZeString("st[d(3);d(4)]"), AlgorithmNodesSettings(1, 1000.0));
    std::vector<float> h = AlgorithmNodesImpulse(network, 12);
    const float gain = static_cast<float>(1.0 / std::sqrt(2.0));
    for (int32_t n = 0; n < 12; ++n)
        EXPECT_FLOAT_EQ(h[static_cast<size_t>(n)], n == 3 || n == 7 ? gain : 0.0f) << n;
    network.Build(ZeString("p[d(3);d(4);d(3)]"), AlgorithmNodesSettings(1, 1000.0));
    h = AlgorithmNodesImpulse(network, 12);
    // The two delays of 3 fall on the same sample and add before the gain 1 / sqrt(3), about
    // 1.155; the single delay of 4 gives 0.577.
    EXPECT_FLOAT_EQ(h[3], 2.0f / std::sqrt(3.0f));
    EXPECT_FLOAT_EQ(h[4], 1.0f / std::sqrt(3.0f));
    network.Build(ZeString("pw(0.5;-0.5)[d(1);d(2)]"), AlgorithmNodesSettings(1, 1000.0));
    h = AlgorithmNodesImpulse(network, 4);
    // The gain normalises the weights by their energy: 0.25 + 0.25 = 0.5, so it is 1.414 and the
    // taps become +-0.707.
    const float wGain = static_cast<float>(1.0 / std::sqrt(0.5));
    EXPECT_FLOAT_EQ(h[1], 0.5f * wGain);
    EXPECT_FLOAT_EQ(h[2], -0.5f * wGain);
    // An empty mul gives m x^2 + (1 - m) x.
    network.Build(ZeString("mul(0.25)"), AlgorithmNodesSettings(1, 1000.0));
    // Traced through the formula, 2 gives 1 + 1.5 = 2.5, -1 gives 0.25 - 0.75 = -0.5, and 0.5
    // gives 0.4375.
    std::vector<float> x = {2.0f, -1.0f, 0.5f};
    std::vector<float> y(3);
    float* in[1] = {x.data()};
    float* out[1] = {y.data()};
    network.Process(in, out, 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(y[i], 0.25f * x[i] * x[i] + 0.75f * x[i]);
    // A bypass of probability 1 copies its input.
    network.Build(ZeString("b(1)[d(5)]"), AlgorithmNodesSettings(1, 1000.0));
    EXPECT_TRUE(dynamic_cast<ZeAlgorithmBypass*>(network.GetRoot())->IsBypassed());
    h = AlgorithmNodesImpulse(network, 6);
    // The impulse leaves at once; had the child run, sample 0 would be silent and the impulse
    // would come at 5.
    EXPECT_EQ(h[0], 1.0f);
}

// Two networks from the same text and settings take the same input along different routes, and
// every sample must agree exactly. History carried wrongly over a block edge, or shared between
// channels, would break that.
TEST(ZeAlgorithmBlocks, ProcessAndProcessBlockAgreeOverUnevenBlocks)
{
    const char* texts[] = {"comb;allpass;delay",
                           "p[4comb;2allpass]",
                           "st[comb;xcombb;allpass(0.3)]",
                           "pw[comb;combb;d]",
                           "cn(0.5)[allpass;delay];cnb[a];cni[a;d];xn;xnb[a];xni[a]",
                           "an[allpass;comb]",
                           "fdn4;fdn4d;xfdn4;xfdn4d",
                           "reverb",
                           "reverbd",
                           "rp[allpass;comb;delay]",
                           "rpd",
                           "mul(0.5)[comb]",
                           "b(0.3)[comb]"};
    const int32_t kLength = 6000;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> input[2];
    // Noise for the first 2000 samples, then zeros, so that ringing tails are compared as well as
    // driven output.
    for (auto& channel : input)
        for (int32_t i = 0; i < kLength; ++i)
            channel.push_back(i < 2000 ? noise(random) : 0.0f);
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        ZeAlgorithmNetworkSettings settings = AlgorithmNodesSettings(2, 48000.0, 0.3);
        settings.size = 3;
        settings.lowShelf = true;
        settings.lowShelfGain = -3.0;
        settings.lowShelfInterval = 2;
        settings.shortestDelay = 0.02;
        settings.longestDelay = 0.2;
        ZeAlgorithmNetwork a;
        ZeAlgorithmNetwork b;
        // The same seed gives both the same drawn lengths, gains and bypass decisions, so a
        // difference can only come from how they are run.
        a.Build(ZeString::FromUTF8(text), settings);
        b.Build(ZeString::FromUTF8(text), settings);
        // a: Process channel by channel in place, blocks 1, 7, 128, 3, 1000, 64, ...
        std::vector<float> outA[2] = {input[0], input[1]};
        const int32_t sizesA[] = {1, 7, 128, 3, 1000, 64, 2500};
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t done = 0, i = 0; done < kLength; ++i)
            {
                const int32_t n = std::min(sizesA[i % 7], kLength - done);
                float* p = outA[c].data() + done;
                // Calls the root directly for one channel; the second network goes through Process
                // of the network for both.
                a.GetRoot()->Process(c, p, p, n);
                done += n;
            }
        // b: ProcessBlock with separate buffers, blocks 5, 333, 17, 2048, ...
        std::vector<float> outB[2] = {std::vector<float>(kLength), std::vector<float>(kLength)};
        const int32_t sizesB[] = {5, 333, 17, 2048};
        for (int32_t done = 0, i = 0; done < kLength; ++i)
        {
            const int32_t n = std::min(sizesB[i % 4], kLength - done);
            float* in[2] = {input[0].data() + done, input[1].data() + done};
            float* out[2] = {outB[0].data() + done, outB[1].data() + done};
            b.Process(in, out, n);
            done += n;
        }
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kLength; ++i)
                ASSERT_EQ(outA[c][static_cast<size_t>(i)], outB[c][static_cast<size_t>(i)]) << c << " " << i;
        double energy = 0.0;
        for (float v : outB[0])
            energy += static_cast<double>(v) * v;
        // Two silent outputs would agree as well, so the compared signal must contain something.
        EXPECT_GT(energy, 1e-6);
        EXPECT_TRUE(std::isfinite(energy));
    }
}

TEST(ZeAlgorithmBlocks, ChannelMixingChildrenRunInBlockForm)
{
    // Trees whose containers must run all channels at once because a child swaps channels; uneven
    // calls must give what one call gives.
    using Maker = ZeAlgorithmNode* (*)();
    const Maker makers[] = {
        []
        {
            auto* p = new ZeAlgorithmParallel();
            p->AddProcessor(ZeAlgorithmParser::Parse(ZeString("comb"), 2));
            p->AddProcessor(new SwapForTest());
            // Without the cast the lambda would return a pointer to the derived class, and its
            // type would not fit Maker.
            return static_cast<ZeAlgorithmNode*>(p);
        },
        []
        {
            auto* s = new ZeAlgorithmSerialTapW();
            s->AddProcessor(new SwapForTest());
            s->AddProcessor(ZeAlgorithmParser::Parse(ZeString("allpass"), 2));
            return static_cast<ZeAlgorithmNode*>(s);
        },
        []
        {
            auto* m = new ZeAlgorithmMul();
            m->AddProcessor(new SwapForTest());
            return static_cast<ZeAlgorithmNode*>(m);
        },
        []
        {
            // Parsed without children and filled by hand, as the swapping leaf is a class of this
            // test and is added directly. The children go in before Adopt sets the tree up.
            auto* n = ZeAlgorithmParser::Parse(ZeString("cni(0.7)"), 2);
            n->AddProcessor(new SwapForTest());
            n->AddProcessor(ZeAlgorithmParser::Parse(ZeString("allpass"), 2));
            return n;
        },
        []
        {
            auto* n = ZeAlgorithmParser::Parse(ZeString("cn(0.7)"), 2);
            n->AddProcessor(new SwapForTest());
            return n;
        },
        []
        {
            auto* n = ZeAlgorithmParser::Parse(ZeString("cnb(0.7)"), 2);
            n->AddProcessor(new SwapForTest());
            return n;
        },
        []
        {
            auto* n = ZeAlgorithmParser::Parse(ZeString("an(0.7)"), 2);
            n->AddProcessor(new SwapForTest());
            return n;
        },
        []
        {
            auto* n = ZeAlgorithmParser::Parse(ZeString("rp"), 2);
            n->AddProcessor(new SwapForTest());
            n->AddProcessor(ZeAlgorithmParser::Parse(ZeString("allpass"), 2));
            return n;
        },
    };
    const int32_t kLength = 5000;
    std::vector<float> input[2] = {std::vector<float>(kLength, 0.0f), std::vector<float>(kLength, 0.0f)};
    // Different impulses per channel, one of them later, so a missing or doubled swap changes the
    // samples.
    input[0][0] = 1.0f;
    input[1][0] = 0.25f;
    input[1][10] = -0.5f;
    for (size_t m = 0; m < std::size(makers); ++m)
    {
        SCOPED_TRACE(m);
        ZeAlgorithmNetworkSettings settings = AlgorithmNodesSettings(2, 48000.0, 0.2);
        settings.size = 2;
        ZeAlgorithmNetwork a;
        ZeAlgorithmNetwork b;
        a.Adopt(makers[m](), settings);
        b.Adopt(makers[m](), settings);
        // If the flag did not reach the root, the container could run each channel alone, where
        // the swapping leaf just copies; both outputs would then agree without testing the block
        // form.
        ASSERT_TRUE(a.GetRoot()->MixesChannels());
        std::vector<float> outA[2] = {input[0], input[1]};
        float* pa[2] = {outA[0].data(), outA[1].data()};
        a.Process(pa, pa, kLength);
        std::vector<float> outB[2] = {std::vector<float>(kLength), std::vector<float>(kLength)};
        // The sizes repeat until 5000 samples are done, from a single sample up to 1500, with the
        // last block cut to fit.
        const int32_t sizes[] = {1, 999, 3, 64, 1500};
        for (int32_t done = 0, i = 0; done < kLength; ++i)
        {
            const int32_t n = std::min(sizes[i % 5], kLength - done);
            float* in[2] = {input[0].data() + done, input[1].data() + done};
            float* out[2] = {outB[0].data() + done, outB[1].data() + done};
            b.Process(in, out, n);
            done += n;
        }
        double cross = 0.0;
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kLength; ++i)
                ASSERT_EQ(outA[c][static_cast<size_t>(i)], outB[c][static_cast<size_t>(i)]) << c << " " << i;
        // Guards against two silent results on the second channel counting as agreement.
        for (float v : outA[1])
            cross += std::fabs(v);
        EXPECT_GT(cross, 0.0);
    }
}

TEST(ZeAlgorithmFDN4Test, MatricesAreOrthogonalAndMixAsGiven)
{
    const std::unique_ptr<ZeAlgorithmFDN4> kinds[] = {
        std::make_unique<ZeAlgorithmFDN4>(), std::make_unique<ZeAlgorithmFDN4D>(), std::make_unique<ZeAlgorithmXFDN4>(),
        std::make_unique<ZeAlgorithmXFDN4D>()};
    for (const auto& kind : kinds)
    {
        const double s = kind->GetMatrixScale();
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t j = 0; j < 4; ++j)
            {
                double dot = 0.0;
                // Dot product of rows i and j: 1 for a row with itself, 0 for two different rows.
                // Such a matrix keeps the energy of the four lines, so only the loop gains make
                // them decay. Four scaled entries of +-0.5, for instance, give 4 x 0.25 = 1.
                for (int32_t k = 0; k < 4; ++k)
                    dot += s * kind->MatrixEntry(i, k) * s * kind->MatrixEntry(j, k);
                EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-6);
            }
    }
    // With every loop gain 1 the dense matrix sends (1, 0, 0, 0) to (-0.5, -0.5, -0.5, 0.5).
    ZeAlgorithmNetwork network;
    // With a reverberation time of 1e9 s the loss per trip is far smaller than a float can show
    // next to 1, so every loop gain rounds to exactly 1.
    network.Build(ZeString("fdn4d"), AlgorithmNodesSettings(1, 48000.0, 1e9));
    auto* fdn = dynamic_cast<ZeAlgorithmFDN4*>(network.GetRoot());
    // The scale of the matrix is already multiplied into these gains: loop gain 1 times 0.5.
    for (float f : fdn->FeedbackGains(0))
        EXPECT_EQ(f, 0.5f);
    float zero = 0.0f, y0 = 1.0f, y1 = 0.0f, y2 = 0.0f, y3 = 0.0f;
    // One sample with zero input, so the four values are replaced by the matrix product alone.
    // They are powers of two, hence the exact comparisons.
    fdn->Feedback(0, &zero, &y0, &y1, &y2, &y3, 1);
    EXPECT_EQ(y0, -0.5f);
    EXPECT_EQ(y1, -0.5f);
    EXPECT_EQ(y2, -0.5f);
    EXPECT_EQ(y3, 0.5f);
    // A loop gain of 1 gives an output gain of 0 under both laws.
    for (float c : fdn->OutputGains(0))
        EXPECT_EQ(c, 0.0f);
}

TEST(ZeAlgorithmContextTest, GenerationIsRepeatableAndReportsChanges)
{
    auto root = Parse("reverb;comb;allpass", 1);
    ZeAlgorithmNetworkSettings s = AlgorithmNodesSettings(1);
    s.size = 2;
    ZeAlgorithmContext a;
    // With no previous context to compare against, the settings count as changed.
    EXPECT_TRUE(a.Generate(s, root.get(), 0, nullptr));
    // At size 2 the reverb takes 8 of each list, the comb one delay, and the allpass one delay and
    // one coefficient: 10, 9 and 8.
    EXPECT_EQ(a.delays.Count(), 10);
    EXPECT_EQ(a.coefficients.Count(), 9);
    EXPECT_EQ(a.gains.Count(), 8);
    ZeAlgorithmContext b;
    b.Generate(s, root.get(), 0, nullptr);
    for (int32_t i = 0; i < a.delays.Count(); ++i)
        EXPECT_EQ(a.delays[i], b.delays[i]);
    for (int32_t i = 0; i < a.coefficients.Count(); ++i)
        EXPECT_EQ(a.coefficients[i], b.coefficients[i]);
    EXPECT_EQ(a.randomState, b.randomState);
    // The same settings again: no change, lists kept, indexes rewound.
    a.delayIndex = 3;
    EXPECT_FALSE(a.Generate(s, root.get(), 0, &a));
    EXPECT_EQ(a.delayIndex, 0);
    // The argument alone is no change, even when it seeds the random state.
    s.seedByArgument = true;
    // The result is not checked because seedByArgument itself has just changed; this call sets the
    // baseline for the next one.
    a.Generate(s, root.get(), 0, &a);
    const uint64_t state = a.randomState;
    // Only the argument differs, 5 instead of 0. The call reports no change although the random
    // state is now another one.
    EXPECT_FALSE(a.Generate(s, root.get(), 5, &a));
    EXPECT_NE(a.randomState, state);
    s.lowShelf = true;
    EXPECT_TRUE(a.Generate(s, root.get(), 5, &a));
    // A smoothing of 0 copies the previous coefficient and gain lists.
    std::vector<float> before(a.coefficients.begin(), a.coefficients.end());
    s.coefficientSmoothing = 0.0;
    // A new seed would draw other values; with a smoothing of 0 the old lists must survive
    // although a change is reported.
    s.seed = 99;
    EXPECT_TRUE(a.Generate(s, root.get(), 0, &a));
    EXPECT_EQ(std::vector<float>(a.coefficients.begin(), a.coefficients.end()), before);
    // The natural logarithm of 0.001, which is -60 dB, spread over one second of 48000 samples;
    // exp(decay x 48000) is back at 0.001.
    EXPECT_NEAR(a.decay, -6.907755278982137 / 48000.0, 1e-15);
}

TEST(ZeAlgorithmContextTest, DelaysAreDistinctPrimesAndOrdersApply)
{
    // Fractions 0 and 1 with scale 0.475 at 48 kHz: distinct primes from 2 to 10007.
    auto root = Parse("3[100delay]", 1);
    ZeAlgorithmNetworkSettings s = AlgorithmNodesSettings(1);
    s.shortestDelay = 0.0;
    s.longestDelay = 1.0;
    ZeAlgorithmContext c;
    c.Generate(s, root.get(), 0, nullptr);
    const int32_t* primes = ZeAlgorithmPrimes();
    // Indexes start at 0, so 9973 is the 1229th prime and the last one below 10000.
    EXPECT_EQ(primes[1228], 9973);
    EXPECT_EQ(primes[1229], 10007);
    EXPECT_EQ(primes[9999], 104729);
    std::vector<int32_t> seen(c.delays.begin(), c.delays.end());
    ASSERT_EQ(seen.size(), 300u);
    // Sorting first matters because adjacent_find compares neighbours only.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    for (int32_t d : seen)
    {
        // The end is exclusive, so the first 1230 primes are searched, up to and including 10007.
        EXPECT_TRUE(std::binary_search(primes, primes + 1230, d)) << d;
    }
    // More lines than primes from the drawn one on: every draw lands on prime 1229, each line takes
    // the next prime no earlier line has, and once all are taken the rest share the last one.
    root = Parse("100[100delay]", 1);
    // Both fractions are now 1, which leaves the draw no range.
    s.shortestDelay = 1.0;
    c.Generate(s, root.get(), 0, nullptr);
    seen.assign(c.delays.begin(), c.delays.end());
    ASSERT_EQ(seen.size(), 10000u);
    std::sort(seen.begin(), seen.end());
    // Indexes 1229 to 9998 give 8770 different lengths; filling up to 10000 adds 1230 copies of
    // the last prime.
    std::vector<int32_t> expected(primes + 1229, primes + 9999);
    expected.resize(10000, primes[9999]);
    EXPECT_EQ(seen, expected);
    // Mode 6 sorts by magnitude, largest first, then takes even positions before odd ones.
    root = Parse("8allpass(0;1)", 1);
    s.coefficientMode = 6;
    c.Generate(s, root.get(), 0, nullptr);
    ASSERT_EQ(c.coefficients.Count(), 8);
    std::vector<float> sorted(c.coefficients.begin(), c.coefficients.end());
    // With magnitudes m0 >= m1 >= ... >= m7 the list becomes m0, m2, m4, m6, m1, m3, m5, m7. The
    // first half therefore falls, and each of its values is at least as large as the one four
    // places on, such as m0 against m1.
    for (int32_t i = 0; i + 1 < 4; ++i)
    {
        EXPECT_GE(std::fabs(sorted[static_cast<size_t>(i)]), std::fabs(sorted[static_cast<size_t>(i + 1)]));
        EXPECT_GE(std::fabs(sorted[static_cast<size_t>(i)]), std::fabs(sorted[static_cast<size_t>(i + 4)]));
    }
    for (float v : sorted)
        EXPECT_LE(std::fabs(v), 1.0f);
}

TEST(ZeAlgorithmContextTest, SameSettingsGiveTheSameOutputBitForBit)
{
    ZeAlgorithmNetworkSettings s = AlgorithmNodesSettings(2, 44100.0, 1.5);
    s.size = 4;
    ZeAlgorithmNetwork a;
    ZeAlgorithmNetwork b;
    a.Build(ZeString("p[reverb;rd];cn[allpass];b(0.5)[comb]"), s);
    b.Build(ZeString("p[reverb;rd];cn[allpass];b(0.5)[comb]"), s);
    std::vector<float> x(4000, 0.0f);
    x[0] = 1.0f;
    // Both channels get the same impulse, so a difference between them can only come from the
    // values drawn for each.
    std::vector<float> ya[2] = {x, x};
    std::vector<float> yb[2] = {x, x};
    float* pa[2] = {ya[0].data(), ya[1].data()};
    float* pb[2] = {yb[0].data(), yb[1].data()};
    a.Process(pa, pa, 4000);
    b.Process(pb, pb, 4000);
    EXPECT_EQ(ya[0], yb[0]);
    EXPECT_EQ(ya[1], yb[1]);
    EXPECT_NE(ya[0], ya[1]); // channels draw their own lists
}

TEST(ZeAlgorithmReverbTest, OneUnitReverbIsTheFourLineNetwork)
{
    const char* pairs[][2] = {{"reverb", "fdn4"}, {"reverbd", "fdn4d"}};
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(pair[0]);
        ZeAlgorithmNetworkSettings s = AlgorithmNodesSettings(1, 48000.0, 0.5);
        // A reverb has four lines per unit, so size 1 leaves exactly the four lines of the network
        // it is compared with.
        s.size = 1;
        ZeAlgorithmNetwork reverb;
        ZeAlgorithmNetwork fdn;
        reverb.Build(ZeString::FromUTF8(pair[0]), s);
        fdn.Build(ZeString::FromUTF8(pair[1]), s);
        const std::vector<float> a = AlgorithmNodesImpulse(reverb, 30000);
        const std::vector<float> b = AlgorithmNodesImpulse(fdn, 30000);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-6) << i;
    }
}

TEST(ZeAlgorithmReverbTest, ReleaseDropsTheHistoryAndReinitialisingFlushesAPartialBlock)
{
    ZeAlgorithmNetworkSettings s = AlgorithmNodesSettings(1, 48000.0, 0.5);
    s.size = 2;
    ZeAlgorithmNetwork fresh;
    fresh.Build(ZeString("reverb;comb;cn[allpass]"), s);
    // The reference comes from a network that has never run before.
    const std::vector<float> expected = AlgorithmNodesImpulse(fresh, 20000);
    ZeAlgorithmNetwork used;
    used.Build(ZeString("reverb;comb;cn[allpass]"), s);
    AlgorithmNodesImpulse(used, 777);
    // Release comes first and Update sets the nodes up again afterwards. Without it the 777
    // samples already run would remain in the lines and show in the next response.
    used.GetRoot()->Release();
    used.Update(s, false);
    // Exact equality: no trace of the earlier run may remain, not even in the last bit.
    EXPECT_EQ(AlgorithmNodesImpulse(used, 20000), expected);

    // A partial block is written into the lines before a new set-up: the reverb keeps ringing.
    ZeAlgorithmNetwork partial;
    partial.Build(ZeString("reverb"), s);
    auto* reverb = dynamic_cast<ZeAlgorithmReverb*>(partial.GetRoot());
    const int32_t block = reverb->Engine().GetBlockLength(0);
    // The impulse sits in the first sample of a block that is only half filled when the set-up is
    // repeated, so it has not reached the lines by itself.
    AlgorithmNodesImpulse(partial, block / 2);
    // No Release this time, so the history is meant to survive.
    partial.Update(s, false);
    // The input is silent, so any energy that comes out must stem from the impulse given before
    // the update.
    std::vector<float> silence(20000, 0.0f);
    float* p[1] = {silence.data()};
    partial.Process(p, p, 20000);
    double energy = 0.0;
    for (float v : silence)
        energy += static_cast<double>(v) * v;
    EXPECT_GT(energy, 1e-3);
}

// The shelving filters run each line's block through the section kernel: the same bits as the
// kernel on the same section, outputs limited to +-100000, and only the lines of their interval.
TEST(ZeAlgorithmReverbTest, ShelvesFilterTheLinesThroughTheSectionKernel)
{
    ZeAlgorithmNetworkSettings s = AlgorithmNodesSettings(1, 48000.0, 0.5);
    s.size = 2;
    s.lowShelf = true;
    s.lowShelfGain = 6.0;
    s.lowShelfFrequency = 300.0;
    s.lowShelfInterval = 2;
    ZeAlgorithmNetwork network;
    network.Build(ZeString("reverb"), s);
    auto* reverb = dynamic_cast<ZeAlgorithmReverb*>(network.GetRoot());
    ASSERT_NE(reverb, nullptr);
    ASSERT_TRUE(reverb->Shelves().lowShelfOn);
    struct Case
    {
        const char* name;
        int32_t line;
        float value;
    };
    // Each case uses a line of its own, so the filter memory of that line is still untouched when
    // the case runs.
    const Case cases[] = {
        {"even line", 0, 0.25f},
        {"runaway values are held", 2, 1e7f},
        {"odd line untouched", 1, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> samples(37, c.value);
        // One sample of opposite sign makes the input step down and up again instead of staying
        // constant.
        samples[3] = -c.value;
        std::vector<float> expected = samples;
        if (c.line % 2 == 0)
        {
            // A zeroed state matches a line whose shelf has not run yet, which is what allows a
            // bit-for-bit comparison.
            ZeBiquadSectionState fresh;
            filterBiquadFloat(&reverb->Shelves().lowShelf, &fresh, expected.data(), expected.data(), 37);
        }
        reverb->ProcessLine(0, c.line, samples.data(), 37);
        EXPECT_EQ(samples, expected);
        // On the filtered lines the expected values come from the kernel alone, so the limit has
        // to hold in the kernel's own output: an input of 1e7 is kept within 100000.
        for (float v : samples)
            EXPECT_LE(std::fabs(v), 100000.0f);
    }
}

TEST(ZeAlgorithmReverbTest, TwoPositionLineReadsAndStretches)
{
    ZeSampleDelay line;
    line.SetLengthTwoPointer(5);
    const float in[5] = {1, 2, 3, 4, 5};
    line.WriteBlock(in, 3);
    EXPECT_EQ(line.GetWritePosition(), 3);
    float out[5] = {};
    // Gives 1, 2, 3 and then the two positions that have not been written. Reading and writing
    // move separately, so the write position stays at 3.
    line.ReadBlock(out, 5); // exactly length - position: to the end, position back at 0
    EXPECT_EQ(line.GetPosition(), 0);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 3.0f);
    // Fills positions 3 and 4, which takes the write position round to 0, where the oldest sample,
    // 1, lies.
    line.WriteBlock(in + 3, 2);
    // Growing starts the stretch at the write position (the oldest sample), both positions 0.
    EXPECT_TRUE(line.SetLengthTwoPointer(9));
    // Asking for the length already set changes nothing and returns false.
    EXPECT_FALSE(line.SetLengthTwoPointer(9));
    EXPECT_EQ(line.GetLength(), 9);
    EXPECT_EQ(line.GetPosition(), 0);
    EXPECT_EQ(line.GetWritePosition(), 0);
    float stretched[9];
    line.ReadBlock(stretched, 9);
    // The five samples now span nine positions, and both ends are kept: the oldest first and the
    // newest last.
    EXPECT_EQ(stretched[0], 1.0f);
    EXPECT_EQ(stretched[8], 5.0f);
    line.SetLengthTwoPointer(0);
    // A line never has fewer than one sample, so a length of 0 becomes 1.
    EXPECT_EQ(line.GetLength(), 1);
}

TEST(ZeAlgorithmNestedDelayTest, ByItselfTheBaseIsAPlainDelayOnEachChannelsLine)
{
    struct Case
    {
        const char* parameters; // milliseconds; empty: the next length of the context's list
        double rate;
        bool fixedRate;
        int32_t length;
    };
    // Times are rounded to the nearest sample with a minimum of 1: 0.4 would round to 0 and
    // becomes 1, and 1.6 becomes 2. With the fixed rate, 5 ms count at 48 kHz as 240 samples even
    // though the rate is 8000.
    const Case cases[] = {
        {"5", 1000.0, false, 5},   {"0.4", 1000.0, false, 1}, {"1.4", 1000.0, false, 1},
        {"1.6", 1000.0, false, 2}, {"5", 8000.0, true, 240},  {"", 1000.0, false, 37},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.parameters + "\" at " + std::to_string(c.rate));
        // The node runs without a network here, so the context it reads its settings and lengths
        // from is filled by hand.
        ZeAlgorithmNestedDelay node;
        node.SetParameters(ZeString::FromUTF8(c.parameters));
        ZeAlgorithmContext context;
        context.settings = AlgorithmNodesSettings(3, c.rate);
        context.settings.fixedRate = c.fixedRate;
        for (int32_t d : {37, 11, 13})
            context.delays.Add(d);
        // Channel 2 of a fresh node: lines 0 to 2 exist, only line 2 takes a length (and a list value).
        node.Initialize(2, context);
        ASSERT_EQ(node.GetChannelCount(), 3);
        EXPECT_EQ(node.GetDelay(2), c.length);
        // An explicit time leaves the list alone; with empty parameters one length has been taken,
        // although three lines exist by now.
        EXPECT_EQ(context.delayIndex, c.parameters[0] == '\0' ? 1 : 0);
        // In the empty case these calls take the next list values, so channel 0 gets 11 and
        // channel 1 gets 13, after channel 2 took 37.
        node.Initialize(0, context);
        node.Initialize(1, context);

        // An impulse on each channel comes out after the line's length, in place and across blocks
        // longer and shorter than the line.
        const int32_t total = 3 * c.length + 7;
        std::vector<std::vector<float>> signal(3, std::vector<float>(static_cast<size_t>(total), 0.0f));
        // The impulse of each channel starts at a different sample, so output that landed on the
        // wrong channel would be noticed.
        for (int32_t ch = 0; ch < 3; ++ch)
            signal[static_cast<size_t>(ch)][static_cast<size_t>(ch)] = 1.0f;
        // at advances by the old step before the step grows, so the blocks are 3, 7, 15, 31 and so
        // on without gaps, the last one cut to the end.
        for (int32_t at = 0, step = 3; at < total; at += step, step = step * 2 + 1)
        {
            const int32_t n = std::min(step, total - at);
            float* io[3] = {signal[0].data() + at, signal[1].data() + at, signal[2].data() + at};
            EXPECT_TRUE(node.ProcessBlock(io, io, n, 3));
        }
        for (int32_t ch = 0; ch < 3; ++ch)
            for (int32_t k = 0; k < total; ++k)
            {
                const int32_t length = node.GetDelay(ch);
                // Exactly one sample per channel is 1, at its start plus that channel's own
                // length; the copy is exact, so no tolerance is needed.
                ASSERT_EQ(signal[static_cast<size_t>(ch)][static_cast<size_t>(k)], k == ch + length ? 1.0f : 0.0f)
                    << "channel " << ch << " sample " << k;
            }
    }
}
