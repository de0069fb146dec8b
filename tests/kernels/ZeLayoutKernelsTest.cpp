// Tests of the running sums, layout moves, resamplers and array utilities: worked cases, block
// continuation, a slow reference on seeded random inputs, and tier agreement.
#include "kernels/ZeLayoutKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

TEST(ZeLayoutKernelsTest, RunningSumCases)
{
    const float increments[] = {9, 1, 2, 3};
    std::vector<float> out(3);
    // The first output is the starting value and the first increment, 9, is not used: 1, then 1 +
    // 1 = 2, then 2 + 2 = 4. The result 4 + 3 = 7 is the start for a following block, so n outputs
    // need n + 1 increments.
    EXPECT_EQ(integrateFloat(out.data(), increments, 3, 1.0f), 7.0f);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 4}));
    // With no elements the starting value comes back unchanged, which lets a caller chain empty
    // blocks.
    EXPECT_EQ(integrateFloat(out.data(), increments, 0, 1.5f), 1.5f);
    const float in[] = {1, 3, 6};
    // Each output is the input minus the one before it, and the last argument stands in for the
    // input before the first. The return value is the last input, here 6, to be passed to the next
    // block.
    EXPECT_EQ(differenceFloat(out.data(), in, 3, 0.0f), 6.0f);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3}));
    const float ten[] = {10};
    EXPECT_EQ(differenceFloat(out.data(), ten, 1, 6.0f), 10.0f);
    EXPECT_EQ(out[0], 4.0f);
    // A negative count returns the carried value without touching either array, so null pointers
    // are acceptable here.
    EXPECT_EQ(differenceDouble(nullptr, nullptr, -2, 2.5), 2.5);
    float pv = 0, pd = 0;
    // The first differences are 1, 2, 3 and their differences from a zero start are 1, 1, 1.
    // Afterwards pv holds the last input, 6, and pd the last first difference, 3.
    secondDifferenceFloat(out.data(), in, 3, &pv, &pd);
    EXPECT_EQ(out, (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(pv, 6.0f);
    EXPECT_EQ(pd, 3.0f);
    // An empty block must leave both state values alone, or the block after it would start from
    // the wrong history.
    secondDifferenceFloat(out.data(), in, 0, &pv, &pd);
    EXPECT_EQ(pv, 6.0f);
    EXPECT_EQ(pd, 3.0f);
}

// Blocks carrying their state give the output of one call; in place gives the same as separate arrays.
TEST(ZeLayoutKernelsTest, BlocksContinueExactly)
{
    std::mt19937 rng(12);
    const std::vector<double> in = ZeRandomValues<double>(rng, 101, 3.0);
    std::vector<double> whole(101), blocks(101), inPlace = in;
    // Three copies of the same nonzero starting state, one for each run, because every call
    // overwrites the pair it is given. Starting away from zero shows that the state is really
    // used.
    double pv = 0.5, pd = -0.25, pvb = 0.5, pdb = -0.25, pvi = 0.5, pdi = -0.25;
    secondDifferenceDouble(whole.data(), in.data(), 101, &pv, &pd);
    for (int32_t at : {0, 7, 40})
    {
        // The blocks hold 7, 33 and 61 elements and together cover all 101 without a gap; uneven
        // sizes put the joins at places that are not multiples of a vector width.
        const int32_t n = at == 40 ? 61 : (at == 0 ? 7 : 33);
        secondDifferenceDouble(blocks.data() + at, in.data() + at, n, &pvb, &pdb);
    }
    secondDifferenceDouble(inPlace.data(), inPlace.data(), 101, &pvi, &pdi);
    ZeKernelBytes a, b, c;
    a.Add(whole), b.Add(blocks), c.Add(inPlace);
    EXPECT_EQ(a.Bytes(), b.Bytes());
    EXPECT_EQ(a.Bytes(), c.Bytes());
    // One more increment than outputs, since the last return value includes incs[101].
    std::vector<float> incs(102), out(101), outb(101);
    for (size_t i = 0; i < incs.size(); ++i)
        incs[i] = static_cast<float>(i % 7) * 0.1f;
    const float end = integrateFloat(out.data(), incs.data(), 101, 0.5f);
    const float mid = integrateFloat(outb.data(), incs.data(), 50, 0.5f);
    // The second block starts at incs[50], which it skips as its first increment because mid
    // already includes it. Passing incs.data() + 51 would lose one increment and shift every later
    // sum.
    EXPECT_EQ(integrateFloat(outb.data() + 50, incs.data() + 50, 51, mid), end);
    EXPECT_EQ(out, outb);
}

TEST(ZeLayoutKernelsTest, InterleavingAndResamplingCases)
{
    const float inter[] = {1, 2, 3, 4, 5};
    std::vector<float> left(3, -1), right(3, -1);
    // The count is in interleaved samples, not pairs. Five samples make two pairs; the odd fifth
    // is dropped and the third element of each channel keeps its -1.
    deinterleaveStereoFloat(left.data(), right.data(), inter, 5);
    EXPECT_EQ(left, (std::vector<float>{1, 3, -1}));
    EXPECT_EQ(right, (std::vector<float>{2, 4, -1}));
    std::vector<float> back(5, 9);
    // The same rule applies on the way back: four samples are written and the fifth keeps its 9.
    interleaveStereoFloat(back.data(), left.data(), right.data(), 5);
    EXPECT_EQ(back, (std::vector<float>{1, 2, 3, 4, 9}));
    std::vector<float> dup{1, 2, 0, 0};
    // Here the count is of input samples, so the array must hold twice as many. In place, the
    // second copy of 1 lands on the slot that holds the input 2, so that input has to be read
    // before it is overwritten.
    duplicateSamplesFloat(dup.data(), dup.data(), 2);
    EXPECT_EQ(dup, (std::vector<float>{1, 1, 2, 2}));
    std::vector<float> even{0, 1, 2, 3, 4, 5};
    // The count is of outputs. Elements 0, 2 and 4 move to the front, and everything from index 3
    // on stays as it was.
    takeEvenSamplesFloat(even.data(), even.data(), 3);
    EXPECT_EQ(even, (std::vector<float>{0, 2, 4, 3, 4, 5}));
    const float seven[] = {0, 1, 2, 3, 4, 5, 6};
    std::vector<float> dec(3);
    // Takes three outputs at a step of 3. The last read is at (3 - 1) * 3 = 6, the final element
    // of the array, so the input need not extend to a full 9 elements.
    decimateFloat(dec.data(), seven, 3, 3);
    EXPECT_EQ(dec, (std::vector<float>{0, 3, 6}));
    decimateFloat(dec.data(), seven, 3, 1);
    EXPECT_EQ(dec, (std::vector<float>{0, 1, 2}));
    std::vector<float> acc{1, 1, 1};
    decimateAddFloat(acc.data(), seven, 3, 1);
    EXPECT_EQ(acc, (std::vector<float>{1, 2, 3}));
    const float twoIn[] = {1, 2};
    std::vector<float> stuffed(6, 7);
    // Each input is multiplied by the factor before the zeros follow it, so 1 becomes 3, 0, 0 and
    // the average of the signal is kept.
    upsampleZeroStuffFloat(stuffed.data(), twoIn, 2, 3);
    EXPECT_EQ(stuffed, (std::vector<float>{3, 0, 0, 6, 0, 0}));
    float state = 0;
    std::vector<float> up(3);
    const float three[] = {3}, zero[] = {0};
    // The ramp runs from the previous input, held in state, and reaches the new input on the last
    // of the three outputs: 0 to 3 gives 1, 2, 3. The state then becomes 3, so the next call ramps
    // down through 2, 1, 0.
    upsampleLinearFloat(up.data(), three, 1, 3, &state);
    EXPECT_EQ(up, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(state, 3.0f);
    upsampleLinearFloat(up.data(), zero, 1, 3, &state);
    EXPECT_EQ(up, (std::vector<float>{2, 1, 0}));
    state = 5;
    // With a factor of 1 the samples are copied and the state is left alone, so it stays 5 rather
    // than becoming the last input.
    upsampleLinearFloat(up.data(), three, 1, 1, &state);
    EXPECT_EQ(up[0], 3.0f);
    EXPECT_EQ(state, 5.0f);
    upsampleLinearFloat(up.data(), twoIn, 0, 3, &state);
    EXPECT_EQ(state, 5.0f);
    up.assign(3, 8);
    // A factor of 0 writes no output yet still moves the state on to the last input, 2. This
    // differs from an empty input, which leaves the state as it was.
    upsampleLinearFloat(up.data(), twoIn, 2, 0, &state);
    EXPECT_EQ(state, 2.0f);
    EXPECT_EQ(up, std::vector<float>(3, 8));
}

// The linear upsampler against the documented double formula on random inputs and factors.
TEST(ZeLayoutKernelsTest, UpsampleLinearMatchesSlowReference)
{
    std::mt19937 rng(21);
    for (int32_t factor : {2, 3, 8, 17})
    {
        const std::vector<float> in = ZeRandomValues<float>(rng, 40);
        std::vector<float> out(40 * factor);
        float state = 0.25f;
        upsampleLinearFloat(out.data(), in.data(), 40, factor, &state);
        // Must equal the state given to the kernel, since it is the previous sample for the first
        // ramp.
        double p = 0.25;
        for (int i = 0; i < 40; ++i)
        {
            for (int k = 0; k < factor; ++k)
            {
                // The weight of the previous sample falls to 0 at the last step: for a factor of 3
                // it is about 2/3, 1/3, 0. It is formed by multiplying with the reciprocal,
                // because dividing directly can differ in the last bit and the comparison below is
                // bit for bit.
                const double wPrev = (factor - 1 - k) * (1.0 / factor);
                // The sum is made in double and narrowed once at the end; working in float would
                // round at other places and give other bits.
                const float r = static_cast<float>(std::fma(double(in[i]), 1.0 - wPrev, p * wPrev));
                const float o = out[i * factor + k];
                // Comparing bits also tells -0 from +0. A NaN is accepted with any payload, as
                // long as both sides are NaN.
                EXPECT_TRUE(std::bit_cast<uint32_t>(o) == std::bit_cast<uint32_t>(r) ||
                            (std::isnan(o) && std::isnan(r)));
            }
            p = in[i];
        }
        EXPECT_TRUE(std::bit_cast<uint32_t>(state) == std::bit_cast<uint32_t>(in[39]));
    }
}

TEST(ZeLayoutKernelsTest, UtilityCases)
{
    // A NaN whose quiet bit is clear. Arithmetic on it would set that bit and change the pattern,
    // so finding the same bits after the swap shows that the values were moved untouched.
    const double payload = std::bit_cast<double>(0x7FF4000000000ABCull);
    std::vector<double> a{payload, -0.0, 1}, b{2, 3, 4};
    swapArraysDouble(a.data(), b.data(), 3);
    EXPECT_EQ(std::bit_cast<uint64_t>(b[0]), 0x7FF4000000000ABCull);
    EXPECT_TRUE(std::signbit(b[1]));
    EXPECT_EQ(a, (std::vector<double>{2, 3, 4}));
    // Both arguments are the same array, which must come out unchanged.
    swapArraysDouble(a.data(), a.data(), 3);
    EXPECT_EQ(a, (std::vector<double>{2, 3, 4}));
    swapArraysDouble(a.data(), b.data(), 0);
    EXPECT_EQ(a, (std::vector<double>{2, 3, 4}));
    float c = 0;
    const float a1 = 3, b1 = -2;
    multiplySquareMatricesFloat(&c, &a1, &b1, 1);
    EXPECT_EQ(c, -6.0f);
    std::mt19937 rng(2);
    const std::vector<float> m = ZeRandomValues<float>(rng, 25, 3.0f), n = ZeRandomValues<float>(rng, 25, 3.0f);
    std::vector<float> identity(25, 0.0f), product(25);
    for (int i = 0; i < 5; ++i)
        identity[i * 6] = 1;
    // Infinity or NaN times the identity's zeros is NaN and would spread along its row, so such
    // entries are replaced by 1 before the identity check. The product after it uses the
    // unfiltered matrices.
    std::vector<float> finite = m;
    for (float& v : finite)
        v = std::isfinite(v) ? v : 1.0f;
    multiplySquareMatricesFloat(product.data(), finite.data(), identity.data(), 5);
    EXPECT_EQ(product, finite);
    multiplySquareMatricesFloat(product.data(), m.data(), n.data(), 5);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
        {
            float s = 0;
            // The terms are added from k = 0 upward starting at zero. Float addition depends on
            // order, so the kernel has to add in the same order to match these bits.
            for (int k = 0; k < 5; ++k)
                s += m[i * 5 + k] * n[k * 5 + j];
            const float o = product[i * 5 + j];
            EXPECT_TRUE(std::bit_cast<uint32_t>(o) == std::bit_cast<uint32_t>(s) || (std::isnan(o) && std::isnan(s)));
        }
    std::vector<float> ones(1024, 1.0f), w(1024);
    // Element i is scaled by the ratio to the power i, so the first element is always multiplied
    // by 1. With a ratio of 0 that still holds, and the rest become 0.
    multiplyGeometricFloat(w.data(), ones.data(), 4, 0.5);
    EXPECT_EQ(std::vector<float>(w.begin(), w.begin() + 4), (std::vector<float>{1, 0.5f, 0.25f, 0.125f}));
    multiplyGeometricFloat(w.data(), ones.data(), 3, 0.0);
    EXPECT_EQ(std::vector<float>(w.begin(), w.begin() + 3), (std::vector<float>{1, 0, 0}));
    multiplyGeometricFloat(ones.data(), ones.data(), 1024, 0.999);
    double p = 1;
    // The last of 1024 elements is scaled by the 1023rd power, hence 1023 multiplications. The
    // power is kept in double and narrowed only at the end; a running power in float would gather
    // rounding error over that many steps.
    for (int i = 0; i < 1023; ++i)
        p *= 0.999;
    EXPECT_EQ(ones[1023], static_cast<float>(p));
    // A fixed value as a second check, in case the loop above and the kernel went wrong in the
    // same way.
    EXPECT_NEAR(ones[1023], 0.35933, 1e-5);
}

TEST(ZeLayoutKernelsTest, EveryTierComputesTheSameBits)
{
    ZeExpectSameOnEveryTier(integrateFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                // One extra input, because the kernel reads the increment after
                                // the last output for its return value.
                                auto in = ZeKernelBuffer<float>(r, n + 1), out = ZeKernelBuffer<float>(r, n);
                                ZeKernelBytes bytes;
                                // The return value is recorded along with the array, since it
                                // carries the sum into the next block and must match on every tier
                                // too.
                                bytes.Add(e(out.data(), in.data(), n, 0.5f));
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(differenceDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<double>(r, n), out = ZeKernelBuffer<double>(r, n);
                                ZeKernelBytes bytes;
                                bytes.Add(e(out.data(), in.data(), n, 0.5));
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(secondDifferenceFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<float>(r, n), out = ZeKernelBuffer<float>(r, n);
                                // Nonzero starting state, so that the first two outputs depend on
                                // it; both values are recorded after the call as well.
                                float pv = 0.25f, pd = 1;
                                e(out.data(), in.data(), n, &pv, &pd);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                bytes.Add(pv);
                                bytes.Add(pd);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(deinterleaveStereoDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<double>(r, n), left = ZeKernelBuffer<double>(r, n),
                                     right = ZeKernelBuffer<double>(r, n);
                                e(left.data(), right.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                // Each channel buffer is longer than the half that gets written,
                                // so elements past the end of the output are compared too.
                                bytes.AddRaw(left);
                                bytes.AddRaw(right);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(interleaveStereoFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto out = ZeKernelBuffer<float>(r, n), left = ZeKernelBuffer<float>(r, n),
                                     right = ZeKernelBuffer<float>(r, n);
                                e(out.data(), left.data(), right.data(), n);
                                ZeKernelBytes bytes;
                                bytes.AddRaw(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(duplicateSamplesFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                // The input has room for twice the count because the second call
                                // expands it in place. The count is clamped at zero first, as it
                                // can be negative.
                                auto in = ZeKernelBuffer<float>(r, 2 * std::max(n, 0)),
                                     out = ZeKernelBuffer<float>(r, 2 * std::max(n, 0));
                                e(out.data(), in.data(), n);
                                // Runs after the call with separate arrays, since it overwrites
                                // the input that call reads.
                                e(in.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.AddRaw(out);
                                bytes.AddRaw(in);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(takeEvenSamplesDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<double>(r, 2 * std::max(n, 0)),
                                     out = ZeKernelBuffer<double>(r, n);
                                e(out.data(), in.data(), n);
                                ZeKernelBytes bytes;
                                bytes.AddRaw(out);
                                return bytes;
                            });
    // A factor of 1 is plain copying, or plain adding for the accumulating kernel; 2 and 5 give an
    // even and an odd stride.
    for (int32_t factor : {1, 2, 5})
    {
        const int32_t f = factor;
        ZeExpectSameOnEveryTier(decimateFloat,
                                [f](auto e, std::mt19937& r, int32_t n)
                                {
                                    auto in = ZeKernelBuffer<float>(r, std::max(n, 0) * f),
                                         out = ZeKernelBuffer<float>(r, n);
                                    e(out.data(), in.data(), n, f);
                                    ZeKernelBytes bytes;
                                    bytes.AddRaw(out);
                                    return bytes;
                                });
        ZeExpectSameOnEveryTier(decimateAddDouble,
                                [f](auto e, std::mt19937& r, int32_t n)
                                {
                                    // The accumulator's starting contents are part of the result,
                                    // so they come from the generator like the input.
                                    auto in = ZeKernelBuffer<double>(r, std::max(n, 0) * f),
                                         acc = ZeKernelBuffer<double>(r, n);
                                    e(acc.data(), in.data(), n, f);
                                    ZeKernelBytes bytes;
                                    bytes.Add(acc);
                                    return bytes;
                                });
        ZeExpectSameOnEveryTier(upsampleZeroStuffFloat,
                                [f](auto e, std::mt19937& r, int32_t n)
                                {
                                    auto in = ZeKernelBuffer<float>(r, n),
                                         out = ZeKernelBuffer<float>(r, std::max(n, 0) * f);
                                    e(out.data(), in.data(), n, f);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    return bytes;
                                });
        ZeExpectSameOnEveryTier(upsampleLinearDouble,
                                [f](auto e, std::mt19937& r, int32_t n)
                                {
                                    auto in = ZeKernelBuffer<double>(r, n),
                                         out = ZeKernelBuffer<double>(r, std::max(n, 0) * f);
                                    double state = 0.75;
                                    e(out.data(), in.data(), n, f, &state);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    // The state is recorded even for empty blocks and a factor of
                                    // 1, where it should keep its starting value.
                                    bytes.Add(state);
                                    return bytes;
                                });
    }
    ZeExpectSameOnEveryTier(swapArraysFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto a = ZeKernelBuffer<float>(r, n), b = ZeKernelBuffer<float>(r, n);
                                e(a.data(), b.data(), n);
                                ZeKernelBytes bytes;
                                bytes.AddRaw(a);
                                bytes.AddRaw(b);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(multiplySquareMatricesDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                const int32_t side = n % 13; // small matrices, negative sides included
                                // Clamped because squaring would hide the sign: a side of -3 would
                                // give 9 cells. The remainder takes the sign of n, so sides run
                                // from -12 to 12, and a count of 13 gives an empty matrix.
                                const int32_t cells = side > 0 ? side * side : 0;
                                auto a = ZeKernelBuffer<double>(r, cells), b = ZeKernelBuffer<double>(r, cells),
                                     c = ZeKernelBuffer<double>(r, cells);
                                e(c.data(), a.data(), b.data(), side);
                                ZeKernelBytes bytes;
                                bytes.Add(c);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(multiplyGeometricFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                auto in = ZeKernelBuffer<float>(r, n), out = ZeKernelBuffer<float>(r, n);
                                e(out.data(), in.data(), n, 0.97);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
}
