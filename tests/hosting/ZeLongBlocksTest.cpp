// Every hosting kind meets the host's longest block, and longer ones, with what its set-up prepared:
// blocks of 4096 and 8192 samples after shorter ones, and host values set between them on the
// blocks' thread, allocate nothing and never wait for the global event lock.
#include "core/ZeEvent.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/hosting/multiband/ZeMBTestPlugin.h"
#include "tests/support/ZeAllocationCount.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kLongest = 8192;

struct LongBlockCase
{
    const char* name;
    ZeAudioPlugin* (*make)();
    /// Notes for an instrument (struck at each block's start).
    bool notes = false;
};

ZeAudioPlugin* MakeModular()
{
    auto* modular = new ZeModularTestPlugin();
    modular->PlaceModule(0, 0, ZeGainTestType(), true);
    modular->PlaceModule(0, 1, ZeDelayTestType(), true);
    modular->PlaceModule(1, 0, ZeGainTestType(), true);
    return modular;
}

ZeAudioPlugin* MakeOversampledGain()
{
    auto* gain = new ZeGainTestPlugin(1, 2);
    gain->CreateModulators(1);
    gain->GetOversamplingNormalParameter().SetIndex(3);
    return gain;
}

const LongBlockCase kCases[] = {
    {"effect oversampled 4x, with a modulator and multiparameters", MakeOversampledGain},
    {"synthesizer", []() -> ZeAudioPlugin* { return new ZeSineSynthTestPlugin(); }, true},
    {"multiband", []() -> ZeAudioPlugin* { return new ZeMBTestPlugin(3, true); }},
    {"modular host", MakeModular},
    {"multi-effect host", []() -> ZeAudioPlugin* { return new ZeMultiTestPlugin(); }},
    {"order host", []() -> ZeAudioPlugin* { return new ZeOrderTestPlugin(); }},
};
} // namespace

TEST(ZeLongBlocksTest, TheLongestBlockAndLongerOnesWithHostValuesBetweenThemAllocateNothing)
{
    for (const LongBlockCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(c.make());
        ZeAudioPlugin& plugin = host.plugin();
        plugin.Setup();
        // The host's own buffers hold the longest block from the start.
        for (auto& channel : host.inputs)
        {
            channel.reserve(kLongest);
            channel.assign(256, 0.25f);
        }
        for (auto& channel : host.outputs)
            channel.reserve(kLongest);
        const auto block = [&](int32_t n)
        {
            if (c.notes)
            {
                const uint8_t on[4] = {0x90, static_cast<uint8_t>(48 + n % 24), 100, 0};
                const uint8_t off[4] = {0x80, static_cast<uint8_t>(48 + (n + 7) % 24), 0, 0};
                plugin.ScheduleMIDIEvent(n / 3, on);
                plugin.ScheduleMIDIEvent(n - 10, off);
            }
            for (auto& channel : host.inputs)
                channel.resize(static_cast<size_t>(n), 0.25f);
            host.Process(n);
        };
        block(256);
        block(256);
        ZeGlobalEventQueue().Run();
        const int32_t count = plugin.GetParameterCount();
        ASSERT_GT(count, 0);
        const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
        int32_t allocations = 0;
        bool finite = true;
        {
            const ZeAllocationCount counted;
            int32_t step = 0;
            for (const int32_t n : {4096, 8192, 512, 8192, 4096})
            {
                block(n);
                for (const auto& channel : host.outputs)
                    for (const float x : channel)
                        finite = finite && std::isfinite(x);
                // A host value with a call of its own between blocks, on the blocks' thread.
                plugin.SetParameterFromHost(0, (step * 5 + 1) % count, 0.25 * (step % 4));
                ++step;
            }
            allocations = counted.Count();
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries) << "a block waited for the global event lock";
        EXPECT_TRUE(finite);
        ZeGlobalEventQueue().Run();
    }
}
