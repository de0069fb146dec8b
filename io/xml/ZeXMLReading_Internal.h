// Helpers of the tree readers: the per-load table of decoded names and the UTF-8 check.
#pragma once

#include "core/text/ZeHashedString.h"
#include "core/text/ZeString.h"
#include "io/ZeMemoryStream.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>

class ZeXMLElement;

namespace ze::detail
{
struct NodeArena;

/// While it lives, the nodes the readers' quick paths make on this thread come from the node
/// blocks of the root being loaded (its arena), not from the pools. An element that is not a
/// root takes pool nodes as before, and so does a root without blocks yet that reads fewer than
/// kLeastBlockBytes bytes of stored data: a tree that small would leave most of a block unused.
/// Scopes nest: the one before comes back at the end.
class LoadArenaScope
{
public:
    static constexpr int64_t kLeastBlockBytes = 4096;

    LoadArenaScope(ZeXMLElement& root, int64_t storedBytes) noexcept;
    ~LoadArenaScope();
    LoadArenaScope(const LoadArenaScope&) = delete;
    LoadArenaScope& operator=(const LoadArenaScope&) = delete;

private:
    NodeArena* m_previous;
};

/// The stream as a memory stream when it is exactly one, else null: one comparison of its type,
/// where a dynamic_cast walks the class tree (a class derived from ZeMemoryStream, which may
/// read differently, is not taken).
inline ZeMemoryStream* ExactMemoryStream(ZeStream& stream) noexcept
{
    return typeid(stream) == typeid(ZeMemoryStream) ? static_cast<ZeMemoryStream*>(&stream) : nullptr;
}

/// The stream as a memory stream, a derived one too, else null: the exact type is tried first,
/// before the dynamic_cast.
inline ZeMemoryStream* AsMemoryStream(ZeStream& stream) noexcept
{
    if (ZeMemoryStream* const memory = ExactMemoryStream(stream))
        return memory;
    return dynamic_cast<ZeMemoryStream*>(&stream);
}

/// A name as the readers keep it for a load: the process-wide shared text when the table of its
/// kind takes the name (elements and attributes then take it without looking it up again), else
/// the reader's own copy.
template <class Name> struct SharedName
{
    const Name* shared = nullptr;
    Name own;

    const Name& Text() const noexcept { return shared != nullptr ? *shared : own; }
};
using SharedAttributeName = SharedName<ZeHashedString>;
using SharedElementName = SharedName<ZeString>;

/// The attribute name with its shared form (see ZeXMLNameInterner.cpp), or kept as it is when not shared.
SharedAttributeName ShareAttributeName(ZeHashedString name);
/// The name with its interned text (see ZeXMLNameInterner.cpp), or kept as it is when not interned.
SharedElementName ShareElementName(ZeString name);

/// The length (2 to 4) of the well-formed multi-byte UTF-8 sequence that starts with the byte at
/// p (at or above 0x80), left bytes being readable; 0 when it is not one (an overlong form, a
/// surrogate, a value above U+10FFFF, a stray or missing continuation byte).
inline int32_t UTF8SequenceLength(const uint8_t* p, int64_t left) noexcept
{
    const uint8_t c = p[0];
    int32_t more = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        more = 1;
    else if (c >= 0xE0 && c <= 0xEF)
    {
        more = 2;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        more = 3;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    if (left - 1 < more)
        return 0;
    if (p[1] < low || p[1] > high)
        return 0;
    for (int32_t k = 2; k <= more; ++k)
        if ((p[k] & 0xC0) != 0x80)
            return 0;
    return 1 + more;
}

/// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
/// U+10FFFF).
inline bool IsWellFormedUTF8(const uint8_t* p, int64_t n) noexcept
{
    int64_t i = 0;
    while (i < n)
    {
        // Runs of ASCII eight bytes at a time.
        while (n - i >= 8)
        {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & 0x8080808080808080ull) != 0)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        if (p[i] < 0x80)
        {
            ++i;
            continue;
        }
        const int32_t length = UTF8SequenceLength(p + i, n - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

/// What tells a name apart in the readers' tables: for a name of up to 16 bytes its first and last
/// eight bytes (overlapping where it is shorter), with its length, tell every byte of it; a longer
/// name's middle must be compared too.
struct NameKey
{
    uint64_t first = 0;
    uint64_t last = 0;
    int64_t length = -1;

    /// One test of the three words (a chain of three would branch on each).
    bool operator==(const NameKey& other) const noexcept
    {
        return ((first ^ other.first) | (last ^ other.last) | static_cast<uint64_t>(length ^ other.length)) == 0;
    }
};

/// A guess at a name to come: its key and its slot in the table of its kind, and for a name of 1
/// to 16 bytes those bytes (zeros after them) with a bit for each, told against the text sixteen
/// bytes at a time. A guess without bits (no name yet, or a longer one) is never taken.
struct NameGuess
{
    NameKey key;
    size_t slot = 0;
    /// Aligned, so that a compare reads them straight from memory (see ByteReader::MeasureName).
    alignas(16) uint8_t bytes[16] = {};
    uint32_t bits = 0;
    /// The generation of the table (XMLNameCache::GetGeneration) at which the slot was last seen
    /// to hold the name; 0 for none.
    uint64_t seen = 0;
    /// For an attribute's guess: the bytes the name last stood in, a blank, the name, "=" and the
    /// opening quote (zeros after them), with a bit for each; no bits where the name did not stand
    /// so or is longer than 13 bytes. Set only from the name the key tells, cleared with it.
    alignas(16) uint8_t tagBytes[16] = {};
    uint32_t tagBits = 0;
};

/// The key of the length bytes at bytes. Built from locals, not field by field: a key stored in
/// parts and read back whole stalls the load.
[[gnu::always_inline]] inline NameKey KeyOfName(const uint8_t* bytes, int64_t length) noexcept
{
    uint64_t first = 0;
    uint64_t last = 0;
    if (length >= 8)
    {
        std::memcpy(&first, bytes, 8);
        std::memcpy(&last, bytes + length - 8, 8);
    }
    else if (length >= 4)
    {
        uint32_t low;
        uint32_t high;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + length - 4, 4);
        first = low | (uint64_t(high) << 32);
    }
    else if (length > 0)
        first = bytes[0] | (uint32_t(bytes[length / 2]) << 8) | (uint32_t(bytes[length - 1]) << 16);
    return NameKey{first, last, length};
}

/// The names a tree repeats over and over, decoded once per load: a direct-mapped table keyed by
/// the name's bytes, which must stay in place (in the data being read) until the next Reset. A
/// slot holds the last name that hashed to it; a different name there is decoded again.
template <class Name> class XMLNameCache
{
public:
    static constexpr int kSlotBits = 6;
    static constexpr size_t kSlots = size_t(1) << kSlotBits;

    template <class Decode> const Name& Get(const uint8_t* bytes, int64_t length, Decode decode)
    {
        const NameKey key = KeyOfName(bytes, length);
        return Get(SlotOf(key), key, bytes, decode);
    }

    /// The slot of the names of that key, below kSlots.
    static size_t SlotOf(const NameKey& key) noexcept
    {
        const uint64_t mixed = (key.first ^ (key.last * 0xC2B2AE3D27D4EB4Full) ^ static_cast<uint64_t>(key.length)) *
                               0x9E3779B97F4A7C15ull;
        return mixed >> (64 - kSlotBits);
    }

    /// The name of the bytes whose key and slot are given.
    template <class Decode> const Name& Get(size_t index, const NameKey& key, const uint8_t* bytes, Decode decode)
    {
        const Key& slot = m_keys[index];
        if (slot.key == key && (key.length <= 16 || slot.bytes == bytes ||
                                std::memcmp(slot.bytes + 8, bytes + 8, size_t(key.length - 16)) == 0))
            return m_names[index];
        return Store(index, key, bytes, decode);
    }

    /// Changes whenever a slot may have got another name or lost its name (never 0): a slot seen
    /// to hold a name holds it still while this stays the same.
    uint64_t GetGeneration() const noexcept { return m_generation; }
    /// The name a slot holds.
    const Name& At(size_t index) const noexcept { return m_names[index]; }

    /// Forgets the names whose key does not tell all their bytes (longer than 16): their data is
    /// gone. The shorter ones stay for the next load, for one decoding gives the same name.
    void Reset() noexcept
    {
        // Most trees have only short names: then there is nothing to forget.
        if (!m_longNames)
            return;
        for (Key& slot : m_keys)
            if (slot.key.length > 16)
                slot.key.length = -1;
        m_longNames = false;
        ++m_generation;
    }

private:
    /// Decodes a name that its slot does not hold into the slot. Kept out of Get, which runs for
    /// every name read and stays small enough to be inlined.
    template <class Decode>
    [[gnu::noinline]] const Name& Store(size_t index, const NameKey& key, const uint8_t* bytes, Decode decode)
    {
        // A name whose key tells all its bytes was shared once already: the shared name is taken
        // again without decoding (a tree of more names than slots, such as one element with
        // hundreds of attributes, pushes names out of their slots on every load).
        const bool told = key.length <= 16;
        if (const Shared kept = told ? m_kept.Find(key) : nullptr)
            m_names[index].shared = kept;
        else
        {
            m_names[index] = decode(bytes, key.length);
            if (told && m_names[index].shared != nullptr)
                m_kept.Add(key, m_names[index].shared);
        }
        m_keys[index] = {key, bytes};
        m_longNames = m_longNames || !told;
        ++m_generation;
        return m_names[index];
    }

    using Shared = decltype(Name::shared);

    /// The shared names of the keys that tell all their bytes, found by key: an open-addressed
    /// table that grows up to kMostKept names and then takes no more. Its names live for the
    /// process, and a key gives the same name in every load, so it is never forgotten.
    class KeptNames
    {
    public:
        static constexpr size_t kMostKept = 4096;

        Shared Find(const NameKey& key) const noexcept
        {
            if (m_count == 0)
                return nullptr;
            for (size_t i = Start(key);; i = (i + 1) & m_mask)
            {
                const Entry& e = m_entries[i];
                if (e.shared == nullptr)
                    return nullptr;
                if (e.key == key)
                    return e.shared;
            }
        }

        void Add(const NameKey& key, Shared shared)
        {
            if (m_count >= kMostKept)
                return;
            // At most half full: probes stay short.
            if (2 * (m_count + 1) > m_mask + 1 || m_entries == nullptr)
                Grow();
            size_t i = Start(key);
            while (m_entries[i].shared != nullptr)
                i = (i + 1) & m_mask;
            m_entries[i] = {key, shared};
            ++m_count;
        }

    private:
        struct Entry
        {
            NameKey key;
            Shared shared = nullptr;
        };

        size_t Start(const NameKey& key) const noexcept
        {
            const uint64_t mixed =
                (key.first ^ (key.last * 0xC2B2AE3D27D4EB4Full) ^ static_cast<uint64_t>(key.length)) *
                0x9E3779B97F4A7C15ull;
            // The top bits: those that every bit of the key reaches.
            return static_cast<size_t>(mixed >> m_shift);
        }

        void Grow()
        {
            const size_t slots = m_entries == nullptr ? 64 : 2 * (m_mask + 1);
            std::unique_ptr<Entry[]> old = std::move(m_entries);
            const size_t oldSlots = old == nullptr ? 0 : m_mask + 1;
            m_entries = std::make_unique<Entry[]>(slots);
            m_mask = slots - 1;
            m_shift = 64 - std::countr_zero(slots);
            for (size_t k = 0; k < oldSlots; ++k)
                if (old[k].shared != nullptr)
                {
                    size_t i = Start(old[k].key);
                    while (m_entries[i].shared != nullptr)
                        i = (i + 1) & m_mask;
                    m_entries[i] = old[k];
                }
        }

        std::unique_ptr<Entry[]> m_entries;
        size_t m_mask = 0;
        int m_shift = 63;
        size_t m_count = 0;
    };

    /// What tells a slot's name, apart from the name itself: the keys stay together in a few
    /// cache lines.
    struct Key
    {
        NameKey key;
        const uint8_t* bytes = nullptr;
    };
    Key m_keys[kSlots];
    Name m_names[kSlots];
    KeptNames m_kept;
    /// True when a slot may hold a name longer than 16 bytes (set when one is stored).
    bool m_longNames = false;
    uint64_t m_generation = 1;
};

/// The tables of one load, kept per thread from load to load (a table is large, and setting one
/// up costs more than reading a small tree): the thread's set, Reset for the load, or a set of the
/// load's own when a load on the same thread already holds the thread's.
template <class Tables> class ThreadLoadTables
{
public:
    ThreadLoadTables()
    {
        thread_local std::unique_ptr<Slot> t_slot;
        if (t_slot == nullptr)
            t_slot = std::make_unique<Slot>();
        if (t_slot->inUse)
        {
            m_own = std::make_unique<Tables>();
            m_tables = m_own.get();
            return;
        }
        m_slot = t_slot.get();
        m_slot->inUse = true;
        m_tables = &m_slot->tables;
        m_tables->Reset();
    }
    ~ThreadLoadTables()
    {
        if (m_slot != nullptr)
            m_slot->inUse = false;
    }
    ThreadLoadTables(const ThreadLoadTables&) = delete;
    ThreadLoadTables& operator=(const ThreadLoadTables&) = delete;

    Tables* operator->() const noexcept { return m_tables; }

private:
    struct Slot
    {
        Tables tables;
        bool inUse = false;
    };
    Slot* m_slot = nullptr;
    Tables* m_tables = nullptr;
    std::unique_ptr<Tables> m_own;
};

/// The two name tables of a load of XML text. A table keeps names across loads, so it serves one
/// way of decoding names only: these are the XML text reader's (names decoded from their _xHHHH_
/// escapes), not for a reader that decodes names otherwise.
struct XMLTextNames
{
    static constexpr int kGuessedDepths = 32;
    static constexpr int kGuessedAttributes = 8;

    XMLNameCache<SharedElementName> elements;
    XMLNameCache<SharedAttributeName> attributes;
    /// Guesses at the names to come, each checked against the bytes before it is taken: the name
    /// of the element opened last at each depth (which is also the name its closing tag carries)
    /// and, for each slot of element names, its attributes in the order they came last. A guess
    /// holds the key and table slot of the name read last in its place; only names of up to 16
    /// bytes, whose keys tell every byte, are taken as guesses, so they stay sound from load to
    /// load.
    NameGuess elementAt[kGuessedDepths];
    NameGuess attributesOf[XMLNameCache<SharedElementName>::kSlots][kGuessedAttributes];

    void Reset() noexcept
    {
        elements.Reset();
        attributes.Reset();
    }
};

} // namespace ze::detail
