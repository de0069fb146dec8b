// Tests of the screenshot series on the headless window system: a missing list ends the series with
// its error, nothing captured and the style configuration untouched; a plug-in without an entry
// gets its default-style picture; "styles" "all" gives the easy screen for the first style only;
// a size with a semicolon is taken; the batch run writes one result line per plug-in.
#include "tools/ZeScreenshotGenerator.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/settings/ZeGlobalSettings.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeMessageBox.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tools/ZeDocumentationGenerator.h"
#include "tools/render/ZePluginOfflineTools.h"
#include "tools/render/ZePluginRenderTest.h"

#include <algorithm>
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
        ZeAudioPluginEditor::s_editorModule = &module;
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
        ZeAudioPluginEditor::s_editorModule = nullptr;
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
    plain.plugin().SetDeviceCustomGUIEnabled(false);
    // No entry: one picture of the edit screen in the default style (the plug-in has no easy screen).
    EXPECT_EQ(
        ZeScreenshotGenerator::GeneratePluginScreenshots(plain.plugin(), ZeString(), false, false, false, nullptr), 1);
    EXPECT_TRUE(scope.errors.empty()) << scope.errors;
    EXPECT_TRUE(plain.plugin().IsDeviceCustomGUIEnabled()) << "the series shows devices with their custom GUIs";
    EXPECT_TRUE(ZeFile::FileExists(scope.Picture("GainTest00.png"), false));
    plain.plugin().DestroyPluginWindow();

    auto* multi = new ZeGainTestPlugin(0, 2);
    ZeTestHost host(multi);
    multi->SetName(ZeString("GainMPTest"));
    ZePluginModulation(*multi).GetMultiParameter(0)->Name = ZeString("Level");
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

// The list's picture size holds even on a screen smaller than it: the series lets windows exceed
// the work area, and they may from then on.
TEST(ZeScreenshotGeneratorTest, PicturesKeepTheListsSizeOnASmallerScreen)
{
    SeriesScope scope;
    ASSERT_NE(scope.system, nullptr);
    scope.system->workArea = ZeRect{0, 0, 399, 299};
    scope.WriteList("<Screenshots><GainTest size=\"640,360\"/></Screenshots>");
    ZeTestHost host(new ZeGainTestPlugin());
    host.plugin().SetName(ZeString("GainTest"));
    host.plugin().ShowEditor();
    EXPECT_EQ(ZeScreenshotGenerator::GeneratePluginScreenshots(host.plugin(), ZeString(), false, false, false, nullptr),
              1);
    EXPECT_TRUE(scope.errors.empty()) << scope.errors;
    ZeBitmap picture;
    picture.LoadPNGFile(scope.Picture("GainTest00.png"));
    EXPECT_EQ(picture.GetWidth(), 640);
    EXPECT_EQ(picture.GetHeight(), 360);
    EXPECT_TRUE(scope.system->noClamp);
    host.plugin().DestroyPluginWindow();
}

TEST(ZeScreenshotGeneratorTest, TheBatchRunWritesOneLinePerRegisteredPlugin)
{
    SeriesScope scope;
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

namespace screenshottest
{
/// A gain plug-in that counts the instances alive and remembers the host channel count of its
/// last set-up.
class LiveGainPlugin : public ZeGainTestPlugin
{
public:
    LiveGainPlugin() { most = std::max(most, ++live); }
    ~LiveGainPlugin() override { --live; }
    void Setup_Locked() override
    {
        hostChannels = GetHostChannelCount();
        ZeGainTestPlugin::Setup_Locked();
    }
    static inline int32_t live = 0;
    static inline int32_t most = 0;
    static inline int32_t hostChannels = 0;
};

int32_t g_questions = 0;
std::string g_question;
int32_t RefuseQuestion(const ZeMessageBoxRequest& request)
{
    ++g_questions;
    g_question = request.text;
    return -1;
}

/// The global settings and the question hook, put back after the scope.
struct BatchSettingsScope
{
    ZeGlobalSettings saved = ZeGetGlobalSettings();
    ZeQuestionBoxHook previous = ZeMessageBox::SetQuestionHook(RefuseQuestion);
    BatchSettingsScope()
    {
        g_questions = 0;
        g_question.clear();
    }
    ~BatchSettingsScope()
    {
        ZeMessageBox::SetQuestionHook(previous);
        ZeGetGlobalSettings() = saved;
    }
};
} // namespace screenshottest

TEST(ZeScreenshotGeneratorTest, BatchRunsAskUnderSecretFeaturesRecordFailuresAndKeepOneExtraPluginAtATime)
{
    using Run = ZeString (*)(ZeAudioPlugin&, const ZePluginFactoryRegistry&);
    struct Case
    {
        const char* name;
        Run run;
        bool surround;
    };
    const Case cases[] = {
        {"screenshots",
         [](ZeAudioPlugin& current, const ZePluginFactoryRegistry& registry)
         { return ZeScreenshotGenerator::GenerateAllPluginScreenshots(current, registry, false, false); },
         true},
        {"documentation",
         [](ZeAudioPlugin& current, const ZePluginFactoryRegistry& registry)
         { return ZeScreenshotGenerator::DocumentAllPlugins(current, registry, [](ZeControl&) {}); },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SeriesScope scope;
        BatchSettingsScope settings;
        ZePluginFactoryRegistry registry;
        const auto live = [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new LiveGainPlugin(); };
        registry.Register(ZeString("First"), live);
        registry.Register(ZeString("Broken"),
                          [](const ZePluginCreationContext&) -> ZeAudioPlugin*
                          { throw ZeException(ZeString(), ZeString("The plug-in cannot start.")); });
        registry.Register(ZeString("Third"), live);
        scope.WriteList("<Screenshots><First/><Broken/><Third surround=\"1\"/></Screenshots>");
        ZeTestHost host(new ZeGainTestPlugin());
        host.plugin().SetName(ZeString("Current"));
        LiveGainPlugin::live = LiveGainPlugin::most = LiveGainPlugin::hostChannels = 0;

        // Refusing the question ends the run before any plug-in is made; only the custom GUI
        // setting has changed.
        ZeGetGlobalSettings().secretFeatures = true;
        host.plugin().SetDeviceCustomGUIEnabled(false);
        EXPECT_TRUE(c.run(host.plugin(), registry).IsEmpty());
        EXPECT_EQ(g_questions, 1);
        EXPECT_EQ(g_question, "Secret features are enabled, are you sure you want to continue?");
        EXPECT_EQ(LiveGainPlugin::most, 0);
        EXPECT_TRUE(host.plugin().IsDeviceCustomGUIEnabled());

        // Without the setting nobody is asked; the failing plug-in's line carries its message right
        // after its name and the run goes on. Each plug-in is gone before the next is made.
        ZeGetGlobalSettings().secretFeatures = false;
        const ZeString lines = c.run(host.plugin(), registry);
        EXPECT_EQ(g_questions, 1);
        EXPECT_EQ(lines.ToUTF8(), "First: OK\nBrokenMAIN EXCEPTION: The plug-in cannot start.\nThird: OK\n");
        EXPECT_EQ(LiveGainPlugin::most, 1);
        EXPECT_EQ(LiveGainPlugin::live, 0);
        // The screenshot run gives an entry with "surround" an eight-channel set-up.
        if (c.surround)
        {
            EXPECT_EQ(LiveGainPlugin::hostChannels, 8);
        }
    }
}

TEST(ZeScreenshotGeneratorTest, TheDocumentationRunWritesEachListedPluginsPageWithItsDocSettings)
{
    SeriesScope scope;
    ZePluginFactoryRegistry registry;
    registry.Register(ZeString("GainTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); });
    registry.Register(ZeString("CopyTest"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeCopyTestPlugin(); });
    // The set marked "Doc" is loaded, not the last one (whose device does not exist).
    scope.WriteList("<Screenshots><GainTest><settings Doc=\"1\"></settings><settings>Nowhere</settings></GainTest>"
                    "</Screenshots>");
    std::vector<std::string> pages;
    const auto writePage = [&pages](ZeControl& editor)
    { pages.push_back(ZeDocumentationGenerator::WriteIndexPage(&editor).ToUTF8()); };
    ZeTestHost host(new ZeGainTestPlugin());
    host.plugin().SetName(ZeString("Current"));
    const ZeString lines = ZeScreenshotGenerator::DocumentAllPlugins(host.plugin(), registry, writePage);
    EXPECT_EQ(lines.ToUTF8(), "GainTest: OK\nCopyTest: No settings found\n");
    EXPECT_TRUE(scope.errors.empty()) << scope.errors;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(ZeFile::FileExists(ZeString::FromUTF8(pages[0]), false)) << pages[0];
    EXPECT_NE(pages[0].find("index.htm"), std::string::npos) << pages[0];
    EXPECT_TRUE(ZeFile::DirectoryExists(
        ZeFile::CombinePath(ZeFile::GetDirectory(ZeString::FromUTF8(pages[0])), ZeString("images")), false));
}

namespace screenshottest
{
/// A gain plug-in that counts the samples it processes.
class CountingGainPlugin : public ZeGainTestPlugin
{
public:
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        processed += n;
        ZeGainTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
    }
    int64_t processed = 0;
};
} // namespace screenshottest

TEST(ZeScreenshotGeneratorTest, TheDocumentationOfAPluginPlaysTheTestLoopForEveryWindowItCaptures)
{
    SeriesScope scope;
    ZePluginRenderTest::SetTestFolder(ZeString::FromUTF8(scope.home.Path() + "/RenderTests"));
    auto* plugin = new CountingGainPlugin();
    ZeTestHost host(plugin);
    plugin->SetName(ZeString("GainTest"));
    plugin->ShowEditor();
    // The documentation stands in for the run: it announces two windows as the run does before it
    // captures each, and notes what the plug-in had processed by then.
    std::vector<int64_t> heard;
    const auto writePages = [&](ZeControl& editor)
    {
        for (int32_t i = 0; i < 2; ++i)
        {
            ZeControlEventArgs args;
            args.control = &editor;
            ZeWindows::OnDocumentWindow().ExecuteImmediately(args);
            heard.push_back(plugin->processed);
        }
    };
    struct Case
    {
        const char* name;
        int32_t loopFrames; // 0: no test loop
        std::vector<int64_t> heard;
    };
    const Case cases[] = {{"without a loop", 0, {0, 0}}, {"with a loop of 3000 frames", 3000, {3000, 6000}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.loopFrames > 0)
        {
            ZeSampleBuffer loop;
            loop.SetFormat(2, 48000.0, c.loopFrames, true);
            // Not silent, so that the plug-in does not fall asleep.
            for (int32_t i = 0; i < c.loopFrames; ++i)
                loop.GetChannel(0)[i] = loop.GetChannel(1)[i] = static_cast<float>(0.25 + (i % 10) / 100.0);
            ZeFile::CreatePath(ZePluginRenderTest::GetTestFolder());
            loop.SaveWAVE(ZePluginOfflineTools::GetTestLoopPath(), ZeString());
        }
        heard.clear();
        plugin->processed = 0;
        plugin->SetDeviceCustomGUIEnabled(false);
        ZeScreenshotGenerator::DocumentPlugin(*plugin, writePages);
        EXPECT_EQ(heard, c.heard);
        EXPECT_TRUE(plugin->IsDeviceCustomGUIEnabled()) << "devices are documented with their custom GUIs";
        EXPECT_TRUE(scope.errors.empty()) << scope.errors;
        // The run's handler goes with it.
        const int64_t after = plugin->processed;
        ZeControlEventArgs args;
        ZeWindows::OnDocumentWindow().ExecuteImmediately(args);
        EXPECT_EQ(plugin->processed, after);
    }
    plugin->DestroyPluginWindow();
    ZePluginRenderTest::SetTestFolder(ZeString());
}
