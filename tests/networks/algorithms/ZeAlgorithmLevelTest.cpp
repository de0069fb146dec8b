// The level, channel and stereo leaves, the biquad leaves and the crossover containers.
#include "networks/algorithms/ZeAlgorithmLevel.h"

#include "dsp/filters/ZeBiquad.h"
#include "networks/algorithms/ZeAlgorithmFilter.h"
#include "networks/algorithms/ZeAlgorithmNetwork.h"
#include "networks/algorithms/ZeAlgorithmParser.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// Everything not set here keeps the structure's default. The filter test relies on that: a shelf
// leaf built from these settings is disabled.
ZeAlgorithmNetworkSettings AlgorithmLevelSettings(int32_t channels, double rate = 48000.0)
{
    ZeAlgorithmNetworkSettings s;
    s.channels = channels;
    s.sampleRate = rate;
    s.seed = 5;
    return s;
}

using Channels = std::vector<std::vector<float>>;

// Runs a text over the given channels, separate buffers or in place.
Channels RunText(const char* text, Channels x, bool inPlace, double rate = 48000.0)
{
    const int32_t channels = static_cast<int32_t>(x.size());
    ZeAlgorithmNetwork network;
    network.Build(ZeString::FromUTF8(text), AlgorithmLevelSettings(channels, rate));
    // In place, y starts as a copy of the input and serves as both sides; otherwise y starts as
    // zeros, so a node that forgets to write its output shows up as silence.
    Channels y = inPlace ? x : Channels(x.size(), std::vector<float>(x[0].size(), 0.0f));
    std::vector<float*> in(x.size()), out(x.size());
    for (size_t c = 0; c < x.size(); ++c)
    {
        in[c] = inPlace ? y[c].data() : x[c].data();
        out[c] = y[c].data();
    }
    // The whole signal goes through in a single call, so block boundaries play no part in these
    // tests.
    network.Process(in.data(), out.data(), static_cast<int32_t>(x[0].size()));
    return y;
}

// Straight lines that differ per channel, so exchanged or mixed channels are visible. Channel 0
// runs 0.1, 0.11, 0.12 and so on, channel 1 falls from 0.2 as 0.19, 0.18, and channel 2 rises from
// 0.3.
Channels Ramp(int32_t channels, int32_t samples)
{
    Channels x(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(samples)));
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t k = 0; k < samples; ++k)
            x[static_cast<size_t>(c)][static_cast<size_t>(k)] =
                static_cast<float>((c + 1) * 0.1 + k * 0.01 * (c % 2 ? -1 : 1));
    return x;
}

} // namespace

TEST(ZeAlgorithmLevel, GainsAndSources)
{
    auto root = std::unique_ptr<ZeAlgorithmNode>(ZeAlgorithmParser::Parse(ZeString::FromUTF8("level(-6)"), 1));
    // A plain number is in decibels: 10^(-6/20) = 0.5012. The levelc texts below take a linear
    // factor instead.
    EXPECT_NEAR(static_cast<ZeAlgorithmLevel*>(root.get())->GetGain(), 0.5012, 1e-4);
    for (const char* text : {"level(IN)", "l(out)", "level(in;3)", "lc(3)", "levelc(-0.25)"})
    {
        SCOPED_TRACE(text);
        auto node = std::unique_ptr<ZeAlgorithmNode>(ZeAlgorithmParser::Parse(ZeString::FromUTF8(text), 1));
        // Prepare reports how many list values the node will take, as coefficients, gains and
        // delays in that order.
        int32_t counts[3] = {0, 0, 0};
        node->Prepare(AlgorithmLevelSettings(1), counts);
        const auto* level = static_cast<ZeAlgorithmLevel*>(node.get());
        const std::string t = text;
        if (t == "level(IN)")
        {
            // The source word is read without regard to case and asks for one value of the
            // coefficient list.
            EXPECT_EQ(counts[0], 1);
        }
        if (t == "l(out)")
        {
            // The out source draws from the gain list instead, hence the second counter.
            EXPECT_EQ(counts[1], 1);
        }
        if (t == "level(in;3)")
        {
            // With a source word first, the 3 after it is not taken as a gain; the gain stays 1
            // until a list value replaces it.
            EXPECT_FLOAT_EQ(level->GetGain(), 1.0f);
        }
        if (t == "lc(3)")
        {
            // Linear factors are limited to 1 at the top, so 3 becomes 1.
            EXPECT_FLOAT_EQ(level->GetGain(), 1.0f);
        }
        if (t == "levelc(-0.25)")
        {
            // A negative linear factor is kept as it is, which turns the phase over.
            EXPECT_FLOAT_EQ(level->GetGain(), -0.25f);
        }
    }
    // A gain within 1e-10 of 1 only copies: the output is the input bit for bit.
    const Channels x = Ramp(1, 50);
    EXPECT_EQ(RunText("lc(1)", x, false), x);
}

// Both buffer layouts are run because a node that writes one channel before reading the other
// would work with separate buffers and fail in place.
TEST(ZeAlgorithmChannels, SwapMonoMidSideAndWidening)
{
    for (const bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace ? "in place" : "separate");
        const Channels x = Ramp(3, 20);
        // Three channels show that only the first pair is exchanged and the third passes through.
        const Channels swapped = RunText("swap", x, inPlace);
        EXPECT_EQ(swapped[0], x[1]);
        EXPECT_EQ(swapped[1], x[0]);
        EXPECT_EQ(swapped[2], x[2]);

        const Channels mono =
            RunText("mono", Channels{std::vector<float>(8, 1.0f), std::vector<float>(8, 3.0f)}, inPlace);
        // The mean of 1 and 3, written to both channels; these values are exact in float, so
        // equality holds.
        EXPECT_EQ(mono[0], std::vector<float>(8, 2.0f));
        EXPECT_EQ(mono[1], std::vector<float>(8, 2.0f));

        const Channels stereo = Ramp(2, 64);
        // With M = (L + R) / 2 and S = (L - R) / 2, the way back is L = M + S and R = M - S.
        // Rounding in the halves and sums is why a tolerance is used.
        const Channels back = RunText("lrtoms;mstolr", stereo, inPlace);
        for (size_t c = 0; c < 2; ++c)
            for (size_t k = 0; k < 64; ++k)
                EXPECT_NEAR(back[c][k], stereo[c][k], 1e-6f);
        const Channels ms = RunText("lrtoms", stereo, inPlace);
        EXPECT_FLOAT_EQ(ms[0][5], (stereo[0][5] + stereo[1][5]) * 0.5f);
        EXPECT_FLOAT_EQ(ms[1][5], (stereo[0][5] - stereo[1][5]) * 0.5f);

        EXPECT_EQ(RunText("widening(0)", stereo, inPlace), stereo);       // w = 1
        const Channels narrow = RunText("widening(-1)", stereo, inPlace); // w = 0
        for (size_t k = 0; k < 64; ++k)
        {
            // At width 0 both outputs carry the sum scaled by 1 / sqrt(2): 0.1 and 0.2 give 0.2121
            // on each side.
            const float mid = (stereo[0][k] + stereo[1][k]) * 0.70710677f;
            EXPECT_NEAR(narrow[0][k], mid, 1e-6f);
            EXPECT_NEAR(narrow[1][k], mid, 1e-6f);
        }
    }
    // One channel: the channel nodes copy and set no flag.
    const Channels one = Ramp(1, 16);
    for (const char* text : {"swap", "mono", "lrtoms", "mstolr", "widening(2)", "autopan(1)"})
        EXPECT_EQ(RunText(text, one, false), one) << text;
}

TEST(ZeAlgorithmChannels, AutoPanMovesTheLeftChannelAcross)
{
    // Depth 1 at a quarter period of the sine: m = 1 moves all of L into R.
    const double rate = 48000.0;
    const int32_t quarter = 12000; // 1 Hz
    // One sample more than a quarter period, so that index 12000, where the 1 Hz sine reaches its
    // top, exists.
    Channels x(2, std::vector<float>(static_cast<size_t>(quarter) + 1));
    for (int32_t k = 0; k <= quarter; ++k)
    {
        x[0][static_cast<size_t>(k)] = 1.0f;
        x[1][static_cast<size_t>(k)] = 0.5f;
    }
    const Channels y = RunText("autopan(1;1)", x, false, rate);
    EXPECT_NEAR(y[0][static_cast<size_t>(quarter)], 0.0f, 1e-4f);
    // The right channel keeps its own 0.5 and gains the full 1.0 of the left, 1.5 in all.
    EXPECT_NEAR(y[1][static_cast<size_t>(quarter)], 1.5f, 1e-4f);
    // The sine starts at 0, so nothing has moved at the first sample.
    EXPECT_FLOAT_EQ(y[0][0], 1.0f);
    EXPECT_EQ(RunText("autopan(0;1)", x, false, rate), x);
}

TEST(ZeAlgorithmFilters, ParametersClampsAndShelves)
{
    struct Case
    {
        const char* text;
        // Index the node stores for the type word; the last row shows that "f" without parameters
        // means type 6 at 8000 Hz.
        int32_t type;
        double frequency;
    };
    // Type words are matched regardless of case. A frequency above the range is pulled down to
    // 0.499 of the rate, so 30000 becomes 23952 at 48 kHz.
    const Case cases[] = {{"filter(1000;highpass;0.7;0)", 5, 1000.0},
                          {"filter(1000;LowPass2)", 0, 1000.0},
                          {"filter(30000;notch)", 9, 0.499 * 48000.0},
                          {"f", 6, 8000.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(c.text), AlgorithmLevelSettings(1));
        auto* filter = dynamic_cast<ZeAlgorithmFilter*>(network.GetRoot());
        // A null pointer here means that the parser produced another class, so the test stops
        // before using it.
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->GetType(), c.type);
        EXPECT_DOUBLE_EQ(filter->GetSection(0).frequency, c.frequency);
    }
    // Disabled shelves copy; enabled ones never go below 20 Hz.
    const Channels x = Ramp(1, 32);
    EXPECT_EQ(RunText("fl(2;1)", x, false), x);
    ZeAlgorithmNetworkSettings s = AlgorithmLevelSettings(1);
    s.lowShelf = true;
    // The base frequency lies just 5 Hz above the floor, and the loop varies the seed to try
    // different draws against that floor.
    s.lowShelfFrequency = 25.0;
    s.lowShelfGain = -6.0;
    for (int32_t run = 0; run < 20; ++run)
    {
        s.seed = run;
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8("filterl(3)"), s);
        auto* shelf = dynamic_cast<ZeAlgorithmFilterBase*>(network.GetRoot());
        ASSERT_TRUE(shelf->IsEnabled());
        EXPECT_GE(shelf->GetSection(0).frequency, 20.0);
    }
}

TEST(ZeAlgorithmFilters, ModulatedAllpassIsLimitedBelowNyquist)
{
    ZeAlgorithmNetwork network;
    network.Build(ZeString::FromUTF8("fam(0;0;1;5000)"), AlgorithmLevelSettings(1, 8000.0));
    auto* node = dynamic_cast<ZeAlgorithmFilterAMod*>(network.GetRoot());
    ASSERT_NE(node, nullptr);
    std::vector<float> x(64, 0.5f);
    float* io[1] = {x.data()};
    network.Process(io, io, 64);
    // The requested 5000 Hz lies above the Nyquist frequency of 4000. The limit is 0.49999 of the
    // rate: 8000 x 0.49999 = 3999.92. It is read after Process, once the modulation has set the
    // section.
    EXPECT_NEAR(node->GetSection(0).frequency, 3999.92, 1e-9);
}

// A rate too large for its phase step to be a number still gives a sound: the output never turns
// into NaN for good.
TEST(ZeAlgorithmFilters, ModulatedAllpassStaysFiniteAtAnyGivenRate)
{
    // Multiplying by 2 pi takes these rates out of the double range: 3e307 becomes about 1.88e308,
    // past the largest double of about 1.80e308. The last text is an ordinary rate for comparison.
    for (const char* text : {"fam(1;1;1e308)", "fam(1;1;-1e308)", "fam(1;1;3e307;500)", "fam(1;1;1)"})
    {
        SCOPED_TRACE(text);
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(text), AlgorithmLevelSettings(1, 48000.0));
        std::vector<float> x(256);
        for (size_t k = 0; k < x.size(); ++k)
            x[k] = k % 7 == 0 ? 0.5f : -0.25f;
        float* io[1] = {x.data()};
        network.Process(io, io, 256);
        // The second call starts from the state the first one left and takes its output as input,
        // so a NaN that had settled in the phase or the filter memory would still be there.
        network.Process(io, io, 256);
        for (float v : x)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(ZeAlgorithmCrossovers, DefaultPointsModesAndBandSums)
{
    {
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8("cross[l;l;l;l]"), AlgorithmLevelSettings(1));
        auto* cross = dynamic_cast<ZeAlgorithmCrossover*>(network.GetRoot());
        ASSERT_NE(cross, nullptr);
        // Without given points, four bands divide 20 Hz to 20 kHz evenly on a logarithmic scale:
        // 20 x 1000^(i/4) gives about 112, 632 and 3557 Hz.
        EXPECT_NEAR(cross->GetFrequency(0), 20.0 * std::pow(1000.0, 0.25), 1e-6);
        EXPECT_NEAR(cross->GetFrequency(1), 20.0 * std::pow(1000.0, 0.5), 1e-6);
        EXPECT_NEAR(cross->GetFrequency(2), 20.0 * std::pow(1000.0, 0.75), 1e-6);
        // Four bands have three points; asking for one beyond them gives -1.
        EXPECT_EQ(cross->GetFrequency(3), -1.0);
    }
    {
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8("cross(24;100)[l;l;l]"), AlgorithmLevelSettings(1));
        auto* cross = dynamic_cast<ZeAlgorithmCrossover*>(network.GetRoot());
        // Only the first point is given, so the second is placed halfway in log10 between 100 Hz
        // and 20 kHz: sqrt(100 x 20000), about 1414 Hz.
        EXPECT_NEAR(cross->GetFrequency(1), std::pow(10.0, (2.0 + 4.301029995663981) / 2.0), 1e-6);
    }
    struct Mode
    {
        const char* text;
        int32_t mode;
    };
    // The four cases agree with slope / 6 - 1, limited to 7: 24 gives 3 and 500 ends at the top.
    for (const Mode& m : {Mode{"cross(6)", 0}, Mode{"cross(18)", 2}, Mode{"cross(24)", 3}, Mode{"cross(500)", 7}})
    {
        auto root = std::unique_ptr<ZeAlgorithmNode>(ZeAlgorithmParser::Parse(ZeString::FromUTF8(m.text), 1));
        EXPECT_EQ(static_cast<ZeAlgorithmCrossover*>(root.get())->GetMode(), m.mode) << m.text;
    }
    // Linkwitz-Riley bands through pass-through children sum to an allpass of the input: an impulse
    // keeps its energy. The linear-phase bands sum to the input delayed by the latency.
    const int32_t n = 1 << 15;
    Channels impulse(1, std::vector<float>(static_cast<size_t>(n), 0.0f));
    impulse[0][0] = 1.0f;
    for (const bool inPlace : {false, true})
    {
        // lc(1) copies exactly, so the output is the bare sum of the three bands and the check
        // concerns the split alone.
        const Channels y = RunText("cross(24;300;3000)[lc(1);lc(1);lc(1)]", impulse, inPlace);
        double energy = 0.0;
        for (float v : y[0])
            energy += static_cast<double>(v) * v;
        // An allpass has magnitude 1 at every frequency, so by Parseval the squared samples still
        // add up to 1; the buffer of 32768 samples leaves the tail room to die out.
        EXPECT_NEAR(energy, 1.0, 1e-3);
    }
    {
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8("crosslp(24;512;300;3000)[lc(1);lc(1);lc(1)]"), AlgorithmLevelSettings(1));
        const int32_t latency = network.GetRoot()->GetDelay(0);
        ASSERT_GT(latency, 0);
        // Long enough for the response on both sides of the delayed impulse, plus a margin; a
        // delay of 512 would give 6144 samples.
        std::vector<float> x(static_cast<size_t>(4 * latency + 4096), 0.0f);
        x[0] = 1.0f;
        float* io[1] = {x.data()};
        network.Process(io, io, static_cast<int32_t>(x.size()));
        EXPECT_NEAR(x[static_cast<size_t>(latency)], 1.0f, 0.02f);
        double rest = 0.0;
        for (size_t k = 0; k < x.size(); ++k)
            if (static_cast<int32_t>(k) != latency)
                rest += static_cast<double>(x[k]) * x[k];
        // Together with the peak check this says the sum is one delayed impulse: the energy
        // outside that sample stays below a thousandth of the input's.
        EXPECT_LT(rest, 1e-3);
    }
    // One band: the child alone; none: a copy.
    const Channels x = Ramp(2, 40);
    // With a single child there is nothing to split, so the given 1000 Hz point has no effect on
    // the samples.
    EXPECT_EQ(RunText("cross(24;1000)[lc(1)]", x, false), x);
    EXPECT_EQ(RunText("crosslp", x, false), x);
}
