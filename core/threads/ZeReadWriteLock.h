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
/// yields), and only after many rounds sleeps briefly between tests. Unlock wakes nobody.
/// The internal guard is held for a few instructions only. The lock must be free when destroyed.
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
    // The following run with m_guard held.
    int32_t FindReader(uint64_t self) const noexcept;
    bool HoldsShared(uint64_t self) const noexcept;
    bool IsFreeForWriter(uint64_t self) const noexcept;
    void AddSharedLevel(uint64_t self);

    mutable std::mutex m_guard;
    ZeSmallArray<Reader, kInlineReaders> m_readers;
    std::atomic<int32_t> m_exclusiveDepth{0};
    std::atomic<int32_t> m_writersWaiting{0};
    std::atomic<uint64_t> m_owner{0};
};
