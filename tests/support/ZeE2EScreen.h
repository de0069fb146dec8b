// ZeE2EScreen: the real screen of an in-process end-to-end test: software drawing, the program's
// built-in resources, controls and style, and an SDL window system that the test pumps.
#pragma once

#include "tests/support/ZeE2ESupport.h"

#include <functional>
#include <memory>

class ZeSdlWindowSystem;
class ZeVellumar;

/// What an in-process end-to-end test shows its windows with: a private home folder (ZeE2EHome),
/// software drawing ("Enable" 0, exact pixels), the fonts, the program's built-in resources, the
/// standard controls (and those of a higher library, through registerMoreControls), the built-in
/// style and an SDL window system made current. The display must be there first (ZE_E2E_DISPLAY).
/// Everything is undone in reverse order when the screen goes. GUI thread only; the window system's
/// failure to start throws ZeException.
class ZeE2EScreen
{
public:
    explicit ZeE2EScreen(void (*registerMoreControls)() = nullptr);
    ~ZeE2EScreen();
    ZeE2EScreen(const ZeE2EScreen&) = delete;
    ZeE2EScreen& operator=(const ZeE2EScreen&) = delete;

    ZeVellumar& Style() noexcept { return *m_style; }
    ZeSdlWindowSystem& System() noexcept { return *m_system; }

    /// Makes the control a top-level window (type 2) in the screen's style that saves no state,
    /// with the caption when one is given.
    void SetUpWindow(ZeControl& window, const char* caption = nullptr);

    /// Runs the GUI thread for the milliseconds: window messages and the posted events.
    void Pump(int32_t ms);
    /// One turn of Pump: messages, posted events and a pause of 5 ms.
    void PumpOnce();
    /// Pumps until the condition holds or the limit passes; answers the condition.
    bool WaitFor(const std::function<bool()>& condition, int32_t limitMs);
    /// Pump as a function, for the helpers that take one.
    std::function<void(int32_t)> Pumper();
    /// Shows the window at (20, 20) and waits until xdotool sees it under its caption and it has the
    /// focus; a failure is reported to the test and answers false.
    bool ShowAndFocus(ZeControl& window, const char* caption);

    ZeE2EHome home;

private:
    void Release() noexcept;

    ZeE2EGpuMode m_gpuMode{0};
    std::unique_ptr<ZeVellumar> m_style;
    std::unique_ptr<ZeSdlWindowSystem> m_system;
};
