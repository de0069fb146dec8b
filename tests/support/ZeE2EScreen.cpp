// ZeE2EScreen: the real screen of an in-process end-to-end test: software drawing, the program's
// built-in resources, controls and style, and an SDL window system that the test pumps.
#include "tests/support/ZeE2EScreen.h"

#include "controls/ZeStandardControls.h"
#include "core/ZeEvent.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "platform/ZeSdlVideo.h"
#include "style/ZeVellumar.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

// The home folder and the GPU mode are members, so they are already in place when this body runs.
// The font library starts outside the try block: if that call throws, Release does not run.
ZeE2EScreen::ZeE2EScreen(void (*registerMoreControls)())
{
    ZeFont::InitializeLibrary();
    try
    {
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        ZeRegisterStandardControls();
        if (registerMoreControls)
            registerMoreControls();
        m_style = std::make_unique<ZeVellumar>();
        m_style->PrepareElements(nullptr);
        m_system = std::make_unique<ZeSdlWindowSystem>();
        m_system->Initialize();
        ZeWindowSystem::SetCurrent(m_system.get());
    }
    catch (...)
    {
        // No destructor runs for a screen that failed to start: undo what was done.
        Release();
        throw;
    }
}

ZeE2EScreen::~ZeE2EScreen()
{
    Release();
}

// Serves both the destructor and a constructor that failed halfway, so it must cope with pointers
// still null; reset on those does nothing. The current window system is cleared first, so that it
// never points at a destroyed one.
void ZeE2EScreen::Release() noexcept
{
    ZeWindowSystem::SetCurrent(nullptr);
    m_system.reset();
    m_style.reset();
    ZeResourceLibrary::BuiltIn().Clear();
    ZeFont::ReleaseLibrary();
}

// The window only borrows the style, which dies with the screen. A null caption leaves the
// window's own untouched.
void ZeE2EScreen::SetUpWindow(ZeControl& window, const char* caption)
{
    window.controlType = 2;
    window.style = m_style.get();
    window.flags.autoSaveState = false;
    if (caption)
        window.SetCaption(ZeString::FromUTF8(caption), 3);
}

void ZeE2EScreen::PumpOnce()
{
    m_system->ProcessMessages();
    ZeGlobalEventQueue().Run();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Time is checked only between turns, so the last one may overrun: Pump(12) makes at most three
// turns of 5 ms or more. Zero or less makes none.
void ZeE2EScreen::Pump(int32_t ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        PumpOnce();
}

// The condition is tested before the clock, so it gets one check even with a limit of 0, and
// another after the last turn.
bool ZeE2EScreen::WaitFor(const std::function<bool()>& condition, int32_t limitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        PumpOnce();
    }
    return true;
}

// The function holds this pointer and must not be called after the screen is gone.
std::function<void(int32_t)> ZeE2EScreen::Pumper()
{
    return [this](int32_t ms) { Pump(ms); };
}

// The caption must not be null and must already be set on the window, as it is only searched for
// here.
bool ZeE2EScreen::ShowAndFocus(ZeControl& window, const char* caption)
{
    m_system->CreateNativeWindow(&window);
    window.ShowWindow();
    window.MoveWindowTo(ZePoint{20, 20});
    const std::string xid = std::to_string(ZeSdlVideo::GetNativeId(m_system->GetNativeWindowId(&window)));
    if (xid == "0")
    {
        ADD_FAILURE() << "the window has no X window";
        return false;
    }
    const std::string search = std::string("search --onlyvisible --name '^") + caption + "$'";
    if (!WaitFor([&] { return ZeE2EXdotoolOutput(search).find(xid) != std::string::npos; }, 20000))
    {
        ADD_FAILURE() << "the window \"" << caption << "\" did not appear on the screen";
        return false;
    }
    // The request is repeated on each check, with a turn of pumping between. It comes after the
    // visibility wait because X refuses focus to a window that is not viewable.
    if (!WaitFor(
            [&]
            {
                ZeE2EXdotool("windowfocus " + xid);
                return ZeE2EXdotoolOutput("getwindowfocus") == xid;
            },
            20000))
    {
        ADD_FAILURE() << "the window \"" << caption << "\" did not take the focus";
        return false;
    }
    return true;
}
