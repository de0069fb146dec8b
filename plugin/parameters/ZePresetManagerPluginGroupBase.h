// ZePresetManagerPluginGroupBase: the presets of one parameter group of a plug-in.
#pragma once

#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>

class ZeGroupParameter;

/// Keeps presets of one group alone: its preset object stores the group's parameters through the
/// owner's StoreGroup. Made by Create, which gives it to the group (the group owns it and deletes
/// it before itself). GUI thread. A group without an owner neither saves nor loads.
class ZePresetManagerPluginGroupBase : public ZePresetManager
{
public:
    /// Sets the manager up on the group (the file is name + ".presets" in the user's data root) and
    /// installs it as the group's preset manager, deleting a previous one; options are the preset
    /// bar's (the instrument's groups pass 7).
    static ZePresetManagerPluginGroupBase* Create(ZeGroupParameter& group, const ZeString& name, int32_t options);
    ~ZePresetManagerPluginGroupBase() override;

    ZePresetObject& GetPresetObject() noexcept { return m_object; }
    int32_t GetBarOptions() const noexcept { return m_barOptions; }

private:
    /// The preset object whose target is the group.
    class GroupPresetObject : public ZePresetObject
    {
    public:
        explicit GroupPresetObject(ZeGroupParameter& group) noexcept
            : m_group(group)
        {
        }
        /// Names the preset, then the owner's StoreGroup saves the group into it.
        bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                        const ZeString& proposedName) override;
        /// The owner's StoreGroup loads it (failures dropped: false), then the after-load set-up
        /// and refresh run in every case.
        bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;

    private:
        ZeGroupParameter& m_group;
    };

    ZePresetManagerPluginGroupBase(ZeGroupParameter& group, int32_t options);

    GroupPresetObject m_object;
    int32_t m_barOptions;
};
