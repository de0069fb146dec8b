// ZeLearnRing: the fixed ring that carries parameter moves reported while learning from any thread
// (the audio thread among them) to the GUI thread, without allocating or locking.
#pragma once

#include <atomic>
#include <cstdint>

/// Bounded, many writers and one reader: each slot carries its own turn number, so a writer claims
/// a slot with one atomic step and publishes it with another; the reader takes slots in order. A
/// full ring drops the move (the next move of the parameter is learned instead).
class ZeLearnRing
{
public:
    static constexpr uint32_t kSize = 64;

    ZeLearnRing() noexcept
    {
        for (uint32_t i = 0; i < kSize; ++i)
            m_slots[i].turn.store(i, std::memory_order_relaxed);
    }
    ZeLearnRing(const ZeLearnRing&) = delete;
    ZeLearnRing& operator=(const ZeLearnRing&) = delete;

    /// Any thread. False when the ring is full.
    bool Push(int32_t parameterIndex, double value) noexcept
    {
        uint32_t position = m_write.load(std::memory_order_relaxed);
        for (;;)
        {
            Slot& slot = m_slots[position % kSize];
            const uint32_t turn = slot.turn.load(std::memory_order_acquire);
            const int32_t lag = static_cast<int32_t>(turn - position);
            if (lag == 0)
            {
                if (m_write.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    slot.parameterIndex = parameterIndex;
                    slot.value = value;
                    slot.turn.store(position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
            {
                return false;
            }
            else
            {
                position = m_write.load(std::memory_order_relaxed);
            }
        }
    }
    /// The reader's thread only. False when nothing is waiting.
    bool Pop(int32_t& parameterIndex, double& value) noexcept
    {
        Slot& slot = m_slots[m_read % kSize];
        if (slot.turn.load(std::memory_order_acquire) != m_read + 1)
            return false;
        parameterIndex = slot.parameterIndex;
        value = slot.value;
        slot.turn.store(m_read + kSize, std::memory_order_release);
        ++m_read;
        return true;
    }

private:
    struct Slot
    {
        std::atomic<uint32_t> turn{0};
        int32_t parameterIndex = 0;
        double value = 0.0;
    };
    Slot m_slots[kSize];
    std::atomic<uint32_t> m_write{0};
    uint32_t m_read = 0;
};
