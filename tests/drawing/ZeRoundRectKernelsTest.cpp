// Tests of the round-rectangle kernels: corner grids of the filled and outlined shapes, the radius clamp, the
// zero-radius forms, the coverage mask, and random shapes in every mode against plain references.
#include "ZeShapeTestSupport.h"
#include "core/ZeRect.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeKernelMaskTarget.h"
#include "drawing/kernels/ZeShapeWalk_Internal.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace shapetest;

namespace
{
// Walks the fill with a Recorder as its target, so a test sees the visited pixels and their
// coverage in the order the walk made them. Comparing two such lists therefore compares order and
// repeats as well as the shape.
std::vector<Visit> WalkFill(ZeRect clip, ZeRect rect, int32_t radius)
{
    Recorder r;
    ze::detail::WalkFilledRoundRect(r, clip, ze::detail::MakeRoundRectFrame(rect, radius));
    return r.visits;
}

// The outline's counterpart of WalkFill. Repeated visits stay in the list, which is how a
// one-pixel-high border can be checked for eight visits on four pixels.
std::vector<Visit> RoundRectKernelsWalkOutline(ZeRect clip, ZeRect rect, int32_t radius)
{
    Recorder r;
    ze::detail::WalkOutlinedRoundRect(r, clip, ze::detail::MakeRoundRectFrame(rect, radius));
    return r.visits;
}

// Columns and rows 0 to 99, corners included, wide enough that the small shapes drawn against it
// are not cut.
const ZeRect kOpen{0, 0, 99, 99};

// insert reports false once a position is in the set, whatever its coverage, so a repeat with
// coverage 0 fails too. An empty list passes, which is why the tests pair this check with a count
// or a grid.
bool EachOnce(const std::vector<Visit>& visits)
{
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const Visit& v : visits)
        if (!seen.insert({v.x, v.y}).second)
            return false;
    return true;
}

// ---- Slow references, every pixel tested on its own ----------------------------------------------

struct Ref
{
    ZeRect clip;
    std::vector<Visit> out;
    // Drops positions outside the clip, whose two corners both belong to it, and records the rest
    // in call order. Of the coverage only the low byte is kept.
    void Put(int32_t x, int32_t y, int32_t c)
    {
        if (x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2)
            out.push_back({x, y, c & 255});
    }
};

// Limits the radius to half the smaller corner difference, then to 0 from below. For (0, 0, 9, 5)
// the halves are 4 and 2, so radius 10 becomes 2. A one-pixel-wide rectangle has the difference 0
// and ends with square corners.
int32_t Clamp(const ZeRect& r, int32_t radius)
{
    const int32_t m = std::min((r.x2 - r.x1) / 2, (r.y2 - r.y1) / 2);
    return std::max(0, radius >= m ? m : radius);
}

// Coverage falls from full to none over one pixel of distance beyond the radius. For radius 1 and
// the offset (1, 1), 1 - 1.414 + 1 = 0.586, times 255 is 149.4, so 149. The integer squares suit
// the small radii of the random test, at most 20.
int32_t RoundRectKernelsCoverage(int32_t a, int32_t dx, int32_t dy)
{
    float c = static_cast<float>(a) - std::sqrt(static_cast<float>(dx * dx + dy * dy)) + 1.0f;
    c = std::clamp(c, 0.0f, 1.0f);
    return static_cast<int32_t>(std::nearbyint(c * 255.0f));
}

// Number of columns a corner row reaches out from the arc's centre, measured half a pixel nearer
// the centre than row j. For radius 4 and row 4, t is 3.5, the root of 16 - 12.25 is 1.94, and
// adding 0.99 before truncation gives 2. The fma rounds the difference under the root once.
int32_t HalfSpan(int32_t a, int32_t j)
{
    const float t = static_cast<float>(std::abs(j)) - 0.5f;
    return static_cast<int32_t>(std::sqrt(std::fma(-t, t, static_cast<float>(a * a))) + 0.99f);
}

// Splits the shape into three full bands and the corner rows, so that no pixel is put twice. The
// top and bottom bands stop before column cr and the middle band before row cb; the corner rows
// supply both. For (0, 0, 10, 10) with radius 4, cl = ct = 4 and cr = cb = 6.
std::vector<Visit> RoundRectKernelsReferenceFill(const ZeRect& clip, const ZeRect& r, int32_t radius)
{
    Ref ref{clip, {}};
    const int32_t a = Clamp(r, radius);
    const int32_t cl = r.x1 + a, cr = r.x2 - a, ct = r.y1 + a, cb = r.y2 - a;
    for (int32_t y = r.y1; y < ct; ++y)
        for (int32_t x = cl; x < cr; ++x)
            ref.Put(x, y, 255);
    for (int32_t y = cb; y <= r.y2; ++y)
        for (int32_t x = cl; x < cr; ++x)
            ref.Put(x, y, 255);
    for (int32_t y = ct; y < cb; ++y)
        for (int32_t x = r.x1; x <= r.x2; ++x)
            ref.Put(x, y, 255);
    // Without corners the bands miss one pixel: the middle band ends above the last row, and the
    // bottom band is that row without its last column. The corner rows below must not run here.
    if (a == 0)
    {
        ref.Put(r.x2, r.y2, 255);
        return ref.out;
    }
    // Top and bottom rows of the shape, a full radius away from the arc centres. The arc is so
    // flat there that several pixels can be partly covered, so the coverage is worked out for each
    // one; at column cr it is 255.
    auto edgeRow = [&](int32_t y)
    {
        const int32_t n = HalfSpan(a, a);
        for (int32_t x = cl - n; x < cl; ++x)
            ref.Put(x, y, RoundRectKernelsCoverage(a, x - cl, a));
        for (int32_t x = cr; x <= cr + n; ++x)
            ref.Put(x, y, RoundRectKernelsCoverage(a, x - cr, a));
    };
    // Between the edge rows only the outermost pixel on either side gets a computed coverage;
    // those inside it count as full. That pixel may come out as 0, as for radius 4 and row 3,
    // where the offset (4, 3) is 5 from the centre.
    auto cornerRow = [&](int32_t y, int32_t j)
    {
        const int32_t n = HalfSpan(a, j);
        ref.Put(cl - n, y, RoundRectKernelsCoverage(a, n, j));
        for (int32_t x = cl - n + 1; x < cl; ++x)
            ref.Put(x, y, 255);
        for (int32_t x = cr; x < cr + n; ++x)
            ref.Put(x, y, 255);
        ref.Put(cr + n, y, RoundRectKernelsCoverage(a, n, j));
    };
    edgeRow(r.y1);
    for (int32_t j = -a + 1; j <= -1; ++j)
        cornerRow(ct + j, j);
    // The lower corners start at j = 0, since the middle band leaves out row cb, while the upper
    // ones stop at -1 because row ct is already covered. If the height is 2a + 1, ct equals cb,
    // and this pass alone draws that row.
    for (int32_t j = 0; j < a; ++j)
        cornerRow(cb + j, j);
    edgeRow(r.y2);
    return ref.out;
}

// The order of the Put calls is part of the expected result: the large-radius test compares this
// list with the walk's element by element, and blending a pixel twice depends on the order too.
std::vector<Visit> RoundRectKernelsReferenceOutline(const ZeRect& clip, const ZeRect& r, int32_t radius)
{
    Ref ref{clip, {}};
    const int32_t a = Clamp(r, radius);
    const int32_t cl = r.x1 + a, cr = r.x2 - a, ct = r.y1 + a, cb = r.y2 - a;
    if (a == 0)
    {
        for (int32_t x = r.x1; x <= r.x2; ++x)
            ref.Put(x, r.y1, 255);
        for (int32_t x = r.x1; x <= r.x2; ++x)
            ref.Put(x, r.y2, 255);
        // The sides leave out the first and last rows, so the corner pixels are not put again. If
        // y1 equals y2, both rows above are the same one and its pixels are recorded twice.
        for (int32_t y = r.y1 + 1; y < r.y2; ++y)
            ref.Put(r.x1, y, 255);
        for (int32_t y = r.y1 + 1; y < r.y2; ++y)
            ref.Put(r.x2, y, 255);
        return ref.out;
    }
    for (int32_t x = cl; x < cr; ++x)
        ref.Put(x, r.y1, 255);
    for (int32_t x = cl; x < cr; ++x)
        ref.Put(x, r.y2, 255);
    for (int32_t y = ct; y < cb; ++y)
        ref.Put(r.x1, y, 255);
    for (int32_t y = ct; y < cb; ++y)
        ref.Put(r.x2, y, 255);
    // The straight edges stop one pixel before their far ends, and these four arc tips complete
    // them. The near ends at cl and ct already belong to the edges.
    ref.Put(cr, r.y2, 255), ref.Put(cr, r.y1, 255), ref.Put(r.x2, cb, 255), ref.Put(r.x1, cb, 255);
    int32_t h = 1, g;
    float s;
    // For h steps away from the tip, rr is the exact distance of the arc, g the outer pixel row
    // and s how far that row lies outside the arc. Radius 4 with h = 1 gives rr = 3.873, g = 4 and
    // s = 0.127. If rr is a whole number, as for radius 5 and h = 3, g is one more and s is 1.
    auto step = [&]
    {
        const float rr = std::sqrt(static_cast<float>(a * a - h * h));
        g = static_cast<int32_t>(rr + 1.0f);
        s = std::fabs(static_cast<float>(g) - rr);
    };
    // Share of the outer pixel, truncated rather than rounded: s = 0.127 gives 255 - 32.4 = 222.6,
    // so 222. The inner neighbour gets the remainder, 33.
    auto cov = [&] { return static_cast<int32_t>(std::fma(-s, 255.0f, 255.0f)) & 255; };
    step();
    // Walks one eighth of the circle and mirrors it. It must stop before the diagonal, because
    // there the mirrored pixels, or their inner neighbours, coincide and would be put twice.
    while (g > h + 1)
    {
        const int32_t j = cov();
        // The first four positions step h sideways and g up or down; the last four swap the two.
        // ix and iy point from the outer pixel one step towards the arc's centre.
        const int32_t px[8] = {cr + h, cr + h, cl - h, cl - h, cr + g, cr + g, cl - g, cl - g};
        const int32_t py[8] = {cb + g, ct - g, cb + g, ct - g, cb + h, ct - h, cb + h, ct - h};
        const int32_t ix[8] = {0, 0, 0, 0, -1, -1, 1, 1}, iy[8] = {-1, 1, -1, 1, 0, 0, 0, 0};
        for (int k = 0; k < 8; ++k)
            ref.Put(px[k], py[k], j);
        // At full outer coverage the inner pixel would get 0, so it is not visited at all. An
        // outer pixel with coverage 0 is still recorded.
        if (j != 255)
            for (int k = 0; k < 8; ++k)
                ref.Put(px[k] + ix[k], py[k] + iy[k], 255 - j);
        ++h;
        step();
    }
    // The step at the diagonal. When g equals h, as for radius 4 at h = 3, the two halves of the
    // arc share one pixel per corner, put here once with coverage 164.
    const int32_t i = cov();
    ref.Put(cr + h, cb + g, i), ref.Put(cr + h, ct - g, i), ref.Put(cl - h, cb + g, i), ref.Put(cl - h, ct - g, i);
    // When g is h + 1, the two halves end on different outer pixels but share the inner one at (h,
    // h). Radius 3 ends at h = 2 and g = 3 with 60 on both outer pixels, and puts the shared 195
    // once.
    if (g > h)
    {
        ref.Put(cr + g, cb + h, i), ref.Put(cr + g, ct - h, i), ref.Put(cl - g, cb + h, i), ref.Put(cl - g, ct - h, i);
        if (i != 255)
            ref.Put(cr + h, cb + h, 255 - i), ref.Put(cr + h, ct - h, 255 - i), ref.Put(cl - h, cb + h, 255 - i),
                ref.Put(cl - h, ct - h, 255 - i);
    }
    return ref.out;
}
} // namespace

// ---- Filled ---------------------------------------------------------------------------------

TEST(ZeRoundRectKernelsTest, FilledCornerGrids)
{
    struct Case
    {
        int32_t a;
        int32_t size;
        // Expected coverages from the top-left corner on, rows parted by a slash; a dash marks a
        // pixel the walk does not visit, unlike a 0, which is visited.
        const char* grid;
    };
    const Case cases[] = {
        {1, 1, "149 255"},
        {2, 1, "44 195 / 195 255"},
        {3, 2, "- 101 214 / 101 255 255 / 214 255 255"},
        {4, 4,
         "- - 135 224 255 / 0 255 255 255 255 / 135 255 255 255 255 / 224 255 255 255 255 / "
         "255 255 255 255 255"},
        {5, 4,
         "- - 43 157 230 / - 88 255 255 255 / 43 255 255 255 255 / 157 255 255 255 255 / "
         "230 255 255 255 255"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a);
        // Sides longer than twice the radius, so the clamp leaves the radius alone and straight
        // parts remain between the corners. Width and height differ, so swapped axes would show.
        const ZeRect rect{0, 0, 2 * c.a + 6, 2 * c.a + 4};
        const std::vector<Visit> visits = WalkFill(kOpen, rect, c.a);
        const int32_t last = c.a == 1 ? 1 : c.a == 2 ? 1 : c.size;
        EXPECT_EQ(Grid(visits, 0, 0, last, c.a == 1 ? 0 : last), c.grid);
        EXPECT_TRUE(EachOnce(visits));
        // Mirror symmetry about both centre lines, coverage included.
        for (const Visit& v : visits)
        {
            // The rectangle starts at 0, so subtracting from x2 and y2 mirrors a position.
            // Searching for the whole Visit makes the coverage match as well.
            const Visit m{rect.x2 - v.x, rect.y2 - v.y, v.c};
            EXPECT_NE(std::find(visits.begin(), visits.end(), m), visits.end()) << v.x << "," << v.y;
        }
    }
}

TEST(ZeRoundRectKernelsTest, FilledClampZeroAndNegativeRadii)
{
    // The radius is clamped to half the smaller side: (0, 0, 10, 10) with 7 draws with 5.
    EXPECT_EQ(WalkFill(kOpen, {0, 0, 10, 10}, 7), WalkFill(kOpen, {0, 0, 10, 10}, 5));
    EXPECT_EQ(WalkFill(kOpen, {0, 0, 9, 5}, 10), WalkFill(kOpen, {0, 0, 9, 5}, 2));
    // Radius 0 fills every pixel once, the bottom-right one included; a negative radius counts as 0.
    for (int32_t radius : {0, -1, -1000})
    {
        SCOPED_TRACE(radius);
        const std::vector<Visit> visits = WalkFill(kOpen, {2, 3, 6, 5}, radius);
        EXPECT_EQ(visits.size(), 15u);
        EXPECT_TRUE(EachOnce(visits));
        EXPECT_EQ(Grid(visits, 2, 3, 6, 5), "255 255 255 255 255 / 255 255 255 255 255 / 255 255 255 255 255");
    }
    // A single column has half-width 0, so the radius 3 is clamped to 0 and all six pixels are
    // full.
    EXPECT_EQ(Grid(WalkFill(kOpen, {4, 1, 4, 6}, 3), 4, 1, 4, 6), "255 / 255 / 255 / 255 / 255 / 255");
    // Clipping: a first row above the clip is skipped, a corner pixel left of it too.
    const std::vector<Visit> cut = WalkFill({1, 1, 99, 99}, {0, 0, 10, 10}, 4);
    for (const Visit& v : cut)
        EXPECT_TRUE(v.x >= 1 && v.y >= 1);
    // Row 1 spans four columns out from column 4. Its partly covered end falls on column 0,
    // outside the clip, so just full pixels are left.
    EXPECT_EQ(Grid(cut, 1, 1, 4, 1), "255 255 255 255");
    EXPECT_TRUE(WalkFill({20, 20, 30, 30}, {0, 0, 10, 10}, 4).empty());
    // Far-away corners neither overflow nor visit rows outside the clip rectangle.
    const std::vector<Visit> huge = WalkFill({0, 0, 9, 9}, {INT32_MIN, -5, INT32_MAX, 14}, 6);
    // The width of this rectangle does not fit in 32 bits. The ten by ten clip lies far from the
    // corners at either side, so all of its pixels are visited.
    EXPECT_EQ(huge.size(), 100u);
    EXPECT_TRUE(EachOnce(huge));
}

TEST(ZeRoundRectKernelsTest, FilledHugeRadiiEndAndKeepTheirSpans)
{
    // From radius 8388610 on, single precision rounds the corner's first rows to a negative value
    // under the root; the half-span is then 0, not the count of a NaN.
    for (int32_t a : {8388610, 8388611, 20000000, 1000000000})
    {
        SCOPED_TRACE(a);
        // With sides of exactly 2a the radius passes the clamp unchanged and the two upper arcs
        // meet at column a, in the middle of the clip. For the largest radius 2a is 2000000000,
        // still within the int range.
        const ZeRect rect{0, 0, 2 * a, 2 * a};
        const ZeRect clip{a - 8, 0, a + 8, 8};
        // The walk ends and stays in the clip; single precision shapes corners this large only
        // roughly, as it does for every radius past 2^23.
        const std::vector<Visit> visits = WalkFill(clip, rect, a);
        EXPECT_FALSE(visits.empty());
        // The window has 17 by 9 pixels. Twice that number is a loose upper bound, since the exact
        // shape is not fixed at these sizes.
        EXPECT_LE(visits.size(), 2u * 17 * 9);
        for (const Visit& v : visits)
            EXPECT_TRUE(v.x >= clip.x1 && v.x <= clip.x2 && v.y >= clip.y1 && v.y <= clip.y2);
        std::vector<uint8_t> plane(17 * 9, 0);
        ZeKernelMaskTarget mask = ZeKernelMaskTarget::Whole(plane.data(), 17, 9);
        // The same shape moved left by a - 8, so that the arc centres fall on column 8 of the
        // small plane. The top pixel of that column lies exactly one radius from the centre and
        // must be full.
        ZeMaskKernels::FillRoundRectangle(mask, {-(a - 8), 0, a + 8, 2 * a}, a, 255);
        EXPECT_EQ(plane[8], 255);
        std::vector<uint32_t> pixels(17 * 9, 0xFF000000u);
        ZeBlendKernels::FillRoundRectangle(1, ZeKernelTarget::Whole(pixels.data(), 17, 9), {-(a - 8), 0, a + 8, 2 * a},
                                           a, ZeColor::FromRGBA(255, 255, 255, 255));
        EXPECT_EQ(pixels[8], 0xFFFFFFFFu);
    }
}

// ---- Outlined -------------------------------------------------------------------------------

TEST(ZeRoundRectKernelsTest, OutlinedCornersAndSmallRadii)
{
    const std::vector<Visit> four = RoundRectKernelsWalkOutline(kOpen, {0, 0, 10, 10}, 4);
    EXPECT_EQ(Grid(four, 6, 6, 10, 10),
              "- - - - 255 / - - - 33 222 / - - - 137 118 / - 33 137 164 - / 255 222 118 - -");
    EXPECT_TRUE(EachOnce(four));

    EXPECT_EQ(Grid(RoundRectKernelsWalkOutline(kOpen, {0, 0, 5, 5}, 1), 0, 0, 1, 1), "0 255 / 255 -");
    EXPECT_EQ(Grid(RoundRectKernelsWalkOutline(kOpen, {0, 0, 6, 6}, 2), 0, 0, 2, 2), "- 186 255 / 186 69 - / 255 - -");
    EXPECT_EQ(Grid(RoundRectKernelsWalkOutline(kOpen, {0, 0, 8, 8}, 3), 0, 0, 3, 3),
              "- 60 211 255 / 60 195 44 - / 211 44 - - / "
              "255 - - -");
    const std::vector<Visit> five = RoundRectKernelsWalkOutline(kOpen, {0, 0, 12, 12}, 5);
    EXPECT_EQ(Grid(five, 0, 0, 5, 5), "- - 0 148 229 255 / - 0 255 107 26 - / 0 255 - - - - / 148 107 - - - - / "
                                      "229 26 - - - - / 255 - - - - -");
    EXPECT_TRUE(EachOnce(five));
    // A rectangle exactly 2a + 1 wide: the tips close the empty top and bottom edges.
    EXPECT_EQ(Grid(RoundRectKernelsWalkOutline(kOpen, {0, 0, 6, 10}, 3), 0, 0, 6, 0), "- 60 211 255 211 60 -");

    // Radius 0: the border, each pixel once; a one-pixel-high rectangle has its row twice.
    const std::vector<Visit> border = RoundRectKernelsWalkOutline(kOpen, {1, 1, 4, 3}, 0);
    EXPECT_EQ(Grid(border, 1, 1, 4, 3), "255 255 255 255 / 255 - - 255 / 255 255 255 255");
    EXPECT_TRUE(EachOnce(border));
    // The top and bottom edges are the same row here, so its four pixels are visited twice, and
    // there are no side pixels between them.
    EXPECT_EQ(RoundRectKernelsWalkOutline(kOpen, {1, 1, 4, 1}, 0).size(), 8u);
    EXPECT_EQ(RoundRectKernelsWalkOutline(kOpen, {1, 1, 4, 3}, -7), border);
    // The left edge left of the clip is skipped whole; the arcs right of it are still painted.
    const std::vector<Visit> cut = RoundRectKernelsWalkOutline({1, 0, 99, 99}, {0, 0, 10, 10}, 4);
    for (const Visit& v : cut)
        EXPECT_GE(v.x, 1);
    // Column 1 holds the diagonal pixel of the corner, 164, and below it the inner neighbour 137
    // of a pixel in the clipped column 0.
    EXPECT_EQ(Grid(cut, 1, 1, 1, 2), "164 / 137");
}

TEST(ZeRoundRectKernelsTest, OutlinedCornersOfLargeRadiiMatchTheReferenceWhenClipped)
{
    std::mt19937 random(17);
    for (int n = 0; n < 300; ++n)
    {
        // The upper limit keeps the squares of the reference in the int range: 30000 squared is
        // 900000000.
        const int32_t a = RandomIn(random, 1, 30000);
        const ZeRect rect{1000, 2000, 1000 + 2 * a + RandomIn(random, 0, 50), 2000 + 2 * a + RandomIn(random, 0, 50)};
        // A small clip on one of the four arcs.
        const int32_t cx = random() % 2 ? rect.x1 + a : rect.x2 - a;
        const int32_t cy = random() % 2 ? rect.y1 + a : rect.y2 - a;
        // Angles in steps of a tenth of a degree round the whole circle. The point can fall where
        // that corner draws nothing; walk and reference must then agree on that as well.
        const double angle = RandomIn(random, 0, 3599) * 3.14159265358979 / 1800;
        const int32_t px = cx + static_cast<int32_t>(a * std::cos(angle));
        const int32_t py = cy + static_cast<int32_t>(a * std::sin(angle));
        const ZeRect clip{px - RandomIn(random, 0, 12), py - RandomIn(random, 0, 12), px + RandomIn(random, 0, 12),
                          py + RandomIn(random, 0, 12)};
        // Compares visits one by one, so a clipped walk that skips ahead must still give the
        // coverage, order and repeats of the full stepping.
        ASSERT_EQ(RoundRectKernelsWalkOutline(clip, rect, a), RoundRectKernelsReferenceOutline(clip, rect, a))
            << "case " << n << ", radius " << a;
    }
}

TEST(ZeRoundRectKernelsTest, OutlinesOfHugeRadiiCostWhatTheyShow)
{
    // Corners of radius 10^9 crossing a 24 x 20 target, in every mode: the work follows the few
    // pixels shown, not the radius.
    const int32_t a = 1000000000;
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
        for (int32_t x : {-30, 3, 12})
        {
            std::vector<uint32_t> pixels(24 * 20, 0xFF000000u);
            ZeBlendKernels::RoundRectangle(mode, ZeKernelTarget::Whole(pixels.data(), 24, 20),
                                           {x - a, 5, x + a, 5 + 2 * a}, a, ZeColor::FromRGBA(255, 255, 255, 255));
            // The topmost point of the shape is at column x and row 5, so here pixel (12, 5) must
            // be fully white. For the other pairs the test asks just that the call returns.
            if (mode == 12 && x == 12)
            {
                EXPECT_EQ(pixels[5 * 24 + 12], 0xFFFFFFFFu);
            }
        }
}

// ---- Coverage mask --------------------------------------------------------------------------

TEST(ZeRoundRectKernelsTest, MaskHoldsTheFilledCoverage)
{
    // Fills a square plane with a shape that touches all four of its sides. The clamp works on
    // side - 1, so side 4 with radius 2 draws corners of radius 1, and side 2 with radius 1 has
    // none.
    auto mask = [](int32_t side, int32_t radius, int32_t alpha, uint8_t fill)
    {
        std::vector<uint8_t> plane(static_cast<size_t>(side * side), fill);
        ZeMaskKernels::FillRoundRectangle(ZeKernelMaskTarget::Whole(plane.data(), side, side),
                                          {0, 0, side - 1, side - 1}, radius, alpha);
        return plane;
    };
    EXPECT_EQ(mask(2, 1, 255, 0), std::vector<uint8_t>(4, 255));
    EXPECT_EQ(mask(4, 2, 255, 0),
              (std::vector<uint8_t>{149, 255, 255, 149, 255, 255, 255, 255, 255, 255, 255, 255, 149, 255, 255, 149}));
    const std::vector<uint8_t> six = mask(6, 3, 255, 0);
    EXPECT_EQ(std::vector<uint8_t>(six.begin(), six.begin() + 12),
              (std::vector<uint8_t>{44, 195, 255, 255, 195, 44, 195, 255, 255, 255, 255, 195}));
    // The alpha scales the coverage: the corner value 149 becomes 149 * 128 / 255, about 75. The
    // last of these checks shows that only the low byte of the alpha counts.
    EXPECT_EQ(mask(4, 2, 128, 0)[0], 75);
    EXPECT_EQ(mask(4, 2, 128, 0)[1], 128);
    EXPECT_EQ(mask(4, 2, 256 + 128, 0), mask(4, 2, 128, 0));
    // Bytes outside the shape keep what they held.
    const std::vector<uint8_t> kept = mask(11, 4, 255, 7);
    EXPECT_EQ(kept[0], 7);
    // The partly covered byte is written as 135 and not mixed with the 7 that was there.
    EXPECT_EQ(kept[2], 135);
    EXPECT_EQ(kept[10], 7);
    // A rectangle larger than the mask writes only inside its clip rectangle.
    std::vector<uint8_t> plane(16, 9);
    ZeKernelMaskTarget small = ZeKernelMaskTarget::Whole(plane.data(), 4, 4);
    small.clip = {1, 1, 2, 2};
    ZeMaskKernels::FillRoundRectangle(small, {-5, -5, 10, 10}, 0, 200);
    EXPECT_EQ(plane, (std::vector<uint8_t>{9, 9, 9, 9, 9, 200, 200, 9, 9, 200, 200, 9, 9, 9, 9, 9}));
}

TEST(ZeRoundRectKernelsTest, AlphaShapesOfTheImageLayerMatchTheMaskFill)
{
    // The image layer's own rounded-rectangle routines (a bitmap's alpha, a mask's subtraction)
    // must lay out the shape of the mask fill, so that a fill followed by a subtraction of the same
    // rectangle leaves nothing. From radius 2090 on, the corner spans depend on the half-width's
    // square being subtracted in one rounding. Only the top rows are kept, where the corner rows
    // are: the shape reaches far below the images.
    for (int32_t radius : {1, 4, 64, 300, 2090, 2117, 2364})
    {
        SCOPED_TRACE(radius);
        // An odd side of 2 * radius + 1 gives a half-side of exactly the radius, so nothing is
        // clamped.
        const int32_t side = 2 * radius + 1;
        const int32_t rows = std::min(side, 48);
        const ZeRect shape{0, 0, side - 1, side - 1};
        ZeAlphaMask mask;
        mask.SetSize(side, rows);
        mask.Fill(0);
        ZeMaskKernels::FillRoundRectangle(ZeKernelMaskTarget::Whole(mask.GetRow(0), side, rows), shape, radius, 255);

        ZeBitmap alpha(side, rows);
        alpha.Fill(ZeColor::FromRGBA(1, 2, 3, 0));
        alpha.SetAlphaRoundRect(shape, radius, 255);
        int32_t differing = 0;
        // Compares the top byte of the pixel, its alpha, with the mask byte, and counts the
        // differences so that a failure tells how many pixels are off.
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < side; ++x)
                differing += (alpha.GetRow(y)[x] >> 24) != mask.GetValue(x, y);
        EXPECT_EQ(differing, 0);

        // Must follow the comparison above, because it clears the mask that the bitmap's alpha is
        // compared with.
        mask.SubtractRoundRect(shape, radius, 255);
        int32_t left = 0;
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < side; ++x)
                left += mask.GetValue(x, y) != 0;
        EXPECT_EQ(left, 0);
    }
}

// ---- Random shapes in every mode against the references -------------------------------------------

TEST(ZeRoundRectKernelsTest, RandomShapesMatchTheReferenceInEveryMode)
{
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
        for (uint32_t seed = 1; seed <= 10; ++seed)
        {
            std::mt19937 random(seed * 15485863u + static_cast<uint32_t>(mode));
            Canvas canvas(48, 40, random);
            canvas.target.clip = RandomClip(random, 48, 40);
            const ZeColor colour = RandomColour(random);
            // Copied after the canvas got its random pixels and before the first shape, so kernel
            // and reference start from the same picture.
            std::vector<uint32_t> want = canvas.pixels;
            for (int n = 0; n < 4; ++n)
            {
                ZeRect rect{RandomIn(random, -10, 50), RandomIn(random, -10, 42), 0, 0};
                rect.x2 = rect.x1 + RandomIn(random, 0, 40);
                rect.y2 = rect.y1 + RandomIn(random, 0, 30);
                const int32_t radius = RandomIn(random, -3, 20);
                // Fill and outline go onto the same pixels, four times over. An error in an early
                // shape stays in the picture unless a later one covers it, so one comparison at
                // the end can serve for all eight.
                ZeBlendKernels::FillRoundRectangle(mode, canvas.target, rect, radius, colour);
                Replay(mode, want, 48, canvas.target.clip,
                       RoundRectKernelsReferenceFill(canvas.target.clip, rect, radius), colour);
                ZeBlendKernels::RoundRectangle(mode, canvas.target, rect, radius, colour);
                // Replaying visit by visit blends a pixel as often as the reference names it, so
                // repeats at the outline of flat rectangles count too.
                Replay(mode, want, 48, canvas.target.clip,
                       RoundRectKernelsReferenceOutline(canvas.target.clip, rect, radius), colour);
            }
            const std::string diff = FirstDifference(canvas.pixels, want, 48);
            ASSERT_EQ(diff, "") << "mode " << kBlendModeNames[static_cast<size_t>(mode)] << ", seed " << seed;
        }
}
