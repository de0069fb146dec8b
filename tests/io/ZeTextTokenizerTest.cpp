// Tests of ZeTextTokenizer with the six specials of markup: tokens, specials, normalised and delimited runs.
#include "io/ZeTextTokenizer.h"

#include "io/ZeTextStream.h"
#include "tests/io/ZeCompressTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
/// A tokenizer over a UTF-8 text, set up with < > " / ! = as specials and no extra blanks.
class Tokenizer
{
public:
    explicit Tokenizer(std::string_view text, const char* blanks = "")
        : m_stream(std::vector<uint8_t>(text.begin(), text.end()), 3)
    {
        m_text.OpenRead(m_stream, "utf-8", 16);
        // Built in the body because the tokenizer takes the text stream by reference and the
        // stream is first opened above; the pointer member allows this late start.
        m_tokenizer = std::make_unique<ZeTextTokenizer>(m_text);
        m_tokenizer->SetClasses(ZeString::Borrow(blanks), "<>\"/!=");
    }
    ZeTextTokenizer* operator->() { return m_tokenizer.get(); }
    ZeTextTokenizer& operator*() { return *m_tokenizer; }

private:
    // The order of these three members matters. They are destroyed from the last to the first, so
    // the tokenizer goes before the text stream it reads, and that goes before the bytes beneath
    // it.
    ZeSeekableTestStream m_stream;
    ZeTextStream m_text;
    std::unique_ptr<ZeTextTokenizer> m_tokenizer;
};

std::string TextTokenizerUtf8(const ZeString& s)
{
    return s.ToUTF8();
}

constexpr const char* kNoDelimiter = "Invalid file contents. No ending delimiter found.";
} // namespace

// NextToken shows a special without taking it, so a caller that does not follow with GetChar or
// NextSpecial gets the same token again. Words are taken at once.
TEST(ZeTextTokenizerTest, TokensOfATag)
{
    Tokenizer t("<a b=1>");
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "<");
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "<"); // a special stays until the caller takes it
    EXPECT_EQ(t->GetChar(), u'<');
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "a");
    // The "=" ended this word but stays unread, unlike a blank, which is consumed with the word
    // before it.
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "b");
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "=");
    EXPECT_EQ(t->NextSpecial(), u'=');
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "1");
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), ">");
    EXPECT_EQ(t->NextSpecial(), u'>');
    // Past the end nothing throws: the token is empty and the character calls return 0.
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "");
    EXPECT_TRUE(t->IsEndReached());
    EXPECT_EQ(t->GetChar(), 0);
    EXPECT_EQ(t->PeekChar(), 0);
    EXPECT_EQ(t->NextSpecial(), 0);
    EXPECT_EQ(t->NextNonBlank(), 0);
}

// A line end separates words just as a blank does, so "ab\ncd" gives two tokens. Empty lines and
// leading blanks are skipped on the way to the next word.
TEST(ZeTextTokenizerTest, WordsNeverContinueIntoTheNextLine)
{
    Tokenizer t("ab\ncd\n\n  ef\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "ab");
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "cd");
    // Characters above 255 and the Latin-1 letters are word characters.
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "ef\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "");
}

TEST(ZeTextTokenizerTest, ExtraBlanksAndOnlyOneEndingBlankIsConsumed)
{
    Tokenizer t("a,,b, c", ",");
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "a");
    EXPECT_EQ(t->PeekChar(), u','); // only the one blank that ended the word was consumed
    // The second comma is skipped before "b" and the third is consumed as its end, which leaves
    // the space for GetChar.
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "b");
    EXPECT_EQ(t->GetChar(), u' ');
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "c");
}

TEST(ZeTextTokenizerTest, NextSpecialLeavesWordCharactersInPlace)
{
    Tokenizer t("  name/");
    // The two blanks are skipped and consumed, but 'n' is no special, so the result is 0 and the
    // word can still be read whole.
    EXPECT_EQ(t->NextSpecial(), 0);
    EXPECT_EQ(t->PeekChar(), u'n');
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "name");
    EXPECT_EQ(t->NextSpecial(), u'/');
}

TEST(ZeTextTokenizerTest, NextNonBlankCrossesLinesAndIgnoresClasses)
{
    Tokenizer t(" \t\n\n  -x", "-");
    // '-' is set as an extra blank here and is returned all the same: this call goes by real
    // whitespace and not by the classes. It also consumes what it returns, so the next call gives
    // 'x'.
    EXPECT_EQ(t->NextNonBlank(), u'-');
    EXPECT_EQ(t->NextNonBlank(), u'x');
    EXPECT_EQ(t->NextNonBlank(), 0);
}

// Line ends are not reported as characters. After 'a' the next character is 'b', with the empty
// line between them passed over.
TEST(ZeTextTokenizerTest, PeekAndGetCrossLineEnds)
{
    Tokenizer t("a\n\nb");
    EXPECT_EQ(t->GetChar(), u'a');
    EXPECT_EQ(t->PeekChar(), u'b');
    EXPECT_EQ(t->GetChar(), u'b');
    EXPECT_EQ(t->GetChar(), 0);
}

TEST(ZeTextTokenizerTest, EnsureDataAndNextLine)
{
    Tokenizer t("ab\ncd");
    EXPECT_TRUE(t->EnsureData()); // loads the first line
    EXPECT_EQ(t->GetChar(), u'a');
    EXPECT_TRUE(t->EnsureData()); // 'b' is left
    // Moves on although 'b' is still unread; the rest of the current line is dropped.
    EXPECT_TRUE(t->NextLine());
    EXPECT_EQ(t->GetChar(), u'c');
    // With no third line the call returns false and also leaves the tokenizer at its end.
    EXPECT_FALSE(t->NextLine());
    EXPECT_TRUE(t->IsEndReached());
    EXPECT_FALSE(t->EnsureData());
}

// A run of whitespace, line ends included, shrinks to one blank, also at the start and before the
// delimiter: "a \t\n <x" gives "a ". Where the text ends without a delimiter, trailing whitespace
// is dropped and the text is returned without an error.
TEST(ZeTextTokenizerTest, ReadTextUntilCharNormalisesWhitespace)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected;
        char16_t after; // the character after the consumed delimiter
    };
    const Case cases[] = {
        {"leading blanks and a line end", "  hello\nworld<x", " hello world", u'x'},
        {"no whitespace", "hello<x", "hello", u'x'},
        {"whitespace before the delimiter", "a \t\n <x", "a ", u'x'},
        {"delimiter first", "<x", "", u'x'},
        {"only whitespace", " \n <x", " ", u'x'},
        {"specials are plain text here", "a=\"b\" /c<x", "a=\"b\" /c", u'x'},
        {"end of text", "no delimiter  \n ", "no delimiter", 0},
        {"empty", "", "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tokenizer t(c.text);
        EXPECT_EQ(TextTokenizerUtf8(t->ReadTextUntilChar(u'<')), c.expected);
        // Shows that the delimiter itself was consumed: the next character is the one behind it,
        // or 0 when the text ran out.
        EXPECT_EQ(t->GetChar(), c.after);
    }
}

// After '>' the first line has no characters left, yet its line end still counts and becomes the
// blank in front of "text".
TEST(ZeTextTokenizerTest, LineEndAfterATokenCountsAsWhitespace)
{
    Tokenizer t("<a>\ntext <");
    EXPECT_EQ(t->NextSpecial(), u'<');
    EXPECT_EQ(TextTokenizerUtf8(t->NextToken()), "a");
    EXPECT_EQ(t->NextSpecial(), u'>');
    EXPECT_EQ(TextTokenizerUtf8(t->ReadTextUntilChar(u'<')), " text ");
}

// Without normalising, blanks stay as they are and lines are joined with nothing between them, so
// "b\nc" becomes "bc". With it, whitespace runs shrink to one blank, a line end among them.
TEST(ZeTextTokenizerTest, ReadDelimitedKeepsOrNormalisesTheText)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool normalise;
        const char* expected;
    };
    const Case cases[] = {
        {"lines joined without line ends", "a b\nc\"rest", false, "a bc"},
        {"blanks kept as they stand", "  x  \"", false, "  x  "},
        {"empty value", "\"", false, ""},
        {"normalised", "  DOCTYPE \n html>", true, " DOCTYPE html"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tokenizer t(c.text);
        // The flag also picks the delimiter: the plain cases end at a quote, the normalised one at
        // '>'.
        EXPECT_EQ(TextTokenizerUtf8(t->ReadDelimited(c.normalise ? u'>' : u'"', c.normalise)), c.expected);
    }
    // Unlike ReadTextUntilChar, a missing delimiter is an error in both modes, and the whole text
    // has been consumed by the time it is thrown.
    for (bool normalise : {false, true})
    {
        SCOPED_TRACE(normalise);
        Tokenizer t("no end\nhere");
        ExpectZeException([&] { t->ReadDelimited(u'"', normalise); }, kNoDelimiter, 256);
        EXPECT_TRUE(t->IsEndReached());
    }
}

// Text is taken as runs between whitespace, joined by single blanks, with leading whitespace
// dropped. The delimiter is matched without regard to case and must lie inside one run. For "some
// Text EnDz" and "end", the match opens the third run, so "some Text" is returned in its own case
// and 'z' is left.
TEST(ZeTextTokenizerTest, ReadUntilTextJoinsRunsBySingleBlanks)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* delimiter;
        const char* expected;
        char16_t after;
    };
    const Case cases[] = {
        {"comment", "x y-->z", "-->", "x y", u'z'},
        {"bracket section", "<![cdata[ data ]]>z", "]]>", "<![cdata[ data", u'z'},
        {"upper-case text matches a lower-case delimiter", "some Text EnDz", "end", "some Text", u'z'},
        {"across lines and blanks", "  a \n\n b\t-->", "-->", "a b", 0},
        {"delimiter at a run's start", "a -->b", "-->", "a", u'b'},
        {"nothing before", "-->q", "-->", "", u'q'},
        {"upper-case delimiter", "a b-->c", "-->", "a b", u'c'},
        {"upper-case delimiter over lower-case text", "a bend.", "END", "a b", u'.'},
        {"the first of several in one run", "a]]>b]]>c", "]]>", "a", u'b'},
        {"a delimiter split by a blank ends nothing", "a]] >b]]>c", "]]>", "a]] >b", u'c'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tokenizer t(c.text);
        EXPECT_EQ(TextTokenizerUtf8(t->ReadUntilText(ZeString::Borrow(c.delimiter))), c.expected);
        EXPECT_EQ(t->GetChar(), c.after);
    }
    // The blank splits the delimiter, so no run contains it and the search fails at the end of the
    // text.
    Tokenizer t("x y -- >");
    ExpectZeException([&] { t->ReadUntilText("-->"); }, kNoDelimiter, 256);
    // Whitespace alone is an error too, and not an empty result.
    Tokenizer blank("   \n ");
    ExpectZeException([&] { blank->ReadUntilText("-->"); }, kNoDelimiter, 256);
}

TEST(ZeTextTokenizerTest, ManySectionsOnOneLineAreReadOneAfterAnother)
{
    // A line without blanks holding many short sections, as a tree of many CDATA sections or
    // comments written on one line: each read takes its own section and ends right after it (each
    // read used to walk the rest of the line, so that such a text took time quadratic in its length).
    constexpr int kSections = 20000;
    // Holds 10000 sections of five characters and 10000 of four, 90000 characters in one line. The
    // capital C must come back as a capital although delimiters are matched without case.
    std::string text;
    for (int i = 0; i < kSections; ++i)
        text += (i % 2 == 0 ? "ab]]>" : "C]]>");
    Tokenizer t(text.c_str());
    for (int i = 0; i < kSections; ++i)
        ASSERT_EQ(TextTokenizerUtf8(t->ReadUntilText("]]>")), i % 2 == 0 ? "ab" : "C") << i;
    // The last read ended exactly behind its delimiter, with nothing left over.
    EXPECT_EQ(t->GetChar(), 0);
}
