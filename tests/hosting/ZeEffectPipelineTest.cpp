// The effect pipeline: processing in list order with the final copy, bypass and tails, creation
// at positions, marks, duplication, and the effect list format with its damaged entries.
#include "hosting/ZeEffectPipeline.h"

#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestSupport.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace
{
constexpr double kEffectPipelineTwiceDB = 6.020599913279624;

/// A host plug-in with a pipeline, attached to a null host.
struct ZeEffectPipelineTest : ::testing::Test
{
    ZeEffectPipelineTest()
        : test(new ZeCopyTestPlugin())
        , pipeline(&test.plugin())
    {
        static bool registered = false;
        if (!registered)
        {
            RegisterTestPlugins(ZeEffectPipeline::GetEffectRegistry());
            registered = true;
        }
    }
    ZeGainTestPlugin& GainAt(int32_t index) { return static_cast<ZeGainTestPlugin&>(pipeline.GetEffect(index)); }
    /// One block of constant channels through the pipeline; the first sample of each channel.
    std::pair<float, float> Run(float left, float right, bool reportTail, bool* finished = nullptr)
    {
        l.assign(128, left);
        r.assign(128, right);
        float* channels[2] = {l.data(), r.data()};
        const bool done = pipeline.Process(channels, 128, reportTail);
        if (finished != nullptr)
            *finished = done;
        return {l[127], r[127]};
    }

    ZeTestHost test;
    ZeEffectPipeline pipeline;
    std::vector<float> l;
    std::vector<float> r;
};
} // namespace

TEST_F(ZeEffectPipelineTest, ProcessingTable)
{
    bool finished = false;
    EXPECT_EQ(Run(0.5f, 0.25f, false, &finished), std::make_pair(0.5f, 0.25f));
    EXPECT_TRUE(finished) << "an empty pipeline is finished";
    pipeline.CreateEffect(ZeString("GainTest"), 0);
    GainAt(0).gain.SetValue(kEffectPipelineTwiceDB);
    Run(0.5f, 0.25f, false);
    const auto one = Run(0.5f, 0.25f, false, &finished);
    EXPECT_NEAR(one.first, 1.0f, 1e-6) << "one effect: copied back from the scratch";
    EXPECT_NEAR(one.second, 0.5f, 1e-6);
    EXPECT_FALSE(finished);
    pipeline.CreateEffect(ZeString("GainTest"), 5);
    GainAt(1).gain.SetValue(kEffectPipelineTwiceDB);
    Run(0.5f, 0.25f, false);
    EXPECT_NEAR(Run(0.5f, 0.25f, false).first, 2.0f, 1e-6) << "two effects end in the host's buffers";
    GainAt(0).GetBypassParameter().SetOn(true);
    GainAt(1).GetBypassParameter().SetOn(true);
    EXPECT_EQ(Run(0.5f, 0.25f, false, &finished), std::make_pair(0.5f, 0.25f));
    EXPECT_TRUE(finished) << "only bypassed effects";
    GainAt(1).GetBypassParameter().SetOn(false);
    // Silent in and out for two seconds (750 blocks at 48 kHz), then the tail has ended; a block
    // with sound starts the two seconds again.
    const auto silentBlocksUntilFinished = [&]
    {
        int32_t blocks = 0;
        do
        {
            Run(0.0f, 0.0f, true, &finished);
            ++blocks;
        } while (!finished && blocks < 2000);
        return blocks;
    };
    EXPECT_EQ(silentBlocksUntilFinished(), 750);
    Run(0.5f, 0.25f, true, &finished);
    EXPECT_FALSE(finished);
    EXPECT_EQ(silentBlocksUntilFinished(), 750);
}

TEST_F(ZeEffectPipelineTest, CreationPositionsAndNames)
{
    EXPECT_NE(pipeline.CreateEffect(ZeString("GainTest"), 0), nullptr);
    EXPECT_NE(pipeline.CreateEffect(ZeString("DelayTest"), 99), nullptr);
    EXPECT_NE(pipeline.CreateEffect(ZeString("CopyTest"), -3), nullptr);
    EXPECT_EQ(pipeline.CreateEffect(ZeString("Reverb"), 0), nullptr);
    ASSERT_EQ(pipeline.GetEffectCount(), 3);
    EXPECT_EQ(pipeline.GetEffectName(0).ToUTF8(), "CopyTest");
    EXPECT_EQ(pipeline.GetEffectName(2).ToUTF8(), "DelayTest");
    pipeline.CreateEffect(ZeString("GainTest"), 1);
    pipeline.DeleteEffectsNamed(ZeString("gaintest"));
    EXPECT_EQ(pipeline.GetEffectCount(), 2) << "every effect of the name, in any case";
}

TEST_F(ZeEffectPipelineTest, MarksAndDuplicates)
{
    EXPECT_FALSE(pipeline.HasMarked());
    pipeline.RemoveUnmarked();
    pipeline.CreateEffect(ZeString("GainTest"), 0);
    pipeline.CreateEffect(ZeString("DelayTest"), 1);
    pipeline.CreateEffect(ZeString("CopyTest"), 2);
    pipeline.SetMarked(1, true);
    EXPECT_TRUE(pipeline.HasMarked());
    GainAt(0).gain.SetValue(-7.0);
    ZeEffectPipeline copy(&test.plugin());
    copy.Duplicate(pipeline);
    ASSERT_EQ(copy.GetEffectCount(), 3);
    EXPECT_TRUE(copy.IsMarked(1));
    for (ZeEffectPipeline* list : {&pipeline, &copy})
        for (int32_t i = 0; i < list->GetEffectCount(); ++i)
        {
            EXPECT_FALSE(list->GetEffect(i).GetEditorOptions().showMIDIButton)
                << "an effect's editor offers no MIDI button";
            EXPECT_FALSE(list->GetEffect(i).GetEditorOptions().showBatchProcessing)
                << "nor the processing of audio files";
        }
    EXPECT_DOUBLE_EQ(static_cast<ZeGainTestPlugin&>(copy.GetEffect(0)).gain.GetValue(), -7.0);
    pipeline.RemoveUnmarked();
    ASSERT_EQ(pipeline.GetEffectCount(), 1);
    EXPECT_EQ(pipeline.GetEffectName(0).ToUTF8(), "DelayTest");
    pipeline.SetAllMarked(true);
    pipeline.RemoveUnmarked();
    EXPECT_EQ(pipeline.GetEffectCount(), 1);
    pipeline.Clear();
    EXPECT_EQ(pipeline.GetEffectCount(), 0);
}

TEST_F(ZeEffectPipelineTest, EffectListRoundTripAndDamagedEntries)
{
    pipeline.CreateEffect(ZeString("GainTest"), 0);
    GainAt(0).gain.SetValue(-5.0);
    pipeline.CreateEffect(ZeString("DelayTest"), 1);
    ZeXMLElement tree(ZeString("Effects"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    pipeline.Store(save, false);
    EXPECT_EQ(tree.CountSubItems(ZeString("effect")), 2);
    // Damaged and foreign entries: no "pluginname", an unknown plug-in, a switched-off effect.
    tree.AddSubItem(ZeString("effect"));
    tree.AddSubItem(ZeString("effect"))->SetAttribute(ZeHashedString("pluginname"), ZeVariant(ZeString("Reverb")));
    ZeXMLElement* off = tree.AddSubItem(ZeString("effect"));
    off->SetAttribute(ZeHashedString("pluginname"), ZeVariant(ZeString("CopyTest")));
    off->SetAttribute(ZeHashedString("enabled"), ZeVariant(0));
    tree.AddSubItem(ZeString("other"));

    ZeEffectPipeline loaded(&test.plugin());
    ZeStoreContext load{0, &tree};
    loaded.Store(load, true);
    ASSERT_EQ(loaded.GetEffectCount(), 3);
    EXPECT_DOUBLE_EQ(static_cast<ZeGainTestPlugin&>(loaded.GetEffect(0)).gain.GetValue(), -5.0);
    EXPECT_FALSE(loaded.GetEffect(0).IsBypassed()) << "\"enabled\" absent: enabled";
    EXPECT_TRUE(loaded.GetEffect(2).IsBypassed());
    loaded.Store(load, false);
    EXPECT_EQ(loaded.GetEffectCount(), 6) << "a load without clearing appends";
}

TEST_F(ZeEffectPipelineTest, RenamedPluginsLoadUnderTheirNewName)
{
    ZeEffectPipeline::s_effectRenames = {ZeString("OldGain"), ZeString("GainTest")};
    ZeXMLElement tree(ZeString("drumeffects"));
    tree.AddSubItem(ZeString("effect"))->SetAttribute(ZeHashedString("pluginname"), ZeVariant(ZeString("oldgain")));
    ZeStoreContext load{0, &tree};
    pipeline.Store(load, true);
    ZeEffectPipeline::s_effectRenames.clear();
    ASSERT_EQ(pipeline.GetEffectCount(), 1);
    EXPECT_NE(dynamic_cast<ZeGainTestPlugin*>(&pipeline.GetEffect(0)), nullptr);
}

namespace
{
/// Runs while the probe effect is deleted, inside the pipeline's list lock.
std::function<void()> g_effectPipelineProbe;

struct EffectPipelineProbe : ZeCopyTestPlugin
{
    ~EffectPipelineProbe() override
    {
        if (g_effectPipelineProbe)
            g_effectPipelineProbe();
    }
};

ZeAudioPlugin* CreateEffectPipelineProbe(const ZePluginCreationContext&)
{
    return new EffectPipelineProbe();
}
} // namespace

TEST_F(ZeEffectPipelineTest, AHostBlockMeetingAChangeOfTheListPassesThroughInsteadOfWaiting)
{
    // The list lock is the host's change lock: a change of the list on the GUI side holds the host's
    // plug-in lock before its process lock, so a host block meeting it skips at its try of the
    // plug-in lock instead of waiting for the process lock. The block runs on a thread of its own
    // while an effect is deleted; the look has a generous limit, so that a block that waits makes the
    // test fail instead of hanging the suite (a safety net, not a measure of time).
    ZeEffectPipeline::GetEffectRegistry().Register(ZeString("PipelineProbe"), &CreateEffectPipelineProbe);
    auto& host = static_cast<ZeCopyTestPlugin&>(test.plugin());
    for (auto& channel : test.inputs)
        channel.assign(64, 0.5f);
    test.Process(64);
    host.subBlocks.clear();
    bool returned = false;
    std::atomic<bool> done{false};
    std::thread block;
    g_effectPipelineProbe = [&]
    {
        block = std::thread(
            [&]
            {
                test.Process(64);
                done.store(true);
            });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done.load() && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        returned = done.load();
    };
    ASSERT_NE(pipeline.CreateEffect(ZeString("PipelineProbe"), 0), nullptr);
    pipeline.DeleteEffect(0);
    g_effectPipelineProbe = nullptr;
    // Joined once the list lock is free: a block that waits for it ends only then.
    if (block.joinable())
    {
        block.join();
    }
    EXPECT_TRUE(returned) << "the block waited for the change of the list";
    EXPECT_TRUE(host.subBlocks.empty()) << "passed through, not processed";
    EXPECT_EQ(pipeline.GetEffectCount(), 0);
    test.Process(64);
    EXPECT_EQ(host.subBlocks.size(), 1u) << "processed again once the change is over";
}

TEST_F(ZeEffectPipelineTest, ProcessDoesNotAllocate)
{
    pipeline.CreateEffect(ZeString("GainTest"), 0);
    pipeline.CreateEffect(ZeString("DelayTest"), 1);
    pipeline.CreateEffect(ZeString("GainTest"), 2);
    pipeline.SetupEffects();
    Run(0.5f, 0.25f, true);
    float* channels[2] = {l.data(), r.data()};
    ZeAllocationCount count;
    for (int32_t b = 0; b < 4; ++b)
        pipeline.Process(channels, 128, true);
    EXPECT_EQ(count.Count(), 0);
}

TEST_F(ZeEffectPipelineTest, RandomEffectsComeFromADrawnEffectsFile)
{
    ZeTestTempFolder folder;
    const ZeString path = ZeString::FromUTF8(folder.Path());
    // Without a folder, or with a folder without a matching file, nothing changes.
    ZeEffectPipeline::s_effectsFolder = ZeString();
    pipeline.AddRandomEffects();
    EXPECT_EQ(pipeline.GetEffectCount(), 0);
    ZeEffectPipeline::s_effectsFolder = path;
    pipeline.AddRandomEffects();
    EXPECT_EQ(pipeline.GetEffectCount(), 0);

    // Two effects files (a gain, a delay and a copy), and a file that the filter leaves out.
    ZeEffectPipeline source(&test.plugin());
    source.CreateEffect(ZeString("GainTest"), 0);
    static_cast<ZeGainTestPlugin&>(source.GetEffect(0)).gain.SetValue(-6.0);
    ZeXMLElement one(ZeString("Effects"));
    ZeStoreContext saveOne{ZeStoreContext::kSaving, &one};
    source.Store(saveOne, false);
    one.SaveToFile(ZeFile::CombinePath(path, ZeString("a.fxl")), false);
    source.Clear();
    source.CreateEffect(ZeString("DelayTest"), 0);
    source.CreateEffect(ZeString("CopyTest"), 1);
    ZeXMLElement two(ZeString("Effects"));
    ZeStoreContext saveTwo{ZeStoreContext::kSaving, &two};
    source.Store(saveTwo, false);
    one.SaveToFile(ZeFile::CombinePath(path, ZeString("ignored.txt")), false);
    std::filesystem::create_directory(folder.Path() + "/sub");
    two.SaveToFile(ZeFile::CombinePath(path, ZeString("sub/b.fxl")), false);
    ZeFileTypeFilterList filter;
    filter.Add(ZeString("Effects"), ZeString("fxl"));
    ZeEffectPipeline::s_effectsFileTypes = &filter;

    // The draw is the shared generator's next step: (s >> 16) mod 2 picks a.fxl (0) or sub/b.fxl (1).
    uint64_t seed = 1;
    while (((ZeRandom::Step(seed) >> 16) & 1) != 1)
        ++seed;
    ZeRandom::SetState(seed);
    pipeline.CreateEffect(ZeString("CopyTest"), 0);
    pipeline.AddRandomEffects();
    ASSERT_EQ(pipeline.GetEffectCount(), 3) << "the drawn file's effects come after the existing ones";
    EXPECT_EQ(pipeline.GetEffectName(1).ToUTF8(), "DelayTest");
    EXPECT_EQ(pipeline.GetEffectName(2).ToUTF8(), "CopyTest");
    while (((ZeRandom::Step(seed) >> 16) & 1) != 0)
        ++seed;
    ZeRandom::SetState(seed);
    pipeline.AddRandomEffects();
    ASSERT_EQ(pipeline.GetEffectCount(), 4);
    EXPECT_EQ(pipeline.GetEffectName(3).ToUTF8(), "GainTest");
    // Varied by at most 0.1 of its range (-24..24 dB, so 4.8 dB) around the stored -6 dB.
    EXPECT_NEAR(GainAt(3).gain.GetValue(), -6.0, 4.8 + 1e-9);

    // A damaged file raises its error and adds nothing.
    std::ofstream(folder.Path() + "/a.fxl") << "<effects";
    while (((ZeRandom::Step(seed) >> 16) & 1) != 0)
        ++seed;
    ZeRandom::SetState(seed);
    EXPECT_ANY_THROW(pipeline.AddRandomEffects());
    EXPECT_EQ(pipeline.GetEffectCount(), 4);
    ZeEffectPipeline::s_effectsFolder = ZeString();
    ZeEffectPipeline::s_effectsFileTypes = nullptr;
}

TEST_F(ZeEffectPipelineTest, ResetNotesReachesEveryEffect)
{
    struct NoteCounter : ZeGainTestPlugin
    {
        void ResetArpeggiator() override { ++resets; }
        int32_t resets = 0;
    };
    ZeEffectPipeline::GetEffectRegistry().Register(
        ZeString("NoteCounter"), [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new NoteCounter(); });
    auto* first = static_cast<NoteCounter*>(pipeline.CreateEffect(ZeString("NoteCounter"), 0));
    auto* second = static_cast<NoteCounter*>(pipeline.CreateEffect(ZeString("NoteCounter"), 1));
    ASSERT_NE(first, nullptr);
    const int32_t before = first->resets;
    pipeline.ResetNotes();
    EXPECT_EQ(first->resets, before + 1);
    EXPECT_EQ(second->resets, before + 1);

    // The plug-in that keeps a pipeline resets its effects' notes with its own.
    ZeTestHost chainHost(new ZeFXChainTestPlugin());
    auto& owner = static_cast<ZeFXChainTestPlugin&>(chainHost.plugin());
    auto* effect = static_cast<NoteCounter*>(owner.GetEffectPipeline().CreateEffect(ZeString("NoteCounter"), 0));
    ASSERT_NE(effect, nullptr);
    const int32_t was = effect->resets;
    owner.ResetNotes();
    EXPECT_EQ(effect->resets, was + 1);
}

TEST_F(ZeEffectPipelineTest, RandomEffectsVaryThroughTheirOwnRandomSettings)
{
    // An effect with a randomisation of its own varies by it, not by a generic walk of its
    // parameters.
    struct OwnRandom : ZeGainTestPlugin
    {
        void GenerateRandomSettings(double amount) override { amounts.push_back(amount); }
        std::vector<double> amounts;
    };
    ZeEffectPipeline::GetEffectRegistry().Register(
        ZeString("OwnRandom"), [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new OwnRandom(); });
    ZeTestTempFolder folder;
    const ZeString path = ZeString::FromUTF8(folder.Path());
    ZeEffectPipeline source(&test.plugin());
    source.CreateEffect(ZeString("OwnRandom"), 0);
    static_cast<ZeGainTestPlugin&>(source.GetEffect(0)).gain.SetValue(-6.0);
    ZeXMLElement file(ZeString("Effects"));
    ZeStoreContext save{ZeStoreContext::kSaving, &file};
    source.Store(save, false);
    file.SaveToFile(ZeFile::CombinePath(path, ZeString("own.fxl")), false);
    ZeFileTypeFilterList filter;
    filter.Add(ZeString("Effects"), ZeString("fxl"));
    ZeEffectPipeline::s_effectsFolder = path;
    ZeEffectPipeline::s_effectsFileTypes = &filter;
    pipeline.AddRandomEffects();
    ZeEffectPipeline::s_effectsFolder = ZeString();
    ZeEffectPipeline::s_effectsFileTypes = nullptr;
    ASSERT_EQ(pipeline.GetEffectCount(), 1);
    auto& effect = static_cast<OwnRandom&>(pipeline.GetEffect(0));
    EXPECT_EQ(effect.amounts, std::vector<double>{0.1});
    EXPECT_EQ(effect.gain.GetValue(), -6.0) << "its own randomisation left the loaded gain";
}
