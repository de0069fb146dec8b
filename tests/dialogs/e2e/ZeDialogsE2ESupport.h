// Helpers of the dialogs' end-to-end tests: a real screen (Xvfb when no display is set, software
// drawing) with the built-in style, XTest input that runs while the GUI thread pumps, timers that
// act later, and the comparison of a window's pixels with the picture stored when it was checked by eye.
#pragma once

#include "controls/ZeStandardControls.h"
#include "core/ZeEvent.h"
#include "core/files/ZeFile_Internal.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeTimer.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeGlobalSettings.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeSdlVideo.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeTestInput.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestXServer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace dialogse2e
{
inline std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    const std::string path = folder && *folder ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

// Whether the display takes input made by the server (XTest).
inline bool HasTestInput()
{
    return ZeTestInput("");
}

// Runs the input script without waiting for it: the GUI thread must keep pumping while it acts.
inline void InputLater(const std::string& arguments)
{
    ZeTestInputLater(arguments);
}

inline std::string ClickAt(ZePoint p)
{
    return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1";
}

inline ZePoint ScreenCenterOf(ZeControl& control)
{
    const ZePoint origin = control.window->GetScreenOrigin();
    return ZePoint{origin.x + control.windowPosition.x + control.size.width / 2,
                   origin.y + control.windowPosition.y + control.size.height / 2};
}

// A one-shot action on the GUI thread after a delay, run by the modal loop's timers.
class Later final : public ZeTimer
{
public:
    explicit Later(std::function<void()> action)
        : m_action(std::move(action))
    {
    }
    void OnTimer() override
    {
        Stop();
        if (m_action)
            m_action();
    }

private:
    std::function<void()> m_action;
};

// Answers a modal box with an input script once it is on screen, and again every 2.5 s while the
// box is still open: on a loaded machine a click can come before the box takes input, and a box
// nobody answers would hold the test for ever. After the twelfth
// try the box is ended with 0 and the test fails. The action reads the box's place when it runs, so
// it never runs once the box is gone.
class AnswerBox final : public ZeTimer
{
public:
    /// `waiting`, when given, says whether the box still waits for this answer (a box that has
    /// opened another one in answer does not).
    AnswerBox(ZeControl* box, std::function<std::string(ZeControl&)> action, int32_t firstMs = 700,
              std::function<bool()> waiting = nullptr)
        : m_box(box)
        , m_action(std::move(action))
        , m_waiting(std::move(waiting))
    {
        Start(firstMs);
    }
    void OnTimer() override
    {
        Stop();
        ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
        if (system == nullptr || system->FindWindow(ZeWindowSystem::HandleOf(m_box)) != m_box ||
            (m_waiting && !m_waiting()))
            return;
        if (++m_tries > 12)
        {
            ADD_FAILURE() << "the box \"" << m_box->GetCaption().ToUTF8() << "\" was not answered";
            system->EndModalLoop(m_box, 0);
            return;
        }
        InputLater(m_action(*m_box));
        Start(2500);
    }

private:
    ZeControl* m_box;
    std::function<std::string(ZeControl&)> m_action;
    std::function<bool()> m_waiting;
    int32_t m_tries = 0;
};

// Reads the window from the screen, saves it, and compares it with the stored picture. The X server
// may not have drawn the window's last pixels yet when they are first read (on a busy machine the
// read can overtake them), so the window is painted and read again, for up to a second, until it
// matches.
inline void CompareWithStored(ZeControl& window, const std::string& name)
{
    const std::string path = OutputPath(name);
    const std::string stored = std::string(ZE_TEST_DATA_DIR) + "/dialogs/" + name;
    ZeBitmap expected;
    if (std::filesystem::exists(stored))
        expected.LoadPNGFile(ZeString::FromUTF8(stored));
    ZeBitmap shot;
    int32_t differing = -1;
    for (int attempt = 0; attempt < 10 && differing != 0; ++attempt)
    {
        if (attempt > 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
                system->ProcessMessages();
        }
        window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
        window.FlushNativeDirtyRect();
        window.UpdateWindow();
        const ZePoint origin = window.GetScreenOrigin();
        const ZeSize s = window.GetShownSize();
        std::vector<uint32_t> screen(static_cast<size_t>(s.width) * s.height);
        ASSERT_TRUE(ZeSdlVideo::ReadScreen(origin.x, origin.y, s.width, s.height, screen.data()));
        shot = ZeBitmap(s.width, s.height);
        for (size_t i = 0; i < screen.size(); ++i)
            shot.GetPixels()[i] = screen[i] | 0xFF000000u;
        if (expected.GetWidth() != shot.GetWidth() || expected.GetHeight() != shot.GetHeight())
            continue;
        differing = 0;
        for (int32_t y = 0; y < shot.GetHeight(); ++y)
            for (int32_t x = 0; x < shot.GetWidth(); ++x)
            {
                const ZeColor a = shot.GetPixel(x, y);
                const ZeColor b = expected.GetPixel(x, y);
                differing += std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8;
            }
    }
    shot.SavePNGFile(ZeString::FromUTF8(path));
    if (!std::filesystem::exists(stored))
    {
        ADD_FAILURE() << "no stored picture " << stored << "; look at " << path;
        return;
    }
    ASSERT_EQ(shot.GetWidth(), expected.GetWidth()) << "compare " << path << " with the stored picture";
    ASSERT_EQ(shot.GetHeight(), expected.GetHeight());
    EXPECT_EQ(differing, 0) << "compare " << path << " with the stored picture";
}

// The display, the built-in style and an SDL window system with software drawing for the scope.
struct RealScreen
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    int32_t gpuMode = ZeGetGlobalSettings().enable;
    std::unique_ptr<ZeVellumar> style;
    std::unique_ptr<ZeSdlWindowSystem> system;

    RealScreen()
    {
        ze::detail::ResetSpecialPathCache();
        // The real box windows open: the test program's recorders go for the scope.
        ZeMessageBox::SetHook(nullptr);
        ZeMessageBox::SetQuestionHook(nullptr);
        ZeGetGlobalSettings().enable = 0;
        ZeFont::InitializeLibrary();
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        ZeRegisterStandardControls();
        ZeRegisterStandardDialogs();
        style = std::make_unique<ZeVellumar>();
        style->PrepareElements(nullptr);
        system = std::make_unique<ZeSdlWindowSystem>();
        // The framework timers tick from the queue, as the GUI manager sets it up.
        system->GetQueue().externalTimers = [](int64_t now) { return ZeTimer::NextDue(now); };
        system->Initialize();
        ZeWindowSystem::SetCurrent(system.get());
    }
    ~RealScreen()
    {
        ZeGetMessageDialogHooks().dialogShown = nullptr;
        ZeGetEditDialogHooks().dialogShown = nullptr;
        ZeTestMessageBoxes::Install();
        ZeWindowSystem::SetCurrent(nullptr);
        system.reset();
        style.reset();
        ZeGetGlobalSettings().enable = gpuMode;
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
        ze::detail::ResetSpecialPathCache();
    }
    void Pump(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
        {
            system->ProcessMessages();
            ZeGlobalEventQueue().Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

inline ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}
} // namespace dialogse2e

/// Starts the display for the test (named x) and skips the test without a display that takes XTest input.
#define ZE_DIALOGS_E2E_SCREEN(x)                                                                                       \
    ZeTestXServer x("800x600x24");                                                                                     \
    if (!x.ready)                                                                                                      \
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";                                             \
    if (!dialogse2e::HasTestInput())                                                                                   \
    GTEST_SKIP() << "the display takes no XTest input"
