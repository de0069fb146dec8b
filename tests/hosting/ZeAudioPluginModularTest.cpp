// The modular plug-in: the plan (lane routing, latency compensation, output routing, feedback),
// structural edits with their undo step, events and locks, the stored network and its damaged
// forms, banks, and the modules' MIDI triggering.
#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/editors/ZeModuleBanksEditor.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Drives a modular plug-in through small networks of gain, copy, delay and sine modules and checks
// its audio, plan, saved tree, undo steps and MIDI queue. Most cases give a new plug-in to a
// ZeTestHost, place modules by lane and row, run constant blocks or a ramp, and compare the result
// with values worked out by hand. Cases that need no audio use a bare plug-in and call the
// module's methods directly. Fields written straight into a module are followed by a rebuild where
// the plan must see them, and parameter notifications take effect once the global event queue has
// run. The random generator, the clipboard and the data folder are shared by the whole process, so
// cases that touch them set them up themselves.
constexpr double kTwiceDB = 6.020599913279624;

// The static_cast checks nothing, so the cell must hold a module whose plug-in really is a
// ZeGainTestPlugin. An empty cell gives a null module, which is dereferenced here.
ZeGainTestPlugin& GainAt(ZeAudioPluginModular& modular, int32_t lane, int32_t row)
{
    return static_cast<ZeGainTestPlugin&>(modular.GetModuleAt(lane, row)->GetPlugin());
}

// Amplitude factor to decibels: 2.0 gives about 6.02 and 0.5 about -6.02. The factor must be above
// 0, as the logarithm of 0 is minus infinity.
double DB(double factor)
{
    return 20.0 * std::log10(factor);
}
} // namespace

TEST(ZeAudioPluginModularTest, AnEmptyNetworkPassesTheInput)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    // Nothing has been placed, so the plan is built by hand before its connections are read.
    modular.BuildPlan(false);
    ASSERT_EQ(modular.GetConnections().size(), 1u);
    // Row -1 stands for the plug-in's input and RowCount for its output; the modules' rows lie
    // between, so the single connection spans the whole grid.
    EXPECT_EQ(modular.GetConnections()[0].sourceRow, -1);
    EXPECT_EQ(modular.GetConnections()[0].targetRow, modular.RowCount);
    const ZeConstantBlockResult r = RunConstantBlocks(test, 1, 128, 0.5f, 0.25f);
    // Compared exactly: 0.5 and 0.25 have exact float values and a plain pass-through does no
    // arithmetic that could round them.
    EXPECT_EQ(r.left, 0.5f);
    EXPECT_EQ(r.right, 0.25f);
}

TEST(ZeAudioPluginModularTest, ItsSetUpMakesTheChainsSlotTableOnce)
{
    ZeTestHost test(new ZeModularTestPlugin());
    ZePluginSharedState& state = test.plugin().GetSharedState();
    ASSERT_NE(state.slotTable, nullptr) << "made before the modules' set-up";
    // Held as a bare pointer just to compare identity after the second set-up; the shared state
    // keeps the ownership.
    ZeTaggedSlots<16>* const table = state.slotTable.get();
    test.plugin().Setup();
    EXPECT_EQ(state.slotTable.get(), table) << "a later set-up keeps the table and its entries";
    ZeGainTestPlugin plain;
    EXPECT_EQ(plain.GetSharedState().slotTable, nullptr) << "other plug-ins make none";
}

TEST(ZeAudioPluginModularTest, OneModuleReadsTheInputAndWritesTheOutputDirectly)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    modular.PlaceModule(0, 0, ZeGainTestType(), true);
    // Written after the plan exists. A gain value does not change the routing, so no rebuild
    // follows; 0.5 and 0.25 come out as 1.0 and 0.5.
    GainAt(modular, 0, 0).gain.SetValue(kTwiceDB);
    EXPECT_EQ(modular.GetPlanStepCount(), 1);
    EXPECT_TRUE(modular.GetOutputSums().empty()) << "no output sum for a direct writer";
    const ZeConstantBlockResult r = RunConstantBlocks(test, 3, 128, 0.5f, 0.25f);
    EXPECT_NEAR(r.left, 1.0f, 1e-6);
    EXPECT_NEAR(r.right, 0.5f, 1e-6);
    EXPECT_TRUE(r.flat);
}

// Lane 0 runs gain 2, a 64-sample delay and gain 3 in a row, lane 1 a single gain of 0.5. The
// lanes add up correctly only when lane 1 is held back by the same 64 samples.
TEST(ZeAudioPluginModularTest, ALaneWithLatencyIsCompensatedAgainstAParallelLane)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    modular.PlaceModule(0, 0, ZeGainTestType(), true);
    // The test delay takes 64 samples unless its delay field is changed, and the latency expected
    // below comes from this module alone.
    modular.PlaceModule(0, 1, ZeDelayTestType(), true);
    modular.PlaceModule(0, 2, ZeGainTestType(), true);
    modular.PlaceModule(1, 0, ZeGainTestType(), true);
    GainAt(modular, 0, 0).gain.SetValue(DB(2.0));
    GainAt(modular, 0, 2).gain.SetValue(DB(3.0));
    GainAt(modular, 1, 0).gain.SetValue(DB(0.5));
    EXPECT_EQ(modular.GetNetworkLatency(), 64);
    EXPECT_EQ(modular.GetLatency(), 64) << "the network latency is the plug-in's";
    // One sum for the left and one for the right channel. A lone module without latency writes the
    // output directly and has none, but lanes that must be aligned first need a place to be added.
    EXPECT_EQ(modular.GetOutputSums().size(), 2u) << "with latency every output lane is summed";
    // A silent block lets the gains settle; then a ramp goes through.
    RunConstantBlocks(test, 1, 128, 0.0f, 0.0f);
    // 96 is no multiple of the 64-sample latency, so the delayed signal crosses block borders: the
    // last 64 samples of one block come out at the start of the next.
    const int32_t n = 96;
    std::vector<float> out;
    for (int32_t b = 0; b < 3; ++b)
    {
        // The comma joins the resize and the assignment into one statement. The resize changes the
        // length on the first pass of each channel, from 128 to 96, and does nothing afterwards.
        // The ramp runs on across blocks: block 1 starts at 97.
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t k = 0; k < n; ++k)
                test.inputs[static_cast<size_t>(c)].resize(static_cast<size_t>(n)),
                    test.inputs[static_cast<size_t>(c)][static_cast<size_t>(k)] = static_cast<float>(b * n + k + 1);
        // The remaining inputs must have the new block length too, and zeros keep them out of the
        // sum.
        for (size_t i = 2; i < test.inputs.size(); ++i)
            test.inputs[i].assign(static_cast<size_t>(n), 0.0f);
        test.Process(n);
        // The three blocks are joined into one run of 288 samples, so the check below can index
        // across block borders.
        out.insert(out.end(), test.outputs[0].begin(), test.outputs[0].end());
    }
    for (int32_t k = 0; k < 3 * n; ++k)
    {
        SCOPED_TRACE(k);
        // 2 x 3 on the delayed lane plus 0.5 on the parallel lane, both 64 samples late.
        const double expected = k < 64 ? 0.0 : 6.5 * (k - 64 + 1);
        // At k = 64 the first ramp value arrives as 6.5, at k = 100 the value is 6.5 x 37 = 240.5.
        // Without compensation lane 1 would already give 0.5 at k = 0. The last value is 1456,
        // where a float is still finer than the tolerance.
        ASSERT_NEAR(out[static_cast<size_t>(k)], expected, 1e-3);
    }
}

TEST(ZeAudioPluginModularTest, ModulesOfOneRowReadTheSignalFromBeforeTheRow)
{
    // Lane 0 doubles its signal; the module beside it reads lane 0 in the same row and must hear
    // what came into the row, not what the first module wrote.
    struct Case
    {
        const char* name;
        bool earlierRow; // lane 0 is first written by a module of the row above
        // 0.5 x 2 + 0.5 = 1.5. Had the reader heard its neighbour's output, it would write 1.0 to
        // lane 1 and the sum would be 2.0.
        float expected;  // lane 0 doubled plus lane 1 as it came in
    };
    const Case cases[] = {
        {"the lane still carries the input", false, 0.5f * 2.0f + 0.5f},
        {"the lane was written by the row above", true, 0.5f * 2.0f + 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost test(new ZeModularTestPlugin());
        auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
        // With the extra module in row 0 the pair moves down to row 1. That module stays at its
        // default gain, which passes the signal unchanged, so both cases expect the same sum.
        const int32_t row = c.earlierRow ? 1 : 0;
        if (c.earlierRow)
            modular.PlaceModule(0, 0, ZeGainTestType(), true);
        modular.PlaceModule(0, row, ZeGainTestType(), true);
        ZeAudioPluginModular::Module* reader = modular.PlaceModule(1, row, ZeGainTestType(), false);
        // The reader sits on lane 1 but takes its first input from lane 0. The field is written
        // directly, so the plan has to be built afterwards for the routing to change.
        reader->InputIndex[0] = 0;
        modular.BuildPlan(false);
        GainAt(modular, 0, row).gain.SetValue(kTwiceDB);
        const ZeConstantBlockResult r = RunConstantBlocks(test, 3, 128, 0.5f, 0.5f);
        EXPECT_NEAR(r.left, c.expected, 1e-5);
        // The designer draws the reader's two inputs (both on lane 0) from above the row, not
        // from its neighbour.
        int32_t drawn = 0;
        for (const ZeAudioPluginModular::Connection& k : modular.GetConnections())
            if (k.targetLane == 1 && k.targetRow == row)
            {
                ++drawn;
                // Row -1, the plug-in's input, in the first case and row 0, the module above, in
                // the second.
                EXPECT_EQ(k.sourceRow, row - 1);
            }
        EXPECT_EQ(drawn, 2);
    }
}

TEST(ZeAudioPluginModularTest, LanesFollowTheModulesTable)
{
    struct Case
    {
        const char* name;
        int32_t lane;
        int32_t outputs;
        // One bit per lane, bit n for lane n. Three outputs from lane 5 go to lanes 5, 0 and 1,
        // which makes 32 + 1 + 2 = 35; a single output on lane 2 makes 4.
        uint64_t maskOut;
    };
    // A local copy of the type, so raising its output count does not reach the other cases.
    ZeProcessorType three = ZeCopyTestType();
    three.outputCount = 3;
    for (const Case& c : {Case{"own lane", 2, 1, 4u}, Case{"three outputs wrap", 5, 3, 1u | 2u | 32u}})
    {
        SCOPED_TRACE(c.name);
        ZeModularTestPlugin modular;
        ZeAudioPluginModular::Module* module =
            modular.PlaceModule(c.lane, 0, c.outputs == 3 ? three : ZeCopyTestType(), false);
        // Called directly, because this plug-in has no host and the masks are wanted without
        // relying on a plan build.
        module->AssignLanes(c.lane);
        EXPECT_EQ(module->MaskOut, c.maskOut);
        // The input stays on the module's own lane even when its outputs wrap: lane 5 gives 32.
        EXPECT_EQ(module->MaskIn, uint64_t{1} << c.lane) << "-1 reads the own column";
    }
    ZeModularTestPlugin modular;
    ZeAudioPluginModular::Module* gain = modular.PlaceModule(1, 0, ZeGainTestType(), false);
    gain->AssignLanes(1);
    EXPECT_EQ(gain->MaskIn, 2u) << "both inputs of a two-input type read the own column";
}

TEST(ZeAudioPluginModularTest, AnInstrumentDropsAnEffectWithoutInput)
{
    auto* instrument = new ZeModularTestPlugin();
    // Set before the host gets the plug-in, so that the set-up already sees an instrument without
    // an input bus.
    instrument->SetBusCounts(0, 1);
    ZeTestHost test(instrument);
    instrument->PlaceModule(0, 0, ZeCopyTestType(), true);
    EXPECT_EQ(instrument->GetPlanStepCount(), 0) << "nothing feeds its input";
    instrument->PlaceModule(1, 0, ZeSineTestType(), true);
    // The generator needs no input and gets its step. The copy module stays in its cell but still
    // has none, so the count is 1 and not 2.
    EXPECT_EQ(instrument->GetPlanStepCount(), 1);
}

// A module's plug-in is hosted, so its state leaves the "MIDIThru" switch out, unless it plays
// notes and has no audio input: its settings window offers the switch, and its state keeps it.
TEST(ZeAudioPluginModularTest, AHostedInstrumentWithoutInputsKeepsItsMIDIThru)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    EXPECT_TRUE(modular.IsNoteInstrument()) << "the network plays the notes it is given";
    struct Case
    {
        const char* name;
        const ZeProcessorType& type;
        bool noteInstrument;
        bool written;
    };
    const Case cases[] = {
        {"generator", ZeSineTestType(), false, false},
        {"instrument", ZeSineTestType(), true, true},
        {"effect that plays notes", ZeGainTestType(), true, false},
    };
    int32_t row = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a row of its own on lane 0, so a module placed earlier is not replaced by
        // the next one.
        ZeAudioPlugin& hosted = modular.PlaceModule(0, row++, c.type, true)->GetPlugin();
        ASSERT_TRUE(hosted.IsHostedSubPlugin());
        // Set after the placement, since being a note instrument is a property of the hosted
        // plug-in here and not of its type. That lets one generator type serve two cases with
        // opposite results.
        hosted.SetNoteInstrument(c.noteInstrument);
        hosted.m_midiThru = true;
        ZeXMLElement saved(ZeString("state"));
        // The same Store method saves and loads; the context's flags choose the direction, with
        // kSaving to write the element and 0 to read it.
        ZeStoreContext save{ZeStoreContext::kSaving, &saved};
        hosted.Store(save);
        EXPECT_EQ(saved.HasAttribute(ZeHashedString(ZeString("MIDIThru"))), c.written);
        if (!c.written)
            continue;
        // Cleared first, otherwise the check after the load would hold even if the load read
        // nothing.
        hosted.m_midiThru = false;
        ZeStoreContext load{0, &saved};
        hosted.Store(load);
        EXPECT_TRUE(hosted.m_midiThru) << "loads back";
    }
}

TEST(ZeAudioPluginModularTest, FeedbackSendWritesItsChannel)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    ZeAudioPluginModular::Module* module = modular.PlaceModule(0, 0, ZeDelayTestType(), true);
    module->FeedbackChannel = 3;
    module->FeedbackGain = 0.5;
    // With the default delay of 64 samples the single 64-sample block would send silence; at 0 its
    // sample 10 already carries the input.
    static_cast<ZeDelayTestPlugin&>(module->GetPlugin()).delay = 0;
    // The channel, the gain and the delay were written directly after the placement had built its
    // plan, so the plan is built again to take them up.
    modular.RebuildLocked();
    RunConstantBlocks(test, 1, 64, 0.5f, 0.25f);
    const auto& record = modular.GetFeedback(3);
    EXPECT_EQ(record.length, 64);
    EXPECT_EQ(record.channels, 2);
    // Input times feedback gain: 0.5 x 0.5 = 0.25 on the left, 0.25 x 0.5 = 0.125 on the right.
    EXPECT_FLOAT_EQ(record.samples[0][10], 0.25f);
    EXPECT_FLOAT_EQ(record.samples[1][10], 0.125f);
}

TEST(ZeAudioPluginModularTest, AModulatorFollowsAFeedbackChannelAndEmptiesIt)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    ZeAudioPluginModular::Module* sender = modular.PlaceModule(0, 0, ZeDelayTestType(), true);
    // The sender counts channels from 0 and the followers from 1, so this channel 3 is the one a
    // follower calls 4.
    sender->FeedbackChannel = 3;
    static_cast<ZeDelayTestPlugin&>(sender->GetPlugin()).delay = 0;
    // Below the sender on its lane: a gain whose two followers listen to feedback channels 4 (the
    // sender's, counted from 1) and 6 (silent).
    ZeGainTestPlugin& reader =
        static_cast<ZeGainTestPlugin&>(modular.PlaceModule(0, 1, ZeGainTestType(), true)->GetPlugin());
    EXPECT_TRUE(reader.HasFeedbackChannels()) << "through the modular plug-in";
    // The modulators must exist before GetModulator can hand them out below.
    reader.CreateModulators(2);
    // Links name their target by its index among the plug-in's parameters, so the gain object is
    // looked up once for both followers.
    const int32_t gainIndex = reader.FindParameterObject(&reader.gain);
    for (int32_t i = 0; i < 2; ++i)
    {
        ZeLFO& follower = *ZePluginModulation(reader).GetModulator(i);
        follower.AddLink(gainIndex);
        follower.Mode = static_cast<int32_t>(ZeModulatorKind::Envelope);
        // The second follower is set up like the first except for its channel, so a difference in
        // output can only come from the signal that was sent.
        follower.FeedbackChannel = i == 0 ? 4 : 6;
        follower.Enabled.SetOn(true);
    }
    modular.RebuildLocked();
    RunConstantBlocks(test, 4, 64, 0.5f, 0.5f);
    // A send leaves its block in the record, as the sender's own test shows with a length of 64.
    // Here the follower runs after the sender and has emptied it by the end of the block.
    EXPECT_EQ(modular.GetFeedback(3).length, 0) << "taken by the follower";
    EXPECT_EQ(modular.GetFeedback(3).channels, 0);
    const double heard = ZePluginModulation(reader).GetModulator(0)->GetOutput();
    const double silent = ZePluginModulation(reader).GetModulator(1)->GetOutput();
    // The margin of 0.1 keeps tiny differences between two followers at rest from passing as a
    // response.
    EXPECT_GT(heard, silent + 0.1) << "the sent signal raised the first follower only";

    // The channel is kept in the modulator's state while the plug-in reaches feedback channels.
    ZeXMLElement root(ZeString("LFO"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    ZePluginModulation(reader).GetModulator(0)->Store(save);
    // Reset before the load, so the 4 found afterwards must come from the first modulator's saved
    // element.
    ZePluginModulation(reader).GetModulator(1)->FeedbackChannel = 0;
    ZeStoreContext load{0, &root};
    ZePluginModulation(reader).GetModulator(1)->Store(load);
    EXPECT_EQ(ZePluginModulation(reader).GetModulator(1)->FeedbackChannel, 4);
    // Taking a feedback channel happens while a block is processed, so it must not allocate memory
    // there.
    EXPECT_EQ(CountBlockAllocations(test, 64), 0);

    ZeGainTestPlugin alone;
    EXPECT_FALSE(alone.HasFeedbackChannels());
    const float* channels[2] = {nullptr, nullptr};
    // Starts at -1, so the 0 expected below shows that the call writes the count even when there
    // is no channel to take.
    int32_t count = -1;
    EXPECT_EQ(alone.TakeFeedbackChannel(3, channels, count), 0);
    EXPECT_EQ(count, 0);
}

TEST(ZeAudioPluginModularTest, StructuralEditsTakeOneUndoStepAndFireTheEvents)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    std::vector<std::string> events;
    // Declared after the list its handlers write to, so it is destroyed while that list still
    // exists.
    ZeEventReceiver receiver;
    modular.OnBeforeChange.AddHandler(&receiver, [&](ZePluginEventArgs&) { events.push_back("before"); });
    modular.OnAfterChange.AddHandler(&receiver, [&](ZePluginEventArgs&) { events.push_back("after"); });
    modular.OnLatencyChangedEvent.AddHandler(&receiver, [&](ZePluginEventArgs&) { events.push_back("latency"); });
    // The set-up may already have stored steps, so the checks count from here and not from 0.
    const int32_t steps = modular.GetUndoHistory().GetCount();
    modular.PlaceModule(0, 0, ZeDelayTestType(), true);
    // The latency event comes last, after the edit is complete. It fires because the delay module
    // raises the network latency from 0 to 64.
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after", "latency"}));
    EXPECT_EQ(modular.GetUndoHistory().GetCount(), steps + 1);
    modular.PlaceModule(0, 0, ZeGainTestType(), true);
    EXPECT_EQ(modular.GetModuleCount(), 1) << "placing on an occupied cell replaces";
    EXPECT_EQ(modular.GetModuleAt(0, 0)->Id.ToUTF8(), "GainTest");
    events.clear();
    // The selection follows the module to its new cell, and the cell it left becomes empty.
    modular.MoveModule(0, 0, 2, 3);
    EXPECT_EQ(modular.GetModuleAt(2, 3)->Id.ToUTF8(), "GainTest");
    EXPECT_EQ(modular.SelectedLane, 2);
    modular.RenameModule(*modular.GetModuleAt(2, 3), ZeString("Lead"));
    // The parameter's name is built from the module's name, so renaming changes what a search by
    // ID has to ask for.
    EXPECT_GE(modular.FindParameterByID(ZeString("Lead - Gain")), 0) << "host parameters follow the name";
    modular.DeleteModule(2, 3, true);
    EXPECT_EQ(modular.GetModuleCount(), 0);
    // Five edits, one step each: place, replace, move, rename and delete. Replacing an occupied
    // cell does not count twice, once for the removal and once for the placement.
    EXPECT_EQ(modular.GetUndoHistory().GetCount(), steps + 5);
    // Each edit raises this count while it runs and must give it back; a count left above 0 would
    // make later edits look nested.
    EXPECT_EQ(modular.m_automationDepth.load(), 0);
}

TEST(ZeAudioPluginModularTest, FindModuleAndSolo)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    modular.PlaceModule(0, 0, ZeGainTestType(), true);
    modular.PlaceModule(1, 0, ZeGainTestType(), true);
    // The second gain was named "GainTest 2", so the match ignores upper and lower case.
    EXPECT_EQ(&modular.FindModule(ZeString("gaintest 2")), modular.GetModuleAt(1, 0));
    // Written out instead of using a throw macro because the message text is checked too. FAIL
    // ends the test if nothing is thrown.
    try
    {
        modular.FindModule(ZeString("abc"));
        FAIL();
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Module with id abc has not been found.");
    }
    modular.ToggleSolo(*modular.GetModuleAt(1, 0));
    // Soloing works by switching the other modules' Enabled parameters, so a soloed network is one
    // with its neighbours turned off.
    EXPECT_FALSE(modular.GetModuleAt(0, 0)->Enabled.IsOn());
    modular.ToggleSolo(*modular.GetModuleAt(1, 0));
    EXPECT_TRUE(modular.GetModuleAt(0, 0)->Enabled.IsOn()) << "soloing the soloed module enables all";
}

TEST(ZeAudioPluginModularTest, StoreRoundTrip)
{
    ZeXMLElement tree(ZeString("state"));
    {
        // The saving plug-in lives in this inner scope and is gone before the load, so what the
        // second plug-in shows can only have come through the tree.
        ZeTestHost test(new ZeModularTestPlugin());
        auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
        modular.PlaceModule(0, 0, ZeCopyTestType(), true);
        ZeAudioPluginModular::Module* gain = modular.PlaceModule(3, 1, ZeGainTestType(), true);
        GainAt(modular, 3, 1).gain.SetValue(-4.0);
        gain->Mute = true;
        gain->TProbability = 0.5;
        gain->TVOBy = 2;
        gain->BankCount = 3;
        // Brings the Banks list to the length in BankCount. It has to run before Banks[1] is used,
        // as writing the count alone adds no bank.
        gain->UpdateBankCount(true);
        gain->Banks[1]->name = ZeString("Lead");
        modular.SetLaneOutputEnabled(2, false);
        modular.SelectedLane = 2;
        modular.SelectedRow = 3;
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        modular.Store(save);
    }
    // Lane first, then row, joined by a comma.
    EXPECT_EQ(tree.GetAttributeString(ZeHashedString("SelectedPlugin"), ZeString()).ToUTF8(), "2,3");
    ASSERT_NE(tree.FindSubItem(ZeString("Output2")), nullptr);
    EXPECT_EQ(tree.FindSubItem(ZeString("Output0")), nullptr) << "enabled lanes save nothing";
    ZeXMLElement* plugins = tree.FindSubItem(ZeString("Plugins"));
    ASSERT_NE(plugins, nullptr);
    ZeArray<ZeXMLElement*> items;
    plugins->GetSubItems(ZeString("Plugin"), items);
    // The item order is relied on below: the module at lane 0, row 0 comes first and the one at
    // lane 3, row 1 second.
    ASSERT_EQ(items.Count(), 2);
    ZeXMLElement* first = items[0];
    EXPECT_EQ(first->FindAttribute(ZeHashedString("MaskIn")), nullptr) << "column 0 keeps the defaults";
    ZeXMLElement* second = items[1];
    // Lane 3 is bit 3, so both masks are 8. They are written because the default masks are those
    // of column 0.
    EXPECT_EQ(second->GetAttributeString(ZeHashedString("MaskIn"), ZeString()).ToUTF8(), "8");
    EXPECT_EQ(second->GetAttributeString(ZeHashedString("MaskOut"), ZeString()).ToUTF8(), "8");
    EXPECT_EQ(second->GetAttributeString(ZeHashedString("OutputIndex0"), ZeString()).ToUTF8(), "3");
    // The rule is saved by its name and not by its number, and the load must turn "Length" back
    // into 2.
    EXPECT_EQ(second->GetAttributeString(ZeHashedString("TVOBy"), ZeString()).ToUTF8(), "Length");

    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    ZeStoreContext load{0, &tree};
    modular.Store(load);
    ASSERT_EQ(modular.GetModuleCount(), 2);
    ASSERT_NE(modular.GetModuleAt(3, 1), nullptr);
    EXPECT_DOUBLE_EQ(GainAt(modular, 3, 1).gain.GetValue(), -4.0);
    EXPECT_TRUE(modular.GetModuleAt(3, 1)->Mute);
    EXPECT_DOUBLE_EQ(modular.GetModuleAt(3, 1)->TProbability, 0.5);
    EXPECT_EQ(modular.GetModuleAt(3, 1)->TVOBy, 2);
    EXPECT_EQ(modular.GetModuleAt(3, 1)->BankCount, 3);
    EXPECT_EQ(modular.GetModuleAt(3, 1)->Banks[1]->name.ToUTF8(), "Lead");
    EXPECT_EQ(modular.GetModuleAt(3, 1)->GetBankText(1).ToUTF8(), "2 : Lead");
    // The number shown is the index plus 1. An index past the three banks gives a text too instead
    // of failing, so 5 reads as "6 : undefined".
    EXPECT_EQ(modular.GetModuleAt(3, 1)->GetBankText(5).ToUTF8(), "6 : undefined");
    EXPECT_EQ(modular.LaneOutputEnabled[2], 0);
    EXPECT_EQ(modular.SelectedLane, 2);
    EXPECT_EQ(modular.SelectedRow, 3);
}

TEST(ZeAudioPluginModularTest, ADamagedStateKeepsThePreviousNetwork)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    modular.PlaceModule(1, 2, ZeGainTestType(), true);
    GainAt(modular, 1, 2).gain.SetValue(5.0);
    ZeXMLElement tree(ZeString("state"));
    ZeXMLElement* plugins = tree.AddSubItem(ZeString("Plugins"));
    ZeXMLElement* item = plugins->AddSubItem(ZeString("Plugin"));
    // The item has a row and a type but no X, which the load requires; the rest of the tree is
    // well formed.
    item->SetAttribute(ZeHashedString("Y"), ZeVariant(0));
    item->SetAttribute(ZeHashedString("Name"), ZeVariant(ZeString("CopyTest")));
    ZeStoreContext load{0, &tree};
    // The load does not throw to its caller. It leaves its message in the shared state and the
    // network as it was before.
    modular.Store(load);
    ASSERT_EQ(modular.GetModuleCount(), 1) << "the previous network stays";
    ASSERT_NE(modular.GetModuleAt(1, 2), nullptr);
    EXPECT_DOUBLE_EQ(GainAt(modular, 1, 2).gain.GetValue(), 5.0);
    EXPECT_EQ(modular.GetSharedState().loadErrorText.ToUTF8(), "Could not find required attribute (X).");
    // Keeping the modules is not enough: the plan must still hold the kept gain, or the plug-in
    // would fall silent or pass its input after a failed load.
    EXPECT_EQ(modular.GetPlanStepCount(), 1) << "and is processed";
}

TEST(ZeAudioPluginModularTest, BankCountIsClampedOnLoad)
{
    // One value below the allowed range of 1 to 128 and one above it: 0 becomes 1 and 500 becomes
    // 128.
    for (int32_t stored : {0, 500})
    {
        SCOPED_TRACE(stored);
        ZeXMLElement tree(ZeString("state"));
        ZeXMLElement* item = tree.AddSubItem(ZeString("Plugins"))->AddSubItem(ZeString("Plugin"));
        item->SetAttribute(ZeHashedString("X"), ZeVariant(0));
        item->SetAttribute(ZeHashedString("Y"), ZeVariant(0));
        item->SetAttribute(ZeHashedString("Name"), ZeVariant(ZeString("CopyTest")));
        item->SetAttribute(ZeHashedString("BankCount"), ZeVariant(stored));
        item->SetAttribute(ZeHashedString("BankUpdateRoot"), ZeVariant(true));
        ZeTestHost test(new ZeModularTestPlugin());
        auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
        ZeStoreContext load{0, &tree};
        modular.Store(load);
        ASSERT_NE(modular.GetModuleAt(0, 0), nullptr);
        EXPECT_EQ(modular.GetModuleAt(0, 0)->BankCount, stored == 0 ? 1 : 128);
        // The list must match the clamped count, not the stored number, since banks are looked up
        // by index.
        EXPECT_EQ(static_cast<int32_t>(modular.GetModuleAt(0, 0)->Banks.size()), stored == 0 ? 1 : 128);
        // The stored root switch is turned into the largest int32_t as a level.
        EXPECT_EQ(modular.GetModuleAt(0, 0)->BankUpdateLevel, 2147483647);
    }
}

TEST(ZeAudioPluginModularTest, TriggeringDrawsFromTheSharedGenerator)
{
    ZeModularTestPlugin a;
    ZeModularTestPlugin b;
    ZeAudioPluginModular::Module* ma = a.PlaceModule(0, 0, ZeCopyTestType(), false);
    ZeAudioPluginModular::Module* mb = b.PlaceModule(0, 0, ZeCopyTestType(), false);
    // The generator belongs to the whole process. Its state is put back at the end, and only
    // EXPECT checks stand between, so a failing check cannot leave the test before that.
    const uint64_t saved = ZeRandom::GetState();
    ZeRandom::SetState(12345);
    ZeAudioPluginModular::NoteEvent on;
    on.note = 60;
    on.on = true;
    on.velocity = 0.5;
    EXPECT_TRUE(ma->FilterNote(on));
    EXPECT_EQ(ZeRandom::GetState(), 12345u) << "probability 1 draws nothing";
    ma->TProbability = 0.5;
    mb->TProbability = 0.5;
    // Two instances take turns on the one sequence: each draw is the next number of the shared state.
    uint64_t expected = 12345;
    for (int32_t i = 0; i < 20; ++i)
    {
        expected = ZeRandom::Step(expected);
        // Takes bits 16 to 47 of the state. The largest value is mapped to 0, so dividing by
        // 4294967295 gives a number from 0 up to but never reaching 1.
        uint32_t u = static_cast<uint32_t>(expected >> 16);
        if (u == 0xFFFFFFFFu)
            u = 0;
        // The comparison includes equality, so a draw of exactly 0 passes even at probability 0.
        const bool pass = u / 4294967295.0 <= 0.5;
        ZeAudioPluginModular::Module* module = i % 2 == 0 ? ma : mb;
        // A passed draw does not decide alone: the result is then the module's own note-on
        // setting, while a failed draw always drops the note.
        EXPECT_EQ(module->FilterNote(on), pass ? module->TNoteOn : false) << "draw " << i;
    }
    EXPECT_EQ(ZeRandom::GetState(), expected);
    // Probability 0 passes only a draw of exactly 0; a note-off is dropped like a note-on.
    ma->TProbability = 0.0;
    ZeRandom::SetState(1);
    EXPECT_FALSE(ma->FilterNote(on)) << "probability 0 drops almost every event";
    ZeAudioPluginModular::NoteEvent off = on;
    off.on = false;
    EXPECT_FALSE(ma->FilterNote(off));
    // Two steps from seed 1: the dropped note-on and the dropped note-off each used up exactly one
    // number.
    EXPECT_EQ(ZeRandom::GetState(), ZeRandom::Step(ZeRandom::Step(1)));
    ZeRandom::SetState(saved);
}

TEST(ZeAudioPluginModularTest, NoteOffTriggersANote)
{
    ZeModularTestPlugin modular;
    ZeAudioPluginModular::Module* module = modular.PlaceModule(0, 0, ZeCopyTestType(), false);
    // With this set, a released key plays a note of its own: the module's plug-in gets a note-on
    // followed by a note-off.
    module->TNoteOff = true;
    ZeAudioPluginModular::NoteEvent on;
    on.note = 62;
    on.on = true;
    on.velocity = 0.5;
    module->TNoteOn = false;
    EXPECT_FALSE(module->FilterNote(on)) << "note-ons do not pass, but are recorded";
    // The velocity is stored on the modular plug-in by note number, and the release below needs
    // it. A module that blocks note-ons must therefore still record them.
    EXPECT_FLOAT_EQ(modular.NoteOnVelocity[62], 0.5f);
    ZeAudioPluginModular::NoteEvent off = on;
    off.on = false;
    // A release velocity of 0 counts as none, so the module's velocity rule decides, which by
    // default takes the recorded note-on velocity.
    off.velocity = 0.0;
    EXPECT_FALSE(module->FilterNote(off));
    const auto& queue = module->GetPlugin().GetMIDIQueue();
    ASSERT_EQ(queue.size(), 2u);
    // The high half of a MIDI status byte is the message kind, 0x90 for note-on and 0x80 for
    // note-off; the low half 0 is the first channel. The order matters, as a note-off queued first
    // would leave the note sounding.
    EXPECT_EQ(queue[0].bytes[0], 0x90);
    EXPECT_EQ(queue[0].bytes[1], 62);
    EXPECT_EQ(queue[0].bytes[2], 64) << "the note-on velocity (0.5 x 127 rounded)";
    EXPECT_EQ(queue[1].bytes[0], 0x80);
    EXPECT_EQ(queue[1].bytes[2], 64);
    EXPECT_EQ(queue[1].bytes[3], 1) << "the triggered note's own note-off";
    EXPECT_EQ(queue[0].bytes[3], 0);
}

TEST(ZeAudioPluginModularTest, AControllerTriggersOnlyOnCrossings)
{
    ZeModularTestPlugin modular;
    ZeAudioPluginModular::Module* module = modular.PlaceModule(0, 0, ZeCopyTestType(), false);
    module->TCCOn = true;
    // The first value of 0.7 counts as a crossing and queues a trigger. The repeat is the same
    // state again and queues nothing, though both calls return true and let the controller pass.
    EXPECT_TRUE(module->FilterController(0, 0.0, 0, 66, 0.7));
    EXPECT_TRUE(module->FilterController(0, 0.0, 0, 66, 0.7));
    EXPECT_EQ(module->GetPlugin().GetMIDIQueue().size(), 1u);
    // Forgets the controller's last state, so the same 0.7 counts as a crossing once more and the
    // queue grows from 1 to 2.
    module->AssignLanes(0);
    EXPECT_TRUE(module->FilterController(0, 0.0, 0, 66, 0.7));
    EXPECT_EQ(module->GetPlugin().GetMIDIQueue().size(), 2u) << "assigning lanes clears the edge";
}

namespace
{
/// A delay that builds its owner's plan again from inside its own set-up.
class NestingDelay : public ZeDelayTestPlugin
{
public:
    // The base set-up runs first. While probe is on, the method then calls BuildPlan on the
    // plug-in that is in the middle of building, and notes the step count on both sides of the
    // call.
    void Setup_Locked() override
    {
        ZeDelayTestPlugin::Setup_Locked();
        if (owner != nullptr && probe)
        {
            before = owner->GetPlanStepCount();
            owner->BuildPlan(false);
            after = owner->GetPlanStepCount();
        }
    }
    // Set by the test after the placement and not owned; while it is null the class behaves like a
    // plain delay.
    ZeAudioPluginModular* owner = nullptr;
    // Keeps the builds caused by placing modules free of nesting; it is on just for the one build
    // under test.
    bool probe = false;
    int32_t before = -1;
    int32_t after = -1;
};
} // namespace

TEST(ZeAudioPluginModularTest, ABuildMeetingARunningBuildReturns)
{
    // Static, so the factory can set it without a capture. It points to the plug-in inside the
    // module and is valid only as long as that module exists.
    static NestingDelay* made = nullptr;
    // A copy of the delay type with a name and a factory of its own, so the shared type keeps
    // making plain delays.
    ZeProcessorType nesting = ZeDelayTestType();
    nesting.typeName = ZeString("Nesting");
    nesting.factory = [](const ZePluginCreationContext&) -> ZeAudioPlugin*
    {
        made = new NestingDelay();
        return made;
    };
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    modular.PlaceModule(0, 0, nesting, true);
    modular.PlaceModule(1, 0, ZeGainTestType(), true);
    made->owner = &modular;
    made->probe = true;
    // This build sets up the modules, which is what leads into NestingDelay's set-up and from
    // there into the second BuildPlan call.
    modular.BuildPlan(true);
    made->probe = false;
    EXPECT_EQ(made->before, made->after) << "the nested build returned at once";
    // The outer build must finish as usual after the nested call, with a step for each of the two
    // modules.
    EXPECT_EQ(modular.GetPlanStepCount(), 2);
}

TEST(ZeAudioPluginModularTest, EditsWhileAnotherThreadProcesses)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    // Processes blocks on a second thread from here until StopAfter, so the edits below meet a
    // plan that is in use.
    ZeProcessingThread audio(test);
    for (int32_t i = 0; i < 30; ++i)
    {
        // One lane: whatever the chain, its output is the input.
        modular.PlaceModule(0, i % 4, i % 2 == 0 ? ZeCopyTestType() : ZeGainTestType(), true);
        // Targets the row placed three rounds earlier: at i = 4 it is row 1. At i = 9 row 2 is
        // empty, because i = 6 moved its module away, so deleting an empty cell is covered as
        // well.
        if (i % 5 == 4)
            modular.DeleteModule(0, (i + 1) % 4, true);
        // Happens at i = 6, 13, 20 and 27. The target is row 5 each time, so from the second move
        // on the cell is already occupied.
        if (i % 7 == 6)
            modular.MoveModule(0, i % 4, 0, 5);
    }
    EXPECT_EQ(audio.StopAfter(50), 0);
}

TEST(ZeAudioPluginModularTest, BlocksDoNotAllocate)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    // The network brings together the parts that need buffers: a chain with latency, a parallel
    // lane that must be delayed to match, a feedback send and meter values.
    modular.PlaceModule(0, 0, ZeGainTestType(), true);
    modular.PlaceModule(0, 1, ZeDelayTestType(), true);
    modular.PlaceModule(1, 0, ZeGainTestType(), true);
    modular.GetModuleAt(1, 0)->FeedbackChannel = 0;
    modular.m_metersAsParameters = true;
    EXPECT_EQ(CountBlockAllocations(test, 256), 0);
}

TEST(ZeAudioPluginModularTest, ASwitchedOffModuleIsNoActiveEffect)
{
    ZeModularTestPlugin modular;
    ZeAudioPluginModular::Module* copy = modular.PlaceModule(0, 0, ZeCopyTestType(), false);
    EXPECT_TRUE(copy->IsActiveEffect());
    copy->Enabled.SetOn(false);
    // The answer follows the switch at once; no rebuild or event is needed in between.
    EXPECT_FALSE(copy->IsActiveEffect());
    EXPECT_FALSE(modular.HasActiveEffect());
}

TEST(ZeAudioPluginModularTest, AnotherProductsStateBecomesOneModule)
{
    ZeXMLElement tree(ZeString("ZeGainTestMultiBandsettings"));
    tree.SetAttribute(ZeHashedString("#"), ZeVariant(true));
    auto* plugin = new ZeModularTestPlugin();
    // The plug-in recognises its own state by the root element's name, which is the plug-in's name
    // followed by "settings"; compare the second tree below.
    plugin->SetName(ZeString("ZeModularTest"));
    ZeTestHost test(plugin);
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    // Gives the load something to replace. The count of 1 afterwards shows that this module is
    // gone and not joined by the new one.
    modular.PlaceModule(3, 3, ZeCopyTestType(), true);
    ZeStoreContext load{0, &tree};
    modular.Store(load);
    ASSERT_EQ(modular.GetModuleCount(), 1);
    // The new module goes to row 1 of lane 0 and the selection moves to that row with it.
    ASSERT_NE(modular.GetModuleAt(0, 1), nullptr);
    EXPECT_EQ(modular.GetModuleAt(0, 1)->Id.ToUTF8(), "GainTest");
    EXPECT_EQ(modular.GetModuleAt(0, 1)->InputIndex[1], modular.LaneCount - 1) << "its side input reads the last lane";
    EXPECT_EQ(modular.SelectedRow, 1);

    // Here the root name matches the plug-in, so a missing network is taken as an empty one and
    // the module made above is removed.
    ZeXMLElement own(ZeString("ZeModularTestsettings"));
    ZeStoreContext again{0, &own};
    modular.Store(again);
    EXPECT_EQ(modular.GetModuleCount(), 0) << "the own product's state without a network: an empty network";
}

TEST(ZeAudioPluginModularTest, BanksGoToTheClipboardAndComeBackWithoutLoading)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    ZeAudioPluginModular::Module* module = modular.PlaceModule(0, 0, ZeGainTestType(), true);
    module->BankCount = 2;
    module->UpdateBankCount(true);
    GainAt(modular, 0, 0).gain.SetValue(-9.0);
    // Stores -9 in bank 0, which is current. The copy below is then made with the bank and the
    // plug-in in agreement.
    module->SaveCurrentBank();
    ZeModuleBanksEditor::CopyBankToClipboard(*module);
    EXPECT_EQ(ZeClipboard::GetText().ToUTF8()[0], '$') << "the compact form";
    // Writing the field only chooses the bank the paste will go to; it neither saves nor loads
    // settings.
    module->CurrentBank = 1;
    GainAt(modular, 0, 0).gain.SetValue(3.0);
    // Fills bank 1, the current one. The plug-in still plays 3.0, so bank and plug-in differ until
    // the bank is loaded.
    ZeModuleBanksEditor::PasteBankFromClipboard(*module);
    EXPECT_DOUBLE_EQ(GainAt(modular, 0, 0).gain.GetValue(), 3.0) << "pasting does not load the bank";
    EXPECT_EQ(module->Banks[1]->element.Compare(module->Banks[0]->element), 0);
    EXPECT_EQ(module->Banks[1]->element.GetName().ToUTF8(), "Bank");
    module->LoadCurrentBank();
    EXPECT_DOUBLE_EQ(GainAt(modular, 0, 0).gain.GetValue(), -9.0);
    // Text that holds no element throws and leaves the bank as it was.
    ZeClipboard::SetText(ZeString("no element here <"));
    EXPECT_ANY_THROW(ZeModuleBanksEditor::PasteBankFromClipboard(*module));
    // Bank 1 must be replaced only after the text has been read completely, so a failed paste
    // leaves the earlier copy equal to bank 0.
    EXPECT_EQ(module->Banks[1]->element.Compare(module->Banks[0]->element), 0);
}

TEST(ZeAudioPluginModularTest, TheLaneOutputFlagAndTheRootMark)
{
    ZeXMLElement output(ZeString("Output0"));
    uint8_t flag = 1;
    ZeStoreContext save{ZeStoreContext::kSaving, &output};
    ZeAudioPluginModular::StoreEnabledFlag(flag, save);
    EXPECT_EQ(output.FindAttribute(ZeHashedString("Enabled")), nullptr) << "an on lane writes nothing";
    flag = 0;
    ZeAudioPluginModular::StoreEnabledFlag(flag, save);
    ASSERT_NE(output.FindAttribute(ZeHashedString("Enabled")), nullptr);
    // Set to the opposite of the saved state, so the 0 after the load must come from the
    // attribute.
    flag = 1;
    ZeStoreContext load{0, &output};
    ZeAudioPluginModular::StoreEnabledFlag(flag, load);
    EXPECT_EQ(flag, 0);
    ZeXMLElement bare(ZeString("Output1"));
    ZeStoreContext loadBare{0, &bare};
    // The flag is 0 from the load before. A missing attribute therefore has to write 1 and may not
    // just leave the flag alone, which matches the saving side, where an enabled lane writes
    // nothing.
    ZeAudioPluginModular::StoreEnabledFlag(flag, loadBare);
    EXPECT_EQ(flag, 1) << "a missing attribute turns the lane on";

    ZeXMLElement root(ZeString("state"));
    ZeXMLElement* leaf = root.AddSubItem(ZeString("Plugins"))->AddSubItem(ZeString("Plugin"));
    // The question is asked of a leaf two levels down but answered from the top element of its
    // tree; the result is 0 or 255, not 0 or 1.
    EXPECT_EQ(ZeAudioPluginModular::IsRootMarked(*leaf), 0);
    // The OR keeps the flags already set. The cast is needed because the operation is carried out
    // in int.
    root.SetFlags(static_cast<uint8_t>(root.GetFlags() | 0x02));
    EXPECT_EQ(ZeAudioPluginModular::IsRootMarked(*leaf), 255);
    EXPECT_EQ(ZeAudioPluginModular::IsRootMarked(root), 255);
}

TEST(ZeAudioPluginModularTest, SwitchingAModuleRebuildsThePlanAndTheBankParameterLoadsItsBank)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    ZeAudioPluginModular::Module* gain = modular.PlaceModule(0, 0, ZeGainTestType(), true);
    modular.PlaceModule(0, 1, ZeCopyTestType(), true);
    // Works off what the placements left in the queue, so the later runs handle just the changes
    // made here.
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(modular.GetPlanStepCount(), 2);
    gain->Enabled.SetOn(false);
    // SetOn changes the value; the notification passes the change on, and the plan is rebuilt when
    // the queue runs.
    gain->Enabled.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(modular.GetPlanStepCount(), 1) << "the switched-off module left the plan";
    gain->Enabled.SetOn(true);
    gain->Enabled.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(modular.GetPlanStepCount(), 2);

    // Two banks: the Bank parameter makes its bank current and loads it into the plug-in.
    gain->BankCount = 2;
    gain->UpdateBankCount(true);
    GainAt(modular, 0, 0).gain.SetValue(-12.0);
    gain->SaveCurrentBank();
    // Changed after the save and never stored. Switching banks does not save the live settings, so
    // this 5.0 is lost and bank 0 still holds -12.
    GainAt(modular, 0, 0).gain.SetValue(5.0);
    gain->BankParameter.SetValue(1.0);
    gain->BankParameter.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(gain->CurrentBank, 1);
    GainAt(modular, 0, 0).gain.SetValue(7.0);
    // Gives bank 1 a content of its own, 7.0, so that coming back to bank 0 must visibly load
    // other settings.
    gain->SaveCurrentBank();
    gain->BankParameter.SetValue(0.0);
    gain->BankParameter.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(gain->CurrentBank, 0);
    EXPECT_DOUBLE_EQ(GainAt(modular, 0, 0).gain.GetValue(), -12.0);
}

TEST(ZeAudioPluginModularTest, TheBankParameterReadsTheBankNumberAsShownFromOne)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    ZeAudioPluginModular::Module* module = modular.PlaceModule(0, 0, ZeGainTestType(), true);
    ZeGlobalEventQueue().Run();
    module->BankCount = 4;
    module->UpdateBankCount(true);
    module->Banks[2]->name = ZeString("Lead");
    ZeAudioPluginModular::Module::BankSelector& bank = module->BankParameter;
    // What the parameter shows for a bank reads back as that bank.
    for (int32_t i = 0; i < 4; ++i)
    {
        // Four banks make the range 0 to 3, so bank index 2 sits at 2/3.
        const double position = i / 3.0;
        EXPECT_NEAR(bank.NormalizedFromText(bank.GetValueTextAt(position)), position, 1e-12)
            << bank.GetValueTextAt(position).ToUTF8();
    }
    EXPECT_EQ(bank.GetValueTextAt(2.0 / 3.0).ToUTF8(), "3 : Lead");
    struct Case
    {
        const char* text;
        // The leading digits minus 1, held within 0 to 3: "4x" gives 3, and "12" gives 11, which
        // becomes 3. "-5" starts with no digit and ends at 0.
        double index; // after the binding's validation
    };
    // Past the last bank the last one; no digits (also a leading blank) read as index -1, then
    // the first bank.
    const Case cases[] = {{"3", 2.0},   {"3 : Lead", 2.0}, {"1", 0.0}, {"4x", 3.0}, {"12", 3.0},
                          {"abc", 0.0}, {"-5", 0.0},       {"", 0.0},  {" 3", 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeValueBinding& binding = *bank.GetBinding();
        // Index 1 is the result of none of the cases, so a text that was ignored would show up.
        bank.SetValue(1.0);
        binding.SetText(ZeString::FromUTF8(c.text));
        EXPECT_DOUBLE_EQ(bank.GetValue(), c.index);
        EXPECT_NEAR(bank.NormalizedFromText(ZeString::FromUTF8(c.text)), c.index / 3.0, 1e-12);
    }
}

namespace
{
/// A modular plug-in with three multiparameters of its own.
class MultiModular : public ZeModularTestPlugin
{
public:
    // Set in the constructor, because the multiparameters have to be counted before the host sets
    // the plug-in up.
    MultiModular() { m_multiParameterCount = 3; }
};
} // namespace

TEST(ZeAudioPluginModularTest, ABankLoadAppliesTheNamedMultiParametersAgain)
{
    ZeTestHost test(new MultiModular());
    auto& modular = static_cast<MultiModular&>(test.plugin());
    ZeAudioPluginModular::Module* module = modular.PlaceModule(0, 0, ZeGainTestType(), true);
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(modular.GetMultiParameterCount(), 3);
    ZeGainTestPlugin& gain = GainAt(modular, 0, 0);
    const int32_t target = modular.FindParameterObject(&gain.gain);
    ASSERT_GE(target, 0) << "the module's gain is a host parameter of the modular plug-in";
    // Multiparameter 2 drives the module's gain; 1 and 3 stay empty slots.
    ZeMultiParameter& multi = *ZePluginModulation(modular).GetMultiParameter(1);
    ASSERT_NE(multi.AddLink(target), nullptr);
    multi.SetValue(0.8);
    // The gain that value 0.8 produces is read back and not computed, so the test does not depend
    // on how a link maps its range.
    const double driven = gain.gain.GetValue();
    module->BankCount = 2;
    module->UpdateBankCount(true);

    struct Case
    {
        const char* numbers;
        int32_t level;
        bool applied;
    };
    const Case cases[] = {
        {"", 0, false},
        {"2", 0, true},
        {"1,3", 0, false},         // empty slots are skipped
        {",0,-2,4,99", 0, false},  // numbers outside 1..3 (and empty items) name nothing
        {"1, 2", 0, false},        // " 2" starts with no digit: it reads as 0
        {"1,2junk", 0, true},      // the digits at a part's start are the number
        {"3,2", 2147483647, true}, // without a parent the modular plug-in holds them
    };
    for (const Case& c : cases)
    {
        // Bank 0 is saved with -12, so each load first puts the gain there. If the list names
        // multiparameter 2, its value is applied after that and the gain ends at the driven value.
        gain.gain.SetValue(-12.0);
        module->SaveCurrentBank();
        module->BankUpdateMP = ZeString::FromLatin1(c.numbers);
        // Level 0 takes the multiparameters of the modular plug-in itself. The largest level asks
        // for the topmost parent, which is the same plug-in here as it has none.
        module->BankUpdateLevel = c.level;
        module->LoadCurrentBank();
        EXPECT_DOUBLE_EQ(gain.gain.GetValue(), c.applied ? driven : -12.0) << '"' << c.numbers << '"';
    }
    // Guards the table: if the driven gain were also -12, applied and skipped cases would look the
    // same.
    EXPECT_NE(driven, -12.0);
}

TEST(ZeAudioPluginModularTest, TheBankParameterShowsTheBankItSelects)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    ZeAudioPluginModular::Module* module = modular.PlaceModule(0, 0, ZeGainTestType(), true);
    module->BankCount = 3;
    module->UpdateBankCount(true);
    module->Banks[1]->name = ZeString("Lead");
    // The limit of 24 characters covers the number too: "3 : " takes four, which leaves 20 for the
    // name.
    module->Banks[2]->name = ZeString("A bank name longer than the text");
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "1 : undefined"}, {1.0, "2 : Lead"}, {2.0, "3 : A bank name longer t"}, // cut to 24 characters
    };
    for (const Case& c : cases)
    {
        module->BankParameter.SetValue(c.value);
        // The text is made from the parameter's own value, so it is right before any notification
        // has loaded the bank.
        EXPECT_EQ(module->BankParameter.GetValueText().ToUTF8(), c.text) << c.value;
        // The same text at the normalised position of that value (range 0..2).
        EXPECT_EQ(module->BankParameter.GetValueTextAt(c.value / 2.0).ToUTF8(), c.text) << c.value;
    }
}

namespace
{
/// A gain plug-in that counts the loads of its settings.
struct CountingGain : ZeGainTestPlugin
{
    // Saving goes through the same method, so only calls with a loading context are counted.
    void Store(ZeStoreContext& context) override
    {
        if (!context.IsSaving())
            ++loads;
        ZeGainTestPlugin::Store(context);
    }
    // Static, because the network creates its plug-ins itself and the test cannot reach them
    // before their first load. The count runs on across instances and has to be reset before use.
    static inline int32_t loads = 0;
};
} // namespace

TEST(ZeAudioPluginModularTest, AModuleStartsWithItsTypesInitialPresetByNumberOrName)
{
    // The presets live in a data folder of the test's own.
    struct HomeScope
    {
        // Member order matters: the folder must exist before the next member passes its path to
        // HOME, and it is destroyed after the variables.
        ZeTestTempFolder home;
        ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
        // By the XDG rules this variable would win over HOME for the data folder, so it is taken
        // out of play.
        ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
        // Runs after the members have set the variables, so the next lookup of a data path finds
        // the temporary folder and not a path remembered from an earlier test.
        HomeScope() { ze::detail::ResetSpecialPathCache(); }
        ~HomeScope() { ze::detail::ResetSpecialPathCache(); }
    } scope;
    {
        // The gain plug-in's presets "Soft" (-6 dB) and "Loud" (+3 dB), in that order.
        ZeGainTestPlugin author;
        // Presets are found by the plug-in's name, so the plug-ins made by the factories below
        // must carry this same name to see them.
        author.SetName(ZeString("GainTest"));
        ASSERT_FALSE(author.SelectPreset(ZeString("Soft"), true)) << "no preset file yet";
        for (const auto& [name, gain] : {std::pair{"Soft", -6.0}, std::pair{"Loud", 3.0}})
        {
            author.gain.SetValue(gain);
            author.GetPluginPresetManager().CreatePreset(nullptr, ZeString::FromUTF8(name), false, true);
        }
    }
    ZeProcessorType type = ZeGainTestType();
    // Gives the new plug-in its type's name, without which the preset lookup would search under
    // another name and find nothing.
    type.factory = [](const ZePluginCreationContext& context) -> ZeAudioPlugin*
    {
        auto* plugin = new ZeGainTestPlugin();
        plugin->SetName(context.name);
        return plugin;
    };
    struct Case
    {
        const char* preset;
        double gain;
        const char* current;
    };
    // The gain a plug-in has when no preset is applied; the cases with an empty or unknown preset
    // expect exactly this.
    const double made = ZeGainTestPlugin().gain.GetValue();
    // A number counts from 0 and is held within the list: "99" picks the last preset and "-4" the
    // first. "-" holds no digits and is treated as an unknown name, like "Nowhere".
    for (const Case& c :
         {Case{"", made, ""}, Case{"Loud", 3.0, "Loud"}, Case{"0", -6.0, "Soft"}, Case{"1", 3.0, "Loud"},
          Case{"99", 3.0, "Loud"}, Case{"-4", -6.0, "Soft"}, Case{"Nowhere", made, ""}, Case{"-", made, ""}})
    {
        SCOPED_TRACE(c.preset);
        type.initialPreset = ZeString::FromUTF8(c.preset);
        ZeModularTestPlugin modular;
        auto& gain = static_cast<ZeGainTestPlugin&>(modular.PlaceModule(0, 0, type, false)->GetPlugin());
        EXPECT_NEAR(gain.gain.GetValue(), c.gain, 1e-9);
        EXPECT_EQ(gain.GetPluginPresetManager().GetCurrentPreset().name.ToUTF8(), c.current);
        ZeOrderTestPlugin order;
        order.AddModuleLast(type);
        EXPECT_NEAR(static_cast<ZeGainTestPlugin&>(order.GetModule(0).GetPlugin()).gain.GetValue(), c.gain, 1e-9)
            << "a listed module starts with it too";
    }

    // A stored network makes its modules with the initial preset too, unless its tree carries the
    // preset randomizer's mark: the stored settings alone make the module then.
    type.initialPreset = ZeString("Loud");
    // Loading finds the type through the item's Name attribute, so the type needs a name of its
    // own to be told apart from the plain gain type.
    type.typeName = ZeString("PresetGain");
    type.factory = [](const ZePluginCreationContext&) -> ZeAudioPlugin*
    {
        auto* plugin = new CountingGain();
        plugin->SetName(ZeString("GainTest")); // the owner of the presets above
        return plugin;
    };
    for (const bool marked : {false, true})
    {
        SCOPED_TRACE(marked ? "marked" : "unmarked");
        ZeModularTestPlugin modular;
        // Registered by address: the type is declared outside the loop and so outlives the plug-in
        // that refers to it.
        modular.AddProcessorType(&type);
        ZeXMLElement state(ZeString("state"));
        ZeXMLElement* item = state.AddSubItem(ZeString("Plugins"))->AddSubItem(ZeString("Plugin"));
        item->SetAttribute(ZeHashedString("X"), ZeVariant(0));
        item->SetAttribute(ZeHashedString("Y"), ZeVariant(0));
        item->SetAttribute(ZeHashedString("Name"), ZeVariant(ZeString("PresetGain")));
        if (marked)
            state.SetFlags(static_cast<uint8_t>(state.GetFlags() | ZeXMLElement::kRandomPresetFlag));
        ZeStoreContext network{0, &state};
        // Reset directly before the load, so plug-ins made earlier do not count. Unmarked gives 2
        // loads, the preset and the stored settings; marked gives 1, the stored settings alone.
        CountingGain::loads = 0;
        modular.Store(network);
        ASSERT_NE(modular.GetModuleAt(0, 0), nullptr);
        // The initial preset is one load of its own before the module's stored settings.
        EXPECT_EQ(CountingGain::loads, marked ? 1 : 2);
        // A later placement is prepared again.
        auto& placed = static_cast<ZeGainTestPlugin&>(modular.PlaceModule(1, 0, type, false)->GetPlugin());
        // The mark affects just the load that carried it: after a marked load a new placement gets
        // the +3 dB of "Loud" again.
        EXPECT_NEAR(placed.gain.GetValue(), 3.0, 1e-9);
    }
}

TEST(ZeAudioPluginModularTest, AModulesNewLatencyReachesThePlanAndTheHost)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    modular.PlaceModule(0, 0, ZeCopyTestType(), true);
    modular.PlaceModule(1, 0, ZeGainTestType(), true);
    auto& copy = static_cast<ZeCopyTestPlugin&>(modular.GetModuleAt(0, 0)->GetPlugin());
    test.Process(128);
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(modular.GetNetworkLatency(), 0);
    // Drops the reports made during set-up, so that the list fills only if the change below is
    // passed on.
    test.adapter.latencies.clear();

    // The module's plug-in takes a look-ahead of 32 samples and checks its latency, as its own
    // settings do when they change it.
    copy.latency = 32;
    // The plan is rebuilt within this call, as the next check shows without a block or a queue run
    // between. The host hears of it later, after a block and a run of the queue.
    copy.UpdateLatency();
    EXPECT_EQ(modular.GetNetworkLatency(), 32) << "the plan is built again with the module's latency";
    EXPECT_EQ(modular.GetOutputSums().size(), 2u) << "the parallel lane is delayed to match";
    test.Process(128);
    ZeGlobalEventQueue().Run();
    ASSERT_FALSE(test.adapter.latencies.empty()) << "the host is told after the next block";
    EXPECT_EQ(test.adapter.latencies.back(), 32);
}

TEST(ZeAudioPluginModularTest, AModuleAtItsDefaultsSavesOnlyItsPlaceNamesAndSettings)
{
    struct Case
    {
        const char* name;
        int32_t lane;
        // The expected names in the order they are written; the vectors are compared element by
        // element, so a changed order fails too.
        std::vector<std::string> attributes;
    };
    // Defaults are those of column 0. A module on column 3 has other masks and another output
    // lane, so it must save three more attributes or it would load onto column 0.
    for (const Case& c : {Case{"column 0", 0, {"X", "Y", "Name", "FullName"}},
                          Case{"column 3", 3, {"X", "Y", "Name", "FullName", "MaskIn", "MaskOut", "OutputIndex0"}}})
    {
        SCOPED_TRACE(c.name);
        ZeTestHost test(new ZeModularTestPlugin());
        auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
        modular.PlaceModule(c.lane, 0, ZeCopyTestType(), true);
        ZeXMLElement tree(ZeString("state"));
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        modular.Store(save);
        EXPECT_EQ(tree.FindSubItem(ZeString("Output0")), nullptr) << "every lane output is on";
        ZeXMLElement* plugins = tree.FindSubItem(ZeString("Plugins"));
        ASSERT_NE(plugins, nullptr);
        ASSERT_EQ(plugins->GetSubItemCount(), 1);
        const ZeXMLElement* item = plugins->GetFirstSubItem();
        std::vector<std::string> attributes;
        for (const ZeXMLAttribute* a = item->GetFirstAttribute(); a != nullptr; a = a->GetNext())
            attributes.push_back(ZeString(a->GetName().Text()).ToUTF8());
        // The record's own keys ("Renamed" only when renamed) and its plug-in's settings element.
        EXPECT_EQ(attributes, c.attributes);
        EXPECT_NE(item->FindSubItem(ZeString("PluginSettings")), nullptr);
    }
}

TEST(ZeAudioPluginModularTest, ANetworkInsideTheFirstBandLoadsWithItsSelectionAndFreshNamesForRepeats)
{
    ZeXMLElement tree(ZeString("state"));
    ZeXMLElement* band = tree.AddSubItem(ZeString("band0"));
    // Uses a semicolon where saving writes a comma; the load accepts both.
    band->SetAttribute(ZeHashedString("SelectedPlugin"), ZeVariant(ZeString("2;3")));
    ZeXMLElement* plugins = band->AddSubItem(ZeString("Plugins"));
    // Captures the pointer by value, so the items are added to the one Plugins element whatever
    // happens to the variable.
    const auto add = [plugins](int32_t x, int32_t y, const char* type, const char* name)
    {
        ZeXMLElement* item = plugins->AddSubItem(ZeString("Plugin"));
        item->SetAttribute(ZeHashedString("X"), ZeVariant(x));
        item->SetAttribute(ZeHashedString("Y"), ZeVariant(y));
        item->SetAttribute(ZeHashedString("Name"), ZeVariant(ZeString::FromUTF8(type)));
        item->SetAttribute(ZeHashedString("FullName"), ZeVariant(ZeString::FromUTF8(name)));
    };
    add(0, 0, "GainTest", "Lead");
    // "LEAD" and "Lead" count as the same name, since names are looked up without regard to case.
    // The later item gives way and the first keeps its name.
    add(1, 0, "CopyTest", "LEAD");
    add(2, 0, "NoSuchType", "Other");

    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    ZeStoreContext load{0, &tree};
    modular.Store(load);
    // Unlike the missing X in the damaged state, an unknown type does not reject the network; the
    // other two modules still load.
    ASSERT_EQ(modular.GetModuleCount(), 2) << "an unknown type leaves its cell empty";
    ASSERT_NE(modular.GetModuleAt(0, 0), nullptr);
    ASSERT_NE(modular.GetModuleAt(1, 0), nullptr);
    EXPECT_EQ(modular.GetModuleAt(2, 0), nullptr);
    EXPECT_EQ(modular.GetModuleAt(0, 0)->Name.ToUTF8(), "Lead");
    EXPECT_EQ(modular.GetModuleAt(1, 0)->Name.ToUTF8(), "CopyTest 1") << "the repeat takes its type's next free name";
    EXPECT_EQ(modular.SelectedLane, 2);
    EXPECT_EQ(modular.SelectedRow, 3);
}

TEST(ZeAudioPluginModularTest, ANoteOffTriggersItsNoteWithTheVelocityItsRuleGives)
{
    struct Case
    {
        const char* name;
        int32_t by;
        bool override;
        // Used in place of the rule unless it is 0 or the override is set: 0.25 x 127 = 31.75
        // gives 32.
        double offVelocity;
        // For the length rule 2000 ms costs 0.2, so 0.5 falls to 0.3, and 0.3 x 127 gives 38.
        // After 10 s the result would be -0.5; it is held at 1, because a note-on with velocity 0
        // means note-off in MIDI.
        uint32_t heldMs;
        int32_t onByte;
    };
    // Note-on velocity 0.5 (byte 64); "Length" loses 0.1 per second held (the default rate).
    for (const Case& c : {Case{"note-on velocity", 0, false, 0.0, 0, 64}, Case{"constant", 1, false, 0.0, 0, 127},
                          Case{"length after 2 s", 2, false, 0.0, 2000, 38},
                          Case{"length after 10 s, at least the quietest note-on", 2, false, 0.0, 10000, 1},
                          Case{"the note-off's own velocity", 1, false, 0.25, 0, 32},
                          Case{"the rule overrides it", 1, true, 0.25, 0, 127}})
    {
        SCOPED_TRACE(c.name);
        ZeModularTestPlugin modular;
        ZeAudioPluginModular::Module* module = modular.PlaceModule(0, 0, ZeCopyTestType(), false);
        module->TNoteOff = true;
        module->TVOBy = c.by;
        module->TVOOverride = c.override;
        ZeAudioPluginModular::NoteEvent on;
        on.note = 60;
        on.on = true;
        on.velocity = 0.5;
        EXPECT_TRUE(module->FilterNote(on));
        // The note was struck that long ago.
        modular.NoteOnTime[60] -= c.heldMs;
        ZeAudioPluginModular::NoteEvent off = on;
        off.on = false;
        off.velocity = c.offVelocity;
        EXPECT_FALSE(module->FilterNote(off)) << "the note-off itself does not pass";
        const auto& queue = module->GetPlugin().GetMIDIQueue();
        ASSERT_EQ(queue.size(), 2u);
        EXPECT_EQ(queue[0].bytes[0], 0x90);
        // The margin of 1 allows for the real time that passes between the two calls: at 0.1 per
        // second one velocity unit is lost in about 79 ms.
        EXPECT_NEAR(queue[0].bytes[2], c.onByte, 1);
        EXPECT_EQ(queue[1].bytes[0], 0x80);
    }
}

TEST(ZeAudioPluginModularTest, APlacementInsideANotifiedChangeStoresNoSecondUndoStep)
{
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    const int32_t steps = modular.GetUndoHistory().GetCount();
    {
        // An edit that places two modules (a paste of several, a script) is one step for the user.
        ZeStructuralEdit edit(modular, true);
        modular.PlaceModule(0, 0, ZeGainTestType(), true);
        modular.PlaceModule(1, 0, ZeCopyTestType(), true);
        EXPECT_EQ(modular.m_automationDepth.load(), 1) << "the nested edits gave their count back";
    }
    // Checked after the closing brace, because the outer edit ends in its destructor.
    EXPECT_EQ(modular.GetUndoHistory().GetCount(), steps + 1);
    EXPECT_EQ(modular.m_automationDepth.load(), 0);
    EXPECT_EQ(modular.GetModuleCount(), 2);
}
