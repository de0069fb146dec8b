// Tests of the pixel add and blend and of the anti-aliased and splat lines.
#include "drawing/ZeAntialiasedLines.h"

#include "core/containers/ZeArray.h"
#include "graphics/ZeBitmap.h"
#include "tests/drawing/ZeDrawerTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>

using drawertest::Filled;

TEST(ZeBitmapPixelTest, AddAndBlend)
{
    struct Case
    {
        const char* name;
        bool add;
        ZeColor target;
        ZeColor color;
        // A second weight, combined with the alpha of the colour itself; at 255 the colour's own
        // alpha decides alone.
        uint8_t extra;
        ZeColor expected;
    };
    // The mean is cut down to a whole number: (51 + 100) / 2 gives 75. Adding stops at 255, as 250
    // + 100 = 350 shows. The target keeps its alpha in each case but the first, where a
    // transparent target takes over the colour and the weight 128 as alpha.
    const Case cases[] = {
        {"blend into transparent copies the colour", false, ZeColor::FromRGBA(1, 2, 3, 0),
         ZeColor::FromRGBA(200, 100, 50, 255), 128, ZeColor::FromRGBA(200, 100, 50, 128)},
        {"blend at full alpha gives the mean", false, ZeColor::FromRGBA(100, 100, 100, 77),
         ZeColor::FromRGBA(200, 0, 51, 255), 255, ZeColor::FromRGBA(150, 50, 75, 77)},
        {"blend at alpha 0 keeps", false, ZeColor::FromRGBA(100, 100, 100, 77), ZeColor::FromRGBA(200, 0, 51, 0), 255,
         ZeColor::FromRGBA(100, 100, 100, 77)},
        // a = (256 x 128) >> 8 = 128; t = (150 x 128 + 127 x 100) >> 8 = 124
        {"blend at 128", false, ZeColor::FromRGBA(100, 100, 100, 9), ZeColor::FromRGBA(200, 200, 200, 255), 128,
         ZeColor::FromRGBA(124, 124, 124, 9)},
        {"add saturates and keeps alpha", true, ZeColor::FromRGBA(250, 10, 0, 33), ZeColor::FromRGBA(100, 100, 0, 255),
         255, ZeColor::FromRGBA(255, 110, 0, 33)},
        // a = (128 x 255) >> 8 = 127; ((100 + 1) x 127) >> 8 = 50
        {"add weighted", true, ZeColor::FromRGBA(0, 0, 0, 0), ZeColor::FromRGBA(100, 100, 100, 127), 255,
         ZeColor::FromRGBA(50, 50, 50, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = Filled(2, 2, c.target);
        if (c.add)
            bitmap.AddPixel(c.color, 1, 1, c.extra);
        else
            bitmap.BlendPixel(c.color, 1, 1, c.extra);
        EXPECT_EQ(bitmap.GetPixel(1, 1), c.expected);
        // The neighbour must stay untouched, which catches a write to the wrong position.
        EXPECT_EQ(bitmap.GetPixel(0, 0), c.target);
    }
}

namespace
{
/// "x,y:coverage" of every pixel whose alpha changed from 0, drawing black on transparent white
/// with level 255 (a pixel's alpha is then the coverage it got).
std::string Coverage(const ZeBitmap& bitmap)
{
    // Pixels are listed row by row from the left, whatever the drawing direction, so the vertical
    // line drawn upwards from (1,3) is still expected from the top down. Each entry ends with a
    // space, the last one too.
    std::string text;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.GetPixel(x, y).a != 0)
                text +=
                    std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(bitmap.GetPixel(x, y).a) + " ";
    return text;
}
} // namespace

TEST(ZeAntialiasedLinesTest, IntegerLines)
{
    struct Case
    {
        const char* name;
        ZePoint p1;
        ZePoint p2;
        const char* coverage;
    };
    // In the split case x advances by 1/4 per row. Row 1 therefore lies at 0.25 and divides its
    // coverage into 191 and 64, row 2 into 128 and 127; the two shares of a row add up to 255. The
    // clipped line starts at x = -5 but leaves only its pixels at 0 and 1.
    const Case cases[] = {
        {"one pixel", {2, 2}, {2, 2}, "2,2:255 "},
        {"horizontal", {1, 1}, {3, 1}, "1,1:255 2,1:255 3,1:255 "},
        {"vertical", {1, 3}, {1, 1}, "1,1:255 1,2:255 1,3:255 "},
        {"diagonal", {0, 0}, {2, 2}, "0,0:255 1,1:255 2,2:255 "},
        {"(0,0)-(1,4) splits its middle rows",
         {0, 0},
         {1, 4},
         "0,0:255 0,1:191 1,1:64 0,2:128 1,2:127 0,3:64 1,3:191 1,4:255 "},
        {"clipped at the edge", {-5, 1}, {1, 1}, "0,1:255 1,1:255 "},
        {"missing the clip", {-5, -1}, {10, -1}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The alpha must start at 0, because Coverage skips pixels with alpha 0 and reads the
        // others as coverage.
        ZeBitmap bitmap = Filled(5, 5, ZeColor::FromRGBA(255, 255, 255, 0));
        DrawAntialiasedLine(bitmap, c.p1, c.p2, ZeAntialiasedLineColor{ZeColor::FromRGBA(0, 0, 0, 255), 255});
        EXPECT_EQ(Coverage(bitmap), c.coverage);
    }
    // The alpha byte never falls.
    ZeBitmap opaque = Filled(5, 5, ZeColor::FromRGBA(255, 255, 255, 250));
    // Level 10 is far below the 250 already there, so writing the coverage straight into the alpha
    // byte would lower it.
    DrawAntialiasedLine(opaque, {0, 0}, {1, 4}, ZeAntialiasedLineColor{ZeColor::FromRGBA(0, 0, 0, 255), 10});
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(opaque.GetPixel(x, y).a, 250);
}

TEST(ZeAntialiasedLinesTest, SplatLines)
{
    const ZeColor white = ZeColor::FromRGBA(255, 255, 255, 255);
    // At integer coordinates each step lands whole on one pixel: 256 x 255 / 256 = 255 of the colour.
    ZeBitmap bitmap = Filled(6, 3, ZeColor::FromRGBA(0, 0, 0, 255));
    // Both ends are drawn: x from 1 to 4 gives four pixels.
    DrawSplatLine(bitmap, ZePointD{1, 1}, ZePointD{4, 1}, white);
    EXPECT_EQ(drawertest::Shape(bitmap, ZeColor::FromRGBA(0, 0, 0, 255)), "....../.####./......");
    EXPECT_EQ(bitmap.GetPixel(2, 1), ZeColor::FromRGBA(255, 255, 255, 255));
    // Not finite, or outside the clip: nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The infinite pair runs along row 1 and would cross the whole bitmap if its ends were merely
    // clamped to the clip. The last pair is finite but stays left of x = 0.
    for (const auto& [p, q] :
         {std::pair{ZePointD{nan, 1}, ZePointD{3, 1}}, std::pair{ZePointD{-inf, 1}, ZePointD{inf, 1}},
          std::pair{ZePointD{-9, 9}, ZePointD{-1, 20}}})
    {
        ZeBitmap untouched = Filled(6, 3, ZeColor::FromRGBA(0, 0, 0, 255));
        DrawSplatLine(untouched, p, q, white);
        EXPECT_EQ(drawertest::Shape(untouched, ZeColor::FromRGBA(0, 0, 0, 255)), "....../....../......");
    }
    // A polyline with a repeated point draws each segment once and leaves the pen at the end.
    ZeBitmap poly = Filled(6, 4, ZeColor::FromRGBA(0, 0, 0, 255));
    ZeArray<ZePointD> points;
    // The second and third points are equal and form a segment of no length. If it were drawn, it
    // would add a third 40 to the corner pixel and make it 120.
    for (ZePointD p : {ZePointD{0, 0}, ZePointD{3, 0}, ZePointD{3, 0}, ZePointD{3, 2}})
        points.Add(p);
    // Splats add up, and 40 is small enough that the sums stay below 255, so a pixel's value tells
    // how often it was drawn: 40 once, 80 twice.
    const ZeColor grey = ZeColor::FromRGBA(40, 40, 40, 255);
    DrawSplatPolyline(poly, points, ZePoint{1, 1}, grey);
    // The offset (1,1) is added to each point, so the last one, (3,2), leaves the pen at (4,3).
    EXPECT_EQ(poly.GetPenD(), (ZePointD{4, 3}));
    EXPECT_EQ(poly.GetPixel(2, 1).r, 40) << "drawn once";
    EXPECT_EQ(poly.GetPixel(4, 1).r, 80) << "the corner is the end of one segment and the start of the next";
}
