// ZeModulatorBank: a plug-in's fixed bank of modulators, their per-block run with the phase-sync
// groups, and the bank's part of the plug-in state ("LFOs").
#pragma once

#include "modulation/ZeLFO.h"
#include "plugin/core/ZePluginPart.h"

#include <memory>
#include <vector>

/// One phase group's record of the current round: the leader (the first member to call in with a
/// rate that differs from the group's) gives the rate and the start phase, the later members take
/// them.
struct ZeModulatorSync
{
    bool leaderSet = false;
    int32_t calls = 0;
    int32_t leaderPosition = 0;
    double startPhase = 0.0;
    double endPhase = 0.0;
    double rate = 0.0;

    /// Before every block: a new round at the end phase of the last one, with no rate yet.
    void BeginBlock() noexcept
    {
        if (calls < leaderPosition)
            leaderSet = false;
        startPhase = endPhase;
        rate = 0.0;
        calls = 0;
    }
};

/// Owned by its plug-in (ZeAudioPlugin::CreateModulators), which outlives it. ProcessBlock runs on
/// the audio thread under the plug-in's processing lock; Prepare under the plug-in lock; Store and
/// the rest on the GUI thread.
class ZeModulatorBank final : public ZePluginPart
{
public:
    static constexpr int32_t kPhaseGroups = 4;

    ZeModulatorBank(ZeAudioPlugin* plugin, int32_t count);
    ~ZeModulatorBank() override;
    ZeModulatorBank(const ZeModulatorBank&) = delete;
    ZeModulatorBank& operator=(const ZeModulatorBank&) = delete;

    int32_t GetCount() const noexcept override { return static_cast<int32_t>(m_modulators.size()); }
    ZeLFO& Get(int32_t index) noexcept { return *m_modulators[static_cast<size_t>(index)]; }

    /// Every modulator's host parameters, in bank order (while the plug-in builds its list);
    /// outside the V10 compatibility mode of older layouts only each modulator's "Enabled" stays
    /// automatable.
    void RegisterParameters() override;
    /// The modulator whose "Enabled" is parameter, or -1.
    int32_t FindItemOwning(const ZeParameter* parameter) const override;
    /// Every modulator's Prepare; the phase groups forgotten.
    void Prepare() override;
    /// One block: when the bank runs (its switch on, some modulator runnable with a link), every
    /// runnable modulator in bank order. inputs may be null.
    void ProcessBlock(float** inputs, int32_t n) override;
    /// Whether some modulator is enabled, not suspended and has at least one link.
    bool IsActive() const noexcept;
    /// Whether the bank runs: modulation on in the plug-in and the bank active.
    bool NeedsShortBlocks() override;
    /// Every modulator's target edit (BeginTargetEdit, EndTargetEdit).
    void BeginParameterEdit(int32_t index) override;
    void EndParameterEdit(int32_t index, double value) override;
    /// The sync records of the four phase groups (record s - 1 serves group s).
    ZeModulatorSync* GetSyncTable() noexcept { return m_sync; }
    /// Phase group g (0-based record of the table) for a modulator's block of n samples: the first
    /// member of a round whose rate differs from the group's leads (false); the others run at the
    /// group's rate from its start phase (true when their own rate differed). Audio thread.
    static bool SyncModulatorPhase(ZeModulatorSync* table, int32_t group, double& phase, double& rate,
                                   int32_t n) noexcept;
    /// A note-on or note-off of the plug-in's MIDI dispatch to every modulator; other messages
    /// pass by (audio thread).
    void ProcessMIDIMessage(const uint8_t* message) noexcept override;
    /// Passes a note to every modulator (audio thread).
    void ProcessNote(int32_t channel, int32_t key, bool on, double velocity);
    /// Reports a moved parameter to every learning modulator (posted to the GUI thread).
    void ParameterMoved(int32_t parameterIndex, double value);
    /// The plug-in's periodic update (GUI thread): the modulators learn the moves reported since
    /// and set their detectors up for changed settings.
    void ProcessIdle() override;
    /// Whether a modulator's link targets the host parameter at index.
    bool TargetsParameter(int32_t index) const noexcept override;
    /// Every modulator's link parameters made or dropped by its "Assignable parameter ranges".
    bool UpdateParameterBlocks() override;
    /// Every modulator's links find their targets by name, under its lock (tried: a
    /// busy one throws "Could not acquire lock.", those before it stay resolved).
    void ResolveLinks() override;
    /// Every modulator's refresh step: its switched-off links removed and the change announced.
    void RefreshItems() override;
    /// With the bank switched on, every running modulator (IsRunnable) computes its value for no
    /// samples and no audio over the channel count, moving its targets to it (set-up, under the
    /// plug-in's locks).
    void UpdateChannels(int32_t channels) override;
    /// Every link whose target name equals name (ignoring case), as (0, item, link).
    void FindLinksNamed(const ZeString& name, std::vector<ZePluginPartLink>& found) const override;

    /// The modulators as "LFO" + index children of the context's element ("LFOs"): saving writes a
    /// modulator only when one of its links is enabled; loading resets a modulator without child.
    /// The plug-in's state stores in two passes: Store, the settings, before the host-parameter
    /// list is rebuilt; StoreSecondPass, the target lists ("ParameterListPreset", "Enabled" and the
    /// links), after it (and after the multiparameters' links). StoreWhole does both in one (bank
    /// presets). A load without a modulator's child resets it (the second pass: drops its links).
    void Store(ZeStoreContext& context) override;
    void StoreSecondPass(ZeStoreContext& context) override;
    void StoreWhole(ZeStoreContext& context);
    /// Every modulator with links loses them, under its lock (waited for).
    void ClearLinksForLoad() override;
    /// The bank menu's "Randomize" as one undo step (nothing for an empty bank): with the plug-in's
    /// locks held and the locked parameters kept, k random modulators (k below min(count, 4)) are
    /// switched on and randomised, the others restored and switched off; then the plug-in's
    /// after-load refresh. "Could not acquire lock." when a lock is busy.
    void RandomizeModulators();
    /// "Randomize (only enabled)": every enabled, editable modulator randomised and left on.
    void RandomizeEnabledModulators();
    /// Every modulator restores its targets when enabled and is switched off.
    void DisableModulators();
    /// Under the processing lock, every enabled and editable modulator sets its targets back.
    void RestoreModulatorTargets();
    /// Modulators were switched: the editor hears that what it shows changed (the modulators panel
    /// follows the switches at its next frame).
    void UpdateModulatorsActive();
    /// Puts a modulator of the bank to work: one that is off is switched on and announces it (host,
    /// controls); then UpdateModulatorsActive.
    void SwitchModulatorOn(ZeLFO& modulator);
    /// The full manual's main view shows a modulation at work: the first modulator is switched on
    /// and, while it has no link, gets one "Interval" link to the first host parameter with "Value"
    /// 0 and "MaxValue" 1. Nothing for an empty bank.
    void PrepareDocumentedView() override;

    /// The plug-in that owns the bank (null for a bank made without one).
    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }

private:
    enum class StorePass
    {
        Settings,
        Targets,
        Whole
    };
    void StoreItems(ZeStoreContext& context, StorePass pass);

    ZeAudioPlugin* m_plugin;
    std::vector<std::unique_ptr<ZeLFO>> m_modulators;
    ZeModulatorSync m_sync[kPhaseGroups];
};
