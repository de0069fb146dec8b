// Tests of string arrays (join, assignment), string pairs, the string writers, the word-list and text
// similarity scores and body lines.
#include "core/text/ZeStringList.h"

#include "core/streams/ZeStream.h"
#include "tests/support/ZeTestStream.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using StringListBytes = std::vector<uint8_t>;

// Keeps the order of the list, duplicates and empty views included: Words({u"", u"x", u""}) has
// three items. The Join and similarity cases depend on that.
ZeArray<ZeString> Words(std::initializer_list<std::u16string_view> words)
{
    ZeArray<ZeString> array;
    for (std::u16string_view w : words)
        array.Add(ZeString::FromUTF16(w));
    return array;
}

// Runs write on a buffer of the given capacity in front of a memory stream and returns the bytes
// that reached the stream. When calls is given, it receives the size of each write the stream saw,
// which shows where the buffer was emptied and not just what came out.
template <class F> StringListBytes WrittenBy(F&& write, int64_t capacity = 64, std::vector<int64_t>* calls = nullptr)
{
    // The stream is declared before the buffer, so it is destroyed after the buffer that writes
    // into it.
    ZeTestByteStream stream;
    ZeWriteBuffer buffer(stream, capacity);
    write(buffer);
    // A short text is still sitting in the buffer at this point; without the flush stream.output
    // would lack the tail.
    buffer.Flush();
    if (calls)
        *calls = stream.writeCalls;
    return stream.output;
}
} // namespace

TEST(ZeStringListTest, Join)
{
    struct Case
    {
        const char* name;
        ZeArray<ZeString> items;
        ZeString separator;
        std::u16string expected;
    };
    // Separators go between items, so n items give n - 1 of them: {"", "x", ""} with "-" becomes
    // "-x-", while one item or none gives no separator. In the last row the narrow byte 0xB7 has
    // to come out as U+00B7 although the items around it are wide.
    Case cases[] = {
        {"three items", Words({u"a", u"b", u"c"}), ", ", u"a, b, c"},
        {"one item", Words({u"only"}), ", ", u"only"},
        {"no items", Words({}), ", ", u""},
        {"empty items keep their separators", Words({u"", u"x", u""}), "-", u"-x-"},
        {"wide and literal mixed", Words({u"\u00E9t\u00E9", u"caf\u00E9"}), ZeString("\xB7"),
         u"\u00E9t\u00E9\u00B7caf\u00E9"},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.items.Join(c.separator).ToUTF16(), c.expected);
    }
}

TEST(ZeStringListTest, JoinRunsPastTheStagingBuffer)
{
    // 300 one-character items: the staging buffer goes out at 255 units and again at the end.
    for (int count : {254, 255, 256, 300, 1000})
    {
        SCOPED_TRACE(count);
        ZeArray<ZeString> items;
        std::u16string expected;
        for (int i = 0; i < count; ++i)
        {
            // The letters cycle with period 26, which does not divide 255, so a piece that is
            // lost, repeated or swapped at a buffer boundary shifts the letters and shows up in
            // the comparison.
            const char16_t c = static_cast<char16_t>(u'a' + i % 26);
            items.Add(ZeString::FromUTF16(std::u16string_view(&c, 1)));
            expected.push_back(c);
        }
        EXPECT_EQ(items.Join("").ToUTF16(), expected);
    }
}

TEST(ZeStringListTest, AssignmentReleasesAndSizesByTheCapacityRule)
{
    struct Case
    {
        int from;
        int to;
        int32_t capacity;
    };
    // The new capacity is the smallest power of two that holds the source's count, and 0 for an
    // empty source: 3 gives 4, 5 gives 8, 17 gives 32. The old size has no say in it, so going
    // from 10 items to 3 shrinks the array to 4.
    const Case cases[] = {{10, 3, 4}, {0, 2, 2}, {1, 1, 1}, {3, 0, 0}, {2, 5, 8}, {0, 17, 32}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        ZeArray<ZeString> target;
        for (int i = 0; i < c.from; ++i)
            target.Add(ZeString::FromUTF16(u"old item long enough to live in a shared heap block of its own, " +
                                           std::u16string(1, static_cast<char16_t>(u'a' + i))));
        ZeArray<ZeString> source;
        for (int i = 0; i < c.to; ++i)
            source.Add(ZeString::FromUTF16(u"new " + std::u16string(1, static_cast<char16_t>(u'A' + i))));
        target = source;
        // The loop below indexes target up to c.to, so a wrong count has to end the test here.
        ASSERT_EQ(target.Count(), c.to);
        EXPECT_EQ(target.Capacity(), c.capacity);
        for (int i = 0; i < c.to; ++i)
            EXPECT_EQ(target[i], source[i]);
    }
    // Long strings are shared with the source, not copied; assigning an array to itself keeps it.
    ZeArray<ZeString> a = Words({u"a string of more than sixty characters, so that it lives in a heap block"});
    ZeArray<ZeString> b;
    b = a;
    // One reference is held by a[0] and the other by b[0]; a copied text would leave the count at
    // 1.
    EXPECT_EQ(a[0].ReferenceCount(), 2);
    // Going through a reference makes this a self-assignment that the compiler does not warn
    // about. An assignment that released its old items before reading the source would destroy the
    // very strings it is about to take.
    ZeArray<ZeString>& alias = b;
    b = alias;
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b[0], a[0]);
}

TEST(ZeStringListTest, StringPairIsAValue)
{
    ZeStringPair empty;
    EXPECT_TRUE(empty.first.IsEmpty());
    EXPECT_TRUE(empty.second.IsEmpty());
    ZeStringPair pair{"key", ZeString::FromUTF16(u"v\u00E4lue")};
    // Both members have to be replaced, and pair must still hold its own values afterwards, as the
    // comparison with pair.first needs them.
    empty = pair;
    EXPECT_EQ(empty.first, pair.first);
    EXPECT_EQ(empty.second.ToUTF16(), u"v\u00E4lue");
}

TEST(ZeStringListTest, WriteUTF8AndLatin1)
{
    struct Case
    {
        const char* name;
        ZeString text;
        bool terminate;
        StringListBytes utf8;
        StringListBytes latin1;
    };
    // A narrow text goes out byte for byte from both writers, so 0xE9 stays a single byte even in
    // the UTF-8 column. Wide text is encoded: U+0119 becomes C4 99 in UTF-8, and in Latin-1, which
    // lacks that letter, its base letter 'e' (0x65). U+4E2D has no base letter and leaves its low
    // byte 0x2D. The terminator adds exactly one zero byte, also to an empty text.
    const Case cases[] = {
        {"literal byte for byte", ZeString("ab\xE9"), true, {'a', 'b', 0xE9, 0}, {'a', 'b', 0xE9, 0}},
        {"wide text", ZeString::FromUTF16(u"\u00E9\u0119"), false, {0xC3, 0xA9, 0xC4, 0x99}, {0xE9, 0x65}},
        {"empty with terminator", ZeString(), true, {0}, {0}},
        {"no base letter: low byte", ZeString::FromUTF16(u"\u4E2D"), false, {0xE4, 0xB8, 0xAD}, {0x2D}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrittenBy([&](ZeWriteBuffer& b) { c.text.WriteUTF8(b, c.terminate); }), c.utf8);
        EXPECT_EQ(WrittenBy([&](ZeWriteBuffer& b) { c.text.WriteLatin1(b, c.terminate); }), c.latin1);
    }
    // Longer than any staging piece.
    const ZeString longText = ZeString::FromUTF16(std::u16string(1000, u'\u0119'));
    // 1000 characters pass through a 64-byte buffer, so the output is put together from many
    // pieces; each U+0119 must still turn into one 'e'.
    EXPECT_EQ(WrittenBy([&](ZeWriteBuffer& b) { longText.WriteLatin1(b, false); }), StringListBytes(1000, 0x65));
    StringListBytes longUtf8;
    for (int i = 0; i < 1000; ++i)
        longUtf8.insert(longUtf8.end(), {0xC4, 0x99});
    // The same text is 2000 bytes in UTF-8. No two-byte sequence may be lost or reordered where
    // one piece ends and the next begins.
    EXPECT_EQ(WrittenBy([&](ZeWriteBuffer& b) { longText.WriteUTF8(b, false); }), longUtf8);
}

TEST(ZeStringListTest, WriteUTF8WithLength)
{
    // The prefix is a 4-byte count, low byte first, and it counts encoded bytes, not characters:
    // the single letter U+00E9 is announced as 2. No terminator follows, and an empty text is just
    // four zero bytes.
    EXPECT_EQ(WrittenBy([](ZeWriteBuffer& b) { ZeString::FromUTF16(u"\u00E9").WriteUTF8WithLength(b); }),
              (StringListBytes{2, 0, 0, 0, 0xC3, 0xA9}));
    EXPECT_EQ(WrittenBy([](ZeWriteBuffer& b) { ZeString("hi").WriteUTF8WithLength(b); }),
              (StringListBytes{2, 0, 0, 0, 'h', 'i'}));
    EXPECT_EQ(WrittenBy([](ZeWriteBuffer& b) { ZeString().WriteUTF8WithLength(b); }), (StringListBytes{0, 0, 0, 0}));

    // With fewer than 4 bytes of room the buffered bytes go out first, then the count is buffered.
    std::vector<int64_t> calls;
    const StringListBytes out = WrittenBy(
        [](ZeWriteBuffer& b)
        {
            const uint8_t head[7] = {1, 2, 3, 4, 5, 6, 7};
            b.Write(head, 7);
            ZeString("a").WriteUTF8WithLength(b);
        },
        10, &calls);
    EXPECT_EQ(out, (StringListBytes{1, 2, 3, 4, 5, 6, 7, 1, 0, 0, 0, 'a'}));
    // After 7 of 10 bytes only 3 are free, too few for the count, so the first call carries those
    // 7. The count and the 'a' then make 4 + 1 = 5 bytes, which leave with the final flush.
    EXPECT_EQ(calls, (std::vector<int64_t>{7, 5}));

    // A buffer smaller than the count still writes everything in order.
    EXPECT_EQ(WrittenBy([](ZeWriteBuffer& b) { ZeString("xyz").WriteUTF8WithLength(b); }, 2),
              (StringListBytes{3, 0, 0, 0, 'x', 'y', 'z'}));
}

TEST(ZeStringListTest, WordListSimilarity)
{
    struct Case
    {
        const char* name;
        ZeArray<ZeString> a;
        ZeArray<ZeString> b;
        int32_t expected;
    };
    // A run of n equal words scores (128 x n)^2, so one word gives 16384 and two in a row give
    // 65536. That equality ignores case and accents. Where two words differ, the length of their
    // common beginning is added, and this comparison is exact: "Freq" gets 4 from "Frequency" and
    // 2 from "Fr", but "freq" gets nothing.
    Case cases[] = {
        {"one equal word", Words({u"Gain"}), Words({u"gain"}), 16384},
        {"run of two", Words({u"Filter", u"Cutoff"}), Words({u"filter", u"CUTOFF"}),
         // i = 0: the run of 2 adds 256^2; i = 1: "Cutoff" vs "filter" shares nothing, then equals "CUTOFF".
         65536 + 0 + 16384},
        {"common prefixes", Words({u"Freq"}), Words({u"Frequency", u"Fr"}), 4 + 2},
        {"prefix is exact case", Words({u"freq"}), Words({u"Frequency"}), 0},
        {"empty lists", Words({}), Words({u"x"}), 0},
        {"accents fold in the equality test", Words({u"D\u00E9lai"}), Words({u"delai"}), 16384},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeWordListSimilarity(c.a, c.b), c.expected);
    }
    // The sum wraps around in 32 bits. With 512 distinct words in both lists, word i meets its own
    // run of 512 - i words once: the first run alone adds (128 x 512)^2 = 2^32.
    ZeArray<ZeString> distinct;
    for (int i = 0; i < 512; ++i)
    {
        // These characters have neither case nor accents, so no folding can make two of the 512
        // words equal.
        const char16_t c = static_cast<char16_t>(0x4E00 + i);
        distinct.Add(ZeString::FromUTF16(std::u16string_view(&c, 1)));
    }
    // The sum is built in unsigned arithmetic, where wrapping modulo 2^32 is defined; a signed sum
    // would overflow with undefined behaviour. The first run adds 2^32, which is 0 here, so the
    // result comes from the shorter runs.
    uint32_t expected = 0;
    for (uint32_t run = 512; run >= 1; --run)
        expected += (128u * run) * (128u * run);
    EXPECT_EQ(ZeWordListSimilarity(distinct, distinct), static_cast<int32_t>(expected));
    // One word against a list repeating it matches at every position.
    ZeArray<ZeString> repeated;
    for (int i = 0; i < 512; ++i)
        repeated.Add("w");
    // A run cannot be longer than the one-word list, so each of the 512 positions adds 128^2 and
    // no more. The total of 8388608 stays within 32 bits.
    EXPECT_EQ(ZeWordListSimilarity(Words({u"W"}), repeated), 512 * 16384);
}

TEST(ZeStringListTest, BodyTextAndLines)
{
    const StringListBytes body{'o', 'n', 'e', '\r', '\n', 't', 0xE9, 0, 'x', '\n', 'l', 'a', 's', 't'};
    EXPECT_EQ(ze::detail::Latin1TextOf(body.data(), 7).ToUTF16(), u"one\r\nt\u00E9");
    // Over all 14 bytes the text still ends at the zero in byte 7, so it equals the 7-byte reading
    // above.
    EXPECT_EQ(ze::detail::Latin1TextOf(body.data(), static_cast<int64_t>(body.size())).ToUTF16(), u"one\r\nt\u00E9");

    int64_t position = 0;
    const int64_t size = static_cast<int64_t>(body.size());
    // A line ends at '\n' alone: the '\r' before it stays in the text, and position moves past the
    // '\n' to 5.
    EXPECT_EQ(ze::detail::ReadLatin1Line(body.data(), size, position).ToUTF16(), u"one\r");
    EXPECT_EQ(position, 5);
    EXPECT_EQ(ze::detail::ReadLatin1Line(body.data(), size, position).ToUTF16(), u"t\u00E9"); // cut at the zero
    // The zero cuts the text but not the line. The 'x' after it is dropped, and reading goes on
    // behind the '\n' in byte 9.
    EXPECT_EQ(position, 10);
    EXPECT_EQ(ze::detail::ReadLatin1Line(body.data(), size, position).ToUTF16(), u"last");
    EXPECT_EQ(position, size);
    // At the end a further call returns an empty text and leaves position alone. An empty line
    // looks the same, so a loop has to test position against size.
    EXPECT_EQ(ze::detail::ReadLatin1Line(body.data(), size, position).ToUTF16(), u"");
    EXPECT_EQ(position, size);
}

TEST(ZeStringListTest, AddWordsCutsAtNonAlphanumericsAndJoinsNumbers)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool join;
        std::vector<std::string> expected;
    };
    // With join set, a run of digits is appended to the word before it with one blank, and further
    // numbers follow it: "Band 2/3 Gain" gives "Band 2 3" and "Gain". A run that mixes digits and
    // letters, such as "1b", counts as a word of its own.
    const Case cases[] = {
        {"dashes only", "---", true, {}},
        {"one word", "Drive", true, {"Drive"}},
        {"percent separates", "Mix 50%", true, {"Mix 50"}},
        {"joined", "LFO-1 Rate", true, {"LFO 1", "Rate"}},
        {"several numbers", "Band 2/3 Gain", true, {"Band 2 3", "Gain"}},
        {"not joined", "LFO-1 Rate", false, {"LFO", "1", "Rate"}},
        {"not joined numbers", "Band 2/3 Gain", false, {"Band", "2", "3", "Gain"}},
        {"mixed run starts a word", "Osc 1b", true, {"Osc", "1b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<ZeString> narrow;
        narrow.AddWords(c.text, static_cast<int32_t>(std::strlen(c.text)), c.join);
        const ZeString wideText = ZeString::FromUTF8(c.text);
        std::u16string units;
        for (int32_t i = 0; i < wideText.Length(); ++i)
            units.push_back(wideText[i]);
        ZeArray<ZeString> wide;
        // The wide array starts with an item to show that AddWords appends and leaves existing
        // items untouched. That is why its count is one higher and its index shifted by one below.
        wide.Add(ZeString("kept"));
        wide.AddWords(units.data(), static_cast<int32_t>(units.size()), c.join);
        ASSERT_EQ(narrow.Count(), static_cast<int32_t>(c.expected.size()));
        ASSERT_EQ(wide.Count(), static_cast<int32_t>(c.expected.size()) + 1);
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(narrow[static_cast<int32_t>(i)].ToUTF8(), c.expected[i]);
            EXPECT_EQ(wide[static_cast<int32_t>(i) + 1].ToUTF8(), c.expected[i]);
        }
    }
    // Non-ASCII letters separate words; a long word is kept whole.
    const std::u16string accented = u"Gr\u00fcn Ton";
    ZeArray<ZeString> words;
    words.AddWords(accented.data(), static_cast<int32_t>(accented.size()), true);
    // The u with umlaut acts like a blank, so the text splits into "Gr", "n" and "Ton".
    ASSERT_EQ(words.Count(), 3);
    EXPECT_EQ(words[1].ToUTF8(), "n");
    const std::string longWord(70, 'x');
    ZeArray<ZeString> one;
    one.AddWords(longWord.c_str(), 70, false);
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(one[0].Length(), 70);
}

TEST(ZeStringListTest, LongestWordMatch)
{
    struct Case
    {
        const char* name;
        int32_t start, length;
        const char* other;
        int32_t expected;
    } cases[] = {
        {"Low Gain", 4, 4, "input GAIN", 4}, // other letter case
        {"Low Gain", 4, 4, "my gai", 3},     // only the first three letters
        {"Low Gain", 4, 4, "", 0},           // an empty text
        {"Gain", 0, 4, "xgxgaxgai", 3},      // the longest of several starts
        {"Gain", 0, 9, "gain", 4},           // a length past the name's end
    };
    // The word starts at c.start in the name, and the result is the greatest number of its first
    // letters found together anywhere in the other text. In "xgxgaxgai" the starts give 1, 2 and
    // 3, so 3 wins. A length of 9 in a 4-letter name is cut to 4.
    for (const Case& c : cases)
        EXPECT_EQ(LongestWordMatch(ZeString::FromUTF8(c.name), c.start, ZeString::FromUTF8(c.other), c.length),
                  c.expected)
            << c.name << " / " << c.other;
}

TEST(ZeStringListTest, TextMatchScore)
{
    struct Case
    {
        const char* a;
        const char* b;
        int32_t expected;
    } cases[] = {
        {"gain", "Input gain", 1000 * 4 - 10 - 4},
        {"Input gain", "gain", 1000 * 4 - 4 - 10},
        {"Gain", "gAIN", 1000 * (4 + 4) - 4 - 4}, // each is found in the other
        {"aaa", "aa", 1000 * (2 * 2) - 2 - 3},    // overlapping finds count
        {"Low Gain", "gai level", 1 + 3},         // "Low" matches "l", "Gain" matches "gai"
        {"Low_Gain-2", "my gain", 0 + 4 + 0},     // punctuation separates the words
        {"", "gain", 0},
        {"gain", "", 0},
    };
    // If one text contains the other, each find adds 1000 times its length, and both lengths are
    // taken off once: "gain" in "Input gain" gives 4000 - 14 = 3986. "aa" is found in "aaa" at 0
    // and at 1, hence 4000 - 5. Without such a find the score is the sum of the longest matches of
    // the words of a. An empty text scores 0, not a negative length.
    for (const Case& c : cases)
        EXPECT_EQ(ZeTextMatchScore(ZeString::FromUTF8(c.a), ZeString::FromUTF8(c.b)), c.expected)
            << c.a << " / " << c.b;
}
