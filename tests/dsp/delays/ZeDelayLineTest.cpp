// Tests of ZeDelayLine: lengths and capacities, pushes, moving means and RMS, resizing.
#include "dsp/delays/ZeDelayLine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

TEST(ZeDelayLineTest, LengthsAndCapacities)
{
    struct Case
    {
        double n;
        int32_t length;
        // In these cases the smallest power of two that holds the length: 9 needs 16, 8 fits
        // exactly. Lengths drop their fraction, and anything below 1, as well as NaN, becomes 1.
        int32_t capacity;
    } cases[] = {{0.7, 1, 1}, {-5, 1, 1}, {9, 9, 16}, {8, 8, 8}, {8.9, 8, 8}, {100, 100, 128}, {NAN, 1, 1}};
    for (const Case& c : cases)
    {
        ZeDelayLine line;
        line.SetLength(c.n);
        SCOPED_TRACE(c.n);
        EXPECT_EQ(line.GetLength(), c.length);
        EXPECT_EQ(line.window.Capacity(), c.capacity);
        EXPECT_DOUBLE_EQ(line.reciprocal, 1.0 / c.length);
        // Up to 8 samples live inside the object itself; larger windows need storage of their own.
        EXPECT_EQ(line.window.UsesInlineRoom(), c.capacity <= 8);
    }
    // Shrinking takes the capacity of the rule again.
    ZeDelayLine line;
    line.SetLength(100);
    // The 128 samples of room from before would do for 20, yet the capacity goes down to 32.
    line.SetLength(20);
    EXPECT_EQ(line.window.Capacity(), 32);
    line.SetLength(3);
    EXPECT_TRUE(line.window.UsesInlineRoom());
}

TEST(ZeDelayLineTest, SameLengthKeepsOrClearsTheContent)
{
    ZeDelayLine line;
    line.SetLength(4);
    const float samples[2] = {1, 2};
    line.Push(samples, 2);
    // 4.5 is cut to 4, the length already set, so window, position and sum all stay.
    // SetLengthAndClear resets them even at an equal length.
    line.SetLength(4.5);
    EXPECT_EQ(line.position, 2);
    EXPECT_EQ(line.sum, 3.0);
    line.SetLengthAndClear(4);
    EXPECT_EQ(line.position, 0);
    EXPECT_EQ(line.sum, 0.0);
    EXPECT_EQ(line.window[0], 0.0f);
    EXPECT_EQ(line.window[1], 0.0f);
}

TEST(ZeDelayLineTest, WholeWindowPushKeepsTheLastSamples)
{
    ZeDelayLine line;
    line.SetLength(3);
    const float samples[5] = {1, 2, 3, 4, 5};
    // Five samples exceed the window of 3, so only the last three remain, stored from index 0, and
    // the sum is 3 + 4 + 5.
    line.Push(samples, 5);
    EXPECT_EQ(line.position, 0);
    EXPECT_EQ(line.window[0], 3.0f);
    EXPECT_EQ(line.window[1], 4.0f);
    EXPECT_EQ(line.window[2], 5.0f);
    EXPECT_EQ(line.sum, 12.0);

    // The line is full at this point. The sum of exactly 50 shows that nothing of the former 12 is
    // carried over.
    line.PushSquares(samples, 5);
    EXPECT_EQ(line.window[2], 25.0f);
    EXPECT_EQ(line.sum, 9.0 + 16.0 + 25.0);
}

TEST(ZeDelayLineTest, MovingMeanWorkedValues)
{
    ZeDelayLine line;
    line.SetLength(4);
    const float in[5] = {1, 1, 1, 1, 1};
    float out[5];
    // The mean divides by the full length from the first sample on, counting the cleared window's
    // zeros: 1/4, 2/4, 3/4, 4/4. The fifth 1 replaces a 1, so the mean stays.
    line.ProcessMean(in, out, 5);
    const float expected[5] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST(ZeDelayLineTest, SquaredConstantAndZeros)
{
    ZeDelayLine line;
    line.SetLength(5);
    // Seven values fill all five places with 2 * 2, so the sum is 5 * 4 and not 7 * 4.
    line.PushSquaredConstant(2.0f, 7);
    EXPECT_EQ(line.sum, 20.0);
    EXPECT_EQ(line.GetMean(), 4.0);
    // A partial run wraps around the end of the window and keeps the sum exact.
    line.Clear();
    line.PushZeros(3);
    // The zeros took indices 0 to 2, so the nines go to 3, 4, 0 and 1. The next write is at 2,
    // which holds the last zero.
    line.PushSquaredConstant(3.0f, 4);
    EXPECT_EQ(line.position, 2);
    EXPECT_EQ(line.sum, 36.0);
    line.PushZeros(2); // replaces a zero and a nine
    EXPECT_EQ(line.sum, 27.0);
    line.PushZeros(10);
    EXPECT_EQ(line.sum, 0.0);
    EXPECT_EQ(line.position, 0);
}

TEST(ZeDelayLineTest, RmsOfAConstantSettles)
{
    ZeDelayLine line;
    line.SetLength(6);
    std::vector<float> in(10, -0.5f);
    // Input and output are the same buffer, so each sample has to be read before its result
    // replaces it. At index 4 only five of six squares are in: sqrt(5 * 0.25 / 6) is about 0.456.
    // From index 5 on the window is full.
    line.ProcessRMS(in.data(), in.data(), 10);
    EXPECT_LT(in[4], 0.5f);
    for (int32_t i = 5; i < 10; ++i)
        EXPECT_FLOAT_EQ(in[i], 0.5f) << i;
}

TEST(ZeDelayLineTest, RunningSumMatchesTheWindowOverLongRuns)
{
    std::mt19937 random(35);
    std::uniform_real_distribution<float> value(-1, 1);
    ZeDelayLine line;
    line.SetLength(37);
    for (int32_t block = 0; block < 200; ++block)
    {
        // Sizes from 0 to 49 around a window of 37 mix empty pushes, partial ones that update the
        // sum step by step, and whole-window ones that recompute it.
        std::vector<float> in(static_cast<size_t>(random() % 50));
        for (float& v : in)
            v = value(random);
        line.Push(in.data(), static_cast<int32_t>(in.size()));
    }
    double exact = 0;
    for (float v : line.window)
        exact += v;
    // Whole-window pushes store the recomputed sum rounded to float.
    EXPECT_NEAR(line.sum, exact, 1e-5);
}

TEST(ZeDelayLineTest, ResizeStretchesTheSignal)
{
    ZeDelayLine line;
    line.SetLength(4);
    const float ramp[4] = {0, 1, 2, 3};
    line.Push(ramp, 4);
    line.Resize(8, false);
    ASSERT_EQ(line.GetLength(), 8);
    EXPECT_EQ(line.window[0], 0.0f);
    EXPECT_EQ(line.window[7], 3.0f);
    for (int32_t i = 1; i < 8; ++i)
        EXPECT_GT(line.window[i], line.window[i - 1]);
    // Eight evenly spaced values from 0 to 3 have the mean 1.5, so the sum has to follow the new
    // window: 8 * 1.5 = 12.
    EXPECT_NEAR(line.sum, 12.0, 1e-5);

    // The oldest value comes first after a partial push, and negatives go unless allowed.
    ZeDelayLine wrapped;
    wrapped.SetLength(3);
    const float values[4] = {-1, 5, 6, 7};
    wrapped.Push(values, 1);
    wrapped.Push(values + 1, 3); // whole window: 5, 6, 7
    const float more[1] = {-4};
    wrapped.Push(more, 1); // window 6, 7, -4 from position 1
    wrapped.Resize(3.5, false);
    // Shrinking to two keeps the ends of the sequence in time order, 6 and -4, and the negative
    // one becomes 0. Reading from index 0 instead would start with -4.
    wrapped.Resize(2, false);
    EXPECT_EQ(wrapped.window[0], 6.0f);
    EXPECT_EQ(wrapped.window[1], 0.0f);
    EXPECT_EQ(wrapped.position, 0);
}

TEST(ZeDelayLineTest, FreedWindowIgnoresPushes)
{
    ZeDelayLine line;
    line.SetLength(16);
    line.Free();
    EXPECT_EQ(line.GetLength(), 0);
    const float in[2] = {1, 2};
    // The nines are markers: with a length of 0 there is no mean to compute, and the output must
    // stay untouched.
    float out[2] = {9, 9};
    line.Push(in, 2);
    line.ProcessMean(in, out, 2);
    EXPECT_EQ(out[0], 9.0f);
    // A freed line is usable again after SetLength.
    line.SetLength(1);
    EXPECT_EQ(line.GetLength(), 1);
}
