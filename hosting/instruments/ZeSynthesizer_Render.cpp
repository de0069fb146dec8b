// ZeSynthesizer: MIDI input with the controller transforms, and block processing with the voice
// rendering, single-threaded or one task per voice on the worker pool.
//
// [SECTION] MIDI input
// [SECTION] set-up and resets
// [SECTION] block processing
#include "hosting/instruments/ZeSynthesizer.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeException.h"
#include "dsp/ZeGainRamps.h"
#include "hosting/instruments/ZeSynthesizer_Internal.h"
#include "plugin/core/ZeVoiceState.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>

// ---- [SECTION] MIDI input -----------------------------------------------------------------------------

void ZeSynthesizer::NoteTables::ProcessNoteDirect(const ZeMIDINoteEvent& event)
{
    // A note-off that a pedal or all-notes-off makes ends one counted note: the played note or a
    // harmony copy (each counted when dispatched), so it is queued as it is, outside the note
    // range's filter and without copies of its own. A full queue drops it rather than allocate.
    std::vector<QueuedEvent>& queue = m_owner.m_queue;
    if (queue.size() < queue.capacity())
        queue.push_back({event, 0.0, false});
}

void ZeSynthesizer::NoteTables::ProcessAllNotesOff(uint32_t offset, double time)
{
    ZeMIDIProcessorBase::ProcessAllNotesOff(offset, time);
    // A swallowed note-off (a key repeated under the per-note limit) leaves its key on the stack:
    // after all notes off, none is down. The stack keeps its room (the audio thread frees nothing).
    m_owner.m_heldNotes.clear();
}

double ZeSynthesizer::EvaluateTransform(int32_t index, double x) noexcept
{
    return m_transforms[static_cast<size_t>(index)].Evaluate(x);
}

void ZeSynthesizer::QueueNote(const ZeMIDINoteEvent& event)
{
    if (event.kind != ZeMIDINoteEvent::kNoteOff && event.note != ZeMIDINoteEvent::kChannelPressure &&
        (event.note < noteMin.GetValue() || event.note > noteMax.GetValue()))
        return;
    auto push = [this](const ZeMIDINoteEvent& e, double offset, bool copy)
    {
        // The queue keeps its capacity: an event beyond it is dropped rather than allocated.
        if (m_queue.size() < m_queue.capacity())
            m_queue.push_back({e, offset, copy});
    };
    push(event, 0.0, false);
    if (harmonyLearn.IsOn() || (voicingMode.GetIndex() == kMonophonic && restartMode.GetIndex() != kRestartNew))
        return;
    for (HarmonyNote& h : harmony)
    {
        if (!h.enabled.IsOn() || event.note == ZeMIDINoteEvent::kChannelPressure)
            continue;
        const int32_t note = event.note + h.offset.GetValue();
        // Notes outside the MIDI range are not queued.
        if (note < 0 || note > 127)
            continue;
        ZeMIDINoteEvent copy = event;
        copy.note = static_cast<uint8_t>(note);
        if (event.kind != ZeMIDINoteEvent::kNoteOff)
            copy.value = std::max(0.0, event.value + h.velocity.GetValue());
        copy.offset = event.offset + static_cast<uint32_t>(h.delay.GetValue() * GetProcessingSampleRate());
        push(copy, h.detune.GetValue(), true);
    }
}

void ZeSynthesizer::ProcessMIDIEvent(const uint8_t* message)
{
    const uint8_t status = message[0] & kMidiKindMask;
    const uint8_t channel = message[0] & 0x0F;
    ZeMIDINoteEvent e;
    e.channel = channel;
    e.note = message[1] & 0x7F;
    e.time = GetTimeInfo().beatPosition;
    switch (status)
    {
    case kMidiNoteOn:
    case kMidiNoteOff:
        e.kind = status == kMidiNoteOn && message[2] > 0 ? ZeMIDINoteEvent::kNoteOn : ZeMIDINoteEvent::kNoteOff;
        e.value = message[2] / 127.0;
        m_notes.ProcessNotePerformCore(e, false);
        // A note-off that a pedal holds is queued as it is (the voice keeps sounding until the
        // pedal's note-off) and, as every note-off, brings the channel's initial timbre back.
        QueueNote(e);
        if (e.kind == ZeMIDINoteEvent::kNoteOn)
        {
            timbreInitial[channel] = timbreRaw[channel];
            if (timbreInitial64.IsOn())
                ProcessTimbre(channel, timbreRaw[channel]);
        }
        else
            timbreInitial[channel] = 0.5;
        if (harmonyLearn.IsOn())
            LearnHarmony();
        break;
    case kMidiPolyPressure:
    case kMidiChannelPressure:
        e.kind = ZeMIDINoteEvent::kAftertouch;
        if (status == kMidiChannelPressure)
        {
            e.note = ZeMIDINoteEvent::kChannelPressure;
            e.value = message[1] / 127.0;
        }
        else
            e.value = message[2] / 127.0;
        QueueNote(e);
        break;
    case kMidiPitchBend:
        // Decoded as every MIDI listener of the framework decodes it.
        ProcessPitchBendValue(channel, PitchBendFromData(message[1], message[2]));
        break;
    case kMidiControlChange:
        // Registered-parameter bytes (CC 101, 100, 6, 38) are no controllers of their own.
        switch (m_rpn.Feed(message[1] & 0x7F, message[2] & 0x7F))
        {
        case ZeRegisteredParameterDecoder::kComplete:
            ProcessRegisteredParameter(channel, m_rpn.number, m_rpn.value);
            return;
        case ZeRegisteredParameterDecoder::kPending: return;
        case ZeRegisteredParameterDecoder::kNotRegistered: break;
        }
        if (message[1] == 64)
            m_notes.ProcessSustainPedal(0, e.time, channel, message[2] / 127.0 >= sustainMinimum.GetValue(),
                                        message[2] / 127.0);
        else if (message[1] == 123)
            m_notes.ProcessAllNotesOff(0, e.time);
        ProcessControllerValue(channel, message[1] & 0x7F, message[2] / 127.0);
        break;
    default: break;
    }
}

void ZeSynthesizer::ProcessPitchBendValue(int32_t channel, double x)
{
    const int32_t c = channel & 15;
    double v;
    if (!pitchBendBipolar.IsOn())
        v = 2.0 * EvaluateTransform(kTransformPitchBend, 0.5 * x + 0.5) - 1.0;
    else
        v = x >= 0.0 ? EvaluateTransform(kTransformPitchBend, x) : -EvaluateTransform(kTransformPitchBend, -x);
    bend[c] = v;
    bendSource[c] = pitchBendBipolar.IsOn() ? v : 0.5 * v + 0.5;
    UpdatePitchFactors(false);
}

void ZeSynthesizer::ProcessTimbre(int32_t channel, double x)
{
    const int32_t c = channel & 15;
    timbreRaw[c] = x;
    if (timbreInitial64.IsOn())
        x = std::clamp(x - timbreInitial[c] + 0.5, 0.0, 1.0);
    if (timbreBipolar.IsOn())
    {
        const double y = 2.0 * x - 1.0;
        timbre[c] = y >= 0.0 ? EvaluateTransform(kTransformTimbre, y) : -EvaluateTransform(kTransformTimbre, -y);
    }
    else
        timbre[c] = EvaluateTransform(kTransformTimbre, x);
}

void ZeSynthesizer::ProcessControllerValue(int32_t channel, int32_t d, double value)
{
    const int32_t c = channel & 15;
    switch (d)
    {
    case 1:
        modWheel[c] = EvaluateTransform(kTransformModWheel, value);
        if (modWheelIsTimbre.IsOn())
            timbre[c] = modWheel[c];
        break;
    case 2: breath = EvaluateTransform(kTransformBreath, value); break;
    case 11: expression = EvaluateTransform(kTransformExpression, value); break;
    case 64: sustain = EvaluateTransform(kTransformSustain, value); break;
    case 74: ProcessTimbre(c, value); break;
    case 7:
        // The volume message moves "Volume" (as the square root: the controller is a power); the
        // change is announced, so that its controls and the host follow.
        if (volumeMIDI.IsOn())
        {
            volume.SetValue(std::clamp(std::sqrt(value), volume.GetMinimum(), volume.GetMaximum()));
            volume.NotifyChange(false, true, true);
        }
        break;
    case 10:
        if (panoramaMIDI.IsOn())
        {
            panorama.SetValue(std::clamp(2.0 * value - 1.0, panorama.GetMinimum(), panorama.GetMaximum()));
            panorama.NotifyChange(false, true, true);
        }
        break;
    default: break;
    }
    for (int32_t j = 0; j < 16; ++j)
        if (mainControllerNumbers[j] == d)
            for (int32_t k = 0; k < 16; ++k)
                if (mainControllerPerChannel[j] == 0 || k == c)
                    mainControllers[j][k] = value;
}

bool ZeSynthesizer::ProcessRegisteredParameter(int32_t channel, int32_t number, int32_t value)
{
    if (number == 6)
    {
        // The MPE configuration: the note tables take the zone (unless the configuration is
        // locked), and the plug-in's MPE settings follow their member counts.
        m_notes.SetMPEConfigurationLocked(GetMIDIOptions().ignoreMPEConfigureMessage);
        if (m_notes.ProcessMIDIRegisteredParameter(0, static_cast<uint8_t>(channel), 6, static_cast<uint16_t>(value)))
        {
            const int32_t lower = m_notes.GetLowerZoneMembers();
            const int32_t upper = m_notes.GetUpperZoneMembers();
            GetMIDIOptions().enableMPE = lower > 0 || upper > 0;
            GetMIDIOptions().mpeZoneActive = lower <= 0 && upper > 0 ? 1 : 0;
            GetMIDIOptions().mpeZoneChannels = lower > 0 ? lower : upper > 0 ? upper : 15;
            UpdatePitchFactors(false);
        }
        return true;
    }
    if (number != 0)
        return true;
    // Pitch-bend sensitivity: the LSB counts cents, the MSB semitones.
    const double range = (value % 128) * 0.01 + value / 128;
    int32_t master = -1;
    if (m_notes.GetLowerZoneMembers() > 0)
        master = 0;
    else if (m_notes.GetUpperZoneMembers() > 0)
        master = 15;
    if (channel == master)
    {
        if (!GetMIDIOptions().ignoreMasterPBRMessage)
        {
            GetMIDIOptions().mpeMasterPitchBendRange = range;
            UpdatePitchFactors(false);
        }
        return true;
    }
    if (GetMIDIOptions().ignorePBRMessage)
        return false;
    return SetPitchBendRange(range);
}

void ZeSynthesizer::SyncMPEZones() noexcept
{
    m_notes.SetMPEConfigurationLocked(GetMIDIOptions().ignoreMPEConfigureMessage);
    const int32_t members = GetMIDIOptions().enableMPE ? std::clamp(GetMIDIOptions().mpeZoneChannels, 1, 15) : 0;
    const int32_t lower = GetMIDIOptions().mpeZoneActive == 1 ? 0 : members;
    const int32_t upper = GetMIDIOptions().mpeZoneActive == 1 ? members : 0;
    if (lower != m_notes.GetLowerZoneMembers() || upper != m_notes.GetUpperZoneMembers())
    {
        m_notes.SetMPEZones(lower, upper);
        UpdatePitchFactors(false);
    }
}

void ZeSynthesizer::LearnHarmony()
{
    // The keys down, lowest first (the note tables count each key's instances over all channels).
    int32_t notes[kHarmonyNotes + 1];
    int32_t count = 0;
    for (int32_t note = 0; note < 128 && count <= kHarmonyNotes; ++note)
        if (m_notes.GetHeldSum(static_cast<uint8_t>(note)) > 0)
            notes[count++] = note;
    LearnedHarmony& learned = m_learnedHarmony;
    const uint32_t sequence = learned.sequence.load(std::memory_order_relaxed);
    learned.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    learned.count.store(count, std::memory_order_relaxed);
    for (int32_t k = 0; k < kHarmonyNotes; ++k)
        learned.offsets[k].store(k + 1 < count ? notes[k + 1] - notes[0] : 0, std::memory_order_relaxed);
    learned.sequence.store(sequence + 2, std::memory_order_release);
}

bool ZeSynthesizer::ApplyLearnedHarmony()
{
    LearnedHarmony& learned = m_learnedHarmony;
    const uint32_t before = learned.sequence.load(std::memory_order_acquire);
    if ((before & 1) != 0 || before == learned.applied)
        return false;
    const int32_t count = learned.count.load(std::memory_order_relaxed);
    int32_t offsets[kHarmonyNotes];
    for (int32_t k = 0; k < kHarmonyNotes; ++k)
        offsets[k] = learned.offsets[k].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    // A note learned while these were read: the next update takes the newer harmony.
    if (learned.sequence.load(std::memory_order_relaxed) != before)
        return false;
    learned.applied = before;
    for (int32_t k = 0; k < kHarmonyNotes; ++k)
    {
        HarmonyNote& h = harmony[static_cast<size_t>(k)];
        const bool on = k + 1 < count;
        if (h.enabled.IsOn() != on)
        {
            h.enabled.SetOn(on);
            h.enabled.NotifyChange(false, false, true);
        }
        if (on)
        {
            const int32_t offset = std::clamp(offsets[k], h.offset.GetMinimum(), h.offset.GetMaximum());
            if (offset != h.offset.GetValue())
            {
                h.offset.SetValue(offset);
                h.offset.NotifyChange(false, false, true);
            }
        }
    }
    OnParametersChanged.Post(ZePluginEventArgs{this, 0});
    return true;
}

void ZeSynthesizer::ProcessUpdate()
{
    ZeAudioPluginWithFX::ProcessUpdate();
    ApplyLearnedHarmony();
}

void ZeSynthesizer::ApplyOutputStage(float** outputs, int32_t n) noexcept
{
    const int32_t channels = std::min(GetActiveChannelCount(), GetStride());
    const int32_t buses = GetOutputBusCount();
    const int32_t stride = GetStride();
    // "Gain" ramps by its own processing values; "Volume" (a plain value) from the last block's.
    double gainStart = 1.0;
    double gainStep = 0.0;
    gainOut.GetRamp(n, gainStart, gainStep, 1.0);
    const bool first = m_lastVolume < 0.0; // no ramps before the first block
    const double volumeEnd = volume.GetProcessingValue();
    const double volumeStart = first ? volumeEnd : m_lastVolume;
    m_lastVolume = volumeEnd;
    const double firstGain = gainStart * volumeStart;
    const double lastGain = (gainStart + gainStep * n) * volumeEnd;
    if (std::fabs(firstGain - 1.0) >= 1e-10 || std::fabs(lastGain - 1.0) >= 1e-10)
        for (int32_t b = 0; b < buses; ++b)
            for (int32_t c = 0; c < channels; ++c)
                if (float* p = outputs[b * stride + c])
                    ApplyLinearRamp(p, n, firstGain, lastGain);
    const double pan = panorama.GetProcessingValue();
    const double panStart = first ? pan : m_lastPanorama;
    m_lastPanorama = pan;
    if (GetActiveChannelCount() != 2 || (std::fabs(pan) < 1e-10 && std::fabs(panStart) < 1e-10))
        return;
    const double step = n > 0 ? (pan - panStart) / n : 0.0;
    for (int32_t b = 0; b < buses; ++b)
    {
        float* left = outputs[b * stride];
        float* right = outputs[b * stride + 1];
        if (left == nullptr || right == nullptr)
            continue;
        double p = panStart;
        if (std::fabs(step) < 1e-10)
        {
            const auto l = static_cast<float>(std::min(1.0, 1.0 - pan));
            const auto r = static_cast<float>(std::min(1.0, 1.0 + pan));
            for (int32_t k = 0; k < n; ++k)
                left[k] *= l, right[k] *= r;
            continue;
        }
        for (int32_t k = 0; k < n; ++k, p += step)
        {
            left[k] *= static_cast<float>(std::min(1.0, 1.0 - p));
            right[k] *= static_cast<float>(std::min(1.0, 1.0 + p));
        }
    }
}

// ---- [SECTION] set-up and resets --------------------------------------------------------------------------

void ZeSynthesizer::Setup_Locked()
{
    ZeAudioPluginWithFX::Setup_Locked();
    m_modulators.UpdateActiveModulators();
    ReserveVoiceBuffers();
    PrepareSettings();
}

void ZeSynthesizer::PublishDrift() noexcept
{
    // The instrument-wide analog drift feeds every parameter modulation of its set; its speed -1..1
    // is the set's 0..1 (0.5 to 8 Hz, 2 Hz in the middle).
    ZeAnalogDriftSettings& drift = m_modulators.GetDriftSettings();
    drift.enabled = analogDrift.IsOn();
    drift.depth = driftDepth.GetValue();
    drift.speed = 0.5 * (driftSpeed.GetValue() + 1.0);
}

void ZeSynthesizer::ReserveVoiceBuffers()
{
    // The sources in use render into per-voice buffers: sized here, for the longest sub-block (the
    // plug-in's longest block, cut to the voices' own limit), so that no block allocates them.
    m_modulators.SetBlockCapacity(std::min(m_modulators.GetBlockCapacity(), ZeSynthesizerVoice::kMaxBlock));
    for (auto& voice : m_voices)
        m_modulators.ReserveVoiceBuffers(*voice);
    // The parameters whose modulation the voices have worked out together, each voice with room
    // for their blocks. A source that reads what the voice renders (or a source parameter of an
    // active source modulated by one) keeps every block to the voice's own ask.
    m_gatherCount = m_generator != nullptr
                        ? std::clamp(m_generator->GetVoiceModulatedParameters(
                                         m_gatherParameters.data(), ZeSynthesizerVoice::kMaxGatheredParameters),
                                     0, ZeSynthesizerVoice::kMaxGatheredParameters)
                        : 0;
    m_gatherSettled = true;
    for (int32_t i = 0; i < m_modulators.GetActiveCount(); ++i)
        if (ZeModulationSource* source = m_modulators.GetActive(i);
            source != nullptr && !source->IsSettledBeforeTheVoiceRenders())
            m_gatherSettled = false;
    for (auto& voice : m_voices)
    {
        voice->SetGatheredModulations(nullptr, 0);
        if (voice->gatheredRoom < m_gatherCount)
        {
            voice->gathered =
                std::make_unique<float[]>(static_cast<size_t>(m_gatherCount) * ZeSynthesizerVoice::kMaxBlock);
            voice->gatheredRoom = m_gatherCount;
        }
    }
}

void ZeSynthesizer::PrepareSettings()
{
    PublishDrift();
    m_notes.SetSustainEnabled(enableSustain.IsOn());
    m_notes.SetSostenutoEnabled(enableSostenuto.IsOn());
    m_notes.SetPedalThreshold(sustainMinimum.GetValue());
    SyncMPEZones();
    UpdatePitchFactors(false);

    // What the generator reads while it renders.
    RenderSettings& r = m_renderSettings;
    r.voicingMode = EffectiveVoicingMode();
    r.restartMode = restartMode.GetIndex();
    r.voiceToKill = voiceToKill.GetIndex();
    r.filterFollowMono = filterFollowMono.GetValue();
    int32_t index = quality.GetIndex();
    if (IsOffline())
        index = std::max(index, qualityRendering.GetIndex());
    index = std::clamp(index, 0, 8);
    r.qualityIndex = index;
    r.qualityOn = index != 0;
    r.qualityAboveMedium = index > 1;
    static constexpr int32_t kQualitySteps[9] = {128, 64, 32, 16, 8, 8, 4, 2, 1};
    r.qualityStep = kQualitySteps[index];
    const double rate = GetProcessingSampleRate();
    int32_t factor = 1;
    if (index == 3)
        factor = rate < 80000.0 ? 2 : 1;
    else if (index >= 4)
        factor = 4 << (index - 4);
    r.oversampling = factor;
    r.oversamplingLog2 = 0;
    while ((1 << r.oversamplingLog2) < factor)
        ++r.oversamplingLog2;
    r.oversamplingReciprocal = 1.0 / factor;
    // From "Highest" on, an order-11 low-pass at 20 kHz for the oversampled rate; none below.
    if (index >= 3 && rate > 0.0)
        r.antiAlias.SetupLowpass(20000.0, rate * factor, 11);
    else
        r.antiAlias.count = 0;
}

void ZeSynthesizer::ResetControllers() noexcept
{
    double t = 0.5;
    if (timbreBipolar.IsOn())
        t = timbreDefaultMin.IsOn() ? -1.0 : 0.0;
    else if (timbreDefaultMin.IsOn())
        t = 0.0;
    for (int32_t c = 0; c < 16; ++c)
    {
        bend[c] = 0.0;
        bendSource[c] = pitchBendBipolar.IsOn() ? 0.0 : 0.5;
        modWheel[c] = 0.0;
        timbre[c] = t;
        for (auto& row : mainControllers)
            row[c] = 0.0;
    }
    breath = expression = sustain = 0.0;
}

void ZeSynthesizer::ResetProcessing()
{
    while (m_activeHead != nullptr)
    {
        ZeSynthesizerVoice& v = *m_activeHead;
        if (v.HasState())
            m_modulators.StopVoice(v);
        UnlinkVoice(v);
        LinkVoice(v, false, false);
    }
    for (auto& v : m_voices)
        ClearVoiceForStart(*v);
    m_referenceVoice = nullptr;
}

void ZeSynthesizer::ResetAll()
{
    ResetProcessing();
    // Zeroed rather than freed: the arrays stay, so that no later note allocates them again.
    for (auto& counts : m_expectedNoteOffs)
        counts.fill(0);
    for (PitchRecord& p : m_pitch)
        p = PitchRecord{};
    m_notes.Reset();
    m_queue.clear();
    ResetControllers();
    m_random = equalRandom.IsOn() ? 0 : (static_cast<uint64_t>(ZeRandom::Next()) & ZeRandom::kMask);
    m_heldNotes.clear();
    m_lastGlideLogFrequency = -1.0;
    m_lastNoteOn = m_lastNoteOff = -1;
    UpdatePitchFactors(true);
    for (int32_t i = 0; i < m_modulators.GetCount(); ++i)
        m_modulators.GetSource(i)->ClearLastValues();
    m_modulators.UpdateActiveModulators();
}

void ZeSynthesizer::ClearMIDIState()
{
    ZeAudioPluginWithFX::ClearMIDIState();
    ResetAll();
}

bool ZeSynthesizer::MaySleep()
{
    // A hosted effect still sounding out (a reverb tail) keeps the instrument awake.
    return m_activeCount == 0 && IsReadyToSleep();
}

// ---- [SECTION] block processing ---------------------------------------------------------------------------

void ZeSynthesizer::ProcessBasicPlugin(float** /*inputs*/, float** outputs, int32_t n)
{
    srcPitchBend.SetFlags(static_cast<uint8_t>(pitchBendBipolar.IsOn() ? srcPitchBend.GetFlags() | 0x20
                                                                       : srcPitchBend.GetFlags() & ~0x20));
    srcTimbre.SetFlags(
        static_cast<uint8_t>(timbreBipolar.IsOn() ? srcTimbre.GetFlags() | 0x20 : srcTimbre.GetFlags() & ~0x20));
    srcPressureOne.smoothingTime = srcPressure.smoothingTime;
    PublishDrift();
    ZeModulationTimeInfo& time = m_modulators.GetTimeInfo();
    time.sampleRate = GetProcessingSampleRate();
    time.triggerMode = voicingMode.GetIndex() == kTrigger;
    time.sustain = sustain;
    const ZeAudioTimeInfo& host = GetTimeInfo();
    // The host's tempo (the plug-in's own when the host gives none), transport and song position
    // for the tempo-synced sources; the position moves on with every sub-block below.
    time.tempo = host.tempo;
    time.playing = (host.flags & ZeAudioTimeInfo::kPlaying) != 0;
    time.beatPosition = host.beatPosition;
    m_now =
        SourceClockSeconds(host, GetSampleRate(),
                           std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());

    if (hasTriggerSwitch && trigger.IsOn() != m_lastTrigger)
    {
        // The "Trigger" switch plays note 48 on channel 0: on starts it, off releases it.
        m_lastTrigger = trigger.IsOn();
        ZeMIDINoteEvent e;
        e.note = 48;
        e.value = 1.0;
        e.kind = m_lastTrigger ? ZeMIDINoteEvent::kNoteOn : ZeMIDINoteEvent::kNoteOff;
        DispatchNoteEvent(e, 0.0);
    }
    SyncMPEZones();
    SmoothPitchFactors(n);
    const int32_t channels = GetActiveChannelCount();
    const int32_t buses = std::min(GetOutputBusCount(), ZeSynthesizerVoice::kMaxBuses);
    const int32_t stride = GetStride();
    for (int32_t b = 0; b < GetOutputBusCount(); ++b)
        for (int32_t c = 0; c < std::min(channels, stride); ++c)
            if (float* p = outputs[b * stride + c])
                std::fill(p, p + n, 0.0f);
    m_mixBuses = buses;
    m_mixChannels = std::min({channels, stride, ZeSynthesizerVoice::kMaxChannels});
    for (int32_t b = 0; b < buses; ++b)
        for (int32_t c = 0; c < m_mixChannels; ++c)
            m_mixOutputs[b * ZeSynthesizerVoice::kMaxChannels + c] = IsBusActive(b) ? outputs[b * stride + c] : nullptr;

    // Events in order of offset, equal offsets by channel, keeping the order of equal keys.
    for (size_t i = 1; i < m_queue.size(); ++i)
    {
        const QueuedEvent e = m_queue[i];
        size_t j = i;
        auto before = [&e](const QueuedEvent& o) {
            return e.event.offset < o.event.offset ||
                   (e.event.offset == o.event.offset && e.event.channel < o.event.channel);
        };
        for (; j > 0 && before(m_queue[j - 1]); --j)
            m_queue[j] = m_queue[j - 1];
        m_queue[j] = e;
    }

    int32_t done = 0;
    while (n > 0)
    {
        int32_t l = glide.IsOn() && n >= 256 ? 256 : n;
        l = std::min(l, ZeSynthesizerVoice::kMaxBlock);
        size_t dispatched = 0;
        while (dispatched < m_queue.size())
        {
            QueuedEvent& e = m_queue[dispatched];
            if (e.event.offset > 0)
            {
                l = std::min<int32_t>(l, static_cast<int32_t>(e.event.offset));
                break;
            }
            // A harmony copy is counted as a note of its own, so that pedals and all-notes-off end it
            // whatever the harmony has become meanwhile.
            if (e.harmonyCopy && e.event.kind != ZeMIDINoteEvent::kAftertouch)
                m_notes.ProcessNotePerformCore(e.event, false);
            DispatchNoteEvent(e.event, e.pitchOffset);
            ++dispatched;
        }
        // The loop ends when the queue is empty; the events dispatched leave it at once.
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(dispatched));
        for (QueuedEvent& e : m_queue)
            e.event.offset -= static_cast<uint32_t>(std::min<int64_t>(l, e.event.offset));
        if (m_generator != nullptr)
            m_generator->OnBlockStart(l);
        m_modulators.ProcessGlobal(l);
        {
            // Every voice ramps a moving parameter from the sub-block's start; the start moves on
            // once, after the last voice.
            ZeVoiceRampHold::Scope voices(m_voiceRamps);
            RenderVoices(l);
        }
        m_voiceRamps.Release();
        for (float*& p : m_mixOutputs)
            if (p != nullptr)
                p += l;
        // Each sub-block's sources see the song position of its own start.
        if (time.beatPosition >= 0.0 && time.tempo > 0.0 && time.sampleRate > 0.0)
            time.beatPosition += l * time.tempo / 60.0 / time.sampleRate;
        n -= l;
        done += l;
    }
    for (float*& p : m_mixOutputs)
        p = nullptr;
    ApplyOutputStage(outputs, done);
}

void ZeSynthesizer::RenderVoices(int32_t l) noexcept
{
    // The list, the voices' flags below and the voice records change seldom from block to block:
    // what is unchanged is not written again, so the copies that the workers' caches hold stay
    // valid.
    int32_t count = 0;
    for (ZeSynthesizerVoice* v = m_activeHead; v != nullptr; v = v->next, ++count)
        if (m_rendering[count] != v)
            m_rendering[count] = v;
    if (count == 0)
        return;
    // The first voice rendered becomes the reference voice when there is none; it reports the
    // sources' values for display. Decided here, before any worker runs.
    if (m_referenceVoice == nullptr)
        m_referenceVoice = m_rendering[0];
    for (int32_t i = 0; i < count; ++i)
    {
        ZeSynthesizerVoice& v = *m_rendering[i];
        const bool reference = &v == m_referenceVoice;
        if (v.referenceVoice != reference)
            v.referenceVoice = reference;
        if (v.reporting != reference)
            v.reporting = reference;
        if (v.renderOrder != i)
            v.renderOrder = i;
    }
    m_mixCount = count;
    m_renderLength = l;
    // The batches depend on the voice count alone (see kMixBatches).
    m_batchSize = (count + kMixBatches - 1) / kMixBatches;
    m_batchCount = (count + m_batchSize - 1) / m_batchSize;
    // One renderer per worker (at most one less than the batches: the audio thread renders too).
    const int32_t helpers =
        std::min({m_poolWorkers, m_batchCount - 1, static_cast<int32_t>(m_tasks.size()), kMaxRenderers - 1});
    bool threaded = m_multiThreaded && m_pool != nullptr && helpers > 0;
    if (threaded)
    {
        for (int32_t b = 0; b < m_batchCount; ++b)
            m_rendered[b].value.store(0, std::memory_order_relaxed);
        m_renderers = helpers + 1;
        for (int32_t r = 0; r < m_renderers; ++r)
        {
            const auto begin = static_cast<uint32_t>(r * m_batchCount / m_renderers);
            const auto end = static_cast<uint32_t>((r + 1) * m_batchCount / m_renderers);
            m_shares[r].value.store(end << 16 | begin, std::memory_order_release);
        }
        ZeTask* tasks[kVoiceCount];
        for (int32_t i = 0; i < helpers; ++i)
            tasks[i] = m_tasks[static_cast<size_t>(i)].get();
        // The pool's lock is only tried here: a busy pool renders this block on the audio thread.
        if (!m_pool->TryAddTasks(tasks, helpers, 2))
        {
            ++m_poolFallbacks;
            threaded = false;
        }
    }
    if (!threaded)
    {
        for (int32_t b = 0; b < m_batchCount; ++b)
        {
            RenderBatchVoices(b, false, true);
            MixBatch(b, l);
        }
        return;
    }
    // The audio thread renders beside the workers and alone ends the voices' blocks and mixes the
    // batches' partials, in batch order as each batch is ready: no lock is taken, and the sum is
    // the single-threaded one bit for bit.
    int32_t mixed = 0;
    auto mixReady = [&]
    {
        while (mixed < m_batchCount && m_rendered[mixed].value.load(std::memory_order_acquire) != 0)
        {
            // Only a batch with a voice that ended or glided has voices to settle.
            if ((m_rendered[mixed].value.load(std::memory_order_relaxed) & kSettleBatch) != 0)
            {
                const int32_t end = std::min(count, (mixed + 1) * m_batchSize);
                for (int32_t i = mixed * m_batchSize; i < end; ++i)
                    SettleVoice(*m_rendering[i]);
            }
            MixBatch(mixed, l);
            ++mixed;
        }
    };
    for (;;)
    {
        mixReady();
        if (!RenderBatch(0, false))
            break;
    }
    // Every voice is claimed: a renderer no worker has taken yet has nothing left to do.
    for (int32_t i = 0; i < helpers; ++i)
    {
        RenderTask& task = *m_tasks[static_cast<size_t>(i)];
        if (m_pool->TryTakeBack(&task))
            task.SetState(ZeTask::kIdle);
    }
    // The workers' last batches are at most one batch away.
    while (mixed < m_batchCount)
    {
        mixReady();
#if defined(__x86_64__) || defined(__i386__)
        if (mixed < m_batchCount)
            __builtin_ia32_pause();
#endif
    }
    for (int32_t i = 0; i < helpers; ++i)
        m_tasks[static_cast<size_t>(i)]->Wait(true);
}

bool ZeSynthesizer::RenderBatch(int32_t home, bool inTask) noexcept
{
    const int32_t b = ClaimBatch(home);
    if (b < 0)
        return false;
    const bool settle = RenderBatchVoices(b, inTask, false);
    m_rendered[b].value.store(settle ? 1 | kSettleBatch : 1, std::memory_order_release);
    return true;
}

bool ZeSynthesizer::RenderBatchVoices(int32_t b, bool inTask, bool settle) noexcept
{
    bool unsettled = false;
    const int32_t l = m_renderLength;
    const int32_t begin = b * m_batchSize;
    const int32_t end = std::min(m_mixCount, begin + m_batchSize);
    // With modulation to gather, every voice of the batch starts its block first, then each named
    // parameter's modulation is worked out for them all in one call, then the voices render.
    const bool gathering = m_gatherModulation && m_gatherCount > 0 && m_gatherSettled;
    if (gathering)
    {
        for (int32_t i = begin; i < end; ++i)
            StartVoiceBlock(*m_rendering[i], l);
        GatherVoiceModulations(begin, end, l);
    }
    for (int32_t i = begin; i < end; ++i)
    {
        ZeSynthesizerVoice& v = *m_rendering[i];
        if (gathering)
        {
            FinishVoiceBlock(v, l, inTask);
            v.SetGatheredModulations(nullptr, 0);
        }
        else
            RenderVoice(v, l, inTask);
        // The same additions on every thread, voice after voice in list order: the first voice
        // of the batch sets its partial.
        const float* gain = v.Gain();
        for (int32_t k = 0; k < m_mixBuses * ZeSynthesizerVoice::kMaxChannels; ++k)
        {
            if (m_mixOutputs[k] == nullptr)
                continue;
            const float* in = v.Channel(k / ZeSynthesizerVoice::kMaxChannels, k % ZeSynthesizerVoice::kMaxChannels);
            float* partial = BatchPartial(b, k);
            if (i == begin)
                for (int32_t s = 0; s < l; ++s)
                    partial[s] = in[s] * gain[s];
            else
                for (int32_t s = 0; s < l; ++s)
                    partial[s] += in[s] * gain[s];
        }
        if (settle)
            SettleVoice(v);
        else
            unsettled = unsettled || v.finished || v.glided;
    }
    return unsettled;
}

void ZeSynthesizer::MixBatch(int32_t b, int32_t l) noexcept
{
    for (int32_t k = 0; k < m_mixBuses * ZeSynthesizerVoice::kMaxChannels; ++k)
        if (float* out = m_mixOutputs[k])
        {
            const float* partial = BatchPartial(b, k);
            for (int32_t s = 0; s < l; ++s)
                out[s] += partial[s];
        }
}

int32_t ZeSynthesizer::ClaimBatch(int32_t home) noexcept
{
    for (int32_t k = 0; k < m_renderers; ++k)
    {
        std::atomic<uint32_t>& share = m_shares[(home + k) % m_renderers].value;
        uint32_t range = share.load(std::memory_order_acquire);
        for (;;)
        {
            const uint32_t next = range & 0xFFFFu;
            const uint32_t end = range >> 16;
            if (next >= end)
                break;
            // The own share from the front, another's from the back, where its owner comes last.
            const uint32_t claimed = k == 0 ? next : end - 1;
            const uint32_t rest = k == 0 ? end << 16 | (next + 1) : (end - 1) << 16 | next;
            if (share.compare_exchange_weak(range, rest, std::memory_order_acq_rel, std::memory_order_acquire))
                return static_cast<int32_t>(claimed);
        }
    }
    return -1;
}

int32_t ZeSynthesizer::HomeOf(const ZeThreadPool::Worker* worker) noexcept
{
    for (int32_t i = 1; i < kMaxRenderers; ++i)
    {
        const ZeThreadPool::Worker* seen = m_homes[i].load(std::memory_order_acquire);
        if (seen == nullptr && m_homes[i].compare_exchange_strong(seen, worker, std::memory_order_acq_rel))
            return i;
        if (seen == worker)
            return i;
    }
    // More workers than slots: the last ones help from a shared slot.
    return 1;
}

void ZeSynthesizer::ClaimAndRender(const ZeThreadPool::Worker* worker) noexcept
{
    ZeVoiceRampHold::Scope voices(m_voiceRamps);
    const int32_t slot = HomeOf(worker);
    const int32_t home = 1 + (slot - 1) % (m_renderers - 1);
    while (RenderBatch(home, true))
    {
    }
}

void ZeSynthesizer::RenderVoice(ZeSynthesizerVoice& v, int32_t l, bool inTask) noexcept
{
    StartVoiceBlock(v, l);
    FinishVoiceBlock(v, l, inTask);
}

int32_t ZeSynthesizer::GatherVoiceModulations(int32_t begin, int32_t end, int32_t l) noexcept
{
    // Analog drift hands out its entries in the order the voice asks for them: with it on, every
    // block stays with the voice's own ask.
    const ZeAnalogDriftSettings& drift = m_modulators.GetDriftSettings();
    if ((drift.enabled && !drift.suspended) || m_generator == nullptr || l <= 0 || l > ZeSynthesizerVoice::kMaxBlock)
        return 0;
    // Only the voices the generator will render ask for their blocks.
    constexpr int32_t kRun = kVoiceCount;
    ZeSynthesizerVoice* voices[kRun];
    const ZeVoiceContext* contexts[kRun];
    float* outs[kRun];
    int32_t count = 0;
    for (int32_t i = begin; i < end && count < kRun; ++i)
        if (m_rendering[i]->generatorVoice != nullptr && m_rendering[i]->gatheredRoom >= m_gatherCount)
            voices[count++] = m_rendering[i];
    if (count == 0)
        return 0;
    const ZeParameterModulation* gathered[ZeSynthesizerVoice::kMaxGatheredParameters];
    int32_t parameters = 0;
    for (int32_t p = 0; p < m_gatherCount; ++p)
    {
        ZeParameter* parameter = m_gatherParameters[static_cast<size_t>(p)];
        ZeParameterModulation* modulation = parameter != nullptr ? parameter->GetModulation() : nullptr;
        // A modulation that is not active is never asked for; any other than the common one is
        // left to the voice's own ask.
        if (modulation == nullptr || !modulation->IsActive() || !modulation->CanBeGatheredAhead(l))
            continue;
        for (int32_t v = 0; v < count; ++v)
        {
            contexts[v] = &voices[v]->context;
            outs[v] = voices[v]->Gathered(parameters);
        }
        modulation->ComputeModulationBuffers(contexts, outs, count, l);
        gathered[parameters++] = modulation;
    }
    if (parameters == 0)
        return 0;
    // Handed over only now: a source rendered for a later parameter may ask for an earlier one's
    // modulation, and that ask is computed as it always was.
    for (int32_t v = 0; v < count; ++v)
    {
        ZeSynthesizerVoice& voice = *voices[v];
        for (int32_t p = 0; p < parameters; ++p)
            voice.gatheredEntries[p] = ZeGatheredModulation{gathered[p], voice.Gathered(p), l, false};
        voice.SetGatheredModulations(voice.gatheredEntries, parameters);
    }
    m_gatheredCount.fetch_add(parameters, std::memory_order_relaxed);
    return parameters;
}

void ZeSynthesizer::StartVoiceBlock(ZeSynthesizerVoice& v, int32_t l) noexcept
{
    v.finished = false;
    v.glided = false;
    for (int32_t b = 0; b < m_mixBuses; ++b)
        for (int32_t c = 0; c < m_mixChannels; ++c)
        {
            float* p = v.Channel(b, c);
            std::fill(p, p + l, 0.0f);
        }
    m_modulators.ProcessVoice(v, l);
    v.glideBuffer = nullptr;
    if (v.gliding)
    {
        AdvanceGlide(v, l);
        v.glided = true;
    }
    VoicePitchFactor(v);
}

void ZeSynthesizer::FinishVoiceBlock(ZeSynthesizerVoice& v, int32_t l, bool inTask) noexcept
{
    float* buffers[ZeSynthesizerVoice::kMaxBuses * ZeSynthesizerVoice::kMaxChannels] = {};
    for (int32_t b = 0; b < m_mixBuses; ++b)
        for (int32_t c = 0; c < m_mixChannels; ++c)
            buffers[b * m_mixChannels + c] = v.Channel(b, c);
    const int32_t state =
        m_generator != nullptr && v.generatorVoice != nullptr
            ? m_generator->RenderVoice(v, v.generatorVoice.get(), buffers, m_mixBuses, m_mixChannels, l, inTask)
            : ZeSynthesizerGenerator::kVoiceFinished;
    if (state == ZeSynthesizerGenerator::kVoiceFinished)
    {
        v.finished = true;
        std::fill(v.Gain(), v.Gain() + l, 0.0f);
        return;
    }
    float* gain = v.Gain();
    const float* envelope =
        m_globalEnvelopeIndex >= 0 ? m_modulators.GetBuffer(&v, nullptr, m_globalEnvelopeIndex, l) : nullptr;
    const int32_t use = globalADSRUse.GetIndex();
    if (envelope == nullptr || use == 0)
        std::fill(gain, gain + l, 1.0f);
    else if (use == 2)
        for (int32_t i = 0; i < l; ++i)
            gain[i] = envelope[i] * envelope[i];
    else
        std::copy(envelope, envelope + l, gain);
    if (v.fading)
    {
        int32_t i = 0;
        for (; i < l && v.fadePosition < 1.0; ++i)
        {
            gain[i] *= static_cast<float>(v.fadeStart + v.fadePosition * v.fadeDelta);
            v.fadePosition += v.fadeStep;
        }
        if (v.fadePosition >= 1.0)
            v.fading = false;
        for (; i < l; ++i)
            gain[i] *= static_cast<float>(v.volume);
    }
    else if (std::fabs(v.volume - 1.0) >= 1e-10)
        for (int32_t i = 0; i < l; ++i)
            gain[i] *= static_cast<float>(v.volume);
    if (std::fabs(v.panorama) >= 1e-10 && m_mixChannels == 2)
    {
        const float left = std::min(1.0f, 1.0f - v.panorama);
        const float right = std::min(1.0f, 1.0f + v.panorama);
        for (int32_t b = 0; b < m_mixBuses; ++b)
        {
            float* pl = v.Channel(b, 0);
            float* pr = v.Channel(b, 1);
            for (int32_t i = 0; i < l; ++i)
            {
                pl[i] *= left;
                pr[i] *= right;
            }
        }
    }
    v.glideBuffer = nullptr;
    if (v.beingKilled && !v.fading)
    {
        v.finished = true;
        return;
    }
    const double silentTime = stopWhenSilent.GetValue();
    if (silentTime < 1e-5)
    {
        v.finished = m_globalEnvelopeIndex >= 0 && m_globalEnvelope.IsFinished(v.GetSourceState(m_globalEnvelopeIndex));
        return;
    }
    float peak = 0.0f;
    for (int32_t b = 0; b < m_mixBuses; ++b)
        for (int32_t c = 0; c < m_mixChannels; ++c)
        {
            const float* p = v.Channel(b, c);
            for (int32_t i = 0; i < l; ++i)
                peak = std::max(peak, std::fabs(p[i]));
        }
    if (peak >= 1e-6f)
        return;
    v.silentSamples += l;
    v.finished = v.silentSamples >= static_cast<int32_t>(std::lround(silentTime * GetProcessingSampleRate()));
}

void ZeSynthesizer::SettleVoice(ZeSynthesizerVoice& v) noexcept
{
    if (v.glided)
        m_lastGlideLogFrequency = v.glideLogFrequency;
    if (v.finished)
    {
        v.finished = false;
        StopVoice(v, false);
        if (v.generatorVoice == nullptr || m_generator == nullptr)
            ClearVoiceForStart(v);
    }
}

double ZeSynthesizer::SourceClockSeconds(const ZeAudioTimeInfo& host, double hostSampleRate,
                                         double systemSeconds) noexcept
{
    // A stopped transport holds its position still, and the time sources would see no time pass
    // between notes played live: they follow the host only while it plays. The position counts
    // the host's samples, whatever the plug-in's oversampling.
    if ((host.flags & ZeAudioTimeInfo::kPlaying) != 0 && hostSampleRate > 0.0)
        return host.samplePosition / hostSampleRate;
    return systemSeconds;
}
