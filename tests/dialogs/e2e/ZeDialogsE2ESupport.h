// Helpers of the dialogs' end-to-end tests: the real screen of the standard dialogs, where their
// boxes open for real, clicks made through XTest that answer modal boxes while the GUI thread pumps,
// timers that act later, and the comparison of a window's pixels with the picture stored when it was
// checked by eye.
#pragma once

#include "core/ZeEvent.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeTimer.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeE2EScreen.h"
#include "tests/support/ZeTestInput.h"
#include "tests/support/ZeTestSupport.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace dialogse2e
{
inline std::string ClickAt(ZePoint p)
{
    return "mousemove " + ZeE2EAt(p) + " click 1";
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
        ZeTestInputLater(m_action(*m_box));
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
        ASSERT_TRUE(ZeE2EReadWindow(window, shot));
        differing = ZeE2ECountDifferences(shot, expected, 8);
    }
    EXPECT_EQ(ZeE2ECompareWithStored(shot, stored, name), 0)
        << "compare " << ZeE2EOutputPath(name) << " with the stored picture";
}

// The real screen with the standard dialogs registered, where message boxes open as real windows
// (the test program's recorders go for the scope) and the framework timers tick from the queue, as
// the GUI manager sets it up.
struct RealScreen : ZeE2EScreen
{
    RealScreen()
        : ZeE2EScreen(&ZeRegisterStandardDialogs)
    {
        ZeMessageBox::SetHook(nullptr);
        ZeMessageBox::SetQuestionHook(nullptr);
        System().GetQueue().externalTimers = [](int64_t now) { return ZeTimer::NextDue(now); };
    }
    ~RealScreen()
    {
        ZeGetMessageDialogHooks().dialogShown = nullptr;
        ZeGetEditDialogHooks().dialogShown = nullptr;
        ZeTestMessageBoxes::Install();
    }
};

inline ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}
} // namespace dialogse2e
