// Tests of attribute look-ups that follow the written order, out of order, after misses and after
// removals, and of escaped attribute names read back.
#include "io/ZeMemoryStream.h"
#include "io/ZeXMLElement.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
ZeHashedString LookupKey(int i)
{
    return ZeHashedString(ZeString::FromUTF8("#P" + std::to_string(i)));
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
