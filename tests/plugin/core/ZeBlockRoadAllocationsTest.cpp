// The audio thread never allocates nor waits for the global event lock: host blocks of changing
// lengths through every road of the plug-in base (channel modes, unprocessed channels, limiter,
// auto-gain, bypass, oversampling, sleep, sub-blocks at MIDI and automation, modulated instruments)
// run under the allocation counter once the plug-in is set up. What a block hands to the GUI side
// arrives with the next run of the global event queue.
#include "modulation/ZeLFO.h"
#include "modulation/ZeParameterLink.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/midi/ZeMIDIController.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int32_t kRoadLongestBlock = 8192;
constexpr int32_t kRoadBlockLengths[] = {512, 64, 17, 1024, 256, 1000, 128, 512};
/// The longest block the plug-ins are prepared for (their default), and blocks past it, between
/// shorter ones.
constexpr int32_t kRoadLongBlockLengths[] = {4096, 512, 8192, 4096, 8192};

/// Copies its inputs to its outputs and records nothing.
class RoadCopyPlugin : public ZeAudioPlugin
{
public:
    RoadCopyPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
            if (outputs[c] != nullptr && inputs != nullptr && inputs[c] != nullptr && inputs[c] != outputs[c])
                std::memcpy(outputs[c], inputs[c], sizeof(float) * static_cast<size_t>(n));
    }
    int32_t GetProcessingLatency() override { return latency; }
    bool CanUpdateLatency() override { return canUpdateLatency; }
    int32_t latency = 0;
    bool canUpdateLatency = true;
};

/// A test host whose buffers hold the longest block from the start, and the block each case runs.
struct RoadHost
{
    RoadHost(ZeAudioPlugin* plugin, int32_t channels = 2, float level = 0.25f)
        : host(plugin, 48000.0, channels)
    {
        for (size_t c = 0; c < host.inputs.size(); ++c)
        {
            host.inputs[c].resize(kRoadLongestBlock);
            for (int32_t k = 0; k < kRoadLongestBlock; ++k)
                host.inputs[c][static_cast<size_t>(k)] =
                    level * static_cast<float>((k * 37 + static_cast<int32_t>(c) * 11) % 64 - 32) / 32.0f;
        }
        for (auto& channel : host.outputs)
            channel.reserve(kRoadLongestBlock);
        host.inputPointers.reserve(host.inputs.size());
        host.outputPointers.reserve(host.outputs.size());
        values.reserve(4);
    }
    ZeTestHost host;
    std::vector<ZeHostParameterValue> values;
};

/// Counts what the blocks run through it allocate, and how often they enter the global event lock.
struct CountedBlocks
{
    explicit CountedBlocks(RoadHost& road)
        : road(road)
        , entries(ZeGlobalEventLock::GetAudioThreadEntryCount())
    {
    }
    void Process(int32_t n = 64, const std::vector<ZeHostParameterValue>& values = {})
    {
        const ZeAllocationCount count;
        road.host.Process(n, values);
        allocations += count.Count();
    }
    uint64_t LockEntries() const { return ZeGlobalEventLock::GetAudioThreadEntryCount() - entries; }

    RoadHost& road;
    const uint64_t entries;
    int32_t allocations = 0;
};

using RoadBlock = std::function<void(int32_t n)>;
struct RoadCase
{
    const char* name;
    std::function<RoadBlock()> setUp;
};

/// A plain road: the host's blocks as they come.
RoadBlock Blocks(std::shared_ptr<RoadHost> road)
{
    return [road](int32_t n) { road->host.Process(n); };
}

RoadBlock ChannelMode(int32_t mode)
{
    auto* plugin = new RoadCopyPlugin();
    plugin->SetChannelMode(mode);
    return Blocks(std::make_shared<RoadHost>(plugin));
}

RoadBlock Oversampled(int32_t choice, bool linearPhase)
{
    auto* plugin = new RoadCopyPlugin();
    plugin->GetHQOversamplingParameter().SetOn(linearPhase);
    auto road = std::make_shared<RoadHost>(plugin);
    plugin->GetOversamplingNormalParameter().SetIndex(choice);
    plugin->GetOversamplingNormalParameter().NotifyChange(false, true, false);
    plugin->Setup();
    return Blocks(road);
}

const RoadCase kRoadCases[] = {
    {"the common road with host automation of the gain",
     []() -> RoadBlock
     {
         auto* plugin = new ZeGainTestPlugin();
         auto road = std::make_shared<RoadHost>(plugin);
         const int32_t index = plugin->gain.GetHostIndex();
         auto step = std::make_shared<int32_t>(0);
         return [road, index, step](int32_t n)
         {
             road->values.clear();
             road->values.push_back({n / 2, index, (*step % 4) * 0.1});
             ++*step;
             road->host.Process(n, road->values);
         };
     }},
    {"host values beyond the range and not a number",
     []() -> RoadBlock
     {
         auto* plugin = new ZeGainTestPlugin(2);
         auto road = std::make_shared<RoadHost>(plugin);
         const int32_t gain = plugin->gain.GetHostIndex();
         const int32_t first = plugin->FindParameterObject(plugin->extras[0]);
         const int32_t second = plugin->FindParameterObject(plugin->extras[1]);
         auto step = std::make_shared<int32_t>(0);
         return [road, gain, first, second, step](int32_t n)
         {
             const double odd[] = {1.5, -0.5, std::numeric_limits<double>::quiet_NaN(), 0.25};
             road->values.clear();
             road->values.push_back({0, first, odd[*step % 4]});
             road->values.push_back({0, second, odd[(*step + 1) % 4]});
             road->values.push_back({n / 2, gain, odd[(*step + 2) % 4]});
             ++*step;
             road->host.Process(n, road->values);
             road->host.plugin().SetParameterFromHost(0, first, odd[(*step + 3) % 4]);
         };
     }},
    {"mono left", [] { return ChannelMode(7); }},
    {"mid", [] { return ChannelMode(9); }},
    {"side", [] { return ChannelMode(10); }},
    {"surround", [] { return ChannelMode(11); }},
    {"every channel mode in turn",
     []() -> RoadBlock
     {
         auto* plugin = new RoadCopyPlugin();
         auto road = std::make_shared<RoadHost>(plugin);
         auto mode = std::make_shared<int32_t>(0);
         return [road, plugin, mode](int32_t n)
         {
             plugin->SetChannelMode(*mode);
             *mode = (*mode + 1) % 12;
             road->host.Process(n);
         };
     }},
    {"unprocessed channels delayed by the latency",
     []() -> RoadBlock
     {
         auto* plugin = new RoadCopyPlugin();
         plugin->latency = 10;
         plugin->SetChannelMode(0);
         return Blocks(std::make_shared<RoadHost>(plugin, 4));
     }},
    {"limiter",
     []() -> RoadBlock
     {
         auto* plugin = new RoadCopyPlugin();
         plugin->GetPluginSettings().limiter = true;
         return Blocks(std::make_shared<RoadHost>(plugin, 2, 1.5f));
     }},
    {"auto-gain",
     []() -> RoadBlock
     {
         auto* plugin = new ZeGainTestPlugin();
         plugin->GetPluginSettings().agc = true;
         auto road = std::make_shared<RoadHost>(plugin);
         plugin->gain.SetValue(6.0);
         plugin->Setup();
         return Blocks(road);
     }},
    {"auto-gain measuring its input through the latency, in a mode that rewrites the input",
     []() -> RoadBlock
     {
         auto* plugin = new RoadCopyPlugin();
         plugin->latency = 4800;
         plugin->SetChannelMode(9);
         plugin->GetPluginSettings().agc = true;
         auto road = std::make_shared<RoadHost>(plugin);
         plugin->Setup();
         return Blocks(road);
     }},
    {"an instrument's auto-gain",
     []() -> RoadBlock
     {
         auto* plugin = new ZeSineTestPlugin();
         plugin->frequency = 440.0;
         plugin->amplitude = 0.1;
         plugin->GetPluginSettings().agc = true;
         auto road = std::make_shared<RoadHost>(plugin);
         plugin->Setup();
         return Blocks(road);
     }},
    {"auto-gain oversampled 4x",
     []() -> RoadBlock
     {
         auto* plugin = new RoadCopyPlugin();
         plugin->GetPluginSettings().agc = true;
         auto road = std::make_shared<RoadHost>(plugin);
         plugin->GetOversamplingNormalParameter().SetIndex(3);
         plugin->Setup();
         return Blocks(road);
     }},
    {"audition difference",
     []() -> RoadBlock
     {
         auto* plugin = new ZeGainTestPlugin();
         plugin->GetPluginSettings().auditionDifference = true;
         plugin->gain.SetValue(-6.0);
         return Blocks(std::make_shared<RoadHost>(plugin));
     }},
    {"bypass fading in and out through the latency's delay lines",
     []() -> RoadBlock
     {
         auto* plugin = new RoadCopyPlugin();
         plugin->latency = 32;
         auto road = std::make_shared<RoadHost>(plugin);
         auto step = std::make_shared<int32_t>(0);
         return [road, plugin, step](int32_t n)
         {
             plugin->SetBypass(*step % 3 != 2);
             ++*step;
             road->host.Process(n);
         };
     }},
    {"oversampling 4x, linear phase", [] { return Oversampled(3, true); }},
    {"oversampling 4x, minimum phase", [] { return Oversampled(3, false); }},
    {"oversampling 16x, linear phase", [] { return Oversampled(8, true); }},
    {"falling asleep on silence and waking",
     []() -> RoadBlock
     {
         auto* plugin = new RoadCopyPlugin();
         auto road = std::make_shared<RoadHost>(plugin, 2, 0.0f);
         auto loud = std::make_shared<std::vector<float>>(kRoadLongestBlock, 0.5f);
         auto blocks = std::make_shared<int32_t>(0);
         return [road, loud, blocks](int32_t n)
         {
             // Three seconds of silence put it to sleep; a loud block wakes it, then silence again.
             for (int32_t i = 0; i < 300; ++i)
                 road->host.Process(n);
             road->host.inputs[0].swap(*loud);
             road->host.Process(n);
             road->host.inputs[0].swap(*loud);
             ++*blocks;
         };
     }},
    {"an instrument's block cut at MIDI events and automation",
     []() -> RoadBlock
     {
         auto* plugin = new ZeSineTestPlugin();
         auto road = std::make_shared<RoadHost>(plugin);
         const int32_t index = plugin->FindParameterObject(&plugin->GetPresetPreviousParameter());
         return [road, plugin, index](int32_t n)
         {
             const uint8_t on[4] = {0x90, 69, 100, 0};
             const uint8_t off[4] = {0x80, 69, 0, 0};
             plugin->ScheduleMIDIEvent(n / 3, on);
             plugin->ScheduleMIDIEvent(n / 2, off);
             plugin->SetParameterFromHost(n / 4, index, 0.25);
             road->host.Process(n);
         };
     }},
    {"an instrument playing every key at once, far more events than a block usually brings",
     []() -> RoadBlock
     {
         auto* plugin = new ZeSineTestPlugin();
         auto road = std::make_shared<RoadHost>(plugin);
         return [road, plugin](int32_t n)
         {
             for (uint8_t key = 0; key < 128; ++key)
             {
                 const uint8_t on[4] = {0x90, key, 100, 0};
                 const uint8_t off[4] = {0x80, key, 0, 0};
                 plugin->ScheduleMIDIEvent(key % n, on);
                 plugin->ScheduleMIDIEvent(n - 1, off);
             }
             road->host.Process(n);
         };
     }},
    {"a modulator moving a parameter whose value-applied handlers run in the block",
     []() -> RoadBlock
     {
         auto* plugin = new ZeGainTestPlugin(1);
         auto road = std::make_shared<RoadHost>(plugin);
         plugin->CreateModulators(1);
         plugin->Setup();
         ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
         ZeParameterLink* link = lfo.AddLink(plugin->FindParameterObject(plugin->extras[0]));
         link->m_rangeMode = 4;
         link->m_value.SetValue(0.0);
         link->m_maxValue.SetValue(1.0);
         lfo.Enabled.SetOn(true);
         auto listener = std::make_shared<ZeEventReceiver>();
         auto applied = std::make_shared<int32_t>(0);
         plugin->extras[0]->OnValueApplied.AddHandler(listener.get(),
                                                      [counter = applied.get()](ZeParameterEventArgs&) { ++*counter; });
         return [road, listener, applied](int32_t n)
         {
             const int32_t before = *applied;
             road->host.Process(n);
             EXPECT_GT(*applied, before) << "the modulator moved the parameter";
         };
     }},
    {"an instrument with modulated gain",
     []() -> RoadBlock
     {
         auto* plugin = new ZeSineTestPlugin();
         plugin->SetupGainModulation(7);
         auto road = std::make_shared<RoadHost>(plugin);
         const uint8_t on[4] = {0x90, 60, 127, 0};
         plugin->ScheduleMIDIEvent(0, on);
         return Blocks(road);
     }},
};
} // namespace

TEST(ZeBlockRoadAllocationsTest, EveryRoadOfTheBlockRunsWithoutAllocatingOrWaiting)
{
    for (const RoadCase& c : kRoadCases)
    {
        SCOPED_TRACE(c.name);
        const RoadBlock block = c.setUp();
        const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
        const ZeBlockPassCounts counts = ZeCountBlockPasses(
            [&]
            {
                for (int32_t n : kRoadBlockLengths)
                    block(n);
            });
        EXPECT_EQ(counts.first, 0);
        EXPECT_EQ(counts.later, 0);
        EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries) << "a block waited for the global event lock";
    }
}

TEST(ZeBlockRoadAllocationsTest, EveryRoadTakesTheLongestPreparedBlockAndLongerOnesWithoutAllocatingOrWaiting)
{
    // The set-up prepares everything for the host's longest block (4096 samples unless told): a
    // block of that length, and one of twice that which goes through in pieces of it, meet
    // prepared buffers on every road, however short the blocks before them were.
    for (const RoadCase& c : kRoadCases)
    {
        SCOPED_TRACE(c.name);
        const RoadBlock block = c.setUp();
        block(256);
        const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
        const ZeBlockPassCounts counts = ZeCountBlockPasses(
            [&]
            {
                for (int32_t n : kRoadLongBlockLengths)
                    block(n);
            });
        EXPECT_EQ(counts.first, 0);
        EXPECT_EQ(counts.later, 0);
        EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries) << "a block waited for the global event lock";
    }
}

TEST(ZeBlockRoadAllocationsTest, ABlockPastTheLongestPreparedGoesThroughInPiecesAsTheHostWouldHaveSentThem)
{
    // One block of 8192 samples with host values at positions in both halves gives the samples and
    // values of two blocks of 4096 with those values at their positions in each, on a twin; a
    // host value set between blocks on the blocks' thread allocates nothing either.
    auto* whole = new ZeGainTestPlugin(1);
    auto* halves = new ZeGainTestPlugin(1);
    RoadHost wholeRoad(whole);
    RoadHost halvesRoad(halves);
    const int32_t gain = whole->gain.GetHostIndex();
    const int32_t extra = whole->FindParameterObject(whole->extras[0]);
    // The same input in both: a pattern whose period divides the halves' length, written anew
    // before each block (a block of the test host cuts its inputs to the block's length).
    const auto feed = [](RoadHost& road, int32_t n)
    {
        for (size_t c = 0; c < road.host.inputs.size(); ++c)
        {
            road.host.inputs[c].resize(static_cast<size_t>(n));
            for (int32_t k = 0; k < n; ++k)
                road.host.inputs[c][static_cast<size_t>(k)] =
                    0.25f * static_cast<float>((k * 37 + static_cast<int32_t>(c) * 11) % 64 - 32) / 32.0f;
        }
    };
    wholeRoad.host.Process(256);
    halvesRoad.host.Process(256);
    int32_t allocations = 0;
    std::vector<float> left;
    for (int32_t round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        const double a = 0.2 + 0.1 * round;
        const double b = 0.7 - 0.1 * round;
        const std::vector<ZeHostParameterValue> both = {{1000, gain, a}, {5000, gain, b}};
        feed(wholeRoad, 8192);
        {
            const ZeAllocationCount count;
            whole->SetParameterFromHost(0, extra, a);
            wholeRoad.host.Process(8192, both);
            allocations += count.Count();
        }
        left = wholeRoad.host.outputs[0];
        halves->SetParameterFromHost(0, extra, a);
        feed(halvesRoad, 4096);
        halvesRoad.host.Process(4096, {{1000, gain, a}});
        std::vector<float> expected = halvesRoad.host.outputs[0];
        feed(halvesRoad, 4096);
        halvesRoad.host.Process(4096, {{5000 - 4096, gain, b}});
        expected.insert(expected.end(), halvesRoad.host.outputs[0].begin(), halvesRoad.host.outputs[0].end());
        ASSERT_EQ(left.size(), expected.size());
        const auto differ = std::mismatch(left.begin(), left.end(), expected.begin());
        EXPECT_TRUE(differ.first == left.end()) << "the first sample that differs: " << (differ.first - left.begin());
        EXPECT_DOUBLE_EQ(whole->gain.GetNormalisedValue(), b);
        EXPECT_DOUBLE_EQ(whole->extras[0]->GetNormalisedValue(), a);
    }
    EXPECT_EQ(allocations, 0);
}

TEST(ZeBlockRoadAllocationsTest, AModulatedVoiceMeetingEverLongerBlocksAllocatesNothingAndPlaysThemWhole)
{
    // The instrument's voice meets a block longer than any before it, again and again, up to the
    // host's longest and past it, past the longest sub-block its modulation buffers hold: the buffers were made
    // at set-up for the longest sub-block the road hands down, so no block allocates, and the voice
    // sounds as when the host had given it those sub-blocks itself.
    constexpr int32_t kLongest = 8192;
    const std::vector<int32_t> growing = {17, 64, 256, 1000, 1024, 2048, 4096, kLongest};
    const auto play = [](const std::vector<int32_t>& lengths, int32_t& allocations)
    {
        auto* plugin = new ZeSineTestPlugin();
        plugin->SetupGainModulation(7);
        // The gain follows its modulation from 0 at Depth 1, so that every sample shows it.
        plugin->gain.SetValue(0.0);
        plugin->gain.GetModulation()->GetDepth()->SetValue(1.0);
        ZeTestHost host(plugin);
        for (auto& channel : host.inputs)
            channel.reserve(kLongest);
        for (auto& channel : host.outputs)
            channel.reserve(kLongest);
        host.inputPointers.reserve(host.inputs.size());
        host.outputPointers.reserve(host.outputs.size());
        EXPECT_EQ(plugin->modulators.GetBlockCapacity(), ZeModulatorSet::kMaxBlockCapacity);
        const uint8_t on[4] = {0x90, 60, 127, 0};
        plugin->ScheduleMIDIEvent(0, on);
        std::vector<float> played;
        played.reserve(16 * kLongest);
        const ZeAllocationCount count;
        for (int32_t n : lengths)
        {
            host.Process(n);
            played.insert(played.end(), host.outputs[0].begin(), host.outputs[0].end());
        }
        allocations = count.Count();
        return played;
    };
    int32_t allocations = -1;
    const std::vector<float> played = play(growing, allocations);
    EXPECT_EQ(allocations, 0);

    // The same voice given sub-blocks of at most the buffers' length by the host itself.
    std::vector<int32_t> cut;
    for (int32_t n : growing)
        for (int32_t done = 0; done < n; done += ZeModulatorSet::kMaxBlockCapacity)
            cut.push_back(std::min(ZeModulatorSet::kMaxBlockCapacity, n - done));
    int32_t ignored = 0;
    const std::vector<float> reference = play(cut, ignored);
    ASSERT_EQ(played.size(), reference.size());
    EXPECT_EQ(played, reference);
    // The modulation moves within the longest block: each of its sub-blocks peaks at another level.
    std::vector<float> peaks;
    for (size_t at = played.size() - kLongest; at < played.size(); at += ZeModulatorSet::kMaxBlockCapacity)
        peaks.push_back(
            *std::max_element(played.begin() + static_cast<std::ptrdiff_t>(at),
                              played.begin() + static_cast<std::ptrdiff_t>(at) + ZeModulatorSet::kMaxBlockCapacity));
    for (size_t k = 1; k < peaks.size(); ++k)
        EXPECT_NE(peaks[k], peaks[k - 1]) << "sub-block " << k;
    EXPECT_GT(peaks[0], 0.01f) << "the voice sounds";
}

TEST(ZeBlockRoadAllocationsTest, AutomatedParametersWithChangeHandlersPostWithoutLockOrAllocation)
{
    // The gain and two extras listen to their changes, a third extra does not; the host automates
    // the gain several times a block and the first extra once a block, the second extra never.
    auto* plugin = new ZeGainTestPlugin(3);
    auto road = std::make_unique<RoadHost>(plugin);
    ZeDoubleParameter* const listened[3] = {&plugin->gain, plugin->extras[0], plugin->extras[1]};
    ZeEventReceiver listener;
    int32_t calls[3] = {};
    for (int32_t i = 0; i < 3; ++i)
    {
        int32_t* counter = &calls[i];
        listened[i]->OnChange.AddHandler(&listener, [counter](ZeParameterEventArgs&) { ++*counter; });
    }
    const int32_t gain = plugin->gain.GetHostIndex();
    const int32_t first = plugin->FindParameterObject(plugin->extras[0]);
    const int32_t unheard = plugin->FindParameterObject(plugin->extras[2]);
    road->values.reserve(8);
    road->host.Process(64);
    ZeGlobalEventQueue().Run();

    for (int32_t pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
        int32_t allocations = 0;
        {
            const ZeAllocationCount count;
            for (int32_t block = 0; block < 4; ++block)
            {
                const double step = 0.05 * (pass * 4 + block + 1);
                road->values.clear();
                road->values.push_back({0, gain, step});
                road->values.push_back({8, first, 1.0 - step});
                road->values.push_back({16, gain, step + 0.01});
                road->values.push_back({24, unheard, step});
                road->values.push_back({32, gain, step + 0.02});
                road->host.Process(64, road->values);
            }
            allocations = count.Count();
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries);
        EXPECT_EQ(calls[0] + calls[1] + calls[2], 0) << "the handlers wait for the global queue";
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(calls[0], 1);
        EXPECT_EQ(calls[1], 1);
        EXPECT_EQ(calls[2], 0);
        calls[0] = calls[1] = calls[2] = 0;
    }

    // The plug-in goes with its changes still waiting: the queue's run does not touch them.
    road->values.clear();
    road->values.push_back({0, gain, 0.9});
    road->host.Process(64, road->values);
    EXPECT_TRUE(plugin->gain.IsChangePostDeferred());
    road.reset();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(calls[0], 0);
    EXPECT_EQ(ZeDeferredPost::CountListed(), 0);
}

TEST(ZeBlockRoadAllocationsTest, ValueAppliedHandlersRunInTheBlockWithoutLockOrAllocation)
{
    // Two parameters have value-applied handlers (as a multiparameter's ranges or a MIDI controller
    // set give them), which run at once inside the block. The GUI side subscribes and unsubscribes
    // under the global event lock meanwhile: the block never waits for it.
    auto* plugin = new ZeGainTestPlugin(3);
    auto road = std::make_unique<RoadHost>(plugin);
    ZeEventReceiver listener;
    std::atomic<int32_t> applied[2] = {};
    std::atomic<int32_t> inBlock{0};
    ZeDoubleParameter* const listened[2] = {plugin->extras[0], plugin->extras[1]};
    for (int32_t i = 0; i < 2; ++i)
    {
        std::atomic<int32_t>* counter = &applied[i];
        listened[i]->OnValueApplied.AddHandler(&listener,
                                               [counter, &inBlock](ZeParameterEventArgs&)
                                               {
                                                   counter->fetch_add(1);
                                                   if (ZeAudioThreadScope::IsActive())
                                                       inBlock.fetch_add(1);
                                               });
    }
    const int32_t first = plugin->FindParameterObject(plugin->extras[0]);
    const int32_t second = plugin->FindParameterObject(plugin->extras[1]);
    road->values.reserve(8);
    road->host.Process(64);

    std::atomic<bool> stop{false};
    std::thread gui(
        [&]
        {
            // Handlers come and go on the very list that the block reads.
            while (!stop.load())
            {
                ZeEventReceiver passing;
                plugin->extras[0]->OnValueApplied.AddHandler(&passing, [](ZeParameterEventArgs&) {});
                plugin->extras[2]->OnValueApplied.AddHandler(&passing, [](ZeParameterEventArgs&) {});
            }
        });
    const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
    applied[0] = applied[1] = 0;
    int32_t allocations = 0;
    {
        const ZeAllocationCount count;
        for (int32_t block = 0; block < 200; ++block)
        {
            const double step = 0.001 * (block + 1);
            road->values.clear();
            road->values.push_back({0, first, step});
            road->values.push_back({8, second, 1.0 - step});
            road->values.push_back({16, first, step + 0.1});
            road->host.Process(64, road->values);
        }
        allocations = count.Count();
    }
    stop = true;
    gui.join();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries);
    EXPECT_GE(applied[0].load(), 200);
    EXPECT_GE(applied[1].load(), 200);
    EXPECT_EQ(inBlock.load(), applied[0].load() + applied[1].load()) << "every call ran inside the block";
}

TEST(ZeBlockRoadAllocationsTest, FirstValuesOfParametersWithNothingAppliedApplyInTheBlockWithoutLockOrAllocation)
{
    // Parameters that are only named have nothing applied. Each block brings the first value of two
    // of them, one at the block's start and one timed within it (a ramp from the value they held):
    // both are applied inside the block, their applied-value handlers run there, and nothing is
    // allocated or waited for.
    struct Unapplied : ZeGainTestPlugin
    {
        Unapplied()
        {
            for (size_t i = 0; i < std::size(fresh); ++i)
                fresh[i].Initialize(this, ZeString::FromInteger(static_cast<int32_t>(i) + 1), ZeString(), ZeString());
        }
        ~Unapplied() override { ClearParameters(); }
        ZeDecibelParameter fresh[16];
    };
    auto* plugin = new Unapplied();
    auto road = std::make_unique<RoadHost>(plugin);
    ZeEventReceiver listener;
    int32_t applied[16] = {};
    int32_t inBlock = 0;
    for (size_t i = 0; i < std::size(plugin->fresh); ++i)
    {
        int32_t* counter = &applied[i];
        plugin->fresh[i].OnValueApplied.AddHandler(&listener,
                                                   [counter, &inBlock](ZeParameterEventArgs&)
                                                   {
                                                       ++*counter;
                                                       if (ZeAudioThreadScope::IsActive())
                                                           ++inBlock;
                                                   });
    }
    // A timed value of another parameter leaves a node of the timed events free for reuse.
    const int32_t mix = plugin->FindParameterObject(&plugin->sideChainMix);
    road->host.Process(64, {{32, mix, 0.5}});
    road->host.Process(64);
    road->values.reserve(2);

    const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
    int32_t allocations = 0;
    {
        const ZeAllocationCount count;
        for (size_t i = 0; i < std::size(plugin->fresh); i += 2)
        {
            road->values.clear();
            road->values.push_back({0, plugin->FindParameterObject(&plugin->fresh[i]), 0.25});
            road->values.push_back({32, plugin->FindParameterObject(&plugin->fresh[i + 1]), 0.75});
            road->host.Process(64, road->values);
        }
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries) << "a block waited for the global event lock";
    for (size_t i = 0; i < std::size(plugin->fresh); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(plugin->fresh[i].GetAppliedValue(), i % 2 == 0 ? 0.25 : 0.75);
        EXPECT_GE(applied[i], 1) << "its applied-value handlers ran";
    }
    int32_t total = 0;
    for (const int32_t count : applied)
        total += count;
    EXPECT_EQ(inBlock, total) << "every call ran inside the block";
}

TEST(ZeBlockRoadAllocationsTest, HostValueBetweenBlocksOnTheBlocksThreadPostsWithoutLockOrAllocation)
{
    // A host that sets a value with a call of its own on its audio thread, between two blocks: the
    // change post waits for the global queue as one made inside a block does. A thread that runs no
    // block (the GUI side) posts at once.
    auto* plugin = new ZeGainTestPlugin(1);
    auto road = std::make_unique<RoadHost>(plugin);
    ZeEventReceiver listener;
    int32_t calls = 0;
    plugin->gain.OnChange.AddHandler(&listener, [&calls](ZeParameterEventArgs&) { ++calls; });
    const int32_t gain = plugin->gain.GetHostIndex();
    road->host.Process(64);
    ZeGlobalEventQueue().Run();

    std::thread([&] { plugin->SetParameterFromHost(0, gain, 0.3); }).join();
    EXPECT_FALSE(plugin->gain.IsChangePostDeferred());
    EXPECT_EQ(plugin->gain.OnChange.GetPendingCount(), 1);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(calls, 1);

    int32_t allocations = 0;
    {
        const ZeAllocationCount count;
        plugin->SetParameterFromHost(0, gain, 0.6);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(plugin->gain.IsChangePostDeferred());
    EXPECT_EQ(plugin->gain.OnChange.GetPendingCount(), 0);
    road->host.Process(64);
    EXPECT_EQ(calls, 1) << "the handler waits for the global queue";
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(calls, 2);
    EXPECT_DOUBLE_EQ(plugin->gain.GetNormalisedValue(), 0.6);
}

TEST(ZeBlockRoadAllocationsTest, HostValueBetweenBlocksOnTheBlocksThreadMeetingABusyProcessLockIsKeptForTheNextBlock)
{
    // A host's call of its own on its audio thread, between two blocks, while another thread holds
    // the process lock: every way a value takes (the lean lanes, a lane whose change is listened to,
    // the general way for a lane made out of date by a new handler, a timed value) only tries the
    // lock, keeps the value without an allocation and returns; the next block applies it.
    struct Case
    {
        const char* name;
        ZeParameter& (*parameter)(ZeGainTestPlugin&);
        int32_t position;
        double value;
        bool newHandler;
    };
    const Case cases[] = {
        {"a plain parameter", [](ZeGainTestPlugin& p) -> ZeParameter& { return *p.extras[0]; }, 0, 0.75, false},
        {"a parameter with a change listener", [](ZeGainTestPlugin& p) -> ZeParameter& { return p.gain; }, 0, 0.3,
         false},
        {"the general way", [](ZeGainTestPlugin& p) -> ZeParameter& { return *p.extras[0]; }, 0, 0.75, true},
        {"a timed value", [](ZeGainTestPlugin& p) -> ZeParameter& { return *p.extras[1]; }, 10, 0.25, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeGainTestPlugin(2);
        auto road = std::make_unique<RoadHost>(plugin);
        ZeEventReceiver listener;
        plugin->gain.OnChange.AddHandler(&listener, [](ZeParameterEventArgs&) {});
        ZeParameter& parameter = c.parameter(*plugin);
        const int32_t index = plugin->FindParameterObject(&parameter);
        ASSERT_GE(index, 0);
        road->host.Process(64);
        ZeGlobalEventQueue().Run();
        if (c.newHandler)
        {
            parameter.OnValueApplied.AddHandler(&listener, [](ZeParameterEventArgs&) {});
        }
        const double before = parameter.GetNormalisedValue();
        ASSERT_NE(before, c.value);

        int32_t allocations = 0;
        {
            ZeLockHeldElsewhere held(plugin->GetProcessLock());
            {
                const ZeAllocationCount count;
                plugin->SetParameterFromHost(c.position, index, c.value);
                allocations = count.Count();
            }
            EXPECT_FALSE(held.Finish()) << "the call waited for the process lock";
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(parameter.GetNormalisedValue(), before) << "kept, not set while the lock was busy";
        road->host.Process(64);
        road->host.Process(64);
        EXPECT_DOUBLE_EQ(parameter.GetNormalisedValue(), c.value) << "the next block applied it";
        ZeGlobalEventQueue().Run();
    }
}

TEST(ZeBlockRoadAllocationsTest, BlocksWhileAnotherThreadHammersEachLockKeepEveryValueAndAllocateNothing)
{
    // Another thread takes and gives back one of the locks that the block takes or looks at, as
    // fast as it can, while the host hands a value over with every block. A block that meets the
    // lock busy keeps its value for a later one: whenever the thread pauses, one block without
    // values leaves the last value standing (never an older one kept before it), and the audio
    // thread allocates nothing all along.
    const struct
    {
        const char* name;
        ZeLock& (*lock)(ZeAudioPluginBase&);
    } cases[] = {
        {"plug-in lock", [](ZeAudioPluginBase& p) -> ZeLock& { return p.GetPluginLock(); }},
        {"process lock", [](ZeAudioPluginBase& p) -> ZeLock& { return p.GetProcessLock(); }},
        {"host-parameter lock", [](ZeAudioPluginBase& p) -> ZeLock& { return p.GetHostParameterLock(); }},
    };
    constexpr int32_t kPauses = 200;
    constexpr int64_t kBlocksBetween = 50;
    const auto valueOf = [](int64_t b) { return static_cast<double>(b % 7 + 1) / 8.0; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeGainTestPlugin(1);
        auto road = std::make_unique<RoadHost>(plugin);
        const int32_t gain = plugin->gain.GetHostIndex();
        const auto block = [&](int64_t b)
        {
            road->values.clear();
            road->values.push_back({0, gain, valueOf(b)});
            road->host.Process(64, road->values);
        };
        // The first blocks after the set-up may still grow what they keep.
        block(0);
        block(1);
        ZeLock& lock = c.lock(*plugin);
        std::atomic<bool> stop{false};
        std::atomic<bool> pause{false};
        std::atomic<bool> paused{false};
        std::atomic<int64_t> holds{0};
        std::thread other(
            [&]
            {
                while (!stop.load())
                {
                    if (pause.load())
                    {
                        paused.store(true);
                        while (pause.load() && !stop.load())
                            std::this_thread::yield();
                        paused.store(false);
                        continue;
                    }
                    lock.Lock(true, 1, false);
                    holds.fetch_add(1, std::memory_order_relaxed);
                    lock.Unlock(1);
                }
            });
        int32_t allocations = 0;
        int32_t wrong = 0;
        {
            const ZeAllocationCount count;
            int64_t b = 0;
            for (int32_t p = 0; p < kPauses; ++p)
            {
                // Blocks until both sides went on for a while, so that they meet.
                const int64_t first = b;
                const int64_t before = holds.load();
                while (b - first < kBlocksBetween || holds.load() - before < kBlocksBetween)
                    block(b++);
                pause.store(true);
                while (!paused.load())
                    std::this_thread::yield();
                road->host.Process(64);
                if (plugin->gain.GetNormalisedValue() != valueOf(b - 1))
                    ++wrong;
                pause.store(false);
            }
            allocations = count.Count();
        }
        stop.store(true);
        other.join();
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(wrong, 0) << "an older kept value stood at a pause";
    }
}

namespace
{
struct PresetStepCase
{
    const char* name;
    /// The trigger settings, before the plug-in is set up.
    void (*configure)(ZeAudioPlugin& plugin);
    /// The blocks that trigger the steps (the GUI side moves the trigger parameters between them).
    void (*blocks)(ZeAudioPlugin& plugin, CountedBlocks& blocks);
    std::vector<int32_t> expected;
};

void NoMIDITrigger(ZeAudioPlugin&)
{
}

void ControllerOneTriggers(ZeAudioPlugin& plugin)
{
    plugin.SetSetupMIDIControllerCount(1);
    plugin.GetMIDIOptions().previousNextController = ZeMIDIOptions::ControllerSwitch{true, 1, 0};
}

void NoteOnsTrigger(ZeAudioPlugin& plugin)
{
    plugin.SetSetupMIDIControllerCount(1);
    plugin.GetMIDIOptions().previousNextController =
        ZeMIDIOptions::ControllerSwitch{true, ZeMIDISource::kVelocityOn, 0};
}

void SendController(ZeAudioPlugin& plugin, uint8_t value, int32_t position = 0)
{
    const uint8_t message[4] = {0xB0, 1, value, 0};
    plugin.ScheduleMIDIEvent(position, message);
}

// The controller trigger starts at 0.5: 127 crosses two thirds upwards, 0 a third downwards.
const PresetStepCase kPresetStepCases[] = {
    {"the next trigger crossing two thirds",
     NoMIDITrigger,
     [](ZeAudioPlugin& p, CountedBlocks& b)
     {
         p.GetPresetNextParameter().SetValue(0.9);
         b.Process();
         b.Process();
     },
     {1}},
    {"the previous trigger crossing two thirds",
     NoMIDITrigger,
     [](ZeAudioPlugin& p, CountedBlocks& b)
     {
         p.GetPresetPreviousParameter().SetValue(1.0);
         b.Process();
     },
     {-1}},
    {"both triggers in one block, the previous one looked at first",
     NoMIDITrigger,
     [](ZeAudioPlugin& p, CountedBlocks& b)
     {
         p.GetPresetNextParameter().SetValue(0.8);
         p.GetPresetPreviousParameter().SetValue(0.8);
         b.Process();
     },
     {-1, 1}},
    {"the steps of several blocks before the queue runs, in their order",
     NoMIDITrigger,
     [](ZeAudioPlugin& p, CountedBlocks& b)
     {
         p.GetPresetNextParameter().SetValue(0.9);
         b.Process();
         p.GetPresetNextParameter().SetValue(0.1);
         p.GetPresetPreviousParameter().SetValue(0.9);
         b.Process();
         p.GetPresetNextParameter().SetValue(0.9);
         b.Process();
     },
     {1, -1, 1}},
    {"the host moving the next trigger across two thirds within a block",
     NoMIDITrigger,
     [](ZeAudioPlugin& p, CountedBlocks& b)
     {
         const int32_t next = p.FindParameterObject(&p.GetPresetNextParameter());
         b.road.values.assign({{0, next, 0.2}, {20, next, 0.9}});
         b.Process(64, b.road.values);
         b.Process();
     },
     {1}},
    {"a MIDI controller crossing the thirds, within one block and across blocks",
     ControllerOneTriggers,
     [](ZeAudioPlugin& p, CountedBlocks& b)
     {
         SendController(p, 127, 3);
         SendController(p, 0, 9);
         b.Process();
         SendController(p, 127);
         b.Process();
     },
     {1, -1, 1}},
    {"MIDI note-ons, not their note-offs",
     NoteOnsTrigger,
     [](ZeAudioPlugin& p, CountedBlocks& b)
     {
         const uint8_t on[4] = {0x90, 60, 100, 0};
         const uint8_t off[4] = {0x80, 60, 0, 0};
         p.ScheduleMIDIEvent(0, on);
         p.ScheduleMIDIEvent(5, off);
         p.ScheduleMIDIEvent(9, on);
         b.Process();
     },
     {1, 1}},
};

/// The steps the GUI side received, as text ("+1 -1 ...").
std::string StepText(const std::vector<int32_t>& steps)
{
    std::string text;
    for (const int32_t step : steps)
        text += (text.empty() ? "" : " ") + std::string(step > 0 ? "+" : "") + std::to_string(step);
    return text;
}
} // namespace

TEST(ZeBlockRoadAllocationsTest, PresetStepsOfABlockReachTheGUISideInOrderWithoutLockOrAllocation)
{
    for (const PresetStepCase& c : kPresetStepCases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new RoadCopyPlugin();
        c.configure(*plugin);
        RoadHost road(plugin);
        std::vector<int32_t> steps;
        plugin->OnPresetStep.AddHandler(plugin, [&steps](ZePluginEventArgs& a) { steps.push_back(a.value); });
        road.host.Process(64);
        ZeGlobalEventQueue().Run();

        CountedBlocks blocks(road);
        c.blocks(*plugin, blocks);
        EXPECT_EQ(blocks.allocations, 0);
        EXPECT_EQ(blocks.LockEntries(), 0u);
        EXPECT_EQ(plugin->OnPresetStep.GetPendingCount(), 0) << "the steps wait for the global queue";
        EXPECT_TRUE(steps.empty());
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(StepText(steps), StepText(c.expected));
        steps.clear();
        ZeGlobalEventQueue().Run();
        EXPECT_TRUE(steps.empty()) << "each step arrives once";
    }
}

// The notes a block plays reach the GUI side's note event without a lock or an allocation in the
// block, each note once however often it sounded, the lowest first.
TEST(ZeBlockRoadAllocationsTest, NotesOfABlockReachTheGUISideWithoutLockOrAllocation)
{
    auto* plugin = new RoadCopyPlugin();
    RoadHost road(plugin);
    std::vector<int32_t> notes;
    plugin->GetNotePlayedEvent().AddHandler(plugin, [&notes](ZePluginEventArgs& a) { notes.push_back(a.value); });
    road.host.Process(64);
    ZeGlobalEventQueue().Run();

    CountedBlocks blocks(road);
    for (const uint8_t key : {72, 60, 72, 127})
    {
        const uint8_t on[4] = {0x90, key, 100, 0};
        plugin->ScheduleMIDIEvent(0, on);
    }
    const uint8_t silent[4] = {0x90, 64, 0, 0};
    plugin->ScheduleMIDIEvent(0, silent);
    blocks.Process();
    EXPECT_EQ(blocks.allocations, 0);
    EXPECT_EQ(blocks.LockEntries(), 0u);
    EXPECT_TRUE(notes.empty()) << "the notes wait for the global queue";
    // The first run hands the recorded notes to the queue as posts, the second delivers them.
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(notes, (std::vector<int32_t>{60, 72, 127})) << "a note-on of velocity 0 plays nothing";
}

TEST(ZeBlockRoadAllocationsTest, MorePresetStepsThanABlockUsuallyMakesAreAllKept)
{
    // A controller swinging between its ends in every block, far more often than a user moves it.
    auto* plugin = new RoadCopyPlugin();
    ControllerOneTriggers(*plugin);
    RoadHost road(plugin);
    std::vector<int32_t> steps;
    steps.reserve(1024);
    plugin->OnPresetStep.AddHandler(plugin, [&steps](ZePluginEventArgs& a) { steps.push_back(a.value); });
    road.host.Process(64);
    ZeGlobalEventQueue().Run();
    CountedBlocks blocks(road);
    constexpr int32_t kBlocks = 6;
    constexpr int32_t kSwingsPerBlock = 30;
    for (int32_t b = 0; b < kBlocks; ++b)
    {
        for (int32_t k = 0; k < kSwingsPerBlock; ++k)
        {
            SendController(*plugin, 127, k);
            SendController(*plugin, 0, k);
        }
        blocks.Process();
    }
    EXPECT_EQ(blocks.allocations, 0);
    EXPECT_EQ(blocks.LockEntries(), 0u);
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(steps.size(), static_cast<size_t>(2 * kBlocks * kSwingsPerBlock));
    int32_t forward = 0;
    for (const int32_t step : steps)
        forward += step > 0 ? 1 : 0;
    EXPECT_EQ(forward, kBlocks * kSwingsPerBlock) << "as many steps forward as back";
    // The first ones keep their order exactly.
    EXPECT_EQ(StepText({steps.begin(), steps.begin() + 6}), "+1 -1 +1 -1 +1 -1");
}

TEST(ZeBlockRoadAllocationsTest, ProgramChangesOfABlockReachTheGUISideInOrderWithoutLockOrAllocation)
{
    auto* plugin = new RoadCopyPlugin();
    RoadHost road(plugin);
    std::vector<int32_t> programs;
    programs.reserve(64);
    plugin->OnProgramChange.AddHandler(plugin, [&programs](ZePluginEventArgs& a) { programs.push_back(a.value); });
    road.host.Process(64);
    ZeGlobalEventQueue().Run();
    programs.clear();

    CountedBlocks blocks(road);
    const uint8_t first[4] = {0xC0, 5, 0, 0};
    const uint8_t second[4] = {0xC3, 9, 0, 0};
    plugin->ScheduleMIDIEvent(0, first);
    plugin->ScheduleMIDIEvent(10, second);
    blocks.Process();
    // More changes than the ring holds: the newest takes its last place.
    for (int32_t k = 0; k < 20; ++k)
    {
        const uint8_t message[4] = {0xC1, static_cast<uint8_t>(k), 0, 0};
        plugin->ScheduleMIDIEvent(k, message);
    }
    blocks.Process();
    EXPECT_EQ(blocks.allocations, 0);
    EXPECT_EQ(blocks.LockEntries(), 0u);
    EXPECT_TRUE(programs.empty()) << "the changes wait for the global queue";
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(programs.size(), 8u);
    EXPECT_EQ(programs[0], 5) << "program 5 on channel 1";
    EXPECT_EQ(programs[1], 9 | (3 << 8)) << "program 9 on channel 4";
    EXPECT_EQ(programs[2], 0 | (1 << 8));
    EXPECT_EQ(programs[7], 19 | (1 << 8)) << "the last change of the block is kept";
    programs.clear();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(programs.empty()) << "each change arrives once";
}

TEST(ZeBlockRoadAllocationsTest, ALatencyCheckDueInABlockIsMadeOnTheGUISide)
{
    struct Case
    {
        const char* name;
        bool delayed;
        /// Blocks of 1024 samples before the check is due (a quarter second at 48 kHz is 12000).
        int32_t blocksBeforeDue;
        bool canUpdateAtFirst;
    };
    const Case cases[] = {
        {"at the next block", false, 0, true},
        {"a quarter second later", true, 11, true},
        {"refused by the plug-in at first, then made after the next block", false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new RoadCopyPlugin();
        RoadHost road(plugin);
        road.host.Process(1024);
        ZeGlobalEventQueue().Run();
        plugin->latency = 20;
        plugin->canUpdateLatency = c.canUpdateAtFirst;
        plugin->RequestLatencyCheck(c.delayed);
        road.host.adapter.latencies.clear();
        road.host.adapter.SetLatencyCheckRequest(0);

        CountedBlocks blocks(road);
        for (int32_t b = 0; b < c.blocksBeforeDue; ++b)
            blocks.Process(1024);
        ZeGlobalEventQueue().Run();
        EXPECT_TRUE(road.host.adapter.latencies.empty()) << "not due yet";
        blocks.Process(1024);
        EXPECT_TRUE(road.host.adapter.latencies.empty()) << "the check waits for the GUI side";
        ZeGlobalEventQueue().Run();
        if (!c.canUpdateAtFirst)
        {
            EXPECT_TRUE(road.host.adapter.latencies.empty());
            plugin->canUpdateLatency = true;
            blocks.Process(1024);
            ZeGlobalEventQueue().Run();
        }
        EXPECT_EQ(blocks.allocations, 0);
        EXPECT_EQ(blocks.LockEntries(), 0u);
        EXPECT_EQ(road.host.adapter.latencies, (std::vector<int32_t>{20}));
        EXPECT_EQ(road.host.adapter.GetLatencyCheckRequest(), 1) << "the host is asked to restart";
        // The delay lines were set up for the new latency: the bypass passes the input 20 samples late.
        plugin->SetBypass(true);
        for (int32_t b = 0; b < 4; ++b)
            road.host.Process(1024);
        EXPECT_EQ(road.host.outputs[0][30], road.host.inputs[0][10]);
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(road.host.adapter.latencies.size(), 1u) << "checked once";
    }
}

namespace
{
/// A pass-through with a two-band equalizer whose band parameters the host automates.
class RoadEqualizerPlugin : public RoadCopyPlugin
{
public:
    RoadEqualizerPlugin()
    {
        equalizer.SetWantedBandCount(2);
        equalizer.SetBandCount(false);
        equalizer.CreateBandParameters(this, ZeString("Eq "));
    }
    ZeEqualizer equalizer;
};
} // namespace

TEST(ZeBlockRoadAllocationsTest, AutomatedEqualizerBandsAnnounceTheirChangeWithoutLockOrAllocation)
{
    auto* plugin = new RoadEqualizerPlugin();
    RoadHost road(plugin);
    ZeEqualizer& eq = plugin->equalizer;
    ZeEventReceiver listener;
    int32_t changes = 0;
    eq.OnChanged.AddHandler(&listener, [&changes](ZeParameterEventArgs&) { ++changes; });
    const int32_t gain = plugin->FindParameterObject(&eq.GetParameterSet(0).gain);
    const int32_t type = plugin->FindParameterObject(&eq.GetParameterSet(1).type);
    ASSERT_GE(gain, 0);
    ASSERT_GE(type, 0);
    road.host.Process(64);
    ZeGlobalEventQueue().Run();

    for (int32_t pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        eq.ClearChanged();
        CountedBlocks blocks(road);
        for (int32_t block = 0; block < 3; ++block)
        {
            road.values.clear();
            road.values.push_back({0, gain, 0.2 + 0.1 * (pass * 3 + block)});
            road.values.push_back({16, type, pass == 0 ? 0.35 : 0.05});
            blocks.Process(64, road.values);
        }
        EXPECT_EQ(blocks.allocations, 0);
        EXPECT_EQ(blocks.LockEntries(), 0u);
        EXPECT_TRUE(eq.IsChanged());
        EXPECT_EQ(changes, 0) << "the announcement waits for the global queue";
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(changes, 1);
        changes = 0;
    }
    // The band parameters' own change handlers ran on the GUI side and read the bands back.
    EXPECT_EQ(eq.GetBand(1).type, 0);
    EXPECT_DOUBLE_EQ(eq.GetBand(0).gain, eq.GetParameterSet(0).gain.GetValue());
}

// The processing blocks a plug-in is handed with oversampling on: the host's block times the factor,
// cut by the road's sub-block limits. Processing classes size their scratch for what arrives here.
TEST(ZeBlockRoadAllocationsTest, OversampledBlocksReachTheProcessingCutToTheSubBlockLimit)
{
    struct LongestBlockPlugin : RoadCopyPlugin
    {
        void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
        {
            longest = std::max(longest, n);
            total += n;
            RoadCopyPlugin::ProcessBasicPlugin(inputs, outputs, n);
        }
        int32_t SubBlockLimit() const noexcept { return m_limit1; }
        int32_t longest = 0;
        int64_t total = 0;
    };
    auto* plugin = new LongestBlockPlugin();
    RoadHost road(plugin);
    plugin->GetOversamplingNormalParameter().SetIndex(3);
    plugin->GetOversamplingNormalParameter().NotifyChange(false, true, false);
    plugin->Setup();
    ASSERT_EQ(plugin->GetOversamplingFactor(), 4);
    road.host.Process(1024);
    EXPECT_EQ(plugin->total, 4096);
    EXPECT_EQ(plugin->longest, plugin->SubBlockLimit());
    EXPECT_EQ(plugin->SubBlockLimit(), 1024);
}

TEST(ZeBlockRoadAllocationsTest, ChannelsTheHostLeavesOutMeetPreparedStandInsUpToTheLongestPreparedBlock)
{
    // A host that gives fewer channels than the plug-in takes: the missing ones read silence or
    // write into a scratch buffer, both sized when the host sets its channel counts, so that the
    // first long block does not allocate them on the audio thread.
    struct Case
    {
        const char* name;
        int32_t inputs;
        int32_t outputs;
    };
    const Case cases[] = {
        {"a mono input", 1, 2},
        {"a mono output", 2, 1},
        {"mono both ways", 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RoadHost road(new RoadCopyPlugin());
        road.host.adapter.SetChannelCounts(c.inputs, c.outputs);
        const int32_t longest = road.host.plugin().GetMaximumBlockSize();
        CountedBlocks blocks(road);
        for (const int32_t n : {64, 1024, longest, 17, longest})
            blocks.Process(n);
        EXPECT_EQ(blocks.allocations, 0);
        EXPECT_EQ(blocks.LockEntries(), 0u) << "a block waited for the global event lock";
        if (c.inputs == 1 && c.outputs == 2)
        {
            EXPECT_EQ(road.host.outputs[1], road.host.outputs[0]) << "a mono input feeds both channels";
        }
    }
}
