// Tests of the multiparameter settings window and bar graph: caption and mode rules, link editing with one undo
// step each (and undo restoring the stored state exactly), learning a target by moving it, value
// expression messages, the bank panel with its own random state, and the links section's picture.
#include "modulation/editors/ZeMultiParameterEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeSplitter.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeEvent.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/ZeEditDialog.h"
#include "drawing/ZeContent.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/panels/ZeParameterSelectorWindow.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/windowing/ZeClipboard.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLinkParameter.h"
#include "modulation/ZeParameterLink.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterBarGraph.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/editors/ZeMultiParameterMenu.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace mpeditortest
{
using controlstest::StyledScope;

struct Rig
{
    explicit Rig(int32_t count = 4)
        : host(plugin = new ZeGainTestPlugin(4, count))
    {
        plugin->Setup();
    }
    ~Rig() { ZeMultiParameterEditor::CloseAll(plugin); }
    ZeMultiParameter& Multi(int32_t i) { return *ZePluginModulation(*plugin).GetMultiParameter(i); }
    int32_t Target(int32_t i) { return plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]); }
    int32_t UndoCount() { return plugin->GetUndoHistory().GetCount(); }
    std::vector<int32_t> Targets(int32_t m)
    {
        std::vector<int32_t> targets;
        for (int32_t i = 0; i < Multi(m).GetLinkCount(); ++i)
            targets.push_back(Multi(m).GetLink(i)->GetTargetIndex());
        return targets;
    }
    std::unique_ptr<ZeXMLElement> Stored(int32_t m)
    {
        auto element = std::make_unique<ZeXMLElement>(ZeString("MP"));
        ZeStoreContext saving{ZeStoreContext::kSaving, element.get()};
        Multi(m).StoreLocked(saving, true);
        return element;
    }
    /// Multiparameter 0 linked to the first two extras, its window shown in "Banks" mode with count
    /// banks.
    ZeMultiParameterEditor& ShowBanks(StyledScope& scope, int32_t count)
    {
        Multi(0).AddLink(Target(0));
        Multi(0).AddLink(Target(1));
        ZeMultiParameterEditor& editor = Show(scope, 0);
        editor.OnModeChange(ZeMultiParameter::kBanks);
        editor.OnBankCountChanged(count);
        return editor;
    }
    /// The settings window of multiparameter m shown headless.
    ZeMultiParameterEditor& Show(StyledScope& scope, int32_t m, int32_t link = -1)
    {
        auto* editor = new ZeMultiParameterEditor(Multi(m), link);
        graphstest::ShowHeadless(scope, *editor);
        return *editor;
    }

    ZeGainTestPlugin* plugin;
    ZeTestHost host;
};
} // namespace mpeditortest

using namespace mpeditortest;

TEST(ZeMultiParameterEditorTest, CaptionModeRulesAndOneWindowPerMultiParameter)
{
    StyledScope scope;
    Rig rig;
    rig.Multi(3).Name = ZeString("Cutoff");
    ZeMultiParameterEditor& editor = rig.Show(scope, 3);
    EXPECT_EQ(editor.id, ZeString("MultiParameter_Settings"));
    EXPECT_EQ(editor.GetCaption(), ZeString("Multiparameter 4 : Cutoff"));
    editor.nameEdit->SetText(ZeString());
    editor.OnNameChange();
    EXPECT_EQ(editor.GetCaption(), ZeString("Multiparameter 4"));
    EXPECT_TRUE(rig.Multi(3).Name.IsEmpty());

    struct Case
    {
        int32_t mode;
        bool switchTime, speed, bank;
    } cases[] = {{ZeMultiParameter::kNormal, false, true, false},
                 {ZeMultiParameter::kSwitch, true, false, false},
                 {ZeMultiParameter::kTrigger, true, false, false},
                 {ZeMultiParameter::kBanks, false, true, true},
                 {ZeMultiParameter::kMeter, false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        editor.OnModeChange(c.mode);
        EXPECT_EQ(rig.Multi(3).Mode, c.mode);
        EXPECT_EQ(editor.FindControl(ZeString("SwitchTime"))->flags.enabled, c.switchTime);
        EXPECT_EQ(editor.FindControl(ZeString("Speed"))->flags.enabled, c.speed);
        EXPECT_EQ(editor.bankPanel != nullptr, c.bank);
        EXPECT_EQ(editor.normalPanel != nullptr, !c.bank);
    }

    // Opening again replaces the window; the manager's closing takes every window of the plug-in.
    ZeMultiParameterEditor* again = ZeMultiParameterEditor::Open(rig.Multi(3), -1);
    EXPECT_EQ(ZeMultiParameterEditor::Find(&rig.Multi(3)), again);
    ZeMultiParameterEditor::Open(rig.Multi(1), -1);
    ZeCloseMultiParameterEditors(rig.plugin, false);
    EXPECT_EQ(ZeMultiParameterEditor::Find(&rig.Multi(3)), nullptr);
    EXPECT_EQ(ZeMultiParameterEditor::Find(&rig.Multi(1)), nullptr);
}

// The mode is chosen on the "Mode" tab set: a click on a tab sets the mode and its controls. The
// window's help texts come from the framework's built-in texts, and its two upper sections
// collapse together.
TEST(ZeMultiParameterEditorTest, AClickOnAModeTabSetsTheModeAndTheHelpsAreTheBuiltInTexts)
{
    // The framework live with its built-in texts, so that the help keys resolve.
    struct Live
    {
        Live() { ZeFrameworkGlobals::Get().SetUp(); }
        ~Live() { ZeFrameworkGlobals::Get().TearDown(); }
    } live;
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.Show(scope, 1);
    ASSERT_NE(editor.modeTabs, nullptr);
    ASSERT_EQ(editor.modeTabs->GetTabCount(), 5);
    const ZeRect r = editor.modeTabs->GetTabRect(ZeMultiParameter::kTrigger);
    scope.system.PostClick(&editor, ZePoint{editor.modeTabs->windowPosition.x + (r.x1 + r.x2) / 2,
                                            editor.modeTabs->windowPosition.y + (r.y1 + r.y2) / 2});
    scope.system.ProcessMessages();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(rig.Multi(1).Mode, ZeMultiParameter::kTrigger);
    EXPECT_TRUE(editor.randomizerButton->enabled);
    EXPECT_TRUE(editor.FindControl(ZeString("SwitchTime"))->flags.enabled);

    const auto text = [](const char* key) { return ZeFrameworkGlobals::Get().GetText(ZeString::FromUTF8(key)); };
    struct Case
    {
        ZeControl* control;
        const char* key;
    } cases[] = {{&editor, "F_MultiParameter"},
                 {editor.modeTabs, "F_MultiParameterMode"},
                 {editor.FindControl(ZeString("ValueMode")), "F_MultiParameter_ValueMode"},
                 {editor.FindControl(ZeString("Expression")), "F_MultiParameter_Expression"},
                 {editor.FindControl(ZeString("ExpressionToValue")), "F_MultiParameter_ExpressionToValue"},
                 {editor.FindControl(ZeString("EditorMode")), "F_MultiParameter_EditorMode"},
                 {editor.infoButton, "F_MultiParameterInfo"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        ASSERT_NE(c.control, nullptr);
        EXPECT_FALSE(text(c.key).IsEmpty());
        EXPECT_EQ(c.control->help, text(c.key));
    }

    ZeControl* behaviour = editor.FindControl(ZeString("Behaviour"));
    ASSERT_NE(behaviour, nullptr);
    ZeControl* appearance = behaviour->collapseRingNext;
    ASSERT_NE(appearance, nullptr);
    EXPECT_EQ(appearance->GetCaption(), ZeString("Appearance"));
    EXPECT_EQ(appearance->collapseRingNext, behaviour);
}

// The window's reset (the documentation run resets every window before its pictures) shows a
// multiparameter in "Banks" mode as a "Normal" one, the normal-mode controls back.
// The value mode, editor mode and panel type switchers take typed names by their name lists; a
// name outside the list, or a number, gives the first entry.
// The range settings of the selected link ("Invert", "Use first parameter's range" and, in "Banks"
// mode, "Interpolate values") take the click and the link's controls follow it at once.
TEST(ZeMultiParameterEditorTest, TheLinksRangeSwitchesRefreshItsControls)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 4);
    ZeMultiParameter& multi = rig.Multi(0);
    auto box = [&](const char* id) { return dynamic_cast<ZeCheckBox*>(editor.FindControl(ZeString::FromUTF8(id))); };
    editor.OnListSelection(1);
    ASSERT_NE(box("Interpolate"), nullptr);
    const bool interpolated = multi.GetBankLink(1)->m_interpolate;
    EXPECT_EQ(box("Interpolate")->IsChecked(), interpolated);
    box("Interpolate")->Toggle();
    EXPECT_EQ(multi.GetBankLink(1)->m_interpolate, !interpolated);
    EXPECT_EQ(multi.GetBankLink(0)->m_interpolate, interpolated) << "only the selected link's";
    ASSERT_NE(box("Interpolate"), nullptr);
    EXPECT_EQ(box("Interpolate")->IsChecked(), !interpolated) << "the rebuilt box shows it";

    editor.OnModeChange(ZeMultiParameter::kNormal);
    editor.OnListSelection(1);
    ASSERT_NE(box("Invert"), nullptr);
    box("Invert")->Toggle();
    EXPECT_TRUE(multi.GetLink(1)->m_invert);
    EXPECT_TRUE(box("Invert")->IsChecked());
    ASSERT_TRUE(editor.normalPanel->FindControl(ZeString("Value"))->flags.enabled);
    box("UseFirstRange")->Toggle();
    EXPECT_TRUE(multi.GetLink(1)->m_useFirstRange);
    for (const char* id : {"Value", "MaxValue", "Depth", "RangeMode"})
        EXPECT_FALSE(editor.normalPanel->FindControl(ZeString::FromUTF8(id))->flags.enabled) << id;
}

TEST(ZeMultiParameterEditorTest, ChoiceSwitchersTakeTypedNamesThroughTheirNameLists)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.Show(scope, 0);
    ZeMultiParameter& multi = rig.Multi(0);
    struct Case
    {
        const char* id;
        int32_t* field;
        const char* text;
        int32_t expected;
    } cases[] = {
        {"ValueMode", &multi.ValueMode, "expression", 9},
        {"ValueMode", &multi.ValueMode, "Percent", 0},
        {"EditorMode", &multi.GUIEditorMode, "Slider (label aligned)", 7},
        {"EditorMode", &multi.GUIEditorMode, "7", 0},
        {"PanelType", &multi.GUIPanelType, "display no title", 11},
        {"PanelType", &multi.GUIPanelType, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " " + c.text);
        auto* control = dynamic_cast<ZeValueControl*>(editor.FindControl(ZeString::FromUTF8(c.id)));
        ASSERT_NE(control, nullptr);
        *c.field = 1;
        control->GetBinding(false)->SetText(ZeString::FromUTF8(c.text));
        EXPECT_EQ(*c.field, c.expected);
    }
}

TEST(ZeMultiParameterEditorTest, ResettingTheWindowLeavesTheMultiParameterInNormalMode)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.Show(scope, 2);
    editor.OnModeChange(ZeMultiParameter::kBanks);
    ASSERT_NE(editor.bankPanel, nullptr);
    editor.ResetState();
    EXPECT_EQ(rig.Multi(2).Mode, ZeMultiParameter::kNormal);
    EXPECT_EQ(editor.bankPanel, nullptr);
    EXPECT_NE(editor.normalPanel, nullptr);
    EXPECT_TRUE(editor.FindControl(ZeString("Speed"))->flags.enabled);
    EXPECT_FALSE(editor.FindControl(ZeString("SwitchTime"))->flags.enabled);
    auto* mode = dynamic_cast<ZeTabSet*>(editor.FindControl(ZeString("Mode")));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetSelection(), ZeMultiParameter::kNormal);
}

// A change of the multiparameter from outside (its menu, a load, learning) shows in the open window:
// the name, the links, the mode on its selector and the mode's controls.
TEST(ZeMultiParameterEditorTest, AChangeFromOutsideShowsItsModeNameAndLinks)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.Show(scope, 0);
    ASSERT_TRUE(editor.FindControl(ZeString("Speed"))->flags.enabled);
    ZeMultiParameter& multi = rig.Multi(0);
    multi.Mode = ZeMultiParameter::kSwitch;
    multi.Name = ZeString("Drive");
    multi.AddLink(rig.Target(2));
    ZeLinkOwnerEventArgs<ZeMultiParameter> args{&multi};
    multi.OnChange.ExecuteImmediately(args);
    auto* mode = dynamic_cast<ZeTabSet*>(editor.FindControl(ZeString("Mode")));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetSelection(), ZeMultiParameter::kSwitch);
    EXPECT_FALSE(editor.FindControl(ZeString("Speed"))->flags.enabled);
    EXPECT_TRUE(editor.FindControl(ZeString("SwitchTime"))->flags.enabled);
    EXPECT_EQ(editor.nameEdit->GetText(), ZeString("Drive"));
    EXPECT_EQ(editor.GetCaption(), ZeString("Multiparameter 1 : Drive"));
    EXPECT_EQ(editor.linkList->GetCount(), 1);
}

// The Appearance boxes show the multiparameter as it is now: a loaded preset (the change event of
// the multiparameter) and automation of its "Visible" and "Enabled" switches reach them.
TEST(ZeMultiParameterEditorTest, TheFlagBoxesFollowChangesMadeElsewhere)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.Show(scope, 0);
    ZeMultiParameter& multi = rig.Multi(0);
    auto box = [&](const char* id) { return dynamic_cast<ZeCheckBox*>(editor.FindControl(ZeString::FromUTF8(id))); };
    for (const char* id : {"Visible", "Enabled", "SameRow", "MinIsOff"})
        ASSERT_NE(box(id), nullptr) << id;
    ASSERT_TRUE(box("Visible")->IsChecked());
    ASSERT_FALSE(box("SameRow")->IsChecked());

    multi.GUISameRow = true;
    multi.MinIsOff = true;
    ZeLinkOwnerEventArgs<ZeMultiParameter> args{&multi};
    multi.OnChange.ExecuteImmediately(args);
    EXPECT_TRUE(box("SameRow")->IsChecked());
    EXPECT_TRUE(box("MinIsOff")->IsChecked());

    struct Case
    {
        const char* id;
        ZeSwitchParameter* parameter;
    } cases[] = {{"Visible", &multi.Visible}, {"Enabled", &multi.Enabled}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        c.parameter->SetOn(false);
        c.parameter->NotifyChange(true, false, true);
        ZeGlobalEventQueue().Run();
        EXPECT_FALSE(box(c.id)->IsChecked());
        c.parameter->SetOn(true);
        c.parameter->NotifyChange(true, false, true);
        ZeGlobalEventQueue().Run();
        EXPECT_TRUE(box(c.id)->IsChecked());
    }
}

// A value that reaches the multiparameter from outside (the host posts its change) moves the open
// window's bank highlight at the tick that runs the change.
TEST(ZeMultiParameterEditorTest, TheBankHighlightFollowsAValueFromOutside)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 4);
    ZeMultiParameter& multi = rig.Multi(0);
    multi.SelectBank(0);
    editor.Actualise();
    ASSERT_EQ(editor.GetBankHighlight(0), 255);
    multi.Value.SetValue(1.0);
    multi.Value.PostChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(editor.GetBankHighlight(3), 255);
    EXPECT_EQ(editor.GetBankHighlight(0), 0);
}

TEST(ZeMultiParameterEditorTest, LinkEditsAreOneUndoStepEachAndUndoRestoresThem)
{
    StyledScope scope;
    Rig rig;
    for (int32_t i : {0, 1, 2})
        rig.Multi(0).AddLink(rig.Target(i));
    ZeMultiParameterEditor& editor = rig.Show(scope, 0, 1);
    EXPECT_EQ(editor.GetSelectedLink(), 1);
    EXPECT_EQ(editor.linkList->GetSelection(), 1);
    EXPECT_EQ(editor.linkList->GetCount(), 3);

    // Up and Down store no step; at the ends they do nothing; Make first stores one.
    editor.OnListSelection(2);
    int32_t undo = rig.UndoCount();
    editor.OnMoveParameter(1);
    EXPECT_EQ(editor.GetSelectedLink(), 2);
    editor.OnMoveParameter(-1);
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Target(0), rig.Target(2), rig.Target(1)}));
    EXPECT_EQ(rig.UndoCount(), undo);
    editor.OnMakeFirst();
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Target(2), rig.Target(0), rig.Target(1)}));
    EXPECT_EQ(editor.GetSelectedLink(), 0);
    EXPECT_EQ(rig.UndoCount(), undo + 1);
    editor.OnMakeFirst();
    EXPECT_EQ(rig.UndoCount(), undo + 1) << "the first one stays first, no step";

    // Delete removes the selected link in one step.
    editor.OnDeleteParameter();
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Target(0), rig.Target(1)}));
    EXPECT_EQ(rig.UndoCount(), undo + 2);

    // "Use first parameter's range" on the second link disables its range controls.
    rig.Multi(0).GetLink(1)->m_useFirstRange = true;
    editor.OnListSelection(1);
    for (const char* id : {"Value", "MaxValue", "Depth", "RangeMode"})
        EXPECT_FALSE(editor.normalPanel->FindControl(ZeString::FromUTF8(id))->flags.enabled) << id;
    editor.OnListSelection(0);
    EXPECT_FALSE(editor.normalPanel->FindControl(ZeString("UseFirstRange"))->flags.enabled);
    EXPECT_TRUE(editor.normalPanel->FindControl(ZeString("MaxValue"))->flags.enabled) << "an interval link";
    EXPECT_FALSE(editor.normalPanel->FindControl(ZeString("Depth"))->flags.enabled);

    // Two added with the second of three selected: they become the third and fourth, the fourth
    // selected, in one step that undo takes back exactly.
    rig.Multi(0).DeleteLinks();
    for (int32_t i : {0, 1, 2})
        rig.Multi(0).AddLink(rig.Target(i));
    editor.UpdateLinkControls();
    editor.OnListSelection(1);
    const std::unique_ptr<ZeXMLElement> stored = rig.Stored(0);
    undo = rig.UndoCount();
    editor.OnAddLinks({rig.Target(3), rig.plugin->FindParameterObject(&rig.plugin->gain)});
    EXPECT_EQ(rig.Targets(0),
              (std::vector<int32_t>{rig.Target(0), rig.Target(1), rig.Target(3),
                                    rig.plugin->FindParameterObject(&rig.plugin->gain), rig.Target(2)}));
    EXPECT_EQ(editor.GetSelectedLink(), 3);
    EXPECT_EQ(editor.linkList->GetCount(), 5);
    EXPECT_EQ(rig.UndoCount(), undo + 1);
    rig.plugin->Undo();
    EXPECT_EQ(rig.Stored(0)->Compare(*stored), 0) << "undo restores the stored state exactly";
}

namespace mpeditortest
{
int32_t g_chooserRuns = 0;
int64_t g_pick = -1;
int32_t AnswerChooser(ZeControl& control)
{
    ++g_chooserRuns;
    if (g_pick < 0)
        return 2;
    static_cast<ZeParameterSelectorWindow&>(control).SetSelectedValue(static_cast<uint64_t>(g_pick));
    return 1;
}
} // namespace mpeditortest

// The selected link's "Parameter" button and a double click in the list open the chooser at the
// link's target and retarget the link to the pick; cancelling changes nothing, and without a link
// the same gestures add the picked parameter.
TEST(ZeMultiParameterEditorTest, TheParameterButtonAndADoubleClickChooseTheLinksTarget)
{
    StyledScope scope;
    Rig rig;
    rig.Multi(0).AddLink(rig.Target(0));
    rig.Multi(0).AddLink(rig.Target(1));
    ZeMultiParameterEditor& editor = rig.Show(scope, 0, 1);
    ZeAudioPluginEditor::s_selectorShown = &AnswerChooser;
    g_chooserRuns = 0;
    const auto clickParameter = [&editor]
    {
        auto* button = static_cast<ZeButton*>(editor.linkSettings->FindControl(ZeString("Parameter")));
        ASSERT_NE(button, nullptr);
        ZeControlEventArgs args{};
        button->clickEvent.ExecuteImmediately(args);
    };
    const auto doubleClick = [&editor]
    {
        ZeControlEventArgs args{};
        editor.linkList->ItemActivatedEvent.ExecuteImmediately(args);
    };
    struct Case
    {
        int64_t pick;
        bool button;
        int32_t second;
    } cases[] = {
        {-1, true, rig.Target(1)}, {rig.Target(3), true, rig.Target(3)}, {rig.Target(2), false, rig.Target(2)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pick);
        g_pick = c.pick;
        if (c.button)
            clickParameter();
        else
            doubleClick();
        EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Target(0), c.second}));
        EXPECT_EQ(editor.GetSelectedLink(), 1);
    }
    EXPECT_EQ(g_chooserRuns, 3);
    EXPECT_NE(editor.linkList->GetItem(1)->GetContent().GetText().Find(rig.plugin->GetParameterID(rig.Target(2))), -1)
        << "the row shows its new target";

    // Without a link the button adds the pick as the first link.
    rig.Multi(0).DeleteLinks();
    editor.UpdateLinkControls();
    g_pick = rig.Target(3);
    clickParameter();
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Target(3)}));
    ZeAudioPluginEditor::s_selectorShown = nullptr;
}

// The link handlers end in the plug-in's refresh: a link whose expression read another
// multiparameter no longer makes this one re-apply after it once it is deleted, and the host hears
// of the names only when they changed.
TEST(ZeMultiParameterEditorTest, LinkEditsRefreshTheDependentsAndTheSteps)
{
    StyledScope scope;
    Rig rig;
    rig.plugin->ActualiseParameterNames(false);
    ZeParameterLink* reader = rig.Multi(0).AddLink(rig.Target(0));
    reader->m_expression.SetEnabled(true);
    reader->m_expression.SetExpression(ZeString("mp3*x"));
    rig.Multi(0).AddLink(rig.Target(1));
    rig.plugin->GetMultiParameters()->RegisterDependencies();
    ASSERT_EQ(rig.Multi(2).GetDependents(), std::vector<int32_t>{0});
    ZeMultiParameterEditor& editor = rig.Show(scope, 0, 0);
    rig.Multi(1).GUIFineControl = true;
    const int32_t told = rig.host.adapter.namesChanged;
    editor.OnDeleteParameter();
    ASSERT_EQ(rig.Multi(0).GetLinkCount(), 1);
    EXPECT_TRUE(rig.Multi(2).GetDependents().empty()) << "the deleted link's reference is gone";
    EXPECT_NEAR(rig.Multi(1).Value.GetDoubleBinding().GetFineStep(), 2.5e-5, 1e-12);
    EXPECT_EQ(rig.host.adapter.namesChanged, told);
}

TEST(ZeMultiParameterEditorTest, LearningTakesTheParameterTheUserMoves)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.Show(scope, 2);
    editor.OnLearn(true);
    EXPECT_TRUE(rig.Multi(2).IsLearning());
    // The gain's knob is dragged from 0.2 to 0.7.
    const int32_t gain = rig.plugin->FindParameterObject(&rig.plugin->gain);
    for (double v : {0.2, 0.45, 0.7})
    {
        rig.plugin->gain.SetNormalizedValue(v);
        rig.plugin->ParameterChanged(gain, v);
        rig.plugin->ProcessUpdate(); // the plug-in's periodic update learns the moves
        ZeGlobalEventQueue().Run();
    }
    editor.OnLearn(false);
    EXPECT_FALSE(rig.Multi(2).IsLearning());
    editor.UpdateLinkControls();
    ASSERT_EQ(rig.Targets(2), (std::vector<int32_t>{gain}));
    EXPECT_EQ(editor.linkList->GetCount(), 1);
    // Moving the multiparameter now moves the gain over the learned range.
    rig.Multi(2).SetValue(0.0);
    const double low = rig.plugin->gain.GetNormalisedValue();
    rig.Multi(2).SetValue(1.0);
    const double high = rig.plugin->gain.GetNormalisedValue();
    EXPECT_NEAR(std::min(low, high), 0.2, 1e-9);
    EXPECT_NEAR(std::max(low, high), 0.7, 1e-9);
}

TEST(ZeMultiParameterEditorTest, ValueExpressionsShowTheirCompileMessage)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.Show(scope, 0);
    editor.OnModeChange(ZeMultiParameter::kNormal);
    rig.Multi(0).ValueMode = ZeMultiParameter::kExpressionValueMode;
    editor.UpdateModeControls();
    EXPECT_TRUE(editor.expressionEdit->flags.enabled);
    editor.expressionEdit->SetText(ZeString("x*(2+"));
    editor.OnExpressionChange();
    EXPECT_EQ(rig.Multi(0).VMExpression, ZeString("x*(2+"));
    const ZeString message = editor.expressionMessage->GetContentHandle()->GetText();
    EXPECT_EQ(message.Find(ZeString("Expression: ")), 0) << message.ToUTF8();
    editor.expressionEdit->SetText(ZeString("x*100"));
    editor.OnExpressionChange();
    EXPECT_TRUE(editor.expressionMessage->GetContentHandle()->GetText().IsEmpty());
}

TEST(ZeMultiParameterEditorTest, BankPanelLoadsSavesAndRandomisesFromTheSharedGenerator)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameter& multi = rig.Multi(0);
    ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 5);
    EXPECT_EQ(multi.BankCount, 5);
    ASSERT_NE(editor.bankPanel, nullptr);
    EXPECT_NE(editor.bankPanel->FindControl(ZeString("5")), nullptr) << "one row per bank";

    // Save takes the targets' values; Load on bank 2 of 5 goes to 0.5 and sets them back.
    rig.plugin->extras[0]->SetNormalizedValue(0.25);
    rig.plugin->extras[1]->SetNormalizedValue(0.75);
    editor.OnSaveBank(2);
    EXPECT_DOUBLE_EQ(multi.GetBankLink(0)->m_bankValues[2], 0.25);
    rig.plugin->extras[0]->SetNormalizedValue(0.9);
    editor.OnLoadBank(2);
    EXPECT_DOUBLE_EQ(multi.GetValue(), 0.5);

    // Alt randomises plainly, drawing from the framework's shared generator: seeded runs repeat,
    // and each link's draw steps the shared state once.
    ZeRandom::SetState(12345);
    editor.OnRandomizeBank(1, kModifierAlt);
    const double first[2] = {multi.GetBankLink(0)->m_bankValues[1], multi.GetBankLink(1)->m_bankValues[1]};
    EXPECT_EQ(ZeRandom::GetState(), ZeRandom::Step(ZeRandom::Step(12345)));
    ZeRandom::SetState(12345);
    editor.OnRandomizeBank(1, kModifierAlt);
    EXPECT_EQ(multi.GetBankLink(0)->m_bankValues[1], first[0]);
    EXPECT_EQ(multi.GetBankLink(1)->m_bankValues[1], first[1]);
    EXPECT_NE(first[0], first[1]);
    // The first draw from 12345 by the framework's step.
    const uint64_t next = ZeRandom::Step(12345);
    EXPECT_DOUBLE_EQ(first[0], static_cast<double>((next >> 16) % 4294967295u) * 2.3283064370807974e-10);
    // Ctrl: small moves that never leave 0 .. 1.
    multi.GetBankLink(0)->m_bankValues[3] = 1.0;
    multi.GetBankLink(1)->m_bankValues[3] = 0.5;
    for (int32_t i = 0; i < 50; ++i)
    {
        const double before = multi.GetBankLink(1)->m_bankValues[3];
        editor.OnRandomizeBank(3, kModifierControl);
        EXPECT_LE(multi.GetBankLink(0)->m_bankValues[3], 1.0);
        EXPECT_GE(multi.GetBankLink(0)->m_bankValues[3], 0.0);
        EXPECT_LE(std::abs(multi.GetBankLink(1)->m_bankValues[3] - before), 0.05 + 1e-12);
    }
    // Ctrl from a known state: the old value plus 0.1 x draw x 2^-32, minus 0.05.
    multi.GetBankLink(0)->m_bankValues[3] = 0.5;
    ZeRandom::SetState(999);
    editor.OnRandomizeBank(3, kModifierControl);
    EXPECT_DOUBLE_EQ(
        multi.GetBankLink(0)->m_bankValues[3],
        0.5 + static_cast<double>((ZeRandom::Step(999) >> 16) % 4294967295u) * (0.1 * 2.3283064370807974e-10) - 0.05);

    // A window opened again continues the shared sequence instead of repeating its first draws.
    ZeRandom::SetState(777);
    editor.OnRandomizeBank(1, kModifierAlt);
    const double drawn = multi.GetBankLink(0)->m_bankValues[1];
    ZeMultiParameterEditor& again = rig.Show(scope, 0);
    ASSERT_NE(&again, nullptr);
    again.OnRandomizeBank(1, kModifierAlt);
    EXPECT_NE(multi.GetBankLink(0)->m_bankValues[1], drawn);
}

// Without Ctrl or Alt the bank takes the values the targets get from the plug-in's own random
// action, and everything else of the plug-in's state comes back: the targets, a parameter no link
// reaches, the other banks. The window stays open and the flags and counts are down afterwards;
// a plug-in with the plain-randomisation flag (or one hosted by such a plug-in) draws uniformly.
TEST(ZeMultiParameterEditorTest, RandomBankTakesThePluginsRandomActionAndKeepsTheRest)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameter& multi = rig.Multi(0);
    ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 3);
    const double values[3] = {0.25, 0.75, 0.4};
    for (int32_t i = 0; i < 3; ++i)
        rig.plugin->extras[static_cast<size_t>(i)]->SetNormalizedValue(values[i]);
    multi.GetBankLink(0)->m_bankValues[2] = 0.125;
    multi.GetBankLink(1)->m_bankValues[2] = 0.625;

    // What the random action gives the two targets from a seed, on a plug-in set up the same way.
    Rig peer;
    peer.Multi(0).AddLink(peer.Target(0));
    peer.Multi(0).AddLink(peer.Target(1));
    for (int32_t i = 0; i < 3; ++i)
        peer.plugin->extras[static_cast<size_t>(i)]->SetNormalizedValue(values[i]);
    ZeRandom::SetState(987654321);
    peer.plugin->OnRandomize(0);
    const double expected[2] = {peer.plugin->extras[0]->GetNormalisedValue(),
                                peer.plugin->extras[1]->GetNormalisedValue()};
    ASSERT_TRUE(expected[0] != values[0] || expected[1] != values[1]) << "the random action moves the targets";

    ZeRandom::SetState(987654321);
    const std::unique_ptr<ZeXMLElement> stored = rig.Stored(0);
    const int32_t undo = rig.UndoCount();
    editor.OnRandomizeBank(1, 0);
    EXPECT_EQ(rig.UndoCount(), undo + 1) << "one undo step";
    EXPECT_DOUBLE_EQ(multi.GetBankLink(0)->m_bankValues[1], expected[0]);
    EXPECT_DOUBLE_EQ(multi.GetBankLink(1)->m_bankValues[1], expected[1]);
    EXPECT_DOUBLE_EQ(multi.GetBankLink(0)->m_bankValues[2], 0.125) << "the other banks stay";
    EXPECT_DOUBLE_EQ(multi.GetBankLink(1)->m_bankValues[2], 0.625);
    EXPECT_EQ(multi.GetLinkCount(), 2);
    EXPECT_DOUBLE_EQ(rig.plugin->extras[2]->GetNormalisedValue(), values[2]) << "a parameter no link reaches";
    EXPECT_EQ(ZeMultiParameterEditor::Find(&multi), &editor) << "the window stays open";
    EXPECT_FALSE(multi.IsRandomizing());
    EXPECT_FALSE(ZeAudioPluginEditor::Of(*rig.plugin).IsBankRandomizing());
    EXPECT_EQ(rig.plugin->m_automationDepth.load(), 0);
    // The bank is selected: the targets take its values.
    EXPECT_NEAR(rig.plugin->extras[0]->GetNormalisedValue(), expected[0], 1e-9);
    const std::unique_ptr<ZeXMLElement> randomized = rig.Stored(0);
    rig.plugin->Undo();
    EXPECT_EQ(rig.Stored(0)->Compare(*stored), 0) << "undo restores the stored state exactly";
    rig.plugin->Redo();
    EXPECT_EQ(rig.Stored(0)->Compare(*randomized), 0);

    // The plain-randomisation flag: uniform draws from the shared generator, the targets untouched.
    rig.plugin->SetPlainRandomization(true);
    ZeRandom::SetState(12345);
    editor.OnRandomizeBank(2, 0);
    EXPECT_DOUBLE_EQ(multi.GetBankLink(0)->m_bankValues[2],
                     static_cast<double>((ZeRandom::Step(12345) >> 16) % 4294967295u) * 2.3283064370807974e-10);
    EXPECT_NE(ZeRandom::GetState(), uint64_t{12345}) << "the shared state moved on";
    EXPECT_FALSE(ZeAudioPluginEditor::Of(*rig.plugin).IsBankRandomizing());

    // A hosted plug-in follows the plug-in that hosts it.
    ZeCopyTestPlugin outer;
    ZeCopyTestPlugin hosted;
    outer.InitializePlugin();
    ZeAudioPlugin::InitializeSubPlugin(outer, hosted, false);
    EXPECT_FALSE(hosted.IsPlainRandomization());
    outer.SetPlainRandomization(true);
    EXPECT_TRUE(hosted.IsPlainRandomization());
}

TEST(ZeMultiParameterEditorTest, AutoGainStoresEachBanksMeasuredTargetsAsOneUndoStep)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameter& multi = rig.Multi(0);
    ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 3);
    // The first link's target stands for the output gain; the second link loses its target.
    rig.plugin->SetOutputGainParameter(rig.plugin->extras[0]);
    const double gains[3] = {0.2, 0.5, 0.8};
    for (int32_t bank = 0; bank < 3; ++bank)
    {
        multi.GetBankLink(0)->m_bankValues[bank] = gains[bank];
        multi.GetBankLink(1)->m_bankValues[bank] = 0.7;
    }
    multi.GetBankLink(1)->SetTarget(-1);
    const int32_t undo = rig.UndoCount();
    ZeMultiParameterEditor::s_autoGainSettleMilliseconds = 0;
    editor.AutoGainBanks();
    ZeMultiParameterEditor::s_autoGainSettleMilliseconds = 100;
    for (int32_t bank = 0; bank < 3; ++bank)
    {
        SCOPED_TRACE(bank);
        // Nothing measured yet: the live factor is 1 and each bank keeps its gain.
        EXPECT_NEAR(multi.GetBankLink(0)->m_bankValues[bank], gains[bank], 1e-12);
        EXPECT_EQ(multi.GetBankLink(1)->m_bankValues[bank], 0.0) << "a link without a target stores 0";
    }
    EXPECT_FALSE(rig.plugin->GetPluginSettings().agc) << "the option is put back";
    EXPECT_EQ(rig.UndoCount(), undo + 1);
    EXPECT_DOUBLE_EQ(multi.GetValue(), 1.0) << "left at the last bank";
}

TEST(ZeMultiParameterEditorTest, TheXYPadInterpolatesBetweenTheBanks)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameter& x = rig.Multi(0);
    ZeMultiParameter& y = rig.Multi(1);
    x.AddLink(rig.Target(0));
    ZeMultiParameterEditor& editor = rig.Show(scope, 0);
    editor.OnModeChange(ZeMultiParameter::kBanks);
    editor.OnBankCountChanged(4);
    // The four corners: top left 0, top right 1, bottom left 0.25, bottom right 0.75.
    const double corners[4] = {0.0, 1.0, 0.25, 0.75};
    for (int32_t b = 0; b < 4; ++b)
    {
        rig.plugin->extras[0]->SetNormalizedValue(corners[b]);
        editor.OnSaveBank(b);
    }
    editor.OnXYPadChanged(true);
    EXPECT_TRUE(x.UsesBankNames());
    EXPECT_TRUE(y.IsXYSlave());
    struct Case
    {
        double x, y, target;
    } cases[] = {{0.0, 1.0, 0.0}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.25}, {1.0, 0.0, 0.75}, {0.5, 0.5, 0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        x.Speed.SetValue(0.0);
        y.SetValue(c.y);
        x.SetValue(c.x);
        EXPECT_NEAR(rig.plugin->extras[0]->GetNormalisedValue(), c.target, 1e-9) << c.y;
    }
}

TEST(ZeMultiParameterEditorTest, LinksSectionPicture)
{
    StyledScope scope;
    Rig rig;
    rig.Multi(1).Name = ZeString("Tone");
    for (int32_t i : {0, 1, 2})
        rig.Multi(1).AddLink(rig.Target(i));
    rig.Multi(1).GetLink(1)->SetName(ZeString("Brightness"));
    rig.Multi(1).GetLink(2)->m_enabled = false;
    ZeMultiParameterEditor& editor = rig.Show(scope, 1, 1);
    ZeControl* section = editor.FindControl(ZeString("MultiParamParameters"));
    ASSERT_NE(section, nullptr);
    // The list and the link settings are the two cells of a splitter the user can divide anew.
    auto* splitter = dynamic_cast<ZeSplitter*>(section);
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetColumnCount(), 2);
    editor.Invalidate();
    scope.system.Frame(&editor);
    ZeBitmap* shot = scope.system.GetBackBuffer(&editor);
    // The section alone, cut from the window's picture.
    const ZeSize size = section->GetShownSize();
    ZeBitmap part(size.width, size.height);
    const int32_t stride = shot->GetWidth();
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x)
            part.GetPixels()[y * size.width + x] =
                shot->GetPixels()[(section->windowPosition.y + y) * stride + section->windowPosition.x + x];
    ASSERT_GT(size.width * size.height, 0);
    graphstest::ExpectStoredPicture(part, "multiparameter-editor-links.png");
}

namespace
{
ZeCaptionButton* CaptionButton(ZeControl& window, const char* id)
{
    for (int32_t i = 0; i < window.captionButtons.Count(); ++i)
        if (window.captionButtons[i]->id == ZeString::FromUTF8(id))
            return window.captionButtons[i];
    return nullptr;
}
} // namespace

namespace
{
const char* const kRangesHelp = "<name>Assignable parameter ranges</name>";
} // namespace

TEST(ZeMultiParameterEditorTest, AssignableRangesBoxRebuildsTheHostListUnlessInCompatibilityMode)
{
    StyledScope scope;
    Rig rig;
    rig.plugin->SetExposesMultiParameterSettings(true);
    ZeAudioPlugin::Reset(*rig.plugin, false);
    const int32_t records = rig.plugin->GetRecordCount();
    rig.Multi(0).AddLink(rig.Target(0));
    ZeMultiParameterEditor& editor = rig.Show(scope, 0, 0);
    ZeCheckBox* box = graphstest::FindByHelp<ZeCheckBox>(editor, kRangesHelp);
    ASSERT_NE(box, nullptr);
    box->Toggle();
    EXPECT_TRUE(rig.Multi(0).ParameterRangesEnabled);
    ASSERT_NE(rig.Multi(0).GetLinkParameters(), nullptr);
    EXPECT_EQ(rig.plugin->GetRecordCount(), records + 24) << "the reset built the list with the ranges";
    box = graphstest::FindByHelp<ZeCheckBox>(editor, kRangesHelp);
    ASSERT_NE(box, nullptr);
    box->Toggle();
    EXPECT_EQ(rig.Multi(0).GetLinkParameters(), nullptr);
    EXPECT_EQ(rig.plugin->GetRecordCount(), records);
    ZeMultiParameterEditor::CloseAll(rig.plugin);

    ZeAudioPlugin::s_automationCompatibility = true;
    EXPECT_EQ(graphstest::FindByHelp<ZeCheckBox>(rig.Show(scope, 1), kRangesHelp), nullptr);
    ZeAudioPlugin::s_automationCompatibility = false;
}

// With the assignable ranges on, the host automates the first links' range parameters through the
// link parameters: a change that arrives that way repaints the knob of its role.
TEST(ZeMultiParameterEditorTest, AutomationOfALinkParameterRepaintsItsKnob)
{
    StyledScope scope;
    Rig rig;
    rig.plugin->SetExposesMultiParameterSettings(true);
    rig.Multi(0).AddLink(rig.Target(0));
    rig.Multi(0).ParameterRangesEnabled = true;
    ZeAudioPlugin::Reset(*rig.plugin, false);
    ASSERT_NE(rig.Multi(0).GetLinkParameters(), nullptr);
    ZeMultiParameterEditor& editor = rig.Show(scope, 0, 0);
    scope.system.Frame(&editor);
    struct Case
    {
        const char* knob;
        int32_t role;
    } cases[] = {{"Value", 0}, {"MaxValue", 1}, {"Depth", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.knob);
        ZeControl* knob = editor.FindControl(ZeString::FromUTF8(c.knob));
        ASSERT_NE(knob, nullptr);
        ASSERT_FALSE(knob->pendingDirty);
        (*rig.Multi(0).GetLinkParameters())[0].parameters[c.role].SetNormalizedValue(0.4);
        ZeGlobalEventQueue().Run();
        EXPECT_TRUE(knob->pendingDirty) << "the knob was not repainted";
        scope.system.Frame(&editor);
    }
    EXPECT_DOUBLE_EQ(rig.Multi(0).GetLink(0)->m_maxValue.GetValue(), 0.4);
}

namespace
{
struct DocumentedSection
{
    ZeControl* control;
    std::string anchor;
    int32_t levelMode;
    int32_t mode;
    int32_t banks;
};
std::vector<DocumentedSection>& DocumentedSections()
{
    static std::vector<DocumentedSection> sections;
    return sections;
}
} // namespace

// The manual documents the bank panel too: the documentation hook shows it in the Banks mode with
// four banks and hands it over as a nested section; without a documentation run nothing happens.
TEST(ZeMultiParameterEditorTest, TheDocumentationHookDocumentsTheBankPanel)
{
    StyledScope scope;
    Rig rig;
    rig.Multi(0).AddLink(rig.Target(0));
    ZeMultiParameterEditor& editor = rig.Show(scope, 0);
    alignas(std::max_align_t) unsigned char storage[256] = {};
    auto* context = reinterpret_cast<ZeDocumentationContext*>(storage);
    static ZeMultiParameter* documented = nullptr;
    documented = &rig.Multi(0);
    const ZeWindowDocumenter previous = ZeSetWindowDocumenter(
        [](ZeControl& window, ZeDocumentationContext&, const ZeString& anchor, int32_t levelMode, uint8_t) {
            DocumentedSections().push_back(
                {&window, anchor.ToUTF8(), levelMode, documented->Mode, documented->BankCount});
        });
    DocumentedSections().clear();
    editor.DocumentationHook(nullptr);
    EXPECT_TRUE(DocumentedSections().empty());
    EXPECT_EQ(rig.Multi(0).Mode, ZeMultiParameter::kNormal);
    editor.DocumentationHook(context);
    ZeSetWindowDocumenter(previous);
    ASSERT_EQ(DocumentedSections().size(), 1u);
    const DocumentedSection& section = DocumentedSections()[0];
    EXPECT_EQ(section.control, editor.bankPanel);
    EXPECT_EQ(section.control->id, ZeString("Bank"));
    EXPECT_EQ(section.anchor, "#");
    EXPECT_EQ(section.levelMode, 1);
    EXPECT_EQ(section.mode, ZeMultiParameter::kBanks);
    EXPECT_EQ(section.banks, 4);
    EXPECT_NE(editor.GetBankValueButton(3), nullptr) << "four rows shown";
    // The count, the powers, the menu and the rows sit in the "Bank control" box.
    ZeControl* box = editor.bankPanel->FindControl(ZeString("Scroller"))->parent;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->id, ZeString("Banks"));
    EXPECT_EQ(box->GetCaption(), ZeString("Bank control"));
    EXPECT_EQ(box->help, ZeFrameworkGlobals::Get().GetText(ZeString("F_MultiParameter_BanksControl")));
    for (const char* id : {"ValuePower", "XYPower", "Menu"})
        EXPECT_NE(box->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
}

TEST(ZeMultiParameterEditorTest, CaptionButtonsAppearanceAndTheirHandlers)
{
    StyledScope scope;
    Rig rig(6);
    for (const char* id : {"Presets", "Previous", "Next", "Random", "Copy", "Paste", "Map"})
        EXPECT_NE(CaptionButton(rig.Show(scope, 0), id), nullptr) << id;
    ZeMultiParameterEditor& editor = *ZeMultiParameterEditor::Find(&rig.Multi(0));
    EXPECT_EQ(editor.FindControl(ZeString("Lockable")), nullptr) << "no parameter lock, no box";
    EXPECT_NE(editor.FindControl(ZeString("GenerateDoc")), nullptr);

    // The caption buttons of "Behaviour" follow the mode.
    struct Case
    {
        int32_t mode;
        int32_t banks;
        bool randomizer, xyPad;
    } cases[] = {{ZeMultiParameter::kTrigger, 4, true, false},
                 {ZeMultiParameter::kBanks, 2, false, false},
                 {ZeMultiParameter::kBanks, 3, false, true},
                 {ZeMultiParameter::kNormal, 4, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode * 10 + c.banks);
        rig.Multi(0).BankCount = c.banks;
        editor.OnModeChange(c.mode);
        EXPECT_EQ(editor.randomizerButton->enabled, c.randomizer);
        EXPECT_EQ(editor.actLikeRandomizerButton->enabled, c.randomizer);
        EXPECT_EQ(editor.xyPadButton->enabled, c.xyPad);
    }

    // Default and origin.
    ZeMultiParameter& m = rig.Multi(0);
    m.SetValue(0.3);
    editor.OnSetDefaultFromValue();
    EXPECT_EQ(m.Value.GetDefault(), 0.3);
    editor.OnSetOriginCenter();
    EXPECT_EQ(m.Origin, 0.5);
    editor.OnSetOriginFromValue();
    EXPECT_EQ(m.Origin, 0.3);

    // A flag box writes its flag.
    auto* fine = dynamic_cast<ZeCheckBox*>(editor.FindControl(ZeString("FineControl")));
    ASSERT_NE(fine, nullptr);
    editor.Invalidate();
    scope.system.Frame(&editor);
    scope.system.PostClick(&editor, graphstest::Centre(*fine));
    scope.system.ProcessMessages();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(m.GUIFineControl);

    // "Set": the run of the group Filters (tab prefixes dropped, case ignored).
    const char* groups[6][2] = {{"A", "Other"}, {"Lo", "Filters#Low"}, {"Hi", "Other#low"},
                                {"", ""},       {"Q", "Other"},        {"Z", "low"}};
    for (int32_t i = 0; i < 6; ++i)
    {
        rig.Multi(i).Name = ZeString::FromUTF8(groups[i][0]);
        rig.Multi(i).Group = ZeString::FromUTF8(groups[i][1]);
        rig.Multi(i).GUIColor = rig.Multi(i).GUIGroupColor = 0x101010;
    }
    rig.Multi(1).GUIGroupColor = 0xFF8000;
    rig.Multi(1).GUIPanelType = 5;
    ZeMultiParameterEditor* second = ZeMultiParameterEditor::Open(rig.Multi(1), -1);
    second->OnSetGroupColors();
    const uint32_t expected[6] = {0x101010, 0xFF8000, 0xFF8000, 0x101010, 0x101010, 0x101010};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(rig.Multi(i).GUIColor, expected[i]) << i;
    EXPECT_EQ(rig.Multi(2).GUIPanelType, 5);

    // "Info" offers the name while there is no text, and keeps what the user confirms.
    rig.Multi(1).Name = ZeString("Gain");
    ZeString offered;
    ZeGetEditDialogHooks().dialogShown = [&offered](ZeEditDialog* d) { offered = d->editor->GetText(); };
    second->OnInfo();
    ZeGetEditDialogHooks().dialogShown = nullptr;
    EXPECT_EQ(offered, ZeString("<name>Gain</name>"));
    second->OnInfoEdited(ZeString("Loudness"));
    EXPECT_EQ(rig.Multi(1).Info, ZeString("Loudness"));
}

// The "Info" dialog is deleted with its settings window, open or already closed, without waiting
// for a frame tick that may never come (the plug-in closing its windows as it goes).
TEST(ZeMultiParameterEditorTest, TheInfoDialogGoesWithItsWindow)
{
    StyledScope scope;
    Rig rig;
    for (const bool confirmed : {false, true})
    {
        SCOPED_TRACE(confirmed ? "confirmed" : "open");
        ZeMultiParameterEditor* editor = ZeMultiParameterEditor::Open(rig.Multi(0), -1);
        ASSERT_NE(editor, nullptr);
        ZeEditDialog* shown = nullptr;
        ZeGetEditDialogHooks().dialogShown = [&shown](ZeEditDialog* d) { shown = d; };
        editor->OnInfo();
        ZeGetEditDialogHooks().dialogShown = nullptr;
        ASSERT_NE(shown, nullptr);
        ZeEventReceiver watcher;
        bool destroyed = false;
        shown->DestroyEvent.AddHandler(&watcher, [&destroyed](ZeControlEventArgs&) { destroyed = true; });
        if (confirmed)
        {
            shown->editor->SetText(ZeString("Loudness"));
            shown->okButton->Click();
            scope.system.ProcessMessages();
            EXPECT_EQ(rig.Multi(0).Info, ZeString("Loudness"));
            EXPECT_FALSE(destroyed) << "a closed dialog waits for the tick";
        }
        ZeMultiParameterEditor::CloseAll(rig.plugin);
        EXPECT_EQ(ZeMultiParameterEditor::Find(&rig.Multi(0)), nullptr);
        EXPECT_TRUE(destroyed);
        ZeGlobalEventQueue().Run();
    }
}

TEST(ZeMultiParameterEditorTest, ShapeExpressionSwitchesAndBankNames)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    m.AddLink(rig.Target(0));
    ZeMultiParameterEditor& editor = rig.Show(scope, 0, 0);
    ZeParameterLink& link = *m.GetLink(0);

    // The transformation shape: a flat shape at 0.25 drives the target wherever the value is.
    std::string shownId;
    ZeMultiParameterEditor::ShapeEditorShownHook() = [&](ZeControl& window)
    {
        shownId = window.id.ToUTF8();
        link.m_shape.Reset(0.25, 0.25);
        link.m_shapeEnabled = true;
        link.m_shape.AdvanceChangeCounter();
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(&window), WM_CLOSE);
    };
    editor.OnTransformationShape();
    ZeMultiParameterEditor::ShapeEditorShownHook() = nullptr;
    EXPECT_EQ(shownId, "MultiParameter_TransformationShape");
    m.SetValue(0.9);
    EXPECT_NEAR(rig.plugin->extras[0]->GetNormalisedValue(), 0.25, 1e-6);
    editor.OnShapeEnabled();
    EXPECT_FALSE(link.m_shapeEnabled);

    // The expression's Enable and Post switches reach the link.
    auto* panel = editor.FindControl(ZeString("ParameterExpressionPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsCollapsed()) << "collapsed at first";
    for (int32_t i = 0; i < panel->captionButtons.Count(); ++i)
        panel->captionButtons[i]->SetSwitched(true);
    EXPECT_TRUE(link.m_expression.IsEnabled());
    EXPECT_TRUE(link.m_expression.IsPostProcess());

    // Bank names through the rename dialog; an empty name shows "Name".
    editor.OnModeChange(ZeMultiParameter::kBanks);
    ZeGetEditDialogHooks().dialogShown = [&scope](ZeEditDialog* d)
    {
        d->editor->SetText(ZeString("Soft"));
        scope.system.PostKey(d, VK_RETURN);
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    };
    editor.OnRenameBank(1, false);
    editor.OnRenameBank(2, true);
    ZeGetEditDialogHooks().dialogShown = nullptr;
    ASSERT_GE(m.BankName.size(), 2u);
    EXPECT_EQ(m.BankName[1], ZeString("Soft"));
    ASSERT_GE(m.BankNameCheck.size(), 3u);
    EXPECT_EQ(m.BankNameCheck[2], ZeString("Soft"));
    ZeControl* row = editor.bankPanel->FindControl(ZeString("2"));
    ASSERT_NE(row, nullptr);
    auto* name = dynamic_cast<ZeButton*>(row->FindControl(ZeString("Name")));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetContentHandle()->GetText(), ZeString("Soft"));
    auto* first = dynamic_cast<ZeButton*>(editor.bankPanel->FindControl(ZeString("1"))->FindControl(ZeString("Name")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetContentHandle()->GetText(), ZeString("Name"));
}

TEST(ZeMultiParameterEditorTest, TheWholeWindowPicture)
{
    StyledScope scope;
    Rig rig;
    rig.Multi(1).Name = ZeString("Tone");
    rig.Multi(1).Group = ZeString("Filters");
    for (int32_t i : {0, 1})
        rig.Multi(1).AddLink(rig.Target(i));
    ZeMultiParameterEditor& editor = rig.Show(scope, 1, 0);
    editor.Invalidate();
    scope.system.Frame(&editor);
    ZeBitmap* shot = scope.system.GetBackBuffer(&editor);
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("multiparameter-editor-window.png")));
}

// [SECTION] the bar graph

namespace mpeditortest
{
struct BarRig
{
    explicit BarRig(StyledScope& s)
        : scope(s)
        , window(scope.MakeWindow("Bars"))
    {
        editor = new ZeGraphEditor(window.get(), ZeString("Graph"));
        window->SetOverlayControl(editor);
        for (int32_t i = 0; i < 4; ++i)
            graph.items.push_back(&rig.Multi(i));
        editor->AddGraph(&graph, false);
        window->minimalClientSize = ZeSize{400, 200};
        graphstest::ShowHeadless(scope, *window);
        graph.UpdateTransform(*editor);
        graph.ChangeEvent.AddHandler(window.get(), [this](ZeControlEventArgs& a)
                                     { changed.push_back(static_cast<int32_t>(a.code)); });
    }
    /// The window point at relative position (across, value) of the plot.
    ZePoint At(double across, double value) const
    {
        return ZePoint{static_cast<int32_t>(std::lround(graph.mapping.PixelX(across))) + editor->windowPosition.x,
                       static_cast<int32_t>(std::lround(graph.mapping.PixelY(value))) + editor->windowPosition.y};
    }
    int32_t Send(int32_t code, ZePoint p, uint8_t modifiers = 0, int32_t pointer = 1)
    {
        ZeControlMessage m = controlstest::Message(code, p.x, p.y, modifiers);
        m.pointerId = pointer;
        return graph.OnPointer(*editor, m);
    }

    StyledScope& scope;
    Rig rig;
    std::unique_ptr<ZeControl> window;
    ZeGraphEditor* editor = nullptr;
    ZeMultiParameterBarGraph graph;
    std::vector<int32_t> changed;
};

ZeString g_typedValue;
bool TypeValue(ZeControl*, const ZeString& prompt, ZeString& text)
{
    EXPECT_EQ(prompt.Find(ZeString("Enter new value : ")), 0);
    text = g_typedValue;
    return true;
}
} // namespace mpeditortest

TEST(ZeMultiParameterEditorTest, BarGraphPointerEditing)
{
    StyledScope scope;
    BarRig b(scope);
    // Which bar: the far edge hits none, just before the first still the first.
    EXPECT_EQ(b.graph.BarAt(ZePoint{static_cast<int32_t>(b.graph.mapping.PixelX(1.0)) + 1, 10}), -1);
    EXPECT_EQ(b.graph.BarAt(ZePoint{static_cast<int32_t>(b.graph.mapping.PixelX(0.0)), 10}), 0);
    EXPECT_EQ(b.graph.BarAt(ZePoint{static_cast<int32_t>(b.graph.mapping.PixelX(0.6)), 10}), 2);

    // Drawing across the bars sets each under the pointer; with 5 steps only quarters come out.
    b.graph.steps = 5;
    EXPECT_EQ(b.Send(ZeControlMessage::LeftDown, b.At(0.1, 0.3)), 1);
    EXPECT_DOUBLE_EQ(b.rig.Multi(0).GetValue(), 0.25);
    EXPECT_EQ(b.Send(ZeControlMessage::MouseMove, b.At(0.4, 0.9)), 1);
    EXPECT_DOUBLE_EQ(b.rig.Multi(1).GetValue(), 1.0);
    EXPECT_EQ(b.Send(ZeControlMessage::LeftUp, b.At(0.4, 0.9)), 1);
    EXPECT_EQ(b.changed, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(b.Send(ZeControlMessage::MouseMove, b.At(0.6, 0.1)), 0) << "no drag any more";

    // Ctrl: a fine drag of one bar, 10 pixels up is 0.01 of the range.
    b.graph.steps = 1;
    b.rig.Multi(2).SetValue(0.5);
    const ZePoint start = b.At(0.6, 0.5);
    b.Send(ZeControlMessage::LeftDown, start, kModifierControl);
    b.Send(ZeControlMessage::MouseMove, ZePoint{start.x, start.y - 10}, kModifierControl);
    EXPECT_NEAR(b.rig.Multi(2).GetValue(), 0.5 + 0.01, 1e-9);
    b.Send(ZeControlMessage::LeftUp, start);

    // A disabled bar takes no drag, but Shift-click still asks for its value.
    b.rig.Multi(3).Enabled.SetNormalizedValue(0.0);
    const double before = b.rig.Multi(3).GetValue();
    b.Send(ZeControlMessage::LeftDown, b.At(0.9, 0.8));
    EXPECT_EQ(b.rig.Multi(3).GetValue(), before);
    b.Send(ZeControlMessage::LeftUp, b.At(0.9, 0.8));
    ZeMultiParameterBarGraph::s_askValue = &TypeValue;
    g_typedValue = ZeString("40%");
    EXPECT_EQ(b.Send(ZeControlMessage::LeftDown, b.At(0.9, 0.8), kModifierShift), 1);
    ZeMultiParameterBarGraph::s_askValue = nullptr;
    EXPECT_NEAR(b.rig.Multi(3).GetValue(), 0.4, 1e-9);

    // Ctrl-right-click resets a bar to its default.
    b.rig.Multi(0).Value.SetDefault(0.75);
    EXPECT_EQ(b.Send(ZeControlMessage::RightDown, b.At(0.1, 0.5), kModifierControl), 1);
    EXPECT_DOUBLE_EQ(b.rig.Multi(0).GetValue(), 0.75);
    EXPECT_EQ(b.Send(ZeControlMessage::RightUp, b.At(0.1, 0.5)), 1);
    // Pointer numbers past 15 are not ours.
    EXPECT_EQ(b.Send(ZeControlMessage::LeftDown, b.At(0.1, 0.5), 0, 16), 0);
}

TEST(ZeMultiParameterEditorTest, BarGraphSizeAndPointerFollowTheBarsAndTheMouse)
{
    StyledScope scope;
    BarRig b(scope);
    const ZeFont* font = b.editor->GetFont();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->HasFace());
    const int32_t line = font->GetFace()->GetLineHeight() + 4;
    struct Case
    {
        const char* name;
        bool vertical;
        size_t bars;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"four standing bars side by side", true, 4, 4 * line, 0},
        {"four lying bars one below the other", false, 4, 0, 4 * line},
        {"no bars", true, 0, 0, 0},
    };
    const std::vector<ZeMultiParameter*> items = b.graph.items;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b.graph.verticalBars = c.vertical;
        b.graph.items.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(c.bars));
        int32_t width = -1;
        int32_t height = -1;
        b.graph.GetMinimalSize(width, height, *b.editor);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    b.graph.items = items;
    b.graph.verticalBars = true;
    b.graph.UpdateTransform(*b.editor);

    // The pointer: the default until the mouse holds a bar, then the drag pointer, with Ctrl the
    // fine drag's; the release gives the default back.
    const ZePoint at = b.At(0.1, 0.5);
    const ZePoint local{at.x - b.editor->windowPosition.x, at.y - b.editor->windowPosition.y};
    EXPECT_EQ(b.graph.GetCursor(*b.editor, local), 0);
    b.Send(ZeControlMessage::LeftDown, at, 0, 0);
    EXPECT_EQ(b.graph.GetCursor(*b.editor, local), 6);
    scope.system.modifiers = kModifierControl;
    EXPECT_EQ(b.graph.GetCursor(*b.editor, local), 13);
    scope.system.modifiers = 0;
    b.Send(ZeControlMessage::LeftUp, at, 0, 0);
    EXPECT_EQ(b.graph.GetCursor(*b.editor, local), 0);
}

// The bars' pointer has no opinion of its own (0) while the mouse holds no bar, whatever keys are
// down; while the left or the right button holds one it is the drag pointer (6), hidden (13) with
// Ctrl; a touch contact holding a bar leaves the mouse's pointer alone.
TEST(ZeMultiParameterEditorTest, BarGraphPointerFollowsEitherMouseButtonAndCtrl)
{
    StyledScope scope;
    BarRig b(scope);
    const ZePoint at = b.At(0.1, 0.5);
    const ZePoint local{at.x - b.editor->windowPosition.x, at.y - b.editor->windowPosition.y};
    const uint8_t anyKeys[] = {0, kModifierControl, kModifierShift, kModifierAlt,
                               static_cast<uint8_t>(kModifierControl | kModifierAlt)};
    for (const uint8_t keys : anyKeys)
    {
        scope.system.modifiers = keys;
        EXPECT_EQ(b.graph.GetCursor(*b.editor, local), 0) << "keys " << int(keys);
    }
    // A right press that resets rather than opens the bar menu.
    const uint8_t resetKeys = ZeGetGlobalSettings().rightClickDefault ? 0 : kModifierControl;
    struct Case
    {
        const char* name;
        int32_t down;
        int32_t up;
        uint8_t keys;
        int32_t pointer;
        int32_t held;
    };
    const Case cases[] = {
        {"left button", ZeControlMessage::LeftDown, ZeControlMessage::LeftUp, 0, 0, 6},
        {"right button", ZeControlMessage::RightDown, ZeControlMessage::RightUp, resetKeys, 0, 6},
        {"a touch contact", ZeControlMessage::LeftDown, ZeControlMessage::LeftUp, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scope.system.modifiers = 0;
        b.Send(c.down, at, c.keys, c.pointer);
        EXPECT_EQ(b.graph.GetCursor(*b.editor, local), c.held);
        scope.system.modifiers = kModifierControl;
        EXPECT_EQ(b.graph.GetCursor(*b.editor, local), c.held == 0 ? 0 : 13);
        scope.system.modifiers = 0;
        b.Send(c.up, at, c.keys, c.pointer);
        EXPECT_EQ(b.graph.GetCursor(*b.editor, local), 0);
    }
}

// The fine drag is relative: (maximum - minimum) x 0.001 per pixel moved since the last position,
// up for standing bars and to the right for lying ones, clamped to the range.
TEST(ZeMultiParameterEditorTest, BarGraphFineDragsMoveByTheDistanceFromTheLastPosition)
{
    struct Case
    {
        const char* name;
        bool vertical;
        int32_t dx, dy;
        double expected;
    };
    const Case cases[] = {
        {"standing bars, 20 pixels up", true, 0, -20, 0.52},
        {"standing bars, 30 pixels down and across", true, 7, 30, 0.47},
        {"lying bars, 20 pixels right", false, 20, 0, 0.52},
        {"lying bars, 10 pixels up does nothing", false, 0, -10, 0.5},
        {"past the minimum", true, 0, 900, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        BarRig b(scope);
        b.graph.verticalBars = c.vertical;
        b.graph.UpdateTransform(*b.editor);
        const ZePoint start = b.At(0.45, 0.45);
        const int32_t bar =
            b.graph.BarAt(ZePoint{start.x - b.editor->windowPosition.x, start.y - b.editor->windowPosition.y});
        ASSERT_GE(bar, 0);
        ZeMultiParameter& multi = b.rig.Multi(bar);
        multi.SetValue(0.5);
        b.Send(ZeControlMessage::LeftDown, start, kModifierControl);
        // Two moves add up: the second counts from where the first ended.
        const ZePoint half{start.x + c.dx / 2, start.y + c.dy / 2};
        b.Send(ZeControlMessage::MouseMove, half, kModifierControl);
        b.Send(ZeControlMessage::MouseMove, ZePoint{start.x + c.dx, start.y + c.dy}, kModifierControl);
        EXPECT_NEAR(multi.GetValue(), c.expected, 1e-9);
        b.Send(ZeControlMessage::LeftUp, start);
    }
}

namespace mpeditortest
{
std::string Utf8(const ZeString& text)
{
    return text.ToUTF8();
}

// The values of banks 0 .. count - 1 of link k.
std::vector<double> BankValues(ZeMultiParameter& multi, int32_t k, int32_t count)
{
    const double* values = multi.GetBankLink(k)->m_bankValues;
    return std::vector<double>(values, values + count);
}

std::vector<std::string> BankNames(ZeMultiParameter& multi)
{
    std::vector<std::string> names;
    for (const ZeString& name : multi.BankName)
        names.push_back(Utf8(name));
    return names;
}

// The values of the open menu's items, each with "+" when enabled and "-" when not.
std::string MenuRow(ZeMultiParameterEditor& editor)
{
    auto* menu = static_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(&editor));
    std::string row;
    for (int32_t i = 0; menu != nullptr && i < menu->GetCount(); ++i)
        if (ZeMenuItem* item = menu->GetMenuItem(i); item->GetValue() != 0)
            row += std::to_string(item->GetValue()) + (item->IsEnabled() ? "+" : "-") + " ";
    return row;
}
} // namespace mpeditortest

TEST(ZeMultiParameterEditorTest, BankMenuOffersItsItemsAsTheLinksAndTheGainAllow)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 3);
    // Two links on three banks: "Single parameter per bank" needs as many links as banks.
    editor.ShowBankMenu();
    EXPECT_EQ(MenuRow(editor), "1+ 2+ 3+ 4+ 5+ 10+ 12+ 13- 14+ 15+ 16+ 20+ 21+ ");
    // With an output gain the menu offers "Auto-gain"; two links on two banks allow one per bank.
    rig.plugin->extras[3]->SetFlag(ZeParameterFlag::OutputGain, true);
    editor.OnBankCountChanged(2);
    editor.ShowBankMenu();
    EXPECT_EQ(MenuRow(editor), "1+ 2+ 3+ 4+ 5+ 10+ 11+ 12+ 13+ 14+ 15+ 16+ 20+ 21+ ");
    // A single link has no others to set by it.
    rig.Multi(0).GetLinks().pop_back();
    editor.ShowBankMenu();
    EXPECT_EQ(MenuRow(editor), "1+ 2+ 3+ 4+ 5+ 10+ 11+ 12+ 13- 14- 15+ 16+ 20+ 21+ ");
    rig.Multi(0).AddLink(rig.Target(1));
    // "Interpolate" opens the bank counts 2 .. 128 with the current one disabled.
    editor.OnBankMenuItem(10);
    auto* counts = static_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(&editor));
    ASSERT_NE(counts, nullptr);
    ASSERT_EQ(counts->GetCount(), 127);
    EXPECT_FALSE(counts->GetMenuItem(0)->IsEnabled());
    EXPECT_TRUE(counts->GetMenuItem(1)->IsEnabled());
    EXPECT_EQ(counts->GetMenuItem(126)->GetValue(), 128);
    // A row menu moves to every other bank.
    editor.ShowBankRowMenu(1);
    EXPECT_EQ(MenuRow(editor), "1- ");
    // "Set interpolate to all parameters" copies the selected link's flag.
    ZeMultiParameter& multi = rig.Multi(0);
    multi.GetBankLink(0)->m_interpolate = false;
    multi.GetBankLink(1)->m_interpolate = true;
    editor.OnSetInterpolateToAll();
    EXPECT_FALSE(multi.GetBankLink(1)->m_interpolate);
}

TEST(ZeMultiParameterEditorTest, BankMenuItemsSortReverseAndSetValuesAsOneUndoStepEach)
{
    constexpr double kClose = 0.5 + 5e-11; // within the sort's tolerance of 0.5
    struct Case
    {
        int32_t item;
        std::vector<double> first;
        std::vector<double> second;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {1, {0.2, kClose, 0.5}, {0.2, 0.1, 0.3}, {"take 2", "Take 10", "Take 1"}},
        {2, {kClose, 0.5, 0.2}, {0.1, 0.3, 0.2}, {"Take 10", "Take 1", "take 2"}},
        {3, {0.5, 0.2, kClose}, {0.3, 0.2, 0.1}, {"Take 1", "take 2", "Take 10"}},
        {4, {kClose, 0.2, 0.5}, {0.1, 0.2, 0.3}, {"Take 10", "take 2", "Take 1"}},
        {5, {0.5, 0.2, kClose}, {0.3, 0.2, 0.1}, {"Take 1", "take 2", "Take 10"}},
        {13, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {"Take 10", "take 2", "Take 1"}},
        {14, {kClose, 0.2, 0.5}, {kClose, 0.2, 0.5}, {"Take 10", "take 2", "Take 1"}},
        {15, {0.0, 0.5, 1.0}, {0.0, 0.5, 1.0}, {"Take 10", "take 2", "Take 1"}},
        {16, {1.0 - kClose, 0.8, 0.5}, {0.9, 0.8, 0.7}, {"Take 10", "take 2", "Take 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        StyledScope scope;
        Rig rig;
        ZeMultiParameter& multi = rig.Multi(0);
        ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 3);
        const double first[4] = {kClose, 0.2, 0.5, 0.42};
        const double second[4] = {0.1, 0.2, 0.3, 0.42};
        std::copy_n(first, 4, multi.GetBankLink(0)->m_bankValues);
        std::copy_n(second, 4, multi.GetBankLink(1)->m_bankValues);
        multi.BankName = {ZeString("Take 10"), ZeString("take 2"), ZeString("Take 1")};
        const int32_t undo = rig.UndoCount();
        editor.OnBankMenuItem(c.item);
        for (size_t b = 0; b < 3; ++b)
        {
            EXPECT_NEAR(BankValues(multi, 0, 3)[b], c.first[b], 1e-15) << b;
            EXPECT_NEAR(BankValues(multi, 1, 3)[b], c.second[b], 1e-15) << b;
        }
        EXPECT_EQ(BankNames(multi), c.names);
        EXPECT_EQ(multi.GetBankLink(0)->m_bankValues[3], 0.42) << "banks beyond the count keep their values";
        EXPECT_EQ(rig.UndoCount(), undo + 1);
    }
}

TEST(ZeMultiParameterEditorTest, BankNamesBySelectedValuesAndThroughTheClipboard)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameter& multi = rig.Multi(0);
    ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 3);
    const double values[3] = {0.0, 0.25, 1.0};
    std::copy_n(values, 3, multi.GetBankLink(0)->m_bankValues);
    editor.OnBankMenuItem(12);
    for (int32_t b = 0; b < 3; ++b)
        EXPECT_EQ(multi.BankName[static_cast<size_t>(b)], rig.plugin->extras[0]->GetValueTextAt(values[b]));

    multi.BankName = {ZeString("A"), ZeString(), ZeString("C")};
    editor.OnBankMenuItem(20);
    EXPECT_EQ(Utf8(ZeClipboard::GetText()), "A\n\nC\n");
    struct Case
    {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {" x \r\ny\n", {"x", "y", "C"}},
        {"1\n2\n3\n4\n5\n", {"1", "2", "3"}},
        {"", {"A", "", "C"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        multi.BankName = {ZeString("A"), ZeString(), ZeString("C")};
        ZeClipboard::SetText(ZeString::FromUTF8(c.text));
        editor.OnBankMenuItem(21);
        EXPECT_EQ(BankNames(multi), c.names);
    }
}

TEST(ZeMultiParameterEditorTest, InterpolatingResamplesEveryLinkToTheNewBankCount)
{
    struct Case
    {
        bool cyclic;
        int32_t count;
        std::vector<double> first;  // interpolating
        std::vector<double> second; // nearest bank
    };
    const Case cases[] = {
        {false, 5, {0.0, 0.5, 1.0, 0.5, 0.0}, {0.1, 0.1, 0.2, 0.3, 0.3}},
        {false, 2, {0.0, 0.0}, {0.1, 0.3}},
        {true, 4, {0.0, 1.0, 0.0, 0.0}, {0.1, 0.2, 0.3, 0.1}},
        {false, 1, {0.0, 1.0, 0.0}, {0.1, 0.2, 0.3}},
        {false, 129, {0.0, 1.0, 0.0}, {0.1, 0.2, 0.3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        StyledScope scope;
        Rig rig;
        ZeMultiParameter& multi = rig.Multi(0);
        ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 3);
        multi.CyclicMode = c.cyclic;
        const double first[3] = {0.0, 1.0, 0.0};
        const double second[3] = {0.1, 0.2, 0.3};
        std::copy_n(first, 3, multi.GetBankLink(0)->m_bankValues);
        std::copy_n(second, 3, multi.GetBankLink(1)->m_bankValues);
        multi.GetBankLink(1)->m_interpolate = false;
        multi.BankName = {ZeString("A"), ZeString("B"), ZeString("C")};
        editor.OnInterpolateBankCount(c.count);
        const auto n = static_cast<int32_t>(c.first.size());
        EXPECT_EQ(multi.BankCount, n);
        for (size_t b = 0; b < c.first.size(); ++b)
        {
            EXPECT_NEAR(BankValues(multi, 0, n)[b], c.first[b], 1e-12) << b;
            EXPECT_NEAR(BankValues(multi, 1, n)[b], c.second[b], 1e-12) << b;
        }
        ASSERT_EQ(static_cast<int32_t>(multi.BankName.size()), n);
        EXPECT_EQ(Utf8(multi.BankName[0]), "A") << "the names are kept, not resampled";
    }
}

TEST(ZeMultiParameterEditorTest, MovingABankShiftsTheOthersAndSelectsIt)
{
    struct Case
    {
        int32_t from;
        int32_t to;
        std::vector<double> values;
        std::vector<std::string> names;
        double position;
    };
    const Case cases[] = {
        {0, 2, {0.2, 0.3, 0.1}, {"B", "C", "A"}, 1.0},
        {2, 0, {0.3, 0.1, 0.2}, {"C", "A", "B"}, 0.0},
        {1, 1, {0.1, 0.2, 0.3}, {"A", "B", "C"}, 0.5},
        {0, 3, {0.1, 0.2, 0.3}, {"A", "B", "C"}, -1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.to);
        StyledScope scope;
        Rig rig;
        ZeMultiParameter& multi = rig.Multi(0);
        ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 3);
        const double values[4] = {0.1, 0.2, 0.3, 0.42};
        std::copy_n(values, 4, multi.GetBankLink(0)->m_bankValues);
        multi.BankName = {ZeString("A"), ZeString("B"), ZeString("C")};
        multi.SetValue(0.25);
        editor.ShowBankRowMenu(c.from);
        editor.OnMoveBank(c.to);
        for (size_t b = 0; b < 3; ++b)
            EXPECT_DOUBLE_EQ(BankValues(multi, 0, 3)[b], c.values[b]) << b;
        EXPECT_EQ(multi.GetBankLink(0)->m_bankValues[3], 0.42);
        EXPECT_EQ(BankNames(multi), c.names);
        EXPECT_DOUBLE_EQ(multi.GetValue(), c.position < 0 ? 0.25 : c.position);
    }
}

TEST(ZeMultiParameterEditorTest, TheLinkRefreshFollowsTheSelectedLinkAndTheMode)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    ZeMultiParameterEditor& editor = rig.Show(scope, 0);
    auto control = [&](const char* id) { return editor.linkSettings->FindControl(ZeString::FromUTF8(id)); };
    auto enabled = [&](const char* id)
    {
        ZeControl* c = control(id);
        EXPECT_NE(c, nullptr) << id;
        return c != nullptr && c->flags.enabled;
    };
    auto rowText = [&](int32_t row) { return editor.linkList->GetItem(row)->GetContent().GetText().ToUTF8(); };

    // Without links the settings are disabled and empty.
    auto expectEmpty = [&]
    {
        EXPECT_FALSE(editor.linkSettings->flags.enabled);
        auto* parameter = dynamic_cast<ZeButton*>(control("Parameter"));
        ASSERT_NE(parameter, nullptr);
        EXPECT_TRUE(parameter->GetContentHandle()->GetText().IsEmpty());
        auto* name = dynamic_cast<ZeEdit*>(control("Name"));
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->GetText().IsEmpty());
        EXPECT_NE(control("Value"), nullptr);
        EXPECT_FALSE(enabled("UseFirstRange"));
        EXPECT_EQ(editor.GetSelectedLink(), 0);
        EXPECT_EQ(editor.linkList->GetCount(), 0);
    };
    expectEmpty();

    m.AddLink(rig.Target(0));
    m.AddLink(rig.Target(1));
    editor.UpdateLinkControls();
    EXPECT_TRUE(editor.linkSettings->flags.enabled);
    // Names and descriptions: the own name wins; without one the target's description shows.
    const std::string description = m.GetLink(0)->GetTargetDisplayName().ToUTF8();
    EXPECT_EQ(rowText(0), description);
    editor.OnListSelection(1);
    editor.OnListSelection(0);
    editor.OnLinkNameChange(ZeString("Drive"));
    editor.UpdateLinkControls();
    EXPECT_EQ(rowText(0), "Drive");
    editor.OnLinkNameChange(ZeString());
    editor.UpdateLinkControls();
    EXPECT_EQ(rowText(0), description);
    // A link whose target is gone shows an empty text unless it has a name of its own.
    m.GetLink(1)->SetTargetIndex(100000);
    editor.UpdateLinkControls();
    EXPECT_EQ(rowText(1), "");
    m.GetLink(1)->SetName(ZeString("Kept"));
    editor.UpdateLinkControls();
    EXPECT_EQ(rowText(1), "Kept");
    m.GetLink(1)->SetName(ZeString());
    m.GetLink(1)->SetTargetIndex(rig.Target(1));

    // "UseFirstRange": the first link's box is disabled; on for the second, its knobs are disabled.
    EXPECT_FALSE(enabled("UseFirstRange"));
    EXPECT_TRUE(enabled("Value"));
    m.GetLink(1)->m_useFirstRange = true;
    editor.OnListSelection(1);
    EXPECT_TRUE(enabled("UseFirstRange"));
    for (const char* id : {"Value", "MaxValue", "Depth", "RangeMode"})
        EXPECT_FALSE(enabled(id)) << id;
    m.GetLink(1)->m_useFirstRange = false;

    // Meter mode: MaxValue whatever the range mode; no range mode, no transformation shape.
    m.GetLink(1)->m_rangeMode = static_cast<int32_t>(ZeRangeMode::FullRange);
    editor.UpdateLinkControls();
    EXPECT_FALSE(enabled("MaxValue"));
    EXPECT_TRUE(enabled("Depth"));
    editor.OnModeChange(ZeMultiParameter::kMeter);
    EXPECT_TRUE(enabled("MaxValue"));
    EXPECT_FALSE(enabled("Depth"));
    EXPECT_FALSE(enabled("RangeMode"));
    EXPECT_FALSE(enabled("TransformationShape"));
    EXPECT_FALSE(enabled("ShapeEnabled"));
    editor.OnModeChange(ZeMultiParameter::kNormal);
    EXPECT_TRUE(enabled("RangeMode"));

    // The expression panel is open exactly while the link's expression is on.
    ZeControl* panel = control("ParameterExpressionPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsCollapsed());
    m.GetLink(1)->m_expression.SetEnabled(true);
    editor.UpdateLinkControls();
    panel = control("ParameterExpressionPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsCollapsed());

    // Deleting the selected last link selects the new last one; deleting all clears the settings.
    ASSERT_EQ(editor.GetSelectedLink(), 1);
    editor.OnDeleteParameter();
    EXPECT_EQ(editor.GetSelectedLink(), 0);
    EXPECT_EQ(editor.linkList->GetSelection(), 0);
    editor.OnDeleteParameter();
    expectEmpty();
}

TEST(ZeMultiParameterEditorTest, TheBankHighlightFadesFromOneBankToTheNext)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 4);
    struct Case
    {
        bool cyclic;
        double value;
        int32_t levels[4];
    } cases[] = {
        {false, 0.0, {255, 0, 0, 0}},  {false, 0.5, {0, 127, 128, 0}},  {false, 1.0, {0, 0, 0, 255}},
        {false, 0.1, {178, 77, 0, 0}}, {true, 0.875, {128, 0, 0, 127}}, {true, 1.0, {255, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << (c.cyclic ? " cyclic" : ""));
        m.CyclicMode = c.cyclic;
        m.SetValue(c.value);
        editor.Actualise();
        for (int32_t b = 0; b < 4; ++b)
            EXPECT_EQ(editor.GetBankHighlight(b), c.levels[b]) << b;
    }
    // Between the second and third banks both numbers light, the nearer one more.
    m.CyclicMode = false;
    m.SetValue(0.45);
    editor.Actualise();
    editor.Invalidate();
    scope.system.Frame(&editor);
    ZeBitmap* shot = scope.system.GetBackBuffer(&editor);
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("multiparameter-bank-highlight.png")));
    EXPECT_GT(editor.GetBankHighlight(1), editor.GetBankHighlight(2));
    EXPECT_GT(editor.GetBankHighlight(2), 0);

    editor.OnModeChange(ZeMultiParameter::kNormal);
    for (int32_t b = 0; b < 4; ++b)
        EXPECT_EQ(editor.GetBankHighlight(b), 0) << "no bank rows outside Banks mode";
}

TEST(ZeMultiParameterEditorTest, TheSelectedLinksBankValuesShowDarkRed)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 3);
    editor.Actualise();
    for (int32_t b = 0; b < 3; ++b)
    {
        ZeValueButton* value = editor.GetBankValueButton(b);
        ASSERT_NE(value, nullptr) << b;
        EXPECT_EQ(value->colorize, ZeColor::FromRGBA(127, 0, 0, 255)) << b;
    }
    EXPECT_EQ(editor.GetBankValueButton(3), nullptr) << "no row past the bank count";
    // Each row holds one value button per link, in link order; the other link's take the row's
    // colour and read in the units of their link's target.
    ZeMultiParameterLink& second = *rig.Multi(0).GetBankLink(1);
    for (int32_t b = 0; b < 3; ++b)
    {
        SCOPED_TRACE(b);
        ZeControl* values = editor.GetBankValueButton(b)->parent;
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values->id, ZeString("values"));
        ASSERT_EQ(values->children.Count(), 2);
        auto* other = dynamic_cast<ZeValueButton*>(values->children[1]);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->id, ZeString::FromInteger(b));
        EXPECT_EQ(other->colorize, ZeColor::FromIndex(b, 90, 96));
        for (const char* id : {"Load", "Save", "Random", "Name", "NameCheck"})
        {
            ZeControl* button = values->parent->FindControl(ZeString::FromUTF8(id));
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->colorize, ZeColor::FromIndex(b, 255, 96)) << id;
        }
        second.m_bankValues[b] = 0.25 * b;
        ZeParameter* target = rig.plugin->GetRecord(second.GetTargetIndex())->parameter;
        EXPECT_EQ(other->GetBinding(false)->GetValueText(), target->GetBinding()->NormalizedToText(0.25 * b));
    }
    // The texts follow the link's target as it is when they are made: pointed at the gain, the
    // second link's values read in decibels.
    const int32_t oldTarget = second.GetTargetIndex();
    const int32_t newTarget = rig.plugin->FindParameterObject(&rig.plugin->gain);
    ASSERT_GE(newTarget, 0);
    second.SetTargetIndex(newTarget);
    auto* retargeted = dynamic_cast<ZeValueButton*>(editor.GetBankValueButton(2)->parent->children[1]);
    ASSERT_NE(retargeted, nullptr);
    const ZeString inDecibels = rig.plugin->gain.GetBinding()->NormalizedToText(0.5);
    EXPECT_NE(inDecibels, rig.plugin->GetRecord(oldTarget)->parameter->GetBinding()->NormalizedToText(0.5));
    EXPECT_EQ(retargeted->GetBinding(false)->GetValueText(), inDecibels);
    second.SetTargetIndex(oldTarget);
    editor.Invalidate();
    scope.system.Frame(&editor);
    ZeBitmap* shot = scope.system.GetBackBuffer(&editor);
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("multiparameter-bank-values.png")));

    // Without links the rows hold no value buttons to mark.
    while (rig.Multi(0).GetLinkCount() > 0)
        editor.OnDeleteParameter();
    EXPECT_EQ(editor.GetBankValueButton(0), nullptr);
}

TEST(ZeMultiParameterEditorTest, ManyBanksScrollInsteadOfGrowingTheWindow)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 128);
    ZeControl* scroller = editor.bankPanel->FindControl(ZeString("Scroller"));
    ASSERT_NE(scroller, nullptr);
    ZeControl* last = scroller->FindControl(ZeString("128"));
    ASSERT_NE(last, nullptr) << "every bank has its row";
    editor.Invalidate();
    scope.system.Frame(&editor);
    // The rows share the scroller, which shows a few of them: far less than 128 rows' height.
    const ZeSize rowSize = scroller->FindControl(ZeString("1"))->GetShownSize();
    ASSERT_GT(rowSize.height, 0);
    EXPECT_LT(scroller->GetShownSize().height, rowSize.height * 16);
    // A bank's row holds its controls on one line.
    ZeControl* row = scroller->FindControl(ZeString("2"));
    ASSERT_NE(row, nullptr);
    const ZeControl* load = row->FindControl(ZeString("Load"));
    const ZeControl* name = row->FindControl(ZeString("Name"));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(load->windowPosition.y, name->windowPosition.y);
    EXPECT_LT(load->windowPosition.x, name->windowPosition.x);
}

// Each bank row is tinted faintly with its own colour (seen through the gap between its names and
// its values) and carries its buttons under their ids.
TEST(ZeMultiParameterEditorTest, BankRowsShowTheirOwnColour)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 4);
    editor.Invalidate();
    scope.system.Frame(&editor);
    ZeBitmap* shot = scope.system.GetBackBuffer(&editor);
    ASSERT_NE(shot, nullptr);
    std::vector<uint32_t> gaps;
    for (const char* bank : {"1", "2", "3"})
    {
        SCOPED_TRACE(bank);
        ZeControl* row = editor.bankPanel->FindControl(ZeString("Scroller"))->FindControl(ZeString::FromUTF8(bank));
        ASSERT_NE(row, nullptr);
        for (const char* id : {"Load", "Save", "Random", "Process", "Name", "NameCheck", "values"})
            EXPECT_NE(row->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
        ZeControl* gap = row->FindControl(ZeString("4"));
        ASSERT_NE(gap, nullptr);
        const ZeSize size = gap->GetShownSize();
        ASSERT_GT(size.width, 0);
        const ZePoint at{gap->windowPosition.x + size.width / 2, gap->windowPosition.y + size.height / 2};
        gaps.push_back(shot->GetPixels()[at.y * shot->GetWidth() + at.x]);
    }
    EXPECT_NE(gaps[0], gaps[1]);
    EXPECT_NE(gaps[1], gaps[2]);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("multiparameter-editor-bank-rows.png")));
}

// A formula typed into the link's expression that reads another multiparameter follows it at once;
// the expression's "Enable" switch turns it off again, and the reader no longer follows.
TEST(ZeMultiParameterEditorTest, ATypedLinkExpressionFollowsTheMultiParameterItReads)
{
    StyledScope scope;
    Rig rig;
    rig.Multi(0).AddLink(rig.Target(0));
    ZeMultiParameterEditor& editor = rig.Show(scope, 0, 0);
    auto* panel = editor.FindControl(ZeString("ParameterExpressionPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_GT(panel->captionButtons.Count(), 0);
    ZeCaptionButton* enable = panel->captionButtons[0];
    ASSERT_EQ(enable->id, ZeString("Enable"));
    enable->SetSwitched(true);
    ZeParameterLink& link = *rig.Multi(0).GetLink(0);
    ASSERT_TRUE(link.m_expression.IsEnabled());
    editor.OnParameterExpression(ZeString("mp2"));
    EXPECT_EQ(rig.Multi(1).GetDependents(), std::vector<int32_t>{0}) << "registered without a refresh";
    rig.Multi(1).SetValue(0.7);
    EXPECT_NEAR(rig.plugin->extras[0]->GetNormalisedValue(), 0.7, 1e-9);

    enable->SetSwitched(false);
    EXPECT_FALSE(link.m_expression.IsEnabled()) << "the switch turns the expression off";
    EXPECT_EQ(link.m_expression.GetText(), ZeString("mp2")) << "and keeps its text";
    EXPECT_TRUE(rig.Multi(1).GetDependents().empty());
}

// The links' host faces stand for the links by position: adding, deleting and moving links change
// what they hold, and the host hears the faces that changed.
TEST(ZeMultiParameterEditorTest, LinkListChangesTellTheHostWhatChanged)
{
    StyledScope scope;
    auto* plugin = new ZeGainTestPlugin(4, 2);
    plugin->SetExposesMultiParameterSettings(true);
    plugin->SetAutomationCompatibilityV10(true);
    // The older automation layout makes the first multiparameter's link faces host parameters.
    plugin->SetParameterLayoutVersion(119999);
    plugin->SetMultiParameterFlaggedCount(1);
    ZeTestHost host(plugin);
    plugin->Setup();
    ZeMultiParameter& multi = *ZePluginModulation(*plugin).GetMultiParameter(0);
    for (int32_t i = 0; i < 2; ++i)
        multi.AddLink(plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]));
    multi.GetLink(0)->m_value.SetValue(0.2);
    multi.GetLink(1)->m_value.SetValue(0.8);
    plugin->RebuildParameterList();
    auto* block = multi.GetLinkParameters();
    ASSERT_NE(block, nullptr);
    const int32_t first = plugin->FindParameterObject(&(*block)[0].parameters[0]);
    ASSERT_GE(first, 0);
    ASSERT_LT(first, plugin->GetParameterCount()) << "the host hears only its own parameters";
    ZeAudioPluginInterface::SendAllAutomation(*plugin, false);

    std::vector<int32_t> secondFaces;
    for (ZeLinkParameter& face : (*block)[1].parameters)
    {
        secondFaces.push_back(plugin->FindParameterObject(&face));
        ASSERT_LT(secondFaces.back(), plugin->GetParameterCount());
        ASSERT_GE(secondFaces.back(), 0);
    }

    auto* editor = new ZeMultiParameterEditor(multi, 0);
    graphstest::ShowHeadless(scope, *editor);
    const auto heard = [&](const std::function<void()>& action, const std::vector<int32_t>& faces)
    {
        host.adapter.log.clear();
        action();
        const std::vector<std::string>& log = host.adapter.log;
        return std::any_of(
            faces.begin(), faces.end(),
            [&](int32_t face)
            { return std::find(log.begin(), log.end(), "automate " + std::to_string(face)) != log.end(); });
    };
    EXPECT_FALSE(heard([&]() { editor->OnMoveParameter(-1); }, {first})) << "a move that goes nowhere";
    EXPECT_TRUE(heard([&]() { editor->OnMoveParameter(1); }, {first})) << "moved";
    EXPECT_TRUE(heard([&]() { editor->OnMakeFirst(); }, {first})) << "made first";
    EXPECT_TRUE(heard([&]() { editor->OnDeleteParameter(); }, {first})) << "deleted";
    multi.GetLink(0)->m_value.SetValue(0.2);
    ZeAudioPluginInterface::SendAllAutomation(*plugin, false);
    EXPECT_TRUE(heard([&]() { editor->OnAddLinks({plugin->FindParameterObject(plugin->extras[2])}); }, secondFaces))
        << "added as the second link";
    ZeMultiParameterEditor::CloseAll(plugin);
}

// With the links' host faces in place, turning a range control of the selected link is an edit of
// that link's face of the control's role: the plug-in's record of the face (what the host is told)
// takes the new value; the faces of the other roles stay as they were.
TEST(ZeMultiParameterEditorTest, ARangeControlAnnouncesItsLinksHostFace)
{
    StyledScope scope;
    auto* plugin = new ZeGainTestPlugin(4, 2);
    plugin->SetExposesMultiParameterSettings(true);
    plugin->SetAutomationCompatibilityV10(true);
    ZeTestHost host(plugin);
    plugin->Setup();
    ZeMultiParameter& multi = *ZePluginModulation(*plugin).GetMultiParameter(0);
    for (int32_t i = 0; i < 2; ++i)
        multi.AddLink(plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]));
    plugin->RebuildParameterList();
    auto* block = multi.GetLinkParameters();
    ASSERT_NE(block, nullptr);
    const int32_t face = plugin->FindParameterObject(&(*block)[0].parameters[0]);
    const int32_t other = plugin->FindParameterObject(&(*block)[0].parameters[1]);
    ASSERT_GE(face, 0);
    ASSERT_GE(other, 0);

    auto* editor = new ZeMultiParameterEditor(multi, 0);
    graphstest::ShowHeadless(scope, *editor);
    ASSERT_EQ(editor->GetSelectedLink(), 0);
    auto* knob = dynamic_cast<ZeValueControl*>(editor->normalPanel->FindControl(ZeString("Value")));
    ASSERT_NE(knob, nullptr);
    const double otherBefore = plugin->GetRecord(other)->lastValue;
    multi.GetLink(0)->m_value.SetValue(0.3);
    ASSERT_NE(plugin->GetRecord(face)->lastValue, 0.3);
    knob->ChangeEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_DOUBLE_EQ(plugin->GetRecord(face)->lastValue, 0.3);
    EXPECT_EQ(plugin->GetRecord(other)->lastValue, otherBefore);
    ZeMultiParameterEditor::CloseAll(plugin);
}

// "Value" takes its changes at once exactly while the multiparameter is a randomizing trigger (its
// targets here do not): the flag follows a change of the mode and of the Randomizer switch made
// after the links were attached.
TEST(ZeMultiParameterEditorTest, TheValuesImmediateFlagFollowsTheModeAndTheRandomizerSwitch)
{
    StyledScope scope;
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    m.AddLink(rig.Target(0));
    m.AttachLinks();
    const bool byTargets = m.Value.HasFlag(ZeParameterFlag::Immediate);
    ASSERT_FALSE(byTargets) << "the target takes its changes through the timed road";
    ZeMultiParameterEditor& editor = rig.Show(scope, 0);
    editor.OnModeChange(ZeMultiParameter::kTrigger);
    EXPECT_EQ(m.Value.HasFlag(ZeParameterFlag::Immediate), byTargets) << "a trigger without Randomizer";
    m.Randomizer = true;
    editor.randomizerButton->ChangeEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_TRUE(m.Value.HasFlag(ZeParameterFlag::Immediate)) << "Randomizer switched on";
    editor.OnModeChange(ZeMultiParameter::kNormal);
    EXPECT_EQ(m.Value.HasFlag(ZeParameterFlag::Immediate), byTargets) << "back to Normal";
    editor.OnModeChange(ZeMultiParameter::kTrigger);
    m.Randomizer = true;
    editor.randomizerButton->ChangeEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_TRUE(m.Value.HasFlag(ZeParameterFlag::Immediate)) << "a randomizing trigger again";
    m.Randomizer = false;
    editor.randomizerButton->ChangeEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(m.Value.HasFlag(ZeParameterFlag::Immediate), byTargets) << "Randomizer switched off";
}

namespace
{
// Whether some control of the window carries exactly this help text.
bool HasHelp(ZeControl& control, const std::string& help)
{
    if (control.help.ToUTF8() == help)
        return true;
    for (ZeControl* child : control.children)
        if (HasHelp(*child, help))
            return true;
    return false;
}
} // namespace

// The help texts of the links section and of the bank panel, read where F1 reads them: on the
// controls of the window the opener shows, in the Normal mode and after the switch to Banks.
TEST(ZeMultiParameterEditorTest, TheLinkAndBankControlsCarryTheirHelp)
{
    // The framework live with its built-in texts, as the program runs, so that the help keys resolve.
    struct Live
    {
        Live() { ZeFrameworkGlobals::Get().SetUp(); }
        ~Live() { ZeFrameworkGlobals::Get().TearDown(); }
    } live;
    StyledScope scope;
    Rig rig;
    rig.Multi(0).AddLink(rig.Target(0));
    rig.Multi(0).AddLink(rig.Target(1));
    ZeMultiParameterEditor* editor = ZeMultiParameterEditor::Open(rig.Multi(0), 1);
    ASSERT_NE(editor, nullptr);
    graphstest::ShowHeadless(scope, *editor);
    const std::string orderWarning = "<p>Please note that the assignable parameter ranges belong to the places in "
                                     "the list, not to the parameters: moving a parameter to another place gives it "
                                     "the ranges of its new place and breaks the assignments made to the old one.";
    const std::string normal[] = {
        "<name><img icon=add> Add</name> button adds a parameter to the list of controlled parameters. Alternatively "
        "you can use the learn feature available by right-clicking the multiparameter button.",
        "<name><img icon=delete> Delete</name> button deletes the selected parameter from the list of controlled "
        "parameters.",
        "<name>Make first</name> button moves the selected parameter to the first item in the list. This is useful "
        "for sake of the <value>By first parameter</value> value mode, which makes the multiparameter show the units "
        "of the first parameter in the list." +
            orderWarning,
        "<name>Learn</name> button starts or stops the learning. Click it, then move some parameters in the plugin, "
        "then click it again. Learning can also be accessed from the global multiparameter menu.",
        "<name><img icon=up> Up</name> button moves the selected parameter up one item, if possible." + orderWarning,
        "<name><img icon=down> Down</name> button moves the selected parameter down one item, if possible." +
            orderWarning,
        "<name>Parameter</name> defines the target parameter which is being modulated. The set contains all "
        "automatable parameters.",
        "<name>Name</name> lets you name the parameter somehow and may be helpful in situations, where there are many "
        "parameters being edited without obvious meanings.",
        "<name>Invert</name> checkbox inverts the target parameter's range, so that minimum becomes maximum and vice "
        "versa.",
        "<name>Use first parameter's range</name> makes the parameter display use the same range as the first "
        "parameter in the list. This is often useful if want to control the range in some way and apply the range "
        "to multiple parameters.",
    };
    for (const std::string& help : normal)
        EXPECT_TRUE(HasHelp(*editor, help)) << help;
    // The range controls take the framework's built-in texts.
    for (const char* key : {"F_RangeMode", "F_RangeMode_Value", "F_RangeMode_MaxValue", "F_RangeMode_Depth"})
    {
        const std::string text = ZeFrameworkGlobals::Get().GetText(ZeString::FromLatin1(key)).ToUTF8();
        ASSERT_FALSE(text.empty()) << key;
        EXPECT_TRUE(HasHelp(*editor, text)) << key;
    }

    editor->OnModeChange(ZeMultiParameter::kBanks);
    ASSERT_NE(editor->bankPanel, nullptr);
    const std::string banks[] = {
        "<name>Cyclic mode</name> switches the multiparameter into so-called cyclic mode. If you have say 4 banks, "
        "called A, B, C and D, and gradually increase the multiparameter value, it starts with A, then interpolates "
        "to B, then to C and finally to D. But after that you cannot interpolate back to A, because D is the last "
        "one, the maximum value. In cyclic mode the multiparameter behaves as if there were a clone of A at the end, "
        "hence after D is reached, the multiparameter interpolates back to A and creates a full circle "
        "A->B->C->D->A. This is handy for example if you use a saw wave modulator to drive the multiparameter and "
        "want to repeat the sequence of the banks.",
        "<name>Interpolate values</name> controls if the parameter value is to be interpolated between the bank "
        "values or if it will take the value from the nearest bank. For example, when bank A contains the value 0% "
        "for the parameter and bank B contains 100% and you set the multiparameter to 30%, then when interpolation "
        "is enabled, 30% is selected for that parameter, when the interpolation is disabled, the nearest value, 0%, "
        "is selected. If you want the parameter to step from one bank value to another then disable interpolate "
        "values.",
        "<name>Set interpolate to all parameters buttons</name> sets the interpolate values setting for all "
        "parameters controlled by that multiparameter.",
        "<name>Number of banks</name> controls the number of settings that the multiparameter stores for all "
        "parameters. By changing the multiparameter value all associated parameters are then modified according to "
        "these settings. Please note that when you change the number of banks, the multiparameter will behave "
        "differently, because the multiparameter's range from 0% to 100% will now be distributed between a "
        "different number of presets. If you had automated the multiparameter value in your host for example you "
        "will almost certainly need to edit / rewrite the automation envelope.",
        "<name>Value power</name> lets you post-process values for each bank by specific power function. This either "
        "leads to higher values for low powers, or lower values for high powers. The same thing can be implemented "
        "using transforms, but this is much easier considering the potential number of parameters you may have "
        "there. It is especially usedful for circular XY pads. Use trial-and-error approach to set this up to your "
        "liking.",
        "<name>XY power</name> is used only if <reference>XY-pad between banks</reference> is enabled and controls "
        "how the engine produces values for individual parameters. The higher the number is, the more will the "
        "engine separate them. Use trial-and-error approach to set this up to your liking.",
        "<name><img icon=load> Load</name> button loads the bank settings by setting all associated parameters to "
        "the values in the particular bank.",
        "<name><img icon=save> Save</name> button saves the current values of all associated parameters into the "
        "particular bank. So you can edit all those parameters in the plugin then click the save button to store "
        "them in the bank.",
        "<name><img icon=Menu> Menu</name> button provides some additional options related to the bank.",
    };
    for (const std::string& help : banks)
        EXPECT_TRUE(HasHelp(*editor, help)) << help;
    // The two powers move on the logarithm of their value: 1 sits in the middle of 0.1 .. 10.
    for (const char* id : {"ValuePower", "XYPower"})
    {
        auto* power = dynamic_cast<ZeValueButton*>(editor->bankPanel->FindControl(ZeString::FromLatin1(id)));
        ASSERT_NE(power, nullptr) << id;
        EXPECT_NEAR(power->GetBinding(false)->ValueToNormalized(1.0), 0.5, 1e-12) << id;
        EXPECT_NEAR(power->GetBinding(false)->ValueToNormalized(10.0), 1.0, 1e-12) << id;
    }
    // The bank rows with their icon buttons, written for a look.
    editor->LayoutWindow();
    editor->Invalidate();
    scope.system.Frame(editor);
    if (ZeBitmap* shot = scope.system.GetBackBuffer(editor))
        shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("multiparameter-editor-banks.png")));
    // The bank menu's help opens with its own sentence and then tells each item.
    const std::string menuLead =
        "<name>Menu</name> button provides some additional features for processing the entire set of banks.";
    auto* menu = graphstest::FindByHelp<ZeButton>(*editor, menuLead);
    ASSERT_NE(menu, nullptr);
    for (const char* item :
         {"Sort banks (up)", "Sort banks (down)", "Reverse", "Interpolate", "Auto-gain", "Set names by values"})
        EXPECT_NE(menu->help.ToUTF8().find(std::string("<p><name>") + item + "</name>"), std::string::npos) << item;
}

namespace mpeditortest
{
/// Clicks the shown control whose help begins with prefix as the user does: a press and a release
/// at its centre, then the posted handlers.
void ClickByHelp(StyledScope& scope, ZeMultiParameterEditor& editor, const std::string& prefix)
{
    auto* button = graphstest::FindByHelp<ZeButton>(editor, prefix);
    ASSERT_NE(button, nullptr) << prefix;
    editor.Invalidate();
    scope.system.Frame(&editor);
    scope.system.PostClick(&editor, graphstest::Centre(*button));
    scope.system.ProcessMessages();
    ZeGlobalEventQueue().Run();
}
} // namespace mpeditortest

// The link list's buttons, clicked: Up on the first link, Down on the last and Make first on the
// first do nothing; Make first moves the selected link to the top as one undo step; Delete removes
// the selected link; the origin and default buttons take the current value or the centre.
TEST(ZeMultiParameterEditorTest, ClickedLinkAndOriginButtonsDoWhatTheySay)
{
    StyledScope scope;
    Rig rig;
    for (int32_t i : {0, 1, 2})
        rig.Multi(0).AddLink(rig.Target(i));
    ZeMultiParameterEditor& editor = rig.Show(scope, 0, 0);
    const std::vector<int32_t> start{rig.Target(0), rig.Target(1), rig.Target(2)};
    const int32_t undo = rig.UndoCount();

    ClickByHelp(scope, editor, "<name><img icon=up> Up</name> button");
    EXPECT_EQ(rig.Targets(0), start) << "Up on the first link";
    ClickByHelp(scope, editor, "<name>Make first</name> button");
    EXPECT_EQ(rig.Targets(0), start) << "Make first on the first link";
    EXPECT_EQ(rig.UndoCount(), undo);
    editor.OnListSelection(2);
    ClickByHelp(scope, editor, "<name><img icon=down> Down</name> button");
    EXPECT_EQ(rig.Targets(0), start) << "Down on the last link";

    ClickByHelp(scope, editor, "<name><img icon=up> Up</name> button");
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Target(0), rig.Target(2), rig.Target(1)}));
    EXPECT_EQ(editor.GetSelectedLink(), 1);
    EXPECT_EQ(rig.UndoCount(), undo) << "Up stores no step";
    ClickByHelp(scope, editor, "<name>Make first</name> button");
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Target(2), rig.Target(0), rig.Target(1)}));
    EXPECT_EQ(editor.GetSelectedLink(), 0);
    EXPECT_EQ(rig.UndoCount(), undo + 1);
    ClickByHelp(scope, editor, "<name><img icon=delete> Delete</name> button");
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Target(0), rig.Target(1)}));
    EXPECT_EQ(rig.UndoCount(), undo + 2);

    ZeMultiParameter& m = rig.Multi(0);
    m.SetValue(0.3);
    ClickByHelp(scope, editor, "<name>Set current value</name> stores the current value as the default");
    EXPECT_EQ(m.Value.GetDefault(), 0.3);
    ClickByHelp(scope, editor, "<name>Set center</name>");
    EXPECT_EQ(m.Origin, 0.5) << "exactly the centre";
    ClickByHelp(scope, editor, "<name>Set current value</name> stores the current value as the origin");
    EXPECT_EQ(m.Origin, 0.3);
}

// "Set", clicked, gives the group's run this multiparameter's group colour and panel type.
TEST(ZeMultiParameterEditorTest, TheClickedSetButtonColoursTheGroupsRun)
{
    StyledScope scope;
    Rig rig;
    const char* groups[4][2] = {{"A", "Other"}, {"Lo", "A#Filters"}, {"Hi", "B#filters"}, {"Q", "Other"}};
    for (int32_t i = 0; i < 4; ++i)
    {
        rig.Multi(i).Name = ZeString::FromUTF8(groups[i][0]);
        rig.Multi(i).Group = ZeString::FromUTF8(groups[i][1]);
        rig.Multi(i).GUIColor = rig.Multi(i).GUIGroupColor = 0x101010;
    }
    rig.Multi(1).GUIGroupColor = 0x2060A0;
    rig.Multi(1).GUIPanelType = 3;
    ZeMultiParameterEditor& editor = rig.Show(scope, 1);
    ClickByHelp(scope, editor, "<name>Set</name> button sets the color");
    const uint32_t expected[4] = {0x101010, 0x2060A0, 0x2060A0, 0x101010};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(rig.Multi(i).GUIColor, expected[i]) << i;
    EXPECT_EQ(rig.Multi(2).GUIGroupColor, 0x2060A0u);
    EXPECT_EQ(rig.Multi(2).GUIPanelType, 3);
    EXPECT_NE(rig.Multi(3).GUIPanelType, 3) << "the run stops at the next named group";
}

namespace mpeditortest
{
int32_t AnswerYes(const ZeMessageBoxRequest& request)
{
    for (size_t b = 0; b < request.buttons.size(); ++b)
        if (request.buttons[b] == "Yes")
            return static_cast<int32_t>(b);
    return -1;
}
} // namespace mpeditortest

// "Reset all multiparameters" from a multiparameter's menu brings an open settings window's links
// up to date at once; while the user holds the mouse on one of its controls the window is only
// repainted, and the next refresh rebuilds it.
TEST(ZeMultiParameterEditorTest, AFullRefreshRebuildsTheOpenWindowsLinksUnlessADragHoldsOne)
{
    StyledScope scope;
    Rig rig;
    rig.Multi(0).AddLink(rig.Target(0));
    rig.Multi(0).AddLink(rig.Target(1));
    ZeMultiParameterEditor& editor = rig.Show(scope, 0);
    ASSERT_EQ(editor.linkList->GetCount(), 2);
    ASSERT_TRUE(editor.linkSettings->flags.enabled);

    // The user presses the mouse on the selected link's "Value" knob and holds it.
    ASSERT_NE(editor.normalPanel, nullptr);
    ZeControl* knob = editor.normalPanel->FindControl(ZeString("Value"));
    ASSERT_NE(knob, nullptr);
    const ZePoint at{knob->windowPosition.x + knob->size.width / 2, knob->windowPosition.y + knob->size.height / 2};
    scope.system.PostMouse(&editor, WM_LBUTTONDOWN, at, 1);
    scope.system.ProcessMessages();
    ASSERT_NE(editor.captureChild, nullptr) << "the knob holds the mouse";
    const ZeQuestionBoxHook previous = ZeMessageBox::SetQuestionHook(&AnswerYes);
    ZeMultiParameterMenu::OnMenuCommand(rig.Multi(1), 21, true);
    EXPECT_EQ(rig.Multi(0).GetLinkCount(), 0);
    EXPECT_EQ(editor.normalPanel->FindControl(ZeString("Value")), knob) << "the dragged knob stays";
    scope.system.PostMouse(&editor, WM_LBUTTONUP, at);
    scope.system.ProcessMessages();
    ASSERT_EQ(editor.captureChild, nullptr);

    // Released, the next reset rebuilds the window: no links, nothing to set.
    rig.Multi(0).AddLink(rig.Target(2));
    ZeMultiParameterMenu::OnMenuCommand(rig.Multi(1), 21, true);
    ZeMessageBox::SetQuestionHook(previous);
    EXPECT_EQ(editor.linkList->GetCount(), 0);
    EXPECT_FALSE(editor.linkSettings->flags.enabled);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(editor.linkList->GetCount(), 0);
}

// A whole-state load deletes every link and makes them anew: an open settings window stays open and
// shows the loaded links, and none of its controls reads a link the load deleted.
TEST(ZeMultiParameterEditorTest, AWholeStateLoadRebuildsTheOpenWindowOnTheLoadedLinks)
{
    struct Case
    {
        const char* name;
        bool savedWithLinks;
    } cases[] = {{"the same links", true}, {"no links", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        Rig rig;
        ZeMultiParameterEditor& editor = rig.ShowBanks(scope, 3);
        ZeMultiParameter& multi = rig.Multi(0);
        multi.GetBankLink(0)->m_bankValues[1] = 0.75;
        if (!c.savedWithLinks)
            while (multi.GetLinkCount() > 0)
                editor.OnDeleteParameter();
        ZeXMLElement state(ZeString("State"));
        ZeStoreContext saving{ZeStoreContext::kSaving, &state};
        rig.plugin->Store(saving);
        // The window shows links again (those of before the save) when the load starts.
        if (!c.savedWithLinks)
        {
            multi.AddLink(rig.Target(0));
            multi.AddLink(rig.Target(1));
            editor.UpdateLinkControls();
        }
        multi.GetBankLink(0)->m_bankValues[1] = 0.125;
        ASSERT_NE(editor.GetBankValueButton(1), nullptr);

        ZeStoreContext loading{0, &state};
        rig.plugin->Store(loading);
        ASSERT_EQ(ZeMultiParameterEditor::Find(&multi), &editor) << "the window stays open";
        ASSERT_EQ(multi.GetLinkCount(), c.savedWithLinks ? 2 : 0);
        EXPECT_EQ(editor.linkList->GetCount(), multi.GetLinkCount());
        ZeValueButton* value = editor.GetBankValueButton(1);
        if (c.savedWithLinks)
        {
            ASSERT_NE(value, nullptr);
            ZeParameter* target = rig.plugin->GetRecord(multi.GetLink(0)->GetTargetIndex())->parameter;
            EXPECT_EQ(value->GetBinding(false)->GetValueText(), target->GetBinding()->NormalizedToText(0.75));
        }
        else
        {
            EXPECT_EQ(value, nullptr) << "no value button of a deleted link";
        }
        editor.Invalidate();
        scope.system.Frame(&editor);
    }
}
