// Tests of the editor layout record: the meters element, the meter sections and the panel flags.
#include "ZeTestPlugins.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZePluginSharedState.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
/// A plug-in with every meter section, a right panel and a multiparameter panel; it counts the
/// meters record's stores and keeps one value in it.
class MeterPlugin : public ZeGainTestPlugin
{
public:
    MeterPlugin()
    {
        // Sets the twelve low bits. With this mask the saves below can write all six section keys,
        // while the plain gain plug-in, which leaves the mask alone, writes none of them.
        m_meterKinds = 0xFFF;
        GetEditorOptions().hasRightPanel = true;
        GetEditorOptions().hasMultiParameterPanel = true;
    }
    // Runs for both directions: the context decides whether speed is written or read back, so the
    // counter rises on loads as well as saves.
    void StoreMeters(ZeStoreContext& context) override
    {
        ++meterStores;
        // The last argument is the default, so a speed of 0 adds no attribute, and a load without
        // the attribute gives 0.
        ZeValueParameter::StoreAttribute_Int(context, ZeString("Speed"), speed, 0);
    }
    int32_t meterStores = 0;
    int32_t speed = 0;
};

// Walks the element's own attribute list in stored order. Child elements are not visited, so the
// meters element and its Speed never show up here, and comparing the result with a vector checks
// the order of the keys as well as their presence.
std::vector<std::string> RecordKeys(const ZeXMLElement& element)
{
    std::vector<std::string> names;
    for (const ZeXMLAttribute* a = element.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        names.push_back(a->GetName().Text().ToUTF8());
    return names;
}
} // namespace

TEST(ZeEditorRecordTest, TheDefaultArrangementWritesOnlyTheMetersElement)
{
    MeterPlugin plugin;
    // Matches the record's default, which keeps MaxLFOBlockSize out of the expected keys. Without
    // this line the key would be written, as the fresh plug-in further down shows.
    plugin.GetSharedState().maxLFOBlockSize = 256;
    ZeXMLElement element(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    plugin.StoreEditorState(save);
    // A new instance starts with its toolbar collapsed (the global default), which the record keeps.
    EXPECT_EQ(RecordKeys(element), std::vector<std::string>{"PluginToolbarCollapsed"}) << "the rest at its default";
    ASSERT_NE(element.FindSubItem(ZeString("Meters2")), nullptr) << "the meters element is written always";
    EXPECT_EQ(plugin.meterStores, 1);
    // A record without the key is an open toolbar.
    ZeXMLElement none(ZeString("state"));
    // Flags without kSaving mean a load. The plug-in still holds a collapsed toolbar from the save
    // above, so the false expected below proves that a missing key resets the flag instead of
    // leaving it untouched.
    ZeStoreContext load{0, &none};
    plugin.StoreEditorState(load);
    EXPECT_FALSE(plugin.GetEditorRecord().pluginToolbarCollapsed);

    // The default shared state record starts at 32, which differs from the record's default.
    MeterPlugin fresh;
    ZeXMLElement first(ZeString("state"));
    ZeStoreContext saveFirst{ZeStoreContext::kSaving, &first};
    fresh.StoreEditorState(saveFirst);
    EXPECT_EQ(RecordKeys(first), (std::vector<std::string>{"PluginToolbarCollapsed", "MaxLFOBlockSize"}));
}

TEST(ZeEditorRecordTest, SectionsAndPanelsWriteWhatDiffersAndLoadTheirDefaults)
{
    MeterPlugin plugin;
    plugin.GetSharedState().maxLFOBlockSize = 256;
    // Flips the defaults instead of setting one value: {false, false, false, false, true, false}
    // becomes {true, true, true, true, false, true}, so all six sections differ and must be
    // written.
    for (bool& collapsed : plugin.GetEditorRecord().metersCollapsed)
        collapsed = !collapsed;
    plugin.GetEditorRecord().rightPanelCollapsed = true;
    // This flag defaults to true, unlike the two around it, so false is the value that gets
    // written.
    plugin.GetEditorRecord().multiParametersCollapsed = false;
    plugin.GetEditorRecord().multiParamLFOPanelCollapsed = true;
    plugin.speed = 3;
    ZeXMLElement element(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    plugin.StoreEditorState(save);
    EXPECT_EQ(RecordKeys(element),
              (std::vector<std::string>{"MetersCollapsedIO", "MetersCollapsedStereo", "MetersCollapsedLoudness",
                                        "MetersCollapsedPLR", "MetersCollapsedCrest", "MetersCollapsedGain",
                                        "CollapsedRightPanel", "MultiParametersCollapsed", "PluginToolbarCollapsed",
                                        "CollapsedMultiParamLFOPanel"}));
    // GetAttribute takes no name and reads the attribute this lookup has just found, so the two
    // calls must stay together and in this order.
    ASSERT_TRUE(element.HasAttribute(ZeHashedString(ZeString("MetersCollapsedCrest"))));
    EXPECT_FALSE(element.GetAttribute().ToBool()) << "only an expanded crest section is written";

    // An empty record loads the defaults: the crest section collapsed, the others open.
    MeterPlugin empty;
    empty.GetEditorOptions().rightPanelCollapsedByDefault = true;
    ZeXMLElement none(ZeString("state"));
    ZeStoreContext load{0, &none};
    empty.StoreEditorState(load);
    EXPECT_EQ(std::vector<bool>(empty.GetEditorRecord().metersCollapsed, empty.GetEditorRecord().metersCollapsed + 6),
              (std::vector<bool>{false, false, false, false, true, false}));
    EXPECT_TRUE(empty.GetEditorRecord().rightPanelCollapsed) << "the editor's option is the default";
    EXPECT_TRUE(empty.GetEditorRecord().multiParametersCollapsed);

    // A preset (restricted tree) loads the meters and their sections, never the panels.
    MeterPlugin preset;
    // Reuses the full record saved above. It holds the opposite of each panel value expected
    // below, so a panel key that was loaded by mistake would fail the test.
    element.SetFlags(ZeXMLElement::kRootFlag);
    ZeStoreContext loadPreset{0, &element};
    preset.StoreEditorState(loadPreset);
    EXPECT_EQ(preset.speed, 3);
    EXPECT_TRUE(preset.GetEditorRecord().metersCollapsed[0]);
    // Index 4 is the crest section. Its default is collapsed, so false can only have come from the
    // record.
    EXPECT_FALSE(preset.GetEditorRecord().metersCollapsed[4]);
    EXPECT_FALSE(preset.GetEditorRecord().rightPanelCollapsed);
    EXPECT_TRUE(preset.GetEditorRecord().multiParametersCollapsed);
    EXPECT_FALSE(preset.GetEditorRecord().multiParamLFOPanelCollapsed);
}

TEST(ZeEditorRecordTest, AbsentSectionsAndPanelsStayOutOfTheRecord)
{
    ZeGainTestPlugin plugin;
    plugin.GetSharedState().maxLFOBlockSize = 256;
    for (bool& collapsed : plugin.GetEditorRecord().metersCollapsed)
        collapsed = !collapsed;
    // Neither panel is enabled in this plug-in's options, so these non-default values must not
    // reach the record.
    plugin.GetEditorRecord().rightPanelCollapsed = true;
    plugin.GetEditorRecord().multiParametersCollapsed = false;
    ZeXMLElement element(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    plugin.StoreEditorState(save);
    EXPECT_EQ(RecordKeys(element), std::vector<std::string>{"PluginToolbarCollapsed"})
        << "no meters and no such panels";

    plugin.SetLightweightPlugin(true);
    // A new element is needed, since a Meters2 child left by the previous save would hide the
    // result of this one.
    ZeXMLElement light(ZeString("state"));
    ZeStoreContext saveLight{ZeStoreContext::kSaving, &light};
    plugin.StoreEditorState(saveLight);
    EXPECT_EQ(light.FindSubItem(ZeString("Meters2")), nullptr) << "a lightweight plug-in keeps no meters";
}

TEST(ZeEditorRecordTest, ProcessingOptionsTakePartOnlyWhereThePluginOffersThem)
{
    struct Case
    {
        // The rows below fill these by position, so the order of the fields matters.
        bool sinc, parallel, keepsPhase, hidesPhase;
        std::vector<std::string> written;
    };
    // The last row lists Parallelization before Sinc because keys are compared in the order they
    // are written, not in the order of the flags.
    const Case cases[] = {
        {false, false, false, false, {}},
        {true, false, false, false, {"Sinc"}},
        {false, true, false, false, {"Parallelization"}},
        {false, false, true, false, {"SynchronizePhase"}},
        {false, false, true, true, {}},
        {true, true, true, false, {"Parallelization", "Sinc", "SynchronizePhase"}},
    };
    for (const Case& c : cases)
    {
        ZeGainTestPlugin plugin;
        // A lightweight plug-in also leaves out PluginToolbarCollapsed, which is why the rows can
        // expect an empty list.
        plugin.SetLightweightPlugin(true);
        plugin.GetSharedState().maxLFOBlockSize = 256;
        plugin.SetOffersSinc(c.sinc);
        plugin.SetOffersParallelization(c.parallel);
        plugin.SetKeepsPhaseSynchronised(c.keepsPhase);
        plugin.GetEditorOptions().hidePhaseSynchronisation = c.hidesPhase;
        // All three options are switched on in each case, so a missing key can only mean that the
        // option took no part.
        plugin.GetSharedState().sinc = true;
        plugin.GetPluginSettings().parallelization = true;
        plugin.GetSharedState().synchronizePhase = true;
        ZeXMLElement element(ZeString("state"));
        ZeStoreContext save{ZeStoreContext::kSaving, &element};
        plugin.StoreEditorState(save);
        // The flags print as digits, so a failure labelled 0011 points to the row with a kept but
        // hidden phase.
        EXPECT_EQ(RecordKeys(element), c.written) << c.sinc << c.parallel << c.keepsPhase << c.hidesPhase;

        // Loading the record back sets only the options that took part.
        plugin.GetSharedState().sinc = false;
        plugin.GetPluginSettings().parallelization = false;
        plugin.GetSharedState().synchronizePhase = false;
        ZeStoreContext load{0, &element};
        plugin.StoreEditorState(load);
        EXPECT_EQ(plugin.GetSharedState().sinc, c.sinc);
        EXPECT_EQ(plugin.GetPluginSettings().parallelization, c.parallel);
        // For the row 0011 this gives true && !true, so the option keeps the false set before the
        // load.
        EXPECT_EQ(plugin.GetSharedState().synchronizePhase, c.keepsPhase && !c.hidesPhase);
    }
}
