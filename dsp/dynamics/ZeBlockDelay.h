// ZeBlockDelay: a fixed delay of a block stream through a ring buffer.
#pragma once

#include <cstdint>
#include <vector>

/// Delays a stream of blocks by a fixed number of samples (the look-ahead of dynamics processors,
/// the latency alignment of automatic gain). Owns its ring; a new delay passes its input through.
/// One thread at a time; SetLength may throw std::bad_alloc.
struct ZeBlockDelay
{
    std::vector<float> buffer;
    int32_t length = 0;
    int32_t position = 0;

    /// Sets the delay (at least 1 sample) and zeroes the ring when the length changes; the delayed
    /// content stays while the length does. Storage of more than 1,249,999 samples shrinks to a
    /// shorter new length.
    void SetLength(int32_t samples);
    /// dst = src delayed by the length (dst may be src); a copy while no length is set.
    void Process(const float* src, float* dst, int32_t n) noexcept;
    /// The delayed content becomes silence.
    void Clear() noexcept;
    /// Releases the ring and zeroes the positions.
    void Free() noexcept;
};
