// Tests of the screenshot series on the headless window system: a missing list ends the series with
// its error, nothing captured and the style configuration untouched; a plug-in without an entry
// gets its default-style picture; "styles" "all" gives the easy screen for the first style only;
// a size with a semicolon is taken; the batch run writes one result line per plug-in.
#include "tools/ZeScreenshotGenerator.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tools/ZeDocumentationGenerator.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace screenshottest
{
struct SeriesScope : stylescopetest::ModuleScope
{
    SeriesScope()
    {
        ZeAudioPlugin::s_editorModule = &module;
        ZeScreenshotGenerator::s_settleSteps = 1;
        ZeScreenshotGenerator::s_listPath = ZeString::FromUTF8(home.Path() + "/screenshots.xml");
        GetHelpHooks().showErrorBox = [this](ZeControl*, const ZeContentPtr& message, const ZeString&)
        { errors += message.Get()->text.ToUTF8() + "\n"; };
    }
    ~SeriesScope()
    {
        GetHelpHooks().showErrorBox = nullptr;
        ZeScreenshotGenerator::s_listPath = ZeString();
        ZeScreenshotGenerator::s_settleSteps = 100;
        ZeAudioPlugin::s_editorModule = nullptr;
    }
    void WriteList(const char* xml)
    {
        ZeFileStream out(ZeScreenshotGenerator::s_listPath, ZeFileStream::kWrite | ZeFileStream::kCreate);
        out.Write(xml, static_cast<int64_t>(std::strlen(xml)));
        out.Close();
    }
    ZeString Picture(const char* name)
    {
        return ZeFile::CombinePath(ZeScreenshotGenerator::GetOutputFolder(), ZeString::FromUTF8(name));
    }
    std::string errors;
};

std::string FileText(const ZeString& path)
{
    ZeFileStream in(path, ZeFileStream::kRead);
    std::string bytes(static_cast<size_t>(in.GetSize()), '\0');
    in.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}
} // namespace screenshottest

using namespace screenshottest;

TEST(ZeScreenshotGeneratorTest, AMissingListEndsTheSeriesWithNothingCapturedAndTheConfigurationUntouched)
{
    SeriesScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    host.plugin().SetName(ZeString("GainTest"));
    host.plugin().ShowEditor();
    const ZeString configuration = scope.module.GetStyleSettingsPath(true);
    {
        ZeFileStream out(configuration, ZeFileStream::kWrite | ZeFileStream::kCreate);
        out.Write("<StyleConfiguration Style=\"Slate\"/>", 35);
        out.Close();
    }
    EXPECT_EQ(ZeScreenshotGenerator::GeneratePluginScreenshots(host.plugin(), ZeString(), false, false, false, nullptr),
              0);
    EXPECT_NE(scope.errors.find("screenshots.xml"), std::string::npos) << scope.errors;
    EXPECT_FALSE(ZeFile::FileExists(scope.Picture("GainTest00.png"), false));
    EXPECT_EQ(FileText(configuration), "<StyleConfiguration Style=\"Slate\"/>");
}

TEST(ZeScreenshotGeneratorTest, PicturesPerStyleAndScreenNumberedFromZero)
{
    SeriesScope scope;
    scope.WriteList("<Screenshots><GainMPTest size=\"640;360\"><settings styles=\"all\"/></GainMPTest></Screenshots>");
    ZeTestHost plain(new ZeGainTestPlugin());
    plain.plugin().SetName(ZeString("GainTest"));
    plain.plugin().ShowEditor();
    // No entry: one picture of the edit screen in the default style (the plug-in has no easy screen).
    EXPECT_EQ(
        ZeScreenshotGenerator::GeneratePluginScreenshots(plain.plugin(), ZeString(), false, false, false, nullptr), 1);
    EXPECT_TRUE(scope.errors.empty()) << scope.errors;
    EXPECT_TRUE(ZeFile::FileExists(scope.Picture("GainTest00.png"), false));
    plain.plugin().DestroyPluginWindow();

    auto* multi = new ZeGainTestPlugin(0, 2);
    ZeTestHost host(multi);
    multi->SetName(ZeString("GainMPTest"));
    multi->GetMultiParameter(0)->Name = ZeString("Level");
    multi->ShowEditor();
    // "all" on a plug-in with an easy screen: the first style's easy screen, the second's edit screen.
    EXPECT_EQ(ZeScreenshotGenerator::GeneratePluginScreenshots(*multi, ZeString("Series"), true, false, false, nullptr),
              2);
    EXPECT_TRUE(scope.errors.empty()) << scope.errors;
    for (const char* name : {"Series00.png", "Series01.png"})
    {
        ZeBitmap picture;
        picture.LoadPNGFile(scope.Picture(name));
        EXPECT_EQ(picture.GetWidth(), 640) << name;
        EXPECT_EQ(picture.GetHeight(), 360) << name;
        picture.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath(name)));
    }
    EXPECT_FALSE(ZeFile::FileExists(scope.Picture("Series02.png"), false));
    // The series' own configuration is gone again.
    EXPECT_FALSE(ZeFile::FileExists(scope.module.GetStyleSettingsPath(true), false));
    multi->DestroyPluginWindow();
}

TEST(ZeScreenshotGeneratorTest, TheBatchRunWritesOneLinePerRegisteredPlugin)
{
    SeriesScope scope;
    ZeInstallModulationParts();
    ZePluginFactoryRegistry registry;
    registry.Register(ZeString("GainTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); });
    registry.Register(ZeString("CopyTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeCopyTestPlugin(); });
    registry.Register(ZeString("SineTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeSineTestPlugin(); });
    scope.WriteList("<Screenshots><GainTest/><SineTest>Nowhere</SineTest></Screenshots>");
    ZeTestHost host(new ZeGainTestPlugin());
    host.plugin().SetName(ZeString("Current"));
    ZeString lines = ZeScreenshotGenerator::GenerateAllPluginScreenshots(host.plugin(), registry, false, false);
    EXPECT_EQ(lines.ToUTF8(), "GainTest: OK\nCopyTest: No settings found\nSineTest: OK\n");
    EXPECT_TRUE(ZeFile::FileExists(scope.Picture("GainTest00.png"), false));
    // The sine's picture set names a device it does not have: its series shows the error.
    EXPECT_NE(scope.errors.find("Device 'Nowhere' has not been found."), std::string::npos) << scope.errors;

    ZeScreenshotGenerator::s_listPath = ZeString::FromUTF8(scope.home.Path() + "/missing.xml");
    lines = ZeScreenshotGenerator::GenerateAllPluginScreenshots(host.plugin(), registry, false, false);
    EXPECT_EQ(lines.ToUTF8().rfind("MAIN EXCEPTION: ", 0), 0u) << lines.ToUTF8();
}

TEST(ZeScreenshotGeneratorTest, TheDocumentationRunWritesEachListedPluginsPageWithItsDocSettings)
{
    SeriesScope scope;
    ZeInstallModulationParts();
    ZePluginFactoryRegistry registry;
    registry.Register(ZeString("GainTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); });
    registry.Register(ZeString("CopyTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeCopyTestPlugin(); });
    // The set marked "Doc" is loaded, not the last one (whose device does not exist).
    scope.WriteList("<Screenshots><GainTest><settings Doc=\"1\"></settings><settings>Nowhere</settings></GainTest>"
                    "</Screenshots>");
    std::vector<std::string> pages;
    ZeScreenshotGenerator::s_documentEditor = [&pages](ZeControl& editor)
    { pages.push_back(ZeDocumentationGenerator::WriteIndexPage(&editor).ToUTF8()); };
    ZeTestHost host(new ZeGainTestPlugin());
    host.plugin().SetName(ZeString("Current"));
    const ZeString lines = ZeScreenshotGenerator::DocumentAllPlugins(host.plugin(), registry);
    ZeScreenshotGenerator::s_documentEditor = nullptr;
    EXPECT_EQ(lines.ToUTF8(), "GainTest: OK\nCopyTest: No settings found\n");
    EXPECT_TRUE(scope.errors.empty()) << scope.errors;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(ZeFile::FileExists(ZeString::FromUTF8(pages[0]), false)) << pages[0];
    EXPECT_NE(pages[0].find("index.htm"), std::string::npos) << pages[0];
    EXPECT_TRUE(ZeFile::DirectoryExists(
        ZeFile::CombinePath(ZeFile::GetDirectory(ZeString::FromUTF8(pages[0])), ZeString("images")), false));
}
