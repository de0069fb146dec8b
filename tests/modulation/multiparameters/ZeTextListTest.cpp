// Tests of ZeTextList: an item's text, and the list's own text past its end.
#include "modulation/multiparameters/ZeTextList.h"

#include <gtest/gtest.h>

// The index alone decides between item and fallback: index 1 is inside the list, so its empty text
// is returned and not "Off". With three items, 3 is the first index past the end, and -1 must not
// reach an element either.
TEST(ZeTextListTest, AnItemPastTheListReadsAsTheListsOwnText)
{
    ZeTextList list{ZeString("Low"), ZeString(), ZeString("High")};
    list.text = ZeString("Off");
    struct Case
    {
        const char* name;
        int32_t index;
        const char* expected;
    };
    const Case cases[] = {
        {"the first item", 0, "Low"},      {"an empty item keeps its own empty text", 1, ""},
        {"the last item", 2, "High"},      {"just past the end", 3, "Off"},
        {"far past the end", 1000, "Off"}, {"a negative index", -1, "Off"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.GetItemText(c.index), ZeString::FromUTF8(c.expected));
    }
    // Emptying the items leaves the list's own text in place, so index 0 now equals the size and
    // falls back to "Off".
    list.clear();
    EXPECT_EQ(list.GetItemText(0), ZeString("Off")) << "an empty list has only its own text";
    EXPECT_EQ(ZeTextList().GetItemText(0), ZeString()) << "the own text is empty unless given";
}
