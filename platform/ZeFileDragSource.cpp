// ZeFileDragSource: the XDND drag source, on an X connection of its own.
//
// [SECTION] The file's URI
// [SECTION] Connection and atoms
// [SECTION] Targets under the pointer
// [SECTION] The drag session
// [SECTION] Run
#include "platform/ZeFileDragSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <poll.h>

// [SECTION] The file's URI

std::string ZeFileDragSource::MakeUriList(const std::string& absolutePathUtf8)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + absolutePathUtf8.size() * 3 + 2);
    for (const char c : absolutePathUtf8)
    {
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~' || b == '/';
        if (unreserved)
            uri += c;
        else
        {
            uri += '%';
            uri += kHex[b >> 4];
            uri += kHex[b & 15];
        }
    }
    uri += "\r\n";
    return uri;
}

namespace
{
// [SECTION] Connection and atoms

constexpr long kProtocolVersion = 5;
// The oldest version whose messages carry what this source sends and reads.
constexpr long kOldestVersion = 3;
// How often the program's own messages run while nothing comes on the drag's connection.
constexpr int kPumpPeriodMs = 10;

using Clock = std::chrono::steady_clock;

struct Atoms
{
    Atom aware, proxy, enter, position, status, leave, drop, finished, selection, actionCopy, uriList, targets;

    explicit Atoms(Display* d)
    {
        const char* names[] = {"XdndAware",     "XdndProxy",      "XdndEnter",     "XdndPosition",
                               "XdndStatus",    "XdndLeave",      "XdndDrop",      "XdndFinished",
                               "XdndSelection", "XdndActionCopy", "text/uri-list", "TARGETS"};
        Atom got[12] = {};
        XInternAtoms(d, const_cast<char**>(names), 12, False, got);
        aware = got[0];
        proxy = got[1];
        enter = got[2];
        position = got[3];
        status = got[4];
        leave = got[5];
        drop = got[6];
        finished = got[7];
        selection = got[8];
        actionCopy = got[9];
        uriList = got[10];
        targets = got[11];
    }
};

// Errors on the drag's connection (a target window destroyed in the middle of the drag, a
// property read from a window that is gone) are expected and ignored; those of the program's own
// connections still go to the handler that was installed before the drag.
Display* g_dragDisplay = nullptr;
XErrorHandler g_outerErrorHandler = nullptr;

int OnDragError(Display* d, XErrorEvent* error)
{
    if (d == g_dragDisplay)
        return 0;
    return g_outerErrorHandler ? g_outerErrorHandler(d, error) : 0;
}

// Xlib ends the process after a broken connection unless this handler returns; the drag then ends.
void ReturnFromBrokenConnection(Display*, void* broken)
{
    *static_cast<bool*>(broken) = true;
}

// [SECTION] Targets under the pointer

// The one 32-bit item of a window's property of the type, or 0.
unsigned long ReadCardinal(Display* d, Window w, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(d, w, property, 0, 1, False, type, &actualType, &format, &count, &after, &data) == Success &&
        data && actualType == type && format == 32 && count >= 1)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return value;
}

struct Target
{
    // The window under the pointer that takes drops (named in every message), the window the
    // messages go to (itself or its proxy) and the protocol version both sides speak.
    Window window = None;
    Window deliverTo = None;
    long version = 0;
};

// Whether the window takes drops: through a proxy whose own XdndProxy names itself (a stale
// property naming any other window is ignored), or by itself; XdndAware holds the version.
bool TakesDrops(Display* d, const Atoms& a, Window w, Target& found)
{
    Window deliverTo = w;
    if (const Window proxy = ReadCardinal(d, w, a.proxy, XA_WINDOW); proxy != None)
        if (ReadCardinal(d, proxy, a.proxy, XA_WINDOW) == proxy)
            deliverTo = proxy;
    const long version = static_cast<long>(ReadCardinal(d, deliverTo, a.aware, XA_ATOM));
    if (version < kOldestVersion)
        return false;
    found.window = w;
    found.deliverTo = deliverTo;
    found.version = std::min(version, kProtocolVersion);
    return true;
}

// The top-most window at the root point that takes drops: from the root down through the mapped
// windows that hold the point (a window manager's frame, then the program's window in it), the
// first that takes them.
Target FindTarget(Display* d, const Atoms& a, Window root, int x, int y)
{
    Target found;
    Window w = root;
    for (int depth = 0; depth < 64 && w != None; ++depth)
    {
        if (TakesDrops(d, a, w, found))
            return found;
        Window child = None;
        int childX = 0;
        int childY = 0;
        if (!XTranslateCoordinates(d, root, w, x, y, &childX, &childY, &child))
            break;
        w = child;
    }
    return Target{};
}

// [SECTION] The drag session

class Session
{
public:
    Session(Display* d, const std::string& data, const ZeFileDragSource::Options& options)
        : m_d(d)
        , m_a(d)
        , m_root(DefaultRootWindow(d))
        , m_data(data)
        , m_options(options)
    {
        XSetIOErrorExitHandler(m_d, &ReturnFromBrokenConnection, &m_broken);
        XSetWindowAttributes attributes{};
        m_source =
            XCreateWindow(m_d, m_root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, &attributes);
        m_acceptCursor = XCreateFontCursor(m_d, XC_hand2);
        m_refuseCursor = XCreateFontCursor(m_d, XC_circle);
    }
    ~Session()
    {
        Ungrab();
        if (!m_broken)
        {
            XFreeCursor(m_d, m_acceptCursor);
            XFreeCursor(m_d, m_refuseCursor);
            XDestroyWindow(m_d, m_source);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ZeFileDragOutcome Drag();

private:
    enum class Phase
    {
        Dragging,
        Released,
        Cancelled
    };

    bool Grab();
    void Ungrab() noexcept;
    void Send(Atom type, long l1, long l2, long l3, long l4);
    void MoveTo(int x, int y, Time time);
    void SendPosition();
    void ShowCursor();
    void HandleEvent(const XEvent& e);
    void OnStatus(const XClientMessageEvent& m);
    void AnswerRequest(const XSelectionRequestEvent& request);
    /// Handles what arrives and runs the program's messages until done() or the deadline; false
    /// when the deadline passed first (or the connection broke).
    template <class Done> bool WaitFor(Done done, Clock::time_point deadline);

    Display* m_d;
    Atoms m_a;
    Window m_root;
    Window m_source = None;
    Cursor m_acceptCursor = None;
    Cursor m_refuseCursor = None;
    const std::string& m_data;
    const ZeFileDragSource::Options& m_options;
    bool m_broken = false;
    bool m_pointerGrabbed = false;
    bool m_keyboardGrabbed = false;

    Phase m_phase = Phase::Dragging;
    Target m_target;
    // The pointer's last root position and event time.
    int m_x = 0;
    int m_y = 0;
    Time m_time = CurrentTime;
    // Only one position waits for its status at a time; moves meanwhile are sent when it comes.
    bool m_statusPending = false;
    bool m_movedMeanwhile = false;
    bool m_accepted = false;
    bool m_cursorAccepts = false;
    bool m_finished = false;
    bool m_finishedAccepted = false;
};

bool Session::Grab()
{
    // The pointer and keyboard are taken on the root (always viewable) with the drag's own
    // connection, so that every motion, the release and Escape come here and nowhere else.
    constexpr unsigned kMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    m_pointerGrabbed = XGrabPointer(m_d, m_root, False, kMask, GrabModeAsync, GrabModeAsync, None, m_refuseCursor,
                                    CurrentTime) == GrabSuccess;
    if (!m_pointerGrabbed)
        return false;
    // Without the keyboard (another client holds it) the drag still works; only Escape is lost.
    m_keyboardGrabbed = XGrabKeyboard(m_d, m_root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    return true;
}

void Session::Ungrab() noexcept
{
    if (m_broken)
        return;
    if (m_pointerGrabbed)
        XUngrabPointer(m_d, CurrentTime);
    if (m_keyboardGrabbed)
        XUngrabKeyboard(m_d, CurrentTime);
    if (m_pointerGrabbed || m_keyboardGrabbed)
        XFlush(m_d);
    m_pointerGrabbed = false;
    m_keyboardGrabbed = false;
}

void Session::Send(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = m_d;
    e.xclient.window = m_target.window;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(m_source);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(m_d, m_target.deliverTo, False, NoEventMask, &e);
    XFlush(m_d);
}

void Session::SendPosition()
{
    Send(m_a.position, 0, (static_cast<long>(m_x) << 16) | (m_y & 0xFFFF), static_cast<long>(m_time),
         static_cast<long>(m_a.actionCopy));
    m_statusPending = true;
    m_movedMeanwhile = false;
}

void Session::ShowCursor()
{
    const bool accepts = m_target.window != None && m_accepted;
    if (accepts == m_cursorAccepts || !m_pointerGrabbed)
        return;
    m_cursorAccepts = accepts;
    XChangeActivePointerGrab(m_d, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                             accepts ? m_acceptCursor : m_refuseCursor, CurrentTime);
}

void Session::MoveTo(int x, int y, Time time)
{
    m_x = x;
    m_y = y;
    if (time != CurrentTime)
        m_time = time;
    const Target now = FindTarget(m_d, m_a, m_root, x, y);
    if (now.window != m_target.window)
    {
        if (m_target.window != None)
            Send(m_a.leave, 0, 0, 0, 0);
        m_target = now;
        m_statusPending = false;
        m_accepted = false;
        if (m_target.window != None)
        {
            // One type: the file as a URI list (three fit in the message itself).
            Send(m_a.enter, m_target.version << 24, static_cast<long>(m_a.uriList), 0, 0);
            SendPosition();
        }
        ShowCursor();
    }
    else if (m_target.window != None)
    {
        if (m_statusPending)
            m_movedMeanwhile = true;
        else
            SendPosition();
    }
}

void Session::OnStatus(const XClientMessageEvent& m)
{
    if (m_target.window == None || static_cast<Window>(m.data.l[0]) != m_target.window)
        return;
    m_statusPending = false;
    // From version 2 on, the target names the action it takes; only a copy is offered.
    const Atom action = static_cast<Atom>(m.data.l[4]);
    m_accepted = (m.data.l[1] & 1) != 0 && (m_target.version < 2 || action == m_a.actionCopy || action == None);
    ShowCursor();
    if (m_movedMeanwhile && m_phase == Phase::Dragging)
        SendPosition();
}

void Session::AnswerRequest(const XSelectionRequestEvent& request)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = m_d;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None; // refused unless answered below
    // Old clients name no property: the target's name stands for it.
    const Atom property = request.property != None ? request.property : request.target;
    // The data must fit one request; a path never comes near that.
    const long maxRequestBytes = std::max(XExtendedMaxRequestSize(m_d), XMaxRequestSize(m_d)) * 4 - 64;
    if (request.selection == m_a.selection && request.owner == m_source)
    {
        if (request.target == m_a.uriList && !m_data.empty() && static_cast<long>(m_data.size()) < maxRequestBytes)
        {
            XChangeProperty(m_d, request.requestor, property, m_a.uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(m_data.data()), static_cast<int>(m_data.size()));
            reply.xselection.property = property;
        }
        else if (request.target == m_a.targets)
        {
            const Atom offered[] = {m_a.targets, m_a.uriList};
            XChangeProperty(m_d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            reply.xselection.property = property;
        }
    }
    XSendEvent(m_d, request.requestor, False, NoEventMask, &reply);
    XFlush(m_d);
}

void Session::HandleEvent(const XEvent& e)
{
    switch (e.type)
    {
    case MotionNotify:
        if (m_phase == Phase::Dragging)
            MoveTo(e.xmotion.x_root, e.xmotion.y_root, e.xmotion.time);
        break;
    case ButtonRelease:
    {
        if (m_phase != Phase::Dragging)
            break;
        // The state is the one before the release: the drop comes when no button is held any more.
        const unsigned released =
            e.xbutton.button >= 1 && e.xbutton.button <= 5 ? Button1Mask << (e.xbutton.button - 1) : 0u;
        const unsigned held = e.xbutton.state & ~released & (Button1Mask | Button2Mask | Button3Mask);
        if (held == 0)
        {
            MoveTo(e.xbutton.x_root, e.xbutton.y_root, e.xbutton.time);
            m_phase = Phase::Released;
        }
        break;
    }
    case KeyPress:
        if (m_phase == Phase::Dragging && XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0) == XK_Escape)
            m_phase = Phase::Cancelled;
        break;
    case ClientMessage:
        if (e.xclient.message_type == m_a.status)
            OnStatus(e.xclient);
        else if (e.xclient.message_type == m_a.finished && m_target.window != None &&
                 static_cast<Window>(e.xclient.data.l[0]) == m_target.window)
        {
            m_finished = true;
            // Before version 5 the message says nothing about success.
            m_finishedAccepted = m_target.version < 5 || (e.xclient.data.l[1] & 1) != 0;
        }
        break;
    case SelectionRequest: AnswerRequest(e.xselectionrequest); break;
    default: break;
    }
}

template <class Done> bool Session::WaitFor(Done done, Clock::time_point deadline)
{
    const int fd = ConnectionNumber(m_d);
    while (!m_broken)
    {
        while (!m_broken && XPending(m_d) > 0)
        {
            XEvent e;
            XNextEvent(m_d, &e);
            HandleEvent(e);
        }
        if (done())
            return true;
        if (m_broken || Clock::now() >= deadline)
            return false;
        if (m_options.pump)
            m_options.pump();
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, kPumpPeriodMs) > 0 && (wait.revents & (POLLERR | POLLHUP)) != 0)
        {
            // XPending notices the broken connection and the exit handler records it.
            XPending(m_d);
            m_broken = true;
        }
    }
    return false;
}

ZeFileDragOutcome Session::Drag()
{
    if (!Grab())
        return ZeFileDragOutcome::Cancelled;
    XSetSelectionOwner(m_d, m_a.selection, m_source, CurrentTime);
    Window rootReturn = None;
    Window child = None;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    XQueryPointer(m_d, m_root, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask);
    MoveTo(x, y, CurrentTime);
    // Let go already (the release came before the grab): the drop is decided at once.
    if ((mask & (Button1Mask | Button2Mask | Button3Mask)) == 0)
        m_phase = Phase::Released;

    // The drag itself has no time limit: it lasts as long as the button is held.
    WaitFor([this] { return m_phase != Phase::Dragging; }, Clock::time_point::max());
    Ungrab();
    if (m_broken)
        return ZeFileDragOutcome::Cancelled;
    if (m_phase == Phase::Cancelled)
    {
        if (m_target.window != None)
            Send(m_a.leave, 0, 0, 0, 0);
        return ZeFileDragOutcome::Cancelled;
    }
    if (m_target.window == None)
        return ZeFileDragOutcome::Refused;
    // Released over a target: its answer to the last position decides.
    const auto wait = std::chrono::milliseconds(std::max(m_options.answerWaitMs, 0));
    if (m_statusPending || m_movedMeanwhile)
    {
        if (!m_statusPending)
            SendPosition();
        WaitFor([this] { return !m_statusPending; }, Clock::now() + wait);
    }
    if (m_statusPending || !m_accepted)
    {
        Send(m_a.leave, 0, 0, 0, 0);
        return ZeFileDragOutcome::Refused;
    }
    Send(m_a.drop, 0, static_cast<long>(m_time), 0, 0);
    if (!WaitFor([this] { return m_finished; }, Clock::now() + wait))
        return m_broken ? ZeFileDragOutcome::Cancelled : ZeFileDragOutcome::Unanswered;
    return m_finishedAccepted ? ZeFileDragOutcome::Dropped : ZeFileDragOutcome::Refused;
}
} // namespace

// [SECTION] Run

ZeFileDragOutcome ZeFileDragSource::Run(const std::string& pathUtf8, const Options& options)
{
    static bool s_running = false;
    if (s_running)
        return ZeFileDragOutcome::Cancelled;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return ZeFileDragOutcome::NoDisplay;
    struct Scope
    {
        Display* d;
        explicit Scope(Display* display)
            : d(display)
        {
            s_running = true;
            g_dragDisplay = d;
            g_outerErrorHandler = XSetErrorHandler(&OnDragError);
        }
        ~Scope()
        {
            XCloseDisplay(d);
            XSetErrorHandler(g_outerErrorHandler);
            g_outerErrorHandler = nullptr;
            g_dragDisplay = nullptr;
            s_running = false;
        }
    } scope(d);
    const std::string data = MakeUriList(pathUtf8);
    Session session(d, data, options);
    return session.Drag();
}
