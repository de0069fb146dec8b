// ZeAlignedArray<float>::FindBestMatch: the best offset, the overlap-only means and the edge cases.
#include "core/containers/ZeArray.h"

#include <gtest/gtest.h>

// The result holds one mean absolute difference per signal offset, so eight samples give eight
// entries. At offset 3 the pattern matches exactly and the mean is 0.
TEST(ZeAlignedArrayMatchTest, FindsTheOffsetOfTheSmallestMeanDifference)
{
    const float signal[] = {0.5f, -1.0f, 0.25f, 3.0f, 1.0f, -2.0f, 0.75f, 0.0f};
    const float pattern[] = {3.0f, 1.0f, -2.0f};
    ZeAlignedArray<float> values;
    EXPECT_EQ(values.FindBestMatch(signal, 8, pattern, 3), 3);
    ASSERT_EQ(values.Count(), 8);
    EXPECT_FLOAT_EQ(values[3], 0.0f);
    // Entry 0: (|0.5 - 3| + |-1 - 1| + |0.25 + 2|) / 3.
    EXPECT_FLOAT_EQ(values[0], (2.5f + 2.0f + 2.25f) / 3.0f);
}

// Offset 3 compares two samples, offset 4 only one. Dividing by the full pattern length would give
// 1/3 instead of 1 at offset 4.
TEST(ZeAlignedArrayMatchTest, ALongPatternIsAveragedOverTheOverlapOnly)
{
    const float signal[] = {9.0f, 9.0f, 9.0f, 1.0f, 2.0f};
    const float pattern[] = {1.0f, 2.0f, 50.0f};
    ZeAlignedArray<float> values;
    // Twenty old entries must be replaced, not appended to.
    values.AddCopies(20, 7.0f);
    EXPECT_EQ(values.FindBestMatch(signal, 5, pattern, 3), 3) << "the last two samples match the pattern's start";
    ASSERT_EQ(values.Count(), 5) << "a longer array is cut to the signal";
    EXPECT_FLOAT_EQ(values[3], 0.0f);
    EXPECT_FLOAT_EQ(values[4], 1.0f) << "one sample of overlap: |2 - 1|";
}

// An empty signal returns -1 and empties the array. An empty pattern scores 0 at both offsets, and
// the tie goes to the first.
TEST(ZeAlignedArrayMatchTest, EmptyInputs)
{
    const float signal[] = {1.0f, 2.0f};
    ZeAlignedArray<float> values;
    values.AddCopies(3, 1.0f);
    EXPECT_EQ(values.FindBestMatch(signal, 0, signal, 2), -1);
    EXPECT_EQ(values.Count(), 0);
    EXPECT_EQ(values.FindBestMatch(signal, 2, nullptr, 0), 0) << "no pattern: every offset fits equally";
    ASSERT_EQ(values.Count(), 2);
    EXPECT_EQ(values[1], 0.0f);
}
