// Tests of the shape and window loops: hand-computed cases and tier agreement.
#include "kernels/ZeShapeLoops.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

TEST(ZeShapeLoopsTest, SineAndStairShapes)
{
    const float pi = 3.14159265f;
    // The first field is subtracted from the input, so 0.25 sits at phase 0 and 0.25 + pi half a
    // turn later. The shape goes from -1 to 1 between them, and amplitude 2 with offset 0.5 turns
    // that into 0.5 - 2 = -1.5 and 0.5 + 2 = 2.5.
    const ShapeLoopParams<> sine{0.25f, 1.0f, 0.5f, 2.0f, 0, 0};
    // Lengths from 0 up cover the empty call, runs too short for a block and different remainders
    // after whole blocks.
    for (int32_t n = 0; n <= 13; ++n)
    {
        // 99 is far from both expected values, so an element the loop leaves unwritten fails the
        // comparison.
        std::vector<float> in(n), out(n, 99.0f);
        for (int32_t i = 0; i < n; ++i)
            in[i] = (i & 1) ? 0.25f + pi : 0.25f;
        sineShapeLoop(&sine, out.data(), in.data(), n);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_NEAR(out[i], (i & 1) ? 2.5f : -1.5f, 1e-6f) << n << " " << i;
    }
    const ShapeLoopParams<double> sineD{0.25, 1.0, 0.5, 2.0, 0, 0};
    std::vector<double> d{0.25, 0.25, 0.25};
    // Input and output are the same array here, and phase 0 gives -1.5 without rounding, so exact
    // equality holds.
    sineShapeLoopDouble(&sineD, d.data(), d.data(), 3);
    EXPECT_EQ(d, std::vector<double>(3, -1.5));

    const ShapeLoopParams<> stair{0, 1, 0, 1, 0, 0};
    for (int32_t n : {4, 5, 12, 13})
    {
        std::vector<float> in(n), out(n);
        // The stair drops the fraction towards zero: -1.5 gives -1, both halves give 0 and 1.5
        // gives 1. Rounding down instead would give -2 and -1 for the two negative inputs.
        const float values[] = {-1.5f, -0.5f, 0.5f, 1.5f};
        for (int32_t i = 0; i < n; ++i)
            in[i] = values[i % 4];
        stairShapeLoop(&stair, in.data(), in.data(), n);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(in[i], (std::vector<float>{-1, 0, 0, 1})[i % 4]);
    }
    const ShapeLoopParams<double> stairD{0, 1, 0.5, 2, 0, 0};
    std::vector<double> s{-1.5, 1e12, 2.9};
    stairShapeLoopDouble(&stairD, s.data(), s.data(), 3);
    // The step is taken through a 32-bit integer: 1e12 does not fit and becomes the lowest int32
    // before scaling. The others are 2 * -1 + 0.5 = -1.5 and 2 * 2 + 0.5 = 4.5.
    EXPECT_EQ(s, (std::vector<double>{-1.5, 2.0 * -2147483648.0 + 0.5, 4.5}));
}

TEST(ZeShapeLoopsTest, PowerShapeClampsAndKeepsNaNOnlyInBlocks)
{
    const ShapeLoopParams<> identity{0, 1, 0, 1, 1, 1};
    // With both exponents 1 the shape returns its input, limited to 1: 2, 3 and 7 come out as 1.
    // Thirteen elements leave the last one, 0.5, to the scalar remainder.
    std::vector<float> in{0, 0.25f, 0.5f, 1, 2, 0.75f, 0.125f, 3, 0.5f, 2, 0.25f, 7, 0.5f};
    std::vector<float> out(13);
    powerShapeLoop(&identity, out.data(), in.data(), 13);
    for (int32_t i = 0; i < 13; ++i)
        EXPECT_EQ(out[i], std::min(in[i], 1.0f)) << i;

    // A negative u with a non-integral exponentA: NaN in a block, amplitude + offset alone.
    const ShapeLoopParams<> root{0, 1, 0.5f, 2, 0.5f, 1};
    std::vector<float> negative(13, -1.0f);
    powerShapeLoop(&root, out.data(), negative.data(), 13);
    for (int32_t i = 0; i < 13; ++i)
        EXPECT_EQ(std::isnan(out[i]), i < 12) << i;
    EXPECT_EQ(out[12], 2.5f);
    const ShapeLoopParams<double> rootD{0, 1, 0.5, 2, 0.5, 1};
    std::vector<double> negD(7, -1.0), outD(7);
    powerShapeLoopDouble(&rootD, outD.data(), negD.data(), 7);
    // Seven doubles split into six in blocks and one left over, so the NaN boundary moves with the
    // length; changing 7 means changing the 6 as well.
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(std::isnan(outD[i]), i < 6) << i;
    EXPECT_EQ(outD[6], 2.5);
}

TEST(ZeShapeLoopsTest, Windows)
{
    for (int32_t n : {5, 13})
    {
        // The windows multiply the data in place, so a constant 2 makes each result twice the
        // window's value at that position.
        std::vector<float> position(n), hann(n, 2.0f), taper(n, 2.0f);
        // Five elements stop before 0.75; thirteen go round the list twice and end on position 0
        // in the remainder.
        const float at[] = {0, 1, 0.5f, 0.25f, 0.125f, 0.75f};
        for (int32_t i = 0; i < n; ++i)
            position[i] = at[i % 6];
        applyHannWindow(hann.data(), position.data(), n);
        applyTaperWindow(taper.data(), position.data(), n);
        for (int32_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            const float p = position[i];
            if (p == 0 || p == 1)
            {
                EXPECT_NEAR(hann[i], 0.0f, 1e-6f);
                EXPECT_NEAR(taper[i], 0.0f, 1e-6f);
            }
            if (p == 0.5f)
            {
                EXPECT_EQ(hann[i], 2.0f);
            }
            if (p == 0.25f)
            {
                // A quarter of the way in, the Hann window is 0.5 * (1 - cos(pi / 2)) = 0.5, which
                // halves the 2.
                EXPECT_NEAR(hann[i], 1.0f, 1e-6f);
            }
            if (p == 0.25f || p == 0.5f || p == 0.75f)
            {
                // The taper is flat at 1 from 0.25 to 0.75, so the data must come through
                // unchanged to the last bit.
                EXPECT_EQ(taper[i], 2.0f);
            }
            if (p == 0.125f)
            {
                // 0.125 is the middle of the rising edge, where the taper is 0.5.
                EXPECT_NEAR(taper[i], 1.0f, 1e-6f);
            }
        }
    }
}

namespace
{
// Runs one kernel entry twice, into a separate output and in place, and collects the bytes of both
// results for comparison between tiers. The input copy is taken before either call, so both runs
// start from the same values.
template <class T, class E> ZeKernelBytes ShapeRun(E e, std::mt19937& r, int32_t n, const ShapeLoopParams<T>& params)
{
    std::vector<T> out = ZeKernelBuffer<T>(r, n), in = ZeKernelBuffer<T>(r, n);
    std::vector<T> inPlace = in;
    e(&params, out.data(), in.data(), n);
    e(&params, inPlace.data(), inPlace.data(), n);
    ZeKernelBytes bytes;
    bytes.Add(out);
    bytes.Add(inPlace);
    return bytes;
}

template <class E> ZeKernelBytes WindowRun(E e, std::mt19937& r, int32_t n)
{
    std::vector<float> data = ZeKernelBuffer<float>(r, n), position = ZeKernelBuffer<float>(r, n);
    // Every second position is redrawn from 0 to 1, the range the windows are shaped for; the
    // others keep what the buffer generator gave. A buffer of one element is not redrawn at all.
    for (size_t i = 0; i + 1 < position.size(); i += 2)
        position[i] = std::uniform_real_distribution<float>(0, 1)(r);
    e(data.data(), position.data(), n);
    ZeKernelBytes bytes;
    bytes.Add(data);
    return bytes;
}
} // namespace

TEST(ZeShapeLoopsTest, EveryTierComputesTheSameBits)
{
    // The exponent 0.7 is not integral, so inputs that scale to a negative u take the power loop
    // through its NaN case too.
    const ShapeLoopParams<> p{0.1f, 2.5f, -0.5f, 1.5f, 0.7f, 2.0f};
    const ShapeLoopParams<double> d{0.1, 2.5, -0.5, 1.5, 0.7, 2.0};
    ZeExpectSameOnEveryTier(sineShapeLoop, [&](auto e, std::mt19937& r, int32_t n) { return ShapeRun(e, r, n, p); });
    ZeExpectSameOnEveryTier(sineShapeLoopDouble,
                            [&](auto e, std::mt19937& r, int32_t n) { return ShapeRun(e, r, n, d); });
    ZeExpectSameOnEveryTier(stairShapeLoop, [&](auto e, std::mt19937& r, int32_t n) { return ShapeRun(e, r, n, p); });
    ZeExpectSameOnEveryTier(stairShapeLoopDouble,
                            [&](auto e, std::mt19937& r, int32_t n) { return ShapeRun(e, r, n, d); });
    ZeExpectSameOnEveryTier(powerShapeLoop, [&](auto e, std::mt19937& r, int32_t n) { return ShapeRun(e, r, n, p); });
    ZeExpectSameOnEveryTier(powerShapeLoopDouble,
                            [&](auto e, std::mt19937& r, int32_t n) { return ShapeRun(e, r, n, d); });
    ZeExpectSameOnEveryTier(applyHannWindow, [](auto e, std::mt19937& r, int32_t n) { return WindowRun(e, r, n); });
    ZeExpectSameOnEveryTier(applyTaperWindow, [](auto e, std::mt19937& r, int32_t n) { return WindowRun(e, r, n); });
}
