// Tests of the MIDI file reader and writer, checked against Debian's midicsv and csvmidi.
#include "audio/midi/ZeMIDIFile.h"

#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// A reader that logs every note and controller with its beat time and bar start.
class LoggingReader : public ZeMIDIFileReader
{
public:
    // GetBarStart is read inside the callback, so the logged bar is the one in force when this
    // event is delivered, not the one at the end of the file.
    void ProcessNote(const ZeMIDINoteEvent& e) override
    {
        Add((e.kind ? "on " : "off ") + std::to_string(e.channel) + ":" + std::to_string(e.note) + " @" +
            Beats(e.time) + " bar " + Beats(GetBarStart()));
    }
    // The controller's value is not logged, so expected lines cover channel, controller number and
    // beat only.
    bool ProcessMIDIController(uint32_t, double t, uint8_t ch, uint8_t cc, double) override
    {
        Add("cc " + std::to_string(ch) + ":" + std::to_string(cc) + " @" + Beats(t));
        return false;
    }
    void ProcessPitchBend(uint32_t, double t, uint8_t ch, double v) override
    {
        // The bend arrives as a signed amount around the centre: data bytes 0 and 0x40 make 0x40 *
        // 128 = 8192, which is logged as 0.
        Add("bend " + std::to_string(ch) + " " + Beats(v) + " @" + Beats(t));
    }
    void ProcessProgramChange(uint32_t, double t, uint8_t ch, uint8_t p) override
    {
        Add("program " + std::to_string(ch) + " " + std::to_string(p) + " @" + Beats(t));
    }
    // Kept in delivery order and left readable after Load throws, which the damaged-file test
    // relies on.
    std::vector<std::string> log;

private:
    static std::string Beats(double v)
    {
        char text[32];
        // %g drops trailing zeros, so the expected strings can say 0.5 or 6; std::to_string would
        // give 0.500000.
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    void Add(const std::string& s) { log.push_back(s); }
};

// Builds the 14-byte header chunk. Format and track count fill only the low byte of their 16-bit
// fields, so they must stay below 256; division is split high byte first, 0xE728 becoming 0xE7,
// 0x28.
std::vector<uint8_t> Header(int format, int tracks, int division)
{
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            0,
            static_cast<uint8_t>(format),
            0,
            static_cast<uint8_t>(tracks),
            static_cast<uint8_t>(division >> 8),
            static_cast<uint8_t>(division)};
}

// Wraps events in a track chunk whose big-endian length is taken from the events themselves. It
// therefore cannot claim a wrong length; cases that need one spell out the chunk's bytes by hand.
std::vector<uint8_t> Track(std::vector<uint8_t> events)
{
    const uint32_t n = static_cast<uint32_t>(events.size());
    std::vector<uint8_t> t = {'M',
                              'T',
                              'r',
                              'k',
                              static_cast<uint8_t>(n >> 24),
                              static_cast<uint8_t>(n >> 16),
                              static_cast<uint8_t>(n >> 8),
                              static_cast<uint8_t>(n)};
    t.insert(t.end(), events.begin(), events.end());
    return t;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

void LoadBytes(LoggingReader& reader, const std::vector<uint8_t>& bytes)
{
    ZeMemoryStream s;
    // An empty vector may have a null data pointer, so nothing is written and the reader gets a
    // stream of zero length.
    if (!bytes.empty())
        s.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Load has to start at the first byte, not where the writing stopped.
    s.Seek(0, ZeSeekOrigin::Begin);
    reader.Load(s);
}

std::vector<uint8_t> MIDIFileBytes(ZeMemoryStream& s)
{
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetSize());
}

/// Runs a command and returns its standard output; empty when the tool is missing.
std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n = 0;
    // The buffer is not null-terminated, so exactly the n bytes read are appended. The loop ends
    // when fread returns 0, and the command's exit status is not reported.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool HaveTool(const char* tool)
{
    // The shell's own lookup exits with 0 when the tool is found; both output streams are
    // discarded to keep the test log quiet.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}
} // namespace

TEST(ZeMIDIFileReaderTest, PlaysEventsAtTheirBeats)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<std::string> expected;
        // Beats per minute, from the file's microseconds per quarter note: 0x07A120 is 500000 and
        // 60000000 / 500000 = 120, while 0x0927C0 is 600000 and gives 100. The empty stream shows
        // that 120 also holds when no tempo is read.
        double tempo;
        // The numerator of the last time signature delivered, or 4 without one. Bar starts are
        // counted from beat 0 in the current signature: with 3 beats per bar, beat 7.5 lies in the
        // bar from 6, and after a change at beat 8, beat 9 starts its own bar at 9.
        int32_t beatsPerBar;
    };
    // Times are ticks divided by the division: 48 / 96 = 0.5 beat. Deltas are variable-length, so
    // 0x81 0x40 is 128 + 64 = 192 ticks, or beat 2. The SMPTE case reads 0xE7 as -25 and 0x28 as
    // 40, and expects the 1000 ticks of 0x87 0x68 (7 * 128 + 104) to make one beat. In the program
    // change case the last note lands on beat 2 only if a single data byte is consumed; taking two
    // would swallow the following delta.
    const Case cases[] = {
        {"empty stream", {}, {}, 120.0, 4},
        {"tempo 500000",
         Join({Header(0, 1, 96), Track({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0})}),
         {},
         120.0,
         4},
        {"tempo 600000", Join({Header(0, 1, 96), Track({0, 0xFF, 0x51, 3, 0x09, 0x27, 0xC0})}), {}, 100.0, 4},
        {"delta 48 at division 96",
         Join({Header(0, 1, 96), Track({48, 0x90, 60, 100})}),
         {"on 0:60 @0.5 bar 0"},
         120.0,
         4},
        {"bar start with three beats per bar",
         Join({Header(0, 1, 2), Track({0, 0xFF, 0x58, 4, 3, 2, 24, 8, 15, 0x90, 60, 100})}),
         {"on 0:60 @7.5 bar 6"},
         120.0,
         3},
        {"running status",
         Join({Header(0, 1, 96), Track({0, 0x90, 60, 100, 0, 62, 100})}),
         {"on 0:60 @0 bar 0", "on 0:62 @0 bar 0"},
         120.0,
         4},
        {"pitch bend takes two bytes, program change one",
         Join({Header(0, 1, 96), Track({0, 0xE1, 0, 0x40, 96, 0xC2, 7, 96, 0x92, 60, 1})}),
         {"bend 1 0 @0", "program 2 7 @1", "on 2:60 @2 bar 0"},
         120.0,
         4},
        {"meta and system events are skipped",
         Join({Header(0, 1, 96), Track({0, 0xFF, 0x03, 2, 'h', 'i', 0, 0xF0, 3, 1, 2, 0xF7, 0, 0x80, 60, 0})}),
         {"off 0:60 @0 bar 0"},
         120.0,
         4},
        {"end of track ends the chunk",
         Join({Header(0, 1, 96), Track({0, 0xFF, 0x2F, 0, 0x90, 60, 100})}),
         {},
         120.0,
         4},
        {"unknown chunks skipped",
         Join({Header(0, 1, 96), {'X', 'x', 'x', 'x', 0, 0, 0, 2, 0x90, 60}, Track({0, 0x90, 61, 1})}),
         {"on 0:61 @0 bar 0"},
         120.0,
         4},
        {"tracks of format 0 and 2 follow one another",
         Join({Header(2, 2, 96), Track({96, 0x90, 60, 1}), Track({0, 0x90, 61, 1})}),
         {"on 0:60 @1 bar 0", "on 0:61 @1 bar 0"},
         120.0,
         4},
        {"tracks of format 1 start together and play in tick order",
         Join({Header(1, 2, 96), Track({0x81, 0x40, 0x90, 60, 1}), Track({96, 0x90, 61, 1})}),
         {"on 0:61 @1 bar 0", "on 0:60 @2 bar 0"},
         120.0,
         4},
        {"a format-1 time signature applies to the other tracks from its tick on",
         Join({Header(1, 2, 1), Track({0, 0xFF, 0x58, 4, 4, 2, 24, 8, 8, 0xFF, 0x58, 4, 3, 2, 24, 8, 0, 0xFF, 0x2F, 0}),
               Track({5, 0x90, 60, 1, 4, 0x80, 60, 0})}),
         {"on 0:60 @5 bar 4", "off 0:60 @9 bar 9"},
         120.0,
         3},
        {"format-1 events at one tick keep the order of their tracks",
         Join({Header(1, 3, 96), Track({96, 0x90, 62, 1}), Track({96, 0x90, 60, 1}), Track({0, 0x90, 61, 1})}),
         {"on 0:61 @0 bar 0", "on 0:62 @1 bar 0", "on 0:60 @1 bar 0"},
         120.0,
         4},
        {"SMPTE division: 25 frames of 40 ticks",
         Join({Header(0, 1, 0xE728), Track({0x87, 0x68, 0x90, 60, 1})}),
         {"on 0:60 @1 bar 0"},
         120.0,
         4},
        {"a zero numerator keeps the beats per bar",
         Join({Header(0, 1, 1), Track({0, 0xFF, 0x58, 4, 0, 2, 24, 8, 5, 0x90, 60, 1})}),
         {"on 0:60 @5 bar 4"},
         120.0,
         4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoggingReader reader;
        try
        {
            LoadBytes(reader, c.file);
        }
        catch (const ZeException& e)
        {
            // An unexpected exception is recorded as a non-fatal failure, so the checks below and
            // the remaining cases still run.
            ADD_FAILURE() << e.GetMessage().ToUTF8();
        }
        EXPECT_EQ(reader.log, c.expected);
        EXPECT_DOUBLE_EQ(reader.GetTempo(), c.tempo);
        EXPECT_EQ(reader.GetBeatsPerBar(), c.beatsPerBar);
    }
}

TEST(ZeMIDIFileReaderTest, DamagedFilesRaiseAfterTheEventsBeforeThem)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        // How many events reach the log before the exception; complete events ahead of the damage
        // are not held back.
        size_t delivered;
    };
    // Each row breaks one length or state rule. The short header declares 2 bytes where format,
    // track count and division take 6; the cut delta ends on 0x81, whose high bit promises another
    // byte; the short chunk claims 256 bytes and has 3; and 60 is below 0x80, so it is a data byte
    // with no running status to belong to.
    const Case cases[] = {
        {"division 0", Join({Header(0, 1, 0), Track({0, 0x90, 60, 1})}), 0},
        {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 2, 0, 0}, 0},
        {"event cut by the chunk's end", Join({Header(0, 1, 96), Track({0, 0x90, 60, 1, 0, 0x90, 61})}), 1},
        {"delta time cut", Join({Header(0, 1, 96), Track({0, 0x90, 60, 1, 0x81})}), 1},
        {"meta length past the end", Join({Header(0, 1, 96), Track({0, 0xFF, 0x01, 9, 'a'})}), 0},
        {"sysex length past the end", Join({Header(0, 1, 96), Track({0, 0xF0, 0x7F})}), 0},
        {"chunk shorter than it claims", Join({Header(0, 1, 96), {'M', 'T', 'r', 'k', 0, 0, 1, 0, 0, 0x90, 60}}), 0},
        {"data byte without any status", Join({Header(0, 1, 96), Track({0, 60, 1})}), 0},
        {"track chunk header cut short", Join({Header(0, 1, 96), {'M', 'T', 'r', 'k', 0, 0}}), 0},
        {"second chunk header cut short", Join({Header(0, 1, 96), Track({0, 0x90, 60, 1}), {'M', 'T'}}), 1},
        {"format 1, second track cut", Join({Header(1, 2, 96), Track({0, 0x90, 60, 1}), Track({0, 0x90, 61})}), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoggingReader reader;
        // The reader lives outside the lambda, so its log can still be counted after Load has
        // thrown.
        ExpectZeFailure([&] { LoadBytes(reader, c.file); }, "Invalid MIDI file format.", 256);
        EXPECT_EQ(reader.log.size(), c.delivered);
    }
}

TEST(ZeMIDIFileWriterTest, WritesAFormat0File)
{
    // Finish is not called here. The writer goes out of scope before the bytes are compared, and
    // the expected end-of-track event and chunk length show that its destruction completes the
    // file. The stream is declared first because it must outlive the writer.
    ZeMemoryStream out;
    {
        ZeMIDIFileWriter w;
        w.Begin(out, 4, 120.0);
        w.AddNote(1.5, true, 0, 60, 100);
        w.AddNote(1.5, false, 1, 61, 0);
        // Added last but earliest in time: it must come out first, so the order of the Add calls
        // does not decide the order in the file.
        w.AddNote(0.0, true, 2, 62, 1);
        ZeMIDIMessage bend;
        bend.status = 0xE3;
        bend.data1 = 0;
        bend.data2 = 0x40;
        w.AddEvent(1.5, bend);
    }
    // The division 0x03C0 is 960 ticks per beat, so beat 1.5 is tick 1440 = 11 * 128 + 32, written
    // as 0x8B 0x20. The three events at that beat keep the order they were added in, the later two
    // with a delta of 0.
    const std::vector<uint8_t> expected = Join({
        {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0},
        Track({0, 0xFF, 0x51, 3,    0x07, 0xA1, 0x20, 0,    0xFF, 0x58, 4, 4,    2, 0,    0, 0,    0x92, 62,
               1, 0x8B, 0x20, 0x90, 60,   100,  0,    0x81, 61,   0,    0, 0xE3, 0, 0x40, 0, 0xFF, 0x2F, 0}),
    });
    EXPECT_EQ(MIDIFileBytes(out), expected);
}

TEST(ZeMIDIFileWriterTest, VariableLengthQuantities)
{
    struct Case
    {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    // Seven bits go into each byte, high group first, with the high bit set on all but the last:
    // 128 is 1 * 128 + 0, hence 0x81 0x00. Four bytes hold at most 0x0FFFFFFF, and the larger
    // value yields the same bytes as that maximum.
    const Case cases[] = {
        {0, {0}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {1u << 21, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        ZeMemoryStream s;
        ZeMIDIFileWriter::WriteVariableLength(s, c.value);
        EXPECT_EQ(MIDIFileBytes(s), c.bytes);
        // Only values that fit in 28 bits can be read back unchanged.
        if (c.value <= 0x0FFFFFFF)
        {
            const uint8_t* cursor = s.GetData();
            int64_t remaining = s.GetSize();
            EXPECT_EQ(ZeMIDIFileReader::ReadVariableLength(cursor, remaining), c.value);
            // The read counts down the remaining bytes, so 0 means it consumed exactly what was
            // written.
            EXPECT_EQ(remaining, 0);
        }
    }
}

TEST(ZeMIDIFileWriterTest, WrittenFilesDecodeWithMidicsv)
{
    if (!HaveTool("midicsv"))
        GTEST_SKIP() << "midicsv is not installed";
    ZeTestTempFolder folder;
    const std::string path = folder.Path() + "/out.mid";
    {
        // The inner scope ends the writer and then the stream before midicsv opens the path.
        ZeFileStream file(ZeString::FromUTF8(path), ZeFileStream::kWrite | ZeFileStream::kCreate);
        ZeMIDIFileWriter w;
        w.Begin(file, 3, 100.0);
        w.AddNote(0.0, true, 0, 60, 100);
        w.AddNote(0.75, false, 0, 60, 64);
        w.AddNote(1000.25, true, 9, 36, 127);
        w.Finish();
    }
    const std::string csv = RunCommand("midicsv '" + path + "'");
    // Ticks are beats * 960: 0.75 gives 720 and 1000.25 gives 960240. A tempo of 100 becomes
    // 60000000 / 100 = 600000 microseconds, and the end of track falls on the last event's tick.
    const std::string expected = "0, 0, Header, 0, 1, 960\n"
                                 "1, 0, Start_track\n"
                                 "1, 0, Tempo, 600000\n"
                                 "1, 0, Time_signature, 3, 2, 0, 0\n"
                                 "1, 0, Note_on_c, 0, 60, 100\n"
                                 "1, 720, Note_off_c, 0, 60, 64\n"
                                 "1, 960240, Note_on_c, 9, 36, 127\n"
                                 "1, 960240, End_track\n"
                                 "0, 0, End_of_file\n";
    EXPECT_EQ(csv, expected);
}

TEST(ZeMIDIFileReaderTest, PlaysFilesMadeByCsvmidi)
{
    if (!HaveTool("csvmidi"))
        GTEST_SKIP() << "csvmidi is not installed";
    ZeTestTempFolder folder;
    const std::string csvPath = folder.Path() + "/in.csv";
    const std::string midPath = folder.Path() + "/in.mid";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // CSV before csvmidi reads it.
    std::ofstream(csvPath) << "0, 0, Header, 1, 2, 480\n"
                              "1, 0, Start_track\n"
                              "1, 0, Tempo, 400000\n"
                              "1, 0, Time_signature, 6, 3, 24, 8\n"
                              "1, 1440, Note_on_c, 1, 64, 90\n"
                              "1, 1920, Note_off_c, 1, 64, 0\n"
                              "1, 1920, End_track\n"
                              "2, 0, Start_track\n"
                              "2, 0, Title_t, \"Bass\"\n"
                              "2, 240, Control_c, 2, 7, 100\n"
                              "2, 480, Pitch_bend_c, 2, 8192\n"
                              "2, 3360, Note_on_c, 2, 40, 0\n"
                              "2, 3360, End_track\n"
                              "0, 0, End_of_file\n";
    // Fatal on failure, because everything below needs the converted file.
    ASSERT_EQ(std::system(("csvmidi '" + csvPath + "' '" + midPath + "'").c_str()), 0);
    LoggingReader reader;
    ZeFileStream file(ZeString::FromUTF8(midPath), ZeFileStream::kRead);
    reader.Load(file);
    // The two tracks are merged by tick at 480 per beat, so the second track's controller at tick
    // 240 comes first. The title leaves no line, and the note-on with velocity 0 at tick 3360 is
    // delivered as an off at beat 7, in the bar from beat 6.
    const std::vector<std::string> expected = {
        "cc 2:7 @0.5", "bend 2 0 @1", "on 1:64 @3 bar 0", "off 1:64 @4 bar 0", "off 2:40 @7 bar 6",
    };
    EXPECT_EQ(reader.log, expected);
    // 60000000 / 400000 = 150.
    EXPECT_DOUBLE_EQ(reader.GetTempo(), 150.0);
    EXPECT_EQ(reader.GetBeatsPerBar(), 6);
}
