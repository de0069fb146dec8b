// Tests of the gain ramps, scaled accumulation and dual outputs, and of their tier agreement.
#include "kernels/ZeGainKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// Pins the gain kernels down with exact equality, so rounding belongs to what is checked. The
// first three tests call kernels directly on small arrays and fix the order of ramp updates, the
// empty-count results, the place where multiply-add is fused, and the behaviour when input and
// output share memory. The last test takes the kernels as objects and gives them to
// ZeExpectSameOnEveryTier with a callback that draws buffers from the supplied generator, calls
// the entry it receives and returns the resulting bytes for comparison.
TEST(ZeGainKernelsTest, RampsUseTheGainBeforeEachUpdate)
{
    const std::vector<float> ones(8, 1.0f);
    std::vector<float> out(8, -1.0f);
    // The elements get gains 0, 0.25, 0.5 and 0.75. The result 1.0 is the gain the fifth element
    // would have had, so a caller can pass it as the start of the next block. The four remaining
    // -1 values show that nothing past the count is written.
    EXPECT_EQ(applyGainRampFloat(out.data(), ones.data(), 4, 0.0, 0.25), 1.0);
    EXPECT_EQ(out, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, -1, -1, -1, -1}));

    // The start 0.9 is applied as given; the update gives 1.15, which is held to 1.
    EXPECT_EQ(applyGainRampClampedFloat(out.data(), ones.data(), 3, 0.9, 0.25), 1.0);
    EXPECT_EQ(out[0], 0.9f);
    EXPECT_EQ(out[1], 1.0f);
    // A start outside 0..1 is still used for the first element. The clamp acts on the update, and
    // the next step starts from the clamped value: -0.5, then -0.25 held to 0, then 0.25, with 0.5
    // returned.
    EXPECT_EQ(applyGainRampClampedFloat(out.data(), ones.data(), 3, -0.5, 0.25), 0.5);
    EXPECT_EQ(out[0], -0.5f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.25f);
    // A NaN step makes the updated gain NaN, and the clamp must turn that into 1.0. This depends
    // on how the clamp's comparisons are ordered, so rearranging them can change the result.
    EXPECT_EQ(applyGainRampClampedFloat(out.data(), ones.data(), 1, 0.5, NAN), 1.0);

    // Gains are 1, 0.5, 0.25, 0.125 and 0.0625; the result is 0.5^5 = 0.03125. Powers of two keep
    // each step exact.
    EXPECT_EQ(applyGainGeometricFloat(out.data(), ones.data(), 5, 1.0, 0.5), std::pow(0.5, 5));
    EXPECT_EQ(out[4], 0.0625f);
    // With nothing to process, the start gain comes back unchanged. A negative count counts as
    // empty, and the null arrays must then not be read.
    EXPECT_EQ(applyGainRampFloat(out.data(), ones.data(), 0, 0.3, 1.0), 0.3);
    EXPECT_EQ(applyGainGeometricDouble(nullptr, nullptr, -4, 0.7, 1.0), 0.7);

    std::vector<float> data{10, 20, 30};
    addRampInPlaceFloat(data.data(), 3, 1.0f, 1.0f);
    EXPECT_EQ(data, (std::vector<float>{11, 22, 33}));
    // Input and output are the same array: 1 - 11 = -10, 1 - 22 = -21, 1 - 33 = -32.
    subtractFromScalarFloat(data.data(), data.data(), 3, 1.0f);
    EXPECT_EQ(data, (std::vector<float>{-10, -21, -32}));
}

TEST(ZeGainKernelsTest, DualOutputsFuseOnlyAfterTheWholeVectors)
{
    // 0.1f·3 rounded then added differs from the fused form for this accumulator value.
    const float x = 0.1f, gain = 3.0f, start = -0.3f;
    const float unfused = gain * x + start;
    const float fused = std::fma(gain, x, start);
    // If both forms gave the same value, as when the compiler contracts the expression above into
    // a fused one, the loop below could not tell them apart, so the test stops here.
    ASSERT_NE(unfused, fused);
    // Nine elements make one group of eight plus a single element left over, which is the smallest
    // count that shows both roundings after a full group.
    std::vector<float> in(9, x), acc1(9, start), acc2(9, start);
    addScaledToTwoFloat(acc1.data(), acc2.data(), in.data(), 9, gain);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(acc1[i], i < 8 ? unfused : fused) << i;
        EXPECT_EQ(acc2[i], acc1[i]) << i;
    }
    std::vector<float> acc(9, start);
    // The single-output kernel fuses at each of the nine positions, so it does not match the dual
    // form bit for bit and one cannot replace the other.
    addScaledFloat(acc.data(), in.data(), 9, gain);
    EXPECT_EQ(acc, std::vector<float>(9, fused));

    std::vector<float> out1(5), out2(5), src{1, 2, 3, 4, 5};
    // The first output overwrites the input. The second must still hold twice the original value:
    // 1 gives 2 in both, where reading src again after the write would give 4.
    scaleToTwoFloat(src.data(), out2.data(), src.data(), 5, 2.0f);
    EXPECT_EQ(src, (std::vector<float>{2, 4, 6, 8, 10}));
    EXPECT_EQ(out2, src);
}

TEST(ZeGainKernelsTest, DualAccumulatorsTakeAnInputThatIsOneOfThem)
{
    // An input that is also one of the accumulators gives what a separate copy of it gives: the
    // second accumulator receives the input as it was, not the first accumulator's new value. The
    // counts reach the elements after the whole vectors, where the sums are fused.
    enum class Alias
    {
        First,
        Second
    };
    // The first argument serves to choose the element type T; its value is not used. Each callable
    // gets the same five parameters and ignores the second factor if its kernel takes none.
    const auto check = [](auto zero, auto run)
    {
        using T = decltype(zero);
        for (int32_t n : {1, 3, 4, 7, 9, 13})
            for (Alias alias : {Alias::First, Alias::Second})
            {
                SCOPED_TRACE(testing::Message() << "count " << n << (alias == Alias::First ? ", first" : ", second"));
                std::vector<T> acc1(n), acc2(n), other(n);
                for (int32_t i = 0; i < n; ++i)
                {
                    // The two accumulators differ at each index, so mixing them up shows.
                    // Multiples of 0.1 mostly have no exact binary form, which makes the products
                    // sensitive to rounding.
                    acc1[i] = T(0.25) + T(i);
                    acc2[i] = T(-3) + T(0.5) * T(i);
                    other[i] = T(0.1) * T(i + 1);
                }
                std::vector<T> expect1 = acc1, expect2 = acc2;
                // The copy is taken before either run, so the reference run reads an input that
                // its own writes cannot change.
                const std::vector<T> input = alias == Alias::First ? acc1 : acc2;
                run(expect1.data(), expect2.data(), input.data(), other.data(), n);
                // With the first accumulator as input and gain 0.37, element 0 of the second must
                // become -3 + 0.37·0.25 = -2.9075, not a sum built on the first one's new value
                // 0.3425.
                T* same = alias == Alias::First ? acc1.data() : acc2.data();
                run(acc1.data(), acc2.data(), same, other.data(), n);
                EXPECT_EQ(acc1, expect1);
                EXPECT_EQ(acc2, expect2);
            }
    };
    check(0.0f, [](float* a1, float* a2, const float* in, const float*, int32_t n)
          { addScaledToTwoFloat(a1, a2, in, n, 0.37f); });
    check(0.0, [](double* a1, double* a2, const double* in, const double*, int32_t n)
          { addScaledToTwoDouble(a1, a2, in, n, 0.37); });
    check(0.0f, [](float* a1, float* a2, const float* in, const float* b, int32_t n)
          { addProductToTwoFloat(a1, a2, in, b, n); });
    // The same kernel with the factors exchanged, so that the shared array is also tried as the
    // second factor.
    check(0.0f, [](float* a1, float* a2, const float* in, const float* b, int32_t n)
          { addProductToTwoFloat(a1, a2, b, in, n); });
    check(0.0, [](double* a1, double* a2, const double* in, const double* b, int32_t n)
          { addProductToTwoDouble(a1, a2, in, b, n); });
}

TEST(ZeGainKernelsTest, EveryTierComputesTheSameBits)
{
    // acc/out arrays, then the inputs, all from the seed; returns every array and the result.
    const auto check = [](const auto& kernel, auto call)
    {
        ZeExpectSameOnEveryTier(kernel,
                                [&](auto e, std::mt19937& r, int32_t n)
                                {
                                    // Accumulating kernels read a and b before writing them, so
                                    // both need defined contents. The draws must not depend on the
                                    // entry e, or the tiers would be given different data.
                                    std::vector<float> a = ZeKernelBuffer<float>(r, n), b = ZeKernelBuffer<float>(r, n);
                                    const std::vector<float> x = ZeKernelBuffer<float>(r, n),
                                                             y = ZeKernelBuffer<float>(r, n);
                                    const std::vector<double> s = ZeRandomValues<double>(r, 4, 1.5);
                                    ZeKernelBytes bytes;
                                    // The call has to come before a and b are added, since it
                                    // writes them. Both are added even for kernels with one
                                    // output, so a stray write into b shows as well.
                                    bytes.Add(call(e, a.data(), b.data(), x.data(), y.data(), n, s.data()));
                                    bytes.Add(a);
                                    bytes.Add(b);
                                    return bytes;
                                });
    };
    using D = const double*;
    check(applyGainRampFloat, [](auto e, float* a, float*, const float* x, const float*, int32_t n, D s)
          { return e(a, x, n, s[0], s[1]); });
    check(applyGainRampClampedFloat, [](auto e, float* a, float*, const float* x, const float*, int32_t n, D s)
          { return e(a, x, n, s[0], s[1]); });
    check(applyGainGeometricFloat, [](auto e, float* a, float*, const float* x, const float*, int32_t n, D s)
          { return e(a, x, n, s[0], s[1]); });
    // This kernel has no result to compare, so the callable returns a constant and the arrays
    // carry the whole comparison.
    check(addGainRampFloat,
          [](auto e, float* a, float*, const float* x, const float*, int32_t n, D s)
          {
              e(a, x, n, s[0], s[1]);
              return 0;
          });
    check(addScaledFloat,
          [](auto e, float* a, float*, const float* x, const float*, int32_t n, D s)
          {
              e(a, x, n, static_cast<float>(s[0]));
              return 0;
          });
    check(scaleOffsetRampFloat,
          [](auto e, float* a, float*, const float* x, const float*, int32_t n, D s)
          {
              e(a, x, n, s[0], s[1], s[2], s[3]);
              return 0;
          });
    check(addRampInPlaceFloat,
          [](auto e, float* a, float*, const float*, const float*, int32_t n, D s)
          {
              e(a, n, static_cast<float>(s[0]), static_cast<float>(s[1]));
              return 0;
          });
    check(subtractFromScalarFloat,
          [](auto e, float* a, float*, const float* x, const float*, int32_t n, D s)
          {
              e(a, x, n, static_cast<float>(s[0]));
              return 0;
          });
    check(scaleToTwoFloat,
          [](auto e, float* a, float* b, const float* x, const float*, int32_t n, D s)
          {
              e(a, b, x, n, static_cast<float>(s[0]));
              return 0;
          });
    check(addScaledToTwoFloat,
          [](auto e, float* a, float* b, const float* x, const float*, int32_t n, D s)
          {
              e(a, b, x, n, static_cast<float>(s[0]));
              return 0;
          });
    check(multiplyToTwoFloat,
          [](auto e, float* a, float* b, const float* x, const float* y, int32_t n, D)
          {
              e(a, b, x, y, n);
              return 0;
          });
    check(addProductToTwoFloat,
          [](auto e, float* a, float* b, const float* x, const float* y, int32_t n, D)
          {
              e(a, b, x, y, n);
              return 0;
          });
    // The helper above builds float arrays, so the double kernel draws its own; it takes no
    // scalars and returns nothing.
    ZeExpectSameOnEveryTier(addProductToTwoDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<double> a = ZeKernelBuffer<double>(r, n), b = ZeKernelBuffer<double>(r, n);
                                const std::vector<double> x = ZeKernelBuffer<double>(r, n),
                                                          y = ZeKernelBuffer<double>(r, n);
                                e(a.data(), b.data(), x.data(), y.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(a);
                                bytes.Add(b);
                                return bytes;
                            });
}
