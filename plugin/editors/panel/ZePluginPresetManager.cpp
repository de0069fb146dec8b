/*
 * Ties the generic saving and loading of presets to one plug-in, which writes and reads the
 * content of the preset element itself.
 */
#include "plugin/editors/panel/ZePluginPresetManager.h"

#include "plugin/core/ZeAudioPlugin.h"

bool ZePluginPresetManager::PluginPresetObject::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent,
                                                           bool alreadyNamed, const ZeString& proposedName)
{
    // Content is added only once the base step has succeeded.
    if (!ZePresetObject::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    return m_plugin.SavePresetContent(preset);
}

bool ZePluginPresetManager::PluginPresetObject::LoadPreset(ZeXMLElement& preset, ZeControl*)
{
    return m_plugin.LoadPreset(preset);
}
