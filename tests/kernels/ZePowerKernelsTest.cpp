// Tests of the power, root and sum-of-squares kernels: hand-computed cases and tier agreement.
#include "kernels/ZePowerKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <type_traits>
#include <vector>

// Runs the power, square root, sum-of-squares and exponential kernels on small arrays and judges
// them against hand-worked values, scalar expressions and each other across the kernel tiers. The
// tier tests hand ZeExpectSameOnEveryTier a kernel and a lambda; the lambda builds inputs from the
// generator, calls the kernel it is given and returns the resulting bytes. PowerKernelsOneInput
// and Channels hold the shared runs, first into a separate array and then over the input. The
// exponential is compared with the C library through UnitsApart, which tolerates one unit, where
// the other kernels must match exactly. The tests share no data, so they can run in any order.
TEST(ZePowerKernelsTest, PowersAndRoots)
{
    for (int32_t n : {1, 5, 40})
    {
        std::vector<float> in(n, -2.0f), out(n);
        cubeFloat(out.data(), in.data(), n);
        EXPECT_EQ(out, std::vector<float>(n, -8.0f));
        // Output and input are the same array here, so the kernel has to read an element before it
        // overwrites it: (-2)^4 = 16.
        raiseToFourthFloat(in.data(), in.data(), n);
        EXPECT_EQ(in, std::vector<float>(n, 16.0f));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> in{-4, 4, -0.0f, nan, 0, 9, -9, 2};
    std::vector<float> out(in.size());
    // The signed root keeps the sign and takes the root of the magnitude: -4 gives -2, -9 gives
    // -3, negative zero stays negative and NaN stays NaN.
    sqrtSignedFloat(out.data(), in.data(), 8);
    EXPECT_EQ(out[0], -2.0f);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_TRUE(std::signbit(out[2]));
    EXPECT_TRUE(std::isnan(out[3]));
    EXPECT_EQ(out[6], -3.0f);
    sqrtNonNegativeFloat(out.data(), in.data(), 8);
    // Negative inputs, negative zero and NaN all come out as 0. A NaN left in the output would
    // fail this comparison, since NaN equals nothing.
    EXPECT_EQ(out, (std::vector<float>{0, 2, 0, 0, 0, 3, 0, std::sqrt(2.0f)}));
    // The vector comparison above treats -0.0 and 0.0 as equal, so the sign of the zero needs its
    // own check.
    EXPECT_FALSE(std::signbit(out[2]));
}

TEST(ZePowerKernelsTest, SquareAndRootAreTheScalarOperations)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One input with the square and the plain root expected for it; a NaN expectation means that
    // any NaN is accepted.
    struct Case
    {
        const char* name;
        float in, square, root;
    };
    // The extremes follow from the float range: 2^80 squared is 2^160, past the largest float
    // (just under 2^128), and 2^-100 squared is 2^-200, below the smallest denormal 2^-149. Their
    // roots, 2^40 and 2^-50, are exact.
    const Case cases[] = {
        {"negative zero", -0.0f, 0.0f, -0.0f},
        {"negative", -4.0f, 16.0f, nan},
        {"overflowing square", 0x1p80f, inf, 0x1p40f},
        {"underflowing square", 0x1p-100f, 0.0f, 0x1p-50f},
        {"infinity", -inf, inf, nan},
        {"not a number", nan, nan, nan},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Neither result is 7 in the table, so a kernel that writes nothing fails.
        float square = 7, root = 7;
        squareFloat(&square, &c.in, 1);
        sqrtFloat(&root, &c.in, 1);
        // A square never carries a minus sign, not even for -0.0. The sign bit is tested because
        // == cannot tell the two zeros apart.
        EXPECT_TRUE(std::isnan(c.square) ? std::isnan(square) : square == c.square && !std::signbit(square));
        // The root of -0.0 is -0.0, so here the sign has to agree with the table instead of being
        // clear.
        EXPECT_TRUE(std::isnan(c.root) ? std::isnan(root)
                                       : root == c.root && std::signbit(root) == std::signbit(c.root));
    }
    // The lambda is the scalar reference for one element; the kernel has to reproduce its bits,
    // not merely come close.
    ZeExpectScalarBitsOnEveryTier<float, 1>(squareFloat, [](float x) { return x * x; });
    ZeExpectScalarBitsOnEveryTier<float, 1>(sqrtFloat, [](float x) { return std::sqrt(x); });
}

TEST(ZePowerKernelsTest, FourthPowerRoundsByGroup)
{
    // A value whose two groupings round differently.
    const float x = 0x1.b8673p+0f;
    // The same power with different intermediate roundings: one multiplies by x three times, the
    // other squares the rounded square.
    const float stepwise = ((x * x) * x) * x, squared = (x * x) * (x * x);
    // If both groupings gave the same float, the checks below could not tell which one the kernel
    // used.
    ASSERT_NE(stepwise, squared);
    std::vector<float> in(70, x), out(70);
    raiseToFourthFloat(out.data(), in.data(), 70);
    // Of 70 elements the first 64 are multiplied stepwise and the last 6 are squared twice.
    // Changing the group size or the grouping in the kernel changes low bits and shows here.
    for (int32_t i = 0; i < 70; ++i)
        EXPECT_EQ(out[i], i < 64 ? stepwise : squared) << i;
    // With 31 elements even the first one takes the squared form, so the stepwise form depends on
    // the count as well as on the position.
    raiseToFourthFloat(out.data(), in.data(), 31);
    EXPECT_EQ(out[0], squared);
}

TEST(ZePowerKernelsTest, SumsOfSquaresByChannelCount)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> c0(9, 3), c1(9, 4), c2(9, 1);
    const float* two[] = {c0.data(), c1.data()};
    std::vector<float> out(9);
    // 3 * 3 + 4 * 4 = 25 in each of the nine elements.
    sumSquaresFloat(out.data(), two, 2, 9);
    EXPECT_EQ(out, std::vector<float>(9, 25));
    std::vector<float> a(9, 1), b(9, 2), c(9, 2);
    const float* three[] = {a.data(), b.data(), c.data()};
    sumSquaresFloat(out.data(), three, 3, 9);
    EXPECT_EQ(out, std::vector<float>(9, 9));
    // The sum 1 + 4 + 4 = 9 times the float nearest to 1/3 lands just above 3 and rounds to
    // exactly 3, so equality holds.
    sumSquaresScaledFloat(out.data(), three, 3, 9, 1.0f / 3);
    EXPECT_EQ(out, std::vector<float>(9, 3));
    // A channel count below 1 still squares the first channel.
    sumSquaresFloat(out.data(), three, 0, 9);
    EXPECT_EQ(out, std::vector<float>(9, 1));
    // Over the first channel, with three channels.
    sumSquaresFloat(a.data(), three, 3, 9);
    EXPECT_EQ(a, std::vector<float>(9, 9));

    // Gain 0 with an infinite input: one or two channels give NaN, three or more give 0.
    std::vector<float> big(9, inf);
    // The second and third channels may be the same array because inputs are only read.
    const float* withInf[] = {big.data(), c2.data(), c2.data()};
    for (int32_t channels : {1, 2, 3})
    {
        sumSquaresScaledFloat(out.data(), withInf, channels, 9, 0.0f);
        // Infinity times 0 is NaN, so the gain is really applied for one or two channels. From
        // three channels on, gain 0 gives a result that is not NaN.
        for (float v : out)
            EXPECT_EQ(std::isnan(v), channels < 3) << channels;
    }
}

TEST(ZePowerKernelsTest, TwoChannelDoubleFusesTheOtherSquareInGroupsOfFour)
{
    // Values whose sum of squares depends on which square is rounded.
    const double x0 = 0x1.00077effeebc1p+0, x1 = 0x1.4d65aacb20cccp+0;
    // A fused multiply-add rounds once, so the square passed as its first two arguments stays
    // exact while the other is rounded beforehand. In leading the first channel's square is exact,
    // in tail the second's.
    const double leading = std::fma(x0, x0, x1 * x1), tail = std::fma(x1, x1, x0 * x0);
    // Guards the choice of x0 and x1: with equal results the order of fusing would be invisible.
    ASSERT_NE(leading, tail);
    std::vector<double> a(6, x0), b(6, x1), out(6);
    const double* both[] = {a.data(), b.data()};
    sumSquaresDouble(out.data(), both, 2, 6);
    // Six elements make one group of four, which uses leading, and two single elements, which use
    // tail.
    EXPECT_EQ(out, (std::vector<double>{leading, leading, leading, leading, tail, tail}));
    std::vector<float> fa(6, static_cast<float>(x0)), fb(6, static_cast<float>(x1)), fout(6);
    const float* fboth[] = {fa.data(), fb.data()};
    sumSquaresFloat(fout.data(), fboth, 2, 6);
    // The float kernel already keeps the second channel's square exact in element 0, where the
    // double kernel keeps the first channel's.
    EXPECT_EQ(fout[0], std::fma(fb[0], fb[0], fa[0] * fa[0]));
}

TEST(ZePowerKernelsTest, NonPositiveCountTouchesNothing)
{
    std::vector<float> out(4, 7.0f);
    const std::vector<float> in(4, 1.0f);
    const float* inputs[] = {in.data(), in.data(), in.data()};
    // Both a zero and a negative count must return before any store; a negative count must not
    // turn into a large unsigned length.
    for (int32_t count : {0, -5})
    {
        cubeFloat(out.data(), in.data(), count);
        raiseToFourthFloat(out.data(), in.data(), count);
        sqrtSignedFloat(out.data(), in.data(), count);
        squareFloat(out.data(), in.data(), count);
        sqrtFloat(out.data(), in.data(), count);
        // Each channel count is tried, and gain 0 as well, so that no special case writes its
        // result ahead of the count check.
        for (int32_t channels : {0, 1, 2, 3})
        {
            sumSquaresFloat(out.data(), inputs, channels, count);
            sumSquaresScaledFloat(out.data(), inputs, channels, count, 0.0f);
        }
    }
    EXPECT_EQ(out, std::vector<float>(4, 7.0f));
}

namespace
{
template <class T, class E> ZeKernelBytes PowerKernelsOneInput(E e, std::mt19937& r, int32_t n)
{
    // The output starts with generated contents too and is recorded whole, so an element that one
    // tier writes and another leaves alone shows as a difference.
    std::vector<T> out = ZeKernelBuffer<T>(r, n), in = ZeKernelBuffer<T>(r, n);
    // Copied before the first call, so both runs see the same input.
    std::vector<T> inPlace = in;
    e(out.data(), in.data(), n);
    e(inPlace.data(), inPlace.data(), n);
    ZeKernelBytes bytes;
    bytes.Add(out);
    bytes.Add(inPlace);
    return bytes;
}

/// The sum-of-squares kernels at 0 to 4 channels, into a separate array and over the first channel.
template <class T, class E> ZeKernelBytes Channels(E e, std::mt19937& r, int32_t n)
{
    ZeKernelBytes bytes;
    // The range takes in 0, which still squares the first channel, and 4, beyond the three
    // channels of the worked cases.
    for (int32_t channels = 0; channels <= 4; ++channels)
    {
        // All four arrays exist whatever the channel count. The outer vector is never resized
        // after the pointers are taken, so the pointers in inputs stay valid for both calls.
        std::vector<std::vector<T>> data(4);
        std::vector<const T*> inputs;
        for (auto& d : data)
        {
            d = ZeKernelBuffer<T>(r, n);
            inputs.push_back(d.data());
        }
        std::vector<T> out = ZeKernelBuffer<T>(r, n);
        e(out.data(), inputs.data(), channels, n);
        // This has to be the second call: data[0] is also inputs[0], and its original values are
        // gone afterwards.
        e(data[0].data(), inputs.data(), channels, n);
        bytes.Add(out);
        bytes.Add(data[0]);
    }
    return bytes;
}
} // namespace

TEST(ZePowerKernelsTest, EveryTierComputesTheSameBits)
{
    ZeExpectSameOnEveryTier(squareFloat,
                            [](auto e, std::mt19937& r, int32_t n) { return PowerKernelsOneInput<float>(e, r, n); });
    ZeExpectSameOnEveryTier(sqrtFloat,
                            [](auto e, std::mt19937& r, int32_t n) { return PowerKernelsOneInput<float>(e, r, n); });
    ZeExpectSameOnEveryTier(cubeFloat,
                            [](auto e, std::mt19937& r, int32_t n) { return PowerKernelsOneInput<float>(e, r, n); });
    ZeExpectSameOnEveryTier(cubeDouble,
                            [](auto e, std::mt19937& r, int32_t n) { return PowerKernelsOneInput<double>(e, r, n); });
    ZeExpectSameOnEveryTier(raiseToFourthFloat,
                            [](auto e, std::mt19937& r, int32_t n) { return PowerKernelsOneInput<float>(e, r, n); });
    ZeExpectSameOnEveryTier(raiseToFourthDouble,
                            [](auto e, std::mt19937& r, int32_t n) { return PowerKernelsOneInput<double>(e, r, n); });
    ZeExpectSameOnEveryTier(sqrtSignedFloat,
                            [](auto e, std::mt19937& r, int32_t n) { return PowerKernelsOneInput<float>(e, r, n); });
    ZeExpectSameOnEveryTier(sqrtSignedDouble,
                            [](auto e, std::mt19937& r, int32_t n) { return PowerKernelsOneInput<double>(e, r, n); });
    ZeExpectSameOnEveryTier(sqrtNonNegativeFloat,
                            [](auto e, std::mt19937& r, int32_t n) { return PowerKernelsOneInput<float>(e, r, n); });
    ZeExpectSameOnEveryTier(sqrtNonNegativeDouble,
                            [](auto e, std::mt19937& r, int32_t n) { return PowerKernelsOneInput<double>(e, r, n); });
    ZeExpectSameOnEveryTier(sumSquaresFloat,
                            [](auto e, std::mt19937& r, int32_t n) { return Channels<float>(e, r, n); });
    ZeExpectSameOnEveryTier(sumSquaresDouble,
                            [](auto e, std::mt19937& r, int32_t n) { return Channels<double>(e, r, n); });
    ZeExpectSameOnEveryTier(sumSquaresScaledFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                // Channels calls a kernel with four arguments, so this adapter
                                // supplies the gain as the fifth.
                                return Channels<float>([&](float* o, const float* const* in, int32_t c, int32_t len)
                                                       { e(o, in, c, len, 0.37f); },
                                                       r, n);
                            });
    ZeExpectSameOnEveryTier(sumSquaresScaledDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                return Channels<double>([&](double* o, const double* const* in, int32_t c, int32_t len)
                                                        { e(o, in, c, len, 0.37); },
                                                        r, n);
                            });
}

namespace
{
/// How many representable values of T lie between a and b (0 for the same value).
template <class T> int64_t UnitsApart(T a, T b)
{
    using Bits = std::conditional_t<sizeof(T) == 4, int32_t, int64_t>;
    // Maps the bits to an integer that rises with the value. Negative floats have the sign bit set
    // and their bits grow with the magnitude, so they are mirrored: -0.0 becomes min - min = 0,
    // the same as 0.0, and the smallest negative denormal becomes -1.
    auto ordered = [](T v)
    {
        const Bits bits = std::bit_cast<Bits>(v);
        return bits < 0 ? static_cast<int64_t>(std::numeric_limits<Bits>::min()) - bits : static_cast<int64_t>(bits);
    };
    // Infinity lies one step above the largest finite value in this order, so a tolerance of 1
    // accepts either for the other.
    return std::abs(ordered(a) - ordered(b));
}

/// The exponential of a sweep of T over [low, high] is within one unit in the last place of the C
/// library's, element by element and at every offset of the lanes.
template <class T, class K> void ExpectExponentialNearTheLibrarys(const K& kernel, T low, T high)
{
    // An odd count cannot be split evenly into vectors of 2, 4 or 8 lanes, so elements are left
    // over at the end.
    constexpr int32_t kCount = 20011;
    std::vector<T> in(kCount), out(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        in[i] = low + (high - low) * static_cast<T>(i) / static_cast<T>(kCount - 1);
    kernel(out.data(), in.data(), kCount);
    // A fatal assertion ends the sweep at the first bad element instead of printing up to 20011
    // failures.
    for (int32_t i = 0; i < kCount; ++i)
        ASSERT_LE(UnitsApart(out[i], std::exp(in[i])), 1)
            << "exp(" << in[i] << ") = " << out[i] << ", the library's " << std::exp(in[i]);
}
} // namespace

TEST(ZePowerKernelsTest, ExponentialIsWithinALastBitOfTheLibrarys)
{
    // The limits stay just inside the finite, nonzero results: e^88.7 is below the largest float,
    // and e^-103 is a denormal above 0.
    ExpectExponentialNearTheLibrarys<float>(exponentialFloat, -103.0f, 88.7f);
    ExpectExponentialNearTheLibrarys<double>(exponentialDouble, -745.0, 709.7);
    // The wide sweep steps by about 0.07; this one steps by about 0.0001 and so samples the
    // results around 1 much more densely.
    ExpectExponentialNearTheLibrarys<double>(exponentialDouble, -1.0, 1.0);
}

TEST(ZePowerKernelsTest, ExponentialOfTheEdges)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double x, expected;
    };
    const Case cases[] = {
        {0.0, 1.0},
        {-0.0, 1.0},
        {1.0, std::exp(1.0)},
        {709.78, std::exp(709.78)}, // the largest finite results
        {709.79, inf},              // past the largest double
        {710.0, inf},               // the clamp
        {1e300, inf},               // far past it
        {inf, inf},
        {-708.0, std::exp(-708.0)}, // still normal
        {-740.0, std::exp(-740.0)}, // denormal
        {-745.1, 0x1p-1074},        // the smallest denormal
        {-746.0, 0.0},              // rounded to zero
        {-1e300, 0.0},
        {-inf, 0.0},
    };
    // Nine elements: a whole vector of four doubles and the single elements after it see each case.
    for (const Case& c : cases)
    {
        // An exponential is never negative, so an element still at -1 was not written.
        std::vector<double> in(9, c.x), out(9, -1.0);
        exponentialDouble(out.data(), in.data(), 9);
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_LE(UnitsApart(out[i], c.expected), 1) << "exp(" << c.x << ") at " << i << ": " << out[i];
        // UnitsApart counts -0.0 and 0.0 as the same value, so a negative zero would pass the loop
        // above.
        EXPECT_FALSE(std::signbit(out[0])) << c.x;
    }
    std::vector<double> nans{nan, -nan, nan, nan, nan};
    // Five elements, computed in place, carry NaNs of both signs through one vector of four and
    // one single element.
    exponentialDouble(nans.data(), nans.data(), 5);
    for (double v : nans)
        EXPECT_TRUE(std::isnan(v));

    const float finf = std::numeric_limits<float>::infinity();
    std::vector<float> f{88.7f,
                         88.8f,
                         89.0f,
                         500.0f,
                         finf,
                         -87.0f,
                         -100.0f,
                         -103.9f,
                         -104.0f,
                         -finf,
                         std::numeric_limits<float>::quiet_NaN(),
                         0.0f};
    // The kernel overwrites f, so the inputs are kept for the library's results and the messages.
    const std::vector<float> fin = f;
    exponentialFloat(f.data(), f.data(), static_cast<int32_t>(f.size()));
    // The bound leaves out the last two elements, NaN and 0, which are checked on their own below.
    for (size_t i = 0; i + 2 < f.size(); ++i)
        EXPECT_LE(UnitsApart(f[i], std::exp(fin[i])), 1) << "exp(" << fin[i] << "): " << f[i];
    EXPECT_TRUE(std::isnan(f[10]));
    EXPECT_EQ(f[11], 1.0f);
    // The tolerance above would also accept the largest finite float here and the smallest
    // denormal for f[8]; both have to be exact.
    EXPECT_EQ(f[2], finf);
    EXPECT_EQ(f[8], 0.0f);
}

TEST(ZePowerKernelsTest, ExponentialIsTheSameOnEveryTier)
{
    // Exponents over the whole range, with the buffers' NaNs, infinities and denormals among them.
    auto run = [](auto e, std::mt19937& r, int32_t n, auto magnitude)
    {
        using T = decltype(magnitude);
        // A negative n is raised to 0 before the cast, which would otherwise wrap to a huge size.
        // The three extra elements lie past the count and are recorded with the rest, so a tier
        // that writes there is noticed.
        const size_t size = static_cast<size_t>(n > 0 ? n : 0) + 3;
        std::vector<T> in = ZeRandomValues<T>(r, size, magnitude), out = ZeKernelBuffer<T>(r, n);
        ZeKernelBytes bytes;
        e(out.data(), in.data(), n);
        bytes.Add(out);
        // In place and last, because it destroys the input of the first call.
        e(in.data(), in.data(), n);
        bytes.Add(in);
        return bytes;
    };
    // The literal picks the element type as well as the magnitude. 110 and 760 lie beyond the
    // points where the results become infinite or 0, about 88.7 and -104 for float, 709.8 and
    // -745.1 for double.
    ZeExpectSameOnEveryTier(exponentialFloat, [&](auto e, std::mt19937& r, int32_t n) { return run(e, r, n, 110.0f); });
    ZeExpectSameOnEveryTier(exponentialDouble, [&](auto e, std::mt19937& r, int32_t n) { return run(e, r, n, 760.0); });
}
