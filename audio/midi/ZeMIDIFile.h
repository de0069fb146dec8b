// ZeMIDIFileReader and ZeMIDIFileWriter: Standard MIDI Files played into a processor, and recorded
// events written as a format-0 file.
#pragma once

#include "audio/midi/ZeMIDIProcessor.h"
#include "io/ZeMemoryStream.h"

#include <cstdint>
#include <vector>

class ZeStream;

/// Plays a whole Standard MIDI File into itself at once: for every channel message it sets the beat
/// position from the message's tick and decodes it with ProcessMIDIEvent, so that its listeners
/// receive every note and controller with its beat time. Tempo and time-signature events set the
/// tempo and beats per bar. In a format-0 or format-2 file a track continues from where the previous
/// one ended and events play in file order. The tracks of a format-1 file play together: each starts
/// at tick 0, and the events of all tracks play merged in tick order (at equal ticks the earlier
/// track first), so that the tempo and time-signature events of one track apply to the others from
/// their tick on.
/// Failures: ZeException "Invalid MIDI file format." (code 256) for a header without a division, and
/// for an event that runs past the end of its chunk; events decoded before then have been delivered.
class ZeMIDIFileReader : public ZeMIDIProcessor
{
public:
    /// Reads from the stream's position to its end, or to a zero chunk id.
    void Load(ZeStream& stream);

    int32_t GetBeatsPerBar() const noexcept { return m_beatsPerBar; }

    /// One variable-length quantity of at most 4 bytes; advances the cursor and lowers remaining.
    static uint32_t ReadVariableLength(const uint8_t*& cursor, int64_t& remaining);
    /// Reads an 8-byte chunk header and copies the chunk's bytes to target; returns the id as a
    /// big-endian number, or 0 at the end of the stream; a header cut short raises "Invalid MIDI file
    /// format." (code 256).
    static uint32_t ReadChunk(ZeStream& stream, ZeStream& target);

private:
    /// One decoded event of a track at its absolute tick: a channel message, a tempo or time
    /// signature change, or only a position (the other meta and system events).
    struct TimedEvent
    {
        enum class Kind : uint8_t
        {
            Message,
            Tempo,
            BeatsPerBar,
            Position,
        };
        int64_t tick = 0;
        Kind kind = Kind::Position;
        ZeMIDIMessage message;
        double tempo = 0.0;
        int32_t beatsPerBar = 0;
    };

    /// Sets the position and bar start of the event's tick and applies the event.
    void Play(const TimedEvent& event, int64_t division);
    /// Plays the collected events of a format-1 file in tick order and empties the list.
    void PlayMerged(std::vector<TimedEvent>& events, int64_t division);

    int32_t m_beatsPerBar = 4;
};

/// Records MIDI messages with beat times and writes them as a format-0 file with 960 ticks per
/// quarter note. Begin writes the header, Finish (or destruction) the whole track: a file is complete
/// only after Finish. The output stream is borrowed and must live until Finish. One thread.
class ZeMIDIFileWriter : public ZeMIDIProcessor
{
public:
    static constexpr int32_t kTicksPerQuarter = 960;

    /// One recorded message: tick (beat time x 960 truncated toward zero) and three bytes.
    struct Event
    {
        int64_t tick = 0;
        uint8_t status = 0;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
    };

    ZeMIDIFileWriter() = default;
    ~ZeMIDIFileWriter() override;

    /// Finishes any open file, makes the stream the output, writes the header chunk to it and starts
    /// the track with the tempo and time-signature events.
    void Begin(ZeStream& stream, int32_t beatsPerBar, double tempo);
    void AddEvent(double beatTime, const ZeMIDIMessage& message);
    void AddNote(double beatTime, bool on, uint8_t channel, uint8_t note, uint8_t velocity);
    /// Writes the recorded events in tick order into the track and empties the list.
    void FlushEvents();
    /// Completes the file on the output stream; without an output it does nothing.
    void Finish();

    const std::vector<Event>& GetEvents() const noexcept { return m_events; }
    /// Orders the events by tick; events with equal ticks keep the order in which they were added.
    static void SortEventsByTick(std::vector<Event>& events);
    /// Appends a variable-length quantity (at most four groups of 7 bits).
    static void WriteVariableLength(ZeStream& stream, uint32_t value);

private:
    ZeStream* m_output = nullptr;
    ZeMemoryStream m_track;
    int64_t m_lastTick = 0;
    std::vector<Event> m_events;
};
