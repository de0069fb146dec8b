// Tests of the locks and their scope guards.
#include "core/ZeLock.h"

#include "core/ZeException.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
/// A lock that records what it was asked and refuses when told to.
class RecordingLock final : public ZeLock
{
public:
    // The arguments are stored before the refusal check, so a refused call still leaves them for
    // the test to read. A granted call raises held with no upper limit, which lets a double lock
    // show up as 2.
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

    // The starting values are the opposite of what the guard is expected to pass, or a mode no
    // test uses. An expectation on them can therefore pass only after a real call, and
    // lastUnlockMode staying -1 proves that Unlock never ran.
    bool refuse = false;
    int held = 0;
    bool lastWait = false;
    int32_t lastExclusive = -1;
    bool lastSpinOnly = true;
    int32_t lastUnlockMode = -1;
};

// The attempt needs a second thread because a recursive lock would grant the same thread again. It
// does not wait, so a held lock gives false instead of a hang, and a lock it did get is released
// on the thread that took it.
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
    // The join must come before taken is read, as the other thread writes it through a reference.
    other.join();
    return taken;
}
} // namespace

TEST(ZeCriticalSectionLockTest, IsRecursiveAndExclusiveForEveryUse)
{
    ZeCriticalSectionLock lock;
    EXPECT_TRUE(lock.Lock(true, 0, false));
    EXPECT_TRUE(lock.Lock(false, 0, false));
    EXPECT_FALSE(TryFromOtherThread(lock, 0));
    // The first release undoes one of two levels, so the other thread is still refused, also when
    // it asks with mode 1.
    lock.Unlock(0);
    EXPECT_FALSE(TryFromOtherThread(lock, 1));
    lock.Unlock(0);
    EXPECT_TRUE(TryFromOtherThread(lock, 1));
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
        // A second Release that reached the lock would bring held to -1.
        guard.Release();
        EXPECT_FALSE(guard.IsHeld());
        EXPECT_EQ(lock.held, 0);
        EXPECT_EQ(lock.lastUnlockMode, 7);
    }
    // The destructor ran after an explicit Release and must not unlock again.
    EXPECT_EQ(lock.held, 0);
    {
        ZeLockGuard guard(lock, false, 0);
    }
    EXPECT_EQ(lock.held, 0);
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
    // The constructor threw, so no destructor ran, and no Unlock was made for a lock that was
    // never granted.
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
        // If the inner guard cleared the flag on its way out, a third entry would be let in while
        // the outer one is still running.
        EXPECT_EQ(busy, 1);
    }
    EXPECT_EQ(busy, 0);
}

TEST(ZeGlobalEventLockTest, EntersTheSectionOnlyWhileTheFrameworkIsLive)
{
    // The live flag outlasts each scope, so every part of the test sets the state it needs first.
    ZeSetFrameworkLive(false);
    {
        ZeGlobalEventLock scope;
        EXPECT_TRUE(TryFromOtherThread(ZeGlobalEventSection(), 1));
    }
    ZeSetFrameworkLive(true);
    {
        ZeGlobalEventLock scope;
        // Both scopes enter on one thread, and the check after the block passes only if each has
        // left again.
        ZeGlobalEventLock nested;
        EXPECT_FALSE(TryFromOtherThread(ZeGlobalEventSection(), 1));
    }
    EXPECT_TRUE(TryFromOtherThread(ZeGlobalEventSection(), 1));
    {
        // Tear-down starts inside a scope: the scope still leaves what it entered.
        ZeGlobalEventLock scope;
        ZeSetFrameworkLive(false);
    }
    // A destructor that looked at the live flag instead of at what its scope had entered would
    // leave the section held here, and the other thread would be refused.
    EXPECT_TRUE(TryFromOtherThread(ZeGlobalEventSection(), 1));
}
