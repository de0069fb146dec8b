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

/// The scratch levels of one network, made before its blocks run (on the thread that builds it):
/// while a network processes, its nodes take their scratch from here instead of growing the
/// levels of the thread that runs the blocks, so the audio thread never allocates. A node nested
/// deeper than the levels made falls back to the thread's own levels.
class AlgorithmScratchArena
{
public:
    AlgorithmScratchArena();
    ~AlgorithmScratchArena();
    AlgorithmScratchArena(const AlgorithmScratchArena&) = delete;
    AlgorithmScratchArena& operator=(const AlgorithmScratchArena&) = delete;

    /// Makes depth levels with room for count chunk buffers of every channel (never shrinks).
    void Reserve(int32_t depth, int32_t channels, int32_t count);

    /// Routes the scratch that this thread's nodes take to the arena while it lives. No allocation.
    class Use
    {
    public:
        explicit Use(AlgorithmScratchArena& arena) noexcept;
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        AlgorithmScratchArena* m_previous;
        size_t m_previousBase;
    };

private:
    friend class AlgorithmScratch;
    std::vector<std::unique_ptr<AlgorithmScratch::Level>> m_levels;
};

} // namespace ze::detail
