// The modular plug-in's voiced mode: the plan played per voice, each voice with its own sub-voices
// and lane buffers; a voice of an older plan ends; the voice note test picks the modules.
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/// A voiced modular on a stereo null host: a counting generator in lane 0, row 0, and a doubling
/// effect below it in row 1.
struct VoicedRig
{
    // Voiced mode goes on before the modules are placed, and no explicit rebuild follows: the plan
    // has its two steps as soon as the rig exists. Row 1 takes its input from row 0, so a rendered
    // sample is twice the count.
    VoicedRig()
        : host(new ZeVoicedModularTestPlugin())
    {
        modular().SetVoicedMode(true);
        modular().PlaceModule(0, 0, ZeVoiceCounterTestType(), true);
        modular().PlaceModule(0, 1, ZeVoiceDoubleTestType(), true);
    }
    ZeAudioPluginModular& modular() { return static_cast<ZeAudioPluginModular&>(host.plugin()); }
    ZeAudioPluginModular::Module& counter() { return *modular().GetModuleAt(0, 0); }

    /// One voice: its state, note and output channels.
    struct Voice
    {
        std::unique_ptr<ZeVoiceState> state;
        ZeVoiceNote note;
        std::vector<float> left;
        std::vector<float> right;
        // Points into left and right, so neither vector may be resized once NewVoice has filled
        // this in.
        float* outputs[2] = {};
    };
    // The state is made for the plan in force at this moment, and a later rebuild makes it stale.
    // The buffers start at -1, so a block of zeros shows that the render wrote silence rather than
    // nothing. The samples argument is the longest block the voice can take.
    std::unique_ptr<Voice> NewVoice(int32_t note, double velocity = 1.0, int32_t samples = 64)
    {
        auto voice = std::make_unique<Voice>();
        voice->state = modular().CreateVoiceState();
        voice->note.note = note;
        voice->note.velocity = velocity;
        voice->left.assign(static_cast<size_t>(samples), -1.0f);
        voice->right.assign(static_cast<size_t>(samples), -1.0f);
        voice->outputs[0] = voice->left.data();
        voice->outputs[1] = voice->right.data();
        return voice;
    }
    // Returns 0 when the block was rendered, even if silent, and 3 when the voice belongs to an
    // older plan. The output pointers carry no length, so n must not exceed the samples given to
    // NewVoice.
    int32_t Render(Voice& voice, int32_t n)
    {
        return modular().ProcessVoiceLocked(voice.note, voice.state.get(), nullptr, voice.outputs, n, true);
    }

    ZeTestHost host;
};
} // namespace

TEST(ZeAudioPluginModularVoicesTest, TwoOverlappingVoicesEachKeepTheirOwnSubVoices)
{
    VoicedRig rig;
    ASSERT_TRUE(rig.modular().IsVoicedMode());
    ASSERT_EQ(rig.modular().GetPlanStepCount(), 2);
    ASSERT_EQ(rig.modular().GetVoiceTargetCount(), 2);
    auto a = rig.NewVoice(60);
    auto b = rig.NewVoice(64);
    ASSERT_TRUE(rig.modular().StartVoice(a->note, a->state.get()));
    ASSERT_EQ(rig.Render(*a, 16), 0);
    ASSERT_EQ(rig.Render(*a, 16), 0);
    // The second voice starts while the first plays: its count starts from 1, the first goes on.
    ASSERT_TRUE(rig.modular().StartVoice(b->note, b->state.get()));
    // The count starts at 1 and is doubled, so sample k of a voice is 2k: 2 for the first, 32 for
    // the sixteenth. A count shared with the first voice, already 32 samples on, would give 66
    // here.
    ASSERT_EQ(rig.Render(*b, 16), 0);
    EXPECT_EQ(b->left[0], 2.0f) << "the counter's first sample, doubled by the module below";
    EXPECT_EQ(b->right[15], 32.0f);
    ASSERT_EQ(rig.Render(*a, 16), 0);
    EXPECT_EQ(a->left[0], 66.0f) << "the first voice's 33rd sample";
    EXPECT_EQ(a->right[15], 96.0f);
    auto& counter = static_cast<ZeVoiceCounterTestPlugin&>(rig.counter().GetPlugin());
    EXPECT_EQ(counter.starts.load(), 2);
    // A release reaches only the released voice's sub-voices.
    rig.modular().ReleaseVoice(a->note, a->state.get());
    EXPECT_EQ(counter.releases.load(), 1);
}

TEST(ZeAudioPluginModularVoicesTest, AVoiceBuiltForAnOlderPlanEnds)
{
    VoicedRig rig;
    auto voice = rig.NewVoice(60);
    ASSERT_TRUE(rig.modular().StartVoice(voice->note, voice->state.get()));
    ASSERT_EQ(rig.Render(*voice, 16), 0);
    // The modules stay the same, yet the rebuild alone makes existing voice states stale. Such a
    // state can neither render nor start again; the note needs one made after the rebuild.
    rig.modular().RebuildLocked();
    EXPECT_EQ(rig.Render(*voice, 16), 3) << "the plan changed under the voice";
    EXPECT_FALSE(rig.modular().StartVoice(voice->note, voice->state.get()));
    auto fresh = rig.NewVoice(60);
    ASSERT_TRUE(rig.modular().StartVoice(fresh->note, fresh->state.get()));
    EXPECT_EQ(rig.Render(*fresh, 16), 0);
    EXPECT_EQ(fresh->left[0], 2.0f);
}

TEST(ZeAudioPluginModularVoicesTest, AModuleThatRefusesTheNoteStaysSilentForThatVoice)
{
    struct Case
    {
        const char* name;
        int32_t note;
        int32_t channel;
        double velocity;
        bool sustainDown;
        bool accepted;
    };
    // The counter module takes notes 50..62 on MIDI channel 2, velocities 64..127, and no voice
    // while the pedal is down.
    const Case cases[] = {
        {"inside", 60, 1, 1.0, false, true},         {"note above", 64, 1, 1.0, false, false},
        {"other channel", 60, 0, 1.0, false, false}, {"velocity 51", 60, 1, 0.4, false, false},
        {"velocity 64", 60, 1, 0.5, false, true},    {"pedal down", 60, 1, 1.0, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VoicedRig rig;
        ZeAudioPluginModular::Module& counter = rig.counter();
        counter.NoteMin = 50;
        counter.NoteMax = 62;
        counter.MIDIChannel = 2;
        counter.TVelocityOn = 64;
        counter.VoiceSustainOn = false;
        rig.modular().m_sustainDown = c.sustainDown;
        auto voice = rig.NewVoice(c.note, c.velocity);
        voice->note.channel = c.channel;
        // A refusal belongs to the module, not the voice: StartVoice still succeeds and the block
        // still returns 0.
        ASSERT_TRUE(rig.modular().StartVoice(voice->note, voice->state.get()));
        ASSERT_EQ(rig.Render(*voice, 16), 0);
        // The fourth sample is 4 doubled, thus 8. A refused note gives 0 instead of the -1
        // prefill, so the outputs are cleared.
        EXPECT_EQ(voice->left[3], c.accepted ? 8.0f : 0.0f);
        EXPECT_EQ(voice->right[3], c.accepted ? 8.0f : 0.0f);
    }
}

TEST(ZeAudioPluginModularVoicesTest, RenderedVoicesAllocateNothing)
{
    VoicedRig rig;
    auto a = rig.NewVoice(60, 1.0, 256);
    auto b = rig.NewVoice(67, 1.0, 256);
    ASSERT_TRUE(rig.modular().StartVoice(a->note, a->state.get()));
    ASSERT_TRUE(rig.modular().StartVoice(b->note, b->state.get()));
    // One block per voice runs before the count begins, so allocations of a first render are not
    // held against the steady state.
    ASSERT_EQ(rig.Render(*a, 256), 0);
    ASSERT_EQ(rig.Render(*b, 256), 0);
    const ZeAllocationCount count;
    for (int32_t i = 0; i < 4; ++i)
    {
        rig.modular().OnVoiceBlock(256);
        rig.Render(*a, 256);
        rig.Render(*b, 256);
    }
    rig.modular().ReleaseVoice(a->note, a->state.get());
    rig.Render(*a, 256);
    EXPECT_EQ(count.Count(), 0);
}

TEST(ZeAudioPluginModularVoicesTest, AModuleBeingSetUpElsewhereGivesASilentBlockAndTheVoiceGoesOn)
{
    VoicedRig rig;
    auto voice = rig.NewVoice(60);
    ASSERT_TRUE(rig.modular().StartVoice(voice->note, voice->state.get()));
    ASSERT_EQ(rig.Render(*voice, 16), 0);
    {
        // The render cannot wait for this lock, which stays held until the scope ends. It reports
        // 0 and writes silence over the old samples.
        const ZeLockHeldElsewhere busy(rig.counter().GetPlugin().GetPluginLock());
        EXPECT_EQ(rig.Render(*voice, 16), 0);
        EXPECT_EQ(voice->left[0], 0.0f);
        EXPECT_EQ(voice->right[15], 0.0f);
    }
    ASSERT_EQ(rig.Render(*voice, 16), 0);
    // Sixteen samples were counted before the busy block, so the next is 17 doubled. Had the
    // silent block advanced the count, this would be 66.
    EXPECT_EQ(voice->left[0], 34.0f) << "the counter resumes where it stopped";
}

// A voiced network hosted inside another plug-in is played inside the voices of the plug-in at the
// top: its plan is built under that plug-in's locks, and waits while another thread holds them.
TEST(ZeAudioPluginModularVoicesTest, AHostedVoicedNetworkBuildsItsPlanUnderTheTopPluginsLocks)
{
    // Declared before the host, so it is destroyed after the plug-in that was given its address.
    ZeProcessorType network;
    network.displayName = network.typeName = network.baseName = ZeString("VoicedNetworkTest");
    network.inputCount = 0;
    network.factory = [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeVoicedModularTestPlugin(); };
    auto* outer = new ZeVoicedModularTestPlugin();
    outer->AddProcessorType(&network);
    ZeTestHost host(outer);
    auto& inner = static_cast<ZeAudioPluginModular&>(outer->PlaceModule(0, 0, network, true)->GetPlugin());
    inner.SetVoicedMode(true);
    inner.PlaceModule(0, 0, ZeVoiceCounterTestType(), true);
    ASSERT_EQ(inner.GetPlanStepCount(), 1);
    const int32_t stamp = inner.m_configurationStamp.load();
    std::atomic<bool> built{false};
    // Declared outside the locked scope because the join must come after the lock is released;
    // joining inside would wait forever for a build that waits for the lock.
    std::thread builder;
    {
        const ZeLockHeldElsewhere busy(outer->GetPluginLock());
        builder = std::thread(
            [&]
            {
                inner.BuildPlan(false);
                built = true;
            });
        // A thread that starts late leaves built false as well, so a slow machine cannot make the
        // check below fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(built.load()) << "the build waits for the top plug-in's locks";
    }
    builder.join();
    EXPECT_TRUE(built.load());
    EXPECT_EQ(inner.m_configurationStamp.load(), stamp + 1);
    EXPECT_EQ(inner.GetPlanStepCount(), 1);
}
