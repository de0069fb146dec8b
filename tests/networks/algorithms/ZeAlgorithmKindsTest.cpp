// Every node kind of the language: parsing, preparing and running audio at several channel counts
// and rates, and repeatable output.
#include "core/numeric/ZeGlobalRandom.h"
#include "networks/algorithms/ZeAlgorithmNetwork.h"
#include "networks/algorithms/ZeAlgorithmParser.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace
{

// One text per keyword and short form; containers get children so that their paths run.
struct KindCase
{
    // Network text as the parser reads it, nodes separated by semicolons; the tests wrap it with
    // ZeString::FromUTF8 and print it in their traces.
    const char* text;
};

// Shared by three tests below. Two of them leave out an entry by its exact text "noise", and one
// also treats texts starting with "convonoise" apart, so a new entry that draws from the clock
// under another spelling needs those conditions widened too.
const KindCase kKinds[] = {
    {"fdn(6)[a;d;l(-3)]"},
    {"xfdn[a]"},
    {"fdn(1)"},
    {"xfdn(16)"},
    {"circularcomb[a;d;lc(0.5);l]"},
    {"cc[a;l]"},
    {"xcircularcomb[d;a;l;l]"},
    {"xc[]"},
    {"circularallpass[a;l;d;l]"},
    {"ca[a;swap]"},
    {"serialtapfb(0.5;20;0.3)[a;d;l]"},
    {"stfb(c)[a;l]"},
    {"stfb[]"},
    {"level(-6)"},
    {"l(in)"},
    {"levelc(0.5)"},
    {"lc"},
    {"swap"},
    {"mono"},
    {"lrtoms;mstolr"},
    {"widening(1)"},
    {"widening"},
    {"filter(1000;LowPass;0.7)"},
    {"f"},
    {"filterl(1;1)"},
    {"fl"},
    {"filterh(1;1)"},
    {"fh"},
    {"filtera(500)"},
    {"fa"},
    {"filteramod(2;1;0.5;300;2)"},
    {"fam"},
    {"crossover(24;200;2000)[l;a;d]"},
    {"cross[l;l]"},
    {"crossoverlp(24;256)[l;a]"},
    {"crosslp[l;l;l]"},
    {"tremolo(0.7;5)"},
    {"tremolo"},
    {"vibrato(2;1)"},
    {"v"},
    {"pitch(1024;7;0;1)"},
    {"pitch"},
    {"freqshift(1000;100)"},
    {"freqshift"},
    {"spectral(1024;0.01;0.01)"},
    {"spectral"},
    {"transient(0.5;0.1;0.02;1)"},
    {"transient"},
    {"noise"},
    {"convonoise(0;0.2)"},
    {"convonoise"},
    {"autopan(0.8;2)"},
    {"autopan"},
    {"sat(0.5;3)"},
    {"saturation"},
    {"p[fdn(4);cc[a;l];stfb[a;l]]"},
};

// The seed is fixed, so two builds of one text draw the same values. Both shelves are on because a
// shelf leaf with its shelf disabled merely copies, and filterl and filterh would then run no
// filter.
ZeAlgorithmNetworkSettings AlgorithmKindsSettings(int32_t channels, double rate)
{
    ZeAlgorithmNetworkSettings s;
    s.channels = channels;
    s.sampleRate = rate;
    s.reverbTime = 0.3;
    s.size = 4;
    s.seed = 77;
    s.lowShelf = true;
    s.highShelf = true;
    s.lowShelfGain = -3.0;
    s.highShelfGain = -6.0;
    return s;
}

// A reproducible test signal: a decaying chirp with a burst of noise, different per channel.
std::vector<std::vector<float>> Signal(int32_t channels, int32_t samples, double rate)
{
    std::vector<std::vector<float>> x(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(samples)));
    // Declared outside the channel loop: each channel continues the sequence where the last one
    // stopped, which is what makes the noise differ per channel.
    uint32_t state = 12345;
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t k = 0; k < samples; ++k)
        {
            // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same
            // with every compiler.
            state = state * 1664525u + 1013904223u;
            const double t = k / rate;
            // The upper 24 bits divided by 2^24 lie in [0, 1), so the noise lies in [-0.5, 0.5). A
            // state of 0x80000000 gives 8388608 / 16777216 - 0.5 = 0.
            const double noise = k < 2000 ? (static_cast<double>(state >> 8) / 16777216.0 - 0.5) : 0.0;
            // The phase is 2 pi (200 + 300c + 2000t)t, so the momentary frequency is its
            // derivative, 200 + 300c + 4000t: channel 0 climbs from 200 Hz to 4200 Hz within one
            // second. Tone and noise together stay within about 1 in magnitude.
            x[static_cast<size_t>(c)][static_cast<size_t>(k)] = static_cast<float>(
                0.5 * std::sin(6.283185307179586 * (200.0 + 300.0 * c + 2000.0 * t) * t) * std::exp(-3.0 * t) + noise);
        }
    return x;
}

// Runs a network over the signal in blocks (in place); returns the output.
std::vector<std::vector<float>> RunNetwork(ZeAlgorithmNetwork& network, std::vector<std::vector<float>> x,
                                           int32_t block)
{
    // Needs at least one channel, since the length is read from x[0]. x is passed by value, so the
    // in-place run overwrites a copy of its own.
    const int32_t channels = static_cast<int32_t>(x.size());
    const int32_t samples = static_cast<int32_t>(x[0].size());
    std::vector<float*> pointers(static_cast<size_t>(channels));
    for (int32_t done = 0; done < samples; done += block)
    {
        // The last block takes what is left: 44100 samples in blocks of 480 are 91 full blocks and
        // one of 420.
        const int32_t n = std::min(block, samples - done);
        for (int32_t c = 0; c < channels; ++c)
            pointers[static_cast<size_t>(c)] = x[static_cast<size_t>(c)].data() + done;
        // Input and output are the same pointers, so each node has to cope with having its input
        // overwritten as it writes.
        network.Process(pointers.data(), pointers.data(), n);
    }
    return x;
}

// Flush-to-zero and denormals-are-zero, as the processing thread sets them.
class FlushToZero
{
public:
    // The register is read before it is changed, so that the destructor can put back exactly what
    // the thread had.
    FlushToZero()
        : m_saved(_mm_getcsr())
    {
        // Bit 0x8000 flushes denormal results to zero and 0x0040 reads denormal operands as zero.
        // The OR keeps the rounding mode and exception masks. The register belongs to the thread,
        // so only code on this thread is affected.
        _mm_setcsr(m_saved | 0x8040u);
    }
    // Runs on early returns as well, so a failing ASSERT does not leave the mode set for the tests
    // that follow.
    ~FlushToZero() { _mm_setcsr(m_saved); }

private:
    unsigned m_saved;
};

} // namespace

// Each text is built anew for three channel counts and two rates, six networks in all, and each
// gets one second of signal. The checks are loose on purpose of range: finite samples and no
// runaway, not particular values.
TEST(ZeAlgorithmKinds, EveryKeywordParsesAndRunsCleanly)
{
    FlushToZero ftz;
    for (const KindCase& k : kKinds)
    {
        for (const int32_t channels : {1, 2, 6})
            for (const double rate : {44100.0, 96000.0})
            {
                SCOPED_TRACE(testing::Message() << k.text << " channels " << channels << " rate " << rate);
                ZeAlgorithmNetwork network;
                // An exception becomes a failure that carries the trace's text, channels and rate.
                // Being an ASSERT, it ends the whole test, so later kinds are not tried.
                ASSERT_NO_THROW(network.Build(ZeString::FromUTF8(k.text), AlgorithmKindsSettings(channels, rate)));
                ASSERT_NE(network.GetRoot(), nullptr);
                const int32_t samples = static_cast<int32_t>(rate);
                const auto y = RunNetwork(network, Signal(channels, samples, rate), 480);
                size_t bad = 0;
                double energy = 0.0;
                for (const auto& channel : y)
                    for (const float v : channel)
                    {
                        // The finite check is needed beside the limit, because a comparison with
                        // NaN is false and would let it pass. The limit of 1e4 is far above an
                        // input of about 1 and catches feedback that grows.
                        if (!std::isfinite(v) || std::fabs(v) > 1e4f)
                            ++bad;
                        energy += static_cast<double>(v) * v;
                    }
                EXPECT_EQ(bad, 0u);
                EXPECT_TRUE(std::isfinite(energy));
            }
    }
}

TEST(ZeAlgorithmKinds, SameSettingsGiveTheSameOutputBitForBit)
{
    // Every kind but noise, which seeds itself from the clock when it is made.
    for (const KindCase& k : kKinds)
    {
        // Converted to std::string so that the characters are compared; == on the two pointers
        // would compare addresses.
        if (std::string(k.text) == "noise")
            continue;
        SCOPED_TRACE(k.text);
        std::vector<std::vector<std::vector<float>>> results;
        // The same size twice: the loop makes two separate networks with identical runs. Varying
        // the block size is left to the next test.
        for (const int32_t block : {64, 64})
        {
            // Set before each Build; otherwise the second network would start from whatever shared
            // random state the first one left.
            ZeGlobalRandom::SetState(424242);
            ZeAlgorithmNetwork network;
            network.Build(ZeString::FromUTF8(k.text), AlgorithmKindsSettings(2, 48000.0));
            results.push_back(RunNetwork(network, Signal(2, 24000, 48000.0), block));
        }
        // Vector equality has no tolerance, and a NaN in either run fails it because NaN is
        // unequal to itself.
        EXPECT_TRUE(results[0] == results[1]) << "two runs differ";
    }
}

TEST(ZeAlgorithmKinds, OneSampleAtATimeGivesTheBlocksBitForBit)
{
    // Blocks of one sample, of 128 and of an odd 100 give the same bits for every kind but noise,
    // which seeds itself from the clock when it is made, and convonoise, whose partitioned
    // convolution follows the block size and so rounds differently: it stays within float rounding.
    for (const KindCase& k : kKinds)
    {
        const std::string text = k.text;
        if (text == "noise")
            continue;
        SCOPED_TRACE(text);
        std::vector<std::vector<std::vector<float>>> results;
        // The order fixes the indexes used below: results[1], the blocks of 128, is the reference
        // for results[0] and results[2]. With 12000 samples, 128 leaves a last block of 96 while
        // 100 divides evenly.
        for (const int32_t block : {1, 128, 100})
        {
            ZeGlobalRandom::SetState(424242);
            ZeAlgorithmNetwork network;
            network.Build(ZeString::FromUTF8(k.text), AlgorithmKindsSettings(2, 48000.0));
            results.push_back(RunNetwork(network, Signal(2, 12000, 48000.0), block));
        }
        // rfind with position 0 can match only at the start, so this is a prefix test that takes
        // "convonoise" with and without parameters.
        if (text.rfind("convonoise", 0) == 0)
        {
            for (const size_t other : {size_t{0}, size_t{2}})
                for (size_t c = 0; c < 2; ++c)
                {
                    double peak = 0.0;
                    double difference = 0.0;
                    for (size_t i = 0; i < results[1][c].size(); ++i)
                    {
                        peak = std::max(peak, std::fabs(static_cast<double>(results[1][c][i])));
                        difference = std::max(difference,
                                              std::fabs(static_cast<double>(results[other][c][i]) - results[1][c][i]));
                    }
                    // Without this, an output of pure zeros would pass the next check as 0 <= 0.
                    EXPECT_GT(peak, 0.0);
                    // The tolerance scales with the reference: a peak of 0.5 allows a difference
                    // of 5e-6.
                    EXPECT_LE(difference, 1e-5 * peak) << "blocks " << other << " channel " << c;
                }
            continue;
        }
        EXPECT_TRUE(results[0] == results[1]) << "one sample at a time differs from blocks of 128";
        EXPECT_TRUE(results[2] == results[1]) << "blocks of 100 differ from blocks of 128";
    }
}

TEST(ZeAlgorithmKinds, NonFiniteParametersGiveFiniteSamples)
{
    // "nan", "inf" and numbers beyond the doubles read as no number, so the nodes' ranges hold.
    FlushToZero ftz;
    for (const char* text : {"fam(nan;nan;nan)", "sat(inf)", "sat(1e999)", "fam(inf;-inf;1e999)", "comb(nan;nan)",
                             "f(nan;inf)", "tremolo(nan;inf)", "delay(inf)", "l(nan)"})
    {
        SCOPED_TRACE(text);
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(text), AlgorithmKindsSettings(2, 48000.0));
        const auto y = RunNetwork(network, Signal(2, 4096, 48000.0), 512);
        size_t finite = 0;
        for (const auto& channel : y)
            for (const float v : channel)
                finite += std::isfinite(v) ? 1 : 0;
        // Counting the finite samples, rather than the bad ones, also fails when a channel or part
        // of the length is lost: 2 x 4096 = 8192 are required.
        EXPECT_EQ(finite, 2u * 4096u);
    }
}

TEST(ZeAlgorithmKinds, SeededBurstsKeepTheirBits)
{
    // A seeded noise burst over a tone, then silence, through one network at 48 kHz with the
    // shared random state seeded: the kinds' vector steps (spectral powers and polar bins,
    // transient gains, decay gains, the containers' sums and gains, the rings' scalings) give these
    // bits on every processor.
    struct Case
    {
        const char* text;
        // Expected digest of all 19200 output samples, the left channel followed by the right.
        const char* digest;
    };
    const Case cases[] = {
        {"spectral(512;0.002;0.001)", "4f179020f97db95b"},
        {"transient(0.6;0.02;0.01)", "5e336fa243ccbb2e"},
        {"fdn(4)", "7e38db05cb51c1d2"},
        {"p[comb;allpass;d]", "9d5db75658bb87c9"},
        {"pw(0.5;-0.7)[comb;allpass]", "86fe841605a28b1c"},
        {"st[comb;allpass]", "ae8c53f8be315385"},
        {"stfb(0.5;20;0.3)[a;d;l]", "d47a6180f771a2a1"},
        {"cc[a;l;d]", "36f74d5bcbff0460"},
        {"level(-6);lc(0.5)", "dcada258a1ad093a"},
        {"tremolo(0.5;3)", "7d97afbec9d78213"},
        {"vibrato(2;5)", "14231be62caeb093"},
        {"autopan(0.7;1)", "094f1776eb99bb8f"},
        {"freqshift(1000;50)", "bc313185406e4dd0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Written out here instead of taken from the helper above: the digests hold for exactly
        // these values, with size 2, seed 5 and no shelf switched on.
        ZeAlgorithmNetworkSettings s;
        s.channels = 2;
        s.sampleRate = 48000.0;
        s.reverbTime = 0.3;
        s.size = 2;
        s.seed = 5;
        ZeGlobalRandom::SetState(11);
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(c.text), s);
        std::vector<float> left(9600, 0.0f), right(9600, 0.0f);
        uint32_t seed = 12345u;
        // The burst fills 3000 of 9600 samples; the other 6600 stay zero, so the digest also
        // covers the tail.
        for (size_t k = 0; k < 3000; ++k)
        {
            seed = seed * 1664525u + 1013904223u;
            // A 24-bit integer fits a float exactly, so the conversion does not round. The noise
            // lies in [-0.125, 0.125) and enters the two channels with opposite signs.
            const float noise = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.25f;
            left[k] = static_cast<float>(std::sin(0.05 * static_cast<double>(k))) * 0.5f + noise;
            right[k] = static_cast<float>(std::sin(0.03 * static_cast<double>(k))) * 0.5f - noise;
        }
        // Seeded a second time so that what Process draws does not depend on how many values Build
        // took.
        ZeGlobalRandom::SetState(11);
        float* io[2] = {left.data(), right.data()};
        network.Process(io, io, static_cast<int32_t>(left.size()));
        std::vector<float> both(left);
        both.insert(both.end(), right.begin(), right.end());
        EXPECT_EQ(ZeTestFloatDigest(both.data(), both.size()), c.digest);
    }
}
