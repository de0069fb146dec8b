// Tests of the interleaved pair kernels: hand-computed cases and tier agreement.
#include "kernels/ZePairKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
/// `pairs` pairs repeated until there are n pairs, so that the vector path and the tail both run.
std::vector<float> Repeat(const std::vector<float>& pairs, int32_t n)
{
    // n counts pairs, so the result holds 2 * n floats. When n is smaller than the pattern, the
    // pattern is cut short: three pairs with n = 2 give only the first two.
    std::vector<float> out;
    // The modulus is the number of pairs in the pattern, so the pattern must hold at least one
    // pair; an empty one would divide by zero.
    for (int32_t i = 0; i < n; ++i)
        out.insert(out.end(), pairs.begin() + 2 * (i % (pairs.size() / 2)),
                   pairs.begin() + 2 * (i % (pairs.size() / 2)) + 2);
    return out;
}

// Compares floats as integers where == is too weak or too strict: -0.0f equals 0.0f under ==, and
// a NaN does not equal itself. The copy through memcpy reads the bits without breaking the
// aliasing rules.
uint32_t Bits(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
}
} // namespace

TEST(ZePairKernelsTest, NormalizeGivesUnitVectorsAndFloorsTinyOnes)
{
    // The count passed on is n * 5, that is 5 and 25 pairs, so the five-pair pattern always runs
    // whole and i % 5 names the case.
    for (int32_t n : {1, 5})
    {
        // One pair for each rule: length 5 gives (0.6, 0.8), zero stays zero, and a length of 1e-6
        // must come out as 0.1. That last value means a divisor of 1e-5 in place of the true
        // length.
        const std::vector<float> in = Repeat({3, 4, 0, 0, 1e-6f, 0, -3, -4, 0, 5}, n * 5);
        std::vector<float> out(in.size());
        normalizePairsFloat(out.data(), in.data(), n * 5);
        for (int32_t i = 0; i < n * 5; ++i)
        {
            SCOPED_TRACE(i);
            const float* o = &out[2 * i];
            switch (i % 5)
            {
            case 0:
                EXPECT_EQ(o[0], 0.6f);
                EXPECT_EQ(o[1], 0.8f);
                break;
            case 1:
                EXPECT_EQ(o[0], 0.0f);
                EXPECT_EQ(o[1], 0.0f);
                break;
            case 2:
                // The quotient of two decimal fractions that binary cannot hold exactly, so a few
                // float steps are allowed here, while the other cases must match exactly.
                EXPECT_FLOAT_EQ(o[0], 0.1f);
                EXPECT_EQ(o[1], 0.0f);
                break;
            case 3:
                EXPECT_EQ(o[0], -0.6f);
                EXPECT_EQ(o[1], -0.8f);
                break;
            case 4:
                EXPECT_EQ(o[0], 0.0f);
                EXPECT_EQ(o[1], 1.0f);
                break;
            }
        }
        // In place gives the same bits.
        std::vector<float> inPlace = in;
        normalizePairsFloat(inPlace.data(), inPlace.data(), n * 5);
        EXPECT_EQ(inPlace, out);
    }
    // The double kernel gets the pair where a plain division by the length would be 0 / 0. That
    // NaN would fail the comparison with 0.
    const double zero[2] = {0, 0};
    double unit[2];
    normalizePairsDouble(unit, zero, 1);
    EXPECT_EQ(unit[0], 0.0);
}

TEST(ZePairKernelsTest, MagnitudesOfPairsAreTheLengthsAlsoInPlace)
{
    for (int32_t n : {3, 19})
    {
        SCOPED_TRACE(n);
        // Whole-number right triangles (3-4-5, 5-12-13, 8-15-17), a zero pair and a pair on one
        // axis. Their squares, sums and roots are exact in float, so the lengths can be compared
        // with no tolerance. With n = 3 only the first three pairs are used.
        const std::vector<float> in = Repeat({3, 4, -5, 12, 0, 0, 0, -2, 8, -15}, n);
        // No length is negative, so an entry the kernel failed to write still shows as -1.
        std::vector<float> out(static_cast<size_t>(n), -1.0f);
        magnitudesOfPairsFloat(out.data(), in.data(), n);
        const float expected[] = {5.0f, 13.0f, 0.0f, 2.0f, 17.0f};
        for (int32_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(out[static_cast<size_t>(i)], expected[i % 5]);
        }
        // The result is half as long as the input: length i lands at float i, while its pair sits
        // at 2 * i and 2 * i + 1. Writes therefore stay at or behind the pair being read, but a
        // kernel must load a block before it stores over it. Only the first n floats are results,
        // and std::equal stops there.
        std::vector<float> inPlace = in;
        magnitudesOfPairsFloat(inPlace.data(), inPlace.data(), n);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), inPlace.begin()));

        // Widening float to double is exact, so the same table of expected lengths serves both
        // precisions.
        const std::vector<double> wide(in.begin(), in.end());
        std::vector<double> lengths(static_cast<size_t>(n), -1.0);
        magnitudesOfPairsDouble(lengths.data(), wide.data(), n);
        std::vector<double> wideInPlace = wide;
        magnitudesOfPairsDouble(wideInPlace.data(), wideInPlace.data(), n);
        for (int32_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(lengths[static_cast<size_t>(i)], expected[i % 5]);
            EXPECT_EQ(wideInPlace[static_cast<size_t>(i)], expected[i % 5]);
        }
    }
}

TEST(ZePairKernelsTest, PhasesOfPairsAreTheAnglesAlsoInPlace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every quadrant, both axes, zeros of both signs, the diagonals and NaN parts.
    const std::vector<float> cases = {1, 0, 0,  1,  -1, 0,   0, -1,  -3, -3,     2,     -0.0f, -2,  1e-6f, 0, 0,
                                      3, 4, -5, 12, -8, -15, 7, -24, 1,  1e-30f, -0.0f, 0,     nan, 1,     1, nan};
    // The table holds 16 pairs: one count runs it once, the other runs it twice and then five
    // pairs more, which puts the same cases at other places in the loop.
    for (int32_t n : {16, 37})
    {
        SCOPED_TRACE(n);
        const std::vector<float> in = Repeat(cases, n);
        // -7 lies outside the range of angles from -pi to pi, so an entry left unwritten cannot
        // pass for a result.
        std::vector<float> out(static_cast<size_t>(n), -7.0f);
        phasesOfPairsFloat(out.data(), in.data(), n);
        for (int32_t i = 0; i < n; ++i)
        {
            const float x = in[2 * static_cast<size_t>(i)], y = in[2 * static_cast<size_t>(i) + 1];
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            // x != x holds only for NaN. The zero pairs need their own branch because std::atan2
            // looks at the signs of zeros: for the pair (-0, 0) it returns pi, while the kernel
            // must return 0.
            if (x != x || y != y)
                EXPECT_TRUE(std::isnan(out[static_cast<size_t>(i)]));
            else if (x == 0 && y == 0)
                EXPECT_EQ(out[static_cast<size_t>(i)], 0.0f); // no direction: 0, whatever the zeros' signs
            else
                EXPECT_NEAR(out[static_cast<size_t>(i)], std::atan2(y, x), 1.2e-5);
        }
        // The results are compared by memory because the table contains NaN pairs, and a NaN
        // result would never equal itself under ==.
        std::vector<float> inPlace = in;
        phasesOfPairsFloat(inPlace.data(), inPlace.data(), n);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), inPlace.begin(),
                               [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }));
    }
}

TEST(ZePairKernelsTest, QuarterTurnFlipsOnlyTheSignBit)
{
    // A NaN with a payload of its own shows whether the kernel moves the bits unchanged; a plain
    // quiet NaN could be replaced by another without notice.
    const float nan = std::bit_cast<float>(0x7FC01234u);
    for (int32_t n : {2, 9})
    {
        // The turn takes (x, y) to (-y, x). So (1, 0) gives (-0, 1), (0, 1) gives (-1, 0) and
        // (NaN, -0) gives (+0, NaN).
        const std::vector<float> in = Repeat({1, 0, 0, 1, nan, -0.0f}, n);
        std::vector<float> out = in;
        rotatePairs90Float(out.data(), in.data(), n);
        // The sign of this zero tells a flipped sign bit from a subtraction: 0 - 0 would give +0.
        // An ordinary == would accept both.
        EXPECT_EQ(Bits(out[0]), Bits(-0.0f));
        EXPECT_EQ(out[1], 1.0f);
        EXPECT_EQ(out[2], -1.0f);
        EXPECT_EQ(out[3], 0.0f);
        // With n = 2 the pattern is cut before its NaN pair, so floats 4 and 5 exist only for the
        // larger count.
        if (n > 2)
        {
            EXPECT_EQ(Bits(out[4]), 0u);
            EXPECT_EQ(Bits(out[5]), Bits(nan));
        }
        // Four turns lead back to the start: (x, y), (-y, x), (-x, -y), (y, -x), (x, y). Each part
        // has its sign flipped twice, so even the NaN and the negative zero must return bit for
        // bit. Every turn also runs in place.
        std::vector<float> turned = in;
        for (int k = 0; k < 4; ++k)
            rotatePairs90Float(turned.data(), turned.data(), n);
        EXPECT_EQ(0, std::memcmp(turned.data(), in.data(), in.size() * sizeof(float)));
    }
}

TEST(ZePairKernelsTest, ConjugateProductsAndGains)
{
    for (int32_t n : {1, 4, 7})
    {
        // The second factor is the conjugated one: (1 + 2i)(3 - 4i) = 3 + 8 + (6 - 4)i = 11 + 2i.
        // Conjugating the first factor instead would give 11 - 2i, so the sign of the imaginary
        // part pins down the operand order.
        std::vector<float> a = Repeat({1, 2}, n), b = Repeat({3, 4}, n), out(2 * n);
        multiplyConjugateComplexFloat(out.data(), a.data(), b.data(), n);
        EXPECT_EQ(out, Repeat({11, 2}, n));
        // A number times its own conjugate is its squared length, 1 + 4 = 5, with no imaginary
        // part. The 5 + 0i stays in out as the starting value for the accumulating call that
        // follows: 5 + 11 = 16 and 0 + 2 = 2.
        multiplyConjugateComplexFloat(out.data(), a.data(), a.data(), n);
        EXPECT_EQ(out, Repeat({5, 0}, n));
        multiplyConjugateAddComplexFloat(out.data(), a.data(), b.data(), n);
        EXPECT_EQ(out, Repeat({16, 2}, n));
        // (1 + 2i)(3 + 4i) = -5 + 10i, also written over a.
        std::vector<float> product = a;
        multiplyComplexFloat(product.data(), product.data(), b.data(), n);
        EXPECT_EQ(product, Repeat({-5, 10}, n));
        // Over b, as the cross-spectrum callers do.
        multiplyConjugateComplexFloat(b.data(), a.data(), b.data(), n);
        EXPECT_EQ(b, Repeat({11, 2}, n));

        // There is one gain for each pair, not for each float. Distinct gains 1, 2, 3 and so on
        // reveal a vector path that spreads a gain over the wrong pair.
        std::vector<float> gains(n);
        for (int32_t i = 0; i < n; ++i)
            gains[i] = static_cast<float>(i + 1);
        const std::vector<float> in = Repeat({1, -2}, n);
        multiplyPairsByGainsFloat(out.data(), in.data(), gains.data(), n);
        for (int32_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(out[2 * i], gains[i]);
            EXPECT_EQ(out[2 * i + 1], -2 * gains[i]);
        }
        // io = in, keep = 1 - d, scale = d: every pair times 1 - d + d·gain.
        std::vector<float> io = in;
        // The real parts start at 1, so a gain of 3 gives 0.75 + 0.25 * 3 = 1.5. The values used
        // here are exact in binary, so the comparison can be exact whether or not the kernel fuses
        // its steps.
        mixPairsByGainsFloat(io.data(), io.data(), gains.data(), n, 0.75f, 0.25f);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(io[2 * i], 0.75f + 0.25f * gains[i]) << i;
        io = in;
        // Keeping all and adding nothing must leave the input unchanged, whatever the gains are.
        mixPairsByGainsFloat(io.data(), io.data(), gains.data(), n, 1.0f, 0.0f);
        EXPECT_EQ(io, in);
    }
}

TEST(ZePairKernelsTest, ConjugateProductRoundsTheCrossProductsFirst)
{
    // b.y·a.y is rounded before the fused step: 1 + 2^-12 squared loses its 2^-24 term.
    const float e = 1.0f + std::ldexp(1.0f, -12);
    // The real part is -1 + e * e. Rounding e * e first gives 1 + 2^-11 and a result of 2^-11;
    // rounding -1 * 1 first and fusing e * e would give 2^-11 + 2^-24. The inputs are chosen so
    // that these two orders give different floats.
    const float a[2] = {1.0f, e}, b[2] = {-1.0f, e};
    float out[2];
    multiplyConjugateComplexFloat(out, a, b, 1);
    EXPECT_EQ(out[0], std::fma(-1.0f, 1.0f, e * e));
}

TEST(ZePairKernelsTest, ComplexProductRoundsEachProductBeforeTheSum)
{
    // (e + ei)^2 with e = 1 + 2^-12: both products round to 1 + 2^-11, so the real part is exactly 0;
    // a fused step would keep the 2^-24 that rounding dropped. Seventeen pairs reach the vector lanes
    // of every tier and the tail.
    const float e = 1.0f + std::ldexp(1.0f, -12);
    // The rounded square is 1 + 2^-11. Doubling a float adds no rounding, so the imaginary part
    // must be exactly 2 + 2^-10.
    const float square = e * e;
    for (int32_t n : {1, 17})
    {
        const std::vector<float> a = Repeat({e, e}, n);
        std::vector<float> out(2 * n);
        // Each tier's entry is called directly, because a call through the kernel object would not
        // say which tier had been tested. Tiers for which ZeTierRuns is false are skipped.
        for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
        {
            if (!ZeTierRuns(tier))
                continue;
            multiplyComplexFloat.TierEntry(tier)(out.data(), a.data(), a.data(), n);
            for (int32_t i = 0; i < n; ++i)
            {
                EXPECT_EQ(out[2 * i], 0.0f) << i;
                EXPECT_EQ(out[2 * i + 1], square + square) << i;
            }
        }
    }
}

TEST(ZePairKernelsTest, PolarValuesBecomeComplexPairs)
{
    // Phases over many turns and at the quadrant edges; every result lies within one float step of
    // the library's double-precision sine and cosine, rounded once to float.
    std::vector<double> phases = {0.0,
                                  -0.0,
                                  1e-300,
                                  0.7853981633974483,
                                  1.5707963267948966,
                                  -1.5707963267948966,
                                  3.141592653589793,
                                  -3.141592653589793,
                                  4.71238898038469,
                                  100.0,
                                  -12345.678,
                                  999999.0};
    // A fixed seed keeps the random phases the same from run to run.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> any(-20000.0, 20000.0);
    for (int32_t i = 0; i < 500; ++i)
        phases.push_back(any(rng));
    const int32_t n = static_cast<int32_t>(phases.size());
    std::vector<double> magnitudes(phases.size());
    // Magnitudes cycle through 37 values from 0.25 to 0.61, so neighbouring pairs differ and a
    // result that lands in the wrong slot shows.
    for (int32_t i = 0; i < n; ++i)
        magnitudes[static_cast<size_t>(i)] = 0.25 + 0.01 * (i % 37);
    // Two floats more than the n pairs need; they must still hold 9 after the call, or the kernel
    // has written past the end.
    std::vector<float> out(2 * phases.size() + 2, 9.0f);
    polarToComplexDouble(out.data(), magnitudes.data(), phases.data(), n, false);
    for (int32_t i = 0; i < n; ++i)
    {
        const double m = magnitudes[static_cast<size_t>(i)];
        const double p = phases[static_cast<size_t>(i)];
        // The product is formed in double and rounded only here, so the reference carries a single
        // float rounding.
        const float re = static_cast<float>(m * std::cos(p));
        const float im = static_cast<float>(m * std::sin(p));
        SCOPED_TRACE(p);
        // The tolerance scales with the value, so results near zero must be right too: at the
        // double nearest pi / 2 the cosine is about 6e-17, not 0. The tiny constant covers
        // references that are exactly 0, such as the sine part of phase 1e-300 once rounded to
        // float.
        EXPECT_NEAR(out[2 * i], re, std::fabs(re) * 1.2e-7f + 1e-30f);
        EXPECT_NEAR(out[2 * i + 1], im, std::fabs(im) * 1.2e-7f + 1e-30f);
    }
    EXPECT_EQ(out[2 * n], 9.0f);
    // Accumulating adds each pair to what is there.
    std::vector<float> sum = out;
    // sum starts as a copy of out, so adding the same pairs must double each float. This holds
    // only if both modes round to the same float before the addition.
    polarToComplexDouble(sum.data(), magnitudes.data(), phases.data(), n, true);
    for (int32_t i = 0; i < 2 * n; ++i)
        EXPECT_EQ(sum[static_cast<size_t>(i)], out[static_cast<size_t>(i)] + out[static_cast<size_t>(i)]);
    EXPECT_EQ(sum[2 * n + 1], 9.0f);
}

TEST(ZePairKernelsTest, SineAndCosineOfFloatPhases)
{
    // Worked values, many turns, and the phases array used again as the sine array.
    std::vector<float> phases = {0.0f, -0.0f, 1.5707964f, 3.1415927f, -2.5f, 100.25f, 12345.678f, 0.001f, 7.0f};
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> any(-3000.0f, 3000.0f);
    for (int32_t i = 0; i < 200; ++i)
        phases.push_back(any(rng));
    const int32_t n = static_cast<int32_t>(phases.size());
    // One slot beyond the n results in each array serves as a guard and must keep its 9.
    std::vector<float> sine(phases.size() + 1, 9.0f), cosine(phases.size() + 1, 9.0f);
    sineCosineFloat(sine.data(), cosine.data(), phases.data(), n);
    for (int32_t i = 0; i < n; ++i)
    {
        // The float phase is widened exactly, so the reference is the sine of the very value the
        // kernel received, not of the decimal written in the table.
        const double p = phases[static_cast<size_t>(i)];
        SCOPED_TRACE(p);
        // An absolute bound of about 2^-24, which is the spacing of floats just below 1.
        EXPECT_NEAR(sine[i], static_cast<float>(std::sin(p)), 6e-8f);
        EXPECT_NEAR(cosine[i], static_cast<float>(std::cos(p)), 6e-8f);
    }
    EXPECT_EQ(sine[0], 0.0f);
    EXPECT_EQ(cosine[0], 1.0f);
    EXPECT_EQ(sine[static_cast<size_t>(n)], 9.0f);
    EXPECT_EQ(cosine[static_cast<size_t>(n)], 9.0f);
    std::vector<float> inPlace = phases;
    std::vector<float> cosineAgain(phases.size());
    // The sines go over the phases they are computed from, so both results of a block must be
    // worked out from phases loaded before the store. The cosines need an array of their own.
    sineCosineFloat(inPlace.data(), cosineAgain.data(), inPlace.data(), n);
    // The last element is the guard slot, not a result, and is left out of the comparison.
    EXPECT_EQ(std::vector<float>(sine.begin(), sine.end() - 1), inPlace);
    EXPECT_EQ(std::vector<float>(cosine.begin(), cosine.end() - 1), cosineAgain);
}

TEST(ZePairKernelsTest, NonPositiveCountTouchesNothing)
{
    std::vector<float> out(4, 7.0f);
    const std::vector<float> in(4, 1.0f);
    // A negative count must end the call as zero does. Treated as an unsigned size it would become
    // huge.
    for (int32_t count : {0, -3})
    {
        multiplyPairsByGainsFloat(out.data(), in.data(), in.data(), count);
        mixPairsByGainsFloat(out.data(), in.data(), in.data(), count, 1, 1);
        multiplyConjugateAddComplexFloat(out.data(), in.data(), in.data(), count);
        normalizePairsFloat(out.data(), in.data(), count);
        rotatePairs90Float(out.data(), in.data(), count);
        const double polar[2] = {1.0, 1.0};
        polarToComplexDouble(out.data(), polar, polar, count, true);
        // The four floats of out serve as two halves, sine in front and cosine behind, so one
        // comparison at the end covers both destinations.
        sineCosineFloat(out.data(), out.data() + 2, in.data(), count);
    }
    EXPECT_EQ(out, std::vector<float>(4, 7.0f));
}

namespace
{
/// Runs a pair kernel of signature (out, x, y, count) on random pairs, raw NaN bits kept when
/// `raw` (the quarter turn moves bits, it computes nothing).
template <class T, class E> ZeKernelBytes PairRun(E e, std::mt19937& r, int32_t n, bool raw = false)
{
    // The buffers are drawn in this order, so a given generator state always yields the same
    // three. out also starts with random values, not zeros.
    std::vector<T> out = ZeKernelBuffer<T>(r, 2 * n), a = ZeKernelBuffer<T>(r, 2 * n), b = ZeKernelBuffer<T>(r, 2 * n);
    // The copy is taken before the first call, and the second call then uses it as both source and
    // destination. Both results go into the bytes, so tiers must agree in place as well.
    std::vector<T> inPlace = a;
    e(out.data(), a.data(), b.data(), n);
    e(inPlace.data(), inPlace.data(), b.data(), n);
    ZeKernelBytes bytes;
    if (raw)
    {
        bytes.AddRaw(out);
        bytes.AddRaw(inPlace);
    }
    else
    {
        bytes.Add(out);
        bytes.Add(inPlace);
    }
    return bytes;
}
} // namespace

TEST(ZePairKernelsTest, EveryTierComputesTheSameBits)
{
    // Each lambda receives one tier's entry, the generator and a count, and returns the bytes to
    // compare. The entry is taken as auto because the kernels differ in their parameters.
    ZeExpectSameOnEveryTier(multiplyPairsByGainsFloat,
                            [](auto e, std::mt19937& r, int32_t n) { return PairRun<float>(e, r, n); });
    ZeExpectSameOnEveryTier(multiplyPairsByGainsDouble,
                            [](auto e, std::mt19937& r, int32_t n) { return PairRun<double>(e, r, n); });
    ZeExpectSameOnEveryTier(mixPairsByGainsFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                // This adapts the six-argument kernel to the (out, x, y, count)
                                // form of PairRun. Neither 0.3 nor 1.7 is exact in binary, so a
                                // tier that rounds or fuses in another order is likely to show
                                // different bits.
                                return PairRun<float>([&](float* o, const float* a, const float* b, int32_t c)
                                                      { e(o, a, b, c, 0.3f, 1.7f); },
                                                      r, n);
                            });
    ZeExpectSameOnEveryTier(mixPairsByGainsDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                return PairRun<double>([&](double* o, const double* a, const double* b, int32_t c)
                                                       { e(o, a, b, c, 0.3, 1.7); },
                                                       r, n);
                            });
    ZeExpectSameOnEveryTier(multiplyConjugateComplexFloat,
                            [](auto e, std::mt19937& r, int32_t n) { return PairRun<float>(e, r, n); });
    ZeExpectSameOnEveryTier(multiplyComplexFloat,
                            [](auto e, std::mt19937& r, int32_t n) { return PairRun<float>(e, r, n); });
    ZeExpectSameOnEveryTier(multiplyConjugateComplexDouble,
                            [](auto e, std::mt19937& r, int32_t n) { return PairRun<double>(e, r, n); });
    ZeExpectSameOnEveryTier(multiplyConjugateAddComplexFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                // The destination is also an input here, so it is filled with
                                // random values and only the accumulated result is recorded.
                                // PairRun would add a run in which the destination is one of the
                                // factors.
                                std::vector<float> acc = ZeKernelBuffer<float>(r, 2 * n);
                                const std::vector<float> a = ZeKernelBuffer<float>(r, 2 * n),
                                                         b = ZeKernelBuffer<float>(r, 2 * n);
                                e(acc.data(), a.data(), b.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(acc);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(multiplyConjugateAddComplexDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<double> acc = ZeKernelBuffer<double>(r, 2 * n);
                                const std::vector<double> a = ZeKernelBuffer<double>(r, 2 * n),
                                                          b = ZeKernelBuffer<double>(r, 2 * n);
                                e(acc.data(), a.data(), b.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(acc);
                                return bytes;
                            });
    // One value out of each pair.
    const auto valuesOfPairs = [](auto e, std::mt19937& r, int32_t n)
    {
        const std::vector<float> in = ZeKernelBuffer<float>(r, 2 * n);
        // Results are one value for each pair, so the output has n entries against 2 * n in the
        // input.
        std::vector<float> out = ZeKernelBuffer<float>(r, n);
        e(out.data(), in.data(), n);
        ZeKernelBytes bytes;
        bytes.Add(out);
        return bytes;
    };
    ZeExpectSameOnEveryTier(phasesOfPairsFloat, valuesOfPairs);
    ZeExpectSameOnEveryTier(magnitudesOfPairsFloat, valuesOfPairs);
    // The shared lambda above works on float buffers only, so the double kernel needs its own.
    ZeExpectSameOnEveryTier(magnitudesOfPairsDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                const std::vector<double> in = ZeKernelBuffer<double>(r, 2 * n);
                                std::vector<double> out = ZeKernelBuffer<double>(r, n);
                                e(out.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
    // The kernel has one source. The wrapper accepts the second operand that PairRun passes and
    // drops it.
    ZeExpectSameOnEveryTier(
        normalizePairsFloat, [](auto e, std::mt19937& r, int32_t n)
        { return PairRun<float>([&](float* o, const float* a, const float*, int32_t c) { e(o, a, c); }, r, n); });
    ZeExpectSameOnEveryTier(
        normalizePairsDouble, [](auto e, std::mt19937& r, int32_t n)
        { return PairRun<double>([&](double* o, const double* a, const double*, int32_t c) { e(o, a, c); }, r, n); });
    // The final true records raw bits: the turn moves NaNs without computing on them, so their
    // payloads must agree between tiers as well.
    ZeExpectSameOnEveryTier(
        rotatePairs90Float, [](auto e, std::mt19937& r, int32_t n)
        { return PairRun<float>([&](float* o, const float* a, const float*, int32_t c) { e(o, a, c); }, r, n, true); });
    ZeExpectSameOnEveryTier(rotatePairs90Double,
                            [](auto e, std::mt19937& r, int32_t n) {
                                return PairRun<double>([&](double* o, const double* a, const double*, int32_t c)
                                                       { e(o, a, c); },
                                                       r, n, true);
                            });
    ZeExpectSameOnEveryTier(sineCosineFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<float> phases = ZeKernelBuffer<float>(r, n);
                                // Every second phase is stretched over many turns and the others
                                // stay as drawn, so large and small phases sit side by side in one
                                // vector.
                                for (size_t i = 0; i < phases.size(); i += 2)
                                    phases[i] *= 3000.0f;
                                std::vector<float> sine(phases.size()), cosine(phases.size());
                                e(sine.data(), cosine.data(), phases.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(sine);
                                bytes.Add(cosine);
                                return bytes;
                            });
    for (const bool accumulate : {false, true})
        ZeExpectSameOnEveryTier(polarToComplexDouble,
                                [accumulate](auto e, std::mt19937& r, int32_t n)
                                {
                                    // The starting contents are random because they are added to
                                    // when accumulate is true. Without it, they must leave no
                                    // trace in the result.
                                    std::vector<float> out = ZeKernelBuffer<float>(r, 2 * n);
                                    const std::vector<double> magnitudes = ZeKernelBuffer<double>(r, n);
                                    std::vector<double> phases = ZeKernelBuffer<double>(r, n);
                                    // Half the phases over many turns, where the reduction does its work.
                                    for (size_t i = 0; i < phases.size(); i += 2)
                                        phases[i] *= 3000.0;
                                    e(out.data(), magnitudes.data(), phases.data(), n, accumulate);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    return bytes;
                                });
}

// The multiply-accumulate of packed spectra on every tier, bit for bit against the plain loop it
// replaces (the first product, then each further one added in turn; the first pair as two reals),
// for any number of terms and pairs (the strips of sixteen pairs, single vectors and the tail).
TEST(ZePairKernelsTest, PackedSpectraMultiplyAccumulateMatchesThePlainLoopOnEveryTier)
{
    // Zero terms is a case of its own: the expected spectrum stays all zeros, and the kernel must
    // write those zeros instead of leaving the old contents.
    for (const int32_t terms : {0, 1, 2, 3, 7, 40})
    {
        SCOPED_TRACE(testing::Message() << terms << " terms");
        // The counts lie on and beside the block sizes, such as 15, 16 and 17, or 31 and 33 around
        // two strips, so every mix of strips, single vectors and tail comes up.
        for (const int32_t count : {1, 2, 3, 4, 5, 15, 16, 17, 31, 33, 64, 128, 1024})
        {
            // The seed depends on both loop values, so a failing combination gets the same inputs
            // again when it is run alone.
            std::mt19937 rng(static_cast<uint32_t>(terms * 1000 + count));
            std::uniform_real_distribution<float> any(-2.0f, 2.0f);
            std::vector<std::vector<float>> a(static_cast<size_t>(terms)), b(static_cast<size_t>(terms));
            // The kernel takes arrays of pointers, one for each term. They stay valid because a
            // and b have their full number of terms from the start and each inner vector is
            // resized before its pointer is stored.
            std::vector<const float*> pa, pb;
            for (int32_t t = 0; t < terms; ++t)
            {
                for (auto* v : {&a[static_cast<size_t>(t)], &b[static_cast<size_t>(t)]})
                {
                    v->resize(static_cast<size_t>(2 * count));
                    for (float& x : *v)
                        x = any(rng);
                }
                pa.push_back(a[static_cast<size_t>(t)].data());
                pb.push_back(b[static_cast<size_t>(t)].data());
            }
            std::vector<float> expected(static_cast<size_t>(2 * count), 0.0f);
            for (int32_t t = 0; t < terms; ++t)
            {
                const float* x = pa[static_cast<size_t>(t)];
                const float* y = pb[static_cast<size_t>(t)];
                for (int32_t k = 0; k < 2 * count; k += 2)
                {
                    // With x = (1, 2) and y = (3, 4), the first pair gives (1 * 3, 2 * 4) = (3,
                    // 8), while at any later place the complex product gives (3 - 8, 6 + 4) = (-5,
                    // 10).
                    float re, im;
                    if (k == 0)
                        re = x[0] * y[0], im = x[1] * y[1];
                    else
                        re = x[k] * y[k] - x[k + 1] * y[k + 1], im = x[k + 1] * y[k] + x[k] * y[k + 1];
                    // The first term is stored, not added to the initial zero. 0 + -0 is +0, so
                    // adding would lose the sign of a negative zero, and the check below compares
                    // bits.
                    expected[static_cast<size_t>(k)] = t == 0 ? re : expected[static_cast<size_t>(k)] + re;
                    expected[static_cast<size_t>(k + 1)] = t == 0 ? im : expected[static_cast<size_t>(k + 1)] + im;
                }
            }
            for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
            {
                if (!ZeTierRuns(tier))
                    continue;
                // Filled with 9 so that a kernel that added to the old contents would fail; it has
                // to overwrite them. The three floats at the end are the guard, an odd number that
                // is no whole pair.
                std::vector<float> acc(static_cast<size_t>(2 * count + 3), 9.0f);
                multiplyAddPackedSpectraFloat.TierEntry(tier)(acc.data(), pa.data(), pb.data(), terms, count);
                // Compared through Bits so that zeros of different sign count as different. ASSERT
                // stops the test at the first wrong float, which avoids thousands of failures from
                // one cause.
                for (size_t k = 0; k < expected.size(); ++k)
                    ASSERT_EQ(Bits(acc[k]), Bits(expected[k]))
                        << "tier " << static_cast<int>(tier) << ", count " << count << ", float " << k;
                for (size_t k = expected.size(); k < acc.size(); ++k)
                    ASSERT_EQ(acc[k], 9.0f) << "tier " << static_cast<int>(tier) << ": the guard after the spectrum";
            }
        }
    }
}
