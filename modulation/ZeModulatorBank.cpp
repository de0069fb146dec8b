// ZeModulatorBank: building the bank, the per-block run with phase synchronisation, and the stored
// bank.
#include "modulation/ZeModulatorBank.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/midi/ZeArp.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"

#include <cmath>

ZeModulatorBank::ZeModulatorBank(ZeAudioPlugin* plugin, int32_t count)
    : m_plugin(plugin)
{
    m_modulators.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        auto modulator = std::make_unique<ZeLFO>(plugin, i);
        // Modulators an older layout did not have come after every host parameter it had.
        if (plugin != nullptr && plugin->GetLegacyModulatorCount() >= 0 && i >= plugin->GetLegacyModulatorCount())
            modulator->SetHostOrderBase(90000);
        modulator->SetupAfterCreation();
        m_modulators.push_back(std::move(modulator));
    }
}

void ZeModulatorBank::UpdateModulatorsActive()
{
    if (m_plugin != nullptr)
        m_plugin->NotifyDisplayChanged();
}

void ZeModulatorBank::RegisterParameters()
{
    if (m_plugin == nullptr)
        return;
    const int32_t first = m_plugin->GetRecordCount();
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        modulator->RegisterHostParameters();
    // Outside the V10 compatibility mode of older layouts the host automates a modulator only
    // through its switch; the settings stay host parameters that links and the editor reach.
    if (m_plugin->GetAutomationCompatibilityV10() && m_plugin->GetParameterLayoutVersion() < 120000)
        return;
    for (int32_t i = first; i < m_plugin->GetRecordCount(); ++i)
        if (ZeParameter* parameter = m_plugin->GetRecord(i)->parameter)
            parameter->SetFlag(ZeParameterFlag::Automatable, false);
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        modulator->Enabled.SetFlag(ZeParameterFlag::Automatable, true);
}

int32_t ZeModulatorBank::FindItemOwning(const ZeParameter* parameter) const
{
    for (size_t i = 0; i < m_modulators.size(); ++i)
        if (&m_modulators[i]->Enabled == parameter)
            return static_cast<int32_t>(i);
    return -1;
}

void ZeModulatorBank::ResolveLinks()
{
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        modulator->ResolveTargets();
}

void ZeModulatorBank::RefreshItems()
{
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        modulator->Refresh();
}

void ZeModulatorBank::UpdateChannels(int32_t channels)
{
    if (!m_plugin->AreModulatorsEnabled())
        return;
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        if (modulator->IsRunnable())
            modulator->ProcessBlock(nullptr, 0, channels);
}

// The plug-in closes the modulators' windows (its tool windows) before its parts go.
ZeModulatorBank::~ZeModulatorBank() = default;

void ZeModulatorBank::Prepare()
{
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        modulator->Prepare();
    for (ZeModulatorSync& record : m_sync)
        record = ZeModulatorSync{};
}

bool ZeModulatorBank::IsActive() const noexcept
{
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        if (modulator->Enabled.IsOn() && !modulator->IsEditingSuspended() && modulator->MayHaveLinks())
            return true;
    return false;
}

bool ZeModulatorBank::NeedsShortBlocks()
{
    return m_plugin->AreModulatorsEnabled() && IsActive();
}

void ZeModulatorBank::ProcessBlock(float** inputs, int32_t n)
{
    if (!NeedsShortBlocks())
        return;
    for (ZeModulatorSync& record : m_sync)
        record.BeginBlock();
    const int32_t channels = inputs != nullptr ? m_plugin->GetActiveChannelCount() : 0;
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        if (modulator->IsRunnable())
            modulator->ProcessBlock(inputs, n, channels);
}

bool ZeModulatorBank::SyncModulatorPhase(ZeModulatorSync* table, int32_t g, double& phase, double& rate,
                                         int32_t n) noexcept
{
    ZeModulatorSync& r = table[g];
    if (r.calls == r.leaderPosition)
    {
        r.leaderSet = false;
        r.leaderPosition = 0;
    }
    const bool changed = std::fabs(r.rate - rate) >= 1e-10;
    if (changed && !r.leaderSet)
    {
        r.leaderPosition = r.calls;
        r.leaderSet = true;
        r.rate = rate;
        r.startPhase = phase;
        const double end = n * rate + phase;
        r.endPhase = end - std::floor(end);
        ++r.calls;
        return false;
    }
    rate = r.rate;
    if (r.calls == 0)
    {
        r.startPhase = phase;
        const double end = n * r.rate + phase;
        r.endPhase = end - std::floor(end);
    }
    else
    {
        phase = r.startPhase;
    }
    ++r.calls;
    return changed;
}

void ZeModulatorBank::ProcessNote(int32_t channel, int32_t key, bool on, double velocity)
{
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        modulator->ProcessNote(channel, key, on, velocity);
}

void ZeModulatorBank::ProcessMIDIMessage(const uint8_t* message) noexcept
{
    const uint8_t kind = message[0] & kMidiKindMask;
    if (kind != kMidiNoteOff && kind != kMidiNoteOn)
        return;
    const bool on = kind == kMidiNoteOn && message[2] != 0;
    ProcessNote(message[0] & 0x0F, message[1] & 0x7F, on, (message[2] & 0x7F) / 127.0);
}

bool ZeModulatorBank::TargetsParameter(int32_t index) const noexcept
{
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        if (modulator->HasLinkTo(index))
            return true;
    return false;
}

bool ZeModulatorBank::UpdateParameterBlocks()
{
    bool changed = false;
    // Each modulator's link parameters, then its shape's advanced parameters, which come and go with
    // the generator's "Assignable" option. A block that stays as it was changes nothing (the
    // generator's option is on by default: every rebuild would otherwise make every record again).
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
    {
        changed = modulator->CreateLinkParameters() || changed;
        ZeShapeParameters& shape = modulator->GetShapeParameters();
        const bool had = shape.HasBlock();
        shape.UpdateParameters();
        changed = changed || had != shape.HasBlock();
    }
    return changed;
}

void ZeModulatorBank::FindLinksNamed(const ZeString& name, std::vector<ZePluginPartLink>& found) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        const ZeLFO& modulator = *m_modulators[static_cast<size_t>(i)];
        for (int32_t k = 0; k < modulator.GetLinkCount(); ++k)
            if (modulator.GetLink(k)->GetTargetName().EqualsNoCase(name))
                found.push_back({0, i, k});
    }
}

void ZeModulatorBank::ParameterMoved(int32_t parameterIndex, double value)
{
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        modulator->RequestLearn(parameterIndex, value);
}

void ZeModulatorBank::BeginParameterEdit(int32_t index)
{
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        modulator->BeginTargetEdit(index);
}

void ZeModulatorBank::EndParameterEdit(int32_t index, double value)
{
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        modulator->EndTargetEdit(index, value);
}

void ZeModulatorBank::ProcessIdle()
{
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
    {
        modulator->ProcessLearnRequests();
        modulator->ConfigureDetectors();
        modulator->UpdateShape();
    }
}

void ZeModulatorBank::Store(ZeStoreContext& context)
{
    StoreItems(context, StorePass::Settings);
}

void ZeModulatorBank::StoreSecondPass(ZeStoreContext& context)
{
    StoreItems(context, StorePass::Targets);
}

void ZeModulatorBank::StoreWhole(ZeStoreContext& context)
{
    StoreItems(context, StorePass::Whole);
}

void ZeModulatorBank::ClearLinksForLoad()
{
    for (const std::unique_ptr<ZeLFO>& modulator : m_modulators)
        modulator->DropLinksForLoad();
}

void ZeModulatorBank::StoreItems(ZeStoreContext& context, StorePass pass)
{
    const bool settings = pass != StorePass::Targets;
    const bool targets = pass != StorePass::Settings;
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        ZeLFO& modulator = Get(i);
        ZeString name("LFO");
        name.Append(ZeString::FromInteger(i));
        if (context.IsSaving())
        {
            // Both passes test the same links, so they write the same modulators.
            bool linked = false;
            for (const std::unique_ptr<ZeParameterLink>& link : modulator.GetLinks())
                linked = linked || link->m_enabled;
            if (!linked)
                continue;
            ZeStoreContext sub = context.Sub(context.element->FindOrAddSubItem(name));
            if (settings)
                modulator.Store(sub);
            if (targets)
                modulator.StoreTargetList(sub);
            continue;
        }
        ZeXMLElement* element = context.element->FindSubItem(name);
        if (element == nullptr)
        {
            // The settings pass set the modulator up afresh; the target pass finds it so and only
            // makes sure that no link is left.
            if (settings)
                modulator.SetupParameters();
            else
                modulator.DeleteLinks();
            continue;
        }
        ZeStoreContext sub = context.Sub(element);
        // A whole load reads the targets first: their list is parsed whole before it replaces the
        // old one, so a damaged target list leaves the modulator as it was.
        if (targets)
            modulator.StoreTargetList(sub);
        if (settings)
            modulator.Store(sub);
    }
}
