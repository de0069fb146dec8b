// The node memory of the XML tree: the pools, the threads' node caches and the stocks of free node
// blocks, and what a thread hands back when it ends.
#include "io/xml/ZeXMLNodeBlocks_Internal.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace ze::detail
{
thread_local constinit NodeCache t_localElements = {};
thread_local constinit NodeCache t_localAttributes = {};
thread_local constinit bool t_localClosed = false;
thread_local constinit SpareExtra t_spareExtra = {};
thread_local constinit const void* t_dyingBlockNode = nullptr;
thread_local constinit NodeBlock* t_dyingBlock = nullptr;
thread_local constinit NodeArena* t_loadArena = nullptr;

namespace
{
// The pools live as long as the process: trees owned by other statics may die during exit.
ZeXMLElementPool& ElementPool() noexcept
{
    static ZeXMLElementPool* const pool = new ZeXMLElementPool;
    return *pool;
}

ZeXMLAttributePool& AttributePool() noexcept
{
    static ZeXMLAttributePool* const pool = new ZeXMLAttributePool;
    return *pool;
}

template <class Pool> Pool& ThePool() noexcept;
template <> ZeXMLElementPool& ThePool<ZeXMLElementPool>() noexcept
{
    return ElementPool();
}
template <> ZeXMLAttributePool& ThePool<ZeXMLAttributePool>() noexcept
{
    return AttributePool();
}

/// Hands a thread's caches back to the pools when the thread ends.
struct LocalFreeListOwner
{
    bool active = false;
    ~LocalFreeListOwner();
};
thread_local LocalFreeListOwner t_localOwner;

void OpenCaches() noexcept
{
    t_localOwner.active = true; // constructs the owner, whose destructor runs at the thread's end
    t_localElements.open = true;
    t_localAttributes.open = true;
}

template <class Pool> void ReturnNodes(Pool& pool, NodeCache& cache) noexcept
{
    // Given back oldest first, so that the pool hands out this thread's most recently freed node
    // first: the rest of the carved run (chained from its end, so that it goes out in address
    // order), the kept batches, then the chain being filled.
    void* run = nullptr;
    int32_t runCount = 0;
    for (std::byte* node = cache.limit; node > cache.carve;)
    {
        node -= Pool::kNodeSize;
        *reinterpret_cast<void**>(node) = run;
        run = node;
        ++runCount;
    }
    pool.FreeBatch(run, runCount);
    for (int32_t i = 0; i < cache.kept; ++i)
        pool.FreeBatch(cache.batches[(cache.first + i) % NodeCache::kKeptBatches], NodeCache::kBatchNodes);
    pool.FreeBatch(cache.head, cache.count);
    cache = NodeCache{};
}

/// Free blocks kept for the next loads, per size class: a few per thread without a lock, the
/// others behind one lock. Small blocks are cut from runs of kRunBlocks taken from the heap at
/// once; like the pools' chunks, blocks are kept for the life of the process.
constexpr int32_t kThreadBlocks[2] = {8, 2};
constexpr int32_t kRunBlocks = 16;

struct BlockStock
{
    NodeBlock* head;
    int32_t count;
};
thread_local constinit BlockStock t_blocks[2] = {};

struct SharedBlockStock
{
    std::mutex lock;
    NodeBlock* head[2] = {};
};

SharedBlockStock& SharedBlocks() noexcept
{
    static SharedBlockStock* const stock = new SharedBlockStock;
    return *stock;
}
} // namespace

template <class Pool> [[gnu::noinline]] void* RefillAndAllocate(NodeCache& cache)
{
    Pool& pool = ThePool<Pool>();
    if (t_localClosed)
        return pool.Allocate();
    if (!cache.open)
        OpenCaches();
    if (cache.kept > 0)
    {
        --cache.kept;
        cache.head = cache.batches[(cache.first + cache.kept) % NodeCache::kKeptBatches];
        cache.count = NodeCache::kBatchNodes;
    }
    else
    {
        const typename Pool::Batch batch = pool.AllocateBatch(NodeCache::kBatchNodes);
        cache.head = batch.chain;
        cache.count = batch.count;
        if (batch.carve != nullptr)
        {
            cache.carve = batch.carve;
            cache.limit = batch.limit;
        }
    }
    if (void* node = cache.head)
    {
        cache.head = *static_cast<void**>(node);
        --cache.count;
        return node;
    }
    std::byte* node = cache.carve;
    cache.carve += Pool::kNodeSize;
    return node;
}

template <class Pool> [[gnu::noinline]] void FreeToFullCache(NodeCache& cache, void* node) noexcept
{
    Pool& pool = ThePool<Pool>();
    if (t_localClosed)
    {
        pool.Free(node);
        return;
    }
    if (!cache.open)
        OpenCaches();
    if (cache.count >= NodeCache::kBatchNodes)
    {
        if (cache.kept == NodeCache::kKeptBatches)
        {
            pool.FreeBatch(cache.batches[cache.first], NodeCache::kBatchNodes);
            cache.first = (cache.first + 1) % NodeCache::kKeptBatches;
            --cache.kept;
        }
        cache.batches[(cache.first + cache.kept) % NodeCache::kKeptBatches] = cache.head;
        ++cache.kept;
        cache.head = nullptr;
        cache.count = 0;
    }
    *static_cast<void**>(node) = cache.head;
    cache.head = node;
    ++cache.count;
}

template void* RefillAndAllocate<ZeXMLElementPool>(NodeCache& cache);
template void* RefillAndAllocate<ZeXMLAttributePool>(NodeCache& cache);
template void FreeToFullCache<ZeXMLElementPool>(NodeCache& cache, void* node) noexcept;
template void FreeToFullCache<ZeXMLAttributePool>(NodeCache& cache, void* node) noexcept;

void GiveBlockShared(NodeBlock* block) noexcept
{
    SharedBlockStock& stock = SharedBlocks();
    const std::lock_guard<std::mutex> guard(stock.lock);
    block->next = stock.head[block->sizeClass];
    stock.head[block->sizeClass] = block;
}

int32_t ThreadBlockRoom(int32_t sizeClass) noexcept
{
    if (!t_localElements.open || t_localClosed)
        return 0;
    return kThreadBlocks[sizeClass] - t_blocks[sizeClass].count;
}

void GiveBlock(NodeBlock* block) noexcept
{
    if (ThreadBlockRoom(block->sizeClass) > 0)
    {
        BlockStock& stock = t_blocks[block->sizeClass];
        block->next = stock.head;
        stock.head = block;
        ++stock.count;
        return;
    }
    GiveBlockShared(block);
}

NodeBlock* TakeBlock(int32_t sizeClass) noexcept
{
    BlockStock& local = t_blocks[sizeClass];
    if (NodeBlock* const block = local.head)
    {
        local.head = block->next;
        --local.count;
        return block;
    }
    if (!t_localClosed && !t_localElements.open)
        OpenCaches(); // from now on blocks freed on this thread are kept here
    SharedBlockStock& stock = SharedBlocks();
    {
        const std::lock_guard<std::mutex> guard(stock.lock);
        if (NodeBlock* const block = stock.head[sizeClass])
        {
            stock.head[sizeClass] = block->next;
            return block;
        }
    }
    if (sizeClass != 0)
    {
        auto* const block = static_cast<NodeBlock*>(std::aligned_alloc(kLargeBlockSize, kLargeBlockSize));
        if (block != nullptr)
            block->sizeClass = 1;
        return block;
    }
    // A new run: the first block is taken, the others wait in the shared stock, the last one cut
    // on top (the run is then used from its start).
    auto* const run = static_cast<std::byte*>(std::aligned_alloc(kSmallBlockSize, kSmallBlockSize * kRunBlocks));
    if (run == nullptr)
        return nullptr;
    for (int32_t i = kRunBlocks - 1; i >= 0; --i)
        reinterpret_cast<NodeBlock*>(run + i * kSmallBlockSize)->sizeClass = 0;
    for (int32_t i = kRunBlocks - 1; i > 0; --i)
        GiveBlockShared(reinterpret_cast<NodeBlock*>(run + i * kSmallBlockSize));
    return reinterpret_cast<NodeBlock*>(run);
}

namespace
{
void ReturnBlocks() noexcept
{
    for (BlockStock& stock : t_blocks)
    {
        while (NodeBlock* const block = stock.head)
        {
            stock.head = block->next;
            GiveBlockShared(block);
        }
        stock.count = 0;
    }
}

LocalFreeListOwner::~LocalFreeListOwner()
{
    t_localClosed = true;
    if (t_spareExtra.record != nullptr)
        t_spareExtra.free(std::exchange(t_spareExtra.record, nullptr));
    ReturnNodes(ElementPool(), t_localElements);
    ReturnNodes(AttributePool(), t_localAttributes);
    ReturnBlocks();
}
} // namespace
} // namespace ze::detail
