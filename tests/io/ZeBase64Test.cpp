// Tests of the BASE64 dialect, hex texts, the two encoding streams and C-array texts.
#include "core/ZeException.h"
#include "io/ZeBase64Stream.h"
#include "io/ZeMemoryStream.h"
#include "tests/support/ZeTestStream.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The call must raise a ZeException with exactly this message and code. Returning normally is
// recorded as a failure, and an exception of another type is not caught here but passes on to the
// test framework.
void ExpectFailure(const std::function<void()>& call, const std::string& message, int32_t code)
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

void Fill(ZeMemoryStream& stream, const std::string& bytes)
{
    // Writing leaves the position at the end, so the stream is rewound for the reads that follow.
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
}

std::string Content(ZeMemoryStream& stream)
{
    // The text is taken from the stream's memory, so the current position neither matters nor
    // changes.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

std::string Bytes(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string Pattern(size_t n)
{
    std::string bytes(n, 0);
    // The term i / 256 shifts the values by one every 256 bytes. Without it the pattern would
    // repeat with that period, and a buffer of 256 written twice or swapped would go unnoticed:
    // byte 0 is 0, byte 256 is 1.
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i * 37 + i / 256);
    return bytes;
}

ZeString Text(const std::string& utf8)
{
    return ZeString::FromUTF8(utf8);
}
} // namespace

TEST(ZeBase64Test, EncodingTable)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool marker;
        const char* text;
    };
    // The bits of FB FF split into 62, 63 and 60, the last filled up with two zero bits, which
    // gives '+', '-', '8' and one '='. The 48 bytes of the last case hold the values 0 to 63 in
    // order; their length is given because the first byte is zero.
    const Case cases[] = {
        {"three bytes with the marker", "abc", true, "$YWJj"},
        {"two bytes", "ab", false, "YWI="},
        {"one byte", "a", false, "YQ=="},
        {"62 and 63 are plus and minus", "\xFB\xFF", false, "+-8="},
        {"empty", "", true, "$"},
        {"every value",
         std::string("\x00\x10\x83\x10\x51\x87\x20\x92\x8B\x30\xD3\x8F\x41\x14\x93\x51\x55\x97\x61\x96\x9B\x71\xD7"
                     "\x9F\x82\x18\xA3\x92\x59\xA7\xA2\x9A\xAB\xB2\xDB\xAF\xC3\x1C\xB3\xD3\x5D\xB7\xE3\x9E\xBB\xF3"
                     "\xDF\xBF",
                     48),
         false, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream stream;
        Fill(stream, c.bytes);
        EXPECT_EQ(ZeStream::ReadAllAsBase64Text(stream, false, c.marker).ToUTF8(), c.text);
    }
}

TEST(ZeBase64Test, RewindAndLongContent)
{
    ZeMemoryStream stream;
    Fill(stream, Pattern(1000));
    stream.Seek(0, ZeSeekOrigin::End);
    // Without the rewind flag the encoding starts at the current position, here the end, so
    // nothing is left to encode.
    EXPECT_EQ(ZeStream::ReadAllAsBase64Text(stream, false, false).ToUTF8(), "");
    const std::string text = ZeStream::ReadAllAsBase64Text(stream, true, false).ToUTF8();
    // 1000 bytes: 333 full groups and one byte, padded only at the very end.
    EXPECT_EQ(text.size(), 1336u);
    // 334 groups of 4 make 1336 characters. The one byte left over gives two characters and two
    // '=', so the first '=' stands at 1334; an earlier one would mean that an inner piece had been
    // padded.
    EXPECT_EQ(text.find('='), 1334u);

    ZeMemoryStream decoded;
    EXPECT_EQ(ZeStream::WriteBase64Text(decoded, Text(text), false), 1000);
    EXPECT_EQ(Content(decoded), Pattern(1000));
}

TEST(ZeBase64Test, ShortPiecesAreEncodedOneByOne)
{
    // A source that delivers 4 bytes a read encodes each piece with its own padding.
    ZeTestByteStream source(std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}, 4);
    // "abcd" becomes "YWJjZA==" and "ef" becomes "ZWY=". WriteBase64Text would stop at the first
    // padding in such a text, as the decoding table below shows.
    EXPECT_EQ(ZeStream::ReadAllAsBase64Text(source, false, false).ToUTF8(), "YWJjZA==ZWY=");
}

TEST(ZeBase64Test, DecodingTable)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool marker;
        std::string bytes;
    };
    // With the marker flag set, a text that does not start with '$' is read as hex digits. A group
    // that is cut short by the end of the text still yields its whole bytes, while one cut short
    // by an invalid character is dropped.
    const Case cases[] = {
        {"marked", "$YWJj", true, "abc"},
        {"hex without the marker", "616263", true, "abc"},
        {"line feed skipped", "$YW\nJj", true, "abc"},
        {"blank ends before a group was complete", "$YW J", true, ""},
        {"slash is invalid", "$+/8=", true, ""},
        {"plus and minus", "$+-8=", true, "\xFB\xFF"},
        {"invalid character after a whole group", "$YWJj/YWJj", true, "abc"},
        {"invalid character drops the group begun", "$YWJjYW\rJj", true, "abc"},
        {"padding ends the data", "$YQ==YWJj", true, "a"},
        {"three characters give two bytes", "$YWJ", true, "ab"},
        {"a single character gives nothing", "$YWJjY", true, "abc"},
        {"non-ASCII is invalid", "$YWJj\xC3\xA9YWJj", true, "abc"},
        {"empty", "", true, ""},
        {"only the marker", "$", true, ""},
        {"no marker expected", "YWJj", false, "abc"},
        {"the marker itself is invalid without the flag", "$YWJj", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestByteStream target;
        const int64_t written = ZeStream::WriteBase64Text(target, Text(c.text), c.marker);
        EXPECT_EQ(written, static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(Bytes(target.output), c.bytes);
        // All decoded bytes go out with one write (hex texts write byte by byte).
        if (c.text[0] == '$' || !c.marker)
        {
            // The bound is "at most one" because texts that decode to nothing need no write at
            // all.
            EXPECT_LE(target.writeCalls.size(), 1u);
        }
    }
}

TEST(ZeBase64Test, HexTexts)
{
    ZeTestByteStream target;
    // Both letter cases are accepted, and the ninth digit has no partner and is dropped without an
    // error: 6a, 6B, 00 and ff give 4 bytes.
    EXPECT_EQ(ZeStream::WriteHexText(target, Text("6a6B00ff7")), 4);
    EXPECT_EQ(Bytes(target.output), std::string("jk\0\xFF", 4));
    EXPECT_EQ(target.writeCalls, (std::vector<int64_t>{1, 1, 1, 1}));

    ZeTestByteStream bad;
    ExpectFailure([&] { ZeStream::WriteHexText(bad, Text("6G")); }, "Invalid character to be converted to a number.",
                  0);
    EXPECT_TRUE(bad.output.empty());
    ExpectFailure([&] { ZeStream::WriteHexText(bad, Text("61 2")); }, "Invalid character to be converted to a number.",
                  0);
    // Bytes are written as they are converted, so the 'a' from "61" is already out when the blank
    // raises. A caller has to expect partial output after a failure.
    EXPECT_EQ(Bytes(bad.output), "a");
    // The missing '$' sends this text down the hex path, hence the hex error message rather than
    // an empty result.
    ExpectFailure([&] { ZeStream::WriteBase64Text(bad, Text("zz"), true); },
                  "Invalid character to be converted to a number.", 0);

    ZeMemoryStream stream;
    // The length 3 is passed explicitly because the literal begins with a zero byte, which would
    // otherwise end it. With the 300 pattern bytes this makes 303 bytes, or 606 digits.
    Fill(stream, std::string("\x00\xAB\xFF", 3) + Pattern(300));
    stream.Seek(0, ZeSeekOrigin::End);
    // The stream stands at its end, so the whole content appears here through the rewind flag
    // alone.
    const std::string hex = ZeStream::ReadAllAsHexText(stream, true).ToUTF8();
    EXPECT_EQ(hex.substr(0, 6), "00ABFF");
    EXPECT_EQ(hex.size(), 606u);
    ZeMemoryStream back;
    EXPECT_EQ(ZeStream::WriteHexText(back, Text(hex)), 303);
    stream.Seek(0, ZeSeekOrigin::Begin);
    EXPECT_TRUE(back.Equals(stream));
}

TEST(ZeBase64Test, WriteAsBase64EncodesTheRestOfTheSource)
{
    ZeMemoryStream source;
    Fill(source, "abcd");
    source.Seek(1, ZeSeekOrigin::Begin);
    ZeMemoryStream target;
    ZeStream::WriteAsBase64(source, target);
    // Encoding starts at the source's position 1, so "bcd" is encoded and the 'a' is left out. The
    // marker is written although no flag asks for it.
    EXPECT_EQ(Content(target), "$YmNk");

    // Across copy pieces and encoder buffers the text is one encoding of the whole content.
    ZeMemoryStream big;
    Fill(big, Pattern(100001));
    ZeMemoryStream text;
    ZeStream::WriteAsBase64(big, text);
    const std::string encoded = Content(text);
    // 100001 bytes are 33333 full groups and two bytes, so 33334 groups of 4 characters, plus one
    // for the marker. Padding between copy pieces would make the text longer.
    EXPECT_EQ(encoded.size(), 1 + 133336u);
    ZeMemoryStream decoded;
    EXPECT_EQ(ZeStream::WriteBase64Text(decoded, Text(encoded), true), 100001);
    EXPECT_EQ(Content(decoded), Pattern(100001));
}

TEST(ZeBase64StreamTest, WritingKeepsIncompleteGroupsUntilFinish)
{
    ZeTestByteStream inner;
    ZeBase64Stream stream(&inner);
    stream.Write("a", 1);
    // One byte does not fill a group of three, so it waits in the stream until more bytes or
    // Finish arrive.
    EXPECT_TRUE(inner.output.empty());
    stream.Finish();
    EXPECT_EQ(Bytes(inner.output), "YQ==");
    // A second Finish finds no bytes waiting and must not add another padded group.
    stream.Finish();
    EXPECT_EQ(inner.output.size(), 4u);

    ZeTestByteStream joined;
    ZeBase64Stream second(&joined);
    second.Write("a", 1);
    second.Write("bcd", 3);
    // The held 'a' joins with "bc" to the group "YWJj", and 'd' is now the byte that waits.
    EXPECT_EQ(Bytes(joined.output), "YWJj");
    second.Finish();
    EXPECT_EQ(Bytes(joined.output), "YWJjZA==");
}

TEST(ZeBase64StreamTest, WritesGoOutIn256CharacterBuffers)
{
    ZeTestByteStream inner;
    ZeBase64Stream stream(&inner);
    const std::string bytes = Pattern(301);
    stream.Write(bytes.data(), 301);
    // 301 bytes are 100 full groups, or 400 characters: one full buffer of 256 and the remaining
    // 144, sent before Write returns. The last byte stays back and becomes the 4 characters of
    // Finish.
    EXPECT_EQ(inner.writeCalls, (std::vector<int64_t>{256, 144}));
    stream.Finish();
    EXPECT_EQ(inner.writeCalls.back(), 4);

    ZeMemoryStream text;
    Fill(text, Bytes(inner.output));
    ZeMemoryStream decoded;
    ZeStream::WriteBase64Text(decoded, text.ReadAllText(true), false);
    EXPECT_EQ(Content(decoded), bytes);
}

TEST(ZeBase64StreamTest, ReadingByteByByteAndAtOnce)
{
    ZeMemoryStream inner;
    Fill(inner, "YWJj");
    ZeBase64Stream stream(&inner);
    char byte = 0;
    std::string got;
    // Four characters decode to three bytes, so the stream has to keep the two that were not asked
    // for and hand them out in the next calls.
    while (stream.Read(&byte, 1) == 1)
        got.push_back(byte);
    EXPECT_EQ(got, "abc");
    EXPECT_EQ(stream.Read(&byte, 1), 0);

    ZeMemoryStream longInner;
    const std::string bytes = Pattern(1000);
    {
        ZeBase64Stream writer(&longInner);
        writer.Write(bytes.data(), 1000);
        writer.Finish();
    }
    // The writer left the inner stream at its end; without the rewind the reader would find
    // nothing.
    longInner.Seek(0, ZeSeekOrigin::Begin);
    ZeBase64Stream reader(&longInner);
    std::string all(1000, 0);
    // Five bytes end in the middle of a group, so the next read has to begin with the byte left
    // over from it.
    EXPECT_EQ(reader.Read(all.data(), 5), 5);
    EXPECT_EQ(reader.Read(all.data() + 5, 2000), 995);
    EXPECT_EQ(all, bytes);
    EXPECT_TRUE(reader.IsEndOfStream());
}

TEST(ZeBase64StreamTest, DamagedTextEndsTheUnit)
{
    struct Case
    {
        const char* name;
        const char* text;
        int64_t ask;
        std::string bytes;
    };
    // How much a bad character costs depends on the amount asked for. With 6 bytes wanted, the
    // slash also loses the intact group after it; with 4 wanted, the group after "YQ==" is still
    // read, giving 'a' and then "abc".
    const Case cases[] = {
        {"slash drops the group begun", "YW/jYWJj", 6, ""},
        {"slash after a full group", "YWJj/WJj", 6, "abc"},
        {"padding ends only its unit", "YQ==YWJj", 4, "aabc"},
        {"truncated group", "YWJjYW", 6, "abca"},
        // A line feed moves the unit's group boundary: the group continues in the next unit.
        {"line feed inside a unit", "YW\nJj", 3, "abc"},
        {"line feed between units", "YWJj\nYWJj", 6, "abcabc"},
        {"line feeds and a truncated end", "Y\nW\nJ\nj\nY\nW", 6, "abca"},
        {"only line feeds", "\n\n\n\n", 3, ""},
        {"empty", "", 3, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream inner;
        Fill(inner, c.text);
        ZeBase64Stream stream(&inner);
        std::string out(16, '\0');
        const int64_t got = stream.Read(out.data(), c.ask);
        // Zero and negative results both count as no data, and a negative one must not be turned
        // into a huge size.
        out.resize(static_cast<size_t>(got > 0 ? got : 0));
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(ZeBase64StreamTest, ServicesTable)
{
    ZeMemoryStream inner;
    Fill(inner, "YWJjZ");
    ZeBase64Stream stream(&inner);
    // The size is worked out from the inner length, with a begun group counted as a whole: 5
    // characters are two groups, so 6 bytes. It is an upper bound for the decoded data, as the
    // single 'Z' cannot give three bytes.
    EXPECT_EQ(stream.GetSize(), 6);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_FALSE(stream.IsEndOfStream());
    ExpectFailure([&] { stream.Seek(0, ZeSeekOrigin::Begin); }, "Service \"seek\" is not implemented.", 1);
    ExpectFailure([&] { stream.GetSubStream(); }, "Service \"return substream\" is not implemented.", 1);
    ExpectFailure([&] { stream.Truncate(); }, "Service \"truncate stream\" is not implemented.", 1);
    char buffer[8];
    stream.Read(buffer, 3);
    // The position stays 0 even after three bytes were read, so it cannot be used to measure
    // progress.
    EXPECT_EQ(stream.GetPosition(), 0);
    inner.SetSize(4);
    // The size follows the inner stream's present length: 4 characters are one group, so 3 bytes.
    EXPECT_EQ(stream.GetSize(), 3);
    inner.SetSize(0);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_FALSE(ZeBase64Stream(nullptr).IsOpen());
}

TEST(ZeHexStreamTest, WritesReadsAndHalvesPositions)
{
    ZeTestByteStream inner;
    ZeHexStream stream(&inner);
    const std::string bytes = std::string("\x00\xAB\xFF", 3) + Pattern(297);
    stream.Write(bytes.data(), 300);
    // Every byte becomes two digits, so 300 bytes are 600 characters: two full buffers of 256 and
    // the remaining 88. No byte is held back, so no Finish is needed before the output is read.
    EXPECT_EQ(inner.writeCalls, (std::vector<int64_t>{256, 256, 88}));
    EXPECT_EQ(Bytes(inner.output).substr(0, 6), "00ABFF");

    ZeMemoryStream text;
    Fill(text, Bytes(inner.output));
    ZeHexStream reader(&text);
    EXPECT_EQ(reader.GetSize(), 300);
    std::string back(300, '\0');
    EXPECT_EQ(reader.Read(back.data(), 1), 1);
    EXPECT_EQ(reader.GetPosition(), 1);
    // The request exceeds what is left, so the return value is the 299 bytes that remain after the
    // first one.
    EXPECT_EQ(reader.Read(back.data() + 1, 500), 299);
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(reader.IsEndOfStream());

    reader.Seek(1, ZeSeekOrigin::Begin);
    // Positions are doubled on the way to the inner stream and halved on the way back, so byte 1
    // starts at character 2.
    EXPECT_EQ(text.GetPosition(), 2);
    EXPECT_EQ(reader.GetPosition(), 1);
    reader.Seek(-1, ZeSeekOrigin::End);
    // One byte before the end is two characters before 600, hence 598.
    EXPECT_EQ(text.GetPosition(), 598);
}

TEST(ZeHexStreamTest, InvalidDigitsRaise)
{
    ZeMemoryStream text;
    Fill(text, "616G");
    ZeHexStream reader(&text);
    char buffer[4];
    // The first pair "61" is valid, but the 'G' in the second makes the whole read raise instead
    // of returning one byte.
    ExpectFailure([&] { reader.Read(buffer, 2); }, "Invalid character to be converted to a number.", 0);

    // An odd last digit is not a byte.
    ZeMemoryStream odd;
    Fill(odd, "616");
    ZeHexStream oddReader(&odd);
    EXPECT_EQ(oddReader.Read(buffer, 4), 1);
}

TEST(ZeCArrayTextTest, Table)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* prefix;
        int32_t perLine;
        bool hex;
        const char* indent;
        bool lineFeeds;
        const char* text;
    };
    // The comma stays at the end of a full line unless no value follows, so neither 3 values nor 4
    // at two per line end with one. With 0 values per line the list is empty, while the brackets
    // still give the real size 1.
    const Case cases[] = {
        {"decimal with line feeds", "\x01\x02\x03", "static", 2, false, "  ", true,
         "static unsigned char data[3] = {\n  1,2,\n  3\n};"},
        {"hex", "\x01\xAB\xFF", "", 2, true, "\t", true, "unsigned char data[3] = {\n\t0x01,0xAB,\n\t0xFF\n};"},
        {"one line without line feeds", std::string("\x00\xFF\x0A", 3), "", 8, false, "", false,
         "unsigned char data[3] = {0,255,10};"},
        {"full last line", "\x01\x02\x03\x04", "", 2, false, "", false, "unsigned char data[4] = {1,2,3,4};"},
        {"empty stream", "", "const", 4, false, "  ", true, "const unsigned char data[0] = {\n};"},
        {"no values per line", "\x01", "", 0, false, "", true, "unsigned char data[1] = {\n};"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream stream;
        Fill(stream, c.bytes);
        // The position is put at the end to show that the whole content is listed wherever the
        // stream stands.
        stream.Seek(0, ZeSeekOrigin::End);
        EXPECT_EQ(ZeStream::ToCArrayText(stream, Text(c.prefix), "data", c.perLine, c.hex, Text(c.indent), c.lineFeeds)
                      .ToUTF8(),
                  c.text);
    }
}

TEST(ZeBase64StreamTest, WrappedTextReadsWholeInAnyPieces)
{
    const std::string bytes = Pattern(500);
    ZeMemoryStream plain;
    Fill(plain, bytes);
    std::string text = ZeStream::ReadAllAsBase64Text(plain, true, false).ToUTF8();
    // The step is 77 because each inserted line feed moves the rest by one, which keeps the lines
    // at 76 characters. 500 bytes give 668 characters and so 8 line feeds, each between two
    // groups, as 76 is a multiple of 4.
    for (size_t at = 76; at < text.size(); at += 77)
        text.insert(at, "\n");
    // 1, 2, 5, 64 and 1000 are no multiples of 3, so reads end inside a group, and 1000 also asks
    // for more than the 500 bytes there are.
    for (int64_t piece : {1, 2, 5, 64, 1000})
    {
        SCOPED_TRACE(piece);
        ZeMemoryStream inner;
        Fill(inner, text);
        ZeBase64Stream stream(&inner);
        std::string got;
        std::string buffer(static_cast<size_t>(piece), '\0');
        for (;;)
        {
            const int64_t n = stream.Read(buffer.data(), piece);
            if (n <= 0)
                break;
            got.append(buffer.data(), static_cast<size_t>(n));
        }
        EXPECT_EQ(got, bytes);
    }
}
