// Tests of the two-input mixes: evaluation order, aliasing and tier agreement.
#include "kernels/ZeMixKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

TEST(ZeMixKernelsTest, SecondProductRoundedFirstFused)
{
    const float a = 0.1f, b = 0.7f, g1 = 3.0f, g2 = 0.3f;
    const float expected = std::fma(g1, a, g2 * b);
    for (int32_t count : {1, 9, 40})
    {
        SCOPED_TRACE(count);
        std::vector<float> in1(count, a), in2(count, b), out(count);
        mixFloat(out.data(), in1.data(), in2.data(), count, g1, g2);
        EXPECT_EQ(out, std::vector<float>(count, expected));
        std::vector<float> acc(count, 1.0f);
        mixAddFloat(acc.data(), in1.data(), in2.data(), count, g1, g2);
        EXPECT_EQ(acc, std::vector<float>(count, expected + 1.0f));
        mixInPlaceFloat(in1.data(), in2.data(), count, g1, g2);
        EXPECT_EQ(in1, out);
        std::vector<float> gains1(count, g1), gains2(count, g2), io(count, a);
        mixWithGainArraysInPlaceFloat(io.data(), in2.data(), count, gains1.data(), gains2.data());
        EXPECT_EQ(io, out);
    }
}

TEST(ZeMixKernelsTest, Crossfade)
{
    const std::vector<float> x{1, 2, 3}, y{4, 5, 6};
    struct Case
    {
        const char* name;
        float f;
        std::vector<float> expected;
    };
    const Case cases[] = {{"f 0 copies in1", 0.0f, x}, {"f 1 copies in2", 1.0f, y}, {"half", 0.5f, {2.5f, 3.5f, 4.5f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> out = y; // written over the second input
        mixFloat(out.data(), x.data(), out.data(), 3, 1.0f - c.f, c.f);
        EXPECT_EQ(out, c.expected);
    }
    std::vector<float> acc{1, 1};
    const std::vector<float> inf{std::numeric_limits<float>::infinity(), 2};
    mixAddFloat(acc.data(), inf.data(), inf.data(), 2, 0.0f, 0.0f);
    EXPECT_TRUE(std::isnan(acc[0]));
    EXPECT_EQ(acc[1], 1.0f);
}

TEST(ZeMixKernelsTest, EveryTierComputesTheSameBits)
{
    ZeExpectSameOnEveryTier(mixFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<float> a = ZeKernelBuffer<float>(r, n), b = ZeKernelBuffer<float>(r, n),
                                                   out = ZeKernelBuffer<float>(r, n);
                                e(out.data(), a.data(), b.data(), n, 0.3f, -1.7f);
                                e(a.data(), a.data(), b.data(), n, 0.3f, -1.7f);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                bytes.Add(a);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(mixAddDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<double> a = ZeKernelBuffer<double>(r, n), b = ZeKernelBuffer<double>(r, n),
                                                    acc = ZeKernelBuffer<double>(r, n);
                                e(acc.data(), a.data(), b.data(), n, 0.3, -1.7);
                                ZeKernelBytes bytes;
                                bytes.Add(acc);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(mixAddFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<float> a = ZeKernelBuffer<float>(r, n), b = ZeKernelBuffer<float>(r, n),
                                                   acc = ZeKernelBuffer<float>(r, n);
                                e(acc.data(), a.data(), b.data(), n, 0.3f, -1.7f);
                                ZeKernelBytes bytes;
                                bytes.Add(acc);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(mixWithGainArraysFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<float> a = ZeKernelBuffer<float>(r, n), b = ZeKernelBuffer<float>(r, n),
                                                   g1 = ZeKernelBuffer<float>(r, n), g2 = ZeKernelBuffer<float>(r, n),
                                                   out = ZeKernelBuffer<float>(r, n);
                                e(out.data(), a.data(), b.data(), n, g1.data(), g2.data());
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(mixWithGainArraysInPlaceDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<double> a = ZeKernelBuffer<double>(r, n), b = ZeKernelBuffer<double>(r, n),
                                                    g1 = ZeKernelBuffer<double>(r, n),
                                                    g2 = ZeKernelBuffer<double>(r, n);
                                e(a.data(), b.data(), n, g1.data(), g2.data());
                                ZeKernelBytes bytes;
                                bytes.Add(a);
                                return bytes;
                            });
}
