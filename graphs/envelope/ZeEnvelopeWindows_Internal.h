// Shared helpers of the envelope windows' graphs.
#pragma once

#include "core/ZeRect.h"

#include <algorithm>

namespace ze::detail
{
/// The part of the rectangle inside the bounds (empty when they do not meet).
inline ZeRect ClipRect(const ZeRect& rect, const ZeRect& bounds) noexcept
{
    return ZeRect{std::max(rect.x1, bounds.x1), std::max(rect.y1, bounds.y1), std::min(rect.x2, bounds.x2),
                  std::min(rect.y2, bounds.y2)};
}
} // namespace ze::detail
