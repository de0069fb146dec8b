// Tests of the GUI definition's value forms, variant choice, root settings and control kinds.
#include "customgui/runtime/ZeGUIDefinition.h"

#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
// Puts the text in a memory stream and has the element load itself from there, so a test can state
// its XML inline. The element is filled in place, and the text must end in a null because its
// length comes from strlen.
void ParseDefinitionText(ZeXMLElement& element, const char* text)
{
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    // The write leaves the position behind the text, so loading without this rewind would start at
    // the end and find nothing.
    stream.Seek(0, ZeSeekOrigin::Begin);
    element.LoadXML(stream);
}
} // namespace

TEST(ZeGUIDefinitionTest, PairsReadWithCommaOrSemicolonAndWriteWithComma)
{
    struct Case
    {
        const char* text;
        ZePoint expected;
    };
    // An empty text gives zero for both numbers, and a lone number fills x and leaves y at zero,
    // so "9" reads as 9,0 and not as 9,9.
    const Case cases[] = {
        {"12,34", {12, 34}}, {"12;34", {12, 34}}, {"-5,7", {-5, 7}}, {"", {0, 0}}, {"9", {9, 0}},
    };
    for (const Case& c : cases)
    {
        const ZePoint p = ZeGUIDefinition::ReadPair(ZeString::FromLatin1(c.text));
        EXPECT_EQ(p.x, c.expected.x) << c.text;
        EXPECT_EQ(p.y, c.expected.y) << c.text;
    }
    EXPECT_EQ(ZeGUIDefinition::WritePair(ZePoint{-3, 40}), ZeString("-3,40"));
}

TEST(ZeGUIDefinitionTest, ColoursAreRRGGBBAAAndSixDigitsReadOpaque)
{
    EXPECT_EQ(ZeGUIDefinition::ReadColor(ZeString("11223344")), ZeColor::FromRGBA(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(ZeGUIDefinition::ReadColor(ZeString("112233")), ZeColor::FromRGBA(0x11, 0x22, 0x33, 255));
    // Each channel becomes two upper-case hex digits in the order red, green, blue, alpha: 255,
    // 128, 0, 16 gives FF, 80, 00, 10.
    EXPECT_EQ(ZeGUIDefinition::WriteColor(ZeColor::FromRGBA(255, 128, 0, 16)), ZeString("FF800010"));
}

TEST(ZeGUIDefinitionTest, SwitchesAreWrittenOnlyWhenOnAndOpacitiesAsSigned8Bit)
{
    ZeXMLElement element(ZeString("control"));
    ZeGUIDefinition::WriteSwitch(element, ZeHashedString("static"), true);
    EXPECT_EQ(element.GetAttributeString(ZeHashedString("static"), ZeString()), ZeString("1"));
    // The attribute is still there from the call above, so this shows that switching off removes
    // it and does not merely skip the writing.
    ZeGUIDefinition::WriteSwitch(element, ZeHashedString("static"), false);
    EXPECT_FALSE(element.HasAttribute(ZeHashedString("static")));

    // Opacity is a byte from 0 to 255 stored as a signed one: full opacity is 255, which wraps to
    // -1, and a half is 128, which wraps to -128. A quarter is 64, which fits and stays as it is.
    EXPECT_EQ(ZeGUIDefinition::WriteOpacity(1.0), -1);
    EXPECT_EQ(ZeGUIDefinition::WriteOpacity(0.5), -128);
    EXPECT_EQ(ZeGUIDefinition::WriteOpacity(0.25), 64);
    // Reading undoes the wrap: -128 + 256 is 128, while 64 is not negative and comes back
    // unchanged.
    EXPECT_EQ(ZeGUIDefinition::ReadOpacity(-128), 128);
    EXPECT_EQ(ZeGUIDefinition::ReadOpacity(64), 64);
}

TEST(ZeGUIDefinitionTest, ControlKindsFollowTypeThenTarget)
{
    struct Case
    {
        const char* type;
        const char* target;
        ZeGUIControlKind kind;
    };
    // Type names match in any case. An empty type with a numeric target is a knob, yet the
    // explicit type "knob" is skipped with a number and becomes an action with a word such as
    // "undo". The analyzer and the XY pad keep their kind with targets like "whatever" and "-1".
    const Case cases[] = {
        {"", "3", ZeGUIControlKind::Knob},
        {"SLIDER", "3", ZeGUIControlKind::Slider},
        {"Switch", "1", ZeGUIControlKind::Switch},
        {"text", "", ZeGUIControlKind::Text},
        {"knob", "3", ZeGUIControlKind::Skip},
        {"knob", "undo", ZeGUIControlKind::Action},
        {"analyzer", "whatever", ZeGUIControlKind::Analyzer},
        {"lock", "1,2", ZeGUIControlKind::Lock},
        {"generatenote", "", ZeGUIControlKind::GenerateNote},
        {"xyPad", "-1", ZeGUIControlKind::XYPad},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeGUIDefinition::ClassifyControl(ZeString::FromLatin1(c.type), ZeString::FromLatin1(c.target)),
                  c.kind)
            << c.type << " " << c.target;
}

TEST(ZeGUIDefinitionTest, VariantIsTheGlobalIndexModuloTheCount)
{
    ZeXMLElement e;
    ParseDefinitionText(e, "<GUI GUICount=\"3\"><GUI0 Background=\"a\"/><GUI1 Background=\"b\"/>"
                           "<GUI2 Background=\"c\"/></GUI>");
    // Starts at a value no choice can give, so the check below proves that the call wrote the
    // index: 4 modulo 3 is 1, which picks GUI1.
    int32_t index = -1;
    ZeXMLElement& w = ZeGUIDefinition::SelectVariant(e, 4, index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(w.GetAttributeString(ZeHashedString("Background"), ZeString()), ZeString("b"));

    // Without the variant's element the handed element is the GUI; a count below 1 counts as 1.
    ZeXMLElement single;
    ParseDefinitionText(single, "<GUI guicount=\"0\" Background=\"x\"/>");
    // Compares addresses, because the result must be the very element handed in and not a copy.
    // The count of 0 is taken as 1, and 5 modulo 1 is 0.
    EXPECT_EQ(&ZeGUIDefinition::SelectVariant(single, 5, index), &single);
    EXPECT_EQ(index, 0);
}

TEST(ZeGUIDefinitionTest, RootSettingsHaveDefaultsAndMatchNamesWithoutCase)
{
    ZeXMLElement plain;
    ParseDefinitionText(plain, "<GUI/>");
    // A definition without variants is its own GUI, so the same element is passed as both the
    // outer element and the variant.
    const ZeGUIDefinitionRoot defaults = ZeGUIDefinition::ReadRoot(plain, plain);
    EXPECT_EQ(defaults.background, ZeString("plugin"));
    EXPECT_TRUE(defaults.allowEnlarging);
    EXPECT_FALSE(defaults.allowCentering);
    EXPECT_EQ(defaults.bottomColor, ZeColor());
    EXPECT_EQ(defaults.resizingBorderSize, -1);

    ZeXMLElement e;
    // The border size stands on the outer element and the other settings on the variant, so the
    // reading must look at both. The names are in mixed case on purpose.
    ParseDefinitionText(e, "<GUI resizingbordersize=\"6\" GUICount=\"2\"><GUI1 background=\"big\" "
                           "BOTTOMSTRETCH=\"10\" height=\"900\" bottomcolor=\"102030\" "
                           "allowenlarging=\"0\" AllowCentering=\"1\"/></GUI>");
    int32_t index = 0;
    ZeXMLElement& w = ZeGUIDefinition::SelectVariant(e, 1, index);
    const ZeGUIDefinitionRoot root = ZeGUIDefinition::ReadRoot(e, w);
    EXPECT_EQ(root.background, ZeString("big"));
    EXPECT_EQ(root.bottomStretch, 10);
    EXPECT_EQ(root.height, 900);
    // The colour has six digits, so its alpha is filled in as 255.
    EXPECT_EQ(root.bottomColor, ZeColor::FromRGBA(0x10, 0x20, 0x30, 255));
    EXPECT_FALSE(root.allowEnlarging);
    EXPECT_TRUE(root.allowCentering);
    EXPECT_EQ(root.resizingBorderSize, 6);
}
