// End-to-end test: a real window (Xvfb when no display is set, software drawing) laid out with a
// meters panel fed by a test signal, an audio graph editor on a seeded recording and a histogram
// view on a test image; a click made through XTest pauses the meters, and the window as the screen
// shows it is compared with the stored picture.
#include "audio/buffer/ZeSampleBuffer.h"
#include "controls/ZeButton.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "graphics/ZeBitmap.h"
#include "graphs/audio/ZeAudioGraphEditor.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "graphs/meters/ZeMeters.h"
#include "graphs/special/ZeImageHistogramView.h"
#include "graphs/special/ZeSpecialControls.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "tests/graphs/ZeMetersTestSupport.h"
#include "tests/support/ZeE2EScreen.h"
#include "tests/support/ZeTestInput.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
TEST(ZeAudioViewsE2E, TheWindowShowsMetersRecordingAndHistogramsAndPausesOnClick)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    {
        ZeE2EScreen screen(&ZeRegisterSpecialControls);
        ZeSdlWindowSystem& system = screen.System();
        try
        {
            ZeControl root{ZeControl::RootTag::Root, nullptr};
            ZeControl window(&root, ZeString("AudioViews"));
            screen.SetUpWindow(window, "Audio views");
            auto* line = new ZeLineLayout(&window, 0);

            // The meters panel, fed with a test signal.
            auto* metersHost = new ZePanel(&window, ZeString("MetersHost"), false);
            metersHost->minimalClientSize = ZeSize{220, 240};
            line->AddControl(metersHost);
            ZeMeters meters;
            meters.Build(metersHost, 1);
            meters.SetTimeResolution(2, 48000.0);
            auto* source = new meterstest::PeakRmsSource(2);
            meters.AddSource(source);
            auto* display = new ZeChannelMeterSettings(ZeString("Input level"));
            display->source = source;
            meters.AddMeter(display);
            meters.FinishBuild();

            // The audio graph editor on a seeded recording.
            auto* editor = new ZeAudioGraphEditor(&window, ZeString("Recording"), nullptr, false);
            editor->minimalClientSize = ZeSize{260, 240};
            line->AddControl(editor);
            ZeSampleBuffer recording;
            recording.SetFormat(1, 8000.0, 8000, true);
            uint32_t seed = 7;
            for (int32_t i = 0; i < recording.GetLength(); ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                recording.GetChannel(0)[i] = static_cast<float>(0.7 * std::exp(-3.0 * i / 8000.0) * std::sin(i * 0.2) +
                                                                ((seed >> 9) / double(1 << 23) - 0.5) * 0.02);
            }
            editor->SetData(&recording, ZeBitmapHolder(), true);

            // The histogram view on a test image.
            auto* view = new ZeImageHistogramView(&window, ZeString("Image"), true);
            view->minimalClientSize = ZeSize{180, 240};
            line->AddControl(view);
            ZeBitmap image(96, 64);
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t xx = 0; xx < 96; ++xx)
                    image.GetRow(y)[xx] =
                        0xFF000000u | uint32_t(xx * 255 / 95) << 16 | uint32_t(y * 4) << 8 | uint32_t((xx + y) & 0xFF);

            system.CreateNativeWindow(&window);
            window.ShowWindow();
            window.MoveWindowTo(ZePoint{20, 20});
            const auto pump = screen.Pumper();
            pump(400);
            view->SetImage(&image);
            std::vector<float> left(4800), right(4800);
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = static_cast<float>(0.5 * std::sin(0.05 * double(i)));
                right[i] = static_cast<float>(0.2 * std::sin(0.03 * double(i)));
            }
            const float* inputs[2] = {left.data(), right.data()};
            meters.UpdateDisplay();
            EXPECT_TRUE(meters.IsMeterFed(*display));
            if (meters.IsMeterFed(*display))
                source->Feed(inputs, 4800, 2);
            meters.UpdateDisplay();
            pump(200);

            // A real click on "Freeze" pauses the panel: nothing is fed any more.
            ZeControl* freeze = window.FindControl(ZeString("Freeze"));
            ASSERT_NE(freeze, nullptr);
            ASSERT_TRUE(ZeTestInput("mousemove " + ZeE2EAt(ZeE2EScreenCentre(*freeze)) + " click 1"));
            pump(500);
            EXPECT_TRUE(meters.freeze);
            EXPECT_FALSE(meters.IsMeterFed(*display));

            ZeE2EExpectWindowMatchesStored(window, "audio-views-window.png",
                                           std::string(ZE_TEST_DATA_DIR) + "/graphs/audio-views-window.png", pump);
            meters.DestroyGUI();
            editor->SetData(nullptr, ZeBitmapHolder(), true);
        }
        catch (const ZeException& e)
        {
            ADD_FAILURE() << "exception: " << e.GetMessage().ToUTF8();
        }
    }
}
} // namespace
