// Tests of ZeThread: start, stop, events, restart, priorities and core binding; the owned worker.
#include "core/threads/ZeThread.h"

#include "core/ZeException.h"
#include "core/threads/ZeOwnedWorker.h"
#include "core/threads/ZeRaisedPriority.h"
#include "platform/ZeProcess.h"
#include "platform/ZeThreadControl.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
class ZeThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { ZeSetFrameworkLive(true); }
    void TearDown() override { ZeSetFrameworkLive(false); }

    /// Spins (yielding) until the condition holds; the test's own time-out ends a hang.
    template <class F> static void WaitUntil(F condition)
    {
        while (!condition())
            std::this_thread::yield();
    }
};

/// Records what the thread events deliver and where.
class EventLog : public ZeEventReceiver
{
public:
    void OnStarted(ZeThread*& thread)
    {
        startedThread = thread;
        startedOn = std::this_thread::get_id();
    }
    void OnFinished(ZeThread*& thread)
    {
        finishedThread = thread;
        finishedOn = std::this_thread::get_id();
        ++finishedCount;
    }

    ZeThread* startedThread = nullptr;
    std::thread::id startedOn;
    ZeThread* finishedThread = nullptr;
    std::thread::id finishedOn;
    int finishedCount = 0;
};

TEST_F(ZeThreadTest, BodyRunsOnItsOwnThreadBetweenTheTwoEvents)
{
    ZeEventQueue queue;
    EventLog log;
    ZeThread thread;
    std::thread::id bodyOn;
    thread.SetBody(
        [&]
        {
            bodyOn = std::this_thread::get_id();
            return 7;
        });
    thread.SetFinishQueue(&queue);
    thread.GetStartedEvent().AddHandler(&log, &EventLog::OnStarted);
    thread.GetFinishedEvent().AddHandler(&log, &EventLog::OnFinished);
    EXPECT_EQ(thread.GetState(), ZeThread::kNotStarted);

    EXPECT_EQ(thread.Start(), 1);
    WaitUntil([&] { return thread.GetState() == 7; });
    EXPECT_NE(bodyOn, std::this_thread::get_id());
    EXPECT_EQ(log.startedThread, &thread);
    EXPECT_EQ(log.startedOn, bodyOn);

    // The finished event waits in the queue until its runner (here: this thread) runs it.
    EXPECT_EQ(log.finishedCount, 0);
    EXPECT_EQ(queue.Count(), 1);
    queue.Run();
    EXPECT_EQ(log.finishedCount, 1);
    EXPECT_EQ(log.finishedThread, &thread);
    EXPECT_EQ(log.finishedOn, std::this_thread::get_id());

    // A body that returned by itself: Stop has nothing to do and the result stays.
    EXPECT_TRUE(thread.Stop());
    EXPECT_EQ(thread.GetState(), 7);
    EXPECT_TRUE(thread.HasSystemThread());
}

TEST_F(ZeThreadTest, RequestStopAndStop)
{
    ZeThread thread;
    std::atomic<bool> running{false};
    thread.SetBody(
        [&]
        {
            running = true;
            while (!thread.IsStopRequested())
                std::this_thread::yield();
            return 3;
        });
    // A request before Start is cleared by Start.
    thread.RequestStop();
    EXPECT_EQ(thread.Start(), 1);
    EXPECT_EQ(thread.GetStopRequests(), 0);
    WaitUntil([&] { return running.load(); });
    EXPECT_EQ(thread.Start(), 0); // already running
    EXPECT_EQ(thread.GetState(), ZeThread::kStarted);

    thread.RequestStop();
    EXPECT_TRUE(thread.Stop());
    // Either Stop found the body running, waited for it and let go of the thread, or the body had
    // already returned and Stop had nothing to do.
    if (thread.GetState() == ZeThread::kNotStarted)
    {
        EXPECT_EQ(thread.GetStopRequests(), 0);
        EXPECT_FALSE(thread.HasSystemThread());
    }
    else
    {
        EXPECT_EQ(thread.GetState(), 3);
        EXPECT_TRUE(thread.HasSystemThread());
    }
}

TEST_F(ZeThreadTest, StopOfAThreadNeverStartedChangesNothing)
{
    ZeThread thread;
    EXPECT_TRUE(thread.Stop());
    EXPECT_EQ(thread.GetState(), ZeThread::kNotStarted);
    EXPECT_FALSE(thread.HasSystemThread());
    ZeThread noBody;
    noBody.Start();
    WaitUntil([&] { return noBody.GetState() == -1; }); // the default Run without a body
}

TEST_F(ZeThreadTest, BodyRaisingZeExceptionEndsWithMinusOneAndStillPostsFinished)
{
    ZeEventQueue queue;
    EventLog log;
    ZeThread thread;
    thread.SetBody([]() -> int32_t { throw ZeException("", "failed"); });
    thread.SetFinishQueue(&queue);
    thread.GetFinishedEvent().AddHandler(&log, &EventLog::OnFinished);
    thread.Start();
    WaitUntil([&] { return thread.GetState() == -1; });
    queue.Run();
    EXPECT_EQ(log.finishedCount, 1);
    EXPECT_EQ(log.finishedThread, &thread);
}

TEST_F(ZeThreadTest, BodyRaisingAnythingElseEndsTheThreadWithoutFinished)
{
    ZeEventQueue queue;
    EventLog log;
    ZeThread thread;
    thread.SetBody([]() -> int32_t { throw std::runtime_error("failed"); });
    thread.SetFinishQueue(&queue);
    thread.GetFinishedEvent().AddHandler(&log, &EventLog::OnFinished);
    thread.Start();
    EXPECT_TRUE(thread.Stop()); // the state stays "started", so Stop waits for the end
    EXPECT_EQ(thread.GetState(), ZeThread::kNotStarted);
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(ZeThreadTest, CreatedButNeverStartedThreadDoesNotRunItsBody)
{
    std::atomic<int> runs{0};
    EventLog log;
    {
        ZeThread thread;
        thread.SetBody([&] { return ++runs; });
        thread.GetStartedEvent().AddHandler(&log, &EventLog::OnStarted);
        thread.Create();
        EXPECT_TRUE(thread.HasSystemThread());
        EXPECT_EQ(thread.GetState(), ZeThread::kNotStarted);
    }
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(log.startedThread, nullptr);
}

TEST_F(ZeThreadTest, RestartAfterTheBodyReturnedRunsItAgain)
{
    ZeThread thread;
    std::atomic<int> runs{0};
    thread.SetBody([&] { return 100 + ++runs; });
    EXPECT_EQ(thread.Start(), 1);
    WaitUntil([&] { return thread.GetState() == 101; });
    EXPECT_EQ(thread.Start(), 1);
    WaitUntil([&] { return thread.GetState() == 102; });
    EXPECT_EQ(runs.load(), 2);
}

TEST_F(ZeThreadTest, TimedStopThatRunsOutLetsGoOfTheThread)
{
    ZeThread thread;
    std::atomic<bool> release{false};
    thread.SetBody(
        [&]
        {
            while (!release.load())
                std::this_thread::yield();
            return 5;
        });
    thread.Start();
    EXPECT_FALSE(thread.Stop(1)); // the body waits for `release`, so it cannot end in time
    EXPECT_EQ(thread.GetState(), ZeThread::kNotStarted);
    EXPECT_FALSE(thread.HasSystemThread());
    // The object must outlive the abandoned body: let it end before the object goes.
    release = true;
    WaitUntil([&] { return thread.GetState() == 5; });
}

TEST_F(ZeThreadTest, PriorityTable)
{
    const int32_t expected[ZeThread::kPriorityCount] = {-15, -2, -1, 0, 1, 2, 15};
    for (int32_t i = 0; i < ZeThread::kPriorityCount; ++i)
        EXPECT_EQ(ZeThread::PriorityValue(i), expected[i]);
    EXPECT_EQ(ZeThread::PriorityValue(ZeThread::kNormalPriority), 0);
}

TEST_F(ZeThreadTest, PrioritiesAndCoreBindingNeverFail)
{
    // Raising a priority needs a right the tests do not have; the request must still not fail.
    ZeThread thread;
    std::atomic<bool> changedOwnPriority{false};
    thread.SetBody(
        [&]
        {
            for (int32_t i = ZeThread::kPriorityCount - 1; i >= 0; --i)
                ZeThread::SetCurrentThreadPriority(i);
            changedOwnPriority = true;
            return 0;
        });
    thread.SetUseSmtCores(true);
    for (int32_t i = ZeThread::kPriorityCount - 1; i >= 0; --i)
        EXPECT_NO_THROW(thread.SetPriority(i));
    EXPECT_TRUE(thread.HasSystemThread());
    EXPECT_EQ(thread.Start(), 1);
    WaitUntil([&] { return thread.GetState() == 0; });
    EXPECT_TRUE(changedOwnPriority.load());
    EXPECT_NE(ZeThread::GetSmtCoreMask(), 0u);
}

TEST_F(ZeThreadTest, RaisedPriorityIsPutBackAsItWas)
{
    const uint64_t self = ZeProcess::CurrentThreadId();
    const uint64_t process = ZeThreadControl::ProcessThreadId();
    int32_t threadBefore = 0;
    int32_t processBefore = 0;
    ASSERT_TRUE(ZeThreadControl::GetNiceValue(self, threadBefore));
    ASSERT_TRUE(ZeThreadControl::GetNiceValue(process, processBefore));
    // Run twice, from the test's own thread and from a started one: the main thread's value is
    // both the thread's and the process's in the first case.
    const auto check = [&](uint64_t thread, int32_t before)
    {
        {
            ZeRaisedPriority raised(5);
            int32_t during = 0;
            ASSERT_TRUE(ZeThreadControl::GetNiceValue(thread, during));
            // A system that refuses the raise leaves the value; one that grants it lowers it.
            EXPECT_LE(during, before);
            ASSERT_TRUE(ZeThreadControl::GetNiceValue(process, during));
            EXPECT_LE(during, processBefore);
        }
        int32_t after = 0;
        ASSERT_TRUE(ZeThreadControl::GetNiceValue(thread, after));
        EXPECT_EQ(after, before);
        ASSERT_TRUE(ZeThreadControl::GetNiceValue(process, after));
        EXPECT_EQ(after, processBefore);
    };
    check(self, threadBefore);
    std::thread other(
        [&]
        {
            const uint64_t id = ZeProcess::CurrentThreadId();
            int32_t before = 0;
            ASSERT_TRUE(ZeThreadControl::GetNiceValue(id, before));
            check(id, before);
        });
    other.join();
}

TEST_F(ZeThreadTest, DestroyingARunningThreadStopsIt)
{
    std::atomic<bool> running{false};
    std::atomic<bool> ended{false};
    {
        auto thread = std::make_unique<ZeThread>();
        ZeThread* raw = thread.get();
        thread->SetBody(
            [&, raw]
            {
                running = true;
                while (!raw->IsStopRequested())
                    std::this_thread::yield();
                ended = true;
                return 0;
            });
        thread->Start();
        WaitUntil([&] { return running.load(); });
    }
    EXPECT_TRUE(ended.load());
}
} // namespace

namespace
{
/// A worker that writes down, in order, what happens to it and what its owner showed meanwhile.
struct RecordingWorker
{
    std::vector<std::string>* log = nullptr;
    ZeOwnedWorker<RecordingWorker>* owner = nullptr;
    void Stop()
    {
        log->push_back(std::string("stop, busy ") + (owner->IsBusy() ? "1" : "0") + ", held " +
                       (owner->Get() == this ? "1" : "0"));
    }
    ~RecordingWorker() { log->push_back(std::string("deleted, held ") + (owner->Get() == this ? "1" : "0")); }
};
} // namespace

TEST(ZeOwnedWorkerTest, ReleaseClearsTheFlagStopsForgetsAndDeletesInThatOrder)
{
    std::vector<std::string> log;
    {
        ZeOwnedWorker<RecordingWorker> owned;
        owned.Release(); // nothing held: only the flag
        EXPECT_FALSE(owned.IsBusy());
        owned.Start(std::unique_ptr<RecordingWorker>(new RecordingWorker{&log, &owned}));
        EXPECT_TRUE(owned.IsBusy());
        owned.Release();
        EXPECT_FALSE(owned.IsBusy());
        EXPECT_EQ(owned.Get(), nullptr);
        EXPECT_EQ(log, (std::vector<std::string>{"stop, busy 0, held 1", "deleted, held 0"}));
        owned.Release(); // a second release has nothing left to do
        EXPECT_EQ(log.size(), 2u);
        // A worker still held when its owner goes is released the same way.
        log.clear();
        owned.Start(std::unique_ptr<RecordingWorker>(new RecordingWorker{&log, &owned}));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"stop, busy 0, held 1", "deleted, held 0"}));
}

TEST(ZeOwnedWorkerTest, StartingAnotherWorkerReleasesTheFirst)
{
    std::vector<std::string> first, second;
    ZeOwnedWorker<RecordingWorker> owned;
    owned.Start(std::unique_ptr<RecordingWorker>(new RecordingWorker{&first, &owned}));
    owned.Start(std::unique_ptr<RecordingWorker>(new RecordingWorker{&second, &owned}));
    EXPECT_EQ(first, (std::vector<std::string>{"stop, busy 0, held 1", "deleted, held 0"}));
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(owned.IsBusy());
    owned.Start(nullptr);
    EXPECT_FALSE(owned.IsBusy());
    EXPECT_EQ(second.size(), 2u);
}
