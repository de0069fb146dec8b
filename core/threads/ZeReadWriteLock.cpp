// ZeReadWriteLock, the recursive shared/exclusive lock.
#include "core/threads/ZeReadWriteLock.h"

#include "core/threads/ZeBackOff_Internal.h"
#include "platform/ZeProcess.h"

using ze::detail::BackOff;

namespace
{
// The read-write locks the calling thread holds shared, with their levels. A thread that holds
// the lock is never refused a further level or its own shared use, so when the guard stays busy
// such a call waits for it instead of failing for no reason of its own; everyone else's try fails.
// A thread that holds more locks than the table keeps counts as holding every lock.
struct HeldShared
{
    const ZeReadWriteLock* lock;
    int32_t levels;
};
constexpr int kTrackedLocks = 16;
thread_local HeldShared t_heldShared[kTrackedLocks];
thread_local int t_heldSharedCount = 0;

bool MayHoldShared(const ZeReadWriteLock* lock) noexcept
{
    for (int i = 0; i < t_heldSharedCount; ++i)
        if (t_heldShared[i].lock == lock)
            return true;
    return t_heldSharedCount == kTrackedLocks;
}

void NoteSharedLevel(const ZeReadWriteLock* lock, int32_t delta) noexcept
{
    for (int i = 0; i < t_heldSharedCount; ++i)
    {
        if (t_heldShared[i].lock != lock)
            continue;
        if ((t_heldShared[i].levels += delta) <= 0)
            t_heldShared[i] = t_heldShared[--t_heldSharedCount];
        return;
    }
    if (delta > 0 && t_heldSharedCount < kTrackedLocks)
        t_heldShared[t_heldSharedCount++] = HeldShared{lock, delta};
}
} // namespace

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
    // A try never waits, not even for the guard: another thread that stays inside it means
    // "not free now".
    std::unique_lock<std::mutex> guard(m_guard, std::defer_lock);
    if (!wait)
    {
        if (!TryGuard(guard))
        {
            m_writersWaiting.fetch_sub(1);
            return false;
        }
        const bool free = m_owner.load(std::memory_order_relaxed) == 0 && IsFreeForWriter(self);
        m_writersWaiting.fetch_sub(1);
        if (!free)
            return false;
    }
    else
    {
        guard.lock();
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
        // The owner's shared use is never refused.
        std::unique_lock<std::mutex> guard(m_guard, std::defer_lock);
        LockGuardSpinningFirst(guard);
        AddSharedLevel(self);
        return true;
    }

    if (!wait)
    {
        std::unique_lock<std::mutex> guard(m_guard, std::defer_lock);
        if (!TryGuard(guard))
        {
            if (!MayHoldShared(this))
                return false;
            guard.lock();
        }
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
    std::unique_lock<std::mutex> guard(m_guard, std::defer_lock);
    LockGuardSpinningFirst(guard);
    if (exclusive != 0)
    {
        if (m_exclusiveDepth.fetch_sub(1) - 1 <= 0)
            m_owner.store(0, std::memory_order_relaxed);
        return;
    }
    const int32_t index = FindReader(ZeProcess::CurrentThreadId());
    if (index < 0)
        return;
    NoteSharedLevel(this, -1);
    if (--m_readers[index].count <= 0)
        m_readers.RemoveAt(index, false, true); // shrinks: inline again at 32, no storage at 0
}

bool ZeReadWriteLock::TryGuard(std::unique_lock<std::mutex>& guard) noexcept
{
    // Others hold the guard for a few instructions, so a short spin almost always gets it; one
    // that outlasts the spin lost its processor inside, and nobody that only tries may wait for that.
    for (int i = 0; i < kGuardSpins; ++i)
    {
        if (guard.try_lock())
            return true;
        ze::detail::Pause(i < 64 ? 1 : 4);
    }
    return false;
}

void ZeReadWriteLock::LockGuardSpinningFirst(std::unique_lock<std::mutex>& guard) noexcept
{
    // Unlock cannot refuse, and the audio thread gives back what it tried: it spins for the guard
    // first, and sleeps only when a holder lost its processor inside (better than spinning against it).
    if (!TryGuard(guard))
        guard.lock();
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
    NoteSharedLevel(this, 1);
}
