// The hosting base: unique names, forwarding (latency summed, tail the maximum, block size the
// minimum), meters only on request, the record store, and the guarded hosted call.
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/state/ZeMissingFiles.h"
#include "presets/ZePresetManager.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

// The hosts' blocks count what they allocate.
ZE_TEST_COUNTING_OPERATOR_NEW()

namespace
{
/// A host of plain records made by the test, processed in series in place.
class ChainHost : public ZeAudioPluginWithFX
{
public:
    // One bus in and one out, no side-chain bus, so a record's side-chain inputs have to be
    // supplied by the block below.
    ChainHost() { SetBusCounts(1, 1); }
    // The host's list can hold its sub-plug-ins' parameters, so it is emptied while their owners
    // still exist; the records are deleted after that.
    ~ChainHost() override
    {
        ClearParameters();
        DeleteSubPlugins();
    }
    // The new record enters itself in the host's list, where GetSubPlugin finds it and
    // DeleteSubPlugins later destroys it. The returned pointer is therefore only borrowed and must
    // not be deleted. The name serves as all three texts of the record and is not made unique
    // here, so two records may share one.
    SubPlugin* Add(const char* name, Factory factory)
    {
        return new SubPlugin(*this, ZeString::FromUTF8(name), ZeString::FromUTF8(name), ZeString::FromUTF8(name),
                             factory, true);
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        // Each record reads a copy of the signal so far (with a silent side-chain).
        const int32_t c = std::min(GetActiveChannelCount(), 2);
        // The signal lives in the outputs from here on: with no records the host passes its input
        // through unchanged.
        CopyChannels(inputs, c, outputs, c, n);
        float* copies[4] = {scratch[0], scratch[1], nullptr, nullptr};
        for (int32_t i = 0; i < GetSubPluginCount(); ++i)
        {
            // The copy is renewed for each record, so that record i reads what record i - 1 left
            // in the outputs and can write there without overwriting its own input.
            CopyChannels(outputs, c, copies, c, n);
            GetSubPlugin(i).Process(copies, outputs, n);
        }
    }
    // Members rather than locals of the block, so that processing needs neither the heap nor a
    // large stack frame. They hold two channels, which is why the channel count is capped at 2,
    // and a block may have at most 4096 samples.
    float scratch[2][4096] = {};
};

ZeAudioPlugin* MakeDelay(const ZePluginCreationContext&)
{
    // The delay reports 32 samples of latency, so the two in the forwarding test add up to 64.
    return new ZeDelayTestPlugin(32);
}

ZeAudioPlugin* MakeGain(const ZePluginCreationContext&)
{
    return new ZeGainTestPlugin();
}

ZeAudioPlugin* MakeCopy(const ZePluginCreationContext&)
{
    return new ZeCopyTestPlugin();
}

/// A gain test plug-in that shows the meters named by its kinds.
template <uint32_t Kinds> ZeAudioPlugin* MakeMetered(const ZePluginCreationContext&)
{
    // The kinds come as a template argument because a factory is handed nothing but the creation
    // context.
    auto* plugin = new ZeGainTestPlugin();
    plugin->SetMeterKinds(Kinds);
    return plugin;
}

ZeAudioPlugin* MakeDevices(const ZePluginCreationContext&)
{
    auto* plugin = new ZeDeviceTestPlugin();
    // Needed by the test in which a record takes the name of the device picked in its sub-plug-in.
    plugin->SetAnnouncesDeviceChanges(true);
    return plugin;
}
} // namespace

TEST(ZeAudioPluginWithFXTest, UniqueNamesTakeTheFirstFreeNumber)
{
    ChainHost host;
    EXPECT_EQ(host.MakeUniqueName(ZeString("Delay")).ToUTF8(), "Delay 1") << "a number also for the first";
    host.Add("Delay 1", MakeCopy);
    // Lower case on purpose: if case counted, "Delay 2" would still be free and the next call
    // would answer it instead of "Delay 3".
    host.Add("delay 2", MakeCopy);
    EXPECT_EQ(host.MakeUniqueName(ZeString("Delay")).ToUTF8(), "Delay 3") << "case ignored";
    // Numbers are counted per base name: the two delays do not push the first gain beyond 1.
    EXPECT_EQ(host.MakeUniqueName(ZeString("Gain")).ToUTF8(), "Gain 1");
}

TEST(ZeAudioPluginWithFXTest, AHostWithoutRecordsAnswersNeutrally)
{
    ChainHost host;
    EXPECT_EQ(host.GetProcessingTail(), 0);
    EXPECT_EQ(host.GetProcessingLatency(), 0);
    EXPECT_TRUE(host.IsReadyToSleep());
    EXPECT_EQ(host.ReplaceFilePaths(std::vector<ZeFileReplacement>(), nullptr), 0);
    float gains[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float* pointers[1] = {gains};
    // The reports name the host itself as their source, which matches no record. Nothing is
    // checked afterwards; the calls only have to return.
    host.ReportGainReduction(host, pointers, 4, 1);
    host.ReportLevelDetector(host, pointers, 4, 1);
}

TEST(ZeAudioPluginWithFXTest, ForwardingSumsLatencyAndTakesTheSmallestBlock)
{
    ZeTestHost test(new ChainHost());
    auto& host = static_cast<ChainHost&>(test.plugin());
    auto* first = host.Add("Delay", MakeDelay);
    auto* second = host.Add("Delay", MakeDelay);
    host.Add("Gain", MakeGain);
    // The records joined a chain that was already in its test host, so the set-up is run by hand
    // before the latency is read. The gain adds nothing: 32 + 32 + 0 = 64.
    host.Setup();
    EXPECT_EQ(host.GetLatency(), 64) << "latencies add up";
    struct Case
    {
        const char* name;
        int32_t first;
        int32_t second;
        bool secondOn;
        int32_t expected;
    };
    // The host's own preference and the first and third records share one value, so only the
    // second can differ. That gives min(256, 128) = 128, then 256 once the second is off, and for
    // 0 and -4 the floor of 1, as a block can't be empty.
    for (const Case& c : {Case{"smallest", 256, 128, true, 128}, Case{"switched off ignored", 256, 128, false, 256},
                          Case{"none positive", 0, -4, true, 1}})
    {
        SCOPED_TRACE(c.name);
        host.m_preferredBlockSize = c.first;
        first->GetPlugin().SetMaximalModulationBlock(c.first);
        second->GetPlugin().SetMaximalModulationBlock(c.second);
        host.GetSubPlugin(2).GetPlugin().SetMaximalModulationBlock(c.first);
        second->Enabled.SetOn(c.secondOn);
        EXPECT_TRUE(host.UpdateMaxBlockSize());
        EXPECT_EQ(host.GetMaxBlockSize(), c.expected);
    }
}

namespace
{
/// A plain sub-plug-in that counts the randomisations it is asked for.
class RandomCounter : public ZeCopyTestPlugin
{
public:
    void GenerateRandomSettings(double amount) override
    {
        amounts.push_back(amount);
        ZeCopyTestPlugin::GenerateRandomSettings(amount);
    }
    // Counts without calling the base, so a smart randomisation leaves this plug-in's settings
    // alone.
    void GenerateRandomSettingsSmart() override { ++smart; }
    // Kept as a list so that one comparison with {0.1} proves both that there was a single call
    // and that the amount arrived unscaled.
    std::vector<double> amounts;
    int32_t smart = 0;
};

ZeAudioPlugin* MakeRandomCounter(const ZePluginCreationContext&)
{
    return new RandomCounter();
}
} // namespace

TEST(ZeAudioPluginWithFXTest, RandomisationReachesEverySubPluginHostingOrNot)
{
    ZeTestHost test(new ChainHost());
    auto& host = static_cast<ChainHost&>(test.plugin());
    auto& first = static_cast<RandomCounter&>(host.Add("First", MakeRandomCounter)->GetPlugin());
    auto& second = static_cast<RandomCounter&>(host.Add("Second", MakeRandomCounter)->GetPlugin());
    host.GenerateRandomSettings(0.1);
    for (RandomCounter* plugin : {&first, &second})
        EXPECT_EQ(plugin->amounts, std::vector<double>{0.1}) << "with the host's amount";
    host.GenerateRandomSettingsSmart();
    for (RandomCounter* plugin : {&first, &second})
        EXPECT_EQ(plugin->smart, 1);
}

TEST(ZeAudioPluginWithFXTest, MetersAreHostParametersOnlyOnRequest)
{
    for (bool meters : {false, true})
    {
        SCOPED_TRACE(meters);
        auto* chain = new ChainHost();
        chain->Add("Gain 1", MakeGain);
        // The record and this switch are in place before the test host takes the chain, as the
        // lookups below depend on the parameter list made with them.
        chain->m_metersAsParameters = meters;
        ZeTestHost test(chain);
        // The id is the record's own id, then " - ", then the id within the record; a negative
        // index means that there is no such parameter.
        const int32_t index = chain->FindParameterByID(ZeString("Gain 1 - Meters - In"));
        EXPECT_EQ(index >= 0, meters);
        EXPECT_GE(chain->FindParameterByID(ZeString("Gain 1 - Gain")), 0) << "the sub-plug-in's own parameters";
        if (meters)
        {
            test.inputs[0].assign(64, 0.25f);
            test.inputs[1].assign(64, 0.25f);
            test.Process(64);
            EXPECT_NEAR(chain->GetSubPlugin(0).MeterIn.GetValue(), 0.5, 1e-6) << "square root of the peak";
            // The decibel meter shows the peak itself and not its square root: 20 * log10(0.25) is
            // about -12.04. Input and output levels agree because the gain is left at its default.
            EXPECT_NEAR(chain->GetSubPlugin(0).MeterOutDB.GetValue(), 20.0 * std::log10(0.25), 1e-4);
        }
    }
}

TEST(ZeAudioPluginWithFXTest, TheInputMeterTakesTheLargestMagnitudeOfEveryChannelAndPassesNaNsOver)
{
    struct Case
    {
        const char* name;
        float left;
        float right;
        double meter;
    };
    // The expected values are square roots of the peak: 0.64 gives 0.8, 0.36 gives 0.6 and 0.49
    // gives 0.7. In the first case a meter that kept the sign would take 0.25 from the right
    // channel and show 0.5.
    const Case cases[] = {
        {"a negative peak counts by its magnitude", -0.64f, 0.25f, 0.8},
        {"the larger channel", 0.04f, 0.36f, 0.6},
        {"a NaN sample is passed over", std::nanf(""), 0.49f, 0.7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* chain = new ChainHost();
        chain->Add("Gain 1", MakeGain);
        chain->m_metersAsParameters = true;
        ZeTestHost test(chain);
        test.inputs[0].assign(64, 0.0f);
        test.inputs[1].assign(64, 0.0f);
        // One sample per channel, at different places inside the block, so the meter has to scan
        // the whole of both channels to find the peak.
        test.inputs[0][37] = c.left;
        test.inputs[1][5] = c.right;
        test.Process(64);
        EXPECT_NEAR(chain->GetSubPlugin(0).MeterIn.GetValue(), c.meter, 1e-6);
    }
}

TEST(ZeAudioPluginWithFXTest, GainReductionAndLevelMetersFollowWhatTheSubPluginMeters)
{
    struct Case
    {
        const char* name;
        ZeAudioPluginWithFX::Factory factory;
        bool reduction;
        bool level;
    };
    const Case cases[] = {
        {"plain", MakeMetered<ZeAudioPlugin::kMeterInput>, false, false},
        {"gain reduction", MakeMetered<ZeAudioPlugin::kMeterGainReduction>, true, false},
        {"level detector", MakeMetered<ZeAudioPlugin::kMeterLevelDetector>, false, true},
        {"both", MakeMetered<ZeAudioPlugin::kMeterGainReduction | ZeAudioPlugin::kMeterLevelDetector>, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* chain = new ChainHost();
        chain->m_metersAsParameters = true;
        // Made directly and not with Add, because the second text has to differ from the others:
        // the parameter ids looked up below begin with "Comp 1". The chain keeps the record, so
        // the pointer is dropped.
        new ZeAudioPluginWithFX::SubPlugin(*chain, ZeString("Comp"), ZeString("Comp 1"), ZeString("Comp"), c.factory,
                                           true);
        ZeTestHost test(chain);
        EXPECT_GE(chain->FindParameterByID(ZeString("Comp 1 - Meters - Out dB")), 0);
        EXPECT_EQ(chain->FindParameterByID(ZeString("Comp 1 - Meters - Gain reduction")) >= 0, c.reduction);
        EXPECT_EQ(chain->FindParameterByID(ZeString("Comp 1 - Meters - Level detector")) >= 0, c.level);
    }
}

TEST(ZeAudioPluginWithFXTest, ARecordTakesTheNameOfTheDevicePickedInItsSubPlugin)
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    // Special paths are cached, so those found under the previous HOME must be dropped before the
    // device data is installed and looked up.
    ze::detail::ResetSpecialPathCache();
    ZeTestMessageBoxes::Install();
    ZeInstallDeviceTestData();
    {
        auto* chain = new ChainHost();
        ZeAudioPluginWithFX::SubPlugin* record = chain->Add("Tone 1", MakeDevices);
        ZeTestHost test(chain);
        auto& plugin = static_cast<ZeDeviceTestPlugin&>(record->GetPlugin());
        plugin.GetDeviceView().currentDevice = 2;
        plugin.SelectDevice(true, false);
        EXPECT_EQ(record->Name.ToUTF8(), "Tone 1") << "the name follows when the event runs";
        // The pick only queues the renaming; running the queue by hand stands in for the event
        // loop.
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(record->Name.ToUTF8(), "Wide");
        EXPECT_TRUE(record->Renamed);

        // The mark travels with the stored record.
        ZeXMLElement tree(ZeString("Host"));
        // StoreSubPlugins works in both directions: kSaving writes the records into the tree,
        // while a context with flags 0 reads them back.
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        chain->StoreSubPlugins(save);
        // Cleared so that the true found after the load can come only from the tree.
        record->Renamed = false;
        ZeStoreContext load{0, &tree};
        chain->StoreSubPlugins(load);
        EXPECT_TRUE(record->Renamed);
    }
    ZeTestMessageBoxes::Clear();
    // The inner block has already destroyed the host here. Dropping the paths of the temporary
    // home keeps them from reaching later tests.
    ze::detail::ResetSpecialPathCache();
}

TEST(ZeAudioPluginWithFXTest, RecordStoreWritesRenamedOnlyWhenSet)
{
    ZeTestHost test(new ChainHost());
    auto& host = static_cast<ChainHost&>(test.plugin());
    auto* record = host.Add("Gain", MakeGain);
    host.Setup();
    auto& gain = static_cast<ZeGainTestPlugin&>(record->GetPlugin());
    gain.gain.SetValue(-3.0);
    ZeXMLElement tree(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    host.StoreSubPlugins(save);
    // A record's element is named "SubPlugin" followed by its id, here "Gain".
    ZeXMLElement* element = tree.FindSubItem(ZeString("SubPluginGain"));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->FindAttribute(ZeHashedString("Renamed")), nullptr);
    ASSERT_NE(element->FindSubItem(ZeString("PluginSettings")), nullptr);

    // Both values are moved away from what was saved, so the load has to bring back -3 and reset
    // the mark.
    gain.gain.SetValue(0.0);
    record->Renamed = true;
    ZeStoreContext load{0, &tree};
    host.StoreSubPlugins(load);
    EXPECT_DOUBLE_EQ(gain.gain.GetValue(), -3.0);
    EXPECT_FALSE(record->Renamed) << "missing \"Renamed\" loads false";

    ZeXMLElement empty(ZeString("state"));
    // A value that is neither the saved -3 nor the earlier 0, so a stray load or reset would show.
    gain.gain.SetValue(2.0);
    ZeStoreContext none{0, &empty};
    host.StoreSubPlugins(none);
    EXPECT_DOUBLE_EQ(gain.gain.GetValue(), 2.0) << "no element: the record stays as it is";
}

TEST(ZeAudioPluginWithFXTest, RecordLoadReadsTheSubPluginsCurrentPresetFirst)
{
    ZeTestHost test(new ChainHost());
    auto& host = static_cast<ChainHost&>(test.plugin());
    auto* record = host.Add("Gain", MakeGain);
    host.Setup();
    // The reference is kept across all the cases, so each load must change this same object in
    // place.
    ZeCurrentPreset& current = record->GetPlugin().GetPluginPresetManager().GetCurrentPreset();
    struct Case
    {
        const char* name;
        const char* id;
        const char* presetName;
        const char* expectedId;
        const char* expectedName;
    };
    // Without a name key the name is the part of the id after the last "~": "Bass~Deep" gives
    // "Deep".
    const Case cases[] = {
        {"id and name", "Bass~Deep", "Deep one", "Bass~Deep", "Deep one"},
        {"id alone names it by its last part", "Bass~Deep", nullptr, "Bass~Deep", "Deep"},
        {"no keys clear the record", nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stale values to start from: they show that the case without keys really clears the
        // preset and does not just leave it empty.
        current.id = ZeString("Old~Record");
        current.name = ZeString("Record");
        ZeXMLElement tree(ZeString("state"));
        ZeXMLElement* element = tree.FindOrAddSubItem(ZeString("SubPluginGain"));
        // The element has no "PluginSettings", so the preset can come only from the keys set here.
        // This one is set in every case to show that the rest of the record is read as well.
        element->SetAttribute(ZeHashedString("Renamed"), ZeVariant(true));
        if (c.id != nullptr)
            element->SetAttribute(ZeHashedString("CurrentPresetID"), ZeVariant(ZeString::FromUTF8(c.id)));
        if (c.presetName != nullptr)
            element->SetAttribute(ZeHashedString("CurrentPresetName"), ZeVariant(ZeString::FromUTF8(c.presetName)));
        ZeStoreContext load{0, &tree};
        host.StoreSubPlugins(load);
        EXPECT_EQ(current.id.ToUTF8(), c.expectedId);
        EXPECT_EQ(current.name.ToUTF8(), c.expectedName);
        EXPECT_TRUE(record->Renamed);
    }

    // A save leaves the preset to the sub-plug-in's own settings: the record writes no key of it.
    current.id = ZeString("Bass~Deep");
    ZeXMLElement saved(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    host.StoreSubPlugins(save);
    ZeXMLElement* element = saved.FindSubItem(ZeString("SubPluginGain"));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->FindAttribute(ZeHashedString("CurrentPresetID")), nullptr);
}

namespace
{
class HostedCounter : public ZeCopyTestPlugin
{
public:
    // Answers 1 to mark a block that was processed, distinct from the 0 of a refused call and the
    // 3 of the plain test plug-in at the end of the test.
    int32_t ProcessHostedBlock(const void*, float** inputs, void*, float** outputs, int32_t n) override
    {
        ProcessBasicPlugin(inputs, outputs, n);
        return 1;
    }
};
} // namespace

TEST(ZeAudioPluginWithFXTest, HostedCallSilencesWhileTheSetUpHoldsThePlugin)
{
    ZeTestHost test(new HostedCounter());
    ZeAudioPlugin& plugin = test.plugin();
    // The outputs start at 7, which is neither the signal nor silence, so either result proves
    // that they were written.
    std::vector<float> in(32, 0.5f), left(32, 7.0f), right(32, 7.0f);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    EXPECT_EQ(ZeAudioPlugin::ProcessHosted(plugin, nullptr, inputs, nullptr, outputs, 32, true), 1);
    EXPECT_EQ(left[5], 0.5f);
    std::thread holder;
    {
        ZeLockGuard lock(plugin.GetPluginLock(), true, 1);
        // Not an answer that the test expects, so the 0 below must have come from the call.
        int32_t result = -1;
        std::thread other(
            [&] { result = ZeAudioPlugin::ProcessHosted(plugin, nullptr, inputs, nullptr, outputs, 32, false); });
        // Joined while the lock is still held: the hosted call has to give up at once, since one
        // that waited for the lock would hang the test here.
        other.join();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(left[5], 0.0f) << "silent outputs";
        EXPECT_EQ(right[31], 0.0f);
    }
    // The refused call must not stay counted either.
    EXPECT_EQ(plugin.GetHostedBusyCount(), 0);
    ZeCopyTestPlugin base;
    EXPECT_EQ(ZeAudioPlugin::ProcessHosted(base, nullptr, inputs, nullptr, outputs, 32, false), 3)
        << "nothing processed by the base";
}

TEST(ZeAudioPluginWithFXTest, LoadErrorsAreSeparatedByAnEmptyLine)
{
    ZeCopyTestPlugin plugin;
    plugin.AddLoadError(ZeString("First"), ZeString("Context"));
    EXPECT_EQ(plugin.GetSharedState().loadErrorText.ToUTF8(), "First");
    EXPECT_EQ(plugin.GetSharedState().loadErrorContext.ToUTF8(), "Context");
    // Only the texts are joined; the context stays that of the first error.
    plugin.AddLoadError(ZeString("Second"), ZeString("Other"));
    EXPECT_EQ(plugin.GetSharedState().loadErrorText.ToUTF8(), "First\n\nSecond");
    EXPECT_EQ(plugin.GetSharedState().loadErrorContext.ToUTF8(), "Context");
}

TEST(ZeAudioPluginWithFXTest, ChainBlocksDoNotAllocate)
{
    auto* chain = new ChainHost();
    chain->Add("Gain", MakeGain);
    chain->Add("Delay", MakeDelay);
    // Metering is switched on so that its work in the block is counted too.
    chain->m_metersAsParameters = true;
    ZeTestHost test(chain);
    EXPECT_EQ(CountBlockAllocations(test, 256), 0);
}
