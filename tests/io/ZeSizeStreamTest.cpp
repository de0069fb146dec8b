// Tests of the size stream: windows on a memory stream, clamping, forbidden seeks and ownership.
#include "io/ZeSizeStream.h"

#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Both message and code must match. A call that returns normally is recorded as a failure, and an
// exception of another type isn't caught here but ends the test.
void SizeStreamExpectFailure(const std::function<void()>& call, const std::string& message, int32_t code)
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
    }
}

// A 100-byte memory stream holding the bytes 0..99, positioned at 20.
class ZeSizeStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<uint8_t> bytes(100);
        // Each byte equals its own offset, so the values read tell which part of the inner stream
        // they came from.
        for (int i = 0; i < 100; ++i)
            bytes[i] = static_cast<uint8_t>(i);
        inner.Write(bytes.data(), 100);
        // Starting away from 0 makes window positions and inner positions differ, so mixing them
        // up can't go unnoticed.
        inner.Seek(20, ZeSeekOrigin::Begin);
    }

    ZeMemoryStream inner;
};

// Counts its destructions, to see who deletes it.
class CountedStream : public ZeMemoryStream
{
public:
    explicit CountedStream(int& deaths)
        : m_deaths(deaths)
    {
    }
    ~CountedStream() override { ++m_deaths; }

private:
    // A reference to the test's counter, which therefore has to be declared before the streams and
    // outlive them.
    int& m_deaths;
};
} // namespace

TEST_F(ZeSizeStreamTest, ReadsStopAtTheWindowsEnd)
{
    ZeSizeStream window;
    // The window opens at the inner stream's current position, so ten bytes from 20 cover the
    // values 20 to 29. The first flag allows seeking, the second hands over ownership.
    window.Attach(&inner, 10, false, false);
    uint8_t buffer[50] = {};
    EXPECT_EQ(window.Read(buffer, 50), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(buffer[i], 20 + i);
    EXPECT_TRUE(window.IsEndOfStream());
    EXPECT_EQ(window.GetPosition(), 10);
    // At its end the window returns 0 and leaves the inner stream at 30, though 70 more bytes
    // follow there.
    EXPECT_EQ(window.Read(buffer, 50), 0);
    EXPECT_EQ(inner.GetPosition(), 30);
    EXPECT_EQ(window.GetSize(), 10);
    EXPECT_EQ(window.GetSubStream(), &inner);
    EXPECT_TRUE(window.IsOpen());
}

TEST_F(ZeSizeStreamTest, PositionedSeeksAreClampedAndMoveTheInnerStream)
{
    struct Case
    {
        const char* name;
        int64_t offset;
        ZeSeekOrigin origin;
        int64_t position;
    };
    // Results are clamped to 0..10. Three before the end gives 10 - 3 = 7, with the inner stream
    // at 27. In the last case 10 plus the largest int64_t would overflow, and the result must
    // still be 10, not a negative sum clamped to 0.
    const Case cases[] = {
        {"three from the end", -3, ZeSeekOrigin::End, 7},
        {"past the end", 15, ZeSeekOrigin::Begin, 10},
        {"before the start", -4, ZeSeekOrigin::Begin, 0},
        {"relative", 2, ZeSeekOrigin::Current, 2},
        {"overflowing", std::numeric_limits<int64_t>::max(), ZeSeekOrigin::End, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The previous case moved the inner stream, and Attach takes the base from where that
        // stream stands, so it has to be put back first.
        inner.Seek(20, ZeSeekOrigin::Begin);
        ZeSizeStream window;
        window.Attach(&inner, 10, true, false);
        EXPECT_EQ(window.GetBase(), 20);
        window.Seek(c.offset, c.origin);
        EXPECT_EQ(window.GetPosition(), c.position);
        EXPECT_EQ(inner.GetPosition(), 20 + c.position);
    }
    ZeSizeStream window;
    window.Attach(&inner, 10, true, false);
    // A value outside the enumeration raises its own message with code 2, not 256.
    SizeStreamExpectFailure([&] { window.Seek(0, static_cast<ZeSeekOrigin>(7)); }, "Invalid seek origin.", 2);
}

TEST_F(ZeSizeStreamTest, UnpositionedWindowsOnlyStayWhereTheyAre)
{
    ZeSizeStream window;
    window.Attach(&inner, 10, false, false);
    // Without the seeking flag no base is kept: it reads 0 although the inner stream stands at 20.
    EXPECT_EQ(window.GetBase(), 0);
    uint8_t buffer[4];
    window.Read(buffer, 4);
    // The offset is compared with the position whatever the origin.
    window.Seek(4, ZeSeekOrigin::Begin);
    // In a seekable window this would clamp to 10, and the origin 9 below would raise. Here both
    // pass, since 4 is already the position.
    window.Seek(4, ZeSeekOrigin::End);
    window.Seek(4, static_cast<ZeSeekOrigin>(9));
    EXPECT_EQ(window.GetPosition(), 4);
    SizeStreamExpectFailure([&] { window.Seek(0, ZeSeekOrigin::Begin); },
                            "Seeking operation is forbidden for the size-stream.", 256);
    EXPECT_EQ(window.GetPosition(), 4);
}

TEST(ZeSizeStreamWriteTest, OverlongWritesWriteWhatFitsThenRaise)
{
    ZeMemoryStream inner;
    ZeSizeStream window;
    window.Attach(&inner, 10, false, false);
    const std::string twelve = "0123456789AB";
    // The first ten bytes are written before the exception is raised, so a caller that catches it
    // must not assume the inner stream is unchanged.
    SizeStreamExpectFailure([&] { window.Write(twelve.data(), 12); },
                            "The stream cannot be written, because its size is out of range.", 256);
    EXPECT_EQ(inner.GetSize(), 10);
    EXPECT_EQ(window.GetPosition(), 10);
    SizeStreamExpectFailure([&] { window.Write("x", 1); },
                            "The stream cannot be written, because its size is out of range.", 256);
    EXPECT_EQ(inner.GetSize(), 10);
    // An empty write fits even into a full window and must not raise.
    window.Write("", 0);
}

TEST(ZeSizeStreamWriteTest, ImpossibleWindowsAreRefused)
{
    ZeMemoryStream inner;
    inner.Write("abc", 3);
    ZeSizeStream window;
    const std::string message = "Invalid file contents. The size of a stream window is out of range.";
    SizeStreamExpectFailure([&] { window.Attach(&inner, -1, false, false); }, message, 256);
    // This size is valid by itself, but the window starts at 3, after "abc", and its end would
    // exceed the int64_t range.
    SizeStreamExpectFailure([&] { window.Attach(&inner, std::numeric_limits<int64_t>::max() - 1, true, false); },
                            message, 256);
    // A refused Attach leaves the window closed.
    EXPECT_FALSE(window.IsOpen());
}

TEST(ZeSizeStreamOwnershipTest, OnlyOwnedInnerStreamsAreDeleted)
{
    int deaths = 0;
    {
        ZeSizeStream window;
        window.Attach(new CountedStream(deaths), 0, false, true);
    }
    EXPECT_EQ(deaths, 1);

    // This stream lives on the stack, so a window that took ownership would delete memory that
    // never came from new.
    CountedStream kept(deaths);
    {
        ZeSizeStream window;
        window.Attach(&kept, 0, false, false);
        window.Release();
        EXPECT_FALSE(window.IsOpen());
        EXPECT_EQ(window.GetSubStream(), nullptr);
    }
    EXPECT_EQ(deaths, 1);

    // Attaching again releases the stream owned before.
    ZeSizeStream window;
    window.Attach(new CountedStream(deaths), 0, false, true);
    // The count rises to 2 through the replaced stream alone; "kept" is still alive at the check.
    window.Attach(&kept, 0, false, false);
    EXPECT_EQ(deaths, 2);
}

TEST(ZeSizeStreamOwnershipTest, FlushReachesTheInnerStream)
{
    // The plain base stream raises on Flush, so the exception shows that the window passed the
    // call on.
    ZeStream base;
    ZeSizeStream window;
    window.Attach(&base, 0, false, false);
    EXPECT_THROW(window.Flush(), ZeException);
}
