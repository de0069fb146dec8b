// Tests of ZeBitmapDrawing: constant-alpha blends, tilings, nine-slices, copies and the focus frame on bitmaps.
#include "drawing/ZeBitmapDrawing.h"

#include "graphics/ZeBitmap.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{

constexpr uint32_t kBlack = 0xFF000000u;
using NineSlice = ZeBitmapDrawing::NineSlice;

ZeBitmap BitmapDrawingFilled(int32_t width, int32_t height, uint32_t word)
{
    ZeBitmap bitmap(width, height);
    bitmap.Fill(ZeColor::FromUInt32(word));
    bitmap.ClearModified();
    return bitmap;
}

// Opaque pixels whose blue byte names the pixel: x + 16 y (+ base).
ZeBitmap Numbered(int32_t width, int32_t height, uint32_t base = 0)
{
    ZeBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.GetRow(y)[x] = 0xFF000000u | (base + static_cast<uint32_t>(x + 16 * y));
    bitmap.ClearModified();
    return bitmap;
}

uint32_t At(const ZeBitmap& bitmap, int32_t x, int32_t y)
{
    return bitmap.GetPixel(x, y).ToUInt32();
}

} // namespace

TEST(ZeBitmapDrawingTest, AlphaBlendBytes)
{
    struct Case
    {
        const char* name;
        uint32_t source;
        uint8_t alpha;
        bool useSourceAlpha;
        uint32_t expected; // over opaque black
    };
    const Case cases[] = {
        {"alpha 255, opaque source: the source colour", 0xFFC86432u, 255, true, 0xFFC86432u},
        {"alpha 128: (s x 128) >> 8", 0xFFC86432u, 128, true, 0xFF643219u},
        {"alpha 0: nothing", 0xFFC86432u, 0, true, kBlack},
        {"transparent source with source alpha: nothing", 0x00C86432u, 255, true, kBlack},
        {"transparent source without source alpha: opaque", 0x00C86432u, 255, false, 0xFFC86432u},
        {"half-transparent source without source alpha, alpha 128", 0x40C86432u, 128, false, 0xFF643219u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = BitmapDrawingFilled(3, 3, kBlack);
        const ZeBitmap source = BitmapDrawingFilled(2, 2, c.source);
        ZeBitmapDrawing::AlphaBlend(target, ZeRect{1, 1, 1, 1}, source, ZeRect{1, 1, 1, 1}, c.alpha, c.useSourceAlpha);
        EXPECT_EQ(At(target, 1, 1), c.expected);
        EXPECT_EQ(At(target, 0, 0), kBlack);
        EXPECT_EQ(At(target, 2, 2), kBlack);
        EXPECT_TRUE(target.IsModified());
    }
}

TEST(ZeBitmapDrawingTest, EmptyRectanglesDrawNothing)
{
    const ZeBitmap source = Numbered(4, 4);
    ZeBitmap target = BitmapDrawingFilled(4, 4, kBlack);
    ZeBitmapDrawing::AlphaBlend(target, ZeRect{2, 0, 1, 3}, source, ZeRect{0, 0, 3, 3}, 255, true);
    ZeBitmapDrawing::AlphaBlend(target, ZeRect{0, 2, 3, 1}, source, ZeRect{0, 0, 3, 3}, 255, false);
    // Source rectangles with no rows or columns make the tilings stop at once.
    ZeBitmapDrawing::AlphaBlendTiledV(target, ZeRect{0, 0, 3, 3}, source, ZeRect{0, 2, 3, 1}, 255, true);
    ZeBitmapDrawing::AlphaBlendTiledH(target, ZeRect{0, 0, 3, 3}, source, ZeRect{2, 0, 1, 3}, 255, true);
    ZeBitmapDrawing::AlphaBlendTiled(target, ZeRect{0, 0, 3, 3}, source, ZeRect{2, 2, 1, 1}, 255, true);
    ZeBitmapDrawing::AlphaBlendNineSlice(target, ZeRect{3, 3, 0, 0}, source, ZeRect{0, 0, 3, 3}, 1, 1, 255, true,
                                         NineSlice::Stretched);
    ZeBitmapDrawing::DrawFocusRect(target, ZeRect{3, 0, 0, 3});
    // A source rectangle entirely outside the source reads nothing.
    ZeBitmapDrawing::AlphaBlend(target, ZeRect{0, 0, 3, 3}, source, ZeRect{10, 10, 13, 13}, 255, false);
    ZeBitmapDrawing::AlphaBlend(target, ZeRect{0, 0, 3, 3}, source, ZeRect{-9, -9, -6, -6}, 255, true);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(At(target, x, y), kBlack);
}

TEST(ZeBitmapDrawingTest, UnscaledAndStretchedBlends)
{
    const ZeBitmap source = Numbered(4, 2);
    ZeBitmap target = BitmapDrawingFilled(6, 3, kBlack);
    ZeBitmapDrawing::AlphaBlendUnscaled(target, ZeRect{4, 1, 5, 2}, source, 2, 0, 255, true);
    EXPECT_EQ(At(target, 4, 1), 0xFF000002u);
    EXPECT_EQ(At(target, 5, 2), 0xFF000013u);
    // Two source columns onto four target columns: nearest pixel, ends on the source's ends.
    ZeBitmapDrawing::AlphaBlend(target, ZeRect{0, 0, 3, 0}, source, ZeRect{0, 0, 1, 0}, 255, true);
    EXPECT_EQ(At(target, 0, 0) & 0xFF, 0u);
    EXPECT_EQ(At(target, 3, 0) & 0xFF, 1u);
    // Source rectangles partly outside the source read only what exists.
    ZeBitmap edge = BitmapDrawingFilled(3, 3, kBlack);
    ZeBitmapDrawing::AlphaBlend(edge, ZeRect{0, 0, 2, 2}, source, ZeRect{2, 0, 4, 2}, 255, false);
    EXPECT_EQ(At(edge, 0, 0), 0xFF000002u);
    EXPECT_EQ(At(edge, 1, 1), 0xFF000013u);
    EXPECT_EQ(At(edge, 2, 2), kBlack);
}

TEST(ZeBitmapDrawingTest, VerticalTilingCutsTheLastTile)
{
    // A 10-row source into 25 rows: rows 0-9, 10-19 and 20-24, the last from the source's first 5.
    const ZeBitmap source = Numbered(1, 10);
    ZeBitmap target = BitmapDrawingFilled(3, 25, kBlack);
    ZeBitmapDrawing::AlphaBlendTiledV(target, ZeRect{0, 0, 2, 24}, source, ZeRect{0, 0, 0, 9}, 255, true);
    for (int32_t y = 0; y < 25; ++y)
        for (int32_t x = 0; x < 3; ++x)
            ASSERT_EQ(At(target, x, y), 0xFF000000u | static_cast<uint32_t>(16 * (y % 10))) << x << ", " << y;
}

TEST(ZeBitmapDrawingTest, HorizontalAndTwoWayTiling)
{
    const ZeBitmap row = Numbered(10, 1);
    ZeBitmap wide = BitmapDrawingFilled(25, 2, kBlack);
    ZeBitmapDrawing::AlphaBlendTiledH(wide, ZeRect{0, 0, 24, 1}, row, ZeRect{0, 0, 9, 0}, 255, true);
    for (int32_t x = 0; x < 25; ++x)
        for (int32_t y = 0; y < 2; ++y)
            ASSERT_EQ(At(wide, x, y), 0xFF000000u | static_cast<uint32_t>(x % 10)) << x << ", " << y;

    // A 2 x 3 tile of a larger source from (1, 1) over 5 x 7 pixels starting at (1, 1).
    const ZeBitmap source = Numbered(4, 5);
    ZeBitmap target = BitmapDrawingFilled(7, 9, kBlack);
    ZeBitmapDrawing::AlphaBlendTiled(target, ZeRect{1, 1, 5, 7}, source, ZeRect{1, 1, 2, 3}, 255, true);
    for (int32_t y = 0; y < 9; ++y)
    {
        for (int32_t x = 0; x < 7; ++x)
        {
            const bool inside = x >= 1 && x <= 5 && y >= 1 && y <= 7;
            const uint32_t expected =
                inside ? 0xFF000000u | static_cast<uint32_t>(1 + (x - 1) % 2 + 16 * (1 + (y - 1) % 3)) : kBlack;
            ASSERT_EQ(At(target, x, y), expected) << x << ", " << y;
        }
    }
}

TEST(ZeBitmapDrawingTest, TilingIsBoundedByTheClipRectangle)
{
    // A one-pixel tile over a destination of four billion rows and columns: only the clip's tiles
    // are visited, and each pixel shows the tile phase it would have had from the far corner.
    const ZeBitmap source = Numbered(3, 3);
    ZeBitmap target = BitmapDrawingFilled(4, 4, kBlack);
    target.SetClipRect(1, 1, 2, 2);
    const int32_t low = std::numeric_limits<int32_t>::min();
    const int32_t high = std::numeric_limits<int32_t>::max();
    ZeBitmapDrawing::AlphaBlendTiled(target, ZeRect{low, low, high, high}, source, ZeRect{0, 0, 2, 2}, 255, true);
    // (x - low) mod 3 with low = -2147483648: -2147483648 = -715827883 x 3 + 1, so x = 1 has phase 0.
    EXPECT_EQ(At(target, 1, 1), 0xFF000000u);
    EXPECT_EQ(At(target, 2, 2), 0xFF000011u);
    EXPECT_EQ(At(target, 0, 0), kBlack);
    EXPECT_EQ(At(target, 3, 3), kBlack);
    ZeBitmapDrawing::AlphaBlendTiledV(target, ZeRect{low, low, high, high}, source, ZeRect{0, 0, 0, 0}, 255, true);
    ZeBitmapDrawing::AlphaBlendTiledH(target, ZeRect{low, low, high, high}, source, ZeRect{0, 0, 0, 0}, 255, true);
    ZeBitmapDrawing::AlphaBlendNineSlice(target, ZeRect{low, low, high, high}, source, ZeRect{0, 0, 2, 2}, high, high,
                                         255, true, NineSlice::TiledCentre);
    EXPECT_EQ(At(target, 0, 0), kBlack);
}

TEST(ZeBitmapDrawingTest, NineSliceForms)
{
    const ZeBitmap source = Numbered(4, 4);
    // The destination of the source's size is one unscaled copy, for every form.
    for (const NineSlice form : {NineSlice::Stretched, NineSlice::TiledCentre, NineSlice::TiledV, NineSlice::TiledH})
    {
        ZeBitmap same = BitmapDrawingFilled(4, 4, kBlack);
        ZeBitmapDrawing::AlphaBlendNineSlice(same, ZeRect{0, 0, 3, 3}, source, ZeRect{0, 0, 3, 3}, 1, 1, 255, true,
                                             form);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                ASSERT_EQ(At(same, x, y), At(source, x, y));
    }

    // Three columns are narrower than two corners of 2: the corners become 1 wide, the edge and
    // centre column is one column of the source's middle, and the rows keep corners of 2.
    ZeBitmap narrow = BitmapDrawingFilled(3, 4, kBlack);
    ZeBitmapDrawing::AlphaBlendNineSlice(narrow, ZeRect{0, 0, 2, 3}, source, ZeRect{0, 0, 3, 3}, 2, 2, 255, true,
                                         NineSlice::Stretched);
    const int32_t column[3] = {0, 1, 3};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 3; ++x)
            ASSERT_EQ(At(narrow, x, y), At(source, column[x], y)) << x << ", " << y;

    // Tiled centre: a 4 x 4 source with corners 1 onto 6 x 6: the 2 x 2 centre repeats.
    ZeBitmap tiled = BitmapDrawingFilled(6, 6, kBlack);
    ZeBitmapDrawing::AlphaBlendNineSlice(tiled, ZeRect{0, 0, 5, 5}, source, ZeRect{0, 0, 3, 3}, 1, 1, 255, true,
                                         NineSlice::TiledCentre);
    EXPECT_EQ(At(tiled, 0, 0), At(source, 0, 0));
    EXPECT_EQ(At(tiled, 5, 5), At(source, 3, 3));
    EXPECT_EQ(At(tiled, 5, 0), At(source, 3, 0));
    for (int32_t y = 1; y <= 4; ++y)
        for (int32_t x = 1; x <= 4; ++x)
            ASSERT_EQ(At(tiled, x, y), At(source, 1 + (x - 1) % 2, 1 + (y - 1) % 2)) << x << ", " << y;

    // Tiled vertically: the left edge repeats its two rows downwards.
    ZeBitmap tall = BitmapDrawingFilled(4, 6, kBlack);
    ZeBitmapDrawing::AlphaBlendNineSlice(tall, ZeRect{0, 0, 3, 5}, source, ZeRect{0, 0, 3, 3}, 1, 1, 255, true,
                                         NineSlice::TiledV);
    for (int32_t y = 1; y <= 4; ++y)
        ASSERT_EQ(At(tall, 0, y), At(source, 0, 1 + (y - 1) % 2)) << y;
}

TEST(ZeBitmapDrawingTest, CopiesWriteAllFourBytes)
{
    const ZeBitmap source = BitmapDrawingFilled(2, 2, 0x00123456u);
    ZeBitmap target = BitmapDrawingFilled(4, 4, kBlack);
    ZeBitmapDrawing::BitBlt(target, ZeRect{0, 0, 3, 3}, source, ZePoint{1, 1});
    EXPECT_EQ(At(target, 0, 0), 0x00123456u);
    EXPECT_EQ(At(target, 1, 0), kBlack); // the source ends after one column from x = 1
    ZeBitmapDrawing::StretchBlt(target, ZeRect{2, 2, 3, 3}, source, ZeRect{0, 0, 1, 1});
    EXPECT_EQ(At(target, 3, 3), 0x00123456u);
    EXPECT_TRUE(target.IsModified());
}

TEST(ZeBitmapDrawingTest, FocusFrameInvertsEveryOtherBorderPixelAndErasesItself)
{
    const ZeBitmap original = Numbered(5, 4, 0x40302000u);
    ZeBitmap target = original;
    const ZeRect frame{0, 0, 4, 3};
    ZeBitmapDrawing::DrawFocusRect(target, frame);
    for (int32_t y = 0; y < 4; ++y)
    {
        for (int32_t x = 0; x < 5; ++x)
        {
            const bool border = x == 0 || x == 4 || y == 0 || y == 3;
            const uint32_t before = At(original, x, y);
            const uint32_t expected =
                border && (x + y) % 2 == 0 ? (before & 0xFF000000u) | (~before & 0x00FFFFFFu) : before;
            ASSERT_EQ(At(target, x, y), expected) << x << ", " << y;
        }
    }
    ZeBitmapDrawing::DrawFocusRect(target, frame);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            ASSERT_EQ(At(target, x, y), At(original, x, y));

    // One-pixel frames touch each pixel once; frames reaching outside the clip touch only the
    // clip; frames of extreme corners only visit the visible border.
    ZeBitmap line = BitmapDrawingFilled(3, 1, kBlack);
    ZeBitmapDrawing::DrawFocusRect(line, ZeRect{0, 0, 2, 0});
    EXPECT_EQ(At(line, 0, 0), 0xFFFFFFFFu);
    ZeBitmap dot = BitmapDrawingFilled(1, 1, kBlack);
    ZeBitmapDrawing::DrawFocusRect(dot, ZeRect{0, 0, 0, 0});
    EXPECT_EQ(At(dot, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(line, 1, 0), kBlack);
    EXPECT_EQ(At(line, 2, 0), 0xFFFFFFFFu);
    ZeBitmap clipped = BitmapDrawingFilled(4, 4, kBlack);
    clipped.SetClipRect(1, 1, 3, 3);
    ZeBitmapDrawing::DrawFocusRect(clipped, ZeRect{0, 0, 3, 3});
    EXPECT_EQ(At(clipped, 0, 0), kBlack);
    EXPECT_EQ(At(clipped, 3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(At(clipped, 3, 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(clipped, 1, 1), kBlack); // inside the frame
    const int32_t low = std::numeric_limits<int32_t>::min();
    const int32_t high = std::numeric_limits<int32_t>::max();
    ZeBitmap huge = BitmapDrawingFilled(2, 2, kBlack);
    ZeBitmapDrawing::DrawFocusRect(huge, ZeRect{low, low, high, high});
    EXPECT_EQ(At(huge, 0, 0), kBlack);
}

TEST(ZeBitmapDrawingTest, PaletteAndEmptyBitmapsAreLeftAlone)
{
    ZeBitmap palette;
    palette.SetSizePalette(2, 2);
    palette.ClearModified();
    const ZeBitmap source = Numbered(2, 2);
    ZeBitmapDrawing::AlphaBlend(palette, ZeRect{0, 0, 1, 1}, source, ZeRect{0, 0, 1, 1}, 255, true);
    ZeBitmapDrawing::DrawFocusRect(palette, ZeRect{0, 0, 1, 1});
    EXPECT_FALSE(palette.IsModified());
    ZeBitmap empty;
    ZeBitmap target = BitmapDrawingFilled(2, 2, kBlack);
    ZeBitmapDrawing::AlphaBlendTiled(target, ZeRect{0, 0, 1, 1}, empty, ZeRect{0, 0, 1, 1}, 255, false);
    ZeBitmapDrawing::AlphaBlend(empty, ZeRect{0, 0, 1, 1}, source, ZeRect{0, 0, 1, 1}, 255, true);
    EXPECT_EQ(At(target, 0, 0), kBlack);
    EXPECT_TRUE(empty.IsEmpty());
}
