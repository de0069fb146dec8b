// Chunk helpers shared by the multi-line nodes (random-matrix networks, circular rings, tap loops).
#pragma once

#include "kernels/ZePrecisionKernels.h"
#include "networks/algorithms/ZeAlgorithmNode.h"

#include <algorithm>
#include <vector>

namespace ze::detail
{

inline void LinesScale(float* y, const float* x, float c, int32_t n) noexcept
{
    scaleConvertFloatToFloat(y, x, n, c);
}

/// The block form's chunk: the stored one once the last channel was initialised, else the shortest
/// chunk of the channels there are (at least 1, so processing always advances).
inline int32_t LinesBlockChunk(const std::vector<int32_t>& chunks, int32_t blockChunk, int32_t channels) noexcept
{
    if (blockChunk > 0)
        return blockChunk;
    int32_t chunk = kAlgorithmChunk;
    for (int32_t c = 0; c < channels && static_cast<size_t>(c) < chunks.size(); ++c)
        chunk = std::min(chunk, chunks[static_cast<size_t>(c)]);
    return std::max(1, chunk);
}

/// Grows the block form's buffers to count chunk buffers per channel. Initialize calls it for the
/// network's channels, so that the blocks find them in place and never allocate.
inline void ReserveLinesBlockBuffers(std::vector<float>& buffers, std::vector<float*>& pointers, int32_t count,
                                     int32_t channels)
{
    const size_t slots = static_cast<size_t>(count) * static_cast<size_t>(std::max(channels, 0));
    buffers.resize(std::max(buffers.size(), slots * kAlgorithmChunk));
    pointers.resize(std::max(pointers.size(), slots));
}

/// The block form's buffers: count chunk buffers per channel, pointer slot i for buffer i.
inline float** LinesBlockBuffers(std::vector<float>& buffers, std::vector<float*>& pointers, int32_t count,
                                 int32_t channels)
{
    ReserveLinesBlockBuffers(buffers, pointers, count, channels);
    const size_t slots = static_cast<size_t>(count) * static_cast<size_t>(channels);
    for (size_t i = 0; i < slots; ++i)
        pointers[i] = buffers.data() + i * kAlgorithmChunk;
    return pointers.data();
}

} // namespace ze::detail
