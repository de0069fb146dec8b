// ZeParamLock: the parameter lock of a plug-in: the parameters whose values survive every load of
// settings and presets, its learn mode and its stored form ("ParamLock").
#pragma once

#include "modulation/ZeParameterLinkOwner.h"
#include "plugin/core/ZePluginPart.h"
#include "presets/ZeCurrentPreset.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeControl;
class ZePresetManager;
class ZePresetObject;
class ZeXMLElement;

/// Owned by its plug-in (ZeAudioPlugin::CreateParamLock), which outlives it. Each link names one
/// locked parameter; its "Value" keeps the value saved at the start of a load. The link list is
/// changed only under the owner's lock (load, learning, editing), and the save and restore steps
/// take it too; Enabled is a plain flag. Runs on the thread of the load or the GUI thread.
class ZeParamLock final : public ZePluginPart, public ZeParameterLinkOwner<ZeParamLock>
{
public:
    explicit ZeParamLock(ZeAudioPlugin* plugin);
    ~ZeParamLock() override;

    /// Every link deleted, Enabled and learning off.
    void Reset() override;
    /// Whether an enabled link of the switched-on lock targets the parameter (ignoring case).
    bool IsLocked(const ZeString& name) const noexcept;
    bool KeepsParameter(const ZeString& name) const noexcept override { return IsLocked(name); }
    bool TargetsParameter(int32_t index) const noexcept override { return HasLinkTo(index); }
    /// Adds a link that locks the host parameter at index (under the lock).
    ZeParameterLink* Lock(int32_t parameterIndex) { return AddLink(parameterIndex); }
    /// Whether a switched-on link targets the host parameter at index (the value the lock keeps
    /// while it is on). A link switched off in the lock window keeps nothing.
    bool KeepsIndex(int32_t parameterIndex) const noexcept;
    /// Locks the host parameter at index: its link switched on again, else a new link (under the lock).
    void LockIndex(int32_t parameterIndex);
    /// A multiparameter's lock button: the link whose target is named name (ignoring case), made
    /// for the parameter of that name when there is none (index -1 for an unknown name), is switched
    /// on or off; switching one on switches the lock on. Throws "Could not acquire lock." when the
    /// list is busy (nothing changes then).
    void SetLocked(const ZeString& name, bool locked);

    /// The start of a settings load: the outermost one saves every link's target value when the
    /// lock is on then; inner ones only count, so the outermost start decides the whole bracket.
    void BeforeLoad() override;
    /// Its end: the outermost one writes the saved values back into the enabled links' targets
    /// when the lock was on at its start.
    void AfterLoad() noexcept override;
    /// "Enabled" and the links as "Parameter" sub-items; loading replaces the links (targets found
    /// again by name, a gone one kept with its name, locking nothing) and ends learning. Given the
    /// root of a preset tree, only finds the targets again.
    void Store(ZeStoreContext& context) override;
    /// The links as "Parameter" sub-items holding each link's own fields (no value backup: the lock
    /// keeps none). Loading reads every link before the list changes, so a damaged one leaves the
    /// old links; the new list then replaces them under the lock and the links are attached.
    void StoreLinks(ZeStoreContext& context);
    /// The plug-in's periodic update (GUI thread): learns the moves reported since.
    void ProcessIdle() override { ProcessLearnRequests(); }
    /// Finds every link's target again by its name; a name that is gone leaves the link at no target.
    void ResolveLinkTargets();
    /// The links' upkeep: ResolveLinkTargets.
    void ResolveLinks() override { ResolveLinkTargets(); }

    int32_t GetLoadDepth() const noexcept { return m_loadDepth; }
    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }
    /// The lock's window and the parameter menu's "Lock" are the editor's (ZeParamLockEditor:
    /// OpenEditor, CloseEditor, ToggleParameterLock).

    /// The lock's own presets (the plug-in's name + "ParamLock"), made on first use.
    ZePresetManager& GetPresets();
    /// Asks for the preset's name and information, then stores the lock into the preset's "Data".
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName);
    /// One undo step; under the plug-in lock the lock loads from the preset's "Data" ("Enabled" and
    /// the links). A preset without its data is damaged and raises "Value doesn't have correct
    /// format." before anything changes.
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window);

    bool Enabled = false;
    /// The lock's own preset last loaded.
    ZeCurrentPreset m_currentPreset;

protected:
    ZeAudioPlugin* GetLinkPlugin() const noexcept override { return m_plugin; }

private:
    void EndLearning();

    /// A locked parameter's value taken at the start of the outermost load. Kept apart from the
    /// links, which a load of the plug-in's state replaces by the stored ones.
    struct Saved
    {
        ZeString name;
        double value;
        bool enabled;
    };

    ZeAudioPlugin* m_plugin;
    std::unique_ptr<ZePresetObject> m_presetObject;
    std::unique_ptr<ZePresetManager> m_presets;
    int32_t m_loadDepth = 0;
    bool m_activeDuringLoad = false;
    std::vector<Saved> m_saved;
};

/// The part maker's step: makes the lock and gives it to the plug-in.
void ZeMakeParamLock(ZeAudioPlugin& plugin);
