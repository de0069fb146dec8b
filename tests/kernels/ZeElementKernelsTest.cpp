// Tests of the element-wise sign, rounding and function kernels: worked cases, a slow reference on
// seeded random inputs, and tier agreement.
#include "kernels/ZeElementKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
// NaN never equals itself, so results that may be NaN are checked with std::isnan or by their
// bits, not with EXPECT_EQ.
constexpr float kElementKernelsNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kElementKernelsInf = std::numeric_limits<float>::infinity();

// Compares the representation, not the value: 0.0 and -0.0 differ here though == calls them equal,
// and two NaNs match only if sign and payload match.
template <class T> bool SameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
// Chosen over the scalar template for vectors because it is more specialised; the scalar one would
// compare the bytes of the vector objects instead of their elements. The size test comes first so
// that memcmp cannot read past the shorter vector.
template <class T> bool SameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

/// The saturation written the slow way with the documented constants and order.
double TanhNegativeReference(double x)
{
    // Zero and positive inputs pass through unchanged, -0.0 included, as it compares equal to 0.
    if (x >= 0)
        return x;
    // Strictly above -2.65 a polynomial applies; -2.65 itself falls to the straight line below. A
    // NaN fails both comparisons, ends up in the line as well and comes out as NaN.
    if (-2.65 < x)
    {
        // Builds p as 0.99876 - 0.04239x - 0.51688x² - 0.30591x³ - 0.07531x⁴ - 0.00699x⁵, one term
        // for each fma. For x = -1 that sums to about 0.76185, and the final product gives
        // -0.76185. The grouping of the factors decides how each product rounds, and results are
        // compared bit for bit, so rearranging the terms can fail the test even where the algebra
        // is the same.
        double p = std::fma(-0.04239076087833382, x, 0.9987566805102688);
        p = std::fma(x * -0.5168815521901706, x, p);
        p = std::fma(-((x * 0.3059115174837643) * x), x, p);
        p = std::fma(-x, (x * x) * (x * 0.07531478194505326), p);
        p = std::fma(-(((x * 0.006991251452063807) * x) * (x * x)), x, p);
        return p * x;
    }
    // The line keeps falling instead of levelling off at -1. At x = -2.65 the product and the
    // first constant cancel, leaving -0.9902065; at x = -10 they leave 0.12233, giving -1.11253.
    return -(std::fma(-0.016643047382363805, x, -0.04410407556326408) + 0.9902065466922298);
}
} // namespace

TEST(ZeElementKernelsTest, SignCases)
{
    std::vector<float> out(3);
    const float signs[] = {0, -0.0f, 1};
    negateFloat(out.data(), signs, 3);
    // Only a bit comparison can tell that negating 0 gave -0.0 and the other way round.
    EXPECT_TRUE(SameBits(out, std::vector<float>{-0.0f, 0.0f, -1.0f}));
    const float mixed[] = {-0.0f, -2.5f, 1};
    absFloat(out.data(), mixed, 3);
    EXPECT_TRUE(SameBits(out, std::vector<float>{0.0f, 2.5f, 1.0f}));
    // Adds to what out already holds, here the magnitudes from the call before: 2.5 + 2.5 = 5 and
    // 1 + 1 = 2. The two calls must stay in this order.
    addAbsFloat(out.data(), mixed, 3);
    EXPECT_TRUE(SameBits(out, std::vector<float>{0.0f, 5.0f, 2.0f}));
    // The split sets the flag for zero as well as for negative values, so 0 gets magnitude 0 and
    // flag 1. Applying the flags afterwards, in place, therefore turns that 0 into -0.0, and the
    // pair of calls restores the value but not the sign of zero.
    const float split[] = {-2, 0, 3};
    uint8_t flags[3];
    splitMagnitudeSignFloat(flags, out.data(), split, 3);
    EXPECT_TRUE(SameBits(out, std::vector<float>{2, 0, 3}));
    EXPECT_EQ(std::vector<uint8_t>(flags, flags + 3), (std::vector<uint8_t>{1, 1, 0}));
    applySignFlagsFloat(out.data(), out.data(), flags, 3);
    EXPECT_TRUE(SameBits(out, std::vector<float>{-2, -0.0f, 3}));
    // Unlike the split above, this flag means strictly below zero: -0.0 and NaN both give 0.
    const float negatives[] = {-1, -0.0f, 2, kElementKernelsNaN};
    uint8_t four[4];
    flagNegativeFloat(four, negatives, 4);
    EXPECT_EQ(std::vector<uint8_t>(four, four + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    std::vector<float> c{0, 0.25f, 1};
    complementInPlaceFloat(c.data(), 3);
    EXPECT_EQ(c, (std::vector<float>{1, 0.75f, 0}));
    // Each peak becomes the larger of itself and the input's magnitude, and a NaN on either side
    // loses to the number on the other: the NaN peak becomes 3, and the NaN input leaves the peak
    // at 1. No NaN is left, so plain equality works on the result.
    std::vector<float> peaks{0.5f, 2, kElementKernelsNaN, 1};
    const float in[] = {-1, 1, -3, kElementKernelsNaN};
    holdPeakMagnitudeFloat(peaks.data(), in, 4);
    EXPECT_EQ(peaks, (std::vector<float>{1, 2, 3, 1}));
    // The NaN payload survives negation with the other sign.
    const double payload = std::bit_cast<double>(0x7FF8000000001234ull);
    std::vector<double> p{payload};
    negateInPlaceDouble(p.data(), 1);
    EXPECT_EQ(std::bit_cast<uint64_t>(p[0]), 0xFFF8000000001234ull);
    // A count of zero must leave the value as the previous call made it; a second negation would
    // clear the sign bit again.
    negateInPlaceDouble(p.data(), 0);
    EXPECT_EQ(std::bit_cast<uint64_t>(p[0]), 0xFFF8000000001234ull);
}

TEST(ZeElementKernelsTest, NegativeHalfSaturation)
{
    struct Case
    {
        float x;
        float expected;
        float tolerance;
    };
    // One case for the pass-through of positive values, which must be exact (tolerance 0), two
    // inside the polynomial, one at the joint and one far out on the line.
    const Case cases[] = {{0.7f, 0.7f, 0},
                          {-1, -0.76185f, 2e-5f},
                          {-2.65f, -0.9902065f, 1e-6f},
                          {-10, -1.11253f, 2e-5f},
                          {-0.5f, -0.46224f, 2e-5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        float out;
        approximateTanhNegativeFloat(&out, &c.x, 1);
        EXPECT_NEAR(out, c.expected, c.tolerance);
    }
    std::mt19937 rng(4);
    const std::vector<double> in = ZeRandomValues<double>(rng, 300, 4.0);
    std::vector<double> out(in.size());
    approximateTanhNegativeDouble(out.data(), in.data(), 300);
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double r = TanhNegativeReference(in[i]);
        // Bit equality is wanted for numbers, but a NaN may carry any payload.
        EXPECT_TRUE(SameBits(out[i], r) || (std::isnan(out[i]) && std::isnan(r))) << in[i];
    }
}

TEST(ZeElementKernelsTest, RoundingCases)
{
    std::vector<float> out(3);
    const float t[] = {-1.7f, 1.7f, -0.2f};
    truncateFloat(out.data(), t, 3);
    // -0.2 truncates to -0.0, not 0.0, which needs the bit comparison.
    EXPECT_TRUE(SameBits(out, std::vector<float>{-1, 1, -0.0f}));
    const float f[] = {-1.5f, 1.5f};
    floorFloat(out.data(), f, 2);
    // out keeps its three elements while two are written, so the results are checked one by one
    // and the stale third is ignored.
    EXPECT_EQ(out[0], -2.0f);
    EXPECT_EQ(out[1], 1.0f);
    ceilFloat(out.data(), f, 2);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 2.0f);
    const float r[] = {1.4f, 1.6f, -1.6f};
    roundFloat(out.data(), r, 3);
    EXPECT_EQ(out, (std::vector<float>{1, 2, -2}));
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4 and -2.5 to -2. -0.3 keeps its sign as
    // -0.0, and 1e300, already whole, must come back untouched.
    const double rd[] = {-0.3, 2.5, 3.5, -2.5, 1e300};
    std::vector<double> outd(5);
    roundDouble(outd.data(), rd, 5);
    EXPECT_TRUE(SameBits(outd, std::vector<double>{-0.0, 2, 4, -2, 1e300}));
    // The remainder takes the sign of the dividend: -5.5 = -2 * 2 - 1.5. A zero divisor gives NaN.
    const float m[] = {5.5f, -5.5f};
    fmodByScalarFloat(out.data(), m, 2, 2.0f);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], -1.5f);
    fmodByScalarFloat(out.data(), m, 2, 0.0f);
    EXPECT_TRUE(std::isnan(out[0]));
    // The sign of the divisor has no effect: 7 - (-2)(-3) = 1.
    const float x7[] = {7}, ym3[] = {-3};
    fmodFloat(out.data(), x7, ym3, 1);
    EXPECT_EQ(out[0], 1.0f);
    // The fraction is taken from the floor, so -0.25 gives -0.25 + 1 = 0.75. For -1e-9 the exact
    // result lies so close to 1 that it rounds to 1.0f; callers cannot count on a value strictly
    // below 1.
    const float fr[] = {2.25f, -0.25f, -1e-9f};
    takeFractionFloat(out.data(), fr, 3);
    EXPECT_EQ(out, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    // 2^52 + 1: doubles from 2^52 upward have no fraction bits, so floor must return them as they
    // are, and the odd last digit would show a lost unit.
    const double huge[] = {4503599627370497.0, -0.5};
    floorDouble(outd.data(), huge, 2);
    EXPECT_EQ(outd[0], 4503599627370497.0);
    EXPECT_EQ(outd[1], -1.0);
}

// Truncation, floor, ceiling and remainders against the C library on awkward values, in place too,
// under another rounding mode.
TEST(ZeElementKernelsTest, RoundingMatchesTheLibrary)
{
    // 259 leaves three elements over after groups of 4, 8 or 16, so code that works in groups has
    // a remainder to handle as well.
    std::mt19937 rng(8);
    const std::vector<float> in = ZeRandomValues<float>(rng, 259, 1e8f);
    const std::vector<double> ind = ZeRandomValues<double>(rng, 259, 1e17);
    // The mode belongs to the thread and stays set until the call further down puts it back. A
    // kernel that leaned on round-to-nearest would give other bits here.
    std::fesetround(FE_UPWARD);
    std::vector<float> out(in.size()), y = ZeRandomValues<float>(rng, 259, 5.0f);
    std::vector<double> outd(ind.size());
    // Runs the kernel twice, once into a separate output and once on a copy with source and
    // destination the same, then compares the first run with the reference and the second with the
    // first. Both runs finish before any reference is computed, so a reference may change the
    // rounding mode as long as it restores it.
    const auto check = [&](const auto& kernel, auto reference, const auto& input, auto& output)
    {
        auto copy = input;
        kernel(output.data(), input.data(), static_cast<int32_t>(input.size()));
        kernel(copy.data(), copy.data(), static_cast<int32_t>(copy.size()));
        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto r = reference(input[i]);
            EXPECT_TRUE(SameBits(output[i], r) || (std::isnan(r) && std::isnan(output[i]))) << input[i];
            // No exception for NaN here: the in-place run must repeat even the payload.
            EXPECT_TRUE(SameBits(copy[i], output[i]));
        }
    };
    check(
        truncateFloat, [](float x) { return std::trunc(x); }, in, out);
    check(
        floorFloat, [](float x) { return std::floor(x); }, in, out);
    check(
        ceilDouble, [](double x) { return std::ceil(x); }, ind, outd);
    // The subtraction in the reference also runs under upward rounding, so the kernel's own
    // subtraction has to follow the current mode.
    check(
        takeFractionDouble, [](double x) { return x - std::floor(x); }, ind, outd);
    check(
        roundDouble,
        [](double x) { // halves to even, whatever the mode
            // std::nearbyint obeys the current mode: 2.5 would become 3 under FE_UPWARD but 2
            // under FE_TONEAREST. Upward rounding is set again before returning because the check
            // after this one still expects it.
            std::fesetround(FE_TONEAREST);
            const double r = std::nearbyint(x);
            std::fesetround(FE_UPWARD);
            return r;
        },
        ind, outd);
    check(
        applyTanhFloat, [](float x) { return std::tanh(x); }, in, out);
    // Leaving the upward mode on would reach later tests run on the same thread. The checks above
    // use EXPECT, which goes on after a failure, so this line is still reached; an ASSERT in the
    // test body would return before it.
    std::fesetround(FE_TONEAREST);
    fmodFloat(out.data(), in.data(), y.data(), 259);
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float r = std::fmod(in[i], y[i]);
        EXPECT_TRUE(SameBits(out[i], r) || (std::isnan(r) && std::isnan(out[i])));
    }
}

TEST(ZeElementKernelsTest, FastFunctionCases)
{
    // Phases count in whole turns, so 0.25 is the crest and 0.75 the trough of the sine. -0.25 and
    // 1.75 lie a whole turn from 0.75 and must give exactly the same value; infinity has no phase
    // and gives NaN.
    const float phases[] = {0.25f, 0.75f, 0.5f, 0.0f, -0.25f, 1.75f, kElementKernelsInf};
    float out[7];
    approximateSineFloat(out, phases, 7);
    EXPECT_NEAR(out[0], 1.0000079f, 2e-6f);
    EXPECT_NEAR(out[1], -1.0000093f, 2e-6f);
    EXPECT_NEAR(out[2], 3e-6f, 2e-6f);
    // The approximation does not pass through zero at phase 0; the tight tolerance pins that small
    // offset rather than forgiving it.
    EXPECT_NEAR(out[3], 1.95e-5f, 1e-7f);
    EXPECT_EQ(out[4], out[1]);
    EXPECT_EQ(out[5], out[1]);
    EXPECT_TRUE(std::isnan(out[6]));
    const float cphases[] = {0.5f, 1.0f};
    approximateCosineFloat(out, cphases, 2);
    EXPECT_NEAR(out[0], -0.99998f, 1e-5f);
    EXPECT_NEAR(out[1], 0.999887f, 1e-6f);
    std::vector<double> u(1000), s(1000), c(1000);
    // Runs from -1 to 1.997, three turns in all, one of them negative. The cosine is held to a
    // looser bound than the sine.
    for (int i = 0; i < 1000; ++i)
        u[i] = i / 1000.0 * 3 - 1;
    approximateSineDouble(s.data(), u.data(), 1000);
    approximateCosineDouble(c.data(), u.data(), 1000);
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_NEAR(s[i], std::sin(2 * M_PI * u[i]), 3.4e-5);
        EXPECT_NEAR(c[i], std::cos(2 * M_PI * u[i]), 1.2e-4);
    }
    // Covers both halves, the joint at 2.65 and the line past it, where 5 gives 0.9902 + 0.01664 *
    // 2.35, about 1.0293, which is above 1. The function must be exactly odd and keep the sign of
    // -0.0.
    const float tx[] = {1, -1, 2.65f, 5, -0.0f, 0.3f};
    approximateTanhFloat(out, tx, 6);
    EXPECT_NEAR(out[0], 0.76185f, 2e-5f);
    EXPECT_EQ(out[1], -out[0]);
    EXPECT_NEAR(out[2], 0.99020654f, 1e-6f);
    EXPECT_NEAR(out[3], 0.99020654f + 0.0166430473f * 2.35f, 1e-6f);
    EXPECT_TRUE(SameBits(out[4], -0.0f));
    EXPECT_NEAR(out[5], std::tanh(0.3f), 6e-4f);
    // tanh(20) differs from 1 by about 8.5e-18, less than half the gap to the next double below 1,
    // so exactly 1.0 is the rounded result.
    const double td[] = {20, -20, 0};
    double outd[3];
    applyTanhDouble(outd, td, 3);
    EXPECT_EQ(outd[0], 1.0);
    EXPECT_EQ(outd[1], -1.0);
    EXPECT_EQ(outd[2], 0.0);
    // Steps through the polynomial's range only; past 2.65 the line rises beyond 1 and would soon
    // miss this bound.
    for (double a = 0; a < 2.65; a += 0.01)
    {
        double y;
        approximateTanhDouble(&y, &a, 1);
        EXPECT_NEAR(y, std::tanh(a), 6e-4);
    }
}

TEST(ZeElementKernelsTest, LogIsWithinAnUlpWithItsSpecialValues)
{
    // Values spread over the whole exponent range, the mantissas near √½ and √2 where the
    // reduction switches, subnormals, and the neighbours of 1.
    std::vector<double> in;
    std::mt19937_64 rng(7);
    for (int i = 0; i < 4000; ++i)
    {
        // The shift clears the sign bit and the mask clears the lowest exponent bit. The biased
        // exponent is thus at most 0x7fe, so neither infinity nor NaN can come up; an exponent
        // field of 0 gives a subnormal.
        const uint64_t bits = (rng() >> 1) & 0x7fefffffffffffffull;
        in.push_back(std::bit_cast<double>(bits));
    }
    // The check for ln 1 further down finds 1.0 by its distance from the end, so adding or
    // removing values from 1.0 onward here means changing that index too.
    for (double m : {0.70710678118654746, 0.70710678118654757, 1.4142135623730949, 1.4142135623730951, 1.0,
                     std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), 2.0, 0.5, 2.718281828459045, 1e-310,
                     std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()})
        in.push_back(m);
    std::vector<double> out(in.size());
    logDouble(out.data(), in.data(), static_cast<int32_t>(in.size()));
    for (size_t i = 0; i < in.size(); ++i)
    {
        SCOPED_TRACE(in[i]);
        const long double exact = std::log(static_cast<long double>(in[i]));
        // The gap from the rounded logarithm to the next double up serves as the error limit. Near
        // ln of the largest double, about 709.78, it is 2^-43; for ln 1 = 0 it is the smallest
        // subnormal, so hardly any error is allowed there.
        const double ulp = std::nextafter(static_cast<double>(exact), std::numeric_limits<double>::infinity()) -
                           static_cast<double>(exact);
        EXPECT_LE(std::fabs(static_cast<long double>(out[i]) - exact), static_cast<long double>(ulp)) << out[i];
    }
    EXPECT_EQ(out[in.size() - 9], 0.0); // ln 1

    const double inf = std::numeric_limits<double>::infinity();
    // Both zeros give minus infinity, plus infinity stays, and negative values, minus infinity and
    // NaN all give NaN.
    const double special[] = {0.0, -0.0, inf, -1.0, -inf, std::numeric_limits<double>::quiet_NaN()};
    double result[6];
    logDouble(result, special, 6);
    EXPECT_EQ(result[0], -inf);
    EXPECT_EQ(result[1], -inf);
    EXPECT_EQ(result[2], inf);
    EXPECT_TRUE(std::isnan(result[3]));
    EXPECT_TRUE(std::isnan(result[4]));
    EXPECT_TRUE(std::isnan(result[5]));
}

TEST(ZeElementKernelsTest, FloatLogIsTheRoundedLogWithItsSpecialValues)
{
    // Positive floats over the whole exponent range (subnormals included), the neighbours of 1 and of
    // the mantissas where the reduction switches, and the extremes; 4099 values, so the last three
    // run through the padded tail.
    std::vector<float> in;
    std::mt19937 rng(11);
    // The remainder is taken before 1 is added, so the bits run from 1, the smallest subnormal, to
    // 0x7f7fffff, the largest finite float. Zero, infinity and NaN cannot come up.
    for (int i = 0; i < 4080; ++i)
        in.push_back(std::bit_cast<float>(static_cast<uint32_t>(1 + rng() % 0x7f7fffffu)));
    for (float m : {1.0f, std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f), 0.70710677f, 0.70710683f, 1.4142135f,
                    1.4142137f, 2.0f, 0.5f, 2.7182817f, 1e-10f, 1e-38f, std::numeric_limits<float>::denorm_min(),
                    std::numeric_limits<float>::min(), std::numeric_limits<float>::max(), 3.0f, 10.0f, 1e30f, 0.1f})
        in.push_back(m);
    // 4080 random values and 19 listed ones. 4099 = 4 * 1024 + 3 puts 10, 1e30 and 0.1 behind the
    // last whole group of four; changing either count would move them and has to stop the test.
    ASSERT_EQ(in.size(), 4099u);
    std::vector<float> out(in.size());
    logFloat(out.data(), in.data(), static_cast<int32_t>(in.size()));
    for (size_t i = 0; i < in.size(); ++i)
    {
        SCOPED_TRACE(in[i]);
        // The correctly rounded value: a long double logarithm rounded once more.
        EXPECT_TRUE(SameBits(out[i], static_cast<float>(std::log(static_cast<long double>(in[i]))))) << out[i];
    }
    // Index 4080 is the first listed value, 1.0f. The result must be +0.0; -0.0 would fail the bit
    // comparison.
    EXPECT_TRUE(SameBits(out[4080], 0.0f)); // ln 1

    // Special values in a whole group of four and in the tail alike; in place.
    std::vector<float> special = {0.0f,
                                  -0.0f,
                                  kElementKernelsInf,
                                  -1.0f,
                                  -kElementKernelsInf,
                                  kElementKernelsNaN,
                                  -std::numeric_limits<float>::denorm_min()};
    // Of the seven values the first four, both zeros, infinity and -1, fill a group; the other
    // three, -infinity, NaN and the negative subnormal, form the tail. From index 3 on, every
    // result is NaN.
    logFloat(special.data(), special.data(), static_cast<int32_t>(special.size()));
    EXPECT_EQ(special[0], -kElementKernelsInf);
    EXPECT_EQ(special[1], -kElementKernelsInf);
    EXPECT_EQ(special[2], kElementKernelsInf);
    for (size_t i = 3; i < special.size(); ++i)
        EXPECT_TRUE(std::isnan(special[i])) << i;
}

TEST(ZeElementKernelsTest, EveryTierComputesTheSameBits)
{
// Calls the kernel into a separate buffer first and in place second, because the second call
// overwrites the input; both results are collected. The output starts with random content, which
// matters to a kernel that also reads it. Extra arguments follow the count, and __VA_OPT__ adds
// the comma only if there are some. The lambda captures nothing, so those arguments must be
// constants.
#define ZE_UNARY(kernel, T, ...)                                                                                       \
    ZeExpectSameOnEveryTier(kernel,                                                                                    \
                            [](auto e, std::mt19937& r, int32_t n)                                                     \
                            {                                                                                          \
                                auto in = ZeKernelBuffer<T>(r, n), out = ZeKernelBuffer<T>(r, n);                      \
                                e(out.data(), in.data(), n __VA_OPT__(, ) __VA_ARGS__);                                \
                                e(in.data(), in.data(), n __VA_OPT__(, ) __VA_ARGS__);                                 \
                                ZeKernelBytes bytes;                                                                   \
                                bytes.Add(out);                                                                        \
                                bytes.Add(in);                                                                         \
                                return bytes;                                                                          \
                            })
    ZE_UNARY(complementFloat, float);
    ZE_UNARY(complementDouble, double);
    ZE_UNARY(approximateTanhNegativeFloat, float);
    ZE_UNARY(approximateTanhNegativeDouble, double);
    // This kernel reads its destination as the old peaks, so the random content of out acts as a
    // second input.
    ZE_UNARY(holdPeakMagnitudeFloat, float);
    ZE_UNARY(roundFloat, float);
    ZE_UNARY(roundDouble, double);
    ZE_UNARY(truncateFloat, float);
    ZE_UNARY(truncateDouble, double);
    ZE_UNARY(floorFloat, float);
    ZE_UNARY(ceilDouble, double);
    // The trailing scalar is the divisor; the double version below uses a negative one.
    ZE_UNARY(fmodByScalarFloat, float, 0.75f);
    ZE_UNARY(fmodByScalarDouble, double, -1.5);
    ZE_UNARY(takeFractionFloat, float);
    ZE_UNARY(takeFractionDouble, double);
    ZE_UNARY(approximateSineFloat, float);
    ZE_UNARY(approximateSineDouble, double);
    ZE_UNARY(approximateCosineFloat, float);
    ZE_UNARY(approximateCosineDouble, double);
    ZE_UNARY(applyTanhFloat, float);
    ZE_UNARY(applyTanhDouble, double);
    ZE_UNARY(approximateTanhFloat, float);
    ZE_UNARY(approximateTanhDouble, double);
    ZE_UNARY(logDouble, double);
    ZE_UNARY(logFloat, float);
#undef ZE_UNARY
    // Covers the logarithm again with positive inputs only, since zeros, negatives and NaN lead to
    // the special results and say little about the arithmetic.
    ZeExpectSameOnEveryTier(logFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                // Positive floats of every size, subnormals included.
                                std::vector<float> in(static_cast<size_t>(std::max(n, 0)));
                                for (float& v : in)
                                    v = std::bit_cast<float>(static_cast<uint32_t>(1 + r() % 0x7f7fffffu));
                                std::vector<float> out(in.size());
                                e(out.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(logDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                // Positive values of every size, so the logarithm itself is compared.
                                std::vector<double> in(static_cast<size_t>(std::max(n, 0)));
                                // Scales a number between 1 and 2 by a power of two from -1060 to
                                // 1019. The low end reaches the subnormals, which start below
                                // 2^-1022, and the high end stays finite. The remainder is cast to
                                // int before 1060 is subtracted; in unsigned arithmetic the small
                                // ones would wrap.
                                for (double& v : in)
                                    v = std::ldexp(1.0 + std::generate_canonical<double, 53>(r),
                                                   static_cast<int>(r() % 2080) - 1060);
                                std::vector<double> out(in.size());
                                e(out.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(absFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<float>(r, n), out = ZeKernelBuffer<float>(r, n);
                                e(out.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.AddRaw(out);
                                return bytes;
                            });
    // The accumulator is both read and written, so it is drawn at random like the input and is the
    // only buffer collected.
    ZeExpectSameOnEveryTier(addAbsDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<double>(r, n), acc = ZeKernelBuffer<double>(r, n);
                                e(acc.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(acc);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(addAbsFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<float>(r, n), acc = ZeKernelBuffer<float>(r, n);
                                e(acc.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(acc);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(negateFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<float>(r, n), out = ZeKernelBuffer<float>(r, n);
                                e(out.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.AddRaw(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(splitMagnitudeSignDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<double>(r, n), out = ZeKernelBuffer<double>(r, n);
                                // 7 is neither of the two flag values, so a flag that one tier
                                // leaves unwritten stands out against another tier's 0 or 1.
                                std::vector<uint8_t> flags(out.size(), 7);
                                e(flags.data(), out.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.AddRaw(out);
                                bytes.AddRaw(flags);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(applySignFlagsFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<float>(r, n), out = ZeKernelBuffer<float>(r, n);
                                std::vector<uint8_t> flags(out.size());
                                // Flags of 0, 1 and 2, so the tiers must also agree on a nonzero
                                // flag other than 1.
                                for (auto& f : flags)
                                    f = static_cast<uint8_t>(r() % 3);
                                e(out.data(), in.data(), flags.data(), n);
                                ZeKernelBytes bytes;
                                bytes.AddRaw(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(fmodDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                // Random divisors as well as dividends, in contrast to the fixed
                                // divisors of the scalar versions above.
                                auto x = ZeKernelBuffer<double>(r, n), y = ZeKernelBuffer<double>(r, n),
                                     out = ZeKernelBuffer<double>(r, n);
                                e(out.data(), x.data(), y.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
}
