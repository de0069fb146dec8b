/*
 * Saves and loads the presets of a single parameter group by passing the group and an XML element
 * to StoreGroup of the owning plug-in. Create builds a manager around its embedded preset object
 * and gives it to the group, and saving and loading then go through that object. A load catches
 * every exception of StoreGroup and goes on to the after-load steps, while a save lets them
 * through.
 */
#include "plugin/parameters/ZePresetManagerPluginGroupBase.h"

#include "core/ZeException.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/ZeParameter.h"

#include <memory>

ZePresetManagerPluginGroupBase::ZePresetManagerPluginGroupBase(ZeGroupParameter& group, int32_t options)
    : m_object(group)
    , m_barOptions(options)
{
}

ZePresetManagerPluginGroupBase::~ZePresetManagerPluginGroupBase() = default;

ZePresetManagerPluginGroupBase* ZePresetManagerPluginGroupBase::Create(ZeGroupParameter& group, const ZeString& name,
                                                                       int32_t options)
{
    std::unique_ptr<ZePresetManagerPluginGroupBase> manager(new ZePresetManagerPluginGroupBase(group, options));
    manager->Setup(&manager->m_object, name, nullptr, ZeString());
    // Taken before the move empties the unique_ptr. The manager stays at its address, so this
    // pointer and the one to m_object given to Setup hold until the group drops the manager.
    ZePresetManagerPluginGroupBase* made = manager.get();
    group.SetPresetManager(std::move(manager));
    return made;
}

bool ZePresetManagerPluginGroupBase::GroupPresetObject::SavePreset(ZeXMLElement& preset, int32_t presetIndex,
                                                                   ZeControl* parent, bool alreadyNamed,
                                                                   const ZeString& proposedName)
{
    ZeAudioPluginBase* owner = m_group.GetOwner();
    if (owner == nullptr)
        return false;
    // When the base class returns false, the group is not written.
    if (!ZePresetObject::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    ZeStoreContext context{ZeStoreContext::kSaving, &preset};
    return owner->StoreGroup(&m_group, context);
}

bool ZePresetManagerPluginGroupBase::GroupPresetObject::LoadPreset(ZeXMLElement& preset, ZeControl*)
{
    ZeAudioPluginBase* owner = m_group.GetOwner();
    if (owner == nullptr)
        return false;
    bool result = false;
    try
    {
        ZeStoreContext context{0, &preset};
        // A throw skips this assignment, so result stays false.
        result = owner->StoreGroup(&m_group, context);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZePresetManagerPluginGroupBase::LoadPreset");
    }
    // The group was loaded without the plug-in's locks; the set-up after it takes them.
    if (auto* plugin = dynamic_cast<ZeAudioPlugin*>(owner))
        plugin->AfterLoadSetup(true);
    owner->RefreshAfterLoad();
    return result;
}
