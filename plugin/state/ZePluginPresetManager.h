// ZePluginPresetManager: the presets of a whole plug-in, behind its editor's preset bar.
#pragma once

#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

class ZeAudioPlugin;

/// Keeps the presets of one plug-in: its preset object saves the plug-in's preset content into a
/// preset and loads a preset as the plug-in's partial state. The plug-in owns the manager and
/// outlives it. GUI thread.
class ZePluginPresetManager : public ZePresetManager
{
public:
    explicit ZePluginPresetManager(ZeAudioPlugin& plugin) noexcept
        : m_object(plugin)
    {
    }

    ZePresetObject& GetPresetObject() noexcept { return m_object; }
    /// Attaches the manager to the plug-in's own preset file (named after the plug-in) unless it is
    /// attached already; window is where its boxes open (may be null).
    void AttachToPluginFile(ZeControl* window);

private:
    class PluginPresetObject : public ZePresetObject
    {
    public:
        explicit PluginPresetObject(ZeAudioPlugin& plugin) noexcept
            : m_plugin(plugin)
        {
        }
        /// Names the preset, then writes the plug-in's preset content into it.
        bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                        const ZeString& proposedName) override;
        /// Loads the preset into the plug-in.
        bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;
        ZeAudioPlugin& GetPlugin() const noexcept { return m_plugin; }

    private:
        ZeAudioPlugin& m_plugin;
    };

    PluginPresetObject m_object;
};
