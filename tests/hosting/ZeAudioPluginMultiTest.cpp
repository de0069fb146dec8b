// The multi-effect host: the chain with its globals (volume, output gain, panorama, dry/wet, mid
// and side audition), the stored order and modules, and its latency.
#include "core/text/format/ZeValueText.h"
#include "modulation/ZePluginModulation.h"
#include "tests/hosting/ZeHostingTestPlugins.h"

#include <gtest/gtest.h>

namespace
{
// The gain in decibels that doubles a signal: 20 * log10(2).
constexpr double kAudioPluginMultiTwiceDB = 6.020599913279624;

// Copies the array into a vector, which the expectations can compare with a plain list.
std::vector<int32_t> Order(const ZeAlignedArray<int32_t>& order)
{
    return std::vector<int32_t>(order.Items(), order.Items() + order.Count());
}
} // namespace

TEST(ZeAudioPluginMultiTest, GlobalsProcessingTable)
{
    struct Case
    {
        const char* name;
        double moduleGain;
        double volume;
        double output;
        double panorama;
        double dryWet;
        bool mid;
        bool side;
        bool sideStereo;
        bool modulesOn;
        float left;
        float right;
    };
    // The input is 0.5 left and 0.25 right. Half wet mixes it evenly with the doubled signal: 0.25
    // + 0.5 = 0.75. Mid is half the sum, 0.375; side is half the difference, 0.125, sent to both
    // channels, or with the right negated as stereo. Panorama 0.5 halves the left and raises the
    // right to 0.5, so the sum stays 0.75. In the last row the module gain is set but switched
    // off, and the output gain alone doubles the input.
    const Case cases[] = {
        {"defaults pass", 0.0, 1.0, 0.0, 0.0, 1.0, false, false, false, true, 0.5f, 0.25f},
        {"module gain", kAudioPluginMultiTwiceDB, 1.0, 0.0, 0.0, 1.0, false, false, false, true, 1.0f, 0.5f},
        {"output gain", 0.0, 1.0, kAudioPluginMultiTwiceDB, 0.0, 1.0, false, false, false, true, 1.0f, 0.5f},
        {"volume", 0.0, 0.5, 0.0, 0.0, 1.0, false, false, false, true, 0.25f, 0.125f},
        {"panorama right", 0.0, 1.0, 0.0, 0.5, 1.0, false, false, false, true, 0.25f, 0.5f},
        {"dry only", kAudioPluginMultiTwiceDB, 1.0, 0.0, 0.0, 0.0, false, false, false, true, 0.5f, 0.25f},
        {"half wet", kAudioPluginMultiTwiceDB, 1.0, 0.0, 0.0, 0.5, false, false, false, true, 0.75f, 0.375f},
        {"mid", 0.0, 1.0, 0.0, 0.0, 1.0, true, false, false, true, 0.375f, 0.375f},
        {"side", 0.0, 1.0, 0.0, 0.0, 1.0, false, true, false, true, 0.125f, 0.125f},
        {"side as stereo", 0.0, 1.0, 0.0, 0.0, 1.0, false, true, true, true, 0.125f, -0.125f},
        {"no module on: globals still act", kAudioPluginMultiTwiceDB, 1.0, kAudioPluginMultiTwiceDB, 0.0, 1.0, false,
         false, false, false, 1.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new plug-in for each row keeps the settings and fades of one case out of the next.
        ZeTestHost test(new ZeMultiTestPlugin());
        auto& multi = static_cast<ZeMultiTestPlugin&>(test.plugin());
        multi.gain().gain.SetValue(c.moduleGain);
        multi.m_volume.SetValue(c.volume);
        multi.m_output.SetValue(c.output);
        multi.m_panorama.SetValue(c.panorama);
        multi.m_dryWet.SetValue(c.dryWet);
        multi.m_mid.SetOn(c.mid);
        multi.m_side.SetOn(c.side);
        multi.m_sideStereo.SetOn(c.sideStereo);
        for (int32_t i = 0; i < 3; ++i)
            multi.SetModuleEnabled(i, c.modulesOn);
        const ZeConstantBlockResult r = RunConstantBlocks(test, 3, 256, 0.5f, 0.25f);
        EXPECT_NEAR(r.left, c.left, 1e-5);
        EXPECT_NEAR(r.right, c.right, 1e-5);
        EXPECT_TRUE(r.flat);
    }
}

TEST(ZeAudioPluginMultiTest, LatencyFollowsTheSwitches)
{
    ZeTestHost test(new ZeMultiTestPlugin());
    auto& multi = static_cast<ZeMultiTestPlugin&>(test.plugin());
    // Module 1, the delay, brings the whole 64 samples, as switching it off leaves 0.
    EXPECT_EQ(multi.GetLatency(), 64);
    multi.SetModuleEnabled(1, false);
    EXPECT_EQ(multi.GetLatency(), 0);
    EXPECT_EQ(Order(multi.ProcessingOrder), (std::vector<int32_t>{0, 1, 2})) << "switching never reorders";
}

TEST(ZeAudioPluginMultiTest, StoredOrderTable)
{
    struct Case
    {
        const char* text;
        std::vector<int32_t> expected;
    };
    // Names match without regard to case, an unknown name is skipped and a repeat counts once.
    // Modules the text leaves out follow in index order: "trim;TRIM;gain;" gives 2, then 0, then
    // the missing 1.
    const Case cases[] = {
        {"Delay;Gain;", {1, 0, 2}},      {"X;", {0, 1, 2}}, {"trim;TRIM;gain;", {2, 0, 1}},
        {"Trim;Delay;Gain;", {2, 1, 0}}, {"", {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeTestHost test(new ZeMultiTestPlugin());
        auto& multi = static_cast<ZeMultiTestPlugin&>(test.plugin());
        ZeXMLElement tree(ZeString("state"));
        tree.SetAttribute(ZeHashedString("MultiPluginOrder"), ZeVariant(ZeString::FromUTF8(c.text)));
        // Flags of 0 mean loading; saving passes kSaving.
        ZeStoreContext load{0, &tree};
        multi.Store(load);
        EXPECT_EQ(Order(multi.ProcessingOrder), c.expected);
        EXPECT_EQ(Order(multi.TabOrder), c.expected);
    }
}

TEST(ZeAudioPluginMultiTest, StoreRoundTripAndDisabledModules)
{
    ZeXMLElement tree(ZeString("state"));
    {
        ZeTestHost test(new ZeMultiTestPlugin());
        auto& multi = static_cast<ZeMultiTestPlugin&>(test.plugin());
        multi.gain().gain.SetValue(-2.0);
        multi.m_output.SetValue(3.0);
        multi.m_panorama.SetValue(-0.5);
        EXPECT_EQ(multi.m_panorama.GetValueText(), FormatPanning(-0.5));
        // The order is edited in TabOrder and handed on by ApplyTabOrder. The indices 2, 0, 1 are
        // stored as the names Trim, Gain, Delay, and loading turns them back into the same
        // processing order.
        multi.TabOrder[0] = 2;
        multi.TabOrder[1] = 0;
        multi.TabOrder[2] = 1;
        multi.ApplyTabOrder();
        multi.SelectedPlugin = 2;
        multi.GetModule(1).PluginEnabled = false;
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        multi.Store(save);
    }
    EXPECT_EQ(tree.GetAttributeString(ZeHashedString("MultiPluginOrder"), ZeString()).ToUTF8(), "Trim;Gain;Delay;");
    // The element of the switched-off module is still written, but empty: its state is told by
    // what is absent, not by an attribute.
    ZeXMLElement* delay = tree.FindSubItem(ZeString("Delay"));
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->GetSubItemCount(), 0) << "a switched-off module stores no settings";
    EXPECT_EQ(delay->FindAttribute(ZeHashedString("PluginEnabled")), nullptr);

    // A second plug-in starts from its defaults, so the changed values checked below must come
    // from the tree.
    ZeTestHost test(new ZeMultiTestPlugin());
    auto& multi = static_cast<ZeMultiTestPlugin&>(test.plugin());
    ZeStoreContext load{0, &tree};
    multi.Store(load);
    EXPECT_DOUBLE_EQ(multi.gain().gain.GetValue(), -2.0);
    EXPECT_DOUBLE_EQ(multi.m_output.GetValue(), 3.0);
    EXPECT_DOUBLE_EQ(multi.m_panorama.GetValue(), -0.5) << "the panorama is stored as its value";
    // The range runs from -1 to 1, so -0.5 sits at (-0.5 + 1) / 2 = 0.25.
    EXPECT_DOUBLE_EQ(multi.m_panorama.GetNormalisedValue(), 0.25);
    EXPECT_DOUBLE_EQ(multi.m_panorama.GetDoubleBinding().GetCenterNormalized(), 0.5)
        << "the knob's arc starts in the middle";
    EXPECT_EQ(Order(multi.ProcessingOrder), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(multi.SelectedPlugin, 2);
    // A new plug-in has this module on, so it was the loading of its empty element that turned it
    // off.
    EXPECT_FALSE(multi.GetModule(1).PluginEnabled);
    EXPECT_TRUE(multi.GetModule(0).PluginEnabled);
}

TEST(ZeAudioPluginMultiTest, MidAndSideExcludeEachOther)
{
    ZeTestHost test(new ZeMultiTestPlugin());
    auto& multi = static_cast<ZeMultiTestPlugin&>(test.plugin());
    multi.m_side.SetOn(true);
    multi.m_mid.SetOn(true);
    // The handler is run by hand with the changed switch in its arguments. The switch named there
    // stays on and the other is cleared, so the latest choice wins.
    ZeParameterEventArgs args{&multi.m_mid};
    multi.m_mid.OnChange.ExecuteImmediately(args);
    EXPECT_TRUE(multi.m_mid.IsOn());
    EXPECT_FALSE(multi.m_side.IsOn());
    multi.m_side.SetOn(true);
    ZeParameterEventArgs sideArgs{&multi.m_side};
    multi.m_side.OnChange.ExecuteImmediately(sideArgs);
    EXPECT_FALSE(multi.m_mid.IsOn());
}

TEST(ZeAudioPluginMultiTest, BlocksDoNotAllocate)
{
    ZeTestHost test(new ZeMultiTestPlugin());
    auto& multi = static_cast<ZeMultiTestPlugin&>(test.plugin());
    // Values away from the defaults give the mix and the panorama work to do during the counted
    // blocks.
    multi.m_dryWet.SetValue(0.5);
    multi.m_panorama.SetValue(0.25);
    EXPECT_EQ(CountBlockAllocations(test, 256), 0);
    multi.m_metersAsParameters = true;
    EXPECT_EQ(CountBlockAllocations(test, 256), 0) << "meters too";
}

TEST(ZeAudioPluginMultiTest, TheGlobalsPanelParameterLeadsTheGlobalParameters)
{
    ZeTestHost test(new ZeMultiTestPlugin());
    auto& multi = static_cast<ZeMultiTestPlugin&>(test.plugin());
    EXPECT_EQ(multi.m_globals.GetKind(), 7);
    // The panel names the ids of the parameters after it, its own first.
    EXPECT_GE(multi.FindParameterByID(ZeString("Globals - Globals")), 0);
    EXPECT_EQ(multi.m_globals.GetName(false).ToUTF8(), "Globals");
    EXPECT_EQ(multi.m_globals.GetHelpText().ToUTF8(),
              "<name>Globals panel</name> contains global parameters such as output volume or panorama.");
}

TEST(ZeAudioPluginMultiTest, SwitchingAModuleOffFadesToItsInput)
{
    ZeTestHost test(new ZeMultiTestPlugin());
    auto& multi = static_cast<ZeMultiTestPlugin&>(test.plugin());
    multi.gain().gain.SetValue(kAudioPluginMultiTwiceDB);
    // With the other two modules off, the gain alone shapes the output, and the delay adds no
    // latency that would shift the fade.
    for (int32_t i = 1; i < 3; ++i)
        multi.SetModuleEnabled(i, false);
    EXPECT_NEAR(RunConstantBlocks(test, 2, 256, 0.5f, 0.25f).left, 1.0f, 1e-5);
    multi.SetModuleEnabled(0, false);
    // Exactly one block, so that the outputs still hold the fade when they are read; a second
    // would overwrite it.
    RunConstantBlocks(test, 1, 256, 0.5f, 0.25f);
    // Half-way through the 5 ms fade (sample 119 of 240), the output lies half-way.
    EXPECT_NEAR(test.outputs[0][119], 0.75f, 1e-5);
    EXPECT_NEAR(test.outputs[1][119], 0.375f, 1e-5);
    const ZeConstantBlockResult settled = RunConstantBlocks(test, 2, 256, 0.5f, 0.25f);
    EXPECT_NEAR(settled.left, 0.5f, 1e-6);
    EXPECT_TRUE(settled.flat);
}

// The host's output "Gain" is the output gain the automatic gain tools correct: it is found by its
// flag, a factor moves it by its decibels (a refused factor changes nothing), and a full random
// leaves it where it is.
TEST(ZeAudioPluginMultiTest, TheOutputGainTakesTheGainToolsFactorAndNoRandom)
{
    ZeTestHost test(new ZeMultiTestPlugin());
    auto& multi = static_cast<ZeMultiTestPlugin&>(test.plugin());
    ZeAudioPlugin& plugin = multi;
    ASSERT_TRUE(plugin.HasOutputGain());
    const int32_t index = ZePluginModulation(plugin).FindOutputGainParameter();
    ASSERT_GE(index, 0);
    EXPECT_EQ(plugin.GetRecord(index)->parameter, &multi.m_output);
    // A factor of zero or below has no value in decibels, so it is refused and the gain stays at
    // 0.
    EXPECT_FALSE(ZePluginModulation(plugin).ApplyOutputGain(0.0));
    EXPECT_FALSE(ZePluginModulation(plugin).ApplyOutputGain(-1.0));
    EXPECT_EQ(multi.m_output.GetValue(), 0.0);
    EXPECT_TRUE(ZePluginModulation(plugin).ApplyOutputGain(2.0));
    EXPECT_NEAR(multi.m_output.GetValue(), kAudioPluginMultiTwiceDB, 1e-9);
    // The range bounds the correction.
    EXPECT_TRUE(ZePluginModulation(plugin).ApplyOutputGain(1000.0));
    // A factor of 1000 is 60 dB, so the sum would be about 66; it stops at the upper limit of 24,
    // and the call still reports success.
    EXPECT_EQ(multi.m_output.GetValue(), 24.0);
    // A value other than the initial 0 would show a reset as well as a random change.
    multi.m_output.SetValue(-3.0);
    plugin.GenerateRandomSettings(1.0);
    EXPECT_EQ(multi.m_output.GetValue(), -3.0);
}
