// ZeMIDIProcessor: raw message decoding; ZeMIDIResetTrigger: its note test and stored settings.
#include "audio/midi/ZeMIDIProcessor.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

// Turns raw three-byte messages into note, aftertouch, controller, program and pitch-bend calls,
// each with its offset and beat time. ProcessMIDIEvent either defers a message whole or tests its
// channel and passes it on by kind. Control changes go to DecodeController, which offers them to
// the registered-parameter decoder first and then joins coarse and fine halves; both steps
// remember earlier bytes, so messages must come in order. The reset trigger filters decoded notes
// by its settings, which it keeps as XML attributes.
ZeMIDIProcessor::ZeMIDIProcessor() = default;

bool ZeMIDIProcessor::ProcessMIDIBytes(uint32_t offset, uint8_t status, uint8_t data1, uint8_t data2)
{
    ZeMIDIMessage m;
    m.status = status;
    m.data1 = data1;
    m.data2 = data2;
    return ProcessMIDIEvent(offset, m);
}

namespace
{
double PressureValue(uint8_t data)
{
    // Data 0 and 1 both give 0, and 127 gives 126/127, so the result stays just below 1.
    const int32_t p = data & 0x7F;
    return p == 0 ? 0.0 : (p - 1) / 127.0;
}
} // namespace

bool ZeMIDIProcessor::ProcessMIDIEvent(uint32_t offset, const ZeMIDIMessage& message)
{
    Hold hold(*this);
    if (!hold.IsTaken())
    {
        // Kept whole, so that the controller decoding sees its bytes in order when it runs.
        Pending p;
        p.call = PendingCall::Message;
        p.event.offset = offset;
        p.message = message;
        Defer(p);
        // The enable and channel tests have not run at this point, so true means only that the
        // message was queued.
        return true;
    }
    const uint8_t channel = message.status & 0x0F;
    // Bit 0 stands for channel 0, so channel 9 needs 0x200 in the mask.
    if (!IsEnabled() || (GetChannelMask() & (1 << channel)) == 0)
        return false;
    if ((GetLowerZoneMembers() > 0 || GetUpperZoneMembers() > 0) && (GetMPEMask() & (1 << channel)) == 0)
        return false;
    // Turns samples into beats: offset 24000 at tempo 120 and 48000 Hz is 24000 x 120 / 60 / 48000
    // = 1 beat after the current position. The sample rate must not be 0.
    const double time = std::fma(static_cast<double>(offset) * m_tempo, (1.0 / 60.0) / m_sampleRate, m_position);
    switch (message.status & kMidiKindMask)
    {
    case kMidiNoteOff:
    case kMidiNoteOn:
    {
        ZeMIDINoteEvent e;
        e.offset = offset;
        e.time = time;
        e.channel = channel;
        e.note = message.data1 & 0x7F;
        // A note-on with velocity 0 counts as a note-off, which files and devices that use running
        // status rely on.
        e.kind = ((message.status & kMidiKindMask) == kMidiNoteOn && message.data2 != 0) ? ZeMIDINoteEvent::kNoteOn
                                                                                         : ZeMIDINoteEvent::kNoteOff;
        e.value = (message.data2 & 0x7F) / 127.0;
        ProcessNoteEvent(e, true);
        return true;
    }
    case kMidiPolyPressure:
    case kMidiChannelPressure:
    {
        const bool channelPressure = (message.status & kMidiKindMask) == kMidiChannelPressure;
        ZeMIDINoteEvent e;
        e.offset = offset;
        e.time = time;
        e.channel = channel;
        // Channel pressure has no note, so a marker takes its place, and its value is in the first
        // data byte instead of the second.
        e.note = channelPressure ? ZeMIDINoteEvent::kChannelPressure : static_cast<uint8_t>(message.data1 & 0x7F);
        e.kind = ZeMIDINoteEvent::kAftertouch;
        e.value = PressureValue(channelPressure ? message.data1 : message.data2);
        ProcessAftertouch(e);
        return true;
    }
    case kMidiControlChange: return DecodeController(offset, time, channel, message.data1, message.data2 & 0x7F);
    case kMidiProgramChange: ProcessProgramChange(offset, time, channel, message.data1); return false;
    case kMidiPitchBend:
        ProcessPitchBend(offset, time, channel, PitchBendFromData(message.data1, message.data2));
        return true;
    default: return false;
    }
}

void ZeMIDIProcessor::ProcessDeferredMessage(uint32_t offset, const ZeMIDIMessage& message)
{
    // The message takes the whole path again, including the channel tests that were left out when
    // it was queued.
    ProcessMIDIEvent(offset, message);
}

bool ZeMIDIProcessor::DecodeController(uint32_t offset, double time, uint8_t channel, uint8_t controller, uint8_t d)
{
    // The decoder sees every controller first. Those it takes as part of a parameter sequence are
    // not reported as ordinary controllers as well.
    switch (m_rpn.Feed(controller, d))
    {
    case ZeRegisteredParameterDecoder::kComplete:
        return ProcessMIDIRegisteredParameter(offset, channel, m_rpn.number, m_rpn.value);
    case ZeRegisteredParameterDecoder::kPending: return true;
    case ZeRegisteredParameterDecoder::kNotRegistered: break;
    }
    double value = 0.0;
    int32_t bankValue = d;
    // Controllers 32 to 63 are the fine halves of 0 to 31. One is joined only to the latest coarse
    // half: controller 1 with 64, then 33 with 0, gives 8192 and the value 8191 / 16382 = 0.5.
    if (controller >= 32 && controller <= 63 && controller == m_lastMSBController + 32)
    {
        const int32_t value14 = (m_lastMSBValue << 7) | d;
        value = std::max(value14 - 1, 0) / 16382.0;
        bankValue = value14;
        controller = static_cast<uint8_t>(controller - 32);
        // No controller equals 255 + 32, so a further fine half without a new coarse one is
        // reported under its own number.
        m_lastMSBController = 255;
    }
    else
    {
        // Taking 1 off puts the centre value 64 at exactly 63 / 126 = 0.5 and 127 at 1; 0 and 1
        // both give 0. The coarse half is reported at once, without waiting for a fine one.
        value = std::max(d - 1, 0) / 126.0;
        if (controller < 32)
        {
            m_lastMSBController = controller;
            m_lastMSBValue = d;
        }
    }
    // Coarse 1 alone stores bank 1; a fine 2 after it stores (1 << 7) | 2 = 130.
    if (controller == 0)
        m_banks[channel] = bankValue;
    return ProcessMIDIController(offset, time, channel, controller, value);
}

// ---- reset trigger -------------------------------------------------------------------------------

ZeMIDIResetTrigger::ZeMIDIResetTrigger()
{
    SetName(ZeString("MIDI reset - (Re)Trigger"));
}

void ZeMIDIResetTrigger::ProcessNote(const ZeMIDINoteEvent& event)
{
    {
        // The hold ends with this block, so OnTrigger below runs without it.
        Hold hold(*this);
    }
    if (!enabled)
        return;
    // Every kind except note-off is judged by the note-on settings. With the "only" options set, a
    // note-on passes while the channel count is at most 1, and a note-off once it is down to 0.
    if (event.kind != ZeMIDINoteEvent::kNoteOff)
    {
        if (!noteOn || (noteOnOnlyFirst && event.channelCount > 1))
            return;
    }
    else if (!noteOff || (noteOffOnlyLast && event.channelCount > 0))
        return;
    if (event.note < minNote || event.note > maxNote)
        return;
    // The setting counts from 1 and the event from 0: setting 10 matches event channel 9. Setting
    // 0 accepts every channel.
    if (channel > 0 && event.channel + 1 != channel)
        return;
    // The small tolerance lets values exactly on a limit pass despite rounding.
    if (minVelocity - 1e-10 > event.value || event.value - 1e-10 > maxVelocity)
        return;
    OnTrigger();
}

double ZeMIDIResetTrigger::GetSingleShotEndPhase() const noexcept
{
    return singleShotReset ? 1.0 : 1.0 - 1.0 / 8192.0;
}

namespace
{
// One setting: saving writes it only when it differs from its default (doubles by 1e-10 or more);
// loading gives an absent key its default.
template <class T> void StoreSetting(ZeStoreContext& context, const ZeHashedString& name, T& value, T defaultValue)
{
    // When loading, GetAttribute takes no name and reads the attribute that HasAttribute has just
    // found, so no other lookup may come between the two.
    ZeXMLElement& e = *context.element;
    if (context.IsSaving())
    {
        bool differs = value != defaultValue;
        if constexpr (std::is_same_v<T, double>)
            differs = std::fabs(value - defaultValue) >= 1e-10;
        if (differs)
            e.SetAttribute(name, ZeVariant(value));
        else
            e.RemoveAttribute(name);
    }
    else if (!e.HasAttribute(name))
        value = defaultValue;
    else if constexpr (std::is_same_v<T, bool>)
        value = e.GetAttribute().ToBool();
    else if constexpr (std::is_same_v<T, double>)
        value = e.GetAttribute().ToDouble();
    else
        value = e.GetAttribute().ToInt();
}
} // namespace

void ZeMIDIResetTrigger::Store(ZeStoreContext& context)
{
    // The same calls save and load. The key strings are the stored format, so renaming one makes
    // existing data fall back to that setting's default.
    StoreSetting(context, "NoteOn", noteOn, true);
    StoreSetting(context, "NoteOnOnlyFirst", noteOnOnlyFirst, false);
    StoreSetting(context, "NoteOff", noteOff, false);
    StoreSetting(context, "NoteOffOnlyLast", noteOffOnlyLast, false);
    StoreSetting(context, "MinVelocity", minVelocity, 0.0);
    StoreSetting(context, "MaxVelocity", maxVelocity, 1.0);
    StoreSetting(context, "MinNote", minNote, 0);
    StoreSetting(context, "MaxNote", maxNote, 127);
    StoreSetting(context, "Channel", channel, 0);
    StoreSetting(context, "Phase", phase, 0.0);
    StoreSetting(context, "Enabled", enabled, false);
    StoreSetting(context, "SingleShot", singleShot, false);
    StoreSetting(context, "SingleShotReset", singleShotReset, true);
}

ZeControl* (*ZeMIDIResetTrigger::s_createEditor)(ZeControl*, bool, ZeMIDIResetTrigger&) = nullptr;

ZeControl* ZeMIDIResetTrigger::CreateEditor(ZeControl* parent, bool usePluginRoot)
{
    if (s_createEditor == nullptr)
        return nullptr;
    // Running out of memory gives null, the same as having no editor function; other exceptions
    // reach the caller.
    try
    {
        return s_createEditor(parent, usePluginRoot, *this);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

ZeRegisteredParameterDecoder::Result ZeRegisteredParameterDecoder::Feed(uint8_t controller, uint8_t data) noexcept
{
    // State collects one bit per part: 1 for the low number half, 2 for the high one, 4 for the
    // low value half, 8 for the high one. Value bytes count only after both number halves.
    const bool selected = (state & 3) == 3;
    if (controller == 101)
    {
        pendingNumber = static_cast<uint16_t>(pendingNumber | (data << 7));
        state |= 2;
        pendingValue = 0;
    }
    else if (controller == 100)
    {
        pendingNumber = static_cast<uint16_t>(pendingNumber | data);
        state |= 1;
        pendingValue = 0;
    }
    else if (controller == 6 && selected)
    {
        pendingValue = static_cast<uint16_t>(pendingValue | (data << 7));
        state |= 8;
    }
    else if (controller == 38 && selected)
    {
        pendingValue = static_cast<uint16_t>(pendingValue | data);
        state |= 4;
    }
    else
    {
        // Any other controller abandons a half-received sequence, and so does a value byte with no
        // number selected.
        Clear();
        return kNotRegistered;
    }
    // Controllers 101 = 0, 100 = 0, 6 = 2, 38 = 0 take the state through 2, 3, 11 and 15 and give
    // number 0 with value 2 << 7 = 256. Number 6 completes at 11, without controller 38.
    if (state == 15 || (state == 11 && pendingNumber == 6))
    {
        number = pendingNumber;
        value = pendingValue;
        Clear();
        return kComplete;
    }
    // Both number halves at 127 make 16383, the null parameter, which deselects: value bytes after
    // it are no longer taken as parameter data.
    if (state == 3 && pendingNumber == 16383)
        Clear();
    return kPending;
}
