// Tests of the rounding loop, the integer product loops and the lane routines.
#include "kernels/ZeLaneRoutines.h"

#include "tests/support/ZeKernelTiers.h"

#include <cfenv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

TEST(ZeLaneRoutinesTest, HalvesRoundByPositionInTheArray)
{
    // Whole groups of four round halves to even, so 0.5 gives 0 and both 1.5 and 2.5 give 2. The
    // fifth element is left over and follows the other rule, so the same 0.5 gives 1 there. The
    // call also runs in place.
    std::vector<float> v{0.5f, 1.5f, 2.5f, -2.5f, 0.5f};
    roundToInteger(v.data(), v.data(), 5);
    EXPECT_EQ(v, (std::vector<float>{0, 2, 2, -2, 1}));

    std::vector<float> eight(8, 2.5f), out(8);
    roundToInteger(out.data(), eight.data(), 8);
    EXPECT_EQ(out, std::vector<float>(8, 2.0f));
    // Three elements never fill a group of four, so 2.5 becomes 3 here although the same input
    // gave 2 in the call above.
    roundToInteger(out.data(), eight.data(), 3);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out[2], 3.0f);

    const float in4[4] = {0.5f, -0.5f, 1.5f, -1.5f};
    float r4[4];
    EXPECT_EQ(roundLanes4(r4, in4), r4);
    EXPECT_EQ(r4[0], 0.0f);
    // Negative zero compares equal to positive zero, so the sign bit has to be read separately to
    // show that -0.5 keeps its sign.
    EXPECT_TRUE(std::signbit(r4[1]) && r4[1] == 0.0f);
    EXPECT_EQ(r4[2], 2.0f);
    EXPECT_EQ(r4[3], -2.0f);

    const double in2[2] = {2.5, -3.5};
    double r2[2];
    EXPECT_EQ(roundLanes2Double(r2, in2), r2);
    EXPECT_EQ(r2[0], 2.0);
    // -3.5 lies halfway between -3 and -4 and goes to the even one, just as 2.5 goes down to 2.
    EXPECT_EQ(r2[1], -4.0);
}

TEST(ZeLaneRoutinesTest, LargeAndSpecialValuesPassUnchanged)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The lengths cover a lone leftover element, one group of four, two groups, and three groups
    // with one element left over.
    for (int32_t n : {1, 4, 8, 13})
    {
        std::vector<float> in(n), out(n);
        // From 2^23 = 8388608 upward neighbouring floats are at least 1 apart, so the first two
        // entries are both stored as 8388608 and are already integers. 3e9 and 1e20 do not fit in
        // an int32_t, so rounding by way of that type would corrupt them.
        const float values[] = {16777217.0f * 0.5f + 0.5f, 8388608.5f, -inf, 3e9f, -0.4f, 1e20f, -7.49f};
        for (int32_t i = 0; i < n; ++i)
            in[i] = values[i % 7];
        roundToInteger(out.data(), in.data(), n);
        for (int32_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            // Only -0.4 and -7.49 reach the nearbyint branch. Neither is a half, so the expected
            // value is the same under both rounding rules and does not depend on the element's
            // position.
            if (std::fabs(in[i]) >= 8388608.0f)
                EXPECT_EQ(out[i], in[i]);
            else
                EXPECT_EQ(out[i], std::nearbyint(in[i]));
            // -0.4 must become -0, which the equality check alone would not tell from +0.
            EXPECT_EQ(std::signbit(out[i]), std::signbit(in[i]));
        }
    }
}

TEST(ZeLaneRoutinesTest, RoundingIgnoresTheRoundingMode)
{
    // Eleven values make two groups of four and three left over, so both rounding paths run under
    // each mode. Were the mode obeyed, 0.2 would round up to 1 and -3.2 to -3 in the second run,
    // the latter matching the first.
    const std::vector<float> in{0.7f, -0.7f, 1.5f, 2.5f, 0.2f, -3.2f, 9.9f, 4.5f, 5.5f, 0.5f, 1.25f};
    std::vector<float> nearest(in.size()), upward(in.size());
    roundToInteger(nearest.data(), in.data(), 11);
    std::fesetround(FE_UPWARD);
    roundToInteger(upward.data(), in.data(), 11);
    // The mode belongs to the thread, so it is restored before the comparison and before any later
    // test does floating-point work.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(nearest, upward);
}

TEST(ZeLaneRoutinesTest, PowersAndIntegerProducts)
{
    const float bases[8] = {0, 2, 4, -2, 10, 1, 0.5f, 3};
    const float exps[8] = {0, 3, 0.5f, 2, -1, 100, 2, 0};
    float out[8];
    EXPECT_EQ(powLanes8(out, bases, exps), out);
    // A zero exponent gives 1 even for base 0, and a negative base works with an integer exponent:
    // (-2)^2 = 4. The comparison is exact, so 10^-1 has to be the very float written as 0.1f.
    const float expected[8] = {1, 8, 2, 4, 0.1f, 1, 0.25f, 1};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(out[k], expected[k]) << k;

    // Lengths just below, at and just above 32 make sure that elements left over after whole
    // blocks are processed too.
    for (int32_t n : {1, 31, 32, 33})
    {
        std::vector<int32_t> a(n, 0x7FFFFFFF), b(n, 2), acc(n, 5);
        std::vector<int32_t> prod(n);
        multiplyInt32Arrays(prod.data(), a.data(), b.data(), n);
        // Products keep their low 32 bits: 0x7FFFFFFF * 2 = 2^32 - 2, which reads as -2. The
        // accumulators then become 5 - 2 = 3.
        EXPECT_EQ(prod, std::vector<int32_t>(n, -2));
        multiplyAddInt32Arrays(acc.data(), a.data(), b.data(), n);
        EXPECT_EQ(acc, std::vector<int32_t>(n, 3));
        // Works in place and destroys the factors in a, so it has to come after the two calls that
        // read them.
        multiplyInt32ByConstant(a.data(), n, 2);
        EXPECT_EQ(a, std::vector<int32_t>(n, -2));
    }
    for (int32_t n : {15, 16, 17})
    {
        std::vector<int64_t> a(n, INT64_MAX), b(n, 3), acc(n, 1), prod(n);
        multiplyInt64Arrays(prod.data(), a.data(), b.data(), n);
        // 3 * (2^63 - 1) modulo 2^64 is 2^63 - 3, that is INT64_MAX - 2. Adding it to the
        // accumulators' 1 gives INT64_MAX - 1.
        EXPECT_EQ(prod, std::vector<int64_t>(n, INT64_MAX - 2));
        multiplyAddInt64Arrays(acc.data(), a.data(), b.data(), n);
        EXPECT_EQ(acc, std::vector<int64_t>(n, INT64_MAX - 1));
        multiplyInt64ByConstant(a.data(), n, -1);
        EXPECT_EQ(a, std::vector<int64_t>(n, -INT64_MAX));
    }
    // Zero and negative counts must write nothing; a stray element would turn 4 into 36 in the
    // first call or 16 in the second.
    int32_t untouched[2] = {4, 4};
    multiplyInt32ByConstant(untouched, 0, 9);
    multiplyInt32Arrays(untouched, untouched, untouched, -1);
    EXPECT_EQ(untouched[0], 4);

    const float four[4] = {1, 2, 3, 4};
    float copy[4];
    EXPECT_EQ(copyLanes16(copy, four), copy);
    EXPECT_EQ(copy[3], 4.0f);
    double dcopy[2];
    const double two[2] = {5, 6};
    // The double form takes its source first and its destination second, the reverse of the float
    // call above. Both return the destination.
    EXPECT_EQ(copyLanes16(two, dcopy), dcopy);
    EXPECT_EQ(dcopy[1], 6.0);
}

TEST(ZeLaneRoutinesTest, EveryTierComputesTheSameBits)
{
    ZeExpectSameOnEveryTier(roundToInteger,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<float> out = ZeKernelBuffer<float>(r, n),
                                                   in = ZeRandomValues<float>(r, n > 0 ? n : 0, 20.0f);
                                // Exact halves, to tell the two rounding rules apart.
                                for (size_t i = 0; i < in.size(); i += 3)
                                    in[i] = std::floor(in[i]) + 0.5f;
                                // Copied before either call so that the in-place run starts from
                                // the same values as the run with separate arrays.
                                std::vector<float> inPlace = in;
                                e(out.data(), in.data(), n);
                                e(inPlace.data(), inPlace.data(), n);
                                ZeKernelBytes bytes;
                                bytes.AddRaw(out);
                                bytes.AddRaw(inPlace);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(roundLanes4,
                            [](auto e, std::mt19937& r, int32_t)
                            {
                                std::vector<float> in = ZeRandomValues<float>(r, 4, 9.0f), out(4);
                                ZeKernelBytes bytes;
                                // The returned address can differ from run to run, so what is
                                // recorded is whether it equals the destination.
                                bytes.Add(e(out.data(), in.data()) == out.data());
                                bytes.AddRaw(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(roundLanes2Double,
                            [](auto e, std::mt19937& r, int32_t)
                            {
                                std::vector<double> in = ZeRandomValues<double>(r, 2, 9.0), out(2);
                                ZeKernelBytes bytes;
                                bytes.Add(e(out.data(), in.data()) == out.data());
                                bytes.AddRaw(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(powLanes8,
                            [](auto e, std::mt19937& r, int32_t)
                            {
                                std::vector<float> b = ZeRandomValues<float>(r, 8, 4.0f),
                                                   x = ZeRandomValues<float>(r, 8, 4.0f), out(8);
                                e(out.data(), b.data(), x.data());
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
    // The second argument serves only to supply the element type; its value is not used.
    const auto products = [](const auto& kernel, auto zero)
    {
        using T = decltype(zero);
        ZeExpectSameOnEveryTier(kernel,
                                [](auto e, std::mt19937& r, int32_t n)
                                {
                                    // For the multiply-add kernels this buffer is an input as well
                                    // as the output, so its starting contents matter to the
                                    // result.
                                    std::vector<T> out = ZeKernelBuffer<T>(r, n);
                                    const std::vector<T> a = ZeKernelBuffer<T>(r, n), b = ZeKernelBuffer<T>(r, n);
                                    e(out.data(), a.data(), b.data(), n);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    return bytes;
                                });
    };
    products(multiplyInt32Arrays, int32_t{});
    products(multiplyInt64Arrays, int64_t{});
    products(multiplyAddInt32Arrays, int32_t{});
    products(multiplyAddInt64Arrays, int64_t{});
    ZeExpectSameOnEveryTier(multiplyInt32ByConstant,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<int32_t> v = ZeKernelBuffer<int32_t>(r, n);
                                e(v.data(), n, -1234567);
                                ZeKernelBytes bytes;
                                bytes.Add(v);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(multiplyInt64ByConstant,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<int64_t> v = ZeKernelBuffer<int64_t>(r, n);
                                // This factor needs 33 bits, so the upper half of the multiplier
                                // takes part in the product too.
                                e(v.data(), n, 0x123456789LL);
                                ZeKernelBytes bytes;
                                bytes.Add(v);
                                return bytes;
                            });
}
