// Tests of the phase shapes: worked cases, closeness to the curves they follow, symmetry, and tier
// agreement.
#include "kernels/ZePhaseShapeKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using FloatShape = const ZeKernel<void(const float*, float*, int32_t)>;
using DoubleShape = const ZeKernel<void(const double*, double*, int32_t)>;

// Runs a shape out of place over the whole list and returns one value per phase. Taking the phases
// by value lets callers pass a braced list.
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
    // Phases count in periods, so 1.25 must match 0.25. Both are exact in float and have the same
    // fraction, which is why equality is asked for instead of closeness.
    EXPECT_EQ(sine[4], sine[1]);
    const std::vector<float> two = Evaluate(evaluateTwoPartialPhaseFloat, {0.25f, 0.75f});
    // The second half period must be the exact negative of the first, not merely close to it.
    EXPECT_EQ(two[1], -two[0]);
    const std::vector<float> squared = Evaluate(evaluateSineSquaredPhaseFloat, {0.25f, 0.75f});
    EXPECT_EQ(squared[1], -squared[0]);
    // The square gives +1 for -0.25 although it gives -1 for 0.75, so a negative phase is not
    // expected to act like its wrapped fraction here. The saw below does wrap: -0.25 reads as 0.75
    // and gives 2 * 0.75 - 1 = 0.5.
    EXPECT_EQ(Evaluate(evaluateSquarePhaseFloat, {0.25f, 0.75f, -0.25f, NAN}), (std::vector<float>{1, -1, 1, 1}));
    const std::vector<float> v = Evaluate(evaluateSkewedVPhaseFloat, {0, 2.0f / 3});
    // The V starts at exactly 1 and has its low point at two thirds of the period. 2/3 has no
    // exact float, so that value is compared with a tolerance.
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_NEAR(v[1], -1.0f, 1e-6f);
    EXPECT_EQ(Evaluate(evaluateSawPhaseFloat, {-0.25f, 0}), (std::vector<float>{0.5f, -1}));
    EXPECT_EQ(Evaluate(evaluateTrianglePhaseFloat, {0, 0.25f, 0.75f, 0.5f}), (std::vector<float>{0, 1, -1, 0}));
    const std::vector<float> half = Evaluate(evaluateHalfSinePhaseFloat, {0.25f, 0.75f, 1.25f});
    EXPECT_EQ(half[0], sine[1]);
    // In the second half the value is exactly -1, where the sine itself is only required to come
    // within 3.1e-5.
    EXPECT_EQ(half[1], -1.0f);
    EXPECT_EQ(half[2], sine[1]);
    // An infinity has no fractional part, so these shapes must turn it into NaN just like a NaN
    // input. The square is left out because it answers +1.
    for (FloatShape* shape : {&evaluateSinePhaseFloat, &evaluateRoundedSquarePhaseFloat, &evaluateTrianglePhaseFloat,
                              &evaluateSawPhaseFloat, &evaluateHalfSinePhaseFloat})
    {
        const std::vector<float> out = Evaluate(*shape, {NAN, INFINITY});
        EXPECT_TRUE(std::isnan(out[0]));
        EXPECT_TRUE(std::isnan(out[1]));
    }
    // A count of zero must write nothing, so the starting value 3 has to remain.
    float untouched = 3;
    const float phase = 0.1f;
    evaluateSineRootPhaseFloat(&phase, &untouched, 0);
    EXPECT_EQ(untouched, 3.0f);
}

// Each polynomial shape against the curve it follows over a whole period, in double.
TEST(ZePhaseShapeKernelsTest, ShapesFollowTheirCurves)
{
    const double pi = 3.14159265358979323846;
    // The argument is in periods, matching the kernels: s(0.25) is the peak.
    const auto s = [&](double f) { return std::sin(2 * pi * f); };
    struct Case
    {
        const char* name;
        DoubleShape* shape;
        std::function<double(double)> curve;
        double tolerance;
    };
    // The divisors bring each curve's peak to 1: the largest value of sin x + sin 2x is about
    // 1.7602, and the tanh curves are divided by their value at the sine's peak. Multiplying by
    // the absolute value keeps the sign, so the squared sine is -1 at 0.75.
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
        // The phases run from -2 to -1.001, one whole period below zero, so wrapping of negative
        // phases is tested as well: index 250 gives -1.75, which must act as 0.25.
        for (int i = 0; i < 1000; ++i)
            phases[i] = i / 1000.0 - 2;
        (*c.shape)(phases.data(), out.data(), 1000);
        for (int i = 0; i < 1000; ++i)
            EXPECT_NEAR(out[i], c.curve(phases[i]), c.tolerance) << phases[i];
    }
    // The sine root is checked only at its peak, with a wider tolerance than the curves above.
    double root, p = 0.25;
    evaluateSineRootPhaseDouble(&p, &root, 1);
    EXPECT_NEAR(root, 1.0, 1e-2);
}

namespace
{
// Phases that reach every branch: both halves, the half and whole period edges, values whose
// fraction rounds up to 1, magnitudes beyond the integer conversions, and the non-finite ones.
template <class T> std::vector<T> EdgePhases()
{
    const T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
    // -1e-30 is a phase whose fraction rounds up to 1. 3e9 is beyond int32 and 1e20 beyond int64,
    // so a plain integer conversion cannot be used to find their whole part.
    std::vector<T> phases{T(0),       T(-0.0),      T(0.25),       T(0.5), T(-0.5), T(0.75), T(1), T(-1e-30), T(1e-30),
                          T(2.0 / 3), T(0.4999999), T(-0.4999999), T(3e9), T(-3e9), T(1e20), nan,  inf,       -inf};
    // The 18 values above are filled up to 43 with steps of 0.37 from -7.1 to 1.78. Since 43 is
    // odd, no vector width divides it and a tail always remains.
    for (int i = 0; phases.size() < 43; ++i)
        phases.push_back(T(i * 0.37 - 7.1));
    return phases;
}

/// Every element of a long array (lanes, then the tail) equals the same phase evaluated alone and
/// evaluated in place; a non-finite phase gives NaN, or +1 for the square.
template <class T, class Shape> void ExpectElementwise(Shape& shape, bool square)
{
    const std::vector<T> phases = EdgePhases<T>();
    const int32_t n = static_cast<int32_t>(phases.size());
    std::vector<T> wide(phases.size()), inPlace = phases;
    shape(phases.data(), wide.data(), n);
    // Input and output are the same array here, so a kernel that read an element again after
    // writing it would give a different result.
    shape(inPlace.data(), inPlace.data(), n);
    for (int32_t i = 0; i < n; ++i)
    {
        SCOPED_TRACE(testing::Message() << "phase " << phases[i] << " at " << i);
        T alone;
        shape(&phases[i], &alone, 1);
        // Bytes are compared because == would reject two equal NaNs and accept 0 against -0. Even
        // the NaN bits must therefore agree between the single, wide and in-place runs.
        EXPECT_EQ(std::memcmp(&alone, &wide[i], sizeof(T)), 0) << alone << " alone, " << wide[i] << " in lanes";
        EXPECT_EQ(std::memcmp(&alone, &inPlace[i], sizeof(T)), 0) << inPlace[i] << " in place";
        if (!std::isfinite(phases[i]))
        {
            if (square)
                EXPECT_EQ(alone, T(1));
            else
                EXPECT_TRUE(std::isnan(alone)) << alone;
        }
    }
}
} // namespace

TEST(ZePhaseShapeKernelsTest, EachElementIsComputedAloneWhereverItSits)
{
    struct Case
    {
        const char* name;
        FloatShape* f;
        DoubleShape* d;
    };
    const Case cases[] = {
        {"sine", &evaluateSinePhaseFloat, &evaluateSinePhaseDouble},
        {"two partials", &evaluateTwoPartialPhaseFloat, &evaluateTwoPartialPhaseDouble},
        {"three partials", &evaluateThreePartialPhaseFloat, &evaluateThreePartialPhaseDouble},
        {"sine squared", &evaluateSineSquaredPhaseFloat, &evaluateSineSquaredPhaseDouble},
        {"saturated", &evaluateSaturatedSinePhaseFloat, &evaluateSaturatedSinePhaseDouble},
        {"rounded square", &evaluateRoundedSquarePhaseFloat, &evaluateRoundedSquarePhaseDouble},
        {"triangle", &evaluateTrianglePhaseFloat, &evaluateTrianglePhaseDouble},
        {"sine root", &evaluateSineRootPhaseFloat, &evaluateSineRootPhaseDouble},
        {"skewed V", &evaluateSkewedVPhaseFloat, &evaluateSkewedVPhaseDouble},
        {"half sine", &evaluateHalfSinePhaseFloat, &evaluateHalfSinePhaseDouble},
        {"square", &evaluateSquarePhaseFloat, &evaluateSquarePhaseDouble},
        {"saw", &evaluateSawPhaseFloat, &evaluateSawPhaseDouble},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The square is recognised by its address, and the flag holds for both element types since
        // each row pairs the float and double kernels of one shape.
        const bool square = c.f == &evaluateSquarePhaseFloat;
        ExpectElementwise<float>(*c.f, square);
        ExpectElementwise<double>(*c.d, square);
    }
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
                                    // The separate-output call has to come first, because the
                                    // in-place call overwrites the phases. Both arrays are then
                                    // recorded, so tiers must agree on both ways of calling.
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
                                    // For doubles only the separate-output call is recorded; their
                                    // in-place results are compared with single evaluations in the
                                    // test above.
                                    auto in = ZeKernelBuffer<double>(r, n), out = ZeKernelBuffer<double>(r, n);
                                    e(in.data(), out.data(), n);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    return bytes;
                                });
}
