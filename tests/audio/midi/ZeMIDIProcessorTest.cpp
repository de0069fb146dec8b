// Tests of the MIDI processor base, the raw message decoder, the message senders and the reset trigger.
#include "audio/midi/ZeMIDIProcessor.h"

#include "core/ZeException.h"
#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Six significant digits keep the expected texts short and stable: 100/127 prints as 0.787402 and
// a whole 1 prints as "1".
std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

/// Logs every operation it receives (after running the base's own).
class Recorder : public ZeMIDIProcessor
{
public:
    // Without a log the lines go to the recorder's own vector. Several recorders given the same
    // log show the order in which they ran, told apart by the name put before each line.
    explicit Recorder(std::vector<std::string>* log = nullptr, const char* name = "")
        : m_log(log ? log : &own)
        , m_tag(name)
    {
    }

    std::vector<std::string> own;

    void ProcessNote(const ZeMIDINoteEvent& e) override
    {
        // The base runs first, so lines that listeners add during delivery come before this
        // recorder's line. If the base throws, no line is added at all.
        ZeMIDIProcessor::ProcessNote(e);
        Add("note " + std::to_string(e.channel) + ":" + std::to_string(e.note) + (e.kind ? " on " : " off ") +
            Num(e.value) + " n" + std::to_string(e.noteCount) + " c" + std::to_string(e.channelCount) +
            (e.held ? " held" : ""));
        // Kept apart from the text, so that only the test of event times depends on them.
        times.push_back(e.time);
    }
    void ProcessAftertouch(const ZeMIDINoteEvent& e) override
    {
        ZeMIDIProcessor::ProcessAftertouch(e);
        Add("touch " + std::to_string(e.channel) + ":" + std::to_string(e.note) + " " + Num(e.value));
    }
    bool ProcessMIDIController(uint32_t o, double t, uint8_t ch, uint8_t cc, double v) override
    {
        // Logged before the base runs, because the base turns some controllers into further
        // operations. That way "cc 0:64 0" stands before the note-off that the pedal release
        // causes, and "cc 2:7 0.5" before "volume 0.5".
        Add("cc " + std::to_string(ch) + ":" + std::to_string(cc) + " " + Num(v));
        return ZeMIDIProcessor::ProcessMIDIController(o, t, ch, cc, v);
    }
    bool ProcessMIDIRegisteredParameter(uint32_t o, uint8_t ch, uint16_t p, uint16_t v) override
    {
        Add("rpn " + std::to_string(ch) + ":" + std::to_string(p) + " " + std::to_string(v));
        return ZeMIDIProcessor::ProcessMIDIRegisteredParameter(o, ch, p, v);
    }
    void ProcessPitchBend(uint32_t o, double t, uint8_t ch, double v) override
    {
        ZeMIDIProcessor::ProcessPitchBend(o, t, ch, v);
        Add("bend " + std::to_string(ch) + " " + Num(v));
    }
    void ProcessProgramChange(uint32_t o, double t, uint8_t ch, uint8_t p) override
    {
        ZeMIDIProcessor::ProcessProgramChange(o, t, ch, p);
        Add("program " + std::to_string(ch) + " " + std::to_string(p));
    }
    void ProcessVolume(uint32_t o, double t, uint8_t ch, double v) override
    {
        ZeMIDIProcessor::ProcessVolume(o, t, ch, v);
        Add("volume " + Num(v));
    }
    void ProcessMonoMode(uint32_t o, double t, uint8_t ch) override
    {
        // Logged first for the same reason: the base ends the notes and resets, and those lines
        // should follow "mono".
        Add("mono " + std::to_string(ch));
        ZeMIDIProcessor::ProcessMonoMode(o, t, ch);
    }
    void Reset() override
    {
        ZeMIDIProcessor::Reset();
        Add("reset");
    }

    std::vector<double> times;

private:
    void Add(const std::string& text) { m_log->push_back(m_tag.empty() ? text : m_tag + " " + text); }

    // May point at own inside the same object, so a recorder must not be copied or moved.
    std::vector<std::string>* m_log;
    std::string m_tag;
};

using Log = std::vector<std::string>;

/// A lock that counts how deep it is held, to show that every path gives it back.
class CountingLock final : public ZeLock
{
public:
    // Grants each request and only counts. A depth of 0 after a call shows that Lock and Unlock
    // were paired, also when an exception passed through, and taken shows that the lock was used
    // at all. The counters are plain integers, for use on one thread.
    bool Lock(bool, int32_t, bool) override
    {
        ++depth;
        ++taken;
        return true;
    }
    void Unlock(int32_t) override { --depth; }
    int32_t depth = 0;
    int32_t taken = 0;
};

// Turns down each request, to drive the path where a processor can't get its lock.
class RefusingLock final : public ZeLock
{
public:
    bool Lock(bool, int32_t, bool) override { return false; }
    void Unlock(int32_t) override {}
};

// Sends the rows in order at sample offset 0 and ignores the results. Rows are ints so that a test
// can write 0x90 + c without a cast.
void Send(ZeMIDIProcessor& p, std::initializer_list<std::array<int, 3>> messages)
{
    for (const auto& m : messages)
        p.ProcessMIDIBytes(0, static_cast<uint8_t>(m[0]), static_cast<uint8_t>(m[1]), static_cast<uint8_t>(m[2]));
}
} // namespace

TEST(ZeMIDIProcessorTest, NoteTablesAndPedals)
{
    struct Case
    {
        const char* name;
        std::vector<std::array<int, 3>> messages;
        // In a note line, n is the count of the key on its channel after the event, c is the count
        // over the whole channel, and "held" marks a note-off that did not end a note.
        Log expected;
        // Compared with the count on channel 0 and also with the sum over the channels, so a case
        // must not leave key 60 down on another channel.
        int32_t held60;
    };
    // Velocities are divided by 127, so 64 gives 0.503937. In the sustain case the note-off leaves
    // the count at 1 and is marked held; pedal value 0 then sends the real one with n0 c0.
    // Sostenuto keeps only keys that were down when the pedal was pressed: 62 stays until the
    // release, while 64, played later, ends at once. All notes off sends one note-off for each
    // instance, so key 60 pressed twice gives two lines, and it reaches channel 1 as well.
    const Case cases[] = {
        {"two on, one off",
         {{0x90, 60, 127}, {0x90, 60, 127}, {0x80, 60, 0}},
         {"note 0:60 on 1 n1 c1", "note 0:60 on 1 n2 c2", "note 0:60 off 0 n1 c1"},
         1},
        {"off for a note that is not down", {{0x80, 60, 64}}, {"note 0:60 off 0.503937 n0 c0 held"}, 0},
        {"sustain defers the note-off to the pedal release",
         {{0xB0, 64, 127}, {0x90, 60, 100}, {0x80, 60, 0}, {0xB0, 64, 0}},
         {"cc 0:64 1", "note 0:60 on 0.787402 n1 c1", "note 0:60 off 0 n1 c1 held", "cc 0:64 0",
          "note 0:60 off 0 n0 c0"},
         0},
        {"sostenuto keeps a released key until the pedal goes up",
         {{0x90, 62, 127}, {0xB0, 66, 127}, {0x80, 62, 0}, {0x90, 64, 127}, {0x80, 64, 0}, {0xB0, 66, 0}},
         {"note 0:62 on 1 n1 c1", "cc 0:66 1", "note 0:62 off 0 n1 c1 held", "note 0:64 on 1 n1 c2",
          "note 0:64 off 0 n0 c1", "cc 0:66 0", "note 0:62 off 0 n0 c0"},
         0},
        {"all notes off ends every instance",
         {{0x90, 60, 127}, {0x90, 60, 127}, {0x91, 61, 127}, {0xB0, 123, 0}},
         {"note 0:60 on 1 n1 c1", "note 0:60 on 1 n2 c2", "note 1:61 on 1 n1 c1", "cc 0:123 0", "note 0:60 off 0 n1 c1",
          "note 0:60 off 0 n0 c0", "note 1:61 off 0 n0 c0", "reset"},
         0},
        {"mono mode ends the notes too",
         {{0x90, 60, 127}, {0xB0, 126, 1}},
         {"note 0:60 on 1 n1 c1", "cc 0:126 0", "mono 0", "note 0:60 off 0 n0 c0", "reset"},
         0},
        {"velocity 0 is a note-off",
         {{0x90, 60, 127}, {0x90, 60, 0}},
         {"note 0:60 on 1 n1 c1", "note 0:60 off 0 n0 c0"},
         0},
        {"note-off velocity",
         {{0x90, 60, 127}, {0x80, 60, 100}},
         {"note 0:60 on 1 n1 c1", "note 0:60 off 0.787402 n0 c0"},
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new processor for each case, so that notes and pedals don't carry over.
        Recorder p;
        for (const auto& m : c.messages)
            p.ProcessMIDIBytes(0, static_cast<uint8_t>(m[0]), static_cast<uint8_t>(m[1]), static_cast<uint8_t>(m[2]));
        EXPECT_EQ(p.own, c.expected);
        EXPECT_EQ(p.GetHeldCount(0, 60), c.held60);
        EXPECT_EQ(p.GetHeldSum(60), c.held60);
    }
}

TEST(ZeMIDIProcessorTest, SumsFollowTheTablesAcrossChannels)
{
    Recorder p;
    // The pedal goes down on channel 0, yet it also defers the note-off on channel 3. A deferred
    // note still counts as held, so key 60 keeps a sum of 2, channel 3 a total of 2 (keys 60 and
    // 61) and the grand total is 3.
    Send(p, {{0x90, 60, 1}, {0x93, 60, 1}, {0x93, 61, 1}, {0xB0, 64, 127}, {0x83, 60, 0}});
    EXPECT_EQ(p.GetHeldSum(60), 2);
    EXPECT_EQ(p.GetDeferredSum(60), 1);
    EXPECT_EQ(p.GetDeferredCount(3, 60), 1);
    EXPECT_EQ(p.GetChannelTotal(3), 2);
    EXPECT_EQ(p.GetGrandTotal(), 3);
    // The release ends only the deferred note. Key 60 on channel 0 and key 61 on channel 3 remain,
    // which makes 2.
    Send(p, {{0xB0, 64, 0}});
    EXPECT_EQ(p.GetHeldSum(60), 1);
    EXPECT_EQ(p.GetDeferredSum(60), 0);
    EXPECT_EQ(p.GetGrandTotal(), 2);
    p.Reset();
    EXPECT_FALSE(p.HasChannelTables(0));
    EXPECT_EQ(p.GetGrandTotal(), 0);
}

TEST(ZeMIDIProcessorTest, NotesOfEveryChannelFillTheirTablesWithoutAllocating)
{
    // A channel's tables come into use at its first note, inside a block; after a reset they are
    // empty again and the next note fills them once more.
    ZeMIDIProcessor p;
    // Starts at -1 so that a count that was never stored can't pass as 0. The number is copied out
    // while the counter is alive and checked after it is gone.
    int32_t allocations = -1;
    {
        const ZeAllocationCount count;
        // The second pass shows that filling the tables again after a reset is as free of
        // allocations as the first use.
        for (int pass = 0; pass < 2; ++pass)
        {
            // Each channel goes through both pedal paths. Key 60 is released while both pedals are
            // down and ends once both are up; key 61 stays down. One key left on each of 16
            // channels gives the grand total of 16.
            for (int c = 0; c < 16; ++c)
                Send(p, {{0x90 + c, 60, 100},
                         {0xB0 + c, 64, 127},
                         {0xB0 + c, 66, 127},
                         {0x80 + c, 60, 0},
                         {0xB0 + c, 66, 0},
                         {0xB0 + c, 64, 0},
                         {0x90 + c, 61, 90}});
            EXPECT_TRUE(p.HasChannelTables(15));
            EXPECT_EQ(p.GetGrandTotal(), 16);
            p.Reset();
            EXPECT_FALSE(p.HasChannelTables(15));
        }
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
}

TEST(ZeMIDIProcessorTest, DecodesMessages)
{
    struct Case
    {
        const char* name;
        std::vector<std::array<int, 3>> messages;
        Log expected;
        // What the last message alone returned; the results of the earlier ones are not checked.
        bool lastResult;
    };
    // Controllers map 1..127 to 0..1 as (v - 1) / 126, and 0 also gives 0: 64 is exactly 0.5 and 5
    // is 0.031746. Aftertouch uses (v - 1) / 127, so 64 gives 63/127 = 0.496063; channel pressure
    // comes as a touch with note 255. Pitch bend is (v - 8192) / 8192, with its top at 8191/8192 =
    // 0.999878. Parameter values have 14 bits: 2 then 3 is 2 * 128 + 3 = 259, and 5 alone for
    // parameter 6 is 5 * 128 = 640. Controller 33 is the low half of controller 1 only if
    // controller 1 came just before it.
    const Case cases[] = {
        {"controller value 64 is one half", {{0xB2, 7, 64}}, {"cc 2:7 0.5", "volume 0.5"}, true},
        {"controller values 1 and 0 are 0", {{0xB0, 20, 1}, {0xB0, 20, 0}}, {"cc 0:20 0", "cc 0:20 0"}, false},
        {"controller 127 is 1", {{0xB0, 20, 127}}, {"cc 0:20 1"}, false},
        {"14-bit pair delivers the controller twice",
         {{0xB0, 1, 64}, {0xB0, 33, 0}},
         {"cc 0:1 0.5", "cc 0:1 0.5"},
         false},
        {"LSB without its MSB is a controller of its own", {{0xB0, 33, 5}}, {"cc 0:33 0.031746"}, false},
        {"LSB after another MSB", {{0xB0, 2, 5}, {0xB0, 33, 5}}, {"cc 0:2 0.031746", "cc 0:33 0.031746"}, false},
        {"MPE configuration at once", {{0xB0, 101, 0}, {0xB0, 100, 6}, {0xB0, 6, 5}}, {"rpn 0:6 640"}, true},
        {"other parameters wait for the LSB", {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 2}}, {}, true},
        {"other parameters with the LSB",
         {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 2}, {0xB0, 38, 3}},
         {"rpn 0:0 259"},
         false},
        {"null parameter clears the state",
         {{0xB0, 101, 127}, {0xB0, 100, 127}, {0xB0, 6, 2}},
         {"cc 0:6 0.00793651"},
         false},
        {"data entry without parameter is a controller", {{0xB5, 6, 127}}, {"cc 5:6 1"}, false},
        {"another controller clears a half-built parameter",
         {{0xB0, 101, 0}, {0xB0, 100, 6}, {0xB0, 7, 127}, {0xB0, 6, 5}},
         {"cc 0:7 1", "volume 1", "cc 0:6 0.031746"},
         false},
        {"pitch bend centre", {{0xE0, 0x00, 0x40}}, {"bend 0 0"}, true},
        {"pitch bend top", {{0xE1, 0x7F, 0x7F}}, {"bend 1 0.999878"}, true},
        {"pitch bend bottom", {{0xE1, 0, 0}}, {"bend 1 -1"}, true},
        {"polyphonic aftertouch", {{0xA3, 60, 64}}, {"touch 3:60 0.496063"}, true},
        {"aftertouch 0", {{0xA3, 60, 0}}, {"touch 3:60 0"}, true},
        {"channel pressure", {{0xD4, 127, 0}}, {"touch 4:255 0.992126"}, true},
        {"program change is not taken", {{0xC2, 5, 0}}, {"program 2 5"}, false},
        {"system message", {{0xF8, 0, 0}}, {}, false},
        {"data byte in the status place", {{0x40, 0, 0}}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The decoder remembers half-built parameters and earlier high halves, so each case needs
        // a processor of its own.
        Recorder p;
        bool result = false;
        for (const auto& m : c.messages)
            result = p.ProcessMIDIBytes(0, static_cast<uint8_t>(m[0]), static_cast<uint8_t>(m[1]),
                                        static_cast<uint8_t>(m[2]));
        EXPECT_EQ(p.own, c.expected);
        EXPECT_EQ(result, c.lastResult);
    }
}

TEST(ZeMIDIProcessorTest, StateFromControllers)
{
    Recorder p;
    // Pan 96 becomes 95/126 and is then stretched from 0..1 to -1..1. For the bank, a high half
    // alone is taken as it is (3), and a low half after it makes 1 * 128 + 2 = 130.
    Send(p, {{0xB0, 10, 96}, {0xB0, 0, 3}, {0xB1, 0, 1}, {0xB1, 32, 2}});
    EXPECT_NEAR(p.GetPan(), 2 * (95 / 126.0) - 1, 1e-12);
    EXPECT_EQ(p.GetBank(0), 3);
    EXPECT_EQ(p.GetBank(1), 130);
    // Called directly, the controller takes a value already scaled to 0..1: 0.75 gives 2 * 0.75 -
    // 1 = 0.5.
    p.ProcessMIDIController(0, 0, 0, 10, 0.75);
    EXPECT_DOUBLE_EQ(p.GetPan(), 0.5);
    p.ProcessMIDIController(0, 0, 0, 10, 0.0);
    EXPECT_DOUBLE_EQ(p.GetPan(), -1.0);
    // The result says whether the processor took the controller, and it has no use for number 1.
    EXPECT_FALSE(p.ProcessMIDIController(0, 0, 0, 1, 0.5));
}

TEST(ZeMIDIProcessorTest, EventTimeInBeats)
{
    Recorder p;
    p.SetTempo(120.0);
    p.SetPosition(4.0);
    p.SetSampleRate(48000.0);
    // The offset is in samples: 24000 / 48000 is half a second, which is one beat at tempo 120.
    // Added to position 4 that makes 5.
    p.ProcessMIDIBytes(24000, 0x90, 60, 1);
    ASSERT_EQ(p.times.size(), 1u);
    EXPECT_DOUBLE_EQ(p.times[0], 5.0);
}

TEST(ZeMIDIProcessorTest, MPEZones)
{
    struct Case
    {
        const char* name;
        int channel;
        int members;
        int32_t mask;
    };
    // The mask has one bit for each channel of the zone, its main channel included. Five members
    // above channel 0 are channels 0 to 5, so 0x3F; three members below channel 15 are channels 12
    // to 15, so 0xF000. With no zone the mask is -1, which lets all channels through.
    const Case cases[] = {
        {"lower zone of 5", 0, 5, 0x3F},
        {"upper zone of 3", 15, 3, 0xF000},
        {"no members", 0, 0, -1},
        {"other channel clears the zones", 4, 5, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recorder p;
        // Controllers 101 and 100 choose parameter 6, and controller 6 then carries the member
        // count. The order matters, since data entry counts as a plain controller until a
        // parameter is chosen.
        p.ProcessMIDIBytes(0, static_cast<uint8_t>(0xB0 | c.channel), 101, 0);
        p.ProcessMIDIBytes(0, static_cast<uint8_t>(0xB0 | c.channel), 100, 6);
        p.ProcessMIDIBytes(0, static_cast<uint8_t>(0xB0 | c.channel), 6, static_cast<uint8_t>(c.members));
        EXPECT_EQ(p.GetMPEMask(), c.mask);
    }
    Recorder p;
    p.SetMPEZones(5, 0);
    // The count sits in the upper seven bits of the value, hence the shift by 7. Two members below
    // channel 15 give channels 13 to 15, mask 0xE000, and the lower zone set before is gone.
    p.ProcessMIDIRegisteredParameter(0, 15, 6, 2 << 7);
    EXPECT_EQ(p.GetLowerZoneMembers(), 0);
    EXPECT_EQ(p.GetMPEMask(), 0xE000);
    // A configured zone shuts out channels outside it.
    EXPECT_FALSE(p.ProcessMIDIBytes(0, 0x95, 60, 100));
    EXPECT_TRUE(p.ProcessMIDIBytes(0, 0x9E, 60, 100));
    // Once locked, a configuration message is refused with false and the zones stay as they were.
    p.SetMPEConfigurationLocked(true);
    EXPECT_FALSE(p.ProcessMIDIRegisteredParameter(0, 0, 6, 5 << 7));
    EXPECT_EQ(p.GetMPEMask(), 0xE000);
}

TEST(ZeMIDIProcessorTest, ListenersAcceptByFlagChannelZoneRangeAndFilter)
{
    // Refuses notes only, so other events such as pitch bend still reach the listener that uses
    // it.
    class NoNotes : public ZeMIDIFilter
    {
    public:
        bool AcceptNote(const ZeMIDINoteEvent&) override { return false; }
    };
    // Shared by all the recorders, so that comparing it checks who was reached and also in what
    // order.
    Log log;
    Recorder root(&log, "root");
    Recorder all(&log, "all");
    Recorder channel1(&log, "ch1");
    Recorder zoned(&log, "zoned");
    Recorder ranged(&log, "ranged");
    Recorder filtered(&log, "filtered");
    Recorder disabled(&log, "disabled");
    channel1.SetChannelMask(1 << 1);
    // An upper zone of two members covers channels 13 to 15. The channel mask is set to all ones,
    // so only the zone limits this listener.
    zoned.SetMPEZones(0, 2);
    zoned.SetChannelMask(-1);
    ranged.SetNoteRange(0, 59);
    NoNotes noNotes;
    filtered.SetFilter(&noNotes);
    disabled.SetEnabled(false);
    // Listeners are served in the order in which they are added, and the expected logs rely on it.
    for (Recorder* r : {&all, &channel1, &zoned, &ranged, &filtered, &disabled})
        root.AddListener(r);

    // Key 60 on channel 0 misses five listeners: wrong channel, outside the zone, above note 59,
    // refused by the filter, and disabled.
    root.ProcessMIDIBytes(0, 0x90, 60, 127);
    EXPECT_EQ(log, (Log{"all note 0:60 on 1 n1 c1", "root note 0:60 on 1 n1 c1"}));
    log.clear();
    // On channel 1 with key 50, the channel and the note range now fit, so two more listeners log
    // it.
    root.ProcessMIDIBytes(0, 0x91, 50, 127);
    EXPECT_EQ(log, (Log{"all note 1:50 on 1 n1 c1", "ch1 note 1:50 on 1 n1 c1", "ranged note 1:50 on 1 n1 c1",
                        "root note 1:50 on 1 n1 c1"}));
    log.clear();
    // A pitch bend has no note, so note range and note filter don't hold it back. Channel 14 lies
    // in the upper zone; only "ch1" and the disabled listener miss it.
    root.ProcessMIDIBytes(0, 0xEE, 0, 64);
    EXPECT_EQ(log,
              (Log{"all bend 14 0", "zoned bend 14 0", "ranged bend 14 0", "filtered bend 14 0", "root bend 14 0"}));
    log.clear();
    // Reset reaches every enabled listener, whatever its channel.
    root.ProcessResetAll();
    // Each listener resets on its own, and the root's own reset resets them once more.
    const Log listeners = {"all reset", "ch1 reset", "zoned reset", "ranged reset", "filtered reset"};
    // Two rounds of five listener lines and then the root's own line, 11 in all.
    Log expected = listeners;
    expected.insert(expected.end(), listeners.begin(), listeners.end());
    expected.push_back("root reset");
    EXPECT_EQ(log, expected);
}

TEST(ZeMIDIProcessorTest, ValuesAreStoredBeforeDeliveryAndMonoModeEndsOwnNotes)
{
    Recorder p;
    Recorder deaf;
    // A mask of 0 accepts no channel, so channel events never get to this listener.
    deaf.SetChannelMask(0);
    p.AddListener(&deaf);
    p.ProcessVolume(0, 0, 3, 0.25);
    p.ProcessPan(0, 0, 3, -0.5);
    p.ProcessPitchBend(0, 0, 3, 0.125);
    EXPECT_DOUBLE_EQ(p.GetVolume(), 0.25);
    EXPECT_DOUBLE_EQ(p.GetPan(), -0.5);
    EXPECT_DOUBLE_EQ(p.GetPitchBend(), 0.125);
    // Still the value a new processor starts with: the volume sent to the root was not passed on.
    EXPECT_DOUBLE_EQ(deaf.GetVolume(), 0.5);
    p.ProcessMIDIBytes(0, 0x90, 60, 127);
    // Drops the lines of the setup, so that the check below sees only what mono mode causes.
    p.own.clear();
    p.ProcessMonoMode(0, 0, 0);
    EXPECT_EQ(p.own, (Log{"mono 0", "note 0:60 off 0 n0 c0", "reset"}));
    // All-notes-off and resets reach every listener; nothing else reached the deaf one.
    EXPECT_EQ(deaf.own, (Log{"reset", "reset"}));
}

TEST(ZeMIDIProcessorTest, LockIsHeldForEveryOperationAndReleasedOnFailure)
{
    // Replaces the recorder's pitch bend, so it fails before logging anything. Notes still work as
    // in the base.
    class Throwing : public Recorder
    {
    public:
        using Recorder::Recorder;
        void ProcessPitchBend(uint32_t, double, uint8_t, double) override
        {
            throw ZeException(ZeString(), ZeString("listener failed"));
        }
    };
    Log log;
    CountingLock lock;
    Recorder root(&log, "root");
    Throwing thrower(&log, "thrower");
    Recorder after(&log, "after");
    root.SetLock(&lock);
    // The failing listener is added first, which lets the test show that the exception keeps the
    // event from the listener after it.
    root.AddListener(&thrower);
    root.AddListener(&after);

    root.ProcessMIDIBytes(0, 0x90, 60, 127);
    EXPECT_GT(lock.taken, 0);
    EXPECT_EQ(lock.depth, 0);
    log.clear();
    // The exception leaves through the root, so the root's own line, added only after the base
    // returns, is missing too. That is why the log is empty.
    EXPECT_THROW(root.ProcessMIDIBytes(0, 0xE0, 0, 0), ZeException);
    EXPECT_EQ(lock.depth, 0);
    EXPECT_TRUE(log.empty());
    // The value was stored before delivery.
    EXPECT_DOUBLE_EQ(root.GetPitchBend(), -1.0);

    // This thread is not marked as an audio thread, so a lock that can't be had raises an
    // exception instead of deferring the event.
    RefusingLock refusing;
    Recorder locked;
    locked.SetLock(&refusing);
    // Written out instead of EXPECT_THROW because the message is checked as well.
    try
    {
        locked.ProcessMIDIBytes(0, 0x90, 60, 127);
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not acquire lock.");
    }
    // The lock is asked for before any work, so a refused call leaves no trace.
    EXPECT_TRUE(locked.own.empty());
}

// On the audio thread a busy lock never makes a block wait: the calls that find it busy are kept in
// order and run before the next call that gets the lock, or when the owner asks at a block's start.
// No event is lost (a lost note-off would leave the note hanging), and nothing allocates.
TEST(ZeMIDIProcessorTest, OnTheAudioThreadABusyLockDefersTheEventsInOrder)
{
    Log log;
    // Two separate locks, so that either processor can be made busy while the other stays free.
    ZeCriticalSectionLock rootLock, listenerLock;
    Recorder root(&log, "root");
    Recorder listener(&log, "listener");
    root.SetLock(&rootLock);
    listener.SetLock(&listenerLock);
    root.AddListener(&listener);

    // The root's lock is busy: nothing runs, nothing waits, nothing allocates.
    {
        ZeLockHeldElsewhere busy(rootLock);
        {
            // Ends before the checks below. Only the sends and the retry are counted and run as
            // audio thread work.
            const ZeAudioThreadScope audio;
            const ZeAllocationCount count;
            Send(root, {{0x90, 60, 100}, {0xB0, 64, 127}, {0x80, 60, 0}, {0xB0, 64, 0}});
            root.ProcessDeferredEvents(); // still busy: they wait for the next block
            EXPECT_EQ(count.Count(), 0);
        }
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(root.GetDeferredEventCount(), 4);
        EXPECT_FALSE(busy.Finish()) << "the audio thread waited for the lock";
    }
    {
        // (Not counted: the recorders' log allocates as they play.)
        const ZeAudioThreadScope audio;
        root.ProcessDeferredEvents();
    }
    // Played in order, as processors whose lock was free play them (the note-off held by the pedal
    // and sent at its release).
    Log reference;
    {
        // These recorders have no lock, so they run each call at once and give the order and
        // counts that the deferred run must match line by line.
        Recorder freeRoot(&reference, "root");
        Recorder freeListener(&reference, "listener");
        freeRoot.AddListener(&freeListener);
        Send(freeRoot, {{0x90, 60, 100}, {0xB0, 64, 127}, {0x80, 60, 0}, {0xB0, 64, 0}});
    }
    EXPECT_EQ(log, reference);
    EXPECT_EQ(root.GetDeferredEventCount(), 0);
    EXPECT_EQ(root.GetGrandTotal(), 0);
    EXPECT_EQ(listener.GetGrandTotal(), 0);

    // A listener's busy lock keeps its own events; the next event it gets brings them first.
    log.clear();
    {
        ZeLockHeldElsewhere busy(listenerLock);
        const ZeAudioThreadScope audio;
        // The root's lock is free, so the root handles the note and counts it as held. Only the
        // listener, whose lock is busy, puts its copy aside.
        Send(root, {{0x90, 62, 127}});
        EXPECT_EQ(listener.GetDeferredEventCount(), 1);
        EXPECT_EQ(root.GetHeldSum(62), 1);
        EXPECT_FALSE(busy.Finish());
    }
    {
        const ZeAudioThreadScope audio;
        // The listener now gets its lock and plays the kept note-on before this note-off. In the
        // other order the note would stay down, and the totals below would not be 0.
        Send(root, {{0x80, 62, 0}});
    }
    EXPECT_EQ(listener.GetDeferredEventCount(), 0);
    EXPECT_EQ(listener.GetGrandTotal(), 0);
    EXPECT_EQ(root.GetGrandTotal(), 0);
    const Log listenerOrder = [&]
    {
        Log only;
        // Takes only the lines that start with the listener's tag and "note"; the root's lines
        // were written at other moments and don't matter here.
        for (const std::string& line : log)
            if (line.rfind("listener note", 0) == 0)
                only.push_back(line);
        return only;
    }();
    ASSERT_EQ(listenerOrder.size(), 2u);
    // 25 characters reach just up to the "n", so the counts after it are left out of the
    // comparison.
    EXPECT_EQ(listenerOrder[0].substr(0, 25), "listener note 0:62 on 1 n");
    EXPECT_EQ(listenerOrder[1].substr(0, 22), "listener note 0:62 off");

    // More calls than the room holds: the kept ones run, and an all-notes-off ends what the
    // dropped ones would have ended.
    log.clear();
    {
        ZeLockHeldElsewhere busy(rootLock);
        const ZeAudioThreadScope audio;
        const ZeAllocationCount count;
        // Fills the room exactly. The remainder by 128 keeps the key a valid data byte however
        // large the room is.
        for (int32_t k = 0; k < ZeMIDIProcessorBase::kDeferredEventRoom; ++k)
            Send(root, {{0x90, k % 128, 100}});
        // These ten note-offs find no room and are dropped, which the unchanged count below shows.
        for (int32_t k = 0; k < 10; ++k)
            Send(root, {{0x80, k, 0}});
        EXPECT_EQ(count.Count(), 0);
        EXPECT_EQ(root.GetDeferredEventCount(), ZeMIDIProcessorBase::kDeferredEventRoom);
        EXPECT_FALSE(busy.Finish());
    }
    {
        const ZeAudioThreadScope audio;
        // Running only the kept calls would leave their notes down. The grand totals of 0 show
        // that the all-notes-off came after them.
        root.ProcessDeferredEvents();
    }
    EXPECT_EQ(root.GetDeferredEventCount(), 0);
    EXPECT_EQ(root.GetGrandTotal(), 0);
    EXPECT_EQ(listener.GetGrandTotal(), 0);

    // Keeping and running the calls allocates nothing (a processor that logs nothing).
    ZeMIDIProcessor plain;
    plain.SetLock(&rootLock);
    // Holds until the end of the test, so both the deferring and the later run count as audio
    // thread work.
    const ZeAudioThreadScope audio;
    int32_t allocations = 0;
    {
        ZeLockHeldElsewhere busy(rootLock);
        const ZeAllocationCount count;
        // Controller 66 is sostenuto, so this takes the other pedal path than the sustain messages
        // above: the note is down when the pedal goes down, and its release waits for the pedal.
        Send(plain, {{0x91, 70, 100}, {0xB1, 66, 127}, {0x81, 70, 0}, {0xB1, 66, 0}});
        allocations += count.Count();
    }
    EXPECT_EQ(plain.GetDeferredEventCount(), 4);
    {
        const ZeAllocationCount count;
        // The lock is free again, so the four kept calls run here, under a second counter whose
        // result is added to the first.
        plain.ProcessDeferredEvents();
        allocations += count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(plain.GetDeferredEventCount(), 0);
    EXPECT_EQ(plain.GetGrandTotal(), 0);
}

TEST(ZeMIDIProcessorTest, Senders)
{
    class Output : public ZeMIDIOutput
    {
    public:
        void SendMIDIEvent(uint32_t, const ZeMIDIMessage& m) override
        {
            // Stored as ints so that a whole list of messages can be compared at once.
            sent.push_back({m.status, m.data1, m.data2, m.extra});
        }
        std::vector<std::array<int, 4>> sent;
    };
    Output o;
    // The range -1..1 maps to 14 bits around 8192, low seven bits first: 0.0 is 8192, sent as 0
    // and 64. The top is limited to 16383, sent as 127 and 127.
    o.SendPitchBendMessage(0, 0, 1.0);
    o.SendPitchBendMessage(0, 1, -1.0);
    o.SendPitchBendMessage(0, 2, 0.0);
    // 0.5 * 127 = 63.5 is rounded to 64. The flag chooses between note-on 0x93 and note-off 0x83,
    // and the note-off carries its velocity too.
    o.SendNoteMessage(0, 3, 60, 0.5, true);
    o.SendNoteMessage(0, 3, 60, 1.0, false);
    // 2.0 is above the range and is limited to 127, while the call after it sends its value 99
    // unscaled.
    o.SendControllerMessage(0, 4, 7, 2.0);
    o.SendControllerValueMessage(0, 4, 7, 99);
    // Channel pressure has a single data byte, so the value goes in the first one: 0.25 * 127 =
    // 31.75, rounded to 32.
    o.SendChannelPressureMessage(0, 5, 0.25);
    // A raw 14-bit value is split into sevens: 0x1234 has 0x34 in its low seven bits and 0x24
    // above them.
    o.SendPitchBendValueMessage(0, 6, 0x1234);
    const std::vector<std::array<int, 4>> expected = {
        {0xE0, 127, 127, 1}, {0xE1, 0, 0, 1},  {0xE2, 0, 64, 1}, {0x93, 60, 64, 1},     {0x83, 60, 127, 1},
        {0xB4, 7, 127, 1},   {0xB4, 7, 99, 1}, {0xD5, 32, 0, 1}, {0xE6, 0x34, 0x24, 1},
    };
    EXPECT_EQ(o.sent, expected);
}

namespace
{
// Counts how often the base decides to fire.
class Trigger : public ZeMIDIResetTrigger
{
public:
    void OnTrigger() override { ++fired; }
    int fired = 0;
};
} // namespace

TEST(ZeMIDIResetTriggerTest, FiresOnMatchingNotes)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*setup)(Trigger&);
        std::vector<std::array<int, 3>> messages;
        int fired;
    };
    // Overlapping notes fire again only after all keys are up: 60 fires, 62 does not, and 64 does,
    // which makes 2. With the last note-off only, releasing 60 while 62 is down does nothing. The
    // channel setting counts from 1, so 1 matches status 0x90 and not 0x91. Both ends of the note
    // range belong to it. Velocity 64 is 64/127 = 0.504 and passes a minimum of 0.5; 63 is 0.496
    // and doesn't.
    const Case cases[] = {
        {"disabled", [](Trigger& t) { t.enabled = false; }, {{0x90, 60, 100}}, 0},
        {"note on", [](Trigger&) {}, {{0x90, 60, 100}, {0x80, 60, 0}}, 1},
        {"only the first of overlapping notes",
         [](Trigger& t) { t.noteOnOnlyFirst = true; },
         {{0x90, 60, 100}, {0x90, 62, 100}, {0x80, 60, 0}, {0x80, 62, 0}, {0x90, 64, 100}},
         2},
        {"note off only last",
         [](Trigger& t) { t.noteOn = false, t.noteOff = t.noteOffOnlyLast = true; },
         {{0x90, 60, 100}, {0x90, 62, 100}, {0x80, 60, 0}, {0x80, 62, 0}},
         1},
        {"channel 1 is channel index 0", [](Trigger& t) { t.channel = 1; }, {{0x91, 60, 100}, {0x90, 60, 100}}, 1},
        {"note range",
         [](Trigger& t) { t.minNote = 60, t.maxNote = 61; },
         {{0x90, 59, 100}, {0x90, 60, 100}, {0x90, 61, 100}, {0x90, 62, 100}},
         2},
        {"velocity range",
         [](Trigger& t) { t.minVelocity = 0.5, t.maxVelocity = 1.0; },
         {{0x90, 60, 63}, {0x90, 61, 64}, {0x90, 62, 127}},
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Trigger t;
        // Set before the case's own setup runs, so that the "disabled" case can turn it off again.
        t.enabled = true;
        c.setup(t);
        ZeMIDIProcessor root;
        // The trigger gets its notes as a listener of a plain processor. It is declared before the
        // root, so it outlives the object that points to it.
        root.AddListener(&t);
        for (const auto& m : c.messages)
            root.ProcessMIDIBytes(0, static_cast<uint8_t>(m[0]), static_cast<uint8_t>(m[1]),
                                  static_cast<uint8_t>(m[2]));
        EXPECT_EQ(t.fired, c.fired);
    }
}

TEST(ZeMIDIResetTriggerTest, SettingsRoundTripWithDefaults)
{
    Trigger t;
    EXPECT_EQ(t.GetName().ToUTF8(), "MIDI reset - (Re)Trigger");
    EXPECT_DOUBLE_EQ(t.GetSingleShotEndPhase(), 1.0);
    ZeXMLElement element;
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    t.Store(save);
    // Settings that still have their default value are not written, so a new trigger leaves the
    // element empty.
    EXPECT_EQ(element.GetAttributeCount(), 0);

    // Each of the 13 settings gets a value other than its default, because only those are saved. A
    // new setting has to be changed here too, and added to the count and the key list.
    t.noteOn = false;
    t.noteOnOnlyFirst = true;
    t.noteOff = true;
    t.noteOffOnlyLast = true;
    t.minVelocity = 0.25;
    t.maxVelocity = 0.75;
    t.minNote = 10;
    t.maxNote = 20;
    t.channel = 16;
    t.phase = 0.5;
    t.enabled = true;
    t.singleShot = true;
    t.singleShotReset = false;
    t.Store(save);
    EXPECT_EQ(element.GetAttributeCount(), 13);
    const char* keys[] = {"NoteOn",      "NoteOnOnlyFirst", "NoteOff",        "NoteOffOnlyLast", "MinVelocity",
                          "MaxVelocity", "MinNote",         "MaxNote",        "Channel",         "Phase",
                          "Enabled",     "SingleShot",      "SingleShotReset"};
    for (const char* key : keys)
        EXPECT_NE(element.FindAttribute(ZeHashedString(ZeString::FromUTF8(key))), nullptr) << key;
    // With these settings the end phase is no longer 1.0 but one step of 1/8192 below it.
    EXPECT_DOUBLE_EQ(t.GetSingleShotEndPhase(), 0.9998779296875);

    Trigger loaded;
    // Store works in both directions, and the mode in the context decides which: kSaving writes to
    // the element, 0 reads from it.
    ZeStoreContext load{0, &element};
    loaded.Store(load);
    EXPECT_FALSE(loaded.noteOn);
    EXPECT_TRUE(loaded.noteOnOnlyFirst && loaded.noteOff && loaded.noteOffOnlyLast && loaded.enabled &&
                loaded.singleShot);
    EXPECT_FALSE(loaded.singleShotReset);
    EXPECT_DOUBLE_EQ(loaded.minVelocity, 0.25);
    EXPECT_DOUBLE_EQ(loaded.maxVelocity, 0.75);
    EXPECT_EQ(loaded.minNote, 10);
    EXPECT_EQ(loaded.maxNote, 20);
    EXPECT_EQ(loaded.channel, 16);
    EXPECT_DOUBLE_EQ(loaded.phase, 0.5);

    // Absent keys load as their defaults.
    ZeXMLElement empty;
    ZeStoreContext loadEmpty{0, &empty};
    // Loads over an object that holds other values, so it shows that an absent key sets the
    // default instead of leaving the old value in place.
    loaded.Store(loadEmpty);
    EXPECT_TRUE(loaded.noteOn);
    EXPECT_FALSE(loaded.enabled);
    EXPECT_EQ(loaded.maxNote, 127);
    EXPECT_DOUBLE_EQ(loaded.maxVelocity, 1.0);
    EXPECT_TRUE(loaded.singleShotReset);
}
