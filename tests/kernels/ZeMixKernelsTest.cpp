// Tests of the two-input mixes: evaluation order, aliasing and tier agreement.
#include "kernels/ZeMixKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

// Checks the two-input mix kernels and the sum-of-terms kernel in two ways: against float results
// worked out by plain scalar code, and between tiers on pseudo-random buffers. Most scalar
// comparisons are exact, so the order of roundings is part of what the kernels promise, not just
// the value within a tolerance. The same inputs go through the separate-output, accumulating,
// in-place and gain-array forms, which must agree with one another. For the tier checks a lambda
// builds buffers from a generator, calls the entry it is given and returns the output bytes for
// comparison. The tests share no state.
TEST(ZeMixKernelsTest, SecondProductRoundedFirstFused)
{
    const float a = 0.1f, b = 0.7f, g1 = 3.0f, g2 = 0.3f;
    // The product g2 * b is rounded to float first, about 0.21, and then g1 * a is added to it
    // with one rounding, giving about 0.51. Fusing the other product instead can change the last
    // bit, which the exact comparisons below would report.
    const float expected = std::fma(g1, a, g2 * b);
    // The elements are all alike, so only the length varies: a single element, one past a multiple
    // of eight, and a longer run. An element handled as a leftover must round just like one inside
    // a block.
    for (int32_t count : {1, 9, 40})
    {
        SCOPED_TRACE(count);
        std::vector<float> in1(count, a), in2(count, b), out(count);
        mixFloat(out.data(), in1.data(), in2.data(), count, g1, g2);
        EXPECT_EQ(out, std::vector<float>(count, expected));
        std::vector<float> acc(count, 1.0f);
        mixAddFloat(acc.data(), in1.data(), in2.data(), count, g1, g2);
        // The mix is finished and rounded before the old content, 1.0f, is added. Folding the
        // accumulator into the fused step would save a rounding and could give another last bit.
        EXPECT_EQ(acc, std::vector<float>(count, expected + 1.0f));
        // From here in1 holds the mix and no longer the input, which is why io is filled afresh
        // with a below. The second input must come through unchanged, since the next call reads it
        // again.
        mixInPlaceFloat(in1.data(), in2.data(), count, g1, g2);
        EXPECT_EQ(in1, out);
        // Constant gain arrays turn the per-sample form into the fixed-gain one, so out serves as
        // its reference too.
        std::vector<float> gains1(count, g1), gains2(count, g2), io(count, a);
        mixWithGainArraysInPlaceFloat(io.data(), in2.data(), count, gains1.data(), gains2.data());
        EXPECT_EQ(io, out);
    }
}

// The gains 1 - f and f move from x to y. The last part uses zero gains to show that the inputs
// are still multiplied.
TEST(ZeMixKernelsTest, Crossfade)
{
    const std::vector<float> x{1, 2, 3}, y{4, 5, 6};
    struct Case
    {
        const char* name;
        float f;
        std::vector<float> expected;
    };
    // The values are exact in float, so equality is fair: at f = 0.5 the first element is 0.5 * 1
    // + 0.5 * 4 = 2.5. At the ends one gain is 0 and the other 1, which must return an input
    // unchanged.
    const Case cases[] = {{"f 0 copies in1", 0.0f, x}, {"f 1 copies in2", 1.0f, y}, {"half", 0.5f, {2.5f, 3.5f, 4.5f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> out = y; // written over the second input
        // The output is also the second input, so each element of it has to be read before it is
        // overwritten.
        mixFloat(out.data(), x.data(), out.data(), 3, 1.0f - c.f, c.f);
        EXPECT_EQ(out, c.expected);
    }
    std::vector<float> acc{1, 1};
    const std::vector<float> inf{std::numeric_limits<float>::infinity(), 2};
    // Zero gains must not be taken as a reason to skip the work: 0 * infinity is NaN and has to
    // reach acc[0], while the finite 2 adds nothing and leaves acc[1] at 1.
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
                                // The in-place run has to come second, because it overwrites the
                                // input that the first run reads. Both results go into the bytes.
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
                                // The accumulator starts with generated values and not zeros, so
                                // the addition to the old content is compared as well.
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
                                // The gains come from the same generator as the samples, so
                                // special values can appear on either side of a product.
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

namespace
{
/// Bit for bit, except that any NaN matches any NaN (which of two NaN operands a sum passes on is the
/// compiler's choice of operand order).
bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    // The loop indexes b by the size of a, so unequal sizes have to be turned away first.
    if (a.size() != b.size())
        return false;
    // Comparing the bytes tells -0 from +0, which == would call equal. The NaN test comes first,
    // so two NaNs with different bits still count as the same.
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::isnan(a[i]) && std::isnan(b[i])) && std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return false;
    return true;
}
} // namespace

// The sum of terms rounds as writing the first term and adding each further one in its own pass
// would, whatever the number of terms (more than five run in several passes) and kinds.
TEST(ZeMixKernelsTest, SumOfTermsRoundsAsPassesOfOneTermEach)
{
    std::mt19937 r(7);
    // 203 is 25 * 8 + 3, so blocks of four, eight or sixteen leave elements over.
    const int32_t n = 203;
    std::vector<std::vector<float>> inputs;
    for (int32_t j = 0; j < 7; ++j)
        inputs.push_back(ZeKernelBuffer<float>(r, n));
    // The kinds are mixed so that a bipolar term comes first and the two terms beyond the fifth
    // are a bipolar and a constant one. A later pass thus meets both a term with an input and one
    // without.
    const uint8_t kinds[7] = {kSumTermBipolar, kSumTermScaled,  kSumTermConstant, kSumTermPlain,
                              kSumTermScaled,  kSumTermBipolar, kSumTermConstant};
    const float gains[7] = {0.37f, -1.3f, 0.011f, 1.0f, 0.2f, -0.7f, 3.5f};
    for (int32_t terms : {1, 2, 4, 5, 7})
        for (bool scaled : {false, true})
        {
            std::vector<float> expected(n);
            for (int32_t i = 0; i < n; ++i)
            {
                float acc = 0.0f;
                for (int32_t j = 0; j < terms; ++j)
                {
                    const float x = inputs[j][i];
                    // A bipolar term stretches 0..1 to -1..1 before its gain: x = 0.75 with gain
                    // 0.37 gives 0.37 * 0.5 = 0.185. A constant term is its gain alone, and a
                    // plain term takes no gain.
                    const float t = kinds[j] == kSumTermScaled     ? x * gains[j]
                                    : kinds[j] == kSumTermBipolar  ? gains[j] * (2.0f * x - 1.0f)
                                    : kinds[j] == kSumTermConstant ? gains[j]
                                                                   : x;
                    // The first term is stored and not added to 0, since 0.0f + -0.0f is +0.0f and
                    // the lost sign would show in SameBits.
                    acc = j == 0 ? t : acc + t;
                }
                // The scale is applied once to the finished sum. Scaling each term would round at
                // other places.
                expected[i] = scaled ? acc * 0.625f : acc;
            }
            const float* in[7];
            // Constant terms get a null input, so the kernel must go by the kind before it reads
            // through the pointer.
            for (int32_t j = 0; j < 7; ++j)
                in[j] = kinds[j] == kSumTermConstant ? nullptr : inputs[j].data();
            std::vector<float> out(n, -9.0f);
            sumTermsFloat(out.data(), in, kinds, gains, terms, n, 0.625f, scaled);
            // The buffers hold NaNs, infinities and signed zeros too.
            EXPECT_TRUE(SameBits(out, expected)) << terms << " terms, scaled " << scaled;
        }
    // The output may be a term's own input.
    // (The buffers run a few guard elements past n, which stay as they are.)
    std::vector<float> io = inputs[0], expected = inputs[0];
    // This has to run before the kernel overwrites io. Just the first n elements are changed, so
    // the comparison of the whole vectors also catches a write beyond n.
    for (int32_t i = 0; i < n; ++i)
        expected[i] = io[i] + inputs[1][i] * 2.0f;
    const float* in[2] = {io.data(), inputs[1].data()};
    const uint8_t twoKinds[2] = {kSumTermPlain, kSumTermScaled};
    const float twoGains[2] = {1.0f, 2.0f};
    sumTermsFloat(io.data(), in, twoKinds, twoGains, 2, n, 1.0f, false);
    EXPECT_TRUE(SameBits(io, expected));
}

TEST(ZeMixKernelsTest, SumOfTermsIsTheSameOnEveryTier)
{
    ZeExpectSameOnEveryTier(sumTermsFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<float> a = ZeKernelBuffer<float>(r, n), b = ZeKernelBuffer<float>(r, n),
                                                   c = ZeKernelBuffer<float>(r, n), out = ZeKernelBuffer<float>(r, n);
                                // Inputs a and b each serve two terms of the same kind with
                                // different gains, so one buffer may appear more than once in the
                                // list. The null belongs to the constant term.
                                const float* in[6] = {a.data(), b.data(), nullptr, c.data(), a.data(), b.data()};
                                const uint8_t kinds[6] = {kSumTermScaled, kSumTermBipolar, kSumTermConstant,
                                                          kSumTermPlain,  kSumTermScaled,  kSumTermBipolar};
                                const float gains[6] = {0.3f, -1.7f, 0.25f, 1.0f, 1e-3f, 7.0f};
                                ZeKernelBytes bytes;
                                // Each prefix of the list is summed, the even lengths with the
                                // scale 0.7 and the odd ones without. The bytes are added after
                                // each run because the next one writes over out.
                                for (int32_t terms = 1; terms <= 6; ++terms)
                                {
                                    e(out.data(), in, kinds, gains, terms, n, 0.7f, terms % 2 == 0);
                                    bytes.Add(out);
                                }
                                return bytes;
                            });
}
