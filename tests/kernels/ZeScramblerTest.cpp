// Tests of the byte scrambler: self-inverse, block splitting, zero length and the fixed constants.
#include "kernels/ZeScrambler.h"

#include "tests/support/ZeKernelTiers.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
std::vector<uint8_t> SampleBytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    uint32_t x = 12345;
    for (uint8_t& b : bytes)
    {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}
} // namespace

TEST(ZeScramblerTest, FirstBytesFollowTheFixedConstants)
{
    // Zero bytes show the state sequence itself: 0x5A, then (s + 0x3B) ^ 0xA6 each step.
    std::vector<uint8_t> bytes(4, 0);
    uint8_t state = 0x5A;
    scrambleBytes(bytes.data(), 4, &state);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x5A, 0x33, 0xC8, 0xA5}));
    EXPECT_EQ(state, 0x46);
}

TEST(ZeScramblerTest, SplitCallsCarryingTheStateMatchOneCall)
{
    const std::vector<uint8_t> original = SampleBytes(4096);
    std::vector<uint8_t> whole = original;
    uint8_t wholeState = 0x17;
    scrambleBytes(whole.data(), 4096, &wholeState);

    std::vector<uint8_t> split = original;
    uint8_t splitState = 0x17;
    scrambleBytes(split.data(), 1000, &splitState);
    scrambleBytes(split.data() + 1000, 3096, &splitState);

    EXPECT_EQ(split, whole);
    EXPECT_EQ(splitState, wholeState);
    EXPECT_NE(whole, original);
}

TEST(ZeScramblerTest, ScramblingTwiceFromTheSameStateRestores)
{
    const std::vector<uint8_t> original = SampleBytes(777);
    for (int start : {0, 1, 0x5A, 0xFF})
    {
        SCOPED_TRACE(start);
        std::vector<uint8_t> bytes = original;
        uint8_t state = static_cast<uint8_t>(start);
        scrambleBytes(bytes.data(), 777, &state);
        state = static_cast<uint8_t>(start);
        scrambleBytes(bytes.data(), 777, &state);
        EXPECT_EQ(bytes, original);
    }
}

TEST(ZeScramblerTest, NonPositiveLengthChangesNothing)
{
    for (int32_t length : {0, -1, -4096})
    {
        SCOPED_TRACE(length);
        uint8_t bytes[2] = {7, 9};
        uint8_t state = 0x81;
        scrambleBytes(bytes, length, &state);
        EXPECT_EQ(state, 0x81);
        EXPECT_EQ(bytes[0], 7);
        EXPECT_EQ(bytes[1], 9);
    }
}

TEST(ZeScramblerTest, StateRunsThroughAllValuesBeforeRepeating)
{
    // A short cycle would repeat the mask every few bytes; the constants give the full 256.
    for (int start = 0; start < 256; ++start)
    {
        std::vector<uint8_t> zeros(256, 0);
        uint8_t state = static_cast<uint8_t>(start);
        scrambleBytes(zeros.data(), 256, &state);
        EXPECT_EQ(std::set<uint8_t>(zeros.begin(), zeros.end()).size(), 256u) << "start " << start;
        EXPECT_EQ(state, start);
    }
}

TEST(ZeScramblerTest, EveryTierScramblesAlike)
{
    ZeExpectSameOnEveryTier(scrambleBytes,
                            [](auto entry, std::mt19937& rng, int32_t count)
                            {
                                std::vector<uint8_t> bytes =
                                    ZeKernelBuffer<uint8_t>(rng, count < 0 ? count : count * 37, 5);
                                uint8_t state = static_cast<uint8_t>(rng());
                                entry(bytes.data(), count < 0 ? count : count * 37, &state);
                                ZeKernelBytes out;
                                out.Add(bytes);
                                out.Add(state);
                                return out;
                            });
}
