// The multiband plug-in's numbered band meters: built into the meters panel after the standard
// ones, fed with each band's input on the audio thread, shown for the bands in use.
#include "hosting/multiband/ZeAudioPluginMB.h"

#include "controls/panels/ZeCollapsiblePanel.h"
#include "hosting/multiband/editors/ZeBandGraph.h"
#include "plugin/editors/meters/ZeAxisPanel.h"
#include "plugin/editors/meters/ZeMeterSlot.h"
#include "plugin/editors/meters/ZePluginMeterSet.h"

#include <algorithm>
#include <string>

void ZeAudioPluginMB::ForgetBandMeters() noexcept
{
    for (auto& slot : m_bandMeters)
        if (slot)
            slot->Forget();
}

void ZeAudioPluginMB::AddCustomMeters()
{
    // CreateMeters holds the meter lock here: the slots forget the old panel's objects before the
    // new ones exist, so the audio thread never feeds a deleted meter.
    ForgetBandMeters();
    ZePluginMeterSet* set = GetMeterSet();
    if (FixedBands || set == nullptr || !set->meters)
        return;
    ZeMeters& meters = *set->meters;
    if (ZeCollapsiblePanel* group = meters.BeginGroup(ZeString("Bands")))
        group->BindCollapsed(ZeBoolBinding::Outside(&CollapsedMultiBandMeters));
    meters.AddMeterControl(new ZeAxisRangePanel(meters.GetContainer(), -40.0, 0.0, 10, ZeString()));
    for (int32_t i = 0; i < MaxBands; ++i)
    {
        const std::string number = std::to_string(i + 1);
        if (!m_bandMeters[i])
            m_bandMeters[i] =
                std::make_unique<ZeMeterSlot>(ZeMeterKind::Peak, number.c_str(), ("Peak " + number).c_str());
        ZeMeterSlotSettings settings;
        settings.hasColor = true;
        settings.color = ZeBandGraph::BandColor(i);
        settings.trace[0] = 0.5f;
        settings.trace[1] = 0.5f;
        settings.traceMode = 1;
        settings.groups = ZeString("Band peak,Peak meter");
        m_bandMeters[i]->Create(meters, settings);
    }
    ShowBandMeters();
}

ZeString ZeAudioPluginMB::GetMetersHelp()
{
    ZeString help = ZeAudioPlugin::GetMetersHelp();
    if (!FixedBands)
        help.Append(
            ZeString::FromUTF8("<p><p><value>Numbered band meters</value> display the input levels for each band."));
    return help;
}

void ZeAudioPluginMB::ShowBandMeters()
{
    for (int32_t i = 0; i < MaxBands; ++i)
        if (m_bandMeters[i] && m_bandMeters[i]->created)
            m_bandMeters[i]->SetVisible(i < BandCount);
}

ZeMeterSlot* ZeAudioPluginMB::GetBandMeter(int32_t band) const noexcept
{
    if (band < 0 || band >= kMaxBands || !m_bandMeters[band] || !m_bandMeters[band]->created)
        return nullptr;
    return m_bandMeters[band].get();
}

void ZeAudioPluginMB::FeedBandMeter(int32_t band, float* const* inputs, int32_t channels, int32_t n) noexcept
{
    if (!m_metersOn.load(std::memory_order_relaxed) || band < 0 || band >= kMaxBands || !m_bandMeters[band])
        return;
    // Only tried: a panel being built or torn down drops the block's band levels.
    if (!GetMeterLock().Lock(false, 1, false))
        return;
    ZeMeterSlot& slot = *m_bandMeters[band];
    if (slot.created)
        slot.FeedBlock(inputs, n, channels);
    GetMeterLock().Unlock(1);
}
