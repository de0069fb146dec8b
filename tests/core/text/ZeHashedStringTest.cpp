// Tests of ZeHashedString and the case-insensitive text hash.
#include "core/text/ZeHashedString.h"

#include <gtest/gtest.h>

TEST(ZeHashedStringTest, HashFoldsAsciiCaseOnly)
{
    struct Case
    {
        const char* name;
        ZeString text;
        uint32_t expected;
    };
    // The numbers pin the hash function itself, so changing the algorithm breaks these rows even
    // if all texts still agree with each other. 0xED131F5B is 3977453403 in hexadecimal, so "abc"
    // and "ABC" share one hash. The 8-bit byte 0xE9 and the UTF-16 unit U+00E9 must also hash
    // alike.
    const Case cases[] = {
        {"empty", ZeString(), 0u},
        {"abc", ZeString("abc"), 3977453403u},
        {"ABC", ZeString("ABC"), 0xED131F5Bu},
        {"mixed case", ZeString("wIDTH"), 2529094816u},
        {"latin-1 literal", ZeString("caf\xE9"), 4009490211u},
        {"latin-1 upper-case literal", ZeString("CAF\xE9"), 4009490211u},
        {"wide", ZeString::FromUTF16(u"caf\u00E9"), 4009490211u},
        {"other scripts", ZeString::FromUTF16(u"\u4E2D\u6587"), 1703460771u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text.HashNoCase(), c.expected);
        // The hash stored in the key must equal the one computed from the text, since Matches() is
        // given a hash made by HashNoCase().
        EXPECT_EQ(ZeHashedString(c.text).Hash(), c.expected);
    }
    // An accented capital is not folded: its hash differs from the small letter's.
    EXPECT_NE(ZeString("\xC9").HashNoCase(), ZeString("\xE9").HashNoCase());
}

TEST(ZeHashedStringTest, LiteralKeyAndKeyReadFromAFileAgree)
{
    // The literal is cut in two because a hexadecimal escape takes in every hex digit that
    // follows: "\xDFe" would be read as one escape. The same holds for "\x9F" and the 'e' below.
    const ZeHashedString fromLiteral = "Gr\xFC\xDF"
                                       "e \xA9 Level";
    const ZeHashedString fromFile = ZeString::FromUTF8("gr\xC3\xBC\xC3\x9F"
                                                       "e \xC2\xA9 LEVEL");
    // The two keys hold the same name in different storage, 8-bit and UTF-16, so the equality
    // below cannot come from comparing bytes.
    EXPECT_EQ(fromLiteral.Text().Mode(), ZeStringMode::Literal);
    EXPECT_EQ(fromFile.Text().Mode(), ZeStringMode::Inline);
    EXPECT_EQ(fromLiteral.Hash(), fromFile.Hash());
    EXPECT_TRUE(fromLiteral == fromFile);
    EXPECT_EQ(ZeHashedString().Hash(), 0u);
    EXPECT_EQ(ZeHashedString("").Hash(), 0u);
}

TEST(ZeHashedStringTest, LiteralIsBorrowedAndShortNamesStayInline)
{
    // The array is static because the key keeps a pointer to it instead of a copy; the characters
    // must live as long as the key does.
    static const char kName[] = "Background colour of the selected rows";
    const ZeHashedString literal = kName;
    EXPECT_EQ(literal.Text().LiteralData(), kName);
    EXPECT_EQ(literal.Text().Length(), 38);

    const ZeHashedString shortName = ZeString::FromUTF16(u"Twenty-three characters");
    // 23 characters still fit inside a hashed string, while the 30 of the next test need a block.
    ASSERT_EQ(shortName.Text().Length(), 23);
    EXPECT_EQ(shortName.Text().Mode(), ZeStringMode::Inline);
}

TEST(ZeHashedStringTest, LongNameFromAnInlineTextGetsItsOwnBlockAndFromABlockShares)
{
    // Thirty characters fit inline in a ZeString but not in a ZeHashedString. There is no block to
    // share, so the key must allocate one and be its only owner.
    const ZeString inlineText = ZeString::FromUTF16(u"A thirty character name here!!");
    ASSERT_EQ(inlineText.Length(), 30);
    ASSERT_EQ(inlineText.Mode(), ZeStringMode::Inline);
    const ZeHashedString own = inlineText;
    EXPECT_EQ(own.Text().Mode(), ZeStringMode::Shared);
    EXPECT_EQ(own.Text().BlockSize(), 128);
    EXPECT_EQ(own.Text().ReferenceCount(), 1);
    EXPECT_EQ(own.Hash(), inlineText.HashNoCase());

    // The same 30 characters in a heap block (a longer text shortened in place) are shared.
    ZeString blockText = ZeString::FromUTF16(
        u"A thirty character name here!! and more than sixty characters after it, padded well past sixty.");
    // SetLength shortens the text without moving it back inline. That is how 30 characters come to
    // live in a block, which a text built with 30 characters would not do.
    blockText.MakeWritable();
    blockText.SetLength(30);
    ASSERT_EQ(blockText.Mode(), ZeStringMode::Shared);
    {
        // The inner scope ends the lives of both keys, so the count goes from 2 to 3 and back to 1
        // once they have released the block.
        const ZeHashedString shared = blockText;
        EXPECT_EQ(shared.Text().WideData(), blockText.WideData());
        EXPECT_EQ(blockText.ReferenceCount(), 2);
        EXPECT_TRUE(shared == own);

        const ZeHashedString copy = shared;
        EXPECT_EQ(blockText.ReferenceCount(), 3);
    }
    EXPECT_EQ(blockText.ReferenceCount(), 1);
}

TEST(ZeHashedStringTest, EqualityComparesHashThenTextIgnoringCase)
{
    const ZeHashedString key = "Width";
    EXPECT_TRUE(key == ZeHashedString("WIDTH"));
    EXPECT_TRUE(key == ZeHashedString(ZeString::FromUTF16(u"width")));
    EXPECT_FALSE(key == ZeHashedString("Height"));
    EXPECT_FALSE(key == ZeHashedString("Widths"));
    EXPECT_TRUE(key != ZeHashedString("Widt"));
    EXPECT_TRUE(key.Matches(ZeString("wiDth").HashNoCase(), ZeString("wiDth")));
    // The text is right and only the hash is off by one, which shows that Matches() trusts the
    // hash it is given and does not compute it again.
    EXPECT_FALSE(key.Matches(key.Hash() + 1, ZeString("Width")));
    // Accented capitals hash apart from their small letters, so such names are different keys.
    EXPECT_FALSE(ZeHashedString("\xC9t\xE9") == ZeHashedString("\xE9t\xE9"));
}
