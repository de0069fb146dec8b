// ZeSortedArray: searches and inserts over arrays kept in ascending key order.
#pragma once

#include "core/ZeArray.h"

#include <cstdint>

/// Operations over a `ZeArray` whose items never decrease under a comparison cmp(item, key) that
/// answers a negative, zero or positive int. The arrays own nothing through these operations.
/// Below 8 items an insert scans and places the new item before the first item not below it; from
/// 8 items on it appends when the last item is not above it, goes first when the first item is not
/// below it, and otherwise bisects (an equal item met on the way takes the new one before it).
struct ZeSortedArray
{
    /// Index of an item equal to the key within first..last (pass 0 and count - 1), or -1.
    template <class Array, class Key, class Compare>
    static int32_t Find(const Array& array, int32_t first, int32_t last, const Key& key, Compare compare)
    {
        return array.BinarySearch(first, last, key, compare);
    }

    /// The index before which the key belongs in an array of at least two items.
    template <class Array, class Key, class Compare>
    static int32_t FindInsertPosition(const Array& array, const Key& key, Compare compare)
    {
        return array.InsertionPoint(key, compare);
    }

    /// Inserts the item at its sorted place and returns the index where it now stands.
    template <class Array, class Item, class Compare> static int32_t Insert(Array& array, Item&& item, Compare compare)
    {
        return array.InsertSorted(static_cast<Item&&>(item), compare);
    }
};
