// ZeDeviceRecord and ZeDeviceDirectory: the devices of a plug-in's device list; ZeDevicePresetManagerBase,
// the preset object of the current device's own presets.
#pragma once

#include "core/text/ZeString.h"
#include "presets/ZeBrowserViewState.h"
#include "presets/ZeCategorizer.h"
#include "presets/ZeDeviceInfo.h"
#include "presets/ZePresetObject.h"

#include <cstdint>
#include <vector>

class ZeAudioPlugin;
class ZeXMLElement;

/// One device of the device list: its name (the list's prefix and the device's "Name"), the
/// selector's text, the help text of its Easy screen and its stored plug-in state as text. kept
/// holds the multiparameter values the user left the device with (empty until it is first left);
/// it lives with the plug-in and is never stored. GUI thread.
struct ZeDeviceRecord
{
    ZeString name;
    ZeString displayText;
    ZeString information;
    ZeString stateText;
    std::vector<double> kept;
};

/// A group of the device list: its name and the index of its first device.
struct ZeDeviceDirectory
{
    ZeString name;
    int32_t firstDevice = 0;
};

/// Device-folder mode: the device browser's categorizer over the device folder, the current
/// device's information ("CategoryItemInfo") and category record (the flags of "Current"), and the
/// browser's view. Owned by the plug-in; the browser control points at the categorizer and both
/// category states, so they live as long as the plug-in. GUI thread.
struct ZeDeviceBrowserState
{
    ZeCategorizer categorizer;
    ZeDeviceInfo info;
    ZeBrowserViewState view;
    ZeBrowserViewState device;
};

/// The preset object of the device presets: a device preset is "name", "info", the multiparameter
/// preset without the device part and, with an arpeggiator, "Arp". The owner plug-in is set by
/// ZeAudioPlugin::SetupDevicePresets and outlives the object (it is a member of the plug-in).
/// GUI thread; a load takes the plug-in's two locks and throws "Could not acquire lock." when it
/// cannot, and refuses a short "MP" value before anything loads or an undo step is stored.
class ZeDevicePresetManagerBase : public ZePresetObject
{
public:
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override;
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;

    ZeAudioPlugin* m_owner = nullptr;
};

/// Whether a device name taken from a list, a stored state or a dialog stays inside its folder
/// when it is joined to it: not absolute and without a ".." part.
bool DevicesNameStaysInside(const ZeString& name);

/// The comma-separated integers of an "AutoLock" or "AlwaysShowLock" text: a decimal integer
/// (optional "-") at the start, then the same after every ",".
std::vector<int32_t> ZeParseDeviceNumberList(const ZeString& text);
/// The hue of the device at position k of a group of n devices with "AutoColor":
/// ((-k x 130) / max(n - 1, 1) - 112) mod 256.
int32_t ZeDeviceAutoColorHue(int32_t k, int32_t n) noexcept;
