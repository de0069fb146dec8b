// The recursive mutual-exclusion lock, the scope guards and the global event lock.
#include "core/threads/ZeLock.h"

#include "core/ZeException.h"

#include <new>
#include <thread>

namespace
{
std::atomic<bool> s_frameworkLive{false};
} // namespace

// ---------------------------------------------------------------------------------------------
// ZeCriticalSectionLock

bool ZeCriticalSectionLock::Lock(bool wait, int32_t, bool)
{
    // Only the holder can find itself as owner: every other thread reads another tag or none.
    if (TryLockInline())
        return true;
    if (!wait)
        return false;
    // Announced before the wait, as a section of the pair does (ZeCriticalSectionPair::Section::Lock).
    m_waiting.fetch_add(1, std::memory_order_relaxed);
    WaitForSection();
    m_waiting.fetch_sub(1, std::memory_order_relaxed);
    m_holder.Take();
    return true;
}

void ZeCriticalSectionLock::WaitForSection() noexcept
{
    // Marks the lock as slept on (2) while taking it, so that the holder's release wakes a sleeper;
    // a thread that takes it this way keeps the mark, at the cost of one needless wake at most.
    uint32_t seen = m_state.exchange(2, std::memory_order_acquire);
    while (seen != 0)
    {
        m_state.wait(2, std::memory_order_relaxed);
        seen = m_state.exchange(2, std::memory_order_acquire);
    }
}

void ZeCriticalSectionLock::Unlock(int32_t)
{
    UnlockInline();
}

void ZeCriticalSectionLock::WakeWaiter() noexcept
{
    m_state.notify_all();
}

// ---------------------------------------------------------------------------------------------
// ZeCriticalSectionPair

bool ZeCriticalSectionPair::Section::Lock(bool wait, int32_t, bool)
{
    if (TryLockInline())
        return true;
    if (!wait)
        return false;
    // Announced before the wait: from now on the other threads' tries fail, so the section comes
    // to a waiter at the next release (waiters among themselves take it as the word lets them).
    m_waiting.fetch_add(1, std::memory_order_relaxed);
    WaitForSection();
    m_waiting.fetch_sub(1, std::memory_order_relaxed);
    m_holder.Take();
    // Held now, so no further shared hold is granted: those out end with their voice's block.
    WaitForSharedHolds();
    return true;
}

void ZeCriticalSectionPair::Section::WaitForSharedHolds() const noexcept
{
    // Shared holds last one voice's block; no new one is granted while the section is held.
    while (m_shared.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

void ZeCriticalSectionPair::Section::WaitForSection() noexcept
{
    // As the single lock does: the section is marked as slept on while it is taken, and a thread
    // that takes it this way keeps the mark. The word changes with the other section too; a sleeper
    // woken by that looks again and goes back to sleep.
    std::atomic<uint32_t>& state = m_pair.m_state;
    uint32_t seen = state.load(std::memory_order_relaxed);
    while (true)
    {
        const uint32_t mine = seen & m_mask;
        const uint32_t marked = (seen & ~m_mask) | m_sleptOn;
        if (mine == 0)
        {
            if (state.compare_exchange_weak(seen, marked, std::memory_order_seq_cst, std::memory_order_relaxed))
                return;
            continue;
        }
        if (mine != m_sleptOn)
        {
            if (!state.compare_exchange_weak(seen, marked, std::memory_order_relaxed, std::memory_order_relaxed))
                continue;
            seen = marked;
        }
        state.wait(seen, std::memory_order_relaxed);
        seen = state.load(std::memory_order_relaxed);
    }
}

void ZeCriticalSectionPair::Section::Unlock(int32_t)
{
    UnlockInline();
}

void ZeCriticalSectionPair::WakeSleepers() noexcept
{
    m_state.notify_all();
}

// ---------------------------------------------------------------------------------------------
// Guards

ZeLockGuard::ZeLockGuard(ZeLock& lock, bool wait, int32_t mode)
    : ZeLockGuard(&lock, wait, mode)
{
}

ZeLockGuard::ZeLockGuard(ZeLock* lock, bool wait, int32_t mode)
{
    if (!lock)
        return;
    if (!lock->Lock(wait, mode, false))
        throw ZeException("", "Could not acquire lock.", ZeErrorCode::General);
    m_lock = lock;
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
    // Made in static storage and never destroyed: the controls and events that live in statics of
    // their own (the popup roots among them) leave their handler lists while the program exits,
    // some after a section destroyed in its turn would already be gone.
    alignas(ZeCriticalSectionLock) static unsigned char storage[sizeof(ZeCriticalSectionLock)];
    static ZeCriticalSectionLock* const section = new (storage) ZeCriticalSectionLock();
    return *section;
}

void ZeSetFrameworkLive(bool live) noexcept
{
    s_frameworkLive.store(live);
}

bool ZeIsFrameworkLive() noexcept
{
    return s_frameworkLive.load();
}

namespace
{
std::atomic<uint64_t> s_audioThreadEntries{0};
} // namespace

uint64_t ZeGlobalEventLock::GetAudioThreadEntryCount() noexcept
{
    return s_audioThreadEntries.load(std::memory_order_relaxed);
}

ZeGlobalEventLock::ZeGlobalEventLock() noexcept
{
    if (ZeAudioThreadScope::IsActive()) [[unlikely]]
        s_audioThreadEntries.fetch_add(1, std::memory_order_relaxed);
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
