// Tests of the products, ramped mixes, crossfades, cubic blends, pair matrices and modulation blends:
// worked cases, a slow reference on seeded random inputs, and tier agreement.
#include "kernels/ZeBlendKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Bitwise equality, except that two NaNs match whatever their sign and payload. It is stricter
// than ==, which takes -0.0f and 0.0f as equal, and unlike == it lets an expected NaN match.
template <class T> bool Same(T a, T b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(T)) == 0;
}
} // namespace

TEST(ZeBlendKernelsTest, ProductCases)
{
    // The same array is both factors and the output, so each element becomes x * x * 0.5: 1 gives
    // 0.5, -2 gives 2 and 3 gives 4.5. An element must be read in full before it is overwritten.
    std::vector<float> x{1, -2, 3};
    multiplyScaledFloat(x.data(), x.data(), x.data(), 3, 0.5f);
    EXPECT_EQ(x, (std::vector<float>{0.5f, 2, 4.5f}));
    std::vector<float> acc{1, 1}, a{kInf, 2};
    // A zero scale must not skip the arithmetic: infinity * infinity * 0 is NaN and has to reach
    // the accumulator, while 1 + 2 * 2 * 0 stays 1.
    multiplyScaledAddFloat(acc.data(), a.data(), a.data(), 2, 0.0f);
    EXPECT_TRUE(std::isnan(acc[0]));
    EXPECT_EQ(acc[1], 1.0f);
    const float in[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const float gains[4] = {2, 3, 4, kNaN};
    std::vector<float> out(10);
    // Element i takes gains[i >> 2], so ten elements use three gains: four times 2, four times 3
    // and twice 4. The NaN in the fourth slot would show in the output if it were ever applied.
    multiplyBlockGainsFloat(out.data(), in, gains, 10, 2);
    EXPECT_EQ(out, (std::vector<float>{2, 2, 2, 2, 3, 3, 3, 3, 4, 4})); // gains[3] is not read
    // With a shift of 0 each element has its own gain.
    multiplyBlockGainsFloat(out.data(), in, gains, 3, 0);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 3), (std::vector<float>{2, 3, 4}));
    multiplyBlockGainsFloat(out.data(), in, gains, 3, 64); // shift modulo 64
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 3), (std::vector<float>{2, 3, 4}));
    std::vector<double> accd{0.5, 0.5};
    const double ind[] = {0.1, 0.2}, gd[] = {3};
    // Both indices shifted right by 5 are 0, so the single gain 3 serves both elements. The
    // expected values are fused: gain times input is added to the old accumulator with one
    // rounding.
    multiplyBlockGainsAddDouble(accd.data(), ind, gd, 2, 5);
    EXPECT_EQ(accd[0], std::fma(3.0, 0.1, 0.5));
    EXPECT_EQ(accd[1], std::fma(3.0, 0.2, 0.5));
}

TEST(ZeBlendKernelsTest, QuotientCases)
{
    struct Case
    {
        const char* name;
        float numerator, denominator, quotient;
    };
    // The sign of a zero divisor decides the sign of the infinity: -2 / +0 and 2 / -0 are both
    // negative infinity. The last row expects negative zero, which only a bitwise comparison can
    // tell from positive zero.
    const Case cases[] = {
        {"plain", 1.0f, 3.0f, 1.0f / 3.0f},         {"by positive zero", -2.0f, 0.0f, -kInf},
        {"by negative zero", 2.0f, -0.0f, -kInf},   {"zero by zero", 0.0f, 0.0f, kNaN},
        {"infinity by infinity", kInf, kInf, kNaN}, {"by infinity", -5.0f, kInf, -0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 7 is not the quotient of any case, so a kernel that wrote nothing would fail every row.
        float out = 7;
        divideFloat(&out, &c.numerator, &c.denominator, 1);
        EXPECT_TRUE(Same(out, c.quotient)) << out;
    }
    // In place over either input, and nothing written past the count.
    std::vector<float> a{6, 9, 1}, b{3, -3, 5};
    // The third element of each vector lies past the count and must keep its value, 1 in a and 5
    // in b. The first call writes over the numerators, leaving {2, -3} as input for the second,
    // which writes over the denominators: 2 / 3 and -3 / -3.
    divideFloat(a.data(), a.data(), b.data(), 2);
    EXPECT_EQ(a, (std::vector<float>{2, -3, 1}));
    divideFloat(b.data(), a.data(), b.data(), 2);
    EXPECT_EQ(b, (std::vector<float>{2.0f / 3.0f, 1, 5}));
    // IEEE division is correctly rounded, so a plain scalar quotient can serve as the exact
    // reference; there is no grouped or fused form to allow for.
    ZeExpectScalarBitsOnEveryTier<float, 2>(divideFloat, [](float x, float y) { return x / y; });
}

TEST(ZeBlendKernelsTest, RampCases)
{
    const float ones[] = {1, 1, 1, 1, 1};
    std::vector<float> out(5);
    // The gain starts at 0 and grows by 0.25 per element. Quarters are exact in binary, so exact
    // equality is a fair check here.
    scaleRampConvertFloatToFloat(out.data(), ones, 5, 0.0f, 0.25f);
    EXPECT_EQ(out, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    const float three = 3;
    double wide;
    // The product is rounded to float before it is widened. Multiplying the widened 0.1f by 3 in
    // double would give about 0.3000000045 instead of the expected 0.3000000119.
    scaleRampConvertFloatToDouble(&wide, &three, 1, 0.1f, 0);
    EXPECT_EQ(wide, 0.30000001192092896);
    const double threed = 3;
    float narrow;
    // In this direction the gain and the product are double, and only the result is narrowed to
    // float.
    scaleRampConvertDoubleToFloat(&narrow, &threed, 1, 0.1, 0);
    EXPECT_EQ(narrow, static_cast<float>(0.1 * 3));
    // A constant mix equals the unfused float evaluation with the gains rounded to float.
    std::mt19937 rng(1);
    // 37 elements make nine whole groups of four and one left over, so both the grouped path and
    // the tail are exercised.
    const std::vector<float> a = ZeRandomValues<float>(rng, 37), b = ZeRandomValues<float>(rng, 37);
    std::vector<float> mix(37), macc(37, 0.5f);
    // Both steps are 0, so the gains stay at 0.3 and 0.7. The bitwise check below relies on the
    // test's own expression rounding each product separately; if the compiler contracted it into a
    // fused operation, the last bits could differ.
    mixRampedFloat(mix.data(), a.data(), b.data(), 37, 0.3, 0, 0.7, 0);
    for (int i = 0; i < 37; ++i)
        EXPECT_TRUE(Same(mix[i], 0.3f * a[i] + 0.7f * b[i]));
    // Running gains: repeated addition in double; the add form fuses in the whole groups of four.
    mixRampedAddFloat(macc.data(), a.data(), b.data(), 37, 0.9, -0.01, 0.1, 0.01);
    // The reference has to accumulate the gains one step at a time in double. Computing start + i
    // * step instead would round differently, and the float gains could then differ in the last
    // bit.
    double g1 = 0.9, g2 = 0.1;
    for (int i = 0; i < 37; ++i)
    {
        const float f1 = static_cast<float>(g1), f2 = static_cast<float>(g2);
        // Indices 0 to 35 are in whole groups, where the first product is fused onto the rounded
        // second one. Index 36 is the tail, where both products are rounded before the sum.
        const float s = i < 36 ? std::fma(f1, a[i], f2 * b[i]) : f1 * a[i] + f2 * b[i];
        // The mix is completed first and the old accumulator value, 0.5, is added afterwards with
        // its own rounding.
        EXPECT_TRUE(Same(macc[i], s + 0.5f)) << i;
        g1 += -0.01;
        g2 += 0.01;
    }
    std::vector<double> da{1, 2, 3}, db{3, 2, 1};
    // The gains run 1, 0.5, 0 for the first input and 0, 0.5, 1 for the second, giving 1 * 1, 2 *
    // 0.5 + 2 * 0.5 and 1 * 1. The output replaces the first input.
    mixRampedDouble(da.data(), da.data(), db.data(), 3, 1.0, -0.5, 0.0, 0.5);
    EXPECT_EQ(da, (std::vector<double>{1, 2, 1}));
}

TEST(ZeBlendKernelsTest, CrossfadeCases)
{
    // The NaN in a shows whether a still takes part in the result: it disappears only where a form
    // uses b alone.
    const std::vector<float> a{1, -2, 3, kNaN}, b{4, 5, -6, 7};
    // One row holds a single m, applied to all four elements, and the expected output of each of
    // the three crossfade forms.
    struct Case
    {
        const char* name;
        float m;
        std::vector<float> plain, boost, signedBoost;
    };
    // Up to and including m = 1 the three forms agree, and a's NaN survives because NaN * 0 is
    // NaN. Above 1 they part. At m = 2 the plain form extrapolates, 1 * -1 + 4 * 2 = 7; boost
    // gives b * m, so 8; signed boost gives b unscaled where a is positive, so 4, and b * m where
    // a is negative or NaN, so 10 and 14.
    const Case cases[] = {
        {"m 0", 0, {1, -2, 3, kNaN}, {1, -2, 3, kNaN}, {1, -2, 3, kNaN}},
        {"m 1", 1, {4, 5, -6, kNaN}, {4, 5, -6, kNaN}, {4, 5, -6, kNaN}},
        {"m 0.5", 0.5f, {2.5f, 1.5f, -1.5f, kNaN}, {2.5f, 1.5f, -1.5f, kNaN}, {2.5f, 1.5f, -1.5f, kNaN}},
        {"m 2", 2, {7, 12, -15, kNaN}, {8, 10, -12, 14}, {4, 10, -6, 14}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> m(4, c.m);
        std::vector<float> out(4), boost(4), signedBoost(4);
        crossfadeFloat(out.data(), a.data(), b.data(), 4, m.data());
        crossfadeBoostFloat(boost.data(), a.data(), b.data(), 4, m.data());
        crossfadeBoostSignedFloat(signedBoost.data(), a.data(), b.data(), 4, m.data());
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(Same(out[i], c.plain[i])) << i;
            EXPECT_TRUE(Same(boost[i], c.boost[i])) << i;
            EXPECT_TRUE(Same(signedBoost[i], c.signedBoost[i])) << i;
        }
    }
    // Signed boost: b where a is +0 or -0.
    const float zeros[] = {0.0f, -0.0f}, bb[] = {3, 3}, two[] = {2, 2};
    float out[2];
    // Scaling by m would give 6, so 3 shows that b passes through unscaled. Negative zero has to
    // count as zero here; going by its sign bit would put the second element with the negative
    // values.
    crossfadeBoostSignedFloat(out, zeros, bb, 2, two);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out[1], 3.0f);
}

// The crossfades against their documented forms per element position on awkward random data, in place.
TEST(ZeBlendKernelsTest, CrossfadesMatchSlowReference)
{
    for (int32_t count : kZeKernelCounts)
    {
        SCOPED_TRACE(count);
        // Each count has its own fixed seed, so a failure can be repeated for that count alone.
        std::mt19937 rng(static_cast<uint32_t>(count + 50));
        const std::vector<float> a = ZeKernelBuffer<float>(rng, count), b = ZeKernelBuffer<float>(rng, count),
                                 m = ZeKernelBuffer<float>(rng, count);
        // The kernel writes over its copy of a, while a itself stays intact for the reference
        // loop.
        std::vector<float> out = a;
        crossfadeFloat(out.data(), out.data(), b.data(), count, m.data());
        // Only whole groups of 32 use the grouped rounding: a count of 37 would have 32 grouped
        // elements and 5 in the tail, and any count below 32 is all tail.
        const int32_t grouped = count >= 32 ? count / 32 * 32 : 0;
        for (int32_t i = 0; i < count; ++i)
        {
            // t is a - m * a with one rounding and is shared by both paths. They differ in the
            // second term: a group rounds m * b before adding it, while the tail fuses it.
            const float t = std::fma(-m[i], a[i], a[i]);
            const float r = i < grouped ? t + m[i] * b[i] : std::fma(m[i], b[i], t);
            EXPECT_TRUE(Same(out[i], r)) << i;
        }
        // This time the output replaces the second input, so both operand positions are covered
        // for aliasing.
        out = b;
        crossfadeBoostFloat(out.data(), a.data(), out.data(), count, m.data());
        // The boost form works in groups of 8, not 32, so its tail begins at a different index.
        const int32_t group8 = count >= 8 ? count / 8 * 8 : 0;
        for (int32_t i = 0; i < count; ++i)
        {
            // A NaN m fails the comparison with 1 and falls through to a blend. The group and tail
            // formulas are not interchangeable: with a infinite, b finite and m = 0.5, the group
            // form gives infinity * 0.5, which is infinite, but the tail form gives infinity -
            // infinity, which is NaN. Each index must therefore be checked against the formula of
            // its own path.
            float r;
            if (m[i] > 1)
                r = b[i] * m[i];
            else if (i < group8)
                r = std::fma(1 - m[i] >= 0 ? a[i] : 0.0f, 1 - m[i], m[i] * b[i]);
            else
                r = std::fma(m[i], b[i], std::fma(-m[i], a[i], a[i]));
            EXPECT_TRUE(Same(out[i], r)) << i;
        }
    }
}

TEST(ZeBlendKernelsTest, CubicBlendCases)
{
    const std::vector<float> p0{0, 5}, p1{1, 5}, p2{2, 5}, p3{3, 5};
    std::vector<float> out(2);
    // At t = 0 the blend returns p1 and at t = 1 it returns p2. The second element is 5 in all
    // four inputs and stays 5, as the four weights sum to 1.
    blendCubic4Float(out.data(), p0.data(), p1.data(), p2.data(), p3.data(), 2, 0.0f);
    EXPECT_EQ(out, (std::vector<float>{1, 5}));
    blendCubic4Float(out.data(), p0.data(), p1.data(), p2.data(), p3.data(), 2, 1.0f);
    EXPECT_EQ(out, (std::vector<float>{2, 5}));
    const double q0 = 1, q1 = 0, q2 = 0, q3 = 0;
    double c;
    // With one input set to 1 and the rest 0, the result is that input's weight. At t = 0.5 the
    // weight of p0 is 2 * 0.25 - 0.125 - 0.5 = -0.125.
    blendCubic4Double(&c, &q0, &q1, &q2, &q3, 1, 0.5);
    EXPECT_EQ(c, -0.125);
    // The 1 now sits in the p1 position, whose weight is 0.125 - 0.5 + 1 = 0.625.
    blendCubic4Double(&c, &q1, &q0, &q2, &q3, 1, 0.5);
    EXPECT_EQ(c, 0.625);
    const double l0 = 0, l1 = 1, l2 = 2, l3 = 3;
    // Evenly spaced inputs do not come back as a straight line. At t = 0.3 the weights of p1, p2
    // and p3 are 0.847, 0.363 and -0.063, so the result is 0.847 + 0.726 - 0.189 = 1.384, not 1.3.
    // The tolerance is there because these decimals are not exact in binary.
    blendCubic4Double(&c, &l0, &l1, &l2, &l3, 1, 0.3);
    EXPECT_NEAR(c, 1.384, 1e-12);
    std::mt19937 rng(7);
    // With groups of 8, a count of 5 is all tail, 8 is exactly one group, and 21 is two groups and
    // a tail of 5.
    for (int32_t count : {5, 8, 21})
    {
        const std::vector<float> r0 = ZeRandomValues<float>(rng, count), r1 = ZeRandomValues<float>(rng, count),
                                 r2 = ZeRandomValues<float>(rng, count), r3 = ZeRandomValues<float>(rng, count);
        std::vector<float> acc(count, 0.25f), weighted(count, 0.25f);
        blendCubic4AddFloat(acc.data(), r0.data(), r1.data(), r2.data(), r3.data(), count, 0.37f);
        // With all four weights at 1 the weighted form must match the plain add form bit for bit,
        // which is checked below.
        blendCubic4WeightedAddFloat(weighted.data(), r0.data(), r1.data(), r2.data(), r3.data(), count, 0.37f, 1, 1, 1,
                                    1);
        // The brackets and the doubled square fix the order of rounding. An algebraically equal
        // rewrite of these weights could change the last bit and break the bitwise comparison.
        const float t = 0.37f, t2 = t * t, t3 = t2 * t, d2 = t2 + t2;
        const float c0 = (d2 - t3) - t, c1 = (t3 - d2) + 1, c2 = (t2 - t3) + t, c3 = t3 - t2;
        const int32_t grouped = count / 8 * 8;
        for (int32_t i = 0; i < count; ++i)
        {
            // In a group only the p1 term is fused, and the p2 and p3 products are rounded before
            // they are added. In the tail all three later terms are fused in turn onto c0 * r0.
            const float s = i < grouped ? (std::fma(c1, r1[i], c0 * r0[i]) + c2 * r2[i]) + c3 * r3[i]
                                        : std::fma(c3, r3[i], std::fma(c2, r2[i], std::fma(c1, r1[i], c0 * r0[i])));
            EXPECT_TRUE(Same(acc[i], s + 0.25f)) << i;
            EXPECT_TRUE(Same(weighted[i], acc[i])) << i;
        }
    }
}

TEST(ZeBlendKernelsTest, PairMatrixCases)
{
    std::vector<float> l{0.75f}, r{0.25f};
    // The outputs overwrite the inputs, so both values must be read before either is written:
    // (0.75 + 0.25) / 2 = 0.5 and (0.75 - 0.25) / 2 = 0.25.
    sumDifferenceHalvedFloat(l.data(), r.data(), l.data(), r.data(), 1);
    EXPECT_EQ(l[0], 0.5f);
    EXPECT_EQ(r[0], 0.25f);
    // The unhalved form undoes the halved one: 0.5 + 0.25 and 0.5 - 0.25 restore the starting
    // pair.
    sumDifferenceFloat(l.data(), r.data(), l.data(), r.data(), 1);
    EXPECT_EQ(l[0], 0.75f);
    EXPECT_EQ(r[0], 0.25f);
    const std::vector<float> x{1, 2, 3, 4, 5}, y{-1, 7, 0.5f, 2, 3};
    std::vector<float> o1(5), o2(5);
    // The first gain keeps each channel in place and the second feeds it across, so (1, 0) copies
    // the pair and (0, 1) below swaps it.
    crossMixPairFloat(o1.data(), o2.data(), x.data(), y.data(), 5, 1, 0);
    EXPECT_EQ(o1, x);
    EXPECT_EQ(o2, y);
    crossMixPairFloat(o1.data(), o2.data(), x.data(), y.data(), 5, 0, 1);
    EXPECT_EQ(o1, y);
    EXPECT_EQ(o2, x);
    std::vector<float> mx = x, my = y;
    // With equal gains both outputs are the average. If the second output were computed from an
    // already overwritten first input, it would differ from the first.
    crossMixPairFloat(mx.data(), my.data(), mx.data(), my.data(), 5, 0.5, 0.5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(mx[i], (x[i] + y[i]) * 0.5f);
        EXPECT_EQ(my[i], mx[i]);
    }
    float a1, a2;
    const float one = 1, zero = 0;
    crossMixPairFloat(&a1, &a2, &one, &zero, 1, 0.1, 0);
    EXPECT_EQ(a1, 0.1f);
    std::vector<double> dx{3}, dy{1}, d1(1), d2(1);
    // The worked results are 0.25 * 3 + 0.75 * 1 = 1.5 and 0.25 * 1 + 0.75 * 3 = 2.5. All of these
    // values are exact in binary.
    crossMixPairDouble(d1.data(), d2.data(), dx.data(), dy.data(), 1, 0.25, 0.75);
    EXPECT_EQ(d1[0], std::fma(0.25, 3.0, 0.75 * 1.0));
    EXPECT_EQ(d2[0], std::fma(0.25, 1.0, 0.75 * 3.0));
}

TEST(ZeBlendKernelsTest, ModulationBlendCases)
{
    const std::vector<float> start{-1, 0, 0.5f, 2};
    // Each row runs one kernel in place on a fresh copy of start. run is a plain function pointer,
    // so its lambda cannot capture anything.
    struct Case
    {
        const char* name;
        void (*run)(float*, int32_t);
        std::vector<float> expected;
    };
    const std::vector<float> y{3, -1, 0.5f, kNaN};
    // Static storage lets the captureless lambdas reach y's data. The pointer is set on every run
    // of the test and is valid only while this y lives.
    static const float* ys = nullptr;
    ys = y.data();
    // The last argument is the amount: adding 1 at amount 0.5 adds 0.5, and at amount -1 it equals
    // subtracting 1 at amount 1. NaN operands behave in two ways: add and multiply pass them on,
    // while max and min keep x, as "max NaN" and the last element of both array rows show.
    const Case cases[] = {
        {"add 0", [](float* x, int32_t n) { blendAddScalarFloat(x, n, 1, 0); }, start},
        {"add 1", [](float* x, int32_t n) { blendAddScalarFloat(x, n, 1, 1); }, {0, 1, 1.5f, 3}},
        {"add half", [](float* x, int32_t n) { blendAddScalarFloat(x, n, 1, 0.5f); }, {-0.5f, 0.5f, 1, 2.5f}},
        {"add minus one", [](float* x, int32_t n) { blendAddScalarFloat(x, n, 1, -1); }, {-2, -1, -0.5f, 1}},
        {"subtract 1", [](float* x, int32_t n) { blendSubtractScalarFloat(x, n, 1, 1); }, {-2, -1, -0.5f, 1}},
        {"max 1", [](float* x, int32_t n) { blendMaxScalarFloat(x, n, 0.25f, 1); }, {0.25f, 0.25f, 0.5f, 2}},
        {"min 1", [](float* x, int32_t n) { blendMinScalarFloat(x, n, 0.25f, 1); }, {-1, 0, 0.25f, 0.25f}},
        {"max NaN", [](float* x, int32_t n) { blendMaxScalarFloat(x, n, kNaN, 0.5f); }, start},
        {"multiply 1", [](float* x, int32_t n) { blendMultiplyArrayFloat(x, ys, n, 1); }, {-3, -0.0f, 0.25f, kNaN}},
        {"add array 1", [](float* x, int32_t n) { blendAddArrayFloat(x, ys, n, 1); }, {2, -1, 1, kNaN}},
        {"max array 1", [](float* x, int32_t n) { blendMaxArrayFloat(x, ys, n, 1); }, {3, 0, 0.5f, 2}},
        {"min array 1", [](float* x, int32_t n) { blendMinArrayFloat(x, ys, n, 1); }, {-1, -1, 0.5f, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> x = start;
        c.run(x.data(), 4);
        // The second condition lets zeros of opposite sign match, and the bitwise helper is what
        // accepts an expected NaN.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Same(x[i], c.expected[i]) || x[i] == c.expected[i]) << i << ": " << x[i];
    }
    // y the same array as x.
    std::vector<double> x{1.5, -2}, same = x;
    // Each element minus itself at full amount is 0, and in the multiply call below each is
    // squared: 1.5 gives 2.25 and -2 gives 4.
    blendSubtractArrayDouble(same.data(), same.data(), 2, 1);
    EXPECT_EQ(same, (std::vector<double>{0, 0}));
    same = x;
    blendMultiplyArrayDouble(same.data(), same.data(), 2, 1);
    EXPECT_EQ(same, (std::vector<double>{2.25, 4}));
    // Count 33: the same results as one element at a time.
    std::mt19937 rng(3);
    // single is copied from big before either is changed, so both runs start from identical
    // values.
    std::vector<float> big = ZeRandomValues<float>(rng, 33), single = big;
    blendAddScalarFloat(big.data(), 33, 0.3f, 0.6f);
    // A call with count 1 never has neighbours to group with. Equal bits therefore mean that this
    // kernel's result does not depend on an element's position, unlike the ramped add, crossfade
    // and cubic forms above.
    for (int i = 0; i < 33; ++i)
        blendAddScalarFloat(&single[i], 1, 0.3f, 0.6f);
    for (int i = 0; i < 33; ++i)
        EXPECT_TRUE(Same(big[i], single[i]));
}

TEST(ZeBlendKernelsTest, EveryTierComputesTheSameBits)
{
// Builds a tier check for kernels shaped (out, a, b, count, extras...). It runs the kernel into a
// separate buffer first and then over a, because the second call destroys that input, and records
// the bytes of both results. The extras are pasted into the lambda body, so an argument written as
// c.data() names the local third buffer; the cast to void covers kernels that do not use it. out
// starts with generated data, which gives the add forms something to accumulate onto.
#define ZE_THREE_IN(kernel, T, ...)                                                                                    \
    ZeExpectSameOnEveryTier(kernel,                                                                                    \
                            [](auto e, std::mt19937& r, int32_t n)                                                     \
                            {                                                                                          \
                                auto a = ZeKernelBuffer<T>(r, n), b = ZeKernelBuffer<T>(r, n),                         \
                                     c = ZeKernelBuffer<T>(r, n), out = ZeKernelBuffer<T>(r, n);                       \
                                e(out.data(), a.data(), b.data(), n, __VA_ARGS__);                                     \
                                e(a.data(), a.data(), b.data(), n, __VA_ARGS__);                                       \
                                ZeKernelBytes bytes;                                                                   \
                                bytes.Add(out);                                                                        \
                                bytes.Add(a);                                                                          \
                                (void)c;                                                                               \
                                return bytes;                                                                          \
                            })
    // Written out by hand because divideFloat takes nothing after the count, while the macro
    // passes extras. The in-place call goes over the denominators and comes last, since it
    // destroys them.
    ZeExpectSameOnEveryTier(divideFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto a = ZeKernelBuffer<float>(r, n), b = ZeKernelBuffer<float>(r, n),
                                     out = ZeKernelBuffer<float>(r, n);
                                e(out.data(), a.data(), b.data(), n);
                                e(b.data(), a.data(), b.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                bytes.Add(b);
                                return bytes;
                            });
    ZE_THREE_IN(multiplyScaledFloat, float, 0.7f);
    ZE_THREE_IN(multiplyScaledAddDouble, double, -0.7);
    ZE_THREE_IN(multiplyScaledAddFloat, float, 1.3f);
    // The last argument is the shift, so b supplies the gains. Its n elements are enough: a shift
    // of 2 needs one gain per four elements, and the shift of 0 in the next check needs exactly n.
    ZE_THREE_IN(multiplyBlockGainsFloat, float, 2);
    ZE_THREE_IN(multiplyBlockGainsAddDouble, double, 0);
    // The two steps differ in size as well as sign, so the gains do not keep a constant sum.
    ZE_THREE_IN(mixRampedFloat, float, 0.9, -0.01, 0.1, 0.013);
    ZE_THREE_IN(mixRampedAddFloat, float, 0.9, -0.01, 0.1, 0.013);
    ZE_THREE_IN(mixRampedAddDouble, double, 0.9, -0.01, 0.1, 0.013);
    // The crossfade kernels take one m per element, supplied by the macro's third buffer.
    ZE_THREE_IN(crossfadeFloat, float, c.data());
    ZE_THREE_IN(crossfadeDouble, double, c.data());
    ZE_THREE_IN(crossfadeBoostFloat, float, c.data());
    ZE_THREE_IN(crossfadeBoostDouble, double, c.data());
    ZE_THREE_IN(crossfadeBoostSignedFloat, float, c.data());
#undef ZE_THREE_IN
    // Input and output have different element types, so there is no in-place run here.
    ZeExpectSameOnEveryTier(scaleRampConvertDoubleToFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<double>(r, n);
                                auto out = ZeKernelBuffer<float>(r, n);
                                e(out.data(), in.data(), n, 0.5, 0.01);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(
        blendCubic4WeightedAddFloat,
        [](auto e, std::mt19937& r, int32_t n)
        {
            auto p0 = ZeKernelBuffer<float>(r, n), p1 = ZeKernelBuffer<float>(r, n), p2 = ZeKernelBuffer<float>(r, n),
                 p3 = ZeKernelBuffer<float>(r, n), acc = ZeKernelBuffer<float>(r, n);
            // The four input weights are all different, so mixing up two inputs would change the
            // result. acc holds generated data because the kernel adds to it.
            e(acc.data(), p0.data(), p1.data(), p2.data(), p3.data(), n, 0.3f, 0.5f, 2.0f, -1.0f, 0.25f);
            ZeKernelBytes bytes;
            bytes.Add(acc);
            return bytes;
        });
    ZeExpectSameOnEveryTier(blendCubic4Double,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto p0 = ZeKernelBuffer<double>(r, n), p1 = ZeKernelBuffer<double>(r, n),
                                     p2 = ZeKernelBuffer<double>(r, n), p3 = ZeKernelBuffer<double>(r, n),
                                     out = ZeKernelBuffer<double>(r, n);
                                // At t = 0.7 none of the four weights is zero (about -0.063,
                                // 0.363, 0.847 and -0.147), so every input affects the output.
                                e(out.data(), p0.data(), p1.data(), p2.data(), p3.data(), n, 0.7);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(crossMixPairFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto x = ZeKernelBuffer<float>(r, n), y = ZeKernelBuffer<float>(r, n);
                                // Both outputs replace their inputs, and the unequal gains keep
                                // the two results distinct, so both buffers are recorded.
                                e(x.data(), y.data(), x.data(), y.data(), n, 0.8, 0.3);
                                ZeKernelBytes bytes;
                                bytes.Add(x);
                                bytes.Add(y);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(sumDifferenceHalvedDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto x = ZeKernelBuffer<double>(r, n), y = ZeKernelBuffer<double>(r, n);
                                e(x.data(), y.data(), x.data(), y.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(x);
                                bytes.Add(y);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(blendAddScalarFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto x = ZeKernelBuffer<float>(r, n);
                                e(x.data(), n, 0.25f, 0.6f);
                                ZeKernelBytes bytes;
                                bytes.Add(x);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(blendMaxArrayDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto x = ZeKernelBuffer<double>(r, n), y = ZeKernelBuffer<double>(r, n);
                                // Only x is recorded, as the blend writes to x and merely reads y.
                                // The same holds for the multiply check below.
                                e(x.data(), y.data(), n, 0.6);
                                ZeKernelBytes bytes;
                                bytes.Add(x);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(blendMultiplyArrayFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto x = ZeKernelBuffer<float>(r, n), y = ZeKernelBuffer<float>(r, n);
                                // A negative amount is used here, where the worked multiply cases
                                // use only an amount of 1.
                                e(x.data(), y.data(), n, -0.6f);
                                ZeKernelBytes bytes;
                                bytes.Add(x);
                                return bytes;
                            });
}
