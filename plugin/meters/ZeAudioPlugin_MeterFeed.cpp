// ZeAudioPlugin's side of its standard meters: the blocks, gains and detector levels its processing
// hands them, the panel's stored record while no panel exists, and the panel's teardown.
#include "plugin/core/ZeAudioPlugin.h"

#include "core/ZeException.h"
#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeGainKernels.h"
#include "plugin/meters/ZeMeterFeed.h"

#include <algorithm>
#include <cmath>

ZeMeterFeed::~ZeMeterFeed() = default;

namespace
{
/// Takes a lock without waiting for a scope; holds nothing when it is busy.
class TryLock
{
public:
    explicit TryLock(ZeLock& lock) noexcept
        : m_lock(lock)
        , m_held(lock.Lock(false, 1, false))
    {
    }
    ~TryLock()
    {
        if (m_held)
            m_lock.Unlock(1);
    }
    TryLock(const TryLock&) = delete;
    TryLock& operator=(const TryLock&) = delete;
    bool IsHeld() const noexcept { return m_held; }

private:
    ZeLock& m_lock;
    bool m_held;
};
} // namespace

// [SECTION] the record and the panel (GUI thread) ---------------------------------------------------

ZeString ZeAudioPlugin::GetMetersHelp()
{
    return ZeString();
}

void ZeAudioPlugin::StoreMeters(ZeStoreContext& context)
{
    if (m_meterSet && m_meterSet->StorePanel(context))
        return;
    if (context.IsSaving())
    {
        if (m_metersRecord)
            context.element->Assign(*m_metersRecord);
        return;
    }
    if (context.element->GetAttributeCount() == 0 && context.element->GetSubItemCount() == 0)
        return;
    m_metersRecord = std::make_unique<ZeXMLElement>(ZeString("Meters2"));
    m_metersRecord->Assign(*context.element);
}

void ZeAudioPlugin::UpdateMeterDisplays()
{
    if (m_meterSet)
        m_meterSet->UpdateDisplays();
}

void ZeAudioPlugin::DestroyMeters() noexcept
{
    if (!m_meterSet || !m_meterSet->IsMeasuring())
        return;
    try
    {
        ZeLockGuard guard(GetMeterLock(), true, 1);
        m_metersOn.store(false, std::memory_order_relaxed);
        m_meterSet->DestroyPanel(m_metersRecord);
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::DestroyMeters");
    }
}

// [SECTION] feeding (audio thread) ------------------------------------------------------------------

void ZeAudioPlugin::FeedInputMeters(float* const* inputs, int32_t count) noexcept
{
    if (!inputs || m_inputBusCount == 0)
        return;
    // The main input is metered after the plug-in's input gain (the host's channels stay as they
    // are: the gain goes into the meters' own buffers). A gain within 1e-10 of 1 is skipped.
    const double gain = GetInputGain();
    const bool scaled = std::fabs(gain - 1.0) >= 1e-10;
    // With latency, the metered channels pass their lines first (whether or not the meters take
    // this block, so that the lines run on without a gap).
    const size_t lines = m_inputMeterLines.size();
    const int32_t buses = m_inputBusCount == 2 ? 2 : 1;
    const int32_t channels = lines > 0 ? static_cast<int32_t>(lines) / buses : std::min(8, m_activeChannels);
    const size_t own = static_cast<size_t>(buses) * static_cast<size_t>(std::max(channels, 0));
    if ((lines > 0 || scaled) && channels > 0 && !m_inputMeterPointers.empty() &&
        static_cast<size_t>(count) * own <= m_inputMeterScratch.size())
    {
        const int32_t stride = std::max(m_stride, 1);
        const size_t entries = std::min(m_inputMeterPointers.size(), static_cast<size_t>(m_inputBusCount * stride));
        for (size_t e = 0; e < entries; ++e)
            m_inputMeterPointers[e] = inputs[e];
        const float factor = static_cast<float>(gain);
        for (int32_t b = 0; b < buses; ++b)
            for (int32_t c = 0; c < channels && c < stride; ++c)
            {
                const size_t index = static_cast<size_t>(b * stride + c);
                if (index >= entries || inputs[index] == nullptr)
                    continue;
                float* buffer = m_inputMeterScratch.data() + static_cast<size_t>(b * channels + c) * count;
                const float* source = inputs[index];
                if (lines > 0)
                {
                    m_inputMeterLines[static_cast<size_t>(b * channels + c)].Process(inputs[index], buffer, count);
                    source = buffer;
                }
                if (scaled && b == 0)
                {
                    applyGainRampFloat(buffer, source, count, factor, 0.0);
                    source = buffer;
                }
                if (source == buffer)
                    m_inputMeterPointers[index] = buffer;
            }
        inputs = m_inputMeterPointers.data();
    }
    TryLock lock(GetMeterLock());
    if (lock.IsHeld() && m_meterSet && m_meterSet->IsMeasuring())
    {
        // The side-chain bus starts one bus further on: a stride of channel pointers, which is
        // more than the processed channels when the host gives fewer than two.
        float* const* sideChain = m_inputBusCount == 2 ? inputs + std::max(m_stride, 1) : nullptr;
        m_meterSet->FeedInput(inputs, sideChain, count, m_processedChannels);
    }
}

void ZeAudioPlugin::UpdateMeters(float* const* buffers, int32_t count) noexcept
{
    TryLock lock(GetMeterLock());
    if (!lock.IsHeld() || !m_meterSet || !m_meterSet->IsMeasuring() || !buffers)
        return;
    const int32_t channels = std::min(m_maximumMeterChannels, m_processedChannels);
    m_meterSet->FeedOutput(buffers, count, channels, m_meterKinds);
    if ((m_meterKinds & (kMeterGainReduction | kMeterGain)) != 0)
        FeedGainMeters(channels, count);
    m_meterSet->FeedOutputAnalysis(buffers, count, channels);
}

void ZeAudioPlugin::FeedGainMeters(int32_t channels, int32_t count) noexcept
{
    // Taken again inside UpdateMeters (the lock is recursive); a plug-in may call it on its own.
    TryLock lock(GetMeterLock());
    if (lock.IsHeld() && m_meterSet && m_meterSet->IsMeasuring())
        m_meterSet->FeedGains(count, channels);
}

void ZeAudioPlugin::FeedOutputMeters(float* const* outputs, int32_t count) noexcept
{
    if (!m_metersOn.load(std::memory_order_relaxed) || !outputs)
        return;
    TryLock lock(GetMeterLock());
    if (lock.IsHeld() && m_meterSet && m_meterSet->IsMeasuring())
        m_meterSet->FeedOutputLevels(outputs, count, std::min(m_maximumMeterChannels, GetActiveChannelCount()));
}

void ZeAudioPlugin::SetMeterGain(ZeAudioPlugin* sender, const float* const* gains, int32_t count, int32_t tag) noexcept
{
    (void)sender;
    (void)tag;
    // No lock: the buffers are made with the meter set, which the plug-in keeps from then on.
    if (ZeMeterFeed* set = m_gainMeterFeed.load(std::memory_order_acquire))
        if (!set->SetGains(gains, count, std::min(m_maximumMeterChannels, m_processedChannels)))
            return;
    if (m_parent)
        m_parent->ReportGainReduction(*this, gains, count, m_processedChannels);
}

void ZeAudioPlugin::ReportGainReduction(ZeAudioPlugin& child, const float* const* gains, int32_t count,
                                        int32_t) noexcept
{
    SetMeterGain(&child, gains, count, 0);
}

void ZeAudioPlugin::ReportLevelDetector(ZeAudioPlugin& child, const float* const* levels, int32_t count,
                                        int32_t channels) noexcept
{
    FeedLevelDetectorMeter(&child, levels, count, channels);
}

void ZeAudioPlugin::FeedLevelDetectorMeter(ZeAudioPlugin* sender, const float* const* levels, int32_t count,
                                           int32_t channels) noexcept
{
    (void)sender;
    {
        // The meter set is made and freed with the panel on the GUI thread: read it under the lock.
        TryLock lock(GetMeterLock());
        if (lock.IsHeld() && m_meterSet)
            m_meterSet->FeedLevelDetector(levels, count, channels);
    }
    if (!m_parent)
        return;
    // The parent hears of the levels only while this plug-in's meters are not being rebuilt.
    TryLock lock(GetMeterLock());
    if (lock.IsHeld())
        m_parent->ReportLevelDetector(*this, levels, count, channels);
}
