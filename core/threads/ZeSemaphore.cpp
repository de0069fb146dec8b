// Counting semaphores.
#include "core/threads/ZeSemaphore.h"

ZeSemaphore::ZeSemaphore(int32_t initialCount)
    : m_kernel(initialCount, kMaximumCount)
{
}

bool ZeSemaphore::Wait(bool wait)
{
    return m_kernel.Wait(wait);
}

void ZeSemaphore::Release()
{
    m_kernel.Release();
}

ZeFastSemaphore::ZeFastSemaphore()
    : ZeSemaphore(0)
{
}

bool ZeFastSemaphore::Wait(bool wait)
{
    const int32_t old = m_count.fetch_sub(1, std::memory_order_acquire);
    if (old >= 1)
        return true;
    // No unit in front: sleep in the system object until a Release hands one through it. A failed
    // non-blocking wait leaves the count lowered on purpose: restoring it could race with a Release
    // that has already signalled the system object and so create a second unit. The next Release
    // signals the system object instead and the next waiter passes on that unit.
    return ZeSemaphore::Wait(wait);
}

void ZeFastSemaphore::Release()
{
    const int32_t now = m_count.fetch_add(1, std::memory_order_release) + 1;
    if (now <= 0)
        ZeSemaphore::Release();
}
