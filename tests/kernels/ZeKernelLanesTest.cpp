// Tests of the lanes' fused multiply-add on every tier: the Base tier computes it without the fused
// instruction, and must still round a·b + c once, as the C library's fma does, on the hard cases.
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeGainKernels.h"
#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <immintrin.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
template <class T> struct Triple
{
    T a, b, c;
};

/// Operands that a product-and-sum of two roundings gets wrong, or that leave the range where the
/// emulation is exact: cancellations, ties, signed zeros, tiny and huge products, infinities, NaN;
/// then seeded operands of every magnitude, with sums that cancel most of the product.
template <class T> std::vector<Triple<T>> HardCases()
{
    constexpr T eps = std::numeric_limits<T>::epsilon(), tiny = std::numeric_limits<T>::denorm_min(),
                least = std::numeric_limits<T>::min(), most = std::numeric_limits<T>::max(),
                inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
    const T one = 1, near = one + eps;
    std::vector<Triple<T>> cases = {
        {near, near, -(near * near)},                 // the product's own rounding error
        {near, near, -one},                           // 2·eps + eps², rounded once
        {near, one - eps / 2, -one},                  // a tie broken by the product's last bits
        {3, T(0.1), T(-0.3)},                         // decimal fractions
        {2, 3, -6},                                   // exact cancellation: +0
        {T(-0.0), 5, T(-0.0)},                        // -0 + -0 = -0
        {T(0.0), -5, T(-0.0)},                        // -0 + -0 = -0
        {T(0.0), 5, T(-0.0)},                         // +0 + -0 = +0
        {0, inf, 1},                                  // NaN
        {inf, 2, -inf},                               // NaN
        {nan, 1, 1},                                  // NaN
        {1, 1, nan},                                  // NaN
        {most, 2, -most},                             // the product overflows, the sum does not
        {most, T(0.5), most},                         // the sum overflows
        {least, least, least},                        // the product underflows
        {least, T(0.5), tiny},                        // a subnormal result
        {tiny, T(0.5), 0},                            // a tie at the smallest subnormal
        {std::sqrt(least), std::sqrt(least), -least}, // the product's error below the normal range
        {std::sqrt(most), std::sqrt(most), -most},    // the split near overflow
    };
    // A product that is exactly halfway between two neighbours and a sum just above it: rounding
    // the sum to the wider type first lands on the tie and rounds to even, one unit low (2^24 + 1 =
    // 24929 × 673, 2^53 + 1 = 321 × 28059810762433).
    if constexpr (sizeof(T) == sizeof(float))
    {
        cases.push_back({24929, 673, 0x1p-30f});
        cases.push_back({-24929, 673, -0x1p-30f});
    }
    else
    {
        cases.push_back({321, 28059810762433.0, 0x1p-60});
        cases.push_back({-321, 28059810762433.0, -0x1p-60});
    }
    std::mt19937 rng(20261231);
    std::uniform_int_distribution<int> exponent(-60, 60);
    std::uniform_real_distribution<T> mantissa(-2, 2);
    for (int i = 0; i < 4000; ++i)
    {
        const T a = std::ldexp(mantissa(rng), exponent(rng)), b = std::ldexp(mantissa(rng), exponent(rng));
        // Every other sum removes the rounded product and a little more, leaving the product's error.
        const T c = i % 2 ? -(a * b) * (one + T(i % 7) * eps) : std::ldexp(mantissa(rng), exponent(rng));
        cases.push_back({a, b, c});
    }
    return cases;
}

template <class T> bool SameResult(T x, T y)
{
    return (x != x && y != y) || std::memcmp(&x, &y, sizeof(T)) == 0;
}

/// The block-gain kernel's results for the hard cases on one tier.
template <class T, class BlockGains> std::vector<T> BlockGainsOnTier(KernelTier tier, BlockGains& blockGains)
{
    std::vector<T> acc, in, gains;
    for (const Triple<T>& t : HardCases<T>())
    {
        gains.push_back(t.a);
        in.push_back(t.b);
        acc.push_back(t.c);
    }
    blockGains.TierEntry(tier)(acc.data(), in.data(), gains.data(), static_cast<int32_t>(acc.size()), 0);
    return acc;
}

/// Runs acc[i] = fma(gains[i], in[i], acc[i]) through the block-gain kernel (an element at a time)
/// and acc[i] = fma(gain, in[i], acc[i]) through the scaled sum (whole vectors, then the rest) on one
/// tier, and expects every element to be the C library's fma.
template <class T, class BlockGains, class Scaled>
void ExpectFmaOnTier(KernelTier tier, BlockGains& blockGains, Scaled& scaled)
{
    const std::vector<Triple<T>> cases = HardCases<T>();
    const std::vector<T> acc = BlockGainsOnTier<T>(tier, blockGains);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Triple<T>& t = cases[i];
        EXPECT_PRED2(SameResult<T>, acc[i], std::fma(t.a, t.b, t.c))
            << "element " << i << ": fma(" << std::hexfloat << t.a << ", " << t.b << ", " << t.c << ")";
    }
    // The scaled sum shares one gain: each case runs as a block of 19 elements of its own, so that
    // both the vector lanes and the remaining elements see it.
    for (size_t i = 0; i < cases.size(); i += 37)
    {
        const Triple<T>& t = cases[i];
        std::vector<T> sums(19, t.c), x(19, t.b);
        scaled.TierEntry(tier)(sums.data(), x.data(), 19, t.a);
        for (int k = 0; k < 19; ++k)
            EXPECT_PRED2(SameResult<T>, sums[k], std::fma(t.a, t.b, t.c))
                << "case " << i << " lane " << k << ": fma(" << std::hexfloat << t.a << ", " << t.b << ", " << t.c
                << ")";
    }
}
} // namespace

TEST(ZeKernelLanesTest, FusedMultiplyAddAgreesAcrossTiersWithDenormalsFlushed)
{
    // The processing thread runs with flush-to-zero and denormals-are-zero: the fused instruction
    // then reads tiny operands as zero and flushes a tiny result, and the Base tier must do the same.
    if (!ZeTierRuns(KernelTier::AVX2))
        GTEST_SKIP() << "no AVX2 copy to compare with";
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040u);
    const std::vector<float> baseFloat = BlockGainsOnTier<float>(KernelTier::Base, multiplyBlockGainsAddFloat);
    const std::vector<float> avx2Float = BlockGainsOnTier<float>(KernelTier::AVX2, multiplyBlockGainsAddFloat);
    const std::vector<double> baseDouble = BlockGainsOnTier<double>(KernelTier::Base, multiplyBlockGainsAddDouble);
    const std::vector<double> avx2Double = BlockGainsOnTier<double>(KernelTier::AVX2, multiplyBlockGainsAddDouble);
    _mm_setcsr(saved);
    for (size_t i = 0; i < baseFloat.size(); ++i)
        EXPECT_PRED2(SameResult<float>, baseFloat[i], avx2Float[i]) << "float element " << i;
    for (size_t i = 0; i < baseDouble.size(); ++i)
        EXPECT_PRED2(SameResult<double>, baseDouble[i], avx2Double[i]) << "double element " << i;
}

TEST(ZeKernelLanesTest, FusedMultiplyAddRoundsOnceOnEveryTier)
{
    for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
    {
        if (!ZeTierRuns(tier))
            continue;
        SCOPED_TRACE(static_cast<int>(tier));
        ExpectFmaOnTier<float>(tier, multiplyBlockGainsAddFloat, addScaledFloat);
        ExpectFmaOnTier<double>(tier, multiplyBlockGainsAddDouble, addScaledDouble);
    }
}
