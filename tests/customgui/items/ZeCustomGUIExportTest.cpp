// The export of a custom GUI project to a device: the checks before anything is written, the files
// and the definition text of a small project, and a failing item leaving the device's GUI intact.
#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "customgui/runtime/ZeCustomEditor.h"
#include "customgui/runtime/ZeCustomGUIControls.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterMeter.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeMessageBox.h"
#include "templates/ZeGUIDataInstaller.h"
#include "templates/ZeNeedle.h"
#include "templates/ZeTemplateButton.h"
#include "templates/ZeTemplateCollection.h"
#include "templates/ZeTemplateImage.h"
#include "templates/ZeTemplateKnob.h"
#include "templates/ZeTemplateMenu.h"
#include "templates/ZeTemplateOrder.h"
#include "templates/ZeTemplateSlider.h"
#include "templates/ZeTemplateText.h"
#include "templates/ZeTemplateXYPad.h"
#include "templates/ZeUnitsDisplay.h"
#include "tests/customgui/model/ZeCustomGUIItemTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/templates/ZeTemplateTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace cguiexport
{
namespace
{
// Keeps the font library initialised for as long as the object lives. Whatever uses fonts has to
// be declared after it, so that it is destroyed before the library is released.
struct FontScope
{
    FontScope() { ZeFont::InitializeLibrary(); }
    ~FontScope() { ZeFont::ReleaseLibrary(); }
};

/// A device file "Synth.dev" in a temporary folder and a small project that exports to it: a
/// picture kept out of the background, a meter, a tuner and a live text, in three sizes.
struct ExportWorld
{
    // Comes first because members are built in order and destroyed in reverse: the library is
    // ready before the project prepares its fonts and is released only after the project and its
    // items are gone.
    FontScope fonts;
    ZeTestTempFolder folder;
    ZeCustomGUI project;
    // Borrowed from the project, which owns the item. Tests set its target to -1 to make an export
    // fail halfway. After ClearItems() on the project it must not be used.
    ZeCustomGUIMeterItem* meter = nullptr;

    // Items are added in a fixed order that tests rely on: the picture is item 0, and the meter
    // comes after it, so the picture has already been written when the meter fails.
    ExportWorld()
    {
        // The unnamed stream is closed at the end of the statement, so the device file is on disk
        // before an export looks for it. Its content is a placeholder; the tests only need the
        // file to be there.
        std::ofstream(folder.Path() + "/Synth.dev") << "device";
        project.deviceFolder = ZeString::FromUTF8(folder.Path());
        project.settings.output = ZeString("Synth.dev");
        // Three sizes mean three image files per exported picture and per background: the plain
        // name, then the name with 2 and with 3 appended.
        project.settings.subSizeCount = 3;
        project.background.SetSize(80, 40);
        project.background.Fill(ZeColor::FromRGBA(30, 60, 90, 255));
        ZeString errors;
        for (int32_t i = 0; i < ZeCustomGUI::kFontCount; ++i)
        {
            // Global fonts are left out, so the definition text holds nothing from them and can be
            // compared with a stored file.
            project.GetFont(i).includeGlobalFonts = false;
            project.GetFont(i).PrepareFonts(3, errors);
        }

        auto image = std::make_unique<ZeCustomGUIImageItem>();
        image->name = ZeString("Logo");
        image->imageId = ZeString("Logo");
        // Targets count from 0 in an item and from 1 in the definition, so target 0 is written as
        // target=1.
        image->target = 0;
        // Kept out of the background, the picture gets image files of its own, named after the
        // image id with "_bg" appended. Tests use these files to see whether an export replaced
        // the device's images.
        image->renderToBackground = false;
        image->x = 4;
        image->y = 4;
        image->width = 16;
        image->height = 8;
        image->image.SetSize(4, 2);
        image->image.Fill(ZeColor::FromRGBA(250, 200, 40, 255));
        project.AddItem(std::move(image));

        auto level = std::make_unique<ZeCustomGUIMeterItem>();
        level->name = ZeString("Level");
        level->target = 1;
        level->x = 30;
        level->y = 2;
        level->width = 8;
        level->height = 30;
        // AddItem takes over the item and returns the pointer that stays valid while the project
        // holds it. The local unique_ptr is empty after the move.
        meter = static_cast<ZeCustomGUIMeterItem*>(project.AddItem(std::move(level)));

        auto tuner = std::make_unique<ZeCustomGUITunerItem>();
        tuner->x = 40;
        tuner->width = 30;
        tuner->height = 10;
        project.AddItem(std::move(tuner));

        auto text = std::make_unique<ZeCustomGUITextItem>();
        text->text = ZeString("Hi there");
        text->x = 40;
        text->y = 20;
        text->width = 36;
        text->height = 12;
        project.AddItem(std::move(text));
    }

    // An empty name gives the folder itself, which is how Files("") lists what lies beside the
    // device.
    std::string Path(const std::string& name) const { return folder.Path() + "/" + name; }

    // Lists one folder without descending into subfolders, which appear as plain names such as
    // ".Synth". The names are sorted because directory iteration has no defined order. A folder
    // that doesn't exist makes the iterator throw, which fails the test.
    std::vector<std::string> Files(const std::string& name) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path(name)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Parses the written definition and saves it again to memory, so tests compare what the parser
    // reads, not the raw bytes of the file. It needs an earlier successful export, since that is
    // what creates Synth.xml.
    std::string DefinitionText() const
    {
        ZeXMLElement root;
        root.LoadFromFile(ZeString::FromUTF8(Path("Synth.xml")));
        ZeMemoryStream stream;
        root.SaveXML(stream, false, false);
        // The length comes from the stream's size, so the buffer needs no terminating zero.
        return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
    }
};

// Runs the export and turns its outcome into text: empty when Export() returns, otherwise the
// error's message. Empty means only that nothing was thrown; an export the user declines with "No"
// also gives an empty text. Exceptions of other types pass through and fail the test.
std::string Message(ZeCustomGUI& project)
{
    try
    {
        project.Export();
    }
    catch (const ZeException& error)
    {
        return error.GetMessage().ToUTF8();
    }
    return std::string();
}
} // namespace

TEST(ZeCustomGUIExportTest, NothingIsTouchedWithoutAnOutputDevice)
{
    ExportWorld world;
    world.project.settings.output = ZeString();
    EXPECT_EQ(Message(world.project), "Output path has not been defined yet.");
    // A name that isn't in the device folder and a name that climbs out of it are refused with the
    // same message.
    for (const char* output : {"Missing.dev", "../Synth.dev"})
    {
        world.project.settings.output = ZeString::FromLatin1(output);
        EXPECT_EQ(Message(world.project), "The output device doesn't exist.") << output;
    }
    // Neither the image folder ".Synth" nor "Synth.xml" may appear after the refused exports.
    EXPECT_EQ(world.Files(""), std::vector<std::string>{"Synth.dev"});
}

TEST(ZeCustomGUIExportTest, ExportedImagesAreNamedByTheirSizeVariant)
{
    struct Case
    {
        // Number 1 is the full size and gets no suffix; later numbers are appended straight to the
        // name. A dot in the name is not taken for an extension: "Synth.v2" with number 3 becomes
        // "Synth.v23.zimg", not "Synth3.zimg".
        const char* name;
        int32_t number;
        const char* expected;
    } cases[] = {
        {"Knob", 1, "/out/.Synth/Knob.zimg"},
        {"Knob", 2, "/out/.Synth/Knob2.zimg"},
        {"Logo_bg", 4, "/out/.Synth/Logo_bg4.zimg"},
        {"Synth.v2", 3, "/out/.Synth/Synth.v23.zimg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeExportImagePath(ZeString("/out/.Synth"), ZeString::FromLatin1(c.name), c.number).ToUTF8(),
                  c.expected)
            << c.name << " " << c.number;
}

TEST(ZeCustomGUIExportTest, ASmallProjectWritesItsImagesAndDefinition)
{
    ExportWorld world;
    EXPECT_EQ(Message(world.project), "");
    // Two names in three sizes: the picture's "Logo_bg" and the background, named after the device
    // file without its extension. The meter, tuner and text add no image files. The list is in
    // sorted order ('.' sorts before '2') to match Files().
    const std::vector<std::string> images = {"Logo_bg.zimg", "Logo_bg2.zimg", "Logo_bg3.zimg",
                                             "Synth.zimg",   "Synth2.zimg",   "Synth3.zimg"};
    EXPECT_EQ(world.Files(".Synth"), images);
    EXPECT_EQ(world.Files(""), (std::vector<std::string>{".Synth", "Synth.dev", "Synth.xml"}));

    // Holds the second of the three sizes, which is three quarters of the full one: 80 by 40
    // becomes 60 by 30.
    ZeBitmap half;
    half.Load(ZeString::FromUTF8(world.Path(".Synth/Synth2.zimg")));
    EXPECT_EQ(half.GetWidth(), 60);
    EXPECT_EQ(half.GetHeight(), 30);

    std::ifstream expectedFile(std::string(ZE_TEST_DATA_DIR) + "/customgui/export-definition.xml");
    std::stringstream expected;
    // If the stored file can't be read, the expected text stays empty and the comparison below
    // fails, so a lost data file can't pass as a match.
    expected << expectedFile.rdbuf();
    const std::string actual = world.DefinitionText();
    // Leaves a copy of the actual text for comparing with the stored file after a mismatch. It is
    // written before the check, and a stream that can't be opened doesn't throw, so the test goes
    // on without the copy.
    std::ofstream(std::filesystem::path("test-output") / "export-definition.xml") << actual;
    EXPECT_EQ(actual, expected.str());
    // The project is left rendered at the full size.
    EXPECT_EQ(world.project.workingBackground.GetWidth(), 80);
}

TEST(ZeCustomGUIExportTest, AFailingItemLeavesTheDevicesGUIAsItWas)
{
    ExportWorld world;
    // The first export provides the GUI that has to survive. It is asserted because the
    // comparisons below mean nothing without it.
    ASSERT_EQ(Message(world.project), "");
    const std::string definition = world.DefinitionText();
    ZeBitmap before;
    before.Load(ZeString::FromUTF8(world.Path(".Synth/Logo_bg.zimg")));

    // The picture's images of the new export are written before the meter fails.
    auto& logo = static_cast<ZeCustomGUIImageItem&>(*world.project.GetItem(0));
    // Changes the picture from yellow to blue, so that an image of the failed export that reached
    // the device's folder would show in the pixel compared below.
    logo.image.Fill(ZeColor::FromRGBA(0, 0, 255, 255));
    world.meter->target = -1;
    // The message names the item by its kind, name and position, which are the values the fixture
    // gave the meter.
    EXPECT_EQ(Message(world.project), "Meter Level at pos 30,2 doesn't have a target selected.");

    EXPECT_EQ(world.DefinitionText(), definition);
    // The list must match that of a successful export exactly, so a working folder or partial file
    // left beside the device by the failure is caught as well.
    EXPECT_EQ(world.Files(""), (std::vector<std::string>{".Synth", "Synth.dev", "Synth.xml"}));
    ZeBitmap after;
    after.Load(ZeString::FromUTF8(world.Path(".Synth/Logo_bg.zimg")));
    // Asserted first, so that the pixel is compared only between images of the same width. Pixel
    // 2,2 lies inside the 16 by 8 picture.
    ASSERT_EQ(after.GetWidth(), before.GetWidth());
    EXPECT_EQ(after.GetPixel(2, 2), before.GetPixel(2, 2));
}

TEST(ZeCustomGUIExportTest, AnImageNameThatLeavesTheImageFolderWritesNothing)
{
    // Names from the project file that climb out of the image folder into the device's folder.
    struct Case
    {
        const char* name;
        const char* imageId;
        const char* prefix;
        const char* tab;
        // The composed image name that the error has to quote. The picture's name is the id plus
        // "_bg", and the background's is prefix, device name, then "_" and the tab: prefix
        // "../Escaped" gives "../EscapedSynth", and tab "../Escaped" gives "Synth_../Escaped".
        const char* refused;
    } cases[] = {
        {"image id", "../Escaped", "", "", "../Escaped_bg"},
        {"prefix", "Logo", "../Escaped", "", "../EscapedSynth"},
        {"tab name", "Logo", "", "../Escaped", "Synth_../Escaped"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that a file escaping in one can't be mistaken for the
        // result of the next.
        ExportWorld world;
        // Exported once with good names first, so the device has a GUI that the refused export
        // could damage.
        ASSERT_EQ(Message(world.project), "");
        const std::string definition = world.DefinitionText();
        const std::vector<std::string> images = world.Files(".Synth");
        auto& logo = static_cast<ZeCustomGUIImageItem&>(*world.project.GetItem(0));
        // All three fields are set in each case, but only one of them climbs out of the folder, so
        // a refusal can be put down to that field.
        logo.imageId = ZeString::FromLatin1(c.imageId);
        world.project.settings.prefix = ZeString::FromLatin1(c.prefix);
        world.project.settings.tabName = ZeString::FromLatin1(c.tab);
        try
        {
            // Called directly and not through Message(), because the error code is checked as well
            // as the text.
            world.project.Export();
            ADD_FAILURE() << "the export went through";
        }
        catch (const ZeException& error)
        {
            EXPECT_EQ(error.GetCode(), static_cast<int32_t>(ZeErrorCode::InvalidContent));
            // The quotes are part of the search: the whole composed name has to be in the message,
            // not just the piece taken from the settings.
            EXPECT_NE(error.GetMessage().ToUTF8().find(std::string("\"") + c.refused + "\""), std::string::npos)
                << error.GetMessage().ToUTF8();
        }
        // Nothing lands beside the device, and the device keeps its GUI.
        EXPECT_EQ(world.Files(""), (std::vector<std::string>{".Synth", "Synth.dev", "Synth.xml"}));
        EXPECT_EQ(world.Files(".Synth"), images);
        EXPECT_EQ(world.DefinitionText(), definition);
    }
}

TEST(ZeCustomGUIExportTest, TabsOfOtherProjectsAreKept)
{
    ExportWorld world;
    // One project exported under two tab names stands in for two projects that share a device. The
    // second export has to add its tab to the definition and keep the first one.
    world.project.settings.tabName = ZeString("Main");
    ASSERT_EQ(Message(world.project), "");
    world.project.settings.tabName = ZeString("Extra");
    ASSERT_EQ(Message(world.project), "");
    ZeXMLElement root;
    root.LoadFromFile(ZeString::FromUTF8(world.Path("Synth.xml")));
    ZeXMLElement* gui = root.FindSubItem(ZeString("GUI"));
    ASSERT_NE(gui, nullptr);
    int32_t tabs = 0;
    // Counts the direct children of the GUI element, one for each exported tab.
    for (ZeXMLElement* sub = gui->GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        ++tabs;
    EXPECT_EQ(tabs, 2);
    // Both tabs' backgrounds stay in the shared data folder.
    const std::vector<std::string> files = world.Files(".Synth");
    EXPECT_NE(std::find(files.begin(), files.end(), "Synth_Main.zimg"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "Synth_Extra.zimg"), files.end());
}
} // namespace cguiexport

namespace cguiexport
{
TEST(ZeCustomGUIExportTest, TheRunTimeBuildsTheExportedControlsBackAtEverySize)
{
    templatetest::TemplateScope scope;
    // Plug-in and host are declared before the world and the editor. Locals are destroyed in
    // reverse order, so the editor, which works on the plug-in, goes first.
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 8);
    ZeTestHost host{plugin};
    plugin->Setup();
    ExportWorld world;
    ZeCustomGUI& project = world.project;
    // With two sizes the background is written as "Synth" and "Synth2", both of which are looked
    // for below.
    project.settings.subSizeCount = 2;
    // Removes the fixture's items, so the indices below count only the four added here. The
    // world's meter pointer must not be used from here on.
    project.ClearItems();

    auto knob = std::make_unique<ZeCustomGUIKnobItem>();
    // With custom set, the knob uses the bitmap filled below instead of an installed template and
    // exports it under its image id, here as "Knob.zimg". The slider and the button do the same.
    knob->custom = 1;
    knob->imageId = ZeString("Knob");
    knob->target = 0;
    knob->x = 10;
    knob->y = 6;
    knob->width = 20;
    knob->height = 20;
    knob->overrideCount = 2;
    knob->showName = false;
    knob->image.SetSize(20, 40);
    knob->image.Fill(ZeColor::FromRGBA(220, 130, 40, 255));
    project.AddItem(std::move(knob));

    auto slider = std::make_unique<ZeCustomGUISliderItem>();
    slider->custom = 1;
    slider->imageId = ZeString("Thumb");
    slider->target = 2;
    slider->x = 60;
    slider->y = 2;
    slider->width = 10;
    slider->height = 36;
    slider->image.SetSize(10, 6);
    slider->image.Fill(ZeColor::FromRGBA(230, 230, 230, 255));
    project.AddItem(std::move(slider));

    auto button = std::make_unique<ZeCustomGUIButtonItem>();
    button->custom = 1;
    button->imageId = ZeString("Switch");
    button->target = 3;
    button->x = 36;
    button->y = 24;
    button->width = 16;
    button->height = 12;
    for (ZeBitmap& state : button->images)
    {
        state.SetSize(8, 6);
        state.Fill(ZeColor::FromRGBA(90, 200, 90, 255));
    }
    project.AddItem(std::move(button));

    auto text = std::make_unique<ZeCustomGUITextItem>();
    text->text = ZeString("Hi");
    // No target: a text may be exported without one, unlike a meter, whose export fails in that
    // case.
    text->target = -1;
    text->x = 40;
    text->y = 4;
    text->width = 16;
    text->height = 10;
    project.AddItem(std::move(text));

    ASSERT_EQ(Message(project), "");
    const std::vector<std::string> files = world.Files(".Synth");
    for (const char* name : {"Knob.zimg", "Thumb.zimg", "Switch.zimg", "Switch2.zimg", "Synth.zimg", "Synth2.zimg"})
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;

    // The images go in before the definition is loaded, because the definition refers to them by
    // name when the controls are built.
    ZeCustomPlugin::Of(*plugin).LoadFolderImages(ZeString::FromUTF8(world.Path(".Synth")));
    ZeCustomEditor editor(scope.window.get(), ZeString("CustomGUI"), plugin, true);
    ZeXMLElement root;
    root.LoadFromFile(ZeString::FromUTF8(world.Path("Synth.xml")));
    try
    {
        // Caught below so that the error's message is reported and not just an escaped exception.
        editor.LoadGUIDefinition(root.FindSubItem(ZeString("GUI")));
    }
    catch (const ZeException& error)
    {
        FAIL() << error.GetMessage().ToUTF8();
    }
    // Asserted because the checks below index the controls 0 to 3, which follow the order the
    // items were added in.
    ASSERT_EQ(editor.children.Count(), 4);
    const ZeArray<ZeCustomGUILayoutRecord>& records = editor.GetLayoutRecords();
    ASSERT_EQ(records.Count(), 4);
    EXPECT_NE(dynamic_cast<ZeTemplateKnob*>(editor.children[0]), nullptr);
    // The rectangle's second corner is inclusive: x 10 with width 20 ends at 10 + 20 - 1 = 29, and
    // y 6 with height 20 ends at 25. The other rectangles follow the same rule.
    EXPECT_EQ(records[0].design, (ZeRect{10, 6, 29, 25}));
    EXPECT_NE(dynamic_cast<ZeTemplateSlider*>(editor.children[1]), nullptr);
    EXPECT_EQ(records[1].design.x1, 60);
    EXPECT_NE(dynamic_cast<ZeTemplateButton*>(editor.children[2]), nullptr);
    EXPECT_EQ(records[2].design, (ZeRect{36, 24, 51, 35}));
    EXPECT_NE(dynamic_cast<ZeTemplateText*>(editor.children[3]), nullptr);
    EXPECT_EQ(records[3].design, (ZeRect{40, 4, 55, 13}));
    EXPECT_EQ(editor.GetDesignSize(), (ZeSize{80, 40}));
    // At half size every control is placed at half its design rectangle.
    const ZeCustomGUIPlacement placement = editor.ComputePlacement(ZeSize{40, 20}, ZeSize{40, 20});
    EXPECT_DOUBLE_EQ(placement.displayScale, 0.5);
    editor.PlaceControls(placement);
    // The button's design position 36,24 and width 16 become 18,12 and 8 at scale 0.5. Its numbers
    // are even, so the check doesn't depend on how halves are rounded.
    EXPECT_EQ(editor.children[2]->position.x, 18);
    EXPECT_EQ(editor.children[2]->position.y, 12);
    EXPECT_EQ(editor.children[2]->size.width, 8);
}

// Each of the fifteen kinds, made as the designer's type buttons make it, with the installed
// starter templates and a target where it needs one, exports a definition from which the device's
// GUI builds the kind's own control (the Panel lives in the background only).
TEST(ZeCustomGUIExportTest, EveryKindExportsWhatTheDevicesGUIBuildsBack)
{
    templatetest::TemplateScope scope;
    // Points the installer at the built GUI data, so the starter templates picked by name below
    // can be found. The setting is static and is cleared again at the end of the test.
    ZeGUIDataInstaller::SetPackagePathOverride(ZeString(ZE_BUILT_GUI_DATA_FILE));
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 8);
    ZeTestHost host{plugin};
    plugin->Setup();
    // The project exports to "Synth.dev" for the gain plug-in: "Yes" to the question about it.
    ZeTestMessageBoxes::SetAnswer(0);
    // Multiparameter 5 is the selector's target below. A selector without options of its own can
    // only be exported on one in banks mode.
    ZeMultiParameter& banks = *ZePluginModulation(*plugin).GetMultiParameter(5);
    banks.Mode = ZeMultiParameter::kBanks;
    banks.BankCount = 3;
    // An order's entries come from its multiparameter's "Info".
    ZePluginModulation(*plugin).GetMultiParameter(4)->Info = ZeString("Low;Mid;High");
    // Stores the template's name in the item and returns its index in the collection. An item
    // keeps both, so they are set together and can't disagree.
    const auto pick = [](ZeTemplateCollection& collection, const char* name, ZeString& templateName)
    {
        templateName = ZeString::FromUTF8(name);
        return collection.FindByName(templateName);
    };
    using Setup = std::function<void(ZeCustomGUIItem&)>;
    using Check = std::function<bool(ZeControl*)>;
    struct Case
    {
        const char* type;
        Setup setup;
        // Several kinds share a control class: both the button and the selector come back as a
        // ZeTemplateButton.
        Check built; // the last control of the definition; null: the kind writes none
    };
    // Several of the setup functions capture "pick" by reference, so the table can only be used
    // while this function runs.
    const Case cases[] = {
        {"Analyzer", [](ZeCustomGUIItem&) {},
         [](ZeControl* c) { return dynamic_cast<ZeCustomGUIAnalyzerDisplay*>(c) != nullptr; }},
        {"Button",
         [&](ZeCustomGUIItem& item)
         {
             // The cast relies on the case's type string creating this class. A type string that
             // doesn't match its setup function would be undefined behaviour, not a failed check.
             auto& b = static_cast<ZeCustomGUIButtonItem&>(item);
             b.templateIndex = pick(ZeTemplateCollection::GetButtons(), "Button 3D", b.templateName);
         },
         [](ZeControl* c) { return dynamic_cast<ZeTemplateButton*>(c) != nullptr; }},
        {"Image",
         [](ZeCustomGUIItem& item)
         {
             auto& i = static_cast<ZeCustomGUIImageItem&>(item);
             i.imageId = ZeString("Logo");
             // A picture drawn into the background would leave no control for the device's GUI to
             // build, and the check would have nothing to look at. The text case needs the same
             // setting.
             i.renderToBackground = false;
             i.image.SetSize(8, 4);
             i.image.Fill(ZeColor::FromRGBA(250, 200, 40, 255));
         },
         [](ZeControl* c) { return dynamic_cast<ZeTemplateImage*>(c) != nullptr; }},
        {"Knob",
         [&](ZeCustomGUIItem& item)
         {
             auto& k = static_cast<ZeCustomGUIKnobItem&>(item);
             k.templateIndex = pick(ZeTemplateCollection::GetKnobs(), "Knob 3D", k.templateName);
         },
         [](ZeControl* c) { return dynamic_cast<ZeTemplateKnob*>(c) != nullptr; }},
        {"Menu",
         [&](ZeCustomGUIItem& item)
         {
             auto& m = static_cast<ZeCustomGUIMenuItem&>(item);
             m.templateIndex = pick(ZeTemplateCollection::GetDisplays(), "Display 3D", m.templateName);
         },
         [](ZeControl* c) { return dynamic_cast<ZeTemplateMenu*>(c) != nullptr; }},
        {"Meter", [](ZeCustomGUIItem&) {},
         [](ZeControl* c) { return dynamic_cast<ZeMultiParameterMeter*>(c) != nullptr; }},
        {"Needle", [](ZeCustomGUIItem&) {}, [](ZeControl* c) { return dynamic_cast<ZeNeedle*>(c) != nullptr; }},
        {"Order", [](ZeCustomGUIItem& item) { item.target = 4; },
         [](ZeControl* c) { return dynamic_cast<ZeTemplateOrder*>(c) != nullptr; }},
        {"Panel", [](ZeCustomGUIItem&) {}, nullptr},
        {"Selector",
         [&](ZeCustomGUIItem& item)
         {
             auto& s = static_cast<ZeCustomGUISelectorItem&>(item);
             s.templateIndex = pick(ZeTemplateCollection::GetButtons(), "Button 3D", s.templateName);
             // Replaces the common target 2 with the multiparameter that was put in banks mode
             // above.
             s.target = 5;
         },
         [](ZeControl* c) { return dynamic_cast<ZeTemplateButton*>(c) != nullptr; }},
        {"Slider",
         [&](ZeCustomGUIItem& item)
         {
             auto& s = static_cast<ZeCustomGUISliderItem&>(item);
             s.templateIndex = pick(ZeTemplateCollection::GetSliders(), "Slider 3D", s.templateName);
             // A slider takes two templates from two collections, one for the slider itself and
             // one for the track behind it.
             s.trackTemplateIndex =
                 pick(ZeTemplateCollection::GetSliderBackgrounds(), "Slider background 3D", s.trackTemplateName);
         },
         [](ZeControl* c) { return dynamic_cast<ZeTemplateSlider*>(c) != nullptr; }},
        {"Text",
         [](ZeCustomGUIItem& item)
         {
             auto& t = static_cast<ZeCustomGUITextItem&>(item);
             t.text = ZeString("Drive");
             t.renderToBackground = false;
         },
         [](ZeControl* c) { return dynamic_cast<ZeTemplateText*>(c) != nullptr; }},
        {"Tuner", [](ZeCustomGUIItem&) {},
         [](ZeControl* c) { return dynamic_cast<ZeCustomGUITunerDisplay*>(c) != nullptr; }},
        {"Units",
         [&](ZeCustomGUIItem& item)
         {
             auto& u = static_cast<ZeCustomGUIUnitsItem&>(item);
             u.templateIndex = pick(ZeTemplateCollection::GetDisplays(), "Display 3D", u.templateName);
         },
         [](ZeControl* c) { return dynamic_cast<ZeUnitsDisplay*>(c) != nullptr; }},
        {"XYPad",
         [&](ZeCustomGUIItem& item)
         {
             auto& x = static_cast<ZeCustomGUIXYPadItem&>(item);
             x.templateIndex = pick(ZeTemplateCollection::GetXYPads(), "XY pad", x.templateName);
             x.backgroundTemplateIndex =
                 pick(ZeTemplateCollection::GetDisplays(), "Display 3D", x.backgroundTemplateName);
             // The pad controls two parameters: this one and the common target 2 that was set
             // before the setup function ran.
             x.target2 = 3;
         },
         [](ZeControl* c) { return dynamic_cast<ZeTemplateXYPad*>(c) != nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        ExportWorld world;
        ZeCustomGUI& project = world.project;
        // With a plug-in set, the export compares the output with it and asks about the
        // difference. The answer set above lets the export go on.
        project.plugin = plugin;
        project.settings.subSizeCount = 1;
        // Large enough for any of the items: placed at 10,10 and limited to 200 by 200, they end
        // before 210 in both directions.
        project.background.SetSize(400, 300);
        project.ClearItems();
        std::unique_ptr<ZeCustomGUIItem> item = ZeCustomGUIItem::Create(ZeString::FromUTF8(c.type));
        ASSERT_NE(item, nullptr);
        item->name = ZeString("Item");
        item->target = 2;
        item->x = 10;
        item->y = 10;
        item->width = std::min(item->width, 200);
        item->height = std::min(item->height, 200);
        // Runs after the common values, because some kinds replace them: the order takes target 4
        // and the selector target 5.
        c.setup(*item);
        project.AddItem(std::move(item));
        ASSERT_EQ(Message(project), "");

        ZeCustomPlugin& custom = ZeCustomPlugin::Of(*plugin);
        // The plug-in is shared by all the cases, so the images of this case's folder have to be
        // loaded before its editor is built.
        custom.LoadFolderImages(ZeString::FromUTF8(world.Path(".Synth")), true);
        ZeCustomEditor editor(scope.window.get(), ZeString("CustomGUI"), plugin, true);
        ZeXMLElement root;
        root.LoadFromFile(ZeString::FromUTF8(world.Path("Synth.xml")));
        try
        {
            editor.LoadGUIDefinition(root.FindSubItem(ZeString("GUI")));
        }
        catch (const ZeException& error)
        {
            ADD_FAILURE() << error.GetMessage().ToUTF8() << "\n" << world.DefinitionText();
            // Goes on with the next kind, so one run reports every kind that fails to load.
            continue;
        }
        const ZeArray<ZeCustomGUILayoutRecord>& records = editor.GetLayoutRecords();
        if (!c.built)
        {
            // The panel is part of the background image, so the definition gives the editor
            // nothing to place.
            EXPECT_EQ(records.Count(), 0) << world.DefinitionText();
            continue;
        }
        // More than one record is allowed, because a kind may write further controls, such as its
        // name. The item's own control is expected last.
        ASSERT_GE(records.Count(), 1) << world.DefinitionText();
        EXPECT_TRUE(c.built(records[records.Count() - 1].control)) << world.DefinitionText();
    }
    // Both settings are static and outlast the test, so they are put back for the tests that
    // follow.
    ZeTestMessageBoxes::SetAnswer(-1);
    ZeGUIDataInstaller::SetPackagePathOverride(ZeString());
}
} // namespace cguiexport

namespace cguiexport
{
namespace
{
// The attributes of every control one item writes at size index 1, one line per control.
std::string Written(ZeCustomGUI& project, ZeCustomGUIItem& item, const std::string& folder)
{
    ZeXMLElement parent;
    ZeBitmap background(8, 8);
    // The item usually lives on the caller's stack and is not added with AddItem(), so its owner
    // is set by hand. It must not outlive the project.
    item.owner = &project;
    try
    {
        // Rendering has to come before the export: it measures values that the export writes, such
        // as the geometry of a menu's arrows.
        item.RenderToBackground(background, 1);
        item.Export(1, background, parent, ZeString::FromUTF8(folder));
    }
    catch (const ZeException& error)
    {
        // The prefix keeps a failed export apart from attribute lines, so callers can compare a
        // single string for both outcomes.
        return "error: " + error.GetMessage().ToUTF8();
    }
    std::string lines;
    for (ZeXMLElement* sub = parent.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        lines += cguitest::Attributes(*sub) + "\n";
    return lines;
}
} // namespace

TEST(ZeCustomGUIExportTest, WritersGiveTheirAttributes)
{
    FontScope fonts;
    ZeTestTempFolder folder;
    ZeCustomGUI project;

    ZeCustomGUINeedleItem needle;
    needle.target = 0;
    needle.x = 100;
    needle.y = 100;
    needle.width = 256;
    needle.height = 256;
    // Target 0 is written as 1. The needle's centre 228,382 lies 128 right of and 282 below the
    // box's corner 100,100, which puts it 26 pixels under the 256 pixel high box. The ends of the
    // scale at x 126 and 330 lie 26 pixels inside either edge, both 64 pixels down.
    EXPECT_EQ(Written(project, needle, folder.Path()),
              "type=needle target=1 pos=100,100 size=256,256 color=000000FF linewidth=8 center=228,382 min=126,164 "
              "max=330,164\n");

    ZeCustomGUIOrderItem order;
    order.target = 1;
    // An opacity of 0.8 is 204 of 255. It appears as the signed byte 204 - 256 = -52 in bgalpha,
    // while the same 0.8 from the global text setting appears as the hexadecimal CC at the end of
    // the colour.
    order.bgAlpha = 0.8;
    order.round = -3;
    project.settings.globalText = 0.8;
    // rfind() with start position 0 can only match at the very beginning, so a result of 0 means
    // "starts with". The attributes after the colour are left open.
    EXPECT_EQ(Written(project, order, folder.Path())
                  .rfind("type=order target=2 pos=0,0 size=512,64 bgalpha=-52 color=FFFFFFCC ", 0),
              0u);
    // The setting belongs to the project and not to the item, so it is put back before the next
    // items are written.
    project.settings.globalText = 1.0;

    // A knob's shadow kept off the background becomes an image control of its own.
    ZeCustomGUIKnobItem knob;
    knob.custom = 1;
    knob.target = 0;
    knob.imageId = ZeString("K");
    knob.image.SetSize(4, 4);
    knob.width = 256;
    knob.height = 256;
    knob.showName = false;
    knob.showShadow = true;
    knob.renderToBackground = false;
    // Written as alpha=-26: 0.9 of 255 is 229.5, rounded to 230, and 230 - 256 = -26.
    knob.shadowDepth = 0.9;
    const std::string knobLines = Written(project, knob, folder.Path());
    EXPECT_NE(knobLines.find("type=image image=SH_Knob_sz205,205_dif300 alpha=-26\n"), std::string::npos) << knobLines;
    // The control refers to the image by name, so a file of the same name has to be in the folder.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/SH_Knob_sz205,205_dif300.zimg"));
    // Its image lies centred a quarter of the knob's smaller side (64 pixels) below the knob's centre.
    const size_t shadowLine = knobLines.rfind("pos=", knobLines.find("type=image image=SH_Knob"));
    ASSERT_NE(shadowLine, std::string::npos) << knobLines;
    int32_t shadowX = 0;
    int32_t shadowY = 0;
    ASSERT_EQ(std::sscanf(knobLines.c_str() + shadowLine, "pos=%d,%d", &shadowX, &shadowY), 2);
    ASSERT_GT(knob.shadowImage.GetWidth(), 0);
    // The middle of an image is its position plus (width - 1) / 2. A 256 pixel box has its middle
    // at 127.5, so 127 with a tolerance of 1 leaves room for rounding. Vertically, 64 is added for
    // the shadow's offset.
    EXPECT_NEAR(shadowX + (knob.shadowImage.GetWidth() - 1) / 2.0, 127.0, 1.0) << knobLines;
    EXPECT_NEAR(shadowY + (knob.shadowImage.GetHeight() - 1) / 2.0, 127.0 + 64.0, 1.0) << knobLines;

    // Buttons the run time draws: their text style leaves the global fonts out.
    project.GetFont(2).includeGlobalFonts = false;
    ZeCustomGUIButtonItem note;
    // A button with a note to generate is written with the type generatenote and carries the note
    // in place of a target.
    note.generateNote = 60;
    note.templateName = ZeString("Round");
    note.showText = false;
    EXPECT_EQ(Written(project, note, folder.Path()).rfind("pos=0,0 type=generatenote note=60 size=", 0), 0u)
        << Written(project, note, folder.Path());

    ZeCustomGUIButtonItem toggle;
    // Target 4 is written as 5, and without a note the button becomes a switch with two states.
    toggle.target = 4;
    toggle.templateName = ZeString("Round");
    toggle.showText = false;
    EXPECT_EQ(Written(project, toggle, folder.Path()).rfind("target=5 pos=0,0 type=switch clickswitch=1 count=2 ", 0),
              0u)
        << Written(project, toggle, folder.Path());

    ZeCustomGUIMeterItem meter;
    // A new meter has no target and an empty name, hence the two spaces after "Meter".
    EXPECT_EQ(Written(project, meter, folder.Path()), "error: Meter  at pos 0,0 doesn't have a target selected.");
}

namespace
{
// A set-up plug-in of three multiparameters and a project on it, for the writers that read targets.
struct WriterRig
{
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(0, 3);
    // Built after the plug-in it takes and before Setup() runs in the constructor. The project is
    // declared last, so it is destroyed while the host is still there.
    ZeTestHost host{plugin};
    ZeCustomGUI project;

    WriterRig()
    {
        plugin->Setup();
        project.plugin = plugin;
    }
};
} // namespace

// A template menu's arrows reach the device only through the geometry its render measured; a
// transparent outline leaves its colour out but not the geometry, and arrows switched off leave
// every arrow attribute out.
TEST(ZeCustomGUIExportTest, ATemplateMenuWritesTheArrowsItsRenderMeasured)
{
    templatetest::TemplateScope scope;
    ZeGUIDataInstaller::SetPackagePathOverride(ZeString(ZE_BUILT_GUI_DATA_FILE));
    FontScope fonts;
    ZeTestTempFolder folder;
    WriterRig rig;
    ZeCustomGUI& project = rig.project;

    ZeCustomGUIMenuItem menu;
    menu.name = ZeString("Mode");
    menu.target = 1;
    menu.width = 160;
    menu.height = 40;
    menu.templateName = ZeString("Display 3D");
    menu.templateIndex = ZeTemplateCollection::GetDisplays().FindByName(menu.templateName);
    ASSERT_GE(menu.templateIndex, 0);
    menu.showArrows = true;
    // Fully transparent, so the outline's colour has to be left out of the definition while the
    // arrows stay on.
    menu.arrowColor = ZeColor::FromRGBA(0, 0, 0, 0);
    const std::string lines = Written(project, menu, folder.Path());
    // Without this check, arrows that were not measured would give zeros on both sides of the
    // comparison below, and the test could pass.
    ASSERT_GT(menu.arrowPixelWidth, 0) << lines;
    // The expected values are read from the item after Written() has rendered it, so they don't
    // depend on the template's exact pixels. The last one is the room kept for the arrows: with x
    // 6 and a width of 8 it would be 6 + 8 + 4 = 18.
    const std::string geometry = "arrowx=" + std::to_string(menu.arrowX) +
                                 " arroww=" + std::to_string(menu.arrowPixelWidth) +
                                 " arrowh=" + std::to_string(menu.arrowPixelHeight) +
                                 " arrowwidth=" + std::to_string(menu.arrowX + menu.arrowPixelWidth + 4);
    EXPECT_NE(lines.find(" showarrows=1 arrowfillcolor=000000FF " + geometry), std::string::npos) << lines;
    // "arrowfillcolor=" doesn't contain "arrowcolor=", so this search finds only the outline's
    // attribute.
    EXPECT_EQ(lines.find("arrowcolor="), std::string::npos) << lines;

    menu.showArrows = false;
    const std::string plain = Written(project, menu, folder.Path());
    // Searching for the bare word also covers "showarrows", so even the switch itself must be left
    // out.
    EXPECT_EQ(plain.find("arrow"), std::string::npos) << plain;
    ZeGUIDataInstaller::SetPackagePathOverride(ZeString());
}

// A selector without texts or value images of its own exports only on a multiparameter in banks
// mode, whose banks are its options.
TEST(ZeCustomGUIExportTest, ASelectorTakesItsOptionsFromABanksModeTarget)
{
    FontScope fonts;
    ZeTestTempFolder folder;
    WriterRig rig;
    ZeGainTestPlugin* plugin = rig.plugin;
    ZeCustomGUI& project = rig.project;
    project.GetFont(2).includeGlobalFonts = false;
    ZeMultiParameter& banks = *ZePluginModulation(*plugin).GetMultiParameter(1);
    banks.Mode = ZeMultiParameter::kBanks;
    banks.BankCount = 5;

    ZeCustomGUISelectorItem selector;
    selector.name = ZeString("Bank");
    selector.templateName = ZeString("Round");
    selector.showText = false;
    // Beyond the last of the three multiparameters (0 to 2). The export moves it to 2, which is in
    // normal mode, and therefore fails.
    selector.target = 7;
    ZePluginModulation(*plugin).GetMultiParameter(2)->Mode = ZeMultiParameter::kNormal;
    EXPECT_EQ(Written(project, selector, folder.Path()),
              "error: Selector Bank target doesn't have a multiparameter in banks mode as target.");
    // The limited target is stored back in the item, so exporting a selector can change it.
    EXPECT_EQ(selector.target, 2);

    selector.target = 1;
    const std::string lines = Written(project, selector, folder.Path());
    // Target 1 is written as 2, and the count of 5 comes from the multiparameter's BankCount,
    // since the selector has no texts of its own.
    EXPECT_EQ(lines.rfind("target=2 ", 0), 0u) << lines;
    EXPECT_NE(lines.find(" count=5 "), std::string::npos) << lines;
}

// A knob's value text inside its box goes on the knob's element with its border; one placed below
// the knob (2 pixels under it) becomes a control of its own.
TEST(ZeCustomGUIExportTest, AKnobsUnitsInsideFollowTheirRectangle)
{
    FontScope fonts;
    ZeTestTempFolder folder;
    ZeCustomGUI project;
    ZeCustomGUIKnobItem knob;
    knob.custom = 1;
    knob.target = 0;
    knob.imageId = ZeString("K");
    knob.image.SetSize(4, 4);
    knob.width = 100;
    knob.height = 100;
    knob.showName = false;
    knob.showUnitsInside = true;
    knob.unitsInsideSizeX = 60;
    knob.unitsInsideSizeY = 20;
    std::string lines = Written(project, knob, folder.Path());
    // The border is the space left around the text when it is centred in the knob: (100 - 60) / 2
    // = 20 at the sides and (100 - 20) / 2 = 40 above and below.
    EXPECT_NE(lines.find(" unitsinside=1 unitsinsideborder=20,40 "), std::string::npos) << lines;
    // In this test a sortindex marks a control of its own, so its absence shows that the text
    // stayed on the knob's element.
    EXPECT_EQ(lines.find("sortindex"), std::string::npos) << lines;

    knob.unitsInsidePos = 7;
    lines = Written(project, knob, folder.Path());
    // Still centred across, at (100 - 60) / 2 = 20, but now at y 100 + 2 = 102. The separate
    // control repeats the knob's target, so it shows the same value.
    EXPECT_NE(lines.find("target=1 pos=20,102 size=60,20 sortindex=5 unitsinside=1"), std::string::npos) << lines;
}
} // namespace cguiexport

namespace cguiexport
{
// A device-folder plug-in with "Warm.device" loaded: an output naming that device (its file, or
// its name in other letter case) is exported without the question about another device; another
// device of the folder is asked about and "No" writes nothing; with no device loaded the
// plug-in's own name is the one compared.
TEST(ZeCustomGUIExportTest, OnlyAnOutputOtherThanTheLoadedDeviceIsAskedAbout)
{
    ZeTestTempFolder home;
    // Moves the home folder into the temporary one, so the test's device files don't end up in the
    // user's own folder. XDG_DATA_HOME is cleared as well, because it would take precedence over
    // HOME.
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    // Special paths are cached, so the cache is dropped after the environment changes and before
    // the test data is installed. It is dropped again at the end, so later tests don't see this
    // temporary folder.
    ze::detail::ResetSpecialPathCache();
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    ZeInstallDeviceFolderTestData();
    {
        // The inner block destroys the project, the host and the fonts while the temporary home
        // folder is still in place, before the cache is reset.
        FontScope fonts;
        auto* plugin = new ZeDeviceFolderTestPlugin();
        ZeTestHost host(plugin);
        ZeCustomGUI project;
        project.plugin = plugin;
        project.deviceFolder = plugin->GetDeviceFolder();
        project.background.SetSize(40, 20);
        project.background.Fill(ZeColor::FromRGBA(30, 60, 90, 255));
        const std::string folder = project.deviceFolder.ToUTF8();

        // Counts the questions about another device since the last call. Taking the boxes also
        // empties the list, so the count for one export doesn't include those of the one before.
        const auto questions = []
        {
            int32_t count = 0;
            for (const ZeMessageBoxRequest& box : ZeTestMessageBoxes::Take())
                count += box.text.find("isn't the same as loaded device") != std::string::npos ? 1 : 0;
            return count;
        };
        ZeTestMessageBoxes::SetAnswer(1); // "No"
        project.settings.output = ZeString("Warm.device");
        // Declining is not an error, so the message is empty although nothing was written. Only
        // the file check below shows that the export stopped.
        EXPECT_EQ(Message(project), "");
        EXPECT_EQ(questions(), 1) << "no device loaded: the plug-in's name is not the output";
        EXPECT_FALSE(std::filesystem::exists(folder + "/Warm.xml"));

        ASSERT_TRUE(plugin->LoadDevice(ZeString("Warm.device"), false));
        // A name in other letter case is the same device (asked nothing), though no such file exists.
        const struct
        {
            const char* output;
            bool asked;
            const char* message;
        } cases[] = {{"Bright.device", true, ""},
                     {"Warm.device", false, ""},
                     {"warm.DEVICE", false, "The output device doesn't exist."}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.output);
            // Removes what an earlier export wrote. remove() doesn't throw when the file isn't
            // there, as in the first pass.
            std::filesystem::remove(folder + "/Warm.xml");
            project.settings.output = ZeString::FromUTF8(c.output);
            EXPECT_EQ(Message(project), c.message);
            EXPECT_EQ(questions(), c.asked ? 1 : 0);
        }
        EXPECT_FALSE(std::filesystem::exists(folder + "/Bright.xml")) << "\"No\" writes nothing";
        project.settings.output = ZeString("Warm.device");
        // Exported again because the last pass of the loop removed the file. The answer is still
        // "No", so the file can only appear if no question was asked.
        EXPECT_EQ(Message(project), "");
        EXPECT_TRUE(std::filesystem::exists(folder + "/Warm.xml")) << "the loaded device's GUI is written unasked";
        project.plugin = nullptr;
    }
    ZeTestMessageBoxes::Clear();
    ze::detail::ResetSpecialPathCache();
}
namespace
{
/// A picture that notes the forced cursor while the export writes it.
class CursorWatchItem : public ZeCustomGUIImageItem
{
public:
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override
    {
        // Read during the call, because the forced cursor is expected to be gone again by the time
        // Export() of the project returns.
        cursor = ZeWindows::Get()->GetForcedCursor();
        return ZeCustomGUIImageItem::Export(sizeIndex, background, parent, imageFolder);
    }
    // Starts at a value that is neither the wait cursor (1) nor "no forced cursor" (-1), so an
    // item that was not exported can't be mistaken for one that was.
    int32_t cursor = -2;
};
} // namespace

TEST(ZeCustomGUIExportTest, TheWaitCursorShowsWhileTheExportRunsAndEndsOnEveryExit)
{
    ExportWorld world;
    // Creating the object makes it the instance that ZeWindows::Get() returns, which the assertion
    // confirms. It is declared after the world, so it is destroyed while the temporary folder
    // still exists.
    ZeWindows windows(ZeString::FromUTF8(world.Path("Windows.xml")));
    ASSERT_EQ(ZeWindows::Get(), &windows);
    auto watch = std::make_unique<CursorWatchItem>();
    watch->name = ZeString("Watch");
    watch->imageId = ZeString("Watch");
    watch->target = 0;
    watch->width = 4;
    watch->height = 4;
    watch->image.SetSize(4, 4);
    watch->image.Fill(ZeColor::FromRGBA(10, 200, 40, 255));
    auto* item = static_cast<CursorWatchItem*>(world.project.AddItem(std::move(watch)));
    EXPECT_EQ(Message(world.project), "");
    EXPECT_EQ(item->cursor, 1) << "the wait cursor while the items write";
    EXPECT_EQ(windows.GetForcedCursor(), -1);
    // The meter comes before the watching picture in the project, so this export fails while the
    // items are being written, with the wait cursor already showing.
    world.meter->target = -1;
    EXPECT_NE(Message(world.project), "");
    EXPECT_EQ(windows.GetForcedCursor(), -1) << "a failed export ends the wait cursor too";
}

// A plug-in that lists its devices from its own "Devices" folder exports the GUI of a device
// whose file is not there; any other needs the device file.
TEST(ZeCustomGUIExportTest, APluginWithItsOwnDeviceListNeedsNoDeviceFile)
{
    struct Case
    {
        const char* name;
        bool hasDevices;
        bool deviceList;
        // An empty text means the export is expected to succeed, which also decides whether
        // "New.xml" has to exist.
        const char* message;
    };
    const Case cases[] = {
        {"no plug-in devices", false, true, "The output device doesn't exist."},
        {"device-folder mode", true, false, "The output device doesn't exist."},
        {"own device list", true, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExportWorld world;
        auto* plugin = new ZeGainTestPlugin();
        ZeTestHost host(plugin);
        plugin->SetOffersDevices(c.hasDevices);
        plugin->SetUsesDeviceList(c.deviceList);
        // With no device loaded, the plug-in's name is what the output is compared with. The same
        // name on both sides keeps the question about another device out of this test.
        plugin->SetName(ZeString("New.dev"));
        world.project.plugin = plugin;
        world.project.settings.output = ZeString("New.dev");
        EXPECT_EQ(Message(world.project), c.message);
        EXPECT_EQ(std::filesystem::exists(world.Path("New.xml")), c.message[0] == 0);
        // A name that leaves the folder is refused whatever the plug-in.
        plugin->SetName(ZeString("../New.dev"));
        world.project.settings.output = ZeString("../New.dev");
        EXPECT_EQ(Message(world.project), "The output device doesn't exist.");
        // The world was declared before the host and so outlives it. Clearing the pointer keeps
        // the project from holding on to the plug-in after its host is gone.
        world.project.plugin = nullptr;
    }
}

} // namespace cguiexport
