// ZeMIDIOptions: how a plug-in takes MIDI: channels, MPE, program changes and main controllers.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// The plug-in's MIDI options, stored in its global state record: the controllers' switches, the
/// channel masks, MPE, program changes and the main controllers. The MIDI settings window binds
/// its controls to them (ZeAudioPlugin::GetMIDIOptions); the block road reads them on the audio
/// thread, where an edit takes effect from the next block.
struct ZeMIDIOptions
{
    /// A controller that does something on a channel: "PreviousNextController" and
    /// "SimulateProgramChange".
    struct ControllerSwitch
    {
        bool enabled = false;
        int32_t controller = 0;
        int32_t channel = 0;
    };

    /// The controllers' switches: "ControllersEnabled" and "NoteControllersEnabled" on the state,
    /// "DoNotLoadFromPresets" and "SingleChannel" on "Controllers".
    bool controllersEnabled = true;
    bool noteControllersEnabled = false;
    bool doNotLoadControllersFromPresets = false;
    bool singleChannel = true;
    bool midiProgramChangeEnable = true;
    bool programChangeCategorizer = true;
    ControllerSwitch previousNextController;
    ControllerSwitch simulateProgramChange;
    int32_t simulateProgramValues = 128;
    bool programChangeFromFolder = false;
    ZeString programChangeFolder = ZeString("PROGRAMS");
    int32_t programChangeChannel = 0;
    int32_t channelMask = -1;
    int32_t mpeChannelMask = -1;
    bool ignoreMPEConfigureMessage = false;
    bool enableMPE = false;
    bool ignoreMasterPBRMessage = true;
    bool ignorePBRMessage = true;
    int32_t mpeZoneActive = 0;
    int32_t mpeZoneChannels = 15;
    double mpeMasterPitchBendRange = 2.0;
    bool mpeOption = false;
    int32_t mainControllerSources[16] = {1, 2, 11, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135};
    bool mainControllerMPE[16] = {};
    /// The current preset of the main controllers' preset manager.
    ZeString mainControllersPresetName;
    ZeString mainControllersPresetId;
};
