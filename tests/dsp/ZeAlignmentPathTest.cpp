// Tests of the alignment-path flattening and statistics.
#include "dsp/ZeAlignmentPath.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
std::vector<ZeAlignmentPair> Path(std::initializer_list<std::pair<int32_t, int32_t>> pairs)
{
    std::vector<ZeAlignmentPair> path;
    for (const auto& [x, y] : pairs)
        path.push_back({x, y});
    return path;
}
} // namespace

TEST(ZeAlignmentPathTest, FlattenPathExcursions)
{
    // Offsets 0, 1, 2, 1, 0: the pair (2, 0) goes; scanning resumes after the rise to offset 1.
    std::vector<ZeAlignmentPair> bump = Path({{0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 4}});
    EXPECT_EQ(FlattenPathExcursions(bump), 1);
    EXPECT_EQ(bump, Path({{0, 0}, {1, 0}, {3, 2}, {4, 4}}));

    // An offset that only grows is left alone.
    std::vector<ZeAlignmentPair> rising = Path({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    EXPECT_EQ(FlattenPathExcursions(rising), 0);
    EXPECT_EQ(rising.size(), 4u);

    // A planted detour below the diagonal (offsets 0, -1, -2, -3, -2, -1, 0) loses one pair per
    // pass; repeated passes flatten it.
    std::vector<ZeAlignmentPair> dip = Path({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {5, 5}});
    std::vector<ZeAlignmentPair> once = dip;
    EXPECT_EQ(FlattenPathExcursions(once), 1);
    // The deepest pair goes: offsets 0, -1, -2, -2, -1, 0.
    EXPECT_EQ(once, Path({{0, 0}, {0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {5, 5}}));
    int32_t passes = 0;
    while (GetPathMaxDeviation(dip) > 0 && passes < 10)
    {
        FlattenPathExcursions(dip);
        ++passes;
    }
    EXPECT_EQ(GetPathMaxDeviation(dip), 0);
    EXPECT_LE(passes, 3);

    std::vector<ZeAlignmentPair> empty;
    EXPECT_EQ(FlattenPathExcursions(empty), 0);
}

TEST(ZeAlignmentPathTest, Statistics)
{
    const std::vector<ZeAlignmentPair> path = Path({{0, 0}, {1, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {5, 6}});
    EXPECT_EQ(GetPathMaxDeviation(path), 1);
    EXPECT_EQ(CountPathRepeats(path), 1); // one repeated x, two repeated y
    EXPECT_EQ(CountPathRepeats({}), 0);
    EXPECT_EQ(GetPathMaxDeviation({}), 0);
}
