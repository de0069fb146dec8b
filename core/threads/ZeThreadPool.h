// ZeThreadPool: worker threads serving five priority queues of ZeTask units of work.
#pragma once

#include "core/ZeAssert.h"
#include "core/containers/ZeArray.h"
#include "core/containers/ZeList.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "core/threads/ZeSemaphore.h"
#include "core/threads/ZeThread.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ZeTask;

/// A set of worker threads that run tasks from five priority queues (index 0 lowest to 4 highest).
/// A worker woken by the pool's semaphore takes the first task that reports itself ready, scanning
/// from the highest priority down, and runs it; when the task names a follow-up, the pool queues
/// that next.
///
/// Tasks belong to their owners: the pool never deletes one. A pool has no workers until
/// SetWorkerCount; tasks queued before then run once workers exist. Shutting down (also by
/// destruction) stops the workers and releases the tasks still queued: they are unlinked and idle,
/// so their owners' waits return.
///
/// Any thread may queue, cancel, replace or wait for tasks. The pool lock guards the queues, the
/// tasks' links and follow-ups and the workers' current tasks; it is never held while a body runs.
/// Failures: "Next task already set." when a task is given a second, different follow-up.
class ZeThreadPool
{
public:
    static constexpr int32_t kQueueCount = 5;

    /// A worker thread of a pool: its body is the pool's WorkerLoop. Owned by the pool.
    class Worker : public ZeThread
    {
    public:
        explicit Worker(ZeThreadPool* pool) noexcept
            : m_pool(pool)
        {
        }
        /// Stops the thread before the worker part of the object goes.
        ~Worker() override;

        ZeThreadPool* GetPool() const noexcept { return m_pool; }
        /// The task this worker runs, null when none. Changes under the caller's feet.
        ZeTask* GetCurrentTask() const noexcept { return m_currentTask.load(); }

    protected:
        int32_t Run() override;

    private:
        friend class ZeThreadPool;
        friend class ZeTask;

        ZeThreadPool* m_pool;
        std::atomic<ZeTask*> m_currentTask{nullptr};
    };

    ZeThreadPool();
    ZeThreadPool(const ZeThreadPool&) = delete;
    ZeThreadPool& operator=(const ZeThreadPool&) = delete;
    /// Shuts down: the workers are stopped and queued tasks released (never deleted).
    ~ZeThreadPool();

    /// Replaces the workers by count new ones (count < 0: the machine's hardware threads, at least
    /// 8). Nothing when the pool already has that many. The new workers are bound to the SMT cores
    /// when useSmtCores and the "UsePerformanceCores" setting are both on, and get the pool's
    /// priority.
    void SetWorkerCount(bool useSmtCores, int32_t count);
    int32_t GetWorkerCount() const;
    /// Starts the default workers (SetWorkerCount(false, -1)) when the pool has none, and leaves a
    /// pool that has workers as it is. For code that only needs the pool running: any number of
    /// threads may call it at once, and one of them starts the workers.
    void StartWorkersIfNone();

    /// The thread priority index (0..6, see ZeThread) given to the workers by ApplyPriority.
    void SetPriorityIndex(int32_t index) noexcept;
    int32_t GetPriorityIndex() const noexcept { return m_priorityIndex; }
    /// Gives every worker the pool's priority. Best effort: never fails. Called by the thread that
    /// manages the worker count (as are SetWorkerCount, StopWorkers and Shutdown).
    void ApplyPriority();

    /// Queues an idle task at the tail of queues[priority] (0..4) and wakes a worker: true. A queued
    /// task stays where it is: false. A running task is queued again at index 2 after its current
    /// run when requeueIfRunning (true), else left alone (false).
    bool AddTask(ZeTask* task, int32_t priority, bool requeueIfRunning);
    /// For a caller that must not wait (an audio thread): queues the idle tasks of the list at
    /// queues[priority] under one try of the pool lock and wakes the workers. False, with nothing
    /// queued, when the lock is busy.
    bool TryAddTasks(ZeTask* const* tasks, int32_t count, int32_t priority);
    /// For a caller that must not wait: takes a queued task back out of its queue and marks it
    /// running for the caller, who then runs it (ZeTask::Run). False when the task is not queued
    /// any more (a worker took it) or the lock is busy.
    bool TryTakeBack(ZeTask* task);
    /// For an owner whose newer task makes an older one obsolete: a queued old task is taken out and
    /// the new one queued (true); a running old task gets the new one as its follow-up (false);
    /// otherwise the new task is queued (false).
    bool ReplaceTask(ZeTask* oldTask, ZeTask* newTask, int32_t priority);
    /// Takes a queued task out of its queue without changing its state, for an owner that then runs
    /// it itself (state 2, then ZeTask::Run with no worker).
    void RemoveTask(ZeTask* task);
    /// Marks the task cancelled. A queued task is taken out, made idle and loses its follow-up:
    /// true. A running task is waited for, up to waitMilliseconds, while a worker runs it: true;
    /// its run ends without queuing a follow-up (itself included), and when the wait did not run
    /// out the task is idle and no longer touched by the pool. Otherwise false.
    bool CancelTask(ZeTask* task, int32_t waitMilliseconds);

    /// The first ready task from the highest priority down, taken out of its queue and marked
    /// running for the worker (which may be null); null when none is ready.
    ZeTask* TakeNextTask(Worker* worker);
    /// The body of every worker: waits for work and runs tasks until a stop is requested.
    int32_t WorkerLoop(Worker* worker);
    /// Stops and deletes every worker; queued tasks stay queued.
    void StopWorkers();
    /// Stops the workers and releases every queued task (unlinked, idle).
    void Shutdown() noexcept;

    /// Number of tasks in queue index priority.
    int32_t GetQueuedCount(int32_t priority) const;

    /// The "UsePerformanceCores" setting as the pools see it (on by default). The settings code
    /// keeps it current; SetWorkerCount reads it once per call.
    static void SetUsePerformanceCores(bool use) noexcept;
    static bool GetUsePerformanceCores() noexcept;

private:
    friend class ZeTask;

    /// AddTask with the pool lock held; sets wake when a worker must be woken (after the lock is
    /// given back).
    bool AddTaskLocked(ZeTask* task, int32_t priority, bool requeueIfRunning, bool& wake);
    void Enqueue(ZeTask* task, int32_t priority);
    void Unlink(ZeTask* task) noexcept;
    Worker* FindWorkerRunning(const ZeTask* task) const noexcept;
    void ReleaseQueuedTasks() noexcept;

    ZeList<ZeTask> m_queues[kQueueCount];
    mutable ZeCriticalSectionLock m_lock;
    /// Held by StartWorkersIfNone from its test to its start, so that two callers start one set.
    ZeCriticalSectionLock m_startLock;
    ZeFastSemaphore m_wakeUp;
    ZeArray<std::unique_ptr<Worker>> m_workers;
    int32_t m_priorityIndex = ZeThread::kNormalPriority;
};

/// A unit of work for a ZeThreadPool. The owner derives from it, implements Execute and re-uses the
/// object: queuing allocates nothing. Its atomic state tells whether it is idle (0), queued (1) or
/// running (2), so that the owner can queue it again, cancel it, replace it, wait for it, or run
/// it on its own thread instead of a worker. A task may name one follow-up, which the pool queues
/// (at index 2) when this one ends.
///
/// The owner keeps the task alive while it is queued or running (ZeTask::Wait tells when it is
/// idle again). Any exception from the body ends the run: a ZeException's message is kept in the
/// error text, anything else is reported there as a system exception; the task is idle afterwards
/// either way.
class ZeTask : public ZeListNode<ZeTask>
{
public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kQueued = 1;
    static constexpr int32_t kRunning = 2;
    /// The queue index of follow-up tasks.
    static constexpr int32_t kFollowUpPriority = 2;

    ZeTask() noexcept = default;
    ZeTask(const ZeTask&) = delete;
    ZeTask& operator=(const ZeTask&) = delete;
    /// A task must not be destroyed while it is queued or running.
    virtual ~ZeTask() { ZE_ASSERT(m_queueIndex < 0 && "a task was destroyed while queued"); }

    /// The body. worker is null when the task runs on a thread that is not a worker.
    virtual void Execute(ZeThreadPool* pool, ZeThreadPool::Worker* worker) = 0;
    /// Asked under the pool lock before a worker takes the task: must be quick and must not wait
    /// for a thread that needs this pool. A task that is not ready stays queued.
    virtual bool IsReady() { return true; }

    /// Runs the body unless a cancel was requested, records its failure, makes the task idle and
    /// queues its follow-up on the pool. Never throws.
    void Run(ZeThreadPool* pool, ZeThreadPool::Worker* worker) noexcept;
    /// Names the task queued when this one ends. Nothing when it is already the follow-up; throws
    /// "Next task already set." when another one is. Callers hold the pool lock or own the task.
    void SetNextTask(ZeTask* next);
    ZeTask* GetNextTask() const noexcept { return m_followUp; }
    /// Returns once the task is idle; waits by spinning, pausing and (unless spinOnly) yielding,
    /// and only after many rounds by short sleeps (the shared back-off of polling waits).
    void Wait(bool spinOnly) const noexcept;

    int32_t GetState() const noexcept { return m_state.load(); }
    /// For an owner that runs the task itself: after ZeThreadPool::RemoveTask, set kRunning.
    void SetState(int32_t state) noexcept { m_state.exchange(state); }
    /// True once a cancel was requested; a body may poll it. Cleared when the task is queued.
    bool IsCancelled() const noexcept { return m_cancelled.load() != 0; }
    /// The messages of the failures of the body's runs, separated by line feeds.
    const ZeString& GetErrorText() const noexcept { return m_errorText; }
    void ClearErrorText() noexcept { m_errorText = ZeString(); }

private:
    friend class ZeThreadPool;

    void AppendError(const ZeString& message) noexcept;

    std::atomic<int32_t> m_cancelled{0};
    std::atomic<int32_t> m_state{kIdle};
    ZeTask* m_followUp = nullptr;
    int32_t m_followUpPriority = kFollowUpPriority;
    int32_t m_queueIndex = -1; // the queue holding the task, -1 when it is in none
    ZeString m_errorText;
};
