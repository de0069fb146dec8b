// ZeAudioPluginProcessorHost: the base of the plug-ins that build their modules from a catalogue
// of processor types (the modular and the list-hosting plug-ins).
#pragma once

#include "hosting/ZeAudioPluginWithFX.h"
#include "plugin/core/ZeVoiceState.h"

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
    /// Empty, a preset number or a preset name: the preset a module of this type starts with.
    ZeString initialPreset;

    /// Selects and loads the initial preset in a module's new plug-in. A text that names no preset
    /// loads nothing, and a preset file that cannot be read leaves the plug-in as it was made.
    void LoadInitialPreset(ZeAudioPlugin& plugin) const;
};

class ZeAudioPluginProcessorHost;

/// The voice state of a processor host: the host, the configuration stamp it was built under, a
/// selection value (-1; the selector keeps the module latched at the voice's start there, the order
/// plug-in its permutation code) and one member per voice target in position order: the module plug-in's
/// own voice state, or an empty state when it keeps none. Notify forwards to every member in
/// order. Built outside the audio thread; owns its members.
class ZeProcessorStateBlock : public ZeVoiceState
{
public:
    ZeProcessorStateBlock(ZeAudioPluginProcessorHost& owner, int32_t stamp);
    ~ZeProcessorStateBlock() override;

    void Notify() override;

    ZeAudioPluginProcessorHost& GetOwner() const noexcept { return *m_owner; }
    int32_t GetStamp() const noexcept { return m_stamp; }
    int32_t GetMemberCount() const noexcept { return static_cast<int32_t>(m_members.size()); }
    ZeVoiceState& GetMember(int32_t position) const noexcept { return *m_members[static_cast<size_t>(position)]; }
    /// Appends a member (owned from now on); a null state becomes an empty one of the plug-in.
    void AddMember(std::unique_ptr<ZeVoiceState> state, ZeAudioPlugin* plugin);

    int32_t selection = -1;

private:
    ZeAudioPluginProcessorHost* m_owner;
    int32_t m_stamp;
    std::vector<std::unique_ptr<ZeVoiceState>> m_members;
};

/// A hosting plug-in with a processor catalogue (filled by the product, entries not owned), type
/// aliases for stored names that changed, a module limit and the configuration stamp that tells a
/// stale voice from a current one. GUI thread, but for the stamp (any thread).
class ZeAudioPluginProcessorHost : public ZeAudioPluginWithFX
{
    friend class ZeAudioPluginModularEditor;
    friend class ZeAudioPluginListBaseEditor;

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

    // ---- voices: the host's voice events forwarded to the modules' sub-voices (audio thread) ----
    /// The module positions that take part in voices: every record.
    virtual int32_t GetVoiceTargetCount() const { return GetSubPluginCount(); }
    /// The record at a voice position (no range check).
    virtual SubPlugin& GetVoiceTarget(int32_t position) const { return GetSubPlugin(position); }
    /// Whether the module at the position takes a starting voice; true here.
    virtual bool AcceptsVoiceNote(int32_t /*position*/, const ZeVoiceNote& /*voice*/, ZeProcessorStateBlock& /*state*/)
    {
        return true;
    }
    /// A ZeProcessorStateBlock with one member per module under the current stamp; built while a
    /// module is being set up (its first set-up lock held elsewhere), it carries a stale stamp so that
    /// the voice is rebuilt. Not on the audio thread.
    std::unique_ptr<ZeVoiceState> CreateVoiceState() override;
    /// The empty block CreateVoiceState fills (a derived host may keep more per voice). Not on the
    /// audio thread.
    virtual std::unique_ptr<ZeProcessorStateBlock> NewStateBlock(int32_t stamp);
    /// False when the state's stamp is stale. Otherwise every accepting module's sub-voice starts
    /// (released from the start unless the record receives notes); a module whose sub-plug-in is
    /// being set up, or whose StartVoice says false, stays inactive.
    bool StartVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    /// Forwarded to the active sub-voices (busy modules skipped); nothing with a stale stamp.
    void NoteOffVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    /// Marks the sub-voices released, then forwards as NoteOffVoice does.
    void ReleaseVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    void RetriggerVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    void EndVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    /// The host's own voice block, then every target's, in position order, each target's plug-in
    /// first taking over this host's timing (its voices are processed with it).
    void OnVoiceBlock(int32_t n) override;
    /// The same forwarding for one position alone; StartVoiceAt is false when the module's first
    /// set-up lock is busy.
    bool StartVoiceAt(const ZeVoiceNote& voice, ZeProcessorStateBlock& state, int32_t position);
    void NoteOffVoiceAt(const ZeVoiceNote& voice, ZeProcessorStateBlock& state, int32_t position);
    void ReleaseVoiceAt(const ZeVoiceNote& voice, ZeProcessorStateBlock& state, int32_t position);
    void RetriggerVoiceAt(const ZeVoiceNote& voice, ZeProcessorStateBlock& state, int32_t position);
    void EndVoiceAt(const ZeVoiceNote& voice, ZeProcessorStateBlock& state, int32_t position);
    /// The value passed on to every module's plug-in in module order, with its module; no lock.
    void NotifySubPlugins(intptr_t value, ZeEventReceiver* record) override;

    /// The state as a block of this host under the current stamp; null otherwise.
    ZeProcessorStateBlock* CurrentBlock(ZeVoiceState* state) const noexcept;

    int32_t m_maxModules = 2147483647;
    std::atomic<int32_t> m_configurationStamp{0};

protected:
    std::vector<const ZeProcessorType*> m_processorTypes;
    std::vector<std::pair<ZeString, ZeString>> m_typeAliases;
};
