// Tests of the bit helpers: powers of two for sizes.
#include "core/numeric/ZeBits.h"

#include <gtest/gtest.h>

TEST(ZeBitsTest, PowersOfTwo)
{
    const struct
    {
        int32_t n;
        int32_t above2;
        uint32_t roundUp;
    } cases[] = {{0, 0, 0},
                 {1, 1, 1},
                 {2, 2, 2},
                 {3, 4, 4},
                 {4, 4, 4},
                 {5, 8, 8},
                 {1025, 2048, 2048},
                 {1 << 30, 1 << 30, 1u << 30},
                 {(1 << 29) + 1, 1 << 30, 1u << 30}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(NextPowerOfTwoAbove2(c.n), c.above2) << c.n;
        EXPECT_EQ(ZeRoundUpToPowerOfTwo(static_cast<uint32_t>(c.n)), c.roundUp) << c.n;
        EXPECT_EQ(ZeRoundUpToPowerOfTwo64(static_cast<uint64_t>(c.n)), c.roundUp) << c.n;
    }
    // A negative count is handed back as it is.
    EXPECT_EQ(NextPowerOfTwoAbove2(-7), -7);
    EXPECT_EQ(ZeRoundUpToPowerOfTwo64(uint64_t{1} << 40 | 1), uint64_t{1} << 41);
}
