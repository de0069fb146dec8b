// The multiband plug-in's numbered band meters: built into the meters panel after the standard
// ones, fed with each band's input on the audio thread, shown for the bands in use.
#include "hosting/editors/multiband/ZeMultibandMeterSet.h"

#include "controls/panels/ZeCollapsiblePanel.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "graphs/meters/ZeMeters.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/multiband/ZeBandGraph.h"
#include "plugin/editors/meters/ZeAxisPanel.h"
#include "plugin/editors/meters/ZeMeterSlot.h"
#include "plugin/editors/meters/ZePluginMeterSet.h"
#include "plugin/editors/meters/ZePluginMeterSource.h"

#include <algorithm>
#include <cstring>
#include <string>

ZeMultibandMeterSet::ZeMultibandMeterSet(ZeAudioPluginMB& plugin) noexcept
    : m_plugin(plugin)
{
}

ZeMultibandMeterSet::~ZeMultibandMeterSet() = default;

void ZeMultibandMeterSet::ForgetBandMeters() noexcept
{
    for (auto* list : {&m_bandMeters, &m_bandOutputMeters, &m_bandWaveformMeters, &m_bandLoudnessMeters,
                       &m_bandGainMeters, &m_bandLevelDetectorMeters})
        for (auto& slot : *list)
            if (slot)
                slot->Forget();
}

namespace
{
/// Decibels of the band group's scale and of its bars' fixed mapping.
constexpr double kBandMeterRange = 40.0;

/// Makes the band's slot (once; a slot lives as long as the plug-in) and puts its meter into the
/// panel with the band's colour and the display values of its kind.
void CreateBandSlot(std::unique_ptr<ZeMeterSlot>& slot, ZeMeters& meters, ZeMeterKind kind, int32_t band,
                    const char* name, const char* groups, const char* firstName = nullptr,
                    const char* firstGroups = nullptr)
{
    const std::string number = std::to_string(band + 1);
    // A slot of another name stems from another meter kind of the plug-in: it is made anew (the
    // caller holds the meter lock, so the audio thread is not feeding it). With a first name the
    // slot is a two-source one: the band's input and its gain change or its output in one bar.
    const std::string fullName = name + number;
    if (!slot || slot->name.ToUTF8() != fullName)
    {
        if (firstName != nullptr)
            slot.reset(new ZeDualSourceMeterSlot(kind, number.c_str(), fullName.c_str(), (firstName + number).c_str()));
        else
            slot.reset(new ZeMeterSlot(kind, number.c_str(), fullName.c_str()));
    }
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
    if (firstGroups != nullptr)
        settings.firstGroups = ZeString::FromUTF8(firstGroups);
    slot->Create(meters, settings);
    // A band's level bars read on the 40 dB of the band group's scale: the gain change that hangs
    // from the band's peak spans as many decibels of that scale as it reduces.
    if (kind == ZeMeterKind::Peak || kind == ZeMeterKind::GainReduction || kind == ZeMeterKind::LevelDetector)
    {
        if (slot->source != nullptr)
            slot->source->fixedRange = kBandMeterRange;
        if (auto* dual = dynamic_cast<ZeDualSourceMeterSlot*>(slot.get()); dual != nullptr && dual->firstSource)
            dual->firstSource->fixedRange = kBandMeterRange;
    }
    // Every meter of a band carries the band's group caption.
    const ZeString caption = ZeString::FromUTF8("Band " + number);
    if (slot->display != nullptr)
        slot->display->textA = caption;
    if (slot->graphView != nullptr)
        slot->graphView->textA = caption;
    // A two-source meter's bar and first view as well.
    if (auto* dual = dynamic_cast<ZeDualSourceMeterSlot*>(slot.get()))
        for (ZeMeterSettings* meter : dual->group.meters)
            if (meter != nullptr)
                meter->textA = caption;
    // Below the caption each meter names what it shows (its first group), and the band is its
    // category: the time graph's settings list a band's views together under its caption.
    const std::string kindText(groups, std::strcspn(groups, ","));
    slot->SetSecondLabel(ZeString::FromUTF8(kindText));
    slot->SetCategories(caption);
}
/// Sets a meter bar's display of the held maximum and its default together (nothing for a slot
/// without a bar).
void SetDisplayMaximum(ZeMeterSlot& slot, bool on) noexcept
{
    if (slot.display != nullptr)
        slot.display->displayMaximum = slot.display->displayMaximumDefault = on;
}
} // namespace

void ZeMultibandMeterSet::AdjustBaseMeters(ZePluginMeterSet& set) noexcept
{
    for (ZeMeterSlot* slot : {&set.inputWaveform, &set.outputWaveform, &set.sideChain, &set.sideChainWaveform})
        SetDisplayMaximum(*slot, false);
}

void ZeMultibandMeterSet::CreateMeters(ZePluginMeterSet& set)
{
    // The caller holds the meter lock here: the slots forget the old panel's objects before the new
    // ones exist, so the audio thread never feeds a deleted meter.
    ForgetBandMeters();
    const ZeAudioPluginMB& mb = m_plugin;
    if (mb.FixedBands || !set.meters)
        return;
    ZeMeters& meters = *set.meters;
    if (ZeCollapsiblePanel* group = meters.BeginGroup(ZeString("Bands")))
        group->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.CollapsedMultiBandMeters));
    meters.AddMeterControl(new ZeAxisRangePanel(&meters, meters.GetContainer(), -kBandMeterRange, 0.0, 10, ZeString()));
    for (ZeMeterSlot* slot : {&set.input, &set.sideChain, &set.output})
        SetDisplayMaximum(*slot, false);
    // The gain-reduction kind shows each band's input peak with the band's gain change beside it,
    // and its level detector.
    const bool inputOutput = mb.BandMetersInputOutput && !mb.BandMetersGainReduction;
    if (!inputOutput)
        for (auto& slot : m_bandOutputMeters)
            slot.reset();
    if (!mb.BandMetersGainReduction)
        for (auto* list : {&m_bandGainMeters, &m_bandLevelDetectorMeters})
            for (auto& slot : *list)
                slot.reset();
    // The band input is the first source of the two-source meter of the gain-reduction and the
    // input/output kinds.
    if (mb.BandMetersGainReduction || inputOutput)
        for (auto& slot : m_bandMeters)
            slot.reset();
    for (int32_t i = 0; i < mb.MaxBands; ++i)
    {
        if (inputOutput)
            CreateBandSlot(m_bandOutputMeters[i], meters, ZeMeterKind::Peak, i, "Output ", "Band output,Peak meter",
                           "Input ", "Band input,Peak meter");
        else if (!mb.BandMetersGainReduction)
            CreateBandSlot(m_bandMeters[i], meters, ZeMeterKind::Peak, i, "Peak ", "Band peak,Peak meter");
        if (mb.BandMetersGainReduction)
        {
            CreateBandSlot(m_bandGainMeters[i], meters, ZeMeterKind::GainReduction, i, "Gain reduction ",
                           "Gain reduction", "Peak ", "Band peak,Peak meter");
            CreateBandSlot(m_bandLevelDetectorMeters[i], meters, ZeMeterKind::LevelDetector, i, "Level detector ",
                           "Level detector");
        }
        CreateBandSlot(m_bandWaveformMeters[i], meters, ZeMeterKind::Waveform, i, "Waveform ",
                       "Band waveform,Waveform");
        if ((mb.GetMeterKinds() & ZeAudioPluginMB::kMeterLoudness) != 0)
            CreateBandSlot(m_bandLoudnessMeters[i], meters, ZeMeterKind::Loudness, i, "Loudness ", "Band loudness");
        else
            m_bandLoudnessMeters[i].reset();
    }
    m_shownBandCount = -1;
    ShowBandMeters(true);
}

void ZeMultibandMeterSet::ShowBandMeters(bool reset)
{
    bool changed = false;
    for (auto* list : {&m_bandMeters, &m_bandOutputMeters, &m_bandWaveformMeters, &m_bandLoudnessMeters,
                       &m_bandGainMeters, &m_bandLevelDetectorMeters})
        for (int32_t i = 0; i < m_plugin.MaxBands; ++i)
        {
            ZeMeterSlot* slot = (*list)[i].get();
            if (slot == nullptr || !slot->created)
                continue;
            const bool show = i < m_plugin.BandCount;
            const ZeMeterSettings* view =
                slot->display != nullptr ? static_cast<const ZeMeterSettings*>(slot->display) : slot->graphView;
            changed = changed || (view != nullptr && (view->shown != show || view->available != show));
            // Shown for the graph views, available for the bars: a band out of use leaves both.
            slot->SetVisible(show);
            slot->SetAvailable(show);
        }
    ZePluginMeterSet* set = ZePluginMeterSet::Of(m_plugin);
    if (set == nullptr || !set->meters)
        return;
    ZeMeters& meters = *set->meters;
    // The panel lays its meters out again so that the hidden bands leave no gaps.
    if (changed || m_plugin.BandCount != m_shownBandCount)
        meters.Relayout();
    m_shownBandCount = m_plugin.BandCount;
    const bool editor = m_plugin.HasEditorWindow();
    if (reset)
        meters.ResetMeters();
    // The group and the panel take the size of the meters now shown.
    if (reset || (editor && m_plugin.IsEditorShown()))
        if (ZeControl* group = meters.GetContainer())
            group->RequestLayout();
    if (editor)
        meters.ResetMeters();
}

namespace
{
ZeMeterSlot* CreatedSlot(const std::unique_ptr<ZeMeterSlot>* list, int32_t band, int32_t count) noexcept
{
    if (band < 0 || band >= count || !list[band] || !list[band]->created)
        return nullptr;
    return list[band].get();
}
} // namespace

ZeMeterSlot* ZeMultibandMeterSet::GetBandMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandMeters, band, kMaxBands);
}

ZeMeterSlot* ZeMultibandMeterSet::GetBandOutputMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandOutputMeters, band, kMaxBands);
}

ZeMeterSlot* ZeMultibandMeterSet::GetBandWaveformMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandWaveformMeters, band, kMaxBands);
}

ZeMeterSlot* ZeMultibandMeterSet::GetBandLoudnessMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandLoudnessMeters, band, kMaxBands);
}

ZeMeterSlot* ZeMultibandMeterSet::GetBandGainMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandGainMeters, band, kMaxBands);
}

ZeMeterSlot* ZeMultibandMeterSet::GetBandLevelDetectorMeter(int32_t band) const noexcept
{
    return CreatedSlot(m_bandLevelDetectorMeters, band, kMaxBands);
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

void ZeMultibandMeterSet::FeedBandGains(int32_t band, const float* const* gains, int32_t count,
                                        int32_t channels) noexcept
{
    if (ZeMeterSlot* slot = CreatedSlot(m_bandGainMeters, band, kMaxBands))
        FeedCurves(*slot, gains, count, channels, 1.0f);
}

void ZeMultibandMeterSet::FeedBandLevels(int32_t band, const float* const* levels, int32_t count,
                                         int32_t channels) noexcept
{
    if (ZeMeterSlot* slot = CreatedSlot(m_bandLevelDetectorMeters, band, kMaxBands))
        FeedCurves(*slot, levels, count, channels, 0.0f);
}

void ZeMultibandMeterSet::FeedBandInput(int32_t band, float* const* inputs, int32_t channels, int32_t n) noexcept
{
    if (band < 0 || band >= kMaxBands)
        return;
    for (auto* list : {&m_bandMeters, &m_bandWaveformMeters, &m_bandLoudnessMeters})
        if (ZeMeterSlot* slot = (*list)[band].get(); slot != nullptr && slot->created)
            slot->FeedBlock(inputs, n, channels);
    for (auto* list : {&m_bandGainMeters, &m_bandOutputMeters})
        if (ZeMeterSlot* slot = (*list)[band].get(); slot != nullptr && slot->created)
            static_cast<ZeDualSourceMeterSlot*>(slot)->FeedFirst(inputs, n, channels);
}

void ZeMultibandMeterSet::FeedBandOutput(int32_t band, float* const* outputs, int32_t channels, int32_t n) noexcept
{
    if (band < 0 || band >= kMaxBands)
        return;
    if (ZeMeterSlot* slot = m_bandOutputMeters[band].get(); slot != nullptr && slot->created)
        slot->FeedBlock(outputs, n, channels);
}

void ZeAudioPluginMBEditor::AddCustomMeters()
{
    ZeAudioPluginEditor::AddCustomMeters();
    // CreateMeters holds the meter lock, under which the plug-in takes the set.
    if (ZeMultibandMeterSet::Of(m_plugin) == nullptr)
        m_plugin.SetBandMeterFeed(std::make_unique<ZeMultibandMeterSet>(m_plugin));
    if (ZePluginMeterSet* standard = ZePluginMeterSet::Of(m_plugin))
        ZeMultibandMeterSet::Of(m_plugin)->CreateMeters(*standard);
}

void ZeAudioPluginMBEditor::EndCreateMeters()
{
    ZeAudioPluginEditor::EndCreateMeters();
    if (ZePluginMeterSet* standard = ZePluginMeterSet::Of(m_plugin))
        ZeMultibandMeterSet::AdjustBaseMeters(*standard);
}
