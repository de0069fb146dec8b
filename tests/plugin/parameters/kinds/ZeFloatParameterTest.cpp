// Tests of the single-precision floating parameter.
#include "plugin/parameters/kinds/ZeFloatParameter.h"

#include "io/xml/ZeXMLElement.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>

// Exercises a float parameter alone, over a caller's variables and inside a plug-in, checking it
// after saves, loads, snapshots and undo. One Store call works both ways: a context with kSaving
// writes the value into the XML element, one without it reads the value back. Where a plug-in
// lives beside its parameters, ClearParameters comes last, while those parameters still exist.
TEST(ZeFloatParameterTest, StoredInDoublePrecisionAndClamped)
{
    ZeValueParameter_Float level;
    // The bounds go in as 1 then 0, and the range must still come out as 0 to 1.
    level.SetupRange_Float(nullptr, ZeString("Level 1"), ZeString("L1"), ZeString(), 1.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(level.GetMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(level.GetMaximum(), 1.0f);
    EXPECT_FLOAT_EQ(level.GetValue(), 0.5f);

    ZeXMLElement tree(ZeString("shape"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    level.Store(save, false);
    EXPECT_EQ(tree.GetAttributeCount(), 0) << "the default writes nothing";
    level.SetValue(0.25f);
    level.Store(save, false);
    ASSERT_TRUE(tree.HasAttribute(ZeHashedString(ZeString("#L1"))));
    // GetAttribute takes no key; it returns what the HasAttribute call just before it found, so no
    // other key may be looked up in between.
    EXPECT_EQ(tree.GetAttribute().ToDouble(), 0.25);

    tree.SetAttribute(ZeHashedString(ZeString("#L1")), ZeVariant(7.0));
    ZeStoreContext load{0x02, &tree};
    level.Store(load, false);
    EXPECT_FLOAT_EQ(level.GetValue(), 1.0f) << "clamped to the maximum";
    EXPECT_FLOAT_EQ(level.GetProcessingValue(), 1.0f);
    tree.RemoveAttribute(ZeHashedString(ZeString("#L1")));
    level.Store(load, false);
    EXPECT_FLOAT_EQ(level.GetValue(), 0.5f) << "a missing attribute loads the default";
}

TEST(ZeFloatParameterTest, HiddenOverOutsideVariables)
{
    ZeGainTestPlugin plugin;
    plugin.SetMinimumOrderValue(90000);
    float magnitude = 0.0f;
    float working = 0.0f;
    ZeValueParameter_Float harmonic;
    harmonic.SetupHidden_Float(&plugin, ZeString("Level 3"), &magnitude, &working, {}, nullptr, true, 78);
    EXPECT_FALSE(harmonic.HasFlag(ZeParameterFlag::Stored));
    EXPECT_EQ(harmonic.GetOrderValue(), 90000);
    EXPECT_TRUE(harmonic.SetNormalizedValue(0.75));
    EXPECT_FLOAT_EQ(magnitude, 0.75f);
    // Setting the value reaches magnitude at once, whereas working is checked only after Snapshot
    // has brought the value over.
    harmonic.Snapshot();
    EXPECT_FLOAT_EQ(working, 0.75f);
    harmonic.ApplyNormalizedValue(0.5);
    EXPECT_FLOAT_EQ(magnitude, 0.5f);
    plugin.ClearParameters();
}

TEST(ZeFloatParameterTest, ItsPlugInsWholeStateAndUndoSnapshotsHoldIt)
{
    ZeTestHost host(new ZeGainTestPlugin(2));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    ZeValueParameter_Float level;
    level.SetupRange_Float(&plugin, ZeString("Level 1"), ZeString("L1"), ZeString(), 0.0f, 1.0f, 0.5f);
    plugin.InitializeParameters(true);
    level.SetValue(0.25f);
    plugin.extras[1]->SetValue(0.75);

    plugin.UndoStoreSettings(false);
    ASSERT_EQ(plugin.GetUndoHistory().GetCount(), 1);
    EXPECT_TRUE(FirstSnapshotIsAPlainSave(plugin));

    ZeXMLElement tree(plugin.GetSettingsRootName());
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    plugin.StoreSettingsSnapshot(save);
    // The values are moved off the saved ones before loading, so a load that did nothing would be
    // caught.
    level.SetValue(0.125f);
    plugin.extras[1]->SetValue(0.0);
    ZeStoreContext load{0, &tree};
    plugin.StoreSettingsSnapshot(load);
    EXPECT_FLOAT_EQ(level.GetValue(), 0.25f);
    EXPECT_DOUBLE_EQ(plugin.extras[1]->GetValue(), 0.75);

    // The snapshot taken before that load holds the changed values; undo returns to them.
    level.SetValue(1.0f);
    // The 1.0 was set directly and has no snapshot, so undo goes to 0.125, not to 0.25 or 1.0.
    plugin.Undo();
    EXPECT_FLOAT_EQ(level.GetValue(), 0.125f);
    EXPECT_DOUBLE_EQ(plugin.extras[1]->GetValue(), 0.0);
    plugin.ClearParameters();
}
