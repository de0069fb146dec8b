// Tests of parameter links: the range modes, targets, learning, the stored form and the link list
// of a link owner.
#include "modulation/ZeParameterLink.h"

#include "core/ZeException.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeValueText.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeStoreContextLists.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeLinkParameter.h"
#include "modulation/ZeMappingHandOver.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeLockHeldElsewhere.h"
#include "tests/support/ZeTestSupport.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// Exercises parameter links from the bare range arithmetic up to whole plug-in states. A link
// takes a modulation position, maps it through its range mode and sets a target parameter, and its
// owner is a modulator, a multiparameter or the parameter lock. The same store call saves or loads
// depending on the context's mode, so many tests save, change the tree and load it again. Others
// cover the link parameters that forward to a link's range, and the passing of mapping records
// between threads. Change notifications are posted, so tests run the event queue before they count
// them.
TEST(ZeParameterLinkTest, RangeModesMapThePositionAsTheirTableSays)
{
    // In mode 0 the swing is cut to the distance to the nearer end: base 0.9 leaves 0.1, so a = 1
    // gives 1.0 and a = -1 gives 0.8. Mode 1 moves the centre instead: range 0.5 has half width
    // 0.25, so base 0.1 becomes 0.25. Modes 2 and 3 add or subtract range * (a + 1) / 2, and 0.3 -
    // 0.5 is held at 0. Mode 4 runs from base to end, so its middle is 0.2 + 0.5 * 0.4 = 0.4.
    struct Case
    {
        const char* name;
        double a, base, end, range;
        int32_t mode, invert;
        double expected;
    } cases[] = {
        {"up and down reaches the top", 1.0, 0.9, 1.0, 0.5, 0, 0, 1.0},
        {"up and down below", -1.0, 0.9, 1.0, 0.5, 0, 0, 0.8},
        {"up and down at rest", 0.0, 0.4, 1.0, 0.5, 0, 0, 0.4},
        {"full range pulls the centre in", 0.0, 0.1, 1.0, 0.5, 1, 0, 0.25},
        {"full range swing", 1.0, 0.1, 1.0, 0.5, 1, 0, 0.5},
        {"full range over 1 centres on h", 0.0, 0.5, 1.0, 1.5, 1, 0, 0.75},
        {"up only at -1 gives the base", -1.0, 0.3, 1.0, 0.5, 2, 0, 0.3},
        {"up only at 1", 1.0, 0.3, 1.0, 0.5, 2, 0, 0.8},
        {"down only at 1", 1.0, 0.3, 1.0, 0.5, 3, 0, 0.0},
        {"down only at -1", -1.0, 0.3, 1.0, 0.5, 3, 0, 0.3},
        {"interval middle", 0.0, 0.2, 0.6, 1.0, 4, 0, 0.4},
        {"interval end", 1.0, 0.2, 0.6, 1.0, 4, 0, 0.6},
        {"invert at 1 is a = -1", 1.0, 0.9, 1.0, 0.5, 0, 1, 0.8},
        {"unknown mode gives the base", 0.7, 0.35, 1.0, 0.5, 7, 0, 0.35},
        {"unknown mode clamps", 0.7, 1.5, 1.0, 0.5, 7, 0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ApplyRangeMode(c.a, c.base, c.end, c.range, c.mode, c.invert), c.expected, 1e-12);
    }
    // The names are indexed by the mode number, so their order has to match the modes in the table
    // above.
    EXPECT_STREQ(kRangeModeNames[0], "Up and down");
    EXPECT_STREQ(kRangeModeNames[4], "Interval");
}

namespace
{
// Looks the gain up by its object, so the tests do not depend on its place in the parameter list.
int32_t GainIndex(ZeGainTestPlugin& plugin)
{
    return plugin.FindParameterObject(&plugin.gain);
}
} // namespace

TEST(ZeParameterLinkTest, TargetsResolveByNameAndAnEmptyNameDisables)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    const int32_t gain = GainIndex(*plugin);
    // The index is checked once here; the other tests use the same helper's result directly.
    ASSERT_GE(gain, 0);
    ZeParameterLink link(plugin);
    EXPECT_EQ(link.m_rangeMode, 4) << "a new link is an interval";
    EXPECT_DOUBLE_EQ(link.m_value.GetValue(), 0.0);
    link.SetTarget(gain);
    EXPECT_EQ(link.GetTargetName(), plugin->GetParameterID(gain));
    // Choosing a target by index also records the target's present position, the value the link
    // can later go back to.
    EXPECT_DOUBLE_EQ(link.m_valueBackup, plugin->gain.GetNormalisedValue());
    link.SetTarget(100000);
    EXPECT_DOUBLE_EQ(link.m_valueBackup, 0.0) << "an index outside the list backs up 0";
    // Setting the name alone is followed by ResolveTarget, which has to replace the invalid index
    // left by the call before.
    link.SetTargetName(plugin->GetParameterID(gain));
    EXPECT_TRUE(link.ResolveTarget());
    EXPECT_EQ(link.GetTargetIndex(), gain);
    link.SetTargetName(ZeString());
    EXPECT_FALSE(link.ResolveTarget());
    EXPECT_FALSE(link.m_enabled);
    // An empty name leaves index 0, which is also a possible real index, so the cleared enabled
    // flag is what tells the two apart.
    EXPECT_EQ(link.GetTargetIndex(), 0);
}

TEST(ZeParameterLinkTest, AnInvalidIndexComputesButNeverSets)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    ZeParameterLink link(plugin);
    link.SetTarget(100000);
    const double before = plugin->gain.GetNormalisedValue();
    // The link is passed as its own range source. A new link is an interval from 0 to 1, so the
    // top position 1.0 maps to 1.0 although there is no target.
    EXPECT_NEAR(link.MapBipolar(1.0, link), 1.0, 1e-12);
    // Nothing is set and nothing is thrown. The gain is compared with its earlier value to show
    // that the bad index did not reach some other parameter.
    link.ApplyTo(0.3);
    EXPECT_DOUBLE_EQ(plugin->gain.GetNormalisedValue(), before);
}

TEST(ZeParameterLinkTest, LearningWidensTheIntervalFromTheSecondValue)
{
    // Learning works on the link's own range values, so no plug-in is needed here.
    ZeParameterLink link(nullptr);
    link.m_enabled = false;
    // The first learned value switches the link on and becomes the starting minimum; one value
    // alone does not make an interval yet.
    link.LearnValue(0.4);
    EXPECT_TRUE(link.m_enabled);
    EXPECT_DOUBLE_EQ(link.m_learnedMinimum, 0.4);
    EXPECT_DOUBLE_EQ(link.m_value.GetValue(), 0.0) << "the first value changes nothing else";
    link.LearnValue(0.7);
    // The values 0.4, 0.7 and 0.2 widen the interval to 0.2 at the bottom and 0.7 at the top, so
    // the range becomes 0.5. The order in which they arrive does not matter.
    link.LearnValue(0.2);
    EXPECT_DOUBLE_EQ(link.m_value.GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(link.m_maxValue.GetValue(), 0.7);
    EXPECT_NEAR(link.m_range.GetValue(), 0.5, 1e-12);
    EXPECT_EQ(link.m_rangeMode, 4);
    EXPECT_TRUE(link.HasUsableRange());
    link.ResetLearnedRange();
    // -1 lies outside the 0 to 1 positions and marks that nothing has been learned, so the next
    // value starts a new interval.
    EXPECT_DOUBLE_EQ(link.m_learnedMinimum, -1.0);
}

TEST(ZeParameterLinkTest, StoredFormRoundTripsAndWritesOnlyWhatDiffers)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    const int32_t gain = GainIndex(*plugin);
    ZeParameterLink link(plugin);
    link.SetTarget(gain);
    link.m_value.SetValue(0.25);
    link.m_rangeMode = 1;
    link.m_invert = true;
    link.m_expression.SetEnabled(true);
    link.m_expression.SetExpression(ZeString("x*x"));
    link.SetName(ZeString("Depth"));
    ZeXMLElement element(ZeString("Parameter"));
    // The kSaving flag makes Store write into the element; a context with 0 makes the same method
    // read from it.
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    link.Store(save);
    // The link is enabled and its maximum is still 1, both as in a new link, so neither is
    // written. The loaded link below gets them back from its own defaults.
    EXPECT_FALSE(element.HasAttribute(ZeHashedString("ParameterEnabled")));
    EXPECT_FALSE(element.HasAttribute(ZeHashedString("MaxValue")));
    EXPECT_TRUE(element.HasAttribute(ZeHashedString("FullRange")));
    EXPECT_EQ(element.GetAttributeString(ZeHashedString("ParameterExpression"), ZeString()), ZeString("x*x"));

    // A second link is loaded so that every matching value must come from the element and not from
    // the link that was saved.
    ZeParameterLink loaded(plugin);
    ZeStoreContext load{0, &element};
    loaded.Store(load);
    EXPECT_EQ(loaded.GetTargetIndex(), gain);
    EXPECT_EQ(loaded.GetName(), ZeString("Depth"));
    EXPECT_DOUBLE_EQ(loaded.m_value.GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(loaded.m_maxValue.GetValue(), 1.0);
    EXPECT_EQ(loaded.m_rangeMode, 1);
    EXPECT_TRUE(loaded.m_invert);
    EXPECT_TRUE(loaded.m_expression.IsValid());
    // The formula was compiled during the load: x*x at 0.5 gives 0.25, where the identity would
    // give 0.5.
    EXPECT_DOUBLE_EQ(loaded.m_expression.Evaluate(0.5), 0.25);
}

TEST(ZeParameterLinkTest, LoadingClampsAndAnEmptyNameStopsTheLoad)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    ZeXMLElement element(ZeString("Parameter"));
    element.SetAttribute(ZeHashedString("ParameterName"), ZeVariant(plugin->GetParameterID(GainIndex(*plugin))));
    // Stored positions are held to 0 to 1 on loading, so 7.5 becomes 1 here and the range of -3
    // below becomes 0.
    element.SetAttribute(ZeHashedString("Value"), ZeVariant(7.5));
    element.SetAttribute(ZeHashedString("Range"), ZeVariant(-3.0));
    ZeParameterLink link(plugin);
    ZeStoreContext load{0, &element};
    link.Store(load);
    EXPECT_DOUBLE_EQ(link.m_value.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(link.m_range.GetValue(), 0.0);
    EXPECT_EQ(link.m_rangeMode, 0) << "a missing FullRange loads 0";

    ZeXMLElement empty(ZeString("Parameter"));
    // An empty name is present in the element, unlike a missing one. It disables the link, and the
    // load stops before it reaches FullRange, so the stored 2 is not taken.
    empty.SetAttribute(ZeHashedString("ParameterName"), ZeVariant(ZeString()));
    empty.SetAttribute(ZeHashedString("FullRange"), ZeVariant(2));
    ZeParameterLink disabled(plugin);
    ZeStoreContext loadEmpty{0, &empty};
    disabled.Store(loadEmpty);
    EXPECT_FALSE(disabled.m_enabled);
    EXPECT_EQ(disabled.m_rangeMode, 4) << "the keys after the name keep their values";
}

TEST(ZeParameterLinkTest, TheOwnersListStoresLinksWithTheirBackups)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    // The backup is written after AddLink because choosing the target sets a backup of its own.
    // The three links cover an ordinary value, -1 for no backup, and a true backup of 0.
    lfo.AddLink(GainIndex(*plugin))->m_valueBackup = 0.375;
    lfo.AddLink(plugin->FindParameterObject(&plugin->sideChainMix))->m_valueBackup = -1.0;
    lfo.AddLink(GainIndex(*plugin))->m_valueBackup = 0.0;
    ZeXMLElement element(ZeString("LFO0"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    lfo.StoreLinks(save);
    EXPECT_EQ(element.GetSubItemCount(), 3);
    const ZeHashedString backupKey("ValueBackup");
    ZeXMLElement* first = element.GetFirstSubItem();
    EXPECT_TRUE(first->HasAttribute(backupKey));
    EXPECT_FALSE(first->GetNext()->HasAttribute(backupKey)) << "no backup writes no attribute";
    ASSERT_TRUE(first->GetNext()->GetNext()->HasAttribute(backupKey)) << "a backup of 0 is written";
    // GetAttribute takes no key here and reads the attribute that the HasAttribute call just
    // before it found, so the assertion has to come directly first.
    EXPECT_DOUBLE_EQ(first->GetNext()->GetNext()->GetAttribute().ToDouble(), 0.0);

    // Emptied before loading, so the three links counted afterwards can only come from the
    // element.
    lfo.DeleteLinks();
    ZeStoreContext load{0, &element};
    lfo.StoreLinks(load);
    ASSERT_EQ(lfo.GetLinkCount(), 3);
    EXPECT_DOUBLE_EQ(lfo.GetLink(0)->m_valueBackup, 0.375);
    // The attribute was not written for this link, and its target's present value must not be
    // taken as a backup instead.
    EXPECT_DOUBLE_EQ(lfo.GetLink(1)->m_valueBackup, -1.0) << "a missing backup is none";
    EXPECT_DOUBLE_EQ(lfo.GetLink(2)->m_valueBackup, 0.0);
    EXPECT_EQ(lfo.GetLink(0)->GetTargetIndex(), GainIndex(*plugin));
}

TEST(ZeParameterLinkTest, TheContextsLinkListRoundTripsTheOwnersStoredForm)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    ZeParameterLink* first = lfo.AddLink(GainIndex(*plugin));
    // The two links differ from a new link in different members, so loading them in the wrong
    // order or losing one of them would show.
    first->m_value.SetValue(0.25);
    first->m_rangeMode = static_cast<int32_t>(ZeRangeMode::UpOnly);
    first->m_invert = true;
    first->SetName(ZeString("Depth"));
    ZeParameterLink* second = lfo.AddLink(plugin->FindParameterObject(&plugin->sideChainMix));
    second->m_maxValue.SetValue(0.75);
    second->m_useFirstRange = true;

    // The owner's form without its value backups is the context's form.
    ZeXMLElement owners(ZeString("LFO0"));
    ZeStoreContext saveOwners{ZeStoreContext::kSaving, &owners};
    lfo.StoreLinks(saveOwners);
    for (ZeXMLElement* e = owners.GetFirstSubItem(); e; e = e->GetNext())
        e->RemoveAttribute(ZeHashedString("ValueBackup"));
    // The text is taken after the backups are removed and serves as the reference for the
    // context's own saving below.
    const std::string expected = owners.SaveToString().ToUTF8();

    struct Case
    {
        const char* name;
        int32_t before;
        bool clear;
        int32_t after;
    } cases[] = {{"clear replaces the old links", 1, true, 2}, {"without clear they are appended", 1, false, 3}};
    // Each round starts with one unrelated link in the list. Clearing leaves the two loaded links;
    // appending gives 1 + 2 = 3.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<ZeParameterLink*> list;
        for (int32_t i = 0; i < c.before; ++i)
            list.Add(new ZeParameterLink(plugin));
        ZeStoreContext load{0, &owners};
        // The plug-in is passed along because the context itself creates the links, and they need
        // it to find their targets.
        load.StoreParameterLinks(list, ZeString("Parameter"), c.clear, static_cast<ZeAudioPlugin*>(plugin));
        ASSERT_EQ(list.Count(), c.after);
        // The two loaded links are the last ones in either case, so the first of them is at 0
        // after clearing and at 1 after appending.
        ZeParameterLink* loaded = list[c.after - 2];
        EXPECT_EQ(loaded->GetPlugin(), plugin);
        EXPECT_EQ(loaded->GetTargetIndex(), GainIndex(*plugin));
        EXPECT_DOUBLE_EQ(loaded->m_value.GetValue(), 0.25);
        EXPECT_EQ(loaded->m_rangeMode, static_cast<int32_t>(ZeRangeMode::UpOnly));
        EXPECT_TRUE(loaded->m_invert);
        EXPECT_TRUE(list[c.after - 1]->m_useFirstRange);
        if (c.clear)
        {
            // Compared in the clearing case alone: the other list also holds the unrelated link,
            // which would be written as well.
            ZeXMLElement again(ZeString("LFO0"));
            ZeStoreContext save{ZeStoreContext::kSaving, &again};
            save.StoreParameterLinks(list, ZeString("Parameter"), false, static_cast<ZeAudioPlugin*>(plugin));
            EXPECT_EQ(again.SaveToString().ToUTF8(), expected) << "byte for byte the owner's form";
        }
        // The list holds plain pointers, so its links are deleted here before the array goes out
        // of scope.
        list.DeleteAll();
    }

    ZeArray<ZeParameterLink*> none;
    // A loading context without an element is accepted and leaves the list as it is, without an
    // exception.
    ZeStoreContext noElement{0, nullptr};
    noElement.StoreParameterLinks(none, ZeString("Parameter"), true, static_cast<ZeAudioPlugin*>(plugin));
    EXPECT_EQ(none.Count(), 0) << "no element: nothing to load";
}

// A load that meets the owner's lock held elsewhere (a block walking the links) waits for it and
// then replaces the list, rather than failing with "Could not acquire lock.".
TEST(ZeParameterLinkTest, LoadingTheLinksWaitsForTheOwnersLock)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    lfo.AddLink(GainIndex(*plugin));
    lfo.AddLink(GainIndex(*plugin));
    ZeXMLElement element(ZeString("LFO0"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    lfo.StoreLinks(save);
    // With the list empty, finding two links at the end proves that the waiting load really ran to
    // its end.
    lfo.DeleteLinks();
    ZeCriticalSectionLock& lock = lfo.GetLock();
    std::atomic<bool> done{false};
    bool failed = false;
    {
        // From here to Finish the lock belongs to someone else, so the load on the second thread
        // cannot get it at once.
        ZeLockHeldElsewhere held(lock);
        std::thread loader(
            [&]
            {
                // The exception is caught on the loader's own thread, because one that escaped a
                // thread function would end the whole program.
                try
                {
                    ZeStoreContext load{0, &element};
                    lfo.StoreLinks(load);
                }
                catch (const ZeException&)
                {
                    failed = true;
                }
                done.store(true);
            });
        // Ends when the loader is seen waiting or when it has already finished. Checking both
        // keeps a load that does not wait from hanging the test.
        while (!lock.HasWaiters() && !done.load())
            std::this_thread::yield();
        EXPECT_FALSE(done.load()) << "the load did not wait for the lock";
        // The lock has to be given up before the join: the loader cannot finish while it is held,
        // so joining first would wait forever.
        EXPECT_FALSE(held.Finish());
        loader.join();
    }
    // This flag is a plain bool; reading it is in order because the join above has already ended
    // the thread that writes it.
    EXPECT_FALSE(failed);
    EXPECT_EQ(lfo.GetLinkCount(), 2);
}

TEST(ZeParameterLinkTest, ADamagedShapeLeavesTheOldListWhole)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    // One existing link without a shape stands for the old list.
    lfo.AddLink(GainIndex(*plugin));
    ZeXMLElement element(ZeString("LFO0"));
    ZeXMLElement* item = element.AddSubItem(ZeString("Parameter"));
    item->SetAttribute(ZeHashedString("ParameterName"), ZeVariant(plugin->GetParameterID(GainIndex(*plugin))));
    item->SetAttribute(ZeHashedString("ShapeEnabled"), ZeVariant(true));
    // The item is valid up to its shape, so the failure comes after part of the new link has been
    // read.
    item->AddSubItem(ZeString("Shape"))->SetAttribute(ZeHashedString("ENVPRESET"), ZeVariant(ZeString("$!!")));
    ZeStoreContext load{0, &element};
    EXPECT_THROW(lfo.StoreLinks(load), ZeException);
    EXPECT_EQ(lfo.GetLinkCount(), 1);
    // The stored item asks for a shape and the old link has none, so false here shows that the
    // remaining link is the old one and not a half-loaded one.
    EXPECT_FALSE(lfo.GetLink(0)->m_shapeEnabled);
}

TEST(ZeParameterLinkTest, LinkParametersForwardToTheLinksRangeParameters)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    EXPECT_EQ(lfo.GetLinkParameters(), nullptr) << "not wanted by default";
    // The owner makes its link parameters when the plug-in wants the older automation layout.
    // CreateLinkParameters brings the block in line with that wish and returns whether it had to
    // change something.
    plugin->SetAutomationCompatibilityV10(true);
    EXPECT_TRUE(lfo.CreateLinkParameters());
    EXPECT_FALSE(lfo.CreateLinkParameters()) << "nothing changes the second time";
    // The block has eight sets of three parameters, for the value, the maximum and the range of
    // the first eight links. Each set belongs to a link position, not to a particular link, so it
    // exists before the link does.
    auto& block = *lfo.GetLinkParameters();
    EXPECT_EQ(block[0].parameters[0].GetName(false), ZeString("Parameter 1 Value"));
    EXPECT_EQ(block[7].parameters[2].GetName(false), ZeString("Parameter 8 Range"));
    // Sets 1 to 4 keep a new parameter's defaults; sets 5 to 8 carry the 120000 layout and are not
    // offered for automation.
    for (int32_t set = 0; set < 8; ++set)
        for (const ZeLinkParameter& parameter : block[static_cast<size_t>(set)].parameters)
        {
            SCOPED_TRACE(parameter.GetName(false).ToUTF8());
            EXPECT_EQ(parameter.GetOrderValue(), set < 4 ? 0 : 120000);
            EXPECT_EQ(parameter.HasFlag(ZeParameterFlag::Automatable), set < 4);
        }

    ZeLinkParameter& maxValue = block[0].parameters[1];
    int32_t notified = 0;
    maxValue.OnChange.AddHandler(&maxValue, [&notified](ZeParameterEventArgs&) { ++notified; });
    // Without a link the set reaches nothing, the position reads as 0 and the text is empty, but
    // no call fails.
    EXPECT_FALSE(maxValue.SetNormalizedValue(0.3)) << "no link 1 yet";
    EXPECT_DOUBLE_EQ(maxValue.GetNormalisedValue(), 0.0);
    EXPECT_TRUE(maxValue.GetValueText().IsEmpty());
    // The handler is called from the queue and not from the set itself, so the count is right only
    // after this run.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(notified, 1) << "the own listeners hear of every set";

    // The first link added fills position 1, and the existing parameter starts to forward to it
    // without being made again.
    ZeParameterLink* link = lfo.AddLink(plugin->FindParameterObject(&plugin->gain));
    EXPECT_TRUE(maxValue.SetNormalizedValue(0.3));
    EXPECT_DOUBLE_EQ(link->m_maxValue.GetValue(), 0.3);
    EXPECT_DOUBLE_EQ(maxValue.GetNormalisedValue(), 0.3);
    EXPECT_FALSE(maxValue.GetValueText().IsEmpty());
    // Keeping the reset value goes through to the link's range parameter as well.
    maxValue.StoreResetValue();
    EXPECT_TRUE(link->m_maxValue.HasResetValue());
    // Moves the value away from the stored 0.3, so that the reset has something to bring back.
    link->m_maxValue.SetValue(0.9);
    link->m_maxValue.ResetToDefault();
    EXPECT_DOUBLE_EQ(link->m_maxValue.GetValue(), 0.3);
    // So does taking the control value over as the processing value.
    link->m_maxValue.SetValue(0.6);
    // A set changes the control value while the processing value stays behind until Snapshot.
    // Without this check the comparison after Snapshot could pass with nothing done.
    ASSERT_NE(link->m_maxValue.GetNormalisedProcessingValue(), 0.6);
    maxValue.Snapshot();
    EXPECT_DOUBLE_EQ(link->m_maxValue.GetNormalisedProcessingValue(), 0.6);
    maxValue.Refresh();
    EXPECT_DOUBLE_EQ(link->m_maxValue.GetValue(), 0.6) << "a value in range stays";

    // A position applied by the host reaches the link, and the link parameter's listeners hear of
    // it only when the value changed.
    ZeGlobalEventQueue().Run();
    // The queue was run just before, so changes posted by the earlier steps are not counted below.
    notified = 0;
    maxValue.ApplyNormalizedValue(0.8);
    EXPECT_DOUBLE_EQ(link->m_maxValue.GetValue(), 0.8);
    // The same position a second time posts no change, so the total after both calls stays at 1.
    maxValue.ApplyNormalizedValue(0.8);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(notified, 1);

    plugin->SetAutomationCompatibilityV10(false);
    // True here means that the block was removed. The references into it that were taken above
    // must not be used from this point on.
    EXPECT_TRUE(lfo.CreateLinkParameters());
    EXPECT_EQ(lfo.GetLinkParameters(), nullptr);
}

namespace
{
// A target whose texts ask the forwarding parameter again, as a link aimed at its own link
// parameter would: the inner request finds the guard set.
struct EchoTarget final : ZeParameter
{
    ZeParameter* back = nullptr;
    // Starts with a text that is not empty, so a test that finds it empty knows that the inner
    // request was really made.
    ZeString inner = ZeString("not asked");
    ZeString GetValueText() override
    {
        // Runs while the outer request is still in progress, and so enters the forwarding
        // parameter for the second time.
        inner = back->GetValueText();
        return ZeString("outer");
    }
};
struct ToEcho final : ZeForwardingParameter
{
    EchoTarget* target = nullptr;
    // The base class asks for its target through this method and forwards to what it returns.
    ZeParameter* GetTarget() override { return target; }
};
} // namespace

TEST(ZeParameterLinkTest, ATextRequestThatComesBackIntoTheLinkParameterGetsAnEmptyText)
{
    EchoTarget target;
    ToEcho forwarding;
    forwarding.target = &target;
    target.back = &forwarding;
    // The request goes from the forwarding parameter to the target and back to the forwarding
    // parameter. There it stops with an empty text, so the target can finish and return its own;
    // without the guard the two would call each other until the stack ran out.
    EXPECT_EQ(forwarding.GetValueText(), ZeString("outer"));
    EXPECT_TRUE(target.inner.IsEmpty()) << target.inner.ToUTF8();
    // The guard is free again afterwards.
    EXPECT_EQ(forwarding.GetValueText(), ZeString("outer"));
}

namespace
{
// A forwarding parameter in front of another forwarding parameter (a host face of a host face).
struct ToForwarding final : ZeForwardingParameter
{
    ZeParameter* target = nullptr;
    ZeParameter* GetTarget() override { return target; }
};
} // namespace

// An offered position is taken when the link's range value moves; the answer and the posted change
// come back through every forwarding parameter in front of it.
TEST(ZeParameterLinkTest, AnOfferedPositionIsTakenOnlyWhenTheLinksValueMoves)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    plugin->SetAutomationCompatibilityV10(true);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    ASSERT_TRUE(lfo.CreateLinkParameters());
    // The offer passes through two forwarding parameters: from the front one to this link
    // parameter, and from there to the range value of link 1.
    ZeLinkParameter& value = (*lfo.GetLinkParameters())[0].parameters[0];
    ToForwarding front;
    front.target = &value;
    int32_t posted = 0;
    front.OnChange.AddHandler(&front, [&posted](ZeParameterEventArgs&) { ++posted; });
    // Clears changes posted while the objects were set up, before the offers are counted.
    ZeGlobalEventQueue().Run();

    // An offer without a link behind it counts as not taken, and the front parameter passes that
    // answer on unchanged.
    EXPECT_FALSE(value.OfferNormalizedValue(0.4)) << "no link 1 yet";
    EXPECT_FALSE(front.OfferNormalizedValue(0.4));
    ZeParameterLink* link = lfo.AddLink(plugin->FindParameterObject(&plugin->gain));
    struct Case
    {
        const char* name;
        double position;
        bool taken;
    };
    // The rows build on each other: the second repeats the position the first one left, and the
    // third moves away from it.
    const Case cases[] = {
        {"a new position", 0.4, true},
        {"the same position again", 0.4, false},
        {"another position", 0.9, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        posted = 0;
        EXPECT_EQ(front.OfferNormalizedValue(c.position), c.taken);
        // Holds for the refused row too, since the value already stands at the offered position.
        EXPECT_DOUBLE_EQ(link->m_value.GetNormalisedValue(), c.position);
        ZeGlobalEventQueue().Run();
        // The handler sits on the front parameter, so a count of 1 shows that the change came back
        // through both levels.
        EXPECT_EQ(posted, c.taken ? 1 : 0);
    }
    // A busy lock that the call must not wait for leaves the offer untaken.
    struct NoWait final : ZeForwardingParameter
    {
        ZeParameter* target = nullptr;
        ZeParameter* GetTarget() override { return target; }
        // With this answer the forwarding parameter gives up when its lock is busy and does not
        // wait for it.
        bool MustNotWait() override { return true; }
    } hurried;
    // This one forwards straight to the link's value, with a lock of its own, so the result
    // depends on that lock alone.
    hurried.target = &link->m_value;
    ZeCriticalSectionLock busy;
    hurried.SetLock(&busy);
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    std::thread holder(
        [&]
        {
            // The lock is taken on another thread so that it is busy for the thread that makes the
            // offer.
            ZeLockGuard guard(busy, true, 1);
            held.store(true);
            while (!done.load())
                std::this_thread::yield();
        });
    // The offer must not be made before the other thread really has the lock, or it could succeed.
    while (!held.load())
        std::this_thread::yield();
    EXPECT_FALSE(hurried.OfferNormalizedValue(0.1));
    done.store(true);
    holder.join();
    // Still the position from the last row above, so the untaken offer did not change the value on
    // its way.
    EXPECT_DOUBLE_EQ(link->m_value.GetNormalisedValue(), 0.9);
    // The holder has been joined and its guard is gone, so the same offer now goes through.
    EXPECT_TRUE(hurried.OfferNormalizedValue(0.1)) << "free again";
}

TEST(ZeParameterLinkTest, TheRangeParametersReadTextsAsTheLinksTargetDoes)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    const int32_t target = plugin->FindParameterObject(&plugin->gain);
    ZeParameterLink* link = lfo.AddLink(target);
    ZeTargetRangeParameter& maxValue = link->m_maxValue;
    // The range parameter finds its target through the link, so it follows a later change of the
    // link's target index.
    EXPECT_EQ(maxValue.GetTarget(), &plugin->gain);
    // A text given to the parameter means what it means to the target.
    for (const double position : {0.0, 0.25, 1.0})
    {
        SCOPED_TRACE(position);
        // The text comes from the gain itself, so both sides are asked to read a text in the
        // gain's own unit.
        const ZeString typed = plugin->gain.GetValueTextAt(position);
        EXPECT_NEAR(maxValue.NormalizedFromText(typed), plugin->gain.NormalizedFromText(typed), 1e-12);
    }
    // The editors' knobs keep percentages of the target's travel, shown and typed.
    EXPECT_EQ(maxValue.GetValueTextAt(0.5), FormatRatioAsPercent(0.5));
    EXPECT_EQ(maxValue.GetBinding()->NormalizedToText(0.25), FormatRatioAsPercent(0.25));
    // The binding reads percentages, so 25 means 0.25 of the travel; the parameter's own
    // NormalizedFromText above reads the same text in the target's unit.
    EXPECT_TRUE(maxValue.GetBinding()->SetText(ZeString("25")));
    EXPECT_NEAR(maxValue.GetValue(), 0.25, 1e-12);

    // A link whose target is outside the list reads texts as percentages.
    link->SetTargetIndex(100000);
    EXPECT_EQ(maxValue.GetTarget(), nullptr);
    // With no target to ask, 40 is read as 40 percent and gives 0.4.
    EXPECT_NEAR(maxValue.NormalizedFromText(ZeString("40")), 0.4, 1e-12);
}

TEST(ZeParameterLinkTest, TheLinkParametersStayInUseOnlyWhileTheRootOwnsOneOfThem)
{
    /// A plug-in that claims one more parameter object as its own.
    struct Owning : ZeGainTestPlugin
    {
        bool OwnsParameterObject(const ZeParameter* parameter) const override
        {
            // Adds one object to those the base class already claims, so the plug-in's real
            // parameters are still owned.
            return parameter == claimed || ZeGainTestPlugin::OwnsParameterObject(parameter);
        }
        const ZeParameter* claimed = nullptr;
    };
    auto* plugin = new Owning();
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    // The flag is set by hand, since UpdateLinkParametersUse is tested here for clearing it or
    // leaving it.
    lfo.SetLinkParametersInUse(true);
    lfo.UpdateLinkParametersUse();
    EXPECT_TRUE(lfo.AreLinkParametersInUse()) << "without a block there is nothing to check";
    ASSERT_TRUE(lfo.CreateLinkParameters());
    lfo.UpdateLinkParametersUse();
    EXPECT_FALSE(lfo.AreLinkParametersInUse()) << "no parameter of the block is the plug-in's";

    lfo.SetLinkParametersInUse(true);
    // The last parameter of the last set, so the search has to go through the whole block to find
    // it.
    plugin->claimed = &(*lfo.GetLinkParameters())[7].parameters[2];
    lfo.UpdateLinkParametersUse();
    EXPECT_TRUE(lfo.AreLinkParametersInUse());
    EXPECT_TRUE(plugin->OwnsParameterObject(&plugin->gain));
    // Asked after a parameter was claimed: while the claimed pointer is still null, the comparison
    // above would match a null argument.
    EXPECT_FALSE(plugin->OwnsParameterObject(nullptr));
}

// Every kind of link owner makes the host faces of its links while it is built when the plug-in keeps
// the older automation layouts, and none otherwise.
TEST(ZeParameterLinkTest, EveryLinkOwnerMakesItsLinkFacesWhenBuilt)
{
    for (const bool compatible : {false, true})
    {
        SCOPED_TRACE(compatible ? "older layouts" : "current layout");
        auto* plugin = new ZeGainTestPlugin(3, 1);
        // Set before the plug-in is set up and before the modulator is made, because the owners
        // look at the layout while they are built.
        plugin->SetAutomationCompatibilityV10(compatible);
        ZeTestHost host(plugin);
        plugin->CreateModulators(1);
        plugin->Setup();
        // The lock is built here directly, so its constructor alone has to decide whether the
        // faces are made.
        ZeParamLock lock(plugin);
        EXPECT_EQ(lock.GetLinkParameters() != nullptr, compatible) << "parameter lock";
        EXPECT_EQ(ZePluginModulation(*plugin).GetModulator(0)->GetLinkParameters() != nullptr, compatible)
            << "modulator";
        EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->GetLinkParameters() != nullptr, compatible)
            << "multiparameter";
        if (compatible)
        {
            // Index 4 is the fifth set, the first that carries the older layout's order value.
            EXPECT_EQ((*lock.GetLinkParameters())[4].parameters[0].GetOrderValue(), 120000);
        }
    }
}

TEST(ZeParameterLinkTest, AssignableRangesMakeOrDropTheLinkParametersAtTheReset)
{
    auto* plugin = new ZeGainTestPlugin(3, 2);
    plugin->SetExposesMultiParameterSettings(true);
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    plugin->Setup();
    ZeMultiParameter& multi = *ZePluginModulation(*plugin).GetMultiParameter(0);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    EXPECT_FALSE(multi.ParameterRangesEnabled);
    EXPECT_FALSE(lfo.ParameterRangesEnabled) << "off for a new modulator as well";
    // Kept as the baseline, so that switching the ranges off again can be compared with an exact
    // count.
    const int32_t records = plugin->GetRecordCount();
    ASSERT_GT(records, 0);

    // The flags alone change nothing yet; the block is made or dropped by the Reset call that
    // follows.
    multi.ParameterRangesEnabled = true;
    lfo.ParameterRangesEnabled = true;
    ZeAudioPlugin::Reset(*plugin, false);
    ASSERT_NE(multi.GetLinkParameters(), nullptr);
    EXPECT_NE(lfo.GetLinkParameters(), nullptr);
    const ZeLinkParameter& first = (*multi.GetLinkParameters())[0].parameters[0];
    EXPECT_GE(plugin->FindParameterObject(&first), 0) << "the reset builds the host list with them";
    // One block has 8 * 3 = 24 parameters, so the host list must have grown by at least that much.
    EXPECT_GE(plugin->GetRecordCount(), records + 24);

    multi.ParameterRangesEnabled = false;
    lfo.ParameterRangesEnabled = false;
    ZeAudioPlugin::Reset(*plugin, false);
    EXPECT_EQ(multi.GetLinkParameters(), nullptr);
    EXPECT_EQ(lfo.GetLinkParameters(), nullptr);
    // Back at the exact earlier count, so no record of a dropped block is left in the host list.
    EXPECT_EQ(plugin->GetRecordCount(), records);
}

TEST(ZeParameterLinkTest, RemovingDisabledLinksKeepsTheOrder)
{
    auto* plugin = new ZeGainTestPlugin(3);
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    for (ZeDoubleParameter* extra : plugin->extras)
        lfo.AddLink(plugin->FindParameterObject(extra));
    // The middle link is disabled, so the third has to move up one place without changing its
    // target.
    lfo.GetLink(1)->m_enabled = false;
    lfo.RemoveDisabledLinks();
    ASSERT_EQ(lfo.GetLinkCount(), 2);
    EXPECT_EQ(lfo.GetLink(0)->GetTargetIndex(), plugin->FindParameterObject(plugin->extras[0]));
    EXPECT_EQ(lfo.GetLink(1)->GetTargetIndex(), plugin->FindParameterObject(plugin->extras[2]));
}

TEST(ZeParameterLinkTest, RandomLinksNeverShareATargetAndAvoidModulationParameters)
{
    auto* plugin = new ZeGainTestPlugin(4);
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    // Indexed by the number of links a draw gave, 0 to 3.
    int32_t counts[4] = {0, 0, 0, 0};
    for (uint64_t seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE(seed);
        // Fixed seeds make the 200 draws the same in every run, so the two outcome counts at the
        // end do not depend on chance.
        ZeRandom::SetState(seed * 7919);
        lfo.RandomizeLinks();
        // An assertion, because the next line uses the count as an index into four elements.
        ASSERT_LE(lfo.GetLinkCount(), 3);
        ++counts[lfo.GetLinkCount()];
        for (int32_t i = 0; i < lfo.GetLinkCount(); ++i)
        {
            const ZeParameterLink& link = *lfo.GetLink(i);
            EXPECT_EQ(link.m_rangeMode, 4);
            EXPECT_GE(link.m_value.GetValue(), 0.0);
            EXPECT_LE(link.m_value.GetValue(), 1.0);
            // Find gives -1 when the text does not occur, so no target may be a parameter with LFO
            // in its name.
            EXPECT_EQ(link.GetTargetName().Find(ZeString("LFO")), -1);
            // Compares with the links before this one, which covers each pair once.
            for (int32_t j = 0; j < i; ++j)
                EXPECT_NE(lfo.GetLink(j)->GetTargetIndex(), link.GetTargetIndex());
        }
    }
    EXPECT_GT(counts[0], 0) << "no link at all is one outcome";
    EXPECT_GT(counts[3], 0);
}

TEST(ZeParameterLinkTest, TheHandOverGivesTheNewestRecordsAndOnlyChangedOnes)
{
    ZeMappingHandOver<int32_t> handOver;
    EXPECT_TRUE(handOver.Acquire().empty()) << "nothing before the first hand-over";
    // Publish answers whether the records differ from the ones handed over last, so an unchanged
    // set costs the reader nothing.
    EXPECT_TRUE(handOver.Publish({1, 2}));
    EXPECT_FALSE(handOver.Publish({1, 2})) << "the same records are not handed over again";
    EXPECT_TRUE(handOver.Publish({3}));
    // The set of 1 and 2 was replaced before anyone read it and is skipped; the hand-over is not a
    // queue.
    EXPECT_EQ(handOver.Acquire(), std::vector<int32_t>{3}) << "the newest of two hand-overs";
    EXPECT_EQ(handOver.Acquire(), std::vector<int32_t>{3}) << "kept until the next";
    EXPECT_TRUE(handOver.Publish({4, 4, 4}));
    // The set may change its length from one hand-over to the next, here from one record to three.
    EXPECT_EQ(handOver.Acquire(), (std::vector<int32_t>{4, 4, 4}));
}

TEST(ZeParameterLinkTest, TheHandOverNeverShowsAHalfWrittenSet)
{
    // The writer hands over sets whose records all hold one number; the reader, on another thread,
    // must only ever see whole sets, each newer than or as new as the one before.
    ZeMappingHandOver<int32_t> handOver;
    constexpr int32_t kSets = 20000;
    std::atomic<bool> done{false};
    int32_t torn = 0, backwards = 0, seen = 0;
    std::thread reader(
        [&]
        {
            int32_t last = 0;
            // The reader goes on after the writer has finished until it has seen the last number.
            // Since the newest set is what Acquire gives, that number must turn up, and a
            // hand-over that lost it would keep the test from ending.
            while (!done.load(std::memory_order_acquire) || last < kSets)
            {
                // Held by reference and used up before the next Acquire, which may bring another
                // set.
                const std::vector<int32_t>& set = handOver.Acquire();
                // Before the first hand-over there is nothing to check, and front on an empty
                // vector is not allowed.
                if (set.empty())
                    continue;
                for (int32_t v : set)
                    torn += v != set.front() ? 1 : 0;
                backwards += set.front() < last ? 1 : 0;
                // Counts the changes the reader noticed. It may be far below the number of sets,
                // as the writer can hand over several between two reads.
                seen += set.front() != last ? 1 : 0;
                last = set.front();
            }
        });
    // The numbers start at 1 because the reader uses 0 for nothing seen yet. The length runs
    // through 1 to 7 with k % 7, so the storage is also tested with sets that grow and shrink.
    for (int32_t k = 1; k <= kSets; ++k)
        handOver.Publish(std::vector<int32_t>(static_cast<size_t>(1 + k % 7), k));
    done.store(true, std::memory_order_release);
    reader.join();
    // The counters are plain integers written by the reader and are read here after its join.
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_GT(seen, 0);
}

TEST(ZeParameterLinkTest, AMappingRecordMapsAsItsLinkDoes)
{
    // Each range mode, inversion and the first link's range: the record's value equals the link's.
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(2);
    ZeTestHost host(plugin);
    plugin->Setup();
    std::vector<std::unique_ptr<ZeParameterLink>> links;
    for (int32_t i = 0; i < 2; ++i)
        links.push_back(std::make_unique<ZeParameterLink>(plugin));
    // The two links get different ranges, so a record that took its range from the wrong one would
    // map differently.
    links[0]->m_value.SetValue(0.3);
    links[0]->m_maxValue.SetValue(0.9);
    links[0]->m_range.SetValue(0.4);
    links[1]->m_value.SetValue(0.6);
    links[1]->m_range.SetValue(0.2);
    for (int32_t mode = 0; mode <= 4; ++mode)
        for (bool invert : {false, true})
            for (bool first : {false, true})
            {
                links[0]->m_rangeMode = mode;
                // The modes run in opposite directions, so except at 2 the two links differ in
                // mode as well as in range.
                links[1]->m_rangeMode = 4 - mode;
                links[1]->m_invert = invert;
                links[1]->m_useFirstRange = first;
                // A link that uses the first range takes it from link 0; otherwise it is its own
                // source. The record must have made the same choice when it was built.
                const ZeParameterLink& source = first ? *links[0] : *links[1];
                const ZeLinkMapping mapping = ZeLinkMapping::From(links, 1);
                // Map takes a position from 0 to 1 and MapBipolar one from -1 to 1, so 0.25 is
                // compared with -0.5 and 1.0 with 1.0.
                for (double c : {0.0, 0.25, 0.7, 1.0})
                    EXPECT_DOUBLE_EQ(mapping.Map(c), links[1]->MapBipolar(2.0 * c - 1.0, source))
                        << mode << invert << first << c;
            }
    std::vector<ZeLinkMapping> records;
    ZeBuildLinkMappings(links, records);
    EXPECT_TRUE(ZeLinkMappingsMatch(records, links));
    // Two records now face one link, which has to count as no match before any values are
    // compared.
    links.pop_back();
    EXPECT_FALSE(ZeLinkMappingsMatch(records, links)) << "records of another list";
}

namespace
{
/// A gain plug-in with three extra parameters, the parameter lock and a modulator, on a null host:
/// its first multiparameter, the modulator and the lock each link one of the extra parameters.
struct ThreeOwnersRig
{
    explicit ThreeOwnersRig(int32_t multiParameters)
        : plugin(MakePlugin(multiParameters))
        , host(plugin)
    {
        // Setup comes before the links, since the multiparameter and the lock have to exist and
        // the targets have to be found in the parameter list.
        plugin->Setup();
        plugin->CreateModulators(1);
        ZePluginModulation(*plugin).GetMultiParameter(0)->AddLink(plugin->FindParameterObject(plugin->extras[0]));
        ZePluginModulation(*plugin).GetModulator(0)->AddLink(plugin->FindParameterObject(plugin->extras[1]));
        plugin->GetParamLock()->AddLink(plugin->FindParameterObject(plugin->extras[2]));
    }
    static ZeGainTestPlugin* MakePlugin(int32_t multiParameters)
    {
        auto* made = new ZeGainTestPlugin(3, multiParameters);
        // Switched on before the plug-in is given to its host and set up.
        made->SetHasParameterLock(true);
        return made;
    }

    // Declared before the host on purpose: members are built in the order of declaration, and the
    // host is constructed from this pointer.
    ZeGainTestPlugin* plugin;
    ZeTestHost host;
};
} // namespace

TEST(ZeParameterLinkTest, AStoredLinkListLongerThanTheBoundIsRefusedAndTheStateKept)
{
    // One link on a multiparameter, a modulator and the parameter lock, each list then grown in
    // the stored chunk to the bound (loads) and one past it (refused, the plug-in as it was).
    ThreeOwnersRig rig(2);
    ZeGainTestPlugin* plugin = rig.plugin;
    ZeTestHost& host = rig.host;
    auto chunkOf = [](ZeXMLElement& tree)
    {
        // Each call gives a new stream, so a tree can be changed and packed again without touching
        // an earlier chunk.
        ZeMemoryStream chunk;
        tree.SaveToStream(chunk, true);
        return chunk;
    };
    ZeMemoryStream saved;
    host.adapter.SaveState(saved);
    ZeXMLElement state;
    saved.Seek(0, ZeSeekOrigin::Begin);
    state.LoadFromStream(saved);
    // Empties the recorded message boxes, so that those counted below belong to the loads of this
    // test.
    ZeTestMessageBoxes::Take();

    struct Case
    {
        const char* name;
        const char* list;
        const char* owner;
        // The owner is looked up again at each call and not kept as a pointer across loads.
        std::function<int32_t()> count;
    } cases[] = {
        {"multiparameter", "MultiParameters", "MultiParameter0",
         [&] { return ZePluginModulation(*plugin).GetMultiParameter(0)->GetLinkCount(); }},
        {"modulator", "LFOs", "LFO0", [&] { return ZePluginModulation(*plugin).GetModulator(0)->GetLinkCount(); }},
        {"parameter lock", nullptr, "ParamLock", [&] { return plugin->GetParamLock()->GetLinkCount(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement tree;
        tree.Assign(state);
        // The parameter lock lies directly under the root; the two others lie inside a list
        // element.
        ZeXMLElement* parent = c.list != nullptr ? tree.FindSubItem(ZeString::FromUTF8(c.list)) : &tree;
        ASSERT_NE(parent, nullptr);
        ZeXMLElement* owner = parent->FindSubItem(ZeString::FromUTF8(c.owner));
        ASSERT_NE(owner, nullptr);
        ZeXMLElement* link = owner->FindSubItem(ZeString("Parameter"));
        ASSERT_NE(link, nullptr);
        // Starts at 1 because the saved state already holds one link, so the copies bring the list
        // to exactly 1024.
        for (int32_t i = 1; i < ZeAudioPlugin::kMaxParameterLinks; ++i)
            owner->AddSubItem(ZeString("Parameter"))->Assign(*link);
        ZeMemoryStream atBound = chunkOf(tree);
        EXPECT_TRUE(host.adapter.LoadState(atBound.GetData(), atBound.GetSize()));
        EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
        EXPECT_EQ(c.count(), ZeAudioPlugin::kMaxParameterLinks);

        // Goes back to the one-link state, so that the count of 1 after the refusal tells the old
        // list from the 1024 links loaded before.
        host.adapter.LoadState(saved.GetData(), saved.GetSize());
        owner->AddSubItem(ZeString("Parameter"))->Assign(*link);
        ZeMemoryStream past = chunkOf(tree);
        // A mark set after the last good load. A refused state that had been applied in part, or a
        // plug-in put back to its saved state, would overwrite it.
        plugin->extras[0]->SetValue(0.125);
        EXPECT_FALSE(host.adapter.LoadState(past.GetData(), past.GetSize()));
        const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("A list of parameter links holds 1025 links; at most 1024 are allowed."),
                  std::string::npos)
            << boxes[0].text;
        EXPECT_EQ(c.count(), 1);
        EXPECT_EQ(plugin->extras[0]->GetValue(), 0.125) << "nothing of the refused state was loaded";
    }

    // The owners add no link past the bound either.
    ZeMultiParameter& multi = *ZePluginModulation(*plugin).GetMultiParameter(1);
    for (int32_t i = 0; i < ZeAudioPlugin::kMaxParameterLinks; ++i)
        multi.AddLink(plugin->FindParameterObject(plugin->extras[0]));
    EXPECT_THROW(multi.AddLink(plugin->FindParameterObject(plugin->extras[1])), ZeException);
    EXPECT_EQ(multi.GetLinkCount(), ZeAudioPlugin::kMaxParameterLinks);
}

TEST(ZeParameterLinkTest, NonFiniteNumbersInStoredLinksLoadAsMissingOnesAndSaveBackTheSame)
{
    // A multiparameter and a modulator, each with a shaped link; in the stored chunk one number of
    // a link at a time becomes NaN, an infinity or a text that overflows ("1e999"). Each loads as
    // the chunk without that number does, and what it saves loads and saves to the same tree.
    auto* plugin = new ZeGainTestPlugin(2, 1);
    ZeTestHost host(plugin);
    plugin->Setup();
    plugin->CreateModulators(1);
    ZePluginModulation(*plugin).GetMultiParameter(0)->Name = ZeString("Drive");
    ZePluginModulation(*plugin).GetMultiParameter(0)->AddLink(plugin->FindParameterObject(plugin->extras[0]));
    ZePluginModulation(*plugin).GetModulator(0)->AddLink(plugin->FindParameterObject(plugin->extras[1]));
    ZeMemoryStream saved;
    host.adapter.SaveState(saved);
    ZeXMLElement state;
    saved.Seek(0, ZeSeekOrigin::Begin);
    state.LoadFromStream(saved);
    const auto linkOf = [](ZeXMLElement& tree, const char* list, const char* owner)
    {
        // Finds the one link of an owner and gives it a shape, so that the stored state has point
        // values to damage as well.
        ZeXMLElement* link = tree.FindSubItem(ZeString::FromUTF8(list))
                                 ->FindSubItem(ZeString::FromUTF8(owner))
                                 ->FindSubItem(ZeString("Parameter"));
        // A shape of three points, the middle one off the straight line.
        link->SetAttribute(ZeHashedString("ShapeEnabled"), ZeVariant(true));
        ZeXMLElement* shape = link->AddSubItem(ZeString("Shape"));
        shape->SetAttribute(ZeHashedString("Mode"), ZeVariant(ZeString("Normal")));
        for (const double xy : {0.0, 0.25, 1.0})
        {
            ZeXMLElement* point = shape->AddSubItem(ZeString("Point"));
            // The middle point is x = 0.5 and y = 0.25, and the others are 0, 0 and 1, 1. Off the
            // line, its loss or a changed coordinate makes a visible difference.
            point->SetAttribute(ZeHashedString("x"), ZeVariant(xy == 0.25 ? 0.5 : xy));
            point->SetAttribute(ZeHashedString("y"), ZeVariant(xy));
        }
        return link;
    };
    linkOf(state, "MultiParameters", "MultiParameter0");
    linkOf(state, "LFOs", "LFO0");
    const auto chunkOf = [](const ZeXMLElement& tree)
    {
        ZeMemoryStream chunk;
        tree.SaveToStream(chunk, true);
        return chunk;
    };
    // Loads the tree and gives what the plug-in saves then.
    const auto load = [&](const ZeXMLElement& tree, ZeXMLElement& loaded)
    {
        // Saving again right after the load turns what the plug-in accepted into a tree, so two
        // loads can be compared as a whole.
        ZeMemoryStream chunk = chunkOf(tree);
        EXPECT_TRUE(host.adapter.LoadState(chunk.GetData(), chunk.GetSize()));
        ZeMemoryStream again;
        host.adapter.SaveState(again);
        again.Seek(0, ZeSeekOrigin::Begin);
        loaded.LoadFromStream(again);
    };

    struct Case
    {
        const char* name;
        const char* list;
        const char* owner;
        // Counts the shape's points from 0, so 1 is the middle point and 2 the last one.
        int32_t point; // -1: the link's own attribute
        const char* key;
    } cases[] = {
        {"multiparameter backup", "MultiParameters", "MultiParameter0", -1, "ValueBackup"},
        {"modulator backup", "LFOs", "LFO0", -1, "ValueBackup"},
        {"multiparameter shape y", "MultiParameters", "MultiParameter0", 1, "y"},
        {"multiparameter shape x", "MultiParameters", "MultiParameter0", 1, "x"},
        {"multiparameter shape smoothing", "MultiParameters", "MultiParameter0", 2, "SmoothX1"},
        {"modulator shape y", "LFOs", "LFO0", 1, "y"},
    };
    // The first three are numbers that are not finite, and the last two are texts whose value is
    // too large for a double, so both ways of reaching such a number are covered.
    const ZeVariant values[] = {ZeVariant(std::numeric_limits<double>::quiet_NaN()),
                                ZeVariant(std::numeric_limits<double>::infinity()),
                                ZeVariant(-std::numeric_limits<double>::infinity()), ZeVariant(ZeString("1e999")),
                                ZeVariant(ZeString("-1e999"))};
    for (const Case& c : cases)
        for (const ZeVariant& value : values)
        {
            SCOPED_TRACE(std::string(c.name) + " " + value.ToString().ToUTF8());
            // Walks to the same place in whichever tree it is given, so the damaged copy and the
            // copy without the number differ in that one attribute.
            const auto holder = [&](ZeXMLElement& tree)
            {
                ZeXMLElement* link = tree.FindSubItem(ZeString::FromUTF8(c.list))
                                         ->FindSubItem(ZeString::FromUTF8(c.owner))
                                         ->FindSubItem(ZeString("Parameter"));
                if (c.point < 0)
                    return link;
                ZeXMLElement* point = link->FindSubItem(ZeString("Shape"))->GetFirstSubItem();
                for (int32_t i = 0; i < c.point; ++i)
                    point = point->GetNext();
                return point;
            };
            ZeXMLElement damaged;
            // Both copies start from the untouched state, so damage from one round does not carry
            // over to the next.
            damaged.Assign(state);
            holder(damaged)->SetAttribute(ZeHashedString(ZeString::FromUTF8(c.key)), ZeVariant(value));
            ZeXMLElement missing;
            missing.Assign(state);
            // The state has no SmoothX1 on its points, so in that row there is nothing to take
            // away and the damaged tree is compared with the state as it was.
            holder(missing)->RemoveAttribute(ZeHashedString(ZeString::FromUTF8(c.key)));

            ZeXMLElement first, withoutIt, second;
            load(damaged, first);
            // Checked before the next load, while the targets still show what the damaged link did
            // to them.
            EXPECT_TRUE(std::isfinite(plugin->extras[0]->GetValue()));
            EXPECT_TRUE(std::isfinite(plugin->extras[1]->GetValue()));
            load(missing, withoutIt);
            EXPECT_EQ(first.Compare(withoutIt), 0) << "loads as the chunk without the number";
            // Loads what the first load saved, so a number that came through in altered form would
            // show as a difference in the second tree.
            load(first, second);
            EXPECT_EQ(first.Compare(second), 0) << "saves back the same";
        }
}

TEST(ZeParameterLinkTest, StoredLinksAreFoundWhateverTheCaseOfTheirElementNames)
{
    // The tree's names compare without case: "PARAMETER" items are the links of a multiparameter, a
    // modulator and the parameter lock, loaded as the plug-in saved them, and the state saves back
    // as it was saved ("Assignable parameter ranges" follows the links that loaded).
    ThreeOwnersRig rig(1);
    ZeGainTestPlugin* plugin = rig.plugin;
    ZeTestHost& host = rig.host;
    ZePluginModulation(*plugin).GetMultiParameter(0)->Name = ZeString("Drive");
    const auto save = [&](ZeXMLElement& tree)
    {
        ZeMemoryStream chunk;
        host.adapter.SaveState(chunk);
        chunk.Seek(0, ZeSeekOrigin::Begin);
        tree.LoadFromStream(chunk);
    };
    const auto load = [&](const ZeXMLElement& tree)
    {
        ZeMemoryStream chunk;
        tree.SaveToStream(chunk, true);
        EXPECT_TRUE(host.adapter.LoadState(chunk.GetData(), chunk.GetSize()));
    };
    ZeXMLElement saved;
    save(saved);
    ZeXMLElement renamed;
    // Works on a copy, because the tree with its own names is loaded at the end as the reference.
    renamed.Assign(saved);
    for (ZeXMLElement* owner :
         {renamed.FindSubItem(ZeString("MultiParameters"))->FindSubItem(ZeString("MultiParameter0")),
          renamed.FindSubItem(ZeString("LFOs"))->FindSubItem(ZeString("LFO0")),
          renamed.FindSubItem(ZeString("ParamLock"))})
    {
        ASSERT_NE(owner, nullptr);
        // The link items alone are renamed; the elements of their owners keep their names.
        owner->FindSubItem(ZeString("Parameter"))->SetName(ZeString("PARAMETER"));
    }
    load(renamed);
    // An assertion, so that link 0 is not asked for its target when the list stayed empty.
    ASSERT_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->GetLinkCount(), 1);
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->GetLink(0)->GetTargetIndex(),
              plugin->FindParameterObject(plugin->extras[0]));
    ASSERT_EQ(ZePluginModulation(*plugin).GetModulator(0)->GetLinkCount(), 1);
    EXPECT_EQ(ZePluginModulation(*plugin).GetModulator(0)->GetLink(0)->GetTargetIndex(),
              plugin->FindParameterObject(plugin->extras[1]));
    EXPECT_EQ(plugin->GetParamLock()->GetLinkCount(), 1);
    ZeXMLElement again;
    save(again);
    // The reference is the state after loading the original tree, not that tree itself, so a
    // change that any load and save makes appears on both sides and the names remain the one
    // difference tested.
    load(saved);
    ZeXMLElement reference;
    save(reference);
    EXPECT_EQ(again.Compare(reference), 0) << "as the state with its own names loads";
}
