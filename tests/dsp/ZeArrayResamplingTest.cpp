// Tests of linear and Catmull-Rom array resampling.
#include "dsp/ZeArrayResampling.h"

#include "kernels/ZeTableLookupKernels.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace
{

using Resampler = void (*)(float*, int32_t, const float*, int32_t);

// The buffer is filled with -99 first, so an element the resampler leaves unwritten shows up in
// the comparisons, none of which expects that value.
std::vector<float> Resampled(Resampler f, const std::vector<float>& src, int32_t n)
{
    std::vector<float> dst(static_cast<size_t>(n), -99.0f);
    f(dst.data(), n, src.data(), static_cast<int32_t>(src.size()));
    return dst;
}

} // namespace

TEST(ZeArrayResamplingTest, WorkedCases)
{
    struct Case
    {
        const char* name;
        Resampler f;
        std::vector<float> src;
        int32_t n;
        std::vector<float> expected;
    };
    // The end samples map onto each other, so the step is (source count - 1) / (n - 1). For
    // "linear 3 to 5" that is 2 / 4 = 0.5: positions 0, 0.5, 1, 1.5 and 2 in {2, 4, 8} give 2, 3,
    // 4, 6, 8. With n = 1 the two resamplers differ: linear gives the first sample, cubic the
    // last.
    const Case cases[] = {
        {"linear 2 to 5", ResampleLinear, {0, 1}, 5, {0, 0.25f, 0.5f, 0.75f, 1}},
        {"linear 3 to 5", ResampleLinear, {2, 4, 8}, 5, {2, 3, 4, 6, 8}},
        {"linear to 2", ResampleLinear, {3, 1, 4, 1, 5}, 2, {3, 5}},
        {"linear to 1", ResampleLinear, {3, 1, 4}, 1, {3}},
        {"linear from 1", ResampleLinear, {7}, 3, {7, 7, 7}},
        {"cubic 3 is linear", ResampleCubic, {2, 4, 8}, 5, {2, 3, 4, 6, 8}},
        {"cubic to 1 gives the last", ResampleCubic, {3, 1, 4, 1, 5}, 1, {5}},
        {"cubic to 2", ResampleCubic, {3, 1, 4, 1, 5}, 2, {3, 5}},
        {"cubic from 1", ResampleCubic, {7}, 2, {7, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Exact equality works here because the expected values are all exact in binary floating
        // point.
        EXPECT_EQ(Resampled(c.f, c.src, c.n), c.expected);
    }
    // Equal lengths copy bit for bit (a NaN included).
    const std::vector<float> odd = {1.5f, NAN, -0.0f, 3e-38f, 7};
    for (Resampler f : {ResampleLinear, ResampleCubic})
    {
        const std::vector<float> out = Resampled(f, odd, 5);
        // The bytes are compared because == would fail on the NaN and would let -0.0f pass as
        // 0.0f.
        EXPECT_EQ(std::memcmp(out.data(), odd.data(), 5 * sizeof(float)), 0);
    }
}

TEST(ZeArrayResamplingTest, RampsStayRampsAndEndsAreKept)
{
    // Source counts start at 4 because the cubic is linear for 3 samples; target counts start at 2
    // because the step divides by dstCount - 1.
    for (int32_t srcCount : {4, 9, 100, 1001})
        for (int32_t dstCount : {2, 3, 17, 64, 250, 4000})
        {
            SCOPED_TRACE(testing::Message() << srcCount << " to " << dstCount);
            std::vector<float> src(static_cast<size_t>(srcCount));
            std::iota(src.begin(), src.end(), 0.0f);
            const double step = (srcCount - 1.0) / (dstCount - 1.0);
            const std::vector<float> linear = Resampled(ResampleLinear, src, dstCount);
            const std::vector<float> cubic = Resampled(ResampleCubic, src, dstCount);
            // The ends must be equal, not merely near: rounding in the position may not leak into
            // the first or last element.
            EXPECT_EQ(linear.front(), 0.0f);
            EXPECT_EQ(linear.back(), srcCount - 1.0f);
            EXPECT_EQ(cubic.front(), 0.0f);
            EXPECT_EQ(cubic.back(), srcCount - 1.0f);
            for (int32_t i = 0; i < dstCount; ++i)
            {
                const double x = i * step;
                // On this ramp the value equals the position, so the tolerance grows with x: 0.001
                // at 0, about 1 at 1000.
                ASSERT_NEAR(linear[i], x, 1e-3 * (1 + x)) << i;
                // The cubic repeats the end samples as outer neighbours: inside it is the line, in the
                // first interval 0.5 t + t^2 - 0.5 t^3.
                if (x >= 1.0 && x <= srcCount - 2.0)
                {
                    ASSERT_NEAR(cubic[i], x, 1e-3 * (1 + x)) << i;
                }
                else if (x < 1.0 && dstCount > srcCount)
                {
                    // With the first sample repeated the four neighbours are 0, 0, 1, 2, which
                    // yields this polynomial: at x = 0.5 it gives 0.25 + 0.25 - 0.0625 = 0.4375,
                    // below the line's 0.5.
                    ASSERT_NEAR(cubic[i], 0.5 * x + x * x - 0.5 * x * x * x, 1e-5) << i;
                }
            }
        }
}

TEST(ZeArrayResamplingTest, ShorterCubicIsTheSplineKernelsResult)
{
    // A shorter destination takes its inner elements from the spline kernel at 32.32 positions, bit
    // for bit: fractions whose float conversion rounds twice (about one in sixteen) included.
    std::vector<float> src(10007);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<float>(std::sin(0.013 * static_cast<double>(i)) + 0.25 * std::cos(0.7 * i));
    for (int32_t dstCount : {3001, 4096, 9999})
    {
        SCOPED_TRACE(dstCount);
        const int32_t srcCount = static_cast<int32_t>(src.size());
        const std::vector<float> out = Resampled(ResampleCubic, src, dstCount);
        // Multiplying by the reciprocal can round differently from a plain division, and the
        // bit-for-bit comparison depends on the resulting step.
        const double step = (srcCount - 1) * (1.0 / (dstCount - 1));
        // The factor is 2^32, and the cast drops what lies below it. Each position is a multiple
        // of this cut step, so the shortfall grows with the index but stays under 9999 / 2^32,
        // about 2.3e-6 of a sample.
        const int64_t fixedStep = static_cast<int64_t>(step * 4294967296.0);
        // The first and last elements are left out, as they are copies of the source ends; entry k
        // therefore belongs to output element k + 1.
        std::vector<int64_t> positions(static_cast<size_t>(dstCount - 2));
        for (size_t k = 0; k < positions.size(); ++k)
            positions[k] = static_cast<int64_t>(k + 1) * fixedStep;
        const PositionLookupSource source{src.data() - 1, true, 0, srcCount};
        std::vector<float> expected(positions.size());
        lookupPositionsCubic(&source, expected.data(), positions.data(), static_cast<int32_t>(positions.size()));
        EXPECT_EQ(out.front(), src.front());
        EXPECT_EQ(out.back(), src.back());
        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ(out[k + 1], expected[k]) << k + 1;
    }
}
