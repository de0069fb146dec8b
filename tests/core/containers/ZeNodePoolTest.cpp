// Tests of the fixed-size node pools.
#include "core/containers/ZeNodePool.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

TEST(ZeNodePoolTest, CarvesNodesInOrderAndOpensASecondChunkAtThe163rdAllocation)
{
    ZeBlockPool24 pool;
    EXPECT_EQ(pool.GetChunkCount(), 0);

    std::vector<std::byte*> nodes;
    for (int i = 0; i < 162; ++i)
        nodes.push_back(static_cast<std::byte*>(pool.Allocate()));
    EXPECT_EQ(pool.GetChunkCount(), 1);

    // One chunk: the nodes follow each other from 8 node sizes into the chunk.
    for (size_t i = 1; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i] - nodes[i - 1], 24);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(nodes.front()) % 8, 0u);

    std::byte* opener = static_cast<std::byte*>(pool.Allocate());
    EXPECT_EQ(pool.GetChunkCount(), 2);
    EXPECT_TRUE(opener < nodes.front() - 192 || opener >= nodes.front() - 192 + 4096);
}

TEST(ZeNodePoolTest, FreedNodesComeBackLastInFirstOutBeforeAnyCarving)
{
    ZeBlockPool24 pool;
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    pool.Free(a);
    pool.Free(c);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), a);
    void* carved = pool.Allocate();
    EXPECT_EQ(static_cast<std::byte*>(carved) - static_cast<std::byte*>(c), 24);
    EXPECT_NE(carved, b);
}

TEST(ZeNodePoolTest, LargePoolsFillTheirChunksBeforeOpeningAnother)
{
    ZeXMLAttributePool attributes;
    std::set<void*> seen;
    for (int i = 0; i < ZeXMLAttributePool::kNodesPerChunk; ++i)
        seen.insert(attributes.Allocate());
    EXPECT_EQ(seen.size(), size_t(ZeXMLAttributePool::kNodesPerChunk));
    EXPECT_EQ(attributes.GetChunkCount(), 1);
    attributes.Allocate();
    EXPECT_EQ(attributes.GetChunkCount(), 2);

    ZeXMLElementPool elements;
    for (int i = 0; i < ZeXMLElementPool::kNodesPerChunk; ++i)
        elements.Allocate();
    EXPECT_EQ(elements.GetChunkCount(), 1);
    elements.Allocate();
    EXPECT_EQ(elements.GetChunkCount(), 2);
}

TEST(ZeNodePoolTest, LargePoolsHandTheirChunksOnWhenDestroyed)
{
    // Chunks of a megabyte come in aligned pairs; a destroyed pool's chunks serve the next pool
    // instead of new memory.
    std::set<uintptr_t> chunks;
    for (int round = 0; round < 3; ++round)
    {
        ZeXMLElementPool pool;
        for (int i = 0; i < 3 * ZeXMLElementPool::kNodesPerChunk; ++i)
        {
            const auto node = reinterpret_cast<uintptr_t>(pool.Allocate());
            EXPECT_EQ(node % 8, 0u);
            chunks.insert(node & ~uintptr_t(1048575));
        }
        EXPECT_EQ(pool.GetChunkCount(), 3);
    }
    // Each chunk lies within one aligned megabyte, and three rounds of three chunks used at most
    // two slabs.
    EXPECT_LE(chunks.size(), 4u);
}

namespace
{
std::vector<std::byte*> ChainOf(void* head)
{
    std::vector<std::byte*> nodes;
    for (auto* node = static_cast<std::byte*>(head); node != nullptr;)
    {
        nodes.push_back(node);
        std::byte* next;
        std::memcpy(&next, node, sizeof next);
        node = next;
    }
    return nodes;
}

/// Chains nodes through their first 8 bytes, the first node at the head and a null link last.
void* Chain(const std::vector<std::byte*>& nodes)
{
    std::byte* head = nullptr;
    for (size_t i = nodes.size(); i-- > 0;)
    {
        std::memcpy(nodes[i], &head, sizeof head);
        head = nodes[i];
    }
    return head;
}
} // namespace

TEST(ZeNodePoolTest, BatchesAreCarvedAsRunsThatStopAtTheChunksEnd)
{
    ZeBlockPool24 pool;
    const ZeBlockPool24::Batch first = pool.AllocateBatch(100);
    EXPECT_EQ(first.chain, nullptr);
    EXPECT_EQ(first.limit - first.carve, 100 * 24);
    EXPECT_EQ(pool.GetChunkCount(), 1);

    // 62 nodes are left in the chunk: the next run is those, and only then a chunk opens.
    const ZeBlockPool24::Batch rest = pool.AllocateBatch(100);
    EXPECT_EQ(rest.carve, first.limit);
    EXPECT_EQ(rest.limit - rest.carve, 62 * 24);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    const ZeBlockPool24::Batch next = pool.AllocateBatch(1);
    EXPECT_EQ(next.limit - next.carve, 24);
    EXPECT_EQ(pool.GetChunkCount(), 2);
    EXPECT_EQ(pool.GetFreeCount(), 0);
}

TEST(ZeNodePoolTest, BatchesGivenBackGoOutWholeNewestFirst)
{
    ZeBlockPool24 pool;
    std::vector<std::byte*> nodes;
    for (int i = 0; i < 12; ++i)
        nodes.push_back(static_cast<std::byte*>(pool.Allocate()));
    const std::vector<std::byte*> older(nodes.begin(), nodes.begin() + 5);
    const std::vector<std::byte*> newer(nodes.begin() + 5, nodes.begin() + 8);
    pool.FreeBatch(Chain(older), 5);
    pool.FreeBatch(Chain(newer), 3);
    pool.Free(nodes[8]);
    EXPECT_EQ(pool.GetFreeCount(), 9);

    // Batches before single nodes, the newest first, each as it was given.
    ZeBlockPool24::Batch b = pool.AllocateBatch(5);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(ChainOf(b.chain), newer);
    b = pool.AllocateBatch(5);
    EXPECT_EQ(b.count, 5);
    EXPECT_EQ(ChainOf(b.chain), older);
    EXPECT_EQ(b.carve, nullptr);
    // Then the single node, cut off the free list with a null link.
    b = pool.AllocateBatch(5);
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(ChainOf(b.chain), std::vector<std::byte*>{nodes[8]});
    EXPECT_EQ(pool.GetFreeCount(), 0);
}

TEST(ZeNodePoolTest, BatchesMeetSingleNodesAndLargerBatchesAreCut)
{
    ZeBlockPool24 pool;
    std::vector<std::byte*> nodes;
    for (int i = 0; i < 6; ++i)
        nodes.push_back(static_cast<std::byte*>(pool.Allocate()));
    pool.FreeBatch(Chain(nodes), 6);

    // A single allocation opens the batch and takes its nodes in chain order.
    EXPECT_EQ(pool.Allocate(), nodes[0]);
    EXPECT_EQ(pool.GetFreeCount(), 5);
    // A batch asked from a free list of five: three are cut off, two stay.
    ZeBlockPool24::Batch b = pool.AllocateBatch(3);
    EXPECT_EQ(ChainOf(b.chain), std::vector<std::byte*>(nodes.begin() + 1, nodes.begin() + 4));
    EXPECT_EQ(pool.Allocate(), nodes[4]);
    EXPECT_EQ(pool.Allocate(), nodes[5]);

    // A batch larger than asked goes to the free list and is cut there.
    pool.FreeBatch(Chain(nodes), 6);
    b = pool.AllocateBatch(4);
    EXPECT_EQ(ChainOf(b.chain), std::vector<std::byte*>(nodes.begin(), nodes.begin() + 4));
    EXPECT_EQ(pool.GetFreeCount(), 2);
    EXPECT_EQ(pool.GetChunkCount(), 1);
}

TEST(ZeNodePoolTest, ThreadsTradingBatchesNeverShareANode)
{
    // Each thread takes batches and single nodes, marks them as its own, and gives them back in
    // batches; a node handed to two holders at once would find another thread's mark.
    ZeXMLAttributePool pool;
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 200; ++round)
                {
                    std::vector<std::byte*> held;
                    for (int k = 0; k < 3; ++k)
                    {
                        const ZeXMLAttributePool::Batch b = pool.AllocateBatch(64);
                        for (std::byte* node : ChainOf(b.chain))
                            held.push_back(node);
                        for (std::byte* node = b.carve; node < b.limit; node += ZeXMLAttributePool::kNodeSize)
                            held.push_back(node);
                    }
                    held.push_back(static_cast<std::byte*>(pool.Allocate()));
                    for (std::byte* node : held)
                        std::memset(node + 8, t + 1, ZeXMLAttributePool::kNodeSize - 8);
                    std::this_thread::yield();
                    for (std::byte* node : held)
                        for (int i = 8; i < ZeXMLAttributePool::kNodeSize; ++i)
                            if (node[i] != std::byte(t + 1))
                            {
                                ++clashes;
                                break;
                            }
                    // Half back as one batch, the rest one by one.
                    const size_t half = held.size() / 2;
                    pool.FreeBatch(Chain(std::vector<std::byte*>(held.begin(), held.begin() + half)),
                                   static_cast<int32_t>(half));
                    for (size_t i = half; i < held.size(); ++i)
                        pool.Free(held[i]);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes.load(), 0);
    // Everything came back, and four threads' worth of nodes never needed a second chunk.
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_GT(pool.GetFreeCount(), 0);
}
