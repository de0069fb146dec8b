// ZeAskWindowToClose: a WM_DELETE_WINDOW client message, as a window manager sends it.
#include "tests/app/e2e/ZeWindowManagerClose.h"

#include <X11/Xlib.h>

// Uses a short-lived display connection of its own; true means only that Xlib accepted the message
// for sending, not that the window has closed.
bool ZeAskWindowToClose(unsigned long windowId)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(windowId);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the server delivers the event to the client that created the
    // window.
    const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}
