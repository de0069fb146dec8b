// Tests of the display name of a preset element: its name, or a tilde and its place in the list.
#include "tests/presets/ZePresetTestSupport.h"

TEST(ZePresetDisplayNameTest, NameOrTildeAndPosition)
{
    ZeXMLElement root(ZeString("Presets"));
    ZeArray<ZeXMLElement*> list;
    for (int i = 0; i < 5; ++i)
        list.Add(root.AddSubItem(ZeString("preset")));
    list[1]->SetAttribute("Name", ZeVariant(ZeString("Warm pad")));
    ZeXMLElement stranger(ZeString("preset"));
    struct Case
    {
        const char* name;
        const ZeXMLElement* element;
        const char* expected;
    };
    const Case cases[] = {{"named, whatever the case of the attribute", list[1], "Warm pad"},
                          {"nameless at index 4", list[4], "~4"},
                          {"nameless and not in the list", &stranger, "~-1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U(ZePresetManager::GetPresetDisplayName(*c.element, list)), c.expected);
    }
}
