// ZePluginSettings: the plug-in's processing switches that the user turns in its editor.
#pragma once

#include <cstdint>

/// The plug-in settings: smart bypass, randomizer compensation, latency reporting, sleep on silence,
/// the live AGC, the safety limiter, difference audition and parallel processing. They are stored
/// with the plug-in's state; the editor's toolbar and settings window bind their switches to them
/// (ZeAudioPlugin::GetPluginSettings); the block road reads them on the audio thread, where an edit
/// takes effect from the next block.
struct ZePluginSettings
{
    bool smartBypass = true;
    bool randomizerCompensation = true;
    bool enableLatencyReporting = true;
    bool sleepOnSilence = true;
    bool agc = false;
    bool limiter = false;
    bool auditionDifference = false;
    bool parallelization = false;
};
