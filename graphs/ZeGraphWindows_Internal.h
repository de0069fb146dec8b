// Shared internals of the graph library's windows: the root a new top-level window is made under,
// and the hiding of an owned tool window that goes with its owner.
#pragma once

class ZeControl;

namespace ze::detail
{
/// The root pseudo-control of the owner's window when it has one, else the dialogs' root for the
/// owner (a process-wide stand-in without a GUI module).
ZeControl* WindowRootFor(const ZeControl* owner);
/// Hides a window that is still shown, while it is whole, so that it saves its state file as a
/// closed one does (a window's destructor saves nothing); a failure leaves it as it is.
void HideShownWindow(ZeControl* window) noexcept;
} // namespace ze::detail
