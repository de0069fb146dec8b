// Tests that every reader of a standard font's word (the XML element's reader, the font lookup, a
// content's "font" attribute and a caption look) takes the same words to the same font.
#include "drawing/ZeContent.h"
#include "graphics/fonts/ZeFont.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLKeywords.h"
#include "style/ZeElementLooks.h"

#include <gtest/gtest.h>

TEST(ZeStdFontWords, EveryReaderTakesAWordToTheSameFont)
{
    struct Case
    {
        const char* text;
        int32_t font;
    } cases[] = {{"normal", 0}, {"Bold", 1}, {"ITALIC", 2}, {"small", 3}, {"large1", 4}, {"Large4", 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ZeString text = ZeString::FromLatin1(c.text);
        const ZeHashedString key("font");
        ZeXMLElement element;
        element.SetAttribute(key, ZeVariant(text));
        EXPECT_EQ(element.GetAttributeStdFont(key, -1), c.font);
        EXPECT_EQ(StringToStdFont(text), c.font);
        EXPECT_EQ(ZeCaptionLook::FontFromName(text), c.font);
        ZeContent content;
        content.Load(element);
        EXPECT_EQ(content.fontIndex, c.font);
    }
    for (int32_t font = 0; font < kZeStdFontCount; ++font)
    {
        const ZeString word = ZeString::FromLatin1(kZeStdFontNames[font]);
        EXPECT_EQ(StringToStdFont(word), font) << kZeStdFontNames[font];
        EXPECT_EQ(ZeCaptionLook::FontFromName(word), font) << kZeStdFontNames[font];
    }
}
