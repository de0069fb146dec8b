// Tests of the common blocks of the item editors: section panels, labelled controls bound to item
// fields, the colorize, shadow and units-inside panels, panel presets, "To all" and the image loaders.
#include "customgui/designer/ZeCustomGUIItemPanels.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeEvent.h"
#include "core/files/ZeFile.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "dialogs/ZeListSelectDialog.h"
#include "gui/ZeCaptionButton.h"
#include "gui/windowing/ZeClipboard.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/panel/ZePluginEditorPanel.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "presets/ZePresetManager.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/customgui/model/ZeCustomGUIItemTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace itempanelstest
{
namespace
{
// The texts of the message boxes raised so far. They are global because the hook is a plain
// function without a context pointer; the fixture's constructor empties the list, so a test sees
// only its own boxes.
std::vector<std::string> g_boxes;
void RecordBox(const ZeMessageBoxRequest& request)
{
    g_boxes.push_back(request.text);
}

// Takes the ids in the order of the control's caption button list. Only this control's own buttons
// are read, not those of its children.
std::vector<std::string> CaptionButtonIds(const ZeControl& control)
{
    std::vector<std::string> ids;
    for (const ZeCaptionButton* button : control.captionButtons)
        ids.push_back(button->id.ToUTF8());
    return ids;
}

bool Has(const std::vector<std::string>& ids, const char* id)
{
    return std::find(ids.begin(), ids.end(), std::string(id)) != ids.end();
}

// Returns null when the control has no caption button of that id, so the callers check the result
// before they click it or read its state.
ZeCaptionButton* CaptionButton(const ZeControl& control, const char* id)
{
    for (ZeCaptionButton* button : control.captionButtons)
        if (button->id.ToUTF8() == id)
            return button;
    return nullptr;
}

// The cast makes the result null both when no control has the id and when the control found is of
// another type, so a non-null result proves the id and the kind of control together.
template <class T> T* Find(const ZeControl& parent, const char* id)
{
    return dynamic_cast<T*>(parent.FindControl(ZeString::FromUTF8(id)));
}

// The image picker of the tests: hands out the prepared size, or cancels when it is empty.
ZeSize g_pickedSize;
// Counts every call of the picker, cancelled ones too, because it is raised before the size is
// looked at. A count of 1 after a cancelled load shows that the loader did ask.
int32_t g_picks = 0;
std::string g_pickedId;
std::string g_pickedStart;
// Stands in for the picker behind ZeCustomGUIItem::s_selectAndLoadImage. The id and start folder
// it was called with are kept, so a test can tell a plain image load from a stock image load.
bool PickImage(ZeControl*, ZeBitmap& image, const ZeString&, const ZeString& id, const ZeString& start)
{
    ++g_picks;
    g_pickedId = id.ToUTF8();
    g_pickedStart = start.ToUTF8();
    // Only the width decides a cancel. The bitmap is left untouched then, which is what a loader
    // sees when the user picks nothing.
    if (g_pickedSize.width == 0)
        return false;
    // The bitmap gets a size but no picture. That is enough here, as the tests look at what the
    // loaders derive from the dimensions.
    image.SetSize(g_pickedSize.width, g_pickedSize.height);
    return true;
}

// Every check box of the control's subtree, in child order.
void CollectCheckBoxes(const ZeControl& control, std::vector<std::string>& ids)
{
    for (const ZeControl* child : control.children)
    {
        if (dynamic_cast<const ZeCheckBox*>(child) != nullptr)
            ids.push_back(child->id.ToUTF8());
        // The child's own id goes in before its subtree, so the list is in pre-order. The control
        // that the walk starts from is not looked at.
        CollectCheckBoxes(*child, ids);
    }
}

// Counts the id over all levels below the control, without the control itself. It is needed for
// ids that occur more than once in a window, such as "Clear", where FindControl hands back a
// single control.
int32_t CountControls(const ZeControl& control, const char* id)
{
    int32_t count = 0;
    for (const ZeControl* child : control.children)
        count += (child->id.ToUTF8() == id ? 1 : 0) + CountControls(*child, id);
    return count;
}

// Every control of the subtree that carries a help text, with its text.
void CollectHelps(const ZeControl& control, std::vector<std::pair<std::string, std::string>>& helps)
{
    for (const ZeControl* child : control.children)
    {
        // A control without an id is passed over even if it has a help text, since the id is what
        // names the control in a failure message. Its children are still visited.
        if (!child->help.IsEmpty() && !child->id.IsEmpty())
            helps.emplace_back(child->id.ToUTF8(), child->help.ToUTF8());
        CollectHelps(*child, helps);
    }
}

// Types into an edit the way a key press does: the text changes, then its change is posted.
void TypeInto(ZeEdit& edit, const char* text)
{
    edit.SetText(ZeString::FromUTF8(text));
    edit.ChangeEvent.Post(ZeControlEventArgs{0, &edit, {}});
    // The change was only posted. Running the queue here lets the handlers write the bound field
    // before the caller checks it.
    ZeGlobalEventQueue().Run();
}

// The row the "Select target" choice confirms; -1 cancels it.
int32_t g_targetChoice = -1;

// A project with items and a window standing for the item settings window; the message boxes are
// recorded and the image picker is the test's.
class ZeCustomGUIItemPanelsTest : public ::testing::Test
{
protected:
    ZeCustomGUIItemPanelsTest()
    {
        g_boxes.clear();
        g_picks = 0;
        // The hook that was set before is kept in m_box, and the destructor puts it back, so tests
        // outside this fixture are not affected by the recording.
        m_box = ZeMessageBox::SetHook(&RecordBox);
        ZeCustomGUIItem::s_selectAndLoadImage = &PickImage;
        // The window hangs below the root window of the module scope, which is why scope is
        // declared before it: it is built earlier and destroyed later.
        window = std::make_unique<ZeControl>(scope.module.GetRootWindow(), ZeString("CustomGUIDesigner_ItemSettings"));
        window->InitializeAsWindow(nullptr, ZeString("Knob"));
        // Counts the requests for a new layout that the project passes on. "To all" is checked
        // with it: one click must give one request, however many items it changes.
        project.relayoutRequested = [this] { ++relayouts; };
    }
    ~ZeCustomGUIItemPanelsTest() override
    {
        // The windows go first, while the project's items, the edited records and the hooks still
        // exist, because their controls are bound directly to fields of those items.
        window.reset();
        m_windows.clear();
        ZeCustomGUIItem::s_selectAndLoadImage = nullptr;
        ZeListSelectDialog::ShownHook() = nullptr;
        // The "To all" test leaves a modifier key held down in the test system, so it is released
        // here.
        scope.system->modifiers = 0;
        ZeMessageBox::SetHook(m_box);
    }
    // The item belongs to the project and the reference stays usable for the whole test. Callers
    // downcast it with static_cast, which is unchecked, so the type name passed here must match
    // the class they cast to.
    ZeCustomGUIItem& Add(const char* type)
    {
        return *project.AddItem(ZeCustomGUIItem::Create(ZeString::FromUTF8(type)));
    }
    // A new window with what one builder of the item makes in it.
    ZeControl& Build(ZeCustomGUIItem& item, void (ZeCustomGUIItem::*builder)(ZeControl&))
    {
        // Each call adds a window that lives until the end of the test, so panels of earlier calls
        // stay usable. The vector holds pointers, so the reference returned remains valid when
        // later calls make it grow.
        m_windows.push_back(std::make_unique<ZeControl>(scope.module.GetRootWindow(), ZeString("Settings")));
        ZeControl& w = *m_windows.back();
        w.InitializeAsWindow(nullptr, item.typeName);
        (item.*builder)(w);
        return w;
    }
    // The "Select target" choice, once shown, is answered as g_targetChoice says: that row
    // confirmed, or the choice cancelled.
    void AnswerTargetChoices()
    {
        // The hook runs when the choice is shown and reads g_targetChoice at that moment. A test
        // can therefore install it once and change the answer between two calls of ChooseTarget.
        ZeListSelectDialog::ShownHook() = [this](ZeControl& shown)
        {
            // The cast is unchecked: while this hook is set, the only list dialog a test may open
            // is one whose window is a ZeSearchListWindow.
            auto& search = static_cast<ZeSearchListWindow&>(shown);
            if (g_targetChoice >= 0)
                search.SelectIndex(g_targetChoice);
            // The key is posted rather than handled on the spot, because the hook is called from
            // within the showing of the window. The row is selected before it, so Return confirms
            // that row.
            scope.system->PostKey(&shown, g_targetChoice >= 0 ? VK_RETURN : VK_ESCAPE);
            // Posted after the key, so that the confirmation or the cancel comes before the
            // request to close.
            scope.system->GetQueue().Post(ZeWindowSystem::HandleOf(&shown), WM_CLOSE);
        };
    }
    // Counts the item's change events.
    int32_t& Count(ZeCustomGUIItem& item)
    {
        // The counter is allocated on its own so that its address survives growth of m_counts.
        // Both the handler and the reference given to the test point at it.
        m_counts.push_back(std::make_unique<int32_t>(0));
        int32_t* count = m_counts.back().get();
        // Tied to the fixture's receiver, so counting goes on for the rest of the test. Events
        // raised before this call are not included, which is why most tests call Count after
        // building their panels.
        item.changedEvent.AddHandler(&m_receiver, [count](ZeCustomGUIItemEventArgs&) { ++*count; });
        return *count;
    }
    // Types a text into a value control the way the text entry does and delivers the posted events.
    static void Type(ZeValueControl& control, const char* text)
    {
        control.AcceptValueText(false, ZeString::FromUTF8(text));
        // Delivers what the entry posted, so the field and the change counter are up to date when
        // the caller reads them.
        ZeGlobalEventQueue().Run();
    }

    stylescopetest::ModuleScope scope;
    cguitest::DataScope data;
    ZeCustomGUI project;
    std::unique_ptr<ZeControl> window;
    int32_t relayouts = 0;
    // Records edited by panels of the test's windows (they outlive the windows).
    std::deque<ZeColorAdjustment> adjustments;

private:
    ZeMessageBoxHook m_box = nullptr;
    ZeEventReceiver m_receiver;
    std::vector<std::unique_ptr<int32_t>> m_counts;
    std::vector<std::unique_ptr<ZeControl>> m_windows;
};
} // namespace

TEST_F(ZeCustomGUIItemPanelsTest, TheCommonPanelsCarryTheirCaptionsPresetsToAllAndControls)
{
    auto& knob = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    // The first colorize panel is given a collapse flag and a group; the next one gets neither,
    // with null for the flag and 0 for the group. The table below expects "ToAll" on the first
    // only, while copying, pasting and presets are expected on both.
    ZePanel* colorize = knob.CreateColorizePanel(*window, nullptr, knob.colorAdjustment, &knob.colorizeCollapsed,
                                                 ZeString("Colorize"), nullptr, ZeCustomGUIGroup::kColorize);
    ZePanel* noToAll = knob.CreateColorizePanel(*window, nullptr, knob.colorAdjustment, nullptr,
                                                ZeString("Colorize background"), nullptr, 0);
    ZePanel* shadow = knob.CreateShadowPanel(*window, nullptr);
    ZePanel* units = knob.CreateUnitsInsidePanel(*window, nullptr);
    // One panel with what it must carry. The id of the enabling caption button differs:
    // "ColorizeEnable" for the colorize panels and "Enable" for the other two.
    struct Case
    {
        ZePanel* panel;
        const char* caption;
        bool toAll;
        const char* enable;
        std::vector<const char*> controls;
    };
    const Case cases[] = {
        {colorize,
         "Colorize",
         true,
         "ColorizeEnable",
         {"Colorize", "AdjustContrast", "AdjustBrightness", "AdjustSaturation", "AdjustHue", "BrightnessAlgorithm",
          "ColorizeSaturation", "ColorizeBrightness"}},
        {noToAll, "Colorize background", false, "ColorizeEnable", {"Colorize", "BrightnessAlgorithm"}},
        {shadow,
         "Shadow",
         true,
         "Enable",
         {"ShadowDepth", "ShadowDistance", "ShadowDirection", "ShadowSize", "ShadowDiffusion"}},
        {units,
         "Units inside",
         true,
         "Enable",
         {"SpaceIsNewline", "UpperCase", "UnitsInsideWhenDragging", "DepthWhenNotDragging", "Font", "Pos", "Depth",
          "BgDepth", "Color", "BgColor", "BorderX", "BorderY", "SizeX", "SizeY", "ShiftX", "ShiftY", "SpaceChars"}},
    };
    // The control lists are checked for presence only, so a panel may hold more than its case
    // names. The case of "Colorize background" leans on that and lists just two of the colorize
    // controls.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.panel->GetCaption().ToUTF8(), c.caption);
        EXPECT_TRUE(c.panel->flags.collapsable);
        const std::vector<std::string> ids = CaptionButtonIds(*c.panel);
        for (const char* id : {"Copy", "Paste", "Presets"})
            EXPECT_TRUE(Has(ids, id)) << id;
        EXPECT_TRUE(Has(ids, c.enable));
        // Comparing with the flag checks both directions: the button must be there when expected
        // and must be missing otherwise.
        EXPECT_EQ(Has(ids, "ToAll"), c.toAll);
        for (const char* id : c.controls)
            EXPECT_NE(c.panel->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    }
    // A knob's shadow follows the knob's own flag: no check box of its own, unlike a slider's.
    EXPECT_EQ(shadow->FindControl(ZeString("RenderShadowToBackground")), nullptr);
    // The same builder called on another item type, to show that the extra check box depends on
    // the item and not on the panel.
    auto& slider = static_cast<ZeCustomGUISliderItem&>(Add("Slider"));
    ZePanel* sliderShadow = slider.CreateShadowPanel(*window, nullptr);
    EXPECT_NE(sliderShadow->FindControl(ZeString("RenderShadowToBackground")), nullptr);
}

TEST_F(ZeCustomGUIItemPanelsTest, EveryEditWritesItsFieldAtOnceAndRaisesChanged)
{
    auto& knob = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    ZePanel* colorize = knob.CreateColorizePanel(*window, nullptr, knob.colorAdjustment, &knob.colorizeCollapsed,
                                                 ZeString("Colorize"), nullptr, ZeCustomGUIGroup::kColorize);
    ZePanel* shadow = knob.CreateShadowPanel(*window, nullptr);
    ZePanel* units = knob.CreateUnitsInsidePanel(*window, nullptr);
    // Taken after the panels are built, so only events caused by the edits below are counted.
    int32_t& changes = Count(knob);
    // The field is read through a function because it must be fetched after the typing, and
    // because the fields are of different numeric types that are compared here as double.
    struct Case
    {
        ZePanel* panel;
        const char* id;
        const char* typed;
        std::function<double()> field;
        double expected;
    };
    // What is typed and what is stored differ by control. Depths and sizes of the shadow are typed
    // in percent, so "12.5" gives 0.125, while contrast, saturation and the shifts are stored as
    // typed. A direction of "400" is clamped to 360.
    const Case cases[] = {
        {shadow, "ShadowDepth", "50", [&] { return knob.shadowDepth; }, 0.5},
        {shadow, "ShadowSize", "12.5", [&] { return knob.shadowSize; }, 0.125},
        {shadow, "ShadowDirection", "180", [&] { return double(knob.shadowDirection); }, 180.0},
        {shadow, "ShadowDirection", "400", [&] { return double(knob.shadowDirection); }, 360.0},
        {colorize, "AdjustContrast", "1.5", [&] { return knob.colorAdjustment.m_contrast; }, 1.5},
        {colorize, "AdjustSaturation", "-1", [&] { return knob.colorAdjustment.m_saturation; }, -1.0},
        {units, "DepthWhenNotDragging", "25", [&] { return knob.unitsInsideDepthWhenNotDragging; }, 0.25},
        {units, "SizeX", "40", [&] { return double(knob.unitsInsideSizeX); }, 40.0},
        {units, "ShiftY", "-0.5", [&] { return knob.unitsInsideShiftY; }, -0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " " + c.typed);
        auto* control = Find<ZeValueControl>(*c.panel, c.id);
        ASSERT_NE(control, nullptr);
        // The counter runs on through all cases, so each one compares with its own starting value.
        // Exactly one event per entry is required: two would mean the item is refreshed twice for
        // one edit.
        const int32_t before = changes;
        Type(*control, c.typed);
        EXPECT_DOUBLE_EQ(c.field(), c.expected);
        EXPECT_EQ(changes, before + 1);
    }
    // Ratios show as percentages, with two decimals below 1 %.
    EXPECT_EQ(Find<ZeValueControl>(*shadow, "ShadowDepth")->GetBinding(false)->GetText().ToUTF8(), "50.0%");
    // "0.5" means half a percent, so 0.005 is stored, and being below 1 % it is shown as "0.50%"
    // instead of with one decimal like "50.0%" above.
    Type(*Find<ZeValueControl>(*shadow, "ShadowDepth"), "0.5");
    EXPECT_EQ(Find<ZeValueControl>(*shadow, "ShadowDepth")->GetBinding(false)->GetText().ToUTF8(), "0.50%");

    // The "Enable" caption buttons switch their section's flag and raise Changed too.
    ZeCaptionButton* enable = CaptionButton(*shadow, "Enable");
    ASSERT_NE(enable, nullptr);
    const int32_t before = changes;
    // Asks for the opposite of the present state, and the next check wants the flag to be true, so
    // this also relies on a new knob having its shadow switched off.
    EXPECT_TRUE(enable->SetSwitched(!knob.showShadow));
    EXPECT_TRUE(knob.showShadow);
    EXPECT_EQ(changes, before + 1);
}

TEST_F(ZeCustomGUIItemPanelsTest, ChoicesAreClampedWhenOpenedAndResetToTheirKindsDefault)
{
    auto& knob = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    auto& slider = static_cast<ZeCustomGUISliderItem&>(Add("Slider"));
    // The stored values are set before the panels exist because the clamping happens while a panel
    // is created. The algorithm 5 becomes 2, the last choice, and is written back into the record.
    knob.colorAdjustment.m_algorithm = 5;
    // 3 differs from the defaults of both kinds, 0 for the knob and 1 for the slider, so the reset
    // further down has to change each of them to pass.
    knob.unitsInsidePos = 3;
    slider.unitsInsidePos = 3;
    ZePanel* colorize =
        knob.CreateColorizePanel(*window, nullptr, knob.colorAdjustment, nullptr, ZeString("Colorize"), nullptr, 0);
    EXPECT_EQ(knob.colorAdjustment.m_algorithm, 2);
    EXPECT_EQ(Find<ZeValueControl>(*colorize, "BrightnessAlgorithm")->GetBinding(false)->GetText().ToUTF8(),
              "Brightness only saturated");

    ZePanel* knobUnits = knob.CreateUnitsInsidePanel(*window, nullptr);
    ZePanel* sliderUnits = slider.CreateUnitsInsidePanel(*window, nullptr);
    // The two panels have a control with the same id "Pos" but different sets of positions behind
    // it, so each must reset to the default of its own kind.
    ASSERT_TRUE(Find<ZeValueControl>(*knobUnits, "Pos")->GetBinding(false)->ResetToDefault());
    ASSERT_TRUE(Find<ZeValueControl>(*sliderUnits, "Pos")->GetBinding(false)->ResetToDefault());
    EXPECT_EQ(knob.unitsInsidePos, 0);
    EXPECT_EQ(slider.unitsInsidePos, 1);
    EXPECT_EQ(Find<ZeValueControl>(*knobUnits, "Pos")->GetBinding(false)->GetText().ToUTF8(), "Center");
    // The panel has to be created anew for the clamp to take effect on the changed font. 40 ends
    // up as 10, the last role, whose text is "Misc 3".
    knob.unitsInsideFont = 40;
    ZePanel* again = knob.CreateUnitsInsidePanel(*window, nullptr);
    EXPECT_EQ(knob.unitsInsideFont, 10) << "a stored role outside the roles is clamped and written back";
    EXPECT_EQ(Find<ZeValueControl>(*again, "Font")->GetBinding(false)->GetText().ToUTF8(), "Misc 3");
    // The text settings' switchers are the shared tables' own choice bindings.
    EXPECT_NE(dynamic_cast<ZeValueBinding_TextStyleRole*>(Find<ZeValueControl>(*again, "Font")->GetBinding(false)),
              nullptr);
    // The knob and the slider must not share one position binding, since the same stored number
    // stands for different places in the two tables.
    EXPECT_NE(
        dynamic_cast<ZeValueBinding_KnobUnitsPosition*>(Find<ZeValueControl>(*knobUnits, "Pos")->GetBinding(false)),
        nullptr);
    EXPECT_NE(dynamic_cast<ZeValueBinding_EdgePosition*>(Find<ZeValueControl>(*sliderUnits, "Pos")->GetBinding(false)),
              nullptr);
}

TEST_F(ZeCustomGUIItemPanelsTest, PanelPresetsOfOneKindAreSharedByEveryItemAndPanel)
{
    auto& knob = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    auto& slider = static_cast<ZeCustomGUISliderItem&>(Add("Slider"));
    // Two units-inside panels of different item types and two colorize panels of one item with
    // different captions. The preset name may depend on neither the item type nor the caption,
    // only on the kind of panel.
    ZePanel* panels[] = {
        knob.CreateUnitsInsidePanel(*window, nullptr),
        slider.CreateUnitsInsidePanel(*window, nullptr),
        slider.CreateColorizePanel(*window, nullptr, slider.colorAdjustment, nullptr, ZeString("Colorize"), nullptr, 0),
        slider.CreateColorizePanel(*window, nullptr, slider.colorAdjustment, nullptr, ZeString("Colorize background"),
                                   nullptr, 0),
    };
    const auto presetName = [](ZePanel* panel)
    {
        // A panel without presets gives an empty name, so the comparison fails with a readable
        // message instead of following a null pointer.
        ZePresetManager* presets = ZeCustomGUIPanelBuilder::GetPanelPresets(*panel);
        return presets != nullptr ? presets->GetPresetName().ToUTF8() : std::string();
    };
    EXPECT_EQ(presetName(panels[0]), "CustomGUIDesigner_KnobUnitsInside");
    EXPECT_EQ(presetName(panels[1]), "CustomGUIDesigner_KnobUnitsInside");
    EXPECT_EQ(presetName(panels[2]), "CustomGUIDesigner_Colorize");
    EXPECT_EQ(presetName(panels[3]), "CustomGUIDesigner_Colorize");
    // Each panel's current preset is the item's own record.
    EXPECT_EQ(&ZeCustomGUIPanelBuilder::GetPanelPresets(*panels[0])->GetCurrentPreset(), &knob.unitsInsidePreset);
    EXPECT_EQ(&ZeCustomGUIPanelBuilder::GetPanelPresets(*panels[2])->GetCurrentPreset(), &slider.colorizePreset);
}

TEST_F(ZeCustomGUIItemPanelsTest, ToAllCopiesTheSectionToEveryItemOfTheTypeOrTheSelection)
{
    std::vector<ZeCustomGUIItem*> items;
    // The order matters for the indices below: 0 is the source, 1 and 3 are the other knobs, and 2
    // is the slider, which must stay as it is.
    for (const char* type : {"Knob", "Knob", "Slider", "Knob"})
        items.push_back(&Add(type));
    ZeCustomGUIItem& source = *items[0];
    source.showShadow = true;
    source.shadowDepth = 0.9;
    // The position is not part of the shadow section. Giving the source a value that the others do
    // not have reveals any copy that takes more than the section.
    source.x = 321;
    ZePanel* shadow = source.CreateShadowPanel(*window, nullptr);
    ZeCaptionButton* toAll = CaptionButton(*shadow, "ToAll");
    ASSERT_NE(toAll, nullptr);
    ZeControlEventArgs args;

    // One (or no) row selected: every other Knob, no Slider, and the places stay.
    source.selected = true;
    // Runs the handlers within the call, so the results can be checked without running the event
    // queue.
    toAll->ClickEvent.ExecuteImmediately(args);
    for (int32_t i : {1, 3})
    {
        EXPECT_TRUE(items[i]->showShadow) << i;
        EXPECT_DOUBLE_EQ(items[i]->shadowDepth, 0.9) << i;
        EXPECT_EQ(items[i]->x, 0) << i;
    }
    EXPECT_FALSE(items[2]->showShadow);
    // Two knobs were changed by the click, but the project is asked for a new layout once for the
    // whole action.
    EXPECT_EQ(relayouts, 1);

    // Several rows selected: only the other selected Knob.
    source.shadowDepth = 0.1;
    // With items 0, 2 and 3 selected, the slider drops out by type and only item 3 receives 0.1.
    // Item 1 is a knob too but is not selected, so it keeps 0.9 from the first click.
    items[2]->selected = true;
    items[3]->selected = true;
    toAll->ClickEvent.ExecuteImmediately(args);
    EXPECT_DOUBLE_EQ(items[3]->shadowDepth, 0.1);
    EXPECT_DOUBLE_EQ(items[1]->shadowDepth, 0.9);
    EXPECT_FALSE(items[2]->showShadow);

    // With Alt the section goes to the clipboard as a "Settings" element and no item changes.
    source.shadowDepth = 0.3;
    scope.system->modifiers = 0x20;
    toAll->ClickEvent.ExecuteImmediately(args);
    EXPECT_DOUBLE_EQ(items[3]->shadowDepth, 0.1);
    // Still the two requests of the earlier clicks: copying to the clipboard changes no item, so
    // there is nothing to lay out again.
    EXPECT_EQ(relayouts, 2);
    const ZeString text = ZeClipboard::GetText();
    ASSERT_FALSE(text.IsEmpty());
    EXPECT_EQ(text[0], u'$');
    ZeXMLElement copied;
    ZeClipboard::GetXML(copied);
    EXPECT_EQ(copied.GetName().ToUTF8(), "Settings");
    // It holds the shadow section without identity: loading it into another knob copies the depth.
    ZeStoreContext load{0, &copied};
    items[1]->Store(load, false, ZeCustomGUIGroup::kShadow);
    EXPECT_DOUBLE_EQ(items[1]->shadowDepth, 0.3);
    EXPECT_EQ(items[1]->x, 0);
}

TEST_F(ZeCustomGUIItemPanelsTest, PastingAPanelTextThatDoesNotParseChangesNothingAndSaysWhy)
{
    ZeCustomGUIItem& knob = Add("Knob");
    knob.shadowDepth = 0.7;
    ZePanel* shadow = knob.CreateShadowPanel(*window, nullptr);
    int32_t& changes = Count(knob);
    ZeCaptionButton* paste = CaptionButton(*shadow, "Paste");
    ASSERT_NE(paste, nullptr);
    // The text begins with the same '$' as a copied section, so it passes for one at first sight
    // and the rest of it has to be rejected when it is read.
    ZeClipboard::SetText(ZeString("$not a settings text"));
    ZeControlEventArgs args;
    // The paste click names the panel it came from, which the "To all" clicks in the other test
    // leave open.
    args.control = shadow;
    paste->ClickEvent.ExecuteImmediately(args);
    // A change that was raised by mistake could still be waiting in the queue. Running it first
    // makes the zero count below meaningful.
    ZeGlobalEventQueue().Run();
    EXPECT_DOUBLE_EQ(knob.shadowDepth, 0.7);
    EXPECT_EQ(changes, 0);
    // Exactly one box: the failure must be reported, and reported once.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_FALSE(g_boxes[0].empty());
}

TEST_F(ZeCustomGUIItemPanelsTest, ImageLoadersFitTheirKindAndACancelChangesNothing)
{
    auto& knob = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    auto& slider = static_cast<ZeCustomGUISliderItem&>(Add("Slider"));
    auto& pad = static_cast<ZeCustomGUIXYPadItem&>(Add("XYPad"));
    ZeCustomGUIItem& button = Add("Button");
    int32_t& knobChanges = Count(knob);

    // A cancelled selection leaves the item alone and raises nothing.
    g_pickedSize = ZeSize(0, 0);
    // A width that differs from anything a load would give, so that a changed size would be
    // noticed after the cancel.
    knob.width = 50;
    EXPECT_FALSE(knob.LoadKnobImage(knob.image));
    EXPECT_EQ(knob.width, 50);
    EXPECT_EQ(knobChanges, 0);
    EXPECT_EQ(g_picks, 1);
    EXPECT_EQ(g_pickedId, "CustomGUIDesigner_LoadImage");
    EXPECT_EQ(g_pickedStart, "") << "plain image loads start in the window's own folder";

    // A custom knob strip of 64 x 6400 makes square frames unless the overrides say otherwise.
    knob.custom = 1;
    g_pickedSize = ZeSize(64, 6400);
    EXPECT_TRUE(knob.LoadKnobImage(knob.image));
    EXPECT_EQ(knob.width, 64);
    EXPECT_EQ(knob.height, 64);
    EXPECT_EQ(knobChanges, 1);
    // With a frame count given, the frame height is the strip's height divided by it: 6400 / 50 =
    // 128. Without it the frames were taken as square, 64 high, which makes 100 of them.
    knob.overrideCount = 50;
    EXPECT_TRUE(knob.LoadKnobImage(knob.image));
    EXPECT_EQ(knob.height, 128);
    // An explicit frame height wins over the frame count, which is still 50 here and would give
    // 128.
    knob.overrideHeight = 70;
    EXPECT_TRUE(knob.LoadKnobImage(knob.image));
    EXPECT_EQ(knob.height, 70);
    // The arc strip counts only while the main image is empty.
    knob.overrideHeight = 0;
    knob.overrideCount = 0;
    // Loading this strip as the arc image sets the width to 48, but the height still follows the
    // main image of 64 x 6400, whose square frames are 64 high.
    g_pickedSize = ZeSize(48, 480);
    EXPECT_TRUE(knob.LoadKnobImage(knob.imageArc));
    EXPECT_EQ(knob.width, 48);
    EXPECT_EQ(knob.height, 64) << "the main strip of 64 still sets the frames";
    // In template mode the height stays.
    knob.custom = 0;
    // Set by hand to a value that no strip used here would produce, so an unchanged 99 shows that
    // the loader did not touch the height.
    knob.height = 99;
    EXPECT_TRUE(knob.LoadKnobImage(knob.image));
    EXPECT_EQ(knob.height, 99);

    // The item's size before the load, the image loaded into it and the size it must have
    // afterwards.
    struct SliderCase
    {
        ZeSize item;
        ZeSize image;
        ZeSize expected;
    };
    // The image's longer side gives the direction and its shorter side sets the thickness. The
    // item keeps its own length along that direction, but not less than 80 for these images of
    // thickness 40: a width of 50 grows to 80, while 100 stays. The last two cases show the same
    // for upright images, where heights of 40 and 200 become 80 and 200.
    const SliderCase sliderCases[] = {
        {{100, 40}, {300, 40}, {100, 40}},
        {{50, 40}, {300, 40}, {80, 40}},
        {{100, 40}, {40, 300}, {40, 80}},
        {{100, 200}, {40, 300}, {40, 200}},
    };
    for (const SliderCase& c : sliderCases)
    {
        slider.width = c.item.width;
        slider.height = c.item.height;
        g_pickedSize = c.image;
        EXPECT_TRUE(slider.LoadSliderImage(slider.image));
        EXPECT_EQ(ZeSize(slider.width, slider.height), c.expected) << c.image.width << "x" << c.image.height;
    }

    // A pad has no strip or direction to derive a size from, so even a square image of 300 must
    // leave 90 x 70 as it is.
    pad.width = 90;
    pad.height = 70;
    g_pickedSize = ZeSize(300, 300);
    EXPECT_TRUE(pad.LoadXYPadImage(pad.image));
    EXPECT_EQ(ZeSize(pad.width, pad.height), ZeSize(90, 70));

    // A button keeps its size; clearing an empty image raises nothing, a loaded one is freed.
    ZeBitmap image;
    // The loaders take the target bitmap as a parameter, so a local one serves here, while the
    // change event is still raised by the button on which they are called.
    int32_t& buttonChanges = Count(button);
    EXPECT_FALSE(button.ClearCustomImage(image));
    EXPECT_EQ(buttonChanges, 0);
    // The picker still holds the 300 x 300 of the pad, so this selection succeeds.
    EXPECT_TRUE(button.LoadCustomImage(image));
    EXPECT_EQ(buttonChanges, 1);
    EXPECT_TRUE(button.ClearCustomImage(image));
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(buttonChanges, 2);
    // Stock images start in the stock folder.
    EXPECT_TRUE(button.LoadCustomStockImage(image));
    EXPECT_EQ(g_pickedId, "CustomGUIDesigner_LoadStockImage");
    EXPECT_EQ(g_pickedStart, ZeCustomGUIItem::GetStockImageFolder().ToUTF8());
    EXPECT_EQ(buttonChanges, 3);
}

TEST_F(ZeCustomGUIItemPanelsTest, StockImageNamesNeverLeaveTheStockFolder)
{
    const ZeString folder = ZeCustomGUIItem::GetStockImageFolder();
    EXPECT_TRUE(folder.ToUTF8().ends_with("/Data/GUI/Images")) << folder.ToUTF8();
    // The test works with real files, so the folder has to exist before the images are saved into
    // it.
    std::filesystem::create_directories(folder.ToUTF8());
    ZeBitmap stock;
    stock.SetSize(3, 2);
    stock.SavePNGFile(ZeFile::CombinePath(folder, ZeString("Dot.png")));
    // A file beside the folder that a climbing name would reach.
    stock.SavePNGFile(ZeFile::CombinePath(folder, ZeString("../Outside.png")));

    ZeBitmap image;
    EXPECT_TRUE(ZeCustomGUIItem::LoadStockImage(image, ZeString("Dot.png")));
    EXPECT_EQ(image.GetWidth(), 3);
    // Names that climb with either kind of slash, the bare parent folder, an empty name, a
    // subfolder and an absolute path must all be refused. "Missing.png" is the plain case: an
    // acceptable name with no file behind it.
    for (const char* name :
         {"../Outside.png", "..", "", "sub/Dot.png", "..\\Outside.png", "/etc/hostname", "Missing.png"})
    {
        ZeBitmap refused;
        EXPECT_FALSE(ZeCustomGUIItem::LoadStockImage(refused, ZeString::FromUTF8(name))) << name;
        // A refused load must also leave the target bitmap empty, not just return false.
        EXPECT_EQ(refused.GetWidth(), 0) << name;
    }
}

TEST_F(ZeCustomGUIItemPanelsTest, TheTabHolderShowsOnePageAndKeepsTheSelectionInTheItem)
{
    ZeCustomGUIItem& knob = Add("Knob");
    int32_t& changes = Count(knob);
    // Deliberately beyond the two tabs added below. Binding the selection pulls it back to 1, the
    // last index, and writes that into the variable.
    int32_t selected = 7;
    ZeTabSetHolder* holder = ZeCustomGUIPanelBuilder::AddTabHolder(knob, *window, nullptr, ZeString("Tabs"));
    ZePanel* templates = ZeCustomGUIPanelBuilder::AddTabPage(*holder, ZeString("Templates"));
    ZePanel* custom = ZeCustomGUIPanelBuilder::AddTabPage(*holder, ZeString("Custom"));
    // Comes after both pages are added, because the stored index is clamped to the number of tabs
    // present at this point.
    ZeCustomGUIPanelBuilder::BindTabSelection(*holder, selected);
    EXPECT_EQ(selected, 1) << "clamped to the tabs";
    // The panel holding the pages gets its id from the holder's: "Tabs" followed by "Panel".
    EXPECT_EQ(holder->pagePanel->id.ToUTF8(), "TabsPanel");
    EXPECT_EQ(templates->id.ToUTF8(), "Templates");
    EXPECT_EQ(holder->tabSet->GetTabCount(), 2);
    EXPECT_TRUE(custom->flags.visible.Get());
    EXPECT_FALSE(templates->flags.visible.Get());

    holder->tabSet->SetSelection(0, true);
    // The new index reaches the bound variable and the pages change places only when the posted
    // events have been handled.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(templates->flags.visible.Get());
    // Only a lower bound: switching tabs has to tell the item's listeners, but how often is left
    // open.
    EXPECT_GE(changes, 1);
}
// A panel keeps any size it is given (a knob would stay square, see the item window's tests).
TEST_F(ZeCustomGUIItemPanelsTest, PositionButtonsKeepTheirRangesAndEditTheItemAtOnce)
{
    ZeCustomGUIItem& panel = Add("Panel");
    // Set before the panel is built, because this opening value is what the reset at the end must
    // bring back.
    panel.x = 100;
    ZeControl& w = Build(panel, &ZeCustomGUIItem::CreateSettingsPanel);
    int32_t& changes = Count(panel);
    // The field is a pointer into the item, so each case reads the item itself and not what the
    // control shows.
    struct Case
    {
        const char* id;
        const char* typed;
        int32_t* field;
        int32_t expected;
    };
    // Positions are limited to -10 to 4000 and sizes to 1 to 4000, so "-50" becomes -10, "5000"
    // and "9999" become 4000, and a width of "0" becomes 1. Values within the range, such as 77,
    // are stored as typed.
    const Case cases[] = {
        {"X", "-50", &panel.x, -10}, {"X", "5000", &panel.x, 4000}, {"Y", "-10", &panel.y, -10},
        {"W", "0", &panel.width, 1}, {"W", "77", &panel.width, 77}, {"H", "9999", &panel.height, 4000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " " + c.typed);
        auto* control = Find<ZeValueControl>(w, c.id);
        ASSERT_NE(control, nullptr);
        Type(*control, c.typed);
        EXPECT_EQ(*c.field, c.expected);
    }
    // One event for each of the six entries; an entry that was clamped counts like any other, as
    // it changed its field as well.
    EXPECT_EQ(changes, 6);
    // The reset goes back to the value the panel was opened with.
    ASSERT_TRUE(Find<ZeValueControl>(w, "X")->GetBinding(false)->ResetToDefault());
    EXPECT_EQ(panel.x, 100);
}

TEST_F(ZeCustomGUIItemPanelsTest, EachKindsSettingsPanelHoldsItsOwnControlsOnly)
{
    // The control ids that a kind must show, those it must not show, and the number of targets it
    // has.
    struct Case
    {
        const char* type;
        std::vector<const char*> present;
        std::vector<const char*> absent;
        int32_t targets;
    };
    const Case cases[] = {
        {"Button", {"LockSet", "GenerateNote", "Alpha0", "Alpha1", "MinClickAlpha"}, {"Spacing"}, 1},
        {"Selector",
         {"Spacing", "ContentBorder", "ItemsText"},
         {"LockSet", "GenerateNote", "Alpha0", "Alpha1", "MinClickAlpha"},
         1},
        {"XYPad", {"ColorBg", "ColorLines", "BorderX", "BorderY"}, {}, 2},
        {"Knob", {"X", "Y", "W", "H", "Name", "ImageID"}, {"LockSet", "Round"}, 1},
        {"Panel", {"Round", "CompressX", "CompressY", "ShiftX", "ShiftY"}, {}, 1},
        {"Slider", {"ShadowAlpha", "Border", "Direction", "DraggingDirection"}, {}, 1},
        {"Text", {"Font", "Layout", "ValueToSet"}, {}, 1},
        {"Needle", {"Color", "LineSize", "CenterX", "MaxY"}, {}, 1},
        {"Meter", {"Color1", "Color2", "LineSize"}, {}, 1},
        {"Tuner", {"TunerSource", "Notes"}, {}, 1},
        {"Analyzer", {"AnalyzerSource", "AnalyzerSettings"}, {}, 1},
        {"Order", {"Round", "BgAlpha", "BgAlphaSelected"}, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Each kind gets an item and a window of its own, so a control of an earlier kind cannot
        // satisfy or spoil the search.
        ZeControl& w = Build(Add(c.type), &ZeCustomGUIItem::CreateSettingsPanel);
        for (const char* id : c.present)
            EXPECT_NE(w.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
        for (const char* id : c.absent)
            EXPECT_EQ(w.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
        // Each target has a Clear button with the same id, so counting them counts the targets.
        // The pad has two, and the other kinds listed here have one.
        EXPECT_EQ(CountControls(w, "Clear"), c.targets) << "one Clear button per target";
    }
    // The text's alignment is a selector with one cell per alignment.
    auto& text = static_cast<ZeCustomGUITextItem&>(Add("Text"));
    // Set before building, so the selector must open on the stored alignment: index 2 reads
    // "Right", the last of the three cells, while cell 0 reads "Left".
    text.layout = 2;
    auto* layout = Find<ZeSelector>(Build(text, &ZeCustomGUIItem::CreateSettingsPanel), "Layout");
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->GetItemCount(), 3);
    EXPECT_EQ(layout->GetItemContent(0).GetText().ToUTF8(), "Left");
    EXPECT_EQ(layout->GetBinding(false)->GetText().ToUTF8(), "Right");
}

TEST_F(ZeCustomGUIItemPanelsTest, OffValuesAndSilentSettingsChangeNothingVisible)
{
    auto& button = static_cast<ZeCustomGUIButtonItem&>(Add("Button"));
    ZeControl& w = Build(button, &ZeCustomGUIItem::CreateSettingsPanel);
    // These two settings have an "off" state, and a new button starts with it. The binding must
    // show the word and not the stored number.
    EXPECT_EQ(Find<ZeValueControl>(w, "GenerateNote")->GetBinding(false)->GetText().ToUTF8(), "Off");
    EXPECT_EQ(Find<ZeValueControl>(w, "MinClickAlpha")->GetBinding(false)->GetText().ToUTF8(), "Off");
    int32_t& changes = Count(button);
    // The note is typed as a plain number but shown with its name, so 60 reads back as "60 (C4)".
    Type(*Find<ZeValueControl>(w, "GenerateNote"), "60");
    EXPECT_EQ(button.generateNote, 60);
    EXPECT_EQ(Find<ZeValueControl>(w, "GenerateNote")->GetBinding(false)->GetText().ToUTF8(), "60 (C4)");
    Type(*Find<ZeValueControl>(w, "MinClickAlpha"), "30");
    EXPECT_DOUBLE_EQ(button.minClickAlpha, 0.3);
    TypeInto(*Find<ZeEdit>(w, "LockSet"), "1,2,3");
    TypeInto(*Find<ZeEdit>(w, "ImageID"), "Drum");
    EXPECT_EQ(button.lockSet.ToUTF8(), "1,2,3");
    EXPECT_EQ(button.imageId.ToUTF8(), "Drum");
    // All four edits above were stored, which the field checks prove, so a zero here means silence
    // and not a lost edit.
    EXPECT_EQ(changes, 0) << "these settings show at the next repaint or export";
    // The counterpart: this edit must raise the event, which shows that the counter is connected
    // and the zero above was real.
    Type(*Find<ZeValueControl>(w, "Alpha1"), "40");
    EXPECT_EQ(changes, 1);

    // The name raises both the change and the edit event.
    int32_t edits = 0;
    ZeEventReceiver receiver;
    // The edit event is separate from the change event counted by Count, so it needs its own
    // handler and counter.
    button.editedEvent.AddHandler(&receiver, [&edits](ZeCustomGUIItemEventArgs&) { ++edits; });
    TypeInto(*Find<ZeEdit>(w, "Name"), "Kick");
    EXPECT_EQ(button.name.ToUTF8(), "Kick");
    EXPECT_EQ(edits, 1);
    // The edit of "Alpha1" and the edit of the name, one event each.
    EXPECT_EQ(changes, 2);
}

TEST_F(ZeCustomGUIItemPanelsTest, TargetsArePickedClearedAndShownWithAStaleIdInRed)
{
    auto* plugin = new ZeGainTestPlugin(0, 3);
    ZeTestHost host{plugin};
    // The multiparameters are named only after the plugin has been set up, and the project gets
    // the plugin after that, so the item sees the final names.
    plugin->Setup();
    const char* names[] = {"Gain", "Drive", "Mix"};
    for (int32_t i = 0; i < 3; ++i)
        ZePluginModulation(*plugin).GetMultiParameter(i)->Name = ZeString::FromLatin1(names[i]);
    project.plugin = plugin;
    ZeCustomGUIItem& knob = Add("Knob");
    knob.name = ZeString("Old");
    // The index points at "Drive" while the stored ID says "Renamed". The caption shows the label
    // of the multiparameter at the index and adds the stored ID as the one expected.
    knob.target = 1;
    knob.targetId = ZeString("Renamed");
    const std::string drive = ZePluginModulation(*plugin).GetMultiParameter(1)->GetLabel(false, true).ToUTF8();
    EXPECT_EQ(knob.GetTargetCaption(false).ToUTF8(), drive + " (should be <cred>Renamed</cred>)");
    // Asking for the caption also corrects the item: with three multiparameters the index 9
    // becomes 2, and the caption uses that one.
    knob.target = 9;
    EXPECT_EQ(knob.GetTargetCaption(false).ToUTF8(),
              ZePluginModulation(*plugin).GetMultiParameter(2)->GetLabel(false, true).ToUTF8() +
                  " (should be <cred>Renamed</cred>)");
    EXPECT_EQ(knob.target, 2) << "pulled back to the last multiparameter";

    AnswerTargetChoices();
    int32_t& changes = Count(knob);
    g_targetChoice = -1;
    // The call returns after the choice has been answered by the hook, so the result can be
    // checked on the next line.
    knob.ChooseTarget(false);
    EXPECT_EQ(knob.name.ToUTF8(), "Old");
    EXPECT_EQ(changes, 0) << "a cancel changes nothing";
    g_targetChoice = 0;
    knob.ChooseTarget(false);
    EXPECT_EQ(knob.name.ToUTF8(), "Gain");
    EXPECT_EQ(knob.target, 0);
    // A pick stores the index and the full name together. The name is what later reveals that the
    // multiparameter at that index is a different one or has been renamed.
    EXPECT_EQ(knob.targetId, ZePluginModulation(*plugin).GetMultiParameter(0)->GetFullName());
    EXPECT_GE(changes, 1);
    knob.ClearTarget();
    EXPECT_EQ(knob.target, -1);
    EXPECT_TRUE(knob.targetId.IsEmpty());
    EXPECT_EQ(knob.name.ToUTF8(), "Gain") << "Clear leaves the name";
    EXPECT_TRUE(knob.GetTargetCaption(false).IsEmpty());
    // The host is a local and goes out of scope before the fixture's project does, so the project
    // must let go of the plugin here.
    project.plugin = nullptr;
}

// The settings window as the user meets it: a click on Target that picks a multiparameter renames
// the item, and the open Name field shows the new name (editing it again starts from there); the
// caption of a stale target shows its stored ID in red (markup read, not printed); a label is shown
// as its author wrote it, not in the style's capitals.
TEST_F(ZeCustomGUIItemPanelsTest, APickedTargetShowsInTheNameFieldAndAStaleIdIsRed)
{
    auto* plugin = new ZeGainTestPlugin(0, 2);
    ZeTestHost host{plugin};
    plugin->Setup();
    ZePluginModulation(*plugin).GetMultiParameter(0)->Name = ZeString("Drive");
    ZePluginModulation(*plugin).GetMultiParameter(1)->Name = ZeString("Tone");
    project.plugin = plugin;
    ZeCustomGUIItem& text = Add("Text");
    ZeControl& w = Build(text, &ZeCustomGUIItem::CreateSettingsPanel);
    ZeEdit* name = Find<ZeEdit>(w, "Name");
    ASSERT_NE(name, nullptr);
    // Gives the field a typed text that the pick has to replace, so a field that is not refreshed
    // would still show "Drive amount".
    TypeInto(*name, "Drive amount");
    // The Target button is reached through its child, since the Clear button's id is known and its
    // parent is the button wanted.
    ZeControl* clear = w.FindControl(ZeString("Clear"));
    ASSERT_NE(clear, nullptr);
    auto* target = dynamic_cast<ZeButton*>(clear->parent);
    ASSERT_NE(target, nullptr) << "Clear sits on the Target button";
    EXPECT_FALSE(target->flags.captionTextOption);
    int32_t edits = 0;
    ZeEventReceiver receiver;
    text.editedEvent.AddHandler(&receiver, [&edits](ZeCustomGUIItemEventArgs&) { ++edits; });

    AnswerTargetChoices();
    g_targetChoice = 1;
    // The click opens the choice and the installed hook answers it, all within this call. Row 1 is
    // the multiparameter "Tone".
    target->clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(text.name.ToUTF8(), "Tone");
    EXPECT_EQ(name->GetText().ToUTF8(), "Tone") << "the Name field shows the name the pick gave";
    EXPECT_EQ(edits, 1) << "the window retitles as for a typed name";
    const ZeContent* caption = target->GetContentHandle()->Get();
    ASSERT_NE(caption, nullptr);
    // Stored ID and name agree right after the pick, so no warning is added and the caption needs
    // no markup.
    EXPECT_EQ(caption->GetSTML(), nullptr) << "a plain label";
    EXPECT_EQ(caption->text, ZePluginModulation(*plugin).GetMultiParameter(1)->GetLabel(false, true));

    // The multiparameter is renamed after the pick: its stored ID is stale and shown in red, and
    // characters of markup in a name stay characters.
    ZePluginModulation(*plugin).GetMultiParameter(1)->Name = ZeString("Tone & <air>");
    text.targetId = ZeString("Old <tone>");
    // The fields were changed directly, which raises no event, so the open button has to be told
    // to build its caption again.
    text.RefreshTargetLabels();
    caption = target->GetContentHandle()->Get();
    ASSERT_NE(caption, nullptr);
    EXPECT_NE(caption->GetSTML(), nullptr) << "the caption's markup is read";
    EXPECT_EQ(caption->text.FindChar(u'<'), -1) << caption->text.ToUTF8();
    // Markup characters are escaped both in the multiparameter's name and in the stored ID, so the
    // only real tag left is the one that colours the ID. The label counts from 1, so index 1 reads
    // "2".
    EXPECT_EQ(text.GetTargetCaption(false).ToUTF8(),
              "2 : Tone &amp; &lt;air&gt; (should be <cred>Old &lt;tone&gt;</cred>)");

    // Cancelling the choice leaves the name and the field alone.
    g_targetChoice = -1;
    target->clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(name->GetText().ToUTF8(), "Tone");
    // Still the single edit of the pick: a cancel must not raise the edit event.
    EXPECT_EQ(edits, 1);
    project.plugin = nullptr;
}

TEST_F(ZeCustomGUIItemPanelsTest, EachKindsFlagSwitchesComeInOrderAndSomeRepaint)
{
    struct Case
    {
        const char* type;
        std::vector<std::string> switches;
    };
    // The lists are compared as a whole, so a missing switch, an extra one and a changed order all
    // fail. A new flag switch of one of these kinds has to be added here at its place.
    const Case cases[] = {
        {"Analyzer", {"ShowHelp"}},
        {"Panel", {"ShowHelp", "Selectable"}},
        {"Image", {"ShowHelp", "Selectable", "RenderToBackground", "ChangeSizeWhenLoading"}},
        {"Selector",
         {"ShowHelp", "Lock", "AutoDefaultSize", "Static", "ControlIfPossible", "ModulationButton", "Vertical",
          "ClickSwitch"}},
        {"Menu", {"ShowHelp", "Static", "ClickSwitch", "HideCategory"}},
        {"Knob", {"ShowHelp", "Static", "RenderTextToBackground", "ControlIfPossible", "Circular"}},
        {"Text", {"ShowHelp", "RenderTextToBackground", "ControlIfPossible", "SpaceIsNewline", "UpperCase"}},
        {"XYPad", {"ShowHelp", "PaintLines", "ColoredLines"}},
        {"Tuner", {"ShowHelp", "Polytuner"}},
        {"Slider", {"ShowHelp", "AutoBgSmaller", "Static"}},
        {"Order", {"ShowHelp", "Vertical"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        std::vector<std::string> ids;
        CollectCheckBoxes(Build(Add(c.type), &ZeCustomGUIItem::CreateFlagSwitches), ids);
        EXPECT_EQ(ids, c.switches);
    }

    // "Uppercase" of a text repaints at once; "Circular" of a knob changes the knob silently.
    auto& text = static_cast<ZeCustomGUITextItem&>(Add("Text"));
    auto& knob = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    ZeControl& textSwitches = Build(text, &ZeCustomGUIItem::CreateFlagSwitches);
    ZeControl& knobSwitches = Build(knob, &ZeCustomGUIItem::CreateFlagSwitches);
    int32_t& textChanges = Count(text);
    int32_t& knobChanges = Count(knob);
    Find<ZeCheckBox>(textSwitches, "UpperCase")->Toggle();
    Find<ZeCheckBox>(knobSwitches, "Circular")->Toggle();
    // The toggles may post their changes, so the queue is run before the flags and both counters
    // are compared.
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(text.textTransform.upperCase);
    EXPECT_TRUE(knob.circular);
    EXPECT_EQ(textChanges, 1);
    EXPECT_EQ(knobChanges, 0);
}
// A picture of a slider's units-inside and shadow panels, opened and enabled, for a look by eye.
TEST_F(ZeCustomGUIItemPanelsTest, TheUnitsInsideAndShadowPanelsPaint)
{
    auto& slider = static_cast<ZeCustomGUISliderItem&>(Add("Slider"));
    slider.unitsInsideCollapsed = false;
    slider.showUnitsInside = true;
    slider.shadowCollapsed = true;
    slider.showShadow = true;
    slider.CreateUnitsInsidePanel(*window, nullptr);
    slider.CreateShadowPanel(*window, nullptr);
    // The collapse state is passed by pointer: false opens this panel and true folds the one
    // below, so the picture shows both states.
    bool open = false;
    ZePanel* colorize =
        slider.CreateColorizePanel(*window, nullptr, slider.colorAdjustment, &open, ZeString("Colorize"), nullptr, 2);
    bool folded = true;
    slider.CreateColorizePanel(*window, nullptr, slider.trackColorAdjustment, &folded, ZeString("Colorize background"),
                               nullptr, 3);
    window->SetSize(ZeSize{520, 760});
    ZeTestShowWindow(*scope.system, *window);
    // The window is marked for repainting and then one frame is run, which leaves the painted
    // image in the back buffer that is read next.
    window->Invalidate();
    scope.system->Frame(window.get());
    ZeBitmap* shot = scope.system->GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("custom-gui-units-inside-and-shadow.png")));
    EXPECT_GT(shot->GetWidth(), 0);
    // More than a caption row could take, so the panel really was laid out open.
    EXPECT_GT(colorize->size.height, 100);
    // The id is made from the caption, "Colorize background" giving "ColorizeBackground". Without
    // that, two colorize panels in one window would share an id and a search could find the wrong
    // one.
    ZeControl* background = window->FindControl(ZeString("ColorizeBackground"));
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->IsCollapsed());
    EXPECT_NE(background, colorize) << "each colorize panel has an id of its own";
}
TEST_F(ZeCustomGUIItemPanelsTest, EveryHelpTextBeginsWithItsLabelInANameTag)
{
    for (const char* type : {"Knob", "Slider", "Button", "Selector", "XYPad", "Text", "Panel", "Image", "Needle"})
    {
        SCOPED_TRACE(type);
        ZeCustomGUIItem& item = Add(type);
        ZeControl& w = Build(item, &ZeCustomGUIItem::CreateSettingsPanel);
        // The further builders add to the same window, so a single walk over it gathers the help
        // texts of the settings, switches, shadow and colorize panels.
        item.CreateFlagSwitches(w);
        item.CreateShadowPanel(w, nullptr);
        // The panel keeps editing the record it is given, so the record must outlive the window
        // and stay in place. A deque keeps references to its earlier elements valid when more are
        // added at the end.
        item.CreateColorizePanel(w, nullptr, adjustments.emplace_back(), nullptr, ZeString("Colorize"), nullptr, 0);
        std::vector<std::pair<std::string, std::string>> helps;
        CollectHelps(w, helps);
        // Guards the loop below, which would pass without checking anything if no help text had
        // been collected.
        EXPECT_GT(helps.size(), 10u);
        // The search is confined to position 0, so a tag further inside the text does not count;
        // the help must start with it.
        for (const auto& [id, help] : helps)
            EXPECT_EQ(help.rfind("<name>", 0), 0u) << id << ": " << help;
    }
}
// A folded panel in a narrow window: the preset buttons leave for the caption row's overflow menu,
// "To all" and "Enable" stay, and nothing is cut at the right edge.
TEST_F(ZeCustomGUIItemPanelsTest, ANarrowWindowMovesThePresetButtonsIntoTheOverflowMenu)
{
    auto& slider = static_cast<ZeCustomGUISliderItem&>(Add("Slider"));
    slider.shadowCollapsed = true;
    ZePanel* shadow = slider.CreateShadowPanel(*window, nullptr);
    ZeTestShowWindow(*scope.system, *window);
    // Narrowed only after the window is shown, then laid out again, so the caption row has to give
    // up buttons for lack of room.
    window->SetSize(ZeSize{300, 100});
    window->LayoutWindow();
    window->Invalidate();
    scope.system->Frame(window.get());
    ZeBitmap* shot = scope.system->GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("custom-gui-folded-panel-narrow.png")));
    EXPECT_LE(shadow->size.width, 300);
    // A button counts as shown only if it has a control in the caption row and that control is
    // visible. The caption button itself stays in the panel's list either way, so its presence
    // there would prove nothing.
    const auto shown = [shadow](const char* id)
    {
        ZeCaptionButton* button = CaptionButton(*shadow, id);
        return button != nullptr && button->panelButton != nullptr && button->panelButton->flags.visible.Get();
    };
    EXPECT_TRUE(shown("ToAll"));
    EXPECT_TRUE(shown("Enable"));
    EXPECT_FALSE(shown("Presets"));
    EXPECT_FALSE(shown("Paste"));
}
} // namespace itempanelstest
