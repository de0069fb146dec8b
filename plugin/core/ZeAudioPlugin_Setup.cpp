// ZeAudioPlugin's set-up: the resolved channel counts, the published block layout, oversampling and latency.
#include "plugin/core/ZeAudioPlugin.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/settings/ZeHostTempo.h"
#include "core/threads/ZeThread.h"
#include "dsp/ZeOversampler.h"
#include "dsp/ZeSaturator.h"
#include "dsp/loudness/ZeAutoGain.h"
#include "graphics/ZeBitmap.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZeAudioPlugin_Internal.h"
#include "plugin/core/ZeParameterListCheck.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeAudioPluginBase_Internal.h"
#include "plugin/core/base/ZeAutomationGuard.h"
#include "plugin/core/channels/ZeChannelModes.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <vector>
// [SECTION] set-up, channel resolution and latency ---------------------------------------------------------

void ZeAudioPlugin::Setup()
{
    // Until a host sample rate is known there is nothing to derive the rates and buffer lengths
    // from, so the call leaves everything as it is.
    if (m_hostSampleRate < 1.0)
        return;
    ZeLockGuard plugin(*m_pluginLock, true, 1);
    ZeLockGuard process(*m_processLock, true, 1);
    m_inSetup = true;
    try
    {
        Setup_Locked();
    }
    catch (...)
    {
        // The flag has to fall on failure too, or the plug-in would count as being in set-up from
        // then on.
        m_inSetup = false;
        throw;
    }
    m_inSetup = false;
}

void ZeAudioPlugin::UpdateOversamplingFactor()
{
    // Offline, the higher of the two indices counts: with 1 for normal and 3 for offline a render
    // uses 3, while an offline choice below the normal one changes nothing.
    int32_t index = m_oversamplingNormal.GetIndex();
    if (m_offline)
        index = std::max(index, m_oversamplingOffline.GetIndex());
    if (index < 0)
    {
        m_oversampling = 1;
        UpdateRoadLayout();
        return;
    }
    // The table has fifteen entries, so 14 is the last valid index.
    m_oversampling = kOversamplingFactors[std::min(index, 14)];
    UpdateRoadLayout();
}

void ZeAudioPlugin::SetOversamplingFactor(int32_t factor)
{
    // The event goes out only if SetIndex reports a change, so asking for the present factor again
    // triggers nothing.
    if (m_oversamplingNormal.SetIndex(FindUpsamplingIndex(factor)))
        m_oversamplingNormal.PostChangeEvent();
}

// Rebuilds the processing state under the locks Setup holds. The order matters: the factor gives
// the processing rate, the resolved channels size the oversampler's states, and the latency lines
// need both. Publishing the layout comes last, so that readers without the locks see the finished
// result.
void ZeAudioPlugin::Setup_Locked()
{
    if (m_autoOversamplingAtFirstSetup && !m_autoOversamplingDone)
    {
        // Marked as done before the events go out, so that neither a set-up they cause nor a later
        // one overrides the choice again.
        m_autoOversamplingDone = true;
        const int32_t index = m_processingSampleRate > 80000.0 ? 1 : 0;
        for (ZeChoiceParameter* choice : {&m_oversamplingNormal, &m_oversamplingOffline})
            if (choice->SetIndex(index))
                choice->PostChangeEvent();
    }
    UpdateOversamplingFactor();
    m_processingSampleRate = m_oversampling * m_hostSampleRate;
    m_awaitingFirstBlock.store(true);
    // At 48000 Hz the 4 ms tick is 192 samples.
    m_clockInterval = static_cast<int32_t>(std::lround(m_hostSampleRate * ze::detail::kClockTickSeconds));
    m_samplesSinceClock = m_clockInterval;
    // The ramp lasts 20 ms at the processing rate, so its length grows with the oversampling
    // factor: 960 samples at 48000 Hz, 1920 at twice that.
    m_editRampLength = static_cast<int32_t>(m_processingSampleRate * 0.02);
    m_blockLength = 0;
    m_previousBeat = -1.0;
    m_timeDerived = false;
    // Kept before ResolveChannels overwrites it; the comparison further down decides whether the
    // modulators are told of a new count.
    const int32_t processedBefore = m_processedChannels;
    ResolveChannels();
    InitializeOversampling(true);
    m_limiterActive = m_pluginSettings.limiter;
    UpdateRoadLayout();
    if (m_limiterActive)
    {
        const double m = 0.01 * m_hostSampleRate;
        m_limiterCoefficients[0] = 1.0;
        m_limiterCoefficients[1] = 0.0;
        m_limiterCoefficients[2] = 0.0;
        // A decay with a time constant of 10 ms at the host's rate: at 48000 Hz m is 480 and the
        // coefficient about 0.9979.
        m_limiterCoefficients[3] = std::fabs(m) < 1e-10 ? 0.0 : std::exp(-1.0 / m);
        m_limiterEnvelope.assign(static_cast<size_t>(m_processedChannels), 0.0);
        m_limiterGain.assign(static_cast<size_t>(m_processedChannels), 0.0);
    }
    m_midiQueue.clear();
    m_midiQueueBlocked = 0;
    ResetArpeggiator();
    ApplyParameterChanges();
    SetParametersChanged(false);
    InitializeLatencyCompensation();
    if (m_sleepAsSubPlugin || m_parent == nullptr)
        UpdateSleepOnSilence();
    m_silenceCountdown = ze::detail::kAsleep;
    m_tailRunning = true;
    // The meters' history follows the processing rate and the active channels.
    if (m_meterSet != nullptr)
    {
        ZeLockGuard meter(GetMeterLock(), true, 1);
        m_meterSet->SetupHistory(std::min(8, m_activeChannels), m_processingSampleRate);
    }
    m_runState = false;
    m_runTogglePending = false;
    UpdateModulationBlockSize();
    for (ZePluginPart* part : {m_multiParameterPart.get(), m_modulatorPart.get(), m_controllerPart.get(),
                               m_arpPart.get(), m_customPluginPart.get()})
        if (part != nullptr)
            part->Prepare();
    // A new processed channel count reaches the running modulators before the first block.
    if (m_processedChannels != processedBefore)
        UpdateModulatorChannels();
    ReserveBlockRoad();
    SetupBase();
    // Preparing the parts or the base may flag parameters once more. Here the flag is cleared
    // before the changes are applied, so one raised meanwhile stays pending.
    if (AreParametersChanged())
    {
        SetParametersChanged(false);
        ApplyParameterChanges();
    }
    // The whole set-up, for blocks that read the layout before taking the locks.
    PublishBlockLayout();
}

void ZeAudioPlugin::ReserveBlockRoad()
{
    // Oversampled, the road's blocks are as many times longer.
    const size_t n = static_cast<size_t>(m_maximumBlockSize) * static_cast<size_t>(std::max(m_oversampling, 1));
    const size_t s = static_cast<size_t>(std::max(m_stride, 1));
    const size_t ib = static_cast<size_t>(std::max(m_inputBusCount, 0));
    const size_t ob = static_cast<size_t>(std::max(m_outputBusCount, 0));
    const size_t p = static_cast<size_t>(std::max(m_processedChannels, 0));
    // Reserving raises the capacity without changing the sizes, so blocks up to the maximum length
    // can fill these vectors without allocating. With 512 samples, factor 4, one input bus and two
    // channels, the dry copy has room for 4096 floats.
    for (std::vector<float*>* pointers : {&m_blockInputs, &m_subBlockInputs, &m_dryPointers})
        pointers->reserve(ib * s);
    for (std::vector<float*>* pointers : {&m_blockOutputs, &m_subBlockOutputs})
        pointers->reserve(ob * s);
    m_modeCopy.reserve(2 * n);
    m_scratch.reserve(n);
    m_dryCopy.reserve(ib * p * n);
    // The modulation sources render as long sub-blocks as the road hands down: the voices' buffers
    // are made for them (up to the sets' limit) wherever the engine sizes its voices.
    for (ZeModulatorSet* set : GetModulatorSets())
        set->SetBlockCapacity(static_cast<int32_t>(std::min<size_t>(n, ZeModulatorSet::kMaxBlockCapacity)));
}

ZeString ZeAudioPlugin::GetChannelModeCaption() const
{
    // The caption follows the requested mode rather than the active one, which ResolveChannels may
    // have replaced by 0.
    if (m_requestedMode == 11 && m_isSubPlugin)
        return ZeString::FromLatin1(kZeAllChannelsCaption);
    return ZeString::FromLatin1(ZeGetChannelModeInfo(m_requestedMode).shortName);
}

// Turns the requested mode and the host's channel count into the processed channels, whose buffers
// go through the processing, and the active ones, which can be fewer. A root also fixes the stride
// here; a hosted plug-in keeps the one it was given.
void ZeAudioPlugin::ResolveChannels()
{
    int32_t mode = std::clamp(m_requestedMode, 0, ZeChannelModeInfo::kCount - 1);
    // Modes above 10 need more than two channels, so a plug-in limited to stereo falls back to
    // mode 0.
    if (m_maximalChannels <= 2 && mode > 10)
        mode = 0;
    m_activeMode = mode;
    const ZeChannelModeInfo& info = ZeGetChannelModeInfo(mode);
    const int32_t h = m_hostChannels;
    int32_t f = info.processedChannels;
    int32_t p = std::min(h, info.channelCount);
    if (m_parent == nullptr)
    {
        if (mode == 11)
        {
            f = 8;
            p = std::min(h, 8);
        }
        else if (mode == 12)
        {
            f = m_surround.GetAmbisonicsChannels();
            p = std::min(h, f);
        }
        // At least 2, so that even a mono host leaves room for a stereo pair in each bus's
        // pointers.
        m_stride = std::max(h, std::max(2, p));
    }
    else if (f > 2)
    {
        // A hosted plug-in in a mode with more than two processed channels follows its host's
        // channel count instead of the mode's.
        f = p = h;
    }
    if (mode == 11 || mode == 12)
    {
        m_workingEnabled.assign(static_cast<size_t>(std::max(p, 1)), 1);
        int32_t enabled = 0;
        for (int32_t c = 0; c < p; ++c)
        {
            // Channels beyond the end of the enabled list count as enabled.
            m_workingEnabled[static_cast<size_t>(c)] =
                c < static_cast<int32_t>(m_surround.enabled.size()) ? m_surround.enabled[static_cast<size_t>(c)] : 1;
            enabled += m_workingEnabled[static_cast<size_t>(c)] != 0 ? 1 : 0;
        }
        // With every channel switched off the first is turned on again, so that at least one stays
        // active.
        if (enabled == 0)
        {
            m_workingEnabled[0] = 1;
            enabled = 1;
        }
        // With 6 processed channels of which 2 are off, f becomes 4: 6 channels stay processed and
        // 4 are active.
        f = std::min(f, enabled);
    }
    m_activeChannels = std::min(p, f);
    m_processedChannels = p;
    // The shared state is common to the plug-ins of a tree, so only the root's mode may set it.
    if (m_parent == nullptr)
        GetSharedState().midSide = info.midSide;
    UpdateRoadLayout();
}

// Sizes the delay lines that keep unprocessed signals in step with processed ones. Lines within
// the processing use lp, counted in processing samples; those on the host's side use l, counted in
// host samples. A family that isn't needed gets no lines.
void ZeAudioPlugin::InitializeLatencyCompensation()
{
    const int32_t lp = GetProcessingLatency();
    const int32_t l = GetLatency();
    m_processingLatency = lp;
    const int32_t i = m_inputBusCount;
    const int32_t o = m_outputBusCount;
    const int32_t b = std::max(i, o);
    const int32_t h = m_hostChannels;
    const int32_t p = m_processedChannels;
    // One line for each host channel past the processed ones: with 6 host channels, 2 processed
    // and one bus each way that makes 4.
    ze::detail::SizeLines(m_passThroughLines, l == 0 ? 0 : std::min(i, o) * std::max(0, h - p), l);
    int32_t modeLines = 0;
    if (i > 0)
    {
        if (m_activeChannels < 2 && m_activeMode >= 1 && m_activeMode <= 10 && lp != 0)
            modeLines = 1;
        else if (m_activeMode >= 11 && lp != 0 &&
                 std::find(m_workingEnabled.begin(), m_workingEnabled.end(), 0) != m_workingEnabled.end())
            modeLines = b * p;
    }
    // Skip
    ze::detail::SizeLines(m_channelModeLines, modeLines, lp);
    ze::detail::SizeLines(m_dryLines, (!m_pluginSettings.auditionDifference || lp == 0) ? 0 : b * p, lp);
    ze::detail::SizeLines(m_bypassLines, l < 1 ? 0 : std::min(i, o) * p, l);
    // The live AGC measures the host's input before processing and compensates the host-rate output
    // (after downsampling); its input measurement waits the total latency, so that both windows see
    // the same material.
    m_agcActive = m_pluginSettings.agc;
    if (m_agcActive)
    {
        if (!m_agc)
            m_agc = std::make_unique<ZeAutoGain>();
        m_agc->windowLength = m_agcWindowSeconds;
        m_agc->inputDelay = l;
        m_agc->Setup(p, m_hostSampleRate, 0.0f);
        m_agcFactor.store(m_agc->previousGain, std::memory_order_relaxed);
    }
    // The input meters wait for the output they are compared with.
    m_meterLatency = lp;
    const int32_t meterChannels = std::min(8, m_activeChannels);
    // Two input buses are both metered, but with any other count the first one at most.
    const int32_t meterBuses = i == 2 ? 2 : std::min(i, 1);
    const int32_t meterLines = lp > 0 ? meterBuses * std::max(meterChannels, 0) : 0;
    ze::detail::SizeLines(m_inputMeterLines, meterLines, lp);
    // The meters' own buffers also take the input gain (GetInputGain) without latency.
    const int32_t meterBuffers = meterBuses * std::max(meterChannels, 0);
    const size_t longest = static_cast<size_t>(m_maximumBlockSize) * static_cast<size_t>(std::max(m_oversampling, 1));
    // Sized for the longest oversampled block, and independent of the latency, unlike the lines
    // above.
    m_inputMeterScratch.resize(static_cast<size_t>(meterBuffers) * longest);
    m_inputMeterPointers.resize(meterBuffers > 0 ? static_cast<size_t>(std::max(i, 1) * std::max(m_stride, 1)) : 0);
    UpdateRoadLayout();
}

int32_t ZeAudioPlugin::GetLatency()
{
    // The processing latency is counted at the raised rate and is divided down to host samples,
    // rounding towards zero: 102 samples at factor 4 count as 25, plus the oversampler's own
    // latency.
    return GetProcessingLatency() / std::max(1, m_oversampling) + (m_oversampling < 2 ? 0 : GetOversamplingLatency());
}

int32_t ZeAudioPlugin::GetReportedLatency()
{
    return m_pluginSettings.enableLatencyReporting ? GetLatency() : 0;
}

// In host samples, like the latency. Any negative tail is passed on as -1 before the division
// could alter it; 1000 samples at factor 4 become 250 plus the oversampler's tail.
int32_t ZeAudioPlugin::GetTailLength()
{
    const int32_t tail = GetProcessingTail();
    if (tail < 0)
        return -1;
    if (m_oversampling < 2)
        return tail;
    return (tail > 0 ? tail / m_oversampling : 0) + (m_oversampler ? m_oversampler->GetTail() : 0);
}

int32_t ZeAudioPlugin::GetOversamplingLatency()
{
    // An oversampler made earlier is kept when the factor drops to 1, so its existence alone
    // doesn't mean that it adds latency.
    return m_oversampling < 2 || !m_oversampler ? 0 : m_oversampler->GetLatency();
}

void ZeAudioPlugin::InitializeOversampling(bool configure)
{
    if (m_oversampling < 2)
    {
        m_positionScale = 1;
        m_positionOffset = 0;
        return;
    }
    if (!m_oversampler)
        m_oversampler = std::make_unique<ZeOversampler>();
    // Without configure the call just makes sure that an oversampler exists; its rate and states
    // stay untouched.
    if (!configure)
        return;
    ZeLockGuard process(*m_processLock, true, 1);
    m_oversampler->SetRate(m_hostSampleRate, m_oversampling, m_hqOversampling.IsOn());
    m_positionScale = m_oversampling;
    // The product is formed before the halving, so an odd latency loses nothing: factor 4 and
    // latency 11 give 22.
    m_positionOffset = m_oversampling * m_oversampler->GetLatency() / 2;
    const size_t count =
        static_cast<size_t>(std::max(m_inputBusCount, m_outputBusCount)) * static_cast<size_t>(m_processedChannels);
    // One state for each processed channel of each bus, in bus order. Input and output buses with
    // the same number share them, hence the larger of the two counts.
    m_oversamplerStates.resize(count);
    for (auto& state : m_oversamplerStates)
    {
        if (!state)
            state = std::make_unique<ZeOversamplerState>();
        // States kept from an earlier set-up still hold old signal, so they are reset as well as
        // the new ones.
        m_oversampler->ResetState(*state);
        m_oversampler->PrepareState(*state, m_maximumBlockSize);
    }
    m_oversampler->PrepareWork(m_oversamplerWork);
    // The up-rate pointer arrays of the blocks to come (every entry is written again at each block).
    const size_t entries = static_cast<size_t>(std::max(m_inputBusCount, m_outputBusCount) * m_stride);
    if (m_upOutputs.size() != entries)
    {
        m_upInputs.assign(entries, nullptr);
        m_upOutputs.assign(entries, nullptr);
    }
}

// Raises each channel to the processing rate, runs the sub-blocks there on n times the factor
// samples, and brings the outputs back down. Channel c of bus b uses state b * p + c in both
// directions.
void ZeAudioPlugin::ProcessOversampled(float** inputs, float** outputs, int32_t n)
{
    const int32_t p = m_processedChannels;
    const int32_t s = m_stride;
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    const int32_t ob = m_outputBusCount;
    const bool withInputs = m_inputBusCount > 0;
    const int32_t buses = std::max(m_inputBusCount, ob);
    const size_t entries = static_cast<size_t>(buses * s);
    // The up-rate pointer arrays keep their size from block to block; every entry is written again
    // (a processed channel's buffers move when a longer block makes them grow), the ones past the
    // processed channels empty.
    if (m_upOutputs.size() != entries)
    {
        m_upInputs.assign(entries, nullptr);
        m_upOutputs.assign(entries, nullptr);
    }
    float** upInputs = m_upInputs.data();
    float** upOutputs = m_upOutputs.data();
    ZeOversampler& oversampler = *m_oversampler;
    const std::unique_ptr<ZeOversamplerState>* states = m_oversamplerStates.data();
    for (int32_t b = 0; b < buses; ++b, states += p)
    {
        float** up = upInputs + b * s;
        float** processing = upOutputs + b * s;
        for (int32_t c = 0; c < p; ++c)
        {
            ZeOversamplerState& state = *states[c];
            if (withInputs)
            {
                // Null input, or a bus past the given ones, still goes through Upsample with a
                // null source, so that the pointer handed on below refers to a prepared buffer.
                oversampler.Upsample(state, b < ib ? Channel(inputs, b, c, s) : nullptr, n, m_oversamplerWork);
                up[c] = state.upsampled.data();
            }
            else
            {
                oversampler.PrepareBuffer(state, n);
            }
            // Taken only after the calls above, which may have moved the buffer by growing it.
            processing[c] = state.processing.data();
        }
        for (int32_t c = p; c < s; ++c)
        {
            up[c] = nullptr;
            processing[c] = nullptr;
        }
    }
    ProcessSubBlocks(withInputs ? upInputs : nullptr, upOutputs, n * m_oversampling);
    // The loop above has moved this pointer past the last bus, so it starts over for the way down.
    states = m_oversamplerStates.data();
    for (int32_t b = 0; b < ob; ++b, states += p)
        for (int32_t c = 0; c < p; ++c)
            if (float* out = Channel(outputs, b, c, s))
                oversampler.Downsample(*states[c], out, n, false, m_oversamplerWork);
    const double level = GetOutputClipLevel();
    // A negative level turns the clipping off. It acts on the final host-rate samples of output
    // bus 0, after the downsampling, so that nothing later in this method can exceed the limit.
    if (level >= 0.0)
    {
        const float limit = static_cast<float>(level);
        for (int32_t c = 0; c < p; ++c)
            if (float* out = Channel(outputs, 0, c, s))
                for (int32_t k = 0; k < n; ++k)
                    out[k] = std::clamp(out[k], -limit, limit);
    }
}

// Tells the host if the latency has changed, or in any case with force, and resizes the delay
// lines on request. It returns false, with the check still armed, when re-initialising is asked
// for but not possible now.
bool ZeAudioPlugin::CheckLatency(bool reinitialise, bool force)
{
    if (reinitialise && !CanUpdateLatency())
        return false;
    int32_t l = 0;
    {
        // Read under the change locks: the blocks keep what the latency comes from.
        const ChangeLocks locks(*this);
        l = GetLatency();
    }
    if (force || l != m_lastLatency)
    {
        // The true latency is remembered even where reporting is off and the host is told 0, so
        // later comparisons still notice changes.
        m_lastLatency = l;
        if (m_hostInterface != nullptr)
            m_hostInterface->ReportLatency(m_pluginSettings.enableLatencyReporting ? l : 0);
        if (reinitialise)
        {
            ZeLockGuard plugin(*m_pluginLock, true, 1);
            ZeLockGuard process(*m_processLock, true, 1);
            InitializeLatencyCompensation();
        }
    }
    DisarmLatencyCheck();
    return true;
}

void ZeAudioPlugin::UpdateLatency()
{
    {
        // The latency comes from what the blocks keep (a crossover's, for one): read under the
        // locks the set-up takes.
        const ChangeLocks locks(*this);
        Setup();
        m_lastLatency = GetLatency();
    }
    // The locks taken by this method are released by now, so the host isn't called from within
    // that scope.
    if (m_hostInterface != nullptr)
        m_hostInterface->ReportLatency(m_pluginSettings.enableLatencyReporting ? m_lastLatency : 0);
    DisarmLatencyCheck();
    SetHostRestartFlag(false);
    // Only a hosted plug-in raises this event; without a parent the host interface is the one to
    // be told.
    if (m_parent != nullptr)
    {
        ZePluginEventArgs args{this, 0};
        OnLatencyCheck.ExecuteImmediately(args);
    }
}

// Unlike UpdateLatency, this holds both locks for the whole call, including the report to the
// host, and neither raises OnLatencyCheck nor touches the restart flag.
void ZeAudioPlugin::ResetAndReportLatency()
{
    ZeLockGuard plugin(*m_pluginLock, true, 1);
    ZeLockGuard process(*m_processLock, true, 1);
    Setup();
    m_lastLatency = GetLatency();
    if (m_hostInterface != nullptr)
        m_hostInterface->ReportLatency(m_pluginSettings.enableLatencyReporting ? m_lastLatency : 0);
    DisarmLatencyCheck();
    m_applyEventsAtOnce.store(true);
}

void ZeAudioPlugin::SetHostRestartFlag(bool flag)
{
    if (m_hostInterface != nullptr)
        m_hostInterface->SetLatencyCheckRequest(flag ? 2 : 1);
}

// Applies the lower bound alone and changes the caller's variable as well as returning it: with a
// minimum of 2, a count of 1 becomes 2 and 6 stays 6.
int32_t ZeAudioPlugin::ClampChannelCount(int32_t& count)
{
    if (count < m_minimalChannels)
        count = m_minimalChannels;
    return count;
}

void ZeAudioPlugin::UpdateSleepOnSilence()
{
    m_sleepEffective = m_sleepAllowed;
    if (!m_sleepAllowed)
        WakeUpWork();
    // The sleep flag is part of the published word, so readers learn of a change only through a
    // new one.
    PublishBlockLayout();
}

namespace
{
// The fields of a published block layout: channel counts in 12 bits each, bus counts in 8, the
// sleep flag, and a mark that a layout was published at all.
constexpr uint64_t kLayoutChannels = 0xFFF;
constexpr uint64_t kLayoutBuses = 0xFF;
constexpr uint64_t kLayoutSleep = uint64_t(1) << 52;
constexpr uint64_t kLayoutPublished = uint64_t(1) << 53;

uint64_t LayoutField(int32_t value, uint64_t mask, int32_t shift) noexcept
{
    // Clamping before the shift keeps a value from spilling into its neighbour's bits: 300 buses
    // are stored as 255, and a negative count as 0.
    return (static_cast<uint64_t>(std::clamp<int64_t>(value, 0, static_cast<int64_t>(mask)))) << shift;
}
} // namespace

// Packs the layout into one atomic word, so that a reader without locks never sees half of an old
// layout and half of a new one. The fields start at bits 0, 12, 24, 36 and 44, with the two flags
// above them.
void ZeAudioPlugin::PublishBlockLayout() noexcept
{
    const uint64_t packed =
        LayoutField(m_stride, kLayoutChannels, 0) | LayoutField(m_processedChannels, kLayoutChannels, 12) |
        LayoutField(m_hostChannels, kLayoutChannels, 24) | LayoutField(m_inputBusCount, kLayoutBuses, 36) |
        LayoutField(m_outputBusCount, kLayoutBuses, 44) | (IsSleepEnabled() ? kLayoutSleep : 0) | kLayoutPublished;
    m_blockLayout.store(packed, std::memory_order_release);
}

ZeAudioPlugin::BlockLayout ZeAudioPlugin::GetBlockLayout() const noexcept
{
    const uint64_t packed = m_blockLayout.load(std::memory_order_acquire);
    BlockLayout layout;
    // The mark tells a layout of zeros from none at all; before the first set-up the caller gets a
    // default BlockLayout.
    if ((packed & kLayoutPublished) == 0)
        return layout;
    layout.stride = static_cast<int32_t>(packed & kLayoutChannels);
    // The shifts must match those in PublishBlockLayout: a processed count of 2 is stored as 8192
    // and comes back as 2.
    layout.processedChannels = static_cast<int32_t>((packed >> 12) & kLayoutChannels);
    layout.hostChannels = static_cast<int32_t>((packed >> 24) & kLayoutChannels);
    layout.inputBuses = static_cast<int32_t>((packed >> 36) & kLayoutBuses);
    layout.outputBuses = static_cast<int32_t>((packed >> 44) & kLayoutBuses);
    layout.sleepEnabled = (packed & kLayoutSleep) != 0;
    return layout;
}

void ZeAudioPlugin::RequestLatencyCheck(bool delayed)
{
    // A delayed request counts a quarter of a second in host samples, 12000 at 48000 Hz; otherwise
    // the countdown starts at 0.
    m_latencyCountdown.store(delayed ? static_cast<int32_t>(std::lround(m_hostSampleRate * 0.25)) : 0,
                             std::memory_order_relaxed);
}
