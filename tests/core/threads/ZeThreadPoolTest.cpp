// Tests of ZeThreadPool and ZeTask.
#include "core/threads/ZeThreadPool.h"

#include "core/ZeException.h"
#include "core/module/ZeModule.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <xmmintrin.h>

namespace
{
template <class F> void ThreadPoolWaitUntil(F condition)
{
    while (!condition())
        std::this_thread::yield();
}

/// The names of the tasks in the order their bodies ran.
class RunLog
{
public:
    void Add(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_names.push_back(name);
    }
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_names;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_names;
};

/// A task that logs its name, then runs an optional body; readiness comes from an optional flag.
class NamedTask : public ZeTask
{
public:
    NamedTask(RunLog* log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    void Execute(ZeThreadPool*, ZeThreadPool::Worker* worker) override
    {
        m_runs.fetch_add(1);
        m_log->Add(m_name);
        if (body)
            body(worker);
    }
    bool IsReady() override { return ready == nullptr || ready->load(); }
    int Runs() const { return m_runs.load(); }

    std::function<void(ZeThreadPool::Worker*)> body;
    std::atomic<bool>* ready = nullptr;

private:
    RunLog* m_log;
    std::string m_name;
    std::atomic<int> m_runs{0};
};

/// A task that holds its worker until it is opened, so that what is queued behind it waits.
class GateTask : public ZeTask
{
public:
    void Execute(ZeThreadPool*, ZeThreadPool::Worker*) override
    {
        entered = true;
        while (!open.load())
            std::this_thread::yield();
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
};

/// One worker, held by a gate task until the test opens it: the queues fill in a known state.
class ZeThreadPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pool.SetWorkerCount(false, 1);
        ASSERT_TRUE(m_pool.AddTask(&m_gate, 4, false));
        ThreadPoolWaitUntil([&] { return m_gate.entered.load(); });
    }
    void TearDown() override
    {
        m_gate.open = true;
        m_pool.Shutdown();
    }
    void OpenGate()
    {
        m_gate.open = true;
        m_gate.Wait(false);
    }

    RunLog m_log;
    GateTask m_gate;
    ZeThreadPool m_pool; // declared last: destroyed first, while the tasks above still exist
};

TEST_F(ZeThreadPoolTest, HigherPrioritiesRunFirstAndEqualOnesInOrder)
{
    NamedTask low(&m_log, "1");
    NamedTask highA(&m_log, "4a");
    NamedTask highB(&m_log, "4b");
    NamedTask mid(&m_log, "2");
    EXPECT_TRUE(m_pool.AddTask(&low, 1, false));
    EXPECT_TRUE(m_pool.AddTask(&highA, 4, false));
    EXPECT_TRUE(m_pool.AddTask(&mid, 2, false));
    EXPECT_TRUE(m_pool.AddTask(&highB, 4, false));
    EXPECT_EQ(m_pool.GetQueuedCount(4), 2);
    EXPECT_EQ(low.GetState(), ZeTask::kQueued);

    OpenGate();
    low.Wait(false);
    EXPECT_EQ(m_log.Get(), (std::vector<std::string>{"4a", "4b", "2", "1"}));
    EXPECT_EQ(low.GetState(), ZeTask::kIdle);
}

TEST_F(ZeThreadPoolTest, TaskThatIsNotReadyDoesNotBlockTheOnesBehindIt)
{
    std::atomic<bool> ready{false};
    NamedTask waiting(&m_log, "waiting");
    waiting.ready = &ready;
    NamedTask behind(&m_log, "behind");
    m_pool.AddTask(&waiting, 3, false);
    m_pool.AddTask(&behind, 3, false);
    OpenGate();
    behind.Wait(false);
    EXPECT_EQ(waiting.GetState(), ZeTask::kQueued);
    EXPECT_EQ(waiting.Runs(), 0);

    // The workers keep polling: the task runs once it becomes ready, without being queued again.
    ready = true;
    waiting.Wait(false);
    EXPECT_EQ(m_log.Get(), (std::vector<std::string>{"behind", "waiting"}));
}

TEST_F(ZeThreadPoolTest, AddingAQueuedTaskAgainLeavesItWhereItIs)
{
    NamedTask task(&m_log, "t");
    EXPECT_TRUE(m_pool.AddTask(&task, 1, false));
    EXPECT_FALSE(m_pool.AddTask(&task, 4, false));
    EXPECT_FALSE(m_pool.AddTask(&task, 4, true));
    EXPECT_EQ(m_pool.GetQueuedCount(1), 1);
    EXPECT_EQ(m_pool.GetQueuedCount(4), 0);
    OpenGate();
    task.Wait(false);
    EXPECT_EQ(task.Runs(), 1);
}

TEST_F(ZeThreadPoolTest, AddingARunningTaskWithRequeueRunsItOnceMore)
{
    OpenGate();
    NamedTask task(&m_log, "t");
    std::atomic<bool> release{false};
    std::atomic<bool> inFirstRun{false};
    task.body = [&](ZeThreadPool::Worker*)
    {
        if (task.Runs() == 1)
        {
            inFirstRun = true;
            ThreadPoolWaitUntil([&] { return release.load(); });
        }
    };
    m_pool.AddTask(&task, 0, false);
    ThreadPoolWaitUntil([&] { return inFirstRun.load(); });
    EXPECT_FALSE(m_pool.AddTask(&task, 0, false));
    EXPECT_TRUE(m_pool.AddTask(&task, 0, true));
    EXPECT_TRUE(m_pool.AddTask(&task, 0, true)); // already its own follow-up: nothing more
    EXPECT_EQ(task.GetNextTask(), &task);
    release = true;
    // The task goes straight from its first run back into the queue, so the wait covers both runs.
    task.Wait(false);
    EXPECT_EQ(task.Runs(), 2);
    EXPECT_EQ(task.GetNextTask(), nullptr);
}

TEST_F(ZeThreadPoolTest, CancellingTasks)
{
    NamedTask queued(&m_log, "queued");
    NamedTask idle(&m_log, "idle");
    NamedTask next(&m_log, "next");
    queued.SetNextTask(&next);
    m_pool.AddTask(&queued, 2, false);

    EXPECT_TRUE(m_pool.CancelTask(&queued, 0));
    EXPECT_EQ(queued.GetState(), ZeTask::kIdle);
    EXPECT_TRUE(queued.IsCancelled());
    EXPECT_EQ(queued.GetNextTask(), nullptr);
    EXPECT_EQ(m_pool.GetQueuedCount(2), 0);
    EXPECT_FALSE(m_pool.CancelTask(&idle, 100));
    EXPECT_FALSE(m_pool.CancelTask(&m_gate, 0)); // running, but no wait asked for

    // Queuing clears the cancel request.
    m_pool.AddTask(&queued, 2, false);
    EXPECT_FALSE(queued.IsCancelled());
    OpenGate();
    queued.Wait(false);
    EXPECT_EQ(m_log.Get(), (std::vector<std::string>{"queued"}));
}

TEST_F(ZeThreadPoolTest, CancellingARunningTaskWaitsForItsWorker)
{
    OpenGate();
    NamedTask task(&m_log, "t");
    std::atomic<bool> running{false};
    task.body = [&](ZeThreadPool::Worker*)
    {
        running = true;
        ThreadPoolWaitUntil([&] { return task.IsCancelled(); });
    };
    m_pool.AddTask(&task, 2, false);
    ThreadPoolWaitUntil([&] { return running.load(); });
    // The body ends when it sees the request, long before this many one-millisecond sleeps.
    EXPECT_TRUE(m_pool.CancelTask(&task, 600000));
    task.Wait(false);
    EXPECT_EQ(task.Runs(), 1);
}

TEST_F(ZeThreadPoolTest, CancellingARunningTaskEndsItsRunWithoutFollowUpBeforeTheWaitReturns)
{
    OpenGate();
    struct Case
    {
        const char* name;
        bool requeueItself; // else replaced by another task while it runs
    };
    for (const Case& c : {Case{"queued again on itself", true}, Case{"replaced by another task", false}})
    {
        SCOPED_TRACE(c.name);
        auto task = std::make_unique<NamedTask>(&m_log, "t");
        NamedTask replacement(&m_log, "replacement");
        std::atomic<bool> running{false};
        NamedTask* const raw = task.get();
        task->body = [&running, raw](ZeThreadPool::Worker*)
        {
            if (raw->Runs() > 1)
                return;
            running = true;
            ThreadPoolWaitUntil([raw] { return raw->IsCancelled(); });
        };
        m_pool.AddTask(raw, 2, false);
        ThreadPoolWaitUntil([&] { return running.load(); });
        if (c.requeueItself)
            EXPECT_TRUE(m_pool.AddTask(raw, 2, true));
        else
            EXPECT_FALSE(m_pool.ReplaceTask(raw, &replacement, 2));

        EXPECT_TRUE(m_pool.CancelTask(raw, 600000));
        // The owner has the task back: idle, in no queue, and free to be deleted at once.
        EXPECT_EQ(raw->GetState(), ZeTask::kIdle);
        EXPECT_EQ(raw->GetNextTask(), nullptr);
        for (int32_t priority = 0; priority < ZeThreadPool::kQueueCount; ++priority)
            EXPECT_EQ(m_pool.GetQueuedCount(priority), 0);
        if (raw->GetState() != ZeTask::kIdle)
            raw->Wait(false);
        EXPECT_EQ(raw->Runs(), 1);
        task.reset();
        replacement.Wait(false);
        EXPECT_EQ(replacement.Runs(), 0);
    }
}

TEST_F(ZeThreadPoolTest, ATaskCancelledWhileRunningMayBeDeletedAsSoonAsTheCancelReturns)
{
    // The pool must be done with the task before the worker lets go of it: what it still wrote
    // after that would land in freed memory (the thread sanitizer sees it).
    OpenGate();
    for (int32_t round = 0; round < 20; ++round)
    {
        auto task = std::make_unique<NamedTask>(&m_log, "t");
        std::atomic<bool> running{false};
        NamedTask* const raw = task.get();
        task->body = [&running, raw](ZeThreadPool::Worker*)
        {
            running = true;
            ThreadPoolWaitUntil([raw] { return raw->IsCancelled(); });
        };
        m_pool.AddTask(raw, 2, false);
        ThreadPoolWaitUntil([&] { return running.load(); });
        ASSERT_TRUE(m_pool.CancelTask(raw, 600000));
        task.reset();
    }
}

TEST(ZeThreadPoolCancelTest, ACancelThatWaitsLooksAtNoWorkerThatAnotherThreadReplaced)
{
    // The cancel waits for the task's worker while the manager thread replaces every worker: it
    // must not look at the deleted one afterwards (the address sanitizer sees such a look; the
    // plain build does not).
    RunLog log;
    ZeThreadPool pool;
    pool.SetWorkerCount(false, 1);
    for (int32_t round = 0; round < 10; ++round)
    {
        NamedTask task(&log, "t");
        std::atomic<bool> running{false};
        task.body = [&](ZeThreadPool::Worker*)
        {
            running = true;
            ThreadPoolWaitUntil([&] { return task.IsCancelled(); });
        };
        pool.AddTask(&task, 2, false);
        ThreadPoolWaitUntil([&] { return running.load(); });
        std::atomic<bool> cancelled{false};
        std::thread canceller([&] { cancelled = pool.CancelTask(&task, 600000); });
        ThreadPoolWaitUntil([&] { return task.IsCancelled(); });
        pool.SetWorkerCount(false, round % 2 == 0 ? 2 : 1);
        canceller.join();
        EXPECT_TRUE(cancelled);
        task.Wait(false);
        EXPECT_EQ(task.Runs(), 1);
    }
    pool.Shutdown();
}

TEST_F(ZeThreadPoolTest, ReplacingAQueuedTask)
{
    NamedTask oldTask(&m_log, "old");
    NamedTask newTask(&m_log, "new");
    m_pool.AddTask(&oldTask, 3, false);
    EXPECT_TRUE(m_pool.ReplaceTask(&oldTask, &newTask, 1));
    EXPECT_EQ(oldTask.GetState(), ZeTask::kIdle);
    EXPECT_EQ(m_pool.GetQueuedCount(3), 0);
    EXPECT_EQ(m_pool.GetQueuedCount(1), 1);
    OpenGate();
    newTask.Wait(false);
    EXPECT_EQ(m_log.Get(), (std::vector<std::string>{"new"}));
}

TEST_F(ZeThreadPoolTest, ReplacingARunningTaskQueuesTheNewOneWhenItEnds)
{
    NamedTask newTask(&m_log, "new");
    EXPECT_FALSE(m_pool.ReplaceTask(&m_gate, &newTask, 4));
    EXPECT_EQ(m_gate.GetNextTask(), &newTask);
    EXPECT_EQ(newTask.GetState(), ZeTask::kIdle);
    NamedTask other(&m_log, "other");
    try
    {
        m_pool.ReplaceTask(&m_gate, &other, 4);
        ADD_FAILURE() << "a second follow-up was accepted";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Next task already set.");
    }
    // The gate becomes idle only after its follow-up has been queued.
    OpenGate();
    newTask.Wait(false);
    EXPECT_EQ(m_log.Get(), (std::vector<std::string>{"new"}));

    // Replacing an idle task just queues the new one.
    EXPECT_FALSE(m_pool.ReplaceTask(&m_gate, &other, 0));
    other.Wait(false);
    EXPECT_EQ(other.Runs(), 1);
}

TEST_F(ZeThreadPoolTest, FollowUpTasks)
{
    NamedTask first(&m_log, "first");
    NamedTask second(&m_log, "second");
    NamedTask third(&m_log, "third");
    first.SetNextTask(&second);
    first.SetNextTask(&second); // the same follow-up again: nothing
    second.SetNextTask(&third);
    try
    {
        first.SetNextTask(&third);
        ADD_FAILURE() << "a second follow-up was accepted";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Next task already set.");
        EXPECT_EQ(e.GetCode(), 0);
    }
    m_pool.AddTask(&first, 0, false);
    OpenGate();
    first.Wait(false);
    second.Wait(false);
    third.Wait(false);
    EXPECT_EQ(m_log.Get(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(first.GetNextTask(), nullptr);
}

TEST_F(ZeThreadPoolTest, FailingBodiesStillEndTheirTasks)
{
    OpenGate();
    struct Case
    {
        const char* name;
        void (*thrower)();
        const char* errorText; // after two failing runs
    };
    const Case cases[] = {
        {"ZeException", [] { throw ZeException("", "Broken."); }, "Broken.\nBroken."},
        {"std exception", [] { throw std::runtime_error("broken"); },
         "SYSTEM EXCEPTION! ZeTask::Run\nSYSTEM EXCEPTION! ZeTask::Run"},
        {"anything", [] { throw 7; }, "SYSTEM EXCEPTION! ZeTask::Run\nSYSTEM EXCEPTION! ZeTask::Run"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NamedTask task(&m_log, c.name);
        auto thrower = c.thrower;
        task.body = [thrower](ZeThreadPool::Worker*) { thrower(); };
        for (int run = 0; run < 2; ++run)
        {
            ASSERT_TRUE(m_pool.AddTask(&task, 2, false));
            task.Wait(false);
        }
        EXPECT_EQ(task.GetErrorText(), ZeString::FromLatin1(c.errorText));
        EXPECT_EQ(task.Runs(), 2);
    }
    // The one worker survived every failure.
    NamedTask after(&m_log, "after");
    m_pool.AddTask(&after, 2, false);
    after.Wait(true);
    EXPECT_EQ(after.Runs(), 1);
    EXPECT_EQ(m_pool.GetWorkerCount(), 1);
}

TEST_F(ZeThreadPoolTest, OwnerRunsAQueuedTaskItself)
{
    NamedTask task(&m_log, "self");
    std::thread::id ranOn;
    bool withoutWorker = false;
    task.body = [&](ZeThreadPool::Worker* worker)
    {
        ranOn = std::this_thread::get_id();
        withoutWorker = worker == nullptr;
    };
    m_pool.AddTask(&task, 2, false);
    m_pool.RemoveTask(&task);
    EXPECT_EQ(task.GetState(), ZeTask::kQueued);
    EXPECT_EQ(m_pool.GetQueuedCount(2), 0);
    task.SetState(ZeTask::kRunning);
    task.Run(&m_pool, nullptr);
    EXPECT_EQ(task.GetState(), ZeTask::kIdle);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(withoutWorker);
}

TEST_F(ZeThreadPoolTest, ShutdownReleasesQueuedTasks)
{
    // The gate ends when its worker is asked to stop, so that the shutdown below can finish.
    NamedTask holder(&m_log, "holder");
    std::atomic<bool> holding{false};
    holder.body = [&](ZeThreadPool::Worker* worker)
    {
        holding = true;
        ThreadPoolWaitUntil([&] { return worker->IsStopRequested(); });
    };
    m_pool.AddTask(&holder, 4, false);
    OpenGate();
    ThreadPoolWaitUntil([&] { return holding.load(); });
    NamedTask queued(&m_log, "queued");
    m_pool.AddTask(&queued, 0, false);

    m_pool.Shutdown();
    EXPECT_EQ(m_pool.GetWorkerCount(), 0);
    EXPECT_EQ(queued.GetState(), ZeTask::kIdle);
    EXPECT_EQ(queued.GetPrev(), nullptr);
    EXPECT_EQ(queued.GetNext(), nullptr);
    queued.Wait(false);
    EXPECT_EQ(queued.Runs(), 0);
    EXPECT_EQ(holder.GetState(), ZeTask::kIdle);
}

TEST(ZeThreadPoolAloneTest, PoolWithoutWorkersQueuesAndReleasesOnDestruction)
{
    RunLog log;
    NamedTask a(&log, "a");
    NamedTask b(&log, "b");
    {
        ZeThreadPool pool;
        EXPECT_EQ(pool.GetWorkerCount(), 0);
        EXPECT_EQ(pool.GetPriorityIndex(), ZeThread::kNormalPriority);
        pool.AddTask(&a, 0, false);
        pool.AddTask(&b, 4, false);
        EXPECT_EQ(a.GetState(), ZeTask::kQueued);
    }
    EXPECT_EQ(a.GetState(), ZeTask::kIdle);
    EXPECT_EQ(b.GetState(), ZeTask::kIdle);
    EXPECT_TRUE(log.Get().empty());
}

TEST(ZeThreadPoolAloneTest, TasksQueuedBeforeWorkersRunOnceWorkersExist)
{
    RunLog log;
    NamedTask a(&log, "a");
    ZeThreadPool pool;
    pool.AddTask(&a, 2, false);
    pool.SetWorkerCount(false, 2);
    a.Wait(false);
    EXPECT_EQ(a.Runs(), 1);
}

TEST(ZeThreadPoolAloneTest, WorkerCounts)
{
    ZeThreadPool pool;
    pool.SetPriorityIndex(5); // above what an unprivileged process may take: still no failure
    pool.SetWorkerCount(true, -1);
    const int32_t hardware = static_cast<int32_t>(std::thread::hardware_concurrency());
    const int32_t expected = hardware > 8 ? hardware : 8;
    EXPECT_EQ(pool.GetWorkerCount(), expected);
    pool.SetWorkerCount(false, expected);
    EXPECT_EQ(pool.GetWorkerCount(), expected);
    pool.SetWorkerCount(false, 3);
    EXPECT_EQ(pool.GetWorkerCount(), 3);
    EXPECT_NO_THROW(pool.ApplyPriority());
    pool.SetWorkerCount(false, 0);
    EXPECT_EQ(pool.GetWorkerCount(), 0);
}

TEST(ZeThreadPoolAloneTest, ManyTasksFromSeveralThreads)
{
    constexpr int kTasks = 32;
    constexpr int kRounds = 40;
    RunLog log;
    ZeThreadPool pool;
    pool.SetWorkerCount(false, 3);
    std::vector<std::unique_ptr<NamedTask>> tasks;
    std::atomic<int> executions{0};
    for (int i = 0; i < kTasks; ++i)
    {
        tasks.push_back(std::make_unique<NamedTask>(&log, "t"));
        tasks.back()->body = [&](ZeThreadPool::Worker*) { executions.fetch_add(1); };
    }
    // Two producers each own half of the tasks and queue them round after round at mixed
    // priorities; some rounds ask for a requeue of tasks that may still be running.
    auto produce = [&](int first)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            for (int i = first; i < kTasks; i += 2)
                tasks[i]->Wait(false);
            for (int i = first; i < kTasks; i += 2)
                EXPECT_TRUE(pool.AddTask(tasks[i].get(), (i + round) % 5, false));
        }
        for (int i = first; i < kTasks; i += 2)
            tasks[i]->Wait(false);
    };
    std::thread other(produce, 1);
    produce(0);
    other.join();
    EXPECT_EQ(executions.load(), kTasks * kRounds);
    pool.Shutdown();
}
} // namespace

// Code that only needs the pool running starts its default workers once, however many threads ask
// at the same moment, and leaves a pool that someone has already sized as it is.
TEST(ZeThreadPoolStart, StartWorkersIfNoneStartsOneSetAndKeepsAnExistingOne)
{
    ZeThreadPool sized;
    sized.SetWorkerCount(false, 2);
    sized.StartWorkersIfNone();
    EXPECT_EQ(sized.GetWorkerCount(), 2);

    ZeThreadPool empty;
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i)
        callers.emplace_back([&empty] { empty.StartWorkersIfNone(); });
    for (std::thread& caller : callers)
        caller.join();
    ZeThreadPool reference;
    reference.SetWorkerCount(false, -1);
    EXPECT_EQ(empty.GetWorkerCount(), reference.GetWorkerCount());
}

// A worker computes as the audio thread does, with denormals flushed, even when the thread that
// started the pool had them switched off.
TEST(ZeThreadPoolAloneTest, WorkersFlushDenormalsWhateverTheStartingThreadsMode)
{
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved & ~ze::detail::kDenormalFlushBits);
    ZeThreadPool pool;
    pool.SetWorkerCount(false, 2);
    _mm_setcsr(saved);
    RunLog log;
    NamedTask probe(&log, "probe");
    std::atomic<bool> onWorker{false};
    std::atomic<bool> flushed{false};
    probe.body = [&](ZeThreadPool::Worker* worker)
    {
        onWorker = worker != nullptr;
        flushed = ZeIsDenormalFlushEnabled();
    };
    ASSERT_TRUE(pool.AddTask(&probe, 0, false));
    probe.Wait(false);
    EXPECT_TRUE(onWorker.load());
    EXPECT_TRUE(flushed.load());
}
