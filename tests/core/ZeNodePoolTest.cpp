// Tests of the fixed-size node pools.
#include "core/ZeNodePool.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <set>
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
    EXPECT_EQ(seen.size(), 18716u);
    EXPECT_EQ(attributes.GetChunkCount(), 1);
    attributes.Allocate();
    EXPECT_EQ(attributes.GetChunkCount(), 2);

    ZeXMLElementPool elements;
    for (int i = 0; i < 7273; ++i)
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
