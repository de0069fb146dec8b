// Saturating coordinate arithmetic shared by the drawers, so that huge or NaN geometry never overflows.
#pragma once

#include "core/ZeRect.h"

#include <cmath>
#include <cstdint>

namespace ze::detail
{
/// v kept inside the int32 range.
constexpr int32_t SaturateToInt32(int64_t v) noexcept
{
    return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v));
}

/// a + b kept inside the int32 range.
constexpr int32_t AddSaturated(int32_t a, int32_t b) noexcept
{
    return SaturateToInt32(static_cast<int64_t>(a) + b);
}

/// The rectangle moved by (dx, dy), each coordinate saturated.
constexpr ZeRect OffsetRect(ZeRect r, int32_t dx, int32_t dy) noexcept
{
    return ZeRect{AddSaturated(r.x1, dx), AddSaturated(r.y1, dy), AddSaturated(r.x2, dx), AddSaturated(r.y2, dy)};
}

constexpr ZePoint OffsetPoint(ZePoint p, int32_t dx, int32_t dy) noexcept
{
    return ZePoint{AddSaturated(p.x, dx), AddSaturated(p.y, dy)};
}

/// The rectangle with its corners swapped where x2 < x1 or y2 < y1.
constexpr ZeRect Normalized(ZeRect r) noexcept
{
    if (r.x2 < r.x1)
    {
        const int32_t t = r.x1;
        r.x1 = r.x2;
        r.x2 = t;
    }
    if (r.y2 < r.y1)
    {
        const int32_t t = r.y1;
        r.y1 = r.y2;
        r.y2 = t;
    }
    return r;
}

/// A double rounded to the nearest integer in the current rounding mode (halves to even by
/// default), saturated to the int32 range; false for NaN.
inline bool RoundToInt32(double v, int32_t& out) noexcept
{
    if (std::isnan(v))
        return false;
    const double r = std::nearbyint(v);
    out = r <= -2147483648.0 ? INT32_MIN : (r >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(r));
    return true;
}

/// A double truncated toward zero, saturated to the int32 range; NaN gives 0.
inline int32_t TruncateToInt32(double v) noexcept
{
    if (std::isnan(v))
        return 0;
    return v <= -2147483648.0 ? INT32_MIN : (v >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(v));
}
} // namespace ze::detail
