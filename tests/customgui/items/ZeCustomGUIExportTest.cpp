// The export of a custom GUI project to a device: the checks before anything is written, the files
// and the definition text of a small project, and a failing item leaving the device's GUI intact.
#include "core/ZeException.h"
#include "customgui/design/ZeCustomGUIDisplayItems.h"
#include "customgui/design/ZeCustomGUIFont.h"
#include "customgui/design/ZeCustomGUIPanelItem.h"
#include "customgui/items/ZeCustomGUI.h"
#include "graphics/fonts/ZeFont.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace cguiexport
{
namespace
{
struct FontScope
{
    FontScope() { ZeFont::InitializeLibrary(); }
    ~FontScope() { ZeFont::ReleaseLibrary(); }
};

/// A device file "Synth.dev" in a temporary folder and a small project that exports to it: a
/// picture kept out of the background, a meter, a tuner and a live text, in three sizes.
struct ExportWorld
{
    FontScope fonts;
    ZeTestTempFolder folder;
    ZeCustomGUI project;
    ZeCustomGUIMeterItem* meter = nullptr;

    ExportWorld()
    {
        std::ofstream(folder.Path() + "/Synth.dev") << "device";
        project.deviceFolder = ZeString::FromUTF8(folder.Path());
        project.settings.output = ZeString("Synth.dev");
        project.settings.subSizeCount = 3;
        project.background.SetSize(80, 40);
        project.background.Fill(ZeColor::FromRGBA(30, 60, 90, 255));
        ZeString errors;
        for (int32_t i = 0; i < ZeCustomGUI::kFontCount; ++i)
        {
            project.GetFont(i).includeGlobalFonts = false;
            project.GetFont(i).PrepareFonts(3, errors);
        }

        auto image = std::make_unique<ZeCustomGUIImageItem>();
        image->name = ZeString("Logo");
        image->imageId = ZeString("Logo");
        image->target = 0;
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

    std::string Path(const std::string& name) const { return folder.Path() + "/" + name; }

    std::vector<std::string> Files(const std::string& name) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path(name)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string DefinitionText() const
    {
        ZeXMLElement root;
        root.LoadFromFile(ZeString::FromUTF8(Path("Synth.xml")));
        ZeMemoryStream stream;
        root.SaveXML(stream, false, false);
        return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
    }
};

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
    for (const char* output : {"Missing.dev", "../Synth.dev"})
    {
        world.project.settings.output = ZeString::FromLatin1(output);
        EXPECT_EQ(Message(world.project), "The output device doesn't exist.") << output;
    }
    EXPECT_EQ(world.Files(""), std::vector<std::string>{"Synth.dev"});
}

TEST(ZeCustomGUIExportTest, ASmallProjectWritesItsImagesAndDefinition)
{
    ExportWorld world;
    EXPECT_EQ(Message(world.project), "");
    const std::vector<std::string> images = {"Logo_bg.zimg", "Logo_bg2.zimg", "Logo_bg3.zimg",
                                             "Synth.zimg",   "Synth2.zimg",   "Synth3.zimg"};
    EXPECT_EQ(world.Files(".Synth"), images);
    EXPECT_EQ(world.Files(""), (std::vector<std::string>{".Synth", "Synth.dev", "Synth.xml"}));

    ZeBitmap half;
    half.Load(ZeString::FromUTF8(world.Path(".Synth/Synth2.zimg")));
    EXPECT_EQ(half.GetWidth(), 60);
    EXPECT_EQ(half.GetHeight(), 30);

    std::ifstream expectedFile(std::string(ZE_TEST_DATA_DIR) + "/customgui/export-definition.xml");
    std::stringstream expected;
    expected << expectedFile.rdbuf();
    const std::string actual = world.DefinitionText();
    std::ofstream(std::filesystem::path("test-output") / "export-definition.xml") << actual;
    EXPECT_EQ(actual, expected.str());
    // The project is left rendered at the full size.
    EXPECT_EQ(world.project.workingBackground.GetWidth(), 80);
}

TEST(ZeCustomGUIExportTest, AFailingItemLeavesTheDevicesGUIAsItWas)
{
    ExportWorld world;
    ASSERT_EQ(Message(world.project), "");
    const std::string definition = world.DefinitionText();
    ZeBitmap before;
    before.Load(ZeString::FromUTF8(world.Path(".Synth/Logo_bg.zimg")));

    // The picture's images of the new export are written before the meter fails.
    auto& logo = static_cast<ZeCustomGUIImageItem&>(*world.project.GetItem(0));
    logo.image.Fill(ZeColor::FromRGBA(0, 0, 255, 255));
    world.meter->target = -1;
    EXPECT_EQ(Message(world.project), "Meter Level at pos 30,2 doesn't have a target selected.");

    EXPECT_EQ(world.DefinitionText(), definition);
    EXPECT_EQ(world.Files(""), (std::vector<std::string>{".Synth", "Synth.dev", "Synth.xml"}));
    ZeBitmap after;
    after.Load(ZeString::FromUTF8(world.Path(".Synth/Logo_bg.zimg")));
    ASSERT_EQ(after.GetWidth(), before.GetWidth());
    EXPECT_EQ(after.GetPixel(2, 2), before.GetPixel(2, 2));
}

TEST(ZeCustomGUIExportTest, TabsOfOtherProjectsAreKept)
{
    ExportWorld world;
    world.project.settings.tabName = ZeString("Main");
    ASSERT_EQ(Message(world.project), "");
    world.project.settings.tabName = ZeString("Extra");
    ASSERT_EQ(Message(world.project), "");
    ZeXMLElement root;
    root.LoadFromFile(ZeString::FromUTF8(world.Path("Synth.xml")));
    ZeXMLElement* gui = root.FindSubItem(ZeString("GUI"));
    ASSERT_NE(gui, nullptr);
    int32_t tabs = 0;
    for (ZeXMLElement* sub = gui->GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        ++tabs;
    EXPECT_EQ(tabs, 2);
    // Both tabs' backgrounds stay in the shared data folder.
    const std::vector<std::string> files = world.Files(".Synth");
    EXPECT_NE(std::find(files.begin(), files.end(), "Synth_Main.zimg"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "Synth_Extra.zimg"), files.end());
}
} // namespace cguiexport
