// The audio thread never allocates: reverb networks of every family (comb and all-pass chains,
// nested loops, feedback delay networks, the plain and pitch-shifting reverbs, rings, pitch and
// level nodes, modulators, filters and crossovers, stereo, noise and transient nodes, taps) run
// blocks of changing lengths under the allocation counter once built, the first block included.
#include "networks/algorithms/ZeAlgorithmDelay.h"
#include "networks/algorithms/ZeAlgorithmNetwork.h"
#include "networks/algorithms/ZeAlgorithmPitch.h"
#include "tests/support/ZeAllocationCount.h"

#include <gtest/gtest.h>
#include <vector>

// The blocks of these tests count what they allocate.
ZE_TEST_COUNTING_OPERATOR_NEW()

TEST(ZeAlgorithmAllocationsTest, ReverbNetworksRunTheirBlocksWithoutAllocating)
{
    // Each row is a network description and its channel count. The rows check allocation and
    // nothing else: no output sample is compared here.
    struct Case
    {
        const char* text;
        int32_t channels;
    };
    const Case cases[] = {
        {"p[4comb];allpass(0.6;5);allpass(-0.6;1.7)", 1},
        {"p[cn(0.9)[allpass;allpass];cnb[allpass];xn];an[allpass]", 1},
        {"fdn4d", 1},
        {"fdn", 2},
        {"xfdn(5)", 2},
        {"reverb", 2},
        {"rpd[allpass;allpass;allpass;allpass]", 1},
        {"cc[lc(1);lc(1)]", 1},
        {"ca[lc(1);lc(1)]", 1},
        {"pitch(1024;7;0;0.5)", 2},
        {"spectral(1024;0;0)", 1},
        {"vibrato(2;5);tremolo(0.5;3);autopan(0.7;1)", 2},
        {"filter(1200;LowPass;0.7);fl(1;0.5);fh(1;0.5);fa(800;2);fam(1;0;0.5;500;2)", 2},
        {"cross(24;200;2000)[lc(1);l(-3);lc(0.5)]", 2},
        {"crosslp(24;256;500)[lc(1);lc(0.5)]", 2},
        {"cross(12;300)[swap;mono]", 2},
        {"sat(0.5;3);sat;mul(0.5);widening(1);lrtoms;mstolr;swap;mono", 2},
        {"convonoise(0;0.5);noise;transient(0.5;0.05;0.01)", 2},
        {"freqshift(1000;50);b(0.5)[comb;allpass]", 2},
        {"st[comb;allpass];stw(1;0.5)[delay;delay];stfb(0.5;20;1)[allpass;lc(0.5)]", 2},
        {"cnb[allpass];xnb[allpass];cni[allpass];xni[allpass];xc[lc(1);lc(1)]", 1},
        {"level(in);level(out);lc(0.5);pw(c)[comb;comb]", 2},
        {"fdn4;xfdn4;xfdn4d;reverbd;rp[comb;allpass]", 2},
        {"cn[allpass];xn(0.5;20)[delay(3)];cb(0.5;10);xb;x(0.3;7)", 2},
        {"vibrato(1;2);pitch(512;c;3;1);fam;b(0.5)[fdn(3)]", 1},
        {"cc[swap;lc(1)];ca[lc(1);swap];xc[mono;swap;lc(1);lc(0.5)]", 2},
        {"stfb(0.5;20;1)[swap;lc(0.5)]", 2},
        {"fdn(4)[swap;swap;swap;swap];xfdn(3)[lc(1);swap;lc(1)]", 2},
        {"cn[swap];p[swap;mono];rp[swap;allpass];rpd[swap;allpass;allpass;allpass]", 2},
        {"p[p[p[swap;mono];cn[swap]];rp[p[swap;lc(1)];allpass]]", 2},
    };
    // The buffers are as long as the longest block below, so a longer length added to the loop
    // needs a larger value here too.
    constexpr int32_t kLongest = 1024;
    std::vector<float> left(kLongest), right(kLongest);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeAlgorithmNetworkSettings settings;
        settings.channels = c.channels;
        settings.sampleRate = 48000.0;
        settings.reverbTime = 1.0;
        settings.size = 2;
        settings.seed = 2024;
        // A fresh network per row, built before the counting starts, keeps what Build allocates
        // out of the counts and makes the first counted block the first one this network ever
        // runs.
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(c.text), settings);
        float* io[2] = {left.data(), right.data()};
        // The position lives outside the lambda, so the signal goes on if the pass is run again.
        // One pass is 1024 + 64 + 17 + 512 + 1000 + 128 = 2745 samples; the impulse at 4800
        // therefore falls into the second pass, at sample 438 of its 1000-sample block.
        int32_t at = 0;
        const ZeBlockPassCounts counts = ZeCountBlockPasses(
            [&]
            {
                // The longest block comes first and shorter ones follow in mixed order, with 17 as
                // an odd length, so scratch memory sized lazily by block length would show up in
                // the counts.
                for (int32_t n : {1024, 64, 17, 512, 1000, 128})
                {
                    // The network writes its output over its input, so the buffers are filled
                    // again before each block. Otherwise the next block would be fed the previous
                    // output.
                    for (int32_t k = 0; k < n; ++k, ++at)
                        left[k] = right[k] = (at % 4800) == 0 ? 1.0f : 0.0f;
                    network.Process(io, io, n);
                }
            });
        EXPECT_EQ(counts.first, 0);
        EXPECT_EQ(counts.later, 0);
    }
}

TEST(ZeAlgorithmAllocationsTest, APitchShifterSetUpAgainAfterItsReleaseRunsWithoutAllocating)
{
    // A node's release frees the shifter's output (a bypassed branch releases its children); the
    // set-up that follows, at the same size and rate, makes it again before the blocks run.
    ZeSpectralPitchShifter shifter;
    shifter.m_pitchRatio = 1.5;
    shifter.m_mix = 0.5;
    // The second call repeats these arguments exactly. A set-up that skipped its work because
    // nothing had changed would leave the output freed for the first block.
    shifter.SetBlockSize(1024, 48000.0);
    shifter.FreeOutput();
    shifter.SetBlockSize(1024, 48000.0);
    std::vector<float> in(1024), out(1024);
    // Blocks start at in[0] each time and the output goes to another buffer, so the input stays
    // intact and even the 17-sample block holds an impulse.
    for (size_t k = 0; k < in.size(); ++k)
        in[k] = (k % 100 == 0) ? 1.0f : 0.0f;
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (int32_t n : {1024, 64, 17, 512, 1000, 128})
                shifter.Process(in.data(), out.data(), n);
        });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
}

TEST(ZeAlgorithmAllocationsTest, TheNestedDelayBaseByItselfRunsWithoutAllocating)
{
    ZeAlgorithmNestedDelay node;
    // The parameters are given before Initialize, which runs once for each of the two channels;
    // both steps stay outside the counted lambda.
    node.SetParameters(ZeString("7"));
    ZeAlgorithmContext context;
    context.settings.channels = 2;
    context.settings.sampleRate = 48000.0;
    for (int32_t channel = 0; channel < 2; ++channel)
        node.Initialize(channel, context);
    constexpr int32_t kLongest = 1024;
    std::vector<float> left(kLongest, 0.25f), right(kLongest, -0.5f);
    float* io[2] = {left.data(), right.data()};
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (int32_t n : {1024, 64, 17, 512, 1000, 128})
            {
                // The block form works in place on both channels. The single-channel form then
                // continues on channel 0 of the same node, from left into right, so both entry
                // points are counted with the same lengths.
                node.ProcessBlock(io, io, n, 2);
                node.Process(0, left.data(), right.data(), n);
            }
        });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
}
