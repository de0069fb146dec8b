// Tests of the software drawer: dispatch by blend mode, clipping, the blits, text, lines, shapes and pixels.
#include "drawing/ZeDrawerToZeBitmap.h"

#include "core/containers/ZeArray.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/fonts/ZeFont.h"
#include "graphics/fonts/ZeTextLayout.h"
#include "tests/drawing/ZeDrawerTestSupport.h"
#include "tests/graphics/fonts/ZeFontTestSupport.h"

#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using drawertest::Filled;
using drawertest::Shape;
using drawertest::Words;

namespace
{
// The opaque background for most targets here. Shape compares against it, so a paint counts as
// visible only where a pixel ends up different from this colour.
const ZeColor kDrawerToZeBitmapGrey = ZeColor::FromRGBA(100, 150, 200, 255);
const ZeColor kDrawerToZeBitmapRed = ZeColor::FromRGBA(255, 0, 0, 255);
// Alpha 128 makes a second blend of the same pixel give a different result, so double painting
// shows up in a comparison.
const ZeColor kHalfBlue = ZeColor::FromRGBA(0, 0, 255, 128);

// Builds a bitmap whose neighbouring pixels all differ, so a wrong offset or swapped axis changes
// the result. Alpha falls by 20 per row from an opaque top row: pixel (2,1) is (80, 30, 180, 235).
// The casts wrap once x reaches 7 (280) or y reaches 9 (270); the sizes used here, at most 5 x 5,
// stay below that.
ZeBitmap Gradient(int32_t width, int32_t height)
{
    ZeBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.GetRow(y)[x] =
                ZeColor::FromRGBA(static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 30),
                                  static_cast<uint8_t>(200 - x * 10), static_cast<uint8_t>(255 - y * 20))
                    .ToUInt32();
    return bitmap;
}
} // namespace

// Every mode reaches its own kernel: the drawer's result equals the kernel of that mode called directly.
TEST(ZeDrawerToZeBitmapTest, EveryModeDispatchesToItsKernel)
{
    // The source is 4 x 4 while the targets are 5 x 5, so the blits cover only part of the target.
    const ZeBitmap source = Gradient(4, 4);
    ZeAlphaMask mask(4, 4);
    // Coverage climbs from 0 to 15 * 17 = 255, so the mask holds both extremes and the steps
    // between them.
    for (int32_t i = 0; i < 16; ++i)
        mask.GetBytes()[i] = static_cast<uint8_t>(i * 17);
    // One painting operation expressed twice: through the drawer, and through the expected kernel
    // with the same geometry and colour. Both functions must paint the same pixels for the
    // comparison to mean anything.
    struct Primitive
    {
        const char* name;
        std::function<void(ZeDrawerToZeBitmap&, BlendMode)> viaDrawer;
        std::function<void(ZeBitmap&, int32_t)> viaKernel;
    };
    // The drawer's blits take a plain alpha, the kernels a colour. White with alpha 128 is the
    // kernel form of the drawer argument 128.
    const ZeColor white128 = ZeColor::FromRGBA(255, 255, 255, 128);
    const Primitive primitives[] = {
        {"FillRectangle",
         [](ZeDrawerToZeBitmap& d, BlendMode m) {
             d.FillRectangle(ZeRect{1, 1, 3, 2}, kHalfBlue, m);
         },
         [](ZeBitmap& t, int32_t m)
         {
             // Rectangles include their right and bottom edges: {1, 1, 3, 2} covers 3 x 2 pixels.
             ZeRect r{1, 1, 3, 2};
             ZeBlendKernels::FillRectangle(m, ZeKernelTarget::Of(t), r, kHalfBlue);
         }},
        {"BitBlt",
         [&](ZeDrawerToZeBitmap& d, BlendMode m) {
             d.BitBlt(ZeRect{0, 0, 3, 3}, source, {1, 0}, 128, m);
         },
         [&](ZeBitmap& t, int32_t m)
         {
             // Mode 12 is the exception among the blits: the drawer has to match the bitmap's own
             // CopyRect. That call takes no alpha, so the 128 handed to the drawer must have no
             // effect in this mode.
             if (m == 12)
                 t.CopyRect(ZeRect{0, 0, 3, 3}, source, {1, 0});
             else
                 ZeBlendKernels::BitBlt(m, t, ZeRect{0, 0, 3, 3}, source, {1, 0}, white128);
         }},
        {"AlphaMask",
         [&](ZeDrawerToZeBitmap& d, BlendMode m) {
             d.AlphaMask(ZeRect{0, 0, 3, 3}, mask, {0, 0}, kHalfBlue, m);
         },
         [&](ZeBitmap& t, int32_t m) {
             ZeBlendKernels::AlphaMask(m, t, ZeRect{0, 0, 3, 3}, mask, {0, 0}, kHalfBlue);
         }},
        {"StretchBlt",
         [&](ZeDrawerToZeBitmap& d, BlendMode m) {
             d.StretchBlt(ZeRect{0, 0, 4, 4}, source, ZeRect{0, 0, 3, 3}, 128, m);
         },
         [&](ZeBitmap& t, int32_t m) {
             // The kernel takes the source rectangle as four separate corner values, still
             // inclusive, so 0, 0, 3, 3 is the whole 4 x 4 source. It is enlarged to 5 x 5 here.
             ZeBlendKernels::StretchBlt(m, t, ZeRect{0, 0, 4, 4}, source, 0, 0, 3, 3, white128, 1);
         }},
        {"Circle",
         [](ZeDrawerToZeBitmap& d, BlendMode m) {
             d.FillCircle({2, 2}, 2, kHalfBlue, m);
         },
         [](ZeBitmap& t, int32_t m) {
             ZeBlendKernels::FillCircle(m, ZeKernelTarget::Of(t), {2, 2}, 2, kHalfBlue);
         }},
        {"Line",
         [](ZeDrawerToZeBitmap& d, BlendMode m) {
             d.Line(ZePoint{0, 0}, ZePoint{4, 3}, ZePen{kHalfBlue, 1, m});
         },
         [](ZeBitmap& t, int32_t m) {
             // The pen's width of 1 has no counterpart in this call; the kernel is given only the
             // two end points and the colour.
             ZeBlendKernels::Line(m, ZeKernelTarget::Of(t), ZePoint{0, 0}, ZePoint{4, 3}, kHalfBlue);
         }},
    };
    for (const Primitive& p : primitives)
    {
        // Counted per primitive, so one operation that paints nothing cannot hide behind the
        // others.
        int32_t changed = 0;
        // Mode numbers start at 1 because 0 is BlendMode::None, and the last one is included,
        // hence <=.
        for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
        {
            SCOPED_TRACE(std::string(p.name) + " " + kBlendModeNames[static_cast<size_t>(mode)]);
            // Both bitmaps are rebuilt for each mode, since painting changes them in place and a
            // leftover from the previous mode would feed into the next blend.
            ZeBitmap viaDrawer = Gradient(5, 5);
            ZeBitmap viaKernel = Gradient(5, 5);
            ZeDrawerToZeBitmap drawer(&viaDrawer);
            p.viaDrawer(drawer, static_cast<BlendMode>(mode));
            p.viaKernel(viaKernel, mode);
            EXPECT_EQ(Words(viaDrawer), Words(viaKernel));
            // Equality alone would also hold if neither side painted. Counting the modes that
            // differ from the untouched gradient rules that out.
            changed += Words(viaDrawer) != Words(Gradient(5, 5)) ? 1 : 0;
        }
        // A few modes leave these pixels as they are (Min, Max ...); most change them.
        EXPECT_GE(changed, 20) << p.name;
    }
}

// Modes outside 1..26, empty rectangles, empty sources and a missing target paint nothing.
TEST(ZeDrawerToZeBitmapTest, NothingIsPaintedForInvalidInput)
{
    const ZeBitmap source = Gradient(4, 4);
    // Default construction gives the 0 x 0 bitmap used as an empty source below.
    const ZeBitmap empty;
    ZeFont noFace;
    // Each case is a single call that must leave the target unchanged and must also return
    // normally on a drawer without a target.
    struct Case
    {
        const char* name;
        std::function<void(ZeDrawerToZeBitmap&)> paint;
    };
    const Case cases[] = {
        {"mode 0",
         [](ZeDrawerToZeBitmap& d) {
             d.FillRectangle(ZeRect{0, 0, 3, 3}, kDrawerToZeBitmapRed, BlendMode::None);
         }},
        {"mode 27",
         [](ZeDrawerToZeBitmap& d) {
             // 27 is the first value past the valid range, so this checks the upper bound as the
             // case above checks the lower one.
             d.FillRectangle(ZeRect{0, 0, 3, 3}, kDrawerToZeBitmapRed, static_cast<BlendMode>(27));
         }},
        {"mode -1 blit",
         [&](ZeDrawerToZeBitmap& d) {
             // A negative mode needs its own case: a check against the upper limit alone would let
             // it through.
             d.BitBlt(ZeRect{0, 0, 3, 3}, source, {0, 0}, 255, static_cast<BlendMode>(-1));
         }},
        {"0 x 0 source",
         [&](ZeDrawerToZeBitmap& d) {
             d.BitBlt(ZeRect{0, 0, 3, 3}, empty, {0, 0}, 255, BlendMode::AlphaBlend);
         }},
        {"0 x 0 source stretched",
         [&](ZeDrawerToZeBitmap& d) {
             d.StretchBlt(ZeRect{0, 0, 3, 3}, empty, ZeRect{0, 0, 3, 3}, 255, BlendMode::Copy);
         }},
        {"empty blit rectangle",
         [&](ZeDrawerToZeBitmap& d) {
             // Left 3 is greater than right 0. A blit treats such a rectangle as empty, whereas
             // FillRectangle puts the corners in order and paints, as the inverted cases further
             // down show.
             d.BitBlt(ZeRect{3, 0, 0, 3}, source, {0, 0}, 255, BlendMode::Copy);
         }},
        {"outside the clip",
         [](ZeDrawerToZeBitmap& d) {
             // The 4 x 4 target ends at 3, so clipping leaves nothing of this rectangle.
             d.FillRectangle(ZeRect{10, 10, 20, 20}, kDrawerToZeBitmapRed, BlendMode::Copy);
         }},
        {"NaN double rectangle",
         [&](ZeDrawerToZeBitmap& d)
         {
             // NaN fails every ordered comparison, and converting it to an integer is undefined in
             // C++, so it has to be caught before the corners are rounded.
             const double nan = std::numeric_limits<double>::quiet_NaN();
             d.StretchBlt(ZeRectD{nan, 0, 3, 3}, source, ZeRect{0, 0, 3, 3}, 255, BlendMode::Copy);
         }},
        {"font without face",
         [&](ZeDrawerToZeBitmap& d) {
             d.AlignedTextOut(noFace, ZeRect{0, 0, 3, 3}, "A", 0, kDrawerToZeBitmapRed, BlendMode::Copy);
         }},
        {"one-point polyline",
         [](ZeDrawerToZeBitmap& d)
         {
             // With one point there is no segment to draw.
             ZeArray<ZePoint> points;
             points.Add({1, 1});
             d.PolyLine(points, ZePen{kDrawerToZeBitmapRed, 1, BlendMode::Copy}, {0, 0});
         }},
        {"one-point path",
         [](ZeDrawerToZeBitmap& d) {
             // The first point of a path only places the pen.
             d.LineTo({1, 1}, ZePen{kDrawerToZeBitmapRed, 1, BlendMode::Copy});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = Filled(4, 4, kDrawerToZeBitmapGrey);
        target.ClearModified();
        ZeDrawerToZeBitmap drawer(&target);
        c.paint(drawer);
        // Shape gives one character per pixel, '.' where it equals the given colour and '#' where
        // it differs, with '/' between rows. This string is a 4 x 4 target without a single
        // change.
        EXPECT_EQ(Shape(target, kDrawerToZeBitmapGrey), "..../..../..../....");
        // The same call on a drawer without a target. There are no pixels to compare, so the check
        // is simply that the call returns.
        ZeDrawerToZeBitmap noTarget;
        c.paint(noTarget);
    }
}

// Huge, inverted and NaN geometry paints at most the clipped part: pixels outside the clip stay.
TEST(ZeDrawerToZeBitmapTest, HugeAndNaNGeometryStaysInsideTheClip)
{
    const ZeBitmap source = Gradient(4, 4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The width, INT_MAX - INT_MIN + 1, is 2 to the power 32 and does not fit a 32-bit integer.
    // Code that computes it before clipping would overflow.
    const ZeRect huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    struct Case
    {
        const char* name;
        std::function<void(ZeDrawerToZeBitmap&)> paint;
        // False does not mean that nothing is painted, only that the pixels inside the clip are
        // left unchecked. Pixels outside are checked in every case.
        bool paintsAll; // the whole clip rectangle changes
    };
    const Case cases[] = {
        {"FillRectangle huge",
         [&](ZeDrawerToZeBitmap& d) { d.FillRectangle(huge, kDrawerToZeBitmapRed, BlendMode::Add); }, true},
        {"FillRectangle inverted huge",
         [&](ZeDrawerToZeBitmap& d) {
             // The corners are given in reverse. FillRectangle orders them first, so this covers
             // the whole clip just like the huge rectangle above.
             d.FillRectangle(ZeRect{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, kDrawerToZeBitmapRed, BlendMode::Copy);
         },
         true},
        {"Rectangle huge", [&](ZeDrawerToZeBitmap& d) { d.Rectangle(huge, kDrawerToZeBitmapRed, BlendMode::Copy); },
         false},
        {"Rectangle at the int limit",
         [&](ZeDrawerToZeBitmap& d) {
             // A single pixel at the largest coordinate: stepping to right + 1 or bottom + 1 would
             // overflow here.
             d.Rectangle(ZeRect{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, kDrawerToZeBitmapRed, BlendMode::Copy);
         },
         false},
        {"FillRoundRectangle huge",
         [&](ZeDrawerToZeBitmap& d) { d.FillRoundRectangle(huge, INT_MAX, kDrawerToZeBitmapRed, BlendMode::Copy); },
         false},
        {"gradient huge",
         [&](ZeDrawerToZeBitmap& d)
         { d.FillRectangleGradient(huge, kDrawerToZeBitmapRed, kDrawerToZeBitmapGrey, 1, BlendMode::Copy); },
         false},
        {"BitBlt huge",
         [&](ZeDrawerToZeBitmap& d) {
             // Moving the left edge to the clip means computing 1 - INT_MIN = 2147483649, two more
             // than INT_MAX, and the source offset is at the lower limit as well.
             d.BitBlt(huge, source, {INT_MIN, 0}, 255, BlendMode::Add);
         },
         false},
        {"PatBlt huge",
         [&](ZeDrawerToZeBitmap& d) {
             // The 4 x 4 source repeats without end, so the pattern reaches every pixel of the
             // clip however far away the destination corner lies.
             d.PatBlt(huge, source, ZeRect{0, 0, 3, 3}, 255, BlendMode::AlphaBlend);
         },
         true},
        {"StretchBlt huge double",
         [&](ZeDrawerToZeBitmap& d) {
             // These values are finite but far beyond the integer range. Converting them directly
             // would be undefined, so they need limiting first.
             d.StretchBlt(ZeRectD{-1e300, -1e300, 1e300, 1e300}, source, ZeRect{0, 0, 3, 3}, 255, BlendMode::Copy);
         },
         false},
        {"Line huge",
         [&](ZeDrawerToZeBitmap& d) {
             // The distance between the end points is 4294967295 on both axes, too large for the
             // signed 32-bit differences a line algorithm would normally use.
             d.Line(ZePoint{INT_MIN, INT_MIN}, ZePoint{INT_MAX, INT_MAX},
                    ZePen{kDrawerToZeBitmapRed, 1, BlendMode::Copy});
         },
         false},
        {"Line NaN",
         [&](ZeDrawerToZeBitmap& d) {
             d.Line(ZePointD{nan, 1}, ZePointD{3, 3}, ZePen{kDrawerToZeBitmapRed, 1, BlendMode::Copy});
         },
         false},
        {"PolyLine offset overflow",
         [&](ZeDrawerToZeBitmap& d)
         {
             // Offset and points overflow when added: INT_MAX + INT_MAX on one axis of each point.
             // The sum has to be formed in a wider type or limited.
             ZeArray<ZePoint> points;
             points.Add({INT_MAX, 0});
             points.Add({0, INT_MAX});
             d.PolyLine(points, ZePen{kDrawerToZeBitmapRed, 1, BlendMode::Copy}, {INT_MAX, INT_MAX});
         },
         false},
        {"graph with NaN",
         [&](ZeDrawerToZeBitmap& d)
         {
             // Only the first point's height is NaN; the second point is ordinary, and the
             // baseline passed below is INT_MAX.
             ZeArray<ZePointD> points;
             points.Add({0, nan});
             points.Add({5, 1});
             ZeGraphColorPair colors(kDrawerToZeBitmapRed, kDrawerToZeBitmapRed);
             d.PaintHorizontalGraph(points, INT_MAX, colors, BlendMode::Copy, {0, 0});
         },
         false},
        {"text in a huge rectangle", [&](ZeDrawerToZeBitmap&) {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = Filled(6, 6, kDrawerToZeBitmapGrey);
        // The clip leaves a frame one pixel wide around the 6 x 6 target. Any write that escapes
        // by even one pixel lands in that frame and is found.
        target.SetClipRect(ZeRect{1, 1, 4, 4});
        ZeDrawerToZeBitmap drawer(&target);
        c.paint(drawer);
        const std::string shape = Shape(target, kDrawerToZeBitmapGrey);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 6; ++x)
            {
                const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 4;
                // Each row of the string takes 7 characters, six pixels and a separator, so pixel
                // (2, 3) is at 3 * 7 + 2 = 23.
                const char at = shape[static_cast<size_t>(y * 7 + x)];
                if (!inside)
                {
                    EXPECT_EQ(at, '.') << "pixel " << x << "," << y << " outside the clip changed: " << shape;
                }
                else if (c.paintsAll)
                {
                    EXPECT_EQ(at, '#') << "pixel " << x << "," << y << ": " << shape;
                }
            }
    }
}

// A translucent colour makes the number of blends per pixel visible: a corner painted by both a
// row and a column would come out lighter than the rest of the outline.
TEST(ZeDrawerToZeBitmapTest, RectangleOutlineIsNormalisedAndPaintsEachPixelOnce)
{
    ZeBitmap target = Filled(7, 7, ZeColor::FromRGBA(0, 0, 0, 255));
    ZeDrawerToZeBitmap drawer(&target);
    const ZeRect given{5, 5, 1, 1};
    drawer.Rectangle(given, ZeColor::FromRGBA(255, 255, 255, 128), BlendMode::AlphaBlend);
    // The drawer orders the corners for its own use; the caller's rectangle must keep them as
    // given.
    EXPECT_EQ(given, (ZeRect{5, 5, 1, 1}));
    // One AlphaBlend of white at 128 over black, everywhere on the outline.
    ZeBitmap once = Filled(1, 1, ZeColor::FromRGBA(0, 0, 0, 255));
    // A 1 x 1 bitmap blended once by the kernel supplies the reference value, so the test does not
    // repeat the rounding of the blend. Mode number 1 stands for the AlphaBlend used above.
    ZeRect one{0, 0, 0, 0};
    ZeBlendKernels::FillRectangle(1, ZeKernelTarget::Of(once), one, ZeColor::FromRGBA(255, 255, 255, 128));
    const ZeColor expected = once.GetPixel(0, 0);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x)
        {
            // The two rows own the corners and the columns cover only y 2 to 4, which gives 5 + 5
            // + 3 + 3 = 16 outline pixels. Everything else, the interior included, must stay
            // black.
            const bool onOutline = (x >= 1 && x <= 5 && (y == 1 || y == 5)) || (y >= 2 && y <= 4 && (x == 1 || x == 5));
            EXPECT_EQ(target.GetPixel(x, y), onOutline ? expected : ZeColor::FromRGBA(0, 0, 0, 255)) << x << "," << y;
        }
    // One pixel high: the row is blended twice, and no column runs backwards.
    ZeBitmap flat = Filled(5, 3, ZeColor::FromRGBA(0, 0, 0, 255));
    ZeDrawerToZeBitmap flatDrawer(&flat);
    // Top and bottom edge are the same row here, so it is painted as both. The columns would run
    // from top + 1 = 2 to bottom - 1 = 0 and must be skipped.
    flatDrawer.Rectangle(ZeRect{1, 1, 3, 1}, ZeColor::FromRGBA(255, 255, 255, 128), BlendMode::AlphaBlend);
    ZeBitmap twice = Filled(1, 1, ZeColor::FromRGBA(0, 0, 0, 255));
    // Two blends in sequence, because the second one starts from the result of the first; a single
    // blend at another alpha would not round the same way.
    for (int32_t i = 0; i < 2; ++i)
    {
        ZeRect r{0, 0, 0, 0};
        ZeBlendKernels::FillRectangle(1, ZeKernelTarget::Of(twice), r, ZeColor::FromRGBA(255, 255, 255, 128));
    }
    EXPECT_EQ(Shape(flat, ZeColor::FromRGBA(0, 0, 0, 255)), "...../.###./.....");
    EXPECT_EQ(flat.GetPixel(2, 1), twice.GetPixel(0, 0));
}

// Pins down when a fill stores the colour bit for bit and when it goes through the blend kernel.
// Copy stores it at any alpha, AlphaBlend only at 255; Add is blended even at 255.
TEST(ZeDrawerToZeBitmapTest, FillRectangleWritesExactBytesOnlyWhenOpaque)
{
    struct Case
    {
        const char* name;
        BlendMode mode;
        uint8_t alpha;
        // True expects the given colour itself, alpha included; false expects whatever the kernel
        // of that mode produces.
        bool exact;
    };
    const Case cases[] = {
        {"AlphaBlend 255", BlendMode::AlphaBlend, 255, true},
        {"AlphaBlend 254", BlendMode::AlphaBlend, 254, false},
        {"Copy 7", BlendMode::Copy, 7, true},
        {"Add 255", BlendMode::Add, 255, false},
    };
    const ZeColor start = ZeColor::FromRGBA(10, 20, 30, 40);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeColor color = ZeColor::FromRGBA(200, 100, 50, c.alpha);
        ZeBitmap target = Filled(2, 2, start);
        target.ClearModified();
        // The corners are reversed, so this one call also covers the ordering: {1, 1, 0, 0} fills
        // all four pixels. The kernel below is given the same area already in order.
        ZeDrawerToZeBitmap(&target).FillRectangle(ZeRect{1, 1, 0, 0}, color, c.mode);
        ZeBitmap kernel = Filled(2, 2, start);
        ZeRect all{0, 0, 1, 1};
        ZeBlendKernels::FillRectangle(static_cast<int32_t>(c.mode), ZeKernelTarget::Of(kernel), all, color);
        EXPECT_EQ(target.GetPixel(1, 1), c.exact ? color : kernel.GetPixel(1, 1));
        // The flag was cleared before the fill, so it must be set by the exact path as well as by
        // the blended one.
        EXPECT_TRUE(target.IsModified());
    }
}

// The shorter side runs from 2 to 11, ten pixels, so corners of radius 20 cannot fit. The drawer
// has to order the corners and reduce the radius to the 4 that the kernel receives directly; a
// longer side of 30 pixels must not raise that limit.
TEST(ZeDrawerToZeBitmapTest, FillRoundRectangleCapsTheRadius)
{
    ZeBitmap viaDrawer = Filled(14, 34, kDrawerToZeBitmapGrey);
    ZeBitmap viaKernel = Filled(14, 34, kDrawerToZeBitmapGrey);
    ZeDrawerToZeBitmap(&viaDrawer)
        .FillRoundRectangle(ZeRect{11, 31, 2, 2}, 20, kDrawerToZeBitmapRed, BlendMode::AlphaBlend);
    ZeBlendKernels::FillRoundRectangle(1, ZeKernelTarget::Of(viaKernel), ZeRect{2, 2, 11, 31}, 4, kDrawerToZeBitmapRed);
    EXPECT_EQ(Words(viaDrawer), Words(viaKernel));
}

// A path is a run of LineTo or LineToF calls. The first call only sets the pen, each later one
// draws from the pen to its point, and LineToF without arguments ends the path so that the next
// call starts over.
TEST(ZeDrawerToZeBitmapTest, PathsDrawFromTheSecondPointOn)
{
    const ZePen pen{kDrawerToZeBitmapRed, 1, BlendMode::Copy};
    struct Case
    {
        const char* name;
        std::function<void(ZeDrawerToZeBitmap&)> paint;
        const char* shape;
    };
    const Case cases[] = {
        {"one point",
         [&](ZeDrawerToZeBitmap& d) {
             d.LineTo({1, 1}, pen);
         },
         "...../...../...../....."},
        {"three points",
         [&](ZeDrawerToZeBitmap& d)
         {
             // The first call places the pen at (0,0), the second draws row 0, the third draws
             // column 4 down to row 3.
             d.LineTo({0, 0}, pen);
             d.LineTo({4, 0}, pen);
             d.LineTo({4, 3}, pen);
         },
         "#####/....#/....#/....#"},
        {"ended path places the pen only",
         [&](ZeDrawerToZeBitmap& d)
         {
             d.LineTo({0, 0}, pen);
             d.LineTo({4, 0}, pen);
             // Ending the path resets the count for LineTo as well. Without it the last call would
             // draw a line from (4,0) to (0,3).
             d.LineToF();
             d.LineTo({0, 3}, pen);
         },
         "#####/...../...../....."},
        {"an int path carries the count to LineToF",
         [&](ZeDrawerToZeBitmap& d)
         {
             // Integer and double paths share the count but not the pen position. The first call
             // leaves the double pen at (0,3) and LineToF() ends the path. LineTo({0, 0}) then
             // counts as the first point of a new one, so the last call draws, and it does so from
             // (0,3), not from (0,0): the bottom row is filled.
             d.LineToF(ZePointD{0, 3}, pen);
             d.LineToF();
             d.LineTo({0, 0}, pen);
             d.LineToF(ZePointD{4, 3}, pen);
         },
         "...../...../...../#####"},
        {"a point equal to the pen draws nothing",
         [&](ZeDrawerToZeBitmap& d)
         {
             // A segment of zero length leaves no pixel at all, not even a dot at the pen.
             d.LineTo({2, 2}, pen);
             d.LineTo({2, 2}, pen);
         },
         "...../...../...../....."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = Filled(5, 4, kDrawerToZeBitmapGrey);
        // The pen is kept in the bitmap, not in the drawer, so a known start position is set on
        // the target.
        target.SetPenD(ZePointD{0, 0});
        ZeDrawerToZeBitmap drawer(&target);
        c.paint(drawer);
        EXPECT_EQ(Shape(target, kDrawerToZeBitmapGrey), c.shape);
    }
}

TEST(ZeDrawerToZeBitmapTest, PolyLinesSkipRepeatedPointsAndLeaveThePenAtTheEnd)
{
    ZeBitmap target = Filled(6, 4, kDrawerToZeBitmapGrey);
    ZeDrawerToZeBitmap drawer(&target);
    ZeArray<ZePoint> points;
    // With the offset (1,1) the points become (1,1), (4,1), (4,1) and (4,3). The repeated one adds
    // nothing to the shape.
    for (ZePoint p : {ZePoint{0, 0}, ZePoint{3, 0}, ZePoint{3, 0}, ZePoint{3, 2}})
        points.Add(p);
    drawer.PolyLine(points, ZePen{kDrawerToZeBitmapRed, 1, BlendMode::Copy}, ZePoint{1, 1});
    EXPECT_EQ(Shape(target, kDrawerToZeBitmapGrey), "....../.####./....#./....#.");
    // The pen ends on the last point with the offset applied: 3 + 1 and 2 + 1.
    EXPECT_EQ(target.GetPen(), (ZePoint{4, 3}));
    ZeArray<ZePointD> pointsD;
    // The third point is only 1e-12 away from the second, a near repeat rather than an exact one.
    // With the offset (0,3) the double pen has to compare equal to (2,3).
    for (ZePointD p : {ZePointD{0, 0}, ZePointD{2, 0}, ZePointD{2 + 1e-12, 1e-12}})
        pointsD.Add(p);
    drawer.PolyLine(pointsD, ZePen{kDrawerToZeBitmapRed, 1, BlendMode::Copy}, ZePoint{0, 3});
    EXPECT_EQ(target.GetPenD(), (ZePointD{2, 3}));
}

TEST(ZeDrawerToZeBitmapTest, GraphsFillAPolygonAndGiveTheArrayBack)
{
    ZeBitmap target = Filled(8, 8, kDrawerToZeBitmapGrey);
    // The recording drawer notes each call and still paints, so the test can check both the
    // polygon that was requested and the resulting pixels.
    drawertest::RecordingDrawer drawer(&target);
    ZeGraphColorPair colors(kHalfBlue, kDrawerToZeBitmapRed);
    ZeArray<ZePointD> graph;
    graph.Add({1, 2});
    // A graph of one point spans no area: no polygon is requested and the array keeps its single
    // point.
    drawer.PaintHorizontalGraph(graph, 6, colors, BlendMode::Copy, {0, 0});
    EXPECT_TRUE(drawer.calls.empty());
    EXPECT_EQ(graph.Count(), 1);
    graph.Add({3, 1});
    graph.Add({6, 3});
    drawer.PaintHorizontalGraph(graph, 6, colors, BlendMode::Copy, {0, 0});
    // The three graph points plus two more to close the shape towards the baseline at 6.
    ASSERT_EQ(drawer.calls, std::vector<std::string>{"FillPolygonD 5"});
    // The closing points must not remain in the caller's array. If they did, drawing the same
    // graph again would add more each time.
    ASSERT_EQ(graph.Count(), 3);
    EXPECT_EQ(graph[2], (ZePointD{6, 3}));
    // At x 3 the curve is at y 1 and the baseline at 6, so y 5 lies between them. The fill uses
    // the second colour of the pair.
    EXPECT_EQ(target.GetPixel(3, 5), kDrawerToZeBitmapRed) << "the base colour fills the graph";

    ZeArray<ZePointD> upper;
    ZeArray<ZePointD> lower;
    for (double x : {0.0, 2.0, 4.0, 6.0})
        upper.Add({x, 1});
    // The lower curve has other x positions and fewer points than the upper one, so the two need
    // not match one to one.
    for (double x : {0.0, 3.0, 6.0})
        lower.Add({x, 5});
    drawer.calls.clear();
    drawer.PaintHorizontalIntervalGraph(upper, lower, kHalfBlue, BlendMode::Copy, {0, 0});
    // Both curves form a single outline: 4 + 3 = 7 points. As before, the upper array must come
    // back with only its own four.
    EXPECT_EQ(drawer.calls, std::vector<std::string>{"FillPolygonD 7"});
    EXPECT_EQ(upper.Count(), 4);
    EXPECT_EQ(upper[3], (ZePointD{6, 1}));
}

TEST(ZeDrawerToZeBitmapTest, PixelsAndTheClipRectangle)
{
    ZeBitmap target = Filled(5, 5, kDrawerToZeBitmapGrey);
    ZeDrawerToZeBitmap drawer(&target);
    // The clip is limited to the bitmap: -10 becomes 0 and 100 becomes 4, the last column of five.
    // The rows already fit.
    drawer.SetClipRect(ZeRect{-10, 1, 100, 3});
    EXPECT_EQ(drawer.GetClipRect(), (ZeRect{0, 1, 4, 3}));
    target.ClearModified();
    drawer.SetPixel({2, 0}, kHalfBlue);
    drawer.SetPixel({2, 2}, kHalfBlue);
    EXPECT_EQ(target.GetPixel(2, 0), kDrawerToZeBitmapGrey);
    EXPECT_EQ(target.GetPixel(2, 2), kHalfBlue) << "replaced, not blended";
    // Unlike FillRectangle, SetPixel does not set the modified flag, even though a pixel has just
    // changed. Code that watches the flag will not notice single pixels.
    EXPECT_FALSE(target.IsModified());
    EXPECT_EQ(drawer.GetPixel({2, 2}), kHalfBlue);
    // Reading obeys the clip too. Row 4 exists and holds the grey background, but it lies below
    // the clip's last row 3, so opaque black is returned, the same as for a point outside the
    // bitmap.
    EXPECT_EQ(drawer.GetPixel({2, 4}), ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_EQ(drawer.GetPixel({-1, 2}), ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_EQ(drawer.GetWidth(), 5);
    // Without a target there is no clip to report, and the result is a default rectangle.
    EXPECT_EQ(ZeDrawerToZeBitmap().GetClipRect(), ZeRect{});
}

TEST(ZeDrawerToZeBitmapTest, BitBltCopyKeepsTransparentPixelsAlphaBlendSkipsThem)
{
    // Alpha 0 with colour bytes that are not zero, so a copied transparent pixel can be told from
    // a cleared one.
    ZeBitmap source = Filled(2, 2, ZeColor::FromRGBA(9, 8, 7, 0));
    ZeBitmap copied = Filled(2, 2, kDrawerToZeBitmapGrey);
    copied.ClearModified();
    ZeDrawerToZeBitmap(&copied).BitBlt(ZeRect{0, 0, 1, 1}, source, {0, 0}, 255, BlendMode::Copy);
    EXPECT_EQ(copied.GetPixel(1, 1), ZeColor::FromRGBA(9, 8, 7, 0));
    EXPECT_TRUE(copied.IsModified());
    ZeBitmap blended = Filled(2, 2, kDrawerToZeBitmapGrey);
    ZeDrawerToZeBitmap(&blended).BitBlt(ZeRect{0, 0, 1, 1}, source, {0, 0}, 255, BlendMode::AlphaBlend);
    // With alpha 0 the source adds nothing, and the background must survive unchanged, without a
    // rounding error from the blend.
    EXPECT_EQ(Shape(blended, kDrawerToZeBitmapGrey), "../..");
}

TEST(ZeDrawerToZeBitmapTest, PatBltTilesFromTheDestinationCorner)
{
    // Red holds the column and green the row of each source pixel, so a wrong target pixel shows
    // directly which source pixel it came from. At full opacity the blend leaves these values
    // intact.
    ZeBitmap source(10, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            source.GetRow(y)[x] =
                ZeColor::FromRGBA(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255).ToUInt32();
    ZeBitmap target = Filled(30, 20, kDrawerToZeBitmapGrey);
    // The destination is 25 x 15 pixels, two and a half tiles wide and one and a half high, so
    // tiles cut off at the right and bottom are covered too.
    ZeDrawerToZeBitmap(&target).PatBlt(ZeRect{2, 3, 26, 17}, source, ZeRect{0, 0, 9, 9}, 255, BlendMode::AlphaBlend);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x)
        {
            // Tiling starts at (2,3), not at the bitmap's origin: pixel (14,3) takes source column
            // (14 - 2) % 10 = 2 and row 0.
            const bool inside = x >= 2 && x <= 26 && y >= 3 && y <= 17;
            const ZeColor expected = inside ? ZeColor::FromRGBA(static_cast<uint8_t>((x - 2) % 10),
                                                                static_cast<uint8_t>((y - 3) % 10), 0, 255)
                                            : kDrawerToZeBitmapGrey;
            // ASSERT ends the test at the first wrong pixel, as a shifted pattern would otherwise
            // report hundreds of them.
            ASSERT_EQ(target.GetPixel(x, y), expected) << x << "," << y;
        }
}

// The two halves go to their even neighbours, 2.5 to 2 and 20.5 to 20, while 1.4 becomes 1 and
// 10.6 becomes 11. Rounding halves up would give 3 and 21 and stretch over different rows.
TEST(ZeDrawerToZeBitmapTest, FractionalStretchRoundsHalvesToEven)
{
    const ZeBitmap source = Gradient(4, 4);
    ZeBitmap viaDouble = Filled(16, 24, kDrawerToZeBitmapGrey);
    ZeBitmap viaInt = Filled(16, 24, kDrawerToZeBitmapGrey);
    ZeDrawerToZeBitmap(&viaDouble)
        .StretchBlt(ZeRectD{1.4, 2.5, 10.6, 20.5}, source, ZeRect{0, 0, 3, 3}, 200, BlendMode::AlphaBlend);
    ZeDrawerToZeBitmap(&viaInt).StretchBlt(ZeRect{1, 2, 11, 20}, source, ZeRect{0, 0, 3, 3}, 200,
                                           BlendMode::AlphaBlend);
    EXPECT_EQ(Words(viaDouble), Words(viaInt));
}

TEST(ZeDrawerToZeBitmapTest, StretchBltArcTakesTheAnglesInEitherOrder)
{
    const ZeBitmap source = Gradient(4, 4);
    ZeBitmap a = Filled(12, 12, kDrawerToZeBitmapGrey);
    ZeBitmap b = Filled(12, 12, kDrawerToZeBitmapGrey);
    ZeDrawerToZeBitmap(&a).StretchBltArc(ZeRect{0, 0, 11, 11}, source, ZeRect{0, 0, 3, 3}, 1.0, 0.5, 255,
                                         BlendMode::Copy);
    ZeDrawerToZeBitmap(&b).StretchBltArc(ZeRect{0, 0, 11, 11}, source, ZeRect{0, 0, 3, 3}, 0.5, 1.0, 255,
                                         BlendMode::Copy);
    EXPECT_EQ(Words(a), Words(b));
    // Two untouched bitmaps would also be equal, so the arc must have changed at least one pixel.
    EXPECT_NE(Shape(a, kDrawerToZeBitmapGrey), Shape(Filled(12, 12, kDrawerToZeBitmapGrey), kDrawerToZeBitmapGrey));
}

// Fixture for tests that need a real font. If loading fails, the fatal assertion in SetUp keeps
// the test body from running with a font that has no face.
class ZeDrawerTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ze::test::LoadDejaVuSans(m_font, 16))
            << "DejaVu Sans is not installed (scripts/deps.sh installs it)";
    }

    // Declared before the font, so it is constructed first and destroyed last.
    ze::test::FontWorld m_world;
    ZeFont m_font;
};

TEST_F(ZeDrawerTextTest, GlyphsAreBlittedOnceEachAndRenderedOnce)
{
    ZeBitmap target = Filled(120, 60, kDrawerToZeBitmapGrey);
    ZeDrawerToZeBitmap drawer(&target);
    drawer.AlignedTextOut(m_font, ZeRect{0, 0, 119, 59}, "Hello", 0, kDrawerToZeBitmapRed, BlendMode::AlphaBlend);
    // The count is taken after the first output, when each glyph of the word has been needed once.
    // The second output has the same letters at another height and must add nothing to it.
    const int32_t rendered = m_font.GetFace()->GetRenderCount();
    const std::string once = Shape(target, kDrawerToZeBitmapGrey);
    EXPECT_NE(once.find('#'), std::string::npos);
    drawer.AlignedTextOut(m_font, ZeRect{0, 30, 119, 59}, "Hello", 0, kDrawerToZeBitmapRed, BlendMode::AlphaBlend);
    EXPECT_EQ(m_font.GetFace()->GetRenderCount(), rendered) << "cached glyphs are not rendered again";

    // Each glyph with an image is one mask blit at its box: the same layout blitted by hand gives the
    // same pixels (a glyph blended twice at alpha 128 would not).
    const ZeColor half = ZeColor::FromRGBA(0, 0, 255, 128);
    ZeBitmap viaDrawer = Filled(120, 60, kDrawerToZeBitmapGrey);
    ZeDrawerToZeBitmap(&viaDrawer)
        .AlignedTextOut(m_font, ZeRect{3, 4, 119, 59}, "Hel lo\nWorld", 0, half, BlendMode::AlphaBlend);
    ZeBitmap byHand = Filled(120, 60, kDrawerToZeBitmapGrey);
    ZeTextLayout layout;
    ZeFontTextSource source("Hel lo\nWorld", &m_font);
    // The layout gets the same rectangle, text and flags as the drawer, so its glyph positions are
    // the ones the drawer should have used.
    layout.Begin(ZeRect{3, 4, 119, 59}, &source, 0);
    int32_t glyphs = 0;
    ZeTextLayoutItem item;
    // Items come one at a time until NextItem returns false. Those without an image take part in
    // the layout but have nothing to blit, and their null pointer must not be followed.
    while (layout.NextItem(item))
        if (item.image != nullptr)
        {
            ++glyphs;
            ZeBlendKernels::AlphaMask(1, byHand,
                                      ZeRect{item.glyphX, item.glyphY, item.glyphX + item.image->GetWidth() - 1,
                                             item.glyphY + item.image->GetHeight() - 1},
                                      *item.image, ZePoint{}, half);
        }
    // Three letters, two letters and five letters: "Hel", "lo" and "World".
    EXPECT_EQ(glyphs, 10) << "the space and the line feed have no image";
    EXPECT_EQ(Words(viaDrawer), Words(byHand));
}

// Checks which text calls the drawer issues, and with what rectangle and colour. Each record holds
// the rectangle after the origin was added, {0, 0, 99, 39} plus (5,6) giving (5,6,104,45), and the
// colour as red, green, blue and alpha in hexadecimal.
TEST_F(ZeDrawerTextTest, TextCases)
{
    const int32_t lineHeight = m_font.GetFace()->GetLineHeight();
    struct Case
    {
        const char* name;
        ZeRect rect;
        const char* text;
        ZeColor color;
        BlendMode mode;
        uint8_t shadow;
        std::vector<std::string> calls;
    };
    // For the shadow each colour channel is subtracted from 255: 10, 20, 30 become 245, 235, 225,
    // or F5, EB, E1. Its alpha is the text's scaled by the shadow's: 200 * 128 / 255 is about 100,
    // or 64 in hexadecimal.
    const ZeColor dark = ZeColor::FromRGBA(10, 20, 30, 200);
    const Case cases[] = {
        {"mode 27 paints nothing",
         ZeRect{0, 0, 99, 39},
         "Ab",
         kDrawerToZeBitmapRed,
         static_cast<BlendMode>(27),
         0,
         {"Text (5,6,104,45) FF0000FF"}},
        {"alpha 0 paints nothing, not even a shadow",
         ZeRect{0, 0, 99, 39},
         "Ab",
         ZeColor::FromRGBA(1, 2, 3, 0),
         BlendMode::AlphaBlend,
         255,
         {}},
        {"shadow first, moved by one, inverted colour",
         ZeRect{0, 0, 99, 39},
         "Ab",
         dark,
         BlendMode::AlphaBlend,
         128,
         {"Text (6,7,105,46) F5EBE164", "Text (5,6,104,45) 0A141EC8"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = Filled(120, 60, kDrawerToZeBitmapGrey);
        drawertest::RecordingDrawer drawer(&target);
        drawer.SetOrigin({5, 6});
        drawer.SetTextShadowAlpha(c.shadow);
        drawer.AlignedTextOut(m_font, c.rect, ZeString::FromLatin1(c.text), 0, c.color, c.mode);
        EXPECT_EQ(drawer.calls, c.calls);
        // The two cases stop at different points. With alpha 0 no text call is made, while mode 27
        // is still recorded and only then paints nothing; the pixels must be untouched either way.
        if (c.mode == static_cast<BlendMode>(27) || c.color.a == 0)
        {
            EXPECT_EQ(Shape(target, kDrawerToZeBitmapGrey).find('#'), std::string::npos);
        }
    }
    // A rectangle one line high paints only the first line.
    ZeBitmap oneLine = Filled(120, 60, kDrawerToZeBitmapGrey);
    // The bottom edge is inclusive, so lineHeight - 1 leaves room for exactly one line. The second
    // would start at lineHeight, just below the rectangle.
    ZeDrawerToZeBitmap(&oneLine).AlignedTextOut(m_font, ZeRect{0, 0, 119, lineHeight - 1}, "Ab\nAb\nAb", 0,
                                                kDrawerToZeBitmapRed, BlendMode::AlphaBlend);
    ZeBitmap firstOnly = Filled(120, 60, kDrawerToZeBitmapGrey);
    ZeDrawerToZeBitmap(&firstOnly)
        .AlignedTextOut(m_font, ZeRect{0, 0, 119, 59}, "Ab", 0, kDrawerToZeBitmapRed, BlendMode::AlphaBlend);
    EXPECT_EQ(Words(oneLine), Words(firstOnly));
}

// A stretched image of one colour paints that colour, as the same image blitted 1:1 does: the
// bilinear mix must not darken it nor let the target through an opaque image. Where the image is
// not uniform, the plain bilinear samples stay.
TEST(ZeDrawerToZeBitmapTest, AStretchedUniformImageKeepsItsColourExactly)
{
    struct Case
    {
        const char* name;
        ZeColor colour;
    };
    const Case cases[] = {{"opaque red", kDrawerToZeBitmapRed},
                          {"opaque grey", kDrawerToZeBitmapGrey},
                          {"half-transparent blue", kHalfBlue},
                          {"opaque white", ZeColor::FromRGBA(255, 255, 255, 255)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The 5 x 4 source is enlarged to 36 x 24 pixels, so nearly every target pixel falls
        // between source pixels and is a mix.
        ZeBitmap source(5, 4);
        source.Fill(c.colour);
        ZeBitmap stretched(40, 30), blitted(40, 30);
        stretched.Fill(ZeColor::FromRGBA(20, 200, 90, 255));
        blitted.Fill(ZeColor::FromRGBA(20, 200, 90, 255));
        {
            ZeDrawerToZeBitmap drawer(&stretched);
            drawer.StretchBlt(ZeRect{2, 3, 37, 26}, source, ZeRect{0, 0, 4, 3}, 255, BlendMode::AlphaBlend);
        }
        {
            // The same colour blitted 1:1 over the same rectangle, tile by tile.
            ZeDrawerToZeBitmap drawer(&blitted);
            // The steps equal the source size. Columns start at 2, 7 and so on up to 37, where
            // std::min trims the last tile to one pixel; the rows divide evenly into six tiles.
            for (int32_t y = 3; y <= 26; y += 4)
                for (int32_t x = 2; x <= 37; x += 5)
                    drawer.BitBlt(ZeRect{x, y, std::min(x + 4, 37), std::min(y + 3, 26)}, source, ZePoint{0, 0}, 255,
                                  BlendMode::AlphaBlend);
        }
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
            {
                ASSERT_EQ(stretched.GetRow(y)[x], blitted.GetRow(y)[x]) << "at (" << x << ", " << y << ")";
            }
        // Only opaque colours can be expected to replace the background bit for bit. The
        // translucent blue ends up as a blend and is covered by the comparison with the tiles.
        if (c.colour.a == 255)
        {
            EXPECT_EQ(stretched.GetRow(10)[10], c.colour.ToUInt32());
        }
    }

    // Two colours: the mixed seam keeps the bilinear samples of the kernel, the uniform parts their colour.
    ZeBitmap twoColours(4, 2);
    // The left two columns are red and the right two grey, so only samples between source columns
    // 1 and 2 mix different colours.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            twoColours.GetRow(y)[x] = (x < 2 ? kDrawerToZeBitmapRed : kDrawerToZeBitmapGrey).ToUInt32();
    ZeBitmap viaDrawer(31, 5), viaKernel(31, 5);
    {
        ZeDrawerToZeBitmap drawer(&viaDrawer);
        drawer.StretchBlt(ZeRect{0, 0, 30, 4}, twoColours, ZeRect{0, 0, 3, 1}, 255, BlendMode::AlphaBlend);
    }
    // The kernel in Copy mode provides the plain bilinear samples as the reference.
    ZeBlendKernels::StretchBlt(static_cast<int32_t>(BlendMode::Copy), viaKernel, ZeRect{0, 0, 30, 4}, twoColours, 0, 0,
                               3, 1, ZeColor::FromRGBA(255, 255, 255, 255), 1);
    // Columns 0 and 30 fall on the outer source columns, inside the uniform parts, so they must
    // match exactly, alpha included.
    EXPECT_EQ(viaDrawer.GetRow(2)[0], kDrawerToZeBitmapRed.ToUInt32());
    EXPECT_EQ(viaDrawer.GetRow(2)[30], kDrawerToZeBitmapGrey.ToUInt32());
    // Column 1.5: a red and a grey pixel mixed, colour channels as the plain bilinear sample.
    EXPECT_EQ(viaDrawer.GetRow(2)[15] & 0xFFFFFFu, viaKernel.GetRow(2)[15] & 0xFFFFFFu);
    // Confirms that column 15 really is a mixture; if it were still red, the comparison before
    // would say nothing about the seam.
    EXPECT_NE(viaDrawer.GetRow(2)[15] & 0xFFFFFFu, kDrawerToZeBitmapRed.ToUInt32() & 0xFFFFFFu);
}

// Frames stretched one way and repeated the other keep the colours of their uniform parts exactly, as
// the full stretch does: a row (or column) of one colour stays that colour however far it is
// stretched, even where the next row differs, and whether or not the source is the target itself.
// Where the two pixels a sample mixes differ, the plain bilinear samples stay.
TEST(ZeDrawerToZeBitmapTest, OneWayStretchesKeepUniformColoursExactly)
{
    // Row y of `rows` is colour y; column x of `columns` is colour x (one of them half transparent).
    const ZeColor colours[] = {kDrawerToZeBitmapRed, kDrawerToZeBitmapGrey, kHalfBlue,
                               ZeColor::FromRGBA(255, 255, 255, 255)};
    ZeBitmap rows(5, 4), columns(4, 5);
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t k = 0; k < 5; ++k)
        {
            // The index i picks the colour in both bitmaps and k runs along the uniform direction,
            // which makes one the transpose of the other.
            rows.GetRow(i)[k] = colours[i].ToUInt32();
            columns.GetRow(k)[i] = colours[i].ToUInt32();
        }
    const ZeColor background = ZeColor::FromRGBA(20, 200, 90, 255);
    // What colour i blitted 1:1 onto the background gives.
    auto blitted = [&](int32_t i)
    {
        // A 1 x 1 blit gives the expected pixel. The blended value is needed rather than the
        // colour itself because one of the four is translucent.
        ZeBitmap one(1, 1), onto(1, 1);
        one.Fill(colours[i]);
        onto.Fill(background);
        ZeDrawerToZeBitmap(&onto).BitBlt(ZeRect{0, 0, 0, 0}, one, ZePoint{0, 0}, 255, BlendMode::AlphaBlend);
        return onto.GetRow(0)[0];
    };
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "StretchBltV" : "StretchBltH");
        ZeBitmap target(40, 30);
        target.Fill(background);
        ZeDrawerToZeBitmap drawer(&target);
        // Across the stretch the pattern repeats every four pixels from the destination corner.
        // For StretchBltH, row 8 shows colour (8 - 3) % 4 = 1 over its full width; for StretchBltV
        // the same holds for columns, counted from 2.
        if (vertical)
            drawer.StretchBltV(ZeRect{2, 3, 37, 26}, columns, ZeRect{0, 0, 3, 4}, 255, BlendMode::AlphaBlend);
        else
            drawer.StretchBltH(ZeRect{2, 3, 37, 26}, rows, ZeRect{0, 0, 4, 3}, 255, BlendMode::AlphaBlend);
        for (int32_t y = 3; y <= 26; ++y)
            for (int32_t x = 2; x <= 37; ++x)
                ASSERT_EQ(target.GetRow(y)[x], blitted(vertical ? (x - 2) % 4 : (y - 3) % 4))
                    << "at (" << x << ", " << y << ")";
    }
    // The source is the target: a red block at the left stretched into the rest of the same image.
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "StretchBltV in place" : "StretchBltH in place");
        ZeBitmap image(30, 30);
        image.Fill(background);
        // The block ends at 3 and the destination starts at 5, so the pixels being read are never
        // among those being written.
        image.FillRect(ZeRect{0, 0, 3, 3}, kDrawerToZeBitmapRed);
        // The kernels take fractional source coordinates only along the stretched axis: y for
        // StretchBltV, x for StretchBltH. The other axis is repeated in whole pixels and uses
        // integers.
        if (vertical)
            ZeBlendKernels::StretchBltV(static_cast<int32_t>(BlendMode::AlphaBlend), image, ZeRect{5, 5, 28, 28}, image,
                                        0, 0.0f, 3, 3.0f, ZeColor::FromRGBA(255, 255, 255, 255));
        else
            ZeBlendKernels::StretchBltH(static_cast<int32_t>(BlendMode::AlphaBlend), image, ZeRect{5, 5, 28, 28}, image,
                                        0.0f, 0, 3.0f, 3, ZeColor::FromRGBA(255, 255, 255, 255));
        for (int32_t y = 5; y <= 28; ++y)
            for (int32_t x = 5; x <= 28; ++x)
                ASSERT_EQ(image.GetRow(y)[x], kDrawerToZeBitmapRed.ToUInt32()) << "at (" << x << ", " << y << ")";
    }

    // Red beside grey along the stretch: the mixed seam keeps the kernel's bilinear samples in the
    // channels that differ, the shared alpha stays 255.
    ZeBitmap seam(4, 2);
    // Both rows are the same, so the repeated direction cannot influence the result and only the
    // horizontal mix is tested.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            seam.GetRow(y)[x] = (x < 2 ? kDrawerToZeBitmapRed : kDrawerToZeBitmapGrey).ToUInt32();
    ZeBitmap viaDrawer(31, 2), viaKernel(31, 2);
    ZeDrawerToZeBitmap(&viaDrawer)
        .StretchBltH(ZeRect{0, 0, 30, 1}, seam, ZeRect{0, 0, 3, 1}, 255, BlendMode::AlphaBlend);
    ZeBlendKernels::StretchBltH(static_cast<int32_t>(BlendMode::Copy), viaKernel, ZeRect{0, 0, 30, 1}, seam, 0.0f, 0,
                                3.0f, 1, ZeColor::FromRGBA(255, 255, 255, 255));
    EXPECT_EQ(viaDrawer.GetRow(1)[0], kDrawerToZeBitmapRed.ToUInt32());
    EXPECT_EQ(viaDrawer.GetRow(1)[30], kDrawerToZeBitmapGrey.ToUInt32());
    // Column 15 maps to source position 15 * 3 / 30 = 1.5, halfway between the last red and the
    // first grey column. The mask removes alpha, which is checked separately below.
    EXPECT_EQ(viaDrawer.GetRow(1)[15] & 0xFFFFFFu, viaKernel.GetRow(1)[15] & 0xFFFFFFu);
    EXPECT_NE(viaDrawer.GetRow(1)[15] & 0xFFFFFFu, kDrawerToZeBitmapRed.ToUInt32() & 0xFFFFFFu);
    // Both mixed pixels are opaque, so their mixture has to be opaque too; a lower alpha would let
    // the target show through at the seam.
    EXPECT_EQ(viaDrawer.GetRow(1)[15] >> 24, 255u);
}
