// Tests of fitted bitmap drawing and the layer blit: placement by fit flags, exact Overlay bytes, clipping.
#include "ZeGraphicsTestSupport.h"
#include "graphics/ZeBitmap.h"

#include <gtest/gtest.h>

using ze::test::MakeBitmap;
using ze::test::Words;

namespace
{

constexpr uint32_t kRed = 0xFFFF0000u;

ZeBitmap FittedDrawTransparent(int32_t width, int32_t height)
{
    ZeBitmap bitmap(width, height);
    bitmap.Fill(ZeColor::FromUInt32(0));
    bitmap.ClearModified();
    return bitmap;
}

ZeBitmap Opaque(int32_t width, int32_t height)
{
    ZeBitmap bitmap(width, height);
    bitmap.Fill(ZeColor::FromUInt32(kRed));
    return bitmap;
}

} // namespace

TEST(ZeFittedDrawTest, PlacementFollowsTheFitFlags)
{
    struct Case
    {
        const char* name;
        ZeRect source; // extents are corner differences
        ZeRect target;
        uint8_t flags;
        ZeRect drawn; // the pixels that must come out opaque; empty: nothing drawn
    };
    const ZeRect nothing{0, 0, -1, -1};
    const Case cases[] = {
        {"wide source centred: 40 x 20 at top + 10", {0, 0, 100, 50}, {0, 0, 40, 40}, 0, {0, 10, 40, 30}},
        {"left and top", {0, 0, 100, 50}, {0, 0, 40, 40}, ZeBitmap::kFitLeft | ZeBitmap::kFitTop, {0, 0, 40, 20}},
        {"right and bottom",
         {0, 0, 100, 50},
         {0, 0, 40, 40},
         ZeBitmap::kFitRight | ZeBitmap::kFitBottom,
         {0, 20, 40, 40}},
        {"tall source centred", {0, 0, 20, 80}, {2, 2, 42, 42}, 0, {17, 2, 27, 42}},
        {"small source never enlarged, centred", {0, 0, 4, 2}, {0, 0, 10, 10}, 0, {3, 4, 7, 6}},
        {"small source right and bottom",
         {0, 0, 4, 2},
         {0, 0, 10, 10},
         ZeBitmap::kFitRight | ZeBitmap::kFitBottom,
         {6, 8, 10, 10}},
        {"fill width and height stretch over the target",
         {0, 0, 4, 2},
         {5, 5, 15, 15},
         ZeBitmap::kFitFillWidth | ZeBitmap::kFitFillHeight,
         {5, 5, 15, 15}},
        {"fill width only", {0, 0, 100, 50}, {0, 0, 40, 40}, ZeBitmap::kFitFillWidth, {0, 10, 40, 30}},
        {"zero source extent draws nothing", {3, 0, 3, 50}, {0, 0, 40, 40}, 0, nothing},
        {"negative source extent draws nothing", {5, 0, 3, 50}, {0, 0, 40, 40}, 0, nothing},
        {"zero target extent draws nothing", {0, 0, 100, 50}, {0, 0, 40, 0}, 0, nothing},
    };
    const ZeBitmap source = Opaque(101, 81);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = FittedDrawTransparent(50, 50);
        // The drawn area is covered without a hole; its bounds are the fitted rectangle.
        ZeBitmap::DrawFitted(target, c.target, source, c.source, c.flags, ZeColor::FromUInt32(0xFFFFFFFFu));
        const ZeRect bounds = target.GetContentBounds();
        if (c.drawn.IsEmpty())
        {
            EXPECT_EQ(bounds.x1, 50);
            EXPECT_EQ(bounds.x2, 0);
            continue;
        }
        EXPECT_EQ(bounds.x1, c.drawn.x1);
        EXPECT_EQ(bounds.y1, c.drawn.y1);
        EXPECT_EQ(bounds.x2, c.drawn.x2);
        EXPECT_EQ(bounds.y2, c.drawn.y2);
        for (int32_t y = c.drawn.y1; y <= c.drawn.y2; ++y)
            for (int32_t x = c.drawn.x1; x <= c.drawn.x2; ++x)
                ASSERT_GE(target.GetPixel(x, y).a, 250) << x << ", " << y; // 8-bit bilinear weights lose a little
    }
}

TEST(ZeFittedDrawTest, OwnSizeCopiesThroughTheLayerRule)
{
    // Source extent 1 x 0 would draw nothing; extent 1 x 1 fits a 3 x 3 target unscaled: the 2 x 2
    // pixels of the source rectangle land at (1, 1)-(2, 2) with the colour's alpha as opacity.
    const ZeBitmap source = MakeBitmap(2, 2, {0xFF0A141Eu, 0x7F0A141Eu, 0x00FFFFFFu, 0xFFC86432u});
    ZeBitmap target = MakeBitmap(3, 3, {0, 0, 0, 0, 0, 0, 0, 0xFF000000u, 0xFF000000u});
    ZeBitmap::DrawFitted(target, ZeRect{0, 0, 2, 2}, source, ZeRect{0, 0, 1, 1}, 0, ZeColor::FromUInt32(0x80FFFFFFu));
    // Opacity 128: a = ((A + 1) x 128) >> 8.
    EXPECT_EQ(Words(target), (std::vector<uint32_t>{0, 0, 0,                     //
                                                    0, 0x800A141Eu, 0x400A141Eu, //
                                                    0, 0xFF000000u, 0xFF643219u}));
    EXPECT_TRUE(target.IsModified());
}

TEST(ZeFittedDrawTest, BlitLayerBytes)
{
    struct Case
    {
        const char* name;
        uint32_t target;
        uint32_t source;
        uint8_t opacity;
        uint32_t expected;
    };
    const Case cases[] = {
        {"transparent target takes the colour with alpha a", 0x00000000u, 0xFF1E140Au, 255, 0xFF1E140Au},
        {"half source alpha", 0x00123456u, 0x7F1E140Au, 255, 0x7F1E140Au},
        {"opaque target, a = 128, about half and half", 0xFF000000u, 0xFFC86432u, 128, 0xFF643219u},
        {"alpha accumulates up to 255", 0x80000000u, 0x80FF0000u, 255, 0xFF7F0000u},
        {"a = 0 keeps the target colour and alpha", 0x40112233u, 0x00FFFFFFu, 255, 0x40112233u},
        {"opacity 0 keeps the target", 0xFF112233u, 0xFFFFFFFFu, 0, 0xFF112233u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = MakeBitmap(1, 1, {c.target});
        const ZeBitmap source = MakeBitmap(1, 1, {c.source});
        BlitLayer(target, ZeRect{0, 0, 0, 0}, source, 0, 0, ZeColor::FromRGBA(255, 255, 255, c.opacity));
        EXPECT_EQ(Words(target)[0], c.expected);
    }
}

TEST(ZeFittedDrawTest, BlitLayerStaysInsideTheClipAndTheSource)
{
    const ZeBitmap source = MakeBitmap(2, 2, {kRed, kRed, kRed, kRed});
    // Outside the clip rectangle: nothing.
    ZeBitmap target = FittedDrawTransparent(4, 4);
    target.SetClipRect(2, 2, 3, 3);
    BlitLayer(target, ZeRect{0, 0, 1, 1}, source, 0, 0, ZeColor::FromUInt32(0xFFFFFFFFu));
    EXPECT_EQ(target.GetContentBounds().x1, 4);
    // A rectangle larger than what the source holds from the position is cut to it.
    // (The clip cuts the rectangle's top-left corner and moves the source position with it.)
    BlitLayer(target, ZeRect{1, 1, 3, 3}, source, 0, 0, ZeColor::FromUInt32(0xFFFFFFFFu));
    const ZeRect bounds = target.GetContentBounds();
    EXPECT_EQ(bounds.x1, 2);
    EXPECT_EQ(bounds.y1, 2);
    EXPECT_EQ(bounds.x2, 2);
    EXPECT_EQ(bounds.y2, 2);
    // Negative source positions and extreme rectangles draw only what exists.
    ZeBitmap other = FittedDrawTransparent(4, 4);
    BlitLayer(other, ZeRect{0, 0, INT32_MAX, INT32_MAX}, source, -1, -1, ZeColor::FromUInt32(0xFFFFFFFFu));
    const ZeRect cut = other.GetContentBounds();
    EXPECT_EQ(cut.x1, 1);
    EXPECT_EQ(cut.y1, 1);
    EXPECT_EQ(cut.x2, 2);
    EXPECT_EQ(cut.y2, 2);
    BlitLayer(other, ZeRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, source, -1, -1,
              ZeColor::FromUInt32(0xFFFFFFFFu));
    EXPECT_EQ(other.GetContentBounds().x2, 2);
}

TEST(ZeFittedDrawTest, StretchReadsOnlyTheSource)
{
    // A source rectangle reaching far beyond its bitmap and extreme target corners: the drawing is
    // cut to what exists, and the target outside the fitted rectangle keeps its pixels.
    const ZeBitmap source = Opaque(3, 3);
    ZeBitmap target = FittedDrawTransparent(8, 8);
    ZeBitmap::DrawFitted(target, ZeRect{0, 0, 7, 3}, source, ZeRect{0, 0, 1000, 1000}, ZeBitmap::kFitLeft,
                         ZeColor::FromUInt32(0xFFFFFFFFu));
    for (int32_t y = 4; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(target.GetPixel(x, y).ToUInt32(), 0u);
    ZeBitmap::DrawFitted(target, ZeRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, source, ZeRect{0, 0, 2, 2}, 0,
                         ZeColor::FromUInt32(0xFFFFFFFFu));
    SUCCEED();
}

TEST(ZeFittedDrawTest, AShrunkOrEnlargedImageOfOneColourKeepsItsColour)
{
    // A red image fitted smaller (and a red image stretched larger through the same rule) paints
    // exactly red: the bilinear mix of equal pixels takes nothing off.
    struct Case
    {
        const char* name;
        ZeRect source;
        ZeRect target;
        uint8_t flags;
    };
    const Case cases[] = {{"shrunk", {0, 0, 100, 80}, {0, 0, 40, 30}, 0},
                          {"stretched to the full target",
                           {0, 0, 3, 2},
                           {2, 2, 45, 37},
                           ZeBitmap::kFitFillWidth | ZeBitmap::kFitFillHeight}};
    const ZeBitmap source = Opaque(101, 81);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (uint32_t background : {0u, 0xFFFFFFFFu})
        {
            ZeBitmap target(50, 50);
            target.Fill(ZeColor::FromUInt32(background));
            ZeBitmap::DrawFitted(target, c.target, source, c.source, c.flags, ZeColor::FromUInt32(0xFFFFFFFFu));
            int32_t red = 0;
            for (int32_t y = 0; y < 50; ++y)
                for (int32_t x = 0; x < 50; ++x)
                {
                    const uint32_t p = target.GetPixel(x, y).ToUInt32();
                    ASSERT_TRUE(p == kRed || p == background) << x << ", " << y << ": " << std::hex << p;
                    red += p == kRed ? 1 : 0;
                }
            EXPECT_GT(red, 900);
        }
    }
}
