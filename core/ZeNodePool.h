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
template <int NodeSize, int ChunkSize> class ZeNodePool
{
    static_assert(NodeSize >= 8 && NodeSize % 8 == 0, "a node holds the free-list link and stays 8-aligned");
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

    /// Number of chunks taken from the heap so far.
    int GetChunkCount() const noexcept;

private:
    std::byte* m_chunks = nullptr;
    std::byte* m_carve = nullptr;
    std::byte* m_limit = nullptr;
    std::byte* m_free = nullptr;
    mutable std::mutex m_lock;
};

/// Pool of the 24-byte nodes of heap-allocated ZeMemoryBlock objects.
class ZeBlockPool24 final : public ZeNodePool<24, 4096>
{
};

/// Pool of the 56-byte XML attribute nodes.
class ZeXMLAttributePool final : public ZeNodePool<56, 1048576>
{
};

/// Pool of the 144-byte XML element nodes.
class ZeXMLElementPool final : public ZeNodePool<144, 1048576>
{
};

/// The process-wide 24-byte pool behind ZeMemoryBlock's operator new: the framework globals' block
/// pool, which lives until the globals are destroyed at exit.
ZeBlockPool24& ZeGetBlockPool24() noexcept;

extern template class ZeNodePool<24, 4096>;
extern template class ZeNodePool<56, 1048576>;
extern template class ZeNodePool<144, 1048576>;
