// ZeMIDIControllerSet: the plug-in's MIDI handling for its controllers and note controllers, the
// audio thread's hand-over to the GUI thread, the lists' store, host parameters and assignment.
#include "modulation/midi/ZeMIDIControllerSet.h"

#include "audio/midi/ZeMIDIProcessor.h"
#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeException.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <utility>

/// The plug-in's MIDI processor part: the decoding of ZeMIDIProcessor, with the message operations
/// turned to the set. No note tables or pedals are kept here (the set counts what it needs), so a
/// message never makes the processor grow a table on the audio thread.
class ZeMIDIControllerSet::Decoder final : public ZeMIDIProcessor
{
public:
    explicit Decoder(ZeMIDIControllerSet& set)
        : m_set(set)
    {
    }

    void ProcessNoteEvent(ZeMIDINoteEvent& e, bool) override
    {
        // Any kind other than kNoteOn is handed on as a note-off, so the set sees just two cases.
        m_set.HandleNote(e.channel, e.note, e.kind == ZeMIDINoteEvent::kNoteOn, e.value);
    }
    void ProcessAftertouch(const ZeMIDINoteEvent& e) override { m_set.HandleAftertouch(e.channel, e.value); }
    void ProcessPitchBend(uint32_t, double, uint8_t channel, double value) override
    {
        m_set.HandlePitchBend(channel, value);
    }
    bool ProcessMIDIController(uint32_t, double, uint8_t channel, uint8_t controller, double value) override
    {
        // The controller byte is read signed: a follow-up of a special source (its id above 127)
        // matches no source.
        m_set.HandleController(channel, static_cast<int8_t>(controller), value);
        return true;
    }
    bool ProcessMIDIRegisteredParameter(uint32_t offset, uint8_t channel, uint16_t parameter, uint16_t value) override
    {
        // The base class decodes the message first, because HandleRegisteredParameter reads the
        // zone member counts back from this decoder. Registered parameter 6 is the MPE
        // configuration message of the MIDI standard; other parameters leave the plug-in's MPE
        // options alone.
        const bool taken = ZeMIDIProcessor::ProcessMIDIRegisteredParameter(offset, channel, parameter, value);
        if (taken && parameter == 6)
            m_set.HandleRegisteredParameter();
        return true;
    }
    void ProcessSustainPedal(uint32_t, double, uint8_t, bool, double) override {}
    void ProcessSostenutoPedal(uint32_t, double, uint8_t, bool, double) override {}
    void ProcessAllNotesOff(uint32_t, double) override {}
    void ProcessMonoMode(uint32_t, double, uint8_t) override {}

private:
    // The set owns this decoder through m_decoder, so the reference lives as long as the decoder
    // needs it.
    ZeMIDIControllerSet& m_set;
};

// The decoder is given a set that is still being constructed; its constructor only stores the
// reference and calls nothing on it.
ZeMIDIControllerSet::ZeMIDIControllerSet(ZeAudioPlugin* plugin)
    : m_plugin(plugin)
    , m_decoder(std::make_unique<Decoder>(*this))
    , m_reportSlots(std::make_unique<ReportSlot[]>(kReportSlots))
{
}

// Defaulted here and not in the header because destroying the unique_ptr needs the complete
// Decoder type, which only this file defines.
ZeMIDIControllerSet::~ZeMIDIControllerSet() = default;

// Adds to what is already there, so it may be called more than once. Each controller is its own
// heap object: when the vector grows only the pointers move, and the raw ZeMIDIController pointers
// kept in the mappings and by the parameter registration stay valid.
void ZeMIDIControllerSet::Append(int32_t controllers, int32_t noteControllers)
{
    for (int32_t i = 0; i < controllers; ++i)
    {
        // The count before the push is the new item's index, so numbering goes on across calls:
        // with 8 present, two more get 8 and 9.
        auto controller = std::make_unique<ZeMIDIController>(m_plugin, GetControllerCount());
        // A host parameter applied (on any thread) makes the handed-over settings old.
        for (ZeParameter* p :
             {static_cast<ZeParameter*>(&controller->Enabled), static_cast<ZeParameter*>(&controller->Invert),
              static_cast<ZeParameter*>(&controller->Value), static_cast<ZeParameter*>(&controller->MaxValue),
              static_cast<ZeParameter*>(&controller->Range), static_cast<ZeParameter*>(&controller->Controller)})
            p->OnValueApplied.AddHandler(&m_parameterReceiver, [this](ZeParameterEventArgs&)
                                         { m_mappingsStale.store(true, std::memory_order_release); });
        m_controllers.push_back(std::move(controller));
    }
    for (int32_t i = 0; i < noteControllers; ++i)
        m_noteControllers.push_back(std::make_unique<ZeMIDINoteController>(m_plugin, GetNoteControllerCount()));
    // Until this copy is published its size differs from m_controllers, and VisitControllers reads
    // the controllers themselves.
    RefreshMappings();
}

// Copies the settings of all controllers and hands them to the MIDI handling in one piece. Call it
// after editing plain fields such as Channel or Toggle: only the six parameters hooked in Append
// mark the copy old by themselves. ProcessIdle calls it too, so a forgotten call delays an edit
// until then.
bool ZeMIDIControllerSet::RefreshMappings()
{
    // Keeps two refreshing threads from filling m_mappingScratch together. VisitControllers never
    // takes this lock, so the audio thread does not wait for it.
    std::lock_guard<std::mutex> guard(m_publishLock);
    // Cleared first: a host parameter applied while the copy is made marks it old again.
    m_mappingsStale.store(false, std::memory_order_release);
    m_mappingScratch.resize(m_controllers.size());
    for (size_t i = 0; i < m_controllers.size(); ++i)
        m_mappingScratch[i] = ZeMIDIControllerMapping::From(*m_controllers[i]);
    return m_mappings.Publish(m_mappingScratch);
}

// Has to run before MIDI is processed: ApplyMIDIController schedules a trigger's follow-up only
// while the queue is below its capacity, so a queue with no reserved room would get none.
void ZeMIDIControllerSet::Prepare()
{
    // A trigger's follow-up goes into the plug-in's queue on the audio thread, only while it has room.
    std::vector<ZeMIDIQueueEntry>& queue = m_plugin->GetBlockMIDIQueue();
    queue.reserve(std::max<size_t>(queue.capacity(), 256));
    // 48000 stands in while the plug-in has no processing rate yet (zero or negative).
    m_decoder->SetSampleRate(m_plugin->GetProcessingSampleRate() > 0.0 ? m_plugin->GetProcessingSampleRate() : 48000.0);
}

// ---- the audio thread ----

void ZeMIDIControllerSet::ProcessMIDIMessage(const uint8_t* message) noexcept
{
    try
    {
        // Three bytes are read whatever the kind of message, so the caller must pass at least
        // three, even for a two-byte message.
        m_decoder->ProcessMIDIBytes(0, message[0], message[1], message[2]);
    }
    catch (...)
    {
        // A failing handler drops the message; the next one comes through (a busy lock only defers it).
    }
}

// Works in two halves: the parameter takes the value now, on the calling thread, and a report is
// left for ProcessIdle. An index without a record is dropped at the start, which is where the -1
// of an unresolved target should end; the cast to size_t further down relies on that.
void ZeMIDIControllerSet::SetTarget(int32_t index, double value, TargetChange change) noexcept
{
    if (m_plugin->GetRecord(index) == nullptr)
        return;
    try
    {
        // An interpolated change becomes a timed event of the block, which holds the process lock
        // already; otherwise the parameter takes the value at once (a parameter that ramps its
        // processing value still glides to it over the block).
        if (change == TargetChange::Interpolated)
            m_plugin->SetParameterInterpolatedInBlock(index, value);
        else
            m_plugin->SetParameterValue(index, value);
    }
    catch (...)
    {
        // A change that failed is not reported, so the GUI thread never announces a value the
        // parameter did not take.
        return;
    }
    // The host and the undo history hear of it from the GUI thread.
    if (index >= kReportSlots)
    {
        // Indices beyond the slot table carry their value in the ring entry itself, so each change
        // takes an entry of its own. If the ring is full the parameter keeps its new value and
        // only the report is lost.
        PushReport(Change{index, value, false});
        return;
    }
    // One slot per parameter merges fast changes: if 0.2, 0.5 and 0.7 arrive before the next
    // ProcessIdle, the first queues an entry, the others only overwrite the slot, and the GUI
    // thread reads 0.7 once.
    ReportSlot& slot = m_reportSlots[static_cast<size_t>(index)];
    slot.value.store(value, std::memory_order_relaxed);
    // A report that still waits takes the new value with it (the exchange publishes the value to
    // the GUI thread's exchange); else a new one is queued.
    if (slot.pending.exchange(true, std::memory_order_acq_rel))
        return;
    // With the ring full nothing was queued, so the mark must come off again. Left set, it would
    // make every later change of this parameter return above, and the parameter would never be
    // reported again.
    if (!PushReport(Change{index, 0.0, true}))
        slot.pending.store(false, std::memory_order_relaxed);
}

// A ring for one writer, the MIDI handling, and one reader, ProcessIdle. Each side advances only
// its own counter.
bool ZeMIDIControllerSet::PushReport(const Change& change) noexcept
{
    const uint32_t write = m_ringWrite.load(std::memory_order_relaxed);
    // The counters run freely and wrap; the unsigned difference is still the number of waiting
    // entries. With write at 2 and read at 4294967295 it gives 3. For the slots to stay in
    // sequence over the wrap, kRingSize has to divide 2^32.
    if (write - m_ringRead.load(std::memory_order_acquire) >= kRingSize)
        return false;
    m_ring[write % kRingSize] = change;
    // Stored after the entry is written, with release order: the reader's acquire load of
    // m_ringWrite then sees the complete entry.
    m_ringWrite.store(write + 1, std::memory_order_release);
    return true;
}

void ZeMIDIControllerSet::ApplyMIDIController(ZeMIDIController& c, double x, int32_t channel, int32_t source) noexcept
{
    ApplyMIDIController(ZeMIDIControllerMapping::From(c), x, channel, source);
}

template <class Visit> void ZeMIDIControllerSet::VisitControllers(const Visit& visit) noexcept
{
    // The handed-over copy while it is current, else the controllers themselves.
    const std::vector<ZeMIDIControllerMapping>& records = m_mappings.Acquire();
    // The copy is old from the moment a hooked parameter is applied until the next
    // RefreshMappings, and its size is wrong between an Append and its publishing. In both cases a
    // mapping is built on the stack for each controller, which costs more per message but uses the
    // current settings.
    if (!m_mappingsStale.load(std::memory_order_acquire) && records.size() == m_controllers.size())
    {
        for (const ZeMIDIControllerMapping& c : records)
            visit(c);
        return;
    }
    for (const std::unique_ptr<ZeMIDIController>& c : m_controllers)
        visit(ZeMIDIControllerMapping::From(*c));
}

// Toggle is tested before trigger, so a controller with both set acts as a toggle, and trigger
// then only turns off the edge test: each message flips the target, whatever its x. Toggle and
// trigger set the target at once; the interpolated setting counts only for the plain mapping at
// the end.
void ZeMIDIControllerSet::ApplyMIDIController(const ZeMIDIControllerMapping& c, double x, int32_t channel,
                                              int32_t source) noexcept
{
    constexpr double kHigh = 0.5;
    double value = 0.0;
    if (c.toggle)
    {
        if (!c.trigger)
        {
            // Only a rising edge switches.
            const bool high = x >= kHigh;
            // For x running 0.2, 0.7, 0.9, 0.3, 0.6 the target flips at 0.7 and at 0.6. The state
            // is written before the return, so that a low value arms the next edge. It is kept in
            // the controller because c is a copy that gets replaced.
            const bool wasHigh = c.controller->toggleState;
            c.controller->toggleState = high;
            if (wasHigh || !high)
                return;
        }
        const ZeAudioPluginBase::Parameter* record = m_plugin->GetRecord(c.targetIndex);
        const double current =
            record != nullptr && record->parameter != nullptr ? record->parameter->GetNormalisedValue() : 0.0;
        // A toggle goes to the far end of the target's whole range and ignores the controller's
        // Value and MaxValue: a current value of 0.3 goes to 1, one of 0.5 goes to 0. A target
        // that cannot be read counts as 0.
        value = current < kHigh ? 1.0 : 0.0;
        SetTarget(c.targetIndex, value);
        return;
    }
    if (c.trigger)
    {
        if (x >= kHigh)
        {
            value = c.MapValue(1.0);
            // The value-0 message comes back 1024 samples later and takes the target to its minimum.
            const std::vector<ZeMIDIQueueEntry>& queue = m_plugin->GetBlockMIDIQueue();
            // Adding below the capacity does not reallocate the vector on the audio thread. When
            // there is no room the target is still set, without a follow-up.
            if (queue.size() < queue.capacity())
            {
                // The status byte joins the control-change code with the channel in its low four
                // bits, so channel index 2 gives 0xB2. The source is the effective one, so a
                // controller set to a main controller gets its follow-up under the real number. A
                // special source such as 129 is read back by the decoder as -127.
                const uint8_t message[4] = {static_cast<uint8_t>(kMidiControlChange | (channel & 0x0F)),
                                            static_cast<uint8_t>(source), 0, 1};
                m_plugin->ScheduleMIDIEvent(1024, message);
            }
        }
        else
        {
            value = c.MapValue(0.0);
        }
        SetTarget(c.targetIndex, value);
        return;
    }
    SetTarget(c.targetIndex, c.MapValue(x), c.interpolated ? TargetChange::Interpolated : TargetChange::AtOnce);
}

// Serves the control changes, aftertouch and pitch bend; note events go through HandleNote, which
// has a channel rule of its own.
void ZeMIDIControllerSet::DispatchControllerValue(int32_t channel, int32_t source, double x) noexcept
{
    if (!m_plugin->GetMIDIOptions().controllersEnabled)
        return;
    const auto visit = [&](const ZeMIDIControllerMapping& c)
    {
        // Compared by effective source: a controller set to main controller 1 reacts to control
        // change 74 while that table entry holds 74.
        if (!c.enabled || c.GetEffectiveSource(m_plugin->GetMIDIOptions().mainControllerSources) != source)
            return;
        // Controller channels count from 1, with 0 for any; message channels count from 0. In
        // single-channel mode a controller on 0 follows only the channel of the last note-on, or
        // all channels before the first one. After a note on channel 2, a message on channel 3 is
        // ignored by such a controller but taken by one set to channel 4.
        const bool accepted =
            c.channel == channel + 1 || (c.channel == 0 && (!m_plugin->GetMIDIOptions().singleChannel ||
                                                            m_lastNoteOnChannel < 0 || channel == m_lastNoteOnChannel));
        if (accepted)
            ApplyMIDIController(c, x, channel, source);
    };
    VisitControllers(visit);
}

void ZeMIDIControllerSet::ProcessPresetSwitchTrigger(int32_t channel, int32_t source, double x) noexcept
{
    // Messages from another source or channel return before m_presetTriggerLast is touched, so
    // they cannot fake or hide a crossing.
    const ZeMIDIOptions::ControllerSwitch& trigger = m_plugin->GetMIDIOptions().previousNextController;
    if (!m_plugin->HasPresets() || !trigger.enabled || (trigger.channel != 0 && trigger.channel != channel + 1) ||
        trigger.controller != source)
        return;
    // Crossing a third downwards steps back, crossing two thirds upwards steps forward.
    constexpr double kThird = 0.3333333332333333;
    constexpr double kTwoThirds = 0.6666666665666666;
    // Both tests need the value before as well as the new one, so resting beyond a threshold does
    // not repeat the step. From 0.5 to 0.2 steps back, from 0.2 to 0.8 steps forward, and from 0.4
    // to 0.6 does nothing.
    const double p = m_presetTriggerLast;
    int32_t step = 0;
    if (p >= kThird && x < kThird)
        step = -1;
    else if (p < kTwoThirds && x >= kTwoThirds)
        step = 1;
    // Stored even when no step follows, because the next crossing is measured from here.
    m_presetTriggerLast = x;
    if (step == 0)
        return;
    try
    {
        m_plugin->PostPresetStep(step);
    }
    catch (...)
    {
        // A step that cannot be posted is lost; the MIDI handling goes on.
    }
}

bool ZeMIDIControllerSet::SimulatesProgramChange(int32_t channel) const noexcept
{
    const ZeMIDIOptions::ControllerSwitch& simulation = m_plugin->GetMIDIOptions().simulateProgramChange;
    return m_plugin->HasPresets() && simulation.enabled &&
           (simulation.channel == 0 || simulation.channel == channel + 1);
}

void ZeMIDIControllerSet::ProcessProgramChangeTrigger(int32_t channel, int32_t source, double x) noexcept
{
    // Only the latest value waits for ProcessIdle. The clamp also keeps it apart from the negative
    // value that means nothing is waiting.
    if (SimulatesProgramChange(channel) && m_plugin->GetMIDIOptions().simulateProgramChange.controller == source)
        m_programValue.store(std::clamp(x, 0.0, 1.0), std::memory_order_release);
}

void ZeMIDIControllerSet::HandleController(int32_t channel, int32_t number, double x) noexcept
{
    DispatchControllerValue(channel, number, x);
    ProcessPresetSwitchTrigger(channel, number, x);
    ProcessProgramChangeTrigger(channel, number, x);
    // The source goes into the upper 32 bits and the channel, counted from 1, into the lower.
    // Counting from 1 matters: controller 0 on the first channel packs to 1, whereas 0 tells
    // ProcessIdle that nothing happened.
    Announce(m_activity, (static_cast<int64_t>(number) << 32) | (channel + 1));
}

void ZeMIDIControllerSet::HandleAftertouch(int32_t channel, double x) noexcept
{
    DispatchControllerValue(channel, ZeMIDISource::kAftertouch, x);
    ProcessPresetSwitchTrigger(channel, ZeMIDISource::kAftertouch, x);
    Announce(m_activity, (static_cast<int64_t>(ZeMIDISource::kAftertouch) << 32) | (channel + 1));
}

void ZeMIDIControllerSet::HandlePitchBend(int32_t channel, double bend) noexcept
{
    // Kept for later notes: HandleNote passes it to EvaluateNote, so a key struck while the wheel
    // is bent starts from the bent value.
    m_lastPitchBend = bend;
    // Maps the bend from -1..1 to the 0..1 the sources use: -1 gives 0, the centre gives 0.5 and 1
    // gives 1.
    DispatchControllerValue(channel, ZeMIDISource::kPitchBend, bend / 2.0 + 0.5);
    ProcessPresetSwitchTrigger(channel, ZeMIDISource::kPitchBend, bend / 2.0 + 0.5);
    // Only key modes follow the bend, and only while a key is held; they are computed again from
    // the last note taken.
    if (m_plugin->GetMIDIOptions().noteControllersEnabled && m_heldNotes > 0)
        for (const std::unique_ptr<ZeMIDINoteController>& n : m_noteControllers)
        {
            double value = 0.0;
            if (n->Enabled.IsOn() && n->IsKeyMode() && (n->Channel == 0 || n->Channel == channel + 1) &&
                n->ComputeKeyValue(m_lastNote, bend, value))
                SetTarget(n->targetIndex, value, TargetChange::Interpolated);
        }
    Announce(m_activity, (static_cast<int64_t>(ZeMIDISource::kPitchBend) << 32) | (channel + 1));
}

// The result tells whether this event counts for the source. value may be written even when the
// answer is false, as for a note-off with kVelocityOn, so callers must test the result first. Note
// 60 gives 60 / 127, about 0.472.
bool ZeMIDIControllerSet::GetNoteSourceValue(int32_t source, int32_t note, bool on, double velocity,
                                             double& value) noexcept
{
    switch (source)
    {
    case ZeMIDISource::kVelocity: value = velocity; return true;
    case ZeMIDISource::kVelocityOn: value = velocity; return on;
    case ZeMIDISource::kNoteOnOff: value = on ? 1.0 : 0.0; return true;
    case ZeMIDISource::kNoteIndex: value = note / 127.0; return true;
    case ZeMIDISource::kNoteIndexOn: value = note / 127.0; return on;
    default: return false;
    }
}

void ZeMIDIControllerSet::HandleNote(int32_t channel, int32_t note, bool on, double velocity) noexcept
{
    // A note-off leaves the channel as it was. DispatchControllerValue uses it to choose whose
    // control changes count in single-channel mode.
    if (on)
        m_lastNoteOnChannel = channel;
    if (m_plugin->GetMIDIOptions().controllersEnabled)
        VisitControllers(
            [&](const ZeMIDIControllerMapping& c)
            {
                // Channel 0 takes notes from every channel here; the single-channel option is not
                // consulted.
                if (!c.enabled || (c.channel != 0 && c.channel != channel + 1))
                    return;
                const int32_t source = c.GetEffectiveSource(m_plugin->GetMIDIOptions().mainControllerSources);
                double value = 0.0;
                if (GetNoteSourceValue(source, note, on, velocity, value))
                    ApplyMIDIController(c, value, channel, source);
            });
    const ZeMIDIOptions::ControllerSwitch& trigger = m_plugin->GetMIDIOptions().previousNextController;
    if (m_plugin->HasPresets() && trigger.enabled && (trigger.channel == 0 || trigger.channel == channel + 1))
    {
        const int32_t id = trigger.controller;
        // Sources in the first group step on note-on and note-off alike, those in the second on
        // note-on only. The step is always forward, with no threshold as in
        // ProcessPresetSwitchTrigger.
        const bool every =
            id == ZeMIDISource::kVelocity || id == ZeMIDISource::kNoteOnOff || id == ZeMIDISource::kNoteIndex;
        const bool onOnly = id == ZeMIDISource::kVelocityOn || id == ZeMIDISource::kNoteIndexOn;
        if (every || (onOnly && on))
            try
            {
                m_plugin->PostPresetStep(1);
            }
            catch (...)
            {
            }
    }
    // A note source of the simulation takes the note's value (the aftertouch, pitch-bend and
    // control-change ids are never note sources, so GetNoteSourceValue refuses them).
    if (double value = 0.0;
        SimulatesProgramChange(channel) &&
        GetNoteSourceValue(m_plugin->GetMIDIOptions().simulateProgramChange.controller, note, on, velocity, value))
        m_programValue.store(std::clamp(value, 0.0, 1.0), std::memory_order_release);
    Announce(m_activity, (static_cast<int64_t>(ZeMIDISource::kVelocityOn) << 32) | (channel + 1));
    if (m_plugin->GetMIDIOptions().noteControllersEnabled)
    {
        // Counted over all channels. The floor at 0 covers a note-off whose note-on was not
        // counted, for example after Store reset the count with a key down: at -1 the next note-on
        // would only reach 0, and HandlePitchBend would ignore a held key.
        m_heldNotes = std::max(0, m_heldNotes + (on ? 1 : -1));
        for (const std::unique_ptr<ZeMIDINoteController>& n : m_noteControllers)
        {
            if (!n->Enabled.IsOn() || (n->Channel != 0 && n->Channel != channel + 1))
                continue;
            // Read afresh for every note controller, since one before it in the list may just have
            // set the same target.
            const ZeAudioPluginBase::Parameter* record = m_plugin->GetRecord(n->targetIndex);
            const double current =
                record != nullptr && record->parameter != nullptr ? record->parameter->GetNormalisedValue() : 0.0;
            // An invalid target reads as low, so a switch turns it to its high value.
            double value = 0.0;
            // Note controllers glide to their new values, as interpolated controllers do.
            if (n->EvaluateNote(note, on, velocity, m_lastPitchBend, current, m_lastNote, value))
                SetTarget(n->targetIndex, value, TargetChange::Interpolated);
        }
    }
    if (on)
        Announce(m_noteOn, (static_cast<int64_t>(note) << 32) | (channel + 1));
}

// Sets the decoder's zones only; the MPE options of the plug-in are changed by
// HandleRegisteredParameter when a message arrives.
void ZeMIDIControllerSet::SetMPEZones(int32_t lowerMembers, int32_t upperMembers)
{
    m_decoder->SetMPEZones(lowerMembers, upperMembers);
}

int32_t ZeMIDIControllerSet::GetMPEZoneMembers(bool upper) const noexcept
{
    return upper ? m_decoder->GetUpperZoneMembers() : m_decoder->GetLowerZoneMembers();
}

// Copies the decoder's zones into the plug-in's options, which hold a single active zone. The
// lower zone wins: with 7 members in each, zone 0 with 7 channels is active. With no members in
// either, MPE goes off and the channel count returns to 15.
void ZeMIDIControllerSet::HandleRegisteredParameter() noexcept
{
    const int32_t lower = m_decoder->GetLowerZoneMembers();
    const int32_t upper = m_decoder->GetUpperZoneMembers();
    if (lower > 0)
    {
        m_plugin->GetMIDIOptions().enableMPE = true;
        m_plugin->GetMIDIOptions().mpeZoneActive = 0;
        m_plugin->GetMIDIOptions().mpeZoneChannels = lower;
    }
    else if (upper > 0)
    {
        m_plugin->GetMIDIOptions().enableMPE = true;
        m_plugin->GetMIDIOptions().mpeZoneActive = 1;
        m_plugin->GetMIDIOptions().mpeZoneChannels = upper;
    }
    else
    {
        m_plugin->GetMIDIOptions().enableMPE = false;
        m_plugin->GetMIDIOptions().mpeZoneActive = 0;
        m_plugin->GetMIDIOptions().mpeZoneChannels = 15;
    }
}

// ---- the GUI thread ----

void ZeMIDIControllerSet::ProcessIdle()
{
    RefreshMappings();
    // Read once, so the loop ends even while the audio thread keeps adding; later reports wait for
    // the next call.
    const uint32_t write = m_ringWrite.load(std::memory_order_acquire);
    uint32_t read = m_ringRead.load(std::memory_order_relaxed);
    for (; read != write; ++read)
    {
        // Copied out before m_ringRead moves on, because from then on the writer may reuse the
        // entry.
        const Change change = m_ring[read % kRingSize];
        m_ringRead.store(read + 1, std::memory_order_release);
        double value = change.value;
        if (change.fromSlot)
        {
            // Cleared before the value is read: a change made after this reading queues a new report.
            ReportSlot& slot = m_reportSlots[static_cast<size_t>(change.index)];
            // In the other order a change could be lost: 0.5 is read, the audio thread stores 0.7
            // and finds the mark still set, so it queues nothing, and the report ends at 0.5.
            slot.pending.exchange(false, std::memory_order_acq_rel);
            value = slot.value.load(std::memory_order_acquire);
        }
        m_plugin->ChangeParameter(change.index, value);
    }
    // The exchange takes and clears in one step, so an announcement arriving meanwhile stays for
    // the next call.
    if (const int64_t activity = m_activity.exchange(0, std::memory_order_acq_rel); activity != 0)
        OnMIDIActivity.Post(ZeMIDIActivityArgs{m_plugin, activity});
    if (const int64_t note = m_noteOn.exchange(0, std::memory_order_acq_rel); note != 0)
        OnNoteOn.Post(ZeMIDIActivityArgs{m_plugin, note});
    // 0.0 is a valid program value, so emptiness is marked by -1.0 and the test is for zero or
    // more.
    if (const double program = m_programValue.exchange(-1.0, std::memory_order_acq_rel); program >= 0.0)
        m_plugin->ProcessProgramChangeSimulation(program);
}

// Whether a controller is switched on plays no part: a named one that is off still counts.
bool ZeMIDIControllerSet::TargetsParameter(int32_t index) const noexcept
{
    for (const std::unique_ptr<ZeMIDIController>& c : m_controllers)
        if (!c->ParameterName.IsEmpty() && c->targetIndex == index)
            return true;
    for (const std::unique_ptr<ZeMIDINoteController>& n : m_noteControllers)
        if (!n->ParameterName.IsEmpty() && n->targetIndex == index)
            return true;
    return false;
}

// Compares the chosen source itself, not the effective one, so a controller set to a main
// controller is not found by the number its table entry holds. The lock is not recursive: do not
// call this while holding it.
bool ZeMIDIControllerSet::AssignsControllerNumber(int32_t controller)
{
    // The lock that hands the controllers' settings to the MIDI handling: no hand-over reads them
    // meanwhile.
    std::lock_guard<std::mutex> guard(m_publishLock);
    for (const std::unique_ptr<ZeMIDIController>& c : m_controllers)
        if (!c->ParameterName.IsEmpty() && c->Controller.GetIndex() == controller)
            return true;
    return false;
}

// Appends to found without clearing it. The first field tells the lists apart, 0 for controllers
// and 1 for note controllers, and the second is the index there. Pass a name that is not empty,
// since unassigned items carry an empty one.
void ZeMIDIControllerSet::FindLinksNamed(const ZeString& name, std::vector<ZePluginPartLink>& found) const
{
    for (size_t i = 0; i < m_controllers.size(); ++i)
        if (m_controllers[i]->ParameterName.EqualsNoCase(name))
            found.push_back({0, static_cast<int32_t>(i), 0});
    for (size_t i = 0; i < m_noteControllers.size(); ++i)
        if (m_noteControllers[i]->ParameterName.EqualsNoCase(name))
            found.push_back({1, static_cast<int32_t>(i), 0});
}

void ZeMIDIControllerSet::ResolveTargets()
{
    for (const std::unique_ptr<ZeMIDIController>& c : m_controllers)
        c->ResolveTarget();
    for (const std::unique_ptr<ZeMIDINoteController>& n : m_noteControllers)
        n->ResolveTarget();
    // The handed-over copies hold target indices, so they must follow the new ones.
    RefreshMappings();
}

// One routine for both directions, so that names and defaults cannot drift apart between saving
// and loading.
void ZeMIDIControllerSet::Store(ZeStoreContext& context)
{
    const bool saving = context.IsSaving();
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("NoteControllersEnabled"),
                                          m_plugin->GetMIDIOptions().noteControllersEnabled, false);
    // Needs all three: loading, a root flagged by the caller, and the option. Note controllers are
    // not covered and are loaded in any case.
    const bool keepControllers =
        !saving && context.element->GetRootFlag() != 0 && m_plugin->GetMIDIOptions().doNotLoadControllersFromPresets;
    if (keepControllers)
    {
        // A preset leaves the controllers as they are; only their targets are found again.
        for (const std::unique_ptr<ZeMIDIController>& c : m_controllers)
            c->ResolveTarget();
    }
    else
    {
        ZeValueParameter::StoreAttribute_Bool(context, ZeString("ControllersEnabled"),
                                              m_plugin->GetMIDIOptions().controllersEnabled, true);
        if (!m_controllers.empty())
        {
            // Stands in when loading finds no such element, so the same calls run without a null
            // pointer and nothing is added to the document. It is declared before sub because sub
            // refers to it.
            ZeXMLElement empty;
            ZeXMLElement* element = context.element->FindSubItem(ZeString("Controllers"));
            if (element == nullptr)
                element = saving ? context.element->AddSubItem(ZeString("Controllers")) : &empty;
            ZeStoreContext sub = context.Sub(element);
            m_currentPreset.Store(sub);
            std::vector<ZeIndexedStoreItem*> items;
            for (const std::unique_ptr<ZeMIDIController>& c : m_controllers)
                items.push_back(c.get());
            sub.StoreIndexedItems(items.data(), GetControllerCount(), ZeString("Controller"), 0);
            // Both options lie in the branch that a kept load skips, so a preset loaded that way
            // cannot change the option that kept the controllers.
            ZeValueParameter::StoreAttribute_Bool(sub, ZeString("DoNotLoadFromPresets"),
                                                  m_plugin->GetMIDIOptions().doNotLoadControllersFromPresets, false);
            ZeValueParameter::StoreAttribute_Bool(sub, ZeString("SingleChannel"),
                                                  m_plugin->GetMIDIOptions().singleChannel, true);
        }
    }
    if (!m_noteControllers.empty())
    {
        ZeXMLElement empty;
        ZeXMLElement* element = context.element->FindSubItem(ZeString("NoteControllers"));
        if (element == nullptr)
            element = saving ? context.element->AddSubItem(ZeString("NoteControllers")) : &empty;
        ZeStoreContext sub = context.Sub(element);
        std::vector<ZeIndexedStoreItem*> items;
        for (const std::unique_ptr<ZeMIDINoteController>& n : m_noteControllers)
            items.push_back(n.get());
        sub.StoreIndexedItems(items.data(), GetNoteControllerCount(), ZeString("NoteController"), 0);
    }
    if (!saving)
    {
        // Notes held before the load no longer count, and -1 lets controllers on channel 0 hear
        // all channels again until the next note-on.
        m_heldNotes = 0;
        m_lastNoteOnChannel = -1;
        RefreshMappings();
    }
}

void ZeMIDIControllerSet::RegisterParameters()
{
    const int32_t flag =
        m_plugin->GetAutomationCompatibilityV10() && m_plugin->GetParameterLayoutVersion() <= 119999 ? 1 : 0;
    const ZeString controllers("MIDI controllers");
    // With 40 controllers, 32 to 39 get no host parameters but still react to MIDI. The
    // controllers must have been appended before this runs.
    for (int32_t i = 0; i < std::min(32, GetControllerCount()); ++i)
    {
        ZeMIDIController& c = GetController(i);
        for (ZeParameter* p : {static_cast<ZeParameter*>(&c.Enabled), static_cast<ZeParameter*>(&c.Value),
                               static_cast<ZeParameter*>(&c.MaxValue), static_cast<ZeParameter*>(&c.Range),
                               static_cast<ZeParameter*>(&c.Invert)})
            m_plugin->RegisterParameter(p, controllers, 73, flag, true);
        m_plugin->RegisterParameter(&c.Controller, controllers, 121100, 0, true);
    }
    const ZeString notes("MIDI note controllers");
    for (int32_t i = 0; i < std::min(32, GetNoteControllerCount()); ++i)
    {
        ZeMIDINoteController& n = GetNoteController(i);
        for (ZeParameter* p : {static_cast<ZeParameter*>(&n.Enabled), static_cast<ZeParameter*>(&n.Value),
                               static_cast<ZeParameter*>(&n.MaxValue)})
            m_plugin->RegisterParameter(p, notes, 73, flag, true);
        m_plugin->RegisterParameter(&n.Shift, notes, 110000, 0, true);
    }
}

// Returns the index of the controller now linked to the parameter, or -1 when the plug-in has
// none; throws when none is free. A controller that already carries the name is reused with its
// settings untouched, even if it is switched off.
int32_t ZeMIDIControllerSet::AssignParameterToController(const ZeString& name)
{
    if (m_controllers.empty())
        return -1;
    if (!m_plugin->GetMIDIOptions().controllersEnabled)
    {
        // Controllers left on while the handling was off would all start acting at once, so they
        // are switched off first. That also makes every one of them free for the search below,
        // which goes by Enabled and not by the name.
        m_plugin->GetMIDIOptions().controllersEnabled = true;
        for (const std::unique_ptr<ZeMIDIController>& c : m_controllers)
            c->Enabled.SetOn(false);
    }
    int32_t chosen = -1;
    for (int32_t i = 0; i < GetControllerCount() && chosen < 0; ++i)
        if (GetController(i).ParameterName.EqualsNoCase(name))
            chosen = i;
    if (chosen < 0)
    {
        for (int32_t i = 0; i < GetControllerCount() && chosen < 0; ++i)
            if (!GetController(i).Enabled.IsOn())
                chosen = i;
        if (chosen < 0)
            throw ZeException(ZeString("ZeAudioPlugin::AssignParameterToController"),
                              ZeString("Sorry, all controllers are already in use."));
        // The free controller is set up in place, without notifications: the window that opens on
        // it next shows it as it is.
        ZeMIDIController& c = GetController(chosen);
        c.ParameterName = name;
        c.ResolveTarget();
        for (auto [parameter, wanted] : {std::pair{&c.Value, 0.0}, std::pair{&c.MaxValue, 1.0}})
        {
            parameter->SetValue(std::clamp(wanted, parameter->GetMinimum(), parameter->GetMaximum()));
            parameter->Snapshot();
        }
        c.Channel = 0;
        // Source 1 is control change 1, the modulation wheel in the MIDI standard.
        c.Controller.SetIndex(1);
        c.Invert.SetOn(false);
        c.Interpolated = true;
        c.Trigger = false;
        c.Toggle = false;
        c.FullRange = 4;
        c.Enabled.SetOn(true);
    }
    // Channel, Trigger and the other plain fields raise no event, so the new settings are handed
    // over here.
    RefreshMappings();
    m_plugin->EnsureEditor().ShowMIDIEditor(chosen, true, false);
    return chosen;
}

// The first call creates the set and gives it to the plug-in; later calls only append to it.
void ZeMakeMIDIControllers(ZeAudioPlugin& plugin, int32_t controllers, int32_t noteControllers)
{
    ZeMIDIControllerSet* set = plugin.GetMIDIControllerSet();
    if (set == nullptr)
    {
        auto made = std::make_unique<ZeMIDIControllerSet>(&plugin);
        // Taken before std::move empties made.
        set = made.get();
        plugin.AdoptMIDIControllers(set, std::move(made));
    }
    set->Append(controllers, noteControllers);
}
