// The GPU settings dialog on a real screen: "Disabled" and "Close" clicked through XTest, "Enable" 0
// saved in "GPU.xml" and the restart message shown.
#include "ZeDialogsE2ESupport.h"
#include "controls/ZeButton.h"
#include "dialogs/ZeGPUSettingsDialog.h"
#include "gui/windowing/ZeWindows.h"

#include <fstream>
#include <sstream>

namespace
{
using namespace dialogse2e;

TEST(ZeGPUSettingsE2E, ChoosingDisabledSavesEnableZeroAndAsksForARestart)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    RealScreen screen;
    const std::string path = screen.home.Path() + "/GPU.xml";
    ZeWindows windows(ZeString::FromUTF8(path));
    // Software drawing on this screen; the dialog starts from "Enable" 1 once its window exists.
    ZeGetGlobalSettings().enable = 0;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl owner(&root, ZeString("Owner"));
    screen.SetUpWindow(owner);
    owner.minimalClientSize = {300, 200};
    screen.System().CreateNativeWindow(&owner);
    owner.ShowWindow();
    screen.Pump(300);

    std::unique_ptr<Later> later;
    std::unique_ptr<AnswerBox> choose;
    std::unique_ptr<AnswerBox> answer;
    std::string shown;
    bool clicked = false;
    // "Disabled" and "Close" are clicked once the dialog is on screen, and again while it has not
    // asked its question yet.
    later = std::make_unique<Later>(
        [&]
        {
            // The dialog registered itself with the GUI manager when it was placed.
            ZeGPUSettingsWindow* dialog = nullptr;
            for (ZeControl* w : windows.GetWindows())
                if (auto* gpu = dynamic_cast<ZeGPUSettingsWindow*>(w))
                    dialog = gpu;
            if (dialog == nullptr)
            {
                later->Start(200);
                return;
            }
            ZeGetGlobalSettings().enable = 1;
            clicked = true;
            choose = std::make_unique<AnswerBox>(
                dialog,
                [dialog](ZeControl&)
                {
                    return ClickAt(ZeE2EScreenCentre(*dialog->GetModeBox(0))) + " sleep 0.5 " +
                           ClickAt(ZeE2EScreenCentre(*dialog->closeButton));
                },
                10, [&] { return shown.empty(); });
        });
    later->Start(800);
    ZeGetMessageDialogHooks().dialogShown = [&](ZeMessageDialog* box)
    {
        shown = box->info != nullptr ? box->info->GetContentHandle()->GetText().ToUTF8() : std::string();
        answer = std::make_unique<AnswerBox>(box, [box](ZeControl&)
                                             { return ClickAt(ZeE2EScreenCentre(*box->buttons[0])); });
    };
    EXPECT_TRUE(ShowGPUSettingsDialog(&owner));
    EXPECT_TRUE(clicked);
    EXPECT_EQ(ZeGetGlobalSettings().enable, 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Enable=\"0\""), std::string::npos) << text.str();
    EXPECT_EQ(shown, "GPU acceleration has been disabled. Please restart your host. Please note that "
                     "non-accelerated graphics will require much more CPU power and will probably look slightly "
                     "different.");
    later.reset();
    choose.reset();
    answer.reset();
}
} // namespace
