// Tests of the blit clipping helpers: ClipRect and ClipBlit, by table, by exact bytes and against brute force.
#include "ZeGraphicsTestSupport.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using ze::test::MakeBitmap;
using ze::test::Words;

namespace
{

// Checks how a target bitmap cuts a rectangle, or a copy from a source bitmap, down to what may be
// written. ClipRect and ClipBlit change their arguments in place and return true when nothing is
// left, so a caller tests the result before using the rectangle. ClipBlit also moves the source
// position along with the destination's top left corner, which keeps both sides aligned.
// Rectangles include their x2 and y2 edges. Fixed tables come first, then real copies, then random
// cases compared with a search pixel by pixel.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A 1:1 copy the way a blit kernel does it: clip, then copy the rows.
void CopyClipped(ZeBitmap& target, ZeRect destination, const ZeBitmap& source, ZePoint position)
{
    // The parameters are copies, so the caller's rectangle and position stay as they were. Past
    // this check each row and column of the loop lies inside both bitmaps, which is why the loop
    // tests no bounds.
    if (target.ClipBlit(destination, source, position))
        return;
    for (int32_t y = destination.y1; y <= destination.y2; ++y)
    {
        // destination.y1 is the clipped edge here and position has moved with it. For {-1, -1, 1,
        // 1} from (0, 0) the clip gives {0, 0, 1, 1} and (1, 1), so target row 0 reads source row
        // 1 from column 1.
        const uint32_t* from = source.GetRow(position.y + y - destination.y1) + position.x;
        std::copy(from, from + destination.GetWidth(), target.GetRow(y) + destination.x1);
    }
}

} // namespace

TEST(ZeBlitClipTest, ClipRectIntersectsWithTheClipRectangle)
{
    struct Case
    {
        const char* name;
        ZeRect clip;
        ZeRect rect;
        ZeRect expected;
        bool empty;
    };
    // An empty result is pinned down too: the larger lower edges and the smaller upper edges
    // remain. Beside the clip, x1 = max(7, 2) = 7 and x2 = min(9, 6) = 6, so the rectangle comes
    // back reversed.
    const Case cases[] = {
        {"inside", {0, 0, 9, 9}, {2, 3, 4, 5}, {2, 3, 4, 5}, false},
        {"cut on all sides", {2, 2, 6, 6}, {-5, 0, 20, 30}, {2, 2, 6, 6}, false},
        {"one pixel", {2, 2, 6, 6}, {6, 6, 9, 9}, {6, 6, 6, 6}, false},
        {"beside the clip", {2, 2, 6, 6}, {7, 0, 9, 9}, {7, 2, 6, 6}, true},
        {"reversed", {0, 0, 9, 9}, {5, 5, 4, 4}, {5, 5, 4, 4}, true},
        {"empty clip", {5, 5, 4, 4}, {0, 0, 9, 9}, {5, 5, 4, 4}, true},
        {"extreme ints", {0, 0, 9, 9}, {kMin, kMin, kMax, kMax}, {0, 0, 9, 9}, false},
    };
    ZeBitmap target(10, 10);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        target.SetClipRect(c.clip);
        ZeRect rect = c.rect;
        EXPECT_EQ(target.ClipRect(rect), c.empty);
        EXPECT_EQ(rect, c.expected);
    }
}

TEST(ZeBlitClipTest, ClipBlitTable)
{
    struct Case
    {
        const char* name;
        ZeRect clip; // of the 10 x 10 target
        int32_t sourceWidth;
        int32_t sourceHeight;
        ZeRect destination;
        ZePoint position;
        bool empty;
        ZeRect expected; // when not empty
        ZePoint expectedPosition;
    };
    // The rows with kMin and kMax guard against wrapping. Moving a destination from x = kMin to
    // column 0 moves the source by 2147483648, one more than int32_t holds; the true value lies
    // right of a source 3 wide, so nothing is left.
    const Case cases[] = {
        {"destination starts at (-5, -5)", {0, 0, 9, 9}, 20, 20, {-5, -5, 4, 4}, {0, 0}, false, {0, 0, 4, 4}, {5, 5}},
        {"source 10 wide from x 8 leaves 2 columns",
         {0, 0, 9, 9},
         10,
         10,
         {0, 0, 9, 0},
         {8, 0},
         false,
         {0, 0, 1, 0},
         {8, 0}},
        {"negative source position", {0, 0, 9, 9}, 20, 20, {2, 2, 5, 5}, {-1, -2}, false, {3, 4, 5, 5}, {0, 0}},
        {"smaller clip", {2, 3, 6, 7}, 20, 20, {0, 0, 9, 9}, {0, 0}, false, {2, 3, 6, 7}, {2, 3}},
        {"source smaller than the destination", {0, 0, 9, 9}, 3, 2, {4, 4, 9, 9}, {0, 0}, false, {4, 4, 6, 5}, {0, 0}},
        {"empty destination", {0, 0, 9, 9}, 20, 20, {5, 0, 4, 9}, {0, 0}, true, {}, {}},
        {"source position past the source", {0, 0, 9, 9}, 4, 4, {0, 0, 9, 9}, {4, 0}, true, {}, {}},
        {"empty clip", {5, 5, 4, 4}, 20, 20, {0, 0, 9, 9}, {0, 0}, true, {}, {}},
        {"empty source", {0, 0, 9, 9}, 0, 0, {0, 0, 9, 9}, {0, 0}, true, {}, {}},
        {"destination beside the target", {0, 0, 9, 9}, 20, 20, {10, 0, 12, 3}, {0, 0}, true, {}, {}},
        {"far-left destination moves the source past int range",
         {0, 0, 9, 9},
         3,
         3,
         {kMin, 0, kMax, 0},
         {0, 0},
         true,
         {},
         {}},
        {"far-negative source position", {0, 0, 9, 9}, 3, 3, {0, 0, 9, 0}, {kMin, 0}, true, {}, {}},
        {"far-positive source position", {0, 0, 9, 9}, 3, 3, {0, 0, 9, 0}, {kMax, 0}, true, {}, {}},
        {"huge destination", {0, 0, 9, 9}, 3, 3, {kMin, kMin, kMax, kMax}, {kMax, kMax}, true, {}, {}},
    };
    ZeBitmap target(10, 10);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        target.SetClipRect(c.clip);
        // The source pixels are never filled in, because the expected results depend on its size
        // alone.
        const ZeBitmap source(c.sourceWidth, c.sourceHeight);
        ZeRect destination = c.destination;
        ZePoint position = c.position;
        EXPECT_EQ(target.ClipBlit(destination, source, position), c.empty);
        // Unlike ClipRect above, the rectangle and position left behind by an empty blit are not
        // part of the tested contract.
        if (!c.empty)
        {
            EXPECT_EQ(destination, c.expected);
            EXPECT_EQ(position, c.expectedPosition);
        }
    }
}

TEST(ZeBlitClipTest, ClippedCopyWritesExactlyTheOverlap)
{
    // Target: 3 x 3 of zeros; source: 3 x 3 of 1..9. Each case lists the target afterwards.
    struct Case
    {
        const char* name;
        ZeRect clip;
        ZeRect destination;
        ZePoint position;
        std::vector<uint32_t> expected;
    };
    // The source holds no 0, so a 0 in the result marks a pixel that was not written. For position
    // (-2, -1) the destination shrinks to {2, 1, 2, 2} and reads from (0, 0): 1 lands at index 5
    // and 4 at index 8.
    const Case cases[] = {
        {"whole", {0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"shifted right and down", {0, 0, 2, 2}, {1, 1, 3, 3}, {0, 0}, {0, 0, 0, 0, 1, 2, 0, 4, 5}},
        {"shifted left and up", {0, 0, 2, 2}, {-1, -1, 1, 1}, {0, 0}, {5, 6, 0, 8, 9, 0, 0, 0, 0}},
        {"source from (1, 2)", {0, 0, 2, 2}, {0, 0, 2, 2}, {1, 2}, {8, 9, 0, 0, 0, 0, 0, 0, 0}},
        {"negative source position", {0, 0, 2, 2}, {0, 0, 2, 2}, {-2, -1}, {0, 0, 0, 0, 0, 1, 0, 0, 4}},
        {"clip to the centre", {1, 1, 1, 1}, {0, 0, 2, 2}, {0, 0}, {0, 0, 0, 0, 5, 0, 0, 0, 0}},
        {"nothing overlaps", {0, 0, 2, 2}, {0, 0, 2, 2}, {3, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    const ZeBitmap source = MakeBitmap(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new target for each case, since words copied by an earlier case would otherwise show
        // up as wrong writes.
        ZeBitmap target = MakeBitmap(3, 3, std::vector<uint32_t>(9, 0));
        target.SetClipRect(c.clip);
        CopyClipped(target, c.destination, source, c.position);
        EXPECT_EQ(Words(target), c.expected);
    }
}

TEST(ZeBlitClipTest, ClipBlitMatchesBruteForce)
{
    // The result must be exactly the destination pixels that lie in the clip rectangle and whose
    // source pixel lies in the source, with the source position moved along.
    const uint32_t seed = 20240611u;
    // The fixed seed makes a failing round repeatable with the same build; the distribution's
    // algorithm is left to the standard library, so another library may draw other cases.
    std::mt19937 random(seed);
    const auto pick = [&](int32_t low, int32_t high)
    { return std::uniform_int_distribution<int32_t>(low, high)(random); };
    for (int round = 0; round < 3000; ++round)
    {
        ZeBitmap target(pick(1, 6), pick(1, 6));
        // These edges can lie outside a target of at most 6 x 6 or be reversed. The search below
        // therefore asks GetClipRect for the rectangle in force instead of reusing the picked
        // numbers.
        target.SetClipRect(pick(-3, 7), pick(-3, 7), pick(-3, 7), pick(-3, 7));
        const ZeBitmap source(pick(0, 6), pick(0, 6));
        const ZeRect destination{pick(-8, 10), pick(-8, 10), pick(-8, 12), pick(-8, 12)};
        const ZePoint position{pick(-8, 10), pick(-8, 10)};

        // Starts reversed: the first hit replaces all four edges, and without a hit the rectangle
        // stays empty. A reversed destination never enters the loops and ends the same way.
        ZeRect expected{kMax, kMax, kMin, kMin};
        for (int32_t y = destination.y1; y <= destination.y2; ++y)
        {
            for (int32_t x = destination.x1; x <= destination.x2; ++x)
            {
                const int32_t sx = position.x + x - destination.x1;
                const int32_t sy = position.y + y - destination.y1;
                if (target.GetClipRect().Contains(x, y) && sx >= 0 && sy >= 0 && sx < source.GetWidth() &&
                    sy < source.GetHeight())
                {
                    // A bounding box is exact here, because the hits are an x range combined with
                    // a y range and so have no holes.
                    expected = {std::min(expected.x1, x), std::min(expected.y1, y), std::max(expected.x2, x),
                                std::max(expected.y2, y)};
                }
            }
        }

        ZeRect clipped = destination;
        ZePoint moved = position;
        const bool empty = target.ClipBlit(clipped, source, moved);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
        // ASSERT ends the test at the first bad round, so one fault does not report up to 3000
        // times.
        ASSERT_EQ(empty, expected.IsEmpty());
        if (!empty)
        {
            ASSERT_EQ(clipped, expected);
            ASSERT_EQ(moved.x, position.x + clipped.x1 - destination.x1);
            ASSERT_EQ(moved.y, position.y + clipped.y1 - destination.y1);
        }
    }
}
