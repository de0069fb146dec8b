// Tests of ZeSearchPattern, ZeSearchFilter and the string-list filters.
#include "core/text/search/ZeSearchPattern.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
ZeString SearchPatternWide(std::u16string_view units)
{
    return ZeString::FromUTF16(units);
}

// Builds a list in the given order from Latin-1 literals.
ZeArray<ZeString> ListOf(std::initializer_list<const char*> items)
{
    ZeArray<ZeString> list;
    for (const char* item : items)
        list.Add(ZeString::FromLatin1(item));
    return list;
}

// Turns the list into UTF-8 standard strings, so that one EXPECT_EQ checks content, order and
// count and gtest can print the difference.
std::vector<std::string> Items(const ZeArray<ZeString>& list)
{
    std::vector<std::string> items;
    for (const ZeString& s : list)
        items.push_back(s.ToUTF8());
    return items;
}

// The plain left-to-right search the shift table must agree with.
int32_t NaiveFind(const std::u16string& text, const std::u16string& term, int32_t start)
{
    // A negative start counts as 0, as the "negative start from 0" case expects of the real
    // search.
    if (start < 0)
        start = 0;
    // The end is tested by adding in signed numbers, so a term longer than the text just skips the
    // loop. An empty term matches at its start as long as that is not past the end: in "abc" start
    // 3 gives 3 and start 4 gives -1.
    for (int32_t p = start; p + static_cast<int32_t>(term.size()) <= static_cast<int32_t>(text.size()); ++p)
    {
        if (text.compare(static_cast<size_t>(p), term.size(), term) == 0)
            return p;
    }
    return -1;
}
} // namespace

// Each case pins one rule of Find: case, accents, the range of starts, empty terms and characters
// beyond Latin-1.
TEST(ZeSearchPatternTest, FindTable)
{
    struct Case
    {
        const char* name;
        std::u16string term;
        bool caseSensitive;
        std::u16string text;
        int32_t start;
        int32_t expected;
    };
    // The last possible start is the text length minus the term length: "ab" in "xab" can be found
    // from 1 and no longer from 2. Accents are ignored even when case counts, so "E" finds U+00C9.
    // U+0411 and U+0511 share the low byte 0x11, so the last case gives 2 only if whole characters
    // are compared; a comparison of low bytes would give 0.
    const Case cases[] = {
        {"plain", u"verb", false, u"reverb", 0, 2},
        {"ASCII case ignored", u"Verb", false, u"REVERB", 0, 2},
        {"case kept when sensitive", u"Verb", true, u"reverb Verb", 0, 7},
        {"cafe finds CAFE", u"caf\u00E9", false, u"LE CAFE", 0, 3},
        {"cafe finds Cafe with accent", u"caf\u00E9", false, u"Caf\u00E9", 0, 0},
        {"accent folded in the text", u"cafe", false, u"un caf\u00E9!", 0, 3},
        {"accented capital folded and lowered", u"ecole", false, u"\u00C9COLE", 0, 0},
        {"case-sensitive still folds accents", u"E", true, u"\u00C9", 0, 0},
        {"not found", u"delay", false, u"reverb", 0, -1},
        {"from a start", u"ab", false, u"ab ab", 1, 3},
        {"start at the last fit", u"ab", false, u"xab", 1, 1},
        {"start beyond length - m", u"ab", false, u"xab", 2, -1},
        {"start beyond the text", u"a", false, u"a", 5, -1},
        {"negative start from 0", u"a", false, u"a", -3, 0},
        {"empty term at start", u"", false, u"abc", 2, 2},
        {"empty term at the end", u"", false, u"abc", 3, 3},
        {"empty term beyond the end", u"", false, u"abc", 4, -1},
        {"term longer than text", u"abcd", false, u"abc", 0, -1},
        {"repeated letters", u"aab", false, u"aaaab", 0, 2},
        {"beyond Latin-1 finds itself", u"\u0411\u0430\u0441", false, u"\u0411\u0430\u0441 1", 0, 0},
        {"beyond Latin-1 is no Latin-1 letter", u"\u20AC", false, u"5\u00AC", 0, -1},
        {"same low byte, different character", u"\u0411x", false, u"\u0511x\u0411x", 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSearchPattern pattern;
        pattern.SetPattern(SearchPatternWide(c.term), c.caseSensitive);
        // Folding must not change the length of these terms, since positions and the last possible
        // start are counted in UTF-16 units.
        EXPECT_EQ(pattern.GetLength(), static_cast<int32_t>(c.term.size()));
        EXPECT_EQ(pattern.Find(SearchPatternWide(c.text), c.start), c.expected);
    }
}

TEST(ZeSearchPatternTest, ShiftTableNeverSkipsAMatch)
{
    // Texts over a small alphabet, with characters that share their low 8 bits, against every
    // term cut from them: the quick search agrees with a plain search at every start.
    const char16_t alphabet[] = {u'a', u'b', u'A', u'\u0161', u'\u0261', u'c'};
    // The seed is fixed, so every run produces the same texts and a failing round can be repeated.
    // Unsigned arithmetic wraps without undefined behaviour, and the callers shift by 16 because
    // the low bits of such a generator repeat after few steps.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 200; ++round)
    {
        std::u16string text;
        // Lengths run from 0 to 23, so empty texts occur as well.
        const int length = static_cast<int>(next() >> 16) % 24;
        for (int i = 0; i < length; ++i)
            text += alphabet[(next() >> 16) % 6];
        // An empty text has no position to choose, and the test on length also avoids a remainder
        // by zero.
        const int32_t from = length ? static_cast<int32_t>((next() >> 16) % length) : 0;
        const int32_t count = static_cast<int32_t>((next() >> 16) % 5);
        // substr cuts the count at the end of the text, so a term has 0 to 4 characters and may be
        // empty.
        std::u16string term = text.substr(static_cast<size_t>(from), static_cast<size_t>(count));
        // In about a third of the rounds a "b" is added, so that some terms do not occur in the
        // text and the answer -1 is tested too.
        if ((next() >> 16) % 3 == 0)
            term += u'b';
        ZeSearchPattern pattern;
        // The search has to be case-sensitive here, because NaiveFind compares exact units and the
        // alphabet holds both "a" and "A".
        pattern.SetPattern(SearchPatternWide(term), true);
        // Starts go one past the end of the text, where even an empty term must give -1.
        for (int32_t start = 0; start <= length + 1; ++start)
        {
            SCOPED_TRACE("seed round " + std::to_string(round) + " start " + std::to_string(start));
            EXPECT_EQ(pattern.Find(SearchPatternWide(text), start), NaiveFind(text, term, start));
        }
    }
}

// A bar separates alternatives, of which one is enough, and an ampersand separates terms, which
// must all occur.
TEST(ZeSearchPatternTest, FilterTable)
{
    struct Case
    {
        const char* name;
        std::u16string query;
        std::u16string text;
        bool matches;
    };
    // "eq & cut" is split into "eq " and " cut", both with their blank; in "EQ CUT" the two
    // matches share the single blank, and "EqCut" has none. An empty term matches any text, but an
    // empty alternative among others is dropped, so "zzz||yyy" does not accept "abc". A query with
    // no alternative left accepts everything.
    const Case cases[] = {
        {"blanks belong to the terms", u"eq & cut", u"EQ CUT", true},
        {"blanks belong to the terms, no blank in text", u"eq & cut", u"EqCut", false},
        {"alternatives, first", u"reverb|delay", u"Big Reverb", true},
        {"alternatives, second with accent", u"reverb|delay", u"D\u00C9LAY 2", true},
        {"alternatives, none", u"reverb|delay", u"chorus", false},
        {"all terms needed", u"lead&soft", u"lead hard", false},
        {"all terms in any order", u"lead&soft", u"Soft Lead", true},
        {"empty query", u"", u"anything", true},
        {"only a bar", u"|", u"anything", true},
        {"two ampersands give an empty term", u"pad&&warm", u"warm pad", true},
        {"empty term alone", u"&&", u"x", true},
        {"trailing ampersand adds no term", u"pad&", u"pad", true},
        {"empty alternative among others", u"zzz||yyy", u"abc", false},
        {"alternatives checked in turn", u"a&zzz|b", u"b", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSearchFilter filter;
        filter.Parse(SearchPatternWide(c.query));
        EXPECT_EQ(filter.Match(SearchPatternWide(c.text)), c.matches);
    }
}

// One filter is parsed three times, to show that nothing of an earlier query stays behind.
TEST(ZeSearchPatternTest, ParseReplacesTheAlternatives)
{
    ZeSearchFilter filter;
    filter.Parse("a|b|c");
    EXPECT_EQ(filter.GetAlternativeCount(), 3);
    EXPECT_FALSE(filter.Match("x"));
    filter.Parse("x");
    EXPECT_EQ(filter.GetAlternativeCount(), 1);
    EXPECT_TRUE(filter.Match("xyz"));
    // "abc" contains all three terms of the first query, so a leftover alternative would make this
    // match.
    EXPECT_FALSE(filter.Match("abc"));
    filter.Parse("");
    EXPECT_EQ(filter.GetAlternativeCount(), 0);
    EXPECT_TRUE(filter.Match("abc"));
}

// The steps build on each other: every call changes the list in place, and the next one starts
// from what is left.
TEST(ZeSearchPatternTest, KeepMatchingAndNonMatching)
{
    ZeArray<ZeString> list = ListOf({"Lead 1", "Pad", "lead 2"});
    ZeKeepMatchingStrings(list, "LEAD", false);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Lead 1", "lead 2"}));

    // Nothing matches: kept as it was without the flag, emptied with it.
    ZeKeepMatchingStrings(list, "bass", false);
    EXPECT_EQ(list.Count(), 2);
    ZeKeepMatchingStrings(list, "bass", true);
    EXPECT_EQ(list.Count(), 0);

    // An empty text changes nothing, even with the flag.
    list = ListOf({"a", "b"});
    ZeKeepMatchingStrings(list, "", true);
    EXPECT_EQ(list.Count(), 2);

    list = ListOf({"Lead 1", "Pad", "lead 2"});
    ZeKeepNonMatchingStrings(list, "lead", false);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Pad"}));
    // "Pad" contains "pa", so no item is left to keep. Without the flag the list then stays as it
    // is, and the same call with the flag empties it.
    ZeKeepNonMatchingStrings(list, "pa", false);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Pad"}));
    ZeKeepNonMatchingStrings(list, "pa", true);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ZeSearchPatternTest, CollectMatchingAppendsCopies)
{
    const ZeArray<ZeString> list = ListOf({"Warm Pad", "Bass", "pad 2"});
    ZeArray<ZeString> matches = ListOf({"first"});
    // Matches are added behind what the target already holds, in the order of the source.
    ZeCollectMatchingStrings(list, "PAD", matches);
    EXPECT_EQ(Items(matches), (std::vector<std::string>{"first", "Warm Pad", "pad 2"}));
    EXPECT_EQ(list.Count(), 3);

    ZeArray<ZeString> all;
    // An empty text collects every string.
    ZeCollectMatchingStrings(list, "", all);
    EXPECT_EQ(all.Count(), 3);
}

// The separators differ from those of ZeSearchFilter: a semicolon divides alternatives and a
// double ampersand divides terms, which are trimmed.
TEST(ZeSearchPatternTest, FilterByQuery)
{
    struct Case
    {
        const char* name;
        const char* query;
        std::vector<std::string> kept;
    };
    // An empty alternative accepts everything here, unlike in FilterTable, so "zzz;;x" keeps all
    // four strings. Nothing after the last semicolon adds no alternative, but a blank there does,
    // and it is trimmed to an empty term: "zzz;" keeps none and "zzz; " keeps all.
    const Case cases[] = {
        {"one term", "pad", {"Warm Pad", "pad soft"}},
        {"terms trimmed", "  warm && pad\t", {"Warm Pad"}},
        {"alternatives", "bass;lead", {"Bass 1", "Lead"}},
        {"single ampersand is part of the term", "warm&pad", {}},
        {"trailing separator adds no alternative", "zzz;", {}},
        {"empty alternative accepts all", "zzz;;x", {"Warm Pad", "Bass 1", "pad soft", "Lead"}},
        {"blank term accepts all", "zzz; ", {"Warm Pad", "Bass 1", "pad soft", "Lead"}},
        {"nothing", "zzz", {}},
        {"empty query changes nothing", "", {"Warm Pad", "Bass 1", "pad soft", "Lead"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list is made anew for each case, because the filter removes items from it in place.
        ZeArray<ZeString> list = ListOf({"Warm Pad", "Bass 1", "pad soft", "Lead"});
        ZeFilterStringsByQuery(list, ZeString::FromLatin1(c.query));
        EXPECT_EQ(Items(list), c.kept);
        // The storage follows the capacity rule for the items left.
        const int32_t n = list.Count();
        // The cases leave 0, 1, 2 or 4 items, and for these the expected capacity equals the
        // count, so storage must shrink along with the list.
        EXPECT_EQ(list.Capacity(), n <= 2 ? n : (n <= 4 ? 4 : 8));
    }
}
