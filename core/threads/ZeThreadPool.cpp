// Worker pools and tasks.
#include "core/threads/ZeThreadPool.h"

#include "core/ZeException.h"
#include "core/module/ZeModule.h"
#include "core/threads/ZeBackOff_Internal.h"
#include "platform/ZeProcess.h"

#include <algorithm>
#include <thread>

namespace
{
std::atomic<bool> s_usePerformanceCores{true};

// Takes the pool lock in code that must not throw: a waiting critical-section lock never fails.
class PoolLockScope
{
public:
    explicit PoolLockScope(ZeCriticalSectionLock& lock) noexcept
        : m_lock(lock)
    {
        m_lock.Lock(true, 1, false);
    }
    ~PoolLockScope() { m_lock.Unlock(1); }
    PoolLockScope(const PoolLockScope&) = delete;
    PoolLockScope& operator=(const PoolLockScope&) = delete;

private:
    ZeCriticalSectionLock& m_lock;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// ZeThreadPool::Worker

ZeThreadPool::Worker::~Worker()
{
    RequestStop();
    Stop(kInfinite);
}

int32_t ZeThreadPool::Worker::Run()
{
    // The workers render voices beside the audio thread and carry other signal work, so they
    // compute in the audio thread's floating-point mode (denormals flushed), whatever mode the
    // thread that started them had.
    ZeEnableDenormalFlush();
    return m_pool->WorkerLoop(this);
}

// ---------------------------------------------------------------------------------------------
// ZeThreadPool

ZeThreadPool::ZeThreadPool() = default;

ZeThreadPool::~ZeThreadPool()
{
    Shutdown();
}

void ZeThreadPool::SetWorkerCount(bool useSmtCores, int32_t count)
{
    if (count < 0)
        count = std::max(ZeProcess::LogicalProcessorCount(), 8);
    if (count == GetWorkerCount())
        return;
    StopWorkers();
    const bool bindToSmtCores = useSmtCores && GetUsePerformanceCores();
    for (int32_t i = 0; i < count; ++i)
    {
        auto worker = std::make_unique<Worker>(this);
        worker->SetUseSmtCores(bindToSmtCores);
        Worker* const started = worker.get();
        {
            ZeLockGuard guard(m_lock, true, 1);
            m_workers.Add(std::move(worker));
        }
        started->Start();
    }
    ApplyPriority();
}

void ZeThreadPool::StartWorkersIfNone()
{
    ZeLockGuard guard(m_startLock, true, 1);
    if (GetWorkerCount() == 0)
        SetWorkerCount(false, -1);
}

int32_t ZeThreadPool::GetWorkerCount() const
{
    ZeLockGuard guard(m_lock, true, 1);
    return m_workers.Count();
}

void ZeThreadPool::SetPriorityIndex(int32_t index) noexcept
{
    ZE_ASSERT(index >= 0 && index < ZeThread::kPriorityCount && "thread priority index out of range");
    m_priorityIndex = index;
}

void ZeThreadPool::ApplyPriority()
{
    // Not under the pool lock: setting a priority takes the worker's own lock, which a stopping
    // worker holds while it waits for a thread that may need the pool lock. Only the thread that
    // manages the worker count changes the array.
    for (auto& worker : m_workers)
        worker->SetPriority(m_priorityIndex);
}

bool ZeThreadPool::AddTask(ZeTask* task, int32_t priority, bool requeueIfRunning)
{
    bool wake = false;
    bool result = false;
    {
        ZeLockGuard guard(m_lock, true, 1);
        result = AddTaskLocked(task, priority, requeueIfRunning, wake);
    }
    if (wake)
        m_wakeUp.Release();
    return result;
}

bool ZeThreadPool::TryAddTasks(ZeTask* const* tasks, int32_t count, int32_t priority)
{
    if (!m_lock.Lock(false, 1, false))
        return false;
    int32_t woken = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        bool wake = false;
        AddTaskLocked(tasks[i], priority, false, wake);
        woken += wake ? 1 : 0;
    }
    m_lock.Unlock(1);
    for (int32_t i = 0; i < woken; ++i)
        m_wakeUp.Release();
    return true;
}

bool ZeThreadPool::TryTakeBack(ZeTask* task)
{
    if (!m_lock.Lock(false, 1, false))
        return false;
    const bool queued = task->m_queueIndex >= 0 && task->m_state.load() == ZeTask::kQueued;
    if (queued)
    {
        Unlink(task);
        task->m_state.store(ZeTask::kRunning);
    }
    m_lock.Unlock(1);
    return queued;
}

bool ZeThreadPool::AddTaskLocked(ZeTask* task, int32_t priority, bool requeueIfRunning, bool& wake)
{
    ZE_ASSERT(task != nullptr && "AddTask: null task");
    ZE_ASSERT(priority >= 0 && priority < kQueueCount && "AddTask: priority outside 0..4");
    const int32_t state = task->m_state.load();
    if (state == ZeTask::kQueued)
        return false;
    if (state == ZeTask::kRunning)
    {
        if (!requeueIfRunning)
            return false;
        // Queued again at the follow-up index when the current run ends.
        task->SetNextTask(task);
        return true;
    }
    task->m_cancelled.exchange(0);
    task->m_state.exchange(ZeTask::kQueued);
    Enqueue(task, priority);
    wake = true;
    return true;
}

bool ZeThreadPool::ReplaceTask(ZeTask* oldTask, ZeTask* newTask, int32_t priority)
{
    bool wake = false;
    bool result = false;
    {
        ZeLockGuard guard(m_lock, true, 1);
        if (oldTask->m_state.load() == ZeTask::kQueued && oldTask->m_queueIndex >= 0)
        {
            Unlink(oldTask);
            oldTask->m_state.exchange(ZeTask::kIdle);
            AddTaskLocked(newTask, priority, true, wake);
            result = true;
        }
        else if (oldTask->m_state.load() == ZeTask::kRunning && FindWorkerRunning(oldTask) != nullptr)
        {
            oldTask->SetNextTask(newTask);
        }
        else
        {
            AddTaskLocked(newTask, priority, true, wake);
        }
    }
    if (wake)
        m_wakeUp.Release();
    return result;
}

void ZeThreadPool::RemoveTask(ZeTask* task)
{
    ZeLockGuard guard(m_lock, true, 1);
    if (task->m_queueIndex >= 0)
        Unlink(task);
}

bool ZeThreadPool::CancelTask(ZeTask* task, int32_t waitMilliseconds)
{
    Worker* runner = nullptr;
    {
        ZeLockGuard guard(m_lock, true, 1);
        task->m_cancelled.exchange(1);
        if (task->m_queueIndex >= 0)
        {
            Unlink(task);
            task->m_state.exchange(ZeTask::kIdle);
            task->m_followUp = nullptr;
            return true;
        }
        if (task->m_state.load() == ZeTask::kRunning && waitMilliseconds > 0)
            runner = FindWorkerRunning(task);
    }
    if (runner == nullptr)
        return false;
    // The runner is looked at only under the pool lock: a SetWorkerCount on another thread may
    // delete the workers between two looks, and a worker is alive while it is in the array. The
    // pointer is only compared, never followed outside the lock. The sleeps hold no lock.
    for (int32_t slept = 0; slept < waitMilliseconds; ++slept)
    {
        {
            PoolLockScope lock(m_lock);
            if (FindWorkerRunning(task) != runner)
                break;
        }
        ZeThread::Sleep(1);
    }
    return true;
}

ZeTask* ZeThreadPool::TakeNextTask(Worker* worker)
{
    ZeTask* found = nullptr;
    bool passedOver = false;
    {
        ZeLockGuard guard(m_lock, true, 1);
        for (int32_t priority = kQueueCount - 1; priority >= 0 && found == nullptr; --priority)
        {
            for (ZeTask* task = m_queues[priority].GetHead(); task != nullptr; task = task->GetNext())
            {
                if (!task->IsReady())
                {
                    passedOver = true;
                    continue;
                }
                Unlink(task);
                if (worker != nullptr)
                    worker->m_currentTask.store(task);
                task->m_state.exchange(ZeTask::kRunning);
                found = task;
                break;
            }
        }
    }
    // A task that was not ready still needs a worker to look again later.
    if (found == nullptr && passedOver)
        m_wakeUp.Release();
    return found;
}

int32_t ZeThreadPool::WorkerLoop(Worker* worker)
{
    for (;;)
    {
        try
        {
            if (worker->IsStopRequested())
                return 1;
            if (!m_wakeUp.Wait(true))
                continue;
            if (worker->IsStopRequested())
                return 1;
            if (ZeTask* task = TakeNextTask(worker))
                task->Run(this, worker);
            else
                std::this_thread::yield(); // polling for a task that is not ready yet
        }
        catch (const ZeException&)
        {
        }
        catch (...)
        {
            // Only IsReady of a task can get here (ZeTask::Run catches everything); the worker
            // carries on rather than leaving the pool a worker short.
            ZeLogSystemException("ZeThreadPool::WorkerLoop");
        }
    }
}

void ZeThreadPool::StopWorkers()
{
    // Only the thread that changes the worker count touches the array; the lock is for readers.
    const int32_t count = GetWorkerCount();
    if (count == 0)
        return;
    for (auto& worker : m_workers)
        worker->RequestStop();
    for (int32_t i = 0; i < count; ++i)
        m_wakeUp.Release();
    for (auto& worker : m_workers)
        worker->Stop(ZeThread::kInfinite);
    ZeArray<std::unique_ptr<Worker>> stopped;
    {
        ZeLockGuard guard(m_lock, true, 1);
        stopped = std::move(m_workers);
    }
}

void ZeThreadPool::Shutdown() noexcept
{
    try
    {
        StopWorkers();
    }
    catch (...)
    {
        ZeLogSystemException("ZeThreadPool::Shutdown");
    }
    ReleaseQueuedTasks();
}

int32_t ZeThreadPool::GetQueuedCount(int32_t priority) const
{
    ZE_ASSERT(priority >= 0 && priority < kQueueCount && "priority outside 0..4");
    ZeLockGuard guard(m_lock, true, 1);
    return m_queues[priority].GetCount();
}

void ZeThreadPool::SetUsePerformanceCores(bool use) noexcept
{
    s_usePerformanceCores.store(use);
}

bool ZeThreadPool::GetUsePerformanceCores() noexcept
{
    return s_usePerformanceCores.load();
}

void ZeThreadPool::Enqueue(ZeTask* task, int32_t priority)
{
    m_queues[priority].PushBack(task);
    task->m_queueIndex = priority;
}

void ZeThreadPool::Unlink(ZeTask* task) noexcept
{
    ZE_ASSERT(task->m_queueIndex >= 0 && "the task is in no queue");
    m_queues[task->m_queueIndex].Remove(task, true);
    task->m_queueIndex = -1;
}

ZeThreadPool::Worker* ZeThreadPool::FindWorkerRunning(const ZeTask* task) const noexcept
{
    for (const auto& worker : m_workers)
        if (worker->m_currentTask.load() == task)
            return worker.get();
    return nullptr;
}

void ZeThreadPool::ReleaseQueuedTasks() noexcept
{
    // The pool never deletes a task; a task left queued would keep its owner's Wait spinning and
    // its links pointing into a dead pool, so each one goes back to its owner unlinked and idle.
    PoolLockScope lock(m_lock);
    for (ZeList<ZeTask>& queue : m_queues)
    {
        while (ZeTask* task = queue.GetHead())
        {
            Unlink(task);
            task->m_state.exchange(ZeTask::kIdle);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// ZeTask

void ZeTask::Run(ZeThreadPool* pool, ZeThreadPool::Worker* worker) noexcept
{
    ZE_ASSERT(pool != nullptr && "a task runs for a pool");
    const bool cancelled = IsCancelled();
    if (!cancelled)
    {
        try
        {
            Execute(pool, worker);
        }
        catch (const ZeException& e)
        {
            AppendError(e.GetMessage());
        }
        catch (...)
        {
            // Any failure ends the run like a ZeException does, so that the task becomes idle and
            // its waiters return.
            ZeLogSystemException("ZeTask::Run");
            AppendError("SYSTEM EXCEPTION! ZeTask::Run");
        }
    }

    // Everything that touches this task happens under the pool lock, before the state turns idle:
    // from then on the owner may re-use or delete the task at once.
    bool wake = false;
    {
        PoolLockScope lock(pool->m_lock);
        ZeTask* next = m_followUp;
        m_followUp = nullptr;
        // A cancel requested while the body ran ends the task here too: neither the task itself
        // (queued again while it ran) nor another follow-up is queued for an owner that is about
        // to let the task go.
        if (cancelled || IsCancelled())
            next = nullptr;
        if (next == this)
        {
            // Re-queued while it ran: straight back into the queue, never idle in between.
            m_cancelled.exchange(0);
            m_state.exchange(kQueued);
            pool->Enqueue(this, m_followUpPriority);
            wake = true;
        }
        else
        {
            if (next != nullptr)
            {
                try
                {
                    pool->AddTaskLocked(next, m_followUpPriority, true, wake);
                }
                catch (const ZeException& e)
                {
                    AppendError(e.GetMessage());
                }
            }
            m_state.exchange(kIdle);
        }
        // Last: a CancelTask waiting for this worker to let go of the task returns from here on,
        // and its caller may delete the task at once.
        if (worker != nullptr)
            worker->m_currentTask.store(nullptr);
    }
    if (wake)
        pool->m_wakeUp.Release();
}

void ZeTask::SetNextTask(ZeTask* next)
{
    if (m_followUp == next)
        return;
    if (m_followUp != nullptr)
        throw ZeException("", "Next task already set.");
    m_followUp = next;
    m_followUpPriority = kFollowUpPriority;
}

void ZeTask::Wait(bool spinOnly) const noexcept
{
    int round = 0;
    while (!ze::detail::BackOff([this] { return m_state.load() == kIdle; }, spinOnly, round))
    {
    }
}

void ZeTask::AppendError(const ZeString& message) noexcept
{
    try
    {
        if (!m_errorText.IsEmpty())
            m_errorText.AppendChar(u'\n');
        m_errorText.Append(message);
    }
    catch (...)
    {
    }
}
