/*
 * Arranges designer items along one axis and applies the size rules of single items. Both
 * arrangement operations first collect pointers to the selected places, then write new start
 * coordinates through them, so the caller's array changes in place while its order and the item
 * sizes stay as they were.
 */
#include "customgui/designer/ZeCustomGUIArrangement.h"

#include "gui/ZeControl.h"

#include <algorithm>
#include <vector>

namespace
{
// Returns a reference, so the same code both reads and moves an item on either axis.
int32_t& StartOf(ZeCustomGUIItemPlace& item, bool vertical)
{
    return vertical ? item.y : item.x;
}

int32_t SizeOf(const ZeCustomGUIItemPlace& item, bool vertical)
{
    return vertical ? item.height : item.width;
}

/// Two items by their left position, first minus second.
int32_t CompareItemsByX(const ZeCustomGUIItemPlace& a, const ZeCustomGUIItemPlace& b) noexcept
{
    return a.x - b.x;
}

/// Two items by their top position, first minus second.
int32_t CompareItemsByY(const ZeCustomGUIItemPlace& a, const ZeCustomGUIItemPlace& b) noexcept
{
    return a.y - b.y;
}

// The pointers aim into the given array, so it must not grow or shrink while they are in use.
std::vector<ZeCustomGUIItemPlace*> Selected(ZeArray<ZeCustomGUIItemPlace>& items)
{
    std::vector<ZeCustomGUIItemPlace*> selected;
    for (ZeCustomGUIItemPlace& item : items)
        if (item.selected)
            selected.push_back(&item);
    return selected;
}
} // namespace

void ZeCustomGUIArrangement::AutoSpace(ZeArray<ZeCustomGUIItemPlace>& items, bool vertical, bool snapToGrid,
                                       int32_t snap)
{
    std::vector<ZeCustomGUIItemPlace*> selected = Selected(items);
    // Two items have just one gap, and fewer would make the division by the gap count fail.
    if (selected.size() < 3)
        return;
    // Only the pointers are sorted; Arrange writes places back by index and relies on the array's
    // order. Items with equal starts keep their list order.
    std::stable_sort(selected.begin(), selected.end(),
                     [vertical](const ZeCustomGUIItemPlace* a, const ZeCustomGUIItemPlace* b)
                     { return (vertical ? CompareItemsByY(*a, *b) : CompareItemsByX(*a, *b)) < 0; });
    int64_t sum = 0;
    for (size_t i = 1; i < selected.size(); ++i)
    {
        ZeCustomGUIItemPlace& p = *selected[i - 1];
        sum += StartOf(*selected[i], vertical) - std::max(StartOf(p, vertical) + SizeOf(p, vertical), 0);
    }
    // The division drops the remainder: gaps of 5 and 10 give 7, so the last item can shift
    // slightly.
    int32_t gap = static_cast<int32_t>(sum / static_cast<int64_t>(selected.size() - 1));
    if (snapToGrid && snap > 0)
    {
        // Adding half a step first rounds to the nearest multiple: with snap 8, a gap of 13
        // becomes 17, then 16.
        gap += snap / 2;
        gap -= gap % snap;
    }
    // Runs in sorted order because each start builds on the predecessor's already updated one.
    for (size_t i = 1; i < selected.size(); ++i)
    {
        ZeCustomGUIItemPlace& p = *selected[i - 1];
        StartOf(*selected[i], vertical) = StartOf(p, vertical) + SizeOf(p, vertical) + gap;
    }
}

void ZeCustomGUIArrangement::CenterSelection(ZeArray<ZeCustomGUIItemPlace>& items, bool vertical, int32_t area)
{
    std::vector<ZeCustomGUIItemPlace*> selected = Selected(items);
    if (selected.empty())
        return;
    int32_t low = StartOf(*selected[0], vertical);
    int32_t high = low + SizeOf(*selected[0], vertical);
    for (ZeCustomGUIItemPlace* item : selected)
    {
        low = std::min(low, StartOf(*item, vertical));
        high = std::max(high, StartOf(*item, vertical) + SizeOf(*item, vertical));
    }
    // One shift for all keeps their relative distances: an extent of 100 to 300 in an area of 1400
    // moves by 500.
    const int32_t shift = area / 2 - (high + low) / 2;
    for (ZeCustomGUIItemPlace* item : selected)
        StartOf(*item, vertical) += shift;
}

ZeSize ZeCustomGUIArrangement::ConstrainKnobSize(ZeSize size) noexcept
{
    const int32_t side = std::min(size.width, size.height);
    return {side, side};
}

ZeSize ZeCustomGUIArrangement::ConstrainImageItemSize(ZeSize size, ZeSize image) noexcept
{
    if (image.width <= 0 || image.height <= 0)
        return size;
    // The 64-bit product avoids overflow before the division; a 200 x 100 image at width 50 gives
    // height 25.
    return {size.width, static_cast<int32_t>(static_cast<int64_t>(image.height) * size.width / image.width)};
}
