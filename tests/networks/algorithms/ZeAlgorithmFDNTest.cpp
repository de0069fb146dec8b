// The random-matrix networks, the circular rings, the serial tap feedback loop and the destruction
// of trees.
#include "networks/algorithms/ZeAlgorithmFDN.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "kernels/ZeLayoutKernels.h"
#include "networks/algorithms/ZeAlgorithmCircularComb.h"
#include "networks/algorithms/ZeAlgorithmLineKernels.h"
#include "networks/algorithms/ZeAlgorithmNetwork.h"
#include "networks/algorithms/ZeAlgorithmParser.h"
#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// The fixed seed makes each network built from these settings repeatable. Tests that call this
// twice rely on getting equal settings both times.
ZeAlgorithmNetworkSettings Settings(int32_t channels = 1)
{
    ZeAlgorithmNetworkSettings s;
    s.channels = channels;
    s.sampleRate = 48000.0;
    s.reverbTime = 1.0;
    s.seed = 99;
    s.size = 4;
    return s;
}

// The caller owns the node returned and has to delete it or hand it on.
ZeAlgorithmNode* Make(const char* name)
{
    return ZeAlgorithmParser::CreateNode(ZeString::FromUTF8(name));
}

// The largest deviation of M M^T from the identity.
double OrthogonalityError(const std::vector<float>& m, int32_t d)
{
    // Entry (i, j) of the product is row i times row j of the row-major matrix: 1 is expected on
    // the diagonal and 0 elsewhere. For a square matrix, orthonormal rows imply orthonormal
    // columns, so the rows are enough.
    double worst = 0.0;
    for (int32_t i = 0; i < d; ++i)
        for (int32_t j = 0; j < d; ++j)
        {
            double sum = 0.0;
            for (int32_t k = 0; k < d; ++k)
                sum += static_cast<double>(m[static_cast<size_t>(i * d + k)]) * m[static_cast<size_t>(j * d + k)];
            worst = std::max(worst, std::fabs(sum - (i == j ? 1.0 : 0.0)));
        }
    return worst;
}

// Runs the whole length as a single block in place and returns the response; the length must be at
// least 1. The network keeps its state afterwards, so a second call would not start from silence.
std::vector<float> Impulse(ZeAlgorithmNetwork& network, int32_t length)
{
    std::vector<float> x(static_cast<size_t>(length), 0.0f);
    x[0] = 1.0f;
    float* io[1] = {x.data()};
    network.Process(io, io, length);
    return x;
}

// A leaf that writes its id into a shared log when it is destroyed.
class Recorder : public ZeAlgorithmNode
{
public:
    // The log is held by reference and written in the destructor, so it has to be declared before
    // whatever owns the node and outlive it.
    Recorder(int32_t id, std::vector<int32_t>& log)
        : m_id(id)
        , m_log(log)
    {
    }
    ~Recorder() override { m_log.push_back(m_id); }
    void Process(int32_t, const float* in, float* out, int32_t samples) override
    {
        ze::detail::AlgorithmCopy(in, out, samples);
    }
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override
    {
        return ProcessChannels(in, out, samples, channels);
    }

private:
    int32_t m_id;
    std::vector<int32_t>& m_log;
};

} // namespace

TEST(ZeAlgorithmFDN, DrawnMatricesAreOrthogonalForEveryFactorCount)
{
    for (const int32_t d : {1, 2, 3, 8, 33, 64})
    {
        // The number of factors is random, so the test notes which of the three values came up.
        // Without the check after the loop, a change of generator could leave one of them untested
        // unnoticed.
        bool seen[3] = {false, false, false};
        for (uint64_t state = 1; state < 40; ++state)
        {
            SCOPED_TRACE(testing::Message() << "d " << d << " state " << state);
            ZeAlgorithmFDN node;
            node.SetParameters(ZeString::FromUTF8(std::to_string(d).c_str()));
            ZeAlgorithmContext context;
            context.Generate(Settings(), &node, 0, nullptr);
            // Set after Generate, so the node's draws start from exactly this state and the line
            // below can repeat the first of them.
            context.randomState = state;
            // With no children the first draw of channel 0 chooses the number of factors.
            const uint32_t factors = static_cast<uint32_t>(ZeGlobalRandom::Advance(state) >> 16) % 3u;
            seen[factors] = true;
            node.Initialize(0, context);
            // The size is asserted first because the error measure indexes d * d entries without
            // checking.
            ASSERT_EQ(node.GetMatrix().size(), static_cast<size_t>(d * d));
            EXPECT_LT(OrthogonalityError(node.GetMatrix(), d), 1e-5);
            if (d == 1)
            {
                // An orthogonal 1 x 1 matrix is 1 or -1, so the sign is left open.
                EXPECT_NEAR(std::fabs(node.GetMatrix()[0]), 1.0f, 1e-6f);
            }
        }
        EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    }
}

TEST(ZeAlgorithmFDN, LineCountsContextValuesAndSharedMatrix)
{
    struct Case
    {
        const char* text;
        int32_t lines;
    };
    // The count is held between 1 and 256: 0 and -3 become 1, and 300 becomes 256. The other rows
    // give a count inside the range and one left out.
    const Case cases[] = {{"fdn(0)", 1}, {"fdn(-3)", 1}, {"fdn(300)", 256}, {"xfdn(5)", 5}, {"fdn", 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(c.text), Settings(2));
        auto* fdn = dynamic_cast<ZeAlgorithmFDN*>(network.GetRoot());
        ASSERT_NE(fdn, nullptr);
        EXPECT_EQ(fdn->GetLineCount(), c.lines);
        // Prepare adds to these counters, so they start at zero for this extra call on the built
        // node. The settings have two channels, yet each counter grows by the number of lines
        // once, not once per channel.
        int32_t counts[3] = {0, 0, 0};
        fdn->Prepare(Settings(2), counts);
        EXPECT_EQ(counts[0], c.lines);
        EXPECT_EQ(counts[1], c.lines);
        EXPECT_EQ(counts[2], c.lines);
        // Unit input and output gain vectors after normalisation; lengths from the context.
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            // The squares of a channel's input gains must sum to 1 whatever the line count, so a
            // single line has a gain of 1 or -1.
            double b2 = 0.0;
            for (int32_t i = 0; i < c.lines; ++i)
            {
                b2 += std::pow(fdn->GetInputGain(ch, i), 2.0);
                EXPECT_GE(fdn->GetLineLength(ch, i), 1);
            }
            EXPECT_NEAR(b2, 1.0, 1e-4);
        }
    }
}

TEST(ZeAlgorithmFDN, InPlaceBlockAndChannelFormsAgree)
{
    // A channel-mixing child forces the block form; without it the per-channel form runs.
    for (const char* text : {"fdn(5)[a;d]", "fdn(5)[swap;a]", "xfdn(3)[lrtoms;mstolr]"})
    {
        SCOPED_TRACE(text);
        std::vector<std::vector<float>> results;
        // The same signal in two block lengths must give the same output. Neither divides 3000: 37
        // leaves a last block of 3 samples and 256 one of 184, so short final blocks are covered
        // too.
        for (int32_t block : {37, 256})
        {
            // Built anew for each block length, because the delay lines still hold the signal of
            // the run before.
            ZeAlgorithmNetwork network;
            network.Build(ZeString::FromUTF8(text), Settings(2));
            std::vector<float> left(3000, 0.0f);
            std::vector<float> right(3000, 0.0f);
            // The channels get impulses of different time, sign and size, so mixed-up channels
            // cannot cancel out or look alike.
            left[0] = 1.0f;
            right[10] = -0.5f;
            for (int32_t done = 0; done < 3000; done += block)
            {
                float* io[2] = {left.data() + done, right.data() + done};
                network.Process(io, io, std::min(block, 3000 - done));
            }
            // The right channel is appended to the left, so a failure at index 3000 or above is in
            // the right channel, at that index minus 3000.
            left.insert(left.end(), right.begin(), right.end());
            results.push_back(left);
        }
        for (size_t i = 0; i < results[0].size(); ++i)
            ASSERT_NEAR(results[0][i], results[1][i], 1e-6f) << i;
    }
}

TEST(ZeAlgorithmCircular, OneLineRingsAreACombAndAnAllpass)
{
    {
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8("cc[lc(1);lc(1)]"), Settings());
        auto* ring = dynamic_cast<ZeAlgorithmCircularComb*>(network.GetRoot());
        ASSERT_NE(ring, nullptr);
        // Two children make a ring of one line, which is what lets the response be written down by
        // hand below.
        ASSERT_EQ(ring->GetLineCount(), 1);
        const int32_t L = ring->GetLineLength(0, 0);
        const float b = ring->GetInputGain(0, 0), c = ring->GetOutputGain(0, 0), g = ring->GetDecayGain(0, 0);
        // One sample more than three turns. The impulse comes out at once and returns every L
        // samples, multiplied by g each time: with b = c = 1 and g = 0.5 the values at 0, L and 2L
        // are 1, 0.5 and 0.25.
        const auto y = Impulse(network, 3 * L + 1);
        EXPECT_FLOAT_EQ(y[0], c * b);
        EXPECT_FLOAT_EQ(y[static_cast<size_t>(L)], c * (g * b));
        EXPECT_FLOAT_EQ(y[static_cast<size_t>(2 * L)], c * (g * (g * b)));
        EXPECT_EQ(y[1], 0.0f);
        EXPECT_EQ(ring->GetDelay(0), L + 0);
    }
    {
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8("ca[lc(1);lc(1)]"), Settings());
        auto* ring = dynamic_cast<ZeAlgorithmCircularComb*>(network.GetRoot());
        ASSERT_NE(ring, nullptr);
        const int32_t L = ring->GetLineLength(0, 0);
        const float b = ring->GetInputGain(0, 0), c = ring->GetOutputGain(0, 0), g = ring->GetDecayGain(0, 0);
        const auto y = Impulse(network, 2 * L + 1);
        EXPECT_FLOAT_EQ(y[0], c * (g * b));
        // What enters the line at sample L: the input there is 0, and the b stored at sample 0
        // comes back times -g. With b = c = 1 and g = 0.5, y[0] is 0.5, w is -0.5 and y[L] is 0.5
        // * -0.5 + 1 = 0.75, the 1 - g * g of an allpass.
        const float w = b * 0.0f - g * b;
        EXPECT_FLOAT_EQ(y[static_cast<size_t>(L)], c * (g * w + b));
    }
    // No children, or one: the input is copied.
    for (const char* text : {"cc", "xc[a]", "ca"})
    {
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(text), Settings(2));
        // Input and output are separate buffers and the outputs start at zero, so a ring that did
        // nothing would fail; in place it would pass.
        std::vector<float> a = {1, 2, 3}, b = {4, 5, 6}, oa(3), ob(3);
        float* in[2] = {a.data(), b.data()};
        float* out[2] = {oa.data(), ob.data()};
        network.Process(in, out, 3);
        EXPECT_EQ(oa, a);
        EXPECT_EQ(ob, b);
    }
}

// The comb ring's line step is the scale-add kernel: D = g D + b x with b x rounded and one fused
// multiply-add, and the output share c D; a ring of one line whose children pass the signal on is
// checked sample by sample over several turns.
TEST(ZeAlgorithmCircular, CombStepIsOneFusedMultiplyAdd)
{
    ZeAlgorithmNetwork network;
    network.Build(ZeString::FromUTF8("cc[lc(1);lc(1)]"), Settings());
    auto* ring = dynamic_cast<ZeAlgorithmCircularComb*>(network.GetRoot());
    ASSERT_NE(ring, nullptr);
    const int32_t L = ring->GetLineLength(0, 0);
    const float b = ring->GetInputGain(0, 0), c = ring->GetOutputGain(0, 0), g = ring->GetDecayGain(0, 0);
    const int32_t n = 4 * L;
    std::vector<float> x(static_cast<size_t>(n));
    uint32_t seed = 12345;
    for (float& v : x)
    {
        // The top 24 bits of the state fit a float exactly, so the samples lie from -0.5 up to but
        // not including 0.5 and are the same on each run.
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    std::vector<float> y = x;
    float* io[1] = {y.data()};
    network.Process(io, io, n);
    // This model keeps the full history instead of a circular buffer, so the delayed value is
    // simply the one L entries back, and zero during the first turn.
    std::vector<float> line(static_cast<size_t>(n), 0.0f);
    for (int32_t t = 0; t < n; ++t)
    {
        const float delayed = t >= L ? line[static_cast<size_t>(t - L)] : 0.0f;
        // The order of rounding matters, since the comparison below is exact: b * x is rounded
        // here and g * delayed goes unrounded into the fused operation. Fusing the other product
        // could differ in the last bit.
        const float product = b * x[static_cast<size_t>(t)];
        const float d = std::fma(g, delayed, product);
        line[static_cast<size_t>(t)] = d;
        ASSERT_EQ(y[static_cast<size_t>(t)], c * d) << t;
    }
}

// The random-matrix network's matrix products: every tier gives the same bits, and a product of
// two 2 x 2 matrices is summed in k order.
TEST(ZeAlgorithmFDN, MatrixProductKernel)
{
    // Row-major: the first entry is 1 * 5 + 2 * 7 = 19. With the factors swapped it would be 5 * 1
    // + 6 * 3 = 23, so the values also fix the order of the operands.
    const float q[4] = {1.0f, 2.0f, 3.0f, 4.0f}, r[4] = {5.0f, 6.0f, 7.0f, 8.0f};
    float p[4];
    multiplySquareMatricesFloat(p, q, r, 2);
    EXPECT_EQ(p[0], 19.0f);
    EXPECT_EQ(p[1], 22.0f);
    EXPECT_EQ(p[2], 43.0f);
    EXPECT_EQ(p[3], 50.0f);
    ZeExpectSameOnEveryTier(multiplySquareMatricesFloat,
                            [](auto entry, std::mt19937& rng, int32_t count)
                            {
                                // Turns the harness's count into a dimension from 0 to 12, so that
                                // the cell count stays small: 30 gives 4 and 16 cells. Counts of
                                // zero or less test the empty matrix.
                                const int32_t d = count > 0 ? count % 13 : 0;
                                const size_t cells = static_cast<size_t>(d) * static_cast<size_t>(d);
                                const std::vector<float> a = ZeRandomValues<float>(rng, cells);
                                const std::vector<float> m = ZeRandomValues<float>(rng, cells);
                                std::vector<float> out = ZeKernelBuffer<float>(rng, static_cast<int32_t>(cells));
                                entry(out.data(), a.data(), m.data(), d);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
}

TEST(ZeAlgorithmSerialTapFB, TapsNormalisationAndSilenceWithoutChildren)
{
    {
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8("stfb(0.5;0.5;0.5)[lc(1);lc(1);lc(1)]"), Settings());
        auto* node = dynamic_cast<ZeAlgorithmSerialTapFB*>(network.GetRoot());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetTapList(), (std::vector<float>{0.5f, 0.5f, 0.5f}));
        // Three taps of 0.5 have squares that sum to 0.75, so the factor is 1 / sqrt(0.75), about
        // 1.155, and the scaled taps have unit energy.
        EXPECT_FLOAT_EQ(node->GetTapNormalisation(0), static_cast<float>(1.0 / std::sqrt(0.75)));
    }
    {
        // The same three arguments are read in two ways: as the tap list, and by position, where
        // the first is the coefficient and the second a delay of 20 ms, stored as 0.02 s.
        auto root = std::unique_ptr<ZeAlgorithmNode>(ZeAlgorithmParser::Parse(ZeString::FromUTF8("stfb(0.5;20;3)"), 1));
        auto* node = dynamic_cast<ZeAlgorithmSerialTapFB*>(root.get());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetTapList(), (std::vector<float>{0.5f, 20.0f, 3.0f}));
        EXPECT_FLOAT_EQ(node->GetCoefficient(), 0.5f);
        EXPECT_NEAR(node->GetDelayTime(), 0.02f, 1e-7f);
    }
    {
        // Taps from the context: one coefficient value per child and no random draw.
        auto root = std::unique_ptr<ZeAlgorithmNode>(ZeAlgorithmParser::Parse(ZeString::FromUTF8("stfb(c)[a;a;a]"), 1));
        int32_t counts[3] = {0, 0, 0};
        root->Prepare(Settings(), counts);
        EXPECT_EQ(counts[0], 3 + 3); // the taps and the three allpass coefficients
    }
    for (int32_t channels : {1, 2})
    {
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8("stfb"), Settings(channels));
        // The input is all ones and processed in place, so the zeros expected must really be
        // written; leaving the buffer alone would fail.
        std::vector<float> a(64, 1.0f), b(64, 1.0f);
        float* io[2] = {a.data(), b.data()};
        network.Process(io, io, 64);
        EXPECT_EQ(a, std::vector<float>(64, 0.0f));
    }
}

TEST(ZeAlgorithmDestruction, ContainersDeleteEachChildOnceInListOrder)
{
    const char* containers[] = {"s",  "p",  "pw", "st", "stw", "b",    "mul", "stfb", "cn",    "xnb",
                                "an", "cc", "xc", "ca", "fdn", "xfdn", "rp",  "rpd",  "cross", "crosslp"};
    for (const char* name : containers)
        for (const bool run : {false, true})
        {
            SCOPED_TRACE(testing::Message() << name << (run ? " run" : " never prepared"));
            // Declared outside the inner block, because the recorders write to it while that
            // block's owners are being destroyed.
            std::vector<int32_t> log;
            {
                std::unique_ptr<ZeAlgorithmNode> root(Make(name));
                ASSERT_NE(root, nullptr);
                // A container that accepts a child takes over its deletion, which is why the
                // pointer is created raw and kept by nobody here.
                for (int32_t id = 0; id < 4; ++id)
                    ASSERT_TRUE(root->AddProcessor(new Recorder(id, log)));
                ZeAlgorithmNetwork network;
                if (run)
                {
                    // Ownership moves from root to the network, so the tree still has one owner.
                    // In the other case root keeps it and the network stays empty.
                    network.Adopt(root.release(), Settings(2));
                    std::vector<float> a(300, 0.25f), b(300, -0.25f);
                    float* io[2] = {a.data(), b.data()};
                    network.Process(io, io, 300);
                    // Release may free what the nodes prepared for running but must not delete
                    // children; the empty log below checks this.
                    network.GetRoot()->Release();
                }
                EXPECT_TRUE(log.empty());
            }
            // Comparing the whole list catches a child deleted twice, one forgotten and a wrong
            // order alike.
            EXPECT_EQ(log, (std::vector<int32_t>{0, 1, 2, 3}));
        }
}

TEST(ZeAlgorithmDestruction, ARefusedChildStaysWithTheCaller)
{
    const char* leaves[] = {"c",         "a",        "d",      "l",         "lc", "swap",  "mono",       "lrtoms",
                            "mstolr",    "widening", "f",      "fl",        "fh", "fa",    "fam",        "sat",
                            "tremolo",   "autopan",  "pitch",  "freqshift", "v",  "noise", "convonoise", "spectral",
                            "transient", "fdn4",     "xfdn4d", "r",         "rd"};
    for (const char* name : leaves)
    {
        SCOPED_TRACE(name);
        std::vector<int32_t> log;
        std::unique_ptr<ZeAlgorithmNode> leaf(Make(name));
        // The test keeps ownership and passes a plain pointer, since a refused child must still be
        // deleted by the caller.
        auto child = std::make_unique<Recorder>(7, log);
        EXPECT_FALSE(leaf->AddProcessor(child.get()));
        // The leaf is destroyed first. Had it kept the refused child, the id would already be in
        // the log here, and the reset below would delete the child a second time.
        leaf.reset();
        EXPECT_TRUE(log.empty());
        child.reset();
        EXPECT_EQ(log, std::vector<int32_t>{7});
    }
}
