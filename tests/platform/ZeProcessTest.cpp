// Tests of process facts and the message-box hook.
#include "platform/ZeProcess.h"

#include "platform/ZeClock.h"
#include "platform/ZeMessageBox.h"
#include "tests/support/ZeTestSupport.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <thread>

TEST(ZeProcessTest, ExecutablePathNamesThisTestProgram)
{
    const std::string path = ZeProcess::ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("ze_platform_tests"), std::string::npos);
}

TEST(ZeProcessTest, ThreadIdsDifferBetweenThreads)
{
    const uint64_t mine = ZeProcess::CurrentThreadId();
    uint64_t other = 0;
    std::thread([&] { other = ZeProcess::CurrentThreadId(); }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(other, 0u);
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, ZeProcess::CurrentThreadId());
}

TEST(ZeProcessTest, AvailableProcessorsFollowTheAffinity)
{
    const int available = ZeProcess::AvailableProcessorCount();
    EXPECT_GE(available, 1);
    // Narrowed to one processor (on a thread of its own, so the test program keeps its set), the
    // thread sees one.
    int narrowed = 0;
    std::thread(
        [&]
        {
            cpu_set_t mine;
            CPU_ZERO(&mine);
            ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
            EXPECT_EQ(CPU_COUNT(&mine), available);
            ASSERT_TRUE(ZeTestNarrowToOneProcessor());
            narrowed = ZeProcess::AvailableProcessorCount();
        })
        .join();
    EXPECT_EQ(narrowed, 1);
    EXPECT_EQ(ZeProcess::AvailableProcessorCount(), available);
}

TEST(ZeProcessTest, ClockNeverGoesBack)
{
    uint64_t last = ZeClock::MonotonicMicroseconds();
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t now = ZeClock::MonotonicMicroseconds();
        ASSERT_GE(now, last);
        last = now;
    }
    EXPECT_LE(ZeClock::MonotonicMilliseconds(), ZeClock::MonotonicMicroseconds() / 1000);
}

TEST(ZeProcessTest, CoarseClockIsTheSameClockAtMostATickBehind)
{
    uint64_t last = ZeClock::CoarseMilliseconds();
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t fine = ZeClock::MonotonicMilliseconds();
        const uint64_t coarse = ZeClock::CoarseMilliseconds();
        ASSERT_GE(coarse, last);
        // One kernel tick is at most 10 ms; the fine reading came first.
        ASSERT_LE(coarse, fine + 1);
        ASSERT_GE(coarse + 20, fine);
        last = coarse;
    }
}

TEST(ZeProcessTest, ErrorTextIsTheSystemsSentence)
{
    EXPECT_EQ(ZeProcess::ErrorText(2), "No such file or directory");
}

TEST(ZeMessageBoxTest, TestProgramsRecordBoxesInsteadOfShowingThem)
{
    ZeTestMessageBoxes::Clear();
    ZeMessageBox::Show({"hello", "", ZeMessageBoxIcon::Warning, {}, -1});
    const auto boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "hello");
    EXPECT_EQ(boxes[0].icon, ZeMessageBoxIcon::Warning);
}
