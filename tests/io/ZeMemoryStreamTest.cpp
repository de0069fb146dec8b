// Tests of the memory stream: growth, borrowed blocks, reading, lines, seeking and detaching.
#include "io/ZeMemoryStream.h"

#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
void MemoryStreamExpectFailure(const std::function<void()>& call, const std::string& message, int32_t code)
{
    try
    {
        call();
        ADD_FAILURE() << "expected " << message;
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}

void MemoryStreamWriteText(ZeMemoryStream& stream, const std::string& text)
{
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
}

std::string MemoryStreamContent(const ZeMemoryStream& stream)
{
    ZeMemoryStream copy(stream);
    return std::string(reinterpret_cast<const char*>(copy.GetData()), static_cast<size_t>(copy.GetSize()));
}
} // namespace

TEST(ZeMemoryStreamTest, GrowthIsExactFirstThenPowersOfTwo)
{
    ZeMemoryStream stream;
    EXPECT_EQ(stream.GetCapacity(), 0);
    MemoryStreamWriteText(stream, "abc");
    EXPECT_EQ(stream.GetCapacity(), 3);
    MemoryStreamWriteText(stream, "de");
    EXPECT_EQ(stream.GetCapacity(), 8);
    EXPECT_EQ(stream.GetSize(), 5);
    EXPECT_EQ(stream.GetPosition(), 5);
    EXPECT_EQ(MemoryStreamContent(stream), "abcde");
    MemoryStreamWriteText(stream, "fgh");
    EXPECT_EQ(stream.GetCapacity(), 8);
    MemoryStreamWriteText(stream, "i");
    EXPECT_EQ(stream.GetCapacity(), 16);
}

TEST(ZeMemoryStreamTest, GrownCapacityTable)
{
    struct Case
    {
        const char* name;
        int64_t capacity;
        int64_t needed;
        int64_t expected;
    };
    const Case cases[] = {
        {"no block takes the need exactly", 0, 1000, 1000},
        {"next power of two", 3, 5, 8},
        {"a power of two stays", 4, 16, 16},
        {"two or less taken as it is", 1, 2, 2},
        {"capacity above the power of two wins", 100, 101, 128},
        {"large", 1000, (int64_t{1} << 40) + 1, int64_t{1} << 41},
        {"the largest size", 1, int64_t{1} << 62, int64_t{1} << 62},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeMemoryStream::GrownCapacity(c.capacity, c.needed), c.expected);
    }
}

TEST(ZeMemoryStreamTest, ImpossibleSizesAreRefusedAndChangeNothing)
{
    ZeMemoryStream stream;
    MemoryStreamWriteText(stream, "abc");
    const std::string message = "The memory stream cannot grow to the requested size.";
    MemoryStreamExpectFailure([&] { stream.SetSize((int64_t{1} << 62) + 1); }, message, 0);
    MemoryStreamExpectFailure([&] { stream.SetCapacity(std::numeric_limits<int64_t>::max()); }, message, 0);
    MemoryStreamExpectFailure([&] { stream.SetSize(-1); }, message, 0);
    MemoryStreamExpectFailure([&] { ZeMemoryStream::GrownCapacity(4, std::numeric_limits<int64_t>::max()); }, message,
                              0);
    // position + count would overflow a 64-bit size.
    char byte = 'x';
    MemoryStreamExpectFailure([&] { stream.Write(&byte, std::numeric_limits<int64_t>::max() - 1); }, message, 0);
    MemoryStreamExpectFailure([&] { stream.AttachBuffer(&byte, -5); }, message, 0);
    EXPECT_EQ(MemoryStreamContent(stream), "abc");
    EXPECT_EQ(stream.GetPosition(), 3);
}

TEST(ZeMemoryStreamTest, NegativeCountsRaiseCodeZero)
{
    ZeMemoryStream stream;
    MemoryStreamWriteText(stream, "abc");
    char buffer[4] = {'q', 'q', 'q', 'q'};
    MemoryStreamExpectFailure([&] { stream.Write(buffer, -1); }, "Trying to write a block of negative size.", 0);
    MemoryStreamExpectFailure([&] { stream.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
    MemoryStreamExpectFailure([&] { stream.ReadLineRaw(buffer, -1); }, "Trying to read a string of negative size.", 0);
    MemoryStreamExpectFailure([&] { stream.Seek(0, static_cast<ZeSeekOrigin>(3)); }, "Invalid seek origin.", 2);
    EXPECT_EQ(stream.GetPosition(), 3);
    EXPECT_EQ(stream.GetSize(), 3);
    // A capacity of 0 leaves the buffer and the position untouched and reports no continuing line.
    stream.Seek(0, ZeSeekOrigin::Begin);
    EXPECT_EQ(stream.ReadLineRaw(buffer, 0), ZeLineResult::Complete);
    EXPECT_EQ(buffer[0], 'q');
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST(ZeMemoryStreamTest, OverwritingInsideAndBeyondTheSize)
{
    ZeMemoryStream stream;
    MemoryStreamWriteText(stream, "abcde");
    stream.Seek(0, ZeSeekOrigin::Begin);
    MemoryStreamWriteText(stream, "XY");
    EXPECT_EQ(stream.GetSize(), 5);
    EXPECT_EQ(stream.GetPosition(), 2);
    EXPECT_EQ(MemoryStreamContent(stream), "XYcde");
    stream.Seek(0, ZeSeekOrigin::Begin);
    MemoryStreamWriteText(stream, "0123456789");
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(MemoryStreamContent(stream), "0123456789");
}

TEST(ZeMemoryStreamTest, SeekIsClampedToTheContent)
{
    struct Case
    {
        const char* name;
        int64_t start;
        int64_t offset;
        ZeSeekOrigin origin;
        int64_t expected;
    };
    const Case cases[] = {
        {"before the start", 2, -3, ZeSeekOrigin::Begin, 0},
        {"beyond the end", 2, 7, ZeSeekOrigin::End, 5},
        {"from the end backwards", 0, -2, ZeSeekOrigin::End, 3},
        {"relative", 2, 2, ZeSeekOrigin::Current, 4},
        {"relative before the start", 2, -9, ZeSeekOrigin::Current, 0},
        {"overflowing forwards", 3, std::numeric_limits<int64_t>::max(), ZeSeekOrigin::End, 5},
        {"overflowing backwards", 3, std::numeric_limits<int64_t>::min(), ZeSeekOrigin::Current, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream stream;
        MemoryStreamWriteText(stream, "abcde");
        stream.Seek(c.start, ZeSeekOrigin::Begin);
        stream.Seek(c.offset, c.origin);
        EXPECT_EQ(stream.GetPosition(), c.expected);
        EXPECT_EQ(stream.GetSize(), 5);
    }
}

TEST(ZeMemoryStreamTest, ReadsStopAtTheSize)
{
    ZeMemoryStream stream;
    MemoryStreamWriteText(stream, "abcde");
    stream.Seek(3, ZeSeekOrigin::Begin);
    char buffer[10] = {};
    EXPECT_FALSE(stream.IsEndOfStream());
    EXPECT_EQ(stream.Read(buffer, 10), 2);
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_TRUE(stream.IsEndOfStream());
    EXPECT_EQ(stream.Read(buffer, 10), 0);
    EXPECT_EQ(stream.Read(buffer, 0), 0);
}

TEST(ZeMemoryStreamTest, LinesEndAtLineFeedsOnly)
{
    ZeMemoryStream stream;
    MemoryStreamWriteText(stream, "ab\r\nc");
    stream.Seek(0, ZeSeekOrigin::Begin);
    char buffer[16];
    EXPECT_EQ(stream.ReadLineRaw(buffer, sizeof buffer), ZeLineResult::Complete);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(stream.ReadLineRaw(buffer, sizeof buffer), ZeLineResult::Complete);
    EXPECT_STREQ(buffer, "c");
    EXPECT_EQ(stream.GetPosition(), 5);
    EXPECT_EQ(stream.ReadLineRaw(buffer, sizeof buffer), ZeLineResult::Ended);
    EXPECT_STREQ(buffer, "");
}

TEST(ZeMemoryStreamTest, ZeroBytesStayInsideTheLine)
{
    ZeMemoryStream stream;
    const char data[] = {'a', 0, 'b', '\n'};
    stream.Write(data, 4);
    stream.Seek(0, ZeSeekOrigin::Begin);
    char buffer[8];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(stream.ReadLineRaw(buffer, sizeof buffer), ZeLineResult::Complete);
    EXPECT_EQ(std::string(buffer, 4), std::string("a\0b\0", 4));
    EXPECT_TRUE(stream.IsEndOfStream());
}

TEST(ZeMemoryStreamTest, FullBufferContinuesTheLine)
{
    ZeMemoryStream stream;
    MemoryStreamWriteText(stream, "abcde\nf");
    stream.Seek(0, ZeSeekOrigin::Begin);
    char buffer[3];
    EXPECT_EQ(stream.ReadLineRaw(buffer, 3), ZeLineResult::Continues);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(stream.GetPosition(), 2);
    EXPECT_EQ(stream.ReadLineRaw(buffer, 1), ZeLineResult::Continues);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(stream.GetPosition(), 2);
    EXPECT_EQ(stream.ReadLineRaw(buffer, 3), ZeLineResult::Continues);
    EXPECT_STREQ(buffer, "cd");
    EXPECT_EQ(stream.ReadLineRaw(buffer, 3), ZeLineResult::Complete);
    EXPECT_STREQ(buffer, "e");
    EXPECT_EQ(stream.ReadLineRaw(buffer, 3), ZeLineResult::Complete);
    EXPECT_STREQ(buffer, "f");
    EXPECT_EQ(stream.ReadLineRaw(buffer, 3), ZeLineResult::Ended);
}

TEST(ZeMemoryStreamTest, DetachBlockShrinksToTheSize)
{
    ZeMemoryStream stream;
    MemoryStreamWriteText(stream, "abc");
    MemoryStreamWriteText(stream, "de");
    ASSERT_EQ(stream.GetCapacity(), 8);
    ZeMemoryBlock block;
    stream.DetachBlock(block);
    EXPECT_EQ(block.GetSize(), 5);
    EXPECT_FALSE(block.IsBorrowed());
    EXPECT_EQ(std::memcmp(block.GetData(), "abcde", 5), 0);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetCapacity(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.GetData(), nullptr);
}

TEST(ZeMemoryStreamTest, DetachingABorrowedBlockKeepsItBorrowed)
{
    char memory[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    ZeMemoryStream stream;
    stream.AttachBuffer(memory, 6);
    stream.SetSize(4);
    auto block = stream.DetachToNewBlock();
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->IsBorrowed());
    EXPECT_EQ(block->GetData(), reinterpret_cast<uint8_t*>(memory));
    EXPECT_EQ(block->GetSize(), 4);
    EXPECT_EQ(stream.GetCapacity(), 0);
}

TEST(ZeMemoryStreamTest, BorrowedMemoryIsNeverWrittenBeyondItsLength)
{
    uint8_t memory[5] = {1, 2, 3, 4, 0xEE};
    ZeMemoryStream stream;
    stream.AttachBuffer(memory, 4);
    EXPECT_TRUE(stream.IsBorrowed());
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(stream.GetCapacity(), 4);
    EXPECT_EQ(stream.GetPosition(), 0);
    const uint8_t fresh[6] = {10, 11, 12, 13, 14, 15};
    stream.Write(fresh, 6);
    EXPECT_FALSE(stream.IsBorrowed());
    EXPECT_EQ(stream.GetCapacity(), 8);
    EXPECT_EQ(stream.GetSize(), 6);
    EXPECT_EQ(std::memcmp(stream.GetData(), fresh, 6), 0);
    const uint8_t untouched[5] = {1, 2, 3, 4, 0xEE};
    EXPECT_EQ(std::memcmp(memory, untouched, 5), 0);
}

TEST(ZeMemoryStreamTest, GrowingABorrowedBlockKeepsItsBytes)
{
    uint8_t memory[3] = {'a', 'b', 'c'};
    ZeMemoryStream stream;
    stream.AttachBuffer(memory, 3);
    stream.Seek(0, ZeSeekOrigin::End);
    MemoryStreamWriteText(stream, "d");
    EXPECT_EQ(MemoryStreamContent(stream), "abcd");
    EXPECT_EQ(stream.GetCapacity(), 4);
}

TEST(ZeMemoryStreamTest, AttachDataAndClear)
{
    ZeMemoryBlock block;
    block.Resize(3);
    std::memcpy(block.GetData(), "xyz", 3);
    ZeMemoryStream stream;
    MemoryStreamWriteText(stream, "old content");
    stream.AttachData(block);
    EXPECT_EQ(MemoryStreamContent(stream), "xyz");
    EXPECT_TRUE(stream.IsBorrowed());
    stream.Clear();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetCapacity(), 0);
    EXPECT_FALSE(stream.IsBorrowed());
    // The block still holds its bytes.
    EXPECT_EQ(std::memcmp(block.GetData(), "xyz", 3), 0);
}

TEST(ZeMemoryStreamTest, CopyAndMove)
{
    ZeMemoryStream stream;
    MemoryStreamWriteText(stream, "abcde");
    stream.Seek(2, ZeSeekOrigin::Begin);

    ZeMemoryStream copy;
    copy = stream;
    EXPECT_EQ(copy.GetSize(), 5);
    EXPECT_EQ(copy.GetPosition(), 2);
    EXPECT_EQ(copy.GetCapacity(), stream.GetCapacity());
    EXPECT_NE(copy.GetData(), stream.GetData());
    EXPECT_TRUE(copy.Equals(stream));

    copy = copy;
    EXPECT_EQ(MemoryStreamContent(copy), "abcde");

    char memory[2] = {'q', 'r'};
    ZeMemoryStream borrowed;
    borrowed.AttachBuffer(memory, 2);
    ZeMemoryStream owned(borrowed);
    EXPECT_FALSE(owned.IsBorrowed());

    ZeMemoryStream moved;
    moved = std::move(borrowed);
    EXPECT_TRUE(moved.IsBorrowed());
    EXPECT_EQ(moved.GetData(), reinterpret_cast<uint8_t*>(memory));
    EXPECT_EQ(borrowed.GetSize(), 0);
    EXPECT_EQ(borrowed.GetData(), nullptr);
}

TEST(ZeMemoryStreamTest, SetCapacitySetSizeAndCompact)
{
    ZeMemoryStream stream;
    stream.SetCapacity(4096);
    EXPECT_EQ(stream.GetCapacity(), 4096);
    std::vector<char> ten(10, 'a');
    stream.Write(ten.data(), 10);
    EXPECT_EQ(stream.GetSize(), 10);

    stream.SetCapacity(4);
    EXPECT_EQ(stream.GetCapacity(), 4096);
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(stream.GetPosition(), 4);

    stream.SetSize(100);
    EXPECT_EQ(stream.GetSize(), 100);
    EXPECT_EQ(stream.GetPosition(), 4);
    stream.SetSize(2);
    EXPECT_EQ(stream.GetPosition(), 2);

    stream.Compact();
    EXPECT_EQ(stream.GetCapacity(), 2);
    EXPECT_EQ(MemoryStreamContent(stream), "aa");
    stream.SetSize(0);
    stream.Compact();
    EXPECT_EQ(stream.GetData(), nullptr);
    EXPECT_EQ(stream.GetCapacity(), 0);
}

TEST(ZeMemoryStreamTest, EqualsComparesSizeAndBytes)
{
    ZeMemoryStream a, b, c, empty1, empty2;
    MemoryStreamWriteText(a, "abc");
    MemoryStreamWriteText(b, "abc");
    b.SetCapacity(64);
    MemoryStreamWriteText(c, "abd");
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(c));
    EXPECT_TRUE(empty1.Equals(empty2));
    EXPECT_FALSE(a.Equals(empty1));
}

TEST(ZeMemoryStreamTest, CopyToBlockLeavesTheStream)
{
    ZeMemoryStream stream;
    MemoryStreamWriteText(stream, "abc");
    MemoryStreamWriteText(stream, "de");
    ZeMemoryBlock block;
    stream.CopyToBlock(block);
    EXPECT_EQ(block.GetSize(), 5);
    EXPECT_FALSE(block.IsBorrowed());
    EXPECT_NE(block.GetData(), stream.GetData());
    EXPECT_EQ(std::memcmp(block.GetData(), "abcde", 5), 0);
    EXPECT_EQ(stream.GetCapacity(), 8);
    EXPECT_EQ(stream.GetPosition(), 5);
}

TEST(ZeMemoryStreamTest, FillRandomUsesTheSharedGenerator)
{
    ZeMemoryStream stream;
    stream.SetSize(4);
    ZeGlobalRandom::SetState(12345);
    stream.FillRandom();
    uint64_t state = 12345;
    for (int i = 0; i < 4; ++i)
    {
        state = ZeGlobalRandom::Advance(state);
        EXPECT_EQ(stream.GetData()[i], static_cast<uint8_t>(state >> 16));
    }
    EXPECT_EQ(ZeGlobalRandom::GetState(), state);
}

TEST(ZeMemoryStreamTest, ServicesOfTheBase)
{
    ZeMemoryStream stream;
    stream.SetCapacity(4096);
    MemoryStreamWriteText(stream, std::string(10, 'x'));
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.GetCapacity(), 4096);
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_NO_THROW(stream.Flush());
    MemoryStreamExpectFailure([&] { stream.GetSubStream(); }, "Service \"return substream\" is not implemented.", 1);
    MemoryStreamExpectFailure([&] { stream.Truncate(); }, "Service \"truncate stream\" is not implemented.", 1);
    stream.WritePadding(3);
    EXPECT_EQ(stream.GetSize(), 13);
    stream.WriteLine("hi", true);
    EXPECT_EQ(MemoryStreamContent(stream).substr(13), "hi\n");
}
