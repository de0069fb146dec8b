/*
 * Collapses short departures of a warping path from its running offset, in place, and measures
 * paths without changing them. The flattening scans forward, repairs one detour and resumes behind
 * it; each measurement is a single pass.
 */
#include "dsp/ZeAlignmentPath.h"

#include <cstdlib>

namespace
{
int32_t Offset(const ZeAlignmentPair& pair) noexcept
{
    return pair.x - pair.y;
}
} // namespace

int32_t FlattenPathExcursions(std::vector<ZeAlignmentPair>& path)
{
    int32_t removed = 0;
    size_t from = 0;
    int32_t p = 0;
    for (;;)
    {
        // Find the latest index where the offset still moved away, and where it first turned back.
        int64_t start = -1;
        int64_t end = -1;
        for (size_t k = from; k < path.size(); ++k)
        {
            const int32_t d = Offset(path[k]);
            // Every further move away from zero overwrites start, so only the outermost level
            // goes: offsets 0, 1, 2, 1, 0 lose just the 2.
            if ((p < 0 && d < p) || (p > 0 && d > p) || (p == 0 && d != 0))
                start = static_cast<int64_t>(k);
            else if (start >= 0 && ((p < 0 && d > p) || (p > 0 && d < p)))
            {
                end = static_cast<int64_t>(k) - 1;
                break;
            }
            p = d;
        }
        if (start < 0 || end < 0)
            return removed;
        const int32_t q = Offset(path[static_cast<size_t>(end)]);
        if (q < 0)
        {
            for (int64_t k = start + 1; k <= end; ++k)
                --path[static_cast<size_t>(k)].y;
            path.erase(path.begin() + start);
        }
        else
        {
            // For (0,0) (1,0) (2,1) (2,2), start is 1 and end 2: raising one y and erasing a pair
            // leaves (0,0) (1,1) (2,2).
            for (int64_t k = start; k < end; ++k)
                ++path[static_cast<size_t>(k)].y;
            path.erase(path.begin() + end);
        }
        path.shrink_to_fit();
        ++removed;
        // After the erase this index holds the pair that turned back; its offset becomes the new
        // baseline.
        from = static_cast<size_t>(end);
        if (from >= path.size())
            return removed;
        p = Offset(path[from]);
    }
}

int32_t CountPathRepeats(const std::vector<ZeAlignmentPair>& path) noexcept
{
    // With non-negative frames, -1 keeps the first pair from counting as a repeat.
    int32_t previousX = -1;
    int32_t previousY = -1;
    int32_t sameX = 0;
    int32_t sameY = 0;
    for (const ZeAlignmentPair& pair : path)
    {
        sameX += pair.x == previousX ? 1 : 0;
        sameY += pair.y == previousY ? 1 : 0;
        previousX = pair.x;
        previousY = pair.y;
    }
    return sameX < sameY ? sameX : sameY;
}

int32_t GetPathMaxDeviation(const std::vector<ZeAlignmentPair>& path) noexcept
{
    int32_t largest = 0;
    for (const ZeAlignmentPair& pair : path)
    {
        const int32_t d = std::abs(pair.y - pair.x);
        largest = d > largest ? d : largest;
    }
    return largest;
}
