// Tests of reading a parameter list in written order: every answer is the element's own.
#include "plugin/core/ZeParameterListReader.h"

#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
/// An element with the attributes in this order (names may repeat), each valued by its place.
void Fill(ZeXMLElement& element, const std::vector<const char*>& names)
{
    // The place as value tells attributes of one name apart: for "#a", "#b", "#a" the first "#a"
    // holds 0 and the second 2.
    for (size_t i = 0; i < names.size(); ++i)
        element.AppendAttribute(
            new ZeXMLAttribute(ZeHashedString(ZeString::FromLatin1(names[i])), ZeVariant(static_cast<int32_t>(i))));
}

/// The 8-bit characters of a text, or empty when one lies above U+00FF.
std::string Bytes(const ZeString& text)
{
    std::string bytes;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        // One character out of range gives up the whole text, so an empty result stands for an
        // empty text as well as for one without an 8-bit form.
        if (text[i] > 0xFF)
            return {};
        // One byte per character, not UTF-8: U+00E4 becomes the single byte 0xE4.
        bytes.push_back(static_cast<char>(text[i]));
    }
    return bytes;
}
} // namespace

// The element's own FindAttribute serves as the reference, so the cases list only names and
// lookups, and no expected values.
TEST(ZeParameterListReaderTest, EveryLookupFindsTheFirstAttributeOfItsName)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> attributes;
        std::vector<const char*> lookups;
    };
    // Forty names, every third looked up: more passed over than the reader keeps track of.
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i)
        texts.push_back("#p" + std::to_string(i));
    std::vector<const char*> many;
    // The pointers are taken only once texts is complete. A push_back that reallocates moves the
    // strings, and the characters of short ones may move along, which would leave earlier pointers
    // dangling.
    std::vector<const char*> manyLookups;
    for (const std::string& t : texts)
        many.push_back(t.c_str());
    // Looks up 0, 3, 6 and so on to 39, which passes over two names between one lookup and the
    // next.
    for (int i = 0; i < 40; i += 3)
        manyLookups.push_back(texts[static_cast<size_t>(i)].c_str());
    // Hundreds in written order (the filter of passed names fills up), then some of them again
    // and one a second time further on.
    std::vector<std::string> longTexts;
    for (int i = 0; i < 700; ++i)
        longTexts.push_back("#P" + std::to_string(i));
    // The leading "#" takes place 0, so "#P0" has place 1 and "#P699" place 700.
    std::vector<const char*> inOrder{"#"};
    std::vector<const char*> inOrderLookups;
    for (const std::string& t : longTexts)
    {
        inOrder.push_back(t.c_str());
        inOrderLookups.push_back(t.c_str());
    }
    // "#P5" stands at place 6 and this one at 701, so the value found shows which of the two was
    // answered.
    inOrder.push_back("#p5");
    inOrder.push_back("Version");
    // After the run in order these jump to the far end, back near the start, forward again and at
    // last to place 0.
    inOrderLookups.insert(inOrderLookups.end(), {"Version", "#P3", "#p5", "#P699", "#"});
    const Case cases[] = {
        {"in order after the mark", {"#", "#a", "#b", "#c", "Version"}, {"#a", "#b", "#c"}},
        {"absent names between", {"#", "#a", "#c"}, {"#a", "#b", "#c", "#d"}},
        {"reverse order", {"#a", "#b", "#c"}, {"#c", "#b", "#a"}},
        {"a repeated name", {"#a", "#b", "#a", "#c"}, {"#a", "#b", "#a", "#c"}},
        {"a name looked up twice", {"#a", "#b"}, {"#a", "#a", "#b", "#b"}},
        {"letter case", {"#gain", "#Mix"}, {"#Gain", "#mix", "#GAIN"}},
        {"a skipped name asked later", {"#x", "#a", "#b", "#x"}, {"#a", "#b", "#x"}},
        {"many skipped", many, manyLookups},
        {"the mark as a name", {"#", "#a"}, {"#a", "#", "#"}},
        {"hundreds in written order", inOrder, inOrderLookups},
        {"a repeat in order after a skip", {"#", "#a", "#b", "#A"}, {"#a", "#b", "#A"}},
        {"a repeat under the cursor", {"#a", "#a", "#b"}, {"#a", "#a", "#b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement element(ZeString("List"));
        Fill(element, c.attributes);
        ZeStoreContext context{0, &element};
        // Find is static and is not handed the reader, which only has to exist while the lookups
        // run. One reader serves all lookups of a case, so each answer is given in the state the
        // earlier ones left.
        ZeParameterListReader reader(element);
        for (const char* lookup : c.lookups)
        {
            SCOPED_TRACE(lookup);
            const ZeHashedString name(ZeString::FromLatin1(lookup));
            const ZeXMLAttribute* expected = element.FindAttribute(name);
            const ZeVariant* found = ZeParameterListReader::Find(context, name);
            // Has to stop the test on a mismatch: past this line a found value implies that
            // expected is not null and may be dereferenced.
            ASSERT_EQ(found != nullptr, expected != nullptr);
            if (found != nullptr)
            {
                EXPECT_EQ(found->ToInt(), expected->GetValue().ToInt());
            }
        }
    }
}

TEST(ZeParameterListReaderTest, OtherElementsAreSearchedAsAlways)
{
    ZeXMLElement list(ZeString("List"));
    Fill(list, {"#a"});
    ZeXMLElement* other = list.FindOrAddSubItem(ZeString("Other"));
    // "#a" has place 0 in the list and place 1 here, so the 1 expected below can only come from
    // this element, not from the one the reader was made for.
    Fill(*other, {"#b", "#a"});
    ZeParameterListReader reader(list);
    ZeStoreContext sub{0, other};
    const ZeVariant* found = ZeParameterListReader::Find(sub, ZeHashedString(ZeString("#a")));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ToInt(), 1);
}

TEST(ZeParameterListReaderTest, ParsedNamesAnswerAsTheElementDoes)
{
    // Parsed attribute names are 8-bit texts; the names looked up carry their 8-bit form where
    // they have one. Every answer must be the element's own, whatever the case, the accents or the
    // characters past the 8-bit range.
    struct Case
    {
        const char* name;
        const char* xml;                  // UTF-8
        std::vector<const char*> lookups; // UTF-8
    };
    // The escapes are UTF-8 bytes: \xc3\xa4 and \xc3\x84 are U+00E4 and U+00C4, one letter in two
    // cases within the 8-bit range, while \xc4\x81 and \xc4\x83 are U+0101 and U+0103, just past
    // it.
    const Case cases[] = {
        {"plain names", "<L a=\"0\" b=\"1\" c=\"2\"/>", {"a", "b", "c", "d"}},
        {"letter case", "<L Gain=\"0\" mix=\"1\"/>", {"gain", "GAIN", "Mix", "mix"}},
        {"a repeated name keeps the first", "<L x=\"0\" X=\"1\" y=\"2\"/>", {"X", "x", "y"}},
        {"Latin-1 letters",
         "<L G\xc3\xa4in=\"0\" \xc3\x85r=\"1\"/>",
         {"G\xc3\xa4in", "G\xc3\x84IN", "\xc3\xa5r", "Gain"}},
        {"past the 8-bit range",
         "<L n\xc4\x81=\"0\" n\xc4\x83=\"1\" na=\"2\"/>",
         {"n\xc4\x81", "n\xc4\x83", "n\xc4\x80", "na", "n\xc4\x85"}},
        {"same length, other bytes", "<L ab1=\"0\" ab2=\"1\"/>", {"ab2", "ab1", "ab3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream text;
        text.Write(c.xml, static_cast<int64_t>(std::string(c.xml).size()));
        // Loading reads from the current position, which the write has left behind the text.
        text.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement element;
        element.LoadFromStream(text);
        ASSERT_NE(element.GetFirstAttribute(), nullptr);
        const ZeHashedString& first = element.GetFirstAttribute()->GetName();
        // Names without an 8-bit form are exempt, such as the first one of the case past the 8-bit
        // range, for which Bytes returns empty.
        if (!Bytes(first.Text()).empty())
        {
            ASSERT_NE(first.Text().LiteralData(), nullptr) << "parsed 8-bit names are kept 8-bit";
        }
        ZeStoreContext context{0, &element};
        ZeParameterListReader reader(element);
        for (const char* lookup : c.lookups)
        {
            SCOPED_TRACE(lookup);
            const ZeString lookupText = ZeString::FromUTF8(lookup);
            const ZeHashedString name(lookupText);
            // Stays empty for a name such as n followed by U+0101; Find then has to answer from
            // the name itself.
            const std::string bytes = Bytes(lookupText);
            const ZeXMLAttribute* expected = element.FindAttribute(name);
            const ZeVariant* found = ZeParameterListReader::Find(context, name, bytes);
            ASSERT_EQ(found != nullptr, expected != nullptr);
            if (found != nullptr)
            {
                // Compares addresses, not values: the result must be the very variant stored in
                // the element, so a copy or an equal value from another attribute would fail.
                EXPECT_EQ(found, &expected->GetValue());
            }
        }
    }
}

TEST(ZeParameterListReaderTest, AttributesThatComeOrGoDuringTheLoadAreAnsweredByTheElement)
{
    ZeXMLElement list(ZeString("List"));
    Fill(list, {"#a", "#b"});
    ZeStoreContext context{0, &list};
    ZeParameterListReader reader(list);
    // Puts the reader to use before the list changes, so that the later lookups meet a reader that
    // has already answered from the old list.
    ASSERT_NE(ZeParameterListReader::Find(context, ZeHashedString(ZeString("#a"))), nullptr);
    Fill(list, {"#c"});
    const ZeVariant* found = ZeParameterListReader::Find(context, ZeHashedString(ZeString("#c")));
    ASSERT_NE(found, nullptr);
    // Fill counts from 0 on every call, so "#c" holds 0 although it is the third attribute.
    EXPECT_EQ(found->ToInt(), 0);
    // Removes one attribute that was there when the reader was made and has been found already,
    // and one that came later.
    list.RemoveAttribute(ZeHashedString(ZeString("#a")));
    list.RemoveAttribute(ZeHashedString(ZeString("#c")));
    EXPECT_EQ(ZeParameterListReader::Find(context, ZeHashedString(ZeString("#a"))), nullptr);
    // "#b" stood between the two removed attributes and must still be found.
    EXPECT_NE(ZeParameterListReader::Find(context, ZeHashedString(ZeString("#b"))), nullptr);
}
