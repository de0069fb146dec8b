// ZeX11Probe: Xlib calls of the end-to-end tests, kept apart so that Xlib's macros stay out of the tests.
#include "tests/gui/e2e/ZeX11Probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool ZeX11GetWindowSize(unsigned long windowId, int& width, int& height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XWindowAttributes attributes{};
    const bool ok = XGetWindowAttributes(display, static_cast<Window>(windowId), &attributes) != 0;
    width = attributes.width;
    height = attributes.height;
    XCloseDisplay(display);
    return ok;
}

bool ZeX11GetSizeHints(unsigned long windowId, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XSizeHints hints{};
    long supplied = 0;
    const bool ok = XGetWMNormalHints(display, static_cast<Window>(windowId), &hints, &supplied) != 0;
    minWidth = (hints.flags & PMinSize) ? hints.min_width : 0;
    minHeight = (hints.flags & PMinSize) ? hints.min_height : 0;
    maxWidth = (hints.flags & PMaxSize) ? hints.max_width : 0;
    maxHeight = (hints.flags & PMaxSize) ? hints.max_height : 0;
    XCloseDisplay(display);
    return ok;
}

bool ZeX11DestroyWindow(unsigned long windowId)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XDestroyWindow(display, static_cast<Window>(windowId));
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
