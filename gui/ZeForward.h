// Forward declarations of the control base, layout and timer classes.
#pragma once

class ZeControl;
class ZeLayout;
struct ZeControlEventArgs;
struct ZeSize;

/// A native window of the display that the framework did not make (a host's), by its id on the
/// display: an X11 window id; 0 means none.
using ZeNativeWindowId = unsigned long;
