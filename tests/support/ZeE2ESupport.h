// ZeE2ESupport: what every end-to-end test shares: an X display of its own (ZeE2EDisplay), the
// checks that skip a test the machine cannot run, a private home folder, the drawing mode, xdotool,
// the test output folder, and screenshots compared with the pictures stored when checked by eye.
#pragma once

#include "core/ZeRect.h"
#include "graphics/ZeBitmap.h"
#include "tests/support/ZeE2EDisplay.h"
#include "tests/support/ZeTestSupport.h"

#include <functional>
#include <string>

class ZeControl;
class ZeWindowSystem;

/// Starts the display `name` (a ZeE2EDisplay of the screen size, "WxHxD") and skips the test
/// without one.
#define ZE_E2E_DISPLAY(name, screen)                                                                                   \
    ZeE2EDisplay name(screen);                                                                                         \
    if (!name.ready)                                                                                                   \
    GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set"

/// Skips the test when the display takes no input made by the server (XTest).
#define ZE_E2E_REQUIRE_TEST_INPUT()                                                                                    \
    if (!ZeE2EHasTestInput())                                                                                          \
    GTEST_SKIP() << "the display takes no XTest input"

/// Skips the test when xdotool is not installed.
#define ZE_E2E_REQUIRE_XDOTOOL()                                                                                       \
    if (!ZeE2EHasXdotool())                                                                                            \
    GTEST_SKIP() << "xdotool is not available"

/// Whether the display takes input made by the server (ZeTestInput).
bool ZeE2EHasTestInput();
/// Whether xdotool is installed (answered with or without a display).
bool ZeE2EHasXdotool();

/// A private home folder for the scope: HOME points at a fresh temporary folder (or at the given
/// one, for a second start of the same user), XDG_DATA_HOME is unset, so that the data folder is
/// DataRoot(), and the framework's cache of special folders is emptied on entry and on exit.
class ZeE2EHome
{
public:
    explicit ZeE2EHome(const std::string& useHome = std::string());
    ~ZeE2EHome();
    ZeE2EHome(const ZeE2EHome&) = delete;
    ZeE2EHome& operator=(const ZeE2EHome&) = delete;

    /// The home folder (absolute, no trailing '/').
    const std::string& Path() const noexcept { return m_path; }
    /// The program's per-user data folder in it ("<home>/.local/share/KorvantaProduction").
    std::string DataRoot() const { return m_path + "/.local/share/KorvantaProduction"; }

private:
    ZeTestTempFolder m_folder;
    std::string m_path;
    ZeTestEnvironment m_home;
    ZeTestEnvironment m_xdg{"XDG_DATA_HOME", nullptr};
};

/// The process's drawing mode ("Enable" of the GPU settings: 0 software, 1 OpenGL with a frame
/// buffer, 2 OpenGL without) for the scope, with no failed context recorded, restored afterwards.
class ZeE2EGpuMode
{
public:
    explicit ZeE2EGpuMode(int32_t mode);
    ~ZeE2EGpuMode();
    ZeE2EGpuMode(const ZeE2EGpuMode&) = delete;
    ZeE2EGpuMode& operator=(const ZeE2EGpuMode&) = delete;

private:
    int32_t m_kept;
    bool m_keptFailed;
};

/// Runs the window system's messages for the milliseconds, in turns 5 ms apart (no posted events:
/// ZeE2EScreen::Pump runs those too).
void ZeE2EPumpMessages(ZeWindowSystem& system, int32_t ms);

/// The standard output of a shell command; "" when it fails.
std::string ZeE2EShell(const std::string& command);
/// Runs xdotool with the arguments, quietly; true when it succeeds. Every call ends: one that waits
/// (for a focus or a pointer move) gives up after ten seconds.
bool ZeE2EXdotool(const std::string& arguments);
/// What an xdotool call prints, without the final line end; "" when it fails. Ends as ZeE2EXdotool.
std::string ZeE2EXdotoolOutput(const std::string& arguments);
/// The X id of the first visible window whose name is exactly the text, waiting up to the seconds;
/// "" for none. Asked again and again rather than with --sync: a search fails as a whole when
/// another window goes away while it runs.
std::string ZeE2EWaitForWindow(const std::string& name, int32_t seconds);

/// The screen rectangle (inclusive) of the X window with the id, as xdotool reports its geometry,
/// asked again for up to three seconds (on a loaded machine xdotool may get no answer at first);
/// false when none came. text, when given, receives xdotool's last answer.
bool ZeE2EWindowGeometry(const std::string& windowId, ZeRect& rect, std::string* text = nullptr);

/// A point as xdotool's and ZeTestInput's words take it: "X Y".
std::string ZeE2EAt(ZePoint p);
/// The screen point at the middle of a control of a shown window.
ZePoint ZeE2EScreenCentre(ZeControl& control);

/// The test output folder (ZE_TEST_OUTPUT, else "test-output", made when missing) joined with the name.
std::string ZeE2EOutputPath(const std::string& name);

/// Reads a rectangle of the screen into shot (opaque pixels; black when the screen cannot be read,
/// which answers false).
bool ZeE2EReadScreen(const ZeRect& area, ZeBitmap& shot);
/// Reads the window's client area as the screen shows it; false as ZeE2EReadScreen.
bool ZeE2EReadWindow(ZeControl& window, ZeBitmap& shot);

/// The pixels whose colour channels differ by more than the tolerance. Pictures of different sizes
/// differ in every pixel of the first and one more. diff, when given, gets a picture of the first
/// with the differing pixels in red (or the first itself when the sizes differ).
int32_t ZeE2ECountDifferences(const ZeBitmap& a, const ZeBitmap& b, int32_t tolerance, ZeBitmap* diff = nullptr);

/// Saves the shot to the test output as name (a ".png" file name), compares it with the stored
/// picture at storedPath within the tolerance per channel and answers the differing pixels; where
/// there are any, name with "-diff" before the extension marks them (ZeE2ECountDifferences). A
/// stored picture that cannot be read adds a failure and answers -1.
int32_t ZeE2ECompareWithStored(const ZeBitmap& shot, const std::string& storedPath, const std::string& name,
                               int32_t tolerance = 8);

/// Paints the whole window again, lets the window system show it (pump runs the GUI thread for the
/// milliseconds), and expects it on the screen as the stored picture at storedPath, pixel for pixel
/// within 8 per channel; the screen goes to the test output as name.
void ZeE2EExpectWindowMatchesStored(ZeControl& window, const std::string& name, const std::string& storedPath,
                                    const std::function<void(int32_t)>& pump);
