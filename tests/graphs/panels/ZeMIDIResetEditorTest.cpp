// Tests of the MIDI reset trigger's settings panel: made through the trigger once installed, its
// controls, and the trigger edited in place.
#include "graphs/panels/ZeMIDIResetEditor.h"

#include "audio/midi/ZeMIDIProcessor.h"
#include "bindings/ZeValueBinding.h"
#include "controls/ZeCheckBox.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueControl.h"
#include "graphics/ZeBitmap.h"
#include "graphs/special/ZeSpecialControls.h"
#include "gui/ZeCaptionButton.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using controlstest::StyledScope;

// OnTrigger does nothing, as these tests look only at the settings that the panel edits.
struct Trigger final : ZeMIDIResetTrigger
{
    void OnTrigger() override {}
};

/// The panel's check boxes in the order they were made.
std::vector<ZeCheckBox*> CheckBoxes(ZeControl& panel)
{
    // Only direct children are looked at, and their order is what lets the tests pick a box by its
    // position.
    std::vector<ZeCheckBox*> boxes;
    for (ZeControl* child : panel.children)
        if (auto* box = dynamic_cast<ZeCheckBox*>(child))
            boxes.push_back(box);
    return boxes;
}

// Gives an empty text for a null pointer as well as for a control that shows no text, so a missing
// label fails the comparison and does not crash the test.
ZeString TextOf(ZeControl* control)
{
    auto* shown = dynamic_cast<ZeStatic*>(control);
    return shown ? shown->GetContentHandle()->GetText() : ZeString();
}

TEST(ZeMIDIResetEditor, TheTriggerMakesItsPanelOnceTheControlsInstallIt)
{
    StyledScope scope;
    Trigger trigger;
    // The panel maker is a static member shared by all triggers. It is saved here and put back
    // later, so that the result of other tests does not depend on this one having run.
    ZeControl* (*const saved)(ZeControl*, bool, ZeMIDIResetTrigger&) = ZeMIDIResetTrigger::s_createEditor;
    ZeMIDIResetTrigger::s_createEditor = nullptr;
    EXPECT_EQ(trigger.CreateEditor(&scope.root, false), nullptr) << "no panel maker installed";
    // This call installs the maker; the same CreateEditor that returned null above now returns a
    // panel.
    ZeRegisterSpecialControls();
    std::unique_ptr<ZeControl> made(trigger.CreateEditor(&scope.root, false));
    // Put back before the first ASSERT, which could leave the test early with the maker still
    // changed.
    ZeMIDIResetTrigger::s_createEditor = saved;
    auto* panel = dynamic_cast<ZeMIDIResetEditor*>(made.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->id, ZeString("MIDIResetEditor"));
    EXPECT_EQ(panel->caption, ZeString("MIDI reset - (Re)Trigger"));
    // The panel refers to the caller's trigger and has no copy of it, so the trigger has to
    // outlive the panel. The tests therefore declare the trigger first.
    EXPECT_EQ(&panel->trigger, &trigger);
    EXPECT_FALSE(panel->usePluginRoot);
    for (const char* id : {"NoteOn", "NoteOnOnlyFirst", "NoteOff", "NoteOffOnlyLast", "MinVelocity", "MaxVelocity",
                           "Channel", "MinNote", "MaxNote", "Phase"})
        EXPECT_NE(panel->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    ASSERT_NE(panel->enableButton, nullptr);
    EXPECT_EQ(panel->enableButton->owner, panel);
}

TEST(ZeMIDIResetEditor, SwitchesAndValuesEditTheTriggerAndAnnounceIt)
{
    StyledScope scope;
    Trigger trigger;
    // Built directly, so no panel maker has to be installed for this test.
    ZeMIDIResetEditor panel(&scope.root, false, trigger);
    int32_t changes = 0;
    panel.ChangeEvent.AddHandler(&scope.root, [&](ZeControlEventArgs&) { ++changes; });
    auto* noteOff = dynamic_cast<ZeCheckBox*>(panel.FindControl(ZeString("NoteOff")));
    ASSERT_NE(noteOff, nullptr);
    EXPECT_FALSE(trigger.noteOff);
    noteOff->SetState(ZeCheckStateReference::Value(1));
    noteOff->FireChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(trigger.noteOff);

    // A value past its range is held at the range's end.
    const auto value = [&panel](const char* id)
    {
        auto* control = dynamic_cast<ZeValueControl*>(panel.FindControl(ZeString::FromUTF8(id)));
        EXPECT_NE(control, nullptr) << id;
        return control->GetBinding(false);
    };
    // The binding writes to the trigger at once, so the value can be checked without running the
    // event queue. 200 is held at 127, and the 60 that follows lies inside the range and is taken
    // as it is.
    value("MaxNote")->SetText(ZeString("200"));
    EXPECT_EQ(trigger.maxNote, 127);
    value("MaxNote")->SetText(ZeString("60"));
    EXPECT_EQ(trigger.maxNote, 60);
    value("Channel")->SetText(ZeString("10"));
    EXPECT_EQ(trigger.channel, 10);
    // The phase is entered in degrees but stored as a part of a full turn: 90 / 360 = 0.25.
    value("Phase")->SetText(ZeString("90"));
    EXPECT_DOUBLE_EQ(trigger.phase, 0.25);
    EXPECT_GE(changes, 1);

    // A switch changed elsewhere shows after Refresh.
    trigger.singleShot = true;
    // The trigger was written directly, which tells the panel nothing; Refresh makes the boxes
    // read their flags again.
    panel.Refresh();
    const std::vector<ZeCheckBox*> boxes = CheckBoxes(panel);
    ASSERT_EQ(boxes.size(), 6u);
    // This box has an empty id, so it cannot be found by name and is taken by position: Note-on,
    // Note-off, then Single shot.
    ZeCheckBox* singleShot = boxes[2];
    EXPECT_EQ(TextOf(singleShot), ZeString("Single shot"));
    EXPECT_TRUE(singleShot->id.IsEmpty());
    EXPECT_EQ(singleShot->GetState(), 1);
    // The counter was declared after the panel and is destroyed before it, so the handler that
    // refers to it has to go first.
    panel.ChangeEvent.RemoveHandlersOf(&scope.root);
}

TEST(ZeMIDIResetEditor, LabelsTextsAndHelpAreThePanels)
{
    StyledScope scope;
    Trigger trigger;
    ZeMIDIResetEditor panel(&scope.root, false, trigger);
    struct Case
    {
        const char* id;
        const char* label;
    };
    const Case cases[] = {{"MinVelocity", "Min velocity"},
                          {"MaxVelocity", "Max velocity"},
                          {"MinNote", "Min note"},
                          {"MaxNote", "Max note"},
                          {"Phase", "Phase"},
                          {"Channel", "Channel"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ZeControl* control = panel.FindControl(ZeString::FromUTF8(c.id));
        ASSERT_NE(control, nullptr);
        // The label is a control of its own, reached through the pointer in the value control.
        EXPECT_EQ(TextOf(control->label), ZeString::FromUTF8(c.label));
        EXPECT_FALSE(control->help.IsEmpty());
    }
    // The order is the one in which the boxes were made, three to a row: the three switches first,
    // then the option that goes with each of them.
    const char* const texts[] = {
        "Note-on", "Note-off", "Single shot", "Note-on only first", "Note-off only last", "Single shot reset"};
    const std::vector<ZeCheckBox*> boxes = CheckBoxes(panel);
    // The loop indexes six texts by box, so any other number of boxes has to stop the test here.
    ASSERT_EQ(boxes.size(), 6u);
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(TextOf(boxes[i]), ZeString::FromUTF8(texts[i])) << i;
    EXPECT_EQ(panel.caption, ZeString("MIDI reset - (Re)Trigger"));
    ASSERT_NE(panel.enableButton, nullptr);
    EXPECT_EQ(panel.enableButton->content.GetText(), ZeString("Enable"));
    EXPECT_EQ(panel.enableButton->help,
              ZeString("<name><img icon=enable> Enable</name> button enables or disables the feature."));
}

TEST(ZeMIDIResetEditor, ChannelSwitcherNotesAndPercents)
{
    StyledScope scope;
    Trigger trigger;
    ZeMIDIResetEditor panel(&scope.root, false, trigger);
    const auto binding = [&panel](const char* id)
    { return dynamic_cast<ZeValueControl*>(panel.FindControl(ZeString::FromUTF8(id)))->GetBinding(false); };
    auto* channel = dynamic_cast<ZeSwitcher*>(panel.FindControl(ZeString("Channel")));
    ASSERT_NE(channel, nullptr);
    ZeValueBinding* channels = channel->GetBinding(false);
    // "All" and the sixteen channels make 17 items. As "All" is item 0, the number of an item is
    // also the channel the trigger stores: "7" gives 7 and "All" gives 0.
    ASSERT_EQ(channels->GetCount(), 17);
    EXPECT_EQ(channels->GetValueText(), ZeString("All"));
    EXPECT_EQ(channels->GetItemContent(16).GetText(), ZeString("16"));
    EXPECT_TRUE(channels->SetText(ZeString("7")));
    EXPECT_EQ(trigger.channel, 7);
    EXPECT_TRUE(channels->SetText(ZeString("All")));
    EXPECT_EQ(trigger.channel, 0);

    // Notes show their names and stay inside 0 .. 127.
    EXPECT_NE(binding("MaxNote")->GetValueText().Find(ZeString("127")), -1);
    // The lower end holds as the upper one does: -5 becomes 0.
    binding("MinNote")->SetText(ZeString("-5"));
    EXPECT_EQ(trigger.minNote, 0);
    // Velocities are percents of 0 .. 1.
    binding("MaxVelocity")->SetText(ZeString("50"));
    EXPECT_DOUBLE_EQ(trigger.maxVelocity, 0.5);
    EXPECT_DOUBLE_EQ(binding("Phase")->GetCenterNormalized(), 0.0);
}

TEST(ZeMIDIResetEditor, WithoutSingleShotsTwoSwitchesARowAndTheEnableStateComesFirst)
{
    StyledScope scope;
    Trigger trigger;
    // Both flags are set before the panel is built, as the constructor uses them to choose its
    // boxes and the state it starts in.
    trigger.singleShotOffered = false;
    trigger.enabled = false;
    ZeMIDIResetEditor off(&scope.root, false, trigger);
    const std::vector<ZeCheckBox*> boxes = CheckBoxes(off);
    // The six boxes less "Single shot" and "Single shot reset" leave four.
    ASSERT_EQ(boxes.size(), 4u);
    for (ZeCheckBox* box : boxes)
        EXPECT_EQ(TextOf(box).Find(ZeString("Single shot")), -1);
    // The contents start disabled with the feature; the panel and its caption row stay live.
    EXPECT_FALSE(off.flags.childrenEnabled);
    EXPECT_TRUE(off.flags.enabled);
    // The box is disabled through its parent: the check follows the chain of parents and meets the
    // panel's childrenEnabled.
    EXPECT_FALSE(boxes[0]->IsEnabledUpToRoot());

    // The Enable button switches the trigger and the panel's contents.
    off.enableButton->SetSwitched(true);
    EXPECT_TRUE(trigger.enabled);
    EXPECT_TRUE(off.flags.childrenEnabled);
    EXPECT_TRUE(boxes[0]->IsEnabledUpToRoot());

    // The opposite start: a trigger that is enabled beforehand gives a panel whose contents are
    // live from the beginning.
    Trigger on;
    on.enabled = true;
    ZeMIDIResetEditor panel(&scope.root, false, on);
    EXPECT_TRUE(panel.flags.childrenEnabled);
}

TEST(ZeMIDIResetEditor, PaintedPanel)
{
    StyledScope scope;
    Trigger trigger;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Reset");
    // The panel is created as a child of the window and is not deleted here. The trigger is
    // declared before the window and so outlives both.
    auto* panel = new ZeMIDIResetEditor(window.get(), false, trigger);
    window->SetOverlayControl(panel);
    // The native window has to exist before it can be shown, and a frame has to be painted before
    // the back buffer holds the panel.
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    scope.system.Frame(window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    // The picture is written to the output folder to be looked at; it is not compared with a
    // stored one, and the test asks only that it is not empty.
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("midi-reset-editor.png")));
    EXPECT_GT(shot->GetWidth(), 0);
}
} // namespace

TEST(ZeMIDIResetEditor, TheWindowFormIsATopLevelWindowWithTheSameControls)
{
    StyledScope scope;
    Trigger trigger;
    trigger.enabled = true;
    // The owner is declared before the editor, so the editor window is destroyed first.
    std::unique_ptr<ZeControl> owner = scope.MakeWindow("Owner");
    // The maker is installed here as well, since the test that checks its absence puts back
    // whatever was there before, which may be null.
    ZeRegisterSpecialControls();
    // The second argument chooses the form: true makes a window of its own, which usePluginRoot
    // reflects, and false a panel inside the given parent.
    std::unique_ptr<ZeControl> made(trigger.CreateEditor(owner.get(), true));
    auto* window = dynamic_cast<ZeMIDIResetEditor*>(made.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->usePluginRoot);
    EXPECT_TRUE(window->IsWindow());
    // A top-level window is its own window, and the control passed in becomes its owner window.
    EXPECT_EQ(window->window, window);
    EXPECT_EQ(window->ownerWindow, owner.get());
    EXPECT_EQ(window->id, ZeString("MIDIResetEditor"));
    EXPECT_EQ(window->caption, ZeString("MIDI reset settings"));
    EXPECT_EQ(window->captionType, 1);
    // The same 200 is the least width that the painted picture has to have further down.
    EXPECT_GE(window->minimalClientSize.width, 200);
    for (const char* id : {"NoteOn", "NoteOnOnlyFirst", "NoteOff", "NoteOffOnlyLast", "MinVelocity", "MaxVelocity",
                           "Channel", "MinNote", "MaxNote", "Phase"})
        EXPECT_NE(window->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    ASSERT_NE(window->enableButton, nullptr);
    EXPECT_EQ(window->enableButton->owner, window);

    // The window edits the trigger as the panel does.
    auto* noteOff = dynamic_cast<ZeCheckBox*>(window->FindControl(ZeString("NoteOff")));
    ASSERT_NE(noteOff, nullptr);
    EXPECT_FALSE(trigger.noteOff);
    noteOff->SetState(ZeCheckStateReference::Value(1));
    noteOff->FireChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(trigger.noteOff);

    // The window is shown only after the edit, so the saved picture has Note-off switched on.
    graphstest::ShowHeadless(scope, *window);
    ZeBitmap* shot = scope.system.GetBackBuffer(window);
    ASSERT_NE(shot, nullptr);
    EXPECT_GE(shot->GetWidth(), 200);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("MIDIResetSettingsWindow.png")));
}
