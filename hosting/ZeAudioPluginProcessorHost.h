// ZeAudioPluginProcessorHost: the base of the plug-ins that build their modules from a catalogue
// of processor types (the modular and the list-hosting plug-ins).
#pragma once

#include "hosting/ZeAudioPluginWithFX.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

/// One entry of a processor catalogue: the names a type is shown, stored and numbered by, its
/// input and output counts and the factory of its plug-in. Input count: negative for inputs given
/// by a lane mask, 0 for a generator, positive for a fixed count; the output count is used by its
/// absolute value.
struct ZeProcessorType
{
    ZeString displayName;
    ZeString typeName;
    ZeString baseName;
    ZeString category;
    int32_t inputCount = 1;
    int32_t outputCount = 1;
    bool midiInputDefault = false;
    ZeAudioPluginWithFX::Factory factory = nullptr;
    ZeString initialPreset;
};

/// A hosting plug-in with a processor catalogue (filled by the product, entries not owned), type
/// aliases for stored names that changed, a module limit and the configuration stamp that tells a
/// stale voice from a current one. GUI thread, but for the stamp (any thread).
class ZeAudioPluginProcessorHost : public ZeAudioPluginWithFX
{
public:
    ZeAudioPluginProcessorHost() = default;

    /// Appends a catalogue entry (not owned; it must outlive the host).
    void AddProcessorType(const ZeProcessorType* type) { m_processorTypes.push_back(type); }
    const std::vector<const ZeProcessorType*>& GetProcessorTypes() const noexcept { return m_processorTypes; }
    /// Maps an old type name to a new one (keys compare without case).
    void AddTypeAlias(const ZeString& from, const ZeString& to);
    /// The alias of a name; null when it has none.
    const ZeString* FindTypeAlias(const ZeString& name) const noexcept;

    /// The first type whose display name equals the text (case ignored); null when none does.
    const ZeProcessorType* FindTypeByDisplayName(const ZeString& text) const noexcept;
    /// The first type whose type name equals the text, else the first whose display or base name
    /// does; null otherwise.
    const ZeProcessorType* FindType(const ZeString& text) const noexcept;
    /// FindType, then along the alias chain (at most one step per catalogue entry, stopping at an
    /// empty alias or at the text asked for).
    const ZeProcessorType* FindTypeWithAliases(const ZeString& text) const noexcept;

    /// Effects take 1 or 2 inputs and give 1 output; generators take none and give 1.
    static bool AcceptsEffectType(const ZeProcessorType& type) noexcept;
    static bool AcceptsGeneratorType(const ZeProcessorType& type) noexcept;

    /// The hosted processors: one per module, the plug-in its module holds (no range check).
    int32_t GetProcessorCount() const noexcept { return GetSubPluginCount(); }
    ZeAudioPlugin& GetProcessor(int32_t index) const noexcept { return GetSubPlugin(index).GetPlugin(); }
    /// Whether any module counts as an active effect.
    bool HasActiveEffect() const;

    /// "Name" (the type name, Id) and "FullName" (the unique name) of a module; a load reads what
    /// is present.
    static void StoreModuleNames(ZeStoreContext& context, SubPlugin& record);
    /// Gives every module whose Name repeats an earlier one's (case ignored) the next free name
    /// made from its type's base name.
    void RepairRepeatedNames();
    /// Every module gets a fresh unique name from its type's base name (renames are lost).
    void RenameAllModules();
    /// The modules renamed, then the smart randomisation of the host and every module.
    void GenerateRandomSettingsSmart() override;
    /// The base name the module at index takes its unique names from.
    virtual ZeString GetModuleBaseName(int32_t index) const { return GetSubPlugin(index).Id; }

    int32_t m_maxModules = 2147483647;
    std::atomic<int32_t> m_configurationStamp{0};

protected:
    std::vector<const ZeProcessorType*> m_processorTypes;
    std::vector<std::pair<ZeString, ZeString>> m_typeAliases;
};
