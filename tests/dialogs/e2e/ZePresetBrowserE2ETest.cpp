// End-to-end test of the preset browser on a real window: opened over an owner window, a search typed
// through XTest narrows the list and the folder captions, and a double-click on a row loads that
// preset into the owner. The window's pixels are compared with the pictures stored when they were
// checked by eye.
#include "controls/edit/ZeEdit.h"
#include "dialogs/presets/ZePresetBrowser.h"
#include "dialogs/presets/ZePresetListControl.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"
#include "tests/dialogs/e2e/ZeDialogsE2ESupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace dialogse2e;

// Records the names of the presets it is asked to load.
class RecordingOwner : public ZePresetObject
{
public:
    std::vector<std::string> loaded;
    bool LoadPreset(ZeXMLElement& preset, ZeControl*) override
    {
        loaded.push_back(preset.GetAttributeString("name", ZeString()).ToUTF8());
        return true;
    }
};

constexpr char kPresets[] = "<Presets><preset name=\"Warm pad\"/><preset name=\"Lead one\" info=\"Author: Ann\"/>"
                            "<preset name=\"Bass\"/><Directory Name=\"Leads\"><preset name=\"Lead two\"/>"
                            "<preset name=\"Soft keys\"/></Directory><Directory Name=\"Drums\"/></Presets>";
} // namespace

TEST(ZePresetBrowserE2E, ASearchTypedNarrowsTheListAndADoubleClickLoadsThePreset)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    RealScreen screen;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl owner{&root, ZeString("Owner")};
    screen.SetUpWindow(owner, "Owner");
    owner.minimalClientSize = ZeSize{200, 100};
    screen.System().CreateNativeWindow(&owner);

    const std::string path = screen.home.Path() + "/e2e.presets";
    std::ofstream(path) << kPresets;
    RecordingOwner presetOwner;
    ZePresetManager manager;
    manager.Setup(&presetOwner, ZeString("E2E"), &owner, ZeString::FromUTF8(path));

    auto browser = std::make_unique<ZePresetBrowser>(&manager, &owner);
    browser->flags.autoSaveState = false;
    browser->ShowWindow();
    screen.Pump(600);
    CompareWithStored(*browser, "preset-browser.png");

    ZeTestInputLater(ClickAt(ZeE2EScreenCentre(*browser->GetSearchField())) + " sleep 0.3 type --delay 80 lead");
    ZePresetListControl* list = browser->GetList();
    for (int i = 0; i < 40 && list->GetCount() != 2; ++i)
        screen.Pump(100);
    screen.Pump(300);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetItem(1)->GetContent().GetText().ToUTF8(), "Lead two");
    CompareWithStored(*browser, "preset-browser-search.png");

    // A double-click on the second row loads "Lead two".
    const ZeRect row = list->GetItemRect(1);
    const ZePoint origin = browser->GetScreenOrigin();
    const ZePoint at{origin.x + list->windowPosition.x + (row.x1 + row.x2) / 2,
                     origin.y + list->windowPosition.y + (row.y1 + row.y2) / 2};
    ZeTestInputLater("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                     " click --repeat 2 --delay 80 1");
    for (int i = 0; i < 40 && presetOwner.loaded.empty(); ++i)
        screen.Pump(100);
    ASSERT_EQ(presetOwner.loaded.size(), 1u);
    EXPECT_EQ(presetOwner.loaded[0], "Lead two");
    EXPECT_EQ(manager.GetCurrentPreset().id.ToUTF8(), "Leads~Lead two");
    browser.reset();
}
