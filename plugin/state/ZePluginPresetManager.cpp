/*
 * Connects a plug-in to its preset manager and picks presets by text. Saves and loads pass through
 * the preset object to the plug-in, while SelectPreset attaches the manager, reads its presets and
 * resolves the text to one of them.
 */
#include "plugin/state/ZePluginPresetManager.h"

#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>

bool ZePluginPresetManager::PluginPresetObject::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent,
                                                           bool alreadyNamed, const ZeString& proposedName)
{
    // The base names the preset first; if it returns false, no plug-in content is written.
    if (!ZePresetObject::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    return m_plugin.SavePresetContent(preset);
}

bool ZePluginPresetManager::PluginPresetObject::LoadPreset(ZeXMLElement& preset, ZeControl*)
{
    return m_plugin.LoadPreset(preset);
}

void ZePluginPresetManager::AttachToPluginFile(ZeControl* window)
{
    // SelectPreset comes through here on every call, so the check keeps Setup from running again.
    if (!IsAttached())
        Setup(&m_object, m_object.GetPlugin().GetName(), window, ZeString());
}

ZePresetManager& ZeAudioPlugin::GetPluginPresetManager()
{
    if (m_presetManager == nullptr)
        m_presetManager = std::make_shared<ZePluginPresetManager>(*this);
    return *m_presetManager;
}

bool ZeAudioPlugin::SelectPreset(const ZeString& text, bool load)
{
    if (text.IsEmpty())
        return false;
    auto& manager = static_cast<ZePluginPresetManager&>(GetPluginPresetManager());
    // A plug-in without an editor has not attached its manager to its preset file yet.
    manager.AttachToPluginFile(GetEditorWindow());
    manager.LoadXML();
    ZeArray<ZeXMLElement*> list;
    ZePresetManager::CollectPresets(manager.GetTree(), list, true);
    if (list.Count() == 0)
        return false;
    int32_t index = -1;
    int32_t used = 0;
    const int64_t number = text.ToInt64(10, &used);
    // The whole text must be a number: "12a" or a lone "-" is looked up as a name.
    const bool isNumber = used == text.Length() && text.IsIntegerText() && used > (text[0] == u'-' ? 1 : 0);
    // Numbers are zero-based and clamped: with 5 presets, "9" gives 4 and "-3" gives 0. For names,
    // the first match wins.
    if (isNumber)
        index = static_cast<int32_t>(std::clamp<int64_t>(number, 0, list.Count() - 1));
    else
        for (int32_t i = 0; i < list.Count() && index < 0; ++i)
            if (list[i]->GetAttributeString("name", ZeString()) == text)
                index = i;
    if (index < 0)
        return false;
    if (load)
        return manager.SelectPresetByIndex(GetEditorWindow(), index);
    // Without load, only the current preset's id and name change here; LoadPreset is not called.
    ZeCurrentPreset& current = manager.GetCurrentPreset();
    current.id = ZePresetManager::GetPresetID(*list[index], list);
    current.name = list[index]->GetAttributeString("name", ZeString());
    return true;
}
