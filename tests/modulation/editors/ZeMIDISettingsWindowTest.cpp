// Tests of the MIDI settings window: its pages per plug-in, the initial selection, learning from
// MIDI that reaches the plug-in through the null host (while shown, not while hidden), main
// controller mapping, note learning, the range-mode enabling, moving and resetting rows, the
// Controllers page's picture and the Channels page with its MPE zone.
#include "modulation/editors/ZeMIDISettingsWindow.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckGrid.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeEvent.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "graphs/panels/ZeParameterSelectorWindow.h"
#include "gui/ZeCaptionButton.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/midi/ZeMIDIController.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "plugin/state/ZeDevices.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace midisettingstest
{
/// A gain plug-in with two extra parameters and count controllers and note controllers.
struct Rig
{
    explicit Rig(int32_t count, bool presets = true)
        : plugin(new ZeGainTestPlugin(2))
    {
        plugin->SetSetupMIDIControllerCount(count);
        plugin->SetHasPresets(presets);
        host = std::make_unique<ZeTestHost>(plugin, 48000.0);
        plugin->Setup();
        set = plugin->GetMIDIControllerSet();
    }
    /// A message through the plug-in's MIDI queue, one block, the GUI update and the event queue.
    void Send(uint8_t status, uint8_t data1, uint8_t data2)
    {
        const uint8_t message[4] = {status, data1, data2, 0};
        plugin->ScheduleMIDIEvent(0, message);
        host->Process(64);
        plugin->ProcessUpdate();
        ZeGlobalEventQueue().Run();
    }
    ZeGainTestPlugin* plugin;
    std::unique_ptr<ZeTestHost> host;
    ZeMIDIControllerSet* set = nullptr;
};

std::string Tabs(ZeMIDISettingsWindow& window)
{
    std::string s;
    for (int32_t i = 0; i < window.GetTabSet()->GetTabCount(); ++i)
        s += (i > 0 ? "|" : "") + window.GetTabSet()->GetTab(i)->content.GetText().ToUTF8();
    return s;
}

ZeControl* Detail(ZeMIDISettingsWindow& window, const char* id)
{
    return window.FindControl(ZeString::FromUTF8(id));
}

/// Shows the window on the page of the tab caption and writes its picture to the test output.
void SavePagePicture(controlstest::StyledScope& scope, ZeMIDISettingsWindow& window, const char* tab, const char* name)
{
    ZeTabSet* tabs = window.GetTabSet();
    for (int32_t i = 0; i < tabs->GetTabCount(); ++i)
        if (tabs->GetTab(i)->content.GetText() == ZeString::FromUTF8(tab))
            tabs->SetSelection(i, true);
    graphstest::ShowHeadless(scope, window);
    window.Invalidate();
    scope.system.Frame(&window);
    scope.system.GetBackBuffer(&window)->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath(name)));
}
} // namespace midisettingstest

using namespace midisettingstest;

TEST(ZeMIDISettingsWindowTest, PagesFollowWhatThePluginHas)
{
    controlstest::StyledScope scope;
    Rig with(3);
    ZeMIDISettingsWindow full(with.plugin, -1, false);
    EXPECT_EQ(full.id, ZeString("MIDI_Settings"));
    EXPECT_EQ(Tabs(full), "Controllers|Main controllers|Notes|Preset switch|Channels");
    EXPECT_EQ(full.GetControllerList()->GetItems().GetCount(), 3);
    EXPECT_EQ(full.GetSelectedController(), nullptr) << "nothing selected for -1";

    Rig bare(0, false);
    ZeMIDISettingsWindow channels(bare.plugin, 0, true);
    EXPECT_EQ(Tabs(channels), "Channels");
    EXPECT_EQ(channels.GetControllerList(), nullptr);
}

TEST(ZeMIDISettingsWindowTest, InitialSelectionPicksAControllerOrANoteRow)
{
    controlstest::StyledScope scope;
    Rig rig(4);
    struct Case
    {
        int32_t index;
        bool learn;
        int32_t controllerRow;
        int32_t noteRow;
        int32_t tab;
        bool learning;
    } cases[] = {{1, true, 1, -1, 0, true},   {3, false, 3, -1, 0, false},  {6, true, -1, 2, 2, false},
                 {4, false, -1, 0, 2, false}, {20, true, -1, -1, 2, false}, {-1, true, -1, -1, 0, false}};
    for (const Case& c : cases)
    {
        ZeMIDISettingsWindow window(rig.plugin, c.index, c.learn);
        ZeMIDIController* controller = window.GetSelectedController();
        ZeMIDINoteController* note = window.GetSelectedNoteController();
        EXPECT_EQ(controller, c.controllerRow < 0 ? nullptr : &rig.set->GetController(c.controllerRow)) << c.index;
        EXPECT_EQ(note, c.noteRow < 0 ? nullptr : &rig.set->GetNoteController(c.noteRow)) << c.index;
        EXPECT_EQ(window.GetTabSet()->GetSelection(), c.tab) << c.index;
        EXPECT_EQ(window.controllersLearn, c.learning) << c.index;
    }
}

TEST(ZeMIDISettingsWindowTest, LearnsThePostedSourceOnlyWhileShown)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, true);
    ZeMIDIController& first = rig.set->GetController(0);
    const int32_t before = first.Controller.GetIndex();

    // Hidden: the activity is ignored.
    rig.Send(0xB2, 74, 100);
    EXPECT_EQ(first.Controller.GetIndex(), before);

    graphstest::ShowHeadless(scope, *window);
    ASSERT_TRUE(window->IsShowing());
    rig.Send(0xB2, 74, 100);
    EXPECT_EQ(first.Controller.GetIndex(), 74);
    EXPECT_EQ(first.Channel, 3) << "channel 3 is the value of MIDI channel 2";
    EXPECT_NE(Detail(*window, "Controller"), nullptr);

    // A source the main-controller table holds becomes that main controller.
    rig.plugin->GetMIDIOptions().mainControllerSources[4] = 20;
    rig.Send(0xB0, 20, 5);
    EXPECT_EQ(first.Controller.GetIndex(), ZeMIDISource::kMain1 + 4);
    EXPECT_EQ(first.Channel, 1);

    // Main-controller learning takes the raw source.
    window->controllersLearn = false;
    window->mainLearn[7] = true;
    rig.Send(0xB0, 33, 5);
    EXPECT_EQ(rig.plugin->GetMIDIOptions().mainControllerSources[7], 33);
    EXPECT_EQ(first.Controller.GetIndex(), ZeMIDISource::kMain1 + 4);

    // Learning the preset trigger works whether shown or not.
    window->HideWindow();
    window->triggerLearn = true;
    rig.Send(0xB5, 64, 127);
    EXPECT_EQ(rig.plugin->GetMIDIOptions().previousNextController.controller, 64);
    EXPECT_EQ(rig.plugin->GetMIDIOptions().previousNextController.channel, 6);
    delete window;
    // A closed window no longer listens.
    rig.Send(0xB0, 1, 1);
}

TEST(ZeMIDISettingsWindowTest, NoteLearnTakesChannelAndNote)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 3, false);
    graphstest::ShowHeadless(scope, *window);
    window->notesLearn = true;
    rig.Send(0x90, 61, 100);
    ZeMIDINoteController& second = rig.set->GetNoteController(1);
    EXPECT_EQ(second.Note, 61);
    EXPECT_EQ(second.Channel, 1);
    delete window;
}

TEST(ZeMIDISettingsWindowTest, RangeAndNoteModesEnableTheirControls)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    rig.set->GetController(0).FullRange = 4;
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, false);
    graphstest::ShowHeadless(scope, *window);
    auto enabled = [&](const char* id) { return Detail(*window, id)->flags.enabled; };
    EXPECT_TRUE(enabled("MaxValue"));
    EXPECT_FALSE(enabled("Depth"));
    rig.set->GetController(0).FullRange = 2;
    window->ActualiseControls();
    EXPECT_FALSE(enabled("MaxValue"));
    EXPECT_TRUE(enabled("Depth"));

    rig.set->GetNoteController(0).Mode = 6;
    window->GetNoteControllerList()->SelectIndex(0, false);
    window->ActualiseControls();
    EXPECT_TRUE(enabled("Note"));
    EXPECT_FALSE(enabled("NoteMin"));
    EXPECT_FALSE(enabled("NoteMax"));
    delete window;
}

// The two mode switchers are the named choice bindings of their lists: a typed name selects its
// mode, a name outside the list gives the list's fallback.
TEST(ZeMIDISettingsWindowTest, TheModeSwitchersTakeNamesThroughTheirNameLists)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, false);
    graphstest::ShowHeadless(scope, *window);
    ZeMIDIController& controller = rig.set->GetController(0);
    auto bindingOf = [](ZeControl* control) -> ZeValueBinding*
    {
        auto* value = dynamic_cast<ZeValueControl*>(control);
        return value != nullptr ? value->GetBinding(false) : nullptr;
    };
    ZeValueBinding* range = bindingOf(Detail(*window, "RangeMode"));
    ASSERT_NE(dynamic_cast<ZeValueBinding_IntChoice5*>(range), nullptr);
    struct Case
    {
        const char* text;
        int32_t mode;
    } cases[] = {{"Down only", 3}, {"Up and down", 0}, {"Sideways", 4}, {"", 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        controller.FullRange = 1;
        range->SetText(ZeString::FromUTF8(c.text));
        EXPECT_EQ(controller.FullRange, c.mode);
    }
    EXPECT_EQ(range->GetValueText().ToUTF8(), "Interval");

    window->GetNoteControllerList()->SelectIndex(0, false);
    window->ActualiseControls();
    ZeValueBinding* note = bindingOf(Detail(*window, "NoteDetails")->FindControl(ZeString("Mode")));
    ASSERT_NE(dynamic_cast<ZeValueBinding_NoteControllerMode*>(note), nullptr);
    note->SetText(ZeString("Velocity (on)"));
    EXPECT_EQ(rig.set->GetNoteController(0).Mode, 9);
    delete window;
}

// Every detail control of the two pages explains itself; the knobs carry their captions.
TEST(ZeMIDISettingsWindowTest, DetailControlsCarryTheirHelpAndCaptions)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, false);
    window->GetNoteControllerList()->SelectIndex(0, false);
    window->ActualiseControls();
    struct Case
    {
        const char* id;
        const char* helpStart;
    };
    const Case cases[] = {
        {"Controller", "<name>Controller</name> defines the source controller."},
        {"Invert", "<name>Invert</name> checkbox inverts"},
        {"Interpolated", "<name>Interpolated</name> makes the controller value interpolated"},
        {"Toggle", "<name>Toggle</name> mode makes the controller switch"},
        {"Trigger", "<name>Trigger</name> mode makes the controller automatically produce"},
        {"Note", "<name>Note</name> defines the controller's target MIDI note."},
        {"NoteMin", "<name>Note min</name> controls the lowest note"},
        {"NoteMax", "<name>Note max</name> controls the highest note"},
        {"FONR", "<name>Functional outside note range</name> makes the note controller work"},
        {"Mode", "<name>Mode</name> controls how the controller works."},
        {"Shift", "<name>Shift</name> lets you shift the original note"},
        {"MinValue", "<name>Min value</name> defines the minimum value for the target parameter."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ZeControl* control = Detail(*window, c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->help.ToUTF8().rfind(c.helpStart, 0), 0u) << control->help.ToUTF8();
    }
    // The note range's help goes on with the paragraph on the default range.
    EXPECT_NE(Detail(*window, "NoteMax")->help.ToUTF8().find("<p>If both Note min and Note max"), std::string::npos);
    delete window;
}

TEST(ZeMIDISettingsWindowTest, UpDownExchangeSettingsAndResetClears)
{
    controlstest::StyledScope scope;
    Rig rig(3);
    ZeMIDIController& a = rig.set->GetController(0);
    ZeMIDIController& b = rig.set->GetController(1);
    b.Assign(74, ZeString("1"), 0.2, 0.8);
    b.Channel = 5;
    b.Interpolated = false;
    ZeMIDISettingsWindow window(rig.plugin, 1, false);
    // A row without a target is empty; one with a target names its source, then the target.
    EXPECT_EQ(window.GetRowText(0, 0).ToUTF8(), "");
    EXPECT_EQ(window.GetRowText(0, 1).ToUTF8().rfind("Synth 074 Cut-off -> 1", 0), 0u)
        << window.GetRowText(0, 1).ToUTF8();

    window.MoveSelected(0, -1);
    EXPECT_EQ(a.Controller.GetIndex(), 74);
    EXPECT_EQ(a.ParameterName, ZeString("1"));
    EXPECT_EQ(a.Channel, 5);
    EXPECT_FALSE(a.Interpolated);
    EXPECT_TRUE(a.Enabled.IsOn());
    EXPECT_TRUE(b.ParameterName.IsEmpty());
    EXPECT_EQ(window.GetSelectedController(), &a) << "the selection follows the moved settings";

    // Up on the first row and Down on the last change nothing.
    window.MoveSelected(0, -1);
    EXPECT_EQ(a.Controller.GetIndex(), 74);
    window.GetControllerList()->SelectIndex(2, false);
    window.MoveSelected(0, 1);
    EXPECT_EQ(window.GetSelectedController(), &rig.set->GetController(2));

    // A cancelled chooser only enables; Reset makes the row unassigned again.
    window.GetControllerList()->SelectIndex(1, false);
    window.SetSelectedTarget(0, -1);
    EXPECT_TRUE(b.Enabled.IsOn());
    EXPECT_EQ(b.targetIndex, -1);
    window.GetControllerList()->SelectIndex(0, false);
    window.ResetSelected(0);
    EXPECT_TRUE(a.ParameterName.IsEmpty());
    EXPECT_EQ(window.GetRowText(0, 0).ToUTF8(), "");
}

TEST(ZeMIDISettingsWindowTest, ControllersPagePicture)
{
    controlstest::StyledScope scope;
    Rig rig(4);
    rig.set->GetController(0).Assign(74, ZeString("1"), 0.0, 1.0);
    rig.set->GetController(2).Assign(1, ZeString("2"), 0.25, 0.75);
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, false);
    graphstest::ShowHeadless(scope, *window);
    window->Invalidate();
    scope.system.Frame(window);
    graphstest::ExpectStoredPicture(*scope.system.GetBackBuffer(window), "midi-settings-controllers.png");
    delete window;
}

// The Main controllers page shows two main controllers a row (1 and 9 first, 8 and 16 last), MPE
// switches only with the plug-in's MPE-controller option, and presets of the whole table whose name
// the plug-in keeps (the picture goes to the test output).
TEST(ZeMIDISettingsWindowTest, TheMainControllersPageHasItsGridMPESwitchesAndPresets)
{
    controlstest::StyledScope scope;
    for (const bool mpe : {false, true})
    {
        SCOPED_TRACE(mpe);
        Rig rig(2);
        rig.plugin->GetMIDIOptions().mpeOption = mpe;
        auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, false);
        ZeControl* first = window->FindControl(ZeString("Main1"));
        ASSERT_NE(first, nullptr);
        ZeControl* page = first->parent;
        std::vector<std::string> order;
        for (ZeControl* child : page->children)
            if (child->id.ToUTF8().rfind("Main", 0) == 0)
                order.push_back(child->id.ToUTF8());
        ASSERT_EQ(order.size(), 16u);
        EXPECT_EQ(order[0], "Main1");
        EXPECT_EQ(order[1], "Main9");
        EXPECT_EQ(order[14], "Main8");
        EXPECT_EQ(order[15], "Main16");
        EXPECT_EQ(window->FindControl(ZeString("MPE5")) != nullptr, mpe);
        EXPECT_FALSE(first->help.IsEmpty());

        // A learn button switches the window's learn flag of its main controller.
        auto* learn = dynamic_cast<ZeButton*>(window->FindControl(ZeString("Learn3")));
        ASSERT_NE(learn, nullptr);
        window->mainLearn[2] = true;
        EXPECT_TRUE(learn->IsSwitched());
        window->mainLearn[2] = false;

        EXPECT_EQ(window->mainPresets.GetPresetName().ToUTF8(), "MainControllers");
        rig.plugin->GetMIDIOptions().mainControllerSources[3] = 40;
        ZeXMLElement preset(ZeString("Preset"));
        ASSERT_TRUE(window->mainPresetObject.SavePreset(preset, 0, window, true, ZeString()));
        rig.plugin->GetMIDIOptions().mainControllerSources[3] = 135;
        EXPECT_TRUE(window->mainPresetObject.LoadPreset(preset, window));
        EXPECT_EQ(rig.plugin->GetMIDIOptions().mainControllerSources[3], 40);
        if (mpe)
        {
            SavePagePicture(scope, *window, "Main controllers", "midi-settings-main-controllers.png");
        }
        delete window;
    }
}

// The Preset switch page edits program change, the previous/next trigger, the program change
// simulation and the program change from a preset folder (the picture goes to the test output).
TEST(ZeMIDISettingsWindowTest, ThePresetSwitchPageEditsEveryProgramChangeSetting)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    rig.plugin->GetMIDIOptions().simulateProgramValues = 500;
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, false);
    EXPECT_EQ(rig.plugin->GetMIDIOptions().simulateProgramValues, 128) << "a stored number of values is clamped";
    ZeControl* page = window->FindControl(ZeString("PresetSwitch"));
    ASSERT_NE(page, nullptr);
    for (const char* id : {"PresetSwitchTrigger", "SimulateProgramChange", "ProgramChange"})
    {
        SCOPED_TRACE(id);
        ZeControl* panel = page->FindControl(ZeString::FromUTF8(id));
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->help.IsEmpty());
        ASSERT_GE(panel->captionButtons.Count(), 1);
        EXPECT_EQ(panel->captionButtons[0]->id, ZeString("Enable"));
    }
    ZeControl* simulation = page->FindControl(ZeString("SimulateProgramChange"));
    auto* values = dynamic_cast<ZeValueButton*>(simulation->FindControl(ZeString("Values")));
    ASSERT_NE(values, nullptr);
    values->binding->SetValueString(ZeString("1000"));
    EXPECT_EQ(rig.plugin->GetMIDIOptions().simulateProgramValues, 128);
    values->binding->SetValueString(ZeString("1"));
    EXPECT_EQ(rig.plugin->GetMIDIOptions().simulateProgramValues, 2);

    // Learning the simulation's controller works as the trigger's does.
    window->simulationLearn = true;
    rig.Send(0xB3, 21, 10);
    EXPECT_EQ(rig.plugin->GetMIDIOptions().simulateProgramChange.controller, 21);
    EXPECT_EQ(rig.plugin->GetMIDIOptions().simulateProgramChange.channel, 4);

    SavePagePicture(scope, *window, "Preset switch", "midi-settings-preset-switch.png");
    delete window;
}

// At a narrow width (792 pixels) the selected controller's details stand beside the list, never
// over it (the picture goes to the test output).
TEST(ZeMIDISettingsWindowTest, TheDetailsStayBesideTheListAtANarrowWidth)
{
    controlstest::StyledScope scope;
    Rig rig(4);
    // A screen of 800 pixels leaves the window 792.
    scope.system.workArea = ZeRect{0, 0, 791, 799};
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, false);
    graphstest::ShowHeadless(scope, *window);
    ASSERT_EQ(window->GetWindowRect().GetWidth(), 792);
    window->Invalidate();
    scope.system.Frame(window);
    scope.system.GetBackBuffer(window)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("midi-settings-792.png")));
    ZeControl* rows = Detail(*window, "ControllerRows");
    ZeControl* details = Detail(*window, "ControllerDetails");
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(details, nullptr);
    const ZeRect list = rows->GetWindowRect();
    const ZeRect detail = details->GetWindowRect();
    EXPECT_LT(list.x2, detail.x1) << "list " << list.x1 << ".." << list.x2 << ", details " << detail.x1 << ".."
                                  << detail.x2;
    EXPECT_LE(detail.x2, window->GetWindowRect().x2);
    delete window;
}

TEST(ZeMIDISettingsWindowTest, ControllerPresetsStoreTheControllersAndLoadAsOneUndoStep)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    rig.set->GetController(1).Assign(74, ZeString("1"), 0.0, 1.0);
    ZeMIDISettingsWindow window(rig.plugin, 1, false);
    EXPECT_EQ(window.presets.GetPresetName().ToUTF8().find("Controllers") != std::string::npos, true);
    ZeXMLElement preset(ZeString("Preset"));
    ZeStoreContext saving{ZeStoreContext::kSaving, &preset};
    window.presetObject.Store(saving);

    rig.set->GetController(1).Reset();
    EXPECT_EQ(window.GetRowText(0, 1).ToUTF8(), "");
    const int32_t undoBefore = rig.plugin->GetUndoHistory().GetCount();
    ZeStoreContext loading{0, &preset};
    window.presetObject.Store(loading);
    EXPECT_EQ(rig.set->GetController(1).Controller.GetIndex(), 74);
    EXPECT_EQ(rig.set->GetController(1).ParameterName, ZeString("1"));
    EXPECT_NE(window.GetRowText(0, 1).ToUTF8().find(" -> 1"), std::string::npos)
        << "the window shows the loaded controllers";
    EXPECT_EQ(rig.plugin->GetUndoHistory().GetCount(), undoBefore + 1);
}

TEST(ZeMIDISettingsWindowTest, ATouchedParameterBecomesTheLearningTarget)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 1, false);
    graphstest::ShowHeadless(scope, *window);
    const int32_t second = rig.plugin->FindParameterIndex(ZeString("2"));
    rig.plugin->ParameterChanged(second, 0.5);
    EXPECT_EQ(rig.set->GetController(1).targetIndex, -1) << "not learning";
    window->controllersLearn = true;
    rig.plugin->ParameterChanged(second, 0.5);
    EXPECT_EQ(rig.set->GetController(1).targetIndex, second);
    EXPECT_EQ(rig.set->GetController(1).ParameterName, ZeString("2"));
    window->HideWindow();
    rig.plugin->ParameterChanged(rig.plugin->FindParameterIndex(ZeString("1")), 0.5);
    EXPECT_EQ(rig.set->GetController(1).targetIndex, second) << "ignored while hidden";
    delete window;
    rig.plugin->ParameterChanged(second, 0.5);
}

// The Channels page: the channel mask grid toggles one channel per click; the MPE panel shows only
// for "ZeQuillon"; switching MPE on with zone "Upper" and 4 member channels gives the processor the
// zone counts 0 and 4, and the MPE channel mask shows the zone's channels at once.
TEST(ZeMIDISettingsWindowTest, TheChannelsPageEditsTheMaskAndTheMPEZone)
{
    controlstest::StyledScope scope;
    Rig rig(1);
    rig.plugin->SetName(ZeString("ZeQuillon"));
    auto* window = new ZeMIDISettingsWindow(rig.plugin, -1, false);
    graphstest::ShowHeadless(scope, *window);
    ZeControl* mpe = Detail(*window, "MPE");
    ASSERT_NE(mpe, nullptr);
    EXPECT_TRUE(mpe->flags.visible);
    ASSERT_NE(Detail(*window, "IgnorePBRMessage"), nullptr);
    ASSERT_NE(Detail(*window, "IgnoreMPEConfigureMessage"), nullptr);
    auto* mask = dynamic_cast<ZeCheckGrid*>(Detail(*window, "ChannelMask"));
    ASSERT_NE(mask, nullptr);
    mask->ApplyMouse(ZeGridCell{2, 0}, true);
    EXPECT_EQ(rig.plugin->GetMIDIOptions().channelMask, ~(1 << 2)) << "a click toggles channel 3 off";
    EXPECT_FALSE(Detail(*window, "MPEChannelMask")->flags.enabled) << "the MPE mask only shows";
    // The zone's two cells and the fifteen member counts.
    auto* zone = dynamic_cast<ZeSelector*>(Detail(*window, "MPEzone"));
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->GetItemCount(), 2);
    EXPECT_EQ(zone->GetItemContent(1).GetText().ToUTF8(), "Upper");
    auto* members = dynamic_cast<ZeSelector*>(Detail(*window, "MPEChannelCount"));
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->GetItemCount(), 15);

    rig.plugin->GetMIDIOptions().enableMPE = true;
    rig.plugin->GetMIDIOptions().mpeZoneActive = 1;
    rig.plugin->GetMIDIOptions().mpeZoneChannels = 4;
    window->OnMPEChange();
    EXPECT_EQ(rig.set->GetMPEZoneMembers(false), 0);
    EXPECT_EQ(rig.set->GetMPEZoneMembers(true), 4);
    EXPECT_EQ(rig.plugin->GetMIDIOptions().mpeChannelMask, 0xF800) << "channels 12 to 15 and the master channel 16";
    rig.plugin->GetMIDIOptions().mpeZoneActive = 0;
    window->OnMPEChange();
    EXPECT_EQ(rig.set->GetMPEZoneMembers(false), 4);
    EXPECT_EQ(rig.plugin->GetMIDIOptions().mpeChannelMask, 0x1F) << "the master channel 1 and channels 2 to 5";
    rig.plugin->GetMIDIOptions().enableMPE = false;
    window->OnMPEChange();
    EXPECT_EQ(rig.set->GetMPEZoneMembers(false), 0);
    EXPECT_EQ(rig.plugin->GetMIDIOptions().mpeChannelMask, -1);
    ZeTabSet* tabs = window->GetTabSet();
    tabs->SetSelection(tabs->GetTabCount() - 1, false);
    window->Invalidate();
    scope.system.Frame(window);
    scope.system.GetBackBuffer(window)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("midi-settings-channels.png")));
    delete window;

    Rig other(1);
    auto* plain = new ZeMIDISettingsWindow(other.plugin, -1, false);
    ASSERT_NE(Detail(*plain, "MPE"), nullptr);
    EXPECT_FALSE(Detail(*plain, "MPE")->flags.visible) << "only ZeQuillon shows the MPE panel";
    delete plain;
}

TEST(ZeMIDISettingsWindowTest, ListTextsAddTheCurrentNameOnlyWhenItDiffers)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    const int32_t target = rig.plugin->FindParameterObject(&rig.plugin->gain);
    ASSERT_GE(target, 0);
    const std::string display = rig.plugin->GetParameterName(target, true).ToUTF8();
    ZeString lower = rig.plugin->GetParameterName(target, true);
    lower.MakeLower();
    ASSERT_NE(lower.ToUTF8(), display) << "the case test needs a name with capitals";
    ZeMIDIController& c = rig.set->GetController(0);
    ZeMIDINoteController& n = rig.set->GetNoteController(0);
    struct Case
    {
        std::string stored;
        int32_t index;
        std::string expected;
    } cases[] = {
        {display, target, display},
        {lower.ToUTF8(), target, lower.ToUTF8()},
        {"Old name", target, "Old name (" + display + ")"},
        {"Old name", 9999, "Old name ()"},
        {"Old name", -1, "Old name ()"},
        {"", target, ""},
    };
    for (const Case& k : cases)
    {
        c.ParameterName = ZeString::FromUTF8(k.stored.c_str());
        c.targetIndex = k.index;
        n.ParameterName = c.ParameterName;
        n.targetIndex = k.index;
        EXPECT_EQ(c.GetListText().ToUTF8(), k.expected) << k.stored;
        EXPECT_EQ(n.GetListText().ToUTF8(), k.expected) << k.stored;
    }
}

// The check box of a row switches its controller or note controller off and on again, and the
// row shows the new state.
TEST(ZeMIDISettingsWindowTest, ARowsCheckBoxSwitchesItsControllerOrNoteController)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    rig.set->GetController(1).Enabled.SetOn(true);
    rig.set->GetNoteController(1).Enabled.SetOn(true);
    ZeMIDISettingsWindow window(rig.plugin, 0, false);
    struct Case
    {
        ZeListBox* list;
        ZeSwitchParameter* enabled;
    } cases[] = {{window.GetControllerList(), &rig.set->GetController(1).Enabled},
                 {window.GetNoteControllerList(), &rig.set->GetNoteController(1).Enabled}};
    for (const Case& c : cases)
    {
        ASSERT_NE(c.list, nullptr);
        ASSERT_EQ(c.list->GetItem(1)->GetCheck(), 1);
        for (const bool on : {false, true})
        {
            SCOPED_TRACE(on);
            c.list->ToggleItemCheck(1, true);
            ZeGlobalEventQueue().Run();
            EXPECT_EQ(c.enabled->IsOn(), on);
            EXPECT_EQ(c.list->GetItem(1)->GetCheck(), on ? 1 : 0);
        }
    }
}

TEST(ZeMIDISettingsWindowTest, ADisabledControllerRowIsDimmedButItsCheckTurnsItBackOn)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    ZeMIDIController& c = rig.set->GetController(0);
    c.Assign(74, ZeString("1"), 0.0, 1.0);
    c.Enabled.SetOn(false);
    ZeMIDISettingsWindow window(rig.plugin, 0, false);
    ZeListBox* list = window.GetControllerList();
    const ZeContent* shown = list->GetItem(0)->GetContent().Get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->textAlpha, 80);
    EXPECT_EQ(shown->pictureAlpha, 80);
    EXPECT_NE(window.GetRowText(0, 0).ToUTF8().find(" -> 1"), std::string::npos) << "the text stays";
    EXPECT_TRUE(list->GetItem(0)->IsEnabled()) << "the row stays selectable";

    list->ToggleItemCheck(0, true);
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(c.Enabled.IsOn()) << "the check box of a dimmed row switches the controller on";
    EXPECT_EQ(list->GetItem(0)->GetContent().Get()->textAlpha, 255);
}

namespace midisettingstest
{
/// The shown button of the control's caption item with the id (null when the item has none).
ZeControl* CaptionButton(ZeControl& owner, const char* id)
{
    for (ZeCaptionButton* item : owner.captionButtons)
        if (item->id == ZeString::FromUTF8(id))
            return item->panelButton;
    return nullptr;
}

/// A click at the centre of a control of the shown window, with everything it posts run.
void Click(controlstest::StyledScope& scope, ZeControl& window, ZePoint at)
{
    scope.system.PostClick(&window, at);
    scope.system.ProcessMessages();
    ZeGlobalEventQueue().Run();
    scope.system.Frame(&window);
}

void ClickTab(controlstest::StyledScope& scope, ZeMIDISettingsWindow& window, const char* caption)
{
    ZeTabSet* tabs = window.GetTabSet();
    for (int32_t i = 0; i < tabs->GetTabCount(); ++i)
        if (tabs->GetTab(i)->content.GetText() == ZeString::FromUTF8(caption))
        {
            const ZeRect r = tabs->GetTabRect(i);
            Click(scope, window,
                  ZePoint{tabs->windowPosition.x + (r.x1 + r.x2) / 2, tabs->windowPosition.y + (r.y1 + r.y2) / 2});
            ASSERT_EQ(tabs->GetSelection(), i) << caption;
        }
}
} // namespace midisettingstest

// The Controllers and Notes pages show their caption rows: the user sees and clicks Enable, "Do not
// load from presets", "Last note-on channel only" and the Learn switches, the plug-in takes each
// click, the Notes page lights up when its Enable is clicked, and a load of stored controllers shows
// the loaded switches again.
TEST(ZeMIDISettingsWindowTest, TheListPagesCaptionSwitchesAreShownAndClickable)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    ZeAudioPlugin& plugin = *rig.plugin;
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, false);
    graphstest::ShowHeadless(scope, *window);
    ZeControl* controllers = window->FindControl(ZeString("Controllers"));
    ASSERT_NE(controllers, nullptr);
    EXPECT_EQ(window->GetControllerList()->GetCaption().ToUTF8(), "Controllers");

    struct Case
    {
        const char* id;
        bool* flag;
        const char* helpStart;
    } cases[] = {{"Enable", &plugin.GetMIDIOptions().controllersEnabled, nullptr},
                 {"DoNotLoadFromPresets", &plugin.GetMIDIOptions().doNotLoadControllersFromPresets,
                  "<name>Do not load from presets</name> button disables loading the controllers from presets."},
                 {"SingleChannel", &plugin.GetMIDIOptions().singleChannel,
                  "<name>Last note-on channel only</name> button makes the engine more suitable for voice-per-channel "
                  "devices."}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ZeControl* button = CaptionButton(*controllers, c.id);
        ASSERT_NE(button, nullptr) << "the caption row shows the item";
        EXPECT_TRUE(button->IsVisibleWithParents(true));
        EXPECT_GT(button->GetShownSize().width, 0);
        if (c.helpStart != nullptr)
        {
            EXPECT_EQ(button->help.ToUTF8().rfind(c.helpStart, 0), 0u) << button->help.ToUTF8();
        }
        const bool before = *c.flag;
        Click(scope, *window, graphstest::Centre(*button));
        EXPECT_EQ(*c.flag, !before);
        if (c.flag == &plugin.GetMIDIOptions().controllersEnabled)
        {
            EXPECT_EQ(window->GetControllerList()->IsEnabledUpToRoot(), !before)
                << "Enable switches the page's contents";
        }
        Click(scope, *window, graphstest::Centre(*CaptionButton(*controllers, c.id)));
        EXPECT_EQ(*c.flag, before);
    }

    // The MIDI panel's Learn is a caption switch of the window's learn flag.
    ZeControl* midi = window->FindControl(ZeString("ControllerDetails"))->FindControl(ZeString("MIDI"));
    ASSERT_NE(midi, nullptr);
    ASSERT_NE(CaptionButton(*midi, "Learn"), nullptr);
    Click(scope, *window, graphstest::Centre(*CaptionButton(*midi, "Learn")));
    EXPECT_TRUE(window->controllersLearn);

    // The Notes page starts greyed (its switch is off) and a click on its Enable lights it.
    ClickTab(scope, *window, "Notes");
    ZeControl* notes = window->FindControl(ZeString("Notes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(window->GetNoteControllerList()->GetCaption().ToUTF8(), "Note controllers");
    ASSERT_FALSE(plugin.GetMIDIOptions().noteControllersEnabled);
    EXPECT_FALSE(window->GetNoteControllerList()->IsEnabledUpToRoot());
    ZeControl* enable = CaptionButton(*notes, "Enable");
    ASSERT_NE(enable, nullptr);
    EXPECT_TRUE(enable->IsVisibleWithParents(true));
    Click(scope, *window, graphstest::Centre(*enable));
    EXPECT_TRUE(plugin.GetMIDIOptions().noteControllersEnabled);
    EXPECT_TRUE(window->GetNoteControllerList()->IsEnabledUpToRoot());

    // A click on a note row selects it; the Notes Learn then switches the notes' flag.
    window->GetNoteControllerList()->SelectIndex(0, true);
    ZeGlobalEventQueue().Run();
    scope.system.Frame(window);
    ZeControl* noteMidi = window->FindControl(ZeString("NoteDetails"))->FindControl(ZeString("MIDI"));
    ASSERT_NE(noteMidi, nullptr);
    Click(scope, *window, graphstest::Centre(*CaptionButton(*noteMidi, "Learn")));
    EXPECT_TRUE(window->notesLearn);
    SavePagePicture(scope, *window, "Notes", "midi-settings-notes.png");

    // Stored with the controllers; a load shows the loaded switches (the Notes page greys again).
    Click(scope, *window, graphstest::Centre(*CaptionButton(*notes, "Enable")));
    plugin.GetMIDIOptions().singleChannel = false;
    ZeXMLElement preset(ZeString("Preset"));
    ZeStoreContext saving{ZeStoreContext::kSaving, &preset};
    window->presetObject.Store(saving);
    plugin.GetMIDIOptions().singleChannel = true;
    plugin.GetMIDIOptions().noteControllersEnabled = true;
    ZeStoreContext loading{0, &preset};
    window->presetObject.Store(loading);
    EXPECT_FALSE(plugin.GetMIDIOptions().singleChannel);
    EXPECT_FALSE(plugin.GetMIDIOptions().noteControllersEnabled);
    EXPECT_FALSE(window->GetNoteControllerList()->IsEnabledUpToRoot());
    delete window;
}

// A change of a controller's parameter made elsewhere (the host, a modulator) repaints the
// selected row's knob, and an Enabled change shows in the rows at once.
TEST(ZeMIDISettingsWindowTest, ChangesMadeElsewhereShowAtOnce)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    rig.set->GetController(0).Assign(74, ZeString("1"), 0.0, 1.0);
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, false);
    graphstest::ShowHeadless(scope, *window);
    ZeMIDIController& c = rig.set->GetController(0);
    ASSERT_EQ(window->GetControllerList()->GetItems().GetItem(0)->GetCheck(), 1);
    c.Enabled.SetOn(false);
    c.Enabled.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(window->GetControllerList()->GetItems().GetItem(0)->GetCheck(), 0);
    delete window;
}

// The categorizer's bank and program change is offered only where devices carry presets of their
// own and at least one device is listed; a click on it switches the plug-in's flag.
TEST(ZeMIDISettingsWindowTest, TheCategorizerSwitchShowsOnlyWithDevicePresets)
{
    controlstest::StyledScope scope;
    struct Case
    {
        const char* name;
        bool devicePresets;
        int32_t devices;
        bool shown;
    } cases[] = {{"device presets and a device", true, 1, true},
                 {"no device presets", false, 1, false},
                 {"no device listed", true, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(1);
        rig.plugin->SetHasDevicePresets(c.devicePresets);
        for (int32_t i = 0; i < c.devices; ++i)
            rig.plugin->GetDevices().push_back(std::make_unique<ZeDeviceRecord>());
        auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, false);
        graphstest::ShowHeadless(scope, *window);
        ClickTab(scope, *window, "Preset switch");
        ZeControl* box = window->FindControl(ZeString("ProgramChangeCategorizer"));
        EXPECT_EQ(box != nullptr, c.shown);
        if (box != nullptr)
        {
            EXPECT_EQ(box->help.ToUTF8().rfind("<name>Enable bank & program change for the categorizer</name> "
                                               "activates browsing devices",
                                               0),
                      0u);
            ASSERT_TRUE(rig.plugin->GetMIDIOptions().programChangeCategorizer);
            Click(scope, *window, graphstest::Centre(*box));
            EXPECT_FALSE(rig.plugin->GetMIDIOptions().programChangeCategorizer);
        }
        EXPECT_NE(CaptionButton(*window, "Map"), nullptr) << "the frame carries the Map button";
        delete window;
    }
}

// A window opened without a selection grows when the first selected row's details need more room
// than it had, so that nothing of them is cut off at its right.
TEST(ZeMIDISettingsWindowTest, TheWindowGrowsToTheFirstSelectionsDetails)
{
    controlstest::StyledScope scope;
    Rig rig(4);
    auto* window = new ZeMIDISettingsWindow(rig.plugin, -1, false);
    graphstest::ShowHeadless(scope, *window);
    window->GetControllerList()->SelectIndex(0, true);
    ZeGlobalEventQueue().Run();
    scope.system.Frame(window);
    ZeControl* midi = Detail(*window, "ControllerDetails")->FindControl(ZeString("MIDI"));
    ASSERT_NE(midi, nullptr);
    ZeControl* learn = CaptionButton(*midi, "Learn");
    ASSERT_NE(learn, nullptr);
    EXPECT_LE(learn->windowPosition.x + learn->GetShownSize().width, window->GetShownSize().width)
        << "the Learn switch lies inside the window";
    Click(scope, *window, graphstest::Centre(*learn));
    EXPECT_TRUE(window->controllersLearn);
    delete window;
}

// The "MIDI" button toggles: its second click closes the window its first opened, while opening on a
// controller (MIDI learn) always leaves a window, replacing an open one.
TEST(ZeMIDISettingsWindowTest, TheMIDIButtonsSecondClickClosesTheWindow)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    ZeAudioPluginEditor& editor = *ZeAudioPluginEditor::Of(rig.plugin);
    struct Step
    {
        int32_t controller;
        bool learn;
        bool toggle;
        bool openAfter;
    } steps[] = {{-1, false, true, true}, {-1, false, true, false}, {1, true, false, true},
                 {1, true, false, true},  {-1, false, true, false}, {-1, false, true, true}};
    for (const Step& s : steps)
    {
        editor.ShowMIDIEditor(s.controller, s.learn, s.toggle);
        ZeMIDISettingsWindow* now = ZeMIDISettingsWindow::Find(rig.plugin);
        EXPECT_EQ(now != nullptr, s.openAfter) << s.controller << " " << s.toggle;
        if (now != nullptr && s.learn)
        {
            EXPECT_TRUE(now->controllersLearn);
            EXPECT_EQ(now->GetSelectedController(), &rig.set->GetController(s.controller));
        }
    }
    ZeMIDISettingsWindow::Close(rig.plugin);
    EXPECT_EQ(ZeMIDISettingsWindow::Find(rig.plugin), nullptr);
}

namespace midisettingstest
{
ZeButton* ListButton(ZeListBox& list, const char* id)
{
    return dynamic_cast<ZeButton*>(list.FindControl(ZeString::FromUTF8(id)));
}

/// The answer the parameter selector gives (0 cancels, else the host index chosen).
int32_t g_selectorAnswer = -1;

int32_t AnswerSelector(ZeControl& window)
{
    if (g_selectorAnswer < 0)
        return 2;
    static_cast<ZeParameterSelectorWindow&>(window).SetSelectedValue(static_cast<uint64_t>(g_selectorAnswer));
    return 1;
}
} // namespace midisettingstest

// The Up, Down, Reset and ParameterIndex buttons of both list pages do their work when the user
// clicks them: settings are exchanged (not the rows), the ends refuse to move, a note controller
// moved up and down again is as before, Reset clears the row, and choosing a target switches the
// controller on even when the chooser is cancelled.
TEST(ZeMIDISettingsWindowTest, TheListButtonsActWhenClicked)
{
    controlstest::StyledScope scope;
    Rig rig(3);
    rig.plugin->GetMIDIOptions().noteControllersEnabled = true;
    ZeMIDIController& a = rig.set->GetController(0);
    ZeMIDIController& b = rig.set->GetController(1);
    b.Assign(74, ZeString("1"), 0.2, 0.8);
    b.Channel = 5;
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 1, false);
    graphstest::ShowHeadless(scope, *window);
    ZeListBox& list = *window->GetControllerList();

    Click(scope, *window, graphstest::Centre(*ListButton(list, "Up")));
    EXPECT_EQ(a.Controller.GetIndex(), 74);
    EXPECT_EQ(a.Channel, 5);
    EXPECT_EQ(a.ParameterName, ZeString("1"));
    EXPECT_TRUE(b.ParameterName.IsEmpty());
    EXPECT_EQ(window->GetSelectedController(), &a);
    Click(scope, *window, graphstest::Centre(*ListButton(list, "Up")));
    EXPECT_EQ(a.Controller.GetIndex(), 74) << "the first row cannot go up";
    EXPECT_EQ(window->GetSelectedController(), &a);
    Click(scope, *window, graphstest::Centre(*ListButton(list, "Down")));
    EXPECT_EQ(b.Controller.GetIndex(), 74);
    EXPECT_EQ(window->GetSelectedController(), &b);

    // Reset makes the selected row undefined again.
    Click(scope, *window, graphstest::Centre(*ListButton(list, "Reset")));
    EXPECT_TRUE(b.ParameterName.IsEmpty());
    EXPECT_EQ(b.targetIndex, -1);

    // ParameterIndex: a cancelled chooser still switches the controller on; a choice sets the
    // target, its id text and the button's caption.
    ZeAudioPluginEditor::s_selectorShown = &AnswerSelector;
    b.Enabled.SetOn(false);
    g_selectorAnswer = -1;
    window->ActualiseControls();
    scope.system.Frame(window);
    Click(scope, *window, graphstest::Centre(*window->FindControl(ZeString("ParameterIndex"))));
    EXPECT_TRUE(b.Enabled.IsOn());
    EXPECT_EQ(b.targetIndex, -1);
    g_selectorAnswer = 1;
    Click(scope, *window, graphstest::Centre(*window->FindControl(ZeString("ParameterIndex"))));
    EXPECT_EQ(b.targetIndex, 1);
    EXPECT_EQ(b.ParameterName, rig.plugin->GetParameterID(1));
    auto* target = dynamic_cast<ZeButton*>(
        window->FindControl(ZeString("ControllerDetails"))->FindControl(ZeString("ParameterIndex")));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetContentHandle()->GetText(), b.GetListText());
    ZeAudioPluginEditor::s_selectorShown = nullptr;

    // Notes page: Up then Down leaves both note controllers exactly as they were.
    ClickTab(scope, *window, "Notes");
    ZeListBox& notes = *window->GetNoteControllerList();
    ZeMIDINoteController& n0 = rig.set->GetNoteController(0);
    ZeMIDINoteController& n1 = rig.set->GetNoteController(1);
    n1.Note = 61;
    n1.Channel = 4;
    n1.Mode = 5;
    n1.FONR = true;
    n1.NoteMin = 12;
    n1.ParameterName = ZeString("0");
    n1.targetIndex = 0;
    notes.SelectIndex(1, true);
    ZeGlobalEventQueue().Run();
    scope.system.Frame(window);
    const auto snapshot = [](const ZeMIDINoteController& c)
    {
        return std::to_string(c.Note) + "/" + std::to_string(c.Channel) + "/" + std::to_string(c.Mode) + "/" +
               std::to_string(c.FONR) + "/" + std::to_string(c.NoteMin) + "/" + std::to_string(c.NoteMax) + "/" +
               std::to_string(c.targetIndex) + "/" + c.ParameterName.ToUTF8() + "/" + std::to_string(c.Enabled.IsOn());
    };
    const std::string first = snapshot(n0);
    const std::string second = snapshot(n1);
    Click(scope, *window, graphstest::Centre(*ListButton(notes, "Up")));
    EXPECT_EQ(snapshot(n0), second);
    EXPECT_EQ(window->GetSelectedNoteController(), &n0);
    Click(scope, *window, graphstest::Centre(*ListButton(notes, "Down")));
    EXPECT_EQ(snapshot(n0), first);
    EXPECT_EQ(snapshot(n1), second);
    delete window;
}

// Closing the window with its Close button takes it from the plug-in: the editor's MIDI button then
// opens a new window (it does not merely drop the closed one), and the closed window learns nothing.
TEST(ZeMIDISettingsWindowTest, ClosingTheWindowClearsThePluginsWindow)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    ZeAudioPluginEditor& editor = *ZeAudioPluginEditor::Of(rig.plugin);
    editor.ShowMIDIEditor(-1, false, true);
    ZeMIDISettingsWindow* window = ZeMIDISettingsWindow::Find(rig.plugin);
    ASSERT_NE(window, nullptr);
    graphstest::ShowHeadless(scope, *window);
    window->triggerLearn = true;
    ZeButton* close = nullptr;
    for (ZeControl* child : window->children)
        if (auto* button = dynamic_cast<ZeButton*>(child); button != nullptr && button->modalValue == 1)
            close = button;
    ASSERT_NE(close, nullptr);
    Click(scope, *window, graphstest::Centre(*close));
    EXPECT_EQ(ZeMIDISettingsWindow::Find(rig.plugin), nullptr);

    const int32_t before = rig.plugin->GetMIDIOptions().previousNextController.controller;
    rig.Send(0xB0, before == 70 ? 71 : 70, 100);
    EXPECT_EQ(rig.plugin->GetMIDIOptions().previousNextController.controller, before)
        << "a closed window learns nothing";

    editor.ShowMIDIEditor(-1, false, true);
    EXPECT_NE(ZeMIDISettingsWindow::Find(rig.plugin), nullptr) << "the next click opens the window again";
    ZeMIDISettingsWindow::Close(rig.plugin);
}

// Learning through main controllers: with main controller 3 on controller 1, the modulation wheel
// is stored as that main controller (code 138), and the same message again changes nothing; with
// MPE off both zones get no member channels whatever the zone shows.
TEST(ZeMIDISettingsWindowTest, LearningMapsToMainControllersAndMPEOffClearsBothZones)
{
    controlstest::StyledScope scope;
    Rig rig(2);
    for (int32_t& source : rig.plugin->GetMIDIOptions().mainControllerSources)
        source = ZeMIDISource::kMain1;
    rig.plugin->GetMIDIOptions().mainControllerSources[3] = 1;
    auto* window = new ZeMIDISettingsWindow(rig.plugin, 0, true);
    graphstest::ShowHeadless(scope, *window);
    ZeMIDIController& c = rig.set->GetController(0);
    c.Controller.SetIndex(7);
    rig.Send(0xB0, 1, 64);
    EXPECT_EQ(c.Controller.GetIndex(), 138);
    EXPECT_EQ(c.Channel, 1);
    int32_t announced = 0;
    c.Controller.OnChange.AddHandler(window, [&announced](ZeParameterEventArgs&) { ++announced; });
    rig.Send(0xB0, 1, 90);
    EXPECT_EQ(c.Controller.GetIndex(), 138);
    EXPECT_EQ(announced, 0) << "an identical message changes nothing";
    c.Controller.OnChange.RemoveHandlersOf(window);

    rig.plugin->GetMIDIOptions().enableMPE = false;
    rig.plugin->GetMIDIOptions().mpeZoneActive = 1;
    rig.plugin->GetMIDIOptions().mpeZoneChannels = 7;
    window->OnMPEChange();
    EXPECT_EQ(rig.plugin->GetMIDIOptions().mpeChannelMask, -1) << "MPE off accepts every channel";
    rig.plugin->GetMIDIOptions().enableMPE = true;
    window->OnMPEChange();
    EXPECT_EQ(rig.plugin->GetMIDIOptions().mpeChannelMask, ZeMIDISettingsWindow::MPEChannelMask(true, 1, 7));
    delete window;
}
