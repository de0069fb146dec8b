// The process-wide tables of shared element and attribute names, which the tree's nodes point to
// instead of holding copies.
#include "io/xml/ZeXMLNameInterner_Internal.h"
#include "io/xml/ZeXMLReading_Internal.h"

#include <mutex>
#include <utility>

namespace
{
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

template <class Name> ze::detail::SharedName<Name> KeepShared(Name&& name, const Name* shared)
{
    ze::detail::SharedName<Name> kept;
    kept.shared = shared;
    if (shared == nullptr)
        kept.own = std::move(name);
    return kept;
}
} // namespace

const ZeString* ze::detail::InternName(const ZeString& name)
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

/// The tagged name reference of ZeXMLAttribute: the shared name, else an owned copy (bit 0 set).
uintptr_t ze::detail::AttributeNameFor(const ZeHashedString& name)
{
    if (const ZeHashedString* shared = InternAttributeName(name))
        return reinterpret_cast<uintptr_t>(shared);
    return reinterpret_cast<uintptr_t>(new ZeHashedString(name)) | 1;
}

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
