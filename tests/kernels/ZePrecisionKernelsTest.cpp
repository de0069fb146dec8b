// Tests of accumulation and scaling across float, double and integer arrays: worked cases, a slow
// reference on seeded random inputs, and tier agreement.
#include "kernels/ZePrecisionKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// Checks kernels that add, subtract, scale and convert between float, double and integer arrays,
// with attention to the type in which each product is rounded and to values an integer cannot
// hold. Fixed cases give exact results, then seeded random buffers are compared element by element
// with Truncated, a plain scalar reference. The last test runs the kernels on every tier, mostly
// through the ZE_CONVERT macro, and compares whole output buffers. Since several kernels
// accumulate into their output, its starting contents are part of the input.
constexpr float kPrecisionKernelsNaN = std::numeric_limits<float>::quiet_NaN();

/// Truncation as the kernels define it: toward zero, the most negative value outside the range.
template <class I, class T> I Truncated(T x)
{
    // Written as a negated range test so that NaN, which fails both comparisons, takes this
    // branch; casting it or an out-of-range value would be undefined. The upper limit is -min, for
    // int32_t exactly 2^31, because the maximum 2147483647 is not a float. In float, min - 1
    // rounds back to min, so x = -2^31 comes here too and still gets the right answer.
    if (!(x > static_cast<T>(std::numeric_limits<I>::min()) - T(1) &&
          x < -static_cast<T>(std::numeric_limits<I>::min())))
        return std::numeric_limits<I>::min();
    return static_cast<I>(x);
}
} // namespace

TEST(ZePrecisionKernelsTest, AccumulationCases)
{
    float acc = 1.0f;
    // Floats just above 1 are about 1.2e-7 apart, so adding 1e-9 leaves the accumulator at 1.
    const double tiny = 1e-9;
    addDoubleToFloat(&acc, &tiny, 1);
    EXPECT_EQ(acc, 1.0f);
    double wide = 1.0;
    const float f = 0.1f;
    addFloatToDouble(&wide, &f, 1);
    // The float is widened before the sum, so the expected value uses 0.1f, about 0.1000000015,
    // and not the double 0.1.
    EXPECT_EQ(wide, 1.0 + static_cast<double>(0.1f));
    subtractFloatFromDouble(&wide, &f, 1);
    // Repeats the two roundings in the same order, since adding and then subtracting in double
    // need not return exactly to 1.
    EXPECT_EQ(wide, (1.0 + static_cast<double>(0.1f)) - static_cast<double>(0.1f));
    std::vector<float> x{1, -2};
    // Source and accumulator are the same array, which doubles each element here and clears it in
    // the subtraction below.
    addToFloat(x.data(), x.data(), 2);
    EXPECT_EQ(x, (std::vector<float>{2, -4}));
    subtractFromFloat(x.data(), x.data(), 2);
    EXPECT_EQ(x, (std::vector<float>{0, 0}));
    // A count of 0 must change nothing. Against 0 even 1e-9 would show, unlike against 1 above.
    subtractDoubleFromFloat(x.data(), &tiny, 0);
    EXPECT_EQ(x, (std::vector<float>{0, 0}));
}

TEST(ZePrecisionKernelsTest, ScalingCases)
{
    const float three = 3;
    double out;
    // The product is formed in float and then widened, so the result carries float rounding:
    // 0.30000001192092896.
    scaleConvertFloatToDouble(&out, &three, 1, 0.1f);
    EXPECT_EQ(out, 0.30000001192092896);
    // With the words of the name swapped, the input is widened first and the product is rounded in
    // double.
    convertScaleFloatToDouble(&out, &three, 1, 0.1);
    EXPECT_EQ(out, 0.30000000000000004);
    const double threed = 3;
    float narrow;
    scaleConvertDoubleToFloat(&narrow, &threed, 1, 0.1);
    EXPECT_EQ(narrow, static_cast<float>(0.1 * 3.0));
    // Here the input is narrowed first and multiplied in float, whereas the call above multiplies
    // in double and narrows the product.
    convertScaleDoubleToFloat(&narrow, &threed, 1, 0.1f);
    EXPECT_EQ(narrow, 3.0f * 0.1f);
    // Scaled by 32767, 0.99999 gives about 32766.67 and truncates to 32766, and 0.5 gives 16383.5
    // and truncates to 16383. The zeros move 0.5 to index 8, past the first eight elements.
    const float in[] = {1.0f, -1.0f, 0.99999f, 2147483648.0f, kPrecisionKernelsNaN, 0, 0, 0, 0.5f};
    int32_t ints[9];
    scaleConvertFloatToInt32(ints, in, 9, 32767.0f);
    EXPECT_EQ(ints[0], 32767);
    EXPECT_EQ(ints[1], -32767);
    EXPECT_EQ(ints[2], 32766);
    // The product is far beyond int32_t, and the next input is NaN; both give the most negative
    // value instead of the nearest limit.
    EXPECT_EQ(ints[3], INT32_MIN);
    EXPECT_EQ(ints[4], INT32_MIN);
    EXPECT_EQ(ints[8], 16383);
    const float shorts[] = {32768.0f, -1.5f, 70000.0f, 3e9f};
    int16_t s16[4];
    // Values go through int32_t and keep their low 16 bits, without saturating: 32768 becomes
    // -32768, 70000 - 65536 = 4464, and 3e9 first becomes INT32_MIN, whose low half is 0.
    scaleConvertFloatToInt16(s16, shorts, 4, 1.0f);
    EXPECT_EQ(s16[0], -32768);
    EXPECT_EQ(s16[1], -1);
    EXPECT_EQ(s16[2], 4464);
    EXPECT_EQ(s16[3], 0);
    // -9e18 still fits in int64_t, whose lowest value is about -9.22e18, while 1e19 does not.
    const double big[] = {-9e18, 1e19, -2.5};
    int64_t s64[3];
    convertDoubleToInt64(s64, big, 3);
    EXPECT_EQ(s64[0], -9000000000000000000ll);
    EXPECT_EQ(s64[1], INT64_MIN);
    EXPECT_EQ(s64[2], -2);
    const float splits[] = {3.25f, -0.5f, -2.75f, 5e9f};
    int32_t whole[4];
    float fraction[4];
    // The whole part truncates toward zero and the fraction is what remains, so it keeps the sign
    // of the input: -2.75 splits into -2 and -0.75.
    splitIntegerFractionFloat(whole, fraction, splits, 4);
    EXPECT_EQ(whole[0], 3);
    EXPECT_EQ(fraction[0], 0.25f);
    EXPECT_EQ(whole[1], 0);
    EXPECT_EQ(fraction[1], -0.5f);
    EXPECT_EQ(whole[2], -2);
    EXPECT_EQ(fraction[2], -0.75f);
    EXPECT_EQ(whole[3], INT32_MIN);
    // The fraction is still input minus whole part, here 5e9 - (-2^31), so it is not below 1 when
    // the whole part is out of range.
    EXPECT_EQ(fraction[3], 5e9f + 2147483648.0f);
}

// Integer conversions against a slow reference over awkward values and every block position.
TEST(ZePrecisionKernelsTest, IntegerConversionsMatchSlowReference)
{
    for (int32_t count : kZeKernelCounts)
    {
        SCOPED_TRACE(count);
        // Seeding from the count makes each length repeatable on its own, whichever lengths run
        // before it.
        std::mt19937 rng(static_cast<uint32_t>(count + 9));
        const std::vector<float> in = ZeKernelBuffer<float>(rng, count);
        const std::vector<double> ind = ZeKernelBuffer<double>(rng, count);
        // Sized from the buffer and not from the count, which may be zero or negative; the 7s mark
        // elements that must stay unwritten.
        std::vector<int32_t> i32(in.size(), 7);
        std::vector<int64_t> i64(in.size(), 7);
        std::vector<int16_t> i16(in.size(), 7);
        std::vector<int32_t> whole(in.size(), 7);
        std::vector<double> fraction(in.size(), 7);
        // The gains exceed the target ranges, 3e9 against about 2.1e9 for int32_t and 1e19 against
        // 9.2e18 for int64_t, so an input of 1 already overflows.
        scaleConvertFloatToInt32(i32.data(), in.data(), count, 3e9f);
        scaleConvertDoubleToInt64(i64.data(), ind.data(), count, 1e19);
        scaleConvertDoubleToInt16(i16.data(), ind.data(), count, 40000.0);
        splitIntegerFractionDouble(whole.data(), fraction.data(), ind.data(), count);
        for (int32_t i = 0; i < std::max(count, 0); ++i)
        {
            EXPECT_EQ(i32[i], (Truncated<int32_t, float>(3e9f * in[i])));
            EXPECT_EQ(i64[i], (Truncated<int64_t, double>(1e19 * ind[i])));
            // The reference narrows in two steps as the kernel does: an input of 1 gives 40000,
            // which wraps to 40000 - 65536 = -25536.
            EXPECT_EQ(i16[i], static_cast<int16_t>(Truncated<int32_t, double>(40000.0 * ind[i])));
            EXPECT_EQ(whole[i], (Truncated<int32_t, double>(ind[i])));
            const double r = ind[i] - whole[i];
            // A NaN input leaves a NaN remainder, which == would reject, so two NaNs count as a
            // match.
            EXPECT_TRUE(fraction[i] == r || (std::isnan(r) && std::isnan(fraction[i])));
        }
        for (size_t i = std::max(count, 0); i < in.size(); ++i)
            EXPECT_EQ(i32[i], 7); // guards untouched
    }
}

TEST(ZePrecisionKernelsTest, EveryTierComputesTheSameBits)
{
// Builds one tier comparison from a kernel, its element types and an optional gain; __VA_OPT__
// adds the comma only when a gain is given. The output buffer is generated as well, which gives
// the accumulating kernels something to add to.
#define ZE_CONVERT(kernel, Out, In, ...)                                                                               \
    ZeExpectSameOnEveryTier(kernel,                                                                                    \
                            [](auto e, std::mt19937& r, int32_t n)                                                     \
                            {                                                                                          \
                                auto in = ZeKernelBuffer<In>(r, n);                                                    \
                                auto out = ZeKernelBuffer<Out>(r, n);                                                  \
                                e(out.data(), in.data(), n __VA_OPT__(, ) __VA_ARGS__);                                \
                                ZeKernelBytes bytes;                                                                   \
                                bytes.Add(out);                                                                        \
                                return bytes;                                                                          \
                            })
    ZE_CONVERT(addToFloat, float, float);
    ZE_CONVERT(addFloatToDouble, double, float);
    ZE_CONVERT(addDoubleToFloat, float, double);
    ZE_CONVERT(subtractFromDouble, double, double);
    ZE_CONVERT(subtractDoubleFromFloat, float, double);
    ZE_CONVERT(scaleConvertFloatToFloat, float, float, 0.3f);
    ZE_CONVERT(scaleConvertFloatToDouble, double, float, 0.3f);
    ZE_CONVERT(convertScaleFloatToDouble, double, float, 0.3);
    ZE_CONVERT(scaleConvertDoubleToFloat, float, double, 0.3);
    ZE_CONVERT(convertScaleDoubleToFloat, float, double, 0.3f);
    ZE_CONVERT(convertScaleDoubleToDouble, double, double, 0.3);
    // Each integer gain lies below its type's limit, so inputs up to 1 in magnitude stay in range
    // and larger ones can leave it.
    ZE_CONVERT(scaleConvertFloatToInt16, int16_t, float, 20000.0f);
    ZE_CONVERT(scaleConvertFloatToInt32, int32_t, float, 1e9f);
    ZE_CONVERT(scaleConvertFloatToInt64, int64_t, float, 1e18f);
    ZE_CONVERT(scaleConvertDoubleToInt32, int32_t, double, 1e9);
    ZE_CONVERT(convertFloatToInt64, int64_t, float);
#undef ZE_CONVERT
    // Two outputs of different types do not fit the macro, so this kernel has its own lambda and
    // both outputs are recorded.
    ZeExpectSameOnEveryTier(splitIntegerFractionFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<float>(r, n), fraction = ZeKernelBuffer<float>(r, n);
                                auto whole = ZeKernelBuffer<int32_t>(r, n);
                                e(whole.data(), fraction.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(whole);
                                bytes.Add(fraction);
                                return bytes;
                            });
}
