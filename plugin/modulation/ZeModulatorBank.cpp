// ZeModulatorBank: building the bank, the per-block run with phase synchronisation, and the
// plug-in's members that reach it.
#include "plugin/modulation/ZeModulatorBank.h"

#include "io/xml/ZeXMLElement.h"

#include <cmath>

ZeModulatorBank::ZeModulatorBank(ZeAudioPlugin* plugin, int32_t count)
    : m_plugin(plugin)
{
    m_modulators.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        m_modulators.push_back(std::make_unique<ZeAudioPlugin::ZeLFO>(plugin, i));
}

ZeModulatorBank::~ZeModulatorBank() = default;

void ZeModulatorBank::Prepare()
{
    for (const std::unique_ptr<ZeAudioPlugin::ZeLFO>& modulator : m_modulators)
        modulator->Prepare();
    for (PhaseGroup& group : m_groups)
        group = PhaseGroup{};
}

bool ZeModulatorBank::IsActive() const noexcept
{
    for (const std::unique_ptr<ZeAudioPlugin::ZeLFO>& modulator : m_modulators)
        if (modulator->Enabled.IsOn() && !modulator->IsEditingSuspended() && modulator->GetLinkCount() > 0)
            return true;
    return false;
}

void ZeModulatorBank::ProcessBlock(float** inputs, int32_t n)
{
    if (!m_plugin->AreModulatorsEnabled() || !IsActive())
        return;
    for (PhaseGroup& group : m_groups)
    {
        if (group.ran)
            group.start = group.next;
        group.led = false;
        group.ran = false;
    }
    const int32_t channels = inputs != nullptr ? m_plugin->GetActiveChannelCount() : 0;
    for (const std::unique_ptr<ZeAudioPlugin::ZeLFO>& modulator : m_modulators)
        if (modulator->IsRunnable())
            modulator->ProcessBlock(inputs, n, channels);
}

void ZeModulatorBank::SyncPhaseGroup(ZeAudioPlugin::ZeLFO& modulator, int32_t g, int32_t n) noexcept
{
    PhaseGroup& group = m_groups[g - 1];
    const double increment = modulator.GetIncrement();
    // A member leads when its own rate changed since its last block (or the group has none yet):
    // comparing with the group's rate alone would hand the lead back and forth between members of
    // different rates block after block.
    const bool changed = !group.set || std::fabs(increment - modulator.GetOwnIncrement()) >= 1e-10;
    modulator.SetOwnIncrement(increment);
    if (changed && std::fabs(increment - group.increment) >= 1e-10 && !group.led)
    {
        group.set = true;
        group.led = true;
        group.increment = increment;
        group.start = modulator.GetPhase();
    }
    else
    {
        modulator.SetIncrement(group.increment);
        // The first member to run gives the group its phase; the later ones take it.
        if (group.ran)
            modulator.SetPhase(group.start);
        else
            group.start = modulator.GetPhase();
    }
    group.ran = true;
    const double next = group.start + n * group.increment;
    group.next = next - std::floor(next);
}

void ZeModulatorBank::ProcessNote(int32_t channel, int32_t key, bool on, double velocity)
{
    for (const std::unique_ptr<ZeAudioPlugin::ZeLFO>& modulator : m_modulators)
        modulator->ProcessNote(channel, key, on, velocity);
}

void ZeModulatorBank::ParameterMoved(int32_t parameterIndex, double value)
{
    for (const std::unique_ptr<ZeAudioPlugin::ZeLFO>& modulator : m_modulators)
        modulator->RequestLearn(parameterIndex, value);
}

void ZeModulatorBank::Store(ZeStoreContext& context)
{
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        ZeAudioPlugin::ZeLFO& modulator = Get(i);
        ZeString name("LFO");
        name.Append(ZeString::FromInteger(i));
        if (context.IsSaving())
        {
            bool linked = false;
            for (const std::unique_ptr<ZeParameterLink>& link : modulator.GetLinks())
                linked = linked || link->m_enabled;
            if (!linked)
                continue;
            ZeStoreContext sub = context.Sub(context.element->FindOrAddSubItem(name));
            modulator.Store(sub);
            modulator.StoreTargetList(sub);
            continue;
        }
        ZeXMLElement* element = context.element->FindSubItem(name);
        if (element == nullptr)
        {
            modulator.SetupParameters();
            continue;
        }
        ZeStoreContext sub = context.Sub(element);
        // The targets first: their list is parsed whole before it replaces the old one, so a
        // damaged target list leaves the modulator as it was.
        modulator.StoreTargetList(sub);
        modulator.Store(sub);
    }
}

void ZeAudioPlugin::CreateModulators(int32_t count)
{
    m_modulatorBank = std::make_unique<ZeModulatorBank>(this, count);
    m_hasModulators = true;
    m_modulatorsEnabled = true;
}

ZeAudioPlugin::ZeLFO* ZeAudioPlugin::GetModulator(int32_t index) noexcept
{
    if (m_modulatorBank == nullptr || index < 0 || index >= m_modulatorBank->GetCount())
        return nullptr;
    return &m_modulatorBank->Get(index);
}
