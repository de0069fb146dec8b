// ZeStandardControls: the start-up of the standard controls library.
#pragma once

/// Registers the layout words of the standard controls with the control factory ("static",
/// "multilinestatic", "label", "button", "panel", "container") and installs the style services
/// through which the control tree reaches the style, the style's caption test and resize factor,
/// and the right-click help menu. Programs and tests with a GUI call it once
/// before building controls from layout files; calling it again changes nothing. GUI thread.
void ZeRegisterStandardControls();
