// The multiband plug-in's processing side of its band meters: the blocks of each band and the gain
// curves and level detector signals of its band plug-ins, handed to the band meter set the editor
// made, and the meters' help.
#include "hosting/multiband/ZeAudioPluginMB.h"

#include "hosting/multiband/ZeBandMeterFeed.h"
#include "plugin/meters/ZeMeterFeed.h"

#include <algorithm>

ZeBandMeterFeed::~ZeBandMeterFeed() = default;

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

void ZeAudioPluginMB::SetBandMeterFeed(std::unique_ptr<ZeBandMeterFeed> feed)
{
    m_bandMeterSet = std::move(feed);
}

int32_t ZeAudioPluginMB::BandInUseOf(const ZeAudioPlugin& plugin) const noexcept
{
    const int32_t count = std::min<int32_t>(BandCount, static_cast<int32_t>(BandPlugins.size()));
    for (int32_t i = 0; i < count; ++i)
        if (BandPlugins[size_t(i)].get() == &plugin)
            return i;
    return -1;
}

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
    if (!FixedBands && BandMetersGainReduction && m_bandMeterSet)
        m_bandMeterSet->FeedBandGains(band, gains, count, n);
    // The plug-in's own gain meters show the strongest reduction of the bands at each sample.
    if ((m_meterKinds & (kMeterGainReduction | kMeterGain)) != 0)
        if (ZeMeterFeed* set = GetMeterFeed())
        {
            // The meters show the gain change the mix really applies: w g + (1 - w) for the wet
            // amount w. The mapping keeps the order of gains, so it may be applied before the
            // bands merge.
            float wet = 1.0f;
            if (HasDryWet && !DryWet100)
                wet = DryWet0 ? 0.0f : static_cast<float>(DryWet.GetValue());
            set->MergeGains(gains == nullptr || child.IsBypassed() ? nullptr : gains, count, n, wet, band == 0);
        }
    GetMeterLock().Unlock(1);
}

void ZeAudioPluginMB::FeedGainMeters(int32_t channels, int32_t count) noexcept
{
    ZeAudioPlugin::FeedGainMeters(channels, count);
    ZeAudioPlugin* parent = GetParent();
    if (parent == nullptr)
        return;
    // The merged gains already carry the dry/wet mix (ReportGainReduction). The meter set, once
    // made, lives as long as the plug-in, so its buffers outlast the lock.
    const float* const* gains = nullptr;
    int32_t gainChannels = 0;
    if (!GetMeterLock().Lock(false, 1, false))
        return;
    if (ZeMeterFeed* set = GetMeterFeed())
        gains = set->GetGains(count, gainChannels);
    GetMeterLock().Unlock(1);
    if (gains != nullptr)
        parent->ReportGainReduction(*this, gains, count, std::min(channels, gainChannels));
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
    if (m_bandMeterSet)
        m_bandMeterSet->FeedBandLevels(band, levels, count, n);
    GetMeterLock().Unlock(1);
}

void ZeAudioPluginMB::FeedBandMeter(int32_t band, float* const* inputs, int32_t channels, int32_t n) noexcept
{
    if (!m_metersOn.load(std::memory_order_relaxed) || band < 0 || band >= kMaxBands)
        return;
    // Only tried: a panel being built or torn down drops the block's band levels. The set is read
    // under the lock only, since a rebuilt panel may replace its meters.
    if (!GetMeterLock().Lock(false, 1, false))
        return;
    if (m_bandMeterSet)
        m_bandMeterSet->FeedBandInput(band, inputs, channels, n);
    GetMeterLock().Unlock(1);
}

void ZeAudioPluginMB::FeedBandOutputMeter(int32_t band, float* const* outputs, int32_t channels, int32_t n) noexcept
{
    if (!m_metersOn.load(std::memory_order_relaxed) || band < 0 || band >= kMaxBands)
        return;
    if (!GetMeterLock().Lock(false, 1, false))
        return;
    if (m_bandMeterSet)
        m_bandMeterSet->FeedBandOutput(band, outputs, channels, n);
    GetMeterLock().Unlock(1);
}
