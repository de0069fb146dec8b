// Tests of the line kernels: the clippers, the worked examples of both line families as exact visit lists,
// the pen forms, the mends for far-away and non-finite points, and random lines in every mode against
// plain references written straight from the walk's rules.
#include "ZeShapeTestSupport.h"
#include "core/ZeRect.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeShapeWalk_Internal.h"
#include "graphics/ZeBitmap.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace shapetest;

namespace
{
// Checks line drawing at two levels: the ordered list of pixels and coverages that a walk visits,
// and the pixels that the blend kernels leave in a bitmap. WalkInt and WalkDouble record the
// visits of the two line families, which are compared with hand-written lists read by Parse.
// ReferenceIntLine and ReferenceDoubleLine produce such lists by slow, direct arithmetic, and the
// random test replays them into a copy of the canvas to compare with the kernels' output. Visit
// order counts in the list comparisons, so a reference has to keep the sequence of the walk as
// well as its coverages.
std::vector<Visit> WalkInt(ZeRect clip, ZePoint a, ZePoint b)
{
    Recorder r;
    ze::detail::WalkLine(r, clip, a, b);
    return r.visits;
}

std::vector<Visit> WalkDouble(ZeRect clip, ZePointD a, ZePointD b)
{
    Recorder r;
    ze::detail::WalkLineD(r, clip, a, b);
    return r.visits;
}

// ---- Slow references -------------------------------------------------------------------------

void Push(std::vector<Visit>& out, const ZeRect& clip, int64_t x, int64_t y, int32_t c)
{
    // The clip edges are inclusive. The test is done on the 64-bit values, so the casts below see
    // numbers already known to fit.
    if (x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2)
        out.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), c});
}

// Clips the line to integer ends, first in x and then in y, and walks the line between those new
// ends with an error term. Because the slope comes from the rounded ends, clipping can change the
// coverages inside the clip too.
std::vector<Visit> ReferenceIntLine(const ZeRect& clip, ZePoint a, ZePoint b)
{
    std::vector<Visit> out;
    if (clip.x2 < clip.x1 || clip.y2 < clip.y1)
        return out;
    int64_t px = a.x, py = a.y, qx = b.x, qy = b.y;
    // With the ends ordered by x, p alone can need the left edge and q alone the right one. Ends
    // with equal x keep their order.
    if (px > qx)
        std::swap(px, qx), std::swap(py, qy);
    // One bit for each side on which a point lies outside: 1 left, 2 right, 4 above, 8 below. A
    // bit shared by both ends means that the line misses the clip.
    auto code = [&](int64_t x, int64_t y)
    { return (x < clip.x1 ? 1 : 0) | (x > clip.x2 ? 2 : 0) | (y < clip.y1 ? 4 : 0) | (y > clip.y2 ? 8 : 0); };
    int c1 = code(px, py), c2 = code(qx, qy);
    if (c1 & c2)
        return out;
    int c = c1 | c2;
    // y is changed before x because the formula needs the old px. For (-3,0) to (6,3) and a left
    // edge of 0, py becomes 0 + 3 * 3 / 9 = 1, so the line starts at (0,1). qx - px is not 0, as p
    // is left of the edge and q is not.
    if (c & 1)
        py += (qy - py) * (clip.x1 - px) / (qx - px), px = clip.x1;
    // Uses the p already moved by the step above. For (-1,5) to (20,-6) in 0..9, p is (0,5) by now
    // and qy becomes -6 + 121 / 20 = 0.
    if (c & 2)
        qy += (qy - py) * (clip.x2 - qx) / (qx - px), qx = clip.x2;
    // Moving the ends in x changed their y, so the codes are taken again before the top and bottom
    // edges are looked at.
    c1 = code(px, py), c2 = code(qx, qy);
    if (c1 & c2)
        return out;
    c = c1 | c2;
    if (c & 4)
    {
        // After the test above at most one end lies over the top edge. Both references are bound
        // before either value changes, so they name the same end.
        int64_t& x = py < clip.y1 ? px : qx;
        int64_t& y = py < clip.y1 ? py : qy;
        x += (qx - px) * (clip.y1 - y) / (qy - py), y = clip.y1;
    }
    if (c & 8)
    {
        int64_t& x = py > clip.y2 ? px : qx;
        int64_t& y = py > clip.y2 ? py : qy;
        x += (qx - px) * (clip.y2 - y) / (qy - py), y = clip.y2;
    }
    const int64_t dx = qx - px, dy = qy - py;
    // A tie counts as y-major, so a diagonal steps along y.
    const bool xMajor = std::abs(dx) > std::abs(dy);
    const int64_t M = xMajor ? std::abs(dx) : std::abs(dy), m = xMajor ? std::abs(dy) : std::abs(dx);
    const int64_t minorDiff = xMajor ? dy : dx;
    const int64_t s = minorDiff < 0 ? -1 : 1;
    const int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    // err stays in [-2M, 0) and starts in the middle, which means exactly on the pixel. After M
    // steps it is back at -M with the minor coordinate moved by m, so the walk ends on q itself.
    int64_t x = px, y = py, err = -M;
    // For a single point M is 0, but then the loop body with its division by 2M is not entered.
    while (xMajor ? x != qx : y != qy)
    {
        // F = 256 (err + M) / (2M), truncated toward zero.
        const int64_t f = 256 * (err + M) / (2 * M);
        // f lies between -128 and 127. From (0,0) to (3,1), M = 3 and m = 1: at x = 1 err is -1,
        // so f = 256 * 2 / 6 = 85, giving (1,0) 170 and (1,1) 85.
        Push(out, clip, x, y, static_cast<int32_t>(255 - std::abs(f)));
        if (f != 0)
        {
            // A positive f means that the line has moved on from this pixel in direction s, so the
            // rest goes to the next one; a negative f gives it to the one before.
            const int64_t k = f > 0 ? s : -s;
            Push(out, clip, xMajor ? x : x + k, xMajor ? y + k : y, static_cast<int32_t>(std::abs(f)));
        }
        err += 2 * m;
        // In the 3 by 1 line err reaches 1 after x = 1 and drops to -5 while y goes to 1. At x = 2
        // f is then -85, which gives (2,1) 170 and (2,0) 85.
        if (err >= 0)
        {
            err -= 2 * M;
            (xMajor ? y : x) += s;
        }
        (xMajor ? x : y) += majorStep;
    }
    // The end pixel is left out by the loop and gets full coverage here, also when the line is a
    // single point.
    Push(out, clip, x, y, 255);
    return out;
}

// Clips in floating point, then takes samples one unit of length apart and spreads each over four
// pixels. The last sample can fall short of the end: from x = 1 to 3.5 the samples are at 1, 2 and
// 3.
std::vector<Visit> ReferenceDoubleLine(const ZeRect& clip, ZePointD p, ZePointD q)
{
    std::vector<Visit> out;
    const double x1 = clip.x1, y1 = clip.y1, x2 = clip.x2, y2 = clip.y2;
    // The clip has integer edges, so this refuses a clip of a single row or column as well as an
    // empty one.
    if (!(x2 > x1 + 1e-10) || !(y2 > y1 + 1e-10))
        return out;
    if (p.x > q.x)
        std::swap(p, q);
    auto code = [&](const ZePointD& v)
    { return (v.x < x1 ? 1 : 0) | (v.x > x2 ? 2 : 0) | (v.y < y1 ? 4 : 0) | (v.y > y2 ? 8 : 0); };
    int c1 = code(p), c2 = code(q);
    if (c1 & c2)
        return out;
    int c = c1 | c2;
    if (c & 1)
        p.y = p.y + (x1 - p.x) * (q.y - p.y) / (q.x - p.x), p.x = x1;
    if (c & 2)
        q.y = q.y - (q.x - x2) * (q.y - p.y) / (q.x - p.x), q.x = x2;
    c1 = code(p), c2 = code(q);
    if (c1 & c2)
        return out;
    c = c1 | c2;
    if (c & 4)
    {
        ZePointD& v = p.y < y1 ? p : q;
        // The coverages are compared exactly, and a rounding difference that moves 255 times a
        // fraction across a whole number would change one. Keep the form of these expressions, fma
        // included, when editing.
        v.x = std::fma(1.0 / (q.y - p.y), (y1 - v.y) * (q.x - p.x), v.x), v.y = y1;
    }
    if (c & 8)
    {
        ZePointD& v = p.y > y2 ? p : q;
        v.x = v.x - (v.y - y2) * (q.x - p.x) / (q.y - p.y), v.y = y2;
    }
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double len = std::sqrt(std::fma(dy, dy, dx * dx));
    // A line of no length gets the direction (1, 0), so the x loop below takes one sample and
    // stops.
    const double ux = len != 0 ? dx * (1 / len) : 1, uy = len != 0 ? dy * (1 / len) : dy;
    auto sample = [&](double x, double y)
    {
        const int32_t xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(y);
        // For the sample (2.5, 3.25) fx is 127 and fy is 63. The weights are 128 * 63 >> 8 = 31,
        // 128 * 192 >> 8 = 96, 129 * 63 >> 8 = 31 and 129 * 192 >> 8 = 96, so truncation makes the
        // sum 254 and not 255.
        const int32_t fx = static_cast<int32_t>(255 * (x - xi)) & 255, fy = static_cast<int32_t>(255 * (y - yi)) & 255;
        const int32_t cs[4] = {((fx + 1) * fy) >> 8, ((fx + 1) * (255 - fy)) >> 8, ((256 - fx) * fy) >> 8,
                               ((256 - fx) * (255 - fy)) >> 8};
        // The order is part of the expected lists: the right column before the left, and in each
        // the lower pixel before the upper.
        const int32_t xs[4] = {xi + 1, xi + 1, xi, xi}, ys[4] = {yi + 1, yi, yi + 1, yi};
        for (int k = 0; k < 4; ++k)
            if (cs[k] != 0)
                Push(out, clip, xs[k], ys[k], cs[k]);
    };
    const double eps = static_cast<double>(1.2e-38f);
    // A vertical line has ux = 0, so x would never pass q.x and this loop would not end. Lines
    // this steep are therefore ended by y instead.
    if (std::fabs(ux) >= 0.001)
    {
        for (double x = p.x, y = p.y; x <= q.x + eps; x += ux, y += uy)
            sample(x, y);
    }
    else if (p.y <= q.y)
    {
        for (double x = p.x, y = p.y; y <= q.y + eps; x += ux, y += uy)
            sample(x, y);
    }
    else
    {
        // Here q is the upper end. uy is negative, so subtracting the step moves down towards p.
        for (double x = q.x, y = q.y; y <= p.y + eps; x -= ux, y -= uy)
            sample(x, y);
    }
    return out;
}

std::vector<Visit> Parse(const char* text)
{
    std::vector<Visit> visits;
    int x, y, c, used;
    // %n stores how many characters were read and is not counted in the result, so a full entry
    // gives 3. At the end of the text, or for an empty one, the result differs and the loop stops.
    while (std::sscanf(text, " (%d,%d)%d%n", &x, &y, &c, &used) == 3)
    {
        visits.push_back({x, y, c});
        text += used;
    }
    return visits;
}

const ZeRect kClip100{0, 0, 99, 99};
const ZeRect kClip10{0, 0, 9, 9};
} // namespace

// ---- Clippers ---------------------------------------------------------------------------------

TEST(ZeRectClipLineTest, MovesEndsOntoEdgesAndOrdersByX)
{
    struct Case
    {
        const char* name;
        ZeRect rect;
        ZePoint p, q;
        bool inside;
        ZePoint wantP, wantQ;
    };
    // Results come back ordered by x, with equal x left in the given order. The wanted ends of the
    // refused cases are empty because they are not compared.
    const Case cases[] = {
        {"start clipped", {0, 0, 9, 9}, {-3, 0}, {6, 3}, true, {0, 1}, {6, 3}},
        {"corner only", {0, 0, 9, 9}, {-5, -5}, {0, 0}, true, {0, 0}, {0, 0}},
        {"both ends", {0, 0, 9, 9}, {-1, 5}, {20, -6}, true, {0, 5}, {9, 0}},
        {"swapped", {0, 0, 9, 9}, {6, 3}, {2, 1}, true, {2, 1}, {6, 3}},
        {"equal x keep order", {0, 0, 9, 9}, {4, 8}, {4, 1}, true, {4, 8}, {4, 1}},
        {"vertical, cut at top and bottom", {0, 0, 9, 9}, {4, -5}, {4, 20}, true, {4, 0}, {4, 9}},
        {"vertical, upwards", {0, 0, 9, 9}, {4, 20}, {4, -5}, true, {4, 9}, {4, 0}},
        {"outside", {0, 0, 9, 9}, {-5, 0}, {-1, 9}, false, {}, {}},
        {"empty rectangle", {5, 5, 4, 9}, {5, 5}, {6, 6}, false, {}, {}},
        // The products of these differences leave 64 bits; the clip must still be exact.
        {"far ends", {0, 0, 99, 99}, {-2000000000, -2000000000}, {2000000000, 2000000000}, true, {0, 0}, {99, 99}},
        {"extreme ends", {0, 0, 99, 99}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, true, {0, 0}, {99, 99}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // ClipLine moves the points it is given, so it works on copies of the constant case data.
        ZePoint p = c.p, q = c.q;
        ASSERT_EQ(c.rect.ClipLine(p, q), c.inside);
        if (c.inside)
        {
            EXPECT_EQ(p, c.wantP);
            EXPECT_EQ(q, c.wantQ);
        }
    }
}

TEST(ZeRectDClipLineTest, RefusesThinRectanglesAndClipsInside)
{
    ZePointD p{5, 0}, q{5, 9};
    // The extra parentheses are needed: the preprocessor would split the macro argument at the
    // commas inside the braces.
    EXPECT_FALSE((ZeRectD{5, 0, 5, 9}.ClipLine(p, q)));
    EXPECT_EQ(p, (ZePointD{5, 0}));
    p = {12, 5}, q = {-2, 5};
    ASSERT_TRUE((ZeRectD{0, 0, 9, 9}.ClipLine(p, q)));
    EXPECT_EQ(p, (ZePointD{0, 5}));
    EXPECT_EQ(q, (ZePointD{9, 5}));
    // Both ends lie beyond the edge at 9, so the line is refused although 9.3 truncates to 9.
    p = {9.3, 0}, q = {9.3, 5};
    EXPECT_FALSE((ZeRectD{0, 0, 9, 9}.ClipLine(p, q)));
}

// ---- Integer lines ---------------------------------------------------------------------------

TEST(ZeLineKernelsTest, IntegerLineVisitsAsSpecified)
{
    struct Case
    {
        const char* name;
        ZeRect clip;
        ZePoint a, b;
        const char* visits;
    };
    // In the tie from (0,0) to (2,1) err reaches 0 after the first step, which already moves y to
    // 1. The middle sample then has f = 256 * -2 / 4 = -128, so (1,1) gets 127 and (1,0) gets 128.
    const Case cases[] = {
        {"3 by 1", kClip100, {0, 0}, {3, 1}, "(0,0)255 (1,0)170 (1,1)85 (2,1)170 (2,0)85 (3,1)255"},
        {"reversed", kClip100, {3, 1}, {0, 0}, "(0,0)255 (1,0)170 (1,1)85 (2,1)170 (2,0)85 (3,1)255"},
        {"4 by 1", kClip100, {0, 0}, {4, 1}, "(0,0)255 (1,0)191 (1,1)64 (2,1)127 (2,0)128 (3,1)191 (3,0)64 (4,1)255"},
        {"tie", kClip100, {0, 0}, {2, 1}, "(0,0)255 (1,1)127 (1,0)128 (2,1)255"},
        {"y-major tie", kClip100, {1, 0}, {0, 2}, "(0,2)255 (1,1)127 (0,1)128 (1,0)255"},
        {"diagonal", kClip100, {0, 2}, {2, 0}, "(0,2)255 (1,1)255 (2,0)255"},
        {"horizontal", kClip100, {5, 7}, {2, 7}, "(2,7)255 (3,7)255 (4,7)255 (5,7)255"},
        {"vertical", kClip100, {1, 3}, {1, 1}, "(1,3)255 (1,2)255 (1,1)255"},
        {"point", kClip100, {5, 5}, {5, 5}, "(5,5)255"},
        {"point outside", kClip10, {12, 5}, {12, 5}, ""},
        {"clipped start",
         kClip10,
         {-3, 0},
         {6, 3},
         "(0,1)255 (1,1)170 (1,2)85 (2,2)170 (2,1)85 (3,2)255 (4,2)170 (4,3)85 (5,3)170 (5,2)85 (6,3)255"},
        {"corner touch", kClip10, {-5, -5}, {0, 0}, "(0,0)255"},
        {"empty clip", {3, 3, 2, 9}, {0, 0}, {5, 5}, ""},
        {"outside", kClip10, {-5, 0}, {-1, 9}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both lists are turned into text, so a failure shows the visits themselves.
        EXPECT_EQ(ToString(WalkInt(c.clip, c.a, c.b)), ToString(Parse(c.visits)));
    }
    // A clipped line is the line between the clipped ends.
    EXPECT_EQ(WalkInt(kClip10, {-1, 5}, {20, -6}), WalkInt(kClip10, {0, 5}, {9, 0}));
}

TEST(ZeLineKernelsTest, LineToDrawsFromThePenAndMovesIt)
{
    ZeBitmap bitmap(10, 10);
    const ZeColor red = ZeColor::FromRGBA(255, 0, 0);
    bitmap.SetPen({1, 1});
    // The target equals the pen, so nothing is drawn, not even one pixel, and the white pixel
    // stays.
    ZeBitmapBlender<BlendMode::Copy>::LineTo(bitmap, ZePoint{1, 1}, red);
    EXPECT_EQ(bitmap.GetPixel(1, 1), ZeColor::FromRGBA(255, 255, 255));
    EXPECT_EQ(bitmap.GetPen(), (ZePoint{1, 1}));
    // The drawing is clipped but the pen is not: it moves to x = -4, while pixels 0 and 1 turn
    // red.
    ZeBitmapBlender<BlendMode::Copy>::LineTo(bitmap, ZePoint{-4, 1}, red);
    EXPECT_EQ(bitmap.GetPen(), (ZePoint{-4, 1}));
    for (int32_t x = 0; x < 10; ++x)
        EXPECT_EQ(bitmap.GetPixel(x, 1), x <= 1 ? red : ZeColor::FromRGBA(255, 255, 255)) << x;

    // In a chain each inner joint is blended twice.
    ZeBitmap chain(10, 10);
    const ZeColor add = ZeColor::FromRGBA(10, 10, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            chain.GetPixels()[y * 10 + x] = 0xFF000000u;
    // The first line ends at (3,0) and the second starts there, so on black that pixel gets 10 +
    // 10 = 20, while (2,0) and (3,3) get 10 once.
    chain.SetPen({0, 0});
    ZeBlendKernels::LineTo(15, chain, ZePoint{3, 0}, add);
    ZeBlendKernels::LineTo(15, chain, ZePoint{3, 3}, add);
    EXPECT_EQ(chain.GetPixel(3, 0).r, 20);
    EXPECT_EQ(chain.GetPixel(2, 0).r, 10);
    EXPECT_EQ(chain.GetPixel(3, 3).r, 10);
}

// ---- Anti-aliased lines --------------------------------------------------------------------------

TEST(ZeLineKernelsTest, AntiAliasedLineVisitsAsSpecified)
{
    struct Case
    {
        const char* name;
        ZeRect clip;
        ZePointD a, b;
        const char* visits;
    };
    // For x = 5.999 fx is 254, so the right pixel gets 255 * 255 >> 8 = 254 and the left one 2 *
    // 255 >> 8 = 1. An end that is not a number or is infinite gives no visits.
    const Case cases[] = {
        {"one sample", kClip100, {2.5, 3.25}, {2.5, 3.25}, "(3,4)31 (3,3)96 (2,4)31 (2,3)96"},
        {"whole point", kClip100, {5, 7}, {5, 7}, "(5,7)255"},
        {"fractional x",
         kClip100,
         {2.3, 3},
         {5.3, 3},
         "(3,3)76 (2,3)179 (4,3)76 (3,3)179 (5,3)76 (4,3)179 (6,3)76 (5,3)179"},
        {"whole x", kClip100, {2, 3}, {6, 3}, "(2,3)255 (3,3)255 (4,3)255 (5,3)255 (6,3)255"},
        {"half y",
         kClip100,
         {2, 3.5},
         {6, 3.5},
         "(2,4)127 (2,3)128 (3,4)127 (3,3)128 (4,4)127 (4,3)128 (5,4)127 (5,3)128 (6,4)127 (6,3)128"},
        {"fraction .999", kClip100, {5.999, 3}, {5.999, 3}, "(6,3)254 (5,3)1"},
        {"length 2.5", kClip100, {1, 1}, {3.5, 1}, "(1,1)255 (2,1)255 (3,1)255"},
        {"vertical upwards", kClip100, {10, 5}, {10, 0}, "(10,0)255 (10,1)255 (10,2)255 (10,3)255 (10,4)255 (10,5)255"},
        {"beyond last column", kClip10, {9.3, 0}, {9.3, 5}, ""},
        {"one-column clip", {5, 0, 5, 9}, {0, 0}, {9, 9}, ""},
        {"empty clip", {5, 0, 4, 9}, {0, 0}, {9, 9}, ""},
        {"runs off the right",
         {0, 0, 3, 9},
         {1, 2.5},
         {8, 2.5},
         "(1,3)127 (1,2)128 (2,3)127 (2,2)128 (3,3)127 (3,2)128"},
        {"not a number", kClip10, {1, 1}, {std::nan(""), 5}, ""},
        {"infinite", kClip10, {1, 1}, {std::numeric_limits<double>::infinity(), 5}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToString(WalkDouble(c.clip, c.a, c.b)), ToString(Parse(c.visits)));
    }
    EXPECT_EQ(WalkDouble(kClip100, {1.2, 7.7}, {40.1, 3.3}), WalkDouble(kClip100, {40.1, 3.3}, {1.2, 7.7}));
    // A near-vertical line with its left end lower down is walked from its upper end.
    const std::vector<Visit> steep = WalkDouble({0, 0, 99, 699}, {10.0, 600}, {10.5, 0});
    ASSERT_GE(steep.size(), 2u);
    // ux is about 0.5 / 600 = 0.0008, below the limit of 0.001, so y leads. The first sample is
    // (10.5, 0), whose halves are 127 on the right and 128 on the left.
    EXPECT_EQ(steep[0], (Visit{11, 0, 127}));
    EXPECT_EQ(steep[1], (Visit{10, 0, 128}));
}

TEST(ZeLineKernelsTest, LineToFSkipsPointsAtThePen)
{
    ZeBitmap bitmap(10, 10);
    const ZeColor red = ZeColor::FromRGBA(255, 0, 0);
    bitmap.SetPenD({2, 2});
    // An offset of 5e-11 in each coordinate counts as being at the pen: nothing is drawn and the
    // pen keeps its old value. The offset of 1e-9 further down is drawn and moves it.
    ZeBitmapBlender<BlendMode::Copy>::LineToF(bitmap, ZePointD{2 + 5e-11, 2 - 5e-11}, red);
    EXPECT_EQ(bitmap.GetPenD(), (ZePointD{2, 2}));
    EXPECT_EQ(bitmap.GetPixel(2, 2), ZeColor::FromRGBA(255, 255, 255));
    ZeBitmapBlender<BlendMode::Copy>::LineToF(bitmap, ZePointD{2 + 1e-9, 2}, red);
    EXPECT_EQ(bitmap.GetPenD(), (ZePointD{2 + 1e-9, 2}));
    EXPECT_EQ(bitmap.GetPixel(2, 2), red);
    ZeBitmapBlender<BlendMode::Copy>::LineToF(bitmap, ZePointD{20, 2}, red);
    EXPECT_EQ(bitmap.GetPenD(), (ZePointD{20, 2}));
    // Clipped at the last column: the samples stop just short of it, so it is not reached.
    EXPECT_EQ(bitmap.GetPixel(8, 2), red);
    EXPECT_EQ(bitmap.GetPixel(9, 2), ZeColor::FromRGBA(255, 255, 255));
}

// ---- Random lines in every mode against the references ------------------------------------------

TEST(ZeLineKernelsTest, RandomLinesMatchTheReferenceInEveryMode)
{
    // Modes are numbered from 1, so the count itself is a valid mode.
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
        for (uint32_t seed = 1; seed <= 12; ++seed)
        {
            std::mt19937 random(seed * 977 + static_cast<uint32_t>(mode));
            Canvas canvas(48, 40, random);
            canvas.target.clip = RandomClip(random, 48, 40);
            const ZeColor colour = RandomColour(random);
            // The copy is taken after the canvas got its random pixels, so both images start
            // alike. The six rounds build on each other, and the reference has to be replayed in
            // the same order as the kernels draw.
            std::vector<uint32_t> want = canvas.pixels;
            for (int n = 0; n < 6; ++n)
            {
                const ZePoint a{RandomIn(random, -30, 80), RandomIn(random, -30, 70)};
                const ZePoint b{RandomIn(random, -30, 80), RandomIn(random, -30, 70)};
                ZeBlendKernels::Line(mode, canvas.target, a, b, colour);
                Replay(mode, want, 48, canvas.target.clip, ReferenceIntLine(canvas.target.clip, a, b), colour);
                // Dividing by different odd numbers gives ends with varied fractions, roughly
                // between -31 and 85, so many lines cross the edges of the 48 by 40 canvas.
                ZePointD c{RandomIn(random, -3000, 8000) / 97.0, RandomIn(random, -3000, 7000) / 89.0};
                ZePointD d{RandomIn(random, -3000, 8000) / 101.0, RandomIn(random, -3000, 7000) / 83.0};
                // The slope of 0.0004 keeps ux below 0.001, so the first round of each seed uses
                // the walk that is led by y.
                if (n == 0)
                    d.x = c.x + 0.0004 * (d.y - c.y); // near-vertical
                const std::vector<Visit> ref = ReferenceDoubleLine(canvas.target.clip, c, d);
                ZeBlendKernels::Line(mode, canvas.target, c, d, colour);
                Replay(mode, want, 48, canvas.target.clip, ref, colour);
            }
            // Compared once after all six rounds, so a difference points to a mode and seed and
            // not to a single line.
            const std::string diff = FirstDifference(canvas.pixels, want, 48);
            ASSERT_EQ(diff, "") << "mode " << kBlendModeNames[static_cast<size_t>(mode)] << ", seed " << seed;
        }
}
