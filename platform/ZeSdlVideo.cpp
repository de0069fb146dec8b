// ZeSdlVideo: SDL2 windows and events turned into the framework's queue messages.
//
// [SECTION] The library
// [SECTION] Window state and echoes
// [SECTION] Display loss and signals
// [SECTION] Translation of events
// [SECTION] Start and end
// [SECTION] Windows
// [SECTION] Presenting and the pointer
// [SECTION] Cursors, scale and clipboard
// [SECTION] Event pump and screen
#include "platform/ZeSdlVideo.h"

#include "platform/ZeCrashGuard.h"
#include "platform/ZeFocusTracker.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeSdlEntryPoints.inl"
#include "platform/ZeSdlGL.h"
#include "platform/ZeWindowMessages.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <unordered_map>
#include <vector>

// [SECTION] The library

const ZeSdlEntryPoints& ZeSdl() noexcept
{
    static const ZeSdlEntryPoints s_sdl = []
    {
        ZeSdlEntryPoints sdl;
        // Lazy binding: of the library's own imports only those that its calls reach are looked up.
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!library)
        {
            const char* why = dlerror();
            sdl.failure = why ? why : "libSDL2-2.0.so.0 cannot be loaded";
            return sdl;
        }
        const auto bind = [&](auto& entry, const char* name)
        {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
            if (!entry && sdl.failure.empty())
                sdl.failure = std::string("libSDL2-2.0.so.0 has no ") + name;
        };
#define ZE_SDL_BIND(name) bind(sdl.name, #name);
        ZE_SDL_ENTRY_POINTS(ZE_SDL_BIND)
#undef ZE_SDL_BIND
        bind(sdl.SDL_GetWindowWMInfo, "SDL_GetWindowWMInfo");
        return sdl;
    }();
    return s_sdl;
}

namespace
{
bool g_initialized = false;
// The DPI the desktop asks programs to draw at ("Xft.dpi"), read when the video system starts and
// again whenever the desktop publishes its resources anew; 0 when the desktop sets none.
double g_desktopDpi = 0.0;
// Set by Xlib's I/O error handler: the display connection is gone for good.
std::atomic<bool> g_displayLost{false};
// The last termination signal caught (0: none).
volatile std::sig_atomic_t g_terminationSignal = 0;
// Whether Xlib was told to return from a broken connection instead of ending the process.
Display* g_exitHandlerDisplay = nullptr;
uint32_t g_wakeEvent = 0;
std::unordered_map<uint32_t, uintptr_t> g_handles;      // SDL window id -> queue handle
std::unordered_map<unsigned long, uint32_t> g_xWindows; // X window id -> SDL window id
// Windows whose X window was destroyed by another client (with the host window holding them).
std::set<uint32_t> g_gone;
// Windows inside a foreign window. X tells a child nothing when its ancestors move, so every
// foreign window between it and the root is watched: a move of the top-level window holding it, and
// a move or reparenting among the children of any of them, becomes the window's move message.
struct Embedding
{
    // The foreign ancestors watched, from the host's window up to the top-level one (the child of
    // the root); empty when the tree cannot be read.
    std::vector<Window> watched;
    int32_t x = INT32_MIN; // the screen position last reported
    int32_t y = INT32_MIN;
};
std::unordered_map<uint32_t, Embedding> g_parented;
// Foreign windows watched, with the number of our windows below each.
std::unordered_map<Window, int32_t> g_watched;
// Windows that take files dragged from other programs. SDL would make every window a drop target
// and accept whatever is dropped on it; the framework decides per window.
std::set<uint32_t> g_dropTargets;
// The WM_TRANSIENT_FOR each window had before it was first given an owner (SDL marks a tool window
// transient for the root), restored when it has no owner any more.
std::unordered_map<uint32_t, Window> g_ownTransientFor;
Atom g_xdndAware = None;
constexpr long kXdndVersion = 5;
// While set, X protocol errors are recorded in g_trappedError instead of logged: a request whose
// failure the caller handles (a foreign window id may name no window).
bool g_trapErrors = false;
int g_trappedError = 0;

// SDL does not say which window takes the focus when one loses it.
ZeFocusTracker g_focus;
// Windows the system asked to show again since their last presentation.
std::set<uint32_t> g_exposed;
SDL_Cursor* g_systemCursors[SDL_NUM_SYSTEM_CURSORS] = {};
SDL_Cursor* g_colorCursor = nullptr;

// [SECTION] Window state and echoes

// Sizes and positions the program asked for, per window, for a short while: the system reports
// each of them back, often after later requests were made (dragging a resize grip asks many times a
// second). Such a late report is no news; taken for one, it would set the window back to an old
// size, whose request would be reported late again, without end.
struct Requested
{
    int32_t a;
    int32_t b;
    uint64_t time;
};
constexpr uint64_t kEchoWindowMs = 2000;
constexpr size_t kMaxRequested = 256;
// A place or size asked of a top-level window that the server did not have right after the
// request (a window manager carries such requests out when it gets to them): where the window is
// going, for a short while, or until the server has it there.
struct Outstanding
{
    bool waiting = false;
    int32_t a = 0;
    int32_t b = 0;
    uint64_t time = 0;
};
struct Geometry
{
    std::vector<Requested> sizes;
    std::vector<Requested> positions;
    int32_t limits[4] = {-1, -1, -1, -1};
    Outstanding move;
    Outstanding resize;
};
std::unordered_map<uint32_t, Geometry> g_geometry;

void Remember(std::vector<Requested>& list, int32_t a, int32_t b)
{
    const uint64_t now = ZeSdl().SDL_GetTicks64();
    std::erase_if(list, [now](const Requested& r) { return now - r.time > kEchoWindowMs; });
    if (list.size() >= kMaxRequested)
        list.erase(list.begin());
    list.push_back({a, b, now});
}

// Whether a reported size or position is one the program asked for lately.
bool IsEcho(std::vector<Requested>& list, int32_t a, int32_t b)
{
    const uint64_t now = ZeSdl().SDL_GetTicks64();
    std::erase_if(list, [now](const Requested& r) { return now - r.time > kEchoWindowMs; });
    for (const Requested& r : list)
        if (r.a == a && r.b == b)
            return true;
    return false;
}

// Notes a request right after it went out, with what the server has now.
void NoteOutstanding(Outstanding& o, int32_t a, int32_t b, int32_t serverA, int32_t serverB)
{
    o = Outstanding{a != serverA || b != serverB, a, b, ZeSdl().SDL_GetTicks64()};
}

// What the server has (a, b), or the outstanding request while it still waits.
void ApplyOutstanding(Outstanding& o, int32_t& a, int32_t& b)
{
    if (!o.waiting)
        return;
    if ((o.a == a && o.b == b) || ZeSdl().SDL_GetTicks64() - o.time > kEchoWindowMs)
    {
        o.waiting = false;
        return;
    }
    a = o.a;
    b = o.b;
}

// Files dropped on a window arrive one event each; they are collected until the drop completes.
constexpr size_t kMaxDroppedFiles = 4096;
std::vector<std::string> g_dropping;
std::unordered_map<uint64_t, std::vector<std::string>> g_drops;
uint64_t g_nextDrop = 1;
// Button releases put in SDL's queue after a drag out of the program (left, right, middle), whose
// button-up events the program does not get.
int32_t g_releasesAfterDrag[3] = {};

// [SECTION] Display loss and signals

// The process cannot take one more step on the display: every native call is skipped from now on,
// and the loops end through the queue. Should the orderly end not come (a native call hung), the
// watchdog ends the process so that it never outlives its display by more than a second.
int OnDisplayLost(Display*)
{
    if (!g_displayLost.exchange(true))
    {
        std::fputs("The connection to the X display was lost; the program ends.\n", stderr);
        std::fflush(stderr);
        std::thread(
            []
            {
                ZeCrashGuard::PrepareThread();
                std::this_thread::sleep_for(std::chrono::milliseconds(900));
                _exit(1);
            })
            .detach();
    }
    return 0;
}

// Xlib ends the process after the I/O error handler unless this handler returns; the calls that
// follow on the broken connection then return at once.
void ReturnFromDisplayLoss(Display*, void*)
{
}

// A protocol error (a request about a window that another client or the server destroyed, for
// example) is logged and the program goes on; Xlib's default handler would end the process.
int OnProtocolError(Display* display, XErrorEvent* error)
{
    if (g_trapErrors)
    {
        g_trappedError = error->error_code;
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error ignored: %s (request %u.%u, resource 0x%lx)\n", text,
                 static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code),
                 static_cast<unsigned long>(error->resourceid));
    std::fflush(stderr);
    return 0;
}

void OnTerminationSignal(int signal)
{
    g_terminationSignal = signal;
}

// SIGTERM and SIGINT (which SDL would turn into its quit event) and SIGHUP (the session ended)
// all ask the program to end the same way: every loop ends and the windows save their state.
void CatchTerminationSignals() noexcept
{
    struct sigaction action
    {
    };
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// The display of the SDL window, once, so that Xlib returns from a broken connection, and so that
// a change of the desktop's resources (a new scaling setting) is heard on the default screen's
// root window. The root's other selections of this connection are kept.
void WatchDisplayOf(SDL_Window* w) noexcept
{
    if (g_exitHandlerDisplay)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (ZeSdl().SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
    {
        Display* display = info.info.x11.display;
        g_exitHandlerDisplay = display;
        XSetIOErrorExitHandler(display, &ReturnFromDisplayLoss, nullptr);
        const Window root = DefaultRootWindow(display);
        XWindowAttributes attributes{};
        const long mask = XGetWindowAttributes(display, root, &attributes) ? attributes.your_event_mask : NoEventMask;
        XSelectInput(display, root, mask | PropertyChangeMask);
    }
}

// The root window's resources as they stand now (Xlib's own copy is the one it read when it
// connected); null when the root has none. Freed by the caller with XFree.
char* ReadRootResources(Display* display) noexcept
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The resources of a desktop are a few kilobytes; a megabyte is read at most.
    constexpr long kMaxLongs = 1 << 18;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, kMaxLongs, False, XA_STRING,
                           &type, &format, &items, &after, &data) != Success)
        return nullptr;
    if (data != nullptr && (type != XA_STRING || format != 8))
    {
        XFree(data);
        return nullptr;
    }
    return reinterpret_cast<char*>(data);
}

// "Xft.dpi" of the X resources the desktop published on the screen (GNOME and KDE set it from
// their scaling settings, xrdb from a user's file); 0 when there is none. Xlib reads the resources
// when it connects, so one short connection of its own finds them before SDL has a window.
double ReadDesktopDpi() noexcept
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0.0;
    const double dpi = ZeSdlVideo::XftDpiOf(XResourceManagerString(display));
    XCloseDisplay(display);
    return dpi;
}

// [SECTION] Translation of events

int DisplayAt(int32_t x, int32_t y) noexcept
{
    const int count = ZeSdl().SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect b;
        if (ZeSdl().SDL_GetDisplayBounds(i, &b) == 0 && x >= b.x && y >= b.y && x < b.x + b.w && y < b.y + b.h)
            return i;
    }
    return 0;
}

uintptr_t HandleOf(uint32_t windowId)
{
    const auto it = g_handles.find(windowId);
    return it == g_handles.end() ? 0 : it->second;
}

// Null as well once the display is lost, so that no call reaches the broken connection.
SDL_Window* WindowOf(uint32_t id) noexcept
{
    return id && !g_displayLost && !g_gone.contains(id) ? ZeSdl().SDL_GetWindowFromID(id) : nullptr;
}

struct XWindowOf
{
    Display* display = nullptr;
    Window window = 0;
};

XWindowOf X11Of(SDL_Window* w) noexcept
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!w || !ZeSdl().SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return {info.info.x11.display, info.info.x11.window};
}

// The window's place on the screen (its top-left corner translated to the root, inside a host's
// window too) and its size, as the server has them now.
bool ServerRect(SDL_Window* w, int32_t& x, int32_t& y, int32_t& width, int32_t& height) noexcept
{
    const XWindowOf self = X11Of(w);
    if (!self.window)
        return false;
    XWindowAttributes attributes{};
    Window child = 0;
    int rootX = 0, rootY = 0;
    if (!XGetWindowAttributes(self.display, self.window, &attributes) ||
        !XTranslateCoordinates(self.display, self.window, attributes.root, 0, 0, &rootX, &rootY, &child))
        return false;
    x = rootX;
    y = rootY;
    width = attributes.width;
    height = attributes.height;
    return true;
}

// Runs X requests whose errors the caller handles; answers the X error code (0: none). Errors of
// earlier requests still meet the usual handler first.
template <typename Requests> int WithTrappedErrors(Display* display, Requests requests) noexcept
{
    XSync(display, False);
    g_trapErrors = true;
    g_trappedError = 0;
    requests();
    XSync(display, False);
    g_trapErrors = false;
    return g_trappedError;
}

// Sets or removes the window's drag-and-drop awareness as the framework wants it.
void ApplyDropTarget(uint32_t id) noexcept
{
    const XWindowOf self = X11Of(WindowOf(id));
    if (!self.window)
        return;
    if (g_xdndAware == None)
        g_xdndAware = XInternAtom(self.display, "XdndAware", False);
    // A window inside a host's window may go with the host's at any moment.
    WithTrappedErrors(self.display,
                      [&]
                      {
                          if (g_dropTargets.contains(id))
                              XChangeProperty(self.display, self.window, g_xdndAware, XA_ATOM, 32, PropModeReplace,
                                              reinterpret_cast<const unsigned char*>(&kXdndVersion), 1);
                          else
                              XDeleteProperty(self.display, self.window, g_xdndAware);
                      });
}

// The desktop published new resources on the root window: a changed "Xft.dpi" is the desktop's
// new scale, and every window looks at its scale again (as when it is taken to another display).
void OnRootResourcesChanged(ZeMessageQueue& queue, Display* display) noexcept
{
    char* resources = ReadRootResources(display);
    const double dpi = ZeSdlVideo::XftDpiOf(resources);
    if (resources != nullptr)
        XFree(resources);
    if (dpi == g_desktopDpi)
        return;
    g_desktopDpi = dpi;
    for (const auto& [id, handle] : g_handles)
        queue.Post(handle, WM_DPICHANGED);
}

// A property changed: the root window's resources, or a window's drag-and-drop awareness. SDL
// sets or removes the awareness of all its windows whenever its drag-and-drop switch changes (and
// of each new window as it makes it): such a change is taken back.
void OnPropertyChanged(ZeMessageQueue& queue, const XPropertyEvent& e) noexcept
{
    if (e.atom == XA_RESOURCE_MANAGER && e.window == DefaultRootWindow(e.display))
    {
        OnRootResourcesChanged(queue, e.display);
        return;
    }
    if (g_xdndAware == None || e.atom != g_xdndAware)
        return;
    const auto it = g_xWindows.find(e.window);
    if (it == g_xWindows.end())
        return;
    if ((e.state == PropertyNewValue) != g_dropTargets.contains(it->second))
        ApplyDropTarget(it->second);
}

// Walks up from the X window to the child of the root that holds it (the window itself when it is
// one) and returns that, None when the tree cannot be read. Each ancestor passed, from the parent up
// to the top-level window, is added to `ancestors` when given (left empty when the walk fails).
Window WalkToTopLevel(Display* display, Window w, std::vector<Window>* ancestors)
{
    Window found = None;
    WithTrappedErrors(display,
                      [&]
                      {
                          for (int depth = 0; depth < 64; ++depth)
                          {
                              Window root = None;
                              Window parent = None;
                              Window* children = nullptr;
                              unsigned int count = 0;
                              if (!XQueryTree(display, w, &root, &parent, &children, &count))
                                  return;
                              if (children)
                                  XFree(children);
                              if (parent == None)
                                  return;
                              if (parent == root)
                              {
                                  found = w;
                                  return;
                              }
                              if (ancestors)
                                  ancestors->push_back(parent);
                              w = parent;
                          }
                      });
    if (found == None && ancestors)
        ancestors->clear();
    return found;
}

// Stops watching the ancestors of an embedded window; the last of our windows below one gives up
// its selection (a window gone meanwhile is no error).
void Unwatch(Embedding& embedding) noexcept
{
    std::vector<Window> watched;
    watched.swap(embedding.watched);
    Display* display = g_displayLost ? nullptr : g_exitHandlerDisplay;
    for (const Window w : watched)
    {
        const auto it = g_watched.find(w);
        if (it == g_watched.end() || --it->second > 0)
            continue;
        g_watched.erase(it);
        if (display)
            WithTrappedErrors(display, [&] { XSelectInput(display, w, NoEventMask); });
    }
}

// Watches the foreign windows that now hold the embedded window: the top-level one for its own
// moves, each of them for changes among its children (one of them moved or reparented). The
// program's own windows are left alone, since SDL owns what is selected on them.
void Watch(uint32_t id, Embedding& embedding)
{
    const XWindowOf self = X11Of(WindowOf(id));
    std::vector<Window> chain;
    const Window top = self.window ? WalkToTopLevel(self.display, self.window, &chain) : None;
    std::erase_if(chain, [](Window w) { return g_xWindows.contains(w); });
    if (chain == embedding.watched)
        return;
    Unwatch(embedding);
    embedding.watched = chain;
    for (const Window w : chain)
        if (++g_watched[w] == 1)
        {
            const long mask = w == top ? StructureNotifyMask | SubstructureNotifyMask : SubstructureNotifyMask;
            WithTrappedErrors(self.display, [&] { XSelectInput(self.display, w, mask); });
        }
}

// Posts the window's move message when its place on the screen changed since it was last told.
void ReportScreenPosition(ZeMessageQueue& queue, uint32_t id, Embedding& embedding)
{
    int32_t x = 0, y = 0;
    const auto h = g_handles.find(id);
    if (h == g_handles.end() || !ZeSdlVideo::GetScreenPosition(id, x, y) || (x == embedding.x && y == embedding.y))
        return;
    embedding.x = x;
    embedding.y = y;
    queue.Post(h->second, WM_MOVE, 0, ZeMakePointParam(x, y));
}

// Something happened to a watched window or among its children: a move or resize may have moved
// the windows below, a reparenting may have given them other ancestors, and a destroyed watched
// window is forgotten without a further request to it.
void OnWatchedWindowChanged(ZeMessageQueue& queue, const XEvent& e)
{
    if (e.type == DestroyNotify)
    {
        const Window gone = e.xdestroywindow.window;
        if (g_watched.erase(gone) != 0)
            for (auto& [id, embedding] : g_parented)
                std::erase(embedding.watched, gone);
        return;
    }
    // The window the event was selected on: the window itself, or the parent of the child that
    // changed.
    const Window watched = e.type == ReparentNotify ? e.xreparent.event : e.xconfigure.event;
    if (!g_watched.contains(watched))
        return;
    for (auto& [id, embedding] : g_parented)
    {
        if (std::find(embedding.watched.begin(), embedding.watched.end(), watched) == embedding.watched.end())
            continue;
        if (e.type == ReparentNotify)
            Watch(id, embedding);
        ReportScreenPosition(queue, id, embedding);
    }
}

// Another client destroyed one of the windows (a host destroying its window destroys ours inside
// it): the window takes no more calls, and the queue learns it is gone.
void OnXWindowDestroyed(ZeMessageQueue& queue, Display* display, unsigned long xWindow)
{
    const auto it = g_xWindows.find(xWindow);
    if (it == g_xWindows.end())
        return;
    const uint32_t id = it->second;
    g_xWindows.erase(it);
    g_gone.insert(id);
    // SDL still takes the window for shown, and hiding a shown window (as destroying it does first)
    // waits for the server's word that it was unmapped, which a destroyed window never sends. An
    // unmap report handed to SDL with the next events makes it take the window for hidden.
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = display;
    unmapped.xunmap.event = xWindow;
    unmapped.xunmap.window = xWindow;
    XPutBackEvent(display, &unmapped);
    if (const auto h = g_handles.find(id); h != g_handles.end())
        queue.Post(h->second, WM_DESTROY);
}

uint8_t ModifiersOf(uint16_t keyMods, uint32_t buttons) noexcept
{
    uint8_t m = 0;
    if (buttons & SDL_BUTTON_LMASK)
        m |= kModifierLeftButton;
    if (buttons & SDL_BUTTON_MMASK)
        m |= kModifierMiddleButton;
    if (buttons & SDL_BUTTON_RMASK)
        m |= kModifierRightButton;
    if (keyMods & KMOD_CTRL)
        m |= kModifierControl;
    if (keyMods & KMOD_ALT)
        m |= kModifierAlt;
    if (keyMods & KMOD_SHIFT)
        m |= kModifierShift;
    return m;
}

uint8_t CurrentModifiers() noexcept
{
    return ModifiersOf(static_cast<uint16_t>(ZeSdl().SDL_GetModState()), ZeSdl().SDL_GetMouseState(nullptr, nullptr));
}

int32_t VirtualKeyOf(SDL_Keycode key) noexcept
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    switch (key)
    {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    default: return 0;
    }
}

void PostUtf8Characters(ZeMessageQueue& queue, uintptr_t handle, const char* text)
{
    // UTF-8 to UTF-16 units, one WM_CHAR per unit; malformed bytes are skipped.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        uint32_t cp = 0;
        int extra = 0;
        if (*p < 0x80)
            cp = *p;
        else if ((*p & 0xE0) == 0xC0)
            cp = *p & 0x1F, extra = 1;
        else if ((*p & 0xF0) == 0xE0)
            cp = *p & 0x0F, extra = 2;
        else if ((*p & 0xF8) == 0xF0)
            cp = *p & 0x07, extra = 3;
        else
        {
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
        }
        if (!ok || cp > 0x10FFFF)
            continue;
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            queue.Post(handle, WM_CHAR, 0xD800 + (cp >> 10), 0);
            queue.Post(handle, WM_CHAR, 0xDC00 + (cp & 0x3FF), 0);
        }
        else
            queue.Post(handle, WM_CHAR, cp, 0);
    }
}

// A touch contact: its id in the low word, the window point from SDL's position relative to the
// window (0 to 1 across it).
void PostTouch(ZeMessageQueue& queue, const SDL_TouchFingerEvent& e)
{
    const uintptr_t h = HandleOf(e.windowID);
    SDL_Window* window = ZeSdl().SDL_GetWindowFromID(e.windowID);
    if (!h || !window)
        return;
    int32_t width = 0, height = 0;
    ZeSdl().SDL_GetWindowSize(window, &width, &height);
    const uint32_t message = e.type == SDL_FINGERDOWN ? WM_POINTERDOWN
                             : e.type == SDL_FINGERUP ? WM_POINTERUP
                                                      : WM_POINTERUPDATE;
    const uint32_t flags = kPointerFlagFirstButton | (e.type != SDL_FINGERUP ? kPointerFlagInContact : 0);
    // SDL's X11 layer gives the last pixel of a row as 1 (event x / (width - 1)); going back by the
    // same factor puts a finger on the pixel it touched, the right and bottom edges included.
    const auto x = static_cast<int32_t>(std::lround(e.x * std::max(width - 1, 0)));
    const auto y = static_cast<int32_t>(std::lround(e.y * std::max(height - 1, 0)));
    queue.Post(h, message, ZeMakePointerWParam(static_cast<uint16_t>(e.fingerId & 0xFFFF), flags),
               ZeMakePointParam(x, y));
}

// The X events SDL does not report itself.
void TranslateX11(ZeMessageQueue& queue, const XEvent& e)
{
    switch (e.type)
    {
    case DestroyNotify:
        OnXWindowDestroyed(queue, e.xdestroywindow.display, e.xdestroywindow.window);
        OnWatchedWindowChanged(queue, e);
        break;
    case ConfigureNotify:
    case ReparentNotify: OnWatchedWindowChanged(queue, e); break;
    case PropertyNotify: OnPropertyChanged(queue, e.xproperty); break;
    default: break;
    }
}

// SDL's place of a moved window can be wrong: a configure event made while the window was still a
// child of the root, read after a window manager put it into its frame, is translated through the
// frame, which counts the place twice (a window at 210,130 reported at 420,260). Where the server
// has the window now is what the window learns.
void OnWindowMoved(ZeMessageQueue& queue, uintptr_t h, const SDL_WindowEvent& e)
{
    int32_t x = e.data1;
    int32_t y = e.data2;
    ZeSdlVideo::GetScreenPosition(e.windowID, x, y);
    if (IsEcho(g_geometry[e.windowID].positions, x, y))
        return;
    queue.Post(h, WM_MOVE, 0, ZeMakePointParam(x, y));
}

void Translate(ZeMessageQueue& queue, const SDL_Event& e)
{
    switch (e.type)
    {
    case SDL_QUIT:
        // Asked to end from outside: every loop ends, and the windows save their state as they go.
        queue.RequestTermination(0);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: PostTouch(queue, e.tfinger); break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            break;
        if (uintptr_t h = HandleOf(e.motion.windowID))
            queue.Post(h, WM_MOUSEMOVE, ModifiersOf(static_cast<uint16_t>(ZeSdl().SDL_GetModState()), e.motion.state),
                       ZeMakePointParam(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        if (e.button.which == SDL_TOUCH_MOUSEID)
            break;
        const uintptr_t h = HandleOf(e.button.windowID);
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const int index = e.button.button == SDL_BUTTON_LEFT     ? 0
                          : e.button.button == SDL_BUTTON_RIGHT  ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                 : -1;
        if (index < 0)
            break;
        if (!down && g_releasesAfterDrag[index] > 0)
        {
            --g_releasesAfterDrag[index];
            break;
        }
        if (!h)
            break;
        // A window inside a host's window learns where it is on the screen before a press, so that
        // what the press opens (a menu) is placed there even after a move that nobody reported (the
        // ancestors could not be watched).
        if (const auto embedded = g_parented.find(e.button.windowID); down && embedded != g_parented.end())
            if (int32_t x = 0, y = 0; ZeSdlVideo::GetScreenPosition(e.button.windowID, x, y))
            {
                embedded->second.x = x;
                embedded->second.y = y;
                queue.Post(h, WM_MOVE, 0, ZeMakePointParam(x, y));
            }
        static constexpr uint32_t kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static constexpr uint32_t kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        static constexpr uint32_t kDouble[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
        const uint32_t message = !down ? kUp[index] : (e.button.clicks == 2 ? kDouble[index] : kDown[index]);
        queue.Post(h, message, CurrentModifiers(), ZeMakePointParam(e.button.x, e.button.y));
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        const uintptr_t h = HandleOf(e.wheel.windowID);
        if (!h || e.wheel.y == 0)
            break;
            // The pointer where the wheel turned, in the event's own window: the mouse state is that of
            // the window under the pointer now, which may be another one (a hint, a pop-up) or a later
            // position.
#if SDL_VERSION_ATLEAST(2, 26, 0)
        const int32_t x = e.wheel.mouseX;
        const int32_t y = e.wheel.mouseY;
#else
        int32_t x = 0, y = 0;
        ZeSdl().SDL_GetMouseState(&x, &y);
#endif
        const int32_t delta = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * kWheelDelta;
        const uint64_t wParam = (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16) | CurrentModifiers();
        queue.Post(h, WM_MOUSEWHEEL, wParam, ZeMakePointParam(x, y));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (uintptr_t h = HandleOf(e.key.windowID))
        {
            const int32_t vk = VirtualKeyOf(e.key.keysym.sym);
            if (vk == 0)
                break;
            const uint8_t mods = ModifiersOf(e.key.keysym.mod, ZeSdl().SDL_GetMouseState(nullptr, nullptr));
            queue.Post(h, e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, static_cast<uint64_t>(vk), mods);
        }
        break;
    case SDL_TEXTINPUT:
        if (uintptr_t h = HandleOf(e.text.windowID))
            PostUtf8Characters(queue, h, e.text.text);
        break;
    case SDL_SYSWMEVENT:
        if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11)
            TranslateX11(queue, e.syswm.msg->msg.x11.event);
        break;
    case SDL_DROPBEGIN: g_dropping.clear(); break;
    case SDL_DROPFILE:
        if (e.drop.file && g_dropping.size() < kMaxDroppedFiles)
            g_dropping.emplace_back(e.drop.file);
        ZeSdl().SDL_free(e.drop.file);
        break;
    case SDL_DROPTEXT: ZeSdl().SDL_free(e.drop.file); break;
    case SDL_DROPCOMPLETE:
        if (uintptr_t h = HandleOf(e.drop.windowID); h && !g_dropping.empty())
        {
            const uint64_t id = g_nextDrop++;
            g_drops[id] = std::move(g_dropping);
            queue.Post(h, WM_DROPFILES, id);
        }
        g_dropping.clear();
        break;
    case SDL_WINDOWEVENT:
    {
        const uintptr_t h = HandleOf(e.window.windowID);
        if (!h)
            break;
        switch (e.window.event)
        {
        case SDL_WINDOWEVENT_EXPOSED:
            g_exposed.insert(e.window.windowID);
            queue.Invalidate(h);
            break;
        case SDL_WINDOWEVENT_CLOSE: queue.Post(h, WM_CLOSE); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: g_focus.Gained(queue, h); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: g_focus.Lost(queue, h, ZeSdl().SDL_GetTicks64()); break;
        case SDL_WINDOWEVENT_LEAVE: queue.Post(h, WM_MOUSELEAVE); break;
        case SDL_WINDOWEVENT_MOVED: OnWindowMoved(queue, h, e.window); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (IsEcho(g_geometry[e.window.windowID].sizes, e.window.data1, e.window.data2))
                break;
            queue.Post(h, WM_SIZE, kSizeRestored,
                       static_cast<int64_t>((static_cast<uint32_t>(e.window.data2 & 0xFFFF) << 16) |
                                            static_cast<uint32_t>(e.window.data1 & 0xFFFF)));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED: queue.Post(h, WM_SIZE, kSizeMaximized); break;
        // Taken to another display, which may have another scale.
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: queue.Post(h, WM_DPICHANGED); break;
        default: break;
        }
        break;
    }
    default: break;
    }
}
} // namespace

// [SECTION] Start and end

namespace
{
/// While it lives, a process without a session bus says so to libdbus. SDL's input-method and
/// screen-saver support ask for the session bus while the video subsystem starts, and libdbus
/// answers a process that has none by starting a bus daemon ("dbus-launch --autolaunch") and
/// waiting for it: hundreds of milliseconds on the first start on a display (later starts find
/// that bus through the display). A bus started so carries no input method or screen saver, so
/// SDL goes without it as it would without libdbus. A process with a session bus (named by
/// DBUS_SESSION_BUS_ADDRESS, or the user's bus socket in XDG_RUNTIME_DIR) is left alone, and the
/// environment is as it was afterwards, for the programs this one starts.
class NoSessionBusLaunch
{
public:
    NoSessionBusLaunch()
    {
        const char* address = std::getenv(kVariable);
        if (address && *address)
            return;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat info;
        if (runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            return;
        m_set = setenv(kVariable, kDisabled, 1) == 0;
    }
    ~NoSessionBusLaunch()
    {
        const char* address = std::getenv(kVariable);
        if (m_set && address && std::strcmp(address, kDisabled) == 0)
            unsetenv(kVariable);
    }
    NoSessionBusLaunch(const NoSessionBusLaunch&) = delete;
    NoSessionBusLaunch& operator=(const NoSessionBusLaunch&) = delete;

private:
    static constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
    // libdbus's address for "there is no session bus".
    static constexpr const char* kDisabled = "disabled:";
    bool m_set = false;
};
} // namespace

bool ZeSdlVideo::Initialize(std::string& error)
{
    if (g_initialized)
        return true;
    if (!ZeSdl().failure.empty())
    {
        error = ZeSdl().failure;
        return false;
    }
    // X11 is chosen in code: it runs on X11 displays and under XWayland alike.
    ZeSdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ZeSdl().SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    ZeSdl().SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Closing the last window is the framework's decision (a window may refuse to close); only a
    // termination signal may end the program from outside.
    ZeSdl().SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    ZeSdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Touch contacts arrive as touch messages of their own (two-finger and double taps included);
    // SDL's mouse events made from them would press the controls a second time.
    ZeSdl().SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Window surfaces go to X directly: SDL would otherwise put an OpenGL renderer behind them, and
    // software drawing would start an OpenGL context (and Mesa its threads) all the same.
    ZeSdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (g_displayLost)
    {
        error = "The connection to the X display was lost.";
        return false;
    }
    // The handlers go in before SDL starts as well as after: SDL puts its own in while it runs and
    // gives back the one it found when it quits, before it closes its connections. An error still
    // queued then (a wake-up sent to a window destroyed meanwhile) must meet ours, not Xlib's
    // default, which ends the process with status 1.
    XSetErrorHandler(&OnProtocolError);
    XSetIOErrorHandler(&OnDisplayLost);
    // Until the start is done: the text input started below asks for the input method as well.
    const NoSessionBusLaunch noBusLaunch;
    if (ZeSdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = ZeSdl().SDL_GetError();
        return false;
    }
    XSetErrorHandler(&OnProtocolError);
    XSetIOErrorHandler(&OnDisplayLost);
    CatchTerminationSignals();
    // The X events themselves, for the one SDL does not report: a window destroyed by another client.
    ZeSdl().SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    g_wakeEvent = ZeSdl().SDL_RegisterEvents(1);
    ZeSdl().SDL_StartTextInput();
    g_desktopDpi = ReadDesktopDpi();
    g_initialized = true;
    return true;
}

void ZeSdlVideo::Shutdown() noexcept
{
    if (!g_initialized)
        return;
    g_handles.clear();
    std::fill(std::begin(g_releasesAfterDrag), std::end(g_releasesAfterDrag), 0);
    g_xWindows.clear();
    g_gone.clear();
    // The selections on foreign windows end with the connection.
    g_parented.clear();
    g_watched.clear();
    g_dropTargets.clear();
    g_ownTransientFor.clear();
    g_xdndAware = None;
    if (g_displayLost)
    {
        // Nothing native can be released on a broken connection; the process ends soon.
        for (SDL_Cursor*& c : g_systemCursors)
            c = nullptr;
        g_colorCursor = nullptr;
        g_initialized = false;
        return;
    }
    for (SDL_Cursor*& c : g_systemCursors)
    {
        if (c)
            ZeSdl().SDL_FreeCursor(c);
        c = nullptr;
    }
    if (g_colorCursor)
        ZeSdl().SDL_FreeCursor(g_colorCursor);
    g_colorCursor = nullptr;
    ZeSdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_exitHandlerDisplay = nullptr;
    g_desktopDpi = 0.0;
    g_initialized = false;
}

bool ZeSdlVideo::IsInitialized() noexcept
{
    return g_initialized;
}

bool ZeSdlVideo::IsDisplayLost() noexcept
{
    return g_displayLost;
}

bool ZeSdlVideo::IsTerminationRequested() noexcept
{
    return g_terminationSignal != 0;
}

unsigned long ZeSdlVideo::GetNativeId(uint32_t id) noexcept
{
    SDL_Window* w = WindowOf(id);
    if (!w)
        return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!ZeSdl().SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

// [SECTION] Windows

uint32_t ZeSdlVideo::CreateWindow(uintptr_t handle, const std::string& captionUtf8, int32_t x, int32_t y, int32_t width,
                                  int32_t height, bool toolWindow)
{
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (toolWindow)
        flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY;
    if (ZeSdlGL::GetOpenGLWindows())
        flags |= SDL_WINDOW_OPENGL;
    if (g_displayLost)
        return 0;
    SDL_Window* w =
        ZeSdl().SDL_CreateWindow(captionUtf8.c_str(), x, y, width > 0 ? width : 1, height > 0 ? height : 1, flags);
    if (!w)
        return 0;
    WatchDisplayOf(w);
    const uint32_t id = ZeSdl().SDL_GetWindowID(w);
    g_handles[id] = handle;
    if (const XWindowOf x = X11Of(w); x.window)
        g_xWindows[x.window] = id;
    // SDL made the window a drop target; it takes none until the framework says so.
    ApplyDropTarget(id);
    return id;
}

void ZeSdlVideo::DestroyWindow(uint32_t id) noexcept
{
    if (g_gone.erase(id) != 0)
    {
        // SDL still holds the window's records; the X window they name is gone already, so the
        // requests that free them fail, as expected.
        if (SDL_Window* w = WindowOf(id))
        {
            Display* display = X11Of(w).display;
            if (display)
                WithTrappedErrors(display, [w] { ZeSdl().SDL_DestroyWindow(w); });
            else
                ZeSdl().SDL_DestroyWindow(w);
        }
    }
    else if (SDL_Window* w = WindowOf(id))
    {
        std::erase_if(g_xWindows, [id](const auto& entry) { return entry.second == id; });
        ZeSdl().SDL_DestroyWindow(w);
    }
    g_focus.Forget(HandleOf(id));
    if (const auto it = g_parented.find(id); it != g_parented.end())
    {
        Unwatch(it->second);
        g_parented.erase(it);
    }
    g_dropTargets.erase(id);
    g_ownTransientFor.erase(id);
    g_handles.erase(id);
    g_geometry.erase(id);
    g_exposed.erase(id);
}

void ZeSdlVideo::Show(uint32_t id) noexcept
{
    if (SDL_Window* w = WindowOf(id))
    {
        ZeSdl().SDL_ShowWindow(w);
        ZeSdl().SDL_RaiseWindow(w);
    }
}

void ZeSdlVideo::Raise(uint32_t id) noexcept
{
    if (SDL_Window* w = WindowOf(id))
    {
        ZeSdl().SDL_RaiseWindow(w);
        // Without a window manager nobody gives the keyboard back when a window that had it (a
        // dialog SDL focused on showing) goes away: the window takes it itself.
        if (ZeSdl().SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)
            ZeSdl().SDL_SetWindowInputFocus(w);
    }
}

void ZeSdlVideo::TakeInputFocus(uint32_t id) noexcept
{
    // A window inside an unmapped host window is not viewable, and X refuses it the focus.
    SDL_Window* w = WindowOf(id);
    const XWindowOf x = X11Of(w);
    if (!x.window || !(ZeSdl().SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN))
        return;
    WithTrappedErrors(x.display, [&] { XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime); });
}

void ZeSdlVideo::RaiseTopLevelOf(unsigned long foreignWindow) noexcept
{
    Display* display = g_exitHandlerDisplay; // SDL's connection, once it made a window
    if (!display || g_displayLost || foreignWindow == 0)
        return;
    // A window manager may answer the raise of a window it manages as it sees fit.
    const Window top = WalkToTopLevel(display, foreignWindow, nullptr);
    if (top != None)
        WithTrappedErrors(display, [&] { XRaiseWindow(display, top); });
}

void ZeSdlVideo::Minimize(uint32_t id) noexcept
{
    if (SDL_Window* w = WindowOf(id))
        ZeSdl().SDL_MinimizeWindow(w);
}

bool ZeSdlVideo::IsMinimized(uint32_t id) noexcept
{
    SDL_Window* w = WindowOf(id);
    return w && (ZeSdl().SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) != 0;
}

void ZeSdlVideo::Restore(uint32_t id) noexcept
{
    if (SDL_Window* w = WindowOf(id))
        ZeSdl().SDL_RestoreWindow(w);
}

void ZeSdlVideo::Hide(uint32_t id) noexcept
{
    if (SDL_Window* w = WindowOf(id))
        ZeSdl().SDL_HideWindow(w);
}

bool ZeSdlVideo::IsVisible(uint32_t id) noexcept
{
    SDL_Window* w = WindowOf(id);
    return w && (ZeSdl().SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0;
}

void ZeSdlVideo::SetCaption(uint32_t id, const std::string& captionUtf8) noexcept
{
    if (SDL_Window* w = WindowOf(id))
        ZeSdl().SDL_SetWindowTitle(w, captionUtf8.c_str());
}

void ZeSdlVideo::SetRect(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height) noexcept
{
    if (!WindowOf(id))
        return;
    Resize(id, width, height);
    Move(id, x, y);
}

void ZeSdlVideo::Resize(uint32_t id, int32_t width, int32_t height) noexcept
{
    SDL_Window* w = WindowOf(id);
    if (!w)
        return;
    // Only changes go out: a request for the size the window has would come back as a report.
    width = std::max(width, 1);
    height = std::max(height, 1);
    int cw = 0, ch = 0;
    ZeSdl().SDL_GetWindowSize(w, &cw, &ch);
    if (cw != width || ch != height)
    {
        Remember(g_geometry[id].sizes, width, height);
        ZeSdl().SDL_SetWindowSize(w, width, height);
        if (int32_t sx = 0, sy = 0, sw = 0, sh = 0; ServerRect(w, sx, sy, sw, sh))
            NoteOutstanding(g_geometry[id].resize, width, height, sw, sh);
    }
}

bool ZeSdlVideo::SetNativeParent(uint32_t id, unsigned long parent, int32_t x, int32_t y) noexcept
{
    SDL_Window* w = WindowOf(id);
    const XWindowOf self = X11Of(w);
    if (!self.window)
        return false;
    // A reparented child is not a top-level window, so no window manager manages or decorates it;
    // back on the root (the screen the window is on) it is a top-level window again, which the
    // server maps anew when it was mapped, so that a window manager takes it in.
    Window target = parent;
    if (target == 0)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(self.display, self.window, &attributes))
            return false;
        target = attributes.root;
    }
    const int32_t atX = parent ? 0 : x;
    const int32_t atY = parent ? 0 : y;
    const int error =
        WithTrappedErrors(self.display, [&] { XReparentWindow(self.display, self.window, target, atX, atY); });
    if (error != 0)
        return false;
    if (parent)
    {
        Embedding& embedding = g_parented[id];
        Watch(id, embedding);
        GetScreenPosition(id, embedding.x, embedding.y);
    }
    else if (const auto it = g_parented.find(id); it != g_parented.end())
    {
        Unwatch(it->second);
        g_parented.erase(it);
    }
    return true;
}

void ZeSdlVideo::SetDropTarget(uint32_t id, bool accept) noexcept
{
    if (!WindowOf(id) || g_dropTargets.contains(id) == accept)
        return;
    if (accept)
        g_dropTargets.insert(id);
    else
        g_dropTargets.erase(id);
    ApplyDropTarget(id);
}

void ZeSdlVideo::SetTransientFor(uint32_t id, uint32_t ownerId) noexcept
{
    const XWindowOf self = X11Of(WindowOf(id));
    if (!self.window)
        return;
    if (!g_ownTransientFor.contains(id))
    {
        Window before = 0;
        if (!XGetTransientForHint(self.display, self.window, &before))
            before = 0;
        g_ownTransientFor[id] = before;
    }
    const XWindowOf owner = ownerId != 0 ? X11Of(WindowOf(ownerId)) : XWindowOf{};
    const Window target = owner.window && owner.display == self.display ? owner.window : g_ownTransientFor[id];
    if (target != 0)
        XSetTransientForHint(self.display, self.window, target);
    else
        XDeleteProperty(self.display, self.window, XA_WM_TRANSIENT_FOR);
    XFlush(self.display);
}

bool ZeSdlVideo::GetScreenPosition(uint32_t id, int32_t& x, int32_t& y) noexcept
{
    int32_t width = 0, height = 0;
    return ServerRect(WindowOf(id), x, y, width, height);
}

bool ZeSdlVideo::GetScreenRect(uint32_t id, int32_t& x, int32_t& y, int32_t& width, int32_t& height) noexcept
{
    if (!ServerRect(WindowOf(id), x, y, width, height))
        return false;
    // Inside a host's window nothing comes between a request and the server.
    if (!g_parented.contains(id))
    {
        Geometry& asked = g_geometry[id];
        ApplyOutstanding(asked.move, x, y);
        ApplyOutstanding(asked.resize, width, height);
    }
    return true;
}

void ZeSdlVideo::Move(uint32_t id, int32_t x, int32_t y) noexcept
{
    SDL_Window* w = WindowOf(id);
    if (!w)
        return;
    int cx = 0, cy = 0;
    ZeSdl().SDL_GetWindowPosition(w, &cx, &cy);
    if (cx == x && cy == y)
        return;
    Remember(g_geometry[id].positions, x, y);
    ZeSdl().SDL_SetWindowPosition(w, x, y);
    if (int32_t sx = 0, sy = 0, sw = 0, sh = 0; ServerRect(w, sx, sy, sw, sh))
        NoteOutstanding(g_geometry[id].move, x, y, sx, sy);
}

void ZeSdlVideo::SetSizeLimits(uint32_t id, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                               int32_t maxHeight) noexcept
{
    SDL_Window* w = WindowOf(id);
    if (!w)
        return;
    int32_t* kept = g_geometry[id].limits;
    if (kept[0] == minWidth && kept[1] == minHeight && kept[2] == maxWidth && kept[3] == maxHeight)
        return;
    kept[0] = minWidth;
    kept[1] = minHeight;
    kept[2] = maxWidth;
    kept[3] = maxHeight;
    constexpr int32_t kUnbounded = 32767; // the largest extent X11 knows
    minWidth = std::max(minWidth, 1);
    minHeight = std::max(minHeight, 1);
    maxWidth = maxWidth > 0 ? std::max(maxWidth, minWidth) : kUnbounded;
    maxHeight = maxHeight > 0 ? std::max(maxHeight, minHeight) : kUnbounded;
    // A window fixed both ways is not resizable: SDL then advertises its size as both limits.
    const bool resizable = maxWidth > minWidth || maxHeight > minHeight;
    ZeSdl().SDL_SetWindowResizable(w, resizable ? SDL_TRUE : SDL_FALSE);
    if (!resizable)
        return;
    ZeSdl().SDL_SetWindowMinimumSize(w, minWidth, minHeight);
    ZeSdl().SDL_SetWindowMaximumSize(w, maxWidth, maxHeight);
}

// [SECTION] Presenting and the pointer

bool ZeSdlVideo::Present(uint32_t id, const void* pixels, int32_t width, int32_t height, int32_t stride, int32_t x1,
                         int32_t y1, int32_t x2, int32_t y2) noexcept
{
    if (g_exposed.erase(id) != 0)
    {
        // What the screen showed is lost: the whole picture goes out again.
        x1 = 0;
        y1 = 0;
        x2 = width - 1;
        y2 = height - 1;
    }
    SDL_Window* w = WindowOf(id);
    if (!w || !pixels)
        return false;
    SDL_Surface* surface = ZeSdl().SDL_GetWindowSurface(w);
    if (!surface)
        return false;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min({x2, width - 1, surface->w - 1});
    y2 = std::min({y2, height - 1, surface->h - 1});
    if (x2 < x1 || y2 < y1)
        return true;
    const auto* src = static_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y1) * stride + x1 * 4;
    auto* dst = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y1) * surface->pitch + x1 * 4;
    if (SDL_MUSTLOCK(surface))
        ZeSdl().SDL_LockSurface(surface);
    const int rc = ZeSdl().SDL_ConvertPixels(x2 - x1 + 1, y2 - y1 + 1, SDL_PIXELFORMAT_ARGB8888, src, stride,
                                             surface->format->format, dst, surface->pitch);
    if (SDL_MUSTLOCK(surface))
        ZeSdl().SDL_UnlockSurface(surface);
    SDL_Rect r{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
    return rc == 0 && ZeSdl().SDL_UpdateWindowSurfaceRects(w, &r, 1) == 0;
}

void ZeSdlVideo::GetUsableBounds(int32_t x, int32_t y, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) noexcept
{
    const int display = DisplayAt(x, y);
    SDL_Rect r{0, 0, 1920, 1080};
    if (ZeSdl().SDL_GetDisplayUsableBounds(display, &r) != 0)
        ZeSdl().SDL_GetDisplayBounds(display, &r);
    x1 = r.x;
    y1 = r.y;
    x2 = r.x + r.w - 1;
    y2 = r.y + r.h - 1;
}

void ZeSdlVideo::SetCapture(bool capture) noexcept
{
    if (g_displayLost)
        return;
    ZeSdl().SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void ZeSdlVideo::WarpPointer(uint32_t id, int32_t x, int32_t y) noexcept
{
    if (SDL_Window* w = WindowOf(id))
        ZeSdl().SDL_WarpMouseInWindow(w, x, y);
}

void ZeSdlVideo::GetPointerInWindow(uint32_t id, int32_t& x, int32_t& y) noexcept
{
    // The server knows where the pointer is relative to the window now, window manager frames and
    // moves not yet reported included; SDL's idea of the window's place may be stale.
    if (SDL_Window* w = WindowOf(id))
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (ZeSdl().SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11)
        {
            Window root = 0;
            Window child = 0;
            int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
            unsigned int mask = 0;
            if (XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &windowX,
                              &windowY, &mask))
            {
                x = windowX;
                y = windowY;
                return;
            }
        }
    }
    int gx = 0, gy = 0, wx = 0, wy = 0;
    if (g_displayLost)
    {
        x = y = 0;
        return;
    }
    ZeSdl().SDL_GetGlobalMouseState(&gx, &gy);
    if (SDL_Window* w = WindowOf(id))
        ZeSdl().SDL_GetWindowPosition(w, &wx, &wy);
    x = gx - wx;
    y = gy - wy;
}

uint8_t ZeSdlVideo::GetModifierByte() noexcept
{
    return CurrentModifiers();
}

// [SECTION] Cursors, scale and clipboard

void ZeSdlVideo::SetSystemCursor(int32_t kind) noexcept
{
    if (!g_initialized || g_displayLost)
        return;
    if (kind == 13)
    {
        ZeSdl().SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (kind)
    {
    case 1: id = SDL_SYSTEM_CURSOR_WAIT; break;
    case 2: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case 3: id = SDL_SYSTEM_CURSOR_IBEAM; break;
    case 4:
    case 14: id = SDL_SYSTEM_CURSOR_HAND; break;
    case 5:
    case 15: id = SDL_SYSTEM_CURSOR_NO; break;
    case 9: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
    case 10: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
    case 11: id = SDL_SYSTEM_CURSOR_SIZENS; break;
    case 12: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
    default: break; // 0, 6, 7, 8: the arrow
    }
    if (!g_systemCursors[id])
        g_systemCursors[id] = ZeSdl().SDL_CreateSystemCursor(id);
    if (g_systemCursors[id])
        ZeSdl().SDL_SetCursor(g_systemCursors[id]);
    ZeSdl().SDL_ShowCursor(SDL_ENABLE);
}

bool ZeSdlVideo::SetColorCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY,
                                uint8_t alphaThreshold) noexcept
{
    if (!g_initialized || g_displayLost || !pixels || width <= 0 || height <= 0)
        return false;
    SDL_Surface* surface = ZeSdl().SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    for (int32_t y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int32_t x = 0; x < width; ++x)
        {
            const uint32_t p = pixels[y * width + x];
            row[x] = (p >> 24) < alphaThreshold ? 0u : (p | 0xFF000000u);
        }
    }
    SDL_Cursor* cursor = ZeSdl().SDL_CreateColorCursor(surface, hotX, hotY);
    ZeSdl().SDL_FreeSurface(surface);
    if (!cursor)
        return false;
    ZeSdl().SDL_SetCursor(cursor);
    ZeSdl().SDL_ShowCursor(SDL_ENABLE);
    if (g_colorCursor)
        ZeSdl().SDL_FreeCursor(g_colorCursor);
    g_colorCursor = cursor;
    return true;
}

double ZeSdlVideo::GetDisplayScale(int32_t x, int32_t y) noexcept
{
    if (!g_initialized)
        return 1.0;
    // The desktop's own setting is what the user chose for every display; without one, the DPI of
    // the display's physical size stands in for it.
    if (g_desktopDpi > 0.0)
        return ZeSdlVideo::ScaleOfDpi(g_desktopDpi);
    float hdpi = 96.0f;
    if (ZeSdl().SDL_GetDisplayDPI(DisplayAt(x, y), nullptr, &hdpi, nullptr) != 0 || !(hdpi > 0.0f))
        return 1.0;
    return ZeSdlVideo::ScaleOfDpi(hdpi);
}

double ZeSdlVideo::XftDpiOf(const char* resources) noexcept
{
    // One resource a line, "name:" then blanks and the value; a later line of the same name wins,
    // as it does for the resource manager.
    if (!resources)
        return 0.0;
    constexpr std::string_view kName = "Xft.dpi:";
    double dpi = 0.0;
    std::string_view rest(resources);
    while (!rest.empty())
    {
        const size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.substr(0, kName.size()) != kName)
            continue;
        line.remove_prefix(kName.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        double value = 0.0;
        const auto [stop, failure] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (failure == std::errc() && stop == line.data() + line.size() && value > 0.0 && std::isfinite(value))
            dpi = value;
    }
    return dpi;
}

double ZeSdlVideo::ScaleOfDpi(double dpi) noexcept
{
    // X reports the DPI of the monitor's physical size, which is seldom a round figure (100 on a
    // default Xvfb, 109 on a common 27-inch monitor, 191 for a screen meant for 192). Desktops scale
    // in steps: the scale is DPI / 96 taken down to a quarter, a step counting as reached a tenth
    // of a step early, so that a DPI rounded down by the physical size still reaches its step.
    if (!(dpi > 0.0) || !std::isfinite(dpi))
        return 1.0;
    const double steps = std::floor(std::min(dpi, 96.0 * 64.0) / 96.0 * 4.0 + 0.1);
    return std::max(1.0, steps / 4.0);
}

bool ZeSdlVideo::IsClipboardReachable(std::string& reason) noexcept
{
    if (g_displayLost)
        reason = "The connection to the X display was lost.";
    else if (!g_initialized)
        reason = "The window system is not started.";
    else
        return true;
    return false;
}

bool ZeSdlVideo::SetClipboardText(const std::string& utf8, std::string& reason) noexcept
{
    if (!IsClipboardReachable(reason))
        return false;
    if (ZeSdl().SDL_SetClipboardText(utf8.c_str()) == 0)
        return true;
    reason = ZeSdl().SDL_GetError();
    return false;
}

std::string ZeSdlVideo::GetClipboardText(size_t maxBytes)
{
    std::string unreachable;
    if (!IsClipboardReachable(unreachable))
        return {};
    char* text = ZeSdl().SDL_GetClipboardText();
    std::string result;
    if (text && std::strlen(text) <= maxBytes)
        result = text;
    ZeSdl().SDL_free(text);
    return result;
}

void ZeSdlVideo::ReleasePointerForDrag() noexcept
{
    if (!g_initialized || g_displayLost)
        return;
    ZeSdl().SDL_CaptureMouse(SDL_FALSE);
    // The grab a press starts belongs to this connection too; the server must have ended it before
    // the drag's connection asks for the pointer.
    if (g_exitHandlerDisplay)
    {
        XUngrabPointer(g_exitHandlerDisplay, CurrentTime);
        XSync(g_exitHandlerDisplay, False);
    }
}

void ZeSdlVideo::ForgetButtonsAfterDrag() noexcept
{
    if (!g_initialized || g_displayLost)
        return;
    SDL_Window* w = ZeSdl().SDL_GetMouseFocus();
    if (!w && !g_handles.empty())
        w = ZeSdl().SDL_GetWindowFromID(g_handles.begin()->first);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!w || !ZeSdl().SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    // SDL keeps the button state itself and learns of a release only from a release event on one
    // of its windows: the drag's releases are handed to it as such events, ahead of what the
    // server sends.
    static constexpr struct
    {
        uint32_t sdlMask;
        unsigned xButton;
        int index;
    } kButtons[] = {{SDL_BUTTON_LMASK, Button1, 0}, {SDL_BUTTON_RMASK, Button3, 1}, {SDL_BUTTON_MMASK, Button2, 2}};
    const uint32_t held = ZeSdl().SDL_GetMouseState(nullptr, nullptr);
    for (const auto& b : kButtons)
    {
        if ((held & b.sdlMask) == 0)
            continue;
        XEvent e{};
        e.xbutton.type = ButtonRelease;
        e.xbutton.display = info.info.x11.display;
        e.xbutton.window = info.info.x11.window;
        e.xbutton.root = DefaultRootWindow(info.info.x11.display);
        e.xbutton.button = b.xButton;
        e.xbutton.state = Button1Mask << (b.xButton - 1);
        e.xbutton.same_screen = True;
        XPutBackEvent(info.info.x11.display, &e);
        ++g_releasesAfterDrag[b.index];
    }
}

std::vector<std::string> ZeSdlVideo::TakeDroppedFiles(uint64_t dropId)
{
    std::vector<std::string> files;
    const auto it = g_drops.find(dropId);
    if (it != g_drops.end())
    {
        files = std::move(it->second);
        g_drops.erase(it);
    }
    return files;
}

// [SECTION] Event pump and screen

void ZeSdlVideo::Feed(ZeMessageQueue& queue)
{
    if (!g_initialized)
        return;
    if (g_terminationSignal != 0)
        queue.RequestTermination(0);
    if (g_displayLost)
    {
        queue.RequestTermination(1);
        return;
    }
    SDL_Event e;
    while (ZeSdl().SDL_PollEvent(&e))
        if (e.type != g_wakeEvent)
            Translate(queue, e);
    g_focus.Flush(queue, static_cast<int64_t>(ZeSdl().SDL_GetTicks64()));
    if (g_displayLost)
        queue.RequestTermination(1);
}

void ZeSdlVideo::Wait(int32_t timeoutMs) noexcept
{
    if (!g_initialized || g_displayLost || g_terminationSignal != 0)
        return;
    const int64_t focusDue = g_focus.TimeToDue(static_cast<int64_t>(ZeSdl().SDL_GetTicks64()));
    if (focusDue >= 0 && timeoutMs > focusDue)
        timeoutMs = static_cast<int32_t>(focusDue);
    ZeSdl().SDL_WaitEventTimeout(nullptr, timeoutMs);
}

void ZeSdlVideo::Wake() noexcept
{
    if (!g_initialized || g_displayLost)
        return;
    SDL_Event e{};
    e.type = g_wakeEvent;
    ZeSdl().SDL_PushEvent(&e);
}

bool ZeSdlVideo::PushFinger(uint32_t id, uint32_t kind, int64_t fingerId, int32_t x, int32_t y,
                            bool touchMouse) noexcept
{
    SDL_Window* window = WindowOf(id);
    if (!window)
        return false;
    int32_t width = 0, height = 0;
    ZeSdl().SDL_GetWindowSize(window, &width, &height);
    if (width <= 0 || height <= 0)
        return false;
    const bool down = kind == WM_POINTERDOWN;
    const bool up = kind == WM_POINTERUP;
    SDL_Event finger{};
    finger.type = down ? SDL_FINGERDOWN : up ? SDL_FINGERUP : SDL_FINGERMOTION;
    finger.tfinger.timestamp = ZeSdl().SDL_GetTicks();
    finger.tfinger.touchId = 1;
    finger.tfinger.fingerId = fingerId;
    // As SDL's X11 layer reports a touch: the pixel over the window's size less one.
    finger.tfinger.x = width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 0.5f;
    finger.tfinger.y = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.5f;
    finger.tfinger.pressure = up ? 0.0f : 1.0f;
    finger.tfinger.windowID = id;
    if (ZeSdl().SDL_PushEvent(&finger) < 0)
        return false;
    if (!touchMouse)
        return true;
    SDL_Event mouse{};
    if (!down && !up)
    {
        mouse.type = SDL_MOUSEMOTION;
        mouse.motion.timestamp = finger.tfinger.timestamp;
        mouse.motion.windowID = id;
        mouse.motion.which = SDL_TOUCH_MOUSEID;
        mouse.motion.state = SDL_BUTTON_LMASK;
        mouse.motion.x = x;
        mouse.motion.y = y;
    }
    else
    {
        mouse.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        mouse.button.timestamp = finger.tfinger.timestamp;
        mouse.button.windowID = id;
        mouse.button.which = SDL_TOUCH_MOUSEID;
        mouse.button.button = SDL_BUTTON_LEFT;
        mouse.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        mouse.button.clicks = 1;
        mouse.button.x = x;
        mouse.button.y = y;
    }
    return ZeSdl().SDL_PushEvent(&mouse) >= 0;
}

bool ZeSdlVideo::ReadScreen(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out) noexcept
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
    {
        XCloseDisplay(display);
        return false;
    }
    for (int32_t j = 0; j < height; ++j)
        for (int32_t i = 0; i < width; ++i)
            out[j * width + i] = static_cast<uint32_t>(XGetPixel(image, i, j)) | 0xFF000000u;
    XDestroyImage(image);
    XCloseDisplay(display);
    return true;
}
