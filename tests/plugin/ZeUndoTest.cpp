// Tests of the plug-in's undo history: steps merged by time, snapshots, undo and redo.
#include "ZeTestPlugins.h"
#include "controls/ZeButton.h"
#include "gui/ZeLayout.h"
#include "plugin/core/ZeUndoHistory.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
uint32_t g_undoNow = 1000;
uint32_t UndoClock()
{
    return g_undoNow;
}

struct UndoFixture : ::testing::Test
{
    UndoFixture()
        : host(new ZeGainTestPlugin(3))
        , plugin(static_cast<ZeGainTestPlugin&>(host.plugin()))
    {
        g_undoNow = 1000;
        ZeAudioPluginBase::SetMillisecondClock(&UndoClock);
        gain = plugin.FindParameterObject(&plugin.gain);
        mix = plugin.FindParameterObject(&plugin.sideChainMix);
    }
    ~UndoFixture() override { ZeAudioPluginBase::SetMillisecondClock(nullptr); }

    /// A change made by the user: the control sets the value, then the host list reports it.
    void Change(int32_t index, double position, uint32_t at)
    {
        g_undoNow = at;
        plugin.GetRecord(index)->parameter->SetNormalizedValue(position);
        plugin.ChangeParameter(index, position);
    }
    double Position(int32_t index) { return plugin.GetRecord(index)->parameter->GetNormalisedValue(); }
    int32_t Count() { return plugin.GetUndoHistory().GetCount(); }

    ZeTestHost host;
    ZeGainTestPlugin& plugin;
    int32_t gain = -1;
    int32_t mix = -1;
};
} // namespace

TEST_F(UndoFixture, ChangesMergeByTime)
{
    const double start = Position(gain);
    Change(gain, 0.6, 1000);
    Change(gain, 0.7, 1150);
    Change(gain, 0.8, 2900);
    ASSERT_EQ(Count(), 1) << "one knob moving with pauses under 2 s stays in its step";
    EXPECT_EQ(plugin.GetUndoHistory().GetEntry(0)->values.size(), 1u);
    EXPECT_DOUBLE_EQ(plugin.GetUndoHistory().GetEntry(0)->values[0].value, start);
    Change(gain, 0.9, 5000);
    EXPECT_EQ(Count(), 2) << "a change after more than 2 s starts a new step";

    Change(mix, 0.3, 5100);
    EXPECT_EQ(Count(), 2) << "another parameter within 200 ms joins the step";
    Change(plugin.FindParameterObject(plugin.extras[0]), 0.3, 5400);
    EXPECT_EQ(Count(), 3) << "another parameter after 300 ms starts a step";
}

TEST_F(UndoFixture, UndoAndRedoRestoreValuesAndANewChangeDropsTheRedo)
{
    EXPECT_FALSE(plugin.CanUndo());
    plugin.Undo();
    EXPECT_EQ(Count(), 0) << "nothing stored: no effect";
    const double start = Position(gain);
    Change(gain, 0.75, 1000);
    EXPECT_TRUE(plugin.CanUndo());
    plugin.Undo();
    EXPECT_DOUBLE_EQ(Position(gain), start);
    EXPECT_TRUE(plugin.CanRedo());
    plugin.Redo();
    EXPECT_DOUBLE_EQ(Position(gain), 0.75);
    EXPECT_FALSE(plugin.CanRedo());
    plugin.Undo();
    plugin.Undo();
    EXPECT_DOUBLE_EQ(Position(gain), start);
    EXPECT_TRUE(plugin.CanRedo());
    Change(mix, 0.5, 9000);
    EXPECT_FALSE(plugin.CanRedo()) << "a new change discards the redo entry";
    // Changes made while an entry is applied are not stored again.
    const int32_t entries = Count();
    plugin.Undo();
    EXPECT_DOUBLE_EQ(Position(mix), 0.0);
    EXPECT_LE(Count(), entries + 1);
}

TEST_F(UndoFixture, HistoryKeepsThirtyTwoEntries)
{
    for (int32_t i = 0; i < 40; ++i)
        Change(gain, (i % 2) != 0 ? 0.25 : 0.75, 1000 + 5000 * static_cast<uint32_t>(i));
    EXPECT_EQ(Count(), 32);
}

TEST_F(UndoFixture, EqualSnapshotsAreStoredOnceUnlessForced)
{
    plugin.UndoStoreSettings(false);
    plugin.UndoStoreSettings(false);
    EXPECT_EQ(Count(), 1);
    plugin.UndoStoreSettings(true);
    EXPECT_EQ(Count(), 2);
    plugin.gain.SetValue(6.0);
    plugin.UndoStoreSettings(false);
    EXPECT_EQ(Count(), 3);
    // Undo of a snapshot loads the state before it as a partial tree.
    plugin.gain.SetValue(-6.0);
    plugin.Undo();
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 6.0);
    plugin.Redo();
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), -6.0);
}

TEST(ZeUndoTest, HostedSubPluginStoresNothing)
{
    ZeTestHost host(new ZeGainTestPlugin());
    ZeGainTestPlugin child;
    ZeAudioPlugin::InitializeSubPlugin(host.plugin(), child, false);
    child.UndoStoreSettings(true);
    child.UndoStore(0, 0.5);
    EXPECT_EQ(child.GetUndoHistory().GetCount(), 0);
    EXPECT_GT(child.m_undoSuspension.load(), 0);
}

TEST_F(UndoFixture, ButtonsFollowTheHistoryAndRunUndoAndRedo)
{
    guitest::HeadlessScope scope;
    ZeControl bar(&scope.root, ZeString("TopBar"));
    new ZeSideLayout(&bar, 0);
    ZeButton* undo = plugin.CreateUndoButton(&bar);
    ZeButton* redo = plugin.CreateRedoButton(&bar);
    EXPECT_FALSE(undo->flags.enabled) << "nothing stored";
    EXPECT_FALSE(redo->flags.enabled);
    EXPECT_TRUE(undo->HasHelp(true));

    const double start = Position(gain);
    Change(gain, 0.75, 1000);
    EXPECT_TRUE(undo->flags.enabled);
    ZeControlEventArgs click{0, undo, {}};
    undo->clickEvent.ExecuteImmediately(click);
    EXPECT_DOUBLE_EQ(Position(gain), start);
    EXPECT_TRUE(redo->flags.enabled);
    click.control = redo;
    redo->clickEvent.ExecuteImmediately(click);
    EXPECT_DOUBLE_EQ(Position(gain), 0.75);
    EXPECT_FALSE(redo->flags.enabled);
    plugin.ForgetUndoButtons();
}
