// Tests of the stream utilities: copying, comparing, filling, formatted text and text lines.
#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "io/ZeMemoryStream.h"
#include "tests/support/ZeTestStream.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Serves as "no limit": no source in these tests comes near this many bytes.
constexpr int64_t kAll = std::numeric_limits<int64_t>::max();

// Multiples of 7 alone repeat every 256 bytes, which would make all 65536-byte pieces identical.
// The i / 251 term shifts them: byte 0 is 0, while byte 65536 is 261 cut to 8 bits, or 5. Swapped
// or repeated pieces therefore show up in a comparison.
std::vector<uint8_t> StreamUtilitiesPattern(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Writing leaves the stream at its end, so without the seek a following read would find nothing.
void StreamUtilitiesFill(ZeMemoryStream& stream, const std::string& bytes, int64_t position = 0)
{
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(position, ZeSeekOrigin::Begin);
}
} // namespace

TEST(ZeStreamUtilitiesTest, CopyDataWorksInFullPieces)
{
    {
        ZeTestByteStream source(StreamUtilitiesPattern(65536));
        ZeTestByteStream target;
        EXPECT_EQ(ZeStream::CopyData(source, target, kAll), 65536);
        // A source of exactly one piece gives one write; reaching the end adds no empty write.
        EXPECT_EQ(target.writeCalls, std::vector<int64_t>{65536});
        EXPECT_EQ(target.output, source.input);
    }
    {
        ZeTestByteStream source(StreamUtilitiesPattern(200000));
        ZeTestByteStream target;
        EXPECT_EQ(ZeStream::CopyData(source, target, 100), 100);
        EXPECT_EQ(target.output.size(), 100u);
        // The maximum limits the read itself, so no bytes beyond the hundred wanted are taken from
        // the source.
        EXPECT_EQ(source.position, 100);
    }
    {
        // A short piece ends the copy, even when the source has more: the caller checks the total.
        ZeTestByteStream source(StreamUtilitiesPattern(5000), 1000);
        ZeTestByteStream target;
        EXPECT_EQ(ZeStream::CopyData(source, target, kAll), 1000);
    }
    {
        ZeTestByteStream source(StreamUtilitiesPattern(150000));
        ZeTestByteStream target;
        EXPECT_EQ(ZeStream::CopyData(source, target, kAll), 150000);
        // Two full pieces make 131072 bytes, leaving 18928 for the last write.
        EXPECT_EQ(target.writeCalls, (std::vector<int64_t>{65536, 65536, 18928}));
    }
}

TEST(ZeStreamUtilitiesTest, CopyDataWithProgressReportsEachPieceShareBeforeIt)
{
    // The share is one full piece over the source size, about 0.437. Every piece adds the whole
    // share, even the short last one, so the third report is about 1.31 and receivers must accept
    // values above 1. The sums stay in float here because the comparison below is exact.
    const float share = 65536.0f / 150000.0f;
    const std::vector<double> three = {share, share + share, share + share + share};
    struct Case
    {
        const char* name;
        size_t size;
        int64_t maximum;
        bool dialog;
        bool bar;
        std::vector<double> expected;
    };
    // Reports relate to the size of the source, not to the maximum: the copy cut after one piece
    // ends at about 0.437, although everything wanted has been copied. A maximum of 0 gives no
    // report at all.
    const Case cases[] = {
        {"both receivers, three pieces", 150000, kAll, true, true, three},
        {"only the bar", 150000, kAll, false, true, three},
        {"only the dialog", 150000, kAll, true, false, three},
        {"maximum cuts the copy after one piece", 150000, 65536, true, true, {share}},
        // The one empty read still gets its report first; an empty source's share stays 0.
        {"empty source", 0, kAll, true, true, {0.0}},
        {"nothing wanted", 150000, 0, true, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream source;
        const std::vector<uint8_t> bytes = StreamUtilitiesPattern(c.size);
        source.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        source.Seek(0, ZeSeekOrigin::Begin);
        ZeTestByteStream target;
        std::vector<double> dialogValues;
        std::vector<double> barValues;
        ZeCopyProgress progress;
        // Either receiver may be left unset; the copy then skips it and the other gets the same
        // values.
        if (c.dialog)
            progress.dialog = [&](double value) { dialogValues.push_back(value); };
        if (c.bar)
            progress.progressBar = [&](double value) { barValues.push_back(value); };
        const int64_t expectedBytes = std::min<int64_t>(static_cast<int64_t>(c.size), c.maximum);
        EXPECT_EQ(ZeStream::CopyDataWithProgress(source, target, progress, c.maximum), expectedBytes);
        EXPECT_EQ(target.output, std::vector<uint8_t>(bytes.begin(), bytes.begin() + expectedBytes));
        EXPECT_EQ(dialogValues, c.dialog ? c.expected : std::vector<double>{});
        EXPECT_EQ(barValues, c.bar ? c.expected : std::vector<double>{});
    }
}

TEST(ZeStreamUtilitiesTest, CopyDataWithProgressStopsWhenAReceiverThrows)
{
    ZeMemoryStream source;
    const std::vector<uint8_t> bytes = StreamUtilitiesPattern(200000);
    source.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    source.Seek(0, ZeSeekOrigin::Begin);
    ZeTestByteStream target;
    int reports = 0;
    ZeCopyProgress progress;
    progress.dialog = [&](double)
    {
        // Each report precedes its piece, so throwing in the second one leaves exactly the first
        // piece written. This is how a cancelled copy stops, with partial output left in the
        // target.
        if (++reports == 2)
            throw ZeException("", "Processing has been cancelled.");
    };
    EXPECT_THROW(ZeStream::CopyDataWithProgress(source, target, progress, kAll), ZeException);
    EXPECT_EQ(target.writeCalls, std::vector<int64_t>{65536});
}

TEST(ZeStreamUtilitiesTest, CopyAllWorksInMegabytePieces)
{
    ZeTestByteStream source(StreamUtilitiesPattern(2 * 1048576 + 10));
    ZeTestByteStream target;
    EXPECT_EQ(ZeStream::CopyAll(source, target), 2 * 1048576 + 10);
    // The pieces are sixteen times those of CopyData, with the 10 remaining bytes in a third
    // write.
    EXPECT_EQ(target.writeCalls, (std::vector<int64_t>{1048576, 1048576, 10}));
    EXPECT_EQ(target.output, source.input);

    ZeTestByteStream empty;
    EXPECT_EQ(ZeStream::CopyAll(empty, target), 0);
}

TEST(ZeStreamUtilitiesTest, CompareTable)
{
    struct Case
    {
        const char* name;
        std::string first;
        std::string second;
        // 0 means equal; 1 and -1 fix only the sign of the result, because the size of a byte
        // difference isn't promised; 2 and -2 mark streams of different length, where the result
        // is exactly the length difference.
        int sign;
        // Tells where the comparison leaves both streams: at the start, or at the end when their
        // lengths differ.
        bool rewound;
    };
    const std::string big(5000, 'x');
    std::string bigChanged = big;
    // The change sits late enough to lie outside the first piece, so a comparison that stopped
    // after one piece would call the streams equal.
    bigChanged[4500] = 'y';
    const Case cases[] = {
        {"equal", "abcdefghij", "abcdefghij", 0, true},
        {"both empty", "", "", 0, true},
        {"shorter first", "abcdefghij", "abcdefghijkl", -2, false},
        {"longer first", "abc", "a", 2, false},
        {"smaller byte first", "abcd", "abce", -1, true},
        {"larger byte first", "abzd", "abcd", 1, true},
        {"difference in the second piece", bigChanged, big, 1, true},
        {"equal over two pieces", big, big, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream first, second;
        StreamUtilitiesFill(first, c.first);
        StreamUtilitiesFill(second, c.second);
        const int32_t result = ZeStream::Compare(first, second);
        if (c.sign == 0)
            EXPECT_EQ(result, 0);
        else if (c.sign == 2 || c.sign == -2)
            EXPECT_EQ(result, static_cast<int32_t>(c.first.size()) - static_cast<int32_t>(c.second.size()));
        else
            EXPECT_EQ(result > 0 ? 1 : -1, c.sign);
        if (c.rewound)
        {
            EXPECT_EQ(first.GetPosition(), 0);
            EXPECT_EQ(second.GetPosition(), 0);
        }
        else
        {
            // After a length mismatch neither stream is rewound, so a caller has to seek before
            // reading either one again.
            EXPECT_TRUE(first.IsEndOfStream());
            EXPECT_TRUE(second.IsEndOfStream());
        }
    }
}

TEST(ZeStreamUtilitiesTest, WriteFillWritesKilobytePieces)
{
    ZeTestByteStream target;
    target.WriteFill(7, 3000);
    // 3000 bytes are 2 * 1024 + 952.
    EXPECT_EQ(target.writeCalls, (std::vector<int64_t>{1024, 1024, 952}));
    EXPECT_EQ(target.output, std::vector<uint8_t>(3000, 7));
    // Zero and negative counts write nothing, not even an empty piece, so the number of calls
    // stays at 3.
    target.WriteFill(1, 0);
    target.WriteFill(1, -5);
    EXPECT_EQ(target.writeCalls.size(), 3u);
}

TEST(ZeStreamUtilitiesTest, WriteRandomWritesWordsWithZeroUpperHalves)
{
    ZeTestByteStream target;
    target.WriteRandom(13);
    ASSERT_EQ(target.output.size(), 13u);
    // Words are 8 bytes long, and the last one is cut to the 5 bytes still wanted.
    EXPECT_EQ(target.writeCalls, (std::vector<int64_t>{8, 5}));
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(target.output[i], 0);
    // Bytes 8 to 11 are the lower half of the second word, so byte 12 is the only one left of its
    // zero upper half. The other bytes are random and can't be checked by value.
    EXPECT_EQ(target.output[12], 0);
    target.WriteRandom(0);
    target.WriteRandom(-1);
    EXPECT_EQ(target.output.size(), 13u);
}

TEST(ZeStreamUtilitiesTest, WriteFormattedIsCutAt8191Bytes)
{
    ZeTestByteStream target;
    target.WriteFormatted("%d-%s|%04X", 42, "ok", 0xBEEFu);
    EXPECT_EQ(std::string(target.output.begin(), target.output.end()), "42-ok|BEEF");

    ZeTestByteStream longTarget;
    const std::string long10000(10000, 'q');
    // Text that is too long is cut silently: no exception is raised and the remaining 1809
    // characters are lost.
    longTarget.WriteFormatted("%s", long10000.c_str());
    EXPECT_EQ(longTarget.output.size(), 8191u);
}

TEST(ZeStreamUtilitiesTest, ReadLineTable)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool decode;
        bool result;
        std::u16string text;
    };
    // The result separates an empty line, which is true with empty text, from the end of the
    // stream, which is false. A last line without a line feed still counts. The zero-byte case
    // passes its length explicitly, as the literal would otherwise end at the zero.
    const Case cases[] = {
        {"only a line feed", "\n", false, true, u""},
        {"empty stream", "", false, false, u""},
        {"carriage return dropped", "ab\r\ncd", false, true, u"ab"},
        {"no line end", "xyz", false, true, u"xyz"},
        {"bytes are Latin-1", "\xC3\xA9", false, true, u"\u00C3\u00A9"},
        {"decoded as UTF-8", "\xC3\xA9\n", true, true, u"\u00E9"},
        {"zero byte cuts the piece", std::string("a\0b\n", 4), false, true, u"a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream stream;
        StreamUtilitiesFill(stream, c.bytes);
        // The old content must be replaced in every case, including the one where no line is read.
        ZeString text = ZeString::FromLatin1("stale");
        EXPECT_EQ(stream.ReadLine(text, c.decode), c.result);
        EXPECT_EQ(text.ToUTF16(), c.text);
    }
}

TEST(ZeStreamUtilitiesTest, LongLinesAreReadWhole)
{
    // Long enough that the line has to be put together from several pieces without losing or
    // splitting any of it.
    const std::string line(600, 'L');
    ZeMemoryStream stream;
    StreamUtilitiesFill(stream, line + "\nnext");
    ZeString text;
    ASSERT_TRUE(stream.ReadLine(text, false));
    EXPECT_EQ(text.ToUTF8(), line);
    ASSERT_TRUE(stream.ReadLine(text, false));
    EXPECT_EQ(text.ToUTF8(), "next");
    EXPECT_FALSE(stream.ReadLine(text, false));
    // A failed read also clears the text left by the previous line.
    EXPECT_TRUE(text.IsEmpty());

    // Through the base's byte-by-byte line reader as well.
    ZeTestByteStream bytes(std::vector<uint8_t>(line.begin(), line.end()));
    ASSERT_TRUE(bytes.ReadLine(text, false));
    EXPECT_EQ(text.Length(), 600);
}

TEST(ZeStreamUtilitiesTest, ReadLineOrThrowAndReadLines)
{
    ZeMemoryStream stream;
    StreamUtilitiesFill(stream, "a\nb");
    // A line feed goes before each line, so the result begins with one. Asking for three lines
    // when two exist adds nothing for the third and doesn't raise.
    EXPECT_EQ(stream.ReadLines(3).ToUTF8(), "\na\nb");
    try
    {
        // ReadLines has used up the stream, so the strict reader finds no line and raises.
        stream.ReadLineOrThrow(false);
        ADD_FAILURE() << "expected a failure";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not load a line from stream.");
        EXPECT_EQ(e.GetCode(), 256);
    }
    stream.Seek(0, ZeSeekOrigin::Begin);
    EXPECT_EQ(stream.ReadLineOrThrow(false).ToUTF8(), "a");
    EXPECT_EQ(stream.ReadLines(0).ToUTF8(), "");
}

TEST(ZeStreamUtilitiesTest, ReadAllTextTurnsZerosIntoLineFeeds)
{
    ZeMemoryStream stream;
    StreamUtilitiesFill(stream, std::string("a\0b\r\n\t\x01z", 8));
    // Traced through the eight bytes: the zero becomes a line feed, the carriage return and byte 1
    // are dropped, and the line feed and tab stay.
    EXPECT_EQ(stream.ReadAllText(true).ToUTF8(), "a\nb\n\tz");
    // With false, reading goes on from the current position, which is now the end. With true it
    // starts over, so the next call returns the whole text again.
    EXPECT_EQ(stream.ReadAllText(false).ToUTF8(), "");
    EXPECT_EQ(stream.ReadAllText(true).ToUTF16(), u"a\nb\n\tz");

    // Longer than one piece, with a byte above 127 kept as its own character.
    ZeMemoryStream big;
    StreamUtilitiesFill(big, std::string(300, 'x') + "\xE9");
    const ZeString text = big.ReadAllText(true);
    EXPECT_EQ(text.Length(), 301);
    // The byte 0xE9 becomes the character with the same number; it isn't decoded as UTF-8, where
    // it would be incomplete.
    EXPECT_EQ(text[300], u'\u00E9');
}

TEST(ZeStreamUtilitiesTest, ReadCharSkipsZerosAndCarriageReturns)
{
    ZeMemoryStream stream;
    StreamUtilitiesFill(stream, std::string("\0\rX\xE9", 4));
    EXPECT_EQ(stream.ReadChar(), u'X');
    EXPECT_EQ(stream.ReadChar(), u'\u00E9');
    // 0 marks the end of the stream. It can't be mistaken for data, because zero bytes are
    // skipped.
    EXPECT_EQ(stream.ReadChar(), 0);
}
