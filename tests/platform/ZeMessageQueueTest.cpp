// Tests of the message queue: fetch order, synthesised paint and timer messages, quit, threads.
#include "platform/ZeMessageQueue.h"

#include "platform/ZeWindowMessages.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
struct ManualQueue : ::testing::Test
{
    ZeMessageQueue queue;
    int64_t now = 1000;
    void SetUp() override
    {
        queue.clock = [this] { return now; };
    }
};

TEST_F(ManualQueue, PostedComeBeforeQuitPaintAndTimer)
{
    queue.SetTimer(7, 1, 10);
    now += 10;
    queue.Invalidate(5);
    queue.PostQuit();
    queue.Post(3, WM_USER + 1);
    queue.Post(4, WM_USER + 2);
    std::vector<uint32_t> order;
    ZeMessage m;
    while (queue.Peek(m))
    {
        order.push_back(m.message);
        if (m.message == WM_PAINT)
            queue.Validate(m.window);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_PAINT, WM_TIMER}));
}

TEST_F(ManualQueue, PaintRepeatsUntilValidated)
{
    queue.Invalidate(9);
    queue.Invalidate(9); // one mark per window
    ZeMessage m;
    ASSERT_TRUE(queue.Peek(m));
    EXPECT_EQ(m.message, WM_PAINT);
    ASSERT_TRUE(queue.Peek(m));
    EXPECT_EQ(m.message, WM_PAINT);
    queue.Validate(9);
    EXPECT_FALSE(queue.Peek(m));
}

TEST_F(ManualQueue, LateTimerTicksOnceAndRestartsFromTheFetch)
{
    queue.SetTimer(1, 2, 25);
    ZeMessage m;
    now += 24;
    EXPECT_FALSE(queue.Peek(m));
    now += 100; // four periods late
    ASSERT_TRUE(queue.Peek(m));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(queue.Peek(m));
    now += 25;
    EXPECT_TRUE(queue.Peek(m));
    queue.KillTimer(1, 2);
    now += 100;
    EXPECT_FALSE(queue.Peek(m));
}

TEST_F(ManualQueue, ForgetWindowDropsItsMessagesOnly)
{
    queue.Post(1, WM_USER);
    queue.Post(2, WM_USER);
    queue.Invalidate(1);
    queue.SetTimer(1, 1, 1);
    queue.ForgetWindow(1);
    now += 5;
    ZeMessage m;
    ASSERT_TRUE(queue.Peek(m));
    EXPECT_EQ(m.window, 2u);
    EXPECT_FALSE(queue.Peek(m));
}

TEST(ZeMessageQueueTest, OnlyTheOwnerThreadFetches)
{
    ZeMessageQueue queue;
    queue.Post(1, WM_USER);
    bool fetched = true;
    std::thread(
        [&]
        {
            ZeMessage m;
            fetched = queue.Peek(m) || queue.Get(m);
        })
        .join();
    EXPECT_FALSE(fetched);
    EXPECT_EQ(queue.GetPostedCount(), 1);
}

TEST(ZeMessageQueueTest, PostsAndSendsFromOtherThreadsReachTheOwner)
{
    ZeMessageQueue queue;
    std::atomic<int> handled{0};
    queue.dispatcher = [&](const ZeMessage& m) -> int64_t
    {
        ++handled;
        return static_cast<int64_t>(m.wParam) * 2;
    };
    int64_t sendResult = 0;
    std::thread other(
        [&]
        {
            for (int i = 0; i < 100; ++i)
                queue.Post(1, WM_USER, static_cast<uint64_t>(i));
            sendResult = queue.Send(1, WM_USER + 5, 21);
            queue.PostQuit();
        });
    ZeMessage m;
    int posted = 0;
    uint64_t expected = 0;
    while (queue.Get(m))
    {
        EXPECT_EQ(m.wParam, expected++); // posting order kept
        ++posted;
    }
    other.join();
    EXPECT_EQ(posted, 100);
    EXPECT_EQ(sendResult, 42);
    EXPECT_EQ(handled.load(), 1); // the sent message went to the dispatcher inside a fetch
}

TEST(ZeMessageQueueTest, SendOnTheOwnerThreadDispatchesAtOnce)
{
    ZeMessageQueue queue;
    queue.dispatcher = [](const ZeMessage& m) -> int64_t { return m.lParam + 1; };
    EXPECT_EQ(queue.Send(1, WM_USER, 0, 41), 42);
    EXPECT_EQ(queue.GetPostedCount(), 0);
}

TEST(ZeMessageQueueTest, PointParamsKeepTheirSign)
{
    const int64_t p = ZeMakePointParam(-5, 300);
    EXPECT_EQ(ZePointParamX(p), -5);
    EXPECT_EQ(ZePointParamY(p), 300);
}
} // namespace
