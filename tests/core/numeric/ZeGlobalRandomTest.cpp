// Tests of the shared 48-bit random generator.
#include "core/numeric/ZeGlobalRandom.h"

#include <gtest/gtest.h>

// Seeds the one shared state, steps it, and checks each new state against state * 25214903917 + 11
// modulo 2^48.
TEST(ZeGlobalRandomTest, StepsFollowTheRecurrence)
{
    static_assert(ZeGlobalRandom::Advance(0) == 11);
    // The multiplication wraps modulo 2^48.
    EXPECT_EQ(ZeGlobalRandom::Advance(ZeGlobalRandom::kMask),
              ((ZeGlobalRandom::kMask * 25214903917ull) + 11) & ZeGlobalRandom::kMask);
    ZeGlobalRandom::SetState(0);
    EXPECT_EQ(ZeGlobalRandom::Step(), 11u);
    const uint64_t second = (11 * 25214903917ull + 11) & ZeGlobalRandom::kMask;
    // Next steps like Step but hands out only the state shifted right by 16 bits.
    EXPECT_EQ(ZeGlobalRandom::Next(), static_cast<uint32_t>(second >> 16));
    EXPECT_EQ(ZeGlobalRandom::GetState(), second);
    ZeGlobalRandom::SetState(~0ull);
    EXPECT_EQ(ZeGlobalRandom::GetState(), ZeGlobalRandom::kMask);
}
