// ZeMIDIProcessorBase: note tables, pedals, controllers, MPE zones and delivery to listeners.
#include "audio/midi/ZeMIDIProcessorBase.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeException.h"
#include "core/threads/ZeLock.h"

#include <algorithm>
#include <cmath>

// ---- filter and senders --------------------------------------------------------------------------

bool ZeMIDIFilter::AcceptNote(const ZeMIDINoteEvent&)
{
    return true;
}
bool ZeMIDIFilter::AcceptController(uint32_t, double, uint8_t, uint8_t, double)
{
    return true;
}
bool ZeMIDIFilter::AcceptSustain(uint32_t, double, uint8_t, bool, double)
{
    return true;
}
bool ZeMIDIFilter::AcceptSostenuto(uint32_t, double, uint8_t, bool, double)
{
    return true;
}
bool ZeMIDIFilter::AcceptMonoMode(uint32_t, double, uint8_t)
{
    return true;
}
bool ZeMIDIFilter::AcceptAftertouch(const ZeMIDINoteEvent&)
{
    return true;
}
bool ZeMIDIFilter::AcceptProgramChange(uint32_t, double, uint8_t, uint8_t)
{
    return true;
}
bool ZeMIDIFilter::AcceptVolume(uint32_t, double, uint8_t, double)
{
    return true;
}
bool ZeMIDIFilter::AcceptPan(uint32_t, double, uint8_t, double)
{
    return true;
}
bool ZeMIDIFilter::AcceptPitchBend(uint32_t, double, uint8_t, double)
{
    return true;
}

namespace
{
ZeMIDIMessage Message(uint8_t status, uint8_t data1, uint8_t data2)
{
    ZeMIDIMessage m;
    m.status = status;
    m.data1 = data1;
    m.data2 = data2;
    m.extra = 1;
    return m;
}

uint8_t ToSevenBits(double value)
{
    const double v = std::round(value * 127.0);
    return static_cast<uint8_t>(std::clamp(v, 0.0, 127.0));
}
} // namespace

void ZeMIDIOutput::SendNoteMessage(uint32_t offset, uint8_t channel, uint8_t note, double velocity, bool on)
{
    const uint8_t status = static_cast<uint8_t>((on ? kMidiNoteOn : kMidiNoteOff) | (channel & 15));
    SendMIDIEvent(offset, Message(status, note, ToSevenBits(velocity)));
}

void ZeMIDIOutput::SendControllerMessage(uint32_t offset, uint8_t channel, uint8_t controller, double value)
{
    SendMIDIEvent(offset,
                  Message(static_cast<uint8_t>(kMidiControlChange | (channel & 15)), controller, ToSevenBits(value)));
}

void ZeMIDIOutput::SendControllerValueMessage(uint32_t offset, uint8_t channel, uint8_t controller, uint8_t rawValue)
{
    SendMIDIEvent(offset, Message(static_cast<uint8_t>(kMidiControlChange | (channel & 15)), controller, rawValue));
}

void ZeMIDIOutput::SendChannelPressureMessage(uint32_t offset, uint8_t channel, double value)
{
    SendMIDIEvent(offset, Message(static_cast<uint8_t>(kMidiChannelPressure | (channel & 15)), ToSevenBits(value), 0));
}

void ZeMIDIOutput::SendPitchBendMessage(uint32_t offset, uint8_t channel, double bend)
{
    const double b = std::clamp(std::round(bend * 8191.5 + 8191.5), 0.0, 16383.0);
    SendPitchBendValueMessage(offset, channel, static_cast<uint16_t>(b));
}

void ZeMIDIOutput::SendPitchBendValueMessage(uint32_t offset, uint8_t channel, uint16_t rawValue)
{
    SendMIDIEvent(offset, Message(static_cast<uint8_t>(kMidiPitchBend | (channel & 15)),
                                  static_cast<uint8_t>(rawValue & 0x7F), static_cast<uint8_t>((rawValue >> 7) & 0x7F)));
}

// ---- lock and delivery ---------------------------------------------------------------------------

ZeMIDIProcessorBase::Hold::Hold(ZeMIDIProcessorBase& processor)
    : m_lock(processor.m_lock)
{
    const bool audioThread = ZeAudioThreadScope::IsActive();
    if (m_lock && !m_lock->Lock(!audioThread, 1, false))
    {
        m_lock = nullptr;
        if (!audioThread)
            throw ZeException(ZeString(), ZeString("Could not acquire lock."));
        m_refused = true;
        return;
    }
    // The calls kept while the lock was busy come before the one that has it now.
    if (audioThread && (processor.m_pendingCount > 0 || processor.m_pendingOverflow) && !processor.m_replaying)
    {
        try
        {
            processor.ReplayDeferred(false);
        }
        catch (...)
        {
            if (m_lock)
                m_lock->Unlock(1);
            throw;
        }
    }
}

ZeMIDIProcessorBase::Hold::~Hold()
{
    if (m_lock)
        m_lock->Unlock(1);
}

ZeMIDIProcessorBase::ZeMIDIProcessorBase()
    : m_pending(std::make_unique<Pending[]>(kDeferredEventRoom))
{
    // The note tables of a channel come into use at its first note, which arrives inside a block:
    // their storage is made here, so that the block only fills it.
    for (int32_t c = 0; c < 16; ++c)
        for (ZeArray<int32_t>* table : {&m_deferred[c], &m_sostenuto[c], &m_held[c]})
            table->Reserve(128);
}
ZeMIDIProcessorBase::~ZeMIDIProcessorBase() = default;

bool ZeMIDIProcessorBase::AcceptsChannel(uint8_t channel) const noexcept
{
    if (!IsEnabled())
        return false;
    int32_t mask = (1 << (channel & 15)) & m_channelMask;
    if (m_lowerZoneMembers > 0 || m_upperZoneMembers > 0)
        mask &= m_mpeMask;
    return mask != 0;
}

template <class Test, class Call> void ZeMIDIProcessorBase::Deliver(uint8_t channel, Test test, Call call)
{
    // Counted loop over the list as it stands: a listener may not change its parent's list.
    for (int32_t i = 0; i < m_listeners.Count(); ++i)
    {
        ZeMIDIProcessorBase* listener = m_listeners[i];
        if (!listener->AcceptsChannel(channel))
            continue;
        if (listener->m_filter && !test(*listener->m_filter, *listener))
            continue;
        call(*listener);
    }
}

void ZeMIDIProcessorBase::RemoveListener(ZeMIDIProcessorBase* listener)
{
    for (int32_t i = m_listeners.Count() - 1; i >= 0; --i)
        if (m_listeners[i] == listener)
            m_listeners.RemoveAt(i, false, false);
}

void ZeMIDIProcessorBase::ForwardNoteEvent(const ZeMIDINoteEvent& event)
{
    for (int32_t i = 0; i < m_listeners.Count(); ++i)
    {
        ZeMIDIProcessorBase* listener = m_listeners[i];
        if (!listener->AcceptsChannel(event.channel) || !listener->AcceptsNote(event.note))
            continue;
        if (listener->m_filter && !listener->m_filter->AcceptNote(event))
            continue;
        // Each listener counts its own copy: the counts it fills are its own.
        ZeMIDINoteEvent copy = event;
        listener->ProcessNoteEvent(copy, true);
    }
}

// ---- calls kept on the audio thread ---------------------------------------------------------------

void ZeMIDIProcessorBase::Defer(const Pending& pending) noexcept
{
    if (m_pendingCount < kDeferredEventRoom)
    {
        m_pending[m_pendingCount++] = pending;
        return;
    }
    // No room left: the call is dropped, and an all-notes-off after the kept ones ends whatever
    // note it may have left hanging.
    m_pendingOverflow = true;
    m_overflowOffset = pending.event.offset;
    m_overflowTime = pending.event.time;
}

void ZeMIDIProcessorBase::DeferCall(PendingCall call, uint32_t offset, double time, uint8_t channel, double value,
                                    uint8_t number, bool flag) noexcept
{
    Pending p;
    p.call = call;
    p.flag = flag;
    p.number = number;
    p.event.offset = offset;
    p.event.time = time;
    p.event.channel = channel;
    p.event.value = value;
    Defer(p);
}

void ZeMIDIProcessorBase::DeferNote(PendingCall call, const ZeMIDINoteEvent& event, bool flag) noexcept
{
    Pending p;
    p.call = call;
    p.flag = flag;
    p.event = event;
    Defer(p);
}

void ZeMIDIProcessorBase::ProcessDeferredMessage(uint32_t, const ZeMIDIMessage&)
{
}

void ZeMIDIProcessorBase::ReplayDeferred(bool atBlockStart)
{
    m_replaying = true;
    int32_t done = 0;
    try
    {
        for (; done < m_pendingCount; ++done)
        {
            Pending p = m_pending[done];
            if (atBlockStart)
                p.event.offset = 0;
            Replay(p);
        }
    }
    catch (...)
    {
        // The failing call is gone, as a failing call is; the later ones stay kept.
        const int32_t rest = m_pendingCount - done - 1;
        for (int32_t i = 0; i < rest; ++i)
            m_pending[i] = m_pending[done + 1 + i];
        m_pendingCount = rest > 0 ? rest : 0;
        m_replaying = false;
        throw;
    }
    m_pendingCount = 0;
    m_replaying = false;
    if (m_pendingOverflow)
    {
        m_pendingOverflow = false;
        ProcessAllNotesOff(atBlockStart ? 0 : m_overflowOffset, m_overflowTime);
    }
}

void ZeMIDIProcessorBase::Replay(Pending& p)
{
    ZeMIDINoteEvent& e = p.event;
    switch (p.call)
    {
    case PendingCall::Reset: Reset(); break;
    case PendingCall::NoteDirect: ProcessNoteDirect(e); break;
    case PendingCall::NoteEvent: ProcessNoteEvent(e, p.flag); break;
    case PendingCall::NotePerformCore: ProcessNotePerformCore(e, p.flag); break;
    case PendingCall::NoteSums: UpdateNoteSums(e.note); break;
    case PendingCall::AllNotesOff: ProcessAllNotesOff(e.offset, e.time); break;
    case PendingCall::SustainPedal: ProcessSustainPedal(e.offset, e.time, e.channel, p.flag, e.value); break;
    case PendingCall::SostenutoPedal: ProcessSostenutoPedal(e.offset, e.time, e.channel, p.flag, e.value); break;
    case PendingCall::ResetAll: ProcessResetAll(); break;
    case PendingCall::MonoMode: ProcessMonoMode(e.offset, e.time, e.channel); break;
    case PendingCall::Aftertouch: ProcessAftertouch(e); break;
    case PendingCall::ProgramChange: ProcessProgramChange(e.offset, e.time, e.channel, p.number); break;
    case PendingCall::Volume: ProcessVolume(e.offset, e.time, e.channel, e.value); break;
    case PendingCall::Pan: ProcessPan(e.offset, e.time, e.channel, e.value); break;
    case PendingCall::PitchBend: ProcessPitchBend(e.offset, e.time, e.channel, e.value); break;
    case PendingCall::Controller: ProcessMIDIController(e.offset, e.time, e.channel, p.number, e.value); break;
    case PendingCall::RegisteredParameter:
        ProcessMIDIRegisteredParameter(e.offset, e.channel, p.parameter, p.parameterValue);
        break;
    case PendingCall::Message: ProcessDeferredMessage(e.offset, p.message); break;
    }
}

void ZeMIDIProcessorBase::ProcessDeferredEvents()
{
    if (!ZeAudioThreadScope::IsActive())
        return;
    if ((m_pendingCount > 0 || m_pendingOverflow) && !m_replaying)
    {
        // Still busy: the calls wait for the next block.
        if (m_lock == nullptr || m_lock->Lock(false, 1, false))
        {
            try
            {
                ReplayDeferred(true);
            }
            catch (...)
            {
                if (m_lock)
                    m_lock->Unlock(1);
                throw;
            }
            if (m_lock)
                m_lock->Unlock(1);
        }
    }
    for (int32_t i = 0; i < m_listeners.Count(); ++i)
        m_listeners[i]->ProcessDeferredEvents();
}

// ---- tables --------------------------------------------------------------------------------------

int32_t ZeMIDIProcessorBase::GetHeldCount(uint8_t channel, uint8_t note) const noexcept
{
    const auto& t = m_held[channel & 15];
    return t.IsEmpty() ? 0 : t[note & 127];
}

int32_t ZeMIDIProcessorBase::GetDeferredCount(uint8_t channel, uint8_t note) const noexcept
{
    const auto& t = m_deferred[channel & 15];
    return t.IsEmpty() ? 0 : t[note & 127];
}

int32_t ZeMIDIProcessorBase::GetSostenutoCount(uint8_t channel, uint8_t note) const noexcept
{
    const auto& t = m_sostenuto[channel & 15];
    return t.IsEmpty() ? 0 : t[note & 127];
}

void ZeMIDIProcessorBase::EnsureChannelTables(uint8_t channel)
{
    for (ZeArray<int32_t>* table : {&m_deferred[channel], &m_sostenuto[channel], &m_held[channel]})
        if (table->Count() != 128)
        {
            table->ClearItems();
            table->AddCopies(128, 0);
        }
}

void ZeMIDIProcessorBase::UpdateNoteSums(uint8_t note)
{
    Hold hold(*this);
    if (!hold.IsTaken())
    {
        ZeMIDINoteEvent e;
        e.note = note;
        return DeferNote(PendingCall::NoteSums, e);
    }
    note &= 127;
    int32_t deferred = 0;
    int32_t held = 0;
    int32_t total = 0;
    for (int32_t c = 0; c < 16; ++c)
    {
        if (!m_held[c].IsEmpty())
        {
            deferred += m_deferred[c][note];
            held += m_held[c][note];
        }
        total += m_channelTotals[c];
    }
    m_deferredSums[note] = deferred;
    m_heldSums[note] = held;
    m_grandTotal = total;
}

void ZeMIDIProcessorBase::ProcessNotePerformCore(ZeMIDINoteEvent& event, bool perform)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferNote(PendingCall::NotePerformCore, event, perform);
    const uint8_t c = event.channel & 15;
    const uint8_t n = event.note & 127;
    EnsureChannelTables(c);
    int32_t& d = m_deferred[c][n];
    const int32_t s = m_sostenuto[c][n];
    int32_t& h = m_held[c][n];
    int32_t& t = m_channelTotals[c];
    bool held = false;
    if (event.kind != ZeMIDINoteEvent::kNoteOff)
    {
        ++h;
        ++t;
    }
    else if (m_sustainDown)
    {
        ++d;
        held = true;
    }
    else if (s >= h)
        held = true; // captured by sostenuto, or no instance down to end
    else if (h > 0)
    {
        --h;
        --t;
    }
    h = std::max(h, 0);
    t = std::max(t, 0);
    event.noteCount = h;
    event.channelCount = t;
    event.held = held;
    if (t < h)
    {
        ProcessResetAll();
        return;
    }
    UpdateNoteSums(n);
    if (perform)
        ProcessNote(event);
}

void ZeMIDIProcessorBase::SendGeneratedNoteOff(uint32_t offset, double time, uint8_t channel, uint8_t note,
                                               int32_t noteCount, int32_t channelCount)
{
    ZeMIDINoteEvent off;
    off.offset = offset;
    off.time = time;
    off.channel = channel;
    off.note = note;
    off.kind = ZeMIDINoteEvent::kNoteOff;
    off.value = 0.0;
    off.noteCount = noteCount;
    off.channelCount = channelCount;
    off.held = false;
    ProcessNoteDirect(off);
}

void ZeMIDIProcessorBase::ReleasePedal(ZeArray<int32_t> (&released)[16], ZeArray<int32_t> (&kept)[16], uint32_t offset,
                                       double time)
{
    // A pedal is one for the whole processor: every channel's instances it held go out, except those
    // the other pedal still holds (the first `kept` instances of a note).
    for (uint8_t c = 0; c < 16; ++c)
    {
        if (m_held[c].IsEmpty())
            continue;
        for (uint8_t n = 0; n < 128; ++n)
        {
            const int32_t count = released[c][n];
            if (count <= 0)
                continue;
            const int32_t first = kept[c][n];
            released[c][n] = 0;
            for (int32_t k = first; k < count; ++k)
            {
                int32_t& h = m_held[c][n];
                int32_t& t = m_channelTotals[c];
                h = std::max(h - 1, 0);
                t = std::max(t - 1, 0);
                UpdateNoteSums(n);
                SendGeneratedNoteOff(offset, time, c, n, h, t);
            }
        }
    }
}

void ZeMIDIProcessorBase::ProcessSustain(uint32_t offset, double time, uint8_t, bool pressed, double)
{
    if (m_sustainEnabled && pressed)
    {
        m_sustainDown = true;
        return;
    }
    m_sustainDown = false;
    ReleasePedal(m_deferred, m_sostenuto, offset, time);
}

void ZeMIDIProcessorBase::ProcessSostenuto(uint32_t offset, double time, uint8_t channel, bool pressed, double)
{
    if (m_sostenutoEnabled && pressed)
    {
        m_sostenutoDown = true;
        const uint8_t c = channel & 15;
        if (!m_held[c].IsEmpty())
            for (int32_t n = 0; n < 128; ++n)
                m_sostenuto[c][n] = m_held[c][n];
        return;
    }
    m_sostenutoDown = false;
    // Keys still down when the pedal goes up end too: their key-up was absorbed while it was down.
    ReleasePedal(m_sostenuto, m_deferred, offset, time);
}

void ZeMIDIProcessorBase::SetMPEZones(int32_t lowerMembers, int32_t upperMembers)
{
    m_lowerZoneMembers = static_cast<int8_t>(lowerMembers);
    m_upperZoneMembers = static_cast<int8_t>(upperMembers);
    int32_t mask = 0;
    if (lowerMembers > 0)
        for (int32_t c = 0; c <= std::min(lowerMembers, 15); ++c)
            mask |= 1 << c;
    if (upperMembers > 0)
        for (int32_t c = 15; c >= std::max(15 - upperMembers, 0); --c)
            mask |= 1 << c;
    m_mpeMask = (lowerMembers <= 0 && upperMembers <= 0) ? -1 : mask;
}

// ---- entry points --------------------------------------------------------------------------------

void ZeMIDIProcessorBase::Reset()
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferCall(PendingCall::Reset, 0, 0.0, 0);
    for (int32_t i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i]->IsEnabled())
            m_listeners[i]->Reset();
    m_sustainDown = false;
    m_sostenutoDown = false;
    for (int32_t c = 0; c < 16; ++c)
    {
        // Emptied, their storage kept for the channel's next note.
        m_deferred[c].ClearItems();
        m_sostenuto[c].ClearItems();
        m_held[c].ClearItems();
        m_channelTotals[c] = 0;
    }
    std::fill(std::begin(m_deferredSums), std::end(m_deferredSums), 0);
    std::fill(std::begin(m_heldSums), std::end(m_heldSums), 0);
    m_grandTotal = 0;
}

void ZeMIDIProcessorBase::ProcessNote(const ZeMIDINoteEvent&)
{
    Hold hold(*this);
}

void ZeMIDIProcessorBase::ProcessNoteDirect(const ZeMIDINoteEvent& event)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferNote(PendingCall::NoteDirect, event);
    ProcessNote(event);
}

void ZeMIDIProcessorBase::ProcessNoteEvent(ZeMIDINoteEvent& event, bool perform)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferNote(PendingCall::NoteEvent, event, perform);
    ForwardNoteEvent(event);
    ProcessNotePerformCore(event, perform);
}

void ZeMIDIProcessorBase::ProcessAllNotesOff(uint32_t offset, double time)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferCall(PendingCall::AllNotesOff, offset, time, 0);
    for (int32_t i = 0; i < m_listeners.Count(); ++i)
        m_listeners[i]->ProcessAllNotesOff(offset, time);
    for (uint8_t c = 0; c < 16; ++c)
    {
        if (m_held[c].IsEmpty())
            continue;
        for (uint8_t n = 0; n < 128; ++n)
        {
            m_deferred[c][n] = 0;
            m_sostenuto[c][n] = 0;
            while (m_held[c][n] > 0)
            {
                if (m_channelTotals[c] < 1)
                {
                    ProcessResetAll();
                    return;
                }
                --m_held[c][n];
                --m_channelTotals[c];
                SendGeneratedNoteOff(offset, time, c, n, m_held[c][n], m_channelTotals[c]);
            }
            UpdateNoteSums(n);
        }
        m_channelTotals[c] = 0;
    }
    Reset();
}

void ZeMIDIProcessorBase::ProcessSustainPedal(uint32_t offset, double time, uint8_t channel, bool pressed, double value)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferCall(PendingCall::SustainPedal, offset, time, channel, value, 0, pressed);
    Deliver(
        channel,
        [&](ZeMIDIFilter& f, ZeMIDIProcessorBase&) { return f.AcceptSustain(offset, time, channel, pressed, value); },
        [&](ZeMIDIProcessorBase& l) { l.ProcessSustainPedal(offset, time, channel, pressed, value); });
    ProcessSustain(offset, time, channel, pressed, value);
}

void ZeMIDIProcessorBase::ProcessSostenutoPedal(uint32_t offset, double time, uint8_t channel, bool pressed,
                                                double value)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferCall(PendingCall::SostenutoPedal, offset, time, channel, value, 0, pressed);
    Deliver(
        channel,
        [&](ZeMIDIFilter& f, ZeMIDIProcessorBase&) { return f.AcceptSostenuto(offset, time, channel, pressed, value); },
        [&](ZeMIDIProcessorBase& l) { l.ProcessSostenutoPedal(offset, time, channel, pressed, value); });
    ProcessSostenuto(offset, time, channel, pressed, value);
}

void ZeMIDIProcessorBase::ProcessResetAll()
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferCall(PendingCall::ResetAll, 0, 0.0, 0);
    for (int32_t i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i]->IsEnabled())
            m_listeners[i]->ProcessResetAll();
    Reset();
}

void ZeMIDIProcessorBase::ProcessMonoMode(uint32_t offset, double time, uint8_t channel)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferCall(PendingCall::MonoMode, offset, time, channel);
    Deliver(
        channel, [&](ZeMIDIFilter& f, ZeMIDIProcessorBase&) { return f.AcceptMonoMode(offset, time, channel); },
        [&](ZeMIDIProcessorBase& l) { l.ProcessMonoMode(offset, time, channel); });
    ProcessAllNotesOff(offset, time);
}

void ZeMIDIProcessorBase::ProcessAftertouch(const ZeMIDINoteEvent& event)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferNote(PendingCall::Aftertouch, event);
    Deliver(
        event.channel, [&](ZeMIDIFilter& f, ZeMIDIProcessorBase&) { return f.AcceptAftertouch(event); },
        [&](ZeMIDIProcessorBase& l) { l.ProcessAftertouch(event); });
}

void ZeMIDIProcessorBase::ProcessProgramChange(uint32_t offset, double time, uint8_t channel, uint8_t program)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferCall(PendingCall::ProgramChange, offset, time, channel, 0.0, program);
    Deliver(
        channel,
        [&](ZeMIDIFilter& f, ZeMIDIProcessorBase&) { return f.AcceptProgramChange(offset, time, channel, program); },
        [&](ZeMIDIProcessorBase& l) { l.ProcessProgramChange(offset, time, channel, program); });
}

void ZeMIDIProcessorBase::ProcessVolume(uint32_t offset, double time, uint8_t channel, double value)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferCall(PendingCall::Volume, offset, time, channel, value);
    m_volume = value;
    Deliver(
        channel, [&](ZeMIDIFilter& f, ZeMIDIProcessorBase&) { return f.AcceptVolume(offset, time, channel, value); },
        [&](ZeMIDIProcessorBase& l) { l.ProcessVolume(offset, time, channel, value); });
}

void ZeMIDIProcessorBase::ProcessPan(uint32_t offset, double time, uint8_t channel, double value)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferCall(PendingCall::Pan, offset, time, channel, value);
    m_pan = value;
    Deliver(
        channel, [&](ZeMIDIFilter& f, ZeMIDIProcessorBase&) { return f.AcceptPan(offset, time, channel, value); },
        [&](ZeMIDIProcessorBase& l) { l.ProcessPan(offset, time, channel, value); });
}

void ZeMIDIProcessorBase::ProcessPitchBend(uint32_t offset, double time, uint8_t channel, double value)
{
    Hold hold(*this);
    if (!hold.IsTaken())
        return DeferCall(PendingCall::PitchBend, offset, time, channel, value);
    m_pitchBend = value;
    Deliver(
        channel, [&](ZeMIDIFilter& f, ZeMIDIProcessorBase&) { return f.AcceptPitchBend(offset, time, channel, value); },
        [&](ZeMIDIProcessorBase& l) { l.ProcessPitchBend(offset, time, channel, value); });
}

bool ZeMIDIProcessorBase::ProcessMIDIController(uint32_t offset, double time, uint8_t channel, uint8_t controller,
                                                double value)
{
    Hold hold(*this);
    if (!hold.IsTaken())
    {
        // Taken for later: it runs when the lock is free.
        DeferCall(PendingCall::Controller, offset, time, channel, value, controller);
        return true;
    }
    bool handled = false;
    Deliver(
        channel,
        [&](ZeMIDIFilter& f, ZeMIDIProcessorBase&)
        { return f.AcceptController(offset, time, channel, controller, value); },
        [&](ZeMIDIProcessorBase& l)
        {
            if (l.ProcessMIDIController(offset, time, channel, controller, value))
                handled = true;
        });
    switch (controller)
    {
    case 7: ProcessVolume(offset, time, channel, value); return true;
    case 10: ProcessPan(offset, time, channel, std::clamp(2.0 * value - 1.0, -1.0, 1.0)); return true;
    case 64: ProcessSustainPedal(offset, time, channel, value >= m_pedalThreshold, value); return true;
    case 66: ProcessSostenutoPedal(offset, time, channel, value >= m_pedalThreshold, value); return true;
    case 123: ProcessAllNotesOff(offset, time); return true;
    case 126: ProcessMonoMode(offset, time, channel); return true;
    default: return handled;
    }
}

bool ZeMIDIProcessorBase::ProcessMIDIRegisteredParameter(uint32_t offset, uint8_t channel, uint16_t parameter,
                                                         uint16_t value)
{
    Hold hold(*this);
    if (!hold.IsTaken())
    {
        Pending p;
        p.call = PendingCall::RegisteredParameter;
        p.event.offset = offset;
        p.event.channel = channel;
        p.parameter = parameter;
        p.parameterValue = value;
        Defer(p);
        return true;
    }
    if (parameter != 6 || m_mpeConfigurationLocked)
        return false;
    const int32_t members = value >> 7;
    if (channel == 0)
        SetMPEZones(members, 0);
    else if (channel == 15)
        SetMPEZones(0, members);
    else
        SetMPEZones(0, 0);
    return true;
}
