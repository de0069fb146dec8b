// The XML element tree: element and attribute pools, whole-element operations, attributes, sub-items, buffers.
#include "io/xml/ZeXMLElement.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/text/ZeFormatter.h"
#include "core/containers/ZeNodePool.h"
#include "core/containers/ZeRunRelease_Internal.h"
#include "core/containers/ZeShortCopy_Internal.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeTextPool.h"
#include "io/xml/ZeXMLReading_Internal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
/// Changes whenever an attribute anywhere is renamed: an attribute index built before no longer
/// tells where the names are.
std::atomic<uint64_t> g_attributeRenames{0};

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

/// The nodes one thread keeps in front of a pool, so that building and destroying trees (a load,
/// a reload, a copy) takes no lock per node. Freed nodes gather in a chain; a full chain of
/// kBatchNodes joins a ring of at most kKeptBatches, and the oldest batch of a full ring goes back
/// to the pool whole, under one lock. Allocation takes the newest freed node first (last in,
/// first out, as the pool), then fresh nodes from a run carved for this thread, then the next
/// batch or run from the pool, again under one lock. Everything kept goes back to the pool when
/// the thread ends. Plain data, usable until the thread's very end.
struct NodeCache
{
    static constexpr int32_t kBatchNodes = 256;
    static constexpr int32_t kKeptBatches = 64;

    void* head;                  ///< newest freed node; chained through the nodes' first 8 bytes
    int32_t count;               ///< nodes in the chain from head, at most kBatchNodes
    std::byte* carve;            ///< next fresh node of this thread's run
    std::byte* limit;            ///< end of the run
    void* batches[kKeptBatches]; ///< ring of full chains, oldest at first
    int32_t first;
    int32_t kept;
    bool open; ///< the thread's owner was made, so what is kept here goes back at its end
};

// t_localClosed is set once the caches were handed back, after which the thread's nodes come from
// and go straight to the pools.
thread_local constinit NodeCache t_localElements = {};
thread_local constinit NodeCache t_localAttributes = {};
thread_local constinit bool t_localClosed = false;

/// Hands a thread's caches back to the pools when the thread ends.
struct LocalFreeListOwner
{
    bool active = false;
    ~LocalFreeListOwner();
};
thread_local LocalFreeListOwner t_localOwner;

/// The extra record of a root destroyed on this thread, made new again for the next root loaded
/// here (a root gets one for its node blocks at its first load): kept while the thread's caches
/// are open, freed with them (free deletes it).
struct SpareExtra
{
    void* record;
    void (*free)(void*) noexcept;
};
thread_local constinit SpareExtra t_spareExtra = {};

void OpenCaches() noexcept
{
    t_localOwner.active = true; // constructs the owner, whose destructor runs at the thread's end
    t_localElements.open = true;
    t_localAttributes.open = true;
}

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

/// A node from the thread's cache, or null when the cache must be refilled first.
template <class Pool> inline void* TryAllocateNode(NodeCache& cache) noexcept
{
    if (void* node = cache.head)
    {
        cache.head = *static_cast<void**>(node);
        --cache.count;
        return node;
    }
    if (cache.carve < cache.limit)
    {
        std::byte* node = cache.carve;
        cache.carve += Pool::kNodeSize;
        return node;
    }
    return nullptr;
}

template <class Pool> inline void* AllocateNode(NodeCache& cache)
{
    if (void* node = TryAllocateNode<Pool>(cache))
        return node;
    return RefillAndAllocate<Pool>(cache);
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

template <class Pool> inline void FreeNode(NodeCache& cache, void* node) noexcept
{
    if (node == nullptr)
        return;
    if (cache.count < NodeCache::kBatchNodes && cache.open)
    {
        *static_cast<void**>(node) = cache.head;
        cache.head = node;
        ++cache.count;
        return;
    }
    FreeToFullCache<Pool>(cache, node);
}

/// Frees many nodes into a thread's cache as FreeNode does, one after the other, while the cache's
/// chain is held here (in registers) instead of being read and written back for every node: what
/// a whole subtree's destruction uses. Code that may free nodes itself (an attached object's
/// destructor) runs between Store and Load.
template <class Pool> class NodeReturn
{
public:
    explicit NodeReturn(NodeCache& cache) noexcept
        : m_cache(cache)
    {
        Load();
    }
    NodeReturn(const NodeReturn&) = delete;
    NodeReturn& operator=(const NodeReturn&) = delete;
    ~NodeReturn() { Store(); }

    void Put(void* node) noexcept
    {
        if (m_count < m_room)
        {
            *static_cast<void**>(node) = m_head;
            m_head = node;
            ++m_count;
            return;
        }
        // A full chain, or a cache not in use: the cache's own path moves the chain or the node on.
        Store();
        FreeToFullCache<Pool>(m_cache, node);
        Load();
    }

    /// True when count nodes more fit the chain held here.
    bool HasRoomFor(int32_t count) const noexcept { return count <= m_room - m_count; }

    /// Puts count nodes (HasRoomFor them) that are chained already through their first eight
    /// bytes, from top down to bottom, whose link is set here.
    void PutChain(void* top, void* bottom, int32_t count) noexcept
    {
        *static_cast<void**>(bottom) = m_head;
        m_head = top;
        m_count += count;
    }

    /// Writes the chain back to the cache.
    void Store() noexcept
    {
        m_cache.head = m_head;
        m_cache.count = m_count;
    }

    /// Takes the cache's chain again (after Store and code that may have freed nodes).
    void Load() noexcept
    {
        m_head = m_cache.head;
        m_count = m_cache.count;
        // A cache not opened yet (or closed at the thread's end) takes every node the slow way.
        m_room = m_cache.open ? NodeCache::kBatchNodes : 0;
    }

private:
    NodeCache& m_cache;
    void* m_head;
    int32_t m_count;
    int32_t m_room;
};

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

// ---- Node blocks ------------------------------------------------------------------------------------
//
// The nodes a reader makes while loading into a root come from blocks of 64 KB or 1 MB that the
// root holds (its arena) instead of one by one from the pools: element nodes are carved upwards
// from the block's header, attribute nodes downwards from its end, so a small tree takes one
// block. Blocks are aligned to their size, so a node finds its block from its own address.
//
// A block counts what keeps it: kBlockBias while its arena holds it, plus one for every node
// carved from it, minus one for every node destroyed. When the arena lets go (the root is cleared
// or destroyed) it takes back the bias less the nodes it carved; whoever brings the count to zero
// gives the block back. A node moved into another tree, or detached and kept, thus keeps its block
// alive wherever it goes, on any thread (the count is atomic); a tree destroyed whole brings its
// blocks to zero in a few steps, one per block, for its walk counts the nodes of a block together.
//
// A tree that nothing has changed in shape since it was loaded (its arena is clean) is taken apart
// without the walk: every node carved from its blocks is then one of its nodes, and no node of
// another kind is among them, so the blocks are read from end to end, each node's value and name
// given back, and the blocks go at once. Whatever could break that marks the tree edited (the
// root's arena, or the block of the element where it happened): nodes added, removed, moved in or
// out, an attached object.
//
// Most blocks need not even be read: while loading, a block counts the pooled-text references
// its nodes' values take, per text-pool block (the pool places texts one after another, so the
// list is short), and a node that gets anything else to give back (an owned name, a text of its
// own, a buffer, a wide text, an attribute index) touches its block (NodeBlockMark). Anything
// that may change what a node holds after the load touches the node's block as well: the
// writable value accessors, renames, index building, Clear, Assign. Elements and attributes are
// counted and touched apart. In a clean tree, the nodes of a kind that no node of a block
// touched give back their counted references in a few steps without being read; touched ones
// are read node by node (a loader that reads every attribute through the writable accessors
// touches every block's attributes, but not its elements).

/// A tree's first block is small; the ones after it are large, for a large tree is read best
/// through long runs of memory. A block is aligned to its size: a node finds its block from its
/// address and its size class (which the node's flag tells).
constexpr size_t kSmallBlockSize = ze::detail::kSmallNodeBlockBytes;
constexpr size_t kLargeBlockSize = ze::detail::kLargeNodeBlockBytes;
constexpr int32_t kBlockBias = 1 << 30;

/// References of one text-pool block that a node block's values took.
struct TextRun
{
    ze::detail::TextPoolBlock* block;
    int32_t count;
};
/// The runs a block counts per kind of node; a block whose texts lie in more pool blocks is
/// touched instead.
constexpr int32_t kTextRuns = 8;
using ze::detail::NodeKind;

/// The pooled-text references the load counted for a block's nodes of one kind, in the order the
/// texts were placed (consecutive ones of one pool block counted together).
struct TextRuns
{
    int32_t count;
    TextRun runs[kTextRuns];
};

/// The mark comes first, where the inline accessors of the header find it.
struct alignas(64) NodeBlock : ze::detail::NodeBlockMark
{
    /// The arena's blocks (the one being carved first), or the chain of kept free blocks.
    NodeBlock* next;
    std::atomic<int32_t> refs;
    /// Element and attribute nodes carved from the block: written by its arena when it stops
    /// carving there.
    int32_t elements;
    int32_t attributes;
    /// 0 small, 1 large.
    int32_t sizeClass;
    /// Set when the shape of a tree changed at one of the block's nodes (any thread may set it:
    /// a node moved away still marks its block).
    std::atomic<bool> edited;
    /// Per kind of node.
    TextRuns texts[2];

    int32_t Carved() const noexcept { return elements + attributes; }
    std::byte* Base() noexcept { return reinterpret_cast<std::byte*>(this); }
    size_t Size() const noexcept { return sizeClass != 0 ? kLargeBlockSize : kSmallBlockSize; }
};

/// Marks the block of a node edited.
inline void MarkBlockEdited(NodeBlock* block) noexcept
{
    if (!block->edited.load(std::memory_order_relaxed))
        block->edited.store(true, std::memory_order_relaxed);
}

inline NodeBlock* BlockOf(const void* node, bool large) noexcept
{
    return static_cast<NodeBlock*>(ze::detail::NodeBlockOf(node, large));
}

/// Counts one pooled-text reference that a node of the block took while loading. Calls nothing:
/// the readers' quick paths count here.
[[gnu::always_inline]] inline void CountText(NodeBlock* block, NodeKind kind, ze::detail::TextPoolBlock* text) noexcept
{
    TextRuns& texts = block->texts[static_cast<int>(kind)];
    const int32_t n = texts.count;
    if (n > 0 && texts.runs[n - 1].block == text) [[likely]]
    {
        ++texts.runs[n - 1].count;
        return;
    }
    if (n == kTextRuns) [[unlikely]]
    {
        // More pool blocks than the list holds: the block's nodes are read instead.
        block->Touch(kind);
        return;
    }
    texts.runs[n] = {text, 1};
    texts.count = n + 1;
}

/// Counts what a value just given to a node of the block holds: a pooled text's reference, or
/// a touch for anything else that must be given back.
void CountValue(NodeBlock* block, NodeKind kind, const ZeVariant& value) noexcept
{
    if (ze::detail::TextPoolBlock* const text = value.GetPoolBlock())
        CountText(block, kind, text);
    else if (value.HoldsBlock())
        block->Touch(kind);
}

/// Gives back the references a block counted for its nodes of one kind.
void ReleaseCounted(const NodeBlock* block, NodeKind kind) noexcept
{
    const TextRuns& texts = block->texts[static_cast<int>(kind)];
    for (int32_t i = 0; i < texts.count; ++i)
        ze::detail::ReleaseTextPoolBlock(texts.runs[i].block, texts.runs[i].count);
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

void GiveBlockShared(NodeBlock* block) noexcept
{
    SharedBlockStock& stock = SharedBlocks();
    const std::lock_guard<std::mutex> guard(stock.lock);
    block->next = stock.head[block->sizeClass];
    stock.head[block->sizeClass] = block;
}

/// Room left in this thread's stock of the block's class.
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

/// A block of the class for an arena, null when there is no memory for one.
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

/// Takes count nodes off a block's count; the last gives the block back.
inline void ReleaseFromBlock(NodeBlock* block, int32_t count) noexcept
{
    // Nodes that go one by one change the tree's shape.
    MarkBlockEdited(block);
    if (block->refs.fetch_sub(count, std::memory_order_acq_rel) == count)
        GiveBlock(block);
}

/// Counts the block nodes a walk destroys, block by block: nodes of one block mostly come one
/// after the other, and the block's count is changed once for each run of them.
class BlockRelease : public ze::detail::RunRelease<NodeBlock, &ReleaseFromBlock>
{
public:
    void Add(const void* node, bool large) noexcept { RunRelease::Add(BlockOf(node, large)); }
};

/// A node destroyed through its class's delete whose memory is a block's: its destructor names it
/// and its block here, and the class's operator delete, which runs right after on the same
/// thread, counts it off its block instead of giving it to the pool. Every destructor sets it (to
/// null for a pool node).
thread_local constinit const void* t_dyingBlockNode = nullptr;
thread_local constinit NodeBlock* t_dyingBlock = nullptr;

inline void NameDyingNode(const void* node, bool inBlock, bool large) noexcept
{
    t_dyingBlockNode = inBlock ? node : nullptr;
    if (inBlock)
        t_dyingBlock = BlockOf(node, large);
}

/// True when operator delete is given the node that its destructor named as a block's.
inline bool TakeDyingBlockNode(const void* node) noexcept
{
    if (node == nullptr || node != t_dyingBlockNode)
        return false;
    t_dyingBlockNode = nullptr;
    ReleaseFromBlock(t_dyingBlock, 1);
    return true;
}

} // namespace

/// The node blocks a root holds for the loads into it (see "Node blocks" above).
struct ze::detail::NodeArena
{
    static constexpr ptrdiff_t kElementSize = ZeXMLElementPool::kNodeSize;
    static constexpr ptrdiff_t kAttributeSize = ZeXMLAttributePool::kNodeSize;

    /// The blocks, the one being carved first; the next element node starts at up, the last
    /// attribute node carved at down.
    NodeBlock* blocks = nullptr;
    std::byte* up = nullptr;
    std::byte* down = nullptr;
    /// What the nodes carved now carry: an element's m_inBlock (1 small block, 2 large) and an
    /// attribute's name flags.
    uint8_t elementFlag = 0;
    uintptr_t attributeFlags = 0;
    /// Set when the shape of the root's own lists changed (nodes of blocks mark their blocks).
    bool edited = false;

    NodeArena() noexcept = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena() { Release(); }

    /// Lets go of every block: each goes once its nodes are destroyed (now, for those that are).
    void Release() noexcept
    {
        Seal();
        for (NodeBlock* block = blocks; block != nullptr;)
        {
            NodeBlock* const next = block->next; // the block may be given back right here
            ReleaseFromBlock(block, kBlockBias - block->Carved());
            block = next;
        }
        Reset();
    }

    /// True when no edit was marked since the load: every node of the blocks is in the root's
    /// tree, and the tree holds no other nodes.
    bool IsClean() noexcept
    {
        if (edited)
            return false;
        Seal();
        for (const NodeBlock* block = blocks; block != nullptr; block = block->next)
            if (block->edited.load(std::memory_order_relaxed))
                return false;
        return true;
    }

    /// Gives every block back at once, after the nodes in them were taken apart (a clean tree),
    /// newest block first. The next load takes them back in the opposite order, the blocks read
    /// last (still in the caches) first: the last few go to the thread's stock, which is taken
    /// from first, the others to the shared one before them.
    void GiveAll() noexcept
    {
        int32_t large = 0;
        for (const NodeBlock* block = blocks; block != nullptr; block = block->next)
            large += block->sizeClass;
        for (NodeBlock* block = blocks; block != nullptr;)
        {
            NodeBlock* const next = block->next;
            if (block->sizeClass != 0 && large-- > ThreadBlockRoom(1))
                GiveBlockShared(block);
            else
                GiveBlock(block);
            block = next;
        }
        Reset();
    }

    template <bool Element> bool HasRoom() const noexcept
    {
        return down - up >= (Element ? kElementSize : kAttributeSize);
    }

    /// Room for a node of that kind, in a new block when the one being carved has none left;
    /// false when no block can be had.
    template <bool Element> bool MakeRoom() noexcept { return HasRoom<Element>() || Grow(); }

    template <bool Element> void* Carve() noexcept
    {
        if constexpr (Element)
        {
            std::byte* const node = up;
            up += kElementSize;
            return node;
        }
        else
        {
            down -= kAttributeSize;
            return down;
        }
    }

private:
    [[gnu::noinline]] bool Grow() noexcept
    {
        const int32_t sizeClass = blocks == nullptr ? 0 : 1;
        NodeBlock* const block = TakeBlock(sizeClass);
        if (block == nullptr)
            return false;
        Seal();
        block->next = blocks;
        block->refs.store(kBlockBias, std::memory_order_relaxed);
        block->elements = 0;
        block->attributes = 0;
        block->edited.store(false, std::memory_order_relaxed);
        for (int32_t kind = 0; kind < 2; ++kind)
        {
            block->touched[kind].store(false, std::memory_order_relaxed);
            block->texts[kind].count = 0;
        }
        blocks = block;
        auto* const base = reinterpret_cast<std::byte*>(block);
        up = base + sizeof(NodeBlock);
        down = base + block->Size();
        elementFlag = static_cast<uint8_t>(1 + sizeClass);
        attributeFlags = ZeXMLAttribute::kInBlock | (sizeClass != 0 ? ZeXMLAttribute::kInLargeBlock : 0);
        return true;
    }

    /// The block being carved is done with: its count of nodes is final.
    void Seal() noexcept
    {
        if (blocks == nullptr)
            return;
        const std::byte* const base = blocks->Base();
        blocks->elements = static_cast<int32_t>((up - (base + sizeof(NodeBlock))) / kElementSize);
        blocks->attributes = static_cast<int32_t>((base + blocks->Size() - down) / kAttributeSize);
    }

    void Reset() noexcept
    {
        blocks = nullptr;
        up = nullptr;
        down = nullptr;
        edited = false;
    }
};

namespace
{
/// The arena of the root being loaded on this thread (LoadArenaScope), or null.
thread_local constinit ze::detail::NodeArena* t_loadArena = nullptr;

/// Memory for a node that the readers' quick paths make, without calling anything: from the
/// arena of the load in progress, with flags set to what the node carries for it (an element's
/// m_inBlock, an attribute's name flags), else from the thread's cache of the pool (flags 0); null
/// when the arena's block or the cache is used up (the slow paths make room, MakeLoadRoom, and try
/// again).
template <class Pool> [[gnu::always_inline]] inline void* TryLoadNode(NodeCache& cache, uintptr_t& flags) noexcept
{
    constexpr bool element = std::is_same_v<Pool, ZeXMLElementPool>;
    if (ze::detail::NodeArena* const arena = t_loadArena) [[likely]]
    {
        flags = element ? arena->elementFlag : arena->attributeFlags;
        return arena->HasRoom<element>() ? arena->Carve<element>() : nullptr;
    }
    flags = 0;
    return TryAllocateNode<Pool>(cache);
}

/// True when the load in progress has room for a node of that kind in its arena now, after
/// opening a block where needed; false without a load or a block.
template <bool Element> bool MakeLoadRoom() noexcept
{
    ze::detail::NodeArena* const arena = t_loadArena;
    return arena != nullptr && arena->MakeRoom<Element>();
}

/// Memory for a node of the load in progress from its arena, for the slow paths; null without a
/// load or a block. A node whose building fails there is counted off its block
/// (ReleaseFromBlock(BlockOf(node), 1)).
template <bool Element> void* TakeLoadBlockNode() noexcept
{
    return MakeLoadRoom<Element>() ? t_loadArena->Carve<Element>() : nullptr;
}

/// The process-wide table of interned element names: each distinct name is kept once, for the
/// life of the process, and elements point to it. It takes at most kMaxNames names of at most
/// kMaxLength characters, so that names made from data cannot grow it without end; elements keep
/// other names to themselves.
class NameTable
{
public:
    static constexpr int32_t kMaxNames = 16384;
    static constexpr int32_t kMaxLength = 128;

    /// The interned text equal to name, added when new; null when the table does not take it.
    const ZeString* Intern(const ZeString& name)
    {
        if (name.Length() > kMaxLength)
            return nullptr;
        const uint32_t hash = name.HashNoCase();
        const std::lock_guard<std::mutex> guard(m_lock);
        for (uint32_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1))
        {
            const ZeString* entry = m_slots[i];
            if (entry == nullptr)
            {
                if (m_count >= kMaxNames)
                    return nullptr;
                // An owned copy: the name may borrow a text that dies before the table.
                const ZeTextRef ref = name.Ref();
                entry = new ZeString(ref.narrow != nullptr ? ZeString::FromLatin1(ref.narrow, ref.length)
                                                           : ZeString::FromUTF16(ref.wide, ref.length));
                m_slots[i] = entry;
                ++m_count;
                return entry;
            }
            if (*entry == name)
                return entry;
        }
    }

private:
    /// Twice the most names: probes stay short.
    static constexpr uint32_t kSlots = 2 * kMaxNames;

    std::mutex m_lock;
    int32_t m_count = 0;
    const ZeString* m_slots[kSlots] = {};
};

const ZeString* InternName(const ZeString& name)
{
    if (name.IsEmpty())
        return nullptr;
    // Readers pass the same name objects again and again: a few recent ones are answered without
    // the table's lock.
    struct Recent
    {
        const ZeString* source;
        const ZeString* interned;
    };
    thread_local Recent recent[16] = {};
    Recent& r = recent[(reinterpret_cast<uintptr_t>(&name) >> 4) & 15];
    // The interned text itself (what the readers pass) never changes: no comparison needed.
    if (r.source == &name && (r.interned == &name || *r.interned == name))
        return r.interned;
    static NameTable* const table = new NameTable;
    const ZeString* interned = table->Intern(name);
    if (interned != nullptr)
        r = {&name, interned};
    return interned;
}

/// The attribute names of every tree, each kept once for the life of the process, so that
/// attributes point to a shared name instead of holding a copy. Bounded as the element name table
/// is; names it does not take are their attributes' own copies.
class AttributeNameTable
{
public:
    static constexpr int32_t kMaxNames = 16384;
    static constexpr int32_t kMaxLength = 128;

    /// The kept name equal to name (same characters, case included), added when new; null when
    /// the table does not take it (too long, or the table full).
    const ZeHashedString* Intern(const ZeHashedString& name)
    {
        const ZeTextRef ref = name.Text().Ref();
        if (ref.length > kMaxLength)
            return nullptr;
        const std::lock_guard<std::mutex> guard(m_lock);
        for (uint32_t i = name.Hash() & (kSlots - 1);; i = (i + 1) & (kSlots - 1))
        {
            const ZeHashedString*& entry = m_slots[i];
            if (entry == nullptr)
            {
                if (m_count >= kMaxNames)
                    return nullptr;
                entry = new ZeHashedString(KeptText(ref));
                ++m_count;
                return entry;
            }
            if (entry->Hash() == name.Hash() && ze::detail::EqualUnits(entry->Text().Ref(), ref))
                return entry;
        }
    }

private:
    /// The table's own text of a name (the name may borrow a text that dies before the table): an
    /// 8-bit text that the name borrows when every character fits one byte (what the ZBL writer
    /// stores), else a copy of the UTF-16 units.
    static ZeStringT<24> KeptText(ZeTextRef ref)
    {
        bool narrow = true;
        for (int32_t i = 0; i < ref.length && narrow; ++i)
            narrow = ref.At(i) != 0 && ref.At(i) <= 0xFF;
        if (!narrow)
            return ZeStringT<24>::FromUTF16(ref.wide, ref.length);
        char* text = new char[static_cast<size_t>(ref.length) + 1];
        for (int32_t i = 0; i < ref.length; ++i)
            text[i] = static_cast<char>(ref.At(i));
        text[ref.length] = 0;
        return ZeStringT<24>::Borrow(text);
    }

    static constexpr uint32_t kSlots = 2 * kMaxNames;

    std::mutex m_lock;
    int32_t m_count = 0;
    const ZeHashedString* m_slots[kSlots] = {};
};

/// The shared attribute name equal to name, or null when the table does not take it.
const ZeHashedString* InternAttributeName(const ZeHashedString& name)
{
    // Names are passed again and again from the same objects (a reader's per-load names, the
    // shared names of copied attributes, a caller's constant): a few recent ones are answered
    // without the table's lock.
    struct Recent
    {
        const ZeHashedString* source;
        const ZeHashedString* interned;
    };
    thread_local Recent recent[16] = {};
    Recent& r = recent[(reinterpret_cast<uintptr_t>(&name) >> 4) & 15];
    if (r.source == &name &&
        (r.interned == &name ||
         (r.interned->Hash() == name.Hash() && ze::detail::EqualUnits(r.interned->Text().Ref(), name.Text().Ref()))))
        return r.interned;
    static AttributeNameTable* const table = new AttributeNameTable;
    const ZeHashedString* interned = table->Intern(name);
    if (interned != nullptr)
        r = {&name, interned};
    return interned;
}

/// The tagged name reference of ZeXMLAttribute: the shared name, else an owned copy (bit 0 set).
uintptr_t AttributeNameFor(const ZeHashedString& name)
{
    if (const ZeHashedString* shared = InternAttributeName(name))
        return reinterpret_cast<uintptr_t>(shared);
    return reinterpret_cast<uintptr_t>(new ZeHashedString(name)) | 1;
}

// The pools' node sizes (core/containers/ZeNodePool.h) follow these classes: lower them when the classes shrink.
static_assert(sizeof(ZeXMLElement) <= ZeXMLElementPool::kNodeSize, "an element fits its pool node");
static_assert(sizeof(ZeXMLAttribute) <= ZeXMLAttributePool::kNodeSize, "an attribute fits its pool node");

// Writes into a caller's block of fixed size; GetBuffer never asks for more than the block holds.
class BlockWriter final : public ZeStream
{
public:
    BlockWriter(void* block, int64_t size) noexcept
        : m_block(static_cast<uint8_t*>(block))
        , m_size(size)
    {
    }
    void Write(const void* data, int64_t count) override
    {
        const int64_t n = std::min(count, m_size - m_written);
        if (n > 0)
            std::memcpy(m_block + m_written, data, static_cast<size_t>(n));
        m_written += std::max<int64_t>(n, 0);
    }
    int64_t GetPosition() override { return m_written; }

private:
    uint8_t* m_block;
    int64_t m_size;
    int64_t m_written = 0;
};

template <size_t L> [[noreturn]] void ThrowMissing(const char (&format)[L], const ZeString& name)
{
    ZeFormatter message{ZeString(format)};
    message.AddString(name);
    throw ZeException(ZeString(), message, ZeErrorCode::General);
}
} // namespace

namespace
{
template <class Name> ze::detail::SharedName<Name> KeepShared(Name&& name, const Name* shared)
{
    ze::detail::SharedName<Name> kept;
    kept.shared = shared;
    if (shared == nullptr)
        kept.own = std::move(name);
    return kept;
}
} // namespace

ze::detail::SharedAttributeName ze::detail::ShareAttributeName(ZeHashedString name)
{
    const ZeHashedString* shared = InternAttributeName(name);
    return KeepShared(std::move(name), shared);
}

ze::detail::SharedElementName ze::detail::ShareElementName(ZeString name)
{
    const ZeString* shared = InternName(name);
    return KeepShared(std::move(name), shared);
}

// ---- Pools ----------------------------------------------------------------------------------------

namespace
{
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

ZeXMLAttribute::ZeXMLAttribute(const ZeHashedString& name, const ZeVariant& value)
    : m_name(AttributeNameFor(name))
    , m_value(value)
{
}

ZeXMLAttribute::ZeXMLAttribute(const ZeHashedString& name, ZeVariant&& value)
    : m_name(AttributeNameFor(name))
    , m_value(std::move(value))
{
}

ZeXMLAttribute::~ZeXMLAttribute()
{
    ReleaseName();
    NameDyingNode(this, (m_name & kInBlock) != 0, (m_name & kInLargeBlock) != 0);
}

void ZeXMLAttribute::ReleaseName() noexcept
{
    if ((m_name & kOwnedName) != 0)
        delete reinterpret_cast<const ZeHashedString*>(m_name & ~kNameFlags);
    // Where the node lives stays known.
    m_name &= kInBlock | kInLargeBlock;
}

ZeXMLAttribute* ZeXMLAttribute::CloneNode(const ZeXMLAttribute& other)
{
    // A shared name is shared again; an owned one is copied.
    if ((other.m_name & kOwnedName) == 0)
        return new ZeXMLAttribute(other.m_name & ~(kInBlock | kInLargeBlock), other.m_value);
    return new ZeXMLAttribute(other.GetName(), other.m_value);
}

ZeXMLAttribute* ZeXMLAttribute::NewNode(const ze::detail::SharedAttributeName& name, ZeVariant&& value)
{
    if (name.shared != nullptr)
    {
        uintptr_t flags;
        void* memory = TryLoadNode<ZeXMLAttributePool>(t_localAttributes, flags);
        if (memory == nullptr && MakeLoadRoom<false>())
            memory = TryLoadNode<ZeXMLAttributePool>(t_localAttributes, flags);
        if (memory != nullptr)
        {
            auto* const node =
                ::new (memory) ZeXMLAttribute(reinterpret_cast<uintptr_t>(name.shared) | flags, std::move(value));
            if (node->m_value.HoldsBlock())
                node->CountLoadedValue();
            return node;
        }
        return new ZeXMLAttribute(reinterpret_cast<uintptr_t>(name.shared), std::move(value));
    }
    return new ZeXMLAttribute(name.own, std::move(value));
}

ZeXMLAttribute* ZeXMLAttribute::NewNode(const ze::detail::SharedAttributeName& name)
{
    // The quick path calls nothing (a shared name and a node from the load's arena or the thread's
    // cache).
    if (name.shared != nullptr) [[likely]]
    {
        uintptr_t flags;
        if (void* const memory = TryLoadNode<ZeXMLAttributePool>(t_localAttributes, flags)) [[likely]]
            return ::new (memory)
                ZeXMLAttribute(reinterpret_cast<uintptr_t>(name.shared) | flags, []() noexcept { return ZeVariant(); });
    }
    return NewEmptyNodeSlow(name);
}

[[gnu::noinline]] ZeXMLAttribute* ZeXMLAttribute::NewEmptyNodeSlow(const ze::detail::SharedAttributeName& name)
{
    if (name.shared != nullptr && MakeLoadRoom<false>())
        return NewNode(name);
    if (name.shared != nullptr)
        return new ZeXMLAttribute(reinterpret_cast<uintptr_t>(name.shared), ZeVariant());
    return new ZeXMLAttribute(name.own, ZeVariant());
}

template <ZeXMLAttribute::TextRoom room>
[[gnu::always_inline]] inline ZeXMLAttribute* ZeXMLAttribute::TryNewTextNode(const ZeHashedString* shared,
                                                                             const char* latin1, int32_t length,
                                                                             ZeTextPool& texts) noexcept
{
    // Calls nothing, so that the callers' quick paths save no registers: a text kept inline or
    // copied in two moves into the pool's current block, and a node from the load's arena or the
    // thread's cache.
    // Anything else is left to the general way, before anything was taken.
    constexpr int32_t kTwoMoves = 32; // the most bytes CopyShortBytes moves
    constexpr int32_t kFourMoves = 2 * kTwoMoves;
    const bool inlineText = static_cast<uint32_t>(length) <= static_cast<uint32_t>(ZeVariant::kInlineLatin1);
    if (latin1 == nullptr || (!inlineText && (length > kFourMoves || !texts.Fits(length)))) [[unlikely]]
        return nullptr;
    uintptr_t flags;
    void* const memory = TryLoadNode<ZeXMLAttributePool>(t_localAttributes, flags);
    if (memory == nullptr) [[unlikely]]
        return nullptr;
    const uintptr_t name = reinterpret_cast<uintptr_t>(shared) | flags;
    if (inlineText)
        return ::new (memory) ZeXMLAttribute(name,
                                             [&]() noexcept
                                             {
                                                 return room == TextRoom::Padded
                                                            ? ZeVariant::FromShortLatin1InRoom(latin1, length)
                                                            : ZeVariant::FromShortLatin1(latin1, length);
                                             });
    ze::detail::TextPoolBlock* block;
    char* const out = texts.PlaceFitting(length, block);
    if ((flags & kInBlock) != 0)
        CountText(BlockOf(memory, (flags & kInLargeBlock) != 0), NodeKind::Attribute, block);
    if (length > kTwoMoves)
    {
        // The first and the last 32 bytes, overlapping in the middle.
        std::memcpy(out, latin1, kTwoMoves);
        std::memcpy(out + length - kTwoMoves, latin1 + length - kTwoMoves, kTwoMoves);
    }
    else
        ze::detail::CopyShortBytes(out, latin1, static_cast<size_t>(length));
    out[length] = 0;
    return ::new (memory) ZeXMLAttribute(name, [&]() noexcept { return ZeVariant::FromPlaced(out, length, block); });
}

ZeXMLAttribute* ZeXMLAttribute::NewNode(const ze::detail::SharedAttributeName& name, const char* latin1, int32_t length,
                                        ZeTextPool& texts)
{
    if (name.shared != nullptr) [[likely]]
    {
        if (ZeXMLAttribute* const node = TryNewTextNode(name.shared, latin1, length, texts)) [[likely]]
            return node;
    }
    return NewTextNodeSlow(name, latin1, length, texts);
}

ZeXMLAttribute* ZeXMLAttribute::NewNodeInRoom(const ze::detail::SharedAttributeName& name, const char* latin1,
                                              int32_t length, ZeTextPool& texts)
{
    if (name.shared != nullptr) [[likely]]
    {
        if (ZeXMLAttribute* const node = TryNewTextNode<TextRoom::Padded>(name.shared, latin1, length, texts))
            [[likely]]
            return node;
    }
    return NewTextNodeSlow(name, latin1, length, texts);
}

[[gnu::noinline]] ZeXMLAttribute* ZeXMLAttribute::NewTextNodeSlow(const ze::detail::SharedAttributeName& name,
                                                                  const char* latin1, int32_t length, ZeTextPool& texts)
{
    // The load's arena has no room left: a new block, and the quick way again.
    if (name.shared != nullptr && MakeLoadRoom<false>())
        if (ZeXMLAttribute* const node = TryNewTextNode(name.shared, latin1, length, texts))
            return node;
    // A text that fails to be made gives the node back (the new expression's own cleanup).
    if (name.shared != nullptr)
    {
        const auto shared = reinterpret_cast<uintptr_t>(name.shared);
        if (void* const memory = TakeLoadBlockNode<false>())
        {
            try
            {
                auto* const node =
                    ::new (memory) ZeXMLAttribute(shared | t_loadArena->attributeFlags, latin1, length, texts);
                node->CountLoadedValue();
                return node;
            }
            catch (...)
            {
                ReleaseFromBlock(t_loadArena->blocks, 1); // the block being carved
                throw;
            }
        }
        return new ZeXMLAttribute(shared, latin1, length, texts);
    }
    return new ZeXMLAttribute(AttributeNameFor(name.own), latin1, length, texts);
}

void ZeXMLAttribute::CountLoadedValue() noexcept
{
    if ((m_name & kInBlock) != 0)
        CountValue(BlockOf(this, (m_name & kInLargeBlock) != 0), NodeKind::Attribute, m_value);
}

void ZeXMLAttribute::SetName(const ZeString& name)
{
    NoteChange();
    g_attributeRenames.fetch_add(1, std::memory_order_relaxed);
    // Made before the old name goes: name may be the old name's own text.
    const uintptr_t renamed = AttributeNameFor(ZeHashedString(name));
    ReleaseName();
    m_name |= renamed;
}

void* ZeXMLAttribute::operator new(std::size_t size)
{
    ZE_ASSERT(size <= ZeXMLAttributePool::kNodeSize && "attribute nodes come from the attribute pool");
    (void)size;
    // A pool node made while a root is loaded may join its tree, which then holds more than its
    // blocks.
    if (ze::detail::NodeArena* const arena = t_loadArena) [[unlikely]]
        arena->edited = true;
    return AllocateNode<ZeXMLAttributePool>(t_localAttributes);
}

void ZeXMLAttribute::operator delete(void* node) noexcept
{
    if (TakeDyingBlockNode(node))
        return;
    FreeNode<ZeXMLAttributePool>(t_localAttributes, node);
}

void* ZeXMLElement::operator new(std::size_t size)
{
    ZE_ASSERT(size <= ZeXMLElementPool::kNodeSize && "elements come from the element pool");
    (void)size;
    if (ze::detail::NodeArena* const arena = t_loadArena) [[unlikely]]
        arena->edited = true;
    return AllocateNode<ZeXMLElementPool>(t_localElements);
}

void ZeXMLElement::operator delete(void* node) noexcept
{
    if (TakeDyingBlockNode(node))
        return;
    FreeNode<ZeXMLElementPool>(t_localElements, node);
}

// ---- Attribute index ------------------------------------------------------------------------------

namespace
{
/// Elements with fewer attributes are searched by walking the list.
constexpr int32_t kIndexedAttributes = 24;
/// Lookups that walk a longer list before it gets its index.
constexpr uint8_t kWalksBeforeIndex = 3;

/// True when the two texts have the same units. Names are mostly 8-bit on one side (the shared
/// names of the readers) and 8-bit or UTF-16 on the other (a caller's key): each pairing is
/// compared in its own loop, without testing the widths for every unit.
inline bool SameUnits(ZeTextRef a, ZeTextRef b) noexcept
{
    if (a.length != b.length)
        return false;
    if (a.length == 0)
        return true;
    const auto n = static_cast<size_t>(a.length);
    if (a.narrow != nullptr && b.narrow != nullptr)
        return std::memcmp(a.narrow, b.narrow, n) == 0;
    if (a.narrow == nullptr && b.narrow == nullptr)
        return std::memcmp(a.wide, b.wide, n * sizeof(char16_t)) == 0;
    const char* const narrow = a.narrow != nullptr ? a.narrow : b.narrow;
    const char16_t* const wide = a.narrow != nullptr ? b.wide : a.wide;
    for (size_t i = 0; i < n; ++i)
        if (static_cast<char16_t>(static_cast<unsigned char>(narrow[i])) != wide[i])
            return false;
    return true;
}

/// True when the attribute is named by the key: equal hashes, then the same object or the same
/// units (the usual case, cheap), else the case-insensitive comparison.
[[gnu::always_inline]] inline bool NameMatches(const ZeHashedString& key, const ZeXMLAttribute& attribute) noexcept
{
    const ZeHashedString& name = attribute.GetName();
    if (name.Hash() != key.Hash())
        return false;
    return &name == &key || SameUnits(name.Text().Ref(), key.Text().Ref()) || key.Matches(name.Hash(), name.Text());
}
} // namespace

struct ZeXMLElement::Extra
{
    ZeObject* attached = nullptr;
    bool attachedOwned = false;
    /// The node blocks of the loads into this element (a root).
    ze::detail::NodeArena arena;

    /// One slot of the index: the name's hash (so that most probes read no node) and the node.
    struct Slot
    {
        uint32_t hash;
        ZeXMLAttribute* attribute;
    };
    /// Open addressing by hash, at most half full; nodes of one hash lie along the probe in list
    /// order, so the first one found is the first of the list. Null when there is no index.
    std::unique_ptr<Slot[]> slots;
    uint32_t mask = 0;
    /// How many nodes are indexed (the first ones of the list), the last of them, and
    /// g_attributeRenames when they were. Nodes after the last were appended since and are added
    /// on the next lookup.
    int32_t indexed = 0;
    const ZeXMLAttribute* last = nullptr;
    uint64_t renames = 0;

    void Insert(ZeXMLAttribute* attribute) noexcept
    {
        const uint32_t hash = attribute->GetName().Hash();
        uint32_t i = Start(hash);
        while (slots[i].attribute != nullptr)
            i = (i + 1) & mask;
        slots[i] = {hash, attribute};
        ++indexed;
        last = attribute;
    }

    uint32_t Start(uint32_t hash) const noexcept
    {
        // The names' hash mixed again: similar names give nearby hashes in the low bits.
        return static_cast<uint32_t>((hash * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    }
};

ze::detail::LoadArenaScope::LoadArenaScope(ZeXMLElement& root, int64_t storedBytes) noexcept
    : m_previous(t_loadArena)
{
    NodeArena* arena = nullptr;
    if (root.m_parent == nullptr && storedBytes < kLeastBlockBytes &&
        (root.m_extra == nullptr || root.m_extra->arena.blocks == nullptr))
    {
        // A small tree takes pool nodes (a root with blocks keeps adding to them, its tree
        // holding only nodes of its blocks while it is clean).
    }
    else if (root.m_parent == nullptr)
    {
        if (root.m_extra == nullptr)
        {
            root.NoteChange(); // a root that lives in a block (detached) holds its arena
            root.m_extra = t_spareExtra.record != nullptr
                               ? static_cast<ZeXMLElement::Extra*>(std::exchange(t_spareExtra.record, nullptr))
                               : new (std::nothrow) ZeXMLElement::Extra;
        }
        if (root.m_extra != nullptr)
            arena = &root.m_extra->arena;
    }
    else
    {
        // Pool nodes are added to the tree the element is in.
        root.MarkEdited();
    }
    t_loadArena = arena;
}

ze::detail::LoadArenaScope::~LoadArenaScope()
{
    t_loadArena = m_previous;
}

// ---- Life, links, flags ---------------------------------------------------------------------------

namespace
{
/// Deletes the attributes of a list from the tail: the pool hands freed nodes out last in, first
/// out, so the next element built gets them back in list order. Nothing is unlinked one by one.
void DeleteAttributesFromTail(ZeXMLAttributeList& attributes) noexcept
{
    ZeXMLAttribute* a = attributes.GetTail();
    attributes.Forget();
    while (a != nullptr)
    {
        ZeXMLAttribute* const previous = a->GetPrev();
        delete a;
        a = previous;
    }
}
} // namespace

const ZeString ZeXMLElement::s_emptyName;

ZeXMLElement::ZeXMLElement(const ZeString& name)
{
    SetName(name);
}

ZeXMLElement::~ZeXMLElement()
{
    TearDownLoaded();
    if (Extra* const extra = m_extra)
    {
        if (extra->attached != nullptr)
            AttachObject(nullptr, false);
        extra->~Extra();
        if (t_spareExtra.record == nullptr && t_localElements.open && !t_localClosed)
        {
            // What delete and new would give, the memory kept.
            t_spareExtra.record = ::new (extra) Extra;
            t_spareExtra.free = [](void* record) noexcept { delete static_cast<Extra*>(record); };
        }
        else
            ::operator delete(extra);
    }
    DestroySubItems();
    DeleteAttributesFromTail(m_attributes);
    ReleaseName();
    NameDyingNode(this, m_inBlock != 0, m_inBlock == 2);
}

void ZeXMLElement::ReleaseName() noexcept
{
    if (m_nameOwned)
        delete m_name;
    m_name = &s_emptyName;
    m_nameOwned = false;
}

void ZeXMLElement::SetName(const ZeString& name)
{
    if (&name == m_name)
        return;
    NoteChange();
    const ZeString* interned = InternName(name);
    if (interned == nullptr && !name.IsEmpty())
    {
        // Copied before the old name goes: name may be the old name itself.
        const ZeString* owned = new ZeString(name);
        ReleaseName();
        m_name = owned;
        m_nameOwned = true;
        return;
    }
    ReleaseName();
    if (interned != nullptr)
        m_name = interned;
}

void ZeXMLElement::SetName(const ze::detail::SharedElementName& name)
{
    if (name.shared == nullptr)
    {
        SetName(name.own);
        return;
    }
    // The interned text itself, which is what SetName would find for it.
    if (name.shared == m_name)
        return;
    NoteChange();
    ReleaseName();
    m_name = name.shared;
}

void ZeXMLElement::CopyNameFrom(const ZeXMLElement& other)
{
    NoteChange();
    if (other.m_nameOwned)
        SetName(*other.m_name);
    else
    {
        ReleaseName();
        m_name = other.m_name;
    }
}

void ZeXMLElement::DestroySubItems() noexcept
{
    // The subtree is taken apart without recursion, so that a tree of any depth built in code is
    // destroyed without running out of stack, and in reverse document order (the last leaf
    // first, every element after its sub-items). The pools hand freed nodes out last in, first
    // out: a tree read next gets its nodes back in document order, in the order they lie in
    // memory, instead of scattered over the pool. Every node of the subtree dies, so none is
    // unlinked: each list is forgotten whole, and an element is destroyed once the walk climbs
    // back to it from its first sub-item.
    //
    // An element of the subtree is destroyed here part by part instead of through its destructor,
    // whose work for a root (its own sub-items, the lists' destructors) is already done: its owned
    // attached object, its attributes, its value and its owned name go, and the nodes join the
    // thread's caches in one chain each.
    ZeXMLElement* e = m_subItems.GetTail();
    if (e == nullptr)
        return;
    m_subItems.Forget();
    NodeReturn<ZeXMLElementPool> elements(t_localElements);
    NodeReturn<ZeXMLAttributePool> attributes(t_localAttributes);
    // A loaded tree's long texts nearly all lie in one pool block: their references are given
    // back together instead of one atomic step each. So are the nodes that live in node blocks,
    // which join no cache: their blocks' counts go down a run of nodes at a time.
    ZeTextPoolRelease texts;
    BlockRelease blocks;
    while (e != nullptr)
    {
        while (ZeXMLElement* last = e->m_subItems.GetTail())
        {
            e->m_subItems.Forget();
            e = last;
        }
        for (;;)
        {
            // Every element below this one is a sub-item: its parent is set.
            ZeXMLElement* const owner = e->m_parent;
            ZeXMLElement* const previous = e->GetPrev();
            if (Extra* const extra = e->m_extra) [[unlikely]]
            {
                // The object's destructor may destroy trees of its own: the caches are left whole
                // for it. As AttachObject does, the element lets go of the object first.
                e->m_extra = nullptr;
                if (extra->attached != nullptr && extra->attachedOwned)
                {
                    elements.Store();
                    attributes.Store();
                    delete extra->attached;
                    elements.Load();
                    attributes.Load();
                }
                delete extra;
            }
            // Values and names are given back without the nodes' destructors, which would only
            // clear what dies with the node anyway.
            const auto release = [&texts](ZeXMLAttribute* a) noexcept
            {
                if (ze::detail::TextPoolBlock* const block = a->m_value.Abandon())
                    texts.Add(block);
                if ((a->m_name & ZeXMLAttribute::kOwnedName) != 0) [[unlikely]]
                    a->ReleaseName();
            };
            // Nodes of blocks are counted off them here; pool nodes join the cache below. Some
            // nodes of a block and some of the pool share a list only after edits.
            uintptr_t anyInBlock = 0;
            uintptr_t allInBlock = ZeXMLAttribute::kInBlock;
            for (ZeXMLAttribute* a = e->m_attributes.GetHead(); a != nullptr; a = a->GetNext())
            {
                const uintptr_t name = a->m_name;
                anyInBlock |= name;
                allInBlock &= name;
                release(a);
                if ((name & ZeXMLAttribute::kInBlock) != 0) [[likely]]
                    blocks.Add(a, (name & ZeXMLAttribute::kInLargeBlock) != 0);
            }
            if ((allInBlock & ZeXMLAttribute::kInBlock) != 0) [[likely]]
            {
                // Every node (or none) lives in a block: nothing is left for the cache.
            }
            else if (ZeXMLAttribute* const first = e->m_attributes.GetHead();
                     (anyInBlock & ZeXMLAttribute::kInBlock) == 0 && attributes.HasRoomFor(e->m_attributes.GetCount()))
            {
                // A node's first eight bytes are its link to the one before it: from the last, the
                // list is already a chain of the cache's kind, and goes in whole. The next element
                // built gets the nodes back from its last attribute to its first.
                attributes.PutChain(e->m_attributes.GetTail(), first, e->m_attributes.GetCount());
            }
            else
                for (ZeXMLAttribute* a = e->m_attributes.GetTail(); a != nullptr;)
                {
                    ZeXMLAttribute* const before = a->GetPrev();
                    if ((a->m_name & ZeXMLAttribute::kInBlock) == 0)
                        attributes.Put(a);
                    a = before;
                }
            if (ze::detail::TextPoolBlock* const block = e->m_value.Abandon())
                texts.Add(block);
            if (e->m_nameOwned)
                delete e->m_name;
            if (e->m_inBlock != 0)
                blocks.Add(e, e->m_inBlock == 2);
            else
                elements.Put(e);
            if (previous != nullptr)
            {
                e = previous;
                break;
            }
            if (owner == this)
                return;
            // The owner's sub-items are all gone: the owner is next.
            e = owner;
        }
    }
}

void ZeXMLElement::CountLoadedValue() noexcept
{
    if (m_inBlock != 0)
        CountValue(BlockOf(this, m_inBlock == 2), NodeKind::Element, m_value);
}

void ZeXMLElement::MarkEdited() noexcept
{
    // An element of the pool that is not a root is in no arena's tree, or in one marked already
    // when the element joined it.
    if (m_inBlock != 0)
        MarkBlockEdited(BlockOf(this, m_inBlock == 2));
    else if (m_extra != nullptr)
        m_extra->arena.edited = true;
}

bool ZeXMLElement::TearDownLoaded() noexcept
{
    if (m_parent != nullptr || m_extra == nullptr || m_extra->arena.blocks == nullptr || !m_extra->arena.IsClean())
        return false;
    // Every node of the blocks is one of this tree's, and every node below this root is in them:
    // each one's value and name are given back where it lies, the nodes themselves go with their
    // blocks. No element holds an attached object (attaching one marks the tree). The nodes of a
    // kind that no node of a block touched hold just the pooled-text references the block
    // counted for them: those are given back without reading a node.
    using ze::detail::NodeArena;
    ZeTextPoolRelease texts;
    for (NodeBlock* block = m_extra->arena.blocks; block != nullptr; block = block->next)
    {
        if (!block->touched[static_cast<int>(NodeKind::Element)].load(std::memory_order_relaxed))
            ReleaseCounted(block, NodeKind::Element);
        else
        {
            // From the middle of the block outwards, where the next load starts again: what was
            // read last is in the caches when it is written next.
            std::byte* node = block->Base() + sizeof(NodeBlock) + block->elements * NodeArena::kElementSize;
            for (int32_t i = 0; i < block->elements; ++i)
            {
                node -= NodeArena::kElementSize;
                auto* const e = reinterpret_cast<ZeXMLElement*>(node);
                delete e->m_extra; // an attribute index
                if (ze::detail::TextPoolBlock* const text = e->m_value.Abandon())
                    texts.Add(text);
                if (e->m_nameOwned)
                    delete e->m_name;
            }
        }
        if (!block->touched[static_cast<int>(NodeKind::Attribute)].load(std::memory_order_relaxed))
            ReleaseCounted(block, NodeKind::Attribute);
        else
        {
            std::byte* node = block->Base() + block->Size() - block->attributes * NodeArena::kAttributeSize;
            for (int32_t i = 0; i < block->attributes; ++i, node += NodeArena::kAttributeSize)
            {
                auto* const a = reinterpret_cast<ZeXMLAttribute*>(node);
                if (ze::detail::TextPoolBlock* const text = a->m_value.Abandon())
                    texts.Add(text);
                if ((a->m_name & ZeXMLAttribute::kOwnedName) != 0) [[unlikely]]
                    a->ReleaseName();
            }
        }
    }
    m_subItems.Forget();
    m_attributes.Forget();
    m_attributeCache = nullptr;
    m_subItemCache = nullptr;
    m_extra->arena.GiveAll();
    return true;
}

uint8_t ZeXMLElement::GetRootFlag() const noexcept
{
    const ZeXMLElement* root = this;
    while (root->m_parent != nullptr)
        root = root->m_parent;
    return (root->m_flags & kRootFlag) != 0 ? 255 : 0;
}

ZeObject* ZeXMLElement::GetAttachedObject() const noexcept
{
    return m_extra != nullptr ? m_extra->attached : nullptr;
}

void ZeXMLElement::AttachObject(ZeObject* object, bool owned)
{
    // The objects are deleted by the walk that takes a tree apart, in its order.
    if (object != nullptr)
        MarkEdited();
    if (m_extra == nullptr)
    {
        if (object == nullptr)
            return;
        m_extra = new Extra;
    }
    ZeObject* old = m_extra->attached;
    const bool oldOwned = m_extra->attachedOwned;
    m_extra->attached = object;
    m_extra->attachedOwned = object != nullptr && owned;
    if (old != nullptr && oldOwned && old != object)
        delete old;
}

void ZeXMLElement::DropAttributeIndex() noexcept
{
    m_attributeWalks = 0;
    if (m_extra != nullptr && m_extra->slots != nullptr)
    {
        m_extra->slots.reset();
        m_extra->indexed = 0;
        m_extra->last = nullptr;
    }
}

bool ZeXMLElement::FindIndexed(const ZeHashedString& name, ZeXMLAttribute*& found) const noexcept
{
    const int32_t count = m_attributes.GetCount();
    const uint64_t renames = g_attributeRenames.load(std::memory_order_relaxed);
    Extra* extra = m_extra;
    // At most half full, so that probes stay short; built a quarter full, with room for the list
    // to double.
    if (extra == nullptr || extra->slots == nullptr || extra->renames != renames || extra->indexed > count ||
        2 * static_cast<int64_t>(count) > static_cast<int64_t>(extra->mask) + 1)
    {
        uint32_t slots = 64;
        while (slots < 4u * static_cast<uint32_t>(count))
            slots *= 2;
        Extra::Slot* table = new (std::nothrow) Extra::Slot[slots]();
        if (table == nullptr)
            return false;
        if (extra == nullptr)
        {
            extra = new (std::nothrow) Extra;
            if (extra == nullptr)
            {
                delete[] table;
                return false;
            }
            NoteChange(); // the element now holds an index
            m_extra = extra;
        }
        extra->slots.reset(table);
        extra->mask = slots - 1;
        extra->indexed = 0;
        extra->last = nullptr;
        extra->renames = renames;
    }
    if (extra->indexed != count)
    {
        // Appended since: the nodes after the last indexed one (removals drop the index).
        ZeXMLAttribute* a = extra->last != nullptr ? extra->last->GetNext() : m_attributes.GetHead();
        for (; a != nullptr; a = a->GetNext())
            extra->Insert(a);
    }
    const uint32_t hash = name.Hash();
    for (uint32_t i = extra->Start(hash);; i = (i + 1) & extra->mask)
    {
        const Extra::Slot& slot = extra->slots[i];
        if (slot.attribute == nullptr)
        {
            found = nullptr;
            return true;
        }
        if (slot.hash == hash && NameMatches(name, *slot.attribute))
        {
            found = slot.attribute;
            return true;
        }
    }
}

void ZeXMLElement::ResetCachesFor(const ZeXMLElement* removed) noexcept
{
    if (m_subItemCache == removed)
        m_subItemCache = nullptr;
}

void ZeXMLElement::ResetCachesFor(const ZeXMLAttribute* removed) noexcept
{
    if (m_attributeCache == removed)
        m_attributeCache = nullptr;
    // The node leaves the list: the index would keep it.
    DropAttributeIndex();
}

// ---- Whole-element operations ---------------------------------------------------------------------

void ZeXMLElement::Clear() noexcept
{
    NoteChange();
    m_value.Clear();
    if (m_subItems.GetHead() == nullptr && m_attributes.GetHead() == nullptr && m_extra == nullptr)
    {
        // Nothing to take apart (a new root, before its first load).
        m_attributeWalks = 0;
    }
    else
    {
        TearDownLoaded();
        DeleteAttributesFromTail(m_attributes);
        DropAttributeIndex();
        DestroySubItems();
        // The blocks of the loads into this element go once nothing of them is left.
        if (m_extra != nullptr)
            m_extra->arena.Release();
    }
    m_attributeCache = nullptr;
    m_subItemCache = nullptr;
    m_flags &= static_cast<uint8_t>(~kTreeFlagMask);
}

ZeXMLElement* ZeXMLElement::CopyShallow() const
{
    auto* copy = new ZeXMLElement();
    try
    {
        copy->CopyNameFrom(*this);
        copy->m_value = m_value;
        for (const ZeXMLAttribute& a : m_attributes)
            copy->m_attributes.PushBack(ZeXMLAttribute::CloneNode(a));
    }
    catch (...)
    {
        delete copy;
        throw;
    }
    return copy;
}

void ZeXMLElement::CopySubItems(ZeXMLElement& target, const ZeXMLElement& source)
{
    // A pre-order walk along the links instead of recursion (trees built in code may be deeper
    // than the stack allows): to is the copy of from's parent, and both climb together.
    const ZeXMLElement* from = source.m_subItems.GetHead();
    ZeXMLElement* to = &target;
    while (from != nullptr)
    {
        ZeXMLElement* copy = from->CopyShallow();
        to->AppendSubItem(copy);
        if (!from->m_subItems.IsEmpty())
        {
            to = copy;
            from = from->m_subItems.GetHead();
            continue;
        }
        while (from != nullptr && from->GetNext() == nullptr)
        {
            from = from->m_parent;
            if (from == &source)
                from = nullptr;
            else
                to = to->m_parent;
        }
        if (from != nullptr)
            from = from->GetNext();
    }
}

ZeXMLElement& ZeXMLElement::Assign(const ZeXMLElement& source)
{
#if ZE_ENABLE_ASSERTS
    for (const ZeXMLElement* e = &source; e != nullptr; e = e->m_parent)
        ZE_ASSERT(e != this && "ZeXMLElement::Assign: the source is this element or one of its descendants");
#endif
    Clear(); // notes the change of value and name
    MarkEdited();
    CopyNameFrom(source);
    m_value = source.m_value;
    for (const ZeXMLAttribute& a : source.m_attributes)
        m_attributes.PushBack(ZeXMLAttribute::CloneNode(a));
    CopySubItems(*this, source);
    return *this;
}

void ZeXMLElement::Merge(const ZeXMLElement& source)
{
    ZE_ASSERT(&source != this && "ZeXMLElement::Merge: the source is this element");
    for (const ZeXMLAttribute& a : source.m_attributes)
        SetAttribute(a.GetName(), a.GetValue());
    CopySubItems(*this, source);
}

int32_t ZeXMLElement::CompareShallow(const ZeXMLElement& other) const noexcept
{
    if (m_attributes.GetCount() != other.m_attributes.GetCount() ||
        m_subItems.GetCount() != other.m_subItems.GetCount())
        return 1;
    if (const int32_t c = m_name->CompareNoCase(0, *other.m_name, 0, 2147483647))
        return c;
    if (const int32_t c = m_value.Compare(other.m_value))
        return c;
    // Attributes in the same order of names, the common case, are compared pair by pair; so is a
    // name that an element repeats.
    const ZeXMLAttribute* x = m_attributes.GetHead();
    const ZeXMLAttribute* y = other.m_attributes.GetHead();
    while (x != nullptr && x->GetName().Matches(y->GetName().Hash(), y->GetName().Text()))
    {
        x = x->GetNext();
        y = y->GetNext();
    }
    if (x == nullptr)
    {
        for (x = m_attributes.GetHead(), y = other.m_attributes.GetHead(); x != nullptr;
             x = x->GetNext(), y = y->GetNext())
            if (const int32_t c = x->GetValue().Compare(y->GetValue()))
                return c;
        return 0;
    }
    // Otherwise by name, the n-th attribute of a name in the other element with the n-th of that
    // name here.
    for (const ZeXMLAttribute* a = other.m_attributes.GetHead(); a != nullptr; a = a->GetNext())
    {
        const ZeHashedString& name = a->GetName();
        int32_t occurrence = 0;
        for (const ZeXMLAttribute* b = other.m_attributes.GetHead(); b != a; b = b->GetNext())
            occurrence += name.Matches(b->GetName().Hash(), b->GetName().Text()) ? 1 : 0;
        const ZeXMLAttribute* mine = m_attributes.GetHead();
        for (;; mine = mine->GetNext())
        {
            if (mine == nullptr)
                return 1;
            if (name.Matches(mine->GetName().Hash(), mine->GetName().Text()) && occurrence-- == 0)
                break;
        }
        if (const int32_t c = mine->GetValue().Compare(a->GetValue()))
            return c;
    }
    return 0;
}

int32_t ZeXMLElement::Compare(const ZeXMLElement& other) const noexcept
{
    // Pre-order over both trees in step along the links, without recursion (trees built in code
    // may be deeper than the stack allows); the first difference in that order is the answer.
    // Equal sub-item counts keep the two walks on the same shape.
    const ZeXMLElement* mine = this;
    const ZeXMLElement* theirs = &other;
    for (;;)
    {
        if (const int32_t c = mine->CompareShallow(*theirs))
            return c;
        if (!mine->m_subItems.IsEmpty())
        {
            mine = mine->m_subItems.GetHead();
            theirs = theirs->m_subItems.GetHead();
            continue;
        }
        while (mine != this && mine->GetNext() == nullptr)
        {
            mine = mine->m_parent;
            theirs = theirs->m_parent;
        }
        if (mine == this)
            return 0;
        mine = mine->GetNext();
        theirs = theirs->GetNext();
    }
}

// ---- Attributes -----------------------------------------------------------------------------------

inline ZeXMLAttribute* ZeXMLElement::WalkAttributes(const ZeHashedString& name) const noexcept
{
    for (ZeXMLAttribute* a = m_attributes.GetHead(); a != nullptr; a = a->GetNext())
        if (NameMatches(name, *a))
            return a;
    return nullptr;
}

ZeXMLAttribute* ZeXMLElement::FindAttribute(const ZeHashedString& name) const noexcept
{
    if (m_attributes.GetCount() >= kIndexedAttributes)
    {
        // The index is built once a few walks have cost about what building it costs.
        if ((m_extra != nullptr && m_extra->slots != nullptr) || m_attributeWalks >= kWalksBeforeIndex)
        {
            if (ZeXMLAttribute * found; FindIndexed(name, found))
                return found;
        }
        else
            ++m_attributeWalks;
    }
    return WalkAttributes(name);
}

void ZeXMLElement::SetAttribute(const ZeHashedString& name, const ZeVariant& value)
{
    if (ZeXMLAttribute* a = FindAttribute(name))
    {
        a->GetValue() = value;
        return;
    }
    // The name's hash is recomputed from its text.
    m_attributes.PushBack(new ZeXMLAttribute(ZeHashedString(name.Text()), value));
    MarkEdited();
}

bool ZeXMLElement::HasAttribute(const ZeHashedString& name) noexcept
{
    // Stores read their attributes mostly in the order they wrote them: the one after the last
    // found is tried first, so that reading a wide element in order costs one look each instead of
    // a walk from the head (the names of one element are unique as SetAttribute keeps them).
    // An element of many attributes has its index instead, which also finds the first of a
    // repeated name.
    if (m_attributeCache != nullptr && m_attributes.GetCount() < kIndexedAttributes)
        if (ZeXMLAttribute* next = m_attributeCache->GetNext(); next != nullptr && NameMatches(name, *next))
        {
            m_attributeCache = next;
            return true;
        }
    m_attributeCache = FindAttribute(name);
    return m_attributeCache != nullptr;
}

ZeVariant& ZeXMLElement::GetAttribute()
{
    if (m_attributeCache == nullptr)
        throw ZeException(ZeString(),
                          "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.",
                          ZeErrorCode::General);
    return m_attributeCache->GetValue();
}

ZeVariant& ZeXMLElement::GetRequiredAttribute(const ZeHashedString& name)
{
    ZeXMLAttribute* a = FindAttribute(name);
    if (a == nullptr)
        ThrowMissing("Could not find required attribute ({0}).", ZeString(name.Text()));
    return a->GetValue();
}

ZeString ZeXMLElement::GetAttributeString(const ZeHashedString& name, const ZeString& defaultText) const
{
    const ZeXMLAttribute* a = FindAttribute(name);
    return a != nullptr ? a->GetValue().ToString() : defaultText;
}

void ZeXMLElement::RemoveAttribute(const ZeHashedString& name) noexcept
{
    if (ZeXMLAttribute* a = FindAttribute(name))
    {
        ResetCachesFor(a);
        m_attributes.Remove(a, false);
    }
}

void ZeXMLElement::AppendAttribute(ZeXMLAttribute* attribute) noexcept
{
    // A node from elsewhere: this tree holds it now, and the tree it came from lost it.
    MarkEdited();
    if ((attribute->m_name & ZeXMLAttribute::kInBlock) != 0)
        MarkBlockEdited(BlockOf(attribute, (attribute->m_name & ZeXMLAttribute::kInLargeBlock) != 0));
    m_attributes.PushBack(attribute);
}

ZeXMLAttribute* ZeXMLElement::TakeFirstAttribute() noexcept
{
    ZeXMLAttribute* const a = m_attributes.GetHead();
    if (a != nullptr)
    {
        MarkEdited();
        ResetCachesFor(a);
        m_attributes.Remove(a, true);
    }
    return a;
}

void ZeXMLElement::AddTextAttribute(const ze::detail::SharedAttributeName& name, const char* latin1, int32_t length,
                                    ZeTextPool& texts)
{
    // One call per attribute for the reader: the node is taken, built and linked here.
    if (name.shared != nullptr) [[likely]]
    {
        if (ZeXMLAttribute* const node = ZeXMLAttribute::TryNewTextNode(name.shared, latin1, length, texts)) [[likely]]
        {
            // A new node, in no list yet: linked without PushBack's check.
            m_attributes.PushBackFresh(node);
            return;
        }
    }
    AddTextAttributeSlow(name, latin1, length, texts);
}

[[gnu::noinline]] void ZeXMLElement::AddTextAttributeSlow(const ze::detail::SharedAttributeName& name,
                                                          const char* latin1, int32_t length, ZeTextPool& texts)
{
    m_attributes.PushBackFresh(ZeXMLAttribute::NewTextNodeSlow(name, latin1, length, texts));
}

// ---- Sub-items ------------------------------------------------------------------------------------

ZeXMLElement* ZeXMLElement::FindSubItem(const ZeString& name) const noexcept
{
    for (ZeXMLElement* e = m_subItems.GetHead(); e != nullptr; e = e->GetNext())
        if (e->m_name->EqualsNoCase(name))
            return e;
    return nullptr;
}

bool ZeXMLElement::HasSubItem(const ZeString& name) noexcept
{
    m_subItemCache = FindSubItem(name);
    return m_subItemCache != nullptr;
}

ZeXMLElement* ZeXMLElement::GetSubItem()
{
    if (m_subItemCache == nullptr)
        throw ZeException(ZeString(),
                          "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.",
                          ZeErrorCode::General);
    return m_subItemCache;
}

namespace
{
const ZeXMLElement* FindRecursive(const ZeXMLElement& element, const ZeString& name) noexcept
{
    for (const ZeXMLElement* e = element.GetFirstSubItem(); e != nullptr; e = e->GetNext())
    {
        if (e->GetName().EqualsNoCase(name))
            return e;
        if (const ZeXMLElement* found = FindRecursive(*e, name))
            return found;
    }
    return nullptr;
}
} // namespace

bool ZeXMLElement::HasSubItemRecursive(const ZeString& name) noexcept
{
    m_subItemCache = const_cast<ZeXMLElement*>(FindRecursive(*this, name));
    return m_subItemCache != nullptr;
}

ZeXMLElement* ZeXMLElement::AddSubItem(const ZeString& name)
{
    auto* element = new ZeXMLElement(name);
    AppendSubItem(element);
    return element;
}

ZeXMLElement* ZeXMLElement::AddSubItem(const ze::detail::SharedElementName& name)
{
    // The quick path calls nothing (a shared name and a node from the load's arena or the thread's
    // cache); the rest goes the general way.
    if (name.shared != nullptr) [[likely]]
    {
        uintptr_t flags;
        if (void* const memory = TryLoadNode<ZeXMLElementPool>(t_localElements, flags)) [[likely]]
        {
            auto* const element = ::new (memory) ZeXMLElement(name.shared, this, static_cast<uint8_t>(flags));
            // A new element, in no list yet: linked without the checks of AppendSubItem.
            m_subItems.PushBackFresh(element);
            return element;
        }
    }
    return AddSubItemSlow(name);
}

[[gnu::noinline]] ZeXMLElement* ZeXMLElement::AddSubItemSlow(const ze::detail::SharedElementName& name)
{
    // The load's arena has no room left: a new block, and the quick way again.
    if (name.shared != nullptr && MakeLoadRoom<true>())
        return AddSubItem(name);
    std::unique_ptr<ZeXMLElement> element;
    if (void* const memory = TakeLoadBlockNode<true>())
        element.reset(::new (memory) ZeXMLElement(&s_emptyName, nullptr, t_loadArena->elementFlag));
    else
    {
        element.reset(new ZeXMLElement);
        MarkEdited(); // a pool node joins the tree
    }
    if (name.shared != nullptr)
        element->m_name = name.shared;
    else
        element->SetName(name.own);
    // A new element is in no list yet: it is linked without the checks of AppendSubItem.
    element->m_parent = this;
    m_subItems.PushBackFresh(element.get());
    return element.release();
}

void ZeXMLElement::AppendSubItem(ZeXMLElement* element) noexcept
{
    ZE_ASSERT(element != nullptr && element->m_parent == nullptr &&
              "ZeXMLElement::AppendSubItem: element has a parent");
    // This tree holds the element now, and the tree it came from (or its own arena) lost it.
    MarkEdited();
    element->MarkEdited();
    element->m_parent = this;
    m_subItems.PushBack(element);
}

void ZeXMLElement::RemoveSubItem(ZeXMLElement* element) noexcept
{
    ZE_ASSERT(element != nullptr && element->m_parent == this && "ZeXMLElement::RemoveSubItem: not a sub-item here");
    ResetCachesFor(element);
    m_subItems.Remove(element, false);
}

ZeXMLElement* ZeXMLElement::DetachSubItem(ZeXMLElement* element) noexcept
{
    ZE_ASSERT(element != nullptr && element->m_parent == this && "ZeXMLElement::DetachSubItem: not a sub-item here");
    MarkEdited();
    ResetCachesFor(element);
    m_subItems.Remove(element, true);
    element->m_parent = nullptr;
    return element;
}

void ZeXMLElement::MoveSubItem(int32_t from, int32_t to) noexcept
{
    m_subItems.Move(from, to);
}

ZeXMLElement* ZeXMLElement::FindOrAddSubItem(const ZeString& name)
{
    if (ZeXMLElement* e = FindSubItem(name))
        return e;
    return AddSubItem(name);
}

ZeXMLElement* ZeXMLElement::GetRequiredSubItem(const ZeString& name) const
{
    ZeXMLElement* e = FindSubItem(name);
    if (e == nullptr)
        ThrowMissing("Could not find required subitem ({0}).", name);
    return e;
}

ZeXMLElement* ZeXMLElement::FindSubItemByAttribute(const ZeString& name, const ZeString& attribute,
                                                   const ZeVariant& value)
{
    const ZeHashedString key(attribute);
    for (ZeXMLElement* e = m_subItems.GetHead(); e != nullptr; e = e->GetNext())
        if (e->m_name->EqualsNoCase(name) && e->HasAttribute(key) && e->GetAttribute().Compare(value) == 0)
            return e;
    return nullptr;
}

ZeXMLElement* ZeXMLElement::FindOrAddSubItemByAttribute(const ZeString& name, const ZeString& attribute,
                                                        const ZeVariant& value)
{
    if (ZeXMLElement* e = FindSubItemByAttribute(name, attribute, value))
        return e;
    ZeXMLElement* e = AddSubItem(name);
    e->SetAttribute(ZeHashedString(attribute), value);
    return e;
}

ZeXMLElement* ZeXMLElement::FindSubItemByValue(const ZeString& name, const ZeString& text) const noexcept
{
    const ZeVariant key(text);
    for (ZeXMLElement* e = m_subItems.GetHead(); e != nullptr; e = e->GetNext())
        if (e->m_name->EqualsNoCase(name) && e->m_value.Compare(key) == 0)
            return e;
    return nullptr;
}

ZeXMLElement* ZeXMLElement::FindOrAddSubItemByValue(const ZeString& name, const ZeString& text)
{
    if (ZeXMLElement* e = FindSubItemByValue(name, text))
        return e;
    ZeXMLElement* e = AddSubItem(name);
    e->m_value = ZeVariant(text);
    return e;
}

void ZeXMLElement::RemoveSubItems(const ZeString& name) noexcept
{
    for (ZeXMLElement* e = m_subItems.GetHead(); e != nullptr;)
    {
        ZeXMLElement* const next = e->GetNext();
        if (e->m_name->EqualsNoCase(name))
            RemoveSubItem(e);
        e = next;
    }
}

void ZeXMLElement::RemoveAllSubItems() noexcept
{
    DestroySubItems();
    m_subItemCache = nullptr;
}

int32_t ZeXMLElement::CountSubItems(const ZeString& name) const noexcept
{
    int32_t count = 0;
    for (const ZeXMLElement& e : m_subItems)
        count += e.m_name->EqualsNoCase(name) ? 1 : 0;
    return count;
}

void ZeXMLElement::GetSubItems(const ZeString& name, ZeArray<ZeXMLElement*>& items) const
{
    for (ZeXMLElement* e = m_subItems.GetHead(); e != nullptr; e = e->GetNext())
        if (e->m_name->EqualsNoCase(name))
            items.Add(e);
}

void ZeXMLElement::EmptySubItemNames(const ZeString& name) noexcept
{
    for (ZeXMLElement& e : m_subItems)
        if (e.m_name->EqualsNoCase(name))
            e.SetName(ZeString());
}

// ---- Buffers --------------------------------------------------------------------------------------

void ZeXMLElement::SetBuffer(const void* data, int64_t length, bool compress)
{
    NoteChange();
    if (length <= 0)
    {
        m_value.Clear();
        return;
    }
    m_value.SetBuffer(data, length, compress);
}

void ZeXMLElement::SetBufferFromStream(ZeStream& stream, bool compress)
{
    stream.Seek(0, ZeSeekOrigin::Begin);
    std::vector<uint8_t> bytes;
    uint8_t piece[65536];
    for (;;)
    {
        const int64_t n = stream.Read(piece, sizeof piece);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), piece, piece + n);
    }
    SetBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), compress);
}

void ZeXMLElement::GetBufferToStream(ZeStream& stream, bool compressed) const
{
    if (m_value.IsEmpty())
        return;
    m_value.GetBufferToStream(stream, compressed, true, INT64_MAX);
    try
    {
        stream.Seek(0, ZeSeekOrigin::Begin);
    }
    catch (const ZeException&)
    {
        // A stream that cannot seek back still holds the bytes.
    }
}

int64_t ZeXMLElement::GetBuffer(void* block, int64_t length, bool compressed, int32_t mode) const
{
    if (length < 0)
        length = 0;
    auto* const bytes = static_cast<uint8_t*>(block);
    if (m_value.IsEmpty())
    {
        if (mode != 0 && length > 0)
            std::memset(bytes, 0, static_cast<size_t>(length));
        return 0;
    }
    int64_t n = 0;
    try
    {
        BlockWriter writer(block, length);
        n = m_value.GetBufferToStream(writer, compressed, true, length);
    }
    catch (const ZeException&)
    {
        if (mode == 0)
            throw;
        if (length > 0)
            std::memset(bytes, 0, static_cast<size_t>(length));
        return 0;
    }
    if (n < length)
    {
        if (mode == 0)
            throw ZeException(ZeString(), "Value doesn't have correct format.", ZeErrorCode::General);
        if (mode != 1)
            std::memset(bytes + n, 0, static_cast<size_t>(length - n));
    }
    return n;
}
