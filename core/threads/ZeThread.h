// ZeThread: a system thread with a virtual body, started and finished events and cooperative stop.
#pragma once

#include "core/ZeEvent.h"
#include "core/ZeObject.h"
#include "core/threads/ZeLock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class ZeThread;
uint32_t ZeThreadProc(ZeThread* thread) noexcept;

/// One system thread. Its body is the virtual Run (by default the callable given with SetBody).
/// The system thread is created suspended (Create) and resumed by Start; on the new thread the
/// started event is executed immediately, then Run and AfterRun are called, and when a finish queue
/// is set the finished event is posted there (normally the global event queue, so that the GUI
/// thread learns of the end at its next frame tick). Both events carry the thread as payload.
///
/// Stopping is cooperative: RequestStop raises a counter that the body polls (IsStopRequested) and
/// Stop waits for the system thread to end. The destructor requests a stop and waits without limit,
/// so a body must poll or end by itself. A class that overrides Run or AfterRun stops the thread in
/// its own destructor, before its part of the object goes.
///
/// Priorities and binding to the SMT cores are best effort: the system may refuse them, and that is
/// never an error. Failures: "Could not create system thread." when the system has no thread to
/// give. Create, Start and the destructor are serialised by the object's lock; any thread may
/// request a stop.
class ZeThread : public ZeObject
{
public:
    /// The state before the first start and after a stop.
    static constexpr int32_t kNotStarted = static_cast<int32_t>(0x80000001u);
    /// The state from Start until the body returns; then the state is the body's result.
    static constexpr int32_t kStarted = static_cast<int32_t>(0x80000000u);
    /// Stop's "no time limit".
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;
    /// Priority indices 0 (idle) to 6 (time critical); 3 is normal.
    static constexpr int32_t kPriorityCount = 7;
    static constexpr int32_t kNormalPriority = 3;
    /// The names of the priority indices, as settings store and choices show them.
    static constexpr const char* kPriorityNames[kPriorityCount] = {"Idle", "Lowest",  "Low",     "Normal",
                                                                   "High", "Highest", "Critical"};

    ZeThread();
    ZeThread(const ZeThread&) = delete;
    ZeThread& operator=(const ZeThread&) = delete;
    ~ZeThread() override;

    /// The callable the default Run calls; its result becomes the thread's state.
    void SetBody(std::function<int32_t()> body);
    /// Where the finished event is posted; null (the default) posts nothing. Set before Start.
    void SetFinishQueue(ZeEventQueue* queue) noexcept { m_finishQueue = queue; }
    ZeEventQueue* GetFinishQueue() const noexcept { return m_finishQueue; }
    /// Binds the system thread to the SMT-core mask when it is created. Set before Start.
    void SetUseSmtCores(bool use) noexcept { m_useSmtCores = use; }
    bool GetUseSmtCores() const noexcept { return m_useSmtCores; }

    /// Executed on the new thread before the body runs.
    ZeEvent<ZeThread*>& GetStartedEvent() noexcept { return m_started; }
    /// Posted to the finish queue after the body and AfterRun have returned.
    ZeEvent<ZeThread*>& GetFinishedEvent() noexcept { return m_finished; }

    /// Creates the suspended system thread when none is held.
    void Create();
    /// Sets the state to started, clears the stop requests and resumes the system thread (creating
    /// it when needed). A thread whose body has returned is replaced by a new one, so the body runs
    /// again. Returns 1 when a suspended thread was resumed, 0 when it was already running.
    int32_t Start();
    /// Asks the body to stop (it polls IsStopRequested). Before Start it has no effect.
    void RequestStop() noexcept { m_stopRequests.fetch_add(1); }
    int32_t GetStopRequests() const noexcept { return m_stopRequests.load(); }
    bool IsStopRequested() const noexcept { return m_stopRequests.load() > 0; }
    /// While the body runs: waits up to the time (kInfinite: no limit) for the system thread to end,
    /// then lets go of it and returns to not started; true when it ended in time. When the time runs
    /// out the thread is abandoned still running, and the object must outlive its body. In every
    /// other state nothing happens and the result is true. Does not ask the body to stop.
    bool Stop(uint32_t milliseconds = kInfinite);

    /// kNotStarted, kStarted, or the result of the body's last run.
    int32_t GetState() const noexcept { return m_state.load(); }
    /// True while a system thread is held (created, running, or ended but not yet let go).
    bool HasSystemThread() const noexcept;

    /// Creates the system thread when needed and sets its priority (index 0..6). Best effort.
    void SetPriority(int32_t index);
    /// Sets the calling thread's priority (index 0..6). Best effort.
    static void SetCurrentThreadPriority(int32_t index);
    /// The priority level of an index: -15, -2, -1, 0, 1, 2, 15.
    static int32_t PriorityValue(int32_t index) noexcept;
    /// Suspends the calling thread.
    static void Sleep(int32_t milliseconds);
    /// The processors that the SMT-bound threads run on, read on first use; all processors
    /// (0xFFFFFFFF) when the machine has no SMT cores or its topology cannot be read.
    static uint32_t GetSmtCoreMask() noexcept;

protected:
    /// The body: the default calls the callable given to SetBody and returns its result, or
    /// returns -1 without one.
    virtual int32_t Run();
    /// Called on the thread after Run returns; the default does nothing.
    virtual void AfterRun();

private:
    struct SystemThread;
    friend uint32_t ZeThreadProc(ZeThread* thread) noexcept;

    static void SystemThreadMain(ZeThread* thread, const std::shared_ptr<SystemThread>& system) noexcept;
    void LetGoOfSystemThread() noexcept;

    std::shared_ptr<SystemThread> m_system;
    std::atomic<int32_t> m_state{kNotStarted};
    std::function<int32_t()> m_body;
    std::atomic<int32_t> m_stopRequests{0};
    ZeCriticalSectionLock m_lock;
    ZeEventQueue* m_finishQueue = nullptr;
    ZeEvent<ZeThread*> m_finished;
    ZeEvent<ZeThread*> m_started;
    bool m_useSmtCores = false;
};
