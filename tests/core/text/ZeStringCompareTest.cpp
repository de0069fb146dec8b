// Tests of accent folding and the case-insensitive, case-sensitive and natural comparisons.
#include "core/text/ZeString.h"

#include <gtest/gtest.h>

namespace
{
// The largest int32_t, passed as a count that means "up to the end of the texts".
constexpr int32_t kWhole = 2147483647;

ZeString StringCompareU(const char16_t* text)
{
    return ZeString::FromUTF16(text);
}
} // namespace

TEST(ZeStringCompareTest, FoldDiacriticMapsAccentedCharactersToTheirBase)
{
    struct Case
    {
        char16_t accented;
        char16_t base;
    };
    // Folding goes down to the bare letter: U+1EC7, an e with circumflex and dot below, gives
    // U+0065 and not a letter that still has one mark. The same happens outside Latin, as in
    // U+03AC to U+03B1 for Greek.
    const Case cases[] = {
        {0x00C0, 0x0041},
        {0x00C7, 0x0043},
        {0x00E9, 0x0065},
        {0x00F1, 0x006E},
        {0x00FF, 0x0079},
        {0x011E, 0x0047},
        {0x1EC7, 0x0065},
        {0x304C, 0x304B},
        {0x1F00, 0x03B1},
        {0x03AC, 0x03B1},
        {0x0419, 0x0418},
        {0x0457, 0x0456},
        {0x01D5, 0x0055},
        {0x0385, 0x00A8},
        {0x2260, 0x003D},
        {0xFB1D, 0x05D9},
        {0xFB4E, 0x05E4},
        // Unchanged: below U+00C0, single-character mappings, letters without a decomposition,
        // Hangul, the excluded U+0344 and Balinese letters, surrogates and the end of the range.
        {0x00BF, 0x00BF},
        {0x0041, 0x0041},
        {0x212B, 0x212B},
        {0x2126, 0x2126},
        {0x1F71, 0x1F71},
        {0x00D8, 0x00D8},
        {0x00C6, 0x00C6},
        {0x00DF, 0x00DF},
        {0x0110, 0x0110},
        {0xAC00, 0xAC00},
        {0x0344, 0x0344},
        {0x1B06, 0x1B06},
        {0x1B43, 0x1B43},
        {0xD800, 0xD800},
        {0xFB4F, 0xFB4F},
        {0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases)
    {
        // The cast makes the stream print the code as a hexadecimal number, which identifies the
        // failing row.
        SCOPED_TRACE(testing::Message() << std::hex << static_cast<int>(c.accented));
        EXPECT_EQ(static_cast<int>(FoldDiacritic(c.accented)), static_cast<int>(c.base));
    }
}

TEST(ZeStringCompareTest, RangeComparisonsReturnTheDifferenceOfTheFirstUnequalCharacters)
{
    // NoCase ignores accents and ASCII case, while Range folds accents but keeps case.
    enum class Op
    {
        NoCase,
        Range
    };
    struct Case
    {
        const char* name;
        Op op;
        ZeString a;
        int32_t aStart;
        ZeString b;
        int32_t bStart;
        int32_t count;
        int32_t expected;
    };
    // The result is the difference of the folded units where the texts first differ, with 0
    // standing for the end of a text: "ab" against "abc" gives 0 - 99 = -99. '[' and '{' are 32
    // apart, just like a capital and its small letter, so lowering by setting that bit without
    // checking for a letter would make them equal.
    const Case cases[] = {
        {"accents and case ignored", Op::NoCase, StringCompareU(u"R\u00E9sum\u00E9"), 0, "RESUME", 0, kWhole, 0},
        {"case counts", Op::Range, StringCompareU(u"R\u00E9sum\u00E9"), 0, "RESUME", 0, kWhole, 'e' - 'E'},
        {"accents folded case-sensitively", Op::Range, StringCompareU(u"R\u00C9SUM\u00C9"), 0, "RESUME", 0, kWhole, 0},
        {"last letter differs", Op::NoCase, "abc", 0, "abd", 0, kWhole, -1},
        {"shorter text meets a letter", Op::NoCase, "ab", 0, "abc", 0, kWhole, -99},
        {"longer text", Op::NoCase, "abc", 0, "AB", 0, kWhole, 'c'},
        {"count stops before the difference", Op::NoCase, "abcX", 0, "ABCy", 0, 3, 0},
        {"count reaches the difference", Op::NoCase, "abcX", 0, "ABCy", 0, 4, 'x' - 'y'},
        {"count zero", Op::Range, "a", 0, "b", 0, 0, 0},
        {"starts inside both", Op::NoCase, "xxHello", 2, "HELLO world", 0, 5, 0},
        {"start to the end", Op::Range, "xxab", 2, "ab", 0, kWhole, 0},
        {"8-bit literal 0xC9 equals e", Op::NoCase, "\xC9", 0, StringCompareU(u"e"), 0, kWhole, 0},
        {"8-bit literal 0xC9 is E", Op::Range, "\xC9", 0, StringCompareU(u"e"), 0, kWhole, 'E' - 'e'},
        {"wide characters as unsigned units", Op::Range, StringCompareU(u"\uFFFF"), 0, "", 0, kWhole, 65535},
        {"other scripts keep their case", Op::NoCase, StringCompareU(u"\u0416"), 0, StringCompareU(u"\u0436"), 0,
         kWhole, 0x0416 - 0x0436},
        {"only ASCII letters are lowered", Op::NoCase, "[", 0, "{", 0, kWhole, '[' - '{'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t got = c.op == Op::NoCase ? c.a.CompareNoCase(c.aStart, c.b, c.bStart, c.count)
                                               : c.a.CompareRange(c.aStart, c.b, c.bStart, c.count);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(ZeStringCompareTest, EveryStorageModeComparesByItsCharacters)
{
    // The text is longer than the inline room so that MakeWritable has to move the copy into a
    // heap block.
    const ZeString literal = "Preset \xC9t\xE9 number one for the long text test, more than sixty chars";
    ZeString shared = literal;
    shared.MakeWritable();
    ASSERT_EQ(shared.Mode(), ZeStringMode::Shared);
    const ZeStringT<24> name = ZeString(StringCompareU(u"preset \u00E9T\u00C9"));
    ASSERT_EQ(name.Mode(), ZeStringMode::Inline);
    const ZeStringT<4> tiny = ZeString("PRE");

    EXPECT_EQ(literal.CompareNoCase(0, shared, 0, kWhole), 0);
    EXPECT_EQ(shared.CompareRange(0, literal, 0, kWhole), 0);
    // The first 10 characters are "Preset Été", which is all that name holds. With the whole
    // length the literal goes on with a space where name has ended, so the result is 32 - 0 and
    // positive.
    EXPECT_EQ(name.CompareNoCase(0, literal, 0, 10), 0);
    EXPECT_EQ(literal.CompareNoCase(0, name, 0, 10), 0);
    EXPECT_GT(literal.CompareNoCase(0, name, 0, kWhole), 0);
    EXPECT_EQ(tiny.CompareNoCase(0, shared, 0, 3), 0);
    EXPECT_TRUE(ZeString("ABC").EqualsNoCase(ZeStringT<4>(ZeString("abc"))));
    // Equality looks at the full length; a common beginning is not enough.
    EXPECT_FALSE(ZeString("ABC").EqualsNoCase(ZeString("abcd")));
}

TEST(ZeStringCompareTest, NaturalOrderComparesLeadingNumbersByValue)
{
    enum class Sign
    {
        Less,
        Equal,
        Greater
    };
    struct Case
    {
        const char* a;
        const char* b;
        int32_t count;
        Sign sign;
        int32_t exact; // checked when not 0
    };
    // A number counts by value only at the start of a word. "Take 2" comes before "Take 10"
    // because 2 < 10, but in "file10" and "file9" the digits are compared as characters: '1' - '9'
    // = -8. The size of a result is not symmetric: "10" against "10 a" gives -32, the reverse
    // gives 1. Count may cut a number: 6 characters of "Take 10" and "Take 11" are both "Take 1".
    // The two 17-digit numbers exceed 32 bits and would round to the same double.
    const Case cases[] = {
        {"Take 2", "Take 10", kWhole, Sign::Less, -1},
        {"Take 10", "Take 2", kWhole, Sign::Greater, 1},
        {"file10", "file9", kWhole, Sign::Less, '1' - '9'},
        {"file 9", "file 10", kWhole, Sign::Less, -1},
        {"007", "7", kWhole, Sign::Equal, 0},
        {"10 b", "10 a", kWhole, Sign::Greater, 1},
        {"10", "10 a", kWhole, Sign::Less, -32},
        {"10 a", "10", kWhole, Sign::Greater, 1},
        {"10a", "10", kWhole, Sign::Greater, 1},
        {"TAKE 2 mix", "take 02 MIX", kWhole, Sign::Equal, 0},
        {"Take 2 a", "Take 2 b", kWhole, Sign::Less, -1},
        {"Track 3 - Intro", "Track 3 - Outro", kWhole, Sign::Less, 'i' - 'o'},
        {"R\xE9sum\xE9 1", "resume 1", kWhole, Sign::Equal, 0},
        {"abc", "abd", kWhole, Sign::Less, -1},
        {"ab", "abc", kWhole, Sign::Less, -99},
        {"", "", kWhole, Sign::Equal, 0},
        {"", "1", kWhole, Sign::Less, -'1'},
        {"x", "y", 0, Sign::Equal, 0},
        {"Take 10", "Take 11", 6, Sign::Equal, 0},
        {"Take 10", "Take 11", 7, Sign::Less, -1},
        {"ab cd", "ab ce", 4, Sign::Equal, 0},
        {"12345678901234567 x", "12345678901234568 x", kWhole, Sign::Less, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.a << "\" vs \"" << c.b << "\" count " << c.count);
        // Borrow wraps the C string without a copy, so the numbers are read from 8-bit storage
        // here; the next test covers UTF-16.
        const int32_t got = ZeString::Borrow(c.a).CompareNatural(0, ZeString::Borrow(c.b), 0, c.count);
        switch (c.sign)
        {
        case Sign::Less: EXPECT_LT(got, 0); break;
        case Sign::Equal: EXPECT_EQ(got, 0); break;
        case Sign::Greater: EXPECT_GT(got, 0); break;
        }
        if (c.exact != 0)
        {
            EXPECT_EQ(got, c.exact);
        }
    }
}

TEST(ZeStringCompareTest, NaturalOrderAcrossWideAndLiteralTexts)
{
    // The escapes spell the digits "10", followed by an accented word that must equal plain "ETE".
    const ZeString wide = StringCompareU(u"Take \u0031\u0030 \u00E9t\u00E9");
    EXPECT_EQ(wide.CompareNatural(0, ZeString("take 10 ETE"), 0, kWhole), 0);
    EXPECT_LT(ZeString("take 9 ete").CompareNatural(0, wide, 0, kWhole), 0);
    // A start inside the text begins there, so a number at the start compares by value.
    EXPECT_LT(ZeString("xx9").CompareNatural(2, ZeString("10"), 0, kWhole), 0);
}
