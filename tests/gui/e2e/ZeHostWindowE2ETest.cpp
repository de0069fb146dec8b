// End-to-end test: a real SDL2 window placed inside a plain X window of another client, as a host
// places a plug-in's editor in a window of its own.
#include "drawing/ZeDrawerOpenGL.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "platform/ZeSdlVideo.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/gui/e2e/ZeX11Probe.h"
#include "tests/support/ZeE2ESupport.h"
#include "tests/support/ZeTestInput.h"
#include "tests/support/ZeTestWindows.h"

#include <X11/Xlib.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The parent of an X window, 0 when it cannot be read.
unsigned long ParentOf(Display* display, unsigned long window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

// The place of a top-level window in the root's stacking order (higher is nearer the top), -1 when
// it is not there.
int StackIndex(Display* display, unsigned long window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return -1;
    int index = -1;
    for (unsigned int i = 0; i < count; ++i)
        if (children[i] == window)
            index = static_cast<int>(i);
    if (children)
        XFree(children);
    return index;
}

// Whether some client (ours: the host selects nothing) watches what happens among the window's
// children.
bool IsWatched(Display* display, unsigned long window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && (attributes.all_event_masks & SubstructureNotifyMask);
}

uint32_t Rgb(ZeColor c)
{
    return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

// The host's window: a plain mapped X window of its own connection, filled green.
struct HostWindow
{
    Display* display = XOpenDisplay(nullptr);
    Window window = 0;
    static constexpr int32_t kX = 100, kY = 80, kWidth = 300, kHeight = 200;
    static constexpr uint32_t kGreen = 0x00C000;

    HostWindow()
    {
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), kX, kY, kWidth, kHeight, 0, 0, kGreen);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~HostWindow()
    {
        if (!display)
            return;
        if (window)
            XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    void Destroy()
    {
        XDestroyWindow(display, window);
        XSync(display, False);
        window = 0;
    }
};

TEST(ZeHostWindowE2E, AWindowInAHostsWindowPaintsThereTakesClicksAndComesOutAgain)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    ZeE2EGpuMode software(0);
    ZeSdlWindowSystem system;
    system.Initialize();
    ZeWindowSystem::SetCurrent(&system);
    HostWindow host;
    ASSERT_NE(host.window, 0u);
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    const ZeColor fill = ZeColor::FromRGBA(200, 40, 10, 255);
    const ZeColor frame = ZeColor::FromRGBA(0, 90, 255, 255);
    guitest::ColorBox window{&root, "W", fill, frame};
    window.position = {420, 300};
    window.minimalClientSize = {120, 80};
    window.flags.encloseChildren = false;
    window.flags.resizeFromTree = false;
    system.CreateNativeWindow(&window);
    ZeTestShowWindow(system, window);
    std::vector<ZeControlMessage> routed;
    system.routeMessage = [&](ZeControl*, ZeControlMessage& m) -> int32_t
    {
        routed.push_back(m);
        return 1;
    };
    system.ShowNativeWindow(&window);
    const auto pump = [&](int32_t ms) { ZeE2EPumpMessages(system, ms); };
    pump(300);
    const unsigned long self = ZeSdlVideo::GetNativeId(system.GetNativeWindowId(&window));
    ASSERT_NE(self, 0u);
    // The handle a host is given for the window is its X window.
    EXPECT_EQ(system.GetNativeHandle(&window), self);
    const unsigned long screenRoot = DefaultRootWindow(host.display);
    EXPECT_EQ(ParentOf(host.display, self), screenRoot);

    EXPECT_FALSE(IsWatched(host.display, host.window));
    window.SetHostWindow(host.window);
    EXPECT_TRUE(window.flags.embedded);
    EXPECT_TRUE(IsWatched(host.display, host.window));
    EXPECT_EQ(ParentOf(host.display, self), host.window);
    EXPECT_EQ(system.GetNativeParent(&window), host.window);
    // On the screen the window is where the host's window is.
    EXPECT_EQ(window.position, (ZePoint{HostWindow::kX, HostWindow::kY}));
    pump(300);
    window.InvalidateRect(ZeRect{0, 0, 119, 79});
    window.FlushNativeDirtyRect();
    pump(300);

    // The host's area on the screen: our picture at its top-left corner, the host's green around it.
    const auto readHost = [&](std::vector<uint32_t>& pixels)
    {
        pixels.assign(HostWindow::kWidth * HostWindow::kHeight, 0);
        return ZeSdlVideo::ReadScreen(HostWindow::kX, HostWindow::kY, HostWindow::kWidth, HostWindow::kHeight,
                                      pixels.data());
    };
    std::vector<uint32_t> screen;
    ASSERT_TRUE(readHost(screen));
    {
        ZeBitmap shot(HostWindow::kWidth, HostWindow::kHeight);
        std::memcpy(shot.GetPixels(), screen.data(), screen.size() * 4);
        shot.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("host-window-embedded.png")));
    }
    const auto at = [&](int32_t px, int32_t py) { return screen[py * HostWindow::kWidth + px] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), Rgb(frame));
    EXPECT_EQ(at(119, 79), Rgb(frame));
    EXPECT_EQ(at(60, 40), Rgb(fill));
    EXPECT_EQ(at(120, 40), HostWindow::kGreen);
    EXPECT_EQ(at(250, 150), HostWindow::kGreen);

    // The host moves its window, then puts it into a frame (as a window manager does) that moves:
    // the window learns each new place on the screen without a press.
    const auto follows = [&](ZePoint expected)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!(window.position == expected) && std::chrono::steady_clock::now() < giveUp)
            pump(20);
        return window.position == expected;
    };
    XMoveWindow(host.display, host.window, HostWindow::kX + 60, HostWindow::kY + 20);
    XSync(host.display, False);
    EXPECT_TRUE(follows(ZePoint{HostWindow::kX + 60, HostWindow::kY + 20}));
    const Window frameWindow = XCreateSimpleWindow(host.display, screenRoot, 30, 40, 400, 300, 0, 0, 0x202020);
    XMapWindow(host.display, frameWindow);
    XReparentWindow(host.display, host.window, frameWindow, 10, 10);
    XSync(host.display, False);
    EXPECT_TRUE(follows(ZePoint{40, 50}));
    XMoveWindow(host.display, frameWindow, 50, 60);
    XSync(host.display, False);
    EXPECT_TRUE(follows(ZePoint{60, 70}));
    // Deeper in the host's tree: the host's window inside a panel of the frame, the panel moving
    // inside the frame, and the host's window moving inside the panel.
    const Window panel = XCreateSimpleWindow(host.display, frameWindow, 20, 20, 350, 250, 0, 0, 0x303030);
    XMapWindow(host.display, panel);
    XReparentWindow(host.display, host.window, panel, 5, 5);
    XSync(host.display, False);
    EXPECT_TRUE(follows(ZePoint{75, 85}));
    EXPECT_TRUE(IsWatched(host.display, panel));
    XMoveWindow(host.display, panel, 30, 25);
    XSync(host.display, False);
    EXPECT_TRUE(follows(ZePoint{85, 90}));
    XMoveWindow(host.display, host.window, 0, 0);
    XSync(host.display, False);
    EXPECT_TRUE(follows(ZePoint{80, 85}));
    XReparentWindow(host.display, host.window, screenRoot, HostWindow::kX, HostWindow::kY);
    XSync(host.display, False);
    EXPECT_TRUE(follows(ZePoint{HostWindow::kX, HostWindow::kY}));
    // Out of the frame, its windows are watched no more.
    pump(50);
    EXPECT_FALSE(IsWatched(host.display, panel));
    EXPECT_FALSE(IsWatched(host.display, frameWindow));
    XDestroyWindow(host.display, frameWindow);
    XSync(host.display, False);
    pump(100);

    // A click at a point of the host's window reaches our window at that point of it.
    const bool clicked = ZeTestInput("mousemove 160 120 click 1");
    if (clicked)
    {
        pump(400);
        bool down = false;
        for (const ZeControlMessage& m : routed)
            down = down || (m.code == ZeControlMessage::LeftDown && m.x == 60 && m.y == 40);
        EXPECT_TRUE(down);
        // The host moves its window; a press tells the window where it is now.
        XMoveWindow(host.display, host.window, HostWindow::kX + 40, HostWindow::kY + 30);
        XSync(host.display, False);
        pump(100);
        ZeTestInput("mousemove 200 150 click 1");
        pump(400);
        EXPECT_EQ(window.position, (ZePoint{HostWindow::kX + 40, HostWindow::kY + 30}));
        XMoveWindow(host.display, host.window, HostWindow::kX, HostWindow::kY);
        XSync(host.display, False);
        pump(100);
        window.position = ZePoint{HostWindow::kX, HostWindow::kY};
    }

    // Activating the window brings the host's top-level window forward, over another one.
    const Window cover = XCreateSimpleWindow(host.display, screenRoot, HostWindow::kX + 50, HostWindow::kY + 50, 100,
                                             100, 0, 0, 0x404040);
    XMapRaised(host.display, cover);
    XSync(host.display, False);
    EXPECT_LT(StackIndex(host.display, host.window), StackIndex(host.display, cover));
    window.ActivateWindow();
    pump(200);
    EXPECT_GT(StackIndex(host.display, host.window), StackIndex(host.display, cover));
    XDestroyWindow(host.display, cover);
    XSync(host.display, False);

    // A host window that does not exist is refused and the window stays usable where it is.
    window.SetHostWindow(0x7ffffff);
    EXPECT_TRUE(window.flags.embedded);
    EXPECT_EQ(ParentOf(host.display, self), host.window);
    window.SetWindowRect(ZeRect{5, 5, 5 + 139, 5 + 89});
    pump(200);
    int width = 0, height = 0;
    ASSERT_TRUE(ZeX11GetWindowSize(self, width, height));
    EXPECT_EQ(width, 140);
    EXPECT_EQ(height, 90);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(host.display, self, &attributes));
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);

    // Out of the host again: a top-level window, where it was on the screen, and the host's window
    // is watched no more.
    window.SetHostWindow(0);
    EXPECT_FALSE(window.flags.embedded);
    EXPECT_FALSE(IsWatched(host.display, host.window));
    EXPECT_EQ(ParentOf(host.display, self), screenRoot);
    pump(200);
    ASSERT_TRUE(XGetWindowAttributes(host.display, self, &attributes));
    EXPECT_EQ(attributes.x, HostWindow::kX);
    EXPECT_EQ(attributes.y, HostWindow::kY);
    window.MoveNativeWindow(ZePoint{200, 150});
    pump(200);
    ASSERT_TRUE(XGetWindowAttributes(host.display, self, &attributes));
    EXPECT_EQ(attributes.x, 200);
    EXPECT_EQ(attributes.y, 150);
    // And a bogus host for a free window changes nothing either.
    window.SetHostWindow(0x7ffffff);
    EXPECT_FALSE(window.flags.embedded);
    EXPECT_EQ(ParentOf(host.display, self), screenRoot);

    system.DestroyNativeWindow(&window);
    ZeWindowSystem::SetCurrent(nullptr);
    if (!clicked)
        GTEST_SKIP() << "the display takes no XTest input: the click was not tried";
}

// The host destroys its window with ours inside (X destroys the children with it): the framework
// learns that the native window is gone, keeps the control and asks nothing more of the gone window.
TEST(ZeHostWindowE2E, AHostDestroyingItsWindowLeavesTheWindowWithoutANativeOne)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    ZeE2EGpuMode software(0);
    ZeSdlWindowSystem system;
    system.Initialize();
    ZeWindowSystem::SetCurrent(&system);
    HostWindow host;
    ASSERT_NE(host.window, 0u);
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    guitest::ColorBox window{&root, "W", ZeColor::FromRGBA(30, 120, 200, 255)};
    window.minimalClientSize = {120, 80};
    window.flags.encloseChildren = false;
    system.CreateNativeWindow(&window);
    ZeTestShowWindow(system, window);
    const auto pump = [&](int32_t ms) { ZeE2EPumpMessages(system, ms); };
    pump(200);
    // A window destroyed inside the host's window stops watching it, once the last one inside goes.
    {
        guitest::ColorBox other{&root, "O", ZeColor::FromRGBA(200, 120, 30, 255)};
        other.minimalClientSize = {40, 30};
        system.CreateNativeWindow(&other);
        other.LayoutWindow();
        other.SetHostWindow(host.window);
        window.SetHostWindow(host.window);
        system.DestroyNativeWindow(&other);
        EXPECT_TRUE(IsWatched(host.display, host.window));
        window.SetHostWindow(0);
        other.SetHostWindow(host.window); // no native window: nothing happens
        EXPECT_FALSE(IsWatched(host.display, host.window));
        system.CreateNativeWindow(&other);
        other.SetHostWindow(host.window);
        EXPECT_TRUE(IsWatched(host.display, host.window));
        system.DestroyNativeWindow(&other);
        EXPECT_FALSE(IsWatched(host.display, host.window));
    }
    window.SetHostWindow(host.window);
    pump(200);
    ASSERT_TRUE(window.flags.embedded);

    host.Destroy();
    pump(400);
    EXPECT_FALSE(window.flags.hasNativeWindow);
    EXPECT_FALSE(window.flags.embedded);
    EXPECT_EQ(system.GetNativeWindowId(&window), 0u);
    // Nothing of the gone window is asked for; a new native window can be made.
    window.SetHostWindow(0);
    window.InvalidateRect(ZeRect{0, 0, 119, 79});
    system.CreateNativeWindow(&window);
    EXPECT_TRUE(window.flags.hasNativeWindow);
    system.ShowNativeWindow(&window);
    pump(200);
    EXPECT_TRUE(system.IsNativeWindowVisible(&window));
    system.DestroyNativeWindow(&window);
    ZeWindowSystem::SetCurrent(nullptr);
}

// The same through OpenGL (Mesa under Xvfb): the window inside the host's window shows its frame
// there, and the host destroying its window with the context's window inside is survived.
TEST(ZeHostWindowE2E, AnOpenGLWindowPaintsInsideTheHostsWindowAndSurvivesItsEnd)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    ZeE2EGpuMode gpu(1);
    ZeSdlWindowSystem system;
    system.Initialize();
    ZeWindowSystem::SetCurrent(&system);
    HostWindow host;
    ASSERT_NE(host.window, 0u);
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    const ZeColor fill = ZeColor::FromRGBA(30, 140, 230, 255);
    guitest::ColorBox window{&root, "W", fill};
    window.minimalClientSize = {120, 80};
    window.flags.encloseChildren = false;
    system.CreateNativeWindow(&window);
    if (!dynamic_cast<ZeDrawerOpenGL*>(system.GetWindowDrawer(&window)))
    {
        system.DestroyNativeWindow(&window);
        ZeWindowSystem::SetCurrent(nullptr);
        GTEST_SKIP() << "no OpenGL context here";
    }
    ZeTestShowWindow(system, window);
    const auto pump = [&](int32_t ms) { ZeE2EPumpMessages(system, ms); };
    pump(200);
    window.SetHostWindow(host.window);
    window.InvalidateRect(ZeRect{0, 0, 119, 79});
    window.FlushNativeDirtyRect();
    pump(400);
    std::vector<uint32_t> screen(HostWindow::kWidth * HostWindow::kHeight);
    ASSERT_TRUE(
        ZeSdlVideo::ReadScreen(HostWindow::kX, HostWindow::kY, HostWindow::kWidth, HostWindow::kHeight, screen.data()));
    {
        ZeBitmap shot(HostWindow::kWidth, HostWindow::kHeight);
        std::memcpy(shot.GetPixels(), screen.data(), screen.size() * 4);
        shot.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("host-window-embedded-opengl.png")));
    }
    EXPECT_EQ(screen[40 * HostWindow::kWidth + 60] & 0xFFFFFF, Rgb(fill));
    EXPECT_EQ(screen[150 * HostWindow::kWidth + 250] & 0xFFFFFF, HostWindow::kGreen);

    host.Destroy();
    pump(400);
    EXPECT_FALSE(window.flags.hasNativeWindow);
    ZeWindowSystem::SetCurrent(nullptr);
}
} // namespace
