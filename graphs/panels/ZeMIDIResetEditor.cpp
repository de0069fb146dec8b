// ZeMIDIResetEditor.
#include "graphs/panels/ZeMIDIResetEditor.h"

#include "audio/midi/ZeMIDIProcessor.h"
#include "controls/ZeCheckBox.h"
#include "controls/values/ZeValueButton.h"
#include "gui/bindings/ZeValueBinding.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"

namespace
{
ZeControl* MakeEditor(ZeControl* parent, bool usePluginRoot, ZeMIDIResetTrigger& trigger)
{
    return new ZeMIDIResetEditor(parent, usePluginRoot, trigger);
}
} // namespace

ZeMIDIResetEditor::ZeMIDIResetEditor(ZeControl* parent, bool usePluginRoot_, ZeMIDIResetTrigger& trigger_)
    : ZePanel(parent, ZeString("MIDIResetEditor"), true)
    , trigger(trigger_)
    , usePluginRoot(usePluginRoot_)
{
    SetCaption(ZeString("MIDI reset settings"), 2);
    SetHelp(ZeString("<name>MIDI reset settings</name> choose which notes restart the oscillator: note on or note "
                     "off events within a velocity and note range, on one channel or any, and the phase it "
                     "restarts from. In single shot mode it runs one cycle per note."));
    // The switches, two a row, beside the values with their labels.
    auto* switchArea = new ZeControl(this, ZeString("switches"));
    switchArea->controlType = 0;
    auto* valueArea = new ZeControl(this, ZeString("values"));
    valueArea->controlType = 0;
    auto* column = new ZeSideLayout(this, 2);
    column->AddControl(switchArea);
    column->AddControl(valueArea);
    auto* grid = new ZeLayoutGrid(switchArea, 2);
    new ZeLayoutGrid(valueArea, 2);

    struct Switch
    {
        const char* id;
        const char* caption;
        bool* target;
    };
    const Switch switches[kSwitches] = {
        {"Enable", "Enable", &trigger.enabled},
        {"NoteOn", "Note on", &trigger.noteOn},
        {"NoteOnOnlyFirst", "Only the first note on", &trigger.noteOnOnlyFirst},
        {"NoteOff", "Note off", &trigger.noteOff},
        {"NoteOffOnlyLast", "Only the last note off", &trigger.noteOffOnlyLast},
        {"SingleShot", "Single shot", &trigger.singleShot},
        {"SingleShotReset", "Single shot reset", &trigger.singleShotReset},
    };
    for (int32_t i = 0; i < kSwitches; ++i)
    {
        m_targets[i] = switches[i].target;
        m_switches[i] = *switches[i].target ? 1 : 0;
        auto* box = new ZeCheckBox(switchArea, ZeString::FromUTF8(switches[i].id),
                                   ZeContentPtr(ZeString::FromUTF8(switches[i].caption), 24),
                                   ZeCheckStateReference::Outside(&m_switches[i]));
        grid->AddControl(box);
        box->ChangeEvent.AddHandler(this,
                                    [this, i](ZeControlEventArgs&)
                                    {
                                        *m_targets[i] = m_switches[i] != 0;
                                        FireChangeEvent();
                                    });
    }

    const auto addValue = [this, valueArea](const char* id, const char* caption, ZeValueBinding* binding)
    {
        auto* button = new ZeValueButton(valueArea, ZeString::FromUTF8(id), binding, true);
        ZeControl::AddWithLabel(valueArea, ZeContentPtr(ZeString::FromUTF8(caption), 24), button);
        button->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireChangeEvent(); });
    };
    addValue("MinVelocity", "Minimal velocity",
             new ZeValueBindingDouble(ZeValueRef<double>(&trigger.minVelocity), 0, 1, 0));
    addValue("MaxVelocity", "Maximal velocity",
             new ZeValueBindingDouble(ZeValueRef<double>(&trigger.maxVelocity), 0, 1, 1));
    addValue("Channel", "Channel", new ZeValueBindingInt(ZeValueRef<int32_t>(&trigger.channel), 0, 16, 0));
    addValue("MinNote", "Lowest note", new ZeValueBindingInt(ZeValueRef<int32_t>(&trigger.minNote), 0, 127, 0));
    addValue("MaxNote", "Highest note", new ZeValueBindingInt(ZeValueRef<int32_t>(&trigger.maxNote), 0, 127, 127));
    addValue("Phase", "Phase", new ZeValueBindingDouble(ZeValueRef<double>(&trigger.phase), 0, 1, 0));
}

ZeMIDIResetEditor::~ZeMIDIResetEditor() = default;

void ZeMIDIResetEditor::Refresh()
{
    for (int32_t i = 0; i < kSwitches; ++i)
        m_switches[i] = *m_targets[i] ? 1 : 0;
    Actualise();
    Invalidate();
}

void ZeMIDIResetEditor::Register()
{
    ZeMIDIResetTrigger::s_createEditor = &MakeEditor;
}
