// Tests of the XML text reader: the lenient cases, declarations and encodings, the damaged-input
// table, depth limits and round trips through the writer.
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLReading_Internal.h"
#include "tests/io/ZeIoTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
// Goes through LoadXML, so only the text reader is tried, and from a stream that starts at the
// first byte of the text. Failures leave as exceptions for the caller to check.
void XMLReaderLoad(ZeXMLElement& e, const std::string& text)
{
    ZeTestMemoryReader stream(text);
    e.LoadXML(stream);
}

std::string XMLReaderUtf8(const ZeString& s)
{
    return s.ToUTF8();
}

std::string Value(const ZeXMLElement& e)
{
    return XMLReaderUtf8(e.GetValue().ToString());
}

std::string XMLReaderAttribute(const ZeXMLElement& e, const char* name)
{
    return XMLReaderUtf8(e.GetAttributeString(ZeHashedString(ZeString::FromLatin1(name)), ZeString("<none>")));
}

// Nest(2) gives "<n><n></n></n>": the root counts as a level, so a tree of n levels has n - 1
// elements below its root.
std::string Nest(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<n>";
    for (int i = 0; i < levels; ++i)
        text += "</n>";
    return text;
}
} // namespace

TEST(ZeXMLReaderTest, CharacterDataIsNormalisedAndJoined)
{
    // Runs of blanks, tabs and line ends shrink to one blank and vanish at both ends, so "  x   y
    // \n\t z  " gives "x y z". Pieces parted by a sub-element are joined with a blank: "a<s/>b"
    // gives "a b". A line feed written as a reference is kept between characters, yet trimmed at
    // the outer ends.
    struct Case
    {
        const char* name;
        const char* text;
        const char* value;
    } cases[] = {
        {"split by a sub-element", "<r>a<s/>b</r>", "a b"},
        {"runs of blanks and lines", "<r>  x   y \n\t z  </r>", "x y z"},
        {"written over several lines", "<r>\n\t\tfirst part\n\t\tsecond  part\n</r>", "first part second part"},
        {"outer line feeds trimmed, inner kept", "<r>&#10;x&#10;y&#10;</r>", "x\ny"},
        {"entities decoded", "<r>&lt;a &amp; b&gt; &quot;&apos;</r>", "<a & b> \"'"},
        {"CDATA blanks add nothing", "<r><![CDATA[   ]]>x</r>", "x"},
        {"CDATA is not decoded", "<r>x<![CDATA[ a &amp; b ]]></r>", "x a &amp; b"},
        {"comment with blanks after !", "<r>a<!  -- note --> b</r>", "a b"},
        {"stray special passed over", "<r>a<\"b</r>", "a b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement e;
        XMLReaderLoad(e, c.text);
        EXPECT_EQ(XMLReaderUtf8(e.GetName()), "r");
        EXPECT_EQ(Value(e), c.value);
        // The reader does not guess at types: whatever the characters look like, the value is a
        // text.
        EXPECT_EQ(e.GetValue().GetType(), ZeVariantType::Text);
    }
}

TEST(ZeXMLReaderTest, AttributesKeepTheirText)
{
    ZeXMLElement e;
    // One tag holds the lenient forms together: a value without quotes, blanks around the equals
    // sign, a repeated name, an unknown entity that stays as written, and entities without their
    // semicolon. In "&ltx" the x is lost along with the unfinished entity.
    XMLReaderLoad(e, "<r a=\"  p  q &#10;\" b=\"&#65;&foo;\" c=5 d = \"5\" e=\"0.5\" a=\"second\"\n"
                     "  f=\"line\nbreak\" g=\"&lt\" h=\"&amp;lt;\" i=\"&ltx\"/>");
    // Unlike character data, attribute values keep their blanks, both the doubled ones and those
    // at the ends.
    EXPECT_EQ(XMLReaderAttribute(e, "a"), "  p  q \n");
    EXPECT_EQ(XMLReaderAttribute(e, "b"), "A&foo;");
    EXPECT_EQ(XMLReaderAttribute(e, "c"), "5");
    EXPECT_EQ(XMLReaderAttribute(e, "d"), "5");
    // Also a number in quotes stays a text; it is converted only when asked for as a double.
    EXPECT_EQ(e.GetRequiredAttribute("e").GetType(), ZeVariantType::Text);
    EXPECT_EQ(e.GetRequiredAttribute("e").ToDouble(), 0.5);
    // Line ends inside a quoted value are dropped; repeated names are both kept, the first wins.
    EXPECT_EQ(XMLReaderAttribute(e, "f"), "linebreak");
    // Nine different names and the second "a" make ten.
    EXPECT_EQ(e.GetAttributeCount(), 10);
    EXPECT_EQ(XMLReaderAttribute(e, "g"), "<");
    // Entities are decoded once: "&amp;" becomes "&", and the "lt;" behind it is not read again,
    // or the result would be "<".
    EXPECT_EQ(XMLReaderAttribute(e, "h"), "&lt;");
    EXPECT_EQ(XMLReaderAttribute(e, "i"), "<");
}

TEST(ZeXMLReaderTest, StructureNamesAndWhatIsPassedOver)
{
    ZeXMLElement e;
    // Closing names match without regard to case, so </KID> ends <kid> and </item> ends <Item>.
    // Everything behind the end of the root is left alone, even the unfinished tag there.
    XMLReaderLoad(e, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE settings>\n"
                     "<!-- head -->\n<Item Mode=\"x\"><Kid/><kid>v</KID></item> text after <the root");
    EXPECT_EQ(XMLReaderUtf8(e.GetName()), "Item");
    EXPECT_TRUE(e.HasAttribute("mode"));
    // An assertion rather than an expectation, since the lines below follow the pointers to the
    // sub-items.
    ASSERT_EQ(e.GetSubItemCount(), 2);
    EXPECT_EQ(XMLReaderUtf8(e.GetFirstSubItem()->GetName()), "Kid");
    EXPECT_EQ(Value(*e.GetLastSubItem()), "v");

    // A self-closing root ends the parse at once.
    ZeXMLElement single;
    // The unfinished "<broken" would be refused if it were read, so a load without failure shows
    // that the reader stopped at the end of the root.
    XMLReaderLoad(single, "<root a=\"1\"/> <broken");
    EXPECT_EQ(XMLReaderUtf8(single.GetName()), "root");
    EXPECT_EQ(single.GetSubItemCount(), 0);
}

TEST(ZeXMLReaderTest, EscapedNamesAreDecoded)
{
    ZeXMLElement e;
    // An escape is _x, four hexadecimal digits and _, standing for one character: 0020 is a blank,
    // 0032 is "2" and 003F is "?". The closing name is escaped and in other case, and still has to
    // match the opening one.
    XMLReaderLoad(e, "<my_x0020_item _x0032_nd=\"1\"><_x003F_x/></MY_x0020_ITEM>");
    EXPECT_EQ(XMLReaderUtf8(e.GetName()), "my item");
    EXPECT_TRUE(e.HasAttribute("2nd"));
    EXPECT_EQ(XMLReaderUtf8(e.GetFirstSubItem()->GetName()), "?x");
}

TEST(ZeXMLReaderTest, DeclaredCodePageAppliesFromTheNextLine)
{
    ZeXMLElement e;
    // The line feed behind the declaration matters, since the new code page holds from the next
    // line on. In windows-1252 the byte E9 is U+00E9 and 80 is U+20AC; neither byte would be valid
    // UTF-8 here.
    XMLReaderLoad(e, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r>\xE9\x80</r>");
    EXPECT_EQ(e.GetValue().ToString().ToUTF16(), std::u16string(u"\u00E9\u20AC"));

    ZeXMLElement utf8;
    // Without a declaration the text is read as UTF-8, so the two bytes make one character.
    XMLReaderLoad(utf8, "<r>\xC3\xA9</r>");
    EXPECT_EQ(utf8.GetValue().ToString().ToUTF16(), std::u16string(u"\u00E9"));
}

TEST(ZeXMLReaderTest, DamagedInputIsRefused)
{
    // Message and code are both checked. In this table the code 256 goes with the messages that
    // begin "Invalid file contents." and 0 with the others. Some messages quote the offending
    // character; where the text ends too early, as in "<r", they quote a blank. Stray text is
    // quoted up to 32 characters, so of 40 only 32 appear.
    struct Case
    {
        const char* name;
        std::string text;
        std::string message;
        int32_t code;
    } cases[] = {
        {"empty", "", "Error parsing a XML file.", 0},
        {"blank", "  \n\t \n", "Error parsing a XML file.", 0},
        {"plain text", "hello world", "Text outside of any element. 'hello world'", 0},
        {"long text is cut", std::string(40, 'w'), "Text outside of any element. '" + std::string(32, 'w') + "'", 0},
        {"only a comment", "<!-- nothing -->", "The XML does not contain any elements.", 0},
        {"only a declaration", "<?xml version=\"1.0\"?>", "The XML does not contain any elements.", 0},
        {"truncated inside an element", "<r><s>text", "Invalid file contents. The text ends inside an element.", 256},
        {"root never closed", "<r>", "Invalid file contents. The text ends inside an element.", 256},
        {"unbalanced", "<r><s></r>", "Invalid file contents. Invalid closing element name.", 256},
        {"closing first", "</r>", "Invalid file contents. Invalid closing element name.", 256},
        {"closing tag syntax", "<r></r x>", "Invalid file contents. Invalid closing element syntax. 'r'", 256},
        {"lone <", "<", "Invalid file contents. No element name found. ' '", 256},
        {"tag cut off", "<r", "Invalid file contents. Invalid character found where attribute was expected. ' '", 256},
        {"bad finishing", "<r /x>", "Invalid file contents. Invalid element finishing sequence. 'x'", 256},
        {"special for attribute", "<r a=\"1\" =>",
         "Invalid file contents. Special character found where attribute was expected. '='", 256},
        {"bad declaration end", "<?xml ? x>", "Invalid file contents. Invalid special element sequence. 'x'", 256},
        {"attribute without =", "<r a b=\"1\"/>",
         "Invalid file contents. Invalid character found where attribute was expected. 'b'", 256},
        {"open quote", "<r a=\"1/>", "Invalid file contents. No ending delimiter found.", 256},
        {"open comment", "<r><!-- x </r>", "Invalid file contents. No ending delimiter found.", 256},
        {"open CDATA", "<r><![CDATA[ x </r>", "Invalid file contents. No ending delimiter found.", 256},
        {"open doctype", "<!DOCTYPE x", "Invalid file contents. No ending delimiter found.", 256},
        {"unknown encoding", "<?xml encoding=\"klingon\"?>\n<r/>", "No codec found for encoding klingon.", 0},
        {"too deep", Nest(ZeXMLElement::kMaxDepth + 1), "Invalid file contents. The elements are nested too deeply.",
         256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement e(ZeString("named"));
        ZeExpectFailure([&] { XMLReaderLoad(e, c.text); }, c.message, c.code);
    }

    // The other side of the limit: kMaxDepth levels still load, while one more was refused in the
    // table above. The count leaves out the root, hence the minus one.
    ZeXMLElement deepest;
    XMLReaderLoad(deepest, Nest(ZeXMLElement::kMaxDepth));
    EXPECT_EQ(deepest.CountSubItemsRecursive(ZeString("n")), ZeXMLElement::kMaxDepth - 1);
}

TEST(ZeXMLReaderTest, CompressedTextAndItsFallbacks)
{
    ZeXMLElement tree(ZeString("r"));
    tree.AddSubItem(ZeString("s"))->SetValue(ZeString("compressed text"));
    ZeMemoryStream packed;
    tree.SaveXML(packed, true, false);
    // The length is passed along because compressed bytes may hold zeros, at which a string built
    // from the pointer alone would end.
    const std::string bytes(reinterpret_cast<const char*>(packed.GetData()), static_cast<size_t>(packed.GetSize()));
    ZeMemoryStream plain;
    tree.SaveXML(plain, false, false);
    const std::string text(reinterpret_cast<const char*>(plain.GetData()), static_cast<size_t>(plain.GetSize()));

    // Read from a position after other data, compressed and plain.
    for (const std::string& stored : {bytes, text})
    {
        // Four foreign bytes stand before the data and the stream is set behind them. When plain
        // text turns out not to be compressed, the loader has to go back to position 4 and not to
        // 0, where "junk" would be refused as text outside of any element.
        ZeTestMemoryReader stream("junk" + stored);
        stream.Seek(4, ZeSeekOrigin::Begin);
        ZeXMLElement loaded;
        loaded.LoadXMLCompressed(stream);
        EXPECT_EQ(loaded.Compare(tree), 0);
    }

    // Truncated compressed data is refused by both attempts.
    ZeTestMemoryReader cut(bytes.substr(0, bytes.size() / 2));
    ZeXMLElement e;
    EXPECT_THROW(e.LoadXMLCompressed(cut), ZeException);
}

// Compressed text is inflated whole before it is read; text that the quick reader leaves to the
// full parser (a document type with an internal subset, CDATA, another encoding) is read from the
// inflated bytes, and a damaged stream still fails.
TEST(ZeXMLReaderTest, CompressedTextThatNeedsTheFullParser)
{
    // The entity value holds "]>" in quotes, which must not end the document type. In iso-8859-1
    // the byte E9 is U+00E9 and "&#101;" is "e", so element t holds those two characters.
    const std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                             "<!DOCTYPE r [ <!ENTITY x \"]>\"> ]>\n"
                             "<r a='1'><s><![CDATA[<raw>]]></s><t>\xE9&#101;</t></r>\n";
    ZeMemoryStream packed;
    {
        ZeZLIBStream zlib;
        zlib.Open(&packed, true, 100);
        zlib.Write(text.data(), static_cast<int64_t>(text.size()));
        // Finish and Close come before the packed stream is rewound and read, so that the end of
        // the compressed data has been written to it.
        zlib.Finish();
        zlib.Close();
    }
    packed.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement loaded;
    loaded.LoadXMLCompressed(packed);
    EXPECT_TRUE(loaded.GetName() == ZeString("r"));
    EXPECT_EQ(loaded.GetAttributeString("a", ZeString()), ZeString("1"));
    // The characters "<raw>" come from CDATA, so they are the text of s and not a sub-element.
    EXPECT_EQ(loaded.GetRequiredSubItem(ZeString("s"))->GetValue().ToString(), ZeString("<raw>"));
    EXPECT_EQ(loaded.GetRequiredSubItem(ZeString("t"))->GetValue().ToString(), ZeString::FromUTF16(u"\u00E9e"));
}

namespace
{
// Every value of the tree turned into its text, as the XML text forms give it back.
void ToTexts(ZeXMLElement& e)
{
    // An empty value is left as it is, so that it stays empty instead of becoming a text of no
    // characters.
    if (!e.GetValue().IsEmpty())
        e.SetValue(e.GetValue().ToString());
    for (ZeXMLAttribute* a = e.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        a->GetValue() = ZeVariant(a->GetValue().ToString());
    // Works down the tree by recursion, one call per level; the deepest tree it gets here has a
    // little over forty.
    for (ZeXMLElement* s = e.GetFirstSubItem(); s != nullptr; s = s->GetNext())
        ToTexts(*s);
}
} // namespace

TEST(ZeXMLReaderTest, RoundTripsThroughEveryTextForm)
{
    ZeXMLElement tree(ZeString("Preset"));
    // Needs more than 32 bits, so a detour through a 32-bit number would change it.
    tree.SetAttribute("i64", int64_t(-5000000000));
    tree.SetAttribute("i16", int16_t(-300));
    tree.SetAttribute("on", true);
    tree.SetAttribute("gain", 0.25f);
    tree.SetAttribute("ratio", 1.0 / 3.0);
    // The reader drops raw line ends inside quoted values, so the line feed survives only if the
    // writer stores it as a reference. The "&amp;" is literal text here and has to come back as
    // five characters, not as "&". The blanks at both ends count too.
    tree.SetAttribute("label", ZeString::FromUTF16(u"  <\"Tab\"\tand &amp; line\nend> \u00E9\u20AC "));
    // A blank cannot stand in an XML name, nor can the slash and the leading digit of "1 odd/name"
    // below. These names come back only if they are escaped when written and decoded when read.
    tree.SetAttribute("my key", 1);
    ZeXMLElement* kid = tree.AddSubItem(ZeString("Kid"));
    kid->SetValue(ZeString::FromUTF16(u"a value of many words that is long enough to be cut over more than one "
                                      u"line in the indented layout & <more>"));
    uint8_t bytes[100];
    // The product wraps at 256: i = 37 gives 259, stored as 3. The bytes thus include zero,
    // control codes and values above 127, which a text form cannot hold as they are.
    for (int i = 0; i < 100; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    tree.AddSubItem(ZeString("Data"))->SetBuffer(bytes, 100, true);
    ZeXMLElement* deep = kid->AddSubItem(ZeString("1 odd/name"));
    // Forty nested levels make the indented form indent far, and the value at the bottom must come
    // back without any of those blanks.
    for (int i = 0; i < 40; ++i)
        deep = deep->AddSubItem(ZeString("level"));
    deep->SetValue(3.5);

    // Loading gives texts only, so the loaded tree is compared with a copy whose values have been
    // turned into texts. The tree itself keeps its types, because it is the one being saved.
    ZeXMLElement expected;
    expected.Assign(tree);
    ToTexts(expected);

    struct Form
    {
        const char* name;
        bool compress;
        bool compact;
    } forms[] = {{"indented", false, false}, {"compact", false, true}, {"compressed", true, false}};
    for (const Form& f : forms)
    {
        SCOPED_TRACE(f.name);
        ZeMemoryStream stored;
        tree.SaveXML(stored, f.compress, f.compact);
        stored.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement loaded;
        // One call loads all three forms, including the two that are not compressed.
        loaded.LoadXMLCompressed(stored);
        EXPECT_EQ(loaded.Compare(expected), 0);
        EXPECT_EQ(XMLReaderUtf8(loaded.GetRequiredAttribute("label").ToString()),
                  XMLReaderUtf8(tree.GetRequiredAttribute("label").ToString()));
        ASSERT_TRUE(loaded.HasSubItemRecursive(ZeString("1 odd/name")));

        // A compressed buffer comes back through its text form with the compressed flag.
        uint8_t out[100] = {};
        // The element was saved as "Data": sub-items are found without regard to case. The result
        // is the number of bytes read back.
        EXPECT_EQ(loaded.GetRequiredSubItem(ZeString("data"))->GetBuffer(out, 100, true, 0), 100);
        EXPECT_EQ(std::memcmp(out, bytes, 100), 0);
    }
}

TEST(ZeXMLReaderTest, NumericReferencesAreDecodedWhole)
{
    // References that name no character stay as written: zero, the surrogate D800, FFFE and
    // numbers above 10FFFF. 99999999999 does not fit in 32 bits and must be refused, not wrapped
    // into some other character. A numeric reference without its semicolon stays as well, unlike
    // "&lt" without one.
    struct Case
    {
        const char* name;
        const char* text;
        const char16_t* value;
    } cases[] = {
        {"decimal", "<r a=\"&#101;x\">&#101;</r>", u"e"},
        {"hexadecimal either case", "<r a=\"&#x65;x\">&#X41;&#x3b1;</r>", u"A\u03B1"},
        {"line feed inside", "<r a=\"&#10;x\">a&#10;b&#xA;c</r>", u"a\nb\nc"},
        {"above the basic plane", "<r a=\"x\">&#x1F600;&#128512;</r>", u"\U0001F600\U0001F600"},
        {"leading zeros", "<r a=\"x\">&#00065;&#x0041;</r>", u"AA"},
        {"not a character stays", "<r a=\"x\">&#0;&#xD800;&#xFFFE;&#x110000;&#99999999999;</r>",
         u"&#0;&#xD800;&#xFFFE;&#x110000;&#99999999999;"},
        {"incomplete stays", "<r a=\"x\">&#; &#x; &#65 &#x41</r>", u"&#; &#x; &#65 &#x41"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement e;
        XMLReaderLoad(e, c.text);
        // Compared as UTF-16 units: 1F600 in hexadecimal is 128512 in decimal, and each of the two
        // references gives a surrogate pair, four units in all.
        EXPECT_EQ(e.GetValue().ToString().ToUTF16(), std::u16string(c.value));
    }
    // In attribute values too, where blanks are kept as written.
    ZeXMLElement a;
    // The referenced blank between the two letters is kept, and so is a line feed at the very
    // start, which character data would lose.
    XMLReaderLoad(a, "<r a=\"&#101;&#x20;&#x65;\" b=\"&#10;1\"/>");
    EXPECT_EQ(XMLReaderAttribute(a, "a"), "e e");
    EXPECT_EQ(XMLReaderAttribute(a, "b"), "\n1");
}

TEST(ZeXMLReaderTest, DocumentTypeWithInternalSubsetIsPassedOver)
{
    ZeXMLElement e;
    // The subset is full of false endings: ">" and "]" inside double quotes, inside a comment and,
    // as "]>", inside apostrophes. The comment also has a single quotation mark, which must not
    // open a quoted text, or the real end would be swallowed.
    XMLReaderLoad(e, "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n  <!ELEMENT r (k)*>\n"
                     "  <!ATTLIST r v CDATA \"a > b ] c\">\n  <!-- a note with > and ] and \"quotes -->\n"
                     "  <!ENTITY e 'x]>y'>\n]\n>\n<r v=\"1\"><k/></r>");
    EXPECT_EQ(XMLReaderUtf8(e.GetName()), "r");
    EXPECT_EQ(XMLReaderAttribute(e, "v"), "1");
    EXPECT_EQ(e.GetSubItemCount(), 1);
    // Nothing of the document type may end up in the value of the root.
    EXPECT_TRUE(e.GetValue().IsEmpty());

    ZeXMLElement open;
    // The "]" is missing, so the search for the end runs on over "<r/>" to the end of the text.
    ZeExpectFailure([&] { XMLReaderLoad(open, "<!DOCTYPE r [ <!ELEMENT r ANY> <r/>"); },
                    "Invalid file contents. No ending delimiter found.", 256);
}

TEST(ZeXMLReaderTest, AttributeValuesInApostrophes)
{
    ZeXMLElement e;
    // A value ends at the same mark that opened it, so the other mark may stand inside unescaped,
    // as in b and d. The empty value in e must be found as "", not as missing.
    XMLReaderLoad(e, "<r a='one two' b = 'say \"hi\"' c='it&apos;s' d=\"it's\" e=''><k f='x'/></r>");
    EXPECT_EQ(XMLReaderAttribute(e, "a"), "one two");
    EXPECT_EQ(XMLReaderAttribute(e, "b"), "say \"hi\"");
    EXPECT_EQ(XMLReaderAttribute(e, "c"), "it's");
    EXPECT_EQ(XMLReaderAttribute(e, "d"), "it's");
    EXPECT_EQ(XMLReaderAttribute(e, "e"), "");
    EXPECT_EQ(e.GetAttributeCount(), 5);
    EXPECT_EQ(XMLReaderAttribute(*e.GetFirstSubItem(), "f"), "x");

    ZeXMLElement open;
    // With no second apostrophe the "/>" belongs to the value, and the text ends inside it.
    ZeExpectFailure([&] { XMLReaderLoad(open, "<r a='1/>"); }, "Invalid file contents. No ending delimiter found.",
                    256);
}

TEST(ZeXMLReaderTest, SharedMimeDatabaseLoads)
{
    const char* const path = "/usr/share/mime/packages/freedesktop.org.xml";
    struct stat info = {};
    // The file belongs to the system and may be absent. The skip leaves the test here, so nothing
    // below runs without it.
    if (stat(path, &info) != 0)
        GTEST_SKIP() << "no shared MIME database on this system";
    ZeXMLElement e;
    e.LoadFromFile(ZeString::FromUTF8(path));
    EXPECT_EQ(XMLReaderUtf8(e.GetName()), "mime-info");
    // A loose lower bound, since the number of types differs from one system to the next.
    EXPECT_GT(e.CountSubItems(ZeString("mime-type")), 100);
    ZeXMLElement* first = e.GetFirstSubItem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(XMLReaderUtf8(first->GetName()), "mime-type");
    EXPECT_FALSE(first->GetAttributeString("type", ZeString()).IsEmpty());
}

// Loaded attributes share one kept text per name, in every stored form, and behave as names
// that own their text: lookups ignore case, a rename touches one attribute only, and names the
// kept texts cannot hold (beyond U+00FF, too long) are held by their attribute.
TEST(ZeXMLReaderTest, LoadedAttributeNamesAreShared)
{
    // The process-wide table stops taking names once it is full (a process that ran many other
    // tests first): names are then owned by their attributes, which is what the table promises.
    for (const ZeString& name : {ZeString("Gain"), ZeString::FromUTF16(u"caf\u00E9")})
        if (ze::detail::ShareAttributeName(ZeHashedString(name)).shared == nullptr)
            GTEST_SKIP() << "the attribute name table is full in this process";
    // Too long for the table of shared names, so the attribute has to hold this text itself.
    const ZeString longName = ZeString::FromLatin1(std::string(200, 'n').c_str());
    for (const bool zbl : {false, true})
    {
        SCOPED_TRACE(zbl ? "ZBL" : "XML text");
        // ZBL keeps attribute names as 8-bit texts: there the third name is another long one.
        ZeXMLElement tree(ZeString("r"));
        // The third name must be one that the table cannot hold but the stored form can. U+20AC
        // lies beyond U+00FF and suits XML text; for ZBL it is 150 characters long instead.
        const ZeString third =
            zbl ? ZeString::FromLatin1(std::string(150, 'm').c_str()) : ZeString::FromUTF16(u"\u20AC");
        // Each element gets its attributes in the same order: two names that can be shared, then
        // two that cannot. The pointer walk below depends on this order.
        for (int i = 0; i < 3; ++i)
        {
            ZeXMLElement* e = tree.AddSubItem(ZeString("e"));
            e->SetAttribute("Gain", i);
            e->SetAttribute(ZeHashedString(ZeString::FromUTF16(u"caf\u00E9")), i);
            e->SetAttribute(ZeHashedString(third), i);
            e->SetAttribute(ZeHashedString(longName), i);
        }
        ZeXMLElement::SetDisableZBL(!zbl);
        ZeMemoryStream stored;
        tree.SaveToStream(stored, false);
        ZeXMLElement::SetDisableZBL(false);
        stored.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement loaded;
        loaded.LoadFromStream(stored);
        // Asserted because the walk below follows sibling and attribute pointers without checking
        // them for null.
        ASSERT_EQ(loaded.Compare(tree), 0);

        ZeXMLElement* first = loaded.GetFirstSubItem();
        ZeXMLElement* second = first->GetNext();
        const ZeXMLAttribute* a = first->GetFirstAttribute();
        const ZeXMLAttribute* b = second->GetFirstAttribute();
        // Stops after the two shared names, which leaves a on the third attribute and its
        // successor on the fourth for the checks behind the loop.
        for (int k = 0; k < 2; ++k, a = a->GetNext(), b = b->GetNext())
        {
            EXPECT_EQ(a->GetName().Text().Mode(), ZeStringMode::Literal);
            // Compares where the characters are kept, not what they say: both elements must point
            // to the same stored text.
            EXPECT_EQ(a->GetName().Text().Ref().narrow, b->GetName().Text().Ref().narrow);
        }
        EXPECT_EQ(a->GetName().Text(), ZeStringT<24>(third));
        EXPECT_NE(a->GetName().Text().Mode(), ZeStringMode::Literal);
        EXPECT_NE(a->GetNext()->GetName().Text().Mode(), ZeStringMode::Literal);

        EXPECT_TRUE(second->HasAttribute("GAIN"));
        EXPECT_EQ(second->GetAttribute().ToInt(), 1);
        // The name is shared with the other elements, so the rename has to give this attribute
        // another text and leave the shared one untouched; the first element must still read
        // "Gain".
        second->GetFirstAttribute()->SetName(ZeString("level"));
        EXPECT_EQ(XMLReaderUtf8(ZeString(first->GetFirstAttribute()->GetName().Text())), "Gain");
        EXPECT_TRUE(second->HasAttribute("Level"));
        EXPECT_FALSE(second->HasAttribute("Gain"));
    }
}

// Processing instructions other than the XML declaration, as other programs write them, are passed
// over wherever they stand, whatever they hold; an encoding named in one does not change the text's.
TEST(ZeXMLReaderTest, ProcessingInstructionsArePassedOverAnywhere)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    // Every text must give the same tree: r with v="1" and one empty k. Only "?>" ends an
    // instruction, so the ">" in "<?x a > b ?>" and the bare "&" in another pass unread.
    const Case cases[] = {
        {"before the root", "<?xml version=\"1.0\"?>\n<?pi data?>\n<r v=\"1\"><k/></r>"},
        {"a style sheet", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>\n<r v=\"1\"><k/></r>"},
        {"without a declaration, with no data", "<?pi?><r v=\"1\"><k/></r>"},
        {"inside elements and after the root",
         "<r v=\"1\"><?render mode=fast & loud?><k><?x a > b ?></k><?y?></r>\n<?z trailing?>"},
        {"an encoding in an instruction", "<?meta encoding=\"cp1252\"?>\n<r v=\"1\"><k/></r>"},
        {"on several lines", "<?pi first line\nsecond line?>\n<r v=\"1\"><k/></r>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement e;
        XMLReaderLoad(e, c.text);
        EXPECT_EQ(XMLReaderUtf8(e.GetName()), "r");
        EXPECT_EQ(XMLReaderAttribute(e, "v"), "1");
        ASSERT_EQ(e.GetSubItemCount(), 1);
        EXPECT_EQ(XMLReaderUtf8(e.GetFirstSubItem()->GetName()), "k");
        EXPECT_EQ(e.GetFirstSubItem()->GetSubItemCount(), 0);
        // Had an instruction been cut short, its rest would show up here as character data.
        EXPECT_TRUE(e.GetValue().IsEmpty());
    }
    // The declaration still sets the code page of the lines after it.
    ZeXMLElement latin;
    // An instruction stands between the declaration and the root, and the declared code page must
    // outlast it: the byte E9 is read as U+00E9, which is C3 A9 in UTF-8.
    XMLReaderLoad(latin, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<?pi x?>\n<r v=\"\xE9\"/>");
    EXPECT_EQ(XMLReaderAttribute(latin, "v"), "\xC3\xA9");
    // An instruction left open is damaged input.
    ZeXMLElement open;
    // With no "?>" anywhere the root is taken as part of the instruction, and the text ends before
    // it is closed.
    ZeExpectFailure([&] { XMLReaderLoad(open, "<?pi data <r/>"); }, "Invalid file contents. No ending delimiter found.",
                    256);
}
