// ZeAudioPlugin's sub-blocks: splits at MIDI events and automation, the host's time information and MIDI.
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
#include "graphics/ZeBitmap.h"
#include "kernels/ZePrecisionKernels.h"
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
// [SECTION] sub-blocks, time information and MIDI ----------------------------------------------------------

void ZeAudioPlugin::UpdateBeatStep(int32_t length) noexcept
{
    m_beatStepLength = length;
    m_beatStepTempo = m_time.tempo;
    m_beatStepRate = m_hostSampleRate;
    m_beatStep = m_hostSampleRate > 0.0 ? length * m_time.tempo / 60.0 / m_hostSampleRate : 0.0;
}

void ZeAudioPlugin::UpdateBarStart(int64_t whole) noexcept
{
    m_barWhole = whole;
    m_barNumerator = m_time.numerator;
    // The beat fits 32 bits but after years of play, and the 32-bit division costs a fraction of
    // the 64-bit one.
    const int64_t remainder =
        whole >= 0 && whole <= INT32_MAX
            ? static_cast<int64_t>(static_cast<uint32_t>(whole) % static_cast<uint32_t>(m_time.numerator))
            : whole % m_time.numerator;
    m_barStart = static_cast<double>(whole - remainder);
}

void ZeAudioPlugin::TakeTimeInfo(const ZeAudioTimeInfo& t)
{
    const int32_t previousLength = m_blockLength;
    if (t.tempo >= 0.0)
    {
        m_time.tempo = t.tempo;
        // The GUI's tempo aids (the value entry's note lengths) follow the host.
        if (ZeHostTempo.load(std::memory_order_relaxed) != t.tempo)
            ZeHostTempo.store(t.tempo, std::memory_order_relaxed);
    }
    else if (m_time.tempo < 0.0)
        m_time.tempo = 120.0;
    if (t.samplePosition >= 0)
        m_time.samplePosition = t.samplePosition;
    else
        m_time.samplePosition = std::max<int64_t>(0, m_time.samplePosition) + previousLength;
    if (t.beatPosition >= 0.0)
        m_time.beatPosition = t.beatPosition;
    else
        m_time.beatPosition = std::max(0.0, m_time.beatPosition) + BeatStep(previousLength);
    if (t.numerator > 0)
        m_time.numerator = t.numerator;
    if (t.denominator > 0)
        m_time.denominator = t.denominator;
    if (t.barStart >= 0.0)
        m_time.barStart = t.barStart;
    else
    {
        if (m_time.numerator < 1)
            m_time.numerator = 4;
        m_time.barStart = BarStart(static_cast<int64_t>(m_time.beatPosition));
    }
    m_time.position1 = t.position1;
    m_time.position2 = t.position2;
    const uint8_t previousFlags = m_time.flags;
    uint8_t flags = static_cast<uint8_t>(previousFlags & 0xF0);
    flags |= t.flags & (ZeAudioTimeInfo::kPlaying | ZeAudioTimeInfo::kPassed);
    if ((t.flags & ZeAudioTimeInfo::kTransportChanged) != 0 ||
        (t.flags & ZeAudioTimeInfo::kPlaying) != (previousFlags & ZeAudioTimeInfo::kPlaying))
        flags |= ZeAudioTimeInfo::kTransportChanged;
    if ((t.flags & ZeAudioTimeInfo::kJumped) != 0 ||
        (m_previousBeat >= 0.0 && std::fabs(m_time.beatPosition - m_previousBeat) > 2.0))
        flags |= ZeAudioTimeInfo::kJumped;
    m_time.flags = flags;
    m_previousBeat = m_time.beatPosition;
    // A record that supplies none of the four derives them all: the same record again takes the
    // short way. Its playing bit is the stored one now, so the next block's transport change and
    // jump come only from the record's own bits (and the jump from the positions).
    m_timeDerived = t.tempo < 0.0 && t.samplePosition < 0 && t.beatPosition < 0.0 && t.barStart < 0.0;
    if (m_timeDerived)
    {
        m_lastHostTime = t;
        m_derivedFlags = static_cast<uint8_t>((flags & 0xF0) | (t.flags & 0x0F));
    }
}

void ZeAudioPlugin::UpdateModulationBlockSize()
{
    int32_t size = std::max(1, m_maximalModulationBlock);
    if (m_activeChannels >= 32)
        size = std::min(size, 128);
    else if (m_activeChannels >= 16)
        size = std::min(size, 256);
    else if (m_activeChannels >= 8)
        size = std::min(size, 512);
    m_effectiveModulationBlock = size;
}

void ZeAudioPlugin::UpdateBlockLimits(int32_t)
{
    // While a modulator runs or a multiparameter moves, every sub-block is at most the modulation
    // block size the user chose; otherwise only finely automated parameters are held to it.
    const bool shortBlocks = (m_modulatorPart != nullptr && m_modulatorPart->NeedsShortBlocks()) ||
                             (m_multiParameterPart != nullptr && m_multiParameterPart->NeedsShortBlocks());
    int32_t m = std::max(1, GetSharedState().maxLFOBlockSize);
    if (m_offline)
        m = std::max(1, std::min(m, m_maxLFOBlockSizeOffline));
    if (shortBlocks)
    {
        m_limit1 = m_limit2 = std::min(m, m_effectiveModulationBlock);
        return;
    }
    m_limit1 = m_effectiveModulationBlock;
    m_limit2 = std::min(m_effectiveModulationBlock, m);
}

void ZeAudioPlugin::ResetSharedBlockLists() noexcept
{
    GetSharedState().ResetBlockLists();
}

void ZeAudioPlugin::ResetSharedBlockListsWhenSynchronized() noexcept
{
    ZePluginSharedState& state = GetSharedState();
    if (state.synchronizePhase)
        state.ResetBlockLists();
}

void ZeAudioPlugin::KeepTimeAsleep(int32_t m)
{
    // Asleep, nothing is heard, but what runs on time goes on: a multiparameter's switch or glide
    // set during the silence arrives when it would have, and the arpeggiator's grid stays where the
    // transport or its own clock puts it. Modulators and meters rest.
    if (m_multiParameterPart != nullptr)
        m_multiParameterPart->ProcessBlock(nullptr, m);
    if (m_arpPart != nullptr)
        m_arpPart->ProcessBlock(nullptr, m);
}

void ZeAudioPlugin::ProcessModulationSubBlock(float** inputs, int32_t n)
{
    // Per sub-block, so that a modulator moves its targets at the rate of the modulation block
    // limits (UpdateBlockLimits cuts the block for them) and a transition steps with the samples
    // the processing sees.
    if (m_modulatorPart != nullptr)
        m_modulatorPart->ProcessBlock(inputs, n);
    if (m_multiParameterPart != nullptr)
        m_multiParameterPart->ProcessBlock(inputs, n);
}

void ZeAudioPlugin::PrepareForProcessingOnce(float** inputs, float**, int32_t n)
{
    // The arpeggiator turns the block's held keys into its notes, queued before the block runs.
    if (m_arpPart != nullptr)
        m_arpPart->ProcessBlock(inputs, n);
    // The usual block crosses no trigger and toggles nothing: the posts and the toggle are calls
    // of their own, so that it needs no frame.
    if (m_hasPresets)
    {
        constexpr double kTwoThirds = 0.6666666665666666;
        const double previous = m_presetPrevious.GetValue();
        if (m_lastTriggerPrevious < kTwoThirds && previous >= kTwoThirds)
            PostPresetStep(-1);
        m_lastTriggerPrevious = previous;
        const double next = m_presetNext.GetValue();
        if (m_lastTriggerNext < kTwoThirds && next >= kTwoThirds)
            PostPresetStep(1);
        m_lastTriggerNext = next;
    }
    if (m_runTogglePending)
        ToggleRunState();
}

void ZeAudioPlugin::PostPresetStep(int32_t step)
{
    if (!ZeAudioThreadScope::IsActive())
    {
        OnPresetStep.Post(ZePluginEventArgs{this, step});
        return;
    }
    // A post would take the global event lock and allocate its record: the block records the step
    // instead. Nobody listening, a post would keep nothing, and nothing is recorded either.
    if (OnPresetStep.HasHandlers())
        RecordPresetStep(step);
}

void ZeAudioPlugin::RecordPresetStep(int32_t step) noexcept
{
    const uint64_t forward = step > 0 ? 1 : 0;
    uint64_t record = m_orderedPresetSteps.load(std::memory_order_relaxed);
    for (;;)
    {
        const uint64_t count = record & 0xFF;
        if (count >= kOrderedPresetSteps)
        {
            (step > 0 ? m_morePresetStepsForward : m_morePresetStepsBack).fetch_add(1, std::memory_order_acq_rel);
            break;
        }
        const uint64_t next = (record | (forward << (8 + count))) + 1;
        if (m_orderedPresetSteps.compare_exchange_weak(record, next, std::memory_order_acq_rel,
                                                       std::memory_order_relaxed))
            break;
    }
    m_presetStepPost.Defer();
}

void ZeAudioPlugin::PostRecordedPresetSteps(void* plugin) noexcept
{
    // Called under the global event lock by the queue's run: each step becomes the post it would
    // have been outside a block.
    auto* self = static_cast<ZeAudioPlugin*>(plugin);
    const uint64_t ordered = self->m_orderedPresetSteps.exchange(0, std::memory_order_acq_rel);
    const int32_t back = self->m_morePresetStepsBack.exchange(0, std::memory_order_acq_rel);
    const int32_t forward = self->m_morePresetStepsForward.exchange(0, std::memory_order_acq_rel);
    try
    {
        const uint64_t count = ordered & 0xFF;
        for (uint64_t i = 0; i < count; ++i)
            self->OnPresetStep.Post(ZePluginEventArgs{self, ((ordered >> (8 + i)) & 1) != 0 ? 1 : -1});
        for (int32_t i = 0; i < back; ++i)
            self->OnPresetStep.Post(ZePluginEventArgs{self, -1});
        for (int32_t i = 0; i < forward; ++i)
            self->OnPresetStep.Post(ZePluginEventArgs{self, 1});
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::PostRecordedPresetSteps");
    }
}

void ZeAudioPlugin::DispatchProgramChange(uint32_t, double, uint8_t channel, uint8_t program) noexcept
{
    // The controller and modulator parts, which take the plug-in's MIDI, have the message already.
    if (!m_midiOptions.midiProgramChangeEnable)
        return;
    const int32_t value = program | (channel << 8);
    if (!ZeAudioThreadScope::IsActive())
    {
        try
        {
            OnProgramChange.Post(ZePluginEventArgs{this, value});
        }
        catch (...)
        {
            ZeLogSystemException("ZeAudioPlugin::DispatchProgramChange");
        }
        return;
    }
    // A post would take the global event lock and allocate its record: the block records the
    // change instead, and the deferred post hands it over.
    const uint32_t written = m_programsWritten.load(std::memory_order_relaxed);
    if (written - m_programsPosted.load(std::memory_order_acquire) >= kRecordedProgramChanges)
    {
        // A full ring: the newest change takes the last place, the one a player ends on.
        m_recordedPrograms[(written - 1) % kRecordedProgramChanges].store(value, std::memory_order_relaxed);
    }
    else
    {
        m_recordedPrograms[written % kRecordedProgramChanges].store(value, std::memory_order_relaxed);
        m_programsWritten.store(written + 1, std::memory_order_release);
    }
    m_programChangePost.Defer();
}

void ZeAudioPlugin::PostRecordedProgramChanges(void* plugin) noexcept
{
    // Called under the global event lock by the queue's run.
    auto* self = static_cast<ZeAudioPlugin*>(plugin);
    const uint32_t written = self->m_programsWritten.load(std::memory_order_acquire);
    uint32_t posted = self->m_programsPosted.load(std::memory_order_relaxed);
    try
    {
        for (; posted != written; ++posted)
            self->OnProgramChange.Post(ZePluginEventArgs{
                self, self->m_recordedPrograms[posted % kRecordedProgramChanges].load(std::memory_order_relaxed)});
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::PostRecordedProgramChanges");
    }
    self->m_programsPosted.store(written, std::memory_order_release);
}

void ZeAudioPlugin::ToggleRunState()
{
    m_runTogglePending = false;
    m_runState = !m_runState;
    WakeUpChain();
}

ZeEvent<ZePluginEventArgs>& ZeAudioPlugin::GetNotePlayedEvent() noexcept
{
    ZeAudioPlugin* top = this;
    while (top->m_parent != nullptr)
        top = top->m_parent;
    return top->m_notePlayed;
}

void ZeAudioPlugin::RecordPlayedNote(const uint8_t* bytes) noexcept
{
    if ((bytes[0] & kMidiKindMask) != kMidiNoteOn || (bytes[2] & 0x7F) == 0)
        return;
    const uint8_t note = bytes[1] & 0x7F;
    m_playedNotes[note >> 6].fetch_or(uint64_t(1) << (note & 63), std::memory_order_release);
    m_notePlayedPost.Defer();
}

void ZeAudioPlugin::PostPlayedNotes(void* plugin) noexcept
{
    // Called under the global event lock by the queue's run.
    auto* self = static_cast<ZeAudioPlugin*>(plugin);
    try
    {
        for (int32_t word = 0; word < 2; ++word)
        {
            const uint64_t notes =
                self->m_playedNotes[static_cast<size_t>(word)].exchange(0, std::memory_order_acq_rel);
            for (int32_t bit = 0; bit < 64; ++bit)
                if (((notes >> bit) & 1) != 0)
                    self->m_notePlayed.Post(ZePluginEventArgs{self, word * 64 + bit});
        }
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::PostPlayedNotes");
    }
}

int32_t ZeAudioPlugin::GetHeldNoteCount(int32_t key) const noexcept
{
    if (key < 0 || key > 127)
        return 0;
    const ZeAudioPlugin* top = this;
    while (top->m_parent != nullptr)
        top = top->m_parent;
    return top->m_heldNotes[static_cast<size_t>(key)].load(std::memory_order_relaxed);
}

namespace
{
constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kAllNotesOff = 123;
constexpr uint8_t kBankSelect = 0;
constexpr uint8_t kBankSelectLow = 32;

/// Counts a performed note-on or note-off in the held-note table; the two "all off" controllers
/// clear it.
void CountHeldNote(std::array<std::atomic<int16_t>, 128>& held, const uint8_t* bytes) noexcept
{
    const uint8_t kind = bytes[0] & kMidiKindMask;
    std::atomic<int16_t>& count = held[bytes[1] & 0x7F];
    if (kind == kMidiNoteOn && (bytes[2] & 0x7F) != 0)
        count.store(static_cast<int16_t>(std::min<int32_t>(count.load(std::memory_order_relaxed) + 1, INT16_MAX)),
                    std::memory_order_relaxed);
    else if (kind == kMidiNoteOff || kind == kMidiNoteOn)
        count.store(static_cast<int16_t>(std::max<int32_t>(count.load(std::memory_order_relaxed) - 1, 0)),
                    std::memory_order_relaxed);
    else if (kind == kMidiControlChange && (bytes[1] == kAllSoundOff || bytes[1] == kAllNotesOff))
        for (std::atomic<int16_t>& c : held)
            c.store(0, std::memory_order_relaxed);
}
} // namespace

void ZeAudioPlugin::KeepBankSelect(const uint8_t* bytes) noexcept
{
    // Bank select: controller 0 the bank (or its high part), controller 32 right after it the low
    // part of a 14-bit bank, as the MIDI processor reads it.
    const size_t channel = bytes[0] & 0x0F;
    const int32_t value = bytes[2] & 0x7F;
    if (bytes[1] == kBankSelect)
    {
        m_midiBanks[channel].store(value, std::memory_order_relaxed);
        m_bankHighPart[channel] = static_cast<int16_t>(value);
    }
    else if (bytes[1] == kBankSelectLow && m_bankHighPart[channel] >= 0)
    {
        m_midiBanks[channel].store((m_bankHighPart[channel] << 7) | value, std::memory_order_relaxed);
        m_bankHighPart[channel] = -1;
    }
    else if (bytes[1] < 32)
        m_bankHighPart[channel] = -1;
}

void ZeAudioPlugin::ForwardMIDIToListeners(const uint8_t* message) noexcept
{
    // Performed between sub-blocks, so position 0 of a sub-plug-in's next block is the event's
    // sample. The list only changes under the plug-in lock this block holds. Queueing into a
    // sub-plug-in only tries its lock and takes no memory (its queue has its room from the start).
    // A sub-plug-in that does not run would perform what waits in its queue when it runs again, late:
    // it is handed only what ends a note or pedal it holds.
    const uint8_t copy[4] = {message[0], message[1], message[2], message[3]};
    const bool system = (copy[0] & kMidiKindMask) == kMidiSystem;
    const int32_t bit = 1 << (copy[0] & 0x0F);
    for (ZeAudioPlugin* listener : m_midiListeners)
        if ((system || (listener->GetMIDIOptions().channelMask & bit) != 0) &&
            listener->m_listenedMIDI.Admit(copy, IsSubPluginRunning(*listener)))
            listener->ScheduleMIDIEvent(0, copy);
}

int32_t ZeAudioPlugin::ProcessQueuedMIDIEvents(int32_t m, bool limitByAutomation)
{
    if (m_midiQueue.empty())
        return m;
    size_t performed = 0;
    for (; performed < m_midiQueue.size(); ++performed)
    {
        const ZeMIDIQueueEntry& entry = m_midiQueue[performed];
        if (entry.position > 0)
        {
            m = std::min(m, entry.position);
            break;
        }
        if (m_controllerPart != nullptr)
            m_controllerPart->ProcessMIDIMessage(entry.bytes);
        if (m_modulatorPart != nullptr)
            m_modulatorPart->ProcessMIDIMessage(entry.bytes);
        if ((entry.bytes[0] & kMidiKindMask) == kMidiProgramChange)
            DispatchProgramChange(0, 0.0, static_cast<uint8_t>(entry.bytes[0] & 0x0F),
                                  static_cast<uint8_t>(entry.bytes[1] & 0x7F));
        else if ((entry.bytes[0] & kMidiKindMask) == kMidiControlChange)
            KeepBankSelect(entry.bytes);
        if (m_parent == nullptr)
        {
            CountHeldNote(m_heldNotes, entry.bytes);
            RecordPlayedNote(entry.bytes);
        }
        ProcessMIDIEvent(entry.bytes);
        if (!m_midiListeners.empty())
            ForwardMIDIToListeners(entry.bytes);
    }
    if (performed > 0 && limitByAutomation)
        m = std::min(m, GetNextEventPosition());
    m_midiQueue.erase(m_midiQueue.begin(), m_midiQueue.begin() + static_cast<std::ptrdiff_t>(performed));
    for (ZeMIDIQueueEntry& entry : m_midiQueue)
        entry.position -= m;
    return m;
}

namespace
{
// A pointer array into a vector of the plug-in's own (empty for null), keeping its capacity.
void CopyPointers(std::vector<float*>& target, float** pointers, int32_t count)
{
    if (pointers == nullptr)
    {
        target.clear();
        return;
    }
    // A handful of pointers: a plain loop costs less than the general assignment.
    const size_t size = static_cast<size_t>(std::max(count, 0));
    target.resize(size);
    for (size_t i = 0; i < size; ++i)
        target[i] = pointers[i];
}
} // namespace

void ZeAudioPlugin::RunSubBlocks(float** in, float** out, int32_t n, int32_t length, int32_t limit1)
{
    const int32_t ib = in != nullptr ? m_inputBusCount : 0;
    const int32_t ob = m_outputBusCount;
    const int32_t s = m_stride;
    if (m_midiQueueBlocked == 0 && !m_midiQueue.empty())
    {
        // In order of position, equal positions in the order of queueing: an insertion sort in
        // place, since a stable sort may take a buffer from the heap and the queue comes nearly in order.
        ZeArray<ZeMIDIQueueEntry>::InsertionSort(m_midiQueue.data(), 0, static_cast<int32_t>(m_midiQueue.size()) - 1,
                                                 [](const ZeMIDIQueueEntry& a, const ZeMIDIQueueEntry& b)
                                                 { return a.position > b.position ? 1 : 0; });
        for (const ZeMIDIQueueEntry& entry : m_midiQueue)
            if (entry.position > 0)
            {
                length = std::min(length, entry.position);
                break;
            }
    }
    m_subBlockOffset = 0;
    if (length < n)
    {
        // Sub-blocks work on their own copies of the (possibly compacted) pointer arrays.
        std::vector<float*>& localIn = m_subBlockInputs;
        std::vector<float*>& localOut = m_subBlockOutputs;
        CopyPointers(localIn, in, ib * s);
        CopyPointers(localOut, out, ob * s);
        // Each sub-block sees the positions of its own start; afterwards they are the block's start
        // again, so that the next block, which moves them on by this whole block, does not count
        // the cut part twice.
        const double startBeat = m_time.beatPosition;
        const int64_t startSample = m_time.samplePosition;
        int32_t remaining = n;
        while (true)
        {
            int32_t len = std::max(1, std::min(remaining, length));
            if (m_midiQueueBlocked == 0)
                len = std::max(1, ProcessQueuedMIDIEvents(len, true));
            length = InterpolationProcess(len, limit1);
            ProcessAudio(ib > 0 ? localIn.data() : nullptr, localOut.data(), len);
            remaining -= len;
            if (remaining <= 0)
                break;
            if (m_processingSampleRate > 0.0)
                m_time.beatPosition += len * m_time.tempo / 60.0 / m_processingSampleRate;
            m_time.samplePosition += len;
            m_subBlockOffset += len;
            for (float*& pointer : localIn)
                if (pointer != nullptr)
                    pointer += len;
            for (float*& pointer : localOut)
                if (pointer != nullptr)
                    pointer += len;
        }
        m_time.beatPosition = startBeat;
        m_time.samplePosition = startSample;
    }
    else
    {
        if (!m_midiQueue.empty())
            ProcessQueuedMIDIEvents(n, false);
        InterpolationProcess(n, n);
        ProcessAudio(in, out, n);
    }
    InterpolationFinish();
}

void ZeAudioPlugin::ProcessSubBlocks(float** inputs, float** outputs, int32_t n)
{
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    const int32_t ob = m_outputBusCount;
    const int32_t s = m_stride;
    BeginSubBlocks();

    // The channel modes rewrite the pointer arrays: they work on arrays of the plug-in's own (their
    // capacity kept, so a block allocates nothing). Mode 0 rewrites none and takes the caller's.
    float** in = ib > 0 ? inputs : nullptr;
    float** out = outputs;
    if (m_activeMode != 0)
    {
        CopyPointers(m_blockInputs, inputs, ib * s);
        CopyPointers(m_blockOutputs, outputs, ob * s);
        in = ib > 0 ? m_blockInputs.data() : nullptr;
        out = m_blockOutputs.data();
    }

    // Modes 3 to 10 rewrite the main input: work on a private copy of it.
    if (m_activeMode >= 3 && m_activeMode <= 10 && m_processedChannels == 2 && ib > 0)
    {
        m_modeCopy.resize(2 * static_cast<size_t>(n));
        for (int32_t c = 0; c < 2; ++c)
        {
            float* copy = m_modeCopy.data() + static_cast<size_t>(c) * static_cast<size_t>(n);
            if (in[c] != nullptr)
                std::memcpy(copy, in[c], sizeof(float) * static_cast<size_t>(n));
            else
                ze::detail::ZeroBuffer(copy, n);
            in[c] = copy;
        }
    }
    PrepareForProcessingOnce(in, out, n);
    // Channel mode 0 rewrites no channel, on the way in or out.
    if (m_activeMode != 0)
        ChannelModeInput(in, out, n);
    if (m_activeMode == 11 || m_activeMode == 12)
        CompactSurroundChannels(in, out, n);

    int32_t limit1 = m_limit1;
    const int32_t length = std::max(1, InterpolationPrepare(n, limit1, m_limit2));
    RunSubBlocks(in, out, n, length, limit1);
    // Surround volumes apply to the host's own channel order, not to the compacted one.
    if (m_activeMode != 0)
        ChannelModeOutput(in, m_activeMode >= 11 ? outputs : out, n);

    if (m_pluginSettings.auditionDifference)
    {
        const int32_t p = m_processedChannels;
        m_scratch.resize(static_cast<size_t>(n));
        for (int32_t b = 0; b < std::min(ib, ob); ++b)
            for (int32_t c = 0; c < p; ++c)
            {
                const float* dry = Channel(in, b, c, s);
                float* wet = Channel(out, b, c, s);
                if (dry == nullptr || wet == nullptr)
                    continue;
                if (!m_dryLines.empty())
                {
                    m_dryLines[static_cast<size_t>(b * p + c)].Process(dry, m_scratch.data(), n);
                    dry = m_scratch.data();
                }
                subtractFromFloat(wet, dry, n);
            }
    }
}
