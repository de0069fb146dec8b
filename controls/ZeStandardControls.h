// ZeStandardControls: the start-up of the standard controls library.
#pragma once

/// Registers the layout words of the standard controls with the control factory, installs the
/// style services through which the control tree reaches the style (with the style's caption test,
/// resize factor and right-click help menu) and makes the information viewer the help dialog.
/// Programs and tests with a GUI call it once before building controls from layout files; calling
/// it again changes nothing. GUI thread.
void ZeRegisterStandardControls();
