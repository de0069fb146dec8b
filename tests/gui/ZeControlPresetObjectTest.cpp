// Tests of a window's presets kept by the preset manager through the control's preset object.
#include "gui/ZeControlPresetObject.h"

#include "gui/ZeControl.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{
/// A child with one value of state.
class Valued : public ZeControl
{
public:
    Valued(ZeControl* parentControl, const char* controlId)
        : ZeControl(parentControl, ZeString::FromUTF8(controlId))
    {
    }
    bool SaveState(ZeXMLElement& element) override
    {
        element.SetAttribute("v", ZeVariant(ZeString::FromUTF8(value)));
        return true;
    }
    void LoadState(ZeXMLElement& element) override
    {
        value = element.GetAttributeString(ZeHashedString(ZeString::Borrow("v")), ZeString()).ToUTF8();
    }
    std::string value;
};

TEST(ZeControlPresetObject, AWindowsPresetGoesThroughThePresetFileAndBack)
{
    guitest::HeadlessScope scope;
    ZeControl window(&scope.root, ZeString::Borrow("PresetWin"));
    scope.system.CreateNativeWindow(&window);
    window.flags.autoSaveState = false;
    window.minimalClientSize = {100, 80};
    window.LayoutWindow();
    window.SetWindowRect(ZeRect{30, 40, 229, 189});
    Valued* gain = new Valued(&window, "Gain");
    gain->value = "0.75";

    ZeControlPresetObject owner(window);
    EXPECT_EQ(&owner.GetControl(), &window);
    {
        ZePresetManager manager;
        manager.Setup(&owner, ZeString("PresetWin"), &window, ZeString());
        manager.CreatePreset(&window, ZeString("Warm"), false, true);
        EXPECT_EQ(manager.GetPresetCount(), 1);
    }
    const ZeString path = [&]
    {
        ZePresetManager probe;
        probe.Setup(&owner, ZeString("PresetWin"), &window, ZeString());
        return probe.GetPresetFilePath(false);
    }();
    ASSERT_TRUE(std::filesystem::exists(path.ToUTF8())) << path.ToUTF8();

    // Changed and moved since: a new manager reads the file and the window gets its value back,
    // but stays where it is.
    gain->value = "0.1";
    window.SetWindowRect(ZeRect{300, 400, 499, 549});
    ZePresetManager manager;
    manager.Setup(&owner, ZeString("PresetWin"), &window, ZeString());
    ASSERT_EQ(manager.GetPresetCount(), 1);
    EXPECT_TRUE(manager.SelectPresetByIndex(&window, 0));
    EXPECT_EQ(gain->value, "0.75");
    EXPECT_EQ(window.position.x, 300);
    EXPECT_EQ(window.position.y, 400);

    // Unnamed presets go through the naming dialog; without one, nothing is added.
    manager.AddPreset(&window, ZeString());
    EXPECT_EQ(manager.GetPresetCount(), 1);
}
} // namespace
