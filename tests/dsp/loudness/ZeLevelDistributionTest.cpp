// Tests of the level-distribution analysis: counting, the curve and its dynamic range, storage and the
// compressor settings derived from it.
#include "dsp/loudness/ZeLevelDistribution.h"

#include "core/ZeException.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZePowerKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "tests/support/ZeKernelTiers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

TEST(ZeLevelDistributionTest, CountsLevelsAtTheirNearestDecibel)
{
    ZeLevelDistribution d;
    const float levels[] = {-80.4f, 0.4f, -80.6f, 0.6f, -150.0f, -20.2f, -19.8f, -20.0f};
    d.Accumulate(levels, 8);
    EXPECT_EQ(d.counts[0], 1);
    EXPECT_EQ(d.counts[80], 1);
    EXPECT_EQ(d.counts[60], 3);
    int32_t total = 0;
    for (int32_t c : d.counts)
        total += c;
    EXPECT_EQ(total, 5);

    // Process measures the summed power of the channels in dB: two channels of 0.1 give -17 dB.
    ZeLevelDistribution p;
    std::vector<float> a(100, 0.1f), b(100, -0.1f), silent(100, 0.0f);
    float* two[2] = {a.data(), b.data()};
    p.Process(two, 100, 2);
    EXPECT_EQ(p.counts[80 - 17], 100);
    float* quiet[1] = {silent.data()};
    p.Process(quiet, 100, 1);
    EXPECT_EQ(p.counts[0], 0);
}

TEST(ZeLevelDistributionTest, CurveAndDynamicRange)
{
    struct Case
    {
        const char* name;
        double dynamicLevel;
        bool triangle; // rises from bin 40 to 60, falls to 80; else a flat distribution
        double lower, upper;
    } cases[] = {
        {"triangle at 0.5", 0.5, true, -30, -10},
        {"every bin at 0", 0.0, true, -80, 0},
        {"flat at 0.5", 0.5, false, -80, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeLevelDistributionAnalyzer analyzer;
        ZeLevelDistribution d;
        analyzer.AddDistribution(&d);
        analyzer.dynamicLevel = c.dynamicLevel;
        for (int32_t k = 0; k < 81; ++k)
        {
            if (!c.triangle)
                d.counts[k] = 50;
            else if (k >= 40 && k <= 60)
                d.counts[k] = (k - 40) * 100 / 20;
            else if (k > 60)
                d.counts[k] = (80 - k) * 100 / 20;
        }
        double curve[83];
        d.ComputeCurve(curve);
        EXPECT_NEAR(curve[81], c.lower, 1e-9);
        EXPECT_NEAR(curve[82], c.upper, 1e-9);
        if (c.triangle)
        {
            EXPECT_DOUBLE_EQ(curve[60], 1.0);
        }
    }
    // The logarithmic scale maps e^-5 .. 1 to 0 .. 1.
    ZeLevelDistribution log;
    log.logarithmic = true;
    log.counts[10] = 1000;
    log.counts[20] = 100;
    double curve[83];
    log.ComputeCurve(curve);
    EXPECT_DOUBLE_EQ(curve[10], 1.0);
    EXPECT_NEAR(curve[20], (std::log(0.1) + 5) * 0.2, 1e-12);
    EXPECT_EQ(curve[30], 0.0);
}

TEST(ZeLevelDistributionTest, AutoCompress)
{
    ZeLevelDistributionAnalyzer analyzer;
    ZeLevelDistribution d;
    analyzer.AddDistribution(&d);
    struct Received
    {
        int calls = 0;
        ZeLevelCompression last;
    } received;
    ZeEventReceiver owner;
    analyzer.compression.AddHandler(&owner,
                                    [&](ZeLevelCompression& c)
                                    {
                                        ++received.calls;
                                        received.last = c;
                                    });

    // Without a valid analysis (no level counted twice) the system's message.
    d.counts[50] = 1;
    try
    {
        analyzer.AutoCompress();
        FAIL() << "expected the analysis message";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("You have to generate a proper analysis for this function to work."));
    }
    EXPECT_EQ(received.calls, 0);

    // A measured range of -29 .. -7 dB and a requested 11 dB: threshold -29, ratio 2.
    for (int32_t k = 51; k <= 73; ++k)
        d.counts[k] = 10;
    d.counts[50] = 0;
    d.counts[51] = 0;
    d.counts[73] = 0;
    // Bins 52..72 hold 10: with the dynamic level 0.5 the crossings sit half a bin outside.
    analyzer.requestedRange = 11;
    analyzer.AutoCompress();
    ASSERT_EQ(received.calls, 1);
    EXPECT_NEAR(received.last.thresholdDb, -28.5, 1e-9);
    EXPECT_NEAR(received.last.ratio, 21.0 / 11, 1e-9);
    analyzer.requestedRange = 0.2; // below 1 dB counts as 1 dB
    analyzer.AutoCompress();
    EXPECT_NEAR(received.last.ratio, 21.0, 1e-9);
}

TEST(ZeLevelDistributionTest, StoreAndProcessGates)
{
    ZeLevelDistributionAnalyzer analyzer;
    ZeLevelDistribution a, b;
    analyzer.AddDistribution(&a);
    analyzer.AddDistribution(&b);
    {
        ZeXMLElement e(ZeString("A"));
        ZeStoreContext save{ZeStoreContext::kSaving, &e};
        analyzer.Store(save);
        EXPECT_EQ(e.GetAttributeCount(), 0);
        EXPECT_NE(e.FindSubItem(ZeString("Graph1")), nullptr);
    }
    analyzer.enabled = true;
    analyzer.primary = 1;
    analyzer.requestedRange = 9;
    b.counts[7] = 123456;
    b.count = 4;
    b.logarithmic = true;
    ZeXMLElement e(ZeString("A"));
    ZeStoreContext save{ZeStoreContext::kSaving, &e};
    analyzer.Store(save);

    ZeLevelDistributionAnalyzer loaded;
    ZeLevelDistribution la, lb;
    loaded.AddDistribution(&la);
    loaded.AddDistribution(&lb);
    ZeStoreContext load{0, &e};
    loaded.Store(load);
    EXPECT_TRUE(loaded.enabled);
    EXPECT_EQ(loaded.primary, 1);
    EXPECT_DOUBLE_EQ(loaded.requestedRange, 9);
    EXPECT_DOUBLE_EQ(loaded.dynamicLevel, 0.5);
    EXPECT_EQ(lb.counts[7], 123456);
    EXPECT_EQ(lb.count, 4);
    EXPECT_TRUE(lb.logarithmic);

    // A short stored value leaves the remaining counts zero.
    ZeXMLElement shortState(ZeString("State"));
    const uint8_t bytes[8] = {5, 0, 0, 0, 6, 0, 0, 0};
    shortState.SetBuffer(bytes, 8, false);
    ZeStoreContext loadShort{0, &shortState};
    lb.Store(loadShort);
    EXPECT_EQ(lb.counts[0], 5);
    EXPECT_EQ(lb.counts[1], 6);
    EXPECT_EQ(lb.counts[7], 0);

    // Process runs only when enabled and not busy; SetFormat marks the primary distribution.
    loaded.SetFormat(0, 48000);
    EXPECT_DOUBLE_EQ(lb.viewOpacity, 1.0);
    EXPECT_DOUBLE_EQ(la.viewOpacity, 0.2);
    std::vector<float> x(10, 0.5f);
    float* in[1] = {x.data()};
    loaded.Reset();
    loaded.busy = true;
    loaded.Process(in, 10, 1);
    EXPECT_EQ(la.counts[74], 0);
    loaded.busy = false;
    loaded.Process(in, 10, 1);
    EXPECT_EQ(la.counts[74], 10);
    loaded.ProcessUnlocked(in, 10, 1);
    EXPECT_EQ(la.counts[74], 20);
}

// Stored counts come from a file: a damaged one is never negative, and a count at the top of the int
// range stops there when the analysis adds to it, so the curve stays a curve.
TEST(ZeLevelDistributionTest, DamagedStoredCountsStayCountsAndTheCurveStaysFinite)
{
    struct Case
    {
        const char* name;
        uint32_t stored;
        int32_t loaded;
        int32_t afterOneMore;
    };
    const Case cases[] = {
        {"plain", 1000, 1000, 1001},
        {"minus one", 0xFFFFFFFFu, 0, 1},
        {"smallest int", 0x80000000u, 0, 1},
        {"largest int", 0x7FFFFFFFu, 0x7FFFFFFF, 0x7FFFFFFF},
        {"one below the largest", 0x7FFFFFFEu, 0x7FFFFFFE, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Bin 40 holds the damaged count, bin 41 a plain one.
        uint8_t bytes[81 * 4] = {};
        for (int32_t b = 0; b < 4; ++b)
        {
            bytes[40 * 4 + b] = static_cast<uint8_t>(c.stored >> (8 * b));
            bytes[41 * 4 + b] = static_cast<uint8_t>(500u >> (8 * b));
        }
        ZeXMLElement state(ZeString("State"));
        state.SetBuffer(bytes, sizeof bytes, false);
        state.SetAttribute(ZeHashedString("Logarithmic"), ZeVariant(true));
        ZeLevelDistribution d;
        ZeStoreContext load{0, &state};
        d.Store(load);
        EXPECT_EQ(d.counts[40], c.loaded);
        EXPECT_EQ(d.counts[41], 500);

        const float level = -40.0f;
        d.Accumulate(&level, 1);
        EXPECT_EQ(d.counts[40], c.afterOneMore);

        double curve[83];
        d.ComputeCurve(curve);
        for (int32_t k = 0; k < 81; ++k)
        {
            ASSERT_TRUE(std::isfinite(curve[k])) << k;
            EXPECT_GE(curve[k], 0.0) << k;
            EXPECT_LE(curve[k], 1.0) << k;
        }
    }
}

namespace
{
/// Seeded channels whose levels spread over the whole scale (-100 dB to 0 dB), with a silent stretch.
std::vector<std::vector<float>> SpreadLevels(int32_t channels, int32_t n)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> sign(-1.0f, 1.0f), decades(-5.0f, 0.0f);
    std::vector<std::vector<float>> x(channels, std::vector<float>(n));
    for (auto& channel : x)
        for (float& v : channel)
            v = sign(rng) * std::pow(10.0f, decades(rng));
    std::fill(x[0].begin(), x[0].begin() + 50, 0.0f);
    return x;
}
} // namespace

// The levels and the curve follow the vector kernels step by step: the squares summed channel by
// channel, floored at 1e-15, the logarithm times 10 / ln 10; then the counts as doubles over their
// largest, and their logarithms. The reference runs each kernel copy this processor has.
TEST(ZeLevelDistributionTest, LevelsAndCurveFollowTheKernelsOnEveryTier)
{
    constexpr int32_t n = 4099;
    for (const int32_t channels : {1, 2, 3})
    {
        SCOPED_TRACE(channels);
        const auto x = SpreadLevels(channels, n);
        std::vector<float*> inputs;
        for (const auto& channel : x)
            inputs.push_back(const_cast<float*>(channel.data()));
        ZeLevelDistribution measured;
        measured.logarithmic = true;
        measured.Process(inputs.data(), n, channels);
        double curve[ZeLevelDistribution::kCurveSize];
        measured.ComputeCurve(curve);
        for (const KernelTier tier : {KernelTier::Base, KernelTier::AVX2})
        {
            if (!ZeTierRuns(tier))
                continue;
            SCOPED_TRACE(static_cast<int>(tier));
            std::vector<float> w(n), square(n);
            squareFloat.TierEntry(tier)(w.data(), inputs[0], n);
            for (int32_t c = 1; c < channels; ++c)
            {
                squareFloat.TierEntry(tier)(square.data(), inputs[c], n);
                addToFloat.TierEntry(tier)(w.data(), square.data(), n);
            }
            for (float& v : w)
                v = std::max(v, 1e-15f);
            logFloat.TierEntry(tier)(w.data(), w.data(), n);
            scaleConvertFloatToFloat.TierEntry(tier)(w.data(), w.data(), n, 4.3429446f);
            ZeLevelDistribution reference;
            reference.Accumulate(w.data(), n);
            EXPECT_TRUE(std::equal(std::begin(reference.counts), std::end(reference.counts), measured.counts));

            double c[81], largest = 0;
            for (int32_t k = 0; k < 81; ++k)
                largest = std::max(largest, c[k] = measured.counts[k]);
            for (double& v : c)
                v *= 1.0 / largest;
            logDouble.TierEntry(tier)(c, c, 81);
            for (int32_t k = 0; k < 81; ++k)
            {
                const double expected = std::min(1.0, std::max(0.0, (c[k] + 5.0) * 0.2));
                EXPECT_EQ(std::memcmp(&curve[k], &expected, sizeof expected), 0) << k;
            }
        }
        // Against the C library's logarithm the curve moves by rounding only: the two logarithms may
        // differ in their last bit, which the offset by 5 can carry into two units of the last place.
        double largest = 0;
        for (int32_t v : measured.counts)
            largest = std::max(largest, static_cast<double>(v));
        for (int32_t k = 0; k < 81; ++k)
            EXPECT_NEAR(curve[k],
                        std::min(1.0, std::max(0.0, (std::log(measured.counts[k] * (1.0 / largest)) + 5.0) * 0.2)),
                        0x1p-52)
                << k;
        // The silent stretch counts nowhere; every other sample lies between -100 dB and +5 dB.
        EXPECT_GT(measured.counts[80 - 10], 0);
    }
}
