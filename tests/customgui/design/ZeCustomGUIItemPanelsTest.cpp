// Tests of the common blocks of the item editors: section panels, labelled controls bound to item
// fields, the colorize, shadow and units-inside panels, panel presets and "To all".
#include "customgui/design/ZeCustomGUIItemPanels.h"

#include "controls/values/ZeValueButton.h"
#include "customgui/design/ZeCustomGUIItem.h"
#include "customgui/design/ZeCustomGUIValueItem.h"
#include "customgui/items/ZeCustomGUI.h"
#include "gui/ZeCaptionButton.h"
#include "gui/bindings/ZeValueBinding.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/customgui/design/ZeCustomGUIItemTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Gathers the ids in the order the control keeps its caption buttons, so the panel checks can look
// a button up by name. A control without caption buttons yields an empty list.
std::vector<std::string> CaptionButtonIds(const ZeControl& control)
{
    std::vector<std::string> ids;
    for (const ZeCaptionButton* button : control.captionButtons)
        ids.push_back(button->id.ToUTF8());
    return ids;
}

// Compares whole ids and is case-sensitive, so "Copy" is not found through an id that merely
// starts with it.
bool Has(const std::vector<std::string>& ids, const char* id)
{
    return std::find(ids.begin(), ids.end(), std::string(id)) != ids.end();
}

// A project with items and a window standing for the item settings window.
class ZeCustomGUIItemPanelsTest : public ::testing::Test
{
protected:
    // The window is created below the module's root window, so scope has to be constructed before
    // it.
    ZeCustomGUIItemPanelsTest()
    {
        window = std::make_unique<ZeControl>(scope.module.GetRootWindow(), ZeString("CustomGUIDesigner_ItemSettings"));
        window->InitializeAsWindow(nullptr, ZeString("Knob"));
    }
    // The project owns the item. The returned reference stays usable only while the project keeps
    // that item.
    ZeCustomGUIItem& Add(const char* type)
    {
        return *project.AddItem(ZeCustomGUIItem::Create(ZeString::FromUTF8(type)));
    }

    // Members are destroyed in reverse order, so the window goes before the project and the items
    // its panels edit, and the style module goes last.
    stylescopetest::ModuleScope scope;
    cguitest::DataScope data;
    ZeCustomGUI project;
    std::unique_ptr<ZeControl> window;
};
} // namespace

TEST_F(ZeCustomGUIItemPanelsTest, TheCommonPanelsCarryTheirCaptionsPresetsAndToAll)
{
    auto& knob = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    ZePanel* colorize = knob.CreateColorizePanel(*window, nullptr, knob.colorAdjustment, &knob.colorizeCollapsed,
                                                 ZeString("Colorize"), nullptr, ZeCustomGUIGroup::kColorize);
    // No collapse flag is bound here and the group is 0, while the first panel passes kColorize.
    ZePanel* noToAll = knob.CreateColorizePanel(*window, nullptr, knob.colorAdjustment, nullptr,
                                                ZeString("Colorize background"), nullptr, 0);
    ZePanel* shadow = knob.CreateShadowPanel(*window, nullptr);
    ZePanel* units = knob.CreateUnitsInsidePanel(*window, nullptr);
    EXPECT_EQ(colorize->GetCaption().ToUTF8(), "Colorize");
    EXPECT_EQ(noToAll->GetCaption().ToUTF8(), "Colorize background");
    EXPECT_EQ(shadow->GetCaption().ToUTF8(), "Shadow");
    EXPECT_EQ(units->GetCaption().ToUTF8(), "Units inside");
    for (ZePanel* panel : {colorize, noToAll, shadow, units})
    {
        SCOPED_TRACE(panel->GetCaption().ToUTF8());
        const std::vector<std::string> ids = CaptionButtonIds(*panel);
        EXPECT_TRUE(Has(ids, "Copy"));
        EXPECT_TRUE(Has(ids, "Paste"));
        // For noToAll the right side is false and for the other three panels it is true, so this
        // one line checks both the presence and the absence of the button.
        EXPECT_EQ(Has(ids, "ToAll"), panel != noToAll);
    }
}
