// Helpers shared by the rendering and the canvas paint of custom GUI items.
#pragma once

#include "core/text/ZeString.h"

#include <algorithm>

namespace ze::detail
{
/// A computed pixel position or length held within -(1 << 28)..(1 << 28), NaN as 0, before it is
/// made an integer: settings far off their range (a ratio of 1e300) then give a position beyond
/// any picture instead of a conversion out of the int range, with room for the sums that follow.
inline double HeldCoordinate(double value) noexcept
{
    constexpr double kLimit = 1 << 28;
    return value == value ? std::clamp(value, -kLimit, kLimit) : 0.0;
}

/// The text with a-z turned into A-Z, other characters kept.
ZeString AsciiUpper(const ZeString& text);
} // namespace ze::detail
