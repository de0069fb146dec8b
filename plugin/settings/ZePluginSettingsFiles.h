// The keys of the plug-in family's shared configuration and the clamped readers of settings files.
#pragma once

#include <array>
#include <cstdint>

class ZeXMLElement;

/// One process-wide switch of "ZePluginConfiguration.xml": its key, the variable it is loaded into
/// and its value when the file lacks it. GUI thread.
struct ZePluginConfigurationSwitch
{
    const char* key;
    bool* value;
    bool defaultValue;
};

/// The six switches in reading order ("ACM" first).
const std::array<ZePluginConfigurationSwitch, 6>& ZePluginConfigurationSwitches();
/// The same switches in the order a save writes them ("Surround" first, "ACM" last).
const std::array<ZePluginConfigurationSwitch, 6>& ZePluginConfigurationSaveOrder();

/// A boolean attribute (a number counts as true when it is not 0); the default when it is absent.
bool ZeReadSettingBool(const ZeXMLElement& element, const char* key, bool defaultValue);
/// An integer attribute held to [minimum, maximum]; the default when it is absent.
int32_t ZeReadSettingInt(const ZeXMLElement& element, const char* key, int32_t defaultValue, int32_t minimum,
                         int32_t maximum);
