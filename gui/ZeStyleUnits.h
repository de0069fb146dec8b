// ZeStyleUnitsFromPixels: lengths measured in pixels as the style units that a control's scaling turns back into them.
#pragma once

#include "gui/ZeControl.h"

#include <cmath>
#include <cstdint>

/// The style units that control.ScaleWidth (vertical: ScaleHeight) turns into these pixels, to
/// within a pixel: what a builder puts into a style-unit field such as `minimalClientSize` after
/// measuring a text or a child in pixels, so that the layout's scaling does not scale it twice.
/// The identity while the control's style scales nothing. GUI thread.
inline int32_t ZeStyleUnitsFromPixels(const ZeControl& control, int32_t pixels, bool vertical) noexcept
{
    // The style's factor as its own scaling applies it (its dead band and rounding included).
    constexpr int32_t kProbe = 10000;
    const int32_t scaled = vertical ? control.ScaleHeight(kProbe) : control.ScaleWidth(kProbe);
    if (scaled == kProbe || scaled <= 0)
        return pixels;
    return static_cast<int32_t>(std::lround(static_cast<double>(pixels) * kProbe / scaled));
}

/// Both lengths of a size measured in pixels as style units (ZeStyleUnitsFromPixels).
inline ZeSize ZeStyleUnitsFromPixels(const ZeControl& control, ZeSize pixels) noexcept
{
    return ZeSize{ZeStyleUnitsFromPixels(control, pixels.width, false),
                  ZeStyleUnitsFromPixels(control, pixels.height, true)};
}
