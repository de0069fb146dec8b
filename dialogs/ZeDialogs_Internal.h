// Shared internals of the standard dialogs: the root a dialog window is made under, and its placement.
#pragma once

class ZeControl;

namespace ze::detail
{
/// The root pseudo-control of the owner's GUI module (without an owner, of the module of the
/// window registered last, whose style the dialog then paints with), or a process-wide stand-in
/// without one (tools, tests): it only marks a new control as a window.
ZeControl* DialogRootFor(const ZeControl* owner);
/// Lays the dialog out at its own size, centres it on the owner's work area (the default work area
/// without an owner window), gives it a native window and registers it with the GUI manager.
/// Nothing without a current window system; answers whether it placed the dialog.
bool PlaceDialogWindow(ZeControl& dialog);
} // namespace ze::detail
