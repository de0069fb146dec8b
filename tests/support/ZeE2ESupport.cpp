// ZeE2ESupport: what every end-to-end test shares: an X display of its own (ZeE2EDisplay), the
// checks that skip a test the machine cannot run, a private home folder, the drawing mode, xdotool,
// the test output folder, and screenshots compared with the pictures stored when checked by eye.
#include "tests/support/ZeE2ESupport.h"

#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "core/settings/ZeGlobalSettings.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "platform/ZeSdlVideo.h"
#include "tests/support/ZeTestInput.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

bool ZeE2EHasTestInput()
{
    return ZeTestInput("");
}

bool ZeE2EHasXdotool()
{
    // Looked up, not run: xdotool fails without a display, and a test may ask before it has one.
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// The members are initialised in the order the class declares them: the temporary folder, then the
// path, then HOME, which needs both. The folder is made even when useHome is given, and it then
// stays unused.
ZeE2EHome::ZeE2EHome(const std::string& useHome)
    : m_path(useHome.empty() ? m_folder.Path() : useHome)
    , m_home("HOME", m_path.c_str())
{
    // Emptied only after the members have set HOME and unset XDG_DATA_HOME, so no path cached for
    // the earlier environment survives into the scope.
    ze::detail::ResetSpecialPathCache();
}

ZeE2EHome::~ZeE2EHome()
{
    // A destructor's body runs before its members are destroyed, so HOME still names the private
    // folder here. A special folder looked up after this line but before the members are gone
    // would be cached for the wrong home.
    ze::detail::ResetSpecialPathCache();
}

// Both settings are read in the initialisers, before the body overwrites them. The settings belong
// to the whole process, so nested scopes must end in reverse order to restore the right values.
ZeE2EGpuMode::ZeE2EGpuMode(int32_t mode)
    : m_kept(ZeGetGlobalSettings().enable)
    , m_keptFailed(ZeGetGlobalSettings().gpuFailed)
{
    ZeGetGlobalSettings().enable = mode;
    ZeGetGlobalSettings().gpuFailed = false;
}

ZeE2EGpuMode::~ZeE2EGpuMode()
{
    ZeGetGlobalSettings().enable = m_kept;
    ZeGetGlobalSettings().gpuFailed = m_keptFailed;
}

void ZeE2EPumpMessages(ZeWindowSystem& system, int32_t ms)
{
    // The deadline is checked only between turns, so a slow turn can overrun it, and zero or
    // negative milliseconds process nothing.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        system.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string ZeE2EShell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        // A non-zero exit status discards whatever was printed. For a pipeline the shell reports
        // the status of its last command, so a failure further left does not count here.
        if (pclose(pipe) != 0)
            return "";
    }
    return out;
}

bool ZeE2EXdotool(const std::string& arguments)
{
    // The shell splits the arguments, so callers must quote any that contain spaces. A call
    // stopped by timeout exits non-zero and counts as a failure.
    return std::system(("timeout 10 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ZeE2EXdotoolOutput(const std::string& arguments)
{
    std::string text = ZeE2EShell("timeout 10 xdotool " + arguments + " 2>/dev/null");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string ZeE2EWaitForWindow(const std::string& name, int32_t seconds)
{
    // Only the pauses are counted, not the time the searches take: 2 seconds means 20 searches,
    // and 0 means none.
    for (int32_t waited = 0; waited < seconds * 1000; waited += 100)
    {
        // xdotool reads the name as a regular expression. The anchors keep "Mixer" from also
        // finding "Mixer 2", but pattern characters in a name keep their special meaning.
        const std::string found =
            ZeE2EShell("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null | head -n 1");
        if (!found.empty())
            return found.substr(0, found.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

bool ZeE2EWindowGeometry(const std::string& windowId, ZeRect& rect, std::string* text)
{
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        const std::string answer = ZeE2EShell("xdotool getwindowgeometry --shell " + windowId + " 2>&1");
        if (text != nullptr)
            *text = answer;
        auto value = [&](const char* key)
        {
            // The number is read from just behind the first occurrence of the key, and atoi stops
            // at the line end. A missing key gives -1, which the size check below rejects for
            // width and height.
            const size_t at = answer.find(key);
            return at == std::string::npos ? -1 : std::atoi(answer.c_str() + at + std::strlen(key));
        };
        const int x = value("X=");
        const int y = value("Y=");
        const int width = value("WIDTH=");
        const int height = value("HEIGHT=");
        // Only the size decides whether an answer is valid, because a window partly off the screen
        // can have a negative x or y. On failure rect keeps its old value.
        if (width > 0 && height > 0)
        {
            // Inclusive corners: X=10 with WIDTH=200 gives x2 = 209.
            rect = ZeRect{x, y, x + width - 1, y + height - 1};
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string ZeE2EAt(ZePoint p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

ZePoint ZeE2EScreenCentre(ZeControl& control)
{
    const ZePoint origin = control.window->GetScreenOrigin();
    const ZeSize s = control.GetShownSize();
    // The control's place in its window is added to the window's screen origin: origin 100,
    // position 20 and width 51 give 100 + 20 + 25 = 145.
    return ZePoint{origin.x + control.windowPosition.x + s.width / 2,
                   origin.y + control.windowPosition.y + s.height / 2};
}

std::string ZeE2EOutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    const std::string path = folder && *folder ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

bool ZeE2EReadScreen(const ZeRect& area, ZeBitmap& shot)
{
    const int32_t width = area.GetWidth();
    const int32_t height = area.GetHeight();
    std::vector<uint32_t> screen(static_cast<size_t>(width) * height);
    const bool read = ZeSdlVideo::ReadScreen(area.x1, area.y1, width, height, screen.data());
    // The bitmap gets the requested size even when the read failed, so callers can rely on its
    // dimensions but must check the result before trusting its pixels.
    shot = ZeBitmap(width, height);
    for (size_t i = 0; i < screen.size(); ++i)
        shot.GetPixels()[i] = read ? screen[i] | 0xFF000000u : 0xFF000000u;
    return read;
}

bool ZeE2EReadWindow(ZeControl& window, ZeBitmap& shot)
{
    const ZePoint origin = window.GetScreenOrigin();
    const ZeSize s = window.GetShownSize();
    return ZeE2EReadScreen(ZeRect{origin.x, origin.y, origin.x + s.width - 1, origin.y + s.height - 1}, shot);
}

int32_t ZeE2ECountDifferences(const ZeBitmap& a, const ZeBitmap& b, int32_t tolerance, ZeBitmap* diff)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
    {
        // Nothing to compare pixel by pixel: the diff is the shown picture, so that it can be saved.
        if (diff)
            *diff = a;
        // One more than same-sized pictures could ever yield (4 x 3 gives 13), and never 0, so a
        // size mismatch cannot pass as a match.
        return a.GetWidth() * a.GetHeight() + 1;
    }
    int32_t count = 0;
    if (diff)
        diff->SetSize(a.GetWidth(), a.GetHeight());
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
        {
            const ZeColor p = a.GetPixel(x, y);
            const ZeColor q = b.GetPixel(x, y);
            // The limit itself still matches: with a tolerance of 8, 100 against 108 is equal and
            // 109 differs. Alpha is not compared.
            const bool differs =
                std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance;
            count += differs;
            // Matching pixels are darkened to a third (240 becomes 80) so that the red ones stand
            // out.
            if (diff)
                diff->GetPixels()[y * a.GetWidth() + x] =
                    differs ? 0xFFFF0000u
                            : 0xFF000000u | (uint32_t(p.r / 3) << 16) | (uint32_t(p.g / 3) << 8) | uint32_t(p.b / 3);
        }
    return count;
}

int32_t ZeE2ECompareWithStored(const ZeBitmap& shot, const std::string& storedPath, const std::string& name,
                               int32_t tolerance)
{
    // Saved before the stored picture is loaded, so the shot can be looked at even when that load
    // throws.
    ZeBitmap saved = shot;
    saved.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(name)));
    // While ZE_UPDATE_REFERENCES is set a picture that differs is stored anew, and the test fails
    // saying so: a renewed picture is looked at before it is committed.
    const bool renew = std::getenv("ZE_UPDATE_REFERENCES") != nullptr;
    ZeBitmap expected;
    try
    {
        expected.LoadPNGFile(ZeString::FromUTF8(storedPath));
    }
    catch (const ZeException&)
    {
        if (renew)
            saved.SavePNGFile(ZeString::FromUTF8(storedPath));
        ADD_FAILURE() << "the stored picture " << storedPath << " cannot be read; look at " << ZeE2EOutputPath(name);
        return -1;
    }
    ZeBitmap diff;
    const int32_t differences = ZeE2ECountDifferences(shot, expected, tolerance, &diff);
    if (differences != 0 && renew)
    {
        // The old picture is already in expected, so the diff saved below still shows what
        // changed, and the non-zero count is still returned.
        saved.SavePNGFile(ZeString::FromUTF8(storedPath));
        ADD_FAILURE() << "renewed the stored picture " << storedPath << " from " << ZeE2EOutputPath(name);
    }
    if (differences != 0)
    {
        // The mark goes before the last dot: "main.png" becomes "main-diff.png".
        const size_t dot = name.rfind('.');
        const std::string diffName =
            dot == std::string::npos ? name + "-diff" : name.substr(0, dot) + "-diff" + name.substr(dot);
        diff.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(diffName)));
    }
    return differences;
}

void ZeE2EExpectWindowMatchesStored(ZeControl& window, const std::string& name, const std::string& storedPath,
                                    const std::function<void(int32_t)>& pump)
{
    // Layout comes first so that the repaint shows final positions. The flush hands the dirty area
    // on, and the pump gives it time to reach the screen before it is read.
    window.LayoutWindow();
    window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
    window.FlushNativeDirtyRect();
    pump(400);
    ZeBitmap shot;
    // A failed ASSERT returns from this function only, so the calling test goes on unless it
    // checks for fatal failures.
    ASSERT_TRUE(ZeE2EReadWindow(window, shot)) << "the screen could not be read";
    EXPECT_EQ(ZeE2ECompareWithStored(shot, storedPath, name), 0)
        << "compare " << ZeE2EOutputPath(name) << " with the stored picture";
}
