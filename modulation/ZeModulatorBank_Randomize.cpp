// ZeModulatorBank: the bank menu's randomisation, switching on and off, the targets' restore and
// the modulation the full manual's main view shows.
#include "modulation/ZeModulatorBank.h"

#include "core/settings/ZeGlobalDefaults.h"
#include "core/threads/ZeLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"

#include <algorithm>

namespace
{
constexpr int32_t kExclusive = 1;

// OnEnabledChanged runs only when SetOn returns true, so callers may ask for a state without
// checking the current one first.
void SwitchEnabled(ZeLFO& modulator, bool on)
{
    if (modulator.Enabled.SetOn(on))
        modulator.OnEnabledChanged();
}
} // namespace

// Announces the switch through NotifyChange rather than SwitchEnabled's OnEnabledChanged. The
// bank-wide update follows even when the modulator was already on.
void ZeModulatorBank::SwitchModulatorOn(ZeLFO& modulator)
{
    if (!modulator.Enabled.IsOn())
    {
        modulator.Enabled.SetOn(true);
        modulator.Enabled.NotifyChange(false, false, true);
    }
    UpdateModulatorsActive();
}

void ZeModulatorBank::PrepareDocumentedView()
{
    if (GetCount() == 0)
        return;
    ZeLFO& first = Get(0);
    // The link first, so that the modulator starts with its target's value remembered.
    if (first.GetLinkCount() == 0 && m_plugin != nullptr && m_plugin->GetRecordCount() > 0)
        first.LinkParameter(0, 0.0, 1.0);
    SwitchModulatorOn(first);
}

// Switches stay as they are: only the targets move back. Modulators that are off or have editing
// suspended are skipped.
void ZeModulatorBank::RestoreModulatorTargets()
{
    const ZeAudioPlugin::ChangeLocks locks(*m_plugin, ZeAudioPlugin::ChangeWait::Try);
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        if (modulator->Enabled.IsOn() && !modulator->IsEditingSuspended())
        {
            ZeLockGuard guard(modulator->GetLock(), false, kExclusive);
            modulator->RestoreOriginalValues();
        }
}

// Unlike RestoreModulatorTargets, this also restores and switches off modulators whose editing is
// suspended.
void ZeModulatorBank::DisableModulators()
{
    const ZeAudioPlugin::ChangeLocks locks(*m_plugin, ZeAudioPlugin::ChangeWait::Try);
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
    {
        ZeLockGuard guard(modulator->GetLock(), false, kExclusive);
        // The restore comes before the switch-off because it depends on Enabled still being on.
        if (modulator->Enabled.IsOn())
            modulator->RestoreOriginalValues();
        SwitchEnabled(*modulator, false);
    }
    UpdateModulatorsActive();
}

void ZeModulatorBank::RandomizeModulators()
{
    if (m_modulators.empty())
        return;
    // Declared ahead of the lock guards, so it is destroyed after they have released their locks.
    ZeUndoStoreGuard undo(m_plugin);
    // The plug-in lock, then the processing lock, as the audio thread takes them.
    ZeLockGuard pluginLock(m_plugin->GetPluginLock(), false, kExclusive);
    ZeLockGuard process(m_plugin->GetProcessLock(), false, kExclusive);
    ZeAudioPlugin& root = m_plugin->GetRoot();
    // The root's values are saved separately only when it is a different plug-in; otherwise the
    // same values would be saved twice.
    m_plugin->ParamLockSaveValues();
    if (&root != m_plugin)
        root.ParamLockSaveValues();
    try
    {
        const auto count = static_cast<uint32_t>(std::min<size_t>(m_modulators.size(), 4));
        // With 8 modulators count is 4 and k is 0 to 3; with a single one k is always 0. As k
        // stays below the bank's size, at least one modulator ends switched off.
        const auto k = static_cast<int32_t>(ZeRandom::Next() % count);
        RestoreModulatorTargets();
        for (int32_t i = 0; i < GetCount(); ++i)
        {
            ZeLFO& modulator = Get(i);
            // The first k modulators in bank order are the ones randomised.
            if (i < k)
            {
                SwitchEnabled(modulator, true);
                UpdateModulatorsActive();
                modulator.Randomize();
                // Asked for again so that the modulator ends switched on whatever Randomize did to
                // Enabled.
                SwitchEnabled(modulator, true);
                UpdateModulatorsActive();
                continue;
            }
            ZeLockGuard guard(modulator.GetLock(), false, kExclusive);
            // Reaches the suspended modulators that RestoreModulatorTargets passed over.
            if (modulator.Enabled.IsOn())
                modulator.RestoreOriginalValues();
            SwitchEnabled(modulator, false);
        }
        m_plugin->AfterLoadSetup(false);
        m_plugin->RefreshAfterLoad();
    }
    catch (...)
    {
        // No guard object puts the saved values back, so the failure path does it here, in reverse
        // order of saving, before rethrowing.
        if (&root != m_plugin)
            root.ParamLockRestoreValues();
        m_plugin->ParamLockRestoreValues();
        throw;
    }
    if (&root != m_plugin)
        root.ParamLockRestoreValues();
    m_plugin->ParamLockRestoreValues();
    UpdateModulatorsActive();
}

void ZeModulatorBank::RandomizeEnabledModulators()
{
    ZeUndoStoreGuard undo(m_plugin);
    {
        const ZeAudioPlugin::ChangeLocks locks(*m_plugin, ZeAudioPlugin::ChangeWait::Try);
        // Targets go back first, so randomising starts from unmodulated values.
        RestoreModulatorTargets();
        for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
            if (modulator->Enabled.IsOn() && !modulator->IsEditingSuspended())
            {
                modulator->Randomize();
                SwitchEnabled(*modulator, true);
            }
        UpdateModulatorsActive();
    }
    // The inner scope has released the change locks by now, while the undo guard still spans the
    // refresh.
    m_plugin->SetParametersChanged(true);
    m_plugin->RefreshAfterLoad();
}
