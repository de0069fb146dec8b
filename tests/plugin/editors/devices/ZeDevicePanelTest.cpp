// The device panel and the Easy screen on the headless window system: the selector and the edit
// button, the Easy screen's groups, tabs and rows, the bar graph's geometry and a painted Easy screen
// compared with its stored picture.
#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeImageStatic.h"
#include "controls/ZeLinkLabel.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeOrderControl.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "controls/values/ZeXYPad.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/module/ZeModule.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZeCategorizerItemSelector.h"
#include "dialogs/presets/ZeDeviceSaveDialog.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "graphs/meters/ZeLevelBar.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeEasyScreen.h"
#include "modulation/editors/ZeModulationEditorKit.h"
#include "modulation/editors/ZeMultiParameterBarGraph.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/meters/ZePluginMeterSet.h"
#include "plugin/editors/panel/ZePluginEditorPanel.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "plugin/products/ZeProductFiles.h"
#include "plugin/state/ZeDevices.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/drawing/ZeDrawerTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeEditorKitScope.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
struct DevicePanelScope : stylescopetest::ModuleScope
{
    DevicePanelScope()
    {
        ZeAudioPluginEditor::s_editorModule = &module;
        ZeInstallDeviceTestData();
    }
    ~DevicePanelScope() { ZeAudioPluginEditor::s_editorModule = nullptr; }
};

ZeControl* DevicePanelFind(ZeControl* control, const std::string& id)
{
    if (control == nullptr)
        return nullptr;
    if (control->id.ToUTF8() == id)
        return control;
    for (ZeControl* child : control->children)
        if (ZeControl* found = DevicePanelFind(child, id))
            return found;
    return nullptr;
}

/// A click on the editor's EDIT caption button as the user makes it, with the keys held (the
/// button's click is posted to the next frame tick, which runs the global queue).
void ClickEditButton(DevicePanelScope& scope, ZeAudioPlugin* plugin, uint8_t keys)
{
    ZeControl* window = ZeAudioPluginEditor::Of(plugin)->GetPluginWindow();
    scope.system->Frame(window);
    ZeControl* button = ZeAudioPluginEditor::Of(plugin)->m_editButton->panelButton;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->flags.visible);
    // Past the pause in which pointer input is ignored after a window closed.
    scope.system->clockMs += 1000;
    scope.system->modifiers = keys;
    scope.system->PostClick(button->window, ZePoint{button->windowPosition.x + button->size.width / 2,
                                                    button->windowPosition.y + button->size.height / 2});
    scope.system->ProcessMessages();
    ZeGlobalEventQueue().Run();
    scope.system->modifiers = 0;
    scope.system->Frame(window);
}

/// The ids of the panel's captioned group panels, the tab sets and their pages, in tree order, as
/// one text: "Main Filter" or "[FX: Delay Reverb] ...".
/// The first control of the class with the id, depth first.
template <typename T> T* DevicePanelFindAs(ZeControl* control, const std::string& id)
{
    if (control == nullptr)
        return nullptr;
    if (auto* found = dynamic_cast<T*>(control); found != nullptr && control->id.ToUTF8() == id)
        return found;
    for (ZeControl* child : control->children)
        if (T* found = DevicePanelFindAs<T>(child, id))
            return found;
    return nullptr;
}

void DevicePanelOutline(ZeControl* control, std::string& text)
{
    for (ZeControl* child : control->children)
    {
        if (auto* tabs = dynamic_cast<ZeTabSet*>(child))
        {
            text += (text.empty() ? "" : " ") + std::string("tabs") + std::to_string(tabs->GetTabCount());
            continue;
        }
        const bool group =
            dynamic_cast<ZePanel*>(child) != nullptr && child->parent != nullptr && (child->GetCaption().Length() > 0);
        if (group)
            text += (text.empty() ? "" : " ") + child->id.ToUTF8();
        DevicePanelOutline(child, text);
    }
}

/// A bitmap drawer that answers the style questions itself: colour 1 grey, no font, scale 1.
using DevicePanelPlainDrawer = drawertest::PlainDrawer;

/// A plug-in with count multiparameters named M0... in the groups given.
struct EasyRig
{
    DevicePanelScope scope;
    ZeGainTestPlugin* plugin;
    ZeTestHost host;
    std::unique_ptr<ZeControl> window;
    ZePanel* panel = nullptr;

    explicit EasyRig(const std::vector<const char*>& groups)
        : plugin(new ZeGainTestPlugin(0, static_cast<int32_t>(groups.size())))
        , host(plugin)
        , window(scope.MakeWindow("Easy"))
    {
        for (size_t i = 0; i < groups.size(); ++i)
        {
            ZeMultiParameter& m = *ZePluginModulation(*plugin).GetMultiParameter(static_cast<int32_t>(i));
            m.Name = ZeString::FromUTF8(("M" + std::to_string(i)).c_str());
            m.Group = ZeString::FromUTF8(groups[i]);
        }
        panel = new ZePanel(window.get(), ZeString("DeviceEditors"), false);
    }
    /// Shows the built panel in a 640 x 480 window.
    void Show()
    {
        window->minimalClientSize = ZeSize{640, 480};
        window->SetOverlayControl(panel);
        scope.system->CreateNativeWindow(window.get());
        ZeTestShowWindow(*scope.system, *window);
    }
    /// Shows the built panel and writes its picture to the test output.
    void SavePicture(const char* name)
    {
        Show();
        window->Invalidate();
        scope.system->Frame(window.get());
        ZeBitmap* shot = scope.system->GetBackBuffer(window.get());
        ASSERT_NE(shot, nullptr);
        shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath(name).c_str()));
    }
    std::string Build()
    {
        ZeBuildEasyScreenControls(*plugin, *panel);
        std::string text;
        DevicePanelOutline(panel, text);
        return text;
    }
};
} // namespace

TEST(ZeDevicePanelTest, GroupsGiveOnePanelEachAndTabsGatherTheirGroups)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> groups;
        const char* outline;
    };
    const Case cases[] = {
        {"plain groups", {"Main", "Main", "Filter"}, "Main Filter"},
        {"tabs", {"FX#Delay", "FX#Reverb", "Amp#Drive"}, "tabs2 Delay Reverb Drive"},
        {"a group without # stays on the tab",
         {"FX#Delay", "FX#Reverb", "Amp#Drive", "Out"},
         "tabs2 Delay Reverb Drive Out"},
        {"# goes back to the panel, a later tab starts a new tab set",
         {"FX#Delay", "Amp#Drive", "#Out", "Mod#LFO"},
         "tabs2 Delay Drive Out tabs1 LFO"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EasyRig rig(c.groups);
        EXPECT_EQ(rig.Build(), c.outline);
    }
}

TEST(ZeDevicePanelTest, ARowHoldsAtMostSixteenControls)
{
    EasyRig rig(std::vector<const char*>(17, "Main"));
    for (int32_t i = 0; i < 17; ++i)
        ZePluginModulation(*rig.plugin).GetMultiParameter(i)->GUISameRow = true;
    rig.Build();
    ZeControl* group = DevicePanelFind(rig.panel, "Main");
    ASSERT_NE(group, nullptr);
    std::vector<int32_t> rows;
    for (ZeLayout* layout : group->layouts)
    {
        int32_t controls = 0;
        for (ZeControl* control : layout->controls)
            controls += control->id.ToUTF8() != "4" ? 1 : 0;
        if (controls > 0)
            rows.push_back(controls);
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{16, 1}));
}

TEST(ZeDevicePanelTest, HiddenMultiparametersLeaveTheEmptyScreen)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    for (int32_t i = 0; i < plugin->GetMultiParameterCount(); ++i)
        ZePluginModulation(*plugin).GetMultiParameter(i)->Name = ZeString("*hidden");
    plugin->ShowEditor();
    ZeControl* empty = DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "NoEditor");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Drive"), nullptr)
        << "no control of a hidden one";
    EXPECT_EQ(DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Continuous"), nullptr)
        << "no bottom switches";
    plugin->DestroyPluginWindow();
}

// A device switch from the selector closes the multiparameters' settings editors (each shows a
// multiparameter of the device being left); the manager stays and shows the new device's list.
TEST(ZeDevicePanelTest, ADeviceSwitchClosesTheSettingsEditorsAndKeepsTheManager)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ASSERT_NE(ZeMultiParameterManager::Open(ZeAudioPluginEditor::Of(plugin)->GetPluginWindow(), plugin, 0), nullptr);
    ASSERT_NE(ZeMultiParameterEditor::Open(*ZePluginModulation(*plugin).GetMultiParameter(1), -1), nullptr);
    plugin->GetDeviceView().currentDevice = 1; // the selector's binding writes the chosen index first
    plugin->OnDeviceSelectorChanged(1);
    EXPECT_EQ(plugin->GetCurrentDeviceName().ToUTF8(), "Bright");
    EXPECT_EQ(ZeMultiParameterEditor::Find(ZePluginModulation(*plugin).GetMultiParameter(1)), nullptr);
    EXPECT_NE(ZeMultiParameterManager::Find(plugin), nullptr);
    ZeMultiParameterManager::Close(plugin);
    plugin->DestroyPluginWindow();
}

// The settings editor's actions end in the plug-in's refresh: every multiparameter's steps follow
// its fine-control flag, the Easy screen is built again, the host hears of a changed name (and only
// then), and the open manager shows it. The plug-in menu's "Custom GUI for devices" (920) flips the
// option and builds the Easy screen again.
TEST(ZeDevicePanelTest, EditorActionsBringThePluginAndTheEasyScreenUpToDate)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    plugin->ActualiseParameterNames(false);
    ZeMultiParameterManager* manager =
        ZeMultiParameterManager::Open(ZeAudioPluginEditor::Of(plugin)->GetPluginWindow(), plugin, 0);
    ASSERT_NE(manager, nullptr);
    ZeMultiParameter& width = *ZePluginModulation(*plugin).GetMultiParameter(2);
    const auto fineStep = [&] { return width.Value.GetDoubleBinding().GetFineStep(); };
    ASSERT_NEAR(fineStep(), 2.5e-4, 1e-12);
    ASSERT_EQ(DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Advanced"), nullptr)
        << "no advanced multiparameter yet";
    ZeMultiParameterEditor* editor =
        ZeMultiParameterEditor::Open(*ZePluginModulation(*plugin).GetMultiParameter(1), -1);
    ASSERT_NE(editor, nullptr);

    // "Advanced" on "Tone": the Easy screen gains its Basic / Advanced switch; no name changed.
    width.GUIFineControl = true;
    const int32_t told = host.adapter.namesChanged;
    auto* advanced = dynamic_cast<ZeCheckBox*>(editor->FindControl(ZeString("Advanced")));
    ASSERT_NE(advanced, nullptr);
    advanced->Toggle();
    EXPECT_TRUE(ZePluginModulation(*plugin).GetMultiParameter(1)->GUIAdvanced);
    EXPECT_NE(DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Advanced"), nullptr)
        << "the Easy screen was built again";
    EXPECT_NEAR(fineStep(), 2.5e-5, 1e-12) << "every multiparameter's steps, not only the edited one's";
    EXPECT_EQ(host.adapter.namesChanged, told) << "the names stayed";

    // A new name: the host is told once, the Easy screen and the manager's row show it.
    editor->nameEdit->SetText(ZeString("Colour"));
    editor->nameEdit->FireChangeEvent();
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(1)->Name.ToUTF8(), "Colour");
    EXPECT_EQ(host.adapter.namesChanged, told + 1);
    EXPECT_NE(DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Colour"), nullptr);
    EXPECT_EQ(DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Tone"), nullptr);
    EXPECT_NE(manager->GetRowText(1).Find(ZeString("Colour")), -1) << manager->GetRowText(1).ToUTF8();
    ZeMultiParameterEditor::CloseAll(plugin);
    ZeMultiParameterManager::Close(plugin);

    // The plug-in menu's 920: the option flips and the Easy screen is built anew.
    const bool custom = plugin->IsDeviceCustomGUIEnabled();
    new ZeStatic(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, ZeString("Marker"), ZeContentPtr(ZeString(), 0));
    width.GUIFineControl = false;
    ZeAudioPluginEditor::Of(plugin)->OnPluginMenu(920);
    EXPECT_NE(plugin->IsDeviceCustomGUIEnabled(), custom);
    EXPECT_NEAR(fineStep(), 2.5e-4, 1e-12);
    EXPECT_EQ(DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Marker"), nullptr)
        << "the panel was emptied and built again";
    EXPECT_NE(DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Drive"), nullptr);
    ZeAudioPluginEditor::Of(plugin)->OnPluginMenu(920);
    EXPECT_EQ(plugin->IsDeviceCustomGUIEnabled(), custom);

    // The settings window's "Custom GUI for devices" box (offered for a device with a GUI) as well.
    plugin->GetDeviceSideSettings().AddSubItem(ZeString("GUI"));
    ZeAudioPluginEditor::Of(plugin)->OnSettingsButton();
    ZeControl* settings = ZeAudioPluginEditor::Of(plugin)->GetPluginSettingsWindow();
    ASSERT_NE(settings, nullptr);
    std::function<ZeCheckBox*(ZeControl*)> find = [&](ZeControl* control) -> ZeCheckBox*
    {
        if (auto* box = dynamic_cast<ZeCheckBox*>(control);
            box != nullptr && box->GetContentHandle()->GetText().ToUTF8() == "Custom GUI for devices")
            return box;
        for (ZeControl* child : control->children)
            if (ZeCheckBox* found = find(child))
                return found;
        return nullptr;
    };
    ZeCheckBox* box = find(settings);
    ASSERT_NE(box, nullptr);
    new ZeStatic(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, ZeString("Marker"), ZeContentPtr(ZeString(), 0));
    box->Toggle();
    ZeGlobalEventQueue().Run();
    EXPECT_NE(plugin->IsDeviceCustomGUIEnabled(), custom);
    EXPECT_EQ(DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Marker"), nullptr)
        << "the Easy screen was built again";
    plugin->DestroyPluginWindow();
}

TEST(ZeDevicePanelTest, TheSelectorSwitchesDevicesAndTheEditButtonTheViews)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    const int32_t hooks = plugin->devicesLoaded;
    plugin->ShowEditor();
    EXPECT_EQ(plugin->devicesLoaded, hooks + 1) << "the device hook runs once the edit button is made";
    auto* selector = dynamic_cast<ZeSelector*>(
        DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->GetPluginWindow(), "DeviceSelector"));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetItemCount(), 3);
    EXPECT_EQ(selector->GetSelection(), 0);
    ASSERT_NE(ZeAudioPluginEditor::Of(plugin)->m_editButton, nullptr);
    EXPECT_FALSE(plugin->GetDeviceView().deviceEditMode) << "the plug-in starts on the Easy screen";
    EXPECT_TRUE(ZeAudioPluginEditor::Of(plugin)->m_easyScreen->flags.visible);
    EXPECT_NE(DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Drive"), nullptr);

    ZePluginModulation(*plugin).GetMultiParameter(0)->SetValue(0.9);
    selector->SetSelection(1, false);
    plugin->OnDeviceSelectorChanged(selector->GetSelection());
    EXPECT_EQ(plugin->GetCurrentDeviceName().ToUTF8(), "Bright");
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors->GetCaption().ToUTF8(), "Bright")
        << "the Easy screen names its device";
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors->captionType, 2);
    EXPECT_EQ(selector->GetSelection(), 1);
    EXPECT_NEAR(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), 0.55, 1e-12);
    plugin->OnDeviceSelectorChanged(0);
    EXPECT_NEAR(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), 0.9, 1e-12)
        << "the first device's value was kept";

    // A click on the edit button switches edit mode and shows the edit view; the next one the Easy screen.
    ClickEditButton(scope, plugin, 0);
    EXPECT_TRUE(plugin->GetDeviceView().deviceEditMode);
    EXPECT_FALSE(ZeAudioPluginEditor::Of(plugin)->m_easyScreen->flags.visible);
    EXPECT_TRUE(ZeAudioPluginEditor::Of(*plugin).IsEditViewShown());
    ClickEditButton(scope, plugin, 0);
    EXPECT_FALSE(plugin->GetDeviceView().deviceEditMode);
    EXPECT_TRUE(ZeAudioPluginEditor::Of(plugin)->m_easyScreen->flags.visible);
    plugin->DestroyPluginWindow();
}

// A plug-in with devices only: its editor is the Easy screen, without edit button, side panels or
// parameter editor; its meters are still made (in a hidden "Meters" control of the edit screen),
// and the Easy screen takes them into the device meters panel beside it.
TEST(ZeDevicePanelTest, ADevicesOnlyEditorIsTheEasyScreenWithItsMetersMadeHidden)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    plugin->SetDevicesOnly(true);
    plugin->GetEditorOptions().hasRightPanel = true;
    plugin->SetMeterKinds(ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterOutput);
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ZeAudioPluginEditor& editor = *ZeAudioPluginEditor::Of(plugin);
    ZeControl* window = editor.GetPluginWindow();
    EXPECT_EQ(editor.m_editButton, nullptr);
    EXPECT_TRUE(editor.m_easyScreen->flags.visible);
    EXPECT_NE(DevicePanelFind(editor.m_deviceEditors, "Drive"), nullptr);
    EXPECT_EQ(DevicePanelFind(window, "LeftPanel"), nullptr);
    EXPECT_EQ(DevicePanelFind(window, "RightPanel"), nullptr);
    EXPECT_EQ(editor.GetParameterEditor(), nullptr) << "no parameter editor is ever built";
    // The Easy screen comes first and has meters of its own: these are the edit screen's.
    ZeControl* editScreen = DevicePanelFind(window, "EditScreen");
    ASSERT_NE(editScreen, nullptr);
    ZeControl* meters = DevicePanelFind(editScreen, "Meters");
    ASSERT_NE(meters, nullptr);
    ASSERT_NE(meters->parent, nullptr);
    EXPECT_EQ(meters->parent->id.ToUTF8(), "EditScreen");
    EXPECT_EQ(meters->controlType, 5);
    EXPECT_FALSE(meters->flags.visible);
    // Made there, the meters then go beside the Easy screen, into the device meters panel.
    ZePluginMeterSet* set = ZePluginMeterSet::Of(*plugin);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->meters, nullptr);
    ASSERT_NE(editor.m_deviceMetersPanel, nullptr);
    EXPECT_EQ(set->meters->parentControl, editor.m_deviceMetersPanel->container);
    EXPECT_FALSE(editor.m_deviceMetersPanel->container->children.IsEmpty());
    plugin->DestroyPluginWindow();
}

// With devices the edit screen is a panel of its own, without the toolbar's layout: the
// multiparameters' own panel goes to its first layout, before the side panels.
TEST(ZeDevicePanelTest, TheMultiparametersPanelOfTheEditScreenComesFirstWithDevices)
{
    DevicePanelScope scope;
    for (const bool toolbar : {false, true})
    {
        SCOPED_TRACE(toolbar ? "with the toolbar" : "without the toolbar");
        auto* plugin = new ZeDeviceTestPlugin();
        plugin->GetEditorOptions().showToolbar = toolbar;
        plugin->GetEditorOptions().hasRightPanel = true;
        plugin->GetEditorOptions().hasMultiParameterPanel = true;
        ZeTestHost host(plugin);
        plugin->SelectDevice(false, false);
        plugin->ShowEditor();
        ZeControl* edit = DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->GetPluginWindow(), "EditScreen");
        ASSERT_NE(edit, nullptr);
        ASSERT_GE(edit->layouts.Count(), 2);
        ASSERT_FALSE(edit->layouts[0]->controls.IsEmpty());
        EXPECT_EQ(edit->layouts[0]->controls[0]->id.ToUTF8(), "MultiParameters");
        plugin->DestroyPluginWindow();
    }
}

// With devices the Easy screen and the edit view lie over each other in the client area, the Easy
// screen first, and the container measures only the one shown: the edit button shows one at a time.
TEST(ZeDevicePanelTest, TheEasyScreenAndTheEditViewOverlayOneShownAtATime)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ZeAudioPluginEditor& editor = *ZeAudioPluginEditor::Of(plugin);
    ZeControl* easy = editor.m_easyScreen;
    ASSERT_NE(easy, nullptr);
    ZeControl* container = easy->parent;
    ZeControl* edit = DevicePanelFind(container, "EditScreen");
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->parent, container);
    int32_t easyAt = -1;
    int32_t editAt = -1;
    for (int32_t i = 0; i < container->children.Count(); ++i)
    {
        if (container->children[i] == easy)
            easyAt = i;
        if (container->children[i] == edit)
            editAt = i;
    }
    EXPECT_LT(easyAt, editAt) << "the Easy screen comes first";
    ZeOverlayLayout* views = nullptr;
    for (ZeLayout* layout : container->layouts)
        if (auto* overlay = dynamic_cast<ZeOverlayLayout*>(layout))
            views = overlay;
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(views->controls.Count(), 2);
    EXPECT_EQ(views->controls[0], easy);
    EXPECT_EQ(views->controls[1], edit);
    EXPECT_FALSE(views->includeHidden);
    for (const bool editMode : {false, true, false})
    {
        SCOPED_TRACE(editMode ? "edit view" : "Easy screen");
        if (plugin->GetDeviceView().deviceEditMode != editMode)
            ClickEditButton(scope, plugin, 0);
        EXPECT_EQ(edit->flags.visible, editMode);
        EXPECT_EQ(easy->flags.visible, !editMode);
        const ZeControl* shown = editMode ? edit : easy;
        EXPECT_GT(shown->size.width, 0);
        EXPECT_GT(shown->size.height, 0);
    }
    plugin->DestroyPluginWindow();
}

// The view that is not shown is built too: the parameter editor behind the Easy screen, and the
// Easy screen behind the edit view at every refresh there (a multiparameter renamed in the edit
// view), so that the edit button shows either view up to date.
TEST(ZeDevicePanelTest, TheHiddenViewIsBuiltTooSoThatEitherShowsUpToDate)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ZeAudioPluginEditor& editor = *ZeAudioPluginEditor::Of(plugin);
    ASSERT_FALSE(editor.IsEditViewShown());
    ASSERT_NE(editor.GetParameterEditor(), nullptr) << "the edit view is built behind the Easy screen";
    EXPECT_EQ(editor.GetParameterEditor()->parent, editor.GetLeftPanel());
    EXPECT_FALSE(editor.GetParameterEditor()->IsVisibleWithParents(true));
    ClickEditButton(scope, plugin, 0);
    ASSERT_TRUE(editor.IsEditViewShown());
    ZePluginModulation(*plugin).GetMultiParameter(0)->Name = ZeString("Boost");
    editor.ActualiseDevicePanel(false);
    EXPECT_FALSE(editor.m_easyScreen->flags.visible);
    EXPECT_NE(DevicePanelFind(editor.m_deviceEditors, "Boost"), nullptr) << "the hidden Easy screen is rebuilt";
    plugin->DestroyPluginWindow();
}

// A plug-in with nothing but devices has no edit view: no edit button, no device hook for it, and
// edit mode is off at every refresh, whatever set it.
TEST(ZeDevicePanelTest, DevicesOnlyHasNoEditButtonAndStaysOnTheEasyScreen)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SetDevicesOnly(true);
    plugin->SelectDevice(false, false);
    plugin->GetDeviceView().deviceEditMode = true;
    const int32_t hooks = plugin->devicesLoaded;
    plugin->ShowEditor();
    ZeAudioPluginEditor& editor = *ZeAudioPluginEditor::Of(plugin);
    EXPECT_EQ(editor.m_editButton, nullptr);
    EXPECT_EQ(plugin->devicesLoaded, hooks);
    EXPECT_FALSE(plugin->GetDeviceView().deviceEditMode);
    EXPECT_TRUE(editor.m_easyScreen->flags.visible);
    plugin->GetDeviceView().deviceEditMode = true;
    editor.ActualiseDevicePanel(false);
    EXPECT_FALSE(plugin->GetDeviceView().deviceEditMode);
    EXPECT_TRUE(editor.m_easyScreen->flags.visible);
    plugin->DestroyPluginWindow();
}

// The plug-in's meters follow the view: beside the Easy screen in the device meters panel, back in
// the edit view's right panel with the edit button, and beside the Easy screen again.
TEST(ZeDevicePanelTest, TheMetersGoWhereTheViewShownIs)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SetMeterKinds(ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterOutput);
    plugin->GetEditorOptions().hasRightPanel = true;
    plugin->GetEditorOptions().metersInRightPanel = true;
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ZeAudioPluginEditor& editor = *ZeAudioPluginEditor::Of(plugin);
    ZePluginMeterSet* set = ZePluginMeterSet::Of(*plugin);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->meters, nullptr);
    auto* devicePanel = dynamic_cast<ZeCollapsiblePanel*>(editor.m_deviceMetersPanel);
    ASSERT_NE(devicePanel, nullptr);
    ASSERT_NE(editor.m_editMetersContainer, nullptr);
    EXPECT_EQ(devicePanel->container->controlType, 5);
    const auto holds = [](ZeControl* parent, ZeControl* control)
    {
        for (ZeControl* c = control; c != nullptr; c = c->parent)
            if (c == parent)
                return true;
        return false;
    };
    ZeControl* metersPanel = set->meters->metersPanel;
    ASSERT_NE(metersPanel, nullptr);
    const struct
    {
        const char* view;
        bool editMode;
    } views[] = {{"Easy screen", false}, {"edit view", true}, {"Easy screen again", false}};
    for (const auto& v : views)
    {
        SCOPED_TRACE(v.view);
        if (plugin->GetDeviceView().deviceEditMode != v.editMode)
            ClickEditButton(scope, plugin, 0);
        ASSERT_EQ(ZeAudioPluginEditor::Of(*plugin).IsEditViewShown(), v.editMode);
        EXPECT_EQ(holds(devicePanel->container, metersPanel), !v.editMode);
        EXPECT_EQ(holds(editor.m_editMetersContainer, metersPanel), v.editMode);
        EXPECT_EQ(set->meters->parentControl, v.editMode ? editor.m_editMetersContainer : devicePanel->container);
    }
    plugin->DestroyPluginWindow();
}

// The meters beside the Easy screen take the width the window gains while they are open, and
// folded away they leave the row to the Easy screen; a plug-in that scrolls its Easy screen (one
// hosting effects) keeps the two apart.
TEST(ZeDevicePanelTest, TheMetersBesideTheEasyScreenTakeItsSpareWidthWhileOpen)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SetMeterKinds(ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterOutput);
    plugin->GetEditorOptions().hasRightPanel = true;
    plugin->GetEditorOptions().metersInRightPanel = true;
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ZeAudioPluginEditor& editor = *ZeAudioPluginEditor::Of(plugin);
    ZeControl* window = editor.GetPluginWindow();
    auto* meters = dynamic_cast<ZeCollapsiblePanel*>(editor.m_deviceMetersPanel);
    ASSERT_NE(meters, nullptr);
    EXPECT_EQ(meters->linkedControl, editor.m_deviceEditors);
    scope.system->Frame(window);
    const int32_t easyWidth = editor.m_deviceEditors->size.width;
    const int32_t metersWidth = meters->size.width;
    window->SetSize(ZeSize{window->size.width + 200, window->size.height});
    scope.system->Frame(window);
    EXPECT_EQ(editor.m_deviceEditors->size.width, easyWidth);
    EXPECT_EQ(meters->size.width, metersWidth + 200);

    ZeControl* collapse = meters->collapseButton;
    ASSERT_NE(collapse, nullptr);
    scope.system->clockMs += 1000;
    scope.system->PostClick(collapse->window, ZePoint{collapse->windowPosition.x + collapse->size.width / 2,
                                                      collapse->windowPosition.y + collapse->size.height / 2});
    scope.system->ProcessMessages();
    ZeGlobalEventQueue().Run();
    scope.system->Frame(window);
    ASSERT_TRUE(plugin->GetDeviceView().deviceMetersCollapsed);
    EXPECT_EQ(editor.m_deviceEditors->layoutRatio, (ZePoint{100, 100}));
    EXPECT_GT(editor.m_deviceEditors->size.width, easyWidth) << "the Easy screen has the row";
    plugin->DestroyPluginWindow();

    auto* scrolling = new ZeDeviceTestPlugin();
    ZeTestHost scrollingHost(scrolling);
    scrolling->GetEditorOptions().scrollerLayout = true;
    scrolling->SelectDevice(false, false);
    scrolling->ShowEditor();
    auto* apart = dynamic_cast<ZeCollapsiblePanel*>(ZeAudioPluginEditor::Of(scrolling)->m_deviceMetersPanel);
    ASSERT_NE(apart, nullptr);
    EXPECT_EQ(apart->linkedControl, nullptr);
    scrolling->DestroyPluginWindow();
}

// The user's size of each view stays through device switches, reloads and the edit button: the
// Easy screen's in "EditorSizeEasy", the edit view's in "EditorSize", both saved with the settings.
TEST(ZeDevicePanelTest, EachViewKeepsTheUsersSizeThroughDeviceChangesAndTheEditButton)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin)->GetPluginWindow();
    scope.system->Frame(window);
    // Opening on the Easy screen leaves the edit view without a size of its own: the window's
    // size before it was first shown is nobody's choice.
    EXPECT_EQ(plugin->GetEditorRecord().editorWidth, 0);
    EXPECT_EQ(plugin->GetEditorRecord().editorHeight, 0);
    const ZeSize minimal = window->size;
    const ZeSize easy{minimal.width + 344, minimal.height + 424};
    window->SetSize(easy);
    scope.system->Frame(window);
    ASSERT_EQ(window->size, easy);
    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"another device", [&] { plugin->OnDeviceSelectorChanged(1); }},
        {"the first again", [&] { plugin->OnDeviceSelectorChanged(0); }},
        {"reload", [&] { plugin->ReloadDevice(); }},
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.name);
        c.change();
        scope.system->Frame(window);
        EXPECT_EQ(window->size, easy);
    }
    // The edit view, never sized by the user, keeps the window's size; given another, it has its
    // own: back on the Easy screen, the Easy screen's size returns, and then the edit view's.
    ClickEditButton(scope, plugin, 0);
    ASSERT_TRUE(ZeAudioPluginEditor::Of(*plugin).IsEditViewShown());
    EXPECT_EQ(window->size, easy);
    const ZeSize edit{window->size.width + 100, window->size.height + 50};
    window->SetSize(edit);
    scope.system->Frame(window);
    ClickEditButton(scope, plugin, 0);
    ASSERT_FALSE(ZeAudioPluginEditor::Of(*plugin).IsEditViewShown());
    EXPECT_EQ(window->size, easy);
    ClickEditButton(scope, plugin, 0);
    EXPECT_EQ(window->size, edit);
    ClickEditButton(scope, plugin, 0);

    ZeXMLElement saved(ZeString("Settings"));
    ZeStoreContext saving{ZeStoreContext::kSaving, &saved};
    plugin->Store(saving);
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString(ZeString("EditorSizeEasy")), ZeString()).ToUTF8(),
              std::to_string(easy.width) + "," + std::to_string(easy.height));
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString(ZeString("EditorSize")), ZeString()).ToUTF8(),
              std::to_string(edit.width) + "," + std::to_string(edit.height));
    plugin->DestroyPluginWindow();
}

TEST(ZeDevicePanelTest, FourBarsIn198UsablePixelsAreHalfAPixelApartPastFortyNine)
{
    DevicePanelScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Bars");
    auto* editor = new ZeMultiParameterBarEditor(window.get(), ZeString("Bars"), true);
    editor->plotRect = ZeRect{0, 0, 199, 99};
    ZeMultiParameterBarGraph& graph = editor->graph;
    for (double v : {1.0, 1.0, 1.0, 1.0})
    {
        ZeMultiParameterBarGraph::Bar bar;
        bar.value = v;
        bar.color = 0xFF000000u;
        graph.bars.push_back(bar);
    }
    ZeBitmap bitmap;
    bitmap.SetSize(200, 100);
    bitmap.Fill(ZeColor::FromRGBA(255, 255, 255, 255));
    DevicePanelPlainDrawer drawer(&bitmap);
    graph.Paint(*editor, drawer);
    // Bar i covers trunc(49.5 i) .. trunc(49.5 (i + 1)) - 1 of the usable area (x from 1), shrunk
    // by a pixel a side.
    std::string columns;
    for (int32_t x = 0; x < 200; ++x)
        columns += bitmap.GetPixel(x, 50).r == 0 ? '#' : '.';
    std::string expected(200, '.');
    for (int32_t i = 0; i < 4; ++i)
    {
        const int32_t from = static_cast<int32_t>(49.5 * i) + 1;
        const int32_t to = static_cast<int32_t>(49.5 * (i + 1)) - 1 - 1;
        for (int32_t x = from; x <= to; ++x)
            expected[static_cast<size_t>(x + 1)] = '#';
    }
    EXPECT_EQ(columns, expected);
    // 300 bars in the same plot: nothing is painted.
    graph.bars.assign(300, graph.bars[0]);
    bitmap.Fill(ZeColor::FromRGBA(255, 255, 255, 255));
    graph.Paint(*editor, drawer);
    EXPECT_EQ(bitmap.GetPixel(10, 50).r, 255);
}

// A vertical bar's name and value go on one line, scaled down into the bar's width at its bottom; a
// changed text is drawn anew.
TEST(ZeDevicePanelTest, AVerticalBarsTextSitsAtItsBottomWithinItsWidth)
{
    DevicePanelScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Bars");
    auto* editor = new ZeMultiParameterBarEditor(window.get(), ZeString("Bars"), true);
    editor->plotRect = ZeRect{0, 0, 199, 99};
    ZeFont* font = editor->GetFont();
    ASSERT_NE(font, nullptr);
    struct FontDrawer : DevicePanelPlainDrawer
    {
        ZeFont* font;
        FontDrawer(ZeBitmap* target, ZeFont* f)
            : DevicePanelPlainDrawer(target)
            , font(f)
        {
        }
        ZeFont* GetStyleFont(int32_t) override { return font; }
    };
    ZeMultiParameterBarGraph& graph = editor->graph;
    // Four black bars at 0 (only their base row is filled): the text is white on black.
    ZeMultiParameterBarGraph::Bar bar;
    bar.value = 0.0;
    bar.color = 0xFF000000u;
    bar.name = ZeString("Frequency");
    bar.valueText = ZeString("1000 Hz");
    graph.bars.assign(4, bar);
    const auto paint = [&](ZeBitmap& bitmap)
    {
        bitmap.SetSize(200, 100);
        bitmap.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
        FontDrawer drawer(&bitmap, font);
        graph.Paint(*editor, drawer);
    };
    ZeBitmap first;
    paint(first);
    int32_t top = 100;
    int32_t lit = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x)
            if (first.GetPixel(x, y).r > 0)
            {
                top = std::min(top, y);
                ++lit;
                // Bar 0 spans x 2 .. 48 of the bitmap (after its one-pixel gaps).
                if (x < 50)
                {
                    EXPECT_TRUE(x >= 2 && x <= 48) << x << "," << y;
                }
            }
    EXPECT_GT(lit, 0);
    EXPECT_GT(top, 70) << "the text sits at the bottom of the bar";
    graph.bars[0].name = ZeString("Q");
    ZeBitmap second;
    paint(second);
    int32_t changed = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 50; ++x)
            changed += first.GetPixel(x, y) != second.GetPixel(x, y) ? 1 : 0;
    EXPECT_GT(changed, 0) << "the new name is rendered";
}

TEST(ZeDevicePanelTest, TheEasyScreenOfTheFirstDeviceWithItsTabsAndBars)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    // The bands tab is the one on view: the tab set follows the first multiparameter of its last tab.
    ZePluginModulation(*plugin).GetMultiParameter(4)->GUISelectedTab = 2;
    plugin->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin)->GetPluginWindow();
    ASSERT_NE(window, nullptr);
    auto* tabs = dynamic_cast<ZeTabSet*>(
        DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "EasyScreenTabset")
            ? DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "EasyScreenTabset")->children[0]
            : nullptr);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetTabCount(), 3);
    window->Invalidate();
    scope.system->Frame(window);
    ZeBitmap* shot = scope.system->GetBackBuffer(window);
    ASSERT_NE(shot, nullptr);
    const std::string name = "easy-screen-warm.png";
    const std::string actual = controlstest::OutputPath(name);
    shot->SavePNGFile(ZeString::FromUTF8(actual.c_str()));
    ZeBitmap expected;
    expected.LoadPNGFile(ZeString::FromUTF8((std::string(ZE_TEST_DATA_DIR) + "/plugin/devices/" + name).c_str()));
    ASSERT_EQ(expected.GetWidth(), shot->GetWidth());
    ASSERT_EQ(expected.GetHeight(), shot->GetHeight());
    int32_t differing = 0;
    for (int32_t y = 0; y < shot->GetHeight(); ++y)
        for (int32_t x = 0; x < shot->GetWidth(); ++x)
            if (shot->GetPixel(x, y) != expected.GetPixel(x, y) && differing++ == 0)
                ADD_FAILURE() << "first difference at " << x << "," << y << "; see " << actual;
    EXPECT_EQ(differing, 0);
    plugin->DestroyPluginWindow();
}

// The style's caption panel of the device editors panel survives the two clearings of a switch, so
// the Easy screen keeps its caption with the device's name.
TEST(ZeDevicePanelTest, TheCaptionPanelSurvivesADeviceSwitch)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin)->GetPluginWindow();
    window->Invalidate();
    scope.system->Frame(window);
    const auto keptChildren = [&]
    {
        int32_t kept = 0;
        for (ZeControl* child : ZeAudioPluginEditor::Of(plugin)->m_deviceEditors->children)
            kept += child->flags.keepOnDelete ? 1 : 0;
        return kept;
    };
    const int32_t before = keptChildren();
    ASSERT_GT(before, 0) << "the style made a caption panel";
    for (int32_t device : {1, 2})
    {
        plugin->GetDeviceView().currentDevice = device;
        plugin->SelectDevice(false, false);
        window->Invalidate();
        scope.system->Frame(window);
        EXPECT_EQ(keptChildren(), before);
    }
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors->GetCaption().ToUTF8(), "Wide");
    plugin->DestroyPluginWindow();
}

// The left/right splitter of the edit view keeps its column sizes across the view switches: a size
// the splitter has is kept as the other screen's, and sizes that are both gone (a state without
// them) come back from what was kept when the view switches.
TEST(ZeDevicePanelTest, TheSplitterSizesComeBackWhenBothAreGone)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->GetEditorOptions().hasRightPanel = true;
    plugin->GetEditorOptions().rightPanelFixed = true;
    plugin->GetEditorOptions().rightPanelSplitter = true;
    plugin->GetDeviceView().deviceEditMode = true;
    plugin->ShowEditor();
    ZeAudioPluginEditor& editor = *ZeAudioPluginEditor::Of(plugin);
    ASSERT_NE(DevicePanelFind(editor.GetPluginWindow(), "LeftRightSplitter"), nullptr);
    // The sizes the splitter laid out; a layout of the same window keeps them.
    ZeEditorRecord& record = plugin->GetEditorRecord();
    const double size1 = record.splitterSize1;
    const double size2 = record.splitterSize2;
    ASSERT_GT(size1, 1.0);
    ASSERT_GT(size2, 1.0);
    editor.ActualiseDevicePanel(false);
    EXPECT_EQ(*editor.GetOtherScreenSplitterSize(0), size1);
    EXPECT_EQ(*editor.GetOtherScreenSplitterSize(1), size2);
    for (const bool editMode : {false, true})
    {
        SCOPED_TRACE(editMode ? "back to the edit view" : "to the Easy screen");
        record.splitterSize1 = 0.0;
        record.splitterSize2 = 0.0;
        plugin->GetDeviceView().deviceEditMode = editMode;
        editor.ActualiseDevicePanel(false);
        EXPECT_EQ(record.splitterSize1, size1);
        EXPECT_EQ(record.splitterSize2, size2);
    }
    plugin->DestroyPluginWindow();
}

// The Menu button of a plug-in with devices: outside edit mode the device items need Ctrl and an
// enabled "Devices" panel (or the secret features); in edit mode a device list offers "Detach device",
// which leaves no device current and keeps the settings.
TEST(ZeDevicePanelTest, TheMenuButtonOffersTheDeviceItems)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin)->GetPluginWindow();
    bool menu = false;
    for (ZeCaptionButton* button : window->captionButtons)
        menu = menu || button->id.ToUTF8() == "Menu";
    EXPECT_TRUE(menu) << "a plug-in with devices has the Menu button";
    ASSERT_NE(ZeAudioPluginEditor::Of(plugin)->m_deviceSelectorPanel, nullptr);
    const auto values = [&]
    {
        std::vector<ZeAudioPlugin::MenuEntry> entries;
        ZeAudioPluginEditor::Of(plugin)->FillPluginMenu(entries);
        std::vector<int32_t> result;
        for (const ZeAudioPlugin::MenuEntry& entry : entries)
            result.push_back(entry.value);
        return result;
    };
    EXPECT_EQ(values(), std::vector<int32_t>{910}) << "outside edit mode and without Ctrl";
    plugin->GetDeviceView().deviceEditMode = true;
    EXPECT_EQ(values(), (std::vector<int32_t>{910, 1007}));
    const double drive = ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue();
    ZeAudioPluginEditor::Of(plugin)->OnPluginMenu(1007);
    EXPECT_EQ(plugin->GetDeviceView().currentDevice, -1);
    EXPECT_TRUE(plugin->GetCurrentDeviceName().IsEmpty());
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), drive) << "nothing is reloaded";
    plugin->DestroyPluginWindow();
}

// The device's caption and help on the Easy screen: the first occurrence of the name in the
// information text is wrapped in <name> tags; a text that has them already stays as it is.
TEST(ZeDevicePanelTest, TheDeviceHelpWrapsTheFirstOccurrenceOfItsName)
{
    struct Case
    {
        const char* name;
        const char* information;
        const char* help;
    };
    const Case cases[] = {
        {"Pad", "Bright pad", "Bright <name>pad</name>"},
        {"Pad", "<name>Pad</name> of pads", "<name>Pad</name> of pads"},
        {"Pad", "", ""},
        {"Lead", "No mention", "No mention"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.information);
        EasyRig rig({"Main"});
        ZeXMLElement list(ZeString("Devices"));
        auto* device = new ZeXMLElement(ZeString("preset"));
        device->SetAttribute(ZeString("Name"), ZeVariant(ZeString::FromUTF8(c.name)));
        device->SetAttribute(ZeString("Info"), ZeVariant(ZeString::FromUTF8(c.information)));
        list.AppendSubItem(device);
        ASSERT_TRUE(rig.plugin->ReadDeviceList(list));
        rig.plugin->GetDeviceView().currentDevice = 0;
        rig.Build();
        EXPECT_EQ(rig.panel->GetCaption().ToUTF8(), c.name);
        EXPECT_EQ(rig.panel->help.ToUTF8(), c.help);
        EXPECT_EQ(rig.panel->controlType, c.information[0] != '\0' ? 3 : 0);
    }
}

// A banner narrower than high goes to the left of the Easy screen, any other to the top.
TEST(ZeDevicePanelTest, TheBannerGoesLeftOrTopByItsShape)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->ShowEditor();
    for (const auto& [width, height, direction] : {std::tuple{200, 600, 0}, std::tuple{600, 200, 2}})
    {
        plugin->SetDeviceBanner(std::make_unique<ZeBitmap>());
        plugin->GetDeviceBanner()->SetSize(width, height);
        ZeAudioPluginEditor::Of(plugin)->BuildEasyScreen(true);
        ZeControl* banner = DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Banner");
        ASSERT_NE(banner, nullptr);
        auto* side = dynamic_cast<ZeSideLayout*>(banner->ownerLayout);
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->direction, direction) << width << " x " << height;
    }
    plugin->DestroyPluginWindow();
}

// The bottom switches appear when a shown multiparameter asks for them, in the first layout place.
TEST(ZeDevicePanelTest, BottomSwitchesFollowWhatTheMultiparametersAsk)
{
    EasyRig rig({"Main", "Main"});
    EXPECT_EQ(rig.Build(), "Main");
    EXPECT_EQ(DevicePanelFind(rig.panel, "Continuous"), nullptr);
    EXPECT_EQ(DevicePanelFind(rig.panel, "Advanced"), nullptr);
    rig.panel->DeleteChildren(0);
    ZeMultiParameter& stepped = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    stepped.GUIAllowSteppedContinous = true;
    stepped.StepCount.SetValue(3);
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->GUIAdvanced = true;
    rig.plugin->GetDeviceView().deviceAdvanced = true;
    rig.Build();
    ZeControl* continuous = DevicePanelFind(rig.panel, "Continuous");
    ZeControl* advanced = DevicePanelFind(rig.panel, "Advanced");
    ASSERT_NE(continuous, nullptr);
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(continuous->ownerLayout, rig.panel->layouts[0]) << "the bottom layout claims its space first";
    EXPECT_EQ(advanced->ownerLayout, rig.panel->layouts[0]);
}

// Each multiparameter's control is enabled while the multiparameter is active and shown while it is
// shown: an "Advanced" one only while the plug-in shows advanced controls. The controls follow a
// change of "Enabled" or "Visible" and the Basic / Advanced switch without a new build.
TEST(ZeDevicePanelTest, ControlsFollowTheirMultiparametersShownAndActiveStates)
{
    EasyRig rig({"Main", "Main", "Main"});
    ZeMultiParameter& plain = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    ZeMultiParameter& advanced = *ZePluginModulation(*rig.plugin).GetMultiParameter(1);
    ZeMultiParameter& disabled = *ZePluginModulation(*rig.plugin).GetMultiParameter(2);
    advanced.GUIAdvanced = true;
    disabled.Enabled.SetOn(false);
    rig.Build();
    const auto knob = [&](const char* id) { return DevicePanelFindAs<ZeKnob>(rig.panel, id); };
    const auto shown = [&](const char* id)
    {
        for (const ZeControl* c = knob(id); c != nullptr && c != rig.panel; c = c->parent)
            if (!c->flags.visible)
                return false;
        return true;
    };
    const auto enabled = [&](const char* id) { return knob(id)->IsEnabledUpToRoot(); };
    ASSERT_TRUE(knob("M0") && knob("M1") && knob("M2"));
    EXPECT_TRUE(shown("M0"));
    EXPECT_TRUE(enabled("M0"));
    EXPECT_FALSE(shown("M1")) << "basic mode hides an advanced multiparameter";
    EXPECT_FALSE(enabled("M1"));
    EXPECT_TRUE(shown("M2"));
    EXPECT_FALSE(enabled("M2")) << "a disabled multiparameter is greyed";

    // A click on the Basic / Advanced switch shows the advanced control at once.
    rig.Show();
    ZeControl* basic = DevicePanelFind(rig.panel, "Advanced");
    ASSERT_NE(basic, nullptr);
    rig.scope.system->PostClick(rig.window.get(), ZePoint{basic->windowPosition.x + basic->size.width / 2,
                                                          basic->windowPosition.y + basic->size.height / 2});
    rig.scope.system->ProcessMessages();
    ZeGlobalEventQueue().Run();
    ASSERT_TRUE(rig.plugin->GetDeviceView().deviceAdvanced);
    EXPECT_TRUE(shown("M1"));
    EXPECT_TRUE(enabled("M1"));
    rig.plugin->GetDeviceView().deviceAdvanced = false;
    ZeActualiseMultiParameterControls(*rig.plugin, false);
    EXPECT_FALSE(shown("M1")) << "the refresh after the switch goes back";

    const auto change = [](ZeSwitchParameter& parameter, bool on)
    {
        if (parameter.SetOn(on))
            parameter.NotifyChange(true, false, true);
        ZeGlobalEventQueue().Run();
    };
    change(plain.Visible, false);
    change(disabled.Enabled, true);
    EXPECT_FALSE(shown("M0"));
    EXPECT_TRUE(enabled("M2"));
    change(plain.Visible, true);
    EXPECT_TRUE(shown("M0"));
}

// A captioned group panel collapses into the multiparameter's "GUICollapsed"; the panels of one row
// collapse together unless one asks to collapse on its own.
TEST(ZeDevicePanelTest, GroupPanelsOfARowCollapseTogetherIntoTheirMultiparameters)
{
    EasyRig rig({"First", "Second", "Own", "Next"});
    ZeMultiParameter* m[4];
    for (int32_t i = 0; i < 4; ++i)
        m[i] = ZePluginModulation(*rig.plugin).GetMultiParameter(i);
    m[0]->GUICollapsed = true;
    for (int32_t i = 1; i < 4; ++i)
        m[i]->GUISameRow = true;
    m[2]->GUISeparateCollapse = true;
    rig.Build();
    ZeControl* first = DevicePanelFind(rig.panel, "First");
    ZeControl* second = DevicePanelFind(rig.panel, "Second");
    ZeControl* own = DevicePanelFind(rig.panel, "Own");
    ZeControl* next = DevicePanelFind(rig.panel, "Next");
    ASSERT_TRUE(first && second && own && next);
    EXPECT_TRUE(first->IsCollapsed()) << "the stored state";
    EXPECT_FALSE(second->IsCollapsed());
    EXPECT_EQ(first->collapseRingNext, second);
    EXPECT_EQ(second->collapseRingNext, first);
    EXPECT_EQ(own->collapseRingNext, next) << "the panel after it still links to it";
    EXPECT_EQ(next->collapseRingNext, first);

    second->SetCollapsed(ZeBoolBinding::Value(true));
    EXPECT_TRUE(m[1]->GUICollapsed);
    EXPECT_TRUE(m[0]->GUICollapsed);
    EXPECT_FALSE(m[2]->GUICollapsed);
    first->SetCollapsed(ZeBoolBinding::Value(false));
    EXPECT_FALSE(m[0]->GUICollapsed);
    EXPECT_FALSE(m[1]->GUICollapsed);
}

// "Color" and "Rectangle" groups are painted panels inside 8-pixel margins: one filled with the group
// colour, the other framed in it with rounded corners and nothing filled.
TEST(ZeDevicePanelTest, ColorAndRectangleGroupsPaintTheirGroupColour)
{
    EasyRig rig({"Filled", "Framed"});
    ZeMultiParameter& filled = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    ZeMultiParameter& framed = *ZePluginModulation(*rig.plugin).GetMultiParameter(1);
    filled.GUIPanelType = 16;
    filled.GUIGroupColor = 0x204080;
    framed.GUIPanelType = 17;
    framed.GUIGroupColor = 0x804020;
    rig.Build();
    auto* color = DevicePanelFindAs<ZeFramedPanel>(rig.panel, "Filled");
    auto* rectangle = DevicePanelFindAs<ZeFramedPanel>(rig.panel, "Framed");
    ASSERT_NE(color, nullptr);
    ASSERT_NE(rectangle, nullptr);
    for (ZeFramedPanel* group : {color, rectangle})
    {
        ASSERT_FALSE(group->layouts.IsEmpty());
        auto* margins = dynamic_cast<ZeOccupyBorderLayout*>(group->layouts[0]);
        ASSERT_NE(margins, nullptr);
        EXPECT_EQ(std::make_tuple(margins->left, margins->top, margins->right, margins->bottom),
                  std::make_tuple(8, 8, 8, 8));
    }
    // Painted on a black 20 x 20 bitmap: the filled one everywhere, the framed one only on its border.
    const auto paint = [](ZeFramedPanel& group)
    {
        auto bitmap = std::make_unique<ZeBitmap>();
        bitmap->SetSize(20, 20);
        DevicePanelPlainDrawer drawer(bitmap.get());
        drawer.FillRectangle(ZeRect{0, 0, 19, 19}, ZeColor::FromRGBA(0, 0, 0, 255), BlendMode::Copy);
        group.SetWindowRect(ZeRect{0, 0, 19, 19});
        group.PaintContents(drawer);
        return bitmap;
    };
    const auto filledShot = paint(*color);
    EXPECT_EQ(filledShot->GetPixel(10, 10), ZeColor::FromRGBA(0x20, 0x40, 0x80, 255));
    EXPECT_EQ(filledShot->GetPixel(0, 0), ZeColor::FromRGBA(0x20, 0x40, 0x80, 255)) << "square corners";
    const auto framedShot = paint(*rectangle);
    EXPECT_EQ(framedShot->GetPixel(10, 10), ZeColor::FromRGBA(0, 0, 0, 255)) << "a transparent fill";
    EXPECT_EQ(framedShot->GetPixel(10, 0), ZeColor::FromRGBA(0x80, 0x40, 0x20, 255));
    EXPECT_NE(framedShot->GetPixel(0, 0), ZeColor::FromRGBA(0x80, 0x40, 0x20, 255)) << "rounded corners";
}

// A "Switch" multiparameter's button and check box toggle it; a "Title button" becomes a caption
// button of its group panel that toggles it too.
TEST(ZeDevicePanelTest, SwitchControlsAndTitleButtonsToggleTheirMultiparameter)
{
    EasyRig rig({"Main", "Main", "Main"});
    ZeMultiParameter& button = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    ZeMultiParameter& box = *ZePluginModulation(*rig.plugin).GetMultiParameter(1);
    ZeMultiParameter& title = *ZePluginModulation(*rig.plugin).GetMultiParameter(2);
    for (ZeMultiParameter* m : {&button, &box, &title})
    {
        m->Mode = ZeMultiParameter::kSwitch;
        m->SetValue(0.0);
    }
    box.GUIEditorMode = 8;
    title.GUIEditorMode = 16;
    title.GUIColor = 0xFF336699u;
    rig.Build();
    ZeControl* group = DevicePanelFind(rig.panel, "Main");
    ASSERT_NE(group, nullptr);
    auto* pushed = dynamic_cast<ZeButton*>(DevicePanelFind(DevicePanelFind(group, "M0"), "M0") != nullptr
                                               ? DevicePanelFind(group, "M0")->children[0]
                                               : nullptr);
    ASSERT_NE(pushed, nullptr);
    ZeControlEventArgs args;
    pushed->ClickEvent.ExecuteImmediately(args);
    EXPECT_EQ(button.GetValue(), 1.0);
    ZeControl* checkBox = DevicePanelFind(group, "M1");
    ASSERT_NE(dynamic_cast<ZeCheckBox*>(checkBox), nullptr);
    checkBox->ChangeEvent.ExecuteImmediately(args);
    EXPECT_EQ(box.GetValue(), 1.0);
    ASSERT_EQ(group->captionButtons.Count(), 1);
    ZeCaptionButton* caption = group->captionButtons[0];
    EXPECT_EQ(caption->id.ToUTF8(), "M2");
    EXPECT_EQ(caption->colorize.ToUInt32(), 0xFF336699u) << "the title button takes the control colour";
    caption->ClickEvent.ExecuteImmediately(args);
    EXPECT_EQ(title.GetValue(), 1.0);
    EXPECT_EQ(DevicePanelFind(group, "M2"), nullptr) << "a title mode makes no control";
}

// A bar graph gathers the multiparameters from "Bars start" to "Bars end"; its help joins the bars'
// info texts (the end bar's left out) by "<p>", a plain text's line feeds made paragraphs.
TEST(ZeDevicePanelTest, ABarGraphsHelpJoinsItsBarsInfoTexts)
{
    EasyRig rig({"Main", "Main", "Main", "Main"});
    struct Bar
    {
        int32_t mode;
        const char* info;
    } bars[] = {{28, "Low\nband"}, {0, "<b>Mid</b>\nband"}, {0, ""}, {30, "End"}};
    for (int32_t i = 0; i < 4; ++i)
    {
        ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(i);
        m.GUIEditorMode = bars[i].mode;
        m.Info = ZeString::FromUTF8(bars[i].info);
    }
    rig.Build();
    auto* graph = dynamic_cast<ZeMultiParameterBarEditor*>(DevicePanelFind(rig.panel, "M0"));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->graph.items.size(), 4u);
    EXPECT_EQ(graph->help.ToUTF8(), "Low<p>band<p><b>Mid</b>\nband");
}

// A switch named "random" or "randomize" (any case) shows the dice icon instead of its name.
TEST(ZeDevicePanelTest, ARandomSwitchShowsTheDice)
{
    EasyRig rig({"Main", "Main"});
    for (int32_t i = 0; i < 2; ++i)
        ZePluginModulation(*rig.plugin).GetMultiParameter(i)->Mode = ZeMultiParameter::kSwitch;
    ZePluginModulation(*rig.plugin).GetMultiParameter(0)->Name = ZeString("RandomIZE");
    rig.Build();
    for (const auto& [id, text] :
         std::initializer_list<std::pair<const char*, const char*>>{{"RandomIZE", ""}, {"M1", "M1"}})
    {
        SCOPED_TRACE(id);
        ZeControl* holder = DevicePanelFind(rig.panel, id);
        ASSERT_NE(holder, nullptr);
        ASSERT_FALSE(holder->children.IsEmpty());
        auto* button = dynamic_cast<ZeButton*>(holder->children[0]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetContentHandle()->GetText().ToUTF8(), text);
    }
}

// The Easy screen links every multiparameter of a "Title enable button" multiparameter's group to it.
TEST(ZeDevicePanelTest, TheEasyScreenLinksAGroupToItsEnableButton)
{
    EasyRig rig({"Main", "Main", "Other"});
    ZeMultiParameter& on = *ZePluginModulation(*rig.plugin).GetMultiParameter(1);
    on.GUIEditorMode = ZeMultiParameter::kTitleEnableButtonMode;
    on.SetValue(1.0);
    rig.Build();
    EXPECT_EQ(ZePluginModulation(*rig.plugin).GetMultiParameter(0)->m_groupEnabler, &on);
    EXPECT_EQ(ZePluginModulation(*rig.plugin).GetMultiParameter(2)->m_groupEnabler, nullptr);
    // Its caption button on the group panel is the enable switch: it switches the panel on and off.
    ZeControl* group = DevicePanelFind(rig.panel, "Main");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->captionButtons.Count(), 1);
    ZeCaptionButton* enable = group->captionButtons[0];
    EXPECT_EQ(enable->id.ToUTF8(), "Enable");
    EXPECT_TRUE(enable->switchable);
    EXPECT_TRUE(enable->IsSwitched()) << "on while the value is 0.5 or more";
    EXPECT_TRUE(group->flags.enabled);
    enable->SetSwitched(false);
    EXPECT_FALSE(group->flags.enabled);
    ZeControlEventArgs args;
    enable->ClickEvent.ExecuteImmediately(args);
    EXPECT_EQ(on.GetValue(), 0.0) << "the click toggles the multiparameter";
}

// The settings gesture: a left release with Ctrl and Alt held on a multiparameter's control opens
// its settings window, on a bar graph the window of the bar under the pointer, on a group's title
// button the window of its multiparameter; other buttons and keys, and a plug-in that blocks
// editing, open nothing and leave the message to the control.
TEST(ZeDevicePanelTest, CtrlAltLeftReleaseOpensTheSettingsOfTheControlsMultiparameter)
{
    EasyRig rig({"Main", "Main", "Main", "Main", "Main"});
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->GUIEditorMode = 28; // "Bars start": M1 to M3 are bars
    ZePluginModulation(*rig.plugin).GetMultiParameter(3)->GUIEditorMode = 30; // "Bars end"
    ZePluginModulation(*rig.plugin).GetMultiParameter(4)->GUIEditorMode = 16; // "Title button"
    rig.Build();
    rig.Show();
    auto* knob = DevicePanelFindAs<ZeKnob>(rig.panel, "M0");
    auto* bars = DevicePanelFindAs<ZeMultiParameterBarEditor>(rig.panel, "M1");
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->graph.items.size(), 3u);
    ZeHeadlessWindowSystem& system = *rig.scope.system;
    // The numbers of the multiparameters whose settings window is open; closes them.
    const auto opened = [&rig]()
    {
        std::string numbers;
        for (int32_t i = 0; i < rig.plugin->GetMultiParameterCount(); ++i)
            if (ZeMultiParameterEditor::Find(ZePluginModulation(*rig.plugin).GetMultiParameter(i)) != nullptr)
                numbers += std::to_string(i);
        ZeMultiParameterEditor::CloseAll(rig.plugin);
        return numbers;
    };
    const auto click = [&](ZePoint at, uint8_t keys, uint32_t press)
    {
        // Past the pause in which pointer input is ignored after a window closed.
        system.clockMs += 1000;
        system.modifiers = keys;
        system.PostClick(rig.window.get(), at, press);
        system.ProcessMessages();
        system.modifiers = 0;
    };

    struct Case
    {
        const char* name;
        uint8_t keys;
        uint32_t press;
        bool blocked;
        const char* opened;
    };
    const Case cases[] = {
        {"Ctrl+Alt left", kModifierControl | kModifierAlt, WM_LBUTTONDOWN, false, "0"},
        {"Ctrl+Alt+Shift left", kModifierControl | kModifierAlt | kModifierShift, WM_LBUTTONDOWN, false, "0"},
        {"plain left", 0, WM_LBUTTONDOWN, false, ""},
        {"Ctrl left", kModifierControl, WM_LBUTTONDOWN, false, ""},
        {"Alt left", kModifierAlt, WM_LBUTTONDOWN, false, ""},
        {"Ctrl+Alt left while editing is blocked", kModifierControl | kModifierAlt, WM_LBUTTONDOWN, true, ""},
        {"Ctrl+Alt right", kModifierControl | kModifierAlt, WM_RBUTTONDOWN, false, ""},
    };
    const ZePoint centre{knob->windowPosition.x + knob->size.width / 2, knob->windowPosition.y + knob->size.height / 2};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeAudioPluginEditor::Of(*rig.plugin).SetEditingBlocked(c.blocked);
        click(centre, c.keys, c.press);
        EXPECT_EQ(opened(), c.opened);
    }
    ZeAudioPluginEditor::Of(*rig.plugin).SetEditingBlocked(false);

    // Each bar opens its own multiparameter's window: the bars stand side by side over the plot.
    const ZeRect plot = bars->plotRect;
    const int32_t width = plot.x2 - plot.x1 + 1;
    for (int32_t bar = 0; bar < 3; ++bar)
    {
        SCOPED_TRACE(bar);
        const ZePoint at{bars->windowPosition.x + plot.x1 + width * (2 * bar + 1) / 6,
                         bars->windowPosition.y + (plot.y1 + plot.y2) / 2};
        click(at, kModifierControl | kModifierAlt, WM_LBUTTONDOWN);
        EXPECT_EQ(opened(), std::to_string(bar + 1));
    }
    // Off the bars nothing opens and the message goes on.
    system.modifiers = kModifierControl | kModifierAlt;
    ZeControlEventArgs off;
    off.code = ZeControlMessage::LeftUp;
    off.control = bars;
    off.point = ZePoint{plot.x1 - 1000, (plot.y1 + plot.y2) / 2};
    bars->MessageEvent.ExecuteImmediately(off);
    system.modifiers = 0;
    EXPECT_EQ(off.code, ZeControlMessage::LeftUp);
    EXPECT_EQ(opened(), "");

    // The title button is a caption item: its button in the caption panel passes the gesture on.
    ZeControl* group = DevicePanelFind(rig.panel, "Main");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->captionButtons.Count(), 1);
    ZeControl* title = group->captionButtons[0]->panelButton;
    ASSERT_NE(title, nullptr);
    click(ZePoint{title->windowPosition.x + title->size.width / 2, title->windowPosition.y + title->size.height / 2},
          kModifierControl | kModifierAlt, WM_LBUTTONDOWN);
    EXPECT_EQ(opened(), "4");
}

// A "Banks" multiparameter in "Check-boxes" mode: one box per bank, empty names hidden, the box of
// the value ticked (4 banks at 1.0 tick box 3, or box 0 when cyclic); ticking a box picks its bank.
TEST(ZeDevicePanelTest, CheckBoxBanksTickTheBoxOfTheValue)
{
    struct Case
    {
        int32_t count;
        double value;
        bool cyclic;
        int32_t index;
    };
    const Case cases[] = {{4, 1.0, false, 3},
                          {4, 1.0, true, 0},
                          {4, 0.5, false, 2},
                          {3, 0.0, true, 0},
                          {1, 0.7, false, 0},
                          // Halfway between two banks: the even one, the bank the multiparameter plays.
                          {3, 0.25, false, 0},
                          {5, 0.625, false, 2},
                          {4, 0.625, true, 2},
                          {4, 0.875, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ZeEasyScreenBankIndex(c.count, c.value, c.cyclic), c.index) << c.count << " " << c.value;

    EasyRig rig({"Main"});
    ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    m.Mode = ZeMultiParameter::kBanks;
    m.GUIEditorMode = 9;
    m.BankCount = 4;
    m.BankName = {ZeString("Low"), ZeString(), ZeString("~<b>High"), ZeString("Top")};
    m.GUIColor = 0xFF2080C0u;
    m.SetValue(1.0);
    rig.Build();
    ZeControl* holder = DevicePanelFind(rig.panel, "M0");
    ASSERT_NE(holder, nullptr);
    std::vector<ZeCheckBox*> boxes;
    for (const char* id : {"0", "1", "2", "3"})
        boxes.push_back(dynamic_cast<ZeCheckBox*>(DevicePanelFind(holder, id)));
    for (ZeCheckBox* box : boxes)
        ASSERT_NE(box, nullptr);
    EXPECT_TRUE(boxes[3]->IsChecked());
    EXPECT_FALSE(boxes[0]->IsChecked());
    EXPECT_FALSE(boxes[1]->flags.visible) << "an empty bank name hides its box";
    EXPECT_EQ(boxes[2]->colorize.ToUInt32(), 0xFF2080C0u) << "each box takes the control colour";
    // The boxes sit 5 pixels inside their panel.
    ZeControl* inner = holder->overlayControl;
    ASSERT_NE(inner, nullptr);
    ASSERT_FALSE(inner->layouts.IsEmpty());
    bool occupied = false;
    for (ZeLayout* layout : inner->layouts)
        occupied = occupied || dynamic_cast<ZeOccupyBorderLayout*>(layout) != nullptr;
    EXPECT_TRUE(occupied) << inner->layouts.Count();
    ZeControlEventArgs args;
    boxes[0]->ChangeEvent.ExecuteImmediately(args);
    EXPECT_NEAR(m.GetValue(), 0.0, 1e-12) << "the first bank";
}

// A delimiter is a rule in the control colour; a multiparameter kept out of the documentation
// keeps its knob, tracker or value button out of it.
TEST(ZeDevicePanelTest, DelimitersAreRulesAndTheDocumentationFlagReachesTheControls)
{
    EasyRig rig({"Main", "Main", "Main", "Main", "Main"});
    const int32_t modes[] = {0, 5, 2, 23, 0}; // Normal, Slider, Button, Delimiter, Normal
    for (int32_t i = 0; i < 5; ++i)
    {
        ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(i);
        m.GUIEditorMode = modes[i];
        m.GenerateDoc = i == 4;
    }
    ZePluginModulation(*rig.plugin).GetMultiParameter(3)->GUIColor = 0xFF336699u;
    ZePluginModulation(*rig.plugin).GetMultiParameter(3)->GUIShowName = true;
    rig.Build();
    auto* rule = DevicePanelFindAs<ZeColoredStatic>(rig.panel, "M3");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->color.ToUInt32(), 0xFF336699u);
    EXPECT_EQ(rule->GetContentHandle()->GetText().ToUTF8(), "M3");
    auto* hidden = DevicePanelFindAs<ZeKnob>(rig.panel, "M0");
    auto* tracker = DevicePanelFindAs<ZeTracker>(rig.panel, "M1");
    auto* button = DevicePanelFindAs<ZeValueButton>(rig.panel, "M2");
    auto* shown = DevicePanelFindAs<ZeKnob>(rig.panel, "M4");
    ASSERT_TRUE(hidden != nullptr && tracker != nullptr && button != nullptr && shown != nullptr);
    EXPECT_FALSE(hidden->flags.documented);
    EXPECT_FALSE(tracker->flags.documented);
    EXPECT_FALSE(button->flags.documented);
    EXPECT_TRUE(shown->flags.documented);
    rig.SavePicture("easy-screen-delimiter.png");
}

// A value changed away from the Easy screen (a host move, a preset, an undo) shows on its switch
// button, switch check box, check-box bank and title enable button, without clicking them back.
TEST(ZeDevicePanelTest, SwitchesBanksAndTitleButtonsFollowAValueChangedElsewhere)
{
    EasyRig rig({"Main", "Main", "Main", "Main", "Main"});
    ZeMultiParameter& pushed = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    ZeMultiParameter& box = *ZePluginModulation(*rig.plugin).GetMultiParameter(1);
    ZeMultiParameter& bank = *ZePluginModulation(*rig.plugin).GetMultiParameter(2);
    ZeMultiParameter& title = *ZePluginModulation(*rig.plugin).GetMultiParameter(3);
    ZeMultiParameter& choice = *ZePluginModulation(*rig.plugin).GetMultiParameter(4);
    for (ZeMultiParameter* m : {&pushed, &box, &title})
        m->Mode = ZeMultiParameter::kSwitch;
    choice.GUIEditorMode = 12; // "Switcher" over five steps of the value
    choice.BankCount = 5;
    choice.GUIShowName = false;
    box.GUIEditorMode = 8;
    title.GUIEditorMode = ZeMultiParameter::kTitleEnableButtonMode;
    bank.Mode = ZeMultiParameter::kBanks;
    bank.GUIEditorMode = 9;
    bank.BankCount = 4;
    bank.BankName = {ZeString("A"), ZeString("B"), ZeString("C"), ZeString("D")};
    for (ZeMultiParameter* m : {&pushed, &box, &bank, &title, &choice})
        m->SetValue(0.0);
    rig.Build();
    ZeControl* group = DevicePanelFind(rig.panel, "Main");
    ASSERT_NE(group, nullptr);
    auto* button = dynamic_cast<ZeButton*>(DevicePanelFind(group, "M0")->children[0]);
    auto* check = dynamic_cast<ZeCheckBox*>(DevicePanelFind(group, "M1"));
    ZeControl* holder = DevicePanelFind(group, "M2");
    auto* switcher = dynamic_cast<ZeSwitcher*>(DevicePanelFind(group, "M4"));
    ASSERT_TRUE(button != nullptr && check != nullptr && holder != nullptr && switcher != nullptr);
    std::vector<ZeCheckBox*> boxes;
    for (const char* id : {"0", "1", "2", "3"})
        boxes.push_back(dynamic_cast<ZeCheckBox*>(DevicePanelFind(holder, id)));
    ASSERT_EQ(group->captionButtons.Count(), 1);
    ZeCaptionButton* enable = group->captionButtons[0];
    int32_t clicks = 0;
    for (ZeControl* c :
         {static_cast<ZeControl*>(button), static_cast<ZeControl*>(check), static_cast<ZeControl*>(switcher)})
        c->ChangeEvent.AddHandler(rig.window.get(), [&clicks](ZeControlEventArgs&) { ++clicks; });
    enable->ClickEvent.AddHandler(rig.window.get(), [&clicks](ZeControlEventArgs&) { ++clicks; });
    EXPECT_FALSE(button->IsSwitched());
    EXPECT_FALSE(check->IsChecked());
    EXPECT_TRUE(boxes[0]->IsChecked());
    EXPECT_FALSE(enable->IsSwitched());
    EXPECT_FALSE(group->flags.enabled) << "the enable button off greys its group";

    const auto change = [](ZeMultiParameter& m, double value)
    {
        m.Value.SetValue(value);
        m.Value.NotifyChange(true, false, true);
        ZeGlobalEventQueue().Run();
    };
    change(pushed, 1.0);
    change(box, 1.0);
    change(bank, 2.0 / 3.0);
    change(title, 1.0);
    change(choice, 0.75);
    auto* steps = dynamic_cast<ZeValueBindingIndex*>(switcher->GetBinding(false));
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->GetValue(), 3) << "the fourth of five steps";
    EXPECT_TRUE(button->IsSwitched());
    EXPECT_TRUE(check->IsChecked());
    EXPECT_TRUE(boxes[2]->IsChecked());
    EXPECT_FALSE(boxes[0]->IsChecked());
    EXPECT_TRUE(enable->IsSwitched());
    EXPECT_TRUE(group->flags.enabled);
    EXPECT_EQ(clicks, 0) << "following the value clicks nothing";
    EXPECT_NEAR(bank.GetValue(), 2.0 / 3.0, 1e-12);

    // A refresh of the plug-in's multiparameter controls (a preset load) shows the stored values.
    pushed.Value.SetValue(0.0);
    bank.Value.SetValue(1.0);
    ZeActualiseMultiParameterControls(*rig.plugin, true);
    EXPECT_FALSE(button->IsSwitched());
    EXPECT_TRUE(boxes[3]->IsChecked());

    // The title button is usable and shown as its multiparameter is.
    title.Enabled.SetOn(false);
    ZeActualiseMultiParameterControls(*rig.plugin, false);
    EXPECT_FALSE(enable->enabled);
}

// "Check-boxes horiz below": a column a bank, the box without text and its name below it; an empty
// name hides both.
TEST(ZeDevicePanelTest, CheckBoxesWithTheirNamesBelowStandInColumns)
{
    EasyRig rig({"Main"});
    ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    m.Mode = ZeMultiParameter::kBanks;
    m.GUIEditorMode = 11;
    m.BankCount = 3;
    m.BankName = {ZeString("Low"), ZeString(), ZeString("High")};
    m.SetValue(1.0);
    rig.Build();
    ZeControl* holder = DevicePanelFind(rig.panel, "M0");
    ASSERT_NE(holder, nullptr);
    for (const auto& [id, name] :
         std::initializer_list<std::pair<const char*, const char*>>{{"0", "Low"}, {"1", ""}, {"2", "High"}})
    {
        SCOPED_TRACE(id);
        auto* column = dynamic_cast<ZePanel*>(DevicePanelFind(holder, id));
        ASSERT_NE(column, nullptr) << "the column, named as its box";
        EXPECT_EQ(column->layoutRatio.x, 100);
        ASSERT_EQ(column->children.Count(), 2);
        auto* box = dynamic_cast<ZeCheckBox*>(column->children[0]);
        auto* label = dynamic_cast<ZeStatic*>(column->children[1]);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(box->id.ToUTF8(), id);
        EXPECT_EQ(label->id.ToUTF8(), "Label");
        EXPECT_EQ(label->GetContent(nullptr, ZeSize{}).GetText().ToUTF8(), name);
        EXPECT_EQ(box->flags.visible, *name != 0);
        EXPECT_EQ(label->flags.visible, *name != 0);
        EXPECT_EQ(box->IsChecked(), std::string(id) == "2");
    }
}

// With "Continuous" on, a stepped "Check-boxes" multiparameter that allows the choice shows a value
// button instead.
TEST(ZeDevicePanelTest, ContinuousTurnsCheckBoxesIntoAValueButton)
{
    EasyRig rig({"Main"});
    ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    m.Mode = ZeMultiParameter::kBanks;
    m.GUIEditorMode = 9;
    m.GUIAllowSteppedContinous = true;
    m.StepCount.SetValue(4);
    m.GUIShowName = false;
    rig.plugin->GetDeviceView().deviceContinuous = true;
    rig.Build();
    EXPECT_NE(dynamic_cast<ZeValueButton*>(DevicePanelFind(rig.panel, "M0")), nullptr);
}

namespace
{
/// The device-folder test plug-in with its editor shown, message boxes recorded.
struct FolderRig
{
    DevicePanelScope scope;
    ZeDeviceFolderTestPlugin* plugin;
    ZeTestHost host;
    ZeCategorizer& categorizer;
    static ZeDeviceFolderTestPlugin* Make()
    {
        ZeTestMessageBoxes::Install();
        ZeTestMessageBoxes::Clear();
        ZeInstallDeviceFolderTestData();
        return new ZeDeviceFolderTestPlugin();
    }
    FolderRig()
        : plugin(Make())
        , host(plugin)
        , categorizer(plugin->GetDeviceBrowserState().categorizer)
    {
        plugin->ShowEditor();
    }
    ~FolderRig()
    {
        ZeAudioPluginEditor::s_deviceSaveDialogShown = nullptr;
        ZeTestMessageBoxes::SetAnswer(-1);
        ZeTestMessageBoxes::Clear();
        plugin->DestroyPluginWindow();
    }
    /// "Install product" (the menu's item 900) with the product file chosen in the file selector
    /// (and a sample root set for the run); the message boxes it showed.
    std::vector<ZeMessageBoxRequest> InstallProduct(const std::string& product)
    {
        const ZeString savedSampleRoot = ZeGetGlobalSettings().sampleRoot;
        ZeGetGlobalSettings().sampleRoot = ZeString::FromUTF8(scope.home.Path() + "/SampleRoot");
        ZeGetFileSelectorWindowHooks().windowShown = [product](ZeFileSelectorWindow* w)
        {
            w->SelectFileInRoot(ZeString::FromUTF8(product), false);
            w->OnOkClicked();
        };
        ZeTestMessageBoxes::Clear();
        ZeAudioPluginEditor::Of(plugin)->OnPluginMenu(900);
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
        ZeGetGlobalSettings().sampleRoot = savedSampleRoot;
        return ZeTestMessageBoxes::Take();
    }
    /// Answers the save dialog with result, typing name first.
    void AnswerDialog(const char* name, int32_t result)
    {
        ZeAudioPluginEditor::s_deviceSaveDialogShown = [name, result](ZeControl& dialog)
        {
            static_cast<ZeDeviceSaveDialog&>(dialog).SetFileName(ZeString::FromUTF8(name), true);
            return result;
        };
    }
};
/// The browser's entry of the device named name; -1 when it lists none.
int32_t DeviceEntry(const ZeCategorizerItemSelector& browser, const char* name)
{
    for (int32_t i = 0; i < browser.GetNames().Count(); ++i)
        if (browser.GetNames()[i].ToUTF8() == name)
            return i;
    return -1;
}
} // namespace

// Device-folder mode: the "Devices" panel holds the browser over the device folder; choosing an entry
// loads that device with one undo step; the scroller carries the image button.
TEST(ZeDevicePanelTest, TheDeviceBrowserListsTheFolderAndLoadsTheChosenDevice)
{
    FolderRig rig;
    ZeAudioPlugin& plugin = *rig.plugin;
    ASSERT_NE(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser, nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->id.ToUTF8(), "Selector");
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->controlType, 4);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->GetNames().Count(), 3);
    ASSERT_NE(ZeAudioPluginEditor::Of(plugin).m_deviceScroller, nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceScroller->id.ToUTF8(), "Scroller");
    EXPECT_EQ(DevicePanelFind(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), "Install"), nullptr)
        << "an effect offers no addons";
    bool image = false;
    for (ZeCaptionButton* button : ZeAudioPluginEditor::Of(plugin).m_deviceScroller->captionButtons)
        image = image || button->id.ToUTF8() == "Image";
    EXPECT_TRUE(image);

    const int32_t undoCount = plugin.GetUndoHistory().GetCount();
    const int32_t bright = DeviceEntry(*ZeAudioPluginEditor::Of(plugin).m_deviceBrowser, "Bright");
    ASSERT_GE(bright, 0);
    ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->OnEntryClicked(bright);
    EXPECT_EQ(plugin.GetCurrentDeviceName().ToUTF8(), "Bright.device");
    EXPECT_NEAR(ZePluginModulation(plugin).GetMultiParameter(0)->GetValue(), 0.55, 1e-12);
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), undoCount + 1);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->GetSelectedItemName().ToUTF8(), "Bright.device");
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());

    // The Easy screen: the browser above the device's controls.
    plugin.GetDeviceView().deviceEditMode = false;
    ZeAudioPluginEditor::Of(plugin).ActualiseDevicePanel(false);
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    window->SetWindowRect(ZeRect{0, 0, 900, 700});
    window->Invalidate();
    rig.scope.system->Frame(window);
    ZeBitmap* shot = rig.scope.system->GetBackBuffer(window);
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("device-folder-panel.png").c_str()));

    // The image button stores the Easy screen as the device's preview.
    ZeAudioPluginEditor::Of(plugin).StoreDeviceImage();
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
    const std::string thumbnail = ZeFile::CombinePath(plugin.GetDeviceFolder(), ZeString("Bright.device.jpg")).ToUTF8();
    ASSERT_TRUE(std::filesystem::exists(thumbnail)) << thumbnail;
    std::filesystem::copy_file(thumbnail, controlstest::OutputPath("device-folder-preview.jpg"),
                               std::filesystem::copy_options::overwrite_existing);

    // Randomize loads a device, then one of its two presets.
    ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->OnRandomizeClick();
    EXPECT_FALSE(plugin.GetCurrentDeviceName().IsEmpty());
    EXPECT_EQ(plugin.GetDevicePresetManager().GetPresetCount(), 2) << plugin.GetCurrentDeviceName().ToUTF8();
    EXPECT_FALSE(plugin.GetDevicePresetManager().GetCurrentPreset().name.IsEmpty());

    // "Reset device info" forgets the device, so the menu's "Store device image" has nothing to store.
    std::filesystem::remove(thumbnail);
    const double drive = ZePluginModulation(plugin).GetMultiParameter(0)->GetValue();
    ZeAudioPluginEditor::Of(plugin).OnPluginMenu(1003);
    EXPECT_TRUE(plugin.GetCurrentDeviceName().IsEmpty());
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->GetSelectedItem(), nullptr);
    EXPECT_EQ(ZePluginModulation(plugin).GetMultiParameter(0)->GetValue(), drive) << "the settings stay";
    ZeAudioPluginEditor::Of(plugin).OnPluginMenu(1008);
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
    EXPECT_FALSE(std::filesystem::exists(thumbnail));
}

// The Easy screen and the meters beside it share the spare room by what the build made: pages on a
// tab set stretch, the standard controls and a single page leave the room to the meters, folded
// meters give it all back; a meters panel without meters leaves it to the Easy screen. A single
// page lets the Easy screen shrink to it (the mark goes to the scroller in device-folder mode).
TEST(ZeDevicePanelTest, TheEasyScreenAndTheMetersShareTheRoomByWhatTheBuildMade)
{
    struct Case
    {
        const char* name;
        bool folder;
        int32_t tabs; // -1: no custom GUI, 0: one page, else pages on tabs
        bool meter;
        bool folded;
        int32_t kind;
        ZePoint easyScreen;
        ZePoint meters;
        bool shrinks;
    };
    const Case cases[] = {
        {"standard controls, no meters", false, -1, false, false, 0, {100, 100}, {0, 100}, false},
        {"standard controls beside meters", false, -1, true, false, 0, {0, 100}, {100, 100}, false},
        {"folded meters", false, -1, true, true, 0, {100, 100}, {0, 100}, false},
        {"custom pages on tabs", false, 2, true, false, 1, {100, 100}, {100, 100}, false},
        {"one custom page", false, 0, true, false, 2, {0, 100}, {100, 100}, true},
        {"scroller, standard controls", true, -1, true, false, 0, {0, 100}, {100, 100}, false},
        {"scroller, custom pages on tabs", true, 2, true, false, 1, {100, 100}, {0, 100}, false},
        {"scroller, one custom page", true, 0, true, false, 2, {0, 100}, {100, 100}, true},
    };
    // Plain panels stand in for the custom GUI's pages.
    struct StandInPagesKit : ZeModulationEditorKit
    {
        bool ShowsDeviceCustomGUIs() const override { return true; }
        ZeControl* MakeDeviceCustomGUIPage(ZeAudioPlugin&, ZeControl& parent, ZeXMLElement&,
                                           const ZeString& name) const override
        {
            return new ZePanel(&parent, name, false);
        }
    };
    const StandInPagesKit standInPages;
    const ZeEditorKitScope kitScope(standInPages);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FolderRig> folder;
        std::unique_ptr<DevicePanelScope> scope;
        std::unique_ptr<ZeTestHost> host;
        ZeAudioPlugin* plugin = nullptr;
        if (c.folder)
        {
            folder = std::make_unique<FolderRig>();
            plugin = folder->plugin;
        }
        else
        {
            scope = std::make_unique<DevicePanelScope>();
            auto* devices = new ZeDeviceTestPlugin();
            host = std::make_unique<ZeTestHost>(devices);
            devices->SelectDevice(false, false);
            plugin = devices;
        }
        plugin->GetDeviceView().deviceMetersCollapsed = c.folded;
        plugin->ShowEditor();
        ZeAudioPluginEditor& editor = *ZeAudioPluginEditor::Of(plugin);
        if (c.folder)
        {
            ASSERT_TRUE(plugin->LoadDevice(ZeString("Warm.device"), false));
            plugin->GetDeviceView().deviceEditMode = false;
            editor.ActualiseDevicePanel(false);
        }
        ASSERT_NE(editor.m_deviceMetersPanel, nullptr);
        ASSERT_EQ(editor.m_deviceScroller != nullptr, c.folder);
        if (c.tabs >= 0)
        {
            auto* gui = new ZeXMLElement(ZeString("GUI"));
            for (int32_t i = 0; i < c.tabs; ++i)
            {
                auto* tab = new ZeXMLElement(ZeString("tab"));
                tab->SetAttribute(ZeHashedString("name"),
                                  ZeVariant(ZeString::FromUTF8(("Page" + std::to_string(i)).c_str())));
                gui->AppendSubItem(tab);
            }
            plugin->GetDeviceSideSettings().AppendSubItem(gui);
        }
        // A stand-in for the meters the panel shows.
        if (c.meter)
            new ZePanel(editor.m_deviceMetersPanel->container, ZeString("Level"), false);
        editor.BuildEasyScreen(false);
        EXPECT_EQ(editor.m_easyScreenCustomKind, c.kind);
        ZeControl* easyScreen = c.folder ? editor.m_deviceScroller : editor.m_deviceEditors;
        EXPECT_EQ(easyScreen->layoutRatio, c.easyScreen);
        EXPECT_EQ(editor.m_deviceMetersPanel->layoutRatio, c.meters);
        EXPECT_EQ(editor.m_deviceEditors->flags.shrinkWidth, c.shrinks);
        if (c.folder)
        {
            EXPECT_EQ(editor.m_deviceScroller->flags.shrinkWidth, c.shrinks) << "the mark goes to the scroller";
        }
        // The next build without the custom GUI clears the marks.
        if (ZeXMLElement* gui = plugin->GetDeviceSideSettings().FindSubItem(ZeString("GUI")))
            plugin->GetDeviceSideSettings().RemoveSubItem(gui);
        editor.BuildEasyScreen(false);
        EXPECT_FALSE(editor.m_deviceEditors->flags.shrinkWidth);
        if (c.folder)
        {
            EXPECT_FALSE(editor.m_deviceScroller->flags.shrinkWidth);
        }
        EXPECT_EQ(editor.m_easyScreenCustomKind, 0);
        if (!c.folder)
            plugin->DestroyPluginWindow();
    }
}

// Device-folder mode: the scroller's help is the loaded device's description with its author,
// website, e-mail and addon requirements, each only when given; the banner links to the website.
TEST(ZeDevicePanelTest, TheScrollerTellsAboutTheDeviceFileAndTheBannerLinksItsAuthor)
{
    FolderRig rig;
    ZeAudioPlugin& plugin = *rig.plugin;
    ASSERT_TRUE(plugin.LoadDevice(ZeString("Warm.device"), false));
    plugin.GetDeviceView().deviceEditMode = false;
    ZeAudioPluginEditor::Of(plugin).ActualiseDevicePanel(false);
    ASSERT_NE(ZeAudioPluginEditor::Of(plugin).m_deviceScroller, nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceScroller->help.ToUTF8(),
              "Warm pad: soft drive and a dark tone.<p><p>Author: <cgreen>Test</cgreen>");

    ZeDeviceInfo& info = plugin.GetDeviceBrowserState().info;
    info.Info = ZeString();
    info.Author = ZeString();
    info.WWW = ZeString("https://example.com");
    info.EMail = ZeString("a@example.com");
    info.Requirements = ZeString("Strings");
    plugin.SetDeviceBanner(std::make_unique<ZeBitmap>());
    plugin.GetDeviceBanner()->SetSize(600, 200);
    ZeAudioPluginEditor::Of(plugin).BuildEasyScreen(true);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceScroller->help.ToUTF8(),
              "<p>Author website: <cgreen>https://example.com</cgreen><p>Author email: <cgreen>a@example.com</cgreen>"
              "<p>Addon requirements: <cgreen>Strings</cgreen>");
    auto* banner =
        dynamic_cast<ZeImageLink*>(DevicePanelFind(ZeAudioPluginEditor::Of(plugin).m_deviceEditors, "Banner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->link.ToUTF8(), "https://example.com");

    // No device: no caption and no help.
    ZeAudioPluginEditor::Of(plugin).OnPluginMenu(1003);
    ZeAudioPluginEditor::Of(plugin).BuildEasyScreen(true);
    EXPECT_TRUE(ZeAudioPluginEditor::Of(plugin).m_deviceScroller->help.IsEmpty());
}

// A device file that names its addon requirements is asked about after missing resources, even when
// the installer's product list does not know them (the device's own name alone would not ask here);
// "Ignore" keeps the instance from asking again.
TEST(ZeDevicePanelTest, MissingResourcesAskForTheDeviceFilesAddons)
{
    FolderRig rig;
    ZeAudioPlugin& plugin = *rig.plugin;
    ASSERT_TRUE(plugin.LoadDevice(ZeString("Warm.device"), false));
    ZeTestMessageBoxes::Clear();
    plugin.GetDeviceBrowserState().info.Requirements = ZeString("Big Drums, Extra Kit");
    ZeTestMessageBoxes::SetAnswer(2); // "Ignore"
    ZeAudioPluginEditor::Of(plugin).CheckDeviceRequirements({ZeString("/samples/Kit/snare.wav")});
    std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Samples are missing. Run ZeTrovalin?");
    ZeAudioPluginEditor::Of(plugin).CheckDeviceRequirements({ZeString("/samples/Kit/snare.wav")});
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
}

// "Install product" lists the device folder anew once the product is in (a device arrived meanwhile
// shows), with the device chosen before still chosen, and tells the user it is done.
TEST(ZeDevicePanelTest, InstallingAProductListsTheDeviceFolderAgainWithTheChosenDeviceKept)
{
    FolderRig rig;
    ZeAudioPlugin& plugin = *rig.plugin;
    ASSERT_NE(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser, nullptr);
    ASSERT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->GetNames().Count(), 3);
    const int32_t bright = DeviceEntry(*ZeAudioPluginEditor::Of(plugin).m_deviceBrowser, "Bright");
    ASSERT_GE(bright, 0);
    ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->OnEntryClicked(bright);
    ASSERT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->GetSelectedItemName().ToUTF8(), "Bright.device");

    // A product of devices, and one more device in the browser's folder.
    const std::string product = rig.scope.home.Path() + "/Devices.zeproduct";
    ZeProductChoices choices;
    choices.devices.enabled = true;
    ZeProductContents contents;
    CollectProductContents(ZeString("ZeTest"), nullptr, ZeString::FromUTF8(ZE_TEST_DATA_DIR "/plugin/products/Devices"),
                           ZeString(), choices, contents);
    WriteProductFile(ZeString::FromUTF8(product), contents);
    const std::string folder = plugin.GetDeviceFolder().ToUTF8();
    std::filesystem::copy_file(folder + "/Warm.device", folder + "/Warmer.device");

    const std::vector<ZeMessageBoxRequest> boxes = rig.InstallProduct(product);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Product has been successfully installed.");
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->GetNames().Count(), 4);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->GetSelectedItemName().ToUTF8(), "Bright.device");
}

// A product made for this plug-in installs its devices where the device browser looks: the browser
// lists the user's devices folder that products install into, seeded from the machine-wide copy.
TEST(ZeDevicePanelTest, DevicesOfAnInstalledProductShowInTheBrowser)
{
    FolderRig rig;
    ZeAudioPlugin& plugin = *rig.plugin;
    ASSERT_NE(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser, nullptr);
    ASSERT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->GetNames().Count(), 3)
        << "the machine-wide devices were copied";
    EXPECT_EQ(plugin.GetDeviceFolder(), GetDevicesFolder(ZeString("DeviceFolderTest"), false));
    EXPECT_EQ(plugin.GetDeviceFolder().ToUTF8().rfind(rig.scope.home.Path(), 0), 0u);

    // The product's devices come from a folder of their own, one device in a sub-folder.
    const std::string source = rig.scope.home.Path() + "/ProductDevices";
    std::filesystem::create_directories(source + "/Extra");
    std::filesystem::copy_file(plugin.GetDeviceFolder().ToUTF8() + "/Warm.device", source + "/Extra/Fresh.device");
    const std::string product = rig.scope.home.Path() + "/Fresh.zeproduct";
    ZeProductChoices choices;
    choices.devices.enabled = true;
    ZeProductContents contents;
    CollectProductContents(plugin.GetPluginIdentifier(), nullptr, ZeString::FromUTF8(source), ZeString(), choices,
                           contents);
    WriteProductFile(ZeString::FromUTF8(product), contents);

    const std::vector<ZeMessageBoxRequest> boxes = rig.InstallProduct(product);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Product has been successfully installed.");
    EXPECT_TRUE(std::filesystem::exists(plugin.GetDeviceFolder().ToUTF8() + "/Extra/Fresh.device"));
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->GetNames().Count(), 4);
    EXPECT_TRUE(plugin.LoadDevice(ZeString("Extra/Fresh.device"), false));
}

// Export writes the current settings, without the plug-in's own device state, as a new device of the
// folder; loading it gives them back. A cancelled dialog, a "No" and a name that leaves the folder
// write nothing; a damaged device file shows the system's error and keeps the current device.
TEST(ZeDevicePanelTest, ExportedDevicesLoadBackAndRefusalsWriteNothing)
{
    FolderRig rig;
    ZeAudioPlugin& plugin = *rig.plugin;
    ASSERT_TRUE(plugin.LoadDevice(ZeString("Warm.device"), false));
    const std::string folder = plugin.GetDeviceFolder().ToUTF8();
    const auto files = [&]
    {
        int32_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            count += entry.path().extension() == ".device" ? 1 : 0;
        return count;
    };
    ZePluginModulation(plugin).GetMultiParameter(0)->SetValue(0.9);

    struct Refusal
    {
        const char* name;
        int32_t answer;   // to the first question
        int32_t dialog;   // the dialog's result
        const char* file; // the name typed
        size_t boxes;     // boxes and questions shown
    };
    const Refusal refusals[] = {
        {"No to the question", 1, 1, "Mine", 1},
        {"cancelled dialog", 0, 2, "Mine", 1},
        {"a name leaving the folder", 0, 1, "../Evil", 2},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.name);
        ZeTestMessageBoxes::SetAnswer(r.answer);
        rig.AnswerDialog(r.file, r.dialog);
        ZeAudioPluginEditor::Of(plugin).ExportDevice(false);
        EXPECT_EQ(ZeTestMessageBoxes::Take().size(), r.boxes);
        EXPECT_EQ(files(), 3);
        EXPECT_FALSE(std::filesystem::exists(folder + "/../Evil.device"));
        EXPECT_NEAR(ZePluginModulation(plugin).GetMultiParameter(0)->GetValue(), 0.9, 1e-12) << "nothing was reset";
        EXPECT_EQ(plugin.GetCurrentDeviceName().ToUTF8(), "Warm.device");
    }

    // Not marked "Editable": the second question says so, and "No" stops there.
    ZeTestMessageBoxes::SetAnswer(0);
    ZeAudioPluginEditor::s_deviceSaveDialogShown = [](ZeControl& dialog)
    {
        static_cast<ZeDeviceSaveDialog&>(dialog).SetFileName(ZeString("Mine"), true);
        ZeTestMessageBoxes::SetAnswer(1);
        return 1;
    };
    ZeAudioPluginEditor::Of(plugin).ExportDevice(false);
    EXPECT_EQ(ZeTestMessageBoxes::Take().size(), 2u);
    EXPECT_EQ(files(), 3);

    // Exported: the multiparameters start from their defaults, the device is current and listed.
    ZeTestMessageBoxes::SetAnswer(0);
    rig.AnswerDialog("Mine", 1);
    plugin.GetDeviceView().deviceEditMode = true;
    ZeAudioPluginEditor::Of(plugin).OnPluginMenu(1001);
    const std::vector<ZeMessageBoxRequest> questions = ZeTestMessageBoxes::Take();
    ASSERT_EQ(questions.size(), 2u) << "both questions, no error";
    // The folder has an "Editable" flag: the first question says so; the second warns, "No" recommended.
    const auto text = [](const char* key)
    { return ZeFrameworkGlobals::Get().GetText(ZeString::FromLatin1(key)).ToUTF8(); };
    EXPECT_EQ(questions[0].text, text("DEV_ExportEditable"));
    EXPECT_EQ(questions[0].defaultButton, 0);
    EXPECT_EQ(questions[1].text, text("DEV_Noneditable"));
    EXPECT_EQ(questions[1].defaultButton, 1);
    EXPECT_FALSE(text("DEV_Export").empty());
    EXPECT_EQ(files(), 4);
    EXPECT_EQ(plugin.GetCurrentDeviceName().ToUTF8(), "Mine.device");
    ASSERT_NE(rig.categorizer.FindItem(ZeString("Mine.device")), nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).m_deviceBrowser->GetSelectedItemName().ToUTF8(), "Mine.device");
    EXPECT_NEAR(ZePluginModulation(plugin).GetMultiParameter(0)->GetValue(), 0.3, 1e-12) << "Drive's default";
    ZeXMLElement stored;
    rig.categorizer.LoadItemFile(ZeString("Mine.device"), stored);
    EXPECT_EQ(stored.GetName().ToUTF8(), "ActivePreset");
    EXPECT_EQ(stored.FindSubItem(ZeString("ActivePreset")), nullptr) << "the plug-in's device state is left out";
    EXPECT_NE(stored.FindSubItem(ZeString("CategoryItemInfo")), nullptr);

    // Loading it back brings the settings back and leaves the view as it is.
    ZePluginModulation(plugin).GetMultiParameter(0)->SetValue(0.1);
    plugin.GetDeviceView().deviceEditMode = false;
    ASSERT_TRUE(plugin.LoadDevice(ZeString("Mine.device"), true));
    EXPECT_NEAR(ZePluginModulation(plugin).GetMultiParameter(0)->GetValue(), 0.3, 1e-12);
    EXPECT_EQ(ZePluginModulation(plugin).GetMultiParameter(0)->Name.ToUTF8(), "Drive");

    // A damaged device file: the system's error; the current device and its values stay.
    {
        std::ofstream damaged(folder + "/Broken.device", std::ios::binary);
        damaged << "not a device";
    }
    ZePluginModulation(plugin).GetMultiParameter(0)->SetValue(0.45);
    EXPECT_FALSE(plugin.LoadDevice(ZeString("Broken.device"), true));
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("has invalid content"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(plugin.GetCurrentDeviceName().ToUTF8(), "Mine.device");
    EXPECT_NEAR(ZePluginModulation(plugin).GetMultiParameter(0)->GetValue(), 0.45, 1e-12);
}

// XY pads take two multiparameters (the last one shown gets a value button), meters show the
// value as a bar beside the controls, order controls list the banks; the screen is painted.
TEST(ZeDevicePanelTest, PadsMetersAndOrderControls)
{
    EasyRig rig({"Pads", "Pads", "Pads", "Pads", "Meters", "Meters", "Meters", "Order", "Order"});
    const auto mode = [&](int32_t i, int32_t editorMode) -> ZeMultiParameter&
    {
        ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(i);
        m.GUIEditorMode = editorMode;
        return m;
    };
    mode(0, 19).Info = ZeString("Cutoff");   // "XY-pad 2" on M0 and M1
    mode(1, 0).Info = ZeString("Resonance"); // Y: consumed, no control of its own
    ZeMultiParameter& morph = mode(2, 18);   // "XY-pad 1" as a four-bank morph pad on M2 and M3
    morph.Mode = ZeMultiParameter::kBanks;
    morph.BankCount = 4;
    morph.XYPad4Banks = true;
    morph.BankName = {ZeString("Soft"), ZeString(), ZeString("Hard"), ZeString("Wide")};
    mode(3, 0);
    mode(4, 24).SetValue(0.75); // "Meter up horizontal"
    mode(5, 25).SetValue(0.25); // "Meter down horizontal": the same "Meters" panel
    mode(6, 26);                // "Meter up": a panel of its own on the right
    ZeMultiParameter& order = mode(7, 31);
    order.BankCount = 3;
    order.BankName = {ZeString("Drive"), ZeString("Delay"), ZeString("Reverb")};
    mode(8, 20); // "XY-pad 3" as the last shown multiparameter: a value button
    rig.Build();

    auto* pad = dynamic_cast<ZeXYPad*>(DevicePanelFind(rig.panel, "M0"));
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->minimalClientSize.width, 180);
    EXPECT_EQ(pad->GetPointCount(), 4);
    EXPECT_EQ(pad->help.ToUTF8(), "Cutoff<p>Resonance");
    EXPECT_EQ(DevicePanelFind(rig.panel, "M1"), nullptr);
    auto* morphPad = dynamic_cast<ZeXYPad*>(DevicePanelFind(rig.panel, "M2"));
    ASSERT_NE(morphPad, nullptr);
    EXPECT_EQ(morphPad->minimalClientSize.width, 100);
    ASSERT_EQ(morphPad->GetPointCount(), 4);
    EXPECT_EQ(morphPad->pointContents[1].GetText().ToUTF8(), "B") << "an unnamed corner takes its letter";
    EXPECT_EQ(morphPad->pointContents[3].GetText().ToUTF8(), "Wide");

    // Each meter stands beside its caption, which has the same name.
    auto* up = DevicePanelFindAs<ZeLevelBar>(rig.panel, "M4");
    auto* down = DevicePanelFindAs<ZeLevelBar>(rig.panel, "M5");
    auto* vertical = DevicePanelFindAs<ZeLevelBar>(rig.panel, "M6");
    ASSERT_TRUE(up != nullptr && down != nullptr && vertical != nullptr);
    EXPECT_EQ(up->parent, down->parent) << "horizontal meters share their group's panel";
    EXPECT_NE(vertical->parent, up->parent);
    EXPECT_EQ(up->parent->id, ZeString("Meters"));
    EXPECT_EQ(vertical->parent->id, ZeString("Meters"));
    EXPECT_EQ(up->orientation, 1);
    EXPECT_NE(vertical->orientation, 1);
    // "Up" fills from 0 to the value, "down" from the value to 1.
    for (ZeLevelBar* bar : {up, down})
        bar->zones[0]->Update();
    EXPECT_DOUBLE_EQ(up->zones[0]->start, 0.0);
    EXPECT_DOUBLE_EQ(up->zones[0]->end, 0.75);
    EXPECT_DOUBLE_EQ(down->zones[0]->start, 0.25);
    EXPECT_DOUBLE_EQ(down->zones[0]->end, 1.0);

    auto* orderControl = dynamic_cast<ZeOrderControl*>(DevicePanelFind(rig.panel, "M7"));
    ASSERT_NE(orderControl, nullptr);
    EXPECT_EQ(orderControl->GetItemCount(), 3);
    // The last one's pad would miss its Y: a value button in its holder stands in.
    ZeControl* lastHolder = DevicePanelFind(rig.panel, "M8");
    ASSERT_NE(lastHolder, nullptr);
    EXPECT_NE(dynamic_cast<ZeValueButton*>(lastHolder->overlayControl), nullptr);

    rig.SavePicture("easy-screen-pads-meters-order.png");
}

// An order control takes its items from the multiparameter's Info: their texts, their colours (a
// category, hex digits or the item's number), their switches (multiparameter numbers, decided by the
// first item) and the control's help (from the markup on); a switch follows and sets its value.
TEST(ZeDevicePanelTest, AnOrderControlIsFilledFromTheMultiParameterInfo)
{
    struct Case
    {
        const char* info;
        std::vector<std::string> texts;
        std::vector<uint32_t> colors;
        // Per item: the multiparameter whose value switches it, -1 none; empty: no switch list.
        std::vector<int32_t> switches;
        const char* help;
    };
    const uint32_t second = ZeColor::FromIndex(1, 128, 128).ToUInt32();
    const Case cases[] = {
        {"Drive#Dynamics*2;Delay;Reverb#00FF00*-1<p>Order of the <b>effects</b>",
         {"Drive", "Delay", "Reverb"},
         {0xFF7F5D00, second, 0xFF00FF00},
         {1, -1, -1},
         "<p>Order of the <b>effects</b>"},
        // The first item has no switch: none has, the later "*" is passed over.
        {"A;B*2", {"A", "B"}, {ZeColor::FromIndex(0, 128, 128).ToUInt32(), second}, {}, ""},
        // A number beyond the multiparameters gives no switch.
        {"A*3;B*7", {"A", "B"}, {ZeColor::FromIndex(0, 128, 128).ToUInt32(), second}, {2, -1}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.info);
        EasyRig rig({"Order", "Order", "Order"});
        ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
        m.GUIEditorMode = 31;
        m.Info = ZeString::FromUTF8(c.info);
        ZePluginModulation(*rig.plugin).GetMultiParameter(1)->SetValue(1.0);
        rig.Build();
        auto* order = DevicePanelFindAs<ZeOrderControl>(rig.panel, "M0");
        ASSERT_NE(order, nullptr);
        ASSERT_EQ(order->GetItemCount(), static_cast<int32_t>(c.texts.size()));
        for (int32_t i = 0; i < order->GetItemCount(); ++i)
        {
            EXPECT_EQ(order->GetItem(i).content.GetText().ToUTF8(), c.texts[i]) << i;
            EXPECT_EQ(order->GetItem(i).color.ToUInt32(), c.colors[i]) << i;
        }
        ASSERT_EQ(order->switches.size(), c.switches.size());
        for (size_t i = 0; i < c.switches.size(); ++i)
            EXPECT_EQ(order->switches[i] != nullptr, c.switches[i] >= 0) << i;
        EXPECT_EQ(order->help.ToUTF8(), c.help);
        if (!c.switches.empty() && c.switches[0] == 1)
        {
            ZeMultiParameter& source = *ZePluginModulation(*rig.plugin).GetMultiParameter(1);
            EXPECT_TRUE(order->IsItemEnabled(0));
            EXPECT_TRUE(order->SetItemEnabled(0, false));
            EXPECT_EQ(source.GetValue(), 0.0) << "the item's switch sets its multiparameter";
            source.SetValue(1.0);
            EXPECT_TRUE(order->IsItemEnabled(0));
            EXPECT_TRUE(order->IsItemEnabled(1)) << "an item without a switch is on";
            source.SetValue(0.0);
            rig.SavePicture("easy-screen-order-from-info.png");
        }
    }
    // Thirteen items are more than an order holds: the first twelve are taken.
    EasyRig rig({"Order"});
    ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    m.GUIEditorMode = 31;
    m.Info = ZeString("1;2;3;4;5;6;7;8;9;10;11;12;13");
    rig.Build();
    auto* order = DevicePanelFindAs<ZeOrderControl>(rig.panel, "M0");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetItemCount(), 12);
    EXPECT_EQ(order->GetPermutation().count, 12);
}

// Ctrl with the edit button shows the edit view and the Easy screen in a window of its own, titled
// with the device; a plain click puts it back, and the editor takes a detached one down with it.
TEST(ZeDevicePanelTest, CtrlAndTheEditButtonDetachTheEasyScreen)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ZeControl* panel = ZeAudioPluginEditor::Of(plugin)->m_deviceEditors;
    ASSERT_NE(panel, nullptr);
    ZeControl* home = panel->parent;
    // The user's click: the button's binding switches edit mode before its click handler runs.
    const auto ctrlClick = [&](bool ctrl, bool editMode)
    {
        ClickEditButton(scope, plugin, ctrl ? kModifierControl : 0);
        EXPECT_EQ(plugin->GetDeviceView().deviceEditMode, editMode);
    };
    EXPECT_EQ(plugin->GetDevicePresetManager().GetWindowTitle().ToUTF8(), "Device presets") << "an effect's devices";
    ctrlClick(true, true);
    EXPECT_TRUE(ZeAudioPluginEditor::Of(*plugin).IsEditViewShown());
    EXPECT_TRUE(plugin->GetDeviceDetachRequest());
    ASSERT_EQ(ZeAudioPluginEditor::Of(plugin)->GetDetachedEasyScreen(), panel);
    EXPECT_EQ(panel->GetCaption().ToUTF8(), plugin->GetDeviceTitle().ToUTF8());
    EXPECT_FALSE(plugin->GetDeviceTitle().IsEmpty());
    EXPECT_NE(DevicePanelFind(panel, "Drive"), nullptr) << "the Easy screen is built in its window";
    scope.system->Frame(panel);
    if (ZeBitmap* shot = scope.system->GetBackBuffer(panel))
        shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("easy-screen-detached.png").c_str()));
    // A device switch rebuilds the detached Easy screen in its window.
    plugin->OnDeviceSelectorChanged(1);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin)->GetDetachedEasyScreen(), panel);
    EXPECT_NE(DevicePanelFind(panel, "Drive"), nullptr);

    ctrlClick(false, false);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin)->GetDetachedEasyScreen(), nullptr);
    EXPECT_FALSE(plugin->GetDeviceDetachRequest());
    EXPECT_EQ(panel->parent, home);
    EXPECT_TRUE(ZeAudioPluginEditor::Of(plugin)->m_easyScreen->flags.visible);

    ctrlClick(true, true);
    EXPECT_TRUE(ZeAudioPluginEditor::Of(*plugin).IsEditViewShown()) << "Ctrl shows the edit view in the editor";
    ASSERT_NE(ZeAudioPluginEditor::Of(plugin)->GetDetachedEasyScreen(), nullptr);
    plugin->DestroyPluginWindow();
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin)->GetDetachedEasyScreen(), nullptr);
}

namespace
{
/// A plug-in whose last load left a notice.
class NoticePlugin : public ZeGainTestPlugin
{
public:
    NoticePlugin()
        : ZeGainTestPlugin(0, 1)
    {
    }
    void LeaveNotice(const char* text, const char* link)
    {
        m_noticeText = ZeString::FromUTF8(text);
        m_noticeLink = ZeString::FromUTF8(link);
    }
};
std::vector<std::string> g_noticeOpened;
void RecordNoticeOpen(const ZeString& address, bool)
{
    g_noticeOpened.push_back(address.ToUTF8());
}
} // namespace

// The notice of the last load tops the Easy screen; with a link it asks to be clicked, and the
// click opens the link.
TEST(ZeDevicePanelTest, TheNoticeOfTheLastLoadOpensItsLink)
{
    DevicePanelScope scope;
    auto* plugin = new NoticePlugin();
    ZeTestHost host(plugin);
    ZePluginModulation(*plugin).GetMultiParameter(0)->Name = ZeString("Drive");
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Easy"));
    auto* panel = new ZePanel(window.get(), ZeString("DeviceEditors"), false);
    plugin->LeaveNotice("Some samples are missing.", "https://example.org/samples");
    ASSERT_TRUE(ZeBuildEasyScreenControls(*plugin, *panel));
    auto* notice = dynamic_cast<ZeLinkLabel*>(DevicePanelFind(panel, "NoEditor"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->link.ToUTF8(), "https://example.org/samples");
    // It shows the notice, not its address.
    const ZeContent* shown = notice->GetContentHandle()->Get();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->GetSTML(), nullptr);
    EXPECT_EQ(notice->minimalClientSize.width, 150);
    EXPECT_EQ(notice->layoutRatio.x, 100);
    auto* const saved = ZeImageLink::s_openHook;
    ZeImageLink::s_openHook = &RecordNoticeOpen;
    g_noticeOpened.clear();
    notice->OnClick();
    ZeImageLink::s_openHook = saved;
    EXPECT_EQ(g_noticeOpened, std::vector<std::string>{"https://example.org/samples"});
}

// A device editors panel that goes while it is detached takes its window and its detachment along:
// nothing is put back into the editor.
TEST(ZeDevicePanelTest, ADetachedEasyScreenThatGoesLeavesNoDetachment)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ZeAudioPluginEditor* editor = ZeAudioPluginEditor::Of(plugin);
    ZeControl* panel = editor->m_deviceEditors;
    ASSERT_NE(panel, nullptr);
    ZeControl* home = panel->parent;
    const int32_t children = home->children.Count();
    ClickEditButton(scope, plugin, kModifierControl);
    ASSERT_EQ(editor->GetDetachedEasyScreen(), panel);
    EXPECT_TRUE(panel->flags.hasNativeWindow);
    delete panel;
    EXPECT_EQ(editor->GetDetachedEasyScreen(), nullptr);
    EXPECT_EQ(home->children.Count(), children - 1) << "the panel was not put back";
    editor->m_deviceEditors = nullptr;
    plugin->DestroyPluginWindow();
}

// The Easy screen's stepped / continuous switch tells the host that its parameters changed, every
// time, and refreshes the Easy screen.
TEST(ZeDevicePanelTest, TheContinuousSwitchTellsTheHostItsParametersChanged)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    const int before = host.adapter.namesChanged;
    plugin->GetDeviceView().deviceContinuous = true;
    ZeAudioPluginEditor::Of(plugin)->OnContinuousChanged();
    EXPECT_EQ(host.adapter.namesChanged, before + 1);
    plugin->GetDeviceView().deviceContinuous = false;
    ZeAudioPluginEditor::Of(plugin)->OnContinuousChanged();
    EXPECT_EQ(host.adapter.namesChanged, before + 2) << "even when the names themselves are the same";
    EXPECT_NE(DevicePanelFind(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors, "Drive"), nullptr);
    plugin->DestroyPluginWindow();
}

// Beside the devices' presets, the plug-in's own preset window is titled as the global one; a
// plug-in without device presets keeps the default title.
TEST(ZeDevicePanelTest, ThePluginsPresetsAreGlobalBesideDevicePresets)
{
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ASSERT_TRUE(plugin->HasDevicePresets());
    ZeAudioPluginEditor::Of(plugin)->CreatePresetCaptionButtons(ZeAudioPluginEditor::Of(plugin)->GetEditorContainer());
    EXPECT_EQ(plugin->GetPluginPresetManager().GetWindowTitle().ToUTF8(), "Global presets");
    plugin->DestroyPluginWindow();

    EasyRig rig({"Main"});
    ZeAudioPluginEditor::Of(rig.plugin)->CreatePresetCaptionButtons(rig.window.get());
    EXPECT_TRUE(rig.plugin->GetPluginPresetManager().GetWindowTitle().IsEmpty());
}

// An instrument's devices are instruments: its device preset window says so.
TEST(ZeDevicePanelTest, AnInstrumentHasInstrumentPresets)
{
    DevicePanelScope scope;
    struct Instrument final : ZeDeviceTestPlugin
    {
        Instrument() { m_inputBusCount = 0; }
    };
    auto* plugin = new Instrument();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ASSERT_EQ(plugin->GetInputBusCount(), 0);
    EXPECT_EQ(plugin->GetDevicePresetManager().GetWindowTitle().ToUTF8(), "Instrument presets");
    plugin->DestroyPluginWindow();
}

// Switchers and selectors choose among the banks; name-aligned controls share one label grid per
// row; "label next to it" puts the name on the left of the control.
TEST(ZeDevicePanelTest, ChoicesAndLabelledControls)
{
    EasyRig rig({"Main", "Main", "Main", "Main", "Main", "Main"});
    const auto mode = [&](int32_t i, int32_t editorMode, bool sameRow) -> ZeMultiParameter&
    {
        ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(i);
        m.GUIEditorMode = editorMode;
        m.GUISameRow = sameRow;
        return m;
    };
    ZeMultiParameter& banks = mode(0, 12, false); // "Switcher" on a "Banks" multiparameter
    banks.Mode = ZeMultiParameter::kBanks;
    banks.BankCount = 3;
    banks.BankName = {ZeString("Low"), ZeString(), ZeString("High")};
    banks.GUIShowName = false;
    ZeMultiParameter& value = mode(1, 15, false); // "Selector (big)" on the value
    value.BankCount = 5;
    mode(2, 4, false); // "Button (label aligned)": opens the row's label grid
    mode(3, 7, true);  // "Slider (label aligned)": joins it
    mode(4, 6, false); // "Slider (label next to it)"
    rig.Build();

    auto* switcher = dynamic_cast<ZeSwitcher*>(DevicePanelFind(rig.panel, "M0"));
    ASSERT_NE(switcher, nullptr);
    ZeValueBinding* choices = switcher->GetBinding(false);
    ASSERT_EQ(choices->GetCount(), 3);
    EXPECT_EQ(choices->GetItemContent(1).GetText().ToUTF8(), "B") << "an unnamed bank shows its letter";
    choices->SetIndex(2);
    switcher->FireChangeEvent();
    EXPECT_DOUBLE_EQ(banks.GetValue(), 1.0) << "the third of three banks";

    // The captioned selector sits in the host panel of a row of the same name.
    auto* selector = DevicePanelFindAs<ZeSelector>(rig.panel, "M1");
    ASSERT_NE(selector, nullptr);
    selector->GetBinding(false)->SetIndex(2);
    selector->FireChangeEvent();
    EXPECT_DOUBLE_EQ(value.GetValue(), 0.5) << "the third of five choices";

    ZeControl* grid = DevicePanelFind(rig.panel, "M2");
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(DevicePanelFindAs<ZeValueButton>(grid, "M2"), nullptr);
    EXPECT_NE(DevicePanelFindAs<ZeTracker>(grid, "M3"), nullptr) << "one grid for the row";
    ZeControl* holder = DevicePanelFind(rig.panel, "M4");
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(dynamic_cast<ZeTracker*>(holder->overlayControl), nullptr);
    rig.SavePicture("easy-screen-choices.png");
}

// A lockable multiparameter shows its lock while the locks are shown, or always at a position the
// device list names; a click locks its value in the parameter lock and a second one unlocks it.
TEST(ZeDevicePanelTest, LocksFollowTheSwitchAndLockTheValue)
{
    EasyRig rig({"Main", "Main", "Main"});
    rig.plugin->CreateParamLock();
    ASSERT_NE(rig.plugin->GetParamLock(), nullptr);
    for (int32_t i = 0; i < 3; ++i)
        ZePluginModulation(*rig.plugin).GetMultiParameter(i)->GUILockable = i != 2;
    rig.plugin->SetAlwaysShowLocks({2});
    rig.plugin->GetDeviceView().deviceShowLocks = false;
    rig.Build();
    const auto lockOf = [&](const char* id)
    { return DevicePanelFindAs<ZeButton>(DevicePanelFind(rig.panel, id), "Lock"); };
    EXPECT_EQ(lockOf("M0"), nullptr) << "locks hidden";
    ZeButton* lock = lockOf("M1");
    ASSERT_NE(lock, nullptr) << "the second position always shows its lock";
    EXPECT_FALSE(lock->IsSwitched());
    ZeParamLock& params = *rig.plugin->GetParamLock();
    const int32_t value = rig.plugin->FindParameterObject(&ZePluginModulation(*rig.plugin).GetMultiParameter(1)->Value);
    ZeControlEventArgs click;
    ASSERT_FALSE(params.Enabled);
    lock->ClickEvent.ExecuteImmediately(click);
    EXPECT_TRUE(params.HasLinkTo(value));
    EXPECT_TRUE(params.Enabled) << "a lock clicked on switches the parameter lock on";
    lock->ClickEvent.ExecuteImmediately(click);
    EXPECT_FALSE(params.HasLinkTo(value));
    EXPECT_TRUE(params.Enabled) << "unlocking one value leaves the others locked";

    // With the locks shown every lockable one has its lock, the others none.
    rig.plugin->GetDeviceView().deviceShowLocks = true;
    rig.panel = new ZePanel(rig.window.get(), ZeString("DeviceEditors"), false);
    rig.Build();
    ASSERT_NE(lockOf("M0"), nullptr);
    ASSERT_NE(lockOf("M1"), nullptr);
    EXPECT_EQ(lockOf("M2"), nullptr);
    EXPECT_TRUE(lockOf("M0")->flags.documented) << "the manual documents the first lock";
    EXPECT_FALSE(lockOf("M1")->flags.documented) << "and leaves the others out";
    rig.SavePicture("easy-screen-locks.png");

    // A title button's lock is a caption button of its group panel, before the title button.
    ZeMultiParameter& title = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    title.GUIEditorMode = 16;
    rig.panel = new ZePanel(rig.window.get(), ZeString("DeviceEditors"), false);
    rig.Build();
    ZeControl* group = DevicePanelFind(rig.panel, "Main");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->captionButtons.Count(), 2);
    EXPECT_EQ(group->captionButtons[0]->id.ToUTF8(), "M0Lock");
    EXPECT_EQ(group->captionButtons[1]->id.ToUTF8(), "M0");
    EXPECT_TRUE(group->captionButtons[0]->documented) << "the build's first lock";
    ASSERT_NE(lockOf("M1"), nullptr);
    EXPECT_FALSE(lockOf("M1")->flags.documented);
}

// A value's lock shows what the parameter lock keeps: a link switched off in the lock window
// unlocks the button as soon as the multiparameter controls refresh, and the next click switches
// that link on again instead of adding a second one.
TEST(ZeDevicePanelTest, ALockFollowsTheLinkSwitchedOffInTheLockWindow)
{
    EasyRig rig({"Main", "Main"});
    rig.plugin->CreateParamLock();
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->GUILockable = true;
    rig.plugin->GetDeviceView().deviceShowLocks = true;
    rig.Build();
    ZeButton* lock = DevicePanelFindAs<ZeButton>(DevicePanelFind(rig.panel, "M1"), "Lock");
    ASSERT_NE(lock, nullptr);
    ZeParamLock& params = *rig.plugin->GetParamLock();
    const int32_t value = rig.plugin->FindParameterObject(&ZePluginModulation(*rig.plugin).GetMultiParameter(1)->Value);
    ZeControlEventArgs click;
    lock->ClickEvent.ExecuteImmediately(click);
    ASSERT_EQ(params.GetLinkCount(), 1);
    params.GetLink(0)->m_enabled = false;
    ZeActualiseMultiParameterControls(*rig.plugin, false);
    EXPECT_FALSE(lock->IsSwitched());
    EXPECT_FALSE(params.KeepsIndex(value));
    lock->ClickEvent.ExecuteImmediately(click);
    EXPECT_EQ(params.GetLinkCount(), 1);
    EXPECT_TRUE(params.KeepsIndex(value));
    ZeActualiseMultiParameterControls(*rig.plugin, false);
    EXPECT_TRUE(lock->IsSwitched());
}

// A value locked or unlocked elsewhere (a custom GUI, a multiparameter of the same lock group) shows
// on the Easy screen's lock at once.
TEST(ZeDevicePanelTest, TheEasyScreensLockFollowsALockMadeElsewhere)
{
    EasyRig rig({"Main", "Main"});
    rig.plugin->CreateParamLock();
    for (int32_t i = 0; i < 2; ++i)
        ZePluginModulation(*rig.plugin).GetMultiParameter(i)->GUILockable = true;
    rig.plugin->GetDeviceView().deviceShowLocks = true;
    rig.Build();
    auto* lock = DevicePanelFindAs<ZeButton>(DevicePanelFind(rig.panel, "M1"), "Lock");
    ASSERT_NE(lock, nullptr);
    ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(1);
    ZeMultiParameterControls::ToggleLock(m);
    EXPECT_TRUE(lock->IsSwitched());
    ZeMultiParameterControls::ToggleLock(m);
    EXPECT_FALSE(lock->IsSwitched());
}

// A lock goes where the control keeps room for it: into the layout the name next to a value button
// or tracker prepared at its left, at the name's bottom left; beside a captioned control at its
// bottom left; beside a knob centred at its left.
TEST(ZeDevicePanelTest, ALockSitsInThePlaceItsControlPreparedForIt)
{
    struct Case
    {
        const char* id;
        int32_t editorMode;
        bool showName;
        bool inCaption;
        uint8_t placement;
    };
    const Case cases[] = {
        {"M0", 3, true, true, 9},   // "Button (label next to it)"
        {"M1", 6, true, true, 9},   // "Slider (label next to it)"
        {"M2", 6, false, false, 0}, // without its name it has no caption to sit in
        {"M3", 2, true, false, 9},  // "Button" under its caption
        {"M4", 0, true, false, 0},  // "Normal": a knob
    };
    EasyRig rig({"Main", "Main", "Main", "Main", "Main"});
    rig.plugin->CreateParamLock();
    rig.plugin->GetDeviceView().deviceShowLocks = true;
    for (int32_t i = 0; i < 5; ++i)
    {
        ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(i);
        m.GUILockable = true;
        m.GUIEditorMode = cases[i].editorMode;
        m.GUIShowName = cases[i].showName;
    }
    rig.Build();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ZeControl* control = DevicePanelFind(rig.panel, c.id);
        ASSERT_NE(control, nullptr);
        ZeButton* lock = DevicePanelFindAs<ZeButton>(control, "Lock");
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->layoutPlacement, c.placement);
        ASSERT_NE(lock->ownerLayout, nullptr);
        EXPECT_EQ(lock->ownerLayout->controls[0], lock) << "first in its layout";
        auto* caption = dynamic_cast<ZeStatic*>(lock->parent);
        EXPECT_EQ(caption != nullptr, c.inCaption);
        if (c.inCaption)
        {
            EXPECT_EQ(caption->id.ToUTF8(), c.id) << "the name's caption static";
            EXPECT_EQ(caption->parent, control);
        }
    }
    // The lock still locks the value from inside the caption.
    ZeButton* lock = DevicePanelFindAs<ZeButton>(DevicePanelFind(rig.panel, "M0"), "Lock");
    ZeControlEventArgs click;
    lock->ClickEvent.ExecuteImmediately(click);
    const int32_t value = rig.plugin->FindParameterObject(&ZePluginModulation(*rig.plugin).GetMultiParameter(0)->Value);
    EXPECT_TRUE(rig.plugin->GetParamLock()->KeepsIndex(value));
    rig.SavePicture("easy-screen-lock-places.png");
}

// "Check-boxes" stack a bank's boxes downwards in one strip, "Check-boxes horiz" put them side by
// side; either way the strip is the bank panel's last layout, inside its 5-pixel margins.
TEST(ZeDevicePanelTest, ABanksBoxesRunDownOrAcrossByTheEditorMode)
{
    struct Case
    {
        int32_t editorMode;
        bool down;
    };
    for (const Case c : {Case{9, true}, Case{10, false}})
    {
        SCOPED_TRACE(c.editorMode);
        EasyRig rig({"Main"});
        ZeMultiParameter& m = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
        m.Mode = ZeMultiParameter::kBanks;
        m.GUIEditorMode = c.editorMode;
        m.BankCount = 3;
        m.BankName = {ZeString("Low"), ZeString("Mid"), ZeString("High")};
        rig.Build();
        rig.Show();
        ZeControl* holder = DevicePanelFind(rig.panel, "M0");
        ASSERT_NE(holder, nullptr);
        ZeControl* inner = holder->overlayControl;
        ASSERT_NE(inner, nullptr);
        auto* strip = dynamic_cast<ZeLineLayout*>(inner->layouts[inner->layouts.Count() - 1]);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->direction, c.down ? 1 : 0);
        ASSERT_EQ(strip->controls.Count(), 3);
        const ZePoint first = strip->controls[0]->windowPosition;
        const ZePoint last = strip->controls[2]->windowPosition;
        if (c.down)
        {
            EXPECT_GT(last.y, first.y);
            EXPECT_EQ(last.x, first.x);
        }
        else
        {
            EXPECT_GT(last.x, first.x);
            EXPECT_EQ(last.y, first.y);
        }
    }
}

// A single custom page that asks its panel for room of its design's size (as the custom GUI's page
// does) gets exactly that room when the editor opens at its least size: neither the panel's own
// layouts nor the layouts around it may leave a pixel of spacing inside the page's rectangle.
TEST(ZeDevicePanelTest, ASinglePageGetsTheRoomOfItsDesignWhenTheEditorOpens)
{
    struct DesignPageKit : ZeModulationEditorKit
    {
        mutable ZeControl* panel = nullptr;
        mutable ZeControl* page = nullptr;
        bool ShowsDeviceCustomGUIs() const override { return true; }
        ZeControl* MakeDeviceCustomGUIPage(ZeAudioPlugin&, ZeControl& parent, ZeXMLElement&,
                                           const ZeString& name) const override
        {
            panel = &parent;
            page = new ZePanel(&parent, name, false);
            parent.minimalClientSize.width = std::max(parent.minimalClientSize.width, 400);
            parent.minimalClientSize.height = std::max(parent.minimalClientSize.height, 240);
            return page;
        }
    };
    const DesignPageKit kit;
    const ZeEditorKitScope kitScope(kit);
    DevicePanelScope scope;
    auto* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host(plugin);
    plugin->SelectDevice(false, false);
    plugin->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin)->GetPluginWindow();
    ASSERT_NE(window, nullptr);
    plugin->GetDeviceSideSettings().AppendSubItem(new ZeXMLElement(ZeString("GUI")));
    ZeAudioPluginEditor::Of(plugin)->ActualiseDevicePanel(false);
    window->Invalidate();
    scope.system->Frame(window);
    ASSERT_NE(kit.panel, nullptr);
    ASSERT_NE(kit.page, nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin)->m_easyScreenCustomKind, 2);
    const ZeRect room = kit.panel->clientRect;
    EXPECT_EQ(room.y2 - room.y1 + 1, 240);
    EXPECT_EQ(kit.page->size.height, 240);
    plugin->DestroyPluginWindow();
}
