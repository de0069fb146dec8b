// Tests of the information viewer and the help dialog: F1 on a control opens the help window,
// Escape, "Close" and "Display in web browser" end it, the fitted text box, and a picture of it.
#include "controls/ZeInformationViewer.h"

#include "ZeControlsTestSupport.h"
#include "controls/ZeButton.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScrollBar.h"
#include "controls/panels/ZeScroller.h"
#include "core/settings/ZeGlobalSettings.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeSTMLDocument.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeVellumar.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

// The centre in window coordinates, with halves rounded down: at x 10 and width 25 it gives 22. It
// holds only after the window has been laid out, because it reads windowPosition.
ZePoint CenterOf(const ZeControl& control)
{
    return {control.windowPosition.x + control.size.width / 2, control.windowPosition.y + control.size.height / 2};
}

// A main window with one button that has help, F1 routed to the help page, and hooks that record
// the browser page instead of writing and opening it.
struct HelpFixture : ::testing::Test
{
    // Declared first and so destroyed last: the window below still has its root, style and window
    // system while it is torn down.
    StyledScope scope;
    std::unique_ptr<ZeControl> window;
    ZeButton* button = nullptr;
    // The two lists are filled by the hooks set in SetUp: the controls a page was asked for, and
    // the paths handed to the browser.
    std::vector<ZeControl*> written;
    std::vector<std::string> opened;
    void (*savedShowHelp)(bool, ZeControl*) = nullptr;

    void SetUp() override
    {
        // The help function is a static pointer shared by all tests of the program, so the earlier
        // value is kept for TearDown.
        savedShowHelp = ZeWindows::s_showControlHelp;
        ZeWindows::s_showControlHelp = &ShowControlHelp;
        window = scope.MakeWindow("Main");
        ZeXMLElement layout;
        controlstest::Parse(layout, "<window minclientsizex=\"200\"><top><button id=\"level\" text=\"Level\"/></top>"
                                    "</window>");
        window->LoadProperties(layout);
        button = dynamic_cast<ZeButton*>(window->FindControl(ZeString("level")));
        // The help carries markup, so the help window gets a parsed document to show and not only
        // plain text.
        button->SetHelp(ZeString("Sets the <value>level</value> of the output."));
        scope.system.CreateNativeWindow(window.get());
        window->LayoutWindow();
        window->ShowWindow();
        ZeHelpHooks& hooks = GetHelpHooks();
        // No file is written. The fixed path returned here is what openPage should receive, which
        // lets a test check that the two steps are connected. Both hooks capture the fixture and
        // must not outlive it.
        hooks.writePage = [this](ZeControl* control)
        {
            written.push_back(control);
            return ZeString("/tmp/help-page.html");
        };
        hooks.openPage = [this](const ZeString& path) { opened.push_back(path.ToUTF8()); };
    }
    void TearDown() override
    {
        // A fresh set of hooks also drops dialogShown, whose lambda refers to locals of a test
        // body that has already ended.
        GetHelpHooks() = ZeHelpHooks();
        ZeWindows::s_showControlHelp = savedShowHelp;
    }

    // F1 with the pointer over the button, then every pending message.
    void PressF1()
    {
        // The move comes first because F1 asks for help on the control under the pointer.
        scope.system.PostMouse(window.get(), WM_MOUSEMOVE, CenterOf(*button));
        scope.system.PostKey(window.get(), VK_F1);
        // The help window opens, runs and closes within this call. Each dialogShown hook therefore
        // posts the message that ends its window, and tests read their results only after PressF1
        // has returned.
        scope.system.ProcessMessages();
    }
};

TEST_F(HelpFixture, F1OpensTheHelpWindowAndEscapeClosesIt)
{
    // After PressF1 this pointer is only compared with null, as the window no longer exists by
    // then. Whatever else is checked later is copied out inside the hook.
    ZeControl* shown = nullptr;
    std::string caption;
    std::string pageText;
    bool hasGenerate = false;
    GetHelpHooks().dialogShown = [&](ZeControl* dialog)
    {
        shown = dialog;
        caption = dialog->GetCaption().ToUTF8();
        hasGenerate = dialog->FindControl(ZeString("Generate")) != nullptr;
        // The page text stays empty if the control, its content or the parsed document is missing,
        // and then the search for "level" below fails instead of crashing.
        if (auto* text = dynamic_cast<ZeStatic*>(dialog->FindControl(ZeString("static"))))
            if (const ZeContent* c = text->GetContentHandle()->Get(); c && c->GetSTML())
                pageText = c->GetSTML()->DumpTree();
        EXPECT_EQ(dialog->ownerWindow, window.get());
        // Escape is only queued here, so the window stays valid until the hook has returned.
        scope.system.PostKey(dialog, VK_ESCAPE);
    };
    PressF1();
    ASSERT_NE(shown, nullptr) << "F1 on a control with help opens the help window";
    EXPECT_EQ(caption, "Help");
    EXPECT_TRUE(hasGenerate);
    EXPECT_NE(pageText.find("level"), std::string::npos);
    EXPECT_TRUE(written.empty()) << "Escape does not ask for the browser page";
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(window->ownedWindows.IsEmpty()) << "the help window is gone after it closed";
}

TEST_F(HelpFixture, TheButtonsEndTheWindowWithTheirResults)
{
    struct Case
    {
        const char* name;
        const char* buttonId;
        size_t pagesOpened;
    };
    const Case cases[] = {{"Display in web browser", "Generate", 1}, {"Close", "Close", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture lives through both cases, so the records of the first must not count in the
        // second.
        written.clear();
        opened.clear();
        int shownCount = 0;
        GetHelpHooks().dialogShown = [&](ZeControl* dialog)
        {
            ++shownCount;
            // The window is placed and laid out once it is shown; its first layout is the button row.
            dialog->ShowWindow();
            ZeControl* target = dialog->FindControl(ZeString::FromUTF8(c.buttonId));
            // A failed ASSERT leaves only this lambda, not the test; the checks after PressF1
            // still run.
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(dialog->layouts[0]->controls.Count(), 2);
            EXPECT_EQ(dialog->layouts[0]->controls[0]->id.ToUTF8(), "Generate");
            // The click needs the positions that ShowWindow has just set up; before that, CenterOf
            // would not point at the button.
            scope.system.PostClick(dialog, CenterOf(*target));
        };
        PressF1();
        EXPECT_EQ(shownCount, 1);
        EXPECT_EQ(opened.size(), c.pagesOpened);
        if (c.pagesOpened == 1)
        {
            EXPECT_EQ(opened[0], "/tmp/help-page.html");
            ASSERT_EQ(written.size(), 1u);
            // The page has to be written for the button that was asked about, not for the dialog
            // or the button clicked in it.
            EXPECT_EQ(written[0], button);
        }
    }
}

TEST_F(HelpFixture, TheButtonsFollowTheRowInTheChildOrderAndNeitherTakesTheFirstFocus)
{
    std::vector<std::string> buttons;
    std::string focused = "none";
    GetHelpHooks().dialogShown = [&](ZeControl* dialog)
    {
        dialog->ShowWindow();
        for (ZeControl* child : dialog->children)
            if (dynamic_cast<ZeButton*>(child) != nullptr)
                buttons.push_back(child->id.ToUTF8());
        // The cast gives null for a missing focus as well as for a focused control of another
        // kind, so "none" means that no button has the focus.
        if (dynamic_cast<ZeButton*>(dialog->focusedControl) != nullptr)
            focused = dialog->focusedControl->id.ToUTF8();
        scope.system.PostKey(dialog, VK_ESCAPE);
    };
    PressF1();
    EXPECT_EQ(buttons, (std::vector<std::string>{"Generate", "Close"}));
    EXPECT_EQ(focused, "none") << "Space must not open the browser page";
    EXPECT_TRUE(opened.empty());
}

TEST_F(HelpFixture, ShowHelpDialogAnswersTrueOnlyForTheBrowserAndTitlesAnEmptyTitle)
{
    std::string caption;
    int32_t frameButtons = -1;
    GetHelpHooks().dialogShown = [&](ZeControl* dialog)
    {
        caption = dialog->GetCaption().ToUTF8();
        frameButtons = dialog->captionButtonSet;
        dialog->ShowWindow();
        scope.system.PostClick(dialog, CenterOf(*dialog->FindControl(ZeString("Close"))));
    };
    ZeContentPtr text(ZeString("A short notice."), 0x18);
    // Called directly instead of through F1. The hook runs during the call and its click on
    // "Close" ends it, so caption and frameButtons are filled by the time it returns.
    EXPECT_FALSE(ShowHelpDialog(window.get(), text, ZeString(), true));
    EXPECT_EQ(caption, "Information");
    EXPECT_EQ(frameButtons, 23);
}

// A wait cursor forced by a running operation gives way to the controls' own cursors while the
// help window is open, and is back once it is closed.
TEST_F(HelpFixture, TheHelpWindowLiftsTheWaitCursorUntilItIsClosed)
{
    ZeWindows windows(ZeString::FromUTF8(scope.home.Path() + "/GPU.xml"));
    // Starts at 0, which is neither the forced cursor 1 nor the lifted -1, so a hook that never
    // ran fails the check.
    int32_t forcedInWindow = 0;
    GetHelpHooks().dialogShown = [&](ZeControl* dialog)
    {
        forcedInWindow = windows.GetForcedCursor();
        // Closes the window by its handle, without any of its buttons, so the cursor has to come
        // back on this way out too.
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(dialog), WM_CLOSE);
    };
    {
        // The guard forces the cursor for this block only. The last check stands inside it, so it
        // shows that closing the help window restored the cursor while the wait was still running.
        ZeWaitCursorGuard wait;
        ASSERT_EQ(windows.GetForcedCursor(), 1);
        EXPECT_FALSE(ShowHelpDialog(window.get(), ZeContentPtr(ZeString("Help"), 0x18), ZeString(), false));
        EXPECT_EQ(forcedInWindow, -1);
        EXPECT_EQ(windows.GetForcedCursor(), 1);
    }
}

TEST_F(HelpFixture, TheHelpWindowIsPaintedWithTheBuiltInStyle)
{
    std::string sentence = "Sets the <value>level</value> of the output. <reference>Higher</reference> levels are "
                           "louder; the <name>Level</name> knob follows the <control>Volume</control> control of "
                           "the host. ";
    std::string longText;
    // Sixty repetitions make the text taller than the box may grow, which is what turns the scroll
    // bar on.
    for (int i = 0; i < 60; ++i)
        longText += sentence;
    struct Case
    {
        const char* name;
        std::string help;
        bool barEnabled;
        // Null for a page that is only painted and measured, without a comparison with a stored
        // picture.
        const char* stored;
    };
    // The short page is also compared with the picture stored when it was checked by eye.
    const Case cases[] = {{"controls-help-window.png", sentence, false, "help-window.png"},
                          {"controls-help-window-long.png", longText, true, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path;
        int32_t nonBlack = 0;
        int32_t pixels = 0;
        bool barEnabled = false;
        GetHelpHooks().dialogShown = [&](ZeControl* dialog)
        {
            dialog->ShowWindow();
            // Frame paints the shown window into its back buffer. The picture has to be taken now,
            // before the Escape posted at the end of the hook closes the window.
            scope.system.Frame(dialog);
            ZeBitmap* shot = scope.system.GetBackBuffer(dialog);
            ASSERT_NE(shot, nullptr);
            path = controlstest::OutputPath(c.name);
            shot->SavePNGFile(ZeString::FromUTF8(path));
            pixels = shot->GetWidth() * shot->GetHeight();
            // Adds one for each pixel with any colour part above zero; alpha does not count.
            for (int32_t y = 0; y < shot->GetHeight(); ++y)
                for (int32_t x = 0; x < shot->GetWidth(); ++x)
                    nonBlack +=
                        shot->GetPixel(x, y).r != 0 || shot->GetPixel(x, y).g != 0 || shot->GetPixel(x, y).b != 0;
            barEnabled = dialog->FindControl(ZeString("vscrollbar"))->flags.enabled;
            scope.system.PostKey(dialog, VK_ESCAPE);
        };
        button->SetHelp(ZeString::FromUTF8(c.help));
        PressF1();
        // An empty path means that the hook did not run or found no back buffer, so there is no
        // picture to judge.
        ASSERT_FALSE(path.empty());
        // More than three quarters of the window must be painted in something other than black: of
        // 120000 pixels, at least 90001.
        EXPECT_GT(nonBlack, pixels * 3 / 4);
        EXPECT_EQ(barEnabled, c.barEnabled) << "a text taller than half the screen scrolls";
        if (c.stored)
        {
            // The picture is read back from the saved file, because the back buffer belonged to a
            // window that is closed by now.
            ZeBitmap shot;
            shot.LoadPNGFile(ZeString::FromUTF8(path));
            ZeBitmap expected;
            expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/controls/" + c.stored));
            // The sizes have to match before the loop, which reads both pictures at the same
            // coordinates.
            ASSERT_EQ(shot.GetWidth(), expected.GetWidth());
            ASSERT_EQ(shot.GetHeight(), expected.GetHeight());
            int32_t differing = 0;
            for (int32_t y = 0; y < shot.GetHeight(); ++y)
                for (int32_t x = 0; x < shot.GetWidth(); ++x)
                    differing += shot.GetPixel(x, y) != expected.GetPixel(x, y);
            // There is no tolerance: one pixel of another colour fails the case.
            EXPECT_EQ(differing, 0) << "compare " << path << " with the stored picture";
        }
    }
}

TEST_F(HelpFixture, TheTextBoxTakesTheWorkAreasProportionsUpToHalfOfIt)
{
    const auto viewerOf = [&](const std::string& text)
    {
        // The viewer is never shown. Its caption, buttons and box are checked straight after
        // construction, so the fitting must be finished by then.
        ZeInformationViewer viewer(&scope.root, window.get(), ZeString("v"),
                                   ZeContentPtr(ZeString::FromUTF8(text), 0x18), ZeString("T"), true, nullptr, nullptr);
        EXPECT_EQ(viewer.GetCaption().ToUTF8(), "T");
        EXPECT_NE(viewer.FindControl(ZeString("Ok")), nullptr);
        EXPECT_NE(viewer.FindControl(ZeString("Cancel")), nullptr);
        // The view adds its margins of 10 and its bar around the text's box.
        const ZeSize box = viewer.FindControl(ZeString("static"))->minimalClientSize;
        const ZeSize view = viewer.viewer->minimalClientSize;
        // Only the width makes room for a bar, as the text scrolls vertically. A box of 960 x 540
        // gives a view 560 high and 980 wide plus the bar.
        EXPECT_EQ(view.width, box.width + 20 + viewer.viewer->verticalBar->minimalClientSize.width);
        EXPECT_EQ(view.height, box.height + 20);
        return box;
    };
    // Work area 1920 x 1080: half of it is 960 x 540.
    std::string sentence = "A one-line message that the viewer wraps into a box of the screen's proportions. ";
    const ZeSize small = viewerOf(sentence + sentence);
    EXPECT_LT(small.width, 960);
    EXPECT_GT(small.width, small.height) << "a short text wraps into a few lines, wider than high";
    std::string longText;
    // Enough text to exceed the limit in both directions, so the box must stop at exactly half the
    // work area.
    for (int i = 0; i < 200; ++i)
        longText += sentence;
    const ZeSize large = viewerOf(longText);
    EXPECT_EQ(large.width, 960);
    EXPECT_EQ(large.height, 540);
}

TEST_F(HelpFixture, TheFittedBoxIsKeptInStyleUnitsSoTheStylesResizeFactorScalesItBack)
{
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += "A text taller than half the screen at half its width, so its box is half the screen. ";
    struct Case
    {
        double resize;
        ZeSize box; // half of the 1920 x 1080 work area, in style units
    };
    // Half the screen divided by the factor: 960 x 540 at 1.5 gives 640 x 360, and at 2 gives 480
    // x 270.
    const Case cases[] = {{1.0, {960, 540}}, {2.0, {480, 270}}, {1.5, {640, 360}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.resize);
        // The factor is changed in the style's definition, and the elements are prepared again so
        // that it takes effect before the viewer measures its text. The style belongs to this
        // fixture, so later tests are not affected.
        scope.style->GetDefinition().GetIndex().SetAttribute(ZeHashedString(ZeString("Resize")), ZeVariant(c.resize));
        scope.style->PrepareElements(nullptr);
        ZeInformationViewer viewer(&scope.root, window.get(), ZeString("v"),
                                   ZeContentPtr(ZeString::FromUTF8(longText), 0x18), ZeString(), false, nullptr,
                                   nullptr);
        ZeControl* text = viewer.FindControl(ZeString("static"));
        ASSERT_NE(text, nullptr);
        // The size is stored unscaled and multiplied again on use: 640 at 1.5 comes back as 960.
        // Storing pixels would apply the factor twice and give 1440.
        EXPECT_EQ(text->minimalClientSize, c.box);
        // Scaled back by the style, the box is half the screen in pixels again.
        EXPECT_EQ(text->ScaleWidth(text->minimalClientSize.width), 960);
        EXPECT_EQ(text->ScaleHeight(text->minimalClientSize.height), 540);
    }
}

TEST_F(HelpFixture, TheWheelScrollsTheTextWithoutAModifierWhateverTheGlobalSetting)
{
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += "A long text that needs the vertical bar of the viewer to be read to its end. ";
    ZeGlobalSettings& settings = ZeGetGlobalSettings();
    // The setting belongs to the whole program, so its value is kept and put back after both
    // cases.
    const bool saved = settings.enableScrollingWithoutCtrl;
    for (bool setting : {false, true})
    {
        SCOPED_TRACE(setting);
        settings.enableScrollingWithoutCtrl = setting;
        ZeInformationViewer viewer(&scope.root, window.get(), ZeString("v"),
                                   ZeContentPtr(ZeString::FromUTF8(longText), 0x18), ZeString(), false, nullptr,
                                   nullptr);
        // The bar gets its range and state only from a window that is laid out and shown, so all
        // four steps come before it is examined.
        scope.system.CreateNativeWindow(&viewer);
        viewer.LayoutWindow();
        viewer.ShowWindow();
        scope.system.Frame(&viewer);
        ZeScrollBar* bar = viewer.viewer->verticalBar;
        // A hidden or disabled bar could not move, and the wheel check below would then say
        // nothing about the setting.
        ASSERT_TRUE(bar->flags.visible && bar->flags.enabled);
        ASSERT_EQ(bar->position, 0);
        // No modifier is set on this message, which is the point of the test: the text must scroll
        // with the setting on or off.
        ZeControlMessage wheel;
        wheel.code = ZeControlMessage::Wheel;
        // One wheel notch towards the user, which moves on through the text and so raises the
        // bar's position from 0.
        wheel.wheelDelta = -120;
        EXPECT_EQ(viewer.viewer->OnMessage(wheel), 1);
        EXPECT_GT(bar->position, 0);
    }
    settings.enableScrollingWithoutCtrl = saved;
}
} // namespace

namespace
{
TEST_F(HelpFixture, AFramedPanelsHelpButtonOpensTheHelpWindow)
{
    ZeTestTempFolder settings;
    // The click is carried out by the tick of this object, which the test triggers itself through
    // OnTimer.
    ZeWindows windows(ZeString::FromUTF8(settings.Path() + "/GPU.xml"));
    struct Case
    {
        const char* name;
        const char* help;
        const char* expected;
    };
    const Case cases[] = {
        {"panel with help", "Holds the <value>mixer</value> settings.", "mixer"},
        {"panel without help answers the asked question", nullptr, "Sorry, no help is defined for this control."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* panel = new ZeFramedPanel(window.get(), ZeString("Framed"), true);
        // Without help the panel is left untouched, so its button has to bring up the fallback
        // sentence instead of doing nothing.
        if (c.help)
            panel->SetHelp(ZeString::FromUTF8(c.help));
        std::string shownText;
        GetHelpHooks().dialogShown = [&](ZeControl* dialog)
        {
            auto* text = dynamic_cast<ZeStatic*>(dialog->FindControl(ZeString("static")));
            ASSERT_NE(text, nullptr);
            const ZeContent* content = text->GetContentHandle()->Get();
            // Takes the dump of the parsed document if there is one and the plain text otherwise,
            // so the same search works for either kind of content.
            shownText = content->GetSTML() ? content->GetSTML()->DumpTree() : content->text.ToUTF8();
            scope.system.PostKey(dialog, VK_ESCAPE);
        };
        auto* help = dynamic_cast<ZeButton*>(panel->FindControl(ZeString("Help")));
        ASSERT_NE(help, nullptr);
        help->Click();
        EXPECT_TRUE(shownText.empty()) << "the click runs at the next tick";
        // This tick runs the queued click, and with it the whole life of the help window up to the
        // Escape posted by the hook. The text is therefore complete on the next line.
        windows.OnTimer();
        EXPECT_NE(shownText.find(c.expected), std::string::npos) << shownText;
        // Removed before the next case, so that the window holds one framed panel at a time.
        delete panel;
    }
}
} // namespace
