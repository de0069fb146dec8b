// Tests of the gain ramps, fades, constant offsets and the harmonic shaper.
#include "dsp/ZeGainRamps.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

TEST(ZeGainRampsTest, GainRampWorkedValues)
{
    float data[4] = {1, 1, 1, 1};
    EXPECT_DOUBLE_EQ(ApplyGainRamp(data, data, 4, 0.0, 0.25), 1.0);
    const float expected[4] = {0, 0.25f, 0.5f, 0.75f};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(data[i], expected[i]);

    // Gain 1 in place: untouched (a NaN stays, no multiply happened); a tiny step is a constant.
    float same[2] = {NAN, 3};
    EXPECT_EQ(ApplyGainRamp(same, same, 2, 1.0, 0.0), 1.0);
    EXPECT_TRUE(std::isnan(same[0]));
    float src[2] = {2, 4}, dst[2] = {0, 0};
    EXPECT_EQ(ApplyGainRamp(dst, src, 2, 0.5, 1e-11), 0.5);
    EXPECT_EQ(dst[0], 1.0f);
    EXPECT_EQ(dst[1], 2.0f);
    EXPECT_EQ(ApplyGainRamp(dst, src, 2, 1.0, 0.0), 1.0);
    EXPECT_EQ(dst[1], 4.0f);
}

TEST(ZeGainRampsTest, LinearRampReachesBothEnds)
{
    float one[1] = {2};
    ApplyLinearRamp(one, 1, 5.0, 0.5);
    EXPECT_EQ(one[0], 1.0f);
    std::vector<float> data(5, 1.0f);
    ApplyLinearRamp(data.data(), 5, 1.0, 0.0);
    EXPECT_FLOAT_EQ(data[0], 1.0f);
    EXPECT_FLOAT_EQ(data[2], 0.5f);
    EXPECT_NEAR(data[4], 0.0f, 1e-7);
}

TEST(ZeGainRampsTest, FadeAcrossTheBlockEdges)
{
    struct Case
    {
        const char* name;
        int32_t start, end;
        float startGain, endGain, amount;
        std::vector<std::pair<int32_t, float>> expected; // (index, gain)
    } cases[] = {
        {"starts before the block", -50, 50, 0, 1, 1, {{0, 0.5f}, {25, 0.75f}, {50, 1.0f}, {51, 1.0f}, {99, 1.0f}}},
        {"after the block, half amount", 200, 300, 0.2f, 1, 0.5f, {{0, 0.6f}, {99, 0.6f}}},
        {"before the block", -300, -200, 0, 0.4f, 1, {{0, 0.4f}, {99, 0.4f}}},
        {"end equals start", 10, 10, 0, 0, 1, {{0, 1.0f}, {50, 1.0f}}},
        {"no amount", 10, 20, 0, 0, 0, {{15, 1.0f}}},
        {"inside", 10, 20, 0.5f, 0.0f, 1, {{0, 0.5f}, {9, 0.5f}, {10, 0.5f}, {15, 0.25f}, {20, 0.0f}, {99, 0.0f}}},
        {"past the end", 90, 110, 1, 0, 1, {{89, 1.0f}, {90, 1.0f}, {99, 0.55f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> data(100, 1.0f);
        ApplyFade(data.data(), 100, c.start, c.startGain, c.end, c.endGain, c.amount);
        for (auto [index, gain] : c.expected)
            EXPECT_NEAR(data[static_cast<size_t>(index)], gain, 1e-6) << index;
    }
}

TEST(ZeGainRampsTest, AddConstant)
{
    float in[3] = {1, 2, 3}, out[3] = {};
    AddConstant(out, in, 3, 0.5f);
    EXPECT_EQ(out[2], 3.5f);
    AddConstant(in, in, 0, 9.0f);
    EXPECT_EQ(in[0], 1.0f);
}

TEST(ZeGainRampsTest, HarmonicShaperAgainstChebyshevPolynomials)
{
    {
        const double c[6] = {2, 1, 0, 0, 0, 0};
        float data[3] = {0.25f, -3, 1};
        ApplyHarmonicShaper(c, data, 3);
        EXPECT_EQ(data[0], 0.5f);
        EXPECT_EQ(data[1], -6.0f); // the first harmonic is not clamped
    }
    {
        const double c[6] = {1, 0, 1, 0, 0, 0};
        float data[2] = {0, 1};
        ApplyHarmonicShaper(c, data, 2);
        EXPECT_EQ(data[0], 0.0f);
        EXPECT_EQ(data[1], 2.0f);
    }
    // All five harmonics over a long block (more than one scratch chunk), against the closed forms
    // T_k(cos t) = cos(k t).
    const double c[6] = {1.5, 0.5, 0.3, -0.2, 0.1, 0.05};
    std::vector<float> data(1500);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    const std::vector<float> in = data;
    ApplyHarmonicShaper(c, data.data(), static_cast<int32_t>(data.size()));
    for (size_t i = 0; i < data.size(); ++i)
    {
        const double x0 = 1.5 * in[i];
        const double t = std::acos(std::clamp(x0, -1.0, 1.0));
        const double expected = 0.5 * x0 + 0.3 * (std::cos(2 * t) + 1) - 0.2 * std::cos(3 * t) +
                                0.1 * (std::cos(4 * t) - 1) + 0.05 * std::cos(5 * t);
        ASSERT_NEAR(data[i], expected, 1e-5) << i;
    }
    // The first order alone multiplies by the single-precision product of the float coefficients:
    // float(0.1) · float(0.3) lies one unit in the last place above the double product rounded.
    {
        const double first[6] = {0.1, 0.3, 0, 0, 0, 0};
        float one[2] = {1.0f, -2.0f};
        ApplyHarmonicShaper(first, one, 2);
        EXPECT_EQ(one[0], 0x1.eb852p-6f);
        EXPECT_NE(one[0], static_cast<float>(0.1 * 0.3));
        EXPECT_EQ(one[1], -2.0f * (0.1f * 0.3f));
    }
    // No coefficient: silence.
    const double none[6] = {1, 0, 0, 0, 0, 0};
    ApplyHarmonicShaper(none, data.data(), 4);
    EXPECT_EQ(data[3], 0.0f);
}
