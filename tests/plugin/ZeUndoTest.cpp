// Tests of the plug-in's undo history: steps merged by time, snapshots, undo and redo.
#include "ZeTestPlugins.h"
#include "controls/ZeButton.h"
#include "gui/layouts/ZeLayout.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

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

TEST(ZeUndoTest, SnapshotsAreEqualExactlyWhenTheirWholeTreesAre)
{
    // Two unforced snapshots around one change: the second is dropped only when the whole stored
    // states compare equal (values within the tree comparison's tolerance included).
    struct Case
    {
        const char* name;
        std::function<void(ZeGainTestPlugin&)> change;
        int32_t entries;
    };
    const Case cases[] = {
        {"nothing", [](ZeGainTestPlugin&) {}, 1},
        {"a stored value", [](ZeGainTestPlugin& p) { p.gain.SetValue(3.0); }, 2},
        {"a value back at its default", [](ZeGainTestPlugin& p) { p.extras[1]->SetValue(0.0); }, 2},
        {"a value off its default", [](ZeGainTestPlugin& p) { p.sideChainMix.SetValue(0.5); }, 2},
        {"a difference under the tolerance", [](ZeGainTestPlugin& p) { p.gain.SetValue(2.0 + 1e-12); }, 1},
        {"two values trading places with their defaults",
         [](ZeGainTestPlugin& p)
         {
             p.extras[1]->SetValue(0.0);
             p.extras[2]->SetValue(0.25);
         },
         2},
        {"a global option", [](ZeGainTestPlugin& p) { p.GetPluginSettings().sleepOnSilence = false; }, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeGainTestPlugin(3));
        auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
        plugin.gain.SetValue(2.0);
        plugin.extras[1]->SetValue(0.25);
        plugin.UndoStoreSettings(false);
        ASSERT_EQ(plugin.GetUndoHistory().GetCount(), 1);
        c.change(plugin);
        plugin.UndoStoreSettings(false);
        EXPECT_EQ(plugin.GetUndoHistory().GetCount(), c.entries);
    }
}

TEST_F(UndoFixture, ASnapshotHoldsTheWholeStoredStateAndUndoRestoresIt)
{
    plugin.gain.SetValue(2.5);
    plugin.extras[1]->SetValue(0.25);
    plugin.UndoStoreSettings(false);
    EXPECT_TRUE(FirstSnapshotIsAPlainSave(plugin));

    // Another state, then undo and redo between the two, every value exactly.
    const std::vector<double> first = {2.5, 0.0, 0.0, 0.25, 0.0};
    plugin.gain.SetValue(-3.0);
    plugin.sideChainMix.SetValue(0.7);
    plugin.extras[1]->SetValue(0.0);
    plugin.extras[2]->SetValue(0.125);
    const std::vector<double> second = {-3.0, 0.7, 0.0, 0.0, 0.125};
    auto values = [&]
    {
        std::vector<double> v = {plugin.gain.GetValue(), plugin.sideChainMix.GetValue()};
        for (ZeDoubleParameter* extra : plugin.extras)
            v.push_back(extra->GetValue());
        return v;
    };
    plugin.Undo();
    EXPECT_EQ(values(), first);
    plugin.Redo();
    EXPECT_EQ(values(), second);
}

TEST_F(UndoFixture, LoadsOfTheSameStateStoreOneSnapshotOfEachStateBefore)
{
    ZeXMLElement tree(plugin.GetSettingsRootName());
    plugin.gain.SetValue(1.5);
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    plugin.StoreSettingsSnapshot(save);
    plugin.gain.SetValue(-1.5);
    const int32_t entries = Count();
    const int32_t expected[] = {entries + 1, entries + 2, entries + 2, entries + 2};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ZeStoreContext load{0, &tree};
        plugin.StoreSettingsSnapshot(load);
        EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 1.5);
        EXPECT_EQ(Count(), expected[i]) << "the state before the first load, then the loaded state once";
    }
}

namespace
{
/// A plug-in whose parameters' stored names meet: two ids made the same by blanks ("A B", "AB")
/// and an empty one (stored as "#", the name of the naming mark).
class ZeMeetingNamesPlugin : public ZeAudioPlugin
{
public:
    ZeMeetingNamesPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        const char* names[3] = {"A B", "AB", " "};
        for (int32_t i = 0; i < 3; ++i)
        {
            parameters[i].SetupRange(this, ZeString::FromLatin1(names[i]), ZeString(), ZeString(), 0.0, 1.0, 0.0);
            parameters[i].SetValue(0.25 * (i + 1));
        }
    }
    ~ZeMeetingNamesPlugin() override { ClearParameters(); }

    ZeDoubleParameter parameters[3] = {ZeDoubleParameter(ZeDoubleLaw::Percent), ZeDoubleParameter(ZeDoubleLaw::Percent),
                                       ZeDoubleParameter(ZeDoubleLaw::Percent)};
};
} // namespace

TEST(ZeUndoTest, ASnapshotOfMeetingNamesIsTheTreeAPlainSaveMakes)
{
    ZeTestHost host(new ZeMeetingNamesPlugin());
    auto& plugin = static_cast<ZeMeetingNamesPlugin&>(host.plugin());
    plugin.UndoStoreSettings(false);
    ASSERT_EQ(plugin.GetUndoHistory().GetCount(), 1);
    EXPECT_TRUE(FirstSnapshotIsAPlainSave(plugin));
    plugin.UndoStoreSettings(false);
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), 1);
    plugin.parameters[0].SetValue(0.5);
    plugin.UndoStoreSettings(false);
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), 1) << "a plain save writes the later value of the name only";
    plugin.parameters[1].SetValue(0.125);
    plugin.UndoStoreSettings(false);
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), 2) << "the value that a plain save writes changed";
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
    ZeButton* undo = ZeAudioPluginEditor::Of(plugin).CreateUndoButton(&bar);
    ZeButton* redo = ZeAudioPluginEditor::Of(plugin).CreateRedoButton(&bar);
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
    ZeAudioPluginEditor::Of(plugin).ForgetUndoButtons();
}

namespace
{
/// True when the whole tree of the plug-in's last undo snapshot is the tree a plain save makes now.
bool LastSnapshotIsAPlainSave(ZeAudioPlugin& plugin)
{
    return SnapshotIsAPlainSave(plugin, plugin.GetUndoHistory().GetCount() - 1);
}

/// A plug-in of 500 extra parameters, each away from its default.
ZeGainTestPlugin* WideGainPlugin()
{
    auto* plugin = new ZeGainTestPlugin(500);
    for (size_t i = 0; i < plugin->extras.size(); ++i)
        plugin->extras[i]->SetValue(0.25 + 0.001 * static_cast<double>(i));
    return plugin;
}

/// A wide plug-in whose state is the first entry of its undo history.
struct WideSnapshot
{
    WideSnapshot()
        : host(WideGainPlugin())
        , plugin(static_cast<ZeGainTestPlugin&>(host.plugin()))
    {
        plugin.UndoStoreSettings(false);
    }
    ZeTestHost host;
    ZeGainTestPlugin& plugin;
};
} // namespace

TEST(ZeUndoTest, OneValueAmongFiveHundredDecidesTheStep)
{
    struct Case
    {
        const char* name;
        int32_t index; // -1: nothing changes
        double value;
        int32_t entries;
    };
    const Case cases[] = {
        {"nothing", -1, 0.0, 1},
        {"the first", 0, 0.75, 2},
        {"one in the middle", 250, 0.75, 2},
        {"the last", 499, 0.75, 2},
        {"the last under the tolerance", 499, 0.25 + 0.499 + 1e-12, 1},
        {"the last just over the tolerance", 499, 0.25 + 0.499 + 1e-9, 2},
        {"one back at its default (no longer written)", 250, 0.0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WideSnapshot wide;
        ZeGainTestPlugin& plugin = wide.plugin;
        ASSERT_EQ(plugin.GetUndoHistory().GetCount(), 1);
        const double before = c.index >= 0 ? plugin.extras[static_cast<size_t>(c.index)]->GetValue() : 0.0;
        if (c.index >= 0)
            plugin.extras[static_cast<size_t>(c.index)]->SetValue(c.value);
        plugin.UndoStoreSettings(false);
        EXPECT_EQ(plugin.GetUndoHistory().GetCount(), c.entries);
        EXPECT_TRUE(LastSnapshotIsAPlainSave(plugin));
        if (c.entries == 2)
        {
            // Back past the second snapshot (the first undo loads the state it holds): the value
            // before returns, and only that one moves.
            plugin.Undo();
            plugin.Undo();
            EXPECT_DOUBLE_EQ(plugin.extras[static_cast<size_t>(c.index)]->GetValue(), before);
            EXPECT_DOUBLE_EQ(plugin.extras[100]->GetValue(), c.index == 100 ? before : 0.25 + 0.1);
        }
    }
}

TEST(ZeUndoTest, RenamedParametersMakeANewStep)
{
    // The second snapshot is of the same values under the names given here: the kept names are
    // shared only while they are the same texts, and the step is new exactly when the whole trees
    // of the two states differ.
    struct Case
    {
        const char* name;
        const char16_t* id; // the new id of extra 7 (a 0 unit ends it)
        bool sameTree;
    };
    const Case cases[] = {
        {"the same name again", u"8\u0103", true},
        {"another name", u"8b", false},
        {"a name past the 8-bit range", u"8\u0101", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(WideGainPlugin());
        auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
        plugin.extras[7]->SetId(ZeString::FromUTF16(u"8\u0103"));
        plugin.UndoStoreSettings(false);
        ASSERT_EQ(plugin.GetUndoHistory().GetCount(), 1);
        ZeXMLElement before(ZeString("Undo"));
        ZeStoreContext saveBefore{ZeStoreContext::kSaving, &before};
        plugin.Store(saveBefore);

        plugin.extras[7]->SetId(ZeString::FromUTF16(c.id));
        ZeXMLElement after(ZeString("Undo"));
        ZeStoreContext saveAfter{ZeStoreContext::kSaving, &after};
        plugin.Store(saveAfter);
        ASSERT_EQ(before.Compare(after) == 0, c.sameTree);
        plugin.UndoStoreSettings(false);
        EXPECT_EQ(plugin.GetUndoHistory().GetCount(), c.sameTree ? 1 : 2);
        EXPECT_TRUE(LastSnapshotIsAPlainSave(plugin));
    }
}

TEST(ZeUndoTest, ARebuiltListIsComparedByItsNames)
{
    // Every parameter gets its name anew and the host list is built again, with the same values:
    // the kept names of the snapshot before stand only for the same texts.
    struct Case
    {
        const char* name;
        const char* prefix; // of the new names, "" for the names they had
        int32_t entries;
    };
    const Case cases[] = {
        {"the same names", "", 1},
        {"other names", "n", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WideSnapshot wide;
        ZeGainTestPlugin& plugin = wide.plugin;
        ASSERT_EQ(plugin.GetUndoHistory().GetCount(), 1);
        plugin.ClearParameters();
        for (size_t i = 0; i < plugin.extras.size(); ++i)
        {
            ZeString id = ZeString::FromLatin1(c.prefix);
            id.Append(ZeString::FromInteger(static_cast<int64_t>(i + 1)));
            plugin.extras[i]->SetId(id);
        }
        plugin.InitializeParameters(true);
        plugin.UndoStoreSettings(false);
        EXPECT_EQ(plugin.GetUndoHistory().GetCount(), c.entries);
        EXPECT_TRUE(LastSnapshotIsAPlainSave(plugin));
    }
}
