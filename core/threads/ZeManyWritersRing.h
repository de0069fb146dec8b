// ZeManyWritersRing: a fixed ring that any number of threads write and one reader at a time takes,
// without allocating, locking or waiting.
#pragma once

#include <atomic>
#include <cstdint>

/// Bounded, many writers and one reader at a time: each slot carries its own turn number, which
/// says whether it is free for the writer of a position or filled for the reader. A writer claims
/// a position with one compare-exchange and publishes its slot with one store; the reader takes
/// slots in order and stops at one whose writer has not finished, leaving it and what follows for
/// the next take. A full ring drops the new item. Readers on several threads must be ordered by
/// the caller (one lock held around every take).
template <typename T, uint32_t Size> class ZeManyWritersRing
{
public:
    static constexpr uint32_t kSize = Size;
    static_assert(Size > 0 && (Size & (Size - 1)) == 0, "the size is a power of two");

    ZeManyWritersRing() noexcept
    {
        for (uint32_t i = 0; i < kSize; ++i)
            m_slots[i].turn.store(i, std::memory_order_relaxed);
    }
    ZeManyWritersRing(const ZeManyWritersRing&) = delete;
    ZeManyWritersRing& operator=(const ZeManyWritersRing&) = delete;

    /// Any thread. False when the ring is full (the item is dropped).
    bool Push(const T& item) noexcept
    {
        uint32_t position = m_write.load(std::memory_order_relaxed);
        for (;;)
        {
            Slot& slot = m_slots[position % kSize];
            const uint32_t turn = slot.turn.load(std::memory_order_acquire);
            const int32_t lag = static_cast<int32_t>(turn - position);
            if (lag == 0)
            {
                // The slot is free for this position: claim it (a failed claim reloads position).
                if (m_write.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    slot.item = item;
                    slot.turn.store(position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
            {
                return false; // the reader has not taken this slot's last round yet: full
            }
            else
            {
                position = m_write.load(std::memory_order_relaxed); // another writer took it
            }
        }
    }
    /// The reader: whether an item may wait (one load each, for a quick test).
    bool HasItems() const noexcept
    {
        return m_write.load(std::memory_order_acquire) != m_read.load(std::memory_order_relaxed);
    }
    /// The reader: the oldest finished item; false when none is waiting or its writer is still
    /// writing it.
    bool Pop(T& item) noexcept
    {
        const uint32_t read = m_read.load(std::memory_order_relaxed);
        Slot& slot = m_slots[read % kSize];
        if (slot.turn.load(std::memory_order_acquire) != read + 1)
            return false;
        item = slot.item;
        // The slot is free again for the writer of the position one round later.
        slot.turn.store(read + kSize, std::memory_order_release);
        m_read.store(read + 1, std::memory_order_relaxed);
        return true;
    }

private:
    struct Slot
    {
        std::atomic<uint32_t> turn{0};
        T item{};
    };
    Slot m_slots[kSize];
    std::atomic<uint32_t> m_write{0};
    std::atomic<uint32_t> m_read{0};
};
