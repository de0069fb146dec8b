// Clipping of a stretched copy: destination span against the clip rectangle and the source extent.
#pragma once

#include <cmath>
#include <cstdint>

namespace ze::detail
{

/// One axis of a stretched copy: destination d1..d2 (inclusive) maps linearly onto source s1..s2,
/// the first and last destination pixels exactly onto s1 and s2.
struct StretchAxis
{
    int32_t d1 = 0;
    int32_t d2 = -1;
    float s1 = 0.0f;
    float step = 0.0f; ///< source distance per destination pixel (0 for a one-pixel span)
};

/// Clips one axis in place: a start before clipLow moves to it (the source start moving along by
/// the step); a negative source start moves the destination start on by the pixels whose source
/// lies below 0 and the source start becomes 0; an end past clipHigh is pulled back to it; a source
/// end at or beyond sourceSize ends the span at the last pixel whose source lies inside. Returns
/// false when nothing is left.
///
/// Beyond the formula, the source end never widens the span. Samplers still clamp their indexes:
/// rounding may put the last point a hair past the source's last pixel.
inline bool ClipStretchAxis(StretchAxis& axis, float s2, int32_t clipLow, int32_t clipHigh, int32_t sourceSize) noexcept
{
    int64_t d1 = axis.d1;
    int64_t d2 = axis.d2;
    if (d2 < d1 || !(axis.s1 <= s2) || sourceSize <= 0)
        return false;
    const float step = d2 == d1 ? 0.0f : (s2 - axis.s1) / static_cast<float>(d2 - d1);
    const float inverse = step == 0.0f ? 0.0f : 1.0f / step;
    float s1 = axis.s1;
    if (d1 < clipLow)
    {
        s1 += step * static_cast<float>(clipLow - d1);
        d1 = clipLow;
    }
    if (s1 < 0.0f)
    {
        const float skip = -s1 * inverse;
        // A huge skip (a tiny step) leaves nothing to draw; avoid converting it to an integer.
        if (!(skip < 4.0e9f))
            return false;
        d1 += static_cast<int64_t>(skip);
        s1 = 0.0f;
    }
    if (d2 > clipHigh)
    {
        s2 -= step * static_cast<float>(d2 - clipHigh);
        d2 = clipHigh;
    }
    if (s2 >= static_cast<float>(sourceSize))
    {
        const float last = std::trunc((static_cast<float>(sourceSize - 1) - s1) * inverse);
        if (last < 0.0f)
            return false;
        if (last < static_cast<float>(d2 - d1))
            d2 = d1 + static_cast<int64_t>(last);
    }
    if (d2 < d1)
        return false;
    axis.d1 = static_cast<int32_t>(d1);
    axis.d2 = static_cast<int32_t>(d2);
    axis.s1 = s1;
    axis.step = step;
    return true;
}

/// The nearest source index of a coordinate (ties to even), kept inside 0..size-1.
inline int32_t NearestIndex(float coordinate, int32_t size) noexcept
{
    const float rounded = std::nearbyint(coordinate);
    if (!(rounded > 0.0f))
        return 0;
    if (rounded >= static_cast<float>(size - 1))
        return size - 1;
    return static_cast<int32_t>(rounded);
}

} // namespace ze::detail
