// ZeX11Probe: what the end-to-end tests read of and do to X windows from a connection of their own.
#pragma once

/// The window's size as the X server has it; false when it cannot be read.
bool ZeX11GetWindowSize(unsigned long windowId, int& width, int& height);
/// The minimum and maximum size the window advertises to window managers (WM_NORMAL_HINTS); a
/// missing bound reads as 0. False when the window has no such hints.
bool ZeX11GetSizeHints(unsigned long windowId, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
/// Destroys the window as another client (or the server) may do; false when the display cannot be
/// opened.
bool ZeX11DestroyWindow(unsigned long windowId);
