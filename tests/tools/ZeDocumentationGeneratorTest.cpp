// Tests of the documentation generator on the headless window system: the page, its sections and
// pictures, the PDF through a stand-in converter (and without one), window screenshots, the
// control-structure file and the caption panel's developer clicks.
#include "tools/ZeDocumentationGenerator.h"

#include "controls/panels/ZeCaptionPanel.h"
#include "controls/panels/ZeTabSet.h"
#include "core/ZeException.h"
#include "core/containers/ZeHashMap.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/presets/ZePresetBar.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeMemoryStream.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/dialogs/ZePresetDialogsTestSupport.h"
#include "tests/support/ZeEditorKitScope.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/tools/ZeToolsTestKit.h"
#include "tools/maintenance/ZePluginMaintenance.h"
#include "tools/matcher/ZeParameterMatcher.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace
{
using controlstest::StyledScope;
namespace fs = std::filesystem;

// Runs the documentation generator on windows of a headless window system and reads back what it
// leaves on disk: HTML pages, pictures, PDFs, screenshots and control-structure files. Small scope
// types prepare the surroundings and undo global changes when they end: the settings, the error
// box hook and the current folder. A window has to be created natively and shown before it can be
// documented, so the tests do this before they call the generator. Outside programs are replaced
// by shell scripts that record how they were called.
std::string ReadFile(const fs::path& path)
{
    return ZeTestReadFile(path.string());
}

/// The documentation mode and developer folder for a scope.
struct DocMode
{
    // The member initialiser runs before the constructor's body, so this copy still holds the mode
    // from before the change. All settings are put back, not just the mode.
    ZeGlobalSettings saved = ZeGetGlobalSettings();
    explicit DocMode(int32_t doc) { ZeGetGlobalSettings().doc = doc; }
    ~DocMode() { ZeGetGlobalSettings() = saved; }
};

/// Error boxes recorded instead of shown.
struct ErrorBoxes
{
    std::vector<std::string> messages;
    ErrorBoxes()
    {
        // The hook keeps a pointer to this object, so the object must not be moved or copied while
        // it is installed. The destructor removes the hook before the messages vanish.
        GetHelpHooks().showErrorBox = [this](ZeControl*, const ZeContentPtr& message, const ZeString&)
        { messages.push_back(message.GetDisplayText().ToUTF8()); };
    }
    ~ErrorBoxes() { GetHelpHooks().showErrorBox = nullptr; }
};

/// Keeps the process's current folder (the run changes it to the page's folder).
struct CurrentFolder
{
    // The current folder belongs to the whole process. The tests declare this object after the
    // scope that owns the home folder, so it is destroyed first and the process has left that
    // folder by the time the scope ends.
    fs::path saved = fs::current_path();
    ~CurrentFolder() { fs::current_path(saved); }
};

/// A window "KorvantaProduction Reverb" with help, a caption item, a knob and a button, shown.
struct DocWorld
{
    // Declared before the window, and therefore destroyed after it: the window still has its
    // window system and style while it is taken down.
    StyledScope scope;
    std::unique_ptr<ZeControl> window;
    fs::path common;

    DocWorld()
    {
        common = fs::path(scope.home.Path()) / ".local/share/KorvantaProduction/Common";
        window = scope.MakeWindow("KorvantaProduction Reverb");
        ZeXMLElement layout;
        controlstest::Parse(layout, "<window minclientsizex=\"240\"><top>"
                                    "<knob id=\"gain\" label=\"Gain\"><value type=\"int\" min=\"0\" max=\"2\"/></knob>"
                                    "<button id=\"go\" text=\"Go\"/></top></window>");
        window->LoadProperties(layout);
        window->SetHelp(ZeString("<name>Reverb</name> adds a room to the sound."));
        // The button gets a help text and the knob does not. The button therefore has a section of
        // its own on the page, while the knob is looked for under the used controls.
        window->FindControl(ZeString("go"))->SetHelp(ZeString("<name>Go</name> starts the <value>reverb</value>."));
        window->SetCaption(ZeString("Reverb"), 1);
        auto* extra =
            new ZeCaptionButton(ZeString("Extra"), ZeContentPtr(ZeString("E"), 24), false, ZeBoolBinding::Value(false));
        extra->SetHelp(ZeString("<name>Extra</name> shows more."));
        window->AddCaptionButton(extra);
        scope.system.CreateNativeWindow(window.get());
        // Layout and the first frame come after the native window exists. The tests compare
        // picture sizes with the controls' shown sizes, which are settled only then.
        window->LayoutWindow();
        window->ShowWindow();
        scope.system.Frame(window.get());
    }

    // The folder carries only the last word of the window's id; the heading and the picture names
    // keep the whole id.
    fs::path Page() const { return common / "Documentations/HTML/Reverb/index.htm"; }
};

/// A folder of stand-in programs put first on PATH for the scope.
struct FakePrograms
{
    ZeTestTempFolder bin;
    std::unique_ptr<ZeTestEnvironment> path;

    void Add(const char* name, const std::string& script)
    {
        const fs::path file = fs::path(bin.Path()) / name;
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before it is made executable and run.
        std::ofstream(file) << "#!/bin/sh\n" << script;
        fs::permissions(file, fs::perms::owner_all);
    }
    /// PATH holds only the stand-ins, so that an installed converter is never found.
    void Install() { path = std::make_unique<ZeTestEnvironment>("PATH", bin.Path().c_str()); }
};

// Polls up to 1000 times with pauses of 10 ms, so it gives up after about ten seconds and returns
// false.
bool WaitForFile(const fs::path& path)
{
    for (int i = 0; i < 1000; ++i)
    {
        // Existence alone is not enough: a shell creates the target of a redirection before the
        // command writes to it, so an empty file means that the program is still running.
        if (fs::exists(path) && fs::file_size(path) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

TEST(ZeDocumentationGeneratorTest, ThePageHasTheWindowsSectionsPicturesAndUsedControls)
{
    DocWorld w;
    DocMode mode(0);
    const ZeString page = ZeDocumentationGenerator::WriteIndexPage(w.window.get());
    EXPECT_EQ(fs::path(page.ToUTF8()), w.Page());
    const std::string html = ReadFile(w.Page());
    for (const char* part :
         {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n", "<title>Reverb</title>",
          "<div class=\"container1\">",
          // The window's id begins with a capital: it is the heading.
          "<h1>KorvantaProduction Reverb</h1>", "<div align=\"center\"><img class=\"mainscreenshot\"  src=\"images/",
          "<span class=\"name\">Reverb</span> adds a room to the sound.",
          // The caption item and the button: small sections with their pictures.
          "<h6><img src=\"images/KorvantaProduction%20Reverb_CaptionPanel_Extra.png\" width=",
          "<h6><img src=\"images/KorvantaProduction%20Reverb_go.png\" width=", "<span class=\"value\">reverb</span>",
          "<h2>Used controls</h2>", "<h3>Knob</h3>", "<div class=\"controltypeinfo\">", "</body>\n"})
        EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
    // The first and the last match are the same, so the heading occurs once; the loop above has
    // already shown that it occurs at all.
    EXPECT_EQ(html.find("<h3>Knob</h3>"), html.rfind("<h3>Knob</h3>"));

    // Every picture's link is a URL path (the blank of the window's id written "%20") that names
    // its file.
    const fs::path images = w.Page().parent_path() / "images";
    int links = 0;
    for (size_t at = html.find("src=\""); at != std::string::npos; at = html.find("src=\"", at + 1))
    {
        // Five is the length of src=" and takes the start to the first character of the link.
        const size_t start = at + 5;
        const std::string link = html.substr(start, html.find('"', start) - start);
        SCOPED_TRACE(link);
        EXPECT_EQ(link.find(' '), std::string::npos);
        std::string file;
        for (size_t i = 0; i < link.size(); ++i)
            if (link[i] == '%' && i + 2 < link.size())
            {
                // Turns an escape back into its character: for "%20" the two digits are read as
                // hexadecimal 20, which is 32, a blank. The index then skips the digits, and the
                // loop's own step skips the percent sign.
                file += static_cast<char>(std::stoi(link.substr(i + 1, 2), nullptr, 16));
                i += 2;
            }
            else
                file += link[i];
        EXPECT_TRUE(fs::exists(w.Page().parent_path() / file));
        ++links;
    }
    EXPECT_GT(links, 3);

    // The cut-outs are the controls' rectangles of the window's capture.
    ZeControl* go = w.window->FindControl(ZeString("go"));
    ZeBitmap cut;
    cut.LoadPNGFile(ZeString::FromUTF8((images / "KorvantaProduction Reverb_go.png").c_str()));
    // The button's picture has exactly the size at which the button is shown, without a margin.
    EXPECT_EQ(cut.GetWidth(), go->GetShownSize().width);
    EXPECT_EQ(cut.GetHeight(), go->GetShownSize().height);
    ZeBitmap whole;
    whole.LoadPNGFile(ZeString::FromUTF8((images / "KorvantaProduction Reverb.png").c_str()));
    EXPECT_EQ(whole.GetWidth(), w.window->size.width);
    EXPECT_TRUE(fs::exists(images / "CONTROLS_KorvantaProduction Reverb_gain.png"));
    // Setting this environment variable to a folder keeps a copy of the page for looking at, since
    // the page itself lies in the test's own home folder.
    if (const char* keep = std::getenv("ZE_KEEP_DOCUMENTATION"))
        fs::copy(w.Page().parent_path(), keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    // A second page of the same window starts with an empty images folder.
    std::ofstream(images / "stale.png") << "x";
    ZeDocumentationGenerator::WriteIndexPage(w.window.get());
    EXPECT_FALSE(fs::exists(images / "stale.png"));
    EXPECT_TRUE(fs::exists(images / "KorvantaProduction Reverb_go.png"));
    // A name already taken gets a number, as in go0. Its absence shows that the folder was emptied
    // before the new pictures were saved, not merely cleared of unknown files.
    EXPECT_FALSE(fs::exists(images / "KorvantaProduction Reverb_go0.png"));
}

TEST(ZeDocumentationGeneratorTest, UsedControlsListEachKindOnceInTheMapsOrderWithItsUsageItems)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Kinds");
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window minclientsizex=\"320\"><top>"
                                "<switcher id=\"mode\"><value type=\"int\" min=\"0\" max=\"2\"/></switcher>"
                                "<knob id=\"gain\"><value type=\"int\" min=\"0\" max=\"2\"/></knob>"
                                "<edit id=\"name\"/>"
                                "<tracker id=\"mix\"><value type=\"int\" min=\"0\" max=\"2\"/></tracker>"
                                "<knob id=\"width\"><value type=\"int\" min=\"0\" max=\"2\"/></knob>"
                                "</top></window>");
    window->LoadProperties(layout);
    window->SetHelp(ZeString("<name>Kinds</name> shows every kind."));
    scope.system.CreateNativeWindow(window.get());
    window->LayoutWindow();
    window->ShowWindow();
    scope.system.Frame(window.get());
    DocMode mode(0);
    ZeDocumentationGenerator::WriteIndexPage(window.get());
    const fs::path page =
        fs::path(scope.home.Path()) / ".local/share/KorvantaProduction/Common" / "Documentations/HTML/Kinds/index.htm";
    const std::string html = ReadFile(page);

    // The section follows the kind map's own order (bucket by bucket), not the order the kinds
    // were met in the window.
    const std::vector<std::string> met = {"Switcher", "Knob", "Edit", "Tracker"};
    // The expected order is taken from a map of the same kind, filled with the same keys in the
    // order they are met. Nothing about the hash has to be written into the test, but a change of
    // the generator's key type or insertion order has to be repeated here.
    ZeHashMap<ZeString, int32_t> kinds;
    for (const std::string& kind : met)
        kinds.Insert(ZeString::FromUTF8(kind.c_str()), 0);
    std::vector<std::string> expected;
    kinds.ForEach([&](const ZeString& kind, int32_t) { expected.push_back(kind.ToUTF8()); });
    // If the map happened to return the kinds in the order they were met, the checks below would
    // pass for either order. In that case other kinds have to be chosen.
    ASSERT_NE(expected, met) << "the kinds chosen must tell the two orders apart";
    // Each heading must lie behind the previous one, starting from the section's title, which
    // checks the order and also that no kind is listed before the section.
    size_t previous = html.find("<h2>Used controls</h2>");
    ASSERT_NE(previous, std::string::npos) << html;
    for (const std::string& kind : expected)
    {
        SCOPED_TRACE(kind);
        const std::string heading = "<h3>" + kind + "</h3>";
        const size_t at = html.find(heading);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(at, html.rfind(heading)); // the second knob adds no entry
        EXPECT_GT(at, previous);
        previous = at;
        // Each entry ends in the kind's usage items, one list item each.
        const size_t list = html.find("<ul>", at);
        ASSERT_NE(list, std::string::npos);
        // Eight is the length of the two tags together, so the list must open directly with an
        // item and cannot be empty.
        EXPECT_EQ(html.compare(list, 8, "<ul><li>"), 0) << html.substr(at, 400);
    }
}

TEST(ZeDocumentationGeneratorTest, TheModesFrameThePageAndIntroductionsHaveNoUsedControls)
{
    struct Case
    {
        const char* name;
        int32_t doc;
        bool usedControls;
    };
    // Every mode gets a new window and new counters, so the numbers below belong to one run of the
    // generator.
    for (const Case c : {Case{"plain", 0, true}, Case{"manual", 1, true}, Case{"introduction", 2, false}})
    {
        SCOPED_TRACE(c.name);
        DocWorld w;
        DocMode mode(c.doc);
        int32_t documented = 0;
        ZeEventReceiver receiver;
        ZeWindows::OnDocumentWindow().AddHandler(&receiver, [&](ZeControlEventArgs&) { ++documented; });
        int32_t buttonEvents = 0;
        // The button's event has to carry the documented window and a context, because a handler
        // that adds its own sections needs both.
        w.window->captionButtons[0]->DocumentationEvent.AddHandler(&receiver,
                                                                   [&](ZeCaptionButtonDocumentArgs& a)
                                                                   {
                                                                       ++buttonEvents;
                                                                       EXPECT_EQ(a.control, w.window.get());
                                                                       EXPECT_NE(a.context, nullptr);
                                                                   });
        ZeDocumentationGenerator::WriteIndexPage(w.window.get());
        const std::string html = ReadFile(w.Page());
        EXPECT_EQ(html.find("Used controls") != std::string::npos, c.usedControls);
        // Mode 0 raises neither event; the manual and the introduction raise each of them once.
        // The introduction differs from the manual in leaving out the used controls.
        EXPECT_EQ(documented, c.doc == 0 ? 0 : 1);
        EXPECT_EQ(buttonEvents, c.doc == 0 ? 0 : 1);
    }
}

TEST(ZeDocumentationGeneratorTest, TheRunConvertsThePageWithAnArgumentVectorAndOpensThePDF)
{
    DocWorld w;
    CurrentFolder folder;
    ErrorBoxes errors;
    FakePrograms programs;
    const fs::path log = fs::path(programs.bin.Path()) / "converter.txt";
    const fs::path opened = fs::path(programs.bin.Path()) / "opened.txt";
    // Each argument on a line of its own: a shell-split command line would show here.
    programs.Add("wkhtmltopdf", "for a in \"$@\"; do echo \"$a\"; done > '" + log.string() + "'\npwd >> '" +
                                    log.string() + "'\necho pdf > \"$5\"\n");
    programs.Add("xdg-open", "echo \"$@\" > '" + opened.string() + "'\n");
    // From here on PATH finds nothing but the two scripts. They get by with what the shell has
    // built in (for, echo, pwd), and the shell itself is named by its full path.
    programs.Install();
    for (const int32_t doc : {1, 2})
    {
        DocMode mode(doc);
        ZeDocumentationGenerator::Run(w.window.get());
        const fs::path pdf = w.common / "Documentations" / (doc == 2 ? "Reverb_intro.pdf" : "Reverb.pdf");
        // The message is evaluated only when the check fails, so the first element is not touched
        // while the list is empty.
        EXPECT_TRUE(errors.messages.empty()) << errors.messages[0];
        // The converter's log holds its five arguments, one to a line, and then its working
        // folder. The PDF's path is the fifth argument, the "$5" that the script writes to. The
        // page is passed as a bare file name, which works only because the run has changed to the
        // page's folder.
        EXPECT_EQ(ReadFile(log), "--zoom\n2\n--enable-local-file-access\nindex.htm\n" + pdf.string() + "\n" +
                                     w.Page().parent_path().string() + "\n");
        EXPECT_EQ(ReadFile(pdf), "pdf\n");
        // The opener may still be running when the run returns, so its record is waited for
        // instead of being read at once.
        ASSERT_TRUE(WaitForFile(opened)) << "the PDF was not handed to xdg-open";
        EXPECT_EQ(ReadFile(opened), pdf.string() + "\n");
        // Removed so that the second mode cannot pass on the record left by the first.
        fs::remove(opened);
    }
}

TEST(ZeDocumentationGeneratorTest, WithoutTheConverterTheRunSaysSoAfterThePageIsComplete)
{
    DocWorld w;
    CurrentFolder folder;
    ErrorBoxes errors;
    FakePrograms programs;
    // No script has been added, so PATH leads to an empty folder and the converter cannot be found
    // even where it is installed.
    programs.Install();
    DocMode mode(1);
    ZeDocumentationGenerator::Run(w.window.get());
    ASSERT_EQ(errors.messages.size(), 1u);
    // A search from the end that is limited to position 0 asks whether the message begins with
    // this text; whatever follows it is left open.
    EXPECT_EQ(errors.messages[0].rfind("Could not execute file \"wkhtmltopdf\".", 0), 0u) << errors.messages[0];
    const std::string html = ReadFile(w.Page());
    // The closing tag and its line end are eight characters. Finding them last shows that the
    // whole page was written before the converter was tried.
    EXPECT_EQ(html.substr(html.size() - 8), "</body>\n");
    EXPECT_FALSE(fs::exists(w.common / "Documentations/Reverb.pdf"));
}

TEST(ZeDocumentationGeneratorTest, WindowsAreWrittenOnceUnlessNamedHashAndMustBeOpen)
{
    DocWorld w;
    DocMode mode(0);
    ZeTestTempFolder images;
    ZeMemoryStream output;
    ZeDocumentationContext context;
    // The context is filled by hand here, with a memory stream as output, so that the number of
    // bytes shows whether a call wrote anything.
    context.output = &output;
    context.imagesFolder = ZeString::FromUTF8(images.Path().c_str());
    auto written = [&] { return int64_t(output.GetSize()); };
    ZeDocumentationGenerator::DocumentWindow(w.window.get(), context, ZeString("Main"), -1, 0);
    const int64_t once = written();
    EXPECT_GT(once, 0);
    // The same name in another case counts as already written, so the output does not grow.
    ZeDocumentationGenerator::DocumentWindow(w.window.get(), context, ZeString("main"), -1, 0);
    EXPECT_EQ(written(), once);
    ZeDocumentationGenerator::DocumentWindow(w.window.get(), context, ZeString("#"), -1, 0);
    const int64_t twice = written();
    EXPECT_GT(twice, once);
    ZeDocumentationGenerator::DocumentWindow(w.window.get(), context, ZeString("#"), -1, 0);
    EXPECT_GT(written(), twice) << "each \"#\" writes the window again";
    // Only "Main" is recorded. The name "#" leaves no entry, which is why it can be used again and
    // again.
    EXPECT_EQ(context.writtenSections.Count(), 1);
    EXPECT_EQ(ZeWindowSystem::s_documentedWindow, nullptr);

    // The window object lives on after closing, so the generator is given a valid pointer and has
    // to notice by itself that the window is no longer open.
    w.window->CloseWindow();
    try
    {
        ZeDocumentationGenerator::DocumentWindow(w.window.get(), context, ZeString("#"), -1, 0);
        FAIL() << "a closed window was documented";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Window has been unexpectedly closed."));
    }
    // The screenshot and the documented window are reset on the way out through the exception as
    // well; otherwise the context would keep pointing to a picture of a failed run.
    EXPECT_EQ(context.screenshot, nullptr);
    EXPECT_EQ(ZeWindowSystem::s_documentedWindow, nullptr);
}

TEST(ZeDocumentationGeneratorTest, TheControlStructureListsGeometryFlagsLayoutsAndChildren)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Tree");
    auto* layout = new ZeLineLayout(window.get(), 1);
    auto* a = new ZeControl(window.get(), ZeString("a"));
    auto* b = new ZeControl(window.get(), ZeString("b"));
    // This control is a child of b and is not added to the layout, so it appears in the tree but
    // not in the layout's list of ids.
    new ZeControl(b, ZeString("c"));
    layout->AddControl(a);
    layout->AddControl(b);
    scope.system.CreateNativeWindow(window.get());
    window->ShowWindow();
    // Only b is hidden. The flag of c stays set, so the two controls show the difference between a
    // control's own visibility and the one it gets from its parents.
    b->flags.visible = false;
    ZeXMLElement root(ZeString("ControlStructure"));
    ZeDocumentationGenerator::StoreControlStructure(window.get(), root);
    ZeMemoryStream text;
    root.SaveXML(text, false, true);
    const std::string xml(reinterpret_cast<const char*>(text.GetData()), size_t(text.GetSize()));
    EXPECT_NE(xml.find("ID=\"Tree\" SUBCONTROLS=\"3\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<layout>a, b, </layout>"), std::string::npos) << xml;
    // The hidden child reports both visibility flags, its visible child only the effective one.
    EXPECT_NE(xml.find("ID=\"a\" SUBCONTROLS=\"0\" ResizableX"), std::string::npos) << xml;
    EXPECT_NE(xml.find("ID=\"b\" SUBCONTROLS=\"1\" Visible=\"0\" VisibleControl=\"0\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("ID=\"c\" SUBCONTROLS=\"0\" Visible=\"0\" ResizableX"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Size=\"16,16\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("TotalPos=\""), std::string::npos);

    // Storing fills an XML element that the caller owns; saving writes a file named after the
    // window's id into the user's temporary folder.
    ZeDocumentationGenerator::SaveControlStructure(window.get());
    const fs::path file =
        fs::path(ZeFile::GetSpecialPath(ZeSpecialPath::UserTemp).ToUTF8()) / "ControlStructure_Tree.xml";
    EXPECT_NE(ReadFile(file).find("<ControlStructure ID=\"Tree\""), std::string::npos) << ReadFile(file);
}

TEST(ZeDocumentationGeneratorTest, ScreenshotsAreNumberedAndTheHundredAndFirstOverwritesTheLast)
{
    DocWorld w;
    ErrorBoxes errors;
    ZeDocumentationGenerator::SaveWindowScreenshot(w.window.get());
    const fs::path folder = fs::path(w.scope.home.Path()) / ".local/share/KorvantaProduction/SCREENSHOTS";
    ZeBitmap shot;
    shot.LoadPNGFile(ZeString::FromUTF8((folder / "00.png").c_str()));
    EXPECT_EQ(shot.GetWidth(), w.window->size.width);
    EXPECT_EQ(shot.GetPixel(0, 0).a, 255);
    // Takes the numbers 01 to 99 with files of one byte, 7 becoming "07.png"; 00 is the real
    // picture saved above. No number is left free after this.
    for (int i = 1; i <= 99; ++i)
        std::ofstream(folder / ((i < 10 ? "0" : "") + std::to_string(i) + ".png")) << "x";
    ZeDocumentationGenerator::SaveWindowScreenshot(w.window.get());
    // More than one byte means that the "x" has been replaced by a picture. The numbering stops at
    // two digits, so no file 100 may appear.
    EXPECT_GT(fs::file_size(folder / "99.png"), 1u);
    EXPECT_FALSE(fs::exists(folder / "100.png"));
    EXPECT_TRUE(errors.messages.empty());
}

TEST(ZeDocumentationGeneratorTest, CaptionClicksWithModifiersSaveAndTheHelpWindowShowsThePage)
{
    DocWorld w;
    DocMode mode(0);
    ErrorBoxes errors;
    // Installs the generator's handlers, without which the caption click and the help page below
    // would have nothing to call.
    ZeDocumentationGenerator::Register();
    ZeCaptionPanel* panel = ZeCaptionPanel::Find(*w.window);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->helpButton, nullptr);
    ZeControl* help = panel->helpButton;
    // Clicks the middle of the help button with the given modifiers held. The message loop
    // delivers the click and the global queue then runs whatever was put off. The modifiers are
    // cleared at the end so that they do not reach the next click.
    auto click = [&](uint8_t modifiers)
    {
        w.scope.system.modifiers = modifiers;
        const ZePoint at{help->windowPosition.x + help->size.width / 2, help->windowPosition.y + help->size.height / 2};
        w.scope.system.PostClick(w.window.get(), at);
        w.scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
        w.scope.system.modifiers = 0;
    };
    click(0x10 | 0x40);
    EXPECT_TRUE(fs::exists(fs::path(w.scope.home.Path()) / ".local/share/KorvantaProduction/SCREENSHOTS/00.png"));
    // One more modifier selects the control structure in place of the screenshot.
    click(0x10 | 0x20 | 0x40);
    const fs::path structure = fs::path(ZeFile::GetSpecialPath(ZeSpecialPath::UserTemp).ToUTF8()) /
                               "ControlStructure_KorvantaProduction Reverb.xml";
    EXPECT_TRUE(fs::exists(structure));
    EXPECT_TRUE(errors.messages.empty());

    // "Display in web browser" writes the documentation page of the control and opens it.
    ZeHelpHooks& hooks = GetHelpHooks();
    std::string openedPage;
    // Returning true answers the help dialog as a user would who asks for the page in the browser,
    // so no dialog has to be shown.
    hooks.showHelpDialog = [](ZeControl*, const ZeContentPtr&, const ZeString&, bool) { return true; };
    hooks.openPage = [&](const ZeString& path) { openedPage = path.ToUTF8(); };
    ShowControlHelp(true, w.window.get());
    hooks.showHelpDialog = nullptr;
    // This hook refers to a local variable and must be gone before the test ends.
    hooks.openPage = nullptr;
    EXPECT_EQ(fs::path(openedPage), w.Page());
    EXPECT_NE(ReadFile(w.Page()).find("<h2>Used controls</h2>"), std::string::npos);
}

// The plug-in editor's program installs the developer tools alone: with them the caption panel's
// developer clicks work in its windows as well.
TEST(ZeDocumentationGeneratorTest, TheEditorsDeveloperToolsInstallTheCaptionClicks)
{
    DocWorld w;
    DocMode mode(0);
    ErrorBoxes errors;
    const auto previousClick = ZeCaptionPanel::s_developerClick;
    // An earlier test in the same process may have installed the handler already. Emptying it
    // first makes sure that a working click is due to the kit alone.
    ZeCaptionPanel::s_developerClick = nullptr;
    // The program's kit with the developer tools, made and installed as the program does.
    const ZeToolsTestKit tools;
    const ZeEditorKitScope kitScope(tools);
    ZeControl* help = ZeCaptionPanel::Find(*w.window)->helpButton;
    ASSERT_NE(help, nullptr);
    w.scope.system.modifiers = 0x10 | 0x40; // Ctrl and Shift: the window's screenshot
    w.scope.system.PostClick(w.window.get(), ZePoint{help->windowPosition.x + help->size.width / 2,
                                                     help->windowPosition.y + help->size.height / 2});
    w.scope.system.ProcessMessages();
    ZeGlobalEventQueue().Run();
    w.scope.system.modifiers = 0;
    // The previous handler is put back before the results are checked, so a failed check does not
    // pass the kit's handler on to later tests.
    ZeCaptionPanel::s_developerClick = previousClick;
    EXPECT_TRUE(fs::exists(fs::path(w.scope.home.Path()) / ".local/share/KorvantaProduction/SCREENSHOTS/00.png"));
    EXPECT_TRUE(errors.messages.empty());
}

TEST(ZeDocumentationGeneratorTest, TheEnvelopeGraphDocumentsItsMenuInASubWindow)
{
    StyledScope scope;
    DocMode mode(1);
    ZeDocumentationGenerator::Register();
    // The envelope outlives the window, whose graph refers to it to the end.
    ZeEnvelope envelope;
    envelope.AddPoint(ZeEnvelopePoint(0, 0, 0));
    envelope.AddPoint(ZeEnvelopePoint(1, 1, 0));
    envelope.Changed();
    auto window = scope.MakeWindow("Shaper");
    new ZeLineLayout(window.get(), 1);
    auto* graph = new ZeEnvelopeGraph(window.get(), ZeString("Graph"), &envelope, ZeString("Shape"), 120, 0);
    ZeLayout::GetLastLayout(window.get())->AddControl(graph);
    scope.system.CreateNativeWindow(window.get());
    window->ShowWindow();
    std::string html;
    // The exception is caught here so that a failure shows the framework's own message.
    try
    {
        html = ReadFile(ZeDocumentationGenerator::WriteIndexPage(window.get()).ToUTF8());
    }
    catch (const ZeException& e)
    {
        FAIL() << e.GetMessage().ToUTF8();
    }
    const size_t block = html.find("<div class=\"subwindow\">");
    ASSERT_NE(block, std::string::npos) << html;
    // The search starts at the sub-window block, so the same words earlier on the page would not
    // satisfy it.
    EXPECT_NE(html.find("Expression evaluator", block), std::string::npos) << html;
    EXPECT_NE(html.find("<h3>Envelope graph</h3>"), std::string::npos) << html;
    if (const char* keep = std::getenv("ZE_KEEP_DOCUMENTATION"))
        fs::copy(fs::path(ZeDocumentationGenerator::GetOutputFolder().ToUTF8()) / "Shaper", fs::path(keep) / "Shaper",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The preset bar's "Presets" button opens the preset browser: the run builds one for the page,
// writes it in a sub-window block after the button's section and deletes it again. Outside the
// manual modes nothing is built.
TEST(ZeDocumentationGeneratorTest, ThePresetsCaptionButtonDocumentsThePresetBrowserInASubWindow)
{
    // The same window is documented outside and inside the manual modes, so the sub-window can be
    // traced to the mode and not to the way the window was built.
    for (const int32_t doc : {0, 1})
    {
        SCOPED_TRACE(doc);
        presettest::Scope s;
        // The real preset window, not the stand-in of the preset tests.
        ZeRegisterPresetWindows();
        ZeDocumentationGenerator::Register();
        s.Attach(presettest::Preset("A", "a"));
        ZePresetBar::CreatePresetButtons(*s.manager, s.window.get(), 1, false, true, true);
        s.window->SetHelp(ZeString("<name>Editor</name> edits."));
        s.styled.system.CreateNativeWindow(s.window.get());
        s.window->LayoutWindow();
        s.window->ShowWindow();
        DocMode mode(doc);
        // Counted before the run, because the preset browser becomes a child of the same root
        // while it is documented. An equal count afterwards shows that it was taken away again.
        const int32_t windowsBefore = s.styled.root.children.Count();
        std::string html;
        try
        {
            html = ReadFile(ZeDocumentationGenerator::WriteIndexPage(s.window.get()).ToUTF8());
        }
        catch (const ZeException& e)
        {
            FAIL() << e.GetMessage().ToUTF8();
        }
        const size_t button = html.find("Presets</h6>");
        ASSERT_NE(button, std::string::npos) << html;
        // Searched from the button's heading onwards, which also ties the block to a place after
        // that section. The result has to be present in mode 1 and missing in mode 0.
        const size_t block = html.find("<div class=\"subwindow\">", button);
        EXPECT_EQ(block != std::string::npos, doc != 0) << html;
        if (block != std::string::npos)
        {
            EXPECT_NE(html.find("Preset management window", block), std::string::npos) << html;
            EXPECT_NE(html.find("src=\"images/Presets_Test", block), std::string::npos) << html;
        }
        EXPECT_EQ(s.styled.root.children.Count(), windowsBefore) << "the documented preset window stayed";
        // Opening and deleting the browser must leave the documented window itself on the screen.
        EXPECT_TRUE(s.window->IsVisibleWithParents(true));
    }
    // The popup documenter is shared by the whole process and is cleared here so that it does not
    // outlast this test.
    ZeSetPopupDocumenter(nullptr);
}

TEST(ZeDocumentationGeneratorTest, TheFrameworkTextsHoldTheExpressionReference)
{
    // The test sets the globals up and tears them down itself, so they must not be in use already
    // when it starts.
    ASSERT_FALSE(ZeFrameworkGlobals::IsLive());
    ZeFrameworkGlobals globals;
    globals.SetUp();
    const std::string text = globals.GetText(ZeString("F_Expressions")).ToUTF8();
    // The text has been copied into a string, so the globals can go before the checks and are gone
    // even if one of them fails.
    globals.TearDown();
    EXPECT_EQ(text.rfind("<name>Expressions</name>", 0), 0u) << text;
    EXPECT_NE(text.find("<value>limit(x, low, high)</value>"), std::string::npos) << text;
}

TEST(ZeDocumentationGeneratorTest, AppendTextsWritesEachKeysTextAsOneLine)
{
    ASSERT_FALSE(ZeFrameworkGlobals::IsLive());
    // The shared instance is used here, unlike in the test before, because AppendTexts is handed
    // only the keys and a stream and has to find the texts by itself.
    ZeFrameworkGlobals& globals = ZeFrameworkGlobals::Get();
    globals.SetUp();
    const std::string expressions = globals.GetText(ZeString("F_Expressions")).ToUTF8();
    ZeArray<ZeString> keys;
    keys.Add(ZeString("F_Expressions"));
    // An unknown key stands between two known ones, so its effect can be measured as the gap
    // between two copies of the same text.
    keys.Add(ZeString("NoSuchKey"));
    keys.Add(ZeString("F_Expressions"));
    ZeMemoryStream stream;
    ZeDocumentationGenerator::AppendTexts(keys, stream);
    globals.TearDown();
    const std::string written(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
    // An empty text would be found at position 0 of any output, and the checks after this one
    // would prove nothing.
    ASSERT_FALSE(expressions.empty());
    const size_t first = written.find(expressions);
    ASSERT_EQ(first, 0u) << "the keys in order, from the first";
    const size_t second = written.find(expressions, first + expressions.size());
    ASSERT_NE(second, std::string::npos);
    // Between the two: the line ends and the empty line of the unknown key.
    const std::string between = written.substr(first + expressions.size(), second - first - expressions.size());
    // Two line ends are expected: one closes the first text and one is the whole line of the
    // unknown key. Either form of line end is accepted.
    EXPECT_TRUE(between == "\r\n\r\n" || between == "\n\n") << "[" << between << "]";
}

TEST(ZeDocumentationGeneratorTest, ATabSetDocumentsEveryPageInline)
{
    StyledScope scope;
    DocMode mode(1);
    ZeDocumentationGenerator::Register();
    auto window = scope.MakeWindow("Pages");
    auto* layout = new ZeLineLayout(window.get(), 1);
    auto* tabs = new ZeTabSet(window.get(), ZeString("Tabs"), true);
    layout->AddControl(tabs);
    const char* const names[] = {"First", "Second", "Third"};
    for (const char* name : names)
    {
        auto* page = new ZeControl(window.get(), ZeString::FromUTF8(name));
        page->controlType = 3;
        page->SetFixedSize(ZeSize{120, 60});
        page->SetHelp(ZeString::FromUTF8((std::string("<name>") + name + " page</name> holds settings.").c_str()));
        layout->AddControl(page);
        tabs->AddTab(ZeContentPtr(ZeString::FromUTF8(name), 24), page, 0);
    }
    scope.system.CreateNativeWindow(window.get());
    window->ShowWindow();
    const std::string html = ReadFile(ZeDocumentationGenerator::WriteIndexPage(window.get()).ToUTF8());
    // The pattern leaves out the heading's level, so the test holds at whatever depth the pages
    // are written.
    const size_t first = html.find(">First page</h");
    const size_t second = html.find(">Second page</h");
    const size_t third = html.find(">Third page</h");
    EXPECT_NE(first, std::string::npos) << html;
    EXPECT_NE(second, std::string::npos) << html;
    EXPECT_NE(third, std::string::npos) << html;
    EXPECT_LT(first, second) << "in tab order";
    EXPECT_LT(second, third) << "in tab order";
    EXPECT_EQ(html.find("subwindow"), std::string::npos) << "pages are written inline";
    // Selections count from 0, so 2 is the third page. The run brings each page to the front to
    // document it and does not return to the first.
    EXPECT_EQ(tabs->GetSelection(), 2) << "the run leaves the last page shown";
}

TEST(ZeDocumentationGeneratorTest, IdsThatWouldLeaveTheirFolderAreRefused)
{
    StyledScope scope;
    ErrorBoxes errors;
    CurrentFolder folder;
    // Used as a folder name, this id would climb one level up and out of the documentation folder.
    auto window = scope.MakeWindow("../Escape");
    scope.system.CreateNativeWindow(window.get());
    window->ShowWindow();
    // The three entry points differ in how they refuse: writing the page throws to its caller,
    // while the full run and the saving of the structure report the problem in an error box. Two
    // messages are therefore expected, not three.
    EXPECT_THROW(ZeDocumentationGenerator::WriteIndexPage(window.get()), ZeException);
    ZeDocumentationGenerator::Run(window.get());
    ZeDocumentationGenerator::SaveControlStructure(window.get());
    ASSERT_EQ(errors.messages.size(), 2u);
    EXPECT_EQ(errors.messages[0], "\"../Escape\" cannot name a documentation folder.");
    EXPECT_EQ(errors.messages[1], "\"../Escape\" cannot name a control-structure file.");
    const fs::path data = fs::path(scope.home.Path()) / ".local/share/KorvantaProduction";
    EXPECT_FALSE(fs::exists(data / "Common/Documentations/Escape"));
    EXPECT_FALSE(fs::exists(data / "Common/Documentations/HTML/../Escape"));
}

TEST(ZeDocumentationGeneratorTest, ACollapsedControlReportsItsCollapsedSize)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Folded");
    // The two sizes differ in both directions, so the text "140,20" can come only from the
    // collapsed size.
    window->size = ZeSize{100, 80};
    window->collapsedSize = ZeSize{140, 20};
    window->SetCollapsed(ZeBoolBinding::Value(true));
    ZeXMLElement root(ZeString("ControlStructure"));
    ZeDocumentationGenerator::StoreControlStructure(window.get(), root);
    ZeMemoryStream text;
    root.SaveXML(text, false, true);
    const std::string xml(reinterpret_cast<const char*>(text.GetData()), size_t(text.GetSize()));
    EXPECT_NE(xml.find("Collapsed=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Size=\"140,20\""), std::string::npos) << xml;
}

TEST(ZeDocumentationGeneratorTest, ACaptionItemWithoutAShownButtonIsPaintedAlone)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Solo");
    // The item is not added to the window, so there is no shown button whose rectangle could be
    // cut out of the window's screenshot.
    ZeCaptionButton item(ZeString("Item"), ZeContentPtr(ZeString("Item"), 24), false, ZeBoolBinding::Value(false));
    ZeTestTempFolder images;
    ZeBitmap screenshot(10, 10);
    ZeDocumentationContext context;
    context.imagesFolder = ZeString::FromUTF8(images.Path().c_str());
    EXPECT_TRUE(ZeDocumentationGenerator::SaveCaptionButtonImage(window.get(), &item, context, ZeString()).IsEmpty())
        << "without a screenshot nothing is saved";
    // From here on the context has a screenshot. Its 10 by 10 pixels hold nothing of the item,
    // whose picture is painted separately.
    context.screenshot = &screenshot;
    EXPECT_EQ(ZeDocumentationGenerator::SaveCaptionButtonImage(window.get(), &item, context, ZeString()).ToUTF8(),
              " src=\"images/Solo_Item.png\" ");
    ZeBitmap picture;
    picture.LoadPNGFile(ZeString::FromUTF8((fs::path(images.Path()) / "Solo_Item.png").c_str()));
    EXPECT_GT(picture.GetWidth(), 8);
    EXPECT_GT(picture.GetHeight(), 4);
    // A second picture of the same name takes the next free number.
    EXPECT_EQ(ZeDocumentationGenerator::SaveCaptionButtonImage(window.get(), &item, context, ZeString()).ToUTF8(),
              " src=\"images/Solo_Item0.png\" ");
}
