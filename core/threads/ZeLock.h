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

/// Which thread holds a recursive lock and how many levels it took: the part of a hold that only
/// the holder writes. Other threads read the tag only to learn that they are not the holder.
class ZeLockHolder
{
public:
    /// Enters again when this thread holds the lock already.
    bool ReenterIfHeld() noexcept
    {
        if (m_owner.load(std::memory_order_relaxed) != &t_threadTag)
            return false;
        ++m_depth;
        return true;
    }
    /// Records this thread as the holder of a lock it has just taken, at one level.
    void Take() noexcept
    {
        m_owner.store(&t_threadTag, std::memory_order_relaxed);
        m_depth = 1;
    }
    /// Gives back one level; true when that was the last one and the lock itself must be freed.
    bool Leave() noexcept
    {
        if (--m_depth > 0)
            return false;
        m_owner.store(nullptr, std::memory_order_relaxed);
        return true;
    }
    /// Gives back the one level a holder that HoldsOnce has, without the test of Leave.
    void Release() noexcept
    {
        m_depth = 0;
        m_owner.store(nullptr, std::memory_order_relaxed);
    }
    bool IsThisThread() const noexcept { return m_owner.load(std::memory_order_relaxed) == &t_threadTag; }
    /// Whether this thread holds the lock at exactly one level.
    bool HoldsOnce() const noexcept { return m_depth == 1; }

private:
    /// Each thread's own address: the holder's tag, cheaper to read than an id.
    static inline thread_local char t_threadTag = 0;

    std::atomic<const void*> m_owner{nullptr};
    /// Touched only by the holder.
    uint32_t m_depth = 0;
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
    /// a free lock is taken with one atomic operation, a busy one, or one that another thread waits
    /// for (HasWaiters), gives false at once.
    bool TryLockInline() noexcept
    {
        if (m_holder.ReenterIfHeld())
            return true;
        if (HasWaiters())
            return false;
        uint32_t expected = 0;
        if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        m_holder.Take();
        return true;
    }
    /// Unlock without the virtual call; only a release that must wake a sleeper calls out.
    void UnlockInline() noexcept
    {
        if (m_holder.Leave() && m_state.exchange(0, std::memory_order_release) == 2)
            WakeWaiter();
    }
    /// Whether another thread holds the lock (or is just taking it): a look without taking it,
    /// which costs no atomic operation. The answer may be stale by the time the caller acts on it.
    bool IsHeldByAnotherThread() const noexcept
    {
        // The holder's tag is written after the state and cleared before it: a taken state with a
        // tag other than this thread's is another thread's.
        return m_state.load(std::memory_order_relaxed) != 0 && !m_holder.IsThisThread();
    }
    /// Whether a thread waits in Lock. The tries of other threads fail meanwhile, so that a thread
    /// that tries the lock again and again (a host's values, the blocks) hands it to the waiter at
    /// its next release: a wait lasts at most the hold in progress.
    bool HasWaiters() const noexcept { return m_waiting.load(std::memory_order_relaxed) != 0; }

private:
    void WaitForSection() noexcept;
    void WakeWaiter() noexcept;

    /// 0 free, 1 held, 2 held with a thread (perhaps) asleep on it.
    std::atomic<uint32_t> m_state{0};
    ZeLockHolder m_holder;
    /// The threads waiting in Lock.
    std::atomic<int32_t> m_waiting{0};
};

/// Two recursive mutual-exclusion locks kept in one atomic word, for a pair that one thread takes
/// together again and again (the first, then the second) while others take one at a time. Each
/// section is a lock of its own and behaves as a ZeCriticalSectionLock; TryLockBoth and UnlockBoth
/// take and give back both with one atomic operation each instead of two. A section also grants
/// shared holds that are only tried (TryLockShared), which keep the ordinary takes out while they
/// last. Any thread.
class ZeCriticalSectionPair
{
public:
    /// One of the two locks.
    class Section final : public ZeLock
    {
    public:
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;

        bool Lock(bool wait, int32_t exclusive, bool spinOnly) override;
        void Unlock(int32_t exclusive) override;
        /// Lock(false, ...) without the virtual call. Fails while shared holds are out, and while
        /// another thread waits for the section (HasWaiters).
        bool TryLockInline() noexcept
        {
            if (m_holder.ReenterIfHeld())
                return true;
            if (HasWaiters())
                return false;
            std::atomic<uint32_t>& state = m_pair.m_state;
            uint32_t seen = state.load(std::memory_order_relaxed);
            do
            {
                if ((seen & m_mask) != 0)
                    return false;
            } while (!state.compare_exchange_weak(seen, seen | m_held, std::memory_order_seq_cst,
                                                  std::memory_order_relaxed));
            m_holder.Take();
            if (m_shared.load(std::memory_order_seq_cst) == 0)
                return true;
            UnlockInline();
            return false;
        }
        /// A shared hold, never waiting: several threads may hold the section so at once (voices of
        /// one plug-in rendered on several threads), while no thread holds it the ordinary way. An
        /// ordinary take fails while shared holds are out, or, waiting, waits until they are given
        /// back. The holder must not take the section the ordinary way before UnlockShared.
        bool TryLockShared() noexcept
        {
            // Announced first, then the state looked at: a taker that set the state before this looks
            // is seen here, and one that sets it after sees the announcement (both in one total order).
            m_shared.fetch_add(1, std::memory_order_seq_cst);
            if ((m_pair.m_state.load(std::memory_order_seq_cst) & m_mask) == 0)
                return true;
            m_shared.fetch_sub(1, std::memory_order_release);
            return false;
        }
        void UnlockShared() noexcept { m_shared.fetch_sub(1, std::memory_order_release); }
        /// Unlock without the virtual call; only a release that must wake a sleeper calls out.
        void UnlockInline() noexcept
        {
            if (!m_holder.Leave())
                return;
            const uint32_t before = m_pair.m_state.fetch_and(~m_mask, std::memory_order_release);
            if ((before & m_mask) == m_sleptOn)
                m_pair.WakeSleepers();
        }
        /// Whether another thread holds this section (or is just taking it); may be stale at once.
        bool IsHeldByAnotherThread() const noexcept
        {
            return (m_pair.m_state.load(std::memory_order_relaxed) & m_mask) != 0 && !m_holder.IsThisThread();
        }
        /// Whether this thread holds this section; only the holder writes the answer, so it is exact.
        bool IsHeldByThisThread() const noexcept { return m_holder.IsThisThread(); }
        /// Whether a thread waits in Lock for the section. The tries of other threads fail
        /// meanwhile, so that a thread that takes and frees the section back to back (the audio
        /// thread's blocks) hands it to the waiter at its next release instead of taking it again
        /// first: a wait lasts at most the hold in progress, however busy the tries are.
        bool HasWaiters() const noexcept { return m_waiting.load(std::memory_order_relaxed) != 0; }

    private:
        friend class ZeCriticalSectionPair;
        Section(ZeCriticalSectionPair& pair, uint32_t shift) noexcept
            : m_pair(pair)
            , m_mask(kMask << shift)
            , m_held(kHeld << shift)
            , m_sleptOn(kSleptOn << shift)
        {
        }
        void WaitForSection() noexcept;
        /// After an ordinary waiting take: until the shared holds that were out are given back.
        void WaitForSharedHolds() const noexcept;

        ZeCriticalSectionPair& m_pair;
        /// This section's two bits in the shared word, and the values of held and slept on there.
        const uint32_t m_mask;
        const uint32_t m_held;
        const uint32_t m_sleptOn;
        ZeLockHolder m_holder;
        /// The shared holds out (TryLockShared).
        std::atomic<int32_t> m_shared{0};
        /// The threads waiting in Lock.
        std::atomic<int32_t> m_waiting{0};
    };

    ZeCriticalSectionPair() = default;
    ZeCriticalSectionPair(const ZeCriticalSectionPair&) = delete;
    ZeCriticalSectionPair& operator=(const ZeCriticalSectionPair&) = delete;

    Section& First() noexcept { return m_first; }
    Section& Second() noexcept { return m_second; }

    /// Takes both sections when both are free, this thread holds neither and no thread waits for
    /// either: one atomic operation. False (holding nothing) otherwise; the caller then takes them
    /// one by one.
    bool TryLockBoth() noexcept
    {
        if (m_first.m_holder.IsThisThread() || m_second.m_holder.IsThisThread())
            return false;
        if (m_first.HasWaiters() || m_second.HasWaiters())
            return false;
        uint32_t expected = 0;
        if (!m_state.compare_exchange_strong(expected, kHeld | (kHeld << kSecondShift), std::memory_order_seq_cst,
                                             std::memory_order_relaxed))
            return false;
        m_first.m_holder.Take();
        m_second.m_holder.Take();
        if (m_first.m_shared.load(std::memory_order_seq_cst) == 0 &&
            m_second.m_shared.load(std::memory_order_seq_cst) == 0)
            return true;
        UnlockBoth();
        return false;
    }
    /// Gives back one level of both sections, which this thread holds (the second, then the first):
    /// one atomic operation when that frees both. Inline everywhere: the block road and each host
    /// value from the audio thread give both back.
    [[gnu::always_inline]] void UnlockBoth() noexcept
    {
        if (!m_first.m_holder.HoldsOnce() || !m_second.m_holder.HoldsOnce())
        {
            m_second.UnlockInline();
            m_first.UnlockInline();
            return;
        }
        m_second.m_holder.Release();
        m_first.m_holder.Release();
        // Only this thread's two holds and other threads' sleep marks are in the word.
        if ((m_state.exchange(0, std::memory_order_release) & (kSleptOn | (kSleptOn << kSecondShift))) != 0)
            WakeSleepers();
    }

private:
    /// A section's two bits: 0 free, 1 held, 2 held with a thread (perhaps) asleep on it.
    static constexpr uint32_t kMask = 3;
    static constexpr uint32_t kHeld = 1;
    static constexpr uint32_t kSleptOn = 2;
    static constexpr uint32_t kSecondShift = 8;

    /// Sleepers of both sections wait on the one word, so a release wakes them all.
    void WakeSleepers() noexcept;

    std::atomic<uint32_t> m_state{0};
    Section m_first{*this, 0};
    Section m_second{*this, kSecondShift};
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

/// Marks the calling thread as running a plug-in's audio block for the scope's life (nestable).
/// Code that may run on either side asks IsActive to choose the way that neither blocks on a lock
/// nor allocates (a change event is then handed to the GUI side instead of being posted).
class ZeAudioThreadScope
{
public:
    ZeAudioThreadScope() noexcept { ++t_depth; }
    ~ZeAudioThreadScope() { --t_depth; }
    ZeAudioThreadScope(const ZeAudioThreadScope&) = delete;
    ZeAudioThreadScope& operator=(const ZeAudioThreadScope&) = delete;

    /// Whether the calling thread is inside a block.
    static bool IsActive() noexcept { return t_depth > 0; }

private:
    static inline thread_local int32_t t_depth = 0;
};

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

    /// Number of scopes opened in the process by threads inside a block (ZeAudioThreadScope): the
    /// audio thread must never wait for this lock, so it stays 0 in a sound program.
    static uint64_t GetAudioThreadEntryCount() noexcept;

private:
    bool m_entered = false;
};
