// Scratch buffers of the block forms of the network nodes, one set per nesting level and thread.
#pragma once

#include "networks/algorithms/ZeAlgorithmNode.h"

#include <memory>
#include <vector>

namespace ze::detail
{

/// Per-channel chunk buffers that a node's block form takes for the length of one call. They grow
/// on first use and are kept, so processing allocates only once; a node whose children are nodes
/// of the same kind opens a deeper level, so levels never share buffers.
class AlgorithmScratch
{
public:
    AlgorithmScratch();
    ~AlgorithmScratch();
    AlgorithmScratch(const AlgorithmScratch&) = delete;
    AlgorithmScratch& operator=(const AlgorithmScratch&) = delete;

    /// count x channels buffers of length floats each, buffer b of channel c at [b x channels + c],
    /// then channels free pointer slots. May throw std::bad_alloc on first growth.
    float** Get(int32_t channels, int32_t count, int32_t length = kAlgorithmChunk);

    struct Level;

private:
    Level* m_level;
};

} // namespace ze::detail
