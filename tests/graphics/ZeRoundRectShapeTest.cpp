// Tests of ZeRoundRectShape: distances to the border and border vectors in corners, edges and the middle.
#include "graphics/ZeRoundRectShape.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

// 10 x 8 at (2, 3) with radius 3: corner squares are columns 0-2 and 6-9, rows 0-2 and 4-7 (relative).
constexpr ZeRoundRectShape kShape{2, 3, 10, 8, 3};

} // namespace

// In a corner square the expected value is the radius minus the distance to the circle centre.
// Pixel (0, 5) lies 3 left of and 1 below centre (3, 4), so it gets 3 - sqrt(10), about -0.16:
// negative means outside the arc. Elsewhere the nearest edge counts, 0 on the edge pixels
// themselves.
TEST(ZeRoundRectShapeTest, GetEdgeDistance)
{
    struct Case
    {
        const char* name;
        int32_t a, b; // relative to the shape's corner
        double expected;
    };
    const Case cases[] = {
        {"outer top-left pixel", 0, 0, 3.0 - std::sqrt(18.0)},
        {"inside the top-left rounding", 1, 1, 3.0 - std::sqrt(8.0)},
        {"outer bottom-right pixel", 9, 7, 3.0 - std::sqrt(18.0)},
        {"left column below the top corner", 0, 5, 3.0 - std::sqrt(10.0)},
        {"top edge between the corners", 5, 0, 0.0},
        {"circle centre row, middle column", 3, 3, 3.0},
        {"middle", 4, 3, 3.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(kShape.GetEdgeDistance(kShape.left + c.a, kShape.top + c.b), c.expected);
    }
}

TEST(ZeRoundRectShapeTest, GetOutwardVector)
{
    struct Case
    {
        const char* name;
        int32_t a, b;
        float dx, dy;
    };
    // Edge vectors reach one pixel past the border: column 0 gives -1, and column 6 of 10 gives 4.
    // At (6, 4) the vector from the circle centre would be zero, so the edges decide; right and
    // bottom are both 4 away and the right side wins.
    const Case cases[] = {
        {"top-left corner", 0, 0, -3.0f, -3.0f},
        {"bottom-left corner", 1, 6, -2.0f, 2.0f},
        {"top-right corner", 8, 1, 2.0f, -2.0f},
        {"bottom-right circle centre falls back to the edges", 6, 4, 4.0f, 0.0f},
        {"right side between the corners", 6, 3, 4.0f, 0.0f},
        {"nearer to the top", 4, 1, 0.0f, -2.0f},
        {"left column between the corners", 0, 3, -1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Start values that no case expects, so an output left unwritten fails.
        float dx = 99.0f;
        float dy = 99.0f;
        kShape.GetOutwardVector(kShape.left + c.a, kShape.top + c.b, dx, dy);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
    }
}
