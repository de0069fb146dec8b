// Tests of the style definition: loading and saving, preparation, settings, colours, fonts and pictures.
#include "style/ZeXMLStyle.h"

#include "ZeStyleTestSupport.h"
#include "core/ZeException.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"
#include "style/ZeXMLStyle_Internal.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Googletest builds a new fixture for each test, so the tests share no prepared style and no
// files. Prepare goes through the real path: it builds a style file, loads it as a stream, then
// prepares it.
class XMLStyleTest : public ::testing::Test
{
protected:
    // A prepared style from the definition text (with the test fonts unless told otherwise).
    std::unique_ptr<ZeVellumar> Prepare(const std::string& attributes, const std::string& children = "",
                                        const std::map<std::string, std::string>& files = {}, bool withFonts = true)
    {
        // Loading has to come before preparation, which works on the loaded definition. The stream
        // ends with this call while the returned style stays in use, so a style must not depend on
        // its source stream after loading.
        auto style = std::make_unique<ZeVellumar>();
        ZeMemoryStream stream;
        FillStream(stream, BuildStyleBytes(m_files.Path(), attributes, children, files, withFonts));
        style->LoadDefinition(stream);
        style->PrepareElements(nullptr);
        return style;
    }

    // Members are constructed in the order of declaration and destroyed in reverse, so the world
    // is in place before the folder is made and outlasts it.
    StyleWorld m_world;
    ZeTestTempFolder m_files;
};

// Eight hex digits in the order red, green, blue, alpha: "FF0000FF" is opaque red and "10203080"
// has an alpha of 128.
ZeColor Hex(const char* text)
{
    return ZeColor::FromHexString(ZeString::FromUTF8(text));
}

TEST_F(XMLStyleTest, DefinitionIsRequiredAndNamed)
{
    // This style has had no LoadDefinition call, the state in which both the accessor and the
    // saving must refuse.
    ZeVellumar style;
    try
    {
        style.GetDefinition();
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Style resources have not been loaded.");
    }
    ZeMemoryStream out;
    EXPECT_THROW(style.SaveDefinition(out), ZeException);
    // The refusal comes before the first byte is written, so a caller's stream is not left with
    // half a style.
    EXPECT_EQ(out.GetSize(), 0);
}

TEST_F(XMLStyleTest, SavedDefinitionLoadsBackWithEveryValue)
{
    // The attributes, the extra colours and the picture differ from a plain style, so a value lost
    // in saving shows as a difference instead of being hidden by an equal default.
    auto first =
        Prepare("Resize=\"1\" MainColor2=\"202020FF\" NoColor2ForTextAndShapes=\"0\" TabSetLeftSize=\"17\"",
                "<colors red=\"FF0000FF\" disabledalpha=\"0.5\"/>", {{"bitmapyes", MakeTGA(32, 32, Hex("FFFFFFFF"))}});
    ZeMemoryStream saved;
    first->SaveDefinition(saved);
    // Saving and loading share one stream, so it goes back to its start for loading to meet the
    // first byte written.
    saved.Seek(0, ZeSeekOrigin::Begin);
    ZeVellumar second;
    second.LoadDefinition(saved);
    second.PrepareElements(nullptr);
    for (int32_t i = 0; i < ZeXMLStyle::kStyleValueCount; ++i)
        EXPECT_EQ(second.GetStyleValue(i), first->GetStyleValue(i)) << ZeXMLStyle::GetStyleValueName(i);
    for (int32_t i = 0; i < ZeXMLStyle::kColorCount; ++i)
        EXPECT_EQ(second.GetTableColor(i), first->GetTableColor(i)) << i;
    // The comparison above would also pass if both styles had lost the setting. The literal 17
    // ties index 12 to the TabSetLeftSize given at the start, and the picture's width does the
    // same for the file.
    EXPECT_EQ(second.GetStyleValue(12), 17);
    EXPECT_EQ(second.GetBitmap(0)->GetWidth(), 32);
    // The preparation added "colors" and "contentrendering" to the definition, so the saved copy has them.
    EXPECT_NE(second.GetDefinition().GetIndex().FindSubItem(ZeString("contentrendering")), nullptr);
    EXPECT_EQ(second.GetDefinition().GetIndex().FindSubItem(ZeString("contentrendering"))->GetSubItemCount(), 25);
}

// A failed load must leave the earlier definition usable. The style in use has 21 for
// TabSetLeftSize and the bytes to be damaged come from a definition without that attribute, so
// value 12 tells which of the two is in force.
TEST_F(XMLStyleTest, DamagedDefinitionFailsAndKeepsTheCurrentOne)
{
    auto style = Prepare("TabSetLeftSize=\"21\"");
    const std::string good = BuildStyleBytes(m_files.Path(), "", "");
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The damage is done to a copy, as the intact bytes are still cut for the two truncated cases.
    std::string badIndex = good;
    badIndex[7] = '\x7f'; // an index size far beyond the file
    const Case cases[] = {
        {"empty", ""},
        {"truncated header", good.substr(0, 7)},
        {"truncated data", good.substr(0, good.size() - 20)},
        {"index size too large", badIndex},
        {"text", "this is not a style"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream stream;
        FillStream(stream, c.bytes);
        try
        {
            style->LoadDefinition(stream);
            // ADD_FAILURE records the failure and goes on, so the checks below and the remaining
            // cases still run; FAIL would leave the test here.
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetCode(), 256) << e.GetMessage().ToUTF8();
        }
        ASSERT_TRUE(style->HasDefinition());
        // Preparing again matters: without it, value 12 could still be the number left from the
        // first preparation, and a lost or half replaced definition would go unnoticed.
        style->PrepareElements(nullptr);
        EXPECT_EQ(style->GetStyleValue(12), 21);
    }
}

TEST_F(XMLStyleTest, MissingFontsStopPreparationWithTheSubitemText)
{
    auto style = std::make_unique<ZeVellumar>();
    ZeMemoryStream stream;
    // The last argument leaves out the fonts that the test support otherwise adds.
    FillStream(stream, BuildStyleBytes(m_files.Path(), "", "", {}, false));
    // Loading stands outside the try block: a definition without fonts loads, and it is the
    // preparation that finds the subitem missing.
    style->LoadDefinition(stream);
    try
    {
        style->PrepareElements(nullptr);
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not find required subitem (fonts).");
    }
}

TEST_F(XMLStyleTest, StyleValuesTakeDefaultsScalingAndAdjustments)
{
    // No attributes at all, so the numbers are the built-in defaults at a factor of 1.
    auto plain = Prepare("");
    EXPECT_EQ(plain->GetStyleValue(0), 4);
    EXPECT_EQ(plain->GetStyleValue(4), 1);
    EXPECT_EQ(plain->GetStyleValue(26), 255);
    EXPECT_EQ(plain->GetStyleValue(35), 200);
    // Whether a value follows Resize depends on the value: index 0 goes from 4 to 6, index 1 stays
    // as it is. Index 4 grows by the scaled amount beyond two pixels: ScaleX(2) is 3, so 1 + 3 - 2
    // gives 2.
    auto scaled = Prepare("Resize=\"1.5\" AutoColorInvertLimit=\"0\" YSpaceInZeContent=\"3\"");
    EXPECT_EQ(scaled->GetStyleValue(0), 6);   // 4 x 1.5
    EXPECT_EQ(scaled->GetStyleValue(1), 3);   // not scaled
    EXPECT_EQ(scaled->GetStyleValue(4), 2);   // 1 + ScaleX(2) - 2
    EXPECT_EQ(scaled->GetStyleValue(18), 24); // 16 x 1.5
    EXPECT_EQ(scaled->GetStyleValue(27), 128);
}

TEST_F(XMLStyleTest, EveryStyleValueIsReadByItsName)
{
    std::string attributes;
    // Each value gets its own number, so two names exchanged in the table would show. There is no
    // Resize here, so nothing is scaled, and the adjustment of index 4 cancels out: 104 + 2 - 2 is
    // 104 again.
    for (int32_t i = 0; i < ZeXMLStyle::kStyleValueCount; ++i)
        attributes += std::string(ZeXMLStyle::GetStyleValueName(i)) + "=\"" + std::to_string(100 + i) + "\" ";
    auto style = Prepare(attributes);
    for (int32_t i = 0; i < ZeXMLStyle::kStyleValueCount; ++i)
        EXPECT_EQ(style->GetStyleValue(i), 100 + i) << ZeXMLStyle::GetStyleValueName(i);
    // Names match without regard to case.
    auto lower = Prepare("tabsetleftsize=\"33\"");
    EXPECT_EQ(lower->GetStyleValue(12), 33);
}

// Near a factor of 1 lengths stay untouched, so 1.005 leaves 13 at 13, while 1.01 already turns
// 100 into 101. Outside that band exact halves go to the even neighbour: 3 x 1.5 = 4.5 gives 4, 5
// x 1.5 = 7.5 gives 8 and 13 x 1.5 = 19.5 gives 20. Other fractions go to the nearest number, as
// 32 x 0.8 = 25.6 gives 26.
TEST_F(XMLStyleTest, ScalingRoundsHalvesToEvenOutsideTheDeadBand)
{
    struct Case
    {
        const char* resize;
        int32_t length;
        int32_t expected;
    };
    const Case cases[] = {{"1.005", 13, 13}, {"1.005", 100, 100}, {"1.01", 100, 101}, {"1.5", 3, 4},
                          {"1.5", 5, 8},     {"1.5", 13, 20},     {"0.8", 32, 26},    {"0.05", 13, 13}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.resize) + " x " + std::to_string(c.length));
        auto style = Prepare(std::string("Resize=\"") + c.resize + "\"");
        EXPECT_EQ(style->ScaleX(c.length), c.expected);
        EXPECT_EQ(style->ScaleY(c.length), c.expected);
    }
}

TEST_F(XMLStyleTest, ResizeBelowATenthPreparesAsOneAndSavesAsOne)
{
    auto style = Prepare("Resize=\"0.05\"");
    // A factor of 0.05 would shrink 13 pixels to less than one, so the preparation replaces it
    // with 1 instead of holding it at some smallest factor.
    EXPECT_EQ(style->GetResize(), 1.0);
    ZeXMLElement configuration;
    // The saved text comes from the factor in use, not from the text of the definition, so "0.05"
    // does not find its way into the settings.
    style->SaveSettings(configuration);
    EXPECT_EQ(configuration.GetAttributeString(ZeHashedString("Resize"), ZeString()).ToUTF8(), "1");
}

TEST_F(XMLStyleTest, MainColorsInversionAndDefaults)
{
    auto style = Prepare("InvertColors=\"1\" MainColor0=\"404040FF\" MainColor1=\"000000FF\" MainColor3=\"3366CCFF\"");
    // Inversion takes each colour channel from 255 and leaves the alpha alone: 0x40 becomes 0xBF,
    // with FF kept at the end. GetConfiguredMainColor still gives the colour as it was before
    // inversion, which the check two lines down relies on.
    EXPECT_EQ(style->GetMainColor(0), Hex("BFBFBFFF"));
    EXPECT_EQ(style->GetMainColor(1), Hex("FFFFFFFF"));
    EXPECT_EQ(style->GetConfiguredMainColor(0), Hex("404040FF"));
    EXPECT_EQ(style->GetMainColor(2), Hex("808080FF")); // default grey 127, inverted
    // MainColor4 is not given, so it takes the red, green and blue of main colour 3 with an alpha
    // of 0.
    EXPECT_EQ(style->GetConfiguredMainColor(4), Hex("3366CC00"));
}

TEST_F(XMLStyleTest, TextColoursFollowNoColor2)
{
    // Without NoColor2ForTextAndShapes the setting counts as on: main colour 2 is ignored for the
    // text, which stays white at index 0 and black at index 6.
    auto defaults = Prepare("MainColor2=\"202020FF\"");
    EXPECT_EQ(defaults->GetTableColor(0), Hex("FFFFFFFF"));
    EXPECT_EQ(defaults->GetTableColor(6), Hex("000000FF"));
    // The table holds a light text colour in its lower half and a dark one from index 5. Main
    // colour 2 goes to the half that suits its brightness, and the other half gets a contrasting
    // colour: 202020 lands at index 5 with white at 0, E0E0E0 lands at index 1 with black at 6.
    auto dark = Prepare("MainColor2=\"202020FF\" NoColor2ForTextAndShapes=\"0\"");
    EXPECT_EQ(dark->GetTableColor(0), Hex("FFFFFFFF")); // the contrasting colour of a dark text colour
    EXPECT_EQ(dark->GetTableColor(5), Hex("202020FF"));
    auto light = Prepare("MainColor2=\"E0E0E0FF\" NoColor2ForTextAndShapes=\"0\"");
    EXPECT_EQ(light->GetTableColor(1), Hex("E0E0E0FF"));
    EXPECT_EQ(light->GetTableColor(6), Hex("000000FF"));
}

TEST_F(XMLStyleTest, ExtraColoursAndStateAlphas)
{
    auto style = Prepare("", "<colors red=\"FF0000FF\" disabledalpha=\"0.5\" focusedalpha=\"2.0\"/>");
    EXPECT_EQ(style->GetTableColor(2), Hex("FF0000FF"));
    // Index 7 is the dark partner of index 2, five places on: the same red at half strength, 0xFF
    // becoming 0x80.
    EXPECT_EQ(style->GetTableColor(7), Hex("800000FF"));
    EXPECT_EQ(style->GetTableColor(3), Hex("FFFFFFFF")); // missing green: grey at text brightness

    ZeStyleTarget target;
    // Without a target no state is applied, so the alpha stays 255 although the state 0 lacks the
    // enabled flag.
    EXPECT_EQ(style->GetColor(0, nullptr, 0).a, 255);
    // State 0 without the enabled flag means disabled, and the factor 0.5 applies: half of 255 is
    // 127.5, cut to 127.
    EXPECT_EQ(style->GetColor(0, &target, 0).a, 127);
    ZeColor faint = style->GetColor(0, &target, kPaintStateEnabled | kPaintStateFocused);
    // A factor above 1 must not run past a byte: 255 x 2.0 is 510 and is held at 255. The same
    // holds for 200 x 2.0 = 400 in the last check.
    EXPECT_EQ(faint.a, 255);
    // A bright background exchanges white text for black, and invertedColors exchanges it back, so
    // the two flags together cancel out.
    target.bright = true;
    EXPECT_EQ(style->GetColor(0, &target, kPaintStateEnabled), Hex("000000FF"));
    target.invertedColors = true;
    EXPECT_EQ(style->GetColor(0, &target, kPaintStateEnabled), Hex("FFFFFFFF"));
    EXPECT_EQ(style->ApplyStateAlpha(200, kPaintStateEnabled | kPaintStateFocused), 255);
}

TEST_F(XMLStyleTest, DefinitionWithoutColorsGetsGreyAndNeutralAlphas)
{
    auto style = Prepare("");
    // With no "colors" subitem the state factors are 1, so even a disabled element is not faded.
    EXPECT_FLOAT_EQ(style->GetStateAlphaFactor(0), 1.0f);
    EXPECT_EQ(style->GetTableColor(4), Hex("FFFFFFFF"));
    EXPECT_EQ(style->GetTableColor(9), Hex("808080FF"));
    // Preparation writes the missing subitem into the definition itself, which means that a style
    // saved later contains it.
    EXPECT_NE(style->GetDefinition().GetIndex().FindSubItem(ZeString("colors")), nullptr);
    EXPECT_EQ(style->GetTextShadowAlphaOfType(14), 0);
}

TEST_F(XMLStyleTest, ReadableAndTintedColours)
{
    auto style = Prepare("ValueButtonAlpha=\"50\" NoColor2ForTextAndShapes=\"0\" MainColor2=\"808080FF\"");
    ZeStyleTarget target;
    // Text of brightness 128 on a normal background: the readable target is 0.
    const ZeColor bright = style->GetReadableColor(Hex("FAFAFAFF"), &target, kPaintStateEnabled);
    uint8_t h = 0, s = 0, v = 0;
    bright.ToHSV(h, s, v);
    EXPECT_EQ(v, 96);
    EXPECT_EQ(style->GetReadableColor(Hex("404040FF"), &target, kPaintStateEnabled), Hex("404040FF"));

    // With a tint amount of 0 the value control has plain text colour 1, whatever the main colours
    // are.
    target.colorizeAmount = 0;
    target.alpha = 0;
    EXPECT_EQ(style->GetValueControlColor(target), style->GetColor(1, &target, kPaintStateEnabled));
    EXPECT_EQ(style->GetSelectorColor(target).a, 0);
    // A negative alpha on the target means that it has none of its own, so ValueButtonAlpha
    // decides and gives 50. An alpha of 0, as above, is a real setting and makes the selector
    // invisible.
    target.alpha = -1;
    EXPECT_EQ(style->GetSelectorColor(target).a, (256 * 50) / 256);
}

TEST_F(XMLStyleTest, HalfTintColourHalvesTheOverlayAlpha)
{
    auto style = Prepare("MainColor4=\"10203080\"");
    // The alpha 0x80 is 128 and its half 64 is 0x40; red, green and blue pass through unchanged.
    EXPECT_EQ(style->GetHalfTintColor(ZeColor{}), Hex("10203040"));
    EXPECT_EQ(style->GetOverlayColor(), Hex("10203040"));
}

TEST_F(XMLStyleTest, OverlayColourRoundsItsHalvedAlphaUp)
{
    struct Case
    {
        const char* mainColor4;
        const char* overlay;
    };
    // These rows pin the rounding of odd alphas: 255 gives 128 rather than 127, and 1 gives 1, so
    // a faint overlay does not vanish. 0 stays 0.
    for (const Case& c : {Case{"102030FF", "10203080"}, Case{"10203000", "10203000"}, Case{"10203001", "10203001"}})
    {
        SCOPED_TRACE(c.mainColor4);
        auto style = Prepare(std::string("MainColor4=\"") + c.mainColor4 + "\"");
        EXPECT_EQ(style->GetOverlayColor(), Hex(c.overlay));
    }
}

TEST_F(XMLStyleTest, FontsSizesSpacingAndFallbacks)
{
    auto style = Prepare("", "", {});
    ZeFont* normal = style->GetFont(0, nullptr);
    // ASSERT rather than EXPECT, because the description of a font without a face would make the
    // checks after it meaningless.
    ASSERT_TRUE(normal->HasFace());
    EXPECT_EQ(normal->GetDescription().height, 13.0);
    EXPECT_EQ(normal->GetDescription().width, 13.0);
    // "large4" missing: "large3" three times.
    EXPECT_EQ(style->GetFont(7, nullptr)->GetDescription().height, 60.0);
    // Faces that are not installed fall back to Roboto (or the next font that is).
    EXPECT_TRUE(style->GetFont(1, nullptr)->HasFace());

    auto spaced = std::make_unique<ZeVellumar>();
    ZeMemoryStream stream;
    // The faces are tried in their order: the empty name and the one that is not installed are
    // passed over, and DejaVu Sans is taken with its own bold flag. The "fonts" subitem is written
    // out here, so the standard test fonts are left out.
    FillStream(stream, BuildStyleBytes(m_files.Path(), "EnableUpperCase=\"1\"",
                                       "<fonts><normal height=\"10\" width=\"0.5\" spacebetweenchars=\"0.3\" "
                                       "verticalshift=\"2\"><face name=\"\"/><face name=\"No Such Face 12\"/>"
                                       "<face name=\"DejaVu Sans\" bold=\"1\"/></normal><bold/><italic/><small/>"
                                       "<large1/><large2/><large3/></fonts>"
                                       "<contentrendering><knob textshadowalpha=\"300\"/></contentrendering>",
                                       {}, false));
    spaced->LoadDefinition(stream);
    spaced->PrepareElements(nullptr);
    ZeFont* font = spaced->GetFont(0, nullptr);
    EXPECT_EQ(font->GetDescription().name.ToUTF8(), "DejaVu Sans");
    EXPECT_TRUE(font->GetDescription().bold);
    // A width of 0.5 does not amount to a whole pixel, so the font takes its height of 10 as the
    // width.
    EXPECT_EQ(font->GetDescription().width, 10.0);
    // Character spacing is kept in 64ths: 0.3 x 64 = 19.2, cut to 19.
    EXPECT_EQ(font->GetCharacterSpacing(), 19);
    EXPECT_EQ(font->GetVerticalShift(), 2);
    EXPECT_TRUE(font->GetCapitals());
    // The style switches capitals on for its fonts, but a target can decline them for its own
    // text.
    ZeStyleTarget noCapitals;
    noCapitals.capitals = false;
    EXPECT_FALSE(spaced->GetFont(0, &noCapitals)->GetCapitals());
    // Without "height" a font is 12 pixels high, not scaled.
    EXPECT_EQ(spaced->GetFont(1, nullptr)->GetDescription().height, 12.0);
    // The shadow alpha is kept in one byte, so 300 comes out as 300 - 256 = 44. Type 14 and the
    // knob's control type reach the same entry.
    EXPECT_EQ(spaced->GetTextShadowAlphaOfType(14), 44);
    ZeStyleTarget knob;
    knob.controlType = static_cast<int32_t>(ZeControlType::Knob);
    EXPECT_EQ(spaced->GetTextShadowAlpha(&knob), 44);
}

TEST_F(XMLStyleTest, FontSizesBeyondTheIntRangeAreHeld)
{
    // The file's numbers are floats: past the int range (or not numbers at all) their conversion
    // to whole pixels was undefined.
    const struct
    {
        const char* height;
        const char* width;
        double expectedHeight;
        double expectedWidth;
    } cases[] = {
        {"2147483647", "", 65535.0, 65535.0},
        {"1e30", "-1e30", 65535.0, 65535.0},
        {"-3e9", "4e9", -65535.0, 65535.0},
        {"nan", "", 0.0, 0.0},
        {"inf", "", 65535.0, 65535.0},
        {"1e999", "-inf", 65535.0, 65535.0},
        {"-inf", "4294967296", -65535.0, 65535.0},
        {"-0", "", 0.0, 0.0},
        {"13", "7", 13.0, 7.0},
    };
    auto style = std::make_unique<ZeVellumar>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        ZeXMLElement element(ZeString("normal"));
        element.SetAttribute("height", ZeVariant(ZeString::FromUTF8(c.height)));
        // An empty width leaves the attribute out altogether here, while the whole style further
        // down carries it as width="", so both forms are put through.
        if (*c.width)
            element.SetAttribute("width", ZeVariant(ZeString::FromUTF8(c.width)));
        double width = 0.0, height = 0.0;
        style->ReadFontSize(element, 1.0, width, height);
        EXPECT_EQ(height, c.expectedHeight);
        EXPECT_EQ(width, c.expectedWidth);

        // A whole style with that normal font prepares, its face at the size read.
        auto prepared = std::make_unique<ZeVellumar>();
        ZeMemoryStream stream;
        const std::string fonts = std::string("<fonts><normal height=\"") + c.height + "\" width=\"" + c.width +
                                  "\"><face name=\"DejaVu Sans\"/></normal><bold/><italic/><small/><large1/>"
                                  "<large2/><large3/></fonts>";
        FillStream(stream, BuildStyleBytes(m_files.Path(), "", fonts, {}, false));
        prepared->LoadDefinition(stream);
        prepared->PrepareElements(nullptr);
        ZeFont* normal = prepared->GetFont(0, nullptr);
        ASSERT_TRUE(normal->HasFace());
        EXPECT_EQ(normal->GetDescription().height, c.expectedHeight);
    }
}

TEST_F(XMLStyleTest, NumbersOfADefinitionAreReadWithinTheirRanges)
{
    // Lengths past 32 bits were read wrapped, and lengths or factors near the ends of the int range
    // overflowed the looks' sums, their scaling and the conversions of adjusted pictures.
    const double nan = std::nan("");
    // Each value is read twice, as a length in whole pixels held within 65535 either way and as a
    // factor held within 256 either way. So "-0.75" gives the length 0 but keeps its fraction as a
    // factor. The names with "wrapped" tell what the low 32 bits would be: 4294967297 - 4294967296
    // = 1. Texts, doubles and 64-bit integers must come to the same limits.
    const struct
    {
        const char* name;
        ZeVariant value;
        int32_t length;
        double factor;
    } cases[] = {
        {"in range", ZeVariant(ZeString("12")), 12, 12.0},
        {"a fraction", ZeVariant(ZeString("-0.75")), 0, -0.75},
        {"the int maximum", ZeVariant(ZeString("2147483647")), 65535, 256.0},
        {"the int minimum", ZeVariant(ZeString("-2147483648")), -65535, -256.0},
        {"wrapped to 1215752191", ZeVariant(ZeString("99999999999")), 65535, 256.0},
        {"wrapped to 1", ZeVariant(ZeString("4294967297")), 65535, 256.0},
        {"a huge double", ZeVariant(1e300), 65535, 256.0},
        {"below the int range", ZeVariant(-3e9), -65535, -256.0},
        {"a 64-bit integer", ZeVariant(int64_t{1} << 40), 65535, 256.0},
        {"not a number", ZeVariant(nan), -65535, 0.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement element(ZeString("image"));
        element.SetAttribute("borderx", c.value);
        // Keep this lookup directly before the two reads: they are given the element but no
        // attribute name.
        ASSERT_TRUE(element.HasAttribute(ZeHashedString("borderx")));
        EXPECT_EQ(ze::detail::StyleLengthAttribute(element), c.length);
        EXPECT_EQ(ze::detail::StyleFactorAttribute(element, 0.5), c.factor);
    }
}

TEST_F(XMLStyleTest, ExtremeNumbersOfADefinitionPrepareAStyleWithinRange)
{
    // Each row carries its own check as a function, because the limits show in different places:
    // style values, borders, captions, the tracker and the knob.
    const struct
    {
        const char* name;
        const char* attributes;
        const char* children;
        std::function<void(ZeVellumar&)> check;
    } cases[] = {
        {"resize", "Resize=\"1e300\"", "",
         [](ZeVellumar& s)
         {
             EXPECT_EQ(s.GetResize(), 16.0);
             // Resize stops at 16, so 13 x 16 = 208.
             EXPECT_EQ(s.ScaleX(13), 208);
         }},
        {"style values", "WindowBorderSizeY=\"99999999999\" DefGridLayoutSpace=\"-2147483648\"", "",
         [](ZeVellumar& s)
         {
             EXPECT_EQ(s.GetStyleValue(25), 65535);
             EXPECT_EQ(s.GetStyleValue(5), -65535);
         }},
        {"borders", "", "<button><image borderx=\"2147483647\" bordery=\"-2147483648\"><normal/></image></button>",
         [](ZeVellumar& s)
         {
             EXPECT_EQ(s.GetKindBorder(static_cast<int32_t>(ZeControlType::Button)), (ZePoint{65535, -65535}));
             ZeStyleTarget button;
             button.controlType = static_cast<int32_t>(ZeControlType::Button);
             ZeStandardLookRequest request;
             request.target = &button;
             // The border counts on both sides of the content: 10 + 2 x 65535 = 131080 across and
             // 200000 - 2 x 65535 = 68930 down. With borders near the ends of the int range these
             // sums would overflow.
             EXPECT_EQ(s.GetMinimalSize(request, ZePoint{10, 200000}), (ZePoint{131080, 68930}));
         }},
        {"caption", "", "<panel><smallcaption captionheight=\"2147483647\" topborder=\"-99999999999\"/></panel>",
         [](ZeVellumar& s)
         {
             ZeCaptionLook* caption = s.GetCaptionLook(static_cast<int32_t>(ZeControlType::Panel), 1);
             ASSERT_NE(caption, nullptr);
             EXPECT_EQ(caption->captionHeight, 65535);
             EXPECT_EQ(caption->topBorder, -65535);
         }},
        {"tracker", "", "<tracker bordersize=\"2147483647\" valuebordersize=\"-2147483648\"/>",
         [](ZeVellumar& s)
         {
             EXPECT_EQ(s.GetLooks().tracker.borderSize, 65535);
             EXPECT_EQ(s.GetLooks().tracker.valueBorderSize, -65535);
         }},
        {"knob", "", "<knob selectorratio=\"1e300\" baseangle=\"nan\"/>",
         [](ZeVellumar& s)
         {
             EXPECT_EQ(s.GetLooks().knob.selectorRatio, 256.0);
             // "nan" cannot be held at a limit, so the base angle keeps its default, a quarter of
             // pi. The selector ratio beside it is a large number and stops at 256.
             EXPECT_EQ(s.GetLooks().knob.baseAngle, 0.7853981633974483);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto style = Prepare(c.attributes, c.children);
        c.check(*style);
    }

    // The fonts' spacing between characters and their vertical shift and space.
    auto fonts = Prepare("",
                         "<fonts><normal height=\"10\" spacebetweenchars=\"-1e300\" verticalshift=\"2147483647\" "
                         "verticalspace=\"99999999999\"><face name=\"DejaVu Sans\"/></normal><bold/><italic/>"
                         "<small/><large1/><large2/><large3/></fonts>",
                         {}, false);
    ZeFont* font = fonts->GetFont(0, nullptr);
    // The spacing factor is held at -256 and then counted in 64ths: -256 x 64 = -16384.
    EXPECT_EQ(font->GetCharacterSpacing(), -16384);
    EXPECT_EQ(font->GetVerticalShift(), 65535);
    EXPECT_EQ(font->GetVerticalSpace(), 65535);
}

TEST_F(XMLStyleTest, MessageBitmapsSkipWhatCannotBeShown)
{
    const std::map<std::string, std::string> files = {
        {"bitmapyes", MakeTGA(32, 32, Hex("FFFFFFFF"))},
        {"bitmapno", "neither a TGA nor a JPEG image"},
        {"bitmapnotice", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\0\0\0\0\x20\x28", 18)}, // a 0 x 0 TGA
    };
    auto style = Prepare("invertbitmaps=\"1\"", "", files);
    EXPECT_EQ(style->GetBitmap(0)->GetWidth(), 32);
    // Inversion turns the white pixel black but leaves it opaque.
    EXPECT_EQ(style->GetBitmap(0)->GetPixel(3, 3), Hex("000000FF"));
    // Index 1 is not a picture, index 2 has no area, and the definition has no file for 3 and 4.
    // Each ends as a single pixel, so a caller still gets a bitmap with a size.
    for (int32_t i = 1; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(style->GetBitmap(i)->GetWidth(), 1);
        EXPECT_EQ(style->GetBitmap(i)->GetHeight(), 1);
    }
    struct Case
    {
        const char* resize;
        int32_t expected;
    };
    // A picture does not follow the factor in the way a length does: 32 x 1.25 would be 40, yet it
    // stays at 32 pixels. At 2 it doubles, and at 0.8 it goes from 25.6 to 26.
    for (const Case c : {Case{"1.25", 32}, Case{"2", 64}, Case{"0.8", 26}})
    {
        SCOPED_TRACE(c.resize);
        auto scaled = Prepare(std::string("Resize=\"") + c.resize + "\"", "", {{"bitmapyes", files.at("bitmapyes")}});
        EXPECT_EQ(scaled->GetBitmap(0)->GetWidth(), c.expected);
    }
}

TEST_F(XMLStyleTest, AlphaMaskResourcesLoadScaleAndSwallowDamage)
{
    ZeAlphaMask source(4, 6);
    source.Fill(200);
    ZeMemoryStream maskBytes;
    source.WriteToStream(maskBytes);
    // The mask's bytes may contain zeros, so the string is built from a pointer and a size.
    const std::string mask(reinterpret_cast<const char*>(maskBytes.GetData()),
                           static_cast<size_t>(maskBytes.GetSize()));
    auto style = Prepare("Resize=\"2\"", "", {{"good", mask}, {"bad", "MASK and nothing more"}});
    ZeAlphaMask loaded;
    style->LoadAlphaMaskResource(loaded, ZeString("good"), true);
    EXPECT_EQ(loaded.GetWidth(), 8);
    EXPECT_EQ(loaded.GetHeight(), 12);
    // The mask was filled evenly with 200, so scaling from 4 x 6 to 8 x 12 must give 200 at its
    // far side as well.
    EXPECT_EQ(loaded.GetRow(5)[3], 200);
    EXPECT_FALSE(loaded.IsScalable());
    ZeAlphaMask unscaled;
    style->LoadAlphaMaskResource(unscaled, ZeString("good"), false);
    EXPECT_EQ(unscaled.GetWidth(), 4);
    ZeAlphaMask damaged;
    EXPECT_NO_THROW(style->LoadAlphaMaskResource(damaged, ZeString("bad"), true));
    EXPECT_EQ(damaged.GetWidth(), 0);
    // This mask still holds the 8 x 12 picture from above. A missing resource empties it, so a
    // caller does not go on drawing the previous one.
    style->LoadAlphaMaskResource(loaded, ZeString("missing"), true);
    EXPECT_EQ(loaded.GetWidth(), 0);
}

TEST_F(XMLStyleTest, PreparingTwiceGivesTheSameStyle)
{
    auto style = Prepare("Resize=\"1.5\" MainColor2=\"336699FF\" NoColor2ForTextAndShapes=\"0\"",
                         "<colors green=\"00FF00FF\" clickedalpha=\"0.8\"/>");
    int32_t values[ZeXMLStyle::kStyleValueCount];
    ZeColor colors[ZeXMLStyle::kColorCount];
    for (int32_t i = 0; i < ZeXMLStyle::kStyleValueCount; ++i)
        values[i] = style->GetStyleValue(i);
    for (int32_t i = 0; i < ZeXMLStyle::kColorCount; ++i)
        colors[i] = style->GetTableColor(i);
    const double height = style->GetFont(0, nullptr)->GetDescription().height;
    // The second preparation starts from the definition again, not from the results of the first.
    // If it scaled these, the font height would go from 20 to 30. It also meets the subitems that
    // the first one added.
    style->PrepareElements(nullptr);
    for (int32_t i = 0; i < ZeXMLStyle::kStyleValueCount; ++i)
        EXPECT_EQ(style->GetStyleValue(i), values[i]) << ZeXMLStyle::GetStyleValueName(i);
    for (int32_t i = 0; i < ZeXMLStyle::kColorCount; ++i)
        EXPECT_EQ(style->GetTableColor(i), colors[i]) << i;
    EXPECT_EQ(style->GetFont(0, nullptr)->GetDescription().height, height);
    EXPECT_EQ(height, 20.0); // 13 x 1.5, halves to even
}

TEST_F(XMLStyleTest, BarMeterAndColorizedValueColours)
{
    // Without BarMeterColorize the meter has the plain text colour 1.
    auto plain = Prepare("");
    ZeStyleTarget target;
    EXPECT_EQ(plain->GetBarMeterColor(target), plain->GetColor(1, &target, kPaintStateEnabled));
    auto tinted = Prepare("BarMeterColorize=\"255\" MainColor0=\"FF0000FF\" MainColor3=\"0000FFFF\"");
    const ZeColor meter = tinted->GetBarMeterColor(target);
    EXPECT_EQ(meter, ZeColor::FromRGBA(0xFF, 0, 0, 0xFF)); // full tint: the hue of main colour 0 at the text's value
    // The value control draws its tint from main colour 3, which is blue here, while the meter
    // above took the red of main colour 0. The check asks for more blue than red and leaves the
    // exact shade open.
    target.colorizeAmount = 255;
    const ZeColor value = tinted->GetValueControlColor(target);
    EXPECT_EQ(value.a, 255); // alpha setting 0 leaves the alpha
    EXPECT_GT(value.b, value.r);
}

TEST_F(XMLStyleTest, IconTableAndSizeFollowTheResizeFactor)
{
    struct Case
    {
        const char* resize;
        int32_t size;
    };
    // The icon size is 13 times the factor, rounded: 16.9 gives 17, and 19.5 goes to the even 20.
    for (const Case c : {Case{"1", 13}, Case{"1.3", 17}, Case{"1.5", 20}})
    {
        SCOPED_TRACE(c.resize);
        auto style = Prepare(std::string("Resize=\"") + c.resize + "\"");
        EXPECT_EQ(style->GetStandardIconSize(), c.size);
        for (int32_t i = 0; i < ZeXMLStyle::kIconCount; ++i)
        {
            ZeAlphaMask* icon = style->GetStandardIcon(i);
            // The size has to be right before the loops below index rows and pixels by it, so a
            // mismatch ends the test.
            ASSERT_EQ(icon->GetWidth(), c.size) << ZeXMLStyle::GetStandardIconName(i);
            ASSERT_EQ(icon->GetHeight(), c.size);
            int32_t ink = 0;
            for (int32_t y = 0; y < c.size; ++y)
                for (int32_t x = 0; x < c.size; ++x)
                    ink += icon->GetRow(y)[x];
            // The sum must exceed 1020, the weight of four fully covered pixels, so a few faint
            // specks do not pass for an icon.
            EXPECT_GT(ink, 255 * 4) << ZeXMLStyle::GetStandardIconName(i) << " is blank";
        }
        // Asking twice gives the same object, so the icon is kept by the style and is not drawn
        // anew for each call.
        EXPECT_EQ(style->GetStandardIcon(5), style->GetStandardIcon(5));
    }
}

TEST_F(XMLStyleTest, IconNamesAndCursors)
{
    EXPECT_EQ(ZeXMLStyle::FindStandardIcon(ZeString("Rotate-Left")), 18);
    EXPECT_EQ(ZeXMLStyle::FindStandardIcon(ZeString("stepsequencer")), 137);
    // An unknown name gives 0, which is also a valid index in the icon table, so a caller cannot
    // tell the two apart by the result.
    EXPECT_EQ(ZeXMLStyle::FindStandardIcon(ZeString("nothing")), 0);
    auto style = Prepare("");
    // Hotspots count in pixels of the 64 pixel bitmap, not of the half size shown at resolution 2:
    // some of them, such as 35 and 36, lie beyond 32.
    const int32_t hotspots[16][2] = {{1, 1},  {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18}, {8, 0}, {14, 5},
                                     {10, 0}, {35, 33}, {30, 18}, {30, 23}, {36, 16}, {10, 0},  {1, 1}, {1, 1}};
    for (int32_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        ZeStyleCursor* cursor = style->GetCursor(i);
        ASSERT_NE(cursor->bitmap, nullptr);
        EXPECT_EQ(cursor->bitmap->GetWidth(), 64);
        EXPECT_EQ(cursor->bitmap->GetResolution(), 2);
        EXPECT_EQ(cursor->hotspotX, hotspots[i][0]);
        EXPECT_EQ(cursor->hotspotY, hotspots[i][1]);
        EXPECT_EQ(cursor->alphaThreshold, 50);
        EXPECT_GE(cursor->slots.Find(0x53637269u), 0);
        EXPECT_EQ(style->GetCursor(i), cursor);
    }
}

TEST_F(XMLStyleTest, ListStylesSortsAndCutsNames)
{
    ZeTestTempFolder folder;
    // The files hold a single letter, so the listing has to go by file names and not by content.
    for (const char* name : {"Charcoal.zestyle", "blue.zestyle", "notes.txt", "My.Style.zestyle"})
        WriteStyleTestFile(folder.Path() + "/" + name, "x");
    ZeVellumar style;
    style.SetStylesFolderOverride(ZeString::FromUTF8(folder.Path()));
    ZeArray<ZeString> names;
    style.ListStyles(names);
    ASSERT_EQ(names.Count(), 3);
    // Sorting disregards case: by character codes "Charcoal" would come before "blue". Just the
    // last extension is cut, which leaves the dot in "My.Style".
    EXPECT_EQ(names[0].ToUTF8(), "blue");
    EXPECT_EQ(names[1].ToUTF8(), "Charcoal");
    EXPECT_EQ(names[2].ToUTF8(), "My.Style");
}

TEST_F(XMLStyleTest, StylesFolderFallsBackWhenDataFoldersCannotBeMade)
{
    // HOME is a file, so neither data folder can be created: the program's folder is used.
    const std::string blocker = m_world.Home() + "/blocker";
    WriteStyleTestFile(blocker, "x");
    ZeTestEnvironment home("HOME", blocker.c_str());
    // The special folders are remembered once found, so a change of HOME has no effect until the
    // cache is emptied.
    ze::detail::ResetSpecialPathCache();
    ZeVellumar style;
    ZeString folder;
    EXPECT_NO_THROW(folder = style.GetStylesFolder());
    EXPECT_FALSE(folder.IsEmpty());
    EXPECT_EQ(folder.ToUTF8().find("blocker"), std::string::npos);
    // The paths found under the blocked HOME are dropped again, so that later tests in the same
    // process do not get them.
    ze::detail::ResetSpecialPathCache();
}

TEST_F(XMLStyleTest, TheStylesFolderIsTheFirstThatHoldsAStyle)
{
    ZeTestTempFolder root;
    const std::string base = root.Path();
    // The names tell what each folder will hold: a style file, a resource file, another kind of
    // file or nothing. "file" is made as a regular file, so "file/ZeVellumars" is a path that
    // cannot exist.
    for (const char* folder : {"empty", "styles", "resources", "other"})
        std::filesystem::create_directories(base + "/" + folder);
    WriteStyleTestFile(base + "/styles/Charcoal.zestyle", "x");
    WriteStyleTestFile(base + "/resources/program.zerf", "x");
    WriteStyleTestFile(base + "/other/notes.txt", "x");
    WriteStyleTestFile(base + "/file", "x");
    struct Case
    {
        const char* name;
        std::vector<std::string> folders;
        std::string expected;
    };
    // The first folder with a style or resource file wins, and neither kind outranks the other. If
    // there is none, the first existing folder is taken, and with no existing folder the result is
    // empty.
    const Case cases[] = {
        {"an empty first folder is passed over", {"empty", "styles"}, "styles"},
        {"resource files count as styles", {"empty", "other", "resources"}, "resources"},
        {"style files win in the order of the folders", {"resources", "styles"}, "resources"},
        {"none holds a style: the first that exists", {"missing", "other", "empty"}, "other"},
        {"a folder under a regular file is passed over", {"file/ZeVellumars", "styles"}, "styles"},
        {"nothing exists", {"missing", "file/ZeVellumars"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<ZeString> folders;
        for (const std::string& f : c.folders)
            folders.Add(ZeString::FromUTF8(base + "/" + f));
        const std::string chosen = ze::detail::FirstFolderWithStyles(folders).ToUTF8();
        // An empty expectation means an empty result, so the base path is not put in front of it.
        EXPECT_EQ(chosen, c.expected.empty() ? std::string() : base + "/" + c.expected);
    }
}

// Every folder's styles are listed (a style in the user's folder never hides the ones beside the
// program), each name once, the first folder's file winning.
TEST_F(XMLStyleTest, TheStylesOfEveryFolderAreListedAndFoundInTheirOrder)
{
    ZeTestTempFolder root;
    const std::string base = root.Path();
    for (const char* folder : {"user", "program"})
        std::filesystem::create_directories(base + "/" + folder);
    WriteStyleTestFile(base + "/user/Broken.zestyle", "x");
    WriteStyleTestFile(base + "/user/Charcoal.zestyle", "x");
    WriteStyleTestFile(base + "/program/Charcoal.zestyle", "x");
    WriteStyleTestFile(base + "/program/slate.zestyle", "x");
    WriteStyleTestFile(base + "/program/notes.txt", "x");
    ZeArray<ZeString> folders;
    // The missing folder comes first on purpose: it must be passed over without an error and
    // without ending the search.
    for (const char* f : {"missing", "user", "program"})
        folders.Add(ZeString::FromUTF8(base + "/" + f));
    ZeArray<ZeString> names;
    ze::detail::ListStylesIn(folders, names);
    std::vector<std::string> listed;
    for (const ZeString& name : names)
        listed.push_back(name.ToUTF8());
    EXPECT_EQ(listed, (std::vector<std::string>{"Broken", "Charcoal", "slate"}));
    struct Case
    {
        const char* name;
        std::string expected;
    };
    // Looking up a name follows the same folder order as the listing, so "Charcoal" opens the
    // user's file and not the one beside the program. An unknown name gives an empty path.
    const Case cases[] = {
        {"Charcoal", base + "/user/Charcoal.zestyle"}, {"slate", base + "/program/slate.zestyle"}, {"Missing", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ze::detail::FindStyleFileIn(folders, ZeString::FromUTF8(c.name)).ToUTF8(), c.expected);
    }
}

TEST_F(XMLStyleTest, AnEmptyMachineWideFolderDoesNotHideTheUsersStyles)
{
    const std::string user = m_world.Home() + "/.local/share/KorvantaProduction/ZeVellumars";
    const std::string common = m_world.Home() + "/.local/share/KorvantaProduction/Common/ZeVellumars";
    std::filesystem::create_directories(user);
    // Both data folders exist, but the machine-wide one is empty. The style in the user's folder
    // has to decide the choice, not the mere existence of a folder.
    std::filesystem::create_directories(common);
    WriteStyleTestFile(user + "/Mine.zestyle", "x");
    ZeVellumar style;
    EXPECT_EQ(style.GetStylesFolder().ToUTF8(), user);
    ZeArray<ZeString> names;
    style.ListStyles(names);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names[0].ToUTF8(), "Mine");
}

TEST_F(XMLStyleTest, WithoutAnyStyleTheErrorIsClearAndNothingIsMadeUnderABlocker)
{
    // The data folders lie under a regular file: they cannot be made, and the folders beside the
    // test program hold no style.
    const std::string blocker = m_world.Home() + "/blocker";
    WriteStyleTestFile(blocker, "x");
    ZeTestEnvironment data("XDG_DATA_HOME", (blocker + "/data").c_str());
    // Both resets are needed: this one makes the new XDG_DATA_HOME count, and the one at the end
    // drops the blocked paths for the tests that follow.
    ze::detail::ResetSpecialPathCache();
    ZeVellumar style;
    const std::string folder = style.GetStylesFolder().ToUTF8();
    EXPECT_EQ(folder.find("blocker"), std::string::npos);
    // Even without a style, the folder returned is a real one that a caller can open.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The configuration is empty and names no style, so the style has to look for one by itself
    // and finds none.
    ZeXMLElement configuration;
    try
    {
        style.LoadSettings(configuration);
        // The test goes on after this failure, so the cache is still reset at its end.
        ADD_FAILURE() << "a style loaded from " << folder;
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "No styles are available. Please reinstall the software.");
    }
    // The attempt to make the data folders must not have replaced the regular file standing in
    // their way.
    EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
    ze::detail::ResetSpecialPathCache();
}

TEST_F(XMLStyleTest, StylesFolderIsTheMachineWideOneByDefault)
{
    // Neither data folder holds a style here, so the machine-wide one is the answer; a style in
    // the user's folder would change that, as tested further up.
    ZeVellumar style;
    EXPECT_EQ(style.GetStylesFolder().ToUTF8(), m_world.Home() + "/.local/share/KorvantaProduction/Common/ZeVellumars");
}
} // namespace
