// The multiband plug-in's numbered band meters: built into the meters panel after the standard
// ones, fed with each band's input on the audio thread, shown for the bands in use.
#include "hosting/multiband/ZeAudioPluginMB.h"

#include "controls/panels/ZeCollapsiblePanel.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "graphs/meters/ZeMeters.h"
#include "hosting/editors/multiband/ZeBandGraph.h"
#include "plugin/editors/meters/ZeAxisPanel.h"
#include "plugin/editors/meters/ZeMeterSlot.h"
#include "plugin/editors/meters/ZePluginMeterSet.h"

#include <algorithm>
#include <string>

void ZeAudioPluginMB::ForgetBandMeters() noexcept
{
    for (auto* list : {&m_bandMeters, &m_bandOutputMeters, &m_bandWaveformMeters, &m_bandLoudnessMeters,
                       &m_bandGainMeters, &m_bandLevelDetectorMeters})
        for (auto& slot : *list)
            if (slot)
                slot->Forget();
}

namespace
{
/// Makes the band's slot (once; a slot lives as long as the plug-in) and puts its meter into the
/// panel with the band's colour and the display values of its kind.
void CreateBandSlot(ZeAudioPluginMB::BandMeterSlot& slot, ZeMeters& meters, ZeMeterKind kind, int32_t band,
                    const char* name, const char* groups)
{
    const std::string number = std::to_string(band + 1);
    // A slot of another name stems from another meter kind of the plug-in: it is made anew (the
    // caller holds the meter lock, so the audio thread is not feeding it).
    const std::string fullName = name + number;
    if (!slot || slot->name.ToUTF8() != fullName)
        slot.reset(new ZeMeterSlot(kind, number.c_str(), fullName.c_str()));
    ZeMeterSlotSettings settings;
    settings.hasColor = true;
    settings.color = ZeBandGraph::BandColor(band);
    switch (kind)
    {
    case ZeMeterKind::Waveform: settings.trace[0] = settings.trace[1] = 0.35f; break;
    case ZeMeterKind::Loudness:
        settings.trace[0] = 0.0f;
        settings.trace[1] = 1.0f;
        settings.traceMode = 2;
        break;
    case ZeMeterKind::GainReduction:
        settings.trace[0] = 0.1f;
        settings.trace[1] = 1.0f;
        settings.traceMode = 2;
        break;
    case ZeMeterKind::LevelDetector:
        settings.trace[0] = 0.2f;
        settings.trace[1] = 1.0f;
        break;
    default: settings.trace[0] = settings.trace[1] = 0.5f; break;
    }
    // The peak, input/output and gain items show the held maximum; the others the current value.
    settings.displayMaximum = kind == ZeMeterKind::Peak || kind == ZeMeterKind::GainReduction;
    settings.groups = ZeString::FromUTF8(groups);
    slot->Create(meters, settings);
}
/// Sets a meter bar's display of the held maximum and its default together (nothing for a slot
/// without a bar).
void SetDisplayMaximum(ZeMeterSlot& slot, bool on) noexcept
{
    if (slot.display != nullptr)
        slot.display->displayMaximum = slot.display->displayMaximumDefault = on;
}
} // namespace

void ZeAudioPluginMB::MeterSlotDeleter::operator()(ZeMeterSlot* slot) const noexcept
{
    delete slot;
}

void ZeAudioPluginMB::AdjustBaseMeters()
{
    if (ZePluginMeterSet* set = ZePluginMeterSet::Of(*this))
        for (ZeMeterSlot* slot : {&set->inputWaveform, &set->outputWaveform, &set->sideChain, &set->sideChainWaveform})
            SetDisplayMaximum(*slot, false);
}

void ZeAudioPluginMB::AddCustomMeters()
{
    // CreateMeters holds the meter lock here: the slots forget the old panel's objects before the
    // new ones exist, so the audio thread never feeds a deleted meter.
    ForgetBandMeters();
    ZePluginMeterSet* set = ZePluginMeterSet::Of(*this);
    if (FixedBands || set == nullptr || !set->meters)
        return;
    ZeMeters& meters = *set->meters;
    if (ZeCollapsiblePanel* group = meters.BeginGroup(ZeString("Bands")))
        group->BindCollapsed(ZeBoolBinding::Outside(&CollapsedMultiBandMeters));
    meters.AddMeterControl(new ZeAxisRangePanel(meters.GetContainer(), -40.0, 0.0, 10, ZeString()));
    for (ZeMeterSlot* slot : {&set->input, &set->sideChain, &set->output})
        SetDisplayMaximum(*slot, false);
    // The gain-reduction kind shows each band's input peak with the band's gain change beside it,
    // and its level detector.
    const bool inputOutput = BandMetersInputOutput && !BandMetersGainReduction;
    if (!inputOutput)
        for (auto& slot : m_bandOutputMeters)
            slot.reset();
    if (!BandMetersGainReduction)
        for (auto* list : {&m_bandGainMeters, &m_bandLevelDetectorMeters})
            for (auto& slot : *list)
                slot.reset();
    for (int32_t i = 0; i < MaxBands; ++i)
    {
        if (inputOutput)
        {
            CreateBandSlot(m_bandMeters[i], meters, ZeMeterKind::Peak, i, "Input ", "Band input,Peak meter");
            CreateBandSlot(m_bandOutputMeters[i], meters, ZeMeterKind::Peak, i, "Output ", "Band output,Peak meter");
        }
        else
            CreateBandSlot(m_bandMeters[i], meters, ZeMeterKind::Peak, i, "Peak ", "Band peak,Peak meter");
        if (BandMetersGainReduction)
        {
            CreateBandSlot(m_bandGainMeters[i], meters, ZeMeterKind::GainReduction, i, "Gain reduction ",
                           "Gain reduction");
            CreateBandSlot(m_bandLevelDetectorMeters[i], meters, ZeMeterKind::LevelDetector, i, "Level detector ",
                           "Level detector");
        }
        CreateBandSlot(m_bandWaveformMeters[i], meters, ZeMeterKind::Waveform, i, "Waveform ",
                       "Band waveform,Waveform");
        if ((m_meterKinds & kMeterLoudness) != 0)
            CreateBandSlot(m_bandLoudnessMeters[i], meters, ZeMeterKind::Loudness, i, "Loudness ", "Band loudness");
        else
            m_bandLoudnessMeters[i].reset();
    }
    ShowBandMeters();
}

ZeString ZeAudioPluginMB::GetMetersHelp()
{
    ZeString help = ZeAudioPlugin::GetMetersHelp();
    if (FixedBands)
        return help;
    if (BandMetersInputOutput)
        help.Append(ZeString::FromUTF8("<p><p><value>Numbered band meters</value> display the input and output levels "
                                       "from each band. The red part on the top of the meter shows the difference "
                                       "between input and output."));
    else if (BandMetersGainReduction)
        help.Append(ZeString::FromUTF8(
            "<p><p><value>Numbered band meters</value> display the input levels for each band, but also indicate the "
            "gain reduction by the colored top part. If the top part is red, it is indicating a gain reduction. If it "
            "is green, the band is actually increasing the gain, which usually means expansion."));
    else
        help.Append(
            ZeString::FromUTF8("<p><p><value>Numbered band meters</value> display the input levels for each band."));
    return help;
}

void ZeAudioPluginMB::ShowBandMeters()
{
    bool changed = false;
    for (auto* list : {&m_bandMeters, &m_bandOutputMeters, &m_bandWaveformMeters, &m_bandLoudnessMeters,
                       &m_bandGainMeters, &m_bandLevelDetectorMeters})
        for (int32_t i = 0; i < MaxBands; ++i)
        {
            ZeMeterSlot* slot = (*list)[i].get();
            if (slot == nullptr || !slot->created)
                continue;
            const bool show = i < BandCount;
            const ZeMeterSettings* view =
                slot->display != nullptr ? static_cast<const ZeMeterSettings*>(slot->display) : slot->graphView;
            changed = changed || (view != nullptr && (view->shown != show || view->available != show));
            // Shown for the graph views, available for the bars: a band out of use leaves both.
            slot->SetVisible(show);
            slot->SetAvailable(show);
        }
    // The panel lays its meters out again so that the hidden bands leave no gaps.
    if (ZePluginMeterSet* set = ZePluginMeterSet::Of(*this); changed && set != nullptr && set->meters)
        set->meters->Relayout();
}

namespace
{
ZeMeterSlot* CreatedSlot(const ZeAudioPluginMB::BandMeterSlot* list, int32_t band, int32_t count) noexcept
{
    if (band < 0 || band >= count || !list[band] || !list[band]->created)
        return nullptr;
    return list[band].get();
}
} // namespace

ZeMeterSlot* ZeAudioPluginMB::GetBandMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandMeters, band, kMaxBands);
}

ZeMeterSlot* ZeAudioPluginMB::GetBandOutputMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandOutputMeters, band, kMaxBands);
}

ZeMeterSlot* ZeAudioPluginMB::GetBandWaveformMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandWaveformMeters, band, kMaxBands);
}

ZeMeterSlot* ZeAudioPluginMB::GetBandLoudnessMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandLoudnessMeters, band, kMaxBands);
}

ZeMeterSlot* ZeAudioPluginMB::GetBandGainMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandGainMeters, band, kMaxBands);
}

ZeMeterSlot* ZeAudioPluginMB::GetBandLevelDetectorMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandLevelDetectorMeters, band, kMaxBands);
}

int32_t ZeAudioPluginMB::BandInUseOf(const ZeAudioPlugin& plugin) const noexcept
{
    const int32_t count = std::min<int32_t>(BandCount, static_cast<int32_t>(BandPlugins.size()));
    for (int32_t i = 0; i < count; ++i)
        if (BandPlugins[size_t(i)].get() == &plugin)
            return i;
    return -1;
}

namespace
{
/// Feeds a slot with the curves of a block, or with `none` on every channel when there are none.
void FeedCurves(ZeMeterSlot& slot, const float* const* curves, int32_t count, int32_t channels, float none) noexcept
{
    if (curves != nullptr)
        slot.FeedBlock(curves, count, channels);
    else
        for (int32_t c = 0; c < channels; ++c)
            slot.FeedConstant(c, none, count);
}
} // namespace

void ZeAudioPluginMB::ReportGainReduction(ZeAudioPlugin& child, const float* const* gains, int32_t count,
                                          int32_t channels) noexcept
{
    const int32_t band = BandInUseOf(child);
    if (band < 0 || count <= 0)
        return;
    const int32_t n = std::min({channels, GetProcessedChannelCount(), 8});
    if (BandBypasses[band]->IsOn())
        gains = nullptr;
    // Only tried: a panel being built or torn down drops the block's gains.
    if (!GetMeterLock().Lock(false, 1, false))
        return;
    if (!FixedBands && BandMetersGainReduction)
        if (ZeMeterSlot* slot = CreatedSlot(m_bandGainMeters, band, kMaxBands))
            FeedCurves(*slot, gains, count, n, 1.0f);
    // The plug-in's own gain meters show the strongest reduction of the bands at each sample.
    ZePluginMeterSet* set = ZePluginMeterSet::Of(*this);
    if ((m_meterKinds & (kMeterGainReduction | kMeterGain)) != 0 && set != nullptr &&
        static_cast<int32_t>(set->gainBuffers.size()) >= n)
    {
        const bool none = gains == nullptr || child.IsBypassed();
        // The meters show the gain change the mix really applies: w g + (1 - w) for the wet amount
        // w. The mapping keeps the order of gains, so it may be applied before the bands merge.
        float wet = 1.0f;
        if (HasDryWet && !DryWet100)
            wet = DryWet0 ? 0.0f : static_cast<float>(DryWet.GetValue());
        for (int32_t c = 0; c < n; ++c)
        {
            std::vector<float>& own = set->gainBuffers[size_t(c)];
            if (static_cast<int32_t>(own.size()) < count)
                break;
            const float* g = none ? nullptr : gains[c];
            if (g == nullptr)
            {
                if (band == 0)
                    std::fill(own.data(), own.data() + count, 1.0f);
                continue;
            }
            for (int32_t k = 0; k < count; ++k)
            {
                const float mixed = wet * g[k] + (1.0f - wet);
                own[size_t(k)] = band == 0 ? mixed : std::min(own[size_t(k)], mixed);
            }
        }
    }
    GetMeterLock().Unlock(1);
}

void ZeAudioPluginMB::ReportLevelDetector(ZeAudioPlugin& child, const float* const* levels, int32_t count,
                                          int32_t channels) noexcept
{
    const int32_t band = BandInUseOf(child);
    if (band < 0 || count <= 0 || FixedBands || !BandMetersGainReduction)
        return;
    const int32_t n = std::min({channels, GetProcessedChannelCount(), 8});
    if (BandBypasses[band]->IsOn())
        levels = nullptr;
    if (!GetMeterLock().Lock(false, 1, false))
        return;
    if (ZeMeterSlot* slot = CreatedSlot(m_bandLevelDetectorMeters, band, kMaxBands))
        FeedCurves(*slot, levels, count, n, 0.0f);
    GetMeterLock().Unlock(1);
}

void ZeAudioPluginMB::FeedBandMeter(int32_t band, float* const* inputs, int32_t channels, int32_t n) noexcept
{
    if (!m_metersOn.load(std::memory_order_relaxed) || band < 0 || band >= kMaxBands)
        return;
    // Only tried: a panel being built or torn down drops the block's band levels. The slots are read
    // under the lock only, since a rebuilt panel may replace them.
    if (!GetMeterLock().Lock(false, 1, false))
        return;
    for (auto* list : {&m_bandMeters, &m_bandWaveformMeters, &m_bandLoudnessMeters})
        if (ZeMeterSlot* slot = (*list)[band].get(); slot != nullptr && slot->created)
            slot->FeedBlock(inputs, n, channels);
    GetMeterLock().Unlock(1);
}

void ZeAudioPluginMB::FeedBandOutputMeter(int32_t band, float* const* outputs, int32_t channels, int32_t n) noexcept
{
    if (!m_metersOn.load(std::memory_order_relaxed) || band < 0 || band >= kMaxBands)
        return;
    if (!GetMeterLock().Lock(false, 1, false))
        return;
    if (ZeMeterSlot* slot = m_bandOutputMeters[band].get(); slot != nullptr && slot->created)
        slot->FeedBlock(outputs, n, channels);
    GetMeterLock().Unlock(1);
}
