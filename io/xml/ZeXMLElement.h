// ZeXMLElement: the element tree of settings, styles and presets, its attributes, walkers and store context.
#pragma once

#include "core/ZeAssert.h"
#include "core/ZeColor.h"
#include "core/ZeObject.h"
#include "core/ZeRect.h"
#include "core/ZeVariant.h"
#include "core/containers/ZeArray.h"
#include "core/containers/ZeList.h"
#include "core/text/ZeHashedString.h"
#include "core/text/ZeString.h"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>

class ZeMemoryBlock;
class ZeStream;
class ZeSearchFilter;
class ZeTextStream;
class ZeWriteBuffer;
class ZeXMLEntities;
class ZeXMLElement;

namespace ze::detail
{
template <class Name> struct SharedName;
class LoadArenaScope;
struct NodeArena;

/// The nodes a reader makes while loading into a root lie in node blocks of these sizes, each
/// aligned to its size (ZeXMLNodeBlocks_Internal.h), which open with this mark.
inline constexpr uintptr_t kSmallNodeBlockBytes = 65536;
inline constexpr uintptr_t kLargeNodeBlockBytes = 1048576;
/// The two kinds of node a block holds, each marked apart.
enum class NodeKind : uint8_t
{
    Element,
    Attribute,
};
struct NodeBlockMark
{
    /// Per kind, set when a node of the block may hold a text, name or index other than those
    /// its load counted in the block: taking the tree apart then reads the block's nodes of
    /// that kind instead of giving back what was counted. Any thread may set it (a node moved
    /// away still marks).
    std::atomic<bool> touched[2];

    void Touch(NodeKind kind) noexcept { touched[static_cast<int>(kind)].store(true, std::memory_order_relaxed); }
};

/// The block of a node that lives in one (large: a 1 MB block), found from the node's address.
inline NodeBlockMark* NodeBlockOf(const void* node, bool large) noexcept
{
    const uintptr_t mask = ~((large ? kLargeNodeBlockBytes : kSmallNodeBlockBytes) - 1);
    return reinterpret_cast<NodeBlockMark*>(reinterpret_cast<uintptr_t>(node) & mask);
}

/// Marks the node block of a node that lives in one.
inline void TouchNodeBlock(const void* node, bool large, NodeKind kind) noexcept
{
    NodeBlockOf(node, large)->Touch(kind);
}
} // namespace ze::detail

/// One named, typed attribute of an element. Nodes come from the process-wide attribute pool
/// (class-level operator new/delete), or, for those the readers make, from their tree's node
/// blocks (see ZeXMLElement), and live in their element's attribute list, which owns them.
/// The name keeps its case-insensitive hash; rename through SetName so that the hash follows.
///
/// The name is held by reference: names are kept once per distinct text for the life of the
/// process and shared by every attribute of that name; a name that table does not take (too long,
/// or the table full) is the attribute's own copy.
class ZeXMLAttribute final : public ZeListNode<ZeXMLAttribute>
{
public:
    ZeXMLAttribute(const ZeHashedString& name, const ZeVariant& value);
    ZeXMLAttribute(const ZeHashedString& name, ZeVariant&& value);
    ZeXMLAttribute(const ZeXMLAttribute&) = delete;
    ZeXMLAttribute& operator=(const ZeXMLAttribute&) = delete;
    ~ZeXMLAttribute();

    static void* operator new(std::size_t size);
    static void operator delete(void* node) noexcept;

    /// A new pooled, unlinked node with the same name (and hash) and a copy of the value; what
    /// copying an attribute list (ZeXMLAttributeList's operator=) makes of each node.
    static ZeXMLAttribute* CloneNode(const ZeXMLAttribute& other);
    /// A new pooled, unlinked node named by a reader's name (ze::detail::ShareAttributeName): a
    /// shared name is taken as it is, without looking it up again.
    static ZeXMLAttribute* NewNode(const ze::detail::SharedName<ZeHashedString>& name, ZeVariant&& value);
    /// The same with an empty value, for a reader that reads the value into the node.
    static ZeXMLAttribute* NewNode(const ze::detail::SharedName<ZeHashedString>& name);
    /// The same with the value ZeVariant::FromLatin1(latin1, length, texts), built where it stays.
    static ZeXMLAttribute* NewNode(const ze::detail::SharedName<ZeHashedString>& name, const char* latin1,
                                   int32_t length, ZeTextPool& texts);
    /// The same for a text that ZeVariant::kInlineLatin1 + 1 bytes can be read from (see
    /// ZeVariant::FromShortLatin1InRoom): a short one is copied without a branch on its length.
    static ZeXMLAttribute* NewNodeInRoom(const ze::detail::SharedName<ZeHashedString>& name, const char* latin1,
                                         int32_t length, ZeTextPool& texts);
    /// The quick way of NewNodeInRoom for a shared name and a text of up to 64 bytes (one longer than
    /// ZeVariant::kInlineLatin1 goes to texts' current block), inline in a reader's loop
    /// (ZeXMLAttributeNodes_Internal.h); null, with nothing taken, where the load's arena or texts'
    /// block has no room.
    static ZeXMLAttribute* TryNewNodeInRoom(const ZeHashedString* shared, const char* latin1, int32_t length,
                                            ZeTextPool& texts) noexcept;

    const ZeHashedString& GetName() const noexcept
    {
        return *reinterpret_cast<const ZeHashedString*>(m_name & ~kNameFlags);
    }
    /// Renames the attribute; the hash is recomputed from the text.
    void SetName(const ZeString& name);
    ZeVariant& GetValue() noexcept
    {
        NoteChange();
        return m_value;
    }
    const ZeVariant& GetValue() const noexcept { return m_value; }

private:
    friend class ZeXMLElement; // AddTextAttribute builds nodes in place for the readers
    friend struct ze::detail::NodeArena;

    /// Bit 0 of m_name: the name is this attribute's own (deleted with it), not a shared one.
    static constexpr uintptr_t kOwnedName = 1;
    /// Bit 1 of m_name: the node lives in a load's node block, not in the attribute pool. It stays
    /// when the name goes, until the node's memory is given back.
    static constexpr uintptr_t kInBlock = 2;
    /// Bit 2 of m_name, with kInBlock: the block is one of the large ones.
    static constexpr uintptr_t kInLargeBlock = 4;
    static constexpr uintptr_t kNameFlags = kOwnedName | kInBlock | kInLargeBlock;

    ZeXMLAttribute(uintptr_t name, const ZeVariant& value)
        : m_name(name)
        , m_value(value)
    {
    }
    ZeXMLAttribute(uintptr_t name, ZeVariant&& value) noexcept
        : m_name(name)
        , m_value(std::move(value))
    {
    }
    ZeXMLAttribute(uintptr_t name, const char* latin1, int32_t length, ZeTextPool& texts)
        : m_name(name)
        , m_value(ZeVariant::FromLatin1(latin1, length, texts))
    {
    }
    /// A node whose value is made where it stays, by make() (a ZeVariant returned by value).
    template <class Make>
    requires std::invocable<Make&> ZeXMLAttribute(uintptr_t name, Make&& make)
    noexcept(noexcept(make()))
        : m_name(name)
        , m_value(make())
    {
    }
    void ReleaseName() noexcept;
    /// Notes that what the node holds may change: a node of a load's block marks its block.
    void NoteChange() noexcept
    {
        if ((m_name & kInBlock) != 0)
            ze::detail::TouchNodeBlock(this, (m_name & kInLargeBlock) != 0, ze::detail::NodeKind::Attribute);
    }
    /// Counts what the value of a node the readers just made holds in its node block (marks the
    /// block when the value holds more than a pooled text); nothing for a pool node.
    void CountLoadedValue() noexcept;
    /// What can be read from a reader's text: its own bytes only, or kInlineLatin1 + 1 at least.
    enum class TextRoom : uint8_t
    {
        Exact,
        Padded,
    };
    /// A node of a shared name and an 8-bit text, built without calling anything when the text
    /// is short enough and the thread's cache and text pool have room; null (nothing taken) else.
    template <TextRoom room = TextRoom::Exact>
    static ZeXMLAttribute* TryNewTextNode(const ZeHashedString* shared, const char* latin1, int32_t length,
                                          ZeTextPool& texts) noexcept;
    /// The general ways of the NewNode overloads.
    static ZeXMLAttribute* NewTextNodeSlow(const ze::detail::SharedName<ZeHashedString>& name, const char* latin1,
                                           int32_t length, ZeTextPool& texts);
    static ZeXMLAttribute* NewEmptyNodeSlow(const ze::detail::SharedName<ZeHashedString>& name);

    /// The address of the name, with kOwnedName set when the attribute owns it and kInBlock when
    /// the node lives in a node block.
    uintptr_t m_name;
    ZeVariant m_value;
};

/// The attribute list of an element (owns its nodes). Copy-assignable: the copy gets its own nodes.
using ZeXMLAttributeList = ZeList<ZeXMLAttribute>;
/// The sub-item list of an element (owns its elements).
using ZeXMLElementList = ZeList<ZeXMLElement>;

/// The framework's structured-data model: a name, one value (ZeVariant: character data or a
/// binary buffer), an ordered list of named attributes and an ordered list of sub-items.
///
/// Names: attribute names compare by their case-insensitive hash, then ZeString::CompareNoCase;
/// sub-item names by ZeString::CompareNoCase alone. Neither list enforces unique names; every
/// lookup returns the first match in list order.
///
/// Caches: HasAttribute and HasSubItem remember what they found, so that a load routine tests and
/// reads with one walk (HasAttribute then GetAttribute, HasSubItem then GetSubItem). A cache is
/// only meaningful right after the lookup that set it; Clear and removing the cached item reset it.
///
/// Ownership: an element owns its attributes, value and sub-items; destroying it destroys the
/// subtree. Sub-items come from the process-wide element pool (class-level operator new), except
/// those the readers make while loading into a root: they come from node blocks (64 KB, then 1 MB)
/// that the root holds, and a block goes when the last of its nodes is destroyed, wherever the
/// node was moved meanwhile (delete works on every node alike). A root may live anywhere (a local,
/// a member, a pool block). Pointers to removed elements, cached ones included, must not be used
/// afterwards. Not copyable: use Assign.
///
/// Flags: bits 0 and 1 are marks of the whole tree that other subsystems set on a root; every
/// operation here that creates, copies or clears an element clears them.
///
/// Stored forms: XML text (ZeXMLElement_Text.cpp), the binary ZBL form (ZeXMLElement_ZBL.cpp),
/// form detection, files, "$" texts and the tree cache (ZeXMLElement_Storage.cpp), and the
/// "INCLUDEXML" expansion (ZeXMLElement_Include.cpp).
///
/// Thread: a tree is used by one thread at a time; the pools lock themselves.
/// Throws ZeException (code 0) for cache misuse and missing required items, and the reader's,
/// writer's and streams' failures as documented at each member; heap exhaustion throws
/// std::bad_alloc.
class ZeXMLElement final : public ZeListNode<ZeXMLElement>
{
public:
    /// Flag bits kept on a root by other subsystems.
    static constexpr uint8_t kRootFlag = 0x01;
    /// Set on a root while the preset randomizer hands its merged preset to a loader.
    static constexpr uint8_t kRandomPresetFlag = 0x02;
    static constexpr uint8_t kTreeFlagMask = 0x03;
    /// Deepest nesting the readers accept (the root is level 1); deeper input is damaged.
    static constexpr int32_t kMaxDepth = 256;

    ZeXMLElement() noexcept = default;
    explicit ZeXMLElement(const ZeString& name);
    ZeXMLElement(const ZeXMLElement&) = delete;
    ZeXMLElement& operator=(const ZeXMLElement&) = delete;
    /// Deletes an owned attached object, the attributes, the value and the whole subtree.
    ~ZeXMLElement();

    static void* operator new(std::size_t size);
    static void operator delete(void* node) noexcept;
    /// Roots may also be placed in caller's memory.
    static void* operator new(std::size_t, void* place) noexcept { return place; }

    // ---- Name, value, links, flags --------------------------------------------------------------

    const ZeString& GetName() const noexcept { return *m_name; }
    void SetName(const ZeString& name);
    /// The same with a name as the readers keep it: a shared name is taken as it is, without
    /// looking it up again.
    void SetName(const ze::detail::SharedName<ZeString>& name);
    /// The value, read and written directly with the variant's conversions.
    ZeVariant& GetValue() noexcept
    {
        NoteChange();
        return m_value;
    }
    const ZeVariant& GetValue() const noexcept { return m_value; }
    void SetValue(const ZeVariant& value)
    {
        NoteChange();
        m_value = value;
    }
    /// For the readers: the first value of a sub-item just made while loading, taken over. Its
    /// value must still be the cleared text a new element has.
    void TakeLoadedValue(ZeVariant&& value) noexcept
    {
        ZE_ASSERT(!m_value.HoldsBlock() && "ZeXMLElement::TakeLoadedValue: the element has a value");
        m_value = std::move(value);
        if (m_value.HoldsBlock()) [[unlikely]]
            CountLoadedValue();
    }
    /// The element whose sub-item list holds this one; null for a root.
    ZeXMLElement* GetParent() const noexcept { return m_parent; }

    const ZeXMLElementList& GetSubItemList() const noexcept { return m_subItems; }
    ZeXMLElement* GetFirstSubItem() const noexcept { return m_subItems.GetHead(); }
    ZeXMLElement* GetLastSubItem() const noexcept { return m_subItems.GetTail(); }
    int32_t GetSubItemCount() const noexcept { return m_subItems.GetCount(); }
    const ZeXMLAttributeList& GetAttributeList() const noexcept { return m_attributes; }
    ZeXMLAttribute* GetFirstAttribute() const noexcept { return m_attributes.GetHead(); }
    int32_t GetAttributeCount() const noexcept { return m_attributes.GetCount(); }

    uint8_t GetFlags() const noexcept { return m_flags; }
    void SetFlags(uint8_t flags) noexcept { m_flags = flags; }
    /// 255 when bit 0 is set on the root of this element's tree, else 0.
    uint8_t GetRootFlag() const noexcept;

    /// Attaches an object (owned: deleted with the element or on the next Attach); null detaches.
    /// Attaching to an element that has none yet may throw std::bad_alloc (nothing changes then).
    void AttachObject(ZeObject* object, bool owned);
    ZeObject* GetAttachedObject() const noexcept;

    // ---- Whole-element operations ---------------------------------------------------------------

    /// Value to the empty text; attributes and sub-items destroyed; caches null; flag bits 0 and 1
    /// cleared. Name, parent, sibling links and the attached object stay.
    void Clear() noexcept;
    /// Clear, then a deep copy of source's name, value, attributes and sub-items. Parent and
    /// sibling links stay. The source must not be this element or one of its descendants.
    ZeXMLElement& Assign(const ZeXMLElement& source);
    /// Sets every attribute of source here, then appends deep copies of source's sub-items.
    /// Name and value stay. The source must not be this element.
    void Merge(const ZeXMLElement& source);
    /// 0 when the trees are equal (attribute order ignored, sub-item order significant).
    int32_t Compare(const ZeXMLElement& other) const noexcept;
    /// Appends deep copies of source's sub-items to target's sub-items.
    static void CopySubItems(ZeXMLElement& target, const ZeXMLElement& source);

    // ---- Attributes -----------------------------------------------------------------------------

    /// Assigns the value of the first attribute of that name, or appends a new attribute. The
    /// attribute cache does not change.
    void SetAttribute(const ZeHashedString& name, const ZeVariant& value);
    /// True when an attribute of that name exists; remembers it (or null) for GetAttribute.
    bool HasAttribute(const ZeHashedString& name) noexcept;
    /// The value of the attribute the last HasAttribute found. Throws "There is no attribute in
    /// the cache. Previous call to HasAttribute probably did not succeed." when it found none.
    ZeVariant& GetAttribute();
    /// The first attribute of that name (cache untouched); throws "Could not find required
    /// attribute ({0})." when there is none.
    ZeVariant& GetRequiredAttribute(const ZeHashedString& name);
    /// The text form of the attribute's value, or the default when there is none.
    ZeString GetAttributeString(const ZeHashedString& name, const ZeString& defaultText) const;
    /// The first attribute of that name, or null (cache untouched). An element of many
    /// attributes answers through an index of their names that it builds on the first lookup and
    /// keeps up to date as attributes are added (removing or renaming one drops it), so that
    /// reading a wide element by name costs about the same per name as reading a small one.
    ZeXMLAttribute* FindAttribute(const ZeHashedString& name) const noexcept;
    /// Removes and destroys the first attribute of that name, if any.
    void RemoveAttribute(const ZeHashedString& name) noexcept;
    /// Appends an attribute node that the caller built with new (the list takes it over).
    void AppendAttribute(ZeXMLAttribute* attribute) noexcept;
    /// AppendAttribute for a node the caller has just made (never linked), as the readers do:
    /// the list's check that the node is in no list is left out.
    void AppendNewAttribute(ZeXMLAttribute* attribute) noexcept
    {
        // A node the readers made in this tree's own blocks changes nothing of its shape. The
        // node is linked first, so that its links follow its making with no call between them.
        const bool fromOwnBlock = (attribute->m_name & ZeXMLAttribute::kInBlock) != 0;
        m_attributes.PushBackFresh(attribute);
        if (!fromOwnBlock)
            MarkEdited();
    }
    /// Unlinks the first attribute and hands it to the caller (who appends it elsewhere or
    /// deletes it); null when there is none.
    ZeXMLAttribute* TakeFirstAttribute() noexcept;

    // ---- Typed attribute readers (ZeXMLElement_TypedReaders.cpp) ---------------------------------
    // Each answers the default when the attribute is missing; only HasAttribute's cache changes.

    /// Eight hex digits RRGGBBAA, or six with alpha 255 (ZeColor::FromHexString).
    ZeColor GetAttributeColor(const ZeHashedString& name, ZeColor defaultColor);
    /// Two integers "x,y", else "x;y"; numbers that cannot be read stay 0.
    ZePoint GetAttributePoint(const ZeHashedString& name, ZePoint defaultPoint);
    /// The point of a text as GetAttributePoint reads it.
    static ZePoint ParsePointText(const ZeString& text);
    /// "Not inverted", "Inverted", "By the parent", "Automatic"; an empty or unknown word gives 3.
    int32_t GetAttributeInversion(const ZeHashedString& name, int32_t defaultIndex);
    /// "Normal", "Round" ... "Triangle exterior" (0 to 10); an empty or unknown word gives 1.
    int32_t GetAttributeCornerType(const ZeHashedString& name, int32_t defaultIndex);
    /// "Vertical" ... "Horizontal double inverted" (0 to 7); an empty or unknown word gives 2.
    int32_t GetAttributeGradientType(const ZeHashedString& name, int32_t defaultIndex);
    /// The standard font words "normal" ... "large4" (0 to 7); an empty or unknown word gives 0.
    int32_t GetAttributeStdFont(const ZeHashedString& name, int32_t defaultIndex);

    // ---- Sub-items ------------------------------------------------------------------------------

    /// True when a sub-item of that name exists; remembers the first (or null) for GetSubItem.
    bool HasSubItem(const ZeString& name) noexcept;
    /// The sub-item the last HasSubItem or HasSubItemRecursive found. Throws "There is no subitem
    /// in the cache. Previous call to HasSubItem probably did not succeed." when it found none.
    ZeXMLElement* GetSubItem();
    /// Pre-order search of all descendants; remembers the first match (or null) for GetSubItem.
    bool HasSubItemRecursive(const ZeString& name) noexcept;
    /// The first sub-item of that name, or null.
    ZeXMLElement* FindSubItem(const ZeString& name) const noexcept;
    /// The first sub-item of that name, or a new empty one appended.
    ZeXMLElement* FindOrAddSubItem(const ZeString& name);
    /// Throws "Could not find required subitem ({0})." when there is no sub-item of that name.
    ZeXMLElement* GetRequiredSubItem(const ZeString& name) const;
    /// The first sub-item of that name whose attribute equals value (ZeVariant::Compare); every
    /// examined sub-item's attribute cache is left at that attribute (or null).
    ZeXMLElement* FindSubItemByAttribute(const ZeString& name, const ZeString& attribute, const ZeVariant& value);
    /// FindSubItemByAttribute, else a new sub-item of that name with the attribute set.
    ZeXMLElement* FindOrAddSubItemByAttribute(const ZeString& name, const ZeString& attribute, const ZeVariant& value);
    /// The first sub-item of that name whose value equals the text (as a text variant).
    ZeXMLElement* FindSubItemByValue(const ZeString& name, const ZeString& text) const noexcept;
    /// FindSubItemByValue, else a new sub-item of that name with the text as value.
    ZeXMLElement* FindOrAddSubItemByValue(const ZeString& name, const ZeString& text);
    /// Appends a new empty sub-item of that name and returns it.
    ZeXMLElement* AddSubItem(const ZeString& name);
    /// The same with a name as the readers keep it: a shared name is taken as it is, without
    /// looking it up again.
    ZeXMLElement* AddSubItem(const ze::detail::SharedName<ZeString>& name);
    /// Appends an element that the caller built with new and that is in no list (parent set).
    void AppendSubItem(ZeXMLElement* element) noexcept;
    /// Unlinks and destroys one direct sub-item.
    void RemoveSubItem(ZeXMLElement* element) noexcept;
    /// Unlinks one direct sub-item without destroying it: the caller owns it, and it has no parent.
    ZeXMLElement* DetachSubItem(ZeXMLElement* element) noexcept;
    /// Moves the sub-item at position from (it must exist) to position to, counted among all
    /// sub-items; to at 0 or below makes it the first, past the end the last.
    void MoveSubItem(int32_t from, int32_t to) noexcept;
    /// Destroys every direct sub-item of that name.
    void RemoveSubItems(const ZeString& name) noexcept;
    /// Destroys all sub-items.
    void RemoveAllSubItems() noexcept;
    /// The number of direct sub-items of that name.
    int32_t CountSubItems(const ZeString& name) const noexcept;
    /// Appends each direct sub-item of that name to items, in order (not owned by the array).
    void GetSubItems(const ZeString& name, ZeArray<ZeXMLElement*>& items) const;
    /// Every direct sub-item of that name gets the empty name.
    void EmptySubItemNames(const ZeString& name) noexcept;

    // ---- Buffers --------------------------------------------------------------------------------

    /// The value becomes a buffer of a copy of the bytes, or of their zlib stream (level 9) with
    /// compress. A length of 0 or less clears the value to the empty text.
    void SetBuffer(const void* data, int64_t length, bool compress);
    /// Seeks the stream to 0, reads it to its end and stores the bytes as SetBuffer does.
    void SetBufferFromStream(ZeStream& stream, bool compress);
    /// Writes the decoded bytes (a buffer's bytes, inflated when stored compressed; a text's "$"
    /// BASE64 or hex bytes, inflated with compressed) to the stream and seeks it back to 0.
    /// Nothing happens for an empty value.
    void GetBufferToStream(ZeStream& stream, bool compressed) const;
    /// Places at most length decoded bytes in block and returns their number. When fewer arrive:
    /// mode 0 throws "Value doesn't have correct format.", mode 1 leaves the rest of the block,
    /// other modes zero it. Decoding failures propagate in mode 0; other modes then zero the block
    /// and return 0. An empty value returns 0 (modes other than 0 zero the block first).
    int64_t GetBuffer(void* block, int64_t length, bool compressed, int32_t mode) const;

    // ---- Recursive searches and bulk operations (ZeXMLElement_Bulk.cpp) -------------------------

    /// Descendants of that name at any depth.
    int32_t CountSubItemsRecursive(const ZeString& name) const noexcept;
    /// Appends every descendant of that name in pre-order.
    void GetSubItemsRecursive(const ZeString& name, ZeArray<ZeXMLElement*>& items) const;
    /// Descendants of that name whose attribute text (empty when missing) matches the filter.
    int32_t CountMatchingRecursive(const ZeString& name, const ZeString& attribute, const ZeSearchFilter& filter) const;
    /// As CountMatchingRecursive over the text first + " " + second.
    int32_t CountMatchingPairRecursive(const ZeString& name, const ZeString& first, const ZeString& second,
                                       const ZeSearchFilter& filter) const;
    /// Descendants of that name whose first attribute matches the first filter or, failing that,
    /// whose second attribute matches the second filter.
    int32_t CountMatchingEitherRecursive(const ZeString& name, const ZeString& first, const ZeSearchFilter& firstFilter,
                                         const ZeString& second, const ZeSearchFilter& secondFilter) const;
    /// Merges other into this tree at random with the global generator: the value (on a coin), each
    /// sub-item against other's first of its name (kept, replaced, dropped or doubled, or merged
    /// recursively with recursive), other's unmatched sub-items as shallow copies (on a coin) and
    /// other's attributes (one draw in three). Other's sub-items are consumed.
    void RandomMerge(ZeXMLElement& other, bool recursive);
    /// For each sub-item in order, destroys every later sub-item of the same name.
    void RemoveDuplicateSubItems() noexcept;
    /// Stable ascending sort of the sub-items by the text of that attribute (CompareNoCase).
    void SortSubItems(const ZeString& attribute);
    /// Adds the attribute as text here and, recursively, below, except under an element that
    /// already has it.
    void InheritAttribute(const ZeString& name, const ZeString& text);
    /// Every element gets every attribute of its ancestors that neither it nor a nearer ancestor
    /// defines; with includeOwnLevel clear this element's own attributes are not passed down.
    void InheritAttributes(bool includeOwnLevel);
    /// Names and attribute names of the whole subtree to ASCII lower case.
    void MakeNamesLower();
    /// Attributes and sub-items whose names begin with prefix lose it; items that already had the
    /// shorter name, and items left with an empty name, are removed.
    void StripNamePrefix(const ZeString& prefix);
    /// Gathers the prefixed attributes and sub-items (prefix removed) into a new last sub-item
    /// named groupName, which starts as a deep copy of this element with copyAll. Nothing happens
    /// when a sub-item named groupName exists.
    void GroupPrefixed(const ZeString& prefix, const ZeString& groupName, bool copyAll);
    /// Random cross-over with source (consumed: pass a copy), drawing from ZeGlobalRandom.
    void RandomCombine(ZeXMLElement& source, bool recurse);

    // ---- XML text (ZeXMLElement_Text.cpp) -------------------------------------------------------

    /// Clears this element and reads XML text (UTF-8, or the declaration's encoding) into it.
    /// Throws "Error parsing a XML file." and "The XML does not contain any elements." (code 0),
    /// "Text outside of any element. '{0}'" (code 0) and "Invalid file contents. ..." (code 256)
    /// for damaged text: malformed markup, unbalanced or unclosed elements, nesting deeper than
    /// kMaxDepth. After a failure the element keeps what was read before it.
    void LoadXML(ZeStream& stream);
    /// LoadXML through a zlib layer; when that attempt throws, seeks back and reads plain text.
    void LoadXMLCompressed(ZeStream& stream);
    /// Writes the tree as UTF-8 XML text: the declaration line, then the indented or (compact)
    /// the compact layout; with compress, the compact layout inside a zlib stream (level 9).
    /// Names that are not XML names are written with _xHHHH_ escapes (see ZeXMLEscapeName).
    /// Throws "XML entity cannot have empty name." for an empty name and "XML tree is nested too
    /// deeply." beyond kMaxDepth levels (code 0); the target's failures pass through.
    void SaveXML(ZeStream& target, bool compress, bool compact) const;
    /// Writes this element and its subtree in the indented layout at depth (tabs capped at 32).
    void WriteIndented(ZeTextStream& text, const ZeXMLEntities& entities, int32_t depth) const;
    /// Writes this element and its subtree in the compact layout at depth.
    void WriteCompact(ZeTextStream& text, const ZeXMLEntities& entities, int32_t depth) const;

    // ---- Stored forms (ZeXMLElement_Storage.cpp) ------------------------------------------------
    //
    // A stored tree is ZBL, ZBL inside zlib, XML text, XML text inside zlib, or "$" and the
    // BASE64 text of one of these. Every reader checks sizes, counts and nesting depth (kMaxDepth)
    // against its data and caps what it inflates; damaged or unrecognised data throws.

    /// The four bytes that open a ZBL stream.
    static constexpr uint8_t kZBLMagic[4] = {0x00, 'Z', 'B', 'L'};

    /// Loads a tree in any stored form, detected by trying ZBL (compressed, then plain), XML text
    /// (compressed, then plain) and the "$" text, each from the stream's position at the call
    /// (the stream must seek back to it). Throws "Could not read the required data from stream."
    /// (code 256) for an empty stream, and code 256 for data that no form accepts: the refusing
    /// reader's message when the data opens like ZBL or XML text, else "Invalid file contents. The
    /// data is not an element tree in a known form.". The element then keeps what the last
    /// attempt built (its name may stay). Compressed data is inflated once, at most maxInflated
    /// bytes: more is refused at once with "Invalid file contents. The compressed tree is too
    /// large." (code 256).
    void LoadFromStream(ZeStream& stream, int64_t maxInflated = kMaxInflatedSize);
    /// Opens path for reading and runs LoadFromStream; the file is closed in every case. A file
    /// that cannot be opened throws the file stream's failure (code 257) before anything is read;
    /// one that is no regular file, or is larger than kMaxInflatedSize, is refused before it is
    /// opened as ZeFileStream::CheckUserFile does (code 256).
    void LoadFromFile(const ZeString& path);
    /// Writes the tree as ZBL (through a 1024-byte buffer), or, while ZBL is disabled, as indented
    /// XML text; with compress inside a zlib stream of level 9. Before anything is written, ZBL
    /// throws (code 0) "XML tree is nested too deeply." beyond kMaxDepth levels and "ZBL names
    /// cannot hold a zero character." for names it could not store; the stream's and the XML
    /// writer's failures pass through.
    void SaveToStream(ZeStream& stream, bool compress) const;
    /// Saves as SaveToStream does to path: the old file is replaced only once the new one is
    /// complete, and a failure leaves it as it was.
    void SaveToFile(const ZeString& path, bool compress) const;
    /// Writes the tree to path as XML text (SaveXML, indented; with compress inside zlib) whatever
    /// the ZBL setting says. The old file is replaced only once the new one is complete; an open
    /// or write failure throws the stream's or the writer's ZeException and leaves it as it was.
    void SaveXMLToFile(const ZeString& path, bool compress) const;
    /// "$" and the BASE64 text of the compressed stored form (SaveToStream with compress).
    ZeString SaveToString() const;
    /// Loads a "$" text (any other text is read as hexadecimal digit pairs) with LoadFromStream.
    void LoadFromString(const ZeString& text);
    /// The tree of the file at path, loaded on the first call and kept for the life of the process
    /// (shared: callers must not change or destroy it); null when loading throws, and the next call
    /// tries again. GUI thread only: the cache has no lock.
    static ZeXMLElement* LoadCachedFile(const ZeString& path);
    /// The process-wide switch, clear by default, that makes saving write XML text instead of ZBL;
    /// the global settings keep it. Loading is not affected. Any thread (relaxed atomic).
    static void SetDisableZBL(bool disable) noexcept;
    static bool GetDisableZBL() noexcept;

    // ---- ZBL (ZeXMLElement_ZBL.cpp) -------------------------------------------------------------

    /// Writes this element's record with its subtree; depth 0 ends the record with "~" (the root),
    /// deeper ones with "/". Integers are written at the narrowest width that holds them.
    void WriteZBL(ZeWriteBuffer& out, int32_t depth) const;
    /// Clears the element, checks the magic ("Not an ZBL file."), reads the rest of the stream
    /// and parses it with ParseZBL. All failures are code 256.
    void LoadZBL(ZeStream& stream);
    /// The most bytes a compressed tree may inflate to by default.
    static constexpr int64_t kMaxInflatedSize = int64_t(1) << 30;
    /// LoadZBL through a zlib layer that inflates at most maxInflated bytes; when that attempt
    /// throws, seeks back to the position at the call and runs LoadZBL on the stream itself, whose
    /// failure propagates.
    void LoadZBLCompressed(ZeStream& stream, int64_t maxInflated = kMaxInflatedSize);
    /// Builds the tree from the commands at offset in data (after the magic). Throws (code 256)
    /// "Incorrect ZBL ending.", "Unexpected ZBL end.", "Incorrect ZBL command identifier.",
    /// "Unknown variant type.", "Not a terminated string for GetStringLength.", "Data range not
    /// available." (also for data that ends before the root's "~"), and "Invalid file contents.
    /// ..." for attributes or values before the first element and nesting deeper than kMaxDepth.
    /// The element keeps what was built before a failure.
    void ParseZBL(const ZeMemoryBlock& data, int64_t offset);

    // ---- Include expansion (ZeXMLElement_Include.cpp) -------------------------------------------

    /// Opens path for reading and runs LoadWithIncludes with the file's folder.
    void LoadFileWithIncludes(const ZeString& path);
    /// LoadFromStream, then every element named "INCLUDEXML" is replaced by the root of the XML
    /// file that its "src" names relative to folder, with its "INCLUDEXMLPARAM" sub-items' values
    /// substituted for the placeholders "{{name}}" and (lower case) "{{_name_}}" in that file's
    /// text. The element keeps its own attributes and value, adds the included root's other
    /// attributes and gets the included root's sub-items before its own. Throws "Could not find
    /// required attribute ({0})." (code 0), the file stream's and the loader's failures, and code
    /// 256 for a "src" that leaves the including file's folder (absolute, or ".." above it), for
    /// a file that includes itself directly or through others, and for chains deeper than 32.
    /// A failure leaves the tree partly expanded.
    void LoadWithIncludes(ZeStream& stream, const ZeString& folder);

private:
    friend class ZeXMLSubItemIterator;
    friend class ze::detail::LoadArenaScope;

    /// Compare for this element alone: counts, name, value and attributes.
    int32_t CompareShallow(const ZeXMLElement& other) const noexcept;
    /// A new element of this one's name, value and attributes (no sub-items), from the pool.
    ZeXMLElement* CopyShallow() const;
    /// LoadWithIncludes inside the chain of full paths of the files being expanded.
    void LoadWithIncludes(ZeStream& stream, const ZeString& folder, ZeArray<ZeString>& chain);
    /// Turns this "INCLUDEXML" element into the included root (which loses its sub-items).
    void TakeIncludedRoot(ZeXMLElement& included);
    void ResetCachesFor(const ZeXMLElement* removed) noexcept;
    /// What few elements carry, kept out of line so that every element stays one pool node: the
    /// attached object and the name index of a long attribute list (ZeXMLElement.cpp).
    struct Extra;
    /// FindAttribute's walk along the list.
    ZeXMLAttribute* WalkAttributes(const ZeHashedString& name) const noexcept;
    /// FindAttribute through the index, which is built or brought up to date first; false when
    /// the index cannot be made (no memory), and then the walk answers.
    bool FindIndexed(const ZeHashedString& name, ZeXMLAttribute*& found) const noexcept;
    /// Forgets the attribute index, after an attribute was taken out of the list.
    void DropAttributeIndex() noexcept;
    /// Destroys the whole subtree below this element, the last leaf first.
    void DestroySubItems() noexcept;
    /// Notes that the shape of this element's tree changes here (see the node blocks in
    /// ZeXMLNodeBlocks_Internal.h): a root's arena or the element's block remembers it.
    void MarkEdited() noexcept;
    /// Notes that what this element holds (value, name, attribute index) may change: an element
    /// of a load's block marks its block, whose nodes are then read when the tree is taken apart.
    void NoteChange() const noexcept
    {
        if (m_inBlock != 0)
            ze::detail::TouchNodeBlock(this, m_inBlock == 2, ze::detail::NodeKind::Element);
    }
    /// Counts what the value of a sub-item being loaded holds in its node block, as
    /// ZeXMLAttribute::CountLoadedValue does.
    void CountLoadedValue() noexcept;
    /// Takes apart the attributes and sub-items of a root whose tree is as its loads left it,
    /// by reading its node blocks from end to end, and gives the blocks back; false, with
    /// nothing done, for any other element.
    bool TearDownLoaded() noexcept;
    /// A reader's attribute holding an 8-bit text (as ZeXMLAttribute::NewNode makes it), taken
    /// from the thread's cache, built and linked last in one call.
    void AddTextAttribute(const ze::detail::SharedName<ZeHashedString>& name, const char* latin1, int32_t length,
                          ZeTextPool& texts);
    /// AddTextAttribute for what its quick path leaves: an own name, a text that takes a block
    /// of its own or a new pool block, a thread cache that must be refilled.
    void AddTextAttributeSlow(const ze::detail::SharedName<ZeHashedString>& name, const char* latin1, int32_t length,
                              ZeTextPool& texts);
    /// A new sub-item of parent, named by a shared name, not linked yet; inBlock 1 or 2 when its
    /// memory is a load's small or large node block, else 0.
    ZeXMLElement(const ZeString* sharedName, ZeXMLElement* parent, uint8_t inBlock) noexcept
        : m_parent(parent)
        , m_inBlock(inBlock)
        , m_name(sharedName)
    {
    }
    /// AddSubItem for an own name or a thread cache that must be refilled.
    ZeXMLElement* AddSubItemSlow(const ze::detail::SharedName<ZeString>& name);
    /// Takes other's name (shared when it is interned).
    void CopyNameFrom(const ZeXMLElement& other);
    void ReleaseName() noexcept;

    /// The name every element starts with.
    static const ZeString s_emptyName;
    void ResetCachesFor(const ZeXMLAttribute* removed) noexcept;

    // DestroySubItems takes the elements below a root apart without their destructor: a member
    // that owns something is given back there as well as here.
    //
    // The order keeps the node small: the lists' members may overlap ([[no_unique_address]]), so
    // the one-byte fields take the room the sub-item list leaves after its count.
    // What a loaded tree's teardown reads of every element (the name's ownership, the name, the
    // extra record and the value's kind) lies together, mostly in one cache line of the node.
    ZeXMLElement* m_parent = nullptr;
    [[no_unique_address]] ZeXMLElementList m_subItems;
    bool m_nameOwned = false;
    uint8_t m_flags = 0;
    /// Lookups of a long attribute list that walked it since it was last indexed: a few walks
    /// cost less than building an index that is hardly used.
    mutable uint8_t m_attributeWalks = 0;
    /// The node lives in a small (1) or large (2) node block of a load, not in the element pool (0).
    uint8_t m_inBlock = 0;
    /// Names are interned in a process-wide table (one shared text per distinct name); a name
    /// the table does not take (too long, or the table full) is owned by the element alone.
    const ZeString* m_name = &s_emptyName;
    /// Null for nearly every element; the index in it is rebuilt by lookups that find it stale.
    mutable Extra* m_extra = nullptr;
    ZeVariant m_value;
    ZeXMLAttributeList m_attributes;
    ZeXMLAttribute* m_attributeCache = nullptr;
    ZeXMLElement* m_subItemCache = nullptr;
};

/// Walks the sub-items of one element, optionally only those of one name (or name prefix).
/// Holds plain pointers into a live tree, which must outlive it. One thread at a time.
class ZeXMLSubItemIterator
{
public:
    ZeXMLSubItemIterator() noexcept = default;

    /// Walks element's sub-items named name (CompareNoCase); the first Next examines the first.
    /// An empty name matches every sub-item.
    void Start(ZeXMLElement& element, const ZeString& name);
    /// Walks all of element's sub-items (empty wanted name); with firstStep clear the first Next
    /// skips the first.
    void Reset(ZeXMLElement& element, bool firstStep) noexcept;
    /// Moves to the next sub-item of the wanted name; false at the end (current null).
    bool Next() noexcept;
    /// As Next, matching names that begin with the wanted name (ignoring case).
    bool NextWithPrefix() noexcept;
    /// Destroys the current sub-item; the next Next examines the sibling that followed it.
    void RemoveCurrent() noexcept;
    ZeXMLElement* GetCurrent() const noexcept { return m_current; }

private:
    bool Advance(bool prefix) noexcept;

    ZeXMLElement* m_owner = nullptr;
    ZeXMLElement* m_current = nullptr;
    bool m_firstStep = false;
    ZeString m_name;
};

/// Pre-order walk over a whole tree, the root first. Elements may be added during the walk;
/// an element the walk currently stands on or below must not be removed (after replacing the
/// current element's sub-items, call RestartSubItems). Owns its frames. One thread at a time.
class ZeXMLTreeIterator
{
public:
    /// Already started at root, as Start leaves it.
    explicit ZeXMLTreeIterator(ZeXMLElement& root);
    ZeXMLTreeIterator(const ZeXMLTreeIterator&) = delete;
    ZeXMLTreeIterator& operator=(const ZeXMLTreeIterator&) = delete;

    /// Restarts the walk at root.
    void Start(ZeXMLElement& root);
    /// Moves to the next element in pre-order (the root on the first call); false at the end.
    bool Next();
    /// The element reached, null after the end.
    ZeXMLElement* GetCurrent() const noexcept { return m_current; }
    /// After the current element's sub-items were replaced: the walk goes on with its sub-items
    /// as they are now, then with its following siblings.
    void RestartSubItems();
    /// Number of frames on the stack (one per level being walked).
    int32_t GetDepth() const noexcept { return m_frames.Count(); }

private:
    struct Frame
    {
        ZeXMLElement* owner;   ///< the element whose sub-items this frame walks
        ZeXMLElement* current; ///< the sub-item reached, or the first one before the first step
        bool firstStep;
    };

    void Push(ZeXMLElement& owner);

    ZeArray<Frame> m_frames;
    ZeXMLElement* m_current = nullptr;
    /// True when the top frame walks m_current's own sub-items.
    bool m_pushedForCurrent = false;
    bool m_start = false;
};

struct ZeStoreContext;

/// An object that ZeStoreContext::StoreIndexedItems keeps under a numbered sub-element.
class ZeIndexedStoreItem
{
public:
    virtual ~ZeIndexedStoreItem() = default;
    /// True when the object is worth saving (an object that fails writes nothing).
    virtual bool IsStoredItem() const = 0;
    /// Loads or saves the object on the context of its sub-element.
    virtual void StoreItem(ZeStoreContext& context) = 0;
    /// Back to the initial state: a load found no sub-element for the object.
    virtual void ResetItem() = 0;
};

/// The cursor of every Store routine: one routine both loads and saves, told by flag bit 0
/// (set: saving) which way; element is the element being stored (not owned).
struct ZeStoreContext
{
    static constexpr uint32_t kSaving = 0x01;
    /// The parameter attributes of this tree are named "#" + short name, not "parameter" + short name.
    static constexpr uint32_t kCompactNames = 0x02;

    uint32_t flags = 0;
    ZeXMLElement* element = nullptr;

    bool IsSaving() const noexcept { return (flags & kSaving) != 0; }
    bool HasCompactNames() const noexcept { return (flags & kCompactNames) != 0; }
    /// A context for a sub-element with this context's two low flag bits.
    ZeStoreContext Sub(ZeXMLElement* subElement) const noexcept { return ZeStoreContext{flags & 0x03u, subElement}; }

    /// The naming mark: saving writes the boolean attribute "#" = true (writers always use compact
    /// names) and leaves the flags; loading sets kCompactNames from "#" read as an integer (its
    /// lowest bit; clear when absent).
    void StoreNameStyle();

    /// Loads or saves values[i] under the key baseName + (firstNumber + i): saving writes only the
    /// values that differ from defaultValue by 1e-10 or more; loading takes a sub-item of the key's
    /// name (its required "value"), else the attribute, else defaultValue. Throws the required
    /// attribute's error for a sub-item without "value"; values read before it keep their new values.
    void StoreIndexedDoubles(double (&values)[4], const ZeString& baseName, int32_t firstNumber, double defaultValue);
    /// The same over count values of any array.
    void StoreIndexedDoubles(double* values, int32_t count, const ZeString& baseName, int32_t firstNumber,
                             double defaultValue);
    /// Loads or saves items[i] in the sub-element baseName + (firstNumber + i): saving writes the
    /// items that pass IsStoredItem (flags: saving only); loading stores the items whose sub-element
    /// exists (with this context's two low flag bits) and resets the others. The items' failures pass.
    void StoreIndexedItems(ZeIndexedStoreItem* const* items, int32_t count, const ZeString& baseName,
                           int32_t firstNumber);
    /// The same for 32 values: saving writes every value; loading gives 0 for a missing one.
    void StoreIndexedDoubles(double (&values)[32], const ZeString& baseName, int32_t firstNumber);
    /// Loads or saves 16 flag bytes under prefix + (firstNumber + i): saving writes (as 8-bit
    /// integers) only the flags whose truth differs from defaultValue; loading reads a sub-item's
    /// required "value", else the attribute, else takes defaultValue; an empty text or one that
    /// begins with '0' is false.
    void StoreFlagArray(uint8_t (&flags)[16], const ZeString& prefix, int32_t firstNumber, bool defaultValue);
    /// Owned rows as repeated sub-items named name (io/xml/ZeStoreContextLists.h): saving appends one
    /// per row; loading (after deleting the rows when clearFirst) appends a new Row for each one.
    template <class Row> void StoreBandRows(ZeArray<Row*>& rows, const ZeString& name, bool clearFirst);
    /// Existing objects as repeated sub-items named name (io/xml/ZeStoreContextLists.h): saving replaces
    /// all sub-items; loading matches them by position. Returns the count stored or loaded.
    template <class Object> int32_t StoreObjectArray(ZeArray<Object*>& objects, const ZeString& name);
    /// Owned records without stored fields as repeated empty sub-items named name
    /// (io/xml/ZeStoreContextLists.h): saving appends one empty sub-item per record (when the
    /// context has an element); loading (after deleting the records when clear) appends one
    /// value-initialised Record per sub-item, whatever the sub-items hold.
    template <class Record> void StorePointRecords(ZeArray<Record*>& list, const ZeString& name, bool clear);
    /// Owned links as repeated sub-items named name (io/xml/ZeStoreContextLists.h): saving appends
    /// one sub-item per link (when the context has an element) and stores the link into it; loading
    /// (after deleting the links when clear) creates a Link for plugin per sub-item, stores it from
    /// the sub-item and appends it. A link that fails to load is freed; the links appended before it
    /// stay. Nothing beyond the link's own Store is written (no value backup). The list is a
    /// ZeArray<Link*> or a std::vector<std::unique_ptr<Link>>, owning its links either way.
    template <class List, class Plugin>
    void StoreParameterLinks(List& list, const ZeString& name, bool clear, Plugin* plugin);
};
