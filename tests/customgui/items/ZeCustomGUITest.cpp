// Tests of the custom GUI project: its settings, text styles, background and item list stored on the
// project element and in project files, the re-attaching of item targets by their text IDs, and the
// row placer of generated items.
#include "customgui/items/ZeCustomGUI.h"

#include "controls/ZeCheckBox.h"
#include "controls/lists/ZeListBox.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "customgui/designer/ZeItemRowPlacer.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "dialogs/ZeListSelectDialog.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/special/ZeFontSelector.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/customgui/model/ZeCustomGUIItemTestSupport.h"
#include "tests/io/ZeMemoryLimitSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/templates/ZeTemplateTestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The fixture's only job is its member: GoogleTest builds a new fixture object for each test, so
// the data scope is set up before a test body and taken down after it. The plain TEST cases
// further down that need one declare it themselves.
class ZeCustomGUITest : public ::testing::Test
{
    cguitest::DataScope m_scope;
};

namespace
{
// One RemapTarget call and what it left behind. The six multiparameters include the name "Tone"
// twice, at index 2 and 5, so that an ID with two matches can be tried.
struct RemapRig
{
    // Declared before host: members are initialised in the order of their declaration, and host's
    // initializer reads this pointer.
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 6);
    ZeTestHost host{plugin};
    ZeString report;
    // Stays -1 unless the attach callback runs, and then holds the index of the last
    // multiparameter passed to it.
    int32_t attachedTo = -1;

    RemapRig()
    {
        plugin->Setup();
        const char* names[] = {"Gain", "Drive", "Tone", "Mix", "Width", "Tone"};
        for (int32_t i = 0; i < 6; ++i)
            ZePluginModulation(*plugin).GetMultiParameter(i)->Name = ZeString::FromLatin1(names[i]);
    }
    // Index and ID go in by reference because RemapTarget may rewrite both. The caption "Knob 1"
    // is the text its messages quote, and the lines collect in the rig's report.
    void Remap(int32_t& index, ZeString& id)
    {
        ZeCustomGUI::RemapTarget(
            *plugin, index, id, ZeString("Knob 1"), [this](ZeMultiParameter& mp) { attachedTo = mp.GetIndex(); },
            report);
    }
};
} // namespace

TEST_F(ZeCustomGUITest, RemapTargetFollowsTheIDs)
{
    // The first two fields are the stored target, the others what index, ID and report must be
    // after the call.
    struct Case
    {
        int32_t index;
        const char* id;
        int32_t resultIndex;
        const char* resultId;
        const char* report;
    };
    // The messages quote the ID as it was stored, so "width" stays in lower case although the
    // multiparameter is called "Width". With "Tone" the second line starts from 2, not 0, because
    // the first match has already moved the index when the search goes on to 5.
    const Case cases[] = {
        // Same name in other letter case: left alone.
        {1, "DRIVE", 1, "DRIVE", ""},
        // No ID (an older project): the current name becomes the ID, the index stays.
        {3, "", 3, "Mix", "Control Knob 1 had no text ID (older version), set to Mix\n"},
        // The multiparameter moved from 3 to 4.
        {3, "width", 4, "width", "Control Knob 1 with ID width remapped from 3 to 4\n"},
        // Two matches: each remaps, the last one wins.
        {0, "Tone", 5, "Tone",
         "Control Knob 1 with ID Tone remapped from 0 to 2\nControl Knob 1 with ID Tone remapped from 2 to 5\n"},
        {2, "Reverb", 2, "Reverb",
         "Control Knob 1 with ID Reverb (but currently Tone) cannot be remapped !!! No such MP found !!!\n"},
        // No target: skipped even with an ID.
        {-1, "Gain", -1, "Gain", ""},
        // An index past the multiparameters is a failed lookup when no name matches.
        {9, "Nothing", 9, "Nothing",
         "Control Knob 1 with ID Nothing (but currently ) cannot be remapped !!! No such MP found !!!\n"},
    };
    for (const Case& c : cases)
    {
        // A new rig for each case, so that the report starts empty and the names are untouched.
        RemapRig rig;
        int32_t index = c.index;
        ZeString id = ZeString::FromLatin1(c.id);
        rig.Remap(index, id);
        EXPECT_EQ(index, c.resultIndex) << c.id;
        EXPECT_EQ(id, ZeString::FromLatin1(c.resultId)) << c.id;
        EXPECT_EQ(rig.report.ToUTF8(), c.report) << c.id;
    }
    // The table leaves out the callback, so one move is followed here: index 0 is "Gain", the ID
    // "Width" is found at 4, and the callback must get that multiparameter.
    RemapRig rig;
    int32_t index = 0;
    ZeString id("Width");
    rig.Remap(index, id);
    EXPECT_EQ(rig.attachedTo, 4);
}

namespace
{
// The order matters. FillProject creates the items in this order and then casts the items at 3, 8,
// 11 and 14 to the knob, panel, text and XY pad classes, and the tests look items up by the same
// positions. A kind inserted in the middle shifts those numbers.
const char* const kAllKinds[] = {"Analyzer", "Button",   "Image",  "Knob", "Menu",  "Meter", "Needle", "Order",
                                 "Panel",    "Selector", "Slider", "Text", "Tuner", "Units", "XYPad"};

// The font library for the text styles' faces.
struct FontScope
{
    // Tests declare this scope before their projects and styles. Locals are destroyed in reverse
    // order, so the library is released after the objects that hold its faces.
    FontScope() { ZeFont::InitializeLibrary(); }
    ~FontScope() { ZeFont::ReleaseLibrary(); }
};

// Store works in both directions, and the kSaving flag in the context selects writing. The context
// only points at the root, which is why the tree is on the heap and handed to the caller.
std::unique_ptr<ZeXMLElement> SaveProject(ZeCustomGUI& project)
{
    auto root = std::make_unique<ZeXMLElement>();
    root->SetName(ZeString("CustomGUI"));
    ZeStoreContext context{ZeStoreContext::kSaving, root.get()};
    project.Store(context);
    return root;
}

// The same Store call without the saving flag reads the tree. The root is not const: a load can
// add missing text style elements to it, so a tree that was loaded need not equal what it was
// before.
void LoadProject(ZeCustomGUI& project, ZeXMLElement& root)
{
    ZeStoreContext context{0, &root};
    project.Store(context);
}

// Turns a tree into a string so that two projects can be compared as a whole. Both sides of a
// comparison must come from here, as the round trip test also writes a tree with the other value
// of the second SaveToStream argument.
std::string TreeBytes(const ZeXMLElement& root)
{
    ZeMemoryStream stream;
    root.SaveToStream(stream, false);
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    // Saving leaves the stream at its end, so it is rewound, or the read would find nothing.
    stream.Seek(0, ZeSeekOrigin::Begin);
    stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

// A project with one item of each kind, settings off their defaults and a background.
void FillProject(ZeCustomGUI& project)
{
    project.settings.snap = 5;
    project.settings.output = ZeString("Devices/Amp.device");
    project.settings.globalText = 0.75;
    project.GetFont(7).face = ZeString("DejaVu Sans");
    project.GetFont(7).height = 14.5;
    project.background = ZeBitmap(4, 3);
    // Four different channel values show a swap of channels in a round trip, which a grey pixel
    // would hide.
    project.background.GetPixels()[5] = ZeColor::FromRGBA(1, 2, 3, 4).ToUInt32();
    int32_t n = 0;
    for (const char* kind : kAllKinds)
    {
        ZeCustomGUIItem* item = project.AddItem(ZeCustomGUIItem::Create(ZeString::FromLatin1(kind)));
        item->name = ZeString::FromLatin1(kind);
        item->x = 10 * n;
        // The counter moves on only here, after x has used it, so item n stands at (10n, 5n). The
        // text item, number 11, is at x 110, which the project file test checks.
        item->y = 5 * n++;
        item->itemColor = ZeColor::FromRGBA(200, 10, 20, 255);
    }
    // These casts are unchecked and hold only as long as the positions match kAllKinds: 3 is the
    // knob, 8 the panel, 11 the text and 14 the XY pad.
    static_cast<ZeCustomGUIKnobItem*>(project.GetItem(3))->units = ZeString("Off;On");
    static_cast<ZeCustomGUIPanelItem*>(project.GetItem(8))->gradientType = 6;
    static_cast<ZeCustomGUITextItem*>(project.GetItem(11))->text = ZeString("Title");
    static_cast<ZeCustomGUIXYPadItem*>(project.GetItem(14))->target2 = 1;
}
} // namespace

TEST_F(ZeCustomGUITest, AProjectWithEveryKindRoundTripsByteForByte)
{
    FontScope fonts;
    ZeCustomGUI project;
    FillProject(project);
    std::unique_ptr<ZeXMLElement> saved = SaveProject(project);
    ZeXMLElement& first = *saved;
    EXPECT_EQ(first.CountSubItems(ZeString("Item")), 15);
    // The reference is taken before the tree is read back, and the last line compares the loaded
    // project with it. That comparison covers the fields without a check of their own, such as the
    // knob's units and the panel's gradient type.
    const std::string bytes = TreeBytes(first);

    // Through the stored form of the tree, as the project file holds it.
    ZeXMLElement reread;
    ZeMemoryStream stream;
    first.SaveToStream(stream, true);
    stream.Seek(0, ZeSeekOrigin::Begin);
    reread.LoadFromStream(stream);
    ZeCustomGUI loaded;
    LoadProject(loaded, reread);
    ASSERT_EQ(loaded.GetItemCount(), 15);
    for (int32_t i = 0; i < 15; ++i)
    {
        EXPECT_EQ(loaded.GetItem(i)->typeName.ToUTF8(), kAllKinds[i]);
        // A loaded item must point at the project that loaded it, not at the one it was saved
        // from.
        EXPECT_EQ(loaded.GetItem(i)->owner, &loaded);
    }
    EXPECT_EQ(loaded.background.GetWidth(), 4);
    EXPECT_EQ(loaded.background.GetPixels()[5], ZeColor::FromRGBA(1, 2, 3, 4).ToUInt32());
    EXPECT_EQ(loaded.GetFont(7).face.ToUTF8(), "DejaVu Sans");
    EXPECT_EQ(loaded.settings.output.ToUTF8(), "Devices/Amp.device");
    EXPECT_TRUE(loaded.loadErrors.IsEmpty()) << loaded.loadErrors.ToUTF8();
    EXPECT_EQ(TreeBytes(*SaveProject(loaded)), bytes);
}

TEST_F(ZeCustomGUITest, SettingsAreWrittenOnlyWhenOffTheirDefaults)
{
    FontScope fonts;
    ZeCustomGUI project;
    std::unique_ptr<ZeXMLElement> saved = SaveProject(project);
    ZeXMLElement& root = *saved;
    // A new project writes no attribute at all, while its eleven text styles and the background
    // have an element even at their defaults.
    EXPECT_EQ(cguitest::Attributes(root), "");
    // Font10 comes between Font6 and Font7 because the number in the name is not the style's
    // index: the element Font10 belongs to style 7.
    EXPECT_EQ(cguitest::SubElements(root),
              "Font0 Font1 Font2 Font3 Font4 Font5 Font6 Font10 Font7 Font8 Font9 Background");
    EXPECT_EQ(cguitest::Attributes(*root.FindSubItem(ZeString("Font10"))), "Font=Roboto");
    project.settings.settingsAdvancedCollapsed = false;
    project.settings.bottomFill = false;
    project.settings.allowCentering = true;
    project.settings.creatorCollapsed = true;
    // Two spaces differ from the empty default, so they must be written, and without being
    // trimmed.
    project.settings.prefix = ZeString("  ");
    project.settings.jpqQuality = 0.5;
    saved = SaveProject(project);
    // The attributes come in the order in which Store writes them, not in the order of the
    // assignments above: CreatorCollapsed was set fourth and is first.
    EXPECT_EQ(cguitest::Attributes(*saved),
              "CreatorCollapsed=1 SettingsAdvancedCollapsed=0 BottomFill=0 AllowCentering=1 JPQQuality=0.5 Prefix=  ");

    // Missing keys give the defaults; a six-digit colour has alpha 255.
    ZeXMLElement element;
    element.SetName(ZeString("CustomGUI"));
    element.SetAttribute(ZeHashedString("BottomColor"), ZeVariant(ZeString("102030")));
    element.SetAttribute(ZeHashedString("SubSizeCount"), ZeVariant(ZeString("2")));
    // The project still holds the values set above. The element has only two keys, so the load
    // must also put back the settings it does not mention: the bottom fill turns from false to
    // true and the prefix becomes empty.
    LoadProject(project, element);
    EXPECT_EQ(project.settings.bottomColor, ZeColor::FromRGBA(0x10, 0x20, 0x30, 255));
    EXPECT_TRUE(project.settings.bottomFill);
    EXPECT_TRUE(project.settings.prefix.IsEmpty());
    EXPECT_EQ(project.settings.subSizeCount, 2);
    // The first argument counts the sizes from 1, the second is how many there are. With two sizes
    // the second is half as large; with three or four the checked values go down by a quarter per
    // step, as 0.75 for the second of three and 0.25 for the fourth of four.
    EXPECT_EQ(ZeCustomGUI::GetSizeFactor(2, 2), 0.5);
    EXPECT_EQ(ZeCustomGUI::GetSizeFactor(3, 4), 0.5);
    EXPECT_EQ(ZeCustomGUI::GetSizeFactor(4, 4), 0.25);
    EXPECT_EQ(ZeCustomGUI::GetSizeFactor(2, 3), 0.75);
}

TEST_F(ZeCustomGUITest, DamagedRealSettingsLoadWithinTheirRanges)
{
    // The opacity factors scale every item's alpha and the disabled opacity is exported as a
    // byte: a damaged project file must not carry a NaN or an endless value into them.
    FontScope fonts;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // An infinite or too large value ends at the nearer bound, as 7.0 at 2.0 and -3.0 at 0.0. A
    // NaN is near to neither bound, so the setting gets a value of its own within the range, such
    // as 0.12 for the disabled opacity. The last row shows that a value in range is left alone.
    struct Case
    {
        const char* key;
        double stored;
        double expected;
        // A pointer to the member lets one loop check settings of different names.
        double ZeCustomGUISettings::*field;
    } cases[] = {
        {"GlobalShadows", nan, 1.0, &ZeCustomGUISettings::globalShadows},
        {"GlobalShadows", 7.0, 2.0, &ZeCustomGUISettings::globalShadows},
        {"GlobalKnobBorders", -3.0, 0.0, &ZeCustomGUISettings::globalKnobBorders},
        {"GlobalText", inf, 2.0, &ZeCustomGUISettings::globalText},
        {"GridAlpha", 1e300, 1.0, &ZeCustomGUISettings::gridAlpha},
        {"DisabledAlpha", nan, 0.12, &ZeCustomGUISettings::disabledAlpha},
        {"DisabledAlpha", -inf, 0.0, &ZeCustomGUISettings::disabledAlpha},
        {"JPQQuality", 1.5, 1.0, &ZeCustomGUISettings::jpqQuality},
        {"Animate", nan, 0.01, &ZeCustomGUISettings::animate},
        {"Animate", 0.5, 0.5, &ZeCustomGUISettings::animate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        ZeXMLElement element;
        element.SetName(ZeString("CustomGUI"));
        element.SetAttribute(ZeHashedString(ZeString::FromUTF8(c.key)), ZeVariant(c.stored));
        ZeCustomGUI project;
        LoadProject(project, element);
        // The member access c.field binds more tightly than the .* operator, so this reads the
        // setting that the case points at. The comparison is exact because a held value is the
        // bound itself.
        EXPECT_EQ(project.settings.*c.field, c.expected);
    }
}

TEST_F(ZeCustomGUITest, TextStylesLiveUnderTheirFixedElementNames)
{
    FontScope fonts;
    ZeXMLElement element;
    element.SetName(ZeString("CustomGUI"));
    // Style 7 must find its height here, under Font10, and not under the name that matches its
    // index.
    element.AddSubItem(ZeString("Font10"))->SetAttribute(ZeHashedString("Height"), ZeVariant(12.0));
    ZeXMLElement* style = element.AddSubItem(ZeString("Font0"));
    style->SetAttribute(ZeHashedString("Font"), ZeVariant(ZeString("No Such Face Anywhere")));
    style->SetAttribute(ZeHashedString("IncludeGlobalFonts"), ZeVariant(false));
    ZeCustomGUI project;
    // Style 8 has no element in this tree. Its height is moved off the default first, so the 20.0
    // expected below can only come from the load resetting it.
    project.GetFont(8).height = 33.0;
    LoadProject(project, element);
    EXPECT_DOUBLE_EQ(project.GetFont(7).height, 12.0);
    EXPECT_DOUBLE_EQ(project.GetFont(8).height, 20.0);
    // The tree had no Font7, so the load itself has added the element.
    EXPECT_NE(element.FindSubItem(ZeString("Font7")), nullptr);
    EXPECT_FALSE(project.GetFont(0).includeGlobalFonts);
    // A face that is not found is no reason to stop: the load notes it in loadErrors and goes on,
    // and the other attributes of the same style, here IncludeGlobalFonts, still take effect.
    EXPECT_EQ(project.loadErrors.ToUTF8(), "Could not load font No Such Face Anywhere.\n");
    EXPECT_EQ(project.GetFont(8).face.ToUTF8(), "Roboto");
}

TEST_F(ZeCustomGUITest, TextStyleFacesFollowTheSizeVariantsAndStopAtAFaceThatFails)
{
    FontScope fonts;
    ZeCustomGUIFont style;
    style.face = ZeString("DejaVu Sans");
    style.height = 20.0;
    style.spaceBetweenChars = 0.5;
    style.verticalShift = 3;
    style.verticalSpace = -2;
    ZeString errors;
    // Prepares the sizes 1 to 3, whose factors are 1, 0.75 and 0.5. A height of 20 so becomes 20,
    // 15 and 10.
    style.PrepareFonts(3, errors);
    EXPECT_TRUE(errors.IsEmpty());
    const double heights[] = {20.0, 15.0, 10.0};
    // Spacing is counted in 1/64 pixel: 0.5 x 64 = 32 at full size, then 32 x 0.75 = 24 and 32 x
    // 0.5 = 16.
    const int32_t spacing[] = {32, 24, 16};
    // A shift of 3 gives 2.25 at the second size and 1.5 at the third. Both end at 2, the tie
    // because it goes to the even number.
    const int32_t shifts[] = {3, 2, 2};
    for (int32_t size = 1; size <= 3; ++size)
    {
        SCOPED_TRACE(size);
        EXPECT_TRUE(style.GetFont(size).HasFace());
        // Only the size of the height is compared, so its sign in the description does not matter
        // here.
        EXPECT_DOUBLE_EQ(std::fabs(style.GetFont(size).GetDescription().height), heights[size - 1]);
        EXPECT_EQ(style.GetSpacing64(size), spacing[size - 1]);
        EXPECT_EQ(style.GetVerticalShift(size), shifts[size - 1]);
    }
    EXPECT_EQ(style.GetVerticalSpace(3), -1);

    ZeCustomGUIFont missing;
    missing.face = ZeString("No Such Face Anywhere");
    missing.PrepareFonts(3, errors);
    // One line for three sizes: preparing ends at the first face that fails instead of repeating
    // the message. The exact comparison also relies on errors being still empty after the first
    // style.
    EXPECT_EQ(errors.ToUTF8(), "Could not load font No Such Face Anywhere.\n");
    for (int32_t size = 1; size <= 3; ++size)
        EXPECT_FALSE(missing.GetFont(size).HasFace()) << size;
}

// The canvas font of a style at a scale: the face at the scaled height, the spacing in 1/64 pixel
// and the two shifts scaled and rounded with ties to even; past the int range they are held.
TEST_F(ZeCustomGUITest, CanvasFontScalesTheSpacingAndShiftsRoundingTiesToEven)
{
    struct Case
    {
        const char* name;
        double spacing;
        int32_t shift;
        int32_t space;
        double scale;
        int32_t spacing64;
        int32_t scaledShift;
        int32_t scaledSpace;
    };
    // The rows with halves show both directions of a tie: 5 x 0.5 = 2.5 goes down to 2 and 3 x 0.5
    // = 1.5 goes up to 2, with the negative values mirrored. In the quarter row a space of 2 x
    // 0.25 = 0.5 becomes 0. The last row overflows int32_t, so a positive shift is held at the
    // largest value and a negative space at the smallest.
    const Case cases[] = {
        {"full size", 0.5, 3, -2, 1.0, 32, 3, -2},
        {"doubled", 0.5, 3, -2, 2.0, 64, 6, -4},
        {"halves rounding down to even", 1.0 / 128, 5, -5, 0.5, 0, 2, -2},
        {"halves rounding up to even", 3.0 / 128, 3, -3, 0.5, 1, 2, -2},
        {"three quarters", 0.5, 3, -2, 0.75, 24, 2, -2},
        {"a quarter of a negative spacing", -1.0, 7, 2, 0.25, -16, 2, 0},
        {"a huge scale", 0.5, 3, -2, 1e300, INT32_MAX, INT32_MAX, INT32_MIN},
    };
    FontScope fonts;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCustomGUIFont style;
        style.face = ZeString("DejaVu Sans");
        style.spaceBetweenChars = c.spacing;
        style.verticalShift = c.shift;
        style.verticalSpace = c.space;
        style.PrepareCanvasFont(c.scale);
        const ZeFont& font = style.GetCanvasFont();
        EXPECT_TRUE(font.HasFace());
        // The cases do not set a height, so 20.0 is the style's default. The height is a double
        // and follows the scale even at 1e300, where the integer values are held.
        EXPECT_DOUBLE_EQ(std::fabs(font.GetDescription().height), 20.0 * c.scale);
        EXPECT_EQ(font.GetCharacterSpacing(), c.spacing64);
        EXPECT_EQ(font.GetVerticalShift(), c.scaledShift);
        EXPECT_EQ(font.GetVerticalSpace(), c.scaledSpace);
    }
}

// A face that cannot be made, or a scale that is not a number, leaves the font as it was: its face,
// spacing and shifts.
TEST_F(ZeCustomGUITest, AFontThatCannotBeRebuiltKeepsItsFaceSpacingAndShifts)
{
    struct Case
    {
        const char* name;
        const char* face;
        double scale;
    };
    const Case cases[] = {
        {"unknown face", "No Such Face Anywhere", 2.0},
        {"NaN", "DejaVu Sans", std::numeric_limits<double>::quiet_NaN()},
        {"infinity", "DejaVu Sans", std::numeric_limits<double>::infinity()},
        {"minus infinity", "DejaVu Sans", -std::numeric_limits<double>::infinity()},
    };
    FontScope fonts;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCustomGUIFont style;
        style.face = ZeString("DejaVu Sans");
        style.spaceBetweenChars = 0.5;
        style.verticalShift = 3;
        style.verticalSpace = -2;
        // The first build succeeds and sets the values the font must keep: a spacing of 0.5 x 64 =
        // 32, a shift of 3 and a space of -2.
        style.PrepareCanvasFont(1.0);
        ZeFont& font = style.GetCanvasFont();
        const ZeFontFace* face = font.GetFace();
        // Without this check two null faces would compare equal below and the test would pass with
        // no face at all.
        ASSERT_NE(face, nullptr);

        style.face = ZeString::FromLatin1(c.face);
        // Spacing and shifts are changed to other values before the failing call. If only the face
        // were kept, the new spacing or a shift of 9 would show up in the font.
        style.spaceBetweenChars = 2.0;
        style.verticalShift = 9;
        style.verticalSpace = 9;
        // The font passed in is the style's own canvas font. False reports that it was not
        // rebuilt, and the pointer comparison that follows asks for the very same face object, not
        // an equal one.
        EXPECT_FALSE(style.ApplyShadowStyle(font, c.scale));
        EXPECT_EQ(font.GetFace(), face);
        EXPECT_EQ(font.GetCharacterSpacing(), 32);
        EXPECT_EQ(font.GetVerticalShift(), 3);
        EXPECT_EQ(font.GetVerticalSpace(), -2);
    }
}

// A face name without a bold italic file of its own still gives every size variant a face, made
// bold and italic synthetically, instead of a load error.
TEST_F(ZeCustomGUITest, ABoldItalicStyleOfAFamilyWithoutThatFileStillPreparesItsFaces)
{
    FontScope fonts;
    ZeCustomGUIFont style;
    style.face = ZeString("Roboto");
    style.bold = true;
    style.italic = true;
    ZeString errors;
    style.PrepareFonts(2, errors);
    // Compared as text rather than by IsEmpty, so that a failing run prints the message.
    EXPECT_EQ(errors.ToUTF8(), "");
    for (int32_t size = 1; size <= 2; ++size)
    {
        SCOPED_TRACE(size);
        EXPECT_TRUE(style.GetFont(size).HasFace());
    }
}

// A project that does not load leaves the open one as it was: settings, text styles, background and
// items.
TEST_F(ZeCustomGUITest, AFailedLoadLeavesTheOpenProjectUntouched)
{
    FontScope fonts;
    // Each damage function changes a tree that is otherwise valid. The lambdas capture nothing,
    // which is what lets them convert to a plain function pointer.
    struct Case
    {
        const char* name;
        void (*damage)(ZeXMLElement&);
        const char* message;
    };
    // The first case gives the background ten bytes that are no picture. The other two append an
    // item after the good ones, so the load has already read the settings, styles and a knob when
    // it fails, and none of these may reach the open project.
    const Case cases[] = {
        {"short background",
         [](ZeXMLElement& root) { root.FindSubItem(ZeString("Background"))->SetBuffer("TRUEVISION", 10, false); },
         "Invalid file contents. No TGA header present."},
        {"unknown type",
         [](ZeXMLElement& root)
         { root.AddSubItem(ZeString("Item"))->SetAttribute(ZeHashedString("Type"), ZeVariant(ZeString("Dial"))); },
         "Unknown item type: Dial"},
        {"no type", [](ZeXMLElement& root) { root.AddSubItem(ZeString("Item")); },
         "Could not find required attribute (Type)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCustomGUI project;
        FillProject(project);
        // Taken before the load. The pointer below adds what bytes cannot show: the open project
        // must keep its own item objects, not get equal new ones.
        const std::string before = TreeBytes(*SaveProject(project));
        ZeCustomGUIItem* firstItem = project.GetItem(0);

        ZeCustomGUI other;
        // The tree to be loaded differs from the open project in a setting, a text style and its
        // items, so a part of it taken over would change the bytes.
        other.settings.snap = 77;
        other.GetFont(2).height = 40.0;
        other.AddItem(ZeCustomGUIItem::Create(ZeString("Knob")));
        std::unique_ptr<ZeXMLElement> damaged = SaveProject(other);
        c.damage(*damaged);
        try
        {
            LoadProject(project, *damaged);
            // Reached only when the load does not throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "loaded";
        }
        catch (const ZeException& error)
        {
            EXPECT_EQ(error.GetMessage().ToUTF8(), c.message);
        }
        EXPECT_EQ(project.GetItem(0), firstItem);
        EXPECT_EQ(TreeBytes(*SaveProject(project)), before);
    }
    // A project saved without a background loads with none.
    ZeCustomGUI empty;
    std::unique_ptr<ZeXMLElement> root = SaveProject(empty);
    ZeCustomGUI project;
    FillProject(project);
    // The counterpart to the cases above: a load that succeeds replaces everything, so the fifteen
    // items and the 4 x 3 background of the filled project are gone afterwards.
    LoadProject(project, *root);
    EXPECT_EQ(project.background.GetWidth(), 0);
    EXPECT_EQ(project.GetItemCount(), 0);
}

// Loading items appends them one by one: a child that fails stops the rest and leaves those made
// before it in the GUI.
TEST_F(ZeCustomGUITest, ItemsLoadedBeforeAFailingChildStay)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> types; // null: an "Item" without a "Type"
        std::vector<const char*> kept;
        const char* message;
    };
    // The first row also shows that a type is found in any letter case: "knob" creates an item
    // whose type name is "Knob". In the other rows a good type follows the failing one, and its
    // absence from the kept list shows that loading stopped there.
    const Case cases[] = {
        {"all known", {"knob", "Text"}, {"Knob", "Text"}, nullptr},
        {"unknown in the middle", {"Knob", "Dial", "Text"}, {"Knob"}, "Unknown item type: Dial"},
        {"no type second", {"Slider", nullptr, "Knob"}, {"Slider"}, "Could not find required attribute (Type)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCustomGUI project;
        // An item that is there before the load. It must stay at index 0 and stay unselected, so
        // the loaded items start at index 1.
        project.AddItem(ZeCustomGUIItem::Create(ZeString("Image")));
        ZeXMLElement items(ZeString("Items"));
        for (const char* type : c.types)
        {
            ZeXMLElement* item = items.AddSubItem(ZeString("Item"));
            // A null type leaves out the attribute altogether, which gives another message than an
            // unknown type.
            if (type != nullptr)
                item->SetAttribute(ZeHashedString("Type"), ZeVariant(ZeString::FromUTF8(type)));
        }
        ZeStoreContext context{0, &items};
        std::string message;
        try
        {
            // Called directly and not through LoadProject: here the items made before a failure
            // stay, whereas a whole project load that fails changes nothing. With true as the
            // second argument the loaded items are expected to be selected.
            project.StoreItems(context, true);
        }
        catch (const ZeException& error)
        {
            message = error.GetMessage().ToUTF8();
        }
        // The message stays empty when nothing was thrown, which is how the row without a failure
        // passes.
        EXPECT_EQ(message, c.message != nullptr ? c.message : "");
        // An assertion, because the loop below reads items by index up to this count.
        ASSERT_EQ(project.GetItemCount(), 1 + static_cast<int32_t>(c.kept.size()));
        EXPECT_FALSE(project.GetItem(0)->selected);
        for (size_t i = 0; i < c.kept.size(); ++i)
        {
            EXPECT_EQ(project.GetItem(1 + static_cast<int32_t>(i))->typeName.ToUTF8(), c.kept[i]);
            EXPECT_TRUE(project.GetItem(1 + static_cast<int32_t>(i))->selected);
        }
    }
}

TEST_F(ZeCustomGUITest, ProjectFilesKeepTheProjectAcrossSaves)
{
    FontScope fonts;
    ZeTestTempFolder folder;
    const ZeString path = ZeString::FromUTF8(folder.Path() + "/Amp.gui");
    ZeCustomGUI project;
    FillProject(project);
    // The switch is static and so shared by the whole process. Its old value is put back right
    // after the save, or later tests would write their files in another form.
    const bool oldZBL = ZeXMLElement::GetDisableZBL();
    ZeXMLElement::SetDisableZBL(true);
    project.SaveToFile(path);
    ZeXMLElement::SetDisableZBL(oldZBL);
    EXPECT_EQ(project.filePath, path);
    std::ifstream file(folder.Path() + "/Amp.gui", std::ios::binary);
    const std::string head(std::istreambuf_iterator<char>(file), {});
    // With the switch on, the root element can be read in the file as plain text. The load below
    // uses the restored setting and must still accept the file.
    EXPECT_NE(head.find("<CustomGUI"), std::string::npos);
    ZeCustomGUI loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(TreeBytes(*SaveProject(loaded)), TreeBytes(*SaveProject(project)));
    // A file that is not a project changes nothing.
    std::ofstream(folder.Path() + "/Bad.gui") << "not a tree";
    // After the failed load the project must keep its items and also the path of the file it came
    // from, as a later save may depend on that path.
    EXPECT_THROW(loaded.LoadFromFile(ZeString::FromUTF8(folder.Path() + "/Bad.gui")), ZeException);
    EXPECT_EQ(loaded.GetItemCount(), 15);
    EXPECT_EQ(loaded.filePath, path);
    // Colour inversion of the whole project touches colours only.
    loaded.InvertColors();
    // The item colour is left out of the inversion: it is still the 200, 10, 20 of FillProject.
    // The text item's own colour does change, to black, and stays opaque.
    EXPECT_EQ(loaded.GetItem(0)->itemColor, ZeColor::FromRGBA(200, 10, 20, 255));
    EXPECT_EQ(static_cast<ZeCustomGUITextItem*>(loaded.GetItem(11))->color, ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_EQ(loaded.GetItem(11)->x, 110);
}

// A project file whose positions, sizes, settings and text style lengths lie far beyond a million
// pixels (29 ones read as 1729917383, the wrapped value; 99999999999 as 1215752191) loads them
// within a million pixels either way, renders its items from those (the button's strip of two frames
// is twice its height) and saves what it loaded; a second load gives the same project.
TEST_F(ZeCustomGUITest, HugeLengthsOfAProjectFileLoadWithinAMillionPixels)
{
    ZeTestTempFolder folder;
    ZeCustomGUI project;
    project.LoadFromFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/customgui/huge-lengths.xml"));
    // Loading a file renders its items as well, and a failure there would be noted in renderError,
    // so an empty text shows that the held sizes could be rendered.
    EXPECT_TRUE(project.renderError.IsEmpty()) << project.renderError.ToUTF8();
    EXPECT_EQ(project.settings.snap, 1000000);
    EXPECT_EQ(project.settings.blurRadius, 1000000);
    EXPECT_EQ(project.settings.bottomStretchSize, -1000000);
    EXPECT_EQ(project.settings.overrideHeight, 1000000);
    EXPECT_EQ(project.GetFont(1).spaceBetweenChars, 1000000.0);
    EXPECT_EQ(project.GetFont(1).verticalShift, 1000000);
    EXPECT_EQ(project.GetFont(1).verticalSpace, -1000000);
    ASSERT_EQ(project.GetItemCount(), 2);
    auto& button = static_cast<ZeCustomGUIButtonItem&>(*project.GetItem(0));
    EXPECT_EQ(button.x, -1000000);
    EXPECT_EQ(button.y, 7);
    // The lower end matters too: the button's width is 1 while the panel below loads with a height
    // of 0.
    EXPECT_EQ(button.width, 1);
    EXPECT_EQ(button.height, 1000000);
    EXPECT_EQ(button.corner, -1000000);
    EXPECT_EQ(button.rectRound, 1000000);
    EXPECT_EQ(button.textShiftX, 1000000);
    EXPECT_EQ(button.textShiftY, -1000000);
    EXPECT_EQ(button.strip.GetWidth(), 1);
    // Two frames of 1000000 pixels each, one below the other. The strip follows the held height,
    // not the number in the file.
    EXPECT_EQ(button.strip.GetHeight(), 2000000);
    const ZeCustomGUIItem& panel = *project.GetItem(1);
    EXPECT_EQ(panel.x, 999999);
    EXPECT_EQ(panel.y, -1000000);
    EXPECT_EQ(panel.width, 1000000);
    EXPECT_EQ(panel.height, 0);

    std::unique_ptr<ZeXMLElement> saved = SaveProject(project);
    // FindSubItem gives the first "Item" element, which is the button. The saved text must have
    // the held numbers, so that the file's original lengths do not come back with the next load.
    const std::string stored = cguitest::Attributes(*saved->FindSubItem(ZeString("Item")));
    EXPECT_NE(stored.find("Pos=-1000000,7 Size=1,1000000"), std::string::npos) << stored;
    const ZeString path = ZeString::FromUTF8(folder.Path() + "/Huge.gui");
    project.SaveToFile(path);
    ZeCustomGUI again;
    again.LoadFromFile(path);
    EXPECT_EQ(TreeBytes(*SaveProject(again)), TreeBytes(*saved));
}

// Three panels of 23000 x 23000 pixels: each is within the caps (a layer just under 2 GB), but the
// memory cannot hold their rendering. The load fails with the system's own error and the open
// project keeps its settings, items, background and file. Run in a child process whose address
// space is limited to what it maps now plus 300 MB.
TEST_F(ZeCustomGUITest, AProjectWhoseItemsTheMemoryCannotRenderFailsAndKeepsTheOpenOne)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators stop the process when a limited address space runs out instead of
    // failing the allocation.
    GTEST_SKIP() << "the address-space limit needs the plain allocator";
#endif
    // In this style the child process starts the test program anew and runs up to the death test,
    // rather than going on from a copy of a process that may have several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The whole scenario sits in a lambda that EXPECT_EXIT runs in the child, so neither the
    // memory limit nor the early exit touches the process with the other tests.
    const auto run = []
    {
        ZeCustomGUI project;
        project.settings.snap = 5;
        project.background = ZeBitmap(4, 3);
        ZeCustomGUIItem* kept = project.AddItem(std::make_unique<ZeCustomGUIPanelItem>());
        kept->name = ZeString("Kept");
        kept->width = kept->height = 2;
        // Gives the project a working background 4 pixels wide. The check after the failure uses
        // that width to see that the rendered state is kept too.
        project.RenderBackground(1);
        const std::string before = TreeBytes(*SaveProject(project));
        // A layer of 23000 x 23000 pixels at 4 bytes takes 2116000000 bytes, about seven times the
        // 300 MB the child may still map.
        const ZeString path = ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/customgui/huge-items.xml");
        // Exit code 0: the system's error (code 256) with the project as it was; 4: the project
        // changed; 1: std::bad_alloc.
        ze::test::ExitUnderMemoryLimit(
            [&]
            {
                try
                {
                    project.LoadFromFile(path);
                }
                catch (const ZeException&)
                {
                    // The project was never saved or loaded, so its path must still be empty. The
                    // owner is checked because the kept item must go on pointing at this project.
                    const bool same = TreeBytes(*SaveProject(project)) == before && project.filePath.IsEmpty() &&
                                      project.GetItemCount() == 1 && project.GetItem(0)->owner == &project &&
                                      project.workingBackground.GetWidth() == 4;
                    // Ends the child at once with a code of its own, so that a changed project
                    // cannot be mistaken for the expected error.
                    if (!same)
                        _exit(4);
                    // Passes the error on to ExitUnderMemoryLimit, which turns it into the exit
                    // code. Swallowing it here would hide which error it was.
                    throw;
                }
            },
            300LL * 1024 * 1024);
    };
    // The empty pattern accepts whatever the child writes to stderr, so the exit code alone
    // decides.
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// A slider's count of small unit lines is read within 0 to 64: a count of 2^31 - 1 would have the
// render draw billions of lines between two marks, and the load would not end.
TEST_F(ZeCustomGUITest, TheSmallLineCountOfAProjectFileLoadsWithinItsRange)
{
    ZeCustomGUI project;
    project.LoadFromFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/customgui/huge-counts.xml"));
    EXPECT_TRUE(project.renderError.IsEmpty()) << project.renderError.ToUTF8();
    ASSERT_EQ(project.GetItemCount(), 3);
    // The first and third slider ask for too many lines and end at the upper bound, the second
    // ends at the lower one.
    const int32_t expected[] = {64, 0, 64};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(project.GetItem(i)->name.ToUTF8());
        // The cast is unchecked, so the data file must hold nothing but sliders.
        EXPECT_EQ(static_cast<ZeCustomGUISliderItem&>(*project.GetItem(i)).unitSmallCount, expected[i]);
    }
}

// A text style's height and width are read within the font window's ranges: a height of "inf"
// (or "1e999") stayed infinite at every reduction of the face's size, and the load never ended.
TEST_F(ZeCustomGUITest, TextStyleSizesOfAProjectFileLoadWithinTheirRanges)
{
    FontScope fonts;
    ZeTestTempFolder folder;
    struct Case
    {
        const char* height;
        const char* width;
        double expectedHeight;
        double expectedWidth;
    };
    // Heights are held within 1 to 1000 and widths within 0 to 1000, so "-0" gives a height of 1
    // but a width of 0. "nan" gives 20 and 0. 2147483648 and 4294967296 are 2^31 and 2^32, which
    // would turn negative or zero on a detour through a 32-bit integer. The last row is in range
    // and stays.
    const Case cases[] = {
        {"inf", "inf", 1000.0, 1000.0},     {"1e999", "-inf", 1000.0, 0.0},    {"-inf", "1e308", 1.0, 1000.0},
        {"nan", "nan", 20.0, 0.0},          {"1e308", "0", 1000.0, 0.0},       {"2147483648", "-0", 1000.0, 0.0},
        {"4294967296", "12", 1000.0, 12.0}, {"-0", "4294967296", 1.0, 1000.0}, {"30", "0", 30.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.height) + " " + c.width);
        const std::string path = folder.Path() + "/Sizes.gui";
        // The stream is a temporary: it is closed at the end of this statement, so the text is in
        // the file before the load opens it. Each case overwrites the same file.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CustomGUI><Font1 Font=\"DejaVu Sans\" "
                               "Height=\""
                            << c.height << "\" Width=\"" << c.width << "\"/></CustomGUI>\n";
        ZeCustomGUI project;
        project.LoadFromFile(ZeString::FromUTF8(path));
        EXPECT_TRUE(project.loadErrors.IsEmpty()) << project.loadErrors.ToUTF8();
        ZeCustomGUIFont& style = project.GetFont(1);
        EXPECT_EQ(style.height, c.expectedHeight);
        EXPECT_EQ(style.width, c.expectedWidth);
        ASSERT_TRUE(style.GetFont(1).HasFace());
        // The face itself must have the held height, not just the style's field.
        EXPECT_EQ(style.GetFont(1).GetDescription().height, c.expectedHeight);
    }
}

TEST_F(ZeCustomGUITest, HitTestPrefersSelectedItems)
{
    ZeCustomGUI project;
    for (int32_t i = 0; i < 3; ++i)
    {
        ZeCustomGUIItem* item = project.AddItem(std::make_unique<ZeCustomGUIPanelItem>());
        // The panels overlap: they cover x from 0 to 39, 10 to 49 and 20 to 59, and y from 0 to
        // 39. The point (25, 5) lies in all three.
        item->x = 10 * i;
        item->width = item->height = 40;
    }
    // With nothing selected the lowest index wins.
    EXPECT_EQ(project.HitTestItem(ZePoint{25, 5}), 0);
    project.GetItem(2)->selected = true;
    EXPECT_EQ(project.HitTestItem(ZePoint{25, 5}), 2);
    project.GetItem(2)->enabled = false;
    project.GetItem(0)->selectable = false;
    // Item 2 is still selected but disabled, and item 0 cannot be selected, so both are passed
    // over and item 1 is left.
    EXPECT_EQ(project.HitTestItem(ZePoint{25, 5}), 1);
    EXPECT_EQ(project.HitTestItem(ZePoint{60, 5}), -1);
    // The last pixel of item 1, as 10 + 40 - 1 = 49. The point is also inside item 2, which is
    // disabled.
    EXPECT_EQ(project.HitTestItem(ZePoint{49, 39}), 1);
}

// The canvas cursor over a selected item: move inside, sizing within 8 pixels of the right and bottom
// edges (both at the corner), move only while several items are selected; nothing elsewhere. The
// point is in canvas pixels, mapped through the painted background's place and scale.
TEST_F(ZeCustomGUITest, TheCanvasCursorShowsWhatADragOnASelectedItemDoes)
{
    ZeCustomGUI project;
    for (int32_t i = 0; i < 2; ++i)
    {
        ZeCustomGUIItem* item = project.AddItem(std::make_unique<ZeCustomGUIPanelItem>());
        item->x = 10 + 200 * i;
        item->y = 20;
        item->width = 100;
        item->height = 50;
    }
    // The background painted at twice its size, 30 pixels right of and 40 below the canvas corner.
    project.imageRect = ZeRect{30, 40, 30 + 2 * 400 - 1, 40 + 2 * 200 - 1};
    project.canvasScale = 2.0;
    // Turns a point of the project into canvas pixels, the reverse of what GetCanvasCursor has to
    // do: (105, 30) becomes (240, 100).
    const auto at = [](int32_t x, int32_t y) { return ZePoint{30 + 2 * x, 40 + 2 * y}; };
    struct Case
    {
        const char* name;
        ZePoint point;
        int32_t expected;
    };
    // The selected item covers x from 10 to 109 and y from 20 to 69. Eight pixels from the right
    // edge is x from 102 to 109, so 101 still moves and 105 sizes. The bottom zone is y from 62 to
    // 69 in the same way.
    const Case cases[] = {
        {"inside", at(50, 30), 9},           {"right edge", at(105, 30), 12},           {"bottom edge", at(50, 65), 11},
        {"corner", at(109, 69), 10},         {"just left of the edge", at(101, 30), 9}, {"outside", at(150, 30), 0},
        {"unselected item", at(250, 30), 0},
    };
    project.GetItem(0)->selected = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(project.GetCanvasCursor(c.point), c.expected);
    }
    project.GetItem(1)->selected = true;
    EXPECT_EQ(project.GetCanvasCursor(at(109, 69)), 9) << "several selected items only move";
    // This point is in the corner zone of the second item, which covers x from 210 to 309. Alone
    // it would size the item, but with two selected it moves them.
    EXPECT_EQ(project.GetCanvasCursor(at(305, 65)), 9);
    project.GetItem(1)->enabled = false;
    EXPECT_EQ(project.GetCanvasCursor(at(250, 30)), 0) << "a disabled item is not grabbed";
}

TEST_F(ZeCustomGUITest, TheTextStylesPresetHoldsAllElevenStyles)
{
    FontScope fonts;
    // Saving a preset asks for a name. The replaced dialog answers "Styles" at once, so no window
    // waits for input. The hook is shared by the process, so the old one is put back once the
    // preset is saved.
    const ZePresetNameDialog old = ZePresetObject::SetNameDialog(
        [](ZeControl*, const ZeString&, ZeString& name, const ZeString&, ZeString&)
        {
            name = ZeString("Styles");
            return true;
        });
    ZeCustomGUI source;
    // The first and the last style are changed, so a loop that misses either end shows up.
    source.GetFont(10).bold = true;
    source.GetFont(0).height = 31.0;
    ZeCustomGUIFontsPreset sourcePreset(source);
    ZeXMLElement preset;
    preset.SetName(ZeString("preset"));
    ASSERT_TRUE(sourcePreset.SavePreset(preset, 0, nullptr, false, ZeString()));
    ZePresetObject::SetNameDialog(old);
    EXPECT_EQ(preset.CountSubItems(ZeString("Font9")), 1);
    ZeCustomGUI target;
    ZeCustomGUIFontsPreset targetPreset(target);
    ASSERT_TRUE(targetPreset.LoadPreset(preset, nullptr));
    EXPECT_TRUE(target.GetFont(10).bold);
    EXPECT_DOUBLE_EQ(target.GetFont(0).height, 31.0);
    // The neighbour of the bold style must not be bold. As element names and style indices differ
    // from style 7 on, a mix-up of the two would put the setting into another style.
    EXPECT_FALSE(target.GetFont(9).bold);
}

namespace
{
/// An item that records what the placer did to it.
struct PlacedItem : ZeItemRowPlacer::Item
{
    // The two flags decide what HasSecondTarget and HasFlags answer, so one class can play an XY
    // pad, a knob or a label.
    explicit PlacedItem(std::string n, bool second = false, bool flagged = false)
        : name(std::move(n))
        , hasSecond(second)
        , hasFlags(flagged)
    {
    }
    void SetSize(int32_t w, int32_t h) override
    {
        width = w;
        height = h;
    }
    void SetPosition(ZePoint p) override { position = p; }
    void AttachTarget(int32_t index) override { target = index; }
    bool HasSecondTarget() const override { return hasSecond; }
    void AttachSecondTarget(int32_t index) override { secondTarget = index; }
    void SetColor(ZeColor c) override { color = c; }
    bool HasFlags() const override { return hasFlags; }
    void SetFlags(uint8_t f) override { flags = f; }
    void SetLabelSetting(int32_t value) override { labelSetting = value; }

    std::string name;
    bool hasSecond = false;
    bool hasFlags = false;
    bool adopted = false;
    // The -1 values mean that the placer did not call the setter, which the tests use to check
    // that a call was left out.
    int32_t width = -1;
    int32_t height = -1;
    ZePoint position{-1, -1};
    int32_t target = -1;
    int32_t secondTarget = -1;
    ZeColor color;
    // Wider than the uint8_t that SetFlags takes, so that -1 stays apart from each of the 256 flag
    // values.
    int flags = -1;
    int32_t labelSetting = -1;
};

/// A custom GUI that lists its items by name in order; palette entry e is (e, 0, 0).
struct PlacerCanvas : ZeItemRowPlacer::Canvas
{
    // The cast holds because the tests pass no other kind of item to the placer.
    void Adopt(ZeItemRowPlacer::Item& item) override { static_cast<PlacedItem&>(item).adopted = true; }
    ZeItemRowPlacer::Item& MakeLabel() override
    {
        // Labels take flags but have no second target. They are numbered in the order of creation,
        // which the order list makes visible.
        labels.push_back(std::make_unique<PlacedItem>("label" + std::to_string(labels.size()), false, true));
        return *labels.back();
    }
    void AddItem(ZeItemRowPlacer::Item& item) override { order.push_back(static_cast<PlacedItem&>(item).name); }
    ZeColor GetPaletteColor(int32_t entry) const override
    {
        // The entry number is stored as red, so a test can read from an item's colour which
        // palette entry was asked for.
        return ZeColor::FromRGBA(static_cast<uint8_t>(entry), 0, 0);
    }

    // Held by pointer because MakeLabel hands out a reference: a label keeps its address when the
    // vector grows for the next one.
    std::vector<std::unique_ptr<PlacedItem>> labels;
    std::vector<std::string> order;
};
} // namespace

TEST(ZeItemRowPlacerTest, ItemsFillRowsUpToTheLimitAndTheFirstOfARowNeverWraps)
{
    struct Size
    {
        int32_t width, height;
    };
    struct Case
    {
        const char* name;
        int32_t labelMode;
        std::vector<Size> sizes;
        std::vector<ZePoint> items;
        std::vector<ZePoint> labels;
        ZePoint endPosition;
        int32_t endRowHeight;
    };
    // The limit is 250. In the first case 200 + 100 is beyond it, so the third item starts a row
    // at y 60, below the taller of the two. In the second a label of 32 makes the first row 32 +
    // 60 = 92 high. In the third 125 + 125 = 250 still fits, and only a further pixel wraps. In
    // the last 300 stays because its row is empty, while 50 after it must wrap.
    const Case cases[] = {
        {"third of width 100 wraps below the tallest",
         0,
         {{100, 40}, {100, 60}, {100, 30}},
         {{0, 0}, {100, 0}, {0, 60}},
         {},
         {100, 60},
         30},
        {"labels above, rows 32 taller",
         1,
         {{100, 40}, {100, 60}, {100, 30}},
         {{0, 32}, {100, 32}, {0, 124}},
         {{0, 0}, {100, 0}, {0, 92}},
         {100, 92},
         62},
        {"a row filled exactly keeps its last item",
         0,
         {{125, 10}, {125, 20}, {1, 5}},
         {{0, 0}, {125, 0}, {0, 20}},
         {},
         {1, 20},
         5},
        {"the first of a row never wraps, however wide",
         0,
         {{300, 10}, {50, 10}, {400, 15}},
         {{0, 0}, {0, 10}, {0, 20}},
         {},
         {400, 20},
         15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlacerCanvas canvas;
        ZeItemRowPlacer::State state;
        state.rowWidthLimit = 250;
        // The placer works on the caller's state, which is read again after the last item to check
        // where the next one would go.
        ZeItemRowPlacer placer(canvas, state);
        std::vector<std::unique_ptr<PlacedItem>> items;
        for (const Size& size : c.sizes)
        {
            items.push_back(std::make_unique<PlacedItem>("item" + std::to_string(items.size())));
            placer.Place(*items.back(), size.width, size.height, c.labelMode, false);
        }
        EXPECT_EQ(state.createdCount, static_cast<int32_t>(c.sizes.size()));
        for (size_t k = 0; k < items.size(); ++k)
        {
            EXPECT_TRUE(items[k]->adopted);
            EXPECT_EQ(items[k]->position, c.items[k]) << k;
            EXPECT_EQ(items[k]->width, c.sizes[k].width);
            EXPECT_EQ(items[k]->height, c.sizes[k].height);
        }
        // An assertion, because the loop reads as many labels as the case expects. Without labels,
        // mode 0, both lists are empty.
        ASSERT_EQ(canvas.labels.size(), c.labels.size());
        for (size_t k = 0; k < c.labels.size(); ++k)
        {
            EXPECT_EQ(canvas.labels[k]->position, c.labels[k]) << k;
            EXPECT_EQ(canvas.labels[k]->width, c.sizes[k].width);
            // A label is as wide as its item and 32 high, whatever the item's height.
            EXPECT_EQ(canvas.labels[k]->height, 32);
        }
        // The position is the top of the row, not of the item: in the case with labels it ends at
        // y 92 while the last item is at 124, below its label.
        EXPECT_EQ(state.position, c.endPosition);
        EXPECT_EQ(state.rowHeight, c.endRowHeight);
    }
}

TEST(ZeItemRowPlacerTest, ItemAndLabelTakeTheTargetThePaletteColourAndTheFlags)
{
    PlacerCanvas canvas;
    ZeItemRowPlacer::State state;
    // Wide enough for the items placed here, so wrapping plays no part.
    state.rowWidthLimit = 1000;
    state.targetIndex = 4;
    state.colorIndex = 11;
    state.flags = 0x21;
    ZeItemRowPlacer placer(canvas, state);

    // An XY pad (a second target slot, a flag field) with a label of mode 2.
    PlacedItem pad("pad", true, true);
    placer.Place(pad, 80, 80, 2, true);
    EXPECT_EQ(canvas.order, (std::vector<std::string>{"label0", "pad"})) << "the label is added first";
    EXPECT_EQ(pad.target, 4);
    // The second slot takes the multiparameter after the first, 4 + 1 = 5.
    EXPECT_EQ(pad.secondTarget, 5);
    // Colour indices wrap around nine entries: 11 - 9 = 2 here, and -1 + 9 = 8 for the knob below.
    // A plain remainder in C++ would leave -1 negative.
    EXPECT_EQ(pad.color.r, 2) << "colour index 11 is palette entry 2";
    EXPECT_EQ(pad.flags, 0x21);
    const PlacedItem& label = *canvas.labels[0];
    EXPECT_EQ(label.target, 4);
    EXPECT_EQ(label.color.r, 2);
    EXPECT_EQ(label.flags, 0x21);
    // Label mode 2 sets a label setting of 3. Mode 1 does not touch it, so the knob's label below
    // still has -1.
    EXPECT_EQ(label.labelSetting, 3);

    // A knob without a second slot or flags, label mode 1, a negative colour index.
    state.targetIndex = 7;
    state.colorIndex = -1;
    PlacedItem knob("knob");
    placer.Place(knob, 40, 40, 1, true);
    EXPECT_EQ(knob.target, 7);
    EXPECT_EQ(knob.secondTarget, -1);
    EXPECT_EQ(knob.color.r, 8);
    EXPECT_EQ(knob.flags, -1);
    EXPECT_EQ(canvas.labels[1]->labelSetting, -1);

    // Without attaching, the item keeps its own target and colour; its label still names the target.
    PlacedItem plain("plain");
    placer.Place(plain, 40, 40, 1, false);
    EXPECT_EQ(plain.target, -1);
    // Red 0 is the colour the item was created with. A call with the current colour index would
    // have given 8.
    EXPECT_EQ(plain.color.r, 0);
    EXPECT_EQ(canvas.labels[2]->target, 7);
    // The count covers the items only. Each of the three also brought a label, which makes six
    // entries in the canvas.
    EXPECT_EQ(state.createdCount, 3);
    EXPECT_EQ(canvas.order.size(), 6u);
}

// ---- the designer windows of single objects ----

TEST(ZeCustomGUIWindowsTest, ATextStyleKeepsOneSettingsWindowBoundToItsSettings)
{
    templatetest::TemplateScope scope;
    ZeCustomGUI project;
    project.windowRoot = &scope.root;
    ZeCustomGUIFont& style = project.GetFont(2);
    ZeEventReceiver receiver;
    int32_t changes = 0;
    // Counts the changes that the window makes to the style, and checks that the event names the
    // style it came from.
    style.changedEvent.AddHandler(&receiver,
                                  [&](ZeCustomGUIFontEventArgs& args)
                                  {
                                      EXPECT_EQ(args.font, &style);
                                      ++changes;
                                  });
    style.ShowSettingsWindow(scope.window.get());
    ZeControl* window = style.GetSettingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->id, ZeString("CustomGUIDesigner_Font"));
    // A second request must bring back the open window instead of making another one beside it.
    style.ShowSettingsWindow(scope.window.get());
    EXPECT_EQ(style.GetSettingsWindow(), window);

    auto* bold = dynamic_cast<ZeCheckBox*>(window->FindControl(ZeString("Bold")));
    // The cast gives null both for a missing control and for one of another kind, so this covers
    // both before the control is used.
    ASSERT_NE(bold, nullptr);
    bold->Toggle();
    EXPECT_TRUE(style.bold);
    EXPECT_EQ(changes, 1);

    // "Enable global fonts" only refills the list; the style's face stays selected.
    ZeFontListBox* list = style.GetFontList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->includeAll);
    auto* global = dynamic_cast<ZeCheckBox*>(window->FindControl(ZeString("EnableGlobalFonts")));
    ASSERT_NE(global, nullptr);
    global->Toggle();
    EXPECT_FALSE(style.includeGlobalFonts);
    EXPECT_FALSE(list->includeAll);
    // Still 1 from the bold box: choosing which fonts are listed is stored in the style but does
    // not raise its change event, since the look of the text stays the same.
    EXPECT_EQ(changes, 1);
    EXPECT_NE(window->FindControl(ZeString("Height")), nullptr);
    EXPECT_FALSE(window->captionButtons.IsEmpty());
    EXPECT_NE(window->FindControl(ZeString("Vertical space")), nullptr);
}

// The "Target" buttons: the multiparameter list opens with the current target preselected; a choice
// attaches it, a cancel keeps the target.
TEST(ZeCustomGUIWindowsTest, SelectingATargetAttachesTheChoiceAndACancelKeepsTheTarget)
{
    templatetest::TemplateScope scope;
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 6);
    ZeTestHost host{plugin};
    plugin->Setup();
    ZePluginModulation(*plugin).GetMultiParameter(4)->Name = ZeString("Width");
    ZeCustomGUI project;
    project.plugin = plugin;
    project.dialogOwner = scope.window.get();
    ZeCustomGUIItem* pad = project.AddItem(std::make_unique<ZeCustomGUIXYPadItem>());
    // -2 can be told from -1, which would mean that the list opened with nothing selected.
    int32_t preselected = -2;
    int32_t pick = 4;
    bool confirm = true;
    // Runs when the list window is shown and plays the user. It captures pick and confirm by
    // reference, so the test steers the next dialog by changing them. Key and close message are
    // posted and thus handled after the hook has returned, the key first.
    ZeListSelectDialog::ShownHook() = [&](ZeControl& window)
    {
        auto& search = static_cast<ZeSearchListWindow&>(window);
        EXPECT_EQ(window.GetCaption(), ZeString("Select target"));
        preselected = search.list->GetSelection();
        // The row is selected in the cancelled run as well, so that run shows that a selection
        // alone does not change the target.
        search.SelectIndex(pick);
        scope.system.PostKey(&window, confirm ? VK_RETURN : VK_ESCAPE);
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(&window), WM_CLOSE);
    };
    ASSERT_EQ(pad->target, -1);
    EXPECT_GE(pad->SelectTargetClicked(), 0);
    EXPECT_EQ(pad->target, 4);
    // Attaching also renames the item after its target multiparameter.
    EXPECT_EQ(pad->name, ZeString("Width"));

    confirm = false;
    pick = 1;
    EXPECT_LT(pad->SelectTargetClicked(), 0);
    EXPECT_EQ(preselected, 4);
    EXPECT_EQ(pad->target, 4) << "a cancel keeps the target";

    confirm = true;
    pick = 2;
    EXPECT_GE(pad->SelectTarget2Clicked(), 0);
    EXPECT_EQ(pad->target2, 2);
    // The second target has a slot of its own, so choosing it must leave the first at 4.
    EXPECT_EQ(pad->target, 4);
    // The hook outlives the test but refers to its locals, so it is removed before they go.
    ZeListSelectDialog::ShownHook() = nullptr;
}

TEST(ZeCustomGUIWindowsTest, ALoadedPictureSizesTheImageWithinTheBackground)
{
    templatetest::TemplateScope scope;
    ZeTestTempFolder folder;
    ZeCustomGUI project;
    project.background.SetSize(1000, 600);
    auto* image = static_cast<ZeCustomGUIImageItem*>(project.AddItem(std::make_unique<ZeCustomGUIImageItem>()));
    ZeEventReceiver receiver;
    int32_t changes = 0;
    image->changedEvent.AddHandler(&receiver, [&](ZeCustomGUIItemEventArgs&) { ++changes; });
    ZeBitmap wide = templatetest::Solid(2000, 300, ZeColor::FromRGBA(10, 20, 30, 255));
    const std::string path = folder.Path() + "/wide.png";
    wide.SavePNGFile(ZeString::FromUTF8(path));
    image->LoadImageFile(ZeString::FromUTF8(path));
    // Width and height are limited one by one, not in proportion: 2000 is cut to the background's
    // 1000, while 300 is below 600 and stays.
    EXPECT_EQ(image->width, 1000);
    EXPECT_EQ(image->height, 300);
    // Only the item's size is limited; the picture keeps all its pixels.
    EXPECT_EQ(image->image.GetWidth(), 2000);
    EXPECT_EQ(changes, 1);

    std::string shown;
    ZeHelpHooks& hooks = GetHelpHooks();
    // The hooks are shared, so the old error box is kept and put back. The replacement records the
    // text instead of opening a box that would wait for a click.
    const auto kept = hooks.showErrorBox;
    hooks.showErrorBox = [&](ZeControl*, const ZeContentPtr& message, const ZeString&)
    { shown = message.Get()->text.ToUTF8(); };
    const std::string damaged = folder.Path() + "/damaged.png";
    std::ofstream(damaged) << "not a picture";
    image->LoadImageFile(ZeString::FromUTF8(damaged));
    hooks.showErrorBox = kept;
    EXPECT_EQ(shown, "Error loading file \"" + damaged + "\".");
    // The change event is raised for the picture that could not be loaded too, while the item
    // keeps its size.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(image->width, 1000);
}

TEST(ZeCustomGUIWindowsTest, OpeningAnItemsSettingsReplacesTheOpenWindow)
{
    templatetest::TemplateScope scope;
    ZeCustomGUI project;
    project.AddItem(std::make_unique<ZeCustomGUIMeterItem>());
    project.AddItem(std::make_unique<ZeCustomGUINeedleItem>());
    std::vector<std::string> made;
    ZeEventReceiver receiver;
    int32_t destroyed = 0;
    // The project calls this to make the window and then owns what it returns. The callback
    // records which item it was asked for, and the destroy handler counts the windows that go
    // away.
    project.createItemSettingsWindow = [&](ZeCustomGUIItem& item)
    {
        made.push_back(item.typeName.ToUTF8());
        auto window = std::make_unique<ZeControl>(&scope.root, item.typeName);
        window->InitializeAsWindow(nullptr, item.typeName);
        window->DestroyEvent.AddHandler(&receiver, [&](ZeControlEventArgs&) { ++destroyed; });
        return window;
    };
    // An index of -1, no item, must neither call the callback nor open anything.
    project.OpenSettingsOfItem(-1);
    EXPECT_EQ(project.itemSettingsWindow, nullptr);
    project.OpenSettingsOfItem(0);
    ASSERT_NE(project.itemSettingsWindow, nullptr);
    project.OpenSettingsOfItem(1);
    EXPECT_EQ(made, (std::vector<std::string>{"Meter", "Needle"}));
    // Exactly one window has gone: the meter's, replaced by the needle's.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(project.itemSettingsWindow->id, ZeString("Needle"));
    // The window edits an item: clearing the items closes it.
    project.ClearItems();
    EXPECT_EQ(project.itemSettingsWindow, nullptr);
    EXPECT_EQ(destroyed, 2);
}

namespace
{
constexpr ZeColor kOrange = ZeColor::FromRGBA(250, 150, 20, 255);
} // namespace

TEST(ZeCustomGUIWindowsTest, TheStockImageSelectionLoadsTheChosenFileOnOk)
{
    cguitest::DataScope data;
    templatetest::TemplateScope scope;
    ZeCustomGUI project;
    project.background.SetSize(400, 300);
    auto* image = static_cast<ZeCustomGUIImageItem*>(project.AddItem(std::make_unique<ZeCustomGUIImageItem>()));
    image->imageId = ZeString("Logo");
    // The stock images are "Images" in the custom GUI data folder, "GUI" in "Data".
    const std::string stock = ZeFile::GetSpecialPath(ZeSpecialPath::CommonData).ToUTF8() + "/Data/GUI/Images";
    std::filesystem::create_directories(stock);
    ZeBitmap picture = templatetest::Solid(30, 20, kOrange);
    picture.SavePNGFile(ZeString::FromUTF8(stock + "/logo.png"));
    // The cancel, result 2, runs first, while the item still has no picture, so a width of 0
    // proves that nothing was loaded. After OK, result 1, it would be 30 either way.
    for (const int32_t result : {2, 1})
    {
        std::string id;
        ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
        {
            id = window->id.ToUTF8();
            window->SelectFile(ZeString("logo.png"), false);
            window->ConfirmAndAccept(result);
        };
        image->AskImageFile(true);
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
        // The window's ID ends with the item's image ID, "Logo", so each image has a selection
        // window of its own name.
        EXPECT_EQ(id, "File_CustomGUIDesigner_LoadStockImageLogo");
        EXPECT_EQ(image->image.GetWidth(), result == 1 ? 30 : 0) << result;
    }
    EXPECT_EQ(image->width, 30);
    EXPECT_EQ(image->height, 20);

    // A file passed over is shown at once and stays when the selection is cancelled.
    image->image.Clear();
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
    {
        window->SelectFile(ZeString("logo.png"), false);
        ZeControlEventArgs args;
        // SelectFile alone does not show the file, as the cancelled run above has proved. The
        // click event is therefore raised by hand, and at once, before the window is closed with a
        // cancel.
        window->selector->FileClicked.ExecuteImmediately(args);
        window->ConfirmAndAccept(2);
    };
    image->AskImageFile(true);
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    EXPECT_EQ(image->image.GetWidth(), 30);
}

// An image item's dialogs open over its open settings window, or over the designer without one.
TEST(ZeCustomGUIWindowsTest, TheImageDialogsOpenOverTheSettingsWindowElseTheDesigner)
{
    templatetest::TemplateScope scope;
    ZeTestTempFolder folder;
    ZeCustomGUI project;
    std::unique_ptr<ZeControl> designer = scope.MakeWindow("CustomGUIDesigner");
    project.designerWindow = designer.get();
    auto* image = static_cast<ZeCustomGUIImageItem*>(project.AddItem(std::make_unique<ZeCustomGUIImageItem>()));
    const std::string damaged = folder.Path() + "/damaged.png";
    std::ofstream(damaged) << "not a picture";
    // The run without a settings window has to come first, because the second one puts a window
    // into the project.
    for (const bool settingsOpen : {false, true})
    {
        SCOPED_TRACE(settingsOpen ? "settings window open" : "no settings window");
        if (settingsOpen)
            project.itemSettingsWindow = scope.MakeWindow("CustomGUIDesigner_ItemSettings");
        // Worked out after the settings window may have been set; both the error box and the file
        // selection are compared with it.
        ZeControl* const expected = settingsOpen ? project.itemSettingsWindow.get() : designer.get();
        ZeControl* boxOwner = nullptr;
        ZeHelpHooks& hooks = GetHelpHooks();
        const auto kept = hooks.showErrorBox;
        hooks.showErrorBox = [&](ZeControl* on, const ZeContentPtr&, const ZeString&) { boxOwner = on; };
        image->LoadImageFile(ZeString::FromUTF8(damaged));
        hooks.showErrorBox = kept;
        EXPECT_EQ(boxOwner, expected) << "the error box";
        ZeControl* selectorOwner = nullptr;
        ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
        {
            selectorOwner = window->ownerWindow;
            // Cancels at once: only the owner of the window is of interest here.
            window->ConfirmAndAccept(2);
        };
        image->AskImageFile(false);
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
        EXPECT_EQ(selectorOwner, expected->window) << "the file selection";
    }
    // Closes the settings window while the designer and the window root still exist.
    project.itemSettingsWindow.reset();
}

// The built-in units-inside default: its font always, and the chosen kinds' settings by the rule.
TEST(ZeCustomGUIDefaultUnitsInsideTest, TheFontAlwaysChangesAndTheItemsByKindAndTheirState)
{
    cguitest::DataScope data;
    // Static so that the hook can use it without a capture. It therefore survives a repeated run
    // of the test and is emptied first.
    static std::vector<std::string> boxes;
    boxes.clear();
    const ZeMessageBoxHook previous =
        ZeMessageBox::SetHook([](const ZeMessageBoxRequest& request) { boxes.push_back(request.text); });
    // Without knobs or sliders only the font of "Units in knobs" changes.
    ZeCustomGUI empty;
    empty.ApplyDefaultUnitsInside(false, true, true);
    EXPECT_EQ(empty.GetFont(ZeCustomGUI::kUnitsInKnobsFont).face.ToUTF8(), "DejaVu Sans Condensed");

    struct Case
    {
        bool forced;
        bool knobs;
        bool sliders;
        // Whether the items take the default: a knob showing its units while dragging, one showing
        // them always, one without units inside, and a slider showing them while dragging.
        bool dragging;
        bool always;
        bool off;
        bool slider;
    };
    // The kind flags choose knobs and sliders. Without force an item takes the default only if it
    // shows its units inside and does so while dragging, so the first row reaches one knob of
    // three. With force each item of a chosen kind takes it, even the knob without units inside.
    // In the second row the slider stays out because its kind is not chosen.
    const Case cases[] = {
        {false, true, false, true, false, false, false},
        {true, true, false, true, true, true, false},
        {false, false, true, false, false, false, true},
        {true, true, true, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.forced) + std::to_string(c.knobs) + std::to_string(c.sliders));
        ZeCustomGUI project;
        const auto add = [&project](const char* type, bool shown, bool dragging)
        {
            auto* item =
                static_cast<ZeCustomGUIValueItem*>(project.AddItem(ZeCustomGUIItem::Create(ZeString::FromUTF8(type))));
            item->showUnitsInside = shown;
            item->unitsInsideWhenDragging = dragging;
            // No template collection is installed here: the items stay out of the re-render.
            item->enabled = false;
            return item;
        };
        ZeCustomGUIValueItem* items[] = {add("Knob", true, true), add("Knob", true, false), add("Knob", false, false),
                                         add("Slider", true, true)};
        // In the order of the items above: the three knobs, then the slider.
        const bool expected[] = {c.dragging, c.always, c.off, c.slider};
        project.ApplyDefaultUnitsInside(c.forced, c.knobs, c.sliders);
        // The upper case setting serves as the mark that an item took the default.
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(items[i]->unitsInsideUpperCase, expected[i]) << i;
        EXPECT_EQ(project.GetFont(ZeCustomGUI::kUnitsInKnobsFont).face.ToUTF8(), "DejaVu Sans Condensed");
    }
    // None of the runs so far may have shown a message, or the single box expected below would
    // prove nothing.
    EXPECT_TRUE(boxes.empty());
    // A failure (here the re-render of a knob whose template is not installed) is shown and ends it.
    ZeCustomGUI failing;
    // This knob stays enabled, unlike those above, so the re-render reaches it and fails on its
    // template.
    failing.AddItem(ZeCustomGUIItem::Create(ZeString("Knob")));
    failing.ApplyDefaultUnitsInside(true, true, true);
    EXPECT_EQ(boxes, std::vector<std::string>{"Requested template does not exist."});
    ZeMessageBox::SetHook(previous);
}
