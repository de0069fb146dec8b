// ZeMIDIFileReader and ZeMIDIFileWriter.
#include "audio/midi/ZeMIDIFile.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeException.h"
#include "core/streams/ZeStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Decodes Standard MIDI Files from a stream into events that a processor plays, and encodes
// recorded messages into such a file. Loading copies one chunk at a time to memory and walks it
// with a cursor and a count of remaining bytes that move together. Events either play as soon as
// they are decoded or are gathered, merged by tick and played at the end. The writer collects
// messages in a list, turns them into delta-timed bytes in a memory track, and sends that track
// out only in Finish, once its length is known. Begin has to come first, since Finish does nothing
// without an output.
[[noreturn]] void ThrowInvalid()
{
    throw ZeException(ZeString(), ZeString("Invalid MIDI file format."), ZeErrorCode::InvalidContent);
}

// Packs the four characters in the same big-endian order as ReadChunk, so the two results compare
// directly: "MTrk" becomes 0x4D54726B. The array of 5 leaves room for the literal's terminator,
// which is not used.
uint32_t ChunkId(const char (&id)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(id[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 8) | static_cast<uint8_t>(id[3]);
}

uint8_t NextByte(const uint8_t*& cursor, int64_t& remaining)
{
    // The test comes before the read, so a truncated event raises the format error and never
    // touches memory past the chunk.
    if (remaining < 1)
        ThrowInvalid();
    --remaining;
    return *cursor++;
}

void Skip(const uint8_t*& cursor, int64_t& remaining, uint32_t count)
{
    // The unsigned count widens to 64 bits here, so even the largest length compares correctly
    // with remaining.
    if (count > remaining)
        ThrowInvalid();
    cursor += count;
    remaining -= count;
}

void WriteBigEndian(ZeStream& stream, uint32_t value, int32_t bytes)
{
    // The buffer limits bytes to 4. The highest byte goes first: 0x1234 in 4 bytes is written as
    // 00 00 12 34.
    uint8_t b[4];
    for (int32_t i = 0; i < bytes; ++i)
        b[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
    stream.Write(b, bytes);
}
} // namespace

// ---- reader --------------------------------------------------------------------------------------

uint32_t ZeMIDIFileReader::ReadVariableLength(const uint8_t*& cursor, int64_t& remaining)
{
    uint32_t value = 0;
    // Each byte adds 7 bits, highest group first: 81 48 gives (1 << 7) | 0x48 = 200. The limit of
    // four bytes keeps the value within 28 bits; a fourth byte ends the number even if its
    // continuation bit is set.
    for (int32_t i = 0; i < 4; ++i)
    {
        const uint8_t b = NextByte(cursor, remaining);
        value = (value << 7) | (b & 0x7F);
        if ((b & 0x80) == 0)
            break;
    }
    return value;
}

uint32_t ZeMIDIFileReader::ReadChunk(ZeStream& stream, ZeStream& target)
{
    uint8_t header[8];
    int64_t got = 0;
    while (got < 8)
    {
        // A read may deliver fewer bytes than asked for, so the header is put together over
        // several reads.
        const int64_t n = stream.Read(header + got, 8 - got);
        if (n <= 0)
        {
            // The file ends between chunks, or inside a chunk's header, which is damage.
            if (got > 0)
                ThrowInvalid();
            return 0;
        }
        got += n;
    }
    const uint32_t length = (static_cast<uint32_t>(header[4]) << 24) | (static_cast<uint32_t>(header[5]) << 16) |
                            (static_cast<uint32_t>(header[6]) << 8) | header[7];
    // The body is consumed whatever the id is, which leaves the stream at the next chunk header
    // when the caller skips an unknown chunk.
    ZeStream::CopyData(stream, target, length);
    return (static_cast<uint32_t>(header[0]) << 24) | (static_cast<uint32_t>(header[1]) << 16) |
           (static_cast<uint32_t>(header[2]) << 8) | header[3];
}

void ZeMIDIFileReader::Play(const TimedEvent& event, int64_t division)
{
    // Tick 1440 at a division of 960 is beat 1.5. The position must be set before the event is
    // applied, because ProcessMIDIEvent takes its event time from it.
    m_position = static_cast<double>(event.tick) / static_cast<double>(division);
    const double whole = std::trunc(m_position);
    // Beat 9.5 with 4 beats per bar gives 9 - 1 = 8. The beats per bar must not be 0 here; Load
    // drops time signatures that would make it so.
    m_barStart = whole - std::fmod(whole, static_cast<double>(m_beatsPerBar));
    switch (event.kind)
    {
    case TimedEvent::Kind::Message: ProcessMIDIEvent(0, event.message); break;
    case TimedEvent::Kind::Tempo: m_tempo = event.tempo; break;
    case TimedEvent::Kind::BeatsPerBar: m_beatsPerBar = event.beatsPerBar; break;
    case TimedEvent::Kind::Position: break;
    }
}

void ZeMIDIFileReader::PlayMerged(std::vector<TimedEvent>& events, int64_t division)
{
    // The sort has to be stable: events with equal ticks stay in the order of gathering, which
    // puts earlier tracks first and keeps the order inside a track.
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
    std::vector<TimedEvent> playing;
    // The caller's list is emptied before anything plays. If a listener throws, the handler in
    // Load calls this method again and finds nothing left to deliver twice.
    playing.swap(events);
    for (const TimedEvent& e : playing)
        Play(e, division);
}

void ZeMIDIFileReader::Load(ZeStream& stream)
{
    // The musical state starts afresh, so one reader can load several files in turn.
    m_tempo = 120.0;
    m_position = 0.0;
    m_beatsPerBar = 4;
    int64_t division = 1;
    int32_t format = 0;
    int64_t tickCount = 0;
    uint8_t runningStatus = 0;
    // The events of a format-1 file, gathered from all its tracks before they play.
    std::vector<TimedEvent> merged;
    // Plays an event at once, or keeps it for the merge of a format-1 file.
    const auto emit = [&](const TimedEvent& e)
    {
        if (format == 1)
            merged.push_back(e);
        else
            Play(e, division);
    };
    try
    {
        for (;;)
        {
            // A new memory stream for each chunk keeps the cursor arithmetic free of bytes from
            // the chunk before.
            ZeMemoryStream chunk;
            const uint32_t id = ReadChunk(stream, chunk);
            if (id == 0)
                break;
            const uint8_t* cursor = static_cast<const uint8_t*>(chunk.GetData());
            int64_t remaining = chunk.GetSize();
            if (id == ChunkId("MThd"))
            {
                // Six bytes cover the format, the track count and the division. The track count is
                // not used: tracks are read until the stream ends.
                if (remaining < 6)
                    ThrowInvalid();
                // Events gathered under an earlier header keep its timing.
                PlayMerged(merged, division);
                format = (cursor[0] << 8) | cursor[1];
                const int32_t raw = (cursor[4] << 8) | cursor[5];
                if ((raw & 0x8000) == 0)
                    division = raw;
                else
                    division = static_cast<int64_t>(-static_cast<int8_t>(raw >> 8)) * (raw & 0xFF);
                // A division of 0 would place every event at an infinite beat.
                if (division <= 0)
                    ThrowInvalid();
                continue;
            }
            if (id != ChunkId("MTrk"))
                continue;
            // The tracks of a format-1 file play at the same time: each one starts at the file's start.
            if (format == 1)
                tickCount = 0;
            while (remaining > 0)
            {
                TimedEvent event;
                // The file stores the distance from the previous event; the sum is the absolute
                // tick that sorting and Play need.
                tickCount += ReadVariableLength(cursor, remaining);
                event.tick = tickCount;
                // The next test looks at the byte under the cursor without NextByte, so its
                // presence is checked here.
                if (remaining < 1)
                    ThrowInvalid();
                uint8_t status = 0;
                if (*cursor & kMidiStatusBit)
                {
                    status = NextByte(cursor, remaining);
                    // Channel statuses alone are remembered. After 90 3C 40, the bytes 3C 00 that
                    // follow a later delta time are read as 90 3C 00, even with a meta event in
                    // between.
                    if (status < kMidiSystem)
                        runningStatus = status;
                }
                else
                    status = runningStatus;
                if (status == kMidiMetaEvent)
                {
                    const uint8_t type = NextByte(cursor, remaining);
                    if (type == 0x2F)
                    {
                        // The end of the track still goes out as a position event, so the reader's
                        // position reaches the track's last tick. Any bytes after it in the chunk
                        // are ignored.
                        emit(event);
                        break;
                    }
                    const uint32_t length = ReadVariableLength(cursor, remaining);
                    if (length > remaining)
                        ThrowInvalid();
                    if (type == 0x51 && length >= 3)
                    {
                        // The payload is microseconds per quarter note: 07 A1 20 is 500000, which
                        // gives 120 beats per minute. A value of 0 would divide by zero, so that
                        // event only moves the position.
                        const uint32_t microseconds = (cursor[0] << 16) | (cursor[1] << 8) | cursor[2];
                        if (microseconds > 0)
                        {
                            event.kind = TimedEvent::Kind::Tempo;
                            event.tempo = 60000000.0 / microseconds;
                        }
                    }
                    else if (type == 0x58 && length >= 1 && cursor[0] > 0)
                    {
                        event.kind = TimedEvent::Kind::BeatsPerBar;
                        event.beatsPerBar = cursor[0];
                    }
                    // The step uses the stated length, not the bytes looked at above, so payloads
                    // that are longer than expected or of unknown type stay in step.
                    Skip(cursor, remaining, length);
                    emit(event);
                    continue;
                }
                if (status >= kMidiSystem)
                {
                    // Cursor and remaining are passed by reference, so Skip starts behind the
                    // length bytes that its own argument has just read.
                    Skip(cursor, remaining, ReadVariableLength(cursor, remaining));
                    emit(event);
                    continue;
                }
                if ((status & kMidiStatusBit) == 0)
                    ThrowInvalid(); // a data byte with no status to run on
                event.kind = TimedEvent::Kind::Message;
                event.message.status = status;
                event.message.data1 = NextByte(cursor, remaining);
                const uint8_t kind = status & kMidiKindMask;
                // These two kinds carry one data byte. Reading a second would swallow the next
                // event's delta time.
                if (kind != kMidiProgramChange && kind != kMidiChannelPressure)
                    event.message.data2 = NextByte(cursor, remaining);
                emit(event);
            }
        }
    }
    catch (const ZeException&)
    {
        // The events decoded before the damage reach the listeners, as they do in the other formats.
        PlayMerged(merged, division);
        throw;
    }
    PlayMerged(merged, division);
}

// ---- writer --------------------------------------------------------------------------------------

ZeMIDIFileWriter::~ZeMIDIFileWriter()
{
    // An exception that left a destructor would end the program, so none may get out.
    try
    {
        Finish();
    }
    catch (...)
    {
        // A stream that fails while the writer goes cannot report it any more.
    }
}

void ZeMIDIFileWriter::WriteVariableLength(ZeStream& stream, uint32_t value)
{
    // The clamp keeps the value to four groups of 7 bits, which is all the buffer holds.
    value = std::min<uint32_t>(value, 0x0FFFFFFF);
    uint8_t bytes[4];
    int32_t count = 0;
    // The groups are filled from the back, lowest first and without the continuation bit: 200
    // stores 48, then 81 before it, and is written as 81 48. A value of 0 still produces one byte.
    bytes[3] = static_cast<uint8_t>(value & 0x7F);
    count = 1;
    value >>= 7;
    while (value != 0)
    {
        bytes[3 - count] = static_cast<uint8_t>(0x80 | (value & 0x7F));
        ++count;
        value >>= 7;
    }
    stream.Write(bytes + 4 - count, count);
}

void ZeMIDIFileWriter::Begin(ZeStream& stream, int32_t beatsPerBar, double tempo)
{
    // The previous file must be completed first, because the track buffer and the tick counter are
    // reused below.
    Finish();
    m_output = &stream;
    // The last two bytes, 0x03C0, are 960 and must change together with kTicksPerQuarter. Before
    // them stand the body length 6, format 0 and one track.
    static const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0};
    stream.Write(header, sizeof header);
    // Bytes flushed without an open file are dropped here, while messages still in the event list
    // go into the new file.
    m_track.Clear();
    m_lastTick = 0;
    // A tempo of 120 gives 500000, the same value that stands in when the tempo is zero or
    // negative.
    const uint32_t microseconds = tempo > 0.0 ? static_cast<uint32_t>(60000000.0 / tempo) : 500000;
    const uint8_t tempoEvent[] = {0,
                                  kMidiMetaEvent,
                                  0x51,
                                  3,
                                  static_cast<uint8_t>(microseconds >> 16),
                                  static_cast<uint8_t>(microseconds >> 8),
                                  static_cast<uint8_t>(microseconds)};
    m_track.Write(tempoEvent, sizeof tempoEvent);
    // The 2 is the exponent of the beat unit, 2 to the power 2, so the beats counted are quarter
    // notes.
    const uint8_t signature[] = {0, kMidiMetaEvent, 0x58, 4, static_cast<uint8_t>(beatsPerBar), 2, 0, 0};
    m_track.Write(signature, sizeof signature);
}

void ZeMIDIFileWriter::AddEvent(double beatTime, const ZeMIDIMessage& message)
{
    Event e;
    e.tick = static_cast<int64_t>(beatTime * kTicksPerQuarter);
    e.status = message.status;
    e.data1 = message.data1;
    e.data2 = message.data2;
    // Messages may be added in any order of time, since FlushEvents sorts them.
    m_events.push_back(e);
}

void ZeMIDIFileWriter::AddNote(double beatTime, bool on, uint8_t channel, uint8_t note, uint8_t velocity)
{
    ZeMIDIMessage m;
    // The mask keeps a channel above 15 from changing the message kind: 17 becomes 1.
    m.status = static_cast<uint8_t>((on ? kMidiNoteOn : kMidiNoteOff) | (channel & 15));
    m.data1 = note;
    m.data2 = velocity;
    AddEvent(beatTime, m);
}

void ZeMIDIFileWriter::SortEventsByTick(std::vector<Event>& events)
{
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
}

void ZeMIDIFileWriter::FlushEvents()
{
    SortEventsByTick(m_events);
    for (const Event& e : m_events)
    {
        // With the last tick at 960, an event at 480 gets delta 0 and the last tick stays 960, so
        // one at 1440 still gets 480. The last tick also survives between flushes.
        const int64_t delta = std::max<int64_t>(e.tick - m_lastTick, 0);
        WriteVariableLength(m_track, static_cast<uint32_t>(std::min<int64_t>(delta, 0x0FFFFFFF)));
        const uint8_t bytes[] = {e.status, e.data1, e.data2};
        m_track.Write(bytes, 3);
        // An event recorded before ones already written goes out at the last tick; the ticks after it
        // still count from the latest one, so that no later event moves.
        m_lastTick = std::max(m_lastTick, e.tick);
    }
    m_events.clear();
}

void ZeMIDIFileWriter::Finish()
{
    if (!m_output)
        return;
    ZeStream& output = *m_output;
    // The output is let go before the first write, so a write that throws is not repeated by the
    // destructor or the next Begin.
    m_output = nullptr;
    FlushEvents();
    static const uint8_t endOfTrack[] = {0, kMidiMetaEvent, 0x2F, 0};
    m_track.Write(endOfTrack, sizeof endOfTrack);
    output.Write("MTrk", 4);
    // The length must include the end-of-track event, so it is taken after that event has been
    // added.
    WriteBigEndian(output, static_cast<uint32_t>(m_track.GetSize()), 4);
    output.Write(m_track.GetData(), m_track.GetSize());
    m_track.Clear();
}
