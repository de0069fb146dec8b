// Private helpers of the standard controls: the style that paints a control and its paint target.
#pragma once

#include "style/ZeStyle.h"

#include <cstdint>

class ZeControl;
class ZeVellumar;

namespace ze::detail
{
/// The style that paints the control: its window's, else its module's; null when neither has one.
ZeVellumar* ControlStyle(const ZeControl* control) noexcept;
/// The style target of the control in the paint state, its opacity settled against its background.
ZeStyleTarget ControlStyleTarget(ZeVellumar& style, ZeControl& control, uint8_t paintState) noexcept;
} // namespace ze::detail
