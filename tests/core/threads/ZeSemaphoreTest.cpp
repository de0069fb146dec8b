// Tests of the counting semaphores.
#include "core/threads/ZeSemaphore.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(ZeSemaphoreTest, CountsUnitsUpToItsMaximum)
{
    ZeSemaphore semaphore(2);
    // With two units at the start, the first two waits pass whether or not they may block; the
    // third finds none and returns false until a release adds one.
    EXPECT_TRUE(semaphore.Wait(false));
    EXPECT_TRUE(semaphore.Wait(true));
    EXPECT_FALSE(semaphore.Wait(false));
    semaphore.Release();
    EXPECT_TRUE(semaphore.Wait(false));

    ZeSemaphore full(ZeSemaphore::kMaximumCount);
    full.Release(); // refused: already at the maximum
    // Draining exactly kMaximumCount units exposes the refused release: had it been counted, the
    // try after the loop would still succeed.
    for (int i = 0; i < ZeSemaphore::kMaximumCount; ++i)
        ASSERT_TRUE(full.Wait(false));
    EXPECT_FALSE(full.Wait(false));
}

TEST(ZeSemaphoreTest, BadInitialCountLeavesEveryWaitFailing)
{
    ZeSemaphore tooMany(ZeSemaphore::kMaximumCount + 1);
    EXPECT_FALSE(tooMany.Wait(false));
    tooMany.Release();
    // Even a wait that may block has to return false here. If it blocked, the test would hang,
    // since no other thread releases.
    EXPECT_FALSE(tooMany.Wait(true));
}

TEST(ZeFastSemaphoreTest, ReleaseThenWaitPassesInFront)
{
    ZeFastSemaphore semaphore;
    EXPECT_EQ(semaphore.GetCount(), 0);
    semaphore.Release();
    semaphore.Release();
    EXPECT_EQ(semaphore.GetCount(), 2);
    EXPECT_TRUE(semaphore.Wait(true));
    EXPECT_TRUE(semaphore.Wait(false));
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(ZeFastSemaphoreTest, FailedTryLeavesTheUnitToTheNextWaiter)
{
    ZeFastSemaphore semaphore;
    EXPECT_FALSE(semaphore.Wait(false));
    // The failed try takes the count from 0 to -1 and leaves it there.
    EXPECT_EQ(semaphore.GetCount(), -1);
    // This release goes through the system object, where the next waiter finds it.
    semaphore.Release();
    EXPECT_TRUE(semaphore.Wait(false));
    // One release pays for one wait only, so a second try must fail.
    EXPECT_FALSE(semaphore.Wait(false));
}

TEST(ZeFastSemaphoreTest, WaitBlocksUntilARelease)
{
    ZeFastSemaphore semaphore;
    std::atomic<bool> passed{false};
    std::thread waiter(
        [&]
        {
            EXPECT_TRUE(semaphore.Wait(true));
            passed = true;
        });
    // The waiter has announced itself; with no unit anywhere it cannot pass before the release.
    while (semaphore.GetCount() >= 0)
        std::this_thread::yield();
    EXPECT_FALSE(passed);
    semaphore.Release();
    // Joining comes before reading the flag because the waiter sets it only after its wait
    // returns, which may be later than the release.
    waiter.join();
    EXPECT_TRUE(passed);
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(ZeFastSemaphoreTest, UnitsMoveBetweenManyThreads)
{
    ZeFastSemaphore semaphore;
    constexpr int kThreads = 4;
    constexpr int kUnitsEach = 2000;
    std::atomic<int> taken{0};
    std::thread consumers[kThreads];
    for (auto& consumer : consumers)
        consumer = std::thread(
            [&]
            {
                // The consumers start before the releases, so waits and releases can overlap.
                // Together they need 4 * 2000 = 8000 units, and a lost one would leave a consumer
                // blocked and the join below stuck.
                for (int i = 0; i < kUnitsEach; ++i)
                    if (semaphore.Wait(true))
                        ++taken;
            });
    for (int i = 0; i < kThreads * kUnitsEach; ++i)
        semaphore.Release();
    for (auto& consumer : consumers)
        consumer.join();
    EXPECT_EQ(taken, kThreads * kUnitsEach);
    EXPECT_EQ(semaphore.GetCount(), 0);
    // This try checks that no surplus unit remains. It comes after the count check because a
    // failed try lowers the count.
    EXPECT_FALSE(semaphore.Wait(false));
}
