// ZePluginGlobalOptions: the process-wide compatibility options of the plug-in family, as named.
#pragma once

/// A switch shared by every plug-in of the family on the machine: the label the settings show, the
/// file and the key it is kept under, its default, and the id of the built-in text that explains
/// it. Constant; any thread.
struct ZePluginGlobalOption
{
    const char* label;
    const char* file;
    const char* key;
    bool defaultValue;
    const char* helpText;
};

/// Parameter sets of older versions stay automatable (ZeAudioPlugin::m_automationCompatibilityV10).
inline constexpr ZePluginGlobalOption kZeAutomationCompatibilityOption = {"Automation compatibility mode for V10",
                                                                          "ZePluginConfiguration.xml", "ACM", false,
                                                                          "F_AutomationCompatibilityMode"};
/// Saved trees, the host state chunk among them, are written as XML text instead of the binary form
/// (ZeGlobalSettings::disableZBL).
inline constexpr ZePluginGlobalOption kZeStorageCompatibilityOption = {
    "Storage compatibility mode for V15", "GPU.xml", "DisableZBL", false, "F_StorageCompatibilityMode"};
