// ZeMessageQueue: posted and sent messages, synthesised paint and timer messages, quit.
#include "platform/ZeMessageQueue.h"

#include "platform/ZeClock.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <climits>

struct ZeMessageQueue::SentMessage
{
    ZeMessage message;
    int64_t result = 0;
    bool done = false;
};

ZeMessageQueue::ZeMessageQueue()
    : m_owner(std::this_thread::get_id())
{
}

ZeMessageQueue::~ZeMessageQueue()
{
    // Release senders still waiting: their messages are never handled and they get 0.
    std::lock_guard lock(m_mutex);
    m_closing = true;
    for (SentMessage* sent : m_sent)
        sent->done = true;
    m_sent.clear();
    m_signal.notify_all();
}

int64_t ZeMessageQueue::DefaultClock() noexcept
{
    return static_cast<int64_t>(ZeClock::MonotonicMilliseconds());
}

void ZeMessageQueue::Wake()
{
    m_signal.notify_all();
    if (waker)
        waker();
}

void ZeMessageQueue::Post(uintptr_t window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back({window, message, wParam, lParam});
    }
    Wake();
}

void ZeMessageQueue::PostQuit(int32_t exitCode)
{
    (void)exitCode;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    Wake();
}

void ZeMessageQueue::RequestTermination(int32_t exitCode)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_terminating)
            m_terminationCode = exitCode;
        m_terminating = true;
    }
    Wake();
}

bool ZeMessageQueue::IsTerminating() const
{
    std::lock_guard lock(m_mutex);
    return m_terminating;
}

int32_t ZeMessageQueue::GetTerminationCode() const
{
    std::lock_guard lock(m_mutex);
    return m_terminationCode;
}

int64_t ZeMessageQueue::Send(uintptr_t window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    ZeMessage m{window, message, wParam, lParam};
    if (IsOwnerThread())
        return Dispatch(m);
    SentMessage sent;
    sent.message = m;
    std::unique_lock lock(m_mutex);
    if (m_closing)
        return 0;
    m_sent.push_back(&sent);
    lock.unlock();
    Wake();
    lock.lock();
    m_signal.wait(lock, [&] { return sent.done; });
    return sent.result;
}

int64_t ZeMessageQueue::Dispatch(const ZeMessage& message)
{
    return dispatcher ? dispatcher(message) : 0;
}

void ZeMessageQueue::RunSentMessages(std::unique_lock<std::mutex>& lock)
{
    while (!m_sent.empty())
    {
        SentMessage* sent = m_sent.front();
        m_sent.pop_front();
        lock.unlock();
        int64_t result = 0;
        try
        {
            result = Dispatch(sent->message);
        }
        catch (...)
        {
            // The sender must not wait forever for a handler that failed.
        }
        lock.lock();
        sent->result = result;
        sent->done = true;
        m_signal.notify_all();
    }
}

bool ZeMessageQueue::TakeSynthesised(ZeMessage& out)
{
    if (!m_paint.empty())
    {
        // Round-robin over the marked windows, so one window that never validates cannot starve
        // the others.
        if (m_paintCursor >= m_paint.size())
            m_paintCursor = 0;
        out = {m_paint[m_paintCursor++], WM_PAINT, 0, 0};
        return true;
    }
    const int64_t now = Now();
    Timer* best = nullptr;
    for (Timer& t : m_timers)
        if (t.due <= now && (!best || t.due < best->due))
            best = &t;
    if (!best)
    {
        const int64_t external = externalTimers ? externalTimers(now) : -1;
        if (external < 0 || external > now)
            return false;
        out = {0, WM_TIMER, 0, 0};
        return true;
    }
    best->due = now + best->period;
    out = {best->window, WM_TIMER, best->id, 0};
    return true;
}

int32_t ZeMessageQueue::MillisecondsToNextTimer()
{
    const int64_t now = Now();
    int64_t next = INT64_MAX;
    for (const Timer& t : m_timers)
        next = std::min(next, t.due);
    const int64_t external = externalTimers ? externalTimers(now) : -1;
    if (external >= 0)
        next = std::min(next, external);
    if (next == INT64_MAX)
        return -1;
    return static_cast<int32_t>(std::clamp<int64_t>(next - now, 0, INT32_MAX));
}

bool ZeMessageQueue::Fetch(ZeMessage& out, bool wait)
{
    if (!IsOwnerThread())
        return false;
    for (;;)
    {
        if (feeder)
            feeder();
        std::unique_lock lock(m_mutex);
        RunSentMessages(lock);
        if (wait && m_terminating)
            return false;
        if (!m_posted.empty())
        {
            out = m_posted.front();
            m_posted.pop_front();
            return true;
        }
        if (m_quit)
        {
            m_quit = false;
            out = {0, WM_QUIT, 0, 0};
            return true;
        }
        if (TakeSynthesised(out))
            return true;
        if (!wait)
            return false;
        const int32_t timeout = MillisecondsToNextTimer();
        if (waiter)
        {
            // Outside events arrive through the waiter; posts from other threads call the waker.
            lock.unlock();
            waiter(timeout < 0 ? 100 : std::min(timeout, 100));
        }
        else if (timeout < 0)
            m_signal.wait(
                lock,
                [&] { return !m_posted.empty() || !m_sent.empty() || m_quit || m_terminating || !m_paint.empty(); });
        else if (timeout > 0)
            m_signal.wait_for(lock, std::chrono::milliseconds(timeout));
    }
}

bool ZeMessageQueue::Get(ZeMessage& out)
{
    if (!Fetch(out, true))
        return false;
    return out.message != WM_QUIT;
}

bool ZeMessageQueue::Peek(ZeMessage& out)
{
    return Fetch(out, false);
}

int32_t ZeMessageQueue::RemovePosted(uint32_t message)
{
    std::lock_guard lock(m_mutex);
    const size_t before = m_posted.size();
    std::erase_if(m_posted, [&](const ZeMessage& m) { return m.message == message; });
    return static_cast<int32_t>(before - m_posted.size());
}

int32_t ZeMessageQueue::GetPostedCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int32_t>(m_posted.size());
}

void ZeMessageQueue::Invalidate(uintptr_t window)
{
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_paint.begin(), m_paint.end(), window) != m_paint.end())
            return;
        m_paint.push_back(window);
    }
    Wake();
}

void ZeMessageQueue::Validate(uintptr_t window)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_paint, window);
}

bool ZeMessageQueue::NeedsPaint(uintptr_t window) const
{
    std::lock_guard lock(m_mutex);
    return std::find(m_paint.begin(), m_paint.end(), window) != m_paint.end();
}

void ZeMessageQueue::ForgetWindow(uintptr_t window)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_posted, [&](const ZeMessage& m) { return m.window == window; });
    std::erase(m_paint, window);
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
}

void ZeMessageQueue::SetTimer(uintptr_t window, uint64_t id, int32_t periodMs)
{
    const int32_t period = std::max(periodMs, 1);
    {
        std::lock_guard lock(m_mutex);
        const int64_t due = Now() + period;
        for (Timer& t : m_timers)
            if (t.window == window && t.id == id)
            {
                t.period = period;
                t.due = due;
                return;
            }
        m_timers.push_back({window, id, period, due});
    }
    Wake();
}

void ZeMessageQueue::KillTimer(uintptr_t window, uint64_t id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window && t.id == id; });
}
