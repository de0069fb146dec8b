// The block road of a plug-in: sub-blocks at events, sleep, blocks that meet a set-up, time
// information, bypass, limiter, channel modes, pass-through channels, preset triggers, the test
// plug-ins' renders, creation by name and processing while another thread sets up.
#include "ZeTestPlugins.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "core/ZeException.h"
#include "core/module/ZeModule.h"
#include "core/settings/ZeHostTempo.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/channels/ZeChannelModes.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "plugin/state/ZePluginGlobalOptions.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
void FillRamp(ZeTestHost& host, int32_t n, float base = 0.5f)
{
    for (size_t c = 0; c < host.inputs.size(); ++c)
    {
        host.inputs[c].resize(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k)
            host.inputs[c][static_cast<size_t>(k)] = base + 0.001f * k - 0.3f * static_cast<float>(c);
    }
}

/// Holds a lock on a thread of its own until released.
class LockHolder
{
public:
    explicit LockHolder(ZeLock& lock)
        : m_thread(
              [this, &lock]
              {
                  lock.Lock(true, 1, false);
                  {
                      std::lock_guard<std::mutex> guard(m_mutex);
                      m_held = true;
                  }
                  m_changed.notify_all();
                  std::unique_lock<std::mutex> wait(m_mutex);
                  m_changed.wait(wait, [this] { return m_release; });
                  lock.Unlock(1);
              })
    {
        std::unique_lock<std::mutex> wait(m_mutex);
        m_changed.wait(wait, [this] { return m_held; });
    }
    ~LockHolder()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_release = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_release = false;
    std::thread m_thread;
};

/// Whether a host value that changed a parameter's value is applied: when nothing was applied to
/// the parameter yet (unless the value is not a number), or when it lies 1e-8 or more from the
/// applied value.
/// A host value as the plug-in takes it: a value beyond 0..1 as the nearer end (and -0 as 0);
/// false for a value that is not a number, which the plug-in drops. The smallest positions stay as
/// they are, also where denormals read as zero.
bool AsHostPosition(double& position)
{
    if (std::isnan(position))
        return false;
    // The end is found from the bits (for a number without its sign bit, a larger number has larger
    // bits), never from a comparison of the value: the thread that ran a block runs with denormals
    // read as zero, and an optimiser may turn "the value, or 1 past it" into a minimum instruction,
    // which would then give 0 for the smallest positions.
    if (std::signbit(position))
        position = 0.0;
    else if (std::bit_cast<uint64_t>(position) > std::bit_cast<uint64_t>(1.0))
        position = 1.0;
    return true;
}

bool HostValueApplies(ZeParameter& parameter, bool changed, double position)
{
    if (!changed)
        return false;
    if (!parameter.HasAppliedPosition())
        return !std::isnan(position);
    const double difference = parameter.GetAppliedValue() - position;
    return difference >= 1e-8 || difference <= -1e-8;
}

struct TailPlugin : ZeCopyTestPlugin
{
    int32_t tail = 0;
    int32_t GetSleepTail() override { return tail; }
};
} // namespace

TEST(ZeAudioPluginTest, MIDIEventsCutTheBlock)
{
    ZeTestHost host(new ZeCopyTestPlugin());
    auto& plugin = static_cast<ZeCopyTestPlugin&>(host.plugin());
    const uint8_t first[4] = {0x90, 60, 100, 0};
    const uint8_t second[4] = {0x90, 61, 100, 0};
    plugin.ScheduleMIDIEvent(100, first);
    plugin.ScheduleMIDIEvent(100, second);
    FillRamp(host, 512);
    host.Process(512);
    EXPECT_EQ(plugin.subBlocks, (std::vector<int32_t>{100, 412}));
    EXPECT_EQ(plugin.midi, (std::vector<int32_t>{60, 61})) << "equal times keep the order of queueing";
    EXPECT_EQ(host.outputs[0], host.inputs[0]) << "sub-blocks put the whole block together";

    // Automation cuts the block the same way.
    plugin.subBlocks.clear();
    const int32_t index = plugin.FindParameterObject(&plugin.GetPresetPreviousParameter());
    plugin.SetParameterFromHost(300, index, 0.5);
    host.Process(512);
    EXPECT_EQ(plugin.subBlocks, (std::vector<int32_t>{300, 212}));
}

TEST(ZeAudioPluginTest, EverySubBlockStartsTheSharedEventListsAfresh)
{
    // A plug-in that fills the first event list of the chain's shared record in its first sub-block.
    struct ListWriter : ZeCopyTestPlugin
    {
        void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
        {
            ZePluginSharedState::EventList& list = GetSharedState().eventLists[0];
            seen.push_back({list.count, list.used, list.overflow, list.write == list.start});
            if (fill)
            {
                list.count = list.capacity;
                list.used += n;
                list.write = list.start + 1;
                list.overflow = true;
                fill = false;
            }
            ZeCopyTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
        }
        struct Seen
        {
            int32_t count;
            int64_t used;
            bool overflow;
            bool atStart;
            bool operator==(const Seen&) const = default;
        };
        std::vector<Seen> seen;
        bool fill = true;
        uint8_t storage[4] = {};
    };
    ZeTestHost host(new ListWriter());
    auto& plugin = static_cast<ListWriter&>(host.plugin());
    ZePluginSharedState::EventList& list = plugin.GetSharedState().eventLists[0];
    list.capacity = 4;
    list.start = list.write = plugin.storage;
    const uint8_t note[4] = {0x90, 60, 100, 0};
    plugin.ScheduleMIDIEvent(100, note);
    FillRamp(host, 512);
    host.Process(512);
    host.Process(512);
    using Seen = ListWriter::Seen;
    EXPECT_EQ(plugin.seen, (std::vector<Seen>{{0, 0, false, true}, {0, 0, true, true}, {0, 0, false, true}}))
        << "a list that filled up keeps its overflow mark for one more block, then loses it";

    ZeCopyTestPlugin parent;
    ZeCopyTestPlugin child;
    ZeAudioPlugin::InitializeSubPlugin(parent, child, false);
    EXPECT_TRUE(parent.OwnsSharedState());
    EXPECT_FALSE(child.OwnsSharedState()) << "a sub-plug-in sharing its parent's record leaves it to the parent";
}

TEST(ZeAudioPluginTest, BankSelectsProgramChangesAndTheirSubBlocksAllocateNothing)
{
    ZeTestHost host(new ZeCopyTestPlugin());
    auto& plugin = static_cast<ZeCopyTestPlugin&>(host.plugin());
    // The test plug-in's own records of what it saw have their room before the counted block.
    plugin.midi.reserve(64);
    plugin.subBlocks.reserve(64);
    FillRamp(host, 512);
    const uint8_t high[4] = {0xB1, 0, 3, 0};
    const uint8_t low[4] = {0xB1, 32, 5, 0};
    const uint8_t program[4] = {0xC1, 7, 0, 0};
    auto schedule = [&]
    {
        plugin.ScheduleMIDIEvent(100, high);
        plugin.ScheduleMIDIEvent(200, low);
        plugin.ScheduleMIDIEvent(300, program);
    };
    schedule();
    host.Process(512); // the first pass may still grow what the blocks keep
    schedule();
    int32_t allocations = -1;
    {
        const ZeAudioThreadScope audio;
        const ZeAllocationCount count;
        host.Process(512);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(plugin.GetMIDIBank(1), (3 << 7) | 5) << "the 14-bit bank of both controllers";
    EXPECT_EQ(plugin.GetMIDIBank(0), 0) << "other channels keep theirs";
    ZeGlobalEventQueue().Run(); // the recorded program changes reach the GUI side
}

TEST(ZeAudioPluginTest, ARequestHandedUpTheChainReachesTheRoot)
{
    struct Root : ZeCopyTestPlugin
    {
        void PropagateToParent() override { ++received; }
        int32_t received = 0;
    };
    Root root;
    ZeCopyTestPlugin middle;
    ZeCopyTestPlugin leaf;
    ZeAudioPlugin::InitializeSubPlugin(root, middle, false);
    ZeAudioPlugin::InitializeSubPlugin(middle, leaf, false);
    leaf.PropagateToParent();
    EXPECT_EQ(root.received, 1) << "through the middle plug-in, which passes it on";
    ZeCopyTestPlugin alone;
    alone.PropagateToParent(); // a root without an override takes it and does nothing
}

TEST(ZeAudioPluginTest, AWakeRequestMarksEveryPluginOfTheChain)
{
    ZeCopyTestPlugin root;
    ZeCopyTestPlugin middle;
    ZeCopyTestPlugin leaf;
    ZeAudioPlugin::InitializeSubPlugin(root, middle, false);
    ZeAudioPlugin::InitializeSubPlugin(middle, leaf, false);
    middle.WakeUp();
    EXPECT_EQ(leaf.GetWakeFlags() & ZeAudioPlugin::kWakeRequested, 0u) << "inner plug-ins are not asked";
    EXPECT_NE(middle.GetWakeFlags() & ZeAudioPlugin::kWakeRequested, 0u);
    EXPECT_NE(root.GetWakeFlags() & ZeAudioPlugin::kWakeRequested, 0u);
    leaf.WakeUp();
    EXPECT_NE(leaf.GetWakeFlags() & ZeAudioPlugin::kWakeRequested, 0u);
}

TEST(ZeAudioPluginTest, AnEditorNoteWakesThePluginAndEveryPluginItIsNestedIn)
{
    ZeCopyTestPlugin root;
    ZeCopyTestPlugin middle;
    ZeCopyTestPlugin leaf;
    ZeCopyTestPlugin inner;
    ZeAudioPlugin::InitializeSubPlugin(root, middle, false);
    ZeAudioPlugin::InitializeSubPlugin(middle, leaf, false);
    ZeAudioPlugin::InitializeSubPlugin(leaf, inner, false);
    root.SetSampleRate(44100.0);
    middle.SetSampleRate(48000.0);
    leaf.SetSampleRate(96000.0);
    for (ZeCopyTestPlugin* p : {&root, &middle, &leaf, &inner})
    {
        p->EnterSleep();
        ASSERT_TRUE(p->IsSleepingFlag());
    }
    // A press on a note control of the nested plug-in's GUI: it and both outer plug-ins wake at
    // once, under the plug-in lock, so that the note is heard; a plug-in nested in it sleeps on.
    leaf.PlayEditorNote(60, true, 0.5);
    EXPECT_FALSE(leaf.IsSleepingFlag());
    EXPECT_FALSE(middle.IsSleepingFlag());
    EXPECT_FALSE(root.IsSleepingFlag());
    EXPECT_TRUE(inner.IsSleepingFlag());
}

TEST(ZeAudioPluginTest, WhatIsQueuedForTheBlocksIsToldToTheListenersOfThePluginAndItsOuterPlugins)
{
    struct Listener : ZeAudioPluginBase::QueuedEventListener
    {
        void OnEventQueued() noexcept override { ++told; }
        int32_t told = 0;
    };
    ZeCopyTestPlugin root;
    ZeCopyTestPlugin leaf;
    ZeAudioPlugin::InitializeSubPlugin(root, leaf, false);
    Listener outer;
    Listener inner;
    root.SetQueuedEventListener(&outer);
    leaf.SetQueuedEventListener(&inner);
    const uint8_t note[4] = {0x90, 60, 100, 0};
    struct Case
    {
        const char* name;
        std::function<void()> queue;
        int32_t outerTold;
        int32_t innerTold;
    };
    const Case cases[] = {
        {"a MIDI event for the root", [&] { root.ScheduleMIDIEvent(0, note); }, 1, 0},
        {"an editor message of the root", [&] { EXPECT_TRUE(root.SendEditorMIDI(note)); }, 1, 0},
        {"a wake-up request of the inner plug-in", [&] { leaf.WakeUp(); }, 1, 1},
        {"a wake-up of the chain", [&] { leaf.WakeUpChain(); }, 1, 1},
        {"a forced wake-up of the root", [&] { root.WakeUp(true); }, 1, 0},
        {"a wake-up of an awake plug-in, which changes nothing", [&] { root.WakeUp(false); }, 0, 0},
        {"a MIDI event queued inside a block, which takes it itself",
         [&]
         {
             const ZeAudioThreadScope block;
             root.ScheduleMIDIEvent(0, note);
             root.WakeUp();
         },
         0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        outer.told = 0;
        inner.told = 0;
        root.WakeUp(true); // the wake-ups below start awake
        outer.told = 0;
        c.queue();
        EXPECT_EQ(outer.told, c.outerTold);
        EXPECT_EQ(inner.told, c.innerTold);
    }
    // Without a listener nothing is told.
    root.SetQueuedEventListener(nullptr);
    outer.told = 0;
    root.ScheduleMIDIEvent(0, note);
    root.WakeUp();
    EXPECT_EQ(outer.told, 0);
}

TEST(ZeAudioPluginTest, TheProcessingConfigurationIsExportedAsTheVirtualWritesIt)
{
    struct Exporter : ZeCopyTestPlugin
    {
        int64_t ExportConfiguration(uint8_t* buffer) override
        {
            if (buffer != nullptr)
                std::memcpy(buffer, "cfg", 3);
            return 3;
        }
    };
    Exporter exporter;
    EXPECT_EQ(exporter.ExportProcessingConfiguration(), (std::vector<uint8_t>{'c', 'f', 'g'}));
    ZeCopyTestPlugin plain;
    EXPECT_TRUE(plain.ExportProcessingConfiguration().empty()) << "the base exports nothing";
}

TEST(ZeAudioPluginTest, APlugInWithoutAnOutputBusSleepsOnSilentInputWhateverItsBuffersHold)
{
    // The buffers a block hands over sound, but only a plug-in with an output bus counts them.
    struct Sounding : ZeAudioPlugin
    {
        Sounding() { ZeStartWithoutStandardParts(*this); }
        void ProcessBasicPlugin(float**, float** outputs, int32_t n) override
        {
            for (int32_t c = 0; c < 2; ++c)
                std::fill(outputs[c], outputs[c] + n, 0.5f);
        }
    };
    for (const int32_t outputBuses : {0, 1})
    {
        SCOPED_TRACE(outputBuses);
        ZeTestHost host(new Sounding());
        ZeAudioPlugin& plugin = host.plugin();
        plugin.SetBusCounts(1, outputBuses);
        plugin.Setup();
        std::vector<float> in0(64, 0.0f), in1(64, 0.0f), out0(64, 0.0f), out1(64, 0.0f);
        float* inputs[2] = {in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        for (int32_t i = 0; i < 3; ++i)
            plugin.ProcessBlock(inputs, outputs, 64, ZeAudioTimeInfo());
        EXPECT_EQ(plugin.IsSleeping(), outputBuses == 0);
    }
}

TEST(ZeAudioPluginTest, AUsualBlockLongerThanTheModulationLimitIsCutAtIt)
{
    struct Case
    {
        int32_t length;
        std::vector<int32_t> subBlocks;
    };
    const Case cases[] = {{1, {1}}, {1024, {1024}}, {1025, {1024, 1}}, {2048, {1024, 1024}}, {3000, {1024, 1024, 952}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        ZeTestHost host(new ZeCopyTestPlugin());
        auto& plugin = static_cast<ZeCopyTestPlugin&>(host.plugin());
        FillRamp(host, c.length);
        host.Process(c.length);
        host.Process(c.length);
        plugin.subBlocks.clear();
        host.Process(c.length);
        EXPECT_EQ(plugin.subBlocks, c.subBlocks);
        EXPECT_EQ(host.outputs[1], host.inputs[1]) << "the sub-blocks put the whole block together";
        // Each block moves the positions on by the block before it, whatever it was cut into: after
        // three blocks they stand at the third one's start.
        EXPECT_EQ(plugin.GetTimeInfo().samplePosition, 2 * c.length);
        EXPECT_DOUBLE_EQ(plugin.GetTimeInfo().beatPosition, 2 * (c.length * 120.0 / 60.0 / plugin.GetSampleRate()));
    }
}

TEST(ZeAudioPluginTest, HostValuesHandedOverWithTheBlock)
{
    ZeTestHost host(new ZeCopyTestPlugin());
    auto& plugin = static_cast<ZeCopyTestPlugin&>(host.plugin());
    const int32_t previous = plugin.FindParameterObject(&plugin.GetPresetPreviousParameter());
    const int32_t next = plugin.FindParameterObject(&plugin.GetPresetNextParameter());
    FillRamp(host, 512);
    host.Process(512);

    // A value at 0 goes in at once; one at 300 cuts the block there, as a value set before the block.
    plugin.subBlocks.clear();
    host.Process(512, {{0, next, 0.25}, {300, previous, 0.5}});
    EXPECT_EQ(plugin.subBlocks, (std::vector<int32_t>{300, 212}));
    EXPECT_DOUBLE_EQ(plugin.GetPresetNextParameter().GetAppliedValue(), 0.25);
    EXPECT_DOUBLE_EQ(plugin.GetPresetPreviousParameter().GetAppliedValue(), 0.5);
    EXPECT_EQ(host.outputs[0], host.inputs[0]);
    EXPECT_EQ(plugin.GetPresetNextParameter().GetValueText().ToUTF8(), "0.25")
        << "the preset triggers show two decimals";

    // Indexes outside the list are ignored; the last of two values for one parameter wins.
    host.Process(64, {{0, -1, 1.0}, {0, plugin.GetParameterCount(), 1.0}, {0, next, 0.5}, {0, next, 0.125}});
    EXPECT_DOUBLE_EQ(plugin.GetPresetNextParameter().GetAppliedValue(), 0.125);

    // A call without output buffers runs no block: its values wait for the next one.
    const ZeHostParameterValue late{0, next, 0.375};
    host.adapter.ProcessAudio(host.inputPointers.data(), nullptr, 64, &late, 1);
    EXPECT_DOUBLE_EQ(plugin.GetPresetNextParameter().GetValue(), 0.125);
    host.Process(64);
    EXPECT_DOUBLE_EQ(plugin.GetPresetNextParameter().GetAppliedValue(), 0.375);
}

TEST(ZeAudioPluginTest, HostValuesOfABlockMeetingBusyLocksGoInAtTheNextBlock)
{
    struct Case
    {
        const char* name;
        bool hostParameterLock;
    };
    for (const Case& c : {Case{"host-parameter lock busy", true}, Case{"set-up running", false}})
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeCopyTestPlugin());
        auto& plugin = static_cast<ZeCopyTestPlugin&>(host.plugin());
        const int32_t next = plugin.FindParameterObject(&plugin.GetPresetNextParameter());
        FillRamp(host, 64);
        host.Process(64);
        host.outputFill = 7.0f;
        {
            LockHolder busy(c.hostParameterLock ? plugin.GetHostParameterLock() : plugin.GetPluginLock());
            host.Process(64, {{10, next, 0.375}});
        }
        EXPECT_DOUBLE_EQ(plugin.GetPresetNextParameter().GetValue(), 0.0) << "nothing went in";
        EXPECT_EQ(host.outputs[0], host.inputs[0]) << "the block itself ran or passed through";
        host.Process(64);
        EXPECT_DOUBLE_EQ(plugin.GetPresetNextParameter().GetValue(), 0.375) << "kept, not dropped";
        EXPECT_DOUBLE_EQ(plugin.GetPresetNextParameter().GetAppliedValue(), 0.375);
    }
}

TEST(ZeAudioPluginTest, BlockValuesMarkTheOwnerOnceTheyChangeTheAppliedValue)
{
    struct Counting : ZeGainTestPlugin
    {
        Counting()
            : ZeGainTestPlugin(1)
        {
        }
        void ApplyParameterChanges() override { ++updates; }
        int32_t updates = 0;
    };
    const struct
    {
        const char* name;
        bool marksOwner;
        bool immediate;
        double value;
        int32_t updates;
        double applied;
    } cases[] = {
        {"a change marks the owner", true, false, 0.5, 1, 0.5},
        {"the same value again changes nothing", true, false, 0.25, 0, 0.25},
        {"a parameter that does not mark its owner", false, false, 0.5, 0, 0.5},
        {"an immediate parameter", true, true, 0.5, 1, 0.5},
        {"an immediate parameter's same value", true, true, 0.25, 0, 0.25},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new Counting();
        ZeTestHost host(plugin);
        ZeDoubleParameter& extra = *plugin->extras[0];
        const int32_t index = plugin->FindParameterObject(&extra);
        FillRamp(host, 64);
        host.Process(64, {{0, index, 0.25}});
        extra.SetFlag(ZeParameterFlag::MarksOwner, c.marksOwner);
        extra.SetFlag(ZeParameterFlag::Immediate, c.immediate);
        int32_t applied = 0;
        ZeEventReceiver listener;
        extra.OnValueApplied.AddHandler(&listener, [&applied](ZeParameterEventArgs&) { ++applied; });
        plugin->updates = 0;
        host.Process(64, {{0, index, c.value}});
        EXPECT_EQ(plugin->updates, c.updates);
        EXPECT_EQ(applied, c.value != 0.25 ? 1 : 0);
        EXPECT_DOUBLE_EQ(extra.GetAppliedValue(), c.applied);
        EXPECT_EQ(host.outputs[0], host.inputs[0]) << "the gain stays at 0 dB";
    }
}

// A parameter that no value was applied to yet (the gain plug-in's gain is only named, so it has
// none) takes its first change from whichever road it comes: the processing is given the new
// position, the applied-value listeners run and the owner is marked. A timed change ramps from the
// position the parameter had, not from the new one.
TEST(ZeAudioPluginTest, TheFirstChangeOfAParameterWithNothingAppliedYetIsApplied)
{
    struct Counting : ZeGainTestPlugin
    {
        void ApplyParameterChanges() override { ++updates; }
        int32_t updates = 0;
    };
    enum class Road
    {
        BlockValue,
        OneCall,
        Editor
    };
    const struct
    {
        const char* name;
        Road road;
        int32_t position;
        bool listener;
        /// The host first sends the value the gain holds: nothing changes, but the host's lane for
        /// the gain is made, so that the change takes the lean way.
        bool unchangedFirst;
    } cases[] = {
        {"a block's value at its start", Road::BlockValue, 0, true, false},
        {"a block's value at its start, nobody listening", Road::BlockValue, 0, false, false},
        {"a block's value after one that changed nothing", Road::BlockValue, 0, true, true},
        {"a block's value after one that changed nothing, nobody listening", Road::BlockValue, 0, false, true},
        {"a block's timed value", Road::BlockValue, 32, true, false},
        {"one call from the host's thread", Road::OneCall, 0, true, false},
        {"one call from the host's thread, nobody listening", Road::OneCall, 0, false, false},
        {"one call after one that changed nothing", Road::OneCall, 0, true, true},
        {"one call after one that changed nothing, nobody listening", Road::OneCall, 0, false, true},
        {"one timed call from the host's thread", Road::OneCall, 32, true, false},
        {"an edit while audio runs", Road::Editor, 0, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new Counting();
        ZeTestHost host(plugin);
        ZeDecibelParameter& gain = plugin->gain;
        const int32_t index = plugin->FindParameterObject(&gain);
        ASSERT_GE(index, 0);
        FillRamp(host, 64);
        host.Process(64);
        ASSERT_LT(gain.GetAppliedPosition(), 0.0) << "nothing was applied to the gain yet";
        const double before = gain.GetNormalisedValue();
        std::vector<double> applied;
        ZeEventReceiver listener;
        if (c.listener)
            gain.OnValueApplied.AddHandler(&listener, [&](ZeParameterEventArgs& args)
                                           { applied.push_back(args.parameter->GetAppliedValue()); });
        if (c.unchangedFirst && c.road == Road::BlockValue)
            host.Process(64, {{0, index, before}});
        if (c.unchangedFirst && c.road == Road::OneCall)
            plugin->SetParameterFromHost(0, index, before);
        ASSERT_LT(gain.GetAppliedPosition(), 0.0) << "a value that changed nothing applied nothing";
        plugin->updates = 0;
        const double target = 0.75; // +12 dB
        switch (c.road)
        {
        case Road::BlockValue: host.Process(64, {{c.position, index, target}}); break;
        case Road::OneCall:
            plugin->SetParameterFromHost(c.position, index, target);
            host.Process(64);
            break;
        case Road::Editor:
            // A control writes the value, then announces the change.
            gain.SetValue(12.0);
            gain.NotifyChange(true, false, true);
            host.Process(64);
            break;
        }
        EXPECT_DOUBLE_EQ(gain.GetValue(), 12.0);
        EXPECT_DOUBLE_EQ(gain.GetAppliedValue(), target);
        EXPECT_GE(plugin->updates, 1) << "the owner was marked";
        if (c.listener)
        {
            EXPECT_FALSE(applied.empty()) << "the listeners ran";
            if (!applied.empty())
            {
                EXPECT_DOUBLE_EQ(applied.back(), target);
                if (c.position > 0)
                {
                    EXPECT_DOUBLE_EQ(applied.front(), before) << "the ramp starts where the value was";
                }
            }
        }
    }
}

TEST(ZeAudioPluginTest, HostValuesReachASleepingPlugin)
{
    ZeTestHost host(new ZeCopyTestPlugin(), 1000.0);
    auto& plugin = static_cast<ZeCopyTestPlugin&>(host.plugin());
    const int32_t next = plugin.FindParameterObject(&plugin.GetPresetNextParameter());
    for (auto& channel : host.inputs)
        channel.assign(100, 0.0f);
    for (int32_t block = 0; block < 30; ++block)
        host.Process(100);
    ASSERT_TRUE(plugin.IsSleepingFlag());
    plugin.subBlocks.clear();
    host.Process(100, {{40, next, 0.5}});
    EXPECT_TRUE(plugin.subBlocks.empty());
    EXPECT_DOUBLE_EQ(plugin.GetPresetNextParameter().GetAppliedValue(), 0.5) << "applied at once while asleep";
}

TEST(ZeAudioPluginTest, WakeRequestsWakeASleepingPluginAtItsNextBlock)
{
    ZeTestHost host(new ZeCopyTestPlugin(), 1000.0);
    auto& plugin = static_cast<ZeCopyTestPlugin&>(host.plugin());
    for (auto& channel : host.inputs)
        channel.assign(100, 0.0f);
    const auto sleep = [&]
    {
        for (int32_t block = 0; block < 30; ++block)
            host.Process(100);
        ASSERT_TRUE(plugin.IsSleepingFlag());
    };
    sleep();
    // The request only marks the plug-in: its own block wakes it.
    plugin.WakeUp();
    EXPECT_EQ(plugin.GetWakeFlags() & ZeAudioPlugin::kWakeRequested, ZeAudioPlugin::kWakeRequested);
    EXPECT_TRUE(plugin.IsSleepingFlag());
    {
        // A block that meets a busy plug-in lock leaves the request waiting, without waiting itself.
        ZeLockHeldElsewhere other(plugin.GetPluginLock());
        host.Process(100);
        EXPECT_TRUE(plugin.IsSleepingFlag());
        EXPECT_NE(plugin.GetWakeFlags() & ZeAudioPlugin::kWakeRequested, 0u);
        EXPECT_FALSE(other.Finish());
    }
    plugin.subBlocks.clear();
    host.Process(100);
    EXPECT_FALSE(plugin.IsSleepingFlag());
    EXPECT_EQ(plugin.GetWakeFlags() & ZeAudioPlugin::kWakeRequested, 0u);
    EXPECT_FALSE(plugin.subBlocks.empty()) << "the block ran awake";
    // The test note wakes it the same way and plays at once, with no lock taken.
    sleep();
    plugin.PlayTestNote(true);
    EXPECT_TRUE(plugin.IsSleepingFlag());
    host.Process(100);
    EXPECT_FALSE(plugin.IsSleepingFlag());
}

TEST(ZeAudioPluginTest, SleepsAfterTwoSecondsOfSilenceAndTheTail)
{
    struct Case
    {
        const char* name;
        int32_t tail;
        bool globalSleep;
        int32_t processedSilentBlocks;
    };
    // 1000 Hz, blocks of 100: two seconds are 20 blocks; a tail of 300 adds three.
    for (const Case& c :
         {Case{"no tail", 0, true, 20}, Case{"tail 300", 300, true, 23}, Case{"sleep switched off", 0, false, 40}})
    {
        SCOPED_TRACE(c.name);
        ZeAudioPlugin::s_pluginSleepOnSilence = c.globalSleep;
        auto* plugin = new TailPlugin();
        plugin->tail = c.tail;
        ZeTestHost host(plugin, 1000.0);
        FillRamp(host, 100);
        host.Process(100);
        ASSERT_EQ(plugin->subBlocks.size(), 1u);
        FillRamp(host, 100, 0.0f);
        for (auto& channel : host.inputs)
            std::fill(channel.begin(), channel.end(), 0.0f);
        for (int32_t i = 0; i < 40; ++i)
            host.Process(100);
        EXPECT_EQ(static_cast<int32_t>(plugin->subBlocks.size()) - 1, c.processedSilentBlocks);
        if (c.globalSleep)
        {
            EXPECT_TRUE(plugin->IsSleeping());
            host.outputFill = 3.0f;
            host.Process(100);
            EXPECT_EQ(host.outputs[0][0], 0.0f) << "asleep, the outputs are zeroed";
        }
        FillRamp(host, 100);
        const size_t before = plugin->subBlocks.size();
        host.Process(100);
        EXPECT_EQ(plugin->subBlocks.size(), before + 1) << "the first loud block is processed";
        EXPECT_FALSE(plugin->IsSleeping());
        ZeAudioPlugin::s_pluginSleepOnSilence = true;
    }
}

TEST(ZeAudioPluginTest, QueuedMIDIWakesASleepingInstrument)
{
    ZeTestHost host(new ZeSineTestPlugin(), 48000.0);
    auto& sine = static_cast<ZeSineTestPlugin&>(host.plugin());
    host.Process(64);
    EXPECT_TRUE(sine.IsSleeping()) << "silence right after set-up sleeps at once";
    const uint8_t note[4] = {0x90, 69, 127, 0};
    sine.ScheduleMIDIEvent(0, note);
    host.Process(64);
    EXPECT_FALSE(sine.IsSleeping());
    for (int32_t k = 0; k < 64; ++k)
        EXPECT_NEAR(host.outputs[0][static_cast<size_t>(k)], std::sin(6.283185307179586 * 440.0 * k / 48000.0), 1e-5)
            << k;
    EXPECT_EQ(host.outputs[1], host.outputs[0]);
}

TEST(ZeAudioPluginTest, ABlockMeetingASetUpPassesThrough)
{
    struct Case
    {
        const char* name;
        bool instrument;
        bool silenceWhenBusy;
        bool expectInput;
    };
    for (const Case& c : {Case{"effect", false, false, true}, Case{"instrument", true, false, false},
                          Case{"silence when busy", false, true, false}})
    {
        SCOPED_TRACE(c.name);
        ZeAudioPlugin::s_silenceWhenBusy = c.silenceWhenBusy;
        ZeAudioPlugin* created = c.instrument ? static_cast<ZeAudioPlugin*>(new ZeSineTestPlugin())
                                              : static_cast<ZeAudioPlugin*>(new ZeGainTestPlugin());
        ZeTestHost host(created);
        if (!c.instrument)
            static_cast<ZeGainTestPlugin&>(host.plugin()).gain.SetValue(12.0);
        FillRamp(host, 64);
        host.outputFill = 7.0f;
        {
            LockHolder busy(host.plugin().GetPluginLock());
            host.Process(64);
        }
        for (int32_t k = 0; k < 64; ++k)
            EXPECT_EQ(host.outputs[0][static_cast<size_t>(k)],
                      c.expectInput ? host.inputs[0][static_cast<size_t>(k)] : 0.0f);
        ZeAudioPlugin::s_silenceWhenBusy = false;
    }
}

TEST(ZeAudioPluginTest, TimeInformationIsCompleted)
{
    ZeTestHost host(new ZeCopyTestPlugin());
    FillRamp(host, 480);
    host.Process(480);
    host.Process(480);
    const ZeAudioTimeInfo& time = host.plugin().GetTimeInfo();
    EXPECT_EQ(time.tempo, 120.0) << "a host without tempo runs at 120";
    EXPECT_EQ(time.samplePosition, 480);
    EXPECT_NEAR(time.beatPosition, 0.02, 1e-12);
    EXPECT_EQ(time.barStart, 0.0);

    ZeHostTempo = -1.0;
    host.Process(480);
    EXPECT_LT(ZeHostTempo.load(), 0.0) << "the GUI knows no tempo the host did not give";
    host.adapter.GetTimeInfo().tempo = 90.0;
    host.Process(480);
    host.adapter.GetTimeInfo().tempo = -1.0;
    host.Process(480);
    EXPECT_EQ(host.plugin().GetTimeInfo().tempo, 90.0) << "a tempo given once is kept";
    EXPECT_EQ(ZeHostTempo.load(), 90.0) << "and handed to the GUI's tempo aids";
    ZeHostTempo = -1.0;

    host.adapter.GetTimeInfo().beatPosition = 10.0;
    host.Process(480);
    EXPECT_NE(host.plugin().GetTimeInfo().flags & ZeAudioTimeInfo::kJumped, 0);
    EXPECT_EQ(host.plugin().GetTimeInfo().barStart, 8.0);

    // Bars counted past 32 bits of beats.
    host.adapter.GetTimeInfo().numerator = 3;
    host.adapter.GetTimeInfo().beatPosition = 6000000001.5;
    host.Process(480);
    EXPECT_EQ(host.plugin().GetTimeInfo().barStart, 6000000000.0);
}

TEST(ZeAudioPluginTest, TheSameRecordAgainGivesTheTimeOfTheFullWay)
{
    // A host that hands the same record block after block takes a short way; its twin's record
    // differs every block in flag bits the plug-in does not read, so the twin goes the full way.
    using Change = std::function<void(ZeAudioTimeInfo&, ZeAudioPlugin&)>;
    struct Case
    {
        const char* name;
        Change change;
        Change back;
    };
    const Change nothing = [](ZeAudioTimeInfo&, ZeAudioPlugin&) {};
    const Case cases[] = {
        {"nothing changes", nothing, nothing},
        {"numerator 3", [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.numerator = 3; },
         [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.numerator = 0; }},
        {"denominator 8", [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.denominator = 8; },
         [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.denominator = -1; }},
        {"playing", [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.flags |= ZeAudioTimeInfo::kPlaying; },
         [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.flags &= ~ZeAudioTimeInfo::kPlaying; }},
        {"the host's jump and change bits",
         [](ZeAudioTimeInfo& t, ZeAudioPlugin&)
         { t.flags |= ZeAudioTimeInfo::kJumped | ZeAudioTimeInfo::kTransportChanged | ZeAudioTimeInfo::kPassed; },
         [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.flags &= 0xF0; }},
        {"further positions", [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.position1 = 2.5; },
         [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.position2 = 7.0; }},
        {"tempo given once", [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.tempo = 90.0; },
         [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.tempo = -1.0; }},
        {"beat given once", [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.beatPosition = 10.0; },
         [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.beatPosition = -1.0; }},
        {"bar start given once", [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.barStart = 4.0; },
         [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.barStart = -1.0; }},
        {"sample position given once", [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.samplePosition = 100000; },
         [](ZeAudioTimeInfo& t, ZeAudioPlugin&) { t.samplePosition = -1; }},
        {"sample rate without a set-up", [](ZeAudioTimeInfo&, ZeAudioPlugin& p) { p.SetSampleRate(44100.0); }, nothing},
        {"a set-up", [](ZeAudioTimeInfo&, ZeAudioPlugin& p) { p.Setup(); }, nothing},
        {"MIDI cuts the block",
         [](ZeAudioTimeInfo&, ZeAudioPlugin& p)
         {
             const uint8_t note[4] = {0x90, 60, 100, 0};
             p.ScheduleMIDIEvent(10, note);
         },
         nothing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeCopyTestPlugin());
        ZeTestHost twin(new ZeCopyTestPlugin());
        int32_t block = 0;
        const auto process = [&](int32_t n)
        {
            FillRamp(host, n);
            FillRamp(twin, n);
            twin.adapter.GetTimeInfo().flags ^= 0x10;
            host.Process(n);
            twin.Process(n);
            const ZeAudioTimeInfo& a = host.plugin().GetTimeInfo();
            const ZeAudioTimeInfo& b = twin.plugin().GetTimeInfo();
            SCOPED_TRACE(block++);
            EXPECT_EQ(a.tempo, b.tempo);
            EXPECT_EQ(a.beatPosition, b.beatPosition);
            EXPECT_EQ(a.barStart, b.barStart);
            EXPECT_EQ(a.samplePosition, b.samplePosition);
            EXPECT_EQ(a.numerator, b.numerator);
            EXPECT_EQ(a.denominator, b.denominator);
            EXPECT_EQ(a.position1, b.position1);
            EXPECT_EQ(a.position2, b.position2);
            EXPECT_EQ(static_cast<int>(a.flags & 0x0F), static_cast<int>(b.flags & 0x0F));
        };
        for (int32_t i = 0; i < 3; ++i)
            process(64);
        for (ZeTestHost* h : {&host, &twin})
            c.change(h->adapter.GetTimeInfo(), h->plugin());
        for (const int32_t n : {64, 100, 100, 100})
            process(n);
        for (ZeTestHost* h : {&host, &twin})
            c.back(h->adapter.GetTimeInfo(), h->plugin());
        // Long enough for a few whole beats and a bar to go by.
        for (int32_t i = 0; i < 200; ++i)
            process(i % 3 == 0 ? 512 : 480);
    }
}

TEST(ZeAudioPluginTest, MissingChannelsOfTheHostAreFilledIn)
{
    // The copy plug-in shows what each output channel was given; inputs 0.5.. and 0.2.. per channel.
    struct Case
    {
        const char* name;
        bool input0, input1, output1;
        float expected0, expected1; // first sample of each output channel, -1: not checked
    };
    const Case cases[] = {
        {"every channel there", true, true, true, 0.5f, 0.2f},
        {"second input missing: its neighbour", true, false, true, 0.5f, 0.5f},
        {"input bus missing: silence", false, false, true, 0.0f, 0.0f},
        {"second output missing: shares the first", true, true, false, 0.2f, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeCopyTestPlugin());
        FillRamp(host, 32);
        host.Process(32);
        std::vector<float> out0(32, 7.0f), out1(32, 7.0f);
        float* inputs[2] = {c.input0 ? host.inputs[0].data() : nullptr, c.input1 ? host.inputs[1].data() : nullptr};
        float* outputs[2] = {out0.data(), c.output1 ? out1.data() : nullptr};
        host.adapter.ProcessAudio(inputs, outputs, 32);
        EXPECT_FLOAT_EQ(out0[0], c.expected0);
        if (c.expected1 >= 0.0f)
        {
            EXPECT_FLOAT_EQ(out1[0], c.expected1);
        }
        EXPECT_EQ(outputs[1], c.output1 ? out1.data() : out0.data()) << "filled in the host's own array";
        if (!c.input0)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(inputs[0]) % 32, 0u)
                << "the silence stand-in suits the vector kernels";
        }
    }
}

TEST(ZeAudioPluginTest, TheHostInterfaceAdaptsWhatTheUsualBlockDoesNotHave)
{
    // Blocks beside the usual one (a packed stereo bus each way, given whole, no latency): each
    // row must still get its adaptation.
    struct Case
    {
        const char* name;
        int32_t providedInputs;
        int32_t latency;
        double beat;
        int32_t numerator;
        float expected1;     // first sample of the second output channel
        double expectedBeat; // the plug-in's beat position after the block
        double expectedBar;
    };
    const double shift = 512 * 120.0 / (60.0 * 48000.0);
    const Case cases[] = {
        {"the usual block", 2, 0, 8.0, 3, 0.2f, 8.0, 6.0},
        {"a mono input feeds both channels", 1, 0, 8.0, 3, 0.5f, 8.0, 6.0},
        {"latency moves the position back", 2, 512, 8.0, 3, 0.2f, 8.0 - shift, 6.0},
        {"latency with numerator 0 counts in four", 2, 512, 8.0, 0, 0.2f, 8.0 - shift, 4.0},
        {"latency without a position shifts nothing", 2, 512, -1.0, 3, 0.2f, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeCopyTestPlugin());
        host.adapter.SetChannelCounts(c.providedInputs, 2);
        host.adapter.ReportLatency(c.latency);
        ZeAudioTimeInfo& time = host.adapter.GetTimeInfo();
        time.tempo = 120.0;
        time.beatPosition = c.beat;
        time.numerator = c.numerator;
        FillRamp(host, 32);
        host.Process(32);
        EXPECT_FLOAT_EQ(host.outputs[0][0], 0.5f);
        EXPECT_FLOAT_EQ(host.outputs[1][0], c.expected1);
        EXPECT_DOUBLE_EQ(host.plugin().GetTimeInfo().beatPosition, c.expectedBeat);
        EXPECT_DOUBLE_EQ(host.plugin().GetTimeInfo().barStart, c.expectedBar);
    }
}

TEST(ZeAudioPluginTest, TheLatencyShiftLeavesTheHostsTimeRecordAlone)
{
    // A host that writes its record once and never refreshes it: every block must see the same
    // shifted position, and the host's own record keeps what the host wrote.
    ZeTestHost host(new ZeCopyTestPlugin());
    host.adapter.SetChannelCounts(2, 2);
    host.adapter.ReportLatency(512);
    ZeAudioTimeInfo& time = host.adapter.GetTimeInfo();
    time.tempo = 120.0;
    time.beatPosition = 8.0;
    time.numerator = 0;
    const double shift = 512 * 120.0 / (60.0 * 48000.0);
    for (int block = 0; block < 3; ++block)
    {
        SCOPED_TRACE(block);
        FillRamp(host, 32);
        host.Process(32);
        EXPECT_DOUBLE_EQ(host.plugin().GetTimeInfo().beatPosition, 8.0 - shift);
        EXPECT_DOUBLE_EQ(host.plugin().GetTimeInfo().barStart, 4.0);
        EXPECT_DOUBLE_EQ(time.beatPosition, 8.0);
        EXPECT_EQ(time.numerator, 0);
        EXPECT_DOUBLE_EQ(time.barStart, -1.0);
    }
}

TEST(ZeAudioPluginTest, ALatencyReportedWhileBlocksRunShiftsEachBlockByOneReport)
{
    // The GUI side reports latencies (a set-up, an inserted band) while blocks read the reported
    // one: each block shifts its position by one of the reports as a whole, and the thread
    // sanitizer run holds the report and the blocks' reads to atomic access.
    ZeTestHost host(new ZeCopyTestPlugin());
    host.adapter.SetChannelCounts(2, 2);
    ZeAudioTimeInfo& time = host.adapter.GetTimeInfo();
    time.tempo = 120.0;
    time.beatPosition = 8.0;
    time.numerator = 4;
    constexpr int32_t kBlocks = 400;
    std::vector<double> beats(kBlocks, 0.0);
    std::thread audio(
        [&]
        {
            for (int32_t block = 0; block < kBlocks; ++block)
            {
                host.Process(32);
                beats[static_cast<size_t>(block)] = host.plugin().GetTimeInfo().beatPosition;
            }
        });
    for (int32_t i = 0; i < 200; ++i)
        host.adapter.ReportLatency(i % 2 == 0 ? 512 : 0);
    audio.join();
    EXPECT_EQ(host.adapter.GetReportedLatency(), 0);
    const double shifted = 8.0 - 512 * 120.0 / (60.0 * 48000.0);
    for (int32_t block = 0; block < kBlocks; ++block)
    {
        const double beat = beats[static_cast<size_t>(block)];
        ASSERT_TRUE(beat == 8.0 || beat == shifted) << block << ": " << beat;
    }
    EXPECT_EQ(time.beatPosition, 8.0) << "the host's record keeps what the host wrote";
}

TEST(ZeAudioPluginTest, LimiterHoldsTheCeiling)
{
    struct Case
    {
        const char* name;
        float level;
        float expected;
    };
    for (const Case& c : {Case{"full-scale square", 1.0f, 0.9942600727081299f}, Case{"below the ceiling", 0.5f, 0.5f}})
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeCopyTestPlugin();
        plugin->GetPluginSettings().limiter = true;
        ZeTestHost host(plugin);
        for (auto& channel : host.inputs)
        {
            channel.resize(256);
            for (size_t k = 0; k < channel.size(); ++k)
                channel[k] = (k / 16) % 2 == 0 ? c.level : -c.level;
        }
        host.Process(256);
        for (size_t k = 0; k < 256; ++k)
            ASSERT_EQ(std::fabs(host.outputs[0][k]), c.expected) << k;
    }
}

TEST(ZeAudioPluginTest, ChannelModesWithACopyingPlugin)
{
    const float l = 0.5f;
    const float r = -0.25f;
    struct Case
    {
        int32_t mode;
        float left;
        float right;
    };
    const Case cases[] = {{0, l, r},
                          {1, l, r},
                          {2, l, r},
                          {3, l, r},
                          {4, l, r},
                          {5, l, r},
                          {6, l, -r},
                          {7, l, 0.0f},
                          {8, 0.0f, r},
                          {9, (l + r) * 0.5f, (l + r) * 0.5f},
                          {10, (l - r) * 0.5f, -(l - r) * 0.5f},
                          {11, l, r}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        auto* plugin = new ZeCopyTestPlugin();
        plugin->SetChannelMode(c.mode);
        ZeTestHost host(plugin);
        EXPECT_EQ(host.plugin().GetActiveChannelMode(), c.mode);
        host.inputs[0].assign(32, l);
        host.inputs[1].assign(32, r);
        host.Process(32);
        EXPECT_FLOAT_EQ(host.outputs[0][5], c.left);
        EXPECT_FLOAT_EQ(host.outputs[1][5], c.right);
        EXPECT_EQ(host.inputs[1][5], r) << "the host's input is never rewritten";
    }
    auto* narrow = new ZeCopyTestPlugin();
    narrow->SetMaximalChannels(2);
    narrow->SetChannelMode(11);
    ZeTestHost host(narrow);
    EXPECT_EQ(host.plugin().GetActiveChannelMode(), 0) << "a stereo-only plug-in runs surround as mode 0";
}

TEST(ZeAudioPluginTest, MidSideModesRoundTripWithoutAllocating)
{
    // Mode 3 turns the pair into mid and side before the plug-in and back after it; an odd block
    // length reaches the kernels' single-element tails.
    auto* plugin = new ZeCopyTestPlugin();
    plugin->SetChannelMode(3);
    ZeTestHost host(plugin);
    // The test plug-in's own records of what it saw have their room before the counted block.
    plugin->midi.reserve(64);
    plugin->subBlocks.reserve(64);
    const int32_t n = 37;
    host.inputs[0].resize(n);
    host.inputs[1].resize(n);
    for (int32_t k = 0; k < n; ++k)
    {
        host.inputs[0][k] = 0.75f - k * 0.015625f;
        host.inputs[1][k] = 0.25f + k * 0.0078125f;
    }
    host.Process(n);
    int32_t allocations = -1;
    {
        const ZeAudioThreadScope audio;
        const ZeAllocationCount count;
        host.Process(n);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    for (int32_t k = 0; k < n; ++k)
    {
        ASSERT_EQ(host.outputs[0][k], host.inputs[0][k]) << k; // exact in these binary fractions
        ASSERT_EQ(host.outputs[1][k], host.inputs[1][k]) << k;
    }
}

// The set-up hands the mode's mid/side column to the record the chain shares, so that the meters
// name mid and side in "Mid", "Side", "Mid + Side" and their zeroed forms.
TEST(ZeAudioPluginTest, TheChannelModesMidSideColumnReachesTheSharedState)
{
    for (int32_t mode = 0; mode < ZeChannelModeInfo::kCount; ++mode)
    {
        SCOPED_TRACE(mode);
        auto* plugin = new ZeCopyTestPlugin();
        plugin->GetSharedState().midSide = !ZeGetChannelModeInfo(mode).midSide;
        plugin->SetChannelMode(mode);
        ZeTestHost host(plugin);
        EXPECT_EQ(host.plugin().GetSharedState().midSide, ZeGetChannelModeInfo(mode).midSide);
        EXPECT_EQ(host.plugin().GetSharedState().midSide, (mode >= 3 && mode <= 5) || mode == 9 || mode == 10);
    }
}

TEST(ZeAudioPluginTest, ChannelModesCarryTheirNamesShortNamesAndDescriptions)
{
    struct Row
    {
        const char* name;
        const char* stored;
        const char* shortName;
        const char* description;
        int32_t processed;
        int32_t channels;
        bool midSide;
    };
    const Row rows[] = {
        {"Left + Right", "Left + Right", "L+R", "Default setting for stereo (or mono) processing.", 2, 2, false},
        {"Left", "Left", "L", "Processes the left channel only.", 1, 2, false},
        {"Right", "Right", "R", "Processes the right channel only.", 1, 2, false},
        {"Mid", "Mono", "M", "Processes the mid content.", 1, 2, true},
        {"Side", "Stereo", "S", "Processes the side content.", 1, 2, true},
        {"Mid + Side", "Mono + Stereo", "M+S", "Processes the mid & side channels.", 2, 2, true},
        {"Left + Right (neg)", "Left + Right (neg)", "L+R-", "Processes both channels, but inverts the right one.", 2,
         2, false},
        {"Left & zero Right", "Left & zero Right", "L (R0)", "Processes the left channel, silences the right channel.",
         1, 2, false},
        {"Right & zero Left", "Right & zero Left", "R (L0)", "Processes the right channel, silences the left channel.",
         1, 2, false},
        {"Mid & zero Side", "Mono & zero Stereo", "M (S0)", "Processes the mid channel, silences the side channel.", 1,
         2, true},
        {"Side & zero Mid", "Stereo & zero Mono", "S (M0)", "Processes the side channel, silences the mid channel.", 1,
         2, true},
        {"Surround", "Surround", "7.1", "Surround processing of up to 8 channels.", 8, 8, false},
        {"Ambisonics", "Ambisonics", "Amb", "Ambisonics processing of up to 64 channels.", 64, 64, false},
    };
    ASSERT_EQ(ZeChannelModeInfo::kCount, 13);
    for (int32_t i = 0; i < 13; ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const ZeChannelModeInfo& info = ZeGetChannelModeInfo(i);
        EXPECT_STREQ(info.name, row.name);
        EXPECT_STREQ(kChannelModeNames[i], row.stored);
        EXPECT_STREQ(info.shortName, row.shortName);
        EXPECT_STREQ(info.description, row.description);
        EXPECT_EQ(info.processedChannels, row.processed);
        EXPECT_EQ(info.channelCount, row.channels);
        EXPECT_EQ(info.midSide, row.midSide);

        // The button shows the short name of the plug-in's mode.
        ZeCopyTestPlugin plugin;
        plugin.SetChannelMode(i);
        EXPECT_EQ(plugin.GetChannelModeCaption().ToUTF8(), row.shortName);
    }
    EXPECT_STREQ(ZeGetChannelModeInfo(-3).name, "Left + Right") << "clamped into the table";
    EXPECT_STREQ(ZeGetChannelModeInfo(40).name, "Ambisonics");

    // A hosted plug-in's mode 11 processes all available channels.
    EXPECT_STREQ(kZeAllChannelsCaption, "All");
    EXPECT_STREQ(kZeAllChannelsHelp, "Process all available channels.");
    ZeCopyTestPlugin parent;
    ZeCopyTestPlugin child;
    parent.InitializePlugin();
    ZeAudioPlugin::InitializeSubPlugin(parent, child, false);
    EXPECT_EQ(child.GetChannelModeCaption().ToUTF8(), "All");
    child.SetChannelMode(1);
    EXPECT_EQ(child.GetChannelModeCaption().ToUTF8(), "L");
    parent.SetChannelMode(11);
    EXPECT_EQ(parent.GetChannelModeCaption().ToUTF8(), "7.1");
}

TEST(ZeAudioPluginTest, CompatibilityOptionsHaveTheirNamesAndKeys)
{
    EXPECT_STREQ(kZeAutomationCompatibilityOption.label, "Automation compatibility mode for V10");
    EXPECT_STREQ(kZeAutomationCompatibilityOption.file, "ZePluginConfiguration.xml");
    EXPECT_STREQ(kZeAutomationCompatibilityOption.key, "ACM");
    EXPECT_STREQ(kZeAutomationCompatibilityOption.helpText, "F_AutomationCompatibilityMode");
    EXPECT_FALSE(kZeAutomationCompatibilityOption.defaultValue);
    EXPECT_STREQ(kZeStorageCompatibilityOption.label, "Storage compatibility mode for V15");
    EXPECT_STREQ(kZeStorageCompatibilityOption.file, "GPU.xml");
    EXPECT_STREQ(kZeStorageCompatibilityOption.key, "DisableZBL");
    EXPECT_STREQ(kZeStorageCompatibilityOption.helpText, "F_StorageCompatibilityMode");
    EXPECT_FALSE(kZeStorageCompatibilityOption.defaultValue);
}

TEST(ZeAudioPluginTest, UnprocessedChannelsPassDelayedByTheLatency)
{
    for (int32_t latency : {0, 10})
    {
        SCOPED_TRACE(latency);
        auto* plugin = new ZeCopyTestPlugin();
        plugin->latency = latency;
        plugin->SetChannelMode(0);
        ZeTestHost host(plugin, 48000.0, 4);
        ASSERT_EQ(host.plugin().GetProcessedChannelCount(), 2);
        FillRamp(host, 64);
        host.Process(64);
        for (int32_t c = 2; c < 4; ++c)
            for (int32_t k = 0; k < 64; ++k)
            {
                const float expected =
                    k < latency ? 0.0f : host.inputs[static_cast<size_t>(c)][static_cast<size_t>(k - latency)];
                ASSERT_EQ(host.outputs[static_cast<size_t>(c)][static_cast<size_t>(k)], expected) << c << " " << k;
            }
        EXPECT_EQ(host.adapter.GetReportedLatency(), latency);
    }
}

TEST(ZeAudioPluginTest, ModesThatOnlyMovePointersFadeTheirBypassFromTheHostsInput)
{
    // Modes 1, 2 and 11 rewrite no input buffer, so the bypass fade takes its dry signal from the
    // host's own input: the channels each of them processes fade exactly as in mode 0.
    constexpr int32_t kBlock = 480;
    constexpr int32_t kBlocks = 8;
    const auto run = [](int32_t mode, size_t channel)
    {
        auto* plugin = new ZeGainTestPlugin();
        plugin->SetChannelMode(mode);
        ZeTestHost host(plugin);
        EXPECT_EQ(host.plugin().GetActiveChannelMode(), mode);
        plugin->gain.SetValue(6.020599913279624);
        FillRamp(host, kBlock);
        const std::vector<std::vector<float>> input = host.inputs;
        std::vector<float> out;
        for (int32_t block = 0; block < kBlocks; ++block)
        {
            if (block == 2)
                plugin->SetBypass(true);
            host.Process(kBlock);
            out.insert(out.end(), host.outputs[channel].begin(), host.outputs[channel].begin() + kBlock);
            EXPECT_EQ(host.inputs, input) << "the host's input is never rewritten";
        }
        return out;
    };
    struct Case
    {
        int32_t mode;
        size_t channel; // one that the mode processes
    };
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{11, 0}, Case{11, 1}})
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", channel " << c.channel);
        const std::vector<float> reference = run(0, c.channel);
        const float first = 0.5f - 0.3f * static_cast<float>(c.channel); // the ramp's first sample
        EXPECT_FLOAT_EQ(reference[kBlock], 2.0f * first) << "processed before the bypass";
        EXPECT_NEAR(reference[2 * kBlock + 1], 2.0f * first, 0.01f) << "the fade starts at the processed signal";
        EXPECT_FLOAT_EQ(reference[(kBlocks - 1) * kBlock], first) << "bypassed once the fade is over";
        const std::vector<float> out = run(c.mode, c.channel);
        ASSERT_EQ(out.size(), reference.size());
        for (size_t k = 0; k < out.size(); ++k)
            ASSERT_EQ(out[k], reference[k]) << k;
    }
}

TEST(ZeAudioPluginTest, BypassCrossfadesOverFiftyMilliseconds)
{
    ZeTestHost host(new ZeGainTestPlugin());
    auto& gain = static_cast<ZeGainTestPlugin&>(host.plugin());
    gain.gain.SetValue(6.020599913279624);
    FillRamp(host, 480);
    host.Process(480);
    host.Process(480);
    EXPECT_FLOAT_EQ(host.outputs[0][10], host.inputs[0][10] * 2.0f);

    gain.SetBypass(true);
    const int32_t callsBefore = gain.calls;
    for (int32_t block = 0; block < 5; ++block)
        host.Process(480);
    // 2400 samples at 48 kHz: the fade ends with the fifth block, processing ran meanwhile.
    EXPECT_EQ(gain.calls, callsBefore + 5);
    EXPECT_NEAR(host.outputs[0][479], host.inputs[0][479], 0.01f);
    host.Process(480);
    EXPECT_EQ(gain.calls, callsBefore + 5) << "fully bypassed without latency, the processing stops";
    EXPECT_EQ(host.outputs[0], host.inputs[0]);

    gain.GetPluginSettings().smartBypass = false;
    gain.SetBypass(false);
    host.Process(480);
    EXPECT_FLOAT_EQ(host.outputs[0][0], host.inputs[0][0] * 2.0f) << "without the smart bypass no fade";

    auto* delayed = new ZeCopyTestPlugin();
    delayed->latency = 10;
    delayed->GetPluginSettings().smartBypass = false;
    ZeTestHost second(delayed);
    FillRamp(second, 64);
    delayed->SetBypass(true);
    second.Process(64);
    EXPECT_EQ(second.outputs[0], second.inputs[0]) << "the plain bypass passes the undelayed input";
}

TEST(ZeAudioPluginTest, PresetTriggerSelectsOncePerRisingCrossing)
{
    ZeTestHost host(new ZeCopyTestPlugin());
    auto& plugin = host.plugin();
    int32_t steps = 0;
    plugin.OnPresetStep.AddHandler(&plugin, [&steps](ZePluginEventArgs& a) { steps += a.value; });
    struct Step
    {
        double value;
        int32_t pending;
    };
    FillRamp(host, 32);
    int32_t expected = 0;
    for (const Step& s :
         {Step{0.5, 0}, Step{0.6666666665666666, 1}, Step{1.0, 0}, Step{1.0, 0}, Step{0.2, 0}, Step{0.9, 1}})
    {
        SCOPED_TRACE(s.value);
        plugin.GetPresetNextParameter().SetValue(s.value);
        host.Process(32);
        // The block hands its steps to the GUI side: they arrive with the queue's next run.
        ZeGlobalEventQueue().Run();
        expected += s.pending;
        EXPECT_EQ(steps, expected);
    }
}

TEST(ZeAudioPluginTest, GainPluginRenderMatchesTheHandComputedResult)
{
    ZeTestHost host(new ZeGainTestPlugin());
    auto& gain = static_cast<ZeGainTestPlugin&>(host.plugin());
    ASSERT_EQ(host.inputs.size(), 4u) << "two buses of two channels: main input and side-chain";
    const int32_t gainIndex = gain.FindParameterObject(&gain.gain);
    const int32_t mixIndex = gain.FindParameterObject(&gain.sideChainMix);
    gain.SetParameterFromHost(0, gainIndex, gain.gain.GetDoubleBinding().ValueToNormalized(6.020599913279624));
    gain.SetParameterFromHost(0, mixIndex, 0.5);
    for (size_t c = 0; c < 2; ++c)
    {
        host.inputs[c].assign(4, 1.0f);
        host.inputs[c + 2].assign(4, 0.2f);
    }
    host.Process(4);
    const float first[4] = {1.1f, 1.35f, 1.6f, 1.85f};
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(host.outputs[0][static_cast<size_t>(k)], first[k], 1e-6) << k;
        EXPECT_NEAR(host.outputs[1][static_cast<size_t>(k)], first[k], 1e-6) << k;
    }
    host.Process(4);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_NEAR(host.outputs[0][static_cast<size_t>(k)], 2.1f, 1e-6) << k;
}

TEST(ZeAudioPluginTest, ProcessingThreadFlushesDenormals)
{
    ZeTestHost host(new ZeCopyTestPlugin());
    FillRamp(host, 16);
    bool flushed = false;
    std::thread(
        [&]
        {
            host.Process(16);
            flushed = ZeIsDenormalFlushEnabled();
        })
        .join();
    EXPECT_TRUE(flushed);
}

// The name map ignores case, so an exact name in other letters wins over an earlier record it
// merely begins; a name registered again creates the later factory's plug-in.
TEST(ZeAudioPluginTest, CreationByNameLooksNamesUpIgnoringCaseAndTakesTheLaterFactory)
{
    ZePluginFactoryRegistry registry;
    registry.Register(ZeString("GainTestLong"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); });
    registry.Register(ZeString("GainTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeCopyTestPlugin(); });
    auto exact = registry.CreatePluginForHost(ZeString("gaintest"), nullptr);
    EXPECT_NE(dynamic_cast<ZeCopyTestPlugin*>(exact.get()), nullptr);
    EXPECT_EQ(exact->GetName(), ZeString("gaintest"));

    registry.Register(ZeString("GainTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeSineTestPlugin(); });
    EXPECT_NE(dynamic_cast<ZeSineTestPlugin*>(registry.CreatePluginForHost(ZeString("GainTest"), nullptr).get()),
              nullptr);
    EXPECT_EQ(registry.GetCount(), 3);
}

TEST(ZeAudioPluginTest, CreationByName)
{
    ZePluginFactoryRegistry registry;
    RegisterTestPlugins(registry);
    struct Case
    {
        const char* request;
        const char* name;
    };
    for (const Case& c : {Case{" Gain Test ", "GainTest"}, Case{"ZeSineTest", "SineTest"}, Case{"cop", "cop"},
                          Case{"", ""}, Case{"GainTestPlus", "GainTestPlus"}})
    {
        SCOPED_TRACE(c.request);
        auto plugin = registry.CreatePlugin(ZeString::FromUTF8(c.request), ZePluginCreationContext());
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->GetName(), ZeString::FromUTF8(c.name));
    }
    EXPECT_NE(dynamic_cast<ZeCopyTestPlugin*>(registry.CreatePluginForHost(ZeString("COPY"), nullptr).get()), nullptr);
    EXPECT_NE(dynamic_cast<ZeGainTestPlugin*>(registry.CreatePluginForHost(ZeString(""), nullptr).get()), nullptr)
        << "an empty request matches the first record";
    try
    {
        registry.CreatePlugin(ZeString("Ze Reverb"), ZePluginCreationContext());
        FAIL();
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Plugin Reverb hasn't been found.");
    }
}

TEST(ZeAudioPluginTest, ProcessingWhileAnotherThreadSetsUpAndAutomates)
{
    ZeTestHost host(new ZeGainTestPlugin());
    auto& gain = static_cast<ZeGainTestPlugin&>(host.plugin());
    const int32_t mixIndex = gain.FindParameterObject(&gain.sideChainMix);
    std::atomic<bool> stop{false};
    std::thread other(
        [&]
        {
            int32_t i = 0;
            while (!stop.load())
            {
                gain.Setup();
                gain.SetParameterFromHost(i % 64, mixIndex, (i % 10) / 10.0);
                ++i;
            }
        });
    int32_t wrong = 0;
    for (int32_t block = 0; block < 300; ++block)
    {
        FillRamp(host, 64);
        // The side-chain is silent, so processed, passed-through and fading blocks all equal the input.
        host.inputs[2].assign(64, 0.0f);
        host.inputs[3].assign(64, 0.0f);
        // Half of the blocks bring host values of their own.
        if (block % 2 == 0)
            host.Process(64, {{block % 64, mixIndex, (block % 10) / 10.0}});
        else
            host.Process(64);
        if (host.outputs[0] != host.inputs[0])
            ++wrong;
    }
    stop.store(true);
    other.join();
    EXPECT_EQ(wrong, 0);
}

namespace
{
/// A gain plug-in whose load, once it holds its locks, runs a step of the test before the content
/// is loaded (the content load empties and rebuilds the host-parameter list).
class ZeLoadStepPlugin : public ZeGainTestPlugin
{
public:
    void StorePresetContent(ZeStoreContext& context) override
    {
        if (!context.IsSaving() && insideLoad)
            insideLoad();
        ZeGainTestPlugin::StorePresetContent(context);
    }
    std::function<void()> insideLoad;
};

/// True when another thread holds the lock (or waits for it having taken it).
bool HeldByAnotherThread(ZeLock& lock)
{
    bool obtained = false;
    std::thread probe(
        [&]
        {
            obtained = lock.Lock(false, 1, false);
            if (obtained)
                lock.Unlock(1);
        });
    probe.join();
    return !obtained;
}
} // namespace

TEST(ZeAudioPluginTest, LoadingSettingsWhileAnotherThreadResetsKeepsTheLockOrder)
{
    // Everything the two threads touch lives on the heap and is kept by the loading thread, so
    // that a deadlock fails the test (the threads are left behind) instead of hanging it.
    struct Run
    {
        ZeTestHost host{new ZeLoadStepPlugin()};
        ZeMemoryStream chunk;
        ZeXMLElement preset{ZeString("preset")};
        std::thread resetter;
        std::promise<void> resetDone;
        std::promise<void> loadDone;
    };
    using Load = void (*)(Run&);
    const struct
    {
        const char* name;
        Load load;
    } cases[] = {
        {"host state chunk", [](Run& r) { r.host.adapter.LoadState(r.chunk.GetData(), r.chunk.GetSize()); }},
        {"preset", [](Run& r) { r.host.plugin().LoadPreset(r.preset); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto run = std::make_shared<Run>();
        Run* r = run.get();
        auto& plugin = static_cast<ZeLoadStepPlugin&>(r->host.plugin());
        r->host.adapter.SaveState(r->chunk);
        ZeStoreContext save{ZeStoreContext::kSaving, &r->preset};
        plugin.StorePresetContent(save);
        // Inside the load (plug-in and process locks held), a reset starts on another thread and
        // the load goes on only once the host-parameter lock is held away from the reset's thread:
        // a load that took that lock after the other two would meet the reset holding it and
        // waiting for the plug-in lock, and each would wait for the other.
        plugin.insideLoad = [r, &plugin]
        {
            if (r->resetter.joinable())
                return;
            r->resetter = std::thread(
                [r, &plugin]
                {
                    ZeAudioPlugin::Reset(plugin, false);
                    r->resetDone.set_value();
                });
            for (int32_t i = 0; i < 100000 && !HeldByAnotherThread(plugin.GetHostParameterLock()); ++i)
                std::this_thread::yield();
        };
        std::thread loader(
            [run, load = c.load]
            {
                load(*run);
                run->loadDone.set_value();
            });
        const auto bound = std::chrono::seconds(30);
        if (r->loadDone.get_future().wait_for(bound) != std::future_status::ready)
        {
            ADD_FAILURE() << "the load and the reset wait for each other";
            loader.detach();
            return;
        }
        loader.join();
        ASSERT_TRUE(r->resetter.joinable()) << "the load ran its content step";
        if (r->resetDone.get_future().wait_for(bound) != std::future_status::ready)
        {
            ADD_FAILURE() << "the reset never got its locks";
            r->resetter.detach();
            new std::shared_ptr<Run>(run); // left to the thread still waiting on its locks
            return;
        }
        r->resetter.join();
        plugin.insideLoad = nullptr;
    }
}

TEST(ZeAudioPluginTest, SubPluginsJoinTheirParentsChain)
{
    ZeCopyTestPlugin root;
    ZeCopyTestPlugin middle;
    ZeGainTestPlugin leaf;
    root.SetName(ZeString("R"));
    middle.SetName(ZeString("A"));
    leaf.SetName(ZeString("B"));
    root.SetParameterLayoutVersion(110000);
    root.InitializePlugin();
    ZeAudioPlugin::InitializeSubPlugin(root, middle, true);
    EXPECT_EQ(middle.GetParameterLayoutVersion(), 110000) << "a sub-plug-in takes its parent's layout version";
    middle.SetKeepsSideChainInSubPlugins(false);
    ZeAudioPlugin::InitializeSubPlugin(middle, leaf, true);
    EXPECT_EQ(leaf.GetChainName(), "R - A - B");
    EXPECT_EQ(root.GetChainName(), "R");
    EXPECT_TRUE(leaf.IsInChainNamed(ZeString("A")));
    EXPECT_FALSE(root.IsInChainNamed(ZeString("B")));
    EXPECT_EQ(leaf.GetInputBusCount(), 1) << "a parent without side-chains in sub-plug-ins drops the bus";
    EXPECT_EQ(leaf.GetRecordCount(), static_cast<int32_t>(leaf.GetParameterList().size()) - 2)
        << "a hosted sub-plug-in lists no preset triggers";
    EXPECT_EQ(leaf.GetRecord(0)->parameter, &leaf.gain) << "its own parameters first, in registration order";
    EXPECT_EQ(leaf.GetRecord(leaf.GetRecordCount() - 4)->parameter, &leaf.GetBypassParameter())
        << "then the standard ones";
    EXPECT_EQ(leaf.FindParameterObject(&leaf.GetPresetNextParameter()), -1);
    EXPECT_GE(root.GetRecord(root.FindParameterObject(&root.GetPresetNextParameter()))->parameter->GetOrderValue(), 73);
}

TEST(ZeAudioPluginTest, OversamplingChoices)
{
    ZeCopyTestPlugin plugin;
    struct Case
    {
        int32_t normal;
        int32_t offline;
        bool renderingOffline;
        int32_t factor;
    };
    for (const Case& c : {Case{1, 7, true, 8}, Case{1, 0, true, 2}, Case{8, 0, false, 16}, Case{1, 7, false, 2}})
    {
        SCOPED_TRACE(c.factor);
        plugin.GetOversamplingNormalParameter().SetIndex(c.normal);
        plugin.GetOversamplingOfflineParameter().SetIndex(c.offline);
        plugin.SetOffline(c.renderingOffline);
        plugin.UpdateOversamplingFactor();
        EXPECT_EQ(plugin.GetOversamplingFactor(), c.factor);
    }
    plugin.SetOversamplingFactor(10);
    EXPECT_EQ(plugin.GetOversamplingNormalParameter().GetValueText(), "16x");
    plugin.SetOversamplingFactor(2000);
    EXPECT_EQ(plugin.GetOversamplingNormalParameter().GetValueText(), "1x");
}

TEST(ZeAudioPluginTest, SurroundAndAmbisonicsChannelCounts)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t order;
        int32_t hostChannels;
        int32_t processed;
        int32_t modulationBlock;
    };
    // The stored order indexes 4, 9, 16, ... channels: 1 is the second order of nine channels.
    const Case cases[] = {{"surround", 11, 0, 8, 8, 512},
                          {"second order", 12, 1, 16, 9, 512},
                          {"limited by the host", 12, 1, 4, 4, 1024},
                          {"custom 40", 12, 7, 40, 40, 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeCopyTestPlugin();
        plugin->SetMaximalChannels(64);
        plugin->GetSurround().ambisonicsOrder = c.order;
        plugin->GetSurround().ambisonicsCustomChannels = 40;
        plugin->SetChannelMode(c.mode);
        ZeTestHost host(plugin, 48000.0, c.hostChannels);
        EXPECT_EQ(host.plugin().GetProcessedChannelCount(), c.processed);
        EXPECT_EQ(host.plugin().GetEffectiveModulationBlockSize(), c.modulationBlock);
        FillRamp(host, 16);
        host.Process(16);
        EXPECT_EQ(host.outputs[static_cast<size_t>(c.processed - 1)],
                  host.inputs[static_cast<size_t>(c.processed - 1)]);
    }
}

TEST(ZeAudioPluginTest, TheAmbisonicsOptionLetsAPluginBeyondStereoTake64Channels)
{
    struct Case
    {
        const char* name;
        bool ambisonics;
        int32_t maximal;
        int32_t expected;
        bool surround;
    };
    const Case cases[] = {{"ambisonics on", true, 8, 64, true},
                          {"ambisonics off", false, 8, 8, true},
                          {"stereo only, ambisonics on", true, 2, 2, false}};
    const bool saved = ZeAudioPlugin::s_ambisonicsEnabled;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeCopyTestPlugin();
        plugin->SetMaximalChannels(c.maximal);
        // As the process-wide configuration file would have it (the constructor read the file).
        ZeAudioPlugin::s_ambisonicsEnabled = c.ambisonics;
        ZeTestHost host(plugin);
        EXPECT_EQ(host.plugin().GetMaximalChannelCount(), c.expected);
        EXPECT_EQ(host.plugin().IsSurroundCapable(), c.surround);
    }
    ZeAudioPlugin::s_ambisonicsEnabled = saved;
}

TEST(ZeAudioPluginTest, AMinimalMultiParameterCountRaisesTheCountAndMarksTheLayout)
{
    // The derived plug-in's own count and minimum; outside the compatibility mode the layout is
    // the current one whatever the plug-in declared, inside it the older layout's marks are kept.
    struct Case
    {
        const char* name;
        bool compatibility;
        int32_t count;
        int32_t minimal;
        int32_t created;
        int32_t layout;
        int32_t upperLimit;
        int32_t secondLayout;
        int32_t oldCount;
        int32_t firstAdded;
        bool larger;
        bool largest;
    };
    constexpr int32_t kLargest = 0x7FFFFFFF;
    const Case cases[] = {
        {"no minimum", false, 4, 0, 4, 110000, 0, 0, 0, kLargest, false, false},
        {"a minimum above the count", false, 4, 20, 20, 110000, kLargest, 0, 0, kLargest, true, false},
        {"a count above the minimum", false, 40, 8, 40, 110000, kLargest, 0, 0, kLargest, true, true},
        {"compatibility, no minimum", true, 4, 0, 4, 120600, 0, 0, 0, kLargest, false, false},
        {"compatibility, a minimum", true, 4, 16, 16, 120600, 0, 110000, 4, 4, true, false},
        {"compatibility, 32", true, 0, 32, 32, 120600, 0, 110000, 0, 0, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeCopyTestPlugin();
        plugin->SetAutomationCompatibilityV10(c.compatibility);
        plugin->SetParameterLayoutVersion(120600);
        plugin->SetSetupMultiParameterCount(c.count);
        plugin->SetMinimalMultiParameterCount(c.minimal);
        ZeTestHost host(plugin);
        EXPECT_EQ(plugin->GetMultiParameterCount(), c.created);
        EXPECT_EQ(plugin->GetParameterLayoutVersion(), c.layout);
        EXPECT_EQ(plugin->GetEditorOptions().multiParameterLayout, c.minimal > 0);
        EXPECT_EQ(plugin->GetMultiParameterUpperLimit(), c.upperLimit);
        EXPECT_EQ(plugin->GetSecondLayoutVersion(), c.secondLayout);
        EXPECT_EQ(plugin->GetOldMultiParameterCount(), c.oldCount);
        EXPECT_EQ(plugin->GetFirstAddedMultiParameter(), c.firstAdded);
        EXPECT_EQ(plugin->GetEditorOptions().largerMultiParameterPanel, c.larger);
        EXPECT_EQ(plugin->GetEditorOptions().largestMultiParameterPanel, c.largest);
    }
}

TEST(ZeAudioPluginTest, WithoutPresetComparisonThePluginHasNoSlotsAndNoSlotButtons)
{
    for (const bool comparison : {true, false})
    {
        SCOPED_TRACE(comparison);
        auto* plugin = new ZeCopyTestPlugin();
        plugin->SetHasPresetComparison(comparison);
        ZeTestHost host(plugin);
        EXPECT_EQ(plugin->HasAHSlots(), comparison);
        EXPECT_EQ(plugin->GetEditorOptions().showAHPresets, comparison);
        EXPECT_EQ(plugin->GetEditorOptions().showMorphButton, comparison);
    }
}

namespace
{
/// Counts the initialisation hooks it hears, and what the host list held at the first.
class HookedCopyPlugin : public ZeCopyTestPlugin
{
public:
    void AfterParametersInitialized() override
    {
        ++afterParameters;
        recordsThen = GetRecordCount();
    }
    void AfterSubPluginInitialized() override { ++afterSubPlugin; }
    int32_t afterParameters = 0;
    int32_t afterSubPlugin = 0;
    int32_t recordsThen = -1;
};
} // namespace

TEST(ZeAudioPluginTest, TheProductsModulatorCountMakesItsModulatorsAndTheirSideChain)
{
    struct Case
    {
        const char* name;
        int32_t count;
        bool sideChain;
        int32_t modulators;
        int32_t inputBuses;
    };
    const Case cases[] = {{"two modulators", 2, true, 2, 2},
                          {"two modulators without a side-chain", 2, false, 2, 1},
                          {"none", 0, true, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeCopyTestPlugin();
        plugin->SetSetupModulatorCount(c.count);
        plugin->SetModulatorSideChain(c.sideChain);
        ZeTestHost host(plugin);
        EXPECT_EQ(host.plugin().GetModulatorCount(), c.modulators);
        EXPECT_EQ(host.plugin().GetInputBusCount(), c.inputBuses);
    }
}

namespace
{
/// An effect that sets none of its capabilities, as a product's plug-in that keeps the framework's.
class ZeDefaultCapabilitiesPlugin : public ZeAudioPlugin
{
public:
    ZeDefaultCapabilitiesPlugin() { SetBusCounts(1, 1); }
};
} // namespace

TEST(ZeAudioPluginTest, APluginThatSetsNothingGetsTheStandardMIDIControllersMultiParametersLockAndDevices)
{
    struct Case
    {
        const char* name;
        ZeAudioPlugin* plugin;
        int32_t controllers;
        int32_t multiParameters;
        bool lockAndDevices;
    };
    const Case cases[] = {{"the framework's defaults", new ZeDefaultCapabilitiesPlugin(), 32, 4, true},
                          {"the test family opts out", new ZeCopyTestPlugin(), 0, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.plugin->HasParameterLock(), c.lockAndDevices);
        EXPECT_EQ(c.plugin->OffersDevices(), c.lockAndDevices);
        // Both keep the meters' history: the test family leaves it as the framework sets it.
        EXPECT_TRUE(c.plugin->HasMeterHistory());
        ZeTestHost host(c.plugin);
        EXPECT_EQ(c.plugin->GetMultiParameterCount(), c.multiParameters);
        const ZeMIDIControllerSet* set = c.plugin->GetMIDIControllerSet();
        EXPECT_EQ(set != nullptr ? set->GetControllerCount() : 0, c.controllers);
        EXPECT_EQ(set != nullptr ? set->GetNoteControllerCount() : 0, c.controllers);
        EXPECT_EQ(c.plugin->GetParamLock() != nullptr, c.lockAndDevices);
        // Without a device list of its own the plug-in has no devices to offer after all, and the
        // list's reading made no editor: the plug-in stays headless until one is asked for.
        EXPECT_FALSE(c.plugin->OffersDevices());
        EXPECT_EQ(c.plugin->GetEditor(), nullptr);
    }
}

TEST(ZeAudioPluginTest, ALightweightPluginMakesNoModulationObjects)
{
    // A lightweight plug-in stores none of these objects, so it must not make them either: MIDI
    // controllers it made would answer the host's controllers and forget their assignments.
    auto* plugin = new ZeDefaultCapabilitiesPlugin();
    plugin->SetLightweightPlugin(true);
    plugin->SetHasArpeggiator(true);
    ZeTestHost host(plugin);
    EXPECT_EQ(plugin->GetMIDIControllerSet(), nullptr);
    EXPECT_FALSE(plugin->HasControllers());
    EXPECT_EQ(plugin->GetParamLock(), nullptr);
    EXPECT_EQ(plugin->GetArp(), nullptr);
    EXPECT_EQ(plugin->GetModulatorCount(), 0);
}

TEST(ZeAudioPluginTest, TheParameterLockComesOnlyWithPresets)
{
    for (const bool presets : {true, false})
    {
        SCOPED_TRACE(presets ? "with presets" : "without presets");
        auto* plugin = new ZeCopyTestPlugin();
        plugin->SetHasParameterLock(true);
        plugin->SetHasPresets(presets);
        ZeTestHost host(plugin);
        EXPECT_EQ(host.plugin().GetParamLock() != nullptr, presets);
        // Asked for directly later (as a derived plug-in may), a plug-in without presets still
        // gets none.
        host.plugin().CreateParamLock();
        EXPECT_EQ(host.plugin().GetParamLock() != nullptr, presets);
    }
}

TEST(ZeAudioPluginTest, InitialisationHooksRunOnceEachWhereTheyBelong)
{
    HookedCopyPlugin root;
    HookedCopyPlugin child;
    root.InitializePlugin();
    EXPECT_EQ(root.afterParameters, 1);
    EXPECT_GT(root.recordsThen, 0) << "the host parameters are built by then";
    EXPECT_EQ(root.afterSubPlugin, 0) << "a root plug-in is no sub-plug-in";
    ZeAudioPlugin::InitializeSubPlugin(root, child, false);
    EXPECT_EQ(child.afterParameters, 1);
    EXPECT_EQ(child.afterSubPlugin, 1);
    EXPECT_EQ(root.afterSubPlugin, 0);
}

TEST(ZeAudioPluginTest, SurroundWithDisabledChannels)
{
    for (int32_t latency : {0, 10})
    {
        SCOPED_TRACE(latency);
        auto* plugin = new ZeCopyTestPlugin();
        plugin->latency = latency;
        plugin->SetChannelMode(11);
        ZeTestHost host(plugin, 48000.0, 8);
        plugin->GetSurround().enabled[2] = 0;
        plugin->GetSurround().enabled[3] = 0;
        plugin->GetSurround().volumes[5] = 0.5;
        host.adapter.ApplyChannelConfiguration(false);
        EXPECT_EQ(host.plugin().GetActiveChannelCount(), 6);
        FillRamp(host, 32);
        host.Process(32);
        for (int32_t c = 0; c < 8; ++c)
            for (int32_t k = 0; k < 32; ++k)
            {
                const bool disabled = c == 2 || c == 3;
                const int32_t source = disabled ? k - latency : k;
                float expected = source < 0 ? 0.0f : host.inputs[static_cast<size_t>(c)][static_cast<size_t>(source)];
                if (c == 5)
                    expected *= 0.5f;
                ASSERT_EQ(host.outputs[static_cast<size_t>(c)][static_cast<size_t>(k)], expected) << c << " " << k;
            }
    }
}

TEST(ZeAudioPluginTest, DamagedAmbisonicsSettingsLoadIntoTheirRanges)
{
    // The order index and the custom channel count come back inside the ranges the ambisonics
    // window offers, so a damaged state never asks for a negative or oversized channel count.
    struct Case
    {
        const char* name;
        int64_t order;
        int64_t custom;
        int32_t loadedOrder;
        int32_t loadedCustom;
    };
    const Case cases[] = {{"negative custom count", 7, -5, 7, 1},
                          {"huge custom count", 7, 100000, 7, 64},
                          {"order past custom", 99, 12, 7, 12},
                          {"negative order", -3, 12, 0, 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement stored(ZeString("state"));
        stored.SetAttribute(ZeHashedString(ZeString("AmbisonicsOrder")), ZeVariant(c.order));
        stored.SetAttribute(ZeHashedString(ZeString("AmbisonicsCustomChannels")), ZeVariant(c.custom));
        auto* plugin = new ZeCopyTestPlugin();
        plugin->SetMaximalChannels(64);
        ZeStoreContext load{0, &stored};
        plugin->GetSurround().Store(load);
        EXPECT_EQ(plugin->GetSurround().ambisonicsOrder, c.loadedOrder);
        EXPECT_EQ(plugin->GetSurround().ambisonicsCustomChannels, c.loadedCustom);
        plugin->SetChannelMode(12);
        ZeTestHost host(plugin, 48000.0, 64);
        EXPECT_GE(host.plugin().GetProcessedChannelCount(), 1);
        EXPECT_LE(host.plugin().GetProcessedChannelCount(), 64);
        FillRamp(host, 16);
        host.Process(16);
    }
}

TEST(ZeAudioPluginTest, SurroundSettingsStoreOnlyWhatDiffers)
{
    ZeSurroundSettings settings;
    settings.Reset(4);
    ZeXMLElement saved(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    settings.Store(save);
    EXPECT_EQ(saved.GetAttributeCount(), 0);
    ASSERT_NE(saved.FindSubItem(ZeString("SurroundVolume")), nullptr);
    EXPECT_EQ(saved.FindSubItem(ZeString("SurroundVolume"))->GetAttributeCount(), 0);

    settings.enabled[1] = 0;
    settings.volumes[2] = 0.25;
    settings.ambisonicsOrder = 3;
    ZeXMLElement changed(ZeString("state"));
    ZeStoreContext saveChanged{ZeStoreContext::kSaving, &changed};
    settings.Store(saveChanged);
    ZeSurroundSettings loaded;
    loaded.Reset(4);
    ZeStoreContext load{0, &changed};
    loaded.Store(load);
    EXPECT_EQ(loaded.enabled, settings.enabled);
    EXPECT_EQ(loaded.volumes, settings.volumes);
    EXPECT_EQ(loaded.ambisonicsOrder, 3);
    EXPECT_EQ(loaded.ambisonicsCustomChannels, 10);

    // A shorter text leaves the channels beyond it as they were; a sub-item with "value" wins.
    ZeXMLElement other(ZeString("state"));
    other.SetAttribute(ZeHashedString(ZeString("SurroundChannelsEnable")), ZeVariant(ZeString("0")));
    ZeXMLElement* volumes = other.FindOrAddSubItem(ZeString("SurroundVolume"));
    volumes->FindOrAddSubItem(ZeString("Channel3"))->SetAttribute(ZeHashedString(ZeString("value")), ZeVariant(0.5));
    loaded.enabled = {1, 0, 1, 0};
    ZeStoreContext loadOther{0, &other};
    loaded.Store(loadOther);
    EXPECT_EQ(loaded.enabled, (std::vector<uint8_t>{0, 0, 1, 0}));
    EXPECT_EQ(loaded.volumes, (std::vector<double>{1.0, 1.0, 1.0, 0.5}));

    // A channel's sub-item without "value" fails the load with the required attribute's error.
    volumes->FindOrAddSubItem(ZeString("Channel2"));
    try
    {
        loaded.Store(loadOther);
        ADD_FAILURE() << "the load must fail";
    }
    catch (const ZeException& e)
    {
        EXPECT_NE(e.GetMessage().ToUTF8().find("value"), std::string::npos);
    }
}

TEST(ZeAudioPluginTest, DamagedSurroundVolumesLoadWithinTheControlsRange)
{
    // A channel gain multiplies the output: a damaged state must not make it silent noise, an
    // infinite level or a gain the channel controls cannot show (0 to 2).
    struct Case
    {
        const char* text;
        double loaded;
    };
    const Case cases[] = {
        {"0.5", 0.5}, {"nan", 1.0}, {"inf", 2.0}, {"-inf", 0.0}, {"1e300", 2.0}, {"-3", 0.0}, {"7", 2.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeXMLElement state(ZeString("state"));
        state.FindOrAddSubItem(ZeString("SurroundVolume"))
            ->SetAttribute(ZeHashedString(ZeString("Channel1")), ZeVariant(ZeString::FromLatin1(c.text)));
        ZeSurroundSettings loaded;
        loaded.Reset(3);
        ZeStoreContext load{0, &state};
        loaded.Store(load);
        EXPECT_EQ(loaded.volumes, (std::vector<double>{1.0, c.loaded, 1.0}));
    }
    // A load that fails at a later channel leaves no damaged number in the channels before it.
    ZeXMLElement state(ZeString("state"));
    ZeXMLElement* volumes = state.FindOrAddSubItem(ZeString("SurroundVolume"));
    volumes->SetAttribute(ZeHashedString(ZeString("Channel0")), ZeVariant(ZeString("nan")));
    volumes->FindOrAddSubItem(ZeString("Channel2"));
    ZeSurroundSettings loaded;
    loaded.Reset(3);
    ZeStoreContext load{0, &state};
    EXPECT_THROW(loaded.Store(load), ZeException);
    EXPECT_EQ(loaded.volumes[0], 1.0);
}

TEST(ZeAudioPluginTest, CategoryColours)
{
    struct Case
    {
        const char* category;
        uint8_t red, green, blue;
        int32_t scheme;
    };
    for (const Case& c : {Case{"Reverb", 114, 127, 0, 2}, Case{"Tools", 79, 108, 127, 7}, Case{"EQ", 0, 127, 27, 1},
                          Case{"Pitch Shift", 127, 0, 50, 6}, Case{"Toys", 0, 0, 0, 3}})
    {
        SCOPED_TRACE(c.category);
        ZeCopyTestPlugin plugin;
        plugin.SetCategory(ZeString::FromUTF8(c.category));
        plugin.InitializePlugin();
        EXPECT_EQ(plugin.GetDefaultColor().r, c.red);
        EXPECT_EQ(plugin.GetDefaultColor().g, c.green);
        EXPECT_EQ(plugin.GetDefaultColor().b, c.blue);
        EXPECT_EQ(plugin.GetCategorySchemeIndex(), c.scheme);
    }
}

TEST(ZeAudioPluginTest, LatencyChangesAreCheckedAtTheNextBlockAndReported)
{
    for (bool reporting : {true, false})
    {
        SCOPED_TRACE(reporting);
        auto* plugin = new ZeCopyTestPlugin();
        plugin->GetPluginSettings().enableLatencyReporting = reporting;
        ZeTestHost host(plugin);
        FillRamp(host, 64);
        host.Process(64);
        plugin->latency = 20;
        ZePluginEventArgs now{plugin, 0};
        plugin->OnLatencyCheck.ExecuteImmediately(now);
        host.adapter.latencies.clear();
        host.Process(64);
        // The block found the check due and handed it to the GUI side, which makes it at the queue's run.
        EXPECT_TRUE(host.adapter.latencies.empty());
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(host.adapter.latencies, (std::vector<int32_t>{reporting ? 20 : 0}));
        EXPECT_EQ(host.adapter.GetLatencyCheckRequest(), 1) << "the host is asked to restart";
        EXPECT_EQ(plugin->GetLatency(), 20);
        // The delay lines use the real latency either way: a bypassed block is the input delayed by 20.
        plugin->SetBypass(true);
        for (int32_t block = 0; block < 40; ++block)
            host.Process(64);
        EXPECT_EQ(host.outputs[0][30], host.inputs[0][10]);
        EXPECT_EQ(host.outputs[0][5], host.inputs[0][64 - 20 + 5]);
    }
}

TEST(ZeAudioPluginTest, AuditionDifferenceLeavesWhatTheProcessingAdded)
{
    auto* plugin = new ZeGainTestPlugin();
    plugin->GetPluginSettings().auditionDifference = true;
    plugin->gain.SetValue(6.020599913279624);
    ZeTestHost host(plugin);
    FillRamp(host, 64);
    host.inputs[2].assign(64, 0.0f);
    host.inputs[3].assign(64, 0.0f);
    host.Process(64);
    host.Process(64);
    for (int32_t k = 0; k < 64; ++k)
        ASSERT_NEAR(host.outputs[0][static_cast<size_t>(k)], host.inputs[0][static_cast<size_t>(k)], 1e-6) << k;
}

namespace
{
uint32_t g_pluginNow = 5000;
uint32_t PluginClock()
{
    return g_pluginNow;
}

struct CountingPlugin : ZeCopyTestPlugin
{
    int32_t applied = 0;
    void ApplyParameterChanges() override { ++applied; }
};
} // namespace

TEST(ZeAudioPluginTest, ParameterUpdatesWaitForTheAudioThreadWhileAudioRuns)
{
    // Some time after a first block, blocks of each length run; an update asked for right after them
    // must wait for the audio thread, since audio runs (the kept time is at most a clock tick of audio
    // behind the last block, 4 ms = 192 samples at 48 kHz).
    struct Case
    {
        const char* name;
        uint32_t later; ///< milliseconds after the first block
        int32_t length;
        int32_t blocks;
    };
    const Case cases[] = {
        {"a second after the first block", 1000, 32, 0}, {"one long block", 2000, 512, 1},
        {"one block of a tick", 2000, 192, 1},           {"short blocks adding up to a tick", 2000, 32, 6},
        {"short blocks of two ticks", 2000, 64, 6},
    };
    ZeAudioPluginBase::SetMillisecondClock(&PluginClock);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new CountingPlugin();
        ZeTestHost host(plugin, 48000.0);
        FillRamp(host, 512);
        host.Process(32);
        g_pluginNow += c.later;
        for (int32_t i = 0; i < c.blocks; ++i)
            host.Process(c.length);
        const int32_t before = plugin->applied;
        plugin->RequestParameterUpdate();
        EXPECT_EQ(plugin->applied, before) << "audio runs: the update waits for the next block";
        host.Process(32);
        EXPECT_EQ(plugin->applied, before + 1);
        g_pluginNow += 1025;
        plugin->RequestParameterUpdate();
        EXPECT_EQ(plugin->applied, before + 2) << "no audio for more than a second: applied at once";
    }
    ZeAudioPluginBase::SetMillisecondClock(nullptr);
}

TEST(ZeAudioPluginTest, BypassToggleAndHostNotification)
{
    ZeTestHost host(new ZeCopyTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    for (bool expected : {true, false, true})
    {
        EXPECT_TRUE(plugin.ToggleBypass());
        EXPECT_EQ(plugin.IsBypassed(), expected);
        plugin.NotifyHostBypass();
    }
    EXPECT_EQ(host.adapter.log, (std::vector<std::string>{"bypass on", "bypass off", "bypass on"}));
}

namespace
{
/// One parameter of each floating kind the host's values reach, the plain ones and two that convert
/// through a law of their own.
struct FloatingKinds
{
    ZeDoubleParameter plain{ZeDoubleLaw::Plain};
    ZeDoubleParameter percent{ZeDoubleLaw::Percent};
    ZeDoubleParameter time{ZeDoubleLaw::Time};
    ZeDecibelParameter decibels;
    ZeVolumeParameter volume;
    /// A range whose span (maximum - minimum) a double does not hold exactly.
    ZeDoubleParameter rounded{ZeDoubleLaw::Plain};
    ZeDoubleParameter* kinds[6] = {&plain, &percent, &time, &decibels, &volume, &rounded};
    FloatingKinds() { rounded.SetRange(0.1, 0.7); }
};

class KindsPlugin : public ZeAudioPlugin, public FloatingKinds
{
public:
    KindsPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        for (size_t i = 0; i < std::size(kinds); ++i)
            kinds[i]->SetupRange(this, ZeString::FromInteger(static_cast<int32_t>(i) + 1), ZeString(), ZeString(),
                                 kinds[i]->GetMinimum(), kinds[i]->GetMaximum(), kinds[i]->GetDefault());
    }
    ~KindsPlugin() override { ClearParameters(); }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        for (int32_t k = 0; k < n; ++k)
            outputs[0][k] = inputs[0][k];
    }
};
} // namespace

TEST(ZeAudioPluginTest, SetParameterValueOfEveryFloatingKindTakesTheStepsOfItsOwnSetAndApply)
{
    // The direct steps that the common kinds take must leave exactly what the parameter's own set
    // and apply of the value's position leave: value, applied position and applied-event count.
    FloatingKinds outside;
    ZeDoubleParameter** twins = outside.kinds;
    const char* names[6] = {"plain", "percent", "time", "decibels", "volume", "rounded span"};
    auto* plugin = new KindsPlugin();
    ZeTestHost host(plugin);
    ZeEventReceiver listener;
    int32_t applied[6] = {};
    int32_t twinApplied[6] = {};
    for (int32_t i = 0; i < 6; ++i)
    {
        plugin->kinds[i]->OnValueApplied.AddHandler(&listener, [&applied, i](ZeParameterEventArgs&) { ++applied[i]; });
        twins[i]->OnValueApplied.AddHandler(&listener, [&twinApplied, i](ZeParameterEventArgs&) { ++twinApplied[i]; });
    }
    for (const double position : {0.25, 0.25, 0.3, 0.7, 1.0 / 3.0, 1.5, -0.5, 0.5 + 5e-9, 0.0, std::nan("")})
        for (int32_t i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(std::string(names[i]) + " at " + std::to_string(position));
            ZeDoubleParameter& twin = *twins[i];
            if (twin.SetNormalizedValue(position))
                twin.ApplyNormalizedValue(twin.GetNormalisedValue());
            plugin->SetParameterValue(plugin->FindParameterObject(plugin->kinds[i]), position);
            EXPECT_EQ(plugin->kinds[i]->GetValue(), twin.GetValue());
            EXPECT_EQ(plugin->kinds[i]->GetAppliedValue(), twin.GetAppliedValue());
            EXPECT_EQ(applied[i], twinApplied[i]);
        }
}

TEST(ZeAudioPluginTest, HostValuesOfEveryFloatingKindTakeTheStepsOfTheirOwnSetAndApply)
{
    // Twins outside any plug-in take each value through the parameter's own set and apply.
    FloatingKinds outside;
    ZeDoubleParameter** twins = outside.kinds;
    const char* names[6] = {"plain", "percent", "time", "decibels", "volume", "rounded span"};
    auto* plugin = new KindsPlugin();
    ZeTestHost host(plugin);
    FillRamp(host, 16);
    host.Process(16);
    ZeEventReceiver listener;
    int32_t applied[6] = {};
    for (int32_t i = 0; i < 6; ++i)
    {
        plugin->kinds[i]->ApplyNormalizedValue(plugin->kinds[i]->GetNormalisedValue());
        twins[i]->ApplyNormalizedValue(twins[i]->GetNormalisedValue());
        ASSERT_EQ(plugin->kinds[i]->GetAppliedValue(), twins[i]->GetAppliedValue()) << names[i];
    }
    for (int32_t i = 0; i < 6; ++i)
        plugin->kinds[i]->OnValueApplied.AddHandler(&listener, [&applied, i](ZeParameterEventArgs&) { ++applied[i]; });
    for (const double position : {0.25, 0.25, 0.75, 1.5, -0.5, 0.5 + 5e-9, 0.0, std::nan("")})
    {
        for (int32_t i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(std::string(names[i]) + " at " + std::to_string(position));
            ZeDoubleParameter& parameter = *plugin->kinds[i];
            ZeDoubleParameter& twin = *twins[i];
            const int32_t before = applied[i];
            double taken = position;
            const bool changed = AsHostPosition(taken) && twin.SetNormalizedValue(taken);
            const bool applies = HostValueApplies(twin, changed, taken);
            if (applies)
                twin.ApplyTakenNormalizedValue(taken);
            host.Process(16, {{0, plugin->FindParameterObject(&parameter), position}});
            EXPECT_EQ(parameter.GetValue(), twin.GetValue());
            EXPECT_EQ(parameter.GetAppliedValue(), twin.GetAppliedValue());
            EXPECT_EQ(applied[i], before + (applies ? 1 : 0));
        }
    }
}

namespace
{
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}
} // namespace

TEST(ZeAudioPluginTest, HostValuesWithoutListenersTakeTheStepsOfTheirOwnSetAndApply)
{
    // Nobody listens, so the values take the lean way from the second value of each parameter on;
    // twins outside any plug-in take each value through the parameter's own set and apply. Each
    // block carries two values for the parameter; the one-call road sets each before the block.
    const char* names[6] = {"plain", "percent", "time", "decibels", "volume", "rounded span"};
    const double positions[][2] = {{0.25, 0.25},
                                   {0.75, 0.5},
                                   {1.5, -0.5},
                                   {0.5 + 5e-9, 0.5},
                                   {0.0, -0.0},
                                   {std::nan(""), 0.125},
                                   {0.3, 0.3 + 2e-8},
                                   {1.0, 1.0000000000000002},
                                   {0.9999999999999999, 4.9e-324},
                                   {std::numeric_limits<double>::infinity(), 0.0},
                                   {-std::numeric_limits<double>::infinity(), 1e300}};
    for (const bool withBlock : {true, false})
    {
        FloatingKinds outside;
        auto* plugin = new KindsPlugin();
        ZeTestHost host(plugin);
        FillRamp(host, 16);
        host.Process(16);
        for (int32_t i = 0; i < 6; ++i)
        {
            plugin->kinds[i]->ApplyNormalizedValue(plugin->kinds[i]->GetNormalisedValue());
            outside.kinds[i]->ApplyNormalizedValue(outside.kinds[i]->GetNormalisedValue());
        }
        for (const auto& pair : positions)
        {
            for (int32_t i = 0; i < 6; ++i)
            {
                SCOPED_TRACE(std::string(names[i]) + (withBlock ? " with the block at " : " one call each at ") +
                             std::to_string(pair[0]) + ", " + std::to_string(pair[1]));
                ZeDoubleParameter& parameter = *plugin->kinds[i];
                ZeDoubleParameter& twin = *outside.kinds[i];
                for (double position : pair)
                {
                    if (!AsHostPosition(position))
                        continue;
                    const bool changed = twin.SetNormalizedValue(position);
                    if (HostValueApplies(twin, changed, position))
                        twin.ApplyNormalizedValue(position);
                }
                const int32_t index = plugin->FindParameterObject(&parameter);
                if (withBlock)
                {
                    host.Process(16, {{0, index, pair[0]}, {0, index, pair[1]}});
                }
                else
                {
                    plugin->SetParameterFromHost(0, index, pair[0]);
                    plugin->SetParameterFromHost(0, index, pair[1]);
                    host.Process(16);
                }
                EXPECT_TRUE(SameBits(parameter.GetValue(), twin.GetValue()))
                    << parameter.GetValue() << " against " << twin.GetValue();
                EXPECT_TRUE(SameBits(parameter.GetAppliedValue(), twin.GetAppliedValue()))
                    << parameter.GetAppliedValue() << " against " << twin.GetAppliedValue();
            }
        }
    }
}

namespace
{
/// A gain plug-in that writes down, in order, what listeners of its first extra parameter see and
/// what its processing sees of that parameter.
struct WatchingPlugin : ZeGainTestPlugin
{
    WatchingPlugin()
        : ZeGainTestPlugin(2)
    {
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        ZeDoubleParameter& watched = *extras[0];
        log.push_back("process " + std::to_string(watched.GetValue()) + " " +
                      std::to_string(watched.GetAppliedValue()) + " posts " +
                      std::to_string(watched.OnChange.GetPendingCount() + (watched.IsChangePostDeferred() ? 1 : 0)));
        ZeGainTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
    }
    std::vector<std::string> log;
};
} // namespace

TEST(ZeAudioPluginTest, BlockValuesReachTheirListenersBeforeTheBlockAndInOrder)
{
    // Values 0.25 then 0.5 for the watched parameter, with another parameter's value between them.
    const struct
    {
        const char* name;
        bool appliedListener;
        bool changeListener;
        std::vector<std::string> log;
    } cases[] = {
        {"nobody listening", false, false, {"process 0.500000 0.500000 posts 0"}},
        {"a listener of the applied value",
         true,
         false,
         {"applied 0.250000", "applied 0.500000", "process 0.500000 0.500000 posts 0"}},
        {"a listener of the change event", false, true, {"process 0.500000 0.500000 posts 2"}},
        {"both listeners", true, true, {"applied 0.250000", "applied 0.500000", "process 0.500000 0.500000 posts 2"}},
    };
    for (const auto& c : cases)
    {
        // Once before any value and once after the first: both the way of a record's first value
        // and the way of the values after it; with the block and one call each before it.
        for (const int32_t way : {0, 1, 2, 3})
        {
            const bool first = (way & 1) == 0;
            const bool withBlock = way < 2;
            SCOPED_TRACE(std::string(c.name) + (first ? ", first values" : ", later values") +
                         (withBlock ? ", with the block" : ", one call each"));
            auto* plugin = new WatchingPlugin();
            ZeTestHost host(plugin);
            FillRamp(host, 64);
            ZeDoubleParameter& watched = *plugin->extras[0];
            const int32_t index = plugin->FindParameterObject(&watched);
            const int32_t other = plugin->FindParameterObject(plugin->extras[1]);
            host.Process(64);
            if (!first && withBlock)
                host.Process(64, {{0, index, 0.125}, {0, other, 0.125}});
            if (!first && !withBlock)
            {
                plugin->SetParameterFromHost(0, index, 0.125);
                plugin->SetParameterFromHost(0, other, 0.125);
            }
            ZeEventReceiver listener;
            if (c.appliedListener)
                watched.OnValueApplied.AddHandler(
                    &listener, [plugin, &watched](ZeParameterEventArgs&)
                    { plugin->log.push_back("applied " + std::to_string(watched.GetValue())); });
            if (c.changeListener)
                watched.OnChange.AddHandler(&listener, [](ZeParameterEventArgs&) {});
            watched.OnChange.ClearPending();
            plugin->log.clear();
            const std::vector<ZeHostParameterValue> values = {{0, index, 0.25}, {0, other, 0.75}, {0, index, 0.5}};
            if (withBlock)
            {
                host.Process(64, values);
            }
            else
            {
                for (const ZeHostParameterValue& v : values)
                    plugin->SetParameterFromHost(v.position, v.index, v.value);
                host.Process(64);
            }
            // Inside the block, and from the thread that runs the blocks between them, the changes
            // are handed to the GUI side as one deferred post.
            std::vector<std::string> expected = c.log;
            if (c.changeListener)
                expected.back() = "process 0.500000 0.500000 posts 1";
            EXPECT_EQ(plugin->log, expected);
            watched.OnChange.ClearPending();
        }
    }
}

TEST(ZeAudioPluginTest, ListenersAddedOrRemovedBetweenBlocksAreSeenByTheNextBlock)
{
    // One block after another, each with one value for the watched parameter; before each block the
    // listeners change as the step says. What a block's values found out about the listeners holds
    // only until they change.
    enum Change
    {
        kNothing,
        kAddApplied,
        kAddChange,
        kRemoveApplied,
        kRemoveChange,
        kAddOtherListeners,
        kArmOtherListener,
    };
    const struct
    {
        const char* name;
        Change change;
        double value;
        std::vector<std::string> log;
    } steps[] = {
        {"nobody", kNothing, 0.25, {"process 0.250000 0.250000 posts 0"}},
        {"nobody again", kNothing, 0.5, {"process 0.500000 0.500000 posts 0"}},
        {"an applied listener added", kAddApplied, 0.75, {"applied 0.750000", "process 0.750000 0.750000 posts 0"}},
        {"a change listener added", kAddChange, 0.25, {"applied 0.250000", "process 0.250000 0.250000 posts 1"}},
        {"the applied listener removed", kRemoveApplied, 0.5, {"process 0.500000 0.500000 posts 1"}},
        {"the change listener removed", kRemoveChange, 0.75, {"process 0.750000 0.750000 posts 0"}},
        {"nobody once more", kNothing, 0.25, {"process 0.250000 0.250000 posts 0"}},
        // The other parameter's value comes first in these blocks; once armed, its listener
        // subscribes the watched parameter's within the block.
        {"listeners of another parameter", kAddOtherListeners, 0.5, {"other", "process 0.500000 0.500000 posts 0"}},
        {"an applied listener added by another's listener in the block",
         kArmOtherListener,
         0.75,
         {"other", "applied 0.750000", "process 0.750000 0.750000 posts 0"}},
    };
    auto* plugin = new WatchingPlugin();
    ZeTestHost host(plugin);
    FillRamp(host, 64);
    ZeDoubleParameter& watched = *plugin->extras[0];
    ZeDoubleParameter& other = *plugin->extras[1];
    const int32_t index = plugin->FindParameterObject(&watched);
    const int32_t otherIndex = plugin->FindParameterObject(&other);
    host.Process(64);
    // Each record's first value goes the general way: one block for both first.
    host.Process(64, {{0, index, 0.125}, {0, otherIndex, 0.125}});
    ZeEventReceiver appliedListener;
    ZeEventReceiver changeListener;
    ZeEventReceiver otherListener;
    double otherValue = 0.875;
    // What the listeners reach, through one pointer (a handler holds at most two).
    struct Context
    {
        WatchingPlugin* plugin;
        ZeDoubleParameter* watched;
        ZeEventReceiver* appliedListener;
        bool armed;
    } context{plugin, &watched, &appliedListener, false};
    const auto addApplied = [](Context& c)
    {
        c.watched->OnValueApplied.AddHandler(
            c.appliedListener, [&c](ZeParameterEventArgs&)
            { c.plugin->log.push_back("applied " + std::to_string(c.watched->GetValue())); });
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        std::vector<ZeHostParameterValue> values = {{0, index, step.value}};
        switch (step.change)
        {
        case kNothing: break;
        case kAddApplied: addApplied(context); break;
        case kAddChange: watched.OnChange.AddHandler(&changeListener, [](ZeParameterEventArgs&) {}); break;
        case kRemoveApplied: watched.OnValueApplied.RemoveHandlersOf(&appliedListener); break;
        case kRemoveChange: watched.OnChange.RemoveHandlersOf(&changeListener); break;
        case kAddOtherListeners:
            // A change listener keeps the other parameter's values on the general way.
            other.OnChange.AddHandler(&otherListener, [](ZeParameterEventArgs&) {});
            other.OnValueApplied.AddHandler(&otherListener,
                                            [&context, addApplied](ZeParameterEventArgs&)
                                            {
                                                context.plugin->log.push_back("other");
                                                if (context.armed)
                                                    addApplied(context);
                                                context.armed = false;
                                            });
            break;
        case kArmOtherListener: context.armed = true; break;
        }
        if (step.change >= kAddOtherListeners)
        {
            values.insert(values.begin(), {0, otherIndex, otherValue});
            otherValue -= 0.25;
        }
        // The earlier block's deferred post becomes a record, which goes with the others.
        ZeGlobalEventQueue().Run();
        watched.OnChange.ClearPending();
        plugin->log.clear();
        host.Process(64, values);
        EXPECT_EQ(plugin->log, step.log);
    }
    watched.OnChange.ClearPending();
    other.OnChange.ClearPending();
}

namespace
{
/// A gain plug-in that counts the blocks that found its parameters marked changed.
struct MarkCountingPlugin : ZeGainTestPlugin
{
    MarkCountingPlugin()
        : ZeGainTestPlugin(1)
    {
    }
    void ApplyParameterChanges() override { ++marked; }
    int32_t marked = 0;
};
} // namespace

TEST(ZeAudioPluginTest, FlagsAndOwnersChangedBetweenBlocksAreSeenByTheNextBlock)
{
    // One block after another with one value for the parameter; before each block its flags or
    // its owner change as the step says. Which owner is marked changed, and the applied value.
    enum Change
    {
        kNothing,
        kMarksNobody,
        kMarksOwner,
        kSecondOwner,
        kFirstOwner,
        kImmediate,
        kNotImmediate,
    };
    const struct
    {
        const char* name;
        Change change;
        double value;
        bool firstMarked;
        bool secondMarked;
        double applied;
    } steps[] = {
        {"marks its owner", kNothing, 0.25, true, false, 0.25},
        {"marks nobody", kMarksNobody, 0.5, false, false, 0.5},
        {"marks nobody again", kNothing, 0.75, false, false, 0.75},
        {"marks its owner again", kMarksOwner, 0.25, true, false, 0.25},
        {"another owner", kSecondOwner, 0.5, false, true, 0.5},
        {"the first owner back", kFirstOwner, 0.75, true, false, 0.75},
        // Immediate: the value the binding took is applied, the host's position clamped.
        {"immediate", kImmediate, 1.5, true, false, 1.0},
        {"not immediate", kNotImmediate, 0.25, true, false, 0.25},
    };
    auto* plugin = new MarkCountingPlugin();
    ZeTestHost host(plugin);
    auto* second = new ZeGainTestPlugin(1);
    ZeTestHost secondHost(second);
    FillRamp(host, 64);
    ZeDoubleParameter& extra = *plugin->extras[0];
    const int32_t index = plugin->FindParameterObject(&extra);
    host.Process(64);
    host.Process(64, {{0, index, 0.125}});
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        switch (step.change)
        {
        case kNothing: break;
        case kMarksNobody:
        case kMarksOwner: extra.SetFlag(ZeParameterFlag::MarksOwner, step.change == kMarksOwner); break;
        case kSecondOwner:
        case kFirstOwner:
            extra.SetOwner(step.change == kSecondOwner ? static_cast<ZeAudioPluginBase*>(second) : plugin);
            break;
        case kImmediate:
        case kNotImmediate: extra.SetFlag(ZeParameterFlag::Immediate, step.change == kImmediate); break;
        }
        plugin->marked = 0;
        second->SetParametersChanged(false);
        host.Process(64, {{0, index, step.value}});
        EXPECT_EQ(plugin->marked, step.firstMarked ? 1 : 0);
        EXPECT_EQ(second->AreParametersChanged(), step.secondMarked);
        EXPECT_EQ(extra.GetAppliedValue(), step.applied);
    }
}

namespace
{
/// Reaches the binding replacement of a floating parameter of the plain class itself (a class of
/// its own would not take the host values' lean way).
struct BindingReplacer : ZeDoubleParameter
{
    static void Replace(ZeDoubleParameter& parameter, std::unique_ptr<ZeValueBindingDouble> binding)
    {
        (parameter.*&BindingReplacer::SetBinding)(std::move(binding));
    }
};

/// The steps of a host value, as the plug-in takes it, through the parameter's own set and apply.
void TakeAsTwin(ZeDoubleParameter& twin, double position)
{
    if (!AsHostPosition(position))
        return;
    const bool changed = twin.SetNormalizedValue(position);
    if (HostValueApplies(twin, changed, position))
        twin.ApplyNormalizedValue(position);
}
} // namespace

TEST(ZeAudioPluginTest, ChangesOfHowAHostValueBecomesTheValueAreSeenByTheNextValue)
{
    // Each writer of a floating parameter's range, variable or binding, once between blocks and
    // once by a listener of another parameter whose value comes first in the block (a third
    // parameter's value between them, which takes the general way after the listener). What the
    // values before it found out holds only until then: the watched parameter's values give what
    // a twin outside any plug-in gives with the same change, bit for bit, in the block of the
    // change and in the blocks after it (positions inside and outside 0..1); with the block and
    // one call each before it.
    const struct
    {
        const char* name;
        std::function<void(ZeDoubleParameter&, double&)> change;
    } writers[] = {
        {"range set", [](ZeDoubleParameter& p, double&) { p.SetRange(-1.0, 3.0); }},
        {"range set, its span rounded", [](ZeDoubleParameter& p, double&) { p.SetRange(0.1, 0.7); }},
        {"variable bound", [](ZeDoubleParameter& p, double& outside) { p.BindStorage(&outside, nullptr); }},
        {"range loaded",
         [](ZeDoubleParameter& p, double&)
         {
             ZeXMLElement element{ZeString("binding")};
             element.SetAttribute(ZeHashedString(ZeString("min")), ZeVariant(-4.0));
             element.SetAttribute(ZeHashedString(ZeString("max")), ZeVariant(4.0));
             p.GetDoubleBinding().Load(element);
         }},
        {"binding replaced",
         [](ZeDoubleParameter& p, double&)
         {
             BindingReplacer::Replace(p, std::make_unique<ZeValueBindingDouble>(
                                             ZeValueRef<double>(p.GetDoubleBinding().GetTarget()), -2.0, 2.0));
         }},
        {"binding replaced by a snapping one",
         [](ZeDoubleParameter& p, double&)
         {
             BindingReplacer::Replace(
                 p, std::make_unique<ZeValueBindingStepDouble>(ZeValueRef<double>(p.GetDoubleBinding().GetTarget())));
         }},
    };
    const double after[] = {0.6180339887498949, 0.9, 1.5, -0.25, 0.3};
    for (const auto& writer : writers)
    {
        for (const int32_t way : {0, 1, 2, 3})
        {
            const bool inBlock = (way & 1) != 0;
            const bool withBlock = way < 2;
            SCOPED_TRACE(std::string(writer.name) + (inBlock ? ", by a listener in the block" : ", between blocks") +
                         (withBlock ? ", with the block" : ", one call each"));
            auto* plugin = new ZeGainTestPlugin(3);
            ZeTestHost host(plugin);
            FillRamp(host, 64);
            host.Process(64);
            ZeDoubleParameter& watched = *plugin->extras[0];
            ZeDoubleParameter& other = *plugin->extras[1];
            const int32_t index = plugin->FindParameterObject(&watched);
            const int32_t otherIndex = plugin->FindParameterObject(&other);
            const int32_t thirdIndex = plugin->FindParameterObject(plugin->extras[2]);
            ZeDoubleParameter twin{ZeDoubleLaw::Percent};
            twin.SetRange(watched.GetMinimum(), watched.GetMaximum());
            watched.ApplyNormalizedValue(watched.GetNormalisedValue());
            twin.ApplyNormalizedValue(twin.GetNormalisedValue());
            double outside = 0.875;
            double twinOutside = 0.875;
            // What the listener reaches, through one pointer (a handler holds at most two).
            struct Context
            {
                const std::function<void(ZeDoubleParameter&, double&)>* change;
                ZeDoubleParameter* watched;
                double* outside;
                bool armed;
            } context{&writer.change, &watched, &outside, false};
            bool& armed = context.armed;
            ZeEventReceiver listener;
            if (inBlock)
                other.OnValueApplied.AddHandler(&listener,
                                                [&context](ZeParameterEventArgs&)
                                                {
                                                    if (context.armed)
                                                        (*context.change)(*context.watched, *context.outside);
                                                    context.armed = false;
                                                });
            const auto process = [&](double first, double last)
            {
                const std::vector<ZeHostParameterValue> values = {
                    {0, otherIndex, first}, {0, thirdIndex, first}, {0, index, last}};
                if (withBlock)
                {
                    host.Process(64, values);
                    return;
                }
                for (const ZeHostParameterValue& v : values)
                    plugin->SetParameterFromHost(v.position, v.index, v.value);
                host.Process(64);
            };
            // The first values find the way for the later ones, which take it.
            for (const double position : {0.125, 0.25, 0.375})
            {
                process(position, position);
                TakeAsTwin(twin, position);
            }
            armed = inBlock;
            if (!inBlock)
                writer.change(watched, outside);
            writer.change(twin, twinOutside);
            process(0.5, after[0]);
            TakeAsTwin(twin, after[0]);
            EXPECT_FALSE(armed) << "the listener ran";
            for (const double position : after)
            {
                SCOPED_TRACE(position);
                if (position != after[0])
                {
                    process(position, position);
                    TakeAsTwin(twin, position);
                }
                EXPECT_TRUE(SameBits(watched.GetValue(), twin.GetValue()))
                    << watched.GetValue() << " against " << twin.GetValue();
                EXPECT_TRUE(SameBits(watched.GetAppliedValue(), twin.GetAppliedValue()))
                    << watched.GetAppliedValue() << " against " << twin.GetAppliedValue();
                EXPECT_TRUE(SameBits(outside, twinOutside)) << outside << " against " << twinOutside;
            }
        }
    }
}

TEST(ZeAudioPluginTest, OneCallValuesMeetingABusyLockGoInAtTheNextBlock)
{
    struct Case
    {
        const char* name;
        bool hostParameterLock;
        bool earlierValue;
    };
    for (const Case& c :
         {Case{"host-parameter lock, first value", true, false},
          Case{"host-parameter lock, a value after one", true, true}, Case{"plug-in lock, first value", false, false},
          Case{"plug-in lock, a value after one", false, true}})
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeGainTestPlugin(1);
        ZeTestHost host(plugin);
        FillRamp(host, 64);
        host.Process(64);
        ZeDoubleParameter& extra = *plugin->extras[0];
        const int32_t index = plugin->FindParameterObject(&extra);
        if (c.earlierValue)
        {
            plugin->SetParameterFromHost(0, index, 0.125);
            ASSERT_DOUBLE_EQ(extra.GetAppliedValue(), 0.125);
        }
        const double before = extra.GetValue();
        {
            LockHolder busy(c.hostParameterLock ? plugin->GetHostParameterLock() : plugin->GetPluginLock());
            plugin->SetParameterFromHost(0, index, 0.625);
        }
        EXPECT_DOUBLE_EQ(extra.GetValue(), before) << "nothing went in";
        host.Process(64);
        EXPECT_DOUBLE_EQ(extra.GetValue(), 0.625) << "kept, not dropped";
        EXPECT_DOUBLE_EQ(extra.GetAppliedValue(), 0.625);
    }
}

namespace
{
/// Doubles its input, so that a processed block and a passed-through one differ.
struct DoublingPlugin : ZeCopyTestPlugin
{
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        ZeCopyTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
        for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
            for (int32_t k = 0; k < n; ++k)
                outputs[c][k] *= 2.0f;
    }
};
} // namespace

TEST(ZeAudioPluginTest, AStateChangeAfterAUsualBlockTakesTheNextBlockTheFullRoad)
{
    using Step = std::function<void(ZeTestHost&, DoublingPlugin&)>;
    struct Case
    {
        const char* name;
        Step change;
        bool busy; ///< another thread holds the plug-in lock during the block
        Step check;
    };
    constexpr int32_t kBlock = 64;
    const Case cases[] = {
        {"MIDI arrives",
         [](ZeTestHost&, DoublingPlugin& p)
         {
             const uint8_t note[4] = {0x90, 60, 100, 0};
             p.ScheduleMIDIEvent(10, note);
         },
         false,
         [](ZeTestHost&, DoublingPlugin& p)
         {
             EXPECT_EQ(p.subBlocks, (std::vector<int32_t>{10, 54}));
             EXPECT_EQ(p.midi, std::vector<int32_t>{60});
         }},
        {"a timed value arrives",
         [](ZeTestHost&, DoublingPlugin& p)
         { p.SetParameterFromHost(20, p.FindParameterObject(&p.GetPresetPreviousParameter()), 0.5); },
         false,
         [](ZeTestHost&, DoublingPlugin& p) {
             EXPECT_EQ(p.subBlocks, (std::vector<int32_t>{20, 44}));
         }},
        {"bypass switched on", [](ZeTestHost&, DoublingPlugin& p) { p.SetBypass(true); }, false,
         [](ZeTestHost& h, DoublingPlugin&)
         {
             EXPECT_FLOAT_EQ(h.outputs[0][0], 2.0f * h.inputs[0][0]) << "the fade starts at the processed signal";
             EXPECT_LT(h.outputs[0][kBlock - 1], 2.0f * h.inputs[0][kBlock - 1]) << "and moves to the input";
             EXPECT_GT(h.outputs[0][kBlock - 1], h.inputs[0][kBlock - 1]);
         }},
        {"a set-up is running", [](ZeTestHost&, DoublingPlugin&) {}, true,
         [](ZeTestHost& h, DoublingPlugin& p)
         {
             EXPECT_TRUE(p.subBlocks.empty());
             EXPECT_EQ(h.outputs[0], h.inputs[0]) << "passed through";
         }},
        {"channel mode Left",
         [](ZeTestHost&, DoublingPlugin& p)
         {
             p.SetChannelMode(1);
             p.Setup();
         },
         false,
         [](ZeTestHost& h, DoublingPlugin&)
         {
             EXPECT_FLOAT_EQ(h.outputs[0][5], 2.0f * h.inputs[0][5]);
             EXPECT_EQ(h.outputs[1], h.inputs[1]) << "the right channel passes";
         }},
        {"oversampling 4x",
         [](ZeTestHost&, DoublingPlugin& p)
         {
             p.SetOversamplingFactor(4);
             p.Setup();
         },
         false, [](ZeTestHost&, DoublingPlugin& p) { EXPECT_EQ(p.subBlocks, std::vector<int32_t>{4 * kBlock}); }},
        {"limiter switched on",
         [](ZeTestHost&, DoublingPlugin& p)
         {
             p.GetPluginSettings().limiter = true;
             p.Setup();
         },
         false,
         [](ZeTestHost& h, DoublingPlugin&)
         {
             for (const auto& channel : h.outputs)
                 for (float x : channel)
                     EXPECT_LE(std::fabs(x), 0.9942600727081299);
         }},
        {"output silenced", [](ZeTestHost&, DoublingPlugin& p) { p.SetSilenceOutput(true); }, false,
         [](ZeTestHost& h, DoublingPlugin& p)
         {
             EXPECT_TRUE(p.subBlocks.empty());
             EXPECT_EQ(h.outputs[0], std::vector<float>(kBlock, 0.0f)) << "only zeroed";
         }},
        {"audition difference switched on",
         [](ZeTestHost&, DoublingPlugin& p) { p.GetPluginSettings().auditionDifference = true; }, false,
         [](ZeTestHost& h, DoublingPlugin&) { EXPECT_EQ(h.outputs[0], h.inputs[0]) << "wet minus dry"; }},
        {"fallen asleep",
         [](ZeTestHost& h, DoublingPlugin&)
         {
             for (auto& channel : h.inputs)
                 std::fill(channel.begin(), channel.end(), 0.0f);
             // Two seconds of silence at 48 kHz are 1500 blocks.
             for (int32_t i = 0; i < 1501; ++i)
                 h.Process(kBlock);
         },
         false,
         [](ZeTestHost& h, DoublingPlugin& p)
         {
             EXPECT_TRUE(p.IsSleeping());
             EXPECT_TRUE(p.subBlocks.empty());
             EXPECT_EQ(h.outputs[0], std::vector<float>(kBlock, 0.0f)) << "asleep, the outputs are zeroed";
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new DoublingPlugin();
        ZeTestHost host(plugin);
        FillRamp(host, kBlock);
        host.Process(kBlock);
        host.Process(kBlock);
        ASSERT_EQ(plugin->subBlocks, (std::vector<int32_t>{kBlock, kBlock}));
        ASSERT_FLOAT_EQ(host.outputs[1][3], 2.0f * host.inputs[1][3]) << "a usual block";
        c.change(host, *plugin);
        plugin->subBlocks.clear();
        plugin->midi.clear();
        host.outputFill = 3.0f;
        if (c.busy)
        {
            LockHolder holder(plugin->GetPluginLock());
            host.Process(kBlock);
        }
        else
        {
            host.Process(kBlock);
        }
        c.check(host, *plugin);
    }
}

TEST(ZeAudioPluginTest, ABlockThatMeetsAHeldProcessLockWaitsForItAndIsProcessed)
{
    // The usual block takes both locks at once; with the process lock held elsewhere (an editor
    // action) it takes the plug-in lock alone and waits for the process lock, as every block does.
    auto* plugin = new DoublingPlugin();
    ZeTestHost host(plugin);
    FillRamp(host, 64);
    host.Process(64);
    auto* pluginLock = dynamic_cast<ZeCriticalSectionPair::Section*>(&plugin->GetPluginLock());
    ASSERT_NE(pluginLock, nullptr);
    ZeLock& processLock = plugin->GetProcessLock();
    plugin->subBlocks.clear();
    ASSERT_TRUE(processLock.Lock(true, 1, false));
    std::thread audio([&] { host.Process(64); });
    // The block holds the plug-in lock while it waits for the process lock.
    while (!pluginLock->IsHeldByAnotherThread())
        std::this_thread::yield();
    processLock.Unlock(1);
    audio.join();
    EXPECT_EQ(plugin->subBlocks, std::vector<int32_t>{64}) << "processed, not passed through";
    EXPECT_FLOAT_EQ(host.outputs[0][5], 2.0f * host.inputs[0][5]);
    EXPECT_FALSE(pluginLock->IsHeldByAnotherThread()) << "both locks given back";
    EXPECT_TRUE(processLock.Lock(false, 1, false));
    processLock.Unlock(1);
}

namespace
{
/// A block on a thread of its own, started while a change made outside the audio thread holds its
/// locks. Returned tells whether the block came back before the change ended; the look has a
/// generous limit, so that a block that waits for the change makes its test fail instead of hanging
/// the suite (the limit is a safety net, not a measure of time). Join after the change.
class BlockDuringChange
{
public:
    explicit BlockDuringChange(ZeTestHost& host)
        : m_host(host)
    {
    }
    ~BlockDuringChange() { Join(); }
    void Start()
    {
        m_thread = std::thread(
            [this]
            {
                m_host.Process(64);
                m_done.store(true);
            });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!m_done.load() && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        m_returned = m_done.load();
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Returned() const { return m_returned; }

private:
    ZeTestHost& m_host;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    bool m_returned = false;
};

struct ChangingPlugin : DoublingPlugin
{
    void ApplyParameterChanges() override
    {
        if (insideChange)
            insideChange();
    }
    std::function<void()> insideChange;
};
} // namespace

TEST(ZeAudioPluginTest, ABlockMeetingAChangeOutsideTheAudioThreadPassesThroughInsteadOfWaiting)
{
    // Short changes made outside the audio thread take the plug-in lock before the process lock, so
    // that a block meeting one is refused at its try of the plug-in lock and copies its input through
    // (as during a set-up) instead of waiting for the process lock on the audio thread.
    struct Case
    {
        const char* name;
        std::function<void(ChangingPlugin&, BlockDuringChange&)> change;
    };
    const Case cases[] = {
        {"the change locks",
         [](ChangingPlugin& p, BlockDuringChange& block)
         {
             const ZeAudioPluginBase::ChangeLocks locks(p);
             block.Start();
         }},
        {"the change lock handed to a part",
         [](ChangingPlugin& p, BlockDuringChange& block)
         {
             const ZeLockGuard lock(p.GetChangeLock(), true, 1);
             block.Start();
         }},
        {"a parameter update applied at once (no audio for a second)",
         [](ChangingPlugin& p, BlockDuringChange& block)
         {
             p.insideChange = [&block] { block.Start(); };
             g_pluginNow += 2000;
             p.RequestParameterUpdate();
             p.insideChange = nullptr;
         }},
    };
    ZeAudioPluginBase::SetMillisecondClock(&PluginClock);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ChangingPlugin();
        ZeTestHost host(plugin);
        FillRamp(host, 64);
        host.Process(64);
        plugin->subBlocks.clear();
        {
            BlockDuringChange block(host);
            c.change(*plugin, block);
            block.Join();
            EXPECT_TRUE(block.Returned()) << "the block waited for the change";
        }
        EXPECT_TRUE(plugin->subBlocks.empty()) << "passed through, not processed";
        EXPECT_FLOAT_EQ(host.outputs[0][5], host.inputs[0][5]);
        // Once the change is over, blocks are processed again.
        host.Process(64);
        EXPECT_EQ(plugin->subBlocks, std::vector<int32_t>{64});
        EXPECT_FLOAT_EQ(host.outputs[0][5], 2.0f * host.inputs[0][5]);
    }
    ZeAudioPluginBase::SetMillisecondClock(nullptr);
}

TEST(ZeAudioPluginTest, TheChangeLockTakesWhatTheChangeLocksTakeAndGivesBackWhatItTook)
{
    ZeTestHost host(new DoublingPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    auto* pluginLock = dynamic_cast<ZeCriticalSectionPair::Section*>(&plugin.GetPluginLock());
    auto* processLock = dynamic_cast<ZeCriticalSectionPair::Section*>(&plugin.GetProcessLock());
    ASSERT_NE(pluginLock, nullptr);
    ASSERT_NE(processLock, nullptr);
    ZeLock& change = plugin.GetChangeLock();
    const auto held = [&]
    { return std::make_pair(pluginLock->IsHeldByThisThread(), processLock->IsHeldByThisThread()); };
    using Held = std::pair<bool, bool>;

    // Nested: both taken by the outer level, given back with it.
    ASSERT_TRUE(change.Lock(true, 1, false));
    EXPECT_EQ(held(), Held(true, true));
    ASSERT_TRUE(change.Lock(true, 1, false));
    change.Unlock(1);
    EXPECT_EQ(held(), Held(true, true)) << "the inner level gave back only its own";
    change.Unlock(1);
    EXPECT_EQ(held(), Held(false, false));

    // The process lock held already: only that is entered again, never the plug-in lock after it.
    processLock->Lock(true, 1, false);
    ASSERT_TRUE(change.Lock(true, 1, false));
    EXPECT_EQ(held(), Held(false, true));
    change.Unlock(1);
    EXPECT_EQ(held(), Held(false, true));
    processLock->Unlock(1);

    // The plug-in lock held already: entered again with the process lock, and kept after.
    pluginLock->Lock(true, 1, false);
    ASSERT_TRUE(change.Lock(true, 1, false));
    change.Unlock(1);
    EXPECT_EQ(held(), Held(true, false));
    pluginLock->Unlock(1);

    // A try that meets either lock busy holds nothing.
    for (ZeLock* busy : {static_cast<ZeLock*>(pluginLock), static_cast<ZeLock*>(processLock)})
    {
        ZeLockHeldElsewhere other(*busy);
        EXPECT_FALSE(change.Lock(false, 1, false));
        EXPECT_EQ(held(), Held(false, false));
    }
}

TEST(ZeAudioPluginTest, TheChangeLocksOfAThreadHoldingTheProcessLockTakeOnlyThatLockAgain)
{
    // The plug-in lock after the process lock would turn the order of set-up round: a thread that
    // holds the process lock (processing outside the audio thread) enters only that again.
    ZeTestHost host(new DoublingPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    auto* pluginLock = dynamic_cast<ZeCriticalSectionPair::Section*>(&plugin.GetPluginLock());
    auto* processLock = dynamic_cast<ZeCriticalSectionPair::Section*>(&plugin.GetProcessLock());
    ASSERT_NE(pluginLock, nullptr);
    ASSERT_NE(processLock, nullptr);
    {
        const ZeAudioPluginBase::ChangeLocks locks(plugin);
        EXPECT_TRUE(pluginLock->IsHeldByThisThread());
        EXPECT_TRUE(processLock->IsHeldByThisThread());
    }
    EXPECT_FALSE(pluginLock->IsHeldByThisThread());
    EXPECT_FALSE(processLock->IsHeldByThisThread());
    {
        const ZeLockGuard process(*processLock, true, 1);
        {
            const ZeAudioPluginBase::ChangeLocks locks(plugin);
            EXPECT_FALSE(pluginLock->IsHeldByThisThread());
        }
        EXPECT_TRUE(processLock->IsHeldByThisThread()) << "one level given back";
    }
    EXPECT_FALSE(processLock->IsHeldByThisThread());
}

namespace
{
/// The floating kinds beside five plain parameters of exact spans (one of them empty), the last two
/// bound to one variable: enough records of the fast way for blocks of several values.
struct PlainRanges
{
    ZeDoubleParameter more[5] = {ZeDoubleParameter{ZeDoubleLaw::Plain}, ZeDoubleParameter{ZeDoubleLaw::Plain},
                                 ZeDoubleParameter{ZeDoubleLaw::Plain}, ZeDoubleParameter{ZeDoubleLaw::Plain},
                                 ZeDoubleParameter{ZeDoubleLaw::Plain}};
    double shared = 0.0;
    PlainRanges()
    {
        const double ranges[5][2] = {{0.0, 1.0}, {-5.0, 5.0}, {20.0, 20000.0}, {-1.0, 3.0}, {2.0, 2.0}};
        for (size_t i = 0; i < 5; ++i)
            more[i].SetRange(ranges[i][0], ranges[i][1]);
        more[3].BindStorage(&shared, nullptr);
        more[4].BindStorage(&shared, nullptr);
    }
};

class ManyKindsPlugin : public KindsPlugin, public PlainRanges
{
public:
    ManyKindsPlugin()
    {
        for (size_t i = 0; i < std::size(more); ++i)
            more[i].SetupRange(this, ZeString::FromInteger(static_cast<int32_t>(i) + 11), ZeString(), ZeString(),
                               more[i].GetMinimum(), more[i].GetMaximum(), more[i].GetDefault());
    }
    ~ManyKindsPlugin() override { ClearParameters(); }
};
} // namespace

TEST(ZeAudioPluginTest, BlocksOfHostValuesMixingEveryKindOfRecordEndAsTheirTwins)
{
    // Blocks of 1 to 9 untimed values over records of the fast way and of every other kind (a
    // rounded span, listeners of the applied value, laws of their own, one variable bound twice),
    // with the same index twice, indexes outside the list and positions at and past the ends:
    // after each block every parameter holds the bits its twin outside any plug-in holds once it
    // took the same values in order through its own set and apply.
    FloatingKinds outside;
    PlainRanges outsideMore;
    auto* plugin = new ManyKindsPlugin();
    ZeTestHost host(plugin);
    FillRamp(host, 16);
    host.Process(16);
    std::vector<ZeDoubleParameter*> mine, twins;
    for (size_t i = 0; i < std::size(plugin->kinds); ++i)
    {
        plugin->kinds[i]->ApplyNormalizedValue(plugin->kinds[i]->GetNormalisedValue());
        outside.kinds[i]->ApplyNormalizedValue(outside.kinds[i]->GetNormalisedValue());
        mine.push_back(plugin->kinds[i]);
        twins.push_back(outside.kinds[i]);
    }
    for (size_t i = 0; i < std::size(plugin->more); ++i)
    {
        outsideMore.more[i].SetNormalizedValue(plugin->more[i].GetNormalisedValue());
        plugin->more[i].ApplyNormalizedValue(plugin->more[i].GetNormalisedValue());
        outsideMore.more[i].ApplyNormalizedValue(outsideMore.more[i].GetNormalisedValue());
        mine.push_back(&plugin->more[i]);
        twins.push_back(&outsideMore.more[i]);
    }
    outsideMore.shared = plugin->shared;
    ZeEventReceiver listener;
    int32_t applied[2] = {};
    plugin->time.OnValueApplied.AddHandler(&listener, [&applied](ZeParameterEventArgs&) { ++applied[0]; });
    outside.time.OnValueApplied.AddHandler(&listener, [&applied](ZeParameterEventArgs&) { ++applied[1]; });
    std::vector<int32_t> indexes;
    for (ZeDoubleParameter* parameter : mine)
        indexes.push_back(plugin->FindParameterObject(parameter));
    // The records of the fast way: plain, percent and the plain ranges.
    const size_t fast[] = {0, 1, 6, 7, 8, 9, 10};
    const double edges[] = {std::nan(""),
                            -0.0,
                            0.0,
                            1.0,
                            1.0000000000000002,
                            1.5,
                            -0.5,
                            4.9e-324,
                            0.9999999999999999,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            1e300};
    uint64_t seed = 0x9E3779B97F4A7C15;
    auto next = [&seed](uint32_t n)
    {
        seed = seed * 6364136223846793005 + 1442695040888963407;
        return static_cast<uint32_t>((seed >> 33) % n);
    };
    std::vector<double> last(mine.size(), 0.5);
    for (int32_t round = 0; round < 40; ++round)
    {
        for (int32_t n = 1; n <= 9; ++n)
        {
            std::vector<ZeHostParameterValue> block;
            std::string trace;
            for (int32_t k = 0; k < n; ++k)
            {
                const uint32_t pick = next(100);
                size_t which = pick < 70 ? fast[next(std::size(fast))] : next(static_cast<uint32_t>(mine.size()));
                if (pick >= 90 && k > 0)
                    which = SIZE_MAX; // the index of the value before
                int32_t index = which == SIZE_MAX ? block.back().index : indexes[which];
                if (which == SIZE_MAX)
                    which = static_cast<size_t>(std::find(indexes.begin(), indexes.end(), index) - indexes.begin());
                const uint32_t kind = next(100);
                double position = static_cast<double>(next(1u << 30)) / (1u << 30);
                if (kind < 10)
                    position = edges[next(std::size(edges))];
                else if (kind < 15 && which < last.size())
                    position = last[which];
                else if (kind < 20 && which < last.size())
                    position = last[which] + (next(2) != 0 ? 5e-9 : 2e-8);
                if (pick >= 97)
                    index = next(2) != 0 ? -1 : 1000;
                const int32_t sample = next(4) == 0 ? -2 : 0;
                block.push_back({sample, index, position});
                trace += " " + std::to_string(index) + "@" + std::to_string(sample) + ":" + std::to_string(position);
                const auto found = std::find(indexes.begin(), indexes.end(), index);
                if (found == indexes.end())
                    continue;
                const size_t at = static_cast<size_t>(found - indexes.begin());
                last[at] = position;
                TakeAsTwin(*twins[at], position);
            }
            SCOPED_TRACE("block" + trace);
            host.Process(16, block);
            for (size_t i = 0; i < mine.size(); ++i)
            {
                EXPECT_TRUE(SameBits(mine[i]->GetValue(), twins[i]->GetValue()))
                    << i << ": " << mine[i]->GetValue() << " against " << twins[i]->GetValue();
                EXPECT_TRUE(SameBits(mine[i]->GetAppliedValue(), twins[i]->GetAppliedValue()))
                    << i << ": " << mine[i]->GetAppliedValue() << " against " << twins[i]->GetAppliedValue();
            }
            EXPECT_EQ(applied[0], applied[1]);
            EXPECT_TRUE(SameBits(plugin->shared, outsideMore.shared));
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

namespace
{
/// A gain plug-in with two integer parameters that the plain random settings leave alone: one
/// offers its dice, the other does not.
class DicePlugin : public ZeGainTestPlugin
{
public:
    DicePlugin()
    {
        dice.SetupRange_Int(this, ZeString("Dice"), ZeString(), ZeString(), 0, 1000, 500);
        dice.SetControlKind(static_cast<uint8_t>(dice.GetControlKind() | 0x10));
        plain.SetupRange_Int(this, ZeString("Plain"), ZeString(), ZeString(), 0, 1000, 500);
        for (ZeParameter* p : {static_cast<ZeParameter*>(&dice), static_cast<ZeParameter*>(&plain)})
            p->SetFlag(ZeParameterFlag::Randomizable, false);
    }
    ZeValueParameter_Int dice;
    ZeValueParameter_Int plain;
};
} // namespace

// The smart random settings run every host parameter's own randomisation: a parameter that offers its
// dice draws, one without it keeps its value, and neither is touched by the plain random step.
TEST(ZeAudioPluginTest, TheSmartRandomRunsEachParametersOwnRandomisation)
{
    ZeTestHost host(new DicePlugin());
    auto& plugin = static_cast<DicePlugin&>(host.plugin());
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 8; ++i)
    {
        plugin.GenerateRandomSettingsSmart();
        seen.push_back(plugin.dice.GetValue());
        EXPECT_EQ(plugin.plain.GetValue(), 500);
    }
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int32_t v) { return v != 500; }));
    plugin.GenerateRandomSettings(1.0);
    EXPECT_EQ(plugin.dice.GetValue(), seen.back()) << "the plain random step leaves a parameter it may not change";
}

namespace
{
/// A group parameter that counts the runs of its own randomisation (its group presets' randomizer).
class CountingGroup : public ZeGroupParameter
{
public:
    int32_t Randomize() override
    {
        ++runs;
        return 0;
    }
    int32_t runs = 0;
};

/// A gain plug-in with two groups in its host list: one plain, one marked for the smart random.
class GroupRandomPlugin : public ZeGainTestPlugin
{
public:
    GroupRandomPlugin()
    {
        plain.Setup(this, ZeString("Plain group"), ZeString(), ZeString(), false);
        marked.Setup(this, ZeString("Marked group"), ZeString(), ZeString(), false);
        marked.SetFlag(ZeParameterFlag::SmartRandomGroup, true);
    }
    CountingGroup plain;
    CountingGroup marked;
};
} // namespace

// A group is a host parameter like any other: the smart random runs its own randomisation with the
// rest of the list, and once more for a group marked to take part in the smart random.
TEST(ZeAudioPluginTest, TheSmartRandomRunsTheGroupsOfTheHostList)
{
    ZeTestHost host(new GroupRandomPlugin());
    auto& plugin = static_cast<GroupRandomPlugin&>(host.plugin());
    ASSERT_GE(plugin.FindParameterObject(&plugin.plain), 0);
    ASSERT_GE(plugin.FindParameterObject(&plugin.marked), 0);
    plugin.GenerateRandomSettingsSmart();
    EXPECT_EQ(plugin.plain.runs, 1);
    EXPECT_EQ(plugin.marked.runs, 2);
    plugin.GenerateRandomSettings(1.0);
    EXPECT_EQ(plugin.plain.runs, 1) << "the plain random step leaves the groups' presets alone";
}
