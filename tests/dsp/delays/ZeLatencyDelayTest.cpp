// The whole-sample delay line: pass-through at 0, delays across blocks, feeding and resizing.
#include "dsp/delays/ZeLatencyDelay.h"

#include <gtest/gtest.h>
#include <vector>

TEST(ZeLatencyDelayTest, DelaysAcrossBlocksOfAnyLength)
{
    struct Case
    {
        const char* name;
        int32_t delay;
        std::vector<int32_t> blocks;
    };
    // A delay of 4 first gets blocks too short to fill the line, then one of 10 that is longer
    // than it. Blocks of 8 with a delay of 3 exceed it from the start.
    const Case cases[] = {
        {"pass-through", 0, {5, 3}}, {"shorter blocks", 4, {1, 2, 3, 10}}, {"longer blocks", 3, {8, 8}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeLatencyDelay line(c.delay);
        int32_t t = 0;
        for (int32_t n : c.blocks)
        {
            std::vector<float> block(static_cast<size_t>(n));
            for (int32_t k = 0; k < n; ++k)
                block[static_cast<size_t>(k)] = static_cast<float>(t + k + 1);
            line.Process(block.data(), n);
            for (int32_t k = 0; k < n; ++k)
            {
                // Samples count up from 1 across blocks, so 0 can only be the line's initial
                // silence. With a delay of 4, output 5 comes from input 1, whose value is 2.
                const int32_t source = t + k - c.delay;
                ASSERT_EQ(block[static_cast<size_t>(k)], source < 0 ? 0.0f : static_cast<float>(source + 1)) << t + k;
            }
            t += n;
        }
    }
}

TEST(ZeLatencyDelayTest, FeedKeepsTheMostRecentSamplesAndANewDelayClears)
{
    ZeLatencyDelay line(3);
    const float block[5] = {1, 2, 3, 4, 5};
    // Only 3, 4 and 5 fit. Each Tick below returns the oldest sample and stores a zero in its
    // place.
    line.Feed(block, 5);
    EXPECT_EQ(line.Tick(0.0f), 3.0f);
    EXPECT_EQ(line.Tick(0.0f), 4.0f);
    line.SetDelay(3);
    EXPECT_EQ(line.Tick(0.0f), 5.0f) << "the same delay keeps the content";
    // Puts nonzero samples in first, so that the zeros read after the change to 2 prove the
    // clearing.
    line.Feed(block, 2);
    line.SetDelay(2);
    EXPECT_EQ(line.Tick(0.0f), 0.0f);
    EXPECT_EQ(line.Tick(0.0f), 0.0f);
}

TEST(ZeLatencyDelayTest, FeedOfShortBlocksWrapsAroundTheLine)
{
    // Blocks shorter than the line, the second crossing its end: the line then holds the latest
    // samples, oldest first.
    struct Case
    {
        const char* name;
        std::vector<int32_t> blocks;
    };
    // In a line of 5, blocks of 3 and 4 write the second run to indices 3 and 4, then 0 and 1.
    // Blocks of 2 and 3 stop exactly at the end, where the position has to return to 0.
    const Case cases[] = {{"one run", {2, 2}}, {"across the end", {3, 4}}, {"ending at the end", {2, 3}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeLatencyDelay line(5);
        float next = 1.0f;
        for (int32_t n : c.blocks)
        {
            std::vector<float> block(static_cast<size_t>(n));
            for (float& sample : block)
                sample = next++;
            line.Feed(block.data(), n);
        }
        // The last five samples come out. After 2 + 2 samples next is 5, so the range is 0 to 4
        // and its 0 stands for the place not yet filled.
        for (float expected = next - 5.0f; expected < next; expected += 1.0f)
            EXPECT_EQ(line.Tick(0.0f), expected < 1.0f ? 0.0f : expected);
    }
}
