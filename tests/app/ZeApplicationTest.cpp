// Tests of the program's module on the headless window system: the GUI start with the built-in style,
// the style configuration file, fitting windows to the screen, and the program's end on a failure.
#include "app/Application.h"
#include "controls/ZeButton.h"
#include "controls/ZeStandardControls.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZeCaptionPanel.h"
#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
/// HOME in a fresh folder and FreeType in use; the built-in resources loaded when asked.
struct World
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};

    explicit World(bool builtIn)
    {
        ze::detail::ResetSpecialPathCache();
        ZeFont::InitializeLibrary();
        if (builtIn)
            ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        ZeRegisterStandardControls();
        ZeTestMessageBoxes::Clear();
    }
    ~World()
    {
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
        ze::detail::ResetSpecialPathCache();
    }
    std::string DataRoot() const { return home.Path() + "/.local/share/KorvantaProduction"; }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::unique_ptr<Application> StartedApplication(ZeHeadlessWindowSystem** system = nullptr)
{
    auto app = std::make_unique<Application>();
    app->SetApplicationName(ZeString("ZeVellumarEditor"));
    auto headless = std::make_unique<ZeHeadlessWindowSystem>();
    if (system)
        *system = headless.get();
    app->InitializeGUI(nullptr, nullptr, std::move(headless));
    return app;
}

TEST(ZeWindowsModule, TheGuiStartsWithTheBuiltInStyle)
{
    World world(true);
    std::unique_ptr<Application> app = StartedApplication();
    ASSERT_NE(app->GetRootWindow(), nullptr);
    ASSERT_NE(app->GetStyle(), nullptr);
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
    EXPECT_EQ(ZeWindows::s_showControlHelp, &ShowControlHelp) << "the help keys show the control's help";
    app->CloseZeWindows();
    EXPECT_EQ(app->GetRootWindow(), nullptr);
    EXPECT_EQ(app->GetStyle(), nullptr);
}

TEST(ZeWindowsModule, AFailedStartIsShownAndPassedOn)
{
    World world(true);
    ZeGuiStyleServices* services = ZeGuiStyleServices::Get();
    ZeGuiStyleServices::Set(nullptr);
    Application app;
    EXPECT_THROW(app.InitializeGUI(nullptr, nullptr, std::make_unique<ZeHeadlessWindowSystem>()), ZeException);
    ZeGuiStyleServices::Set(services);
    const auto boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Could not initialize the GUI subsystem.\n\nError: ", 0), 0u) << boxes[0].text;
    EXPECT_EQ(app.GetRootWindow(), nullptr);
    EXPECT_EQ(app.GetStyle(), nullptr);
}

TEST(ZeWindowsModule, TheCommonConfigurationServesUntilTheProgramSavesItsOwn)
{
    World world(true);
    std::unique_ptr<Application> app = StartedApplication();
    const std::string common = world.DataRoot() + "/StyleSettingsV13.cfg";
    const std::string own = world.DataRoot() + "/ZeVellumarEditor/StyleSettingsV13.cfg";
    WriteFile(common,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StyleConfiguration Style=\"Charcoal\" Resize=\"1.2\"/>\n");
    ZeXMLElement element;
    EXPECT_TRUE(app->LoadStyleConfiguration(element));
    EXPECT_EQ(app->configurationSource, 0);
    EXPECT_EQ(element.GetAttributeString(ZeHashedString(ZeString("Resize")), ZeString()).ToUTF8().substr(0, 3), "1.2");

    // Saving as the per-application option says writes the program's own file as XML text,
    // replacing it whole and leaving no temporary file behind.
    WriteFile(own, std::string(5000, 'x'));
    app->SaveStyleConfiguration(-1);
    const std::string text = ReadFile(own);
    EXPECT_NE(text.find("<StyleConfiguration"), std::string::npos) << text;
    EXPECT_EQ(text.find("xxxx"), std::string::npos);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(world.DataRoot() + "/ZeVellumarEditor"))
        files += entry.path().filename().string().find("StyleSettings") != std::string::npos ||
                 entry.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(app->LoadStyleConfiguration(element));
    EXPECT_EQ(app->configurationSource, 1);
    // A damaged file is an error for the caller, not an empty configuration.
    WriteFile(own, "\x01\x02 not a configuration");
    EXPECT_THROW(app->LoadStyleConfiguration(element), ZeException);
}

TEST(ZeWindowsModule, FittingAWindowToTheScreenKeepsTheUsersConfiguration)
{
    World world(true);
    ZeHeadlessWindowSystem* system = nullptr;
    std::unique_ptr<Application> app = StartedApplication(&system);
    const std::string own = world.DataRoot() + "/ZeVellumarEditor/StyleSettingsV13.cfg";
    const std::string mine = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StyleConfiguration Style=\"Charcoal\" "
                             "Resize=\"1.4\" MainColor0=\"112233FF\"/>\n";
    WriteFile(own, mine);

    ZeControl window(app->GetRootWindow(), ZeString("Big"));
    window.style = app->GetStyle();
    window.minimalClientSize = {300, 200};

    // A window that fits leaves the style as it is (no copy is made).
    ZeObject* before = app->GetStyle();
    EXPECT_TRUE(app->EnsureWindowFitsTheScreen(&window, false, 0, 0));
    EXPECT_EQ(app->GetStyle(), before);

    // One that never fits: every step is tried, the last with the default style, and the answer is
    // false; the user's configuration file stays as it was.
    system->workArea = ZeRect{0, 0, 99, 99};
    EXPECT_FALSE(app->EnsureWindowFitsTheScreen(&window, false, 0, 0));
    EXPECT_EQ(ReadFile(own), mine);
    EXPECT_NE(app->GetStyle(), nullptr);
    // Asked to save, it still keeps the user's file when only the defaults were left to try.
    EXPECT_FALSE(app->EnsureWindowFitsTheScreen(&window, true, 0, 0));
    EXPECT_EQ(ReadFile(own), mine);
}

/// The GUI started without the built-in style, from the styles folder, asked to write a missing
/// style configuration.
void StartFromTheStylesFolder(const World& world, Application& app)
{
    const std::string styles = world.DataRoot() + "/Common/ZeVellumars";
    std::filesystem::create_directories(styles);
    std::filesystem::copy_file(ZE_BUILT_STYLES_FOLDER "/Charcoal.zestyle", styles + "/Charcoal.zestyle");
    app.SetApplicationName(ZeString("ZeVellumarEditor"));
    app.saveMissingConfiguration = true;
    app.InitializeGUI(nullptr, nullptr, std::make_unique<ZeHeadlessWindowSystem>());
}

TEST(ZeWindowsModule, WithoutTheBuiltInStyleTheStylesFolderServesAndAMissingFileIsWrittenWhenAsked)
{
    World world(false);
    Application app;
    StartFromTheStylesFolder(world, app);
    ASSERT_NE(app.GetStyle(), nullptr);
    EXPECT_EQ(app.configurationSource, -1);
    const std::string own = world.DataRoot() + "/ZeVellumarEditor/StyleSettingsV13.cfg";
    EXPECT_NE(ReadFile(own).find("Charcoal"), std::string::npos);
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
}

TEST(ZeWindowsModule, ADamagedConfigurationFileIsNeverReplacedByTheDefaults)
{
    // Asked to write a missing configuration, the start leaves a file that is there but cannot be
    // read as it is; the style falls back to its defaults meanwhile.
    World world(false);
    const std::string own = world.DataRoot() + "/ZeVellumarEditor/StyleSettingsV13.cfg";
    const std::string damaged = "<StyleConfiguration Style=\"Mine\" Resize=\"1.4\"";
    WriteFile(own, damaged);
    Application app;
    StartFromTheStylesFolder(world, app);
    ASSERT_NE(app.GetStyle(), nullptr);
    EXPECT_EQ(app.configurationSource, -1);
    EXPECT_EQ(ReadFile(own), damaged);
}

} // namespace

namespace
{
TEST(ZeWindowsModule, DeletingStyleSettingsFilesSparesTheCommonOne)
{
    World world(false);
    const std::string common = world.DataRoot() + "/StyleSettingsV13.cfg";
    WriteFile(common, "<StyleConfiguration/>");
    WriteFile(world.DataRoot() + "/One/StyleSettingsV13.cfg", "<StyleConfiguration/>");
    WriteFile(world.DataRoot() + "/Two/StyleSettingsV13.cfg", "<StyleConfiguration/>");
    WriteFile(world.DataRoot() + "/Two/Other.xml", "<Other/>");
    ZeWindowsModule::DeleteStyleSettingsFiles();
    EXPECT_TRUE(std::filesystem::exists(common));
    EXPECT_FALSE(std::filesystem::exists(world.DataRoot() + "/One/StyleSettingsV13.cfg"));
    EXPECT_FALSE(std::filesystem::exists(world.DataRoot() + "/Two/StyleSettingsV13.cfg"));
    EXPECT_TRUE(std::filesystem::exists(world.DataRoot() + "/Two/Other.xml"));
}

TEST(ZeWindowsModule, AUniqueStyleTakesOverTheWindowsOfTheSharedOne)
{
    World world(true);
    std::unique_ptr<Application> app = StartedApplication();
    ZeControl window(app->GetRootWindow(), ZeString("W"));
    window.style = app->GetStyle();
    ZeWindows::Get()->AddWindow(&window);
    // Another holder shares the style (as a second module with the same configuration would).
    ZeObject* shared = app->GetStyle();
    ZeWindows::Get()->AddStyle(shared);
    app->MakeStyleUnique(nullptr);
    EXPECT_NE(app->GetStyle(), nullptr);
    EXPECT_NE(app->GetStyle(), shared);
    EXPECT_EQ(window.style, app->GetStyle());
    app->UpdateStyle(nullptr);
    ZeWindows::Get()->RemoveWindow(&window);
    ZeWindows::Get()->ReleaseStyle(shared);
}
} // namespace

namespace
{
TEST(ZeApplication, AFailedStartIsShownOnceWrittenToStandardErrorAndEndsWithOne)
{
    // Without a built-in style the configuration decides, and a damaged one stops the start.
    World world(false);
    WriteFile(world.DataRoot() + "/ZeVellumarEditor/StyleSettingsV13.cfg", "\x01\x02 not a configuration");
    Application app;
    app.windowSystem = std::make_unique<ZeHeadlessWindowSystem>();
    testing::internal::CaptureStderr();
    const int32_t code = app.Main();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1) << "a failure is not reported as success";
    EXPECT_NE(said.find("SYSTEM EXCEPTION! Application::Main: "), std::string::npos) << said;
    const auto boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Could not initialize the GUI subsystem.", 0), 0u) << boxes[0].text;
    EXPECT_EQ(app.GetRootWindow(), nullptr) << "the module's windows are closed";
}
// A failure that is no ZeException nor std::exception (here thrown by the box that reports the
// damaged configuration) still ends the start through the program's own handler.
TEST(ZeApplication, AFailureOfAnyKindEndsWithOne)
{
    World world(false);
    WriteFile(world.DataRoot() + "/ZeVellumarEditor/StyleSettingsV13.cfg", "\x01\x02 not a configuration");
    struct Foreign
    {
        int code;
    };
    const ZeMessageBoxHook previous = ZeMessageBox::SetHook([](const ZeMessageBoxRequest&) { throw Foreign{7}; });
    Application app;
    app.windowSystem = std::make_unique<ZeHeadlessWindowSystem>();
    testing::internal::CaptureStderr();
    int32_t code = 0;
    bool escaped = false;
    try
    {
        code = app.Main();
    }
    catch (...)
    {
        escaped = true;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ZeMessageBox::SetHook(previous);
    EXPECT_FALSE(escaped) << "nothing leaves the program's main";
    EXPECT_EQ(code, 1);
    EXPECT_NE(said.find("SYSTEM EXCEPTION! Application::Main"), std::string::npos) << said;
    EXPECT_EQ(app.GetRootWindow(), nullptr) << "the module's windows are closed";
}
// The settings folder: nothing to say in a home that can be written; one sentence naming the
// folder when the folder cannot be made (here under a regular file, which stops root too).
TEST(ZeApplication, ASettingsFolderThatCannotBeWrittenIsNamed)
{
    World world(false);
    EXPECT_EQ(Application::DescribeUnwritableSettings().ToUTF8(), "");
    EXPECT_TRUE(std::filesystem::is_directory(world.DataRoot() + "/ZeVellumarEditor"));

    WriteFile(world.home.Path() + "/blocked/file", "x");
    const std::string home = world.home.Path() + "/blocked/file/home";
    ZeTestEnvironment blocked{"HOME", home.c_str()};
    ze::detail::ResetSpecialPathCache();
    const std::string said = Application::DescribeUnwritableSettings().ToUTF8();
    EXPECT_EQ(said.rfind("Settings cannot be saved: the folder \"" + home +
                             "/.local/share/KorvantaProduction/ZeVellumarEditor\" cannot be written.",
                         0),
              0u)
        << said;
    ze::detail::ResetSpecialPathCache();
}
} // namespace
