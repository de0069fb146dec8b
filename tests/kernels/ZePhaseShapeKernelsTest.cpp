// Tests of the phase shapes: worked cases, closeness to the curves they follow, symmetry, and tier
// agreement.
#include "kernels/ZePhaseShapeKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using FloatShape = const ZeKernel<void(const float*, float*, int32_t)>;
using DoubleShape = const ZeKernel<void(const double*, double*, int32_t)>;

std::vector<float> Evaluate(FloatShape& shape, std::vector<float> phases)
{
    std::vector<float> out(phases.size());
    shape(phases.data(), out.data(), static_cast<int32_t>(phases.size()));
    return out;
}
} // namespace

TEST(ZePhaseShapeKernelsTest, WorkedCases)
{
    const std::vector<float> sine = Evaluate(evaluateSinePhaseFloat, {0, 0.25f, 0.5f, 0.75f, 1.25f});
    EXPECT_NEAR(sine[0], 0, 3.1e-5);
    EXPECT_NEAR(sine[1], 1, 3.1e-5);
    EXPECT_NEAR(sine[2], 0, 3.1e-5);
    EXPECT_NEAR(sine[3], -1, 3.1e-5);
    EXPECT_EQ(sine[4], sine[1]);
    const std::vector<float> two = Evaluate(evaluateTwoPartialPhaseFloat, {0.25f, 0.75f});
    EXPECT_EQ(two[1], -two[0]);
    const std::vector<float> squared = Evaluate(evaluateSineSquaredPhaseFloat, {0.25f, 0.75f});
    EXPECT_EQ(squared[1], -squared[0]);
    EXPECT_EQ(Evaluate(evaluateSquarePhaseFloat, {0.25f, 0.75f, -0.25f, NAN}), (std::vector<float>{1, -1, 1, 1}));
    const std::vector<float> v = Evaluate(evaluateSkewedVPhaseFloat, {0, 2.0f / 3});
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_NEAR(v[1], -1.0f, 1e-6f);
    EXPECT_EQ(Evaluate(evaluateSawPhaseFloat, {-0.25f, 0}), (std::vector<float>{0.5f, -1}));
    EXPECT_EQ(Evaluate(evaluateTrianglePhaseFloat, {0, 0.25f, 0.75f, 0.5f}), (std::vector<float>{0, 1, -1, 0}));
    const std::vector<float> half = Evaluate(evaluateHalfSinePhaseFloat, {0.25f, 0.75f, 1.25f});
    EXPECT_EQ(half[0], sine[1]);
    EXPECT_EQ(half[1], -1.0f);
    EXPECT_EQ(half[2], sine[1]);
    for (FloatShape* shape : {&evaluateSinePhaseFloat, &evaluateRoundedSquarePhaseFloat, &evaluateTrianglePhaseFloat,
                              &evaluateSawPhaseFloat, &evaluateHalfSinePhaseFloat})
    {
        const std::vector<float> out = Evaluate(*shape, {NAN, INFINITY});
        EXPECT_TRUE(std::isnan(out[0]));
        EXPECT_TRUE(std::isnan(out[1]));
    }
    float untouched = 3;
    const float phase = 0.1f;
    evaluateSineRootPhaseFloat(&phase, &untouched, 0);
    EXPECT_EQ(untouched, 3.0f);
}

// Each polynomial shape against the curve it follows over a whole period, in double.
TEST(ZePhaseShapeKernelsTest, ShapesFollowTheirCurves)
{
    const double pi = 3.14159265358979323846;
    const auto s = [&](double f) { return std::sin(2 * pi * f); };
    struct Case
    {
        const char* name;
        DoubleShape* shape;
        std::function<double(double)> curve;
        double tolerance;
    };
    const Case cases[] = {
        {"sine", &evaluateSinePhaseDouble, s, 3.1e-5},
        {"two partials", &evaluateTwoPartialPhaseDouble, [&](double f) { return (s(f) + s(2 * f)) / 1.7602; }, 2e-3},
        {"sine squared", &evaluateSineSquaredPhaseDouble, [&](double f) { return s(f) * std::fabs(s(f)); }, 2e-3},
        {"saturated", &evaluateSaturatedSinePhaseDouble, [&](double f) { return std::tanh(2 * s(f)) / std::tanh(2.0); },
         5e-3},
        {"rounded square", &evaluateRoundedSquarePhaseDouble,
         [&](double f) { return std::tanh(3 * s(f)) / std::tanh(3.0); }, 5e-3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> phases(1000), out(1000);
        for (int i = 0; i < 1000; ++i)
            phases[i] = i / 1000.0 - 2;
        (*c.shape)(phases.data(), out.data(), 1000);
        for (int i = 0; i < 1000; ++i)
            EXPECT_NEAR(out[i], c.curve(phases[i]), c.tolerance) << phases[i];
    }
    double root, p = 0.25;
    evaluateSineRootPhaseDouble(&p, &root, 1);
    EXPECT_NEAR(root, 1.0, 1e-2);
}

TEST(ZePhaseShapeKernelsTest, EveryTierComputesTheSameBits)
{
    for (FloatShape* shape :
         {&evaluateSinePhaseFloat, &evaluateTwoPartialPhaseFloat, &evaluateThreePartialPhaseFloat,
          &evaluateSineSquaredPhaseFloat, &evaluateSaturatedSinePhaseFloat, &evaluateRoundedSquarePhaseFloat,
          &evaluateTrianglePhaseFloat, &evaluateSineRootPhaseFloat, &evaluateSkewedVPhaseFloat,
          &evaluateHalfSinePhaseFloat, &evaluateSquarePhaseFloat, &evaluateSawPhaseFloat})
        ZeExpectSameOnEveryTier(*shape,
                                [](auto e, std::mt19937& r, int32_t n)
                                {
                                    auto in = ZeKernelBuffer<float>(r, n), out = ZeKernelBuffer<float>(r, n);
                                    e(in.data(), out.data(), n);
                                    e(in.data(), in.data(), n);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    bytes.Add(in);
                                    return bytes;
                                });
    for (DoubleShape* shape :
         {&evaluateSinePhaseDouble, &evaluateTwoPartialPhaseDouble, &evaluateThreePartialPhaseDouble,
          &evaluateSineSquaredPhaseDouble, &evaluateSaturatedSinePhaseDouble, &evaluateRoundedSquarePhaseDouble,
          &evaluateTrianglePhaseDouble, &evaluateSineRootPhaseDouble, &evaluateSkewedVPhaseDouble,
          &evaluateHalfSinePhaseDouble, &evaluateSquarePhaseDouble, &evaluateSawPhaseDouble})
        ZeExpectSameOnEveryTier(*shape,
                                [](auto e, std::mt19937& r, int32_t n)
                                {
                                    auto in = ZeKernelBuffer<double>(r, n), out = ZeKernelBuffer<double>(r, n);
                                    e(in.data(), out.data(), n);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    return bytes;
                                });
}
