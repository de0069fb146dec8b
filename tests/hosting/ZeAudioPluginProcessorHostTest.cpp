// The processor hosts' catalogue lookups (names, base names, aliases and their cycles); the voice
// forwarding of the processor hosts: stale voices, accepting and refusing modules, the released
// start of modules without notes, the selector's latched module, the combined state's Notify; and
// the active module of the list hosts.
#include "plugin/core/ZeVoiceState.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
/// A voice state that counts its notifications.
class CountingState : public ZeVoiceState
{
public:
    // The log belongs to the caller and has to outlive the state.
    explicit CountingState(ZeAudioPlugin* plugin, std::string* log)
        : ZeVoiceState(plugin)
        , m_log(log)
    {
    }
    // Carries no tag, so the log tells how many states were notified but not which ones.
    void Notify() override { *m_log += "N"; }

private:
    std::string* m_log;
};

/// A voiced test plug-in: it keeps a state per voice and writes every voice event into a log
/// shared by the test ("s60" start of note 60, "o" note-off, "r" release, "t" retrigger, "e" end,
/// "b" voice block), each prefixed with its tag.
class VoiceTestPlugin : public ZeGainTestPlugin
{
public:
    std::unique_ptr<ZeVoiceState> CreateVoiceState() override { return std::make_unique<CountingState>(this, log); }
    // Logs before it answers, so a refused start leaves its mark as well. A "?" after the note
    // means the voice came without a state.
    bool StartVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override
    {
        *log += tag + "s" + std::to_string(voice.note) + (state != nullptr ? "" : "?");
        return refuse == 0;
    }
    void NoteOffVoice(const ZeVoiceNote&, ZeVoiceState*) override { *log += tag + "o"; }
    void ReleaseVoice(const ZeVoiceNote&, ZeVoiceState*) override { *log += tag + "r"; }
    void RetriggerVoice(const ZeVoiceNote&, ZeVoiceState*) override { *log += tag + "t"; }
    void EndVoice(const ZeVoiceNote&, ZeVoiceState*) override { *log += tag + "e"; }
    void OnVoiceBlock(int32_t) override { *log += tag + "b"; }
    // Keeps the record it was handed, so a test can check which one the host passed on.
    void NotifySubPlugins(intptr_t value, ZeEventReceiver* record) override
    {
        *log += tag + "n" + std::to_string(value);
        lastRecord = record;
    }

    // Shared by all instances, which makes the order between different modules visible. It also
    // lives on from test to test, so it has to be cleared before each comparison.
    static inline std::string s_log;
    std::string* log = &s_log;
    std::string tag;
    // Any value other than 0 makes StartVoice answer false.
    int32_t refuse = 0;
    ZeEventReceiver* lastRecord = nullptr;
};

// Hosts are given the address of a type, so one static object serves all tests and stays valid as
// long as any host.
const ZeProcessorType& VoiceTestType()
{
    static const ZeProcessorType type = []
    {
        ZeProcessorType t;
        t.displayName = t.typeName = t.baseName = ZeString("VoiceTest");
        t.inputCount = 1;
        t.factory = [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new VoiceTestPlugin(); };
        return t;
    }();
    return type;
}

// The cast is not checked: the module at this index must have been made from VoiceTestType.
VoiceTestPlugin& VoiceOf(ZeAudioPluginListBase& host, int32_t index)
{
    return static_cast<VoiceTestPlugin&>(host.GetModule(index).GetPlugin());
}

/// An order host of count voiced modules tagged "A", "B", ...; the log emptied.
void AddVoiceModules(ZeAudioPluginOrder& host, int32_t count)
{
    // Expects a host without modules, because the tags are given by index from 0. Clearing the log
    // comes last, so that nothing written while the modules are added reaches a test.
    host.AddProcessorType(&VoiceTestType());
    for (int32_t i = 0; i < count; ++i)
    {
        host.AddModuleLast(VoiceTestType());
        VoiceOf(host, i).tag = std::string(1, static_cast<char>('A' + i));
    }
    VoiceTestPlugin::s_log.clear();
}

/// An order host that lets the modules at the marked positions refuse voices.
class PickyOrderPlugin : public ZeOrderTestPlugin
{
public:
    // Refuses by position, before the module is asked. At -1 no position matches and every module
    // accepts.
    bool AcceptsVoiceNote(int32_t position, const ZeVoiceNote&, ZeProcessorStateBlock&) override
    {
        return position != refused;
    }
    int32_t refused = -1;
};
} // namespace

TEST(ZeAudioPluginProcessorHostTest, VoiceEventsReachEveryActiveSubVoiceInOrder)
{
    ZeTestHost test(new PickyOrderPlugin());
    auto& host = static_cast<PickyOrderPlugin&>(test.plugin());
    AddVoiceModules(host, 3);
    host.refused = 1;
    // Set on C only and before the voice starts, so that A shows the start of a module without
    // notes and C that of one with them.
    host.GetModule(2).ReceivesNotes = true;
    std::unique_ptr<ZeVoiceState> state = host.CreateVoiceState();
    // The state of a processor host is a block with one member for each module, in this test A, B
    // and C.
    auto& block = static_cast<ZeProcessorStateBlock&>(*state);
    ASSERT_EQ(block.GetMemberCount(), 3);
    const ZeVoiceNote note{60, 0, 0.8};
    EXPECT_TRUE(host.StartVoice(note, state.get()));
    // B has no entry at all: the host turned the voice down without calling B's StartVoice, which
    // would have logged.
    EXPECT_EQ(VoiceTestPlugin::s_log, "As60Cs60") << "B refused the voice";
    EXPECT_TRUE(block.GetMember(0).IsSubVoiceActive());
    EXPECT_TRUE(block.GetMember(0).IsSubVoiceReleased()) << "A module without notes starts released";
    EXPECT_FALSE(block.GetMember(1).IsSubVoiceActive());
    EXPECT_TRUE(block.GetMember(2).IsSubVoiceActive());
    EXPECT_FALSE(block.GetMember(2).IsSubVoiceReleased());

    VoiceTestPlugin::s_log.clear();
    // Each event goes to all active modules before the next event begins. A still gets its
    // note-off and release although it started as released.
    host.NoteOffVoice(note, state.get());
    host.ReleaseVoice(note, state.get());
    host.RetriggerVoice(note, state.get());
    host.EndVoice(note, state.get());
    EXPECT_EQ(VoiceTestPlugin::s_log, "AoCoArCrAtCtAeCe") << "the inactive sub-voice is left alone";
    EXPECT_TRUE(block.GetMember(2).IsSubVoiceReleased());

    VoiceTestPlugin::s_log.clear();
    // This call names no voice, so it also reaches B, which has no active sub-voice.
    host.OnVoiceBlock(64);
    EXPECT_EQ(VoiceTestPlugin::s_log, "AbBbCb") << "every target's voice block, in position order";

    VoiceTestPlugin::s_log.clear();
    // Notify does not ask whether a sub-voice is active either: B's state is counted too.
    state->Notify();
    EXPECT_EQ(VoiceTestPlugin::s_log, "NNN") << "the combined state forwards Notify to every member";
}

TEST(ZeAudioPluginProcessorHostTest, AStaleOrRefusedVoiceStartsNothing)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& host = static_cast<ZeOrderTestPlugin&>(test.plugin());
    AddVoiceModules(host, 2);
    std::unique_ptr<ZeVoiceState> state = host.CreateVoiceState();
    const ZeVoiceNote note{64, 0, 1.0};
    // A change of the list makes the voices built before it stale.
    host.AddModuleLast(VoiceTestType());
    VoiceOf(host, 2).tag = "C";
    VoiceTestPlugin::s_log.clear();
    // The state was built for two modules and the host now has three. The voice is refused as a
    // whole, even for the two modules that were there before.
    EXPECT_FALSE(host.StartVoice(note, state.get()));
    // The later events of a stale voice are dropped as well, so the log stays empty.
    host.NoteOffVoice(note, state.get());
    host.EndVoice(note, state.get());
    EXPECT_EQ(VoiceTestPlugin::s_log, "");
    // A missing state is answered with false, like a stale one.
    EXPECT_FALSE(host.StartVoice(note, nullptr));

    // A module that answers false keeps its sub-voice inactive.
    std::unique_ptr<ZeVoiceState> fresh = host.CreateVoiceState();
    // Here the module itself refuses: its StartVoice is called and answers false, unlike a refusal
    // by AcceptsVoiceNote.
    VoiceOf(host, 1).refuse = 1;
    // The host reports success although B declined; one refusing module does not stop the others.
    EXPECT_TRUE(host.StartVoice(note, fresh.get()));
    auto& block = static_cast<ZeProcessorStateBlock&>(*fresh);
    EXPECT_TRUE(block.GetMember(0).IsSubVoiceActive());
    EXPECT_FALSE(block.GetMember(1).IsSubVoiceActive());
    VoiceTestPlugin::s_log.clear();
    host.EndVoice(note, fresh.get());
    EXPECT_EQ(VoiceTestPlugin::s_log, "AeCe");
}

TEST(ZeAudioPluginProcessorHostTest, AHostWithoutModulesStartsItsVoiceAndACombinedStateWithoutMembersForwardsNothing)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& host = static_cast<ZeOrderTestPlugin&>(test.plugin());
    std::unique_ptr<ZeVoiceState> state = host.CreateVoiceState();
    // With no modules there is nothing that could refuse, and the start counts as a success.
    EXPECT_TRUE(host.StartVoice(ZeVoiceNote{}, state.get()));
    EXPECT_EQ(static_cast<ZeProcessorStateBlock&>(*state).GetMemberCount(), 0);
    // Has no result to compare; it has to get through a state without members.
    state->Notify();
    // A module plug-in that keeps no voice state gets an empty member.
    host.AddModuleLast(ZeGainTestType());
    std::unique_ptr<ZeVoiceState> one = host.CreateVoiceState();
    auto& block = static_cast<ZeProcessorStateBlock&>(*one);
    ASSERT_EQ(block.GetMemberCount(), 1);
    // The empty member still knows which plug-in it stands for.
    EXPECT_EQ(block.GetMember(0).GetPlugin(), &host.GetModule(0).GetPlugin());
    // The member has no voice state of its own to forward to, and the call has to cope with that.
    one->Notify();
}

// The same situation twice: first the module's lock is held by the thread that builds the voice,
// then by another thread. Only the second makes the voice stale.
TEST(ZeAudioPluginProcessorHostTest, AVoiceBuiltWhileAModuleIsSetUpElsewhereIsStale)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& host = static_cast<ZeOrderTestPlugin&>(test.plugin());
    AddVoiceModules(host, 1);
    ZeLock& lock = host.GetModule(0).GetPlugin().GetPluginLock();
    std::unique_ptr<ZeVoiceState> state;
    std::thread setUp(
        [&]
        {
            // A failed ASSERT only leaves this lambda, not the test; state would then stay null
            // and the start below would fail.
            ASSERT_TRUE(lock.Lock(true, 1, false));
            state = host.CreateVoiceState();
            lock.Unlock(1);
        });
    // Joining before state is used guarantees that the test's thread sees what the other thread
    // wrote.
    setUp.join();
    // Built on the thread that held the lock, it saw no other holder.
    EXPECT_TRUE(host.StartVoice(ZeVoiceNote{}, state.get()));
    // Two flags order the threads: held tells the test that the lock is taken, release tells the
    // holder to let it go.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder(
        [&]
        {
            lock.Lock(true, 1, false);
            held = true;
            while (!release)
                std::this_thread::yield();
            lock.Unlock(1);
        });
    // Without this wait the voice could be built before the lock is taken, and it would then not
    // be stale.
    while (!held)
        std::this_thread::yield();
    std::unique_ptr<ZeVoiceState> stale = host.CreateVoiceState();
    VoiceTestPlugin::s_log.clear();
    // The holder lets go only after this call has returned, so a host that waited for the lock
    // here would hang the test.
    EXPECT_FALSE(host.StartVoiceAt(ZeVoiceNote{}, static_cast<ZeProcessorStateBlock&>(*stale), 0))
        << "a busy module refuses the voice at once";
    release = true;
    holder.join();
    // The lock is free again by now, yet the voice stays refused: it was marked while being built,
    // and only a newly built state can start.
    EXPECT_FALSE(host.StartVoice(ZeVoiceNote{}, stale.get())) << "its stamp is one below the host's";
    EXPECT_EQ(VoiceTestPlugin::s_log, "");
}

TEST(ZeAudioPluginProcessorHostTest, TheSelectorsVoicePlaysThroughTheModuleLatchedAtItsStart)
{
    ZeTestHost test(new ZeSelectorTestPlugin());
    auto& host = static_cast<ZeSelectorTestPlugin&>(test.plugin());
    host.AddProcessorType(&VoiceTestType());
    host.AddSelectorModule(VoiceTestType());
    host.AddSelectorModule(VoiceTestType());
    VoiceOf(host, 0).tag = "A";
    VoiceOf(host, 1).tag = "B";
    // Value 1 selects the second module, B.
    host.m_selector.SetValue(1.0);
    // Both states are built while B is selected. As the second one still plays through A, the
    // module is fixed when the voice starts, not when its state is made.
    std::unique_ptr<ZeVoiceState> first = host.CreateVoiceState();
    std::unique_ptr<ZeVoiceState> second = host.CreateVoiceState();
    VoiceTestPlugin::s_log.clear();
    const ZeVoiceNote note{48, 0, 1.0};
    EXPECT_TRUE(host.StartVoice(note, first.get()));
    host.m_selector.SetValue(0.0);
    EXPECT_TRUE(host.StartVoice(note, second.get()));
    // The selector now stands at A, but the first voice is released in B, where it started.
    host.ReleaseVoice(note, first.get());
    host.EndVoice(note, second.get());
    EXPECT_EQ(VoiceTestPlugin::s_log, "Bs48As48BrAe");
    EXPECT_EQ(static_cast<ZeProcessorStateBlock&>(*first).selection, 1);
}

TEST(ZeAudioPluginProcessorHostTest, ForwardingVoiceEventsAllocatesNothing)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& host = static_cast<ZeOrderTestPlugin&>(test.plugin());
    // Gain modules are used because the voiced test plug-ins append to a log, and a growing string
    // may allocate by itself.
    host.AddModuleLast(ZeGainTestType());
    host.AddModuleLast(ZeGainTestType());
    std::unique_ptr<ZeVoiceState> state = host.CreateVoiceState();
    const ZeVoiceNote note{};
    // Created after the modules and the voice state, whose memory is not part of the claim.
    ZeAllocationCount counter;
    host.StartVoice(note, state.get());
    host.OnVoiceBlock(128);
    host.NoteOffVoice(note, state.get());
    host.ReleaseVoice(note, state.get());
    host.RetriggerVoice(note, state.get());
    host.EndVoice(note, state.get());
    host.NotifySubPlugins(1, nullptr);
    // Read before the selector part is built; that part has a counter of its own.
    EXPECT_EQ(counter.Count(), 0);

    // The selector's latched voices on the same road.
    ZeTestHost selectorTest(new ZeSelectorTestPlugin());
    auto& selector = static_cast<ZeSelectorTestPlugin&>(selectorTest.plugin());
    selector.AddSelectorModule(ZeGainTestType());
    selector.AddSelectorModule(ZeGainTestType());
    std::unique_ptr<ZeVoiceState> latched = selector.CreateVoiceState();
    ZeAllocationCount selectorCounter;
    selector.StartVoice(note, latched.get());
    selector.NoteOffVoice(note, latched.get());
    selector.ReleaseVoice(note, latched.get());
    selector.RetriggerVoice(note, latched.get());
    selector.EndVoice(note, latched.get());
    selector.OnVoiceBlock(64);
    EXPECT_EQ(selectorCounter.Count(), 0);
}

TEST(ZeAudioPluginProcessorHostTest, NotificationsReachEveryModuleWithItsRecord)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& host = static_cast<ZeOrderTestPlugin&>(test.plugin());
    AddVoiceModules(host, 2);
    host.NotifySubPlugins(7, nullptr);
    // Each module gets the value unchanged, in list order.
    EXPECT_EQ(VoiceTestPlugin::s_log, "An7Bn7");
    // The caller passed a null record, and the host put its own entry for the module in its place.
    EXPECT_EQ(VoiceOf(host, 1).lastRecord, &host.GetModule(1));

    ZeTestHost modularTest(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(modularTest.plugin());
    modular.AddProcessorType(&VoiceTestType());
    modular.PlaceModule(0, 0, VoiceTestType(), true);
    modular.PlaceModule(1, 0, VoiceTestType(), true);
    // Switching the module off is followed by a rebuild, so that the plan no longer holds a step
    // for it.
    modular.GetModuleAt(1, 0)->Enabled.SetOn(false);
    modular.RebuildLocked();
    static_cast<VoiceTestPlugin&>(modular.GetModuleAt(0, 0)->GetPlugin()).tag = "X";
    static_cast<VoiceTestPlugin&>(modular.GetModuleAt(1, 0)->GetPlugin()).tag = "Y";
    VoiceTestPlugin::s_log.clear();
    modular.NotifySubPlugins(3, nullptr);
    EXPECT_EQ(VoiceTestPlugin::s_log, "Xn3") << "only the steps of the plan";
}

TEST(ZeAudioPluginListBaseTest, TheActiveModuleFollowsTheOrderOrTheClampedSelection)
{
    ZeTestHost orderHost(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(orderHost.plugin());
    EXPECT_EQ(order.GetActiveProcessor(), nullptr);
    order.AddModuleLast(ZeGainTestType());
    order.AddModuleLast(ZeCopyTestType());
    // With two modules, order code 1 swaps them: position 0 then holds module 1.
    order.SetOrderCode(1);
    // The selection is a position in the order, not a module index, so position 0 leads to the
    // copy module that was added second.
    order.SetSelected(0);
    EXPECT_EQ(order.GetActiveIndex(), 0);
    EXPECT_EQ(order.GetActiveProcessor(), &order.GetModule(order.GetPermutation().positions[0]).GetPlugin());
    EXPECT_EQ(order.GetActiveProcessor(), &order.GetModule(1).GetPlugin());
    // A position beyond the list gives no module; it is not pulled back to the last one, as the
    // selector does below.
    order.SetSelected(5);
    EXPECT_EQ(order.GetActiveProcessor(), nullptr);

    ZeTestHost selectorHost(new ZeSelectorTestPlugin());
    auto& selector = static_cast<ZeSelectorTestPlugin&>(selectorHost.plugin());
    // An empty selector also reports index 0, so the index alone does not prove that a module
    // exists; the processor has to be checked for null.
    EXPECT_EQ(selector.GetActiveIndex(), 0);
    EXPECT_EQ(selector.GetActiveProcessor(), nullptr);
    selector.AddSelectorModule(ZeGainTestType());
    selector.AddSelectorModule(ZeCopyTestType());
    // 40 is far beyond the two modules and ends at the last one, index 1.
    selector.m_selector.SetValue(40.0);
    EXPECT_EQ(selector.GetActiveIndex(), 1);
    EXPECT_EQ(selector.GetActiveProcessor(), &selector.GetModule(1).GetPlugin());
}

TEST(ZeAudioPluginProcessorHostTest, TypesAreFoundByTheirNamesAndAlongTheAliases)
{
    // "Chorus" is the first type's display name and the second's type name.
    ZeProcessorType first = ZeGainTestType();
    first.displayName = ZeString("Chorus");
    first.typeName = ZeString("Ensemble");
    first.baseName = ZeString("Ens");
    ZeProcessorType second = ZeCopyTestType();
    second.displayName = ZeString("Stereo chorus");
    second.typeName = ZeString("Chorus");
    second.baseName = ZeString("Cho");
    ZeAudioPluginModular host;
    host.AddProcessorType(&first);
    host.AddProcessorType(&second);
    host.AddTypeAlias(ZeString("OldChorus"), ZeString("chorus"));
    // An alias may point to another alias: "Oldest" leads to "OldChorus", that one to "chorus",
    // and this matches the second type's type name.
    host.AddTypeAlias(ZeString("Oldest"), ZeString("OldChorus"));
    // These two point at each other. The lookup has to notice the circle and answer null instead
    // of following it without end.
    host.AddTypeAlias(ZeString("Ping"), ZeString("Pong"));
    host.AddTypeAlias(ZeString("Pong"), ZeString("Ping"));
    host.AddTypeAlias(ZeString("Gone"), ZeString());
    struct Case
    {
        const char* text;
        // The plain lookup ignores aliases, so an alias name gives null here and a type only in
        // the next column.
        const ZeProcessorType* byName;
        const ZeProcessorType* withAliases;
    };
    // Letter case does not matter in either lookup, and "ens" shows that base names are searched
    // too. "CHORUS" fits both types, yet finds the one registered later.
    for (const Case& c :
         {Case{"CHORUS", &second, &second}, Case{"ensemble", &first, &first}, Case{"ens", &first, &first},
          Case{"Stereo Chorus", &second, &second}, Case{"OldChorus", nullptr, &second},
          Case{"oldest", nullptr, &second}, Case{"Ping", nullptr, nullptr}, Case{"Gone", nullptr, nullptr},
          Case{"Nothing", nullptr, nullptr}})
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host.FindType(ZeString::FromUTF8(c.text)), c.byName)
            << "a type name wins over an earlier display name";
        EXPECT_EQ(host.FindTypeWithAliases(ZeString::FromUTF8(c.text)), c.withAliases);
    }
    // The same word gives the other type here, because this lookup compares display names alone.
    EXPECT_EQ(host.FindTypeByDisplayName(ZeString("chorus")), &first);
    EXPECT_EQ(host.FindTypeByDisplayName(ZeString("Ensemble")), nullptr) << "display names only";
}
