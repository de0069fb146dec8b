// ZeDeviceViewState: the device panel's current device and view switches.
#pragma once

#include <cstdint>

/// The device panel's state that the device state stores: the current device and the view switches
/// ("Edit", "DeviceMetersCollapsed", "DeviceSelectorCollapsed", "ShowLocks", "Continuous",
/// "Advanced"). The device panel's selector and switches bind to it (ZeAudioPlugin::GetDeviceView);
/// the plug-in's device switch and store read it. GUI thread.
struct ZeDeviceViewState
{
    /// The device panel's view switches ("Edit", "DeviceMetersCollapsed", "DeviceSelectorCollapsed",
    /// "ShowLocks", "Continuous", "Advanced").
    bool deviceEditMode = true;
    bool deviceMetersCollapsed = false;
    bool deviceSelectorCollapsed = false;
    bool deviceShowLocks = false;
    bool deviceContinuous = false;
    bool deviceAdvanced = false;
    int32_t currentDevice = 0;
};
