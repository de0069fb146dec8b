// ZeFocusTracker: holds a focus loss until the gaining window is known.
#include "platform/ZeFocusTracker.h"

#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"

void ZeFocusTracker::Lost(ZeMessageQueue& queue, uintptr_t window, int64_t nowMs)
{
    // A second loss before any gain: the first window lost the focus to nobody of ours.
    if (m_pending && m_pending != window)
        queue.Post(m_pending, WM_KILLFOCUS, 0);
    m_pending = window;
    m_lostAt = nowMs;
}

void ZeFocusTracker::Gained(ZeMessageQueue& queue, uintptr_t window)
{
    if (m_pending && m_pending != window)
        queue.Post(m_pending, WM_KILLFOCUS, window);
    m_pending = 0;
    queue.Post(window, WM_SETFOCUS);
}

void ZeFocusTracker::Flush(ZeMessageQueue& queue, int64_t nowMs)
{
    if (m_pending && nowMs - m_lostAt >= kGraceMs)
    {
        queue.Post(m_pending, WM_KILLFOCUS, 0);
        m_pending = 0;
    }
}

void ZeFocusTracker::Forget(uintptr_t window) noexcept
{
    if (m_pending == window)
        m_pending = 0;
}

int64_t ZeFocusTracker::TimeToDue(int64_t nowMs) const noexcept
{
    if (!m_pending)
        return -1;
    const int64_t left = m_lostAt + kGraceMs - nowMs;
    return left > 0 ? left : 0;
}
