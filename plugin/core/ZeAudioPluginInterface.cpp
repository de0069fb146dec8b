#include "plugin/core/ZeAudioPluginInterface.h"

#include "core/ZeException.h"
#include "core/module/ZeModule.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>

bool ZeAudioPluginInterface::s_hostIsBitwig = false;

ZeAudioPluginInterface::ZeAudioPluginInterface()
{
    m_time.MarkNotSupplied();
    Start(100);
}

ZeAudioPluginInterface::~ZeAudioPluginInterface()
{
    try
    {
        if (m_plugin)
            m_plugin->ShutdownPlugin();
        m_plugin.reset();
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginInterface::~ZeAudioPluginInterface");
    }
}

bool ZeAudioPluginInterface::IsParameterActive(int32_t index) const
{
    return m_plugin != nullptr && m_plugin->IsHostParameterActive(index);
}

void ZeAudioPluginInterface::TouchAutomation(int32_t index, const ZeParameterTouch& touch)
{
    if (touch.kind == 0)
        BeginAutomation(static_cast<uint32_t>(index));
    else if (touch.kind == 3)
        EndAutomation(static_cast<uint32_t>(index));
}

void ZeAudioPluginInterface::HostSetParameter(int32_t index, double value)
{
    HostAutomate(index, value);
}

void ZeAudioPluginInterface::ReportLatency(int32_t samples)
{
    m_reportedLatency.store(samples, std::memory_order_relaxed);
}

void ZeAudioPluginInterface::AttachPlugin(ZeAudioPlugin* plugin, const ZeString& formatName)
{
    m_plugin.reset(plugin);
    plugin->SetHostInterface(this);
    m_hostTexts[0] = formatName;
    try
    {
        plugin->InitializePlugin();
    }
    catch (const ZeException& e)
    {
        ShowWarningMessage(e.GetMessage());
    }
    const int32_t channels = std::max(1, plugin->GetHostChannelCount());
    m_inputChannels = channels;
    m_outputChannels = channels;
    UpdateProvidesStereo();
}

bool ZeAudioPluginInterface::SetSampleRate(double rate)
{
    if (!m_plugin || std::fabs(rate - m_plugin->GetSampleRate()) < 1e-10)
        return false;
    m_plugin->SetSampleRate(rate);
    return true;
}

bool ZeAudioPluginInterface::SetChannelCounts(int32_t inputs, int32_t outputs)
{
    if (inputs == m_inputChannels && outputs == m_outputChannels)
        return false;
    m_inputChannels = inputs;
    m_outputChannels = outputs;
    UpdateProvidesStereo();
    PrepareFillBuffers();
    return true;
}

void ZeAudioPluginInterface::PrepareFillBuffers()
{
    // The stand-ins for missing channels are sized here, on the host's configuration side, to the
    // longest block the plug-in is prepared for: a block then finds them large enough and does not
    // allocate on the audio thread.
    if (!m_plugin)
        return;
    const int32_t longest = m_plugin->GetMaximumBlockSize();
    if (m_zeroInput.Count() < longest)
        m_zeroInput.AddCopies(longest - m_zeroInput.Count(), 0.0f);
    if (m_scratchOutput.Count() < longest)
        m_scratchOutput.AddCopies(longest - m_scratchOutput.Count(), 0.0f);
}

bool ZeAudioPluginInterface::SetRenderingOfflineFlag(bool offline)
{
    if (!m_plugin || m_plugin->IsOffline() == offline)
        return false;
    m_plugin->SetOffline(offline);
    return true;
}

void ZeAudioPluginInterface::SetRenderingOffline(bool offline)
{
    if (SetRenderingOfflineFlag(offline))
        Reconfigure(false);
}

void ZeAudioPluginInterface::ApplyChannelConfiguration(bool onlyWhenChanged)
{
    Reconfigure(onlyWhenChanged);
}

void ZeAudioPluginInterface::ReportPluginLatency()
{
    const int32_t latency = m_plugin->GetLatency();
    ReportLatency(m_plugin->GetPluginSettings().enableLatencyReporting ? latency : 0);
    m_plugin->DisarmLatencyCheck();
}

void ZeAudioPluginInterface::Reconfigure(bool onlyWhenChanged)
{
    if (!m_plugin)
        return;
    int32_t n = std::max(m_inputChannels, m_outputChannels);
    m_plugin->ClampChannelCount(n);
    if (onlyWhenChanged && n == m_plugin->GetHostChannelCount())
        return;
    m_plugin->SetHostChannelCount(n);
    m_plugin->Setup();
    PrepareFillBuffers();
    ReportPluginLatency();
    m_latencyCheckRequest = 1;
}

namespace
{
/// Whether every bus has all of the first n channels, for any layout.
bool HasEveryChannelOfEveryBus(float* const* pointers, int32_t busCount, int32_t stride, int32_t n) noexcept
{
    for (int32_t b = 0; b < busCount; ++b)
        for (int32_t c = 0; c < n; ++c)
            if (pointers[b * stride + c] == nullptr)
                return false;
    return true;
}

/// Whether every bus has all of the first n channels: then there is nothing to adapt. The usual
/// layout, one stereo bus packed without gaps, costs two loads.
[[gnu::always_inline]] inline bool HasEveryChannel(float* const* pointers, int32_t busCount, int32_t stride,
                                                   int32_t n) noexcept
{
    if (busCount * n == 2 && stride == n)
        return pointers[0] != nullptr && pointers[1] != nullptr;
    return HasEveryChannelOfEveryBus(pointers, busCount, stride, n);
}

/// The adaptation itself, out of the usual block's way: a missing bus takes the fill buffer (sized
/// here), a missing channel its neighbour, and channels beyond the provided ones the fill buffer.
[[gnu::noinline]] void FillChannelPointers(float** pointers, int32_t provided, int32_t busCount, bool input,
                                           int32_t sampleCount, int32_t n, int32_t stride, ZeAlignedArray<float>& fill)
{
    // Grows only past every earlier block; the new samples are silence.
    if (fill.Count() < sampleCount)
        fill.AddCopies(sampleCount - fill.Count(), 0.0f);
    float* buffer = fill.Items();
    for (int32_t b = 0; b < busCount; ++b)
    {
        float** bus = pointers + b * stride;
        if (bus[0] == nullptr)
        {
            for (int32_t c = 0; c < n; ++c)
                bus[c] = buffer;
            continue;
        }
        if (provided > 0 && provided < n)
        {
            for (int32_t c = 1; c < provided; ++c)
                if (bus[c] == nullptr)
                    bus[c] = bus[c - 1];
            for (int32_t c = provided; c < n; ++c)
                bus[c] = buffer;
            if (input && provided == 1 && n == 2)
                bus[1] = bus[0];
        }
        else
        {
            for (int32_t c = 1; c < n; ++c)
                if (bus[c] == nullptr)
                    bus[c] = bus[c - 1];
        }
    }
}
} // namespace

void ZeAudioPluginInterface::AdaptChannelPointers(float** pointers, int32_t provided, int32_t busCount, bool input,
                                                  int32_t sampleCount)
{
    if (provided == 0)
        return;
    const ZeAudioPlugin::BlockLayout layout = m_plugin->GetBlockLayout();
    const int32_t n = layout.hostChannels;
    const int32_t stride = layout.stride;
    // The usual block: every channel the plug-in takes is there.
    if ((provided < 0 || provided >= n) && HasEveryChannel(pointers, busCount, stride, n))
        return;
    FillChannelPointers(pointers, provided, busCount, input, sampleCount, n, stride,
                        input ? m_zeroInput : m_scratchOutput);
}

void ZeAudioPluginInterface::ProcessAudio(float** inputs, float** outputs, int32_t sampleCount)
{
    ProcessAudio(inputs, outputs, sampleCount, nullptr, 0);
}

void ZeAudioPluginInterface::AdaptBlockPointers(float** inputs, float** outputs, int32_t sampleCount)
{
    // The layout the plug-in last published, as the block itself reads it before its locks.
    const ZeAudioPlugin::BlockLayout layout = m_plugin->GetBlockLayout();
    const int32_t channels = layout.hostChannels;
    const int32_t stride = layout.stride;
    const auto complete = [channels, stride](float* const* pointers, int32_t provided, int32_t buses)
    {
        return provided == 0 ||
               ((provided < 0 || provided >= channels) && HasEveryChannel(pointers, buses, stride, channels));
    };
    const int32_t inputBuses = layout.inputBuses;
    if (inputBuses >= 1 && inputs != nullptr && !complete(inputs, m_inputChannels, inputBuses))
        AdaptChannelPointers(inputs, m_inputChannels, inputBuses, true, sampleCount);
    const int32_t outputBuses = layout.outputBuses;
    if (!complete(outputs, m_outputChannels, outputBuses))
        AdaptChannelPointers(outputs, m_outputChannels, outputBuses, false, sampleCount);
}

void ZeAudioPluginInterface::ShiftPositionByLatency(ZeAudioTimeInfo& time, int32_t latency) const noexcept
{
    time.beatPosition -= latency * time.tempo / (60.0 * m_plugin->GetSampleRate());
    if (time.numerator <= 0)
        time.numerator = 4;
    const int32_t p = static_cast<int32_t>(time.beatPosition);
    time.barStart = static_cast<double>(p - p % time.numerator);
}

void ZeAudioPluginInterface::ProcessAudio(float** inputs, float** outputs, int32_t sampleCount,
                                          const ZeHostParameterValue* values, int32_t valueCount)
{
    // The usual block: one packed stereo bus each way that the host gives whole, no latency to
    // shift the position by. Nothing to do but the switches and the one call, so there is no frame
    // at all; everything else takes the general way.
    ZeEnableDenormalFlush();
    ZeAudioPlugin* const plugin = m_plugin.get();
    // The layout as the plug-in last published it: a set-up running on another thread rewrites
    // the fields themselves.
    const ZeAudioPlugin::BlockLayout layout =
        plugin != nullptr ? plugin->GetBlockLayout() : ZeAudioPlugin::BlockLayout();
    if (plugin != nullptr && outputs != nullptr && outputs[0] != nullptr && outputs[1] != nullptr && m_providesStereo &&
        plugin->GetHostInterface() == this && layout.TakesPackedStereo() &&
        (layout.inputBuses == 0 || inputs == nullptr || (inputs[0] != nullptr && inputs[1] != nullptr)) &&
        (m_reportedLatency.load(std::memory_order_relaxed) <= 0 || !(m_time.beatPosition >= 0.0)))
    {
        // The plug-in's entry for its interface: this record, this catch-all.
        plugin->ProcessHostBlock(inputs, outputs, sampleCount, values, valueCount);
        return;
    }
    ProcessAudioGenerally(inputs, outputs, sampleCount, values, valueCount);
}

void ZeAudioPluginInterface::ProcessAudioGenerally(float** inputs, float** outputs, int32_t sampleCount,
                                                   const ZeHostParameterValue* values, int32_t valueCount)
{
    try
    {
        ZeAudioPlugin* const plugin = m_plugin.get();
        if (plugin == nullptr)
            return;
        if (outputs == nullptr || outputs[0] == nullptr)
        {
            // No block to run: the values wait for the next one.
            plugin->KeepHostValues(values, valueCount);
            return;
        }
        AdaptBlockPointers(inputs, outputs, sampleCount);
        // Read once: a report on the GUI side may change it in the middle of the block.
        const int32_t latency = m_reportedLatency.load(std::memory_order_relaxed);
        if (latency > 0 && m_time.beatPosition >= 0.0)
        {
            // The host's record stays as the host wrote it: a host that does not refresh it every
            // block would otherwise see its position move back by the latency once per block.
            ZeAudioTimeInfo shifted = m_time;
            ShiftPositionByLatency(shifted, latency);
            plugin->ProcessBlock(inputs, outputs, sampleCount, shifted, values, valueCount);
            return;
        }
        plugin->ProcessBlock(inputs, outputs, sampleCount, m_time, values, valueCount);
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginInterface::ProcessAudio");
    }
}

void ZeAudioPluginInterface::SendAutomation(int32_t index, double value)
{
    try
    {
        if (!m_plugin || index >= m_plugin->GetParameterCount())
            return;
        ++m_plugin->m_automationDepth;
        try
        {
            BeginAutomation(static_cast<uint32_t>(index));
            HostAutomate(index, value);
        }
        catch (...)
        {
            if (--m_plugin->m_automationDepth < 0)
                m_plugin->m_automationDepth.store(0);
            throw;
        }
        if (--m_plugin->m_automationDepth < 0)
            m_plugin->m_automationDepth.store(0);
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginInterface::SendAutomation");
    }
}

void ZeAudioPluginInterface::BeginAutomation(uint32_t index)
{
    ZeLockGuard guard(m_lock, true, 1);
    const uint64_t now = ZeAudioPluginBase::Milliseconds();
    for (Touched& touched : m_touched)
        if (touched.index == static_cast<int32_t>(index))
        {
            touched.time = now;
            return;
        }
    m_touched.push_back({static_cast<int32_t>(index), now});
    HostBeginEdit(static_cast<int32_t>(index));
}

void ZeAudioPluginInterface::EndAutomation(uint32_t index)
{
    ZeLockGuard guard(m_lock, true, 1);
    for (size_t i = 0; i < m_touched.size(); ++i)
        if (m_touched[i].index == static_cast<int32_t>(index))
        {
            HostEndEdit(static_cast<int32_t>(index));
            m_touched.erase(m_touched.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void ZeAudioPluginInterface::EndAllAutomation()
{
    ZeLockGuard guard(m_lock, true, 1);
    for (const Touched& touched : m_touched)
        HostEndEdit(touched.index);
    m_touched.clear();
}

void ZeAudioPluginInterface::ClearAutomationGestures()
{
    ZeLockGuard guard(m_lock, true, 1);
    m_touched.clear();
}

int32_t ZeAudioPluginInterface::GetOpenGestureCount()
{
    ZeLockGuard guard(m_lock, true, 1);
    return static_cast<int32_t>(m_touched.size());
}

void ZeAudioPluginInterface::DetectHost()
{
    const ZeString& host = m_hostTexts[1];
    const int32_t count = std::min(host.Length(), 6);
    if (host.CompareNoCase(0, ZeString("Bitwig"), 0, count) == 0)
        s_hostIsBitwig = true;
}

void ZeAudioPluginInterface::OnTimer()
{
    if (!m_touched.empty())
    {
        const uint64_t now = ZeAudioPluginBase::Milliseconds();
        ZeLockGuard guard(m_lock, true, 1);
        for (size_t i = 0; i < m_touched.size();)
        {
            const uint64_t t = m_touched[i].time;
            if ((now > t ? now - t : t - now) > 1000)
            {
                HostEndEdit(m_touched[i].index);
                m_touched.erase(m_touched.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
            {
                ++i;
            }
        }
    }
    if (m_latencyCheckRequest != 0 && m_plugin)
    {
        const int32_t full = m_plugin->GetLatency();
        const int32_t latency = m_plugin->GetPluginSettings().enableLatencyReporting ? full : 0;
        if (m_latencyCheckRequest == 2 || latency != m_lastLatency)
        {
            m_lastLatency = latency;
            ReportLatency(latency);
            m_plugin->DisarmLatencyCheck();
        }
        m_latencyCheckRequest = 0;
    }
}

void ZeAudioPluginInterface::SendAllAutomation(ZeAudioPluginBase& plugin, bool all)
{
    ++plugin.m_automationDepth;
    try
    {
        const int32_t n = plugin.GetParameterCount();
        if (ZeAudioPluginInterface* host = plugin.GetHostInterface())
        {
            for (int32_t i = 0; i < n; ++i)
            {
                ZeAudioPluginBase::Parameter* record = plugin.GetRecord(i);
                if (record == nullptr || !record->parameter->HasFlag(ZeParameterFlag::SendsAutomation))
                    continue;
                const double v = record->parameter->GetNormalisedValue();
                if (all || std::fabs(v - record->lastValue) >= 1e-8)
                {
                    host->HostSetParameter(i, v);
                    record->lastValue = v;
                }
            }
            host->EndAllAutomation();
        }
        else
        {
            // Without a host only other handlers of the event hear it; mostly there are none, and
            // as long as neither the list nor any handler changes there are none again.
            if (!plugin.IsAutomationQuiet(n))
            {
                const uint64_t generation = ZeEventBase::GetHandlerGeneration();
                bool heard = false;
                for (int32_t i = 0; i < n; ++i)
                    if (ZeAudioPluginBase::Parameter* record = plugin.GetRecord(i))
                    {
                        ZeParameterEventArgs args{record->parameter};
                        heard = heard || record->parameter->OnAutomate.HasHandlers();
                        record->parameter->OnAutomate.ExecuteImmediately(args);
                    }
                if (!heard)
                    plugin.MarkAutomationQuiet(n, generation);
            }
        }
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginInterface::SendAllAutomation");
    }
    if (--plugin.m_automationDepth < 0)
        plugin.m_automationDepth.store(0);
}
