// Shared internals of the graph library's windows: the root a new top-level window is made under.
#pragma once

class ZeControl;

namespace ze::detail
{
/// The root pseudo-control of the owner's window when it has one, else the dialogs' root for the
/// owner (a process-wide stand-in without a GUI module).
ZeControl* WindowRootFor(const ZeControl* owner);
} // namespace ze::detail
