// Tests of the progress bar: the percentage text, fractions, the repaint throttle and updates from
// a worker thread that never pump messages there.
#include "controls/ZeProgressBar.h"

#include "ZeControlsTestSupport.h"
#include "gui/layouts/ZeLayout.h"
#include "platform/ZeMessageQueue.h"

#include <gtest/gtest.h>
#include <thread>

using controlstest::StyledScope;

TEST(ZeProgressBarTest, PercentageAndFraction)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Bars");
    ZeProgressBar bar(window.get(), ZeString("bar"), 10, 20);
    struct Case
    {
        const char* name;
        double minimum, maximum, value;
        int64_t percent;
        double fraction;
    };
    const Case cases[] = {
        {"start", 10, 20, 10, 0, 0.0},
        {"middle rounds", 0, 3, 2, 67, 2.0 / 3.0},
        {"below the minimum", 0, 100, -20, -20, -0.2},
        {"above the maximum", 0, 100, 150, 150, 1.5},
        {"empty range", 5, 5, 7, 100, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bar.minimum = c.minimum;
        bar.maximum = c.maximum;
        bar.value = c.value;
        EXPECT_EQ(bar.GetPercent(), c.percent);
        EXPECT_DOUBLE_EQ(bar.GetFraction(), c.fraction);
    }
    EXPECT_EQ(bar.controlType, 21);
    EXPECT_FALSE(bar.flags.tabStop);
    EXPECT_EQ(bar.GetResizeFlags(), 1);
}

TEST(ZeProgressBarTest, RepaintsAtMostEvery100MsUnlessForcedAndNeverPumpsOffTheGuiThread)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Bars");
    auto* layout = new ZeSideLayout(window.get(), 2);
    auto* bar = new ZeProgressBar(window.get(), ZeString("bar"), 0, 100);
    layout->AddControl(bar);
    scope.system.CreateNativeWindow(window.get());
    window->LayoutWindow();
    scope.system.clockMs = 5000;
    bar->SetValue(1, true);
    const int32_t base = bar->repaintCount;
    bar->SetValue(1 + 1e-12, true);
    EXPECT_EQ(bar->repaintCount, base) << "a change under 1e-10 does nothing";
    scope.system.clockMs += 40;
    bar->SetValue(2, false);
    EXPECT_EQ(bar->repaintCount, base);
    bar->SetValue(3, true);
    EXPECT_EQ(bar->repaintCount, base + 1);
    scope.system.clockMs += 100;
    EXPECT_DOUBLE_EQ(bar->AddValue(1, false), 4.0);
    EXPECT_EQ(bar->repaintCount, base + 2);
    // A clock that went back by 100 ms or more counts as time passed, too.
    scope.system.clockMs -= 300;
    bar->SetValue(5, false);
    EXPECT_EQ(bar->repaintCount, base + 3);

    // From a worker: the value and the dirty mark arrive, messages wait for the GUI thread.
    scope.system.PostKey(window.get(), 65);
    std::thread worker([bar] { bar->SetValue(50, true); });
    worker.join();
    EXPECT_DOUBLE_EQ(bar->value, 50.0);
    EXPECT_EQ(bar->repaintCount, base + 4);
    EXPECT_GT(scope.system.GetQueue().GetPostedCount(), 0) << "the worker pumped the GUI thread's messages";
    scope.system.ProcessMessages();
}

TEST(ZeProgressBarTest, HasHelpOfItsOwnWithoutAHelpText)
{
    // The bar's help names the control and says what it shows, so a captioned bar keeps its Help
    // button though nobody gave it a text.
    StyledScope scope;
    auto window = scope.MakeWindow("Bars");
    ZeProgressBar bar(window.get(), ZeString("bar"), 0, 100);
    ASSERT_TRUE(bar.help.IsEmpty());
    EXPECT_TRUE(bar.HasHelp(true));
    EXPECT_TRUE(bar.UpdateHelpButton());
    EXPECT_NE(bar.captionButtonSet & 8, 0);
}
