// [SECTION] block entry and sleep
// [SECTION] locked processing: bypass and limiter
// ZeAudioPlugin's block entry: sleep on silence, the tried locks, bypass, pass-through and the safety limiter.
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
// [SECTION] block entry and sleep ------------------------------------------------------------------------

bool ZeAudioPlugin::IsInputSilent(float* const* inputs, int32_t n) const
{
    if (inputs == nullptr)
        return true;
    for (int32_t b = 0; b < m_inputBusCount; ++b)
        for (int32_t c = 0; c < m_processedChannels; ++c)
            if (!ze::detail::IsSilent(inputs[b * m_stride + c], n))
                return false;
    return true;
}

bool ZeAudioPlugin::IsOutputSilent(float* const* outputs, int32_t n) const
{
    for (int32_t b = 0; b < m_outputBusCount; ++b)
        for (int32_t c = 0; c < m_processedChannels; ++c)
            if (!ze::detail::IsSilent(outputs[b * m_stride + c], n))
                return false;
    return true;
}

bool ZeAudioPlugin::IsInputSilentWithoutMIDI(float* const* inputs, int32_t n) const
{
    return m_midiQueue.empty() && IsInputSilent(inputs, n);
}

bool ZeAudioPlugin::IsSleeping() const
{
    return s_pluginSleepOnSilence && m_pluginSettings.sleepOnSilence && m_sleeping && m_sleepEffective &&
           (m_sleepAsSubPlugin || m_parent == nullptr);
}

void ZeAudioPlugin::EnterSleep()
{
    if (m_sleeping)
        return;
    m_sleepStateChanged.store(true, std::memory_order_relaxed);
    SetSleeping(true);
}

void ZeAudioPlugin::UpdateTwoSeconds() noexcept
{
    m_twoSecondsRate = m_hostSampleRate;
    m_twoSeconds = 2 * static_cast<int32_t>(std::lround(m_hostSampleRate));
}

void ZeAudioPlugin::WakeUp(bool force)
{
    if (!force && !m_sleeping)
        return;
    WakeUpWork();
    NotifyEventQueued();
}

void ZeAudioPlugin::WakeUpChain()
{
    for (ZeAudioPlugin* p = this; p != nullptr; p = p->m_parent)
        p->WakeUpWork();
    for (ZeAudioPlugin* p = this; p != nullptr; p = p->m_parent)
        p->NotifyEventQueued();
}

void ZeAudioPlugin::WakeUp()
{
    // Each plug-in's wake-up state belongs to the thread of its blocks: the request only marks it.
    for (ZeAudioPlugin* p = this; p != nullptr; p = p->m_parent)
        p->m_wakeFlags.fetch_or(kWakeRequested, std::memory_order_release);
    for (ZeAudioPlugin* p = this; p != nullptr; p = p->m_parent)
        p->NotifyEventQueued();
}

void ZeAudioPlugin::TakeWakeRequest() noexcept
{
    // The wake-up state changes only under the plug-in lock (re-entered when an outer plug-in's
    // block holds it); a busy lock leaves the request for the next block.
    if (!m_pluginLock->TryLockInline())
        return;
    m_wakeFlags.fetch_and(~kWakeRequested, std::memory_order_acq_rel);
    WakeUpWork();
    m_pluginLock->UnlockInline();
}

namespace
{
/// One silent block of a tail countdown: the samples still to wait run down, then the plug-in's
/// own tail is asked for once and runs down too; true once both have run out.
template <class Tail> bool RunTailCountdown(int32_t& countdown, bool& tailAsked, int32_t n, Tail tail)
{
    if (countdown > 0)
        countdown -= n;
    if (!tailAsked && countdown < 1)
    {
        tailAsked = true;
        countdown = tail();
    }
    return tailAsked && countdown < 1;
}
} // namespace

bool ZeAudioPlugin::UpdateSleepState(float* const* inputs, float* const* outputs, int32_t n)
{
    // An arpeggiator with held keys plays on in silence.
    if (IsSoundingAtStart(outputs, n) || !IsOutputSilent(outputs, n) || !IsInputSilent(inputs, n) ||
        (m_arpPart != nullptr && m_arpPart->KeepsAwake()))
    {
        WakeUpWork();
        return false;
    }
    if (RunTailCountdown(m_silenceCountdown, m_tailRunning, n, [this] { return GetSleepTail(); }) && MaySleep())
        m_silenceCountdown = ze::detail::kAsleep;
    if (m_silenceCountdown == ze::detail::kAsleep && !m_sleeping)
    {
        m_sleepStateChanged.store(true, std::memory_order_relaxed);
        SetSleeping(true);
        // Timed changes do not move on while asleep: the ones under way reach their values now, as a
        // change made while asleep does, instead of holding half way until the plug-in wakes.
        while (!m_activeNodes.empty())
        {
            const ZeParameterEventNode& node = *m_activeNodes.back();
            ApplyValueNow(node.parameterIndex, node.breakpoints[node.count - 1].value);
            RetireNode(m_activeNodes.size() - 1);
        }
        return true;
    }
    return false;
}

bool ZeAudioPlugin::HasTailEnded(float* const* inputs, float* const* outputs, int32_t n)
{
    const bool silent = IsOutputSilent(outputs, n) && IsInputSilent(inputs, n);
    if (!silent || m_tailEndCountdown < 0)
    {
        if (m_hostSampleRate != m_twoSecondsRate)
            UpdateTwoSeconds();
        m_tailEndCountdown = m_twoSeconds;
        m_tailEndAsked = false;
        if (!silent)
            return false;
    }
    return RunTailCountdown(m_tailEndCountdown, m_tailEndAsked, n, [this] { return GetSleepTail(); }) && MaySleep();
}

void ZeAudioPlugin::RequestParameterUpdate()
{
    const uint64_t now = Milliseconds();
    const uint64_t last = m_lastProcessTime.load();
    if ((now > last ? now - last : last - now) <= 1024)
    {
        SetParametersChanged(true);
        return;
    }
    ChangeLocks locks(*this);
    SetParametersChanged(false);
    ApplyParameterChanges();
}

void ZeAudioPlugin::SetBypass(bool bypass)
{
    // The change event tells the controls that follow the bypass (posted only when some listen).
    const bool was = m_bypass.IsOn();
    m_bypass.SetNormalizedValue(bypass ? 1.0 : 0.0);
    if (m_bypass.IsOn() != was)
        m_bypass.PostChangeEvent();
}

void ZeAudioPlugin::NotifyHostBypass()
{
    if (m_hostInterface != nullptr)
        m_hostInterface->HostSetBypass(m_bypass.IsOn());
}

bool ZeAudioPlugin::ToggleBypass()
{
    SetBypass(!m_bypass.IsOn());
    return true;
}

[[gnu::always_inline]] inline void ZeAudioPlugin::ProcessCommonBlockLocked(float** inputs, float** outputs, int32_t n,
                                                                           const ZeAudioTimeInfo& time)
{
    // What the full road does for such a block, without its tests: no bypass state change (the
    // bypass is off and was off), nothing to pass through or copy, one pass of the derived processing
    // over the host's own buffers (cut only where timed values or the modulation limit ask).
    // The fade is done (its bit of the road flags is clear): the full road's setting of it to 1
    // without "SmartBypass" would leave it as it is.
    UpdateTimeInfo(time);
    m_blockLength = n;
    UpdateBlockLimits(n);
    float** in = inputs != nullptr && m_inputBusCount > 0 ? inputs : nullptr;
    BeginSubBlocks();
    PrepareForProcessingOnce(in, outputs, n);
    int32_t limit1 = m_limit1;
    if (m_activeNodes.empty() && !m_applyEventsAtOnce.load(std::memory_order_relaxed))
    {
        // Nothing timed, the usual block: what InterpolationPrepare and InterpolationProcess do
        // then, told by one look (a node that the processing adds is InterpolationFinish's).
        m_endOfBlockPending = false;
        const int32_t length = std::max(1, std::min(n, limit1));
        if (length >= n && m_midiQueue.empty())
        {
            m_subBlockOffset = 0;
            m_remainingBlock = -n;
            ProcessAudio(in, outputs, n);
            InterpolationFinish();
            return;
        }
        m_remainingBlock = 0;
        RunSubBlocks(in, outputs, n, length, limit1);
        return;
    }
    const int32_t length = std::max(1, InterpolationPrepare(n, limit1, m_limit2));
    if (length >= n && m_midiQueue.empty())
    {
        // One sub-block, nothing queued: the loop's last branch.
        m_subBlockOffset = 0;
        InterpolationProcess(n, n);
        ProcessAudio(in, outputs, n);
        InterpolationFinish();
    }
    else
    {
        RunSubBlocks(in, outputs, n, length, limit1);
    }
}

[[gnu::always_inline]] inline void ZeAudioPlugin::ProcessLockedBlock(float** inputs, float** outputs, int32_t n,
                                                                     const ZeAudioTimeInfo& time,
                                                                     const ZeHostParameterValue* values, int32_t count)
{
    // The process lock is awaited in shared mode (set-up holds it only with the plug-in lock).
    if (!m_processLock->TryLockInline() && !m_processLock->Lock(true, 0, false))
    {
        m_pluginLock->UnlockInline();
        throw ZeException("", "Could not acquire lock.", ZeErrorCode::General);
    }
    ProcessBothLockedBlock(inputs, outputs, n, time, values, count);
}

[[gnu::always_inline]] inline void ZeAudioPlugin::ProcessBothLockedBlock(float** inputs, float** outputs, int32_t n,
                                                                         const ZeAudioTimeInfo& time,
                                                                         const ZeHostParameterValue* values,
                                                                         int32_t count)
{
    // Whether the block keeps the sleep bookkeeping is settled before anything of it runs.
    const bool sleepEnabled = IsSleepEnabled();
    try
    {
        m_asleep = false;
        // The host's MIDI events that met a busy lock before this block join its queue first.
        TakeKeptMIDIEvents();
        // Older values kept from earlier blocks first, so that the block's own ones win.
        ApplyPendingHostValues();
        if (count > 0)
            ApplyHostValues(values, count);
        // The choice is made after the values went in: one of them may switch the bypass on.
        if (IsCommonBlock(inputs, outputs))
        {
            ProcessCommonBlockLocked(inputs, outputs, n, time);
            // The usual layout has an output bus and processed channels (the layout bit says so).
            if (sleepEnabled)
                KeepSleepBookkeeping(inputs, outputs, n,
                                     n > 0 && outputs[0] != nullptr && IsSoundingSample(outputs[0][0]));
        }
        else
        {
            ProcessBlockLocked(inputs, outputs, n, time);
            if (sleepEnabled)
                KeepSleepBookkeeping(inputs, outputs, n, IsSoundingAtStart(outputs, n));
        }
        // The custom GUI's displays take the processed block.
        if (m_customPluginPart != nullptr) [[unlikely]]
            m_customPluginPart->ProcessOutputBlock(outputs, m_hostChannels, n);
    }
    catch (...)
    {
        m_lockPair->UnlockBoth();
        throw;
    }
    m_lockPair->UnlockBoth();
}

void ZeAudioPlugin::RunLatencyCheckCountdown(int32_t n)
{
    if (m_latencyCountdown.fetch_sub(n, std::memory_order_relaxed) - n >= 0)
        return;
    // Only blocks count down, and the check is nothing a block may do: it reports to the host,
    // takes both locks and may size the delay lines anew. The countdown rests until the GUI side
    // has made it (or the check asks for another block).
    m_latencyCountdown.store(-1, std::memory_order_relaxed);
    m_latencyCheckPost.Defer();
}

void ZeAudioPlugin::MakeDueLatencyCheck()
{
    if (!CheckLatency(true, false))
        m_latencyCountdown.store(0, std::memory_order_relaxed);
    else if (m_hostInterface != nullptr)
        m_hostInterface->SetLatencyCheckRequest(1);
}

void ZeAudioPlugin::PostLatencyCheck(void* plugin) noexcept
{
    // Called under the global event lock: the check takes the plug-in's locks, so it runs from the
    // queue's entry (outside that lock) rather than here.
    auto* self = static_cast<ZeAudioPlugin*>(plugin);
    try
    {
        self->m_latencyCheckDue.Post(ZePluginEventArgs{self, 0});
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::PostLatencyCheck");
    }
}

void ZeAudioPlugin::ProcessBlock(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time)
{
    ProcessBlock(inputs, outputs, n, time, nullptr, 0);
}

namespace
{
/// The most channel pointers of one side, and the most host values of one piece, that a block
/// longer than the longest prepared one is split with (on the stack).
constexpr int32_t kLongBlockChannels = 128;
constexpr int32_t kLongBlockValues = 256;

/// Hands a block longer than longest to piece (inputs, outputs, n, time, values, count) in pieces of
/// at most longest samples: the channel pointers moved on, the host values of each piece at their
/// positions in it (those past the room of a piece go in at the start of the next), the time record
/// moved on by the samples before the piece (its jump and transport marks with the first piece
/// only). A layout with more channel pointers than the room goes whole. Allocates nothing.
template <class Piece>
void SplitLongBlock(float** inputs, float** outputs, int32_t n, int32_t longest, const ZeAudioTimeInfo& time,
                    double sampleRate, const ZeHostParameterValue* values, int32_t count, int32_t inputPointers,
                    int32_t outputPointers, Piece&& piece)
{
    if (inputPointers > kLongBlockChannels || outputPointers > kLongBlockChannels)
    {
        piece(inputs, outputs, n, time, values, count);
        return;
    }
    float* in[kLongBlockChannels];
    float* out[kLongBlockChannels];
    ZeHostParameterValue pieceValues[kLongBlockValues];
    int32_t next = 0;
    for (int32_t start = 0; start < n; start += longest)
    {
        const int32_t length = std::min(longest, n - start);
        for (int32_t c = 0; c < inputPointers; ++c)
            in[c] = inputs[c] != nullptr ? inputs[c] + start : nullptr;
        for (int32_t c = 0; c < outputPointers; ++c)
            out[c] = outputs[c] != nullptr ? outputs[c] + start : nullptr;
        int32_t taken = 0;
        const bool last = start + length >= n;
        for (; next < count && taken < kLongBlockValues; ++next)
        {
            const int32_t position = values[next].position - start;
            if (position >= length && !last)
                break;
            pieceValues[taken++] = {std::clamp(position, 0, length - 1), values[next].index, values[next].value};
        }
        ZeAudioTimeInfo pieceTime = time;
        if (start > 0)
        {
            if (pieceTime.samplePosition >= 0)
                pieceTime.samplePosition += start;
            if (pieceTime.beatPosition >= 0.0 && pieceTime.tempo > 0.0 && sampleRate > 0.0)
                pieceTime.beatPosition += start * pieceTime.tempo / (60.0 * sampleRate);
            pieceTime.flags &= static_cast<uint8_t>(~(ZeAudioTimeInfo::kJumped | ZeAudioTimeInfo::kTransportChanged));
        }
        piece(inputs != nullptr ? in : nullptr, out, length, pieceTime, pieceValues, taken);
    }
}

/// The channel pointers of buses buses that a block of the layout reads: every bus but the last
/// a whole stride, the last as many as its channels the block reads (the host need give no more).
int32_t LongBlockPointers(const ZeAudioPlugin::BlockLayout& layout, int32_t buses) noexcept
{
    if (buses <= 0)
        return 0;
    const int32_t last = std::min(layout.stride, std::max(layout.hostChannels, layout.processedChannels));
    return (buses - 1) * layout.stride + last;
}
int32_t LongBlockInputPointers(const ZeAudioPlugin::BlockLayout& layout, float** inputs) noexcept
{
    return inputs != nullptr ? LongBlockPointers(layout, layout.inputBuses) : 0;
}
int32_t LongBlockOutputPointers(const ZeAudioPlugin::BlockLayout& layout) noexcept
{
    return LongBlockPointers(layout, layout.outputBuses);
}
} // namespace

void ZeAudioPlugin::ProcessBlock(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time,
                                 const ZeHostParameterValue* values, int32_t count)
{
    // What the set-up prepared (the road's arrays, the oversampler, the parts' scratch) holds the
    // longest block the host announced: a longer one goes through in pieces of that length rather
    // than growing them on the audio thread.
    if (n > m_maximumBlockSize) [[unlikely]]
    {
        SplitLongBlock(inputs, outputs, n, m_maximumBlockSize, time, m_hostSampleRate, values, count,
                       LongBlockInputPointers(GetBlockLayout(), inputs), LongBlockOutputPointers(GetBlockLayout()),
                       [this](float** in, float** out, int32_t length, const ZeAudioTimeInfo& pieceTime,
                              const ZeHostParameterValue* pieceValues, int32_t pieceCount)
                       { ProcessBlockInline(in, out, length, pieceTime, pieceValues, pieceCount); });
        return;
    }
    ProcessBlockInline(inputs, outputs, n, time, values, count);
}

void ZeAudioPlugin::TakeEditorMIDI() noexcept
{
    // Only as many as the queue holds without growing: the rest waits for the next block.
    uint8_t message[4];
    while (GetMIDIQueue().size() < GetMIDIQueue().capacity() && m_editorMIDI.Pop(message))
        ScheduleMIDIEvent(0, message);
}

void ZeAudioPlugin::ProcessHostBlock(float** inputs, float** outputs, int32_t n, const ZeHostParameterValue* values,
                                     int32_t count) noexcept
{
    try
    {
        if (n > m_maximumBlockSize) [[unlikely]]
            SplitLongBlock(inputs, outputs, n, m_maximumBlockSize, m_hostInterface->GetTimeInfo(), m_hostSampleRate,
                           values, count, LongBlockInputPointers(GetBlockLayout(), inputs),
                           LongBlockOutputPointers(GetBlockLayout()),
                           [this](float** in, float** out, int32_t length, const ZeAudioTimeInfo& pieceTime,
                                  const ZeHostParameterValue* pieceValues, int32_t pieceCount)
                           { ProcessBlockInline(in, out, length, pieceTime, pieceValues, pieceCount); });
        else
            ProcessBlockInline(inputs, outputs, n, m_hostInterface->GetTimeInfo(), values, count);
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginInterface::ProcessAudio");
    }
}

namespace
{
/// How many times a block looks again at a plug-in lock that another thread holds before it gives up
/// and passes its input through: a few microseconds of pauses, never a sleep or a wait.
constexpr int32_t kBusyPluginLockLooks = 128;

/// Looks at a lock held by another thread up to kBusyPluginLockLooks times, a pause before each look,
/// and tries it whenever it looks free: true once taken, false when the looks ran out. A look costs no
/// atomic operation on the lock's word, which the holder is about to write.
[[gnu::noinline]] bool TryAfterBriefSpin(ZeCriticalSectionPair::Section& lock) noexcept
{
    for (int32_t look = 0; look < kBusyPluginLockLooks; ++look)
    {
        _mm_pause();
        if (!lock.IsHeldByAnotherThread() && lock.TryLockInline())
            return true;
    }
    return false;
}
} // namespace

[[gnu::always_inline]] inline void ZeAudioPlugin::ProcessBlockInline(float** inputs, float** outputs, int32_t n,
                                                                     const ZeAudioTimeInfo& time,
                                                                     const ZeHostParameterValue* values, int32_t count)
{
    // Every host's block comes in here: what it changes is announced without a lock or an
    // allocation (change events go to the GUI side through deferred posts).
    const ZeAudioThreadScope audioThread;
    ze::detail::t_runsPluginBlocks = true;
    if (m_editorMIDI.HasMessages()) [[unlikely]]
        TakeEditorMIDI();
    if ((m_wakeFlags.load(std::memory_order_relaxed) & kWakeRequested) != 0) [[unlikely]]
        TakeWakeRequest();
    // The block's host values go in under the plug-in lock, which everything that changes the
    // host-parameter list holds besides the host-parameter lock, so the audio thread does not take
    // that one. A value that meets a busy lock is kept and goes in at the start of the next block:
    // the host-parameter lock held by another thread (the list being changed, or a value being set
    // there) keeps the block's values as a busy plug-in lock does.
    if (count > 0 && m_hostParameterLock.IsHeldByAnotherThread())
    {
        KeepHostValues(values, count);
        count = 0;
    }
    // Awake and not silenced, the usual block: straight to the locks, both taken at once when both
    // are free (the plug-in lock first, then the process lock, as everywhere).
    if ((m_roadFlags.load(std::memory_order_relaxed) & (kRoadSleeping | kRoadSilenced)) == 0)
    {
        if (m_lockPair->TryLockBoth())
        {
            ProcessBothLockedBlock(inputs, outputs, n, time, values, count);
            CountDownLatencyCheck(n);
            return;
        }
        if (m_pluginLock->TryLockInline())
        {
            ProcessLockedBlock(inputs, outputs, n, time, values, count);
            CountDownLatencyCheck(n);
            return;
        }
        // Another thread holds the plug-in lock: most often a short change under the change locks,
        // over within microseconds. A bounded spin of looks hides such a meeting instead of passing
        // the block through.
        if (TryAfterBriefSpin(*m_pluginLock))
        {
            ProcessLockedBlock(inputs, outputs, n, time, values, count);
            CountDownLatencyCheck(n);
            return;
        }
    }
    ProcessBlockAsleepOrBusy(inputs, outputs, n, time, values, count);
}

void ZeAudioPlugin::ProcessBlockAsleepOrBusy(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time,
                                             const ZeHostParameterValue* values, int32_t count)
{
    // Until a lock is held, the layout comes from the published record: a set-up on another thread
    // may be rewriting the fields themselves.
    const BlockLayout layout = GetBlockLayout();
    const uint32_t road = m_roadFlags.load(std::memory_order_relaxed);
    const bool sleepEnabled = layout.sleepEnabled;
    const int32_t stride = layout.stride;
    const int32_t processed = layout.processedChannels;
    auto keepHostValues = [&]() noexcept
    {
        if (count > 0)
            KeepHostValues(values, count);
        count = 0;
    };
    const auto zeroOutputs = [&](int32_t channels) noexcept
    {
        for (int32_t b = 0; b < layout.outputBuses; ++b)
            for (int32_t c = 0; c < channels && c < stride; ++c)
                ze::detail::ZeroBuffer(outputs[b * stride + c], n);
    };
    const auto inputSilent = [&]() noexcept
    {
        if (inputs == nullptr)
            return true;
        for (int32_t b = 0; b < layout.inputBuses; ++b)
            for (int32_t c = 0; c < processed; ++c)
                if (!ze::detail::IsSilent(inputs[b * stride + c], n))
                    return false;
        return true;
    };
    bool done = false;
    if ((road & kRoadSilenced) != 0)
    {
        zeroOutputs(processed);
        done = true;
    }
    if (!done && sleepEnabled && (road & kRoadSleeping) != 0 && !m_keptMIDI.HasEvents() && inputSilent())
    {
        // The queue is looked at under the plug-in lock: a set-up on another thread may be emptying
        // it. A queued event wakes the plug-in, and the block runs awake under the lock now held.
        const bool locked = m_pluginLock->Lock(false, 1, false);
        if (locked && !m_midiQueue.empty())
        {
            if (m_sleeping)
                WakeUpWork();
            ProcessLockedBlock(inputs, outputs, n, time, values, count);
            CountDownLatencyCheck(n);
            return;
        }
        zeroOutputs(std::max(stride, processed));
        if (locked)
        {
            m_asleep = true;
            try
            {
                ZeLockGuard process(*m_processLock, true, 0);
                if (count > 0)
                {
                    // Older values kept from earlier blocks first, so that the block's own ones win.
                    ApplyPendingHostValues();
                    ApplyHostValues(values, count);
                    count = 0;
                }
                ApplyPendingHostValues();
                UpdateTimeInfo(time);
                const int32_t m = n * m_oversampling;
                UpdateBlockLimits(m);
                KeepTimeAsleep(m);
            }
            catch (...)
            {
                m_pluginLock->Unlock(1);
                throw;
            }
            m_pluginLock->Unlock(1);
        }
        done = true;
    }
    if (!done)
    {
        if (m_pluginLock->Lock(false, 1, false))
        {
            if (m_sleeping)
                WakeUpWork();
            ProcessLockedBlock(inputs, outputs, n, time, values, count);
            count = 0;
        }
        else
        {
            keepHostValues();
            if (outputs == nullptr || outputs[0] == nullptr)
                return;
            // The set-up (or another holder of the lock) is busy: the input passes through as the
            // published layout lays it out, and what has no input is silent. Nothing of the plug-in's
            // own state is read or written meanwhile (a running crossfade goes on with the next
            // locked block).
            const int32_t through =
                inputs == nullptr || s_silenceWhenBusy ? 0 : std::min(layout.inputBuses, layout.outputBuses);
            for (int32_t b = 0; b < layout.outputBuses; ++b)
                for (int32_t c = 0; c < processed && c < stride; ++c)
                {
                    float* to = outputs[b * stride + c];
                    const float* from = b < through ? inputs[b * stride + c] : nullptr;
                    if (to == nullptr)
                        continue;
                    if (from != nullptr)
                        ze::detail::CopyBuffer(from, to, n);
                    else
                        ze::detail::ZeroBuffer(to, n);
                }
        }
    }
    keepHostValues();
    CountDownLatencyCheck(n);
}

// [SECTION] locked processing: bypass and limiter ---------------------------------------------------------

void ZeAudioPlugin::ProcessBlockLocked(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time)
{
    const int32_t h = m_hostChannels;
    const int32_t p = m_processedChannels;
    const int32_t s = m_stride;
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    const int32_t ob = m_outputBusCount;
    const int32_t both = std::min(ib, ob);
    UpdateTimeInfo(time);
    m_blockLength = n;
    ApplyPendingHostValues();

    if (m_bypass.IsOn() != m_bypassState)
    {
        m_bypassState = m_bypass.IsOn();
        m_fadeProgress = 0.0f;
    }
    if (!m_pluginSettings.smartBypass)
        m_fadeProgress = 1.0f;
    UpdateRoadBypass();

    if (p < h && m_passUnprocessedChannels)
    {
        for (int32_t b = 0; b < both; ++b)
            for (int32_t c = p; c < h; ++c)
            {
                float* from = Channel(inputs, b, c, s);
                float* to = Channel(outputs, b, c, s);
                if (m_passThroughLines.empty())
                    ze::detail::CopyBuffer(from, to, n);
                else
                    ze::detail::PassThrough(m_passThroughLines[static_cast<size_t>(b * (h - p) + (c - p))], from, to,
                                            n);
            }
        for (int32_t b = both; b < ob; ++b)
            for (int32_t c = p; c < h; ++c)
                ze::detail::ZeroBuffer(Channel(outputs, b, c, s), n);
    }

    if (m_bypassState && (!m_pluginSettings.smartBypass || (m_bypassLines.empty() && m_fadeProgress >= 0.9999999999f)))
    {
        // Without the smart bypass there is no dry delay: the input is copied at once.
        ProcessBypass(inputs, outputs, n, m_pluginSettings.smartBypass);
        return;
    }
    UpdateBlockLimits(n);

    // The live AGC measures the host's input as it came, before a mode or the processing rewrites
    // it. Without an input bus there is nothing to hold the output to: a fixed input power of 0.05
    // (the window's sum with a reciprocal length of 1) stands in for it.
    if (m_agcActive)
    {
        if (m_inputBusCount == 0)
        {
            m_agc->inputWindow.sum = 0.05;
            m_agc->inputWindow.reciprocal = 1.0;
        }
        else if (ib > 0)
        {
            m_agc->MeasureInput(inputs, n, p);
        }
    }

    // The dry signal must survive the processing when the host works in place or a mode rewrites it:
    // modes 3 to 10 encode, negate or clear input channels in their buffers. The others only move
    // pointers on arrays of their own (swapped channels, surround channels compacted), so their
    // input buffers stay as the host gave them and need no copy.
    float** processInputs = inputs;
    const bool modeRewritesInput = m_activeMode >= 3 && m_activeMode <= 10 && m_processedChannels == 2;
    if (ib > 0 && (inputs[0] == outputs[0] || modeRewritesInput))
    {
        m_dryCopy.resize(static_cast<size_t>(ib) * static_cast<size_t>(p) * static_cast<size_t>(n));
        std::vector<float*>& dryPointers = m_dryPointers;
        dryPointers.assign(static_cast<size_t>(ib * s), nullptr);
        for (int32_t b = 0; b < ib; ++b)
            for (int32_t c = 0; c < s; ++c)
            {
                if (c < p)
                {
                    float* copy = m_dryCopy.data() + (static_cast<size_t>(b * p + c) * static_cast<size_t>(n));
                    const float* from = Channel(inputs, b, c, s);
                    if (from != nullptr)
                        std::memcpy(copy, from, sizeof(float) * static_cast<size_t>(n));
                    else
                        ze::detail::ZeroBuffer(copy, n);
                    dryPointers[static_cast<size_t>(b * s + c)] = copy;
                }
                else
                {
                    dryPointers[static_cast<size_t>(b * s + c)] = Channel(inputs, b, c, s);
                }
            }
        processInputs = dryPointers.data();
    }

    if (m_oversampling < 2 || !m_oversampler)
        ProcessSubBlocks(processInputs, outputs, n);
    else
        ProcessOversampled(processInputs, outputs, n);

    if (m_agcActive)
    {
        m_agc->ApplyToOutput(outputs, n, p);
        m_agcFactor.store(m_agc->previousGain, std::memory_order_relaxed);
    }

    if (m_limiterActive)
    {
        const double a = m_limiterCoefficients[0];
        const double bcoef = m_limiterCoefficients[1];
        const double attack = m_limiterCoefficients[2];
        const double release = m_limiterCoefficients[3];
        const double d = m_limiterCoefficients[4];
        for (int32_t c = 0; c < p && c < static_cast<int32_t>(m_limiterGain.size()); ++c)
        {
            float* x = outputs[c];
            if (x == nullptr)
                continue;
            double e = m_limiterEnvelope[static_cast<size_t>(c)];
            double g = m_limiterGain[static_cast<size_t>(c)];
            for (int32_t k = 0; k < n; ++k)
            {
                const double v = x[k];
                e = std::max(e * d, v * v * a + e * bcoef);
                const double level = std::sqrt(e);
                const double coefficient = g < level ? attack : release;
                g = level + coefficient * (g - level);
                if (g >= ze::detail::kLimiterCeiling)
                    x[k] = static_cast<float>(v * ze::detail::kLimiterCeiling / g);
            }
            m_limiterEnvelope[static_cast<size_t>(c)] = e;
            m_limiterGain[static_cast<size_t>(c)] = g;
        }
    }

    if (m_bypassState || m_fadeProgress < 0.9999999999f)
    {
        ProcessBypass(processInputs, outputs, n, true);
    }
    else if (!m_bypassLines.empty())
    {
        for (int32_t b = 0; b < both; ++b)
            for (int32_t c = 0; c < p; ++c)
            {
                const float* dry = Channel(processInputs, b, c, s);
                if (dry != nullptr)
                    m_bypassLines[static_cast<size_t>(b * p + c)].Feed(dry, n);
            }
    }
}

void ZeAudioPlugin::ProcessBypass(float** inputs, float** outputs, int32_t n, bool useDelayLines)
{
    const int32_t p = m_processedChannels;
    const int32_t s = m_stride;
    const int32_t c0 = std::min(inputs != nullptr ? m_inputBusCount : 0, m_outputBusCount);
    const bool lines = useDelayLines && !m_bypassLines.empty();
    if (m_fadeProgress >= 0.9999999999f)
    {
        for (int32_t b = 0; b < c0; ++b)
            for (int32_t c = 0; c < p; ++c)
            {
                float* from = Channel(inputs, b, c, s);
                float* to = Channel(outputs, b, c, s);
                if (lines)
                    ze::detail::PassThrough(m_bypassLines[static_cast<size_t>(b * p + c)], from, to, n);
                else
                    ze::detail::CopyBuffer(from, to, n);
            }
    }
    else
    {
        const double step = 20.0 / m_hostSampleRate;
        const double initial = m_bypassState ? 1.0 - m_fadeProgress : m_fadeProgress;
        double w = initial;
        for (int32_t b = 0; b < c0; ++b)
            for (int32_t c = 0; c < p; ++c)
            {
                float* from = Channel(inputs, b, c, s);
                float* to = Channel(outputs, b, c, s);
                if (to == nullptr)
                    continue;
                w = initial;
                for (int32_t k = 0; k < n; ++k)
                {
                    const float in = from != nullptr ? from[k] : 0.0f;
                    const float dry = lines ? m_bypassLines[static_cast<size_t>(b * p + c)].Tick(in) : in;
                    to[k] = static_cast<float>((1.0 - w) * dry + w * to[k]);
                    w += m_bypassState ? -step : step;
                    w = std::clamp(w, 0.0, 1.0);
                }
            }
        m_fadeProgress = static_cast<float>(m_bypassState ? 1.0 - w : w);
        UpdateRoadBypass();
    }
    for (int32_t b = c0; b < m_outputBusCount; ++b)
        for (int32_t c = 0; c < p; ++c)
            ze::detail::ZeroBuffer(Channel(outputs, b, c, s), n);
    if (m_metersFollowBypass)
        FeedOutputMeters(outputs, n);
}
