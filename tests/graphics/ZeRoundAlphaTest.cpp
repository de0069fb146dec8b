// Tests of the rounded-rectangle alpha shapes: setting a bitmap's alpha and lowering a mask's bytes inside a
// rounded rectangle, with the radius limit, the clip rectangle and the untouched colour bytes.
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"

#include <gtest/gtest.h>

namespace
{
constexpr ZeColor kPixel = ZeColor::FromRGBA(10, 20, 30, 77);

ZeBitmap RoundAlphaFilled(int32_t w, int32_t h)
{
    ZeBitmap bitmap(w, h);
    bitmap.Fill(kPixel);
    return bitmap;
}

TEST(RoundAlphaTest, RadiusZeroCoversTheWholeRectangleAtTheFullValue)
{
    struct Case
    {
        const char* name;
        uint8_t alpha;
        uint8_t full;
    };
    for (const Case& c : {Case{"opaque", 255, 255}, Case{"zero", 0, 0}, Case{"half", 128, 128}})
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = RoundAlphaFilled(8, 6);
        bitmap.SetAlphaRoundRect(ZeRect{1, 1, 6, 4}, 0, c.alpha);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
            {
                const bool inside = x >= 1 && x <= 6 && y >= 1 && y <= 4;
                const ZeColor p = bitmap.GetPixel(x, y);
                EXPECT_EQ(p.a, inside ? c.full : kPixel.a) << x << "," << y;
                // The colour bytes never change.
                EXPECT_EQ(ZeColor::FromRGBA(p.r, p.g, p.b, kPixel.a), kPixel);
            }
    }
}

TEST(RoundAlphaTest, RadiusIsLimitedToHalfTheExtents)
{
    // 10 x 4: extents 9 and 3, so radius 8 becomes 1.
    ZeBitmap limited = RoundAlphaFilled(12, 6);
    ZeBitmap one = RoundAlphaFilled(12, 6);
    limited.SetAlphaRoundRect(ZeRect{1, 1, 10, 4}, 8, 255);
    one.SetAlphaRoundRect(ZeRect{1, 1, 10, 4}, 1, 255);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 12; ++x)
            EXPECT_EQ(limited.GetPixel(x, y), one.GetPixel(x, y)) << x << "," << y;
    // The middle rows are full from edge to edge; the corners are softened.
    EXPECT_EQ(one.GetPixel(1, 2).a, 255);
    EXPECT_EQ(one.GetPixel(10, 3).a, 255);
    EXPECT_LT(one.GetPixel(1, 1).a, 255);
    EXPECT_EQ(one.GetPixel(5, 1).a, 255);
    EXPECT_EQ(one.GetPixel(0, 2).a, kPixel.a);
}

TEST(RoundAlphaTest, CornersAreAntiAliasedAndOutsidePixelsKept)
{
    ZeBitmap bitmap = RoundAlphaFilled(20, 20);
    bitmap.SetAlphaRoundRect(ZeRect{0, 0, 19, 19}, 6, 255);
    // Far outside the arc: untouched; the centre and the straight edges: full; on the arc: partial.
    EXPECT_EQ(bitmap.GetPixel(0, 0).a, kPixel.a);
    EXPECT_EQ(bitmap.GetPixel(10, 10).a, 255);
    EXPECT_EQ(bitmap.GetPixel(10, 0).a, 255);
    EXPECT_EQ(bitmap.GetPixel(0, 10).a, 255);
    // Row 2 lies 4 above the corner centre (6, 6); its outermost pixel is 5 left of it, at distance
    // sqrt(41): coverage 7 - 6.403 = 0.597, 152 of 255.
    const uint8_t arc = bitmap.GetPixel(1, 2).a;
    EXPECT_EQ(arc, 152);
    EXPECT_EQ(bitmap.GetPixel(2, 2).a, 255);
    // The shape is symmetric.
    EXPECT_EQ(bitmap.GetPixel(18, 2).a, arc);
    EXPECT_EQ(bitmap.GetPixel(1, 17).a, arc);
    EXPECT_EQ(bitmap.GetPixel(18, 17).a, arc);
}

TEST(RoundAlphaTest, ClipRectangleCutsTheShape)
{
    ZeBitmap bitmap = RoundAlphaFilled(10, 10);
    bitmap.SetClipRect(ZeRect{3, 3, 6, 6});
    bitmap.SetAlphaRoundRect(ZeRect{-5, -5, 14, 14}, 3, 0);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
        {
            const bool clipped = x >= 3 && x <= 6 && y >= 3 && y <= 6;
            EXPECT_EQ(bitmap.GetPixel(x, y).a, clipped ? 0 : kPixel.a) << x << "," << y;
        }
}

TEST(RoundAlphaTest, MaskSubtractionSaturatesAtZero)
{
    ZeAlphaMask mask;
    mask.SetSize(6, 6);
    mask.Fill(100);
    mask.SubtractRoundRect(ZeRect{0, 0, 5, 5}, 0, 60);
    EXPECT_EQ(mask.GetRow(3)[3], 40); // 100 - ((60 + 1) x 255 >> 8) = 100 - 60
    mask.SubtractRoundRect(ZeRect{0, 0, 5, 5}, 0, 60);
    EXPECT_EQ(mask.GetRow(3)[3], 0);
    // Alpha 0 subtracts nothing.
    mask.Fill(100);
    mask.SubtractRoundRect(ZeRect{0, 0, 5, 5}, 2, 0);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(mask.GetRow(y)[x], 100);
}
} // namespace

namespace
{
ZeAlphaMask Blank(int32_t w, int32_t h)
{
    ZeAlphaMask mask;
    mask.SetSize(w, h);
    mask.Fill(0);
    return mask;
}

TEST(MaskLineTest, HorizontalLineFillsItsPixelsOnly)
{
    ZeAlphaMask mask = Blank(8, 6);
    mask.AddLine(ZePointD{2.0, 3.0}, ZePointD{5.0, 3.0}, 255);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(mask.GetRow(y)[x], y == 3 && x >= 2 && x <= 5 ? 255 : 0) << x << "," << y;
    // Drawn again, the bytes saturate.
    mask.AddLine(ZePointD{5.0, 3.0}, ZePointD{2.0, 3.0}, 255);
    EXPECT_EQ(mask.GetRow(3)[4], 255);
}

TEST(MaskLineTest, VerticalAndSoftLines)
{
    ZeAlphaMask mask = Blank(8, 8);
    // Drawn upwards: the walk goes down the rows either way.
    mask.AddLine(ZePointD{3.0, 6.0}, ZePointD{3.0, 1.0}, 99);
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(mask.GetRow(y)[3], y >= 1 && y <= 6 ? 99 : 0) << y;
    // Half a pixel right: the weight is shared between two columns.
    ZeAlphaMask soft = Blank(8, 8);
    soft.AddLine(ZePointD{2.5, 1.0}, ZePointD{2.5, 5.0}, 255);
    EXPECT_GT(soft.GetRow(3)[2], 100);
    EXPECT_GT(soft.GetRow(3)[3], 100);
    EXPECT_LT(soft.GetRow(3)[2], 255);
}

TEST(MaskLineTest, LinesOutsideTheClipRectangleChangeNothing)
{
    ZeAlphaMask mask = Blank(10, 10);
    mask.SetClipRect(ZeRect{2, 2, 7, 7});
    mask.AddLine(ZePointD{0.0, 0.0}, ZePointD{9.0, 0.0}, 255);
    mask.AddLine(ZePointD{0.0, 5.0}, ZePointD{9.0, 5.0}, 255);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(mask.GetRow(y)[x], y == 5 && x >= 2 && x <= 7 ? 255 : 0) << x << "," << y;
}
} // namespace

TEST(MaskDiscTest, RadiusZeroAndNegativeRadiiAddNothing)
{
    // A disc of radius 0 has no row with a real half width; like a negative radius it adds
    // nothing, the centre included.
    for (int32_t radius : {0, -1, -3})
    {
        SCOPED_TRACE(radius);
        ZeAlphaMask mask = Blank(5, 5);
        mask.Fill(7);
        mask.FillCircle(ZePoint{2, 2}, radius, 255);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x)
                ASSERT_EQ(mask.GetRow(y)[x], 7) << x << "," << y;
    }
    // Radius 1, the smallest disc, still adds its centre at full value.
    ZeAlphaMask one = Blank(5, 5);
    one.FillCircle(ZePoint{2, 2}, 1, 255);
    EXPECT_EQ(one.GetRow(2)[2], 255);
}
