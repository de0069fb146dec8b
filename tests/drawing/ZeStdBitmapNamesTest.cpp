// Tests of the message bitmaps' names: a content's "bitmap" attribute finds each bitmap by its
// name, and each picture's style resource is "bitmap" and the name.
#include "drawing/ZeStdBitmapNames.h"

#include "drawing/ZeContent.h"
#include "io/xml/ZeXMLElement.h"

#include <gtest/gtest.h>
#include <string>

TEST(ZeStdBitmapNames, AContentFindsEachBitmapAndItsResourceByName)
{
    struct Case
    {
        const char* text;
        int32_t bitmap;
        const char* resource;
    } cases[] = {{"yes", 0, "bitmapyes"},
                 {"No", 1, "bitmapno"},
                 {"NOTICE", 2, "bitmapnotice"},
                 {"question", 3, "bitmapquestion"},
                 {"exclamation", 4, "bitmapexclamation"},
                 {"warning", 0, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeXMLElement element;
        element.SetAttribute(ZeHashedString("bitmap"), ZeVariant(ZeString::FromLatin1(c.text)));
        ZeContent content;
        content.Load(element);
        EXPECT_EQ(content.pictureIndex, c.bitmap);
        if (c.resource)
        {
            EXPECT_STREQ(kZeStdBitmapResourceNames[c.bitmap], c.resource);
        }
    }
    for (int32_t bitmap = 0; bitmap < kZeStdBitmapCount; ++bitmap)
        EXPECT_EQ(std::string("bitmap") + kZeStdBitmapNames[bitmap], kZeStdBitmapResourceNames[bitmap]);
}
