// Tests of the integer conversion kernels: worked cases of wrap-around and rounding, and tier agreement.
#include "kernels/ZeIntegerConversionKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <gtest/gtest.h>
#include <vector>

// Checks the kernels that add, convert and scale integer arrays, first by hand-computed cases and
// then by comparing tiers. The worked cases fix where a value wraps and where it rounds, which
// depends on whether the scaling happens before or after the conversion. For the tier comparison,
// ExpectTiers builds one random input and one random output array per call and passes on any
// scalars; the kernel with two outputs gets a callback of its own.
TEST(ZeIntegerConversionKernelsTest, WorkedCases)
{
    std::vector<float> acc = {0.5f, 1.0f};
    const std::vector<int32_t> big = {16777217, -3};
    // 16777217 is 2^24 + 1 and becomes 16777216 as a float. Adding 0.5 rounds back to the same
    // value, so the original 0.5 is lost.
    addInt32ToFloat(acc.data(), big.data(), 2);
    EXPECT_EQ(acc, (std::vector<float>{16777216.0f, -2.0f}));
    // Subtracting the same integers therefore gives 0, not 0.5, in the first element, while the
    // second returns to 1 exactly.
    subtractInt32FromFloat(acc.data(), big.data(), 2);
    EXPECT_EQ(acc, (std::vector<float>{0.0f, 1.0f}));

    std::vector<int16_t> narrow(2);
    const std::vector<int32_t> wide = {70000, -70000};
    // Narrowing keeps the low 16 bits and does not saturate: 70000 - 65536 = 4464, and -70000 +
    // 65536 = -4464.
    scaleConvertInt32ToInt16(narrow.data(), wide.data(), 2, 1);
    EXPECT_EQ(narrow, (std::vector<int16_t>{4464, -4464}));

    std::vector<int64_t> widened(1, 9);
    const std::vector<int32_t> k65536 = {65536};
    // The product is formed in 32 bits before widening, so 65536·65536 = 2^32 becomes 0. The
    // initial 9 proves that the zero was written.
    scaleConvertInt32ToInt64(widened.data(), k65536.data(), 1, 65536);
    EXPECT_EQ(widened[0], 0);
    std::vector<double> exact(1);
    // Here the conversion comes first, so the same product is computed in double and stays 2^32.
    convertScaleInt32ToDouble(exact.data(), k65536.data(), 1, 65536.0);
    EXPECT_EQ(exact[0], 4294967296.0);

    std::vector<float> ramp(3);
    const std::vector<int32_t> ones = {1, 1, 1};
    // The integer gain wraps as it steps: 2^31 - 1, then -2^31, then -2^31 + 1. As floats the
    // first rounds up to 2^31 and the last to -2^31.
    scaleRampConvertInt32ToFloat(ramp.data(), ones.data(), 3, 2147483647, 1);
    EXPECT_EQ(ramp, (std::vector<float>{2147483648.0f, -2147483648.0f, -2147483648.0f}));

    const std::vector<int64_t> split = {(int64_t(1) << 32) + 5, -1, int64_t(1) << 31};
    std::vector<int32_t> whole(3);
    std::vector<int64_t> rest(3);
    // The whole part is the low 32 bits read as signed, and the rest is the value minus that. For
    // 2^31 the whole part is -2^31, so the rest must be 2^32 for the two to add up again.
    splitIntegerFractionInt64(whole.data(), rest.data(), split.data(), 3);
    EXPECT_EQ(whole, (std::vector<int32_t>{5, -1, INT32_MIN}));
    EXPECT_EQ(rest, (std::vector<int64_t>{int64_t(1) << 32, 0, int64_t(1) << 32}));

    std::vector<int64_t> copy = {1, 2};
    // A count of zero must leave the destination as it was.
    convertInt64ToInt64(copy.data(), split.data(), 0);
    EXPECT_EQ(copy, (std::vector<int64_t>{1, 2}));
    convertInt64ToInt64(copy.data(), split.data(), 2);
    EXPECT_EQ(copy[0], split[0]);

    // int64 to float rounds once, to nearest even: 2^53 + 1 is not a double and 2^24 + 1 not a float.
    const std::vector<int64_t> odd = {(int64_t(1) << 53) + 1, (int64_t(1) << 24) + 1, INT64_MIN};
    std::vector<double> d(3, 0.0);
    // The accumulators start at zero, so the sums show the conversion alone. INT64_MIN is a power
    // of two in magnitude and stays exact in both types.
    addInt64ToDouble(d.data(), odd.data(), 3);
    EXPECT_EQ(d, (std::vector<double>{9007199254740992.0, 16777217.0, -9223372036854775808.0}));
    std::vector<float> f(3, 0.0f);
    addInt64ToFloat(f.data(), odd.data(), 3);
    EXPECT_EQ(f, (std::vector<float>{9007199254740992.0f, 16777216.0f, -9223372036854775808.0f}));

    std::vector<int32_t> low(1);
    const std::vector<int64_t> product = {int64_t(3) << 31};
    // 3·2^31·3 = 9·2^31 = 4·2^32 + 2^31, so the low 32 bits are 2^31, which reads as INT32_MIN.
    scaleConvertInt64ToInt32(low.data(), product.data(), 1, 3);
    EXPECT_EQ(low[0], static_cast<int32_t>(static_cast<uint32_t>(uint64_t(9) << 31)));
}

namespace
{
template <class O, class I, class Kernel, class... S> void ExpectTiers(const Kernel& kernel, S... scalars)
{
    ZeExpectSameOnEveryTier(kernel,
                            [=](auto entry, std::mt19937& rng, int32_t count)
                            {
                                std::vector<I> in = ZeKernelBuffer<I>(rng, count);
                                // The output starts with random contents because the add and
                                // subtract kernels read it.
                                std::vector<O> out = ZeKernelBuffer<O>(rng, count);
                                entry(out.data(), in.data(), count, scalars...);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
}
} // namespace

TEST(ZeIntegerConversionKernelsTest, SameOnEveryTier)
{
    ExpectTiers<float, int32_t>(addInt32ToFloat);
    ExpectTiers<double, int32_t>(addInt32ToDouble);
    ExpectTiers<float, int64_t>(addInt64ToFloat);
    ExpectTiers<double, int64_t>(addInt64ToDouble);
    ExpectTiers<float, int32_t>(subtractInt32FromFloat);
    ExpectTiers<double, int32_t>(subtractInt32FromDouble);
    ExpectTiers<float, int64_t>(subtractInt64FromFloat);
    ExpectTiers<double, int64_t>(subtractInt64FromDouble);
    ExpectTiers<int64_t, int32_t>(convertInt32ToInt64);
    ExpectTiers<int64_t, int64_t>(convertInt64ToInt64);
    // The factor lies outside the int16 range, and the 64-bit one used next lies outside the int32
    // range, so cutting a factor down to the narrower type would change results.
    ExpectTiers<int16_t, int32_t>(scaleConvertInt32ToInt16, int32_t{-77777});
    ExpectTiers<int16_t, int64_t>(scaleConvertInt64ToInt16, int64_t{123456789123});
    ExpectTiers<int32_t, int32_t>(scaleConvertInt32ToInt32, int32_t{-77777});
    ExpectTiers<int32_t, int64_t>(scaleConvertInt64ToInt32, int64_t{123456789123});
    ExpectTiers<int64_t, int32_t>(scaleConvertInt32ToInt64, int32_t{-77777});
    ExpectTiers<int64_t, int64_t>(scaleConvertInt64ToInt64, int64_t{123456789123});
    ExpectTiers<float, int32_t>(scaleConvertInt32ToFloat, int32_t{-77777});
    ExpectTiers<float, int64_t>(scaleConvertInt64ToFloat, int64_t{123456789123});
    ExpectTiers<double, int32_t>(scaleConvertInt32ToDouble, int32_t{-77777});
    ExpectTiers<double, int64_t>(scaleConvertInt64ToDouble, int64_t{123456789123});
    ExpectTiers<float, int32_t>(convertScaleInt32ToFloat, 0.3f);
    ExpectTiers<float, int64_t>(convertScaleInt64ToFloat, 0.3f);
    ExpectTiers<double, int32_t>(convertScaleInt32ToDouble, 0.3);
    ExpectTiers<double, int64_t>(convertScaleInt64ToDouble, 0.3);
    // 2147483000 + 999 passes INT32_MAX, so the gain wraps from the second element on. The int64
    // ramp from INT64_MAX - 20 in steps of 7 wraps at the fourth.
    ExpectTiers<float, int32_t>(scaleRampConvertInt32ToFloat, int32_t{2147483000}, int32_t{999});
    ExpectTiers<double, int32_t>(scaleRampConvertInt32ToDouble, int32_t{-5}, int32_t{123457});
    ExpectTiers<float, int64_t>(scaleRampConvertInt64ToFloat, int64_t{INT64_MAX - 20}, int64_t{7});
    ExpectTiers<double, int64_t>(scaleRampConvertInt64ToDouble, int64_t{3}, int64_t{1} << 40);
    // Two outputs of different widths do not fit ExpectTiers, so both are drawn and recorded here.
    ZeExpectSameOnEveryTier(splitIntegerFractionInt64,
                            [](auto entry, std::mt19937& rng, int32_t count)
                            {
                                std::vector<int64_t> in = ZeKernelBuffer<int64_t>(rng, count);
                                std::vector<int32_t> whole = ZeKernelBuffer<int32_t>(rng, count);
                                std::vector<int64_t> rest = ZeKernelBuffer<int64_t>(rng, count);
                                entry(whole.data(), rest.data(), in.data(), count);
                                ZeKernelBytes bytes;
                                bytes.Add(whole);
                                bytes.Add(rest);
                                return bytes;
                            });
}
