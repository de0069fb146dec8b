// Tests of the system semaphore's wait with a deadline: a unit there is taken at once, none there
// ends the wait at the deadline without a unit, and a release from another thread ends it early.
#include "platform/ZeKernelSemaphore.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

TEST(ZeKernelSemaphoreTest, AWaitWithADeadlineTakesAUnitOrEndsAtTheDeadline)
{
    using Clock = std::chrono::steady_clock;
    ZeKernelSemaphore semaphore(1, 1);
    ASSERT_TRUE(semaphore.IsValid());
    EXPECT_FALSE(semaphore.Release()) << "the count is at its maximum";
    EXPECT_TRUE(semaphore.WaitUntil(Clock::now() - std::chrono::seconds(1))) << "a unit there is taken";
    EXPECT_FALSE(semaphore.WaitUntil(Clock::now() - std::chrono::seconds(1))) << "a past deadline";
    const auto deadline = Clock::now() + std::chrono::milliseconds(20);
    EXPECT_FALSE(semaphore.WaitUntil(deadline));
    EXPECT_GE(Clock::now(), deadline) << "no unit: the wait lasted until the deadline";
    // A release on another thread ends a long wait with its unit.
    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            semaphore.Release();
        });
    EXPECT_TRUE(semaphore.WaitUntil(Clock::now() + std::chrono::hours(1)));
    releaser.join();
    EXPECT_FALSE(semaphore.Wait(false)) << "the unit was taken by the wait";
    ZeKernelSemaphore invalid(2, 1);
    EXPECT_FALSE(invalid.WaitUntil(Clock::now() + std::chrono::hours(1)));
}
