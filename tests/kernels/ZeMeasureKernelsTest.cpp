// Tests of the threshold searches, reductions and sliding-window measures: worked cases, a slow
// reference on seeded random inputs, and tier agreement.
#include "kernels/ZeMeasureKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// Used as data and also as a threshold, since the searches define a result for both.
constexpr float kMeasureKernelsNaN = std::numeric_limits<float>::quiet_NaN();

// Treats any two NaNs as equal, since their payload may depend on operand order. Everything else
// must match bit for bit, so 0.0 and -0.0 count as different.
template <class T> bool SameValue(T a, T b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// The documented lane order of the double sums, written out the slow way.
template <class Term> double ReferenceEightLaneSum(int32_t count, Term term)
{
    // Floating-point addition is not associative, so the grouping is part of the result. For count
    // 21 the first 16 terms go to eight lanes, lane 0 taking terms 0 and 8, and terms 16 to 20 are
    // then added one at a time.
    double sum = 0;
    // The largest multiple of eight not above count, for example 16 for 21. It is 0 for counts
    // below eight, negative ones included, and then only the plain loop can add anything.
    int32_t whole = count >= 8 ? count / 8 * 8 : 0;
    if (whole > 0)
    {
        double p[8] = {};
        for (int32_t i = 0; i < whole; ++i)
            p[i % 8] += term(i);
        double s[4];
        for (int j = 0; j < 4; ++j)
            s[j] = p[j + 4] + p[j];
        // The pairs are grouped as (2,3) and (0,1), after each lane has been joined with the one
        // four places on. Another grouping could change the last bits and break the exact
        // comparisons.
        sum = (s[2] + s[3]) + (s[0] + s[1]);
    }
    for (int32_t i = whole; i < count; ++i)
        sum += term(i);
    return sum;
}
} // namespace

TEST(ZeMeasureKernelsTest, ThresholdSearchCases)
{
    // The values sit on either side of the threshold in magnitude only: -2e-8 reaches 1e-8
    // although it is negative, and 5e-9 does not.
    const float silentish[] = {0, -2e-8f}, quiet[] = {0, 5e-9f};
    EXPECT_TRUE(hasMagnitudeAtLeastFloat(silentish, 2, 1e-8f));
    EXPECT_FALSE(hasMagnitudeAtLeastFloat(quiet, 2, 1e-8f));
    // The 2 at index 2 follows a larger 3, so the first element to reach 2 is at index 1 and the
    // last is the 5 at index 3. A threshold of 6 is reached nowhere and gives -1.
    const float rising[] = {1, 3, 2, 5};
    EXPECT_EQ(findFirstAtLeastFloat(rising, 4, 2.0f), 1);
    EXPECT_EQ(findLastAtLeastFloat(rising, 4, 2.0f), 3);
    EXPECT_EQ(findFirstAtLeastFloat(rising, 4, 6.0f), -1);
    EXPECT_EQ(findLastAtLeastFloat(rising, 4, 6.0f), -1);
    // The -4 separates the two kinds of search: it reaches 3 by magnitude at index 1, while no
    // signed value does.
    const float mixed[] = {1, -4, 2};
    EXPECT_EQ(findFirstMagnitudeAtLeastFloat(mixed, 3, 3.0f), 1);
    EXPECT_EQ(findFirstAtLeastFloat(mixed, 3, 3.0f), -1);
    EXPECT_EQ(findLastMagnitudeAtLeastFloat(mixed, 3, 2.0f), 2);
    // Equal counts as reached everywhere.
    EXPECT_TRUE(hasValueAtLeastFloat(rising, 4, 5.0f));
    EXPECT_EQ(findFirstMagnitudeAtLeastFloat(mixed, 3, 4.0f), 1);
    // NaN: reached by the value tests, never by the magnitude tests.
    const float nan[] = {kMeasureKernelsNaN};
    EXPECT_TRUE(hasValueAtLeastFloat(nan, 1, 1.0f));
    EXPECT_FALSE(hasMagnitudeAtLeastFloat(nan, 1, 1.0f));
    // A NaN threshold follows the same split: the value search stops at the first element, and the
    // magnitude search finds none.
    EXPECT_EQ(findFirstAtLeastFloat(rising, 4, kMeasureKernelsNaN), 0);
    EXPECT_EQ(findLastMagnitudeAtLeastFloat(rising, 4, kMeasureKernelsNaN), -1);
    // Count 0 and negative read nothing.
    EXPECT_FALSE(hasValueAtLeastFloat(nullptr, 0, 0.0f));
    // The null pointers show that a count of zero or less returns before any element is read.
    EXPECT_EQ(findFirstAtLeastDouble(nullptr, -3, 0.0), -1);
    EXPECT_EQ(findLastMagnitudeAtLeastDouble(nullptr, 0, 0.0), -1);
    // The value 2 occurs twice, so a search from the wrong end would return 0 instead of 2.
    const double twice[] = {2, -3, 2};
    EXPECT_EQ(findLastAtLeastDouble(twice, 3, 2.0), 2);
    EXPECT_EQ(findLastMagnitudeAtLeastDouble(twice, 3, 3.0), 1);
}

TEST(ZeMeasureKernelsTest, ReductionCases)
{
    const float a3[] = {1, 2, 3};
    EXPECT_EQ(sumFloat(a3, 3), 6.0);
    EXPECT_EQ(sumFloat(a3, 0), 0.0);
    std::vector<float> tenths(8, 0.1f);
    // Each of the eight lanes holds a single 0.1f widened to double. Joining them is three
    // doublings, which are exact, so the expected sum can be compared with ==.
    const double p = 0.1f, s = p + p;
    EXPECT_EQ(sumFloat(tenths.data(), 8), (s + s) + (s + s));
    const float b3[] = {1, 2.5f, 2};
    EXPECT_EQ(maxAbsDifferenceFloat(a3, b3, 3), 1.0f);
    const float signs[] = {-0.5f, kMeasureKernelsNaN, 2.0f, -3.5f, 1.0f};
    EXPECT_EQ(maxAbsFloat(signs, 5), 3.5f) << "the NaN is passed over";
    EXPECT_EQ(maxAbsFloat(signs, 0), 0.0f);
    const double negatives[] = {-1.0, -0.25};
    EXPECT_EQ(maxAbsDouble(negatives, 2), 1.0);
    // The 7s are not a correct answer for any call below, so an output that is not written would
    // be noticed.
    float low = 7, high = 7;
    minMaxFloat(signs, 5, &low, &high);
    EXPECT_EQ(low, -3.5f);
    EXPECT_EQ(high, 2.0f) << "the NaN is passed over";
    // Starting at signs + 1 with count 1 passes only the NaN. Both outputs must be overwritten
    // with 0, not left at -3.5 and 2 from the call before.
    minMaxFloat(signs + 1, 1, &low, &high);
    EXPECT_EQ(low, 0.0f) << "NaNs only: none seen";
    EXPECT_EQ(high, 0.0f);
    low = high = 7;
    minMaxFloat(signs, 0, &low, &high);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 0.0f);
    double lowD = 0, highD = 0;
    minMaxDouble(negatives, 2, &lowD, &highD);
    EXPECT_EQ(lowD, -1.0);
    EXPECT_EQ(highD, -0.25);
    EXPECT_EQ(minAbsDifferenceFloat(a3, b3, 3), 0.0f);
    EXPECT_EQ(maxRatioFloat(a3, b3, 0), 1.0);
    // The ratios are 2 / 1 = 2 and 3 / 2 = 1.5. With no elements the result is 1, not 0, as the
    // empty call above shows.
    const float r1[] = {2, 3}, r2[] = {1, 2};
    EXPECT_EQ(maxRatioFloat(r1, r2, 2), 2.0);
    const double zero[] = {0};
    // The temporary vector lives until the end of the full expression, so its pointer stays valid
    // during the call. Dividing 1 by 0 gives infinity, which the maximum must keep.
    EXPECT_TRUE(std::isinf(maxRatioDouble(a3[0] == 1 ? std::vector<double>{1}.data() : nullptr, zero, 1)));
    // The first places of the extremes, as a scan that moves only to a strictly smaller or larger
    // value: ties keep the first, NaNs are passed over, a NaN at 0 keeps 0, ±0 count as equal.
    struct IndexCase
    {
        const char* name;
        std::vector<float> values;
        // Worked through for {2, -1, 3, -1, 3}: the minimum moves to index 1 and the maximum to
        // index 2, and the equal values at 3 and 4 move neither. A leading NaN keeps both at 0
        // because comparisons with it are false.
        int32_t minIndex, maxIndex;
    } indexCases[] = {
        {"ties keep the first", {2, -1, 3, -1, 3}, 1, 2},
        {"NaN passed over", {1, kMeasureKernelsNaN, -4, 9, kMeasureKernelsNaN}, 2, 3},
        {"NaN first stays", {kMeasureKernelsNaN, -4, 9}, 0, 0},
        {"signed zeros", {1, 0.0f, -0.0f, 2}, 1, 3},
        {"one value", {5}, 0, 0},
        {"empty", {}, -1, -1},
    };
    for (const IndexCase& c : indexCases)
    {
        SCOPED_TRACE(c.name);
        // The longest row has five values, so 7 cannot be a valid index and reveals an output that
        // was not written.
        int32_t lowAt = 7, highAt = 7;
        minMaxIndexFloat(c.values.data(), static_cast<int32_t>(c.values.size()), &lowAt, &highAt);
        EXPECT_EQ(lowAt, c.minIndex);
        EXPECT_EQ(highAt, c.maxIndex);
        // Widening float to double is exact and keeps NaNs and the sign of zero, so the same
        // expected indices hold for the double kernel.
        const std::vector<double> wide(c.values.begin(), c.values.end());
        minMaxIndexDouble(wide.data(), static_cast<int32_t>(wide.size()), &lowAt, &highAt);
        EXPECT_EQ(lowAt, c.minIndex);
        EXPECT_EQ(highAt, c.maxIndex);
    }
    // The products are 3 and -8: their magnitudes add up to 11, and their signed sum is -5.
    const float p1[] = {1, -2}, p2[] = {3, 4};
    EXPECT_EQ(sumAbsProductsFloat(p1, p2, 2), 11.0f);
    EXPECT_EQ(dotProductFloat(p1, p2, 2), -5.0f);
    EXPECT_EQ(dotProductWideFloat(p1, p2, 2), -5.0);
    EXPECT_EQ(dotProductDouble(nullptr, nullptr, 0), 0.0);
    // The differences are 1 and 2, so the powers add up to 1 + 4, 1 + 8 and 1 + 16.
    const float d1[] = {1, 2}, d2[] = {0, 0};
    EXPECT_EQ(sumSquaredDifferencesFloat(d1, d2, 2), 5.0);
    EXPECT_EQ(sumCubedAbsDifferencesFloat(d1, d2, 2), 9.0);
    EXPECT_EQ(sumFourthPowerDifferencesFloat(d1, d2, 2), 17.0);
    // The floor is applied to each input before subtracting. With floor 0 the pairs become (0, 0)
    // and (2, 0), so the squares sum to 4. Subtracting first would give differences of 2 and 2 and
    // a sum of 8.
    const float f1[] = {-1, 2}, f2[] = {-3, 0};
    EXPECT_EQ(sumSquaredDifferencesFlooredFloat(f1, f2, 2, 0.0f), 4.0);
    const float n1[] = {kMeasureKernelsNaN, 1}, n2[] = {0.5f, 1};
    EXPECT_EQ(sumAbsDifferencesFlooredFloat(n1, n2, 2, 0.25f), 0.25f); // NaN becomes the floor
    // The exponent comes before the floor in the argument list: exponent 1 over the floored
    // differences 0 and 2 gives 2.
    EXPECT_EQ(sumPowerAbsDifferencesFlooredFloat(f1, f2, 2, 1.0f, 0.0f), 2.0);
    const float e1[] = {1, 2, 3, 4, 5}, e2[] = {0, 0, 0, 0, 0};
    EXPECT_EQ(sumPowerAbsDifferencesFloat(e1, e2, 5, 1.0f), sumAbsDifferencesWideFloat(e1, e2, 5));
    EXPECT_EQ(sumPowerAbsDifferencesDouble(nullptr, nullptr, -1, 2.0), 0.0);
    EXPECT_EQ(maxRatioDouble(nullptr, nullptr, -5), 1.0);
}

// Each reduction against a slow reference of its documented order on awkward random data.
TEST(ZeMeasureKernelsTest, ReductionsMatchSlowReference)
{
    for (int32_t count : kZeKernelCounts)
    {
        SCOPED_TRACE(count);
        // The seed depends only on the count, so a failure at one count can be reproduced without
        // running the others.
        std::mt19937 rng(static_cast<uint32_t>(count + 100));
        const std::vector<float> a = ZeKernelBuffer<float>(rng, count), b = ZeKernelBuffer<float>(rng, count);
        const std::vector<double> ad = ZeKernelBuffer<double>(rng, count), bd = ZeKernelBuffer<double>(rng, count);
        // The subtraction is done and rounded in float. Widening the inputs to double first would
        // give a more exact difference and no longer match the float kernels.
        const auto diff = [&](int32_t i) { return a[i] - b[i]; };
        EXPECT_TRUE(SameValue(sumFloat(a.data(), count),
                              ReferenceEightLaneSum(count, [&](int32_t i) { return double(a[i]); })));
        EXPECT_TRUE(SameValue(sumAbsDifferencesWideFloat(a.data(), b.data(), count),
                              ReferenceEightLaneSum(count, [&](int32_t i) { return double(std::fabs(diff(i))); })));
        // The product is also rounded to float before it is widened; only the accumulation is in
        // double.
        EXPECT_TRUE(SameValue(dotProductWideFloat(a.data(), b.data(), count),
                              ReferenceEightLaneSum(count, [&](int32_t i) { return double(a[i] * b[i]); })));
        EXPECT_TRUE(SameValue(dotProductWideDouble(ad.data(), bd.data(), count),
                              ReferenceEightLaneSum(count, [&](int32_t i) { return ad[i] * bd[i]; })));
        EXPECT_TRUE(SameValue(sumSquaredDifferencesFloat(a.data(), b.data(), count),
                              ReferenceEightLaneSum(count, [&](int32_t i) { return double(diff(i) * diff(i)); })));
        // The eight-lane reference rounds each square before adding it, so it applies to counts
        // below eight, where the kernel has only its one-by-one tail.
        EXPECT_TRUE(SameValue(sumSquaredDifferencesDouble(ad.data(), bd.data(), count),
                              ReferenceEightLaneSum(count,
                                                    [&](int32_t i)
                                                    {
                                                        const double d = ad[i] - bd[i];
                                                        return d * d;
                                                    })) ||
                    count >= 8); // the lane groups fuse; checked on ordinary values below
        // Float sums: sixteen lanes in float.
        float fs = 0;
        // For count 37 this is 32: each of the sixteen lanes takes two terms, and the remaining
        // five are added afterwards in order.
        const int32_t whole = count >= 16 ? count / 16 * 16 : 0;
        if (whole > 0)
        {
            float p[16] = {};
            for (int32_t i = 0; i < whole; ++i)
                p[i % 16] += std::fabs(diff(i));
            float s[8];
            for (int j = 0; j < 8; ++j)
                s[j] = p[j + 8] + p[j];
            // Sixteen lanes fold to eight by adding lanes eight apart, and then neighbouring pairs
            // are added. The accumulation is in float, so a different grouping would often round
            // differently.
            fs = ((s[4] + s[5]) + (s[6] + s[7])) + ((s[0] + s[1]) + (s[2] + s[3]));
        }
        for (int32_t i = whole; i < count; ++i)
            fs += std::fabs(diff(i));
        EXPECT_TRUE(SameValue(sumAbsDifferencesFloat(a.data(), b.data(), count), fs));
        // The dot product in the same sixteen float lanes, signed.
        float dot = 0;
        if (whole > 0)
        {
            float p[16] = {};
            // Product and sum are separate roundings here, so a fused multiply-add in the kernel's
            // lanes could give different bits.
            for (int32_t i = 0; i < whole; ++i)
                p[i % 16] += a[i] * b[i];
            float s[8];
            for (int j = 0; j < 8; ++j)
                s[j] = p[j + 8] + p[j];
            dot = ((s[4] + s[5]) + (s[6] + s[7])) + ((s[0] + s[1]) + (s[2] + s[3]));
        }
        for (int32_t i = whole; i < count; ++i)
            dot += a[i] * b[i];
        EXPECT_TRUE(SameValue(dotProductFloat(a.data(), b.data(), count), dot));
        // Floored sums one by one.
        double floored = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            // std::fmax returns its other argument when one is NaN, so a NaN input becomes the
            // floor 0.1f, as the floored kernels require.
            const float d = std::fmax(0.1f, a[i]) - std::fmax(0.1f, b[i]);
            // One running sum in element order, without lanes: grouping the terms as the unfloored
            // sums do could change the rounding.
            floored += double(d * d);
        }
        EXPECT_TRUE(SameValue(sumSquaredDifferencesFlooredFloat(a.data(), b.data(), count, 0.1f), floored));
    }
    // The fused lane sums of the Double kernel on ordinary values.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1, 1);
    // Twenty-one elements cover both paths: 16 go through the lanes, two per lane, and 5 are left
    // for the tail.
    std::vector<double> a(21), b(21);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = u(rng), b[i] = u(rng);
    double p[8] = {};
    // std::fma rounds once, after adding the exact square to the lane. This is the step that
    // ReferenceEightLaneSum, with its separately rounded terms, cannot reproduce.
    for (int i = 0; i < 16; ++i)
        p[i % 8] = std::fma(a[i] - b[i], a[i] - b[i], p[i % 8]);
    double sum = ((p[6] + p[2]) + (p[7] + p[3])) + ((p[4] + p[0]) + (p[5] + p[1]));
    // The tail squares are rounded before they are added, unlike those in the lanes. Fusing them
    // as well could change the expected sum.
    for (int i = 16; i < 21; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    EXPECT_EQ(sumSquaredDifferencesDouble(a.data(), b.data(), 21), sum);
}

TEST(ZeMeasureKernelsTest, MovingAverageCases)
{
    const float six[] = {1, 2, 3, 4, 5, 6};
    std::vector<float> out(6);
    // A window of 4 covers two inputs before the position, the position itself and one after it.
    // Inputs outside the array count as zero, and the divisor stays 4: the first result is (1 + 2)
    // / 4 = 0.75 and the last is (4 + 5 + 6) / 4 = 3.75.
    filterMovingAverageFloat(out.data(), six, 6, 4, 0);
    EXPECT_EQ(out, (std::vector<float>{0.75f, 1.5f, 2.5f, 3.5f, 4.5f, 3.75f}));
    const double five[] = {1, 2, 3, 4, 5};
    std::vector<double> outd(5);
    filterMovingAverageDouble(outd.data(), five, 5, 6, 0);
    // The kernel multiplies by the reciprocal. The expected values do the same, because n * (1.0 /
    // 6) and n / 6 may round differently.
    const double sixth = 1.0 / 6;
    EXPECT_EQ(outd, (std::vector<double>{6 * sixth, 10 * sixth, 15 * sixth, 15 * sixth, 14 * sixth}));
    filterMovingAverageFloat(out.data(), six, 6, 1, 0);
    EXPECT_EQ(out, std::vector<float>(six, six + 6));
    // count smaller than l: the right part covers only the inputs that exist.
    const float two[] = {4, 8};
    // A window of 7 reaches three places ahead, but only one more input exists, so the sum is 4 +
    // 8 = 12.
    filterMovingAverageFloat(out.data(), two, 2, 7, 0);
    EXPECT_EQ(out[0], 12.0f * float(1.0 / 7));
    const float negative[] = {-1, -2, -3, 5, 5, 5};
    // With a nonzero last argument, negative averages come out as 0: the first two would be -0.5
    // and -1.5. The call with 0 further down keeps the negative sign.
    filterMovingAverageFloat(out.data(), negative, 6, 2, 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    filterMovingAverageFloat(out.data(), negative, 6, 2, 0);
    EXPECT_LT(out[1], 0.0f);
    std::vector<float> ones(9, 1.0f), rss(9);
    // The division by the window happens outside the root: four ones give sqrt(4) / 4 = 0.5, not
    // the root mean square, which would be 1.
    filterMovingRootSumSquaresFloat(rss.data(), ones.data(), 9, 4);
    EXPECT_EQ(rss[4], 0.5f);
    const float signs[] = {-3, 2};
    filterMovingRootSumSquaresFloat(rss.data(), signs, 2, 1);
    EXPECT_EQ(rss[0], 3.0f);
    EXPECT_EQ(rss[1], 2.0f);
    // With count 0 the output must keep this 7.
    rss[0] = 7;
    filterMovingRootSumSquaresFloat(rss.data(), signs, 0, 1);
    EXPECT_EQ(rss[0], 7.0f);
}

// The running sums against a direct window sum on ordinary values, for windows shorter and longer than the array.
TEST(ZeMeasureKernelsTest, MovingWindowsMatchDirectSums)
{
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> small(-8, 8);
    for (int32_t count : {1, 2, 5, 17, 64})
        for (int32_t window : {1, 2, 3, 4, 7, 16, 80})
        {
            SCOPED_TRACE(testing::Message() << count << " " << window);
            std::vector<double> in(count), out(count), rss(count);
            // Quarter steps between -2 and 2 have squares in sixteenths, so every sum here is
            // exact in double. Running sums that add and drop elements then collect no rounding
            // error, and exact equality can be asked for.
            for (double& v : in)
                v = small(rng) * 0.25; // exact sums
            filterMovingAverageDouble(out.data(), in.data(), count, window, 0);
            filterMovingRootSumSquaresDouble(rss.data(), in.data(), count, window);
            // The window runs from i - h to i + l - 1, and h + l equals window. For 7 that is
            // three places on each side; for 4 it is two before and one after.
            const int32_t h = window / 2, l = (window + 1) / 2;
            for (int32_t i = 0; i < count; ++i)
            {
                double s = 0, q = 0;
                // Clipping to the array treats outside inputs as zero. It matters at the edges,
                // and for window 80, which is longer than every array here.
                for (int32_t k = i - h; k < i + l; ++k)
                    if (k >= 0 && k < count)
                        s += in[k], q += in[k] * in[k];
                EXPECT_EQ(out[i], s * (1.0 / window));
                EXPECT_EQ(rss[i], std::sqrt(q) * (1.0 / window));
            }
        }
}

TEST(ZeMeasureKernelsTest, AmdfCases)
{
    const float signal[] = {0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1};
    std::vector<float> values(12);
    // The arguments are the output and its number of lags, the signal and its length, and the
    // reference and its length. Lag 2 compares {0, -1, 0, 1} with {0, 1, 0, -1}, so the mean is (0
    // + 2 + 0 + 2) / 4 = 1.
    computeAmdfFloat(values.data(), 12, signal, 12, signal, 4);
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[4], 0.0f); // the signal repeats every four samples
    EXPECT_EQ(values[2], 1.0f);
    EXPECT_EQ(values[11], 1.0f); // m = 1 at the last lag: |-1 - 0|
    EXPECT_EQ(values[1], 1.0f);
    std::vector<double> v(20), s(40), r(20);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    for (double& x : s)
        x = u(rng);
    // The reference is a copy of the signal from position 3 on, so lag 3 must give exactly zero.
    for (int i = 0; i < 20; ++i)
        r[i] = s[i + 3];
    computeAmdfDouble(v.data(), 20, s.data(), 40, r.data(), 20);
    EXPECT_EQ(v[3], 0.0);
    for (int lag = 0; lag < 20; ++lag)
    {
        // The number of pairs that still fit in the signal. With lags up to 19 and 40 samples it
        // is 20 throughout: 16 terms in lanes and 4 in the tail.
        const int m = std::min(20, 40 - lag);
        double p[8] = {}, sum = 0;
        const int whole = m >= 8 ? m / 8 * 8 : 0;
        for (int k = 0; k < whole; ++k)
            p[k % 8] += std::fabs(s[lag + k] - r[k]);
        // The same lane grouping as ReferenceEightLaneSum, needed because the comparison below is
        // exact.
        if (whole)
            sum = ((p[2] + p[6]) + (p[3] + p[7])) + ((p[0] + p[4]) + (p[1] + p[5]));
        for (int k = whole; k < m; ++k)
            sum += std::fabs(s[lag + k] - r[k]);
        // Divides by the number of pairs; multiplying by a reciprocal could round differently.
        EXPECT_EQ(v[lag], sum / m);
    }
    values[0] = 5;
    computeAmdfFloat(values.data(), 0, signal, 12, signal, 4);
    EXPECT_EQ(values[0], 5.0f);
}

TEST(ZeMeasureKernelsTest, EveryTierComputesTheSameBits)
{
    // Searches.
    ZeExpectSameOnEveryTier(findLastMagnitudeAtLeastFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto a = ZeKernelBuffer<float>(r, n);
                                ZeKernelBytes bytes;
                                // A search returns only an index, so that index is the whole
                                // result to compare.
                                bytes.Add(e(a.data(), n, 1.5f));
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(findFirstAtLeastDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto a = ZeKernelBuffer<double>(r, n);
                                ZeKernelBytes bytes;
                                bytes.Add(e(a.data(), n, 1.5));
                                return bytes;
                            });
// Builds the comparison for kernels that reduce two arrays to one value. __VA_OPT__ emits the
// comma only if extra scalars are given, so (kernel, float) calls e(a, b, n) and (kernel, float,
// 1.5f) calls e(a, b, n, 1.5f). Both arrays come from one generator, `a` first.
#define ZE_TWO_ARRAYS(kernel, T, ...)                                                                                  \
    ZeExpectSameOnEveryTier(kernel,                                                                                    \
                            [](auto e, std::mt19937& r, int32_t n)                                                     \
                            {                                                                                          \
                                auto a = ZeKernelBuffer<T>(r, n), b = ZeKernelBuffer<T>(r, n);                         \
                                ZeKernelBytes bytes;                                                                   \
                                bytes.Add(e(a.data(), b.data(), n __VA_OPT__(, ) __VA_ARGS__));                        \
                                return bytes;                                                                          \
                            })
    ZeExpectSameOnEveryTier(minMaxIndexFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto a = ZeKernelBuffer<float>(r, n);
                                int32_t lowAt = 0, highAt = 0;
                                e(a.data(), n, &lowAt, &highAt);
                                ZeKernelBytes bytes;
                                // Both indices are recorded, so two tiers that agree on the
                                // minimum but not on the maximum still differ.
                                bytes.Add(lowAt);
                                bytes.Add(highAt);
                                return bytes;
                            });
    ZE_TWO_ARRAYS(minAbsDifferenceFloat, float);
    ZE_TWO_ARRAYS(maxAbsDifferenceDouble, double);
    ZE_TWO_ARRAYS(maxRatioFloat, float);
    ZE_TWO_ARRAYS(sumAbsProductsFloat, float);
    ZE_TWO_ARRAYS(sumAbsProductsDouble, double);
    ZE_TWO_ARRAYS(sumAbsProductsWideFloat, float);
    ZE_TWO_ARRAYS(dotProductFloat, float);
    ZE_TWO_ARRAYS(dotProductDouble, double);
    ZE_TWO_ARRAYS(dotProductWideFloat, float);
    ZE_TWO_ARRAYS(dotProductWideDouble, double);
    ZE_TWO_ARRAYS(sumAbsDifferencesFloat, float);
    ZE_TWO_ARRAYS(sumAbsDifferencesDouble, double);
    ZE_TWO_ARRAYS(sumSquaredDifferencesFloat, float);
    ZE_TWO_ARRAYS(sumSquaredDifferencesDouble, double);
    ZE_TWO_ARRAYS(sumCubedAbsDifferencesFloat, float);
    ZE_TWO_ARRAYS(sumFourthPowerDifferencesFloat, float);
    ZE_TWO_ARRAYS(sumFourthPowerDifferencesDouble, double);
    // The extra arguments follow the kernel's own order: an exponent alone here, a floor alone in
    // the floored sums without \"Power\" in their name, and exponent then floor in the last line.
    ZE_TWO_ARRAYS(sumPowerAbsDifferencesFloat, float, 1.5f);
    ZE_TWO_ARRAYS(sumPowerAbsDifferencesDouble, double, 0.5);
    ZE_TWO_ARRAYS(sumAbsDifferencesFlooredFloat, float, -0.5f);
    ZE_TWO_ARRAYS(sumFourthPowerDifferencesFlooredDouble, double, -0.5);
    ZE_TWO_ARRAYS(sumPowerAbsDifferencesFlooredFloat, float, 2.5f, -0.5f);
#undef ZE_TWO_ARRAYS
    ZeExpectSameOnEveryTier(sumFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto a = ZeKernelBuffer<float>(r, n);
                                ZeKernelBytes bytes;
                                bytes.Add(e(a.data(), n));
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(maxAbsFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto a = ZeKernelBuffer<float>(r, n);
                                ZeKernelBytes bytes;
                                bytes.Add(e(a.data(), n));
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(minMaxFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto a = ZeKernelBuffer<float>(r, n);
                                float low = 0, high = 0;
                                e(a.data(), n, &low, &high);
                                ZeKernelBytes bytes;
                                bytes.Add(low);
                                bytes.Add(high);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(sumAbsDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto a = ZeKernelBuffer<double>(r, n);
                                ZeKernelBytes bytes;
                                bytes.Add(e(a.data(), n));
                                return bytes;
                            });
    // Covers the single-element window, an even and an odd one, and a long one that exceeds the
    // smaller counts.
    for (int32_t window : {1, 4, 7, 40})
    {
        ZeExpectSameOnEveryTier(filterMovingAverageFloat,
                                [window](auto e, std::mt19937& r, int32_t n)
                                {
                                    auto in = ZeKernelBuffer<float>(r, n), out = ZeKernelBuffer<float>(r, n);
                                    // The final 1 turns negative averages into zero, so this
                                    // comparison includes that step; the cases above also run
                                    // without it.
                                    e(out.data(), in.data(), n, window, 1);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    return bytes;
                                });
        ZeExpectSameOnEveryTier(filterMovingRootSumSquaresDouble,
                                [window](auto e, std::mt19937& r, int32_t n)
                                {
                                    auto in = ZeKernelBuffer<double>(r, n), out = ZeKernelBuffer<double>(r, n);
                                    e(out.data(), in.data(), n, window);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    return bytes;
                                });
    }
    ZeExpectSameOnEveryTier(computeAmdfFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto signal = ZeKernelBuffer<float>(r, n), reference = ZeKernelBuffer<float>(r, n),
                                     values = ZeKernelBuffer<float>(r, n);
                                // The signal has n samples and the reference length is fixed at
                                // 11, so a lag uses min(11, n - lag) pairs. That never exceeds n,
                                // so the n-element reference buffer is enough even when n is below
                                // 11. Near the last lags the number of pairs shrinks to 1.
                                e(values.data(), n, signal.data(), n, reference.data(), 11);
                                ZeKernelBytes bytes;
                                bytes.Add(values);
                                return bytes;
                            });
}

TEST(ZeMeasureKernelsTest, TheByteSumIsThePlainSumOnEveryTier)
{
    // Every count from none to a few groups of sixteen past a whole 64 KiB of 255s.
    std::vector<uint8_t> full(65536 + 37, 255);
    EXPECT_EQ(sumBytes(full.data(), static_cast<int32_t>(full.size())), 255 * static_cast<int64_t>(full.size()));
    EXPECT_EQ(sumBytes(full.data(), 0), 0);
    EXPECT_EQ(sumBytes(full.data(), -5), 0);
    ZeExpectSameOnEveryTier(sumBytes,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                // Counts below zero are raised to zero before the cast to an
                                // unsigned size. The three extra bytes are random and lie past the
                                // count, so a kernel that adds them in would usually miss the
                                // plain sum.
                                std::vector<uint8_t> a(static_cast<size_t>(std::max(n, 0)) + 3);
                                for (uint8_t& b : a)
                                    b = static_cast<uint8_t>(r());
                                int64_t plain = 0;
                                // For a count of zero or less the loop does not run, so the kernel
                                // is expected to return 0.
                                for (int32_t i = 0; i < n; ++i)
                                    plain += a[static_cast<size_t>(i)];
                                // Checks against the plain sum as well as between tiers, since
                                // tiers that agree could still share a wrong result. The count is
                                // printed with a failure.
                                EXPECT_EQ(e(a.data(), n), plain) << n;
                                ZeKernelBytes bytes;
                                bytes.Add(e(a.data(), n));
                                return bytes;
                            });
}
