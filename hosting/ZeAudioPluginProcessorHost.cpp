// The processor catalogue of the processor hosts: lookups by name and along the aliases, and the
// initial presets of the types' modules.
#include "hosting/ZeAudioPluginProcessorHost.h"

#include "hosting/ZeHosting_Internal.h"

namespace
{
bool SameText(const ZeString& a, const ZeString& b) noexcept
{
    // The length limit is the largest int32_t, so whole texts are compared: "Delay" and "Delay 2"
    // differ, "Delay" and "DELAY" match.
    return a.CompareNoCase(0, b, 0, 2147483647) == 0;
}
} // namespace

void ZeProcessorType::LoadInitialPreset(ZeAudioPlugin& plugin) const
{
    if (initialPreset.IsEmpty())
        return;
    // Only ZeException stops here; an exception of another type still reaches the caller.
    try
    {
        plugin.SelectPreset(initialPreset, true);
    }
    catch (const ZeException&)
    {
        // A module is made even when its preset file is unreadable: it starts as its type makes it.
    }
}

void ZeAudioPluginProcessorHost::AddTypeAlias(const ZeString& from, const ZeString& to)
{
    // A key already present gets the new target instead of a second entry, because lookups stop at
    // the first match and would never reach a later one.
    for (auto& alias : m_typeAliases)
        if (SameText(alias.first, from))
        {
            alias.second = to;
            return;
        }
    m_typeAliases.emplace_back(from, to);
}

const ZeString* ZeAudioPluginProcessorHost::FindTypeAlias(const ZeString& name) const noexcept
{
    // The result points into m_typeAliases, so a later AddTypeAlias that grows the vector leaves
    // it dangling.
    for (const auto& alias : m_typeAliases)
        if (SameText(alias.first, name))
            return &alias.second;
    return nullptr;
}

const ZeProcessorType* ZeAudioPluginProcessorHost::FindTypeByDisplayName(const ZeString& text) const noexcept
{
    for (const ZeProcessorType* type : m_processorTypes)
        if (SameText(type->displayName, text))
            return type;
    return nullptr;
}

const ZeProcessorType* ZeAudioPluginProcessorHost::FindType(const ZeString& text) const noexcept
{
    // Type names get a full pass of their own, so a type name late in the catalogue wins over an
    // equal display name earlier: if entry 0 is displayed as "Filter" and entry 1 has the type
    // name "Filter", the result is entry 1.
    for (const ZeProcessorType* type : m_processorTypes)
        if (SameText(type->typeName, text))
            return type;
    for (const ZeProcessorType* type : m_processorTypes)
        if (SameText(type->displayName, text) || SameText(type->baseName, text))
            return type;
    return nullptr;
}

const ZeProcessorType* ZeAudioPluginProcessorHost::FindTypeWithAliases(const ZeString& text) const noexcept
{
    if (const ZeProcessorType* type = FindType(text))
        return type;
    ZeString current(text);
    // The step limit ends loops that never come back to the text asked for: with three types and
    // aliases A to B, B to C and C to B, a search for an unknown A stops after three steps and
    // gives null.
    for (size_t step = 0; step < m_processorTypes.size() && !m_typeAliases.empty(); ++step)
    {
        const ZeString* next = FindTypeAlias(current);
        if (next == nullptr || next->IsEmpty() || SameText(*next, text))
            break;
        current = *next;
        if (const ZeProcessorType* type = FindType(current))
            return type;
    }
    return nullptr;
}

bool ZeAudioPluginProcessorHost::AcceptsEffectType(const ZeProcessorType& type) noexcept
{
    // A negative input count (a lane mask) passes neither this test nor the generator one.
    return (type.inputCount == 1 || type.inputCount == 2) && type.outputCount == 1;
}

bool ZeAudioPluginProcessorHost::AcceptsGeneratorType(const ZeProcessorType& type) noexcept
{
    return type.inputCount == 0 && type.outputCount == 1;
}

void ZeAudioPluginProcessorHost::StoreModuleNames(ZeStoreContext& context, SubPlugin& record)
{
    using ze::detail::Key;
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        element.SetAttribute(Key<"Name">(), ZeVariant(record.Id));
        element.SetAttribute(Key<"FullName">(), ZeVariant(record.Name));
        return;
    }
    // An attribute that is absent leaves the record's field as it was.
    if (ZeXMLAttribute* name = element.FindAttribute(Key<"Name">()))
        record.Id = name->GetValue().ToString();
    if (ZeXMLAttribute* full = element.FindAttribute(Key<"FullName">()))
        record.Name = full->GetValue().ToString();
}

void ZeAudioPluginProcessorHost::RepairRepeatedNames()
{
    // The earliest holder keeps its name: of "Gain", "gain", "Gain", the second and third are
    // renamed. The name is emptied first so that the module's own old name does not count as
    // taken.
    for (int32_t k = 1; k < GetSubPluginCount(); ++k)
        for (int32_t i = 0; i < k; ++i)
            if (GetSubPlugin(i).Name.CompareNoCase(0, GetSubPlugin(k).Name, 0, 2147483647) == 0)
            {
                GetSubPlugin(k).Name = ZeString();
                GetSubPlugin(k).Name = MakeUniqueName(GetModuleBaseName(k));
                break;
            }
}

void ZeAudioPluginProcessorHost::RenameAllModules()
{
    // All names are cleared before the first new one is made; in a single loop, the old names of
    // later modules could still block the names wanted by earlier ones.
    for (int32_t i = 0; i < GetSubPluginCount(); ++i)
        GetSubPlugin(i).Name = ZeString();
    for (int32_t i = 0; i < GetSubPluginCount(); ++i)
        GetSubPlugin(i).Name = MakeUniqueName(GetModuleBaseName(i));
}

void ZeAudioPluginProcessorHost::GenerateRandomSettingsSmart()
{
    RenameAllModules();
    ZeAudioPluginWithFX::GenerateRandomSettingsSmart();
}

bool ZeAudioPluginProcessorHost::HasActiveEffect() const
{
    for (int32_t i = 0; i < GetSubPluginCount(); ++i)
        if (GetSubPlugin(i).IsActiveEffect())
            return true;
    return false;
}
