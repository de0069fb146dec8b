// The voiced modular network as the instrument's sound generator: notes start the network's
// voices, sound through it and end with the instrument's envelope.
#include "hosting/instruments/ZeModularVoiceGenerator.h"

#include "core/threads/ZeThreadPool.h"
#include "plugin/core/ZeAudioTimeInfo.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
/// A counting generator above a doubling effect in a voiced modular, played by the sine test
/// instrument (attack 5 ms, release 50 ms) in place of its sine.
struct ModularSynthRig
{
    ModularSynthRig()
        : modularHost(new ZeVoicedModularTestPlugin())
        , synthPlugin(new ZeSineSynthTestPlugin())
        , synthHost(synthPlugin, 48000.0, 2)
        , generator(modular(), synthPlugin)
    {
        modular().PlaceModule(0, 0, ZeVoiceCounterTestType(), true);
        modular().PlaceModule(0, 1, ZeVoiceDoubleTestType(), true);
        synth().maxVoices.SetIndex(12);
        synth().SetGenerator(&modular(), &generator);
    }
    ZeAudioPluginModular& modular() { return static_cast<ZeAudioPluginModular&>(modularHost.plugin()); }
    ZeSineSynthTestPlugin& synth() { return *synthPlugin; }
    void Midi(uint8_t status, uint8_t note, uint8_t velocity)
    {
        const uint8_t m[4] = {status, note, velocity, 0};
        synth().ScheduleMIDIEvent(0, m);
    }
    /// The largest magnitude of the left output over the next blocks.
    float Peak(int32_t blocks, int32_t n)
    {
        float peak = 0.0f;
        for (int32_t b = 0; b < blocks; ++b)
        {
            synthHost.Process(n);
            for (const float x : synthHost.outputs[0])
                peak = std::max(peak, std::fabs(x));
        }
        return peak;
    }

    ZeTestHost modularHost;
    ZeSineSynthTestPlugin* synthPlugin;
    ZeTestHost synthHost;
    ZeModularVoiceGenerator generator;
};

int32_t ActiveVoices(ZeSynthesizer& synth)
{
    int32_t count = 0;
    for (ZeSynthesizerVoice* v = synth.GetActiveHead(); v != nullptr; v = v->next)
        ++count;
    return count;
}
} // namespace

TEST(ZeModularVoiceGeneratorTest, ANoteSoundsThroughTheNetworkAndEnds)
{
    ModularSynthRig rig;
    EXPECT_TRUE(rig.modular().IsVoicedMode()) << "the generator puts the network into its voiced mode";
    rig.Midi(0x90, 60, 100);
    EXPECT_GT(rig.Peak(2, 256), 1.0f) << "the counter's samples, doubled, shaped by the envelope";
    EXPECT_EQ(ActiveVoices(rig.synth()), 1);
    auto& counter = static_cast<ZeVoiceCounterTestPlugin&>(rig.modular().GetModuleAt(0, 0)->GetPlugin());
    EXPECT_EQ(counter.starts.load(), 1);
    rig.Midi(0x80, 60, 0);
    rig.Peak(1, 256);
    EXPECT_EQ(counter.releases.load(), 1) << "the key's release reaches the network's sub-voice";
    EXPECT_EQ(counter.ends.load(), 0);
    rig.Peak(20, 256);
    EXPECT_EQ(ActiveVoices(rig.synth()), 0);
    EXPECT_EQ(counter.ends.load(), 1) << "the end of the instrument's voice reaches the network's sub-voice";
    EXPECT_EQ(rig.Peak(1, 256), 0.0f);
}

TEST(ZeModularVoiceGeneratorTest, AVoiceTheInstrumentStealsEndsInTheNetwork)
{
    ModularSynthRig rig;
    rig.synth().maxVoices.SetIndex(0);
    rig.Midi(0x90, 60, 100);
    rig.Peak(1, 256);
    auto& counter = static_cast<ZeVoiceCounterTestPlugin&>(rig.modular().GetModuleAt(0, 0)->GetPlugin());
    ASSERT_EQ(counter.starts.load(), 1);
    // The instrument's voice limit of one fades the sounding voice out (100 ms) for the new note.
    rig.Midi(0x90, 64, 100);
    rig.Peak(24, 256);
    EXPECT_EQ(counter.starts.load(), 2);
    EXPECT_EQ(counter.ends.load(), 1);
    EXPECT_EQ(ActiveVoices(rig.synth()), 1);
}

// Voices rendered on the worker pool, several of them at once in one network: the same samples as
// on the audio thread alone, and every module took over the network's timing.
TEST(ZeModularVoiceGeneratorTest, VoicesRenderedOnThePoolSoundAsOnTheAudioThread)
{
    ZeThreadPool pool;
    pool.SetWorkerCount(false, 3);
    std::vector<float> rendered[2];
    for (const bool threaded : {false, true})
    {
        ModularSynthRig rig;
        rig.synth().maxVoices.SetIndex(12);
        rig.synth().m_multiThreaded = threaded;
        if (threaded)
            rig.synth().SetWorkerPool(&pool);
        for (uint8_t note = 40; note < 88; note += 3)
            rig.Midi(0x90, note, 100);
        for (int32_t b = 0; b < 16; ++b)
        {
            rig.synthHost.Process(256);
            rendered[threaded ? 1 : 0].insert(rendered[threaded ? 1 : 0].end(), rig.synthHost.outputs[0].begin(),
                                              rig.synthHost.outputs[0].end());
        }
        EXPECT_EQ(ActiveVoices(rig.synth()), 16);
        const ZeAudioPlugin& counter = rig.modular().GetModuleAt(0, 0)->GetPlugin();
        EXPECT_EQ(counter.GetTimeInfo().tempo, rig.synth().GetTimeInfo().tempo);
    }
    ASSERT_EQ(rendered[0].size(), rendered[1].size());
    for (size_t i = 0; i < rendered[0].size(); ++i)
        ASSERT_EQ(rendered[0][i], rendered[1][i]) << "sample " << i;
}

TEST(ZeModularVoiceGeneratorTest, TwoNotesRenderWithoutAllocating)
{
    ModularSynthRig rig;
    rig.Midi(0x90, 60, 100);
    rig.Midi(0x90, 67, 100);
    rig.Peak(2, 256);
    ASSERT_EQ(ActiveVoices(rig.synth()), 2);
    const ZeAllocationCount count;
    for (int32_t b = 0; b < 4; ++b)
        rig.synthHost.Process(256);
    EXPECT_EQ(count.Count(), 0);
}

TEST(ZeModularVoiceGeneratorTest, AChangedNetworkHasTheInstrumentRebuildItsVoices)
{
    ModularSynthRig rig;
    rig.Midi(0x90, 60, 100);
    EXPECT_GT(rig.Peak(2, 256), 1.0f);
    // An edit of the network: the playing voice ends, and the next note plays the new plan.
    rig.modular().PlaceModule(0, 1, ZeVoiceDoubleTestType(), true);
    EXPECT_EQ(ActiveVoices(rig.synth()), 0);
    rig.Midi(0x90, 62, 100);
    EXPECT_GT(rig.Peak(2, 256), 1.0f);
    EXPECT_EQ(ActiveVoices(rig.synth()), 1);
}

TEST(ZeModularVoiceGeneratorTest, ANetworkSetUpAgainStillPlaysTheNextNotes)
{
    ModularSynthRig rig;
    rig.Midi(0x90, 60, 100);
    EXPECT_GT(rig.Peak(2, 256), 1.0f);
    // A set-up of its own (its host's sample rate, say) builds the plan again under a new stamp: the
    // instrument's voices are built again for it.
    rig.modular().Setup();
    rig.Midi(0x90, 64, 100);
    EXPECT_GT(rig.Peak(2, 256), 1.0f);
    EXPECT_EQ(ActiveVoices(rig.synth()), 1);
}

TEST(ZeModularVoiceGeneratorTest, TheNetworkTakesTheInstrumentsTiming)
{
    ModularSynthRig rig;
    rig.Midi(0x90, 60, 100);
    rig.Peak(1, 256);
    const ZeAudioTimeInfo& instrument = rig.synth().GetTimeInfo();
    ASSERT_GT(instrument.tempo, 0.0);
    EXPECT_EQ(rig.modular().GetTimeInfo().tempo, instrument.tempo);
    EXPECT_EQ(rig.modular().GetTimeInfo().numerator, instrument.numerator);
}

// A host that hands voices to the instrument gets the generator plug-in's voice state: here the
// voiced network's block with one sub-voice per module; without a generator plug-in there is none.
TEST(ZeModularVoiceGeneratorTest, TheInstrumentsVoiceStateIsTheGeneratorPlugInsOwn)
{
    ModularSynthRig rig;
    std::unique_ptr<ZeVoiceState> state = rig.synth().CreateVoiceState();
    auto* block = dynamic_cast<ZeProcessorStateBlock*>(state.get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(&block->GetOwner(), &rig.modular());
    EXPECT_EQ(block->GetMemberCount(), 2);

    rig.synth().SetGenerator(nullptr, &rig.generator);
    EXPECT_EQ(rig.synth().CreateVoiceState(), nullptr);
}
