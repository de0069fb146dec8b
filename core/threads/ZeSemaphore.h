// Counting semaphores: the plain system semaphore and the fast one with an atomic count in front.
#pragma once

#include "platform/ZeKernelSemaphore.h"

#include <atomic>
#include <cstdint>

/// Counting semaphore over a system semaphore with a maximum count of 65535. An initial count
/// outside 0..65535 leaves it without a system object: every Wait then fails. Any thread.
class ZeSemaphore
{
public:
    static constexpr int32_t kMaximumCount = 65535;

    explicit ZeSemaphore(int32_t initialCount);
    virtual ~ZeSemaphore() = default;
    ZeSemaphore(const ZeSemaphore&) = delete;
    ZeSemaphore& operator=(const ZeSemaphore&) = delete;

    /// Takes a unit; wait = false never blocks. True when a unit was taken.
    virtual bool Wait(bool wait);

    /// Gives one unit back (refused silently at the maximum count).
    virtual void Release();

private:
    ZeKernelSemaphore m_kernel;
};

/// Semaphore that moves units between threads with one atomic instruction and touches the system
/// object only when a thread has to sleep or be woken. Starts with no units. The worker pools wait
/// on it. Any thread.
class ZeFastSemaphore final : public ZeSemaphore
{
public:
    ZeFastSemaphore();

    bool Wait(bool wait) override;
    void Release() override;

    /// Units available without the system object (>= 0), or minus the number of threads that wait
    /// or are about to wait in it (< 0). Diagnostic; changes under the caller's feet.
    int32_t GetCount() const noexcept { return m_count.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_count{0};
};
