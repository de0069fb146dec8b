// Tests of the level-distribution window: its controls, Reset, Auto-compression with and without a
// valid analysis, and a painted window.
#include "graphs/panels/ZeLevelDistributionWindow.h"

#include "controls/ZeButton.h"
#include "dsp/loudness/ZeLevelDistribution.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::StyledScope;

// Levels spread around -25 dB (-40 .. -10 dB) as a bell.
void Analyse(ZeLevelDistribution& d)
{
    // The product of a sine and a cosine stays within -1 .. 1, which gives the limits -25 - 15 =
    // -40 and -25 + 15 = -10. No random numbers are used, so the counts and the picture are the
    // same on each run.
    std::vector<float> levels;
    for (int32_t i = 0; i < 4000; ++i)
        levels.push_back(static_cast<float>(-25.0 + 15.0 * std::sin(i * 0.013) * std::cos(i * 0.0071)));
    d.Accumulate(levels.data(), static_cast<int32_t>(levels.size()));
}

struct Fixture
{
    // The window is declared after the analyzer and the distributions, so it is destroyed before
    // them.
    StyledScope scope;
    ZeLevelDistribution primary, other;
    ZeLevelDistributionAnalyzer analyzer;
    std::unique_ptr<ZeLevelDistributionWindow> window;
    std::vector<ZeLevelCompression> fired;

    Fixture()
    {
        // Both distributions are added before the window is built, and the window then has two
        // views.
        analyzer.AddDistribution(&primary);
        analyzer.AddDistribution(&other);
        other.viewOpacity = 0.2;
        window = std::make_unique<ZeLevelDistributionWindow>(&scope.root, ZeString("LevelDistribution"), &analyzer);
        window->style = scope.style.get();
        window->flags.autoSaveState = false;
        analyzer.compression.AddHandler(&scope.root, [this](ZeLevelCompression& c) { fired.push_back(c); });
        // The recorded message boxes are shared between tests; any left by an earlier one would be
        // counted here.
        ZeTestMessageBoxes::Clear();
    }
    // The handler writes to fired, which is destroyed before the analyzer, so it is removed while
    // both still exist.
    ~Fixture() { analyzer.compression.RemoveHandlersOf(&scope.root); }

    /// The window at 360 x 300 with its native window, laid out and painted once.
    ZeBitmap* Show()
    {
        // The native window is made only once, so Show can be called again. The size is set before
        // the window is shown, and a frame is painted before the back buffer is read.
        if (!window->flags.hasNativeWindow)
            scope.system.CreateNativeWindow(window.get());
        window->minimalClientSize = ZeSize{360, 300};
        ZeTestShowWindow(scope.system, *window);
        scope.system.Frame(window.get());
        return scope.system.GetBackBuffer(window.get());
    }
};

TEST(ZeLevelDistributionWindow, ControlsAndResetAndAutoCompression)
{
    Fixture f;
    ZeLevelDistributionWindow& w = *f.window;
    for (const char* id : {"Analyze", "Reset", "AutoCompression", "RequestedRange"})
        EXPECT_NE(w.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    auto* analyze = dynamic_cast<ZeButton*>(w.FindControl(ZeString("Analyze")));
    ASSERT_NE(analyze, nullptr);
    EXPECT_EQ(w.views.size(), 2u);

    // Without a valid analysis: the error box, no compression.
    w.OnAutoCompression();
    // Take also empties the record, so the next call returns only the boxes shown since this one.
    std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You have to generate a proper analysis for this function to work.");
    EXPECT_TRUE(f.fired.empty());

    // Only the primary distribution is filled, and the compression is worked out from its curve
    // alone.
    Analyse(f.primary);
    double curve[ZeLevelDistribution::kCurveSize] = {};
    f.primary.ComputeCurve(curve);
    ASSERT_LE(curve[82], 0.0);
    f.analyzer.requestedRange = 10.0;
    w.OnAutoCompression();
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
    ASSERT_EQ(f.fired.size(), 1u);
    // The threshold is point 81 of the curve, and the ratio is the distance to point 82 divided by
    // the requested range. With points at -30 and -10 dB and a range of 10, the ratio would be 20
    // / 10 = 2.
    EXPECT_DOUBLE_EQ(f.fired[0].thresholdDb, curve[81]);
    EXPECT_DOUBLE_EQ(f.fired[0].ratio, (curve[82] - curve[81]) / 10.0);

    w.OnReset();
    EXPECT_EQ(f.primary.counts[55], 0);
}

// A headless script clicks the three buttons: Analyze switches the analysis on and off, Reset
// empties the distributions, Auto-compression without an analysis shows the error box.
TEST(ZeLevelDistributionWindow, ClickedButtonsRunTheirActions)
{
    Fixture f;
    ZeLevelDistributionWindow& w = *f.window;
    f.Show();
    w.ShowWindow();
    // The ASSERT in here leaves only the lambda, not the test: a missing button is reported and
    // the test goes on.
    const auto click = [&](const char* id)
    {
        ZeControl* button = w.FindControl(ZeString::FromUTF8(id));
        ASSERT_NE(button, nullptr);
        f.scope.system.PostClick(&w, graphstest::Centre(*button));
        f.scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
    };
    click("Analyze");
    EXPECT_TRUE(f.analyzer.enabled);
    click("Analyze");
    EXPECT_FALSE(f.analyzer.enabled);

    click("AutoCompression");
    std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You have to generate a proper analysis for this function to work.");
    EXPECT_TRUE(f.fired.empty());

    // Both distributions are filled, since Reset has to empty each one the analyzer knows.
    Analyse(f.primary);
    Analyse(f.other);
    // If this count were already 0, the check after Reset would prove nothing.
    ASSERT_GT(f.primary.counts[55], 0);
    click("Reset");
    EXPECT_EQ(f.primary.counts[55], 0);
    EXPECT_EQ(f.other.counts[55], 0);
}

TEST(ZeLevelDistributionWindow, PaintedWindowMatchesTheStoredPicture)
{
    Fixture f;
    // The levels are added before Show, because Show paints the frame that is compared.
    Analyse(f.primary);
    Analyse(f.other);
    ZeBitmap* shot = f.Show();
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "level-distribution-window.png");
}
} // namespace
