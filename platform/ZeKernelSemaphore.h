// A counting semaphore of the system, with a maximum count.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

/// A system counting semaphore whose count never exceeds a maximum. A semaphore that could not be
/// created (bad counts, no resources) is invalid: every wait on it fails and every release is refused.
/// Any thread; not copyable.
class ZeKernelSemaphore
{
public:
    ZeKernelSemaphore(int32_t initialCount, int32_t maximumCount) noexcept;
    ~ZeKernelSemaphore();
    ZeKernelSemaphore(const ZeKernelSemaphore&) = delete;
    ZeKernelSemaphore& operator=(const ZeKernelSemaphore&) = delete;

    bool IsValid() const noexcept { return m_state != nullptr; }

    /// Takes one unit: blocks until one is there (block), or only takes one that is there now.
    /// True when a unit was taken.
    bool Wait(bool block) noexcept;
    /// Takes one unit, waiting for one until the deadline at the latest. True when a unit was taken;
    /// false at the deadline (also one already past) and on an invalid semaphore.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) noexcept;

    /// Gives one unit back; false (and nothing changes) when the count is at its maximum.
    bool Release() noexcept;

private:
    struct State;
    std::unique_ptr<State> m_state;
    int32_t m_maximumCount;
};
