// ZeMessageQueue: the GUI thread's message queue with posted and sent messages, timers and quit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/// One queued message. `window` is an opaque handle chosen by the window layer (0 = the thread).
struct ZeMessage
{
    uintptr_t window = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

/// The message queue of the GUI thread. Any thread may post or send; only the owner thread (the
/// one that constructed the queue, or the one set with SetOwnerThread) fetches: Get and Peek from
/// any other thread return false without touching the queue.
///
/// Fetch order: sent messages of other threads (dispatched inside the fetch, never returned), then
/// posted messages in posting order, then WM_QUIT once a quit was requested, then WM_PAINT for a
/// window marked for painting (the mark stays until Validate, so a window that never validates
/// keeps asking), then WM_TIMER for a due timer. Paint and timer messages are thus made only when
/// nothing was posted. A timer that is late ticks once, and its next tick is one period after the
/// fetch.
///
/// Hooks (set before use, owner thread; `externalTimers` is asked under the queue's lock): `dispatcher` handles sent
/// messages and is what Dispatch calls; `feeder` is run at the start of every fetch to move outside events (SDL) into
/// the queue; `waiter` blocks up to a number of milliseconds for outside events and `waker` interrupts it from another
/// thread; `clock` gives milliseconds (a manual clock in tests).
class ZeMessageQueue
{
public:
    ZeMessageQueue();
    ~ZeMessageQueue();
    ZeMessageQueue(const ZeMessageQueue&) = delete;
    ZeMessageQueue& operator=(const ZeMessageQueue&) = delete;

    void SetOwnerThread(std::thread::id owner) noexcept { m_owner = owner; }
    bool IsOwnerThread() const noexcept { return std::this_thread::get_id() == m_owner; }

    /// Appends a message; any thread.
    void Post(uintptr_t window, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
    /// Asks every loop to end: the next fetch after the posted messages returns WM_QUIT (once).
    void PostQuit(int32_t exitCode = 0);
    /// Asks the program to end (a termination signal, a lost display): unlike a quit, the request
    /// stays, so every waiting fetch (Get) from now on answers false and every loop ends, the
    /// nested ones and the outer ones alike. Peek still hands out what is queued. Any thread.
    void RequestTermination(int32_t exitCode);
    bool IsTerminating() const;
    /// The exit code of the first termination request (0 without one).
    int32_t GetTerminationCode() const;
    /// Calls the dispatcher at once on the owner thread; from another thread, queues the message
    /// and waits until the owner thread handled it in a fetch. Returns the dispatcher's result (0
    /// when the queue is destroyed first).
    int64_t Send(uintptr_t window, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);

    /// Waits for the next message (owner thread); false for WM_QUIT (consumed), once termination
    /// was requested, or off the owner thread.
    bool Get(ZeMessage& out);
    /// Takes the next message without waiting; false when there is none (a pending quit is
    /// returned as WM_QUIT with true, and consumed).
    bool Peek(ZeMessage& out);
    /// Removes every posted message of that number (all windows); answers how many.
    int32_t RemovePosted(uint32_t message);
    /// Number of posted messages waiting.
    int32_t GetPostedCount() const;
    /// Hands the message to the dispatcher; 0 without one.
    int64_t Dispatch(const ZeMessage& message);

    /// Marks a window for painting / clears the mark.
    void Invalidate(uintptr_t window);
    void Validate(uintptr_t window);
    bool NeedsPaint(uintptr_t window) const;
    /// Forgets everything of a window: its posted messages, paint mark and timers.
    void ForgetWindow(uintptr_t window);

    /// Starts or restarts a timer (period below 1 ms counts as 1); WM_TIMER carries the id in wParam.
    void SetTimer(uintptr_t window, uint64_t id, int32_t periodMs);
    void KillTimer(uintptr_t window, uint64_t id);

    int64_t Now() const { return clock ? clock() : DefaultClock(); }
    static int64_t DefaultClock() noexcept;

    std::function<int64_t(const ZeMessage&)> dispatcher;
    std::function<void()> feeder;
    std::function<void(int32_t timeoutMs)> waiter;
    std::function<void()> waker;
    std::function<int64_t()> clock;
    /// The next due time (clock milliseconds) of timers kept outside the queue, or -1; when due,
    /// the queue makes WM_TIMER for window 0, id 0.
    std::function<int64_t(int64_t nowMs)> externalTimers;

private:
    struct Timer
    {
        uintptr_t window;
        uint64_t id;
        int32_t period;
        int64_t due;
    };
    struct SentMessage;

    bool Fetch(ZeMessage& out, bool wait);
    void RunSentMessages(std::unique_lock<std::mutex>& lock);
    bool TakeSynthesised(ZeMessage& out);
    int32_t MillisecondsToNextTimer();
    void Wake();

    mutable std::mutex m_mutex;
    std::condition_variable m_signal;
    std::deque<ZeMessage> m_posted;
    std::deque<SentMessage*> m_sent;
    std::vector<uintptr_t> m_paint;
    std::vector<Timer> m_timers;
    size_t m_paintCursor = 0;
    bool m_quit = false;
    bool m_terminating = false;
    int32_t m_terminationCode = 0;
    bool m_closing = false;
    std::thread::id m_owner;
};
