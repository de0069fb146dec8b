// ZeTimer: the shared timer table and its dispatch.
#include "drawing/ZeTimer.h"

#include "core/ZeAssert.h"
#include "core/containers/ZeArray.h"

#include <atomic>
#include <mutex>

namespace
{
struct Entry
{
    ZeTimer* timer;
    int32_t period;
    int64_t due;     // -1: not yet anchored to the clock; anchored at the next dispatch
    uint64_t serial; // one per start, so that a round knows the entry it found due
};

// A timer's address alone does not name one start: a timer restarted by an earlier tick of a
// round, or a new timer built where a destroyed one lay, keeps the address of the entry that
// was due.
struct DueTick
{
    ZeTimer* timer;
    uint64_t serial;
};

// The table plays the part of the hidden timer window: one entry per running timer, keyed by the
// timer's address. It is touched on the GUI thread only; the mutex only keeps a stray call from
// another thread from corrupting it.
std::mutex g_timerMutex;
ZeArray<Entry> g_entries;
std::atomic<int32_t> g_liveTimers{0};
uint64_t g_nextSerial = 0;

int32_t FindEntry(const ZeTimer* timer) noexcept
{
    for (int32_t i = 0; i < g_entries.Count(); ++i)
        if (g_entries[i].timer == timer)
            return i;
    return -1;
}

void KillEntry(const ZeTimer* timer) noexcept
{
    std::lock_guard<std::mutex> lock(g_timerMutex);
    const int32_t at = FindEntry(timer);
    if (at >= 0)
        g_entries.RemoveAt(at, true, false);
}
} // namespace

ZeTimer::ZeTimer()
{
    g_liveTimers.fetch_add(1);
}

ZeTimer::~ZeTimer()
{
    Stop();
    if (g_liveTimers.fetch_sub(1) <= 1)
    {
        std::lock_guard<std::mutex> lock(g_timerMutex);
        g_entries.Free();
    }
}

uintptr_t ZeTimer::Start(int32_t periodMs)
{
    if (m_running)
        KillEntry(this);
    {
        std::lock_guard<std::mutex> lock(g_timerMutex);
        g_entries.Add(Entry{this, periodMs < 1 ? 1 : periodMs, -1, ++g_nextSerial});
    }
    m_running = true;
    return reinterpret_cast<uintptr_t>(this);
}

void ZeTimer::Stop() noexcept
{
    if (!m_running)
        return;
    m_running = false;
    KillEntry(this);
}

void ZeTimer::OnTimer()
{
    ZeTimerEventArgs args;
    TickEvent.ExecuteImmediately(args);
}

int32_t ZeTimer::DispatchDue(int64_t nowMs)
{
    // Collect the due timers first, then look each one up again right before its tick: a timer
    // stopped or destroyed by an earlier tick of this round is no longer in the table, and one
    // restarted (or built anew at the same address) has a new start that waits for its period.
    ZeArray<DueTick> due;
    {
        std::lock_guard<std::mutex> lock(g_timerMutex);
        for (Entry& e : g_entries)
        {
            if (e.due < 0)
                e.due = nowMs + e.period;
            else if (nowMs >= e.due)
                due.Add(DueTick{e.timer, e.serial});
        }
    }
    int32_t ticks = 0;
    for (const DueTick& tick : due)
    {
        ZeTimer* const timer = tick.timer;
        {
            std::lock_guard<std::mutex> lock(g_timerMutex);
            const int32_t at = FindEntry(timer);
            if (at < 0 || g_entries[at].serial != tick.serial)
                continue;
            Entry& e = g_entries[at];
            // Missed periods are not made up: one tick, then the next due time after now.
            while (e.due <= nowMs)
                e.due += e.period;
        }
        timer->OnTimer();
        ++ticks;
    }
    return ticks;
}

int64_t ZeTimer::NextDue(int64_t nowMs) noexcept
{
    std::lock_guard<std::mutex> lock(g_timerMutex);
    int64_t next = -1;
    for (Entry& e : g_entries)
    {
        if (e.due < 0)
            e.due = nowMs + e.period;
        if (next < 0 || e.due < next)
            next = e.due;
    }
    return next;
}

int32_t ZeTimer::GetLiveCount() noexcept
{
    return g_liveTimers.load();
}
