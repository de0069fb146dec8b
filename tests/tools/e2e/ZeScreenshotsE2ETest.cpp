// End-to-end tests of the tools driver's "screenshots" command on an X display (Xvfb when none is
// set) with software drawing: the gain test plug-in's series in every installed style, the pictures
// compared with the stored ones; and its documentation page, written with its pictures.
#include "graphics/ZeBitmap.h"
#include "tests/support/ZeE2ESupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
/// Runs the driver with the words in the home, with software drawing; answers its exit status and
/// its standard output.
int RunDriver(const ZeE2EHome& home, std::vector<std::string> words, std::string& output)
{
    std::filesystem::create_directories(home.DataRoot());
    std::ofstream(home.DataRoot() + "/GPU.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GPU Enable=\"0\"/>\n";
    words.insert(words.begin(), ZE_TOOLS_PROGRAM);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int pipes[2];
    if (pipe(pipes) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(pipes[1], 1);
        close(pipes[0]);
        execv(ZE_TOOLS_PROGRAM, argv.data());
        _exit(127);
    }
    close(pipes[1]);
    char buffer[512];
    for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    close(pipes[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
// The gain's series at a size its editor can take: wider than the editor's least width (its
// caption with the preset bar), as a list asks for a size the window may have.
constexpr int kSeriesWidth = 1000;
std::string GainTestList()
{
    return "<Screenshots><GainTest size=\"" + std::to_string(kSeriesWidth) + ",160\"/></Screenshots>\n";
}
} // namespace

TEST(ZeScreenshotsE2E, GainTestSeriesInEveryStyleMatchesTheStoredPictures)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    ZeE2EHome home;
    const std::string list = home.Path() + "/screenshots.xml";
    std::ofstream(list) << GainTestList();
    std::string output;
    ASSERT_EQ(RunDriver(home, {"screenshots", "--plugin", "GainTest", "--list", list, "--all-styles"}, output), 0)
        << output;
    ASSERT_EQ(output.rfind("OK ", 0), 0u) << output;
    const std::string folder = home.DataRoot() + "/SCREENSHOTS";
    int pictures = 0;
    for (const char* name : {"GainTest00.png", "GainTest01.png"})
    {
        const std::string path = folder + "/" + name;
        if (!std::filesystem::exists(path))
            continue;
        ++pictures;
        ZeBitmap shot;
        shot.LoadPNGFile(ZeString::FromUTF8(path));
        EXPECT_EQ(shot.GetWidth(), kSeriesWidth) << name;
        EXPECT_EQ(ZeE2ECompareWithStored(shot, std::string(ZE_TEST_DATA_DIR "/tools/Screenshots") + name,
                                         std::string("e2e-screenshots-") + name),
                  0)
            << name;
    }
    EXPECT_GE(pictures, 1) << output;
}

// The editor's processing entries from the command line: with "--process" the series holds the
// plug-in's locks and plays the test loop where there is one; without a loop the pictures are those
// of the plain series.
TEST(ZeScreenshotsE2E, TheProcessingSeriesRunsFromTheCommandLine)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    ZeE2EHome home;
    const std::string list = home.Path() + "/screenshots.xml";
    std::ofstream(list) << GainTestList();
    std::string output;
    ASSERT_EQ(RunDriver(home, {"screenshots", "--plugin", "GainTest", "--list", list, "--process"}, output), 0)
        << output;
    ASSERT_EQ(output.rfind("OK ", 0), 0u) << output;
    ZeBitmap shot;
    ASSERT_TRUE(std::filesystem::exists(home.DataRoot() + "/SCREENSHOTS/GainTest00.png")) << output;
    shot.LoadPNGFile(ZeString::FromUTF8(home.DataRoot() + "/SCREENSHOTS/GainTest00.png"));
    EXPECT_EQ(ZeE2ECompareWithStored(shot, std::string(ZE_TEST_DATA_DIR "/tools/ScreenshotsGainTest00.png"),
                                     std::string("e2e-screenshots-process-GainTest00.png")),
              0);
}

// The control-structure file of the editor window from the command line: the root describes the
// window, its controls nest as "control" items with their layouts' members.
TEST(ZeScreenshotsE2E, TheStructureCommandWritesTheEditorsControlStructure)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    ZeE2EHome home;
    std::string output;
    ASSERT_EQ(RunDriver(home, {"structure", "--plugin", "GainTest"}, output), 0) << output;
    ASSERT_EQ(output.rfind("OK ", 0), 0u) << output;
    std::string path = output.substr(3);
    path.erase(path.find_last_not_of('\n') + 1);
    EXPECT_NE(path.find("/!temp/ControlStructure_"), std::string::npos) << path;
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<ControlStructure ID="), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("SUBCONTROLS="), std::string::npos);
    EXPECT_NE(text.find("<control "), std::string::npos);
    EXPECT_NE(text.find("<layout"), std::string::npos);
    std::string usage;
    EXPECT_EQ(RunDriver(home, {"structure"}, usage), 2) << "a plug-in is needed";
}

// The editor window's own screenshot from the command line: each run saves the next numbered file
// of the module's folder, the picture of the whole window.
TEST(ZeScreenshotsE2E, TheWindowScreenshotCommandSavesTheNextNumberedPicture)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    ZeE2EHome home;
    std::vector<std::string> paths;
    for (int run = 0; run < 2; ++run)
    {
        std::string output;
        ASSERT_EQ(RunDriver(home, {"window-screenshot", "--plugin", "GainTest"}, output), 0) << output;
        ASSERT_EQ(output.rfind("OK ", 0), 0u) << output;
        std::string path = output.substr(3);
        path.erase(path.find_last_not_of('\n') + 1);
        paths.push_back(path);
    }
    for (size_t i = 0; i < paths.size(); ++i)
    {
        SCOPED_TRACE(paths[i]);
        const std::string number = i == 0 ? "00.png" : "01.png";
        ASSERT_GE(paths[i].size(), number.size());
        EXPECT_EQ(paths[i].substr(paths[i].size() - number.size()), number);
        EXPECT_NE(paths[i].find("/SCREENSHOTS/"), std::string::npos);
        ZeBitmap shot;
        shot.LoadPNGFile(ZeString::FromUTF8(paths[i]));
        EXPECT_GT(shot.GetWidth(), 100);
        EXPECT_GT(shot.GetHeight(), 50);
    }
    if (!paths.empty())
        std::filesystem::copy_file(paths[0], ZeE2EOutputPath("e2e-window-screenshot.png"),
                                   std::filesystem::copy_options::overwrite_existing);
    std::string usage;
    EXPECT_EQ(RunDriver(home, {"window-screenshot"}, usage), 2) << "a plug-in is needed";
}

// "Screenshots all plugins" from the command line: every registered plug-in gets its result line,
// and only the listed ones are photographed.
TEST(ZeScreenshotsE2E, TheRunOverAllPluginsPhotographsTheListedOnesAndNamesEveryOther)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    ZeE2EHome home;
    const std::string list = home.Path() + "/screenshots.xml";
    std::ofstream(list) << GainTestList();
    std::string output;
    ASSERT_EQ(RunDriver(home, {"screenshots", "--all", "--list", list}, output), 0) << output;
    EXPECT_NE(output.find("GainTest: OK\n"), std::string::npos) << output;
    EXPECT_NE(output.find("SineTest: No settings found\n"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(home.DataRoot() + "/SCREENSHOTS/GainTest00.png")) << output;
    EXPECT_FALSE(std::filesystem::exists(home.DataRoot() + "/SCREENSHOTS/SineTest00.png"));
    std::string usage;
    EXPECT_EQ(RunDriver(home, {"screenshots", "--all", "--plugin", "GainTest"}, usage), 2) << "one or the other";
}

// "Documentation all plugins" from the command line: a result line per registered plug-in, and the
// page of each listed one (in the mode asked for) without the PDF or the desktop's opener.
TEST(ZeScreenshotsE2E, TheDocumentationOfAllPluginsWritesEachListedPluginsPage)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    ZeE2EHome home;
    const std::string list = home.Path() + "/screenshots.xml";
    std::ofstream(list) << "<Screenshots><GainTest/><DeviceTest><settings Doc=\"1\"/></DeviceTest></Screenshots>\n";
    std::string output;
    ASSERT_EQ(RunDriver(home, {"screenshots", "--all", "--document", "--doc", "1", "--list", list}, output), 0)
        << output;
    for (const char* line : {"GainTest: OK\n", "DeviceTest: OK\n", "SineTest: No settings found\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    EXPECT_EQ(output.find("EXCEPTION"), std::string::npos) << output;
    std::vector<std::string> pages;
    for (size_t at = output.find("OK /"); at != std::string::npos; at = output.find("OK /", at + 1))
        pages.push_back(output.substr(at + 3, output.find('\n', at) - at - 3));
    ASSERT_EQ(pages.size(), 2u) << output;
    for (const std::string& page : pages)
    {
        SCOPED_TRACE(page);
        ASSERT_TRUE(std::filesystem::exists(page));
        EXPECT_FALSE(std::filesystem::is_empty(std::filesystem::path(page).parent_path() / "images"));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(page).parent_path().parent_path().parent_path() /
                                             "GainTest.pdf"));
    }
    // The full manual of the device plug-in: its edit view follows its main view.
    std::ifstream in(pages[1], std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<h1>Edit mode</h1>"), std::string::npos) << html;
}

TEST(ZeScreenshotsE2E, GainTestSeriesInTwoInstalledStylesGivesOnePictureEachAsStored)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    ZeE2EHome home;
    const std::string styles = home.DataRoot() + "/ZeVellumars";
    std::filesystem::create_directories(styles);
    std::filesystem::copy_file(ZE_BUILT_STYLES_FOLDER "/Charcoal.zestyle", styles + "/Charcoal.zestyle");
    std::filesystem::copy_file(ZE_TEST_STYLES_FOLDER "/Ember.zestyle", styles + "/Ember.zestyle");
    const std::string list = home.Path() + "/screenshots.xml";
    std::ofstream(list) << GainTestList();
    std::string output;
    ASSERT_EQ(RunDriver(home, {"screenshots", "--plugin", "GainTest", "--list", list, "--all-styles"}, output), 0)
        << output;
    ASSERT_EQ(output.rfind("OK 2 pictures", 0), 0u) << output;
    // Charcoal first (the styles in name order), then Ember. The driver's resource file holds the
    // built-in style, and a module that has one paints with it whatever the configuration names, so
    // both pictures show the built-in look; Ember's own faces would show where styles come from files.
    const char* const stored[] = {"ScreenshotsGainTest00.png", "ScreenshotsGainTestEmber01.png"};
    for (int32_t i = 0; i < 2; ++i)
    {
        const std::string name = "GainTest0" + std::to_string(i) + ".png";
        ZeBitmap shot;
        shot.LoadPNGFile(ZeString::FromUTF8(home.DataRoot() + "/SCREENSHOTS/" + name));
        EXPECT_EQ(shot.GetWidth(), kSeriesWidth) << name;
        EXPECT_EQ(ZeE2ECompareWithStored(shot, std::string(ZE_TEST_DATA_DIR "/tools/") + stored[i],
                                         std::string("e2e-two-styles-") + name),
                  0)
            << name;
    }
}

TEST(ZeScreenshotsE2E, GainTestDocumentationWritesItsPageAndPictures)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    ZeE2EHome home;
    std::string output;
    ASSERT_EQ(RunDriver(home, {"screenshots", "--plugin", "GainTest", "--document"}, output), 0) << output;
    ASSERT_EQ(output.rfind("OK ", 0), 0u) << output;
    std::string page = output.substr(3);
    while (!page.empty() && (page.back() == '\n' || page.back() == '\r'))
        page.pop_back();
    EXPECT_NE(page.find("index.htm"), std::string::npos) << page;
    ASSERT_TRUE(std::filesystem::exists(page)) << page;
    const std::filesystem::path images = std::filesystem::path(page).parent_path() / "images";
    ASSERT_TRUE(std::filesystem::is_directory(images)) << images;
    EXPECT_FALSE(std::filesystem::is_empty(images)) << images;
}

// The full manual of a device plug-in through the driver: the main view, the edit view, then a
// section for each further device; the multiband plug-in's manual holds its band menu.
TEST(ZeScreenshotsE2E, TheFullManualHasTheEditViewEveryDeviceAndTheBandMenu)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    struct Case
    {
        const char* plugin;
        std::vector<std::string> parts; // in this order
    };
    const Case cases[] = {
        {"DeviceTest", {"<h1>DeviceTest</h1>", "<h1>Edit mode</h1>", "<h1>Bright</h1>", "<h1>Wide</h1>"}},
        {"MBTest", {"<h1>MBTest</h1>", "<div class=\"subwindow\">", "src=\"images/BandMenu"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plugin);
        ZeE2EHome home;
        std::string output;
        ASSERT_EQ(RunDriver(home, {"screenshots", "--plugin", c.plugin, "--document", "--doc", "1"}, output), 0)
            << output;
        ASSERT_EQ(output.rfind("OK ", 0), 0u) << output;
        std::string page = output.substr(3);
        while (!page.empty() && (page.back() == '\n' || page.back() == '\r'))
            page.pop_back();
        std::ifstream in(page, std::ios::binary);
        const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = 0;
        for (const std::string& part : c.parts)
        {
            at = html.find(part, at);
            ASSERT_NE(at, std::string::npos) << part << "\n" << html;
        }
    }
    // A mode the driver does not know is a usage error.
    ZeE2EHome home;
    std::string output;
    EXPECT_EQ(RunDriver(home, {"screenshots", "--plugin", "GainTest", "--document", "--doc", "3"}, output), 2);
}

// The documentation run's PDF from the command line: the page converted by wkhtmltopdf, named after
// the plug-in's editor ("_intro" for the introduction) in the folder that holds the documentation
// folder, and not opened.
TEST(ZeScreenshotsE2E, TheDocumentationRunMakesThePagesPDFFromTheCommandLine)
{
    ZE_E2E_DISPLAY(x, "1024x768x24");
    ZeE2EHome home;
    std::string output;
    EXPECT_EQ(RunDriver(home, {"screenshots", "--plugin", "GainTest", "--pdf"}, output), 2)
        << "a PDF needs the documentation";
    if (ZeE2EShell("command -v wkhtmltopdf").empty())
        GTEST_SKIP() << "wkhtmltopdf is not installed (scripts/deps.sh installs it)";
    output.clear();
    ASSERT_EQ(RunDriver(home, {"screenshots", "--plugin", "GainTest", "--document", "--doc", "2", "--pdf"}, output), 0)
        << output;
    const size_t second = output.find("\nOK ");
    ASSERT_EQ(output.rfind("OK ", 0), 0u) << output;
    ASSERT_NE(second, std::string::npos) << output;
    const std::filesystem::path page = output.substr(3, second - 3);
    std::string pdf = output.substr(second + 4);
    while (!pdf.empty() && (pdf.back() == '\n' || pdf.back() == '\r'))
        pdf.pop_back();
    EXPECT_EQ(std::filesystem::path(pdf).filename(), "GainTest_intro.pdf") << pdf;
    // The page lies in <documentation folder>/<window>/index.htm; the PDF beside the documentation folder.
    EXPECT_EQ(std::filesystem::path(pdf).parent_path(), page.parent_path().parent_path().parent_path()) << pdf;
    std::ifstream in(pdf, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF") << pdf;
}
