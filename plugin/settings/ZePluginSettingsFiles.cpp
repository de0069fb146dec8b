// The keys of the plug-in family's shared configuration and the clamped readers of settings files.
#include "plugin/settings/ZePluginSettingsFiles.h"

#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>

// Lists the shared configuration switches with their target variables and defaults, and reads
// single attributes with a fallback. Loading and saving share one table, so a new switch is added
// here once, with the array sizes adjusted.
const std::array<ZePluginConfigurationSwitch, 6>& ZePluginConfigurationSwitches()
{
    static const std::array<ZePluginConfigurationSwitch, 6> kSwitches = {{
        {"ACM", &ZeAudioPlugin::s_automationCompatibility, false},
        {"Surround", &ZeAudioPlugin::s_surroundEnabled, false},
        {"Ambisonics", &ZeAudioPlugin::s_ambisonicsEnabled, false},
        {"ConfirmationEnabled", &ZeAudioPlugin::s_confirmationEnabled, true},
        {"DefaultColorsByType", &ZeAudioPlugin::s_defaultColorsByType, true},
        {"AllowStyleChangeToFit", &ZeAudioPlugin::s_allowStyleChangeToFit, true},
    }};
    return kSwitches;
}

const std::array<ZePluginConfigurationSwitch, 6>& ZePluginConfigurationSaveOrder()
{
    // The save writes "ACM" last; the rest keep the reading order.
    static const std::array<ZePluginConfigurationSwitch, 6> kOrder = []
    {
        std::array<ZePluginConfigurationSwitch, 6> order = ZePluginConfigurationSwitches();
        // Rotating left by one moves the first entry to the end: A B C becomes B C A. This relies
        // on "ACM" staying first in the table above.
        std::rotate(order.begin(), order.begin() + 1, order.end());
        return order;
    }();
    return kOrder;
}

bool ZeReadSettingBool(const ZeXMLElement& element, const char* key, bool defaultValue)
{
    const ZeXMLAttribute* attribute = element.FindAttribute(ZeHashedString(ZeString::FromLatin1(key)));
    return attribute != nullptr ? attribute->GetValue().ToBool() : defaultValue;
}

int32_t ZeReadSettingInt(const ZeXMLElement& element, const char* key, int32_t defaultValue, int32_t minimum,
                         int32_t maximum)
{
    const ZeXMLAttribute* attribute = element.FindAttribute(ZeHashedString(ZeString::FromLatin1(key)));
    // Read as 64 bits so that a number beyond the 32-bit range is clamped instead of wrapping.
    const int64_t value = attribute != nullptr ? attribute->GetValue().ToInt64() : defaultValue;
    // The default is clamped too, and minimum must not exceed maximum. With a range of 0 to 10, a
    // stored 5000000000 gives 10.
    return static_cast<int32_t>(std::clamp<int64_t>(value, minimum, maximum));
}
