// The kinds' control builders that ZeParameterControls::CreateControl dispatches to, each beside the
// rest of its kind's controls.
#pragma once

#include <cstdint>

class ZeControl;
class ZeFileParameter;
class ZeLabelParameter;
class ZePositionParameter;
class ZeSwitchParameter;

namespace ze::detail
{
/// The switch's control (ZeParameterControls::CreateControl of a switch).
ZeControl* CreateSwitchControl(ZeSwitchParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint);
/// The file parameter's control by its presentation.
ZeControl* CreateFileControl(ZeFileParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint);
/// The label parameter's text and the position parameter's place holder.
ZeControl* CreateLabelControl(ZeLabelParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint);
ZeControl* CreatePositionControl(ZePositionParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint);
} // namespace ze::detail
