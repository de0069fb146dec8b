// ZeSortedArray: searches and inserts over arrays kept in ascending key order.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <algorithm>
#include <cmath>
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

/// A name with a number, kept in name order (without case) by ZeSortedArray::InsertNamed.
struct ZeNamedValue
{
    ZeString name;
    int32_t value = 0;
};

/// Searches and inserts of the framework's sorted lists of names and positions. Two doubles count as
/// equal when they differ by at most 1e-10.
struct ZeSortedLists
{
    static constexpr double kTolerance = 1e-10;

    /// The index i of the interval [v(i), v(i+1)) that holds the value, clamped to first .. last - 1;
    /// -1 for fewer than two values. Values below the first give first, above the last last - 1.
    static int32_t FindInterval(const ZeArray<double>& values, int32_t first, int32_t last, double value)
    {
        const int32_t n = last - first + 1;
        if (n <= 1)
            return -1;
        if (n == 2)
            return first;
        if (values[first] - value > kTolerance)
            return first;
        if (values[last] - value < -kTolerance)
            return last - 1;
        if (std::abs(values[last] - value) <= kTolerance)
            return last - 1;
        int32_t lo = first;
        int32_t hi = last;
        while (hi - lo > 1)
        {
            const int32_t m = lo + (hi - lo) / 2;
            const double d = values[m] - value;
            if (std::abs(d) <= kTolerance)
                return std::min(m, last - 1);
            if (d < 0)
                lo = m;
            else
                hi = m;
        }
        return std::min(lo, last - 1);
    }

    /// The index of the record whose value (valueOf(item)) equals the key, else of its lower (or,
    /// with upper, upper) neighbour; values outside the range give its ends; -1 for an empty range.
    template <class Array, class ValueOf>
    static int32_t FindNearestByValue(const Array& array, int32_t first, int32_t last, double key, bool upper,
                                      ValueOf valueOf)
    {
        const int32_t n = last - first + 1;
        if (n <= 0)
            return -1;
        if (n == 1)
            return first;
        if (valueOf(array[first]) - key >= -kTolerance)
            return first;
        if (valueOf(array[last]) - key <= kTolerance)
            return last;
        int32_t lo = first;
        int32_t hi = last;
        while (hi - lo > 1)
        {
            const int32_t m = lo + (hi - lo) / 2;
            const double d = valueOf(array[m]) - key;
            if (std::abs(d) <= kTolerance)
                return m;
            if (d < 0)
                lo = m;
            else
                hi = m;
        }
        return upper ? hi : lo;
    }

    /// Inserts the record in the order of its value (valueOf(item)) and answers the index. Below 8
    /// records it goes before the first one not below it (within the tolerance); from 8 on it is
    /// appended when the last value is not above it, goes first when the first is not below it, and
    /// otherwise goes at the equal record or before the upper neighbour that bisection finds.
    template <class T, class ValueOf> static int32_t InsertSortedByValue(ZeArray<T*>& array, T* item, ValueOf valueOf)
    {
        const double key = valueOf(item);
        const int32_t count = array.Count();
        int32_t index = 0;
        if (count < 8)
        {
            while (index < count && valueOf(array[index]) - key < -kTolerance)
                ++index;
        }
        else if (valueOf(array[count - 1]) - key <= kTolerance)
            index = count;
        else if (valueOf(array[0]) - key >= -kTolerance)
            index = 0;
        else
            index = FindNearestByValue(array, 0, count - 1, key, true, valueOf);
        index = std::clamp(index, 0, count);
        array.Insert(index, item);
        return index;
    }

    /// Inserts the item in the natural order of its name (nameOf(item), digit runs by value); an
    /// equal name goes before the one already there. Answers the index.
    template <class T, class NameOf> static int32_t InsertNatural(ZeArray<T*>& array, T* item, NameOf nameOf)
    {
        return array.InsertSorted(item, [&nameOf](T* a, T* b)
                                  { return nameOf(a).CompareNatural(0, nameOf(b), 0, 2147483647); });
    }

    /// Inserts a copy of the name and value in name order without case; duplicates stay. Answers the index.
    static int32_t InsertNamed(ZeArray<ZeNamedValue>& array, const ZeString& name, int32_t value)
    {
        ZeNamedValue record;
        record.name = name;
        record.value = value;
        return array.InsertSorted(record, [](const ZeNamedValue& a, const ZeNamedValue& b)
                                  { return a.name.CompareNoCase(0, b.name, 0, 2147483647); });
    }

    /// The index of the first text equal to the text without case, or -1.
    static int32_t IndexOfNoCase(const ZeArray<ZeString>& texts, const ZeString& text)
    {
        for (int32_t i = 0; i < texts.Count(); ++i)
            if (texts[i].EqualsNoCase(text))
                return i;
        return -1;
    }
};
