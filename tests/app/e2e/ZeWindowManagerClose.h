// ZeAskWindowToClose: what a window manager does when the user clicks a window's close box.
#pragma once

/// Sends WM_DELETE_WINDOW to the X window; false when the display cannot be opened or the message
/// not sent. Kept apart from the test so that Xlib's macros stay out of GoogleTest's headers.
bool ZeAskWindowToClose(unsigned long windowId);
