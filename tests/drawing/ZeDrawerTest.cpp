// Tests of the operations written once on the drawer slots, the clip guard and the forwarding painter.
#include "drawing/ZeDrawer.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "drawing/ZeControlDrawerToZeBitmap.h"
#include "drawing/ZeControlPainter.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/fonts/ZeFont.h"
#include "tests/drawing/ZeDrawerTestSupport.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using drawertest::Filled;
using drawertest::RecordingDrawer;
using drawertest::Shape;
using Calls = std::vector<std::string>;

namespace
{
// Three different channel values, so a pixel with swapped channels does not compare equal to the
// background.
const ZeColor kGrey = ZeColor::FromRGBA(100, 150, 200, 255);
const ZeColor kRed = ZeColor::FromRGBA(255, 0, 0, 255);
const ZeColor kBlue = ZeColor::FromRGBA(0, 0, 255, 255);
} // namespace

// The cases compare the full list of calls, so they fix the order of the nine pieces as well as
// their rectangles: top and bottom edges, the four corners, left and right edges, then the centre.
TEST(ZeDrawerTest, ImageWithCorners)
{
    const ZeBitmap image = Filled(20, 20, kRed);
    struct Case
    {
        const char* name;
        ZeRect destination;
        ZePoint corners;
        double scale;
        // The corner scale that the call returns, which can be smaller than the one asked for. In
        // the second case it is 0.5625 = 9/16, two corners of 8 against a rectangle whose last
        // coordinate is 9, and 8 * 0.5625 = 4.5 is painted as 4 pixels.
        double expectedScale;
        Calls calls;
    };
    // All rectangles include their last row and column. In the third case the corner of 30 is cut
    // to 9, which leaves source columns 9 and 10 as the middle of the 20-pixel image. The corners
    // then have equal source and target size and go through BitBlt, while the edges and the centre
    // are stretched. When the target is as large as the source, the corners do not matter and one
    // blit does it all.
    const Case cases[] = {
        {"same size: one blit", ZeRect{0, 0, 19, 19}, {8, 8}, 1.0, 1.0, {"BitBlt (0,0,19,19) from 0,0"}},
        {"corners scaled down to 4",
         ZeRect{0, 0, 9, 9},
         {8, 8},
         1.0,
         0.5625,
         {"StretchBlt (4,0,5,3) from (8,0,11,7)", "StretchBlt (4,6,5,9) from (8,12,11,19)",
          "StretchBlt (0,0,3,3) from (0,0,7,7)", "StretchBlt (6,0,9,3) from (12,0,19,7)",
          "StretchBlt (0,6,3,9) from (0,12,7,19)", "StretchBlt (6,6,9,9) from (12,12,19,19)",
          "StretchBlt (0,4,3,5) from (0,8,7,11)", "StretchBlt (6,4,9,5) from (12,8,19,11)",
          "StretchBlt (4,4,5,5) from (8,8,11,11)"}},
        {"corners capped to 9, unscaled",
         ZeRect{0, 0, 29, 29},
         {30, 30},
         1.0,
         1.0,
         {"StretchBlt (9,0,20,8) from (9,0,10,8)", "StretchBlt (9,21,20,29) from (9,11,10,19)",
          "BitBlt (0,0,8,8) from 0,0", "BitBlt (21,0,29,8) from 11,0", "BitBlt (0,21,8,29) from 0,11",
          "BitBlt (21,21,29,29) from 11,11", "StretchBlt (0,9,8,20) from (0,9,8,10)",
          "StretchBlt (21,9,29,20) from (11,9,19,10)", "StretchBlt (9,9,20,20) from (9,9,10,10)"}},
        {"no corners: the centre layout",
         ZeRect{0, 0, 29, 9},
         {0, 0},
         1.0,
         1.0,
         {"StretchBlt (0,0,29,9) from (0,0,19,19)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new target and recorder for each case, so that the call list starts empty.
        ZeBitmap target = Filled(32, 32, kGrey);
        RecordingDrawer drawer(&target);
        const double scale = drawer.PaintImageWithCorners(c.destination, image, ZeRect{0, 0, 19, 19}, c.corners, 0, 0,
                                                          0, 255, BlendMode::AlphaBlend, c.scale);
        EXPECT_DOUBLE_EQ(scale, c.expectedScale);
        EXPECT_EQ(drawer.calls, c.calls);
    }
}

// Flags 0 to 3 choose the blit that fills the rectangle. Of the other values listed, those with
// bit 4 set (4, 5, 12 and -1) paint nothing and raise no error, while those without it (8, 9, 16
// and 0x7FFFFFF3) throw. Code that passes flags on therefore can't take a silent return as proof
// that something was painted.
TEST(ZeDrawerTest, ImageLayoutFlags)
{
    const ZeBitmap image = Filled(4, 4, kRed);
    struct Case
    {
        int32_t flags;
        Calls calls;
    };
    const Case cases[] = {
        {0, {"StretchBlt (0,0,9,9) from (0,0,3,3)"}},
        {1, {"StretchBltV (0,0,9,9) from (0,0,3,3)"}},
        {2, {"StretchBltH (0,0,9,9) from (0,0,3,3)"}},
        {3, {"PatBlt (0,0,9,9) from (0,0,3,3)"}},
        {4, {}},
        {5, {}},
        {12, {}},
        {-1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        ZeBitmap target = Filled(10, 10, kGrey);
        RecordingDrawer drawer(&target);
        drawer.PaintImageLayout(ZeRect{0, 0, 9, 9}, image, ZeRect{0, 0, 3, 3}, c.flags, 255, BlendMode::AlphaBlend);
        EXPECT_EQ(drawer.calls, c.calls);
    }
    for (int32_t bad : {8, 9, 16, 0x7FFFFFF3})
    {
        SCOPED_TRACE(bad);
        ZeBitmap target = Filled(10, 10, kGrey);
        ZeDrawerToZeBitmap drawer(&target);
        // Caught by hand instead of with EXPECT_THROW, because the message is compared too.
        // Reaching the line after the call is itself a failure.
        try
        {
            drawer.PaintImageLayout(ZeRect{0, 0, 9, 9}, image, ZeRect{0, 0, 3, 3}, bad, 255, BlendMode::AlphaBlend);
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Invalid bitmap layout flags specified for processing.");
        }
        // Shape writes '#' for a pixel that differs from the background, so finding none means
        // that the target is unchanged.
        EXPECT_EQ(Shape(target, kGrey).find('#'), std::string::npos) << "nothing painted before the error";
    }
}

// The fitted calls return the rectangle they painted, and each case checks that result together
// with the recorded calls.
TEST(ZeDrawerTest, FittedImagesAndMasks)
{
    const ZeBitmap wide = Filled(100, 50, kRed);
    ZeAlphaMask mask32(32, 32);
    mask32.Fill(255);
    ZeAlphaMask mask64(64, 64);
    mask64.Fill(255);
    struct Case
    {
        const char* name;
        // Returns what the fitted call returned, so that image and mask cases share one loop.
        std::function<ZeRect(ZeDrawer&)> paint;
        ZeRect expected;
        Calls calls;
    };
    const Case cases[] = {
        {"image scaled to fit, centred",
         [&](ZeDrawer& d) {
             // The 100 x 50 image is halved to 50 x 25 for the 50 x 50 target. The 25 spare rows
             // are uneven, and the odd one goes above: 13 rows before the image and 12 after it.
             return d.PaintImageFitted(ZeRect{0, 0, 49, 49}, wide, ZeRect{0, 0, 99, 49}, 0, 255, BlendMode::AlphaBlend,
                                       -1, 0);
         },
         ZeRect{0, 13, 49, 37},
         {"StretchBlt (0,13,49,37) from (0,0,99,49)"}},
        {"image 1:1, right and bottom",
         [&](ZeDrawer& d)
         {
             // The image keeps its size of 100 x 50 and is pushed to the far corner of the 150 x
             // 100 target, so it starts at 150 - 100 = 50 and 100 - 50 = 50.
             return d.PaintImageFitted(ZeRect{0, 0, 149, 99}, wide, ZeRect{0, 0, 99, 49}, 0x12, 255,
                                       BlendMode::AlphaBlend, 100, 50);
         },
         ZeRect{50, 50, 149, 99},
         {"BitBlt (50,50,149,99) from 0,0"}},
        {"nothing for an empty target",
         [&](ZeDrawer& d) {
             // With x1 equal to x2 the rectangle counts as empty here, although
             // FillRectangleGradient paints one column for such a rectangle. The result is then a
             // default ZeRect.
             return d.PaintImageFitted(ZeRect{5, 5, 5, 40}, wide, ZeRect{0, 0, 99, 49}, 0, 255, BlendMode::AlphaBlend,
                                       -1, 0);
         },
         ZeRect{},
         {}},
        {"mask 1:1 centred",
         [&](ZeDrawer& d)
         {
             // Centred without scaling: (100 - 32) / 2 = 34 and (50 - 32) / 2 = 9.
             return d.DrawAlphaMaskFitted(ZeRect{0, 0, 99, 49}, mask32, ZeRect{0, 0, 31, 31}, 0, kBlue,
                                          BlendMode::AlphaBlend, -1, 0);
         },
         ZeRect{34, 9, 65, 40},
         {"AlphaMask (34,9,65,40) from 0,0"}},
        {"mask scaled",
         [&](ZeDrawer& d)
         {
             // The 64-pixel mask shrinks to 32 x 32 and is centred in 48 rows from row 8. The
             // recorder writes "StretchBlt" only for a ZeBitmap source, so a scaled mask reaches
             // the drawer as a coloured bitmap, and only the unscaled one uses the AlphaMask slot.
             return d.DrawAlphaMaskFitted(ZeRect{0, 0, 31, 47}, mask64, ZeRect{0, 0, 63, 63}, 0, kBlue,
                                          BlendMode::AlphaBlend, -1, 0);
         },
         ZeRect{0, 8, 31, 39},
         {"StretchBlt (0,8,31,39) from (0,0,63,63)"}},
        {"mask stretched both ways",
         [&](ZeDrawer& d)
         {
             return d.DrawAlphaMaskFitted(ZeRect{0, 0, 99, 49}, mask32, ZeRect{0, 0, 31, 31}, 0x24, kBlue,
                                          BlendMode::AlphaBlend, -1, 0);
         },
         ZeRect{0, 0, 99, 49},
         {"StretchBlt (0,0,99,49) from (0,0,31,31)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = Filled(150, 100, kGrey);
        RecordingDrawer drawer(&target);
        EXPECT_EQ(c.paint(drawer), c.expected);
        EXPECT_EQ(drawer.calls, c.calls);
    }
}

TEST(ZeDrawerTest, Tilings)
{
    const ZeBitmap image = Filled(8, 8, kRed);
    struct Case
    {
        const char* name;
        std::function<void(ZeDrawer&)> paint;
        Calls calls;
    };
    const Case cases[] = {
        {"TileBitBlt cuts the last tiles",
         [&](ZeDrawer& d) {
             // The source rectangle is a tile of 4 x 3 pixels. Over 10 x 6 pixels that makes
             // columns starting at 0, 4 and 8 and rows starting at 0 and 3, and the last column is
             // cut to 2 pixels.
             d.TileBitBlt(ZeRect{0, 0, 9, 5}, image, ZeRect{1, 1, 4, 3}, 255, BlendMode::AlphaBlend);
         },
         {"BitBlt (0,0,3,2) from 1,1", "BitBlt (4,0,7,2) from 1,1", "BitBlt (8,0,9,2) from 1,1",
          "BitBlt (0,3,3,5) from 1,1", "BitBlt (4,3,7,5) from 1,1", "BitBlt (8,3,9,5) from 1,1"}},
        {"TileBitBlt only where the clip is",
         [&](ZeDrawer& d)
         {
             // Tiles that miss the clip are not asked for at all. The one that meets it is passed
             // on whole, as 4,3 to 7,5, and is left for the blit to clip.
             d.SetClipRect(ZeRect{5, 4, 6, 5});
             d.TileBitBlt(ZeRect{0, 0, 9, 5}, image, ZeRect{1, 1, 4, 3}, 255, BlendMode::AlphaBlend);
         },
         {"BitBlt (4,3,7,5) from 1,1"}},
        {"StretchBltTileV",
         [&](ZeDrawer& d) {
             // Tiles are 3 rows high, so 7 rows take two whole tiles and a single row. That last
             // tile also takes just one source row, which keeps the vertical scale at 1 instead of
             // squeezing the tile.
             d.StretchBltTileV(ZeRect{0, 0, 9, 6}, image, ZeRect{0, 0, 7, 2}, 255, BlendMode::AlphaBlend);
         },
         {"StretchBlt (0,0,9,2) from (0,0,7,2)", "StretchBlt (0,3,9,5) from (0,0,7,2)",
          "StretchBlt (0,6,9,6) from (0,0,7,0)"}},
        {"StretchBltTileH",
         [&](ZeDrawer& d) {
             d.StretchBltTileH(ZeRect{0, 0, 6, 9}, image, ZeRect{0, 0, 2, 7}, 255, BlendMode::AlphaBlend);
         },
         {"StretchBlt (0,0,2,9) from (0,0,2,7)", "StretchBlt (3,0,5,9) from (0,0,2,7)",
          "StretchBlt (6,0,6,9) from (0,0,0,7)"}},
        {"BitBltCentered of an odd size",
         [&](ZeDrawer& d) {
             // The left edge is 10 - 5 / 2 = 8 in integer division, so an odd size has the given
             // point exactly in the middle.
             d.BitBltCentered({10, 10}, Filled(5, 5, kRed), 255, BlendMode::AlphaBlend);
         },
         {"BitBlt (8,8,12,12) from 0,0"}},
        {"BitBltCentered of an even size",
         [&](ZeDrawer& d) {
             // An even size can't be symmetric about a pixel: 8 pixels from 10 - 4 = 6 put four
             // before the point and three after it.
             d.BitBltCentered({10, 10}, image, 255, BlendMode::AlphaBlend);
         },
         {"BitBlt (6,6,13,13) from 0,0"}},
        {"StretchBltCentered",
         [&](ZeDrawer& d) {
             d.StretchBltCentered({10, 10}, image, 5, 4, 255, BlendMode::AlphaBlend);
         },
         {"StretchBlt (8,8,12,11) from (0,0,7,7)"}},
        {"StretchBltFitWidth fills below",
         [&](ZeDrawer& d)
         {
             // The 8-pixel image is doubled to the width of 16 and so covers rows 0 to 15; the
             // colour fills the other rows down to 29. The alpha of 128 applies to the fill as
             // well, which turns FF into 80 in the recorded colour.
             d.StretchBltFitWidth(ZeRect{0, 0, 15, 29}, image, 0, ZeColor::FromRGBA(0, 0, 255, 255), 128,
                                  BlendMode::AlphaBlend);
         },
         {"StretchBlt (0,0,15,15) from (0,0,7,7)", "FillRectangle (0,16,15,29) 0000FF80"}},
        {"StretchBltFitWidth stretches the cut rows",
         [&](ZeDrawer& d)
         {
             // With 2 cut rows, the upper 6 source rows keep the scale of 2 and fill 12 rows. The
             // last 2 source rows are stretched over the remaining 18, so nothing is left for the
             // colour to fill.
             d.StretchBltFitWidth(ZeRect{0, 0, 15, 29}, image, 2, ZeColor::FromRGBA(0, 0, 255, 255), 128,
                                  BlendMode::AlphaBlend);
         },
         {"StretchBlt (0,0,15,11) from (0,0,7,5)", "StretchBlt (0,12,15,29) from (0,6,7,7)"}},
        {"lines in either order",
         [&](ZeDrawer& d)
         {
             // The arguments are x, y, x here but x, y, y for the vertical line below. Both pass
             // their larger end first, and the recorded rectangles are in order.
             d.HorizontalLine(5, 2, 1, kBlue, BlendMode::Copy);
             d.VerticalLine(3, 7, 4, kBlue, BlendMode::Copy);
         },
         {"FillRectangle (1,2,5,2) 0000FFFF", "FillRectangle (3,4,3,7) 0000FFFF"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = Filled(32, 32, kGrey);
        RecordingDrawer drawer(&target);
        c.paint(drawer);
        EXPECT_EQ(drawer.calls, c.calls);
    }
}

// Pixels are painted with BlendMode::Copy, so the target holds the gradient colour itself, alpha
// included, and can be compared exactly.
TEST(ZeDrawerTest, Gradients)
{
    const ZeColor a = ZeColor::FromRGBA(0, 100, 200, 255);
    const ZeColor b = ZeColor::FromRGBA(255, 0, 50, 55);
    // One column: the first colour only.
    {
        ZeBitmap target = Filled(20, 4, kGrey);
        ZeDrawerToZeBitmap(&target).FillRectangleGradient(ZeRect{10, 0, 10, 3}, a, b, 1, BlendMode::Copy);
        EXPECT_EQ(target.GetPixel(10, 2), a);
    }
    // 256 columns: exact ends, and the mix (A (255 - m) + B m) >> 8 in between.
    {
        ZeBitmap target = Filled(256, 2, kGrey);
        ZeDrawerToZeBitmap(&target).FillRectangleGradient(ZeRect{0, 0, 255, 1}, a, b, 1, BlendMode::Copy);
        // The formula alone would not give the ends: at m = 0 a blue of 200 becomes 200 * 255 >> 8
        // = 199. The first and last column therefore have to be the exact colours.
        EXPECT_EQ(target.GetPixel(0, 1), a);
        EXPECT_EQ(target.GetPixel(255, 1), b);
        // Column 100 mixes with m = 100, which gives 99, 60, 140 and 175 after the shift.
        EXPECT_EQ(target.GetPixel(100, 0), ZeColor::FromRGBA((255 * 100) >> 8, (100 * 155) >> 8,
                                                             (200 * 155 + 50 * 100) >> 8, (255 * 155 + 55 * 100) >> 8));
    }
    // Vertical for any direction but 1; the caller's inverted rectangle is normalised.
    {
        ZeBitmap target = Filled(3, 5, kGrey);
        ZeDrawerToZeBitmap(&target).FillRectangleGradient(ZeRect{2, 4, 0, 0}, a, b, 7, BlendMode::Copy);
        EXPECT_EQ(target.GetPixel(1, 0), a);
        EXPECT_EQ(target.GetPixel(2, 4), b);
    }
    struct Case
    {
        // The values 0 to 7 act as three bits. Bit 4 selects direction 1 instead of 2, bit 2
        // splits the rectangle into two mirrored halves, and bit 1 swaps the colours. Style 6 is
        // thus two halves side by side, a to b and then b to a. Values outside 0 to 7 paint
        // nothing.
        int32_t style;
        Calls calls;
    };
    const std::string A = a.ToHexString().ToUTF8(), B = b.ToHexString().ToUTF8();
    const Case cases[] = {
        {0, {"FillRectangleGradient (0,0,9,5) " + A + " " + B + " 2"}},
        {1, {"FillRectangleGradient (0,0,9,5) " + B + " " + A + " 2"}},
        {2,
         {"FillRectangleGradient (0,0,9,2) " + A + " " + B + " 2",
          "FillRectangleGradient (0,3,9,5) " + B + " " + A + " 2"}},
        {3,
         {"FillRectangleGradient (0,0,9,2) " + B + " " + A + " 2",
          "FillRectangleGradient (0,3,9,5) " + A + " " + B + " 2"}},
        {4, {"FillRectangleGradient (0,0,9,5) " + A + " " + B + " 1"}},
        {5, {"FillRectangleGradient (0,0,9,5) " + B + " " + A + " 1"}},
        {6,
         {"FillRectangleGradient (0,0,4,5) " + A + " " + B + " 1",
          "FillRectangleGradient (5,0,9,5) " + B + " " + A + " 1"}},
        {7,
         {"FillRectangleGradient (0,0,4,5) " + B + " " + A + " 1",
          "FillRectangleGradient (5,0,9,5) " + A + " " + B + " 1"}},
        {8, {}},
        {-1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        ZeBitmap target = Filled(12, 8, kGrey);
        RecordingDrawer drawer(&target);
        drawer.FillRectangleGradientStyle(ZeRect{0, 0, 9, 5}, a, b, c.style, BlendMode::Copy);
        // Each gradient then fills one rectangle per line; keep only the gradient calls.
        Calls gradients;
        // rfind with position 0 can match at the start only, so this is a prefix test.
        for (const std::string& call : drawer.calls)
            if (call.rfind("FillRectangleGradient", 0) == 0)
                gradients.push_back(call);
        EXPECT_EQ(gradients, c.calls);
    }
}

// The rectangle is 10 x 8 pixels. A colour with alpha 0 switches its part off, and the fill moves
// in by the border width only when the border colour is visible.
TEST(ZeDrawerTest, ShapedRectangles)
{
    const ZeColor border = ZeColor::FromRGBA(255, 255, 255, 255);
    const ZeColor fill = ZeColor::FromRGBA(0, 0, 0, 255);
    const ZeColor none = ZeColor::FromRGBA(0, 0, 0, 0);
    struct Case
    {
        const char* name;
        int32_t type;
        int32_t borderWidth;
        int32_t corner;
        ZeColor borderColor;
        ZeColor fillColor;
        Calls calls;
    };
    // The pieces of the thick frame don't overlap: the side bars take the full height and the top
    // and bottom bars run between them, so a translucent border would not be blended twice at the
    // corners. Type 11 shows that the inset depends on the border colour, not on a border being
    // painted: none is drawn, yet the fill still starts at 2,2. With an invisible border the same
    // width gives no inset.
    const Case cases[] = {
        {"nothing visible", 0, 2, 2, none, none, {}},
        {"plain thin: fill then outline",
         0,
         1,
         0,
         border,
         fill,
         {"FillRectangle (1,1,8,6) 000000FF", "Rectangle (0,0,9,7)"}},
        {"plain thick: frame",
         0,
         2,
         0,
         border,
         fill,
         {"FillRectangle (2,2,7,5) 000000FF", "FillRectangle (0,0,1,7) FFFFFFFF", "FillRectangle (8,0,9,7) FFFFFFFF",
          "FillRectangle (2,0,7,1) FFFFFFFF", "FillRectangle (2,6,7,7) FFFFFFFF"}},
        {"fill only uses the whole rectangle", 0, 2, 0, none, fill, {"FillRectangle (0,0,9,7) 000000FF"}},
        {"type 9, border wider than the corner: fill moved in, no border",
         9,
         3,
         2,
         border,
         fill,
         {"FillRectangle (3,3,6,4) 000000FF"}},
        {"type 9 bevelled",
         9,
         2,
         3,
         border,
         fill,
         {"FillPolygon 8", "FillPolygon 4", "FillPolygon 4", "FillPolygon 4", "FillPolygon 4",
          "FillRectangle (0,4,1,3) FFFFFFFF", "FillRectangle (8,4,9,3) FFFFFFFF", "FillRectangle (4,0,5,1) FFFFFFFF",
          "FillRectangle (4,6,5,7) FFFFFFFF"}},
        {"type 3 left bar",
         3,
         2,
         0,
         border,
         fill,
         {"FillRectangle (2,2,7,5) 000000FF", "FillRectangle (0,2,1,5) FFFFFFFF"}},
        {"type 8 top and bottom",
         8,
         2,
         0,
         border,
         none,
         {"FillRectangle (2,0,7,1) FFFFFFFF", "FillRectangle (2,6,7,7) FFFFFFFF"}},
        {"type 10 bevelled frame",
         10,
         2,
         0,
         border,
         none,
         {"FillRectangle (1,0,7,0) FFFFFFFF", "FillRectangle (1,7,7,7) FFFFFFFF", "FillRectangle (0,1,8,1) FFFFFFFF",
          "FillRectangle (0,6,8,6) FFFFFFFF", "FillRectangle (0,2,1,5) FFFFFFFF", "FillRectangle (8,2,9,5) FFFFFFFF"}},
        {"type 11: no border", 11, 2, 2, border, fill, {"FillRectangle (2,2,7,5) 000000FF"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = Filled(12, 10, kGrey);
        RecordingDrawer drawer(&target);
        ZeShapedRectangle shape;
        shape.rect = ZeRect{0, 0, 9, 7};
        shape.borderWidth = c.borderWidth;
        shape.cornerSize = c.corner;
        shape.borderColor = c.borderColor;
        shape.fillColor = c.fillColor;
        // Both fill colours are equal, and the cases expect a plain fill without gradient calls.
        shape.fillColor2 = c.fillColor;
        shape.shapeType = c.type;
        drawer.PaintShapedRectangle(shape);
        EXPECT_EQ(drawer.calls, c.calls);
    }
}

TEST(ZeDrawerTest, StateGuardNarrowsAndRestoresTheClip)
{
    ZeBitmap target = Filled(20, 20, kGrey);
    ZeDrawerToZeBitmap drawer(&target);
    drawer.SetClipRect(ZeRect{2, 2, 15, 15});
    {
        // Clip and rectangle are intersected: the larger of the starts and the smaller of the
        // ends, so 10,2 to 15,12. The inner braces end the life of the guard, which puts the old
        // clip back.
        ZeDrawerStateGuard guard(drawer, ZeRect{10, 0, 30, 12});
        EXPECT_FALSE(guard.IsEmpty());
        EXPECT_EQ(drawer.GetClipRect(), (ZeRect{10, 2, 15, 12}));
    }
    EXPECT_EQ(drawer.GetClipRect(), (ZeRect{2, 2, 15, 15}));
    {
        // Column 16 is just past the inclusive end at 15, so nothing is shared. The clip then
        // stays as it was instead of becoming empty, so code that uses a guard must ask IsEmpty
        // before painting.
        ZeDrawerStateGuard guard(drawer, ZeRect{16, 0, 30, 12});
        EXPECT_TRUE(guard.IsEmpty());
        EXPECT_EQ(drawer.GetClipRect(), (ZeRect{2, 2, 15, 15}));
    }
    EXPECT_EQ(drawer.GetClipRect(), (ZeRect{2, 2, 15, 15}));
}

TEST(ZeDrawerTest, ControlPainterForwardsWithTheOrigin)
{
    ZeBitmap window = Filled(40, 40, kGrey);
    RecordingDrawer windowDrawer(&window);
    // The recorder sits behind the painter, so it notes the rectangles in window coordinates,
    // after the painter has moved them.
    ZeControlPainter painter(&windowDrawer, nullptr, nullptr, 5);
    painter.SetOrigin({10, 20});
    const ZeBitmap image = Filled(8, 8, kRed);
    // Only the target moves with the origin; the source point 1,2 is passed on unchanged.
    painter.BitBlt(ZeRect{0, 0, 5, 5}, image, {1, 2}, 255, BlendMode::AlphaBlend);
    painter.FillRectangle(ZeRect{1, 1, 2, 2}, kBlue, BlendMode::Copy);
    EXPECT_EQ(windowDrawer.calls, (Calls{"BitBlt (10,20,15,25) from 1,2", "FillRectangle (11,21,12,22) 0000FFFF"}));
    EXPECT_EQ(window.GetPixel(11, 21), kBlue);
    painter.SetClipRect(ZeRect{0, 0, 9, 9});
    EXPECT_EQ(window.GetClipRect(), (ZeRect{10, 20, 19, 29}));
    EXPECT_EQ(painter.GetClipRect(), (ZeRect{0, 0, 9, 9}));
    // The size is what remains of the window beyond the origin: 40 - 10 and 40 - 20.
    EXPECT_EQ(painter.GetWidth(), 30);
    EXPECT_EQ(painter.GetHeight(), 20);
    // A zero in the override leaves that dimension as it was, so just the width changes.
    painter.SetSizeOverride({100, 0});
    EXPECT_EQ(painter.GetWidth(), 100);
    EXPECT_EQ(painter.GetHeight(), 20);
    EXPECT_EQ(painter.GetPaintState(), 5);
    // Paths and polygons: points through the offset argument, pens in window coordinates.
    window.ResetClipRect();
    ZeArray<ZePoint> points;
    points.Add({0, 0});
    points.Add({3, 0});
    painter.PolyLine(points, ZePen{kBlue, 1, BlendMode::Copy}, {1, 1});
    // The last point 3,0 plus the offset 1,1 plus the origin 10,20.
    EXPECT_EQ(window.GetPen(), (ZePoint{14, 21}));
    // Text: the offset is added once, by AlignedTextOut, not again by the forwarding.
    windowDrawer.calls.clear();
    ZeFont font;
    // The font is never loaded. That is enough here, as the recorder notes the call before it
    // hands it on.
    painter.AlignedTextOutDirect(font, ZeRect{0, 0, 5, 5}, "x", 0, kBlue, BlendMode::AlphaBlend);
    EXPECT_EQ(windowDrawer.calls, (Calls{"Text (0,0,5,5) 0000FFFF"}));
    // Huge positions saturate instead of wrapping.
    painter.SetOrigin({INT_MAX, INT_MAX});
    windowDrawer.calls.clear();
    painter.FillRectangle(ZeRect{10, 10, 20, 20}, kBlue, BlendMode::Copy);
    // INT_MAX + 10 does not fit in 32 bits, and each coordinate stops at the largest value.
    EXPECT_EQ(windowDrawer.calls, (Calls{"FillRectangle (2147483647,2147483647,2147483647,2147483647) 0000FFFF"}));
}

TEST(ZeDrawerTest, ControlDrawerKeepsItsOwnPaintState)
{
    // No target is needed for the paint state, which lives in the drawer.
    ZeControlDrawerToZeBitmap drawer(nullptr, nullptr, 3);
    EXPECT_EQ(drawer.GetPaintState(), 3);
    drawer.SetPaintState(9);
    EXPECT_EQ(drawer.GetPaintState(), 9);
    EXPECT_EQ(drawer.GetTarget(), nullptr);
    // Converted to std::string so that the text is compared and not the pointer. The two entries
    // pin their positions in the table, so a name inserted before either of them shows up here.
    EXPECT_EQ(std::string(ZeDrawer::kStyleMetricNames[5]), "DefGridLayoutSpace");
    EXPECT_EQ(std::string(ZeDrawer::kStyleMetricNames[49]), "UnitColorizeTracker");
}

TEST(ZeDrawerTest, SelectionRectangleOrdersItsCornersAndFillsFaintly)
{
    struct Case
    {
        const char* name;
        ZeRect rect;
        uint32_t color; // 0x00BBGGRR
        const char* fill;
    };
    const Case cases[] = {
        {"reversed corners are ordered", ZeRect{6, 6, 2, 2}, 0x00FF8040u, "FillRectangle (2,2,6,6) 4080FF32"},
        {"ordered corners stay", ZeRect{1, 2, 5, 7}, 0x000000FFu, "FillRectangle (1,2,5,7) FF000032"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = Filled(10, 10, ZeColor::FromRGBA(0, 0, 0, 255));
        RecordingDrawer drawer(&target);
        // A copy, because DrawSelectionRect orders the corners in the rectangle of its caller and
        // the cases are const.
        ZeRect rect = c.rect;
        drawer.DrawSelectionRect(rect, c.color);
        EXPECT_LE(rect.x1, rect.x2);
        EXPECT_LE(rect.y1, rect.y2);
        // Asserted, not expected, because the next line reads the first entry. The fill comes
        // first, so the outline painted after it keeps its full colour.
        ASSERT_EQ(drawer.calls.size(), 2u);
        EXPECT_EQ(drawer.calls[0], c.fill);
        // The low byte of the colour is red: 0x00FF8040 means red 40, green 80 and blue FF. The
        // outline gets alpha 255, while the recorded fill ends in 32, which is 50 of 255.
        const ZeColor outline = ZeColor::FromRGBA(static_cast<uint8_t>(c.color), static_cast<uint8_t>(c.color >> 8),
                                                  static_cast<uint8_t>(c.color >> 16), 255);
        EXPECT_EQ(target.GetPixel(rect.x1, rect.y1), outline) << "the outline is opaque";
        EXPECT_EQ(target.GetPixel(rect.x2, rect.y2), outline);
        const ZeColor inside = target.GetPixel(rect.x1 + 2, rect.y1 + 2);
        EXPECT_NE(inside, outline) << "the fill is faint";
        // A plain mix at 50/255 over black leaves a channel sum of about 88 for the first colour
        // and 50 for the second, well under the limit of 180.
        EXPECT_LT(inside.r + inside.g + inside.b, 3 * 60);
    }
}
