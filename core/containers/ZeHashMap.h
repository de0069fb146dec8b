// ZeHashMap: a power-of-two array of small sorted buckets, with key traits for texts and integers.
#pragma once

#include "core/containers/ZeArray.h"

#include <cstdint>
#include <type_traits>
#include <utility>

/// How a map hashes and orders its keys. Specialised for the key types in use.
template <class K> struct ZeHashMapKeyTraits;

/// Text keys: the case-insensitive hash and order (accents folded in the order).
template <int N> struct ZeHashMapKeyTraits<ZeStringT<N>>
{
    static uint32_t Hash(const ZeStringT<N>& key) noexcept { return key.HashNoCase(); }
    template <int M> static int32_t Compare(const ZeStringT<N>& a, const ZeStringT<M>& b) noexcept
    {
        return a.CompareNoCase(0, b, 0, 2147483647);
    }
};

namespace ze::detail
{
/// The hash of 64-bit integer and pointer keys: the low 32 bits x give x ^ (x >> 7).
constexpr uint32_t HashWide(uint64_t key) noexcept
{
    const uint32_t x = static_cast<uint32_t>(key);
    return x ^ (x >> 7);
}
} // namespace ze::detail

/// 64-bit integer keys, ordered as signed numbers.
template <> struct ZeHashMapKeyTraits<int64_t>
{
    static uint32_t Hash(int64_t key) noexcept { return ze::detail::HashWide(static_cast<uint64_t>(key)); }
    static int32_t Compare(int64_t a, int64_t b) noexcept { return a < b ? -1 : (a > b ? 1 : 0); }
};

/// Pointer keys: their addresses as 64-bit integers.
template <class T> struct ZeHashMapKeyTraits<T*>
{
    static uint32_t Hash(const T* key) noexcept { return ze::detail::HashWide(reinterpret_cast<uintptr_t>(key)); }
    static int32_t Compare(const T* a, const T* b) noexcept
    {
        return ZeHashMapKeyTraits<int64_t>::Compare(static_cast<int64_t>(reinterpret_cast<uintptr_t>(a)),
                                                    static_cast<int64_t>(reinterpret_cast<uintptr_t>(b)));
    }
};

/// 16-bit keys (characters of the text codecs): the key is its own hash; unsigned order.
template <> struct ZeHashMapKeyTraits<uint16_t>
{
    static uint32_t Hash(uint16_t key) noexcept { return key; }
    static int32_t Compare(uint16_t a, uint16_t b) noexcept { return static_cast<int32_t>(a) - b; }
};
template <> struct ZeHashMapKeyTraits<char16_t>
{
    static uint32_t Hash(char16_t key) noexcept { return key; }
    static int32_t Compare(char16_t a, char16_t b) noexcept { return static_cast<int32_t>(a) - b; }
};

/// One entry of a map: the key followed by the value.
template <class K, class V> struct ZeHashMapEntry
{
    K key;
    V value;
};

template <class K, class V>
struct ZeIsTriviallyRelocatable<ZeHashMapEntry<K, V>>
    : std::bool_constant<kZeIsTriviallyRelocatable<K> && kZeIsTriviallyRelocatable<V>>
{
};

/// A map from keys to values: a power-of-two array of buckets, each a small array of up to four
/// entries kept inline and sorted by key, so a look-up is one hash and a bisection in one bucket.
///
/// Created empty; the first Insert gives it 32 buckets unless the owner sized it with
/// SetBucketCount. Equal keys are not replaced: the map then holds both. Owns its entries; an
/// owned value is a std::unique_ptr (deleted with its entry unless a removal keeps it), a plain
/// pointer value is never deleted. Not copyable; movable. No locks: the owner guards it. Throws
/// only std::bad_alloc.
template <class K, class V, class Traits = ZeHashMapKeyTraits<K>> class ZeHashMap
{
public:
    using Entry = ZeHashMapEntry<K, V>;
    using Bucket = ZeSmallArray<Entry, 4>;

    ZeHashMap() noexcept = default;
    ZeHashMap(const ZeHashMap&) = delete;
    ZeHashMap& operator=(const ZeHashMap&) = delete;
    ZeHashMap(ZeHashMap&& other) noexcept
        : m_buckets(std::move(other.m_buckets))
        , m_mask(std::exchange(other.m_mask, 0))
        , m_count(std::exchange(other.m_count, 0))
    {
    }
    ZeHashMap& operator=(ZeHashMap&& other) noexcept
    {
        m_buckets = std::move(other.m_buckets);
        m_mask = std::exchange(other.m_mask, 0);
        m_count = std::exchange(other.m_count, 0);
        return *this;
    }

    int32_t Count() const noexcept { return m_count; }
    int32_t BucketCount() const noexcept { return m_buckets.Count(); }
    int32_t BucketCapacity() const noexcept { return m_buckets.Capacity(); }
    int32_t Mask() const noexcept { return m_mask; }
    const Bucket& GetBucket(int32_t index) const noexcept { return m_buckets[index]; }

    /// Sizes the bucket array for about n entries: n above 2 rounds up to a power of two. Meant
    /// for an empty map about to be filled; entries already held are redistributed.
    void SetBucketCount(int32_t n)
    {
        n = ZeCapacityFor(n, 2);
        if (m_count > 0 && n > 0 && n != m_buckets.Count())
        {
            Redistribute(n);
            return;
        }
        Resize(n);
    }

    /// Adds an entry at its sorted place in its bucket; returns the stored value.
    V& Insert(K key, V value)
    {
        if (m_buckets.Count() <= 0)
            SetBucketCount(32);
        Bucket& bucket = BucketOf(key);
        const int32_t index = InsertIntoBucket(bucket, Entry{std::move(key), std::move(value)});
        ++m_count;
        return bucket[index].value;
    }

    /// Stores an entry at its place in a bucket kept in ascending key order, before any entry with
    /// an equal key, and answers its index: buckets under 8 entries are scanned from the front,
    /// longer ones append after a last key not above it, go first before a first key not below it,
    /// or are bisected. Does not count the entry.
    static int32_t InsertIntoBucket(Bucket& bucket, Entry entry)
    {
        return bucket.InsertSorted(std::move(entry), Order());
    }

    /// Text maps: adds an entry under a copy of the given text (any text type, or a program's
    /// 8-bit literal, borrowed), hashed and ordered as the map's keys; returns the stored value.
    template <int M> V& InsertText(const ZeStringT<M>& key, V value) { return Insert(K(key), std::move(value)); }
    V& InsertText(const char* literal, V value) { return Insert(K::Borrow(literal), std::move(value)); }

    /// The value of an entry with the key, or null.
    V* Find(const K& key) noexcept
    {
        if (m_buckets.Count() <= 0)
            return nullptr;
        Bucket& bucket = BucketOf(key);
        const int32_t index = bucket.BinarySearch(key, Order());
        return index < 0 ? nullptr : &bucket[index].value;
    }
    const V* Find(const K& key) const noexcept { return const_cast<ZeHashMap*>(this)->Find(key); }

    bool Contains(const K& key) const noexcept { return Find(key) != nullptr; }

    /// Removes one entry with the key (nothing when there is none). An owned value is deleted
    /// unless keep, which lets go of it without deleting.
    void Remove(const K& key, bool keep)
    {
        if (m_buckets.Count() <= 0)
            SetBucketCount(32);
        Bucket& bucket = BucketOf(key);
        const int32_t index = bucket.BinarySearch(key, Order());
        if (index < 0)
            return;
        if (keep)
            Forget(bucket[index].value);
        bucket.RemoveAt(index, false, true);
        --m_count;
    }

    /// Releases every entry and the bucket array; the next Insert starts again with 32 buckets.
    void Clear() noexcept
    {
        m_mask = 0;
        ClearBuckets(false, true);
    }

    /// Empties every bucket (owned values let go of without deleting when keep) and frees their
    /// heap blocks; with freeBuckets the bucket array is freed too, otherwise it keeps its storage.
    /// Either way the map has no buckets afterwards.
    void ClearBuckets(bool keep, bool freeBuckets) noexcept
    {
        for (Bucket& bucket : m_buckets)
        {
            ReleaseValues(bucket, keep);
            bucket.Clear();
        }
        if (freeBuckets)
            m_buckets.Free();
        else
            m_buckets.ClearItems();
        m_count = 0;
    }

    /// Empties one bucket (owned values let go of without deleting when keep); with freeBlock its
    /// storage is freed, otherwise kept for refilling.
    void ClearBucket(int32_t index, bool keep, bool freeBlock) noexcept
    {
        Bucket& bucket = m_buckets[index];
        m_count -= bucket.Count();
        ReleaseValues(bucket, keep);
        if (freeBlock)
            bucket.Clear();
        else
            bucket.ClearItems();
    }

    /// Calls f(key, value) for every entry, bucket by bucket.
    template <class F> void ForEach(F&& f)
    {
        for (Bucket& bucket : m_buckets)
            for (Entry& e : bucket)
                f(static_cast<const K&>(e.key), e.value);
    }
    template <class F> void ForEach(F&& f) const
    {
        for (const Bucket& bucket : m_buckets)
            for (const Entry& e : bucket)
                f(e.key, e.value);
    }

private:
    struct Order
    {
        int32_t operator()(const Entry& a, const Entry& b) const noexcept { return Traits::Compare(a.key, b.key); }
        int32_t operator()(const Entry& a, const K& key) const noexcept { return Traits::Compare(a.key, key); }
    };

    Bucket& BucketOf(const K& key) noexcept
    {
        return m_buckets[static_cast<int32_t>(Traits::Hash(key) & static_cast<uint32_t>(m_mask))];
    }

    // Lets go of an owned value without deleting it; other values own nothing.
    static void Forget(V& value) noexcept
    {
        if constexpr (ze::detail::kIsUniquePtr<V>)
            static_cast<void>(value.release());
    }

    static void ReleaseValues(Bucket& bucket, bool keep) noexcept
    {
        if (keep)
            for (Entry& e : bucket)
                Forget(e.value);
    }

    // Sets the number of buckets: dropped buckets release their entries, new ones start empty.
    void Resize(int32_t n)
    {
        if (m_buckets.Count() >= n)
        {
            for (int32_t i = n; i < m_buckets.Count(); ++i)
                m_count -= m_buckets[i].Count();
            m_buckets.Truncate(n, false);
        }
        else
        {
            m_buckets.Reserve(n);
            while (m_buckets.Count() < n)
                m_buckets.AddEmpty();
        }
        m_mask = n - 1;
    }

    // Moves every entry to its bucket under the new mask, so that no entry is lost to look-ups.
    void Redistribute(int32_t n)
    {
        ZeArray<Entry> entries;
        entries.Reserve(m_count);
        for (Bucket& bucket : m_buckets)
        {
            for (Entry& e : bucket)
                entries.Add(std::move(e));
            bucket.Clear();
        }
        m_count = 0;
        Resize(n);
        for (Entry& e : entries)
            Insert(std::move(e.key), std::move(e.value));
    }

    ZeArray<Bucket> m_buckets;
    int32_t m_mask = 0;
    int32_t m_count = 0;
};

/// A map holds its buckets on the heap and no pointer into itself.
template <class K, class V, class Traits> struct ZeIsTriviallyRelocatable<ZeHashMap<K, V, Traits>> : std::true_type
{
};
