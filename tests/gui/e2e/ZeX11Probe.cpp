// ZeX11Probe: Xlib calls of the end-to-end tests, kept apart so that Xlib's macros stay out of the tests.
#include "tests/gui/e2e/ZeX11Probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstring>
#include <deque>

// Like the other functions here that take no object, this opens a connection of its own and closes
// it before returning, so nothing is kept between calls. If the display cannot be opened, the
// outputs are left untouched.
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

bool ZeX11GetScreenPosition(unsigned long windowId, int& x, int& y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window child = 0;
    // The window's own corner (0, 0) is translated to root coordinates, which holds even when the
    // window sits inside a frame; its attributes would give a position relative to the parent.
    const bool ok = XTranslateCoordinates(display, static_cast<Window>(windowId), DefaultRootWindow(display), 0, 0, &x,
                                          &y, &child) != 0;
    XCloseDisplay(display);
    return ok;
}

bool ZeX11MoveWindow(unsigned long windowId, int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XMoveWindow(display, static_cast<Window>(windowId), x, y);
    // Xlib only queues the move; the sync sends it and waits until the server has processed it,
    // before the function returns.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool ZeX11GetSizeHints(unsigned long windowId, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XSizeHints hints{};
    long supplied = 0;
    const bool ok = XGetWMNormalHints(display, static_cast<Window>(windowId), &hints, &supplied) != 0;
    // The flags tell which fields were set: with PMinSize alone and a minimum of 200 by 100, the
    // outputs are 200, 100, 0, 0.
    minWidth = (hints.flags & PMinSize) ? hints.min_width : 0;
    minHeight = (hints.flags & PMinSize) ? hints.min_height : 0;
    maxWidth = (hints.flags & PMaxSize) ? hints.max_width : 0;
    maxHeight = (hints.flags & PMaxSize) ? hints.max_height : 0;
    XCloseDisplay(display);
    return ok;
}

bool ZeX11GetTransientFor(unsigned long windowId, unsigned long& owner)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window found = 0;
    owner = XGetTransientForHint(display, static_cast<Window>(windowId), &found) != 0 ? found : 0;
    XCloseDisplay(display);
    return true;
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

ZeX11Frame::ZeX11Frame(unsigned long windowId, int x, int y)
    : m_display(XOpenDisplay(nullptr))
    , m_window(windowId)
{
    // Without a display m_frame stays 0, and Made() is what tells the caller.
    if (!m_display)
        return;
    const Window window = static_cast<Window>(windowId);
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    // The server refuses a window of zero width or height, hence the minimum of 1. The border is
    // 0, so the frame's corner and the window's corner coincide.
    m_frame = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), x, y,
                                  static_cast<unsigned>(std::max(1, attributes.width)),
                                  static_cast<unsigned>(std::max(1, attributes.height)), 0, 0, 0);
    XMapWindow(m_display, m_frame);
    // When this connection closes, the window goes back to the root instead of dying with the frame.
    XAddToSaveSet(m_display, window);
    // The move comes before the reparenting, while x and y still count from the root. Afterwards
    // the same place is offset (0, 0) in the frame: with x = 300 and y = 200 the window stands at
    // (300, 200) before and after.
    XMoveWindow(m_display, window, x, y);
    XReparentWindow(m_display, window, m_frame, 0, 0);
    XSync(m_display, False);
}

ZeX11Frame::~ZeX11Frame()
{
    // Closing the connection also destroys the frame, which belongs to it. Destroying the frame
    // explicitly first would take the window inside along with it.
    if (m_display)
        XCloseDisplay(m_display);
}

bool ZeX11Frame::GetScreenPosition(int& x, int& y) const
{
    if (!m_display)
        return false;
    Window child = 0;
    return XTranslateCoordinates(m_display, static_cast<Window>(m_window), DefaultRootWindow(m_display), 0, 0, &x, &y,
                                 &child) != 0;
}

bool ZeX11MarkDropAware(unsigned long windowId)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the value
    // must be a long.
    const long version = 5;
    XChangeProperty(display, static_cast<Window>(windowId), XInternAtom(display, "XdndAware", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool ZeX11IsDropAware(unsigned long windowId)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // A missing property still yields Success, with type None, so type and count are checked too.
    // The version number itself is not compared.
    const bool aware =
        XGetWindowProperty(display, static_cast<Window>(windowId), XInternAtom(display, "XdndAware", False), 0, 1,
                           False, XA_ATOM, &type, &format, &count, &left, &data) == Success &&
        type == XA_ATOM && count == 1;
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return aware;
}

bool ZeX11SetRootText(const char* property, const char* text)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom name = XInternAtom(display, property, False);
    // The length leaves out the terminating null: "abc" is stored as 3 bytes.
    XChangeProperty(display, DefaultRootWindow(display), name, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool ZeX11GetRootText(const char* property, std::string& text)
{
    text.clear();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // With True the atom is looked up but not created; a name the server does not know gives None,
    // and the text stays empty while the result is still true.
    const Atom name = XInternAtom(display, property, True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // The length 1024 counts 32-bit units, so at most 4096 bytes are read.
    if (name != None &&
        XGetWindowProperty(display, DefaultRootWindow(display), name, 0, 1024, False, XA_STRING, &type, &format, &count,
                           &left, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return true;
}

// Exists only while the redirection is held, so a null m_state means inactive in every method.
struct ZeX11LateWindowManager::State
{
    Display* display = nullptr;
    // Kept in order of arrival, the oldest in front; its size equals received minus answered.
    std::deque<XConfigureRequestEvent> waiting;
    int received = 0;
    int answered = 0;
};

namespace
{
// A global, because an Xlib error handler gets no pointer of the caller's.
bool g_redirectRefused = false;

// Returning from here lets the program go on, whereas Xlib's default handler ends the process.
int NoteRedirectRefused(Display*, XErrorEvent* e)
{
    if (e->error_code == BadAccess)
        g_redirectRefused = true;
    return 0;
}
} // namespace

ZeX11LateWindowManager::ZeX11LateWindowManager()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // Only one client may redirect the root window's configuration: another window manager refuses
    // it with BadAccess.
    g_redirectRefused = false;
    XErrorHandler previous = XSetErrorHandler(NoteRedirectRefused);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    // Errors arrive asynchronously, so a refusal must be fetched before the previous handler is
    // put back; otherwise that handler would get it and the flag would stay false.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (g_redirectRefused)
    {
        XCloseDisplay(display);
        return;
    }
    m_state = new State;
    m_state->display = display;
}

ZeX11LateWindowManager::~ZeX11LateWindowManager()
{
    if (!m_state)
        return;
    // Closing the connection gives up the redirection; requests still waiting are dropped
    // unanswered.
    XCloseDisplay(m_state->display);
    delete m_state;
}

int ZeX11LateWindowManager::Collect()
{
    if (!m_state)
        return 0;
    Display* display = m_state->display;
    // Brings in the events the server has already sent, so that the loop sees them and ends
    // without blocking once the queue is empty.
    XSync(display, False);
    while (XPending(display) > 0)
    {
        XEvent e{};
        XNextEvent(display, &e);
        // The redirection also holds back mapping, so windows would stay invisible unless
        // MapRequest were carried out here.
        if (e.type == ConfigureRequest)
        {
            m_state->waiting.push_back(e.xconfigurerequest);
            ++m_state->received;
        }
        else if (e.type == MapRequest)
            XMapWindow(display, e.xmaprequest.window);
    }
    XSync(display, False);
    return static_cast<int>(m_state->waiting.size());
}

bool ZeX11LateWindowManager::AnswerOldest()
{
    if (!m_state || m_state->waiting.empty())
        return false;
    const XConfigureRequestEvent r = m_state->waiting.front();
    m_state->waiting.pop_front();
    ++m_state->answered;
    XWindowChanges changes{};
    changes.x = r.x;
    changes.y = r.y;
    changes.width = r.width;
    changes.height = r.height;
    changes.border_width = r.border_width;
    changes.sibling = r.above;
    changes.stack_mode = r.detail;
    // The mask names the fields the client asked for: a request for width and height alone leaves
    // the position as it is. The holder of the redirection is not redirected itself, so this takes
    // effect directly.
    XConfigureWindow(m_state->display, r.window, static_cast<unsigned int>(r.value_mask), &changes);
    XSync(m_state->display, False);
    return true;
}

// Counts from the start and does not fall: after three requests collected and one answered,
// Received() is 3, Answered() is 1 and two wait.
int ZeX11LateWindowManager::Received() const noexcept
{
    return m_state ? m_state->received : 0;
}

int ZeX11LateWindowManager::Answered() const noexcept
{
    return m_state ? m_state->answered : 0;
}
