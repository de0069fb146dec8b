// End-to-end: windows of the SDL window system painted through OpenGL (Mesa under Xvfb when no display
// is set), the choice by "Enable", and the switch to software drawing when a context cannot be made.
#include "core/settings/ZeGlobalSettings.h"
#include "drawing/ZeDrawerOpenGL.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "gui/windowing/ZeSdlGLContext.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZePages.h"
#include "platform/ZeSdlGL.h"
#include "platform/ZeSdlVideo.h"
#include "platform/ZeSystemInfo.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/support/ZeE2ESupport.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Scene
{
    ZeE2EDisplay x;
    ZeSdlWindowSystem system;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    guitest::ColorBox window{&root, "W", ZeColor::FromRGBA(30, 140, 230, 255)};
    bool ready = false;

    Scene()
    {
        if (!x.ready)
            return;
        system.Initialize();
        ZeWindowSystem::SetCurrent(&system);
        window.windowPosition = {20, 30};
        window.minimalClientSize = {60, 40};
        window.flags.encloseChildren = false;
        ready = true;
    }
    ~Scene()
    {
        if (window.flags.hasNativeWindow)
            system.DestroyNativeWindow(&window);
        ZeWindowSystem::SetCurrent(nullptr);
    }
    void Open()
    {
        system.CreateNativeWindow(&window);
        ZeTestShowWindow(system, window);
        system.SetRect(&window, ZeRect{20, 30, 79, 69});
        system.ShowNativeWindow(&window);
    }
    void Pump(int32_t ms) { ZeE2EPumpMessages(system, ms); }
};

/// A window filled with small masks, one quad each, as a page of text paints its glyphs.
class MaskField : public ZeControl
{
public:
    explicit MaskField(ZeControl* parent)
        : ZeControl(parent, ZeString::FromUTF8("M"))
        , mask(6, 9)
    {
        mask.Fill(200);
    }

    void PaintContents(ZeDrawer& drawer) override
    {
        ++paintCount;
        const ZeSize s = GetShownSize();
        drawer.FillRectangle(ZeRect{0, 0, s.width - 1, s.height - 1}, ZeColor::FromRGBA(20, 20, 20, 255),
                             BlendMode::AlphaBlend);
        for (int32_t pass = 0; pass < 4; ++pass)
            for (int32_t y = 0; y + 9 <= s.height; y += 10)
                for (int32_t x = pass; x + 6 <= s.width; x += 7)
                    drawer.AlphaMask(ZeRect{x, y, x + 5, y + 8}, mask, ZePoint{},
                                     ZeColor::FromRGBA(static_cast<uint8_t>(60 * pass), 230, 120, 255),
                                     BlendMode::AlphaBlend);
    }

    ZeAlphaMask mask;
    int32_t paintCount = 0;
};

/// A native window made without OpenGL support, which cannot take a context, and a control for it.
struct PlainWindow
{
    PlainWindow()
    {
        ZeSdlGL::SetOpenGLWindows(false);
        id = ZeSdlVideo::CreateWindow(7, "plain", 0, 0, 40, 30, true);
    }
    ~PlainWindow()
    {
        if (id != 0)
            ZeSdlVideo::DestroyWindow(id);
    }
    uint32_t id = 0;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    guitest::ColorBox window{&root, "P", ZeColor::FromRGBA(1, 2, 3, 255)};
};

TEST(ZeSdlGLWindowE2E, EnableOnePaintsTheWindowThroughOpenGL)
{
    ZeE2EGpuMode mode(1);
    ZeTestMessageBoxes::Clear();
    Scene scene;
    if (!scene.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    scene.Open();
    ZeDrawer* drawer = scene.system.GetWindowDrawer(&scene.window);
    auto* gl = dynamic_cast<ZeDrawerOpenGL*>(drawer);
    if (!gl)
        GTEST_SKIP() << "no OpenGL here: " << (ZeTestMessageBoxes::Take().empty() ? "" : "context failed");
    EXPECT_TRUE(gl->HasFrameBuffer());
    scene.Pump(400);
    scene.window.InvalidateRect(ZeRect{0, 0, 59, 39});
    scene.window.FlushNativeDirtyRect();
    scene.Pump(300);
    EXPECT_GT(scene.window.paintCount, 0);
    // A kept frame: repaint requests are dirty rectangles again.
    EXPECT_FALSE(scene.window.flags.fullRepaint);
    EXPECT_EQ(gl->GetWidth(), 60);
    EXPECT_EQ(gl->GetHeight(), 40);
    std::vector<uint32_t> screen(60 * 40);
    ASSERT_TRUE(ZeSdlVideo::ReadScreen(20, 30, 60, 40, screen.data()));
    int32_t differences = 0;
    for (uint32_t p : screen)
        differences += (p & 0xFFFFFF) != 0x1E8CE6u;
    EXPECT_EQ(differences, 0);
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
}

// A window made small and sized before it is shown: its first frame may go out at the size the
// driver took when the context was made, so the window system paints a second one by itself and
// the whole window shows its colour without any further request.
TEST(ZeSdlGLWindowE2E, AWindowSizedAfterItsContextWasMadeShowsWholeWithoutFurtherRequests)
{
    ZeE2EGpuMode mode(1);
    Scene scene;
    if (!scene.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    scene.window.minimalClientSize = {16, 16};
    scene.system.CreateNativeWindow(&scene.window);
    if (!dynamic_cast<ZeDrawerOpenGL*>(scene.system.GetWindowDrawer(&scene.window)))
        GTEST_SKIP() << "no OpenGL here";
    scene.window.minimalClientSize = {60, 40};
    ZeTestShowWindow(scene.system, scene.window);
    scene.system.SetRect(&scene.window, ZeRect{20, 30, 79, 69});
    scene.system.ShowNativeWindow(&scene.window);
    std::vector<uint32_t> screen(60 * 40);
    int32_t differences = -1;
    for (int waited = 0; waited < 5000 && differences != 0; waited += 100)
    {
        scene.Pump(100);
        ASSERT_TRUE(ZeSdlVideo::ReadScreen(20, 30, 60, 40, screen.data()));
        differences = 0;
        for (uint32_t p : screen)
            differences += (p & 0xFFFFFF) != 0x1E8CE6u;
    }
    EXPECT_EQ(differences, 0);
    // The frame that followed was the last: nothing keeps asking for paints.
    scene.Pump(300);
    EXPECT_FALSE(scene.system.GetQueue().NeedsPaint(ZeWindowSystem::HandleOf(&scene.window)));
}

TEST(ZeSdlGLWindowE2E, EnableTwoDrawsWithoutAFrameBufferAndRepaintsWhole)
{
    ZeE2EGpuMode mode(2);
    Scene scene;
    if (!scene.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    scene.Open();
    auto* gl = dynamic_cast<ZeDrawerOpenGL*>(scene.system.GetWindowDrawer(&scene.window));
    if (!gl)
        GTEST_SKIP() << "no OpenGL here";
    EXPECT_FALSE(gl->HasFrameBuffer());
    scene.Pump(400);
    scene.window.InvalidateRect(ZeRect{0, 0, 9, 9});
    scene.window.FlushNativeDirtyRect();
    scene.Pump(300);
    EXPECT_TRUE(scene.window.flags.fullRepaint);
    std::vector<uint32_t> screen(60 * 40);
    ASSERT_TRUE(ZeSdlVideo::ReadScreen(20, 30, 60, 40, screen.data()));
    EXPECT_EQ(screen[20 * 60 + 30] & 0xFFFFFF, 0x1E8CE6u);
}

TEST(ZeSdlGLWindowE2E, EnableZeroKeepsTheSoftwareBackBuffer)
{
    ZeE2EGpuMode mode(0);
    Scene scene;
    if (!scene.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    scene.Open();
    EXPECT_EQ(dynamic_cast<ZeDrawerOpenGL*>(scene.system.GetWindowDrawer(&scene.window)), nullptr);
}

TEST(ZeSdlGLWindowE2E, AFailedContextSwitchesTheProcessToSoftwareAndTellsTheUserOnce)
{
    ZeE2EGpuMode mode(1);
    Scene scene;
    if (!scene.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    ZeSdlGLWindow::ResetToldUserForTests();
    ZeTestMessageBoxes::Clear();
    PlainWindow plainWindow;
    ASSERT_NE(plainWindow.id, 0u);
    const uint32_t plain = plainWindow.id;
    guitest::ColorBox& window = plainWindow.window;
    EXPECT_EQ(ZeSdlGLWindow::Attach(&window, plain), nullptr);
    EXPECT_EQ(ZeGetGlobalSettings().GetGpuMode(), 0);
    EXPECT_EQ(ZeGetGlobalSettings().enable, 1) << "the stored choice stays";
    EXPECT_FALSE(window.flags.fullRepaint);
    ASSERT_NE(window.paintDispatch, nullptr);
    EXPECT_EQ(dynamic_cast<ZeOpenGLPaintDispatch*>(window.paintDispatch.get()), nullptr);
    // A second failure (after someone turned OpenGL back on) is not told again.
    ZeGetGlobalSettings().gpuFailed = false;
    EXPECT_EQ(ZeSdlGLWindow::Attach(&window, plain), nullptr);
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(ZeSdlGLWindow::kOutOfGpuResources, 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Error initializing OpenGL pixel format. "), std::string::npos) << boxes[0].text;

    // Windows made after the switch paint through software.
    scene.Open();
    EXPECT_EQ(dynamic_cast<ZeDrawerOpenGL*>(scene.system.GetWindowDrawer(&scene.window)), nullptr);
    scene.Pump(300);
    std::vector<uint32_t> screen(60 * 40);
    ASSERT_TRUE(ZeSdlVideo::ReadScreen(20, 30, 60, 40, screen.data()));
    EXPECT_EQ(screen[20 * 60 + 30] & 0xFFFFFF, 0x1E8CE6u);
}

// A control whose painting fails.
class FailingBox : public guitest::ColorBox
{
public:
    using ColorBox::ColorBox;
    bool fail = false;
    void PaintContents(ZeDrawer& drawer) override
    {
        ColorBox::PaintContents(drawer);
        drawer.LineTo(ZePoint{1, 1}, ZePen{ZeColor::FromRGBA(255, 255, 255), 1});
        drawer.LineTo(ZePoint{5, 5}, ZePen{ZeColor::FromRGBA(255, 255, 255), 1});
        if (fail)
            throw std::runtime_error("paint failed");
        drawer.LineToF();
    }
};

// A 40 x 30 window of class Box (a child of a root of its own) on an SDL window whose OpenGL set-up
// is attached directly, without a window system; the test is skipped when there is no OpenGL.
template <class Box>
void WithAttachedWindow(uint32_t number, const char* id, ZeColor fill,
                        const std::function<void(Box& window, ZeControl& root, ZeSdlGLWindow& gl)>& check)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    std::string error;
    ASSERT_TRUE(ZeSdlVideo::Initialize(error)) << error;
    {
        ZeSdlGL::SetOpenGLWindows(true);
        const uint32_t windowId = ZeSdlVideo::CreateWindow(number, id, 0, 0, 40, 30, true);
        ZeControl root{ZeControl::RootTag::Root, nullptr};
        Box window{&root, id, fill};
        window.minimalClientSize = {40, 30};
        window.flags.hasNativeWindow = true;
        std::unique_ptr<ZeSdlGLWindow> gl = ZeSdlGLWindow::Attach(&window, windowId);
        if (!gl)
            GTEST_SKIP() << "no OpenGL here";
        window.LayoutWindow();
        check(window, root, *gl);
        gl.reset();
        window.flags.hasNativeWindow = false;
        ZeSdlVideo::DestroyWindow(windowId);
    }
    ZeDrawerOpenGL::ShutdownGlobal();
    ZeSdlVideo::Shutdown();
}

// The fallback after a failed context lasts for the process only: "GPU.xml" keeps the user's choice
// through a later save of any other setting, so the next start tries OpenGL again.
TEST(ZeSdlGLWindowE2E, AFailedContextLeavesTheStoredChoiceToTheNextSave)
{
    ZeE2EGpuMode mode(1);
    Scene scene;
    if (!scene.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    const ZeGlobalSettings kept = ZeGetGlobalSettings();
    ZeSdlGLWindow::ResetToldUserForTests();
    ZeTestMessageBoxes::Clear();
    ZeTestTempFolder folder;
    const std::string file = folder.Path() + "/GPU.xml";
    std::ofstream(file) << "<GPU Enable=\"2\"/>";
    {
        ZeWindows windows(ZeString::FromUTF8(file));
        ASSERT_EQ(ZeGetGlobalSettings().enable, 2);
        {
            PlainWindow plain;
            ASSERT_NE(plain.id, 0u);
            EXPECT_EQ(ZeSdlGLWindow::Attach(&plain.window, plain.id), nullptr);
        }
        EXPECT_EQ(ZeGetGlobalSettings().GetGpuMode(), 0);
        // Another setting changes and is saved (as the settings windows do).
        ZeGetGlobalSettings().tabletMode = true;
        windows.SaveSettings();
    }
    EXPECT_EQ(ZeTestMessageBoxes::Take().size(), 1u);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Enable=\"2\""), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("TabletMode="), std::string::npos) << text.str();
    ZeGetGlobalSettings() = kept;
}

TEST(ZeSdlGLWindowE2E, AnExceptionWhilePaintingEndsTheFrame)
{
    ZeE2EGpuMode mode(1);
    WithAttachedWindow<FailingBox>(9, "F", ZeColor::FromRGBA(1, 2, 3, 255),
                                   [](FailingBox& window, ZeControl&, ZeSdlGLWindow& gl)
                                   {
                                       window.fail = true;
                                       EXPECT_THROW(gl.Paint(), std::runtime_error);
                                       EXPECT_FALSE(gl.GetDrawer().IsInFrame());
                                       EXPECT_EQ(gl.GetDrawer().GetPathPointCount(), 0);
                                       EXPECT_FALSE(ZeSdlGL::HasCurrentContext());
                                       EXPECT_TRUE(window.flags.fullRepaint);
                                       window.fail = false;
                                       EXPECT_NO_THROW(gl.Paint());
                                       ZeBitmap shot;
                                       gl.GetScreenShot(shot);
                                       ASSERT_EQ(shot.GetWidth(), 40);
                                       EXPECT_EQ(shot.GetRow(20)[30], 0xFF010203u);
                                   });
}
} // namespace

namespace
{
// A window made able to carry a context may still end up without one (its context failed): its
// software back buffer must reach the screen all the same.
TEST(ZeSdlGLWindowE2E, AnOpenGLCapableWindowShowsASoftwareBackBuffer)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    std::string error;
    ASSERT_TRUE(ZeSdlVideo::Initialize(error)) << error;
    ZeSdlGL::SetOpenGLWindows(true);
    const uint32_t id = ZeSdlVideo::CreateWindow(11, "capable", 10, 10, 32, 24, true);
    ZeSdlGL::SetOpenGLWindows(false);
    ASSERT_NE(id, 0u);
    ZeSdlVideo::Show(id);
    std::vector<uint32_t> pixels(32 * 24, 0xFF336699u);
    std::vector<uint32_t> screen(32 * 24);
    bool shown = false;
    for (int attempt = 0; attempt < 40 && !shown; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ZeMessageQueue queue;
        ZeSdlVideo::Feed(queue);
        ASSERT_TRUE(ZeSdlVideo::Present(id, pixels.data(), 32, 24, 32 * 4, 0, 0, 31, 23));
        shown = ZeSdlVideo::ReadScreen(10, 10, 32, 24, screen.data()) && (screen[12 * 32 + 16] & 0xFFFFFF) == 0x336699u;
    }
    EXPECT_TRUE(shown);
    ZeSdlVideo::DestroyWindow(id);
    ZeSdlVideo::Shutdown();
}
} // namespace

namespace
{
// The style's shade darkens an inactive window's frame, and an active one's while it owns a
// visible modal window; an active window without one is shown as painted. The screenshot is the
// shown frame, shade included, with a kept frame texture (mode 1) and without one (basic mode 2).
class ZeSdlGLWindowShadeE2E : public testing::TestWithParam<int>
{
};

TEST_P(ZeSdlGLWindowShadeE2E, TheShadeCoversInactiveWindowsAndWindowsWaitingOnAModalWindow)
{
    ZeE2EGpuMode mode(GetParam());
    WithAttachedWindow<guitest::ColorBox>(11, "S", ZeColor::FromRGBA(200, 100, 40, 255),
                                          [](guitest::ColorBox& window, ZeControl& root, ZeSdlGLWindow& gl)
                                          {
                                              ZeSdlGLWindow::SetShadeSource(
                                                  [](ZeControl*) { return ZeColor::FromRGBA(0, 0, 0, 128); });
                                              guitest::ColorBox modal{&root, "M", ZeColor::FromRGBA(0, 0, 0, 255)};
                                              modal.flags.modal = true;
                                              modal.size = {20, 10};
                                              modal.SetOwnerWindow(&window);
                                              struct Case
                                              {
                                                  const char* name;
                                                  bool active;
                                                  bool modalShown;
                                                  bool shaded;
                                              } cases[] = {
                                                  {"inactive", false, false, true},
                                                  {"active", true, false, false},
                                                  {"active with a visible modal window", true, true, true},
                                              };
                                              for (const Case& c : cases)
                                              {
                                                  SCOPED_TRACE(c.name);
                                                  window.flags.active = c.active;
                                                  modal.flags.visible = c.modalShown;
                                                  EXPECT_EQ(gl.GetFrameShade().a != 0, c.shaded);
                                                  ZeBitmap shot;
                                                  gl.GetScreenShot(shot);
                                                  ASSERT_EQ(shot.GetWidth(), 40);
                                                  const ZeColor seen = ZeColor::FromUInt32(shot.GetRow(15)[20]);
                                                  if (c.shaded)
                                                      EXPECT_LT(seen.r, 120);
                                                  else
                                                      EXPECT_EQ(seen, ZeColor::FromRGBA(200, 100, 40, 255));
                                              }
                                              ZeSdlGLWindow::SetShadeSource(nullptr);
                                              modal.SetOwnerWindow(nullptr);
                                          });
}

INSTANTIATE_TEST_SUITE_P(GpuModes, ZeSdlGLWindowShadeE2E, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info)
                         { return info.param == 1 ? std::string("FrameBuffer") : std::string("Basic"); });
} // namespace

// The driver frees what a frame of many primitives took once it is drawn, below what stays on the
// heap: a large window painted whole gives it back after its frame, so the window at rest holds
// only what it uses.
TEST(ZeSdlGLWindowE2E, AFrameOfManyPrimitivesLeavesNoLargeFreeHeapBehind)
{
    ZeE2EGpuMode mode(1);
    ZeE2EDisplay x("1280x1024x24");
    if (!x.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    ZeSdlWindowSystem system;
    system.Initialize();
    ZeWindowSystem::SetCurrent(&system);
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    MaskField window(&root);
    window.windowPosition = {0, 0};
    window.minimalClientSize = {1200, 900};
    system.CreateNativeWindow(&window);
    if (!dynamic_cast<ZeDrawerOpenGL*>(system.GetWindowDrawer(&window)))
    {
        system.DestroyNativeWindow(&window);
        ZeWindowSystem::SetCurrent(nullptr);
        GTEST_SKIP() << "no OpenGL here";
    }
    ZeTestShowWindow(system, window);
    system.SetRect(&window, ZeRect{0, 0, 1199, 899});
    system.ShowNativeWindow(&window);
    ZeE2EPumpMessages(system, 500);
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        window.MarkWholeDirty();
        window.RepaintNow();
    }
    EXPECT_GT(window.paintCount, 0);
    const uint64_t afterFrame = ZeSystemInfo::GetResidentSetSize();
    ZePages::ReturnFreeHeap();
    const uint64_t atRest = ZeSystemInfo::GetResidentSetSize();
    ASSERT_GT(atRest, 0u);
    // Two frames of some 60,000 quads each leave about 40 MB behind when nothing gives it back.
    EXPECT_LT(afterFrame - std::min(afterFrame, atRest), 8ull << 20);
    system.DestroyNativeWindow(&window);
    ZeWindowSystem::SetCurrent(nullptr);
}
