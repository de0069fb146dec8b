// Tests of focus losses held until the window that takes the focus is known.
#include "platform/ZeFocusTracker.h"

#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
std::vector<ZeMessage> Drain(ZeMessageQueue& queue)
{
    std::vector<ZeMessage> out;
    ZeMessage m;
    while (queue.Peek(m))
        out.push_back(m);
    return out;
}

TEST(ZeFocusTrackerTest, LossNamesTheWindowThatGainsNext)
{
    ZeMessageQueue queue;
    ZeFocusTracker focus;
    focus.Lost(queue, 1, 1000);
    EXPECT_TRUE(Drain(queue).empty()); // held
    focus.Gained(queue, 2);
    const auto m = Drain(queue);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].window, 1u);
    EXPECT_EQ(m[0].message, WM_KILLFOCUS);
    EXPECT_EQ(m[0].wParam, 2u);
    EXPECT_EQ(m[1].window, 2u);
    EXPECT_EQ(m[1].message, WM_SETFOCUS);
}

TEST(ZeFocusTrackerTest, LossToAnotherProgramIsPostedAfterTheGraceTime)
{
    ZeMessageQueue queue;
    ZeFocusTracker focus;
    focus.Lost(queue, 7, 1000);
    EXPECT_EQ(focus.TimeToDue(1010), ZeFocusTracker::kGraceMs - 10);
    focus.Flush(queue, 1000 + ZeFocusTracker::kGraceMs - 1);
    EXPECT_TRUE(Drain(queue).empty());
    focus.Flush(queue, 1000 + ZeFocusTracker::kGraceMs);
    const auto m = Drain(queue);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].window, 7u);
    EXPECT_EQ(m[0].wParam, 0u);
    EXPECT_EQ(focus.TimeToDue(5000), -1);
}

TEST(ZeFocusTrackerTest, RegainingTheSameWindowOrDestroyingItDropsTheLoss)
{
    ZeMessageQueue queue;
    ZeFocusTracker focus;
    focus.Lost(queue, 3, 0);
    focus.Gained(queue, 3);
    auto m = Drain(queue);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_SETFOCUS);
    focus.Lost(queue, 4, 0);
    focus.Forget(4);
    focus.Flush(queue, 1000);
    EXPECT_TRUE(Drain(queue).empty());
}
} // namespace
