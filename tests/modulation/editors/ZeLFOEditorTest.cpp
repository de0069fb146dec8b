// Tests of the modulator window: its panels and caption buttons, the target list and the selected
// target's range controls, adding, deleting, moving and renaming targets, Shift + "Random", the
// window opened from the modulators panel, the transformation shape, and the picture of the Normal
// page with a target.
#include "modulation/editors/ZeLFOEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeRepeaterButton.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZeCaptionPanel.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeEvent.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "drawing/ZeContent.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/envelope/ZeADSREditor.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "graphs/meters/ZeMeters.h"
#include "graphs/panels/ZeLevelDetectorPanel.h"
#include "graphs/panels/ZeMIDIResetEditor.h"
#include "gui/ZeCaptionButton.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZeModulatorDetectors.h"
#include "modulation/ZeParameterLink.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeLFOMeters.h"
#include "modulation/editors/ZeModulationEditorKit.h"
#include "modulation/editors/ZeModulatorsPanel.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/editors/meters/ZePluginMeterSource.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace lfoeditortest
{
/// A gain plug-in with four extra parameters and two modulators.
struct LFORig
{
    controlstest::StyledScope scope;
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(4);
    ZeTestHost host{plugin, 48000.0};

    LFORig()
    {
        plugin->CreateModulators(2);
        plugin->Setup();
    }
    ~LFORig() { ZeLFOEditor::CloseAll(plugin); }
    ZeLFO& LFO(int32_t i) { return *ZePluginModulation(*plugin).GetModulator(i); }
    int32_t Extra(int32_t i) { return plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]); }
    int32_t Gain() { return plugin->FindParameterObject(&plugin->gain); }
    std::vector<int32_t> Targets(int32_t m)
    {
        std::vector<int32_t> targets;
        for (int32_t i = 0; i < LFO(m).GetLinkCount(); ++i)
            targets.push_back(LFO(m).GetLink(i)->GetTargetIndex());
        return targets;
    }
    /// The window built for the test system's style, at its full size (clicks need its layout).
    ZeLFOEditor& ShowStyled(int32_t m, int32_t target = -1)
    {
        auto* editor = new ZeLFOEditor(m, LFO(m), target);
        graphstest::ShowHeadless(scope, *editor);
        return *editor;
    }
    ZeLFOEditor& Show(int32_t m, int32_t target = -1)
    {
        ZeLFOEditor* editor = ZeLFOEditor::Open(LFO(m), target);
        graphstest::ShowHeadless(scope, *editor);
        return *editor;
    }
};

/// A left click at a point of the window (window coordinates), as the user makes it, with the
/// events it posts run and the window laid out and painted again.
void Click(controlstest::StyledScope& scope, ZeControl& window, ZePoint at)
{
    scope.system.PostClick(&window, at);
    scope.system.ProcessMessages();
    ZeGlobalEventQueue().Run();
    window.LayoutWindow();
    scope.system.Frame(&window);
}

/// A click on a tab of the mode tab set.
void ClickTab(controlstest::StyledScope& scope, ZeLFOEditor& editor, int32_t tab)
{
    const ZeRect r = editor.modeTabs->GetTabRect(tab);
    Click(scope, editor,
          ZePoint{editor.modeTabs->windowPosition.x + (r.x1 + r.x2) / 2,
                  editor.modeTabs->windowPosition.y + (r.y1 + r.y2) / 2});
}

/// The button that shows a caption button of the panel, or null.
ZeControl* CaptionButtonOf(ZeControl& panel, const char* id)
{
    for (ZeCaptionButton* item : panel.captionButtons)
        if (item->id == ZeString::FromUTF8(id))
            return item->panelButton;
    return nullptr;
}

bool HasCaptionButton(ZeControl& window, const char* id)
{
    for (ZeCaptionButton* button : window.captionButtons)
        if (button->id == ZeString::FromUTF8(id))
            return true;
    return false;
}
} // namespace lfoeditortest

using lfoeditortest::LFORig;

TEST(ZeLFOEditorTest, WindowPanelsAndCaptionButtons)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(1);
    EXPECT_EQ(editor.id, ZeString("Modulator_Editor"));
    EXPECT_EQ(editor.GetCaption(), ZeString("Modulator 2"));
    EXPECT_EQ(ZeLFOEditor::Find(&rig.LFO(1)), &editor);
    for (const char* id : {"LFOMode", "LFOParameters", "ParameterList", "ParameterSettings", "RestoreWhenDisabled",
                           "add", "delete", "Learn", "up", "down", "Parameter", "Name", "RangeMode", "Value",
                           "MaxValue", "Depth", "Invert", "UseFirstRange", "Mode"})
        EXPECT_NE(editor.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    for (const char* id : {"Random", "Presets", "AutomationR", "AutomationW", "Map", "Enable"})
        EXPECT_TRUE(lfoeditortest::HasCaptionButton(editor, id)) << id;
    // In the title bar's order: Random, the presets, R, W, Map, Enable.
    std::vector<std::string> order;
    for (ZeCaptionButton* button : editor.captionButtons)
        for (const char* id : {"Random", "AutomationR", "AutomationW", "Map", "Enable"})
            if (button->id == ZeString::FromUTF8(id))
                order.emplace_back(id);
    EXPECT_EQ(order, (std::vector<std::string>{"Random", "AutomationR", "AutomationW", "Map", "Enable"}));
    for (const char* id : {"AutomationR", "AutomationW"})
        for (ZeCaptionButton* button : editor.captionButtons)
            if (button->id == ZeString::FromUTF8(id))
            {
                EXPECT_EQ(button->help.ToUTF8().rfind(id[10] == 'R' ? "<name>R</name> button enables automation read."
                                                                    : "<name>W</name> button enables automation write.",
                                                      0),
                          0u)
                    << id;
            }
    EXPECT_EQ(rig.LFO(1).GetPresets().GetPresetName(), ZeString("ZeModulator"));
    // One page per mode; the modulator's mode shows.
    ASSERT_EQ(editor.pages.size(), 5u);
    EXPECT_TRUE(editor.pages[0]->flags.visible);
    lfoeditortest::ClickTab(rig.scope, editor, 3);
    EXPECT_EQ(rig.LFO(1).Mode, 3);
    EXPECT_FALSE(editor.pages[0]->flags.visible);
    EXPECT_TRUE(editor.pages[3]->flags.visible);
    // A second open replaces the first window.
    ZeLFOEditor& again = rig.Show(1);
    EXPECT_EQ(ZeLFOEditor::Find(&rig.LFO(1)), &again);
}

namespace
{
const char* const kRangesHelp = "<name>Assignable parameter ranges</name>";
} // namespace

TEST(ZeLFOEditorTest, AssignableRangesBoxMakesTheLinkParametersUnlessInCompatibilityMode)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    ZeCheckBox* box = graphstest::FindByHelp<ZeCheckBox>(editor, kRangesHelp);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsChecked());
    box->Toggle();
    EXPECT_TRUE(rig.LFO(0).ParameterRangesEnabled);
    EXPECT_NE(rig.LFO(0).GetLinkParameters(), nullptr) << "the plug-in was reset with the ranges";
    box = graphstest::FindByHelp<ZeCheckBox>(editor, kRangesHelp);
    ASSERT_NE(box, nullptr);
    box->Toggle();
    EXPECT_FALSE(rig.LFO(0).ParameterRangesEnabled);
    EXPECT_EQ(rig.LFO(0).GetLinkParameters(), nullptr);
    ZeLFOEditor::CloseAll(rig.plugin);

    ZeAudioPlugin::s_automationCompatibility = true;
    ZeLFOEditor& again = rig.Show(1);
    EXPECT_EQ(graphstest::FindByHelp<ZeCheckBox>(again, kRangesHelp), nullptr)
        << "the compatibility mode offers every link parameter";
    ZeAudioPlugin::s_automationCompatibility = false;
}

TEST(ZeLFOEditorTest, AssignableShapeBoxMakesOrDropsTheShapeSettingsAsHostParameters)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    const char* const help = "<name>Assignable advanced shape parameters</name>";
    ZeCheckBox* box = graphstest::FindByHelp<ZeCheckBox>(editor, help);
    ASSERT_NE(box, nullptr);
    ZeShapeParameters& shape = rig.LFO(0).GetShapeParameters();
    ASSERT_TRUE(box->IsChecked()) << "assignable by default";
    ASSERT_TRUE(shape.HasBlock());
    const int32_t with = rig.plugin->GetParameterCount();
    box->Toggle();
    EXPECT_FALSE(rig.LFO(0).GetGenerator().Assignable);
    EXPECT_FALSE(shape.HasBlock()) << "the plug-in was reset without the shape's block";
    EXPECT_EQ(rig.plugin->GetParameterCount(), with - shape.GetBlockParameterCount());
    box = graphstest::FindByHelp<ZeCheckBox>(editor, help);
    ASSERT_NE(box, nullptr);
    box->Toggle();
    EXPECT_TRUE(rig.LFO(0).GetGenerator().Assignable);
    EXPECT_TRUE(shape.HasBlock());
    EXPECT_EQ(rig.plugin->GetParameterCount(), with) << "the host list has the block again";
}

TEST(ZeLFOEditorTest, NoTargetsThenAddingSelectsTheLastInserted)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    EXPECT_FALSE(editor.settingsPanel->flags.enabled);
    EXPECT_EQ(editor.parameterButton->GetContentHandle()->GetText(), ZeString());
    editor.AddTargets({rig.Extra(0)});
    EXPECT_TRUE(editor.settingsPanel->flags.enabled);
    EXPECT_EQ(editor.GetSelectedTarget(), 0);
    EXPECT_NE(editor.parameterButton->GetContentHandle()->GetText(), ZeString());
    // Several at once go after the selected target in the selector's order.
    editor.AddTargets({rig.Extra(1), rig.Extra(2), rig.Extra(3)});
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Extra(0), rig.Extra(1), rig.Extra(2), rig.Extra(3)}));
    EXPECT_EQ(editor.GetSelectedTarget(), 3);
    EXPECT_EQ(editor.parameterList->GetSelection(), 3);
    editor.AddTargets({});
    EXPECT_EQ(rig.LFO(0).GetLinkCount(), 4) << "an empty choice adds nothing";
}

TEST(ZeLFOEditorTest, AddingStopsAtTheLinkBoundWithAnError)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    ZeTestMessageBoxes::Take();
    editor.AddTargets(std::vector<int32_t>(ZeAudioPlugin::kMaxParameterLinks - 2, rig.Extra(0)));
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
    // Five chosen with room for two: the first two go in, and a box says how many were asked.
    editor.AddTargets({rig.Extra(1), rig.Extra(2), rig.Extra(3), rig.Extra(1), rig.Extra(2)});
    EXPECT_EQ(rig.LFO(0).GetLinkCount(), ZeAudioPlugin::kMaxParameterLinks);
    EXPECT_EQ(rig.LFO(0).GetLink(ZeAudioPlugin::kMaxParameterLinks - 1)->GetTargetIndex(), rig.Extra(2));
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "A list of parameter links holds 1027 links; at most 1024 are allowed.");
    editor.AddTargets({rig.Extra(3)});
    EXPECT_EQ(rig.LFO(0).GetLinkCount(), ZeAudioPlugin::kMaxParameterLinks);
    EXPECT_EQ(ZeTestMessageBoxes::Take().size(), 1u);
}

TEST(ZeLFOEditorTest, RangeControlsFollowTheTarget)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    editor.AddTargets({rig.Extra(0), rig.Extra(1)});
    struct Case
    {
        int32_t target;
        int32_t rangeMode;
        bool useFirst;
        bool switcher, value, max, depth, useFirstBox;
    } cases[] = {
        {0, 4, false, true, true, true, false, false}, // Interval: Max on, Depth off; first: no UseFirstRange
        {0, 0, false, true, true, false, true, false}, // the other modes the opposite
        {1, 2, false, true, true, false, true, true},
        {1, 4, true, false, false, false, false, true}, // the first target's range: all off
        {0, 4, true, true, true, true, false, false},   // the first target ignores the flag
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.target << " " << c.rangeMode << " " << c.useFirst);
        rig.LFO(0).GetLink(c.target)->m_rangeMode = c.rangeMode;
        rig.LFO(0).GetLink(c.target)->m_useFirstRange = c.useFirst;
        editor.parameterList->SelectIndex(c.target, true);
        ZeGlobalEventQueue().Run();
        editor.UpdateParameterList(false);
        EXPECT_EQ(editor.GetSelectedTarget(), c.target);
        EXPECT_EQ(editor.rangeModeSwitcher->flags.enabled, c.switcher);
        EXPECT_EQ(editor.knobs[0]->flags.enabled, c.value);
        EXPECT_EQ(editor.knobs[1]->flags.enabled, c.max);
        EXPECT_EQ(editor.knobs[2]->flags.enabled, c.depth);
        EXPECT_EQ(editor.useFirstRangeBox->flags.enabled, c.useFirstBox);
    }
}

TEST(ZeLFOEditorTest, DeleteMoveRenameAndChoose)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    editor.AddTargets({rig.Extra(0), rig.Extra(1), rig.Extra(2)});
    editor.MoveTarget(1);
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Extra(0), rig.Extra(1), rig.Extra(2)})) << "already last";
    editor.MoveTarget(-1);
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Extra(0), rig.Extra(2), rig.Extra(1)}));
    EXPECT_EQ(editor.GetSelectedTarget(), 1);
    editor.RenameTarget(ZeString("Cutoff"));
    EXPECT_EQ(rig.LFO(0).GetLink(1)->GetName(), ZeString("Cutoff"));
    EXPECT_EQ(editor.parameterList->GetItem(1)->GetContent().GetText(), ZeString("Cutoff"));
    editor.ChooseTarget(-1);
    EXPECT_EQ(rig.LFO(0).GetLink(1)->GetTargetIndex(), rig.Extra(2)) << "a cancelled choice";
    editor.ChooseTarget(rig.Gain());
    EXPECT_EQ(rig.LFO(0).GetLink(1)->GetTargetIndex(), rig.Gain());

    // Deleting a target of an enabled modulator puts its host value back; of a disabled one not.
    for (bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled);
        rig.plugin->SetParameterValue(rig.Extra(0), 0.25);
        rig.LFO(0).RememberOriginalValues();
        rig.plugin->SetParameterValue(rig.Extra(0), 0.75);
        rig.LFO(0).Enabled.SetOn(enabled);
        editor.parameterList->SelectIndex(0, true);
        ZeGlobalEventQueue().Run();
        editor.DeleteTarget();
        EXPECT_NEAR(rig.plugin->extras[0]->GetNormalisedValue(), enabled ? 0.25 : 0.75, 1e-9);
        editor.AddTargets({rig.Extra(0)});
        editor.MoveTarget(-1);
        editor.MoveTarget(-1);
        ASSERT_EQ(rig.LFO(0).GetLink(0)->GetTargetIndex(), rig.Extra(0));
    }
}

// Adding, deleting and moving targets change what the modulator's host faces of the first targets
// hold (host parameters in the older automation layout): the host hears the faces that changed.
TEST(ZeLFOEditorTest, AddDeleteAndMoveTellTheHostWhatChanged)
{
    LFORig rig;
    rig.plugin->SetAutomationCompatibilityV10(true);
    rig.plugin->SetParameterLayoutVersion(119999);
    ZeAudioPlugin::Reset(*rig.plugin, true);
    ASSERT_NE(rig.LFO(0).GetLinkParameters(), nullptr);
    ZeLFOEditor& editor = rig.Show(0);
    editor.AddTargets({rig.Extra(0)});
    rig.LFO(0).GetLink(0)->m_value.SetValue(0.25);
    const int32_t firstValue = rig.plugin->FindParameterObject(&(*rig.LFO(0).GetLinkParameters())[0].parameters[0]);
    ASSERT_GE(firstValue, 0);
    ASSERT_LT(firstValue, rig.plugin->GetParameterCount());
    ZeAudioPluginInterface::SendAllAutomation(*rig.plugin, false);
    const auto heard = [&](const std::function<void()>& action)
    {
        rig.host.adapter.log.clear();
        action();
        const std::vector<std::string>& log = rig.host.adapter.log;
        return std::find(log.begin(), log.end(), "automate " + std::to_string(firstValue)) != log.end();
    };
    editor.AddTargets({rig.Extra(1)});
    EXPECT_TRUE(heard([&]() { editor.MoveTarget(-1); })) << "moved";
    EXPECT_FALSE(heard([&]() { editor.MoveTarget(-1); })) << "a move that goes nowhere";
    EXPECT_TRUE(heard([&]() { editor.DeleteTarget(); })) << "deleted";
    // A new first target takes the first face over.
    rig.LFO(0).GetLink(0)->m_value.SetValue(0.75);
    ZeAudioPluginInterface::SendAllAutomation(*rig.plugin, false);
    EXPECT_TRUE(heard([&]() { editor.DeleteTarget(); })) << "the last deleted";
}

TEST(ZeLFOEditorTest, ShiftRandomRestoresOnce)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    editor.AddTargets({rig.Gain()});
    rig.LFO(0).Frequency.SetValue(2.0);
    editor.Randomize(true);
    EXPECT_DOUBLE_EQ(rig.LFO(0).Frequency.GetValue(), 2.0) << "nothing kept yet";
    editor.Randomize(false);
    rig.LFO(0).Frequency.SetValue(5.0);
    editor.Randomize(true);
    EXPECT_DOUBLE_EQ(rig.LFO(0).Frequency.GetValue(), 2.0);
    rig.LFO(0).Frequency.SetValue(7.0);
    editor.Randomize(true);
    EXPECT_DOUBLE_EQ(rig.LFO(0).Frequency.GetValue(), 7.0) << "only once";
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Gain()})) << "the targets never change";
}

TEST(ZeLFOEditorTest, TheModulatorButtonOpensTheWindowAndItsPicture)
{
    LFORig rig;
    std::unique_ptr<ZeControl> window = rig.scope.MakeWindow("Editor");
    graphstest::ShowHeadless(rig.scope, *window);
    ZeModulatorsPanel panel(window.get(), *rig.plugin, *rig.plugin->GetModulatorBank(), true, 2);
    panel.buttons[0]->clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    ASSERT_NE(ZeLFOEditor::Find(&rig.LFO(0)), nullptr);
    // The button toggles the window: a second click closes it, a third opens it again.
    panel.buttons[0]->clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(ZeLFOEditor::Find(&rig.LFO(0)), nullptr);
    panel.buttons[0]->clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    ZeLFOEditor* editor = ZeLFOEditor::Find(&rig.LFO(0));
    ASSERT_NE(editor, nullptr);
    editor->AddTargets({rig.Gain()});
    rig.LFO(0).Enabled.SetOn(true);
    // The picture of a window made for the test system's style.
    delete editor;
    editor = new ZeLFOEditor(0, rig.LFO(0), 0);
    graphstest::ShowHeadless(rig.scope, *editor);
    editor->Invalidate();
    rig.scope.system.Frame(editor);
    ZeBitmap shot = *rig.scope.system.GetBackBuffer(editor);
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("ModulatorEditorNormal.png")));
    EXPECT_EQ(editor->parameterList->GetCount(), 1);
}

TEST(ZeLFOEditorTest, TheParameterMenuOpensAndAssignsModulators)
{
    LFORig rig;
    // Installing the program's kit again changes nothing.
    ZeEditorKit::Install(ZeEditorKit::GetInstalled());
    const ZePluginEditorKit& kit = ZePluginEditorKit::Get();
    ASSERT_NE(dynamic_cast<const ZeModulationEditorKit*>(&kit), nullptr);
    rig.LFO(1).AddLink(rig.Extra(0));
    rig.LFO(1).AddLink(rig.Extra(1));
    kit.OnModulationMenuAction(*rig.plugin, ZePluginEditorKit::ModulationAction::ModulatorSettings, rig.Extra(1), 1, 1);
    ZeLFOEditor* editor = ZeLFOEditor::Find(&rig.LFO(1));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetSelectedTarget(), 1);
    // Assigning links the parameter (once), switches the modulator on and shows the target in the
    // modulator's window.
    rig.LFO(0).Enabled.SetOn(false);
    for (int32_t round = 0; round < 2; ++round)
        kit.OnModulationMenuAction(*rig.plugin, ZePluginEditorKit::ModulationAction::AssignModulator, rig.Gain(), 0,
                                   -1);
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Gain()}));
    EXPECT_TRUE(rig.LFO(0).Enabled.IsOn());
    ASSERT_NE(ZeLFOEditor::Find(&rig.LFO(0)), nullptr);
    EXPECT_EQ(ZeLFOEditor::Find(&rig.LFO(0))->parameterList->GetCount(), 1);
    // The multiparameters' actions still pass, and an action nobody takes ends.
    kit.OnModulationMenuAction(*rig.plugin, ZePluginEditorKit::ModulationAction::AssignMultiParameter, rig.Gain(), 7,
                               -1);
}

TEST(ZeLFOEditorTest, SetFrequencyNeedsARunModulator)
{
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    ASSERT_NE(editor.FindControl(ZeString("SetFrequency")), nullptr);
    rig.LFO(0).Frequency.SetValue(3.0);
    rig.LFO(0).SetIncrement(0.0);
    editor.SetFrequency();
    EXPECT_DOUBLE_EQ(rig.LFO(0).Frequency.GetValue(), 3.0);
    std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please run the modulator first.");
    // One cycle every 24000 samples at 48 kHz is 2 Hz; a speed beyond the range is clamped.
    rig.LFO(0).SetIncrement(1.0 / 24000.0);
    editor.SetFrequency();
    EXPECT_NEAR(rig.LFO(0).Frequency.GetValue(), 2.0, 1e-9);
    rig.LFO(0).SetIncrement(0.5);
    editor.SetFrequency();
    EXPECT_DOUBLE_EQ(rig.LFO(0).Frequency.GetValue(), rig.LFO(0).Frequency.GetMaximum());
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
}

// The choice switchers of the pages take typed names by their settings' name lists: any case, and
// a name outside the list (or nothing) gives the list's fallback.
TEST(ZeLFOEditorTest, ChoiceSwitchersTakeTypedNamesThroughTheirNameLists)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    ZeLFOEditor& editor = rig.Show(0);
    struct Case
    {
        const char* name;
        int32_t page;
        const char* id;
        int32_t* field;
        const char* text;
        int32_t expected;
    } cases[] = {
        {"follower curve", 1, "Mode", &lfo.m_follower.FollowerMode, "logarithmic", 2},
        {"follower curve unknown", 1, "Mode", &lfo.m_follower.FollowerMode, "Cubic", 0},
        {"envelope trigger", 2, "Mode", &lfo.m_envelope.AudioTrigger, "MIDI", 0},
        {"note-on action", 2, "ActionOn", &lfo.m_envelope.ActionOn, "START LEGATO", 3},
        {"note-off action whole name", 2, "ActionOff", &lfo.m_envelope.ActionOff, "Stop", 5},
        {"note-off action unknown", 2, "ActionOff", &lfo.m_envelope.ActionOff, "Halt", 0},
        {"random mode", 3, "Mode", &lfo.m_random.Mode, "Change on MIDI note", 2},
        {"random mode empty", 3, "Mode", &lfo.m_random.Mode, "", 0},
        {"transient mode", 1, "TransientMode", &lfo.TransientMode, "Basic (attack only)", 3},
        {"release mode", 1, "ReleaseTimeMode", &lfo.m_follower.ReleaseTimeMode, "opto", 5},
        {"release mode unknown", 1, "ReleaseTimeMode", &lfo.m_follower.ReleaseTimeMode, "2", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* control = dynamic_cast<ZeValueControl*>(
            editor.pages[static_cast<size_t>(c.page)]->FindControl(ZeString::FromUTF8(c.id)));
        ASSERT_NE(control, nullptr);
        ZeValueBinding* binding = control->GetBinding(false);
        ASSERT_NE(binding, nullptr);
        *c.field = 1;
        binding->SetText(ZeString::FromUTF8(c.text));
        EXPECT_EQ(*c.field, c.expected);
    }
}

TEST(ZeLFOEditorTest, DetectorPagesHaveTheirSettingsProjectionAndMeters)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    ASSERT_EQ(editor.pages.size(), 5u);
    // Follower (1) and envelope (2): the detector's modes; random (3): projection only.
    for (int32_t page : {1, 2})
        for (const char* id : {"TransientMode", "ReleaseTimeMode", "Project"})
            EXPECT_NE(editor.pages[static_cast<size_t>(page)]->FindControl(ZeString::FromUTF8(id)), nullptr)
                << page << " " << id;
    EXPECT_EQ(editor.pages[3]->FindControl(ZeString("TransientMode")), nullptr);
    ASSERT_EQ(editor.projectionPanels.size(), 3u);
    for (ZePanel* panel : editor.projectionPanels)
    {
        EXPECT_TRUE(panel->IsCollapsed());
        ASSERT_EQ(panel->captionButtons.Count(), 1);
        EXPECT_EQ(panel->captionButtons[0]->id, ZeString("Enable"));
    }
    // The "Enable" caption button is the kind's projection switch.
    ZeCaptionButton& enable = *editor.projectionPanels[0]->captionButtons[0];
    EXPECT_FALSE(enable.IsSwitched());
    rig.LFO(0).m_follower.Project = true;
    EXPECT_TRUE(enable.IsSwitched());
    // The gain plug-in has an input: the follower's "Level" and the envelope's "Analyzer" meters.
    EXPECT_NE(editor.pages[1]->FindControl(ZeString("Meters")), nullptr);
    EXPECT_NE(editor.pages[2]->FindControl(ZeString("Meters")), nullptr);
    EXPECT_TRUE(editor.GetMeters(0).IsBuilt());
    EXPECT_TRUE(editor.GetMeters(1).IsBuilt());
    EXPECT_EQ(rig.LFO(0).GetMeterFeed(0).GetDisplay(), &editor.GetMeters(0)) << "the modulator feeds the page's meters";
    EXPECT_EQ(rig.LFO(0).GetMeterFeed(1).GetDisplay(), &editor.GetMeters(1));
    // The release mode reaches the detector of the page's kind.
    auto* release = static_cast<ZeSwitcher*>(editor.pages[2]->FindControl(ZeString("ReleaseTimeMode")));
    ASSERT_NE(release, nullptr);
    release->GetBinding(false)->SetNormalized(1.0);
    EXPECT_EQ(rig.LFO(0).m_envelope.ReleaseTimeMode, 5);
    EXPECT_EQ(rig.LFO(0).m_follower.ReleaseTimeMode, 0);
}

TEST(ZeLFOEditorTest, LevelLinesEditTheirParametersAndTheMetersAreFedWithoutAllocating)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    lfo.Mode = 1; // the follower
    lfo.Enabled.SetOn(true);
    lfo.AddLink(rig.Gain());
    ZeLFOEditor& editor = rig.Show(0);
    editor.SelectModeTab();
    ZeLFOMeters& meters = editor.GetMeters(0);
    ASSERT_TRUE(meters.IsBuilt());
    EXPECT_EQ(meters.markers[0].name, ZeString("Level Min"));
    EXPECT_EQ(meters.markers[1].name, ZeString("Level Max"));
    // A drag writes the parameter's value and announces it as the parameter's change.
    int32_t changes = 0;
    ZeEventReceiver receiver;
    lfo.m_follower.LevelMax.OnEdited.AddHandler(&receiver, [&changes](ZeParameterEventArgs&) { ++changes; });
    *meters.markers[1].value = -12.0;
    ZeValueGraph* sender = &meters.markers[1];
    meters.markers[1].ChangedEvent.ExecuteImmediately(sender);
    EXPECT_DOUBLE_EQ(lfo.m_follower.LevelMax.GetValue(), -12.0);
    EXPECT_EQ(changes, 1);
    // A tone through the plug-in feeds the meters on the audio thread, allocating nothing.
    for (auto& channel : rig.host.inputs)
    {
        channel.assign(256, 0.0f);
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    }
    rig.host.Process(256);
    {
        const ZeAllocationCount count;
        for (int32_t block = 0; block < 8; ++block)
            rig.host.Process(256);
        EXPECT_EQ(count.Count(), 0);
    }
    meters.UpdateDisplay();
    // ResetDisplays starts what the meters show again: the traces' histories restart at their start.
    ASSERT_NE(meters.level.source, nullptr);
    EXPECT_GT(meters.level.source->own.historyPosition, 0) << "the blocks wrote the level's trace";
    lfo.ResetDisplays();
    EXPECT_EQ(meters.level.source->own.historyPosition, 0);
    // Closing the window takes the panel down; the modulator keeps its meters' feed, which feeds
    // nothing now.
    ZeLFOEditor::CloseAll(rig.plugin);
    EXPECT_EQ(lfo.GetMeterFeed(0).GetDisplay(), nullptr);
    lfo.ResetDisplays(); // nothing shown: nothing to reset
    rig.host.Process(256);
}

// The follower's and the envelope's meters keep their panel settings in "Meters2" (of "Envelope" and
// of "AudioEnvelope"): a loaded value reaches the panel the page builds, a change on the shown panel
// is saved, and so is it after the window closed; a state without the child loads the defaults.
TEST(ZeLFOEditorTest, TheMetersSettingsAreStoredInMeters2WhetherThePanelIsShownOrNot)
{
    const struct Case
    {
        int32_t kind;
        const char* parent;
    } cases[] = {{1, "Envelope"}, {2, "AudioEnvelope"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parent);
        LFORig rig;
        ZeLFO& lfo = rig.LFO(0);
        lfo.Mode = c.kind;
        const auto save = [&lfo](ZeXMLElement& root)
        {
            ZeStoreContext context{ZeStoreContext::kSaving, &root};
            lfo.Store(context);
        };
        const auto load = [&lfo](ZeXMLElement& root)
        {
            ZeStoreContext context{0, &root};
            lfo.Store(context);
        };
        const auto stored = [&c](ZeXMLElement& root)
        {
            ZeXMLElement* parent = root.FindSubItem(ZeString::FromUTF8(c.parent));
            return parent != nullptr ? parent->FindSubItem(ZeString("Meters2")) : nullptr;
        };
        ZeXMLElement root(ZeString("LFO0"));
        save(root);
        ASSERT_NE(stored(root), nullptr);
        stored(root)->SetAttribute(ZeHashedString("SecondsPerPixel"), ZeVariant(0.05));
        load(root);

        ZeLFOEditor& editor = rig.Show(0);
        editor.SelectModeTab();
        const int32_t page = c.kind == 1 ? 0 : 1;
        ZeLFOMeters& meters = editor.GetMeters(page);
        ASSERT_TRUE(meters.IsBuilt());
        EXPECT_DOUBLE_EQ(meters.GetMeters()->secondsPerPixel, 0.05) << "the loaded value reached the panel";
        meters.GetMeters()->secondsPerPixel = 0.02;
        ZeXMLElement shown(ZeString("LFO0"));
        save(shown);
        ASSERT_NE(stored(shown), nullptr);
        EXPECT_DOUBLE_EQ(stored(shown)->GetAttributeString(ZeHashedString("SecondsPerPixel"), ZeString()).ToDouble(),
                         0.02);

        ZeLFOEditor::CloseAll(rig.plugin);
        ZeXMLElement closed(ZeString("LFO0"));
        save(closed);
        ASSERT_NE(stored(closed), nullptr);
        EXPECT_DOUBLE_EQ(stored(closed)->GetAttributeString(ZeHashedString("SecondsPerPixel"), ZeString()).ToDouble(),
                         0.02)
            << "kept after the panel went";

        // Without the child the next panel starts from the defaults.
        stored(closed)->GetParent()->RemoveSubItems(ZeString("Meters2"));
        load(closed);
        ZeLFOEditor& again = rig.Show(0);
        again.SelectModeTab();
        ASSERT_TRUE(again.GetMeters(page).IsBuilt());
        EXPECT_DOUBLE_EQ(again.GetMeters(page).GetMeters()->secondsPerPixel, 0.005);
    }
}

// The shown meters follow the plug-in's sample rate and start over with it; ResetDisplays clears
// both pages' meters.
TEST(ZeLFOEditorTest, TheMetersFollowTheSampleRateAndStartOverOnReset)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    lfo.Mode = 1;
    lfo.Enabled.SetOn(true);
    lfo.AddLink(rig.Gain());
    ZeLFOEditor& editor = rig.Show(0);
    editor.SelectModeTab();
    ZeLFOMeters& follower = editor.GetMeters(0);
    ZeLFOMeters& envelope = editor.GetMeters(1);
    ASSERT_TRUE(follower.IsBuilt());
    ASSERT_TRUE(envelope.IsBuilt());
    EXPECT_EQ(follower.GetMeters()->sampleRate, 48000.0);
    for (auto& channel : rig.host.inputs)
        channel.assign(256, 0.5f);
    rig.plugin->ProcessUpdate(); // the follower's detector for the kind
    for (int32_t block = 0; block < 8; ++block)
        rig.host.Process(256);
    ASSERT_NE(follower.level.source, nullptr);
    EXPECT_GT(follower.level.source->GetLevel(), 0.0);
    lfo.ResetDisplays();
    EXPECT_EQ(follower.level.source->GetLevel(), 0.0);
    for (int32_t block = 0; block < 8; ++block)
        rig.host.Process(256);
    EXPECT_GT(follower.level.source->GetLevel(), 0.0);
    ASSERT_TRUE(rig.host.adapter.SetSampleRate(96000.0));
    rig.plugin->Setup();
    EXPECT_EQ(follower.GetMeters()->sampleRate, 96000.0);
    EXPECT_EQ(envelope.GetMeters()->sampleRate, 96000.0);
    EXPECT_EQ(follower.level.source->GetLevel(), 0.0) << "a new rate starts the meters over";
}

// Grabbing a control of a modulated parameter holds its modulators still until it is let go; the
// release makes the value it left the link's "Value". A press on a parameter no link targets leaves
// the modulators running.
TEST(ZeLFOEditorTest, GrabbingAModulatedParametersKnobHoldsItsModulatorsUntilReleased)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    lfo.Enabled.SetOn(true);
    ZeParameterLink* link = lfo.AddLink(rig.Gain());
    std::unique_ptr<ZeControl> window = rig.scope.MakeWindow("Editor");
    double value = 0.5;
    ZeKnob* knobs[2] = {};
    ZeValueParameter* parameters[2] = {&rig.plugin->gain, rig.plugin->extras[0]};
    ZeEventReceiver editor;
    auto* column = new ZeSideLayout(window.get(), 0);
    for (int32_t i = 0; i < 2; ++i)
    {
        knobs[i] = new ZeKnob(window.get(), ZeString::FromInteger(i),
                              new ZeValueBindingDouble(ZeValueRef<double>(&value), 0.0, 1.0, 0.5), true);
        knobs[i]->SetFixedSize(ZeSize{48, 48});
        column->AddControl(knobs[i]);
        ZeValueParameter* parameter = parameters[i];
        ZeParameterControls::ConnectControl(*parameter, knobs[i]);
        knobs[i]->MessageEvent.AddHandler(&editor, [parameter](ZeControlEventArgs& args)
                                          { ZeParameterControls::ForwardToSixthEvent(*parameter, args); });
    }
    rig.scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(rig.scope.system, *window);
    const auto centre = [](ZeKnob& knob) { return ZePoint{knob.windowPosition.x + 24, knob.windowPosition.y + 24}; };

    rig.scope.system.PostMouse(window.get(), 0x0201, centre(*knobs[1])); // another parameter
    rig.scope.system.ProcessMessages();
    EXPECT_FALSE(lfo.IsEditingSuspended());
    rig.scope.system.PostMouse(window.get(), 0x0202, centre(*knobs[1]));
    rig.scope.system.ProcessMessages();

    rig.scope.system.PostMouse(window.get(), 0x0201, centre(*knobs[0]));
    rig.scope.system.ProcessMessages();
    EXPECT_TRUE(lfo.IsEditingSuspended()) << "the press on the target holds the modulator";
    EXPECT_FALSE(lfo.IsRunnable());
    rig.plugin->gain.SetNormalizedValue(0.3);
    rig.scope.system.PostMouse(window.get(), 0x0202, centre(*knobs[0]));
    rig.scope.system.ProcessMessages();
    EXPECT_FALSE(lfo.IsEditingSuspended()) << "the release lets it run again";
    EXPECT_NEAR(link->m_value.GetValue(), rig.plugin->gain.GetNormalisedValue(), 1e-12);
}

// The envelope page's level meter shows what the audio trigger detects; while notes trigger the
// envelope nothing is detected and the meter reads 0, the value meter following the envelope.
TEST(ZeLFOEditorTest, WhileNotesTriggerTheEnvelopeItsLevelMeterReadsNothing)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    lfo.Mode = 2;
    lfo.m_envelope.AudioTrigger = 1;
    lfo.m_envelope.Project = false;
    lfo.Enabled.SetOn(true);
    lfo.AddLink(rig.Gain());
    ZeLFOEditor& editor = rig.Show(0);
    editor.SelectModeTab();
    ZeLFOMeters& meters = editor.GetMeters(1);
    ASSERT_TRUE(meters.IsBuilt());
    ASSERT_NE(meters.level.source, nullptr);
    ASSERT_NE(meters.value.source, nullptr);
    // The "Analyzer" panel starts collapsed and its meters are fed only once the user opens it
    // (and the next frame finds them on screen).
    ZeControl* analyzer = editor.pages[2]->FindControl(ZeString("Meters"));
    ASSERT_NE(analyzer, nullptr);
    ASSERT_TRUE(analyzer->IsCollapsed());
    ZeCaptionPanel* caption = ZeCaptionPanel::Find(*analyzer);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->collapseButton, nullptr);
    lfoeditortest::Click(rig.scope, editor,
                         ZePoint{caption->collapseButton->windowPosition.x + caption->collapseButton->size.width / 2,
                                 caption->collapseButton->windowPosition.y + caption->collapseButton->size.height / 2});
    ASSERT_FALSE(analyzer->IsCollapsed());
    meters.UpdateDisplay(); // the editor's frame tick
    // A meter takes a reading once a pixel's worth of samples has come: run two pixels' worth.
    const int32_t pixel = std::max(1, meters.GetMeters()->samplesPerPixel);
    const auto run = [&]
    {
        for (int32_t done = 0; done < 2 * pixel + 256; done += 256)
            rig.host.Process(256);
    };
    for (auto& channel : rig.host.inputs)
        channel.assign(256, 0.5f);
    rig.plugin->ProcessUpdate(); // the trigger's detector for the kind
    run();
    EXPECT_GT(meters.level.source->GetLevel(), 0.1) << "the audio trigger's detected level";

    // The user picks MIDI as the trigger and plays a note: the input still sounds, but nothing
    // listens to it.
    lfo.m_envelope.AudioTrigger = 0;
    const uint8_t noteOn[4] = {0x90, 60, 100, 0};
    rig.plugin->ScheduleMIDIEvent(0, noteOn);
    run();
    EXPECT_EQ(meters.level.source->GetLevel(), 0.0);
    EXPECT_GT(meters.value.source->GetLevel(), 0.75) << "the attacked envelope";
    // The value's trace lies where the value does on the graph's percent axis (not on a decibel
    // scale as the level's).
    const std::vector<float>& cells = meters.value.source->own.history;
    ASSERT_FALSE(cells.empty());
    const size_t last = (size_t(meters.value.source->own.historyPosition) + cells.size() - 1) % cells.size();
    EXPECT_NEAR(cells[last], meters.value.source->GetLevel(), 1e-6);
    const uint8_t noteOff[4] = {0x80, 60, 0, 0};
    rig.plugin->ScheduleMIDIEvent(0, noteOff);
    run();
    EXPECT_EQ(meters.level.source->GetLevel(), 0.0);

    // Back on the audio trigger the meter reads the input again.
    lfo.m_envelope.AudioTrigger = 1;
    run();
    EXPECT_GT(meters.level.source->GetLevel(), 0.1);
}

TEST(ZeLFOEditorTest, FollowerPagePicture)
{
    LFORig rig;
    rig.LFO(0).Mode = 1;
    auto* editor = new ZeLFOEditor(0, rig.LFO(0), 0);
    graphstest::ShowHeadless(rig.scope, *editor);
    editor->SelectModeTab();
    editor->Invalidate();
    rig.scope.system.Frame(editor);
    ZeBitmap shot = *rig.scope.system.GetBackBuffer(editor);
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("ModulatorEditorFollower.png")));
    EXPECT_GT(shot.GetHeight(), 250);
    delete editor;
}

TEST(ZeLFOEditorTest, TheSignalPagesOfferTheFeedbackInputOnlyWhereThereIsOne)
{
    // A gain that reaches feedback channels, as a modular plug-in's module does.
    class FeedbackGain final : public ZeGainTestPlugin
    {
    public:
        bool HasFeedbackChannels() const noexcept override { return true; }
    };
    for (const bool reaches : {false, true})
    {
        SCOPED_TRACE(reaches ? "with feedback channels" : "without");
        controlstest::StyledScope scope;
        ZeGainTestPlugin* plugin = reaches ? new FeedbackGain() : new ZeGainTestPlugin();
        ZeTestHost host{plugin, 48000.0};
        plugin->CreateModulators(1);
        plugin->Setup();
        ZePluginModulation(*plugin).GetModulator(0)->FeedbackChannel = 3;
        ZeLFOEditor* editor = ZeLFOEditor::Open(*ZePluginModulation(*plugin).GetModulator(0), -1);
        graphstest::ShowHeadless(scope, *editor);
        ASSERT_EQ(editor->pages.size(), 5u);
        for (int32_t m = 0; m < 5; ++m)
        {
            ASSERT_NE(editor->pages[static_cast<size_t>(m)], nullptr) << m;
            auto* channel = dynamic_cast<ZeSwitcher*>(
                editor->pages[static_cast<size_t>(m)]->FindControl(ZeString("FeedbackChannel")));
            const bool signalPage = m == 1 || m == 2 || m == 4;
            EXPECT_EQ(channel != nullptr, reaches && signalPage) << m;
            if (channel != nullptr)
            {
                EXPECT_EQ(channel->GetBinding(false)->GetValueText().ToUTF8(), "3");
            }
        }
        if (reaches)
        {
            // The follower's page with the switcher, for the eye.
            lfoeditortest::ClickTab(scope, *editor, 1);
            EXPECT_EQ(ZePluginModulation(*plugin).GetModulator(0)->Mode, 1);
            editor->Invalidate();
            scope.system.Frame(editor);
            scope.system.GetBackBuffer(editor)->SavePNGFile(
                ZeString::FromUTF8(controlstest::OutputPath("ModulatorEditorFeedback.png")));
        }
        ZeLFOEditor::CloseAll(plugin);
    }
}

// Without an audio input only Normal, Envelope and Random have tabs: a tab stores its own kind,
// and a follower or pitch kind left from elsewhere shows the Normal or the Random page.
TEST(ZeLFOEditorTest, AnInstrumentOffersOnlyTheKindsThatNeedNoInput)
{
    controlstest::StyledScope scope;
    auto* plugin = new ZeSineTestPlugin();
    ZeTestHost host{plugin, 48000.0};
    plugin->CreateModulators(1);
    plugin->Setup();
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    ZeLFOEditor* editor = ZeLFOEditor::Open(lfo, -1);
    graphstest::ShowHeadless(scope, *editor);
    ZeTabSet* tabs = editor->modeTabs;
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabCount(), 3);
    // The listening kinds have no page at all.
    EXPECT_EQ(editor->pages[1], nullptr);
    EXPECT_EQ(editor->pages[4], nullptr);
    EXPECT_EQ(editor->FindControl(ZeString("Follower")), nullptr);
    EXPECT_EQ(editor->FindControl(ZeString("Pitch")), nullptr);
    struct Case
    {
        int32_t tab;
        int32_t kind;
        const char* text;
    } chosen[] = {{1, 2, "Envelope"}, {2, 3, "Random"}, {0, 0, "Normal"}};
    for (const Case& c : chosen)
    {
        SCOPED_TRACE(c.text);
        lfoeditortest::ClickTab(scope, *editor, c.tab);
        EXPECT_EQ(lfo.Mode, c.kind);
        EXPECT_EQ(tabs->GetTab(c.tab)->content.GetText(), ZeString::FromLatin1(c.text));
        EXPECT_TRUE(editor->pages[static_cast<size_t>(c.kind)]->flags.visible);
    }
    for (const int32_t kind : {1, 4})
    {
        SCOPED_TRACE(kind);
        lfo.Mode = kind;
        editor->SelectModeTab();
        EXPECT_EQ(tabs->GetSelection(), kind == 1 ? 0 : 2);
        EXPECT_TRUE(editor->pages[kind == 1 ? 0 : 3]->flags.visible);
    }
    // The envelope page has neither the trigger selector nor the audio detector's panels nor meters;
    // the envelope generator's editor fills the rest of the page.
    ZePanel& envelope = *editor->pages[2];
    for (const char* id : {"Mode", "FeedbackChannel", "Detector", "BandPass", "Meters"})
        EXPECT_EQ(envelope.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_NE(envelope.FindControl(ZeString("MIDI")), nullptr);
    ASSERT_NE(editor->adsrEditor, nullptr);
    EXPECT_EQ(envelope.overlayControl, static_cast<ZeControl*>(editor->adsrEditor));
    EXPECT_TRUE(editor->midiTriggerPanels[0]->flags.enabled);
    ZeLFOEditor::CloseAll(plugin);
}

// Choosing a listening kind on the mode tabs sets up its detectors at once, so that the modulator
// follows the input from the next block, not only after the plug-in is prepared again.
TEST(ZeLFOEditorTest, ChoosingAListeningModeSetsUpItsDetectorsAtOnce)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    ZeLFOEditor& editor = rig.Show(0);
    ASSERT_EQ(lfo.GetDetectors(), nullptr) << "the Normal kind listens to nothing";
    lfoeditortest::ClickTab(rig.scope, editor, 1);
    EXPECT_EQ(lfo.Mode, 1);
    ASSERT_NE(lfo.GetDetectors(), nullptr);
    EXPECT_TRUE(editor.pages[1]->flags.visible);
}

// "Advanced" on a detector page opens the level detector's "Advanced settings" window in place of
// the earlier one; a click in it sets the detector up again, and the equalizer it switches on runs
// on the audio thread without allocating.
TEST(ZeLFOEditorTest, AdvancedOpensTheDetectorWindowWhoseChangesReachTheDetector)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    lfo.Mode = 1; // the follower
    lfo.Enabled.SetOn(true);
    lfo.AddLink(rig.Gain());
    ZeLFOEditor& editor = rig.Show(0);
    editor.SelectModeTab();
    for (int32_t page : {1, 2})
    {
        auto* button =
            dynamic_cast<ZeButton*>(editor.pages[static_cast<size_t>(page)]->FindControl(ZeString("Advanced")));
        ASSERT_NE(button, nullptr) << page;
        EXPECT_EQ(button->GetContentHandle()->GetText(), ZeString("Advanced detector settings"));
    }
    EXPECT_EQ(editor.pages[3]->FindControl(ZeString("Advanced")), nullptr);
    lfo.Mode = 0; // a kind without a level detector: the window still makes one
    ZeLFOEditor::Open(lfo, -1);
    ZeLFOEditor& reopened = *ZeLFOEditor::Find(&lfo);
    graphstest::ShowHeadless(rig.scope, reopened);
    EXPECT_EQ(lfo.GetDetectors(), nullptr);
    reopened.OnAdvancedDetectorSettings();
    ASSERT_NE(lfo.GetDetectors(), nullptr);
    ZeLevelDetectorPanel* first = reopened.GetAdvancedWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, ZeString("AdvancedDetectorSettings"));
    EXPECT_EQ(first->GetCaption(), ZeString("Advanced settings"));
    EXPECT_EQ(first->settings, &lfo.GetDetectors()->GetAdvancedSettings());
    EXPECT_EQ(first->sideChain, &lfo.GetDetectors()->GetFilter());

    // Back on the follower: a second window replaces the first, and its check box reaches the detector.
    lfo.Mode = 1;
    lfo.Prepare();
    reopened.OnAdvancedDetectorSettings();
    ZeLevelDetectorPanel* window = reopened.GetAdvancedWindow();
    ASSERT_NE(window, nullptr);
    window->ShowWindow();
    EXPECT_TRUE(lfo.GetDetectors()->GetLevelDetector().trueRMS);
    auto* box = window->FindControl(ZeString("TrueRMS"));
    ASSERT_NE(box, nullptr);
    rig.scope.system.PostClick(window, graphstest::Centre(*box));
    rig.scope.system.ProcessMessages();
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(lfo.GetDetectors()->GetAdvancedSettings().trueRMS);
    EXPECT_FALSE(lfo.GetDetectors()->GetLevelDetector().trueRMS);
    EXPECT_TRUE(lfo.GetDetectors()->HasLevel());
    rig.scope.system.Frame(window);
    rig.scope.system.GetBackBuffer(window)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("ModulatorAdvancedDetectorSettings.png")));

    // The side chain's equalizer and the psycho-acoustic weighting on: the blocks allocate nothing.
    lfo.GetDetectors()->GetFilter().equalizerEnabled = true;
    lfo.GetDetectors()->GetFilter().psychoAcoustic = true;
    for (auto& channel : rig.host.inputs)
    {
        channel.assign(256, 0.0f);
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    }
    rig.host.Process(256);
    {
        const ZeAllocationCount count;
        for (int32_t block = 0; block < 8; ++block)
            rig.host.Process(256);
        EXPECT_EQ(count.Count(), 0);
    }
    // Closing the editor deletes its window.
    ZeLFOEditor::CloseAll(rig.plugin);
    EXPECT_EQ(ZeLFOEditor::Find(&lfo), nullptr);
}

// The level lines place a level in dB on the graph as (level + 80) x 0.0125, unclamped.
TEST(ZeLFOEditorTest, LevelLinePositions)
{
    ZeLevelMarkerGraph line;
    const double cases[][2] = {{-80.0, 0.0}, {-40.0, 0.5}, {0.0, 1.0}, {6.0, 1.075}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(line.ValueToPosition(c[0]), c[1], 1e-12) << c[0];
        EXPECT_NEAR(line.PositionToValue(c[1]), c[0], 1e-9) << c[1];
    }
}

TEST(ZeLFOEditorTest, DeletingTheSelectedLastTargetSelectsTheNewLastAndLostNamesComeBack)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    editor.AddTargets({rig.Extra(0), rig.Extra(1), rig.Extra(2)});
    ASSERT_EQ(editor.GetSelectedTarget(), 2);
    editor.DeleteTarget();
    EXPECT_EQ(editor.GetSelectedTarget(), 1);
    EXPECT_EQ(editor.parameterList->GetSelection(), 1);

    ZeParameterLink& first = *rig.LFO(0).GetLink(0);
    const ZeString shown = editor.parameterList->GetItem(0)->GetContent().GetText();
    first.SetTargetName(ZeString());
    editor.UpdateParameterList(true);
    EXPECT_EQ(first.GetTargetName(), rig.plugin->GetParameterID(rig.Extra(0)));
    EXPECT_EQ(editor.parameterList->GetItem(0)->GetContent().GetText(), shown);

    editor.DeleteTarget();
    editor.DeleteTarget();
    EXPECT_EQ(editor.GetSelectedTarget(), 0);
    EXPECT_FALSE(editor.settingsPanel->flags.enabled);
    EXPECT_EQ(editor.parameterButton->GetContentHandle()->GetText(), ZeString());
}

TEST(ZeLFOEditorTest, TheTransformationShapeOfTheSelectedTargetReachesItsMapping)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    auto* button = dynamic_cast<ZeButton*>(editor.settingsPanel->FindControl(ZeString("Shape")));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->flags.enabled) << "no target, no shape";
    int32_t shown = 0;
    ZeLFOEditor::ShapeEditorShownHook() = [&shown](ZeControl&) { ++shown; };
    editor.OnTransformationShape();
    EXPECT_EQ(shown, 0) << "nothing opens without a selected target";

    editor.AddTargets({rig.Extra(0), rig.Extra(1)});
    ZeParameterLink& second = *rig.LFO(0).GetLink(1);
    ZeParameterLink& first = *rig.LFO(0).GetLink(0);
    ASSERT_EQ(editor.GetSelectedTarget(), 1);
    EXPECT_TRUE(editor.shapeButton->flags.enabled);
    std::string shownId;
    ZeCaptionButton* enable = nullptr;
    ZeLFOEditor::ShapeEditorShownHook() = [&](ZeControl& window)
    {
        shownId = window.id.ToUTF8();
        enable = static_cast<ZeEnvelopeEditorWindow&>(window).enableButton;
        // A flat shape at 0.25, edited while the window shows, switched on by its "Enable".
        second.m_shape.Reset(0.25, 0.25);
        second.m_shape.AdvanceChangeCounter();
        if (enable != nullptr)
            enable->SetSwitched(true);
        rig.scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(&window), WM_CLOSE);
    };
    editor.OnTransformationShape();
    ZeLFOEditor::ShapeEditorShownHook() = nullptr;
    EXPECT_EQ(shownId, "Modulator_TransformationShape");
    ASSERT_NE(enable, nullptr);
    EXPECT_TRUE(second.m_shapeEnabled);
    // The modulator's mapping of the target now runs through the shape: every input gives 0.25.
    for (double v : {0.0, 0.4, 0.9})
        EXPECT_NEAR(second.Shape(v), 0.25, 1e-6) << v;
    EXPECT_FALSE(first.m_shapeEnabled) << "only the selected target's shape";
    EXPECT_NEAR(first.Shape(0.9), 0.9, 1e-12);
}

TEST(ZeLFOEditorTest, TheEnvelopePageEditsTheModulatorsEnvelopeGenerator)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    ZeControl& page = *editor.pages[2];
    auto* adsr = dynamic_cast<ZeADSREditor*>(page.FindControl(ZeString("Envelope.ADSR")));
    ASSERT_NE(adsr, nullptr);
    EXPECT_EQ(adsr, editor.adsrEditor);
    EXPECT_EQ(adsr->adsr, &rig.LFO(0).m_envelope.adsr);
    // With an audio input it shares what the rows and panels leave with the analyzer below it.
    ZeControl* meters = page.FindControl(ZeString("Meters"));
    ASSERT_NE(meters, nullptr);
    ASSERT_NE(adsr->ownerLayout, nullptr);
    EXPECT_EQ(adsr->ownerLayout, meters->ownerLayout);
    EXPECT_EQ(adsr->GetCaption(), ZeString("ADSR"));
    EXPECT_NE(adsr->captionType, 0) << "its caption strip holds its buttons";
    for (int32_t other : {0, 1, 3, 4})
        EXPECT_EQ(editor.pages[static_cast<size_t>(other)]->FindControl(ZeString("Envelope.ADSR")), nullptr) << other;
    // An edit of its values is the generator's, current at once.
    auto* sustain = dynamic_cast<ZeValueControl*>(adsr->FindControl(ZeString("Sustain")));
    ASSERT_NE(sustain, nullptr);
    sustain->SetNormalizedValue(0.0, false);
    EXPECT_DOUBLE_EQ(rig.LFO(0).m_envelope.adsr.settings.Sustain, 0.0);
    EXPECT_DOUBLE_EQ(rig.LFO(0).m_envelope.adsr.effective.Sustain, 0.0);
}

// With an audio input the tab set "LFOMode" offers the five kinds; a click on a tab makes its kind
// the modulator's and shows its page, and each page carries its help.
TEST(ZeLFOEditorTest, TheModeTabsChooseTheKindAndShowItsPage)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.ShowStyled(0);
    ASSERT_NE(editor.modeTabs, nullptr);
    EXPECT_EQ(editor.modeTabs->id, ZeString("LFOMode"));
    ASSERT_EQ(editor.modeTabs->GetTabCount(), 5);
    EXPECT_EQ(
        editor.modeTabs->help.ToUTF8().rfind("<name>Mode</name> defines the way in which the modulator works.", 0), 0u);
    EXPECT_NE(editor.FindControl(ZeString("LFOModePanel")), nullptr);
    struct Case
    {
        int32_t kind;
        const char* name;
        const char* help;
    } cases[] = {
        {4, "Pitch", "<name>Pitch mode</name> makes the modulator detect the input pitch."},
        {1, "Follower", "<name>Follower mode</name> makes the modulator follow the input signal level."},
        {2, "Envelope",
         "<name>Envelope mode</name> makes the modulator generate arbitrary envelopes from input MIDI "
         "or by analyzing the audio input level."},
        {3, "Random", "<name>Random mode</name> makes the modulator generate a pseudorandom sequence."},
        {0, "Normal",
         "<name>Normal mode</name> makes the modulator work as a traditional low-frequency oscillator "
         "(LFO)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editor.modeTabs->GetTab(c.kind)->content.GetText(), ZeString::FromUTF8(c.name));
        lfoeditortest::ClickTab(rig.scope, editor, c.kind);
        EXPECT_EQ(rig.LFO(0).Mode, c.kind);
        for (int32_t k = 0; k < 5; ++k)
            EXPECT_EQ(editor.pages[static_cast<size_t>(k)]->flags.visible, k == c.kind) << k;
        const std::string help = editor.pages[static_cast<size_t>(c.kind)]->help.ToUTF8();
        EXPECT_EQ(help.rfind(c.help, 0), 0u) << help;
    }
    // A preset that brings another kind shows its tab again.
    rig.LFO(0).Mode = 3;
    editor.Refresh();
    EXPECT_EQ(editor.modeTabs->GetSelection(), 3);
    EXPECT_TRUE(editor.pages[3]->flags.visible);
}

// The Normal page: the shape editor on the modulator's oscillator, the rate panel whose "Sync"
// caption button swaps the "Frequency" and "Sync" panels, and the collapsed MIDI reset.
TEST(ZeLFOEditorTest, TheNormalPageShapeRateAndSync)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    ZeLFOEditor& editor = rig.ShowStyled(0);
    ZePanel& page = *editor.pages[0];
    ASSERT_NE(editor.signalEditor, nullptr);
    EXPECT_EQ(page.FindControl(ZeString("SignalGenerator")), static_cast<ZeControl*>(editor.signalEditor));
    EXPECT_EQ(editor.signalEditor->generator, &lfo.GetGenerator());
    EXPECT_EQ(editor.signalEditor->GetCaption(), ZeString("Modulator shape"));
    EXPECT_EQ(editor.signalEditor->help.ToUTF8().rfind("<name>Signal generator</name> defines the modulation LFO "
                                                       "shape.",
                                                       0),
              0u);
    ZeControl* rate = page.FindControl(ZeString("Rate"));
    ASSERT_NE(rate, nullptr);
    for (const char* id : {"PhaseSyncGroup", "SetFrequency", "Frequency", "Sync", "MIDIResetEditor"})
        EXPECT_NE(page.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_EQ(page.FindControl(ZeString("Arp")), nullptr) << "the gain plug-in has no arpeggiator";
    EXPECT_TRUE(editor.midiResetPanel->IsCollapsed()) << "the MIDI reset is off";
    ASSERT_FALSE(lfo.Sync.IsOn());
    EXPECT_TRUE(editor.frequencyPanel->flags.enabled);
    EXPECT_FALSE(editor.syncPanel->flags.enabled);
    for (const bool on : {true, false})
    {
        SCOPED_TRACE(on);
        ZeControl* sync = lfoeditortest::CaptionButtonOf(*rate, "Sync");
        ASSERT_NE(sync, nullptr);
        lfoeditortest::Click(rig.scope, editor, graphstest::Centre(*sync));
        EXPECT_EQ(lfo.Sync.IsOn(), on);
        EXPECT_EQ(editor.frequencyPanel->flags.enabled, !on);
        EXPECT_EQ(editor.syncPanel->flags.enabled, on);
    }
    editor.Invalidate();
    rig.scope.system.Frame(&editor);
    rig.scope.system.GetBackBuffer(&editor)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("ModulatorEditorNormalPage.png")));
}

// The envelope's trigger selector: "Audio" enables the audio detector's panels and disables the
// "MIDI" panel, "MIDI" the opposite; the projection panel is marked active while it projects.
TEST(ZeLFOEditorTest, TheEnvelopeTriggerSelectorSwitchesItsPanels)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    ZeLFOEditor& editor = rig.ShowStyled(0);
    lfoeditortest::ClickTab(rig.scope, editor, 2);
    ZePanel& page = *editor.pages[2];
    auto* trigger = dynamic_cast<ZeSwitcher*>(page.FindControl(ZeString("Mode")));
    ASSERT_NE(trigger, nullptr);
    ASSERT_EQ(editor.audioTriggerPanels.size(), 2u);
    ASSERT_EQ(editor.midiTriggerPanels.size(), 1u);
    EXPECT_EQ(lfo.m_envelope.AudioTrigger, 1) << "a plug-in with an input triggers by audio";
    EXPECT_TRUE(editor.audioTriggerPanels[0]->flags.enabled);
    EXPECT_FALSE(editor.midiTriggerPanels[0]->flags.enabled);
    ASSERT_NE(trigger->leftButton, nullptr);
    lfoeditortest::Click(rig.scope, editor, graphstest::Centre(*trigger->leftButton));
    EXPECT_EQ(lfo.m_envelope.AudioTrigger, 0);
    for (ZeControl* panel : editor.audioTriggerPanels)
        EXPECT_FALSE(panel->flags.enabled) << panel->id.ToUTF8();
    EXPECT_TRUE(editor.midiTriggerPanels[0]->flags.enabled);
    lfoeditortest::Click(rig.scope, editor, graphstest::Centre(*trigger->rightButton));
    EXPECT_EQ(lfo.m_envelope.AudioTrigger, 1);
    EXPECT_TRUE(editor.audioTriggerPanels[1]->flags.enabled);
    EXPECT_FALSE(editor.midiTriggerPanels[0]->flags.enabled);
    // Projection marked while on (the envelope's panel is the second: the follower's comes first).
    ZePanel* projection = editor.projectionPanels[1];
    ASSERT_TRUE(projection->IsVisibleWithParents(false));
    lfo.m_envelope.Project = false;
    editor.UpdateEnabledStates();
    EXPECT_FALSE(projection->flags.highlighted);
    ZeControl* enable = lfoeditortest::CaptionButtonOf(*projection, "Enable");
    ASSERT_NE(enable, nullptr);
    lfoeditortest::Click(rig.scope, editor, graphstest::Centre(*enable));
    EXPECT_TRUE(lfo.m_envelope.Project);
    EXPECT_TRUE(projection->flags.highlighted);
    rig.scope.system.GetBackBuffer(&editor)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("ModulatorEditorEnvelopePage.png")));
}

// The pitch page's panels and the parameters' help texts of every kind, literal or framework texts.
TEST(ZeLFOEditorTest, ThePitchPageAndTheParametersHelp)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    ZeLFOEditor& editor = rig.ShowStyled(0);
    lfoeditortest::ClickTab(rig.scope, editor, 4);
    ZePanel& page = *editor.pages[4];
    for (const char* id : {"Shift", "Auto-tune", "Detector"})
        EXPECT_NE(page.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    ASSERT_NE(editor.autoTunePanel, nullptr);
    EXPECT_FALSE(editor.autoTunePanel->flags.highlighted);
    ZeControl* enable = lfoeditortest::CaptionButtonOf(*editor.autoTunePanel, "Enable");
    ASSERT_NE(enable, nullptr);
    lfoeditortest::Click(rig.scope, editor, graphstest::Centre(*enable));
    EXPECT_TRUE(lfo.m_pitch.AutoTuneEnable);
    EXPECT_TRUE(editor.autoTunePanel->flags.highlighted);
    rig.scope.system.GetBackBuffer(&editor)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("ModulatorEditorPitchPage.png")));
}

// The detector, band-pass, projection and pitch rows are value buttons beside labels of their own
// (the band-pass ones short), the rest knobs captioned by their names or short labels; the knobs
// whose range is read from its top or its middle start their arc there.
TEST(ZeLFOEditorTest, ValueButtonsAndKnobsCarryTheirLabelsAndOrigins)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    ZeLFOEditor& editor = rig.Show(0);
    struct Case
    {
        int32_t page;
        ZeValueParameter* parameter;
        bool valueButton;
        const char* label;
    } cases[] = {
        {1, &lfo.m_follower.LFOModulation, false, "LFO modulation"},
        {1, &lfo.m_follower.Attack, false, "Attack"},
        {1, &lfo.m_follower.RMSLength, true, "RMS length"},
        {1, &lfo.m_follower.Delay, true, "Delay"},
        {1, &lfo.PitchModulation, true, "Pitch modulation"},
        {1, &lfo.TransientModulation, true, "Transient modulation"},
        {1, &lfo.m_follower.BandpassMin, true, "Min"},
        {1, &lfo.m_follower.BandpassMax, true, "Max"},
        {1, &lfo.m_follower.BandpassQ, true, "Q"},
        {1, &lfo.m_follower.Phase, true, "Phase"},
        {1, &lfo.m_follower.IntervalSize, true, "Interval size"},
        {2, &lfo.m_envelope.LFOModulation, true, "LFO modulation"},
        {2, &lfo.m_envelope.DetectorAttack, false, "Attack"},
        {2, &lfo.m_envelope.DetectorRelease, false, "Release"},
        {2, &lfo.m_envelope.BandpassMax, true, "Max"},
        {2, &lfo.m_envelope.Phase, true, "Phase"},
        {3, &lfo.m_random.Speed, false, "Speed"},
        {3, &lfo.m_random.IntervalSize, true, "Interval size"},
        {4, &lfo.m_pitch.MinRecognized, true, "Min recognized"},
        {4, &lfo.m_pitch.MaxRecognized, true, "Max recognized"},
        {4, &lfo.m_pitch.Stabilization, true, "Stabilization"},
        {4, &lfo.m_pitch.Accuracy, true, "Detection accuracy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ZePanel& page = *editor.pages[static_cast<size_t>(c.page)];
        ZeControl* control = page.FindControl(c.parameter->GetId());
        ASSERT_NE(control, nullptr);
        ZeString caption;
        if (c.valueButton)
        {
            ASSERT_NE(dynamic_cast<ZeValueButton*>(control), nullptr);
            ZeString labelId = c.parameter->GetId();
            labelId.Append(ZeString("Label"));
            auto* label = dynamic_cast<ZeLabel*>(page.FindControl(labelId));
            ASSERT_NE(label, nullptr);
            caption = label->GetContentHandle()->GetText();
        }
        else
        {
            auto* knob = dynamic_cast<ZeKnob*>(control);
            ASSERT_NE(knob, nullptr);
            caption = knob->GetCaptionHandle()->GetText();
        }
        EXPECT_EQ(caption.ToUTF8(), c.label);
    }
    struct Origin
    {
        ZeValueBindingNumeric<double>* binding;
        double position;
    } origins[] = {
        {&lfo.m_follower.LevelMax.GetDoubleBinding(), 1.0},    {&lfo.m_follower.BandpassMax.GetDoubleBinding(), 1.0},
        {&lfo.m_envelope.BandpassMax.GetDoubleBinding(), 1.0}, {&lfo.m_pitch.MaxFrequency.GetDoubleBinding(), 1.0},
        {&lfo.m_pitch.MaxRecognized.GetDoubleBinding(), 1.0},  {&lfo.m_random.Speed.GetDoubleBinding(), 0.5},
        {&lfo.m_follower.LevelMin.GetDoubleBinding(), 0.0},
    };
    for (const Origin& o : origins)
        EXPECT_EQ(o.binding->GetCenterPosition(), o.position);
    for (ZeValueParameter_Int* shift : {&lfo.m_pitch.ShiftOctaves, &lfo.m_pitch.ShiftSemitones})
        EXPECT_EQ(static_cast<ZeValueBindingInt*>(shift->GetBinding())->GetCenterPosition(), 0.5);
    // A second set-up gives the same controls.
    lfo.SetupParameters();
    EXPECT_EQ(lfo.m_follower.BandpassQ.GetCaption().ToUTF8(), "Q");
    EXPECT_EQ(lfo.m_follower.LevelMax.GetDoubleBinding().GetCenterPosition(), 1.0);
}

// Every kind's parameters carry their help: literals, and framework texts by their "D_" keys.
TEST(ZeLFOEditorTest, TheParametersCarryTheirHelp)
{
    // The framework texts need the globals; set up here unless another test left them live.
    const bool ownGlobals = !ZeFrameworkGlobals::IsLive();
    ZeFrameworkGlobals& globals = ZeFrameworkGlobals::Get();
    if (ownGlobals)
        globals.SetUp();
    {
        LFORig rig;
        ZeLFO& lfo = rig.LFO(0);
        struct Case
        {
            ZeParameter* parameter;
            const char* opening;
        } cases[] = {
            {&lfo.m_follower.LFOModulation, "<name>LFO modulation</name> defines the amount of LFO modulation to be "
                                            "applied in addition to the follower."},
            {&lfo.m_follower.LevelMin, "<name>Level min</name> defines the minimum input level"},
            {&lfo.m_follower.Threshold, "<name>Maximize</name> enables threshold-based maximization."},
            {&lfo.m_follower.Attack, "<name>Attack</name>"},
            {&lfo.m_follower.Hold, "<name>Hold</name>"},
            {&lfo.m_follower.RMSLength, "<name>RMS length</name>"},
            {&lfo.m_envelope.Trigger, "<name>Trigger</name> button servers for manual triggering."},
            {&lfo.m_envelope.BandpassMax, "<name>Maximum</name> defines the low-pass filter cut-off frequency.The "
                                          "bandpass is disabled"},
            {&lfo.m_envelope.DetectorRelease, "<name>Release</name>"},
            {&lfo.m_random.Speed, "<name>Speed</name> defines the speed of the random changes"},
            {&lfo.m_pitch.ShiftOctaves, "<name>Octaves</name> shifts the detected pitch"},
            {&lfo.m_pitch.DetectionMode, "<name>Pitch detection mode</name> controls the way the pitch is detected."},
            {&lfo.m_pitch.FFTSize, "<name>FFT size</name> defines the resolution of the pitch detector"},
            {&lfo.PitchModulation, "<name>Pitch modulation</name> lets you employ the pitch detector"},
        };
        for (const Case& c : cases)
        {
            const std::string help = c.parameter->GetHelpText().ToUTF8();
            SCOPED_TRACE(help);
            EXPECT_EQ(help.rfind(c.opening, 0), 0u);
        }
    }
    if (ownGlobals)
        globals.TearDown();
}
// The envelope page's "Trigger" button: a click switches the "Trigger" parameter (with its change
// notification), and a change of the parameter elsewhere shows on the button.
TEST(ZeLFOEditorTest, TheTriggerButtonSwitchesTheTriggerParameter)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    ZeLFOEditor& editor = rig.ShowStyled(0);
    lfoeditortest::ClickTab(rig.scope, editor, 2);
    auto* trigger = dynamic_cast<ZeButton*>(editor.pages[2]->FindControl(ZeString("Trigger")));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->help.ToUTF8().rfind("<name>Trigger</name> button servers for manual triggering.", 0), 0u);
    int32_t notified = 0;
    lfo.m_envelope.Trigger.OnChange.AddHandler(trigger, [&notified](ZeParameterEventArgs&) { ++notified; });
    lfoeditortest::Click(rig.scope, editor, graphstest::Centre(*trigger));
    EXPECT_TRUE(lfo.m_envelope.Trigger.IsOn());
    ZeGlobalEventQueue().Run(); // the change it posted
    EXPECT_GE(notified, 1);
    lfoeditortest::Click(rig.scope, editor, graphstest::Centre(*trigger));
    EXPECT_FALSE(lfo.m_envelope.Trigger.IsOn());
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(trigger->IsSwitched());
    lfo.m_envelope.Trigger.SetOn(true);
    lfo.m_envelope.Trigger.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(trigger->IsSwitched());
}

// The Normal page's MIDI reset panel edits the modulator's reset trigger: its Enable caption
// button switches the reset on and off by clicks, whatever state the panel shows.
TEST(ZeLFOEditorTest, TheMIDIResetPanelSwitchesTheModulatorsReset)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    ZeLFOEditor& editor = rig.ShowStyled(0);
    ASSERT_NE(editor.midiResetPanel, nullptr);
    EXPECT_EQ(&editor.midiResetPanel->trigger, static_cast<ZeMIDIResetTrigger*>(&lfo.MIDIReset));
    EXPECT_EQ(editor.midiResetPanel->help.ToUTF8().rfind("<name>MIDI reset panel</name> configures the MIDI reset "
                                                         "feature, which will reset the oscillator when a MIDI note is "
                                                         "received or its <reference>MIDI reset parameter</reference>",
                                                         0),
              0u);
    ASSERT_FALSE(lfo.MIDIReset.enabled);
    for (const bool on : {true, false, true})
    {
        SCOPED_TRACE(on);
        ZeControl* enable = lfoeditortest::CaptionButtonOf(*editor.midiResetPanel, "Enable");
        ASSERT_NE(enable, nullptr);
        lfoeditortest::Click(rig.scope, editor, graphstest::Centre(*enable));
        EXPECT_EQ(lfo.MIDIReset.enabled, on);
    }
}

// With assignable ranges the Value, Max and Depth knobs listen to their role's host face in all
// eight sets, so that automation of a face repaints them; the subscriptions go with the knobs.
TEST(ZeLFOEditorTest, TheRangeKnobsListenToTheHostFacesOfAllEightSets)
{
    LFORig rig;
    ZeLFOEditor& editor = rig.Show(0);
    ZeCheckBox* box = graphstest::FindByHelp<ZeCheckBox>(editor, kRangesHelp);
    ASSERT_NE(box, nullptr);
    box->Toggle();
    auto* faces = rig.LFO(0).GetLinkParameters();
    ASSERT_NE(faces, nullptr);
    ZeLFOEditor& shown = rig.Show(0);
    shown.AddTargets({rig.Extra(0)});
    std::vector<int32_t> open;
    for (auto& set : *faces)
        for (ZeLinkParameter& face : set.parameters)
            open.push_back(face.OnChange.GetHandlerCount());
    ZeLFOEditor::CloseAll(rig.plugin);
    size_t i = 0;
    for (auto& set : *faces)
        for (ZeLinkParameter& face : set.parameters)
            EXPECT_LT(face.OnChange.GetHandlerCount(), open[i++]) << "a knob listened";
}

// A kind or targets changed elsewhere (a state load, an undo) show at the next frame; a click on a
// tab is not undone by the frame that comes before its posted change.
TEST(ZeLFOEditorTest, ChangesMadeElsewhereShowAtTheNextFrame)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    ZeLFOEditor& editor = rig.ShowStyled(0);
    lfo.Mode = 3;
    editor.FollowModulator();
    EXPECT_EQ(editor.modeTabs->GetSelection(), 3);
    EXPECT_TRUE(editor.pages[3]->flags.visible);
    lfo.AddLink(rig.Extra(0));
    editor.FollowModulator();
    EXPECT_NE(editor.parameterList->GetItem(0), nullptr);
    EXPECT_EQ(editor.parameterList->GetItem(1), nullptr);
    // The tab moved by a click, the kind not yet: the frame leaves the tab alone.
    editor.modeTabs->SetSelection(1, false);
    editor.FollowModulator();
    EXPECT_EQ(editor.modeTabs->GetSelection(), 1);
    lfoeditortest::ClickTab(rig.scope, editor, 2);
    EXPECT_EQ(lfo.Mode, 2);
}

// "Reset on ARP" is offered only by a plug-in with an arpeggiator, and its box writes the flag.
TEST(ZeLFOEditorTest, ResetOnArpComesWithTheArpeggiator)
{
    LFORig rig;
    {
        ZeLFOEditor& editor = rig.ShowStyled(0);
        EXPECT_EQ(editor.pages[0]->FindControl(ZeString("Arp")), nullptr);
        ZeLFOEditor::CloseAll(rig.plugin);
    }
    rig.plugin->CreateArp();
    ASSERT_NE(rig.plugin->GetArp(), nullptr);
    ZeLFOEditor& editor = rig.ShowStyled(0);
    auto* arp = dynamic_cast<ZeCheckBox*>(editor.pages[0]->FindControl(ZeString("Arp")));
    ASSERT_NE(arp, nullptr);
    EXPECT_EQ(arp->help.ToUTF8().rfind("<name>Reset on ARP</name> makes the LFO phase reset every time the ARP", 0),
              0u);
    ASSERT_FALSE(rig.LFO(0).ArpReset);
    lfoeditortest::Click(rig.scope, editor, graphstest::Centre(*arp));
    EXPECT_TRUE(rig.LFO(0).ArpReset);
}

// A refresh (after a preset load or a randomisation) shows the envelope generator as loaded.
TEST(ZeLFOEditorTest, ARefreshShowsTheLoadedEnvelopeGenerator)
{
    LFORig rig;
    ZeLFO& lfo = rig.LFO(0);
    ZeLFOEditor& editor = rig.ShowStyled(0);
    ASSERT_NE(editor.adsrEditor, nullptr);
    ASSERT_FALSE(editor.adsrEditor->customShapeState);
    lfo.m_envelope.adsr.customShape = true;
    editor.Refresh();
    EXPECT_TRUE(editor.adsrEditor->customShapeState);
    EXPECT_TRUE(editor.adsrEditor->customPage->flags.visible);
}

// On a 1280 by 1024 or a 1366 by 768 screen the window is shown whole at its minimal size, whatever
// page its mode shows.
TEST(ZeLFOEditorTest, TheWindowFitsSmallScreensOnEveryPage)
{
    struct Screen
    {
        int32_t width, height;
    };
    for (const Screen screen : {Screen{1280, 1024}, Screen{1366, 768}})
    {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        LFORig rig;
        rig.scope.system.workArea = ZeRect{0, 0, screen.width - 1, screen.height - 1};
        ZeLFOEditor& editor = rig.ShowStyled(0);
        ASSERT_EQ(editor.modeTabs->GetTabCount(), 5) << "Normal, Follower, Envelope, Random, Pitch";
        for (int32_t tab = 0; tab < 5; ++tab)
        {
            SCOPED_TRACE(ZeLFOEditor::kModeNames[tab]);
            lfoeditortest::ClickTab(rig.scope, editor, tab);
            ASSERT_TRUE(editor.pages[static_cast<size_t>(tab)]->flags.visible);
            editor.flags.minimalSizeValid = false;
            editor.LayoutWindow();
            EXPECT_LE(editor.minimalSize.width, screen.width);
            EXPECT_LE(editor.minimalSize.height, screen.height);
        }
    }
}
