// ZeAudioPlugin's standard meters: building them into the editor, feeding them from the processing,
// the gain and level-detector feeds and the panel's stored record.
#include "plugin/core/ZeAudioPlugin.h"

#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "core/ZeFrameworkGlobals.h"
#include "core/threads/ZeLock.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/meters/ZeAxisPanel.h"
#include "plugin/editors/meters/ZeLoudnessMeterSources.h"
#include "plugin/editors/meters/ZePluginMeterSet.h"

#include <algorithm>
#include <cmath>

namespace
{
/// Takes a lock without waiting for a scope; holds nothing when it is busy.
class TryLock
{
public:
    // Asks for the lock without waiting and keeps the answer. Callers must test IsHeld before they
    // touch the meter set, because construction succeeds either way.
    explicit TryLock(ZeLock& lock) noexcept
        : m_lock(lock)
        , m_held(lock.Lock(false, 1, false))
    {
    }
    // Unlocks only what the constructor obtained; releasing a lock that was busy would give up
    // another holder's turn.
    ~TryLock()
    {
        if (m_held)
            m_lock.Unlock(1);
    }
    // A copy would carry the same held flag and unlock a second time, so copying is ruled out.
    TryLock(const TryLock&) = delete;
    TryLock& operator=(const TryLock&) = delete;
    bool IsHeld() const noexcept { return m_held; }

private:
    ZeLock& m_lock;
    bool m_held;
};

// Packs one meter's look into a settings record. The colour word is split by bytes, alpha highest:
// 0xff7f2a00 gives red 127, green 42, blue 0 and alpha 255.
ZeMeterSlotSettings Settings(uint32_t argb, bool displayMaximum, float a, float b, int32_t mode, int32_t offset,
                             const char* groups)
{
    ZeMeterSlotSettings s;
    // The test covers all four bytes, so only a word of zero means that no colour is given.
    s.hasColor = argb != 0;
    s.color = ZeColor::FromRGBA(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24));
    s.displayMaximum = displayMaximum;
    s.trace[0] = a;
    s.trace[1] = b;
    s.traceMode = mode;
    s.traceOffset = offset;
    s.groups = ZeString::FromLatin1(groups);
    return s;
}

ZeString Text(const char* key)
{
    return ZeFrameworkGlobals::Get().GetText(ZeString::FromLatin1(key));
}
} // namespace

// [SECTION] the meter set ---------------------------------------------------------------------------

ZePluginMeterSet::ZePluginMeterSet() = default;

// The slots forget their meters in the destructor's body, that is, before the members, the
// ZeMeters among them, are destroyed.
ZePluginMeterSet::~ZePluginMeterSet()
{
    ForgetSlots();
}

// The single list of the standard slots, which ForgetSlots walks. A slot added to the set has to
// be added here too, or it would keep its state after its panel is gone.
std::vector<ZeMeterSlot*> ZePluginMeterSet::Slots()
{
    return {&input,         &inputWaveform, &sideChain,  &sideChainWaveform, &output,        &outputWaveform,
            &truePeak,      &stereo,        &width,      &loudness,          &loudnessRange, &plr,
            &gainReduction, &gain,          &saturation, &levelDetector,     &crest};
}

// Resets the slots but keeps the slot objects themselves, so the next CreateMeters can fill them
// again.
void ZePluginMeterSet::ForgetSlots() noexcept
{
    for (ZeMeterSlot* slot : Slots())
        slot->Forget();
}

// Deletes the set here, where its full type is known, so that the plug-in's header can own it
// without needing the definition.
void ZeAudioPlugin::MeterSetDeleter::operator()(ZePluginMeterSet* set) const noexcept
{
    delete set;
}

// Makes the set on first need, which can be CreateMeters or StoreMeters when a state is loaded
// with no editor open. Plain new is used because make_unique cannot supply the custom deleter.
ZePluginMeterSet& ZeAudioPlugin::EnsureMeterSet()
{
    if (!m_meterSet)
        m_meterSet.reset(new ZePluginMeterSet());
    return *m_meterSet;
}

// [SECTION] building --------------------------------------------------------------------------------

ZeString ZeAudioPlugin::GetMetersHelp()
{
    return ZeString();
}

// Builds in a strict order under the lock: drop the old panel, make a new ZeMeters, load its
// record, build the container, then create slots for the kinds that are on. The feeding methods
// find nothing to do until a slot's panel exists and the lock is free.
void ZeAudioPlugin::CreateMeters(ZeControl* parent)
{
    if (!parent)
        return;
    ZePluginMeterSet& set = EnsureMeterSet();
    // The audio thread drops its blocks while the panel is built.
    ZeLockGuard guard(GetMeterLock(), true, 1);
    // Takes the meter lock a second time on this thread, so the lock must allow nesting. It turns
    // the old panel's settings into set.record, which is read back a few steps further down.
    DestroyMeters();
    set.meters = std::make_unique<ZeMeters>();
    ZeMeters& meters = *set.meters;
    try
    {
        meters.lock = &GetMeterLock();
        meters.maximumChannels = 8;
        // Clamped to 1 to 8: twelve processed channels give 8, and zero gives 1, so there is a
        // channel to build for even before processing is set up.
        const int32_t channels = std::min(meters.maximumChannels, std::max(1, m_processedChannels));
        meters.channelCount = channels;
        meters.sampleRate = GetSampleRate();
        // The record comes either from the last DestroyMeters or from a state that StoreMeters
        // kept while no panel was open. Without one the meters start from their defaults.
        if (set.record)
        {
            ZeStoreContext load{0, set.record.get()};
            meters.Store(load);
        }
        meters.Build(parent, 1);
        meters.SetTimeResolution(channels, GetSampleRate());

        // A plug-in without inputs has nothing to measure before its processing.
        if (GetInputBusCount() == 0)
            m_meterKinds &= ~(kMeterInput | kMeterSideChain | kMeterGainReduction | kMeterGain);
        // Copied after the input kinds were removed from m_meterKinds. Since the member itself
        // changed, UpdateMeters also stops feeding the gain meters of a plug-in without inputs.
        const uint32_t k = m_meterKinds;
        // Any one of the bits is enough, which lets a group open when just one of its meters is
        // wanted.
        auto on = [k](uint32_t bits) { return (k & bits) != 0; };

        // Checked from first to last: the gain kind takes precedence, then the short axis with its
        // floor of -40, and otherwise the floor is -80.
        if (on(kMeterGain))
        {
            meters.firstAxis.kind = 4;
            meters.levelFloor = -80;
        }
        else if (on(kMeterShortLevelAxis))
        {
            meters.firstAxis.kind = 6;
            meters.levelFloor = -40;
        }
        else
        {
            meters.firstAxis.kind = 5;
            meters.levelFloor = -80;
        }
        if (on(kMeterLoudness))
            meters.secondAxis.kind = 8;
        meters.UpdateGraphAxes();

        const bool detector = on(kMeterLevelDetector);
        // The level detector decides which meters show their maximum: the peak meters without it,
        // the waveforms with it.
        const bool v = !detector;
        const bool w = detector;
        const bool sideChain = on(kMeterInput) && on(kMeterSideChain) && GetInputBusCount() == 2;
        auto addAxis = [&](ZeControl* panel) { meters.AddMeterControl(panel); };
        // Eighty units in 10 steps, so 8 units to a step.
        auto levelScale = [&] { addAxis(new ZeAxisRangePanel(meters.GetContainer(), -80.0, 0.0, 10, ZeString())); };
        auto group = [&](const char* caption, int32_t index)
        {
            // BeginGroup may give no panel, and then there is nothing to bind. The binding refers
            // to a member of the plug-in, so the collapsed state carries over from one panel to
            // the next.
            if (ZeCollapsiblePanel* g = meters.BeginGroup(ZeString::FromLatin1(caption)))
                g->BindCollapsed(ZeBoolBinding::Outside(&m_metersCollapsed[index]));
        };

        // Inputs and outputs.
        if (on(kMeterInput | kMeterOutput | kMeterTruePeak))
        {
            group("Inputs & Outputs", 0);
            levelScale();
            if (on(kMeterInput))
            {
                set.input.Create(meters, Settings(0xff001028, v, 0.5f, 1.0f, 2, -10, "Global,Peak meter"));
                set.inputWaveform.Create(meters, Settings(0xff001028, w, 0.5f, 0.5f, 1, -10, "Global,Waveform"));
            }
            if (sideChain)
            {
                set.sideChain.Create(meters, Settings(0xff800080, v, 0.5f, 1.0f, 2, -10, "Global,Peak meter"));
                set.sideChainWaveform.Create(meters, Settings(0xff800080, w, 0.5f, 0.5f, 1, -10, "Global,Waveform"));
            }
            if (on(kMeterOutput))
            {
                set.output.Create(meters, Settings(0xff00347f, v, 0.5f, 1.0f, 2, -10, "Global,Peak meter"));
                set.outputWaveform.Create(meters, Settings(0xff00347f, w, 0.5f, 0.5f, 1, -10, "Global,Waveform"));
            }
            if (on(kMeterTruePeak))
                set.truePeak.Create(meters, Settings(0, false, 0.5f, 1.0f, 1, 0, ""));
        }
        // Stereo.
        if (on(kMeterMidSide | kMeterWidth))
        {
            group("Stereo", 1);
            if (on(kMeterMidSide))
            {
                levelScale();
                set.stereo.CreatePair(meters, Settings(0xff0000ac, false, 0.0f, 1.0f, 2, -15, "Global,Stereo"),
                                      Settings(0xffac0000, false, 0.0f, 1.0f, 2, -15, "Global,Stereo"));
            }
            if (on(kMeterWidth))
            {
                addAxis(new ZeWidthAxisPanel(meters.GetContainer()));
                set.width.Create(meters, Settings(0xffa8a800, false, 0.0f, 1.0f, 3, -15, "Global,Stereo"));
                // The display can be missing after Create, hence the test. Setting the default
                // along with the value keeps the two in step.
                if (set.width.display)
                    set.width.display->displayMaximum = set.width.display->displayMaximumDefault =
                        on(kMeterWidthMaximum);
            }
        }
        // Loudness.
        if (on(kMeterLoudness | kMeterLoudnessRange))
        {
            group("Loudness", 2);
            // From -36 to 18 is 54 units, in 6 steps of 9. Whichever loudness meter is built first
            // adds the scale, and the other shares it.
            auto loudnessScale = [&]
            { addAxis(new ZeAxisRangePanel(meters.GetContainer(), -36.0, 18.0, 6, ZeString())); };
            if (on(kMeterLoudness))
            {
                loudnessScale();
                set.loudness.Create(meters, Settings(0xff800000, true, 0.0f, 1.0f, 3, -12, "Global,Loudness"));
            }
            if (on(kMeterLoudnessRange))
            {
                if (!on(kMeterLoudness))
                    loudnessScale();
                set.loudnessRange.Create(meters, Settings(0xff7f2a00, true, 0.5f, 0.5f, 1, -12, "Global,Loudness"));
            }
        }
        if (on(kMeterPLR))
        {
            group("PLR", 3);
            addAxis(new ZeAxisRangePanel(meters.GetContainer(), 0.0, 20.0, 5, ZeString()));
            set.plr.Create(meters, Settings(0xff1a8000, false, 0.0f, 1.0f, 3, -12, "Global,Loudness"));
        }
        // Gain.
        if (on(kMeterGainReduction | kMeterGain | kMeterSaturation))
        {
            group("Gain", 5);
            if (on(kMeterGainReduction))
            {
                addAxis(new ZeAxisRangePanel(meters.GetContainer(), -20.0, 0.0, 5, ZeString()));
                set.gainReduction.Create(meters,
                                         Settings(0xff000000, false, 0.5f, 1.0f, 3, -20, "Global,Gain reduction"));
            }
            if (on(kMeterGain))
            {
                // With no step count set, the range is divided by 4 and rounded: -12 to 12 spans
                // 24 and gives 6 steps.
                const int32_t steps =
                    m_gainMeterSteps > 0
                        ? m_gainMeterSteps
                        : static_cast<int32_t>(std::lround((m_gainMeterMaximum - m_gainMeterMinimum) * 0.25));
                addAxis(new ZeAxisRangePanel(meters.GetContainer(), m_gainMeterMinimum, m_gainMeterMaximum, steps,
                                             ZeString()));
                // Set ahead of Create so that the meter and the scale just added cover the same
                // range.
                set.gain.gainMinimum = m_gainMeterMinimum;
                set.gain.gainMaximum = m_gainMeterMaximum;
                set.gain.Create(meters, Settings(0xff000000, false, 0.5f, 1.0f, 3, -20, "Global,Gain"));
            }
            if (on(kMeterSaturation))
                set.saturation.Create(meters, Settings(0xff000080, false, 0.5f, 1.0f, 3, -20, "Global"));
        }
        if (detector)
            set.levelDetector.Create(meters, Settings(0xff006464, false, 0.2f, 1.0f, 1, -20, "Global,Level detector"));
        if (on(kMeterCrest))
        {
            group("Crest", 4);
            addAxis(new ZeAxisRangePanel(meters.GetContainer(), -40.0, 0.0, 10, ZeString()));
            set.crest.Create(meters, Settings(0xff1a8000, false, 0.0f, 1.0f, 3, -12, "Global,Loudness"));
        }
        // The gain meters read buffers that SetMeterGain fills; unity until it does.
        set.gainBuffers.assign(static_cast<size_t>(channels),
                               std::vector<float>(ZePluginMeterSet::kGainCapacity, 1.0f));
        // The assign above replaces the channel buffers, so pointers collected for an earlier
        // panel no longer hold. They are gathered again only when the outer vector has its final
        // size.
        set.gainPointers.clear();
        for (std::vector<float>& b : set.gainBuffers)
            set.gainPointers.push_back(b.data());

        AddCustomMeters();
        ZeString help = Text("FM_Info");
        help.Append(GetMetersHelp());
        // Adds a separator and the text for a meter that is present, and nothing at all for one
        // that is not.
        auto paragraph = [&](bool present, const char* key)
        {
            if (!present)
                return;
            help.Append(ZeString("<p><p>"));
            help.Append(Text(key));
        };
        paragraph(on(kMeterInput), "FM_Input");
        paragraph(on(kMeterOutput), "FM_Output");
        paragraph(on(kMeterTruePeak), "FM_TruePeak");
        paragraph(on(kMeterGainReduction), "FM_GainReduction");
        paragraph(on(kMeterGain), "FM_Gain");
        paragraph(on(kMeterSaturation), "FM_Saturation");
        paragraph(on(kMeterWidth), "FM_StereoWidth");
        paragraph(on(kMeterMidSide), "FM_MS");
        if (on(kMeterLoudness))
        {
            help.Append(ZeString("<p><p><value>LU meter</value> shows the output loudness in EBU-18 scale. "));
            help.Append(Text("FM_Loudness"));
            // May be null, which skips the modes paragraph. The cast depends on the loudness slot
            // creating a source of this type.
            auto* source = static_cast<ZeLoudnessMeterSource*>(set.loudness.source);
            if (source && source->modeSelectable)
                paragraph(true, "FM_Loudness_Modes");
        }
        if (on(kMeterLoudnessRange))
        {
            help.Append(ZeString("<p><p><value>LU-R meter</value> shows the output loudness range in EBU-18 scale. "));
            help.Append(Text("FM_LoudnessRange"));
        }
        paragraph(on(kMeterPLR), "FM_PLR");
        paragraph(on(kMeterCrest), "FM_Crest");
        parent->SetHelp(help);
        EndCreateMeters();
    }
    catch (const ZeException&)
    {
        // The meters built so far stay; the editor is built on.
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::CreateMeters");
    }
    // Runs after a failed build as well, so the meters created before the exception are still
    // finished.
    meters.FinishBuild();
    // Relaxed order is enough for the flag, since the panel itself is handed to the audio thread
    // through the meter lock, which is still held here.
    m_metersOn.store(true, std::memory_order_relaxed);
}

// Does nothing when there is no panel, so calling it twice is harmless. Exceptions are caught and
// logged inside because the method is noexcept.
void ZeAudioPlugin::DestroyMeters() noexcept
{
    ZePluginMeterSet* set = m_meterSet.get();
    if (!set || !set->meters)
        return;
    try
    {
        // Waits for the lock, unlike the audio side: a block being measured finishes first, and
        // later blocks are dropped until the panel is gone.
        ZeLockGuard guard(GetMeterLock(), true, 1);
        m_metersOn.store(false, std::memory_order_relaxed);
        set->meters->DestroyGUI();
        // The panel's record outlives it, so the next editor and the stored state keep its settings.
        auto record = std::make_unique<ZeXMLElement>(ZeString("Meters2"));
        // Saving follows DestroyGUI, so whatever is stored has to live in the ZeMeters and not in
        // its controls.
        ZeStoreContext save{ZeStoreContext::kSaving, record.get()};
        set->meters->Store(save);
        // Replaced only after Store has succeeded; if it throws, the earlier record is still
        // there.
        set->record = std::move(record);
        // The slots must let go before the ZeMeters they were created with is destroyed on the
        // next line.
        set->ForgetSlots();
        set->meters.reset();
        set->axes.clear();
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::DestroyMeters");
    }
}

// Serves saving and loading. An open panel handles both itself; without one, saving writes the
// kept record and loading keeps the element for the next CreateMeters.
void ZeAudioPlugin::StoreMeters(ZeStoreContext& context)
{
    ZePluginMeterSet* set = m_meterSet.get();
    if (set && set->meters)
    {
        set->meters->Store(context);
        return;
    }
    if (context.IsSaving())
    {
        // With neither a panel nor a record, the element is left untouched, and loading ignores
        // such an empty element.
        if (set && set->record)
            context.element->Assign(*set->record);
        return;
    }
    // An element without attributes and sub-items carries no settings, so it does not displace a
    // record that is already kept.
    if (context.element->GetAttributeCount() == 0 && context.element->GetSubItemCount() == 0)
        return;
    // Loading a state before any editor was opened creates the set here, without a panel;
    // CreateMeters later finds the record in it.
    ZePluginMeterSet& kept = EnsureMeterSet();
    kept.record = std::make_unique<ZeXMLElement>(ZeString("Meters2"));
    kept.record->Assign(*context.element);
}

void ZeAudioPlugin::UpdateMeterDisplays()
{
    if (ZePluginMeterSet* set = m_meterSet.get(); set && set->meters)
        set->meters->UpdateDisplay();
}

// [SECTION] feeding (audio thread) ------------------------------------------------------------------

void ZeAudioPlugin::FeedInputMeters(float* const* inputs, int32_t count) noexcept
{
    // Checked before the lock is tried, so a plug-in without inputs never competes for it.
    if (!inputs || m_inputBusCount == 0)
        return;
    // When the GUI thread holds the lock, this block is dropped for the meters and the audio
    // thread does not wait. The set is looked at only once the lock is held.
    TryLock lock(GetMeterLock());
    ZePluginMeterSet* set = m_meterSet.get();
    if (!lock.IsHeld() || !set || !set->meters)
        return;
    const int32_t c = std::min(set->meters->maximumChannels, m_processedChannels);
    set->input.FeedBlock(inputs, count, c);
    set->inputWaveform.FeedBlock(inputs, count, c);
    // The side-chain bus follows the main bus's channels.
    if (m_inputBusCount == 2 && set->sideChain.created)
    {
        // The pointer array holds the main bus first and the side chain after it. The offset is
        // the processed count, not the capped one: with 10 processed channels, 8 are measured, yet
        // the side chain starts at pointer 10.
        set->sideChain.FeedBlock(inputs + m_processedChannels, count, c);
        set->sideChainWaveform.FeedBlock(inputs + m_processedChannels, count, c);
    }
}

// Measures the processed output. The lock stays held for the whole block, so the panel cannot be
// destroyed between two slots.
void ZeAudioPlugin::UpdateMeters(float* const* buffers, int32_t count) noexcept
{
    TryLock lock(GetMeterLock());
    ZePluginMeterSet* set = m_meterSet.get();
    if (!lock.IsHeld() || !set || !set->meters || !buffers)
        return;
    ZeMeters& meters = *set->meters;
    const int32_t c = std::min(meters.maximumChannels, m_processedChannels);
    set->output.FeedBlock(buffers, count, c);
    if ((m_meterKinds & kMeterOutput) != 0)
    {
        set->truePeak.FeedBlock(buffers, count, c);
        set->outputWaveform.FeedBlock(buffers, count, c);
        // The pitch detector is fed from the first channel alone, so there has to be at least one.
        if (c > 0)
            meters.FeedPitchDetector(buffers[0], count);
    }
    // The gain meters do not read the output buffers: they show what SetMeterGain wrote last. It
    // has to be called before this method for the gain to belong to the same block.
    if ((m_meterKinds & (kMeterGainReduction | kMeterGain)) != 0)
        FeedGainMeters(c, count);
    // The stereo meters measure the output as the loudness meters do.
    set->stereo.FeedBlock(buffers, count, c);
    set->width.FeedBlock(buffers, count, c);
    set->loudness.FeedBlock(buffers, count, c);
    set->loudnessRange.FeedBlock(buffers, count, c);
    set->crest.FeedBlock(buffers, count, c);
    set->plr.FeedBlock(buffers, count, c);
}

// Called from UpdateMeters, which already holds the lock, so the attempt here succeeds only
// because the same thread may take it again.
void ZeAudioPlugin::FeedGainMeters(int32_t channels, int32_t count) noexcept
{
    TryLock lock(GetMeterLock());
    ZePluginMeterSet* set = m_meterSet.get();
    if (!lock.IsHeld() || !set)
        return;
    // No pointers exist until a panel has been built, and the count then falls to 0. A processed
    // channel count that grew since the build is cut to the buffers that exist.
    channels = std::min(channels, static_cast<int32_t>(set->gainPointers.size()));
    // A block longer than a buffer is measured over its first kGainCapacity samples only.
    count = std::min(count, ZePluginMeterSet::kGainCapacity);
    set->gainReduction.FeedBlock(set->gainPointers.data(), count, channels);
    set->gain.FeedBlock(set->gainPointers.data(), count, channels);
}

// Keeps a copy of the gains for FeedGainMeters and then passes them up the chain of parents, so an
// outer plug-in's meters can show the gain that an inner one applied.
void ZeAudioPlugin::SetMeterGain(ZeAudioPlugin* sender, const float* const* gains, int32_t count, int32_t tag) noexcept
{
    (void)sender;
    (void)tag;
    {
        // The buffers are made and freed with the panel on the GUI thread; the lock, tried, keeps
        // this write away from that.
        TryLock lock(GetMeterLock());
        ZePluginMeterSet* set = m_meterSet.get();
        if (lock.IsHeld() && set)
        {
            // The smallest of three limits: 8, the processed channels, and the buffers made with
            // the panel. Before the first panel there are none and the loop does not run.
            const int32_t channels = std::min({8, m_processedChannels, static_cast<int32_t>(set->gainBuffers.size())});
            for (int32_t i = 0; i < channels; ++i)
            {
                std::vector<float>& buffer = set->gainBuffers[static_cast<size_t>(i)];
                if (count > static_cast<int32_t>(buffer.size()))
                    return;
                // A missing array, or a missing channel in it, counts as unity gain, so the meter
                // falls back to 1.0 and does not hold old values.
                const float* g = gains ? gains[i] : nullptr;
                if (g)
                    std::copy(g, g + count, buffer.data());
                else
                    std::fill(buffer.data(), buffer.data() + std::max(0, count), 1.0f);
            }
        }
    }
    // The inner scope has ended, so this plug-in's lock is released before the parent tries its
    // own. The report goes up even when the lock here was busy.
    if (m_parent)
        m_parent->ReportGainReduction(*this, gains, count, m_processedChannels);
}

// A child's gains go into this plug-in's own buffers and on to its parent in turn. Each report
// overwrites the one before it, so gains from several children are not combined.
void ZeAudioPlugin::ReportGainReduction(ZeAudioPlugin& child, const float* const* gains, int32_t count,
                                        int32_t) noexcept
{
    SetMeterGain(&child, gains, count, 0);
}

// Feeds this plug-in's own detector meter and, through the call below, its parent's, until a
// plug-in without a parent is reached.
void ZeAudioPlugin::ReportLevelDetector(ZeAudioPlugin& child, const float* const* levels, int32_t count,
                                        int32_t channels) noexcept
{
    FeedLevelDetectorMeter(&child, levels, count, channels);
}

// Unlike the gains, the levels are not buffered: they go straight into the slot during this call,
// so no later UpdateMeters is needed to show them.
void ZeAudioPlugin::FeedLevelDetectorMeter(ZeAudioPlugin* sender, const float* const* levels, int32_t count,
                                           int32_t channels) noexcept
{
    (void)sender;
    {
        // The meter set is made and freed with the panel on the GUI thread: read it under the lock.
        TryLock lock(GetMeterLock());
        ZePluginMeterSet* set = m_meterSet.get();
        // The slot is fed only if the current panel created it, which happens when the
        // level-detector kind is on.
        if (lock.IsHeld() && set && set->levelDetector.created)
            set->levelDetector.FeedBlock(levels, count, channels);
    }
    // Passed on outside the lock and whether or not a meter exists here, so an inner plug-in
    // without a panel still reaches the outer one that shows the meter.
    if (m_parent)
        m_parent->ReportLevelDetector(*this, levels, count, channels);
}
