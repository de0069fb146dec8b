// ZeKeptMIDIEvents: the MIDI events a blocks' thread met a busy plug-in lock with, kept for the
// next block without a lock.
#pragma once

#include "core/threads/ZeManyWritersRing.h"

#include <cstdint>
#include <cstring>

/// Several threads may have run a plug-in's blocks (a host rendering offline on one thread and in
/// real time on another), so a thread keeping an event may meet another one keeping one, or the
/// thread that takes them into a block: the events go through a ring of many writers. Nobody
/// allocates, locks or waits: a full ring drops the new event (as a full queue does), and an event
/// still being written waits for the next take. The reader is whoever holds the plug-in lock,
/// which orders one reader after the other.
class ZeKeptMIDIEvents
{
public:
    static constexpr uint32_t kCapacity = 256;

    /// Any thread. False when the ring is full (the event is dropped).
    bool Push(int32_t position, const uint8_t message[4]) noexcept
    {
        Event event;
        event.position = position;
        std::memcpy(event.bytes, message, 4);
        return m_ring.Push(event);
    }
    /// The reader: whether an event may wait (for the block's quick test).
    bool HasEvents() const noexcept { return m_ring.HasItems(); }
    /// The reader, the plug-in lock held: the oldest finished event; false when there is none.
    bool Pop(int32_t& position, uint8_t out[4]) noexcept
    {
        Event event;
        if (!m_ring.Pop(event))
            return false;
        position = event.position;
        std::memcpy(out, event.bytes, 4);
        return true;
    }

private:
    struct Event
    {
        int32_t position = 0;
        uint8_t bytes[4] = {};
    };
    ZeManyWritersRing<Event, kCapacity> m_ring;
};
