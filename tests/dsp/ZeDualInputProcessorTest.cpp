// Tests of ZeDualInputProcessor: the eight types on seeded signals against direct references of their
// formulas, the mixing rules and the chunked mix ramp.
#include "dsp/ZeDualInputProcessor.h"

#include "dsp/dynamics/ZeSideChainFilter.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

std::vector<float> Noise(int32_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = value(random);
    return x;
}

// Runs one channel through a processor set up for the type; returns the new carrier.
std::vector<float> RunType(int32_t type, std::vector<float> a, std::vector<float> b, double mix, double depth,
                           int32_t maxDelay = 50, double value = 0.0, bool quality = false)
{
    ZeDualInputProcessor p;
    p.Setup(1, value, type, maxDelay, quality);
    float* pa[1] = {a.data()};
    float* pb[1] = {b.data()};
    p.Process(pa, pb, static_cast<int32_t>(b.size()), mix, 0.0, false, depth, 0.0, false);
    return b;
}

float At(const std::vector<float>& x, int64_t i)
{
    return i >= 0 && i < static_cast<int64_t>(x.size()) ? x[i] : 0.0f;
}

// Catmull-Rom interpolation of x at the fractional index t.
double CubicAt(const std::vector<float>& x, double t)
{
    const int64_t k = static_cast<int64_t>(std::floor(t));
    const double f = t - k;
    const double y0 = At(x, k - 1), y1 = At(x, k), y2 = At(x, k + 1), y3 = At(x, k + 2);
    return y1 + 0.5 * f * (y2 - y0 + f * (2 * y0 - 5 * y1 + 4 * y2 - y3 + f * (3 * (y1 - y2) + y3 - y0)));
}

} // namespace

TEST(ZeDualInputProcessorTest, PlainMixingRules)
{
    const std::vector<float> a = Noise(300, 1), b = Noise(300, 2);
    struct Case
    {
        const char* name;
        double mix;
        double wet, dry;
    };
    const Case cases[] = {{"dry", 0.0, 0, 1},    {"add", 1.0, 1, 1},          {"replace", 2.0, 1, 0},
                          {"half", 0.5, 0.5, 1}, {"mostly wet", 1.5, 1, 0.5}, {"subtract", -1.0, -1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> out = RunType(0, a, b, c.mix, 0.0);
        for (size_t i = 0; i < b.size(); ++i)
            ASSERT_NEAR(out[i], c.wet * a[i] + c.dry * b[i], 1e-6);
    }
}

TEST(ZeDualInputProcessorTest, EachTypeMatchesItsFormula)
{
    const int32_t n = 3000;
    const std::vector<float> a = Noise(n, 3), b = Noise(n, 4);
    const int32_t maxDelay = 40;
    const double depth = 0.6;
    // Type 3: ring modulation; 5: maximum.
    {
        const std::vector<float> out = RunType(3, a, b, 2.0, 0.0);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_FLOAT_EQ(out[i], a[i] * b[i]);
        const std::vector<float> out5 = RunType(5, a, b, 2.0, 0.0);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_FLOAT_EQ(out5[i], std::max(a[i], b[i]));
    }
    // Types 1 and 2: b read back depth x maxDelay x (1 - m) or 2 x depth x maxDelay x |m| samples
    // behind the origin, one sample behind the newest.
    for (int32_t type : {1, 2})
    {
        SCOPED_TRACE(type);
        std::vector<float> m = a;
        for (float& v : m)
            v *= 1.5f; // beyond full scale: the processor clamps it
        const std::vector<float> out = RunType(type, m, b, 2.0, depth, maxDelay);
        for (int32_t i = 0; i < n; ++i)
        {
            const double c = std::clamp(m[i], -1.0f, 1.0f);
            const double delay = type == 1 ? depth * maxDelay * (1 - c) : 2 * depth * maxDelay * std::abs(c);
            ASSERT_NEAR(out[i], CubicAt(b, i - 1 - delay), 1e-5) << i;
        }
    }
    // Type 4: single sideband, I_a Q_b + Q_a I_b through the two branches of the network.
    {
        ZeBiquad network[8];
        ZeSideChainFilter::SetupThreePhaseNetwork(network);
        auto branch = [&](const std::vector<float>& x, int32_t first)
        {
            std::vector<float> y = x;
            for (int32_t k = first; k < 8; k += 2)
            {
                double state[4] = {};
                network[k].Process(state, y.data(), y.data(), n);
            }
            return y;
        };
        const std::vector<float> ia = branch(a, 0), qa = branch(a, 1), ib = branch(b, 0), qb = branch(b, 1);
        const std::vector<float> out = RunType(4, a, b, 2.0, 0.0);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(out[i], ia[i] * qb[i] + qa[i] * ib[i], 1e-4) << i;
    }
    // Type 6: the sliding dot product of |a| and b over L = 1 + trunc(depth x value x 200 / 44100).
    {
        const double value = 44100.0;
        const int32_t L = 1 + static_cast<int32_t>(depth * value * 200 / 44100);
        ASSERT_EQ(L, 121);
        const std::vector<float> out = RunType(6, a, b, 2.0, depth, 0, value);
        for (int32_t i = 0; i < n; ++i)
        {
            double dot = 0;
            for (int32_t j = 0; j < L; ++j)
                dot += std::abs(At(a, i - j)) * At(b, i - j);
            ASSERT_NEAR(out[i], dot / 11.0, 1e-4) << i;
        }
        const std::vector<float> silent = RunType(6, a, b, 2.0, 0.0, 0, value);
        EXPECT_EQ(silent, std::vector<float>(n, 0.0f));
    }
    // Type 7: a delayed by the count of samples from a's last upward crossing to b's.
    {
        const std::vector<float> out = RunType(7, a, b, 2.0, 0.0, maxDelay);
        float previousA = 0, previousB = 0;
        double counter = 0, delay = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            if (previousA < 0 && a[i] >= 0)
                counter = 0;
            else if (previousB < 0 && b[i] >= 0)
                delay = std::max(counter, -2.0 * maxDelay);
            else
                counter -= 1;
            previousA = a[i];
            previousB = b[i];
            ASSERT_FLOAT_EQ(out[i], At(a, i + static_cast<int64_t>(delay))) << i;
        }
    }
}

TEST(ZeDualInputProcessorTest, ConstantModulatorOfOneReadsAtTheOrigin)
{
    const std::vector<float> b = Noise(500, 5);
    for (double depth : {0.0, 0.4, 1.0})
        for (bool quality : {false, true})
        {
            const std::vector<float> out = RunType(1, std::vector<float>(500, 1.0f), b, 2.0, depth, 30, 0.0, quality);
            const int32_t lag = quality ? 19 : 2;
            for (int32_t i = 0; i < 500; ++i)
                ASSERT_NEAR(out[i], At(b, i + 1 - lag), 1e-6) << i;
        }
}

TEST(ZeDualInputProcessorTest, MixAdvancesPerChunkOrPerSample)
{
    const int32_t n = 2500;
    const std::vector<float> a = Noise(n, 6), b = Noise(n, 7);
    const double mix0 = 0.2, step = 0.0004;
    for (bool ramp : {false, true})
    {
        SCOPED_TRACE(ramp);
        ZeDualInputProcessor p;
        p.Setup(1, 0.0, 3, 0, false);
        std::vector<float> ca = a, cb = b;
        float* pa[1] = {ca.data()};
        float* pb[1] = {cb.data()};
        p.Process(pa, pb, n, mix0, step, ramp, 0.0, 0.0, false);
        for (int32_t i = 0; i < n; ++i)
        {
            // Chunks of 1024, 1024 and 452: without the ramp the mix holds within a chunk.
            const double m = ramp ? mix0 + step * i : mix0 + step * (i / 1024 * 1024);
            const double expected = std::clamp(m, -1.0, 1.0) * a[i] * b[i] + std::min(1.0, 2.0 - std::abs(m)) * b[i];
            ASSERT_NEAR(cb[i], expected, 1e-5) << i;
        }
    }
}

// Type 6 with a window of 121 samples: each output is the windows' dot product through the kernel
// (float products, double lane sums), and its bits are stored (a digest of the bytes
// of the 300 outputs). Against the plain sum of double products, 152 of them move, by 6e-8 at most.
TEST(ZeDualInputProcessorTest, SlidingDotProductKeepsItsBits)
{
    const std::vector<float> a = Noise(300, 1), b = Noise(300, 2);
    const std::vector<float> out = RunType(6, a, b, 2.0, 0.6, 0, 44100.0);
    EXPECT_EQ(ZeTestFloatDigest(out.data(), out.size()), "3de1eb6412d3a32e");
}
