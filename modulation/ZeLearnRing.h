// ZeLearnRing: the fixed ring that carries parameter moves reported while learning from any thread
// (the audio thread among them) to the GUI thread, without allocating or locking.
#pragma once

#include "core/threads/ZeManyWritersRing.h"

#include <cstdint>

/// Many writers and one reader (the GUI thread). A full ring drops the move (the next move of the
/// parameter is learned instead).
class ZeLearnRing
{
public:
    static constexpr uint32_t kSize = 64;

    /// Any thread. False when the ring is full.
    bool Push(int32_t parameterIndex, double value) noexcept { return m_ring.Push({parameterIndex, value}); }
    /// The reader's thread only. False when nothing is waiting.
    bool Pop(int32_t& parameterIndex, double& value) noexcept
    {
        Move move;
        if (!m_ring.Pop(move))
            return false;
        parameterIndex = move.parameterIndex;
        value = move.value;
        return true;
    }

private:
    struct Move
    {
        int32_t parameterIndex = 0;
        double value = 0.0;
    };
    ZeManyWritersRing<Move, kSize> m_ring;
};
