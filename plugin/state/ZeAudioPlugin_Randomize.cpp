// ZeAudioPlugin: random settings (full, variation, smart from the presets, multiparameters only) and
// the toolbar's "Random" action that chooses among them by the modifier keys.
#include "plugin/core/ZeAudioPlugin.h"

#include "core/settings/ZeGlobalDefaults.h"
#include "core/threads/ZeLock.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZePluginPart.h"
#include "plugin/core/base/ZeAutomationGuard.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cmath>

namespace
{
/// The group parameter kind of the plug-in's parameter set.
constexpr int32_t kGroupKind = 7;
} // namespace

double ZeAudioPlugin::RandomStep(double current, double amount) noexcept
{
    return ZeParameter::RandomPosition(current, amount);
}

void ZeAudioPlugin::GenerateRandomSettings(double amount)
{
    for (int32_t index = 0; index < GetRecordCount(); ++index)
    {
        Parameter* record = GetRecord(index);
        if (record == nullptr || record->parameter == nullptr ||
            !record->parameter->HasFlag(ZeParameterFlag::Randomizable) || !CanRandomizeParameter(index))
            continue;
        record->parameter->RandomizeValue(amount);
    }
    if (std::fabs(amount - 1.0) < 1e-10)
        FinishRandomize();
}

void ZeAudioPlugin::FinishRandomize()
{
    if (GetInputBusCount() > 0)
        GenerateRandomLFOSettings();
    // A full random starts the multiparameters afresh.
    if (const ZePluginPartMaker* maker = GetPartMaker())
        maker->ResetMultiParameters(*this);
    if (m_arpPart != nullptr)
    {
        const ChangeLocks locks(*this);
        m_arpPart->RandomizeWithPlugin();
    }
}

void ZeAudioPlugin::GenerateRandomLFOSettings()
{
    const uint32_t u = ZeRandom::Next();
    if (const ZePluginPartMaker* maker = GetPartMaker())
        maker->RandomizeModulators(*this, (u & 1u) != 0 ? 0 : 1);
}

void ZeAudioPlugin::GenerateRandomSettingsSmart()
{
    const int32_t n = GetPluginPresetManager().RunRandomizer();
    if (n == 0 || ZeRandom::Next() % static_cast<uint32_t>(n) == 0)
        GenerateRandomSettings(1.0);
    // Each host parameter's own randomisation, the groups of the list (their presets' randomizers)
    // included; the groups marked for the smart random then run theirs once more.
    for (int32_t index = 0; index < GetRecordCount(); ++index)
        if (Parameter* record = GetRecord(index); record != nullptr && record->parameter != nullptr)
            record->parameter->Randomize();
    for (ZeParameter* parameter : GetParameterList())
        if (parameter != nullptr && parameter->GetKind() == kGroupKind &&
            parameter->HasFlag(ZeParameterFlag::SmartRandomGroup))
            static_cast<ZeGroupParameter*>(parameter)->Randomize();
    FinishRandomize();
}

void ZeAudioPlugin::RandomizeMultiParameters(double amount)
{
    if (const ZePluginPartMaker* maker = GetPartMaker())
        maker->RandomizeMultiParameters(*this, amount);
}

void ZeAudioPlugin::AfterRandomize()
{
    if (m_parent == nullptr && m_pluginSettings.randomizerCompensation)
        if (const ZePluginPartMaker* maker = GetPartMaker())
            maker->CompensateOutputLevel(*this);
    if (m_limiterAfterRandom)
        m_pluginSettings.limiter = true;
    // Parameters set at random move under the multiparameters that drive them: those show where
    // their targets went (the targets stay as the randomisation left them).
    UpdateMultiParameters(true, false);
    AfterLoadSetup(false);
    RefreshAfterLoad();
}

bool ZeAudioPlugin::IsPlainRandomization() const noexcept
{
    for (const ZeAudioPlugin* plugin = this; plugin != nullptr; plugin = plugin->m_parent)
        if (plugin->m_plainRandomization)
            return true;
    return false;
}

void ZeAudioPlugin::RandomizeByModifiers(uint8_t modifiers)
{
    const bool ctrl = (modifiers & kModifierControl) != 0;
    const bool alt = (modifiers & kModifierAlt) != 0;
    if (m_hasDeviceOnlyView && !m_deviceView.deviceEditMode &&
        (!m_defaultDeviceFromConfiguration || GetDeviceCount() > 0))
    {
        RandomizeMultiParameters(ctrl ? 0.1 : 1.0);
        return;
    }
    if (ctrl == alt)
        GenerateRandomSettingsSmart();
    else
        GenerateRandomSettings(ctrl ? 0.1 : 1.0);
}

void ZeAudioPlugin::OnRandomize(uint8_t modifiers)
{
    ZeAudioPlugin& root = GetRoot();
    bool counted = false;
    if (root.m_undoSuspension.load() <= 0 && s_globalUndoSuspension.load() <= 0)
    {
        root.UndoStoreSettings(false);
        root.m_undoSuspension.fetch_add(1);
        counted = true;
    }
    // The counts go back down however the randomisation ends: the automation depth first, then
    // the undo suspension.
    struct Restore
    {
        ZeAudioPlugin& root;
        bool counted;
        ~Restore()
        {
            if (counted)
                root.m_undoSuspension.fetch_sub(1);
        }
    };
    Restore restore{root, counted};
    const ZeAutomationGuard automation(&root);
    {
        ZeLockGuard plugin(root.GetPluginLock(), true, 1);
        ZeLockGuard process(root.GetProcessLock(), true, 1);
        root.ParamLockSaveValues();
        struct LockedValues
        {
            ZeAudioPlugin& root;
            ~LockedValues() { root.ParamLockRestoreValues(); }
        } lockedValues{root};
        RandomizeByModifiers(modifiers);
        AfterRandomize();
    }
    NotifyValuesChanged();
}
