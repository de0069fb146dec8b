// Tests of attribute look-ups that follow the written order, out of order, after misses and after
// removals, and of escaped attribute names read back.
#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
ZeHashedString LookupKey(int i)
{
    return ZeHashedString(ZeString::FromUTF8("#P" + std::to_string(i)));
}

/// The first attribute of that name by a walk along the list: what every look-up must find.
const ZeXMLAttribute* FirstByWalk(const ZeXMLElement& e, const ZeHashedString& key)
{
    for (const ZeXMLAttribute& a : e.GetAttributeList())
        if (key.Matches(a.GetName().Hash(), a.GetName().Text()))
            return &a;
    return nullptr;
}

/// Every look-up of the names "#P0" to "#P139" and "#P1000" (in their case and another, and
/// without the "#") finds what the walk finds, in order and backwards.
void ExpectLookUpsAgree(ZeXMLElement& e)
{
    std::vector<ZeHashedString> keys;
    for (const std::string prefix : {"#P", "#p", "P"})
    {
        for (int i = 0; i < 140; ++i)
            keys.emplace_back(ZeString::FromUTF8(prefix + std::to_string(i)));
        keys.emplace_back(ZeString::FromUTF8(prefix + "1000"));
    }
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < keys.size(); ++k)
        {
            const ZeHashedString& key = keys[pass == 0 ? k : keys.size() - 1 - k];
            const ZeXMLAttribute* expected = FirstByWalk(e, key);
            ASSERT_EQ(e.FindAttribute(key), expected) << key.Text().ToUTF8();
            ASSERT_EQ(e.HasAttribute(key), expected != nullptr) << key.Text().ToUTF8();
            if (expected != nullptr)
            {
                ASSERT_EQ(&e.GetAttribute(), &expected->GetValue()) << key.Text().ToUTF8();
            }
        }
}

ZeXMLAttribute* Find(ZeXMLElement& e, int i)
{
    return e.FindAttribute(LookupKey(i));
}
} // namespace

TEST(ZeXMLAttributeLookupTest, EveryOrderOfLookUpsFindsTheRightAttribute)
{
    ZeXMLElement element(ZeString("state"));
    for (int i = 0; i < 40; ++i)
        element.SetAttribute(LookupKey(i), ZeVariant(i));
    // In order, backwards, with a miss between hits, and after the next one was removed.
    for (int i = 0; i < 40; ++i)
    {
        ASSERT_TRUE(element.HasAttribute(LookupKey(i)));
        EXPECT_EQ(element.GetAttribute().ToInt(), i);
    }
    for (int i = 39; i >= 0; --i)
    {
        ASSERT_TRUE(element.HasAttribute(LookupKey(i)));
        EXPECT_EQ(element.GetAttribute().ToInt(), i);
    }
    ASSERT_TRUE(element.HasAttribute(LookupKey(5)));
    EXPECT_FALSE(element.HasAttribute(LookupKey(99)));
    EXPECT_THROW(element.GetAttribute(), ZeException) << "a miss leaves nothing to read";
    ASSERT_TRUE(element.HasAttribute(LookupKey(6)));
    EXPECT_EQ(element.GetAttribute().ToInt(), 6);
    element.RemoveAttribute(LookupKey(7));
    EXPECT_FALSE(element.HasAttribute(LookupKey(7)));
    ASSERT_TRUE(element.HasAttribute(LookupKey(8)));
    EXPECT_EQ(element.GetAttribute().ToInt(), 8);
    // Names compare without case, through the hint as through the walk.
    ASSERT_TRUE(element.HasAttribute(ZeHashedString(ZeString("#p9"))));
    EXPECT_EQ(element.GetAttribute().ToInt(), 9);
}

TEST(ZeXMLAttributeLookupTest, EscapedNamesAndNumbersReadBack)
{
    ZeXMLElement element(ZeString("state"));
    element.SetAttribute(ZeHashedString(ZeString("#Gain")), ZeVariant(0.125));
    element.SetAttribute(ZeHashedString(ZeString("a_b#c")), ZeVariant(ZeString("1,5")));
    element.SetAttribute(ZeHashedString(ZeString("#")), ZeVariant(true));
    ZeMemoryStream text;
    element.SaveXML(text, false, false);
    text.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement loaded;
    loaded.LoadFromStream(text);
    ASSERT_TRUE(loaded.HasAttribute(ZeHashedString(ZeString("#Gain"))));
    EXPECT_EQ(loaded.GetAttribute().ToDouble(), 0.125);
    ASSERT_TRUE(loaded.HasAttribute(ZeHashedString(ZeString("a_b#c"))));
    EXPECT_EQ(loaded.GetAttribute().ToDouble(), 1.5) << "',' reads as the decimal point";
    EXPECT_TRUE(loaded.HasAttribute(ZeHashedString(ZeString("#"))));
}

// An element of many attributes answers look-ups through an index of their names: after each
// kind of change (adding, repeating a name, taking out, renaming, clearing) every look-up finds
// the first attribute of the name in list order, as a walk does.
TEST(ZeXMLAttributeLookupTest, WideElementsFindWhatAWalkFindsAfterEveryChange)
{
    const struct
    {
        const char* change;
        std::function<void(ZeXMLElement&)> apply;
    } steps[] = {
        {"none", [](ZeXMLElement&) {}},
        {"set after the last",
         [](ZeXMLElement& e)
         {
             for (int i = 100; i < 130; ++i)
                 e.SetAttribute(LookupKey(i), ZeVariant(i));
         }},
        {"a name repeated at the end",
         [](ZeXMLElement& e) { e.AppendAttribute(new ZeXMLAttribute(LookupKey(5), ZeVariant(-5))); }},
        {"the first taken out", [](ZeXMLElement& e) { delete e.TakeFirstAttribute(); }},
        {"one removed", [](ZeXMLElement& e) { e.RemoveAttribute(LookupKey(50)); }},
        {"renamed to a new name", [](ZeXMLElement& e) { Find(e, 60)->SetName(ZeString("#P1000")); }},
        {"renamed to the name of a later one", [](ZeXMLElement& e) { Find(e, 10)->SetName(ZeString("#P90")); }},
        {"renamed to the name of an earlier one", [](ZeXMLElement& e) { Find(e, 70)->SetName(ZeString("#P3")); }},
        {"names lowered", [](ZeXMLElement& e) { e.MakeNamesLower(); }},
        {"prefix stripped", [](ZeXMLElement& e) { e.StripNamePrefix(ZeString("#")); }},
        {"cleared", [](ZeXMLElement& e) { e.Clear(); }},
        {"set again",
         [](ZeXMLElement& e)
         {
             for (int i = 0; i < 40; ++i)
                 e.SetAttribute(LookupKey(i), ZeVariant(i));
         }},
    };
    ZeXMLElement element(ZeString("state"));
    for (int i = 0; i < 100; ++i)
        element.SetAttribute(LookupKey(i), ZeVariant(i));
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.apply(element);
        ExpectLookUpsAgree(element);
    }
    EXPECT_EQ(element.GetAttributeCount(), 40);
}

// A wide element read from text (names the reader keeps from load to load) and copied: each
// copy finds its own attributes, and setting a value through one changes only that one.
TEST(ZeXMLAttributeLookupTest, WideElementsReadAndCopiedKeepTheirOwnAttributes)
{
    ZeXMLElement written(ZeString("state"));
    for (int i = 0; i < 600; ++i)
        written.SetAttribute(LookupKey(i), ZeVariant(i));
    ZeMemoryStream text;
    written.SaveXML(text, false, false);
    for (int load = 0; load < 3; ++load)
    {
        text.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement loaded;
        loaded.LoadFromStream(text);
        ASSERT_EQ(loaded.Compare(written), 0);
        ZeXMLElement copy;
        copy.Assign(loaded);
        copy.SetAttribute(LookupKey(7), ZeVariant(-7));
        for (int i = 599; i >= 0; --i)
        {
            ASSERT_TRUE(loaded.HasAttribute(LookupKey(i)));
            ASSERT_EQ(loaded.GetAttribute().ToInt(), i);
            ASSERT_TRUE(copy.HasAttribute(LookupKey(i)));
            ASSERT_EQ(copy.GetAttribute().ToInt(), i == 7 ? -7 : i);
        }
        EXPECT_FALSE(loaded.HasAttribute(LookupKey(600)));
    }
}

// Names of 8-bit and of wider characters, asked for by keys held as 8-bit text and as UTF-16
// units, in their own case and another: a wide element finds each one as a walk does.
TEST(ZeXMLAttributeLookupTest, WideElementsMatchNamesWhateverWidthTheirTextsAreHeldIn)
{
    const std::u16string stems[] = {u"gain", u"d\u00E9lai", u"\u03A9mega", u"G\u00C9N"};
    ZeXMLElement element(ZeString("state"));
    for (int i = 0; i < 40; ++i)
        for (const std::u16string& stem : stems)
        {
            const std::u16string name =
                stem + std::u16string(1, char16_t(u'0' + i % 10)) + std::u16string(1, char16_t(u'a' + i / 10));
            element.SetAttribute(ZeHashedString(ZeString::FromUTF16(name)), ZeVariant(i));
        }
    for (int i = 0; i < 40; ++i)
        for (const std::u16string& stem : stems)
        {
            std::u16string name =
                stem + std::u16string(1, char16_t(u'0' + i % 10)) + std::u16string(1, char16_t(u'a' + i / 10));
            std::u16string upper = name;
            for (char16_t& c : upper)
                if (c >= u'a' && c <= u'z')
                    c = char16_t(c - 32);
            std::vector<ZeHashedString> keys = {ZeHashedString(ZeString::FromUTF16(name)),
                                                ZeHashedString(ZeString::FromUTF16(upper))};
            // The same names as 8-bit texts where every character fits a byte.
            bool narrow = true;
            std::string bytes;
            for (char16_t c : name)
            {
                narrow = narrow && c <= 0xFF;
                bytes += static_cast<char>(c);
            }
            if (narrow)
                keys.emplace_back(ZeString::FromLatin1(bytes.c_str()));
            for (const ZeHashedString& key : keys)
            {
                const ZeXMLAttribute* expected = FirstByWalk(element, key);
                ASSERT_NE(expected, nullptr) << key.Text().ToUTF8();
                ASSERT_EQ(element.FindAttribute(key), expected) << key.Text().ToUTF8();
                ASSERT_TRUE(element.HasAttribute(key));
                ASSERT_EQ(element.GetAttribute().ToInt(), i);
            }
        }
}
