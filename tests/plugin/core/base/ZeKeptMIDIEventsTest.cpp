// The MIDI events a blocks' thread meets a busy plug-in lock with are kept for the next block and
// performed once each, even when another thread that once ran blocks keeps some at the same time.
#include "plugin/core/base/ZeKeptMIDIEvents.h"

#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
/// A gain that counts the note-ons it performs.
class NoteCountingPlugin : public ZeGainTestPlugin
{
public:
    void ProcessMIDIEvent(const uint8_t* message) override
    {
        if ((message[0] & 0xF0) == 0x90 && message[2] > 0)
            noteOns.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<int32_t> noteOns{0};
};

/// The buffers of one thread's stereo blocks of 64 samples (made before any block runs).
struct StereoBlock
{
    std::vector<float> in[2] = {std::vector<float>(64, 0.5f), std::vector<float>(64, 0.5f)};
    std::vector<float> out[2] = {std::vector<float>(64, 0.0f), std::vector<float>(64, 0.0f)};
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    void Run(ZeNullHostAdapter& adapter) { adapter.ProcessAudio(inputs, outputs, 64, nullptr, 0); }
};
} // namespace

TEST(ZeKeptMIDIEventsTest, KeepsOrderDropsWhenFullAndWrapsAround)
{
    ZeKeptMIDIEvents kept;
    int32_t position = -1;
    uint8_t bytes[4] = {};
    EXPECT_FALSE(kept.HasEvents());
    EXPECT_FALSE(kept.Pop(position, bytes));
    // Three rounds through the ring: each fills it, meets a full ring, and is taken in its order.
    for (int32_t round = 0; round < 3; ++round)
    {
        for (uint32_t i = 0; i < ZeKeptMIDIEvents::kCapacity; ++i)
        {
            const uint8_t message[4] = {0x90, static_cast<uint8_t>(i & 0x7F), static_cast<uint8_t>(round + 1), 0};
            ASSERT_TRUE(kept.Push(static_cast<int32_t>(i), message)) << "round " << round << " event " << i;
        }
        const uint8_t extra[4] = {0x80, 1, 0, 0};
        EXPECT_FALSE(kept.Push(7, extra)) << "a full ring drops the new event";
        for (uint32_t i = 0; i < ZeKeptMIDIEvents::kCapacity; ++i)
        {
            ASSERT_TRUE(kept.Pop(position, bytes));
            EXPECT_EQ(position, static_cast<int32_t>(i));
            EXPECT_EQ(bytes[1], static_cast<uint8_t>(i & 0x7F));
            EXPECT_EQ(bytes[2], static_cast<uint8_t>(round + 1));
        }
        EXPECT_FALSE(kept.HasEvents());
        EXPECT_FALSE(kept.Pop(position, bytes));
    }
}

TEST(ZeKeptMIDIEventsTest, TwoBlocksThreadsDeliverEveryNoteOnce)
{
    // A host rendering on two threads: both have run blocks, so both schedule from the block road.
    // One runs blocks without pause (holding the plug-in lock for most of the time) while the other
    // schedules notes, which then mostly meet the busy lock and are kept. Each note is performed
    // once; neither thread allocates for it.
    ZeTestHost test(new NoteCountingPlugin());
    auto& plugin = static_cast<NoteCountingPlugin&>(test.plugin());
    constexpr int32_t kNotes = 120;
    constexpr int32_t kRounds = 300;
    std::atomic<bool> stop{false};
    std::atomic<bool> schedulerRanABlock{false};
    std::atomic<int32_t> blocks{0};
    auto waitBlocks = [&](int32_t more)
    {
        const int32_t target = blocks.load() + more;
        while (blocks.load() < target)
            std::this_thread::yield();
    };
    int32_t schedulerAllocations = -1;
    std::vector<int32_t> performed(kRounds, 0);
    std::thread scheduler(
        [&]
        {
            // This thread runs a block of the plug-in first: it counts as a blocks' thread from now on.
            StereoBlock block;
            block.Run(test.adapter);
            schedulerRanABlock.store(true);
            waitBlocks(1);
            const ZeAllocationCount count;
            for (int32_t round = 0; round < kRounds; ++round)
            {
                const int32_t before = plugin.noteOns.load();
                for (int32_t i = 0; i < kNotes; ++i)
                {
                    const uint8_t on[4] = {0x90, static_cast<uint8_t>(60 + i % 12), 100, 0};
                    plugin.ScheduleMIDIEvent(0, on);
                }
                // Two whole blocks after the last note: what was kept has been taken and performed.
                waitBlocks(3);
                performed[round] = plugin.noteOns.load() - before;
            }
            schedulerAllocations = count.Count();
        });
    while (!schedulerRanABlock.load())
        std::this_thread::yield();

    int32_t audioAllocations = -1;
    std::thread audio(
        [&]
        {
            StereoBlock block;
            // The first blocks may still grow what the longest block needs.
            for (int32_t i = 0; i < 4; ++i)
                block.Run(test.adapter);
            const ZeAllocationCount count;
            blocks.store(1);
            while (!stop.load())
            {
                block.Run(test.adapter);
                blocks.fetch_add(1);
            }
            audioAllocations = count.Count();
        });
    scheduler.join();
    stop.store(true);
    audio.join();

    for (int32_t round = 0; round < kRounds; ++round)
        ASSERT_EQ(performed[round], kNotes) << "round " << round;
    EXPECT_EQ(plugin.noteOns.load(), kNotes * kRounds);
    EXPECT_EQ(schedulerAllocations, 0);
    EXPECT_EQ(audioAllocations, 0);
}
