// Tests of the shared text services: HTML fragments to text, extension removal, text ciphering
// read back by the Blowfish reader, the strict Base64 decoder and the sort comparisons.
#include "io/ZeTextHelpers.h"

#include "core/ZeColor.h"
#include "io/ZeCryptoStream.h"
#include "io/xml/ZeXMLElement.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
std::string TextHelpersU(const ZeString& s)
{
    return s.ToUTF8();
}
} // namespace

TEST(ZeTextHelpersTest, HTMLFragmentsBecomePlainText)
{
    struct Case
    {
        const char* html;
        const char* text;
    };
    // A "<" starts a tag only if a ">" follows, and then everything between them goes, leaving
    // both spaces in "a  c". A lone ">" is dropped. Entity names ignore case, and the character
    // after a known name is consumed even if it isn't a semicolon, as in "&ampX". Paragraph tags
    // give no line break, unlike "br".
    const Case cases[] = {
        {"a<br>b", "a\nb"},
        {"a<BR/>b<br />c", "a\nb\nc"},
        {"a < b", "a < b"},
        {"a < b > c", "a  c"},
        {"x > y", "x  y"},
        {"&AMP;", "&"},
        {"&ampX", "&"},
        {"&unknown;", "&unknown;"},
        {"a&nbsp;b", "a b"},
        {"&lt;b&gt;", "<b>"},
        {"<p>one</p><p>two</p>", "onetwo"},
        {"it&apos;s &quot;x&quot;", "it's \"x\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextHelpersU(ZeHTMLToTextCopy(ZeString::FromUTF8(c.html))), c.text) << c.html;
}

TEST(ZeTextHelpersTest, ExtensionsCipheringAndComparisons)
{
    EXPECT_EQ(TextHelpersU(ZeRemoveExtension(ZeString("/a.b/c.wav"))), "/a.b/c");
    // The only dot belongs to the folder name, so nothing may be cut.
    EXPECT_EQ(TextHelpersU(ZeRemoveExtension(ZeString("/a.b/c"))), "/a.b/c");

    const ZeString secret = ZeString::FromUTF8("Device 42 \xC3\xA9t\xC3\xA9");
    const ZeString ciphered = EncryptText(secret, ZeString("key text"));
    EXPECT_NE(TextHelpersU(ciphered), TextHelpersU(secret));
    // Reading back with the same key must restore the accented letters too.
    EXPECT_EQ(TextHelpersU(ZeBlowfishStream::DecryptText(ciphered, ZeString("key text"))), TextHelpersU(secret));
    EXPECT_TRUE(EncryptText(ZeString(), ZeString("k")).IsEmpty());

    // A path without a folder sorts before one inside a folder, whatever the letters.
    EXPECT_LT(ComparePathsFoldersLast(ZeString("z"), ZeString("a/b")), 0);
    // Digits compare as numbers, 2 before 10; character order would put "Take 10" first.
    EXPECT_LT(ComparePathsFoldersLast(ZeString("Take 2"), ZeString("Take 10")), 0);
    // Exchanging red and blue and changing alpha must not affect the order.
    EXPECT_EQ(CompareColorBrightness(ZeColor::FromRGBA(10, 20, 30, 0), ZeColor::FromRGBA(30, 20, 10, 255)), 0);
    ZeXMLElement a;
    ZeXMLElement b;
    a.SetAttribute(ZeHashedString("Name"), ZeVariant(ZeString("alpha")));
    b.SetAttribute(ZeHashedString("Name"), ZeVariant(ZeString("BETA")));
    // Case is ignored: by character code "BETA" would come before "alpha".
    EXPECT_LT(ZeCompareElementsByName(a, b), 0);
}

TEST(ZeTextHelpersTest, Base64DecodeIsStrict)
{
    struct Case
    {
        const char* in;
        uint32_t capacity;
        const char* out; // null: failure
    };
    // Missing padding is accepted, but a single character holds only 6 bits, less than a byte, and
    // fails. So do a space, data after padding, and output larger than the capacity.
    const Case cases[] = {
        {"TWFu", 3, "Man"}, {"TWE=", 3, "Ma"},    {"TWE", 3, "Ma"},     {"TQ==", 3, "M"},     {"TQ", 3, "M"},
        {"T", 3, nullptr},  {"TW E", 3, nullptr}, {"TQ=a", 3, nullptr}, {"TWFu", 2, nullptr}, {"", 0, ""},
    };
    for (const Case& c : cases)
    {
        uint8_t out[8] = {};
        const std::string in = c.in;
        const uint32_t n = Base64Decode(reinterpret_cast<const uint8_t*>(in.data()), static_cast<uint32_t>(in.size()),
                                        out, c.capacity);
        // Failure is reported as the largest uint32_t, because 0 is the valid length of empty
        // input.
        if (!c.out)
            EXPECT_EQ(n, 0xFFFFFFFFu) << c.in;
        else
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.out) << c.in;
    }
}
