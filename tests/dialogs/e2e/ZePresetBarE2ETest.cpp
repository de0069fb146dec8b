// End-to-end test: an editor window with its preset bar in the caption on a real window; "Next" and
// "Previous" clicked through XTest load the presets in turn and the "Presets" button shows the loaded
// preset's name. The window's pixels are compared with the picture stored when it was checked by eye.
#include "controls/panels/ZeCaptionPanel.h"
#include "dialogs/presets/ZePresetBar.h"
#include "gui/ZeCaptionButton.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"
#include "tests/dialogs/e2e/ZeDialogsE2ESupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace dialogse2e;

// The editor's settings: one value, stored in a "Settings" sub-item.
class Settings : public ZePresetObject
{
public:
    // Filled in load order, so comparing it with {"b", "d"} shows a skipped, repeated or swapped
    // load. Its size also tells the waiting loops when a click has taken effect.
    std::vector<std::string> loaded;
    bool LoadPreset(ZeXMLElement& preset, ZeControl*) override
    {
        ZeXMLElement* s = preset.FindSubItem(ZeString("Settings"));
        // A preset without the sub-item counts as not loaded and leaves the recorded values
        // unchanged.
        if (!s)
            return false;
        loaded.push_back(s->GetAttributeString("Value", ZeString()).ToUTF8());
        return true;
    }
};

// Id and position must both match. Without a match the answer is null, which the test asserts
// against before it takes a button's screen centre.
ZeControl* PanelButtonOf(ZeControl& window, const char* id, int16_t position)
{
    for (ZeCaptionButton* b : window.captionButtons)
        if (b->id.ToUTF8() == id && b->position == position)
            return b->panelButton;
    return nullptr;
}

TEST(ZePresetBarE2E, NextAndPreviousLoadPresetsAndTheBarShowsTheirNames)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    RealScreen screen;
    const std::string data = screen.home.Path() + "/.local/share/KorvantaProduction";
    std::filesystem::create_directories(data);
    // The presets are written before the manager is set up. Their values "b" and "d" are what
    // LoadPreset records, and their names are what GetCurrentPreset returns.
    std::ofstream(data + "/Editor.presets")
        << "<?xml version=\"1.0\"?><Editor><preset name=\"Bright\"><Settings Value=\"b\"/></preset>"
           "<preset name=\"Dark\"><Settings Value=\"d\"/></preset></Editor>";

    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl editor{&root, ZeString("Editor")};
    screen.SetUpWindow(editor, "Editor");
    editor.minimalClientSize = ZeSize{420, 120};
    screen.System().CreateNativeWindow(&editor);

    Settings settings;
    ZePresetManager presets;
    presets.Setup(&settings, ZeString("Editor"), &editor, ZeString());
    ZePresetBar::AddRandomButton(presets, &editor, false, true);
    ZePresetBar::CreatePresetButtons(presets, &editor, 1, false, true, true);
    ZePresetBar::AddClipboardButtons(presets, &editor);
    ZePresetBar::AddFileButtons(presets, &editor);
    presets.UpdatePresetBar();
    editor.ShowWindow();
    screen.Pump(400);

    ZeControl* next = PanelButtonOf(editor, "Next", 158);
    ZeControl* previous = PanelButtonOf(editor, "Previous", 157);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    ZeTestInputLater(ClickAt(ZeE2EScreenCentre(*next)));
    // Waits for at most 30 pumps and leaves as soon as the load is recorded, so the second click
    // is not sent while the first is still on its way.
    for (int i = 0; i < 30 && settings.loaded.empty(); ++i)
        screen.Pump(100);
    ZeTestInputLater(ClickAt(ZeE2EScreenCentre(*next)));
    // The second click has arrived when two values are recorded; the size, not emptiness, has to
    // be tested from here on.
    for (int i = 0; i < 30 && settings.loaded.size() < 2; ++i)
        screen.Pump(100);
    EXPECT_EQ(settings.loaded, (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(presets.GetCurrentPreset().name.ToUTF8(), "Dark");
    screen.Pump(300);
    CompareWithStored(editor, "preset-bar.png");

    ZeTestInputLater(ClickAt(ZeE2EScreenCentre(*previous)));
    // The two earlier loads stay in the list, so going back from "Dark" to "Bright" shows as a
    // third entry.
    for (int i = 0; i < 30 && settings.loaded.size() < 3; ++i)
        screen.Pump(100);
    EXPECT_EQ(presets.GetCurrentPreset().name.ToUTF8(), "Bright");
    editor.HideWindow();
}
} // namespace
