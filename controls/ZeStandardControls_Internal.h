// Shared internals of the standard controls: the style that paints a control and its style target.
#pragma once

#include "platform/ZeWindowMessages.h"
#include "style/ZeStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

class ZeControl;
class ZeVellumar;
class ZeVariant;
class ZeXMLElement;

namespace ze::detail
{
constexpr int32_t kLockExclusive = 1;

/// A normalised position safe to compute and paint with: clamped to 0..1, NaN and infinities give
/// the fallback.
inline double SafePosition(double position, double fallback = 0.0) noexcept
{
    return std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : fallback;
}

/// The style that paints a control: its window's, else the style of its module; null without one.
ZeVellumar* StyleOf(const ZeControl* control) noexcept;
/// The control type of the nearest frame around the control that decides a knob's look: a window, panel,
/// control, display, editor, edit box or menu (2, 3, 4, 5, 6, 17 or 23); 2 when there is none.
int32_t KnobPlacementOf(const ZeControl* control) noexcept;
/// The control's style target in a paint state, its bright flag set from its parents' looks.
ZeStyleTarget StyleTargetOf(ZeVellumar& style, ZeControl& control, uint8_t paintState) noexcept;
/// Appends one "controlitem" sub-element holding the help sentence (UTF-8 STML).
void AddHelpItem(ZeXMLElement& element, const char* text);
/// The attribute of that name, or null when the element has none.
const ZeVariant* FindAttribute(ZeXMLElement& element, const char* name);
/// One of the style's named values for the control (0 without style services).
int32_t StyleValueOf(ZeControl* control, int32_t index);
/// The five help sentences that the tracker and the dragged value controls share: left drag, right
/// button, wheel and keys, Home and End, Escape.
void AddValueHelpItems(ZeXMLElement& element);
/// Posts the control's change event with the control as sender (the handlers run at the next tick).
void PostChange(ZeControl& control);
/// After a change of what a control shows, once its window is shown: a window is laid out again, a
/// visible child repaints and recomputes its clip rectangles.
void RelayoutOrRepaint(ZeControl& control);
} // namespace ze::detail
