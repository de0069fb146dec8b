// Tests of the BASE64 dialect and the hexadecimal pairs.
#include "core/text/codecs/ZeBase64.h"

#include "core/ZeException.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Base64Bytes = std::vector<uint8_t>;

std::string Encoded(const Base64Bytes& bytes)
{
    ZeString text;
    ze::detail::AppendBase64(text, bytes.data(), static_cast<int64_t>(bytes.size()));
    return text.ToUTF8();
}

// With marked true, a leading '$' selects BASE64 and text without it is read as hexadecimal pairs;
// with marked false the whole text is BASE64. The bytes are copied out because the block ends with
// this call.
Base64Bytes Decoded(const ZeString& text, bool marked)
{
    const ZeMemoryBlock block = ze::detail::DecodeBase64Text(text.Ref(), marked);
    return Base64Bytes(block.GetData(), block.GetData() + block.GetSize());
}
} // namespace

TEST(ZeBase64Test, EncodingUsesPlusAndMinusAndPadsTheLastGroup)
{
    EXPECT_EQ(Encoded({}), "");
    EXPECT_EQ(Encoded({'a'}), "YQ==");
    EXPECT_EQ(Encoded({'a', 'b'}), "YWI=");
    EXPECT_EQ(Encoded({'a', 'b', 'c'}), "YWJj");
    // The bits of FB FF split into 62, 63 and 60, so this short input reaches both '+' and '-',
    // then '8' and one pad.
    EXPECT_EQ(Encoded({0xFB, 0xFF}), "+-8=");

    // Longer than the staging buffer, so the text grows in several runs.
    Base64Bytes many(1000);
    // 31 is odd, so the low byte runs through all 256 values before repeating.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<uint8_t>(i * 31);
    const std::string text = Encoded(many);
    // Integer division rounds up to whole groups: 1002 / 3 * 4 = 1336 characters for 1000 bytes.
    EXPECT_EQ(text.size(), (many.size() + 2) / 3 * 4);
    EXPECT_EQ(Decoded(ZeString::FromLatin1(text.c_str()), false), many);
}

TEST(ZeBase64Test, DecodingTable)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool marked;
        Base64Bytes bytes;
    };
    // A begun group yields only whole bytes: two characters carry 12 bits and give one byte, three
    // carry 18 and give two, one carries 6 and gives none. An invalid character also ends the
    // data, so groups after the slash are not decoded.
    const Case cases[] = {
        {"marked BASE64", "$YWJj", true, {'a', 'b', 'c'}},
        {"hexadecimal pairs without the mark", "616263", true, {'a', 'b', 'c'}},
        {"lower-case hexadecimal", "fbff", true, {0xFB, 0xFF}},
        {"odd last hexadecimal digit ignored", "6162a", true, {'a', 'b'}},
        {"unmarked text is all BASE64", "YWJj", false, {'a', 'b', 'c'}},
        {"line feed skipped", "$YW\nJj", true, {'a', 'b', 'c'}},
        {"blank is invalid and drops its group", "$YW J", true, {}},
        {"slash is invalid", "$YWJj/YWJj", true, {'a', 'b', 'c'}},
        {"padding ends the data", "$YQ==YWJj", true, {'a'}},
        {"begun group of two at the end", "$YWJjYQ", true, {'a', 'b', 'c', 'a'}},
        {"begun group of three at the end", "$YWI", true, {'a', 'b'}},
        {"single character gives nothing", "$Y", true, {}},
        {"dialect minus", "$+-8=", true, {0xFB, 0xFF}},
        {"empty", "", true, {}},
        {"marker alone", "$", true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decoded(ZeString::FromLatin1(c.text), c.marked), c.bytes);
    }
}

TEST(ZeBase64Test, InvalidHexadecimalDigitThrows)
{
    try
    {
        // Without '$' this is read as hexadecimal; '6' is a valid digit, so 'G' alone causes the
        // exception.
        Decoded("6G", true);
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Invalid character to be converted to a number.");
        EXPECT_EQ(e.GetCode(), 0);
    }
}
