// The stereo band weights: their values, their ramps, and the linear-phase conversion of the
// analog crossover.
#include "hosting/multiband/ZeAudioPluginMB.h"

#include <gtest/gtest.h>

TEST(ZeStereoBandSplitTest, WeightsTable)
{
    struct Case
    {
        const char* name;
        int32_t n;
        std::vector<double> positions;
        bool midSide;
        std::vector<double> first;
        std::vector<double> second;
    };
    const Case cases[] = {
        {"two bands at the middle", 2, {0.5}, false, {2.0 / 3, 1.0 / 3}, {1.0 / 3, 2.0 / 3}},
        {"mid/side halves them", 2, {0.5}, true, {1.0 / 3, 1.0 / 6}, {1.0 / 6, 1.0 / 3}},
        {"one band", 1, {}, false, {1.0}, {1.0}},
        {"one band mid/side", 1, {}, true, {0.5}, {0.5}},
        {"all positions 0", 3, {0.0, 0.0}, false, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.0, 0.0, 1.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeStereoBandSplit split;
        split.SetPositions(c.n, c.positions.data(), c.midSide);
        for (int32_t b = 0; b < c.n; ++b)
        {
            EXPECT_NEAR(split.GetFirstWeight(b), c.first[static_cast<size_t>(b)], 1e-12) << b;
            EXPECT_NEAR(split.GetSecondWeight(b), c.second[static_cast<size_t>(b)], 1e-12) << b;
            EXPECT_FALSE(split.IsRamping(b));
        }
    }
}

TEST(ZeStereoBandSplitTest, SameBandCountRampsFromTheFormerWeights)
{
    ZeStereoBandSplit split;
    const double a[1] = {0.5};
    const double b[1] = {0.0};
    split.SetPositions(2, a, false);
    split.SetPositions(2, b, false);
    EXPECT_TRUE(split.IsRamping(0));
    EXPECT_NEAR(split.GetPreviousFirstWeight(0), 2.0 / 3, 1e-12);
    // Over the block band 0's left weight goes from 2/3 to 1/2.
    std::vector<float> l(4, 1.0f), r(4, 1.0f);
    split.Process(0, l.data(), r.data(), l.data(), r.data(), 4);
    EXPECT_NEAR(l[0], 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(l[3], 2.0f / 3.0f + 3.0f * (0.5f - 2.0f / 3.0f) / 4.0f, 1e-6f);
    EXPECT_FALSE(split.IsRamping(0));
    // Another band count only resizes.
    const double c[2] = {0.2, 0.8};
    split.SetPositions(3, c, false);
    EXPECT_FALSE(split.IsRamping(0));
    EXPECT_EQ(split.GetPreviousFirstWeight(2), 0.0);
}

TEST(ZeStereoBandSplitTest, LinearPhaseBandsOfTheAnalogDesign)
{
    ZeCrossoverFilter design;
    const double frequencies[1] = {1000.0};
    design.Setup(2, frequencies, 48000.0, 3);
    ZeFFTFilterList filters;
    ZeAudioPluginMB::BuildLinearPhaseBands(filters, 2, design, 1000);
    ASSERT_EQ(filters.Count(), 2);
    EXPECT_EQ(filters[0].Kernel().size(), 1024u);
    EXPECT_EQ(filters[0].GetFFTLength(), 2048);
    // Symmetric around the centre, and the two bands add up to an impulse there.
    for (int32_t k = 0; k < 1024; ++k)
    {
        const float sum = filters[0].Kernel()[static_cast<size_t>(k)] + filters[1].Kernel()[static_cast<size_t>(k)];
        EXPECT_NEAR(sum, k == 512 ? 1.0f : 0.0f, 1e-5f) << k;
    }
    for (int32_t k = 1; k < 512; ++k)
        EXPECT_NEAR(filters[0].Kernel()[static_cast<size_t>(512 + k)],
                    filters[0].Kernel()[static_cast<size_t>(512 - k)], 1e-6f);
    // One band leaves the filters as they are.
    ZeFFTFilterList single;
    ZeAudioPluginMB::BuildLinearPhaseBands(single, 1, design, 1000);
    EXPECT_EQ(single.Count(), 0);
    EXPECT_EQ(single.bandCount, 1);
}
