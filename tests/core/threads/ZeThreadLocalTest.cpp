// Tests of the thread-local pointer slot.
#include "core/threads/ZeThreadLocal.h"

#include "core/ZeException.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

TEST(ZeThreadLocalTest, EachThreadSeesItsOwnPointer)
{
    ZeThreadLocal slot;
    int mine = 0;
    int theirs = 0;
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_TRUE(slot.Set(&mine));
    std::thread other(
        [&]
        {
            // The main thread stored its pointer before this thread started, so null here shows
            // that the value does not carry over.
            EXPECT_EQ(slot.Get(), nullptr);
            EXPECT_TRUE(slot.Set(&theirs));
            EXPECT_EQ(slot.Get(), &theirs);
        });
    other.join();
    // Checked after the join, when the other thread's Set has certainly run.
    EXPECT_EQ(slot.Get(), &mine);
}

TEST(ZeThreadLocalTest, RunningOutOfSlotsThrows)
{
    // Owning the slots here keeps them all in use; if each were destroyed within its iteration,
    // the supply would not run out.
    std::vector<std::unique_ptr<ZeThreadLocal>> slots;
    bool thrown = false;
    // The system's slots are limited (1024 on Linux); one beyond them must fail cleanly.
    for (int i = 0; i < 100000 && !thrown; ++i)
    {
        try
        {
            slots.push_back(std::make_unique<ZeThreadLocal>());
        }
        catch (const ZeException& e)
        {
            thrown = true;
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not create thread local storage.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
    // Tells a loop ended by the exception from one that reached its bound of 100000.
    EXPECT_TRUE(thrown);
    // Destroying the slots must come first, or the next constructor could throw outside the try
    // block.
    slots.clear();
    ZeThreadLocal again;
    EXPECT_EQ(again.Get(), nullptr);
}
