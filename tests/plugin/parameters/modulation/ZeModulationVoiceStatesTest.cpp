// Tests of the plain, timed and wide voice states: their size, and the record each makes in a block.
#include "plugin/parameters/modulation/ZeModulationVoiceStates.h"

#include "platform/ZeClock.h"
#include "tests/support/ZeAllocationCount.h"

#include <cstring>
#include <gtest/gtest.h>

// Checks the Create functions of three voice states, which work in two steps: with null they
// return the size in bytes, with a block they construct the state in it and return the same size.
// Blocks are first filled with 0x5A, so a field left unset or a byte written past the state shows.
// The states live in stack memory, so the test ends each one with an explicit destructor call.
TEST(ZeModulationVoiceStatesTest, CreateGivesTheSizeAndMakesTheClearedStateInTheBlock)
{
    struct Case
    {
        const char* name;
        int32_t (*create)(void*);
        int32_t size;
    };
    const Case cases[] = {
        {"plain", &ZePlainVoiceState::Create, static_cast<int32_t>(sizeof(ZePlainVoiceState))},
        {"timed", &ZeTimedVoiceState::Create, static_cast<int32_t>(sizeof(ZeTimedVoiceState))},
        {"wide", &ZeWideVoiceState::Create, static_cast<int32_t>(sizeof(ZeWideVoiceState))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The block must be larger than the largest state, because block[c.size] is read as the
        // first byte behind it.
        alignas(16) unsigned char block[256];
        std::memset(block, 0x5A, sizeof block);
        EXPECT_EQ(c.create(nullptr), c.size);
        EXPECT_EQ(block[0], 0x5A) << "asking for the size makes nothing";
        int32_t made = 0;
        int32_t allocations = 0;
        {
            // The counter lives in this scope alone, so allocations by the test macros around it
            // are not counted.
            const ZeAllocationCount count;
            made = c.create(block);
            allocations = count.Count();
        }
        EXPECT_EQ(made, c.size) << "the same size with a block";
        EXPECT_EQ(allocations, 0) << "made in the block alone";
        EXPECT_EQ(block[c.size], 0x5A) << "nothing past the state is written";
        auto* state = reinterpret_cast<ZeModulationVoiceState*>(block);
        for (uint64_t word : state->words)
            EXPECT_EQ(word, 0u);
        state->~ZeModulationVoiceState();
    }

    alignas(16) unsigned char block[256];
    std::memset(block, 0x5A, sizeof block);
    ZePlainVoiceState::Create(block);
    const auto* plain = reinterpret_cast<ZePlainVoiceState*>(block);
    EXPECT_EQ(plain->values[0], 0.0);
    EXPECT_EQ(plain->values[1], 0.0);
    plain->~ZePlainVoiceState();

    std::memset(block, 0x5A, sizeof block);
    ZeWideVoiceState::Create(block);
    const auto* wide = reinterpret_cast<ZeWideVoiceState*>(block);
    for (double value : wide->values)
        EXPECT_EQ(value, 0.0);
    wide->~ZeWideVoiceState();

    // The timed state holds the clock's milliseconds when it was made, as 32 bits.
    std::memset(block, 0x5A, sizeof block);
    const uint64_t before = ZeClock::MonotonicMilliseconds();
    ZeTimedVoiceState::Create(block);
    const uint64_t after = ZeClock::MonotonicMilliseconds();
    const auto* timed = reinterpret_cast<ZeTimedVoiceState*>(block);
    EXPECT_LE(timed->startTime, 0xFFFFFFFFu) << "a 32-bit time in an 8-byte word";
    // The difference is taken in 32 bits so that it survives a wrap of the clock's low half: a
    // start of 5 after a reading of 0xFFFFFFFE gives 7.
    const uint32_t elapsed = static_cast<uint32_t>(timed->startTime) - static_cast<uint32_t>(before);
    EXPECT_LE(elapsed, static_cast<uint32_t>(after - before));
    timed->~ZeTimedVoiceState();
}
