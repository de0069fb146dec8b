// ZeMIDIResetEditor: the settings panel of a MIDI reset trigger.
#pragma once

#include "controls/panels/ZePanel.h"

#include <cstdint>

class ZeMIDIResetTrigger;

/// The panel "MIDIResetEditor", titled "MIDI reset settings", that edits a MIDI reset trigger in
/// place: switches for "Enable", "NoteOn", "NoteOnOnlyFirst", "NoteOff", "NoteOffOnlyLast",
/// "SingleShot" and "SingleShotReset", and value buttons for "MinVelocity", "MaxVelocity",
/// "Channel" (0 any), "MinNote", "MaxNote" and "Phase". Every change posts the panel's change event.
/// The trigger must outlive the panel. GUI thread.
class ZeMIDIResetEditor : public ZePanel
{
public:
    /// usePluginRoot is kept for the plug-in editor that hosts the panel (it places the panel's
    /// pop-ups under the plug-in's root window); the panel itself lives under the parent.
    ZeMIDIResetEditor(ZeControl* parent, bool usePluginRoot, ZeMIDIResetTrigger& trigger);
    ~ZeMIDIResetEditor() override;

    /// Shows the trigger's switches again after they were changed elsewhere.
    void Refresh();
    /// Installs the panel as the one ZeMIDIResetTrigger::CreateEditor makes.
    static void Register();

    ZeMIDIResetTrigger& trigger;
    const bool usePluginRoot;

private:
    static constexpr int32_t kSwitches = 7;
    uint8_t m_switches[kSwitches] = {};
    bool* m_targets[kSwitches] = {};
};
