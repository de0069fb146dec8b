// Tests of the XML text writer: exact bytes of both layouts, value forms, entities, line cutting,
// indentation limits, names, and the compressed form.
#include "core/containers/ZeMemoryBlock.h"
#include "core/text/ZeStringNumber_Internal.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeTextStream.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLEntities.h"
#include "io/xml/ZeXMLScanKernels.h"
#include "tests/io/ZeIoTestSupport.h"
#include "tests/io/xml/ZeXMLTextSupport.h"
#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

std::string Save(const ZeXMLElement& e, bool compact = false)
{
    ZeMemoryStream m;
    e.SaveXML(m, false, compact);
    return std::string(reinterpret_cast<const char*>(m.GetData()), static_cast<size_t>(m.GetSize()));
}

// The settings example: a root with one attribute, an empty sub-item and a sub-item with a value.
void BuildSettings(ZeXMLElement& root)
{
    root.SetName(ZeString("settings"));
    root.SetAttribute("version", 2);
    root.AddSubItem(ZeString("first"));
    root.AddSubItem(ZeString("second"))->SetValue(ZeString("hi there"));
}
} // namespace

TEST(ZeXMLWriterTest, EmptyRootIsTwoLines)
{
    ZeXMLElement a(ZeString("a"));
    EXPECT_EQ(Save(a), kDecl + "<a/>\n");
    EXPECT_EQ(Save(a, true), kDecl + "<a/>\n");
}

TEST(ZeXMLWriterTest, IndentedAndCompactLayouts)
{
    ZeXMLElement root;
    BuildSettings(root);
    EXPECT_EQ(Save(root), kDecl + "<settings version=\"2\">\n"
                                  "\t<first/>\n"
                                  "\t<second>\n"
                                  "\t\thi there\n"
                                  "\t</second>\n"
                                  "</settings>\n");
    EXPECT_EQ(Save(root, true), kDecl + "<settings version=\"2\"><first/>\n"
                                        "<second>hi there</second>\n"
                                        "</settings>\n");

    // Deeper elements run on within the line of their depth-1 ancestor.
    root.GetFirstSubItem()->AddSubItem(ZeString("x"))->AddSubItem(ZeString("y"))->SetValue(1);
    EXPECT_EQ(Save(root, true), kDecl + "<settings version=\"2\"><first><x><y>1</y></x></first>\n"
                                        "<second>hi there</second>\n"
                                        "</settings>\n");
}

TEST(ZeXMLWriterTest, AttributeOfEveryValueType)
{
    ZeXMLElement e(ZeString("v"));
    e.SetAttribute("i64", int64_t(-5000000000));
    e.SetAttribute("i32", int32_t(-3));
    e.SetAttribute("i16", int16_t(300));
    e.SetAttribute("i8", true);
    e.SetAttribute("f", 0.5f);
    e.SetAttribute("ftiny", 1e-7f);
    e.SetAttribute("d", 0.5);
    e.SetAttribute("dbig", 1e20);
    e.SetAttribute("dpi", 3.14159265358979);
    e.SetAttribute("t", ZeString("a&b<c>d'e\"f\ng\th"));
    const uint8_t bytes[3] = {1, 2, 3};
    ZeVariant buffer;
    buffer.SetBuffer(bytes, 3, false);
    e.SetAttribute("b", buffer);
    EXPECT_EQ(Save(e), kDecl + "<v i64=\"-5000000000\" i32=\"-3\" i16=\"300\" i8=\"1\" f=\"0.500000\" "
                               "ftiny=\"0.000000\" d=\"0.5\" dbig=\"1e+20\" dpi=\"3.14159265359\" "
                               "t=\"a&amp;b&lt;c&gt;d&apos;e&quot;f&#10;g\th\" b=\"$AQID\"/>\n");
}

TEST(ZeXMLWriterTest, ValuesAndBuffersOfElements)
{
    ZeXMLElement e(ZeString("r"));
    const uint8_t bytes[3] = {1, 2, 3};
    e.AddSubItem(ZeString("buf"))->SetBuffer(bytes, 3, false);
    e.AddSubItem(ZeString("lf"))->SetValue(ZeString("one\ntwo & three"));
    e.AddSubItem(ZeString("num"))->SetValue(-7);
    EXPECT_EQ(Save(e), kDecl + "<r>\n"
                               "\t<buf>\n\t\t$AQID\n\t</buf>\n"
                               "\t<lf>\n\t\tone&#10;two &amp; three\n\t</lf>\n"
                               "\t<num>\n\t\t-7\n\t</num>\n"
                               "</r>\n");
}

TEST(ZeXMLWriterTest, LongValuesAreCutAtSpaces)
{
    const std::string sixty(60, 'x');
    struct Case
    {
        const char* name;
        std::string value;
        std::string lines;
    } cases[] = {
        {"cut after 60", sixty + " y", "\t" + sixty + "\n\ty\n"},
        {"space at the cut point ends the text", sixty + " ", "\t" + sixty + "\n"},
        {"no space: one line", std::string(200, 'z'), "\t" + std::string(200, 'z') + "\n"},
        {"exactly 60", sixty, "\t" + sixty + "\n"},
        {"first space after 60", std::string(70, 'a') + " b c", "\t" + std::string(70, 'a') + "\n\tb c\n"},
        {"early spaces do not cut", "a b " + std::string(60, 'c') + " d", "\ta b " + std::string(60, 'c') + "\n\td\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement e(ZeString("v"));
        e.SetValue(ZeString::FromLatin1(c.value.c_str()));
        EXPECT_EQ(Save(e), kDecl + "<v>\n" + c.lines + "</v>\n");
    }
}

TEST(ZeXMLWriterTest, IndentStopsAt32Tabs)
{
    ZeXMLElement root(ZeString("n"));
    ZeXMLElement* e = &root;
    for (int i = 0; i < 40; ++i)
        e = e->AddSubItem(ZeString("n"));
    const std::string text = Save(root);
    EXPECT_NE(text.find("\n" + std::string(32, '\t') + "<n/>\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(33, '\t')), std::string::npos);
}

TEST(ZeXMLWriterTest, EmptyNamesAreRefusedInEveryLayout)
{
    ZeXMLElement root;
    root.SetAttribute("a", 1);
    for (bool compress : {false, true})
        for (bool compact : {false, true})
        {
            ZeMemoryStream m;
            ZeExpectFailure([&] { root.SaveXML(m, compress, compact); }, "XML entity cannot have empty name.", 0);
            EXPECT_EQ(m.GetSize(), 0);
        }

    ZeXMLElement attribute(ZeString("r"));
    attribute.SetAttribute(ZeHashedString(), 1);
    ZeMemoryStream m;
    ZeExpectFailure([&] { attribute.SaveXML(m, false, false); }, "XML entity cannot have empty name.", 0);
}

// A problem found late in a tree whose text spans many pieces still leaves the target untouched.
TEST(ZeXMLWriterTest, ProblemsLateInALargeTreeWriteNothing)
{
    struct Case
    {
        const char* name;
        void (*spoil)(ZeXMLElement& last);
        const char* message;
    };
    const Case cases[] = {
        {"empty element name", [](ZeXMLElement& last) { last.AddSubItem(ZeString()); },
         "XML entity cannot have empty name."},
        {"empty attribute name", [](ZeXMLElement& last) { last.SetAttribute(ZeHashedString(), 1); },
         "XML entity cannot have empty name."},
        {"too deep",
         [](ZeXMLElement& last)
         {
             ZeXMLElement* e = &last;
             for (int i = 0; i < ZeXMLElement::kMaxDepth; ++i)
                 e = e->AddSubItem(ZeString("n"));
         },
         "XML tree is nested too deeply."},
    };
    // Many short elements, and long texts over more than a megabyte (checked whole before the
    // first piece goes out).
    std::string words;
    while (words.size() < 2000)
        words += "some words of text ";
    for (const Case& c : cases)
        for (bool compact : {false, true})
            for (bool longTexts : {false, true})
            {
                SCOPED_TRACE(testing::Message()
                             << c.name << (compact ? ", compact" : ", indented") << (longTexts ? ", long texts" : ""));
                ZeXMLElement root(ZeString("r"));
                for (int i = 0; i < (longTexts ? 1000 : 4000); ++i)
                {
                    ZeXMLElement* item = root.AddSubItem(ZeString("item"));
                    if (longTexts)
                        item->SetValue(ZeVariant(ZeString::FromLatin1(words.c_str())));
                    else
                        item->SetAttribute("text", ZeVariant(ZeString("some words of text")));
                }
                c.spoil(*root.GetLastSubItem());
                ZeMemoryStream m;
                ZeExpectFailure([&] { root.SaveXML(m, false, compact); }, c.message, 0);
                EXPECT_EQ(m.GetSize(), 0);
            }
}

TEST(ZeXMLWriterTest, NamesThatAreNoXMLNamesAreEscaped)
{
    ZeXMLElement e(ZeString("my item"));
    e.SetAttribute("2nd", 1);
    e.AddSubItem(ZeString("?x"));
    EXPECT_EQ(Save(e), kDecl + "<my_x0020_item _x0032_nd=\"1\">\n\t<_x003F_x/>\n</my_x0020_item>\n");
}

TEST(ZeXMLWriterTest, TreesTooDeepToReadBackAreRefused)
{
    ZeXMLElement root(ZeString("n"));
    ZeXMLElement* e = &root;
    for (int i = 1; i < ZeXMLElement::kMaxDepth; ++i)
        e = e->AddSubItem(ZeString("n"));
    ZeMemoryStream ok;
    EXPECT_NO_THROW(root.SaveXML(ok, false, true));
    e->AddSubItem(ZeString("n"));
    ZeMemoryStream refused;
    ZeExpectFailure([&] { root.SaveXML(refused, false, false); }, "XML tree is nested too deeply.", 0);
    EXPECT_EQ(refused.GetSize(), 0);
}

TEST(ZeXMLWriterTest, CompressedFormIsZlibOfTheCompactLayout)
{
    ZeXMLElement root;
    BuildSettings(root);
    ZeMemoryStream m;
    root.SaveXML(m, true, false);
    ASSERT_GT(m.GetSize(), 2);
    EXPECT_EQ(m.GetData()[0], 0x78);
    EXPECT_EQ(m.GetData()[1], 0xDA);

    // The stored bytes inflate to the compact layout without the declaration.
    ZeMemoryStream inflated;
    ZeVariant packed;
    packed.SetBuffer(m.GetData(), m.GetSize(), false);
    ZeXMLElement text;
    text.SetValue(packed.ToString());
    text.GetBufferToStream(inflated, true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(inflated.GetData()), static_cast<size_t>(inflated.GetSize())),
              "<settings version=\"2\"><first/>\n<second>hi there</second>\n</settings>\n");
}

// Attribute texts are written in blocks of plain ASCII; whatever stands where a block would start
// or end (entity characters, accents, characters beyond U+FFFF, narrow and wide texts) must come
// out exactly as the escaped text through the UTF-8 codec.
namespace
{
/// The units as a text: with borrow, a narrow text that borrows their 8-bit characters from bytes
/// (which must outlive the save), otherwise the text FromUTF16 makes.
ZeString TestText(const std::u16string& units, bool borrow, std::string& bytes)
{
    if (!borrow)
        return ZeString::FromUTF16(units);
    for (const char16_t u : units)
        bytes.push_back(static_cast<char>(u));
    ZeString text = ZeString::Borrow(bytes.c_str());
    EXPECT_EQ(text.Mode(), ZeStringMode::Literal);
    return text;
}
} // namespace

TEST(ZeXMLWriterTest, AttributeTextsAtEveryOffsetMatchTheCodec)
{
    struct Case
    {
        const char* name;
        std::u16string piece;
    };
    const Case cases[] = {
        {"ampersand", u"&"},       {"quote and apostrophe", u"\"'"},
        {"angle brackets", u"<>"}, {"accent", u"\u00e9"},
        {"euro sign", u"\u20ac"},  {"beyond U+FFFF", u"\U0001F600"},
        {"line feed", u"\n"},      {"DEL and control", u"\u007f\u0001"},
    };
    const ZeXMLEntities& entities = ZeXMLEntities::GetShared();
    for (const Case& c : cases)
        for (int offset = 0; offset < 40; ++offset)
            for (int wide = 0; wide < 2; ++wide)
            {
                SCOPED_TRACE(testing::Message() << c.name << " at " << offset << (wide ? " wide" : " narrow"));
                std::u16string units(static_cast<size_t>(offset), u'x');
                units += c.piece;
                units += u"tail of plain text after it";
                std::string bytes;
                const bool latin1 = c.piece.find_first_of(u"\u20ac\xD83D") == std::u16string::npos;
                const ZeString text = TestText(units, !wide && latin1, bytes);
                ZeXMLElement e(ZeString("e"));
                e.SetAttribute("a", ZeVariant(text));
                const ZeMemoryBlock escaped = StringToUTF8(entities.Escape(text), false);
                const std::string expected = kDecl + "<e a=\"" +
                                             std::string(reinterpret_cast<const char*>(escaped.GetData()),
                                                         static_cast<size_t>(escaped.GetSize())) +
                                             "\"/>\n";
                EXPECT_EQ(Save(e), expected);
            }
}

TEST(ZeXMLWriterTest, ShortTextsOfEveryLengthMatchTheCodec)
{
    // Texts shorter than and around one block of sixteen bytes (eight UTF-16 units), plain or with
    // one character to escape or encode at each place: the rest of a text after its whole blocks
    // is tested and stored as one block, which must write exactly its own bytes.
    const char16_t pieces[] = {u'x', u'&', u'<', u'"', u'\n', u'\u00e9', u'\u20ac', u'\u007f'};
    const ZeXMLEntities& entities = ZeXMLEntities::GetShared();
    for (const char16_t piece : pieces)
        for (int length = 1; length <= 34; ++length)
            for (int at = 0; at < length; ++at)
                for (int wide = 0; wide < 2; ++wide)
                {
                    SCOPED_TRACE(testing::Message()
                                 << int(piece) << " at " << at << " of " << length << (wide ? " wide" : " narrow"));
                    std::u16string units;
                    for (int k = 0; k < length; ++k)
                        units.push_back(static_cast<char16_t>(u'a' + k % 26));
                    units[static_cast<size_t>(at)] = piece;
                    std::string bytes;
                    const ZeString text = TestText(units, !wide && piece < 256, bytes);
                    ZeXMLElement e(ZeString("e"));
                    e.SetAttribute("a", ZeVariant(text));
                    e.AddSubItem(ZeString("v"))->SetValue(ZeVariant(text));
                    const ZeMemoryBlock escaped = StringToUTF8(entities.Escape(text), false);
                    const std::string value(reinterpret_cast<const char*>(escaped.GetData()),
                                            static_cast<size_t>(escaped.GetSize()));
                    EXPECT_EQ(Save(e, true), kDecl + "<e a=\"" + value + "\"><v>" + value + "</v>\n</e>\n");
                }
}

TEST(ZeXMLWriterTest, TrickyValuesMatchTheEscapedToStringText)
{
    const std::string sixty(60, 'x');
    // Texts around the line cut of the indented layout, where entities count at their escaped
    // length: the cut must fall at the same space as in the escaped text.
    const std::u16string texts[] = {
        u"",
        u" ",
        u"&",
        u"\n",
        u"line one\nline two\n",
        u"a & b < c > d ' e \" f",
        std::u16string(56, u'x') + u"&amp y",
        std::u16string(55, u'x') + u"& y z",
        std::u16string(59, u'x') + u"& y",
        std::u16string(60, u'x') + u" y",
        std::u16string(59, u'x') + u" y",
        std::u16string(30, u'&') + u" " + std::u16string(30, u'<') + u" b",
        std::u16string(10, u'"') + u" " + std::u16string(10, u'\n') + u" after",
        u"caf\u00e9 na\u00efve " + std::u16string(60, u'\u00e9') + u" \u00e9",
        u"\u20ac " + std::u16string(70, u'\u20ac') + u" \u20ac",
        u"\U0001F600 smile " + std::u16string(61, u'y') + u" \U0001F600",
        u"trailing space at the cut " + std::u16string(40, u'q') + u" ",
        u"  two leading spaces and many more words that run past the length of one line of text",
        // At most 60 units whose bytes pass 60: one line all the same.
        std::u16string(40, u'\u00e9') + u" x",
        std::u16string(30, u'\u20ac') + u" " + std::u16string(29, u'\u20ac'),
        std::u16string(20, u'\u00e9') + u" " + std::u16string(30, u'&') + u" end",
        std::u16string(55, u'x') + u"&",
        std::u16string(55, u'x') + u"< ",
        std::u16string(56, u'x') + u"\n b",
    };
    ZeXMLElement root(ZeString("root"));
    for (const std::u16string& t : texts)
    {
        const ZeString text = ZeString::FromUTF16(t);
        ZeXMLElement* e = root.AddSubItem(ZeString("t"));
        e->SetValue(ZeVariant(text));
        e->SetAttribute("a", ZeVariant(text));
        // The same characters as an 8-bit text where they all fit in 8 bits.
        std::string bytes;
        if (ZeUnitsAsLatin1(t, bytes))
            root.AddSubItem(ZeString("n"))->SetValue(ZeVariant::FromLatin1(bytes.data(), int32_t(bytes.size())));
    }
    const ZeVariant numbers[] = {
        ZeVariant(int8_t(-128)),
        ZeVariant(int8_t(127)),
        ZeVariant(int16_t(-32768)),
        ZeVariant(int32_t(INT32_MIN)),
        ZeVariant(int32_t(0)),
        ZeVariant(int64_t(INT64_MIN)),
        ZeVariant(int64_t(INT64_MAX)),
        ZeVariant(true),
        ZeVariant(0.0f),
        ZeVariant(-0.0f),
        ZeVariant(0.0000004f),
        ZeVariant(-0.0000004f),
        ZeVariant(0.0000015f),
        ZeVariant(2.5e-6f),
        ZeVariant(1.0f / 3.0f),
        ZeVariant(-2.0f / 3.0f),
        ZeVariant(0.1234565f),
        ZeVariant(3.4028235e38f),
        ZeVariant(-1e30f),
        ZeVariant(std::numeric_limits<float>::infinity()),
        ZeVariant(std::numeric_limits<float>::quiet_NaN()),
        ZeVariant(0.0),
        ZeVariant(-0.0),
        ZeVariant(-3.5),
        ZeVariant(1.0 / 3.0),
        ZeVariant(123456789012.5),
        ZeVariant(1234567890123.0),
        ZeVariant(0.000012345678901234),
        ZeVariant(1e-300),
        ZeVariant(-1.7976931348623157e308),
        ZeVariant(4.9e-324),
        ZeVariant(0.9999999999995),
        ZeVariant(-std::numeric_limits<double>::infinity()),
        ZeVariant(std::numeric_limits<double>::quiet_NaN()),
    };
    for (const ZeVariant& n : numbers)
    {
        ZeXMLElement* e = root.AddSubItem(ZeString("num"));
        e->SetValue(n);
        e->SetAttribute("v", n);
    }
    const uint8_t bytes[5] = {0, 0xFF, '&', '<', ' '};
    ZeVariant buffer;
    buffer.SetBuffer(bytes, 5, false);
    root.AddSubItem(ZeString("buffer"))->SetValue(buffer);
    root.SetAttribute("b", buffer);

    for (const bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "indented");
        EXPECT_EQ(Save(root, compact), SaveThroughTextStream(root, compact));
    }
    // And a few by hand, so that both paths cannot be wrong together.
    ZeXMLElement e(ZeString("e"));
    e.SetValue(ZeVariant(ZeString::FromUTF16(std::u16string(55, u'x') + u"& y z")));
    // "&amp;" ends at column 60: the space right after it is the cut.
    EXPECT_EQ(Save(e), kDecl + "<e>\n\t" + std::string(55, 'x') + "&amp;\n\ty z\n</e>\n");
    e.SetValue(ZeVariant(2.0f / 3.0f));
    e.SetAttribute("d", ZeVariant(-1.0 / 3.0));
    EXPECT_EQ(Save(e, true), kDecl + "<e d=\"-0.333333333333\">0.666667</e>\n");
}

namespace
{
// Some megabytes of text: names, tags and value lines fall across the writer's buffers, and
// names too long to remember or in need of escapes come again and again.
void BuildManyBuffersTree(ZeXMLElement& root)
{
    root.SetName(ZeString("root"));
    const std::string longName(60, 'N');
    for (int i = 0; i < 30000; ++i)
    {
        std::string name = "item" + std::to_string(i % 7);
        if (i % 11 == 0)
            name = longName + std::to_string(i % 3);
        else if (i % 13 == 0)
            name = "1st_x" + std::to_string(i % 5);
        ZeXMLElement* e = root.AddSubItem(ZeString::FromLatin1(name.c_str()));
        e->SetAttribute("n", ZeVariant(int32_t(i)));
        e->SetAttribute(ZeHashedString(ZeString::FromLatin1(("attr" + longName).c_str())), ZeVariant(i * 0.25));
        std::u16string value(static_cast<size_t>(i % 71), u'v');
        for (size_t k = 5; k < value.size(); k += 9)
            value[k] = k % 2 ? u' ' : (k % 3 ? u'&' : u'\u00e9');
        e->SetValue(ZeVariant(ZeString::FromUTF16(value)));
    }
}

std::string Contents(ZeMemoryStream& m)
{
    return std::string(reinterpret_cast<const char*>(m.GetData()), static_cast<size_t>(m.GetSize()));
}
} // namespace

TEST(ZeXMLWriterTest, TreesOfManyBuffersMatchTheTextStreamAndFailWhole)
{
    ZeXMLElement root;
    BuildManyBuffersTree(root);
    for (const bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "indented");
        const std::string saved = Save(root, compact);
        EXPECT_GT(saved.size(), size_t(3) << 20);
        EXPECT_EQ(saved, SaveThroughTextStream(root, compact));
    }
    // A problem at the very end of such a tree: nothing reaches the target.
    root.GetLastSubItem()->AddSubItem(ZeString());
    for (const bool compact : {false, true})
    {
        ZeMemoryStream m;
        ZeExpectFailure([&] { root.SaveXML(m, false, compact); }, "XML entity cannot have empty name.", 0);
        EXPECT_EQ(m.GetSize(), 0);
    }
}

TEST(ZeXMLWriterTest, MemoryStreamsTakeTheTextAtTheirPositionAndKeepItAfterAFailure)
{
    // A memory stream written at its end or over its own bytes gets the same text after what it
    // holds before the position, and a tree refused late leaves its bytes, size and position as
    // they were.
    ZeXMLElement root;
    BuildManyBuffersTree(root);
    const std::string held = "held bytes before the text";
    for (const bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "indented");
        const std::string expected = SaveThroughTextStream(root, compact);

        ZeMemoryStream atEnd;
        atEnd.Write(held.data(), static_cast<int64_t>(held.size()));
        root.SaveXML(atEnd, false, compact);
        EXPECT_EQ(Contents(atEnd), held + expected);
        EXPECT_EQ(atEnd.GetPosition(), atEnd.GetSize());

        ZeMemoryStream over;
        over.Write(held.data(), static_cast<int64_t>(held.size()));
        over.Seek(5, ZeSeekOrigin::Begin);
        root.SaveXML(over, false, compact);
        EXPECT_EQ(Contents(over), held.substr(0, 5) + expected);
        EXPECT_EQ(over.GetPosition(), over.GetSize());

        // A small tree written after another into a stream with room to spare.
        ZeXMLElement small(ZeString("s"));
        small.SetAttribute("a", ZeVariant(ZeString("x & y")));
        ZeMemoryStream both;
        both.SetCapacity(1 << 16);
        small.SaveXML(both, false, compact);
        small.SaveXML(both, false, compact);
        const std::string once = kDecl + "<s a=\"x &amp; y\"/>\n";
        EXPECT_EQ(Contents(both), once + once);
    }

    root.GetLastSubItem()->AddSubItem(ZeString());
    for (const bool compact : {false, true})
        for (const int64_t position : {int64_t(held.size()), int64_t(5)})
        {
            SCOPED_TRACE(testing::Message() << (compact ? "compact" : "indented") << " at " << position);
            ZeMemoryStream m;
            m.Write(held.data(), static_cast<int64_t>(held.size()));
            m.Seek(position, ZeSeekOrigin::Begin);
            ZeExpectFailure([&] { root.SaveXML(m, false, compact); }, "XML entity cannot have empty name.", 0);
            EXPECT_EQ(Contents(m), held);
            EXPECT_EQ(m.GetPosition(), position);
        }
}

TEST(ZeXMLWriterTest, LentAndRoomyMemoryStreamsGetTheTextAndNothingElse)
{
    // A stream over lent memory gets the text in a block of its own (the lent bytes stay as they
    // are); a stream with room to spare that refuses a tree keeps its size, and the next tree
    // written there is whole; a stream whose block grows for the text keeps no room beyond it.
    ZeXMLElement tree(ZeString("t"));
    tree.SetValue(ZeVariant(ZeString("line one\nand & two")));
    const std::string text = kDecl + "<t>\n\tline one&#10;and &amp; two\n</t>\n";
    for (const bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "indented");
        const std::string expected = compact ? kDecl + "<t>line one&#10;and &amp; two</t>\n" : text;
        char lent[] = "lent bytes";
        ZeMemoryStream borrowed;
        borrowed.AttachBuffer(lent, 4);
        borrowed.Seek(0, ZeSeekOrigin::End);
        tree.SaveXML(borrowed, false, compact);
        EXPECT_EQ(std::string(lent), "lent bytes");
        EXPECT_FALSE(borrowed.IsBorrowed());
        EXPECT_EQ(Contents(borrowed), "lent" + expected);

        ZeMemoryStream roomy;
        roomy.SetCapacity(1 << 20);
        ZeXMLElement refused(ZeString("r"));
        refused.AddSubItem(ZeString("a"))->SetValue(ZeVariant(ZeString::FromLatin1(std::string(5000, 'x').c_str())));
        refused.AddSubItem(ZeString());
        ZeExpectFailure([&] { refused.SaveXML(roomy, false, compact); }, "XML entity cannot have empty name.", 0);
        EXPECT_EQ(roomy.GetSize(), 0);
        EXPECT_EQ(roomy.GetPosition(), 0);
        tree.SaveXML(roomy, false, compact);
        EXPECT_EQ(Contents(roomy), expected);
        EXPECT_EQ(roomy.GetCapacity(), 1 << 20);

        // A fresh stream's block holds just the text, a large one's too.
        ZeMemoryStream fresh;
        tree.SaveXML(fresh, false, compact);
        EXPECT_EQ(Contents(fresh), expected);
        EXPECT_EQ(fresh.GetCapacity(), fresh.GetSize());
        refused.RemoveSubItem(refused.GetLastSubItem());
        for (int i = 0; i < 400; ++i)
            refused.AddSubItem(ZeString("a"))->SetValue(ZeVariant(i));
        ZeMemoryStream large;
        refused.SaveXML(large, false, compact);
        EXPECT_EQ(Contents(large), SaveThroughTextStream(refused, compact));
        EXPECT_EQ(large.GetCapacity(), large.GetSize());
    }
}

TEST(ZeXMLWriterTest, IntegersOfEveryWidthAreWrittenAsTheirTexts)
{
    // Integers are formatted in place into the writer's buffer: every digit count, at and next to
    // each power of ten, both signs, and the limits of each integer type.
    std::vector<int64_t> values = {0,         INT8_MIN,  INT8_MAX,  INT16_MIN,     INT16_MAX,    INT32_MIN,
                                   INT32_MAX, INT64_MIN, INT64_MAX, INT64_MIN + 1, INT64_MAX - 1};
    for (int64_t p = 1;; p *= 10)
    {
        for (const int64_t v : {p - 1, p, p + 1, 2 * p - 1, 5 * p})
        {
            values.push_back(v);
            values.push_back(-v);
        }
        if (p > INT64_MAX / 10)
            break;
    }
    // Every power of two and its neighbours: each bit length.
    for (int bit = 0; bit < 63; ++bit)
        for (const int64_t v : {(int64_t(1) << bit) - 1, int64_t(1) << bit, (int64_t(1) << bit) + 1})
            values.push_back(v);

    ZeXMLElement root(ZeString("r"));
    std::string expected = kDecl + "<r>";
    for (const int64_t v : values)
    {
        // The narrowest type that holds the value, as trees store them.
        ZeVariant value(v);
        if (v >= INT8_MIN && v <= INT8_MAX)
            value = ZeVariant(int8_t(v));
        else if (v >= INT16_MIN && v <= INT16_MAX)
            value = ZeVariant(int16_t(v));
        else if (v >= INT32_MIN && v <= INT32_MAX)
            value = ZeVariant(int32_t(v));
        ZeXMLElement* e = root.AddSubItem(ZeString("n"));
        e->SetAttribute("v", value);
        e->SetValue(value);
        const std::string text = std::to_string(v);
        expected += "<n v=\"" + text + "\">" + text + "</n>\n";
    }
    expected += "</r>\n";
    EXPECT_EQ(Save(root, true), expected);
    EXPECT_EQ(Save(root), SaveThroughTextStream(root, false));
}

TEST(ZeXMLWriterTest, AttributesUnderRepeatedNamesMatchTheTextStream)
{
    // Once an attribute's name has been written, its numbers and short 8-bit texts are written in
    // one piece at their longest possible size: texts of every length up to past that limit, made
    // of entity characters and characters above 0x7F only (the longest forms), at the end of
    // buffers, and numbers whose text comes from the full formatter.
    ZeXMLElement root(ZeString("r"));
    const char pieces[] = {'&', '"', '<', '\xE9', 'x', '\n'};
    for (int length = 0; length <= 300; length += (length < 40 ? 1 : 13))
        for (const char piece : pieces)
        {
            std::string text(static_cast<size_t>(length), piece);
            if (length > 2)
                text[static_cast<size_t>(length / 2)] = 'y';
            ZeXMLElement* e = root.AddSubItem(ZeString("e"));
            e->SetAttribute("t", ZeVariant::FromLatin1(text.data(), int32_t(text.size())));
            e->SetAttribute("i", ZeVariant(int32_t(INT32_MIN + length)));
            e->SetAttribute("d", ZeVariant(length % 2 ? -1.7976931348623157e308 : length * 0.001 - 0.1));
            e->SetAttribute("f", ZeVariant(length % 3 ? 3.4028235e38f : length / 7.0f));
        }
    // Tags and value lines under remembered names at every indent, past its cap, with 8-bit values
    // around the line length that need their lines cut.
    ZeXMLElement* parent = &root;
    for (int depth = 0; depth < 40; ++depth)
    {
        parent = parent->AddSubItem(ZeString("e"));
        std::string value(static_cast<size_t>(50 + depth % 20), depth % 2 ? '\xE9' : 'v');
        value[10] = ' ';
        value[value.size() / 2] = depth % 3 ? '&' : ' ';
        parent->SetValue(ZeVariant::FromLatin1(value.data(), int32_t(value.size())));
        parent->AddSubItem(ZeString("e"))->SetAttribute("t", ZeVariant(int32_t(depth)));
    }
    // More names than the writer remembers, so that they share places and take them from each
    // other, between names that are written again and again.
    for (int i = 0; i < 200; ++i)
    {
        const std::string name = "n" + std::to_string(i);
        ZeXMLElement* e = root.AddSubItem(ZeString::FromLatin1(name.c_str()));
        e->SetAttribute(ZeHashedString(ZeString::FromLatin1(("a" + name).c_str())), ZeVariant(int32_t(i)));
        e->SetAttribute("t", ZeVariant::FromLatin1(name.data(), int32_t(name.size())));
        e->AddSubItem(ZeString("e"))->SetAttribute("i", ZeVariant(int32_t(-i)));
    }
    for (const bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "indented");
        EXPECT_EQ(Save(root, compact), SaveThroughTextStream(root, compact));
    }
}

TEST(ZeXMLWriterTest, FloatsAndDoublesAreWrittenAsTheirTexts)
{
    // The writer formats most numbers itself and leaves the rest to WriteDouble; every value,
    // near ties, powers of ten and the ends of the plain "%.12g" range included, must give
    // WriteDouble's text (6 decimals for floats, 12 digits for doubles).
    std::vector<double> doubles = {0.0,
                                   -0.0,
                                   1.0,
                                   -1.0,
                                   0.5,
                                   1e-4,
                                   1e-5,
                                   9.99999999999e-5,
                                   0.000123456789012345,
                                   123456789012.5,
                                   999999999999.4,
                                   999999999999.6,
                                   1e12,
                                   1e11,
                                   99999999999.95,
                                   0.1,
                                   0.3,
                                   2.675,
                                   1.0000000000005,
                                   1e300,
                                   -1e-300,
                                   5e-324,
                                   std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
    std::vector<float> floats = {0.0f,
                                 -0.0f,
                                 1.0f / 128,
                                 3.0f / 128,
                                 -5.0f / 128,
                                 0.0000005f,
                                 0.000001f,
                                 0.0000015f,
                                 -0.0000015f,
                                 0.5f,
                                 999999.9f,
                                 1e9f,
                                 4e9f,
                                 1e30f,
                                 16777216.0f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::denorm_min()};
    for (int e = -8; e <= 14; ++e)
        for (const double d : {std::pow(10.0, e), 0.5 * std::pow(10.0, e)})
        {
            doubles.push_back(d);
            doubles.push_back(std::nextafter(d, 0.0));
            doubles.push_back(-std::nextafter(d, 1e300));
            floats.push_back(static_cast<float>(d));
            floats.push_back(std::nextafter(static_cast<float>(d), 0.0f));
        }
    for (int i = 0; i < 4000; ++i)
    {
        doubles.push_back(i * 0.001 - 3.5);
        floats.push_back(float(i % 128) / 127.0f);
        floats.push_back(static_cast<float>(i) / 1024.0f);
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i)
    {
        const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(random);
        const int e = static_cast<int>(random() % 24) - 9;
        doubles.push_back((i % 2 ? -1 : 1) * mantissa * std::pow(10.0, e));
        // Values with few digits, which land on or next to ties once scaled.
        doubles.push_back(static_cast<double>(random() % 2000000) / 8.0 * std::pow(10.0, e - 6));
        floats.push_back(static_cast<float>(doubles.back()));
        uint32_t bits = static_cast<uint32_t>(random());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        floats.push_back(f);
    }

    ZeXMLElement root(ZeString("r"));
    std::string expected = kDecl + "<r>";
    char text[ze::detail::kDoubleTextRoom];
    const auto add = [&](const ZeVariant& value, double d, int32_t decimals)
    {
        root.AddSubItem(ZeString("n"))->SetAttribute("v", value);
        expected +=
            "<n v=\"" + std::string(text, static_cast<size_t>(ze::detail::WriteDouble(text, d, decimals))) + "\"/>\n";
    };
    for (const double d : doubles)
        add(ZeVariant(d), d, 12);
    for (const float f : floats)
        add(ZeVariant(f), static_cast<double>(f), 6);
    expected += "</r>\n";
    const std::string saved = Save(root, true);
    // Compared line by line first, so that a fault shows the value it is in.
    size_t a = 0;
    size_t b = 0;
    while (a < saved.size() && b < expected.size())
    {
        const size_t endA = saved.find('\n', a);
        const size_t endB = expected.find('\n', b);
        ASSERT_EQ(saved.substr(a, endA - a), expected.substr(b, endB - b));
        a = endA + 1;
        b = endB + 1;
    }
    EXPECT_EQ(saved, expected);
}

TEST(ZeXMLWriterTest, LongValuesWithEntitiesNearTheCutsMatchTheTextStream)
{
    // Long 8-bit and 16-bit values whose entity characters, non-ASCII letters and double spaces
    // stand just before, at and after each cut: the lines are those of the text stream's writer.
    ZeXMLElement root(ZeString("r"));
    const std::string words = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen ";
    const std::string inserts[] = {"&", "<", "\xE9", "  ", "\"'", ""};
    for (const std::string& insert : inserts)
        for (size_t at = 40; at < 140; at += 3)
        {
            std::string value = words + words + words;
            value.insert(at, insert);
            root.AddSubItem(ZeString("v"))->SetValue(ZeVariant(ZeString::FromLatin1(value.c_str())));
            std::u16string wide(value.begin(), value.end());
            wide += u" \u20AC";
            root.AddSubItem(ZeString("w"))->SetValue(ZeVariant(ZeString::FromUTF16(wide)));
        }
    for (const bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "indented");
        EXPECT_EQ(Save(root, compact), SaveThroughTextStream(root, compact));
    }
}

TEST(ZeXMLWriterTest, LongValuesWithOneSpecialCharacterAnywhereMatchTheTextStream)
{
    // One character that is escaped, beyond ASCII, or unescaped but near the escaped ones (digits
    // and punctuation between them or a bit away from them, tabs and carriage returns beside the
    // line feed) at every offset of a long value and attribute, before, inside and after each
    // block the writer tests at once.
    const std::u16string specials[] = {u"&", u"<", u">", u"'", u"\"", u"\n", u"\t", u"\r",     u"7",
                                       u"=", u"?", u"@", u"%", u"$",  u";",  u"(",  u"\u00e9", u"\u20ac"};
    std::u16string words;
    while (words.size() < 300)
        words += u"plain words of text ";
    ZeXMLElement root(ZeString("r"));
    for (const std::u16string& special : specials)
        for (size_t at = 0; at < words.size(); ++at)
        {
            std::u16string value = words;
            value.replace(at, 1, special);
            ZeXMLElement* e = root.AddSubItem(ZeString("v"));
            // As the value, and in attributes: the whole text and the 20 units around the offset.
            const std::u16string piece = value.substr(at < 10 ? 0 : at - 10, 20);
            const auto text = [&](const std::u16string& units)
            {
                if (special[0] >= 0x100)
                    return ZeString::FromUTF16(units);
                const std::string narrow(units.begin(), units.end());
                return ZeString::FromLatin1(narrow.c_str(), static_cast<int32_t>(narrow.size()));
            };
            e->SetValue(ZeVariant(text(value)));
            e->SetAttribute("a", ZeVariant(text(value)));
            e->SetAttribute("s", ZeVariant(text(piece)));
        }
    for (const bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "indented");
        EXPECT_EQ(Save(root, compact), SaveThroughTextStream(root, compact));
    }
}

TEST(ZeXMLWriterTest, BlockScansOfBothWidthsStopAtTheBlockOfTheFirstByteOutside)
{
    // The ranges of the escaped characters (the line feed; the quotation mark to the greater-than
    // sign) and an empty pair; one byte of each kind at every offset of a text of letters, scanned
    // from several starts: both copies of the scan give the start of the whole block of 64 that
    // holds it, or the end of the last whole block.
    const auto ranges = [](uint8_t low0, uint8_t high0, uint8_t low1, uint8_t high1)
    {
        ze::detail::ByteRanges r;
        r.first[0] = _mm_set1_epi8(static_cast<char>(low0));
        r.span[0] = _mm_set1_epi8(static_cast<char>(high0 - low0));
        r.first[1] = _mm_set1_epi8(static_cast<char>(low1));
        r.span[1] = _mm_set1_epi8(static_cast<char>(high1 - low1));
        return r;
    };
    struct Case
    {
        ze::detail::ByteRanges ranges;
        uint8_t byte;
        bool outside;
    };
    const ze::detail::ByteRanges escapes = ranges(0x0A, 0x0A, 0x22, 0x3E);
    const ze::detail::ByteRanges none = ranges(0x80, 0x80, 0x80, 0x80);
    const Case cases[] = {
        {escapes, 0x0A, true},  {escapes, 0x22, true},  {escapes, 0x3E, true},  {escapes, 0x30, true},
        {escapes, 0x09, false}, {escapes, 0x0B, false}, {escapes, 0x21, false}, {escapes, 0x3F, false},
        {escapes, 0x80, true},  {escapes, 0xFF, true},  {none, 0x0A, false},    {none, 0xC3, true},
    };
    for (const Case& c : cases)
        for (int32_t at = 0; at < 200; ++at)
            for (const int32_t start : {0, 1, 7, 64})
            {
                SCOPED_TRACE(testing::Message() << "byte " << int(c.byte) << " at " << at << " from " << start);
                std::vector<uint8_t> bytes(200, 'a');
                bytes[static_cast<size_t>(at)] = c.byte;
                const int32_t count = static_cast<int32_t>(bytes.size());
                const int32_t whole = start + (count - start) / 64 * 64;
                const int32_t expected =
                    c.outside && at >= start && at < whole ? start + (at - start) / 64 * 64 : whole;
                for (const KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
                {
                    if (!ZeTierRuns(tier))
                        continue;
                    EXPECT_EQ(skipPlainBlocks.TierEntry(tier)(bytes.data(), start, count, c.ranges), expected)
                        << "tier " << static_cast<int>(tier);
                }
            }
}
