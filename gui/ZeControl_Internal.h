// Rectangle helpers and the style answers shared by the control's source files.
#pragma once

#include "core/ZeRect.h"

#include <algorithm>
#include <cstdint>

class ZeControl;

namespace ze::detail
{
/// True when the window may stay maximised: it shows Maximize in its caption, is not collapsed and
/// is resizable in both directions.
bool MayMaximize(const ZeControl& window) noexcept;

/// The mode every user of the paint lock asks for (it is only ever taken exclusively).
inline constexpr int32_t kExclusive = 1;

/// Larger left and top, smaller right and bottom (may come out empty).
inline ZeRect Intersect(const ZeRect& a, const ZeRect& b) noexcept
{
    return ZeRect{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

/// Smaller left and top, larger right and bottom.
inline ZeRect Union(const ZeRect& a, const ZeRect& b) noexcept
{
    return ZeRect{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

inline ZeRect Offset(const ZeRect& r, ZePoint by) noexcept
{
    return ZeRect{r.x1 + by.x, r.y1 + by.y, r.x2 + by.x, r.y2 + by.y};
}

/// True when the non-empty inner lies inside outer.
inline bool Inside(const ZeRect& inner, const ZeRect& outer) noexcept
{
    return !outer.IsEmpty() && inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 &&
           inner.y2 <= outer.y2;
}
} // namespace ze::detail
