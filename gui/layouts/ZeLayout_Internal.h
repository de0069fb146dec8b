// Private helpers of the layouts: style answers, clamped ratios and the shown-state tests.
#pragma once

#include "gui/ZeControl.h"

#include <algorithm>
#include <cstdint>

class ZeXMLElement;

namespace ze::detail
{
/// Style metric indices the layouts read.
inline constexpr int32_t kDefLayoutSpace = 4;
inline constexpr int32_t kDefGridLayoutSpace = 5;

/// The integer style value of the style of the control's window; 0 without a control or a style.
int32_t LayoutStyleMetric(const ZeControl* control, int32_t index) noexcept;

/// A 64-bit intermediate brought back into 32 bits, saturating.
inline int32_t ClampToInt(int64_t value) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

/// Lengths read from a layout file (spacings, borders, margins) are kept within a million pixels,
/// so that the sums over a window's controls stay inside 32 bits.
inline constexpr int32_t kMaxLayoutLength = 1000000;

/// The attribute the element's last HasAttribute found, as a length within kMaxLayoutLength.
int32_t LayoutLengthAttribute(ZeXMLElement* element);

// Layout ratios below 0 count as 0, so no weight total can reach 0 while a weighted control is left.
inline int32_t RatioX(const ZeControl* c) noexcept
{
    return c->layoutRatio.x > 0 ? c->layoutRatio.x : 0;
}
inline int32_t RatioY(const ZeControl* c) noexcept
{
    return c->layoutRatio.y > 0 ? c->layoutRatio.y : 0;
}
inline bool IsCollapsed(const ZeControl* c) noexcept
{
    return *c->collapsed;
}
inline bool IsVisible(const ZeControl* c) noexcept
{
    return c && c->flags.visible;
}
} // namespace ze::detail
