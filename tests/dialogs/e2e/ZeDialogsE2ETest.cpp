// End-to-end test: a question box and a processing dialog on real windows (Xvfb when no display is
// set, software drawing), answered with keys and clicks made through XTest; each window's pixels are compared
// with the picture stored when it was checked by eye.
#include "controls/ZeButton.h"
#include "controls/ZeStandardControls.h"
#include "controls/ZeStatic.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/ZeProcessingDialog.h"
#include "drawing/ZeTimer.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeSdlVideo.h"
#include "style/ZeVellumar.h"
#include "tests/dialogs/e2e/ZeDialogsE2ESupport.h"
#include "tests/support/ZeTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace dialogse2e;

TEST(ZeDialogsE2E, AQuestionBoxIsAnsweredWithTheKeyboardAndTheMouse)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    RealScreen screen;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl owner(&root, ZeString("Owner"));
    screen.SetUpWindow(owner, "Owner");
    owner.minimalClientSize = {300, 200};
    screen.System().CreateNativeWindow(&owner);
    owner.ShowWindow();
    screen.Pump(300);

    // First "Yes" is recommended and focused: Return answers it (the never-again box stays clear).
    // Then a click on "No".
    std::unique_ptr<AnswerBox> later;
    bool clickNo = false;
    bool compared = false;
    ZeGetMessageDialogHooks().dialogShown = [&](ZeMessageDialog* box)
    {
        later = std::make_unique<AnswerBox>(box,
                                            [&, box](ZeControl&)
                                            {
                                                if (!compared)
                                                {
                                                    CompareWithStored(*box, "question-box.png");
                                                    compared = true;
                                                }
                                                return clickNo ? ClickAt(ZeE2EScreenCentre(*box->buttons[1]))
                                                               : std::string("key Return");
                                            });
    };
    bool never = true;
    EXPECT_TRUE(AskQuestionNeverAgain(&owner, Text("Overwrite the style \"Charcoal\"?"), never, true, ZeString()));
    EXPECT_FALSE(never);
    clickNo = true;
    EXPECT_FALSE(AskQuestion(&owner, Text("Overwrite the style \"Charcoal\"?"), true, ZeString()));
    EXPECT_TRUE(compared);
    later.reset();
}

TEST(ZeDialogsE2E, AProcessingDialogIsCancelledWithClicks)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    RealScreen screen;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl owner(&root, ZeString("Owner"));
    screen.SetUpWindow(owner);
    owner.minimalClientSize = {300, 200};
    screen.System().CreateNativeWindow(&owner);
    owner.ShowWindow();
    screen.Pump(300);

    int64_t (*savedClock)() = ZeProcessingDialog::s_secondsClock;
    ZeProcessingDialog::s_secondsClock = [] { return int64_t{5000}; };
    ZeProcessingDialog dialog(&owner, Text("Converting the style"), 0, 100, 0, true, 2, ZeString("Convert"));
    dialog.Show();
    dialog.SetText(Text("Page 1 of 4"), 1, true);
    dialog.SetProgress(25, 0, true);
    dialog.SetProgress(50, 1, true);
    screen.Pump(400);
    CompareWithStored(dialog, "processing-dialog.png");

    // The confirmation is answered "Yes" with a click once it is on screen.
    std::unique_ptr<AnswerBox> later;
    int32_t asked = 0;
    ZeGetMessageDialogHooks().dialogShown = [&](ZeMessageDialog* box)
    {
        ++asked;
        later = std::make_unique<AnswerBox>(box,
                                            [box](ZeControl&) { return ClickAt(ZeE2EScreenCentre(*box->buttons[0])); });
    };
    // Cancel is clicked again every 2.5 s until the question comes (on a loaded machine a click can come before the
    // dialog takes input).
    ZeTestInputLater(ClickAt(ZeE2EScreenCentre(*dialog.cancelButton)));
    auto nextCancelClick = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    bool cancelled = false;
    try
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            if (asked == 0 && std::chrono::steady_clock::now() > nextCancelClick)
            {
                ZeTestInputLater(ClickAt(ZeE2EScreenCentre(*dialog.cancelButton)));
                nextCancelClick += std::chrono::milliseconds(2500);
            }
            dialog.AdvanceProgress(0.01, 1, false);
            ZeGlobalEventQueue().Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    catch (const ZeException& e)
    {
        later.reset();
        cancelled = true;
        EXPECT_EQ(e.GetMessage(), ZeString("Processing has been cancelled."));
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(asked, 1);
    ZeProcessingDialog::s_secondsClock = savedClock;
}
} // namespace
