// Tests of ZeLatticeFilter: order 0, short blocks, untouched leading samples and the round trip.
#include "dsp/filters/ZeLatticeFilter.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

// Runs blocks in place through Analyze, which replaces samples by prediction errors, and
// Synthesize, which undoes it with the same coefficients. A default filter has order 0 and leaves
// the block as it is.
TEST(ZeLatticeFilterTest, OrderZeroAndShortBlocks)
{
    ZeLatticeFilter f;
    std::vector<float> x = {1, 2, 3};
    f.Analyze(x.data(), 3);
    f.Synthesize(x.data(), 3);
    EXPECT_EQ(x, (std::vector<float>{1, 2, 3}));

    const float k[3] = {0.5f, -0.25f, 0.1f};
    f.order = 3;
    f.coefficients = k;
    // With order 3, a block of only 3 samples is expected to come back as zeros.
    f.Analyze(x.data(), 3);
    EXPECT_EQ(x, (std::vector<float>{0, 0, 0}));
}

TEST(ZeLatticeFilterTest, AnalysisGivesThePredictionErrorAndSynthesisReturnsTheBlock)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int32_t order : {1, 2, 5, 16})
    {
        SCOPED_TRACE(order);
        std::vector<float> k(order);
        // Keeping every coefficient below 1 in magnitude keeps the recursive synthesis stable, so
        // rounding errors die out instead of growing over 300 samples.
        for (float& c : k)
            c = 0.9f * value(random);
        ZeLatticeFilter f;
        f.order = order;
        f.coefficients = k.data();
        std::vector<float> x(300);
        for (float& v : x)
            v = value(random);
        std::vector<float> y = x;
        f.Analyze(y.data(), 300);
        EXPECT_EQ(y[0], x[0]);
        // One stage: the error is x[n] + k x[n - 1].
        if (order == 1)
        {
            EXPECT_FLOAT_EQ(y[5], x[5] + k[0] * x[4]);
        }
        f.Synthesize(y.data(), 300);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(y[i], x[i], 1e-4) << "sample " << i;
    }
}
