// End-to-end test: a question box and a processing dialog on real windows (Xvfb when no display is
// set, software drawing), answered with xdotool keys and clicks; each window's pixels are compared
// with the picture stored when it was checked by eye.
#include "controls/ZeButton.h"
#include "controls/ZeStandardControls.h"
#include "controls/ZeStatic.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/ZeFile_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/ZeProcessingDialog.h"
#include "drawing/ZeTimer.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeFont.h"
#include "gui/ZeGlobalSettings.h"
#include "gui/ZeSdlWindowSystem.h"
#include "io/ZeResourceLibrary.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeSdlVideo.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestXServer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    const std::string path = folder && *folder ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

bool HasXdotool()
{
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// Runs xdotool without waiting for it: the GUI thread must keep pumping while it acts.
void XdotoolLater(const std::string& arguments)
{
    std::thread([arguments] { std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()); }).detach();
}

std::string ClickAt(ZePoint p)
{
    return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1";
}

ZePoint ScreenCenterOf(ZeControl& control)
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

// Reads the window from the screen, saves it, and compares it with the stored picture.
void CompareWithStored(ZeControl& window, const std::string& name)
{
    window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
    window.FlushNativeDirtyRect();
    window.UpdateWindow();
    const ZePoint origin = window.GetScreenOrigin();
    const ZeSize s = window.GetShownSize();
    std::vector<uint32_t> screen(static_cast<size_t>(s.width) * s.height);
    ASSERT_TRUE(ZeSdlVideo::ReadScreen(origin.x, origin.y, s.width, s.height, screen.data()));
    ZeBitmap shot(s.width, s.height);
    for (size_t i = 0; i < screen.size(); ++i)
        shot.GetPixels()[i] = screen[i] | 0xFF000000u;
    const std::string path = OutputPath(name);
    shot.SavePNGFile(ZeString::FromUTF8(path));
    ZeBitmap expected;
    const std::string stored = std::string(ZE_TEST_DATA_DIR) + "/dialogs/" + name;
    if (!std::filesystem::exists(stored))
    {
        ADD_FAILURE() << "no stored picture " << stored << "; look at " << path;
        return;
    }
    expected.LoadPNGFile(ZeString::FromUTF8(stored));
    ASSERT_EQ(shot.GetWidth(), expected.GetWidth()) << "compare " << path << " with the stored picture";
    ASSERT_EQ(shot.GetHeight(), expected.GetHeight());
    int32_t differing = 0;
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x)
        {
            const ZeColor a = shot.GetPixel(x, y);
            const ZeColor b = expected.GetPixel(x, y);
            differing += std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8;
        }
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

ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}

TEST(ZeDialogsE2E, AQuestionBoxIsAnsweredWithTheKeyboardAndTheMouse)
{
    ZeTestXServer x("800x600x24");
    if (!x.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    if (!HasXdotool())
        GTEST_SKIP() << "xdotool is not available";
    RealScreen screen;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl owner(&root, ZeString("Owner"));
    owner.controlType = 2;
    owner.style = screen.style.get();
    owner.flags.autoSaveState = false;
    owner.SetCaption(ZeString("Owner"), 3);
    owner.minimalClientSize = {300, 200};
    screen.system->CreateNativeWindow(&owner);
    owner.ShowWindow();
    screen.Pump(300);

    // First "Yes" is recommended and focused: Return answers it (the never-again box stays clear).
    // Then a click on "No".
    std::unique_ptr<Later> later;
    bool clickNo = false;
    bool compared = false;
    ZeGetMessageDialogHooks().dialogShown = [&](ZeMessageDialog* box)
    {
        later = std::make_unique<Later>(
            [&, box]
            {
                if (!compared)
                {
                    CompareWithStored(*box, "question-box.png");
                    compared = true;
                }
                XdotoolLater(clickNo ? ClickAt(ScreenCenterOf(*box->buttons[1])) : std::string("key Return"));
            });
        later->Start(700);
    };
    bool never = true;
    EXPECT_TRUE(AskQuestionNeverAgain(&owner, Text("Overwrite the style \"Charcoal\"?"), never, true, ZeString()));
    EXPECT_FALSE(never);
    clickNo = true;
    EXPECT_FALSE(AskQuestion(&owner, Text("Overwrite the style \"Charcoal\"?"), true, ZeString()));
    EXPECT_TRUE(compared);
    later.reset();
}

TEST(ZeDialogsE2E, AProcessingDialogIsCancelledWithClicks)
{
    ZeTestXServer x("800x600x24");
    if (!x.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    if (!HasXdotool())
        GTEST_SKIP() << "xdotool is not available";
    RealScreen screen;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl owner(&root, ZeString("Owner"));
    owner.controlType = 2;
    owner.style = screen.style.get();
    owner.flags.autoSaveState = false;
    owner.minimalClientSize = {300, 200};
    screen.system->CreateNativeWindow(&owner);
    owner.ShowWindow();
    screen.Pump(300);

    int64_t (*savedClock)() = ZeProcessingDialog::s_secondsClock;
    ZeProcessingDialog::s_secondsClock = [] { return int64_t{5000}; };
    ZeProcessingDialog dialog(&owner, Text("Converting the style"), 0, 100, 0, true, 2, ZeString("Convert"));
    dialog.Show();
    dialog.SetText(Text("Page 1 of 4"), 1, true);
    dialog.SetProgress(25, 0, true);
    dialog.SetProgress(50, 1, true);
    screen.Pump(400);
    CompareWithStored(dialog, "processing-dialog.png");

    // The confirmation is answered "Yes" with a click once it is on screen.
    std::unique_ptr<Later> later;
    int32_t asked = 0;
    ZeGetMessageDialogHooks().dialogShown = [&](ZeMessageDialog* box)
    {
        ++asked;
        later = std::make_unique<Later>([box] { XdotoolLater(ClickAt(ScreenCenterOf(*box->buttons[0]))); });
        later->Start(700);
    };
    XdotoolLater(ClickAt(ScreenCenterOf(*dialog.cancelButton)));
    bool cancelled = false;
    try
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            dialog.AdvanceProgress(0.01, 1, false);
            ZeGlobalEventQueue().Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    catch (const ZeException& e)
    {
        cancelled = true;
        EXPECT_EQ(e.GetMessage(), ZeString("Processing has been cancelled."));
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(asked, 1);
    ZeProcessingDialog::s_secondsClock = savedClock;
    later.reset();
}
} // namespace
