// ZeEditorMIDIQueue: the notes an editor plays (piano view, panic), handed to the audio thread
// without a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

/// A fixed ring of four-byte MIDI messages with one writer (the GUI thread) and one reader (the
/// audio thread's block entry). Neither side allocates, locks or waits: a full ring drops the new
/// message, and the reader takes at most what its own queue has room for, leaving the rest for
/// the next block.
class ZeEditorMIDIQueue
{
public:
    static constexpr uint32_t kCapacity = 256;

    /// Writer side. False when the ring is full (the message is dropped).
    bool Push(const uint8_t message[4]) noexcept
    {
        const uint32_t head = m_head.load(std::memory_order_relaxed);
        const uint32_t tail = m_tail.load(std::memory_order_acquire);
        if (head - tail >= kCapacity)
            return false;
        std::memcpy(m_messages[head % kCapacity].data(), message, 4);
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }
    /// Reader side: whether a message waits (one load, for the block's quick test).
    bool HasMessages() const noexcept
    {
        return m_head.load(std::memory_order_acquire) != m_tail.load(std::memory_order_relaxed);
    }
    /// Reader side: the oldest message into out; false when there is none.
    bool Pop(uint8_t out[4]) noexcept
    {
        const uint32_t tail = m_tail.load(std::memory_order_relaxed);
        if (m_head.load(std::memory_order_acquire) == tail)
            return false;
        std::memcpy(out, m_messages[tail % kCapacity].data(), 4);
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<std::array<uint8_t, 4>, kCapacity> m_messages{};
    std::atomic<uint32_t> m_head{0};
    std::atomic<uint32_t> m_tail{0};
};
