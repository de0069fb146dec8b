// The test card: every drawer primitive in every blend mode on one picture, written as a PNG to look at.
#include "core/containers/ZeArray.h"
#include "drawing/ZeControlPainter.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/fonts/ZeFont.h"
#include "tests/drawing/ZeDrawerTestSupport.h"
#include "tests/graphics/fonts/ZeFontTestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Side of one card cell in pixels. The primitives below use literal coordinates that fit 0 to 39,
// so a smaller cell would clip them and a larger one would leave them in its top left part.
constexpr int32_t kCell = 40;

// A mostly translucent picture with an opaque ring, so that a blit meets both kinds of alpha. Off
// the ring alpha is 120 + 4x, which runs from 120 to 212 for a size of 24. It would pass 255 from
// x = 34 on and wrap in the cast, so sizes above 34 need another formula.
ZeBitmap Picture(int32_t size)
{
    ZeBitmap bitmap(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            // For size 24 the centre is 12,12 and the radius 8. A pixel is on the ring when its
            // squared distance differs from 64 by less than 24, that is 41 to 87, or about 6.4 to
            // 9.3 pixels from the centre.
            const bool ring = std::abs((x - size / 2) * (x - size / 2) + (y - size / 2) * (y - size / 2) -
                                       (size / 3) * (size / 3)) < size;
            bitmap.GetRow(y)[x] =
                ZeColor::FromRGBA(static_cast<uint8_t>(x * 255 / size), 200, static_cast<uint8_t>(y * 255 / size),
                                  ring ? 255 : static_cast<uint8_t>(120 + x * 4))
                    .ToUInt32();
        }
    return bitmap;
}

/// The cell background: a dark-to-light diagonal with a colour cast, opaque.
void PaintBackground(ZeBitmap& card)
{
    for (int32_t y = 0; y < card.GetHeight(); ++y)
        for (int32_t x = 0; x < card.GetWidth(); ++x)
        {
            // The modulo restarts the gradient in every cell, so two cells differ by their
            // primitive and mode and not by what lies beneath. The largest value is 39 * 255 / 40
            // = 248.
            const int32_t u = (x % kCell) * 255 / kCell;
            const int32_t v = (y % kCell) * 255 / kCell;
            card.GetRow(y)[x] = ZeColor::FromRGBA(static_cast<uint8_t>(u), static_cast<uint8_t>((u + v) / 2),
                                                  static_cast<uint8_t>(255 - v), 255)
                                    .ToUInt32();
        }
}
} // namespace

TEST(ZeDrawerCardTest, EveryPrimitiveInEveryMode)
{
    // Declared before the font, and so destroyed after it.
    ze::test::FontWorld world;
    ZeFont font;
    ASSERT_TRUE(ze::test::LoadDejaVuSans(font, 14));
    const ZeBitmap picture = Picture(24);
    ZeAlphaMask mask(24, 24);
    // x + y ends at 23 + 23 = 46, so dividing by 46 takes the mask from 0 in one corner to exactly
    // 255 in the opposite one.
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x)
            mask.GetRow(y)[x] = static_cast<uint8_t>((x + y) * 255 / 46);
    // Both colours have an alpha below 255, so the modes are exercised with translucent sources.
    const ZeColor orange = ZeColor::FromRGBA(255, 140, 20, 200);
    const ZeColor green = ZeColor::FromRGBA(30, 220, 90, 160);

    using Paint = std::function<void(ZeDrawer&, BlendMode)>;
    // One entry per column, in this order; the column number in a failure message is the index
    // here. The lambdas capture by reference, so the font, picture, mask and colours must outlive
    // the list. Each one paints in cell coordinates and must pass on the mode it is given.
    const std::vector<Paint> primitives = {
        [&](ZeDrawer& d, BlendMode m) {
            d.FillRectangle(ZeRect{6, 6, 33, 33}, orange, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            // The corners are given in reverse, so this column also covers an inverted rectangle.
            d.Rectangle(ZeRect{33, 33, 6, 6}, orange, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.FillRectangleGradient(ZeRect{4, 4, 35, 35}, orange, green, 1, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.FillRoundRectangle(ZeRect{4, 8, 35, 31}, 8, green, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.RoundRectangle(ZeRect{4, 8, 35, 31}, 8, orange, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.FillCircle(ZePoint{20, 20}, 14, orange, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.Circle(ZePoint{20, 20}, 14, green, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.FillTriangle({4, 34}, {20, 4}, {36, 30}, green, m);
        },
        [&](ZeDrawer& d, BlendMode m)
        {
            ZeArray<ZePointD> star;
            // Ten vertices, 36 degrees apart, alternate between radius 16 and 6.5. The first lies
            // straight above the centre at 20,4 because y is subtracted.
            for (int32_t i = 0; i < 10; ++i)
            {
                const double r = i % 2 == 0 ? 16.0 : 6.5;
                const double t = i * 3.14159265358979 / 5;
                star.Add({20 + r * std::sin(t), 20 - r * std::cos(t)});
            }
            d.FillPolygon(star, orange, m, ZePoint{});
        },
        [&](ZeDrawer& d, BlendMode m)
        {
            // The ends move in opposite directions, so the slope changes from line to line: the
            // first runs from 4,4 to 35,35 and the last from 4,32 to 35,7.
            for (int32_t i = 0; i < 5; ++i)
                d.Line(ZePoint{4, 4 + i * 7}, ZePoint{35, 35 - i * 7}, ZePen{green, 1, m});
        },
        [&](ZeDrawer& d, BlendMode m)
        {
            ZeArray<ZePointD> wave;
            for (int32_t x = 3; x <= 36; x += 3)
                wave.Add({x + 0.5, 20 + 12 * std::sin(x * 0.3)});
            d.PaintHorizontalPolyLine(wave, ZePen{orange, 1, m}, ZePoint{});
        },
        [&](ZeDrawer& d, BlendMode m)
        {
            ZeArray<ZePointD> graph;
            for (int32_t x = 3; x <= 36; x += 3)
                graph.Add({static_cast<double>(x), 18 + 10 * std::cos(x * 0.25)});
            ZeGraphColorPair colors(green, green);
            d.PaintHorizontalGraph(graph, 36, colors, m, ZePoint{});
        },
        [&](ZeDrawer& d, BlendMode m)
        {
            d.AlignedTextOut(font, ZeRect{0, 0, 39, 39}, "Ag\n26", ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle,
                             ZeColor::FromRGBA(255, 255, 255, 255), m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.BitBlt(ZeRect{8, 8, 31, 31}, picture, ZePoint{}, 255, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.StretchBlt(ZeRect{2, 2, 37, 37}, picture, ZeRect{0, 0, 23, 23}, 220, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.RotatedBlt(ZeRect{4, 4, 35, 35}, picture, ZeRect{0, 0, 23, 23}, 0.5f, 255, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.StretchBltArc(ZeRect{2, 2, 37, 37}, picture, ZeRect{0, 0, 23, 23}, 0.5, 4.5, 255, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.PatBlt(ZeRect{2, 2, 37, 37}, picture, ZeRect{2, 2, 13, 13}, 255, m);
        },
        [&](ZeDrawer& d, BlendMode m) {
            d.AlphaMask(ZeRect{8, 8, 31, 31}, mask, ZePoint{}, orange, m);
        },
        [&](ZeDrawer& d, BlendMode m)
        {
            ZeShapedRectangle shape;
            shape.rect = ZeRect{3, 3, 36, 36};
            // The border is narrower than the corner on purpose: the type 9 cases in ZeDrawerTest
            // expect no border at all when it is wider than the corner.
            shape.borderWidth = 3;
            shape.cornerSize = 9;
            shape.borderColor = orange;
            shape.fillColor = green;
            shape.fillColor2 = ZeColor::FromRGBA(20, 40, 200, 230);
            shape.gradientStyle = 2;
            shape.shapeType = 9;
            // PaintShapedRectangle takes no mode argument, so both blend fields have to carry it.
            shape.borderBlend = m;
            shape.fillBlend = m;
            d.PaintShapedRectangle(shape);
        },
    };

    const int32_t columns = static_cast<int32_t>(primitives.size());
    ZeBitmap card(columns * kCell, kBlendModeCount * kCell);
    PaintBackground(card);
    // Copied before the first paint, as the reference for the comparison at the end.
    const ZeBitmap background(card);
    ZeDrawerToZeBitmap window(&card);
    // Modes count from 1 to kBlendModeCount inclusive, so the row of a mode is mode - 1, while
    // kBlendModeNames is indexed with the mode itself.
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
        for (int32_t column = 0; column < columns; ++column)
        {
            // Each cell paints through a forwarding painter at the cell's corner, clipped to the cell
            // less a one-pixel margin: nothing may land on the margin.
            const ZeRect cell{column * kCell, (mode - 1) * kCell, column * kCell + kCell - 1, mode * kCell - 1};
            ZeControlPainter painter(&window, nullptr, nullptr, 0);
            // The origin comes before the clip, because the painter moves the clip by its origin
            // when it hands it to the window. In column 2 and mode 3 the origin is 80,80 and the
            // clip on the card becomes 81,81 to 118,118.
            painter.SetOrigin(ZePoint{cell.x1, cell.y1});
            painter.SetClipRect(ZeRect{1, 1, kCell - 2, kCell - 2});
            primitives[static_cast<size_t>(column)](painter, static_cast<BlendMode>(mode));
        }
    // The painters set their clip on the card itself, where that of the last cell would otherwise
    // remain.
    card.ResetClipRect();
    // Saved before the checks, so the picture exists to look at even when one of them fails.
    ASSERT_NO_THROW(card.SavePNGFile(ZeString::FromUTF8(drawertest::OutputPath("drawer-card.png"))));

    // Margins untouched; almost every cell changed.
    int32_t changedCells = 0;
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
        for (int32_t column = 0; column < columns; ++column)
        {
            const int32_t x0 = column * kCell;
            const int32_t y0 = (mode - 1) * kCell;
            bool changed = false;
            for (int32_t y = 0; y < kCell; ++y)
                for (int32_t x = 0; x < kCell; ++x)
                {
                    const bool margin = x == 0 || y == 0 || x == kCell - 1 || y == kCell - 1;
                    const bool same = card.GetPixel(x0 + x, y0 + y) == background.GetPixel(x0 + x, y0 + y);
                    // The gtest assertion macros are built so that the else below still pairs with
                    // this if. A failed assertion ends the whole test at the first bad pixel.
                    if (margin)
                        ASSERT_TRUE(same) << kBlendModeNames[static_cast<size_t>(mode)] << " column " << column
                                          << " wrote its margin at " << x << "," << y;
                    else
                        changed = changed || !same;
                }
            changedCells += changed ? 1 : 0;
        }
    // Some pairs of primitive and mode may leave the cell as it was. With 20 primitives, more than
    // 18 cells per mode must change on average.
    EXPECT_GT(changedCells, columns * kBlendModeCount * 9 / 10);
}
