// Tests of the UTF-8 / UTF-16 boundary conversion.
#include "platform/ZeUnicode.h"

#include <gtest/gtest.h>

// Checks the conversion both ways on valid text, then that malformed input yields U+FFFD in either
// direction.
TEST(ZeUnicodeTest, RoundTripsEveryPlane)
{
    // Characters of one to four UTF-8 bytes; U+1F600 is a surrogate pair, so 6 units become 11
    // bytes.
    const std::u16string text = u"a\u00E9\u20AC\U0001F600z";
    const std::string utf8 = ZeUnicode::Utf16ToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(ZeUnicode::Utf8ToUtf16(utf8), text);
}

TEST(ZeUnicodeTest, MalformedInputBecomesReplacementCharacters)
{
    struct Case
    {
        const char* name;
        std::string utf8;
        std::u16string expected;
    };
    // A whole bad sequence counts once: the four bytes F4 90 80 80 give one U+FFFD.
    const Case cases[] = {
        {"lone continuation", "a\x80z", u"a\uFFFDz"},       {"truncated sequence", "a\xE2\x82", u"a\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD"},          {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"}, {"invalid lead byte", "\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeUnicode::Utf8ToUtf16(c.utf8), c.expected);
    }
    EXPECT_EQ(ZeUnicode::Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(ZeUnicode::Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
}
