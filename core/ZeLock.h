// The lock interface, the recursive mutual-exclusion lock, the scope guards and the global event lock.
#pragma once

#include <atomic>
#include <cstdint>

/// Two-operation lock interface taken by objects that several threads touch; code takes it through
/// ZeLockGuard. Any thread.
class ZeLock
{
public:
    virtual ~ZeLock() = default;

    /// Takes the lock. exclusive = 0 asks for shared use, any other value for exclusive use. With
    /// wait = false the call never blocks and returns false when the lock is not free. spinOnly makes
    /// a waiting call busy-wait rather than give up the processor (it is no time-out). Only
    /// ZeReadWriteLock looks at exclusive and spinOnly.
    virtual bool Lock(bool wait, int32_t exclusive, bool spinOnly) = 0;

    /// Gives back one level of the use named by exclusive.
    virtual void Unlock(int32_t exclusive) = 0;
};

/// Recursive mutual-exclusion lock: the owning thread may take it again, and each Lock needs its
/// Unlock. Every use is exclusive (exclusive and spinOnly are ignored). A waiting Lock never fails.
/// Lives as a member of the object it guards. Any thread.
/// A free or re-entered lock costs one atomic operation and no call into the system, which the
/// audio thread's tries of every block rely on; only a thread that has to wait sleeps.
class ZeCriticalSectionLock final : public ZeLock
{
public:
    ZeCriticalSectionLock() = default;
    ZeCriticalSectionLock(const ZeCriticalSectionLock&) = delete;
    ZeCriticalSectionLock& operator=(const ZeCriticalSectionLock&) = delete;

    bool Lock(bool wait, int32_t exclusive, bool spinOnly) override;
    void Unlock(int32_t exclusive) override;
    /// Lock(false, ...) without the virtual call: an owner that holds the lock already enters again,
    /// a free lock is taken with one atomic operation, a busy one gives false at once.
    bool TryLockInline() noexcept
    {
        const void* const self = &t_threadTag;
        if (m_owner.load(std::memory_order_relaxed) == self)
        {
            ++m_depth;
            return true;
        }
        uint32_t expected = 0;
        if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
        return true;
    }
    /// Unlock without the virtual call; only a release that must wake a sleeper calls out.
    void UnlockInline() noexcept
    {
        if (--m_depth > 0)
            return;
        m_owner.store(nullptr, std::memory_order_relaxed);
        if (m_state.exchange(0, std::memory_order_release) == 2)
            WakeWaiter();
    }
    /// Whether another thread holds the lock (or is just taking it): a look without taking it,
    /// which costs no atomic operation. The answer may be stale by the time the caller acts on it.
    bool IsHeldByAnotherThread() const noexcept
    {
        // The holder's tag is written after the state and cleared before it: a taken state with a
        // tag other than this thread's is another thread's.
        return m_state.load(std::memory_order_relaxed) != 0 && m_owner.load(std::memory_order_relaxed) != &t_threadTag;
    }

private:
    void WaitForSection() noexcept;
    void WakeWaiter() noexcept;

    /// Each thread's own address: the holder's tag, cheaper to read than an id.
    static inline thread_local char t_threadTag = 0;

    /// 0 free, 1 held, 2 held with a thread (perhaps) asleep on it.
    std::atomic<uint32_t> m_state{0};
    /// The holder's tag (the address of a per-thread variable); read by other threads only to learn
    /// that they are not it.
    std::atomic<const void*> m_owner{nullptr};
    /// Levels the holder has taken; touched only by the holder.
    uint32_t m_depth = 0;
};

/// Takes a lock for a scope: the constructor asks lock.Lock(wait, mode, false) and throws
/// ZeException "Could not acquire lock." (code 0, empty context) when it returns false, holding
/// nothing then. Release (or the destructor) gives the lock back once with the same mode.
/// The lock is borrowed and must outlive the guard. One thread.
class ZeLockGuard
{
public:
    ZeLockGuard(ZeLock& lock, bool wait, int32_t mode);
    /// The same for a lock that may be missing: without one the guard holds nothing.
    ZeLockGuard(ZeLock* lock, bool wait, int32_t mode);
    ~ZeLockGuard() { Release(); }
    ZeLockGuard(const ZeLockGuard&) = delete;
    ZeLockGuard& operator=(const ZeLockGuard&) = delete;

    /// Unlocks when the guard holds the lock and forgets it; nothing otherwise.
    void Release() noexcept;

    bool IsHeld() const noexcept { return m_lock != nullptr; }

private:
    ZeLock* m_lock = nullptr;
    int32_t m_mode = 0;
};

/// Keeps code that must not run twice at the same time (re-entrant painting and updating) from
/// doing so: the constructor swaps the busy flag from 0 to 1 once, without spinning. When it
/// succeeds the guard holds the flag and gives it back (1 -> 0) on destruction; when the flag was
/// already set the guard holds nothing, IsHeld() is false, the caller skips its work and the flag
/// stays set. The flag is borrowed. Any thread.
class ZeReentryGuard
{
public:
    explicit ZeReentryGuard(std::atomic<int32_t>& busyFlag) noexcept;
    ~ZeReentryGuard();
    ZeReentryGuard(const ZeReentryGuard&) = delete;
    ZeReentryGuard& operator=(const ZeReentryGuard&) = delete;

    bool IsHeld() const noexcept { return m_flag != nullptr; }

private:
    std::atomic<int32_t>* m_flag = nullptr;
};

/// The process-wide recursive lock that guards every event, handler list and event queue.
ZeCriticalSectionLock& ZeGlobalEventSection() noexcept;

/// The framework's live flag: set at the end of the framework globals' set-up and cleared at the
/// start of their tear-down. The global event lock is effective only while it is set.
void ZeSetFrameworkLive(bool live) noexcept;
bool ZeIsFrameworkLive() noexcept;

/// Scope that enters the global event section when the framework is live, and leaves it on
/// destruction exactly when it entered. A no-op before set-up has finished and after tear-down has
/// started (only the main thread runs then). Recursive. Any thread.
class ZeGlobalEventLock
{
public:
    ZeGlobalEventLock() noexcept;
    ~ZeGlobalEventLock();
    ZeGlobalEventLock(const ZeGlobalEventLock&) = delete;
    ZeGlobalEventLock& operator=(const ZeGlobalEventLock&) = delete;

private:
    bool m_entered = false;
};
