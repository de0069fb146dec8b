// Tests of the triangle and polygon kernels: the edge lists, the worked fills, the non-zero rule, the mends for
// far-away and non-numeric points, random polygons in every mode against a row-by-row reference, and the
// thick poly-line normals.
#include "ZeShapeTestSupport.h"
#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZePolyLineNormals.h"
#include "drawing/kernels/ZePolygonEdge.h"
#include "drawing/kernels/ZePolygonFill_Internal.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace shapetest;

namespace
{
// Records the pixels that the edge builder of the kernels would fill, through the Copy mode: a
// canvas of 0 whose filled pixels get the colour (alpha 255) and a count of how often.
struct Fill
{
    int32_t width, height;
    std::vector<uint32_t> pixels;
    // The target refers to the buffer of pixels, so a copied Fill would still draw into its
    // source. Helpers therefore take a Fill by reference.
    ZeKernelTarget target;
    Fill(int32_t w, int32_t h)
        : width(w)
        , height(h)
        , pixels(static_cast<size_t>(w * h), 0xFF000000u)
    {
        // Set in the body, once pixels has its final size; resizing the vector later would leave
        // the target with a stale address.
        target = ZeKernelTarget::Whole(pixels.data(), w, h);
    }
    // Row y as '#' (filled once), '2' (twice), '.' (untouched), through the Add mode of (1, 1, 1).
    std::string Row(int32_t y) const
    {
        std::string row;
        for (int32_t x = 0; x < width; ++x)
        {
            // Each Add of kOne raises the lowest byte by one from 0, so that byte is the number of
            // times the pixel was blended.
            const uint32_t times = pixels[static_cast<size_t>(y * width + x)] & 255;
            row += times == 0 ? '.' : times == 1 ? '#' : static_cast<char>('0' + times);
        }
        return row;
    }
};

// One unit per channel turns the Add mode into a counter: two blends take 0xFF000000 to
// 0xFF020202, which Row shows as '2'.
const ZeColor kOne = ZeColor::FromRGBA(1, 1, 1);

void FillPoints(Fill& fill, std::initializer_list<ZePoint> points, ZePoint offset = {})
{
    ZeArray<ZePoint> array;
    for (const ZePoint& p : points)
        array.Add(p);
    ZeBitmapBlender<BlendMode::Add>::FillPolygon(fill.target, array, offset, kOne);
}

// Both ends are included, and to must stay below width. With to less than from the loop does not
// run and the row stays all dots, as Columns(12, 0, -1) uses for an empty row.
std::string Columns(int32_t width, int32_t from, int32_t to)
{
    std::string row(static_cast<size_t>(width), '.');
    for (int32_t x = from; x <= to; ++x)
        row[static_cast<size_t>(x)] = '#';
    return row;
}

// ---- Reference: the row-by-row fill, every row from the top, with stable sorts ----------------

std::vector<Visit> ReferenceFill(const ZeRect& clip, const std::vector<ZePoint>& pts)
{
    std::vector<ZePolygonEdge> edges;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i)
    {
        // Each point is joined to the one before it, and index 0 wraps round to the last point, so
        // the closing edge is the first to be looked at.
        const ZePoint p = pts[(i + n - 1) % n], c = pts[i];
        // Horizontal edges are dropped. Their rows are covered by the ends of the neighbouring
        // edges, and the division by y2 - y1 further down relies on it never being zero.
        if (p.y == c.y)
            continue;
        const ZePoint& up = p.y < c.y ? p : c;
        const ZePoint& lo = p.y < c.y ? c : p;
        // Edges are stored top end first, and direction keeps the way the outline ran: 1 for down,
        // -1 for up. The x position has 16 fraction bits in a 64-bit value, so x = 10 becomes
        // 655360.
        edges.push_back({int64_t{up.x} * 65536, up.x, up.y, lo.x, lo.y, p.y < c.y ? 1 : -1});
    }
    std::vector<Visit> out;
    if (edges.empty())
        return out;
    // Order by first row, then by x on that row, then by the lower and the upper end. Edges equal
    // in all four keep their outline order because the sort is stable.
    std::stable_sort(edges.begin(), edges.end(),
                     [](const ZePolygonEdge& a, const ZePolygonEdge& b)
                     {
                         if (a.y1 != b.y1)
                             return a.y1 < b.y1;
                         if (a.xFixed != b.xFixed)
                             return a.xFixed < b.xFixed;
                         if (a.x2 != b.x2)
                             return a.x2 < b.x2;
                         return a.x1 < b.x1;
                     });
    // Starts at the topmost edge even when that lies far above the clip. The order of tied
    // crossings is built up row by row, so skipping rows here would lose what the kernels are
    // compared with.
    int64_t y = edges[0].y1;
    std::vector<ZePolygonEdge> active;
    size_t next = 0;
    while (next < edges.size() && edges[next].y1 == y)
        active.push_back(edges[next++]);
    // An edge counts double inside and single on its first and last row, so two edges that meet at
    // a corner add up to one crossing. Running down through a corner gives 1 + 1 = 2, the same as
    // an uninterrupted edge; at a peak 1 - 1 = 0 closes the span at once.
    auto weight = [&](const ZePolygonEdge& e) { return (y == e.y1 || y == e.y2) ? e.direction : 2 * e.direction; };
    // A closed outline has at least one edge on each row between its top and its bottom, so an
    // empty list means the polygon is finished and not that there is a gap.
    while (!active.empty())
    {
        if (y > clip.y2)
            break;
        if (y >= clip.y1)
        {
            // The first column still free on this row. It starts at the clip's left side and moves
            // past each painted span, so that spans that touch or overlap do not blend a pixel
            // twice.
            int64_t running = clip.x1;
            size_t k = 0;
            while (k < active.size())
            {
                // The left crossing is rounded up and the right one, below, down. Crossings at 4.5
                // and 5.5 thus give column 5 alone.
                const int64_t start = std::max(running, (active[k].xFixed + 65535) >> 16);
                // The crossings are sorted by x, so once one starts right of the clip the rest of
                // the row cannot be visible either.
                if (start > clip.x2)
                    break;
                int w = weight(active[k]);
                ++k;
                // Edges are taken in until the weights cancel. This is the non-zero rule: inner
                // crossings that leave the sum at another value do not end the span.
                while (k < active.size())
                {
                    w += weight(active[k]);
                    if (w == 0)
                        break;
                    ++k;
                }
                if (k >= active.size())
                    break;
                int64_t end = active[k].xFixed >> 16;
                ++k;
                // This test has to come before the clamp below. A span ending at -2 would
                // otherwise be raised to its start, the clip's first column, and paint a pixel
                // there.
                if (end < clip.x1)
                    continue;
                // A span that falls between two pixel centres still paints one pixel: crossings at
                // 4.3 and 4.6 round to start 5 and end 4, and the end is raised to 5.
                end = std::max(std::min<int64_t>(end, clip.x2), start);
                for (int64_t x = start; x <= end; ++x)
                    out.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), 255});
                running = end + 1;
            }
        }
        ++y;
        for (size_t i = 0; i < active.size();)
        {
            ZePolygonEdge& e = active[i];
            // An edge goes only when y has passed its last row, so it still takes part, with
            // single weight, on row y2 itself.
            if (e.y2 < y)
            {
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // Computed afresh from the end points on each row, so rounding does not build up. The
            // edge from (5, 0) to (10, 10) has on row 1 the value 327680 + 5 * 65536 / 10 =
            // 360448, which is 5.5.
            e.xFixed = int64_t{e.x1} * 65536 + (int64_t{e.x2} - e.x1) * (y - e.y1) * 65536 / (int64_t{e.y2} - e.y1);
            ++i;
        }
        while (next < edges.size() && edges[next].y1 == y)
            active.push_back(edges[next++]);
        // Compares x alone, and stably: edges that tie keep the order of the row before, with new
        // edges behind older ones. The order of a tie therefore depends on the rows above it.
        std::stable_sort(active.begin(), active.end(),
                         [](const ZePolygonEdge& a, const ZePolygonEdge& b) { return a.xFixed < b.xFixed; });
    }
    return out;
}
} // namespace

// ---- Edge lists ---------------------------------------------------------------------------------

TEST(ZePolygonKernelsTest, EdgeListsKeepTheClosingEdgeFirst)
{
    ZeAlignedArray<ZePolygonEdge, 0> edges;
    const ZePoint triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
    ze::detail::BuildEdges(edges, 3, [&](int32_t i) { return triangle[i]; });
    ASSERT_EQ(edges.Count(), 2);
    // The closing edge runs up from (0, 10) to (0, 0), hence -1. The horizontal edge to (10, 0) is
    // left out, so three points give two edges.
    EXPECT_EQ(edges[0], (ZePolygonEdge{0, 0, 0, 0, 10, -1}));
    EXPECT_EQ(edges[1], (ZePolygonEdge{655360, 10, 0, 0, 10, 1}));

    ZeAlignedArray<ZePolygonEdge, 0> two;
    const ZePoint ab[2] = {{1, 2}, {4, 9}};
    ze::detail::BuildEdges(two, 2, [&](int32_t i) { return ab[i]; });
    ASSERT_EQ(two.Count(), 2);
    // Two points give the same edge twice, once up and once down. The weights cancel on each row,
    // which is what makes such a polygon draw as a thin line.
    EXPECT_EQ(two[0], (ZePolygonEdge{65536, 1, 2, 4, 9, -1}));
    EXPECT_EQ(two[1], (ZePolygonEdge{65536, 1, 2, 4, 9, 1}));

    ZeAlignedArray<ZePolygonEdge, 0> negative;
    const ZePoint neg[2] = {{-3, 0}, {5, 4}};
    ze::detail::BuildEdges(negative, 2, [&](int32_t i) { return neg[i]; });
    EXPECT_EQ(negative[0].xFixed, -196608);

    ZeAlignedArray<ZePolygonEdge, 0> flat;
    const ZePoint line[3] = {{0, 4}, {7, 4}, {2, 4}};
    ze::detail::BuildEdges(flat, 3, [&](int32_t i) { return line[i]; });
    // A count of zero must add nothing either, so the list stays empty after both calls.
    ze::detail::BuildEdges(flat, 0, [&](int32_t i) { return line[i]; });
    EXPECT_EQ(flat.Count(), 0);
}

TEST(ZePolygonKernelsTest, ScanConverterSortsTheCallersList)
{
    // Added out of order on purpose. Two edges share row 0 and x = 0 and are told apart by their
    // lower x, 0 before 3. The edge at x = 10 still precedes the one at x = 0 that starts on row
    // 5, since the row is compared first.
    ZeAlignedArray<ZePolygonEdge, 0> edges;
    edges.Add({655360, 10, 0, 0, 10, 1});
    edges.Add({0, 0, 5, 0, 10, -1});
    edges.Add({0, 0, 0, 0, 5, -1});
    edges.Add({0, 0, 0, 3, 10, 1});
    Fill fill(12, 12);
    ZeBitmapBlender<BlendMode::Add>::FillPolygonEdges(fill.target, edges, kOne);
    EXPECT_EQ(edges[0], (ZePolygonEdge{0, 0, 0, 0, 5, -1}));
    EXPECT_EQ(edges[1], (ZePolygonEdge{0, 0, 0, 3, 10, 1}));
    EXPECT_EQ(edges[2], (ZePolygonEdge{655360, 10, 0, 0, 10, 1}));
    EXPECT_EQ(edges[3], (ZePolygonEdge{0, 0, 5, 0, 10, -1}));
    // An empty list leaves the target alone.
    ZeAlignedArray<ZePolygonEdge, 0> none;
    Fill empty(4, 4);
    ZeBitmapBlender<BlendMode::Add>::FillPolygonEdges(empty.target, none, kOne);
    EXPECT_EQ(empty.pixels, std::vector<uint32_t>(16, 0xFF000000u));
}

// ---- Worked fills ------------------------------------------------------------------------------

TEST(ZePolygonKernelsTest, WorkedShapes)
{
    Fill square(12, 12);
    // Both borders belong to the shape: corners at 0 and 10 fill 11 columns and 11 rows, and only
    // row 11 stays empty.
    FillPoints(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    for (int32_t y = 0; y < 12; ++y)
        EXPECT_EQ(square.Row(y), y <= 10 ? Columns(12, 0, 10) : Columns(12, 0, -1)) << y;

    Fill triangle(12, 12);
    const ZePoint corners[3] = {{5, 0}, {10, 10}, {0, 10}};
    ZeBitmapBlender<BlendMode::Add>::FillTriangle(triangle.target, corners, kOne);
    EXPECT_EQ(triangle.Row(0), Columns(12, 5, 5));
    // The sides cross row 1 at 4.5 and 5.5, which leaves column 5; on row 3 they cross at 3.5 and
    // 6.5, which gives columns 4 to 6.
    EXPECT_EQ(triangle.Row(1), Columns(12, 5, 5));
    EXPECT_EQ(triangle.Row(2), Columns(12, 4, 6));
    EXPECT_EQ(triangle.Row(3), Columns(12, 4, 6));
    EXPECT_EQ(triangle.Row(5), Columns(12, 3, 7));
    EXPECT_EQ(triangle.Row(10), Columns(12, 0, 10));

    Fill notch(22, 22);
    FillPoints(notch, {{0, 20}, {0, 0}, {10, 10}, {20, 0}, {20, 20}});
    EXPECT_EQ(notch.Row(0), "#...................#.");
    EXPECT_EQ(notch.Row(5), "######.........######.");
    // On row 10 the two inner edges end in the notch with single weight. The sum runs -2, -1, -2,
    // 0, so one span covers columns 0 to 20.
    for (int32_t y = 10; y <= 20; ++y)
        EXPECT_EQ(notch.Row(y), Columns(22, 0, 20)) << y;

    Fill two(5, 8);
    FillPoints(two, {{0, 0}, {3, 6}});
    // The crossing moves half a column per row. On odd rows it falls between two columns, as at
    // 0.5 on row 1, and the rounded-up start wins.
    const int32_t expected[7] = {0, 1, 1, 2, 2, 3, 3};
    for (int32_t y = 0; y <= 6; ++y)
        EXPECT_EQ(two.Row(y), Columns(5, expected[y], expected[y])) << y;

    Fill sliver(14, 12);
    FillPoints(sliver, {{10, 0}, {11, 10}, {10, 1}});
    EXPECT_EQ(sliver.Row(0), Columns(14, 10, 10));
    // Three edges meet this row: two that share the corner (10, 1), with weight -1 each, and the
    // long one at 10.1 with 2. Only together do they cancel, so the row is one span and one pixel.
    EXPECT_EQ(sliver.Row(1), Columns(14, 10, 10));
    for (int32_t y = 2; y <= 10; ++y)
        EXPECT_EQ(sliver.Row(y), Columns(14, 11, 11)) << y;
}

TEST(ZePolygonKernelsTest, NonZeroRuleBlendsEachPixelOnce)
{
    Fill star(100, 100);
    FillPoints(star, {{50, 10}, {74, 82}, {12, 38}, {88, 38}, {26, 82}});
    for (int32_t y = 0; y < 100; ++y)
        EXPECT_EQ(star.Row(y).find('2'), std::string::npos) << y;
    EXPECT_EQ(star.Row(50)[50], '#'); // the centre pentagon

    Fill twice(12, 12);
    // The same square is walked twice, which doubles the winding number. Under an even-odd rule
    // the inside would stay empty; here it is filled, and blended once.
    FillPoints(twice, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    for (int32_t y = 0; y <= 10; ++y)
        EXPECT_EQ(twice.Row(y), Columns(12, 0, 10)) << y;
}

TEST(ZePolygonKernelsTest, ClippingAndOffsets)
{
    Fill clipped(6, 6);
    clipped.target.clip = {0, 0, 3, 2};
    FillPoints(clipped, {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}});
    for (int32_t y = 0; y < 6; ++y)
        EXPECT_EQ(clipped.Row(y), y <= 2 ? "####.." : "......") << y;
    Fill left(6, 6);
    // Wholly left of the target: the rule that a thin span paints at least one pixel must not pull
    // the shape into column 0.
    FillPoints(left, {{-9, 0}, {-2, 0}, {-2, 5}});
    EXPECT_EQ(left.pixels, std::vector<uint32_t>(36, 0xFF000000u));

    Fill shifted(30, 30), plain(30, 30);
    FillPoints(shifted, {{0, 0}, {4, 8}, {8, 0}}, {10, 20});
    FillPoints(plain, {{10, 20}, {14, 28}, {18, 20}});
    EXPECT_EQ(shifted.pixels, plain.pixels);

    // Double points: the sum with the offset is truncated toward zero.
    Fill truncated(6, 6);
    ZeArray<ZePointD> points;
    // With the offset, -0.5 becomes 0.5 and then column 0, 2.7 becomes 3.7 and then 3, and 3.9
    // ends on row 3. Truncating before adding would start the shape at column 1 instead.
    for (ZePointD p : {ZePointD{-0.5, 0}, ZePointD{2.7, 0}, ZePointD{2.7, 3.9}, ZePointD{-0.5, 3.9}})
        points.Add(p);
    ZeBitmapBlender<BlendMode::Add>::FillPolygon(truncated.target, points, ZePoint{1, 0}, kOne);
    for (int32_t y = 0; y < 6; ++y)
        EXPECT_EQ(truncated.Row(y), y <= 3 ? "####.." : "......") << y;
}

TEST(ZePolygonKernelsTest, FarCoordinatesAndNonNumbers)
{
    // Crossings far apart keep their order, also beyond the 16-bit integer part.
    for (int32_t half : {17000, 100000, 2000000000})
    {
        SCOPED_TRACE(half);
        Fill wide(8, 12);
        FillPoints(wide, {{-half, 0}, {half, 0}, {half, 10}, {-half, 10}});
        for (int32_t y = 0; y < 12; ++y)
            EXPECT_EQ(wide.Row(y), y <= 10 ? "########" : "........") << y;
    }
    // A polygon that starts two billion rows above the clip rectangle starts at the clip's top.
    Fill tall(8, 8);
    FillPoints(tall, {{2, -2000000000}, {5, -2000000000}, {5, 2000000000}, {2, 2000000000}});
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(tall.Row(y), "..####..") << y;
    // A slanted edge from far above lands where its exact crossing puts it.
    Fill slant(8, 8);
    // On row 0 the slanted edge is halfway down, at 4 * 1000000000 / 2000000000 = 2, and eight
    // rows hardly move it. Each row therefore fills columns 0 to 2.
    FillPoints(slant, {{0, -1000000000}, {4, 1000000000}, {0, 1000000000}});
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(slant.Row(y), "###.....") << y;

    Fill refused(6, 6);
    ZeArray<ZePointD> points;
    // One coordinate that is not a number rejects the whole polygon, including the valid points
    // before it.
    for (ZePointD p : {ZePointD{0, 0}, ZePointD{5, 0}, ZePointD{std::nan(""), 5}})
        points.Add(p);
    ZeBitmapBlender<BlendMode::Add>::FillPolygon(refused.target, points, ZePoint{}, kOne);
    EXPECT_EQ(refused.pixels, std::vector<uint32_t>(36, 0xFF000000u));
    Fill saturated(6, 6);
    ZeArray<ZePointD> huge;
    // Infinite and huge values, unlike NaN, are kept as points far outside. The shape then covers
    // the full width on rows 1 to 4.
    for (ZePointD p : {ZePointD{-1e30, 1}, ZePointD{1e30, 1}, ZePointD{std::numeric_limits<double>::infinity(), 4},
                       ZePointD{-1e30, 4}})
        huge.Add(p);
    ZeBitmapBlender<BlendMode::Add>::FillPolygon(saturated.target, huge, ZePoint{}, kOne);
    for (int32_t y = 0; y < 6; ++y)
        EXPECT_EQ(saturated.Row(y), y >= 1 && y <= 4 ? "######" : "......") << y;
}

// ---- Random polygons in every mode against the reference -----------------------------------------

TEST(ZePolygonKernelsTest, RandomPolygonsMatchTheReferenceInEveryMode)
{
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
        for (uint32_t seed = 1; seed <= 10; ++seed)
        {
            // Each pair of mode and seed gets its own repeatable sequence, so a failure can be
            // replayed from the two values in its message.
            std::mt19937 random(seed * 104729 + static_cast<uint32_t>(mode));
            Canvas canvas(40, 36, random);
            canvas.target.clip = RandomClip(random, 40, 36);
            const ZeColor colour = RandomColour(random);
            // Copied after the canvas got its random content and before the first polygon, so the
            // kernel and the reference blend onto the same background.
            std::vector<uint32_t> want = canvas.pixels;
            // The polygons pile up on one canvas, so the later ones blend over already blended
            // pixels in both pictures.
            for (int n = 0; n < 3; ++n)
            {
                // Coarse coordinates make many crossings coincide, which tests the order of ties.
                const int32_t grid = 1 + static_cast<int32_t>(random() % 6);
                std::vector<ZePoint> pts(static_cast<size_t>(RandomIn(random, 0, 9)));
                ZeArray<ZePoint> array;
                for (ZePoint& p : pts)
                {
                    p = {RandomIn(random, -3, 10) * grid, RandomIn(random, -3, 9) * grid};
                    array.Add(p);
                }
                ZeBlendKernels::FillPolygon(mode, canvas.target, array, ZePoint{}, colour);
                Replay(mode, want, 40, canvas.target.clip, ReferenceFill(canvas.target.clip, pts), colour);
            }
            const std::string diff = FirstDifference(canvas.pixels, want, 40);
            ASSERT_EQ(diff, "") << "mode " << kBlendModeNames[static_cast<size_t>(mode)] << ", seed " << seed;
        }
}

TEST(ZePolygonKernelsTest, RandomClipsKeepTheOrderOfTiedCrossings)
{
    // Starting at the clip's first row must give the rows that stepping from the top gives.
    std::mt19937 random(99);
    for (int n = 0; n < 3000; ++n)
    {
        const int32_t grid = 1 + static_cast<int32_t>(random() % 4);
        std::vector<ZePoint> pts(static_cast<size_t>(RandomIn(random, 3, 12)));
        ZeArray<ZePoint> array;
        for (ZePoint& p : pts)
        {
            // Values in braces are evaluated from left to right, so x is drawn before y and a seed
            // always yields the same polygon. The y range reaches above the canvas, so many edges
            // begin before the clip's first row.
            p = {RandomIn(random, -2, 12) * grid, RandomIn(random, -8, 12) * grid};
            array.Add(p);
        }
        Fill fill(40, 40);
        fill.target.clip = {0, RandomIn(random, 0, 30), 39, 39};
        ZeBitmapBlender<BlendMode::Add>::FillPolygon(fill.target, array, ZePoint{}, kOne);
        std::vector<uint32_t> want(1600, 0xFF000000u);
        // The mode number given to Replay has to mean the same mode as the template argument of
        // the kernel call above, or the pictures differ.
        Replay(15, want, 40, fill.target.clip, ReferenceFill(fill.target.clip, pts), kOne);
        ASSERT_EQ(FirstDifference(fill.pixels, want, 40), "") << "case " << n;
    }
}

TEST(ZePolygonKernelsTest, TiesOfEdgesFromFarAboveAreOrderedAtOnce)
{
    // A graph with a sample at minus infinity: two edges run from the first row of the 32-bit
    // range down to x = 10 and cross at x = 10 on every row. Their order comes without stepping
    // through the two thousand million rows above the target, in every mode.
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
    {
        SCOPED_TRACE(kBlendModeNames[static_cast<size_t>(mode)]);
        std::vector<uint32_t> pixels(24 * 20, 0xFF000000u);
        ZeKernelTarget target = ZeKernelTarget::Whole(pixels.data(), 24, 20);
        ZeArray<ZePointD> graph;
        // Truncation puts the first three points at x = 10. That gives one edge up from row 15 and
        // one down to row 12, both at x = 10 from the top of the range, while the last two points
        // add the box to column 20.
        for (ZePointD p : {ZePointD{10, 15}, ZePointD{10.3, -std::numeric_limits<double>::infinity()},
                           ZePointD{10.6, 12}, ZePointD{20, 12}, ZePointD{20, 15}})
            graph.Add(p);
        ZeBlendKernels::FillPolygon(mode, target, graph, ZePoint{}, ZeColor::FromRGBA(200, 100, 50, 255));
        int32_t painted = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 24; ++x)
            {
                const bool inside = (x == 10 && y <= 15) || (x >= 10 && x <= 20 && y >= 12 && y <= 15);
                painted += pixels[static_cast<size_t>(y * 24 + x)] != 0xFF000000u;
                // Whether a blend changes a black pixel can depend on the mode, so the exact shape
                // is checked in one mode. For the others the test only requires that the call
                // returns.
                if (mode == 12)
                {
                    EXPECT_EQ(pixels[static_cast<size_t>(y * 24 + x)] != 0xFF000000u, inside) << x << ", " << y;
                }
            }
        if (mode == 12)
        {
            // Rows 0 to 11 hold one pixel each and rows 12 to 15 hold columns 10 to 20: 12 + 4 *
            // 11 = 56.
            EXPECT_EQ(painted, 56);
        }
    }
}

TEST(ZePolygonKernelsTest, TallNearlyParallelEdgesKeepTheOrderOfTies)
{
    // Long edges of nearly equal slope agree and disagree on many rows above the clip; the order
    // at the clip's first row must be the one that stepping from the top gives.
    std::mt19937 random(7);
    for (int n = 0; n < 400; ++n)
    {
        std::vector<ZePoint> pts(static_cast<size_t>(RandomIn(random, 3, 9)));
        ZeArray<ZePoint> array;
        for (ZePoint& p : pts)
        {
            // Points fall into two bands, one thousands of rows above the clip and one near it. An
            // edge between them moves at most 15 columns over 3000 rows or more, so its slope is
            // close to that of its neighbours.
            p = random() % 2 ? ZePoint{RandomIn(random, -3, 12), RandomIn(random, -4000, -3000)}
                             : ZePoint{RandomIn(random, -3, 12), RandomIn(random, 0, 40)};
            array.Add(p);
        }
        Fill fill(12, 40);
        fill.target.clip = {0, RandomIn(random, 0, 30), 11, 39};
        ZeBitmapBlender<BlendMode::Add>::FillPolygon(fill.target, array, ZePoint{}, kOne);
        std::vector<uint32_t> want(480, 0xFF000000u);
        Replay(15, want, 12, fill.target.clip, ReferenceFill(fill.target.clip, pts), kOne);
        ASSERT_EQ(FirstDifference(fill.pixels, want, 12), "") << "case " << n;
    }
}

// ---- Thick poly-line normals --------------------------------------------------------------------

TEST(ZePolyLineNormalsTest, NormalsBisectorsAndScaling)
{
    // The output array is passed in rather than returned, so that a case can call twice on the
    // same array and see what remains in it.
    auto normals = [](std::initializer_list<ZePointD> pts, double s, ZeAlignedArray<ZePointD, 0>& out)
    {
        ZeArray<ZePointD> points;
        for (const ZePointD& p : pts)
            points.Add(p);
        MakePolyLineNormals(out, points, s);
    };
    ZeAlignedArray<ZePointD, 0> out;
    normals({{0, 0}, {0, 2}}, 5, out);
    ASSERT_EQ(out.Count(), 2);
    // A segment with unit direction (dx, dy) has the normal (-dy, dx) times the scale: (0, 1) and
    // 5 give (-5, 0). The last point has no segment after it and takes the normal of the one
    // before.
    EXPECT_EQ(out[0], (ZePointD{-5, 0}));
    EXPECT_EQ(out[1], (ZePointD{-5, 0}));
    ZeAlignedArray<ZePointD, 0> zero;
    normals({{0, 0}, {0, 2}, {1, 1}}, 0, zero);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::fabs(zero[i].x) + std::fabs(zero[i].y), 0.0) << i;

    ZeAlignedArray<ZePointD, 0> corner;
    normals({{0, 0}, {10, 0}, {10, 10}}, 1, corner);
    EXPECT_EQ(corner[0], (ZePointD{-0.0, 1}));
    // The neighbouring normals (0, 1) and (-1, 0) add up to (-1, 1), which is brought back to
    // length 1. The corner is thus not lengthened to keep the line's thickness.
    EXPECT_NEAR(corner[1].x, -std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(corner[1].y, std::sqrt(0.5), 1e-15);
    EXPECT_EQ(corner[2], (ZePointD{-1, 0}));

    ZeAlignedArray<ZePointD, 0> back;
    normals({{0, 0}, {10, 0}, {0, 0}}, 1, back);
    // The line turns back on itself, so the two normals cancel and their sum has no direction. The
    // normal of the incoming segment is used instead.
    EXPECT_EQ(back[1], (ZePointD{-0.0, 1}));

    ZeAlignedArray<ZePointD, 0> straight;
    normals({{0, 0}, {4, 0}, {9, 0}}, 2, straight);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(straight[i], (ZePointD{0, 2})) << i;

    ZeAlignedArray<ZePointD, 0> repeated;
    normals({{0, 0}, {0, 0}, {5, 0}}, 1, repeated);
    // A segment of length zero yields a zero normal and not a division by zero. The second point
    // then gets its direction from the following segment alone.
    EXPECT_EQ(repeated[0], (ZePointD{0, 0}));
    EXPECT_EQ(repeated[1], (ZePointD{-0.0, 1}));

    // The count only grows; a single point changes nothing.
    ZeAlignedArray<ZePointD, 0> longer;
    normals({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1, longer);
    // A marker beyond the two entries that the next call writes. Its survival shows that callers
    // must go by the number of points, not by Count(), when they reuse an array.
    longer[3] = {7, 7};
    normals({{0, 0}, {0, 1}}, 1.00000000001, longer);
    EXPECT_EQ(longer.Count(), 4);
    EXPECT_EQ(longer[3], (ZePointD{7, 7}));
    // The expected value is exactly -1, although the scale was 1e-11 above 1.
    EXPECT_EQ(longer[0], (ZePointD{-1, 0}));
    ZeAlignedArray<ZePointD, 0> single;
    normals({{1, 1}}, 1, single);
    EXPECT_EQ(single.Count(), 0);
}
