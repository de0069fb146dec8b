// Tests of the modulator window: its panels and caption buttons, the target list and the selected
// target's range controls, adding, deleting, moving and renaming targets, Shift + "Random", the
// window opened from the modulators panel, the transformation shape, and the picture of the Normal
// page with a target.
#include "modulation/editors/ZeLFOEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeEvent.h"
#include "drawing/ZeContent.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/envelope/ZeADSREditor.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "graphs/panels/ZeLevelDetectorPanel.h"
#include "gui/ZeCaptionButton.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZeModulatorDetectors.h"
#include "modulation/ZeParameterLink.h"
#include "modulation/editors/ZeLFOMeters.h"
#include "modulation/editors/ZeModulationParts.h"
#include "modulation/editors/ZeModulatorsPanel.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestSupport.h"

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
    ZeAudioPlugin::ZeLFO& LFO(int32_t i) { return *plugin->GetModulator(i); }
    int32_t Extra(int32_t i) { return plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]); }
    int32_t Gain() { return plugin->FindParameterObject(&plugin->gain); }
    std::vector<int32_t> Targets(int32_t m)
    {
        std::vector<int32_t> targets;
        for (int32_t i = 0; i < LFO(m).GetLinkCount(); ++i)
            targets.push_back(LFO(m).GetLink(i)->GetTargetIndex());
        return targets;
    }
    ZeLFOEditor& Show(int32_t m, int32_t target = -1)
    {
        ZeLFOEditor* editor = ZeLFOEditor::Open(LFO(m), target);
        graphstest::ShowHeadless(scope, *editor);
        return *editor;
    }
};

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
    for (const char* id : {"Random", "Presets", "AutomationR", "AutomationW", "Enable"})
        EXPECT_TRUE(lfoeditortest::HasCaptionButton(editor, id)) << id;
    EXPECT_EQ(rig.LFO(1).GetPresets().GetPresetName(), ZeString("ZeModulator"));
    // One page per mode; the modulator's mode shows.
    ASSERT_EQ(editor.pages.size(), 5u);
    EXPECT_TRUE(editor.pages[0]->flags.visible);
    rig.LFO(1).Mode = 3;
    editor.OnModeChanged();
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
    rig.plugin->m_automationCompatibilityV10 = true;
    rig.plugin->m_parameterLayoutVersion = 119999;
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
    ZeInstallModulationParts();
    ZeInstallModulationParts();
    ASSERT_TRUE(ZeAudioPlugin::s_modulationMenuAction);
    rig.LFO(1).AddLink(rig.Extra(0));
    rig.LFO(1).AddLink(rig.Extra(1));
    ZeAudioPlugin::s_modulationMenuAction(*rig.plugin, ZeAudioPlugin::ModulationAction::ModulatorSettings, rig.Extra(1),
                                          1, 1);
    ZeLFOEditor* editor = ZeLFOEditor::Find(&rig.LFO(1));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetSelectedTarget(), 1);
    // Assigning links the parameter (once), switches the modulator on and shows the target in the
    // modulator's window.
    rig.LFO(0).Enabled.SetOn(false);
    for (int32_t round = 0; round < 2; ++round)
        ZeAudioPlugin::s_modulationMenuAction(*rig.plugin, ZeAudioPlugin::ModulationAction::AssignModulator, rig.Gain(),
                                              0, -1);
    EXPECT_EQ(rig.Targets(0), (std::vector<int32_t>{rig.Gain()}));
    EXPECT_TRUE(rig.LFO(0).Enabled.IsOn());
    ASSERT_NE(ZeLFOEditor::Find(&rig.LFO(0)), nullptr);
    EXPECT_EQ(ZeLFOEditor::Find(&rig.LFO(0))->parameterList->GetCount(), 1);
    // The multiparameters' actions still pass, and an action nobody takes ends.
    ZeAudioPlugin::s_modulationMenuAction(*rig.plugin, ZeAudioPlugin::ModulationAction::AssignMultiParameter,
                                          rig.Gain(), 7, -1);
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
    EXPECT_TRUE(rig.LFO(0).GetMeters(0).IsBuilt());
    EXPECT_TRUE(rig.LFO(0).GetMeters(1).IsBuilt());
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
    ZeAudioPlugin::ZeLFO& lfo = rig.LFO(0);
    lfo.Mode = 1; // the follower
    lfo.Enabled.SetOn(true);
    lfo.AddLink(rig.Gain());
    ZeLFOEditor& editor = rig.Show(0);
    editor.SelectModeTab();
    ZeLFOMeters& meters = lfo.GetMeters(0);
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
    // Closing the window takes the panel down; the modulator keeps its meters object.
    ZeLFOEditor::CloseAll(rig.plugin);
    EXPECT_FALSE(meters.IsBuilt());
    rig.host.Process(256);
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
        plugin->GetModulator(0)->FeedbackChannel = 3;
        ZeLFOEditor* editor = ZeLFOEditor::Open(*plugin->GetModulator(0), -1);
        graphstest::ShowHeadless(scope, *editor);
        ASSERT_EQ(editor->pages.size(), 5u);
        for (int32_t m = 0; m < 5; ++m)
        {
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
            plugin->GetModulator(0)->Mode = 1;
            editor->OnModeChanged();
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
    ZeAudioPlugin::ZeLFO& lfo = *plugin->GetModulator(0);
    ZeLFOEditor* editor = ZeLFOEditor::Open(lfo, -1);
    graphstest::ShowHeadless(scope, *editor);
    auto* mode = dynamic_cast<ZeSwitcher*>(editor->modePanel->FindControl(ZeString("Mode")));
    ASSERT_NE(mode, nullptr);
    ZeValueBinding* tabs = mode->GetBinding(false);
    EXPECT_EQ(tabs->GetCount(), 3);
    struct Case
    {
        int32_t tab;
        int32_t kind;
        const char* text;
    } chosen[] = {{0, 0, "Normal"}, {1, 2, "Envelope"}, {2, 3, "Random"}};
    for (const Case& c : chosen)
    {
        SCOPED_TRACE(c.text);
        tabs->SetIndex(c.tab);
        ZeControlEventArgs args{};
        mode->ChangeEvent.ExecuteImmediately(args);
        EXPECT_EQ(lfo.Mode, c.kind);
        EXPECT_EQ(tabs->GetValueText(), ZeString::FromLatin1(c.text));
        EXPECT_TRUE(editor->pages[static_cast<size_t>(c.kind)]->flags.visible);
    }
    for (const int32_t kind : {1, 4})
    {
        SCOPED_TRACE(kind);
        lfo.Mode = kind;
        editor->SelectModeTab();
        EXPECT_EQ(tabs->GetValueText(), ZeString::FromLatin1(kind == 1 ? "Normal" : "Random"));
        EXPECT_TRUE(editor->pages[kind == 1 ? 0 : 3]->flags.visible);
        EXPECT_FALSE(editor->pages[static_cast<size_t>(kind)]->flags.visible);
    }
    ZeLFOEditor::CloseAll(plugin);
}

// Choosing a listening kind on the mode tabs sets up its detectors at once, so that the modulator
// follows the input from the next block, not only after the plug-in is prepared again.
TEST(ZeLFOEditorTest, ChoosingAListeningModeSetsUpItsDetectorsAtOnce)
{
    LFORig rig;
    ZeAudioPlugin::ZeLFO& lfo = rig.LFO(0);
    ZeLFOEditor& editor = rig.Show(0);
    ASSERT_EQ(lfo.GetDetectors(), nullptr) << "the Normal kind listens to nothing";
    auto* mode = dynamic_cast<ZeSwitcher*>(editor.modePanel->FindControl(ZeString("Mode")));
    ASSERT_NE(mode, nullptr);
    lfo.Mode = 1; // the follower, as the tab's binding writes it
    ZeControlEventArgs args{};
    mode->ChangeEvent.ExecuteImmediately(args);
    ASSERT_NE(lfo.GetDetectors(), nullptr);
    EXPECT_TRUE(editor.pages[1]->flags.visible);
}

// "Advanced" on a detector page opens the level detector's "Advanced settings" window in place of
// the earlier one; a click in it sets the detector up again, and the equalizer it switches on runs
// on the audio thread without allocating.
TEST(ZeLFOEditorTest, AdvancedOpensTheDetectorWindowWhoseChangesReachTheDetector)
{
    LFORig rig;
    ZeAudioPlugin::ZeLFO& lfo = rig.LFO(0);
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
    auto* button = dynamic_cast<ZeButton*>(editor.FindControl(ZeString("TransformationShape")));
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
    auto* adsr = dynamic_cast<ZeADSREditor*>(page.FindControl(ZeString("ADSR")));
    ASSERT_NE(adsr, nullptr);
    EXPECT_EQ(adsr->adsr, &rig.LFO(0).m_envelope.adsr);
    EXPECT_EQ(page.overlayControl, adsr) << "it fills what the rows and panels leave";
    EXPECT_EQ(adsr->GetCaption(), ZeString("ADSR"));
    EXPECT_NE(adsr->captionType, 0) << "its caption strip holds its buttons";
    for (int32_t other : {0, 1, 3, 4})
        EXPECT_EQ(editor.pages[static_cast<size_t>(other)]->FindControl(ZeString("ADSR")), nullptr) << other;
    // An edit of its values is the generator's, current at once.
    auto* sustain = dynamic_cast<ZeValueControl*>(adsr->FindControl(ZeString("Sustain")));
    ASSERT_NE(sustain, nullptr);
    sustain->SetNormalizedValue(0.0, false);
    EXPECT_DOUBLE_EQ(rig.LFO(0).m_envelope.adsr.settings.Sustain, 0.0);
    EXPECT_DOUBLE_EQ(rig.LFO(0).m_envelope.adsr.effective.Sustain, 0.0);
}
