// End-to-end test of the program: the real zevellumareditor on an X display (Xvfb when none is set),
// painted in software with the built-in style and compared with a stored screenshot, then closed; its
// exit code and its saved window state are checked.
#include "core/ZeException.h"
#include "core/ZeRect.h"
#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/app/e2e/ZeWindowManagerClose.h"
#include "tests/support/ZeE2ESupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
struct Geometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

bool ReadGeometry(const std::string& windowId, Geometry& g, std::string& text)
{
    ZeRect rect;
    if (!ZeE2EWindowGeometry(windowId, rect, &text))
        return false;
    g = Geometry{rect.x1, rect.y1, rect.GetWidth(), rect.GetHeight()};
    return true;
}

ZeBitmap Screenshot(const Geometry& g)
{
    ZeBitmap shot;
    ZeE2EReadScreen(ZeRect{g.x, g.y, g.x + g.width - 1, g.y + g.height - 1}, shot);
    return shot;
}

bool WaitForExit(pid_t pid, int& status, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 20)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

constexpr int kTolerance = 8;
// The screen of the Xvfb the test starts (a display that is already set must have this size).
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Where the editor's page area starts, right of the tree and its scroll bar.
constexpr int kPageLeft = 238;

// The real program started with a private data folder whose GPU settings choose the drawing
// ("Enable" 0 software, 1 OpenGL); killed at the end when a failing check left it running.
struct ProgramRun
{
    ZeE2EHome home;
    std::string homePath = home.Path();
    std::string dataRoot = home.DataRoot();
    pid_t pid = -1;
    bool done = false;

    /// A run in a fresh home folder, or in the given one (a second start of the same user); more
    /// attributes of "GPU.xml" may follow "Enable".
    explicit ProgramRun(int gpuEnable, const std::string& useHome = std::string(), const char* moreSettings = "")
        : home(useHome)
    {
        std::filesystem::create_directories(dataRoot);
        std::ofstream(dataRoot + "/GPU.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GPU Enable=\""
                                             << gpuEnable << "\"" << moreSettings << "/>\n";
        pid = fork();
        if (pid == 0)
        {
            execl(ZE_EDITOR_PROGRAM, ZE_EDITOR_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~ProgramRun()
    {
        if (pid > 0 && !done)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The X id of the program's visible window, or "" when none appeared within a minute (a loaded
    // machine may take long to start it) or the program ended first; then `why` says which.
    std::string WaitForWindow()
    {
        // Asked every 50 ms rather than with --sync, which looks only every half second.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end)
        {
            const std::string found =
                ZeE2EShell("xdotool search --onlyvisible --name '^Universal XML based style editor$' "
                           "2>/dev/null | head -n 1");
            if (!found.empty())
                return found.substr(0, found.find('\n'));
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                done = true;
                why = WIFEXITED(status) ? "the program ended with " + std::to_string(WEXITSTATUS(status))
                                        : "the program was ended by signal " + std::to_string(WTERMSIG(status));
                return std::string();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why = "no window in 60 s";
        return std::string();
    }
    std::string why;
    bool WaitForEnd(int& status)
    {
        done = WaitForExit(pid, status, 5000);
        return done;
    }
    std::string StateFile() const { return dataRoot + "/ZeVellumarEditor/Window_vellumarditorwindow.winstate"; }
};
} // namespace

namespace
{
// The program's window once it has settled (half a second after it appeared); "" with a failure
// recorded when none appeared.
std::string SettledWindow(ProgramRun& run)
{
    EXPECT_GT(run.pid, 0);
    const std::string id = run.pid > 0 ? run.WaitForWindow() : std::string();
    EXPECT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
    if (!id.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return id;
}

// Closes the window as a window manager does and expects the program to end with 0.
void CloseAndExpectNormalEnd(ProgramRun& run, const std::string& id)
{
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(id)));
    int status = 0;
    ASSERT_TRUE(run.WaitForEnd(status)) << "the program did not end when its window was closed";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The shown window against a stored picture; a diff image is written when they differ.
int32_t CompareWithPicture(const ZeBitmap& shown, const char* picture, const std::string& name)
{
    return ZeE2ECompareWithStored(shown, std::string(ZE_TEST_DATA_DIR "/app/") + picture, name + ".png", kTolerance);
}

std::string Attribute(ZeXMLElement& element, const char* name)
{
    return element.GetAttributeString(ZeHashedString(ZeString::FromUTF8(name)), ZeString()).ToUTF8();
}

bool WaitForFile(const std::string& path)
{
    for (int waited = 0; waited < 5000; waited += 100)
    {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Waits up to five seconds until no visible window has the name (in two searches in a row, since a
// failed search answers nothing too).
bool WaitForNoNamedWindow(const std::string& name)
{
    int emptyAnswers = 0;
    for (int waited = 0; waited < 5000 && emptyAnswers < 2; waited += 100)
    {
        const bool none = ZeE2EShell("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null").empty();
        emptyAnswers = none ? emptyAnswers + 1 : 0;
        if (emptyAnswers < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return emptyAnswers >= 2;
}

// Answers a file question that has the keyboard focus with the name, once it shows (within the seconds).
bool AnswerFileQuestion(const std::string& caption, const std::string& name, int seconds = 15)
{
    if (ZeE2EWaitForWindow(caption, seconds).empty())
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ZeE2EShell("xdotool type --delay 30 " + name);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ZeE2EShell("xdotool key Return");
    return true;
}
} // namespace

// The editor opens at 800 x 600 with its tree; the arrow keys walk the tree to "Style metrics";
// "Export as" asks for a name and writes the definition, its images and the style file; a close ends
// the program with 0 and keeps the export path and the page; the next start shows that page again.
TEST(ZeEditorE2E, OpensWalksTheTreeExportsAndReopensOnTheSamePage)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    ProgramRun run(0);
    ASSERT_GT(run.pid, 0);
    const std::string id = run.WaitForWindow();
    ASSERT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Geometry g;
    std::string geometryText;
    ASSERT_TRUE(ReadGeometry(id, g, geometryText)) << "window " << id << ": " << geometryText;
    EXPECT_EQ(g.width, 800);
    EXPECT_EQ(g.height, 600);
    EXPECT_EQ(CompareWithPicture(Screenshot(g), "StyleEditor.png", "e2e-style-editor"), 0)
        << "see e2e-style-editor-diff.png";

    // A click selects "Global style settings"; three steps down reach "Style metrics".
    ZeE2EShell("xdotool mousemove --window " + id +
               " 90 65 click 1 sleep 0.3 key Down sleep 0.2 key Down sleep 0.2 "
               "key Down sleep 0.7");
    ZeBitmap walked = Screenshot(g);
    EXPECT_EQ(CompareWithPicture(walked, "StyleEditorMetrics.png", "e2e-style-editor-metrics"), 0)
        << "see e2e-style-editor-metrics-diff.png";

    // "Export as" asks for the file; a typed name goes to the home folder with the extension added.
    ZeE2EShell("xdotool mousemove --window " + id + " 100 40 click 1");
    ASSERT_TRUE(AnswerFileQuestion("Export a style", "mystyle")) << "the export question did not appear";
    const std::string definition = run.homePath + "/mystyle.zerdef";
    const bool written = WaitForFile(run.homePath + "/mystyle.zestyle");
    if (!written)
        Screenshot(Geometry{0, 0, kScreenWidth, kScreenHeight})
            .SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-style-editor-export.png")));
    ASSERT_TRUE(written) << "no style file was written; see e2e-style-editor-export.png";
    EXPECT_TRUE(std::filesystem::exists(definition));
    EXPECT_TRUE(std::filesystem::exists(run.homePath + "/images/bitmapyes.tga"));
    EXPECT_TRUE(std::filesystem::exists(run.homePath + "/images/controlcheckboxon.am"));

    // Closed as a window manager closes it, the program ends normally and keeps path and page.
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(id)));
    int status = 0;
    ASSERT_TRUE(run.WaitForEnd(status)) << "the program did not end when its window was closed";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ZeXMLElement state;
    ASSERT_NO_THROW(state.LoadFromFile(ZeString::FromUTF8(run.StateFile())));
    EXPECT_EQ(Attribute(state, "path"), definition);
    ZeXMLElement* metrics = state.FindSubItem(ZeString("stylemetrics"));
    ASSERT_NE(metrics, nullptr);
    EXPECT_EQ(Attribute(*metrics, "selected"), "1");

    // The next start shows the same page.
    ProgramRun again(0, run.homePath);
    ASSERT_GT(again.pid, 0);
    const std::string second = again.WaitForWindow();
    ASSERT_FALSE(second.empty()) << "the program's window did not appear again: " << again.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Geometry g2;
    ASSERT_TRUE(ReadGeometry(second, g2, geometryText)) << geometryText;
    // The page area shows "Style metrics" as before the close (the tree beside it is scrolled so
    // that the selected row is in view, by as much as the layout allowed at that moment).
    ZeBitmap reopened = Screenshot(g2);
    reopened.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-style-editor-again.png")));
    const int32_t pageWidth = kScreenWidth - kPageLeft;
    ZeBitmap pageBefore(pageWidth, kScreenHeight);
    ZeBitmap pageAgain(pageWidth, kScreenHeight);
    for (int32_t y = 0; y < kScreenHeight; ++y)
        for (int32_t x = kPageLeft; x < kScreenWidth; ++x)
        {
            pageBefore.GetPixels()[y * pageWidth + x - kPageLeft] = walked.GetPixels()[y * kScreenWidth + x];
            pageAgain.GetPixels()[y * pageWidth + x - kPageLeft] = reopened.GetPixels()[y * kScreenWidth + x];
        }
    EXPECT_EQ(ZeE2ECountDifferences(pageAgain, pageBefore, kTolerance, nullptr), 0) << "see e2e-style-editor-again.png";
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(second)));
    ASSERT_TRUE(again.WaitForEnd(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// With the default GPU settings the window paints through OpenGL (llvmpipe under Xvfb): it shows
// what the software drawer shows, and a termination signal ends the program normally, with its
// window state saved.
TEST(ZeEditorE2E, PaintsThroughOpenGLAndEndsOnATerminationSignal)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    ProgramRun run(1);
    ASSERT_GT(run.pid, 0);
    const std::string id = run.WaitForWindow();
    ASSERT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Geometry g;
    std::string geometryText;
    ASSERT_TRUE(ReadGeometry(id, g, geometryText)) << "window " << id << ": " << geometryText;

    ZeBitmap shown = Screenshot(g);
    shown.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("style-editor-gl.png")));
    ZeBitmap expected;
    expected.LoadPNGFile(ZeString::FromUTF8(ZE_TEST_DATA_DIR "/app/StyleEditor.png"));
    ZeBitmap diff;
    // OpenGL rasterises lines and stretched pictures its own way: a few edge pixels may differ.
    const int32_t differences = ZeE2ECountDifferences(shown, expected, kTolerance, &diff);
    if (differences != 0)
        diff.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("style-editor-gl-diff.png")));
    EXPECT_LT(differences, expected.GetWidth() * expected.GetHeight() / 100) << "see style-editor-gl-diff.png";

    ASSERT_EQ(kill(run.pid, SIGTERM), 0);
    int status = 0;
    ASSERT_TRUE(run.WaitForEnd(status)) << "the program did not end on SIGTERM";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(run.StateFile()));
}

namespace
{
// An X server of the test's own, even when DISPLAY is set, so that the test may stop it.
struct PrivateXServer
{
    std::string previous;
    bool hadPrevious = false;
    std::unique_ptr<ZeE2EDisplay> server;

    PrivateXServer()
    {
        if (const char* d = std::getenv("DISPLAY"))
        {
            previous = d;
            hadPrevious = true;
        }
        unsetenv("DISPLAY");
        server = std::make_unique<ZeE2EDisplay>("800x600x24");
    }
    ~PrivateXServer()
    {
        server.reset();
        if (hadPrevious)
            setenv("DISPLAY", previous.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    bool Ready() const { return server->ready && server->pid > 0; }
    void Stop() { server->Kill(); }
};

// The number of visible windows with a name on the display.
int VisibleWindows()
{
    const std::string list = ZeE2EShell("xdotool search --onlyvisible --name '.' 2>/dev/null");
    int lines = 0;
    for (char c : list)
        lines += c == '\n';
    return lines;
}

bool WaitForVisibleWindows(int count)
{
    for (int waited = 0; waited < 5000; waited += 100)
    {
        if (VisibleWindows() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
} // namespace

// The display goes away under the running program, in software and in OpenGL drawing: the X server
// stops, or the program's connection is killed as `xdotool windowkill` does. The program ends at
// once with a non-zero status instead of spinning, crashing or waiting on a box nobody can see.
TEST(ZeEditorE2E, ALostDisplayEndsTheProgramWithAFailureStatus)
{
    ZE_E2E_REQUIRE_XDOTOOL();
    struct Case
    {
        const char* name;
        int gpuEnable;
        bool stopServer;
    };
    const Case cases[] = {
        {"software, server stops", 0, true},
        {"OpenGL, server stops", 1, true},
        {"software, connection killed", 0, false},
        {"OpenGL, connection killed", 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PrivateXServer x;
        if (!x.Ready())
            GTEST_SKIP() << "Xvfb could not be started";
        ProgramRun run(c.gpuEnable);
        ASSERT_GT(run.pid, 0);
        const std::string id = run.WaitForWindow();
        ASSERT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (c.stopServer)
            x.Stop();
        else
            ZeE2EShell("xdotool windowkill " + id);
        int status = 0;
        // Within a second as a rule; the margin is for a loaded machine (a whole suite running on
        // every core once took the OpenGL program past three seconds to go).
        run.done = WaitForExit(run.pid, status, 10000);
        ASSERT_TRUE(run.done) << "the program outlived its display";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_NE(WEXITSTATUS(status), 0);
    }
}

// A request to end the program from outside while the help window runs over the main window ends
// both, and the program with status 0, saving the main window's state as a normal close does.
// SIGHUP (the terminal or session went away) does what SIGTERM and SIGINT do.
TEST(ZeEditorE2E, TerminationSignalsEndEveryWindowAndKeepTheWindowState)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (const int signal : signals)
    {
        SCOPED_TRACE(strsignal(signal));
        ProgramRun run(0);
        ASSERT_GT(run.pid, 0);
        const std::string id = run.WaitForWindow();
        ASSERT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int before = VisibleWindows();
        // F1 over the tree opens its help in a modal window of its own.
        ZeE2EShell("xdotool mousemove --window " + id + " 90 300 click 1 key F1");
        ASSERT_TRUE(WaitForVisibleWindows(before + 1)) << "the help window did not open";
        ASSERT_EQ(kill(run.pid, signal), 0);
        int status = 0;
        ASSERT_TRUE(run.WaitForEnd(status)) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(std::filesystem::exists(run.StateFile()));
    }
}

// F1 and Ctrl+H ask for the help of the control under the pointer every time: over the tree (which
// has help) the help window opens each time.
TEST(ZeEditorE2E, F1ShowsTheHelpOfTheControlUnderThePointerEveryTime)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ProgramRun run(0);
    ASSERT_GT(run.pid, 0);
    const std::string id = run.WaitForWindow();
    ASSERT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ZeE2EShell("xdotool mousemove --window " + id + " 60 60 click 1");
    const int alone = VisibleWindows();
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        for (const char* key : {"F1", "ctrl+h"})
        {
            SCOPED_TRACE(key);
            ZeE2EShell("xdotool mousemove --window " + id + " 90 300 sleep 0.1 key " + key);
            ASSERT_TRUE(WaitForVisibleWindows(alone + 1)) << "no help over the tree";
            const std::string help = ZeE2EShell("xdotool search --onlyvisible --name '^Help$' | head -n 1");
            ASSERT_FALSE(help.empty());
            ASSERT_TRUE(ZeAskWindowToClose(std::stoul(help)));
            for (int waited = 0; waited < 3000 && VisibleWindows() > alone; waited += 100)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_EQ(VisibleWindows(), alone);
        }
    }
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(id)));
    int status = 0;
    ASSERT_TRUE(run.WaitForEnd(status));
}

namespace
{
// Whether the program has loaded Mesa's OpenGL driver (its DRI driver, or the gallium library of
// newer Mesa), which an OpenGL context needs; the rasteriser's threads would tell only on a
// machine with more than one core.
bool HasOpenGLDriver(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("_dri.so") != std::string::npos || line.find("libgallium") != std::string::npos)
            return true;
    return false;
}
} // namespace

// Software drawing ("Enable" 0) makes no OpenGL context at all, not even one behind SDL's window
// surface, so Mesa's driver is never loaded; OpenGL drawing ("Enable" 1) loads it.
TEST(ZeEditorE2E, SoftwareDrawingStartsNoOpenGL)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer run loads Mesa's driver into every process from the start (scripts/sanitize.sh).
    GTEST_SKIP() << "the driver is preloaded under the sanitizers";
#endif
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    struct Case
    {
        const char* name;
        int gpuEnable;
        bool rasteriser;
    };
    for (const Case& c : {Case{"software", 0, false}, Case{"OpenGL", 1, true}})
    {
        SCOPED_TRACE(c.name);
        ProgramRun run(c.gpuEnable);
        ASSERT_GT(run.pid, 0);
        const std::string id = run.WaitForWindow();
        ASSERT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(HasOpenGLDriver(run.pid), c.rasteriser);
        ASSERT_TRUE(ZeAskWindowToClose(std::stoul(id)));
        int status = 0;
        ASSERT_TRUE(run.WaitForEnd(status));
    }
}

namespace
{
// Places in the editor's window (its own caption bar included) and in the colour picker.
const std::string kMainColor0Button = "420 65";
constexpr ZePoint kMainColor0Swatch{420, 65};
const std::string kPickerHexBox = "540 392";
const std::string kPickerOk = "165 477";
} // namespace

namespace
{
// Waits for the colour picker that a click opened, types the colour into its hex box and closes it
// with Ok. Answers an empty text, or what went wrong.
std::string TypeColourIntoPicker(const std::string& colour, int seconds)
{
    const std::string picker = ZeE2EWaitForWindow("Select a color", seconds);
    if (picker.empty())
        return "the colour picker did not appear";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ZeE2EShell("xdotool mousemove --window " + picker + " " + kPickerHexBox +
               " click 1 sleep 0.3 key End key --repeat 12 --delay 20 BackSpace type --delay 30 " + colour);
    ZeE2EShell("xdotool key Return sleep 0.5");
    ZeE2EShell("xdotool mousemove --window " + picker + " " + kPickerOk + " click 1");
    return WaitForNoNamedWindow("Select a color") ? std::string() : "the colour picker did not close";
}

// Waits up to fifteen seconds until the definition file reads and the check holds for it.
template <class Check> bool WaitForDefinition(const std::string& path, Check check)
{
    for (int waited = 0; waited < 15000; waited += 200)
    {
        ZeXMLElement definition;
        try
        {
            definition.LoadFromFile(ZeString::FromUTF8(path));
            if (check(definition))
                return true;
        }
        catch (const ZeException&)
        {
            // Being written: read again.
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// Waits up to five seconds until the definition file has the attribute value.
bool WaitForAttribute(const std::string& path, const char* name, const std::string& value)
{
    return WaitForDefinition(path, [&](ZeXMLElement& definition) { return Attribute(definition, name) == value; });
}
} // namespace

// "Colors": the first scheme colour's button opens the colour picker; a typed hex value taken with
// Ok is exported as "MainColor0", and the next start shows it on the page again.
TEST(ZeEditorE2E, AMainColourTypedInThePickerIsExportedAndShownAfterARestart)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    ProgramRun run(0);
    ASSERT_GT(run.pid, 0);
    const std::string id = run.WaitForWindow();
    ASSERT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Geometry g;
    std::string geometryText;
    ASSERT_TRUE(ReadGeometry(id, g, geometryText)) << "window " << id << ": " << geometryText;

    // A click selects "Global style settings"; four steps down reach "Colors".
    ZeE2EShell("xdotool mousemove --window " + id +
               " 90 65 click 1 sleep 0.3 key Down sleep 0.2 key Down sleep 0.2 key Down sleep 0.2 key Down sleep 0.7");
    Screenshot(g).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-colors-page.png")));

    // "Main color 0" opens the picker; the hex box takes the typed value and Ok closes it.
    ZeE2EShell("xdotool mousemove --window " + id + " " + kMainColor0Button + " click 1");
    const std::string pickerId = ZeE2EWaitForWindow("Select a color", 30);
    ASSERT_FALSE(pickerId.empty()) << "the colour picker did not appear";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Geometry pg;
    ASSERT_TRUE(ReadGeometry(pickerId, pg, geometryText)) << geometryText;
    Screenshot(pg).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-colors-picker.png")));
    // The main window takes clicks again only once the picker has gone.
    const std::string typed = TypeColourIntoPicker("3366cc", 30);
    ASSERT_TRUE(typed.empty()) << typed;

    // "Export" asks for the file the first time.
    ZeE2EShell("xdotool mousemove --window " + id + " 30 40 click 1");
    ASSERT_TRUE(AnswerFileQuestion("Export a style", "colours")) << "the export question did not appear";
    ASSERT_TRUE(WaitForFile(run.homePath + "/colours.zestyle")) << "no style file was written";
    ZeXMLElement definition;
    ASSERT_NO_THROW(definition.LoadFromFile(ZeString::FromUTF8(run.homePath + "/colours.zerdef")));
    EXPECT_EQ(Attribute(definition, "MainColor0"), "3366CCFF");
    ZeBitmap before = Screenshot(g);
    before.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-colors-exported.png")));

    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(id)));
    int status = 0;
    ASSERT_TRUE(run.WaitForEnd(status)) << "the program did not end when its window was closed";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The next start shows "Colors" with the colour on the first button.
    ProgramRun again(0, run.homePath);
    ASSERT_GT(again.pid, 0);
    const std::string second = again.WaitForWindow();
    ASSERT_FALSE(second.empty()) << "the program's window did not appear again: " << again.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Geometry g2;
    ASSERT_TRUE(ReadGeometry(second, g2, geometryText)) << geometryText;
    // The page paints soon after the window shows; a loaded machine may take some seconds.
    ZeBitmap reopened;
    ZeColor swatch;
    for (int waited = 0; waited < 15000; waited += 250)
    {
        reopened = Screenshot(g2);
        swatch = reopened.GetPixel(kMainColor0Swatch.x, kMainColor0Swatch.y);
        if (std::abs(swatch.r - 0x33) <= 24 && std::abs(swatch.g - 0x66) <= 24 && std::abs(swatch.b - 0xCC) <= 24)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    reopened.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-colors-again.png")));
    EXPECT_NEAR(swatch.r, 0x33, 24);
    EXPECT_NEAR(swatch.g, 0x66, 24);
    EXPECT_NEAR(swatch.b, 0xCC, 24);
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(second)));
    ASSERT_TRUE(again.WaitForEnd(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

namespace
{
// "Test - containers" exports the style, opens the test window built from "window2.xml" with it and
// the style's colour settings window; a colour changed there comes back into the editor with "Ok",
// which also closes both windows; "Control checkbox" then exports its images as one file; closing
// the editor ends the program with 0. `gpuEnable` chooses the drawing; `allowed` is the number of
// pixels of the test window that may differ from the stored picture (OpenGL rasterises edges its
// own way).
void ContainersTest(int gpuEnable, int32_t allowed)
{
    const std::string prefix = std::string("e2e-test-") + (gpuEnable ? "gl-" : "");
    // The colour settings window is taller than 600 pixels: a larger screen shows all of it.
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    ProgramRun run(gpuEnable);
    ASSERT_GT(run.pid, 0);
    const std::string id = run.WaitForWindow();
    ASSERT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The test entry asks for the export path first.
    ZeE2EShell("xdotool mousemove --window " + id + " 565 40 click 1");
    ASSERT_TRUE(AnswerFileQuestion("Export a style", "tested")) << "the export question did not appear";

    const std::string testWindow = ZeE2EWaitForWindow("Test - containers", 15);
    const std::string colorWindow = ZeE2EWaitForWindow("Style configuration", 15);
    if (testWindow.empty() || colorWindow.empty())
        Screenshot(Geometry{0, 0, 1280, 1024}).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(prefix + "windows.png")));
    ASSERT_FALSE(testWindow.empty()) << "the test window did not appear; see " << prefix << "windows.png";
    ASSERT_FALSE(colorWindow.empty()) << "the colour settings window did not appear; see " << prefix << "windows.png";
    EXPECT_TRUE(std::filesystem::exists(run.homePath + "/tested.zestyle"));

    // Apart, so that each shows whole: the test window at the top left, the colour window below it.
    ZeE2EShell("xdotool windowmove " + testWindow + " 0 0 windowmove " + colorWindow + " 0 360");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Geometry tg;
    std::string geometryText;
    ASSERT_TRUE(ReadGeometry(testWindow, tg, geometryText)) << geometryText;
    // Compared once the moved window shows the stored picture, or after 20 s (a loaded machine may
    // paint it late).
    ZeBitmap expected;
    try
    {
        expected.LoadPNGFile(ZeString::FromUTF8(ZE_TEST_DATA_DIR "/app/TestContainers.png"));
    }
    catch (const ZeException&)
    {
        // CompareWithPicture says so.
    }
    ZeBitmap testShown = Screenshot(tg);
    for (int waited = 0; waited < 20000 && ZeE2ECountDifferences(testShown, expected, kTolerance, nullptr) > allowed;
         waited += 200)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        testShown = Screenshot(tg);
    }
    EXPECT_LE(CompareWithPicture(testShown, "TestContainers.png", (prefix + "containers").c_str()), allowed)
        << "see " << prefix << "containers-diff.png";

    // "Main color 0" of the colour window: the picker takes a typed value.
    Geometry cg;
    ASSERT_TRUE(ReadGeometry(colorWindow, cg, geometryText)) << geometryText;
    Screenshot(cg).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(prefix + "colour-window.png")));
    ZeE2EShell("xdotool mousemove --window " + colorWindow + " 394 426 click 1");
    ASSERT_EQ(TypeColourIntoPicker("3366cc", 30), "");
    // The colour window's swatch shows the colour once the window has taken it.
    bool taken = false;
    for (int waited = 0; waited < 5000 && !taken; waited += 100)
    {
        const ZeColor swatch = Screenshot(cg).GetPixel(394, 426);
        taken = std::abs(swatch.r - 0x33) <= 24 && std::abs(swatch.g - 0x66) <= 24 && std::abs(swatch.b - 0xCC) <= 24;
        if (!taken)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!taken)
        Screenshot(cg).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(prefix + "colour-picked.png")));
    ASSERT_TRUE(taken) << "the colour window did not take the picked colour; see " << prefix << "colour-picked.png";

    // "Ok" closes both windows and gives the editor the colour: the next export writes it.
    ZeE2EShell("xdotool mousemove --window " + colorWindow + " " + std::to_string(cg.width / 4) + " " +
               std::to_string(cg.height - 17) + " click 1");
    EXPECT_TRUE(WaitForNoNamedWindow("Style configuration")) << "the colour settings window stayed";
    EXPECT_TRUE(WaitForNoNamedWindow("Test - containers")) << "the test window stayed";
    // "Export" again, until the definition shows the colour (at most three clicks).
    bool back = false;
    for (int click = 0; click < 3 && !back; ++click)
    {
        ZeE2EShell("xdotool mousemove --window " + id + " 30 40 click 1");
        back = WaitForAttribute(run.homePath + "/tested.zerdef", "MainColor0", "3366CCFF");
    }
    if (!back)
    {
        Geometry eg;
        if (ReadGeometry(id, eg, geometryText))
            Screenshot(eg).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(prefix + "colour-back.png")));
    }
    EXPECT_TRUE(back) << "the colour did not come back into the editor; see " << prefix << "colour-back.png";

    // "Control checkbox" writes its three images (10 x 10 white since the export) into one file.
    ZeE2EShell("xdotool mousemove --window " + id + " 104 99 click 1 sleep 0.7");
    ZeE2EShell("xdotool mousemove --window " + id + " 365 168 click 1");
    ASSERT_TRUE(AnswerFileQuestion("Export an image file with all images", "marks"))
        << "the question of the image export did not appear";
    ASSERT_TRUE(WaitForFile(run.homePath + "/marks.png")) << "the image file was not written";
    ZeBitmap marks;
    for (int attempt = 0; attempt < 20 && marks.GetWidth() == 0; ++attempt)
    {
        try
        {
            marks.LoadPNGFile(ZeString::FromUTF8(run.homePath + "/marks.png"));
        }
        catch (const ZeException&)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_EQ(marks.GetWidth(), 3 * 10 + 5);
    ASSERT_EQ(marks.GetHeight(), 10);
    for (int32_t x : {0, 11, 22, 34})
        EXPECT_EQ(marks.GetPixels()[5 * 35 + x], 0xFFFF0000u) << x;
    EXPECT_EQ(marks.GetPixels()[5 * 35 + 33], 0u);
    EXPECT_EQ(marks.GetPixels()[5 * 35 + 5], 0xFFFFFFFFu);

    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(id)));
    int status = 0;
    ASSERT_TRUE(run.WaitForEnd(status)) << "the program did not end when its window was closed";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
} // namespace

TEST(ZeEditorE2E, TheContainersTestOpensTwoWindowsAndOkBringsTheColoursBack)
{
    ContainersTest(0, 0);
}

// In OpenGL drawing the two windows show their pictures without any input: the first frame of a
// new window may go out at the size the driver knew before, and the frame after it must follow.
// Up to 1 % of the test window may differ (OpenGL draws edges and text its own way); a window
// that kept showing what lay under it differs almost everywhere.
TEST(ZeEditorE2E, InOpenGLTheContainersTestOpensTwoWindowsAndOkBringsTheColoursBack)
{
    ContainersTest(1, 2000);
}

// A documentation run of the real program: Ctrl+Alt+Shift on the caption's Help button (with "Doc" 1)
// writes the editor's page with its pictures, converts it with the installed wkhtmltopdf and hands
// the PDF to xdg-open (a stand-in that notes what it was given).
TEST(ZeEditorE2E, CtrlAltShiftOnTheHelpButtonWritesTheEditorsPageAndPDF)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    if (ZeE2EShell("command -v wkhtmltopdf").empty())
        GTEST_SKIP() << "wkhtmltopdf is not installed (scripts/deps.sh installs it)";
    ZeTestTempFolder tools;
    const std::filesystem::path bin = tools.Path();
    const std::filesystem::path opened = bin / "opened.txt";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$@\" > '" << opened.string() << "'\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    ZeTestEnvironment pathVariable("PATH", (bin.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str());

    ProgramRun run(0, std::string(), " Doc=\"1\"");
    ASSERT_GT(run.pid, 0);
    const std::string id = run.WaitForWindow();
    ASSERT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
    Geometry g;
    std::string geometryText;
    ASSERT_TRUE(ReadGeometry(id, g, geometryText)) << "window " << id << ": " << geometryText;
    // The Help button sits left of the window buttons in the caption.
    ZeE2EShell("xdotool mousemove --window " + id + " 701 15 keydown ctrl+alt+shift click 1 keyup ctrl+alt+shift");

    const std::filesystem::path documentations = run.dataRoot + "/Common/Documentations";
    const std::filesystem::path pdf = documentations / "vellumarditorwindow.pdf";
    bool handedOver = false;
    for (int waited = 0; waited < 60000 && !handedOver; waited += 100)
    {
        handedOver = std::filesystem::exists(opened) && std::filesystem::file_size(opened) > 0;
        if (!handedOver)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(handedOver) << "the PDF was not handed to xdg-open";
    EXPECT_EQ(ZeE2EShell("cat '" + opened.string() + "'"), pdf.string() + "\n");
    EXPECT_EQ(ZeE2EShell("head -c 5 '" + pdf.string() + "'"), "%PDF-");
    // The converter could read the pictures: the PDF holds images.
    EXPECT_NE(ZeE2EShell("grep -c -a '/Subtype /Image' '" + pdf.string() + "'"), "") << "the PDF has no pictures";

    const std::filesystem::path page = documentations / "HTML/vellumarditorwindow/index.htm";
    std::ifstream in(page);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<h1>Universal XML based style editor</h1>"), std::string::npos) << html;
    EXPECT_NE(html.find("<h2>Used controls</h2>"), std::string::npos);
    ZeBitmap picture;
    picture.LoadPNGFile(ZeString::FromUTF8((page.parent_path() / "images/vellumarditorwindow.png").c_str()));
    EXPECT_GT(picture.GetWidth(), 400);
    EXPECT_GT(picture.GetHeight(), 300);

    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(id)));
    int status = 0;
    ASSERT_TRUE(run.WaitForEnd(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

namespace
{
// Places in the editor's window at 1280 x 1024: on the page of a painter, the operation's "next"
// arrow, the box that shows its name and the "Color" button; the control painter's "Distribute
// normal" caption button.
const std::string kOperationNext = "769 381";
constexpr ZeRect kOperationName{411, 372, 691, 390};
const std::string kPainterColorButton = "566 233";
const std::string kDistributeNormal = "836 67";
const char* const kPainterStates[] = {"normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled"};

// The pixels of the rectangle (inclusive) of a screenshot of the whole window.
ZeBitmap Cut(ZeBitmap shot, const ZeRect& r)
{
    const int32_t width = r.x2 - r.x1 + 1;
    const int32_t height = r.y2 - r.y1 + 1;
    ZeBitmap part(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            part.GetPixels()[y * width + x] = shot.GetPixels()[(r.y1 + y) * shot.GetWidth() + r.x1 + x];
    return part;
}

// The middle of the tree's selected row in a screenshot of the whole window, or -1.
int32_t SelectedTreeRow(const ZeBitmap& shot)
{
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t y = 50; y < shot.GetHeight(); ++y)
    {
        const ZeColor p = shot.GetPixel(170, y);
        if (std::abs(p.r - 116) <= 12 && std::abs(p.g - 79) <= 12 && std::abs(p.b - 43) <= 12)
        {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return first < 0 ? -1 : (first + last) / 2;
}

// The window once the region (all of it when empty; any change when before is null) differs from
// before by more than the tolerance and then stays unchanged over quietShots + 1 screenshots 200 ms
// apart; up to the limit. settled tells whether it did; a region that never changes gives the last
// screenshot.
ZeBitmap WaitForChangedAndSettled(const Geometry& g, const ZeBitmap* before, const ZeRect& region, bool& settled,
                                  int quietShots = 2, int milliseconds = 30000)
{
    const bool whole = region.x2 < region.x1;
    auto part = [&](const ZeBitmap& shot) { return whole ? shot : Cut(shot, region); };
    ZeBitmap shot = Screenshot(g);
    bool changed = before == nullptr;
    int quiet = 0;
    settled = false;
    for (int waited = 0; waited < milliseconds && !settled; waited += 200)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ZeBitmap next = Screenshot(g);
        if (!changed)
            changed = ZeE2ECountDifferences(part(next), part(*before), kTolerance, nullptr) != 0;
        quiet = ZeE2ECountDifferences(next, shot, 0, nullptr) == 0 ? quiet + 1 : 0;
        shot = next;
        settled = changed && quiet >= quietShots;
    }
    return shot;
}

// The painters of the button's "Image" in the definition file, once it holds all seven (up to five
// seconds); fewer when it does not.
int32_t ButtonPaintersIn(const std::string& path)
{
    int32_t found = 0;
    WaitForDefinition(path,
                      [&](ZeXMLElement& definition)
                      {
                          ZeXMLElement* button = definition.FindSubItem(ZeString("button"));
                          ZeXMLElement* image = button ? button->FindSubItem(ZeString("image")) : nullptr;
                          found = 0;
                          for (const char* state : kPainterStates)
                              found += image && image->FindSubItem(ZeString::FromUTF8(state)) != nullptr;
                          return found == 7;
                      });
    return found;
}
} // namespace

// "Button" → "Image" → "Normal": the painter's operation and colour are changed on its page;
// "Distribute normal" on "Image" ticks the six other states with the settings of "Normal"; the
// export writes seven painters with them, and the "Image" page shows the seven states.
TEST(ZeEditorE2E, DistributeNormalGivesTheButtonImageSevenPaintersWithTheSettingsOfNormal)
{
    // The painter page shows its value and colour buttons only when the window is wide enough.
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    ProgramRun run(0);
    ASSERT_GT(run.pid, 0);
    const std::string id = run.WaitForWindow();
    ASSERT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ZeE2EShell("xdotool windowmove " + id + " 0 0 windowsize " + id + " 1280 1024");
    Geometry g;
    std::string geometryText;
    const auto placed = [&] { return g.x == 0 && g.y == 0 && g.width == 1280 && g.height == 1024; };
    for (int attempt = 0; attempt < 50 && !placed(); ++attempt)
    {
        ASSERT_TRUE(ReadGeometry(id, g, geometryText)) << "window " << id << ": " << geometryText;
        if (!placed())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(placed()) << "the window was not moved and resized: " << geometryText;
    bool settled = false;
    const ZeBitmap start = WaitForChangedAndSettled(g, nullptr, ZeRect{}, settled);
    ASSERT_TRUE(settled) << "the window did not settle at its new size";

    // A click selects "Global style settings"; 54 steps down reach "Button", one more its "Image",
    // Return opens it and one step down reaches "Normal". The keys may be handled long after they
    // were sent: the page counts as shown once the page area changed and then stayed for 1.6 s.
    const ZeRect pageArea{kPageLeft, 0, 1279, 1023};
    ZeE2EShell("xdotool mousemove --window " + id +
               " 90 65 click 1 sleep 0.3 key --repeat 55 --delay 40 Down sleep 0.3 key Return sleep 0.3 key Down");
    ZeBitmap normalPage = WaitForChangedAndSettled(g, &start, pageArea, settled, 8);
    normalPage.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-button-normal.png")));
    ASSERT_TRUE(settled) << "the painter page did not settle; see e2e-button-normal.png";

    // The operation's arrow steps to the next operation; a click is repeated only when the name stayed
    // for 15 s (a click handled late after a repeat would step twice).
    ZeBitmap nameBefore = Cut(normalPage, kOperationName);
    bool stepped = false;
    for (int click = 0; click < 2 && !stepped; ++click)
    {
        ZeE2EShell("xdotool mousemove --window " + id + " " + kOperationNext + " click 1");
        for (int waited = 0; waited < 15000 && !stepped; waited += 100)
        {
            stepped = ZeE2ECountDifferences(Cut(Screenshot(g), kOperationName), nameBefore, kTolerance, nullptr) != 0;
            if (!stepped)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_TRUE(stepped) << "the operation did not change; see e2e-button-normal.png";

    // "Color" opens the picker; the hex box takes the typed value and Ok closes it.
    ZeE2EShell("xdotool mousemove --window " + id + " " + kPainterColorButton + " click 1");
    ASSERT_EQ(TypeColourIntoPicker("3366cc", 30), "");

    // A click on the selected row gives the tree the keys again; one step up is "Image", whose
    // "Distribute normal" gives the settings of "Normal" to the other six states. The click waits
    // for the "Image" page: on the painter page it would hit one of the painter's controls.
    const ZeBitmap painterPage = WaitForChangedAndSettled(g, nullptr, ZeRect{}, settled);
    ASSERT_TRUE(settled) << "the window did not settle after the picker closed";
    const int32_t selectedRow = SelectedTreeRow(painterPage);
    ASSERT_GT(selectedRow, 0) << "no selected row in the tree; see e2e-button-normal.png";
    ZeE2EShell("xdotool mousemove --window " + id + " 100 " + std::to_string(selectedRow) +
               " click 1 sleep 0.3 key Up");
    ZeBitmap controlPainterPage = WaitForChangedAndSettled(g, &painterPage, pageArea, settled, 5);
    controlPainterPage.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-button-image-before.png")));
    ASSERT_TRUE(settled) << "the \"Image\" page did not settle; see e2e-button-image-before.png";
    ZeE2EShell("xdotool mousemove --window " + id + " " + kDistributeNormal + " click 1 sleep 0.7");

    // "Export" asks for the file the first time; the definition then holds the seven painters. A
    // lost click on "Distribute normal" leaves fewer, and distributing again changes nothing else.
    ZeE2EShell("xdotool mousemove --window " + id + " 30 40 click 1");
    ASSERT_TRUE(AnswerFileQuestion("Export a style", "buttons", 30)) << "the export question did not appear";
    const std::string path = run.homePath + "/buttons.zerdef";
    ASSERT_TRUE(WaitForFile(run.homePath + "/buttons.zestyle")) << "no style file was written";
    int32_t painters = ButtonPaintersIn(path);
    for (int click = 0; click < 2 && painters != 7; ++click)
    {
        ZeE2EShell("xdotool mousemove --window " + id + " " + kDistributeNormal + " click 1 sleep 0.7");
        ZeE2EShell("xdotool mousemove --window " + id + " 30 40 click 1");
        painters = ButtonPaintersIn(path);
    }
    EXPECT_TRUE(WaitForNoNamedWindow("Export a style")) << "the export question stayed";
    // The window repaints where the question was.
    ZeBitmap imagePage = WaitForChangedAndSettled(g, nullptr, ZeRect{}, settled);
    imagePage.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-button-image.png")));
    ASSERT_EQ(painters, 7) << "see e2e-button-image.png";
    ZeXMLElement definition;
    ASSERT_NO_THROW(definition.LoadFromFile(ZeString::FromUTF8(path)));
    ZeXMLElement* image = definition.FindSubItem(ZeString("button"))->FindSubItem(ZeString("image"));
    for (const char* state : kPainterStates)
    {
        ZeXMLElement* painter = image->FindSubItem(ZeString::FromUTF8(state));
        EXPECT_EQ(Attribute(*painter, "op"), "Combine") << state;
        EXPECT_EQ(Attribute(*painter, "color"), "3366CCFF") << state;
    }

    // The page right of the tree: the seven states drawn alike with the colour.
    EXPECT_EQ(CompareWithPicture(Cut(imagePage, ZeRect{kPageLeft, 0, 1279, 1023}), "ButtonImageDistributed.png",
                                 "e2e-button-image-page"),
              0)
        << "see e2e-button-image-page-diff.png";

    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(id)));
    int status = 0;
    ASSERT_TRUE(run.WaitForEnd(status)) << "the program did not end when its window was closed";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

namespace
{
// Places in the editor's window at 800 x 600 while its tree shows its top rows: "Global style
// settings"; "Bitmaps", "Control checkbox" and "Colors" are at the heights 82, 99 and 133.
const std::string kGlobalRow = "90 65";
// The load button of the first image ("Yes") on "Bitmaps"; the two whole-set buttons of "Control
// checkbox", in the row under its cells.
const std::string kYesImageButton = "261 133";
const std::string kExportAllImages = "365 168";
const std::string kImportAllImages = "647 168";
// The page right of the tree, below the menu bar.
constexpr ZeRect kPageArea{kPageLeft, 52, kScreenWidth - 1, kScreenHeight - 1};
// In a file selection window: the "Home" button and the first file of the list; "Ok" sits 21 pixels
// above the window's foot.
const std::string kFileWindowHome = "59 133";
constexpr ZeRect kFirstFileRow{370, 68, 560, 82};
const std::string kFirstFile = "430 75";

// Waits up to the seconds until the area of the window's screenshot is unchanged over 300 ms, after
// it first differs from `before` (an empty `before`: at once). Answers false when it never settled.
bool WaitForSettledArea(const Geometry& g, const ZeRect& area, const ZeBitmap& before, ZeBitmap& shown,
                        int seconds = 20)
{
    bool changed = before.GetWidth() == 0;
    ZeBitmap last;
    for (int waited = 0; waited < seconds * 1000; waited += 300)
    {
        ZeBitmap next = Cut(Screenshot(g), area);
        if (!changed)
            changed = ZeE2ECountDifferences(next, before, 0, nullptr) != 0;
        else if (last.GetWidth() > 0 && ZeE2ECountDifferences(next, last, 0, nullptr) == 0)
        {
            shown = next;
            return true;
        }
        last = next;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    shown = last;
    return false;
}

// Waits up to the seconds until the area shows the picture (no more differing pixels than allowed).
bool WaitForArea(const Geometry& g, const ZeRect& area, const ZeBitmap& expected, int32_t allowed, ZeBitmap& shown,
                 int seconds = 20)
{
    for (int waited = 0; waited < seconds * 1000; waited += 200)
    {
        shown = Cut(Screenshot(g), area);
        if (ZeE2ECountDifferences(shown, expected, kTolerance, nullptr) <= allowed)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// Waits up to 20 s until the area shows the stored picture (no more differing pixels than allowed);
// writes what it shows, and a diff picture when it never did.
bool WaitForStoredPicture(const Geometry& g, const ZeRect& area, const char* picture, int32_t allowed,
                          const std::string& name, ZeBitmap& shown)
{
    ZeBitmap expected;
    try
    {
        expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR "/app/") + picture));
    }
    catch (const ZeException&)
    {
        ADD_FAILURE() << "the stored picture " << picture << " cannot be read";
    }
    const bool same = WaitForArea(g, area, expected, allowed, shown);
    shown.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(name + ".png")));
    // While ZE_UPDATE_REFERENCES is set a picture that differs is stored anew (and still fails).
    if (!same && std::getenv("ZE_UPDATE_REFERENCES") != nullptr)
        shown.SavePNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR "/app/") + picture));
    if (!same)
    {
        ZeBitmap diff;
        ZeE2ECountDifferences(shown, expected, kTolerance, &diff);
        diff.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(name + "-diff.png")));
    }
    return same;
}

// Clicks the place until the window with the caption shows (a click right after another window
// closed may be lost); answers its id, or "" after three clicks.
std::string ClickForWindow(const std::string& id, const std::string& place, const std::string& caption)
{
    for (int click = 0; click < 3; ++click)
    {
        ZeE2EShell("xdotool mousemove --window " + id + " " + place + " click 1");
        const std::string window = ZeE2EWaitForWindow(caption, 8);
        if (!window.empty())
            return window;
    }
    Screenshot(Geometry{0, 0, kScreenWidth, kScreenHeight})
        .SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-tour-no-window.png")));
    return "";
}

// Clicks the tree's row at the height until it shows as selected (a click right after another window
// closed may be lost); false after three clicks.
bool SelectTreeRow(const std::string& id, const Geometry& g, int32_t x, int32_t y)
{
    for (int click = 0; click < 3; ++click)
    {
        ZeE2EShell("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        for (int waited = 0; waited < 8000; waited += 200)
        {
            const ZeColor p = Screenshot(g).GetPixel(170, y);
            if (std::abs(p.r - 116) <= 12 && std::abs(p.g - 79) <= 12 && std::abs(p.b - 43) <= 12)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    return false;
}

// Picks the first file of the file selection window's list and confirms with "Ok"; after `home`,
// the list shows the home folder first. Answers "" or what did not happen.
std::string PickFirstFile(const std::string& caption, bool home)
{
    const std::string window = ZeE2EWaitForWindow(caption, 15);
    if (window.empty())
        return "the window \"" + caption + "\" did not appear";
    Geometry fg;
    std::string text;
    if (!ReadGeometry(window, fg, text))
        return "the window \"" + caption + "\" has no size: " + text;
    if (home)
        ZeE2EShell("xdotool mousemove --window " + window + " " + kFileWindowHome + " click 1");
    // The first row shows once the list is filled: light text on the dark list.
    bool listed = false;
    for (int waited = 0; waited < 15000 && !listed; waited += 200)
    {
        const ZeBitmap row = Cut(Screenshot(fg), kFirstFileRow);
        for (int32_t i = 0; i < row.GetWidth() * row.GetHeight() && !listed; ++i)
            listed = (row.GetPixels()[i] & 0xFFu) > 0xC0u;
        if (!listed)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!listed)
    {
        Screenshot(fg).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-tour-file-window.png")));
        return "the file list of \"" + caption + "\" stayed empty; see e2e-tour-file-window.png";
    }
    // The row shows as selected (a click may be lost while the list is refreshed), then "Ok" closes
    // the window (clicked again when it stays).
    bool selected = false;
    for (int click = 0; click < 3 && !selected; ++click)
    {
        ZeE2EShell("xdotool mousemove --window " + window + " " + kFirstFile + " click 1");
        for (int waited = 0; waited < 5000 && !selected; waited += 200)
        {
            const ZeColor p = Screenshot(fg).GetPixel(kFirstFileRow.x2, (kFirstFileRow.y1 + kFirstFileRow.y2) / 2);
            selected = std::abs(p.r - 116) <= 12 && std::abs(p.g - 79) <= 12 && std::abs(p.b - 43) <= 12;
            if (!selected)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    if (!selected)
        return "the first file of \"" + caption + "\" could not be selected";
    bool closed = false;
    for (int click = 0; click < 3 && !closed; ++click)
    {
        ZeE2EShell("xdotool mousemove --window " + window + " 150 " + std::to_string(fg.height - 21) + " click 1");
        closed = WaitForNoNamedWindow(caption);
    }
    if (!closed)
        return "the window \"" + caption + "\" stayed open after Ok";
    // The pointer leaves the editor's buttons, so that none shows as hovered.
    ZeE2EShell("xdotool mousemove 500 350");
    return "";
}

// Reads a PNG file, retried while it may still be written.
ZeBitmap ReadPicture(const std::string& path)
{
    ZeBitmap picture;
    for (int attempt = 0; attempt < 30 && picture.GetWidth() == 0; ++attempt)
    {
        try
        {
            picture.Load(ZeString::FromUTF8(path));
        }
        catch (const ZeException&)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return picture;
}

// A 24 x 24 opaque picture in the colour 0x0080FF, for the "Yes" image.
void WriteBluePicture(const std::string& path)
{
    ZeBitmap picture(24, 24);
    for (int32_t i = 0; i < 24 * 24; ++i)
        picture.GetPixels()[i] = 0xFF0080FFu;
    picture.SavePNGFile(ZeString::FromUTF8(path));
}
} // namespace

namespace
{
// One tour of the editor in one kind of drawing ("Enable" of the GPU settings); `allowed` is the
// number of pixels that may differ from the stored pictures (OpenGL rasterises edges its own way).
void Tour(int gpuEnable, int32_t allowed)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    const std::string prefix = std::string("e2e-tour-") + (gpuEnable ? "gl-" : "");
    ProgramRun run(gpuEnable);
    ASSERT_GT(run.pid, 0);
    WriteBluePicture(run.homePath + "/picture.png");
    const std::string id = run.WaitForWindow();
    ASSERT_FALSE(id.empty()) << "the program's window did not appear: " << run.why;
    Geometry g;
    std::string geometryText;
    ASSERT_TRUE(ReadGeometry(id, g, geometryText)) << "window " << id << ": " << geometryText;
    ASSERT_EQ(g.width, kScreenWidth);
    ASSERT_EQ(g.height, kScreenHeight);
    const ZeBitmap start = Cut(Screenshot(g), kPageArea);

    // "Bitmaps": the first image's button asks for a picture; the file clicked in the home
    // folder and Ok load it into the cell.
    ASSERT_TRUE(SelectTreeRow(id, g, 90, 82)) << "the row could not be selected";
    ZeBitmap empty;
    ASSERT_TRUE(WaitForSettledArea(g, kPageArea, start, empty)) << "the Bitmaps page did not show";
    ASSERT_NE(ClickForWindow(id, kYesImageButton, "Load image"), "") << "the file window did not appear";
    const std::string picked = PickFirstFile("Load image", true);
    ASSERT_EQ(picked, "");
    ZeBitmap bitmaps;
    const bool shown =
        WaitForStoredPicture(g, kPageArea, "EditorBitmapsLoaded.png", allowed, prefix + "bitmaps", bitmaps);
    int status = 0;
    ASSERT_NE(waitpid(run.pid, &status, WNOHANG), run.pid) << "the program ended after the picture was chosen";
    ASSERT_TRUE(shown) << "the loaded picture did not show; see " << prefix << "bitmaps-diff.png";

    // "Colors": "Main color 0" through the picker.
    ASSERT_TRUE(SelectTreeRow(id, g, 90, 133)) << "the row could not be selected";
    ZeBitmap colors;
    ASSERT_TRUE(WaitForSettledArea(g, kPageArea, bitmaps, colors)) << "the Colors page did not show";
    ZeE2EShell("xdotool mousemove --window " + id + " " + kMainColor0Button + " click 1");
    ASSERT_EQ(TypeColourIntoPicker("3366cc", 15), "");
    ZeE2EShell("xdotool mousemove 500 350");
    bool taken = false;
    for (int waited = 0; waited < 15000 && !taken; waited += 200)
    {
        const ZeColor swatch = Screenshot(g).GetPixel(kMainColor0Swatch.x, kMainColor0Swatch.y);
        taken = std::abs(swatch.r - 0x33) <= 24 && std::abs(swatch.g - 0x66) <= 24 && std::abs(swatch.b - 0xCC) <= 24;
        if (!taken)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(taken) << "the Colors page did not take the colour";
    ASSERT_TRUE(WaitForSettledArea(g, kPageArea, ZeBitmap(), colors)) << "the Colors page did not settle";
    colors.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(prefix + "colors.png")));

    // "Export": the picture and the colour are in the style.
    ZeE2EShell("xdotool mousemove --window " + id + " 30 40 click 1");
    ASSERT_TRUE(AnswerFileQuestion("Export a style", "toured")) << "the export question did not appear";
    ASSERT_TRUE(WaitForFile(run.homePath + "/toured.zestyle")) << "no style file was written";
    EXPECT_TRUE(WaitForAttribute(run.homePath + "/toured.zerdef", "MainColor0", "3366CCFF"));
    const ZeBitmap yes = ReadPicture(run.homePath + "/images/bitmapyes.tga");
    ASSERT_EQ(yes.GetWidth(), 24);
    EXPECT_EQ(yes.GetPixels()[24 * 12 + 12], 0xFF0080FFu);

    // "Control checkbox": its three images (10 x 10 white since the export) into one file; the
    // file changed and imported back; a second export gives the changed file again.
    ASSERT_TRUE(SelectTreeRow(id, g, 104, 99)) << "the row could not be selected";
    ZeBitmap marksPage;
    ASSERT_TRUE(WaitForSettledArea(g, kPageArea, colors, marksPage)) << "the Control checkbox page did not show";
    ASSERT_NE(ClickForWindow(id, kExportAllImages, "Export an image file with all images"), "")
        << "the image export question did not appear; see e2e-tour-no-window.png";
    ASSERT_TRUE(AnswerFileQuestion("Export an image file with all images", "marks"));
    ASSERT_TRUE(WaitForFile(run.homePath + "/marks.png")) << "the image file was not written";
    ZeBitmap marks = ReadPicture(run.homePath + "/marks.png");
    ASSERT_EQ(marks.GetWidth(), 35);
    ASSERT_EQ(marks.GetHeight(), 10);
    // Cell i gets a colour of its own, a square in the middle and a transparent corner.
    for (int32_t cell = 0; cell < 3; ++cell)
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 1; x <= 10; ++x)
            {
                const bool middle = x >= 4 && x <= 7 && y >= 3 && y <= 6;
                const uint32_t color = cell == 0 ? 0xFF20C040u : cell == 1 ? 0xFFE0A000u : 0xFF8040E0u;
                marks.GetPixels()[y * 35 + cell * 11 + x] = y == 0 && x == 1 ? 0u : middle ? 0xFF000000u : color;
            }
    marks.SavePNGFile(ZeString::FromUTF8(run.homePath + "/marks.png"));
    ASSERT_NE(ClickForWindow(id, kImportAllImages, "Import an image file with all images"), "")
        << "the import question did not appear";
    ASSERT_EQ(PickFirstFile("Import an image file with all images", false), "");
    ZeBitmap imported;
    ASSERT_NE(waitpid(run.pid, &status, WNOHANG), run.pid) << "the program ended after the import";
    EXPECT_TRUE(WaitForStoredPicture(g, kPageArea, "EditorCheckMarksImported.png", allowed, prefix + "marks", imported))
        << "the imported images did not show; see " << prefix << "marks-diff.png";
    ASSERT_NE(ClickForWindow(id, kExportAllImages, "Export an image file with all images"), "");
    ASSERT_TRUE(AnswerFileQuestion("Export an image file with all images", "again"));
    ASSERT_TRUE(WaitForFile(run.homePath + "/again.png")) << "the second image file was not written";
    const ZeBitmap again = ReadPicture(run.homePath + "/again.png");
    ASSERT_EQ(again.GetWidth(), 35);
    ASSERT_EQ(again.GetHeight(), 10);
    EXPECT_EQ(std::memcmp(again.GetPixels(), marks.GetPixels(), 35 * 10 * 4), 0) << "the import lost pixels";

    // Every page from the top of the tree to its last, one arrow key each (more keys than rows:
    // the last row keeps the selection); once the pages stop changing, a close request ends the
    // program. On a loaded machine the program may still be working through the keys when xdotool
    // returns; a close sent at once then ended it on a page short of the last.
    ZeE2EShell("xdotool mousemove --window " + id + " " + kGlobalRow +
               " click 1 sleep 0.3 key --repeat 300 --delay 15 Down");
    ZeBitmap walked;
    EXPECT_TRUE(WaitForSettledArea(g, kPageArea, ZeBitmap(), walked, 60)) << "the pages did not stop changing";
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(id)));
    run.done = WaitForExit(run.pid, status, 90000);
    ASSERT_TRUE(run.done) << "the program did not end after the walk";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ZeXMLElement state;
    ASSERT_NO_THROW(state.LoadFromFile(ZeString::FromUTF8(run.StateFile())));
    ZeXMLElement* last = state.FindSubItem(ZeString("treecontrol"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Attribute(*last, "selected"), "1") << "the walk did not reach the last page";

    // Started again: "Bitmaps" shows the picture, "Control checkbox" and "Colors" (each at
    // 800 x 600, as before) show what they showed.
    ProgramRun second(gpuEnable, run.homePath);
    ASSERT_GT(second.pid, 0);
    const std::string id2 = second.WaitForWindow();
    ASSERT_FALSE(id2.empty()) << "the program's window did not appear again: " << second.why;
    Geometry g2;
    // The request is repeated while the window has another place or size: a page shown meanwhile may
    // have the program lay its window out again after the request.
    const auto fit = [&]
    {
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            if (attempt % 10 == 0)
                ZeE2EShell("xdotool windowmove " + id2 + " 0 0 windowsize " + id2 + " 800 600");
            if (ReadGeometry(id2, g2, geometryText) && g2.x == 0 && g2.y == 0 && g2.width == kScreenWidth &&
                g2.height == kScreenHeight)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    ASSERT_TRUE(fit()) << geometryText;
    // A click in the tree gives it the keys; Home goes to its top, one step down is "Bitmaps".
    ZeE2EShell("xdotool mousemove --window " + id2 +
               " 90 300 click 1 sleep 0.3 key Home sleep 0.3 key Down mousemove 500 350");
    // The picture as the page drew it before (the preview paints it over the page at the style's alpha).
    const ZeColor drawn = bitmaps.GetPixel(216, 82);
    int32_t blue = 0;
    for (int waited = 0; waited < 20000 && blue < 24 * 24; waited += 200)
    {
        const ZeBitmap page = Cut(Screenshot(g2), kPageArea);
        blue = 0;
        for (int32_t y = 0; y < page.GetHeight(); ++y)
            for (int32_t x = 0; x < page.GetWidth(); ++x)
            {
                const ZeColor p = page.GetPixel(x, y);
                blue += std::abs(p.r - drawn.r) <= kTolerance && std::abs(p.g - drawn.g) <= kTolerance &&
                        std::abs(p.b - drawn.b) <= kTolerance;
            }
        if (blue < 24 * 24)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (blue < 24 * 24)
        Screenshot(g2).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(prefix + "bitmaps-again.png")));
    EXPECT_GE(blue, 24 * 24) << "the loaded picture is not on the Bitmaps page after the restart; see " << prefix
                             << "bitmaps-again.png";
    // "Control checkbox": the three imported colours, as the page drew them before (the page may
    // lay its cells out at another width).
    ZeE2EShell("xdotool key Down");
    ASSERT_TRUE(fit()) << geometryText;
    const ZeColor cellColors[] = {imported.GetPixel(224, 57), imported.GetPixel(507, 57), imported.GetPixel(224, 82)};
    bool all = false;
    ZeBitmap marksAgain;
    for (int waited = 0; waited < 20000 && !all; waited += 200)
    {
        marksAgain = Cut(Screenshot(g2), kPageArea);
        all = true;
        for (const ZeColor& color : cellColors)
        {
            int32_t count = 0;
            for (int32_t y = 0; y < marksAgain.GetHeight(); ++y)
                for (int32_t x = 0; x < marksAgain.GetWidth(); ++x)
                {
                    const ZeColor p = marksAgain.GetPixel(x, y);
                    count += std::abs(p.r - color.r) <= kTolerance && std::abs(p.g - color.g) <= kTolerance &&
                             std::abs(p.b - color.b) <= kTolerance;
                }
            // Each cell's ring: 10 x 10 less the 4 x 4 middle and the transparent corner.
            all = all && count >= 80;
        }
        if (!all)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!all)
        marksAgain.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(prefix + "marks-again.png")));
    EXPECT_TRUE(all) << "the imported images are not on the page after the restart; see " << prefix
                     << "marks-again.png";
    // "Colors": the first colour's swatch.
    ZeE2EShell("xdotool key Down Down");
    ASSERT_TRUE(fit()) << geometryText;
    bool kept = false;
    for (int waited = 0; waited < 20000 && !kept; waited += 200)
    {
        const ZeColor swatch = Screenshot(g2).GetPixel(kMainColor0Swatch.x, kMainColor0Swatch.y);
        kept = std::abs(swatch.r - 0x33) <= 24 && std::abs(swatch.g - 0x66) <= 24 && std::abs(swatch.b - 0xCC) <= 24;
        if (!kept)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(kept) << "the colour is not on the Colors page after the restart";
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(id2)));
    second.done = WaitForExit(second.pid, status, 30000);
    ASSERT_TRUE(second.done) << "the program did not end when its window was closed";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
} // namespace

// A tour of the editor: a picture loaded into "Yes" on "Bitmaps" through the file selection window
// (a click on the file, then Ok), "Main color 0" changed through the picker, the style exported, the
// images of "Control checkbox" exported into one file and a changed file imported back, every page
// of the tree walked with the arrow keys; closed and started again, the pages show what they showed.
TEST(ZeEditorTourE2E, InSoftwareDrawingEveryPageIsWalkedAndWhatWasChangedComesBackAfterARestart)
{
    Tour(0, 0);
}

// The same tour painted through OpenGL (Mesa's llvmpipe under Xvfb).
TEST(ZeEditorTourE2E, InOpenGLEveryPageIsWalkedAndWhatWasChangedComesBackAfterARestart)
{
    Tour(1, 600);
}

// Selecting pages never makes the window smaller than the user left it ("Bitmaps", then "Global
// style settings", then the expander of "Window"'s image; then a walk through the whole tree with
// the keyboard, Return opening or closing each entry's branch and Down going to the next row), and
// Escape leaves the editor open.
namespace
{
// At 800 x 600 on a fresh start: the row "Image" under "Window" in the tree, the power button in the
// caption of the painter page's "Image" panel, and the "Rendered" panel above it (caption and rows).
const std::string kWindowImageRow = "65 337";
const std::string kImagePowerButton = "730 342";
constexpr ZeRect kRenderedPanel{248, 80, 770, 312};
} // namespace

// "Window" > "Image" > "Normal": one click on the power button of the "Image" panel switches the
// image on and unfolds the panel; the "Rendered" panel above it stays as it was (its caption, both
// columns, the names in its choice boxes), and so it does after the second click, which switches
// the image off again, and after a visit to another page.
TEST(ZeEditorE2E, TheImagePowerButtonOfAPainterLeavesTheRenderedPanelAsItWas)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    ProgramRun run(0);
    const std::string id = SettledWindow(run);
    ASSERT_FALSE(id.empty());
    Geometry g;
    std::string geometryText;
    ASSERT_TRUE(ReadGeometry(id, g, geometryText)) << geometryText;
    bool settled = false;
    const ZeBitmap start = WaitForChangedAndSettled(g, nullptr, ZeRect{}, settled);
    ASSERT_TRUE(settled);
    // A click gives the tree the keys; the click on "Image" selects it, Return unfolds it and one
    // step down is its "Normal".
    ZeE2EShell("xdotool mousemove --window " + id + " " + kGlobalRow + " click 1 sleep 0.5 mousemove --window " + id +
               " " + kWindowImageRow +
               " click 1 sleep 0.5 key Return sleep 0.4 key Down sleep 0.3 mousemove --window " + id + " 700 590");
    ZeBitmap normal = WaitForChangedAndSettled(g, &start, kPageArea, settled, 8);
    normal.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-window-image-normal.png")));
    ASSERT_TRUE(settled) << "the painter page did not settle; see e2e-window-image-normal.png";
    const ZeBitmap rendered = Cut(normal, kRenderedPanel);

    ZeE2EShell("xdotool mousemove --window " + id + " " + kImagePowerButton + " click 1 sleep 0.3 mousemove --window " +
               id + " 700 590");
    ZeBitmap on = WaitForChangedAndSettled(g, &normal, kPageArea, settled, 8);
    on.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-window-image-normal-image-on.png")));
    ASSERT_TRUE(settled) << "the page did not settle after the click; see e2e-window-image-normal-image-on.png";
    EXPECT_EQ(ZeE2ECountDifferences(Cut(on, kRenderedPanel), rendered, kTolerance, nullptr), 0)
        << "the \"Rendered\" panel changed; see e2e-window-image-normal-image-on.png";
    // The unfolded panel shows its knobs where it was folded before.
    EXPECT_GT(ZeE2ECountDifferences(Cut(on, ZeRect{248, 340, 770, 460}), Cut(normal, ZeRect{248, 340, 770, 460}),
                                    kTolerance, nullptr),
              1000)
        << "the \"Image\" panel did not unfold";

    ZeE2EShell("xdotool mousemove --window " + id + " " + kImagePowerButton + " click 1 sleep 0.3 mousemove --window " +
               id + " 700 590");
    ZeBitmap off = WaitForChangedAndSettled(g, &on, kPageArea, settled, 8);
    off.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-window-image-normal-image-off.png")));
    ASSERT_TRUE(settled);
    EXPECT_EQ(ZeE2ECountDifferences(Cut(off, kRenderedPanel), rendered, kTolerance, nullptr), 0)
        << "see e2e-window-image-normal-image-off.png";

    // "Focused" below and back up to "Normal": the page comes back the same.
    ZeE2EShell("xdotool mousemove --window " + id + " 100 " + std::to_string(SelectedTreeRow(off)) +
               " click 1 sleep 0.3 key Down sleep 1 key Up sleep 0.3 mousemove --window " + id + " 700 590");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ZeBitmap again = WaitForChangedAndSettled(g, nullptr, kPageArea, settled, 5);
    again.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-window-image-normal-again.png")));
    EXPECT_EQ(ZeE2ECountDifferences(Cut(again, kRenderedPanel), rendered, kTolerance, nullptr), 0)
        << "see e2e-window-image-normal-again.png";
    CloseAndExpectNormalEnd(run, id);
}

TEST(ZeEditorE2E, PagesKeepTheWindowsSizeAndEscapeLeavesTheEditorOpen)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    ProgramRun run(0);
    const std::string id = SettledWindow(run);
    ASSERT_FALSE(id.empty());
    ZeE2EShell("xdotool mousemove --window " + id + " 70 82 click 1 sleep 0.7 mousemove --window " + id +
               " 90 65 click 1 sleep 0.7 mousemove --window " + id + " 31 337 click 1 sleep 0.7");
    Geometry g;
    std::string geometryText;
    ASSERT_TRUE(ReadGeometry(id, g, geometryText)) << geometryText;
    Screenshot(Geometry{0, 0, kScreenWidth, kScreenHeight})
        .SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-style-editor-kept-size.png")));
    EXPECT_EQ(g.width, 800) << "see e2e-style-editor-kept-size.png";
    EXPECT_EQ(g.height, 600);

    // A click on "Global style settings", the first row, gives the tree the keys.
    ZeE2EShell("xdotool mousemove --window " + id + " 90 65 click 1 sleep 0.5 key Home sleep 0.2");
    int32_t shrunkAt = -1;
    for (int32_t step = 0; step < 110 && shrunkAt < 0; ++step)
    {
        ZeE2EShell("xdotool key Return sleep 0.1 key Down sleep 0.15");
        ASSERT_TRUE(ReadGeometry(id, g, geometryText)) << geometryText;
        if (g.width < 800 || g.height < 600)
            shrunkAt = step;
    }
    Screenshot(Geometry{0, 0, kScreenWidth, kScreenHeight})
        .SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-style-editor-keyboard-walk.png")));
    EXPECT_EQ(shrunkAt, -1) << "the window went to " << g.width << " x " << g.height << " at step " << shrunkAt
                            << "; see e2e-style-editor-keyboard-walk.png";

    ZeE2EShell("xdotool mousemove --window " + id + " 500 300 key Escape sleep 0.7");
    EXPECT_EQ(waitpid(run.pid, nullptr, WNOHANG), 0) << "Escape ended the editor";
    EXPECT_FALSE(
        ZeE2EShell("xdotool search --onlyvisible --name '^Universal XML based style editor$' 2>/dev/null").empty());
    CloseAndExpectNormalEnd(run, id);
}

// "Test - basic controls" on a fresh style (its image set empty): typing into EDIT and moving
// TRACKER repaint each control's whole area, so the window shows what a fresh paint of it shows;
// in software drawing and in OpenGL.
void ChangedControlsTest(int gpuEnable)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    const std::string prefix = std::string("e2e-test-window-") + (gpuEnable ? "gl-" : "");
    ProgramRun run(gpuEnable);
    const std::string id = SettledWindow(run);
    ASSERT_FALSE(id.empty());
    ZeE2EShell("xdotool mousemove --window " + id + " 225 40 click 1");
    ASSERT_TRUE(AnswerFileQuestion("Export a style", "tested")) << "the export question did not appear";
    const std::string testWindow = ZeE2EWaitForWindow("Test - basic controls", 15);
    const std::string colorWindow = ZeE2EWaitForWindow("Style configuration", 15);
    ASSERT_FALSE(testWindow.empty()) << "the test window did not appear";
    ASSERT_FALSE(colorWindow.empty()) << "the colour settings window did not appear";
    // The colour settings window opens beside the test window, both inside the screen.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Screenshot(Geometry{0, 0, 1280, 1024}).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(prefix + "placed.png")));
    {
        Geometry tw;
        Geometry cw;
        std::string text;
        ASSERT_TRUE(ReadGeometry(testWindow, tw, text)) << text;
        ASSERT_TRUE(ReadGeometry(colorWindow, cw, text)) << text;
        EXPECT_TRUE(cw.x >= tw.x + tw.width || cw.x + cw.width <= tw.x)
            << "the colour window covers the test window; see " << prefix << "placed.png";
        EXPECT_GE(cw.x, 0);
        EXPECT_LE(cw.x + cw.width, 1280);
    }
    ZeE2EShell("xdotool windowmove " + testWindow + " 0 0 sleep 0.3 windowmove " + colorWindow + " 600 0");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Geometry tg;
    std::string geometryText;
    ASSERT_TRUE(ReadGeometry(testWindow, tg, geometryText)) << geometryText;

    // The edit's end, a few characters removed and others typed; the tracker dragged to the right.
    ZeE2EShell("xdotool mousemove --window " + testWindow +
               " 280 179 click 1 sleep 0.2 key End key BackSpace "
               "key BackSpace key BackSpace key BackSpace type --delay 40 ab");
    ZeE2EShell("xdotool mousemove --window " + testWindow + " 230 206 mousedown 1 sleep 0.1 mousemove --window " +
               testWindow + " 330 206 sleep 0.1 mouseup 1 sleep 0.7");
    ZeBitmap changed = Screenshot(tg);
    changed.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(prefix + "changed.png")));
    // Unmapped and mapped again, the window is painted whole.
    ZeE2EShell("xdotool windowunmap " + testWindow + " sleep 0.3 windowmap " + testWindow + " sleep 1");
    ZeBitmap fresh = Screenshot(tg);
    fresh.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath(prefix + "fresh.png")));
    ZeBitmap diff;
    EXPECT_EQ(ZeE2ECountDifferences(changed, fresh, kTolerance, &diff), 0)
        << "see " << prefix << "changed.png and " << prefix << "fresh.png";
    CloseAndExpectNormalEnd(run, id);
}

TEST(ZeEditorE2E, AChangedControlOfTheTestWindowShowsWhatAFreshPaintShows)
{
    ChangedControlsTest(0);
}

TEST(ZeEditorE2E, InOpenGLAChangedControlOfTheTestWindowShowsWhatAFreshPaintShows)
{
    ChangedControlsTest(1);
}

// A settings folder that cannot be made (here a regular file stands in its place, which stops
// root too): the start says so once, naming the folder, and the editor opens all the same.
TEST(ZeEditorE2E, ASettingsFolderThatCannotBeMadeIsNamedOnceAtStart)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZeE2EHome base;
    std::filesystem::create_directories(base.DataRoot());
    std::ofstream(base.DataRoot() + "/ZeVellumarEditor") << "x";
    ProgramRun run(0, base.Path());
    ASSERT_GT(run.pid, 0);
    const std::string box = ZeE2EWaitForWindow("Error", 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Screenshot(Geometry{0, 0, kScreenWidth, kScreenHeight})
        .SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-unwritable-settings.png")));
    ASSERT_FALSE(box.empty()) << "no box said that the settings cannot be saved; see e2e-unwritable-settings.png";
    // Its one button closes it.
    Geometry bg;
    std::string geometryText;
    ASSERT_TRUE(ReadGeometry(box, bg, geometryText)) << geometryText;
    ZeE2EShell("xdotool mousemove " + std::to_string(bg.x + bg.width / 2) + " " +
               std::to_string(bg.y + bg.height - 20) + " click 1");
    const std::string id = SettledWindow(run);
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(WaitForNoNamedWindow("Error")) << "a second box followed the first";
    CloseAndExpectNormalEnd(run, id);
}

namespace
{
// openbox on the test's display for the scope, when it is installed; ended at the end.
struct WindowManagerRun
{
    pid_t pid = -1;
    WindowManagerRun()
    {
        if (ZeE2EShell("command -v openbox 2>/dev/null").empty())
            return;
        pid = fork();
        if (pid == 0)
        {
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The manager takes over the screen before any window is made.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    ~WindowManagerRun()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    WindowManagerRun(const WindowManagerRun&) = delete;
    WindowManagerRun& operator=(const WindowManagerRun&) = delete;
};
} // namespace

// With a window manager: a test window and its colour settings window are opened and the colour
// window cancelled; the editor's caption (its buttons and the preset bar's) shows as before.
TEST(ZeEditorE2E, ClosingATestWindowKeepsTheEditorsCaptionButtons)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    WindowManagerRun manager;
    if (manager.pid <= 0)
        GTEST_SKIP() << "openbox is not installed";

    ProgramRun run(0);
    const std::string id = SettledWindow(run);
    ASSERT_FALSE(id.empty());
    Geometry g;
    std::string geometryText;
    ASSERT_TRUE(ReadGeometry(id, g, geometryText)) << geometryText;
    ZeBitmap before = Screenshot(Geometry{g.x, g.y, g.width, 28});
    before.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-caption-before-test.png")));

    ZeE2EShell("xdotool mousemove --window " + id + " 225 40 click 1");
    ASSERT_TRUE(AnswerFileQuestion("Export a style", "tested")) << "the export question did not appear";
    const std::string colorWindow = ZeE2EWaitForWindow("Style configuration", 15);
    ASSERT_FALSE(colorWindow.empty()) << "the colour settings window did not appear";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Geometry cg;
    ASSERT_TRUE(ReadGeometry(colorWindow, cg, geometryText)) << geometryText;
    // Its CANCEL button, at the right of the bottom row.
    ZeE2EShell("xdotool mousemove " + std::to_string(cg.x + cg.width - 208) + " " +
               std::to_string(cg.y + cg.height - 17) + " click 1");
    ASSERT_TRUE(WaitForNoNamedWindow("Style configuration")) << "CANCEL did not close the colour window";
    ASSERT_TRUE(WaitForNoNamedWindow("Test - basic controls")) << "the test window stayed";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_TRUE(ReadGeometry(id, g, geometryText)) << geometryText;
    ZeBitmap after = Screenshot(Geometry{g.x, g.y, g.width, 28});
    after.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-caption-after-test.png")));
    ZeBitmap diff;
    EXPECT_EQ(ZeE2ECountDifferences(before, after, kTolerance, &diff), 0)
        << "see e2e-caption-before-test.png and e2e-caption-after-test.png";
    CloseAndExpectNormalEnd(run, id);
}

// The number pop-up of a value control ("FocusedAlpha", 0 to 255, at the right of the Window image
// page) opens whole: all its columns inside the screen, though it reaches past the page.
TEST(ZeEditorE2E, TheNumberPopupOfAKnobShowsAllItsColumnsInsideTheScreen)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ProgramRun run(0);
    const std::string id = SettledWindow(run);
    ASSERT_FALSE(id.empty());
    // "Image" under "Window", then a double click on the knob.
    ZeE2EShell("xdotool mousemove --window " + id + " 62 337 click 1 sleep 1.5 mousemove --window " + id +
               " 522 285 click --repeat 2 --delay 80 1 sleep 1");
    // The pop-up is the visible window that is not the editor's.
    Geometry popup;
    std::string geometryText;
    for (int attempt = 0; attempt < 30 && popup.width == 0; ++attempt)
    {
        const std::string found = ZeE2EShell("xdotool search --onlyvisible --name '^$' 2>/dev/null");
        size_t at = 0;
        while (at < found.size())
        {
            const size_t end = found.find('\n', at);
            const std::string window = found.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? found.size() : end + 1;
            Geometry g;
            if (!window.empty() && ReadGeometry(window, g, geometryText) &&
                !(g.width == kScreenWidth && g.height == kScreenHeight))
                popup = g;
        }
        if (popup.width == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Screenshot(Geometry{0, 0, kScreenWidth, kScreenHeight})
        .SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-number-popup.png")));
    ASSERT_GT(popup.width, 0) << "no pop-up opened; see e2e-number-popup.png";
    EXPECT_GE(popup.x, 0);
    EXPECT_GE(popup.y, 0);
    EXPECT_LE(popup.x + popup.width, kScreenWidth) << "see e2e-number-popup.png";
    EXPECT_LE(popup.y + popup.height, kScreenHeight);
    // 256 numbers in eight or more columns of at least 24 pixels.
    EXPECT_GE(popup.width, 8 * 24) << "see e2e-number-popup.png";
    ZeE2EShell("xdotool key Escape sleep 0.5");
    CloseAndExpectNormalEnd(run, id);
}
