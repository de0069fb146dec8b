// Mutex-guarded node pools.
#include "core/containers/ZeNodePool.h"

#include "platform/ZePages.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace
{
std::byte* ReadLink(const std::byte* at) noexcept
{
    std::byte* link;
    std::memcpy(&link, at, sizeof link);
    return link;
}

void WriteLink(std::byte* at, std::byte* link) noexcept
{
    std::memcpy(at, &link, sizeof link);
}
} // namespace

namespace
{
/// Chunks of a megabyte or more come from slabs of two megabytes, aligned to their size and
/// offered to the system for large pages: filling a large tree's nodes then takes one page fault
/// per slab instead of one per page. Freed chunks are kept for the next pool that needs one
/// (pools keep their memory for the life of the process anyway).
class ChunkSource
{
public:
    static constexpr size_t kSlabSize = size_t(2) << 20;

    static bool Serves(size_t size) noexcept { return size >= (size_t(1) << 20) && kSlabSize % size == 0; }

    std::byte* Take(size_t size)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::byte*>& spare = m_spare[size];
        if (spare.empty())
        {
            spare.reserve(spare.size() + kSlabSize / size);
            void* slab = std::aligned_alloc(kSlabSize, kSlabSize);
            if (slab == nullptr)
                throw std::bad_alloc();
            ZePages::AdviseLargePages(slab, kSlabSize);
            // Handed out from the slab's start, so that the first chunk's nodes come first.
            for (size_t offset = kSlabSize; offset > 0; offset -= size)
                spare.push_back(static_cast<std::byte*>(slab) + offset - size);
        }
        std::byte* chunk = spare.back();
        spare.pop_back();
        return chunk;
    }

    void Give(std::byte* chunk, size_t size)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_spare[size].push_back(chunk);
    }

private:
    std::mutex m_lock;
    std::map<size_t, std::vector<std::byte*>> m_spare;
};

ChunkSource& Chunks()
{
    // Lives as long as the process: pools owned by statics may give chunks back during exit.
    static ChunkSource* const source = new ChunkSource;
    return *source;
}

std::byte* NewChunk(size_t size)
{
    return ChunkSource::Serves(size) ? Chunks().Take(size) : new std::byte[size];
}

void DeleteChunk(std::byte* chunk, size_t size) noexcept
{
    if (ChunkSource::Serves(size))
    {
        try
        {
            Chunks().Give(chunk, size);
        }
        catch (...)
        {
            // No room to keep it: the chunk is left to the process.
        }
    }
    else
        delete[] chunk;
}
} // namespace

template <int NodeSize, int ChunkSize> ZeNodePool<NodeSize, ChunkSize>::~ZeNodePool()
{
    while (m_chunks)
    {
        std::byte* previous = ReadLink(m_chunks);
        DeleteChunk(m_chunks, ChunkSize);
        m_chunks = previous;
    }
}

template <int NodeSize, int ChunkSize> void* ZeNodePool<NodeSize, ChunkSize>::Allocate()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!m_free && m_batches)
        OpenBatch();
    if (m_free)
    {
        std::byte* node = m_free;
        m_free = ReadLink(node);
        return node;
    }
    if (m_carve >= m_limit)
        OpenChunk();
    std::byte* node = m_carve;
    m_carve += NodeSize;
    return node;
}

template <int NodeSize, int ChunkSize> void ZeNodePool<NodeSize, ChunkSize>::OpenChunk()
{
    std::byte* chunk = NewChunk(ChunkSize);
    WriteLink(chunk, m_chunks);
    m_chunks = chunk;
    m_carve = chunk + kFirstNodeOffset;
    m_limit = chunk + kLimitOffset;
}

template <int NodeSize, int ChunkSize> void ZeNodePool<NodeSize, ChunkSize>::OpenBatch() noexcept
{
    std::byte* batch = m_batches;
    m_batches = ReadLink(batch + 8);
    m_free = batch;
}

template <int NodeSize, int ChunkSize>
typename ZeNodePool<NodeSize, ChunkSize>::Batch ZeNodePool<NodeSize, ChunkSize>::AllocateBatch(int32_t count)
{
    Batch batch;
    if (count < 1)
        count = 1;
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_batches)
    {
        // A batch given back whole goes out whole when it is no larger than asked; the newest
        // batch first, before nodes freed one by one.
        int32_t size;
        std::memcpy(&size, m_batches + 16, sizeof size);
        if (size <= count)
        {
            batch.chain = m_batches;
            batch.count = size;
            m_batches = ReadLink(m_batches + 8);
            return batch;
        }
        if (!m_free)
            OpenBatch();
    }
    if (m_free)
    {
        // Nodes freed one by one: the list is walked to cut count nodes off its head.
        std::byte* last = m_free;
        int32_t taken = 1;
        for (std::byte* next = ReadLink(last); next && taken < count; next = ReadLink(last))
        {
            last = next;
            ++taken;
        }
        batch.chain = m_free;
        batch.count = taken;
        m_free = ReadLink(last);
        WriteLink(last, nullptr);
        return batch;
    }
    if (m_carve >= m_limit)
        OpenChunk();
    const int64_t left = (m_limit - m_carve + NodeSize - 1) / NodeSize;
    const int64_t run = left < count ? left : count;
    batch.carve = m_carve;
    m_carve += run * NodeSize;
    batch.limit = m_carve;
    return batch;
}

template <int NodeSize, int ChunkSize>
void ZeNodePool<NodeSize, ChunkSize>::FreeBatch(void* head, int32_t count) noexcept
{
    if (!head || count < 1)
        return;
    auto* bytes = static_cast<std::byte*>(head);
    const std::lock_guard<std::mutex> guard(m_lock);
    WriteLink(bytes + 8, m_batches);
    std::memcpy(bytes + 16, &count, sizeof count);
    m_batches = bytes;
}

template <int NodeSize, int ChunkSize> void ZeNodePool<NodeSize, ChunkSize>::Free(void* node) noexcept
{
    if (!node)
        return;
    const std::lock_guard<std::mutex> guard(m_lock);
    auto* bytes = static_cast<std::byte*>(node);
    WriteLink(bytes, m_free);
    m_free = bytes;
}

template <int NodeSize, int ChunkSize> int ZeNodePool<NodeSize, ChunkSize>::GetChunkCount() const noexcept
{
    const std::lock_guard<std::mutex> guard(m_lock);
    int count = 0;
    for (const std::byte* chunk = m_chunks; chunk; chunk = ReadLink(chunk))
        ++count;
    return count;
}

template <int NodeSize, int ChunkSize> int64_t ZeNodePool<NodeSize, ChunkSize>::GetFreeCount() const noexcept
{
    const std::lock_guard<std::mutex> guard(m_lock);
    int64_t count = 0;
    for (const std::byte* node = m_free; node; node = ReadLink(node))
        ++count;
    for (const std::byte* batch = m_batches; batch; batch = ReadLink(batch + 8))
    {
        int32_t size;
        std::memcpy(&size, batch + 16, sizeof size);
        count += size;
    }
    return count;
}

template class ZeNodePool<24, 4096>;
template class ZeNodePool<kZeXMLAttributeNodeSize, 1048576>;
template class ZeNodePool<kZeXMLElementNodeSize, 1048576>;

static_assert(ZeBlockPool24::kFirstNodeOffset == 192 && ZeBlockPool24::kLimitOffset == 4073 &&
              ZeBlockPool24::kNodesPerChunk == 162);
// The first node lies 8 node sizes in, and the last one ends inside the chunk.
template <class Pool> constexpr bool LaidOutAsChunks()
{
    constexpr int n = Pool::kNodeSize;
    return Pool::kFirstNodeOffset == 8 * n && Pool::kLimitOffset == Pool::kChunkSize - n + 1 &&
           Pool::kFirstNodeOffset + Pool::kNodesPerChunk * n <= Pool::kChunkSize &&
           Pool::kFirstNodeOffset + (Pool::kNodesPerChunk + 1) * n > Pool::kChunkSize;
}
static_assert(LaidOutAsChunks<ZeXMLAttributePool>() && LaidOutAsChunks<ZeXMLElementPool>());
