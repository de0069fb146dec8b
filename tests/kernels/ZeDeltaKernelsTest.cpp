// Tests of the delta coding kernels: worked arrays, wrap-around, round trips and tier agreement.
#include "kernels/ZeDeltaKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// Pins the delta kernels to exact integer results and then to each other across tiers. Encoding
// works in place: each element has the element a given distance before it subtracted, and the
// first ones stay as they are. Decoding adds up the differences from a starting value and returns
// the last sum, which seeds the next call, so a stream can be decoded in blocks if they run in
// order. The worked arrays fix the arithmetic, the round trip checks that the sum carries over,
// and two helper templates run each kernel over random buffers for the tier comparison.
TEST(ZeDeltaKernelsTest, WorkedArrays)
{
    std::vector<int16_t> v = {1, 3, 6, 10};
    encodeDeltaInt16(v.data(), 4, 1);
    EXPECT_EQ(v, (std::vector<int16_t>{1, 2, 3, 4}));
    std::vector<int16_t> back(4);
    EXPECT_EQ(decodeDeltaInt16(back.data(), v.data(), 4, 0), 10);
    EXPECT_EQ(back, (std::vector<int16_t>{1, 3, 6, 10}));

    std::vector<int32_t> stereo = {10, 20, 11, 22, 13, 25};
    encodeDeltaInt32(stereo.data(), 6, 2);
    EXPECT_EQ(stereo, (std::vector<int32_t>{10, 20, 1, 2, 2, 3}));

    // The count need not be a multiple of the distance: the seventh element still pairs with the
    // one three back, 1 - 9 = -8.
    std::vector<int32_t> three = {5, 6, 7, 9, 9, 9, 1};
    encodeDeltaInt32(three.data(), 7, 3);
    EXPECT_EQ(three, (std::vector<int32_t>{5, 6, 7, 4, 3, 2, -8}));

    // A distance that reaches the count, or a negative one, leaves the data alone, while distance
    // 0 subtracts each element from itself and gives zeros.
    std::vector<int16_t> same = {4, 5};
    encodeDeltaInt16(same.data(), 2, 2);
    EXPECT_EQ(same, (std::vector<int16_t>{4, 5}));
    encodeDeltaInt16(same.data(), 2, -1);
    EXPECT_EQ(same, (std::vector<int16_t>{4, 5}));
    encodeDeltaInt16(same.data(), 2, 0);
    EXPECT_EQ(same, (std::vector<int16_t>{0, 0}));

    const int16_t one = 1;
    int16_t wrapped = 0;
    // The sum wraps in the element's width: 32767 + 1 becomes -32768.
    EXPECT_EQ(decodeDeltaInt16(&wrapped, &one, 1, 32767), -32768);
    EXPECT_EQ(wrapped, -32768);
    EXPECT_EQ(decodeDeltaInt32(nullptr, nullptr, 0, 77), 77);

    // The sum wraps as an integer before scaling: 16384 / 32768 is 0.5, then 32768 wraps to -32768
    // and gives -1.0.
    const std::vector<int16_t> halves = {16384, 16384};
    std::vector<float> f(2);
    EXPECT_EQ(decodeDeltaInt16ToFloat(f.data(), halves.data(), 2, 0, std::ldexp(1.0f, -15)), -32768);
    EXPECT_EQ(f, (std::vector<float>{0.5f, -1.0f}));

    // The returned sum stays an exact integer while the floats round: INT32_MAX becomes 2^31, and
    // the wrapped INT32_MIN + 1 becomes -2^31.
    const std::vector<int32_t> big = {INT32_MAX, 2};
    EXPECT_EQ(decodeDeltaInt32ToFloat(f.data(), big.data(), 2, 0, 1.0f), INT32_MIN + 1);
    EXPECT_EQ(f, (std::vector<float>{2147483648.0f, -2147483648.0f}));
}

TEST(ZeDeltaKernelsTest, BlockByBlockRoundTrip)
{
    std::mt19937 rng(5);
    std::vector<int32_t> samples = ZeRandomIntegers<int32_t>(rng, 300);
    std::vector<int32_t> coded = samples;
    encodeDeltaInt32(coded.data(), 300, 1);
    std::vector<int32_t> back(300);
    int32_t s = 0;
    // Four blocks of 64 and a last one of 44; passing 0 instead of s would restart the sum at each
    // block.
    for (int32_t at = 0; at < 300; at += 64)
        s = decodeDeltaInt32(back.data() + at, coded.data() + at, std::min(64, 300 - at), s);
    EXPECT_EQ(back, samples);
    // In place too.
    decodeDeltaInt32(coded.data(), coded.data(), 300, 0);
    EXPECT_EQ(coded, samples);
}

namespace
{
template <class T> void ExpectEncodeTiers(const ZeKernel<void(T*, int32_t, int32_t)>& kernel)
{
    for (int32_t distance : {0, 1, 2, 3, 7, 300})
        ZeExpectSameOnEveryTier(kernel,
                                [distance](auto entry, std::mt19937& rng, int32_t count)
                                {
                                    std::vector<T> values = ZeKernelBuffer<T>(rng, count);
                                    entry(values.data(), count, distance);
                                    ZeKernelBytes bytes;
                                    bytes.Add(values);
                                    return bytes;
                                });
}
template <class O, class T, class Kernel, class... S> void ExpectDecodeTiers(const Kernel& kernel, S... scalars)
{
    ZeExpectSameOnEveryTier(kernel,
                            [=](auto entry, std::mt19937& rng, int32_t count)
                            {
                                std::vector<T> in = ZeKernelBuffer<T>(rng, count);
                                std::vector<O> out = ZeKernelBuffer<O>(rng, count);
                                ZeKernelBytes bytes;
                                // The returned sum is compared along with the output, since a
                                // wrong carry would spoil only the next block.
                                bytes.Add(entry(out.data(), in.data(), count, static_cast<T>(-12345), scalars...));
                                bytes.Add(out);
                                return bytes;
                            });
}
} // namespace

TEST(ZeDeltaKernelsTest, SameOnEveryTier)
{
    ExpectEncodeTiers(encodeDeltaInt16);
    ExpectEncodeTiers(encodeDeltaInt32);
    ExpectDecodeTiers<int16_t, int16_t>(decodeDeltaInt16);
    ExpectDecodeTiers<int32_t, int32_t>(decodeDeltaInt32);
    ExpectDecodeTiers<float, int16_t>(decodeDeltaInt16ToFloat, 0.001f);
    ExpectDecodeTiers<float, int32_t>(decodeDeltaInt32ToFloat, 3.0e-7f);
}
