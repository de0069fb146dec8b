// End-to-end tests on real windows (Xvfb when no display is set, software drawing): a window of our
// own layout holding a tuner fed by a synthetic guitar chord, a piano keyboard and a vectorscope fed
// by the chord in stereo, where xdotool clicks a piano key once the window is mapped and focused;
// and the audio device settings and level-distribution windows. Each window as the screen shows it
// is compared with its stored picture.
#include "audio/devices/ZeSoundCardDevice.h"
#include "controls/panels/ZePanel.h"
#include "controls/ZeStandardControls.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "dsp/loudness/ZeLevelDistribution.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/tuner/ZePolyTuningDetector.h"
#include "graphs/special/ZeSpecialControls.h"
#include "graphs/tuner/ZeTuningPitchDetector.h"
#include "graphs/analysis/ZeVectorscope.h"
#include "graphs/panels/ZeAudioDeviceSettingsWindow.h"
#include "graphs/panels/ZeLevelDistributionWindow.h"
#include "graphs/tuner/ZePianoKeyboard.h"
#include "graphs/tuner/ZeTuningDisplay.h"
#include "gui/windowing/ZeGlobalSettings.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeSdlVideo.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeE2EScreenshot.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestXServer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// The command's standard output, trimmed of the final line feed.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// A strummed chord of six strings (E2 A2 D3 G3 B3 E4, each a few cents off), plucked tones whose
// harmonics fall as 1 / h and decay; the right channel is the chord with the high strings louder.
void GuitarChord(double rate, int32_t count, std::vector<float>& left, std::vector<float>& right)
{
    const int32_t notes[6] = {40, 45, 50, 55, 59, 64};
    const double cents[6] = {4, -3, 0, 5, -4, 2};
    left.assign(static_cast<size_t>(count), 0.0f);
    right.assign(static_cast<size_t>(count), 0.0f);
    for (int32_t s = 0; s < 6; ++s)
    {
        const double f = 440.0 * std::pow(2.0, (notes[s] - 69 + cents[s] / 100.0) / 12.0);
        const int32_t start = static_cast<int32_t>(0.015 * s * rate);
        for (int32_t i = start; i < count; ++i)
        {
            const double t = (i - start) / rate;
            double v = 0.0;
            for (int32_t h = 1; h <= 12 && h * f < 0.45 * rate; ++h)
                v += std::sin(2.0 * kPi * h * f * t) / h * std::exp(-t * (0.5 + 0.3 * h));
            left[static_cast<size_t>(i)] += static_cast<float>(0.08 * v);
            right[static_cast<size_t>(i)] += static_cast<float>(0.08 * v * (0.5 + 0.15 * s));
        }
    }
}

// Runs the pump until the condition holds or the limit passes; answers the condition.
bool WaitFor(const std::function<void()>& pump, const std::function<bool()>& condition, int32_t limitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        pump();
    }
    return true;
}

// Shows the window at (20, 20), waits until xdotool sees it on the screen and it has the focus.
bool ShowAndFocus(ZeSdlWindowSystem& system, ZeControl& window, const char* caption, const std::function<void()>& pump)
{
    system.CreateNativeWindow(&window);
    window.ShowWindow();
    window.MoveWindowTo(ZePoint{20, 20});
    const std::string xid = std::to_string(ZeSdlVideo::GetNativeId(system.GetNativeWindowId(&window)));
    if (xid == "0")
    {
        ADD_FAILURE() << "the window has no X window";
        return false;
    }
    const std::string search = std::string("xdotool search --onlyvisible --name '^") + caption + "$' 2>/dev/null";
    if (!WaitFor(
            pump, [&] { return Shell(search).find(xid) != std::string::npos; }, 20000))
    {
        ADD_FAILURE() << "the window \"" << caption << "\" did not appear on the screen";
        return false;
    }
    if (!WaitFor(
            pump,
            [&]
            {
                Xdotool("windowfocus " + xid);
                return Shell("xdotool getwindowfocus 2>/dev/null") == xid;
            },
            20000))
    {
        ADD_FAILURE() << "the window \"" << caption << "\" did not take the focus";
        return false;
    }
    return true;
}

std::function<void()> Pump(ZeSdlWindowSystem& system)
{
    return [&system]
    {
        system.ProcessMessages();
        ZeGlobalEventQueue().Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
}

// The window as the screen shows it against the stored picture of that name.
void ExpectStoredScreen(ZeControl& window, const std::string& name, const std::function<void()>& pump)
{
    e2etest::ExpectScreenMatchesStoredPicture(window, name, std::string(ZE_TEST_DATA_DIR) + "/graphs/" + name,
                                              [&](int ms)
                                              {
                                                  const auto end =
                                                      std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
                                                  while (std::chrono::steady_clock::now() < end)
                                                      pump();
                                              });
}

// Runs the body with a real window system on Xvfb (software drawing), the built-in style and the
// registered controls; skips without Xvfb or xdotool.
void RunOnScreen(const std::function<void(ZeSdlWindowSystem&, ZeVellumar&)>& body)
{
    ZeTestXServer x("800x600x24");
    if (!x.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    if (!Xdotool("version"))
        GTEST_SKIP() << "xdotool is not available";
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ze::detail::ResetSpecialPathCache();
    const int32_t gpuMode = ZeGetGlobalSettings().enable;
    ZeGetGlobalSettings().enable = 0;
    ZeFont::InitializeLibrary();
    ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
    ZeRegisterStandardControls();
    ZeRegisterSpecialControls();
    {
        auto style = std::make_unique<ZeVellumar>();
        style->PrepareElements(nullptr);
        ZeSdlWindowSystem system;
        system.Initialize();
        ZeWindowSystem::SetCurrent(&system);
        try
        {
            body(system, *style);
        }
        catch (const ZeException& e)
        {
            ADD_FAILURE() << "exception: " << e.GetMessage().ToUTF8();
        }
        ZeWindowSystem::SetCurrent(nullptr);
    }
    ZeGetGlobalSettings().enable = gpuMode;
    ZeResourceLibrary::BuiltIn().Clear();
    ZeFont::ReleaseLibrary();
    ze::detail::ResetSpecialPathCache();
}

TEST(ZeDspPanelsE2E, TunerPianoAndVectorscopeShowAChordAndAClickedKey)
{
    RunOnScreen(
        [](ZeSdlWindowSystem& system, ZeVellumar& theStyle)
        {
            ZeVellumar* style = &theStyle;
            // The chord, fed to both tuners and to the vectorscope before the window shows.
            const double rate = 48000.0;
            const int32_t count = 72000;
            std::vector<float> left, right;
            GuitarChord(rate, count, left, right);
            ZeTuningSettings settings;
            ZePolyTuningDetector poly;
            ZeTuningPitchDetector single;
            poly.AssignSettings(&settings);
            single.AssignSettings(&settings);
            poly.SetSampleRate(rate);
            single.SetSampleRate(rate);
            poly.Process(left.data(), count);
            single.Process(left.data(), count);
            int32_t detected = 0;
            for (int32_t s = 0; s < 8; ++s)
                detected += poly.m_detected[s] ? 1 : 0;
            EXPECT_EQ(detected, 6);

            ZeControl root{ZeControl::RootTag::Root, nullptr};
            ZeControl window(&root, ZeString("DspPanels"));
            window.controlType = 2;
            window.style = style;
            window.flags.autoSaveState = false;
            window.SetCaption(ZeString("DSP panels"), 3);

            auto* top = new ZePanel(&window, ZeString("Top"), false);
            (new ZeSideLayout(&window, 2))->AddControl(top);
            auto* line = new ZeLineLayout(top, 0);
            auto* tuner = new ZeTuningDisplay(top, ZeString("Tuner"), &poly, &single);
            tuner->SetSettings(&settings);
            tuner->minimalClientSize = ZeSize{360, 180};
            line->AddControl(tuner);
            auto* scope = new ZeVectorscope(top, ZeString("Vectorscope"), 96, 0, 0);
            scope->minimalClientSize = ZeSize{180, 180};
            line->AddControl(scope);
            scope->Feed(left.data(), right.data(), count);

            auto* piano = new ZePianoKeyboard(&window, ZeString("Piano"), 0);
            piano->minimalClientSize = ZeSize{560, 70};
            (new ZeSideLayout(&window, 2))->AddControl(piano);
            uint8_t active[128] = {};
            for (int32_t note : {40, 45, 50, 55, 59, 64})
                active[note] = 1;
            piano->active = active;

            const auto pump = Pump(system);

            ASSERT_TRUE(ShowAndFocus(system, window, "DSP panels", pump));
            ASSERT_TRUE(WaitFor(
                pump, [&] { return piano->GetKeyRect(60).x2 >= piano->GetKeyRect(60).x1; }, 20000))
                << "the piano was not painted";
            EXPECT_TRUE(tuner->ShowsStrings());

            // A real click on middle C's lower part selects it.
            const ZePoint origin = window.GetScreenOrigin();
            const ZeRect key = piano->GetLowerRect(60);
            const ZePoint at{origin.x + piano->windowPosition.x + (key.x1 + key.x2) / 2,
                             origin.y + piano->windowPosition.y + (key.y1 + key.y2) / 2};
            ASSERT_TRUE(Xdotool("mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1"));
            EXPECT_TRUE(WaitFor(
                pump, [&] { return piano->GetSelectedKey() == 60; }, 20000))
                << "the click on the piano did not select middle C";
            // Move the pointer off the window so that no key is shown hovered.
            Xdotool("mousemove 790 590");
            EXPECT_TRUE(WaitFor(
                pump, [&] { return piano->GetHoverKey() == -1; }, 20000))
                << "the piano still shows a hovered key";

            ExpectStoredScreen(window, "dsp-panels-window.png", pump);
            piano->active = nullptr;
        });
}

TEST(ZeDspPanelsE2E, DeviceSettingsAndLevelDistributionWindowsOnScreen)
{
    RunOnScreen(
        [](ZeSdlWindowSystem& system, ZeVellumar& style)
        {
            const auto pump = Pump(system);
            ZeControl root{ZeControl::RootTag::Root, nullptr};

            // The device window on the two ALSA roles, from an empty settings element.
            ZeSoundCardDevice::ReleaseDeviceList();
            ZeSoundCardDevice::GetDeviceList().Add(ZeString("Default"));
            ZeSoundCardDevice::GetDeviceList().Add(ZeString("DirectSound"));
            {
                ZeXMLElement settings(ZeString("AudioDevice"));
                ZeAudioDeviceSettingsWindow devices(&root, &settings);
                devices.style = &style;
                devices.flags.autoSaveState = false;
                devices.flags.moveToScreenCenter = false;
                ASSERT_TRUE(ShowAndFocus(system, devices, "Audio device settings", pump));
                ExpectStoredScreen(devices, "audio-device-settings-window.png", pump);
                devices.CloseWindow();
            }
            ZeSoundCardDevice::ReleaseDeviceList();

            // The level-distribution window with an analysis of a bell of levels around -25 dB.
            ZeLevelDistribution primary;
            ZeLevelDistributionAnalyzer analyzer;
            analyzer.AddDistribution(&primary);
            std::vector<float> levels;
            for (int32_t i = 0; i < 4000; ++i)
                levels.push_back(static_cast<float>(-25.0 + 15.0 * std::sin(i * 0.013) * std::cos(i * 0.0071)));
            primary.Accumulate(levels.data(), static_cast<int32_t>(levels.size()));
            ZeLevelDistributionWindow distribution(&root, ZeString("LevelDistribution"), &analyzer);
            distribution.style = &style;
            distribution.flags.autoSaveState = false;
            distribution.flags.moveToScreenCenter = false;
            distribution.minimalClientSize = ZeSize{560, 320};
            ASSERT_TRUE(ShowAndFocus(system, distribution, "Level distribution", pump));
            ExpectStoredScreen(distribution, "level-distribution-screen.png", pump);
            distribution.CloseWindow();
        });
}

} // namespace
