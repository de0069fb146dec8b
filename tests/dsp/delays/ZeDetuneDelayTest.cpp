// Tests of ZeDetuneDelay: per-channel values, the delay slopes, silence, the first block, small
// widths and the dry low band.
#include "dsp/delays/ZeDetuneDelay.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr double kDetuneDelayPi = 3.14159265358979323846;

ZeDetuneDelay Detuner(double detune, double split = 0.0)
{
    ZeDetuneDelay d;
    d.detune = detune;
    d.span = 0.5;
    d.delayScale = 0.5;
    d.start = 0.2;
    d.splitFrequency = split;
    d.SetFormat(48000, 2);
    return d;
}

} // namespace

TEST(ZeDetuneDelayTest, DetuneSetsTheDelaySlope)
{
    for (double detune : {0.0, 1.0})
    {
        ZeDetuneDelay d = Detuner(detune);
        EXPECT_EQ(d.maximumDelay, 9600);
        EXPECT_FLOAT_EQ(d.crossfadeStep, static_cast<float>(100.0 / 48000));
        for (int32_t k = 0; k < 2; ++k)
            EXPECT_NEAR(d.rates[k] * d.widths[k], detune == 0 ? 0.001 : 0.02, 1e-12);
    }
    ZeDetuneDelay d = Detuner(0.0);
    const double D = (0.4 * 0.5 + 0.1) * 9600;
    EXPECT_NEAR(d.minimumDelays[0], 0.2 * D, 1e-9);
    EXPECT_NEAR(d.widths[0], (0.9 * 0.5 + 0.1) * D, 1e-9);
    // A negative spread starts above the base and falls towards it.
    d.startSpread = -0.1;
    d.UpdateChannels();
    EXPECT_NEAR(d.minimumDelays[0], 0.3 * D, 1e-9);
    EXPECT_NEAR(d.minimumDelays[1], 0.2 * D, 1e-9);
}

TEST(ZeDetuneDelayTest, SilenceNeverResetsAndTheFirstBlockRunsNoCrossfade)
{
    ZeDetuneDelay d = Detuner(1.0);
    ZeDetuneDelayState state;
    state.Prepare(d);
    EXPECT_EQ(state.voices[0].size, 16384);
    EXPECT_EQ(state.voices[0].previousOutput, 1.0f);
    std::vector<float> l(4096, 0.0f), r(4096, 0.0f);
    const float* in[2] = {l.data(), r.data()};
    std::vector<float> ol(4096), orr(4096);
    float* out[2] = {ol.data(), orr.data()};
    double expected = 0;
    for (int32_t block = 0; block < 30; ++block)
    {
        d.Process(state, in, out, 4096);
        for (int32_t i = 0; i < 4096; ++i)
            expected += d.rates[0];
        expected -= std::floor(expected);
        EXPECT_EQ(state.voices[0].crossfade, 1.0f);
    }
    // The phase only wrapped: it equals the sum of its advances modulo 1.
    EXPECT_NEAR(state.voices[0].phase, expected, 1e-6);
    for (float v : ol)
        EXPECT_EQ(v, 0.0f);
}

TEST(ZeDetuneDelayTest, ChannelZeroShrinksItsDelayAndChannelOneGrowsIt)
{
    // A sine through the detuner: channel 0 comes out higher, channel 1 lower. Counting upward zero
    // crossings over a stretch without resets shows the 2 % shift.
    ZeDetuneDelay d = Detuner(1.0);
    ZeDetuneDelayState state;
    state.Prepare(d);
    const int32_t n = 12000;
    std::vector<float> x(n);
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(std::sin(2 * kDetuneDelayPi * 500 * i / 48000));
    const float* in[2] = {x.data(), x.data()};
    std::vector<float> a(n), b(n);
    float* out[2] = {a.data(), b.data()};
    d.Process(state, in, out, n);
    auto crossings = [](const std::vector<float>& y, int32_t from, int32_t to)
    {
        int32_t c = 0;
        for (int32_t i = from + 1; i < to; ++i)
            c += (y[i - 1] < 0 && y[i] >= 0) ? 1 : 0;
        return c;
    };
    // 500 Hz over 9600 samples is 100 cycles; 2 % up and down gives 102 and 98.
    EXPECT_NEAR(crossings(a, 2400, 12000), 102, 1);
    EXPECT_NEAR(crossings(b, 2400, 12000), 98, 1);
}

TEST(ZeDetuneDelayTest, TinyWidthReadsAtDelayOne)
{
    ZeDetuneDelay d = Detuner(0.0);
    d.start = 0.0;
    d.span = -1.0 / 9.0;  // a span of 0: the width is the 1e-10 floor above the lowest delay
    d.SetFormat(2000, 2); // a maximum delay of 400: the lowest delay is 0.4
    EXPECT_NEAR(d.minimumDelays[0] + d.widths[0], 0.4, 1e-9);
    ZeDetuneDelayState state;
    state.Prepare(d);
    std::vector<float> x(64);
    for (int32_t i = 0; i < 64; ++i)
        x[i] = static_cast<float>(i + 1);
    const float* in[2] = {x.data(), x.data()};
    std::vector<float> a(64), b(64);
    float* out[2] = {a.data(), b.data()};
    d.Process(state, in, out, 64);
    // The cubic reader is centred two samples further back: delay 1 reads the sample three back.
    for (int32_t i = 3; i < 64; ++i)
        EXPECT_NEAR(a[i], x[i - 3], 1e-5) << i;
}

TEST(ZeDetuneDelayTest, SplitPassesTheLowBandUnchanged)
{
    ZeDetuneDelay d = Detuner(1.0, 200.0);
    EXPECT_TRUE(d.split);
    ZeDetuneDelayState state;
    state.Prepare(d);
    const int32_t n = 4096;
    std::vector<float> x(n);
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(std::sin(2 * kDetuneDelayPi * 30 * i / 48000));
    const float* in[2] = {x.data(), x.data()};
    std::vector<float> a(n), b(n);
    float* out[2] = {a.data(), b.data()};
    d.Process(state, in, out, n);
    // Reference: band 0 of the same crossover alone.
    ZeCrossoverState reference;
    reference.SetBandCount(2);
    std::vector<float> low(n), high(n);
    d.crossover.ProcessBand(reference, 0, x.data(), low.data(), n);
    d.crossover.ProcessBand(reference, 1, x.data(), high.data(), n);
    // Before the delayed high band arrives the output is the low band exactly.
    for (int32_t i = 0; i < 200; ++i)
        ASSERT_EQ(a[i], low[i]) << i;
    EXPECT_FALSE(Detuner(1.0, 20.00001).split);
}

TEST(ZeDetuneDelayTest, InPlaceAndBlockSizesGiveTheSameOutput)
{
    const int32_t n = 3000;
    std::vector<float> x(n), y(n);
    for (int32_t i = 0; i < n; ++i)
    {
        x[i] = static_cast<float>(std::sin(0.03 * i) + 0.2 * std::sin(0.31 * i));
        y[i] = static_cast<float>(std::cos(0.05 * i));
    }
    ZeDetuneDelay d = Detuner(0.7, 150.0);
    d.interpolation = true;
    ZeDetuneDelayState whole, pieces;
    whole.Prepare(d);
    pieces.Prepare(d);
    std::vector<float> l = x, r = y;
    float* both[2] = {l.data(), r.data()};
    d.Process(whole, both, both, n);
    std::vector<float> a(n), b(n);
    for (int32_t start = 0; start < n; start += 700)
    {
        const int32_t count = std::min(700, n - start);
        const float* in[2] = {x.data() + start, y.data() + start};
        float* out[2] = {a.data() + start, b.data() + start};
        d.Process(pieces, in, out, count);
    }
    EXPECT_EQ(l, a);
    EXPECT_EQ(r, b);
}
