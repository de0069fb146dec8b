// ZeEffectPipeline: an ordered chain of effect plug-ins that a plug-in keeps beside its own
// processing, with the effect list format of effects files, the clipboard and drag and drop.
#pragma once

#include "core/text/ZeString.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZePluginFactoryRegistry.h"

#include <memory>
#include <vector>

class ZeFileTypeFilterList;

/// Effects created by name from the effect registry, attached to the host as its sub-plug-ins and
/// run in list order on the host's channel buffers. Owns its effects. The list is guarded by the
/// host's second set-up lock (exclusive for changes, shared for stores); Process takes no lock of
/// its own, as it runs inside the host's block, which holds both set-up locks.
class ZeEffectPipeline
{
public:
    explicit ZeEffectPipeline(ZeAudioPlugin* host);
    virtual ~ZeEffectPipeline();
    ZeEffectPipeline(const ZeEffectPipeline&) = delete;
    ZeEffectPipeline& operator=(const ZeEffectPipeline&) = delete;

    /// The owner's change notification after a load; nothing here.
    virtual void OnEffectsChanged() {}

    /// The new effect at the position (clamped to the list), or null when the registry does not
    /// hold the name (logged with "Create effect").
    ZeAudioPlugin* CreateEffect(const ZeString& name, int32_t position);
    /// Deletes every effect of that name (case ignored).
    void DeleteEffectsNamed(const ZeString& name);
    void SetMarked(int32_t row, bool on);
    void SetAllMarked(bool on);
    bool IsMarked(int32_t row) const;
    bool HasMarked() const noexcept;
    void RemoveUnmarked();
    /// Moves the effect at from to the position to (both clamped to the list), so that it runs
    /// there; the others keep their order.
    void MoveEffect(int32_t from, int32_t to);
    /// Tears the effect at the index down and deletes it (nothing outside the list).
    void DeleteEffect(int32_t index);
    void Clear();
    /// Replaces the effects by copies of the source's (marks too).
    void Duplicate(ZeEffectPipeline& source);
    /// Saves or loads the whole list ("effect" elements); loading appends after clearing when asked.
    void Store(ZeStoreContext& context, bool clearBeforeLoad);
    /// Saving writes that effect alone; loading appends the stored effects.
    void StoreEffect(ZeStoreContext& context, ZeAudioPlugin& effect);
    /// Copies the host's processing settings into every effect and sets it up.
    void SetupEffects();
    /// Runs the effects in list order on the channels; true when every effect is bypassed or, with
    /// reportTail, has gone silent. Audio thread; never allocates.
    bool Process(float** channels, int32_t length, bool reportTail);

    /// Appends the effects of one effects file drawn at random from EffectsFolder (recursively,
    /// the files EffectsFileTypes accepts), each then varied by 0.1 around its loaded settings.
    /// Nothing without a folder or a file; a file that cannot be read throws its error.
    void AddRandomEffects();
    /// Forgets every note queued in the effects (their note reset).
    void ResetNotes();

    int32_t GetEffectCount() const noexcept { return static_cast<int32_t>(m_effects.size()); }
    ZeAudioPlugin& GetEffect(int32_t index) const noexcept { return *m_effects[static_cast<size_t>(index)].plugin; }
    const ZeString& GetEffectName(int32_t index) const noexcept { return m_effects[static_cast<size_t>(index)].name; }

    int32_t MinChannels = 0;

    /// The registry every pipeline creates its effects from (filled by the product).
    static ZePluginFactoryRegistry& GetEffectRegistry();
    /// Pairs of plug-in names (old, new) under which stored effects load.
    static std::vector<ZeString> s_effectRenames;
    /// The folder of effects files (empty: none) and the filter of their names (null: every
    /// file; not owned, set by the product).
    static ZeString s_effectsFolder;
    static const ZeFileTypeFilterList* s_effectsFileTypes;

private:
    struct Effect
    {
        std::unique_ptr<ZeAudioPlugin> plugin;
        ZeString name;
        bool marked = false;
    };

    /// The effect list walk: saving writes the effects, loading creates the stored ones here.
    void StoreList(ZeStoreContext& context, const std::vector<Effect*>& effects);
    /// A new effect attached to the host and set up, not yet in the list; null when unknown.
    std::unique_ptr<ZeAudioPlugin> MakeEffect(const ZeString& name);
    void SetUpEffect(ZeAudioPlugin& effect);
    void DeleteAll() noexcept;
    /// The scratch for the channels the host processes (made before any block needs it).
    void PrepareScratch();

    ZeAudioPlugin* m_host;
    std::vector<Effect> m_effects;
    ZeAlignedArray<float> m_scratch;
    int32_t m_scratchLength = 0;
};
