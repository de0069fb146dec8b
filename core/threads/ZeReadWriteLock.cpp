// ZeReadWriteLock, the recursive shared/exclusive lock.
#include "core/threads/ZeReadWriteLock.h"

#include "core/threads/ZeBackOff_Internal.h"
#include "platform/ZeProcess.h"

using ze::detail::BackOff;

// Every field changes under m_guard, except the exclusive depth on the owner's recursive path.
// The counters and the owner are atomics because the back-off loops read them without the guard
// (a stale read only costs another iteration). Every grant and every release passes through
// m_guard, which orders the protected data between holders.

bool ZeReadWriteLock::Lock(bool wait, int32_t exclusive, bool spinOnly)
{
    const uint64_t self = ZeProcess::CurrentThreadId();
    return exclusive != 0 ? LockExclusive(wait, spinOnly, self) : LockShared(wait, spinOnly, self);
}

bool ZeReadWriteLock::LockExclusive(bool wait, bool spinOnly, uint64_t self)
{
    if (m_owner.load(std::memory_order_relaxed) == self)
    {
        m_exclusiveDepth.fetch_add(1);
        return true;
    }

    m_writersWaiting.fetch_add(1);
    std::unique_lock<std::mutex> guard(m_guard);
    if (!wait)
    {
        const bool free = m_owner.load(std::memory_order_relaxed) == 0 && IsFreeForWriter(self);
        m_writersWaiting.fetch_sub(1);
        if (!free)
            return false;
    }
    else
    {
        int round = 0;
        for (;;)
        {
            if (m_owner.load(std::memory_order_relaxed) == 0 && IsFreeForWriter(self))
            {
                m_writersWaiting.fetch_sub(1);
                break;
            }
            guard.unlock();
            BackOff(
                [&]
                {
                    if (m_owner.load(std::memory_order_relaxed) != 0)
                        return false;
                    std::lock_guard<std::mutex> inner(m_guard);
                    return IsFreeForWriter(self);
                },
                spinOnly, round);
            guard.lock();
        }
    }
    m_exclusiveDepth.exchange(1);
    m_owner.store(self, std::memory_order_relaxed);
    return true;
}

bool ZeReadWriteLock::LockShared(bool wait, bool spinOnly, uint64_t self)
{
    if (m_owner.load(std::memory_order_relaxed) == self)
    {
        std::lock_guard<std::mutex> guard(m_guard);
        AddSharedLevel(self);
        return true;
    }

    if (!wait)
    {
        std::lock_guard<std::mutex> guard(m_guard);
        if (m_owner.load(std::memory_order_relaxed) != 0)
            return false;
        // Readers give way to waiting writers, except a thread that already reads.
        if (m_writersWaiting.load(std::memory_order_relaxed) > 0 && !HoldsShared(self))
            return false;
        AddSharedLevel(self);
        return true;
    }

    // Attempts 8 to 15 of every 16 (real attempts and back-off tests alike) admit the reader even
    // while writers wait, so that a steady stream of writers cannot starve readers. The counter
    // wraps as an unsigned number; only its low four bits matter.
    uint32_t attempt = 0;
    const auto admitted = [&](uint32_t k0, bool guardHeld)
    {
        if (m_owner.load(std::memory_order_relaxed) != 0)
            return false;
        if ((k0 & 15u) >= 8u || m_writersWaiting.load(std::memory_order_relaxed) <= 0)
            return true;
        if (guardHeld)
            return HoldsShared(self);
        std::lock_guard<std::mutex> inner(m_guard);
        return HoldsShared(self);
    };
    int round = 0;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> guard(m_guard);
            if (admitted(attempt++, true))
            {
                AddSharedLevel(self);
                return true;
            }
        }
        BackOff([&] { return admitted(attempt++, false); }, spinOnly, round);
    }
}

void ZeReadWriteLock::Unlock(int32_t exclusive)
{
    std::lock_guard<std::mutex> guard(m_guard);
    if (exclusive != 0)
    {
        if (m_exclusiveDepth.fetch_sub(1) - 1 <= 0)
            m_owner.store(0, std::memory_order_relaxed);
        return;
    }
    const int32_t index = FindReader(ZeProcess::CurrentThreadId());
    if (index < 0)
        return;
    if (--m_readers[index].count <= 0)
        m_readers.RemoveAt(index, false, true); // shrinks: inline again at 32, no storage at 0
}

int32_t ZeReadWriteLock::GetReaderCount() const
{
    std::lock_guard<std::mutex> guard(m_guard);
    return m_readers.Count();
}

int32_t ZeReadWriteLock::GetReaderCapacity() const
{
    std::lock_guard<std::mutex> guard(m_guard);
    return m_readers.Capacity();
}

int32_t ZeReadWriteLock::FindReader(uint64_t self) const noexcept
{
    for (int32_t i = 0; i < m_readers.Count(); ++i)
        if (m_readers[i].threadId == self)
            return i;
    return -1;
}

bool ZeReadWriteLock::HoldsShared(uint64_t self) const noexcept
{
    const int32_t index = FindReader(self);
    return index >= 0 && m_readers[index].count > 0;
}

bool ZeReadWriteLock::IsFreeForWriter(uint64_t self) const noexcept
{
    // A writer may enter past its own shared hold, but past nobody else's.
    const int32_t count = m_readers.Count();
    return count == 0 || (count == 1 && m_readers[0].threadId == self);
}

void ZeReadWriteLock::AddSharedLevel(uint64_t self)
{
    const int32_t index = FindReader(self);
    if (index >= 0)
        ++m_readers[index].count;
    else
        m_readers.Add(Reader{self, 1});
}
