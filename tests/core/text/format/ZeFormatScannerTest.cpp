// Tests of ZeFormatScanner: cutting by pattern, the readers, failed reads and bad patterns.
#include "core/text/format/ZeFormatScanner.h"

#include "core/ZeException.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The byte count is passed along, so one input byte becomes one character. Texts beyond Latin-1
// therefore need FromUTF8, as in CharactersAndWideText.
ZeString Latin1(const std::string& text)
{
    return ZeString::FromLatin1(text.c_str(), static_cast<int32_t>(text.size()));
}

// The first count argument texts of a scan, read back as strings.
std::vector<std::string> Cut(const char* pattern, const char* input, size_t count, int32_t* matchCount)
{
    // The constructor does all the cutting, so the count is complete before the first read. It is
    // taken here because a failed read can lower it later.
    ZeFormatScanner scanner(Latin1(pattern), Latin1(input));
    *matchCount = scanner.GetMatchCount();
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i)
    {
        // A fresh string in each round: a read that does nothing then shows up as an empty text
        // and not as a leftover of the argument before.
        ZeString text;
        scanner.ReadString(text);
        texts.push_back(text.ToUTF8());
    }
    return texts;
}

// The constructor alone has to throw, as no reader is called. The message must match exactly, the
// code must be 0 and the context empty; an exception of another type is not caught here and
// reaches the test framework.
void ExpectRefused(const char* pattern, const char* input, const char* message)
{
    SCOPED_TRACE(pattern);
    try
    {
        ZeFormatScanner scanner(Latin1(pattern), Latin1(input));
        ADD_FAILURE() << "no exception for " << pattern;
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}
} // namespace

// Each row fixes both the number of placeholders filled and the text that landed in each argument.
TEST(ZeFormatScannerTest, PatternCutsTheInputIntoArguments)
{
    struct Case
    {
        const char* name;
        const char* pattern;
        const char* input;
        int32_t matchCount;
        std::vector<std::string> texts; // argument 0 first
    };
    // An argument runs up to the pattern character that follows its placeholder. In "{0}{1}" that
    // character is the next opening brace, so "abc" goes whole into argument 0, while "ab{cd" is
    // cut into "ab" and "{cd" with the brace kept. A blank in the pattern stands for one or more
    // white space characters and needs at least one. The count grows by placeholders filled, not
    // by distinct arguments: "{0}/{0}" on "a/b" counts 2 and leaves "b".
    const Case cases[] = {
        {"date backwards", "{2}.{1}.{0}", "5.3.2024", 3, {"2024", "3", "5"}},
        {"date cut short", "{2}.{1}.{0}", "5.3", 2, {"", "3", "5"}},
        {"time", "{0}:{1;02}:{2;02}", "12:05:09", 3, {"12", "05", "09"}},
        {"time cut short", "{0}:{1;02}:{2;02}", "12:5", 2, {"12", "5", ""}},
        {"literal mismatch stops", "{0},{1}", "3;4", 1, {"3;4", ""}},
        {"literal is case-sensitive", "v{0}", "V1", 0, {""}},
        {"space matches a run of white space", "{0} {1}", "ab \t  cd", 2, {"ab", "cd"}},
        {"white space ends the argument before a space", "{0} {1}", "ab\tcd ef", 2, {"ab", "cd"}},
        {"space in pattern needs white space", "{0} {1}", "ab", 1, {"ab", ""}},
        {"white space at the input's end stops", "{0} {1}", "ab   ", 1, {"ab", ""}},
        {"last argument ends at white space", "{0}", "abc def", 1, {"abc"}},
        {"adjacent placeholders", "{0}{1}", "abc", 1, {"abc", ""}},
        {"adjacent placeholders stop at a brace", "{0}{1}", "ab{cd", 2, {"ab", "{cd"}},
        {"empty argument when the delimiter comes at once", "{0},{1}", ",7", 2, {"", "7"}},
        {"doubled braces", "{{{0}}}", "{42}", 1, {"42"}},
        {"doubled opening brace must match", "{{{0}", "x1", 0, {""}},
        {"modifiers are skipped", "{0x;02}-{1+.2}", "ff-3.5", 2, {"ff", "3.5"}},
        {"empty input", "{0}", "", 0, {""}},
        {"repeated index keeps the later text", "{0}/{0}", "a/b", 2, {"b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t matchCount = -1;
        // The row's list sets how many reads are made, so "{0}/{0}" with one listed text reads
        // only argument 0.
        const std::vector<std::string> texts = Cut(c.pattern, c.input, c.texts.size(), &matchCount);
        EXPECT_EQ(matchCount, c.matchCount);
        // Reads stop at the match count and leave their targets empty.
        std::vector<std::string> expected = c.texts;
        // The count says how many placeholders matched, but reads go by argument number. In "date
        // cut short", "5" went to argument 2 and "3" to argument 1, so the count is 2; reads of
        // arguments 0 and 1 give "" and "3", and the "5" at index 2 is out of reach and expected
        // as "".
        for (size_t i = static_cast<size_t>(c.matchCount); i < expected.size(); ++i)
            expected[i] = "";
        EXPECT_EQ(texts, expected);
    }
}

TEST(ZeFormatScannerTest, IntegerReadersTakeASignAndDigitsInTheirOwnWidth)
{
    // The pattern numbers the day 2 and the year 0, so the reads below follow argument numbers and
    // get the year first, although the input starts with the day.
    ZeFormatScanner date(ZeString("{2}.{1}.{0}"), ZeString("5.3.2024"));
    int32_t year = 0, month = 0, day = 0;
    date.ReadInteger(year).ReadInteger(month).ReadInteger(day);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 5);
    EXPECT_EQ(date.GetMatchCount(), 3);

    // One argument for each reader called below, in the same order. Values too big for their type
    // wrap: 300 in 8 bits is 300 - 256 = 44, 65537 in 16 bits is 1, and -32769 in signed 16 bits
    // is 32767. The x in "{2x}" makes "ff" read as 255.
    ZeFormatScanner mixed(ZeString("{0} {1} {2x} {3} {4} {5} {6} {7} {8}"),
                          ZeString("12abc -7 ff 300 -128 65537 -32769 - 18446744073709551615"));
    int32_t trailing = 0, negative = 0, hex = 0;
    uint8_t byte = 0;
    int8_t signedByte = 0;
    uint16_t ushort = 0;
    int16_t shortValue = 0;
    // Starts at 99, so the 0 stored for a minus without digits can be told from a target that was
    // not written.
    int32_t loneMinus = 99;
    uint64_t largest = 0;
    mixed.ReadInteger(trailing)
        .ReadInteger(negative)
        .ReadInteger(hex)
        .ReadByte(byte)
        .ReadSByte(signedByte)
        .ReadUShort(ushort)
        .ReadShort(shortValue)
        .ReadInteger(loneMinus)
        .ReadUInt64(largest);
    EXPECT_EQ(trailing, 12);
    EXPECT_EQ(negative, -7);
    EXPECT_EQ(hex, 255);
    EXPECT_EQ(byte, 44);
    EXPECT_EQ(signedByte, -128);
    EXPECT_EQ(ushort, 1);
    EXPECT_EQ(shortValue, 32767);
    EXPECT_EQ(loneMinus, 0);
    EXPECT_EQ(largest, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(mixed.GetMatchCount(), 9);
    // The cursor moves one argument per successful read, and the lone minus counts as one too.
    EXPECT_EQ(mixed.GetCursor(), 9);

    // Both ends of the 64-bit range. The lowest value's magnitude is one more than the highest
    // positive value, so it can't be built as a positive int64_t and negated afterwards.
    ZeFormatScanner wide(ZeString("{0} {1x}"), ZeString("-9223372036854775808 7fffffffffffffff"));
    int64_t low = 0, high = 0;
    wide.ReadInt64(low).ReadInt64(high);
    EXPECT_EQ(low, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(high, std::numeric_limits<int64_t>::max());
}

TEST(ZeFormatScannerTest, FailedReadLowersTheMatchCountAndStopsLaterReads)
{
    {
        // "5" and "3" fill arguments 2 and 1, so the very first read meets the empty argument 0
        // and fails.
        ZeFormatScanner scanner(ZeString("{2}.{1}.{0}"), ZeString("5.3"));
        EXPECT_EQ(scanner.GetMatchCount(), 2);
        int32_t value = 77;
        scanner.ReadInteger(value);
        EXPECT_EQ(value, 0) << "argument 0 was never reached: its text is empty";
        // The count drops from 2 to the number of successful reads, here 0, even though arguments
        // 1 and 2 hold text.
        EXPECT_EQ(scanner.GetMatchCount(), 0);
        EXPECT_EQ(scanner.GetCursor(), 0);
    }
    {
        ZeFormatScanner scanner(ZeString("{0},{1},{2}"), ZeString("4,x,6"));
        // With -1 in all three, a stored 0 and an untouched target look different.
        int32_t a = -1, b = -1, c = -1;
        scanner.ReadInteger(a).ReadInteger(b).ReadInteger(c);
        EXPECT_EQ(a, 4);
        EXPECT_EQ(b, 0) << "a failed read still stores 0";
        EXPECT_EQ(c, -1) << "later reads do nothing";
        EXPECT_EQ(scanner.GetMatchCount(), 1);
        EXPECT_EQ(scanner.GetCursor(), 1);
    }
    {
        // The second argument "8" would be readable by itself. That its target keeps the 5 shows
        // that the failure before it blocks the read.
        ZeFormatScanner scanner(ZeString("{0} {1}"), ZeString("-7 8"));
        uint32_t first = 5, second = 5;
        scanner.ReadUnsigned(first).ReadUnsigned(second);
        EXPECT_EQ(first, 0u) << "an unsigned reader takes no sign";
        EXPECT_EQ(second, 5u);
        EXPECT_EQ(scanner.GetMatchCount(), 0);
    }
    {
        // Readers that never fail convert what is there and go on.
        ZeFormatScanner scanner(ZeString("{0},{1},{2},{3},{4}"), ZeString("x,y,,z,9"));
        // Each start value differs from the expected result, so a skipped write would be noticed.
        // The closing ReadInteger can fail, so its 9 proves that none of the reads before it
        // stopped the chain.
        int64_t big = -1;
        double real = -1;
        char16_t c = u'?';
        ZeString text = "old";
        int32_t last = 0;
        scanner.ReadInt64(big).ReadDouble(real).ReadChar(c).ReadString(text).ReadInteger(last);
        EXPECT_EQ(big, 0);
        EXPECT_EQ(real, 0.0);
        EXPECT_EQ(c, u'\0');
        EXPECT_EQ(text.ToUTF8(), "z");
        EXPECT_EQ(last, 9);
        EXPECT_EQ(scanner.GetMatchCount(), 5);
    }
}

TEST(ZeFormatScannerTest, RealReadersTakePointOrComma)
{
    struct Case
    {
        const char* input;
        double expected;
    };
    // The first point or comma is the decimal separator and a second one ends the number, so
    // "1,234.5" gives 1.234 and not 1234.5. Text behind the number is ignored, text without a
    // number gives 0, and values out of range become infinity or 0.
    const Case cases[] = {
        {"1.5", 1.5},        {"1,5", 1.5},          {"1,234.5", 1.234}, {"2e3", 2000.0}, {"-0.25x", -0.25},
        {"+4", 4.0},         {"abc", 0.0},          {"--1", 0.0},       {"0x1A", 26.0},  {"0xg", 0.0},
        {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL}, {"1e-400", 0.0},    {".5", 0.5},     {"inf", HUGE_VAL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        // A comma belongs to the number here, so the delimiter is a semicolon. No row contains
        // one, and the argument takes the input to its end.
        ZeFormatScanner scanner(ZeString("{0};"), Latin1(c.input));
        double value = -99;
        scanner.ReadDouble(value);
        EXPECT_EQ(value, c.expected);
    }
    ZeFormatScanner scanner(ZeString("{0};{1}"), ZeString("0,1;2.5"));
    float first = 0, second = 0;
    scanner.ReadFloat(first).ReadFloat(second);
    EXPECT_EQ(first, 0.1f);
    EXPECT_EQ(second, 2.5f);
    EXPECT_EQ(scanner.GetCursor(), 2);
}

// ReadInt64 and ReadDouble read an argument exactly as ZeString::ToInt64 and ToDouble read its text.
TEST(ZeFormatScannerTest, NumberReadsAreZeStringNumberReads)
{
    // None of these texts holds white space. It would end "{0}" early, and the scanner would then
    // read less than the whole text that ZeString converts.
    for (const char* text : {"12abc", "-7", "-", "ff", "FF0g", "1,5", "2e3", "0x1p4", "-0x", "1e400", "-1e-400",
                             "99999999999999999999", "inf", "x"})
    {
        SCOPED_TRACE(text);
        const ZeString input = ZeString::FromLatin1(text);
        int64_t decimal = 1;
        int64_t hexadecimal = 1;
        double real = 1.0;
        // Each scanner is a temporary that reads once; a fresh one per read is needed because a
        // read moves the cursor on.
        ZeFormatScanner("{0}", input).ReadInt64(decimal);
        ZeFormatScanner("{0x}", input).ReadInt64(hexadecimal);
        ZeFormatScanner("{0}", input).ReadDouble(real);
        EXPECT_EQ(decimal, input.ToInt64(10));
        EXPECT_EQ(hexadecimal, input.ToInt64(16));
        // 0.0 and -0.0 compare equal, so the sign is checked apart from the value. It matters for
        // results that are zero, such as that of "-1e-400".
        EXPECT_EQ(std::signbit(real), std::signbit(input.ToDouble()));
        EXPECT_EQ(real, input.ToDouble());
    }
}

TEST(ZeFormatScannerTest, CharactersAndWideText)
{
    // Argument 0 is three characters long and ReadChar takes just the first. The other two are not
    // carried over: the next read begins with argument 1 behind the equals sign.
    ZeFormatScanner scanner(ZeString("{0}={1}"), ZeString::FromUTF8("\xc3\xa9t\xc3\xa9=\xe2\x82\xac"));
    char16_t first = 0;
    ZeString rest;
    scanner.ReadChar(first).ReadString(rest);
    EXPECT_EQ(first, u'\u00e9');
    EXPECT_EQ(rest.ToUTF8(), "\xe2\x82\xac");
}

TEST(ZeFormatScannerTest, MoreReadsThanSlotsDoNothing)
{
    std::string pattern;
    std::string input;
    for (int i = 0; i < 40; ++i)
    {
        // The same index every time, as an index of 32 or more would be refused. This is how the
        // match count can grow past the number of slots.
        pattern += "{0},";
        input += std::to_string(i) + ",";
    }
    ZeFormatScanner scanner(Latin1(pattern), Latin1(input));
    EXPECT_EQ(scanner.GetMatchCount(), 40);
    ZeString text;
    for (int i = 0; i < 40; ++i)
        scanner.ReadString(text);
    // Slot 0 ends up with "39", the last text cut. The first read fetches it, the next 31
    // overwrite it with the empty texts of slots 1 to 31, and the last eight leave both text and
    // cursor alone.
    EXPECT_EQ(text.ToUTF8(), "");
    EXPECT_EQ(scanner.GetCursor(), 32);
}

// The inputs give the scan enough text to get as far as the bad placeholder; "{0} {-3}" fills
// argument 0 first. Index 32 is one past the highest slot.
TEST(ZeFormatScannerTest, BadPlaceholdersAreRefusedWhenReached)
{
    ExpectRefused("{0", "5", "Formatting string ends in an argument specification.");
    ExpectRefused("{0}:{1;0", "1:2", "Formatting string ends in an argument specification.");
    ExpectRefused("{32}", "5", "Invalid argument index in formatting string.");
    ExpectRefused("{0} {-3}", "5 6", "Invalid argument index in formatting string.");
}

TEST(ZeFormatScannerTest, RealsIgnoreTheProcessLocale)
{
    // Copied into a string because a later setlocale call may overwrite the buffer the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"})
    {
        if (std::setlocale(LC_ALL, name))
        {
            comma = name;
            break;
        }
    }
    // When no name was accepted the locale is still the old one, so skipping leaves nothing to
    // restore.
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    double point = 0, decimalComma = 0;
    ZeFormatScanner(ZeString("{0};{1}"), ZeString("1.25;2,5")).ReadDouble(point).ReadDouble(decimalComma);
    // Restored before the checks, so the tests that run later in this process see the former
    // locale whatever the outcome here.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(point, 1.25) << "under " << comma;
    EXPECT_EQ(decimalComma, 2.5) << "under " << comma;
}
