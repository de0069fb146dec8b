// End-to-end tests on real windows (Xvfb when no display is set, software drawing): a window of our
// own layout holding a tuner fed by a synthetic guitar chord, a piano keyboard and a vectorscope fed
// by the chord in stereo, where xdotool clicks a piano key once the window is mapped and focused;
// and the audio device settings and level-distribution windows. Each window as the screen shows it
// is compared with its stored picture.
#include "audio/devices/ZeSoundCardDevice.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "dsp/loudness/ZeLevelDistribution.h"
#include "graphs/analysis/ZeVectorscope.h"
#include "graphs/panels/ZeAudioDeviceSettingsWindow.h"
#include "graphs/panels/ZeLevelDistributionWindow.h"
#include "graphs/special/ZeSpecialControls.h"
#include "graphs/tuner/ZePianoKeyboard.h"
#include "graphs/tuner/ZePolyTuningDetector.h"
#include "graphs/tuner/ZeTuningDisplay.h"
#include "graphs/tuner/ZeTuningPitchDetector.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeE2EScreen.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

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

// Shows the window at (20, 20), waits until xdotool sees it on the screen and it has the focus.
bool ShowAndFocus(ZeE2EScreen& screen, ZeControl& window, const char* caption)
{
    return screen.ShowAndFocus(window, caption);
}

// The window as the screen shows it against the stored picture of that name.
void ExpectStoredScreen(ZeE2EScreen& screen, ZeControl& window, const std::string& name)
{
    ZeE2EExpectWindowMatchesStored(window, name, std::string(ZE_TEST_DATA_DIR) + "/graphs/" + name, screen.Pumper());
}

// Runs the body on the real screen with the registered special controls; skips without Xvfb or
// xdotool.
void RunOnScreen(const std::function<void(ZeE2EScreen&)>& body)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    try
    {
        ZeE2EScreen screen(&ZeRegisterSpecialControls);
        body(screen);
    }
    catch (const ZeException& e)
    {
        ADD_FAILURE() << "exception: " << e.GetMessage().ToUTF8();
    }
}

TEST(ZeDspPanelsE2E, TunerPianoAndVectorscopeShowAChordAndAClickedKey)
{
    RunOnScreen(
        [](ZeE2EScreen& screen)
        {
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
            screen.SetUpWindow(window, "DSP panels");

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

            ASSERT_TRUE(ShowAndFocus(screen, window, "DSP panels"));
            ASSERT_TRUE(screen.WaitFor([&] { return piano->GetKeyRect(60).x2 >= piano->GetKeyRect(60).x1; }, 20000))
                << "the piano was not painted";
            EXPECT_TRUE(tuner->ShowsStrings());

            // A real click on middle C's lower part selects it.
            const ZePoint origin = window.GetScreenOrigin();
            const ZeRect key = piano->GetLowerRect(60);
            const ZePoint at{origin.x + piano->windowPosition.x + (key.x1 + key.x2) / 2,
                             origin.y + piano->windowPosition.y + (key.y1 + key.y2) / 2};
            ASSERT_TRUE(ZeE2EXdotool("mousemove --sync " + ZeE2EAt(at) + " click 1"));
            EXPECT_TRUE(screen.WaitFor([&] { return piano->GetSelectedKey() == 60; }, 20000))
                << "the click on the piano did not select middle C";
            // Move the pointer off the window so that no key is shown hovered.
            ZeE2EXdotool("mousemove 790 590");
            EXPECT_TRUE(screen.WaitFor([&] { return piano->GetHoverKey() == -1; }, 20000))
                << "the piano still shows a hovered key";

            ExpectStoredScreen(screen, window, "dsp-panels-window.png");
            piano->active = nullptr;
        });
}

TEST(ZeDspPanelsE2E, DeviceSettingsAndLevelDistributionWindowsOnScreen)
{
    RunOnScreen(
        [](ZeE2EScreen& screen)
        {
            ZeControl root{ZeControl::RootTag::Root, nullptr};

            // The device window on the two ALSA roles, from an empty settings element.
            ZeSoundCardDevice::ReleaseDeviceList();
            ZeSoundCardDevice::GetDeviceList().Add(ZeString("Default"));
            ZeSoundCardDevice::GetDeviceList().Add(ZeString("DirectSound"));
            {
                ZeXMLElement settings(ZeString("AudioDevice"));
                ZeAudioDeviceSettingsWindow devices(&root, &settings);
                devices.style = &screen.Style();
                devices.flags.autoSaveState = false;
                devices.flags.moveToScreenCenter = false;
                ASSERT_TRUE(ShowAndFocus(screen, devices, "Audio device settings"));
                ExpectStoredScreen(screen, devices, "audio-device-settings-window.png");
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
            distribution.style = &screen.Style();
            distribution.flags.autoSaveState = false;
            distribution.flags.moveToScreenCenter = false;
            distribution.minimalClientSize = ZeSize{560, 320};
            ASSERT_TRUE(ShowAndFocus(screen, distribution, "Level distribution"));
            ExpectStoredScreen(screen, distribution, "level-distribution-screen.png");
            distribution.CloseWindow();
        });
}

} // namespace
