// The MIDI a hosting plug-in performs reaches each of its sub-plug-ins once, in every kind of host; a
// sub-plug-in that leaves its host gets nothing more; one that does not run gets only the ends of the
// notes it holds, and no late notes when it runs again; the block road takes no memory doing it.
#include "hosting/multiband/ZeAudioPluginMB.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
/// A gain that counts the note-ons and note-offs it performs.
class NoteCounterPlugin : public ZeGainTestPlugin
{
public:
    void ProcessMIDIEvent(const uint8_t* message) override
    {
        if ((message[0] & 0xF0) == 0x90 && message[2] > 0)
            noteOns.fetch_add(1, std::memory_order_relaxed);
        else if ((message[0] & 0xF0) == 0x80 || (message[0] & 0xF0) == 0x90)
            noteOffs.fetch_add(1, std::memory_order_relaxed);
    }
    /// Stands for an editor that writes a switch of the host while the host is in its block: the
    /// next block of this plug-in sets *switchInBlock to switchTo, once.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        if (switchInBlock != nullptr)
        {
            *switchInBlock = switchTo;
            switchInBlock = nullptr;
        }
        ZeGainTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
    }
    std::atomic<int32_t> noteOns{0};
    std::atomic<int32_t> noteOffs{0};
    bool* switchInBlock = nullptr;
    bool switchTo = false;
};

const ZeProcessorType& NoteCounterType()
{
    static const ZeProcessorType type = []
    {
        ZeProcessorType t;
        t.displayName = t.typeName = t.baseName = ZeString("NoteCounterTest");
        t.inputCount = 2;
        t.outputCount = 1;
        t.factory = [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new NoteCounterPlugin(); };
        return t;
    }();
    return type;
}

class CounterMultiPlugin : public ZeAudioPluginMulti
{
public:
    CounterMultiPlugin()
    {
        for (const char* id : {"A", "B"})
            new Module(*this, ZeString::FromUTF8(id), ZeString::FromUTF8(id),
                       [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new NoteCounterPlugin(); });
    }
    void ProcessMIDIEvent(const uint8_t* message) override
    {
        if ((message[0] & 0xF0) == 0x90 && message[2] > 0)
            noteOns.fetch_add(1);
        ZeAudioPluginMulti::ProcessMIDIEvent(message);
    }
    std::atomic<int32_t> noteOns{0};
};

class CounterMBPlugin : public ZeAudioPluginMB
{
public:
    explicit CounterMBPlugin(bool withMaster = false)
    {
        for (int32_t i = 0; i < 3; ++i)
            AddBandPlugin(new NoteCounterPlugin());
        if (withMaster)
            SetMaster(new NoteCounterPlugin());
    }
    int32_t Bands() const noexcept { return BandCount; }
    void SplitInto(int32_t bands)
    {
        // The band channel masks come with the crossover's rebuild.
        SetBandCount(bands, false);
        CrossoverTypeChoice.SetIndex(ZeAudioPluginMB::Analog);
        ReInitializeCrossover(false, true);
    }
    NoteCounterPlugin& Band(int32_t i) { return static_cast<NoteCounterPlugin&>(*BandPlugins[static_cast<size_t>(i)]); }
    NoteCounterPlugin& MasterCounter() { return static_cast<NoteCounterPlugin&>(*Master); }
    /// The master switch set now (between blocks) or by band 0 in the next block, after the list
    /// handed out that block's MIDI and before the master's turn.
    void SwitchMaster(bool on, bool inTheBlock)
    {
        if (!inTheBlock)
            MasterEnabled = on;
        else
        {
            Band(0).switchInBlock = &MasterEnabled;
            Band(0).switchTo = on;
        }
    }
};

void SendNoteOn(ZeAudioPlugin& plugin, uint8_t channel, uint8_t note = 60)
{
    const uint8_t on[4] = {static_cast<uint8_t>(0x90 | channel), note, 100, 0};
    plugin.ScheduleMIDIEvent(0, on);
}

void SendNoteOff(ZeAudioPlugin& plugin, uint8_t channel, uint8_t note = 60)
{
    const uint8_t off[4] = {static_cast<uint8_t>(0x80 | channel), note, 0, 0};
    plugin.ScheduleMIDIEvent(0, off);
}

/// Blocks of sound (so that no host sleeps), enough for a switch made between blocks to reach
/// the processing and for its crossfade to end.
void RunPastTheFade(ZeTestHost& test)
{
    RunConstantBlocks(test, 4, 256, 0.5f, 0.25f);
}

NoteCounterPlugin& Counter(ZeAudioPluginListBase& host, int32_t index)
{
    return static_cast<NoteCounterPlugin&>(host.GetModule(index).GetPlugin());
}

/// Plays one note-on (on the last channel, which every band of a multiband host takes) through
/// two blocks and answers each sub-plug-in's count.
template <class Host> std::vector<int32_t> CountsAfterOneNote(ZeTestHost& test, Host& host)
{
    test.Process(64);
    SendNoteOn(host, 15);
    test.Process(64);
    test.Process(64);
    std::vector<int32_t> counts;
    for (int32_t i = 0; i < host.GetSubPluginCount(); ++i)
        counts.push_back(static_cast<NoteCounterPlugin&>(host.GetModule(i).GetPlugin()).noteOns.load());
    return counts;
}
} // namespace

TEST(ZeSubPluginMIDITest, ListHostsJoinTheirSubPluginsToTheirMIDIListeners)
{
    ZeTestHost test(new CounterMultiPlugin());
    auto& multi = static_cast<CounterMultiPlugin&>(test.plugin());
    EXPECT_TRUE(multi.ForwardsMIDIToSubPlugins());
    ASSERT_EQ(multi.GetMIDIListeners().size(), 2u);
    EXPECT_EQ(CountsAfterOneNote(test, multi), (std::vector<int32_t>{1, 1}));
}

TEST(ZeSubPluginMIDITest, OrderAndSelectorHostsDeliverANoteOnceToEachModule)
{
    {
        ZeTestHost test(new ZeOrderTestPlugin());
        auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
        order.AddModuleLast(NoteCounterType());
        order.AddModuleLast(NoteCounterType());
        EXPECT_EQ(CountsAfterOneNote(test, order), (std::vector<int32_t>{1, 1})) << "order";
    }
    {
        ZeTestHost test(new ZeSelectorTestPlugin());
        auto& selector = static_cast<ZeSelectorTestPlugin&>(test.plugin());
        selector.AddModule(NoteCounterType(), false);
        selector.AddModule(NoteCounterType(), false);
        ASSERT_EQ(selector.GetActiveIndex(), 1);
        // Only the selected module runs and takes the note; the other gets nothing, and plays no
        // late note when it is selected.
        EXPECT_EQ(CountsAfterOneNote(test, selector), (std::vector<int32_t>{0, 1})) << "selector";
        selector.SetSelected(0);
        RunPastTheFade(test);
        EXPECT_EQ(Counter(selector, 0).noteOns, 0);
        EXPECT_EQ(Counter(selector, 1).noteOns, 1);
    }
}

TEST(ZeSubPluginMIDITest, AModuleThatStopsRunningGetsTheNoteOffOfItsNoteAndNothingNew)
{
    // Each host is made with two counting modules, module 1 running. Switching a multi-effect slot
    // sets its plug-in up afresh, which empties its queue: it has no note to end when it runs again.
    struct Case
    {
        const char* name;
        ZeAudioPluginWithFX* (*make)();
        void (*stop)(ZeAudioPluginWithFX& host);
        void (*resume)(ZeAudioPluginWithFX& host);
        int32_t noteOffsOnResuming;
    };
    const Case cases[] = {
        {"selector: module 1 deselected",
         []() -> ZeAudioPluginWithFX*
         {
             auto* selector = new ZeSelectorTestPlugin();
             selector->AddSelectorModule(NoteCounterType());
             selector->AddSelectorModule(NoteCounterType());
             return selector;
         },
         [](ZeAudioPluginWithFX& host) { static_cast<ZeAudioPluginSelector&>(host).SetSelected(0); },
         [](ZeAudioPluginWithFX& host) { static_cast<ZeAudioPluginSelector&>(host).SetSelected(1); }, 1},
        {"order: module 1 switched off",
         []() -> ZeAudioPluginWithFX*
         {
             auto* order = new ZeOrderTestPlugin();
             order->AddModuleLast(NoteCounterType());
             order->AddModuleLast(NoteCounterType());
             return order;
         },
         [](ZeAudioPluginWithFX& host) { static_cast<ZeAudioPluginOrder&>(host).GetModule(1).Enabled.SetOn(false); },
         [](ZeAudioPluginWithFX& host) { static_cast<ZeAudioPluginOrder&>(host).GetModule(1).Enabled.SetOn(true); }, 1},
        {"multi-effect: slot 1 switched off", []() -> ZeAudioPluginWithFX* { return new CounterMultiPlugin(); },
         [](ZeAudioPluginWithFX& host) { static_cast<ZeAudioPluginMulti&>(host).SetModuleEnabled(1, false); },
         [](ZeAudioPluginWithFX& host) { static_cast<ZeAudioPluginMulti&>(host).SetModuleEnabled(1, true); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost test(c.make());
        auto& host = static_cast<ZeAudioPluginWithFX&>(test.plugin());
        auto& module = static_cast<NoteCounterPlugin&>(host.GetSubPlugin(1).GetPlugin());
        RunPastTheFade(test);
        SendNoteOn(host, 0, 60);
        RunConstantBlocks(test, 1, 64, 0.5f, 0.25f);
        ASSERT_EQ(module.noteOns, 1);
        // The key goes up and another goes down while module 1 does not run: it performs neither yet.
        c.stop(host);
        RunPastTheFade(test);
        SendNoteOff(host, 0, 60);
        SendNoteOn(host, 0, 62);
        RunPastTheFade(test);
        EXPECT_EQ(module.noteOffs, 0);
        EXPECT_EQ(module.GetListenedMIDI().GetHeldCount(0, 60), 0);
        EXPECT_EQ(module.GetListenedMIDI().GetHeldCount(0, 62), 0);
        // Running again, it ends its note at once and does not play the one it missed.
        c.resume(host);
        RunPastTheFade(test);
        EXPECT_EQ(module.noteOffs, c.noteOffsOnResuming);
        EXPECT_EQ(module.noteOns, 1);
    }
}

TEST(ZeSubPluginMIDITest, TheMultibandHostHandsItsBandsMIDIThroughItsListOnce)
{
    ZeTestHost test(new CounterMBPlugin());
    auto& mb = static_cast<CounterMBPlugin&>(test.plugin());
    EXPECT_TRUE(mb.ForwardsMIDIToSubPlugins());
    EXPECT_EQ(mb.GetMIDIListeners().size(), 3u);
    mb.SplitInto(3);
    test.Process(64);
    SendNoteOn(mb, 15);
    test.Process(64);
    test.Process(64);
    ASSERT_EQ(mb.Bands(), 3);
    for (int32_t i = 0; i < mb.Bands(); ++i)
        EXPECT_EQ(mb.Band(i).noteOns, 1) << "band " << i;
}

TEST(ZeSubPluginMIDITest, ABandAboveTheBandCountGetsTheNoteOffOfItsNoteAndNothingNew)
{
    ZeTestHost test(new CounterMBPlugin());
    auto& mb = static_cast<CounterMBPlugin&>(test.plugin());
    mb.SplitInto(3);
    test.Process(64);
    SendNoteOn(mb, 15, 60);
    test.Process(64);
    ASSERT_EQ(mb.Band(2).noteOns, 1);
    mb.SplitInto(2);
    SendNoteOff(mb, 15, 60);
    SendNoteOn(mb, 15, 62);
    test.Process(64);
    test.Process(64);
    EXPECT_EQ(mb.Band(2).noteOffs, 0) << "band 2 does not run";
    EXPECT_EQ(mb.Band(1).noteOns, 2);
    mb.SplitInto(3);
    test.Process(64);
    EXPECT_EQ(mb.Band(2).noteOffs, 1);
    EXPECT_EQ(mb.Band(2).noteOns, 1) << "no late note";
}

TEST(ZeSubPluginMIDITest, AMasterSwitchedInTheMiddleOfABlockPlaysNoLateNote)
{
    // A note-on reaches the multiband host in the block where its master is switched; the key goes
    // up in the next block; the master is on again in the block after. The master plays the note in
    // the block it was handed, or never, and gets its note-off only if it holds it.
    struct Case
    {
        const char* name;
        bool onBefore;
        bool on;
        bool inTheBlock;
        int32_t notesInTheBlock;
        int32_t lateNotes;
        int32_t noteOffs;
    };
    const Case cases[] = {
        {"off before the block", true, false, false, 0, 0, 0},
        {"off between the hand-out and the master's turn", true, false, true, 1, 0, 1},
        {"on before the block", false, true, false, 1, 0, 1},
        {"on between the hand-out and the master's turn", false, true, true, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost test(new CounterMBPlugin(true));
        auto& mb = static_cast<CounterMBPlugin&>(test.plugin());
        NoteCounterPlugin& master = mb.MasterCounter();
        mb.MasterEnabled = c.onBefore;
        RunConstantBlocks(test, 2, 64, 0.5f, 0.25f);
        SendNoteOn(mb, 15);
        mb.SwitchMaster(c.on, c.inTheBlock);
        RunConstantBlocks(test, 1, 64, 0.5f, 0.25f);
        ASSERT_EQ(mb.MasterEnabled, c.on);
        const int32_t inTheBlock = master.noteOns.load();
        EXPECT_EQ(inTheBlock, c.notesInTheBlock);
        SendNoteOff(mb, 15);
        RunConstantBlocks(test, 1, 64, 0.5f, 0.25f);
        mb.MasterEnabled = true;
        RunConstantBlocks(test, 2, 64, 0.5f, 0.25f);
        EXPECT_EQ(master.noteOns.load() - inTheBlock, c.lateNotes);
        EXPECT_EQ(master.noteOffs.load(), c.noteOffs);
        EXPECT_EQ(master.GetListenedMIDI().GetHeldCount(15, 60), 0) << "nothing held";
    }
}

TEST(ZeSubPluginMIDITest, ASetUpKeepsTheNoteOffOfANoteTheListenerPlayedComing)
{
    // A set-up empties a listener's queue, but a note the listener played before may still sound
    // (a set-up need not end voices): the host must still hand on its note-off while the listener
    // does not run, and the listener performs it when it runs again.
    struct Case
    {
        const char* name;
        bool setUpWhileNotRunning;
    };
    const Case cases[] = {{"no set-up", false}, {"host set up while band 2 does not run", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost test(new CounterMBPlugin());
        auto& mb = static_cast<CounterMBPlugin&>(test.plugin());
        mb.SplitInto(3);
        RunConstantBlocks(test, 1, 64, 0.5f, 0.25f);
        SendNoteOn(mb, 15);
        RunConstantBlocks(test, 1, 64, 0.5f, 0.25f);
        ASSERT_EQ(mb.Band(2).noteOns, 1);
        mb.SplitInto(2);
        RunConstantBlocks(test, 1, 64, 0.5f, 0.25f);
        if (c.setUpWhileNotRunning)
            mb.Setup();
        EXPECT_EQ(mb.Band(2).GetListenedMIDI().GetHeldCount(15, 60), 1);
        SendNoteOff(mb, 15);
        RunConstantBlocks(test, 1, 64, 0.5f, 0.25f);
        mb.SplitInto(3);
        RunConstantBlocks(test, 2, 64, 0.5f, 0.25f);
        EXPECT_EQ(mb.Band(2).noteOffs, 1);
        EXPECT_EQ(mb.Band(2).noteOns, 1);
        EXPECT_EQ(mb.Band(2).GetListenedMIDI().GetHeldCount(15, 60), 0);
    }
}

TEST(ZeSubPluginMIDITest, HostsThatHandOutMIDIThemselvesDoNotDeliverItTwice)
{
    {
        ZeTestHost test(new ZeModularTestPlugin());
        auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
        EXPECT_FALSE(modular.ForwardsMIDIToSubPlugins());
        ZeAudioPluginModular::Module* module = modular.PlaceModule(0, 0, NoteCounterType(), true);
        ASSERT_NE(module, nullptr);
        module->EnableMIDIInput = true;
        EXPECT_TRUE(modular.GetMIDIListeners().empty());
        test.Process(64);
        SendNoteOn(modular, 15);
        test.Process(64);
        test.Process(64);
        EXPECT_EQ(static_cast<NoteCounterPlugin&>(module->GetPlugin()).noteOns, 1);
    }
}

TEST(ZeSubPluginMIDITest, ASubPluginShutDownOrGoneGetsNothingMore)
{
    ZeTestHost test(new CounterMultiPlugin());
    auto& multi = static_cast<CounterMultiPlugin&>(test.plugin());
    auto& first = static_cast<NoteCounterPlugin&>(multi.GetModule(0).GetPlugin());
    auto& second = static_cast<NoteCounterPlugin&>(multi.GetModule(1).GetPlugin());
    first.ShutdownPlugin();
    ASSERT_EQ(multi.GetMIDIListeners().size(), 1u);
    EXPECT_EQ(multi.GetMIDIListeners()[0], &second);
    SendNoteOn(multi, 0);
    test.Process(64);
    test.Process(64);
    EXPECT_EQ(first.noteOns, 0);
    EXPECT_EQ(second.noteOns, 1);

    // A sub-plug-in destroyed without a shutdown leaves the list too.
    {
        auto stray = std::make_unique<NoteCounterPlugin>();
        ZeAudioPlugin::InitializeSubPlugin(multi, *stray, false);
        EXPECT_EQ(multi.GetMIDIListeners().size(), 2u);
    }
    EXPECT_EQ(multi.GetMIDIListeners().size(), 1u);
    SendNoteOn(multi, 0);
    test.Process(64);
    EXPECT_EQ(second.noteOns, 2);
}

TEST(ZeSubPluginMIDITest, ForwardingNotesToSubPluginsTakesNoMemoryOnTheBlockRoad)
{
    ZeTestHost test(new CounterMultiPlugin());
    auto& multi = static_cast<CounterMultiPlugin&>(test.plugin());
    RunConstantBlocks(test, 2, 64, 0.5f, 0.25f);
    SendNoteOn(multi, 0);
    int32_t allocations = 0;
    {
        const ZeAllocationCount count;
        for (int32_t b = 0; b < 3; ++b)
            multi.ProcessBlock(test.inputPointers.data(), test.outputPointers.data(), 64, multi.GetTimeInfo());
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(static_cast<NoteCounterPlugin&>(multi.GetModule(1).GetPlugin()).noteOns, 1);
}

TEST(ZeSubPluginMIDITest, HandingNotesToSubPluginsThatDoNotRunTakesNoMemoryOnTheBlockRoad)
{
    // A selector whose module 1 holds a note after it was deselected, and a multiband host whose
    // band 2 holds one above the band count: the blocks ask whether each runs and end its note.
    auto countBlocks = [](ZeTestHost& test, ZeAudioPlugin& plugin)
    {
        SendNoteOff(plugin, 15);
        SendNoteOn(plugin, 15, 62);
        const ZeAllocationCount count;
        for (int32_t b = 0; b < 3; ++b)
            plugin.ProcessBlock(test.inputPointers.data(), test.outputPointers.data(), 64, plugin.GetTimeInfo());
        return count.Count();
    };
    {
        ZeTestHost test(new ZeSelectorTestPlugin());
        auto& selector = static_cast<ZeSelectorTestPlugin&>(test.plugin());
        selector.AddModule(NoteCounterType(), false);
        selector.AddModule(NoteCounterType(), false);
        RunConstantBlocks(test, 2, 64, 0.5f, 0.25f);
        SendNoteOn(selector, 15);
        RunConstantBlocks(test, 2, 64, 0.5f, 0.25f);
        selector.SetSelected(0);
        RunPastTheFade(test);
        EXPECT_EQ(countBlocks(test, selector), 0) << "selector";
        EXPECT_EQ(selector.GetModule(1).GetPlugin().GetListenedMIDI().GetHeldCount(15, 60), 0);
    }
    {
        ZeTestHost test(new CounterMBPlugin());
        auto& mb = static_cast<CounterMBPlugin&>(test.plugin());
        mb.SplitInto(3);
        RunConstantBlocks(test, 2, 64, 0.5f, 0.25f);
        SendNoteOn(mb, 15);
        RunConstantBlocks(test, 2, 64, 0.5f, 0.25f);
        mb.SplitInto(2);
        RunConstantBlocks(test, 2, 64, 0.5f, 0.25f);
        EXPECT_EQ(countBlocks(test, mb), 0) << "multiband";
        EXPECT_EQ(mb.Band(2).GetListenedMIDI().GetHeldCount(15, 60), 0);
        EXPECT_EQ(mb.Band(1).noteOns, 2);
    }
    {
        // A multiband master switched off by a band in the middle of the counted blocks, after the
        // block's MIDI was handed to it.
        ZeTestHost test(new CounterMBPlugin(true));
        auto& mb = static_cast<CounterMBPlugin&>(test.plugin());
        RunConstantBlocks(test, 2, 64, 0.5f, 0.25f);
        SendNoteOn(mb, 15);
        RunConstantBlocks(test, 2, 64, 0.5f, 0.25f);
        mb.SwitchMaster(false, true);
        EXPECT_EQ(countBlocks(test, mb), 0) << "multiband master";
        EXPECT_FALSE(mb.MasterEnabled);
        EXPECT_EQ(mb.MasterCounter().noteOns, 2) << "the note handed out played in its block";
        EXPECT_EQ(mb.MasterCounter().noteOffs, 1);
    }
}

TEST(ZeSubPluginMIDITest, AListenerRemovedWhileBlocksRunIsNotReachedAfterTheRemoval)
{
    ZeTestHost test(new CounterMultiPlugin());
    auto& multi = static_cast<CounterMultiPlugin&>(test.plugin());
    auto& first = static_cast<NoteCounterPlugin&>(multi.GetModule(0).GetPlugin());
    auto& second = static_cast<NoteCounterPlugin&>(multi.GetModule(1).GetPlugin());
    // Only the audio thread runs blocks: a thread that ran one counts as a blocks' thread for good.
    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio(
        [&]
        {
            std::vector<std::vector<float>> in(4, std::vector<float>(64, 0.5f));
            std::vector<std::vector<float>> out(2, std::vector<float>(64, 0.0f));
            float* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
            float* outputs[2] = {out[0].data(), out[1].data()};
            while (!stop.load())
            {
                test.adapter.ProcessAudio(inputs, outputs, 64, nullptr, 0);
                blocks.fetch_add(1);
            }
        });
    auto waitBlocks = [&](int32_t more)
    {
        const int32_t target = blocks.load() + more;
        while (blocks.load() < target)
            std::this_thread::yield();
    };
    for (int32_t i = 0; i < 100; ++i)
    {
        SendNoteOn(multi, 0);
        if (i == 50)
            multi.RemoveMIDIListener(&first);
    }
    // What the host queued into the first module before the removal is its own to perform; the
    // host hands it nothing afterwards.
    waitBlocks(4);
    const int32_t firstAfterRemoval = first.noteOns.load();
    for (int32_t i = 0; i < 20; ++i)
        SendNoteOn(multi, 0);
    waitBlocks(4);
    stop.store(true);
    audio.join();
    EXPECT_LE(firstAfterRemoval, 51);
    EXPECT_EQ(first.noteOns.load(), firstAfterRemoval);
    EXPECT_EQ(multi.noteOns.load(), 120);
    EXPECT_EQ(second.noteOns.load(), 120);
}
