// Tests of the style object: the built-in style, style selection from a configuration, settings and scaled copies.
#include "style/ZeVellumar.h"

#include "ZeStyleTestSupport.h"
#include "core/ZeException.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// Each test gets a new fixture with empty folders of its own. The usual course is to write style
// files with WriteStyle, take a style from NewStyle, choose a definition with LoadSettings, build
// the fonts, pictures and colours with PrepareElements, and then read values back. Tests of the
// built-in style hand the definition over with SetDefinition instead.
class VellumarTest : public ::testing::Test
{
protected:
    // The temporary folders are members and so exist before SetUp runs; the path is turned into a
    // ZeString once here for every NewStyle call.
    void SetUp() override { m_folder = ZeString::FromUTF8(m_styles.Path()); }

    // The attributes go on the root element of the definition, so a test can set a single style
    // value by its key. The file name without ".zestyle" is the name a configuration uses to ask
    // for the style.
    void WriteStyle(const char* name, const std::string& attributes)
    {
        WriteStyleTestFile(m_styles.Path() + "/" + name + ".zestyle", BuildStyleBytes(m_files.Path(), attributes, ""));
    }

    // The result has no definition yet. The folder override must be in place before LoadSettings,
    // since that call searches the folder for style files.
    std::unique_ptr<ZeVellumar> NewStyle()
    {
        auto style = std::make_unique<ZeVellumar>();
        style->SetStylesFolderOverride(m_folder);
        return style;
    }

    // The style is a library inside a library: the built resource file holds an entry "zestyle"
    // whose stream is again a complete resource library. The outer library is a local and is gone
    // by the time the caller uses the returned one, which the caller owns.
    static std::unique_ptr<ZeResourceLibrary> BuiltInStyle()
    {
        ZeResourceLibrary resources;
        resources.LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        auto library = std::make_unique<ZeResourceLibrary>();
        library->LoadFromStream(resources.GetResource(ZeString("zestyle")).GetStream());
        return library;
    }

    // Declared first so that it is destroyed last among the members. Styles that are locals of a
    // test body die even earlier, so their fonts are released while FreeType is still in use.
    StyleWorld m_world;
    ZeTestTempFolder m_styles;
    // The folder BuildStyleBytes works in, kept apart from m_styles so that the styles folder
    // holds just what a test puts there.
    ZeTestTempFolder m_files;
    ZeString m_folder;
};

// Stores every value as text, numbers and flags included, so the style has to parse them itself;
// this is what lets tests pass values such as "3x". A key that is already present gets the new
// value, and keys not named stay as they are.
ZeXMLElement& Configure(ZeXMLElement& configuration, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    for (const auto& [key, value] : pairs)
        configuration.SetAttribute(ZeHashedString(ZeString::FromUTF8(key)), ZeVariant(ZeString::FromUTF8(value)));
    return configuration;
}

TEST_F(VellumarTest, BuiltInStyleHasEveryPicture)
{
    ZeVellumar style;
    // Ownership of the library moves into the style. A definition set this way counts as fixed,
    // unlike one chosen through LoadSettings.
    style.SetDefinition(BuiltInStyle());
    EXPECT_TRUE(style.IsDefinitionFixed());
    style.PrepareElements(nullptr);
    EXPECT_EQ(style.GetConfiguredMainColor(0), ZeColor::FromHexString(ZeString("2B2D31FF")));
    EXPECT_EQ(style.GetMainColor(3), ZeColor::FromHexString(ZeString("F08A24FF")));
    EXPECT_EQ(style.GetTableColor(0), ZeColor::FromHexString(ZeString("E6E8EBFF")));
    EXPECT_EQ(style.GetTableColor(5), ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_EQ(style.GetStyleValue(37), 64);
    EXPECT_FLOAT_EQ(style.GetStateAlphaFactor(0), 0.45f);
    EXPECT_EQ(style.GetTextShadowAlphaOfType(2), 90);
    // Checks that each font found a real face; the index is streamed so that a failure names the
    // font.
    for (int32_t i = 0; i < ZeXMLStyle::kFontCount; ++i)
        EXPECT_TRUE(style.GetFont(i, nullptr)->HasFace()) << i;
    EXPECT_EQ(style.GetFont(7, nullptr)->GetDescription().height, 40.0);
    EXPECT_EQ(style.GetFont(4, nullptr)->GetCharacterSpacing(), 13);
    // An opaque pixel near the middle and a transparent one in the corner show that each picture
    // was decoded with its alpha, which a blank or fully filled bitmap would not pass.
    for (int32_t i = 0; i < ZeXMLStyle::kBitmapCount; ++i)
    {
        ZeBitmap* bitmap = style.GetBitmap(i);
        EXPECT_EQ(bitmap->GetWidth(), 48) << i;
        EXPECT_EQ(bitmap->GetPixel(24, 20).a, 255) << i;
        EXPECT_EQ(bitmap->GetPixel(0, 0).a, 0) << i;
    }
    EXPECT_EQ(style.GetStandardIcon(45)->GetWidth(), 13);
    EXPECT_NE(style.GetCursor(0)->bitmap, nullptr);
    // The name is empty because the definition was handed over directly and not picked by name
    // from the styles folder.
    EXPECT_TRUE(style.GetStyleName().IsEmpty());
}

TEST_F(VellumarTest, BuiltInStyleFileIsInTheBuiltStylesFolder)
{
    auto style = NewStyle();
    // Replaces the override that NewStyle made, so the search runs over the styles folder of the
    // build and not the empty temporary one.
    style->SetStylesFolderOverride(ZeString::FromUTF8(ZE_BUILT_STYLES_FOLDER));
    // An empty configuration names no style, so the default "Charcoal" must be found.
    ZeXMLElement configuration;
    style->LoadSettings(configuration);
    EXPECT_EQ(style->GetStyleName().ToUTF8(), "Charcoal");
    style->PrepareElements(nullptr);
    EXPECT_EQ(style->GetBitmap(2)->GetWidth(), 48);
}

TEST_F(VellumarTest, PreparingWithoutDefinitionLoadsTheBuiltInStyle)
{
    // BuiltIn() is a library shared by the whole process. It is filled here because
    // PrepareElements falls back to it, and cleared at the end so that later tests do not find it
    // loaded.
    ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
    {
        ZeVellumar style;
        style.PrepareElements(nullptr);
        EXPECT_EQ(style.GetConfiguredMainColor(3), ZeColor::FromHexString(ZeString("F08A24FF")));
    }
    {
        // A style whose first definition stream is cut short has none, and prepares with the
        // built-in one.
        ZeVellumar style;
        ZeMemoryStream stream;
        // The length 8 has to be given: the text starts with a zero byte, and without a length the
        // string would end there and be empty.
        FillStream(stream, std::string("\0\0\0\0\x40\0\0\0", 8));
        EXPECT_THROW(style.LoadDefinition(stream), ZeException);
        // The failed load must leave no half-read definition behind, because PrepareElements takes
        // the built-in style just when there is none.
        EXPECT_FALSE(style.HasDefinition());
        style.PrepareElements(nullptr);
        ASSERT_TRUE(style.HasDefinition());
        EXPECT_EQ(style.GetConfiguredMainColor(3), ZeColor::FromHexString(ZeString("F08A24FF")));
    }
    ZeResourceLibrary::BuiltIn().Clear();
}

TEST_F(VellumarTest, ConfigurationChoosesTheStyleWithFallbacks)
{
    WriteStyle("Charcoal", "TabSetLeftSize=\"5\"");
    WriteStyle("Blue", "TabSetLeftSize=\"7\"");
    // This file exists under the right name but cannot be read as a style, which is a different
    // failure from "Missing", where no file exists at all.
    WriteStyleTestFile(m_styles.Path() + "/Broken.zestyle", "not a style at all");
    struct Case
    {
        const char* style;
        const char* expectedName;
        int32_t expectedValue;
    };
    // "Blue" sorts before "Charcoal", so the value 5 in the fallback rows shows that Charcoal is
    // preferred by its name and not by its place in the list.
    const Case cases[] = {
        {nullptr, "Charcoal", 5}, {"Blue", "Blue", 7}, {"Broken", "Charcoal", 5}, {"Missing", "Charcoal", 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style ? c.style : "(none)");
        auto style = NewStyle();
        ZeXMLElement configuration;
        // The null row leaves the "Style" key out altogether; an empty text would be another case.
        if (c.style)
            Configure(configuration, {{"Style", c.style}});
        style->LoadSettings(configuration);
        style->PrepareElements(nullptr);
        EXPECT_EQ(style->GetStyleName().ToUTF8(), c.expectedName);
        // Style value 12 is the one read from "TabSetLeftSize". Checking it along with the name
        // proves that the definition really came from that file: 5 for Charcoal, 7 for Blue.
        EXPECT_EQ(style->GetStyleValue(12), c.expectedValue);
    }
}

TEST_F(VellumarTest, WithoutCharcoalTheFirstSortedStyleIsTaken)
{
    // B is written before A, so taking A shows that the order of names decides and not the order
    // of creation.
    WriteStyle("B", "TabSetLeftSize=\"2\"");
    WriteStyle("A", "TabSetLeftSize=\"1\"");
    auto style = NewStyle();
    ZeXMLElement configuration;
    style->LoadSettings(configuration);
    EXPECT_EQ(style->GetStyleName().ToUTF8(), "A");
}

TEST_F(VellumarTest, EmptyStylesFolderHasNoStyles)
{
    auto style = NewStyle();
    ZeXMLElement configuration;
    // The try block is used in place of EXPECT_THROW because the message is checked too.
    // LoadSettings throws when the folder has no styles; it does not turn to the built-in style as
    // PrepareElements does without a definition.
    try
    {
        style->LoadSettings(configuration);
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "No styles are available. Please reinstall the software.");
    }
}

TEST_F(VellumarTest, SettingsGoIntoTheDefinitionAndBackOut)
{
    WriteStyle("Charcoal", "MainColor1=\"112233FF\"");
    auto style = NewStyle();
    ZeXMLElement configuration;
    // MainColor1 is left out on purpose, so its value must come from the style file, while
    // MainColor0 comes from the configuration.
    Configure(configuration, {{"Style", "Charcoal"},
                              {"Resize", "1.25"},
                              {"InvertColors", "1"},
                              {"EnableUpperCase", "0"},
                              {"MainColor0", "404040FF"},
                              {"ColorScheme", "3x"}});
    style->LoadSettings(configuration);
    style->PrepareElements(nullptr);
    EXPECT_EQ(style->GetResize(), 1.25);
    EXPECT_TRUE(style->GetInvertColors());
    EXPECT_FALSE(style->GetUpperCase());
    // Inversion works per channel and keeps alpha: 255 - 0x40 = 191 = 0xBF, so 404040FF becomes
    // BFBFBFFF.
    EXPECT_EQ(style->GetMainColor(0), ZeColor::FromHexString(ZeString("BFBFBFFF")));
    EXPECT_EQ(style->GetConfiguredMainColor(1), ZeColor::FromHexString(ZeString("112233FF")));
    EXPECT_EQ(style->GetColorScheme(), 3);

    ZeXMLElement saved;
    // Saving writes the configured colours, not the inverted ones. MainColor0 stays 404040FF
    // beside the invert flag; saving BFBFBFFF would invert it again at the next load. The scheme
    // text "3x" comes back as the parsed number "3".
    style->SaveSettings(saved);
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("Style"), ZeString()).ToUTF8(), "Charcoal");
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("MainColor0"), ZeString()).ToUTF8(), "404040FF");
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("MainColor1"), ZeString()).ToUTF8(), "112233FF");
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("ColorScheme"), ZeString()).ToUTF8(), "3");
    EXPECT_TRUE(style->MatchesSettings(saved));

    ZeXMLElement lower;
    lower.Assign(saved);
    // Style names match without regard to case.
    Configure(lower, {{"Style", "charcoal"}});
    EXPECT_TRUE(style->MatchesSettings(lower));
    ZeXMLElement otherColor;
    otherColor.Assign(saved);
    // One step in a single channel, 33 to 34, is enough to make the settings differ.
    Configure(otherColor, {{"MainColor1", "112234FF"}});
    EXPECT_FALSE(style->MatchesSettings(otherColor));
    // Colours and a colour scheme that the settings do not mention are not compared, so this short
    // element still matches.
    ZeXMLElement bare;
    Configure(bare, {{"Style", "Charcoal"}, {"Resize", "1.25"}, {"InvertColors", "1"}, {"EnableUpperCase", "0"}});
    EXPECT_TRUE(style->MatchesSettings(bare));
}

TEST_F(VellumarTest, ColorSchemeTextsAndMissingResize)
{
    WriteStyle("Charcoal", "");
    struct Case
    {
        const char* text;
        int32_t expected;
        bool written;
    };
    // The text is read as a leading number: "3x" gives 3 and an empty text gives 0. A negative
    // scheme is kept in the style but left out when saving.
    for (const Case c : {Case{"-2", -2, false}, Case{"3x", 3, true}, Case{"", 0, true}})
    {
        SCOPED_TRACE(c.text);
        auto style = NewStyle();
        ZeXMLElement configuration;
        Configure(configuration, {{"ColorScheme", c.text}});
        style->LoadSettings(configuration);
        EXPECT_EQ(style->GetColorScheme(), c.expected);
        // Read before PrepareElements, so it is LoadSettings that puts the missing "Resize" into
        // the definition as "1".
        EXPECT_EQ(style->GetDefinition().GetIndex().GetAttributeString(ZeHashedString("Resize"), ZeString()).ToUTF8(),
                  "1");
        style->PrepareElements(nullptr);
        ZeXMLElement saved;
        style->SaveSettings(saved);
        EXPECT_EQ(saved.FindAttribute(ZeHashedString("ColorScheme")) != nullptr, c.written);
    }
}

TEST_F(VellumarTest, MissingColorSchemeDropsTheConfiguredColours)
{
    WriteStyle("Charcoal", "MainColor0=\"102030FF\"");
    auto style = NewStyle();
    ZeXMLElement configuration;
    // "SetDefaultColors" asks for the colours of scheme 2, but this test has saved no presets. The
    // configured white and the invert flag are then both dropped, and the style file's own
    // 102030FF remains.
    Configure(configuration,
              {{"SetDefaultColors", "1"}, {"ColorScheme", "2"}, {"MainColor0", "FFFFFFFF"}, {"InvertColors", "1"}});
    style->LoadSettings(configuration);
    style->PrepareElements(nullptr);
    EXPECT_EQ(style->GetConfiguredMainColor(0), ZeColor::FromHexString(ZeString("102030FF")));
    EXPECT_FALSE(style->GetInvertColors());
}

TEST_F(VellumarTest, ColorSchemePresetReplacesTheConfiguredColours)
{
    WriteStyle("Charcoal", "MainColor0=\"102030FF\"");
    {
        ZePresetObject owner;
        ZePresetManager presets;
        // Ties the manager to the colour schemes of the style named "Charcoal", the same name the
        // style file carries.
        SetupColorSchemePresets(presets, &owner, ZeString("Charcoal"));
        for (const char* color : {"111111FF", "222222FF", "333333FF"})
        {
            ZeXMLElement* preset = presets.GetTree().AddSubItem(ZeString("preset"));
            preset->SetAttribute(ZeHashedString("name"), ZeVariant(ZeString::FromUTF8(color)));
            preset->SetAttribute(ZeHashedString("MainColor0"), ZeVariant(ZeString::FromUTF8(color)));
            preset->SetAttribute(ZeHashedString("InvertColors"), ZeVariant(0));
        }
        // The manager and its owner end with this block, before the style is created, so the style
        // depends on what Save has stored.
        presets.Save();
    }
    auto style = NewStyle();
    ZeXMLElement configuration;
    Configure(configuration,
              {{"SetDefaultColors", "1"}, {"ColorScheme", "2"}, {"MainColor0", "FFFFFFFF"}, {"InvertColors", "1"}});
    style->LoadSettings(configuration);
    style->PrepareElements(nullptr);
    // Schemes count from zero, so number 2 is the third preset, 333333FF. Its InvertColors of 0
    // also wins over the 1 in the configuration.
    EXPECT_EQ(style->GetConfiguredMainColor(0), ZeColor::FromHexString(ZeString("333333FF")));
    EXPECT_FALSE(style->GetInvertColors());
    EXPECT_EQ(style->GetColorScheme(), 2);
}

TEST_F(VellumarTest, SavingAStyleFileNeverLosesTheOldOne)
{
    WriteStyle("Charcoal", "TabSetLeftSize=\"9\"");
    const std::string path = m_styles.Path() + "/Charcoal.zestyle";
    const std::string before = ReadStyleTestFile(path);
    // A style without a definition refuses to write: the file keeps its bytes.
    ZeVellumar empty;
    EXPECT_THROW(empty.SaveDefinitionToFile(ZeString::FromUTF8(path)), ZeException);
    EXPECT_EQ(ReadStyleTestFile(path), before);

    auto style = NewStyle();
    ZeXMLElement configuration;
    style->LoadSettings(configuration);
    // Changes only the definition in memory; the file still says 9 until the save below.
    style->GetDefinition().GetIndex().SetAttribute(ZeHashedString("TabSetLeftSize"), ZeVariant(11));
    style->SaveDefinitionToFile(ZeString::FromUTF8(path));
    // A second style reads the file from disk, so the 11 cannot come from the first style's
    // memory. The empty configuration leads it to Charcoal again.
    auto reloaded = NewStyle();
    reloaded->LoadSettings(configuration);
    reloaded->PrepareElements(nullptr);
    EXPECT_EQ(reloaded->GetStyleValue(12), 11);
}

TEST_F(VellumarTest, FixedDefinitionIgnoresConfigurations)
{
    ZeVellumar style;
    style.SetDefinition(BuiltInStyle());
    ZeXMLElement configuration;
    Configure(configuration, {{"Style", "Other"}, {"Resize", "2"}});
    style.LoadSettings(configuration);
    // A fixed definition makes LoadSettings return without even keeping the configuration, so
    // neither the unknown style name nor the resize of 2 has an effect.
    EXPECT_EQ(style.GetConfiguration().GetAttributeCount(), 0);
    style.PrepareElements(nullptr);
    EXPECT_EQ(style.GetResize(), 1.0);
}

TEST_F(VellumarTest, ScaledCopiesAreMadeOnceAndRestoreResize)
{
    WriteStyle("Charcoal", "");
    auto style = NewStyle();
    ZeXMLElement configuration;
    Configure(configuration, {{"Resize", "1.25"}});
    style->LoadSettings(configuration);
    style->PrepareElements(nullptr);
    // Scale 1 needs no copy, so the style returns itself.
    EXPECT_EQ(style->GetForScale(1.0), style.get());
    ZeStyle* first = style->GetForScale(1.5);
    ZeStyle* second = style->GetForScale(2.0);
    EXPECT_NE(first, style.get());
    EXPECT_NE(second, first);
    // Asking again for a known scale returns the same object, so the count stays at two.
    EXPECT_EQ(style->GetForScale(1.5), first);
    EXPECT_EQ(style->GetScaledCopyCount(), 2);
    // The scale multiplies the configured resize: 1.25 x 2.0 = 2.5, and so ScaleX(10) gives 25.
    EXPECT_EQ(static_cast<ZeVellumar*>(second)->GetResize(), 2.5);
    EXPECT_EQ(static_cast<ZeVellumar*>(second)->GetScale(), 2.0);
    EXPECT_EQ(second->ScaleX(10), 25);
    // Making copies with larger resizes must not leave those values in the style's own
    // configuration.
    EXPECT_EQ(style->GetConfiguration().GetAttributeString(ZeHashedString("Resize"), ZeString()).ToUTF8(), "1.25");
    // Preparing again discards the copies, since they were made from the earlier state. The
    // pointers first and second must not be used after this line.
    style->PrepareElements(nullptr);
    EXPECT_EQ(style->GetScaledCopyCount(), 0);
}

TEST_F(VellumarTest, CopiesOfAFixedDefinitionBorrowIt)
{
    auto style = std::make_unique<ZeVellumar>();
    style->SetDefinition(BuiltInStyle());
    style->PrepareElements(nullptr);
    ZeResourceLibrary* definition = &style->GetDefinition();
    for (double scale : {1.25, 1.5, 2.0})
    {
        auto* copy = static_cast<ZeVellumar*>(style->GetForScale(scale));
        ASSERT_NE(copy, style.get());
        // Comparing addresses shows that the copy uses the very same library object and does not
        // load one of its own.
        EXPECT_EQ(&copy->GetDefinition(), definition);
        EXPECT_TRUE(copy->IsDefinitionFixed());
        EXPECT_EQ(copy->GetStandardIconSize(), copy->ScaleY(13));
    }
    // Because the definition is shared, a resize left behind by a copy would change the original
    // style; it must read 1.0 again after the last copy.
    EXPECT_EQ(style->GetDefinition().GetIndex().FindAttribute(ZeHashedString("Resize"))->GetValue().ToDouble(), 1.0);
    style.reset(); // the copies go first and leave the definition to the style
}

TEST_F(VellumarTest, FailingCopyLeavesTheStyleToPaint)
{
    WriteStyle("Charcoal", "");
    auto style = NewStyle();
    ZeXMLElement configuration;
    style->LoadSettings(configuration);
    style->PrepareElements(nullptr);
    // The style files disappear: the copy cannot load, so the style itself answers.
    std::remove((m_styles.Path() + "/Charcoal.zestyle").c_str());
    // The original was prepared before its file went away and needs no disk access here, so
    // callers always get a usable style and the failed copy is not kept.
    EXPECT_EQ(style->GetForScale(2.0), style.get());
    EXPECT_EQ(style->GetScaledCopyCount(), 0);
    // The configuration had no "Resize" to begin with, so putting things back means removing the
    // key and not setting it to 1.
    EXPECT_EQ(style->GetConfiguration().FindAttribute(ZeHashedString("Resize")), nullptr);
}

TEST_F(VellumarTest, DescriptionAndClone)
{
    ZeVellumar style;
    ZeStyleDescription record;
    style.GetDescription(record);
    EXPECT_EQ(record.first, 0);
    EXPECT_EQ(record.second, 1);
    EXPECT_EQ(record.typeName.ToUTF8(), "ZeVellumar");
    // Clone returns a raw pointer that the caller owns. The copy of a style without a definition
    // has none either and starts at scale 1.
    std::unique_ptr<ZeStyle> clone(style.Clone());
    auto* vellumar = dynamic_cast<ZeVellumar*>(clone.get());
    ASSERT_NE(vellumar, nullptr);
    EXPECT_FALSE(vellumar->HasDefinition());
    EXPECT_EQ(vellumar->GetScale(), 1.0);
}

// The abstract style's neutral answers.
class PlainStyle final : public ZeStyle
{
public:
    // The overrides do as little as possible and exist so that the class can be instantiated; the
    // answers tested below come from ZeStyle itself.
    void LoadDefinition(ZeStream&) override {}
    void SetDefinition(std::unique_ptr<ZeResourceLibrary>) override {}
    void SaveDefinition(ZeStream&) override {}
    void ListStyles(ZeArray<ZeString>&) override {}
    ZeAlphaMask* GetStandardIcon(int32_t) override { return nullptr; }
    ZeBitmap* GetBitmap(int32_t) override { return nullptr; }
    ZeFont* GetFont(int32_t, const ZeStyleTarget*) override { return nullptr; }
    ZeStyleCursor* GetCursor(int32_t) override { return nullptr; }
};

TEST_F(VellumarTest, AbstractStyleAnswersNeutrally)
{
    PlainStyle style;
    try
    {
        // The base class cannot know how to copy a derived style, so it throws with the service's
        // name and code 1. The result is ignored because reaching the next line is already a
        // failure.
        style.Clone();
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Service \"Clone style\" is not implemented.");
        EXPECT_EQ(e.GetCode(), 1);
    }
    EXPECT_EQ(style.ScaleX(37), 37);
    EXPECT_EQ(style.GetResizeFactor(), 1.0);
    EXPECT_EQ(style.GetStyleValue(3), 255);
    // Without support for scaled copies the style answers with itself for any scale asked here, so
    // a caller need not check for null.
    EXPECT_EQ(style.GetForScale(2.0), &style);
    const ZeColor color = ZeColor::FromRGBA(1, 2, 3, 4);
    EXPECT_EQ(style.AdjustColor(color, 0, 0), color);
    EXPECT_EQ(style.GetHalfTintColor(color), color);
    EXPECT_EQ(style.GetOverlayColor(), ZeColor{});
    EXPECT_EQ(style.GetColor(0, nullptr, 1), ZeColor{});
    EXPECT_FALSE(style.MatchesSettings(*std::make_unique<ZeXMLElement>()));
    // Without a table of its own, a style draws text shadows fully opaque.
    EXPECT_EQ(style.GetTextShadowAlpha(nullptr), 255);
}
} // namespace

TEST_F(VellumarTest, ColorSchemePresetObjectLoadsAndSavesTheStylesColours)
{
    ZeVellumar style;
    // The object works on the style through a pointer, so the style is declared first and outlives
    // it. The style has no definition here; colours and flags can be loaded without one.
    ZeStyleSettingsPresetObject object(&style);
    ZeXMLElement scheme(ZeString("preset"));
    Configure(
        scheme,
        {{"MainColor1", "11223344"}, {"MainColor3", "3366CCFF"}, {"InvertColors", "1"}, {"EnableUpperCase", "0"}});
    EXPECT_TRUE(object.LoadPreset(scheme, nullptr));
    struct Case
    {
        int32_t index;
        const char* color;
    };
    // Missing colours take the defaults of the style settings: grey, and colour 3 without alpha.
    const Case cases[] = {{0, "7F7F7FFF"}, {1, "11223344"}, {2, "7F7F7FFF"}, {3, "3366CCFF"}, {4, "3366CC00"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(style.GetConfiguredMainColor(c.index), ZeColor::FromHexString(ZeString::FromUTF8(c.color)));
        // Both getters agree although the scheme turns inversion on: loading a preset sets the
        // flag and the colours as given, and no PrepareElements has run to invert them.
        EXPECT_EQ(style.GetMainColor(c.index), ZeColor::FromHexString(ZeString::FromUTF8(c.color)));
    }
    EXPECT_TRUE(style.GetInvertColors());
    EXPECT_FALSE(style.GetUpperCase());

    // Saving an already named preset writes the seven keys the scheme file holds.
    ZeXMLElement saved(ZeString("preset"));
    EXPECT_TRUE(object.SavePreset(saved, 0, nullptr, true, ZeString()));
    // Seven keys are the five main colours and the two flags. Colours that were missing from the
    // loaded scheme are written too, with the defaults they took.
    EXPECT_EQ(saved.GetAttributeCount(), 7);
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("MainColor1"), ZeString()), ZeString("11223344"));
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("MainColor4"), ZeString()), ZeString("3366CC00"));
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("InvertColors"), ZeString()), ZeString("1"));
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("EnableUpperCase"), ZeString()), ZeString("0"));

    // An empty scheme gives the defaults: not inverted, upper case on.
    ZeXMLElement empty(ZeString("preset"));
    // The earlier scheme left inversion on and upper case off, so both flags must change here.
    // This shows that missing keys reset the flags and do not keep the old values.
    object.LoadPreset(empty, nullptr);
    EXPECT_FALSE(style.GetInvertColors());
    EXPECT_TRUE(style.GetUpperCase());

    // The two flags are bytes: only the low eight bits of a stored number count.
    ZeXMLElement wide(ZeString("preset"));
    // 256 and 512 both have a low byte of 0. Upper case was on after the empty scheme, so its
    // change to off proves that 512 was read and cut to 0 rather than taken as a nonzero "true".
    Configure(wide, {{"InvertColors", "256"}, {"EnableUpperCase", "512"}});
    object.LoadPreset(wide, nullptr);
    EXPECT_FALSE(style.GetInvertColors());
    EXPECT_FALSE(style.GetUpperCase());
}
