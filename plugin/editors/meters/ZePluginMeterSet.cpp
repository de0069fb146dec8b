// ZePluginMeterSet: the meter set of the plug-in editor's standard meters, which the plug-in's processing
// feeds under the meter lock.
#include "plugin/editors/meters/ZePluginMeterSet.h"

#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>

// [SECTION] the meter set ---------------------------------------------------------------------------

ZePluginMeterSet::ZePluginMeterSet(int32_t gainChannels)
    : gainBuffers(static_cast<size_t>(std::max(1, gainChannels)), std::vector<float>(kGainCapacity, 1.0f))
{
    // The pointers borrow the buffers' storage, so they stay valid only while no buffer is
    // resized. Each buffer starts with kGainCapacity ones, and a request for 0 channels still
    // makes one buffer.
    for (std::vector<float>& b : gainBuffers)
        gainPointers.push_back(b.data());
}

ZePluginMeterSet::~ZePluginMeterSet()
{
    // The slots hold plain pointers to objects the panel owns, so they are cleared while those
    // objects still exist.
    ForgetSlots();
}

std::vector<ZeMeterSlot*> ZePluginMeterSet::Slots()
{
    return {&input,         &inputWaveform, &sideChain,  &sideChainWaveform, &output,        &outputWaveform,
            &truePeak,      &stereo,        &width,      &loudness,          &loudnessRange, &plr,
            &gainReduction, &gain,          &saturation, &levelDetector,     &crest};
}

void ZePluginMeterSet::ForgetSlots() noexcept
{
    for (ZeMeterSlot* slot : Slots())
        slot->Forget();
}

ZePluginMeterSet* ZePluginMeterSet::Of(const ZeAudioPlugin& plugin) noexcept
{
    // The downcast is unchecked: it holds only while the feed the plug-in returns is a
    // ZePluginMeterSet. A null feed stays null.
    return static_cast<ZePluginMeterSet*>(plugin.GetMeterFeed());
}

bool ZePluginMeterSet::StorePanel(ZeStoreContext& context)
{
    // False tells the caller that nothing was written, since without a panel there is nothing here
    // to store.
    if (!meters)
        return false;
    meters->Store(context);
    return true;
}

void ZePluginMeterSet::UpdateDisplays()
{
    if (!meters)
        return;
    // Without a lock the request stays pending and is tried again at the next update; the display
    // update below runs either way.
    if (historyPending && meters->lock != nullptr)
    {
        // Under the meter lock, so that no block feeds the sources while they take the new rate.
        ZeLockGuard guard(*meters->lock, true, 1);
        historyPending = false;
        // At least one channel and at most the panel's maximum: a request for 0 channels sets up
        // 1.
        meters->SetTimeResolution(std::min(meters->maximumChannels, std::max(1, historyChannels)), historyRate);
        meters->ResetHistory();
    }
    meters->UpdateDisplay();
}

void ZePluginMeterSet::SetupHistory(int32_t channels, double sampleRate) noexcept
{
    // An unusable rate leaves an earlier request as it was. Otherwise the values are only noted
    // here, and UpdateDisplays does the resizing later.
    if (sampleRate < 1.0)
        return;
    historyChannels = channels;
    historyRate = sampleRate;
    historyPending = true;
}

void ZePluginMeterSet::DestroyPanel(std::unique_ptr<ZeXMLElement>& record)
{
    // Needs an existing panel. The order matters: the GUI goes first, the settings are stored
    // while the panel object still lives, the slots drop their pointers, and only then is the
    // panel deleted, with its axes after it.
    meters->DestroyGUI();
    // The panel's record outlives it, so the next editor and the stored state keep its settings.
    auto kept = std::make_unique<ZeXMLElement>(ZeString("Meters2"));
    ZeStoreContext save{ZeStoreContext::kSaving, kept.get()};
    meters->Store(save);
    // Replaced only after Store has finished, so the caller's old record survives if storing
    // throws.
    record = std::move(kept);
    ForgetSlots();
    meters.reset();
    axes.clear();
}

// [SECTION] feeding (audio thread, under the meter lock) --------------------------------------------

void ZePluginMeterSet::FeedInput(float* const* inputs, float* const* sideChainBus, int32_t count,
                                 int32_t channels) noexcept
{
    // The panel is used without a check here and in the feeds below, so callers must know that
    // IsMeasuring holds and keep the meter lock for the whole call.
    const int32_t c = std::min(meters->maximumChannels, channels);
    input.FeedBlock(inputs, count, c);
    inputWaveform.FeedBlock(inputs, count, c);
    if (sideChainBus != nullptr && sideChain.created)
    {
        sideChain.FeedBlock(sideChainBus, count, c);
        sideChainWaveform.FeedBlock(sideChainBus, count, c);
    }
}

void ZePluginMeterSet::FeedOutput(float* const* buffers, int32_t count, int32_t channels, uint32_t kinds) noexcept
{
    const int32_t c = std::min(meters->maximumChannels, channels);
    output.FeedBlock(buffers, count, c);
    // The output level is fed on every call; true peak, waveform and pitch detector need the
    // kMeterOutput bit in kinds.
    if ((kinds & ZeAudioPlugin::kMeterOutput) != 0)
    {
        truePeak.FeedBlock(buffers, count, c);
        outputWaveform.FeedBlock(buffers, count, c);
        if (c > 0)
            meters->FeedPitchDetector(buffers[0], count);
    }
}

void ZePluginMeterSet::FeedGains(int32_t count, int32_t channels) noexcept
{
    // The smallest of three limits: with a panel maximum of 8, 2 channels and one gain buffer,
    // only 1 channel is fed.
    const int32_t gainChannels =
        std::min(std::min(meters->maximumChannels, channels), static_cast<int32_t>(gainPointers.size()));
    // The buffers end at kGainCapacity, so of a 5000-sample block only the first 4096 gains reach
    // the meters.
    const int32_t gainCount = std::min(count, kGainCapacity);
    gainReduction.FeedBlock(gainPointers.data(), gainCount, gainChannels);
    gain.FeedBlock(gainPointers.data(), gainCount, gainChannels);
}

void ZePluginMeterSet::FeedOutputAnalysis(float* const* buffers, int32_t count, int32_t channels) noexcept
{
    const int32_t c = std::min(meters->maximumChannels, channels);
    // The stereo meters measure the output as the loudness meters do.
    stereo.FeedBlock(buffers, count, c);
    width.FeedBlock(buffers, count, c);
    loudness.FeedBlock(buffers, count, c);
    loudnessRange.FeedBlock(buffers, count, c);
    crest.FeedBlock(buffers, count, c);
    plr.FeedBlock(buffers, count, c);
}

void ZePluginMeterSet::FeedOutputLevels(float* const* buffers, int32_t count, int32_t channels) noexcept
{
    // Feeds just level and waveform, without the true peak and pitch detector that FeedOutput can
    // add.
    const int32_t c = std::min(meters->maximumChannels, channels);
    output.FeedBlock(buffers, count, c);
    outputWaveform.FeedBlock(buffers, count, c);
}

const float* const* ZePluginMeterSet::GetGains(int32_t count, int32_t& channels) const noexcept
{
    // The channel count is set even when the result is null, so callers must test the pointer. One
    // buffer shorter than count rejects the whole request.
    channels = static_cast<int32_t>(std::min(gainPointers.size(), gainBuffers.size()));
    for (int32_t c = 0; c < channels; ++c)
        if (count > static_cast<int32_t>(gainBuffers[size_t(c)].size()))
            return nullptr;
    return channels > 0 ? gainPointers.data() : nullptr;
}

bool ZePluginMeterSet::SetGains(const float* const* gains, int32_t count, int32_t channels) noexcept
{
    // Channels beyond the buffers are ignored without failing; a block longer than a buffer
    // returns false. A channel without gains is set to unity, so that no values of an earlier
    // block remain.
    channels = std::min(channels, static_cast<int32_t>(gainBuffers.size()));
    for (int32_t i = 0; i < channels; ++i)
    {
        std::vector<float>& buffer = gainBuffers[static_cast<size_t>(i)];
        if (count > static_cast<int32_t>(buffer.size()))
            return false;
        const float* g = gains ? gains[i] : nullptr;
        if (g)
            std::copy(g, g + count, buffer.data());
        else
            std::fill(buffer.data(), buffer.data() + std::max(0, count), 1.0f);
    }
    return true;
}

void ZePluginMeterSet::MergeGains(const float* const* gains, int32_t count, int32_t channels, float wet,
                                  bool first) noexcept
{
    // Nothing is merged unless every channel has a buffer.
    if (static_cast<int32_t>(gainBuffers.size()) < channels)
        return;
    for (int32_t c = 0; c < channels; ++c)
    {
        std::vector<float>& own = gainBuffers[size_t(c)];
        if (static_cast<int32_t>(own.size()) < count)
            break;
        const float* g = gains != nullptr ? gains[c] : nullptr;
        if (g == nullptr)
        {
            // A stage without gains counts as unity when it is the first; later it leaves what the
            // earlier stages merged.
            if (first)
                std::fill(own.data(), own.data() + count, 1.0f);
            continue;
        }
        for (int32_t k = 0; k < count; ++k)
        {
            // The gain is blended with unity by the wet share, then the lowest gain per sample
            // wins. With wet 0.5 a gain of 0.5 becomes 0.75; if an earlier stage left 0.6, the 0.6
            // stays.
            const float mixed = wet * g[k] + (1.0f - wet);
            own[size_t(k)] = first ? mixed : std::min(own[size_t(k)], mixed);
        }
    }
}

void ZePluginMeterSet::FeedLevelDetector(const float* const* levels, int32_t count, int32_t channels) noexcept
{
    // The level detector meter is made and freed with the panel.
    if (levelDetector.created)
        levelDetector.FeedBlock(levels, count, channels);
}
