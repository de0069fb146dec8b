// Tests of the Load half of the style sections: Load read from a compiled style gives back what Save
// wrote, on a fresh and on an edited editor, and damaged or incomplete styles are reported.
#include "bindings/ZeValueBinding.h"
#include "controls/edit/ZeEdit.h"
#include "editor/ColorSections.h"
#include "editor/FontSections.h"
#include "editor/PainterSection.h"
#include "editor/StyleSections.h"
#include "graphs/special/ZeFontSelector.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLKeywords.h"
#include "tests/editor/PainterTestWorld.h"
#include "tests/editor/StyleEditorTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace editortest;

// Three different faces, so that comparing bytes tells which source ended up under which exported
// name. The tests that copy them need the files at these paths; copy_file throws when its source
// is missing.
const char kSystemFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kOtherFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char kThirdFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Exports the editor's style as <folder>/<name>.zerdef and answers its compiled library.
std::unique_ptr<ZeResourceLibrary> Export(StyleEditorWindow& editor, const std::string& folder, const char* name)
{
    // An existing folder is accepted, which lets a test export twice into the same one.
    std::filesystem::create_directories(folder);
    editor.exportPath = ZeString::FromUTF8(folder + "/" + name + ".zerdef");
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. After a
    // failed export the load below is still tried.
    EXPECT_TRUE(editor.ExportStyle());
    auto library = std::make_unique<ZeResourceLibrary>();
    // Read back from the written file, so the library keeps the state at export time whatever the
    // editor changes afterwards. The tests rely on this when they edit first and load the earlier
    // style later.
    library->LoadFromFile(ZeString::FromUTF8(folder + "/" + name + ".zestyle"));
    return library;
}

void LoadInto(StyleEditorWindow& editor, ZeResourceLibrary& library)
{
    // The root entry gets the whole index together with the library, so one call loads the full
    // tree of sections.
    editor.GetRootItem()->Load(library, library.GetIndex());
}

// Two compiled styles hold the same tree and the same resource bytes.
void ExpectSameStyle(ZeResourceLibrary& expected, ZeResourceLibrary& actual)
{
    // Zero means equal trees. Only on a difference are both written out as XML, since the number
    // alone does not tell where they part.
    const int32_t compared = expected.GetIndex().Compare(actual.GetIndex());
    EXPECT_EQ(compared, 0) << "see test-output/style-load-expected.xml and style-load-actual.xml";
    if (compared != 0)
    {
        std::filesystem::create_directories("test-output");
        expected.GetIndex().SaveXMLToFile(ZeString("test-output/style-load-expected.xml"), false);
        actual.GetIndex().SaveXMLToFile(ZeString("test-output/style-load-actual.xml"), false);
    }
    // Has to stop here on a difference: memcmp below runs over the expected size and would read
    // past a shorter actual block. The assertion leaves this helper only; the calling test goes
    // on.
    ASSERT_EQ(expected.GetDataBlock().GetSize(), actual.GetDataBlock().GetSize());
    EXPECT_EQ(std::memcmp(expected.GetDataBlock().GetData(), actual.GetDataBlock().GetData(),
                          static_cast<size_t>(expected.GetDataBlock().GetSize())),
              0);
}

// Changes a value of every section of the editor.
void Edit(StyleEditorWindow& editor)
{
    // The casts in this function are not checked, so the editor must hold an entry of the right
    // type under each of the names used.
    auto* metrics = dynamic_cast<StyleMetricsItem*>(editor.FindEntry("stylemetrics"));
    metrics->GetMetric(0).SetValue(7);
    metrics->GetMetric(49).SetValue(200);
    auto* tree = dynamic_cast<TreeControlItem*>(editor.FindEntry("treecontrol"));
    tree->parentCrossOffset->SetValue(42);
    tree->invertLineColor = 1;
    auto* colors = dynamic_cast<ColorsSection*>(editor.FindEntry("colors"));
    // A fresh editor holds 200, 255, 200 here, so the tests can tell from this one colour which of
    // the two styles is loaded.
    editor.settings.colors[0] = ZeColor::FromRGBA(0x33, 0x66, 0xCC, 0xFF);
    editor.settings.colors[4] = ZeColor::FromRGBA(255, 255, 255, 255);
    editor.settings.alphas[0] = 0.5f;
    colors->ownColors[1] = ZeColor::FromRGBA(10, 200, 30, 255);
    auto* shadows = dynamic_cast<ContentRenderingSection*>(editor.FindEntry("contentrendering"));
    shadows->shadows[3] = 100;
    shadows->shadows[24] = 255;
    auto* bitmaps = dynamic_cast<MessageImagesSection*>(editor.FindEntry("bitmap"));
    bitmaps->invert = 1;
    bitmaps->oversampling = 3;
    bitmaps->images[1]->SetSize(6, 4);
    // 6 by 4 gives the 24 pixels. Each gets its own value, so a shifted or swapped pixel shows:
    // pixel 5 is 0x80102030 + 5 = 0x80102035, the value looked up after the round trip.
    for (int32_t i = 0; i < 24; ++i)
        bitmaps->images[1]->GetPixels()[i] = 0x80102030u + uint32_t(i);
    auto* marks = dynamic_cast<CheckMarkImagesSection*>(editor.FindEntry("controlcheckbox"));
    marks->oversampling = 2;
    marks->images[2]->SetSize(5, 5);
    // White with an alpha that differs in every pixel. The largest is 24 * 10 = 240 and still fits
    // the top byte; pixel 3 gets 30, that is 0x1E, and so reads 0x1EFFFFFF.
    for (int32_t i = 0; i < 25; ++i)
        marks->images[2]->GetPixels()[i] = uint32_t(i * 10) << 24 | 0x00FFFFFFu;
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    FontSection& bold = *fonts->fonts[1];
    bold.chooser->bold = true;
    bold.chooser->height = 17;
    bold.chooser->verticalShift = 2;
    // The chooser holds only the choice; this call carries it over to the section's font, so it
    // has to follow the assignments above.
    bold.ApplyChooser();
    // A system font: written by face name.
    fonts->fonts[6]->systemFont = true;
}

TEST(StyleLoad, AFreshStyleLoadedIntoAnEditedEditorExportsAsTheFreshOne)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    // Must be taken before Edit, since it is both the style to load and the expected result.
    auto fresh = Export(editor, world.home.Path() + "/fresh", "style");
    Edit(editor);
    LoadInto(editor, *fresh);
    EXPECT_TRUE(world.Boxes().empty());
    auto again = Export(editor, world.home.Path() + "/again", "style");
    ExpectSameStyle(*fresh, *again);
    // Read from the editor itself, not from a second export, so these two checks do not depend on
    // Save writing the values properly.
    EXPECT_EQ(editor.settings.colors[0], ZeColor::FromRGBA(200, 255, 200, 255));
    EXPECT_EQ(dynamic_cast<TreeControlItem*>(editor.FindEntry("treecontrol"))->invertLineColor, 0);
}

TEST(StyleLoad, AnEditedStyleLoadedIntoAFreshEditorExportsAsTheEditedOne)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto fresh = Export(editor, world.home.Path() + "/fresh", "style");
    Edit(editor);
    auto edited = Export(editor, world.home.Path() + "/edited", "style");
    // Takes the editor back to the fresh values first. Without it the edited values would still be
    // in place and a Load that did nothing would pass.
    LoadInto(editor, *fresh);
    LoadInto(editor, *edited);
    EXPECT_TRUE(world.Boxes().empty());
    auto again = Export(editor, world.home.Path() + "/again", "style");
    ExpectSameStyle(*edited, *again);

    // What the sections hold again, the images included.
    EXPECT_EQ(editor.settings.colors[0], ZeColor::FromRGBA(0x33, 0x66, 0xCC, 0xFF));
    EXPECT_FLOAT_EQ(editor.settings.alphas[0], 0.5f);
    auto* bitmaps = dynamic_cast<MessageImagesSection*>(editor.FindEntry("bitmap"));
    EXPECT_EQ(bitmaps->invert, 1);
    EXPECT_EQ(bitmaps->oversampling, 3);
    // Fatal on a wrong width, because the next line indexes the pixels and an empty image has no
    // pixel 5.
    ASSERT_EQ(bitmaps->images[1]->GetWidth(), 6);
    EXPECT_EQ(bitmaps->images[1]->GetPixels()[5], 0x80102035u);
    auto* marks = dynamic_cast<CheckMarkImagesSection*>(editor.FindEntry("controlcheckbox"));
    ASSERT_EQ(marks->images[2]->GetWidth(), 5);
    EXPECT_EQ(marks->images[2]->GetPixels()[3], 0x1EFFFFFFu);
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    EXPECT_TRUE(fonts->fonts[1]->chooser->bold);
    // Asked of the font and not of the chooser: loading has to apply the choice as well, not only
    // fill in the fields.
    EXPECT_EQ(fonts->fonts[1]->font.GetVerticalShift(), 2);
    EXPECT_TRUE(fonts->fonts[6]->systemFont);
    // Only role 6 was marked in Edit, so the flag has to come back for each role separately and
    // not for the section as a whole.
    EXPECT_FALSE(fonts->fonts[0]->systemFont);
}

TEST(StyleLoad, DamagedOrIncompleteStylesAreReported)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* marks = dynamic_cast<CheckMarkImagesSection*>(editor.FindEntry("controlcheckbox"));
    // Gives the mask some pixels to export before one of its bytes is changed below.
    marks->images[0]->SetSize(3, 3);
    const std::string folder = world.home.Path() + "/out";
    auto library = Export(editor, folder, "style");

    // A mask whose size does not match its bytes: refused as invalid content, no image replaced.
    std::string mask = ReadFile(folder + "/images/controlcheckboxon.am");
    // Only this byte changes. The file keeps the length of the 3 by 3 mask, so the size it states
    // no longer fits the bytes that follow.
    mask[4] = 50;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the build below reads it. Binary mode keeps the bytes as they are.
    std::ofstream(folder + "/images/controlcheckboxon.am", std::ios::binary) << mask;
    // Builds again from the exported definition, which now picks up the changed mask. The build
    // has to accept it: the test wants the error to come from Load.
    ZeResourceLibrary::BuildToFile(ZeString::FromUTF8(folder + "/style.zerdef"),
                                   ZeString::FromUTF8(folder + "/damaged.zestyle"));
    ZeResourceLibrary damaged;
    damaged.LoadFromFile(ZeString::FromUTF8(folder + "/damaged.zestyle"));
    // A size other than the exported 3 by 3, so that a width of 2 after the failure proves the
    // image was left alone.
    marks->images[0]->SetSize(2, 2);
    try
    {
        marks->Load(damaged, damaged.GetIndex());
        // Reached only when Load returns normally. Without it a Load that accepts the mask would
        // skip the handler and pass unnoticed.
        ADD_FAILURE() << "a damaged mask was read";
    }
    catch (const ZeException& failure)
    {
        EXPECT_EQ(failure.GetCode(), 256);
        EXPECT_EQ(Utf8(failure.GetMessage()), "The alpha mask controlcheckboxon is damaged.");
    }
    EXPECT_EQ(marks->images[0]->GetWidth(), 2);

    // A missing image resource.
    ZeResourceLibrary empty;
    try
    {
        marks->Load(empty, empty.GetIndex());
        ADD_FAILURE() << "a missing image was read";
    }
    catch (const ZeException& failure)
    {
        // The exception ends the load at the first resource that is not found, so the message
        // names that one and no other.
        EXPECT_EQ(Utf8(failure.GetMessage()), "Cannot find requested resource (controlcheckboxoff).");
    }

    // A font with neither a face nor a font file of the style: the information box, the font stays.
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    const double before = fonts->fonts[0]->chooser->height;
    ZeXMLElement root;
    // The height of 40 is there to be refused: the chooser must still show its earlier height, so
    // a size may not be taken over before the font itself is found.
    root.AddSubItem(ZeString("normal"))->SetAttribute(ZeHashedString("height"), ZeVariant(40.0));
    // Unlike the check marks above, a font role does not throw here. It reports through a box and
    // returns, so there is no handler around the call.
    fonts->fonts[0]->Load(empty, root);
    const auto boxes = world.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Could not import custom font.");
    EXPECT_EQ(fonts->fonts[0]->chooser->height, before);
}

// A style's font sizes are read within the largest size of a face: a "height" of "inf" (or
// "1e999") stayed infinite at every reduction of the face's size, and the load never ended.
TEST(FontSection, FontSizesOfAStyleLoadWithinTheLargestFace)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    struct Case
    {
        const char* height;
        const char* width;
        double expectedHeight;
        double expectedWidth;
    };
    // Heights end up in 1 to 65535 and widths in 0 to 65535, with "nan" going to the lower end.
    // 2147483648 and 4294967296 are 2^31 and 2^32, just past the 32-bit signed and unsigned
    // ranges: converted to an integer before being limited, they could wrap to a negative number
    // or to 0. "13" shows that an ordinary size passes unchanged.
    const Case cases[] = {
        {"inf", "0", 65535.0, 0.0},
        {"1e999", "1e999", 65535.0, 65535.0},
        {"-inf", "-inf", 1.0, 0.0},
        {"nan", "nan", 1.0, 0.0},
        {"1e308", "0", 65535.0, 0.0},
        {"2147483648", "0", 65535.0, 0.0},
        {"4294967296", "-0", 65535.0, 0.0},
        {"-0", "0", 1.0, 0.0},
        {"13", "0", 13.0, 0.0},
    };
    // No resources are needed, since every case names an installed face.
    ZeResourceLibrary empty;
    // All cases load into the same role, so the closing 13 also shows that a limited size from an
    // earlier case does not stay behind.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.height) + " " + c.width);
        ZeXMLElement root;
        ZeXMLElement* normal = root.AddSubItem(ZeString("normal"));
        // The sizes are set as text, so that turning "inf" or "1e999" into a number is part of
        // what is tested.
        normal->SetAttribute(ZeHashedString("height"), ZeVariant(ZeString::FromUTF8(c.height)));
        normal->SetAttribute(ZeHashedString("width"), ZeVariant(ZeString::FromUTF8(c.width)));
        normal->SetAttribute(ZeHashedString("spacebetweenchars"), ZeVariant(ZeString("1e999")));
        normal->AddSubItem(ZeString("face"))->SetAttribute(ZeHashedString("name"), ZeVariant(ZeString("DejaVu Sans")));
        fonts->fonts[0]->Load(empty, root);
        const ZeFont& font = fonts->fonts[0]->font;
        // Fatal, because the size checks below mean nothing for a font that found no face.
        ASSERT_TRUE(font.HasFace());
        EXPECT_EQ(font.GetDescription().height, c.expectedHeight);
        EXPECT_EQ(font.GetDescription().width, c.expectedWidth);
        // The spacing is limited to 65535 too, and the font reports it multiplied by 64: 65535 *
        // 64 = 4194240, which fits 32 bits.
        EXPECT_EQ(font.GetCharacterSpacing(), 65535 * 64);
        // The chooser has to show the limited height and not the text of the style; otherwise
        // applying it again would bring the old value back.
        EXPECT_EQ(fonts->fonts[0]->chooser->height, c.expectedHeight);
    }
    EXPECT_TRUE(world.Boxes().empty());
}

TEST(FontSection, TwoFontFilesOfOneIdGetTheirOwnAndAFontInTheStyleFolderStaysWhole)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    const std::string a = world.home.Path() + "/a";
    const std::string b = world.home.Path() + "/b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    // The names are chosen to collide in two ways. Without the hyphen all three give the id
    // fontSansBold, while only the first and the third also share the file name Sans-Bold.ttf.
    std::filesystem::copy_file(kSystemFont, a + "/Sans-Bold.ttf");
    std::filesystem::copy_file(kOtherFont, b + "/SansBold.ttf");
    std::filesystem::copy_file(kThirdFont, b + "/Sans-Bold.ttf");
    const std::string fontFiles[3] = {a + "/Sans-Bold.ttf", b + "/SansBold.ttf", b + "/Sans-Bold.ttf"};
    for (int32_t i = 0; i < 3; ++i)
    {
        fonts->fonts[i]->chooser->userFontPath->SetText(ZeString::FromUTF8(fontFiles[i]));
        fonts->fonts[i]->ApplyChooser();
    }
    // The fourth role uses the first file again: the same id.
    fonts->fonts[3]->chooser->userFontPath->SetText(ZeString::FromUTF8(fontFiles[0]));
    fonts->fonts[3]->ApplyChooser();
    const std::string folder = world.home.Path() + "/out";
    Export(editor, folder, "style");
    EXPECT_TRUE(world.Boxes().empty());
    ZeXMLElement definition;
    // The definition is read and not the compiled style, because the relative file names checked
    // below stand in it.
    definition.LoadFromFile(ZeString::FromUTF8(folder + "/style.zerdef"));
    ZeXMLElement* written = definition.FindSubItem(ZeString("fonts"));
    ASSERT_NE(written, nullptr);
    // Ids and file names are numbered independently. The third font is the third with its id, so
    // fontSansBold3, but only the second with its file name, so Sans-Bold2.ttf. The fourth role
    // repeats the first font and shares its entry and its file.
    const char* ids[4] = {"fontSansBold", "fontSansBold2", "fontSansBold3", "fontSansBold"};
    const char* files[4] = {"fonts/Sans-Bold.ttf", "fonts/SansBold.ttf", "fonts/Sans-Bold2.ttf", "fonts/Sans-Bold.ttf"};
    ZeXMLElement* resources = definition.FindSubItem(ZeString("resources"));
    ASSERT_NE(resources, nullptr);
    const char* sources[4] = {kSystemFont, kOtherFont, kThirdFont, kSystemFont};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ZeXMLElement* role = written->FindSubItem(ZeString::FromUTF8(kZeStdFontNames[i]));
        ASSERT_NE(role, nullptr);
        EXPECT_EQ(Attribute(*role, "id"), ids[i]);
        ZeXMLElement* entry = resources->FindSubItem(ZeString::FromUTF8(std::string("resource") + ids[i]));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Attribute(*entry, "filename"), files[i]);
        // The names alone could all be right while two files were swapped or one overwritten, so
        // the bytes are compared with the source each role started from.
        EXPECT_EQ(ReadFile(folder + "/" + files[i]), ReadFile(sources[i]));
    }

    // A font picked from the style's own "fonts" folder is not copied onto itself.
    const std::string inPlace = folder + "/fonts/Sans-Bold.ttf";
    for (int32_t i = 0; i < 4; ++i)
    {
        fonts->fonts[i]->chooser->userFontPath->SetText(ZeString::FromUTF8(inPlace));
        fonts->fonts[i]->ApplyChooser();
    }
    // Exports into the same folder, where the file to copy is already the target. Copying it onto
    // itself could cut it short, which the size check below would show.
    Export(editor, folder, "style");
    EXPECT_TRUE(world.Boxes().empty());
    EXPECT_EQ(std::filesystem::file_size(inPlace), std::filesystem::file_size(kSystemFont));
}

TEST(FontSection, AFontFileOfTheStyleIsImportedOnlyUnderAPlainName)
{
    struct Case
    {
        const char* name;
        const char* id;
        // The imported file, relative to the user data folder (null: not imported).
        const char* imported;
    };
    // The part after "font" becomes the file name, so fontSans gives Sans.ttf. Taken literally,
    // "../../Escaped" would leave ImportedFonts and the data folder above it, while "../Escaped"
    // would stay in the data folder but land beside ImportedFonts. Both have to be refused, so a
    // check against the data folder alone would not do.
    const Case cases[] = {
        {"a plain name", "fontSans", "ImportedFonts/Sans.ttf"},
        {"a name climbing out of the folder", "font../../Escaped", nullptr},
        {"a name climbing into a sibling folder", "font../Escaped", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that a font imported by one case is not counted in the
        // next.
        EditorWorld world;
        StyleEditorWindow& editor = world.Open();
        auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
        const double before = fonts->fonts[0]->chooser->height;
        const std::string folder = world.home.Path() + "/style";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(kSystemFont, folder + "/font.ttf");
        // Written by hand instead of exported, because an export derives its ids from file names
        // and those cannot contain a slash.
        ZeXMLElement definition;
        definition.SetName(ZeString("zestyle"));
        ZeXMLElement* entry = definition.AddSubItem(ZeString("resources"))->AddSubItem(ZeString("resourcefont"));
        entry->SetAttribute(ZeHashedString("id"), ZeVariant(ZeString::FromUTF8(c.id)));
        entry->SetAttribute(ZeHashedString("filename"), ZeVariant(ZeString("font.ttf")));
        // Sits directly under the root, because the role is loaded from the whole index and looks
        // for its "normal" element there.
        ZeXMLElement* normal = definition.AddSubItem(ZeString("normal"));
        normal->SetAttribute(ZeHashedString("id"), ZeVariant(ZeString::FromUTF8(c.id)));
        normal->SetAttribute(ZeHashedString("height"), ZeVariant(30.0));
        definition.SaveToFile(ZeString::FromUTF8(folder + "/style.zerdef"), true);
        ZeResourceLibrary::BuildToFile(ZeString::FromUTF8(folder + "/style.zerdef"),
                                       ZeString::FromUTF8(folder + "/style.zestyle"));
        ZeResourceLibrary library;
        library.LoadFromFile(ZeString::FromUTF8(folder + "/style.zestyle"));
        // Makes sure the font really is in the library. Otherwise the refused cases would pass
        // merely because there was nothing to import.
        ASSERT_TRUE(library.HasResource(ZeString::FromUTF8(c.id)));

        fonts->fonts[0]->Load(library, library.GetIndex());
        // Only the imported file is new under the user's home folder.
        const std::string data = world.home.Path() + "/.local/share/KorvantaProduction";
        std::vector<std::string> written;
        // Searches the whole home folder and not just the import folder, so a font that climbed
        // out is found as well; it would be listed with a leading "..". The source font is left
        // out by its path prefix: rfind with position 0 matches only at the start.
        for (const auto& file : std::filesystem::recursive_directory_iterator(world.home.Path()))
            if (file.is_regular_file() && file.path().extension() == ".ttf" &&
                file.path().string().rfind(folder + "/", 0) != 0)
                written.push_back(std::filesystem::relative(file.path(), data).string());
        if (c.imported != nullptr)
        {
            EXPECT_EQ(written, std::vector<std::string>{c.imported});
            EXPECT_TRUE(world.Boxes().empty());
            EXPECT_EQ(fonts->fonts[0]->chooser->height, 30);
        }
        else
        {
            EXPECT_EQ(written, std::vector<std::string>{});
            // Exactly one box, and below it the earlier height instead of the style's 30: a
            // refused font changes nothing in the role.
            EXPECT_EQ(world.Boxes(), std::vector<std::string>{"Could not import custom font."});
            EXPECT_EQ(fonts->fonts[0]->chooser->height, before);
        }
    }
}

// The body is a function of its own so that the test can wrap it and report a ZeException with its
// message text.
void PainterRoundTrip();
TEST(PainterSection, LoadGivesBackWhatSaveWrote)
{
    try
    {
        PainterRoundTrip();
    }
    catch (const ZeException& failure)
    {
        FAIL() << Utf8(failure.GetMessage());
    }
}

void PainterRoundTrip()
{
    paintertest::World world;
    // Both painters get the name "clicked", so the second reads the element and the image the
    // first one wrote. They are allocated separately and kept in world.items; a second call may
    // grow that list without invalidating the reference returned by the first.
    auto make = [&]() -> PainterSection&
    {
        auto* painter =
            new PainterSection(ZeString("clicked"), ZeContentPtr(ZeString("Clicked"), 24), world.window, false);
        world.items.emplace_back(painter);
        // The image lives in the page's shape editor.
        painter->EnsurePage();
        return *painter;
    };
    PainterSection& edited = make();
    edited.width = 30;
    edited.op = 5;
    edited.cornerType = 4;
    edited.color = ZeColor::FromRGBA(10, 20, 30, 255);
    edited.minimalSizeByCorners = 1;
    edited.colorize.withSaturation = 0;
    edited.colorize.withSaturation2 = 1;
    edited.colorize.algorithm = 2;
    edited.colorize.changeToMain[3] = 128;
    edited.imageOn = true;
    edited.changeContrast = 1.5f;
    BackgroundImageInfo information;
    information.hCorner = 2;
    information.vCorner = 1;
    information.hFill = 3;
    information.oversampling = 2;
    ZeBitmap picture(10, 4);
    picture.Fill(ZeColor::FromRGBA(1, 2, 3, 200));
    // Needs the page, which the helper above has already made.
    edited.imageEditor->SetImage(picture, information);

    const std::string folder = world.home.Path() + "/out";
    std::filesystem::create_directories(folder);
    ZeXMLElement definition;
    definition.SetName(ZeString("zestyle"));
    // Save fills the element and writes the image below the folder, so it must run before the
    // definition is stored and built.
    edited.Save(ZeString::FromUTF8(folder), *definition.AddSubItem(ZeString("clicked")));
    definition.SaveToFile(ZeString::FromUTF8(folder + "/p.zerdef"), true);
    ZeResourceLibrary::BuildToFile(ZeString::FromUTF8(folder + "/p.zerdef"), ZeString::FromUTF8(folder + "/p.zestyle"));
    ZeResourceLibrary library;
    library.LoadFromFile(ZeString::FromUTF8(folder + "/p.zestyle"));

    PainterSection& loaded = make();
    // A painter is given its own element, not the index around it as a font role is.
    loaded.Load(library, *library.GetIndex().FindSubItem(ZeString("clicked")));
    EXPECT_EQ(loaded.width, 30);
    EXPECT_EQ(loaded.op, 5);
    EXPECT_EQ(loaded.cornerType, 4);
    EXPECT_EQ(loaded.color, edited.color);
    // Not set on the first painter by this test: it has to come back on because the style holds
    // colours for the painter.
    EXPECT_TRUE(loaded.renderedOn);
    EXPECT_TRUE(loaded.imageOn);
    EXPECT_EQ(loaded.colorize.withSaturation, 0);
    EXPECT_EQ(loaded.colorize.withSaturation2, 1);
    EXPECT_EQ(loaded.colorize.algorithm, 2);
    EXPECT_EQ(loaded.colorize.changeToMain[3], 128);
    EXPECT_FLOAT_EQ(loaded.changeContrast, 1.5f);

    // Saved again, the same element and the same image.
    std::filesystem::create_directories(folder + "/again");
    ZeXMLElement again;
    again.SetName(ZeString("zestyle"));
    loaded.Save(ZeString::FromUTF8(folder + "/again"), *again.AddSubItem(ZeString("clicked")));
    // Read back from the file, while the other element was never stored: values that went through
    // text must compare equal to those set in memory.
    ZeXMLElement first;
    first.LoadFromFile(ZeString::FromUTF8(folder + "/p.zerdef"));
    EXPECT_EQ(first.FindSubItem(ZeString("clicked"))->Compare(*again.FindSubItem(ZeString("clicked"))), 0)
        << Utf8(first.SaveToString()) << "\n"
        << Utf8(again.SaveToString());
    EXPECT_EQ(ReadFile(folder + "/images/clicked.tga"), ReadFile(folder + "/again/images/clicked.tga"));

    // A painter without colours and image: rendered and image off.
    ZeXMLElement bare;
    // Loads into the painter that still holds everything from above. What the element lacks must
    // be reset and not kept, so the width goes from 30 to 0.
    loaded.Load(library, bare);
    EXPECT_FALSE(loaded.renderedOn);
    EXPECT_FALSE(loaded.imageOn);
    EXPECT_EQ(loaded.width, 0);
}

// A control of the window that counts the passes that lay the whole window out (each gives every
// visible control of the window its clip rectangle again).
class LayoutPassProbe : public ZeControl
{
public:
    using ZeControl::ZeControl;
    void UpdateClipRect() override
    {
        ++passes;
        // Passed on, so that the probe is laid out like any other control and only the counting is
        // added.
        ZeControl::UpdateClipRect();
    }
    int32_t passes = 0;
};

// The entries of the subtree, the entry first.
void Entries(TreeItem& entry, std::vector<TreeItem*>& out)
{
    // Collects plain pointers, which hold only as long as the entries exist. The test below keeps
    // them across a load and so relies on Load not replacing entries.
    out.push_back(&entry);
    for (int32_t i = 0; i < entry.children.Count(); ++i)
        Entries(*entry.GetChild(i), out);
}
} // namespace

TEST(StyleLoad, AStyleThatMakesManyPagesLaysTheWindowOutOnce)
{
    // Each painter page a style turns on used to be built under a live layout: every control it
    // added and every panel the load folded laid the whole window out again, so that the passes
    // grew with the pages and each pass with the window (here 812 passes; the shipped style took
    // about 900).
    EditorWorld world;
    {
        // A style whose every painter paints a colour.
        StyleEditorWindow& first = world.Open();
        std::vector<TreeItem*> entries;
        Entries(*first.GetRootItem(), entries);
        // Makes all the pages under a single layout, which also keeps the preparation of the test
        // short.
        TreeItem::ChangeWithOneLayout(&first,
                                      [&]
                                      {
                                          for (TreeItem* entry : entries)
                                              if (auto* painter = dynamic_cast<PainterSection*>(entry))
                                              {
                                                  // The page comes first, then the values, as in the
                                                  // painter round trip above.
                                                  painter->EnsurePage();
                                                  painter->color = ZeColor::FromRGBA(10, 20, 30, 255);
                                                  painter->renderedOn = true;
                                              }
                                      });
    }
    // Has to precede the next Open, because world.editor is still the window painted above.
    auto painted = Export(*world.editor, world.home.Path() + "/painted", "style");
    StyleEditorWindow& editor = world.Open();
    // Added after the window is open, so the passes of opening it are not counted.
    auto* probe = new LayoutPassProbe(&editor, ZeString("probe"));
    std::vector<TreeItem*> entries;
    Entries(*editor.GetRootItem(), entries);
    // Counted before and after the load. The difference is the number of pages the load made;
    // without more than 100 of them the small number of passes below would prove nothing.
    int32_t deferredBefore = 0;
    for (TreeItem* entry : entries)
        deferredBefore += entry->IsPageDeferred() ? 1 : 0;
    const ZeSize before = editor.size;
    LoadInto(editor, *painted);
    int32_t deferred = 0;
    for (TreeItem* entry : entries)
        deferred += entry->IsPageDeferred() ? 1 : 0;
    EXPECT_GT(deferredBefore - deferred, 100) << "the load makes the painters' pages";
    EXPECT_TRUE(world.Boxes().empty());
    // A fixed bound that does not depend on the number of pages: a single pass per page would
    // already exceed it many times over.
    EXPECT_LE(probe->passes, 2);
    // With the layout held back the window must still end up large enough for the new pages, so it
    // may grow but not shrink.
    EXPECT_GE(editor.size.width, before.width);
    EXPECT_GE(editor.size.height, before.height);
    // The held back layout must not cost any content: the style has to come out again as it went
    // in.
    auto again = Export(editor, world.home.Path() + "/again", "style");
    ExpectSameStyle(*painted, *again);
}
