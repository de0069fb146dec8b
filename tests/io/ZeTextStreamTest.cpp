// Tests of ZeTextStream and ZeStream::ReadAllTextUTF8: lines through codecs, buffering, headers and codec errors.
#include "io/ZeTextStream.h"

#include "core/text/codecs/ZeTextCodec.h"
#include "tests/io/ZeCompressTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// A literal passed here is measured up to its first zero byte, so the cases with zero bytes inside
// hand over a std::string built with an explicit length.
std::vector<uint8_t> TextStreamBytes(std::string_view s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::string Utf8(const ZeString& s)
{
    return s.ToUTF8();
}

// Collects lines until ReadLine returns false. An empty line comes back as an empty string and
// does not stop the loop.
std::vector<std::string> ReadLines(ZeTextStream& text)
{
    std::vector<std::string> lines;
    ZeString line;
    while (text.ReadLine(line))
        lines.push_back(Utf8(line));
    return lines;
}
} // namespace

// Each line is given one line feed, whatever ended it in the input. A missing final one is added
// ("a\r\nb" gives "a\nb\n"), an existing one is not doubled ("x\n" stays "x\n"), and empty input
// stays empty.
TEST(ZeTextStreamTest, ReadAllTextUTF8EndsEveryLineWithALineFeed)
{
    struct Case
    {
        const char* name;
        // A std::string, because the zero byte case needs its length of 3 kept; a plain pointer
        // would end at "a".
        std::string bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"carriage return and no final line feed", "a\r\nb", "a\nb\n"},
        {"empty", "", ""},
        {"final line feed", "x\n", "x\n"},
        {"empty lines", "\n\n", "\n\n"},
        {"control characters dropped, tab kept",
         "a\x01\x1F"
         "b\tc",
         "ab\tc\n"},
        {"zero byte ends a line", std::string("a\0b", 3), "a\nb\n"},
        {"byte order mark dropped, multi-byte decoded", "\xEF\xBB\xBFg\xC3\xA9n\xC3\xA9ral", "g\xC3\xA9n\xC3\xA9ral\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSeekableTestStream stream(TextStreamBytes(c.bytes), 5);
        EXPECT_EQ(Utf8(stream.ReadAllTextUTF8(false)), c.expected);
    }
}

TEST(ZeTextStreamTest, ReadAllTextUTF8RewindsOnlyWhenAsked)
{
    ZeSeekableTestStream stream(TextStreamBytes("ab\ncd"));
    // Position 3 is the 'c' behind "ab\n", so reading without a rewind gives the second line
    // alone.
    stream.position = 3;
    EXPECT_EQ(Utf8(stream.ReadAllTextUTF8(false)), "cd\n");
    // The first call has moved the position, so it is set again. This time the flag makes the read
    // start at byte 0 and both lines come back.
    stream.position = 3;
    EXPECT_EQ(Utf8(stream.ReadAllTextUTF8(true)), "ab\ncd\n");
}

TEST(ZeTextStreamTest, ReadsLinesThroughAnyBufferSize)
{
    const std::string text = "first line\r\nzweite Zeile \xC3\xA4\xC3\xB6\xC3\xBC\n\nlast \xE2\x82\xAC";
    const std::vector<std::string> expected = {"first line", "zweite Zeile \xC3\xA4\xC3\xB6\xC3\xBC", "",
                                               "last \xE2\x82\xAC"};
    // Sizes 1 and 2 are smaller than the three-byte euro sign, so a character can be split between
    // two fills and must still decode whole. 1024 takes in the whole text at once.
    for (int32_t bufferSize : {1, 2, 3, 7, 1024})
    {
        SCOPED_TRACE(bufferSize);
        ZeSeekableTestStream stream(TextStreamBytes(text), 4);
        ZeTextStream reader;
        reader.OpenRead(stream, "utf-8", bufferSize);
        EXPECT_EQ(reader.GetStream(), &stream);
        EXPECT_EQ(ReadLines(reader), expected);
        ZeString line = "unchanged";
        // Asking again after the end keeps returning false and does not start over.
        EXPECT_FALSE(reader.ReadLine(line));
        reader.Detach();
        EXPECT_EQ(reader.GetStream(), nullptr);
        EXPECT_EQ(reader.GetCodec(), nullptr);
    }
}

// Written text is held in the writer, and Close is what hands it to the stream. Detaching or
// destroying the writer first drops the text.
TEST(ZeTextStreamTest, WriterKeepsBytesUntilClose)
{
    ZeSeekableTestStream stream;
    ZeTextStream writer;
    writer.OpenWrite(stream, "utf-8");
    writer.WriteLine("abc");
    EXPECT_TRUE(stream.bytes.empty());
    writer.Close();
    EXPECT_EQ(stream.bytes, TextStreamBytes("abc\n"));
    EXPECT_EQ(writer.GetStream(), nullptr);

    ZeSeekableTestStream lost;
    ZeTextStream detached;
    detached.OpenWrite(lost, "utf-8");
    detached.WriteText("gone");
    detached.Detach();
    EXPECT_TRUE(lost.bytes.empty());

    ZeSeekableTestStream unclosed;
    {
        // The inner block ends the writer's life without Close, which shows that the destructor
        // does not flush.
        ZeTextStream forgotten;
        forgotten.OpenWrite(unclosed, "utf-8");
        forgotten.WriteText("gone");
    }
    EXPECT_TRUE(unclosed.bytes.empty());
}

TEST(ZeTextStreamTest, WritersEncodeWithTheirCodec)
{
    struct Case
    {
        const char* codec;
        std::string expected;
    };
    // The UTF-16 case is a two-byte mark plus four little-endian units (a, é, line feed, euro
    // sign), 10 bytes in all. Its literal is split after \xFE because the 'a' would otherwise be
    // read as another hex digit.
    const Case cases[] = {
        {"utf-8", "a\xC3\xA9\n\xE2\x82\xAC"},
        {"utf-16", std::string("\xFF\xFE"
                               "a\0\xE9\0\n\0\xAC\x20",
                               10)},
        {"windows-1252", "a\xE9\n\x80"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.codec);
        ZeSeekableTestStream stream;
        ZeTextStream writer;
        writer.OpenWrite(stream, ZeString::Borrow(c.codec));
        writer.WriteLine(ZeString::FromUTF16(u"a\u00E9"));
        writer.WriteText(ZeString::FromUTF16(u"\u20AC"));
        writer.Close();
        EXPECT_EQ(stream.bytes, TextStreamBytes(c.expected));
    }
}

// The 500 lines are 7 to 45 bytes long and add up to 13219 bytes. The changing length moves the
// places where a full buffer cuts a line.
TEST(ZeTextStreamTest, LongTextsPassTheBufferWhole)
{
    std::string expected;
    ZeSeekableTestStream stream;
    ZeTextStream writer;
    // The codec is also found under its name without the hyphen.
    writer.OpenWrite(stream, "utf8");
    for (int i = 0; i < 500; ++i)
    {
        const std::string line = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 37), 'x');
        writer.WriteLine(ZeString::FromUTF8(line));
        expected += line + "\n";
    }
    writer.Close();
    EXPECT_EQ(std::string(stream.bytes.begin(), stream.bytes.end()), expected);
}

TEST(ZeTextStreamTest, UTF16LinesWrittenReadBack)
{
    ZeSeekableTestStream stream;
    ZeTextStream writer;
    writer.OpenWrite(stream, "utf-16");
    writer.WriteLine("one");
    writer.WriteLine(ZeString::FromUTF16(u"\u0442\u0432\u0430"));
    writer.Close();
    // Back to the byte order mark the writer put first, since OpenRead expects it at the current
    // position.
    stream.position = 0;
    ZeTextStream reader;
    reader.OpenRead(stream, "utf-16", 1024);
    EXPECT_EQ(ReadLines(reader), (std::vector<std::string>{"one", "\xD1\x82\xD0\xB2\xD0\xB0"}));
}

TEST(ZeTextStreamTest, UTF16ReaderChecksItsByteOrderMark)
{
    ZeSeekableTestStream good(TextStreamBytes(std::string("\xFF\xFEh\0i\0\n\0x\0", 10)));
    ZeTextStream reader;
    reader.OpenRead(good, "utf-16", 1024);
    EXPECT_EQ(ReadLines(reader), (std::vector<std::string>{"hi", "x"}));

    ZeSeekableTestStream wrongMark(TextStreamBytes("hi\n"));
    ZeTextStream failing;
    ExpectZeException([&] { failing.OpenRead(wrongMark, "utf-16", 1024); }, "Invalid UTF8 header.", 0);
    EXPECT_EQ(failing.GetStream(), nullptr);

    // One byte cannot hold the two-byte mark, so this fails as a short read with code 256 and not
    // as a wrong mark with code 0. The reader is reused here after its failed open.
    ZeSeekableTestStream tooShort(TextStreamBytes("\xFF"));
    ExpectZeException([&] { failing.OpenRead(tooShort, "utf-16", 1024); },
                      "Could not read the required data from stream.", 256);
}

TEST(ZeTextStreamTest, UnknownCodecNamesAreRefused)
{
    ZeSeekableTestStream stream(TextStreamBytes("x"));
    ZeTextStream text;
    ExpectZeException([&] { text.OpenRead(stream, "klingon", 1024); }, "No codec found for encoding klingon.", 0);
    ExpectZeException([&] { text.OpenWrite(stream, "klingon"); }, "No codec found for encoding klingon.", 0);
    text.OpenRead(stream, "utf-8", 1024);
    // A refused name leaves the earlier codec in place. The check below compares addresses, so it
    // relies on GetCodec handing out the same object for the same name.
    ExpectZeException([&] { text.SetCodec("klingon"); }, "No codec found for encoding klingon.", 0);
    EXPECT_EQ(text.GetCodec(), &ZeTextCodec::GetCodec("utf-8"));
}

// Both lines hold the same two bytes, C3 A9. The first is read as two characters and the second,
// after the switch, as one. The buffer has room for all six bytes, so decoding must wait until a
// line is asked for.
TEST(ZeTextStreamTest, SetCodecAppliesToTheFollowingLines)
{
    ZeSeekableTestStream stream(TextStreamBytes("\xC3\xA9\n\xC3\xA9\n"));
    ZeTextStream reader;
    reader.OpenRead(stream, "", 1024);
    ZeString line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line.Length(), 2); // two 8-bit characters
    reader.SetCodec("utf-8");
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(Utf8(line), "\xC3\xA9");
}
