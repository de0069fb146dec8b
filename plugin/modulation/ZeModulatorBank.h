// ZeModulatorBank: a plug-in's fixed bank of modulators, their per-block run with the phase-sync
// groups, and the bank's part of the plug-in state ("LFOs").
#pragma once

#include "plugin/modulation/ZeLFO.h"

#include <memory>
#include <vector>

/// Owned by its plug-in (ZeAudioPlugin::CreateModulators), which outlives it. ProcessBlock runs on
/// the audio thread under the plug-in's processing lock; Prepare under the plug-in lock; Store and
/// the rest on the GUI thread.
class ZeModulatorBank
{
public:
    static constexpr int32_t kPhaseGroups = 4;

    ZeModulatorBank(ZeAudioPlugin* plugin, int32_t count);
    ~ZeModulatorBank();
    ZeModulatorBank(const ZeModulatorBank&) = delete;
    ZeModulatorBank& operator=(const ZeModulatorBank&) = delete;

    int32_t GetCount() const noexcept { return static_cast<int32_t>(m_modulators.size()); }
    ZeAudioPlugin::ZeLFO& Get(int32_t index) noexcept { return *m_modulators[static_cast<size_t>(index)]; }

    /// Every modulator's Prepare; the phase groups forgotten.
    void Prepare();
    /// One block: when the bank runs (its switch on, some modulator runnable with a link), every
    /// runnable modulator in bank order. inputs may be null.
    void ProcessBlock(float** inputs, int32_t n);
    /// Whether some modulator is enabled, not suspended and has at least one link.
    bool IsActive() const noexcept;
    /// Joins the modulator to phase group g (1..4) for this block of n samples: the first member
    /// whose rate differs leads with its rate and phase; the others take the group's.
    void SyncPhaseGroup(ZeAudioPlugin::ZeLFO& modulator, int32_t group, int32_t n) noexcept;
    /// Passes a note to every modulator (audio thread).
    void ProcessNote(int32_t channel, int32_t key, bool on, double velocity);
    /// Reports a moved parameter to every learning modulator (posted to the GUI thread).
    void ParameterMoved(int32_t parameterIndex, double value);

    /// The modulators as "LFO" + index children of the context's element ("LFOs"): saving writes a
    /// modulator only when one of its links is enabled; loading resets a modulator without child.
    void Store(ZeStoreContext& context);

private:
    struct PhaseGroup
    {
        double increment = 0.0;
        double start = 0.0;
        double next = 0.0;
        bool led = false;
        bool set = false;
        bool ran = false;
    };

    ZeAudioPlugin* m_plugin;
    std::vector<std::unique_ptr<ZeAudioPlugin::ZeLFO>> m_modulators;
    PhaseGroup m_groups[kPhaseGroups];
};
