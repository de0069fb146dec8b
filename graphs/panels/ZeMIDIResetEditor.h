// ZeMIDIResetEditor: the settings panel of a MIDI reset trigger.
#pragma once

#include "controls/panels/ZePanel.h"

#include <cstdint>

class ZeCaptionButton;
class ZeMIDIResetTrigger;

/// The panel "MIDIResetEditor", captioned "MIDI reset - (Re)Trigger", that edits a MIDI reset trigger
/// in place: two rows of switches ("NoteOn", "NoteOff", "NoteOnOnlyFirst", "NoteOffOnlyLast", and the
/// two single-shot switches when the trigger offers single shots), the Enable caption button, and a
/// grid of labelled values: "MinVelocity" and "MaxVelocity" in percent, "MinNote" and "MaxNote" as
/// notes, "Phase", and the "Channel" switcher ("All", "1" ... "16"). Every change is written into the
/// trigger at once and posts the panel's change event. The trigger must outlive the panel. GUI thread.
class ZeMIDIResetEditor : public ZePanel
{
public:
    /// Without usePluginRoot the panel lives under the parent; with it the panel is a top-level
    /// window "MIDI reset settings" of its own, owned by the parent's window (the caller keeps it).
    ZeMIDIResetEditor(ZeControl* parent, bool usePluginRoot, ZeMIDIResetTrigger& trigger);
    ~ZeMIDIResetEditor() override;

    /// Shows the trigger's switches again after they were changed elsewhere.
    void Refresh();
    /// Installs the panel as the one ZeMIDIResetTrigger::CreateEditor makes.
    static void Register();

    ZeMIDIResetTrigger& trigger;
    const bool usePluginRoot;
    /// The Enable caption button (owned by the panel's caption list).
    ZeCaptionButton* enableButton = nullptr;

private:
    static constexpr int32_t kSwitches = 6;
    uint8_t m_switches[kSwitches] = {};
    bool* m_targets[kSwitches] = {};
};
