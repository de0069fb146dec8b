// Tests of the small numeric helpers and the character-to-text table.
#include "core/numeric/ZeNumericHelpers.h"

#include "core/containers/ZeArray.h"
#include "core/text/ZeCharTextTable.h"

#include <gtest/gtest.h>
#include <vector>

// Pins the numeric helpers down with worked values, and the character table with a short run of
// calls. The resampling and block-size tests walk a table of cases and name the failing row
// through SCOPED_TRACE. The resize test instead carries one array through successive sizes, so
// each step starts from the values the step before left, and its order matters.
TEST(ZeNumericHelpersTest, ResampleLinearInPlaceTable)
{
    struct Case
    {
        const char* name;
        std::vector<float> values; // room for max(old, new) values
        int32_t oldCount;
        int32_t newCount;
        std::vector<float> expected;
    };
    // New value i is read at old position i * (old - 1) / (new - 1), which keeps both ends: four
    // to three steps by 1.5, so the middle value is 4.5, halfway between 3 and 6. When shrinking,
    // entries past the new count keep their old contents, as the trailing 3, 4 of the second row
    // show.
    const Case cases[] = {
        {"three to five", {0, 1, 2, 9, 9}, 3, 5, {0, 0.5f, 1, 1.5f, 2}},
        {"five to three", {0, 1, 2, 3, 4}, 5, 3, {0, 2, 4, 3, 4}},
        {"one repeated", {7, 0, 0, 0}, 1, 4, {7, 7, 7, 7}},
        {"none leaves the array", {5, 6, 7}, 0, 3, {5, 6, 7}},
        {"equal counts", {1, 2, 3}, 3, 3, {1, 2, 3}},
        {"fewer than two wanted", {1, 2, 3}, 3, 1, {1, 2, 3}},
        {"two to four", {0, 3, 0, 0}, 2, 4, {0, 1, 2, 3}},
        {"four to two keeps the ends", {1, 5, 6, 8}, 4, 2, {1, 8, 6, 8}},
        {"four to three", {0, 3, 6, 9}, 4, 3, {0, 4.5f, 9, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> values = c.values;
        ResampleLinearInPlace(values.data(), c.oldCount, c.newCount);
        EXPECT_EQ(values, c.expected);
    }
}

TEST(ZeNumericHelpersTest, ScaleBlockSizeToSampleRateTable)
{
    struct Case
    {
        int32_t size;
        double rate;
        int32_t expected;
    };
    // The size is scaled by rate / 48000 and taken to the nearest power of two: 1024 at 44100
    // gives 940.8 and so 1024, while 1024 at 32000 gives about 682.7, which is nearer to 512.
    const Case cases[] = {
        {1024, 48000, 1024},
        {1024, 44100, 1024},
        {1024, 96000, 2048},
        {1024, 32000, 512},
        {1024, 192000, 4096},
        {1024, 22050, 512},
        {2, 48000, 2},
        {1, 48000, 1},
        {0, 48000, 0},
        {3, 48000, 2},
        {5, 48000, 4},
        // 3 and 768 lie exactly between a power of two and its half: the tie goes to the half.
        {768, 48000, 512},
        // Absurd rates stay inside the int range.
        {1024, 1e300, 1073741824},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " at " << c.rate);
        EXPECT_EQ(ScaleBlockSizeToSampleRate(c.size, c.rate), c.expected);
    }
}

TEST(ZeNumericHelpersTest, ShapeStepCount)
{
    // The count is 64 times the square of the first argument, but at least 0.5, or at least 1 when
    // the flag asks for a whole number.
    EXPECT_EQ(ShapeStepCount(0.0, true), 1.0);
    EXPECT_EQ(ShapeStepCount(0.0, false), 0.5);
    EXPECT_EQ(ShapeStepCount(0.5, true), 16.0);
    // Spelled as a product because EXPECT_EQ compares doubles exactly, and a literal 5.76 might
    // differ in the last bit.
    EXPECT_EQ(ShapeStepCount(0.3, false), 64.0 * 0.3 * 0.3);
    EXPECT_EQ(ShapeStepCount(0.3, true), 6.0); // 5.76
    EXPECT_EQ(ShapeStepCount(1.0, true), 64.0);
}

TEST(ZeNumericHelpersTest, ResizeFloatArrayKeepingShape)
{
    ZeSmallArray<float, 8> values;
    for (float v : {0.0f, 1.0f, 2.0f})
        values.Add(v);
    ResizeFloatArrayKeepingShape(values, 5);
    ASSERT_EQ(values.Count(), 5);
    EXPECT_EQ(values.Capacity(), 5);
    EXPECT_TRUE(values.UsesInlineRoom());
    EXPECT_EQ(std::vector<float>(values.begin(), values.end()), (std::vector<float>{0, 0.5f, 1, 1.5f, 2}));

    // Nine values outgrow the inline room of 8. From five values the step is 4 / 8 = 0.5, so index
    // 4 reads old index 2, which holds 1.
    ResizeFloatArrayKeepingShape(values, 9);
    EXPECT_EQ(values.Count(), 9);
    EXPECT_EQ(values.Capacity(), 16);
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[4], 1.0f);
    EXPECT_EQ(values[8], 2.0f);

    // Shrinking from nine steps by 8 / 2 = 4 and picks indices 0, 4 and 8, which brings back the
    // first three values.
    ResizeFloatArrayKeepingShape(values, 3);
    EXPECT_EQ(values.Count(), 3);
    EXPECT_EQ(values.Capacity(), 3);
    EXPECT_EQ(std::vector<float>(values.begin(), values.end()), (std::vector<float>{0, 1, 2}));

    ResizeFloatArrayKeepingShape(values, 3);
    EXPECT_EQ(values.Count(), 3);
    ResizeFloatArrayKeepingShape(values, 0);
    EXPECT_EQ(values.Count(), 0);
}

TEST(ZeCharTextTableTest, SetMarksTheByteValue)
{
    ZeCharTextTable table;
    EXPECT_FALSE(table.IsSet(u'&'));
    EXPECT_TRUE(table.Get(u'&').IsEmpty());
    table.Set(u'&', "&amp;");
    EXPECT_TRUE(table.IsSet(u'&'));
    EXPECT_EQ(table.Get(u'&'), ZeString("&amp;"));
    // Characters are indexed by their low byte.
    EXPECT_TRUE(table.IsSet(static_cast<char16_t>(0x0126)));
    // A second Set on the same character replaces its text.
    table.Set(u'&', "x");
    EXPECT_EQ(table.Get(u'&'), ZeString("x"));
    EXPECT_FALSE(table.IsSet(u'<'));
}
