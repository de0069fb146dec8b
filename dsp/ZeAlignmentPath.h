// Alignment paths of dynamic time warping: the flattening of detours and the path statistics.
#pragma once

#include <cstdint>
#include <vector>

/// One step of an alignment path: follower frame x against reference frame y; its offset is x - y.
struct ZeAlignmentPair
{
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const ZeAlignmentPair&) const = default;
};

/// Removes, one pair at a time, the temporary detours of the path away from its running offset
/// (the offset grows and then turns back); returns the number of pairs removed. A path whose
/// offset never turns back is left alone.
int32_t FlattenPathExcursions(std::vector<ZeAlignmentPair>& path);

/// min(pairs repeating the previous follower frame, pairs repeating the previous reference frame).
int32_t CountPathRepeats(const std::vector<ZeAlignmentPair>& path) noexcept;

/// The largest |y - x| over the path; 0 for an empty path.
int32_t GetPathMaxDeviation(const std::vector<ZeAlignmentPair>& path) noexcept;
