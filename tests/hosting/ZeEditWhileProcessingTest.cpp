// Editing while blocks run: for every kind of plug-in, one thread edits parameters, saves, loads
// and resets states and adds and removes modulator links, multiparameter links, bands and modules
// while another runs blocks back to back; no block crashes or gives a sample that is not a finite
// number. And a load that meets blocks back to back gets the locks within a few blocks, however
// busy they are.
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/hosting/multiband/ZeMBTestPlugin.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 128;
/// How long each kind is edited while its blocks run (the plain suite and the thread checker
/// alike: the checker only makes fewer rounds of the same).
constexpr auto kStressTime = std::chrono::milliseconds(1500);

/// One kind under test: its plug-in on a null host, and the edits of its own kind (round r).
struct Kind
{
    const char* name;
    std::function<ZeAudioPlugin*()> make;
    std::function<void(ZeAudioPlugin&, int32_t round)> edit;
    /// The audio thread plays notes (an instrument).
    bool notes = false;
};

/// The blocks of the audio thread: noise in, every output sample checked, notes for an instrument.
class BlockThread
{
public:
    BlockThread(ZeTestHost& host, bool notes)
        : m_host(host)
        , m_notes(notes)
    {
        ZeAudioPlugin& plugin = host.plugin();
        const int32_t stride = plugin.GetStride();
        m_in.assign(static_cast<size_t>(std::max(1, plugin.GetInputBusCount()) * stride),
                    std::vector<float>(kBlock, 0.0f));
        m_out.assign(static_cast<size_t>(std::max(1, plugin.GetOutputBusCount()) * stride),
                     std::vector<float>(kBlock, 0.0f));
        for (auto& channel : m_in)
            m_inPointers.push_back(channel.data());
        for (auto& channel : m_out)
            m_outPointers.push_back(channel.data());
        m_thread = std::thread([this] { Run(); });
    }
    ~BlockThread() { Stop(); }
    void Stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    int64_t Blocks() const noexcept { return m_blocks.load(); }
    int64_t NotFinite() const noexcept { return m_notFinite.load(); }
    int64_t Failures() const noexcept { return m_failures.load(); }

private:
    void Run()
    {
        uint32_t seed = 12345u;
        for (int64_t block = 0; !m_stop.load(std::memory_order_relaxed); ++block)
        {
            for (auto& channel : m_in)
                for (float& x : channel)
                {
                    seed = seed * 1664525u + 1013904223u;
                    x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
                }
            if (m_notes && block % 4 == 0)
            {
                // A chord struck and let go in turn, as a player's hands would.
                const uint8_t key = static_cast<uint8_t>(48 + (block / 4) % 24);
                const uint8_t on[4] = {0x90, key, 100, 0};
                const uint8_t off[4] = {0x80, static_cast<uint8_t>(48 + (block / 4 + 12) % 24), 0, 0};
                m_host.plugin().ScheduleMIDIEvent(3, on);
                m_host.plugin().ScheduleMIDIEvent(70, off);
            }
            try
            {
                m_host.adapter.ProcessAudio(m_inPointers.data(), m_outPointers.data(), kBlock, nullptr, 0);
            }
            catch (...)
            {
                m_failures.fetch_add(1);
            }
            for (const auto& channel : m_out)
                if (std::any_of(channel.begin(), channel.end(), [](float x) { return !std::isfinite(x); }))
                {
                    m_notFinite.fetch_add(1);
                    break;
                }
            m_blocks.fetch_add(1);
        }
    }

    ZeTestHost& m_host;
    const bool m_notes;
    std::vector<std::vector<float>> m_in, m_out;
    std::vector<float*> m_inPointers, m_outPointers;
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_blocks{0}, m_notFinite{0}, m_failures{0};
    std::thread m_thread;
};

/// The states a kind's edits load, and the one they save.
struct States
{
    /// The set-up state and one with moved parameters.
    std::vector<ZeMemoryStream*> prepared;
    /// What the last save wrote while the blocks ran (loaded in turn with the others once there).
    ZeMemoryStream saved;
};

/// The edits every kind takes: a parameter of the list moved, host automation, a state loaded, a
/// state saved, modulator and multiparameter links added and removed, the oversampling and the
/// sleep switch, and the reset of the parameters (the full one also empties the preset name and
/// reports the replacement log).
void CommonEdit(ZeAudioPlugin& plugin, States& states, int32_t round)
{
    const int32_t count = plugin.GetParameterCount();
    switch (round % 10)
    {
    case 0:
    case 1:
        if (count > 0)
            plugin.SetParameterValue((round * 7) % count, (round % 11) / 10.0);
        break;
    case 2:
        if (count > 0)
            plugin.SetParameterFromHost(0, (round * 5) % count, (round % 5) / 4.0);
        break;
    case 3:
    {
        const size_t choice = static_cast<size_t>(round / 10) % (states.prepared.size() + 1);
        ZeMemoryStream& state = choice < states.prepared.size() || states.saved.GetSize() == 0
                                    ? *states.prepared[choice % states.prepared.size()]
                                    : states.saved;
        plugin.GetHostInterface()->LoadState(state.GetData(), state.GetSize());
        break;
    }
    case 4:
        if (ZeLFO* lfo = ZePluginModulation(plugin).GetModulator(0))
        {
            if (lfo->GetLinkCount() < 3 && count > 0)
            {
                ZeParameterLink* link = lfo->AddLink((round * 3) % count);
                link->m_value.SetValue(0.2);
                link->m_maxValue.SetValue(0.8);
                lfo->Enabled.SetOn(true);
                lfo->Enabled.NotifyChange(false, true, false);
            }
            else
            {
                lfo->DeleteLinks();
            }
        }
        break;
    case 5:
        if (plugin.GetMultiParameterCount() > 0 && count > 0)
        {
            ZeMultiParameter& multi =
                *ZePluginModulation(plugin).GetMultiParameter(round % plugin.GetMultiParameterCount());
            if (multi.GetLinkCount() < 2)
                multi.AddLink((round * 13) % count);
            else
                multi.DeleteLinks();
        }
        break;
    case 6:
        plugin.GetOversamplingNormalParameter().SetIndex((round / 8) % 3);
        plugin.GetOversamplingNormalParameter().NotifyChange(false, true, false);
        break;
    case 7: plugin.GetRoot().ProcessUpdate(); break;
    case 8:
    {
        // A save only reads what the blocks read: the written state replaces the saved one.
        ZeMemoryStream state;
        plugin.GetHostInterface()->SaveState(state);
        EXPECT_GT(state.GetSize(), 0);
        states.saved.Clear();
        states.saved.Write(state.GetData(), state.GetSize());
        break;
    }
    case 9: ZeAudioPlugin::Reset(plugin, round % 20 == 9); break;
    }
}

/// Runs the kind's plug-in for kStressTime with both threads at work; answers the rounds made.
int64_t Stress(const Kind& kind, int64_t& blocks)
{
    auto host = std::make_unique<ZeTestHost>(kind.make(), kRate, 2);
    ZeAudioPlugin& plugin = host->plugin();
    // Two states to load in turn: the set-up one and one with moved parameters, twice the
    // oversampling and no sleep on silence, so that each load rewrites those.
    ZeMemoryStream first, second;
    host->adapter.SaveState(first);
    for (int32_t i = 0; i < plugin.GetParameterCount(); i += 3)
        plugin.SetParameterValue(i, 0.3);
    plugin.GetOversamplingNormalParameter().SetIndex(1);
    plugin.GetPluginSettings().sleepOnSilence = false;
    host->adapter.SaveState(second);
    plugin.GetPluginSettings().sleepOnSilence = true;
    States states;
    states.prepared = {&first, &second};

    BlockThread audio(*host, kind.notes);
    int64_t round = 0;
    // The edits run on a thread of their own, one that never ran a block (as the GUI thread of a
    // host), whatever the tests before this one ran on the test's thread.
    std::thread editor(
        [&]
        {
            const auto end = std::chrono::steady_clock::now() + kStressTime;
            while (std::chrono::steady_clock::now() < end || audio.Blocks() < 16)
            {
                try
                {
                    CommonEdit(plugin, states, static_cast<int32_t>(round));
                    if (kind.edit)
                        kind.edit(plugin, static_cast<int32_t>(round));
                }
                catch (const ZeException&)
                {
                    // A list or lock busy with the blocks refuses the edit: the next round tries again.
                }
                ZeGlobalEventQueue().Run();
                ++round;
            }
        });
    editor.join();
    audio.Stop();
    blocks = audio.Blocks();
    EXPECT_EQ(audio.NotFinite(), 0) << "blocks with a sample that is not a finite number";
    EXPECT_EQ(audio.Failures(), 0) << "blocks that threw";
    ZeGlobalEventQueue().Run();
    ZeTestMessageBoxes::Take();
    return round;
}

const Kind kKinds[] = {
    {"effect with modulators and multiparameters",
     []() -> ZeAudioPlugin*
     {
         auto* plugin = new ZeGainTestPlugin(3, 3);
         plugin->CreateModulators(2);
         return plugin;
     },
     [](ZeAudioPlugin& plugin, int32_t round)
     {
         if (round % 16 == 9)
         {
             plugin.SetChannelMode(round % 32 == 9 ? 9 : 0);
             plugin.Setup();
         }
     }},
    {"synthesizer",
     []() -> ZeAudioPlugin*
     {
         auto* synth = new ZeSineSynthTestPlugin();
         synth->maxVoices.SetIndex(12);
         synth->CreateModulators(1);
         return synth;
     },
     [](ZeAudioPlugin& plugin, int32_t round)
     {
         auto& synth = static_cast<ZeSineSynthTestPlugin&>(plugin);
         if (round % 4 == 1)
         {
             synth.maxVoices.SetIndex(round % 8 == 1 ? 2 : 12);
             synth.maxVoices.NotifyChange(false, true, false);
         }
         // Harmony learning on for a while: the chords the blocks play become harmony notes,
         // which the updates (ProcessUpdate) switch on and off while the blocks read them.
         if (round % 40 == 2 || round % 40 == 22)
         {
             synth.harmonyLearn.SetNormalizedValue(round % 40 == 2 ? 1.0 : 0.0);
             synth.harmonyLearn.NotifyChange(false, true, false);
         }
     },
     true},
    {"multiband", []() -> ZeAudioPlugin* { return new ZeMBTestPlugin(3, true); },
     [](ZeAudioPlugin& plugin, int32_t round)
     {
         auto& mb = static_cast<ZeMBTestPlugin&>(plugin);
         // The band menu's default bands reset the bands' plug-ins too.
         if (round % 8 == 1)
             mb.SetBandCount(2 + (round / 8) % 3, round % 16 == 9);
         else if (round % 8 == 5 && mb.BandCount < 5)
             mb.InsertBand(0, std::log10(200.0 + round % 300), false);
         else if (round % 8 == 6 && mb.BandCount > 2)
             mb.DeleteBand(1);
     }},
    {"modular host",
     []() -> ZeAudioPlugin*
     {
         auto* modular = new ZeModularTestPlugin();
         return modular;
     },
     [](ZeAudioPlugin& plugin, int32_t round)
     {
         auto& modular = static_cast<ZeModularTestPlugin&>(plugin);
         if (round % 8 == 1)
             modular.PlaceModule(0, 0, round % 16 == 1 ? ZeGainTestType() : ZeDelayTestType(), true);
         else if (round % 8 == 4)
             modular.PlaceModule(1, 0, ZeCopyTestType(), true);
         else if (round % 8 == 6)
             modular.DeleteModule(round % 16 == 6 ? 0 : 1, 0, true);
     }},
    {"multi-effect host", []() -> ZeAudioPlugin* { return new ZeMultiTestPlugin(); }, nullptr},
    {"order host", []() -> ZeAudioPlugin* { return new ZeOrderTestPlugin(); }, nullptr},
};
} // namespace

TEST(ZeEditWhileProcessingTest, EveryKindTakesEditsLoadsAndListChangesWhileBlocksRun)
{
    for (const Kind& kind : kKinds)
    {
        SCOPED_TRACE(kind.name);
        int64_t blocks = 0;
        const int64_t rounds = Stress(kind, blocks);
        EXPECT_GT(rounds, 8) << "every edit made at least once";
        EXPECT_GT(blocks, 16);
    }
}

namespace
{
/// The counts of LoadCounting: the blocks processed under the plug-in's locks, and that count when
/// a load of the state ran under them.
struct LoadCounter
{
    std::atomic<int64_t> processed{0};
    std::atomic<int64_t> atLoad{-1};
};

template <class Base> class LoadCounting : public Base, public LoadCounter
{
public:
    using Base::Base;
    void UpdateBlockLimits(int32_t n) override
    {
        processed.fetch_add(1, std::memory_order_relaxed);
        Base::UpdateBlockLimits(n);
    }
    void Store(ZeStoreContext& context) override
    {
        if (!context.IsSaving())
            atLoad.store(processed.load());
        Base::Store(context);
    }
};
} // namespace

TEST(ZeEditWhileProcessingTest, ALoadGetsTheLocksWithinAFewBlocksRunBackToBack)
{
    // Blocks back to back (the audio thread never pauses) take and give back the plug-in's locks
    // as fast as they can; a load waits for them. The load gets them at the release of the block in
    // progress: only the blocks that began before it announced its wait run under the locks in
    // between, however long the blocks keep coming.
    constexpr int32_t kLoads = 20;
    constexpr int64_t kMostBlocks = 16;
    const struct
    {
        const char* name;
        ZeAudioPlugin* (*make)();
        bool notes;
    } cases[] = {
        {"effect", []() -> ZeAudioPlugin* { return new LoadCounting<ZeGainTestPlugin>(3, 3); }, false},
        {"synthesizer", []() -> ZeAudioPlugin* { return new LoadCounting<ZeSineSynthTestPlugin>(); }, true},
        {"multiband", []() -> ZeAudioPlugin* { return new LoadCounting<ZeMBTestPlugin>(3, true); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto host = std::make_unique<ZeTestHost>(c.make(), kRate, 2);
        ZeAudioPlugin& plugin = host->plugin();
        auto& counter = dynamic_cast<LoadCounter&>(plugin);
        ZeXMLElement tree(ZeString("Settings"));
        {
            ZeStoreContext save{ZeStoreContext::kSaving, &tree};
            plugin.StoreSettings(save, false, true);
        }
        BlockThread audio(*host, c.notes);
        int32_t longWaits = 0;
        int64_t most = 0;
        for (int32_t load = 0; load < kLoads; ++load)
        {
            const int64_t seen = counter.processed.load();
            while (counter.processed.load() < seen + 4)
                std::this_thread::yield();
            counter.atLoad.store(-1);
            const int64_t before = counter.processed.load();
            ZeStoreContext context{0, &tree};
            plugin.StoreSettings(context, false, true);
            ASSERT_GE(counter.atLoad.load(), before) << "the load ran";
            const int64_t waited = counter.atLoad.load() - before;
            most = std::max(most, waited);
            if (waited > kMostBlocks)
                ++longWaits;
        }
        audio.Stop();
        // A load that the system puts aside between its count and its announced wait sees more
        // blocks: such loads are few. Without the hand-over every load waits for thousands.
        EXPECT_LE(longWaits, kLoads / 10)
            << "loads that waited for more than " << kMostBlocks << " blocks (the most: " << most << ")";
        ZeGlobalEventQueue().Run();
    }
}

TEST(ZeEditWhileProcessingTest, AHostsNoteMeetingABusyPluginLockIsKeptForTheNextBlock)
{
    // A host schedules its events on its audio thread before the block. While another thread holds
    // the plug-in lock (a set-up, an edit), the event stays out of the queue that thread may be
    // emptying: it is kept without a wait or an allocation and plays in the next block, at its
    // position. The host's thread is a thread of its own, as an audio thread is: the test's own
    // thread, which edits in the other tests, never runs a block.
    std::thread audio(
        []
        {
            ZeTestHost host(new ZeSineSynthTestPlugin(), kRate, 2);
            ZeAudioPlugin& plugin = host.plugin();
            host.Process(kBlock);
            const uint8_t on[4] = {0x90, 60, 100, 0};
            int32_t allocations = 0;
            {
                ZeLockHeldElsewhere held(plugin.GetPluginLock());
                {
                    const ZeAllocationCount count;
                    plugin.ScheduleMIDIEvent(40, on);
                    allocations = count.Count();
                }
                EXPECT_TRUE(plugin.GetMIDIQueue().empty());
                EXPECT_FALSE(held.Finish()) << "the event waited for the plug-in lock";
            }
            EXPECT_EQ(allocations, 0);
            host.Process(kBlock);
            const std::vector<float>& left = host.outputs[0];
            EXPECT_TRUE(std::all_of(left.begin(), left.begin() + 40, [](float x) { return x == 0.0f; }))
                << "silent before the note's position";
            EXPECT_TRUE(std::any_of(left.begin() + 40, left.end(), [](float x) { return x != 0.0f; }))
                << "the note plays";
        });
    audio.join();
    ZeGlobalEventQueue().Run();
}
