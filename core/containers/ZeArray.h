// Growable arrays: ZeArray (heap), ZeSmallArray (inline room), ZeAlignedArray (32-byte aligned heap), with their
// searches and sort.
#pragma once

#include "core/ZeAssert.h"
#include "core/ZeForward.h"
#include "core/containers/ZeRelocatable.h"
#include "core/numeric/ZeBits.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

/// The capacity an array gives n items: n itself up to the threshold (the inline room K of an
/// array that has one, else 2), otherwise the smallest power of two >= n.
constexpr int32_t ZeCapacityFor(int32_t n, int32_t threshold) noexcept
{
    if (n <= threshold)
        return n < 0 ? 0 : n;
    return static_cast<int32_t>(ZeRoundUpToPowerOfTwo(static_cast<uint32_t>(n)));
}

/// The same rule for 64-bit sizes (threshold 2), used for byte buffers of streams.
constexpr int64_t ZeCapacityFor64(int64_t n) noexcept
{
    if (n <= 2)
        return n < 0 ? 0 : n;
    return static_cast<int64_t>(ZeRoundUpToPowerOfTwo64(static_cast<uint64_t>(n)));
}

/// An owned object held by std::unique_ptr has no pointer into the holder: it moves as bytes.
template <class T> struct ZeIsTriviallyRelocatable<std::unique_ptr<T>> : std::true_type
{
};

/// Three-way comparison of texts ignoring ASCII case, accents folded (string lists, string keys).
struct ZeCompareNoCase
{
    template <class A, class B> int32_t operator()(const A& a, const B& b) const noexcept
    {
        return a.CompareNoCase(0, b, 0, 2147483647);
    }
};

/// Three-way comparison of texts in natural order (file names: "Take 2" before "Take 10").
struct ZeCompareNatural
{
    template <class A, class B> int32_t operator()(const A& a, const B& b) const noexcept
    {
        return a.CompareNatural(0, b, 0, 2147483647);
    }
};

/// Three-way numeric comparison (integer keys, positions).
struct ZeCompareNumeric
{
    template <class A, class B> int32_t operator()(const A& a, const B& b) const noexcept
    {
        return a < b ? -1 : (b < a ? 1 : 0);
    }
};

namespace ze::detail
{
enum class ArrayHeap
{
    Plain,   ///< malloc/realloc/free
    Aligned, ///< 32-byte aligned blocks
};

/// Sorting takes its scratch buffer from the stack below this many bytes, else from the heap.
inline constexpr size_t kSortStackBytes = 204800;

constexpr bool SortScratchOnHeap(int64_t count, size_t itemSize) noexcept
{
    return static_cast<uint64_t>(count) * itemSize >= kSortStackBytes;
}

/// Heap blocks of arrays; all throw std::bad_alloc when the heap cannot supply a block.
void* PlainReallocate(void* block, size_t bytes);
void PlainFree(void* block) noexcept;
void* AlignedAllocate(size_t bytes);
void* AlignedReallocate(void* block, size_t oldBytes, size_t newBytes);
void AlignedFree(void* block) noexcept;

/// Raises ZeException "Index out of range." (code 0).
[[noreturn]] void ThrowIndexOutOfRange();

template <class T> inline constexpr bool kIsUniquePtr = false;
template <class T, class D> inline constexpr bool kIsUniquePtr<std::unique_ptr<T, D>> = true;

/// Lets go of what an item owns before the slot is destroyed or forgotten: an owning pointer's
/// object is deleted unless keep (the slot becomes null either way); an owned unique_ptr is
/// released without deleting when keep. Other items own nothing beyond their destructor.
template <class T> void ReleaseItem(T& item, bool keep) noexcept
{
    if constexpr (std::is_pointer_v<T> && std::is_object_v<std::remove_pointer_t<T>>)
    {
        static_assert(sizeof(std::remove_pointer_t<T>) > 0, "an owned object's type must be complete");
        if (!keep)
            delete item;
        item = nullptr;
    }
    else if constexpr (std::is_pointer_v<T>)
    {
        item = nullptr;
    }
    else if constexpr (kIsUniquePtr<T>)
    {
        if (keep)
            static_cast<void>(item.release());
    }
}

/// Inline room for K items, left unconstructed.
template <class T, int K> struct InlineRoom
{
    T* Get() noexcept { return reinterpret_cast<T*>(m_bytes); }
    alignas(T) unsigned char m_bytes[K * sizeof(T)];
};
template <class T> struct InlineRoom<T, 0>
{
    T* Get() noexcept { return nullptr; }
};

/// The body shared by ZeArray, ZeSmallArray and ZeAlignedArray. Items [0, count) are live objects;
/// slots beyond count are raw storage. Items whose type is trivially relocatable move as bytes
/// (realloc, memmove); others are moved one by one.
template <class T, int K, ArrayHeap H> class ArrayCore
{
    static_assert(K >= 0, "inline room cannot be negative");
    static_assert(H == ArrayHeap::Aligned ? alignof(T) <= 32 : alignof(T) <= alignof(std::max_align_t),
                  "the array's heap does not align this type");

    static constexpr bool kBitwise = kZeIsTriviallyRelocatable<T>;

public:
    using ValueType = T;
    static constexpr int32_t kInlineRoom = K;
    /// Capacities up to this value are taken exactly; above it they round up to powers of two.
    static constexpr int32_t kThreshold = K > 0 ? K : 2;

    ArrayCore() noexcept = default;
    ArrayCore(const ArrayCore&) = delete;
    ArrayCore& operator=(const ArrayCore&) = delete;
    ArrayCore(ArrayCore&& other) noexcept { TakeFrom(other); }
    ArrayCore& operator=(ArrayCore&& other) noexcept
    {
        if (this != &other)
        {
            Free();
            TakeFrom(other);
        }
        return *this;
    }
    /// Destroys the items (a pointer item's object is not deleted: owners call DeleteAll).
    ~ArrayCore() { Free(); }

    T* Items() noexcept { return m_items; }
    const T* Items() const noexcept { return m_items; }
    int32_t Capacity() const noexcept { return m_capacity; }
    int32_t Count() const noexcept { return m_count; }
    bool IsEmpty() const noexcept { return m_count == 0; }
    /// True while the items live in the inline room (capacity 1..K).
    bool UsesInlineRoom() const noexcept { return K > 0 && m_capacity >= 1 && m_capacity <= K; }

    T& operator[](int32_t index) noexcept
    {
        ZE_ASSERT(index >= 0 && index < m_count && "array index out of range");
        return m_items[index];
    }
    const T& operator[](int32_t index) const noexcept
    {
        ZE_ASSERT(index >= 0 && index < m_count && "array index out of range");
        return m_items[index];
    }
    T* begin() noexcept { return m_items; }
    T* end() noexcept { return m_items + m_count; }
    const T* begin() const noexcept { return m_items; }
    const T* end() const noexcept { return m_items + m_count; }

    /// Appends a copy of the item, growing by the capacity rule; returns the stored item.
    T& Add(const T& item) { return AddImpl(item); }
    T& Add(T&& item) { return AddImpl(std::move(item)); }

    /// Appends n copies of the item, room for all of them made first; nothing for n <= 0. The item
    /// may be one of this array's own.
    void AddCopies(int32_t n, const T& item)
    {
        if (n <= 0)
            return;
        const T copy(item);
        Reserve(m_count + n);
        for (int32_t i = 0; i < n; ++i)
            AddImpl(copy);
    }

    /// Appends a default-initialised slot for the caller to fill.
    T* AddEmpty()
    {
        Grow(m_count + 1);
        T* slot = ::new (static_cast<void*>(m_items + m_count)) T;
        ++m_count;
        return slot;
    }

    /// Inserts at index clamped to 0..count; later items move up one place. Returns the index used.
    int32_t Insert(int32_t index, const T& item) { return InsertImpl(index, item); }
    int32_t Insert(int32_t index, T&& item) { return InsertImpl(index, std::move(item)); }

    /// Removes item index; later items move down. Unless keep, an owning pointer's object is
    /// deleted. With shrink, ShrinkToFit follows. Throws ZeException "Index out of range." for an
    /// index outside 0..count-1 and leaves the array unchanged.
    void RemoveAt(int32_t index, bool keep, bool shrink)
    {
        if (index < 0 || index >= m_count)
            ThrowIndexOutOfRange();
        ReleaseItem(m_items[index], keep);
        if constexpr (kBitwise)
        {
            m_items[index].~T();
            std::memmove(static_cast<void*>(m_items + index), static_cast<const void*>(m_items + index + 1),
                         static_cast<size_t>(m_count - index - 1) * sizeof(T));
        }
        else
        {
            for (int32_t i = index; i + 1 < m_count; ++i)
                m_items[i] = std::move(m_items[i + 1]);
            m_items[m_count - 1].~T();
        }
        --m_count;
        if (shrink)
            ShrinkToFit();
    }

    /// Moves the item at from to to (both cut to 0 .. count - 1), shifting the items between them
    /// by one place; nothing when they are equal or the array is empty.
    void Move(int32_t from, int32_t to)
    {
        if (m_count == 0)
            return;
        from = from < 0 ? 0 : (from >= m_count ? m_count - 1 : from);
        to = to < 0 ? 0 : (to >= m_count ? m_count - 1 : to);
        if (from == to)
            return;
        T item = std::move(m_items[from]);
        for (int32_t i = from; i < to; ++i)
            m_items[i] = std::move(m_items[i + 1]);
        for (int32_t i = from; i > to; --i)
            m_items[i] = std::move(m_items[i - 1]);
        m_items[to] = std::move(item);
    }

    /// Rotates the items left by n places: the first n move, in order, to the end and the others
    /// move n places forward. n <= 0 changes nothing; a larger n than the count wraps around.
    void RotateLeft(int32_t n)
    {
        if (n <= 0 || m_count < 2)
            return;
        n %= m_count;
        if (n == 0)
            return;
        // Three reversals: each item is swapped, never copied, so any movable item works.
        auto reverse = [this](int32_t first, int32_t last)
        {
            for (; first < last; ++first, --last)
                std::swap(m_items[first], m_items[last]);
        };
        reverse(0, n - 1);
        reverse(n, m_count - 1);
        reverse(0, m_count - 1);
    }

    /// Move for an index that may be outside the array: nothing when from lies outside 0 .. count - 1
    /// or equals to; to is cut to the array.
    void MoveChecked(int32_t from, int32_t to)
    {
        if (from < 0 || from >= m_count || from == to)
            return;
        Move(from, to);
    }

    /// Hands every item to other: an empty other takes the storage over, otherwise the items are
    /// appended to it. This array is left empty.
    void MoveAllTo(ArrayCore& other)
    {
        if (&other == this)
            return;
        if (other.IsEmpty())
        {
            other = std::move(*this);
            return;
        }
        other.Reserve(other.m_count + m_count);
        for (int32_t i = 0; i < m_count; ++i)
            other.Add(std::move(m_items[i]));
        Free();
    }

    /// Grows to the capacity rule for n unless the capacity already holds n. Never shrinks.
    void Reserve(int32_t n)
    {
        n = ZeCapacityFor(n, kThreshold);
        if (m_capacity < n)
            SetCapacity(n);
    }

    /// Sets the storage to exactly n items (0 frees it). The caller keeps count <= n.
    void SetCapacity(int32_t n)
    {
        ZE_ASSERT(n >= m_count && "SetCapacity below the item count");
        const int32_t old = m_capacity;
        if (n <= 0)
        {
            if (IsHeapCapacity(old))
                FreeBlock(m_items);
            m_items = nullptr;
            m_capacity = 0;
        }
        else if (n > K)
        {
            if (IsHeapCapacity(old))
            {
                m_items = ReallocateBlock(m_items, old, n);
            }
            else
            {
                // From no storage or from the inline room into a new heap block.
                T* block = AllocateBlock(n);
                if (old > 0)
                    Relocate(block, m_items, m_count);
                m_items = block;
            }
            m_capacity = n;
        }
        else
        {
            T* room = m_room.Get();
            if (IsHeapCapacity(old))
            {
                Relocate(room, m_items, m_count);
                FreeBlock(m_items);
            }
            m_items = room;
            m_capacity = n;
        }
    }

    /// Sets the capacity to the rule for count when it differs (frees the storage at count 0; a
    /// small array that fits its inline room moves back into it).
    void ShrinkToFit()
    {
        const int32_t n = ZeCapacityFor(m_count, kThreshold);
        if (n != m_capacity)
            SetCapacity(n);
    }

    /// Drops items n..count-1 (an owning pointer's object is deleted unless keep) and sets the
    /// capacity to the rule for n. Nothing when n >= count (a reserved capacity stays); a negative
    /// n empties the array.
    void Truncate(int32_t n, bool keep)
    {
        if (n >= m_count)
            return;
        if (n < 0)
            n = 0;
        for (int32_t i = n; i < m_count; ++i)
        {
            ReleaseItem(m_items[i], keep);
            m_items[i].~T();
        }
        m_count = n;
        const int32_t capacity = ZeCapacityFor(n, kThreshold);
        if (capacity != m_capacity)
            SetCapacity(capacity);
    }

    /// Destroys the items and frees the storage (a small array frees only a heap block); the array
    /// is then empty with no storage. Pointer items' objects are not deleted.
    void Free() noexcept
    {
        if (m_items == nullptr)
        {
            m_count = 0;
            return;
        }
        DestroyItems();
        if (IsHeapCapacity(m_capacity))
            FreeBlock(m_items);
        m_items = nullptr;
        m_capacity = 0;
    }

    /// Releases every item and frees the storage (the string arrays' way of emptying).
    void Clear() noexcept { Free(); }

    /// Deletes the object of every non-null owning pointer, then frees the storage.
    void DeleteAll() noexcept
    {
        for (int32_t i = 0; i < m_count; ++i)
            ReleaseItem(m_items[i], false);
        Free();
    }

    /// Destroys the items and sets count to 0; the storage stays for refilling.
    void ClearItems() noexcept { DestroyItems(); }

    // Searches and sorted insertion over an array kept in ascending order. A comparison takes an
    // item first and the key second and returns a negative, zero or positive int32.

    /// Index of an item equal to the key within first..last, or -1. Among equal items, the one the
    /// bisection meets first.
    template <class Key, class Compare>
    int32_t BinarySearch(int32_t first, int32_t last, const Key& key, Compare compare) const
    {
        int32_t n = last - first + 1;
        if (n <= 0)
            return -1;
        ZE_ASSERT(first >= 0 && last < m_count && "search range outside the array");
        while (first <= last)
        {
            if (n == 1)
                return compare(m_items[first], key) == 0 ? first : -1;
            const int32_t mid = first + (n - 1) / 2;
            const int32_t c = compare(m_items[mid], key);
            if (c == 0)
                return mid;
            if (c < 0)
                first = mid + 1;
            else
                last = mid - 1;
            n = last - first + 1;
        }
        return -1;
    }
    template <class Key, class Compare> int32_t BinarySearch(const Key& key, Compare compare) const
    {
        return BinarySearch(0, m_count - 1, key, compare);
    }

    /// Where the key goes to keep the order: before the first greater item; after the last item
    /// when that one is equal, before the first when that one is equal.
    template <class Key, class Compare> int32_t InsertionPoint(const Key& key, Compare compare) const
    {
        if (m_count == 0)
            return 0;
        if (compare(m_items[m_count - 1], key) <= 0)
            return m_count;
        if (m_count == 1 || compare(m_items[0], key) >= 0)
            return 0;
        return Bracket(key, compare, true);
    }

    /// Index of an equal item, else of the neighbour below the key (or above with roundUp); -1
    /// when empty.
    template <class Key, class Compare> int32_t FindNearest(const Key& key, bool roundUp, Compare compare) const
    {
        if (m_count == 0)
            return -1;
        if (m_count == 1 || compare(m_items[0], key) >= 0)
            return 0;
        if (compare(m_items[m_count - 1], key) <= 0)
            return m_count - 1;
        return Bracket(key, compare, roundUp);
    }

    /// Inserts the item at its sorted place and returns the index. Short arrays (under 8 items)
    /// are scanned and the item goes before the first item >= it; longer ones append when the last
    /// item is <= the item and otherwise bisect.
    template <class Compare> int32_t InsertSorted(const T& item, Compare compare)
    {
        return InsertImpl(SortedPosition(item, compare), item);
    }
    template <class Compare> int32_t InsertSorted(T&& item, Compare compare)
    {
        return InsertImpl(SortedPosition(item, compare), std::move(item));
    }

    /// Inserts the item at its sorted place unless an equal item is already there; answers true
    /// when one was found (nothing added).
    template <class Compare> bool AddSortedUnique(const T& item, Compare compare)
    {
        if (BinarySearch(item, compare) >= 0)
            return true;
        InsertImpl(SortedPosition(item, compare), item);
        return false;
    }

    /// Stable insertion sort of the items first..last (both included): an item moves down while
    /// its predecessor must come after it (compare answers above 0). Equal items keep their order;
    /// nothing is allocated, so it suits short or nearly sorted runs on the audio thread.
    template <class Compare> void InsertionSort(int32_t first, int32_t last, Compare compare) noexcept
    {
        InsertionSort(m_items, first, last, compare);
    }
    /// The same over items held elsewhere (a queue kept in another container).
    template <class Compare> static void InsertionSort(T* items, int32_t first, int32_t last, Compare compare) noexcept
    {
        for (int32_t i = first + 1; i <= last; ++i)
            for (int32_t j = i; j > first && compare(items[j - 1], items[j]) > 0; --j)
                std::swap(items[j - 1], items[j]);
    }

    /// Stable bottom-up merge sort. Items that move as bytes take a stack scratch buffer below
    /// 200 KB (no allocation), a heap one above; other items use a heap scratch buffer.
    template <class Compare> void Sort(Compare compare)
    {
        if (m_count < 2)
            return;
        if constexpr (kBitwise)
        {
            if (!SortScratchOnHeap(m_count, sizeof(T)))
            {
                alignas(64) unsigned char scratch[kSortStackBytes];
                MergeSortBitwise(reinterpret_cast<T*>(scratch), compare);
            }
            else
            {
                const size_t bytes = static_cast<size_t>(m_count) * sizeof(T);
                std::unique_ptr<void, void (*)(void*)> scratch(
                    H == ArrayHeap::Aligned ? AlignedAllocate(bytes) : PlainReallocate(nullptr, bytes),
                    H == ArrayHeap::Aligned ? &AlignedFreeThunk : &PlainFreeThunk);
                MergeSortBitwise(static_cast<T*>(scratch.get()), compare);
            }
        }
        else
        {
            MergeSortMoving(compare);
        }
    }

    // The numeric sorts. Floating-point values closer than 1e-10 count as equal and keep their
    // input order.

    /// Ascending: doubles and floats with the tolerance (float differences taken in double),
    /// 32-bit integers exactly.
    void Sort() requires(std::is_same_v<T, double> || std::is_same_v<T, float> || std::is_same_v<T, int32_t>)
    {
        if constexpr (std::is_same_v<T, int32_t>)
            Sort([](int32_t l, int32_t r) noexcept { return l > r ? 1 : 0; });
        else
            Sort([](T l, T r) noexcept { return static_cast<double>(l) - static_cast<double>(r) > 1e-10 ? 1 : 0; });
    }
    /// Ascending magnitude of floats.
    void SortByMagnitude() requires std::is_same_v<T, float>
    {
        Sort([](float l, float r) noexcept
             { return static_cast<double>(Magnitude(l)) - Magnitude(r) > 1e-10 ? 1 : 0; });
    }
    /// Descending magnitude of floats.
    void SortByMagnitudeDescending() requires std::is_same_v<T, float>
    {
        Sort([](float l, float r) noexcept
             { return static_cast<double>(Magnitude(r)) - Magnitude(l) > 1e-10 ? 1 : 0; });
    }
    /// 32-bit values in the comparator's order: the right item goes first when comparator(left,
    /// right) > 0 (CompareDescending sorts unsigned values from large to small).
    void SortWith(int32_t (*comparator)(const uint32_t*, const uint32_t*)) requires(std::is_same_v<T, int32_t> ||
                                                                                    std::is_same_v<T, uint32_t>)
    {
        Sort([comparator](const T& l, const T& r)
             { return comparator(reinterpret_cast<const uint32_t*>(&l), reinterpret_cast<const uint32_t*>(&r)); });
    }
    /// Records that begin with a signed 64-bit time (timed events), ascending; equal times keep
    /// the order in which they were added.
    void SortByTime() requires(std::is_standard_layout_v<T> && sizeof(T) >= sizeof(int64_t))
    {
        Sort([](const T& l, const T& r) noexcept
             { return LeadingField<int64_t>(l) > LeadingField<int64_t>(r) ? 1 : 0; });
    }
    /// Records that begin with a double key (curve points by position), ascending with the tolerance.
    void SortByKey() requires(std::is_standard_layout_v<T> && sizeof(T) >= sizeof(double))
    {
        Sort([](const T& l, const T& r) noexcept
             { return LeadingField<double>(l) - LeadingField<double>(r) > 1e-10 ? 1 : 0; });
    }
    /// Inserts value into an ascending array of doubles, before the first item not below it by more
    /// than 1e-10 (short arrays are scanned, longer ones bisected within the tolerance); returns the index.
    int32_t InsertSorted(double value) requires std::is_same_v<T, double>
    {
        return InsertImpl(SortedPositionWithTolerance(value), value);
    }

private:
    static float Magnitude(float v) noexcept { return v < 0 ? -v : v; }

    template <class F> static F LeadingField(const T& item) noexcept
    {
        F field;
        std::memcpy(&field, static_cast<const void*>(&item), sizeof field);
        return field;
    }

    int32_t SortedPositionWithTolerance(double value) const noexcept
    {
        const int32_t n = m_count;
        if (n < 8)
        {
            int32_t i = 0;
            while (i < n && m_items[i] - value < -1e-10)
                ++i;
            return i;
        }
        if (m_items[n - 1] - value <= 1e-10)
            return n;
        if (m_items[0] - value >= -1e-10)
            return 0;
        int32_t lo = 0, hi = n - 1;
        for (;;)
        {
            if (lo == hi - 1)
                return hi;
            const int32_t len = hi - lo + 1;
            const int32_t half = len / 2;
            if (half == 0)
                return lo;
            const int32_t mid = lo + half - ((len & 1) == 0 ? 1 : 0);
            const double d = m_items[mid] - value;
            if (d < -1e-10)
                lo = mid;
            else if (d > 1e-10)
                hi = mid;
            else
                return mid;
        }
    }

    static void AlignedFreeThunk(void* p) { AlignedFree(p); }
    static void PlainFreeThunk(void* p) { PlainFree(p); }

    bool IsHeapCapacity(int32_t capacity) const noexcept { return capacity > K; }

    bool Holds(const T* p) const noexcept
    {
        return std::greater_equal<const T*>()(p, m_items) && std::less<const T*>()(p, m_items + m_count);
    }

    static T* AllocateBlock(int32_t n)
    {
        const size_t bytes = static_cast<size_t>(n) * sizeof(T);
        if constexpr (H == ArrayHeap::Aligned)
            return static_cast<T*>(AlignedAllocate(bytes));
        else
            return static_cast<T*>(PlainReallocate(nullptr, bytes));
    }
    static void FreeBlock(T* block) noexcept
    {
        if constexpr (H == ArrayHeap::Aligned)
            AlignedFree(block);
        else
            PlainFree(block);
    }
    T* ReallocateBlock(T* block, int32_t oldCapacity, int32_t n)
    {
        if constexpr (kBitwise)
        {
            const size_t bytes = static_cast<size_t>(n) * sizeof(T);
            if constexpr (H == ArrayHeap::Aligned)
                return static_cast<T*>(AlignedReallocate(block, static_cast<size_t>(oldCapacity) * sizeof(T), bytes));
            else
                return static_cast<T*>(PlainReallocate(block, bytes));
        }
        else
        {
            T* fresh = AllocateBlock(n);
            Relocate(fresh, block, m_count);
            FreeBlock(block);
            return fresh;
        }
    }

    /// Moves count live items from src to raw storage at dst; src is left as raw storage.
    static void Relocate(T* dst, T* src, int32_t count) noexcept
    {
        if constexpr (kBitwise)
        {
            if (count > 0)
                std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src),
                            static_cast<size_t>(count) * sizeof(T));
        }
        else
        {
            static_assert(std::is_nothrow_move_constructible_v<T>, "items must move without throwing");
            for (int32_t i = 0; i < count; ++i)
            {
                ::new (static_cast<void*>(dst + i)) T(std::move(src[i]));
                src[i].~T();
            }
        }
    }

    void DestroyItems() noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (int32_t i = 0; i < m_count; ++i)
                m_items[i].~T();
        }
        m_count = 0;
    }

    void TakeFrom(ArrayCore& other) noexcept
    {
        if (other.m_items != nullptr && other.UsesInlineRoom())
        {
            m_items = m_room.Get();
            Relocate(m_items, other.m_items, other.m_count);
        }
        else
        {
            m_items = other.m_items;
        }
        m_capacity = other.m_capacity;
        m_count = other.m_count;
        other.m_items = nullptr;
        other.m_capacity = 0;
        other.m_count = 0;
    }

    void Grow(int32_t n)
    {
        const int32_t target = ZeCapacityFor(n, kThreshold);
        if (m_capacity < target)
            SetCapacity(target);
    }

    template <class U> T& AddImpl(U&& item)
    {
        if (m_capacity < ZeCapacityFor(m_count + 1, kThreshold) && Holds(&item))
        {
            T copy(std::forward<U>(item));
            return AddImpl(std::move(copy));
        }
        Grow(m_count + 1);
        T* slot = ::new (static_cast<void*>(m_items + m_count)) T(std::forward<U>(item));
        ++m_count;
        return *slot;
    }

    template <class U> int32_t InsertImpl(int32_t index, U&& item)
    {
        if (index < 0)
            index = 0;
        if (index > m_count)
            index = m_count;
        if (Holds(&item))
        {
            T copy(std::forward<U>(item));
            return InsertImpl(index, std::move(copy));
        }
        Reserve(m_count + 1);
        if constexpr (kBitwise)
        {
            // Build the new item first so a throwing copy leaves the array as it was.
            alignas(T) unsigned char staged[sizeof(T)];
            ::new (static_cast<void*>(staged)) T(std::forward<U>(item));
            std::memmove(static_cast<void*>(m_items + index + 1), static_cast<const void*>(m_items + index),
                         static_cast<size_t>(m_count - index) * sizeof(T));
            std::memcpy(static_cast<void*>(m_items + index), staged, sizeof(T));
        }
        else
        {
            if (index == m_count)
            {
                ::new (static_cast<void*>(m_items + index)) T(std::forward<U>(item));
            }
            else
            {
                T value(std::forward<U>(item));
                ::new (static_cast<void*>(m_items + m_count)) T(std::move(m_items[m_count - 1]));
                for (int32_t i = m_count - 1; i > index; --i)
                    m_items[i] = std::move(m_items[i - 1]);
                m_items[index] = std::move(value);
            }
        }
        ++m_count;
        return index;
    }

    template <class Key, class Compare> int32_t Bracket(const Key& key, Compare& compare, bool roundUp) const
    {
        // item[lo] < key < item[hi] holds throughout.
        int32_t lo = 0;
        int32_t hi = m_count - 1;
        for (;;)
        {
            if (hi == lo + 1)
                return roundUp ? hi : lo;
            const int32_t mid = lo + (hi - lo) / 2;
            const int32_t c = compare(m_items[mid], key);
            if (c == 0)
                return mid;
            if (c < 0)
                lo = mid;
            else
                hi = mid;
        }
    }

    template <class Compare> int32_t SortedPosition(const T& item, Compare& compare) const
    {
        if (m_count < 8)
        {
            int32_t p = 0;
            while (p < m_count && compare(m_items[p], item) < 0)
                ++p;
            return p;
        }
        return InsertionPoint(item, compare);
    }

    // Merges runs of width w from src into dst for w = 1, 2, 4, ...; on equal items the left run's
    // item goes first, which keeps the sort stable.
    template <class Compare, class Move>
    static T* MergePasses(T* src, T* dst, int32_t count, Compare& compare, Move move)
    {
        for (int64_t width = 1; width < count; width *= 2)
        {
            for (int64_t i = 0; i < count; i += 2 * width)
            {
                const int64_t mid = i + width < count ? i + width : count;
                const int64_t hi = i + 2 * width < count ? i + 2 * width : count;
                int64_t a = i;
                int64_t b = mid;
                int64_t k = i;
                while (a < mid && b < hi)
                {
                    if (compare(src[a], src[b]) > 0)
                        move(dst + k++, src + b++, 1);
                    else
                        move(dst + k++, src + a++, 1);
                }
                if (a < mid)
                    move(dst + k, src + a, mid - a);
                else if (b < hi)
                    move(dst + k, src + b, hi - b);
            }
            std::swap(src, dst);
        }
        return src;
    }

    template <class Compare> void MergeSortBitwise(T* scratch, Compare& compare)
    {
        auto move = [](T* dst, T* src, int64_t n)
        { std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), static_cast<size_t>(n) * sizeof(T)); };
        T* result = MergePasses(m_items, scratch, m_count, compare, move);
        if (result != m_items)
            move(m_items, result, m_count);
    }

    template <class Compare> void MergeSortMoving(Compare& compare)
    {
        // The scratch holds live (moved-from) objects throughout, so every transfer is a move
        // assignment and an exception cannot leave raw storage behind.
        const int32_t count = m_count;
        struct Scratch
        {
            T* items = nullptr;
            int32_t count = 0;
            ~Scratch()
            {
                for (int32_t i = 0; i < count; ++i)
                    items[i].~T();
                FreeBlock(items);
            }
        } scratch;
        scratch.items = AllocateBlock(count);
        for (; scratch.count < count; ++scratch.count)
            ::new (static_cast<void*>(scratch.items + scratch.count)) T(std::move(m_items[scratch.count]));
        auto move = [](T* dst, T* src, int64_t n)
        {
            for (int64_t i = 0; i < n; ++i)
                dst[i] = std::move(src[i]);
        };
        // The items now sit in the scratch: merge from there, ending in whichever buffer.
        T* result = MergePasses(scratch.items, m_items, count, compare, move);
        if (result != m_items)
            move(m_items, result, count);
    }

    T* m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    [[no_unique_address]] InlineRoom<T, K> m_room;
};
} // namespace ze::detail

/// The comparator of descending unsigned order for SortWith: *b - *a as a wrapping 32-bit
/// difference read as signed (values more than 2^31 apart compare the wrong way round).
inline int32_t CompareDescending(const uint32_t* a, const uint32_t* b) noexcept
{
    return static_cast<int32_t>(*b - *a);
}

/// A growable array whose items always live on the heap (capacities 1, 2, 4, 8, ...).
///
/// Owns its items; pointer items are values to the array, and an owning list deletes their
/// objects with DeleteAll (or RemoveAt/Truncate without keep). Items that are trivially
/// relocatable move as bytes. Not copyable; movable. No locks: the owner guards it. RemoveAt
/// throws ZeException on a bad index; a heap failure throws std::bad_alloc.
template <class T> class ZeArray : public ze::detail::ArrayCore<T, 0, ze::detail::ArrayHeap::Plain>
{
public:
    ZeArray() noexcept = default;
    ZeArray(ZeArray&&) noexcept = default;
    ZeArray& operator=(ZeArray&&) noexcept = default;

    // String arrays only (ZeStringList.cpp).
    /// Releases every string, sets the capacity by the rule for other's count (0 frees the
    /// storage) and copies other's strings in order.
    ZeArray& operator=(const ZeArray& other) requires std::is_same_v<T, ZeString>;
    /// The strings in order with the separator between them; "" for no strings.
    T Join(const T& separator) const requires std::is_same_v<T, ZeString>;
    /// Appends the words of the first length characters of text: runs of ASCII letters and digits,
    /// everything else separating. With joinNumbers, each following run of digits only joins the word
    /// before it after one space ("LFO-1 Rate" gives "LFO 1" and "Rate").
    void AddWords(const char* text, int32_t length, bool joinNumbers) requires std::is_same_v<T, ZeString>;
    void AddWords(const char16_t* text, int32_t length, bool joinNumbers) requires std::is_same_v<T, ZeString>;
};

/// A growable array with inline room for K items: it lives inside the object while its capacity
/// is 1..K (growth there copies nothing) and moves to a heap block beyond K. Rules as ZeArray.
/// Because items may point into the object itself, it is not trivially relocatable: arrays of
/// small arrays move each one, which re-points it at its own inline room.
template <class T, int K> class ZeSmallArray : public ze::detail::ArrayCore<T, K, ze::detail::ArrayHeap::Plain>
{
    static_assert(K > 0, "a small array has inline room");

public:
    ZeSmallArray() noexcept = default;
    ZeSmallArray(ZeSmallArray&&) noexcept = default;
    ZeSmallArray& operator=(ZeSmallArray&&) noexcept = default;
};

/// A growable array whose heap blocks are 32-byte aligned for vector kernels, optionally with
/// inline room for K items (K = 0: every block on the aligned heap). Rules as ZeSmallArray.
template <class T, int K = 0> class ZeAlignedArray : public ze::detail::ArrayCore<T, K, ze::detail::ArrayHeap::Aligned>
{
public:
    ZeAlignedArray() noexcept = default;
    ZeAlignedArray(ZeAlignedArray&&) noexcept = default;
    ZeAlignedArray& operator=(ZeAlignedArray&&) noexcept = default;

    // Float arrays only (kernels/ZeAlignedArrayMatch.cpp, built on the vector kernels).
    /// Where a pattern (m samples) lines up best with a signal (n samples): the array becomes n
    /// long, entry i the mean of |signal[i + j] - pattern[j]| over j < min(m, n - i), and the answer
    /// is the first index of the smallest entry. -1 for n <= 0 (the array then empty); a pattern
    /// without samples gives zeros and 0.
    int32_t FindBestMatch(const float* signal, int32_t n, const float* pattern,
                          int32_t m) requires std::is_same_v<T, float>;
};

/// Arrays without inline room hold no pointer into themselves.
template <class T> struct ZeIsTriviallyRelocatable<ZeArray<T>> : std::true_type
{
};
template <class T> struct ZeIsTriviallyRelocatable<ZeAlignedArray<T, 0>> : std::true_type
{
};
