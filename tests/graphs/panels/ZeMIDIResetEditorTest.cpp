// Tests of the MIDI reset trigger's settings panel: made through the trigger once installed, its
// controls, and the trigger edited in place.
#include "graphs/panels/ZeMIDIResetEditor.h"

#include "audio/midi/ZeMIDIProcessor.h"
#include "controls/ZeCheckBox.h"
#include "controls/values/ZeValueControl.h"
#include "graphics/ZeBitmap.h"
#include "graphs/special/ZeSpecialControls.h"
#include "gui/bindings/ZeValueBinding.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::StyledScope;

struct Trigger final : ZeMIDIResetTrigger
{
    void OnTrigger() override {}
};

TEST(ZeMIDIResetEditor, TheTriggerMakesItsPanelOnceTheControlsInstallIt)
{
    StyledScope scope;
    Trigger trigger;
    ZeControl* (*const saved)(ZeControl*, bool, ZeMIDIResetTrigger&) = ZeMIDIResetTrigger::s_createEditor;
    ZeMIDIResetTrigger::s_createEditor = nullptr;
    EXPECT_EQ(trigger.CreateEditor(&scope.root, false), nullptr) << "no panel maker installed";
    ZeRegisterSpecialControls();
    std::unique_ptr<ZeControl> made(trigger.CreateEditor(&scope.root, true));
    ZeMIDIResetTrigger::s_createEditor = saved;
    auto* panel = dynamic_cast<ZeMIDIResetEditor*>(made.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->id, ZeString("MIDIResetEditor"));
    EXPECT_EQ(panel->caption, ZeString("MIDI reset settings"));
    EXPECT_EQ(&panel->trigger, &trigger);
    EXPECT_TRUE(panel->usePluginRoot);
    for (const char* id : {"Enable", "NoteOn", "NoteOnOnlyFirst", "NoteOff", "NoteOffOnlyLast", "SingleShot",
                           "SingleShotReset", "MinVelocity", "MaxVelocity", "Channel", "MinNote", "MaxNote", "Phase"})
        EXPECT_NE(panel->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
}

TEST(ZeMIDIResetEditor, SwitchesAndValuesEditTheTriggerAndAnnounceIt)
{
    StyledScope scope;
    Trigger trigger;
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
    value("MaxNote")->SetText(ZeString("200"));
    EXPECT_EQ(trigger.maxNote, 127);
    value("MaxNote")->SetText(ZeString("60"));
    EXPECT_EQ(trigger.maxNote, 60);
    value("Channel")->SetText(ZeString("10"));
    EXPECT_EQ(trigger.channel, 10);
    value("Phase")->SetText(ZeString("0.25"));
    EXPECT_DOUBLE_EQ(trigger.phase, 0.25);
    EXPECT_GE(changes, 1);

    // A switch changed elsewhere shows after Refresh.
    trigger.singleShot = true;
    panel.Refresh();
    auto* singleShot = dynamic_cast<ZeCheckBox*>(panel.FindControl(ZeString("SingleShot")));
    ASSERT_NE(singleShot, nullptr);
    EXPECT_EQ(singleShot->GetState(), 1);
    panel.ChangeEvent.RemoveHandlersOf(&scope.root);
}

TEST(ZeMIDIResetEditor, PaintedPanel)
{
    StyledScope scope;
    Trigger trigger;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Reset");
    auto* panel = new ZeMIDIResetEditor(window.get(), false, trigger);
    window->SetOverlayControl(panel);
    scope.system.CreateNativeWindow(window.get());
    window->LayoutWindow();
    scope.system.Frame(window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("midi-reset-editor.png")));
    EXPECT_GT(shot->GetWidth(), 0);
}
} // namespace
