// Tests of ZeVariant: conversions, comparison, buffers and their streams, and the tagged binary form.
#include "core/ZeVariant.h"

#include "core/ZeColor.h"
#include "core/ZeException.h"
#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeTextPool.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "tests/support/ZeTestStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

namespace
{
using Bytes = std::vector<uint8_t>;

ZeString Wide(std::u16string_view units)
{
    return ZeString::FromUTF16(units);
}

// Empty input does not give an empty buffer: SetBuffer then leaves a cleared text. A test that
// needs an empty buffer has to read one from its binary form.
ZeVariant BufferOf(const Bytes& bytes, bool compress = false)
{
    ZeVariant v;
    v.SetBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), compress);
    return v;
}

// Returns the bytes as they are stored, so a compressed buffer gives its packed bytes.
Bytes BlockBytes(const ZeMemoryBlock& block)
{
    return Bytes(block.GetData(), block.GetData() + block.GetSize());
}

ZeMemoryBlock BlockOf(const Bytes& bytes)
{
    ZeMemoryBlock block;
    block.Resize(static_cast<int64_t>(bytes.size()));
    // An empty vector may have a null data pointer, which memcpy does not allow even for a size of
    // zero.
    if (!bytes.empty())
        std::memcpy(block.GetData(), bytes.data(), bytes.size());
    return block;
}

// The capacity sets the size of the write buffer. A small one makes longer forms take the path
// around the buffer, and the bytes must be the same either way.
Bytes BinaryOf(const ZeVariant& v, int64_t capacity = 64)
{
    ZeTestByteStream stream;
    ZeWriteBuffer buffer(stream, capacity);
    v.WriteBinary(buffer);
    // Without the flush, bytes still waiting in the buffer would be missing from the output.
    buffer.Flush();
    return stream.output;
}

// Every call also checks that the returned count equals the number of bytes that reached the
// stream, so the tests below need to compare only the content.
Bytes ToStream(const ZeVariant& v, bool unpack, bool marked, int64_t maximum = INT64_MAX)
{
    ZeTestByteStream stream;
    const int64_t n = v.GetBufferToStream(stream, unpack, marked, maximum);
    EXPECT_EQ(n, static_cast<int64_t>(stream.output.size()));
    return stream.output;
}

Bytes Deflated(const Bytes& bytes)
{
    // The size goes in as the room available and comes back as the room used, so the vector has to
    // be cut to it afterwards.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    Bytes out(size);
    // Level 9 is the level the variant packs with, which allows a byte-for-byte comparison.
    EXPECT_EQ(compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// Passes only for a ZeException with exactly this message and code and no context. An exception of
// another type is not caught here and fails the test through the framework.
template <class F> void ExpectZeException(F&& f, const char* message, int32_t code)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception, expected " << message;
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}

// Three bytes fill one BASE64 group, so the text form is "$YWJj" without padding.
const Bytes kAbc = {'a', 'b', 'c'};
} // namespace

// ---- Construction and state ------------------------------------------------------------------------

TEST(ZeVariantTest, KindsOfConstructionAndTheClearedState)
{
    EXPECT_EQ(ZeVariant().GetType(), ZeVariantType::Text);
    EXPECT_TRUE(ZeVariant().IsEmpty());
    EXPECT_EQ(ZeVariant(int64_t(1)).GetType(), ZeVariantType::Int64);
    EXPECT_EQ(ZeVariant(int32_t(1)).GetType(), ZeVariantType::Int32);
    EXPECT_EQ(ZeVariant(int16_t(1)).GetType(), ZeVariantType::Int16);
    EXPECT_EQ(ZeVariant(int8_t(1)).GetType(), ZeVariantType::Int8);
    // Truth values have no kind of their own. They are stored as an 8-bit 1 or 0.
    EXPECT_EQ(ZeVariant(true).GetType(), ZeVariantType::Int8);
    EXPECT_EQ(ZeVariant(true).ToInt(), 1);
    EXPECT_EQ(ZeVariant(1.0f).GetType(), ZeVariantType::Float);
    EXPECT_EQ(ZeVariant(1.0).GetType(), ZeVariantType::Double);
    EXPECT_EQ(ZeVariant("abc").GetType(), ZeVariantType::Text);
    EXPECT_EQ(ZeVariant(ZeString("abc")).ToString(), "abc");
    // Emptiness is about missing content, not about the value, so a number is not empty even when
    // it is 0.
    EXPECT_FALSE(ZeVariant(int32_t(0)).IsEmpty());

    ZeVariant v = BufferOf(kAbc);
    EXPECT_EQ(v.GetType(), ZeVariantType::Buffer);
    EXPECT_FALSE(v.IsEmpty());
    // Clearing goes back to the empty text whatever the kind was, so asking for the block
    // afterwards must throw.
    v.Clear();
    EXPECT_EQ(v.GetType(), ZeVariantType::Text);
    EXPECT_TRUE(v.IsEmpty());
    ExpectZeException([&] { v.GetBufferBlock(); }, "Not a buffer variant.", 0);
}

TEST(ZeVariantTest, Latin1TextsAndTheLookAtTheirCharacters)
{
    const char bytes[] = "caf\xE9 and more than twenty-four characters";
    // The lengths 23 and 24 matter most: 23 characters of 8 bits are the longest text kept inside
    // the variant, and one more needs a block. The last length leaves out the literal's closing
    // zero.
    for (const int32_t length : {0, 4, 23, 24, 25, static_cast<int32_t>(sizeof bytes) - 1})
    {
        const ZeVariant v = ZeVariant::FromLatin1(bytes, length);
        EXPECT_EQ(v.GetType(), ZeVariantType::Text);
        EXPECT_EQ(v.ToString(), ZeString::FromLatin1(bytes, length)) << length;
        const ZeTextRef ref = v.GetTextRef();
        ASSERT_EQ(ref.length, length);
        // The cast to unsigned char comes first because char may be signed: 0xE9 would otherwise
        // widen to 0xFFE9 instead of 0x00E9.
        for (int32_t i = 0; i < length; ++i)
            EXPECT_EQ(ref.At(i), static_cast<char16_t>(static_cast<unsigned char>(bytes[i]))) << i;
        // One place past the end reads as 0, so a parser may look at the next character without
        // checking the length.
        EXPECT_EQ(ref.At(length), 0);
        EXPECT_EQ(ZeVariant(v).Compare(v), 0);
    }
    // Other kinds have no characters to look at.
    for (const ZeVariant& v : {ZeVariant(int32_t(12)), ZeVariant(1.5), BufferOf(kAbc)})
    {
        EXPECT_EQ(v.GetTextRef().length, 0);
        EXPECT_EQ(v.GetTextRef().At(0), 0);
    }
    EXPECT_EQ(ZeVariant(ZeString::FromUTF16(u"\u20AC1")).GetTextRef().At(0), u'\u20AC');
}

TEST(ZeVariantTest, PointsBecomeCommaSeparatedTexts)
{
    struct Case
    {
        const char* name;
        ZePoint point;
        const char* expected;
    };
    // A point becomes decimal numbers with a comma and no blank. The smallest coordinate must keep
    // its sign and all its digits.
    const Case cases[] = {
        {"origin", {0, 0}, "0,0"},
        {"positive", {12, 345}, "12,345"},
        {"negative", {-7, -2147483647 - 1}, "-7,-2147483648"},
        {"largest", {2147483647, 1}, "2147483647,1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeVariant v(c.point);
        EXPECT_EQ(v.GetType(), ZeVariantType::Text);
        EXPECT_EQ(v.ToString(), ZeString::FromUTF8(c.expected));
    }
}

TEST(ZeVariantTest, CopiesOwnTheirBytesAndMovesLeaveTheSourceCleared)
{
    const ZeVariant original = BufferOf(kAbc, false);
    ZeVariant copy(original);
    // Different addresses prove that a buffer is duplicated when copied, unlike a long text, whose
    // characters are shared between copies.
    EXPECT_NE(copy.GetBufferBlock().GetData(), original.GetBufferBlock().GetData());
    EXPECT_EQ(BlockBytes(copy.GetBufferBlock()), kAbc);
    EXPECT_FALSE(copy.GetBufferBlock().IsBorrowed());

    ZeVariant assigned(int32_t(7));
    // The target holds another kind, so the assignment has to replace the kind as well as the
    // content.
    assigned = original;
    EXPECT_EQ(assigned.Compare(original), 0);
    EXPECT_NE(assigned.GetBufferBlock().GetData(), original.GetBufferBlock().GetData());
    assigned = ZeVariant(2.5);
    EXPECT_EQ(assigned.GetType(), ZeVariantType::Double);
    EXPECT_THROW(assigned.GetBufferBlock(), ZeException);

    const uint8_t* data = copy.GetBufferBlock().GetData();
    ZeVariant moved(std::move(copy));
    // The address stays the same, so the move handed the block over instead of copying it.
    EXPECT_EQ(moved.GetBufferBlock().GetData(), data);
    // Reading the source after the move is intended: it must be a usable, cleared text.
    EXPECT_EQ(copy.GetType(), ZeVariantType::Text);
    EXPECT_TRUE(copy.IsEmpty());

    ZeVariant target("old");
    target = std::move(moved);
    EXPECT_EQ(target.GetBufferBlock().GetData(), data);
    // Moving a variant onto itself must not clear it first, or the block would be lost.
    target = std::move(target);
    EXPECT_EQ(target.GetBufferBlock().GetData(), data);
}

TEST(ZeVariantTest, AppendTextGathersPiecesAndTurnsOtherKindsIntoText)
{
    ZeVariant v;
    v.AppendText("Hello");
    v.AppendText(Wide(u", w\u00F6rld"));
    v.AppendText(ZeString::FromLatin1("\xE9"));
    EXPECT_EQ(v.ToString().ToUTF16(), u"Hello, w\u00F6rld\u00E9");

    ZeVariant number(int32_t(42));
    // The number is not turned into digits first: 42 with "7" appended gives "7", not "427".
    number.AppendText("7");
    EXPECT_EQ(number.GetType(), ZeVariantType::Text);
    EXPECT_EQ(number.ToInt(), 7);

    ZeVariant buffer = BufferOf(kAbc);
    // The bytes are dropped in the same way, and only the appended text remains.
    buffer.AppendText("x");
    EXPECT_EQ(buffer.GetType(), ZeVariantType::Text);
    EXPECT_EQ(buffer.ToString(), "x");
}

// ---- Conversions -----------------------------------------------------------------------------------

TEST(ZeVariantTest, ConversionTable)
{
    struct Case
    {
        const char* name;
        ZeVariant value;
        // Floating-point values below 1e-10 count as false. Texts go through their 32-bit number,
        // so "abc" is false, and so is "4294967296", which wraps to 0.
        bool toBool;
        // Keeps the low 16 bits of the 32-bit result: 70000 - 65536 = 4464. For 1e20 the 32-bit
        // result is INT32_MIN, whose low 16 bits are 0.
        int16_t toInt16;
        // Floating-point values are rounded to the nearest integer, and ties go to the even one:
        // 2.5 gives 2 and 3.5 gives 4. A value outside the range gives INT32_MIN. Texts are read
        // up to the first character that is no digit, so "1,5" gives 1.
        int32_t toInt;
        // Floating-point values pass through 32 bits here too, so 3e9 gives INT32_MIN although 64
        // bits could hold it. Integers and texts use the full width.
        int64_t toInt64;
        // For texts this reading accepts more than the integer one: a leading blank or plus sign
        // is passed over, so " 5" gives 5.0 here but 0 as an integer. A comma also serves as the
        // decimal sign.
        double toDouble;
        // A float is printed with six decimals, so 1e-7 shows as zero, while a double keeps its
        // short form. A buffer is "$" and BASE64, with "-" where the usual alphabet has "/": the
        // bytes FB FF give the values 62, 63 and 60, written "+-8=".
        std::u16string toString;
    };
    const Case cases[] = {
        {"int64 low bits", ZeVariant(int64_t(0x100000005)), true, 5, 5, 0x100000005, 4294967301.0, u"4294967301"},
        {"int64 negative", ZeVariant(int64_t(-5)), true, -5, -5, -5, -5.0, u"-5"},
        {"int32 70000", ZeVariant(int32_t(70000)), true, 4464, 70000, 70000, 70000.0, u"70000"},
        {"int32 zero", ZeVariant(int32_t(0)), false, 0, 0, 0, 0.0, u"0"},
        {"int16 -300", ZeVariant(int16_t(-300)), true, -300, -300, -300, -300.0, u"-300"},
        {"int8 -1", ZeVariant(int8_t(-1)), true, -1, -1, -1, -1.0, u"-1"},
        {"bool false", ZeVariant(false), false, 0, 0, 0, 0.0, u"0"},
        {"float -0.5", ZeVariant(-0.5f), true, 0, 0, 0, -0.5, u"-0.500000"},
        {"float 1e-7", ZeVariant(1e-7f), true, 0, 0, 0, double(1e-7f), u"0.000000"},
        {"float below 1e-10 is false", ZeVariant(5e-11f), false, 0, 0, 0, double(5e-11f), u"0.000000"},
        {"float 1.5 ties to even", ZeVariant(1.5f), true, 2, 2, 2, 1.5, u"1.500000"},
        {"double 2.5 ties to even", ZeVariant(2.5), true, 2, 2, 2, 2.5, u"2.5"},
        {"double 3.5 ties to even", ZeVariant(3.5), true, 4, 4, 4, 3.5, u"3.5"},
        {"double -2.5", ZeVariant(-2.5), true, -2, -2, -2, -2.5, u"-2.5"},
        {"double 0.1", ZeVariant(0.1), true, 0, 0, 0, 0.1, u"0.1"},
        {"double 1e20", ZeVariant(1e20), true, 0, INT32_MIN, INT32_MIN, 1e20, u"1e+20"},
        {"double 3e9 through 32 bits", ZeVariant(3e9), true, 0, INT32_MIN, INT32_MIN, 3e9, u"3000000000"},
        {"double 70000.4", ZeVariant(70000.4), true, 4464, 70000, 70000, 70000.4, u"70000.4"},
        {"double below 1e-10", ZeVariant(5e-11), false, 0, 0, 0, 5e-11, u"5e-11"},
        {"text 0", ZeVariant("0"), false, 0, 0, 0, 0.0, u"0"},
        {"text abc", ZeVariant("abc"), false, 0, 0, 0, 0.0, u"abc"},
        {"text empty", ZeVariant(""), false, 0, 0, 0, 0.0, u""},
        {"text 1", ZeVariant("1"), true, 1, 1, 1, 1.0, u"1"},
        {"text 2", ZeVariant("2"), true, 2, 2, 2, 2.0, u"2"},
        {"text -1", ZeVariant("-1"), true, -1, -1, -1, -1.0, u"-1"},
        {"text 256", ZeVariant("256"), true, 256, 256, 256, 256.0, u"256"},
        {"text 1x stops at x", ZeVariant("1x"), true, 1, 1, 1, 1.0, u"1x"},
        {"text 70000", ZeVariant("70000"), true, 4464, 70000, 70000, 70000.0, u"70000"},
        {"text blank first", ZeVariant(" 5"), false, 0, 0, 0, 5.0, u" 5"},
        {"text plus", ZeVariant("+5"), false, 0, 0, 0, 5.0, u"+5"},
        {"text 2^32 wraps to 0", ZeVariant("4294967296"), false, 0, 0, 4294967296, 4294967296.0, u"4294967296"},
        {"text comma decimal", ZeVariant("1,5"), true, 1, 1, 1, 1.5, u"1,5"},
        {"buffer", BufferOf(kAbc), false, 0, 0, 0, 0.0, u"$YWJj"},
        {"buffer FB FF", BufferOf({0xFB, 0xFF}), false, 0, 0, 0, 0.0, u"$+-8="},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.ToBool(), c.toBool);
        EXPECT_EQ(c.value.ToInt16(), c.toInt16);
        EXPECT_EQ(c.value.ToInt(), c.toInt);
        EXPECT_EQ(c.value.ToInt64(), c.toInt64);
        EXPECT_EQ(c.value.ToDouble(), c.toDouble);
        // The float result is the double result narrowed, so the table needs no column for it.
        EXPECT_EQ(c.value.ToFloat(), static_cast<float>(c.toDouble));
        EXPECT_EQ(c.value.ToString().ToUTF16(), c.toString);
    }
}

TEST(ZeVariantTest, ToBase64TextRefusesNumbers)
{
    // A text is returned as it stands, even though "abc" is no complete BASE64 group.
    EXPECT_EQ(ZeVariant("$abc").ToBase64Text(), "$abc");
    EXPECT_EQ(BufferOf({'a'}).ToBase64Text(), "$YQ==");
    // Two bytes leave one place of the group of four to fill, and a single byte leaves two.
    EXPECT_EQ(BufferOf({'a', 'b'}).ToBase64Text(), "$YWI=");
    for (const ZeVariant& v : {ZeVariant(int32_t(1)), ZeVariant(1.0), ZeVariant(1.0f)})
        ExpectZeException([&] { v.ToBase64Text(); }, "Cannot convert basic types to BASE64 string.", 0);
}

// ---- Comparison ------------------------------------------------------------------------------------

TEST(ZeVariantTest, CompareTable)
{
    // Compare promises only a sign, so the table names signs and not return values.
    enum Sign
    {
        Less = -1,
        Equal = 0,
        Greater = 1
    };
    struct Case
    {
        // Variants of the same kind compare by that kind's rule. Numbers of different kinds
        // compare as doubles, equal within 1e-10. Once a text takes part, both sides compare as
        // texts, so "10" comes before 9. Buffers compare by size before content, so {9, 9} comes
        // before {1, 1, 1}.
        const char* name;
        ZeVariant a;
        ZeVariant b;
        Sign expected;
    };
    const Case cases[] = {
        {"int64 less", ZeVariant(int64_t(1) << 40), ZeVariant((int64_t(1) << 40) + 1), Less},
        {"int64 equal", ZeVariant(int64_t(-9)), ZeVariant(int64_t(-9)), Equal},
        {"int32 difference", ZeVariant(int32_t(5)), ZeVariant(int32_t(3)), Greater},
        {"int32 far apart by value", ZeVariant(int32_t(INT32_MAX)), ZeVariant(int32_t(-1)), Greater},
        {"int32 minimum below one", ZeVariant(int32_t(INT32_MIN)), ZeVariant(int32_t(1)), Less},
        {"int32 extremes", ZeVariant(int32_t(INT32_MIN)), ZeVariant(int32_t(INT32_MAX)), Less},
        {"int16", ZeVariant(int16_t(-32768)), ZeVariant(int16_t(32767)), Less},
        {"int8", ZeVariant(int8_t(-128)), ZeVariant(int8_t(127)), Less},
        {"float within 1e-10", ZeVariant(1.0f), ZeVariant(1.0f), Equal},
        {"float less", ZeVariant(1.0f), ZeVariant(1.5f), Less},
        {"double within 1e-10", ZeVariant(1.0), ZeVariant(1.0 + 5e-11), Equal},
        {"double beyond 1e-10", ZeVariant(1.0 + 1e-9), ZeVariant(1.0), Greater},
        {"text case-sensitive", ZeVariant("a"), ZeVariant("B"), Greater},
        {"text accents folded", ZeVariant(Wide(u"\u00E9t\u00E9")), ZeVariant("ete"), Equal},
        {"text shorter first", ZeVariant("ab"), ZeVariant("abc"), Less},
        {"buffer smaller block first", BufferOf({9, 9}), BufferOf({1, 1, 1}), Less},
        {"buffer bytes", BufferOf({1, 2, 4}), BufferOf({1, 2, 3}), Greater},
        {"buffer equal", BufferOf(kAbc), BufferOf(kAbc), Equal},
        {"int32 and double within 1e-10", ZeVariant(int32_t(3)), ZeVariant(3.00000000001), Equal},
        {"int64 and int32 as doubles", ZeVariant(int64_t(5)), ZeVariant(int32_t(6)), Less},
        {"int8 and float", ZeVariant(int8_t(2)), ZeVariant(1.5f), Greater},
        {"text 10 against int32 9 as texts", ZeVariant("10"), ZeVariant(int32_t(9)), Less},
        {"double against text as texts", ZeVariant(0.5), ZeVariant("0.5"), Equal},
        {"buffer against text by its $ text", BufferOf(kAbc), ZeVariant("$YWJj"), Equal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t forward = c.a.Compare(c.b);
        const int32_t backward = c.b.Compare(c.a);
        // Reduces any positive or negative result to 1 or -1.
        EXPECT_EQ((forward > 0) - (forward < 0), c.expected);
        // Swapping the sides must turn the sign around. This catches a difference that overflows,
        // such as INT32_MIN against 1.
        EXPECT_EQ((backward > 0) - (backward < 0), -c.expected);
    }
}

// ---- Buffers ---------------------------------------------------------------------------------------

TEST(ZeVariantTest, SetBufferCopiesOrDeflatesAtLevelNine)
{
    ZeVariant v;
    // A size of zero or less leaves a cleared text, not an empty buffer, and nothing is packed
    // even when packing is asked for.
    v.SetBuffer(kAbc.data(), 0, false);
    EXPECT_EQ(v.GetType(), ZeVariantType::Text);
    v.SetBuffer(kAbc.data(), -1, true);
    EXPECT_EQ(v.GetType(), ZeVariantType::Text);

    v.SetBuffer(kAbc.data(), 3, false);
    EXPECT_FALSE(v.IsCompressed());
    EXPECT_EQ(BlockBytes(v.GetBufferBlock()), kAbc);

    const Bytes text(5000, 'q');
    v.SetBuffer(text.data(), static_cast<int64_t>(text.size()), true);
    EXPECT_TRUE(v.IsCompressed());
    const Bytes packed = BlockBytes(v.GetBufferBlock());
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x78); // zlib header: deflate, 32 KB window
    EXPECT_EQ(packed[1], 0xDA); // best compression
    // The input is 5000 equal bytes, so a result of 100 bytes or more would mean that it was not
    // really packed.
    EXPECT_LT(packed.size(), 100u);
    EXPECT_EQ(packed, Deflated(text));
    // The content comes out unpacked although unpack is false, because a buffer follows its own
    // compressed flag.
    EXPECT_EQ(ToStream(v, false, true), text);
}

TEST(ZeVariantTest, GetBufferToStreamOfBuffersRespectsTheMaximum)
{
    const ZeVariant plain = BufferOf(kAbc);
    EXPECT_EQ(ToStream(plain, true, true), kAbc); // the buffer's own flag decides, not unpack
    // The maximum cuts the output without an error, and a maximum of 0 writes nothing.
    EXPECT_EQ(ToStream(plain, false, false, 2), Bytes({'a', 'b'}));
    EXPECT_EQ(ToStream(plain, false, false, 0), Bytes());

    Bytes big(200000);
    // The term i / 300 shifts the repeating pattern every 300 bytes, so a piece that is lost or
    // written twice changes the content.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7 + i / 300);
    const ZeVariant packed = BufferOf(big, true);
    EXPECT_EQ(ToStream(packed, false, false), big);
    // The maximum counts unpacked bytes, so unpacking has to stop in the middle of the content.
    const Bytes head = ToStream(packed, false, false, 70000);
    EXPECT_EQ(head, Bytes(big.begin(), big.begin() + 70000));

    for (const ZeVariant& v : {ZeVariant(int64_t(1)), ZeVariant(1.0f), ZeVariant(false)})
    {
        ZeTestByteStream stream;
        // Numbers have no bytes to write. They are refused instead of being converted to text.
        ExpectZeException([&] { v.GetBufferToStream(stream, false, true, 10); }, "Not a buffer variant.", 0);
    }
}

TEST(ZeVariantTest, GetBufferToStreamOfADamagedCompressedBufferThrows)
{
    const Bytes good = BlockBytes(BufferOf(Bytes(1000, 'x'), true).GetBufferBlock());
    struct Case
    {
        const char* name;
        Bytes stored;
    };
    Bytes corrupt = good;
    corrupt[0] = 0x00; // not a zlib header
    Bytes flipped = good;
    // The last byte belongs to the check sum, so the packed data itself is intact and only the
    // final check can notice the change.
    flipped[good.size() - 1] ^= 0xFF; // Adler-32 trailer
    const Case cases[] = {
        {"truncated", Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2))},
        {"bad header", corrupt},
        {"bad check sum", flipped},
        {"empty", Bytes()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A compressed buffer value as a ZBL file may carry it.
        Bytes form = {'z', 0, 0, 0, 0};
        const uint32_t n = static_cast<uint32_t>(c.stored.size());
        // The size is copied in the machine's own byte order. That matches the form's
        // low-byte-first size on a little-endian machine.
        std::memcpy(form.data() + 1, &n, 4);
        form.insert(form.end(), c.stored.begin(), c.stored.end());
        ZeVariant v;
        // Reading checks only that the stored bytes are there, not that they can be unpacked. Each
        // damaged case is therefore accepted here and fails only when it is written to a stream.
        v.ReadBinary(BlockOf(form), 0);
        ZeTestByteStream stream;
        ExpectZeException([&] { v.GetBufferToStream(stream, false, true, INT64_MAX); },
                          "Source compressed stream has invalid content.", 256);
    }
}

TEST(ZeVariantTest, GetBufferToStreamOfTextsDecodesAndUnpacksWhenItCan)
{
    const Bytes text(3000, 'z');
    ZeString packedText("$");
    // The text form already begins with "$", so its first character is left out to avoid a second
    // mark.
    packedText.Append(BufferOf(Deflated(text)).ToString().Mid(1, INT32_MAX));

    const ZeVariant packed(packedText);
    EXPECT_EQ(ToStream(packed, true, true), text);
    // The maximum applies to the 3000 unpacked bytes, not to the decoded packed ones.
    EXPECT_EQ(ToStream(packed, true, true, 100), Bytes(100, 'z'));
    EXPECT_EQ(ToStream(packed, false, true), Deflated(text)); // without unpack: the decoded bytes

    // Bytes that are no zlib stream are written as they are.
    EXPECT_EQ(ToStream(ZeVariant("$YWJj"), true, true), kAbc);
    // The limit also holds for bytes that are written without unpacking.
    EXPECT_EQ(ToStream(ZeVariant("$YWJj"), true, true, 2), Bytes({'a', 'b'}));
    // With the mark, a text without "$" is hexadecimal pairs; without it, the whole text is BASE64.
    EXPECT_EQ(ToStream(ZeVariant("616263"), false, true), kAbc);
    EXPECT_EQ(ToStream(ZeVariant("YWJj"), false, false), kAbc);
    EXPECT_EQ(ToStream(ZeVariant(""), true, true), Bytes());
    ZeTestByteStream stream;
    ExpectZeException([&] { ZeVariant("6G").GetBufferToStream(stream, false, true, 10); },
                      "Invalid character to be converted to a number.", 0);
    // "6" is a valid digit and "G" is not. The stream must stay untouched, so no part of a faulty
    // text is written.
    EXPECT_TRUE(stream.output.empty());
}

// ---- Binary form -----------------------------------------------------------------------------------

TEST(ZeVariantTest, BinaryFormBytesAndRoundTrips)
{
    struct Case
    {
        const char* name;
        ZeVariant value;
        // A tag followed by the value, low byte first: 70000 is 0x11170 and gives 70 11 01 00.
        // Integers use the smallest signed size that holds the value, so 200 needs two bytes.
        // Texts below U+0100 are Latin-1 bytes closed by a zero. Other texts are UTF-8 after a
        // byte count, which is 4 for "5" and the euro sign.
        Bytes bytes;
        // The kind after reading follows the tag and not the variant that was written: a 64-bit 5
        // comes back as an 8-bit one.
        ZeVariantType readType;
    };
    const Case cases[] = {
        {"int64 5 narrows to one byte", ZeVariant(int64_t(5)), {'1', 0x05}, ZeVariantType::Int8},
        {"int64 -128", ZeVariant(int64_t(-128)), {'1', 0x80}, ZeVariantType::Int8},
        {"int64 200", ZeVariant(int64_t(200)), {'2', 0xC8, 0x00}, ZeVariantType::Int16},
        {"int32 -129", ZeVariant(int32_t(-129)), {'2', 0x7F, 0xFF}, ZeVariantType::Int16},
        {"int16 127", ZeVariant(int16_t(127)), {'1', 0x7F}, ZeVariantType::Int8},
        {"int32 70000", ZeVariant(int32_t(70000)), {'4', 0x70, 0x11, 0x01, 0x00}, ZeVariantType::Int32},
        {"int32 min", ZeVariant(int32_t(INT32_MIN)), {'4', 0x00, 0x00, 0x00, 0x80}, ZeVariantType::Int32},
        {"int64 2^32", ZeVariant(int64_t(1) << 32), {'8', 0, 0, 0, 0, 1, 0, 0, 0}, ZeVariantType::Int64},
        {"int64 min", ZeVariant(INT64_MIN), {'8', 0, 0, 0, 0, 0, 0, 0, 0x80}, ZeVariantType::Int64},
        {"truth value", ZeVariant(true), {'1', 0x01}, ZeVariantType::Int8},
        {"float 1.5", ZeVariant(1.5f), {'f', 0x00, 0x00, 0xC0, 0x3F}, ZeVariantType::Float},
        {"double -2", ZeVariant(-2.0), {'d', 0, 0, 0, 0, 0, 0, 0, 0xC0}, ZeVariantType::Double},
        {"text Zuerich as Latin-1",
         ZeVariant(Wide(u"Z\u00FCrich")),
         {'s', 'Z', 0xFC, 'r', 'i', 'c', 'h', 0},
         ZeVariantType::Text},
        {"literal text", ZeVariant("ab"), {'s', 'a', 'b', 0}, ZeVariantType::Text},
        {"empty text", ZeVariant(), {'s', 0}, ZeVariantType::Text},
        {"text with the euro sign as UTF-8",
         ZeVariant(Wide(u"5\u20AC")),
         {'u', 4, 0, 0, 0, '5', 0xE2, 0x82, 0xAC},
         ZeVariantType::Text},
        {"buffer", BufferOf(kAbc), {'b', 3, 0, 0, 0, 'a', 'b', 'c'}, ZeVariantType::Buffer},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BinaryOf(c.value), c.bytes);

        Bytes stored = {0xEE}; // read from an offset, with a byte after the form
        stored.insert(stored.end(), c.bytes.begin(), c.bytes.end());
        stored.push_back(0xEE);
        // Starts as another kind with another value, so a read that stores nothing cannot pass.
        ZeVariant back(int32_t(99));
        // The result is the position just behind the form, here the offset 1 plus the form's size.
        // The byte that follows must not be taken in.
        EXPECT_EQ(back.ReadBinary(BlockOf(stored), 1), static_cast<int64_t>(c.bytes.size()) + 1);
        EXPECT_EQ(back.GetType(), c.readType);
        EXPECT_EQ(back.Compare(c.value), 0);
        EXPECT_EQ(back.ToString(), c.value.ToString());
        // The form is stable: writing what was read gives the same bytes, although the kind may
        // have become narrower.
        EXPECT_EQ(BinaryOf(back), c.bytes);
    }
}

TEST(ZeVariantTest, BinaryFormOfBuffersKeepsTheStoredBytesAndFlag)
{
    // A compressed buffer is written compressed, as stored.
    const ZeVariant packed = BufferOf(Bytes(500, 'r'), true);
    const Bytes stored = BlockBytes(packed.GetBufferBlock());
    // Only the lowest size byte is filled, which is enough because 500 equal bytes pack into far
    // fewer than 256.
    Bytes expected = {'z', static_cast<uint8_t>(stored.size()), 0, 0, 0};
    expected.insert(expected.end(), stored.begin(), stored.end());
    EXPECT_EQ(BinaryOf(packed), expected);
    ZeVariant back;
    back.ReadBinary(BlockOf(expected), 0);
    EXPECT_TRUE(back.IsCompressed());
    EXPECT_EQ(ToStream(back, false, false), Bytes(500, 'r'));

    // An empty buffer, as read from "b" with size 0, stays an empty buffer.
    ZeVariant empty;
    // The tag and a 32-bit size make 5 bytes, with no content behind them.
    EXPECT_EQ(empty.ReadBinary(BlockOf({'b', 0, 0, 0, 0}), 0), 5);
    EXPECT_EQ(empty.GetType(), ZeVariantType::Buffer);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.ToString(), "$");
    EXPECT_EQ(BinaryOf(empty), Bytes({'b', 0, 0, 0, 0}));
    EXPECT_GT(empty.Compare(BufferOf({})), 0); // SetBuffer of nothing is a cleared text, not a buffer

    // The 64-bit size forms are read; small sizes are written back with the 32-bit tags.
    ZeVariant wide;
    // The tag, an 8-byte size and one content byte make 10. The tag alone sets the compressed
    // flag, and the content is not unpacked here.
    EXPECT_EQ(wide.ReadBinary(BlockOf({'Z', 1, 0, 0, 0, 0, 0, 0, 0, 0x42}), 0), 10);
    EXPECT_TRUE(wide.IsCompressed());
    EXPECT_EQ(BinaryOf(wide), Bytes({'z', 1, 0, 0, 0, 0x42}));
    // Reading into the same variant must replace the bytes and also drop the compressed flag set
    // by the previous read.
    EXPECT_EQ(wide.ReadBinary(BlockOf({'B', 2, 0, 0, 0, 0, 0, 0, 0, 7, 8}), 0), 11);
    EXPECT_FALSE(wide.IsCompressed());
    EXPECT_EQ(BlockBytes(wide.GetBufferBlock()), Bytes({7, 8}));
}

TEST(ZeVariantTest, BinaryFormsPlacedInBytesMatchTheWrittenOnesOrAreLeftToTheWriter)
{
    const ZeVariant placed[] = {ZeVariant(int64_t(5)),
                                ZeVariant(int32_t(-300)),
                                ZeVariant(int32_t(70000)),
                                ZeVariant(int64_t(1) << 40),
                                ZeVariant(int8_t(-1)),
                                ZeVariant(1.5f),
                                ZeVariant(-2.25),
                                ZeVariant(),
                                ZeVariant::FromLatin1("caf\xE9", 4),
                                ZeVariant(ZeString::FromUTF16(u"wide \u00E9 but Latin-1"))};
    for (const ZeVariant& v : placed)
    {
        const Bytes expected = BinaryOf(v);
        SCOPED_TRACE(std::string(expected.begin(), expected.end()));
        uint8_t out[64];
        std::memset(out, 0xAA, sizeof out);
        // The result is the number of bytes placed, which must equal the length that the writer
        // produces for the same value.
        ASSERT_EQ(v.WriteBinaryInto(out, sizeof out), expected.size());
        EXPECT_EQ(Bytes(out, out + expected.size()), expected);
        // One byte short: nothing is written.
        std::memset(out, 0xAA, sizeof out);
        // Zero means that the form does not fit. The filler byte shows that the room was checked
        // before the first write, so not even the tag is left behind.
        EXPECT_EQ(v.WriteBinaryInto(out, expected.size() - 1), 0u);
        EXPECT_EQ(out[0], 0xAA);
    }
    // Buffers and texts beyond U+00FF are the writer's alone.
    uint8_t out[64];
    // Zero also means that the form cannot be placed this way, even with enough room, so the
    // caller has to turn to WriteBinary.
    EXPECT_EQ(BufferOf(kAbc).WriteBinaryInto(out, sizeof out), 0u);
    EXPECT_EQ(ZeVariant(ZeString::FromUTF16(u"\u20AC")).WriteBinaryInto(out, sizeof out), 0u);
}

TEST(ZeVariantTest, BinaryFormsFollowEachOtherThroughASmallWriteBuffer)
{
    const ZeVariant values[] = {ZeVariant(int32_t(1000000)), ZeVariant(Wide(u"\u0100\u0101 long enough text")),
                                BufferOf(Bytes(40, 0xAB)), ZeVariant(0.25), ZeVariant("tail")};
    ZeTestByteStream stream;
    ZeWriteBuffer buffer(stream, 16); // smaller than some forms: they go to the stream directly
    for (const ZeVariant& v : values)
        v.WriteBinary(buffer);
    buffer.Flush();
    const ZeMemoryBlock data = BlockOf(stream.output);
    int64_t position = 0;
    for (const ZeVariant& v : values)
    {
        ZeVariant back;
        // Each read returns where the next form starts, so one wrong length would put all later
        // reads out of step.
        position = back.ReadBinary(data, position);
        EXPECT_EQ(back.Compare(v), 0);
    }
    // Ending exactly at the size proves that the forms leave neither gaps nor spare bytes.
    EXPECT_EQ(position, data.GetSize());
}

TEST(ZeVariantTest, ReadBinaryRefusesDamagedFormsAndLeavesTheVariantAlone)
{
    const ZeVariant samples[] = {ZeVariant(int8_t(1)),
                                 ZeVariant(int16_t(300)),
                                 ZeVariant(int32_t(1 << 20)),
                                 ZeVariant(int64_t(1) << 40),
                                 ZeVariant(1.0f),
                                 ZeVariant(1.0),
                                 ZeVariant("abc"),
                                 ZeVariant(Wide(u"\u20AC")),
                                 BufferOf(kAbc),
                                 BufferOf(kAbc, true)};
    // Every form cut short at every byte runs past the data.
    for (const ZeVariant& sample : samples)
    {
        const Bytes full = BinaryOf(sample);
        // The cuts run from no byte at all to one byte short. For the 16-bit 300 these are 0, 1
        // and 2 of its 3 bytes, so the tag and the value are both tested as the missing part.
        for (size_t cut = 0; cut < full.size(); ++cut)
        {
            SCOPED_TRACE(sample.ToString().ToUTF8() + " cut at " + std::to_string(cut));
            ZeVariant v(int32_t(77));
            ExpectZeException([&] { v.ReadBinary(BlockOf(Bytes(full.begin(), full.begin() + cut)), 0); },
                              "Data range not available.", 256);
            // The earlier kind and value must survive, so a read may store its result only after
            // the whole form has been checked.
            EXPECT_EQ(v.GetType(), ZeVariantType::Int32);
            EXPECT_EQ(v.ToInt(), 77);
        }
    }

    struct Case
    {
        const char* name;
        // Negative counts need a check of their own: -4 added to the position behind the count, 5,
        // gives 1, which lies inside the data and would pass a simple end check. A wide size of 2
        // to the power 32 plus 1 would become 1 if cut to 32 bits, and would then match the single
        // byte that follows.
        Bytes bytes;
        // The position must name an existing byte. The end of the data and any negative position
        // are refused before a tag is read.
        int64_t position;
        const char* message;
    };
    const Case cases[] = {
        {"unknown tag x", {'x', 0, 0, 0, 0}, 0, "Unknown variant type."},
        {"unknown tag zero", {0, 0, 0, 0, 0}, 0, "Unknown variant type."},
        {"unknown tag S", {'S', 'a', 0}, 0, "Unknown variant type."},
        {"unknown tag 0xFF", {0xFF}, 0, "Unknown variant type."},
        {"position at the end", {'1', 5}, 2, "Data range not available."},
        {"negative position", {'1', 5}, -1, "Data range not available."},
        {"text without zero", {'s', 'a', 'b', 'c'}, 0, "Data range not available."},
        {"UTF-8 count too large", {'u', 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, 0, "Data range not available."},
        {"UTF-8 count negative", {'u', 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}, 0, "Data range not available."},
        {"UTF-8 count -4", {'u', 0xFC, 0xFF, 0xFF, 0xFF}, 0, "Data range not available."},
        {"buffer size too large", {'b', 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}, 0, "Data range not available."},
        {"buffer size one more", {'b', 3, 0, 0, 0, 1, 2}, 0, "Data range not available."},
        {"buffer size negative", {'z', 0xFF, 0xFF, 0xFF, 0xFF, 1}, 0, "Data range not available."},
        {"wide size huge", {'B', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1}, 0, "Data range not available."},
        {"wide size negative", {'Z', 0, 0, 0, 0, 0, 0, 0, 0x80, 1}, 0, "Data range not available."},
        {"wide size past the data by 2^32", {'B', 1, 0, 0, 0, 1, 0, 0, 0, 9}, 0, "Data range not available."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeVariant v("keep");
        ExpectZeException([&] { v.ReadBinary(BlockOf(c.bytes), c.position); }, c.message, 256);
        // A failed read leaves a text in place just as it leaves a number.
        EXPECT_EQ(v.ToString(), "keep");
    }
}

// ---- Text storage: 8-bit and UTF-16, inline, shared and borrowed ----------------------------------

namespace
{
// length characters below U+0100 that are not all ASCII, ending in 'y' with diaeresis.
std::u16string Latin1Units(int32_t length)
{
    std::u16string units;
    // Every seventh character, starting with the fourth, is an accented one: length 5 gives a, b,
    // c and two characters beyond ASCII. Length 1 is only the closing character.
    for (int32_t i = 0; i < length; ++i)
        units.push_back(i % 7 == 3 ? u'\u00E9' : static_cast<char16_t>(u'a' + i % 26));
    if (length > 0)
        units.back() = u'\u00FF';
    return units;
}

// length UTF-16 units of which the last lies above U+00FF.
std::u16string WideUnits(int32_t length)
{
    std::u16string units = Latin1Units(length);
    // Only the last unit is too high, so an attempt to store the text in 8 bits gets as far as
    // possible before it fails. Length 0 gives an empty text, which is not wide.
    if (length > 0)
        units.back() = u'\u20AC';
    return units;
}

std::string Latin1Bytes(const std::u16string& units)
{
    std::string bytes;
    // Keeps the low byte only, so the units must all be below 256.
    for (const char16_t c : units)
        bytes.push_back(static_cast<char>(c));
    return bytes;
}

bool AllBelow256(const std::u16string& units)
{
    // True for an empty text, which matches the 8-bit storage of empty variants.
    return std::all_of(units.begin(), units.end(), [](char16_t c) { return c < 256; });
}

std::u16string RefUnits(const ZeTextRef& ref)
{
    std::u16string units;
    // Reads through At, which serves both storage widths, so the result does not depend on how the
    // text is held.
    for (int32_t i = 0; i < ref.length; ++i)
        units.push_back(ref.At(i));
    return units;
}

// What the variant must give for a text, read through ZeString, whose behaviour it keeps.
void ExpectBehavesLike(const ZeVariant& v, const ZeString& text)
{
    EXPECT_EQ(v.GetType(), ZeVariantType::Text);
    EXPECT_EQ(v.ToString().ToUTF16(), text.ToUTF16());
    const ZeTextRef ref = v.GetTextRef();
    EXPECT_EQ(RefUnits(ref), text.ToUTF16());
    // The zero behind the end must be there for each kind of storage.
    EXPECT_EQ(ref.At(ref.length), 0);
    EXPECT_EQ(v.IsEmpty(), text.IsEmpty());
    EXPECT_EQ(v.ToInt(), text.ToInt(10));
    EXPECT_EQ(v.ToInt64(), text.ToInt64(10));
    // Truth follows the 32-bit number, so a text such as "0.5" is false.
    EXPECT_EQ(v.ToBool(), text.ToInt(10) != 0);
    const double d = v.ToDouble();
    // NaN is not equal to itself, so two NaN results have to be accepted separately.
    EXPECT_TRUE(d == text.ToDouble() || (std::isnan(d) && std::isnan(text.ToDouble())));
    // The other side is built anew from the string, so texts that are stored differently must
    // still compare equal.
    EXPECT_EQ(v.Compare(ZeVariant(text)), 0);
}

// 23 and 24 lie on either side of the inline room for 8-bit texts. The other lengths cover the
// empty text, short texts and texts far beyond that room.
const int32_t kTextLengths[] = {0, 1, 10, 11, 12, 22, 23, 24, 25, 59, 60, 300};
} // namespace

TEST(ZeVariantTest, TextsBelowU0100OfEveryLengthAreKeptEightBit)
{
    for (const int32_t length : kTextLengths)
    {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::u16string units = Latin1Units(length);
        const std::string bytes = Latin1Bytes(units);
        const ZeString text = ZeString::FromUTF16(units);
        // The pool is declared before the variants, so it is destroyed after them.
        ZeTextPool pool;
        // The same text is built in five ways, and all must end up in the same 8-bit storage with
        // the same bytes.
        const ZeVariant built[] = {ZeVariant::FromLatin1(bytes.data(), length), ZeVariant(text),
                                   ZeVariant(ZeStringT<24>::FromUTF16(units)), ZeVariant(ZeString(text)),
                                   ZeVariant::FromLatin1(bytes.data(), length, pool)};
        for (const ZeVariant& v : built)
        {
            ExpectBehavesLike(v, text);
            // The look is the narrow one: writers and the binary form take the bytes as they are.
            EXPECT_NE(v.GetTextRef().narrow, nullptr);
            Bytes form = {'s'};
            form.insert(form.end(), bytes.begin(), bytes.end());
            form.push_back(0);
            // The write buffer holds 16 bytes, so the longer forms do not fit into it and the
            // shorter ones do.
            EXPECT_EQ(BinaryOf(v, 16), form);
        }
        // Read back at the very end of the data, and with more forms behind it.
        Bytes stored = {'s'};
        stored.insert(stored.end(), bytes.begin(), bytes.end());
        stored.push_back(0);
        // With nothing behind the form, its zero is the last byte of the data, so a search that
        // looks ahead must not run past the end. With 1 or 40 bytes behind it, none of the Q
        // characters may become part of the text.
        for (const size_t behind : {size_t(0), size_t(1), size_t(40)})
        {
            Bytes data = stored;
            data.insert(data.end(), behind, 'Q');
            // Starts with a long UTF-16 text, so the read must replace both the characters and the
            // storage width.
            ZeVariant back(ZeString::FromUTF16(WideUnits(50)));
            EXPECT_EQ(back.ReadBinary(BlockOf(data), 0), static_cast<int64_t>(stored.size()));
            ExpectBehavesLike(back, text);
        }
    }
}

TEST(ZeVariantTest, TextsWithCharactersAboveU00FFOfEveryLengthStayUTF16)
{
    for (const int32_t length : kTextLengths)
    {
        // An empty text has no high character and is kept in 8 bits, so it does not belong here.
        if (length == 0)
            continue;
        SCOPED_TRACE("length " + std::to_string(length));
        const ZeString text = ZeString::FromUTF16(WideUnits(length));
        const ZeVariant v(text);
        ExpectBehavesLike(v, text);
        EXPECT_EQ(v.GetTextRef().narrow, nullptr);
        // The binary form is the count and UTF-8, and reads back as the same units.
        const Bytes form = BinaryOf(v, 16);
        ASSERT_FALSE(form.empty());
        EXPECT_EQ(form[0], 'u');
        ZeVariant back(int32_t(1));
        EXPECT_EQ(back.ReadBinary(BlockOf(form), 0), static_cast<int64_t>(form.size()));
        ExpectBehavesLike(back, text);
        // Writing the text that was read gives the same count and the same UTF-8 bytes.
        EXPECT_EQ(BinaryOf(back), form);
        // A copy of a long text is still equal when the original goes away.
        auto original = std::make_unique<ZeVariant>(text);
        const ZeVariant copy(*original);
        // The original is destroyed while the copy still refers to the text, so the copy must hold
        // the characters in its own right.
        original.reset();
        ExpectBehavesLike(copy, text);
    }
}

TEST(ZeVariantTest, OneCharacterAboveU00FFAnywhereKeepsTheTextUTF16)
{
    // Units are narrowed several at a time: the one that does not fit may sit at any place in a group.
    for (const char16_t high : {u'\u0100', u'\uFF00', u'\u20AC', u'\uFFFF'})
    {
        // The lengths lie around 4, 8, 24 and 64, so the high unit also falls into whatever
        // remains after the last full group.
        for (const int32_t length : {1, 2, 3, 4, 5, 7, 8, 9, 23, 24, 25, 64, 65})
        {
            for (int32_t at = 0; at < length; ++at)
            {
                std::u16string units = Latin1Units(length);
                units[static_cast<size_t>(at)] = high;
                const ZeString text = ZeString::FromUTF16(units);
                SCOPED_TRACE("length " + std::to_string(length) + " at " + std::to_string(at));
                const ZeVariant v(text);
                ExpectBehavesLike(v, text);
                ASSERT_EQ(v.GetTextRef().narrow, nullptr);
            }
        }
    }
}

TEST(ZeVariantTest, NumbersInTextsReadAsZeStringReadsThem)
{
    // The expected numbers come from ZeString and not from a table, so overflow, trailing words,
    // exponents and special names only have to give the same result on both sides. Digits beside a
    // euro sign take the UTF-16 path.
    const char16_t* const texts[] = {u"42",         u"-17 apples",  u"  3,25",
                                     u"1e3",        u"-0",          u"\u00E9 12",
                                     u"12\u20AC",   u"\u20AC12",    u"0x1Fp2",
                                     u"inf",        u"nan",         u"9223372036854775807123",
                                     u"2147483648", u"-2147483649", u"123456789012345678901234567.5"};
    for (const char16_t* units : texts)
    {
        const ZeString text = ZeString::FromUTF16(units);
        SCOPED_TRACE(text.ToUTF8());
        ExpectBehavesLike(ZeVariant(text), text);
        // Only a text that fits into bytes can be built a second time from Latin-1.
        if (AllBelow256(text.ToUTF16()))
        {
            const std::string bytes = Latin1Bytes(text.ToUTF16());
            ExpectBehavesLike(ZeVariant::FromLatin1(bytes.data(), static_cast<int32_t>(bytes.size())), text);
        }
    }
}

TEST(ZeVariantTest, LiteralsStayBorrowedAndBytesWithAZeroKeepTheirLength)
{
    // Static, because the variants keep the address of these characters instead of a copy.
    static const char kLiteral[] = "a literal longer than twenty-three characters";
    const ZeVariant literal(kLiteral);
    // Equal addresses prove that nothing was copied, although the text is longer than the inline
    // room.
    EXPECT_EQ(literal.GetTextRef().narrow, kLiteral);
    EXPECT_EQ(ZeVariant(literal).GetTextRef().narrow, kLiteral);
    EXPECT_EQ(literal.ToString().LiteralData(), kLiteral);
    // A string borrowing a literal hands the borrow on, as copies of the string do.
    EXPECT_EQ(ZeVariant(ZeString(kLiteral)).GetTextRef().narrow, kLiteral);

    // A zero inside the bytes is a character; the binary form ends the text there, as it always did.
    const ZeVariant zero = ZeVariant::FromLatin1("a\0b", 3);
    EXPECT_EQ(zero.GetTextRef().length, 3);
    EXPECT_EQ(zero.ToString().Length(), 3);
    EXPECT_EQ(zero.GetTextRef().At(1), 0);
    // The form contains all three characters and then the closing zero, but a reader stops at the
    // first zero it meets.
    EXPECT_EQ(BinaryOf(zero), (Bytes{'s', 'a', 0, 'b', 0}));
    // A negative length reads to the zero; no bytes is the empty text.
    EXPECT_EQ(ZeVariant::FromLatin1("abc", -1).ToString(), "abc");
    // A null pointer gives the empty text even when a length is passed with it.
    EXPECT_TRUE(ZeVariant::FromLatin1(nullptr, 5).IsEmpty());
}

TEST(ZeVariantTest, CopiesShareALongTextAndAnAppendChangesOnlyItsOwnVariant)
{
    for (const bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "UTF-16" : "8-bit");
        // 100 characters are beyond the inline room in either width, so the text lives in a block
        // that can be shared.
        const ZeString text = ZeString::FromUTF16(wide ? WideUnits(100) : Latin1Units(100));
        ZeVariant original(text);
        ZeVariant copy(original);
        ZeVariant assigned;
        assigned = copy;
        // The characters are shared, not copied.
        EXPECT_EQ(copy.GetTextRef().narrow, original.GetTextRef().narrow);
        // One of the two pointers is null for each width, so both have to be compared to cover the
        // 8-bit and the UTF-16 round.
        EXPECT_EQ(copy.GetTextRef().wide, original.GetTextRef().wide);
        EXPECT_EQ(assigned.GetTextRef().narrow, original.GetTextRef().narrow);

        // The block is shared by three variants here. The append must give the copy its own
        // characters, or the other two would change with it.
        copy.AppendText(ZeString("!"));
        ExpectBehavesLike(original, text);
        ExpectBehavesLike(assigned, text);
        ZeString longer = text;
        longer.Append(ZeString("!"));
        ExpectBehavesLike(copy, longer);

        // The one holder of a block appends where it is; its old copies keep the old text.
        const ZeVariant before(copy);
        copy.AppendText(ZeString("?"));
        longer.Append(ZeString("?"));
        ExpectBehavesLike(copy, longer);
        // The 100 characters and the first "!" make 101. The later "?" must not appear in the
        // earlier copy.
        EXPECT_EQ(before.ToString().Length(), 101);

        // Clearing gives up only this variant's share, so the text must stay alive for the other
        // holder.
        original.Clear();
        EXPECT_TRUE(original.IsEmpty());
        ExpectBehavesLike(assigned, text);
    }
}

TEST(ZeVariantTest, MovesHandTheTextOverAndLeaveTheSourceCleared)
{
    for (const int32_t length : kTextLengths)
    {
        SCOPED_TRACE("length " + std::to_string(length));
        for (const bool wide : {false, true})
        {
            const ZeString text = ZeString::FromUTF16(wide ? WideUnits(length) : Latin1Units(length));
            ZeVariant source(text);
            // Taken before the move to remember the addresses. For an inline text they point into
            // the source itself, so they are compared only for long texts.
            const ZeTextRef where = source.GetTextRef();
            ZeVariant moved(std::move(source));
            ExpectBehavesLike(moved, text);
            EXPECT_TRUE(source.IsEmpty());
            EXPECT_EQ(source.GetType(), ZeVariantType::Text);
            // Even the inline characters of the source must be gone, not just its length.
            EXPECT_EQ(source.GetTextRef().At(0), 0);
            if (length > 23)
            {
                // A long text's characters stay where they are.
                EXPECT_EQ(moved.GetTextRef().narrow, where.narrow);
                EXPECT_EQ(moved.GetTextRef().wide, where.wide);
            }

            // The target holds a buffer, so the move has to release that before it takes over the
            // text.
            ZeVariant target(BufferOf(kAbc));
            target = std::move(moved);
            ExpectBehavesLike(target, text);
            EXPECT_TRUE(moved.IsEmpty());
        }
    }
}

TEST(ZeVariantTest, AppendTextAcrossTheInlineRoomAndIntoUTF16)
{
    struct Case
    {
        const char* name;
        // When set, the start text below is not used.
        bool literal; // start from the borrowed literal "xy" instead
        std::u16string start;
        std::vector<std::u16string> pieces;
    };
    const Case cases[] = {
        {"inline stays inline", false, Latin1Units(20), {u"abc"}},
        {"inline to a block by one", false, Latin1Units(23), {u"x"}},
        {"a short literal grows", true, u"", {u"ab", u"cd"}},
        {"many small pieces", false, u"", std::vector<std::u16string>(500, u"\u00E9z")},
        {"8-bit turns UTF-16", false, Latin1Units(30), {u"\u20AC", u"tail"}},
        {"short 8-bit turns short UTF-16", false, u"a", {u"\u0100"}},
        {"short UTF-16 grows long", false, u"\u0101", std::vector<std::u16string>(20, u"ab")},
        {"long UTF-16 takes 8-bit pieces", false, WideUnits(40), {u"\u00E9", u"plain"}},
        {"empty pieces change nothing", false, Latin1Units(5), {u"", u""}},
        {"a literal grows into a block", true, u"", {Latin1Units(40)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeVariant v = c.literal ? ZeVariant("xy") : ZeVariant(ZeString::FromUTF16(c.start));
        // The string grows by the same pieces as the variant and serves as the reference at the
        // end.
        ZeString expected = v.ToString();
        for (const std::u16string& piece : c.pieces)
        {
            const ZeString text = ZeString::FromUTF16(piece);
            v.AppendText(text);
            expected.Append(text);
        }
        ExpectBehavesLike(v, expected);
        const bool narrow = AllBelow256(expected.ToUTF16());
        // The storage is 8-bit exactly when every character gathered so far fits. One euro sign
        // turns the whole text into UTF-16, and the plain pieces added later do not turn it back.
        EXPECT_EQ(v.GetTextRef().narrow != nullptr, narrow);
        // The binary form of the gathered text reads back the same.
        ZeVariant back;
        back.ReadBinary(BlockOf(BinaryOf(v)), 0);
        ExpectBehavesLike(back, expected);
    }
}

TEST(ZeVariantTest, UTF8FormsAreReadAsTheUTF8CodecReadsThem)
{
    struct Case
    {
        const char* name;
        Bytes utf8;
        // Says only how the result is stored. Even damaged sequences can be 8-bit, when what the
        // codec makes of them lies below U+0100.
        bool eightBit; // read into 8-bit storage
    };
    const Case cases[] = {
        {"ASCII", {'a', 'b', 'c'}, true},
        {"Latin-1 letters", {'c', 'a', 'f', 0xC3, 0xA9, ' ', 0xC2, 0xA0, 0xC3, 0xBF}, true},
        {"empty", {}, true},
        {"a zero byte ends the text", {'a', 0, 'b'}, true},
        {"euro sign", {'5', 0xE2, 0x82, 0xAC}, false},
        {"broken sequence", {'a', 0xC3, 'A', 'b'}, true},
        {"cut-off sequence", {'a', 0xC3}, true},
        {"stray continuation", {0xA9, 'x'}, true},
        {"overlong zero", {0xC0, 0x80, 'x'}, true},
        {"byte order mark", {0xEF, 0xBB, 0xBF, 'x'}, true},
        {"four-byte sequence", {0xF0, 0x9F, 0x8E, 0xB5}, false},
        {"long Latin-1", Bytes(300, 'q'), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Two size bytes are enough for this table: 300 is 0x012C and is written as 2C 01.
        Bytes form = {'u', static_cast<uint8_t>(c.utf8.size()), static_cast<uint8_t>(c.utf8.size() >> 8), 0, 0};
        form.insert(form.end(), c.utf8.begin(), c.utf8.end());
        ZeVariant v;
        // The whole counted range is consumed even when a zero byte ends the text earlier, so the
        // next form is still found.
        EXPECT_EQ(v.ReadBinary(BlockOf(form), 0), static_cast<int64_t>(form.size()));
        // The codec's own result is the reference, so the table does not repeat what broken input
        // turns into.
        const ZeString expected = ZeUTF8Codec().DecodeBytes(c.utf8.data(), static_cast<int64_t>(c.utf8.size()));
        ExpectBehavesLike(v, expected);
        EXPECT_EQ(v.GetTextRef().narrow != nullptr, c.eightBit);
    }
}

TEST(ZeVariantTest, BuffersKeepTheirFlagThroughCopiesMovesAndClears)
{
    ZeVariant packed = BufferOf(Bytes(100, 'p'), true);
    const ZeVariant copy(packed);
    EXPECT_TRUE(copy.IsCompressed());
    EXPECT_EQ(BlockBytes(copy.GetBufferBlock()), BlockBytes(packed.GetBufferBlock()));
    ZeVariant moved(std::move(packed));
    EXPECT_TRUE(moved.IsCompressed());
    // The flag leaves with the bytes. If it stayed behind, the cleared source would still call
    // itself compressed.
    EXPECT_FALSE(packed.IsCompressed());
    EXPECT_EQ(ToStream(moved, false, false), Bytes(100, 'p'));
    moved.Clear();
    EXPECT_FALSE(moved.IsCompressed());
    EXPECT_EQ(moved.GetType(), ZeVariantType::Text);
    // The copy owns its bytes and its flag, so neither the move nor the clear above may affect it.
    EXPECT_EQ(ToStream(copy, false, false), Bytes(100, 'p'));

    // A text that held a block, then a buffer, then a text again.
    ZeVariant v(ZeString::FromUTF16(Latin1Units(50)));
    // The text's block has to be given up before the buffer takes its place in the same variant.
    v.SetBuffer(kAbc.data(), 3, false);
    EXPECT_EQ(BlockBytes(v.GetBufferBlock()), kAbc);
    v.AppendText(ZeString::FromUTF16(WideUnits(30)));
    // The buffer's bytes do not become part of the text: only the 30 appended units remain.
    ExpectBehavesLike(v, ZeString::FromUTF16(WideUnits(30)));
}

TEST(ZeVariantTest, ArraysMoveVariantsAsBytes)
{
    // The array may move elements as plain bytes only if a variant holds no pointer into itself.
    // The loops below show that this also works while the array grows.
    static_assert(kZeIsTriviallyRelocatable<ZeVariant>);
    ZeArray<ZeVariant> values;
    std::vector<ZeString> expected;
    for (int32_t i = 0; i < 200; ++i)
    {
        // The lengths run from 0 to 199 in both widths, so inline texts and texts in blocks are
        // mixed within one array.
        const ZeString text = ZeString::FromUTF16(i % 3 == 0 ? WideUnits(i) : Latin1Units(i));
        values.Add(i % 5 == 0 ? ZeVariant(text) : ZeVariant(ZeVariant(text)));
        expected.push_back(text);
    }
    // The check waits until all elements are added, so the early ones have been through every
    // growth of the array.
    for (int32_t i = 0; i < 200; ++i)
        ExpectBehavesLike(values[i], expected[static_cast<size_t>(i)]);
}

TEST(ZeVariant, AColourIsATextOfEightHexDigits)
{
    struct Case
    {
        const char* name;
        ZeColor color;
        const char* text;
    } cases[] = {
        {"red, green, blue, alpha in that order", ZeColor::FromRGBA(0xFF, 0x80, 0x00, 0xFF), "FF8000FF"},
        {"transparent black", ZeColor::FromRGBA(0, 0, 0, 0), "00000000"},
        {"small values keep their leading zeros", ZeColor::FromRGBA(1, 2, 3, 4), "01020304"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeVariant v(c.color);
        EXPECT_EQ(v.GetType(), ZeVariantType::Text);
        // The number of the text kind is checked as well, so changing the order of the kinds would
        // fail here.
        EXPECT_EQ(static_cast<int32_t>(v.GetType()), 6);
        // Each channel takes exactly two digits: 1, 2, 3 and 4 give "01020304", which would be
        // ambiguous without the zeros.
        EXPECT_EQ(v.ToString().ToUTF8(), c.text);
        EXPECT_EQ(ZeColor::FromHexString(v.ToString()), c.color) << "reads back to the same colour";
    }
}
