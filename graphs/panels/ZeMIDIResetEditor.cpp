// ZeMIDIResetEditor.
#include "graphs/panels/ZeMIDIResetEditor.h"

#include "audio/midi/ZeMIDIProcessor.h"
#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/ZeGraphWindows_Internal.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"

namespace
{
// Builds a panel whose controls edit a ZeMIDIResetTrigger that is held by reference. The
// constructor lays out two rows of check boxes, a caption button for the enabled flag and a grid
// of labelled value controls. The check boxes work on a byte buffer of the panel and copy into the
// trigger, while the other controls are bound to the trigger's own fields. Every change handler
// ends in FireChangeEvent. Refresh copies the trigger's booleans back into the buffer, and
// Register stores MakeEditor in the trigger's static s_createEditor pointer.
ZeControl* MakeEditor(ZeControl* parent, bool usePluginRoot, ZeMIDIResetTrigger& trigger)
{
    return new ZeMIDIResetEditor(parent, usePluginRoot, trigger);
}

/// "All" for any channel, then the channels by number.
const char* const kChannelNames[17] = {"All", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                       "9",   "10", "11", "12", "13", "14", "15", "16"};

// Describes one check box. The field it edits is not named here: the constructor's targets table
// pairs with kRows by row and column, so the two tables must be reordered together.
struct Switch
{
    const char* id;
    const char* text;
    const char* help;
    // Such a switch gets no check box and no slot when the trigger's singleShotOffered is false.
    bool singleShot;
};

/// The two rows of switches, in order; the single-shot switches have no id.
const Switch kRows[2][3] = {
    {{"NoteOn", "Note-on", "<name>Note-on</name> controls if the MIDI reset should occur when a note is pressed.",
      false},
     {"NoteOff", "Note-off", "<name>Note-off</name> controls if the MIDI reset should occur when a note is released.",
      false},
     {"", "Single shot",
      "<name>Single shot</name> button activates the single shot mode in which the oscillator doesn't cycle around "
      "but instead only goes once from left to right, then stops until the MIDI reset occurs.",
      true}},
    {{"NoteOnOnlyFirst", "Note-on only first",
      "<name>Note-on only first</name> controls if the MIDI reset should occur when a note is pressed only if it is "
      "the first note (thus no other note is being held).",
      false},
     {"NoteOffOnlyLast", "Note-off only last",
      "<name>Note-off only last</name> controls if the MIDI reset should occur when a note is released only if it is "
      "the last note (that is, no other note is being held afterwards).",
      false},
     {"", "Single shot reset",
      "<name>Single shot reset</name> button defines if the phase should reset to 0 after a single shot period ends. "
      "For most waves such as sine it doesn't really matter since the value at 0 (the start of the cycle) is the "
      "same as value at 1 (the end of the cycle). But it might matter for saw wave for example.",
      true}},
};
} // namespace

// The base class is initialised before the members, so its argument tests the parameter
// usePluginRoot_ and not the member. Bindings keep the addresses of the trigger's fields, so the
// trigger must also stay at the same place in memory while the panel lives.
ZeMIDIResetEditor::ZeMIDIResetEditor(ZeControl* parent, bool usePluginRoot_, ZeMIDIResetTrigger& trigger_)
    : ZePanel(usePluginRoot_ ? ze::detail::WindowRootFor(parent) : parent, ZeString("MIDIResetEditor"), true)
    , trigger(trigger_)
    , usePluginRoot(usePluginRoot_)
{
    // The window form is a top-level window of its own under the parent's window; its caption bar
    // names the window, so the panel caption of the embedded form is not put over it.
    if (usePluginRoot)
    {
        captionType = 1;
        InitializeAsWindow(parent != nullptr ? parent->window : nullptr, ZeString("MIDI reset settings"));
        minimalClientSize.width = 200;
    }
    // The switch turns what the panel holds on and off; its caption row (a decoration) stays live,
    // so that the switch can always be clicked on again. It starts in the trigger's state.
    flags.childrenEnabled = trigger.enabled;
    if (!usePluginRoot)
        SetCaption(ZeString("MIDI reset - (Re)Trigger"), 1);
    SetHelp(ZeString("<name>MIDI reset panel</name> configures the MIDI reset feature, which will reset the "
                     "oscillator when a MIDI note is received. This way you can make the oscillator perform "
                     "\"in-sync\" with your playing. Note that once you enable it, the oscillator will not be in "
                     "phase-sync with the host."));

    // Same shape and order as kRows: row 1, column 0 pairs "NoteOnOnlyFirst" with noteOnOnlyFirst.
    bool* const targets[2][3] = {{&trigger.noteOn, &trigger.noteOff, &trigger.singleShot},
                                 {&trigger.noteOnOnlyFirst, &trigger.noteOffOnlyLast, &trigger.singleShotReset}};
    // Counts only the boxes that are really made, so it can fall behind row * 3 + column. Without
    // single shots, row 0 takes slots 0 and 1, row 1 takes slots 2 and 3, and slots 4 and 5 keep
    // their null target.
    int32_t slot = 0;
    for (int32_t row = 0; row < 2; ++row)
    {
        auto* layout = new ZeSideLayout(this, 2);
        for (int32_t column = 0; column < 3; ++column)
        {
            const Switch& s = kRows[row][column];
            if (s.singleShot && !trigger.singleShotOffered)
                continue;
            const int32_t i = slot++;
            m_targets[i] = targets[row][column];
            // The box edits a byte through an outside reference, whereas the trigger holds a bool;
            // hence this copy and the conversion back in the handler.
            m_switches[i] = *m_targets[i] ? 1 : 0;
            auto* box = new ZeCheckBox(this, ZeString::FromUTF8(s.id), ZeContentPtr(ZeString::FromUTF8(s.text), 24),
                                       ZeCheckStateReference::Outside(&m_switches[i]));
            box->SetHelp(ZeString::FromUTF8(s.help));
            layout->AddControl(box);
            // The slot number is captured by value because slot moves on with the loop. The
            // trigger is written before the event is fired, so listeners already read the new
            // state from it.
            box->ChangeEvent.AddHandler(this,
                                        [this, i](ZeControlEventArgs&)
                                        {
                                            *m_targets[i] = m_switches[i] != 0;
                                            FireChangeEvent();
                                        });
        }
    }
    new ZeLayoutGrid(this, 4);

    ZeContentPtr enableContent = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 47);
    enableButton =
        new ZeCaptionButton(ZeString("Enable"), enableContent, true, ZeBoolBinding::Outside(&trigger.enabled));
    enableButton->switchable = true;
    enableButton->SetHelp(ZeString("<name><img icon=enable> Enable</name> button enables or disables the feature."));
    AddCaptionButton(enableButton);
    enableButton->ChangeEvent.AddHandler(this,
                                         [this](ZeControlEventArgs&)
                                         {
                                             // The button is bound to trigger.enabled, so the flag
                                             // holds the new state here and only the panel has to
                                             // follow. The repaint is limited to a real
                                             // difference; the change event is fired either way.
                                             if (flags.childrenEnabled != trigger.enabled)
                                             {
                                                 flags.childrenEnabled = trigger.enabled;
                                                 Invalidate();
                                             }
                                             FireChangeEvent();
                                         });

    // Shared by all value controls. Their bindings refer to the trigger's fields directly, so the
    // handler has nothing to copy and only passes the change on as one of the panel.
    const auto addValue = [this](ZeValueControl* control, const char* caption, const char* help)
    {
        control->SetHelp(ZeString::FromUTF8(help));
        ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString::FromUTF8(caption), 24), control);
        control->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireChangeEvent(); });
    };
    // Wraps a binding in a ZeValueButton and hands it to addValue. That lambda is captured by
    // reference, so this one must not be kept beyond the constructor.
    const auto addButton =
        [this, &addValue](const char* id, const char* caption, ZeValueBinding* binding, const char* help)
    { addValue(new ZeValueButton(this, ZeString::FromUTF8(id), binding, true), caption, help); };
    addButton("MinVelocity", "Min velocity",
              new ZeValueBindingPercent(ZeValueRef<double>(&trigger.minVelocity), 0, 1, 0),
              "<name>Min velocity</name> defines the minimum velocity that will reset the oscillator.");
    addButton("MaxVelocity", "Max velocity",
              new ZeValueBindingPercent(ZeValueRef<double>(&trigger.maxVelocity), 0, 1, 1),
              "<name>Max velocity</name> defines the maximum velocity that will reset the oscillator.");
    addButton("MinNote", "Min note", new ZeValueBinding_MIDINote(ZeValueRef<int32_t>(&trigger.minNote), 0, 127, 0),
              "<name>Min note</name> defines the minimum note that will reset the oscillator.");
    addButton("MaxNote", "Max note", new ZeValueBinding_MIDINote(ZeValueRef<int32_t>(&trigger.maxNote), 0, 127, 127),
              "<name>Max note</name> defines the maximum note that will reset the oscillator.");
    auto* phase = new ZeValueBinding_Phase(ZeValueRef<double>(&trigger.phase), 0, 1, 0);
    phase->SetCenterPosition(0.0);
    addButton("Phase", "Phase", phase, "<name>Phase</name> defines the initial oscillator phase after a reset.");
    // With "All" first, a name's position in the list equals the channel number it shows: position
    // 10 is "10". The count 17 must match the length of kChannelNames.
    addValue(new ZeSwitcher(this, ZeString("Channel"),
                            new ZeValueBinding_NameList(ZeValueRef<int32_t>(&trigger.channel), kChannelNames, 17), true,
                            true),
             "Channel", "<name>Channel</name> defines note MIDI channel to reset the oscillator.");
}

ZeMIDIResetEditor::~ZeMIDIResetEditor() = default;

// The boxes look at the byte buffer and not at the trigger, so a switch changed elsewhere stays
// invisible until it is copied here. No change event is fired.
void ZeMIDIResetEditor::Refresh()
{
    // Slots left over when single shots are not offered have a null target and are skipped.
    for (int32_t i = 0; i < kSwitches; ++i)
        if (m_targets[i])
            m_switches[i] = *m_targets[i] ? 1 : 0;
    // Comes after the copy, so that the controls update from the new bytes.
    Actualise();
    Invalidate();
}

// Has to run before a trigger is asked for its editor through the hook. Calling it again merely
// stores the same pointer.
void ZeMIDIResetEditor::Register()
{
    ZeMIDIResetTrigger::s_createEditor = &MakeEditor;
}
