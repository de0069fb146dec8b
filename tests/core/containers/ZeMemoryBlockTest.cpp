// Tests of ZeMemoryBlock.
#include "core/containers/ZeMemoryBlock.h"

#include "core/ZeException.h"
#include "core/containers/ZeNodePool.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace
{
// Checks a byte block that either owns its memory or borrows it from outside: string scans within
// its bounds, copying and moving, resizing, ordering, and the pool behind heap-allocated blocks.
// MakeBlock builds owned blocks from literal bytes, and ExpectThrows checks the exact error of a
// failing string scan. The borrowing tests attach local arrays, then follow the pointer and the
// borrowed flag through copies, moves and clearing. The pool test depends on its order of calls,
// since it recognises a node by its address.
ZeMemoryBlock MakeBlock(const char* bytes, int64_t size)
{
    ZeMemoryBlock block;
    block.Resize(size);
    std::memcpy(block.GetData(), bytes, static_cast<size_t>(size));
    return block;
}

// Passes only if the scan throws a ZeException with this exact text, code 0 and an empty context;
// returning normally is recorded as a failure.
void ExpectThrows(const ZeMemoryBlock& block, int64_t offset, const char* message)
{
    try
    {
        block.GetStringLength(offset);
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}
} // namespace

TEST(ZeMemoryBlockTest, GetStringLengthFindsTheTerminatorInsideTheBlockOnly)
{
    // Three bytes are copied: a, b and the written zero. Offset 2 is the zero itself, giving
    // length 0, and offset 3 is already past the end.
    const ZeMemoryBlock terminated = MakeBlock("ab\0", 3);
    EXPECT_EQ(terminated.GetStringLength(0), 2);
    EXPECT_EQ(terminated.GetStringLength(1), 1);
    EXPECT_EQ(terminated.GetStringLength(2), 0);
    ExpectThrows(terminated, 3, "Invalid buffer GetStringLength call.");
    ExpectThrows(terminated, -1, "Invalid buffer GetStringLength call.");

    // No zero lies within the two bytes, so the scan has to stop at the block's size and report
    // that, although the literal has a zero right behind them.
    const ZeMemoryBlock open = MakeBlock("ab", 2);
    ExpectThrows(open, 0, "Not a terminated string for GetStringLength.");
    // With size 0 even offset 0 is out of range, so the range error comes and not the one about
    // the terminator.
    ExpectThrows(ZeMemoryBlock(), 0, "Invalid buffer GetStringLength call.");
}

TEST(ZeMemoryBlockTest, CopyOfABorrowedBlockOwnsItsBytes)
{
    char outside[4] = {'w', 'x', 'y', 'z'};
    ZeMemoryBlock borrowed;
    borrowed.Attach(outside, 4);
    EXPECT_TRUE(borrowed.IsBorrowed());
    {
        ZeMemoryBlock copy(borrowed);
        EXPECT_FALSE(copy.IsBorrowed());
        EXPECT_NE(copy.GetData(), borrowed.GetData());
        EXPECT_EQ(copy.Compare(borrowed), 0);
        // Writes through one copy; the second, made afterwards from the borrowed block, must still
        // read w.
        copy.GetData()[0] = 'q';
        ZeMemoryBlock assigned;
        assigned = borrowed;
        EXPECT_FALSE(assigned.IsBorrowed());
        EXPECT_EQ(assigned.GetData()[0], 'w');
    }
    // Destroying the copies freed only their bytes; the borrowed memory is untouched.
    EXPECT_EQ(outside[0], 'w');
    // Clearing lets go of the array without freeing it, which must not happen to stack memory.
    EXPECT_EQ(borrowed.Clear(), 0);
    EXPECT_EQ(borrowed.GetData(), nullptr);
    EXPECT_EQ(borrowed.GetSize(), 0);
    EXPECT_FALSE(borrowed.IsBorrowed());
}

TEST(ZeMemoryBlockTest, MoveTakesOverAndEmptiesTheSource)
{
    char outside[2] = {'a', 'b'};
    ZeMemoryBlock source;
    source.Attach(outside, 2);
    ZeMemoryBlock moved(std::move(source));
    // The same address shows that the move passed on the pointer and copied no bytes.
    EXPECT_EQ(moved.GetData(), reinterpret_cast<uint8_t*>(outside));
    EXPECT_TRUE(moved.IsBorrowed());
    EXPECT_EQ(source.GetData(), nullptr);
    EXPECT_EQ(source.GetSize(), 0);
    EXPECT_FALSE(source.IsBorrowed());

    // This target owns three bytes of its own when it takes over the borrowed pair, so both size
    // and ownership flag must change.
    ZeMemoryBlock target = MakeBlock("xyz", 3);
    target = std::move(moved);
    EXPECT_EQ(target.GetSize(), 2);
    EXPECT_TRUE(target.IsBorrowed());
    // Moving a block onto itself must not empty it, as emptying the source would.
    target = std::move(target);
    EXPECT_EQ(target.GetSize(), 2);
}

TEST(ZeMemoryBlockTest, ResizeKeepsTheContentsUpToTheSmallerSize)
{
    ZeMemoryBlock block = MakeBlock("hello", 5);
    block.Resize(1000);
    EXPECT_EQ(block.GetSize(), 1000);
    EXPECT_EQ(std::memcmp(block.GetData(), "hello", 5), 0);
    block.Resize(2);
    // Compare looks at the size first, so 0 confirms both the new size and the two bytes kept.
    EXPECT_EQ(block.Compare(MakeBlock("he", 2)), 0);
}

TEST(ZeMemoryBlockTest, CompareOrdersBySizeThenBytes)
{
    struct Case
    {
        const char* name;
        ZeMemoryBlock left;
        ZeMemoryBlock right;
        int sign;
    };
    // Size outranks content: zz sorts before aaa. The last case compares 255 with 1; as signed
    // chars the first would be -1 and the order would flip.
    const Case cases[] = {
        {"shorter first whatever the bytes", MakeBlock("zz", 2), MakeBlock("aaa", 3), -1},
        {"longer last", MakeBlock("aaa", 3), MakeBlock("zz", 2), 1},
        {"both empty", ZeMemoryBlock(), ZeMemoryBlock(), 0},
        {"equal bytes", MakeBlock("abc", 3), MakeBlock("abc", 3), 0},
        {"bytes decide", MakeBlock("abc", 3), MakeBlock("abd", 3), -1},
        {"bytes unsigned", MakeBlock("\xff", 1), MakeBlock("\x01", 1), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int result = c.left.Compare(c.right);
        // Reduces the result to -1, 0 or 1, so only its sign matters.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST(ZeMemoryBlockTest, HeapBlocksLiveInTheShared24BytePool)
{
    auto first = std::make_unique<ZeMemoryBlock>();
    // Kept only as an address to compare with; the block is destroyed on the next line.
    void* node = first.get();
    first.reset();
    // The node went back to the pool's free list, which hands it out first.
    void* again = ZeGetBlockPool24().Allocate();
    EXPECT_EQ(again, node);
    // Given back so that the next heap block gets this very node again.
    ZeGetBlockPool24().Free(again);

    auto second = std::make_unique<ZeMemoryBlock>(MakeBlock("ab", 2));
    EXPECT_EQ(static_cast<void*>(second.get()), node);
    EXPECT_EQ(second->GetSize(), 2);
}
