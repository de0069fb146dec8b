// The host-parameter list, host automation with gestures, timed parameter events and the MIDI queue.
#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "plugin/core/ZeValueRamp.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The audio thread never allocates: the blocks of these tests count what they allocate.
ZE_TEST_COUNTING_OPERATOR_NEW()

namespace
{
// Exercises the plug-in base through small owners that register their own parameters and through a
// test host that logs what the plug-in reports. The tests follow a parameter from its place in the
// host list, through names and lookups, to automation, gestures and timed events, and then check
// the block helpers for mixing, width, balance and meters. Index lookups need InitializeParameters
// first, and the block helpers need Prepare for the sample rate and channel count. Time in the
// gesture tests comes from the counter below, which moves when a test adds to it.
uint32_t g_now = 100000;
// A plain function, because the clock is installed by its address. Whoever installs it puts
// nullptr back at the end, as the setting belongs to the class and would reach later tests.
uint32_t FakeClock()
{
    return g_now;
}

/// A plug-in base whose parameters are registered by the test.
struct ListOwner : ZeAudioPluginBase
{
    ZeDoubleParameter a{ZeDoubleLaw::Percent};
    ZeDoubleParameter b{ZeDoubleLaw::Percent};
    ZeDoubleParameter c{ZeDoubleLaw::Percent};
    // These three arrays are read when CreateParameters runs, so a change takes effect at the next
    // build of the list and not before.
    int32_t orders[3] = {5, 3, 5};
    bool automatable[3] = {false, true, false};
    const char* groups[3] = {"", "", ""};

    // A range of 0 to 1 makes the value and the normalised position the same number, which lets
    // the tests compare GetValue with the positions they send.
    ListOwner()
    {
        a.SetupRange(nullptr, ZeString("A"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
        b.SetupRange(nullptr, ZeString("B"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
        c.SetupRange(nullptr, ZeString("C"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    }
    // Registers a, b and c in this fixed order, which decides between parameters of equal order
    // value.
    void CreateParameters() override
    {
        ZeDoubleParameter* all[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i)
            RegisterParameter(all[i], ZeString::FromUTF8(groups[i]), orders[i], automatable[i] ? 1 : 0, false);
    }
    using ZeAudioPluginBase::KeepClearedRecords;
    using ZeAudioPluginBase::SetActiveChannelCount;
    void Prepare(double rate, int32_t channels)
    {
        SetProcessingSampleRate(rate);
        SetActiveChannelCount(channels);
        SetupBase();
    }
    // Walks one block as a processing loop does: prepare gives the length of the first stretch,
    // and each process call gives the length of the next. cuts receives the stretch lengths, and
    // seen the value of b before the first stretch and after each one, so it ends up one longer
    // than cuts.
    void ProcessEvents(int32_t block, int32_t interval, std::vector<int32_t>& cuts, std::vector<double>& seen)
    {
        int32_t update = interval;
        int32_t length = InterpolationPrepare(block, update, 16);
        int32_t remaining = block;
        seen.push_back(b.GetValue());
        while (remaining > 0)
        {
            // The last stretch may reach past the end of the block, so it is cut to what remains:
            // with an interval of 25 and 512 samples, twenty stretches leave 12.
            const int32_t len = std::min(length, remaining);
            cuts.push_back(len);
            remaining -= len;
            length = InterpolationProcess(len, update);
            seen.push_back(b.GetValue());
        }
        InterpolationFinish();
    }
};
} // namespace

TEST(ZeAudioPluginBaseTest, ListSortsAutomatableFirstByOrderValue)
{
    ListOwner owner;
    owner.InitializeParameters(true);
    ASSERT_EQ(owner.GetRecordCount(), 3);
    // b comes first as the one automatable parameter. a and c share order 5 and so keep their
    // registration order.
    EXPECT_EQ(owner.GetParameterID(0), "B");
    EXPECT_EQ(owner.GetParameterID(1), "A");
    EXPECT_EQ(owner.GetParameterID(2), "C");
    EXPECT_EQ(owner.GetParameterCount(), 1);
    EXPECT_EQ(owner.b.GetHostIndex(), 0);
    EXPECT_TRUE(owner.a.HasFlag(ZeParameterFlag::RouteThroughEvent));
    owner.InitializeParameters(true);
    EXPECT_EQ(owner.GetRecordCount(), 3) << "a second build without clearing changes nothing";

    ListOwner raised;
    raised.orders[0] = 4;
    raised.orders[1] = -1;
    raised.orders[2] = 10;
    // With nothing automatable, the order value alone decides the places.
    raised.automatable[1] = false;
    raised.SetMinimumOrderValue(10);
    raised.InitializeParameters(true);
    EXPECT_EQ(raised.GetParameterID(0), "B") << "order -1 keeps -1 and sorts first";
    EXPECT_EQ(raised.GetParameterID(1), "A") << "4 is raised to 10 and keeps its registration place";
    EXPECT_EQ(raised.GetParameterID(2), "C");

    ListOwner disabled;
    disabled.m_parametersEnabled = false;
    disabled.InitializeParameters(true);
    EXPECT_EQ(disabled.GetRecordCount(), 0);
    EXPECT_EQ(disabled.GetParameterCount(), 0);
}

TEST(ZeAudioPluginBaseTest, AutomationWithoutHostReachesEveryHandlerAsItStandsNow)
{
    // The host count covers the automatable records, which the list puts first.
    struct Owner : ListOwner
    {
        Owner()
        {
            automatable[0] = false;
            automatable[1] = true;
            automatable[2] = true;
        }
        // Clears and builds the list again while the cleared records are kept, so that unchanged
        // parameters can get their old records back. Keeping is switched off afterwards, once the
        // new list has taken what it needs.
        void Rebuild()
        {
            KeepClearedRecords(true);
            ClearParameters();
            InitializeParameters(true);
            KeepClearedRecords(false);
        }
    } owner;
    owner.InitializeParameters(true);
    ASSERT_EQ(owner.GetParameterCount(), 2);
    int32_t heard[3] = {};
    ZeEventReceiver listener;
    auto listen = [&](ZeDoubleParameter& p, int32_t slot)
    { p.OnAutomate.AddHandler(&listener, [&heard, slot](ZeParameterEventArgs&) { ++heard[slot]; }); };
    // Sends everything, changed or not, and returns the running totals, so each expectation
    // includes the calls counted before it.
    auto send = [&]()
    {
        ZeAudioPluginInterface::SendAllAutomation(owner, true);
        return std::vector<int32_t>(heard, heard + 3);
    };
    using V = std::vector<int32_t>;
    EXPECT_EQ(send(), (V{0, 0, 0})) << "nobody listens";
    EXPECT_EQ(send(), (V{0, 0, 0}));
    listen(owner.b, 1);
    EXPECT_EQ(send(), (V{0, 1, 0})) << "a handler added since is heard";
    owner.Rebuild();
    EXPECT_EQ(send(), (V{0, 2, 0})) << "and after the same list is built again";
    owner.b.OnAutomate.RemoveHandlersOf(&listener);
    EXPECT_EQ(send(), (V{0, 2, 0})) << "a handler removed is not";
    // a listens while it is not among the automatable records.
    listen(owner.a, 0);
    // a has a handler, but its record lies beyond the two automatable ones and the send does not
    // reach it.
    EXPECT_EQ(send(), (V{0, 2, 0}));
    EXPECT_EQ(send(), (V{0, 2, 0}));
    owner.automatable[0] = true;
    // a and c change places, so the automatable count stays 2. Anything remembered about who
    // listens must follow the records themselves, because the count does not show this change.
    owner.automatable[2] = false;
    owner.Rebuild();
    ASSERT_EQ(owner.GetParameterCount(), 2);
    EXPECT_EQ(send(), (V{1, 2, 0})) << "the same records in another order, as many automatable";
    EXPECT_EQ(send(), (V{2, 2, 0}));
}

TEST(ZeAudioPluginBaseTest, IdsNamesAndLookups)
{
    ListOwner owner;
    owner.a.SetNames(ZeString("Band 1 A"), ZeString("Band 1 A"));
    owner.groups[1] = "Filter";
    owner.groups[2] = "Amp - Env";
    owner.InitializeParameters(true);
    struct Case
    {
        int32_t index;
        const char* id;
        const char* shortName;
    };
    // b leads because it is automatable. The long name is the id with the group in front, while
    // the short form puts the group in brackets after the name.
    for (const Case& c : {Case{0, "Filter - B", "B (Filter)"}, Case{1, "Band 1 A", "Band 1 A"},
                          Case{2, "Amp - Env - C", "C (Amp - Env)"}})
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(owner.GetParameterID(c.index), ZeString::FromUTF8(c.id));
        EXPECT_EQ(owner.GetParameterName(c.index, false), ZeString::FromUTF8(c.shortName));
        EXPECT_EQ(owner.GetParameterName(c.index, true), ZeString::FromUTF8(c.id));
    }
    struct Lookup
    {
        const char* id;
        int32_t index;
    };
    // The lookup tells upper from lower case: "filter - b" does not find "Filter - B".
    for (const Lookup& l :
         {Lookup{"Filter - B", 0}, Lookup{"A", 1}, Lookup{"filter - b", -1}, Lookup{"", 0}, Lookup{"Nothing", -1}})
    {
        SCOPED_TRACE(l.id);
        EXPECT_EQ(owner.FindParameterIndex(ZeString::FromUTF8(l.id)), l.index);
    }
    EXPECT_EQ(owner.FindParameterObject(&owner.c), 2);
    EXPECT_EQ(owner.GetParameterID(7), "");
    // The texts passed in exclude every parameter whose id contains one of them. A, B and C
    // together rule out all three ids, which gives -1.
    EXPECT_EQ(owner.GetRandomParameter({ZeString("A"), ZeString("B"), ZeString("C")}), -1);
    // The fixed state makes the pick repeatable. "Filter" rules out index 0, and the test accepts
    // either of the two left, so it does not depend on the generator's sequence.
    ZeGlobalRandom::SetState(1);
    const int32_t picked = owner.GetRandomParameter({ZeString("Filter")});
    EXPECT_TRUE(picked == 1 || picked == 2);

    // Ids of 8192 characters or more cannot be stored.
    ZeDoubleParameter longName;
    std::string name(8192, 'x');
    longName.SetupRange(nullptr, ZeString::FromUTF8(name), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    EXPECT_THROW(owner.AddParameter(&longName, ZeString()), ZeException);
}

TEST(ZeAudioPluginBaseTest, AGroupAndANameAreJoinedByOneDash)
{
    ListOwner owner;
    // A group that already ends in the dash gets no second one, which gives "Osc - A". A group of
    // one space still counts as a group and yields the space, the dash and the name.
    owner.groups[0] = "Osc - ";
    owner.groups[1] = " ";
    owner.groups[2] = "";
    owner.InitializeParameters(true);
    struct Case
    {
        int32_t index;
        const char* id;
    };
    // Index 0 is b (the automatable one), then a and c in their order.
    for (const Case& c : {Case{0, "  - B"}, Case{1, "Osc - A"}, Case{2, "C"}})
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(owner.GetParameterID(c.index), ZeString::FromUTF8(c.id));
    }
}

namespace
{
/// A plug-in base whose own parameter collection holds groups: each group names the ids of the
/// parameters after it.
struct GroupedOwner : ZeAudioPluginBase
{
    ZeGroupParameter filter, env, quiet, clear, osc, sub;
    ZeDoubleParameter cutoff{ZeDoubleLaw::Percent};
    ZeDoubleParameter lateDecay{ZeDoubleLaw::Percent};
    ZeDoubleParameter decay{ZeDoubleLaw::Percent};
    ZeDoubleParameter gain{ZeDoubleLaw::Percent};
    ZeDoubleParameter pitch{ZeDoubleLaw::Percent};

    GroupedOwner()
    {
        // Setup gets the owner, so the order of the calls below is the order in the collection,
        // and this order decides which parameters a group names.
        auto group = [this](ZeGroupParameter& g, const char* name, bool ends, bool unnamed)
        {
            g.Setup(this, ZeString::FromUTF8(name), ZeString(), ZeString(), false);
            g.SetFlag(ZeParameterFlag::EndsGroup, ends);
            if (unnamed)
                g.SetLayoutFlags(static_cast<uint8_t>(g.GetLayoutFlags() | ZeGroupParameter::kUnnamed));
        };
        auto value = [this](ZeDoubleParameter& v, const char* name)
        { v.SetupRange(this, ZeString::FromUTF8(name), ZeString(), ZeString(), 0.0, 1.0, 0.0); };
        group(filter, "Filter", true, false);
        value(cutoff, "Cutoff");
        // Env does not end the group before it, so its name is added to Filter's and decay becomes
        // "Filter - Env - Decay".
        group(env, "Env", false, false);
        value(decay, "Decay");
        // An unnamed group that ends nothing leaves the names in force: pitch still falls under
        // Filter and Env.
        group(quiet, "Quiet", false, true);
        value(pitch, "Pitch");
        // Unnamed and ending the group, this one takes the names away, so the next parameter has
        // its bare name as its id.
        group(clear, "Clear", true, true);
        // Shares the name of the earlier decay on purpose: the id "Decay" now belongs to this
        // parameter and is also the former id of the other.
        value(lateDecay, "Decay");
        group(osc, "Osc - ", true, false);
        group(sub, "Sub", false, false);
        value(gain, "Gain");
    }
};
} // namespace

// A group with EndsGroup names the parameters after it; one without it adds its name to the
// group's; an unnamed group changes nothing, or with EndsGroup takes the names away.
TEST(ZeAudioPluginBaseTest, GroupParametersNameTheIdsOfTheParametersAfterThem)
{
    GroupedOwner owner;
    owner.InitializeParameters(true);
    struct Case
    {
        const ZeParameter* parameter;
        const char* id;
    };
    // A group parameter stands under its own name as well, as "Filter - Filter" shows. Clear has
    // no name in front, because it removes the names before its own id is made.
    for (const Case& c :
         {Case{&owner.filter, "Filter - Filter"}, Case{&owner.cutoff, "Filter - Cutoff"},
          Case{&owner.env, "Filter - Env - Env"}, Case{&owner.decay, "Filter - Env - Decay"},
          Case{&owner.quiet, "Filter - Env - Quiet"}, Case{&owner.pitch, "Filter - Env - Pitch"},
          Case{&owner.clear, "Clear"}, Case{&owner.lateDecay, "Decay"}, Case{&owner.osc, "Osc - Osc - "},
          Case{&owner.sub, "Osc - Sub - Sub"}, Case{&owner.gain, "Osc - Sub - Gain"}})
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(owner.GetParameterID(owner.FindParameterObject(c.parameter)).ToUTF8(), c.id);
    }
    // Links and controllers saved before the groups named the ids still find their parameters;
    // a former id that is a present id means the present one.
    struct Lookup
    {
        const char* id;
        const ZeParameter* parameter;
    };
    // "Decay" leads to lateDecay, whose present id it is, and not to decay, which had it formerly.
    // Former ids are matched with case too, so "cutoff" finds nothing.
    for (const Lookup& l :
         {Lookup{"Cutoff", &owner.cutoff}, Lookup{"Filter - Cutoff", &owner.cutoff}, Lookup{"Pitch", &owner.pitch},
          Lookup{"Gain", &owner.gain}, Lookup{"Decay", &owner.lateDecay}, Lookup{"cutoff", nullptr}})
    {
        SCOPED_TRACE(l.id);
        const int32_t expected = l.parameter != nullptr ? owner.FindParameterObject(l.parameter) : -1;
        EXPECT_EQ(owner.FindParameterIndex(ZeString::FromUTF8(l.id)), expected);
        if (expected >= 0)
        {
            EXPECT_EQ(owner.FindParameter(ZeString::FromUTF8(l.id), nullptr), expected);
        }
    }
    // A host that shows the records under a prefix finds them by the prefixed former id too.
    ListOwner host;
    // The record is copied into another owner under a prefix. The prefix must be put in front of
    // the former id as well as the present one, or the last lookup would fail.
    host.CopyParameterRecord(*owner.GetRecord(owner.FindParameterObject(&owner.cutoff)), ZeString("Band 2"));
    EXPECT_EQ(host.GetParameterID(0).ToUTF8(), "Band 2 - Filter - Cutoff");
    EXPECT_EQ(host.FindParameterIndex(ZeString("Band 2 - Cutoff")), 0);
}

TEST(ZeAudioPluginBaseTest, BusNames)
{
    struct Case
    {
        int32_t inputs;
        int32_t outputs;
        int32_t index;
        const char* input;
        const char* output;
    };
    // One bus has no number and its index does not matter, as index 3 shows. The second of exactly
    // two inputs is the side chain, while three inputs are numbered. No input at all counts as not
    // one and gives "In 1".
    const Case cases[] = {{1, 1, 0, "In", "Out"},   {1, 1, 3, "In", "Out"},   {2, 2, 1, "Sidechain", "Out 2"},
                          {2, 2, 0, "In", "Out 1"}, {3, 1, 0, "In 1", "Out"}, {3, 1, 2, "In 3", "Out"},
                          {0, 1, 0, "In 1", "Out"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        ZeCopyTestPlugin plugin;
        plugin.SetBusCounts(c.inputs, c.outputs);
        EXPECT_EQ(plugin.GetInputBusName(c.index), ZeString::FromUTF8(c.input));
        EXPECT_EQ(plugin.GetOutputBusName(c.index), ZeString::FromUTF8(c.output));
    }
}

// A finished set-up tells the host when a parameter's name changed since it last heard, also
// without an editor, and only then.
TEST(ZeAudioPluginBaseTest, ASetUpTellsTheHostOfChangedParameterNamesOnce)
{
    ZeTestHost host(new ZeGainTestPlugin());
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    // Runs whatever the construction left in the queue, so that told is a settled starting count.
    ZeGlobalEventQueue().Run();
    const int32_t told = host.adapter.namesChanged;

    plugin.Setup();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(host.adapter.namesChanged, told) << "the names stayed";

    // A list built again under a new name, as a configuration change does before its set-up.
    plugin.gain.SetNames(ZeString("Volume"), ZeString("Vol"));
    {
        // The rebuild runs with all three locks held, taken in the order host parameters, plug-in,
        // process. The set-up comes after they are released at the end of this scope.
        ZeLockGuard hostParameters(plugin.GetHostParameterLock(), true, 1);
        ZeLockGuard pluginLock(plugin.GetPluginLock(), true, 1);
        ZeLockGuard processLock(plugin.GetProcessLock(), true, 1);
        plugin.RebuildParameterList();
    }
    EXPECT_EQ(host.adapter.namesChanged, told) << "the rebuild alone tells nothing";
    plugin.Setup();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(host.adapter.namesChanged, told + 1);

    // The count goes up once per change of name: after the second set-up the host's knowledge is
    // up to date, so a third has nothing to tell.
    plugin.Setup();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(host.adapter.namesChanged, told + 1) << "the host knows the new name already";
}

TEST(ZeAudioPluginBaseTest, ChangesReachTheHostOnceAndWithoutEcho)
{
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    const int32_t index = plugin.FindParameterObject(&static_cast<ZeGainTestPlugin&>(plugin).gain);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, plugin.GetParameterCount());
    const double last = plugin.GetRecord(index)->lastValue;

    // An ignored change must also leave lastValue alone. If it moved lastValue by 5e-9, the next
    // call would differ by just 5e-9 and be ignored too, and small steps could drift on without
    // the host hearing of them.
    plugin.ChangeParameter(index, last + 5e-9);
    EXPECT_TRUE(host.adapter.values.empty()) << "a change below 1e-8 is ignored";
    plugin.ChangeParameter(index, last + 1e-8);
    ASSERT_EQ(host.adapter.values.size(), 1u);
    EXPECT_EQ(host.adapter.log.front(), "begin " + std::to_string(index));

    // A depth above zero stands for automation being sent. The change is then neither reported nor
    // remembered, so lastValue stays at what the host was last told.
    ++plugin.m_automationDepth;
    plugin.ChangeParameter(index, 0.9);
    --plugin.m_automationDepth;
    EXPECT_EQ(host.adapter.values.size(), 1u) << "nothing is reported while automation is being sent";
    EXPECT_DOUBLE_EQ(plugin.GetRecord(index)->lastValue, last + 1e-8);

    // A non-automatable parameter is not sent to the host.
    const int32_t hidden = plugin.FindParameterObject(&plugin.GetBypassParameter());
    // The bypass parameter has a record, but its index lies at or beyond the automatable count,
    // and the host is told only of indexes below it.
    ASSERT_GE(hidden, plugin.GetParameterCount());
    plugin.ChangeParameter(hidden, 1.0);
    EXPECT_EQ(host.adapter.values.size(), 1u);

    host.adapter.log.clear();
    ZeAudioPluginInterface::SendAllAutomation(plugin, true);
    const size_t sent = host.adapter.values.size();
    EXPECT_GT(sent, 1u);
    EXPECT_EQ(host.adapter.GetOpenGestureCount(), 0) << "every gesture ends";
    // With false, just the values that differ from the last ones sent go out; the call above has
    // brought them all up to date.
    ZeAudioPluginInterface::SendAllAutomation(plugin, false);
    EXPECT_EQ(host.adapter.values.size(), sent) << "nothing changed since";
}

// A host parameter's automation event hands the parameter's own value to the host and keeps the
// value it replaced as an undo step; index -1 and a plug-in without a host interface send nothing.
TEST(ZeAudioPluginBaseTest, AnAutomationEventSendsTheParameterValueAndKeepsTheOldOne)
{
    ZeTestHost host(new ZeGainTestPlugin());
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    const int32_t index = plugin.FindParameterObject(&plugin.gain);
    ASSERT_GE(index, 0);
    const double before = plugin.GetRecord(index)->lastValue;
    const int32_t steps = plugin.GetUndoHistory().GetCount();
    const size_t sent = host.adapter.values.size();

    // Picks a target on the other side of 0.5, so the value moves by at least 0.25 wherever it
    // started, well above the 1e-8 threshold.
    plugin.gain.SetNormalizedValue(before > 0.5 ? 0.25 : 0.75);
    const double now = plugin.gain.GetNormalisedValue();
    ASSERT_GT(std::fabs(now - before), 1e-8);
    ZeParameterEventArgs args{&plugin.gain};
    // Calls the handlers right here, so the host's log can be read without running the event
    // queue.
    plugin.gain.OnAutomate.ExecuteImmediately(args);
    ASSERT_EQ(host.adapter.values.size(), sent + 1);
    EXPECT_DOUBLE_EQ(host.adapter.values.back(), now);
    EXPECT_DOUBLE_EQ(plugin.GetRecord(index)->lastValue, now);
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), steps + 1) << "the replaced value is an undo step";

    plugin.ChangeParameter(-1, 0.5);
    EXPECT_EQ(host.adapter.values.size(), sent + 1);

    // The same plug-in without a test host around it. Its list gives the gain the same index,
    // which shows that the missing handler comes from the missing host interface and not from a
    // different list.
    ZeGainTestPlugin alone;
    alone.Setup();
    alone.InitializeParameters(false);
    ASSERT_EQ(alone.FindParameterObject(&alone.gain), index);
    EXPECT_FALSE(alone.gain.OnAutomate.HasHandlers()) << "nothing listens without a host interface";
}

TEST(ZeAudioPluginBaseTest, GesturesEndASecondAfterTheLastChange)
{
    ZeAudioPluginBase::SetMillisecondClock(&FakeClock);
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    const int32_t index = plugin.FindParameterObject(&static_cast<ZeGainTestPlugin&>(plugin).gain);
    // The first value opens the gesture. The second, 500 ms later, falls inside it and restarts
    // the wait, so the log has a single begin.
    host.adapter.SendAutomation(index, 0.1);
    g_now += 500;
    host.adapter.SendAutomation(index, 0.2);
    // Exactly 1000 ms after the last change the gesture is still open; one millisecond more ends
    // it. The limit has to be exceeded, not just reached.
    g_now += 1000;
    host.adapter.OnTimer();
    EXPECT_EQ(host.adapter.GetOpenGestureCount(), 1);
    g_now += 1;
    host.adapter.OnTimer();
    EXPECT_EQ(host.adapter.GetOpenGestureCount(), 0);
    const std::vector<std::string> expected = {"begin " + std::to_string(index), "automate " + std::to_string(index),
                                               "automate " + std::to_string(index), "end " + std::to_string(index)};
    EXPECT_EQ(host.adapter.log, expected);
    host.adapter.SendAutomation(plugin.GetParameterCount(), 0.5);
    EXPECT_EQ(host.adapter.log.size(), expected.size()) << "an index at the automatable count is ignored";
    ZeAudioPluginBase::SetMillisecondClock(nullptr);
}

// The interface ticks by itself: its timer, started when it is made, ends an idle gesture with the
// GUI thread's timer dispatch, 100 ms after the dispatch first saw it.
TEST(ZeAudioPluginBaseTest, TheInterfacesOwnTimerEndsAnIdleGesture)
{
    ZeAudioPluginBase::SetMillisecondClock(&FakeClock);
    ZeTestHost host(new ZeGainTestPlugin());
    EXPECT_TRUE(host.adapter.IsRunning());
    ZeAudioPlugin& plugin = host.plugin();
    host.adapter.SendAutomation(plugin.FindParameterObject(&static_cast<ZeGainTestPlugin&>(plugin).gain), 0.3);
    ASSERT_EQ(host.adapter.GetOpenGestureCount(), 1);
    // The gesture is already idle for long enough, so what the test waits for is the timer alone.
    g_now += 1001;
    // The dispatch takes its own time in milliseconds, independent of the fake clock, so any
    // starting value serves.
    const int64_t start = 1000000;
    ZeTimer::DispatchDue(start); // anchors the timer
    EXPECT_EQ(host.adapter.GetOpenGestureCount(), 1);
    ZeTimer::DispatchDue(start + 100);
    EXPECT_EQ(host.adapter.GetOpenGestureCount(), 0);
    EXPECT_EQ(host.adapter.log.back().substr(0, 4), "end ");
    ZeAudioPluginBase::SetMillisecondClock(nullptr);
}

TEST(ZeAudioPluginBaseTest, TimedEventsRampBetweenBreakpoints)
{
    struct Case
    {
        const char* name;
        int32_t interval;
        std::vector<int32_t> cuts;
        std::vector<double> seen;
    };
    // Old value 0, events A = 0.4 at 100 and B = 0.8 at 200.
    const Case cases[] = {
        {"cut at the breakpoints", 512, {100, 100, 312}, {0.0, 0.4, 0.8, 0.8}},
        {"update interval 25",
         25,
         {25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 12},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ListOwner owner;
        owner.InitializeParameters(true);
        const int32_t index = owner.FindParameterObject(&owner.b);
        owner.SetParameterEdited(100, index, 0.4);
        owner.SetParameterEdited(200, index, 0.8);
        // Both events belong to one parameter and therefore share one node with two breakpoints.
        EXPECT_EQ(owner.GetActiveNodeCount(), 1);
        std::vector<int32_t> cuts;
        std::vector<double> seen;
        owner.ProcessEvents(512, c.interval, cuts, seen);
        EXPECT_EQ(cuts, c.cuts);
        if (!c.seen.empty())
        {
            ASSERT_EQ(seen.size(), c.seen.size());
            for (size_t i = 0; i < seen.size(); ++i)
                EXPECT_NEAR(seen[i], c.seen[i], 1e-12) << i;
        }
        else
        {
            // After 25 of the 100 samples to the first breakpoint the value is 0.4 * 25 / 100 =
            // 0.1.
            EXPECT_NEAR(seen[1], 0.1, 1e-12) << "a quarter of the way to A";
        }
        EXPECT_EQ(owner.GetActiveNodeCount(), 0) << "the node retires at its last breakpoint";
    }
}

TEST(ZeAudioPluginBaseTest, TimedEventEdgeCases)
{
    ListOwner owner;
    owner.InitializeParameters(true);
    const int32_t index = owner.FindParameterObject(&owner.b);
    owner.SetParameterEdited(0, index, 0.5);
    EXPECT_EQ(owner.GetActiveNodeCount(), 0) << "position 0 applies at once";
    EXPECT_DOUBLE_EQ(owner.b.GetValue(), 0.5);
    // The difference of 5e-9 lies below the threshold for a change, so nothing is scheduled even
    // though the position is inside the block.
    owner.SetParameterEdited(100, index, 0.5 + 5e-9);
    EXPECT_EQ(owner.GetActiveNodeCount(), 0) << "an unchanged value makes no node";
    // With sample-accurate events off, the position is ignored and the value is applied at once.
    owner.m_sampleAccurateEvents = false;
    owner.SetParameterEdited(100, index, 0.7);
    EXPECT_DOUBLE_EQ(owner.b.GetValue(), 0.7);
    owner.m_sampleAccurateEvents = true;

    for (int32_t i = 1; i <= 10; ++i)
        owner.SetParameterEdited(i * 3, index, i / 100.0);
    EXPECT_EQ(owner.GetActiveNodeCount(), 1);
    // The ten events lie at 3, 6 and so on up to 30, all in one node, and the nearest one decides
    // the next event position.
    EXPECT_EQ(owner.GetNextEventPosition(), 3);
    // Position 2 lies before all ten breakpoints, so they are dropped and the block has one cut,
    // at 2, with 510 samples after it.
    owner.SetParameterEdited(2, index, 0.9);
    std::vector<int32_t> cuts;
    std::vector<double> seen;
    owner.ProcessEvents(512, 512, cuts, seen);
    EXPECT_EQ(cuts, (std::vector<int32_t>{2, 510})) << "an earlier event replaces every later breakpoint";
    EXPECT_NEAR(owner.b.GetValue(), 0.9, 1e-12);

    // A full node keeps accepting events by overwriting its last breakpoint.
    for (int32_t i = 1; i <= 70; ++i)
        owner.SetParameterEdited(i * 3, index, i / 100.0);
    cuts.clear();
    seen.clear();
    // Seventy events went in, but a node has room for 63 breakpoints after its start. The surplus
    // ones each replaced the last, so the value ends at 70 / 100 = 0.7.
    owner.ProcessEvents(512, 512, cuts, seen);
    EXPECT_EQ(cuts.size(), 64u) << "63 breakpoints after the start, then the rest of the block";
    EXPECT_NEAR(owner.b.GetValue(), 0.7, 1e-12) << "the last event overwrote the last breakpoint";

    // The end of the block ramps over the whole next block.
    owner.SetParameterEdited(2147483647, index, 0.1);
    cuts.clear();
    seen.clear();
    owner.ProcessEvents(100, 25, cuts, seen);
    // The ramp runs from 0.7 to 0.1 over 100 samples. Two stretches of 25 bring it halfway, to
    // 0.4.
    EXPECT_NEAR(seen[2], 0.7 - 0.6 * 0.5, 1e-12);
    EXPECT_NEAR(owner.b.GetValue(), 0.1, 1e-12);

    uint8_t note[4] = {0x90, 60, 100, 1};
    for (int32_t i = 0; i < 1025; ++i)
        owner.ScheduleMIDIEvent(i, note);
    // The queue takes all 1025 events. The next one finds it full, so the queue is emptied first
    // and then holds that event alone.
    EXPECT_EQ(owner.GetMIDIQueue().size(), 1025u);
    owner.ScheduleMIDIEvent(7, note);
    ASSERT_EQ(owner.GetMIDIQueue().size(), 1u) << "an overflow loses the pending events, not the new one";
    EXPECT_EQ(owner.GetMIDIQueue()[0].position, 7);
}

namespace
{
/// A parameter whose applied value, once it fails, cannot be read or written: an error that is not
/// the system's own.
struct FailingParameter : ZeDoubleParameter
{
    bool failing = false;
    FailingParameter()
        : ZeDoubleParameter(ZeDoubleLaw::Percent)
    {
    }
    // Reading fails as well as writing, so a change throws at whichever of the two it needs first,
    // whether it is applied at once or scheduled.
    double GetAppliedValue() override { return failing ? Fail() : ZeDoubleParameter::GetAppliedValue(); }
    void ApplyNormalizedValue(double position) override
    {
        if (failing)
            Fail();
        ZeDoubleParameter::ApplyNormalizedValue(position);
    }
    // Declared to return a double so that it can stand in the conditional expression above; it
    // leaves by the exception and returns nothing.
    static double Fail() { throw std::runtime_error("applying failed"); }
};

struct FailingOwner : ZeAudioPluginBase
{
    FailingParameter p;
    FailingOwner() { p.SetupRange(nullptr, ZeString("P"), ZeString(), ZeString(), 0.0, 1.0, 0.0); }
    void CreateParameters() override { RegisterParameter(&p, ZeString(), 0, 1, false); }
};

// Global because the log function that fills it captures nothing. Each case clears it before its
// change.
std::vector<std::string> g_eventLog;
} // namespace

// A change that fails with a foreign error is dropped and logged under the step it failed in: applied
// at once, or timed within the block.
TEST(ZeAudioPluginBaseTest, FailedChangesAreLoggedUnderTheirStep)
{
    const ZeDebugLogFunction previous =
        ZeSetDebugLogFunction([](const ZeString& text) { g_eventLog.push_back(text.ToUTF8()); });
    struct Case
    {
        const char* name;
        int32_t position;
        const char* logged;
    };
    const Case cases[] = {
        {"at once", 0, "SYSTEM EXCEPTION! ZeAudioPluginBase::SetParameterEdited"},
        {"timed", 100, "SYSTEM EXCEPTION! ScheduleAutomationEvent"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FailingOwner owner;
        owner.InitializeParameters(true);
        // Failing starts after the list is built, so the one thing that can throw is the change
        // under test.
        owner.p.failing = true;
        g_eventLog.clear();
        owner.SetParameterEdited(c.position, owner.FindParameterObject(&owner.p), 0.5);
        // Exactly one entry is expected: the error is caught and logged in a single place and does
        // not reach the caller.
        EXPECT_EQ(g_eventLog, std::vector<std::string>{c.logged});
        // A timed change that fails must not leave a half-made node behind for the next block to
        // process.
        EXPECT_EQ(owner.GetActiveNodeCount(), 0);
    }
    // Puts the earlier log function back, since the setting is shared with the tests that follow.
    ZeSetDebugLogFunction(previous);
}

TEST(ZeAudioPluginBaseTest, HostValuesMeetingABusyLockAreKeptForTheNextBlock)
{
    ZeTestHost host(new ZeGainTestPlugin());
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    host.Process(64);
    const int32_t index = plugin.FindParameterObject(&plugin.sideChainMix);
    // The lock is released after the other thread has been joined. A host call that waited for it
    // would therefore hang the test, so reaching the next lines shows that the call returned
    // without the lock.
    plugin.GetHostParameterLock().Lock(true, 1, false);
    // Another thread holds the host-parameter lock: the value cannot go in now.
    std::thread([&plugin, index] { plugin.SetParameterFromHost(0, index, 0.75); }).join();
    plugin.GetHostParameterLock().Unlock(1);
    EXPECT_DOUBLE_EQ(plugin.sideChainMix.GetValue(), 0.0);
    host.Process(64);
    EXPECT_DOUBLE_EQ(plugin.sideChainMix.GetValue(), 0.75) << "applied at the start of the next block";
}

TEST(ZeAudioPluginBaseTest, BlockToolbox)
{
    ListOwner owner;
    owner.Prepare(48000.0, 2);
    float l[4] = {1, 1, 1, 1};
    float a[4] = {};
    float b[4] = {};
    float* one[1] = {l};
    float* two[2] = {a, b};
    // The destination has more channels than the source, so the one source channel is used for
    // both.
    ZeAudioPluginBase::CopyChannels(one, 1, two, 2, 4);
    EXPECT_EQ(b[3], 1.0f) << "one source feeds both destinations";

    ZeDoubleParameter meter(ZeDoubleLaw::Plain);
    meter.SetRange(-60.0, 6.0);
    meter.SetValue(0.0);
    // 48000 samples at 48 kHz are one second. The level given is the bottom of the range, so the
    // fall rate alone sets the result: 0 - 40 = -40.
    owner.UpdateMeterFall(meter, -60.0, 48000);
    EXPECT_NEAR(meter.GetValue(), -40.0, 1e-9) << "40 per second";
    owner.UpdateMeterPeak(meter, 20.0, 1);
    EXPECT_EQ(meter.GetValue(), 6.0) << "a level above the maximum shows the maximum";

    struct MixCase
    {
        const char* name;
        bool equalPower;
        double mix;
        float expected;
    };
    for (const MixCase& c :
         {MixCase{"equal power", true, 0.5, 2.0f * 0.70710677f}, MixCase{"linear", false, 0.25, 1.0f}})
    {
        SCOPED_TRACE(c.name);
        ZeDoubleParameter mix(ZeDoubleLaw::Percent);
        mix.SetValue(c.mix);
        // The last mix equals the present one, so the gains are constant over the block and any
        // sample may be checked.
        double last = c.mix;
        float wet[4] = {1, 1, 1, 1};
        float dry[4] = {1, 1, 1, 1};
        float* src[2] = {dry, dry};
        float* dst[2] = {wet, wet};
        // One channel is enough for the mix. The count goes back to 2 after the loop, because the
        // stereo helpers below work on two channels.
        owner.SetActiveChannelCount(1);
        owner.MixDryWet(mix, last, src, dst, 4, c.equalPower);
        EXPECT_NEAR(wet[2], c.expected, 1e-6);
    }
    owner.SetActiveChannelCount(2);

    ZeDoubleParameter width(ZeDoubleLaw::Plain);
    width.SetRange(-1.0, 1.0);
    // A width of -1 is mono: both sides get half the sum of left and right, (1 + 0) / 2 = 0.5.
    width.SetValue(-1.0);
    for (bool compensate : {false, true})
    {
        SCOPED_TRACE(compensate);
        float left[2] = {1, 1};
        float right[2] = {0, 0};
        float* stereo[2] = {left, right};
        double last = -1.0;
        owner.ApplyStereoWidth(width, last, stereo, 2, compensate);
        // The compensated case is louder by the square root of two, about 3 dB. This is a
        // different amount from the 2.3 dB that StereoWidthCompensation gives for the same width.
        const float expected = compensate ? 0.70710677f : 0.5f;
        EXPECT_NEAR(left[1], expected, 1e-6);
        EXPECT_NEAR(right[1], expected, 1e-6);
    }

    ZeDoubleParameter balance(ZeDoubleLaw::Plain);
    balance.SetRange(-2.0, 2.0);
    // The value lies beyond 1, where the balance is already complete. The ramp is therefore worked
    // out to 1, with steps of (1 - 0.8) / 10 = 0.02, and the tenth sample has 0.8 + 9 * 0.02 =
    // 0.98.
    balance.SetValue(1.5);
    double lastBalance = 0.8;
    float outL[10] = {};
    float outR[10] = {};
    // The left input is 1 and the right is silent, so the right output shows directly how much of
    // the left has been moved over.
    const float inL[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const float inR[10] = {};
    owner.ApplyBalance(balance, lastBalance, inL, inR, outL, outR, 10, false);
    EXPECT_NEAR(outR[0], 0.8f, 1e-6);
    EXPECT_NEAR(outR[9], 0.98f, 1e-6) << "a move from 0.8 to 1.5 ramps only up to 1";
    // The remembered value is the one set, not the limited one used for the ramp.
    EXPECT_EQ(lastBalance, 1.5);

    ZeDoubleParameter sum(ZeDoubleLaw::Plain);
    sum.SetRange(0.0, 2.0);
    // In a range of 0 to 2 the middle is the point where source and destination are both at full
    // level.
    sum.SetValue(1.0);
    double lastSum = 1.0;
    float x[1] = {1};
    float y[1] = {1};
    float* src[1] = {x};
    float* dst[1] = {y};
    owner.SetActiveChannelCount(1);
    owner.MixSum(sum, lastSum, src, dst, 1, true);
    EXPECT_NEAR(y[0], 2.0f * 0.70710677f, 1e-6) << "-3 dB where both are full";

    // A moved sum ramps from the last value over the block, then holds the new one.
    lastSum = 0.0;
    float ones[4] = {1, 1, 1, 1};
    float ramped[4] = {1, 1, 1, 1};
    float* from[1] = {ones};
    float* into[1] = {ramped};
    {
        const ZeAllocationCount count;
        owner.MixSum(sum, lastSum, from, into, 4, false);
        EXPECT_EQ(count.Count(), 0) << "the ramp runs on the audio thread";
    }
    EXPECT_EQ(lastSum, 1.0);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_NEAR(ramped[k], 1.0f + 0.25f * k, 1e-6) << k;
}

TEST(ZeAudioPluginBaseTest, AValueRampStepsFromTheLastValueOnlyWhenTheValueMoved)
{
    struct Case
    {
        const char* name;
        double last;
        double live;
        double scale;
        bool moved;
        double start;
        double step;
    };
    // An unmoved ramp starts from the live value, not the last one, times the scale: 0.5 * 2 = 1.
    // The scaled case starts at 1 * -2 = -2 and steps by (0.5 - 1) * -2 / 4 = 0.25, so the sign of
    // the scale turns the direction round.
    for (const Case& c : {Case{"unchanged", 0.5, 0.5, 2.0, false, 1.0, 0.0},
                          Case{"below the threshold", 0.5, 0.5 + 5e-11, 1.0, false, 0.5 + 5e-11, 0.0},
                          Case{"moved up", 0.0, 1.0, 1.0, true, 0.0, 0.25},
                          Case{"moved down, scaled", 1.0, 0.5, -2.0, true, -2.0, 0.25}})
    {
        SCOPED_TRACE(c.name);
        const double live = c.live;
        // The ramp holds a pointer to the live value, so that variable has to outlive it.
        ZeValueRamp ramp{c.last, &live};
        // A value that no case expects, so an output that RampStep left unwritten would show up,
        // also when it reports no move.
        double start = -99.0;
        double step = -99.0;
        EXPECT_EQ(ramp.RampStep(4, c.scale, start, step), c.moved);
        EXPECT_DOUBLE_EQ(start, c.start);
        EXPECT_DOUBLE_EQ(step, c.step);
        // last stays behind when the move is below the threshold, so several tiny moves add up
        // against the same starting point and are noticed once their sum is large enough.
        EXPECT_EQ(ramp.last, c.moved ? c.live : c.last);
    }
}

TEST(ZeAudioPluginBaseTest, AListBuiltAgainKeepsARecordOnlyForTheSameParameterUnderTheSameId)
{
    // What changes between the clearing and the building, and which records come back (the rest
    // are made anew under their new ids).
    struct Case
    {
        const char* name;
        void (*change)(ListOwner&);
        const char* expectedIDs;
        // Whether each parameter's record survives. That depends on the parameter and its id, so a
        // new order value or a new place in the list keeps it, while a changed name or group does
        // not.
        bool keptA, keptB, keptC;
    };
    const Case cases[] = {
        {"nothing", [](ListOwner&) {}, "B A C", true, true, true},
        {"a name", [](ListOwner& o) { o.a.SetNames(ZeString("A2"), ZeString("A")); }, "B A2 C", false, true, true},
        {"the same names again", [](ListOwner& o) { o.a.SetNames(ZeString("A"), ZeString("A")); }, "B A C", true, true,
         true},
        {"the host takes the short name",
         [](ListOwner& o)
         {
             o.c.SetNames(ZeString("C"), ZeString("SC"));
             // This flag makes the list use the short name, so the id becomes "SC" although the
             // long name is still "C".
             o.c.SetFlag(ZeParameterFlag::HostShortName, true);
         },
         "B A SC", true, true, false},
        {"a group text", [](ListOwner& o) { o.groups[1] = "G"; }, "G - B A C", true, false, true},
        {"the order", [](ListOwner& o) { o.orders[0] = 1; }, "B A C", true, true, true},
        {"the order and a name",
         [](ListOwner& o)
         {
             o.automatable[2] = true;
             o.b.SetNames(ZeString("B2"), ZeString("B"));
         },
         "B2 C A", true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ListOwner owner;
        owner.InitializeParameters(true);
        // These pointers are later compared by address and not read through, since some of the
        // records are gone by then.
        const ZeAudioPluginBase::Parameter* before[3] = {owner.GetRecord(owner.FindParameterObject(&owner.a)),
                                                         owner.GetRecord(owner.FindParameterObject(&owner.b)),
                                                         owner.GetRecord(owner.FindParameterObject(&owner.c))};
        // Has to come before the clearing, as records cleared without it are not there to be taken
        // up again.
        owner.KeepClearedRecords(true);
        owner.ClearParameters();
        c.change(owner);
        owner.InitializeParameters(true);
        owner.KeepClearedRecords(false);
        std::string ids;
        for (int32_t i = 0; i < owner.GetRecordCount(); ++i)
        {
            ids += (i > 0 ? " " : "") + owner.GetParameterID(i).ToUTF8();
            // A kept record may land in another place, so its index and the parameter's host index
            // have to be written anew.
            EXPECT_EQ(owner.GetRecord(i)->index, i);
            EXPECT_EQ(owner.GetRecord(i)->parameter->GetHostIndex(), i);
        }
        EXPECT_EQ(ids, c.expectedIDs);
        const ZeDoubleParameter* parameters[3] = {&owner.a, &owner.b, &owner.c};
        const bool kept[3] = {c.keptA, c.keptB, c.keptC};
        for (int k = 0; k < 3; ++k)
        {
            const int32_t index = owner.FindParameterObject(parameters[k]);
            ASSERT_GE(index, 0);
            EXPECT_EQ(owner.GetRecord(index) == before[k], kept[k]) << "parameter " << k;
            // The lookup by id must lead to the rebuilt list and not to places remembered from the
            // old one.
            EXPECT_EQ(owner.FindParameterIndex(owner.GetParameterID(index)), index);
        }
    }
}

TEST(ZeAudioPluginBaseTest, AListBuiltAgainSortsByTheOrderValuesItHasNow)
{
    // The records kept across a clearing come back in the order that the values give now; equal
    // values keep the registration order (A, B, C).
    struct Case
    {
        const char* name;
        int32_t orders[3];
        bool automatable[3];
        // The ids in list order, one letter each, which also lets a letter's position stand for
        // the host index.
        const char* expected;
    };
    // Being automatable counts before the order value: with orders 1, 3 and 2 and just B
    // automatable, B still leads and A and C follow by order. In the last case C moves to the
    // front, and then B with 3 comes before A with 5.
    const Case cases[] = {
        {"unchanged", {5, 3, 5}, {false, true, false}, "BAC"},
        {"order swapped", {1, 3, 2}, {false, true, false}, "BAC"},
        {"all automatable", {5, 3, 4}, {true, true, true}, "BCA"},
        {"ties in registration order", {7, 7, 7}, {true, true, true}, "ABC"},
        {"automatable moves", {5, 3, 5}, {false, false, true}, "CBA"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ListOwner owner;
        owner.InitializeParameters(true);
        ASSERT_EQ(owner.GetParameterID(0), "B");
        std::copy(std::begin(c.orders), std::end(c.orders), owner.orders);
        std::copy(std::begin(c.automatable), std::end(c.automatable), owner.automatable);
        owner.KeepClearedRecords(true);
        owner.ClearParameters();
        owner.InitializeParameters(true);
        owner.KeepClearedRecords(false);
        std::string ids;
        for (int32_t i = 0; i < owner.GetRecordCount(); ++i)
        {
            ids += owner.GetParameterID(i).ToUTF8();
            EXPECT_EQ(owner.GetRecord(i)->index, i);
        }
        EXPECT_EQ(ids, c.expected);
        EXPECT_EQ(owner.a.GetHostIndex(), static_cast<int32_t>(ids.find('A')));
    }
}

TEST(ZeAudioPluginBaseTest, MetersMoveOnTheAudioThreadWhileTheListRefreshesTheirLastValues)
{
    // Meters take a value in every block on the audio thread while the GUI side refreshes the host
    // list's last values (as every settings snapshot for undo does), which reads their positions:
    // the thread sanitizer run holds both sides to atomic access. The meters end where the same
    // blocks leave them with no reader, and the blocks allocate nothing.
    auto setUp = [](ListOwner& owner)
    {
        // Gives two of the meters decibel ranges of their own; a keeps 0 to 1 and takes linear
        // peaks.
        owner.b.SetupRange(nullptr, ZeString("B"), ZeString(), ZeString(), -80.0, 0.0, -80.0);
        owner.c.SetupRange(nullptr, ZeString("C"), ZeString(), ZeString(), -40.0, 0.0, 0.0);
        owner.Prepare(48000.0, 2);
        owner.InitializeParameters(true);
    };
    auto blocks = [](ListOwner& owner) -> int32_t
    {
        // Marks the calling thread as an audio thread for the whole run, and the counter below
        // covers the same stretch.
        const ZeAudioThreadScope audio;
        const ZeAllocationCount count;
        for (int32_t i = 0; i < 2000; ++i)
        {
            // The level runs through 0, 1/7 and so on to 6/7, over and over, so the meters meet
            // both rising and falling input.
            const double level = (i % 7) / 7.0;
            owner.UpdateMeterPeak(owner.a, level, 64);
            // The floor keeps the logarithm away from zero: a silent block gives -200 dB, far
            // below the meter's minimum of -80.
            owner.UpdateMeterFall(owner.b, 20.0 * std::log10(std::max(level, 1e-10)), 64);
            owner.UpdateMeterReduction(owner.c, 1.0 - 0.5 * level, 64);
        }
        return count.Count();
    };
    ListOwner owner;
    ListOwner alone;
    setUp(owner);
    setUp(alone);
    // Starts at a value no count can have, so the check below also fails if the thread never
    // stored its result.
    int32_t allocations = -1;
    std::thread audio([&] { allocations = blocks(owner); });
    for (int32_t i = 0; i < 200; ++i)
        owner.RefreshParameterValues();
    // The join also makes the thread's count and meter values visible here, so everything below is
    // read without a race.
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(blocks(alone), 0);
    const ZeDoubleParameter* meters[] = {&owner.a, &owner.b, &owner.c};
    const ZeDoubleParameter* expected[] = {&alone.a, &alone.b, &alone.c};
    for (int32_t m = 0; m < 3; ++m)
    {
        SCOPED_TRACE(m);
        // Compared exactly: the refresh only reads the positions, so it must not alter a single
        // bit of what the audio thread computes.
        EXPECT_EQ(meters[m]->GetValue(), expected[m]->GetValue());
        EXPECT_EQ(meters[m]->GetProcessingValue(), expected[m]->GetProcessingValue());
    }
    EXPECT_GT(owner.a.GetValue(), 0.0) << "the peak meter holds a decayed peak";
    owner.RefreshParameterValues();
    for (int32_t i = 0; i < owner.GetRecordCount(); ++i)
        EXPECT_EQ(owner.GetRecord(i)->lastValue, owner.GetRecord(i)->parameter->GetNormalisedValue());
}

TEST(ZeAudioPluginBaseTest, DryWetRampsAcrossTheBlockWithoutAllocating)
{
    // A changing mix ramps its gains over the block, here longer than the stretch the ramp is
    // worked out in; on the audio thread, so no allocation.
    ListOwner owner;
    owner.Prepare(48000.0, 2);
    owner.SetActiveChannelCount(2);
    for (bool equalPower : {false, true})
    {
        SCOPED_TRACE(equalPower);
        constexpr int32_t n = 300;
        std::vector<float> dryL(n, 1.0f), dryR(n, -0.5f), wetL(n, 0.25f), wetR(n, 2.0f);
        // The mix overwrites the wet buffers, so the originals are kept to work out the expected
        // output.
        const std::vector<float> wetL0 = wetL, wetR0 = wetR;
        float* src[2] = {dryL.data(), dryR.data()};
        float* dst[2] = {wetL.data(), wetR.data()};
        ZeDoubleParameter mix(ZeDoubleLaw::Percent);
        mix.SetValue(0.8);
        double last = 0.2;
        int32_t allocations = 0;
        {
            // The counter covers the call alone; the vectors above are allocated before it starts.
            const ZeAllocationCount count;
            owner.MixDryWet(mix, last, src, dst, n, equalPower);
            allocations = count.Count();
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(last, 0.8);
        for (int32_t k = 0; k < n; ++k)
        {
            // The ramp starts at the last mix and steps by 0.6 / 300 = 0.002, so the final sample
            // has 0.798 and the next block goes on from 0.8.
            const double x = 0.2 + k * (0.8 - 0.2) / n;
            // The gain is worked out in double and rounded once to float. The comparison below is
            // exact, so rounding at any other place would show.
            const float wet = equalPower ? static_cast<float>(std::sin(x * 1.5707963267948966)) : static_cast<float>(x);
            const float dry =
                equalPower ? static_cast<float>(std::cos(x * 1.5707963267948966)) : static_cast<float>(1.0 - x);
            // The mix kernel fuses the wet product with the rounded dry product.
            ASSERT_EQ(wetL[k], std::fma(wet, wetL0[k], dry * 1.0f)) << k;
            ASSERT_EQ(wetR[k], std::fma(wet, wetR0[k], dry * -0.5f)) << k;
        }
    }
}

namespace
{
// Three channels, two of them active: the first with two buffers, the second processed in place
// (one buffer for both sides), the third inactive.
struct InPlaceChannels
{
    static constexpr int32_t n = 37;
    InPlaceChannels()
    {
        owner.Prepare(48000.0, 3);
        // Three channels are prepared but two made active, so the third would give away a loop
        // that runs over all the prepared ones.
        owner.SetActiveChannelCount(2);
        for (int32_t k = 0; k < n; ++k)
        {
            inL[k] = 0.25f * static_cast<float>(k);
            shared[k] = -0.125f * static_cast<float>(k);
        }
        // Copied after the filling, as the operation may write to the shared buffer.
        shared0 = shared;
    }
    /// Runs the operation with the allocation counter armed; the number of allocations.
    template <class Operation> int32_t Run(Operation operation)
    {
        const ZeAllocationCount count;
        operation(owner, inputs, outputs);
        return count.Count();
    }

    ListOwner owner;
    std::vector<float> inL = std::vector<float>(n), outL = std::vector<float>(n, 0.5f), shared = std::vector<float>(n),
                       third = std::vector<float>(n, 1.0f), thirdOut = std::vector<float>(n, 2.0f);
    std::vector<float> shared0;
    // The pointers are taken from the vectors above while the object is being built, so these two
    // arrays must stay declared after them. A copy of the object would still point into the
    // original's buffers.
    const float* inputs[3] = {inL.data(), shared.data(), third.data()};
    float* outputs[3] = {outL.data(), shared.data(), thirdOut.data()};
};
} // namespace

TEST(ZeAudioPluginBaseTest, TheDryInputIsAddedOnlyWhereInputAndOutputAreTwoBuffers)
{
    InPlaceChannels c;
    EXPECT_EQ(c.Run([](ListOwner& owner, const float* const* in, float* const* out)
                    { owner.AddDryInput(in, out, InPlaceChannels::n); }),
              0);
    for (int32_t k = 0; k < c.n; ++k)
    {
        // The values are multiples of 0.25 and small, so floats hold them without rounding and an
        // exact comparison is right.
        ASSERT_EQ(c.outL[k], 0.5f + 0.25f * static_cast<float>(k)) << k;
        // Adding the input here would double the signal, because reading and writing go to the
        // same buffer.
        ASSERT_EQ(c.shared[k], c.shared0[k]) << "a channel processed in place already holds its dry signal";
        ASSERT_EQ(c.thirdOut[k], 2.0f) << "only the active channels";
    }
}

TEST(ZeAudioPluginBaseTest, ChannelBuffersAreCopiedOnlyWhereSourceAndDestinationAreTwoBuffers)
{
    InPlaceChannels c;
    EXPECT_EQ(c.Run([](ListOwner& owner, const float* const* in, float* const* out)
                    { owner.CopyChannelBuffers(in, out, InPlaceChannels::n); }),
              0);
    EXPECT_EQ(c.outL, c.inL);
    EXPECT_EQ(c.shared, c.shared0) << "a channel in place stays as it is";
    EXPECT_EQ(c.thirdOut, std::vector<float>(c.n, 2.0f)) << "only the active channels";
}

TEST(ZeAudioPluginBaseTest, StereoWidthCompensationFollowsItsDecibelCurves)
{
    struct Case
    {
        double width;
        double decibels;
    };
    // Negative widths follow a straight line, -2.3 dB times the width, so -0.5 gives 1.15.
    // Positive ones follow 0.55 w^2 - 4.85 w: at 1 that is -4.3 dB and at 2 it is 2.2 - 9.7 = -7.5
    // dB. Both meet at 0 dB for width 0.
    for (const Case c : {Case{0.0, 0.0}, Case{1.0, -4.3}, Case{-1.0, 2.3}, Case{0.5, 0.55 * 0.25 - 4.85 * 0.5},
                         Case{-0.5, 1.15}, Case{2.0, 0.55 * 4.0 - 9.7}})
    {
        SCOPED_TRACE(c.width);
        EXPECT_NEAR(ZeAudioPluginBase::StereoWidthCompensation(c.width), std::pow(10.0, c.decibels / 20.0), 1e-12);
    }
    EXPECT_DOUBLE_EQ(ZeAudioPluginBase::StereoWidthCompensation(0.0), 1.0);
}
