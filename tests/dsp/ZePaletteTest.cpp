// Tests of the palette helpers: the nearest entry by largest channel difference and its cache.
#include "dsp/ZePalette.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace
{

// Every entry magenta, except those a test sets.
struct TestPalette
{
    ZeColor entries[256];

    // The filler is one colour throughout, so when it is the nearest, the tie rule makes the
    // answer index 0, the first entry no test overwrites.
    TestPalette()
    {
        for (ZeColor& entry : entries)
            entry = ZeColor::FromRGBA(255, 0, 255);
    }
};

} // namespace

TEST(ZePaletteTest, NearestIndexTakesTheSmallestLargestDifferenceAndTheFirstOnTies)
{
    TestPalette palette;
    palette.entries[3] = ZeColor::FromRGBA(8, 8, 8); // largest difference 8 from black, sum 24
    palette.entries[4] = ZeColor::FromRGBA(9, 0, 0); // largest difference 9, sum 9
    palette.entries[10] = ZeColor::FromRGBA(100, 50, 20, 0);
    palette.entries[11] = ZeColor::FromRGBA(100, 50, 20, 255);
    // Both this entry and the next differ from (200, 200, 200) by 10 at most, one below and one
    // above, so only their order decides.
    palette.entries[20] = ZeColor::FromRGBA(200, 200, 190);
    palette.entries[21] = ZeColor::FromRGBA(200, 200, 210);
    palette.entries[30] = ZeColor::FromRGBA(0, 0, 255);
    palette.entries[31] = ZeColor::FromRGBA(0, 0, 250);

    struct Case
    {
        const char* name;
        ZeColor color;
        uint8_t expected;
    };
    const Case cases[] = {
        {"largest difference, not the sum", ZeColor::FromRGBA(0, 0, 0), 3},
        {"exact match, alpha ignored", ZeColor::FromRGBA(100, 50, 20, 128), 10},
        {"tie goes to the first entry", ZeColor::FromRGBA(200, 200, 200), 20},
        {"blue channel counts", ZeColor::FromRGBA(0, 0, 251), 31},
        {"the far entries", ZeColor::FromRGBA(250, 0, 250), 0},
    };
    ZeNearestColorCache cache(palette.entries);
    // The first pass fills the cache and the second must give the same answers from it.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(pass == 0 ? "searched" : "cached");
            EXPECT_EQ(ZePalette::NearestIndex(cache, c.color), c.expected);
        }
    // Five distinct colours were asked for; the second pass adds none.
    EXPECT_EQ(cache.GetCachedCount(), 5);
}

TEST(ZePaletteTest, TheCacheKeepsItsOwnPaletteAndSharesAnswersAcrossAlpha)
{
    TestPalette palette;
    palette.entries[7] = ZeColor::FromRGBA(1, 2, 3);
    ZeNearestColorCache cache(palette.entries);
    // Later changes to the caller's palette do not reach the cache.
    palette.entries[7] = ZeColor::FromRGBA(255, 0, 255);
    EXPECT_EQ(cache.GetPalette()[7], ZeColor::FromRGBA(1, 2, 3));

    // Alpha runs 0, 51 … 255. The counter is an int because a uint8_t would wrap and never reach
    // 256.
    for (int alpha = 0; alpha < 256; alpha += 51)
        EXPECT_EQ(ZePalette::NearestIndex(cache, ZeColor::FromRGBA(1, 2, 3, static_cast<uint8_t>(alpha))), 7);
    EXPECT_EQ(cache.GetCachedCount(), 1);

    // Colours that land in one bucket (same low 12 bits) keep their own answers.
    const ZeColor near = ZeColor::FromRGBA(0, 2, 3);
    // Green 0x12 and 0x02 share their low four bits and blue is 3 in both, so the low 12 bits are
    // 0x203, as they are for the (1, 2, 3) cached above.
    const ZeColor far = ZeColor::FromRGBA(255, 0x12, 3);
    // Magenta wins narrowly: its largest difference is 252 in blue, against 254 in red for entry
    // 7.
    EXPECT_EQ(ZePalette::NearestIndex(cache, far), 0);
    EXPECT_EQ(ZePalette::NearestIndex(cache, near), 7);
    // Asked again after its bucket neighbour, so an answer overwritten or mixed up by that lookup
    // would show.
    EXPECT_EQ(ZePalette::NearestIndex(cache, far), 0);
    EXPECT_EQ(cache.GetCachedCount(), 3);
}

TEST(ZePaletteTest, WebColorsAreTheCubeThenWhite)
{
    ZeColor palette[256];
    ZePalette::FillWebColors(palette);
    EXPECT_EQ(palette[0], ZeColor::FromRGBA(0, 0, 0));
    // Red steps the index by 36, green by 6 and blue by 1, and each level adds 51.
    EXPECT_EQ(palette[1 * 36 + 2 * 6 + 3], ZeColor::FromRGBA(51, 102, 153));
    EXPECT_EQ(palette[215], ZeColor::FromRGBA(255, 255, 255));
    EXPECT_EQ(palette[216], ZeColor::FromRGBA(255, 255, 255, 255));
}
