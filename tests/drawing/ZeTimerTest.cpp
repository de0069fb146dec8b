// Tests of the periodic timer and its dispatch on the GUI thread's clock.
#include "drawing/ZeTimer.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
struct CountingTimer : ZeTimer
{
    int ticks = 0;
    ZeTimer* victim = nullptr;
    void OnTimer() override
    {
        ++ticks;
        if (victim)
            victim->Stop();
    }
};

TEST(ZeTimerTest, TicksFollowThePeriodAndRestartReplacesIt)
{
    CountingTimer t;
    t.Start(10);
    EXPECT_EQ(ZeTimer::DispatchDue(0), 0); // anchors the first due time at 10
    EXPECT_EQ(ZeTimer::DispatchDue(9), 0);
    EXPECT_EQ(ZeTimer::DispatchDue(10), 1);
    EXPECT_EQ(ZeTimer::DispatchDue(45), 1); // missed periods give one tick
    t.Start(25);                            // one entry only, new period
    ZeTimer::DispatchDue(100);
    EXPECT_EQ(ZeTimer::DispatchDue(124), 0);
    EXPECT_EQ(ZeTimer::DispatchDue(125), 1);
    EXPECT_EQ(t.ticks, 3);
    t.Stop();
    t.Stop(); // nothing on a stopped timer
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(ZeTimer::DispatchDue(1000), 0);
}

TEST(ZeTimerTest, BaseFormFiresTheTickEvent)
{
    ZeTimer t;
    static int fired = 0;
    fired = 0;
    ZeEventReceiver receiver;
    t.TickEvent.AddHandler(&receiver, [](ZeTimerEventArgs&) { ++fired; });
    t.Start(5);
    ZeTimer::DispatchDue(0);
    ZeTimer::DispatchDue(5);
    EXPECT_EQ(fired, 1);
}

TEST(ZeTimerTest, NoTickAfterStopOrDestructionDuringTheSameRound)
{
    CountingTimer first;
    auto second = std::make_unique<CountingTimer>();
    first.victim = second.get();
    first.Start(1);
    second->Start(1);
    ZeTimer::DispatchDue(0);
    EXPECT_EQ(ZeTimer::DispatchDue(1), 1); // the first tick stopped the second
    EXPECT_EQ(second->ticks, 0);
    second->Start(1);
    first.victim = nullptr;
    ZeTimer::DispatchDue(2);
    const int32_t live = ZeTimer::GetLiveCount();
    second.reset();
    EXPECT_EQ(ZeTimer::GetLiveCount(), live - 1);
    EXPECT_EQ(ZeTimer::DispatchDue(10), 1); // only the first is left
}

struct RestartingTimer : ZeTimer
{
    ZeTimer* other = nullptr;
    void OnTimer() override { other->Start(10); }
};

TEST(ZeTimerTest, ATimerRestartedDuringTheRoundWaitsForItsNewPeriod)
{
    RestartingTimer first;
    CountingTimer second;
    first.other = &second;
    first.Start(10);
    second.Start(10);
    ZeTimer::DispatchDue(0);
    EXPECT_EQ(ZeTimer::DispatchDue(10), 1); // the first's tick restarted the second
    EXPECT_EQ(second.ticks, 0);
    first.Stop();
    ZeTimer::DispatchDue(15); // anchors the restarted timer at 25
    EXPECT_EQ(ZeTimer::DispatchDue(24), 0);
    EXPECT_EQ(ZeTimer::DispatchDue(25), 1);
    EXPECT_EQ(second.ticks, 1);
}
} // namespace
