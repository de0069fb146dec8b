// Tests of the arpeggiator: the step matrices (defaults, store with damaged and short values,
// rotation), the arpeggiator's store and banks, the notes it plays on the sine test plug-in at 120
// bpm against the matrices, what it passes on, the mends that end every note it starts, and
// allocation per block.
#include "modulation/midi/ZeArp.h"

#include "core/files/ZeFile_Internal.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/parameters/bindings/ZeTargetBindings.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// At this rate a quarter note at 120 bpm lasts 24000 samples, which is where both the sixteenth
// below and the beat position in ArpRig::Run come from. A change of rate must change those numbers
// with it.
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 64;
// 6000 is not a multiple of the 64-sample block (93.75 blocks), so grid lines mostly fall inside
// blocks and the tests see whether notes are placed within a block, not just at its start.
constexpr int64_t kSixteenth = 6000; // 120 bpm at 48 kHz

/// A note the plug-in sent to its MIDI output, at its absolute sample.
struct Sent
{
    int64_t sample;
    uint8_t status;
    uint8_t note;
    uint8_t velocity;
};

/// The sine instrument that records its MIDI output and the notes it plays.
class RecordingSine : public ZeSineTestPlugin
{
public:
    // Overrides the MIDI output and only records, so nothing travels further. The position counts
    // from the start of the current block; adding blockStart makes it comparable across blocks.
    void ForwardMIDIToTarget(int32_t position, const uint8_t* message) override
    {
        sent.push_back(Sent{blockStart + position, message[0], message[1], message[2]});
    }
    void ProcessMIDIEvent(const uint8_t* message) override
    {
        ZeSineTestPlugin::ProcessMIDIEvent(message);
        // Packs the message into one number: the note or controller in the low byte, the message
        // type above it. The channel bits are masked off and the third byte is left out, so a
        // note-on for key 60 is 0x903C on whichever channel it came.
        played.push_back(message[1] | (message[0] & 0xF0) << 8);
    }

    // Absolute sample at which the current block starts. ProcessBlock does not move it here:
    // whoever drives the blocks has to add the block length after each call, or later notes are
    // recorded at the wrong time.
    int64_t blockStart = 0;
    std::vector<Sent> sent;
    std::vector<int32_t> played;
};

// Drives one instrument with its arpeggiator switched on: keys are queued with Key, played by Run,
// and read back from what the plug-in recorded. A queued key has no effect until the next Run,
// since the queue is handled in ProcessBlock.
struct ArpRig
{
    /// The plug-in's name as its product (null: the test plug-in's own).
    explicit ArpRig(const char* product = nullptr)
        : plugin(new RecordingSine())
    {
        // The name goes in before the arpeggiator is requested and set up, because the order
        // values of the arpeggiator's parameters depend on it.
        if (product != nullptr)
            plugin->SetName(ZeString::FromUTF8(product));
        plugin->SetHasArpeggiator(true);
        host = std::make_unique<ZeTestHost>(plugin, kRate);
        plugin->Setup();
        // Fetched once the set-up is done and used as a plain pointer from then on; the
        // arpeggiator belongs to the plug-in, so it must not be used after the host is gone.
        arp = plugin->GetArp();
        arp->Enabled.SetOn(true);
        // Index 4 gives the sixteenth-note step that the expected sample positions in the
        // processing tests are built on. It is also the rate that a load without a Rate attribute
        // falls back to.
        arp->Rate.SetIndex(4);
        // Room is reserved up front so that the recorder's own push_back does not allocate inside
        // the blocks whose allocations are counted.
        plugin->sent.reserve(4096);
        plugin->played.reserve(4096);
    }
    // Queues a key on the first MIDI channel at position 0, the start of the next block. Several
    // calls before one Run form a chord, and a press and release queued together both reach that
    // same block.
    void Key(uint8_t note, bool on, uint8_t velocity = 100)
    {
        const uint8_t message[4] = {static_cast<uint8_t>(on ? 0x90 : 0x80), note, velocity, 0};
        plugin->ScheduleMIDIEvent(0, message);
    }
    // Plays whole blocks only, so a length that is no multiple of 64 is rounded up: Run(6000)
    // processes 94 blocks, 6016 samples. Tests that count notes have to leave room for those extra
    // samples.
    void Run(int64_t samples, bool playing = false)
    {
        float* outputs[2] = {out0.data(), out1.data()};
        for (int64_t done = 0; done < samples; done += kBlock)
        {
            ZeAudioTimeInfo time;
            time.tempo = 120.0;
            // The song position in quarter notes: sample 6000 gives 0.25. It is derived from
            // blockStart, so a test can begin in the middle of a song by setting blockStart before
            // the first Run.
            time.beatPosition = static_cast<double>(plugin->blockStart) / 24000.0;
            time.samplePosition = plugin->blockStart;
            // With the playing flag the arpeggiator lines up with the song position passed in;
            // without it, the pattern runs on its own clock.
            time.flags = playing ? ZeAudioTimeInfo::kPlaying : 0;
            plugin->ProcessBlock(nullptr, outputs, kBlock, time);
            plugin->blockStart += kBlock;
        }
    }
    std::vector<Sent> NoteOns() const
    {
        std::vector<Sent> ons;
        for (const Sent& s : plugin->sent)
            if ((s.status & 0xF0) == 0x90)
                ons.push_back(s);
        return ons;
    }
    std::vector<int32_t> NoteOnNumbers() const
    {
        std::vector<int32_t> notes;
        for (const Sent& s : NoteOns())
            notes.push_back(s.note);
        return notes;
    }
    /// Note-ons minus note-offs per note: what still sounds.
    int32_t Sounding() const
    {
        int32_t count = 0;
        // Anything that is not a note-on counts as an end, and all notes share one total: two
        // note-ons and one note-off leave 1. The figure therefore holds only while notes are all
        // that is sent.
        for (const Sent& s : plugin->sent)
            count += (s.status & 0xF0) == 0x90 ? 1 : -1;
        return count;
    }

    RecordingSine* plugin;
    std::unique_ptr<ZeTestHost> host;
    ZeArp* arp = nullptr;
    std::vector<float> out0 = std::vector<float>(kBlock);
    std::vector<float> out1 = std::vector<float>(kBlock);
};

std::unique_ptr<ZeXMLElement> Tree(const char* text)
{
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    // Writing leaves the stream at its end, so it has to go back to the beginning before the
    // parser reads it.
    stream.Seek(0, ZeSeekOrigin::Begin);
    auto tree = std::make_unique<ZeXMLElement>();
    tree->LoadFromStream(stream);
    return tree;
}

// Saves into a fresh element that the caller owns. The store context holds only a plain pointer to
// it, so the element has to outlive the Store call.
std::unique_ptr<ZeXMLElement> SaveArp(ZeArp& arp, bool withEnabled)
{
    auto root = std::make_unique<ZeXMLElement>(ZeString("Arp"));
    ZeStoreContext save{ZeStoreContext::kSaving, root.get()};
    arp.Store(save, withEnabled);
    return root;
}

void LoadArp(ZeArp& arp, ZeXMLElement& element, bool withEnabled)
{
    // The same Store method saves and loads; leaving out kSaving is what makes it load.
    ZeStoreContext load{0, &element};
    arp.Store(load, withEnabled);
}

// Returns -1 when the item is absent, which keeps "not saved" apart from an item holding an empty
// buffer. The largest matrix, 25 rows of 32 steps or 800 bytes, fits in the local block.
int64_t StoredSize(const ZeXMLElement& element, const char* name)
{
    const ZeXMLElement* item = element.FindSubItem(ZeString::FromUTF8(name));
    if (item == nullptr)
        return -1;
    uint8_t block[1024];
    return item->GetBuffer(block, sizeof block, true, 1);
}
} // namespace

// ---- matrices ----

TEST(ZeArpTest, ANewMatrixSetIsDefaultAndSavesNothing)
{
    ZeArpMatrixSet set;
    EXPECT_TRUE(set.IsDefaultNotes());
    EXPECT_TRUE(set.IsDefaultOctaves());
    EXPECT_TRUE(ZeArpMatrixSet::IsDefaultRows(set.probability));
    ZeXMLElement element(ZeString("Arp"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    set.Store(save);
    EXPECT_EQ(element.GetSubItemCount(), 0);
}

TEST(ZeArpTest, MatricesSaveWholeWhenChangedAndFillEmptyOctaveSteps)
{
    ZeArpMatrixSet set;
    // One changed cell is enough for the whole 800-byte matrix to be written, while the untouched
    // velocity matrix writes no item at all.
    set.notes[ZeArpMatrixSet::Cell(3, 0)] = 1;
    // Row 2 is the unchanged octave, so clearing it leaves step 5 with no octave. Step 6 gets a
    // second octave, which keeps the matrix different from the default even after step 5 has been
    // filled.
    set.octaves[ZeArpMatrixSet::Cell(2, 5)] = 0;
    set.octaves[ZeArpMatrixSet::Cell(1, 6)] = 1;
    ZeXMLElement element(ZeString("Arp"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    set.Store(save);
    EXPECT_EQ(StoredSize(element, "Matrix"), 800);
    EXPECT_EQ(StoredSize(element, "OctaveMatrix"), 160);
    EXPECT_EQ(StoredSize(element, "VelocityMatrix"), -1);
    // Saving mends the live set as well as the stored copy, which is why this looks at the set
    // itself after Store.
    EXPECT_EQ(set.octaves[ZeArpMatrixSet::Cell(2, 5)], 1) << "an empty octave step plays the unchanged octave";

    ZeArpMatrixSet loaded;
    ZeStoreContext load{0, &element};
    loaded.Store(load);
    // A byte comparison covers every matrix at once, including those that had no stored item and
    // had to come back as defaults.
    EXPECT_EQ(std::memcmp(&loaded, &set, sizeof set), 0);
}

TEST(ZeArpTest, MissingShortAndDamagedMatricesFallBackToDefaults)
{
    ZeArpMatrixSet source;
    for (int32_t s = 0; s < ZeArpMatrixSet::kSteps; ++s)
        source.notes[ZeArpMatrixSet::Cell(0, s)] = source.notes[ZeArpMatrixSet::Cell(24, s)] = 1;
    ZeXMLElement element(ZeString("Arp"));
    // 640 bytes are 20 rows of 32 steps. Row 24 is on in the source but lies beyond the stored
    // part, so it must come back off while row 0 survives.
    element.FindOrAddSubItem(ZeString("Matrix"))->SetBuffer(source.notes, 640, true);
    // 100 bytes end in the middle of a row (three rows and four steps). Unlike the 20-row note
    // matrix, this length is not accepted in part.
    element.FindOrAddSubItem(ZeString("ProbabilityMatrix"))->SetBuffer(source.probability, 100, true);
    element.FindOrAddSubItem(ZeString("LengthMatrix"))->SetValue(ZeString("not a buffer at all"));

    ZeArpMatrixSet set;
    // The target is changed before the load, so the defaults found afterwards must have been
    // written by the load and cannot be left over from construction.
    set.velocity[ZeArpMatrixSet::Cell(3, 3)] = 1;
    set.probability[ZeArpMatrixSet::Cell(2, 1)] = 1;
    set.length[ZeArpMatrixSet::Cell(1, 1)] = 1;
    ZeStoreContext load{0, &element};
    set.Store(load);
    EXPECT_EQ(set.notes[ZeArpMatrixSet::Cell(0, 7)], 1) << "rows 0 to 19 as stored";
    EXPECT_EQ(set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowUp, 7)], 1);
    EXPECT_EQ(set.notes[ZeArpMatrixSet::Cell(24, 7)], 0) << "rows 20 to 24 off";
    EXPECT_TRUE(ZeArpMatrixSet::IsDefaultRows(set.velocity)) << "missing";
    EXPECT_TRUE(ZeArpMatrixSet::IsDefaultRows(set.probability)) << "short";
    EXPECT_TRUE(ZeArpMatrixSet::IsDefaultRows(set.length)) << "damaged";
}

TEST(ZeArpTest, RotationMovesEveryRowAndWrapsBack)
{
    ZeArpMatrixSet set;
    // Random contents make the rows uneven along the steps; a default row holds the same value at
    // every step and would look unmoved by a rotation.
    set.RandomizeNotes(false);
    set.RandomizeOctaves();
    ZeArpMatrixSet::RandomizeRows(set.velocity);
    const ZeArpMatrixSet before = set;
    set.Rotate(1);
    // Rotating by 1 moves each step one place later, and step 31 comes round to step 0. A turn by
    // 32 is a full circle and must change nothing.
    EXPECT_EQ(set.notes[ZeArpMatrixSet::Cell(5, 0)], before.notes[ZeArpMatrixSet::Cell(5, 31)]);
    EXPECT_EQ(set.velocity[ZeArpMatrixSet::Cell(2, 9)], before.velocity[ZeArpMatrixSet::Cell(2, 8)]);
    set.Rotate(-1);
    EXPECT_EQ(std::memcmp(&set, &before, sizeof set), 0);
    set.Rotate(32);
    EXPECT_EQ(std::memcmp(&set, &before, sizeof set), 0);
}

TEST(ZeArpTest, RandomNoteMatricesNeverChooseAll)
{
    for (int32_t round = 0; round < 20; ++round)
    {
        ZeArpMatrixSet set;
        // Even rounds ask for a single note row per step, odd rounds allow up to four. Either way
        // a step is never left empty, which the lower bound below checks.
        set.RandomizeNotes(round % 2 == 0);
        for (int32_t s = 0; s < ZeArpMatrixSet::kSteps; ++s)
        {
            EXPECT_EQ(set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowAll, s)], 0);
            int32_t on = 0;
            for (int32_t r = 0; r < ZeArpMatrixSet::kNoteRows; ++r)
                on += set.notes[ZeArpMatrixSet::Cell(r, s)];
            EXPECT_GE(on, 1);
            EXPECT_LE(on, round % 2 == 0 ? 1 : 4);
        }
    }
}

// ---- store ----

TEST(ZeArpTest, ANewArpeggiatorSavesOnlyItsRateAndRoundTrips)
{
    ArpRig rig;
    // The rig switches the arpeggiator on, and that would be saved as a second attribute, so it is
    // switched off to get back to the state of a new one.
    rig.arp->Enabled.SetOn(false);
    rig.arp->Rate.SetIndex(2);
    const std::unique_ptr<ZeXMLElement> saved = SaveArp(*rig.arp, true);
    EXPECT_EQ(saved->GetAttributeCount(), 1);
    ASSERT_TRUE(saved->HasAttribute(ZeHashedString(ZeString("Rate"))));
    // GetAttribute takes no name: it reads the attribute that HasAttribute has just found, so the
    // two calls must stay in this order.
    EXPECT_EQ(saved->GetAttribute().ToInt(), 2);
    ASSERT_EQ(saved->GetSubItemCount(), 1);
    EXPECT_EQ(saved->GetFirstSubItem()->GetName(), ZeString("MatrixPreset"));
    // Moves the rate away from the saved 2, so that finding 2 again proves the load wrote it.
    rig.arp->Rate.SetIndex(7);
    LoadArp(*rig.arp, *saved, true);
    EXPECT_EQ(rig.arp->Rate.GetIndex(), 2);
}

// The host list files the arpeggiator after the other parameters of one product (its name in any
// case); the channel and bank keep their own larger order values.
TEST(ZeArpTest, OneProductFilesTheArpeggiatorAfterItsParameters)
{
    struct Case
    {
        const char* product;
        int32_t rate;
    };
    // The last case only begins with the product's name and must get the ordinary order value, so
    // the match is on the whole name, with letter case ignored.
    for (const Case& c : {Case{nullptr, 0}, Case{"ZeVarkul", 91100}, Case{"zeVARKUL", 91100}, Case{"ZeVarkulX", 0}})
    {
        SCOPED_TRACE(c.product != nullptr ? c.product : "test plug-in");
        ArpRig rig(c.product);
        EXPECT_EQ(rig.arp->Rate.GetOrderValue(), c.rate);
        EXPECT_EQ(rig.arp->Enabled.GetOrderValue(), c.rate);
        EXPECT_EQ(rig.arp->Channel.GetOrderValue(), 140000);
        EXPECT_EQ(rig.arp->Bank.GetOrderValue(), 140300);
        const int32_t index = rig.plugin->FindParameterObject(&rig.arp->Rate);
        ASSERT_GE(index, 0);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the parameter's ID begins with this prefix.
        EXPECT_EQ(rig.plugin->GetParameterID(index).ToUTF8().rfind("Arpeggiator - ", 0), 0u);
    }
}

TEST(ZeArpTest, LoadingGivesDefaultsAndClampsDamagedValues)
{
    ArpRig rig;
    // Both flags are absent from the text below and load as true. They start as false here so that
    // the load has something to change.
    rig.arp->IgnoreVelocity = false;
    rig.arp->AutoReset = false;
    const std::unique_ptr<ZeXMLElement> tree =
        Tree("<Arp Rate=\"12\" Tempo=\"99999\" Steps=\"-4\" Octaves=\"9\" NoteLength=\"3\" Bank=\"70\"/>");
    LoadArp(*rig.arp, *tree, true);
    EXPECT_EQ(rig.arp->Rate.GetIndex(), 9);
    EXPECT_DOUBLE_EQ(rig.arp->Tempo.GetValue(), 3200.0);
    EXPECT_EQ(rig.arp->Steps.GetValue(), 1);
    EXPECT_EQ(rig.arp->Octaves.GetValue(), 5);
    EXPECT_DOUBLE_EQ(rig.arp->NoteLength.GetValue(), 1.0);
    EXPECT_EQ(rig.arp->Bank.GetValue(), 64);
    EXPECT_TRUE(rig.arp->IgnoreVelocity);
    EXPECT_TRUE(rig.arp->AutoReset);
    // The rig had switched it on, so a missing Enabled attribute loads as off and does not keep
    // the current state.
    EXPECT_FALSE(rig.arp->Enabled.IsOn());
    const std::unique_ptr<ZeXMLElement> empty = Tree("<Arp/>");
    LoadArp(*rig.arp, *empty, true);
    // The rate stood at 9 after the first load, so the 4 comes from the store's default and not
    // from the previous value.
    EXPECT_EQ(rig.arp->Rate.GetIndex(), 4) << "the store's default rate";
}

TEST(ZeArpTest, BanksAreStoredAsSubItemsAndALoadDropsTheOthers)
{
    ArpRig rig;
    for (const int32_t bank : {2, 3, 64})
    {
        rig.arp->Bank.SetValue(bank);
        // Asking for the matrix set of the selected bank is what creates it; choosing the bank
        // number alone is not relied on. Nothing is edited here, so banks 2 and 64 keep default
        // contents.
        rig.arp->GetMatrixSet();
    }
    rig.arp->Bank.SetValue(3);
    rig.arp->GetMatrixSet().notes[ZeArpMatrixSet::Cell(0, 0)] = 1;
    rig.arp->Bank.SetValue(1);
    const std::unique_ptr<ZeXMLElement> saved = SaveArp(*rig.arp, true);
    ASSERT_NE(saved->FindSubItem(ZeString("Bank3")), nullptr);
    EXPECT_EQ(saved->FindSubItem(ZeString("Bank64"))->GetSubItemCount(), 0) << "a default set is an empty item";
    // The banks come first, the matrix preset's record last.
    EXPECT_EQ(saved->GetFirstSubItem()->GetName(), ZeString("Bank2"));
    EXPECT_EQ(saved->GetLastSubItem()->GetName(), ZeString("MatrixPreset"));
    // Bank 2 is taken out of the saved tree only and still exists in the arpeggiator, so it can
    // disappear only if the load drops the banks it does not find.
    saved->RemoveSubItem(saved->FindSubItem(ZeString("Bank2")));
    LoadArp(*rig.arp, *saved, true);
    EXPECT_EQ(rig.arp->GetBank(2), nullptr);
    ASSERT_NE(rig.arp->GetBank(3), nullptr);
    EXPECT_EQ(rig.arp->GetBank(3)->notes[ZeArpMatrixSet::Cell(0, 0)], 1);
    // The empty Bank64 item still counts: the bank is made again even though it carries no
    // matrices.
    EXPECT_NE(rig.arp->GetBank(64), nullptr);
}

TEST(ZeArpTest, ThePluginStateKeepsTheArpeggiator)
{
    ArpRig rig;
    rig.arp->Steps.SetValue(16);
    rig.arp->Hold.SetOn(true);
    ZeXMLElement state(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &state};
    rig.plugin->Store(save);
    ASSERT_NE(state.FindSubItem(ZeString("Arp")), nullptr);
    rig.arp->Steps.SetValue(3);
    rig.arp->Hold.SetOn(false);
    // The plug-in's own state does include the switch, unlike a preset, so it is turned off here
    // to see the load turn it on again.
    rig.arp->Enabled.SetOn(false);
    ZeStoreContext load{0, &state};
    rig.plugin->Store(load);
    EXPECT_EQ(rig.arp->Steps.GetValue(), 16);
    EXPECT_TRUE(rig.arp->Hold.IsOn());
    EXPECT_TRUE(rig.arp->Enabled.IsOn());
}

// The arpeggiator's presets: a preset keeps its settings without Enabled and loads them back as one
// undo step; the tail of the plug-in's full random runs their randomizer while the arpeggiator is
// enabled and leaves the arpeggiator as it is while it is off.
TEST(ZeArpTest, PresetsRoundTripAndAFullRandomRunsTheirRandomizer)
{
    ZeTestTempFolder temp;
    ZeTestEnvironment home("HOME", temp.Path().c_str());
    ZeTestEnvironment xdg("XDG_DATA_HOME", nullptr);
    // Folder paths are cached, so the cache is cleared once HOME points at the temporary folder
    // and cleared again at the end; otherwise later tests would keep using a folder that has been
    // deleted.
    ze::detail::ResetSpecialPathCache();
    const std::string data = temp.Path() + "/.local/share/KorvantaProduction";
    std::filesystem::create_directories(data);
    // The stream is a temporary that closes at the end of this statement, so the presets are
    // completely on disk before the rig is built. Both have Monophonic on and differ in Shuffle,
    // so the result can be checked whichever of them the randomizer draws.
    std::ofstream(data + "/ZeArp.presets", std::ios::binary)
        << "<?xml version=\"1.0\"?><ZeArp><preset name=\"Mono\" Monophonic=\"1\" Shuffle=\"0.5\"/>"
           "<preset name=\"Mono swing\" Monophonic=\"1\" Shuffle=\"1\"/></ZeArp>";
    {
        ArpRig rig;
        ZeArp& arp = *rig.arp;
        EXPECT_EQ(arp.GetPresets().GetPresetName(), ZeString("ZeArp"));

        ZeXMLElement preset(ZeString("preset"));
        arp.Steps.SetValue(12);
        ZePresetObject& object = *arp.GetPresets().GetOwner();
        ASSERT_TRUE(object.SavePreset(preset, 0, nullptr, true, ZeString()));
        EXPECT_FALSE(preset.HasAttribute(ZeHashedString(ZeString("Enabled")))) << "Enabled stays out";
        arp.Steps.SetValue(3);
        arp.Enabled.SetOn(false);
        // Counted after the manual changes above, so the difference measured below comes from the
        // preset load alone.
        const int32_t undo = rig.plugin->GetUndoHistory().GetCount();
        EXPECT_TRUE(object.LoadPreset(preset, nullptr));
        EXPECT_EQ(arp.Steps.GetValue(), 12);
        EXPECT_FALSE(arp.Enabled.IsOn()) << "a preset leaves the switch as it is";
        EXPECT_EQ(rig.plugin->GetUndoHistory().GetCount(), undo + 1) << "one undo step";

        // Switched off, the tail of a full random leaves the arpeggiator's own settings alone.
        rig.plugin->FinishRandomize();
        EXPECT_FALSE(arp.Monophonic);
        EXPECT_TRUE(ZeArpMatrixSet::IsDefaultRows(arp.GetMatrixSet().velocity));
        // Enabled, it takes a merge of the presets the randomizer drew.
        arp.Enabled.SetOn(true);
        rig.plugin->FinishRandomize();
        EXPECT_TRUE(arp.Monophonic);
        EXPECT_FALSE(ZeArpMatrixSet::IsDefaultRows(arp.GetMatrixSet().velocity)) << "new matrices after the merge";
        EXPECT_TRUE(arp.Shuffle.GetValue() == 0.5 || arp.Shuffle.GetValue() == 1.0) << arp.Shuffle.GetValue();
    }
    ze::detail::ResetSpecialPathCache();
}

// ---- processing ----

TEST(ZeArpTest, OneHeldKeyPlaysASixteenthNoteGrid)
{
    ArpRig rig;
    rig.Key(60, true);
    // The fifth note starts at sample 24000, the first sample of the block after four full steps;
    // without the extra block it would not be played.
    rig.Run(4 * kSixteenth + kBlock);
    const std::vector<Sent> ons = rig.NoteOns();
    ASSERT_GE(ons.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(static_cast<double>(ons[i].sample), static_cast<double>(i) * kSixteenth, 1.0);
        EXPECT_EQ(ons[i].note, 60);
        EXPECT_EQ(ons[i].velocity, 127) << "velocity ignored: the velocity row's full level";
    }
    // Each note ends 5998 samples after it began (full length less two samples).
    for (size_t i = 0; i + 1 < rig.plugin->sent.size(); ++i)
        if ((rig.plugin->sent[i].status & 0xF0) == 0x90 && i + 1 < rig.plugin->sent.size())
        {
            const Sent& off = rig.plugin->sent[i + 1];
            EXPECT_EQ(off.status & 0xF0, 0x80);
            EXPECT_NEAR(static_cast<double>(off.sample - rig.plugin->sent[i].sample), 5998.0, 1.0);
        }
    EXPECT_NE(std::find(rig.plugin->played.begin(), rig.plugin->played.end(), 60 | 0x90 << 8), rig.plugin->played.end())
        << "the plug-in plays the arpeggiator's notes";
}

TEST(ZeArpTest, AHeldChordFollowsTheMatricesPerStep)
{
    ArpRig rig;
    ZeArpMatrixSet& set = rig.arp->GetMatrixSet();
    // Step 1 plays the lowest note raised by 12 semitones, step 2 every note an octave down, at
    // half velocity; step 3 has no velocity row (silent velocity 0 keeps 1).
    set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowUp, 1)] = 0;
    set.notes[ZeArpMatrixSet::Cell(0, 1)] = 1;
    set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowUp, 2)] = 0;
    set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowAll, 2)] = 1;
    set.octaves[ZeArpMatrixSet::Cell(2, 2)] = 0;
    set.octaves[ZeArpMatrixSet::Cell(3, 2)] = 1;
    set.velocity[ZeArpMatrixSet::Cell(0, 2)] = 0;
    set.velocity[ZeArpMatrixSet::Cell(2, 2)] = 1;
    // The pattern repeats after four steps, so steps 4 and 5 use the columns of steps 0 and 1
    // again.
    rig.arp->Steps.SetValue(4);
    rig.arp->IgnoreVelocity = false;
    rig.Key(60, true, 127);
    rig.Key(64, true, 127);
    rig.Key(67, true, 127);
    rig.Run(8 * kSixteenth);
    struct Expected
    {
        int64_t step;
        uint8_t note;
        uint8_t velocity;
    };
    // Only steps on the up row advance the upward run: step 0 plays 60, step 3 plays 64 and step 4
    // plays 67. Step 1 plays 60 + 12 = 72, step 2 plays the whole chord 12 lower at velocity 64,
    // and step 5 repeats step 1.
    const Expected expected[] = {{0, 60, 127}, {1, 72, 127}, {2, 48, 64},  {2, 52, 64},
                                 {2, 55, 64},  {3, 64, 127}, {4, 67, 127}, {5, 72, 127}};
    const std::vector<Sent> ons = rig.NoteOns();
    ASSERT_GE(ons.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(static_cast<double>(ons[i].sample), static_cast<double>(expected[i].step * kSixteenth), 1.0);
        EXPECT_EQ(ons[i].note, expected[i].note);
        EXPECT_EQ(ons[i].velocity, expected[i].velocity);
    }
}

TEST(ZeArpTest, GeneratorsRunOverOctavesAndTheSequenceLength)
{
    struct Case
    {
        const char* name;
        int32_t row;
        int32_t octaves;
        int32_t sequenceLength;
        std::vector<uint8_t> keys;
        std::vector<int32_t> expected;
    };
    // Up by 2 takes every other key and then the ones skipped: 60, 64, 62, 65. Up/down turns
    // without repeating the end notes, up/down 2 plays them twice. A sequence length of 3 cuts 60,
    // 64, 72, 76 after 72 and starts again at 60.
    const Case cases[] = {
        {"up over two octaves", ZeArpMatrixSet::kRowUp, 2, 32, {60, 64}, {60, 64, 72, 76, 60}},
        {"up, sequence of 3", ZeArpMatrixSet::kRowUp, 2, 32 - 29, {60, 64}, {60, 64, 72, 60, 64}},
        {"up by 2", 19, 1, 32, {60, 62, 64, 65}, {60, 64, 62, 65, 60, 64}},
        {"down", 20, 1, 32, {60, 64, 67}, {67, 64, 60, 67}},
        {"up/down", 22, 1, 32, {60, 62, 64}, {60, 62, 64, 62, 60, 62, 64}},
        {"up/down 2", 23, 1, 32, {60, 62, 64}, {60, 62, 64, 64, 62, 60, 60, 62}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArpRig rig;
        ZeArpMatrixSet& set = rig.arp->GetMatrixSet();
        for (int32_t s = 0; s < ZeArpMatrixSet::kSteps; ++s)
        {
            // The default row is cleared before the case's row is set. The order matters, because
            // for the first two cases they are the same row.
            set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowUp, s)] = 0;
            set.notes[ZeArpMatrixSet::Cell(c.row, s)] = 1;
        }
        rig.arp->Octaves.SetValue(c.octaves);
        rig.arp->SequenceLength.SetValue(c.sequenceLength);
        for (const uint8_t key : c.keys)
            rig.Key(key, true);
        // Stops half a step after the last expected note: five notes start by sample 24000 and the
        // run ends near 27000, before a sixth at 30000. That makes an exact comparison of the
        // lists possible.
        rig.Run(static_cast<int64_t>(c.expected.size()) * kSixteenth - kSixteenth / 2);
        const std::vector<int32_t> notes = rig.NoteOnNumbers();
        EXPECT_EQ(notes, c.expected);
    }
}

TEST(ZeArpTest, NotesOutsideTheMidiRangeAreDropped)
{
    ArpRig rig;
    ZeArpMatrixSet& set = rig.arp->GetMatrixSet();
    for (int32_t s = 0; s < ZeArpMatrixSet::kSteps; ++s)
    {
        set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowUp, s)] = 0;
        set.notes[ZeArpMatrixSet::Cell(0, s)] = 1;
    }
    rig.Key(120, true);
    rig.Run(3 * kSixteenth);
    // The sum 132 is above 127, the highest MIDI note; such a note is left out and is neither
    // clamped nor wrapped to another pitch.
    EXPECT_TRUE(rig.NoteOns().empty()) << "120 + 12 is no note";
}

TEST(ZeArpTest, NoteLengthZeroEndsANoteOneSampleLater)
{
    ArpRig rig;
    rig.arp->NoteLength.SetValue(0.0);
    rig.Key(60, true);
    rig.Run(kBlock);
    ASSERT_GE(rig.plugin->sent.size(), 2u);
    // Even the shortest note keeps its end strictly after its start, and both messages fall within
    // this single block.
    EXPECT_EQ(rig.plugin->sent[1].sample - rig.plugin->sent[0].sample, 1);
}

TEST(ZeArpTest, HoldTogglesKeysOnNoteOnsOnly)
{
    ArpRig rig;
    rig.arp->Hold.SetOn(true);
    rig.Key(60, true);
    rig.Key(60, false);
    rig.Run(kBlock);
    // The release queued with the press is ignored under Hold, so the key still counts as held;
    // the next press of the same key lets it go.
    EXPECT_EQ(rig.arp->GetHeldCount(60), 1);
    rig.Key(60, true);
    rig.Run(kBlock);
    EXPECT_EQ(rig.arp->GetHeldCount(60), 0);
}

TEST(ZeArpTest, WithChannelOffPlayedNotesReachOnlyTheArpeggiator)
{
    {
        ArpRig rig;
        rig.arp->Channel.SetValue(0);
        EXPECT_EQ(rig.arp->Channel.GetValueText().ToUTF8(), "Off") << "the minimum reads Off";
        rig.arp->Channel.SetValue(3);
        EXPECT_EQ(rig.arp->Channel.GetValueText().ToUTF8(), "3");
    }
    for (const int32_t channel : {0, 3})
    {
        SCOPED_TRACE(channel);
        ArpRig rig;
        rig.arp->Channel.SetValue(channel);
        rig.Key(50, true);
        rig.Run(kBlock);
        // The arpeggiator plays the key once in the block; the played key itself comes only with a channel.
        const auto times = std::count(rig.plugin->played.begin(), rig.plugin->played.end(), 50 | 0x90 << 8);
        EXPECT_EQ(times, channel > 0 ? 2 : 1);
        ASSERT_FALSE(rig.NoteOns().empty());
        // Channels are numbered from 1 in the setting and from 0 in the status byte, so channel 3
        // sends 0x92. With the channel off, notes leave on the first channel.
        EXPECT_EQ(rig.NoteOns()[0].status, channel > 0 ? 0x90 | (channel - 1) : 0x90);
    }
}

TEST(ZeArpTest, ThePatternFollowsTheSongPositionWhilePlaying)
{
    ArpRig rig;
    rig.arp->AutoReset = false;
    // The block starts at sample 15000, and the next grid line is step 3 at 18000.
    rig.plugin->blockStart = 2 * kSixteenth + kSixteenth / 2; // 2.5 steps into the song
    rig.Key(60, true);
    rig.Run(kSixteenth, true);
    ASSERT_FALSE(rig.NoteOns().empty());
    EXPECT_NEAR(static_cast<double>(rig.NoteOns()[0].sample), 3.0 * kSixteenth + 4.0, 1.0)
        << "on the next grid line (four samples late, as the block start is read early)";
    // The index already points at the step to play next, so it reads 4 once step 3 has sounded.
    EXPECT_EQ(rig.arp->GetStepIndex(), 4) << "step 3 played";
}

// Asleep (silence, no key held), the instrument still runs its arpeggiator's clock: a key pressed
// half a step after a grid line waits for the next line, as it would had the plug-in been awake.
// The sleeping blocks allocate nothing.
TEST(ZeArpTest, ASleepingPluginsArpeggiatorKeepsItsGrid)
{
    ArpRig rig;
    // Ten of these blocks make one step. The rig's own output buffers hold only 64 samples, hence
    // the larger ones below.
    constexpr int32_t kSilentBlock = 600;
    std::vector<float> out0(kSilentBlock), out1(kSilentBlock);
    float* outputs[2] = {out0.data(), out1.data()};
    const auto silentBlocks = [&](int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            ZeAudioTimeInfo time;
            time.tempo = 120.0;
            time.samplePosition = rig.plugin->blockStart;
            rig.plugin->ProcessBlock(nullptr, outputs, kSilentBlock, time);
            rig.plugin->blockStart += kSilentBlock;
        }
    };
    silentBlocks(1);
    ASSERT_TRUE(rig.plugin->IsSleeping()) << "a set-up leaves the plug-in ready to sleep";
    // The counted blocks run twice: 1 + 2 x 7 blocks of 600 samples make 9,000, a step and a half.
    const ZeBlockPassCounts counts = ZeCountBlockPasses([&] { silentBlocks(7); });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
    ASSERT_EQ(rig.plugin->blockStart, 9000);
    EXPECT_TRUE(rig.plugin->IsSleeping());
    EXPECT_TRUE(rig.plugin->sent.empty());

    rig.Key(60, true);
    rig.Run(2 * kSixteenth);
    const std::vector<Sent> ons = rig.NoteOns();
    ASSERT_FALSE(ons.empty());
    // The key arrives at sample 9000, halfway between the lines at 6000 and 12000, and sounds at
    // 12000. A clock that had stopped during sleep would put the note somewhere else.
    EXPECT_NEAR(static_cast<double>(ons[0].sample), 2.0 * kSixteenth, 1.0) << "on the next grid line, not at once";
}

TEST(ZeArpTest, ProbabilityPatternsRepeatAfterEveryReset)
{
    ArpRig rig;
    ZeArpMatrixSet& set = rig.arp->GetMatrixSet();
    for (int32_t s = 0; s < ZeArpMatrixSet::kSteps; ++s)
    {
        set.probability[ZeArpMatrixSet::Cell(0, s)] = 0;
        set.probability[ZeArpMatrixSet::Cell(3, s)] = 1;
    }
    rig.Key(60, true);
    rig.Run(40 * kSixteenth);
    const size_t first = rig.NoteOns().size();
    EXPECT_GT(first, 6u);
    EXPECT_LT(first, 28u) << "about two in five";
    std::vector<int64_t> pattern;
    for (const Sent& s : rig.NoteOns())
        pattern.push_back((s.sample + kSixteenth / 2) / kSixteenth);
    rig.arp->Reset();
    rig.plugin->sent.clear();
    const int64_t restart = rig.plugin->blockStart;
    rig.Key(60, true);
    rig.Run(40 * kSixteenth);
    std::vector<int64_t> again;
    // The second run begins later on the absolute sample count, so its start is subtracted before
    // the step numbers are compared with the first run's.
    for (const Sent& s : rig.NoteOns())
        again.push_back((s.sample - restart + kSixteenth / 2) / kSixteenth);
    EXPECT_EQ(again, pattern);
}

// ---- mends ----

TEST(ZeArpTest, EveryNoteEndsWhenTheArpeggiatorIsSwitchedOffBypassedOrReset)
{
    for (const int32_t way : {0, 1, 2})
    {
        SCOPED_TRACE(way);
        ArpRig rig;
        rig.Key(60, true);
        rig.Run(kBlock);
        // The first note lasts 5998 samples and only 64 have been played, so each way of stopping
        // has a sounding note to end.
        ASSERT_EQ(rig.Sounding(), 1) << "the first note's end is still to come";
        if (way == 0)
            rig.arp->Enabled.SetOn(false);
        else if (way == 1)
            rig.plugin->SetBypass(true);
        else
            rig.arp->Reset();
        rig.Run(kBlock);
        EXPECT_EQ(rig.Sounding(), 0);
        rig.Run(4 * kSixteenth);
        // After a reset the arpeggiator is still enabled and may start new notes, so silence is
        // required only for the other two ways.
        if (way != 2)
        {
            EXPECT_EQ(rig.Sounding(), 0) << "nothing more starts";
        }
    }
}

TEST(ZeArpTest, KeysReleasedWhileSwitchedOffDoNotPlayWhenSwitchedOnAgain)
{
    ArpRig rig;
    rig.Key(60, true);
    rig.Run(kBlock);
    rig.arp->Enabled.SetOn(false);
    rig.Run(kBlock);
    // The release arrives while the arpeggiator is off and has to be noticed all the same;
    // otherwise the key would still count as held and sound when it is switched on.
    rig.Key(60, false);
    rig.Run(kBlock);
    rig.arp->Enabled.SetOn(true);
    rig.plugin->sent.clear();
    rig.Run(2 * kSixteenth);
    EXPECT_TRUE(rig.NoteOns().empty());
}

// A switch of Enabled ends the plug-in's notes on every channel at the start of the next block,
// before what the block plays: the keys the plug-in heard are up for it from then on.
TEST(ZeArpTest, SwitchingEnabledEndsThePluginsNotesFirst)
{
    // Controller 123, all notes off, packed the way RecordingSine records messages. The channel is
    // not part of the number, so one message on each of the 16 channels gives 16 equal entries.
    constexpr int32_t kAllNotesOff = 123 | 0xB0 << 8;
    ArpRig rig; // switched on before its first block
    rig.Key(60, true);
    rig.Run(kBlock);
    // A reference to the live record, not a copy, so later blocks show up in it. Iterators taken
    // from it, such as firstNote, must not be used once it has been cleared or played into.
    const std::vector<int32_t>& played = rig.plugin->played;
    EXPECT_EQ(std::count(played.begin(), played.end(), kAllNotesOff), 16);
    const auto firstNote = std::find(played.begin(), played.end(), 60 | 0x90 << 8);
    ASSERT_NE(firstNote, played.end()) << "the key pressed with the switch plays";
    EXPECT_LT(std::find(played.begin(), played.end(), kAllNotesOff), firstNote);
    rig.plugin->played.clear();
    rig.Run(kBlock);
    EXPECT_EQ(std::count(played.begin(), played.end(), kAllNotesOff), 0) << "once per switch";
    rig.arp->Enabled.SetOn(false);
    rig.Run(kBlock);
    EXPECT_EQ(std::count(played.begin(), played.end(), kAllNotesOff), 16);
}

TEST(ZeArpTest, NotesThatFindNoRoomArriveInTheNextBlock)
{
    ArpRig rig;
    rig.Key(60, true);
    rig.Run(kBlock);
    ASSERT_EQ(rig.Sounding(), 1);
    // Fill the plug-in's queue with events far in the future: the note-off due now finds no room.
    rig.Run(kSixteenth - 3 * kBlock);
    std::vector<ZeMIDIQueueEntry>& queue = rig.plugin->GetBlockMIDIQueue();
    const size_t room = queue.capacity();
    // Filling exactly up to the capacity avoids a reallocation and leaves no free entry. The
    // position 1 << 28 is more than 90 minutes away, so none of these events comes due during the
    // test.
    while (queue.size() < room)
        queue.push_back(ZeMIDIQueueEntry{1 << 28, {0xF8, 0, 0, 0}});
    rig.Run(3 * kBlock);
    // The note due at sample 6000 was held back too; had it been sent without the note-off before
    // it, the count would be 2.
    EXPECT_EQ(rig.Sounding(), 1) << "nothing could be sent";
    queue.clear();
    rig.Run(kBlock);
    EXPECT_EQ(rig.Sounding(), 0) << "the note-off came with the next block";
    EXPECT_GE(rig.NoteOns().size(), 1u);
}

TEST(ZeArpTest, BlocksWithSixteenHeldNotesAllocateNothing)
{
    ArpRig rig;
    ZeArpMatrixSet& set = rig.arp->GetMatrixSet();
    for (int32_t s = 0; s < ZeArpMatrixSet::kSteps; ++s)
        set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowAll, s)] = 1;
    rig.arp->Octaves.SetValue(3);
    for (uint8_t k = 0; k < 16; ++k)
        rig.Key(static_cast<uint8_t>(40 + 2 * k), true);
    // One step is played before counting, so that the first notes and anything set up for them
    // fall outside the measured blocks.
    rig.Run(kSixteenth);
    const ZeBlockPassCounts counts = ZeCountBlockPasses([&] { rig.Run(2 * kSixteenth, true); });
    // Only the repeated pass has to be free of allocations here; the sleeping test also requires
    // this of the first pass.
    EXPECT_EQ(counts.later, 0);
    EXPECT_GT(rig.NoteOns().size(), 16u);
}

TEST(ZeArpTest, TheSustainPedalHoldsReleasedKeysUntilItComesUp)
{
    ArpRig rig;
    const uint8_t down[4] = {0xB0, 64, 127, 0};
    const uint8_t up[4] = {0xB0, 64, 0, 0};
    rig.Key(60, true);
    rig.plugin->ScheduleMIDIEvent(0, down);
    rig.Run(kBlock);
    rig.Key(60, false);
    rig.Run(kBlock);
    // The key was released a block earlier but the pedal, controller 64, is still down; the key
    // leaves the held set only when the pedal value returns to 0.
    EXPECT_EQ(rig.arp->GetHeldCount(60), 1) << "held by the pedal";
    rig.plugin->ScheduleMIDIEvent(0, up);
    rig.Run(kBlock);
    EXPECT_EQ(rig.arp->GetHeldCount(60), 0);
}

// The settings read as the user sets them: the tempo in bpm and "Off" (following the host) at its
// minimum, on a fourth-power control curve; note length and shuffle as percentages; the integer
// settings made as captioned switchers with arrows.
TEST(ZeArpTest, SettingsReadInTheirUnits)
{
    ArpRig rig;
    ZeArp& arp = *rig.arp;
    const struct
    {
        const char* name;
        double tempo;
        const char* text;
    } tempos[] = {
        {"the minimum", 10.0, "Off"}, {"120 bpm", 120.0, "120.0000 bpm"}, {"the maximum", 3200.0, "3200.0000 bpm"}};
    for (const auto& c : tempos)
    {
        SCOPED_TRACE(c.name);
        arp.Tempo.SetValue(c.tempo);
        EXPECT_EQ(arp.Tempo.GetValueText().ToUTF8(), c.text);
        // The range is 10 to 3200, hence the divisor 3190. For 120 bpm, 110 / 3190 is about 0.034
        // and its fourth root about 0.43, so slow tempos get a large share of the control's
        // travel.
        EXPECT_NEAR(arp.Tempo.GetNormalisedValue(), std::pow((c.tempo - 10.0) / 3190.0, 0.25), 1e-9);
    }
    EXPECT_NE(dynamic_cast<ZeValueBinding_TempoOffAtMin*>(arp.Tempo.GetBinding()), nullptr);
    EXPECT_NEAR(arp.Tempo.NormalizedFromText(ZeString("off")), 0.0, 1e-12) << "Off is typed as the minimum";
    EXPECT_NEAR(arp.Tempo.NormalizedFromText(ZeString("330 bpm")), std::pow(320.0 / 3190.0, 0.25), 1e-9);
    arp.NoteLength.SetValue(1.0);
    EXPECT_EQ(arp.NoteLength.GetValueText().ToUTF8(), "100.0%");
    arp.Shuffle.SetValue(2.0);
    EXPECT_EQ(arp.Shuffle.GetValueText().ToUTF8(), "200.0%");
    // The elements of the braced list must share one pointer type, and Channel is of a derived
    // class, hence its cast to the base.
    for (ZeValueParameter_Int* p :
         {&arp.Steps, &arp.Octaves, &arp.SequenceLength, static_cast<ZeValueParameter_Int*>(&arp.Channel), &arp.Bank})
        EXPECT_EQ(p->GetControlKind(), 0x62) << p->GetNameText().ToUTF8();
}
