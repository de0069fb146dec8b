// Tests of the text codecs: look-up by name, code page tables and round trips, UTF-8 and UTF-16 rules,
// replacement of characters an encoding cannot hold, line reading and buffered writing.
#include "core/text/codecs/ZeTextCodec.h"

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "tests/support/ZeTestStream.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using TextCodecBytes = std::vector<uint8_t>;

ZeString TextCodecWide(std::u16string_view units)
{
    return ZeString::FromUTF16(units);
}

// Encode's block, checked against EncodeTo into a buffer of the announced capacity.
TextCodecBytes Encode(const ZeTextCodec& codec, const ZeString& text, bool terminate = false)
{
    // Two ways of encoding must agree: the block that Encode allocates, which must own its memory,
    // and the bytes EncodeTo puts into memory the caller supplies. A test that calls this helper
    // therefore covers both without saying so.
    const ZeMemoryBlock block = codec.Encode(text, terminate);
    EXPECT_FALSE(block.IsBorrowed());
    const TextCodecBytes bytes(block.GetData(), block.GetData() + block.GetSize());
    TextCodecBytes direct(static_cast<size_t>(codec.GetEncodedCapacity(text.Length())));
    direct.resize(static_cast<size_t>(codec.EncodeTo(text, terminate, direct.data())));
    EXPECT_EQ(bytes, direct);
    return bytes;
}

// The bytes come by value, so the vector lives until the return and the memory handed to Attach
// stays valid throughout Decode. The result leaves as a std::u16string, which keeps lone
// surrogates and can be compared unit by unit.
std::u16string Decode(const ZeTextCodec& codec, TextCodecBytes bytes)
{
    ZeMemoryBlock block;
    block.Attach(bytes.data(), static_cast<int64_t>(bytes.size()));
    return codec.Decode(block).ToUTF16();
}

TextCodecBytes Written(const ZeTextCodec& codec, const ZeString& text, int64_t capacity = 64)
{
    ZeTestByteStream stream;
    ZeWriteBuffer buffer(stream, capacity);
    codec.Write(buffer, text);
    // The flush has to come before the return. The returned copy of the output is made before the
    // buffer's destructor runs, so bytes still pending at that point would be missing from the
    // result.
    buffer.Flush();
    return stream.output;
}

// Capacity sizes the read buffer and piece limits what the stream hands over in one read. Small
// values put refills in the middle of characters and lines; the default piece of 1 << 30 delivers
// the test data undivided.
std::vector<std::u16string> ReadLines(const ZeTextCodec& codec, TextCodecBytes bytes, int64_t capacity = 1024,
                                      int64_t piece = 1 << 30)
{
    ZeTestByteStream stream(std::move(bytes), piece);
    ZeReadBuffer buffer(stream, capacity);
    std::vector<std::u16string> lines;
    ZeString line;
    while (codec.ReadLine(buffer, line))
        lines.push_back(line.ToUTF16());
    // At the end of the data ReadLine must return false and also leave the string empty, so that
    // the text of the previous line cannot be taken for one more line.
    EXPECT_TRUE(line.IsEmpty());
    return lines;
}

// Gives back a copy of the exception so that the caller can check message and code outside the
// handler. If f throws nothing, the failure is recorded here and a blank exception with code 0 is
// returned. A check for code 0 would pass on that blank one, so ADD_FAILURE is what makes such a
// test fail. Exceptions of other types pass through.
template <class F> ZeException Catch(F&& f)
{
    try
    {
        f();
    }
    catch (const ZeException& e)
    {
        return e;
    }
    ADD_FAILURE() << "no ZeException";
    return ZeException("", "", 0);
}

// Every code page with all its aliases, in registry order; the first alias is the codec's name.
const std::vector<std::vector<const char*>> kCodePages = {
    {"KOI8-R"},
    {"KOI8-U", "KOI8-RU"},
    {"ISO-8859-2", "latin2", "iso-ir-101"},
    {"ISO-8859-3", "latin3", "iso-ir-109"},
    {"ISO-8859-4", "latin4", "iso-ir-110"},
    {"ISO-8859-5", "cyrillic", "iso-ir-144"},
    {"ISO-8859-6", "ISO-8859-6-I", "ECMA-114", "ASMO-708", "arabic", "iso-ir-127"},
    {"ISO-8859-7", "ECMA-118", "greek", "iso-ir-126"},
    {"ISO-8859-8", "ISO 8859-8-I", "iso-ir-138", "hebrew"},
    {"ISO-8859-9", "iso-ir-148", "latin5"},
    {"ISO-8859-10", "iso-ir-157", "latin6", "ISO-8859-10:1992"},
    {"ISO-8859-13"},
    {"ISO-8859-14", "iso-ir-199", "latin8", "iso-celtic"},
    {"ISO-8859-16", "iso-ir-226", "latin10"},
    {"IBM850", "CP850"},
    {"IBM874", "CP874"},
    {"IBM866", "CP866"},
    {"windows-1250", "CP1250"},
    {"windows-1251", "CP1251"},
    {"windows-1252", "CP1252", "ISO-8859-1"},
    {"windows-1253", "CP1253"},
    {"windows-1254", "CP1254"},
    {"windows-1255", "CP1255"},
    {"windows-1256", "CP1256"},
    {"windows-1257", "CP1257"},
    {"windows-1258", "CP1258"},
    {"Apple Roman"},
    {"roman8", "hp-roman8"},
};

// Swaps upper and lower case and leaves digits and punctuation alone: "latin2" becomes "LATIN2",
// "CP1250" becomes "cp1250". Flipping instead of lowering means that a name with letters differs
// from its listed spelling whichever case it is listed in.
std::string Flip(std::string s)
{
    for (char& c : s)
        c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                        : static_cast<char>(std::toupper(c));
    return s;
}
} // namespace

// ---- Look-up by name ----------------------------------------------------------------------------

TEST(ZeTextCodecTest, EveryCodePageIsFoundByEachAliasInAnyCase)
{
    // The tests loop over this list, so a row lost from it would shrink their coverage without a
    // failure. A new code page needs a row in the list and a new number here.
    ASSERT_EQ(kCodePages.size(), 28u);
    for (const auto& aliases : kCodePages)
    {
        const ZeTextCodec* first = nullptr;
        for (const char* alias : aliases)
        {
            SCOPED_TRACE(alias);
            const ZeTextCodec& codec = ZeTextCodec::GetCodec(ZeString::Borrow(alias));
            EXPECT_EQ(codec.GetName().ToUTF8(), aliases[0]);
            if (first)
            {
                // Addresses are compared, not names: the aliases of a row must lead to one shared
                // object, not to equal copies.
                EXPECT_EQ(&codec, first);
            }
            // The pointer moves on to the codec just found, so an alias is compared with the one
            // before it. Chained through the row, that makes all its aliases the same object.
            first = &codec;
            const std::string flipped = Flip(alias);
            EXPECT_EQ(&ZeTextCodec::GetCodec(ZeString::FromLatin1(flipped.c_str())), &codec);
        }
    }
}

TEST(ZeTextCodecTest, BuiltInNamesAndUnknownName)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // The empty name is a valid request and selects the codec that calls itself "ascii". The
    // others show that case does not matter and that UTF-8 and UTF-16 are found with or without
    // the hyphen.
    const Case cases[] = {
        {"", "ascii"},       {"utf8", "utf8"},   {"UTF-8", "utf8"},        {"uTf8", "utf8"},
        {"Utf-16", "utf16"}, {"UTF16", "utf16"}, {"latin2", "ISO-8859-2"}, {"cp1252", "windows-1252"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeTextCodec::GetCodec(ZeString::Borrow(c.name)).GetName().ToUTF8(), c.expected);
    }
    // Look-up is by exact name apart from case. "ascii" is what the codec of the empty name
    // reports, but it is not a name to ask for; "latin1" is unknown although "ISO-8859-1" is an
    // alias of windows-1252; and the last entry fails because of its trailing space, which is not
    // trimmed.
    for (const char* bad : {"ebcdic", "ascii", "utf-32", "latin1", "ISO-8859-11", "windows-1252 "})
    {
        SCOPED_TRACE(bad);
        const ZeException e = Catch([&] { ZeTextCodec::GetCodec(ZeString::Borrow(bad)); });
        EXPECT_EQ(e.GetMessage().ToUTF8(), std::string("No codec found for encoding ") + bad + ".");
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(ZeTextCodecTest, ReleaseCodecsEmptiesTheMapsAndTheyAreBuiltAgain)
{
    const ZeTextCodec& before = ZeTextCodec::GetCodec("CP1251");
    EXPECT_EQ(Encode(before, TextCodecWide(u"\u0416")), (TextCodecBytes{0xC6}));
    ZeTextCodec::ReleaseCodecs();
    const ZeTextCodec& after = ZeTextCodec::GetCodec("windows-1251");
    // Releasing drops the maps but not the codec: another alias finds the same address afterwards.
    // The encoding on the next line then needs the map again and gets it without any call to set
    // it up.
    EXPECT_EQ(&after, &before);
    EXPECT_EQ(Encode(after, TextCodecWide(u"\u0416")), (TextCodecBytes{0xC6}));
}

TEST(ZeTextCodecTest, ConcurrentFirstUsesBuildTheMapsOnce)
{
    // Empties the maps left by earlier tests, so that the four threads meet at a first use and not
    // at maps already built.
    ZeTextCodec::ReleaseCodecs();
    std::vector<std::thread> threads;
    std::vector<TextCodecBytes> results(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t, &results]
            {
                // A thread writes only to its own element, and the vector got its full size before
                // the threads started, so no element moves and no lock is needed. The results are
                // read after the joins.
                for (int i = 0; i < 200; ++i)
                    results[t] = Encode(ZeTextCodec::GetCodec("koi8-r"), TextCodecWide(u"\u0430\u0431x\u2500"));
            });
    for (std::thread& t : threads)
        t.join();
    for (const TextCodecBytes& r : results)
        EXPECT_EQ(r, (TextCodecBytes{0xC1, 0xC2, 'x', 0x80}));
}

// ---- Code page tables ---------------------------------------------------------------------------

TEST(ZeTextCodecTest, EveryDefinedByteOfEveryCodePageRoundTrips)
{
    for (const auto& aliases : kCodePages)
    {
        SCOPED_TRACE(aliases[0]);
        const ZeTextCodec& codec = ZeTextCodec::GetCodec(ZeString::Borrow(aliases[0]));
        TextCodecBytes all;
        // Zero is left out because decoding stops there. Byte b therefore lands at index b - 1,
        // and the size check below must hold before the text is indexed: it proves that all 255
        // bytes gave one unit apiece, undefined ones included.
        for (int b = 1; b < 256; ++b)
            all.push_back(static_cast<uint8_t>(b));
        const std::u16string text = Decode(codec, all);
        ASSERT_EQ(text.size(), 255u);
        TextCodecBytes defined;
        std::u16string definedText;
        for (int b = 1; b < 256; ++b)
        {
            const char16_t c = text[b - 1];
            if (b < 0x80)
            {
                EXPECT_EQ(c, b) << "ASCII byte " << b;
            }
            // U+FFFD marks a byte the code page leaves undefined. Such bytes are kept out of the
            // way back, since a character that stands for several bytes cannot return to the one
            // it came from.
            if (c != 0xFFFD)
            {
                defined.push_back(static_cast<uint8_t>(b));
                definedText.push_back(c);
            }
        }
        // Equality here also shows that no two defined bytes of a page share a character: encoding
        // would give one byte for both, and the comparison would fail for the other.
        EXPECT_EQ(Encode(codec, TextCodecWide(definedText)), defined);
        // With a capacity of 16 the up to 255 bytes cannot stay in the buffer, so the text goes
        // out in several parts whose order and completeness are checked too.
        EXPECT_EQ(Written(codec, TextCodecWide(definedText), 16), defined);
        // The ReadLine path decodes through the same table (line feed and carriage return aside).
        TextCodecBytes noBreaks;
        for (uint8_t b : all)
            if (b != 10 && b != 13)
                noBreaks.push_back(b);
        // A buffer of 7 bytes is refilled many times within this one line. Neither a zero nor a
        // line feed is left in the input, so exactly one line must come back.
        const auto lines = ReadLines(codec, noBreaks, 7);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], Decode(codec, noBreaks));
    }
}

TEST(ZeTextCodecTest, TableEntriesOfNote)
{
    struct Case
    {
        const char* codec;
        uint8_t byte;
        char16_t expected;
    };
    // Asking for ISO-8859-1 gives the windows-1252 table, so byte 0x80 is the euro sign U+20AC and
    // not the control character U+0080, and 0x9D is undefined. Entries with 0xFFFD pin gaps in the
    // tables, which the round trip above would skip over without complaint.
    const Case cases[] = {
        {"windows-1252", 0x80, 0x20AC}, {"windows-1252", 0x81, 0xFFFD}, {"windows-1252", 0x9F, 0x0178},
        {"ISO-8859-1", 0x80, 0x20AC},   {"ISO-8859-1", 0x9D, 0xFFFD},   {"ISO-8859-1", 0xE9, 0x00E9},
        {"ISO-8859-7", 0xA4, 0xFFFD},   {"ISO-8859-7", 0xA5, 0xFFFD},   {"ISO-8859-7", 0xAA, 0xFFFD},
        {"ISO-8859-7", 0xAE, 0xFFFD},   {"ISO-8859-7", 0xC1, 0x0391},   {"ISO-8859-8", 0xAF, 0x203E},
        {"ISO-8859-8", 0xFD, 0xFFFD},   {"ISO-8859-8", 0xFE, 0xFFFD},   {"ISO-8859-8", 0xE0, 0x05D0},
        {"roman8", 0x80, 0xFFFD},       {"roman8", 0x9F, 0xFFFD},       {"roman8", 0xA1, 0x00C0},
        {"IBM874", 0x80, 0x20AC},       {"IBM874", 0xA1, 0x0E01},       {"KOI8-R", 0xC1, 0x0430},
        {"KOI8-U", 0xA4, 0x0454},       {"IBM866", 0x80, 0x0410},       {"IBM850", 0x82, 0x00E9},
        {"ISO-8859-2", 0xA1, 0x0104},   {"ISO-8859-3", 0xA5, 0xFFFD},   {"ISO-8859-16", 0xA4, 0x20AC},
        {"Apple Roman", 0x80, 0x00C4},  {"windows-1251", 0xC0, 0x0410}, {"windows-1258", 0xD2, 0x0309},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.codec) + " byte " + std::to_string(c.byte));
        EXPECT_EQ(Decode(ZeTextCodec::GetCodec(ZeString::Borrow(c.codec)), TextCodecBytes{c.byte}),
                  std::u16string(1, c.expected));
    }
}

TEST(ZeTextCodecTest, CodePageDecodeStopsAtZeroAndEncodesTerminator)
{
    const ZeTextCodec& codec = ZeTextCodec::GetCodec("windows-1252");
    // The zero is an end mark and not a character: 0x42 after it is not decoded. The encoder adds
    // such a zero on request, so a terminated block decodes to its text without the terminator.
    EXPECT_EQ(Decode(codec, TextCodecBytes{0x41, 0x80, 0x00, 0x42}), u"A\u20AC");
    EXPECT_EQ(Decode(codec, TextCodecBytes{}), u"");
    EXPECT_EQ(Encode(codec, TextCodecWide(u"A\u20AC"), true), (TextCodecBytes{0x41, 0x80, 0x00}));
}

// ---- Characters an encoding cannot hold --------------------------------------------------------

TEST(ZeTextCodecTest, CodePageDropsCharactersNoByteProduces)
{
    struct Case
    {
        const char* codec;
        std::u16string text;
        TextCodecBytes expected;
    };
    const Case cases[] = {
        {"windows-1252", u"a\u0100b", {'a', 'b'}},
        {"windows-1252", u"\u20AC\u4E2D", {0x80}},
        {"KOI8-R", u"\u00E9\u0416", {0xF6}},
        // The 1987 edition of ISO-8859-7 has no euro sign.
        {"ISO-8859-7", u"\u20AC", TextCodecBytes{}},
        {"windows-1252", u"\xD83D\xDE00", TextCodecBytes{}},
        {"ISO-8859-2", u"\u4E2D\u4E2D", TextCodecBytes{}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.codec);
        const ZeTextCodec& codec = ZeTextCodec::GetCodec(ZeString::Borrow(c.codec));
        EXPECT_EQ(Encode(codec, TextCodecWide(c.text)), c.expected);
        EXPECT_EQ(Written(codec, TextCodecWide(c.text)), c.expected);
        // The terminator does not depend on the text: where all characters were dropped, the
        // result is still the single zero byte.
        TextCodecBytes terminated = c.expected;
        terminated.push_back(0);
        EXPECT_EQ(Encode(codec, TextCodecWide(c.text), true), terminated);
    }
}

TEST(ZeTextCodecTest, AsciiEncodeFoldsWhileWriteCutsToTheLowByte)
{
    const ZeTextCodec& ascii = ZeTextCodec::GetCodec("");
    // Characters above U+00FF are first folded to a base letter: U+0100 gives 'A' and U+0119 gives
    // 'e', while U+00E9 fits a byte and stays. U+4E2D has no such letter, and there the two paths
    // part: Encode leaves its low byte 0x2D, Write puts a question mark.
    EXPECT_EQ(Encode(ascii, TextCodecWide(u"\u0100\u0119\u00E9\u4E2D"), true),
              (TextCodecBytes{'A', 'e', 0xE9, 0x2D, 0x00}));
    // Write never cuts a character to its low byte (U+0100 would become a terminating zero).
    EXPECT_EQ(Written(ascii, TextCodecWide(u"\u0100\u0119\u00E9\u4E2D")), (TextCodecBytes{'A', 'e', 0xE9, '?'}));
    // Bytes from 0x80 up widen to the character of the same number, so 0x80 is U+0080 here, where
    // windows-1252 gives U+20AC.
    EXPECT_EQ(Decode(ascii, TextCodecBytes{0x41, 0xE9, 0xFF, 0x00, 0x42}), u"A\u00E9\u00FF");
    EXPECT_EQ(Decode(ascii, TextCodecBytes{0x80}), u"\u0080");
}

// ---- UTF-8 --------------------------------------------------------------------------------------

TEST(ZeTextCodecTest, Utf8DecodingOfGoodAndBadSequences)
{
    struct Case
    {
        const char* name;
        TextCodecBytes bytes;
        std::u16string expected;
    };
    // A byte that is no continuation breaks a sequence: the whole of it becomes one U+0001 and the
    // breaking byte is used up. So E4 B8 41 42 gives U+0001 and 'B', with the 41 gone. A zero in
    // that place is swallowed the same way and does not end the text: C3 00 42 gives U+0001 and
    // 'B'. Stray continuation bytes, and a sequence the data ends in, leave no character at all.
    const Case cases[] = {
        {"byte order mark dropped", {0xEF, 0xBB, 0xBF, 0x41}, u"A"},
        {"U+FEFF dropped anywhere", {0x41, 0xEF, 0xBB, 0xBF, 0x42}, u"AB"},
        {"four bytes become a pair", {0xF0, 0x9F, 0x98, 0x80}, u"\xD83D\xDE00"},
        {"two and three bytes", {0xC3, 0xA9, 0xE4, 0xB8, 0xAD}, u"\u00E9\u4E2D"},
        {"broken sequence consumes its byte", {0xC3, 0x41}, u"\u0001"},
        {"broken three-byte sequence", {0xE4, 0xB8, 0x41, 0x42}, u"\u0001B"},
        {"zero byte ends the text", {0x41, 0x00, 0x42}, u"A"},
        {"zero inside a sequence goes on", {0xC3, 0x00, 0x42}, u"\u0001B"},
        {"stray continuation skipped", {0x80, 0x41}, u"A"},
        {"bytes F8-FF skipped", {0xF8, 0xFF, 0xFE, 0x41}, u"A"},
        {"sequence cut off at the end", {0x41, 0xE4, 0xB8}, u"A"},
        {"lone lead at the end", {0xC3}, u""},
        {"overlong form kept", {0xC1, 0x81}, u"A"},
        {"encoded surrogate kept", {0xED, 0xA0, 0x80}, u"\xD800"},
        {"empty", {}, u""},
    };
    const ZeTextCodec& utf8 = ZeTextCodec::GetCodec("utf-8");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The payload bits are joined without a range check, which the last cases pin. The
        // overlong C1 81 gives (1 << 6) | 1 = 0x41, an 'A', and ED A0 80 gives (0xD << 12) | (0x20
        // << 6) = 0xD800, a lone surrogate in the decoded string.
        EXPECT_EQ(Decode(utf8, c.bytes), c.expected);
    }
}

TEST(ZeTextCodecTest, Utf8DecodeFastPathMatchesAcrossAlignments)
{
    // Long ASCII runs with a multi-byte character and a zero at every offset.
    const ZeTextCodec& utf8 = ZeTextCodec::GetCodec("utf8");
    // Offsets 0 to 19 within a run of 24 letters cover each position in a group of 4, 8 or 16
    // bytes. A decoder that takes several ASCII bytes in one step must leave the run at exactly
    // the right byte wherever the group begins.
    for (size_t at = 0; at < 20; ++at)
    {
        SCOPED_TRACE(at);
        TextCodecBytes bytes(24, 'a');
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), {0xC3, 0xA9});
        std::u16string expected(24, u'a');
        expected.insert(at, u"\u00E9");
        EXPECT_EQ(Decode(utf8, bytes), expected);
        // The zero overwrites the lead byte C3 and leaves A9 behind it. The text has to end at the
        // zero, so just the letters before it remain; for offset 0 that is an empty string.
        bytes[at] = 0;
        EXPECT_EQ(Decode(utf8, bytes), std::u16string(at, u'a'));
    }
}

TEST(ZeTextCodecTest, Utf8Encoding)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        TextCodecBytes expected;
    };
    // U+10FE01 to U+10FEFF carry raw bytes: the low eight bits are written alone. The pair DBFF
    // DE41 is 0x10000 + (0x3FF << 10) + 0x241 = 0x10FE41 and so gives the single byte 41. The
    // neighbours U+10FE00 and U+10FF00 lie outside the range and take the ordinary four bytes.
    const Case cases[] = {
        {"pair then the next unit", u"\xD83D\xDE00!", {0xF0, 0x9F, 0x98, 0x80, 0x21}},
        {"one to three bytes", u"A\u00E9\u4E2D", {0x41, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD}},
        {"raw byte through U+10FE41", u"\xDBFF\xDE41", {0x41}},
        {"U+10FE00 is not a raw byte", u"\xDBFF\xDE00", {0xF4, 0x8F, 0xB8, 0x80}},
        {"U+10FF00 is not a raw byte", u"\xDBFF\xDF00", {0xF4, 0x8F, 0xBC, 0x80}},
        {"byte order mark like any character", u"\uFEFF", {0xEF, 0xBB, 0xBF}},
        {"zero character", std::u16string(1, u'\0'), {0x00}},
        // A lone surrogate has no UTF-8 form: it is dropped, and the unit after it is kept (a
        // closing quote of a written line must not go with it).
        {"high surrogate before a letter", u"\xD800\x0041", {'A'}},
        {"high surrogate before a quote", u"=\"\xD83D\"/>", {'=', '"', '"', '/', '>'}},
        {"lone low surrogate", u"\xDC00", TextCodecBytes{}},
        {"low surrogate between letters", std::u16string{u'a', 0xDC00, u'b'}, {'a', 'b'}},
        {"high surrogate at the end", u"x\xDBFF", {'x'}},
        {"two high surrogates then a low one", u"\xD800\xD83D\xDE00", {0xF0, 0x9F, 0x98, 0x80}},
    };
    const ZeTextCodec& utf8 = ZeTextCodec::GetCodec("utf8");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(utf8, TextCodecWide(c.text)), c.expected);
        // A capacity of 3 is less than a four-byte sequence, so Write has to manage characters
        // that do not fit into the buffer as a whole.
        EXPECT_EQ(Written(utf8, TextCodecWide(c.text), 3), c.expected);
        // The terminator comes on top of the text. A U+0000 in the text is encoded like other
        // characters and does not end it, so that case must give two zero bytes here.
        TextCodecBytes terminated = c.expected;
        terminated.push_back(0);
        EXPECT_EQ(Encode(utf8, TextCodecWide(c.text), true), terminated);
    }
    // Characters of an 8-bit literal are U+0000..U+00FF.
    EXPECT_EQ(Encode(utf8, ZeString("caf\xE9")), (TextCodecBytes{'c', 'a', 'f', 0xC3, 0xA9}));
    EXPECT_EQ(Written(utf8, ZeString("caf\xE9")), (TextCodecBytes{'c', 'a', 'f', 0xC3, 0xA9}));
}

TEST(ZeTextCodecTest, Utf8RoundTripOfEveryUnitAndPair)
{
    std::u16string text;
    // Starts at 1 because a zero would end the decoding, and stops before the surrogates, which
    // have no UTF-8 form alone. The next loop leaves out U+FEFF, which encodes to EF BB BF but is
    // dropped by the decoder.
    for (char32_t c = 1; c < 0xD800; ++c)
        text.push_back(static_cast<char16_t>(c));
    for (char32_t c = 0xE000; c < 0x10000; ++c)
        if (c != 0xFEFF)
            text.push_back(static_cast<char16_t>(c));
    // The step of 97 takes a sample of the characters beyond U+FFFF; being odd, it varies the low
    // surrogate through many values. U+10FE01 to U+10FEFF are left out because they are written as
    // single raw bytes, which do not decode to the pair they came from.
    for (char32_t c = 0x10000; c < 0x110000; c += 97)
        if (c < 0x10FE01 || c > 0x10FEFF)
        {
            // Ten bits go to each half. For U+10061 the offset is 0x61, which gives the pair D800
            // DC61.
            text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    const ZeTextCodec& utf8 = ZeTextCodec::GetCodec("utf8");
    const TextCodecBytes bytes = Encode(utf8, TextCodecWide(text));
    EXPECT_EQ(Decode(utf8, bytes), text);
    EXPECT_EQ(Written(utf8, TextCodecWide(text), 1000), bytes);
    // ToUTF8 of the string class has to agree with the codec byte for byte over the same text.
    EXPECT_EQ(ZeString::FromUTF16(text).ToUTF8(), std::string(bytes.begin(), bytes.end()));
}

TEST(ZeTextCodecTest, StringToUTF8GivesAFittedBlock)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        bool terminate;
        TextCodecBytes expected;
    };
    const Case cases[] = {
        {"pair then the next unit", u"\xD83D\xDE00!", false, {0xF0, 0x9F, 0x98, 0x80, 0x21}},
        {"raw byte", u"\xDBFF\xDE41", true, {0x41, 0x00}},
        {"empty", u"", false, {}},
        {"empty terminated", u"", true, {0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeMemoryBlock block = StringToUTF8(ZeString::FromUTF16(c.text), c.terminate);
        // The block's size is the exact number of bytes, terminator included, and not the upper
        // bound that GetEncodedCapacity announces. An empty text without a terminator gives size
        // 0, with one it gives size 1.
        EXPECT_EQ(block.GetSize(), static_cast<int64_t>(c.expected.size()));
        EXPECT_EQ(TextCodecBytes(block.GetData(), block.GetData() + block.GetSize()), c.expected);
    }
}

// ---- UTF-16 -------------------------------------------------------------------------------------

TEST(ZeTextCodecTest, Utf16DecodeEncodeAndWrite)
{
    const ZeTextCodec& utf16 = ZeTextCodec::GetCodec("utf-16");
    EXPECT_EQ(Decode(utf16, TextCodecBytes{0x41, 0x00, 0x0A, 0x01, 0x42}), u"A\u010A"); // odd byte ignored
    // The end mark is a whole zero unit. The zero that is the high byte of 'A' does not count, or
    // the text would stop after its first byte.
    EXPECT_EQ(Decode(utf16, TextCodecBytes{0x41, 0x00, 0x00, 0x00, 0x42, 0x00}), u"A");
    EXPECT_EQ(Decode(utf16, TextCodecBytes{0x41}), u"");
    EXPECT_EQ(Encode(utf16, TextCodecWide(u"A\u4E2D"), true), (TextCodecBytes{0x41, 0x00, 0x2D, 0x4E, 0x00, 0x00}));
    EXPECT_EQ(Encode(utf16, ZeString("\xE9")), (TextCodecBytes{0xE9, 0x00}));
    // Units are written low byte first, so D83D goes out as 3D D8. With an odd capacity of 3 the
    // buffer limit does not fall on a unit boundary.
    EXPECT_EQ(Written(utf16, TextCodecWide(u"A\xD83D\xDE00"), 3), (TextCodecBytes{0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}));
}

TEST(ZeTextCodecTest, Utf16ByteOrderMark)
{
    const ZeTextCodec& utf16 = ZeTextCodec::GetCodec("utf16");
    ZeTestByteStream out;
    // The mark goes straight to the stream in two writes of one byte, not through a ZeWriteBuffer.
    // It must therefore be written before the first flush of buffered text.
    utf16.WriteHeader(out);
    EXPECT_EQ(out.output, (TextCodecBytes{0xFF, 0xFE}));
    EXPECT_EQ(out.writeCalls, (std::vector<int64_t>{1, 1}));

    ZeTestByteStream good(TextCodecBytes{0xFF, 0xFE, 0x41, 0x00});
    utf16.ReadHeader(good);
    // ReadHeader takes the two bytes of the mark and nothing beyond them, so the stream is left at
    // the first unit of the text.
    EXPECT_EQ(good.position, 2);

    struct Case
    {
        const char* name;
        TextCodecBytes bytes;
        const char* message;
        int32_t code;
    };
    // Two kinds of failure are told apart by code: 256 when the stream ends before both bytes are
    // read, 0 when two bytes are there but are not FF FE. A big-endian mark is refused; it does
    // not switch the byte order.
    const Case cases[] = {
        {"empty", {}, "Could not read the required data from stream.", 256},
        {"one byte", {0xFF}, "Could not read the required data from stream.", 256},
        {"big-endian mark", {0xFE, 0xFF}, "Invalid UTF8 header.", 0},
        {"no mark", {0x41, 0x00}, "Invalid UTF8 header.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestByteStream stream(c.bytes);
        const ZeException e = Catch([&] { utf16.ReadHeader(stream); });
        EXPECT_EQ(e.GetMessage().ToUTF8(), c.message);
        EXPECT_EQ(e.GetCode(), c.code);
    }
    // Codecs without a mark read and write nothing.
    ZeTestByteStream none(TextCodecBytes{0xFF, 0xFE});
    ZeTextCodec::GetCodec("utf8").ReadHeader(none);
    ZeTextCodec::GetCodec("utf8").WriteHeader(none);
    EXPECT_EQ(none.position, 0);
    EXPECT_TRUE(none.output.empty());
}

TEST(ZeTextCodecTest, Utf16FileReadsLineByLine)
{
    const ZeTextCodec& utf16 = ZeTextCodec::GetCodec("utf16");
    ZeTestByteStream stream(TextCodecBytes{0xFF, 0xFE, 0x41, 0x00, 0x0A, 0x00, 0x42, 0x00});
    // The mark has to be read from the stream before a ZeReadBuffer starts on it, since a buffer
    // that had already filled itself would have taken the mark along with the text.
    utf16.ReadHeader(stream);
    ZeReadBuffer buffer(stream);
    ZeString line;
    ASSERT_TRUE(utf16.ReadLine(buffer, line));
    EXPECT_EQ(line.ToUTF16(), u"A");
    ASSERT_TRUE(utf16.ReadLine(buffer, line));
    EXPECT_EQ(line.ToUTF16(), u"B");
    EXPECT_FALSE(utf16.ReadLine(buffer, line));

    // U+010A holds the byte 0A but is one character; units split across reads of one byte, and
    // an odd last byte is lost.
    const TextCodecBytes bytes{0x0A, 0x01, 0x0D, 0x00, 0x0A, 0x00, 0x0A, 0x00,
                               0x43, 0x00, 0x00, 0x00, 0x44, 0x00, 0x45};
    for (int64_t piece : {1, 2, 3, 100})
    {
        SCOPED_TRACE(piece);
        // Traced through: U+010A is text, the carriage return is skipped and the line feed ends
        // the first line. The next line feed ends an empty line, the zero unit ends "C", and "D"
        // is ended by the end of the data, where the lone byte 45 is dropped.
        EXPECT_EQ(ReadLines(utf16, bytes, 3, piece), (std::vector<std::u16string>{u"\u010A", u"", u"C", u"D"}));
    }
}

// ---- Line reading -------------------------------------------------------------------------------

TEST(ZeTextCodecTest, ReadLineRules)
{
    struct Case
    {
        const char* name;
        const char* codec;
        TextCodecBytes bytes;
        std::vector<std::u16string> lines;
    };
    const std::u16string longLine(150, u'x');
    TextCodecBytes longBytes(150, 'x');
    longBytes.push_back('\n');
    longBytes.push_back('y');
    // A line exists if a line feed or zero ended it, or if characters were left at the end of the
    // data. That is why "a\n" gives one line and a lone carriage return gives none. Inside a
    // broken UTF-8 sequence the line feed loses its meaning: C3 0A 'b' 0A is the single line
    // U+0001 'b'.
    const Case cases[] = {
        {"last line without line feed", "utf8", {'a', '\n', 'b'}, {u"a", u"b"}},
        {"final line feed adds no line", "utf8", {'a', '\n'}, {u"a"}},
        {"carriage returns skipped anywhere", "utf8", {'a', '\r', 'b', '\r', '\n', '\r'}, {u"ab"}},
        {"empty lines count", "utf8", {'\n', '\n', 'a'}, {u"", u"", u"a"}},
        {"zero ends a line", "utf8", {'a', 0, 'b', 0}, {u"a", u"b"}},
        {"nothing", "utf8", {}, {}},
        {"only a carriage return", "utf8", {'\r'}, {}},
        {"longer than the chunk and the buffer", "utf8", longBytes, {longLine, u"y"}},
        {"utf8 keeps its rules",
         "utf8",
         {0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9, 0x80, '\n', 0xF0, 0x9F, 0x98, 0x80},
         {u"a\u00E9", u"\xD83D\xDE00"}},
        {"line feed inside a sequence is consumed", "utf8", {0xC3, '\n', 'b', '\n'}, {u"\u0001b"}},
        {"zero inside a sequence is consumed", "utf8", {0xE4, 0xB8, 0x00, 'b'}, {u"\u0001b"}},
        {"sequence cut off by the end", "utf8", {'a', 0xE4, 0xB8}, {u"a"}},
        {"code page table", "windows-1252", {0x80, 'a', '\n', 0x81}, {u"\u20ACa", u"\uFFFD"}},
        {"ascii widens", "", {0xE9, '\r', '\n', 0xFF}, {u"\u00E9", u"\u00FF"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeTextCodec& codec = ZeTextCodec::GetCodec(ZeString::Borrow(c.codec));
        // With a buffer of 4 bytes, reads of 1, 5 and 1000 bytes place the refills differently.
        // The lines must not depend on how the bytes arrive.
        for (int64_t piece : {1, 5, 1000})
        {
            SCOPED_TRACE(piece);
            EXPECT_EQ(ReadLines(codec, c.bytes, 4, piece), c.lines);
        }
    }
}

TEST(ZeTextCodecTest, ReadBufferRaisesAtTheEndAndPassesStreamFailuresOn)
{
    ZeTestByteStream stream(TextCodecBytes{'a'});
    ZeReadBuffer buffer(stream, 8);
    EXPECT_EQ(buffer.NextByte(), 'a');
    // NextByte has no return value to spare for the end of the data, so it raises code 256.
    // ReadLine reports the same condition by returning false.
    const ZeException e = Catch([&] { buffer.NextByte(); });
    EXPECT_EQ(e.GetMessage().ToUTF8(), "No more data in source stream.");
    EXPECT_EQ(e.GetCode(), 256);

    // A stream without a read service: its refusal is not mistaken for the end of the data.
    ZeStream bare;
    ZeReadBuffer bareBuffer(bare);
    ZeString line;
    const ZeException refused = Catch([&] { ZeTextCodec::GetCodec("utf8").ReadLine(bareBuffer, line); });
    EXPECT_EQ(refused.GetMessage().ToUTF8(), "Service \"read from stream\" is not implemented.");
    EXPECT_EQ(refused.GetCode(), 1);
}

// ---- Buffered writing ---------------------------------------------------------------------------

TEST(ZeTextCodecTest, WriteBufferFlushesBeforeAWriteThatReachesItsCapacity)
{
    ZeTestByteStream stream;
    ZeWriteBuffer buffer(stream, 8);
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    buffer.Write(bytes, 3);
    EXPECT_TRUE(stream.writeCalls.empty());
    buffer.Write(bytes + 3, 5); // 3 + 5 reaches 8: the 3 go out, then the 5 directly
    EXPECT_EQ(stream.writeCalls, (std::vector<int64_t>{3, 5}));
    buffer.Write(bytes + 8, 2);
    // The position counts the bytes still waiting in the buffer, not the bytes written so far.
    // After the direct write of 5 it began again at zero, and these 2 stay below the capacity of
    // 8.
    EXPECT_EQ(buffer.GetPosition(), 2);
    buffer.Flush();
    EXPECT_EQ(stream.output, TextCodecBytes(bytes, bytes + 10));
    EXPECT_EQ(buffer.GetPosition(), 0);
}

TEST(ZeTextCodecTest, WriteBufferDestroyedWithPendingBytesWritesThem)
{
    ZeTestByteStream stream;
    {
        // The inner block makes the destructor run before the output is checked; there is no call
        // to Flush here on purpose of the test.
        ZeWriteBuffer buffer(stream, 8);
        buffer.Write("abc", 3);
    }
    EXPECT_EQ(stream.output, (TextCodecBytes{'a', 'b', 'c'}));

    ZeTestByteStream dropped;
    {
        ZeWriteBuffer buffer(dropped, 8);
        buffer.Write("abc", 3);
        // Discard empties the buffer, so the destructor finds nothing to write and the stream does
        // not see a single call.
        buffer.Discard();
    }
    EXPECT_TRUE(dropped.writeCalls.empty());

    // A target that refuses the last bytes: the destructor reports nothing.
    ZeStream refusing;
    // Destructors are noexcept by default, so an exception leaving this one would end the process.
    // A caller who has to know whether the last bytes arrived must not leave them to the
    // destructor.
    EXPECT_NO_THROW({
        ZeWriteBuffer buffer(refusing, 8);
        buffer.Write("abc", 3);
    });
}

TEST(ZeTextCodecTest, WriteLineAppendsALineFeed)
{
    // The three names reach three kinds of codec: UTF-8, the one of the empty name, and a code
    // page. In each the line ends with a bare line feed, without a carriage return.
    for (const char* name : {"utf8", "", "CP1252"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(
            [&]
            {
                ZeTestByteStream stream;
                ZeWriteBuffer buffer(stream, 16);
                ZeTextCodec::GetCodec(ZeString::Borrow(name)).WriteLine(buffer, "ab");
                buffer.Flush();
                return stream.output;
            }(),
            (TextCodecBytes{'a', 'b', '\n'}));
    }
    ZeTestByteStream stream;
    ZeWriteBuffer buffer(stream, 16);
    ZeTextCodec::GetCodec("utf16").WriteLine(buffer, "a");
    buffer.Flush();
    EXPECT_EQ(stream.output, (TextCodecBytes{'a', 0, '\n', 0})); // the line feed is a whole UTF-16 unit
}
