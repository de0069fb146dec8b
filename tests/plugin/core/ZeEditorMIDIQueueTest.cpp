// Tests of the editor's MIDI hand-over: the ring's limits and order, and the block that takes the
// waiting messages without allocating, leaving what its queue has no room for to the next block.
#include "plugin/core/ZeEditorMIDIQueue.h"

#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(ZeEditorMIDIQueueTest, KeepsTheOrderAndDropsWhatAFullRingCannotHold)
{
    ZeEditorMIDIQueue queue;
    int32_t accepted = 0;
    for (int32_t i = 0; i < 300; ++i)
    {
        const uint8_t message[4] = {0x90, static_cast<uint8_t>(i & 0x7F), 100, 0};
        accepted += queue.Push(message) ? 1 : 0;
    }
    EXPECT_EQ(accepted, static_cast<int32_t>(ZeEditorMIDIQueue::kCapacity));
    uint8_t out[4];
    for (uint32_t i = 0; i < ZeEditorMIDIQueue::kCapacity; ++i)
    {
        ASSERT_TRUE(queue.Pop(out));
        EXPECT_EQ(out[1], i & 0x7F);
    }
    EXPECT_FALSE(queue.HasMessages());
    EXPECT_FALSE(queue.Pop(out));
}

TEST(ZeEditorMIDIQueueTest, ABlockTakesTheEditorsNotesWithoutAllocating)
{
    ZeTestHost host(new ZeCopyTestPlugin());
    auto& plugin = static_cast<ZeCopyTestPlugin&>(host.plugin());
    host.Process(64); // the first block's one-time work out of the way
    plugin.midi.reserve(1024);
    plugin.subBlocks.reserve(1024);
    // More than the block's queue holds: the rest waits, in order, for the next blocks.
    for (int32_t i = 0; i < 40; ++i)
    {
        const uint8_t message[4] = {0x90, static_cast<uint8_t>(i), 100, 0};
        ASSERT_TRUE(plugin.SendEditorMIDI(message));
    }
    int32_t allocations = 0;
    for (int32_t block = 0; block < 8; ++block)
    {
        const ZeAllocationCount count;
        host.Process(64);
        allocations += count.Count();
    }
    EXPECT_EQ(allocations, 0);
    ASSERT_EQ(plugin.midi.size(), 40u);
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(plugin.midi[static_cast<size_t>(i)], i);
}

TEST(ZeEditorMIDIQueueTest, AWriterAndAReaderOnTwoThreadsLoseNothingThatWasAccepted)
{
    ZeEditorMIDIQueue queue;
    std::vector<int32_t> sent;
    std::thread writer(
        [&]
        {
            for (int32_t i = 0; i < 20000; ++i)
            {
                const uint8_t message[4] = {0x90, static_cast<uint8_t>(i & 0x7F), static_cast<uint8_t>(i >> 7), 0};
                while (!queue.Push(message))
                    std::this_thread::yield();
            }
        });
    std::vector<int32_t> received;
    uint8_t out[4];
    while (received.size() < 20000)
    {
        if (queue.Pop(out))
            received.push_back(out[1] | (out[2] << 7));
        else
            std::this_thread::yield();
    }
    writer.join();
    for (int32_t i = 0; i < 20000; ++i)
        ASSERT_EQ(received[static_cast<size_t>(i)], i);
}
