// Mutex-guarded pools of fixed-size nodes: the 24-byte pool and the XML attribute and element pools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

/// Hands out uninitialised nodes of NodeSize bytes carved from chunks of ChunkSize bytes taken
/// from the heap, and recycles freed nodes last in, first out. Chunks are kept until the pool is
/// destroyed (the pools live as long as the process), so the pool's memory only grows. A chunk's
/// first 8 bytes link it to the previous chunk; its first node starts 8 node sizes in. The caller
/// constructs its object in a node and destroys it before Free. Any thread (one plain mutex per pool,
/// held for a few instructions: a node costs one uncontended lock, not a recursive one).
///
/// Threads that make and drop many nodes (element trees) trade them in batches instead: one lock
/// hands out a whole chain of freed nodes or a range of fresh ones (AllocateBatch), and one lock
/// takes a chain back without walking it (FreeBatch). Batches given back wait whole, in a stack
/// beside the free list, until a batch or a single node is asked for.
template <int NodeSize, int ChunkSize> class ZeNodePool
{
    static_assert(NodeSize >= 24 && NodeSize % 8 == 0,
                  "a node holds the free-list link, or a batch's three fields, and stays 8-aligned");
    static_assert(ChunkSize >= 9 * NodeSize, "a chunk holds at least one node after its header");

public:
    static constexpr int kNodeSize = NodeSize;
    static constexpr int kChunkSize = ChunkSize;
    static constexpr int kFirstNodeOffset = 8 * NodeSize;
    static constexpr int kLimitOffset = ChunkSize - NodeSize + 1;
    static constexpr int kNodesPerChunk = (kLimitOffset - kFirstNodeOffset + NodeSize - 1) / NodeSize;

    ZeNodePool() = default;
    ~ZeNodePool();
    ZeNodePool(const ZeNodePool&) = delete;
    ZeNodePool& operator=(const ZeNodePool&) = delete;

    /// A node: the last one freed, else the next one carved (opening a new chunk when the newest
    /// is used up).
    void* Allocate();

    /// Puts a node from Allocate at the head of the free list.
    void Free(void* node) noexcept;

    /// What AllocateBatch hands out: a chain of count nodes, each node's first 8 bytes pointing
    /// to the next (null after the last), or, when no freed node waits, the fresh nodes from
    /// carve up to limit (exclusive; at least one node). Exactly one of the two is non-empty.
    struct Batch
    {
        void* chain = nullptr;
        int32_t count = 0;
        std::byte* carve = nullptr;
        std::byte* limit = nullptr;
    };

    /// Up to count nodes (count >= 1) under one lock: a batch given back whole by FreeBatch,
    /// else the first count nodes of the free list, else a run of at most count nodes carved
    /// from the newest chunk (opening a new chunk when it is used up).
    Batch AllocateBatch(int32_t count);

    /// Takes back count nodes (count >= 1) chained from head through their first 8 bytes, the
    /// last one's link null, under one lock and without walking the chain.
    void FreeBatch(void* head, int32_t count) noexcept;

    /// Number of chunks taken from the heap so far.
    int GetChunkCount() const noexcept;

    /// Number of freed nodes waiting in the pool (free list and batches).
    int64_t GetFreeCount() const noexcept;

private:
    /// Starts carving from a new chunk, linked before the others.
    void OpenChunk();

    /// Moves the top batch to the free list; the free list must be empty.
    void OpenBatch() noexcept;

    std::byte* m_chunks = nullptr;
    std::byte* m_carve = nullptr;
    std::byte* m_limit = nullptr;
    std::byte* m_free = nullptr;
    /// Stack of batches given back: a batch's first node holds its chain link at 0, the next
    /// batch at 8 and the batch's node count at 16.
    std::byte* m_batches = nullptr;
    mutable std::mutex m_lock;
};

/// Pool of the 24-byte nodes of heap-allocated ZeMemoryBlock objects.
class ZeBlockPool24 final : public ZeNodePool<24, 4096>
{
};

/// Node sizes of the XML pools: sizeof(ZeXMLAttribute) and sizeof(ZeXMLElement) rounded up to 8
/// (the element tree checks that its nodes fit). Only these two lines change when they change.
inline constexpr int kZeXMLAttributeNodeSize = 56;
inline constexpr int kZeXMLElementNodeSize = 136;

/// Pool of the XML attribute nodes.
class ZeXMLAttributePool final : public ZeNodePool<kZeXMLAttributeNodeSize, 1048576>
{
};

/// Pool of the XML element nodes.
class ZeXMLElementPool final : public ZeNodePool<kZeXMLElementNodeSize, 1048576>
{
};

/// The process-wide 24-byte pool behind ZeMemoryBlock's operator new: the framework globals' block
/// pool, which lives until the globals are destroyed at exit.
ZeBlockPool24& ZeGetBlockPool24() noexcept;

extern template class ZeNodePool<24, 4096>;
extern template class ZeNodePool<kZeXMLAttributeNodeSize, 1048576>;
extern template class ZeNodePool<kZeXMLElementNodeSize, 1048576>;
