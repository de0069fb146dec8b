// The order and selector plug-ins: the permutation code, processing tables, limits, the stored
// list and its damaged forms, and structural edits while another thread processes blocks.
#include "core/ZeException.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
// Runs the order and selector plug-ins through a test host and compares constant-level blocks,
// stored trees, events and latencies with figures worked out by hand. The permutation cases stand
// alone. The others build a host around a new plug-in, add small test modules, render blocks and
// read the result. Structural edits come from the test's thread, and in one case a second thread
// processes meanwhile. Most levels rest on the constant below, 20 * log10(2) dB, which doubles a
// signal: 0.5 becomes 1.0 after one such gain and 2.0 after two.
constexpr double kAudioPluginOrderTwiceDB = 6.020599913279624;

// Copies the first count entries into a vector, so that orders compare and print as a whole.
// Whatever lies past count in the array takes no part.
std::vector<int32_t> Positions(const ZePermutationCode& p)
{
    return std::vector<int32_t>(p.positions, p.positions + p.count);
}

// The index is the place in the module list, not the place in the processing order. The cast is
// unchecked, so the module at that index must hold a gain plug-in.
ZeGainTestPlugin& GainOf(ZeAudioPluginListBase& host, int32_t index)
{
    return static_cast<ZeGainTestPlugin&>(host.GetModule(index).GetPlugin());
}
} // namespace

TEST(ZePermutationCodeTest, CodesDecodeAndEncodeInTheMixedRadix)
{
    ZePermutationCode p;
    p.Reset(3);
    EXPECT_EQ(Positions(p), (std::vector<int32_t>{0, 1, 2})) << "code 0 is the list order";
    // Writing the code leaves positions as they were until Decode runs; Encode goes the other way,
    // from positions to code.
    p.code = 2;
    p.Decode();
    EXPECT_EQ(Positions(p), (std::vector<int32_t>{2, 0, 1}));
    p.Encode();
    EXPECT_EQ(p.code, 2);
    // The argument is a place in the order, not a module index. From {2, 0, 1} place 1 goes, which
    // leaves {2, 1}, and the remaining modules are renumbered without a gap to {1, 0}.
    p.RemovePosition(1);
    EXPECT_EQ(Positions(p), (std::vector<int32_t>{1, 0}));
    p.Reset(3);
    p.code = 2;
    p.Decode();
    // This case tells a place from a module index. Dropping place 0 of {2, 0, 1} takes out module
    // 2 and leaves {0, 1}; dropping module 0 would have left {2, 1}, renumbered to {1, 0}.
    p.RemovePosition(0);
    EXPECT_EQ(Positions(p), (std::vector<int32_t>{0, 1}));
    p.Reset(3);
    // Takes the module at place 2 to place 0 and shifts the others back. Move brings the code up
    // to date as well, since 2 is expected below without a call to Encode.
    p.Move(2, 0);
    EXPECT_EQ(Positions(p), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(p.code, 2);
    p.Reset(12);
    // The largest code for twelve modules, 12! - 1. 12! = 479001600 still fits a signed 32-bit
    // integer, while 13! = 6227020800 does not.
    p.code = 479001599;
    p.Decode();
    EXPECT_EQ(p.positions[0], 11);
    p.Encode();
    EXPECT_EQ(p.code, 479001599) << "every order of 12 has a code";
}

TEST(ZePermutationCodeTest, TheSixOrdersOfThreeHaveTheCodesZeroToFiveAndAnAppendGoesLast)
{
    // The orders stand in lexicographic sequence, but their codes do not follow it: {2, 0, 1} is
    // at index 4 here and has code 2. So the codes are sorted before the final comparison instead
    // of being matched by index.
    const std::vector<std::vector<int32_t>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::vector<int32_t> codes;
    for (const std::vector<int32_t>& order : orders)
    {
        // Shows the order as decimal digits in a failure message: {2, 0, 1} reads 201, and {0, 1,
        // 2} reads 12 because the leading zero is lost.
        SCOPED_TRACE(order[0] * 100 + order[1] * 10 + order[2]);
        ZePermutationCode p;
        p.Reset(3);
        for (int32_t i = 0; i < 3; ++i)
            p.positions[i] = order[static_cast<size_t>(i)];
        // The positions were written by hand, so the code is stale until this call.
        p.Encode();
        EXPECT_GE(p.code, 0);
        EXPECT_LE(p.code, 5);
        codes.push_back(p.code);
        // A second object takes nothing but the code, so the order it yields cannot come from
        // positions already in p.
        ZePermutationCode decoded;
        decoded.Reset(3);
        decoded.code = p.code;
        decoded.Decode();
        EXPECT_EQ(Positions(decoded), order) << "decoding gives the order back";
        // A fourth module goes last; the others keep their places.
        p.Append();
        std::vector<int32_t> appended = order;
        appended.push_back(3);
        EXPECT_EQ(Positions(p), appended);
        // The code has to be read with the new count of 4. That it gives the appended order shows
        // Append leaves a matching code behind without a separate Encode.
        decoded.Reset(4);
        decoded.code = p.code;
        decoded.Decode();
        EXPECT_EQ(Positions(decoded), appended);
    }
    EXPECT_EQ(codes[0], 0) << "the identity";
    std::vector<int32_t> sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    // Six distinct values within 0 to 5 leave no code unused and none shared, so each order of
    // three has exactly one code.
    EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3, 4, 5})) << "six distinct codes";
}

TEST(ZeAudioPluginOrderTest, ProcessingTable)
{
    // One row of the table. The loop reads the first `modules` entries of both arrays, so shorter
    // rows may leave the rest at zero. The expected level is 0.5 doubled once for each enabled
    // module: three of them give 0.5 * 2 * 2 * 2 = 4.0.
    struct Case
    {
        const char* name;
        int32_t modules;
        bool enabled[3];
        double gains[3];
        float expected;
    };
    const Case cases[] = {
        {"no module", 0, {}, {}, 0.5f},
        {"one module writes the output", 1, {true}, {kAudioPluginOrderTwiceDB}, 1.0f},
        {"two modules through the scratch",
         2,
         {true, true},
         {kAudioPluginOrderTwiceDB, kAudioPluginOrderTwiceDB},
         2.0f},
        {"three in series",
         3,
         {true, true, true},
         {kAudioPluginOrderTwiceDB, kAudioPluginOrderTwiceDB, kAudioPluginOrderTwiceDB},
         4.0f},
        {"all disabled", 2, {false, false}, {kAudioPluginOrderTwiceDB, kAudioPluginOrderTwiceDB}, 0.5f},
        {"one of two disabled", 2, {true, false}, {kAudioPluginOrderTwiceDB, kAudioPluginOrderTwiceDB}, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost test(new ZeOrderTestPlugin());
        auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
        for (int32_t i = 0; i < c.modules; ++i)
        {
            order.AddModuleLast(ZeGainTestType());
            GainOf(order, i).gain.SetValue(c.gains[i]);
            order.GetModule(i).Enabled.SetOn(c.enabled[i]);
        }
        // Several blocks are run because a module's gain may ramp during its first block, and the
        // flat check below needs a level that has settled.
        const ZeConstantBlockResult r = RunConstantBlocks(test, 3, 256, 0.5f, 0.5f);
        EXPECT_NEAR(r.left, c.expected, 1e-5);
        EXPECT_NEAR(r.right, c.expected, 1e-5);
        EXPECT_TRUE(r.flat);
    }
}

TEST(ZeAudioPluginOrderTest, OrderFollowsTheCodeAndLatencyAddsUp)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.AddModuleLast(ZeGainTestType());
    order.AddModuleLast(ZeDelayTestType());
    order.AddModuleLast(ZeCopyTestType());
    EXPECT_EQ(order.GetModule(1).Name.ToUTF8(), "DelayTest 1");
    // The list reports the sum over its modules. The delay brings 64 samples, and the gain and the
    // copy bring none.
    EXPECT_EQ(order.GetLatency(), 64);
    order.SetOrderCode(2);
    EXPECT_EQ(Positions(order.GetPermutation()), (std::vector<int32_t>{2, 0, 1}));
    // The selection counts places in the processing order. With positions {2, 0, 1}, place 0 is
    // module 2 of the list.
    order.SetSelected(0);
    EXPECT_EQ(order.GetSelectedModule(), &order.GetModule(2));
    // The host sets the code through the parameter; the block decodes it.
    order.m_order.SetValue(0.0);
    // The parameter's value and the decoded permutation are separate state. The flag marks the
    // change, and the block that follows brings the permutation into line.
    order.SetParametersChanged(true);
    RunConstantBlocks(test, 1, 64, 0.0f, 0.0f);
    EXPECT_EQ(Positions(order.GetPermutation()), (std::vector<int32_t>{0, 1, 2}));
    order.GetModule(1).Enabled.SetOn(false);
    EXPECT_EQ(order.GetLatency(), 0) << "a switched-off module adds no latency";
}

TEST(ZeAudioPluginOrderTest, AModuleWhoseLatencyChangesHasTheListReportItsNewLatency)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.AddModuleLast(ZeDelayTestType());
    RunConstantBlocks(test, 1, 64, 0.0f, 0.0f);
    // Reports to the host travel through this queue, so whatever the set-up posted is delivered
    // here, before the record is cleared. Otherwise an early report could be taken for the one
    // under test.
    ZeGlobalEventQueue().Run();
    test.adapter.latencies.clear();
    // The module's delay grows and it reports so; the list checks at its next block.
    auto& delay = static_cast<ZeDelayTestPlugin&>(order.GetModule(0).GetPlugin());
    delay.delay = 96;
    delay.UpdateLatency();
    // The order matters: the block notices the changed latency, and the queue run after it carries
    // the report to the adapter. Running the queue first would leave the record empty.
    RunConstantBlocks(test, 1, 64, 0.0f, 0.0f);
    ZeGlobalEventQueue().Run();
    // Fatal on purpose, since back() on an empty vector is undefined.
    ASSERT_FALSE(test.adapter.latencies.empty()) << "the host hears of the new latency";
    EXPECT_EQ(test.adapter.latencies.back(), 96);
}

TEST(ZeAudioPluginOrderTest, AThirteenthModuleIsRefused)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    for (int32_t i = 0; i < 12; ++i)
        order.AddModuleLast(ZeCopyTestType());
    try
    {
        order.AddModuleLast(ZeCopyTestType());
        // Reached when the call above did not throw. Catching by hand instead of using
        // EXPECT_THROW lets the message be compared too.
        FAIL();
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Sorry, but you cannot add any more items.");
    }
    // The refusal comes without a trace in the list: the twelve modules are still there and no
    // thirteenth was half added.
    EXPECT_EQ(order.GetModuleCount(), 12);
}

TEST(ZeAudioPluginOrderTest, StoreRoundTrip)
{
    // Declared outside the inner scope so that it outlives the first host. The second host then
    // has nothing but the tree to restore from.
    ZeXMLElement tree(ZeString("state"));
    {
        ZeTestHost test(new ZeOrderTestPlugin());
        auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
        order.AddModuleLast(ZeGainTestType());
        order.AddModuleLast(ZeDelayTestType());
        order.AddModuleLast(ZeGainTestType());
        GainOf(order, 2).gain.SetValue(-6.0);
        order.GetModule(1).Enabled.SetOn(false);
        order.GetModule(0).Name = ZeString("Lead");
        order.SetOrderCode(2);
        order.m_modularCollapsed = true;
        // Store works in both directions, and the context decides which: with kSaving it writes
        // into the tree, with 0, as further down, it reads from it.
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        order.Store(save);
    }
    ZeXMLElement* plugins = tree.FindSubItem(ZeString("Plugins"));
    ASSERT_NE(plugins, nullptr);
    EXPECT_EQ(plugins->CountSubItems(ZeString("Plugin")), 3);
    // The order is kept as the decimal text of its code, 2 for {2, 0, 1}, not as a list of
    // positions.
    EXPECT_EQ(tree.GetAttributeString(ZeHashedString("Order"), ZeString()).ToUTF8(), "2");

    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    ZeStoreContext load{0, &tree};
    order.Store(load);
    ASSERT_EQ(order.GetModuleCount(), 3);
    EXPECT_EQ(order.GetModule(0).Name.ToUTF8(), "Lead");
    EXPECT_EQ(order.GetModule(1).Id.ToUTF8(), "DelayTest");
    EXPECT_FALSE(order.GetModule(1).Enabled.IsOn());
    EXPECT_DOUBLE_EQ(GainOf(order, 2).gain.GetValue(), -6.0);
    EXPECT_EQ(Positions(order.GetPermutation()), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_TRUE(order.m_modularCollapsed);

    // Saving the list order writes no "Order"; a state without it loads the list order.
    order.SetOrderCode(0);
    ZeXMLElement again(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &again};
    order.Store(save);
    // A missing attribute and a stored code of 0 mean the same order, so the default is left out
    // of the tree.
    EXPECT_EQ(again.FindAttribute(ZeHashedString("Order")), nullptr);
}

TEST(ZeAudioPluginOrderTest, MoreThanTwelveStoredModulesLoadTheFirstTwelve)
{
    ZeXMLElement tree(ZeString("state"));
    ZeXMLElement* plugins = tree.AddSubItem(ZeString("Plugins"));
    for (int32_t i = 0; i < 14; ++i)
    {
        ZeXMLElement* item = plugins->AddSubItem(ZeString("Plugin"));
        // In a stored item "Name" carries the type's id, which comes back as the module's Id,
        // while "FullName" carries the module's own name, which comes back as its Name.
        item->SetAttribute(ZeHashedString("Name"), ZeVariant(ZeString("CopyTest")));
        item->SetAttribute(ZeHashedString("FullName"),
                           ZeVariant(ZeString::FromUTF8(("Copy " + std::to_string(i + 1)).c_str())));
    }
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    ZeStoreContext load{0, &tree};
    order.Store(load);
    EXPECT_EQ(order.GetModuleCount(), 12);
    // The permutation must cover exactly the modules that were loaded. A count of 14 here would
    // point past the end of the list.
    EXPECT_EQ(order.GetPermutation().count, 12);
    // Loading too many modules does not throw, unlike adding one too many. The items left out are
    // named in the load error text, joined by commas.
    const std::string report = order.GetSharedState().loadErrorText.ToUTF8();
    EXPECT_NE(report.find("Copy 13, Copy 14"), std::string::npos) << report;
}

TEST(ZeAudioPluginOrderTest, ADamagedListKeepsThePreviousModules)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.AddModuleLast(ZeGainTestType());
    order.AddModuleLast(ZeDelayTestType());
    GainOf(order, 0).gain.SetValue(3.0);
    ZeXMLElement tree(ZeString("state"));
    ZeXMLElement* plugins = tree.AddSubItem(ZeString("Plugins"));
    // The first item is sound and the second lacks its type id, so the load fails partway. The
    // CopyTest item must not reach the list on its own.
    plugins->AddSubItem(ZeString("Plugin"))->SetAttribute(ZeHashedString("Name"), ZeVariant(ZeString("CopyTest")));
    plugins->AddSubItem(ZeString("Plugin"))->SetAttribute(ZeHashedString("FullName"), ZeVariant(ZeString("X")));
    ZeStoreContext load{0, &tree};
    order.Store(load);
    ASSERT_EQ(order.GetModuleCount(), 2) << "the previous list stays";
    EXPECT_EQ(order.GetModule(0).Id.ToUTF8(), "GainTest");
    EXPECT_DOUBLE_EQ(GainOf(order, 0).gain.GetValue(), 3.0) << "with its settings";
    EXPECT_EQ(order.GetSharedState().loadErrorText.ToUTF8(), "Could not find required attribute (Name).");

    // An unknown type is skipped; the others load.
    ZeXMLElement mixed(ZeString("state"));
    ZeXMLElement* items = mixed.AddSubItem(ZeString("Plugins"));
    // A type id that is present but unknown costs just its own item, while a missing id, as above,
    // refuses the whole stored list. This load therefore does replace the two earlier modules.
    items->AddSubItem(ZeString("Plugin"))->SetAttribute(ZeHashedString("Name"), ZeVariant(ZeString("Reverb")));
    items->AddSubItem(ZeString("Plugin"))->SetAttribute(ZeHashedString("Name"), ZeVariant(ZeString("CopyTest")));
    ZeStoreContext other{0, &mixed};
    order.Store(other);
    ASSERT_EQ(order.GetModuleCount(), 1);
    EXPECT_EQ(order.GetModule(0).Id.ToUTF8(), "CopyTest");
}

TEST(ZeAudioPluginOrderTest, RepeatedNamesAreRepairedOnLoad)
{
    ZeXMLElement tree(ZeString("state"));
    ZeXMLElement* plugins = tree.AddSubItem(ZeString("Plugins"));
    for (int32_t i = 0; i < 2; ++i)
    {
        ZeXMLElement* item = plugins->AddSubItem(ZeString("Plugin"));
        item->SetAttribute(ZeHashedString("Name"), ZeVariant(ZeString("CopyTest")));
        item->SetAttribute(ZeHashedString("FullName"), ZeVariant(ZeString("Same")));
    }
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    ZeStoreContext load{0, &tree};
    order.Store(load);
    ASSERT_EQ(order.GetModuleCount(), 2);
    EXPECT_EQ(order.GetModule(0).Name.ToUTF8(), "Same");
    // The first module keeps the stored name. The second, which would repeat it, gets a name made
    // of its type id and a number, as a newly added module does.
    EXPECT_EQ(order.GetModule(1).Name.ToUTF8(), "CopyTest 1");
}

namespace
{
/// An order plug-in with one multiparameter of its own.
class MultiOrder : public ZeOrderTestPlugin
{
public:
    // Set in the constructor, so the count is in place before the test host receives the plug-in.
    MultiOrder() { m_multiParameterCount = 1; }
};
} // namespace

TEST(ZeAudioPluginOrderTest, ALoadDropsTheMultiParameterLinksBeforeTheModulesChange)
{
    ZeTestHost test(new MultiOrder());
    auto& order = static_cast<MultiOrder&>(test.plugin());
    order.AddModuleLast(ZeGainTestType());
    ZeGlobalEventQueue().Run();
    ZeMultiParameter& multi = *ZePluginModulation(order).GetMultiParameter(0);
    // Links address a parameter by its index in the plug-in. The check below stops the test when
    // the search gives a negative index, before a link is made with it.
    const int32_t target = order.FindParameterObject(&GainOf(order, 0).gain);
    ASSERT_GE(target, 0);
    ASSERT_NE(multi.AddLink(target), nullptr);
    ZeXMLElement tree(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    order.Store(save);

    // The modules go while no link still names a parameter of theirs.
    int32_t linksSeen = -1;
    ZeEventReceiver receiver;
    order.OnBeforeChange.AddHandler(&receiver, [&](ZePluginEventArgs&) { linksSeen = multi.GetLinkCount(); });
    ZeStoreContext load{0, &tree};
    order.Store(load);
    EXPECT_EQ(linksSeen, 0);
    // What was stored comes back: the module and the link to its gain.
    ASSERT_EQ(order.GetModuleCount(), 1);
    ASSERT_EQ(multi.GetLinkCount(), 1);
    // The index is looked up anew because the load has rebuilt the list. The link must name the
    // gain of the module that is there now.
    EXPECT_EQ(multi.GetLink(0)->GetTargetIndex(), order.FindParameterObject(&GainOf(order, 0).gain));
}

TEST(ZeAudioPluginOrderTest, AnEditIsOneUndoStepWithTheChangeEvents)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    std::vector<std::string> events;
    ZeEventReceiver receiver;
    order.OnBeforeChange.AddHandler(&receiver, [&](ZePluginEventArgs&) { events.push_back("before"); });
    order.OnAfterChange.AddHandler(&receiver, [&](ZePluginEventArgs&) { events.push_back("after"); });
    order.OnLatencyChangedEvent.AddHandler(&receiver, [&](ZePluginEventArgs&) { events.push_back("latency"); });
    // Taken before the edits, so the checks count steps relative to whatever the history already
    // held.
    const int32_t steps = order.GetUndoHistory().GetCount();
    // A delay is used because it changes the list's latency, from 0 to 64 here and back to 0 on
    // removal. That is what brings the third event after each edit.
    order.AddModuleLast(ZeDelayTestType());
    EXPECT_EQ(order.GetUndoHistory().GetCount(), steps + 1);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after", "latency"}));
    events.clear();
    order.RemoveModule(0, true);
    EXPECT_EQ(order.GetUndoHistory().GetCount(), steps + 2);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after", "latency"}));
    EXPECT_EQ(order.GetModuleCount(), 0);
    // What the two edits raised in this counter they have also lowered again.
    EXPECT_EQ(order.m_automationDepth.load(), 0);
}

TEST(ZeAudioPluginOrderTest, EditsWhileAnotherThreadProcesses)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.AddModuleLast(ZeGainTestType());
    // Declared after the host, so it is destroyed first and the host outlives the thread that
    // processes it.
    ZeProcessingThread audio(test);
    for (int32_t i = 0; i < 40; ++i)
    {
        order.AddModuleLast(i % 2 == 0 ? ZeCopyTestType() : ZeGainTestType());
        // Keeps the list from reaching the limit of twelve: the seventh module, first added at i =
        // 5, makes the oldest one go, and six remain.
        if (order.GetModuleCount() > 6)
            order.RemoveModule(0, true);
        // The code stays in range for the list's length. At i = 0 there are two modules and the
        // code is 0; from i = 1 on there are at least three, which have 3! = 6 codes, and i % 5
        // stops at 4.
        order.SetOrderCode(i % 5);
    }
    EXPECT_EQ(audio.StopAfter(50), 0);
}

TEST(ZeAudioPluginOrderTest, ABlockMeetingAGUISidePermutationChangePassesThroughInsteadOfWaiting)
{
    // The permutation's lock is the plug-in's change lock: an order change on the GUI side holds the
    // plug-in lock before the process lock, so a block meeting it skips at its try of the plug-in
    // lock and copies its input through instead of waiting for the process lock.
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.AddModuleLast(ZeGainTestType());
    GainOf(order, 0).gain.SetValue(kAudioPluginOrderTwiceDB);
    // Past the module's fade-in first.
    EXPECT_NEAR(RunConstantBlocks(test, 8, 64, 0.5f, 0.5f).left, 1.0f, 1e-5);
    ASSERT_NE(order.GetPermutation().lock, nullptr);
    {
        ZeLockHeldElsewhere change(*order.GetPermutation().lock);
        // Compared exactly, because a copied input is bit for bit 0.5, while a processed block
        // would give 1.0.
        EXPECT_EQ(RunConstantBlocks(test, 1, 64, 0.5f, 0.5f).left, 0.5f) << "passed through, not processed";
        // Asked while the lock holder is still in scope. The closing brace ends the holder before
        // the next blocks run.
        EXPECT_FALSE(change.Finish()) << "the block waited for the change";
    }
    // Eight blocks of 64 are 512 samples, enough to get past a fade of 240 before the level is
    // read.
    EXPECT_NEAR(RunConstantBlocks(test, 8, 64, 0.5f, 0.5f).left, 1.0f, 1e-5) << "processed again after the change";
}

TEST(ZeAudioPluginOrderTest, BlocksDoNotAllocate)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.AddModuleLast(ZeGainTestType());
    order.AddModuleLast(ZeDelayTestType());
    order.AddModuleLast(ZeGainTestType());
    EXPECT_EQ(CountBlockAllocations(test, 256), 0);
}

// [SECTION] the selector ------------------------------------------------------------------------------------

TEST(ZeAudioPluginSelectorTest, RunsOnlyTheSelectedModule)
{
    ZeTestHost test(new ZeSelectorTestPlugin());
    auto& selector = static_cast<ZeSelectorTestPlugin&>(test.plugin());
    // An empty list still reports index 0, so callers have to test the selected module for null
    // and not rely on the index.
    EXPECT_EQ(selector.GetSelected(), 0);
    EXPECT_EQ(selector.GetSelectedModule(), nullptr);
    EXPECT_NEAR(RunConstantBlocks(test, 1, 64, 0.5f, 0.25f).left, 0.5f, 1e-7) << "no module: pass-through";
    // One, two and three times the doubling in dB are factors of 2, 4 and 8, so an input of 0.5
    // gives 1.0, 2.0 and 4.0. Each module can be told by its level.
    for (double gain : {kAudioPluginOrderTwiceDB, 2.0 * kAudioPluginOrderTwiceDB, 3.0 * kAudioPluginOrderTwiceDB})
    {
        selector.AddSelectorModule(ZeGainTestType());
        GainOf(selector, selector.GetModuleCount() - 1).gain.SetValue(gain);
    }
    EXPECT_EQ(selector.GetSelected(), 2) << "a new module is selected";
    struct Case
    {
        const char* name;
        double parameter;
        bool enabled;
        float expected;
    };
    for (const Case& c : {Case{"first", 0.0, true, 1.0f}, Case{"second", 1.0, true, 2.0f},
                          Case{"beyond the last", 10.0, true, 4.0f}, Case{"disabled passes", 1.0, false, 0.5f}})
    {
        SCOPED_TRACE(c.name);
        // Written straight to the parameter, past SetSelected, as a value from outside would be. A
        // value of 10 with three modules must then be read as index 2.
        selector.m_selector.SetValue(c.parameter);
        // The selected module follows the parameter at once; no block has to run in between.
        selector.GetSelectedModule()->Enabled.SetOn(c.enabled);
        // Three blocks of 128 are 384 samples, so the third starts at sample 256, past a crossfade
        // of 240.
        const ZeConstantBlockResult r = RunConstantBlocks(test, 3, 128, 0.5f, 0.5f);
        EXPECT_NEAR(r.left, c.expected, 1e-5);
        // The switch belongs to the module and outlasts the row, so it is put back for whatever
        // follows.
        selector.GetSelectedModule()->Enabled.SetOn(true);
    }
    selector.SetSelected(10);
    // SetSelected limits the index before storing it, so the parameter itself holds 2 and not 10.
    EXPECT_DOUBLE_EQ(selector.m_selector.GetValue(), 2.0);
    selector.AddSelectorModule(ZeDelayTestType());
    EXPECT_EQ(selector.GetLatency(), 64);
    selector.SetSelected(0);
    // The selector reports the latency of the selected module alone, where the order plug-in adds
    // up its enabled ones. The delay is still in the list here.
    EXPECT_EQ(selector.GetLatency(), 0);
}

TEST(ZeAudioPluginSelectorTest, StoreRoundTripAndLimit)
{
    ZeXMLElement tree(ZeString("state"));
    {
        ZeTestHost test(new ZeSelectorTestPlugin());
        auto& selector = static_cast<ZeSelectorTestPlugin&>(test.plugin());
        selector.AddSelectorModule(ZeCopyTestType());
        selector.AddSelectorModule(ZeGainTestType());
        selector.AddSelectorModule(ZeCopyTestType());
        // Picks a module other than the last one added. Adding selects the new module, so a load
        // that merely added the three again would end at index 2 instead of 1.
        selector.SetSelected(1);
        GainOf(selector, 1).gain.SetValue(1.5);
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        selector.Store(save);
    }
    ZeTestHost test(new ZeSelectorTestPlugin());
    auto& selector = static_cast<ZeSelectorTestPlugin&>(test.plugin());
    ZeStoreContext load{0, &tree};
    selector.Store(load);
    ASSERT_EQ(selector.GetModuleCount(), 3);
    EXPECT_EQ(selector.GetSelected(), 1);
    EXPECT_DOUBLE_EQ(GainOf(selector, 1).gain.GetValue(), 1.5);
    // Starts from the three loaded modules and adds 61 more, which brings the list exactly to its
    // limit of 64.
    for (int32_t i = selector.GetModuleCount(); i < 64; ++i)
        selector.AddModule(ZeCopyTestType(), false);
    EXPECT_THROW(selector.AddSelectorModule(ZeCopyTestType()), ZeException);
    EXPECT_EQ(selector.GetModuleCount(), 64);
}

TEST(ZeAudioPluginSelectorTest, BlocksDoNotAllocate)
{
    ZeTestHost test(new ZeSelectorTestPlugin());
    auto& selector = static_cast<ZeSelectorTestPlugin&>(test.plugin());
    selector.AddSelectorModule(ZeDelayTestType());
    selector.m_metersAsParameters = true;
    EXPECT_EQ(CountBlockAllocations(test, 256), 0);
}

TEST(ZeAudioPluginSelectorTest, ActiveEffectsAndProcessors)
{
    ZeTestHost test(new ZeSelectorTestPlugin());
    auto& selector = static_cast<ZeSelectorTestPlugin&>(test.plugin());
    EXPECT_EQ(selector.GetSelectedModule(), nullptr) << "an empty list has no active processor";
    EXPECT_EQ(selector.GetSelected(), 0);
    selector.AddSelectorModule(ZeSineTestType());
    selector.AddSelectorModule(ZeSineTestType());
    EXPECT_FALSE(selector.HasActiveEffect()) << "instruments only";
    selector.AddSelectorModule(ZeCopyTestType());
    EXPECT_TRUE(selector.HasActiveEffect());
    EXPECT_EQ(selector.GetProcessorCount(), 3);
    EXPECT_EQ(&selector.GetProcessor(2), &selector.GetModule(2).GetPlugin());
    // There is no module 7, so the index is read as the last one, 2, just as in the block path.
    selector.m_selector.SetValue(7.0);
    EXPECT_EQ(selector.GetSelected(), 2);
}

TEST(ZeAudioPluginOrderTest, SwitchingAModuleInTheRunningChainFadesOverFiveMilliseconds)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.AddModuleLast(ZeGainTestType());
    GainOf(order, 0).gain.SetValue(kAudioPluginOrderTwiceDB);
    EXPECT_NEAR(RunConstantBlocks(test, 2, 256, 0.5f, 0.5f).left, 1.0f, 1e-5) << "set up on, it plays";
    // Off, then on again: 240 samples at 48 kHz move between the output (1.0) and the input (0.5),
    // linearly; the first block of 256 holds each fade and ends on its far side.
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on ? "on" : "off");
        order.GetModule(0).Enabled.SetOn(on);
        std::vector<float> out;
        for (int32_t block = 0; block < 2; ++block)
        {
            // The outputs hold the latest block, so the samples are gathered after each single
            // block.
            RunConstantBlocks(test, 1, 256, 0.5f, 0.5f);
            out.insert(out.end(), test.outputs[0].begin(), test.outputs[0].end());
        }
        int32_t wrong = 0;
        for (int32_t i = 0; i < 512; ++i)
        {
            // Sample 0 is already one step into the fade: g is 1/240 there, 0.5 at sample 119 and
            // 1 from sample 239 on. Switching off thus gives 0.75 at sample 119 and 0.5 at sample
            // 239.
            const double g = std::min((i + 1) / 240.0, 1.0);
            const double expected = 0.5 + 0.5 * (on ? g : 1.0 - g);
            // The counter grows on bad samples alone, because && stops at a good one. The first
            // bad sample is printed in detail and the rest are just counted.
            if (std::fabs(out[static_cast<size_t>(i)] - expected) > 1e-5 && wrong++ == 0)
                ADD_FAILURE() << "sample " << i << ": " << out[static_cast<size_t>(i)] << " for " << expected;
        }
        EXPECT_EQ(wrong, 0);
        const ZeConstantBlockResult settled = RunConstantBlocks(test, 1, 256, 0.5f, 0.5f);
        EXPECT_NEAR(settled.left, on ? 1.0f : 0.5f, 1e-6);
        EXPECT_TRUE(settled.flat);
    }
}

TEST(ZeAudioPluginSelectorTest, AChangeOfSelectionCrossfadesFromTheModuleThatPlayed)
{
    ZeTestHost test(new ZeSelectorTestPlugin());
    auto& selector = static_cast<ZeSelectorTestPlugin&>(test.plugin());
    for (double gain : {kAudioPluginOrderTwiceDB, 2.0 * kAudioPluginOrderTwiceDB})
    {
        selector.AddSelectorModule(ZeGainTestType());
        GainOf(selector, selector.GetModuleCount() - 1).gain.SetValue(gain);
    }
    // Each module once through its first blocks, so that its own gain ramp has settled.
    for (const int32_t warm : {1, 0})
    {
        selector.SetSelected(warm);
        RunConstantBlocks(test, 4, 256, 0.5f, 0.5f);
    }
    EXPECT_NEAR(RunConstantBlocks(test, 1, 256, 0.5f, 0.5f).left, 1.0f, 1e-5);
    // From the first module (1.0) to the second (2.0) over 240 samples from the block the new
    // selection reaches, then the second alone; back to the first the same way.
    for (const int32_t to : {1, 0})
    {
        SCOPED_TRACE(to);
        selector.SetSelected(to);
        std::vector<float> out;
        for (int32_t block = 0; block < 4; ++block)
        {
            RunConstantBlocks(test, 1, 256, 0.5f, 0.5f);
            out.insert(out.end(), test.outputs[0].begin(), test.outputs[0].end());
        }
        const float from = to == 1 ? 1.0f : 2.0f;
        const float target = to == 1 ? 2.0f : 1.0f;
        size_t k = 0;
        // Finds the first sample that leaves the old level. The first step of the fade is 1/240,
        // about 0.004, far above the tolerance of 1e-6, so the search cannot run past it.
        while (k < out.size() && std::fabs(out[k] - from) < 1e-6f)
            ++k;
        // Also guards the reads below: k + 119 and k + 239 lie inside the gathered samples once
        // this holds.
        ASSERT_LT(k + 240, out.size()) << "the selection takes effect";
        EXPECT_EQ(k % 256, 0u) << "at a block's start";
        EXPECT_NEAR(out[k], from + (target - from) / 240.0f, 1e-5);
        // Sample k + 119 is the 120th of 240 steps, the middle of the fade: 1.5 in both
        // directions.
        EXPECT_NEAR(out[k + 119], (from + target) * 0.5f, 1e-5);
        // Step 240 of 240 falls on k + 239, so from there on the old module must have no share
        // left.
        for (size_t i = k + 239; i < out.size(); ++i)
            ASSERT_NEAR(out[i], target, 1e-6) << i;
    }
}

TEST(ZeAudioPluginOrderTest, AModuleInsertedIntoTheRunningChainFadesIn)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.AddModuleLast(ZeGainTestType());
    GainOf(order, 0).gain.SetValue(kAudioPluginOrderTwiceDB);
    EXPECT_NEAR(RunConstantBlocks(test, 3, 256, 0.5f, 0.5f).left, 1.0f, 1e-5);
    // Goes behind the first module, so its input is that module's settled 1.0 and not the host's
    // 0.5.
    order.AddModuleLast(ZeGainTestType());
    GainOf(order, 1).gain.SetValue(kAudioPluginOrderTwiceDB);
    RunConstantBlocks(test, 1, 256, 0.5f, 0.5f);
    // The new module's own gain ramps over its first block from 1 to 2 (1 + i / 256), and its
    // output fades in from its input (1.0) over 240 samples.
    for (const int32_t i : {0, 119, 239, 255})
    {
        const double wet = 1.0 + i / 256.0;
        const double g = std::min((i + 1) / 240.0, 1.0);
        EXPECT_NEAR(test.outputs[0][static_cast<size_t>(i)], 1.0 + (wet - 1.0) * g, 1e-5) << i;
    }
    // One block later both the gain ramp and the fade are done, which leaves 0.5 * 2 * 2.
    EXPECT_NEAR(RunConstantBlocks(test, 1, 256, 0.5f, 0.5f).left, 2.0f, 1e-5);
}
