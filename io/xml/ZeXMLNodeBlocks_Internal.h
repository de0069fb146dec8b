// The node memory of the XML tree: the threads' node caches in front of the pools, the node blocks
// that loads carve nodes from, and the arena of a root being loaded.
#pragma once

#include "core/containers/ZeNodePool.h"
#include "core/containers/ZeRunRelease_Internal.h"
#include "core/text/ZeTextPool.h"
#include "io/xml/ZeXMLElement.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace ze::detail
{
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

// The thread-local state below is defined in ZeXMLNodeBlocks.cpp and reached by the inline paths of
// every file that makes or frees nodes. The libraries link into executables only, whose thread
// data lie at offsets the linker fixes: the local-exec model reaches them in one instruction, as a
// definition in the same file would, where the default takes a second one for the offset.
//
// t_localClosed is set once the caches were handed back, after which the thread's nodes come from
// and go straight to the pools.
[[gnu::tls_model("local-exec")]] extern thread_local constinit NodeCache t_localElements;
[[gnu::tls_model("local-exec")]] extern thread_local constinit NodeCache t_localAttributes;
[[gnu::tls_model("local-exec")]] extern thread_local constinit bool t_localClosed;

/// The extra record of a root destroyed on this thread, made new again for the next root loaded
/// here (a root gets one for its node blocks at its first load): kept while the thread's caches
/// are open, freed with them (free deletes it).
struct SpareExtra
{
    void* record;
    void (*free)(void*) noexcept;
};
[[gnu::tls_model("local-exec")]] extern thread_local constinit SpareExtra t_spareExtra;

/// Refills the cache from the pool and takes a node from it (the pool's own node once the thread's
/// caches were handed back).
template <class Pool> [[gnu::noinline]] void* RefillAndAllocate(NodeCache& cache);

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

/// Frees a node into a cache whose chain is full or not opened yet (to the pool once the thread's
/// caches were handed back).
template <class Pool> [[gnu::noinline]] void FreeToFullCache(NodeCache& cache, void* node) noexcept;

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

/// Counts count pooled-text references of one pool block that nodes of the block took while
/// loading. Calls nothing: the readers' quick paths count here.
[[gnu::always_inline]] inline void CountTexts(NodeBlock* block, NodeKind kind, ze::detail::TextPoolBlock* text,
                                              int32_t count) noexcept
{
    TextRuns& texts = block->texts[static_cast<int>(kind)];
    const int32_t n = texts.count;
    if (n > 0 && texts.runs[n - 1].block == text) [[likely]]
    {
        texts.runs[n - 1].count += count;
        return;
    }
    if (n == kTextRuns) [[unlikely]]
    {
        // More pool blocks than the list holds: the block's nodes are read instead.
        block->Touch(kind);
        return;
    }
    texts.runs[n] = {text, count};
    texts.count = n + 1;
}

/// Counts one pooled-text reference that a node of the block took while loading.
[[gnu::always_inline]] inline void CountText(NodeBlock* block, NodeKind kind, ze::detail::TextPoolBlock* text) noexcept
{
    CountTexts(block, kind, text, 1);
}

/// Counts what a value just given to a node of the block holds: a pooled text's reference, or
/// a touch for anything else that must be given back.
inline void CountValue(NodeBlock* block, NodeKind kind, const ZeVariant& value) noexcept
{
    if (ze::detail::TextPoolBlock* const text = value.GetPoolBlock())
        CountText(block, kind, text);
    else if (value.HoldsBlock())
        block->Touch(kind);
}

/// Gives back the references a block counted for its nodes of one kind.
inline void ReleaseCounted(const NodeBlock* block, NodeKind kind) noexcept
{
    const TextRuns& texts = block->texts[static_cast<int>(kind)];
    for (int32_t i = 0; i < texts.count; ++i)
        ze::detail::ReleaseTextPoolBlock(texts.runs[i].block, texts.runs[i].count);
}

/// The free blocks kept for the next loads (ZeXMLNodeBlocks.cpp).
void GiveBlockShared(NodeBlock* block) noexcept;
/// Room left in this thread's stock of the block's class.
int32_t ThreadBlockRoom(int32_t sizeClass) noexcept;
void GiveBlock(NodeBlock* block) noexcept;
/// A block of the class for an arena, null when there is no memory for one.
NodeBlock* TakeBlock(int32_t sizeClass) noexcept;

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
[[gnu::tls_model("local-exec")]] extern thread_local constinit const void* t_dyingBlockNode;
[[gnu::tls_model("local-exec")]] extern thread_local constinit NodeBlock* t_dyingBlock;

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

/// The node blocks a root holds for the loads into it (see "Node blocks" above).
struct NodeArena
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
    /// The pooled-text references that attribute nodes carved from the block being carved took
    /// through CountAttributeText and that are not yet in the block's runs: the readers' quick
    /// paths count here, beside the carving they have just done, without finding the block and
    /// its last run for every value. Seal puts them into the block.
    TextRun attributeTexts = {nullptr, 0};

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

    /// Counts one pooled-text reference that the attribute node carved last took.
    [[gnu::always_inline]] void CountAttributeText(ze::detail::TextPoolBlock* text) noexcept
    {
        if (attributeTexts.block == text) [[likely]]
        {
            ++attributeTexts.count;
            return;
        }
        FlushAttributeTexts();
        attributeTexts = {text, 1};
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

    /// Puts the references counted in attributeTexts into the block being carved.
    void FlushAttributeTexts() noexcept
    {
        if (attributeTexts.count != 0)
            CountTexts(blocks, NodeKind::Attribute, attributeTexts.block, attributeTexts.count);
        attributeTexts = {nullptr, 0};
    }

    /// The block being carved is done with: its count of nodes is final, and so are the
    /// references counted for it.
    void Seal() noexcept
    {
        if (blocks == nullptr)
            return;
        FlushAttributeTexts();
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
        attributeTexts = {nullptr, 0};
    }
};

/// The arena of the root being loaded on this thread (LoadArenaScope), or null.
[[gnu::tls_model("local-exec")]] extern thread_local constinit NodeArena* t_loadArena;

/// Memory for a node that the readers' quick paths make, without calling anything: from the
/// arena of the load in progress, with flags set to what the node carries for it (an element's
/// m_inBlock, an attribute's name flags), else from the thread's cache of the pool (flags 0); null
/// when the arena's block or the cache is used up (the slow paths make room, MakeLoadRoom, and try
/// again).
template <class Pool> [[gnu::always_inline]] inline void* TryLoadNode(NodeCache& cache, uintptr_t& flags) noexcept
{
    constexpr bool element = std::is_same_v<Pool, ZeXMLElementPool>;
    if (NodeArena* const arena = t_loadArena) [[likely]]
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
    NodeArena* const arena = t_loadArena;
    return arena != nullptr && arena->MakeRoom<Element>();
}

/// Memory for a node of the load in progress from its arena, for the slow paths; null without a
/// load or a block. A node whose building fails there is counted off its block
/// (ReleaseFromBlock(BlockOf(node), 1)).
template <bool Element> void* TakeLoadBlockNode() noexcept
{
    return MakeLoadRoom<Element>() ? t_loadArena->Carve<Element>() : nullptr;
}
} // namespace ze::detail
