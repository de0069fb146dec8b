// Tests that XML text read in place from memory gives what the line-by-line parser gives (the same
// tree, or the same failure with the same partial tree), and that the writer's bytes match the
// text-stream layouts.
#include "core/containers/ZeVirtualMemory.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeTextStream.h"
#include "io/ZeTextTokenizer.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLEntities.h"
#include "io/xml/ZeXMLParser.h"
#include "io/xml/ZeXMLReading_Internal.h"
#include "tests/io/ZeIoTestSupport.h"
#include "tests/io/xml/ZeXMLTextSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace std::string_literals;

namespace
{
/// What a load gave: the failure's message and code (empty when it succeeded) and the tree.
struct Outcome
{
    std::string failure;
    int32_t code = 0;
};

Outcome LoadInto(ZeXMLElement& e, ZeStream& stream)
{
    Outcome outcome;
    try
    {
        e.LoadXML(stream);
    }
    catch (const ZeException& x)
    {
        outcome.failure = x.GetMessage().ToUTF8();
        outcome.code = x.GetCode();
    }
    return outcome;
}

/// The tree as compact text, every attribute in its order (Compare would find the first of
/// repeated names only).
std::string Written(const ZeXMLElement& e)
{
    if (e.GetName().IsEmpty())
        return "<no name>";
    ZeMemoryStream out;
    e.SaveXML(out, false, true);
    return std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetSize()));
}
/// What LoadXML gives when the line-by-line parser reads the text (LoadXML itself reads every
/// text it can in place, from any stream): the same steps and failures.
Outcome ParseInto(ZeXMLElement& e, const std::string& text)
{
    Outcome outcome;
    try
    {
        e.Clear();
        ZeTestMemoryReader reader(text);
        ZeTextStream stream;
        stream.OpenRead(reader, ZeString("utf-8"), 1024);
        ZeTextTokenizer tokenizer(stream);
        tokenizer.SetClasses(ZeString(), ZeString("<>\"/!="));
        ZeXMLTreeBuilder builder(e);
        const bool parsed = ZeXMLParser::Parse(stream, tokenizer, builder);
        stream.Detach();
        if (!parsed)
            throw ZeException(ZeString(), "Error parsing a XML file.", ZeErrorCode::General);
        if (!builder.HasRoot())
            throw ZeException(ZeString(), "The XML does not contain any elements.", ZeErrorCode::General);
        if (!builder.IsComplete())
            throw ZeException(ZeString(), "Invalid file contents. The text ends inside an element.",
                              ZeErrorCode::InvalidContent);
    }
    catch (const ZeException& x)
    {
        outcome.failure = x.GetMessage().ToUTF8();
        outcome.code = x.GetCode();
    }
    return outcome;
}

/// Reads text with the parser and loads it in place (from memory) into roots of that name: the
/// same failure and the same tree, the root's name included.
void ExpectSameAsParser(const std::string& text, const ZeString& rootName = ZeString())
{
    ZeXMLElement parsed(rootName);
    const Outcome expected = ParseInto(parsed, text);
    ZeXMLElement read(rootName);
    ZeMemoryStream memory;
    std::string bytes = text;
    memory.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    const Outcome got = LoadInto(read, memory);
    EXPECT_EQ(got.failure, expected.failure);
    EXPECT_EQ(got.code, expected.code);
    EXPECT_EQ(read.GetName().ToUTF8(), parsed.GetName().ToUTF8());
    EXPECT_EQ(Written(read), Written(parsed));
}

/// ExpectSameAsParser for each text, twice over: the second round starts with the guesses at names
/// and layouts that the first left behind.
template <size_t N> void ExpectEachSameAsParserTwice(const std::string (&documents)[N])
{
    for (int round = 0; round < 2; ++round)
        for (const std::string& text : documents)
        {
            SCOPED_TRACE(text);
            ExpectSameAsParser(text);
        }
}
} // namespace

TEST(ZeXMLByteReaderTest, InPlaceReadingAgreesWithTheParser)
{
    const std::string documents[] = {
        // Character data, entities and numeric references.
        "<r>a<s/>b</r>",
        "<r>  x   y \n\t z  </r>",
        "<r>\n\t\tfirst part\n\t\tsecond  part\n</r>",
        "<r>&#10;x&#10;y&#10;</r>",
        "<r>&lt;a &amp; b&gt; &quot;&apos;</r>",
        "<r>&amp x &amp\n</r>",
        "<r>&#101;&#x65;&#X41;&#1;&#xD800;&#1114112;&#0065;&#10 1</r>",
        "<r>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5</r>",
        // Attributes.
        "<r a=\"  p  q &#10;\" b=\"&#65;&foo;\" d = \"5\" e=\"0.5\" a=\"second\"\n  f=\"line\nbreak\" g=\"&lt\"/>",
        "<r a='x \"y\"' b=\"it's\" c=''/>",
        "<r a=\"\xC3\xA9\" \xC3\xA9=\"1\" _x0032_nd=\"2\"/>",
        // Names, structure and what is passed over.
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- head -->\n<Item Mode=\"x\"><Kid/><kid>v</KID></item> text "
        "<the root",
        "<?xml version=\"1.0\" encoding=\"UTF8\"?><r/>",
        // The declaration as the writer has it: alone, cut short, followed at once by the root.
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><r a=\"1\"/>",
        "<r><?xml version=\"1.0\" encoding=\"utf-8\"?>x</r>",
        // Encodings told without a lookup and those that need one: other cases, accents, near misses.
        "<?xml version=\"1.0\" encoding=\"uTf-8\"?><r/>",
        "<?xml encoding=\"utf8\" version=\"1.0\"?><r/>",
        "<?xml version=\"1.0\" encoding=\"\xC3\xBAtf-8\"?><r/>",
        "<?xml version=\"1.0\" encoding=\"utf-9\"?><r/>",
        "<?xml version=\"1.0\" encoding=\"utf_8\"?><r/>",
        "<?xml version=\"1.0\" encoding=\"utf-\"?><r/>",
        "<?xml version=\"1.0\" encoding=\"utf-16\"?><r/>",
        "<?xml version=\"1.0\" encoding=\"\"?><r/>",
        "<?xml version=\"1.0\" _x0065_ncoding=\"latin1\"?><r>\xC3\xA9</r>",
        "<?xml version=\"1.0\" ENCODING=\"utf-8\" encoding=\"cp1252\"?><r>\xC3\xA9</r>",
        "<my_x0020_item _x0032_nd=\"1\"><_x003F_x/></MY_x0020_ITEM>",
        "<r><!--a-->b<!-- c -- d -->e<! -- f -->g<!-x-->h</r>",
        "<r\n a\n =\n \"1\"\n /\n >",
        "< r>x</ r >",
        "<r>x</r\n>tail",
        "<root a=\"1\"/> <broken",
        // Forms the in-place reader hands over to the parser.
        "\xEF\xBB\xBF<r>x</r>",
        "<r>a\r\nb\rc</r>",
        "<r>a\0b</r>"s,
        "<r>\xFF\xFE</r>",
        "<r>\xC0\xAF</r>",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r>\xE9\x80</r>",
        "<?xml version=\"1.0\" encoding=\"nonsense\"?>\n<r/>",
        "<!DOCTYPE r [ <!ENTITY x \"]>\"> ]>\n<r>y</r>",
        "<r><![CDATA[ a &amp; b ]]></r>",
        "<r c=5 d=/>",
        "<r>a<\"b</r>",
        // Damaged text.
        "",
        "   \n  ",
        "text<r/>",
        "<r>",
        "<r><s></r>",
        "<r></s>",
        "<r a>",
        "<r a=\"1>",
        "<r/ x>",
        "<r><!-- open</r>",
        "<>",
        "</r>",
        "<r>x</>",
        "<r>x</r/>",
        "<r><s t=\"1\"><u/></s>text</r>",
        "<r><s>" + std::string(300, ' ') + "</s></r>",
        // Character data with single blanks, runs of blanks, other blanks and entities at its ends.
        "<r> a b </r>",
        "<r>a  b</r>",
        "<r>a\tb c</r>",
        "<r>&amp;a b&#32;</r>",
        "<r>&#32; a</r>",
        "<r>a<s/> b c <s/>d</r>",
        // Closing tags against their opening tags' bytes: longer, shorter, other case, blanks.
        "<ab><a></ab></ab>",
        "<a><ab></a></ab>",
        "<Ab><c></C></aB>",
        "<a><b></b ></a\n>",
        "<a><b></bc></a>",
        "<" + std::string(200, 'n') + "><k/></" + std::string(200, 'n') + ">",
        "<" + std::string(200, 'n') + "><k/></" + std::string(199, 'n') + ">",
        // Sub-items whose names are too long to be shared, closed in another case or wrongly.
        "<r><" + std::string(200, 'n') + " a=\"1\"><k/></" + std::string(200, 'N') + "></r>",
        "<r><" + std::string(200, 'n') + "><k/></" + std::string(199, 'n') + "></r>",
        // Empty-element tags closing the root, a sub-item and a declaration-like tag, then more.
        "<r a=\"1\"/><s/>",
        "<r><s a=\"1\"/><t/><u b=\"2\" c=\"3\"/>x</r>",
        "<r><s a=\"1\"/></s></r>",
        "<r><?pi a=\"1\"?><s/></r>",
    };
    for (const std::string& text : documents)
    {
        SCOPED_TRACE(text);
        ExpectSameAsParser(text, ZeString("before"));
    }
}

// The bytes are checked sixteen and thirty-two at a time: what the in-place reader must hand over
// (or may read) is found wherever it stands in a block.
TEST(ZeXMLByteReaderTest, BytesAreCheckedAtEveryOffset)
{
    const std::string pieces[] = {
        "\xEF\xBB\xBF",
        "\r",
        "\0"s,
        "\xC3\xA9",
        "\xE2\x82\xAC",
        "\xF0\x9F\x8E\xB5",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xE2\x82",
        "\x80",
        "\xC1\xBF",
        "&amp;",
        "&#10;",
        "\n",
        "'",
        "&lt;\n\xC3\xA9",
    };
    for (const std::string& piece : pieces)
        for (size_t offset = 0; offset < 72; ++offset)
        {
            const std::string text =
                "<r a=\"" + std::string(offset, 'x') + piece + "\">" + std::string(offset, 'y') + piece + " z</r>";
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", piece of " << piece.size() << " bytes");
            ExpectSameAsParser(text);
        }
}

// A long text is checked a piece at a time shortly before it is read: a byte that the in-place
// reader must hand over, or a character of several bytes, agrees with the parser also where one
// piece of the check ends and the next begins (every 16 KB, a character never cut in two).
TEST(ZeXMLByteReaderTest, BytesAreCheckedWhereThePiecesMeet)
{
    const std::string pieces[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5", "\r", "\xEF\xBB\xBF", "\xE2\x82"};
    std::string lines;
    for (int i = 0; lines.size() < 70000; ++i)
        lines += "<e i=\"" + std::to_string(i) + "\">text " + std::to_string(i) + "</e>\n";
    for (const size_t boundary : {16384u, 32768u, 49152u})
        for (size_t at = boundary - 4; at <= boundary + 2; ++at)
            for (const std::string& piece : pieces)
            {
                // Whole lines, then character data that puts the piece's first byte at that offset.
                const size_t cut = lines.rfind('\n', at - 16) + 1;
                std::string text = "<r>" + lines.substr(0, cut) + "<t>";
                text += std::string(at - text.size(), 'y') + piece + "</t>\n" + lines.substr(cut) + "</r>";
                SCOPED_TRACE(testing::Message() << "at " << at << ", piece of " << piece.size() << " bytes");
                ExpectSameAsParser(text);
            }
}

TEST(ZeXMLByteReaderTest, DeepAndLongDocumentsAgree)
{
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<n i=\"" + std::to_string(i) + "\">";
    std::string shallow = "<r>";
    for (int i = 0; i < 2000; ++i)
        shallow += "<e id=\"" + std::to_string(i) + "\" name=\"entry " + std::to_string(i % 70) + "\">v" +
                   std::to_string(i) + "</e>\n";
    shallow += "</r>";
    // Closing tags deeper than the reader remembers opening tags, one of them wrong.
    std::string nested;
    for (int i = 0; i < 100; ++i)
        nested += "<n" + std::to_string(i % 7) + ">";
    std::string wrong = nested;
    for (int i = 99; i >= 0; --i)
    {
        nested += "</n" + std::to_string(i % 7) + ">";
        wrong += "</n" + std::to_string(i == 80 ? 1 : i % 7) + ">";
    }
    // Elements open before their attributes are read: a tag damaged after its attributes, at
    // the nesting limit and before it, fails or reads as the parser has it.
    std::string damaged[3];
    for (int at : {10, 255, 256})
    {
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += i == at ? "<n i=\"" + std::to_string(i) + "\" j=7 k=\"x\">" : "<n i=\"" + std::to_string(i) + "\">";
        damaged[at == 10 ? 0 : at == 255 ? 1 : 2] = text;
    }
    const std::string shortDamaged = "<r><a x=\"1\" y=\"2\" z></a></r>";
    for (const std::string& text : {deep, shallow, nested, wrong, damaged[0], damaged[1], damaged[2], shortDamaged})
        ExpectSameAsParser(text);
}

TEST(ZeXMLByteReaderTest, WriterBytesMatchTheTextStreamLayouts)
{
    ZeXMLElement root(ZeString("r\xC3\xA9sum\xC3\xA9"));
    root.SetAttribute("plain", ZeVariant(ZeString("a & b < c > d ' e \" f\ng")));
    root.SetAttribute("number", ZeVariant(int32_t(-42)));
    root.SetAttribute("double", ZeVariant(0.1));
    root.SetAttribute("float", ZeVariant(1.5f));
    root.SetAttribute(ZeHashedString(ZeString("needs escape")),
                      ZeVariant(ZeString::FromUTF16(u"\u20AC\U0001F3B5\xD800x")));
    root.SetValue(
        ZeVariant(ZeString("a long value that goes on and on, well beyond sixty characters, & is cut at "
                           "spaces; averyveryveryverylongwordwithoutanyspaceatallthatrunsforeverandever end")));
    ZeXMLElement* kid = root.AddSubItem(ZeString("1kid"));
    kid->SetBuffer("abc", 3, false);
    ZeXMLElement* level = kid;
    for (int i = 0; i < 40; ++i)
        level = level->AddSubItem(ZeString("deep"));
    level->SetValue(ZeVariant(ZeString("bottom")));
    root.AddSubItem(ZeString("_x0041_"))->AddSubItem(ZeString("empty"));
    // Many names of one length, held by their elements and attributes or shared, and integers of
    // every width: the writer's remembered names and its digits must agree with the text stream.
    const std::string longName(150, 'L');
    for (int i = 0; i < 150; ++i)
    {
        const std::string name = "n" + std::to_string(100 + i);
        ZeXMLElement* e = root.AddSubItem(ZeString::FromLatin1(i % 3 == 0 ? (longName + name).c_str() : name.c_str()));
        e->SetAttribute(ZeHashedString(ZeString::FromLatin1(("a" + std::to_string(100 + i % 7)).c_str())),
                        ZeVariant(int64_t(-9223372036854775807 - 1) + i));
        e->SetAttribute("b", ZeVariant(int8_t(-128 + i)));
        e->SetAttribute("c", ZeVariant(int16_t(-32768 + 400 * i)));
        e->SetAttribute("d", ZeVariant(i % 2 == 0));
        e->SetAttribute(ZeHashedString(ZeString::FromLatin1(("x" + std::to_string(i)).c_str())), ZeVariant(i));
    }

    for (const bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "indented");
        ZeMemoryStream saved;
        root.SaveXML(saved, false, compact);
        const std::string a(reinterpret_cast<const char*>(saved.GetData()), static_cast<size_t>(saved.GetSize()));
        EXPECT_EQ(a, SaveThroughTextStream(root, compact));

        // And the text reads back, in place, into the same tree.
        ZeXMLElement back;
        saved.Seek(0, ZeSeekOrigin::Begin);
        back.LoadXML(saved);
        EXPECT_EQ(back.GetSubItemCount(), root.GetSubItemCount());
        EXPECT_EQ(back.GetName().ToUTF8(), root.GetName().ToUTF8());
    }
}

TEST(ZeXMLByteReaderTest, FormsAreFoundFromTheirFirstBytes)
{
    ZeXMLElement tree(ZeString("root"));
    tree.SetAttribute("a", ZeVariant(int32_t(7)));
    tree.AddSubItem(ZeString("kid"))->SetValue(ZeVariant(ZeString("text")));
    const auto saved = [&tree](bool disableZBL, bool compress)
    {
        ZeXMLElement::SetDisableZBL(disableZBL);
        ZeMemoryStream out;
        tree.SaveToStream(out, compress);
        ZeXMLElement::SetDisableZBL(false);
        return std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetSize()));
    };
    for (const bool xml : {false, true})
        for (const bool compress : {false, true})
        {
            SCOPED_TRACE(std::string(xml ? "XML" : "ZBL") + (compress ? " compressed" : ""));
            ZeTestMemoryReader stream(saved(xml, compress));
            ZeXMLElement e;
            e.LoadFromStream(stream);
            EXPECT_EQ(e.Compare(tree), 0);
        }

    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"zero, not the magic", "\0ZBX<a/>"s, "Not an ZBL file."},
        {"short magic", "\0ZB"s, "Not an ZBL file."},
        {"zero alone", "\0"s, "Not an ZBL file."},
        {"zlib header, then no deflate data", "\x78\x01<a/>",
         "Invalid file contents. The data is not an element tree in a known form."},
        {"closing tag alone", "</a>", "Invalid file contents. Invalid closing element name."},
        {"blank and unclosed", " <a>", "Invalid file contents. The text ends inside an element."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestMemoryReader stream(c.bytes);
        ZeXMLElement e;
        ZeExpectFailure([&] { e.LoadFromStream(stream); }, c.message, 256);
    }
}

// The reader keeps the names it decoded, from tag to tag and from load to load, keyed by their
// bytes: names that differ in a single byte, at any place and of any length, stay apart.
TEST(ZeXMLByteReaderTest, NamesDifferingInOneByteStayApart)
{
    std::string text = "<r>";
    for (size_t length = 1; length <= 40; ++length)
        for (size_t at = 0; at < length; ++at)
        {
            std::string name(length, 'n');
            name[at] = 'm';
            text += "<" + name + " " + name + "=\"" + std::to_string(at) + "\" n" + name + "=\"x\"/>";
            text += "<" + std::string(length, 'n') + " " + std::string(length, 'n') + "=\"-\"/>";
        }
    text += "<\xC3\xA9l\xC3\xA8ve \xC3\xA9=\"1\"/><\xC3\xA9l\xC3\xA9ve \xC3\xA8=\"2\"/></r>";
    ExpectSameAsParser(text);
}

// A buffer used again for another text (the same bytes' address, other names) gives that text's
// names, not those of the text read from it before.
TEST(ZeXMLByteReaderTest, NamesAreNotTakenFromTheTextReadBefore)
{
    const std::string first =
        "<a_rather_1_long_element_name an_attribute_1_name_long=\"v\"><k1/></a_rather_1_long_element_name>";
    const std::string second =
        "<a_rather_2_long_element_name an_attribute_2_name_long=\"v\"><k2/></a_rather_2_long_element_name>";
    ASSERT_EQ(first.size(), second.size());
    std::string buffer = first;
    for (const std::string* text : {&first, &second, &first})
    {
        SCOPED_TRACE(*text);
        std::memcpy(buffer.data(), text->data(), text->size());
        ZeMemoryStream memory;
        memory.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
        ZeXMLElement read;
        read.LoadXML(memory);
        ZeXMLElement parsed;
        ASSERT_EQ(ParseInto(parsed, *text).failure, "");
        EXPECT_EQ(Written(read), Written(parsed));
    }
}

// Every thread reads with tables of its own, and a load that failed halfway leaves them usable.
TEST(ZeXMLByteReaderTest, LoadsOnSeveralThreadsAndAfterAFailureKeepTheirNames)
{
    const auto document = [](int thread)
    {
        std::string text = "<t" + std::to_string(thread) + ">";
        for (int i = 0; i < 50; ++i)
            text += "<e" + std::to_string(thread) + " a" + std::to_string(thread) + "=\"" + std::to_string(i) + "\"/>";
        return text + "</t" + std::to_string(thread) + ">";
    };
    const auto load = [](const std::string& text)
    {
        std::string bytes = text;
        ZeMemoryStream memory;
        memory.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        ZeXMLElement e;
        e.LoadXML(memory);
        return Written(e);
    };
    std::string expected[4];
    for (int t = 0; t < 4; ++t)
    {
        ZeXMLElement parsed;
        ASSERT_EQ(ParseInto(parsed, document(t)).failure, "");
        expected[t] = Written(parsed);
    }
    int wrong[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 40; ++round)
                {
                    if (load(document(t)) != expected[t])
                        ++wrong[t];
                    // Fails inside a tag, after names were taken.
                    try
                    {
                        load("<x" + std::to_string(t) + " q=\"1\"><y></x" + std::to_string(t) + ">");
                        ++wrong[t];
                    }
                    catch (const ZeException&)
                    {
                    }
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// Names are measured sixteen bytes at a time: a name of any length ends at each byte that ends
// one (a blank, a control character, a special), with multi-byte characters and odd word
// characters inside it, and where the text itself ends.
TEST(ZeXMLByteReaderTest, NamesEndWhereverTheyStand)
{
    const std::string ends[] = {" ", "\t", "\n", "\x01", ">", "/>", "=\"1\"/>", "\"", "!", "<"};
    for (size_t length = 1; length <= 40; ++length)
    {
        std::string name(length, 'n');
        name[length / 2] = length % 3 == 0 ? '?' : length % 3 == 1 ? '\'' : '.';
        if (length >= 4)
            name.replace(length - 3, 2, "\xC3\xA9");
        for (const std::string& end : ends)
        {
            const std::string text = "<r><" + name + end + " a" + name + "=\"v\"/></r>";
            SCOPED_TRACE(testing::Message() << "name of " << length << " bytes, ended by " << end);
            ExpectSameAsParser(text);
            ExpectSameAsParser("<r " + name + "=\"1\"><" + name + "></" + name + end);
        }
        ExpectSameAsParser("<r><" + name);
        ExpectSameAsParser("<r></" + name);
    }
}

// The reader guesses each name from the one that stood at the same place before (the element
// opened last at the depth, the attribute at the same position of the last element of that name)
// and takes a guess only when all its bytes and the byte after it agree: names that extend,
// shorten or differ from the guess in one byte, guesses left over from another load, and text
// that ends inside a guessed name read as the parser reads them.
TEST(ZeXMLByteReaderTest, GuessedNamesAreTakenOnlyWhenEveryByteAgrees)
{
    const std::string documents[] = {
        "<r><e name=\"1\" value=\"2\"/><e names=\"1\" value=\"2\"/><e nam=\"1\" valuE=\"2\"/><e name=\"1\"/></r>",
        "<r><e a=\"1\" b=\"2\" c=\"3\"/><e b=\"1\" a=\"2\"/><e a=\"1\" b=\"2\" c=\"3\" d=\"4\"/><e a=\"x\" "
        "b=\"y\"/></r>",
        "<r><entry/><entryx/><entr/><Entry/><entry\n/><entry></entry><entry></entryx></r>",
        "<r><p><q/></p><pp><qq/></pp><p><q/></pp></r>",
        "<r><a_name_of_16_byt k=\"1\"/><a_name_of_16_byx k=\"1\"/><a_name_of_16_byte_and_more k=\"2\"/>"
        "<a_name_of_16_byte_and_mora k=\"3\"/></r>",
        "<r><e n1=\"1\" n2=\"2\" n3=\"3\" n4=\"4\" n5=\"5\" n6=\"6\" n7=\"7\" n8=\"8\" n9=\"9\" n10=\"10\"/>"
        "<e n1=\"1\" n2=\"2\" n3=\"3\" n4=\"4\" n5=\"5\" n6=\"6\" n7=\"7\" n8=\"8\" n9=\"9\" n11=\"11\"/></r>",
        "<r><e name=\"1\"/><e name",
        "<r><e name=\"1\"/><e nam",
        "<r><e name=\"1\"/></r",
        "<r><e name=\"1\"/><e name =\"2\" value= \"3\"/><e\tname=\"4\"/><e name=\"5\"value=\"6\"/></r>",
        "<r><e abc=\"1\"/><e ab =\"2\"/><abc/><ab /><abc></ab ></r>",
    };
    // Twice over: the second round starts with the guesses the first left behind.
    for (int round = 0; round < 2; ++round)
        for (const std::string& text : documents)
        {
            SCOPED_TRACE(text);
            ExpectSameAsParser(text);
        }
}

// An attribute that stood after one blank with "=" and its quote right after the name is foretold
// with that layout; the next tag's attribute in its place is taken whole only where the blank, every
// byte of the name, the "=" and the quote agree. Each document first sets up the layout, then
// departs from it: another quote, blanks around the "=", a longer or shorter name, a name as long
// as the layout holds and one byte longer, a tag cut off right after the layout, entities and line
// feeds in the values, more attributes than are foretold, and texts that end within sixteen bytes.
TEST(ZeXMLByteReaderTest, AttributeLayoutsAreTakenOnlyWhereBlankNameEqualsAndQuoteAgree)
{
    const std::string names13 = "abcdefghijklm";
    const std::string names14 = "abcdefghijklmn";
    std::string many = "<e";
    for (int i = 0; i < 12; ++i)
        many += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    many += "/>";
    const std::string documents[] = {
        "<r><e name=\"1\" value=\"2\"/><e name='3' value='4'/><e name=\"5\" value='6'/></r>",
        "<r><e name=\"1\"/><e name =\"2\"/><e name= \"3\"/><e  name=\"4\"/><e\tname=\"5\"/></r>",
        "<r><e name=\"1\"/><e names=\"2\"/><e nam=\"3\"/><e name=\"4\"/><e nameX=\"5\"/></r>",
        "<r><e " + names13 + "=\"1\"/><e " + names13 + "=\"2\"/><e " + names14 + "=\"3\"/><e " + names14 +
            "=\"4\"/><e " + names13 + "='5'/></r>",
        "<r><e name=\"1\"/><e name=\"",
        "<r><e name=\"1\"/><e name=\"2",
        "<r><e name=\"1\"/><e name=\"2\"",
        "<r><e name=\"1\"/><e name=\"a&amp;b &lt;c&gt;\" value=\"x\ny\"/><e name=\"&#65;\"/></r>",
        "<r><e v=\"nan\" w=\"inf\"/><e v=\"-inf\" w=\"1e999\"/><e v=\"NaN\" w=\"-0\"/></r>",
        "<r>" + many + many + "<e a0=\"x\" a1=\"y\"/>" + many + "</r>",
        "<r><e a=\"1\"/><e a=\"2\"/></r>",
        "<r><e a=\"1\"/><e a=\"2\" a=\"3\"/><e a=\"4\"a=\"5\"/><e a=\"6\" ?></r>",
        "<r><e a=\"1\"/><e a=\"2\" b=\"<\"/></r>",
        "<r><e a=\"1\"/><e a=\"2\"/><e a=\"3\" /></r",
        "<r><e a=\"1\"/><e a=\"\xC3\xA9\"/><e a=\"3\"/></r>",
        // Another name, as long, read in the same place without the layout: the layout foretold
        // before it no longer names what the guess's key tells.
        "<r><e name=\"1\"/><e\tkind=\"2\"/><e name=\"3\"/><e kind =\"4\"/><e name=\"5\"/><e kind=\"6\"/></r>",
    };
    ExpectEachSameAsParserTwice(documents);
}

// A value's end is told from the bits of 64 bytes read at an earlier value: values of every length
// up to 70 in a row end at every place within those bytes and past them, each with an entity, a
// line feed or a character beyond ASCII at its start, in its middle or last, a quotation mark
// inside a value in apostrophes, and a marked value right after a plain one.
TEST(ZeXMLByteReaderTest, ValueEndsToldFromEarlierBytesAgreeWithTheParser)
{
    const std::string marks[] = {"", "&amp;", "\n", "\xC3\xA9", "&#65;"};
    std::string documents[3 * std::size(marks)];
    int index = 0;
    for (const std::string& mark : marks)
        for (int place = 0; place < 3; ++place)
        {
            std::string& text = documents[index++];
            text = "<r>";
            for (int length = 0; length <= 70; ++length)
            {
                std::string value(static_cast<size_t>(length), 'v');
                if (place == 0)
                    value = mark + value;
                else if (place == 1)
                    value.insert(value.size() / 2, mark);
                else
                    value += mark;
                text += "<e a=\"" + value + "\" b='x\"y' c=\"" + std::string(static_cast<size_t>(length % 7), 'z') +
                        "\" d=\"" + mark + "\"/>";
            }
            text += "</r>";
        }
    ExpectEachSameAsParserTwice(documents);
}

// The end of character data is found from the 32 bytes after its start, and a short text is taken
// as it lies when those bytes show nothing to decode or join: texts of every length up to 40 end at
// every place within them and past them, in words parted by one space, by two, by a tab or a line
// feed, with an entity, with a character beyond ASCII, and as the text's last bytes before the
// root's closing tag.
TEST(ZeXMLByteReaderTest, TextEndsWithinAndPastThirtyTwoBytesAgreeWithTheParser)
{
    const std::string fillers[] = {"w", "ab cd ", "ab  c", "ab\tc", "a\nbc", "&amp;", "\xC3\xA9"};
    std::string documents[std::size(fillers)];
    for (size_t f = 0; f < std::size(fillers); ++f)
    {
        std::string& text = documents[f];
        text = "<r>";
        for (size_t length = 1; length <= 40; ++length)
        {
            std::string words;
            while (words.size() < length)
                words += fillers[f];
            text += "<t>" + words.substr(0, length) + "</t>\n\t";
        }
        text += "last</r>";
    }
    ExpectEachSameAsParserTwice(documents);
}

// An opening tag of the name opened last at its depth is taken from one compare; a name that only
// starts as the guessed one, a guess of 15 and 16 bytes, a tag cut off after the name, blanks after
// the "<", comments and closing tags where an opening one is guessed, declarations read as names
// and tags within the last bytes of the text are all read as the parser reads them.
TEST(ZeXMLByteReaderTest, OpeningTagsGuessedAtTheirDepthAgreeWithTheParser)
{
    const std::string name15 = "abcdefghijklmno";
    const std::string name16 = "abcdefghijklmnop";
    const std::string documents[] = {
        "<r><e/><e/><ee/><e/><e1/><e/><e-x/><e.y/><e:z/><E/><e></e><e>t</e><e a=\"1\"/><e\n/><e></r>",
        "<r><" + name15 + "/><" + name15 + "/><" + name15 + "p/><" + name16 + "/><" + name16 + "/><" + name16 + "q/><" +
            name15 + " a=\"1\"/></r>",
        "<r><e/><e/><ea=\"1\"/><e/><e/><e/><e/></r>",
        "<r><e/><e/><e",
        "<r><e/><e/><e/",
        "<r><e/><e/>< e/><e/><!-- <e/> --><e/></e></r>",
        "<r><e><e><e/></e><e/></e><e/><e><f/></e></r>",
        "<?xml version=\"1.0\"?><r><e/></r>",
        "<?xml version=\"1.0\" ?><?xml version=\"1.0\"?><r/>",
        "<?xml-stylesheet href=\"a\"?><r><e/></r>",
        "<r><e/><e>&lt;e/&gt;</e><e/><e><![CDATA[<e/>]]></e><e/></r>",
        "<r><e/><e/><e/><e/><e/><e/><e/></r><e/>",
        "<r><e/><e/><e/><e/><e/></r>  <e/>  ",
    };
    ExpectEachSameAsParserTwice(documents);
}

// Two names that share a slot of the reader's name tables push each other out of it, tag after
// tag: a guessed name whose slot was taken by the other name since is looked up again, for an
// opening tag, a closing tag and an attribute alike.
TEST(ZeXMLByteReaderTest, NamesSharingATableSlotTakeTurns)
{
    using Table = ze::detail::XMLNameCache<ze::detail::SharedElementName>;
    const auto slotOf = [](const std::string& name)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
        return Table::SlotOf(ze::detail::KeyOfName(bytes, int64_t(name.size())));
    };
    const std::string first = "item";
    std::string second;
    for (int i = 0; second.empty(); ++i)
        if (const std::string name = "other" + std::to_string(i); slotOf(name) == slotOf(first))
            second = name;
    const std::string a = first;
    const std::string b = second;
    std::string text = "<r>";
    for (int i = 0; i < 3; ++i)
        text += "<" + a + " " + a + "=\"" + std::to_string(i) + "\" " + b + "=\"x\"><" + b + " " + b + "=\"" +
                std::to_string(i) + "\"/></" + a + ">";
    text += "<" + a + "><" + b + "/><" + a + "/></" + a + "><" + b + "/></r>";
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(text);
        ExpectSameAsParser(text);
    }
}

// Character data is sorted (single spaces only, other blanks, entities, characters beyond ASCII)
// sixteen bytes at a time where the text goes on far enough, a byte at a time near its end: each
// mark is found at every offset, runs of blanks across a block's border included.
TEST(ZeXMLByteReaderTest, CharacterDataIsMarkedAtEveryOffset)
{
    const std::string pieces[] = {" ", "  ", " \t", "\t", "\n", " \n ", "\x01", "&amp;", "&#32;", "\xC3\xA9", "x"};
    for (const std::string& piece : pieces)
        for (size_t offset = 0; offset < 72; ++offset)
            for (const std::string& after : {"</r>"s, "<s/>" + std::string(40, ' ') + "</r>"})
            {
                const std::string text = "<r>a" + std::string(offset, 'y') + piece + "b c" + after;
                SCOPED_TRACE(testing::Message() << "offset " << offset << ", piece of " << piece.size() << " bytes, "
                                                << after.size() << " bytes after");
                ExpectSameAsParser(text);
            }
}

TEST(ZeXMLByteReaderTest, LineBrokenTextsAndValuesAgreeWithTheParser)
{
    // Texts and attribute values over several lines, as the indented layout writes long ones, with
    // their line ends and runs of blanks at every offset: joined as the parser joins them.
    const std::string runs[] = {"\n\t\t", " \n", "  ", "\t", "\n", " \x01 "};
    for (const std::string& run : runs)
        for (size_t offset = 0; offset < 40; ++offset)
        {
            std::string text = "first";
            for (int line = 0; line < 4; ++line)
                text += std::string(offset + line, 'w') + run + "x y" + run;
            text += "last";
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", run of " << run.size() << " bytes");
            ExpectSameAsParser("<r>\n\t\t" + text + "\n\t</r>");
            ExpectSameAsParser("<r a=\"" + text + "\" b='" + text + "&amp;\xC3\xA9'/>");
        }
}

// Long character data is joined sixty-four bytes at a time: runs of blanks of every length, at
// every place in a block and across blocks (one that goes on past the last whole block among
// them), with single blanks, line ends, tabs, characters beyond ASCII and entities between, read
// as the parser reads them.
TEST(ZeXMLByteReaderTest, LongTextsJoinTheirBlanksWhereverTheyStand)
{
    const std::string runs[] = {" ",   "  ", "\n", "\n\t\t", "\t", " \n ", std::string(70, ' '), std::string(130, '\t'),
                                "\x01"};
    const std::string words[] = {"word", "x", "\xC3\xA9t\xC3\xA9", "a&amp;b", std::string(61, 'w')};
    uint32_t state = 7;
    auto next = [&](uint32_t n)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    for (int document = 0; document < 200; ++document)
    {
        std::string text = "<r>\n\t<t a=\"1\">";
        // The first run stands at an offset that moves with the document, so that the blocks
        // after it start everywhere.
        text += std::string(1 + document % 67, 'v');
        const int pieces = 1 + static_cast<int>(next(60));
        for (int i = 0; i < pieces; ++i)
        {
            text += runs[next(sizeof runs / sizeof runs[0])];
            text += words[next(sizeof words / sizeof words[0])];
        }
        if (document % 3 == 0)
            text += "\n\t";
        text += "</t>\n</r>";
        SCOPED_TRACE(testing::Message() << "document " << document);
        ExpectSameAsParser(text);
    }
}

namespace
{
/// Room for a text whose last byte ends a page, the page after it never readable: reading past
/// the text's end faults.
class BytesBeforeAGap
{
public:
    BytesBeforeAGap()
        : m_page(RoundUpToPageSize(1))
        , m_base(static_cast<char*>(ZeVirtualMemory::Reserve(2 * m_page)))
    {
        ZeVirtualMemory::Resize(m_base, 0, m_page);
    }
    ~BytesBeforeAGap() { ZeVirtualMemory::Release(m_base); }
    BytesBeforeAGap(const BytesBeforeAGap&) = delete;
    BytesBeforeAGap& operator=(const BytesBeforeAGap&) = delete;

    /// The text's copy, its last byte the page's last.
    char* Place(const std::string& text)
    {
        char* const at = m_base + m_page - static_cast<int64_t>(text.size());
        std::memcpy(at, text.data(), text.size());
        return at;
    }

private:
    int64_t m_page;
    char* m_base;
};

/// The 8-bit text a value holds, read as the zero-ended text its look gives.
std::string NarrowText(const ZeVariant& value)
{
    const ZeTextRef ref = value.GetTextRef();
    if (ref.narrow == nullptr)
        return "<not 8-bit>";
    return std::string(ref.narrow);
}
} // namespace

// Short attribute values and texts are copied in fixed moves where the text goes on far enough
// past them, else by their length: values and texts of every length around the room a value keeps
// inside itself, ending at every distance from the end of a text that memory that cannot be read
// follows, hold their bytes and the zero after them, as the parser reads them.
TEST(ZeXMLByteReaderTest, ShortValuesHoldTheirBytesWhereverTheTextEnds)
{
    BytesBeforeAGap room;
    for (size_t length = 0; length <= 30; ++length)
    {
        std::string value;
        for (size_t i = 0; i < length; ++i)
            value += static_cast<char>(i % 2 == 0 ? 'a' + i : '0' + i % 10);
        for (size_t tail = 0; tail <= 30; ++tail)
        {
            const std::string blanks(tail, ' ');
            using Pick = const ZeVariant& (*)(const ZeXMLElement& root);
            const struct
            {
                const char* form;
                std::string text;
                Pick pick;
            } cases[] = {
                {"first value", "<r><e a=\"" + value + "\" b=\"x\"/></r>" + blanks,
                 [](const ZeXMLElement& r) -> const ZeVariant&
                 { return r.GetFirstSubItem()->GetFirstAttribute()->GetValue(); }},
                {"last value", "<r><e b=\"x\" a=\"" + value + "\"/></r>" + blanks,
                 [](const ZeXMLElement& r) -> const ZeVariant&
                 { return r.GetFirstSubItem()->GetFirstAttribute()->GetNext()->GetValue(); }},
                {"root's value", "<r a=\"" + value + "\">" + blanks + "</r>",
                 [](const ZeXMLElement& r) -> const ZeVariant& { return r.GetFirstAttribute()->GetValue(); }},
                {"text", "<r><e>" + value + "</e></r>" + blanks,
                 [](const ZeXMLElement& r) -> const ZeVariant& { return r.GetFirstSubItem()->GetValue(); }},
            };
            for (const auto& c : cases)
            {
                SCOPED_TRACE(testing::Message() << c.form << " of " << length << " bytes, " << tail << " after");
                ZeXMLElement parsed;
                const Outcome expected = ParseInto(parsed, c.text);
                ZeXMLElement read;
                ZeMemoryStream memory;
                memory.AttachBuffer(room.Place(c.text), static_cast<int64_t>(c.text.size()));
                const Outcome got = LoadInto(read, memory);
                ASSERT_EQ(got.failure, expected.failure);
                EXPECT_EQ(Written(read), Written(parsed));
                const ZeVariant& v = c.pick(read);
                EXPECT_EQ(NarrowText(v), value);
            }
        }
    }
}

// Every text lands in the element that holds it, as the parser puts it: a short first text of an
// element just opened, the root's text, a text after a child, a second piece after a comment or
// after an empty-element child has closed, joined to what the element holds.
TEST(ZeXMLByteReaderTest, TextsLandInTheElementThatHoldsThem)
{
    using Pick = const ZeXMLElement& (*)(const ZeXMLElement& root);
    const Pick root = [](const ZeXMLElement& r) -> const ZeXMLElement& { return r; };
    const Pick first = [](const ZeXMLElement& r) -> const ZeXMLElement& { return *r.GetFirstSubItem(); };
    const Pick second = [](const ZeXMLElement& r) -> const ZeXMLElement& { return *r.GetFirstSubItem()->GetNext(); };
    const Pick inner = [](const ZeXMLElement& r) -> const ZeXMLElement&
    { return *r.GetFirstSubItem()->GetFirstSubItem(); };
    const struct
    {
        const char* text;
        Pick pick;
        const char* value;
    } cases[] = {
        {"<r><e>a</e><f>b</f></r>", first, "a"},
        {"<r><e>a</e><f>b</f></r>", second, "b"},
        {"<r><e>a<!--c-->b</e></r>", first, "a b"},
        {"<r><e>a<s/>b</e></r>", first, "a b"},
        {"<r><e>a<s/>b</e></r>", inner, ""},
        {"<r><e><s/>b</e></r>", first, "b"},
        {"<r><e><s>c</s>b</e></r>", first, "b"},
        {"<r><e><s>c</s>b</e></r>", inner, "c"},
        {"<r>t<e>a</e></r>", root, "t"},
        {"<r>t<e>a</e></r>", first, "a"},
        {"<r><e/>x</r>", root, "x"},
        {"<r><e/>x</r>", first, ""},
        {"<r><e>a</e>x</r>", root, "x"},
        {"<r><e>a</e>x</r>", first, "a"},
    };
    // Blanks after the root put every text far enough from the end to be copied in fixed moves.
    for (const size_t tail : {size_t(0), size_t(32)})
        for (const auto& c : cases)
        {
            std::string bytes = c.text + std::string(tail, ' ');
            SCOPED_TRACE(bytes);
            ExpectSameAsParser(bytes);
            ZeXMLElement read;
            ZeMemoryStream memory;
            memory.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            ASSERT_EQ(LoadInto(read, memory).failure, "");
            EXPECT_EQ(NarrowText(c.pick(read).GetValue()), c.value);
        }
}
