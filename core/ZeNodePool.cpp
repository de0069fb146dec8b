// Mutex-guarded node pools.
#include "core/ZeNodePool.h"

#include <cstring>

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

template <int NodeSize, int ChunkSize> ZeNodePool<NodeSize, ChunkSize>::~ZeNodePool()
{
    while (m_chunks)
    {
        std::byte* previous = ReadLink(m_chunks);
        delete[] m_chunks;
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
        std::byte* chunk = new std::byte[ChunkSize];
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
template class ZeNodePool<104, 1048576>;
template class ZeNodePool<192, 1048576>;

static_assert(ZeBlockPool24::kFirstNodeOffset == 192 && ZeBlockPool24::kLimitOffset == 4073 &&
              ZeBlockPool24::kNodesPerChunk == 162);
static_assert(ZeXMLAttributePool::kFirstNodeOffset == 832 && ZeXMLAttributePool::kLimitOffset == 1048473 &&
              ZeXMLAttributePool::kNodesPerChunk == 10074);
static_assert(ZeXMLElementPool::kFirstNodeOffset == 1536 && ZeXMLElementPool::kLimitOffset == 1048385 &&
              ZeXMLElementPool::kNodesPerChunk == 5453);
