// The XML element tree: element and attribute nodes, whole-element operations, attributes, sub-items, buffers.
//
// [SECTION] Pools
// [SECTION] Attribute index
// [SECTION] Life, links, flags
// [SECTION] Whole-element operations
// [SECTION] Attributes
// [SECTION] Sub-items
// [SECTION] Buffers
#include "io/xml/ZeXMLElement.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/containers/ZeNodePool.h"
#include "core/containers/ZeShortCopy_Internal.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeTextPool.h"
#include "core/text/format/ZeFormatter.h"
#include "io/xml/ZeXMLAttributeNodes_Internal.h"
#include "io/xml/ZeXMLNameInterner_Internal.h"
#include "io/xml/ZeXMLNodeBlocks_Internal.h"
#include "io/xml/ZeXMLReading_Internal.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace
{
// The node memory (ZeXMLNodeBlocks_Internal.h) and the shared names (ZeXMLNameInterner.cpp) that
// the members below make, count and give back.
using ze::detail::AllocateNode;
using ze::detail::AttributeNameFor;
using ze::detail::BlockOf;
using ze::detail::BlockRelease;
using ze::detail::CountText;
using ze::detail::CountValue;
using ze::detail::FreeNode;
using ze::detail::InternName;
using ze::detail::MakeLoadRoom;
using ze::detail::MarkBlockEdited;
using ze::detail::NameDyingNode;
using ze::detail::NodeBlock;
using ze::detail::NodeKind;
using ze::detail::NodeReturn;
using ze::detail::ReleaseCounted;
using ze::detail::ReleaseFromBlock;
using ze::detail::t_loadArena;
using ze::detail::t_localAttributes;
using ze::detail::t_localClosed;
using ze::detail::t_localElements;
using ze::detail::t_spareExtra;
using ze::detail::TakeDyingBlockNode;
using ze::detail::TakeLoadBlockNode;
using ze::detail::TryLoadNode;

/// Changes whenever an attribute anywhere is renamed: an attribute index built before no longer
/// tells where the names are.
std::atomic<uint64_t> g_attributeRenames{0};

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

// [SECTION] Pools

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

// [SECTION] Attribute index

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

// [SECTION] Life, links, flags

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

// [SECTION] Whole-element operations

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

// [SECTION] Attributes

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

// [SECTION] Sub-items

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
// The element after e in a document-order walk of root's descendants (each element before its
// sub-items, those before its next sibling), or null after the last. It follows the sibling and
// parent links instead of recursing: a tree built in code may be deeper than the stack allows.
const ZeXMLElement* NextDescendant(const ZeXMLElement& e, const ZeXMLElement& root) noexcept
{
    if (const ZeXMLElement* const first = e.GetFirstSubItem())
        return first;
    const ZeXMLElement* at = &e;
    while (at->GetNext() == nullptr)
    {
        at = at->GetParent();
        if (at == &root || at == nullptr)
            return nullptr;
    }
    return at->GetNext();
}
} // namespace

bool ZeXMLElement::HasSubItemRecursive(const ZeString& name) noexcept
{
    const ZeXMLElement* e = GetFirstSubItem();
    while (e != nullptr && !e->m_name->EqualsNoCase(name))
        e = NextDescendant(*e, *this);
    m_subItemCache = const_cast<ZeXMLElement*>(e);
    return m_subItemCache != nullptr;
}

ZeXMLElement* ZeXMLElement::AddSubItem(const ZeString& name)
{
    auto* element = new ZeXMLElement(name);
    AppendSubItem(element);
    return element;
}

namespace
{
/// An empty value as every new element holds it; its first eight bytes (kind and length) are the
/// valueHead that RestoreFreshElement stores of a new element's value.
constinit const ZeVariant s_freshValue;

/// Stores again what the element constructor has just stored into node (a new sub-item of parent,
/// named name, to be linked after tail), in nine 16-byte stores instead of about eighteen of one
/// to eight bytes: the compiler drops the constructor's stores these cover. AddSubItem checks the
/// layout.
[[gnu::always_inline]] inline void RestoreFreshElement(void* node, const ZeXMLElement* tail, const ZeXMLElement* parent,
                                                       const ZeString* name, uint8_t inBlock,
                                                       int64_t valueHead) noexcept
{
    char* const bytes = static_cast<char*>(node);
    // A zero the compiler does not see as one: it would otherwise drop these stores where the
    // constructor stored zeros already, and keep the constructor's narrower ones.
    __m128i zero = _mm_setzero_si128();
    asm("" : "+x"(zero));
    const auto store = [bytes](int offset, __m128i v)
    { _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + offset), v); };
    // The links as the list sets them, the parent, the empty sub-item list, the clear flags and the
    // block mark, the name, no extra record, the empty value, the empty attribute list and the two
    // clear caches.
    store(0, _mm_cvtsi64_si128(reinterpret_cast<int64_t>(tail)));
    store(16, _mm_cvtsi64_si128(reinterpret_cast<int64_t>(parent)));
    store(32, _mm_slli_si128(_mm_cvtsi64_si128(static_cast<int64_t>(uint64_t{inBlock} << 56)), 8));
    store(48, _mm_cvtsi64_si128(reinterpret_cast<int64_t>(name)));
    store(64, _mm_cvtsi64_si128(valueHead));
    store(80, zero);
    store(96, zero);
    store(112, zero);
    store(120, zero);
}
} // namespace

ZeXMLElement* ZeXMLElement::AddSubItem(const ze::detail::SharedElementName& name)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(ZeXMLElement, m_parent) == 16 && offsetof(ZeXMLElement, m_subItems) == 24 &&
                      offsetof(ZeXMLElement, m_inBlock) == 47 && offsetof(ZeXMLElement, m_name) == 48 &&
                      offsetof(ZeXMLElement, m_extra) == 56 && offsetof(ZeXMLElement, m_value) == 64 &&
                      offsetof(ZeXMLElement, m_attributes) == 96 && offsetof(ZeXMLElement, m_subItemCache) == 128 &&
                      sizeof(ZeXMLElement) == 136,
                  "RestoreFreshElement stores the node as it is laid out here");
#pragma GCC diagnostic pop
    // The quick path calls nothing (a shared name and a node from the load's arena or the thread's
    // cache); the rest goes the general way.
    if (name.shared != nullptr) [[likely]]
    {
        uintptr_t flags;
        if (void* const memory = TryLoadNode<ZeXMLElementPool>(t_localElements, flags)) [[likely]]
        {
            // The parent and the new node are told apart (restrict), so that the compiler keeps
            // only RestoreFreshElement's stores of the node.
            const auto build = [] [[gnu::always_inline]] (ZeXMLElement* __restrict parent, void* __restrict node,
                                                          const ZeString* shared, uint8_t inBlock) noexcept
            {
                // What the stores take from memory is read first: a read between the
                // constructor's stores and these could be of the node, and keep them.
                ZeXMLElement* const tail = parent->m_subItems.GetTail();
                int64_t valueHead;
                std::memcpy(&valueHead, &s_freshValue, sizeof valueHead);
                auto* const element = ::new (node) ZeXMLElement(shared, parent, inBlock);
                RestoreFreshElement(element, tail, parent, shared, inBlock, valueHead);
                // A new element, in no list yet: linked without the checks of AppendSubItem, its
                // links stored above.
                parent->m_subItems.LinkBehind(element, tail);
                return element;
            };
            return build(this, memory, name.shared, static_cast<uint8_t>(flags));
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

// [SECTION] Buffers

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
