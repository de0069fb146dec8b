// Mutex-guarded node pools.
#include "core/ZeNodePool.h"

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
    if (m_free)
    {
        std::byte* node = m_free;
        m_free = ReadLink(node);
        return node;
    }
    if (m_carve >= m_limit)
    {
        std::byte* chunk = NewChunk(ChunkSize);
        WriteLink(chunk, m_chunks);
        m_chunks = chunk;
        m_carve = chunk + kFirstNodeOffset;
        m_limit = chunk + kLimitOffset;
    }
    std::byte* node = m_carve;
    m_carve += NodeSize;
    return node;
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

template class ZeNodePool<24, 4096>;
template class ZeNodePool<56, 1048576>;
template class ZeNodePool<144, 1048576>;

static_assert(ZeBlockPool24::kFirstNodeOffset == 192 && ZeBlockPool24::kLimitOffset == 4073 &&
              ZeBlockPool24::kNodesPerChunk == 162);
static_assert(ZeXMLAttributePool::kFirstNodeOffset == 448 && ZeXMLAttributePool::kLimitOffset == 1048521 &&
              ZeXMLAttributePool::kNodesPerChunk == 18716);
static_assert(ZeXMLElementPool::kFirstNodeOffset == 1152 && ZeXMLElementPool::kLimitOffset == 1048433 &&
              ZeXMLElementPool::kNodesPerChunk == 7273);
