// Tests of reading a parameter list in written order: every answer is the element's own.
#include "plugin/core/ZeParameterListReader.h"

#include "io/ZeXMLElement.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
/// An element with the attributes in this order (names may repeat), each valued by its place.
void Fill(ZeXMLElement& element, const std::vector<const char*>& names)
{
    // The value is the attribute's index, so two attributes of the same name still differ and a
    // lookup shows which one it found.
    for (size_t i = 0; i < names.size(); ++i)
        element.AppendAttribute(
            new ZeXMLAttribute(ZeHashedString(ZeString::FromLatin1(names[i])), ZeVariant(static_cast<int32_t>(i))));
}
} // namespace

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
    std::vector<const char*> manyLookups;
    // The pointers lead into the strings of texts, so that vector must be complete before they are
    // taken and stay unchanged while the cases run.
    for (const std::string& t : texts)
        many.push_back(t.c_str());
    // Steps of three look up #p0, #p3 and so on to #p39: 14 names, with two passed over between
    // neighbours.
    for (int i = 0; i < 40; i += 3)
        manyLookups.push_back(texts[static_cast<size_t>(i)].c_str());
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
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement element(ZeString("List"));
        Fill(element, c.attributes);
        ZeStoreContext context{0, &element};
        // Find is static and receives only the context, so the reader is not named again. It is
        // made before the first lookup and lives past the last.
        ZeParameterListReader reader(element);
        for (const char* lookup : c.lookups)
        {
            SCOPED_TRACE(lookup);
            const ZeHashedString name(ZeString::FromLatin1(lookup));
            // The element's own search is the reference. In the case with "#a" at places 0 and 2,
            // the second lookup of "#a" must give 0 again.
            const ZeXMLAttribute* expected = element.FindAttribute(name);
            const ZeVariant* found = ZeParameterListReader::Find(context, name);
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
    Fill(*other, {"#b", "#a"});
    ZeParameterListReader reader(list);
    ZeStoreContext sub{0, other};
    const ZeVariant* found = ZeParameterListReader::Find(sub, ZeHashedString(ZeString("#a")));
    ASSERT_NE(found, nullptr);
    // "#a" has index 0 in the list and 1 in the sub-element, so 1 shows that the context's element
    // was searched, not the reader's.
    EXPECT_EQ(found->ToInt(), 1);
}
