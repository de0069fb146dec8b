// ZeReadWriteLock, the recursive shared/exclusive lock of the audio-processing objects.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/threads/ZeLock.h"

#include <atomic>
#include <cstdint>
#include <mutex>

/// Recursive shared/exclusive lock for the audio-processing objects. A thread may hold it shared
/// and exclusive at the same time, each level counted; the only reader may turn its hold into an
/// exclusive one. Waiting readers give way to waiting writers, except in 8 of every 16 attempts,
/// so that a stream of writers cannot starve readers. A waiting call never fails; it re-tests the
/// lock in phases of plain tests, processor pauses and yields (spinOnly: more pauses instead of
/// yields), and only after many rounds sleeps briefly between tests. A try (wait = false) never
/// sleeps, not even for the internal guard: when another thread stays inside it through a short
/// spin, the try fails. Only what a thread asks of a lock it holds already (the owner's shared
/// use, a reader's further level) is never refused; it waits for the guard as Unlock does.
/// Unlock wakes nobody. The internal guard is held for a few instructions only; Unlock spins for
/// it before it would sleep. The lock must be free when destroyed.
/// Any thread.
class ZeReadWriteLock final : public ZeLock
{
public:
    /// One thread's shared hold: its id and how many shared levels it holds.
    struct Reader
    {
        uint64_t threadId;
        int32_t count;
    };

    /// Up to this many reader threads are recorded without heap memory.
    static constexpr int32_t kInlineReaders = 32;

    ZeReadWriteLock() = default;
    ZeReadWriteLock(const ZeReadWriteLock&) = delete;
    ZeReadWriteLock& operator=(const ZeReadWriteLock&) = delete;

    bool Lock(bool wait, int32_t exclusive, bool spinOnly) override;

    /// Exclusive: one level less (the lock is free of its owner at 0, whoever calls). Shared: one
    /// level less for the calling thread; a thread holding nothing shared changes nothing.
    void Unlock(int32_t exclusive) override;

    // Diagnostics; they change under the caller's feet unless the caller holds the lock.
    int32_t GetReaderCount() const;
    int32_t GetReaderCapacity() const;
    int32_t GetExclusiveDepth() const noexcept { return m_exclusiveDepth.load(std::memory_order_relaxed); }
    int32_t GetWritersWaiting() const noexcept { return m_writersWaiting.load(std::memory_order_relaxed); }
    /// Thread id of the exclusive holder, 0 when none.
    uint64_t GetOwner() const noexcept { return m_owner.load(std::memory_order_relaxed); }

private:
    bool LockExclusive(bool wait, bool spinOnly, uint64_t self);
    bool LockShared(bool wait, bool spinOnly, uint64_t self);
    // Spin for the guard without ever sleeping; false when it stayed busy.
    static bool TryGuard(std::unique_lock<std::mutex>& guard) noexcept;
    static void LockGuardSpinningFirst(std::unique_lock<std::mutex>& guard) noexcept;
    // The following run with m_guard held.
    int32_t FindReader(uint64_t self) const noexcept;
    bool HoldsShared(uint64_t self) const noexcept;
    bool IsFreeForWriter(uint64_t self) const noexcept;
    void AddSharedLevel(uint64_t self);

    static constexpr int kGuardSpins = 512;
    // Lets the tests hold the guard from a thread of their own.
    friend struct ZeReadWriteLockGuardProbe;

    mutable std::mutex m_guard;
    ZeSmallArray<Reader, kInlineReaders> m_readers;
    std::atomic<int32_t> m_exclusiveDepth{0};
    std::atomic<int32_t> m_writersWaiting{0};
    std::atomic<uint64_t> m_owner{0};
};
