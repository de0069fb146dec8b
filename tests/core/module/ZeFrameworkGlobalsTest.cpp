// Tests of the framework globals: built-in texts, the live period and the worker pools' set-up.
#include "core/module/ZeFrameworkGlobals.h"

#include "core/module/ZeGuiTeardownHooks.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
// Three braces on each side enclose a reference to another key. The table is passed as a bare
// pointer without a length, so the null pair marks its end.
const ZeBuiltInText kTexts[] = {
    {"k", "x"},
    {"withRef", "A{{{k}}}B"},
    {"withMissingRef", "A{{{absent}}}B"},
    {"twoRefs", "{{{k}}}-{{{k}}}"},
    {"nested", "<{{{withRef}}}>"},
    {"unclosed", "A{{{k"},
    {"emptyRef", "A{{{}}}B"},
    {"self", "x{{{self}}}"},
    {nullptr, nullptr},
};

// A globals object of the test's own; the process-wide live flag is restored when it goes.
class ZeFrameworkGlobalsTest : public testing::Test
{
protected:
    // The live flag is shared by all globals objects, and a set-up while live does nothing. A flag
    // left over would therefore leave this test's own object without its set-up.
    void SetUp() override { ASSERT_FALSE(ZeFrameworkGlobals::IsLive()) << "a previous test left the framework live"; }
    void TearDown() override
    {
        // The table is static as well and would otherwise stay registered for later tests.
        ZeFrameworkGlobals::SetBuiltInTexts(nullptr);
        // Several tests have already torn the object down themselves, so a repeated tear-down has
        // to be harmless.
        m_globals.TearDown();
    }

    ZeFrameworkGlobals m_globals;
};
} // namespace

TEST_F(ZeFrameworkGlobalsTest, GetTextExpandsReferences)
{
    ZeFrameworkGlobals::SetBuiltInTexts(kTexts);
    m_globals.SetUp();
    struct Case
    {
        const char* key;
        std::string expected;
    };
    // References are expanded inside inserted texts too: "nested" takes in "withRef", which takes
    // in "k", giving "<AxB>". An absent or empty key inserts nothing, an unclosed reference stays
    // as written, and "K" finds "k" because case is ignored. "self" adds one "x" per level, 64 in
    // all.
    const Case cases[] = {
        {"k", "x"},
        {"withRef", "AxB"},
        {"withMissingRef", "AB"},
        {"twoRefs", "x-x"},
        {"nested", "<AxB>"},
        {"unclosed", "A{{{k"},
        {"emptyRef", "AB"},
        {"unknown", ""},
        {"K", "x"},
        // A text that refers to itself stops after a fixed depth instead of recursing without end.
        {"self", std::string(64, 'x')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(m_globals.GetText(ZeString::Borrow(c.key)).ToUTF8(), c.expected);
    }
}

TEST_F(ZeFrameworkGlobalsTest, TearDownEmptiesTheTexts)
{
    ZeFrameworkGlobals::SetBuiltInTexts(kTexts);
    m_globals.SetUp();
    m_globals.TearDown();
    // The table is still registered at this point, so the lookup depends on the texts loaded for
    // the live period and not on the table itself.
    EXPECT_TRUE(m_globals.GetText("k").IsEmpty());
}

TEST_F(ZeFrameworkGlobalsTest, LivePeriodAndPoolPriorities)
{
    // These are the values of a freshly constructed object, before any set-up.
    EXPECT_EQ(m_globals.GetCurrentLanguage(), 31);
    for (int32_t i = 0; i < ZeFrameworkGlobals::kWorkerPoolCount; ++i)
        EXPECT_EQ(m_globals.GetWorkerPool(i).GetPriorityIndex(), 3);

    m_globals.SetUp();
    EXPECT_TRUE(ZeFrameworkGlobals::IsLive());
    EXPECT_EQ(m_globals.GetWorkerPool(0).GetPriorityIndex(), 4);
    EXPECT_EQ(m_globals.GetWorkerPool(1).GetPriorityIndex(), 5);
    EXPECT_EQ(m_globals.GetWorkerPool(2).GetPriorityIndex(), 4);
    // Set-up assigns priorities but starts no worker threads.
    for (int32_t i = 0; i < ZeFrameworkGlobals::kWorkerPoolCount; ++i)
        EXPECT_EQ(m_globals.GetWorkerPool(i).GetWorkerCount(), 0);

    // A second set-up while live changes nothing.
    m_globals.GetWorkerPool(0).SetPriorityIndex(3);
    // Pool 0 has just been moved from 4 to 3, so a set-up that ran again would show as 4.
    m_globals.SetUp();
    EXPECT_EQ(m_globals.GetWorkerPool(0).GetPriorityIndex(), 3);

    m_globals.TearDown();
    EXPECT_FALSE(ZeFrameworkGlobals::IsLive());

    // A new live period sets up again.
    m_globals.SetUp();
    EXPECT_TRUE(ZeFrameworkGlobals::IsLive());
    // The 3 set by hand is gone, since this set-up does assign the priorities.
    EXPECT_EQ(m_globals.GetWorkerPool(0).GetPriorityIndex(), 4);
}

TEST_F(ZeFrameworkGlobalsTest, TearDownStopsWorkersAndClearsTheResourceLibrary)
{
    static int s_clears = 0;
    // The static count outlives the test, so it is reset in case the test runs more than once in a
    // process.
    s_clears = 0;
    ZeResourceLibraryHooks hooks;
    hooks.clear = []() noexcept { ++s_clears; };
    ZeFrameworkGlobals::SetResourceLibraryHooks(hooks);

    m_globals.SetUp();
    m_globals.GetWorkerPool(1).SetWorkerCount(false, 2);
    EXPECT_EQ(m_globals.GetWorkerPool(1).GetWorkerCount(), 2);
    m_globals.TearDown();
    EXPECT_EQ(m_globals.GetWorkerPool(1).GetWorkerCount(), 0);
    EXPECT_EQ(s_clears, 1);
    // The hooks are static, so the defaults go back before the fixture tears down again and before
    // other tests run.
    ZeFrameworkGlobals::SetResourceLibraryHooks(ZeResourceLibraryHooks());
}

TEST_F(ZeFrameworkGlobalsTest, TearDownStopsTheWorkersWhileTheEventLockStillLocks)
{
    // A task still running when tear-down begins: it keeps its worker until the worker is told to
    // stop, then looks whether the event lock would still guard what it posts.
    class LastWordsTask : public ZeTask
    {
    public:
        void Execute(ZeThreadPool*, ZeThreadPool::Worker* worker) override
        {
            started = true;
            // The task ends just when its worker is told to stop, so tear-down must make that
            // request before it waits for the thread, or both would wait forever.
            while (!worker->IsStopRequested())
                std::this_thread::yield();
            // Read after the stop request, this tells whether the live flag outlasts the workers.
            // It would be false if tear-down cleared the flag first.
            liveAtStop = ZeFrameworkGlobals::IsLive();
        }
        // Both flags are written on the worker's thread and read on the test's, so they are
        // atomic.
        std::atomic<bool> started{false};
        std::atomic<bool> liveAtStop{false};
    };

    m_globals.SetUp();
    ZeThreadPool& pool = m_globals.GetWorkerPool(0);
    pool.SetWorkerCount(false, 1);
    LastWordsTask task;
    ASSERT_TRUE(pool.AddTask(&task, 2, false));
    // Tear-down must meet a running task; one still queued might not run at all, and liveAtStop
    // would keep its initial false.
    while (!task.started.load())
        std::this_thread::yield();
    m_globals.TearDown();
    // The task lives on this function's stack, so the pool must be done with it by the time
    // TearDown returns.
    EXPECT_EQ(task.GetState(), ZeTask::kIdle);
    EXPECT_TRUE(task.liveAtStop.load());
    EXPECT_FALSE(ZeFrameworkGlobals::IsLive());
}

TEST_F(ZeFrameworkGlobalsTest, TearDownCallsTheTwoGuiHooksInTurn)
{
    static std::string s_calls;
    s_calls.clear();
    // The hooks are process-wide, so those in place are kept here and put back at the end.
    const ZeGuiTeardownHooks saved = ZeGetGuiTeardownHooks();
    ZeGuiTeardownHooks hooks;
    hooks.first = [] { s_calls += "1"; };
    hooks.second = [] { s_calls += "2"; };
    ZeSetGuiTeardownHooks(hooks);
    m_globals.SetUp();
    m_globals.TearDown();
    // Each hook runs once, the first before the second.
    EXPECT_EQ(s_calls, "12");
    ZeSetGuiTeardownHooks(saved);
}

TEST(ZeFrameworkGlobalsProcessTest, BlockPoolIsTheGlobalsOne)
{
    // The addresses are compared, so both ways must lead to the same pool object and not to two
    // alike.
    EXPECT_EQ(&ZeGetBlockPool24(), &ZeFrameworkGlobals::Get().GetBlockPool());
}
