// End-to-end test: a real SDL2 window under X (Xvfb when no display is set) shows the software
// drawer's bytes, and a click made through XTest arrives as a control message.
#include "core/ZeException.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeSdlVideo.h"
#include "platform/ZeWindowMessages.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/gui/e2e/ZeX11Probe.h"
#include "tests/support/ZeE2ESupport.h"
#include "tests/support/ZeTestInput.h"
#include "tests/support/ZeTestWindows.h"

#include <X11/Xlib.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
TEST(ZeSdlWindowE2E, ShowsTheBackBufferAndDeliversAClick)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    // Software drawing ("Enable" 0): the screen must hold the back buffer's exact bytes.
    ZeE2EGpuMode software(0);
    ZeSdlWindowSystem system;
    system.Initialize();
    ZeWindowSystem::SetCurrent(&system);
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    const ZeColor fill = ZeColor::FromRGBA(200, 40, 10, 255);
    const ZeColor frame = ZeColor::FromRGBA(0, 90, 255, 255);
    guitest::ColorBox window{&root, "W", fill, frame};
    window.windowPosition = {50, 60};
    window.minimalClientSize = {80, 50};
    window.flags.encloseChildren = false;
    system.CreateNativeWindow(&window);
    ZeTestShowWindow(system, window);
    std::vector<ZeControlMessage> routed;
    system.routeMessage = [&](ZeControl*, ZeControlMessage& m) -> int32_t
    {
        routed.push_back(m);
        return 1;
    };
    system.SetRect(&window, ZeRect{50, 60, 129, 109});
    system.ShowNativeWindow(&window);
    const auto pump = [&](int32_t ms) { ZeE2EPumpMessages(system, ms); };
    pump(400);
    window.InvalidateRect(ZeRect{0, 0, 79, 49});
    window.FlushNativeDirtyRect();
    pump(300);

    // The screen must hold exactly what the drawer painted into the back buffer.
    ZeDrawer* drawer = system.GetWindowDrawer(&window);
    ASSERT_NE(drawer, nullptr);
    std::vector<uint32_t> screen(80 * 50);
    ASSERT_TRUE(ZeSdlVideo::ReadScreen(50, 60, 80, 50, screen.data()));
    int32_t differences = 0;
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t xx = 0; xx < 80; ++xx)
        {
            const ZeColor c = (xx == 0 || y == 0 || xx == 79 || y == 49) ? frame : fill;
            const uint32_t expected = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
            differences += (screen[y * 80 + xx] & 0xFFFFFF) != expected;
        }
    EXPECT_EQ(differences, 0);
    {
        ZeBitmap shot(80, 50);
        std::memcpy(shot.GetPixels(), screen.data(), screen.size() * 4);
        shot.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("sdl-window-screen.png")));
    }

    // Unicode text through the X clipboard; text beyond the cap is refused as empty.
    system.SetClipboardText(ZeString::FromUTF8("Gr\xc3\xbc\xc3\x9f \xe2\x99\xab"));
    EXPECT_EQ(system.GetClipboardText().ToUTF8(), "Gr\xc3\xbc\xc3\x9f \xe2\x99\xab");
    EXPECT_EQ(ZeSdlVideo::GetClipboardText(4), "");

    if (!ZeTestInput("mousemove 70 75 click 1"))
        GTEST_SKIP() << "the display takes no XTest input";
    pump(500);
    bool down = false;
    bool up = false;
    for (const ZeControlMessage& m : routed)
    {
        if (m.code == ZeControlMessage::LeftDown && m.x == 20 && m.y == 15)
            down = true;
        if (m.code == ZeControlMessage::LeftUp && m.x == 20 && m.y == 15)
            up = true;
    }
    EXPECT_TRUE(down);
    EXPECT_TRUE(up);

    // Pointer warp, cursors and the display scale.
    EXPECT_TRUE(system.SetNativeCursorPosition(&window, ZePoint{5, 7}));
    pump(100);
    const ZePoint p = system.GetCursorPositionInWindow(&window);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 7);
    for (int32_t kind : {0, 1, 4, 11, 13, 2})
        system.SetWindowCursor(&window, kind);
    const uint32_t arrow[4] = {0xFF000000u, 0x10FFFFFFu, 0xFFFFFFFFu, 0x00000000u};
    EXPECT_TRUE(ZeSdlVideo::SetColorCursor(arrow, 2, 2, 0, 0, 128));
    EXPECT_GE(system.GetScale(&window), 1.0);
    system.DestroyNativeWindow(&window);
    ZeWindowSystem::SetCurrent(nullptr);
}

// A software-drawn SDL window system with one window of the given minimal size, resizable as
// asked; pumped by the test.
struct RealWindow
{
    ZeE2EGpuMode software{0};
    ZeSdlWindowSystem ownSystem;
    ZeSdlWindowSystem& system;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    guitest::ColorBox window{&root, "W", ZeColor::FromRGBA(30, 120, 200, 255)};

    RealWindow(ZeSize minimal, bool growWidth, bool growHeight)
        : RealWindow(nullptr, minimal, growWidth, growHeight)
    {
    }
    /// On a window system already started (one started system for several windows), or a new one.
    RealWindow(ZeSdlWindowSystem* started, ZeSize minimal, bool growWidth, bool growHeight)
        : system(started ? *started : ownSystem)
    {
        if (!started)
            system.Initialize();
        ZeWindowSystem::SetCurrent(&system);
        window.minimalClientSize = minimal;
        window.flags.encloseChildren = false;
        window.flags.resizeFromTree = false;
        window.flags.resizableWidth = growWidth;
        window.flags.resizableHeight = growHeight;
        window.position = {40, 40};
        system.CreateNativeWindow(&window);
        ZeTestShowWindow(system, window);
        Pump(300);
    }
    ~RealWindow()
    {
        system.DestroyNativeWindow(&window);
        ZeWindowSystem::SetCurrent(nullptr);
    }
    void Pump(int32_t ms) { ZeE2EPumpMessages(system, ms); }
    unsigned long NativeId() { return ZeSdlVideo::GetNativeId(system.GetNativeWindowId(&window)); }
};

// A resize grip dragged quickly and let go, under a window manager that lags two steps behind: each
// size asked for is carried out and reported only after later sizes were asked for. Taken for news,
// such a late report sets the window back to its old size and asks for that size again, which comes
// back late in turn, and the window swings between old sizes. It must instead stop asking once the
// drag ends and stay at the last size, on both sides.
TEST(ZeSdlWindowE2E, QuickResizingSettlesAtTheLastSize)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    RealWindow w(ZeSize{60, 40}, true, true);
    ZeX11LateWindowManager manager;
    if (!manager.Active())
        GTEST_SKIP() << "another window manager holds the display";
    // Each step's requests are carried out after those of the next two steps were made.
    ZeSize last;
    std::vector<int> madeBy;
    for (int i = 0; i < 12; ++i)
    {
        last = ZeSize{100 + 9 * i, 80 + 3 * i};
        w.window.SetWindowRect(ZeRect{40, 40, 40 + last.width - 1, 40 + last.height - 1});
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
        manager.Collect();
        madeBy.push_back(manager.Received());
        if (i >= 2)
            while (manager.Answered() < madeBy[i - 2] && manager.AnswerOldest())
            {
            }
        w.system.ProcessMessages();
    }
    // The drag ends; the manager works through what waits, one request per turn of the program's
    // loop, until nothing has come for a while.
    int quiet = 0;
    for (int turn = 0; turn < 80 && quiet < 10; ++turn)
    {
        quiet = manager.AnswerOldest() ? 0 : quiet + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        w.system.ProcessMessages();
        manager.Collect();
    }
    EXPECT_EQ(manager.Collect(), 0) << "the window still asks for sizes";
    EXPECT_EQ(w.window.size.width, last.width);
    EXPECT_EQ(w.window.size.height, last.height);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(ZeX11GetWindowSize(w.NativeId(), width, height));
    EXPECT_EQ(width, last.width);
    EXPECT_EQ(height, last.height);
}

// A reparenting window manager takes the shown window into its frame at the place it moved it to,
// before the program has read the move: the program's idea of where the window is (what a caption
// drag starts from) is the server's, not that place counted once more through the new frame (which
// made the window jump by its own position at its first drag).
TEST(ZeSdlWindowE2E, AWindowTakenIntoAFrameKnowsWhereItIs)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    RealWindow w(ZeSize{60, 40}, true, true);
    ZeX11Frame frame(w.NativeId(), 210, 130);
    ASSERT_TRUE(frame.Made());
    w.Pump(400);
    int screenX = 0;
    int screenY = 0;
    ASSERT_TRUE(frame.GetScreenPosition(screenX, screenY));
    EXPECT_EQ(screenX, 210);
    EXPECT_EQ(screenY, 130);
    EXPECT_EQ(w.window.position.x, screenX);
    EXPECT_EQ(w.window.position.y, screenY);
}

// Showing a window reads its place back from the native window: where the server has it after
// another client moved it behind the program's back, and, while a window manager has not yet
// carried out a move the program asked for, the place asked for (the server's old place, read
// back and applied again, would undo the move).
TEST(ZeSdlWindowE2E, ShowingAWindowReadsItsPlaceBack)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    RealWindow w(ZeSize{60, 40}, true, true);
    w.window.HideWindow();
    w.Pump(100);
    ASSERT_TRUE(ZeX11MoveWindow(w.NativeId(), 250, 160));
    w.window.ShowWindow(); // before the move's notice is read
    EXPECT_EQ(w.window.position.x, 250);
    EXPECT_EQ(w.window.position.y, 160);
    w.Pump(300);
    int atX = 0;
    int atY = 0;
    ASSERT_TRUE(ZeX11GetScreenPosition(w.NativeId(), atX, atY));
    EXPECT_EQ(atX, 250);
    EXPECT_EQ(atY, 160);

    ZeX11LateWindowManager manager;
    if (!manager.Active())
        GTEST_SKIP() << "another window manager holds the display";
    w.window.MoveWindowTo(ZePoint{120, 90});
    manager.Collect();
    ASSERT_TRUE(ZeX11GetScreenPosition(w.NativeId(), atX, atY));
    ASSERT_EQ(atX, 250) << "the manager has not moved the window yet";
    w.window.ShowWindow();
    EXPECT_EQ(w.window.position.x, 120);
    EXPECT_EQ(w.window.position.y, 90);
    for (int turn = 0; turn < 20; ++turn)
    {
        while (manager.AnswerOldest())
        {
        }
        w.Pump(20);
        manager.Collect();
    }
    ASSERT_TRUE(ZeX11GetScreenPosition(w.NativeId(), atX, atY));
    EXPECT_EQ(atX, 120);
    EXPECT_EQ(atY, 90);
    EXPECT_EQ(w.window.position.x, 120);
    EXPECT_EQ(w.window.position.y, 90);
}

// An owned window is transient for its owner's X window, which window managers keep it above;
// without an owner it is again as it was made (a tool window stays transient for the screen).
TEST(ZeSdlWindowE2E, AnOwnedWindowIsTransientForItsOwner)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    ZeSdlWindowSystem system;
    {
        ZeE2EGpuMode software(0);
        system.Initialize();
    }
    RealWindow owner(&system, ZeSize{200, 150}, true, true);
    RealWindow owned(&system, ZeSize{80, 60}, true, true);
    unsigned long made = 1;
    ASSERT_TRUE(ZeX11GetTransientFor(owned.NativeId(), made));
    ASSERT_NE(made, owner.NativeId());
    unsigned long transientFor = 0;
    owned.window.SetOwnerWindow(&owner.window);
    ASSERT_TRUE(ZeX11GetTransientFor(owned.NativeId(), transientFor));
    EXPECT_EQ(transientFor, owner.NativeId());
    owned.window.SetOwnerWindow(nullptr);
    ASSERT_TRUE(ZeX11GetTransientFor(owned.NativeId(), transientFor));
    EXPECT_EQ(transientFor, made);
}

// Activating another window ends the capture: the control that held it is told, and lets go.
TEST(ZeSdlWindowE2E, ActivatingAnotherWindowEndsTheCapture)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    ZeSdlWindowSystem system;
    {
        ZeE2EGpuMode software(0);
        system.Initialize();
    }
    struct Holder : ZeControl
    {
        using ZeControl::ZeControl;
        int32_t lost = 0;
        int32_t OnMessage(ZeControlMessage& m) override
        {
            if (m.code == ZeControlMessage::CaptureLost)
                ++lost;
            return ZeControl::OnMessage(m);
        }
    };
    RealWindow first(&system, ZeSize{200, 150}, true, true);
    RealWindow second(&system, ZeSize{80, 60}, true, true);
    auto* holder = new Holder(&first.window, ZeString("H"));
    holder->SetCapture();
    ASSERT_EQ(first.window.captureChild, holder);
    second.window.ActivateWindow();
    EXPECT_EQ(first.window.captureChild, nullptr);
    EXPECT_EQ(holder->lost, 1);
    // Nothing holds the capture any more: a second activation tells nobody.
    first.window.ActivateWindow();
    EXPECT_EQ(holder->lost, 1);
}

// What window managers are told: the layout's minimal size as the minimum, and the fixed extent in
// a direction the window cannot grow; a window that grows both ways has no maximum.
TEST(ZeSdlWindowE2E, SizeHintsFollowTheLayout)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    struct Case
    {
        const char* name;
        bool growWidth;
        bool growHeight;
        int minWidth, minHeight, maxWidth, maxHeight;
    };
    const Case cases[] = {
        {"grows both ways", true, true, 120, 70, 32767, 32767},
        {"grows in width", true, false, 120, 70, 32767, 70},
        {"grows in height", false, true, 120, 70, 120, 32767},
        {"fixed", false, false, 120, 70, 120, 70},
    };
    ZeSdlWindowSystem system;
    {
        ZeE2EGpuMode software(0);
        system.Initialize();
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RealWindow w(&system, ZeSize{120, 70}, c.growWidth, c.growHeight);
        ASSERT_EQ(w.window.minimalSize.width, 120);
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        ASSERT_TRUE(ZeX11GetSizeHints(w.NativeId(), minWidth, minHeight, maxWidth, maxHeight));
        EXPECT_EQ(minWidth, c.minWidth);
        EXPECT_EQ(minHeight, c.minHeight);
        EXPECT_EQ(maxWidth, c.maxWidth);
        EXPECT_EQ(maxHeight, c.maxHeight);
    }
    // The windows' own (never started) window systems went without stopping the shared video.
    EXPECT_TRUE(ZeSdlVideo::IsInitialized());
}

// Another client destroys the program's window under it; the requests the program still makes about
// it fail with BadWindow, which is logged, and the program goes on (it exits normally here).
TEST(ZeSdlWindowE2E, ProtocolErrorsAboutGoneWindowsAreLoggedAndSurvived)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string error;
            if (!ZeSdlVideo::Initialize(error))
                std::exit(3);
            const uint32_t id = ZeSdlVideo::CreateWindow(1, "Gone", 10, 10, 50, 40, false);
            ZeSdlVideo::Show(id);
            ZeMessageQueue queue;
            for (int i = 0; i < 20; ++i)
            {
                ZeSdlVideo::Feed(queue);
                ZeSdlVideo::Wait(5);
            }
            if (!ZeX11DestroyWindow(ZeSdlVideo::GetNativeId(id)))
                std::exit(4);
            ZeSdlVideo::Raise(id);
            ZeSdlVideo::SetCaption(id, "Still here");
            ZeSdlVideo::SetRect(id, 20, 20, 70, 50);
            for (int i = 0; i < 40; ++i)
            {
                ZeSdlVideo::Feed(queue);
                ZeSdlVideo::Wait(5);
            }
            std::exit(ZeSdlVideo::IsDisplayLost() ? 5 : 0);
        },
        ::testing::ExitedWithCode(0), "X error ignored: BadWindow");
}

/// For a test whose body runs in a child that rewrites the root window's resources: ready when the
/// display is one the tests started themselves. The child starts the test again, on the display
/// the scope started (its DISPLAY then is set): the mark tells it that the display is still the
/// tests' own.
struct OwnResources
{
    static constexpr const char* kMark = "ZE_TEST_OWN_DISPLAY";

    explicit OwnResources(const ZeE2EDisplay& display)
        : ready(display.pid != 0 || std::getenv(kMark) != nullptr)
    {
        if (!ready)
            return;
        setenv(kMark, "1", 1);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    ~OwnResources()
    {
        if (ready)
            unsetenv(kMark);
    }
    OwnResources(const OwnResources&) = delete;
    OwnResources& operator=(const OwnResources&) = delete;

    bool ready;
};

/// A display of the tests' own with the screen given (see OwnResources), else the test is skipped.
#define ZE_E2E_OWN_RESOURCES(screen)                                                                                   \
    ZE_E2E_DISPLAY(display, screen);                                                                                   \
    const OwnResources own(display);                                                                                   \
    if (!own.ready)                                                                                                    \
    GTEST_SKIP() << "DISPLAY is set: the display's resources are not the tests' own"

// The desktop's "Xft.dpi" (what GNOME and KDE publish of their scaling setting) is the scale of
// every display; without it, the display's own DPI counts (100 on Xvfb: a scale of 1).
TEST(ZeSdlWindowE2E, TheDesktopsDpiSetsTheDisplayScale)
{
    ZE_E2E_OWN_RESOURCES("640x480x24");
    EXPECT_EXIT(
        {
            std::string error;
            if (!ZeX11SetRootText("RESOURCE_MANAGER", "Xft.antialias:\t1\nXft.dpi:\t192\n") ||
                !ZeSdlVideo::Initialize(error))
                std::exit(3);
            const double desktop = ZeSdlVideo::GetDisplayScale(10, 10);
            ZeSdlVideo::Shutdown();
            if (!ZeX11SetRootText("RESOURCE_MANAGER", "Xft.antialias:\t1\n") || !ZeSdlVideo::Initialize(error))
                std::exit(3);
            const double own = ZeSdlVideo::GetDisplayScale(10, 10);
            ZeSdlVideo::Shutdown();
            std::exit(desktop == 2.0 && own == 1.0 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// The desktop publishes its resources anew while a window is open (its scaling setting changed):
// the new "Xft.dpi" is the display scale at once and the window is told to look at its scale again;
// resources without one give the display's own DPI back, and an unchanged DPI tells nobody.
TEST(ZeSdlWindowE2E, ANewDesktopDpiReachesOpenWindows)
{
    ZE_E2E_OWN_RESOURCES("640x480x24");
    EXPECT_EXIT(
        {
            std::string error;
            if (!ZeX11SetRootText("RESOURCE_MANAGER", "Xft.antialias:\t1\n") || !ZeSdlVideo::Initialize(error))
                std::exit(3);
            const uint32_t id = ZeSdlVideo::CreateWindow(7, "Scale", 10, 10, 80, 60, false);
            ZeSdlVideo::Show(id);
            ZeMessageQueue queue;
            // Events fed until the scale is the one expected: how often the window was told to look again.
            const auto settle = [&](double expected)
            {
                int32_t told = 0;
                for (int i = 0; i < 200; ++i)
                {
                    ZeSdlVideo::Feed(queue);
                    told += queue.RemovePosted(WM_DPICHANGED);
                    if (ZeSdlVideo::GetDisplayScale(10, 10) == expected && i >= 20)
                        break;
                    ZeSdlVideo::Wait(5);
                }
                return ZeSdlVideo::GetDisplayScale(10, 10) == expected ? told : -1;
            };
            if (settle(1.0) != 0)
                std::exit(4);
            const bool doubled = ZeX11SetRootText("RESOURCE_MANAGER", "Xft.antialias:\t1\nXft.dpi:\t192\n");
            if (!doubled || settle(2.0) != 1)
                std::exit(5);
            // The same DPI published again (another resource changed) tells nobody.
            if (!ZeX11SetRootText("RESOURCE_MANAGER", "Xft.antialias:\t0\nXft.dpi:\t192\n") || settle(2.0) != 0)
                std::exit(6);
            if (!ZeX11SetRootText("RESOURCE_MANAGER", "Xft.antialias:\t1\n") || settle(1.0) != 1)
                std::exit(7);
            ZeSdlVideo::Shutdown();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Every native operation counts in the message-loop guard: while another thread is inside the
// window system the window procedure refuses messages, and the GUI thread's next native operation
// takes the window system back, so the messages after it are handled again.
TEST(ZeSdlWindowE2E, NativeOperationsTakeTheWindowSystemBackFromAnotherThread)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    ZeE2EGpuMode software(0);
    ZeSdlWindowSystem system;
    system.Initialize();
    ZeWindowSystem::SetCurrent(&system);
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    guitest::ColorBox window{&root, "W", ZeColor::FromRGBA(10, 20, 30, 255)};
    window.minimalClientSize = {60, 40};
    system.CreateNativeWindow(&window);
    ZeTestShowWindow(system, window);
    int32_t routed = 0;
    system.routeMessage = [&](ZeControl*, ZeControlMessage& m) -> int32_t
    {
        routed += m.code == ZeControlMessage::LeftDown;
        return 1;
    };
    const uintptr_t handle = ZeWindowSystem::HandleOf(&window);
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool release = false;
    std::thread other(
        [&]
        {
            ZeMessageLoopGuard guard(&system, ZeMessageLoopGuard::Mode::Counting);
            std::unique_lock lock(m);
            held = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return held; });
    }
    system.GetQueue().Send(handle, WM_LBUTTONDOWN);
    EXPECT_EQ(routed, 0) << "refused while the other thread is inside";
    system.SetRect(&window, ZeRect{20, 30, 79, 69});
    system.GetQueue().Send(handle, WM_LBUTTONDOWN);
    EXPECT_EQ(routed, 1) << "handled again after this thread's own native operation";
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    other.join();
    system.DestroyNativeWindow(&window);
    ZeWindowSystem::SetCurrent(nullptr);
}

// SDL gives back, when it quits, the X error handler it found when it started. An error still
// queued then (a wake-up sent to a window destroyed meanwhile, read when SDL closes its connection)
// must meet the program's handler, not Xlib's default, which ends the process with status 1.
TEST(ZeSdlWindowE2E, AnErrorThatArrivesAfterTheVideoSystemQuitsIsSurvived)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string error;
            if (!ZeSdlVideo::Initialize(error))
                std::exit(3);
            ZeSdlVideo::Shutdown();
            // A busy server may refuse a connection for a moment.
            Display* display = nullptr;
            for (int tries = 0; tries < 40 && display == nullptr; ++tries)
                if ((display = XOpenDisplay(nullptr)) == nullptr)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (display == nullptr)
                std::exit(4);
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.format = 32;
            XSendEvent(display, 0x1FFFFF, False, NoEventMask, &event);
            XSync(display, False);
            XCloseDisplay(display);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "X error ignored: BadWindow");
}
} // namespace

// The tests' own display does not reset when its last client leaves (a reset drops every connection
// made meanwhile, so a program starting while a probe disconnects would fail to start): each
// connection below is the display's only client, and what one leaves on the root window the next
// one finds.
TEST(ZeTestXServerE2E, TheDisplayKeepsItsStateWhenItsLastClientLeaves)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    if (x.pid == 0)
        GTEST_SKIP() << "DISPLAY is set: the display is not the tests' own";
    for (const char* mark : {"first", "second", "third"})
    {
        SCOPED_TRACE(mark);
        ASSERT_TRUE(ZeX11SetRootText("ZE_TEST_MARK", mark));
        std::string text;
        ASSERT_TRUE(ZeX11GetRootText("ZE_TEST_MARK", text)) << "the next connection was refused";
        EXPECT_EQ(text, mark);
    }
}

// A window's capture holds what it paints, with opaque alpha: from the back buffer in software
// ("Enable" 0), from the frame in OpenGL ("Enable" 1, Mesa under Xvfb).
void ExpectCaptureOfPaintedWindow(int32_t mode)
{
    ZeE2EGpuMode drawing(mode);
    try
    {
        ZeSdlWindowSystem system;
        system.Initialize();
        ZeWindowSystem::SetCurrent(&system);
        ZeControl root{ZeControl::RootTag::Root, nullptr};
        const ZeColor fill = ZeColor::FromRGBA(200, 40, 10, 255);
        const ZeColor frame = ZeColor::FromRGBA(0, 90, 255, 255);
        guitest::ColorBox window{&root, "W", fill, frame};
        window.minimalClientSize = {60, 40};
        window.flags.encloseChildren = false;
        system.CreateNativeWindow(&window);
        ZeTestShowWindow(system, window);
        system.ProcessMessages();
        ZeBitmap shot;
        EXPECT_TRUE(system.CaptureWindow(&window, shot));
        EXPECT_EQ(shot.GetWidth(), window.size.width);
        EXPECT_EQ(shot.GetHeight(), window.size.height);
        if (shot.GetWidth() > 0 && shot.GetHeight() > 0)
        {
            const ZeColor center = shot.GetPixel(shot.GetWidth() / 2, shot.GetHeight() / 2);
            const ZeColor corner = shot.GetPixel(0, 0);
            EXPECT_EQ(center.a, 255);
            EXPECT_EQ((ZeColor::FromRGBA(center.r, center.g, center.b, 255)), fill);
            if (mode == 0)
                EXPECT_EQ((ZeColor::FromRGBA(corner.r, corner.g, corner.b, 255)), frame);
            else // OpenGL smooths the one-pixel frame into the fill: it still reads mostly blue
                EXPECT_GT(corner.b, corner.r);
        }
        system.DestroyNativeWindow(&window);
    }
    catch (const ZeException& e)
    {
        ADD_FAILURE() << e.GetMessage().ToUTF8();
    }
    ZeWindowSystem::SetCurrent(nullptr);
}

TEST(ZeSdlWindowE2E, CaptureWindowCopiesTheBackBuffer)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    ExpectCaptureOfPaintedWindow(0);
}

TEST(ZeSdlWindowE2E, CaptureWindowReadsTheOpenGLFrame)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    ExpectCaptureOfPaintedWindow(1);
}
