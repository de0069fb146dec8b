// Tests of ZeStringSet: literals pass through, packing into pages, the size limit and persistence.
#include "core/text/ZeStringSet.h"

#include "core/ZeException.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Going through UTF-16 gives a string with its own wide characters, not a borrowed literal, so
// Store has to copy it into a page.
ZeString StringSetText(int32_t length, char16_t c = u'x')
{
    return ZeString::FromUTF16(std::u16string(static_cast<size_t>(length), c));
}
} // namespace

TEST(ZeStringSetTest, LiteralIsReturnedAsItIs)
{
    static const char kName[] = "gain";
    ZeStringSet set;
    // EXPECT_EQ on char pointers compares addresses, so this proves that the same array comes
    // back, not an equal copy.
    EXPECT_EQ(set.Store(ZeString(kName)), kName);
    // The empty string borrows the shared empty literal: no copy either.
    EXPECT_EQ(set.Store(ZeString()), ZeString().LiteralData());
    EXPECT_EQ(set.GetPageCount(), 0);
}

TEST(ZeStringSetTest, CopiesAre8BitAndZeroTerminated)
{
    ZeStringSet set;
    const char* a = set.Store(ZeString::FromUTF16(u"Caf\u00E9 \u0119"));
    // U+00E9 fits in one byte and becomes E9, while U+0119 has no Latin-1 byte and is stored as
    // its base letter e.
    EXPECT_STREQ(a, "Caf\xE9 e");
    EXPECT_EQ(set.GetPageCount(), 1);
    // Six characters plus the terminating zero.
    EXPECT_EQ(set.GetUsed(), 7);
    // Equal texts are not shared.
    const char* b = set.Store(ZeString::FromLatin1("same"));
    const char* c = set.Store(ZeString::FromLatin1("same"));
    EXPECT_NE(b, c);
    EXPECT_STREQ(b, "same");
    EXPECT_STREQ(c, "same");
}

TEST(ZeStringSetTest, PageLimitsAndPacking)
{
    struct Case
    {
        const char* name;
        int32_t fill; // length of a first text, or -1 for none
        int32_t length;
        int32_t pages;
        int32_t used;
    };
    const Case cases[] = {
        {"first copy takes a page", -1, 3, 1, 4},
        {"8191 characters fill exactly one page", -1, 8191, 1, 8192},
        {"10 bytes left, 9 characters fit", 8181, 9, 1, 8192},
        {"10 bytes left, 10 characters start a page", 8181, 10, 2, 11},
        {"a wide text of one character", -1, 1, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeStringSet set;
        if (c.fill >= 0)
        {
            set.Store(StringSetText(c.fill));
            // 8181 characters and their zero take 8182 bytes, which leaves 10 in the page.
            ASSERT_EQ(set.GetUsed(), 8192 - 10);
        }
        const char* copy = set.Store(StringSetText(c.length, u'y'));
        EXPECT_EQ(set.GetPageCount(), c.pages);
        // GetUsed counts the newest page only: 10 characters and a zero need 11 bytes, don't fit
        // in the 10 left, and give 11 on page two.
        EXPECT_EQ(set.GetUsed(), c.used);
        EXPECT_EQ(std::strlen(copy), static_cast<size_t>(c.length));
    }
}

TEST(ZeStringSetTest, TooLongTextRaisesAndLeavesTheSetUnchanged)
{
    ZeStringSet set;
    set.Store(StringSetText(5));
    try
    {
        // With its zero this text needs 8193 bytes, one more than a page holds.
        set.Store(StringSetText(8192));
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "ZeStringSet failure");
        EXPECT_EQ(e.GetCode(), 0);
    }
    // The page count and the 5 + 1 used bytes must be those from before the failed call.
    EXPECT_EQ(set.GetPageCount(), 1);
    EXPECT_EQ(set.GetUsed(), 6);
}

TEST(ZeStringSetTest, PointersStayValidAsPagesAreAdded)
{
    ZeStringSet set;
    std::vector<std::pair<const char*, std::string>> stored;
    for (int i = 0; i < 3000; ++i)
    {
        const std::string text = "param_" + std::to_string(i) + std::string(static_cast<size_t>(i % 40), 'z');
        stored.emplace_back(set.Store(ZeString::FromLatin1(text.c_str())), text);
    }
    // The texts and their zeros add up to about 90,000 bytes, so at 8192 a page more than ten
    // pages are needed.
    EXPECT_GT(set.GetPageCount(), 10);
    for (const auto& [pointer, text] : stored)
        ASSERT_STREQ(pointer, text.c_str());
}
