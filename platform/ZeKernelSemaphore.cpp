// The system counting semaphore over a POSIX unnamed semaphore.
#include "platform/ZeKernelSemaphore.h"

#include <cerrno>
#include <ctime>
#include <new>
#include <semaphore.h>

struct ZeKernelSemaphore::State
{
    sem_t semaphore;
};

ZeKernelSemaphore::ZeKernelSemaphore(int32_t initialCount, int32_t maximumCount) noexcept
    : m_maximumCount(maximumCount)
{
    if (initialCount < 0 || maximumCount <= 0 || initialCount > maximumCount)
        return;
    std::unique_ptr<State> state(new (std::nothrow) State);
    if (!state || sem_init(&state->semaphore, 0, static_cast<unsigned>(initialCount)) != 0)
        return;
    m_state = std::move(state);
}

ZeKernelSemaphore::~ZeKernelSemaphore()
{
    if (m_state)
        sem_destroy(&m_state->semaphore);
}

bool ZeKernelSemaphore::Wait(bool block) noexcept
{
    if (!m_state)
        return false;
    for (;;)
    {
        const int result = block ? sem_wait(&m_state->semaphore) : sem_trywait(&m_state->semaphore);
        if (result == 0)
            return true;
        // A signal handler interrupting the wait is not a failure of the wait.
        if (errno != EINTR)
            return false;
    }
}

bool ZeKernelSemaphore::WaitUntil(std::chrono::steady_clock::time_point deadline) noexcept
{
    if (!m_state)
        return false;
    // The steady clock is the monotonic one, which the wait is told to measure the deadline on (a
    // change of the wall clock does not move it).
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    timespec until{};
    until.tv_sec = static_cast<time_t>(since / 1000000000);
    until.tv_nsec = static_cast<long>(since % 1000000000);
    if (until.tv_nsec < 0)
    {
        until.tv_nsec += 1000000000;
        --until.tv_sec;
    }
    for (;;)
    {
        if (sem_clockwait(&m_state->semaphore, CLOCK_MONOTONIC, &until) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool ZeKernelSemaphore::Release() noexcept
{
    if (!m_state)
        return false;
    // The maximum is checked before posting; two releases racing at the very limit may pass it by
    // one each, which no caller comes near (the counts in use stay far below the maximum).
    int value = 0;
    if (sem_getvalue(&m_state->semaphore, &value) == 0 && value >= m_maximumCount)
        return false;
    return sem_post(&m_state->semaphore) == 0;
}
