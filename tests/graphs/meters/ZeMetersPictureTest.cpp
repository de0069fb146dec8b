// Pictures of the level bars, the meters panel and the time graph compared with stored ones.
#include "controls/panels/ZePanel.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/meters/ZeLevelBar.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "graphs/meters/ZeMeters.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/graphs/ZeMetersTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::StyledScope;
using meterstest::PeakRmsSource;

// One bar is dressed anew for each sample, painted alone, and its pixels are copied onto a common
// sheet, so a single stored picture covers wide and tall bars, several steps and both kinds of
// zone.
TEST(ZeMetersPicture, LevelBarsMatchTheStoredPicture)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Bars"));
    ZeLevelBar bar(window.get(), ZeString("Bar"));
    ZeLevelBar::TwoColourZone level;
    level.boundStart = ZeValueRef<double>(0.0);
    ZeLevelBar::TwoColourZone peak;
    ZeLevelBar::ThreeColourZone three;
    three.colorB = {3, {}};
    three.boundStart = ZeValueRef<double>(0.0);
    struct Sample
    {
        int32_t x, y, width, height, step;
        bool threeColours;
        double level, peak;
    } samples[] = {
        {4, 4, 120, 10, 1, false, 0.7, 0.8},   {4, 18, 120, 10, 2, false, 0.95, 0.97},
        {4, 32, 120, 10, 5, false, 0.4, 0.6},  {4, 46, 120, 10, 1, true, 0.9, 0.92},
        {130, 4, 10, 52, 1, false, 0.6, 0.75}, {146, 4, 10, 52, 4, false, 0.92, 0.95},
        {162, 4, 10, 52, 6, true, 0.8, 0.85},
    };
    ZeBitmap sheet(180, 60);
    sheet.Fill(ZeColor::FromRGBA(32, 32, 40, 255));
    for (const Sample& s : samples)
    {
        // The zone objects are reused from sample to sample, so the list is emptied first;
        // otherwise a bar would also paint what the sample before it had added.
        bar.zones.Clear();
        bar.step = s.step;
        if (s.threeColours)
        {
            three.boundEnd = ZeValueRef<double>(s.level);
            bar.zones.Add(&three);
        }
        else
        {
            // The samples lie on both sides of the split at 8/9, about 0.889: a level of 0.7 stays
            // below it and one of 0.95 passes it.
            level.split = 8.0 / 9.0;
            level.boundEnd = ZeValueRef<double>(s.level);
            peak.split = 8.0 / 9.0;
            peak.boundStart = ZeValueRef<double>(s.peak);
            // The peak is a thin marker, a zone only 1e-5 long: a peak of 0.8 covers 0.8 to
            // 0.80001.
            peak.boundEnd = ZeValueRef<double>(s.peak + 1e-5);
            bar.zones.Add(&level);
            bar.zones.Add(&peak);
        }
        ZeBitmap shot = controlstest::PaintAlone(bar, ZeSize{s.width, s.height}, ZeColor::FromRGBA(32, 32, 40, 255));
        // The copy checks no bounds, so each sample rectangle must fit the 180 by 60 sheet. The
        // outermost ones end at x = 172 and y = 56.
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x)
                sheet.GetRow(s.y + y)[s.x + x] = shot.GetRow(y)[x];
    }
    graphstest::ExpectStoredPicture(sheet, "level-bars.png");
}

// A panel of a stereo and a mono level display fed with a test signal.
struct FedPanel
{
    std::unique_ptr<ZeControl> window;
    ZeMeters meters;

    explicit FedPanel(StyledScope& scope, bool timeGraph)
        : window(scope.MakeWindow("Plugin"))
    {
        window->minimalClientSize = ZeSize{320, 200};
        auto* host = new ZePanel(window.get(), ZeString("MetersHost"), false);
        window->SetOverlayControl(host);
        meters.SetMode(timeGraph);
        meters.Build(host, 1);
        auto* stereo = new PeakRmsSource(2);
        meters.AddSource(stereo);
        auto* display = new ZeChannelMeterSettings(ZeString("Input level"));
        display->source = stereo;
        meters.AddMeter(display);
        auto* mono = new PeakRmsSource(1);
        meters.AddSource(mono);
        auto* monoDisplay = new ZeChannelMeterSettings(ZeString("Side"));
        monoDisplay->source = mono;
        meters.AddMeter(monoDisplay);
        meters.SetTimeResolution(2, 48000.0);
        meters.guideValues[0] = 0.75;
        meters.FinishBuild();
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);

        // 480 samples are 10 ms at 48 kHz. The three sines have different amplitudes, 0.5, 0.2 and
        // 0.05, so left, right and side can be told apart in the picture.
        std::vector<float> left(480), right(480), side(480);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = static_cast<float>(0.5 * std::sin(0.05 * double(i)));
            right[i] = static_cast<float>(0.2 * std::sin(0.03 * double(i)));
            side[i] = static_cast<float>(0.05 * std::sin(0.07 * double(i)));
        }
        const float* inputs[2] = {left.data(), right.data()};
        stereo->Feed(inputs, 480, 2);
        const float* sideInputs[1] = {side.data()};
        mono->Feed(sideInputs, 480, 1);
        // The feeds only reach the sources; this update carries their values into the displays, so
        // it has to come after both feeds and before the frame that the tests compare.
        meters.UpdateDisplay();
    }
    // Takes the panel's controls down while the window they live in still exists; the members are
    // destroyed only after this body has run.
    ~FedPanel() { meters.DestroyGUI(); }
};

TEST(ZeMetersPicture, MetersPanelMatchesTheStoredPicture)
{
    StyledScope scope;
    FedPanel panel(scope, false);
    scope.system.Frame(panel.window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(panel.window.get());
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "meters-panel.png");
}

TEST(ZeMetersPicture, TimeGraphMatchesTheStoredPicture)
{
    StyledScope scope;
    FedPanel panel(scope, true);
    // Set before the frame, since the frame paints the picture that is compared.
    panel.meters.position = 40;
    scope.system.Frame(panel.window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(panel.window.get());
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "time-graph.png");
}
} // namespace
