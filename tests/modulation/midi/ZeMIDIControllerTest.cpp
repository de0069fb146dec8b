// Tests of the MIDI controllers and note controllers: the source table, the value mapping, channel
// and source routing of real MIDI through the plug-in's queue, toggle and trigger modes, the note
// modes, the stored lists with older and damaged forms, assignment, and allocation per block.
#include "modulation/midi/ZeMIDIController.h"

#include "core/ZeException.h"
#include "core/text/format/ZeValueText.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/plugin/ZeObservingEditorKit.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <thread>

namespace
{
// The block counts below are worked out from this size: 15 blocks of 64 are the 960 samples of the
// edit ramp at 48 kHz, and 16 blocks are the 1024 samples a trigger waits. Another size would need
// new loop counts and new bounds in the glide tests.
constexpr int32_t kBlock = 64;

/// A gain plug-in with two plain 0..1 parameters ("1", "2") and a set of controllers, on a null host.
struct ControllerRig
{
    // The order matters: the controller count goes in and the host is made before Setup, and the
    // set and the two parameter indexes are fetched after it. A test that needs another number of
    // controllers has to pass it here, not change it later.
    explicit ControllerRig(int32_t count = 4)
        : plugin(new ZeGainTestPlugin(2))
    {
        plugin->SetSetupMIDIControllerCount(count);
        host = std::make_unique<ZeTestHost>(plugin, 48000.0);
        plugin->Setup();
        set = plugin->GetMIDIControllerSet();
        first = plugin->FindParameterIndex(ZeString("1"));
        second = plugin->FindParameterIndex(ZeString("2"));
    }
    ZeMIDIController& Controller(int32_t i) { return set->GetController(i); }
    ZeMIDINoteController& NoteController(int32_t i) { return set->GetNoteController(i); }
    /// Points controller i at parameter "1" on a source and channel, over the whole range.
    ZeMIDIController& Bind(int32_t i, int32_t source, int32_t channel)
    {
        // Interpolation is switched off so that one block is enough to see the final value; a test
        // of the glide switches it back on through the returned reference. Channel 0 listens to
        // every channel, and 1 to 16 stand one above the low four bits of the status byte, so 5
        // matches 0xB4.
        ZeMIDIController& c = Controller(i);
        c.Assign(source, ZeString("1"), 0.0, 1.0);
        c.Channel = channel;
        c.Interpolated = false;
        return c;
    }
    void Send(uint8_t status, uint8_t data1, uint8_t data2, int32_t position = 0)
    {
        // This only puts the message into the plug-in's queue at a sample offset within the coming
        // block. No parameter moves until a block is processed, and messages sent before the same
        // Run are handled in that one block.
        const uint8_t message[4] = {status, data1, data2, 0};
        plugin->ScheduleMIDIEvent(position, message);
    }
    /// The GUI thread's periodic update hands the settings made here to the MIDI handling first.
    void Run(int32_t blocks = 1)
    {
        // Without this call the block would work with the settings of the last hand-over, so a
        // change a test has just made would not count yet. Tests of the hand-over itself call
        // host->Process directly. Nothing is reported to the host here; that takes ProcessUpdate.
        set->RefreshMappings();
        for (int32_t i = 0; i < blocks; ++i)
            host->Process(kBlock);
    }
    // The extras are counted from 0 while the parameters are named from "1", so extras[0] is
    // parameter "1". The member first is something else: the position of that parameter in the
    // plug-in's whole list.
    double First() const { return plugin->extras[0]->GetValue(); }
    double Second() const { return plugin->extras[1]->GetValue(); }

    ZeGainTestPlugin* plugin;
    std::unique_ptr<ZeTestHost> host;
    ZeMIDIControllerSet* set = nullptr;
    // A negative index means not found, both in FindParameterIndex and in a controller's
    // targetIndex, so -1 cannot be mistaken for a real parameter.
    int32_t first = -1;
    int32_t second = -1;
};

// Store works in both directions and the context's flag picks which. The context keeps a plain
// pointer to the root, so the tree has to outlive the call; afterwards the caller owns it and can
// load it into another rig.
std::unique_ptr<ZeXMLElement> Save(ZeMIDIControllerSet& set)
{
    auto root = std::make_unique<ZeXMLElement>(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, root.get()};
    set.Store(save);
    return root;
}

// Flags of 0 mean loading. A load is not a merge: a controller that has no element in the tree is
// reset, as the test of damaged values shows.
void Load(ZeMIDIControllerSet& set, ZeXMLElement& root)
{
    ZeStoreContext load{0, &root};
    set.Store(load);
}

std::unique_ptr<ZeXMLElement> Tree(const char* text)
{
    ZeMemoryStream stream;
    // strlen leaves out the closing zero byte, so the parser sees the text alone. Writing moves
    // the stream's position to the end, and without the Seek back to the start LoadFromStream
    // would find nothing to read.
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    stream.Seek(0, ZeSeekOrigin::Begin);
    auto tree = std::make_unique<ZeXMLElement>();
    tree->LoadFromStream(stream);
    return tree;
}
} // namespace

TEST(ZeMIDIControllerTest, SourceTableNamesEveryRow)
{
    // The table is indexed by the source id itself. In the rows checked here, ids up to 127 carry
    // their own number in the text, 128 to 134 are special sources, and Main n sits at 134 + n, so
    // Main 1 is 135 and Main 16 is 150.
    const char* const* names = ZeMIDISource::GetNames();
    struct Case
    {
        int32_t id;
        const char* name;
    };
    const Case cases[] = {{0, "Global 000 Bank select"},
                          {3, "Global 003"},
                          {16, "User 016 Knob 1"},
                          {31, "User 031 Ctrl 10"},
                          {32, "X 032"},
                          {64, "Pedals 064 Sustain"},
                          {74, "Synth 074 Cut-off"},
                          {95, "Effects 095 Phaser"},
                          {119, "Utility 119"},
                          {124, "Action 124 off"},
                          {127, "Action 127 Poly on"},
                          {128, "Special Aftertouch"},
                          {130, "Special Velocity (on & off)"},
                          {134, "Special Note index (on)"},
                          {135, "Main 1"},
                          {150, "Main 16"}};
    for (const Case& c : cases)
        EXPECT_STREQ(names[c.id], c.name) << c.id;
}

TEST(ZeMIDIControllerTest, MapValueFollowsRangeModesAndInversion)
{
    ControllerRig rig;
    // MapValue is called on the controller directly, so it sees the settings just made and needs
    // neither a hand-over nor a block.
    ZeMIDIController& c = rig.Controller(0);
    struct Case
    {
        const char* name;
        int32_t mode;
        double value, maxValue, range;
        bool invert;
        double x, expected;
    };
    // Mode 4 runs from Value to MaxValue: 0.2 + 0.5 x 0.6 = 0.5, and inversion swaps the ends.
    // Mode 0 moves around Value by the same distance both ways, cut to what fits: around 0.9 only
    // 0.1 is left above, so the low end is 0.9 - 0.1 = 0.8 and not 0. A mode that is not known
    // gives Value whatever x is.
    const Case cases[] = {
        {"interval low", 4, 0.2, 0.8, 1.0, false, 0.0, 0.2},
        {"interval middle", 4, 0.2, 0.8, 1.0, false, 0.5, 0.5},
        {"interval high", 4, 0.2, 0.8, 1.0, false, 1.0, 0.8},
        {"interval inverted", 4, 0.2, 0.8, 1.0, true, 0.0, 0.8},
        {"up and down low", 0, 0.5, 1.0, 1.0, false, 0.0, 0.0},
        {"up and down high", 0, 0.5, 1.0, 1.0, false, 1.0, 1.0},
        {"up and down limited", 0, 0.9, 1.0, 1.0, false, 1.0, 1.0},
        {"up and down limited low", 0, 0.9, 1.0, 1.0, false, 0.0, 0.8},
        {"other mode gives value", 7, 0.3, 1.0, 1.0, false, 1.0, 0.3},
    };
    for (const Case& k : cases)
    {
        // One controller serves all the cases, so each case writes all five settings; one left out
        // would carry over from the case before.
        SCOPED_TRACE(k.name);
        c.FullRange = k.mode;
        c.Value.SetValue(k.value);
        c.MaxValue.SetValue(k.maxValue);
        c.Range.SetValue(k.range);
        c.Invert.SetOn(k.invert);
        EXPECT_NEAR(c.MapValue(k.x), k.expected, 1e-9);
    }
}

TEST(ZeMIDIControllerTest, MessagesReachControllersOfTheirSourceAndChannel)
{
    struct Case
    {
        const char* name;
        int32_t source;
        int32_t channel;
        uint8_t status, data1, data2;
        double expected; // -1: the target stays
    };
    // Pitch bend joins two 7-bit halves, low half first: 0x7F, 0x7F is 16383 and 0, 0x40 is the
    // centre 8192. Full bend up therefore gives 0.5 + 8191 / 16384, just under 1. Aftertouch has
    // its value in the first data byte. Note on/off ignores how hard the key was struck: velocity
    // 10 still gives 1.
    const Case cases[] = {
        {"modulation wheel, any channel", 1, 0, 0xB3, 1, 127, 1.0},
        {"modulation wheel, its channel", 1, 5, 0xB4, 1, 127, 1.0},
        {"modulation wheel, other channel", 1, 5, 0xB3, 1, 127, -1.0},
        {"other controller number", 1, 0, 0xB0, 2, 127, -1.0},
        {"aftertouch", 128, 0, 0xD0, 64, 0, 63.0 / 127.0},
        {"pitch bend up", 129, 0, 0xE0, 0x7F, 0x7F, 0.5 + (16383.0 - 8192.0) / 8192.0 / 2.0},
        {"pitch bend centre", 129, 0, 0xE0, 0, 0x40, 0.5},
        {"velocity of a note-on", 130, 0, 0x90, 60, 127, 1.0},
        {"note on/off", 132, 0, 0x90, 60, 10, 1.0},
        {"note index", 133, 0, 0x90, 127, 10, 1.0},
        {"note index (on) ignores note-offs", 134, 0, 0x80, 127, 10, -1.0},
        {"main 2 is the breath controller", 136, 0, 0xB0, 2, 127, 1.0},
        {"main 4 is off", 138, 0, 0xB0, 4, 127, -1.0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // A new rig per case keeps the last note-on's channel and other MIDI state out of the next
        // case. The start value 0.25 is none of the expected results, so a target that was left
        // alone can be told from one that was set.
        ControllerRig rig;
        rig.plugin->extras[0]->SetValue(0.25);
        rig.Bind(0, k.source, k.channel);
        rig.Send(k.status, k.data1, k.data2);
        rig.Run();
        EXPECT_NEAR(rig.First(), k.expected < 0.0 ? 0.25 : k.expected, 1e-9);
    }
}

TEST(ZeMIDIControllerTest, AnyChannelFollowsTheLastNoteOnChannelWithSingleChannel)
{
    ControllerRig rig;
    rig.Bind(0, 1, 0);
    rig.Send(0xB7, 1, 127);
    rig.Run();
    EXPECT_NEAR(rig.First(), 1.0, 1e-9) << "before any note every channel counts";
    // Status 0x92 is channel 3 and 0xB7 is channel 8. Both messages are due at sample 0 of the
    // same block, so the test also relies on their being handled in the order sent: the note has
    // to name the channel before the control change is judged.
    rig.Send(0x92, 60, 100);
    rig.Send(0xB7, 1, 1);
    rig.Run();
    EXPECT_NEAR(rig.First(), 1.0, 1e-9) << "channel 8 is not the last note-on channel 3";
    // Raw 1 already reads as 0. A control change maps 1 to 0, 64 to exactly 0.5 and 127 to 1,
    // which fits (raw - 1) / 126, and the middle of a knob thus lands on the middle of the range.
    rig.Send(0xB2, 1, 1);
    rig.Run();
    EXPECT_NEAR(rig.First(), 0.0, 1e-9);
    // The note-on of channel 3 is still the last one here, so only the option can let channel 8
    // through again.
    rig.plugin->GetMIDIOptions().singleChannel = false;
    rig.Send(0xB7, 1, 127);
    rig.Run();
    EXPECT_NEAR(rig.First(), 1.0, 1e-9);
}

TEST(ZeMIDIControllerTest, TwoControllersOfOneSourceBothMove)
{
    ControllerRig rig;
    rig.Bind(0, 7, 0);
    ZeMIDIController& other = rig.Controller(1);
    // Assign also puts the controller into interval mode, which is why MapValue(1.0) gives the
    // maximum of 0.5. The two targets end at different values from one message, so a mix-up of
    // their ranges or targets would show.
    other.Assign(7, ZeString("2"), 0.0, 0.5);
    other.Interpolated = false;
    EXPECT_EQ(other.targetIndex, rig.second);
    EXPECT_NEAR(other.MapValue(1.0), 0.5, 1e-9);
    rig.Send(0xB0, 7, 127);
    rig.Run();
    EXPECT_NEAR(rig.First(), 1.0, 1e-9);
    EXPECT_NEAR(rig.Second(), 0.5, 1e-9);
}

TEST(ZeMIDIControllerTest, ToggleSwitchesOnRisingEdgesOrEveryValueWithTrigger)
{
    // Values 0.7, 0.8, 0.2, 0.9 (raw 89, 102, 26, 114).
    const uint8_t raw[] = {89, 102, 26, 114};
    // Without Trigger the target flips only when the value rises into the upper half: 0.7 switches
    // on, 0.8 is no new edge, 0.2 falls and changes nothing, 0.9 rises again and switches off.
    // With Trigger each of the four messages flips it, the low one too.
    for (const bool trigger : {false, true})
    {
        SCOPED_TRACE(trigger);
        ControllerRig rig;
        ZeMIDIController& c = rig.Bind(0, 1, 0);
        c.Toggle = true;
        c.Trigger = trigger;
        std::vector<double> seen;
        for (const uint8_t value : raw)
        {
            rig.Send(0xB0, 1, value);
            rig.Run();
            seen.push_back(rig.First());
        }
        const std::vector<double> expected =
            trigger ? std::vector<double>{1.0, 0.0, 1.0, 0.0} : std::vector<double>{1.0, 1.0, 1.0, 0.0};
        // An exact comparison is possible because a toggle writes one of the two range ends, 0 or
        // 1, and no value computed in between.
        EXPECT_EQ(seen, expected);
    }
}

TEST(ZeMIDIControllerTest, TriggerSetsTheMaximumAndTheMinimumFollows1024SamplesLater)
{
    ControllerRig rig;
    ZeMIDIController& c = rig.Bind(0, 1, 0);
    // Here Toggle stays off, so the trigger gives a pulse: a high value sets MaxValue, and a
    // second message brings the target back to Value.
    c.Trigger = true;
    c.Value.SetValue(0.25);
    c.MaxValue.SetValue(0.75);
    rig.Send(0xB0, 1, 127);
    rig.Run();
    EXPECT_NEAR(rig.First(), 0.75, 1e-9);
    // This stops the test if the queue is empty, since the next line reads its first entry.
    ASSERT_EQ(rig.plugin->GetMIDIQueue().size(), 1u) << "the follow-up waits in the queue";
    // The follow-up is a control change with value 0, so it takes the ordinary way through the
    // mapping and lands on the minimum of 0.25.
    EXPECT_EQ(rig.plugin->GetMIDIQueue()[0].bytes[2], 0);
    // With the block already run this makes 16 blocks, samples 0 to 1023. The follow-up is due at
    // sample 1024, the first one of the next block, so the maximum must still stand here.
    rig.Run(1024 / kBlock - 1);
    EXPECT_NEAR(rig.First(), 0.75, 1e-9);
    rig.Run();
    EXPECT_NEAR(rig.First(), 0.25, 1e-9);
    // Raw 20 reads about 0.15, in the lower half. If such a value started a pulse too, the
    // follow-up with value 0 would schedule another one, and so on without end.
    rig.Send(0xB0, 1, 20);
    rig.Run();
    EXPECT_TRUE(rig.plugin->GetMIDIQueue().empty()) << "a low value schedules nothing";
}

TEST(ZeMIDIControllerTest, InterpolatedControllersGlideToTheirValueOverTheEditRamp)
{
    // At 48 kHz the edit ramp is 960 samples: 15 blocks of 64.
    for (const bool interpolated : {false, true})
    {
        SCOPED_TRACE(interpolated ? "interpolated" : "at once");
        ControllerRig rig;
        // The start value is set and a block is run before the controller is bound, so the glide
        // has a settled 0.25 to start from.
        rig.plugin->SetParameterValue(rig.first, 0.25);
        rig.Run();
        rig.Bind(0, 1, 0).Interpolated = interpolated;
        rig.Send(0xB0, 1, 127);
        rig.Run();
        if (!interpolated)
        {
            EXPECT_NEAR(rig.First(), 1.0, 1e-9);
            continue;
        }
        double previous = rig.First();
        EXPECT_GT(previous, 0.25);
        // An even glide from 0.25 to 1 gains 0.75 / 15 = 0.05 in a block, so about 0.3 is due
        // here. The wide bound of 0.5 leaves the shape of the curve open but catches a jump.
        EXPECT_LT(previous, 0.5) << "one block of 64 samples covers a fifteenth of the ramp";
        for (int32_t block = 1; block < 15; ++block)
        {
            rig.Run();
            EXPECT_GT(rig.First(), previous) << "block " << block;
            previous = rig.First();
        }
        rig.Run();
        EXPECT_NEAR(rig.First(), 1.0, 1e-9);
        // A new value on the way glides on from where the ramp stands.
        rig.Send(0xB0, 1, 0);
        rig.Run();
        // Raw 0 sends the target from 1 to 0. After one block of fifteen an even glide stands near
        // 0.93, so a value between 0.5 and 1 shows that it left from the present value and did not
        // jump.
        EXPECT_LT(rig.First(), 1.0);
        EXPECT_GT(rig.First(), 0.5);
        rig.Run(15);
        EXPECT_NEAR(rig.First(), 0.0, 1e-9);
    }
}

namespace
{
// The time the plug-in is shown, in milliseconds. It stands still unless a test moves it, so the
// length of a pause in the audio does not depend on how fast the machine runs.
uint32_t g_controllerNow = 5000;
uint32_t ControllerClock()
{
    return g_controllerNow;
}
} // namespace

TEST(ZeMIDIControllerTest, AnInterpolatedChangeWithoutAudioGoesInAtOnceAndEndsTheGlide)
{
    // The clock belongs to the class and so to every plug-in. It goes in before the rig is built,
    // so that the times the rig notes come from it, and the nullptr at the end takes it out for
    // the tests that follow.
    ZeAudioPluginBase::SetMillisecondClock(&ControllerClock);
    ControllerRig rig;
    rig.plugin->SetParameterValue(rig.first, 0.25);
    rig.Run();
    rig.Bind(0, 1, 0).Interpolated = true;
    rig.Send(0xB0, 1, 127);
    // Three of fifteen blocks bring the target from 0.25 to about 0.4, well short of 1, so there
    // is a glide left to drop.
    rig.Run(3);
    ASSERT_LT(rig.First(), 1.0) << "the controller's glide is under way";
    // The last block ran at time 5000, so the plug-in now sees 1025 ms without audio. With no
    // blocks coming, a glide would never move on, and therefore the value has to go in directly.
    g_controllerNow += 1025;
    rig.plugin->SetParameterInterpolated(rig.first, 0.5);
    EXPECT_NEAR(rig.First(), 0.5, 1e-9) << "no audio for more than a second";
    // The applied value is checked as well as the value itself: both must be at 0.5 without
    // another block.
    EXPECT_NEAR(rig.plugin->extras[0]->GetAppliedValue(), 0.5, 1e-9);
    // Sixteen blocks are longer than the ramp, so if the old glide had survived it would have
    // carried the parameter on to 1 by now.
    rig.Run(16);
    EXPECT_NEAR(rig.First(), 0.5, 1e-9) << "the glide that was under way is dropped";
    // Indexes outside the list are ignored.
    rig.plugin->SetParameterInterpolated(-1, 0.75);
    rig.plugin->SetParameterInterpolated(1 << 20, 0.75);
    EXPECT_NEAR(rig.First(), 0.5, 1e-9);
    ZeAudioPluginBase::SetMillisecondClock(nullptr);
}

TEST(ZeMIDIControllerTest, AGoneTargetStaysUnresolvedAndSetsNothing)
{
    ControllerRig rig;
    ZeMIDIController& c = rig.Controller(0);
    // An unknown name is no error: Assign returns as usual and leaves targetIndex at -1. The
    // message that follows does match the controller's source, so it is the missing target alone
    // that keeps it from writing.
    c.Assign(1, ZeString("No such parameter"), 0.0, 1.0);
    EXPECT_EQ(c.targetIndex, -1);
    // Both parameters get a start value that the message could not produce, so a write to the
    // wrong one would show as well.
    rig.plugin->extras[0]->SetValue(0.25);
    rig.plugin->extras[1]->SetValue(0.25);
    rig.Send(0xB0, 1, 127);
    rig.Run();
    EXPECT_DOUBLE_EQ(rig.First(), 0.25);
    EXPECT_DOUBLE_EQ(rig.Second(), 0.25);
}

TEST(ZeMIDIControllerTest, RangeEndsReadInTheTargetsTexts)
{
    ControllerRig rig;
    ZeMIDIController& c = rig.Controller(0);
    c.Value.SetValue(0.25);
    EXPECT_EQ(c.Value.GetValueText(), FormatRatioAsPercent(0.25)) << "without a target: percent";
    c.Assign(1, ZeString("Gain"), 0.25, 0.75);
    ASSERT_NE(rig.plugin->GetRecord(c.targetIndex), nullptr);
    ZeParameter* target = rig.plugin->GetRecord(c.targetIndex)->parameter;
    ASSERT_EQ(target, &rig.plugin->gain);
    // This guards the checks after it. If the gain's text were a percentage too, they would pass
    // even with the range ends ignoring their target.
    EXPECT_NE(target->GetValueTextAt(0.25), FormatRatioAsPercent(0.25)) << "the target reads in decibels";
    EXPECT_EQ(c.Value.GetValueText(), target->GetValueTextAt(0.25));
    // The binding turns a given number into text without reading the parameter's present value;
    // here it must use the target's format just as GetValueText does.
    EXPECT_EQ(c.MaxValue.GetBinding()->NormalizedToText(0.75), target->GetValueTextAt(0.75));
    c.Assign(1, ZeString("No such parameter"), 0.25, 0.75);
    EXPECT_EQ(c.Value.GetValueText(), FormatRatioAsPercent(0.25)) << "a gone target: percent again";
}

TEST(ZeMIDIControllerTest, ChangesReachTheHostFromTheGuiThreadUpdate)
{
    ControllerRig rig;
    rig.Bind(0, 1, 0);
    // Set-up may already have reported values, so the test counts from here. Run hands over
    // settings but makes no reports, which lets the check after it show that the block alone tells
    // the host nothing.
    const size_t before = rig.host->adapter.values.size();
    rig.Send(0xB0, 1, 127);
    rig.Run();
    EXPECT_EQ(rig.host->adapter.values.size(), before) << "nothing is reported from the audio thread";
    rig.plugin->ProcessUpdate();
    ASSERT_EQ(rig.host->adapter.values.size(), before + 1);
    EXPECT_NEAR(rig.host->adapter.values.back(), 1.0, 1e-9);
}

TEST(ZeMIDIControllerTest, NoteControllerModes)
{
    ControllerRig rig;
    ZeMIDINoteController& n = rig.NoteController(0);
    n.Value.SetValue(0.0);
    n.MaxValue.SetValue(1.0);
    struct Case
    {
        const char* name;
        int32_t mode, noteMin, noteMax, shift;
        bool fonr;
        int32_t note;
        bool taken;
        double expected;
    };
    // Key mode is linear over the note range: (66 - 36) / 60 = 0.5. The octave mode uses the place
    // in the octave: 71 is a B, 11 of 11. The frequency modes span 20 Hz to 20 kHz, three decades,
    // hence the division by 3; a shift of 12 lifts note 57 to 69, which is 440 Hz.
    const Case cases[] = {
        {"key low end", 0, 36, 96, 0, false, 36, true, 0.0},
        {"key high end", 0, 36, 96, 0, false, 96, true, 1.0},
        {"key middle", 0, 36, 96, 0, false, 66, true, 0.5},
        {"key outside", 0, 36, 96, 0, false, 30, false, 0.0},
        {"key outside, functional", 0, 36, 96, 0, true, 30, true, 0.0},
        {"key in octave", 1, 0, 127, 0, false, 71, true, 1.0},
        {"logarithmic 440 Hz", 3, 0, 127, 0, false, 69, true, (std::log10(440.0) - std::log10(20.0)) / 3.0},
        {"linear 440 Hz", 2, 0, 127, 0, false, 69, true, (440.0 - 20.0) / 19980.0},
        {"logarithmic shifted an octave", 3, 0, 127, 12, false, 57, true, (std::log10(440.0) - std::log10(20.0)) / 3.0},
        {"key ignores the shift", 0, 36, 96, 12, false, 66, true, 0.5},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        n.Mode = k.mode;
        n.NoteMin = k.noteMin;
        n.NoteMax = k.noteMax;
        n.Shift.SetValue(k.shift);
        n.FONR = k.fonr;
        double value = -1.0;
        // The returned flag says whether the note counts at all. For a refused note the test does
        // not look at value, so nothing is promised about what it holds then. With FONR on, a note
        // below the range is taken and gives the low end.
        EXPECT_EQ(n.ComputeKeyValue(k.note, 0.0, value), k.taken);
        if (k.taken)
        {
            EXPECT_NEAR(value, k.expected, 1e-9);
        }
    }
}

/// Note controller 0 switching parameter "1" between 0.2 and 0.8 on any C (On/Off, all octaves).
ZeMIDINoteController& OnOffNoteController(ControllerRig& rig)
{
    rig.plugin->GetMIDIOptions().noteControllersEnabled = true;
    ZeMIDINoteController& n = rig.NoteController(0);
    n.ParameterName = ZeString("1");
    // Setting the name does not look the parameter up; ResolveTarget does. Assign takes care of
    // this for the ordinary controllers, but a note controller set up by hand needs the call.
    n.ResolveTarget();
    n.Enabled.SetOn(true);
    n.Value.SetValue(0.2);
    n.MaxValue.SetValue(0.8);
    n.Mode = 5;
    n.Note = 60;
    return n;
}

TEST(ZeMIDIControllerTest, NoteControllersDriveTargetsFromPlayedNotes)
{
    // A note controller's target glides to its new value over the edit ramp (15 blocks of 64 at
    // 48 kHz), as an interpolated controller's does.
    constexpr int32_t kRamp = 16;
    ControllerRig rig;
    ZeMIDINoteController& n = OnOffNoteController(rig);
    rig.Run(); // the first block of the set-up plug-in
    const double before = rig.First();
    ASSERT_LT(before, 0.5);
    // Note 24 is not the note 60 that was set, but both are a C: 24 and 60 leave the same
    // remainder, 0, when divided by 12. The mode takes the note name in each octave.
    rig.Send(0x90, 24, 100);
    rig.Run();
    EXPECT_GT(rig.First(), before) << "under way";
    EXPECT_LT(rig.First(), 0.8) << "gliding, not there at once";
    // One block more than the ramp's fifteen, so the glide has surely ended whatever offset it
    // began at.
    rig.Run(kRamp);
    EXPECT_NEAR(rig.First(), 0.8, 1e-9);
    rig.Send(0x80, 24, 0);
    rig.Run(kRamp);
    EXPECT_NEAR(rig.First(), 0.2, 1e-9);

    n.Mode = 6; // Switch
    for (const double expected : {0.8, 0.2, 0.8})
    {
        // Switch mode flips on the note-on only. The note-off ten samples later falls into the
        // same block, and if it counted too, each pair would cancel itself out and the three
        // expected values would not alternate.
        rig.Send(0x90, 60, 100);
        rig.Send(0x80, 60, 0, 10);
        rig.Run(kRamp);
        EXPECT_NEAR(rig.First(), expected, 1e-9);
    }

    n.Mode = 10; // Velocity (off)
    // A start value of 0.5 is neither range end, so the exact check after the note-on shows that
    // nothing was written. The note-off's own velocity of 127 then leads to the maximum of 0.8.
    rig.plugin->extras[0]->SetValue(0.5);
    rig.Send(0x90, 60, 127);
    rig.Run(kRamp);
    EXPECT_DOUBLE_EQ(rig.First(), 0.5) << "note-ons do nothing";
    rig.Send(0x80, 60, 127);
    rig.Run(kRamp);
    EXPECT_NEAR(rig.First(), 0.8, 1e-9);
}

TEST(ZeMIDIControllerTest, PitchBendMovesFrequencyModesOnlyWhileANoteIsHeld)
{
    constexpr int32_t kRamp = 16;
    ControllerRig rig;
    rig.plugin->GetMIDIOptions().noteControllersEnabled = true;
    ZeMIDINoteController& n = rig.NoteController(0);
    n.ParameterName = ZeString("1");
    n.ResolveTarget();
    n.Enabled.SetOn(true);
    n.Mode = 3;
    // The wheel is first pushed up, so that its return to the centre further down is a real
    // change. Otherwise a controller that skips unchanged bends would pass without looking at the
    // held notes.
    rig.Send(0xE0, 0x7F, 0x7F);
    rig.Run();
    rig.plugin->extras[0]->SetValue(0.125);
    rig.Send(0xE0, 0, 0x40);
    rig.Run(kRamp);
    EXPECT_DOUBLE_EQ(rig.First(), 0.125) << "no note held";
    // Note 69 gives the value to measure from. It stays held through the next bend, and that lets
    // the bend move the target.
    rig.Send(0x90, 69, 100);
    rig.Run(kRamp);
    const double held = rig.First();
    rig.Send(0xE0, 0x7F, 0x7F);
    rig.Run(kRamp);
    const double bent = rig.First();
    // One semitone on the logarithmic scale is log10(2^(1/12)) / 3, about 0.0084 of the whole
    // range. Full bend up is 8191 / 8192 of the way, so the expected move is just under one
    // semitone.
    const double semitone = std::log10(std::pow(2.0, 1.0 / 12.0)) / 3.0;
    EXPECT_NEAR(bent - held, semitone * (16383.0 - 8192.0) / 8192.0, 1e-6);
}

TEST(ZeMIDIControllerTest, StoredListsRoundTripAndWriteOnlyAssignedControllers)
{
    ControllerRig rig;
    ZeMIDIController& c = rig.Controller(2);
    c.Assign(74, ZeString("2"), 0.1, 0.9);
    c.Channel = 5;
    c.Invert.SetOn(true);
    c.FullRange = 1;
    c.Interpolated = false;
    c.Toggle = true;
    ZeMIDINoteController& n = rig.NoteController(1);
    n.ParameterName = ZeString("1");
    n.Mode = 6;
    n.Note = 61;
    n.Shift.SetValue(-3);
    rig.plugin->GetMIDIOptions().singleChannel = false;
    rig.set->m_currentPreset.id = ZeString("Live~Other");
    rig.set->m_currentPreset.name = ZeString("Other");

    const std::unique_ptr<ZeXMLElement> saved = Save(*rig.set);
    ZeXMLElement* controllers = saved->FindSubItem(ZeString("Controllers"));
    ASSERT_NE(controllers, nullptr);
    // Unassigned controllers are left out, so the element's name has to carry the position:
    // Controller2 must come back as number 2, not as the first in the list.
    EXPECT_EQ(controllers->FindSubItem(ZeString("Controller0")), nullptr);
    ASSERT_NE(controllers->FindSubItem(ZeString("Controller2")), nullptr);

    // Loading into a second plug-in makes sure that the values checked come from the tree and not
    // from what the first rig still holds.
    ControllerRig other;
    Load(*other.set, *saved);
    ZeMIDIController& d = other.Controller(2);
    EXPECT_TRUE(d.Enabled.IsOn());
    EXPECT_EQ(d.ParameterName, ZeString("2"));
    // The index must be valid in the plug-in that loads, so it is compared with that rig's own
    // index for the parameter name.
    EXPECT_EQ(d.targetIndex, other.second);
    EXPECT_EQ(d.Controller.GetIndex(), 74);
    EXPECT_EQ(d.Channel, 5);
    EXPECT_TRUE(d.Invert.IsOn());
    EXPECT_EQ(d.FullRange, 1);
    EXPECT_FALSE(d.Interpolated);
    EXPECT_TRUE(d.Toggle);
    EXPECT_NEAR(d.Value.GetValue(), 0.1, 1e-12);
    EXPECT_NEAR(d.MaxValue.GetValue(), 0.9, 1e-12);
    EXPECT_FALSE(other.plugin->GetMIDIOptions().singleChannel);
    EXPECT_EQ(other.set->m_currentPreset.name, ZeString("Other"));
    ZeMIDINoteController& m = other.NoteController(1);
    EXPECT_EQ(m.Mode, 6);
    EXPECT_EQ(m.Note, 61);
    EXPECT_EQ(m.Shift.GetValue(), -3);
    // Saving again and comparing the trees covers the attributes that are not checked one by one,
    // such as the shift of other note controllers or the preset's id.
    EXPECT_EQ(Save(*other.set)->Compare(*saved), 0);
}

TEST(ZeMIDIControllerTest, LoadingResetsWhatIsMissingAndClampsDamagedValues)
{
    ControllerRig rig;
    // Two controllers are assigned first so that their reset can be seen; on fresh ones the checks
    // would pass even if loading skipped them.
    rig.Controller(0).Assign(7, ZeString("1"), 0.0, 1.0);
    rig.Controller(1).Assign(7, ZeString("1"), 0.0, 1.0);
    const std::unique_ptr<ZeXMLElement> tree =
        Tree("<state><Controllers><Controller2 Enabled=\"1\" ParameterName=\"2\" Value=\"7\" MaxValue=\"-3\" "
             "Channel=\"40\" Controller=\"999\"/><Controller3 Enabled=\"1\" Value=\"0.5\"/></Controllers>"
             "<NoteControllers><NoteController0 ParameterName=\"1\" Mode=\"Key\" Logarithmic=\"0\"/>"
             "<NoteController1 ParameterName=\"1\" Mode=\"Nonsense\"/><NoteController2 ParameterName=\"1\"/>"
             "</NoteControllers></state>");
    Load(*rig.set, *tree);
    EXPECT_TRUE(rig.Controller(0).ParameterName.IsEmpty()) << "controllers without an element are reset";
    EXPECT_FALSE(rig.Controller(1).Enabled.IsOn());
    ZeMIDIController& c = rig.Controller(2);
    // Each value is clamped by itself: 7 becomes 1 and -3 becomes 0. The ends are not put in order
    // afterwards, so Value may be above MaxValue, which simply runs the range downwards.
    EXPECT_DOUBLE_EQ(c.Value.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(c.MaxValue.GetValue(), 0.0);
    EXPECT_EQ(c.Channel, 16);
    // An id beyond the source table is pulled back to its last row, so that it can still be used
    // as an index into the names.
    EXPECT_EQ(c.Controller.GetIndex(), ZeMIDISource::kCount - 1);
    EXPECT_FALSE(rig.Controller(3).Enabled.IsOn()) << "no name: reset whatever the rest says";
    // The Mode attribute says Key, but Logarithmic="0" stands beside it and selects the linear
    // frequency mode, number 2.
    EXPECT_EQ(rig.NoteController(0).Mode, 2) << "the older switch overrides the mode";
    EXPECT_EQ(rig.NoteController(1).Mode, 0) << "an unknown mode is Key";
    EXPECT_EQ(rig.NoteController(2).Mode, 3) << "a missing mode is Logarithmic";
}

TEST(ZeMIDIControllerTest, PresetsLeaveControllersAloneWhenAsked)
{
    ControllerRig rig;
    rig.Controller(0).Assign(7, ZeString("1"), 0.0, 1.0);
    rig.NoteController(0).ParameterName = ZeString("1");
    rig.plugin->GetMIDIOptions().doNotLoadControllersFromPresets = true;
    // The preset has no elements for controllers at all, which in an ordinary load would reset
    // them. With the option on, controller 0 has to keep both its name and its resolved index,
    // while the note controller is cleared as usual.
    const std::unique_ptr<ZeXMLElement> preset = Tree("<preset/>");
    preset->SetFlags(ZeXMLElement::kRootFlag);
    Load(*rig.set, *preset);
    EXPECT_EQ(rig.Controller(0).ParameterName, ZeString("1"));
    EXPECT_EQ(rig.Controller(0).targetIndex, rig.first);
    EXPECT_TRUE(rig.NoteController(0).ParameterName.IsEmpty()) << "note controllers still load";
}

TEST(ZeMIDIControllerTest, AssignmentReusesFindsFreeOrRefuses)
{
    ControllerRig rig(2);
    rig.plugin->GetMIDIOptions().controllersEnabled = false;
    // Being enabled is not enough to count as in use here: once the controllers are switched on by
    // the first assignment, this one is still handed out further down.
    rig.Controller(1).Enabled.SetOn(true);
    EXPECT_EQ(rig.set->AssignParameterToController(ZeString("1")), 0) << "switching on frees every controller";
    EXPECT_TRUE(rig.plugin->GetMIDIOptions().controllersEnabled);
    ZeMIDIController& c = rig.Controller(0);
    EXPECT_EQ(c.Controller.GetIndex(), 1);
    EXPECT_EQ(c.targetIndex, rig.first);
    c.Channel = 3;
    // A parameter that already has a controller gets the same one back, with the user's channel
    // untouched. A fresh assignment could have put other settings in its place.
    EXPECT_EQ(rig.set->AssignParameterToController(ZeString("1")), 0);
    EXPECT_EQ(c.Channel, 3) << "an assigned controller is reused as it is";
    EXPECT_EQ(rig.set->AssignParameterToController(ZeString("2")), 1);
    try
    {
        // Both controllers have a parameter by now, "1" and "2", so a third one has to fail. The
        // exception is caught by hand because its text is checked as well, not just its type.
        rig.set->AssignParameterToController(ZeString("Gain"));
        FAIL() << "no free controller";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Sorry, all controllers are already in use."));
    }
}

// The parameter menu's "MIDI learn" gives the parameter a controller (its own, or the first free
// one) and opens the MIDI settings on that controller.
TEST(ZeMIDIControllerTest, TheParameterMenusMIDILearnAssignsAControllerAndOpensItsSettings)
{
    ControllerRig rig(2);
    std::vector<int32_t> opened;
    {
        ZeObservingEditorKit kit;
        // The callback keeps a reference to opened, which is therefore declared outside the block
        // and outlives the kit.
        kit.showMIDISettings = [&opened](ZeAudioPlugin&, int32_t controller) { opened.push_back(controller); };
        // Controllers are given out in the order of asking, not of the parameters: "2" asks first
        // and gets 0, "1" gets 1. The third call asks for "2" again and must open controller 0,
        // not look for a free one.
        ZeAudioPluginEditor::Of(rig.plugin)->OnParameterMenu(rig.second, 2);
        ZeAudioPluginEditor::Of(rig.plugin)->OnParameterMenu(rig.first, 2);
        ZeAudioPluginEditor::Of(rig.plugin)->OnParameterMenu(rig.second, 2);
    }
    EXPECT_EQ(opened, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(rig.Controller(0).targetIndex, rig.second);
    EXPECT_EQ(rig.Controller(1).targetIndex, rig.first);
    EXPECT_TRUE(rig.Controller(0).Enabled.IsOn());
}

TEST(ZeMIDIControllerTest, TheFirst32ControllersBecomeHostParameters)
{
    ControllerRig rig(40);
    // Forty controllers exist, but the list of host parameters stops after the 32nd, so the
    // settings of number 33 cannot be found by name.
    EXPECT_GE(rig.plugin->FindParameterIndex(ZeString("MIDI controllers - 32 Enabled")), 0);
    EXPECT_LT(rig.plugin->FindParameterIndex(ZeString("MIDI controllers - 33 Enabled")), 0);
    EXPECT_GE(rig.plugin->FindParameterIndex(ZeString("MIDI note controllers - 32 Shift")), 0);
}

// Under the old automation layout the controllers' settings are automatable with the order value
// the preset triggers have too; the controllers are registered before the triggers and so keep the
// host places in front of them.
TEST(ZeMIDIControllerTest, TheControllersComeBeforeThePresetTriggersInTheHostList)
{
    auto* plugin = new ZeGainTestPlugin(2);
    // The count, the compatibility switch and the layout version all have to be in place before
    // Setup, which builds the parameter list from them.
    plugin->SetSetupMIDIControllerCount(2);
    plugin->SetAutomationCompatibilityV10(true);
    plugin->SetParameterLayoutVersion(110000);
    ZeTestHost host(plugin, 48000.0);
    plugin->Setup();
    const int32_t enabled = plugin->FindParameterIndex(ZeString("MIDI controllers - 2 Enabled"));
    const int32_t previous = plugin->FindParameterObject(&plugin->GetPresetPreviousParameter());
    ASSERT_GE(enabled, 0);
    ASSERT_GE(previous, 0);
    // Both parameters must be automatable for the comparison to say anything about the host's
    // list; the plug-in's own order alone would not.
    ASSERT_TRUE(plugin->GetRecord(enabled)->parameter->HasFlag(ZeParameterFlag::Automatable));
    ASSERT_TRUE(plugin->GetPresetPreviousParameter().HasFlag(ZeParameterFlag::Automatable));
    EXPECT_LT(enabled, previous);
}

TEST(ZeMIDIControllerTest, EachTargetMovedInABlockIsReportedOnceWithItsLatestValue)
{
    // 300 controllers on 150 parameters, two on each: five control changes are 1500 moves in one
    // block, far more than the report ring holds. The host hears of every target once, with the
    // value it ended at.
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(150);
    plugin->SetSetupMIDIControllerCount(300);
    ZeTestHost host(plugin, 48000.0);
    plugin->Setup();
    ZeMIDIControllerSet& set = *plugin->GetMIDIControllerSet();
    std::vector<int32_t> targets;
    for (int32_t i = 0; i < 300; ++i)
    {
        ZeMIDIController& c = set.GetController(i);
        // Integer division pairs the controllers: i = 0 and 1 go to parameter "1", 298 and 299 to
        // "150". Only the even ones add their index to targets, so each target is listed once.
        c.Assign(1, ZeString::FromInteger(i / 2 + 1), 0.0, 1.0);
        c.Interpolated = false;
        if (i % 2 == 0)
            targets.push_back(c.targetIndex);
    }
    set.RefreshMappings();
    // This first block and update flush whatever the set-up still had to report, so that the
    // counts below start clean of it.
    host.Process(kBlock);
    plugin->ProcessUpdate();
    for (const uint8_t value : {10, 80, 120, 30, 64})
    {
        const uint8_t message[4] = {0xB0, 1, value, 0};
        plugin->ScheduleMIDIEvent(0, message);
    }
    const size_t before = host.adapter.log.size();
    const size_t valuesBefore = host.adapter.values.size();
    host.Process(kBlock);
    plugin->ProcessUpdate();
    std::map<int32_t, int32_t> notices;
    // rfind with position 0 tests for the prefix only, and the number after its nine characters is
    // the parameter's index. Counting per index shows both a target reported twice and one left
    // out.
    for (size_t i = before; i < host.adapter.log.size(); ++i)
        if (host.adapter.log[i].rfind("automate ", 0) == 0)
            ++notices[std::stoi(host.adapter.log[i].substr(9))];
    // The sizes must agree before the loop looks targets up, because notices[target] would add a
    // missing one with a count of 0.
    ASSERT_EQ(notices.size(), targets.size());
    for (const int32_t target : targets)
        EXPECT_EQ(notices[target], 1) << target;
    // The last control change (raw 64) leaves every target at 0.5.
    for (size_t i = valuesBefore; i < host.adapter.values.size(); ++i)
        EXPECT_NEAR(host.adapter.values[i], 0.5, 1e-9);
    for (int32_t k = 0; k < 150; ++k)
        EXPECT_NEAR(plugin->extras[static_cast<size_t>(k)]->GetValue(), 0.5, 1e-9);

    // A target moved again after its report gets a report of its own.
    const uint8_t again[4] = {0xB0, 1, 127, 0};
    plugin->ScheduleMIDIEvent(0, again);
    const size_t valuesAgain = host.adapter.values.size();
    host.Process(kBlock);
    plugin->ProcessUpdate();
    ASSERT_EQ(host.adapter.values.size(), valuesAgain + targets.size());
    EXPECT_NEAR(host.adapter.values.back(), 1.0, 1e-9);
}

TEST(ZeMIDIControllerTest, BlocksWith128ControllersAllocateNothing)
{
    ControllerRig rig(128);
    // Even controllers follow the modulation wheel and odd ones the pitch bend, and every fourth
    // one glides. All of them write to parameter "1", so direct writes and glides meet on one
    // target within the measured blocks.
    for (int32_t i = 0; i < 128; ++i)
        rig.Bind(i, i % 2 == 0 ? 1 : 129, 0).Interpolated = i % 4 == 0;
    rig.plugin->GetMIDIOptions().noteControllersEnabled = true;
    // A note controller on a target glides there, as the interpolated controllers do.
    ZeMIDINoteController& notes = rig.NoteController(0);
    notes.ParameterName = ZeString("2");
    notes.ResolveTarget();
    notes.Enabled.SetOn(true);
    notes.Mode = 8;
    // A few blocks run first so that one-time work after the set-up is not part of the
    // measurement.
    rig.Run(4);
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (uint8_t v = 0; v < 8; ++v)
            {
                // The highest values are 7 x 16 = 112 and 7 x 8 = 56, inside the seven bits of a
                // data byte. The offsets 0, 5, 9 and 20 spread the messages over the block, with
                // the note switched on and off again inside it.
                rig.Send(0xB0, 1, static_cast<uint8_t>(v * 16));
                rig.Send(0xE0, 0, static_cast<uint8_t>(v * 8), 5);
                rig.Send(0x90, 60, 100, 9);
                rig.Send(0x80, 60, 0, 20);
                rig.Run();
            }
        });
    EXPECT_EQ(counts.later, 0);
}

TEST(ZeMIDIControllerTest, ThePresetTriggerStepsOnceAcrossEachThird)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> values;
        std::vector<int32_t> steps;
    };
    // Raw 64 reads 0.5, 89 0.7, 26 0.2, 39 0.3, 41 0.317; the trigger starts at 0.5, so the first
    // small move's drop to 0.2 steps back once and the moves after it do nothing.
    const Case cases[] = {{"up", {64, 89}, {1}}, {"down", {89, 26}, {1, -1}}, {"small moves", {26, 39, 41}, {-1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The trigger remembers the third it was in, so each case needs a plug-in of its own. In
        // the first case 0.5 causes no step and 0.7 passes two thirds, giving one step up; in the
        // last, 0.3 and 0.317 both stay below one third.
        ControllerRig rig;
        rig.plugin->GetMIDIOptions().previousNextController = ZeMIDIOptions::ControllerSwitch{true, 1, 0};
        std::vector<int32_t> steps;
        rig.plugin->OnPresetStep.AddHandler(rig.plugin, [&](ZePluginEventArgs& args) { steps.push_back(args.value); });
        for (const uint8_t value : c.values)
        {
            rig.Send(0xB0, 1, value);
            rig.Run();
        }
        // Steps are posted as events and not called from the block, so the handler hears of them
        // only when the queue runs.
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(steps, c.steps);
        // The handler refers to steps, which is destroyed before the rig is. Removing it first
        // makes sure that nothing the plug-in does while closing can reach the dead vector.
        rig.plugin->OnPresetStep.RemoveHandlersOf(rig.plugin);
    }
}

// Aftertouch (source 128) and pitch bend (129) step the presets as a controller does: the pressure
// as it comes, the bend moved into 0..1.
TEST(ZeMIDIControllerTest, ThePresetTriggerFollowsAftertouchAndPitchBendToo)
{
    struct Message
    {
        uint8_t status;
        uint8_t data1;
        uint8_t data2;
    };
    struct Case
    {
        const char* name;
        int32_t source;
        std::vector<Message> messages;
        std::vector<int32_t> steps;
    };
    // Raw 100 lies in the upper third and raw 10 in the lower one, and the two bends are the ends
    // of the wheel, so each message crosses over. The last case sends both kinds to a trigger on
    // controller 1 and expects no step.
    const Case cases[] = {
        {"aftertouch up and down", 128, {{0xD0, 100, 0}, {0xD0, 10, 0}}, {1, -1}},
        {"pitch bend up and down", 129, {{0xE0, 0x7F, 0x7F}, {0xE0, 0, 0}}, {1, -1}},
        {"a controller's trigger ignores the bend", 1, {{0xE0, 0x7F, 0x7F}, {0xD0, 0, 0}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.plugin->GetMIDIOptions().previousNextController = ZeMIDIOptions::ControllerSwitch{true, c.source, 0};
        std::vector<int32_t> steps;
        rig.plugin->OnPresetStep.AddHandler(rig.plugin, [&](ZePluginEventArgs& args) { steps.push_back(args.value); });
        for (const Message& m : c.messages)
        {
            rig.Send(m.status, m.data1, m.data2);
            rig.Run();
        }
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(steps, c.steps);
        rig.plugin->OnPresetStep.RemoveHandlersOf(rig.plugin);
    }
}

// Assign announces what it changed, so that an open window follows: Enabled when it was off, the
// range ends when they moved, and the Controller's controls every time.
TEST(ZeMIDIControllerTest, AssignAnnouncesWhatItChanged)
{
    ControllerRig rig;
    ZeMIDIController& c = rig.Controller(2);
    std::map<const ZeParameter*, int32_t> posted;
    ZeEventReceiver receiver;
    // Each handler copies p, because the loop variable is gone by the time the events arrive;
    // posted is shared by reference.
    for (ZeParameter* p : {static_cast<ZeParameter*>(&c.Enabled), static_cast<ZeParameter*>(&c.Controller),
                           static_cast<ZeParameter*>(&c.Value), static_cast<ZeParameter*>(&c.MaxValue)})
        p->OnChange.AddHandler(&receiver, [&posted, p](ZeParameterEventArgs&) { ++posted[p]; });
    struct Case
    {
        const char* name;
        double value;
        double maxValue;
        int32_t enabled;
        int32_t controller;
        int32_t ends;
    };
    // The rows build on each other and use one controller: the second repeats the first, so
    // Enabled is already on and no end moves, and the third changes only MaxValue. Another order
    // would need other counts.
    const Case cases[] = {{"first assignment", 0.25, 0.75, 1, 1, 2},
                          {"the same again", 0.25, 0.75, 0, 1, 0},
                          {"only the maximum moves", 0.25, 0.5, 0, 1, 1}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        posted.clear();
        c.Assign(74, ZeString("1"), k.value, k.maxValue);
        // The announcements wait in the queue, so they must be delivered before they are counted.
        // Reading posted[...] for a parameter that announced nothing adds it with 0, the number
        // wanted there.
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(posted[&c.Enabled], k.enabled);
        EXPECT_EQ(posted[&c.Controller], k.controller);
        EXPECT_EQ(posted[&c.Value] + posted[&c.MaxValue], k.ends);
        EXPECT_TRUE(c.Enabled.IsOn());
        EXPECT_EQ(c.Controller.GetIndex(), 74);
        EXPECT_EQ(c.targetIndex, rig.first);
        EXPECT_EQ(c.FullRange, 4);
    }
}

TEST(ZeMIDIControllerTest, ThePluginKnowsWhichParametersItsControllersTarget)
{
    ControllerRig rig;
    EXPECT_FALSE(rig.plugin->IsParameterTargeted(rig.plugin->extras[0]));
    rig.Controller(1).Assign(1, ZeString("1"), 0.0, 1.0);
    EXPECT_TRUE(rig.plugin->IsParameterTargeted(rig.plugin->extras[0]));
    EXPECT_FALSE(rig.plugin->IsParameterTargeted(rig.plugin->extras[1]));
    ZeMIDINoteController& n = rig.NoteController(0);
    n.ParameterName = ZeString("2");
    // ResolveTarget is needed here because the name alone does not tell the plug-in which
    // parameter is meant. The test does not switch the note controller on, so being a target rests
    // on the assignment.
    n.ResolveTarget();
    EXPECT_TRUE(rig.plugin->IsParameterTargeted(rig.plugin->extras[1]));
}

// A controller number is taken while a controller assigned to a parameter listens to it; a
// controller without a parameter, switched-off controllers and a plug-in without them take none.
TEST(ZeMIDIControllerTest, AControllerNumberIsFreeUnlessAnAssignedControllerListensToIt)
{
    ControllerRig rig;
    EXPECT_TRUE(rig.plugin->IsMIDIControllerFree(7));
    // This sets the number the controller listens to but gives it no parameter, which separates
    // the two conditions.
    rig.Controller(2).Controller.SetIndex(7);
    EXPECT_TRUE(rig.plugin->IsMIDIControllerFree(7)) << "no parameter: not assigned";
    rig.Controller(2).Assign(7, ZeString("1"), 0.0, 1.0);
    EXPECT_FALSE(rig.plugin->IsMIDIControllerFree(7));
    EXPECT_TRUE(rig.plugin->IsMIDIControllerFree(8));
    rig.plugin->GetMIDIOptions().controllersEnabled = false;
    EXPECT_TRUE(rig.plugin->IsMIDIControllerFree(7)) << "the controllers switched off";
    rig.plugin->GetMIDIOptions().controllersEnabled = true;
    rig.Controller(2).Reset();
    EXPECT_TRUE(rig.plugin->IsMIDIControllerFree(7));

    ZeGainTestPlugin bare;
    EXPECT_TRUE(bare.IsMIDIControllerFree(1)) << "no controllers";
}

TEST(ZeMIDIControllerTest, SettingsReachTheMIDIHandlingWithTheUpdateAndHostValuesAtOnce)
{
    ControllerRig rig;
    ZeMIDIController& c = rig.Bind(0, 1, 0);
    // This hands over the settings from Bind, so the edit below meets a mapping that is already in
    // use.
    rig.Run();
    // Changed in place (as an editor does): the messages keep the handed-over settings until the
    // plug-in's periodic update.
    c.Value.SetValue(0.5);
    rig.Send(0xB0, 1, 0);
    // Processing directly, not through Run, matters here: Run would hand the new settings over
    // first. Raw 0 still gives the old minimum of 0.
    rig.host->Process(kBlock);
    EXPECT_NEAR(rig.First(), 0.0, 1e-9);
    rig.plugin->ProcessUpdate();
    rig.Send(0xB0, 1, 0);
    rig.host->Process(kBlock);
    EXPECT_NEAR(rig.First(), 0.5, 1e-9);
    // A controller's host parameter applied (on any thread) counts from the next message on.
    const int32_t maxValue = rig.plugin->FindParameterObject(&c.MaxValue);
    ASSERT_GE(maxValue, 0);
    // Setting the controller's MaxValue as a host parameter takes another way than the edit above:
    // the next message uses 0.75 although no update has run in between.
    rig.plugin->SetParameterValue(maxValue, 0.75);
    rig.Send(0xB0, 1, 127);
    rig.host->Process(kBlock);
    EXPECT_NEAR(rig.First(), 0.75, 1e-9);
    // The change to MaxValue is still waiting for a regular hand-over, so the first call reports
    // one. The second finds nothing changed since and returns false.
    EXPECT_TRUE(rig.set->RefreshMappings());
    EXPECT_FALSE(rig.set->RefreshMappings()) << "nothing new to hand over";
}

TEST(ZeMIDIControllerTest, AControllerSimulatesProgramChangesOverTheNumberOfValues)
{
    struct Case
    {
        const char* name;
        bool presets;
        int32_t channel; // the simulation's channel: 0 any, else channel + 1
        uint8_t status;  // the message sent
        uint8_t data1, data2;
        int32_t expected; // the program index posted, -1 none
    };
    // Four values: the index is trunc(4 x value) up to 3.
    const Case cases[] = {
        {"bottom", true, 0, 0xB0, 7, 0, 0},
        {"middle", true, 0, 0xB0, 7, 64, 2},
        {"top stays on the last value", true, 0, 0xB0, 7, 127, 3},
        {"its own channel", true, 3, 0xB2, 7, 100, 3},
        {"another channel", true, 3, 0xB0, 7, 100, -1},
        {"another controller", true, 0, 0xB0, 8, 100, -1},
        {"no presets", false, 0, 0xB0, 7, 100, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.plugin->SetHasPresets(c.presets);
        rig.plugin->GetMIDIOptions().simulateProgramChange = ZeMIDIOptions::ControllerSwitch{true, 7, c.channel};
        rig.plugin->GetMIDIOptions().simulateProgramValues = 4;
        std::vector<int32_t> programs;
        rig.plugin->OnProgramSelect.AddHandler(rig.plugin,
                                               [&](ZePluginEventArgs& args) { programs.push_back(args.value); });
        rig.Send(c.status, c.data1, c.data2);
        rig.Run();
        EXPECT_TRUE(programs.empty()) << "nothing is posted from the audio thread";
        // Two steps bring the program out: ProcessIdle takes what the block left behind and posts
        // it, and the queue then delivers it to the handler. Leaving out either one gives an empty
        // list.
        rig.set->ProcessIdle();
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(programs, c.expected < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.expected});
        rig.plugin->OnProgramSelect.RemoveHandlersOf(rig.plugin);
    }
}

TEST(ZeMIDIControllerTest, ANoteSourceSimulatesProgramChangesAndTheLatestValueWins)
{
    ControllerRig rig;
    rig.plugin->GetMIDIOptions().simulateProgramChange =
        ZeMIDIOptions::ControllerSwitch{true, ZeMIDISource::kNoteIndexOn, 0};
    std::vector<int32_t> programs;
    rig.plugin->OnProgramSelect.AddHandler(rig.plugin,
                                           [&](ZePluginEventArgs& args) { programs.push_back(args.value); });
    rig.Send(0x90, 10, 100);
    rig.Send(0x90, 127, 100);
    // The note-off comes last, so if it gave a value, program 20 or so would win instead of 127.
    rig.Send(0x80, 20, 0); // a note-off gives no "note index (on)" value
    rig.Run();
    rig.set->ProcessIdle();
    ZeGlobalEventQueue().Run();
    // Note 127 reads as 1, and 128 x 1 is again held at the last value, 127. The program of note
    // 10 is not delivered, because one block leaves only its latest value.
    EXPECT_EQ(programs, std::vector<int32_t>{127}) << "128 values: note 127 is the last program";
    rig.plugin->OnProgramSelect.RemoveHandlersOf(rig.plugin);
}

TEST(ZeMIDIControllerTest, TheMPESettingsBecomeTheDecodersZonesAfterALoad)
{
    ControllerRig rig;
    rig.plugin->GetMIDIOptions().enableMPE = true;
    rig.plugin->GetMIDIOptions().mpeZoneActive = 1;
    rig.plugin->GetMIDIOptions().mpeZoneChannels = 5;
    // Changing the options does not reach the decoder by itself; this call turns them into zones.
    // Zone 1 is the upper one, which GetMPEZoneMembers(true) reads.
    rig.plugin->ApplyMPEZones();
    EXPECT_EQ(rig.set->GetMPEZoneMembers(false), 0);
    EXPECT_EQ(rig.set->GetMPEZoneMembers(true), 5);
    // A stored state with the lower zone of 7 channels: the load hands it on.
    rig.plugin->GetMIDIOptions().mpeZoneActive = 0;
    rig.plugin->GetMIDIOptions().mpeZoneChannels = 7;
    auto tree = std::make_unique<ZeXMLElement>(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, tree.get()};
    // The tree takes the options as they stand now, lower zone with 7 channels, although the
    // decoder still has the upper zone with 5. What the load sets up later can therefore not be
    // left over from before.
    rig.plugin->StoreSettings(save, true, false);
    rig.plugin->GetMIDIOptions().enableMPE = false;
    rig.plugin->ApplyMPEZones();
    EXPECT_EQ(rig.set->GetMPEZoneMembers(false), 0) << "MPE off: no zones";
    EXPECT_EQ(rig.set->GetMPEZoneMembers(true), 0);
    ZeStoreContext load{0, tree.get()};
    rig.plugin->StoreSettings(load, true, false);
    EXPECT_TRUE(rig.plugin->GetMIDIOptions().enableMPE);
    EXPECT_EQ(rig.set->GetMPEZoneMembers(false), 7);
    EXPECT_EQ(rig.set->GetMPEZoneMembers(true), 0);
}

TEST(ZeMIDIControllerTest, TheGlobalRecordHandsItsZonesOnWhoeverLoadsIt)
{
    // The multiparameter value block loads the record without the whole-state store around it:
    // the record itself must give the MIDI handling its zones.
    struct Case
    {
        const char* name;
        bool enable;
        int32_t zone;
        int32_t channels;
        int32_t lower;
        int32_t upper;
    };
    const Case cases[] = {
        {"lower zone", true, 0, 7, 7, 0},
        {"upper zone", true, 1, 4, 0, 4},
        {"any zone but 0 is the upper one", true, 9, 3, 0, 3},
        {"MPE off", false, 0, 7, 0, 0},
    };
    // One rig runs through all the cases, so each one first sets an upper zone of 15 channels. No
    // case expects that number, which means a load that fails to hand its zones on is seen.
    ControllerRig rig;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rig.plugin->GetMIDIOptions().enableMPE = true;
        rig.plugin->GetMIDIOptions().mpeZoneActive = 1;
        rig.plugin->GetMIDIOptions().mpeZoneChannels = 15;
        rig.plugin->ApplyMPEZones();
        ZeXMLElement element(ZeString("state"));
        // For the last case the attribute is left out, not written as false, and a missing one
        // must switch MPE off although it was on before the load.
        if (c.enable)
            element.SetAttribute(ZeHashedString(ZeString("EnableMPE")), ZeVariant(true));
        element.SetAttribute(ZeHashedString(ZeString("MPEZoneActive")), ZeVariant(c.zone));
        element.SetAttribute(ZeHashedString(ZeString("MPEZoneChannels")), ZeVariant(c.channels));
        ZeStoreContext load{0, &element};
        rig.plugin->StoreGlobal(load);
        EXPECT_EQ(rig.set->GetMPEZoneMembers(false), c.lower);
        EXPECT_EQ(rig.set->GetMPEZoneMembers(true), c.upper);
    }
}

TEST(ZeMIDIControllerTest, ADamagedMPERecordLoadsAZoneTheMIDIPartCanHold)
{
    // Hand-edited or damaged states: the zone is lower only for 0, a zone has 1 to 15 member
    // channels, and the master pitch-bend range stays finite and within what a sensitivity
    // message can set, so that the master channel's pitch never turns infinite.
    struct Case
    {
        const char* name;
        const char* zone;
        const char* channels;
        const char* range;
        int32_t lower;
        int32_t upper;
        double expectedRange;
    };
    // The huge and the infinite range both end at 128.27 semitones: the sensitivity message holds
    // up to 127 semitones plus 127 cents. Zero member channels become 1, since a zone without any
    // would be no zone.
    const Case cases[] = {
        {"in range", "0", "7", "12", 7, 0, 12.0},
        {"zone 2 is the upper zone", "2", "4", "0", 0, 4, 0.0},
        {"a negative zone is the upper zone", "-1", "3", "48", 0, 3, 48.0},
        {"300 member channels", "0", "300", "2", 15, 0, 2.0},
        {"128 member channels", "1", "128", "2", 0, 15, 2.0},
        {"no member channels", "0", "0", "2", 1, 0, 2.0},
        {"a huge range", "0", "15", "1e300", 15, 0, 128.27},
        {"a negative range", "0", "15", "-5", 15, 0, 0.0},
        {"an infinite range", "0", "15", "inf", 15, 0, 128.27},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.plugin->GetMIDIOptions().enableMPE = true;
        auto tree = std::make_unique<ZeXMLElement>(ZeString("state"));
        ZeStoreContext save{ZeStoreContext::kSaving, tree.get()};
        // A full save comes first, so that only the three attributes replaced below are damaged
        // and the rest of the record is ordinary.
        rig.plugin->StoreSettings(save, true, false);
        tree->SetAttribute(ZeHashedString(ZeString("MPEZoneActive")), ZeVariant(ZeString::FromUTF8(c.zone)));
        tree->SetAttribute(ZeHashedString(ZeString("MPEZoneChannels")), ZeVariant(ZeString::FromUTF8(c.channels)));
        tree->SetAttribute(ZeHashedString(ZeString("MPEMasterPitchBendRange")), ZeVariant(ZeString::FromUTF8(c.range)));
        ZeStoreContext load{0, tree.get()};
        rig.plugin->StoreSettings(load, true, false);
        const ZeMIDIOptions& options = rig.plugin->GetMIDIOptions();
        EXPECT_EQ(options.mpeZoneActive, c.upper > 0 ? 1 : 0);
        // Just one zone exists at a time and the other expected count is 0, so the larger of the
        // two is the number of channels.
        EXPECT_EQ(options.mpeZoneChannels, std::max(c.lower, c.upper));
        EXPECT_NEAR(options.mpeMasterPitchBendRange, c.expectedRange, 1e-12);
        EXPECT_EQ(rig.set->GetMPEZoneMembers(false), c.lower);
        EXPECT_EQ(rig.set->GetMPEZoneMembers(true), c.upper);
    }
}

TEST(ZeMIDIControllerTest, TheAudioThreadsHandOversMeetTheGUIThreadsUpdates)
{
    // The audio thread plays controller messages block after block while the GUI thread edits the
    // controller, runs the periodic update (reports, activity, program changes, the settings'
    // hand-over) and reads what the audio thread left. Run under the thread sanitizer this shows
    // every unguarded meeting of the two.
    ControllerRig rig;
    ZeMIDIController& c = rig.Bind(0, 1, 0);
    rig.plugin->GetMIDIOptions().simulateProgramChange = ZeMIDIOptions::ControllerSwitch{true, 1, 0};
    rig.set->RefreshMappings();
    // A plain integer is enough although two threads run: the handler is called from the event
    // queue, and that is run on this thread only.
    int32_t programs = 0;
    rig.plugin->OnProgramSelect.AddHandler(rig.plugin, [&](ZePluginEventArgs&) { ++programs; });
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            // The audio thread is the one that sends and processes while the loop below does the
            // editing and the updates, so the two share just the hand-overs the test is about.
            for (int32_t block = 0; block < 400; ++block)
            {
                rig.Send(0xB0, 1, static_cast<uint8_t>(block % 128));
                rig.Send(0xE0, 0, static_cast<uint8_t>(block % 128));
                rig.host->Process(kBlock);
            }
            done.store(true);
        });
    // At least one update meets the audio thread, however fast its blocks run.
    int32_t updates = 0;
    do
    {
        // The maximum alternates so that each update really has new settings to hand over while
        // blocks are running.
        c.MaxValue.SetValue(updates % 2 == 0 ? 1.0 : 0.5);
        rig.plugin->ProcessUpdate();
        ZeGlobalEventQueue().Run();
        ++updates;
        std::this_thread::yield();
    } while (!done.load());
    audio.join();
    // After the join, one more update and queue run pick up what the last blocks left, so the
    // count of programs does not depend on how the threads happened to meet.
    rig.plugin->ProcessUpdate();
    ZeGlobalEventQueue().Run();
    EXPECT_GT(updates, 0);
    EXPECT_GT(programs, 0);
    // Which maximum the last message met depends on timing, so the end value can only be checked
    // for its range.
    EXPECT_GE(rig.First(), 0.0);
    EXPECT_LE(rig.First(), 1.0);
    rig.plugin->OnProgramSelect.RemoveHandlersOf(rig.plugin);
}

TEST(ZeMIDIControllerTest, AGlideBegunAsThePluginFallsAsleepReachesItsTarget)
{
    // Silence right after a set-up puts the plug-in to sleep at the end of its first block, and
    // asleep no timed change moves on: the glide a note began in that block must not hold half way.
    ControllerRig rig;
    OnOffNoteController(rig);
    rig.Send(0x90, 24, 100);
    // The hand-over is made here and the block is processed directly below, which keeps the work
    // of Run out of the allocation count.
    rig.set->RefreshMappings();
    {
        // The block that begins the glide and falls asleep finishes it without an allocation (the
        // test host's buffers are sized first: that is the host's work, not the block's).
        for (auto* channels : {&rig.host->inputs, &rig.host->outputs})
            for (std::vector<float>& channel : *channels)
                channel.resize(kBlock);
        rig.host->inputPointers.reserve(rig.host->inputs.size());
        rig.host->outputPointers.reserve(rig.host->outputs.size());
        // Counting starts where this object is made, so it has to come after the buffers are sized
        // and just before the block.
        const ZeAllocationCount count;
        rig.host->Process(kBlock);
        EXPECT_EQ(count.Count(), 0);
    }
    ASSERT_TRUE(rig.plugin->IsSleepingFlag());
    // The whole way to 0.8 is covered within one block of 64 samples instead of the usual fifteen,
    // because the block that falls asleep is the last one to move the glide.
    EXPECT_NEAR(rig.First(), 0.8, 1e-9);
    rig.Run(4);
    EXPECT_NEAR(rig.First(), 0.8, 1e-9);
    // Woken by the next note, the glide back runs over the ramp as usual.
    rig.Send(0x80, 24, 0);
    rig.Run();
    EXPECT_FALSE(rig.plugin->IsSleepingFlag());
    // An even glide from 0.8 to 0.2 would stand near 0.76 after this block, so the target must
    // still be above its end; a jump would already be at 0.2.
    EXPECT_GT(rig.First(), 0.2);
    rig.Run(16);
    EXPECT_NEAR(rig.First(), 0.2, 1e-9);
}
