// ZeRoundRectShape: corner circles and the nearest edges of a rounded rectangle.
#include "graphics/ZeRoundRectShape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Measures a pixel against a rounded rectangle in coordinates relative to left and top. Both
// methods first decide whether the pixel lies in a corner square, where the circle centre rules,
// or elsewhere, where the straight edges do.
double ZeRoundRectShape::GetEdgeDistance(int32_t x, int32_t y) const noexcept
{
    const int32_t a = x - left;
    const int32_t b = y - top;
    const int32_t right = width - 1 - radius;
    const int32_t bottom = height - 1 - radius;
    if ((a < radius || a >= right) && (b < radius || b >= bottom))
    {
        // With width and height 20 and radius 4, the centres lie at 4 and 15, so pixel (0, 0)
        // gives 4 - sqrt(32), about -1.66.
        const double ex = a < radius ? radius : right;
        const double ey = b < radius ? radius : bottom;
        const double da = a - ex;
        const double db = b - ey;
        return radius - std::sqrt(da * da + db * db);
    }
    return std::min({a, width - 1 - a, b, height - 1 - b});
}

void ZeRoundRectShape::GetOutwardVector(int32_t x, int32_t y, float& dx, float& dy) const noexcept
{
    const int32_t a = x - left;
    const int32_t b = y - top;
    const int32_t right = width - 1 - radius;
    const int32_t bottom = height - 1 - radius;
    const bool cornerRows = b < radius || b >= bottom;
    const int32_t ey = b < radius ? radius : bottom;
    if (a < radius && cornerRows)
    {
        dx = static_cast<float>(a - radius);
        dy = static_cast<float>(b - ey);
        return;
    }
    // The bottom-right centre itself is left out, since its offset would be (0, 0) and give no
    // direction.
    if (a >= right && cornerRows && (a != right || b != ey))
    {
        dx = static_cast<float>(a - right);
        dy = static_cast<float>(b - ey);
        return;
    }
    // Straight toward the nearer edge, horizontally when both are as near.
    const int32_t ox = std::abs(a + 1) < std::abs(width - a) ? -(a + 1) : width - a;
    // Measured to the first row outside, so it is never 0 inside the rectangle: with height 10,
    // row 2 gives -3, not 8. A tie takes the bottom.
    const int32_t oy = std::abs(b + 1) < std::abs(height - b) ? -(b + 1) : height - b;
    if (std::abs(ox) <= std::abs(oy))
    {
        dx = static_cast<float>(ox);
        dy = 0.0f;
    }
    else
    {
        dx = 0.0f;
        dy = static_cast<float>(oy);
    }
}
