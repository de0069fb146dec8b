// The percussion generator: its triggering panel by product, the pitch of a note, trigger edges,
// a trigger that wakes the sleeping generator, voices that end, and blocks without allocation.
#include "hosting/ZeAudioPluginPercussion.h"

#include "io/xml/ZeXMLElement.h"
#include "modulation/midi/ZeMIDIController.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
/// A click: velocity x pitch ratio for length samples, then silence and the voice ends (3), or
/// keeps (0).
class ClickState : public ZePercussionVoiceState
{
public:
    using ZePercussionVoiceState::ZePercussionVoiceState;
    // A voice whose state is reset plays its full length again, because ProcessVoice works out
    // what is left from this counter.
    void Reset() override { played = 0; }
    // Samples of the click written so far, carried from block to block. The voice is over once
    // this reaches the plug-in's length.
    int32_t played = 0;
};

// Plays a constant level instead of a real sound, so one output sample is enough to read off
// velocity times pitch ratio, and the drop to zero shows the exact sample at which a voice ended.
// The tests steer it through length and refuse, and read starts.
class ZeClickTestPlugin : public ZeAudioPluginPercussion
{
public:
    // The name and the inactive mark are set here, before a test host receives the plug-in,
    // because they decide which triggering parameters it gets. It has no input bus and one output
    // bus.
    explicit ZeClickTestPlugin(const char* product = "Click", bool inactive = false)
    {
        SetName(ZeString::FromUTF8(product));
        m_inactiveInstance = inactive;
        SetBusCounts(0, 1);
    }
    ~ZeClickTestPlugin() override { ClearParameters(); }

    // Samples each voice plays. ProcessVoice reads it at every block, so a test may still set it
    // after construction.
    int32_t length = 100;
    // Makes StartVoice answer false before the base class is even asked.
    bool refuse = false;

    // Counts accepted starts only: a start refused here or by the base class leaves it alone.
    // Unlike the voice count it does not fall when a voice ends, so it still shows a start whose
    // voice is already over.
    std::atomic<int32_t> starts{0};

    std::unique_ptr<ZeVoiceState> CreateVoiceState() override { return std::make_unique<ClickState>(this); }
    bool StartVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override
    {
        if (refuse || !ZeAudioPluginPercussion::StartVoice(voice, state))
            return false;
        starts.fetch_add(1);
        return true;
    }
    // Fills all n samples, silence after the end included, and overwrites the buffer, so mixing
    // several voices is left to the caller. With length 40 and blocks of 32, the first call writes
    // 32 samples of click and returns 0; the second writes 8, then 24 zeros, and returns 3.
    int32_t ProcessVoice(const ZeVoiceNote& voice, ZeVoiceState* voiceState, float**, float** outputs, int32_t n,
                         bool) override
    {
        auto& state = static_cast<ClickState&>(*voiceState);
        const int32_t count = std::min(n, length - state.played);
        // Channel 0 is tried even when the active channel count is 0, and a channel without a
        // buffer is skipped.
        for (int32_t c = 0; c < std::max(1, GetActiveChannelCount()); ++c)
            if (outputs[c] != nullptr)
                for (int32_t k = 0; k < n; ++k)
                    outputs[c][k] = k < count ? static_cast<float>(voice.velocity * state.pitchRatio) : 0.0f;
        // Advances by the click's samples, not by n, so played lands exactly on length and the
        // voice ends in the block that holds its last sample.
        state.played += count;
        return state.played >= length ? 3 : 0;
    }
};

// Sets the value first and then raises the change event by hand, so a handler sees the new state.
// The event goes out on each call, even when the value stays the same, which is what lets a test
// send on after on.
void Trigger(ZeClickTestPlugin& plugin, bool on)
{
    plugin.m_trigger.SetOn(on);
    ZeParameterEventArgs args{&plugin.m_trigger};
    plugin.m_trigger.OnChange.ExecuteImmediately(args);
}
/// The click generator as a module type of a network.
ZeProcessorType ClickType()
{
    ZeProcessorType click;
    click.displayName = click.typeName = click.baseName = ZeString("ClickTest");
    click.inputCount = 0;
    // Each call makes a new plug-in without the inactive mark; if a module ends up inactive, the
    // mark came from its network.
    click.factory = [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeClickTestPlugin(); };
    return click;
}
} // namespace

// One of the names removes the panel even inside a longer name. Another has to match as a whole
// and in its letter case: the lower-case spelling and the one with an extra letter keep the panel,
// while the spelling with accented letters loses it.
TEST(ZeAudioPluginPercussionTest, TriggeringPanelByProduct)
{
    struct Case
    {
        const char* product;
        bool setUp;
    };
    for (const Case& c : {Case{"Click", true}, Case{"MyZEKESTRINDrums", false}, Case{"ZeRuvanto", false},
                          Case{"zeruvanto", true}, Case{"Z\u00e9R\u00fcv\u00e0nto", false}, Case{"ZeRuvantoX", true}})
    {
        SCOPED_TRACE(c.product);
        ZeTestHost test(new ZeClickTestPlugin(c.product));
        auto& plugin = static_cast<ZeClickTestPlugin&>(test.plugin());
        EXPECT_EQ(plugin.IsTriggeringSetUp(), c.setUp);
        EXPECT_EQ(plugin.FindParameterByID(ZeString("Triggering - Trigger")) >= 0, c.setUp);
        EXPECT_EQ(plugin.FindParameterByID(ZeString("Triggering - Triggering")) >= 0, c.setUp)
            << "the triggering panel";
        // Twelve semitones up give 2^(12/12) = 2. Without the panel the shift has no effect and
        // the ratio stays 1. Note 60 lies above the center note 48, but the shift per semitone
        // adds nothing at its default.
        plugin.m_pitchShift.SetValue(12.0);
        EXPECT_NEAR(plugin.PitchRatio(60), c.setUp ? 2.0 : 1.0, 1e-12);
    }
    ZeTestHost inactive(new ZeClickTestPlugin("Click", true));
    auto& plugin = static_cast<ZeClickTestPlugin&>(inactive.plugin());
    // An inactive instance keeps a triggering panel with a different content: "Auto-restart" is
    // there and "Trigger" is not. FindParameterByID answers a negative index for an id it does not
    // find.
    EXPECT_GE(plugin.FindParameterByID(ZeString("Triggering - Auto-restart")), 0);
    EXPECT_LT(plugin.FindParameterByID(ZeString("Triggering - Trigger")), 0);
    plugin.ProcessNote(1, 60, true, 1.0);
    EXPECT_EQ(plugin.GetVoiceCount(), 0) << "an inactive instance ignores notes";
}

// A percussion generator placed in a voiced network is played only through the network's voices:
// it takes the network's inactive mark when it is attached, before its parameters are made.
TEST(ZeAudioPluginPercussionTest, AModuleOfAVoicedNetworkIsAnInactiveInstance)
{
    // The network is given the address of this type, so it is declared before the hosts and
    // outlives them.
    const ZeProcessorType click = ClickType();
    for (const bool voiced : {false, true})
    {
        SCOPED_TRACE(voiced ? "voiced network" : "network played by blocks");
        auto* modular = new ZeVoicedModularTestPlugin();
        modular->AddProcessorType(&click);
        ZeTestHost host(modular);
        // The mode has to be set before the module is placed, since the module takes its mark at
        // that moment.
        modular->SetVoicedMode(voiced);
        ZeAudioPluginModular::Module* module = modular->PlaceModule(0, 0, click, true);
        auto& plugin = static_cast<ZeClickTestPlugin&>(module->GetPlugin());
        EXPECT_EQ(plugin.IsInactiveInstance(), voiced);
        // In a voiced network the module does not count as active, while in one played by blocks
        // it does.
        EXPECT_EQ(module->IsActive(), !voiced);
        EXPECT_EQ(plugin.FindParameterByID(ZeString("Triggering - Auto-restart")) >= 0, voiced);
        EXPECT_EQ(plugin.FindParameterByID(ZeString("Triggering - Trigger")) >= 0, !voiced);
        plugin.ProcessNote(1, 60, true, 1.0);
        EXPECT_EQ(plugin.GetVoiceCount(), voiced ? 0 : 1) << "notes start voices only in a network played by blocks";
    }
}

// The triggering panel names the ids of the parameters after it; a controller saved under the id
// such a parameter had before still finds it, and saves it again under the same name.
TEST(ZeAudioPluginPercussionTest, AControllerSavedUnderTheFormerIdStillFindsItsTarget)
{
    auto* click = new ZeClickTestPlugin();
    click->SetSetupMIDIControllerCount(1);
    ZeTestHost test(click);
    // Looked up by object rather than by id, so the index does not depend on the name under test.
    const int32_t target = click->FindParameterObject(&click->m_pitchShift);
    ASSERT_GE(target, 0);
    EXPECT_EQ(click->GetParameterID(target).ToUTF8(), "Triggering - Pitch shift");
    ASSERT_NE(click->GetMIDIControllerSet(), nullptr);
    ZeMIDIController& controller = click->GetMIDIControllerSet()->GetController(0);
    // Built by hand to look like an older state: it holds the id without the panel's name in
    // front.
    ZeXMLElement stored;
    stored.SetAttribute(ZeHashedString("Enabled"), ZeVariant(1));
    stored.SetAttribute(ZeHashedString("ParameterName"), ZeVariant(ZeString("Pitch shift")));
    ZeStoreContext loading{0, &stored};
    controller.Store(loading);
    // The old name resolves to the parameter whose id is now "Triggering - Pitch shift", while
    // ParameterName keeps the text that was loaded.
    EXPECT_EQ(controller.targetIndex, target);
    EXPECT_EQ(controller.ParameterName.ToUTF8(), "Pitch shift");
}

// The shift per semitone is multiplied by the distance from the center note 48. For note 50 that
// is 2 x -0.5 = -1 semitone, a ratio of 2^(-1/12).
TEST(ZeAudioPluginPercussionTest, PitchOfANote)
{
    ZeTestHost test(new ZeClickTestPlugin());
    auto& plugin = static_cast<ZeClickTestPlugin&>(test.plugin());
    plugin.m_pitchShiftPerSemitone.SetValue(-0.5);
    EXPECT_NEAR(plugin.PitchRatio(50), std::pow(2.0, -1.0 / 12.0), 1e-12);
    EXPECT_NEAR(plugin.PitchRatio(48), 1.0, 1e-12) << "the center note is not shifted";
    plugin.m_pitchShiftPerSemitone.SetValue(0.0);
    // With the shift per semitone back at 0 the note no longer matters: -12 semitones halve the
    // pitch for note 90 as for any other.
    plugin.m_pitchShift.SetValue(-12.0);
    EXPECT_NEAR(plugin.PitchRatio(90), 0.5, 1e-12);
}

// The center note reads as a note and the pitch shifts with a forced sign; a center note saved
// earlier as a floating value loads as the note it played.
TEST(ZeAudioPluginPercussionTest, PitchParametersReadAsNotesAndSignedShifts)
{
    ZeTestHost test(new ZeClickTestPlugin());
    auto& plugin = static_cast<ZeClickTestPlugin&>(test.plugin());
    EXPECT_EQ(plugin.m_centerNote.GetValueText(), ZeString("48 (C3)"));
    plugin.m_pitchShift.SetValue(-3.0);
    EXPECT_EQ(plugin.m_pitchShift.GetValueText(), ZeString("-3.00"));
    // Zero is a case of its own: it reads as a bare "0", without a sign or the two decimals that
    // -3 gets.
    plugin.m_pitchShiftPerSemitone.SetValue(0.0);
    EXPECT_EQ(plugin.m_pitchShiftPerSemitone.GetValueText(), ZeString("0"));
    EXPECT_EQ(plugin.m_pitchShiftPerSemitone.GetId(), ZeString("PercPitchShiftPerS"));
    EXPECT_EQ(plugin.m_pitchShiftPerSemitone.GetShortName(), ZeString("Per semitone"));
    EXPECT_DOUBLE_EQ(plugin.m_pitchShift.GetDoubleBinding().GetCenterNormalized(), 0.5);

    plugin.m_centerNote.SetValue(50);
    ZeXMLElement tree(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    plugin.Store(save);
    // The attribute may be stored under the short or the long form of the key. The short form is
    // tried first, the long one only if that finds nothing.
    ZeXMLAttribute* stored = nullptr;
    for (const bool longForm : {false, true})
        if (stored == nullptr)
            stored = tree.FindAttribute(plugin.m_centerNote.GetReferenceKey(longForm));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetValue().ToInt64(), 50);
    struct Case
    {
        const char* name;
        // Both the value and its type matter here: floating values, a text and an integer all have
        // to load.
        ZeVariant old;
        int32_t note;
    } cases[] = {
        {"a whole number", ZeVariant(60.0), 60},
        {"a fraction rounds", ZeVariant(59.7), 60},
        {"a fraction as text", ZeVariant(ZeString("61.4")), 61},
        {"an integer", ZeVariant(int32_t{62}), 62},
        {"beyond the range", ZeVariant(300.5), 127},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only this one value in the saved tree is replaced, and each case loads into a new
        // plug-in, so no case can pass on what an earlier one left behind.
        stored->GetValue() = c.old;
        ZeTestHost other(new ZeClickTestPlugin());
        auto& loaded = static_cast<ZeClickTestPlugin&>(other.plugin());
        ZeStoreContext load{0, &tree};
        loaded.Store(load);
        EXPECT_EQ(loaded.m_centerNote.GetValue(), c.note);
    }
}

TEST(ZeAudioPluginPercussionTest, TriggerEdgesStartOneVoice)
{
    ZeTestHost test(new ZeClickTestPlugin());
    auto& plugin = static_cast<ZeClickTestPlugin&>(test.plugin());
    plugin.m_triggerVelocity.SetValue(0.5);
    Trigger(plugin, true);
    Trigger(plugin, true);
    test.Process(32);
    EXPECT_EQ(plugin.GetVoiceCount(), 1) << "off to on starts one voice, on to on nothing";
    // The sample equals the trigger velocity, so a triggered voice plays at a pitch ratio of 1
    // here.
    EXPECT_FLOAT_EQ(test.outputs[0][5], 0.5f);
    // Switching off must neither stop the voice nor start another. After two blocks 64 of its 100
    // samples have been played, so it has to be still there.
    Trigger(plugin, false);
    test.Process(32);
    EXPECT_EQ(plugin.GetVoiceCount(), 1);
}

// A generator has no input to wake it: a trigger edge wakes a plug-in that went to sleep on its
// silence, and its voice plays in the next block; without a trigger the plug-in stays asleep.
TEST(ZeAudioPluginPercussionTest, ATriggerWakesASleepingGenerator)
{
    struct Case
    {
        const char* name;
        bool sleepFirst;
        bool trigger;
    };
    for (const Case& c : {Case{"trigger while asleep", true, true}, Case{"trigger while awake", false, true},
                          Case{"no trigger", true, false}})
    {
        SCOPED_TRACE(c.name);
        ZeTestHost test(new ZeClickTestPlugin());
        auto& plugin = static_cast<ZeClickTestPlugin&>(test.plugin());
        plugin.m_triggerVelocity.SetValue(0.5);
        if (c.sleepFirst)
        {
            test.Process(32);
            ASSERT_TRUE(plugin.IsSleeping()) << "silence right after set-up sleeps at once";
        }
        if (c.trigger)
            Trigger(plugin, true);
        test.Process(32);
        EXPECT_EQ(plugin.starts.load(), c.trigger ? 1 : 0);
        EXPECT_FLOAT_EQ(test.outputs[0][5], c.trigger ? 0.5f : 0.0f);
        // After this block a triggered voice has played 64 of 100 samples and keeps the plug-in
        // awake. Without a trigger nothing sounds and it sleeps on.
        test.Process(32);
        EXPECT_EQ(plugin.starts.load(), c.trigger ? 1 : 0) << "one edge, one voice";
        EXPECT_EQ(plugin.IsSleeping(), !c.trigger);
    }
}

// A generator placed in a network: its trigger wakes the network it sits in as well, which would
// otherwise sleep on and never run the module's block.
TEST(ZeAudioPluginPercussionTest, ATriggerWakesTheNetworkAroundTheGenerator)
{
    const ZeProcessorType click = ClickType();
    auto* modular = new ZeVoicedModularTestPlugin();
    modular->AddProcessorType(&click);
    ZeTestHost host(modular);
    auto& plugin = static_cast<ZeClickTestPlugin&>(modular->PlaceModule(0, 0, click, true)->GetPlugin());
    host.Process(32);
    ASSERT_TRUE(modular->IsSleeping());
    // The edge goes to the module's plug-in; the network itself is not told by the test.
    Trigger(plugin, true);
    host.Process(32);
    EXPECT_FALSE(modular->IsSleeping());
    // A start is counted only when the module's block has run, so this proves more than the
    // network being awake.
    EXPECT_EQ(plugin.starts.load(), 1);
}

// A set-up ends every voice, a trigger edge that has not played yet included.
TEST(ZeAudioPluginPercussionTest, ASetUpEndsATriggerThatHasNotPlayedYet)
{
    ZeTestHost test(new ZeClickTestPlugin());
    auto& plugin = static_cast<ZeClickTestPlugin&>(test.plugin());
    // The edge only leaves a start pending; the voice is started by the next block. Set-up
    // therefore has something to discard before any voice exists.
    Trigger(plugin, true);
    plugin.Setup();
    test.Process(32);
    EXPECT_EQ(plugin.GetVoiceCount(), 0);
    EXPECT_EQ(plugin.starts.load(), 0);
}

// Two voices of 40 samples are played in blocks of 32, so both end inside the second block, after
// its eighth sample.
TEST(ZeAudioPluginPercussionTest, VoicesEndAfterTheirOutputWasAdded)
{
    ZeTestHost test(new ZeClickTestPlugin());
    auto& plugin = static_cast<ZeClickTestPlugin&>(test.plugin());
    plugin.length = 40;
    plugin.ProcessNote(1, 48, true, 0.25);
    plugin.ProcessNote(2, 48, true, 0.5);
    // A note-off does not end a percussion voice; both go on to their full length.
    plugin.ProcessNote(3, 48, false, 0.0);
    EXPECT_EQ(plugin.GetVoiceCount(), 2);
    test.Process(32);
    EXPECT_FLOAT_EQ(test.outputs[0][0], 0.75f) << "the voices are mixed";
    test.Process(32);
    // Index 7 of the second block is sample 39, the last of the click, and index 8 is the first
    // silent one.
    EXPECT_FLOAT_EQ(test.outputs[0][7], 0.75f);
    EXPECT_FLOAT_EQ(test.outputs[0][8], 0.0f);
    EXPECT_EQ(plugin.GetVoiceCount(), 0) << "ended in the block that played their last samples";
    plugin.refuse = true;
    // ProcessNote starts its voice at once, without waiting for a block, so the refusal shows in
    // the voice count right away.
    plugin.ProcessNote(4, 48, true, 1.0);
    EXPECT_EQ(plugin.GetVoiceCount(), 0) << "a refused voice is dropped";
}

TEST(ZeAudioPluginPercussionTest, BlocksDoNotAllocate)
{
    ZeTestHost test(new ZeClickTestPlugin());
    auto& plugin = static_cast<ZeClickTestPlugin&>(test.plugin());
    // Far longer than the 1024 samples played below, so no voice ends and all four are still
    // counted at the end.
    plugin.length = 100000;
    // One block runs before the counting begins, and the buffers are made before the counter too,
    // so that neither adds to the result.
    test.Process(256);
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    ZeAllocationCount count;
    for (int32_t b = 0; b < 4; ++b)
    {
        plugin.ProcessNote(b, 40 + b, true, 0.5);
        // Called on the plug-in directly, so the count holds nothing of the test host's own work.
        // A generator can be given no inputs.
        plugin.ProcessBlock(nullptr, outputs, 256, plugin.GetTimeInfo());
    }
    EXPECT_EQ(count.Count(), 0);
    EXPECT_EQ(plugin.GetVoiceCount(), 4);
}

// Going to sleep, and the blocks a trigger wakes, allocate nothing.
TEST(ZeAudioPluginPercussionTest, ATriggerWakingTheGeneratorDoesNotAllocate)
{
    ZeTestHost test(new ZeClickTestPlugin());
    auto& plugin = static_cast<ZeClickTestPlugin&>(test.plugin());
    plugin.length = 100000;
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    // Each call has its own counter, so the blocks before and after the trigger are judged
    // separately and the trigger call itself lies outside both counts.
    const auto countBlocks = [&](int32_t blocks)
    {
        ZeAllocationCount count;
        for (int32_t b = 0; b < blocks; ++b)
            plugin.ProcessBlock(nullptr, outputs, 256, plugin.GetTimeInfo());
        return count.Count();
    };
    EXPECT_EQ(countBlocks(2), 0) << "going to sleep";
    ASSERT_TRUE(plugin.IsSleeping());
    Trigger(plugin, true);
    EXPECT_EQ(countBlocks(2), 0) << "woken by the trigger";
    EXPECT_EQ(plugin.starts.load(), 1);
    EXPECT_FALSE(plugin.IsSleeping());
}

// In a voiced network the percussion plays the network's voices: the voice's note gives the pitch,
// the network's restart starts the sound again only with "Auto-restart" on, and the voice blocks
// allocate nothing.
TEST(ZeAudioPluginPercussionTest, AVoicedNetworkPlaysItsVoicesThroughThePercussion)
{
    const ZeProcessorType click = ClickType();
    for (const bool autoRestart : {false, true})
    {
        SCOPED_TRACE(autoRestart ? "auto-restart on" : "auto-restart off");
        auto* modular = new ZeVoicedModularTestPlugin();
        modular->AddProcessorType(&click);
        ZeTestHost host(modular);
        modular->SetVoicedMode(true);
        auto& plugin = static_cast<ZeClickTestPlugin&>(modular->PlaceModule(0, 0, click, true)->GetPlugin());
        plugin.length = 40;
        // Note 60 is 12 semitones above center 48, so one semitone per semitone gives a ratio of
        // 2, and velocity 0.5 comes out as 1.0.
        plugin.m_pitchShiftPerSemitone.SetValue(1.0);
        plugin.m_autoRestart.SetOn(autoRestart);

        std::unique_ptr<ZeVoiceState> state = modular->CreateVoiceState();
        const ZeVoiceNote note{60, 0, 0.5};
        // Filled with -1, which is neither the click's level nor silence, so a sample that was
        // never written stands out.
        std::vector<float> left(32, -1.0f), right(32, -1.0f);
        float* outputs[2] = {left.data(), right.data()};
        ASSERT_TRUE(modular->StartVoice(note, state.get()));
        EXPECT_EQ(plugin.starts.load(), 1);
        // Counting starts after the voice has been built and started; it covers the restart and
        // both voice blocks.
        ZeAllocationCount count;
        modular->ProcessVoiceLocked(note, state.get(), nullptr, outputs, 16, true);
        EXPECT_FLOAT_EQ(left[0], 1.0f) << "velocity 0.5 an octave up: note 60, center 48, one semitone per semitone";
        EXPECT_FLOAT_EQ(right[15], 1.0f);
        modular->RetriggerVoice(note, state.get());
        // The first block used 16 of 40 samples. Without a restart 24 are left, so index 23 is the
        // last one that sounds; with a restart all 32 samples of this block do.
        modular->ProcessVoiceLocked(note, state.get(), nullptr, outputs, 32, true);
        EXPECT_EQ(count.Count(), 0);
        EXPECT_EQ(plugin.starts.load(), autoRestart ? 2 : 1);
        EXPECT_FLOAT_EQ(left[23], 1.0f);
        EXPECT_FLOAT_EQ(left[24], autoRestart ? 1.0f : 0.0f) << "a restarted click plays its whole length again";
        EXPECT_EQ(plugin.GetVoiceCount(), 0) << "the network's voices are not the plug-in's own";
    }
}
