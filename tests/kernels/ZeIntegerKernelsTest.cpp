// Tests of the integer array kernels: the worked cases of wrap-around, signed comparison and ramps,
// a 128-bit reference for the gains and mixes, and tier agreement of every kernel.
#include "kernels/ZeIntegerKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <gtest/gtest.h>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using V32 = std::vector<int32_t>;
using V64 = std::vector<int64_t>;
// Its magnitude, 2^31, does not fit in int32, so negating it with wrap-around gives the same
// negative value. The tests below use it wherever a sign or magnitude is taken.
constexpr int32_t kMin32 = INT32_MIN;
} // namespace

TEST(ZeIntegerKernelsTest, SearchesAndMeasures)
{
    const V32 d{1, 3, 2, 5};
    // The threshold is inclusive and the result is an index: in 1, 3, 2, 5 the first value of at
    // least 2 is at 1 and the last at 3. With no match the result is -1.
    EXPECT_EQ(findFirstAtLeastInt32(d.data(), 4, 2), 1);
    EXPECT_EQ(findLastAtLeastInt32(d.data(), 4, 2), 3);
    EXPECT_EQ(findFirstAtLeastInt32(d.data(), 4, 6), -1);
    EXPECT_EQ(findLastAtLeastInt32(d.data(), 4, 6), -1);
    EXPECT_TRUE(hasValueAtLeastInt32(d.data(), 4, 5));
    // An empty array has no match, even for a threshold that each of its values would meet.
    EXPECT_FALSE(hasValueAtLeastInt32(d.data(), 0, -100));
    // A negative count is treated as empty, so the null pointer must not be read.
    EXPECT_EQ(findFirstAtLeastInt64(nullptr, -3, 0), -1);
    const V32 m{kMin32};
    // The wrapped magnitude stays negative and is compared as signed, so INT32_MIN does not reach
    // a threshold of 1. It does reach INT32_MIN itself.
    EXPECT_FALSE(hasMagnitudeAtLeastInt32(m.data(), 1, 1));
    EXPECT_TRUE(hasMagnitudeAtLeastInt32(m.data(), 1, kMin32));
    const V64 signs{-7, 2, -1, 6};
    // The magnitudes are 7, 2, 1 and 6. For 6 the first match is index 0 and the last is 3; for 7
    // the last match is back at 0.
    EXPECT_EQ(findFirstMagnitudeAtLeastInt64(signs.data(), 4, 6), 0);
    EXPECT_EQ(findLastMagnitudeAtLeastInt64(signs.data(), 4, 7), 0);
    EXPECT_EQ(findLastMagnitudeAtLeastInt64(signs.data(), 4, 6), 3);

    const V32 a{INT32_MAX}, b{-1};
    // INT32_MAX - (-1) wraps to INT32_MIN, whose absolute value is again INT32_MIN, and that is
    // returned without saturation.
    EXPECT_EQ(minAbsDifferenceInt32(a.data(), b.data(), 1), kMin32);
    const V32 a2{0, 10}, b2{5, 3}, a3{-5, 10}, b3{3, 3};
    // The absolute differences are 5 and 7, which gives the sum 12, the minimum 5 and the maximum
    // 7.
    EXPECT_EQ(sumAbsDifferencesInt32(a2.data(), b2.data(), 2), 12);
    EXPECT_EQ(minAbsDifferenceInt32(a2.data(), b2.data(), 2), 5);
    EXPECT_EQ(maxAbsDifferenceInt32(a2.data(), b2.data(), 2), 7);
    // The floor 0 raises -5 to 0 before the difference is taken: |0 - 3| + |10 - 3| = 10. Without
    // the floor the sum would be 15.
    EXPECT_EQ(sumAbsDifferencesFlooredInt32(a3.data(), b3.data(), 2, 0), 10);
    const V64 p{-3, 4}, q{2, 5};
    EXPECT_EQ(sumAbsProductsInt64(p.data(), q.data(), 2), 26);
    // Sums and maxima over an empty or negative count are 0.
    EXPECT_EQ(sumAbsProductsInt64(p.data(), q.data(), 0), 0);
    EXPECT_EQ(maxAbsDifferenceInt64(p.data(), q.data(), -1), 0);
}

TEST(ZeIntegerKernelsTest, SignsRampsAndOffsets)
{
    V32 out(10, -99);
    int32_t written = -5;
    // The ramp 0, 1, 2 stops once an element reaches the limit 2. Then written holds the index of
    // that element, 2, although three elements were stored, and the result is the next ramp value,
    // 3.
    EXPECT_EQ(fillRampUntilInt32(out.data(), 10, 0, 1, 2, &written), 3);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(out, (V32{0, 1, 2, -99, -99, -99, -99, -99, -99, -99}));
    V64 r64(6);
    // The limit is not reached here, so written is the full count and the result is 10 + 6·3 = 28.
    EXPECT_EQ(fillRampUntilInt64(r64.data(), 6, 10, 3, 1000, &written), 28);
    EXPECT_EQ(written, 6);
    // For a negative count the start comes back unchanged and written receives the count itself,
    // not 0.
    EXPECT_EQ(fillRampUntilInt64(r64.data(), -2, 10, 3, 1000, &written), 10);
    EXPECT_EQ(written, -2);
    // The limit holds the updates but not the start: 5 is stored as given, then 6 is held to 3 and
    // stays there.
    EXPECT_EQ(fillRampLimitedInt32(out.data(), 4, 5, 1, 3), 3);
    EXPECT_EQ(V32(out.begin(), out.begin() + 4), (V32{5, 3, 3, 3}));
    EXPECT_EQ(fillRampLimitedInt32(out.data(), 3, 0, -4, 3), -12);
    EXPECT_EQ(V32(out.begin(), out.begin() + 3), (V32{0, -4, -8}));
    // The ramp runs in 64 bits and the low 32 bits are stored, so 2^32 + 7 is written as 7. The
    // first update is then held to the limit 0, which is returned.
    EXPECT_EQ(fillRampLimitedInt32(out.data(), 3, (int64_t(1) << 32) + 7, 0, 0), 0);
    EXPECT_EQ(out[0], 7);
    // With a limit above the start, the full 64-bit value survives to the result even though each
    // stored element is 7.
    EXPECT_EQ(fillRampLimitedInt32(out.data(), 3, (int64_t(1) << 32) + 7, 0, int64_t(1) << 40), (int64_t(1) << 32) + 7);
    EXPECT_EQ(V32(out.begin(), out.begin() + 3), (V32{7, 7, 7}));
    EXPECT_EQ(fillRampBoundedInt32(out.data(), 3, 4, 0, 5, 6), 4); // step 0 rises: min(4, 6)
    // A falling ramp is held at the lower bound: 4, 1, -2, and then -5 is held to -2, which is
    // also the result.
    EXPECT_EQ(fillRampBoundedInt64(r64.data(), 4, 4, -3, -2, 100), -2);
    EXPECT_EQ(V64(r64.begin(), r64.begin() + 4), (V64{4, 1, -2, -2}));
    // The same ramp in its stopping form ends at index 2, and it returns the next value, -5,
    // without holding it to the bound.
    EXPECT_EQ(fillRampBoundedUntilInt32(out.data(), 10, 4, -3, -2, 100, &written), -5);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(fillRampBoundedUntilInt64(r64.data(), -1, 4, -3, -2, 100, &written), 4);
    EXPECT_EQ(written, -1);

    V32 n{kMin32, 0, 5};
    negateInPlaceInt32(n.data(), 3);
    EXPECT_EQ(n, (V32{kMin32, 0, -5}));
    std::vector<uint8_t> flags(3);
    V32 mag(3);
    const V32 s{kMin32, 0, 5};
    // The flag is set for zero as well as for negative values, unlike flagNegative below, which
    // leaves zero unflagged. The magnitude of INT32_MIN wraps to itself.
    splitMagnitudeSignInt32(flags.data(), mag.data(), s.data(), 3);
    EXPECT_EQ(mag, (V32{kMin32, 0, 5}));
    EXPECT_EQ(flags, (std::vector<uint8_t>{1, 1, 0}));
    flagNegativeInt32(flags.data(), s.data(), 3);
    EXPECT_EQ(flags, (std::vector<uint8_t>{1, 0, 0}));
    // A flag is tested for being nonzero, so 255 negates 5 just as 1 would, and flag 0 keeps
    // INT32_MIN as it is.
    const std::vector<uint8_t> apply{0, 2, 255};
    V32 signed_(3);
    applySignFlagsInt32(signed_.data(), s.data(), apply.data(), 3);
    EXPECT_EQ(signed_, (V32{kMin32, 0, -5}));
    V64 c{0, 1, -1};
    // The complement is 1 - x, not the bitwise one: -1 becomes 2.
    complementInPlaceInt64(c.data(), 3);
    EXPECT_EQ(c, (V64{1, 0, 2}));
    V32 ramp{0, 0, 0};
    // The ramp wraps between elements: INT32_MAX, then INT32_MIN, then INT32_MIN + 1.
    addRampInPlaceInt32(ramp.data(), 3, INT32_MAX, 1);
    EXPECT_EQ(ramp, (V32{INT32_MAX, kMin32, kMin32 + 1}));
    V32 sub(2);
    const V32 in2{1, -3};
    subtractFromScalarInt32(sub.data(), in2.data(), 2, 10);
    EXPECT_EQ(sub, (V32{9, 13}));
}

TEST(ZeIntegerKernelsTest, ClampsGatesAndPeaks)
{
    const V32 x{-5, 0, 5, 10};
    V32 out(4);
    clampInt32(out.data(), x.data(), 4, 0, 6);
    EXPECT_EQ(out, (V32{0, 0, 5, 6}));
    // With the bounds crossed the lower one wins, since the upper is applied first: min(x, 0),
    // then max with 6 gives 6. Swapping the two steps would give 0.
    clampInt32(out.data(), x.data(), 4, 6, 0);
    EXPECT_EQ(out, (V32{6, 6, 6, 6}));
    const V32 y{-9, 3, 9};
    clampSymmetricInt32(out.data(), y.data(), 3, 4);
    EXPECT_EQ(V32(out.begin(), out.begin() + 3), (V32{-4, 3, 4}));
    const V64 z{10, -10}, limits{3, 20};
    V64 o64(2);
    // Each element has a limit of its own: 10 is held to 3, while -10 passes under 20.
    clampToLimitsInt64(o64.data(), z.data(), 2, limits.data());
    EXPECT_EQ(o64, (V64{3, -10}));
    const V32 w{1, 2, 3};
    // The comparison is strict, so a value equal to the threshold 2 is kept.
    zeroBelowInt32(out.data(), w.data(), 3, 2);
    EXPECT_EQ(V32(out.begin(), out.begin() + 3), (V32{0, 2, 3}));
    zeroNegativeInt32(out.data(), x.data(), 4);
    EXPECT_EQ(out, (V32{0, 0, 5, 10}));
    const V32 small{-1, 0, 1, 5};
    // Smallness is judged by magnitude: -1, 0 and 1 lie below 2 and become 9.
    replaceSmallInt32(out.data(), small.data(), 4, 2, 9);
    EXPECT_EQ(out, (V32{9, 9, 9, 5}));
    // The wrapped magnitude of INT32_MIN is negative and thus below 1, so the most negative value
    // counts as small and is replaced.
    V32 most{kMin32};
    replaceSmallInPlaceInt32(most.data(), 1, 1, 9);
    EXPECT_EQ(most[0], 9);
    V32 peaks{3, 3, 0};
    const V32 in{-7, 2, kMin32};
    // The peak 3 rises to |-7| = 7 and stays 3 against 2. INT32_MIN does not raise the peak 0,
    // because its wrapped magnitude compares as negative.
    holdPeakMagnitudeInt32(peaks.data(), in.data(), 3);
    EXPECT_EQ(peaks, (V32{7, 3, 0}));
}

TEST(ZeIntegerKernelsTest, RunningSumsAndLayouts)
{
    // The first increment is not used: out[0] is the start, 10, and the sums then take elements 1
    // to 3. The input must therefore hold count + 1 elements, and 12345 would show up if index 0
    // were added.
    const V32 inc{12345, 1, 2, 3};
    V32 out(3);
    // 10 + 1 + 2 + 3 = 16 is the start for a following block; the last increment reaches the
    // result but not the output.
    EXPECT_EQ(integrateInt32(out.data(), inc.data(), 3, 10), 16);
    EXPECT_EQ(out, (V32{10, 11, 13}));
    EXPECT_EQ(integrateInt32(out.data(), inc.data(), 0, 10), 10);
    const V32 d{5, 7, 4};
    // The last argument is the value before the block: 5 - 1, 7 - 5, 4 - 7. The result is the last
    // input, 4, ready to be passed with the next block.
    EXPECT_EQ(differenceInt32(out.data(), d.data(), 3, 1), 4);
    EXPECT_EQ(out, (V32{4, 2, -3}));
    EXPECT_EQ(differenceInt64(nullptr, nullptr, -1, 77), 77);
    const V32 sq{1, 4, 9};
    int32_t pv = 0, pd = 0;
    // First differences are 1, 3 and 5, and their differences from the stored state are 1, 2 and
    // 2. The last value, 9, and the last difference, 5, are written back so that the next block
    // continues without a jump.
    secondDifferenceInt32(out.data(), sq.data(), 3, &pv, &pd);
    EXPECT_EQ(out, (V32{1, 2, 2}));
    EXPECT_EQ(pv, 9);
    EXPECT_EQ(pd, 5);
    // An empty block must leave the carried state alone.
    secondDifferenceInt32(out.data(), sq.data(), 0, &pv, &pd);
    EXPECT_EQ(pv, 9);

    const V32 inter{1, 2, 3, 4, 5};
    V32 l(3, -1), r(3, -1);
    // The count is in interleaved samples and only whole pairs are moved: 5 gives two pairs, and
    // the third element of each side keeps its -1.
    deinterleaveStereoInt32(l.data(), r.data(), inter.data(), 5);
    EXPECT_EQ(l, (V32{1, 3, -1}));
    EXPECT_EQ(r, (V32{2, 4, -1}));
    V32 back(5, 0);
    // Interleaving follows the same rule, so the fifth output keeps its 0.
    interleaveStereoInt32(back.data(), l.data(), r.data(), 5);
    EXPECT_EQ(back, (V32{1, 2, 3, 4, 0}));
    V32 dup{1, 2, 3, 0, 0, 0};
    // The output has twice the count and starts at the input. A plain forward pass would overwrite
    // the 2 at index 1 with the second 1 before reading it.
    duplicateSamplesInt32(dup.data(), dup.data(), 3);
    EXPECT_EQ(dup, (V32{1, 1, 2, 2, 3, 3}));
    V64 twice(4);
    const V64 src{8, 9};
    duplicateSamplesInt64(twice.data(), src.data(), 2);
    EXPECT_EQ(twice, (V64{8, 8, 9, 9}));
    V32 even(3);
    // The count is in output samples, so three outputs read indices 0, 2 and 4.
    takeEvenSamplesInt32(even.data(), dup.data(), 3);
    EXPECT_EQ(even, (V32{1, 2, 3}));
    V32 acc{10, 20};
    decimateAddInt32(acc.data(), inter.data(), 2, 1);
    EXPECT_EQ(acc, (V32{11, 22}));
    // A factor of 3 takes elements 0 and 3, and the count is again that of the outputs.
    decimateInt32(acc.data(), inter.data(), 2, 3);
    EXPECT_EQ(acc, (V32{1, 4}));
    decimateInt32(acc.data(), inter.data(), 2, 0); // a factor below 1 does nothing
    EXPECT_EQ(acc, (V32{1, 4}));
    V32 up(7, -1);
    const V32 one2{1, 2};
    // Samples are multiplied by the factor as well as spaced by it: 1 and 2 become 3 and 6, each
    // followed by two zeros. Six elements are written and the seventh is left.
    upsampleZeroStuffInt32(up.data(), one2.data(), 2, 3);
    EXPECT_EQ(up, (V32{3, 0, 0, 6, 0, 0, -1}));
}

TEST(ZeIntegerKernelsTest, GainsProductsMixesAndPowers)
{
    const V32 x{1, 2};
    V32 out(2);
    // The offset goes in before the factor: (1 + 3)·-2 = -8. The next kernel multiplies first and
    // takes its scalars in the opposite order: 1·-2 + 3 = 1.
    offsetScaleInt32(out.data(), x.data(), 2, 3, -2);
    EXPECT_EQ(out, (V32{-8, -10}));
    scaleOffsetInt32(out.data(), x.data(), 2, -2, 3);
    EXPECT_EQ(out, (V32{1, -1}));
    const V32 z{0, 10};
    offsetScaleClampInt32(out.data(), z.data(), 2, 0, 3, 0, 20);
    EXPECT_EQ(out, (V32{0, 20}));
    const V32 ones(8, 1), gains{2, 3};
    V32 blocks(8);
    // The last argument is a shift, so a block has 2^2 = 4 elements and element i uses gains[i >>
    // 2]. Eight elements need two gains.
    multiplyBlockGainsInt32(blocks.data(), ones.data(), gains.data(), 8, 2);
    EXPECT_EQ(blocks, (V32{2, 2, 2, 2, 3, 3, 3, 3}));
    // A shift of 31 sends each of these indices to gain 0, which is 2, so the products add 2 to
    // both halves.
    multiplyBlockGainsAddInt32(blocks.data(), ones.data(), gains.data(), 8, 40); // held to 31: gain 0 only
    EXPECT_EQ(blocks, (V32{4, 4, 4, 4, 5, 5, 5, 5}));
    const V32 a{7, -3}, b{2, 5};
    mixInt32(out.data(), a.data(), b.data(), 2, 1, -1);
    EXPECT_EQ(out, (V32{5, -8}));
    // 2048^3 = 2^33, whose low 32 bits are 0, while (-3)^3 stays in range.
    const V32 cubes{2048, -3};
    cubeInt32(out.data(), cubes.data(), 2);
    EXPECT_EQ(out, (V32{0, -27}));
    raiseToFourthInt32(out.data(), cubes.data(), 2);
    EXPECT_EQ(out[1], 81);
    const V64 c1{1}, c2{2}, c3{3};
    const int64_t* channels[3] = {c1.data(), c2.data(), c3.data()};
    V64 s(1);
    sumSquaresInt64(s.data(), channels, 3, 1);
    EXPECT_EQ(s[0], 14);
    const V32 d1{1}, d2{2}, d3{3};
    const int32_t* ch32[3] = {d1.data(), d2.data(), d3.data()};
    V32 s32(1);
    // The squares 1, 4 and 9 are summed over the first n channels and then scaled: 2·1, 2·(1 + 4),
    // 2·14. A channel count of 0 gives 5·1 = 5, the same as a count of 1 would.
    for (auto [n, gain, want] : {std::tuple{1, 2, 2}, {2, 2, 10}, {3, 2, 28}, {0, 5, 5}})
    {
        sumSquaresScaledInt32(s32.data(), ch32, n, 1, gain);
        EXPECT_EQ(s32[0], want) << n;
    }
    V32 o1(2), o2(2);
    multiplyToTwoInt32(o1.data(), o2.data(), a.data(), b.data(), 2);
    EXPECT_EQ(o1, (V32{14, -15}));
    EXPECT_EQ(o2, o1);
    addScaledToTwoInt32(o1.data(), o2.data(), a.data(), 2, 2);
    EXPECT_EQ(o1, (V32{28, -21}));
}

TEST(ZeIntegerKernelsTest, GainsAndMixesWrapLikeWideArithmetic)
{
    // Int32 results must be the low 32 bits of the exact products and sums; Int64 the low 64 bits.
    std::mt19937 rng(77);
    for (int round = 0; round < 20; ++round)
    {
        const V32 a = ZeRandomIntegers<int32_t>(rng, 37), b = ZeRandomIntegers<int32_t>(rng, 37);
        const V32 g = ZeRandomIntegers<int32_t>(rng, 2);
        const V64 a64 = ZeRandomIntegers<int64_t>(rng, 37), b64 = ZeRandomIntegers<int64_t>(rng, 37);
        const V64 g64 = ZeRandomIntegers<int64_t>(rng, 2);
        V32 out(37);
        V64 out64(37);
        mixInt32(out.data(), a.data(), b.data(), 37, g[0], g[1]);
        mixInt64(out64.data(), a64.data(), b64.data(), 37, g64[0], g64[1]);
        for (size_t i = 0; i < 37; ++i)
        {
            // If all four factors were INT32_MIN, the sum would be 2^62 + 2^62 = 2^63, one more
            // than int64 can hold, so the reference needs a wider type.
            const __int128 exact = __int128(a[i]) * g[0] + __int128(b[i]) * g[1];
            EXPECT_EQ(out[i], static_cast<int32_t>(static_cast<uint32_t>(exact))) << i;
            // Unsigned arithmetic avoids signed overflow in the reference. The arrays are
            // sign-extended and the gains zero-extended, which changes bits above the low 64 but
            // not the low 64 that are compared.
            const unsigned __int128 exact64 = static_cast<unsigned __int128>(a64[i]) * static_cast<uint64_t>(g64[0]) +
                                              static_cast<unsigned __int128>(b64[i]) * static_cast<uint64_t>(g64[1]);
            EXPECT_EQ(out64[i], static_cast<int64_t>(static_cast<uint64_t>(exact64))) << i;
        }
        V32 cubes(37);
        // A cube of int32 values is at most 2^93 in magnitude, so the reference forms it exactly
        // in 128 bits before cutting it down.
        cubeInt32(cubes.data(), a.data(), 37);
        for (size_t i = 0; i < 37; ++i)
            EXPECT_EQ(cubes[i], static_cast<int32_t>(static_cast<uint32_t>(__int128(a[i]) * a[i] * a[i])));
    }
}

// The sum of squares may write over one of its channels: every element still sums the squares of
// the channels as they were.
TEST(ZeIntegerKernelsTest, SumSquaresIntoOneOfItsChannels)
{
    // Trying each channel as the output matters because a kernel that sums one channel at a time
    // straight into the output would destroy a channel it had yet to read.
    for (int32_t channels = 2; channels <= 4; ++channels)
        for (int32_t into = 0; into < channels; ++into)
            for (const bool scaled : {false, true})
            {
                SCOPED_TRACE(testing::Message()
                             << channels << " channels, out is channel " << into << (scaled ? ", scaled" : ""));
                std::vector<V64> data;
                for (int32_t k = 0; k < channels; ++k)
                    data.push_back(V64{k + 1, -(k + 2), int64_t{3} << 31, 0, k * 7 - 5});
                // The expected values are worked out before the call, because the kernel
                // overwrites one of the channels they come from. The element 3·2^31 has the square
                // 9·2^62, which wraps to 2^62.
                V64 want(5);
                for (size_t i = 0; i < want.size(); ++i)
                {
                    uint64_t sum = 0; // wraps as the kernel does
                    for (const V64& c : data)
                        sum += static_cast<uint64_t>(c[i]) * static_cast<uint64_t>(c[i]);
                    want[i] = static_cast<int64_t>(scaled ? 3 * sum : sum);
                }
                std::vector<const int64_t*> inputs;
                for (const V64& c : data)
                    inputs.push_back(c.data());
                // This is the same pointer as inputs[into], so the output shares its memory with a
                // channel.
                int64_t* out = data[into].data();
                if (scaled)
                    sumSquaresScaledInt64(out, inputs.data(), channels, 5, 3);
                else
                    sumSquaresInt64(out, inputs.data(), channels, 5);
                EXPECT_EQ(data[into], want);
            }
    // The Int32 twin, its square wrapping: 46341^2 passes 2^31.
    V32 io{2, -3, 46341};
    const V32 ones{1, 1, 1};
    const int32_t* inputs[3] = {ones.data(), io.data(), ones.data()};
    // The middle channel is also the output: 1 + 4 + 1 = 6 and 1 + 9 + 1 = 11.
    sumSquaresInt32(io.data(), inputs, 3, 3);
    EXPECT_EQ(io, (V32{6, 11, static_cast<int32_t>(46341u * 46341u + 2u)}));
}

TEST(ZeIntegerKernelsTest, Utilities)
{
    V32 src{1, 2, 3}, dst(3);
    // The array to clear is the source itself, so each value must be copied before it is zeroed.
    copyAndClearInt32(dst.data(), src.data(), src.data(), 3);
    EXPECT_EQ(dst, (V32{1, 2, 3}));
    EXPECT_EQ(src, (V32{0, 0, 0}));
    V64 a{1, 2}, b{3, 4};
    swapArraysInt64(a.data(), b.data(), 0);
    EXPECT_EQ(a, (V64{1, 2}));
    // Swapping an array with itself must leave it unchanged; an exchange by exclusive-or would
    // turn it into zeros.
    swapArraysInt64(a.data(), a.data(), 2);
    EXPECT_EQ(a, (V64{1, 2}));
    swapArraysInt64(a.data(), b.data(), 2);
    EXPECT_EQ(a, (V64{3, 4}));
    const V32 m{1, 2, 3, 4}, n{5, 6, 7, 8}, identity{1, 0, 0, 1};
    V32 c(4);
    // Matrices are stored row by row: the first row gives 1·5 + 2·7 = 19 and 1·6 + 2·8 = 22.
    multiplySquareMatricesInt32(c.data(), m.data(), n.data(), 2);
    EXPECT_EQ(c, (V32{19, 22, 43, 50}));
    multiplySquareMatricesInt32(c.data(), m.data(), identity.data(), 2);
    EXPECT_EQ(c, m);
    const V32 big{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    multiplySquareMatricesInt32(c.data(), big.data(), big.data(), 2);
    EXPECT_EQ(c[0], 2); // 2·(2^31 - 1)^2 wraps to 2
    // With dimension 1 a single product remains, and (2^31 - 1)^2 wraps to 1.
    multiplySquareMatricesInt32(c.data(), big.data(), big.data(), 1);
    EXPECT_EQ(c[0], 1);
}

namespace
{
/// Arguments made from their types: pointers get seeded random buffers (4·count + 16 elements, or
/// count² + 16 for square matrices), arrays of channel pointers four channels; the int32 at
/// countPos is the count, those flagged in smallMask are 1..4 (factors, shifts, channels), every
/// other scalar random with the extremes mixed in.
struct ArgMaker
{
    std::mt19937& rng;
    int32_t count;
    int countPos;
    uint32_t smallMask;
    bool square;
    // Owns the memory behind the made pointers. Growing the outer vector moves the inner ones but
    // keeps their heap storage, so pointers handed out earlier stay valid; an inner vector must
    // not be resized once its pointer is out.
    std::vector<std::vector<int32_t>> buffers;
    std::vector<std::vector<const void*>> tables;

    void* Buffer(size_t elementSize)
    {
        const size_t n = static_cast<size_t>(count > 0 ? count : 0);
        // Four times the count covers factors up to 4, where an upsampler writes 4·n elements. The
        // 16 extra cover reads just past the count, as integrate needs, and still give real memory
        // when the count is zero or negative.
        const size_t elements = (square ? n * n : 4 * n) + 16;
        // Buffers are made of 4-byte words whatever the element type, and the added word makes up
        // for the division rounding down: 25 one-byte elements need 7 words, not 6.
        buffers.push_back(ZeRandomIntegers<int32_t>(rng, elements * elementSize / 4 + 1));
        return buffers.back().data();
    }
    template <class A> A Make(int pos)
    {
        if constexpr (std::is_pointer_v<A>)
        {
            using U = std::remove_cv_t<std::remove_pointer_t<A>>;
            if constexpr (std::is_pointer_v<U>)
            {
                // One table entry is made for each of four channels, so a channel count passed
                // along with the table must not exceed 4.
                tables.emplace_back();
                for (int k = 0; k < 4; ++k)
                    tables.back().push_back(Buffer(sizeof(std::remove_pointer_t<U>)));
                return reinterpret_cast<A>(tables.back().data());
            }
            else
                return static_cast<A>(Buffer(sizeof(U)));
        }
        else if constexpr (std::is_same_v<A, int32_t>)
        {
            // The count position is tested before the mask, so setting its bit as well would not
            // change the count.
            if (pos == countPos)
                return count;
            // The range 1..4 matches both the buffer size and the number of channels; a larger
            // factor would lead past the end of a buffer.
            if (smallMask >> pos & 1)
                return static_cast<int32_t>(1 + rng() % 4);
            return ZeRandomIntegers<int32_t>(rng, 1)[0];
        }
        else
            return ZeRandomIntegers<A>(rng, 1)[0];
    }
};

// Gives the position of the first parameter that is exactly int32_t, or -1 if there is none. The
// comma fold runs left to right, and a position already found is kept: for (int32_t*, const
// int32_t*, int32_t, int32_t) the result is 2.
template <class... A> constexpr int FirstInt32()
{
    int i = 0, found = -1;
    ((found < 0 && std::is_same_v<A, int32_t> ? found = i : 0, ++i), ...);
    return found;
}

template <class R, class... A, size_t... I>
ZeKernelBytes CallWithMadeArgs(R (*entry)(A...) noexcept, ArgMaker& maker, std::index_sequence<I...>)
{
    // The braces matter: they evaluate the pack from left to right, so arguments are drawn from
    // the generator in a fixed order. With parentheses the order would be unspecified.
    std::tuple<A...> args{maker.template Make<A>(static_cast<int>(I))...};
    ZeKernelBytes bytes;
    if constexpr (std::is_void_v<R>)
        std::apply(entry, args);
    else
        bytes.Add(std::apply(entry, args));
    // Recorded after the call, so this covers the outputs and also any unexpected write into an
    // input or past the count within a buffer.
    for (const auto& b : maker.buffers)
        bytes.Add(b);
    return bytes;
}

// The parameter list A is deduced from the kernel's type, so a new kernel needs no callback. A
// negative countPos means the first int32_t parameter is the count; kernels with another int32_t
// before it must name the position.
template <class R, class... A>
void ExpectSameOnEveryTierFromTypes(const ZeKernel<R(A...)>& kernel, uint32_t smallMask = 0, int countPos = -1,
                                    bool square = false)
{
    ZeExpectSameOnEveryTier(
        kernel,
        [&](auto entry, std::mt19937& rng, int32_t count)
        {
            // A new maker for each call keeps buffers of an earlier call out of the recorded
            // bytes.
            ArgMaker maker{rng, count, countPos >= 0 ? countPos : FirstInt32<A...>(), smallMask, square, {}, {}};
            return CallWithMadeArgs(entry, maker, std::index_sequence_for<A...>{});
        });
}

// Suits only kernels whose first int32_t is the count and whose other scalars can take any value,
// since it passes no mask and no position.
template <class... K> void ExpectAll(const K&... kernels)
{
    (ExpectSameOnEveryTierFromTypes(kernels), ...);
}
} // namespace

// Expands to two arguments, so ZE_BOTH(clamp) passes clampInt32 and clampInt64 to ExpectAll.
#define ZE_BOTH(name) name##Int32, name##Int64

TEST(ZeIntegerKernelsTest, SameOnEveryTier)
{
    ExpectAll(ZE_BOTH(hasValueAtLeast), ZE_BOTH(hasMagnitudeAtLeast), ZE_BOTH(findFirstAtLeast),
              ZE_BOTH(findFirstMagnitudeAtLeast), ZE_BOTH(findLastAtLeast), ZE_BOTH(findLastMagnitudeAtLeast),
              ZE_BOTH(minAbsDifference), ZE_BOTH(maxAbsDifference), ZE_BOTH(sumAbsProducts), ZE_BOTH(sumAbsDifferences),
              ZE_BOTH(sumAbsDifferencesFloored));
    ExpectAll(ZE_BOTH(negateInPlace), ZE_BOTH(negate), ZE_BOTH(complementInPlace), ZE_BOTH(complement),
              ZE_BOTH(flagNegative), ZE_BOTH(splitMagnitudeSign), ZE_BOTH(applySignFlags), ZE_BOTH(fillRampLimited),
              ZE_BOTH(fillRampUntil), ZE_BOTH(fillRampBounded), ZE_BOTH(fillRampBoundedUntil), ZE_BOTH(addRampInPlace),
              ZE_BOTH(subtractFromScalar));
    ExpectAll(ZE_BOTH(clamp), ZE_BOTH(clampSymmetric), ZE_BOTH(clampToLimits), ZE_BOTH(zeroBelow),
              ZE_BOTH(zeroNegative), ZE_BOTH(replaceSmall), ZE_BOTH(replaceSmallInPlace), ZE_BOTH(holdPeakMagnitude));
    ExpectAll(ZE_BOTH(integrate), ZE_BOTH(difference), ZE_BOTH(secondDifference), ZE_BOTH(deinterleaveStereo),
              ZE_BOTH(interleaveStereo), ZE_BOTH(duplicateSamples), ZE_BOTH(takeEvenSamples));
    // Bit 3 marks the factor, which follows out, in and count. An arbitrary factor would index
    // beyond the buffers. The three kernels share one type, so their addresses fit in one list.
    for (const auto* k : {&decimateInt32, &decimateAddInt32, &upsampleZeroStuffInt32})
        ExpectSameOnEveryTierFromTypes(*k, 1u << 3);
    for (const auto* k : {&decimateInt64, &decimateAddInt64, &upsampleZeroStuffInt64})
        ExpectSameOnEveryTierFromTypes(*k, 1u << 3);
    ExpectAll(ZE_BOTH(addScaled), ZE_BOTH(offsetScale), ZE_BOTH(offsetScaleClamp), ZE_BOTH(scaleOffset),
              ZE_BOTH(scaleToTwo), ZE_BOTH(addScaledToTwo), ZE_BOTH(multiplyToTwo), ZE_BOTH(addProductToTwo),
              ZE_BOTH(multiplyScaled), ZE_BOTH(multiplyScaledAdd), ZE_BOTH(mix), ZE_BOTH(mixInPlace), ZE_BOTH(mixAdd),
              ZE_BOTH(mixWithGainArrays), ZE_BOTH(mixWithGainArraysInPlace), ZE_BOTH(cube), ZE_BOTH(raiseToFourth));
    // The shift is parameter 4, after out, input, gains and count, and is drawn from 1..4 here.
    ExpectSameOnEveryTierFromTypes(multiplyBlockGainsInt32, 1u << 4);
    ExpectSameOnEveryTierFromTypes(multiplyBlockGainsAddInt64, 1u << 4);
    ExpectSameOnEveryTierFromTypes(multiplyBlockGainsInt64, 0); // any shift, held to 0..31
    ExpectSameOnEveryTierFromTypes(multiplyBlockGainsAddInt32, 0);
    // The channel count comes before the element count, so it is limited through bit 2 and the
    // element count is named as position 3. Left to the default, the channel count would be taken
    // for the count.
    for (const auto* k : {&sumSquaresInt32})
        ExpectSameOnEveryTierFromTypes(*k, 1u << 2, 3);
    ExpectSameOnEveryTierFromTypes(sumSquaresInt64, 1u << 2, 3);
    ExpectSameOnEveryTierFromTypes(sumSquaresScaledInt32, 1u << 2, 3);
    ExpectSameOnEveryTierFromTypes(sumSquaresScaledInt64, 1u << 2, 3);
    ExpectAll(ZE_BOTH(swapArrays), copyAndClearInt32);
    // An n by n matrix needs n² elements, which the usual 4·n + 16 no longer covers from n = 7,
    // where 49 exceeds 44; the last argument switches the buffer size.
    ExpectSameOnEveryTierFromTypes(multiplySquareMatricesInt32, 0, -1, true);
    ExpectSameOnEveryTierFromTypes(multiplySquareMatricesInt64, 0, -1, true);
}

#undef ZE_BOTH
