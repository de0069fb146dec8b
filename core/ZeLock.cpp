// The recursive mutual-exclusion lock, the shared/exclusive lock and the scope guards.
#include "core/ZeLock.h"

#include "core/ZeException.h"
#include "platform/ZeProcess.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
std::atomic<bool> s_frameworkLive{false};

inline void Pause(int times) noexcept
{
    for (int i = 0; i < times; ++i)
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

// A waiter re-tests its condition in phases that grow from plain tests to processor pauses to
// giving up the time slice, since a holder of these locks usually leaves within microseconds.
// The phases alone would let a waiter burn a whole core for as long as the holder keeps the
// lock, and on a machine with two cores a yield often returns at once with nothing else ready.
// So, after a bounded number of full rounds, the waiter sleeps between rounds instead, from
// 50 microseconds doubling up to 1 millisecond. spinOnly keeps its busy-wait meaning for those
// first rounds only.
constexpr int kYieldRounds = 16;
constexpr int kSpinOnlyRounds = 16;
constexpr int kFirstSleepMicroseconds = 50;
constexpr int kLongestSleepMicroseconds = 1000;

/// One round of back-off; true as soon as test() passes. round counts the rounds of this wait.
template <class Test> bool BackOff(Test&& test, bool spinOnly, int& round)
{
    for (int i = 0; i < 64; ++i)
        if (test())
            return true;
    for (int i = 0; i < 256; ++i)
    {
        Pause(1);
        if (test())
            return true;
    }
    for (int i = 0; i < 256; ++i)
    {
        Pause(4);
        if (test())
            return true;
    }
    const int done = round++;
    if (spinOnly && done < kSpinOnlyRounds)
    {
        for (int i = 0; i < 256; ++i)
        {
            Pause(16);
            if (test())
                return true;
        }
        return false;
    }
    const int limit = spinOnly ? kSpinOnlyRounds : kYieldRounds;
    if (done < limit)
    {
        ZeProcess::YieldThread();
        return false;
    }
    const int doublings = std::min(done - limit, 5);
    const int microseconds = std::min(kFirstSleepMicroseconds << doublings, kLongestSleepMicroseconds);
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    return false;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// ZeCriticalSectionLock

bool ZeCriticalSectionLock::Lock(bool wait, int32_t, bool)
{
    if (wait)
    {
        m_section.lock();
        return true;
    }
    return m_section.try_lock();
}

void ZeCriticalSectionLock::Unlock(int32_t)
{
    m_section.unlock();
}

// ---------------------------------------------------------------------------------------------
// ZeReadWriteLock
//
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

// ---------------------------------------------------------------------------------------------
// Guards

ZeLockGuard::ZeLockGuard(ZeLock& lock, bool wait, int32_t mode)
{
    if (!lock.Lock(wait, mode, false))
        throw ZeException("", "Could not acquire lock.", ZeErrorCode::General);
    m_lock = &lock;
    m_mode = mode;
}

void ZeLockGuard::Release() noexcept
{
    if (m_lock)
    {
        ZeLock* lock = m_lock;
        m_lock = nullptr;
        lock->Unlock(m_mode);
    }
}

ZeReentryGuard::ZeReentryGuard(std::atomic<int32_t>& busyFlag) noexcept
{
    int32_t expected = 0;
    if (busyFlag.compare_exchange_strong(expected, 1, std::memory_order_acquire))
        m_flag = &busyFlag;
}

ZeReentryGuard::~ZeReentryGuard()
{
    if (m_flag)
    {
        int32_t expected = 1;
        m_flag->compare_exchange_strong(expected, 0, std::memory_order_release);
    }
}

// ---------------------------------------------------------------------------------------------
// The global event lock

ZeCriticalSectionLock& ZeGlobalEventSection() noexcept
{
    static ZeCriticalSectionLock section;
    return section;
}

void ZeSetFrameworkLive(bool live) noexcept
{
    s_frameworkLive.store(live);
}

bool ZeIsFrameworkLive() noexcept
{
    return s_frameworkLive.load();
}

ZeGlobalEventLock::ZeGlobalEventLock() noexcept
{
    if (ZeIsFrameworkLive())
    {
        ZeGlobalEventSection().Lock(true, 1, false);
        m_entered = true;
    }
}

ZeGlobalEventLock::~ZeGlobalEventLock()
{
    // Leave exactly what was entered: the flag may have changed while the scope was open, and
    // leaving a section this thread does not hold would break it.
    if (m_entered)
        ZeGlobalEventSection().Unlock(1);
}
