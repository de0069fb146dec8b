// ZeStableMergeSort and SortByDoubleKey: a stable bottom-up merge sort whose order may carry a
// tolerance, and the sort of records by a double key built on it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

/// Sorts the records in place by a bottom-up merge (runs of 1, 2, 4 ...): when two runs are
/// merged, the right run's record goes first only when rightFirst(left, right) is true, so records
/// it does not separate keep their order. rightFirst need not be a strict weak order (a tolerance
/// makes it none), which is why std::stable_sort is not used. Allocates one scratch vector.
template <class T, class RightFirst> void ZeStableMergeSort(std::vector<T>& records, RightFirst rightFirst)
{
    const size_t n = records.size();
    if (n < 2)
        return;
    std::vector<T> scratch(n);
    for (size_t width = 1; width < n; width *= 2)
    {
        for (size_t left = 0; left < n; left += 2 * width)
        {
            const size_t middle = std::min(left + width, n);
            const size_t end = std::min(left + 2 * width, n);
            size_t i = left;
            size_t j = middle;
            for (size_t k = left; k < end; ++k)
                scratch[k] =
                    std::move(records[i < middle && (j >= end || !rightFirst(records[i], records[j])) ? i++ : j++]);
        }
        records.swap(scratch);
    }
}

/// One record of SortByDoubleKey: its key and the record it stands for (not owned).
struct ZeDoubleKeyed
{
    double key = 0.0;
    void* record = nullptr;
};

/// Sorts by key, ascending and stable: a record goes before an earlier one only when the earlier
/// key exceeds its own by more than 1e-10, so keys within 1e-10 keep their order.
inline void SortByDoubleKey(std::vector<ZeDoubleKeyed>& records)
{
    ZeStableMergeSort(records, [](const ZeDoubleKeyed& left, const ZeDoubleKeyed& right)
                      { return left.key - right.key > 1e-10; });
}
