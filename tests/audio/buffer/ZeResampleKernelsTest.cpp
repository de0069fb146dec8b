// Tests of the polyphase resampling kernel: the same bits on every tier, and the stepping through the rows.
#include "audio/buffer/ZeResampleKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

TEST(ZeResampleKernelsTest, EveryTierComputesTheSameBits)
{
    // Rows of whole pairs of groups, of one group more and with a tail of single taps; rates rising
    // (no whole step) and falling (whole steps and a fraction).
    struct Shape
    {
        int32_t rowTaps;
        int64_t stepWhole, stepPhase, phases;
    };
    for (const Shape& shape : {Shape{48, 0, 13, 16}, Shape{96, 2, 5, 7}, Shape{40, 1, 1, 3}, Shape{37, 0, 1, 2}})
    {
        SCOPED_TRACE(shape.rowTaps);
        ZeExpectSameOnEveryTier(resamplePolyphaseFloat,
                                [&shape](auto e, std::mt19937& r, int32_t n)
                                {
                                    const int32_t outputs = std::max(n, 0);
                                    const size_t span =
                                        static_cast<size_t>(outputs * (shape.stepWhole + 1) + shape.rowTaps + 1);
                                    const std::vector<float> in = ZeRandomValues<float>(r, span, 1.0f);
                                    const std::vector<float> weights = ZeRandomValues<float>(
                                        r, static_cast<size_t>(shape.phases * shape.rowTaps), 0.5f);
                                    std::vector<float> out = ZeKernelBuffer<float>(r, n);
                                    e(out.data(), in.data(), n, weights.data(), shape.rowTaps, shape.stepWhole,
                                      shape.stepPhase, shape.phases);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    return bytes;
                                });
    }
}

TEST(ZeResampleKernelsTest, StepsThroughTheRowsWithACarry)
{
    // One-tap rows of weight 1 + phase read back the input sample and the phase of every output:
    // 3 phases stepped by 5/3 samples, i.e. one whole sample and 2 phases.
    std::vector<float> in(32);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 10.0f * static_cast<float>(i);
    std::vector<float> weights(3 * 16, 0.0f);
    for (int p = 0; p < 3; ++p)
        weights[static_cast<size_t>(16 * p)] = 1.0f + 0.25f * static_cast<float>(p);
    std::vector<float> out(6, -1.0f);
    resamplePolyphaseFloat(out.data(), in.data(), 6, weights.data(), 16, 1, 2, 3);
    // Positions 0, 5/3, 10/3, 15/3, 20/3, 25/3: samples 0, 1, 3, 5, 6, 8 at phases 0, 2, 1, 0, 2, 1.
    EXPECT_EQ(out, (std::vector<float>{0.0f, 15.0f, 37.5f, 50.0f, 90.0f, 100.0f}));
}

TEST(ZeResampleKernelsTest, OutputsInBlocksOfEightSumInTheOrderOfSingleOnes)
{
    // 21 outputs: two blocks of eight reduced together (neighbours at the same input position read it
    // once when the rate rises), then five one by one; each must carry the bits of the documented
    // order (two banks of eight lanes, lanes l and l + 4, pairs, pairs of pairs).
    struct Shape
    {
        int32_t rowTaps;
        int64_t stepWhole, stepPhase, phases;
    };
    std::mt19937 random(7);
    for (const Shape& shape :
         {Shape{8, 2, 2, 3}, Shape{40, 2, 2, 3}, Shape{48, 0, 1, 2}, Shape{40, 0, 147, 160}, Shape{40, 0, 1, 3}})
    {
        SCOPED_TRACE(testing::Message() << shape.rowTaps << " " << shape.stepPhase << "/" << shape.phases);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        std::vector<float> in(200), weights(static_cast<size_t>(shape.phases * shape.rowTaps));
        for (float& v : in)
            v = uniform(random);
        for (float& v : weights)
            v = 0.5f * uniform(random);
        std::vector<float> out(21);
        resamplePolyphaseFloat(out.data(), in.data(), 21, weights.data(), shape.rowTaps, shape.stepWhole,
                               shape.stepPhase, shape.phases);
        int64_t whole = 0, phase = 0;
        for (size_t k = 0; k < out.size(); ++k)
        {
            const float* a = in.data() + whole;
            const float* w = weights.data() + phase * shape.rowTaps;
            float sums[8] = {}, more[8] = {};
            int32_t i = 0;
            for (; i + 16 <= shape.rowTaps; i += 16)
                for (int32_t l = 0; l < 8; ++l)
                {
                    sums[l] += a[i + l] * w[i + l];
                    more[l] += a[i + 8 + l] * w[i + 8 + l];
                }
            if (i + 8 <= shape.rowTaps)
                for (int32_t l = 0; l < 8; ++l)
                    sums[l] += a[i + l] * w[i + l];
            for (int32_t l = 0; l < 8; ++l)
                sums[l] += more[l];
            const float expected =
                ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
            EXPECT_EQ(out[k], expected) << k;
            whole += shape.stepWhole;
            phase += shape.stepPhase;
            if (phase >= shape.phases)
            {
                phase -= shape.phases;
                ++whole;
            }
        }
    }
}
