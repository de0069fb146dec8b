// Tests of the whole-sample delays: the sample delay and its stretch, the feedback line, the ring,
// the crossfading delay and the sliding maximum.
#include "dsp/delays/ZeSampleDelay.h"

#include "dsp/delays/ZeCrossfadeDelay.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace
{

std::vector<float> SampleDelayRamp(int32_t n, float start = 1.0f)
{
    std::vector<float> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), start);
    return v;
}

// Runs the signal through a processor in blocks of the given size (separately or in place) and
// returns the whole output.
template <class Delay>
std::vector<float> RunBlocks(Delay& delay, const std::vector<float>& in, int32_t block, bool inPlace)
{
    std::vector<float> out(in.size());
    for (size_t at = 0; at < in.size(); at += static_cast<size_t>(block))
    {
        const int32_t n = static_cast<int32_t>(std::min(in.size() - at, static_cast<size_t>(block)));
        if (inPlace)
        {
            std::copy(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at) + n,
                      out.begin() + static_cast<long>(at));
            delay.ProcessInPlace(out.data() + at, n);
        }
        else
        {
            delay.Process(in.data() + at, out.data() + at, n);
        }
    }
    return out;
}

// The two-position use of a sample delay, run as the other delays are.
struct TwoPointerDelay
{
    ZeSampleDelay line;
    explicit TwoPointerDelay(int32_t delay) { line.SetLengthTwoPointer(delay); }
    void Process(const float* in, float* out, int32_t n) { line.ProcessTwoPointer(in, out, n); }
    void ProcessInPlace(float* buffer, int32_t n) { line.ProcessTwoPointer(buffer, buffer, n); }
};

} // namespace

TEST(ZeSampleDelayTest, DelaysAreExactAcrossBlockSizes)
{
    const std::vector<float> in = SampleDelayRamp(1500);
    for (int32_t delay : {1, 3, 15, 16, 17, 127, 128, 129, 200, 255, 256, 257, 700})
        for (int32_t block : {1, 7, 16, 64, 128, 200, 300, 1024})
            for (bool inPlace : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "delay " << delay << " block " << block << " in place " << inPlace);
                ZeSampleDelay sampleDelay;
                sampleDelay.SetDelay(delay);
                ZeRing ring;
                ring.SetSize(1024, delay);
                ZeCrossfadeDelay crossfade;
                crossfade.SetDelay(delay);
                TwoPointerDelay twoPointer(delay);
                const std::vector<float> a = RunBlocks(sampleDelay, in, block, inPlace);
                const std::vector<float> b = RunBlocks(ring, in, block, inPlace);
                const std::vector<float> c = RunBlocks(crossfade, in, block, inPlace);
                const std::vector<float> d = RunBlocks(twoPointer, in, block, inPlace);
                for (size_t i = 0; i < in.size(); ++i)
                {
                    const float expected = i < static_cast<size_t>(delay) ? 0.0f : in[i - static_cast<size_t>(delay)];
                    ASSERT_EQ(a[i], expected) << "sample delay at " << i;
                    ASSERT_EQ(b[i], expected) << "ring at " << i;
                    ASSERT_EQ(c[i], expected) << "crossfade delay at " << i;
                    ASSERT_EQ(d[i], expected) << "two-position line at " << i;
                }
            }
}

TEST(ZeSampleDelayTest, WorkedCases)
{
    // One sample: [1, 2, 3] gives [0, 1, 2] in both forms; no delay copies or leaves the buffer.
    for (bool inPlace : {false, true})
    {
        ZeSampleDelay d;
        d.SetDelay(1);
        const std::vector<float> out = RunBlocks(d, {1, 2, 3}, 3, inPlace);
        EXPECT_EQ(out, (std::vector<float>{0, 1, 2}));
        ZeSampleDelay none;
        none.SetDelay(0);
        EXPECT_EQ(RunBlocks(none, {4, 5}, 2, inPlace), (std::vector<float>{4, 5}));
    }

    // 200 samples in place with a block of 300: the old ring, then the block's first 100; the ring
    // then holds the block's last 200.
    ZeSampleDelay d;
    d.SetDelay(200);
    std::vector<float> history = SampleDelayRamp(200, -200.0f);
    d.Process(history.data(), std::vector<float>(200).data(), 200);
    std::vector<float> block = SampleDelayRamp(300);
    d.ProcessInPlace(block.data(), 300);
    for (int32_t i = 0; i < 200; ++i)
        ASSERT_EQ(block[i], history[i]);
    for (int32_t i = 200; i < 300; ++i)
        ASSERT_EQ(block[i], static_cast<float>(i - 199));
    std::vector<float> ring(200);
    d.Read(ring.data(), 200);
    for (int32_t i = 0; i < 200; ++i)
        ASSERT_EQ(ring[i], static_cast<float>(101 + i));

    // A block longer than the ring keeps exactly its last samples, in order from index 0.
    ZeSampleDelay w;
    w.SetDelay(4);
    const std::vector<float> ten = SampleDelayRamp(10);
    EXPECT_EQ(w.Write(ten.data(), 10), 0);
    EXPECT_EQ(w.GetPosition(), 0);
    EXPECT_EQ(std::vector<float>(w.GetData(), w.GetData() + 4), (std::vector<float>{7, 8, 9, 10}));
    EXPECT_EQ(w.Write(ten.data(), 3), 0);
    EXPECT_EQ(w.Write(ten.data(), 3), 1);
    EXPECT_EQ(w.GetPosition(), 2);
}

TEST(ZeSampleDelayTest, NewLengthStretchesTheContent)
{
    ZeSampleDelay d;
    d.SetDelay(4);
    const float content[4] = {0, 1, 2, 3};
    d.Write(content, 4);
    EXPECT_FALSE(d.SetDelay(4));
    EXPECT_TRUE(d.SetDelay(8));
    std::vector<float> out(8);
    d.Read(out.data(), 8);
    const float expected[8] = {0, 3.0f / 7, 6.0f / 7, 9.0f / 7, 12.0f / 7, 15.0f / 7, 18.0f / 7, 3};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-6) << i;

    // Rotated content (position not 0) is stretched oldest first, and squeezing keeps the ends.
    ZeSampleDelay r;
    r.SetDelay(4);
    r.Write(content, 4);
    const float more[2] = {4, 5};
    r.Write(more, 2);
    EXPECT_TRUE(r.SetDelay(3));
    std::vector<float> squeezed(3);
    r.Read(squeezed.data(), 3);
    EXPECT_EQ(squeezed, (std::vector<float>{2, 3.5f, 5}));

    ZeSampleDelay2 second;
    second.SetDelay(10);
    second.SetReadOffset(4);
    second.SetDelay(12);
    EXPECT_EQ(second.GetReadOffset(), 0);
}

TEST(ZeSampleDelayTest, InPlaceChangesWithinTheRoomStretchLikeSetDelayAndKeepTheStorage)
{
    // The same changes through both forms: equal content, and the in-place line never moves its
    // samples to new storage (so it allocates nothing) while it stays within its room.
    ZeSampleDelay plain;
    ZeSampleDelay inPlace;
    inPlace.Reserve(64);
    const float* storage = inPlace.GetData();
    const float content[6] = {0, 1, 2, 3, 4, 5};
    for (ZeSampleDelay* d : {&plain, &inPlace})
        d->SetDelay(4), d->Write(content, 6);
    for (const int32_t n : {3, 9, 64, 2, 1, 5})
    {
        SCOPED_TRACE(n);
        EXPECT_TRUE(plain.SetDelay(n));
        EXPECT_TRUE(inPlace.SetDelayInPlace(n));
        EXPECT_EQ(inPlace.GetLength(), plain.GetLength());
        EXPECT_EQ(inPlace.GetRequestedDelay(), n);
        std::vector<float> a(static_cast<size_t>(plain.GetLength())), b(a.size());
        plain.Read(a.data(), plain.GetLength());
        inPlace.Read(b.data(), inPlace.GetLength());
        EXPECT_EQ(a, b);
        EXPECT_EQ(inPlace.GetData(), storage);
    }
    EXPECT_FALSE(inPlace.SetDelayInPlace(5));
}

TEST(ZeSampleDelayTest, FeedbackLineSizes)
{
    struct Case
    {
        const char* name;
        int32_t delay;
        bool longInterpolator;
        int32_t length, usable;
        double maxRead;
    };
    const Case cases[] = {
        {"long 1000", 1000, true, 2048, 2009, 2028},
        {"short 1000", 1000, false, 1024, 1019, 1021},
        {"short 0", 0, false, 8, 3, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeFeedbackDelayLine line;
        EXPECT_TRUE(line.SetMaxDelay(c.delay, c.longInterpolator, 1));
        EXPECT_EQ(line.GetLength(), c.length);
        EXPECT_EQ(line.GetUsableDelay(), c.usable);
        EXPECT_EQ(line.GetMaxReadOffset(), c.maxRead);
        EXPECT_EQ(line.GetLengthAsDouble(), c.length);
    }

    // Mode 1 keeps the content when the length stays, mode 2 always clears it, mode 0 stretches.
    ZeFeedbackDelayLine line;
    line.SetMaxDelay(10, false, 1);
    const std::vector<float> ones(16, 1.0f);
    line.Write(ones.data(), 16);
    EXPECT_FALSE(line.SetMaxDelay(10, false, 1));
    EXPECT_EQ(line.GetData()[3], 1.0f);
    EXPECT_FALSE(line.SetMaxDelay(10, false, 2));
    EXPECT_EQ(line.GetData()[3], 0.0f);
    line.Write(ones.data(), 16);
    EXPECT_TRUE(line.SetMaxDelay(20, false, 0));
    EXPECT_EQ(line.GetLength(), 32);
    EXPECT_EQ(line.GetData()[31], 1.0f);
}

TEST(ZeSampleDelayTest, RingWithLongerSize)
{
    ZeRing ring;
    ring.SetSize(8, 3);
    EXPECT_EQ(ring.GetDelay(), 3);
    const std::vector<float> in = SampleDelayRamp(20);
    std::vector<float> out(20);
    ring.Process(in.data(), out.data(), 20);
    for (int32_t i = 0; i < 20; ++i)
        ASSERT_EQ(out[i], i < 3 ? 0.0f : in[i - 3]);
    EXPECT_EQ(ring.GetWritePosition(), (3 + 20) % 8);
    EXPECT_EQ(ring.GetReadPosition(), 20 % 8);
}

TEST(ZeSampleDelayTest, CrossfadeDelaySetUp)
{
    ZeCrossfadeDelay d;
    EXPECT_TRUE(d.SetDelay(1000));
    EXPECT_EQ(d.GetRingSize(), 1024);
    std::vector<float> in(2000, 0.0f), out(2000);
    in[5] = 1.0f;
    d.Process(in.data(), out.data(), 2000);
    for (int32_t i = 0; i < 2000; ++i)
        ASSERT_EQ(out[i], i == 1005 ? 1.0f : 0.0f);
    EXPECT_FALSE(d.SetDelay(1000));

    // A change during a crossfade only moves the target; the delay stays until the fade ends.
    d.SetCrossfadeLength(100);
    EXPECT_TRUE(d.SetDelay(500));
    EXPECT_EQ(d.GetCrossfadeRemaining(), 100);
    EXPECT_TRUE(d.SetDelay(2000));
    EXPECT_EQ(d.GetDelay(), 500);
    EXPECT_EQ(d.GetTargetDelay(), 2000);
    d.ProcessWithCrossfade(in.data(), out.data(), 100);
    EXPECT_EQ(d.GetDelay(), 2000);
    EXPECT_EQ(d.GetRingSize(), 2048);
    EXPECT_EQ(d.GetCrossfadeRemaining(), 100);

    // Zero, then a new delay, builds the line anew.
    EXPECT_TRUE(d.SetDelay(0));
    EXPECT_EQ(d.GetRingSize(), 0);
    d.Process(in.data(), out.data(), 10);
    EXPECT_EQ(out[5], 1.0f);
    EXPECT_TRUE(d.SetDelay(10));
    EXPECT_EQ(d.GetRingSize(), 16);
    EXPECT_EQ(d.GetWriteIndex(), 10);
    EXPECT_EQ(d.GetReadIndex(), 0);
}

TEST(ZeSampleDelayTest, CrossfadeChangesTheDelayWithoutAStep)
{
    // A slow sine: a hard switch of the delay jumps by about 2 pi f x 300 / rate; the crossfade
    // spreads the change over 256 samples, so no sample-to-sample step exceeds the sine's own slope
    // by much.
    const double omega = 2.0 * M_PI * 50.0 / 48000.0;
    std::vector<float> in(8000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(std::sin(omega * static_cast<double>(i)));
    for (int32_t newDelay : {100, 450, 511})
    {
        SCOPED_TRACE(newDelay);
        ZeCrossfadeDelay d;
        d.SetCrossfadeLength(256);
        d.SetDelay(400);
        std::vector<float> out(in.size());
        d.ProcessWithCrossfade(in.data(), out.data(), 4000);
        d.SetDelay(newDelay);
        for (int32_t at = 4000; at < 8000; at += 64)
            d.ProcessWithCrossfade(in.data() + at, out.data() + at, std::min(64, 8000 - at));
        double largestStep = 0.0;
        for (size_t i = 1000; i < out.size(); ++i)
            largestStep = std::max(largestStep, std::fabs(static_cast<double>(out[i]) - out[i - 1]));
        EXPECT_LT(largestStep, 2.0 * omega + 1e-3);
        // After the fade the output is the input delayed by the new amount.
        for (size_t i = 4400; i < out.size(); ++i)
            ASSERT_NEAR(out[i], in[i - static_cast<size_t>(newDelay)], 1e-6) << i;
    }
}

TEST(ZeSampleDelayTest, SlidingMaximum)
{
    ZeSlidingMaximum m;
    m.Reset(3, false, 0.0);
    EXPECT_EQ(m.GetMaximum(), -3.4e38f);
    const float in[] = {1, 5, 2, 0, -1, 3, 3, -2, -3, -4};
    const float expected[] = {1, 5, 5, 5, 2, 3, 3, 3, 3, -2};
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_EQ(m.Process(in[i]), expected[i]) << i;
    // Against a plain window maximum over a longer seeded signal.
    m.Reset(17, true, 0.0);
    uint32_t seed = 12345;
    std::vector<float> signal(2000);
    for (float& v : signal)
    {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f;
    }
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const size_t from = i >= 16 ? i - 16 : 0;
        const float plain =
            *std::max_element(signal.begin() + static_cast<long>(from), signal.begin() + static_cast<long>(i) + 1);
        ASSERT_EQ(m.Process(signal[i]), plain) << i;
    }
}
