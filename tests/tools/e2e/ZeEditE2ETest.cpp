// End-to-end tests of the tools driver's "edit" command: the gain test plug-in's editor on an X
// display (Xvfb when none is set) fed in real time through the null host adapter: its picture, a
// drag on the gain knob read back from the saved settings, the parameter menu of a right click and
// its "Default value", and the close that ends the program with 0; in software and through OpenGL.
#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/app/e2e/ZeWindowManagerClose.h"
#include "tests/audio/ZeTestALSAConfig.h"
#include "tests/support/ZeE2ESupport.h"
#include "tests/support/ZeTestInput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kTolerance = 8;

/// The program run as "edit --plugin GainTest" with the options ("{home}" in one stands for the
/// home folder), in a private home whose GPU settings choose the drawing; killed at the end when a
/// failing check left it running.
struct EditRun
{
    ZeE2EHome home;
    std::string dataRoot = home.DataRoot();
    pid_t pid = -1;
    bool done = false;
    std::string why;

    /// prepare (may be empty) runs with the data root before the program starts.
    EditRun(int gpuEnable, std::vector<std::string> options,
            const std::function<void(const std::string& dataRoot)>& prepare = {})
    {
        std::filesystem::create_directories(dataRoot);
        std::ofstream(dataRoot + "/GPU.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GPU Enable=\"" << gpuEnable << "\"/>\n";
        if (prepare)
            prepare(dataRoot);
        std::vector<std::string> words{ZE_TOOLS_PROGRAM, "edit", "--plugin", "GainTest"};
        for (std::string& option : options)
        {
            if (const size_t at = option.find("{home}"); at != std::string::npos)
                option.replace(at, 6, home.Path());
            words.push_back(option);
        }
        // The program lists where its named controls are, so that a click finds its button by id.
        words.push_back("--places");
        words.push_back(PlacesPath());
        // Silent, unless the test names the sound device.
        if (std::find(words.begin(), words.end(), "--device") == words.end())
            words.push_back("--no-sound");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0)
        {
            execv(ZE_TOOLS_PROGRAM, argv.data());
            _exit(127);
        }
    }
    ~EditRun()
    {
        if (pid > 0 && !done)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string Home() const { return home.Path(); }
    std::string PlacesPath() const { return home.Path() + "/places.txt"; }

    /// The centre, in the editor's window, of its shown control whose ids from the window down are
    /// `ids` ("CaptionPanel/Settings"), else of the first whose ids end with them
    /// ("MultiParameters/0/Menu"), as the program lists them; false when none is listed within ten
    /// seconds.
    bool Place(const std::string& ids, ZePoint& centre) const
    {
        for (int waited = 0; waited < 10000; waited += 100)
        {
            std::ifstream in(PlacesPath());
            std::string line;
            bool found = false;
            while (std::getline(in, line))
            {
                const size_t space = line.find(' ');
                if (space == std::string::npos)
                    continue;
                const std::string path = line.substr(0, space);
                const bool exact = path == ids;
                const bool ending = path.size() > ids.size() &&
                                    path.compare(path.size() - ids.size() - 1, std::string::npos, "/" + ids) == 0;
                int x = 0, y = 0, width = 0, height = 0;
                if ((exact || (ending && !found)) &&
                    std::sscanf(line.c_str() + space, "%d %d %d %d", &x, &y, &width, &height) == 4)
                {
                    centre = ZePoint{x + width / 2, y + height / 2};
                    found = true;
                    if (exact)
                        return true;
                }
            }
            if (found)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    /// The X id of the first visible window named exactly so, or "" after a minute or when the
    /// program ended first (`why` says which).
    std::string WaitForWindow(const std::string& name)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end)
        {
            const std::string found =
                ZeE2EShell("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null | head -n 1");
            if (!found.empty())
                return found.substr(0, found.find('\n'));
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                done = true;
                why = "the program ended first";
                return std::string();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why = "no window in 60 s";
        return std::string();
    }
    /// Closed as a window manager closes it: the exit status, or -1 when it did not end in 5 s.
    int Close(const std::string& window)
    {
        if (!ZeAskWindowToClose(std::stoul(window)))
            return -1;
        for (int waited = 0; waited < 5000; waited += 20)
        {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                done = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
};

/// The box of a visible window that is neither the given one nor as large as the screen (the root):
/// the pop-up menu, which has no name. Waits up to five seconds.
bool FindPopup(const std::string& except, ZeRect& box)
{
    for (int waited = 0; waited < 5000; waited += 100)
    {
        const std::string list = ZeE2EShell("xdotool search --onlyvisible --name '.*' 2>/dev/null");
        size_t start = 0;
        while (start < list.size())
        {
            const size_t end = list.find('\n', start);
            const std::string id = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? list.size() : end + 1;
            if (id.empty() || id == except)
                continue;
            if (ZeE2EWindowGeometry(id, box) && box.GetWidth() < 800)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

ZeBitmap Shot(const ZeRect& box)
{
    ZeBitmap shot;
    ZeE2EReadScreen(box, shot);
    return shot;
}

/// The settings file's text, for the failure messages.
std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The gain the settings file holds in its "#Gain" attribute, or "" without one (the gain at its
/// default is not written).
std::string StoredGain(const std::string& path)
{
    ZeXMLElement tree;
    tree.LoadFromFile(ZeString::FromUTF8(path));
    return tree.GetAttributeString(ZeHashedString(ZeString("#Gain")), ZeString()).ToUTF8();
}

// The meters of "--meters standard" in the right panel: the rows of their bars and a column inside
// the input bar.
constexpr int32_t kMetersBarsTop = 48;
constexpr int32_t kMetersBarsBottom = 120;
constexpr int32_t kMetersInputBarX = 205;

// "Enable colorization" in the settings window.
constexpr int kColorizationX = 22;
constexpr int kColorizationY = 289;

// Where the gain knob's centre lies in the editor window (the first control under the caption).
constexpr int kKnobX = 28;
constexpr int kKnobY = 52;
// The side-chain mix knob's centre, below the gain knob.
constexpr int kSideKnobY = 97;
} // namespace

// The editor shows the gain and side-chain knobs and the caption's Bypass button; a drag up on the
// gain knob raises the gain (read back from the settings saved when the window closes), a right
// click opens the parameter menu, whose "Default value" restores the gain; each close ends with 0.
TEST(ZeEditE2E, GainTestEditorDragContextMenuAndDefaultValue)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    std::string raised;
    {
        EditRun run(0, {"--save", "{home}/dragged.zesettings"});
        const std::string saved = run.Home() + "/dragged.zesettings";
        const std::string window = run.WaitForWindow("GainTest");
        ASSERT_FALSE(window.empty()) << run.why;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ZeRect box;
        ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
        EXPECT_EQ(ZeE2ECompareWithStored(Shot(box), ZE_TEST_DATA_DIR "/tools/EditGainTest.png", "e2e-edit-gaintest.png",
                                         kTolerance),
                  0)
            << "see e2e-edit-gaintest-diff.png";
        const std::string at = std::to_string(box.x1 + kKnobX) + " " + std::to_string(box.y1 + kKnobY);
        std::string error;
        ASSERT_TRUE(ZeTestInput("mousemove " + at +
                                    " sleep 0.2 mousedown 1 sleep 0.1 mousemove_relative 0 -10 "
                                    "sleep 0.1 mousemove_relative 0 -10 sleep 0.1 mousemove_relative 0 -10 sleep 0.1 "
                                    "mouseup 1 sleep 0.3",
                                &error))
            << error;
        EXPECT_EQ(run.Close(window), 0);
        ASSERT_TRUE(std::filesystem::exists(saved));
        raised = StoredGain(saved);
        ASSERT_FALSE(raised.empty()) << "the drag left the gain at its default:\n" << FileText(saved);
        EXPECT_GT(std::atof(raised.c_str()), 0.5);

        // Again with the raised gain: a right click opens the menu; "Default value" restores.
        const std::string restored = run.Home() + "/restored.zesettings";
        EditRun again(0, {"--load", saved, "--save", restored});
        const std::string second = again.WaitForWindow("GainTest");
        ASSERT_FALSE(second.empty()) << again.why;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_TRUE(ZeE2EWindowGeometry(second, box));
        const std::string knob = std::to_string(box.x1 + kKnobX) + " " + std::to_string(box.y1 + kKnobY);
        ASSERT_TRUE(ZeTestInput("mousemove " + knob + " sleep 0.2 click 3 sleep 0.7", &error)) << error;
        ZeRect menuBox;
        ASSERT_TRUE(FindPopup(second, menuBox)) << "the right click opened no menu";
        Shot(menuBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-menu.png")));
        // The first row is "Default value".
        const std::string first =
            std::to_string(menuBox.x1 + menuBox.GetWidth() / 2) + " " + std::to_string(menuBox.y1 + 14);
        ASSERT_TRUE(ZeTestInput("mousemove " + first + " sleep 0.3 click 1 sleep 0.5", &error)) << error;
        EXPECT_EQ(again.Close(second), 0);
        ASSERT_TRUE(std::filesystem::exists(restored));
        EXPECT_EQ(StoredGain(restored), "") << "the gain is back at its default";
    }
}

// A wheel notch moves the knob under the pointer and no other: one notch on the gain knob, then,
// with the pointer on the side-chain mix knob, one notch there leaves the gain where the first
// notch put it (read back from the settings saved when the window closes).
TEST(ZeEditE2E, EachWheelNotchMovesOnlyTheKnobUnderThePointer)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    struct Stored
    {
        std::string gain, sideMix, text;
    };
    const auto wheel = [](const std::string& script) -> Stored
    {
        EditRun run(0, {"--save", "{home}/wheel.zesettings"});
        const std::string saved = run.Home() + "/wheel.zesettings";
        const std::string window = run.WaitForWindow("GainTest");
        EXPECT_FALSE(window.empty()) << run.why;
        if (window.empty())
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ZeRect box;
        EXPECT_TRUE(ZeE2EWindowGeometry(window, box));
        std::string words = script;
        for (const auto& [name, y] : {std::pair<std::string, int>{"{gain}", kKnobY}, {"{side}", kSideKnobY}})
            for (size_t at = words.find(name); at != std::string::npos; at = words.find(name))
                words.replace(at, name.size(), std::to_string(box.x1 + kKnobX) + " " + std::to_string(box.y1 + y));
        std::string error;
        EXPECT_TRUE(ZeTestInput(words, &error)) << error;
        EXPECT_EQ(run.Close(window), 0);
        ZeXMLElement tree;
        tree.LoadFromFile(ZeString::FromUTF8(saved));
        return {tree.GetAttributeString(ZeHashedString(ZeString("#Gain")), ZeString()).ToUTF8(),
                tree.GetAttributeString(ZeHashedString(ZeString("#SideMix")), ZeString()).ToUTF8(), FileText(saved)};
    };
    const Stored once = wheel("mousemove {gain} sleep 0.3 click 4 sleep 0.5");
    ASSERT_FALSE(once.gain.empty()) << "one notch left the gain at its default:\n" << once.text;
    const Stored both =
        wheel("mousemove {gain} sleep 0.3 click 4 sleep 0.5 mousemove {side} sleep 0.3 click 4 sleep 0.5");
    EXPECT_EQ(both.gain, once.gain) << both.text;
    EXPECT_FALSE(both.sideMix.empty()) << "the notch on the side-chain mix knob did not move it:\n" << both.text;
}

// Through OpenGL (llvmpipe under Xvfb) the editor shows what the software drawer shows, within the
// few edge pixels that OpenGL rasterises its own way, and the close ends the program with 0.
TEST(ZeEditE2E, GainTestEditorThroughOpenGL)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    EditRun run(1, {});
    const std::string window = run.WaitForWindow("GainTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    ZeBitmap shown = Shot(box);
    shown.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-gaintest-gl.png")));
    ZeBitmap expected;
    expected.LoadPNGFile(ZeString::FromUTF8(ZE_TEST_DATA_DIR "/tools/EditGainTest.png"));
    ZeBitmap diff;
    const int32_t differences = ZeE2ECountDifferences(shown, expected, kTolerance, &diff);
    if (differences != 0)
        diff.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-gaintest-gl-diff.png")));
    EXPECT_LT(differences, expected.GetWidth() * expected.GetHeight() / 100) << "see e2e-edit-gaintest-gl-diff.png";
    EXPECT_EQ(run.Close(window), 0);
}

// With the full toolbar opened the editor shows it at its right edge beside the knobs: the
// oversampling factor, AGC, Limiter, the A-H slots, A/B, morph, copy and paste, undo and redo and
// the WAV tool; the close still ends the program with 0.
TEST(ZeEditE2E, GainTestEditorWithTheFullToolbar)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    EditRun run(0, {"--toolbar", "open"});
    const std::string window = run.WaitForWindow("GainTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    EXPECT_EQ(ZeE2ECompareWithStored(Shot(box), ZE_TEST_DATA_DIR "/tools/EditGainTestToolbar.png",
                                     "e2e-edit-gaintest-toolbar.png", kTolerance),
              0)
        << "see e2e-edit-gaintest-toolbar-diff.png";
    EXPECT_EQ(run.Close(window), 0);
}

/// The peak the driver reported on exit ("peak 0.786"), or -1 without a report.
double ReportedPeak(const std::string& path)
{
    std::ifstream in(path);
    std::string word;
    double peak = -1.0;
    if (!(in >> word >> peak) || word != "peak")
        return -1.0;
    return peak;
}

// The sine instrument is silent until a key of its piano view is held: the press plays it through
// the plug-in's MIDI queue while the driver feeds it in real time.
TEST(ZeEditE2E, SineTestPlaysFromThePianoView)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    for (const bool press : {false, true})
    {
        SCOPED_TRACE(press ? "key held" : "untouched");
        EditRun run(0, {"--plugin", "SineTest", "--peak", "{home}/peak.txt"});
        const std::string window = run.WaitForWindow("SineTest");
        ASSERT_FALSE(window.empty()) << run.why;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ZeRect box;
        ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
        Shot(box).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-sinetest.png")));
        if (press)
        {
            // A white key near the middle of the keyboard, on its lower half above the octave labels
            // (the zoomer's row lies below them).
            const std::string key =
                std::to_string(box.x1 + box.GetWidth() / 2) + " " + std::to_string(box.y1 + box.GetHeight() * 55 / 100);
            std::string error;
            ASSERT_TRUE(ZeTestInput("mousemove " + key + " sleep 0.2 mousedown 1 sleep 0.5", &error)) << error;
            Shot(box).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-sinetest-pressed.png")));
            ASSERT_TRUE(ZeTestInput("mouseup 1 sleep 0.2", &error)) << error;
        }
        EXPECT_EQ(run.Close(window), 0);
        const double peak = ReportedPeak(run.Home() + "/peak.txt");
        if (press)
            EXPECT_GT(peak, 0.5);
        else
            EXPECT_EQ(peak, 0.0);
    }
}

// The multi-effect host's editor: the globals group above a tab per module, with the first module's
// page and its editor showing; the close ends the program with 0.
TEST(ZeEditE2E, MultiTestEditorShowsTheGlobalsAndTheModuleTabs)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    EditRun run(0, {"--plugin", "MultiTest"});
    const std::string window = run.WaitForWindow("MultiTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    EXPECT_EQ(ZeE2ECompareWithStored(Shot(box), ZE_TEST_DATA_DIR "/tools/EditMultiTest.png", "e2e-edit-multitest.png",
                                     kTolerance),
              0)
        << "see e2e-edit-multitest-diff.png";
    EXPECT_EQ(run.Close(window), 0);
}

// The gain plug-in with its standard meters, playing the test signal: after two seconds the meter
// panel's captions and scales match the stored picture, and the level bars are lit.
TEST(ZeEditE2E, GainTestMetersMoveWithTheTestSignal)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();

    EditRun run(0, {"--meters", "standard"});
    const std::string window = run.WaitForWindow("GainTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    ZeBitmap shot = Shot(box);
    shot.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-meters.png")));
    ASSERT_GE(shot.GetHeight(), kMetersBarsBottom + 40);
    // The static parts: everything above the bars (caption, knobs, meter names; the scales start at the
    // bars' top) and the panel's button row at the bottom, stacked.
    const int32_t bottomRows = 30;
    ZeBitmap still(shot.GetWidth(), kMetersBarsTop + bottomRows);
    for (int32_t y = 0; y < kMetersBarsTop; ++y)
        std::copy(shot.GetRow(y), shot.GetRow(y) + shot.GetWidth(), still.GetRow(y));
    for (int32_t y = 0; y < bottomRows; ++y)
    {
        const int32_t from = shot.GetHeight() - bottomRows + y;
        std::copy(shot.GetRow(from), shot.GetRow(from) + shot.GetWidth(), still.GetRow(kMetersBarsTop + y));
    }
    EXPECT_EQ(ZeE2ECompareWithStored(still, ZE_TEST_DATA_DIR "/tools/EditGainTestMeters.png",
                                     "e2e-edit-meters-static.png", kTolerance),
              0)
        << "see e2e-edit-meters-static-diff.png";
    // The input bar is lit: most of its column is the bar's light colour, not the empty track's.
    int32_t lit = 0;
    for (int32_t y = kMetersBarsTop; y < kMetersBarsBottom; ++y)
    {
        const ZeColor c = ZeColor::FromUInt32(shot.GetRow(y)[kMetersInputBarX]);
        lit += c.r + c.g + c.b > 3 * 120;
    }
    EXPECT_GT(lit, (kMetersBarsBottom - kMetersBarsTop) / 3) << "see e2e-edit-meters.png";
    EXPECT_EQ(run.Close(window), 0);
}

// Without --no-sound the editor plays through the sound device: here ALSA's "default" of a test
// configuration, which writes what it plays to a file. While the window is open the plug-in's
// output (the test signal through the gain at 0 dB) reaches the device.
TEST(ZeEditE2E, GainTestPlaysThroughTheDefaultSoundDevice)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    ZeTestTempFolder folder;
    const ZeTestALSAConfig alsa(folder.Path());
    EditRun run(0, {"--device", "default"});
    const std::string window = run.WaitForWindow("GainTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(run.Close(window), 0);
    std::ifstream in(alsa.PlayedPath(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    // A second of stereo at 48 kHz at least, the first half second at -12 dBFS (8231 of 32767).
    ASSERT_GE(samples.size(), static_cast<size_t>(2 * 48000));
    int16_t peak = 0;
    for (size_t i = 0; i < 2 * 24000; ++i)
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(samples[i])));
    EXPECT_NEAR(peak, 8231, 40);
}

// The Settings caption button opens the plug-in settings window over the editor (its picture
// compared with the stored one); a click on "Enable colorization" is written to "GPU.xml" at once,
// and the settings window and the editor close as a window manager closes them.
TEST(ZeEditE2E, SettingsWindowFromTheSettingsButton)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {});
    const std::string window = run.WaitForWindow("GainTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    std::string error;
    ZePoint settingsButton;
    ASSERT_TRUE(run.Place("CaptionPanel/Settings", settingsButton)) << FileText(run.PlacesPath());
    const std::string button =
        std::to_string(box.x1 + settingsButton.x) + " " + std::to_string(box.y1 + settingsButton.y);
    ASSERT_TRUE(ZeTestInput("mousemove " + button + " sleep 0.2 click 1 sleep 0.5", &error)) << error;
    const std::string settings = run.WaitForWindow("Settings");
    ASSERT_FALSE(settings.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect settingsBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(settings, settingsBox));
    EXPECT_EQ(ZeE2ECompareWithStored(Shot(settingsBox), ZE_TEST_DATA_DIR "/tools/EditSettingsWindow.png",
                                     "e2e-edit-settings.png", kTolerance),
              0)
        << "see e2e-edit-settings-diff.png";
    const std::string box2 =
        std::to_string(settingsBox.x1 + kColorizationX) + " " + std::to_string(settingsBox.y1 + kColorizationY);
    ASSERT_TRUE(ZeTestInput("mousemove " + box2 + " sleep 0.2 click 1 sleep 0.5", &error)) << error;
    Shot(settingsBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-settings-clicked.png")));
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(settings)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(run.Close(window), 0);
    ZeXMLElement gpu;
    gpu.LoadFromFile(ZeString::FromUTF8(run.dataRoot + "/GPU.xml"));
    EXPECT_EQ(gpu.GetAttributeString(ZeHashedString(ZeString("Colorize")), ZeString()).ToUTF8(), "0")
        << FileText(run.dataRoot + "/GPU.xml");
}

namespace
{
// The device test plug-in's window: the device selector's rows (Warm, Bright) and the Drive knob of
// the first device's Easy screen.
constexpr int kDeviceX = 57;
constexpr int kWarmY = 185;
constexpr int kBrightY = 219;
constexpr int kDriveX = 165;
constexpr int kDriveY = 125;

/// The value the settings file holds for the first multiparameter (the first of the eight values
/// of "MP"), or -1 without one.
double StoredFirstMultiParameter(const std::string& path)
{
    ZeXMLElement tree;
    tree.LoadFromFile(ZeString::FromUTF8(path));
    const ZeXMLElement* mp = tree.FindSubItem(ZeString("MP"));
    double values[8] = {-1.0};
    if (mp == nullptr)
        return -1.0;
    mp->GetBuffer(values, sizeof(values), true, 0);
    return values[0];
}

/// The eight values the settings file holds for the multiparameters ("MP"); empty without them.
std::vector<double> StoredMultiParameters(const std::string& path)
{
    ZeXMLElement tree;
    tree.LoadFromFile(ZeString::FromUTF8(path));
    const ZeXMLElement* mp = tree.FindSubItem(ZeString("MP"));
    if (mp == nullptr)
        return {};
    std::vector<double> values(8, -1.0);
    mp->GetBuffer(values.data(), values.size() * sizeof(double), true, 0);
    return values;
}
} // namespace

// The device test plug-in opens on its first device's Easy screen; a click on the second device in
// the selector shows that device's Easy screen (compared with the stored picture); the first
// device's Drive, raised by a drag before the switch, is back at the raised value after switching
// back, and its other values are its own rather than the second device's (read from the settings
// saved on close).
TEST(ZeEditE2E, DeviceTestSwitchesDevicesAndKeepsTheFirstDevicesValues)
{
    // A screen wider than the editor's least width, so that its caption shows whole.
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "DeviceTest", "--save", "{home}/devices.zesettings"});
    const std::string window = run.WaitForWindow("DeviceTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    Shot(box).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-devicetest-first.png")));
    const auto at = [&](int x, int y) { return std::to_string(box.x1 + x) + " " + std::to_string(box.y1 + y); };
    std::string error;
    ASSERT_TRUE(ZeTestInput("mousemove " + at(kDriveX, kDriveY) +
                                " sleep 0.2 mousedown 1 sleep 0.1 mousemove_relative 0 -10 sleep 0.1 "
                                "mousemove_relative 0 -10 sleep 0.1 mouseup 1 sleep 0.3",
                            &error))
        << error;
    ASSERT_TRUE(ZeTestInput("mousemove " + at(kDeviceX, kBrightY) + " sleep 0.2 click 1 sleep 0.8", &error)) << error;
    EXPECT_EQ(ZeE2ECompareWithStored(Shot(box), ZE_TEST_DATA_DIR "/tools/EditDeviceTestBright.png",
                                     "e2e-edit-devicetest-bright.png", kTolerance),
              0)
        << "see e2e-edit-devicetest-bright-diff.png";
    ASSERT_TRUE(ZeTestInput("mousemove " + at(kDeviceX, kWarmY) + " sleep 0.2 click 1 sleep 0.8", &error)) << error;
    Shot(box).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-devicetest-back.png")));
    EXPECT_EQ(run.Close(window), 0);
    const std::string saved = run.Home() + "/devices.zesettings";
    ASSERT_TRUE(std::filesystem::exists(saved));
    const double drive = StoredFirstMultiParameter(saved);
    EXPECT_GT(drive, 0.3 + 1e-6) << "the raised Drive of the first device was kept:\n" << FileText(saved);
    EXPECT_LT(drive, 0.55 - 1e-6) << "not the second device's Drive:\n" << FileText(saved);
    // The first device's other seven values are its own, each unlike the second device's.
    const std::vector<double> values = StoredMultiParameters(saved);
    ASSERT_EQ(values.size(), 8u) << FileText(saved);
    const double warm[8] = {0.3, 0.6, 0.4, 0.75, 0.2, 0.5, 0.8, 0.35};
    for (size_t i = 1; i < 8; ++i)
        EXPECT_NEAR(values[i], warm[i], 1e-6) << "multiparameter " << i << ":\n" << FileText(saved);
}

namespace
{

std::string At(const ZeRect& box, int x, int y)
{
    return std::to_string(box.x1 + x) + " " + std::to_string(box.y1 + y);
}

/// Waits up to five seconds for the window to go; false when it stays.
bool WaitUntilGone(const std::string& window)
{
    for (int waited = 0; waited < 5000; waited += 50)
    {
        const std::string list = ZeE2EShell("xdotool search --onlyvisible --name '.*' 2>/dev/null");
        if (("\n" + list).find("\n" + window + "\n") == std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
} // namespace

namespace
{
// The device plug-in's editor enlarged: wider than it opens by this much, this high; and the device
// "Bright" in its list.
constexpr int kEnlargedGrowth = 200;
constexpr int kEnlargedHeight = 700;
constexpr int kEnlargedBrightY = 537;

struct WindowSize
{
    int width = 0;
    int height = 0;
};

/// Resizes the editor's window to the enlarged size (`enlarged`) as a user does; its box
/// afterwards, or false.
bool EnlargeEditor(const std::string& window, ZeRect& box, WindowSize& enlarged)
{
    ZeRect opened;
    if (!ZeE2EWindowGeometry(window, opened))
        return false;
    enlarged = WindowSize{opened.GetWidth() + kEnlargedGrowth, kEnlargedHeight};
    ZeE2EShell("xdotool windowsize " + window + " " + std::to_string(enlarged.width) + " " +
               std::to_string(enlarged.height));
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    return ZeE2EWindowGeometry(window, box);
}

/// The stored text of the attribute of the settings file's root, or "" without it.
std::string StoredRootAttribute(const std::string& path, const char* name)
{
    ZeXMLElement tree;
    tree.LoadFromFile(ZeString::FromUTF8(path));
    return tree.GetAttributeString(ZeHashedString(ZeString::FromUTF8(name)), ZeString()).ToUTF8();
}
} // namespace

// A plain click on "Edit" shows the edit view and the next one the Easy screen again; the user's
// size of the Easy screen stays through a device switch and the edit view, and is saved as
// "EditorSizeEasy".
TEST(ZeEditE2E, DeviceTestEditButtonSwitchesTheViewsAndTheEasyScreenKeepsItsSize)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "DeviceTest", "--save", "{home}/sizes.zesettings"});
    const std::string window = run.WaitForWindow("DeviceTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    WindowSize enlarged;
    ASSERT_TRUE(EnlargeEditor(window, box, enlarged));
    ASSERT_EQ(box.GetWidth(), enlarged.width);
    const std::string easyPath = ZeE2EOutputPath("e2e-edit-devicetest-enlarged.png");
    Shot(box).SavePNGFile(ZeString::FromUTF8(easyPath));
    const auto expectEnlarged = [&](const char* when)
    {
        ZeRect now;
        int status = 0;
        ASSERT_NE(waitpid(run.pid, &status, WNOHANG), run.pid) << "the program ended " << when << " with " << status;
        ASSERT_TRUE(ZeE2EWindowGeometry(window, now));
        EXPECT_EQ(now.GetWidth(), enlarged.width) << when;
        EXPECT_EQ(now.GetHeight(), enlarged.height) << when;
    };
    std::string error;
    ASSERT_TRUE(
        ZeTestInput("mousemove " + At(box, kDeviceX, kEnlargedBrightY) + " sleep 0.2 click 1 sleep 0.8", &error))
        << error;
    expectEnlarged("after picking the device Bright");
    const std::string brightPath = ZeE2EOutputPath("e2e-edit-devicetest-bright-enlarged.png");
    Shot(box).SavePNGFile(ZeString::FromUTF8(brightPath));

    ZePoint editButton;
    ASSERT_TRUE(run.Place("CaptionPanel/EditButton", editButton)) << FileText(run.PlacesPath());
    ASSERT_TRUE(
        ZeTestInput("mousemove " + At(box, editButton.x, editButton.y) + " sleep 0.2 click 1 sleep 0.8", &error))
        << error;
    ZeRect editBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, editBox));
    ZeBitmap edit = Shot(editBox);
    edit.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-devicetest-edit-view.png")));
    EXPECT_GT(ZeE2ECompareWithStored(edit, easyPath, "e2e-edit-devicetest-edit-vs-easy.png", kTolerance), 10000)
        << "the click showed no other view";
    // In the edit view the caption has no Maximize button: "Edit" lies elsewhere. Then away from
    // the caption, whose buttons light up under the pointer.
    ASSERT_TRUE(run.Place("CaptionPanel/EditButton", editButton)) << FileText(run.PlacesPath());
    ASSERT_TRUE(ZeTestInput("mousemove " + At(editBox, editButton.x, editButton.y) +
                                " sleep 0.2 click 1 sleep 0.5 mousemove " + At(editBox, 450, 500) + " sleep 0.5",
                            &error))
        << error;
    expectEnlarged("back on the Easy screen");
    EXPECT_EQ(ZeE2ECompareWithStored(Shot(box), brightPath, "e2e-edit-devicetest-easy-again.png", kTolerance), 0)
        << "the second click showed another view than the Easy screen of Bright";
    EXPECT_EQ(run.Close(window), 0);
    const std::string saved = run.Home() + "/sizes.zesettings";
    EXPECT_EQ(StoredRootAttribute(saved, "EditorSizeEasy"),
              std::to_string(enlarged.width) + "," + std::to_string(enlarged.height))
        << FileText(saved);
}

// The device selector's fold button above the list, and the bar that stands for the folded list.
constexpr int kFoldDevicesX = 66;
constexpr int kFoldDevicesY = 44;
constexpr int kDevicesBarX = 20;
constexpr int kDevicesBarY = 150;

// An enlarged editor keeps its size when the device selector folds away and when it comes back:
// the Easy screen takes the room the list leaves.
TEST(ZeEditE2E, FoldingTheDeviceSelectorKeepsAnEnlargedWindowsSize)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "DeviceTest"});
    const std::string window = run.WaitForWindow("DeviceTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    WindowSize enlarged;
    ASSERT_TRUE(EnlargeEditor(window, box, enlarged));
    ASSERT_EQ(box.GetWidth(), enlarged.width);
    ASSERT_EQ(box.GetHeight(), enlarged.height);
    ZeBitmap unfolded = Shot(box);
    unfolded.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-devicetest-selector-shown.png")));
    std::string error;
    ASSERT_TRUE(ZeTestInput("mousemove " + At(box, kFoldDevicesX, kFoldDevicesY) + " sleep 0.2 click 1 sleep 0.8 " +
                                "mousemove " + At(box, 450, 600) + " sleep 0.4",
                            &error))
        << error;
    ZeRect folded;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, folded));
    ZeBitmap foldedShot = Shot(folded);
    foldedShot.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-devicetest-selector-folded.png")));
    EXPECT_EQ(folded.GetWidth(), enlarged.width) << "see e2e-edit-devicetest-selector-folded.png";
    EXPECT_EQ(folded.GetHeight(), enlarged.height) << "see e2e-edit-devicetest-selector-folded.png";
    EXPECT_GT(ZeE2ECountDifferences(foldedShot, unfolded, kTolerance, nullptr), 10000) << "the list did not fold";

    ASSERT_TRUE(ZeTestInput("mousemove " + At(folded, kDevicesBarX, kDevicesBarY) + " sleep 0.2 click 1 sleep 0.8 " +
                                "mousemove " + At(folded, 450, 600) + " sleep 0.4",
                            &error))
        << error;
    ZeRect again;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, again));
    EXPECT_EQ(again.GetWidth(), enlarged.width);
    EXPECT_EQ(again.GetHeight(), enlarged.height);
    EXPECT_EQ(ZeE2ECountDifferences(Shot(again), unfolded, kTolerance, nullptr), 0)
        << "the unfolded list looks otherwise than before; see e2e-edit-devicetest-selector-shown.png";
    EXPECT_EQ(run.Close(window), 0);
}

// The editor of a plug-in with multiparameters shows their rows; the first one's menu button opens
// its menu, its number button its settings window (the picture compared with the stored one),
// which closes as a window manager closes it. Quick learn from the menu takes the gain when its
// knob is dragged (down), and a drag up on the multiparameter's value then raises the gain, which
// the saved settings show; the editor ends with 0.
TEST(ZeEditE2E, MultiParameterRowsOpenTheMenuAndTheSettingsWindow)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "GainMPTest", "--save", "{home}/multi.zesettings"});
    const std::string saved = run.Home() + "/multi.zesettings";
    const std::string window = run.WaitForWindow("GainMPTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    Shot(box).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-multi-editor.png")));
    std::string error;
    // The first row's number button, its "..." menu button and its value button.
    ZePoint multiNumber, multiMenu, multiValue;
    ASSERT_TRUE(run.Place("MultiParameters/0", multiNumber)) << FileText(run.PlacesPath());
    ASSERT_TRUE(run.Place("MultiParameters/0/Menu", multiMenu)) << FileText(run.PlacesPath());
    ASSERT_TRUE(run.Place("MultiParameters/0/ValuePanel/Value", multiValue)) << FileText(run.PlacesPath());

    ASSERT_TRUE(ZeTestInput("mousemove " + At(box, multiMenu.x, multiMenu.y) + " sleep 0.2 click 1 sleep 0.7", &error))
        << error;
    ZeRect menuBox;
    ASSERT_TRUE(FindPopup(window, menuBox)) << "the menu button opened no menu";
    Shot(menuBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-multi-menu.png")));
    ASSERT_TRUE(ZeTestInput("key Escape sleep 0.5", &error)) << error;

    ASSERT_TRUE(
        ZeTestInput("mousemove " + At(box, multiNumber.x, multiNumber.y) + " sleep 0.2 click 1 sleep 0.5", &error))
        << error;
    const std::string settings = run.WaitForWindow("Multiparameter 1");
    ASSERT_FALSE(settings.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect settingsBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(settings, settingsBox));
    EXPECT_EQ(ZeE2ECompareWithStored(Shot(settingsBox), ZE_TEST_DATA_DIR "/tools/EditMultiParameterSettings.png",
                                     "e2e-edit-multi-settings.png", kTolerance),
              0)
        << "see e2e-edit-multi-settings-diff.png";
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(settings)));
    ASSERT_TRUE(WaitUntilGone(settings)) << "the settings window stayed";

    // Quick learn (the menu's third button in the top row), then a drag down on the gain's knob:
    // the multiparameter learns the gain.
    ASSERT_TRUE(ZeTestInput("mousemove " + At(box, multiMenu.x, multiMenu.y) + " sleep 0.2 click 1 sleep 0.7", &error))
        << error;
    ASSERT_TRUE(FindPopup(window, menuBox)) << "the menu button opened no menu";
    ASSERT_TRUE(ZeTestInput("mousemove " + At(menuBox, menuBox.GetWidth() * 5 / 6, 46) + " sleep 0.2 click 1 sleep 0.5",
                            &error))
        << error;
    ASSERT_TRUE(ZeTestInput("mousemove " + At(box, kKnobX, kKnobY) +
                                " sleep 0.2 mousedown 1 sleep 0.1 mousemove_relative 0 10 sleep 0.1 "
                                "mousemove_relative 0 10 sleep 0.1 mouseup 1 sleep 0.5",
                            &error))
        << error;
    Shot(box).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-multi-learned.png")));

    // A drag up on the multiparameter's value now moves the gain up with it.
    ASSERT_TRUE(ZeTestInput("mousemove " + At(box, multiValue.x, multiValue.y) +
                                " sleep 0.2 mousedown 1 sleep 0.1 mousemove_relative 0 -10 sleep 0.1 "
                                "mousemove_relative 0 -10 sleep 0.1 mouseup 1 sleep 0.5",
                            &error))
        << error;
    Shot(box).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-multi-moved.png")));
    EXPECT_EQ(run.Close(window), 0);
    ASSERT_TRUE(std::filesystem::exists(saved));
    const std::string gain = StoredGain(saved);
    ASSERT_FALSE(gain.empty()) << FileText(saved);
    EXPECT_GT(std::atof(gain.c_str()), 0.0) << "the multiparameter raised the learned gain\n" << FileText(saved);
}

// In the MIDI settings window: the first row of the controller list, and the selected controller's
// Learn switch at the right end of its "MIDI" panel's caption (measured from the window's right).
constexpr int kMIDIFirstRowX = 30;
constexpr int kMIDIFirstRowY = 136;
constexpr int kMIDILearnFromRight = 71;
constexpr int kMIDILearnY = 124;

// MIDI from another program reaches the plug-in through the edit command's MIDI inbox: with the
// MIDI settings window open and Learn on for the first controller, a control change 74 becomes
// that controller's source and a drag on the gain knob its target, which the saved settings keep.
TEST(ZeEditE2E, TheMIDISettingsWindowLearnsAControlChangeFromTheInbox)
{
    ZE_E2E_DISPLAY(x, "800x800x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "SineMIDITest", "--midi", "{home}/midi.txt", "--save", "{home}/midi.zesettings"});
    const std::string saved = run.Home() + "/midi.zesettings";
    const std::string window = run.WaitForWindow("SineMIDITest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    Shot(box).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-midi-editor.png")));
    std::string error;
    // The "MIDI" caption button of the test instrument with controllers.
    ZePoint midi;
    ASSERT_TRUE(run.Place("CaptionPanel/MIDI", midi)) << FileText(run.PlacesPath());
    ASSERT_TRUE(ZeTestInput("mousemove " + At(box, midi.x, midi.y) + " sleep 0.2 click 1 sleep 0.5", &error)) << error;
    const std::string settings = run.WaitForWindow("MIDI settings");
    ASSERT_FALSE(settings.empty()) << run.why;
    // Moved down off the editor's gain knob.
    ZeE2EShell("xdotool windowmove " + settings + " 0 200");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect settingsBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(settings, settingsBox));
    // The first controller (the window grows to its details), then its Learn switch.
    ASSERT_TRUE(ZeTestInput(
        "mousemove " + At(settingsBox, kMIDIFirstRowX, kMIDIFirstRowY) + " sleep 0.2 click 1 sleep 0.7", &error))
        << error;
    ASSERT_TRUE(ZeE2EWindowGeometry(settings, settingsBox));
    const int learnX = settingsBox.x2 - settingsBox.x1 + 1 - kMIDILearnFromRight;
    ASSERT_TRUE(
        ZeTestInput("mousemove " + At(settingsBox, learnX, kMIDILearnY) + " sleep 0.2 click 1 sleep 0.5", &error))
        << error;
    // A control change 74 on channel 1, handed over whole (written aside, then renamed).
    const std::string inbox = run.Home() + "/midi.txt";
    std::ofstream(inbox + ".part") << "# cut-off\nB0 4A 40\n";
    std::filesystem::rename(inbox + ".part", inbox);
    for (int waited = 0; waited < 3000 && std::filesystem::exists(inbox); waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(inbox)) << "the inbox was not taken";
    // A drag down on the gain knob makes the gain the learning controller's target.
    ASSERT_TRUE(ZeTestInput("mousemove " + At(box, kKnobX, kKnobY) +
                                " sleep 0.2 mousedown 1 sleep 0.1 mousemove_relative 0 10 sleep 0.1 mouseup 1",
                            &error))
        << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shot(settingsBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-midi-settings.png")));
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(settings)));
    ASSERT_TRUE(WaitUntilGone(settings)) << "the settings window stayed";
    EXPECT_EQ(run.Close(window), 0);
    ASSERT_TRUE(std::filesystem::exists(saved));
    const std::string text = FileText(saved);
    EXPECT_NE(text.find("ParameterName=\"Gain\""), std::string::npos) << text;
    EXPECT_NE(text.find("Controller=\"74\""), std::string::npos) << text;
}

// The editor with the standard meters and two modulators: its "MIDI" caption button, from the
// window's right edge (the caption's buttons keep to the right); in the MIDI settings window, the
// first controller's row.
constexpr int kWideMIDIButtonFromRight = 531;
constexpr int kWideMIDIButtonY = 15;
constexpr int kWideMIDIFirstRowX = 100;
constexpr int kWideMIDIFirstRowY = 137;

// The MIDI settings window opens near the middle of a 1280-wide screen; a click on a controller
// widens it to show the controller's details. It moves left as far as it must: it stays whole on
// the screen, its left edge never past the screen's, and keeps its height and top.
TEST(ZeEditE2E, TheMIDISettingsWindowThatGrowsStaysOnTheScreen)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "SineMIDITest", "--meters", "standard", "--modulators", "2"});
    const std::string window = run.WaitForWindow("SineMIDITest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    Shot(box).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-midi-editor.png")));
    std::string error;
    ASSERT_TRUE(ZeTestInput("mousemove " + At(box, box.GetWidth() - kWideMIDIButtonFromRight, kWideMIDIButtonY) +
                                " sleep 0.2 click 1 sleep 0.5",
                            &error))
        << error;
    const std::string settings = run.WaitForWindow("MIDI settings");
    ASSERT_FALSE(settings.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect before;
    ASSERT_TRUE(ZeE2EWindowGeometry(settings, before));
    Shot(ZeRect{0, 0, 1279, 1023})
        .SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-midi-settings-before-growing.png")));
    ASSERT_LE(before.x2, 1279) << "the window opened off the screen";
    ASSERT_TRUE(ZeTestInput(
        "mousemove " + At(before, kWideMIDIFirstRowX, kWideMIDIFirstRowY) + " sleep 0.2 click 1 sleep 1", &error))
        << error;
    ZeRect grown;
    for (int waited = 0; waited < 5000; waited += 100)
    {
        ASSERT_TRUE(ZeE2EWindowGeometry(settings, grown));
        if (grown.GetWidth() > before.GetWidth())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(ZeE2EWindowGeometry(settings, grown));
    Shot(ZeRect{0, 0, 1279, 1023}).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-midi-settings-grown.png")));
    EXPECT_GT(grown.GetWidth(), before.GetWidth()) << "the click on the controller did not widen the window";
    EXPECT_LE(grown.x2, 1279) << "the window grew off the screen: " << grown.x1 << ".." << grown.x2;
    EXPECT_GE(grown.x1, 0);
    EXPECT_LT(grown.x1, before.x1) << "the window did not move left";
    EXPECT_EQ(grown.x2, std::min(1279, before.x1 + grown.GetWidth() - 1)) << "moved further than it had to";
    EXPECT_EQ(grown.y1, before.y1);
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(settings)));
    ASSERT_TRUE(WaitUntilGone(settings)) << "the settings window stayed";
    EXPECT_EQ(run.Close(window), 0);
}

// The "Arp" button in the toolbar of the test instrument with an arpeggiator, from the window's right
// edge (the toolbar keeps the right edge; the window's width follows the parameters).
constexpr int kArpButtonFromRight = 53;
constexpr int kArpButtonY = 387;

// The toolbar's "Arp" button opens the arpeggiator window: its picture is compared with the
// stored one.
TEST(ZeEditE2E, TheArpButtonOpensTheArpeggiatorWindow)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "SineArpTest", "--toolbar", "open"});
    const std::string window = run.WaitForWindow("SineArpTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    Shot(box).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-arp-editor.png")));
    std::string error;
    ASSERT_TRUE(ZeTestInput(
        "mousemove " + At(box, box.GetWidth() - kArpButtonFromRight, kArpButtonY) + " sleep 0.2 click 1", &error))
        << error;
    const std::string arp = run.WaitForWindow("Arpeggiator");
    ASSERT_FALSE(arp.empty()) << run.why;
    ZeE2EShell("xdotool windowmove " + arp + " 0 0");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect arpBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(arp, arpBox));
    EXPECT_EQ(ZeE2ECompareWithStored(Shot(arpBox), ZE_TEST_DATA_DIR "/tools/EditArpeggiator.png",
                                     "e2e-edit-arpeggiator.png", kTolerance),
              0)
        << "see e2e-edit-arpeggiator-diff.png";
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(arp)));
    ASSERT_TRUE(WaitUntilGone(arp)) << "the arpeggiator window stayed";
    EXPECT_EQ(run.Close(window), 0);
}

namespace
{
// The first modulator's button in the editor's utilities panel, the modulator window's "+", and in
// the "Select parameter" window the first parameter of the open folder ("Gain") and "OK".
constexpr int kModulatorButtonX = 225;
constexpr int kModulatorButtonY = 72;
constexpr int kAddTargetX = 881;
constexpr int kAddTargetY = 90;
constexpr int kFirstParameterX = 250;
constexpr int kFirstParameterY = 44;
constexpr int kSelectorOkX = 112;
constexpr int kSelectorOkY = 261;

/// The parameter name of the first modulator's first target in a saved settings file, or "".
std::string FirstModulatorTarget(const std::string& path)
{
    ZeXMLElement tree;
    tree.LoadFromFile(ZeString::FromUTF8(path));
    const ZeXMLElement* lfos = tree.FindSubItem(ZeString("LFOs"));
    const ZeXMLElement* first = lfos != nullptr ? lfos->FindSubItem(ZeString("LFO0")) : nullptr;
    ZeXMLElement* target = first != nullptr ? first->FindSubItem(ZeString("Parameter")) : nullptr;
    return target != nullptr
               ? target->GetAttributeString(ZeHashedString(ZeString("ParameterName")), ZeString()).ToUTF8()
               : std::string();
}
} // namespace

namespace
{
// The "Machine learning" button of the gain plug-in with two modulators.
constexpr int kMachineLearningX = 295;
constexpr int kMachineLearningY = 136;
} // namespace

// The windows of the editor that are not modal close with the button across their bottom (CLOSE,
// or the OK of "All current mappings"), as with their caption's close; the editor stays open.
TEST(ZeEditE2E, TheBottomButtonClosesEveryWindowThatIsNotModal)
{
    ZE_E2E_DISPLAY(x, "800x800x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    struct Case
    {
        const char* name;
        const char* plugin;
        const char* control; // the opening button's ids, found in the program's list of places
        int openX, openY;    // else its place
        const char* window;
    };
    const Case cases[] = {
        {"settings", "GainTest", "CaptionPanel/Settings", 0, 0, "Settings"},
        {"modulator", "GainTest", nullptr, kModulatorButtonX, kModulatorButtonY, "Modulator 1"},
        {"machine learning", "GainTest", nullptr, kMachineLearningX, kMachineLearningY, "Machine learning settings"},
        {"mappings", "GainTest", "CaptionPanel/Map", 0, 0, "All current mappings"},
        {"MIDI settings", "SineMIDITest", "CaptionPanel/MIDI", 0, 0, "MIDI settings"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditRun run(0, {"--plugin", c.plugin, "--modulators", "2"});
        const std::string editor = run.WaitForWindow(c.plugin);
        ASSERT_FALSE(editor.empty()) << run.why;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ZeRect box;
        ASSERT_TRUE(ZeE2EWindowGeometry(editor, box));
        Shot(box).SavePNGFile(
            ZeString::FromUTF8(ZeE2EOutputPath(std::string("e2e-edit-close-from-") + c.name + ".png")));
        std::string error;
        ZePoint open{c.openX, c.openY};
        if (c.control != nullptr)
        {
            ASSERT_TRUE(run.Place(c.control, open)) << "no " << c.control << " in " << FileText(run.PlacesPath());
        }
        ASSERT_TRUE(ZeTestInput("mousemove " + At(box, open.x, open.y) + " sleep 0.2 click 1", &error)) << error;
        const std::string window = run.WaitForWindow(c.window);
        ASSERT_FALSE(window.empty()) << run.why;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ZeRect windowBox;
        ASSERT_TRUE(ZeE2EWindowGeometry(window, windowBox));
        Shot(windowBox).SavePNGFile(
            ZeString::FromUTF8(ZeE2EOutputPath(std::string("e2e-edit-close-") + c.window + ".png")));
        const int bottomX = windowBox.GetWidth() / 2;
        const int bottomY = windowBox.GetHeight() - 20;
        ASSERT_TRUE(ZeTestInput("mousemove " + At(windowBox, bottomX, bottomY) + " sleep 0.2 click 1", &error))
            << error;
        EXPECT_TRUE(WaitUntilGone(window)) << c.window << " stays open";
        EXPECT_FALSE(WaitUntilGone(editor)) << "the editor closed with it";
        EXPECT_EQ(run.Close(editor), 0);
    }
}

// With two modulators the editor shows their panel; the first one's button opens its window, whose
// "+" offers the plug-in's parameters: "Gain" becomes its target (the window's picture compared
// with the stored one), and the settings saved at the close hold the link.
TEST(ZeEditE2E, AModulatorTargetIsAddedFromItsWindow)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--modulators", "2", "--save", "{home}/modulated.zesettings"});
    const std::string saved = run.Home() + "/modulated.zesettings";
    const std::string window = run.WaitForWindow("GainTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    std::string error;
    ASSERT_TRUE(
        ZeTestInput("mousemove " + At(box, kModulatorButtonX, kModulatorButtonY) + " sleep 0.2 click 1", &error))
        << error;
    const std::string modulator = run.WaitForWindow("Modulator 1");
    ASSERT_FALSE(modulator.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ZeRect modulatorBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(modulator, modulatorBox));
    Shot(modulatorBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-modulator-opened.png")));
    // The whole window lies on the 1280 by 1024 screen.
    EXPECT_GE(modulatorBox.x1, 0);
    EXPECT_GE(modulatorBox.y1, 0);
    EXPECT_LT(modulatorBox.x2, 1280);
    EXPECT_LT(modulatorBox.y2, 1024);
    ASSERT_TRUE(ZeTestInput("mousemove " + At(modulatorBox, kAddTargetX, kAddTargetY) + " sleep 0.2 click 1", &error))
        << error;
    const std::string selector = run.WaitForWindow("Select parameter");
    ASSERT_FALSE(selector.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ZeRect selectorBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(selector, selectorBox));
    ASSERT_TRUE(ZeTestInput("mousemove " + At(selectorBox, kFirstParameterX, kFirstParameterY) +
                                " sleep 0.2 click 1 sleep 0.3 mousemove " +
                                At(selectorBox, kSelectorOkX, kSelectorOkY) + " sleep 0.2 click 1",
                            &error))
        << error;
    ASSERT_TRUE(WaitUntilGone(selector)) << "the selector stayed";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_TRUE(ZeE2EWindowGeometry(modulator, modulatorBox));
    EXPECT_EQ(ZeE2ECompareWithStored(Shot(modulatorBox), ZE_TEST_DATA_DIR "/tools/EditModulatorWindow.png",
                                     "e2e-edit-modulator.png", kTolerance),
              0)
        << "see e2e-edit-modulator-diff.png";
    ASSERT_TRUE(ZeAskWindowToClose(std::stoul(modulator)));
    ASSERT_TRUE(WaitUntilGone(modulator)) << "the modulator window stayed";
    EXPECT_EQ(run.Close(window), 0);
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(FirstModulatorTarget(saved), "Gain") << FileText(saved);
}

namespace
{
// The first device's custom GUI: its knob (Drive), below the device's caption, and the window size the
// second picture is taken at.
constexpr int kCustomKnobX = 226;
constexpr int kCustomKnobY = 142;
constexpr int kResizedWidth = 1000;
constexpr int kResizedHeight = 700;

/// Writes the first device's GUI definition ("Warm.xml" beside the device list's devices) and its
/// images in the hidden folder ".Warm": a 400 by 240 panel, a knob strip of 32 frames whose pointer
/// turns from -135 to 135 degrees, and a slider thumb.
void InstallWarmCustomGUI(const std::string& dataRoot)
{
    const std::string devices = dataRoot + "/Common/DeviceTestDevices";
    std::filesystem::create_directories(devices + "/.Warm");
    std::ofstream(devices + "/Warm.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<device>\n  <GUI Background=\"panel\" AllowEnlarging=\"0\">\n"
                                            "    <control target=\"1\" pos=\"60,60\" image=\"knob\" count=\"32\"/>\n"
                                            "    <control type=\"slider\" target=\"3\" pos=\"300,40\" image=\"thumb\" "
                                            "height=\"160\"/>\n  </GUI>\n</device>\n";
    ZeBitmap panel(400, 240);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 400; ++x)
        {
            const bool border = x < 3 || y < 3 || x >= 397 || y >= 237;
            const bool track = x >= 308 && x <= 315 && y >= 40 && y < 200;
            panel.GetRow(y)[x] = border  ? ZeColor::FromRGBA(200, 170, 90).ToUInt32()
                                 : track ? ZeColor::FromRGBA(20, 25, 35).ToUInt32()
                                         : ZeColor::FromRGBA(30 + y / 6, 50 + y / 5, 80 + y / 4).ToUInt32();
        }
    panel.SavePNGFile(ZeString::FromUTF8(devices + "/.Warm/panel.png"));
    constexpr int32_t kFrames = 32;
    constexpr int32_t kSide = 48;
    ZeBitmap knob(kSide, kSide * kFrames);
    for (int32_t f = 0; f < kFrames; ++f)
    {
        const double angle = (-135.0 + 270.0 * f / (kFrames - 1)) * 3.141592653589793 / 180.0;
        const double px = 24.0 + 15.0 * std::sin(angle);
        const double py = 24.0 - 15.0 * std::cos(angle);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                const double dx = x + 0.5 - 24.0;
                const double dy = y + 0.5 - 24.0;
                const double pointer = (x + 0.5 - px) * (x + 0.5 - px) + (y + 0.5 - py) * (y + 0.5 - py);
                ZeColor c = ZeColor::FromRGBA(0, 0, 0, 0);
                if (dx * dx + dy * dy <= 22.0 * 22.0)
                    c = pointer <= 16.0 ? ZeColor::FromRGBA(250, 250, 250) : ZeColor::FromRGBA(220, 130, 40);
                knob.GetRow(f * kSide + y)[x] = c.ToUInt32();
            }
    }
    knob.SavePNGFile(ZeString::FromUTF8(devices + "/.Warm/knob.png"));
    ZeBitmap thumb(24, 12);
    thumb.Fill(ZeColor::FromRGBA(230, 230, 230));
    thumb.SavePNGFile(ZeString::FromUTF8(devices + "/.Warm/thumb.png"));
}
/// The box of the pixels of the custom GUI panel's gold rim in a screenshot (empty without any).
ZeRect GoldRim(const ZeBitmap& shot)
{
    ZeRect box{INT32_MAX, INT32_MAX, -1, -1};
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x)
        {
            const ZeColor p = shot.GetPixel(x, y);
            if (std::abs(p.r - 200) <= 6 && std::abs(p.g - 170) <= 6 && std::abs(p.b - 90) <= 6)
                box = ZeRect{std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
        }
    return box.x2 < 0 ? ZeRect{} : box;
}

} // namespace

// The device test plug-in's first device has a custom GUI: the Easy screen shows it (compared with
// the stored picture); a drag up on its knob raises the Drive multiparameter (read back from the
// settings saved on close); a larger window shows the GUI at a larger scale (the second picture).
// The editor opens with the GUI at the size it was drawn.
TEST(ZeEditE2E, DeviceTestShowsTheFirstDevicesCustomGUI)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "DeviceTest", "--save", "{home}/custom.zesettings"}, InstallWarmCustomGUI);
    const std::string window = run.WaitForWindow("DeviceTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    const ZeBitmap opened = Shot(box);
    EXPECT_EQ(ZeE2ECompareWithStored(opened, ZE_TEST_DATA_DIR "/tools/EditDeviceTestCustomGUI.png",
                                     "e2e-edit-devicetest-customgui.png", kTolerance),
              0)
        << "see e2e-edit-devicetest-customgui-diff.png";
    // The editor opens with room for the GUI as it was drawn: its 400 x 240 panel, gold rim included,
    // unscaled (no layout around the Easy screen's panel may hand it a pixel more).
    const ZeRect rim = GoldRim(opened);
    EXPECT_EQ(rim.GetWidth(), 400) << "see e2e-edit-devicetest-customgui.png";
    EXPECT_EQ(rim.GetHeight(), 240) << "see e2e-edit-devicetest-customgui.png";
    std::string error;
    const std::string knob = std::to_string(box.x1 + kCustomKnobX) + " " + std::to_string(box.y1 + kCustomKnobY);
    ASSERT_TRUE(ZeTestInput("mousemove " + knob +
                                " sleep 0.2 mousedown 1 sleep 0.1 mousemove_relative 0 -10 sleep 0.1 "
                                "mousemove_relative 0 -10 sleep 0.1 mousemove_relative 0 -10 sleep 0.1 mouseup 1 "
                                "sleep 0.3",
                            &error))
        << error;
    Shot(box).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-devicetest-customgui-dragged.png")));
    ZeE2EShell("xdotool windowsize " + window + " " + std::to_string(kResizedWidth) + " " +
               std::to_string(kResizedHeight));
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    EXPECT_EQ(ZeE2ECompareWithStored(Shot(box), ZE_TEST_DATA_DIR "/tools/EditDeviceTestCustomGUIResized.png",
                                     "e2e-edit-devicetest-customgui-resized.png", kTolerance),
              0)
        << "see e2e-edit-devicetest-customgui-resized-diff.png";
    EXPECT_EQ(run.Close(window), 0);
    const std::string saved = run.Home() + "/custom.zesettings";
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_GT(StoredFirstMultiParameter(saved), 0.3 + 1e-6) << "the drag raised Drive:\n" << FileText(saved);
}

// The modular test plug-in: a press on an empty cell opens the processor browser, "gain" typed in
// its search leaves the gain, whose button places a module in that cell; a right press on the
// module opens its settings window, where the input "1" connects it to the first lane. The first
// lane's module sits in the same row, so the new module reads what comes into the row and no line
// is drawn between the two. The editor then matches the stored picture, and the settings saved at
// the close hold the new module with its input.
TEST(ZeEditE2E, ModularTestPlacesAGainFromTheBrowserAndConnectsIt)
{
    // A screen wider than the editor with a hosted plug-in's panel, whose caption then shows whole.
    ZE_E2E_DISPLAY(x, "1600x900x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "ModularTest", "--save", "{home}/modular.zesettings"});
    const std::string saved = run.Home() + "/modular.zesettings";
    const std::string window = run.WaitForWindow("ModularTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    const auto at = [&box](int x, int y) { return std::to_string(box.x1 + x) + " " + std::to_string(box.y1 + y); };
    std::string error;
    // The second lane's first cell, then the browser's search field (the browser opens at the press).
    ASSERT_TRUE(ZeTestInput("mousemove " + at(110, 72) + " sleep 0.2 click 1 sleep 0.8", &error)) << error;
    const std::string browser = run.WaitForWindow("Select plugin");
    ASSERT_FALSE(browser.empty()) << "the press opened no browser: " << run.why;
    ZeRect browserBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(browser, browserBox));
    const std::string search = std::to_string(browserBox.x1 + 290) + " " + std::to_string(browserBox.y1 + 11);
    ASSERT_TRUE(ZeTestInput("mousemove " + search + " sleep 0.2 click 1 sleep 0.3 type gain sleep 0.5", &error))
        << error;
    Shot(browserBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-modular-browser.png")));
    // The first catalogue button: the gain.
    const std::string gain = std::to_string(browserBox.x1 + 57) + " " + std::to_string(browserBox.y1 + 127);
    ASSERT_TRUE(ZeTestInput("mousemove " + gain + " sleep 0.2 click 1 sleep 0.8", &error)) << error;

    // The module's settings: input "1", then Close.
    ASSERT_TRUE(ZeTestInput("mousemove " + at(110, 72) + " sleep 0.2 click 3 sleep 0.8", &error)) << error;
    const std::string settings = run.WaitForWindow("Plugin settings - GainTest 2");
    ASSERT_FALSE(settings.empty()) << "the right press opened no settings window: " << run.why;
    ZeRect settingsBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(settings, settingsBox));
    Shot(settingsBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-module-settings.png")));
    const auto in = [&settingsBox](int x, int y)
    { return std::to_string(settingsBox.x1 + x) + " " + std::to_string(settingsBox.y1 + y); };
    ASSERT_TRUE(ZeTestInput("mousemove " + in(312, 170) + " sleep 0.2 click 1 sleep 0.4 mousemove " + in(130, 375) +
                                " sleep 0.2 click 1 sleep 0.8",
                            &error))
        << error;

    EXPECT_EQ(ZeE2ECompareWithStored(Shot(box), ZE_TEST_DATA_DIR "/tools/EditModularTest.png",
                                     "e2e-edit-modulartest.png", kTolerance),
              0)
        << "see e2e-edit-modulartest-diff.png";
    EXPECT_EQ(run.Close(window), 0);
    ASSERT_TRUE(std::filesystem::exists(saved));
    const std::string text = FileText(saved);
    EXPECT_NE(text.find("GainTest 2"), std::string::npos) << "the placed module is saved:\n" << text;
    EXPECT_NE(text.find("InputIndex0=\"0\""), std::string::npos) << "with its input from the first lane:\n" << text;
}

namespace
{
/// The first column from the left holding a run of at least minRun light pixels (a band
/// limit line of the multiband editor): its x, and the run's first and last rows; false without.
bool FindLimitLine(const ZeBitmap& shot, int32_t minRun, int32_t& x, int32_t& top, int32_t& bottom)
{
    for (int32_t c = 0; c < shot.GetWidth(); ++c)
    {
        int32_t run = 0;
        for (int32_t y = 0; y < shot.GetHeight(); ++y)
        {
            const ZeColor p = ZeColor::FromUInt32(shot.GetPixels()[y * shot.GetWidth() + c]);
            run = p.r > 180 && p.g > 180 && p.b > 180 ? run + 1 : 0;
            if (run >= minRun)
            {
                int32_t end = y;
                while (end + 1 < shot.GetHeight())
                {
                    const ZeColor q = ZeColor::FromUInt32(shot.GetPixels()[(end + 1) * shot.GetWidth() + c]);
                    if (!(q.r > 180 && q.g > 180 && q.b > 180))
                        break;
                    ++end;
                }
                x = c;
                top = end - run;
                bottom = end;
                while (top > 0)
                {
                    const ZeColor q = ZeColor::FromUInt32(shot.GetPixels()[(top - 1) * shot.GetWidth() + c]);
                    if (!(q.r > 180 && q.g > 180 && q.b > 180))
                        break;
                    --top;
                }
                return true;
            }
        }
    }
    return false;
}

/// The number the settings file holds in the attribute of the plug-in's element, or NaN.
double StoredNumber(const std::string& path, const char* key)
{
    ZeXMLElement tree;
    tree.LoadFromFile(ZeString::FromUTF8(path));
    const ZeString text = tree.GetAttributeString(ZeHashedString(ZeString::FromUTF8(key)), ZeString());
    return text.IsEmpty() ? std::nan("") : text.ToDouble();
}
} // namespace

// The multiband test plug-in plays the test signal; its band editor shows the band graph over the
// crossover analyzer. A drag of the first band limit to the right by xdotool moves the limit (read
// back from the settings saved when the window closes); the editor's static part, below the live
// analyzer, matches the stored picture.
TEST(ZeEditE2E, MultibandEditorDragsTheFirstLimit)
{
    ZE_E2E_DISPLAY(x, "1600x900x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "MBTest", "--save", "{home}/mb.zesettings"});
    const std::string saved = run.Home() + "/mb.zesettings";
    const std::string window = run.WaitForWindow("MBTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    ZeBitmap before = Shot(box);
    before.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-mbtest.png")));
    int32_t lineX = 0, lineTop = 0, lineBottom = 0;
    ASSERT_TRUE(FindLimitLine(before, 60, lineX, lineTop, lineBottom)) << "no limit line; see e2e-edit-mbtest.png";

    std::string error;
    const int grabY = (lineTop + lineBottom) / 2;
    ASSERT_TRUE(ZeTestInput("mousemove " + At(box, lineX, grabY) +
                                " sleep 0.2 mousedown 1 sleep 0.1 mousemove_relative 20 0 sleep 0.1 "
                                "mousemove_relative 20 0 sleep 0.1 mouseup 1 sleep 0.7",
                            &error))
        << error;
    ZeBitmap after = Shot(box);
    after.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-edit-mbtest-dragged.png")));
    int32_t movedX = 0, movedTop = 0, movedBottom = 0;
    ASSERT_TRUE(FindLimitLine(after, 60, movedX, movedTop, movedBottom));
    EXPECT_NEAR(movedX, lineX + 40, 3) << "the line followed the pointer; see e2e-edit-mbtest-dragged.png";

    // Below the band graph and its axis labels nothing moves with the signal.
    const int32_t staticTop = std::min(lineBottom + 40, after.GetHeight() - 1);
    ZeBitmap still(after.GetWidth(), after.GetHeight() - staticTop);
    for (int32_t y = staticTop; y < after.GetHeight(); ++y)
        std::copy(after.GetRow(y), after.GetRow(y) + after.GetWidth(), still.GetRow(y - staticTop));
    EXPECT_EQ(ZeE2ECompareWithStored(still, ZE_TEST_DATA_DIR "/tools/EditMBTest.png", "e2e-edit-mbtest-static.png",
                                     kTolerance),
              0)
        << "see e2e-edit-mbtest-static-diff.png";

    EXPECT_EQ(run.Close(window), 0);
    ASSERT_TRUE(std::filesystem::exists(saved));
    const double limit = StoredNumber(saved, "Limit0");
    EXPECT_GT(limit, std::log10(200.0) + 0.05) << FileText(saved);
    EXPECT_LT(limit, std::log10(2000.0)) << FileText(saved);
}

namespace
{
// The designer window is moved to the screen's top-left corner and sized so that its canvas shows
// beside the panels; these are points of that window and of the windows it opens.
constexpr int kDesignerWidth = 1270;
constexpr int kDesignerHeight = 1000;
// A point inside the project's title item, at the canvas's top left.
constexpr int kTitleX = 800;
constexpr int kTitleY = 380;

/// A plate: a rim of one colour around a face of another.
ZeBitmap Plate(int32_t width, int32_t height, ZeColor rim, ZeColor face)
{
    ZeBitmap plate(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const bool edge = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            plate.GetRow(y)[x] = (edge ? rim : face).ToUInt32();
        }
    return plate;
}

/// A knob strip of frames, each a disc whose light pointer turns from -135 to 135 degrees.
ZeBitmap KnobStrip(int32_t side, int32_t frames)
{
    ZeBitmap strip(side, side * frames);
    const double centre = side / 2.0;
    const double radius = side / 2.0 - 1.0;
    for (int32_t f = 0; f < frames; ++f)
    {
        const double angle = (-135.0 + 270.0 * f / (frames - 1)) * 3.141592653589793 / 180.0;
        const double px = centre + radius * 0.65 * std::sin(angle);
        const double py = centre - radius * 0.65 * std::cos(angle);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
            {
                const double dx = x + 0.5 - centre;
                const double dy = y + 0.5 - centre;
                const double pointer = (x + 0.5 - px) * (x + 0.5 - px) + (y + 0.5 - py) * (y + 0.5 - py);
                ZeColor c = ZeColor::FromRGBA(0, 0, 0, 0);
                if (dx * dx + dy * dy <= radius * radius)
                    c = pointer <= side * side / 64.0 ? ZeColor::FromRGBA(250, 250, 250)
                                                      : ZeColor::FromRGBA(70, 120, 190);
                strip.GetRow(f * side + y)[x] = c.ToUInt32();
            }
    }
    return strip;
}

/// The template collections that "Create items from device" uses with its 3D look, authored here:
/// a knob strip in four sizes, a slider thumb and groove, and a display.
void InstallDesignerTemplates(const std::string& dataRoot)
{
    const std::string folder = dataRoot + "/Common/Data/GUI";
    std::filesystem::create_directories(folder);
    const auto save = [&folder](const char* name, ZeBitmap image)
    { image.SavePNGFile(ZeString::FromUTF8(folder + "/" + name)); };
    const int32_t sides[] = {64, 48, 40, 32};
    for (int32_t i = 0; i < 4; ++i)
        save(("Disc" + std::to_string(i + 1) + ".png").c_str(), KnobStrip(sides[i], 16));
    const ZeColor light = ZeColor::FromRGBA(225, 225, 230);
    const ZeColor dark = ZeColor::FromRGBA(24, 26, 32);
    save("CapV.png", Plate(20, 10, dark, light));
    save("CapH.png", Plate(10, 20, dark, light));
    save("GrooveV.png", Plate(8, 60, ZeColor::FromRGBA(90, 90, 96), dark));
    save("GrooveH.png", Plate(60, 8, ZeColor::FromRGBA(90, 90, 96), dark));
    save("Field.png", Plate(48, 48, ZeColor::FromRGBA(110, 120, 140), ZeColor::FromRGBA(30, 34, 44)));
    std::ofstream(folder + "/KNOBS.xml") << "<k><knob id=\"Knob 3D\" image=\"Disc\"/></k>";
    std::ofstream(folder + "/SLIDERS.xml")
        << "<s><slider id=\"Slider 3D\"><V image=\"CapV\"/><H image=\"CapH\"/></slider></s>";
    std::ofstream(folder + "/SlidersBg.xml")
        << "<s><slider id=\"Slider background 3D\"><V imagebg=\"GrooveV\"/><H imagebg=\"GrooveH\"/></slider></s>";
    std::ofstream(folder + "/DISPLAYS.xml")
        << "<d><display id=\"Display 3D\" image=\"Field\" corner=\"6,6\" contentcorner=\"9,8\"/></d>";
}

/// The first device of the device test plug-in, prepared for the designer: its empty definition
/// "Warm.xml" beside the device list's devices (the designer exports into an existing device), the
/// secret features on (the editor's menu offers the designer), and a project "start.zecustomgui" in
/// the home folder whose output is that device, on a 560 by 340 background.
void PrepareDesignerProject(const std::string& dataRoot, const std::string& home)
{
    std::ofstream(dataRoot + "/GPU.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<GPU Enable=\"0\" SecretFeatures=\"1\"/>\n";
    const std::string devices = dataRoot + "/Common/DeviceTestDevices";
    std::filesystem::create_directories(devices);
    std::ofstream(devices + "/Warm.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<device/>\n";
    InstallDesignerTemplates(dataRoot);
    ZeBitmap background(560, 340);
    for (int32_t y = 0; y < 340; ++y)
        for (int32_t x = 0; x < 560; ++x)
            background.GetRow(y)[x] = ZeColor::FromRGBA(40 + y / 8, 44 + y / 10, 52 + x / 16).ToUInt32();
    ZeMemoryStream tga;
    background.SaveTGA(tga);
    tga.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement project(ZeString("CustomGUI"));
    project.SetAttribute(ZeHashedString("Output"), ZeVariant(ZeString("Warm.xml")));
    // The preview stands still, so that the canvas does not depend on how long the designer is open.
    project.SetAttribute(ZeHashedString("Animate"), ZeVariant(0.0));
    project.AddSubItem(ZeString("Background"))->SetBufferFromStream(tga, false);
    project.SaveToFile(ZeString::FromUTF8(home + "/start.zecustomgui"), true);
}

/// Clicks at the point of the window (its top-left corner is box) and waits.
bool ClickIn(const ZeRect& box, int x, int y, std::string& error, const char* wait = "0.5")
{
    return ZeTestInput("mousemove " + At(box, x, y) + " sleep 0.2 click 1 sleep " + wait, &error);
}

/// Clicks (or double-clicks) at the point of the window until a window of that name shows (three
/// tries: the first click after a modal window closed may only activate the window under it); its
/// id, or "".
std::string ClickForWindow(const ZeRect& box, int x, int y, const std::string& name, bool doubleClick = false)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::string error;
        const bool clicked =
            doubleClick
                ? ZeTestInput("mousemove " + At(box, x, y) + " sleep 0.2 click --repeat 2 --delay 80 1 sleep 0.3",
                              &error)
                : ClickIn(box, x, y, error, "0.3");
        if (!clicked)
            return std::string();
        const std::string found = ZeE2EWaitForWindow(name, 3);
        if (!found.empty())
            return found;
    }
    return std::string();
}

/// In the load selector: the folder typed into its path field, then a double-click on its first file
/// (at fileX, fileY: the project selector lists files beside the path, the image selector in a list
/// right of its folder tree).
bool LoadFirstFileOf(EditRun& run, const std::string& title, const std::string& folder, std::string& error,
                     int fileX = 330, int fileY = 75)
{
    const std::string selector = run.WaitForWindow(title);
    if (selector.empty())
    {
        error = "no window \"" + title + "\": " + run.why;
        return false;
    }
    ZeRect box;
    if (!ZeE2EWindowGeometry(selector, box))
        return false;
    return ZeTestInput("mousemove " + At(box, 280, 45) + " sleep 0.2 click 1 sleep 0.2 type --delay 20 '" + folder +
                           "' sleep 0.2 key Return sleep 0.6 mousemove " + At(box, fileX, fileY) +
                           " sleep 0.2 click --repeat 2 --delay 80 1 sleep 0.8",
                       &error);
}
/// The preparation of a designer run: the project in the home folder above the data root.
void PrepareDesignerRun(const std::string& dataRoot)
{
    PrepareDesignerProject(dataRoot,
                           dataRoot.substr(0, dataRoot.size() - std::strlen("/.local/share/KorvantaProduction")));
}

/// The designer opened from the device's Menu (with Ctrl), moved to the screen's top left at its
/// test size, the prepared project loaded and items created from the device with tabs off: the
/// editor's and the designer's window ids and the designer's box, or false and the error.
/// The editor's window, and its designer opened from the menu at the size the tests lay out for.
bool OpenDesigner(EditRun& run, std::string& window, std::string& designer, ZeRect& designerBox, std::string& error)
{
    window = run.WaitForWindow("DeviceTest");
    if (window.empty())
    {
        error = "no editor: " + run.why;
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    if (!ZeE2EWindowGeometry(window, box))
        return false;
    // Menu (with Ctrl: the device items), then "Custom GUI designer", its second entry.
    ZePoint menu;
    if (!run.Place("CaptionPanel/Menu", menu))
    {
        error = "no Menu button in " + FileText(run.PlacesPath());
        return false;
    }
    if (!ZeTestInput("mousemove " + At(box, menu.x, menu.y) +
                         " sleep 0.2 keydown ctrl sleep 0.1 click 1 sleep 0.3 keyup ctrl sleep 0.6",
                     &error))
        return false;
    ZeRect menuBox;
    if (!FindPopup(window, menuBox))
    {
        error = "the Menu button opened no menu";
        return false;
    }
    if (!ClickIn(menuBox, 185, 60, error, "0.1"))
        return false;
    designer = run.WaitForWindow("Custom GUI designer");
    if (designer.empty())
    {
        error = "the menu opened no designer: " + run.why;
        return false;
    }
    ZeE2EShell("xdotool windowsize " + designer + " " + std::to_string(kDesignerWidth) + " " +
               std::to_string(kDesignerHeight) + " sleep 0.3 windowmove " + designer + " 0 0");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return ZeE2EWindowGeometry(designer, designerBox);
}

bool OpenDesignerWithDeviceItems(EditRun& run, std::string& window, std::string& designer, ZeRect& designerBox,
                                 std::string& error)
{
    if (!OpenDesigner(run, window, designer, designerBox, error))
        return false;
    // "Load" the prepared project.
    if (!ClickIn(designerBox, 69, 78, error) || !LoadFirstFileOf(run, "Load GUI project", run.Home(), error))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // "Create items from device", "Use tabs" off, "Ok".
    const std::string options = ClickForWindow(designerBox, 529, 192, "Create items from device");
    if (options.empty())
    {
        error = "no options window";
        return false;
    }
    ZeRect optionsBox;
    if (!ZeE2EWindowGeometry(options, optionsBox) || !ClickIn(optionsBox, 185, 40, error, "0.3") ||
        !ClickIn(optionsBox, 75, 115, error, "0.1"))
        return false;
    if (!WaitUntilGone(options))
    {
        error = "the options window stayed";
        return false;
    }
    return ZeE2EWindowGeometry(designer, designerBox);
}

/// "Save" writes the loaded project's file; "Export" writes the GUI of the output device, which is
/// the loaded one, so it asks nothing (a question about another device is an error here).
bool SaveAndExport(EditRun& run, const ZeRect& designerBox, std::string& error)
{
    if (!ClickIn(designerBox, 301, 78, error) || !ClickIn(designerBox, 532, 78, error, "1.0"))
        return false;
    const std::string question = ZeE2EShell("xdotool search --onlyvisible --name '^Question$' 2>/dev/null");
    if (!question.empty())
    {
        error = "Export asked about another device than the loaded one";
        return false;
    }
    if (run.done)
    {
        error = "the program ended";
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return true;
}
} // namespace

// The designer's "Load" and "Save as" open where the project was last saved or loaded: a project
// saved with its full path typed while the selector shows its root, then "Load" opens on that file
// in the home folder, so that "Ok" loads it (at the root, with no file chosen, it would say so and
// stay); "Save as" opens there too, with the project's name.
TEST(ZeEditE2E, TheDesignersLoadOpensWhereTheProjectWasSaved)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "DeviceTest"}, PrepareDesignerRun);
    std::string window;
    std::string designer;
    ZeRect designerBox;
    std::string error;
    ASSERT_TRUE(OpenDesigner(run, window, designer, designerBox, error)) << error;
    const std::string save = ClickForWindow(designerBox, 423, 78, "Save GUI project");
    ASSERT_FALSE(save.empty()) << "Save as opened no file window";
    ZeRect saveBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(save, saveBox));
    ASSERT_TRUE(ZeTestInput("sleep 0.8 type --delay 20 '~/walk.zecustomgui' sleep 0.3 mousemove " +
                                At(saveBox, 152, 395) + " sleep 0.2 click 1 sleep 0.8",
                            &error))
        << error;
    ASSERT_TRUE(WaitUntilGone(save)) << "the file window stayed";
    for (int waited = 0; waited < 5000 && !std::filesystem::exists(run.Home() + "/walk.zecustomgui"); waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists(run.Home() + "/walk.zecustomgui"));
    for (const char* title : {"Load GUI project", "Save GUI project"})
    {
        SCOPED_TRACE(title);
        ASSERT_TRUE(ClickIn(designerBox, std::string(title) == "Load GUI project" ? 69 : 423, 78, error)) << error;
        const std::string selector = run.WaitForWindow(title);
        ASSERT_FALSE(selector.empty()) << run.why;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ZeRect box;
        ASSERT_TRUE(ZeE2EWindowGeometry(selector, box));
        Shot(box).SavePNGFile(ZeString::FromUTF8(
            ZeE2EOutputPath(std::string("e2e-designer-") + (title[0] == 'L' ? "load" : "save-as") + "-opens.png")));
        if (title[0] == 'L')
        {
            // "Ok" loads the file the window opened on; with none chosen it would say so and stay.
            ASSERT_TRUE(ClickIn(box, 152, box.GetHeight() - 21, error)) << error;
            EXPECT_TRUE(WaitUntilGone(selector)) << "Ok loaded nothing; see e2e-designer-load-opens.png";
            EXPECT_TRUE(ZeE2EShell("xdotool search --onlyvisible --name '^Information$' 2>/dev/null").empty())
                << "no file was chosen";
        }
        else
        {
            ASSERT_TRUE(ZeAskWindowToClose(std::stoul(selector)));
            EXPECT_TRUE(WaitUntilGone(selector));
        }
    }
    EXPECT_EQ(run.Close(window), 0);
}

// The designer opened from the device test plug-in's Menu: a project whose output is the first device
// is loaded, items are created from the device (tabs off, so every control gets one) and the title
// moved by a drag on the canvas; Save writes the project, Export the device's GUI (the loaded device,
// so it asks nothing). The designer and, after a restart, the
// device's exported GUI match the pictures stored when they were checked by eye.
TEST(ZeEditE2E, DesignerCreatesItemsFromTheDeviceAndExportsItsGUI)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    {
        EditRun run(0, {"--plugin", "DeviceTest"}, PrepareDesignerRun);
        std::string window;
        std::string designer;
        ZeRect designerBox;
        std::string error;
        ASSERT_TRUE(OpenDesignerWithDeviceItems(run, window, designer, designerBox, error)) << error;
        // The title (the first row, selected) dragged right and down on the canvas.
        ASSERT_TRUE(ZeTestInput("mousemove " + At(designerBox, kTitleX, kTitleY) +
                                    " sleep 0.2 mousedown 1 sleep 0.1 mousemove_relative 20 10 sleep 0.1 "
                                    "mousemove_relative 20 10 sleep 0.1 mouseup 1 sleep 0.5",
                                &error))
            << error;
        Shot(designerBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-designer-moved.png")));
        ASSERT_TRUE(SaveAndExport(run, designerBox, error)) << error;
        EXPECT_EQ(ZeE2ECompareWithStored(Shot(designerBox), ZE_TEST_DATA_DIR "/tools/EditDesignerItems.png",
                                         "e2e-designer-items.png", kTolerance),
                  0)
            << "see e2e-designer-items-diff.png";
        ASSERT_TRUE(ZeAskWindowToClose(std::stoul(designer)));
        ASSERT_TRUE(WaitUntilGone(designer)) << "the designer stayed";
        EXPECT_EQ(run.Close(window), 0);

        // The program put its packed starter data beside the test's own collections and kept those.
        const std::string gui = run.dataRoot + "/Common/Data/GUI";
        EXPECT_TRUE(std::filesystem::exists(gui + "/XYPADS.xml"));
        EXPECT_TRUE(std::filesystem::exists(gui + "/Images/Carbon.png"));
        EXPECT_EQ(FileText(gui + "/KNOBS.xml"), "<k><knob id=\"Knob 3D\" image=\"Disc\"/></k>");

        // The project holds the moved title; the device's definition the exported GUI.
        ZeXMLElement saved;
        saved.LoadFromFile(ZeString::FromUTF8(run.Home() + "/start.zecustomgui"));
        ZeXMLElement* title = saved.GetFirstSubItem();
        while (title != nullptr && title->GetAttributeString(ZeHashedString("Name"), ZeString()) != ZeString("Warm"))
            title = title->GetNext();
        ASSERT_NE(title, nullptr) << "the saved project has no title item";
        EXPECT_EQ(title->GetAttributeString(ZeHashedString("Pos"), ZeString()).ToUTF8(), "40,20");
        const std::string devices = run.dataRoot + "/Common/DeviceTestDevices";
        ZeXMLElement exported;
        exported.LoadFromFile(ZeString::FromUTF8(devices + "/Warm.xml"));
        ASSERT_NE(exported.FindSubItem(ZeString("GUI")), nullptr) << FileText(devices + "/Warm.xml");
        EXPECT_TRUE(std::filesystem::is_directory(devices + "/.Warm"));

        // Started again on that device folder (and the templates the GUI is drawn from), the first
        // device shows the exported GUI.
        EditRun again(0, {"--plugin", "DeviceTest"},
                      [&devices](const std::string& dataRoot)
                      {
                          InstallDesignerTemplates(dataRoot);
                          std::filesystem::copy(devices, dataRoot + "/Common/DeviceTestDevices",
                                                std::filesystem::copy_options::recursive);
                      });
        const std::string shown = again.WaitForWindow("DeviceTest");
        ASSERT_FALSE(shown.empty()) << again.why;
        // The pointer is put away from the editor, so that no button shows it hovering.
        ASSERT_TRUE(ZeTestInput("mousemove 1270 1015", &error)) << error;
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        ZeRect shownBox;
        ASSERT_TRUE(ZeE2EWindowGeometry(shown, shownBox));
        EXPECT_EQ(ZeE2ECompareWithStored(Shot(shownBox), ZE_TEST_DATA_DIR "/tools/EditDesignerExportedGUI.png",
                                         "e2e-designer-exported.png", kTolerance),
                  0)
            << "see e2e-designer-exported-diff.png";
        EXPECT_EQ(again.Close(shown), 0);
    }
}

namespace
{
// Where the knobs created from the device show on the designer's canvas (below the texts laid over
// their tops), and where a Knob's settings window is moved to (below the toolbar, left of the canvas,
// high enough that it stays where it is when its "Custom" page makes it taller).
constexpr int kDriveKnobX = 790;
constexpr int kToneKnobX = 880;
constexpr int kDriveKnobY = 478;
constexpr int kMixKnobX = 819;
constexpr int kMixKnobY = 612;
constexpr int kKnobWindowX = 100;
constexpr int kKnobWindowY = 200;

/// The elements of the tree (itself included) that have the attribute.
void CollectWith(ZeXMLElement& tree, const char* attribute, std::vector<ZeXMLElement*>& found)
{
    if (tree.HasAttribute(ZeHashedString(ZeString::FromUTF8(attribute))))
        found.push_back(&tree);
    for (ZeXMLElement* sub = tree.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        CollectWith(*sub, attribute, found);
}

std::string Attribute(const ZeXMLElement& element, const char* name)
{
    return element.GetAttributeString(ZeHashedString(ZeString::FromUTF8(name)), ZeString()).ToUTF8();
}

/// The settings window a right click on the canvas point opens, moved to its place: its id and box.
bool OpenKnobWindow(EditRun& run, const ZeRect& designerBox, int x, int y, std::string& knob, ZeRect& knobBox,
                    std::string& error)
{
    if (!ZeTestInput("mousemove " + At(designerBox, x, y) + " sleep 0.2 click 3 sleep 0.3", &error))
        return false;
    knob = run.WaitForWindow("Knob");
    if (knob.empty())
    {
        error = "the right click opened no settings window: " + run.why;
        return false;
    }
    ZeE2EShell("xdotool windowmove " + knob + " " + std::to_string(kKnobWindowX) + " " + std::to_string(kKnobWindowY));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return ZeE2EWindowGeometry(knob, knobBox);
}

/// The image id typed into the settings window's field ("Return" ends the edit).
bool TypeImageId(const ZeRect& knobBox, const std::string& id, std::string& error)
{
    return ZeTestInput("mousemove " + At(knobBox, 290, 81) + " sleep 0.2 click 1 sleep 0.2 type --delay 20 " + id +
                           " sleep 0.2 key Return sleep 0.3",
                       &error);
}

/// The value typed into the dialog a double click on the value button at the point opens.
bool TypeValue(const ZeRect& box, int x, int y, const std::string& value, std::string& error)
{
    const std::string dialog = ClickForWindow(box, x, y, "Enter new value.*", true);
    if (dialog.empty())
    {
        error = "no value dialog";
        return false;
    }
    if (!ZeTestInput("sleep 0.3 key ctrl+a type --delay 40 " + value + " sleep 0.3 key Return sleep 0.3", &error))
        return false;
    if (!WaitUntilGone(dialog))
    {
        error = "the value dialog stayed";
        return false;
    }
    return true;
}

bool CloseKnobWindow(const std::string& knob)
{
    return ZeAskWindowToClose(std::stoul(knob)) && WaitUntilGone(knob);
}
} // namespace

// A right click on a Knob of the designer's canvas opens its settings window, which matches the
// picture stored when it was checked by eye. The Mix knob gets its own strip (the "Custom" page), a
// base angle of 75, its texts and shadow out of the background and a shadow depth of 80 %; the
// window's "To all" gives these to the other Knobs (whose image ids were typed first, since an id
// is an item's own). The saved project holds them for every Knob, and the export writes every Knob
// with that base angle and a shadow control of that depth whose image it wrote.
TEST(ZeEditE2E, DesignerKnobSettingsGoToAllKnobsAndIntoTheExport)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "DeviceTest"},
                [](const std::string& dataRoot)
                {
                    PrepareDesignerRun(dataRoot);
                    const std::string strips =
                        dataRoot.substr(0, dataRoot.size() - std::strlen("/.local/share/KorvantaProduction")) +
                        "/Strips";
                    std::filesystem::create_directories(strips);
                    KnobStrip(64, 16).SavePNGFile(ZeString::FromUTF8(strips + "/Strip.png"));
                });
    std::string window;
    std::string designer;
    ZeRect designerBox;
    std::string error;
    ASSERT_TRUE(OpenDesignerWithDeviceItems(run, window, designer, designerBox, error)) << error;
    std::string knob;
    ZeRect knobBox;
    const struct
    {
        int x;
        const char* id;
    } others[] = {{kDriveKnobX, "DriveDisc"}, {kToneKnobX, "ToneDisc"}};
    for (const auto& other : others)
    {
        ASSERT_TRUE(OpenKnobWindow(run, designerBox, other.x, kDriveKnobY, knob, knobBox, error)) << error;
        ASSERT_TRUE(TypeImageId(knobBox, other.id, error)) << error;
        ASSERT_TRUE(CloseKnobWindow(knob)) << "the settings window stayed";
    }

    ASSERT_TRUE(OpenKnobWindow(run, designerBox, kMixKnobX, kMixKnobY, knob, knobBox, error)) << error;
    EXPECT_EQ(ZeE2ECompareWithStored(Shot(knobBox), ZE_TEST_DATA_DIR "/tools/EditDesignerKnobWindow.png",
                                     "e2e-designer-knob-window.png", kTolerance),
              0)
        << "see e2e-designer-knob-window-diff.png";
    // The "Custom" page: an image id, the strip loaded and the base angle.
    ASSERT_TRUE(ClickIn(knobBox, 313, 315, error)) << error;
    ASSERT_TRUE(TypeImageId(knobBox, "MixDisc", error)) << error;
    ASSERT_TRUE(ClickIn(knobBox, 133, 432, error, "0.1")) << error;
    ASSERT_TRUE(LoadFirstFileOf(run, "Load image", run.Home() + "/Strips", error, 440, 80)) << error;
    ASSERT_TRUE(TypeValue(knobBox, 340, 386, "75", error)) << error;
    // "Render text to background" off (the shadow becomes a control of its own), then the shadow
    // panel opened by its caption's arrow and its depth typed.
    ASSERT_TRUE(ClickIn(knobBox, 13, 210, error)) << error;
    ASSERT_TRUE(ClickIn(knobBox, 502, 685, error)) << error;
    // The opened panel makes the window taller, and a window that no longer fits the screen is
    // moved up: its place is read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(ZeE2EWindowGeometry(knob, knobBox));
    ASSERT_TRUE(TypeValue(knobBox, 170, 706, "80", error)) << error;
    Shot(knobBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-designer-knob-edited.png")));
    // The window's "To all", then Save and Export.
    ASSERT_TRUE(ClickIn(knobBox, 117, 12, error)) << error;
    ASSERT_TRUE(SaveAndExport(run, designerBox, error)) << error;
    Shot(designerBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-designer-knob-exported.png")));
    EXPECT_EQ(run.Close(window), 0);

    // Every Knob of the project holds the strip, the base angle and the shadow; each its own id.
    ZeXMLElement saved;
    saved.LoadFromFile(ZeString::FromUTF8(run.Home() + "/start.zecustomgui"));
    std::vector<std::string> ids;
    for (ZeXMLElement* item = saved.GetFirstSubItem(); item != nullptr; item = item->GetNext())
    {
        if (Attribute(*item, "Type") != "Knob")
            continue;
        SCOPED_TRACE(Attribute(*item, "Name"));
        ids.push_back(Attribute(*item, "ImageID"));
        EXPECT_EQ(Attribute(*item, "Custom"), "1");
        EXPECT_EQ(Attribute(*item, "BaseAngle"), "75");
        EXPECT_EQ(Attribute(*item, "ShowShadow"), "1");
        EXPECT_EQ(Attribute(*item, "ShadowDepth"), "0.8");
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"DriveDisc", "ToneDisc", "MixDisc"}));

    // The export: each Knob a control of that base angle drawn from its own strip, and beside it
    // a shadow control of depth 80 % (alpha byte 204); the export wrote every image they name.
    const std::string devices = run.dataRoot + "/Common/DeviceTestDevices";
    ZeXMLElement exported;
    exported.LoadFromFile(ZeString::FromUTF8(devices + "/Warm.xml"));
    std::vector<ZeXMLElement*> knobs;
    CollectWith(exported, "baseangle", knobs);
    std::vector<std::string> images;
    for (const ZeXMLElement* control : knobs)
    {
        EXPECT_DOUBLE_EQ(std::stod(Attribute(*control, "baseangle")), 75.0);
        images.push_back(Attribute(*control, "image"));
    }
    EXPECT_EQ(images, ids);
    std::vector<ZeXMLElement*> drawn;
    CollectWith(exported, "image", drawn);
    int32_t shadows = 0;
    for (const ZeXMLElement* control : drawn)
    {
        const std::string image = Attribute(*control, "image");
        EXPECT_TRUE(std::filesystem::is_regular_file(devices + "/.Warm/" + image + ".zimg")) << image;
        if (image.rfind("SH_Knob", 0) != 0)
            continue;
        ++shadows;
        // Bytes are stored signed: 204 reads back as -52.
        EXPECT_EQ(static_cast<uint8_t>(std::stoi(Attribute(*control, "alpha"))), 204);
    }
    EXPECT_EQ(shadows, 3) << "one shadow control per Knob";
}

namespace
{
// Points of the device-folder test plug-in's editor, of the designer at its test size and of the
// windows they open, relative to each window.
constexpr int kOutputSearchX = 674;
constexpr int kOutputSearchY = 399;
constexpr int kAddKnobX = 74;
constexpr int kAddKnobY = 972;

/// The first visible window named so that the given one is not (several windows share a title).
std::string OtherWindowNamed(const std::string& name, const std::string& except)
{
    const std::string list = ZeE2EShell("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null");
    size_t start = 0;
    while (start < list.size())
    {
        const size_t end = list.find('\n', start);
        const std::string id = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? list.size() : end + 1;
        if (!id.empty() && id != except)
            return id;
    }
    return std::string();
}
} // namespace

// The walk of a device designer in a device folder: the designer from the editor's Menu, the
// output device "Warm" chosen in its file window and loaded, a Knob added with its button and bound
// to the first multiparameter through its Target button and the "Select target" list (the item is
// named after it), then Export, which asks nothing (the output is the loaded device), and "Save as"
// under a full path typed as the file name. The running editor's Easy screen shows the exported GUI
// at once, as the stored picture checked by eye shows.
TEST(ZeEditE2E, ADesignedKnobOfAFolderDeviceShowsInTheRunningEditor)
{
    ZE_E2E_DISPLAY(x, "1280x1024x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZE_E2E_REQUIRE_TEST_INPUT();

    EditRun run(0, {"--plugin", "DeviceFolderTest"},
                [](const std::string& dataRoot) { InstallDesignerTemplates(dataRoot); });
    const std::string window = run.WaitForWindow("DeviceFolderTest");
    ASSERT_FALSE(window.empty()) << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ZeRect box;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    std::string error;
    ZePoint menu;
    ASSERT_TRUE(run.Place("CaptionPanel/Menu", menu)) << FileText(run.PlacesPath());
    ASSERT_TRUE(ClickIn(box, menu.x, menu.y, error, "0.6")) << error;
    ZeRect menuBox;
    ASSERT_TRUE(FindPopup(window, menuBox)) << "the Menu button opened no menu";
    ASSERT_TRUE(ClickIn(menuBox, 185, 60, error, "0.1")) << error;
    const std::string designer = run.WaitForWindow("Custom GUI designer");
    ASSERT_FALSE(designer.empty()) << run.why;
    ZeE2EShell("xdotool windowsize " + designer + " " + std::to_string(kDesignerWidth) + " " +
               std::to_string(kDesignerHeight) + " sleep 0.3 windowmove " + designer + " 0 0");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ZeRect designerBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(designer, designerBox));

    // The output device: "Warm" of the folder's list, then "Load device".
    const std::string output = ClickForWindow(designerBox, kOutputSearchX, kOutputSearchY, "Output device");
    ASSERT_FALSE(output.empty()) << "the Output search opened no file window";
    ZeRect outputBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(output, outputBox));
    ASSERT_TRUE(ZeTestInput(
        "mousemove " + At(outputBox, 405, 93) + " sleep 0.2 click --repeat 2 --delay 80 1 sleep 0.6", &error))
        << error;
    ASSERT_TRUE(WaitUntilGone(output)) << "the file window stayed";
    // The first click after a modal window may only activate the designer: one on the empty canvas
    // first.
    ASSERT_TRUE(ClickIn(designerBox, 1000, 150, error, "0.3")) << error;
    ASSERT_TRUE(ClickIn(designerBox, 188, 78, error, "0.8")) << error;
    // Loading the loaded device again changes nothing: a second click makes sure of it.
    ASSERT_TRUE(ClickIn(designerBox, 188, 78, error, "0.8")) << error;

    // A Knob: its settings window opens; Target, the first multiparameter, Escape.
    ASSERT_TRUE(ClickIn(designerBox, kAddKnobX, kAddKnobY, error, "0.3")) << error;
    std::string knob = run.WaitForWindow("Knob");
    ASSERT_FALSE(knob.empty()) << "the Knob button opened no settings window: " << run.why;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ZeRect knobBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(knob, knobBox));
    const std::string select = ClickForWindow(knobBox, 258, 113, "Select target");
    ASSERT_FALSE(select.empty()) << "the Target button opened no choice";
    ZeRect selectBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(select, selectBox));
    ASSERT_TRUE(ZeTestInput("mousemove " + At(selectBox, 82, 67) + " sleep 0.2 click --repeat 2 --delay 80 1 sleep 0.6",
                            &error))
        << error;
    ASSERT_TRUE(WaitUntilGone(select)) << "the choice stayed";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shot(knobBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-folder-knob-target.png")));
    ASSERT_TRUE(ZeTestInput("key Escape sleep 0.5", &error)) << error;
    ASSERT_TRUE(WaitUntilGone(knob)) << "Escape left the Knob's window open";
    Shot(designerBox).SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("e2e-folder-designer.png")));

    // Export: the loaded device, so no question (the click before it activates the designer).
    ASSERT_TRUE(ClickIn(designerBox, 1000, 150, error, "0.3")) << error;
    ASSERT_TRUE(ClickIn(designerBox, 541, 78, error, "1.2")) << error;
    EXPECT_TRUE(OtherWindowNamed("Question", "").empty()) << "Export asked about another device";
    const std::string devices = run.dataRoot + "/DeviceFolderTestDevices";
    ASSERT_TRUE(std::filesystem::exists(devices + "/Warm.xml")) << "nothing exported";
    ZeXMLElement exported;
    exported.LoadFromFile(ZeString::FromUTF8(devices + "/Warm.xml"));
    ASSERT_NE(exported.FindSubItem(ZeString("GUI")), nullptr) << FileText(devices + "/Warm.xml");
    std::vector<ZeXMLElement*> targeted;
    CollectWith(exported, "target", targeted);
    // The knob's control and its name: both bound to the first multiparameter (counted from 1).
    ASSERT_FALSE(targeted.empty()) << FileText(devices + "/Warm.xml");
    for (const ZeXMLElement* control : targeted)
        EXPECT_EQ(Attribute(*control, "target"), "1");

    // "Save as" with a full path typed as the file name while "Root" is shown: the path names the file.
    const std::string save = ClickForWindow(designerBox, 423, 78, "Save GUI project");
    ASSERT_FALSE(save.empty()) << "Save as opened no file window";
    ZeRect saveBox;
    ASSERT_TRUE(ZeE2EWindowGeometry(save, saveBox));
    ASSERT_TRUE(ZeTestInput("sleep 0.3 type --delay 20 '~/walk.zecustomgui' sleep 0.2 mousemove " +
                                At(saveBox, 152, 395) + " sleep 0.2 click 1 sleep 0.8",
                            &error))
        << error;
    EXPECT_TRUE(OtherWindowNamed("Information", "").empty()) << "the typed path was refused";
    ASSERT_TRUE(WaitUntilGone(save)) << "the file window stayed";
    ZeXMLElement project;
    ASSERT_TRUE(std::filesystem::exists(run.Home() + "/walk.zecustomgui")) << "nothing saved in the home folder";
    project.LoadFromFile(ZeString::FromUTF8(run.Home() + "/walk.zecustomgui"));
    std::vector<ZeXMLElement*> saved;
    CollectWith(project, "Target", saved);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(Attribute(*saved[0], "Name"), "Drive") << "the knob is named after its target";
    EXPECT_EQ(Attribute(*saved[0], "Target"), "0");

    // The designer aside, the editor's Easy screen shows the exported knob without the device
    // being picked again.
    ZeE2EShell("xdotool windowmove " + designer + " 1279 0");
    ZePoint edit;
    ASSERT_TRUE(run.Place("CaptionPanel/EditButton", edit)) << FileText(run.PlacesPath());
    ASSERT_TRUE(ClickIn(box, edit.x, edit.y, error, "1.2")) << error;
    ASSERT_TRUE(ZeTestInput("mousemove 1270 1015 sleep 0.5", &error)) << error;
    ASSERT_TRUE(ZeE2EWindowGeometry(window, box));
    EXPECT_EQ(ZeE2ECompareWithStored(Shot(box), ZE_TEST_DATA_DIR "/tools/EditDesignerFolderDevice.png",
                                     "e2e-folder-device.png", kTolerance),
              0)
        << "see e2e-folder-device-diff.png";
    EXPECT_EQ(run.Close(window), 0);
}

// Without a session bus the editor starts without launching one: a stand-in "dbus-launch" first
// on the path leaves a mark when libdbus runs it, as it would to start a bus for the video start's
// input-method and screen-saver requests.
TEST(ZeEditE2E, AStartWithoutASessionBusLaunchesNone)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    ZeTestTempFolder folder;
    const std::string mark = folder.Path() + "/launched";
    const std::string launcher = folder.Path() + "/dbus-launch";
    std::ofstream(launcher) << "#!/bin/sh\ntouch '" << mark << "'\nexit 1\n";
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    // The program inherits the environment when it starts; the test's own comes back at once.
    struct SavedVariable
    {
        std::string name;
        bool had = false;
        std::string value;
        explicit SavedVariable(const char* n)
            : name(n)
        {
            const char* v = std::getenv(n);
            had = v != nullptr;
            value = v ? v : "";
        }
        ~SavedVariable()
        {
            if (had)
                setenv(name.c_str(), value.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    };
    std::unique_ptr<EditRun> run;
    {
        const SavedVariable path("PATH");
        const SavedVariable bus("DBUS_SESSION_BUS_ADDRESS");
        const SavedVariable runtime("XDG_RUNTIME_DIR");
        setenv("PATH", (folder.Path() + ":" + path.value).c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("XDG_RUNTIME_DIR");
        run = std::make_unique<EditRun>(0, std::vector<std::string>{});
    }
    const std::string window = run->WaitForWindow("GainTest");
    ASSERT_FALSE(window.empty()) << run->why;
    EXPECT_EQ(run->Close(window), 0);
    EXPECT_FALSE(std::filesystem::exists(mark)) << "the start ran dbus-launch";
}
