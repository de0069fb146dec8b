// The lane buffer grid: used slots hold the length, unused channel slots own no memory.
#include "hosting/ZeLaneBufferGrid.h"

#include <gtest/gtest.h>

// Prepares one grid three times, so the later checks depend on the storage the earlier calls left
// behind.
TEST(ZeLaneBufferGridTest, StrideSlotsAboveTheChannelsStayEmpty)
{
    ZeLaneBufferGrid grid;
    // Three groups at a stride of 4 make 12 slots; with 2 channels, group 1 uses slots 4 and 5.
    grid.Prepare(3, 2, 4, 64);
    EXPECT_EQ(grid.GetSlotCount(), 12);
    for (int32_t g = 0; g < 3; ++g)
    {
        SCOPED_TRACE(g);
        EXPECT_NE(grid.GetArray(g * 4 + 0, 0), nullptr);
        EXPECT_NE(grid.GetArray(g * 4 + 1, 1), nullptr);
        EXPECT_EQ(grid.GetArray(g * 4 + 2, 0), nullptr);
        EXPECT_EQ(grid.GetArray(g * 4 + 3, 1), nullptr);
        EXPECT_EQ(grid.GetArray(g * 4 + 1, 0)[63], 0.0f) << "new samples are 0";
    }
    float* before = grid.GetArray(0, 0);
    grid.Prepare(3, 2, 4, 32);
    EXPECT_EQ(grid.GetLength(), 32);
    EXPECT_EQ(grid.GetArray(0, 0), before) << "a shorter length keeps the block";
    grid.Prepare(1, 2, 2, 16);
    EXPECT_EQ(grid.GetSlotCount(), 2) << "surplus slots go";
    // Slot 5 had memory under the first layout; now, past the count of 2, it must give null.
    EXPECT_EQ(grid.GetArray(5, 0), nullptr);
}
