// Tests of the program's module on the headless window system: the GUI start with the built-in style,
// the style configuration file, fitting windows to the screen, and the program's first window.
#include "app/Application.h"
#include "controls/ZeButton.h"
#include "controls/ZeCaptionPanel.h"
#include "controls/ZeStandardControls.h"
#include "controls/ZeStatic.h"
#include "core/ZeException.h"
#include "core/ZeFile_Internal.h"
#include "graphics/ZeFont.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeHeadlessWindowSystem.h"
#include "gui/ZeWindows.h"
#include "io/ZeResourceLibrary.h"
#include "io/ZeXMLElement.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    WriteFile(common, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StyleConfiguration Style=\"Charcoal\" Resize=\"1.2\"/>\n");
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

TEST(ZeWindowsModule, WithoutTheBuiltInStyleTheStylesFolderServesAndAMissingFileIsWrittenWhenAsked)
{
    World world(false);
    const std::string styles = world.DataRoot() + "/Common/ZeVellumars";
    std::filesystem::create_directories(styles);
    std::filesystem::copy_file(ZE_BUILT_STYLES_FOLDER "/Charcoal.zestyle", styles + "/Charcoal.zestyle");
    Application app;
    app.SetApplicationName(ZeString("ZeVellumarEditor"));
    app.saveMissingConfiguration = true;
    app.InitializeGUI(nullptr, nullptr, std::make_unique<ZeHeadlessWindowSystem>());
    ASSERT_NE(app.GetStyle(), nullptr);
    EXPECT_EQ(app.configurationSource, -1);
    const std::string own = world.DataRoot() + "/ZeVellumarEditor/StyleSettingsV13.cfg";
    EXPECT_NE(ReadFile(own).find("Charcoal"), std::string::npos);
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
}

TEST(ZeApplication, TheFirstWindowIsBuiltFromItsLayoutAndCountsClicks)
{
    World world(true);
    ZeTestTempFolder settings;
    ZeHeadlessWindowSystem* system = nullptr;
    std::unique_ptr<Application> app = StartedApplication(&system);
    ZeXMLElement layout;
    app->LoadMainWindowLayout(layout);
    std::unique_ptr<ZeControl> window = app->CreateMainWindow(layout);
    ASSERT_TRUE(window->flags.hasNativeWindow);
    for (const char* id : {"About", "Title", "Note", "ClickLabel", "ClickCount", "Count", "Close"})
        EXPECT_NE(window->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    auto* count = dynamic_cast<ZeButton*>(window->FindControl(ZeString("Count")));
    auto* shown = dynamic_cast<ZeStatic*>(window->FindControl(ZeString("ClickCount")));
    ASSERT_TRUE(count && shown);
    count->Click();
    count->Click();
    EXPECT_EQ(app->clickCount, 0) << "clicks run at the next tick";
    ZeWindows::Get()->OnTimer();
    EXPECT_EQ(app->clickCount, 2);
    EXPECT_EQ(shown->GetContentHandle()->GetText(), ZeString("2"));

    // A press and release of the mouse on the button, routed down the tree, clicks it too; a
    // press on the button released beside it does not. (Pointer input waits a moment after a
    // window is shown.)
    system->clockMs += 200;
    const ZePoint centre{count->windowPosition.x + count->size.width / 2,
                         count->windowPosition.y + count->size.height / 2};
    system->PostClick(window.get(), centre);
    system->ProcessMessages();
    ZeWindows::Get()->OnTimer();
    EXPECT_EQ(app->clickCount, 3);
    system->PostMouse(window.get(), 0x0201, centre, 1);
    system->PostMouse(window.get(), 0x0200, ZePoint{centre.x, centre.y + count->size.height}, 1);
    system->PostMouse(window.get(), 0x0202, ZePoint{centre.x, centre.y + count->size.height});
    system->ProcessMessages();
    ZeWindows::Get()->OnTimer();
    EXPECT_EQ(app->clickCount, 3);
    EXPECT_EQ(shown->GetContentHandle()->GetText(), ZeString("3"));

    // "Close" ends the window; its position and size go to its state file.
    dynamic_cast<ZeButton*>(window->FindControl(ZeString("Close")))->Click();
    EXPECT_EQ(app->RunMainWindow(*window), 1);
    const std::string statePath = world.DataRoot() + "/ZeVellumarEditor/Window_FirstWindow.winstate";
    ZeXMLElement state;
    ASSERT_NO_THROW(state.LoadFromFile(ZeString::FromUTF8(statePath)));
    EXPECT_EQ(state.GetAttributeString(ZeHashedString(ZeString("WindowSize")), ZeString()).ToUTF8(),
              std::to_string(window->size.width) + "," + std::to_string(window->size.height));

    // The next start takes the remembered position back, kept inside the work area.
    state.SetAttribute(ZeHashedString(ZeString("WindowPos")), ZeVariant(ZeString("100000,-5")));
    state.SaveToFile(ZeString::FromUTF8(statePath), true);
    window.reset();
    std::unique_ptr<ZeControl> again = app->CreateMainWindow(layout);
    const ZeRect area = system->GetDefaultWorkArea();
    EXPECT_EQ(again->position.x, area.x2 - again->size.width + 1);
    EXPECT_EQ(again->position.y, area.y1);
    EXPECT_TRUE(again->flags.stateHadPosition);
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
TEST(ZeApplication, TheFirstWindowsAboutPanelShowsItsSmallCaption)
{
    World world(true);
    ZeHeadlessWindowSystem* system = nullptr;
    std::unique_ptr<Application> app = StartedApplication(&system);
    ZeXMLElement layout;
    app->LoadMainWindowLayout(layout);
    std::unique_ptr<ZeControl> window = app->CreateMainWindow(layout);
    ZeControl* about = window->FindControl(ZeString("About"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->captionType, 1);
    system->Frame(window.get());
    ZeBitmap* shown = system->GetBackBuffer(window.get());
    ASSERT_NE(shown, nullptr);
    shown->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("first-window-about-caption.png")));

    // The small caption strip is there, lower than the window's normal one, with the text area in it.
    ZeCaptionPanel* caption = ZeCaptionPanel::Find(*about);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->panelControl, nullptr);
    EXPECT_TRUE(caption->panelControl->flags.visible);
    EXPECT_GT(caption->textPanel->size.height, 8);
    const ZeCaptionPanel* windowCaption = ZeCaptionPanel::Find(*window);
    ASSERT_NE(windowCaption, nullptr);
    EXPECT_LT(caption->panelControl->size.height, windowCaption->panelControl->size.height);
    // The first child of the panel starts below the strip.
    ZeControl* title = window->FindControl(ZeString("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_GE(title->windowPosition.y, caption->panelControl->windowPosition.y + caption->panelControl->size.height);

    // The caption text is painted: the strip holds pixels much lighter than its background.
    const ZeRect strip{caption->textPanel->windowPosition.x, caption->textPanel->windowPosition.y,
                       caption->textPanel->windowPosition.x + caption->textPanel->size.width - 1,
                       caption->textPanel->windowPosition.y + caption->textPanel->size.height - 1};
    int32_t light = 0;
    for (int32_t y = strip.y1; y <= strip.y2; ++y)
    {
        for (int32_t x = strip.x1; x <= strip.x2; ++x)
        {
            // Pixels are B, G, R, A in memory.
            const uint32_t p = shown->GetPixels()[y * shown->GetWidth() + x];
            const uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
            light += (r > 160 && g > 160 && b > 160) ? 1 : 0;
        }
    }
    EXPECT_GT(light, 20) << "see first-window-about-caption.png";
}
} // namespace
