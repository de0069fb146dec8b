// Tests of the stream base: refusing defaults, padding, raw lines, text writing and forward seeks.
#include "core/streams/ZeStream.h"

#include "core/ZeException.h"
#include "tests/support/ZeTestStream.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
// A forward-only stream: the test byte stream plus a position.
class ForwardStream : public ZeTestByteStream
{
public:
    using ZeTestByteStream::ZeTestByteStream;
    // The default Seek needs both answers to turn an offset and origin into a target, and ZeStream
    // itself refuses both calls.
    int64_t GetPosition() override { return position; }
    int64_t GetSize() override { return static_cast<int64_t>(input.size()); }
};

// Passes only if the call throws a ZeException with this exact message and code and an empty
// context. A call that returns normally is recorded as a failure, and an exception of another type
// is not caught here.
void ExpectRefusal(const std::function<void()>& call, const std::string& message, int32_t code)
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
} // namespace

TEST(ZeStreamTest, BaseRefusesWhatItCannotDo)
{
    ZeStream stream;
    char byte = 0;
    struct Case
    {
        const char* message;
        std::function<void()> call;
    };
    // The lambdas hold stream and byte by reference and run only in the loop below, while both are
    // alive. The WriteText row expects the message of Write because text output ends in that call.
    const Case cases[] = {
        {"Service \"return substream\" is not implemented.", [&] { stream.GetSubStream(); }},
        {"Service \"write to stream\" is not implemented.", [&] { stream.Write(&byte, 1); }},
        {"Service \"read from stream\" is not implemented.", [&] { stream.Read(&byte, 1); }},
        {"Service \"get stream position\" is not implemented.", [&] { stream.GetPosition(); }},
        {"Service \"flush stream\" is not implemented.", [&] { stream.Flush(); }},
        {"Service \"end of stream test\" is not implemented.", [&] { stream.IsEndOfStream(); }},
        {"Service \"truncate stream\" is not implemented.", [&] { stream.Truncate(); }},
        {"Service \"stream size detection\" is not implemented.", [&] { stream.GetSize(); }},
        {"Service \"write to stream\" is not implemented.", [&] { stream.WriteText(ZeString::FromUTF8("é")); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        ExpectRefusal(c.call, c.message, 1);
    }
    // Unlike the calls above, IsOpen has a default answer instead of a refusal.
    EXPECT_TRUE(stream.IsOpen());
}

TEST(ZeStreamTest, PaddingIsWrittenInPiecesOfAtMost1024Bytes)
{
    ZeTestByteStream stream;
    // Zero and negative counts must not reach Write at all, not even as a call with size 0.
    stream.WritePadding(0);
    stream.WritePadding(-5);
    EXPECT_TRUE(stream.writeCalls.empty());
    stream.WritePadding(2500);
    // 2500 = 1024 + 1024 + 452: full pieces first, then the rest.
    EXPECT_EQ(stream.writeCalls, (std::vector<int64_t>{1024, 1024, 452}));
    EXPECT_EQ(stream.output, std::vector<uint8_t>(2500, 0));
}

TEST(ZeStreamTest, RawLinesSkipCarriageReturnsAndSplitLongLines)
{
    struct Step
    {
        std::string text;
        ZeLineResult result;
    };
    struct Case
    {
        const char* name;
        std::string input;
        int64_t capacity;
        std::vector<Step> steps;
    };
    // The capacity includes the closing zero, so a buffer of 4 takes three characters per call.
    // The last line counts as Complete even without a line feed, as "cd" shows; Ended comes only
    // when the input runs out before anything is stored.
    const Case cases[] = {
        {"CR LF lines",
         "ab\r\ncd",
         256,
         {{"ab", ZeLineResult::Complete}, {"cd", ZeLineResult::Complete}, {"", ZeLineResult::Ended}}},
        {"a lone carriage return stores nothing", "\r", 256, {{"", ZeLineResult::Ended}}},
        {"a full buffer continues the line",
         "abcdef\n",
         4,
         // The line feed after a full buffer is read by the next call, which completes an empty rest.
         {{"abc", ZeLineResult::Continues}, {"def", ZeLineResult::Continues}, {"", ZeLineResult::Complete}}},
        {"a zero byte ends a line", std::string("x\0y", 3), 16, {{"x", ZeLineResult::Complete}}},
        {"an empty line", "\nz", 16, {{"", ZeLineResult::Complete}, {"z", ZeLineResult::Complete}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestByteStream stream(std::vector<uint8_t>(c.input.begin(), c.input.end()));
        // The steps of a case share one stream, so each call goes on where the one before stopped.
        for (const Step& step : c.steps)
        {
            // A fresh buffer filled with '#' for each call: a zero found in it was written by this
            // call, not left over from an earlier one.
            std::vector<char> buffer(static_cast<size_t>(c.capacity), '#');
            EXPECT_EQ(stream.ReadLineRaw(buffer.data(), c.capacity), step.result);
            EXPECT_EQ(std::string(buffer.data()), step.text);
        }
    }
    // With a capacity of 1 there is room for the closing zero alone, so no character is stored and
    // the line is reported as continuing.
    ZeTestByteStream stream(std::vector<uint8_t>{'a'});
    char one = '#';
    EXPECT_EQ(stream.ReadLineRaw(&one, 1), ZeLineResult::Continues);
    EXPECT_EQ(one, 0);
}

TEST(ZeStreamTest, TextsAreWrittenAsLiteralBytesOrUtf8)
{
    ZeTestByteStream stream;
    // A text made from a byte literal goes out byte for byte: 0xE9 stays a single byte, while the
    // same letter from UTF-16 below becomes the two UTF-8 bytes C3 A9.
    stream.WriteText("caf\xE9");
    EXPECT_EQ(stream.output, (std::vector<uint8_t>{'c', 'a', 'f', 0xE9}));

    stream.output.clear();
    stream.WriteText(ZeString::FromUTF16(u"caf\u00E9"));
    EXPECT_EQ(stream.output, (std::vector<uint8_t>{'c', 'a', 'f', 0xC3, 0xA9}));

    stream.output.clear();
    // The calls are recorded apart from the bytes, so they need their own clearing before they can
    // be counted.
    stream.writeCalls.clear();
    stream.WriteText(ZeString());
    // An empty text still makes one Write call with size 0, where empty padding makes none.
    EXPECT_EQ(stream.writeCalls, std::vector<int64_t>{0});

    stream.output.clear();
    // The flag picks the line end: true writes a line feed alone, false a carriage return and a
    // line feed.
    stream.WriteLine(ZeString(), true);
    EXPECT_EQ(stream.output, std::vector<uint8_t>{0x0A});
    stream.output.clear();
    stream.WriteLine(ZeString(), false);
    EXPECT_EQ(stream.output, (std::vector<uint8_t>{0x0D, 0x0A}));
}

TEST(ZeStreamTest, DefaultSeekMovesForwardByReading)
{
    ForwardStream stream(std::vector<uint8_t>(100, 7));
    // Starting at 4 shows that Begin counts from the start of the stream: the target is 10,
    // reached by reading 6 bytes, not 14.
    stream.position = 4;
    stream.Seek(10, ZeSeekOrigin::Begin);
    EXPECT_EQ(stream.position, 10);
    stream.Seek(5, ZeSeekOrigin::Current);
    EXPECT_EQ(stream.position, 15);
    // End adds the offset to the size, 100 - 10 = 90, which is still ahead of position 15 and so
    // can be reached by reading.
    stream.Seek(-10, ZeSeekOrigin::End);
    EXPECT_EQ(stream.position, 90);
    stream.Seek(500, ZeSeekOrigin::Current); // stops at the end
    EXPECT_EQ(stream.position, 100);

    // Target 2 lies behind position 100, and a stream that moves by reading cannot go back.
    ExpectRefusal([&] { stream.Seek(2, ZeSeekOrigin::Begin); },
                  "Service \"backward seek in a stream\" is not implemented.", 1);
    // The value 3 names no origin; it gets its own message and code 2 rather than the "not
    // implemented" code 1.
    ExpectRefusal([&] { stream.Seek(0, static_cast<ZeSeekOrigin>(3)); }, "Invalid seek origin.", 2);
    // Neither refused seek may have moved the stream.
    EXPECT_EQ(stream.position, 100);
}

TEST(ZeStreamTest, ShortReadsBecomeTheReadErrorOnlyWhereBytesAreNeeded)
{
    ZeTestByteStream stream(std::vector<uint8_t>{1, 2, 3});
    uint8_t buffer[8];
    // Read may return fewer bytes than asked for: 3 of 8 here, without an error.
    EXPECT_EQ(stream.Read(buffer, 8), 3);
    stream.position = 0;
    // Asking for exactly what is left succeeds and puts the stream at its end, so the next request
    // fails even for a single byte.
    stream.ReadExactly(buffer, 3);
    ExpectRefusal([&] { stream.ReadExactly(buffer, 1); }, "Could not read the required data from stream.", 256);
}
