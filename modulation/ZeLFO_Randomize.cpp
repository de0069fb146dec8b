// ZeLFO: the modulator's presets and its randomisation (a random preset and random
// targets).
#include "modulation/ZeLFO.h"

#include "core/settings/ZeGlobalDefaults.h"
#include "core/threads/ZeLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cmath>

// Builds two preset managers on first use, one for the modulator's settings and one for its list
// of targets, each over an adapter that leads back to this modulator. Saving or loading a target
// list goes through its adapter to StoreTargetListLocked, which transfers the list under locks
// taken from the owner's root. Randomize runs the settings manager's randomizer and then changes
// the links, after putting back the original values and before remembering them anew.
ZePresetManager& ZeLFO::GetPresets()
{
    if (!m_presets)
    {
        m_presetObject = std::make_unique<ZeForwardingPresetObject<ZeLFO>>(*this);
        m_presets = std::make_unique<ZePresetManager>();
        m_presets->Setup(m_presetObject.get(), ZeString("ZeModulator"), nullptr, ZeString());
        m_presets->SetCurrentPresetRecord(&CurrentPreset);
    }
    return *m_presets;
}

namespace
{
/// The presets of a modulator's target list: "Enabled" and the links, through the plug-in's locks.
class ZeTargetListPresetObject final : public ZePresetObject
{
public:
    explicit ZeTargetListPresetObject(ZeLFO& modulator) noexcept
        : m_modulator(modulator)
    {
    }
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override
    {
        // The base class runs first; if it returns false, no target data is written to the
        // element.
        if (!ZePresetObject::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
            return false;
        ZeStoreContext context{ZeStoreContext::kSaving, &preset};
        m_modulator.StoreTargetListLocked(context);
        return true;
    }
    bool LoadPreset(ZeXMLElement& preset, ZeControl*) override
    {
        ZeUndoStoreGuard undo(m_modulator.GetPlugin());
        ZeStoreContext context{0, &preset};
        m_modulator.StoreTargetListLocked(context);
        return true;
    }

private:
    ZeLFO& m_modulator;
};
} // namespace

ZePresetManager& ZeLFO::GetTargetListPresets()
{
    if (!m_targetPresets)
    {
        m_targetPresetObject = std::make_unique<ZeTargetListPresetObject>(*this);
        m_targetPresets = std::make_unique<ZePresetManager>();
        // The owner's name leads the word, so an owner named "Delay" gives
        // "DelayModulatorParameters"; without an owner it is just "ModulatorParameters".
        ZeString word = m_owner != nullptr ? m_owner->GetName() : ZeString();
        word.Append(ZeString("ModulatorParameters"));
        m_targetPresets->Setup(m_targetPresetObject.get(), word, nullptr, ZeString());
        m_targetPresets->SetCurrentPresetRecord(&TargetListPreset);
    }
    return *m_targetPresets;
}

void ZeLFO::StoreTargetListLocked(ZeStoreContext& context)
{
    ZeLinkOwnerStoreLocks locks(m_owner->GetRoot());
    StoreTargetList(context);
    // Only a load replaces the links, so a save skips resolving and the parameter rebuild.
    if (!context.IsSaving())
    {
        ResolveTargets();
        if (CreateLinkParameters())
        {
            ZePluginEventArgs args{m_owner, 0};
            m_owner->OnClearParametersRequest.ExecuteImmediately(args);
            m_owner->OnRebuildParametersRequest.ExecuteImmediately(args);
        }
    }
}

void ZeLFO::RandomTargets()
{
    RandomizeLinks();
}

void ZeLFO::Randomize()
{
    // One undo step; the preset load inside finds the step open and stores none of its own.
    ZeUndoStoreGuard undo(m_owner);
    {
        ZeAudioPluginBase::ChangeLocks locks(*m_owner);
        // Tested before the randomizer runs, because loading settings goes through Store, which
        // clears m_editingSuspended.
        if (Enabled.IsOn() && !m_editingSuspended)
        {
            ZeLockGuard guard(m_lock, false, 1);
            RestoreOriginalValues();
        }
        GetPresets().RunRandomizer();
        RandomTargets();
    }
    // Resolving comes before RememberOriginalValues, so the values are remembered for the new
    // links rather than the old ones.
    ResolveTargets();
    ZeLockGuard guard(m_lock, false, 1);
    RememberOriginalValues();
}
