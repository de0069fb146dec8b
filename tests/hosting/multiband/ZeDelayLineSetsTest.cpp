// Tests of the multiband delay-line sets: a clean-up deletes the sets or keeps them (lines and
// samples) for the next resize, and release frees the outer block.
#include "hosting/multiband/ZeDelayLineSets.h"

#include <gtest/gtest.h>
#include <memory>

// Each row runs one life cycle: three sets with a line in the last, Clear with the row's two
// flags, then a second Resize(3) to see what survived.
TEST(ZeDelayLineSetsTest, ClearDeletesOrKeepsTheSetsAndReleasesTheBlock)
{
    struct Case
    {
        const char* name;
        bool keep;
        bool release;
        bool linesComeBack;
        bool blockKept;
    };
    const Case cases[] = {
        {"delete, keep the block", false, false, false, true},
        {"delete, free the block", false, true, false, false},
        {"keep the sets", true, false, true, true},
        {"keep, then free the block", true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeDelayLineSets sets;
        sets.Resize(3);
        for (auto& set : sets)
        {
            set.push_back(std::make_unique<ZeSampleDelay>());
            set.back()->SetDelay(16);
        }
        // The address is taken before Clear and afterwards compared, not dereferenced, so a row
        // that deletes the line may still hold it.
        const ZeSampleDelay* line = sets[2][0].get();
        ASSERT_EQ(sets.size(), 3u);

        sets.Clear(c.keep, c.release);
        EXPECT_TRUE(sets.empty());
        // Capacity tells whether the outer block is still there; size cannot, as it is 0 in every
        // row.
        EXPECT_EQ(sets.capacity() > 0, c.blockKept);
        EXPECT_EQ(sets.begin(), sets.end()) << "nothing in use is iterated";

        sets.Resize(3);
        ASSERT_EQ(sets.size(), 3u);
        // Rows three and four both keep the sets, but freeing the block takes the kept sets with
        // it.
        if (c.linesComeBack)
        {
            ASSERT_EQ(sets[2].size(), 1u);
            EXPECT_EQ(sets[2][0].get(), line) << "the kept line is back";
            EXPECT_EQ(sets[2][0]->GetLength(), 16);
        }
        else
            EXPECT_TRUE(sets[2].empty()) << "a deleted set comes back empty";
    }
}
