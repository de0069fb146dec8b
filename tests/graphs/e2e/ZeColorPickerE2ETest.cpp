// End-to-end test: a real window (Xvfb when no display is set, software drawing) with a colour
// button; a click made through XTest opens the colour picker, typed keys put a hex value into it,
// Ok is pressed, and the button then holds and shows the colour.
#include "controls/ZeColorSelectButton.h"
#include "controls/edit/ZeEdit.h"
#include "core/ZeEvent.h"
#include "graphs/special/ZeColorEditor.h"
#include "graphs/special/ZeSpecialControls.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeSdlVideo.h"
#include "tests/support/ZeE2EScreen.h"
#include "tests/support/ZeTestInput.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Runs while the picker's modal loop runs: input on a thread of its own types the value into
// the focused hex box, presses Enter and clicks Ok; Escape after a while ends a picker left open.
int g_pickerRuns = 0;

void DrivePicker(ZeColorEditor& editor)
{
    ++g_pickerRuns;
    editor.flags.moveToScreenCenter = false;
    editor.ShowWindow();
    editor.MoveWindowTo(ZePoint{60, 60});
    ZeButton* ok = nullptr;
    for (ZeControl* child : editor.children)
        if (auto* b = dynamic_cast<ZeButton*>(child); b && b->modalValue == 1)
            ok = b;
    if (!ok)
        return;
    // The hex box takes the keys, its text selected so that typing replaces it.
    editor.hexEdit->SetFocus();
    editor.hexEdit->SetText(ZeString());
    ZeTestInputLater("sleep 1 mousemove " + ZeE2EAt(ZeE2EScreenCentre(*editor.hexEdit)) +
                     " click 1 sleep 0.3 type ff0000 key Return sleep 0.5 mousemove " +
                     ZeE2EAt(ZeE2EScreenCentre(*ok)) + " click 1 sleep 8 key Escape");
}

TEST(ZeColorPickerE2E, TheButtonOpensThePickerAndTakesTheTypedColourOnOk)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    const ZeColorPickerOpenedHook previousHook = ZeSetColorPickerOpenedHook(&DrivePicker);
    {
        ZeE2EScreen screen(&ZeRegisterSpecialControls);
        ZeSdlWindowSystem& system = screen.System();
        {
            ZeControl root{ZeControl::RootTag::Root, nullptr};
            ZeControl window(&root, ZeString("Colours"));
            screen.SetUpWindow(window, "Colours");
            ZeColor bound = ZeColor::FromRGBA(255, 255, 255, 255);
            auto* button = ZeColorSelectButton::ZeColorSelectButton_Bound(&window, ZeString("Tint"), &bound);
            button->minimalClientSize = ZeSize{80, 40};
            window.SetOverlayControl(button);
            system.CreateNativeWindow(&window);
            window.ShowWindow();
            window.MoveWindowTo(ZePoint{400, 300});
            const auto pump = screen.Pumper();
            pump(400);
            // The program's frame tick runs the posted events inside modal loops too; here every
            // fetch of the message queue does.
            ZeMessageQueue& queue = system.GetQueue();
            const std::function<void()> feeder = queue.feeder;
            queue.feeder = [feeder]()
            {
                if (feeder)
                    feeder();
                ZeGlobalEventQueue().Run();
            };
            const ZePoint centre = ZeE2EScreenCentre(*button);
            ASSERT_TRUE(ZeTestInput("mousemove " + ZeE2EAt(centre) + " click 1"));
            pump(1500);
            EXPECT_EQ(g_pickerRuns, 1);
            EXPECT_EQ(bound, ZeColor::FromRGBA(255, 0, 0, 255));

            window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
            window.FlushNativeDirtyRect();
            pump(300);
            uint32_t pixel = 0;
            ASSERT_TRUE(ZeSdlVideo::ReadScreen(centre.x, centre.y, 1, 1, &pixel));
            const ZeColor shown = ZeColor::FromUInt32(pixel | 0xFF000000u);
            EXPECT_GT(shown.r, 150);
            EXPECT_LT(shown.g, 60);
            EXPECT_LT(shown.b, 60);
            queue.feeder = feeder;
        }
    }
    ZeSetColorPickerOpenedHook(previousHook);
}
} // namespace
