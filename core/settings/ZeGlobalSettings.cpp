// ZeGlobalSettings: the one record of the process-wide switches, and the default sample root.
#include "core/settings/ZeGlobalSettings.h"

#include "core/settings/ZeGlobalDefaults.h"

ZeGlobalSettings& ZeGetGlobalSettings() noexcept
{
    // Made on first use, so that a static initialiser of any library may already read it.
    static ZeGlobalSettings settings;
    return settings;
}

namespace
{
void (*g_saver)() = nullptr;
} // namespace

void ZeSaveGlobalSettings()
{
    if (g_saver != nullptr)
        g_saver();
}

void ZeSetGlobalSettingsSaver(void (*saver)())
{
    g_saver = saver;
}

ZeString ZeGlobalSettings::GetDefaultSampleRoot()
{
    // The framework's one default samples folder (a folder of the user's own on this system).
    return ZeDefaultSamplesFolder();
}
