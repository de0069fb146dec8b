// Tests of the palette helpers: standard palettes, the nearest entry by largest channel difference,
// its cache, and the stream forms.
#include "graphics/ZePalette.h"

#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace
{

// Every entry magenta, except those a test sets.
struct TestPalette
{
    ZeColor entries[256];

    // Filling all 256 entries leaves no default colour that could win a search by accident. Only
    // the entries a test sets compete near its colours, and a colour closest to magenta gets the
    // lowest index that still holds it.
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
    // Entries 10 and 11 differ only in alpha, so the lookup with alpha 128 sees two equal matches
    // and must return the lower index.
    palette.entries[10] = ZeColor::FromRGBA(100, 50, 20, 0);
    palette.entries[11] = ZeColor::FromRGBA(100, 50, 20, 255);
    // Both entries are 10 away from (200, 200, 200) in blue, one below and one above, so a later
    // equal distance must not replace the first.
    palette.entries[20] = ZeColor::FromRGBA(200, 200, 190);
    palette.entries[21] = ZeColor::FromRGBA(200, 200, 210);
    // Blue 251 is 4 from entry 30 and 1 from entry 31. A search that skipped blue would see a tie
    // and return 30.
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
    ZePaletteIndexCache cache(palette.entries);
    // The second pass asks for the same five colours again, so a cached answer has to equal the
    // searched one.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(pass == 0 ? "searched" : "cached");
            EXPECT_EQ(cache.GetIndex(c.color), c.expected);
        }
    // Ten lookups of five distinct colours leave five cached answers, since a repeat adds nothing.
    EXPECT_EQ(cache.GetCachedCount(), 5);
}

TEST(ZePaletteTest, TheCacheKeepsItsOwnPaletteAndSharesAnswersAcrossAlpha)
{
    TestPalette palette;
    palette.entries[7] = ZeColor::FromRGBA(1, 2, 3);
    ZePaletteIndexCache cache(palette.entries);
    // Later changes to the caller's palette do not reach the cache.
    palette.entries[7] = ZeColor::FromRGBA(255, 0, 255);
    EXPECT_EQ(cache.GetPalette()[7], ZeColor::FromRGBA(1, 2, 3));

    // Alpha takes the six values 0, 51 to 255. One cached answer for all of them shows that alpha
    // is no part of the key.
    for (int alpha = 0; alpha < 256; alpha += 51)
        EXPECT_EQ(cache.GetIndex(ZeColor::FromRGBA(1, 2, 3, static_cast<uint8_t>(alpha))), 7);
    EXPECT_EQ(cache.GetCachedCount(), 1);

    // Colours that land in one bucket (same low 12 bits) keep their own answers.
    const ZeColor near = ZeColor::FromRGBA(0, 2, 3);
    // As blue, green, red from the low byte up, near is 0x000203 and far is 0xFF1203, and both end
    // in 0x203, as does the (1, 2, 3) cached above. For far, magenta wins at 252 (blue) against
    // 254 (red) for entry 7, so the bucket mates have different answers.
    const ZeColor far = ZeColor::FromRGBA(255, 0x12, 3);
    EXPECT_EQ(cache.GetIndex(far), 0);
    EXPECT_EQ(cache.GetIndex(near), 7);
    EXPECT_EQ(cache.GetIndex(far), 0);
    // The second lookup of far finds its earlier answer even though near was added to the bucket
    // in between, so the count is 3 and not 4.
    EXPECT_EQ(cache.GetCachedCount(), 3);
}

TEST(ZePaletteTest, WebColorsAreTheCubeThenWhite)
{
    ZeColor palette[256];
    MakeWebSafePalette(palette);
    EXPECT_EQ(palette[0], ZeColor::FromRGBA(0, 0, 0));
    // The index is red x 36 + green x 6 + blue with levels 0 to 5, and each level is worth 51:
    // levels 1, 2, 3 give entry 51 and the colour 51, 102, 153.
    EXPECT_EQ(palette[1 * 36 + 2 * 6 + 3], ZeColor::FromRGBA(51, 102, 153));
    EXPECT_EQ(palette[215], ZeColor::FromRGBA(255, 255, 255));
    EXPECT_EQ(palette[216], ZeColor::FromRGBA(255, 255, 255, 255));
}

TEST(ZePaletteTest, WebSafeEntriesOfTheWorkedCases)
{
    ZeColor palette[256];
    MakeWebSafePalette(palette);
    // Entries 1, 6 and 36 each raise one channel by one level, which pins the channel order: blue
    // changes fastest and red slowest.
    EXPECT_EQ(palette[1], ZeColor::FromRGBA(0, 0, 51));
    EXPECT_EQ(palette[6], ZeColor::FromRGBA(0, 51, 0));
    EXPECT_EQ(palette[36], ZeColor::FromRGBA(51, 0, 0));
    EXPECT_EQ(palette[255], ZeColor::FromRGBA(255, 255, 255));
}

TEST(ZePaletteTest, GreyPalettes)
{
    ZeColor grey[256], greyAlpha[256];
    MakeGreyPalette(grey);
    MakeGreyAlphaPalette(greyAlpha);
    for (int32_t i : {0, 1, 128, 255})
    {
        const uint8_t v = static_cast<uint8_t>(i);
        EXPECT_EQ(grey[i], ZeColor::FromRGBA(v, v, v, 255));
        // Here alpha follows the grey value, so entry 0 is fully transparent and only entry 255 is
        // opaque.
        EXPECT_EQ(greyAlpha[i], ZeColor::FromRGBA(v, v, v, v));
    }
}

TEST(ZePaletteTest, SearchesWithAndWithoutAlpha)
{
    TestPalette palette;
    palette.entries[7] = ZeColor::FromRGBA(10, 20, 30, 255);
    palette.entries[9] = ZeColor::FromRGBA(10, 20, 30, 0);
    palette.entries[12] = ZeColor::FromRGBA(12, 20, 30, 4);
    // Alpha ignored: entry 7 matches a colour that differs from it only in alpha.
    EXPECT_EQ(FindNearestPaletteColor(palette.entries, ZeColor::FromRGBA(10, 20, 30, 0)), 7);
    EXPECT_EQ(FindNearestPaletteColorWithAlpha(palette.entries, ZeColor::FromRGBA(10, 20, 30, 0)), 9);
    // Entry 12 is off by 1 in red and 1 in alpha, while entry 9 is off by 5 in alpha and entry 7
    // by 250.
    EXPECT_EQ(FindNearestPaletteColorWithAlpha(palette.entries, ZeColor::FromRGBA(11, 20, 30, 5)), 12);
    // This search wants all four channels equal: it passes over entry 7, whose alpha is 255, and
    // the next line shows that one step of blue is enough for -1.
    EXPECT_EQ(FindPaletteColor(palette.entries, ZeColor::FromRGBA(10, 20, 30, 0)), 9);
    EXPECT_EQ(FindPaletteColor(palette.entries, ZeColor::FromRGBA(10, 20, 31, 0)), -1);
    EXPECT_EQ(FindPaletteColor(palette.entries, ZeColor::FromRGBA(255, 0, 255)), 0);
}

TEST(ZePaletteTest, StreamFormsRoundTrip)
{
    ZeColor palette[256];
    MakeGreyAlphaPalette(palette);
    palette[5] = ZeColor::FromRGBA(1, 2, 3, 4);

    ZeMemoryStream full;
    WritePalette(palette, full);
    ASSERT_EQ(full.GetSize(), 1024);
    EXPECT_EQ(static_cast<const uint8_t*>(full.GetData())[20], 3); // entry 5: B, G, R, A
    EXPECT_EQ(static_cast<const uint8_t*>(full.GetData())[23], 4);
    // Writing leaves the position at the end, so the stream is rewound before the palette is read
    // back.
    full.Seek(0, ZeSeekOrigin::Begin);
    ZeColor back[256];
    ReadPalette(back, full);
    EXPECT_EQ(back[5], palette[5]);
    EXPECT_EQ(back[200], palette[200]);

    ZeMemoryStream rgb;
    WritePaletteRGB(palette, rgb);
    ASSERT_EQ(rgb.GetSize(), 768);
    EXPECT_EQ(static_cast<const uint8_t*>(rgb.GetData())[15], 1); // entry 5: R, G, B
    rgb.Seek(0, ZeSeekOrigin::Begin);
    ReadPaletteRGB(back, rgb);
    // The three-byte form has no room for alpha, so reading sets 255. The array still held alpha 4
    // and 200 from the first read, so these checks also show that the old alpha is overwritten.
    EXPECT_EQ(back[5], ZeColor::FromRGBA(1, 2, 3, 255));
    EXPECT_EQ(back[200], ZeColor::FromRGBA(200, 200, 200, 255));
}

TEST(ZePaletteTest, ShortRGBFormFailsAndKeepsThePalette)
{
    ZeColor palette[256];
    MakeWebSafePalette(palette);
    ZeMemoryStream shortStream;
    // One byte less than the 768 of a whole palette. The leading 9s would show up in entry 0,
    // which is black, if colours were stored before the whole read had succeeded.
    const uint8_t bytes[767] = {9, 9, 9};
    shortStream.Write(bytes, sizeof bytes);
    shortStream.Seek(0, ZeSeekOrigin::Begin);
    try
    {
        ReadPaletteRGB(palette, shortStream);
        FAIL() << "a short palette was read";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetCode(), 256);
    }
    EXPECT_EQ(palette[0], ZeColor::FromRGBA(0, 0, 0));
}
