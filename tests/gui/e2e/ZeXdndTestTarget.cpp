#include "tests/gui/e2e/ZeXdndTestTarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

struct ZeXdndTestTarget::Atoms
{
    Atom aware, proxy, enter, position, status, leave, drop, finished, selection, actionCopy, uriList, property;
};

namespace
{
Display* D(void* d)
{
    return static_cast<Display*>(d);
}
} // namespace

ZeXdndTestTarget::ZeXdndTestTarget(int x, int y, int width, int height, Answer answer, bool throughProxy)
    : m_answer(answer)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    m_display = d;
    m_atoms = new Atoms{XInternAtom(d, "XdndAware", False),     XInternAtom(d, "XdndProxy", False),
                        XInternAtom(d, "XdndEnter", False),     XInternAtom(d, "XdndPosition", False),
                        XInternAtom(d, "XdndStatus", False),    XInternAtom(d, "XdndLeave", False),
                        XInternAtom(d, "XdndDrop", False),      XInternAtom(d, "XdndFinished", False),
                        XInternAtom(d, "XdndSelection", False), XInternAtom(d, "XdndActionCopy", False),
                        XInternAtom(d, "text/uri-list", False), XInternAtom(d, "ZE_TEST_DROP", False)};
    const Window root = DefaultRootWindow(d);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
    m_window =
        XCreateWindow(d, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    const long version = 5;
    Window aware = m_window;
    if (throughProxy)
    {
        m_proxy = XCreateWindow(d, root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, &attributes);
        aware = m_proxy;
        for (Window w : {m_window, m_proxy})
            XChangeProperty(d, w, m_atoms->proxy, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&m_proxy), 1);
    }
    XChangeProperty(d, aware, m_atoms->aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XMapRaised(d, m_window);
    XSync(d, False);
}

ZeXdndTestTarget::~ZeXdndTestTarget()
{
    if (m_display)
        XCloseDisplay(D(m_display));
    delete m_atoms;
}

void ZeXdndTestTarget::Send(unsigned long type, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = m_source;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(m_window);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(D(m_display), m_source, False, NoEventMask, &e);
    XFlush(D(m_display));
}

void ZeXdndTestTarget::Pump()
{
    if (!m_display)
        return;
    Display* d = D(m_display);
    const Atoms& a = *m_atoms;
    while (XPending(d) > 0)
    {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionNotify && e.xselection.property == a.property)
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, m_window, a.property, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count,
                                   &after, &data) == Success &&
                data && type == a.uriList && format == 8)
                received.assign(reinterpret_cast<const char*>(data), count);
            if (data)
                XFree(data);
            Send(a.finished, received.empty() ? 0 : 1, received.empty() ? None : static_cast<long>(a.actionCopy), 0, 0);
            finished = true;
            continue;
        }
        if (e.type != ClientMessage)
            continue;
        const XClientMessageEvent& m = e.xclient;
        if (m.message_type != a.enter && m.message_type != a.position && m.message_type != a.leave &&
            m.message_type != a.drop)
            continue;
        if (m.window != m_window)
            namedTheWindow = false;
        m_source = static_cast<Window>(m.data.l[0]);
        if (m.message_type == a.enter)
        {
            messages.push_back("enter");
            version = m.data.l[1] >> 24;
            for (int i = 2; i <= 4; ++i)
                if (m.data.l[i] != None)
                    if (char* name = XGetAtomName(d, static_cast<Atom>(m.data.l[i])))
                    {
                        offeredTypes.emplace_back(name);
                        XFree(name);
                    }
        }
        else if (m.message_type == a.position)
        {
            messages.push_back("position");
            const bool accept = m_answer != Answer::Refuse;
            Send(a.status, accept ? 1 : 0, 0, 0, accept ? static_cast<long>(a.actionCopy) : None);
        }
        else if (m.message_type == a.leave)
            messages.push_back("leave");
        else
        {
            messages.push_back("drop");
            if (m_answer == Answer::NeverFinish)
                continue;
            XConvertSelection(d, a.selection, a.uriList, a.property, m_window, static_cast<Time>(m.data.l[2]));
            XFlush(d);
        }
    }
}
