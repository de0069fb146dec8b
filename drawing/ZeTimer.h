// ZeTimer: the framework's periodic timer, ticking on the GUI thread.
#pragma once

#include "core/ZeEvent.h"

#include <cstdint>

/// Empty argument record of the tick event.
struct ZeTimerEventArgs
{
};

/// A periodic timer that calls `OnTimer` on the thread that owns the process's timer table (the
/// GUI thread), from its message loop (`ZeTimer::DispatchDue`). An object that does not override
/// `OnTimer` gets `TickEvent` instead. Timers are constructed, started, stopped and destroyed on the
/// GUI thread; a destroyed or stopped timer never ticks again, even when it goes away during
/// another timer's tick.
class ZeTimer
{
public:
    ZeTimer();
    virtual ~ZeTimer();

    ZeTimer(const ZeTimer&) = delete;
    ZeTimer& operator=(const ZeTimer&) = delete;

    /// (Re)starts the timer with the period in milliseconds (below 1 counts as 1); returns non-zero.
    uintptr_t Start(int32_t periodMs);
    /// Stops a running timer; nothing otherwise.
    void Stop() noexcept;
    bool IsRunning() const noexcept { return m_running; }

    /// Called at each tick; the base executes `TickEvent`.
    virtual void OnTimer();

    /// Runs the ticks that are due at the time nowMs (milliseconds of the GUI thread's clock), each
    /// due timer once, in start order. Called by the GUI thread's message loop when its queue is
    /// empty; answers the number of ticks run.
    static int32_t DispatchDue(int64_t nowMs);
    /// The earliest due time of the running timers at nowMs, or -1 when none runs; a timer not yet
    /// anchored to the clock is anchored at nowMs, as DispatchDue would. Lets a message loop sleep
    /// until the next tick.
    static int64_t NextDue(int64_t nowMs) noexcept;
    /// Number of live timers (the shared timer table exists while it is above 0).
    static int32_t GetLiveCount() noexcept;

    ZeEvent<ZeTimerEventArgs> TickEvent;

private:
    bool m_running = false;
};
