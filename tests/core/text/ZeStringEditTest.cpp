// Tests of ZeString editing, searching and export to buffers.
#include "core/containers/ZeArray.h"
#include "core/containers/ZeMemoryBlock.h"
#include "core/text/ZeString.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Gives a text in UTF-16 storage, whereas ZeString("...") borrows the 8-bit literal. Many tests
// use both, because the editing code has to read either form.
ZeString StringEditWide(const char16_t* text)
{
    return ZeString::FromUTF16(text);
}

// A text of count characters that lives in a heap block.
ZeString HeapText(int32_t count)
{
    std::u16string text;
    // The letters repeat after z, so the unit at index i is 'a' + i % 26 and a test can tell from
    // a character where a cut began.
    for (int32_t i = 0; i < count; ++i)
        text.push_back(static_cast<char16_t>(u'a' + i % 26));
    ZeString s = ZeString::FromUTF16(text);
    // The count must be too large for inline storage, which holds up to 59 characters; otherwise
    // the block and reference checks of the callers would mean nothing.
    EXPECT_EQ(s.Mode(), ZeStringMode::Shared);
    return s;
}
} // namespace

TEST(ZeStringEditTest, MidCutsStartAndCountToTheText)
{
    struct Case
    {
        const char* name;
        int32_t start;
        int32_t count;
        const char* expected;
    };
    // A negative start is raised to 0 without shortening the count: start -5 with count 3 gives
    // "abc", not an empty text. A count that runs past the end is cut, so callers can pass a large
    // one to get the rest.
    const Case cases[] = {
        {"negative start counts as 0", -5, 3, "abc"},
        {"count cut to the end", 4, 10, "ef"},
        {"start at the end", 6, 1, ""},
        {"start past the end", 9, 1, ""},
        {"zero count", 2, 0, ""},
        {"negative count", 2, -1, ""},
        {"inside", 1, 3, "bcd"},
        {"whole", 0, 6, "abcdef"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeString("abcdef").Mid(c.start, c.count).ToUTF8(), c.expected);
        EXPECT_EQ(StringEditWide(u"abcdef").Mid(c.start, c.count).ToUTF8(), c.expected);
    }
}

TEST(ZeStringEditTest, MidOfTheWholeTextCopiesByTheCopyRule)
{
    const ZeString literal("abcdef");
    // A request that covers the whole text is an ordinary copy: a literal stays borrowed and keeps
    // the same pointer, and a heap block gains one more owner.
    const ZeString borrowed = literal.Mid(0, 100);
    EXPECT_EQ(borrowed.Mode(), ZeStringMode::Literal);
    EXPECT_EQ(borrowed.LiteralData(), literal.LiteralData());

    const ZeString heap = HeapText(100);
    const ZeString shared = heap.Mid(0, 100);
    EXPECT_EQ(shared.WideData(), heap.WideData());
    EXPECT_EQ(heap.ReferenceCount(), 2);

    // A part of the text gets new storage: inline below 60 characters, else its own block.
    const ZeString shortPart = heap.Mid(1, 59);
    EXPECT_EQ(shortPart.Mode(), ZeStringMode::Inline);
    EXPECT_TRUE(shortPart == heap.Mid(1, 59));
    const ZeString longPart = heap.Mid(1, 99);
    EXPECT_EQ(longPart.Mode(), ZeStringMode::Shared);
    EXPECT_NE(longPart.WideData(), heap.WideData());
    EXPECT_EQ(longPart.ReferenceCount(), 1);
    // The part began at index 1, so its first unit is the second letter.
    EXPECT_EQ(longPart[0], u'b');
    EXPECT_EQ(longPart.Length(), 99);

    // Literal bytes are widened to the code units 0 to 255.
    const ZeString part = ZeString("x\xE9y").Mid(1, 2);
    EXPECT_EQ(part.Mode(), ZeStringMode::Inline);
    EXPECT_EQ(part.ToUTF16(), u"\u00E9y");
}

TEST(ZeStringEditTest, FindCharAndReverseFindChar)
{
    // The literal byte 0xE9 is the character U+00E9.
    const ZeString literal("caf\xE9!");
    EXPECT_EQ(literal.FindChar(u'\u00E9', 0), 3);
    // The character at the start position itself is examined. The text has 5 characters, so starts
    // 5 and 6 have nothing left to look at and give -1.
    EXPECT_EQ(literal.FindChar(u'!', 4), 4);
    EXPECT_EQ(literal.FindChar(u'c', 1), -1);
    EXPECT_EQ(literal.FindChar(u'!', 5), -1);
    EXPECT_EQ(literal.FindChar(u'!', 6), -1);
    EXPECT_EQ(ZeString().FindChar(u'a', 0), -1);

    const ZeString path = StringEditWide(u"a.b.c");
    // The dots are at 1 and 3. The search goes down from the start position, which is included and
    // is lowered to the last character if it lies beyond it. A negative start finds nothing.
    EXPECT_EQ(path.ReverseFindChar(u'.', 100), 3);
    EXPECT_EQ(path.ReverseFindChar(u'.', 2), 1);
    EXPECT_EQ(path.ReverseFindChar(u'.', 0), -1);
    EXPECT_EQ(path.ReverseFindChar(u'c', 4), 4);
    EXPECT_EQ(path.ReverseFindChar(u'.', -1), -1);
    EXPECT_EQ(ZeString().ReverseFindChar(u'.', 5), -1);
}

TEST(ZeStringEditTest, CountCharCountsFromTheStartToTheEnd)
{
    struct Case
    {
        const char* name;
        ZeString text;
        char16_t c;
        int32_t start;
        int32_t expected;
    };
    // The slashes are at 1 and 3, so a count from 2 sees one of them.
    const Case cases[] = {
        {"slashes from the start", StringEditWide(u"a/b/c"), u'/', 0, 2},
        {"from the middle", StringEditWide(u"a/b/c"), u'/', 2, 1},
        {"start past the end", StringEditWide(u"a/b/c"), u'/', 9, 0},
        {"literal bytes are compared", ZeString("caf\xE9\xE9"), u'\u00E9', 0, 2},
        {"empty text", ZeString(), u'/', 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text.CountChar(c.c, c.start), c.expected);
    }
}

TEST(ZeStringEditTest, FindAndFindNoCase)
{
    struct Case
    {
        const char* name;
        ZeString text;
        ZeString search;
        int32_t start;
        int32_t find;
        int32_t findNoCase;
    };
    // An empty search text is never found, not even in an empty text. In "xxabcAbC" the match at 2
    // lies before the start of 3, so only the one at 5 counts. FindNoCase ignores ASCII case but
    // not accents, unlike CompareNoCase, which folds both.
    const Case cases[] = {
        {"empty search text", "abc", "", 0, -1, -1},
        {"empty search in empty text", "", "", 0, -1, -1},
        {"start equal to the length", "abc", "c", 3, -1, -1},
        {"start past the length", "abc", "a", 4, -1, -1},
        {"first match", "abcab", "ab", 0, 0, 0},
        {"match after start", "abcab", "ab", 1, 3, 3},
        {"match at the very end", "abcab", "cab", 0, 2, 2},
        {"longer than the text", "ab", "abc", 0, -1, -1},
        {"case differs", "xxAbC", "abc", 0, -1, 2},
        {"searched text upper case", "xxabcAbC", "ABC", 3, -1, 5},
        {"literal and wide mixed", StringEditWide(u"x\u00E9y"), "\xE9y", 0, 1, 1},
        {"accents are not folded", StringEditWide(u"\u00E0bc"), "ABC", 0, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text.Find(c.search, c.start), c.find);
        EXPECT_EQ(c.text.FindNoCase(c.search, c.start), c.findNoCase);
    }
}

TEST(ZeStringEditTest, FindReverseNoCase)
{
    const ZeString text("abcAB");
    // The start is the last position at which a match may begin, not where it must end. From 2 the
    // match at 3 is too late, so the one at 0 is found, and "cab" from 4 is found at 2 although it
    // reaches the end of the text.
    EXPECT_EQ(text.FindReverseNoCase("ab", 10), 3);
    EXPECT_EQ(text.FindReverseNoCase("AB", 2), 0);
    EXPECT_EQ(text.FindReverseNoCase("cab", 4), 2);
    EXPECT_EQ(text.FindReverseNoCase("abcabc", 10), -1);
    EXPECT_EQ(text.FindReverseNoCase("x", 10), -1);
    EXPECT_EQ(text.FindReverseNoCase("\\", 10), -1);
}

TEST(ZeStringEditTest, SplitAppendsThePartsBetweenSeparators)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected; // the parts joined by '|'
    };
    // A part ends at each separator, and the rest of the text forms one more part only if it isn't
    // empty. So "a,b," gives two parts, "," gives one empty part and an empty text gives none.
    const Case cases[] = {
        {"plain", "a,b,c", "x|a|b|c"},        {"separators meet", "a,,b", "x|a|-|b"},
        {"leading separator", ",a", "x|-|a"}, {"trailing separator adds no part", "a,b,", "x|a|b"},
        {"only a separator", ",", "x|-"},     {"empty string adds nothing", "", "x"},
        {"no separator", "abc", "x|abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<ZeString> parts;
        parts.Add(ZeString("x")); // the array is not cleared first
        // The last argument is stored in place of an empty part, which is why the expected texts
        // show "-" between two separators that meet.
        ZeString::Borrow(c.text).Split(u',', parts, "-");
        std::string joined;
        for (int32_t i = 0; i < parts.Count(); ++i)
            joined += (i ? "|" : "") + parts[i].ToUTF8();
        EXPECT_EQ(joined, c.expected);
    }

    // SplitByChar has no such replacement, so the part between the two semicolons stays empty. The
    // final semicolon adds no fourth part.
    ZeArray<ZeString> parts;
    ZeString::FromUTF16(u"\u00E9;;z;").SplitByChar(u';', parts);
    ASSERT_EQ(parts.Count(), 3);
    EXPECT_EQ(parts[0].ToUTF16(), u"\u00E9");
    EXPECT_TRUE(parts[1].IsEmpty());
    EXPECT_EQ(parts[2].ToUTF8(), "z");
}

TEST(ZeStringEditTest, SplitToIntegersReadsTheDigitsAtEachPartsStart)
{
    struct Case
    {
        const char* text;
        // The leading 7 is the value already in the array. Reading a part stops at the first
        // character that isn't a digit, and a part that doesn't begin with a number gives 0:
        // "12ab" is 12, while " 3" is 0 because a blank is not skipped. Values too large for
        // int32_t stop at 2147483647. A separator at the end adds no value.
        std::vector<int32_t> expected;
    } cases[] = {{"2,3", {7, 2, 3}},
                 {",5", {7, 0, 5}},
                 {"2,,3", {7, 2, 0, 3}},
                 {"2, 3", {7, 2, 0}},
                 {"-4,12ab,x,", {7, -4, 12, 0}},
                 {"-", {7, 0}},
                 {"", {7}},
                 {"99999999999,1", {7, 2147483647, 1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeArray<int32_t> values;
        values.Add(7); // the array is not cleared first
        ZeString::FromUTF8(c.text).SplitToIntegers(u',', values, 0);
        EXPECT_EQ(std::vector<int32_t>(values.begin(), values.end()), c.expected);
    }
}

TEST(ZeStringEditTest, SplitByTextFindsTheSeparatorInAnyCase)
{
    struct Case
    {
        const char* text;
        const char* separator;
        const char* expected; // parts joined by '|', after the "x" already in the array
    };
    // Each separator closes a part, even an empty one, and an empty rest is dropped: "----" holds
    // two separators and gives two empty parts, shown as "x||". An empty separator never matches,
    // so the whole text becomes one part.
    const Case cases[] = {
        {"a--b--", "--", "x|a|b"}, {"--a", "--", "x||a"},
        {"----", "--", "x||"},     {"oneANDtwoandthree", "and", "x|one|two|three"},
        {"abc", "--", "x|abc"},    {"", "--", "x"},
        {"abc", "", "x|abc"},      {"a-b", "a-b", "x|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeArray<ZeString> parts;
        parts.Add(ZeString("x")); // the array is not cleared first
        ZeString::Borrow(c.text).SplitByText(ZeString::Borrow(c.separator), parts);
        std::string joined;
        for (int32_t i = 0; i < parts.Count(); ++i)
            joined += (i ? "|" : "") + parts[i].ToUTF8();
        EXPECT_EQ(joined, c.expected);
    }
}

TEST(ZeStringEditTest, DeleteAndInsert)
{
    ZeString s("abcdef");
    // Unlike Mid, Delete does not raise a negative start to 0; it leaves the text alone. The same
    // goes for a start at the end and a count of 0, while a count that is too large is cut to the
    // end.
    s.Delete(-1, 2);
    EXPECT_EQ(s.ToUTF8(), "abcdef");
    s.Delete(6, 1);
    EXPECT_EQ(s.ToUTF8(), "abcdef");
    s.Delete(1, 0);
    EXPECT_EQ(s.ToUTF8(), "abcdef");
    s.Delete(1, 2);
    EXPECT_EQ(s.ToUTF8(), "adef");
    s.Delete(2, 100);
    EXPECT_EQ(s.ToUTF8(), "ad");
    // The unit after the last character must be 0 after each edit, as the text is also read as a
    // terminated string.
    EXPECT_EQ(s[2], 0);

    ZeString t("ace");
    t.Insert(1, "b");
    // A position past the end appends: "abce" becomes "abcef", and the 'd' then goes in at 3.
    t.Insert(100, "f");
    t.Insert(3, ZeString("d"));
    t.Insert(0, StringEditWide(u"\u00E9"));
    EXPECT_EQ(t.ToUTF16(), u"\u00E9abcdef");
    EXPECT_EQ(t[t.Length()], 0);

    // Growing from inline room into a heap block keeps the text.
    ZeStringT<4> small("ab");
    small.Insert(1, "XYZ");
    EXPECT_EQ(small.ToUTF8(), "aXYZb");
    EXPECT_EQ(small.Mode(), ZeStringMode::Shared);

    // Inserting a string into itself inserts its old text.
    ZeString self("abc");
    // The source is the string being changed, so moving its tail must not disturb the characters
    // still to be copied: 'a' + "abc" + "bc" gives "aabcbc".
    self.Insert(1, self);
    EXPECT_EQ(self.ToUTF8(), "aabcbc");
    ZeString heap = HeapText(70);
    const std::u16string before = heap.ToUTF16();
    // Here the text has to grow to 140 characters while the block it is copied from is its own.
    heap.Insert(70, heap);
    EXPECT_EQ(heap.ToUTF16(), before + before);
}

TEST(ZeStringEditTest, ReplaceCharAndReplaceAll)
{
    ZeString empty;
    EXPECT_EQ(empty.ReplaceChar(u'a', u'b'), 0);
    // With nothing to replace, the text is not widened and still borrows its literal.
    EXPECT_EQ(empty.Mode(), ZeStringMode::Literal);
    ZeString s("banana");
    EXPECT_EQ(s.ReplaceChar(u'a', u'o'), 3);
    EXPECT_EQ(s.ToUTF8(), "bonono");

    struct Case
    {
        const char* name;
        const char* text;
        const char* search;
        const char* replacement;
        bool caseSensitive;
        const char* expected;
        int32_t count;
    };
    // The search goes on after the inserted text, so "a" replaced by "aa" ends after two
    // replacements instead of matching its own output. Matches are taken from the left and don't
    // overlap: "aaa" has "aa" once, then a single 'a' remains.
    const Case cases[] = {
        {"replacement holds the search text", "aXa", "a", "aa", true, "aaXaa", 2},
        {"no overlap, left to right", "aaa", "aa", "b", true, "ba", 1},
        {"case-insensitive", "AxaXA", "xa", "-", false, "A--", 2},
        {"case-sensitive skips other case", "AxaXA", "xa", "-", true, "A-XA", 1},
        {"replace by nothing", "a,b,,c", ",", "", true, "abc", 3},
        {"whole text", "abc", "abc", "", true, "", 1},
        {"no match", "abc", "x", "y", true, "abc", 0},
        {"empty search text", "abc", "", "y", true, "abc", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The table holds plain C strings; Borrow points at them, so the replacement must write
        // into storage of the string's own.
        ZeString text = ZeString::Borrow(c.text);
        EXPECT_EQ(text.ReplaceAll(ZeString::Borrow(c.search), ZeString::Borrow(c.replacement), c.caseSensitive),
                  c.count);
        EXPECT_EQ(text.ToUTF8(), c.expected);
    }

    // A string searched for in itself.
    ZeString self("abc");
    // The search text is the string that is being rewritten, so it must stay readable until the
    // search is over.
    EXPECT_EQ(self.ReplaceAll(self, "x", true), 1);
    EXPECT_EQ(self.ToUTF8(), "x");
}

TEST(ZeStringEditTest, ReplaceCharacterIgnoresAsciiCaseAndSkipsTheInsertedText)
{
    struct Case
    {
        const char* name;
        const char16_t* text;
        char16_t c;
        const char16_t* with;
        const char16_t* expected;
        int32_t count;
    };
    // In "bBb" the inserted "B" would match 'b' again if it were searched, and the replacement
    // would never end; the count of 3 shows that only the old characters are visited. Case is
    // ignored for ASCII letters only, so U+00E9 does not find U+00C9.
    const Case cases[] = {
        {"either case, inserted text not searched", u"aA", u'a', u"aa", u"aaaa", 2},
        {"upper-case character finds lower case", u"xax", u'A', u"-", u"x-x", 1},
        {"by nothing", u"a,b,,c", u',', u"", u"abc", 3},
        {"inserted text holds the other case", u"bBb", u'b', u"B", u"BBB", 3},
        {"accented letters keep their case", u"\u00C9\u00E9", u'\u00E9', u"e", u"\u00C9e", 1},
        {"no match leaves the text", u"abc", u'z', u"y", u"abc", 0},
        {"empty text", u"", u'a', u"b", u"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeString text = StringEditWide(c.text);
        EXPECT_EQ(text.ReplaceCharacter(c.c, StringEditWide(c.with)), c.count);
        EXPECT_EQ(text.ToUTF16(), c.expected);
    }

    // The text may be the string itself: it replaces with the old text.
    ZeString self("a-b");
    // The replacement is the old text "a-b" and not the half-built result: 'a' + "a-b" + 'b'.
    EXPECT_EQ(self.ReplaceCharacter(u'-', self), 1);
    EXPECT_EQ(self.ToUTF8(), "aa-bb");
}

TEST(ZeStringEditTest, FoldDiacriticsGivesBaseLettersInWritableUTF16)
{
    struct Case
    {
        const char* name;
        ZeString text;
        const char16_t* expected;
    };
    // U+01E2 loses its macron and becomes U+00C6, which has no base letter and therefore stays.
    const Case cases[] = {
        {"accented letters", StringEditWide(u"Cr\u00E8me Br\u00FBl\u00E9e \u0139"), u"Creme Brulee L"},
        {"letters without a base stay", StringEditWide(u"\u00C6\u00D8\u00DF\u03A9"), u"\u00C6\u00D8\u00DF\u03A9"},
        {"one step only", StringEditWide(u"\u01E2"), u"\u00C6"},
        {"below 192 unchanged", StringEditWide(u"\u00BF\u00A9abc"), u"\u00BF\u00A9abc"},
        {"8-bit literal is widened first", ZeString("caf\xE9 \xC5"), u"cafe A"},
        {"empty literal", ZeString(), u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The edit needs a string that isn't const, and the copy shares the storage of the table's
        // text, so the edit must first get its own.
        ZeString text = c.text;
        text.FoldDiacritics();
        EXPECT_EQ(text.ToUTF16(), c.expected);
        // The text ends up in writable storage even when no character was changed, as in the row
        // with the empty literal.
        EXPECT_NE(text.Mode(), ZeStringMode::Literal);
    }

    // A copy that shared the block keeps its accents.
    std::u16string accented(80, u'\u00E9');
    const ZeString original = ZeString::FromUTF16(accented);
    ZeString copy = original;
    copy.FoldDiacritics();
    EXPECT_EQ(copy.ToUTF16(), std::u16string(80, u'e'));
    EXPECT_EQ(original.ToUTF16(), accented);
}

TEST(ZeStringEditTest, TruncateCutsOnlyLongerTextsAndWritesPrivately)
{
    // The array is static and named so that the test can check its characters after each cut.
    static const char kLiteral[] = "abcdef";
    struct Case
    {
        const char* name;
        int32_t length;
        const char* expected;
        ZeStringMode mode;
    };
    // A cut writes a 0 into the text, which must not happen in a borrowed literal, so the text
    // moves inline first. A length equal to or above the current one writes nothing, and the
    // literal stays borrowed.
    const Case literalCases[] = {
        {"shorter", 3, "abc", ZeStringMode::Inline},
        {"to nothing", 0, "", ZeStringMode::Inline},
        {"equal changes nothing", 6, "abcdef", ZeStringMode::Literal},
        {"longer changes nothing", 50, "abcdef", ZeStringMode::Literal},
    };
    for (const Case& c : literalCases)
    {
        SCOPED_TRACE(c.name);
        ZeString s(kLiteral);
        s.Truncate(c.length);
        EXPECT_EQ(s.ToUTF8(), c.expected);
        EXPECT_EQ(s.Length(), static_cast<int32_t>(std::strlen(c.expected)));
        EXPECT_EQ(s.Mode(), c.mode);
        EXPECT_EQ(s[s.Length()], 0);
        EXPECT_STREQ(kLiteral, "abcdef");
    }

    // A shared block: the copy is cut, the original keeps its text and its own reference.
    const ZeString original = HeapText(100);
    ZeString copy = original;
    copy.Truncate(10);
    EXPECT_EQ(copy.ToUTF8(), "abcdefghij");
    EXPECT_EQ(copy[10], 0);
    EXPECT_EQ(original.Length(), 100);
    // The copy has given up its share of the block, so the original is the sole owner again.
    EXPECT_EQ(original.ReferenceCount(), 1);

    // A block of its own is cut in place.
    ZeString own = HeapText(100);
    const char16_t* block = own.WideData();
    own.Truncate(70);
    // With a single owner there is nobody to protect, so the block is kept and its address doesn't
    // change. 70 characters would not fit inline anyway.
    EXPECT_EQ(own.WideData(), block);
    EXPECT_EQ(own.Length(), 70);
    EXPECT_EQ(own[70], 0);
}

TEST(ZeStringEditTest, CharacterFilters)
{
    // '@' and '[' are the codes just before 'A' and just after 'Z', so they catch a range check
    // that is off by one. Accented capitals are outside the range and stay.
    ZeString lower = StringEditWide(u"ABC xyz \u00C0\u00C9[@");
    lower.MakeLower();
    EXPECT_EQ(lower.ToUTF16(), u"abc xyz \u00C0\u00C9[@");

    struct TrimCase
    {
        const char* name;
        ZeString text;
        const char16_t* expected;
    };
    // Trim takes each code up to 32 as blank, 0 included, but not U+00A0. The text with a 0 inside
    // needs its length of 4 given, since a terminated literal would end at that 0. It is also
    // split after "\x01" because the 'a' would otherwise be read as part of the escape.
    const TrimCase trims[] = {
        {"both ends", " \t a b\r\n", u"a b"},
        {"only blanks", "   ", u""},
        {"empty", "", u""},
        {"nothing to trim", "ab", u"ab"},
        {"control codes and zero count as blanks",
         ZeString::FromUTF16(u"\x01"
                             u"a\x1F\x00",
                             4),
         u"a"},
        {"no-break space is kept", StringEditWide(u"\u00A0a"), u"\u00A0a"},
    };
    for (const TrimCase& c : trims)
    {
        SCOPED_TRACE(c.name);
        ZeString s = c.text;
        s.Trim();
        EXPECT_EQ(s.ToUTF16(), c.expected);
        EXPECT_EQ(s[s.Length()], 0);
        // Trim makes the text writable before it looks for blanks, so a literal with nothing to
        // trim is widened too.
        EXPECT_NE(s.Mode(), ZeStringMode::Literal);
    }

    // Only ASCII letters and digits remain; the accented letter goes as well as the signs and the
    // blank.
    ZeString alnum = StringEditWide(u"a-b_c 1\u00E92Z");
    alnum.KeepAlphanumeric();
    EXPECT_EQ(alnum.ToUTF8(), "abc12Z");

    // The length of 13 is given because the text contains a 0. Tab, line feed and the 0 itself
    // stay; the carriage return and the codes 1, 8, 0x0B and 0x1F go. That leaves 8 units.
    ZeString control = ZeString::FromUTF16(u"a\tb\r\nc\x01\x08\x0B\x1F\x00 d", 13);
    control.RemoveControlCharacters();
    EXPECT_EQ(control.ToUTF16(), std::u16string(u"a\tb\nc\0 d", 8));
}

TEST(ZeStringEditTest, KeepAlphanumericAndSpace)
{
    struct Case
    {
        const char* name;
        ZeString text;
        const char16_t* expected;
    };
    // Of all the blanks only the plain space U+0020 is kept, and nothing is trimmed: a text of
    // three spaces comes back unchanged.
    const Case cases[] = {
        {"punctuation dropped, spaces kept", ZeString::Borrow("Bass #1 (new)"), u"Bass 1 new"},
        {"accented letters and tabs dropped", StringEditWide(u"\u00E9t\u00E9\t2 x"), u"t2 x"},
        {"no-break space dropped", StringEditWide(u"a\u00A0b c"), u"ab c"},
        {"only spaces", ZeString::Borrow("   "), u"   "},
        {"nothing kept", ZeString::Borrow("#-()"), u""},
        {"empty", ZeString(), u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeString s = c.text;
        s.KeepAlphanumericAndSpace();
        EXPECT_EQ(s.ToUTF16(), c.expected);
        EXPECT_EQ(s[s.Length()], 0);
    }
}

TEST(ZeStringEditTest, RemoveWhiteSpace)
{
    struct Case
    {
        const char* name;
        ZeString text;
        std::u16string expected;
    };
    // The same rule as in Trim decides what a blank is, but blanks are taken out everywhere and
    // not just at the ends. The length of 7 lets the text carry a 0 in the middle.
    const Case cases[] = {
        {"space, tab and line breaks", ZeString::Borrow(" a\tb\r\n"), u"ab"},
        {"every code up to 32, 0 included", ZeString::FromUTF16(u"\x01x\x00y\x1F z", 7), u"xyz"},
        {"no-break space and 33 stay", StringEditWide(u"a\u00A0!b"), u"a\u00A0!b"},
        {"nothing to remove", ZeString::Borrow("peak(1000)"), u"peak(1000)"},
        {"only blanks", ZeString::Borrow(" \t "), u""},
        {"empty", ZeString(), u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeString s = c.text;
        // This second owner is made before the edit, so removing characters in place would show in
        // it.
        const ZeString kept = s;
        s.RemoveWhiteSpace();
        EXPECT_EQ(s.ToUTF16(), c.expected);
        EXPECT_EQ(s[s.Length()], 0);
        // A copy made before is left as it was.
        EXPECT_EQ(kept.Length(), c.text.Length());
    }
}

TEST(ZeStringEditTest, EncodeEntities)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected;
    };
    // The line feed is written as a numeric entity. An '&' is escaped without looking at what
    // follows it, so encoding twice changes the text twice: "&amp;" turns into "&amp;amp;". Encode
    // a text once only.
    const Case cases[] = {
        {"all six", "a&b<c>'d\"e\nf", "a&amp;b&lt;c&gt;&apos;d&quot;e&#10;f"},
        {"existing entity is escaped again", "&amp;", "&amp;amp;"},
        {"nothing to escape", "plain text", "plain text"},
        {"only specials", "<>", "&lt;&gt;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeString s = ZeString::Borrow(c.text);
        s.EncodeEntities();
        EXPECT_EQ(s.ToUTF8(), c.expected);
    }
    // The entity makes the text longer, and the unit above 255 before it must come through
    // unchanged.
    ZeString wide = StringEditWide(u"\u20AC<");
    wide.EncodeEntities();
    EXPECT_EQ(wide.ToUTF16(), u"\u20AC&lt;");
}

TEST(ZeStringEditTest, WritingIntoACopyLeavesTheOriginal)
{
    struct Case
    {
        const char* name;
        std::function<void(ZeString&)> edit;
    };
    // Each edit must really change " aB<\r", because the loop expects the copy to differ from the
    // original and the literal to be widened. An edit added here has to find something to do in
    // that text: the leading blank, 'a', 'B', '<' or the carriage return.
    const Case cases[] = {
        {"Delete", [](ZeString& s) { s.Delete(0, 1); }},
        {"Insert", [](ZeString& s) { s.Insert(0, "x"); }},
        {"ReplaceChar", [](ZeString& s) { s.ReplaceChar(u'a', u'A'); }},
        {"ReplaceAll", [](ZeString& s) { s.ReplaceAll("B", "b", true); }},
        {"ReplaceCharacter", [](ZeString& s) { s.ReplaceCharacter(u'b', "x"); }},
        {"Truncate", [](ZeString& s) { s.Truncate(3); }},
        {"MakeLower", [](ZeString& s) { s.MakeLower(); }},
        {"Trim", [](ZeString& s) { s.Trim(); }},
        {"KeepAlphanumeric", [](ZeString& s) { s.KeepAlphanumeric(); }},
        {"KeepAlphanumericAndSpace", [](ZeString& s) { s.KeepAlphanumericAndSpace(); }},
        {"EncodeEntities", [](ZeString& s) { s.EncodeEntities(); }},
        {"RemoveControlCharacters", [](ZeString& s) { s.RemoveControlCharacters(); }},
    };
    std::u16string longText = u" aB<\r";
    // The loop stops at 5 + 24 * 4 = 101 characters, enough to force a heap block.
    while (longText.size() < 100)
        longText += u"aB<\r";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A shared heap block.
        const ZeString original = ZeString::FromUTF16(longText);
        ZeString copy = original;
        c.edit(copy);
        EXPECT_EQ(original.ToUTF16(), longText);
        EXPECT_NE(copy.ToUTF16(), longText);
        // The copy has moved to storage of its own and no longer counts as an owner.
        EXPECT_EQ(original.ReferenceCount(), 1);

        // A borrowed literal is widened, never written.
        static const char kLiteral[] = " aB<\r";
        ZeString literal(kLiteral);
        c.edit(literal);
        EXPECT_STREQ(kLiteral, " aB<\r");
        EXPECT_NE(literal.Mode(), ZeStringMode::Literal);
    }
}

TEST(ZeStringEditTest, ToLatin1)
{
    // The question marks show which bytes a call left untouched.
    char buffer[8] = {'?', '?', '?', '?', '?', '?', '?', '?'};
    // The euro sign has no base letter and keeps its low byte.
    EXPECT_EQ(StringEditWide(u"\u00C4\u20AC").ToLatin1(buffer, true), 3);
    // U+00C4 fits into one byte and is stored as it is, accent included; only units above 255 are
    // folded. Of U+20AC the low byte 0xAC remains.
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0xC4);
    EXPECT_EQ(static_cast<unsigned char>(buffer[1]), 0xAC);
    EXPECT_EQ(buffer[2], 0);

    // Accented letters above 255 become their base letter.
    EXPECT_EQ(StringEditWide(u"\u0100\u0107x").ToLatin1(buffer, false), 3);
    EXPECT_EQ(std::string(buffer, 3), "Acx");
    // Without the flag no terminating 0 is written: three bytes are reported and the fourth still
    // holds its question mark. With the flag the 0 is part of the reported count, so an empty text
    // gives 1.
    EXPECT_EQ(buffer[3], '?');

    EXPECT_EQ(ZeString("h\xE9!").ToLatin1(buffer, true), 4);
    EXPECT_STREQ(buffer, "h\xE9!");
    EXPECT_EQ(ZeString().ToLatin1(buffer, true), 1);
    EXPECT_EQ(buffer[0], 0);
}

TEST(ZeStringEditTest, ToUTF16BlockOwnsACopyOfTheUnits)
{
    ZeMemoryBlock block;
    StringEditWide(u"a\u20AC").ToUTF16Block(block, true);
    // Sizes are in bytes: two units and the terminating zero unit make 3 * 2 = 6.
    ASSERT_EQ(block.GetSize(), 6);
    EXPECT_FALSE(block.IsBorrowed());
    // The units are stored low byte first, so U+20AC appears as 0xAC, 0x20. The expectation holds
    // on little-endian machines.
    const uint8_t expected[] = {'a', 0, 0xAC, 0x20, 0, 0};
    EXPECT_EQ(std::memcmp(block.GetData(), expected, 6), 0);

    // Literal bytes are widened; without the flag there is no zero unit. The old data goes.
    ZeString("\xE9z").ToUTF16Block(block, false);
    ASSERT_EQ(block.GetSize(), 4);
    const uint8_t widened[] = {0xE9, 0, 'z', 0};
    EXPECT_EQ(std::memcmp(block.GetData(), widened, 4), 0);

    // A borrowed block is forgotten, not freed, and then owns its new data.
    uint8_t outside[4] = {1, 2, 3, 4};
    // The array lives on the stack, so freeing it would be an error; its first byte is checked
    // below to show that it wasn't written to either.
    block.Attach(outside, 4);
    ZeString().ToUTF16Block(block, true);
    EXPECT_EQ(block.GetSize(), 2);
    EXPECT_FALSE(block.IsBorrowed());
    // The OR is 0 only if both bytes of the zero unit are 0.
    EXPECT_EQ(block.GetData()[0] | block.GetData()[1], 0);
    EXPECT_EQ(outside[0], 1);

    // An empty text without a terminator leaves a block of size 0, and the two bytes from before
    // are gone.
    ZeString().ToUTF16Block(block, false);
    EXPECT_EQ(block.GetSize(), 0);
}

TEST(ZeStringEditTest, CharacterMapReplacesFlaggedCharacters)
{
    // Both tables are indexed by character code from 0 to 255, and a flag marks the codes that
    // have a replacement.
    ZeString replacements[256];
    replacements['<'] = "&lt;";
    replacements['&'] = "&amp;";
    replacements[0xE9] = "e";
    ZeCharacterMap map;
    map.replacements = replacements;
    map.flags['<'] = 1;
    map.flags['&'] = 1;
    map.flags[0xE9] = 1;

    EXPECT_TRUE(map.Apply("").IsEmpty());
    // U+01E9 has the low byte 0xE9, whose entry is flagged. It must come through unchanged, so
    // units above 255 may not be looked up by their low byte.
    EXPECT_EQ(map.Apply(StringEditWide(u"a<b&\u00E9\u01E9")).ToUTF16(), u"a&lt;b&amp;e\u01E9");
    EXPECT_EQ(map.Apply("caf\xE9").ToUTF8(), "cafe");

    // Long texts cross the staging buffer many times.
    std::u16string source;
    std::u16string expected;
    // The 1500 rounds give 3000 units of input and 7500 of output, with a replacement at every
    // second unit.
    for (int i = 0; i < 1500; ++i)
    {
        source += u"x<";
        expected += u"x&lt;";
    }
    EXPECT_EQ(map.Apply(ZeString::FromUTF16(source)).ToUTF16(), expected);
}

TEST(ZeStringEditTest, OtherInlineSizesEditAlike)
{
    // The template argument sets the inline room. The edits share their behaviour across sizes;
    // only the point at which a text moves into a block differs.
    ZeStringT<24> s("  Hello, World  ");
    s.Trim();
    EXPECT_EQ(s.Find("World"), 7);
    EXPECT_EQ(s.ReplaceAll("o", "0", true), 2);
    s.MakeLower();
    EXPECT_EQ(s.ToUTF8(), "hell0, w0rld");
    EXPECT_EQ(s.Mid(7, 100).ToUTF8(), "w0rld");

    ZeStringT<4> tiny("abcdef");
    EXPECT_EQ(tiny.Mid(1, 2).Mode(), ZeStringMode::Inline);
    // Mid keeps the small inline room of its source, so 4 characters already need a block while 2
    // do not.
    EXPECT_EQ(tiny.Mid(1, 4).Mode(), ZeStringMode::Shared);
    tiny.Delete(0, 3);
    EXPECT_EQ(tiny.ToUTF8(), "def");
}

TEST(ZeStringEdit, TrimLeftKeepsTheTail)
{
    // Only the front is trimmed; the blanks after "ab c" have to stay.
    struct Case
    {
        const char* in;
        const char* expected;
    } cases[] = {{"  \t ab c  ", "ab c  "}, {"", ""}, {"   ", ""}, {"x", "x"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        ZeString text = ZeString::FromUTF8(c.in);
        text.TrimLeft();
        EXPECT_EQ(text.ToUTF8(), c.expected);
    }
    ZeString literal(" \t lit"); // a borrowed literal is widened into the string's own storage
    literal.TrimLeft();
    EXPECT_EQ(literal.ToUTF8(), "lit");
    // 80 blanks and "tail" make 84 characters in a block that both strings own, so moving the tail
    // forward in place would damage the other one.
    ZeString shared = ZeString::FromUTF8(std::string(80, ' ') + "tail");
    ZeString copy = shared;
    copy.TrimLeft();
    EXPECT_EQ(copy.ToUTF8(), "tail");
    EXPECT_EQ(shared.Length(), 84); // the other owner keeps its text
}

TEST(ZeStringEdit, TrimTrailingDigitsDropsDigitsAndBlanksFromTheEnd)
{
    // Digits and blanks are removed in any mixture until another character is met: "a1b2 3\t"
    // loses the tab, 3, the blank and 2, then stops at 'b', so the 1 stays. In "Mix9-" the dash
    // stops it at once.
    struct Case
    {
        const char* in;
        const char* expected;
    } cases[] = {{"Band 12", "Band"}, {"Band", "Band"}, {"123", ""},   {"", ""},
                 {"a1b2 3\t", "a1b"}, {"12 x", "12 x"}, {" 7 \n", ""}, {"Mix9-", "Mix9-"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        ZeString text = ZeString::FromUTF8(c.in);
        // The return value is the new length, not the number of characters removed.
        EXPECT_EQ(text.TrimTrailingDigits(), static_cast<int32_t>(std::char_traits<char>::length(c.expected)));
        EXPECT_EQ(text.ToUTF8(), c.expected);
        EXPECT_EQ(text[text.Length()], 0);
    }
    ZeString literal("Gain 3"); // a borrowed literal is widened into the string's own storage
    EXPECT_EQ(literal.TrimTrailingDigits(), 4);
    EXPECT_EQ(literal.ToUTF8(), "Gain");
    EXPECT_NE(literal.Mode(), ZeStringMode::Literal);
    ZeString shared = ZeString::FromUTF8(std::string(80, 'x') + " 42");
    ZeString copy = shared;
    EXPECT_EQ(copy.TrimTrailingDigits(), 80);
    EXPECT_EQ(shared.Length(), 83); // the other owner keeps its text
}

TEST(ZeStringEdit, TrimDigitsDropsDigitsAndBlanksFromBothEnds)
{
    // Both ends follow the rule of TrimTrailingDigits. A digit between letters stays, as in "a1b",
    // and a sign such as '#' protects what is behind it.
    struct Case
    {
        const char* in;
        const char* expected;
    } cases[] = {{" 12abc34 ", "abc"}, {"Band 12", "Band"}, {"3 Gain", "Gain"},
                 {"a1b", "a1b"},       {"\t42 7\n", ""},    {"", ""},
                 {"#Gain2", "#Gain"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        ZeString text = ZeString::FromUTF8(c.in);
        text.TrimDigits();
        EXPECT_EQ(text.ToUTF8(), c.expected);
        EXPECT_EQ(text[text.Length()], 0);
    }
    ZeString literal("9 Mix 9");
    // Both strings borrow the same literal here, so the edit must widen its own copy before it
    // moves a character.
    ZeString shared = literal;
    literal.TrimDigits();
    EXPECT_EQ(literal.ToUTF8(), "Mix");
    EXPECT_EQ(shared.ToUTF8(), "9 Mix 9"); // the other owner keeps its text
}

TEST(ZeStringEdit, NormalizeLineBreaksTurnsEveryBreakIntoLineFeed)
{
    // A carriage return directly followed by a line feed is one break. "\r\r\n\n" is therefore
    // read as \r, \r\n and \n and gives three line feeds, not four.
    struct Case
    {
        const char* in;
        const char* expected;
    } cases[] = {{"a\r\nb", "a\nb"}, {"a\rb\r", "a\nb\n"}, {"\r\r\n\n", "\n\n\n"}, {"plain", "plain"}, {"", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        ZeString text = ZeString::FromUTF8(c.in);
        text.NormalizeLineBreaks();
        EXPECT_EQ(text.ToUTF8(), c.expected);
    }
}

TEST(ZeStringEdit, AppendRepeatedAddsTheUnitCountTimes)
{
    ZeString text("ab");
    text.AppendRepeated(u'-', 3);
    EXPECT_EQ(text.ToUTF8(), "ab---");
    // A count of 0 or below adds nothing.
    text.AppendRepeated(u'x', 0);
    text.AppendRepeated(u'x', -2);
    EXPECT_EQ(text.ToUTF8(), "ab---");
    ZeString longer;
    // The text starts empty and has to grow past the inline room in a single call.
    longer.AppendRepeated(u'z', 100);
    EXPECT_EQ(longer.Length(), 100);
    EXPECT_EQ(longer[99], u'z');
}

TEST(ZeStringEdit, SplitAtCapitalsCutsBeforeCapitalsAfterBlanks)
{
    // A cut needs both a blank and a capital after it, so "of the" stays with "Gain" and "MidSide"
    // stays whole. The blanks before a cut and at the ends are dropped, and a text of blanks alone
    // adds no part.
    struct Case
    {
        const char* in;
        const char* expected;
    } cases[] = {
        {"  Low Cut Filter", "Low|Cut|Filter|"},
        {"Gain of the Left channel ", "Gain of the|Left channel|"},
        {"MidSide\tWidth", "MidSide|Width|"},
        {"lower only", "lower only|"},
        {"", ""},
        {" \t  ", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        ZeArray<ZeString> parts;
        // The parts are appended behind this entry, which must survive; the joining loop therefore
        // begins at 1.
        parts.Add(ZeString("kept"));
        ZeString::FromUTF8(c.in).SplitAtCapitals(parts);
        std::string joined;
        for (int32_t i = 1; i < parts.Count(); ++i)
            joined += parts[i].ToUTF8() + "|";
        EXPECT_EQ(parts[0].ToUTF8(), "kept");
        EXPECT_EQ(joined, c.expected);
    }
}

TEST(ZeStringEditTest, FindReverseIsCaseSensitiveAndStartsAtOrBeforeTheStart)
{
    const ZeString text("abcab");
    // The second argument is the last index at which a match may begin: "ab" from 2 is found at 0,
    // and "ca", which begins at 2, is not found from 1.
    EXPECT_EQ(text.FindReverse(ZeString("ab"), 10), 3);
    EXPECT_EQ(text.FindReverse(ZeString("ab"), 2), 0);
    EXPECT_EQ(text.FindReverse(ZeString("AB"), 10), -1);
    EXPECT_EQ(text.FindReverse(ZeString("abcabc"), 10), -1);
    EXPECT_EQ(text.FindReverse(ZeString("ca"), 1), -1);
    // Wide storage on either side.
    EXPECT_EQ(StringEditWide(u"\u00e9ab\u00e9ab").FindReverse(ZeString("ab"), 10), 4);
    EXPECT_EQ(text.FindReverse(StringEditWide(u"b"), 3), 1);
}

TEST(ZeStringEditTest, ReplaceCharsNoCaseReplacesEverySetCharacter)
{
    ZeString lines("a|b|c");
    EXPECT_EQ(lines.ReplaceCharsNoCase(ZeString("|"), ZeString("\n")), 2);
    EXPECT_EQ(lines.ToUTF8(), "a\nb\nc");
    ZeString mixed("axbXc;d");
    // The first argument is a set of single characters and not a text to look for. 'x', 'X' and
    // ';' are each replaced, which makes three, and the inserted 'x' is not replaced again
    // although it is in the set.
    EXPECT_EQ(mixed.ReplaceCharsNoCase(ZeString("x;"), ZeString("x")), 3);
    EXPECT_EQ(mixed.ToUTF8(), "axbxcxd");
    ZeString untouched("abc");
    // An empty set matches nothing, so the text stays and the count is 0.
    EXPECT_EQ(untouched.ReplaceCharsNoCase(ZeString(), ZeString("-")), 0);
    EXPECT_EQ(untouched.ToUTF8(), "abc");
}
