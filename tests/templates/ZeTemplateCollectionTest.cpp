// Tests of the template collections (files read once, lookups, knob sizes) and the text template
// (keys, font templates, transformations).
#include "templates/ZeTemplateCollection.h"

#include "ZeTemplateTestSupport.h"
#include "core/files/ZeFile.h"
#include "io/resources/ZeResourceLibrary.h"
#include "templates/ZeGUIDataInstaller.h"
#include "templates/ZeTextTemplate.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace
{
using templatetest::TemplateScope;

// The order of steps matters here: the collection is asked for before its file exists, and the
// file is written afterwards.
TEST(ZeTemplateCollection, IsCreatedOnceAndReadsItsFileOnce)
{
    TemplateScope scope;
    ZeTemplateCollection* pointer = nullptr;
    ZeTemplateCollection::EnsureCreated(pointer);
    ZeTemplateCollection* first = pointer;
    // The pointer is passed by reference and filled when it is null. A second call finds it set
    // and must leave the object in place, or whoever holds the first address would lose it.
    ZeTemplateCollection::EnsureCreated(pointer);
    EXPECT_EQ(pointer, first);
    delete pointer;

    // A missing file leaves the collection empty, and it is not looked for again.
    ZeTemplateCollection& knobs = ZeTemplateCollection::GetKnobs();
    EXPECT_EQ(knobs.Count(), 0);
    EXPECT_EQ(knobs.GetFolder(), ZeTemplateCollection::GetTemplatesFolder());
    // The file is there now, but the empty result of the first look is kept, so the count below
    // stays 0. Code that writes a template file after the first access has to call Clear to see
    // it.
    scope.WriteFile("KNOBS.xml", "<knobs><knob id=\"a\"/></knobs>");
    EXPECT_EQ(ZeTemplateCollection::GetKnobs().Count(), 0);
    EXPECT_EQ(knobs.FindByName(ZeString("a")), -1);
    // An empty collection has no valid index: a lookup by name answers -1, whereas access by index
    // throws. Passing on an unchecked -1 therefore ends in the exception tested next.
    EXPECT_THROW(knobs.GetItem(0), ZeException);
    try
    {
        knobs.GetItem(-1);
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Requested template does not exist."));
    }
    // Cleared, it reads the file again.
    knobs.Clear();
    EXPECT_EQ(ZeTemplateCollection::GetKnobs().Count(), 1);
}

// The name of the root element plays no part, and elements of another kind are skipped without
// taking an index. The tag is compared without regard to case, so BUTTON counts as a button.
TEST(ZeTemplateCollection, TemplatesInDocumentOrderUntilOneWithoutIdFirstOfEqualIdsWins)
{
    TemplateScope scope;
    scope.WriteFile("BUTTONS.xml", "<anything>"
                                   "<button id=\"Round\" image0=\"first\"/>"
                                   "<knob id=\"other kind\"/>"
                                   "<BUTTON id=\"round\" image0=\"second\"/>"
                                   "<button id=\"Square\"/>"
                                   "<button image0=\"no id\"/>"
                                   "<button id=\"after\"/>"
                                   "</anything>");
    ZeTemplateCollection& buttons = ZeTemplateCollection::GetButtons();
    // The three are "Round", "round" and "Square". The button without an id ends the list, which
    // is why "after" is not found although it stands later in the file.
    ASSERT_EQ(buttons.Count(), 3);
    struct Case
    {
        const char* id;
        int32_t index;
    };
    // The second "round" still takes index 1, so "square" is at 2. It can be reached by index but
    // not by name, since the search stops at the first match.
    for (const Case& c : {Case{"ROUND", 0}, Case{"round", 0}, Case{"square", 2}, Case{"after", -1},
                          Case{"other kind", -1}, Case{"", -1}})
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(buttons.FindByName(ZeString::FromUTF8(c.id)), c.index);
    }
    EXPECT_EQ(buttons.GetItem(0).element->GetAttributeString(ZeHashedString("image0"), ZeString()), ZeString("first"));

    // A file that does not parse gives an empty collection too.
    scope.WriteFile("SLIDERS.xml", "<sliders><slider id=\"a\">");
    EXPECT_EQ(ZeTemplateCollection::GetSliders().Count(), 0);
}

TEST(ZeTemplateCollection, KnobSizesAndTheirPositions)
{
    TemplateScope scope;
    scope.WriteFile("KNOBS.xml", "<k><knob id=\"default\"/><knob id=\"spaced\" sizes=\"256, 128\"/>"
                                 "<knob id=\"odd\" sizes=\"-5,x7,,90\"/><knob id=\"none\" sizes=\"\"/></k>");
    // The four knobs differ in their size lists: no attribute, a space after the comma, broken and
    // empty parts, and an attribute that is empty.
    ZeTemplateCollection& knobs = ZeTemplateCollection::GetKnobs();
    ASSERT_EQ(knobs.Count(), 4);
    auto sizes = [&](int32_t index)
    {
        std::vector<int32_t> out;
        const auto& item = knobs.GetKnobItem(index);
        for (int32_t i = 0; i < item.sizes.Count(); ++i)
            out.push_back(item.sizes[i]);
        return out;
    };
    // A missing attribute gives the default sizes, while an empty one, checked last, gives no
    // sizes at all.
    EXPECT_EQ(sizes(0), (std::vector<int32_t>{256, 128, 96, 64}));
    // The part after the comma starts with a space and reads as 0, not 128.
    EXPECT_EQ(sizes(1), (std::vector<int32_t>{256, 0}));
    // A part that is no number and an empty part both become 0 and keep their place, so 90 stays
    // fourth. Dropping them would shift the positions that the texts below are made from.
    EXPECT_EQ(sizes(2), (std::vector<int32_t>{-5, 0, 0, 90}));
    EXPECT_EQ(sizes(3), (std::vector<int32_t>{}));

    struct Case
    {
        int32_t index;
        int32_t size;
        const char* nearest;
        const char* exact;
    };
    // Positions count from 1. For 200 the distances are 56 to 256 and 72 to 128, so the nearest is
    // "1"; the exact lookup answers "0" because 200 is not in the list. A knob without sizes gives
    // "0" for both, and an index outside the collection gives an empty text.
    for (const Case& c : {Case{0, 200, "1", "0"}, Case{0, 150, "2", "0"}, Case{0, 100, "3", "0"}, Case{0, 20, "4", "0"},
                          Case{0, 128, "2", "2"}, Case{0, 64, "4", "4"}, Case{3, 64, "0", "0"}, Case{4, 64, "", ""},
                          Case{-1, 64, "", ""}})
    {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.size);
        EXPECT_EQ(knobs.GetNearestSizeIndexText(c.index, c.size), ZeString::FromUTF8(c.nearest));
        EXPECT_EQ(knobs.GetSizeIndexText(c.index, c.size), ZeString::FromUTF8(c.exact));
    }
}

TEST(ZeTextTemplate, TransformTextCases)
{
    struct Case
    {
        const char* name;
        bool units, decimals, newline, upper;
        const char* spaceChars;
        const char* in;
        const char* out;
    };
    // With spaces as new lines, the units are kept even when their removal is asked for. The
    // number sign disappears together with one neighbouring space, and the caret becomes a new
    // line, both without any setting. Upper case changes the plain letters and leaves the bytes of
    // the accented ones alone.
    const Case cases[] = {
        {"plain", false, false, false, false, " ", "12.5 dB", "12.5 dB"},
        {"remove units", true, false, false, false, " ", "12.5 dB", "12.5"},
        {"remove decimals", false, true, false, false, " ", "12.5 dB", "12 dB"},
        {"both", true, true, false, false, " ", "12.5 dB", "12"},
        {"decimals to the end", false, true, false, false, " ", "0.25", "0"},
        {"space is new line", false, false, true, false, " ", "12.5 dB", "12.5\ndB"},
        {"new lines keep their units", true, false, true, false, " ", "12.5 dB", "12.5\ndB"},
        {"letters replace both cases", false, false, true, false, "x", "aXbxc", "a\nb\nc"},
        {"number sign and caret", false, false, false, false, " ", "Low # Pass ^Filter", "Low Pass \nFilter"},
        {"upper case leaves accents", false, false, false, true, " ", "gain \xC3\xA9t\xC3\xA9",
         "GAIN \xC3\xA9T\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fields are set by hand on a new object, so a case tests the transformation without
        // Load and without settings from the case before.
        ZeTextTemplate t;
        t.removeUnits = c.units;
        t.removeDecimals = c.decimals;
        t.spaceIsNewLine = c.newline;
        t.upperCase = c.upper;
        t.spaceChars = ZeString::FromUTF8(c.spaceChars);
        EXPECT_EQ(t.TransformText(ZeString::FromUTF8(c.in)).ToUTF8(), std::string(c.out));
    }
}

TEST(ZeTextTemplate, KeysFromTheElementThenItsFontTemplate)
{
    TemplateScope scope;
    ZeXMLElement root;
    // An item's fonttemplate number picks the element "font" plus that number, here font1. The
    // second item asks for a font9 that does not exist, and the third names none.
    controlstest::Parse(root, "<gui disabledalpha=\"90\">"
                              "<font1 fontheight=\"31\" color=\"00FF00\" fontbold=\"1\" fontlayout=\"RIGHT\""
                              " fontshift=\"3;4\" disabledalpha=\"70\" uppercase=\"true\"/>"
                              "<item fonttemplate=\"1\" color=\"FF000080\" fontshift=\"5\" disabledalpha=\"10\"/>"
                              "<item fonttemplate=\"9\" fontlayout=\"middle\"/>"
                              "<item fontlayout=\"left\" spacechars=\"-\"/>"
                              "</gui>");
    ZeArray<ZeXMLElement*> items;
    root.GetSubItems(ZeString("item"), items);
    ASSERT_EQ(items.Count(), 3);

    ZeTextTemplate a;
    // The item's own keys win where both have them: color and shift come from the item, while
    // height, weight and layout come from font1. A shift with one number sets x and leaves y at 0.
    a.Load(*items[0]);
    EXPECT_EQ(a.fontHeight, 31.0);
    EXPECT_TRUE(a.bold);
    EXPECT_FALSE(a.upperCase); // a word reads as false
    // Eight digits carry the alpha at the end, 80 in hexadecimal being 128. Six digits, as in the
    // color of font1, mean opaque.
    EXPECT_EQ(a.color, ZeColor::FromRGBA(255, 0, 0, 128));
    EXPECT_EQ(a.layout, ZeTextTemplate::kLayoutRight);
    EXPECT_EQ(a.shift, (ZePoint{5, 0}));
    EXPECT_EQ(a.disabledAlpha, 70); // from the font template and its own parent, not the item
    EXPECT_EQ(a.fontName, ZeString("Roboto"));

    ZeTextTemplate b;
    // The missing font template is no error: the keys it could have given take their defaults, and
    // the disabled alpha of 90 comes from the parent element.
    b.Load(*items[1]);
    EXPECT_EQ(b.fontHeight, 20.0);
    EXPECT_EQ(b.layout, ZeTextTemplate::kLayoutCenter);
    EXPECT_EQ(b.color, ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_EQ(b.disabledAlpha, 90);
    EXPECT_EQ(b.spaceChars, ZeString(" "));

    ZeTextTemplate c;
    c.Load(*items[2]);
    EXPECT_EQ(c.layout, ZeTextTemplate::kLayoutLeft);
    EXPECT_EQ(c.spaceChars, ZeString("-"));

    ZeXMLElement shifted;
    controlstest::Parse(shifted, "<item fontshift=\"3;4\" color=\"00FF00\" font=\"No Such Face\""
                                 " fontspacebetweenchars=\"0.5\" fontverticalshift=\"3\"/>");
    ZeTextTemplate d;
    // This element has no parent, so Load also has to work where there is no surrounding element
    // to ask for font templates or the disabled alpha.
    d.Load(shifted);
    EXPECT_EQ(d.shift, (ZePoint{3, 4}));
    EXPECT_EQ(d.color, ZeColor::FromRGBA(0, 255, 0, 255));
    // An unknown face falls back; spacing and shifts follow the scale each time.
    d.PrepareFont(2.0, 1.5);
    EXPECT_TRUE(d.font.HasFace());
    EXPECT_EQ(d.font.GetCharacterSpacing(), 64);
    EXPECT_EQ(d.font.GetVerticalShift(), 4); // 4.5 rounds to the even 4
    // Spoils the spacing and prepares again with the same scales. The value has to come back, so
    // PrepareFont may not skip this step just because the scales have not changed.
    d.font.SetCharacterSpacing(0);
    d.PrepareFont(2.0, 1.5);
    EXPECT_EQ(d.font.GetCharacterSpacing(), 64);
    EXPECT_EQ(d.lastScaleX, 2.0);
}

// The packed starter data of the build, installed into the scope's fresh data folder; the package
// path is the program's again afterwards.
struct InstalledScope : TemplateScope
{
    // The path is a static setting of the installer and outlives this object, so without the
    // destructor later tests would install from this package too.
    InstalledScope() { ZeGUIDataInstaller::SetPackagePathOverride(ZeString(ZE_BUILT_GUI_DATA_FILE)); }
    ~InstalledScope() { ZeGUIDataInstaller::SetPackagePathOverride(ZeString()); }
};

// Opened as binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string and no error, so a caller that needs the contents has to check the size.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Lists regular files alone, so a folder that was created but holds nothing does not count as
// written. The names are sorted because the order of a directory walk is not specified, and two
// lists are compared directly.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ZeGUIDataInstaller, AFreshDataFolderGetsEveryCollectionWithItsImagesAndTheStockImages)
{
    InstalledScope scope;
    struct Case
    {
        const char* file;
        // A function pointer, so that a collection is first asked for inside the loop, when the
        // scope has already set the package path.
        ZeTemplateCollection& (*get)();
        std::vector<const char*> ids; // those that "Create items from device" asks for by name
        // Left empty for the two slider files, whose images hang on the sub-elements for the
        // orientations; the loop further down uses the empty list to recognise them.
        std::vector<const char*> imageKeys;
    };
    const Case cases[] = {
        {"KNOBS.xml", &ZeTemplateCollection::GetKnobs, {"Knob 3D", "Knob flat"}, {"image"}},
        {"BUTTONS.xml", &ZeTemplateCollection::GetButtons, {"Button 3D", "Button flat"}, {"image0", "image1"}},
        {"DISPLAYS.xml", &ZeTemplateCollection::GetDisplays, {"Display 3D", "Display flat"}, {"image"}},
        {"SLIDERS.xml", &ZeTemplateCollection::GetSliders, {"Slider 3D", "Slider flat"}, {}},
        {"SlidersBg.xml",
         &ZeTemplateCollection::GetSliderBackgrounds,
         {"Slider background 3D", "Slider background flat"},
         {}},
        {"XYPADS.xml", &ZeTemplateCollection::GetXYPads, {"XY pad"}, {"image"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // No test code calls Install here: the files have to appear because a collection is asked
        // for.
        ZeTemplateCollection& collection = c.get();
        ASSERT_GE(collection.Count(), 1);
        for (const char* id : c.ids)
            EXPECT_GE(collection.FindByName(ZeString::FromUTF8(id)), 0) << id;
        for (int32_t i = 0; i < collection.Count(); ++i)
        {
            ZeXMLElement& element = *collection.GetItem(i).element;
            SCOPED_TRACE(collection.GetItem(i).id.ToUTF8());
            for (const char* key : c.imageKeys)
            {
                ZeString name = element.GetAttributeString(ZeHashedString(ZeString::FromUTF8(key)), ZeString());
                ASSERT_FALSE(name.IsEmpty());
                // A knob's images exist in each of its sizes, a strip of square frames of "count".
                const bool knob = std::string(c.file) == "KNOBS.xml";
                // A knob needs one image per size and the other kinds need one in all, so the loop
                // below runs once for them.
                const int32_t variants = knob ? collection.GetKnobItem(i).sizes.Count() : 1;
                for (int32_t v = 0; v < variants; ++v)
                {
                    ZeString path = ZeFile::CombinePath(collection.GetFolder(), name);
                    // The number added to the name counts from 1, like the texts of
                    // GetSizeIndexText: the image of sizes[0] ends in 1.
                    if (knob)
                        path.Append(ZeString::FromInteger(v + 1));
                    ZeBitmap image;
                    image.LoadByBaseName(path);
                    ASSERT_GT(image.GetWidth(), 0);
                    if (knob)
                    {
                        // The width must match the listed size and the height must be that width
                        // times the number of frames. At size 64 with 10 frames, for example, the
                        // strip is 64 wide and 640 high.
                        EXPECT_EQ(image.GetWidth(), collection.GetKnobItem(i).sizes[v]);
                        EXPECT_EQ(image.GetHeight(),
                                  image.GetWidth() *
                                      element.GetAttributeString(ZeHashedString("count"), ZeString()).ToInt());
                    }
                }
            }
            // Sliders and their backgrounds name an image for both orientations.
            for (const char* orientation : {"V", "H"})
                if (c.imageKeys.empty())
                {
                    ZeXMLElement* sub = element.FindSubItem(ZeString::FromUTF8(orientation));
                    // Stops the test here when the orientation is missing, because the pointer is
                    // used a few lines below.
                    ASSERT_NE(sub, nullptr);
                    // The two slider files name their image by different keys, so the file decides
                    // which one is read.
                    const char* key = std::string(c.file) == "SLIDERS.xml" ? "image" : "imagebg";
                    ZeBitmap image;
                    image.LoadByBaseName(ZeFile::CombinePath(
                        collection.GetFolder(),
                        sub->GetAttributeString(ZeHashedString(ZeString::FromUTF8(key)), ZeString())));
                    EXPECT_GT(image.GetWidth(), 0) << orientation;
                }
        }
    }
    // Every stock image is a picture that loads.
    const std::string images = scope.folder + "/Images";
    int32_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(images))
    {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(entry.path().extension(), ".png");
        ZeBitmap image;
        image.Load(ZeString::FromUTF8(entry.path().string()));
        EXPECT_GT(image.GetWidth() * image.GetHeight(), 0);
        ++count;
    }
    // With an empty folder the loop above would run zero times and check nothing, so at least one
    // picture is required.
    EXPECT_GT(count, 0);
}

TEST(ZeGUIDataInstaller, KeepsTheUsersFilesAndWritesNothingOnASecondStart)
{
    TemplateScope scope;
    const ZeString package(ZE_BUILT_GUI_DATA_FILE);
    const ZeString folder = ZeString::FromUTF8(scope.folder);
    std::filesystem::create_directories(scope.folder + "/Images");
    scope.WriteFile("KNOBS.xml", "<knobs><knob id=\"Mine\"/></knobs>");
    // These bytes are no picture. The installer must go by the existence of the name and not look
    // at whether the contents are usable.
    scope.WriteFile("Images/Carbon.png", "the user's own bytes");
    // The result is the number of files written, so the two that were already there are not in it.
    const int32_t written = ZeGUIDataInstaller::Install(package, folder);
    EXPECT_GT(written, 10);
    EXPECT_EQ(ReadBytes(scope.folder + "/KNOBS.xml"), "<knobs><knob id=\"Mine\"/></knobs>");
    EXPECT_EQ(ReadBytes(scope.folder + "/Images/Carbon.png"), "the user's own bytes");
    // The next step overwrites this file as the user's edit. Had it not been installed, the second
    // run would be tested on a file the user created instead of one he changed.
    ASSERT_TRUE(std::filesystem::exists(scope.folder + "/BUTTONS.xml"));

    // The user edits an installed file; a second start writes nothing and keeps the edit.
    scope.WriteFile("BUTTONS.xml", "<buttons><button id=\"Edited\"/></buttons>");
    const std::vector<std::string> before = FilesBelow(scope.folder);
    // Zero shows that the edited file is not taken for outdated. The list of files, compared next,
    // would also show a file that was written but not counted.
    EXPECT_EQ(ZeGUIDataInstaller::Install(package, folder), 0);
    EXPECT_EQ(FilesBelow(scope.folder), before);
    EXPECT_EQ(ReadBytes(scope.folder + "/BUTTONS.xml"), "<buttons><button id=\"Edited\"/></buttons>");
    for (const std::string& file : before)
        EXPECT_EQ(file.find(".installing"), std::string::npos) << file;
    // Index 0 means that the user's own knob is the first in the collection, so the packed knobs
    // were not put before it.
    EXPECT_EQ(ZeTemplateCollection::GetKnobs().FindByName(ZeString("Mine")), 0);
}

TEST(ZeGUIDataInstaller, ADamagedPackageRaisesItsErrorAndWritesNothing)
{
    TemplateScope scope;
    const std::string good = ReadBytes(ZE_BUILT_GUI_DATA_FILE);
    // The cases below cut the package at fixed places up to byte 212, and substr throws when it
    // starts behind the end. This also catches a package that could not be read, which would be
    // empty.
    ASSERT_GT(good.size(), 1000u);

    // A small package of our own whose one compressed entry gets broken inside its data.
    const std::string stage = scope.folder + "/../stage";
    std::filesystem::create_directories(stage);
    std::ofstream(stage + "/A.xml") << std::string(4000, 'a') << "<knobs/>";
    std::ofstream(stage + "/def.xml") << "<d><resources><resource id=\"A.xml\" filename=\"A.xml\" compressed=\"1\"/>"
                                         "</resources></d>";
    ZeResourceLibrary::BuildToFile(ZeString::FromUTF8(stage + "/def.xml"), ZeString::FromUTF8(stage + "/a.zerf"));
    std::string brokenEntry = ReadBytes(stage + "/a.zerf");
    // Changes eight bytes and leaves the last four as they are. An exclusive or with a value other
    // than zero changes every byte it touches, whatever the byte was.
    for (size_t i = brokenEntry.size() - 12; i < brokenEntry.size() - 4; ++i)
        brokenEntry[i] = static_cast<char>(brokenEntry[i] ^ 0x5A);
    // The id is the path a file is installed to. The first one leaves the folder at once; the
    // second enters Images and then climbs two levels, so a check of the beginning alone would
    // miss it.
    std::ofstream(stage + "/escape.xml") << "<d><resources><resource id=\"../escape.xml\" filename=\"A.xml\"/>"
                                            "<resource id=\"Images/../../up.xml\" filename=\"A.xml\"/>"
                                            "</resources></d>";
    ZeResourceLibrary::BuildToFile(ZeString::FromUTF8(stage + "/escape.xml"), ZeString::FromUTF8(stage + "/e.zerf"));

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The broken index keeps the first 12 bytes and replaces the next 200, so the length stays
    // that of the good package and the damage shows in the contents alone.
    const Case cases[] = {
        {"empty", std::string()},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"header only", good.substr(0, 12)},
        {"broken index", good.substr(0, 12) + std::string(200, '\x7f') + good.substr(212)},
        {"broken compressed entry", brokenEntry},
        {"names leaving the folder", ReadBytes(stage + "/e.zerf")},
    };
    const std::string package = stage + "/package.zerf";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before Install opens the file. Truncating removes the rest of a longer case before
        // it.
        std::ofstream(package, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_THROW(ZeGUIDataInstaller::Install(ZeString::FromUTF8(package), ZeString::FromUTF8(scope.folder)),
                     ZeException);
        // Checked after each case, so files written before the damage was noticed would show up as
        // well. The line below looks at the place the first escaping id leads to.
        EXPECT_TRUE(FilesBelow(scope.folder).empty());
        EXPECT_FALSE(std::filesystem::exists(scope.folder + "/../escape.xml"));
    }
    // The error names the file and says what is wrong.
    try
    {
        ZeGUIDataInstaller::Install(ZeString::FromUTF8(stage + "/e.zerf"), ZeString::FromUTF8(scope.folder));
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_NE(e.GetMessage().ToUTF8().find("Invalid file contents."), std::string::npos);
        EXPECT_NE(e.GetMessage().ToUTF8().find("e.zerf"), std::string::npos);
    }
    // Through the collections a damaged package leaves the folder's own files readable.
    std::ofstream(package, std::ios::binary | std::ios::trunc) << good.substr(0, 40);
    ZeGUIDataInstaller::SetPackagePathOverride(ZeString::FromUTF8(package));
    // Has to be written before the first GetKnobs of this test, since a collection reads its file
    // once and would keep the empty result.
    scope.WriteFile("KNOBS.xml", "<knobs><knob id=\"Mine\"/></knobs>");
    EXPECT_EQ(ZeTemplateCollection::GetKnobs().Count(), 1);
    ZeGUIDataInstaller::SetPackagePathOverride(ZeString());
}
} // namespace
