// Tests of the processing dialog driven by an operation loop: bar shares and weights, clamping and
// repaint throttles, the time estimate, and a cancel confirmed in the middle of the loop.
#include "dialogs/ZeProcessingDialog.h"

#include "controls/ZeButton.h"
#include "controls/ZeProgressBar.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "dialogs/ZeMessageDialog.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
using controlstest::StyledScope;

int64_t g_seconds = 1000;
int64_t FakeSeconds()
{
    return g_seconds;
}

// Replaces the dialog's seconds clock for the scope.
struct FakeClock
{
    int64_t (*saved)() = ZeProcessingDialog::s_secondsClock;
    FakeClock()
    {
        g_seconds = 1000;
        ZeProcessingDialog::s_secondsClock = &FakeSeconds;
    }
    ~FakeClock() { ZeProcessingDialog::s_secondsClock = saved; }
};

ZeContentPtr ProcessingDialogText(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}

ZePoint CenterOf(const ZeControl& c)
{
    return ZePoint{c.windowPosition.x + c.size.width / 2, c.windowPosition.y + c.size.height / 2};
}
} // namespace

TEST(ZeProcessingDialogTest, BarsShareTheirProgressAndTheEstimateFollows)
{
    StyledScope scope;
    FakeClock clock;
    auto owner = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(owner.get());
    ZeProcessingDialog dialog(owner.get(), ProcessingDialogText("Loading"), 0, 10, 0, true, 2, ZeString());
    dialog.Show();
    EXPECT_EQ(dialog.GetCaption(), ZeString("Wait please..."));
    EXPECT_EQ(dialog.captionType, 0);
    EXPECT_TRUE(dialog.bars[1]->flags.visible);
    EXPECT_FALSE(dialog.bars[2]->flags.visible);
    // The statistics pane is a plain grouping: no frame of its own, the pointer passes through it.
    EXPECT_EQ(dialog.statisticsContainer->controlType, 0);
    EXPECT_TRUE(dialog.statisticsContainer->flags.mouseTransparent);

    // With two bars, bar 0 at 2 of 10 and bar 1 at half its range, bar 0 shows 2.5.
    dialog.SetProgress(2, 0, true);
    dialog.SetProgress(5, 1, true);
    EXPECT_DOUBLE_EQ(dialog.bars[0]->value, 2.5);
    EXPECT_DOUBLE_EQ(dialog.GetProgress(0), 2.0);
    // Advancing past the maximum pins the bar; moving bar 0 resets the finer bar.
    dialog.AdvanceProgress(100, 0, true);
    EXPECT_DOUBLE_EQ(dialog.GetProgress(0), 10.0);
    EXPECT_DOUBLE_EQ(dialog.GetProgress(1), 0.0);

    // Before any progress the estimate is empty after the colon and space.
    dialog.SetProgress(0, 0, true);
    g_seconds += 5;
    dialog.UpdateTimeEstimate();
    EXPECT_EQ(dialog.statistics->GetContentHandle()->GetText(),
              ZeString("Elapsed: 0 min, 5 sec\nEstimated: \nRemaining: "));
    // 90 seconds at 25 %: 1 min, 30 sec elapsed, 6 min estimated, 4 min, 30 sec remaining.
    g_seconds = dialog.startTime + 90;
    dialog.SetProgress(2.5, 0, true);
    EXPECT_EQ(dialog.statistics->GetContentHandle()->GetText(),
              ZeString("Elapsed: 1 min, 30 sec\nEstimated: 6 min, 0 sec\nRemaining: 4 min, 30 sec"));
    // Setting bar 0 back to its minimum restarts the clock.
    dialog.SetProgress(0, 0, true);
    EXPECT_EQ(dialog.startTime, g_seconds);

    // Bar count clamps to 1..4.
    dialog.SetBarCount(0);
    EXPECT_EQ(dialog.barCount, 1);
    dialog.SetBarCount(9);
    EXPECT_EQ(dialog.barCount, 4);
}

TEST(ZeProcessingDialogTest, RepaintsAreThrottledUnlessForced)
{
    StyledScope scope;
    FakeClock clock;
    auto owner = scope.MakeWindow("Owner");
    ZeProcessingDialog dialog(owner.get(), ProcessingDialogText("Loading"), 0, 100, 0, false, 1, ZeString("Job"));
    dialog.Show();
    EXPECT_EQ(dialog.captionType, 2);
    EXPECT_FALSE(dialog.cancelButton->flags.visible);
    ZeProgressBar& bar = *dialog.bars[0];
    scope.system.clockMs = 10000;
    dialog.SetProgress(1, 0, true);
    const int32_t forced = bar.repaintCount;
    scope.system.clockMs += 50;
    dialog.SetProgress(2, 0, false);
    EXPECT_EQ(bar.repaintCount, forced) << "an unforced update within 100 ms does not repaint";
    dialog.SetProgress(2, 0, true);
    EXPECT_EQ(bar.repaintCount, forced) << "the same value again changes nothing";
    dialog.SetProgress(3, 0, true);
    EXPECT_EQ(bar.repaintCount, forced + 1);
    scope.system.clockMs += 100;
    dialog.SetProgress(4, 0, false);
    EXPECT_EQ(bar.repaintCount, forced + 2);
}

TEST(ZeProcessingDialogTest, CancelConfirmedMidwayStopsTheOperation)
{
    StyledScope scope;
    FakeClock clock;
    auto owner = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(owner.get());
    ZeProcessingDialog dialog(owner.get(), ProcessingDialogText("Converting"), 0, 20, 0, true, 1, ZeString("Convert"));
    dialog.Show();

    int32_t asked = 0;
    bool answerYes = false;
    ZeMessageBox::SetHook(nullptr);
    ZeMessageBox::SetQuestionHook(nullptr);
    ZeGetMessageDialogHooks().dialogShown = [&](ZeMessageDialog* box)
    {
        ++asked;
        EXPECT_EQ(box->info->GetContentHandle()->GetText(),
                  ZeString("Are you sure that you want to cancel the operation?"));
        EXPECT_EQ(box->focusedControl, box->buttons[1]) << "\"No\" is recommended";
        scope.system.PostClick(box, CenterOf(*box->buttons[answerYes ? 0 : 1]));
    };

    int32_t done = 0;
    try
    {
        for (int32_t item = 0; item < 20; ++item)
        {
            if (item == 5 || item == 8)
            {
                // The user clicks "Cancel"; the click reaches the dialog in the next update, and its
                // handler runs at the frame tick. The first time "No", the second time "Yes".
                answerYes = item == 8;
                scope.system.PostClick(&dialog, CenterOf(*dialog.cancelButton));
            }
            dialog.AdvanceProgress(1, 0, true);
            ZeGlobalEventQueue().Run();
            ++done;
        }
        FAIL() << "the operation was not cancelled";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Processing has been cancelled."));
    }
    ZeGetMessageDialogHooks().dialogShown = nullptr;
    ZeTestMessageBoxes::Install();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(done, 9);
    EXPECT_TRUE(dialog.IsCancelRequested());
    // Every later update throws as well.
    EXPECT_THROW(dialog.SetText(ProcessingDialogText("More"), 0, true), ZeException);
}

// While the operation runs, only the dialog takes input: a click into a window that the dialog does
// not own (nothing modal blocks it) is dropped by the dialog's text updates, and reaches that window
// again once the operation is over.
TEST(ZeProcessingDialogTest, UpdatesDropClicksMeantForOtherWindows)
{
    StyledScope scope;
    FakeClock clock;
    auto owner = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(owner.get());
    auto other = scope.MakeWindow("Other");
    scope.system.CreateNativeWindow(other.get());
    other->minimalClientSize = {80, 40};
    other->ShowWindow();
    int32_t presses = 0;
    other->MessageEvent.AddHandler(other.get(),
                                   [&presses](ZeControlEventArgs& args)
                                   {
                                       if (args.code == ZeControlMessage::LeftDown)
                                           ++presses;
                                   });
    ZeProcessingDialog dialog(owner.get(), ProcessingDialogText("Converting"), 0, 4, 0, true, 1, ZeString("Convert"));
    dialog.Show();
    while (scope.system.ProcessMessages() > 0)
    {
    }

    for (int32_t item = 0; item < 4; ++item)
    {
        scope.system.PostMouse(other.get(), WM_LBUTTONDOWN, ZePoint{10, 10}, kModifierLeftButton);
        scope.system.PostMouse(other.get(), WM_LBUTTONUP, ZePoint{10, 10});
        dialog.SetText(ProcessingDialogText("Item"), 0, true);
    }
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(ZeControl::s_inputWindow, nullptr) << "the updates leave no window taking all input";

    dialog.HideWindow();
    scope.system.ActivateNativeWindow(other.get());
    scope.system.PostMouse(other.get(), WM_LBUTTONDOWN, ZePoint{10, 10}, kModifierLeftButton);
    while (scope.system.ProcessMessages() > 0)
    {
    }
    EXPECT_EQ(presses, 1);
}

TEST(ZeProcessingDialogTest, WorkRunBesideKeepsTheGUIThreadProcessingAndItsFailureComesBack)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(owner.get());
    ZeProcessingDialog dialog(owner.get(), ProcessingDialogText("Sending"), 0, 1, 0, false, 1, ZeString());
    dialog.Show();
    while (scope.system.ProcessMessages() > 0)
    {
    }

    // The work posts a message and waits for the GUI thread to take it: only a GUI thread that
    // keeps processing while the work runs lets it see the queue empty.
    ZeMessageQueue& queue = scope.system.GetQueue();
    const std::thread::id gui = std::this_thread::get_id();
    bool besideTheGUIThread = false;
    bool taken = false;
    dialog.RunBeside(
        [&]
        {
            besideTheGUIThread = std::this_thread::get_id() != gui;
            queue.Post(0, 0);
            for (int32_t waited = 0; waited < 5000 && !taken; waited += 5)
            {
                taken = queue.GetPostedCount() == 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    EXPECT_TRUE(besideTheGUIThread);
    EXPECT_TRUE(taken) << "the GUI thread processed nothing while the work ran";

    try
    {
        dialog.RunBeside([] { throw ZeException("", "The server did not answer."); });
        FAIL() << "the work's failure was lost";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("The server did not answer."));
    }
}
