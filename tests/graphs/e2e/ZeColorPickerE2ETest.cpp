// End-to-end test: a real window (Xvfb when no display is set, software drawing) with a colour
// button; a click made through XTest opens the colour picker, typed keys put a hex value into it,
// Ok is pressed, and the button then holds and shows the colour.
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeStandardControls.h"
#include "controls/edit/ZeEdit.h"
#include "core/ZeEvent.h"
#include "core/files/ZeFile_Internal.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/special/ZeColorEditor.h"
#include "graphs/special/ZeSpecialControls.h"
#include "gui/windowing/ZeGlobalSettings.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeSdlVideo.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeTestInput.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestXServer.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
bool Input(const std::string& arguments)
{
    return ZeTestInput(arguments == "version" ? std::string() : arguments);
}

std::string At(ZePoint p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

// The centre of a control on the screen.
ZePoint ScreenCentre(ZeControl& window, ZeControl& control)
{
    const ZePoint origin = window.GetScreenOrigin();
    const ZeSize s = control.GetShownSize();
    return ZePoint{origin.x + control.windowPosition.x + s.width / 2,
                   origin.y + control.windowPosition.y + s.height / 2};
}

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
    ZeTestInputLater("sleep 1 mousemove " + At(ScreenCentre(editor, *editor.hexEdit)) +
                     " click 1 sleep 0.3 type ff0000 key Return sleep 0.5 mousemove " + At(ScreenCentre(editor, *ok)) +
                     " click 1 sleep 8 key Escape");
}

TEST(ZeColorPickerE2E, TheButtonOpensThePickerAndTakesTheTypedColourOnOk)
{
    ZeTestXServer x("800x600x24");
    if (!x.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    if (!Input("version"))
        GTEST_SKIP() << "the display takes no XTest input";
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
    const ZeColorPickerOpenedHook previousHook = ZeSetColorPickerOpenedHook(&DrivePicker);
    {
        auto style = std::make_unique<ZeVellumar>();
        style->PrepareElements(nullptr);
        ZeSdlWindowSystem system;
        system.Initialize();
        ZeWindowSystem::SetCurrent(&system);
        {
            ZeControl root{ZeControl::RootTag::Root, nullptr};
            ZeControl window(&root, ZeString("Colours"));
            window.controlType = 2;
            window.style = style.get();
            window.flags.autoSaveState = false;
            window.SetCaption(ZeString("Colours"), 3);
            ZeColor bound = ZeColor::FromRGBA(255, 255, 255, 255);
            auto* button = ZeColorSelectButton::ZeColorSelectButton_Bound(&window, ZeString("Tint"), &bound);
            button->minimalClientSize = ZeSize{80, 40};
            window.SetOverlayControl(button);
            system.CreateNativeWindow(&window);
            window.ShowWindow();
            window.MoveWindowTo(ZePoint{400, 300});
            auto pump = [&](int ms)
            {
                const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
                while (std::chrono::steady_clock::now() < end)
                {
                    system.ProcessMessages();
                    ZeGlobalEventQueue().Run();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            };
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
            const ZePoint centre = ScreenCentre(window, *button);
            ASSERT_TRUE(Input("mousemove " + At(centre) + " click 1"));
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
        ZeWindowSystem::SetCurrent(nullptr);
    }
    ZeSetColorPickerOpenedHook(previousHook);
    ZeGetGlobalSettings().enable = gpuMode;
    ZeResourceLibrary::BuiltIn().Clear();
    ZeFont::ReleaseLibrary();
    ze::detail::ResetSpecialPathCache();
}
} // namespace
