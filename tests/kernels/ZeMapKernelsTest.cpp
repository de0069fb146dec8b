// Tests of the scale, offset, clamp and threshold kernels: hand-computed cases and tier agreement.
#include "kernels/ZeMapKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// Serves as an input and as an expected result. NaN compares unequal even to itself, so
// ExpectSameFloats has to recognise it with isnan.
constexpr float kMapKernelsNaN = std::numeric_limits<float>::quiet_NaN();

/// Runs a one-input float kernel over `in` (in place too) and returns the outputs.
template <class Call> std::vector<float> RunBoth(const std::vector<float>& in, Call call)
{
    // The fill value -99 is not an expected result in the table below, so an element the kernel
    // fails to write shows up as a mismatch.
    std::vector<float> out(in.size(), -99.0f);
    call(out.data(), in.data(), static_cast<int32_t>(in.size()));
    // The in-place run works on a copy because `in` is const and the separate-output run must see
    // the same values.
    std::vector<float> inPlace = in;
    call(inPlace.data(), inPlace.data(), static_cast<int32_t>(in.size()));
    // Comparing bytes makes a NaN equal to an identical NaN and tells 0.0f from -0.0f, neither of
    // which operator== does. It has to be an EXPECT: the fatal ASSERT macros contain a bare return
    // and do not compile in a function that returns a value.
    EXPECT_EQ(0, std::memcmp(out.data(), inPlace.data(), out.size() * sizeof(float)));
    return out;
}

// Compares element by element: a NaN is expected to meet any NaN, whatever its sign or payload,
// and other values must agree in both sign and value.
void ExpectSameFloats(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // ASSERT leaves the function on a length mismatch, which keeps the loop from indexing past the
    // end of `expected`.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE(i);
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i]));
        else
        {
            // The sign is checked on its own because 0.0f == -0.0f holds. Without it the zeroBelow
            // case that expects -0.0f would also accept 0.0f.
            EXPECT_EQ(std::signbit(actual[i]), std::signbit(expected[i]));
            EXPECT_EQ(actual[i], expected[i]);
        }
    }
}

/// One-input kernels with their scalars bound, for the tier comparison.
template <class T, class Call> ZeKernelBytes OneInput(std::mt19937& rng, int32_t count, Call call)
{
    // The input is drawn before the output, in separate statements, so equal generator states give
    // equal inputs. Changing the order changes the data for a given seed.
    std::vector<T> in = ZeKernelBuffer<T>(rng, count);
    // The output starts as random data, so an element that a kernel leaves unwritten keeps that
    // data and takes part in the byte comparison.
    std::vector<T> out = ZeKernelBuffer<T>(rng, count);
    std::vector<T> inPlace = in;
    call(out.data(), in.data(), count);
    call(inPlace.data(), inPlace.data(), count);
    ZeKernelBytes bytes;
    // Both results are recorded, so a tier that differs only when input and output share memory is
    // noticed too.
    bytes.Add(out);
    bytes.Add(inPlace);
    return bytes;
}
} // namespace

TEST(ZeMapKernelsTest, HandComputedCases)
{
    struct Case
    {
        const char* name;
        std::vector<float> in;
        // A plain function pointer, which only lambdas without captures convert to. Each case
        // therefore writes its scalars inside its own lambda body.
        std::vector<float> (*run)(const std::vector<float>&);
        std::vector<float> expected;
    };
    // Fusing: 0.1f is 13421773 * 2^-27, so ten times it less 1 is exactly 2 * 2^-27 = 2^-26.
    // Rounding the product first would give 1.0f and a result of 0. offsetScale adds before it
    // scales: (-3 + 1) * 0.5 = -1. In the clamps NaN ends at the upper bound, and when the bounds
    // cross the lower one wins: with lower 1 and upper 0, 0.5 is cut to 0 and then raised to 1.
    // The ten-element input repeats its values so that they fall at different positions within a
    // group.
    const Case cases[] = {
        {"scaleOffset fuses",
         {0.1f},
         [](const std::vector<float>& in)
         { return RunBoth(in, [](float* o, const float* i, int32_t n) { scaleOffsetFloat(o, i, n, 10.0f, -1.0f); }); },
         {std::ldexp(1.0f, -26)}},
        {"offsetScale rounds the sum",
         {1.0f, -3.0f},
         [](const std::vector<float>& in)
         { return RunBoth(in, [](float* o, const float* i, int32_t n) { offsetScaleFloat(o, i, n, 1.0f, 0.5f); }); },
         {1.0f, -1.0f}},
        {"clamp 0..1",
         {-0.5f, 0.5f, 2.0f, kMapKernelsNaN, -0.5f, 0.5f, 2.0f, kMapKernelsNaN, 7.0f, -0.5f},
         [](const std::vector<float>& in)
         { return RunBoth(in, [](float* o, const float* i, int32_t n) { clampFloat(o, i, n, 0.0f, 1.0f); }); },
         {0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f}},
        {"clamp lower above upper",
         {-5.0f, 0.5f, 9.0f, kMapKernelsNaN},
         [](const std::vector<float>& in)
         { return RunBoth(in, [](float* o, const float* i, int32_t n) { clampFloat(o, i, n, 1.0f, 0.0f); }); },
         {1.0f, 1.0f, 1.0f, 1.0f}},
        {"offsetScaleClamp",
         {0.0f, 4.0f, -4.0f},
         [](const std::vector<float>& in)
         {
             // Offset, scale, then clamp: 4 gives (4 + 1) * 0.5 = 2.5 and is cut to 1, while -4
             // gives -1.5 and is raised to 0.
             return RunBoth(in, [](float* o, const float* i, int32_t n)
                            { offsetScaleClampFloat(o, i, n, 1.0f, 0.5f, 0.0f, 1.0f); });
         },
         {0.5f, 1.0f, 0.0f}},
        {"clampSymmetric",
         {-3.0f, 3.0f, 1.5f},
         [](const std::vector<float>& in)
         { return RunBoth(in, [](float* o, const float* i, int32_t n) { clampSymmetricFloat(o, i, n, 2.0f); }); },
         {-2.0f, 2.0f, 1.5f}},
        {"clampSymmetric negative limit",
         {-3.0f, 3.0f},
         [](const std::vector<float>& in)
         { return RunBoth(in, [](float* o, const float* i, int32_t n) { clampSymmetricFloat(o, i, n, -2.0f); }); },
         {2.0f, 2.0f}},
        {"clampToLimits",
         {-3.0f, 3.0f, 0.25f, 5.0f},
         [](const std::vector<float>& in)
         {
             // Static storage lets both lambdas name the array without capturing it; a captured
             // local would stop the outer lambda from converting to the function pointer in Case.
             static const float limits[] = {1.0f, 2.0f, 0.5f, -1.0f};
             // Each element is held between minus and plus its own limit. For the last one the
             // limit is -1, so 5 is cut to -1 and then raised to 1, the same crossed-bounds result
             // as clampSymmetric with a negative limit.
             return RunBoth(in, [](float* o, const float* i, int32_t n) { clampToLimitsFloat(o, i, n, limits); });
         },
         {-1.0f, 2.0f, 0.25f, 1.0f}},
        {"zeroBelow keeps equal and NaN",
         {0.4f, 0.5f, -1.0f, kMapKernelsNaN},
         [](const std::vector<float>& in)
         { return RunBoth(in, [](float* o, const float* i, int32_t n) { zeroBelowFloat(o, i, n, 0.5f); }); },
         {0.0f, 0.5f, 0.0f, kMapKernelsNaN}},
        {"zeroBelow -0 is not below 0",
         {-0.0f},
         [](const std::vector<float>& in)
         { return RunBoth(in, [](float* o, const float* i, int32_t n) { zeroBelowFloat(o, i, n, 0.0f); }); },
         {-0.0f}},
        {"replaceSmall",
         {1e-7f, -1e-7f, 1e-6f, kMapKernelsNaN},
         [](const std::vector<float>& in)
         { return RunBoth(in, [](float* o, const float* i, int32_t n) { replaceSmallFloat(o, i, n, 1e-6f, 0.0f); }); },
         {0.0f, 0.0f, 1e-6f, kMapKernelsNaN}},
        {"replaceSmallInPlace replaces NaN",
         {1e-7f, -1e-7f, 1e-6f, kMapKernelsNaN},
         [](const std::vector<float>& in)
         {
             // The kernel takes a single array, so this adapter gives it the output-and-input
             // shape that RunBoth calls.
             return RunBoth(in,
                            [](float* o, const float* i, int32_t n)
                            {
                                // In the in-place run both pointers are the same, and memcpy must
                                // not be given overlapping ranges.
                                if (o != i)
                                    std::memcpy(o, i, sizeof(float) * static_cast<size_t>(n));
                                // The test is strict, so 1e-6f equal to the threshold stays. NaN
                                // becomes 3 here, whereas replaceSmallFloat keeps it.
                                replaceSmallInPlaceFloat(o, n, 1e-6f, 3.0f);
                            });
         },
         {3.0f, 3.0f, 1e-6f, 3.0f}},
    };
    for (const Case& c : cases)
    {
        // The comparisons happen inside shared helpers, so the case name has to be attached to
        // tell which row failed.
        SCOPED_TRACE(c.name);
        ExpectSameFloats(c.run(c.in), c.expected);
    }
}

TEST(ZeMapKernelsTest, NonPositiveCountTouchesNothing)
{
    for (int32_t count : {0, -1, -100})
    {
        // Had the kernels processed these elements, they would write 2 * 1 + 1 = 3, then 1 clamped
        // up to 2, then 0 because 7 is below the threshold 100. None of these is 7, so a stray
        // write is visible.
        std::vector<float> out(4, 7.0f);
        const std::vector<float> in(4, 1.0f);
        scaleOffsetFloat(out.data(), in.data(), count, 2.0f, 1.0f);
        clampFloat(out.data(), in.data(), count, 2.0f, 3.0f);
        replaceSmallInPlaceFloat(out.data(), count, 100.0f, 0.0f);
        EXPECT_EQ(out, std::vector<float>(4, 7.0f));
    }
}

TEST(ZeMapKernelsTest, EveryTierComputesTheSameBits)
{
    // In each block `e` stands for the kernel as the helper supplies it and takes the kernel's own
    // arguments. The inner lambda binds the scalars, which leaves OneInput the same three-argument
    // call for every kernel.
    ZeExpectSameOnEveryTier(
        scaleOffsetFloat, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<float>(r, n, [&](float* o, const float* i, int32_t c) { e(o, i, c, 1.7f, -0.3f); }); });
    ZeExpectSameOnEveryTier(
        scaleOffsetDouble, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<double>(r, n, [&](double* o, const double* i, int32_t c) { e(o, i, c, 1.7, -0.3); }); });
    ZeExpectSameOnEveryTier(
        offsetScaleFloat, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<float>(r, n, [&](float* o, const float* i, int32_t c) { e(o, i, c, 0.1f, 3.0f); }); });
    ZeExpectSameOnEveryTier(
        offsetScaleDouble, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<double>(r, n, [&](double* o, const double* i, int32_t c) { e(o, i, c, 0.1, 3.0); }); });
    ZeExpectSameOnEveryTier(offsetScaleClampFloat,
                            [](auto e, std::mt19937& r, int32_t n) {
                                // With offset 0.1, scale 3 and bounds -1 and 1, inputs between
                                // about -0.433 and 0.233 pass through unclamped, and the others
                                // meet a bound.
                                return OneInput<float>(r, n,
                                                       [&](float* o, const float* i, int32_t c)
                                                       { e(o, i, c, 0.1f, 3.0f, -1.0f, 1.0f); });
                            });
    ZeExpectSameOnEveryTier(offsetScaleClampDouble,
                            [](auto e, std::mt19937& r, int32_t n) {
                                return OneInput<double>(r, n,
                                                        [&](double* o, const double* i, int32_t c)
                                                        { e(o, i, c, 0.1, 3.0, -1.0, 1.0); });
                            });
    ZeExpectSameOnEveryTier(
        clampFloat, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<float>(r, n, [&](float* o, const float* i, int32_t c) { e(o, i, c, -0.5f, 0.5f); }); });
    ZeExpectSameOnEveryTier(
        clampDouble, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<double>(r, n, [&](double* o, const double* i, int32_t c) { e(o, i, c, -0.5, 0.5); }); });
    ZeExpectSameOnEveryTier(
        clampSymmetricFloat, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<float>(r, n, [&](float* o, const float* i, int32_t c) { e(o, i, c, 0.5f); }); });
    ZeExpectSameOnEveryTier(
        clampSymmetricDouble, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<double>(r, n, [&](double* o, const double* i, int32_t c) { e(o, i, c, 0.5); }); });
    ZeExpectSameOnEveryTier(clampToLimitsFloat,
                            [&](auto e, std::mt19937& r, int32_t n)
                            {
                                // The limits come from the same generator, ahead of the input, so
                                // they too are reproducible. The vector outlives both kernel
                                // calls, which read it through the captured reference.
                                const std::vector<float> limits = ZeKernelBuffer<float>(r, n);
                                return OneInput<float>(
                                    r, n, [&](float* o, const float* i, int32_t c) { e(o, i, c, limits.data()); });
                            });
    ZeExpectSameOnEveryTier(clampToLimitsDouble,
                            [&](auto e, std::mt19937& r, int32_t n)
                            {
                                const std::vector<double> limits = ZeKernelBuffer<double>(r, n);
                                return OneInput<double>(
                                    r, n, [&](double* o, const double* i, int32_t c) { e(o, i, c, limits.data()); });
                            });
    ZeExpectSameOnEveryTier(
        zeroBelowFloat, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<float>(r, n, [&](float* o, const float* i, int32_t c) { e(o, i, c, 0.25f); }); });
    ZeExpectSameOnEveryTier(
        zeroBelowDouble, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<double>(r, n, [&](double* o, const double* i, int32_t c) { e(o, i, c, 0.25); }); });
    // The replacement -7 has a magnitude above the threshold 0.5, so a replaced element would not
    // qualify for replacement again.
    ZeExpectSameOnEveryTier(
        replaceSmallFloat, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<float>(r, n, [&](float* o, const float* i, int32_t c) { e(o, i, c, 0.5f, -7.0f); }); });
    ZeExpectSameOnEveryTier(
        replaceSmallDouble, [](auto e, std::mt19937& r, int32_t n)
        { return OneInput<double>(r, n, [&](double* o, const double* i, int32_t c) { e(o, i, c, 0.5, -7.0); }); });
    ZeExpectSameOnEveryTier(replaceSmallInPlaceFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                // There is no separate output to test, so OneInput does not fit:
                                // one buffer is filled, changed in place and recorded.
                                std::vector<float> data = ZeKernelBuffer<float>(r, n);
                                e(data.data(), n, 0.5f, -7.0f);
                                ZeKernelBytes bytes;
                                bytes.Add(data);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(replaceSmallInPlaceDouble,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<double> data = ZeKernelBuffer<double>(r, n);
                                e(data.data(), n, 0.5, -7.0);
                                ZeKernelBytes bytes;
                                bytes.Add(data);
                                return bytes;
                            });
}
