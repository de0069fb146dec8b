// Tests of the ramp fills: running values, limits, stops, integer ramps and tier agreement.
#include "kernels/ZeRampKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

// Fills arrays with ramps, each value made from the previous one by adding a step, and checks the
// elements, the returned next value and the count reported by the variants that can stop early. A
// table covers limits, stop values, NaN and empty counts for the float fills, and a separate test
// does the same for ramps that run in 64-bit integers. The last test compares tiers on random
// parameters, recording the returned value, the whole buffer and the count together. The returned
// value matters as much as the elements, since it is where a following fill would continue.
TEST(ZeRampKernelsTest, RampIsRepeatedAdditionInDouble)
{
    std::vector<float> out(10);
    const double next = fillRampFloat(out.data(), 10, 0.0, 0.1);
    // Ten additions of 0.1 in double end just below 1. The result is the value after the last
    // element written, kept in double and not rounded to float.
    EXPECT_EQ(next, 0.9999999999999999);
    // The reference also runs in double and narrows only the stored copy; a float running value,
    // or start + i * step, would round differently.
    double v = 0.0;
    for (float f : out)
    {
        EXPECT_EQ(f, static_cast<float>(v));
        v += 0.1;
    }
}

TEST(ZeRampKernelsTest, LimitsStopsAndBounds)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // One fill with its expected outcome. The lambdas capture nothing, so they convert to the
    // plain function pointer in run.
    struct Case
    {
        const char* name;
        double (*run)(float* out, int32_t* written);
        int32_t count;
        std::vector<float> expected; // the elements written, the rest keep -1
        double result;
        // What the kernel stores as its count, or the -5 put there by the lambda when the kernel
        // has no such output.
        int32_t written;
    };
    // An until fill stores the value, adds the step and stops once the sum passes the limit,
    // without counting that last element. From 0 by 1 until 2.5 it stores 0, 1 and 2, then reaches
    // 3: the result is 3 and the count 2, although three elements were written. If the limit is
    // never passed, the count is the full length. A comparison with NaN is false, so a NaN start
    // never stops.
    const Case cases[] = {
        {"until stops and does not count",
         [](float* o, int32_t* w) { return fillRampUntilFloat(o, 10, 0, 1, 2.5, w); },
         10,
         {0, 1, 2},
         3,
         2},
        {"until never passes",
         [](float* o, int32_t* w) { return fillRampUntilFloat(o, 4, 0, 0.5, 10, w); },
         4,
         {0, 0.5f, 1, 1.5f},
         2,
         4},
        {"until NaN never stops",
         [](float* o, int32_t* w) { return fillRampUntilFloat(o, 2, kNaN, 1, 0, w); },
         2,
         {NAN, NAN},
         kNaN,
         2},
        {"limited caps from above",
         [](float* o, int32_t* w)
         {
             *w = -5;
             // The limit applies after a step and not to the start: 5 is stored as it is, then 6
             // is capped to 3 and stays there.
             return fillRampLimitedFloat(o, 4, 5, 1, 3);
         },
         4,
         {5, 3, 3, 3},
         3,
         -5},
        {"limited falls without bound",
         [](float* o, int32_t* w)
         {
             *w = -5;
             // There is only an upper limit, so a negative step runs on below it, and the result
             // -6 is the next value, not the last one stored.
             return fillRampLimitedFloat(o, 3, 0, -2, 3);
         },
         3,
         {0, -2, -4},
         -6,
         -5},
        {"bounded step 0 rises",
         [](float* o, int32_t* w)
         {
             *w = -5;
             // A step of 0 counts as rising and so meets the upper bound: the start 5 is stored
             // unchanged and then drops to 2.
             return fillRampBoundedFloat(o, 3, 5, 0, -1, 2);
         },
         3,
         {5, 2, 2},
         2,
         -5},
        {"bounded falling",
         [](float* o, int32_t* w)
         {
             *w = -5;
             // A falling ramp is held at the lower bound only: 1, 0, -1, then -2 is raised back to
             // -1. In the next case a NaN step also takes the falling side; its first sum is NaN,
             // which ends the fill with one element written and a count of 0.
             return fillRampBoundedFloat(o, 4, 1, -1, -1, 2);
         },
         4,
         {1, 0, -1, -1},
         -1,
         -5},
        {"bounded until NaN step falls and stops",
         [](float* o, int32_t* w) { return fillRampBoundedUntilFloat(o, 5, 1, kNaN, 0, 2, w); },
         5,
         {1},
         kNaN,
         0},
        {"bounded until rising",
         [](float* o, int32_t* w) { return fillRampBoundedUntilFloat(o, 5, 0, 1, -1, 1.5, w); },
         5,
         {0, 1},
         2,
         1},
        {"count 0", [](float* o, int32_t* w) { return fillRampUntilFloat(o, 0, 4, 1, 0, w); }, 0, {}, 4, 0},
        {"negative count",
         [](float* o, int32_t* w) { return fillRampBoundedUntilFloat(o, -3, 4, 1, 0, 9, w); },
         0,
         {},
         4,
         -3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Twelve elements are more than the longest fill asks for, so the tail shows writes past
        // the count.
        std::vector<float> out(12, -1.0f);
        // No case expects 99, so a count that is never stored fails the check.
        int32_t written = 99;
        const double result = c.run(out.data(), &written);
        for (size_t i = 0; i < out.size(); ++i)
        {
            const float expected = i < c.expected.size() ? c.expected[i] : -1.0f;
            // NaN is not equal to itself, so expected NaNs need their own test, here and for the
            // result below.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(out[i])) << i;
            else
                EXPECT_EQ(out[i], expected) << i;
        }
        if (std::isnan(c.result))
            EXPECT_TRUE(std::isnan(result));
        else
            EXPECT_EQ(result, c.result);
        // For an empty or negative length the expected count is the length as given, so -3 is
        // reported as -3, and the result is the unchanged start.
        EXPECT_EQ(written, c.written);
    }
}

TEST(ZeRampKernelsTest, IntegerRamps)
{
    std::vector<float> out(4, -1.0f);
    // 2^40 + 1 needs 41 bits and a float has 24, so the stored element is rounded while the
    // returned big + 1 has to be exact. That holds only if the running value never passes through
    // float.
    const int64_t big = (int64_t(1) << 40) + 1;
    EXPECT_EQ(fillIntegerRampLimitedFloat(out.data(), 1, big, 1, big + 5), big + 1);
    EXPECT_EQ(out[0], static_cast<float>(big));

    int32_t written = 0;
    std::vector<double> d(6, -1.0);
    // 0 and 2 are stored, then 4 passes 3 and stops the fill, with only the 0 counted.
    EXPECT_EQ(fillIntegerRampUntilDouble(d.data(), 6, 0, 2, 3, &written), 4);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(d, (std::vector<double>{0, 2, -1, -1, -1, -1}));

    // Gives 5, 3, 1, then -1 is raised to the lower bound 1. The last two elements still hold the
    // -1 set before the previous fill, which shows that only four were written.
    EXPECT_EQ(fillIntegerRampBoundedDouble(d.data(), 4, 5, -2, 1, 9), 1);
    EXPECT_EQ(d, (std::vector<double>{5, 3, 1, 1, -1, -1}));

    // 5 and 3 are stored, then 1 falls below the lower bound 2. The value that crossed the bound
    // is returned as it is, not clamped to 2.
    EXPECT_EQ(fillIntegerRampBoundedUntilDouble(d.data(), 6, 5, -2, 2, 9, &written), 1);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(fillIntegerRampLimitedDouble(d.data(), 0, 7, 1, 9), 7);
}

TEST(ZeRampKernelsTest, EveryTierComputesTheSameBits)
{
    // Wraps the part common to the float fills; call passes on only as many of the four random
    // parameters as its kernel takes.
    const auto floats = [](const auto& kernel, auto call)
    {
        ZeExpectSameOnEveryTier(kernel,
                                [&](auto e, std::mt19937& r, int32_t n)
                                {
                                    std::vector<float> out = ZeKernelBuffer<float>(r, n);
                                    const std::vector<double> s = ZeRandomValues<double>(r, 4, 3.0);
                                    // A fill without a count output leaves this value alone, so it
                                    // adds the same bytes on every tier.
                                    int32_t written = 12345;
                                    ZeKernelBytes bytes;
                                    // The kernel runs inside this call, so the buffer and the
                                    // count can be recorded only after it.
                                    bytes.Add(call(e, out.data(), n, s.data(), &written));
                                    bytes.Add(out);
                                    bytes.Add(written);
                                    return bytes;
                                });
    };
    floats(fillRampFloat, [](auto e, float* o, int32_t n, const double* s, int32_t*) { return e(o, n, s[0], s[1]); });
    floats(fillRampLimitedFloat,
           [](auto e, float* o, int32_t n, const double* s, int32_t*) { return e(o, n, s[0], s[1], s[2]); });
    floats(fillRampUntilFloat,
           [](auto e, float* o, int32_t n, const double* s, int32_t* w) { return e(o, n, s[0], s[1], s[2], w); });
    floats(fillRampBoundedFloat,
           [](auto e, float* o, int32_t n, const double* s, int32_t*) { return e(o, n, s[0], s[1], s[2], s[3]); });
    floats(fillRampBoundedUntilFloat,
           [](auto e, float* o, int32_t n, const double* s, int32_t* w) { return e(o, n, s[0], s[1], s[2], s[3], w); });
    ZeExpectSameOnEveryTier(fillIntegerRampBoundedUntilFloat,
                            [](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<float> out = ZeKernelBuffer<float>(r, n);
                                const std::vector<int64_t> s = ZeRandomIntegers<int64_t>(r, 4);
                                int32_t written = 0;
                                ZeKernelBytes bytes;
                                // The shifts keep the start within 2^61 and the step within 2^43
                                // in magnitude. The running value could then take more than 700000
                                // steps from the start before overflowing int64_t, which would be
                                // undefined. The bounds keep their full range.
                                bytes.Add(e(out.data(), n, s[0] >> 2, s[1] >> 20, s[2], s[3], &written));
                                bytes.Add(out);
                                bytes.Add(written);
                                return bytes;
                            });
}
