// The sizes a window's layout allows it, as the desktop and the window's stored state must respect them.
#pragma once

#include "gui/ZeForward.h"

/// The size clamped to what the window's layout allows: at least its minimal size, and exactly the
/// layout's extent in a direction the window cannot grow (a stored or requested size never makes a
/// fixed window larger). GUI thread.
ZeSize ZeClampToLayoutSize(const ZeControl& window, ZeSize wanted) noexcept;

/// The client sizes the desktop may give the window: its minimal size, and in a direction it cannot
/// grow (collapsed, maximised, or not resizable) its shown extent as the maximum as well; 0 in
/// maxSize means no bound. GUI thread.
void ZeGetNativeSizeLimits(const ZeControl& window, ZeSize& minSize, ZeSize& maxSize);
