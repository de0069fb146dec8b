// Tests of the locks, the shared/exclusive lock and the scope guards.
#include "core/threads/ZeLock.h"

#include "core/ZeException.h"
#include "core/threads/ZeReadWriteLock.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/// Reaches the read-write lock's internal guard, so that a test can hold it from a thread of its own.
struct ZeReadWriteLockGuardProbe
{
    static std::mutex& Guard(ZeReadWriteLock& lock) { return lock.m_guard; }
};

namespace
{
/// A lock that records what it was asked and refuses when told to.
class RecordingLock final : public ZeLock
{
public:
    bool Lock(bool wait, int32_t exclusive, bool spinOnly) override
    {
        lastWait = wait;
        lastExclusive = exclusive;
        lastSpinOnly = spinOnly;
        if (refuse)
            return false;
        ++held;
        return true;
    }
    void Unlock(int32_t exclusive) override
    {
        lastUnlockMode = exclusive;
        --held;
    }

    bool refuse = false;
    int held = 0;
    bool lastWait = false;
    int32_t lastExclusive = -1;
    bool lastSpinOnly = true;
    int32_t lastUnlockMode = -1;
};

/// A thread that runs the jobs handed to it in order, so that a test can make one thread take a
/// lock, hold it across steps and give it back later.
class Actor
{
public:
    Actor()
        : m_thread([this] { Run(); })
    {
    }
    ~Actor()
    {
        Post(nullptr);
        m_thread.join();
    }

    /// Runs the job on the actor's thread without waiting for it.
    void Post(std::function<void()> job)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_jobs.push_back(std::move(job));
        ++m_posted;
        m_changed.notify_all();
    }

    /// Runs the job on the actor's thread and waits until every job so far has run.
    void Do(std::function<void()> job)
    {
        Post(std::move(job));
        Drain();
    }

    /// Waits until every posted job has run.
    void Drain()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [&] { return m_done == m_posted; });
    }

private:
    void Run()
    {
        for (;;)
        {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> hold(m_mutex);
                m_changed.wait(hold, [&] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            if (!job)
                return;
            job();
            std::lock_guard<std::mutex> hold(m_mutex);
            ++m_done;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    int m_posted = 0;
    int m_done = 0;
    std::thread m_thread;
};

template <class Condition> void WaitUntil(Condition condition)
{
    while (!condition())
        std::this_thread::yield();
}

bool TryFromOtherThread(ZeLock& lock, int32_t exclusive)
{
    bool taken = false;
    std::thread other(
        [&]
        {
            taken = lock.Lock(false, exclusive, false);
            if (taken)
                lock.Unlock(exclusive);
        });
    other.join();
    return taken;
}

/// Runs run(t) for t = 0 .. count - 1, each on a thread of its own, and waits for all of them.
void RunOnThreads(int count, const std::function<void(int)>& run)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
        threads.emplace_back(run, t);
    for (std::thread& thread : threads)
        thread.join();
}
} // namespace

TEST(ZeCriticalSectionLockTest, IsRecursiveAndExclusiveForEveryUse)
{
    ZeCriticalSectionLock lock;
    EXPECT_TRUE(lock.Lock(true, 0, false));
    EXPECT_TRUE(lock.Lock(false, 0, false));
    EXPECT_FALSE(TryFromOtherThread(lock, 0));
    lock.Unlock(0);
    EXPECT_FALSE(TryFromOtherThread(lock, 1));
    lock.Unlock(0);
    EXPECT_TRUE(TryFromOtherThread(lock, 1));
}

TEST(ZeCriticalSectionLockTest, TellsWhetherAnotherThreadHoldsIt)
{
    ZeCriticalSectionLock lock;
    auto seenElsewhere = [&lock]
    {
        bool seen = false;
        std::thread([&] { seen = lock.IsHeldByAnotherThread(); }).join();
        return seen;
    };
    EXPECT_FALSE(lock.IsHeldByAnotherThread()) << "free";
    EXPECT_FALSE(seenElsewhere()) << "free, seen from another thread";
    ASSERT_TRUE(lock.Lock(true, 1, false));
    ASSERT_TRUE(lock.Lock(true, 1, false));
    EXPECT_FALSE(lock.IsHeldByAnotherThread()) << "held here, twice";
    EXPECT_TRUE(seenElsewhere()) << "held here, seen from another thread";
    lock.Unlock(1);
    EXPECT_TRUE(seenElsewhere()) << "still held once";
    lock.Unlock(1);
    EXPECT_FALSE(seenElsewhere()) << "given back";
}

TEST(ZeCriticalSectionLockTest, ExcludesEveryoneUnderLoadAndWakesTheSleepers)
{
    ZeCriticalSectionLock lock;
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<int> inside{0};
    std::atomic<int> violations{0};
    int64_t total = 0; // written only under the lock
    std::latch start(kThreads);
    const auto run = [&](int id)
    {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i)
        {
            // Waiting and trying threads, the holder re-entering now and then.
            const bool waits = (i + id) % 3 != 0;
            if (!lock.Lock(waits, 1, false))
                continue;
            if (inside.fetch_add(1) != 0)
                ++violations;
            if (i % 8 == 0)
            {
                EXPECT_TRUE(lock.Lock(false, 1, false));
                ++total;
                lock.Unlock(1);
            }
            ++total;
            inside.fetch_sub(1);
            lock.Unlock(1);
        }
    };
    RunOnThreads(kThreads, run);
    EXPECT_EQ(violations.load(), 0);
    EXPECT_GE(total, static_cast<int64_t>(kThreads) * kRounds * 2 / 3);
    EXPECT_TRUE(TryFromOtherThread(lock, 1)) << "free again once every hold was given back";
}

TEST(ZeCriticalSectionLockTest, InlineTryAndUnlockShareTheLockWithTheVirtualOnes)
{
    ZeCriticalSectionLock lock;
    ASSERT_TRUE(lock.TryLockInline()) << "free";
    EXPECT_TRUE(lock.Lock(false, 1, false)) << "the inline holder re-enters through the virtual call";
    EXPECT_TRUE(lock.TryLockInline()) << "and inline";
    EXPECT_FALSE(TryFromOtherThread(lock, 1));
    lock.UnlockInline();
    lock.Unlock(1);
    EXPECT_FALSE(lock.IsHeldByAnotherThread());
    EXPECT_FALSE(TryFromOtherThread(lock, 1)) << "still held once";
    // A thread waiting (and most likely asleep) on the lock is let in by the inline release.
    std::atomic<bool> waiting{false};
    std::atomic<bool> taken{false};
    std::thread waiter(
        [&]
        {
            waiting = true;
            lock.Lock(true, 1, false);
            taken = true;
            lock.Unlock(1);
        });
    while (!waiting.load())
        std::this_thread::yield();
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(taken.load());
    lock.UnlockInline();
    waiter.join();
    EXPECT_TRUE(taken.load());
    EXPECT_TRUE(lock.TryLockInline()) << "free again";
    lock.UnlockInline();
    EXPECT_TRUE(TryFromOtherThread(lock, 1));
}

TEST(ZeCriticalSectionPairTest, BothAreTakenAtOnceOnlyWhenBothAreFree)
{
    struct Case
    {
        const char* name;
        bool firstElsewhere;
        bool secondElsewhere;
    };
    const Case cases[] = {
        {"both free", false, false},
        {"first held by another thread", true, false},
        {"second held by another thread", false, true},
        {"both held by another thread", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCriticalSectionPair pair;
        std::latch held(1);
        std::latch done(1);
        std::thread holder(
            [&]
            {
                if (c.firstElsewhere)
                    pair.First().Lock(true, 1, false);
                if (c.secondElsewhere)
                    pair.Second().Lock(true, 1, false);
                held.count_down();
                done.wait();
                if (c.secondElsewhere)
                    pair.Second().Unlock(1);
                if (c.firstElsewhere)
                    pair.First().Unlock(1);
            });
        held.wait();
        EXPECT_EQ(pair.First().IsHeldByAnotherThread(), c.firstElsewhere);
        EXPECT_EQ(pair.Second().IsHeldByAnotherThread(), c.secondElsewhere);
        const bool free = !c.firstElsewhere && !c.secondElsewhere;
        ASSERT_EQ(pair.TryLockBoth(), free);
        if (free)
        {
            EXPECT_FALSE(pair.First().IsHeldByAnotherThread()) << "held here";
            EXPECT_FALSE(TryFromOtherThread(pair.First(), 1));
            EXPECT_FALSE(TryFromOtherThread(pair.Second(), 1));
            pair.UnlockBoth();
        }
        else
        {
            // Nothing taken: a section that the other thread does not hold is free for a third.
            EXPECT_EQ(TryFromOtherThread(pair.First(), 1), !c.firstElsewhere);
            EXPECT_EQ(TryFromOtherThread(pair.Second(), 1), !c.secondElsewhere);
            EXPECT_EQ(pair.Second().TryLockInline(), !c.secondElsewhere) << "each section a lock of its own";
            if (!c.secondElsewhere)
                pair.Second().UnlockInline();
        }
        done.count_down();
        holder.join();
        EXPECT_TRUE(TryFromOtherThread(pair.First(), 1));
        EXPECT_TRUE(TryFromOtherThread(pair.Second(), 1));
    }
}

TEST(ZeCriticalSectionPairTest, AHolderReentersEachSectionAndGivesBackOneLevelOfBoth)
{
    ZeCriticalSectionPair pair;
    ASSERT_TRUE(pair.First().TryLockInline());
    EXPECT_FALSE(pair.TryLockBoth()) << "a section held here already: taken one by one";
    ASSERT_TRUE(pair.First().Lock(false, 1, false));
    ASSERT_TRUE(pair.Second().TryLockInline());
    pair.UnlockBoth();
    EXPECT_FALSE(TryFromOtherThread(pair.First(), 1)) << "the first still held once";
    EXPECT_TRUE(TryFromOtherThread(pair.Second(), 1)) << "the second given back";
    ASSERT_TRUE(pair.Second().Lock(true, 0, false));
    pair.UnlockBoth();
    EXPECT_TRUE(TryFromOtherThread(pair.First(), 1));
    EXPECT_TRUE(TryFromOtherThread(pair.Second(), 1));
    ASSERT_TRUE(pair.TryLockBoth());
    EXPECT_TRUE(pair.Second().Lock(false, 1, false)) << "re-entered after the pair was taken";
    pair.Second().Unlock(1);
    pair.UnlockBoth();
    EXPECT_TRUE(TryFromOtherThread(pair.First(), 1));
    EXPECT_TRUE(TryFromOtherThread(pair.Second(), 1));
}

// Shared holds: many threads at once, none while the section is held the ordinary way; the ordinary
// try fails while one is out, and the waiting take waits for it to be given back.
TEST(ZeCriticalSectionPairTest, SharedHoldsGoTogetherAndKeepTheOrdinaryTakesOut)
{
    ZeCriticalSectionPair pair;
    ZeCriticalSectionPair::Section& first = pair.First();
    ASSERT_TRUE(first.TryLockShared());
    std::atomic<bool> otherShared{false};
    std::thread([&] { otherShared = first.TryLockShared(); }).join();
    EXPECT_TRUE(otherShared.load()) << "a second shared hold on another thread";
    EXPECT_FALSE(TryFromOtherThread(first, 1)) << "no ordinary take while shared holds are out";
    EXPECT_FALSE(first.TryLockInline());
    EXPECT_FALSE(pair.TryLockBoth());
    EXPECT_TRUE(TryFromOtherThread(pair.Second(), 1)) << "the other section is free";
    first.UnlockShared();
    first.UnlockShared();
    EXPECT_TRUE(TryFromOtherThread(first, 1));

    // Held the ordinary way elsewhere: no shared hold.
    {
        const ZeLockHeldElsewhere busy(first);
        EXPECT_FALSE(first.TryLockShared());
    }
    ASSERT_TRUE(first.TryLockShared());

    // A waiting take gets the section once the shared hold is given back, and then turns new
    // shared holds away.
    // The taker keeps the section until the check below is done, however late this thread runs.
    std::atomic<bool> taken{false};
    std::atomic<bool> checked{false};
    std::thread taker(
        [&]
        {
            first.Lock(true, 1, false);
            taken = true;
            while (!checked.load())
                std::this_thread::yield();
            first.Unlock(1);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(taken.load()) << "the taker waits for the shared hold";
    first.UnlockShared();
    while (!taken.load())
        std::this_thread::yield();
    EXPECT_FALSE(first.TryLockShared()) << "held now";
    checked = true;
    taker.join();
    EXPECT_TRUE(first.TryLockShared());
    first.UnlockShared();
    ASSERT_TRUE(pair.TryLockBoth());
    pair.UnlockBoth();
}

TEST(ZeCriticalSectionPairTest, ExcludesEveryoneUnderLoadAndWakesTheSleepersOfBothSections)
{
    // Threads that take both (at once or one by one), and threads that wait for one section only,
    // so that sleepers of either section meet releases of the pair and of a single section.
    ZeCriticalSectionPair pair;
    constexpr int kThreads = 6;
    constexpr int kRounds = 2000;
    std::atomic<int> inside[2] = {0, 0};
    std::atomic<int> violations{0};
    std::latch start(kThreads);
    const auto enter = [&](int section)
    {
        if (inside[section].fetch_add(1) != 0)
            ++violations;
    };
    const auto leave = [&](int section) { inside[section].fetch_sub(1); };
    const auto inBoth = [&]
    {
        enter(0);
        enter(1);
        leave(1);
        leave(0);
        pair.UnlockBoth();
    };
    const auto run = [&](int id)
    {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i)
        {
            switch ((id + i) % 4)
            {
            case 0:
                if (pair.TryLockBoth())
                    inBoth();
                break;
            case 1:
                pair.First().Lock(true, 1, false);
                pair.Second().Lock(true, 0, false);
                inBoth();
                break;
            default:
            {
                ZeCriticalSectionPair::Section& section = (id + i) % 4 == 2 ? pair.First() : pair.Second();
                const int which = &section == &pair.First() ? 0 : 1;
                section.Lock(true, 1, false);
                enter(which);
                leave(which);
                section.Unlock(1);
                break;
            }
            }
        }
    };
    RunOnThreads(kThreads, run);
    EXPECT_EQ(violations.load(), 0);
    EXPECT_TRUE(pair.TryLockBoth()) << "free again once every hold was given back";
    pair.UnlockBoth();
}

TEST(ZeCriticalSectionPairTest, SleepersOfEitherSectionGetItWhileOneThreadTakesAndFreesBothInBursts)
{
    // One thread takes and frees both as the audio thread does, in bursts; the others wait for
    // one section each. A release of both may meet a sleeper that marked the word just before:
    // every wait must still end, and nobody may be inside a section with another.
    ZeCriticalSectionPair pair;
    constexpr int kWaiters = 3;
    constexpr int kRounds = 300;
    // Per section, how many are inside; a second one inside counts as a violation.
    std::atomic<int> inside[2] = {0, 0};
    std::atomic<int> violations{0};
    std::atomic<int> waitersLeft{kWaiters};
    std::atomic<int64_t> blocks{0};
    const auto visit = [&](std::initializer_list<int> sections)
    {
        for (int section : sections)
            if (inside[section].fetch_add(1) != 0)
                ++violations;
        for (int section : sections)
            inside[section].fetch_sub(1);
    };
    std::thread audio(
        [&]
        {
            // Bursts of blocks back to back, then a pause as a device's period would make.
            for (int64_t turn = 0; waitersLeft.load() > 0; ++turn)
            {
                if (turn % 8 == 7)
                    std::this_thread::sleep_for(std::chrono::microseconds(10));
                if (!pair.TryLockBoth())
                    continue;
                visit({0, 1});
                pair.UnlockBoth();
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });
    std::vector<std::thread> waiters;
    for (int id = 0; id < kWaiters; ++id)
        waiters.emplace_back(
            [&, id]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    // The rounds keep pace with the blocks, so that they meet them all along.
                    while (blocks.load(std::memory_order_relaxed) < i)
                        std::this_thread::yield();
                    const int which = (id + i) % 2;
                    ZeCriticalSectionPair::Section& section = which == 0 ? pair.First() : pair.Second();
                    section.Lock(true, 1, false);
                    visit({which});
                    section.Unlock(1);
                }
                waitersLeft.fetch_sub(1);
            });
    for (std::thread& waiter : waiters)
        waiter.join();
    audio.join();
    EXPECT_EQ(violations.load(), 0);
    ASSERT_TRUE(pair.TryLockBoth()) << "nothing left held or marked";
    pair.UnlockBoth();
    EXPECT_TRUE(TryFromOtherThread(pair.First(), 1));
    EXPECT_TRUE(TryFromOtherThread(pair.Second(), 1));
}

TEST(ZeCriticalSectionPairTest, AWaiterGetsASectionAtTheNextReleaseHoweverFastTheOtherTakesIt)
{
    // One thread takes and frees both sections back to back without a pause, as blocks that come
    // without a gap do; another waits for one section, again and again. Once a wait is announced
    // the other's tries fail, so the waiter takes the section at the release of the hold in
    // progress and no hold comes between. Each round the trying thread stays inside a hold until
    // the wait is announced, so that the count does not depend on how the system schedules the
    // two threads (a waiter put aside before it announced itself would see more holds).
    for (const int which : {0, 1})
    {
        SCOPED_TRACE(which == 0 ? "first section" : "second section");
        ZeCriticalSectionPair pair;
        ZeCriticalSectionPair::Section& section = which == 0 ? pair.First() : pair.Second();
        std::atomic<bool> stop{false};
        std::atomic<bool> stayInside{false};
        std::atomic<bool> inside{false};
        std::atomic<int64_t> holds{0};
        std::thread audio(
            [&]
            {
                while (!stop.load(std::memory_order_relaxed))
                {
                    if (!pair.TryLockBoth())
                        continue;
                    holds.fetch_add(1);
                    if (stayInside.exchange(false))
                    {
                        inside.store(true);
                        while (!section.HasWaiters())
                            std::this_thread::yield();
                        inside.store(false);
                    }
                    pair.UnlockBoth();
                }
            });
        constexpr int kRounds = 200;
        int later = 0;
        int64_t most = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            stayInside.store(true);
            while (!inside.load())
                std::this_thread::yield();
            const int64_t before = holds.load();
            section.Lock(true, 1, false);
            EXPECT_TRUE(section.IsHeldByThisThread());
            EXPECT_FALSE(section.HasWaiters()) << "the waiter is no longer counted once it holds the section";
            const int64_t between = holds.load() - before;
            most = std::max(most, between);
            if (between != 0)
                ++later;
            section.Unlock(1);
        }
        stop.store(true);
        audio.join();
        EXPECT_EQ(later, 0) << "waits during which the trying thread began another hold (the most: " << most << ")";
    }
}

TEST(ZeCriticalSectionPairTest, AnAnnouncedWaitTurnsTheTriesOfOtherThreadsAway)
{
    // While a thread waits for a section that a third one holds, the section is refused to every
    // other try (both at once and alone), also in the moment it is free before the waiter takes it;
    // the holder still enters it again.
    ZeCriticalSectionPair pair;
    std::atomic<int> stage{0};
    std::thread holder(
        [&]
        {
            pair.First().Lock(true, 1, false);
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
            EXPECT_TRUE(pair.First().TryLockInline()) << "the holder enters again";
            pair.First().UnlockInline();
            pair.First().Unlock(1);
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    std::thread waiter(
        [&]
        {
            pair.First().Lock(true, 1, false);
            pair.First().Unlock(1);
        });
    while (!pair.First().HasWaiters())
        std::this_thread::yield();
    EXPECT_FALSE(pair.TryLockBoth());
    EXPECT_FALSE(pair.First().TryLockInline());
    EXPECT_TRUE(pair.Second().TryLockInline()) << "the other section has no waiter";
    pair.Second().UnlockInline();
    stage = 2;
    holder.join();
    waiter.join();
    EXPECT_FALSE(pair.First().HasWaiters());
    ASSERT_TRUE(pair.TryLockBoth());
    pair.UnlockBoth();
}

TEST(ZeLockGuardTest, HoldsOnceAndGivesBackOnce)
{
    RecordingLock lock;
    {
        ZeLockGuard guard(lock, true, 7);
        EXPECT_TRUE(guard.IsHeld());
        EXPECT_TRUE(lock.lastWait);
        EXPECT_EQ(lock.lastExclusive, 7);
        EXPECT_FALSE(lock.lastSpinOnly);
        EXPECT_EQ(lock.held, 1);
        guard.Release();
        guard.Release();
        EXPECT_FALSE(guard.IsHeld());
        EXPECT_EQ(lock.held, 0);
        EXPECT_EQ(lock.lastUnlockMode, 7);
    }
    EXPECT_EQ(lock.held, 0);
    {
        ZeLockGuard guard(lock, false, 0);
    }
    EXPECT_EQ(lock.held, 0);
}

TEST(ZeLockGuardTest, AMissingLockIsNeitherTakenNorGivenBack)
{
    {
        ZeLockGuard guard(static_cast<ZeLock*>(nullptr), true, 1);
        EXPECT_FALSE(guard.IsHeld());
        guard.Release();
    }
    RecordingLock lock;
    {
        ZeLockGuard guard(&lock, true, 3);
        EXPECT_TRUE(guard.IsHeld());
        EXPECT_EQ(lock.held, 1);
    }
    EXPECT_EQ(lock.held, 0);
    EXPECT_EQ(lock.lastUnlockMode, 3);
}

TEST(ZeLockGuardTest, RefusedLockThrowsAndHoldsNothing)
{
    RecordingLock lock;
    lock.refuse = true;
    try
    {
        ZeLockGuard guard(lock, true, 1);
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not acquire lock.");
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
    EXPECT_EQ(lock.held, 0);
    EXPECT_EQ(lock.lastUnlockMode, -1);
}

TEST(ZeReentryGuardTest, SecondEntryIsSkippedAndLeavesTheFlagSet)
{
    std::atomic<int32_t> busy{0};
    {
        ZeReentryGuard outer(busy);
        EXPECT_TRUE(outer.IsHeld());
        EXPECT_EQ(busy, 1);
        {
            ZeReentryGuard inner(busy);
            EXPECT_FALSE(inner.IsHeld());
        }
        EXPECT_EQ(busy, 1);
    }
    EXPECT_EQ(busy, 0);
}

TEST(ZeGlobalEventLockTest, EntersTheSectionOnlyWhileTheFrameworkIsLive)
{
    ZeSetFrameworkLive(false);
    {
        ZeGlobalEventLock scope;
        EXPECT_TRUE(TryFromOtherThread(ZeGlobalEventSection(), 1));
    }
    ZeSetFrameworkLive(true);
    {
        ZeGlobalEventLock scope;
        ZeGlobalEventLock nested;
        EXPECT_FALSE(TryFromOtherThread(ZeGlobalEventSection(), 1));
    }
    EXPECT_TRUE(TryFromOtherThread(ZeGlobalEventSection(), 1));
    {
        // Tear-down starts inside a scope: the scope still leaves what it entered.
        ZeGlobalEventLock scope;
        ZeSetFrameworkLive(false);
    }
    EXPECT_TRUE(TryFromOtherThread(ZeGlobalEventSection(), 1));
}

TEST(ZeReadWriteLockTest, OwnerReentersExclusivelyAndShared)
{
    ZeReadWriteLock lock;
    EXPECT_TRUE(lock.Lock(true, 1, false));
    EXPECT_TRUE(lock.Lock(true, 1, false));
    EXPECT_TRUE(lock.Lock(false, 0, false));
    EXPECT_EQ(lock.GetExclusiveDepth(), 2);
    EXPECT_EQ(lock.GetReaderCount(), 1);
    EXPECT_FALSE(TryFromOtherThread(lock, 0));
    EXPECT_FALSE(TryFromOtherThread(lock, 1));

    lock.Unlock(1);
    EXPECT_NE(lock.GetOwner(), 0u);
    EXPECT_FALSE(TryFromOtherThread(lock, 0));
    lock.Unlock(1);
    EXPECT_EQ(lock.GetOwner(), 0u);
    // Still reading: others may read, but not write.
    EXPECT_TRUE(TryFromOtherThread(lock, 0));
    EXPECT_FALSE(TryFromOtherThread(lock, 1));
    lock.Unlock(0);
    EXPECT_EQ(lock.GetReaderCount(), 0);
    EXPECT_TRUE(TryFromOtherThread(lock, 1));

    // A thread that holds nothing shared changes nothing by a shared unlock.
    lock.Unlock(0);
    EXPECT_EQ(lock.GetReaderCount(), 0);
    EXPECT_EQ(lock.GetWritersWaiting(), 0);
}

TEST(ZeReadWriteLockTest, OnlyReaderMayUpgradeButNotPastASecondReader)
{
    ZeReadWriteLock lock;
    EXPECT_TRUE(lock.Lock(true, 0, false));
    EXPECT_TRUE(lock.Lock(false, 1, false));
    lock.Unlock(1);
    EXPECT_EQ(lock.GetReaderCount(), 1);

    Actor second;
    second.Do([&] { EXPECT_TRUE(lock.Lock(true, 0, false)); });
    EXPECT_FALSE(lock.Lock(false, 1, false));
    EXPECT_EQ(lock.GetWritersWaiting(), 0);

    // A waiting upgrade stays waiting until the other reader leaves.
    std::atomic<bool> upgraded{false};
    Actor upgrader;
    upgrader.Post(
        [&]
        {
            EXPECT_TRUE(lock.Lock(true, 1, false));
            upgraded = true;
        });
    lock.Unlock(0);
    WaitUntil([&] { return lock.GetWritersWaiting() == 1; });
    EXPECT_FALSE(upgraded);
    second.Do([&] { lock.Unlock(0); });
    upgrader.Drain();
    EXPECT_TRUE(upgraded);
    upgrader.Do([&] { lock.Unlock(1); });
    EXPECT_EQ(lock.GetOwner(), 0u);
}

TEST(ZeReadWriteLockTest, WaitingWriterTurnsNewReadersAwayButNotExistingOnes)
{
    ZeReadWriteLock lock;
    EXPECT_TRUE(lock.Lock(true, 0, false));

    std::atomic<bool> written{false};
    Actor writer;
    writer.Post(
        [&]
        {
            EXPECT_TRUE(lock.Lock(true, 1, false));
            written = true;
            lock.Unlock(1);
        });
    WaitUntil([&] { return lock.GetWritersWaiting() == 1; });

    EXPECT_FALSE(TryFromOtherThread(lock, 0));
    EXPECT_TRUE(lock.Lock(false, 0, false));
    EXPECT_TRUE(lock.Lock(true, 0, false));

    // A new reader that waits still gets in while the writer waits (its 16-attempt cycle admits
    // it from the ninth attempt on).
    Actor patient;
    patient.Do(
        [&]
        {
            EXPECT_TRUE(lock.Lock(true, 0, false));
            lock.Unlock(0);
        });
    EXPECT_FALSE(written);

    lock.Unlock(0);
    lock.Unlock(0);
    lock.Unlock(0);
    writer.Drain();
    EXPECT_TRUE(written);
    EXPECT_EQ(lock.GetWritersWaiting(), 0);
}

TEST(ZeReadWriteLockTest, ReaderListKeepsItsInlineRoomAndEndsWithoutStorage)
{
    ZeReadWriteLock lock;
    // Repeated levels of one thread share one entry.
    EXPECT_TRUE(lock.Lock(true, 0, false));
    EXPECT_TRUE(lock.Lock(true, 0, false));
    EXPECT_EQ(lock.GetReaderCount(), 1);
    EXPECT_EQ(lock.GetReaderCapacity(), 1);

    constexpr int kOthers = ZeReadWriteLock::kInlineReaders; // with this thread: 33 readers
    std::vector<std::unique_ptr<Actor>> readers;
    for (int i = 0; i < kOthers; ++i)
    {
        readers.push_back(std::make_unique<Actor>());
        readers.back()->Do([&] { EXPECT_TRUE(lock.Lock(true, 0, false)); });
    }
    EXPECT_EQ(lock.GetReaderCount(), 33);
    EXPECT_EQ(lock.GetReaderCapacity(), 64);

    lock.Unlock(0);
    EXPECT_EQ(lock.GetReaderCount(), 33);
    lock.Unlock(0);
    EXPECT_EQ(lock.GetReaderCount(), 32);
    EXPECT_EQ(lock.GetReaderCapacity(), 32);

    for (int i = 0; i < 27; ++i)
        readers[static_cast<size_t>(i)]->Do([&] { lock.Unlock(0); });
    EXPECT_EQ(lock.GetReaderCount(), 5);
    EXPECT_EQ(lock.GetReaderCapacity(), 5);
    for (int i = 27; i < kOthers; ++i)
        readers[static_cast<size_t>(i)]->Do([&] { lock.Unlock(0); });
    EXPECT_EQ(lock.GetReaderCount(), 0);
    EXPECT_EQ(lock.GetReaderCapacity(), 0);
}

TEST(ZeReadWriteLockTest, TryFailsAtOnceWhileAnotherThreadStaysInsideTheGuard)
{
    struct Case
    {
        const char* name;
        int32_t heldFirst; // what this thread holds before it tries: -1 nothing, 0 shared, 1 exclusive
        int32_t exclusive;
        bool expected; // the try's result while the guard is held elsewhere
    };
    static constexpr Case kCases[] = {
        {"shared try of a free lock", -1, 0, false},
        {"exclusive try of a free lock", -1, 1, false},
        {"exclusive try of the only reader", 0, 1, false},
        // The owner's exclusive re-entry only counts, without the guard.
        {"exclusive re-entry of the owner", 1, 1, true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ZeReadWriteLock lock;
        if (c.heldFirst >= 0)
        {
            ASSERT_TRUE(lock.Lock(true, c.heldFirst, false));
        }
        bool taken = false;
        {
            std::mutex& guard = ZeReadWriteLockGuardProbe::Guard(lock);
            ZeLockHeldElsewhere held([&guard] { guard.lock(); }, [&guard] { guard.unlock(); });
            taken = lock.Lock(false, c.exclusive, false);
            EXPECT_EQ(taken, c.expected);
            EXPECT_EQ(lock.GetWritersWaiting(), 0);
            EXPECT_FALSE(held.Finish()) << "the try waited for the guard";
        }
        if (taken)
            lock.Unlock(c.exclusive);
        // With the guard free again the same try succeeds, and everything is given back.
        ASSERT_TRUE(lock.Lock(false, c.exclusive, false));
        lock.Unlock(c.exclusive);
        if (c.heldFirst >= 0)
            lock.Unlock(c.heldFirst);
        EXPECT_EQ(lock.GetOwner(), 0u);
        EXPECT_EQ(lock.GetReaderCount(), 0);
        EXPECT_EQ(lock.GetExclusiveDepth(), 0);
    }
}

TEST(ZeReadWriteLockTest, WritersExcludeEveryoneUnderLoad)
{
    ZeReadWriteLock lock;
    constexpr int kRounds = 1000;
    std::atomic<int> activeReaders{0};
    std::atomic<int> activeWriters{0};
    std::atomic<int> violations{0};
    int64_t unguardedTotal = 0; // written only by writers, under the lock

    // A little work inside each hold makes the threads meet inside the lock.
    const auto work = []
    {
        std::atomic<int> sink{0};
        for (int i = 0; i < 200; ++i)
            sink.store(i, std::memory_order_relaxed);
    };
    std::latch start(4);
    const auto writer = [&]
    {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i)
        {
            ZeLockGuard guard(lock, true, 1);
            if (activeWriters.fetch_add(1) != 0 || activeReaders.load() != 0)
                ++violations;
            work();
            if (i % 8 == 0)
            {
                // The owner re-enters exclusively and shared.
                ZeLockGuard again(lock, true, 1);
                ZeLockGuard reading(lock, true, 0);
                ++unguardedTotal;
            }
            else
            {
                ++unguardedTotal;
            }
            activeWriters.fetch_sub(1);
        }
    };
    const auto reader = [&]
    {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i)
        {
            ZeLockGuard guard(lock, true, 0);
            activeReaders.fetch_add(1);
            work();
            if (activeWriters.load() != 0)
                ++violations;
            if (i % 4 == 0)
            {
                ZeLockGuard again(lock, false, 0);
            }
            activeReaders.fetch_sub(1);
        }
    };
    std::thread threads[] = {std::thread(writer), std::thread(writer), std::thread(reader), std::thread(reader)};
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(violations, 0);
    EXPECT_EQ(unguardedTotal, 2 * kRounds);
    EXPECT_EQ(lock.GetReaderCount(), 0);
    EXPECT_EQ(lock.GetReaderCapacity(), 0);
    EXPECT_EQ(lock.GetOwner(), 0u);
    EXPECT_EQ(lock.GetWritersWaiting(), 0);
}
