// Tests of what the standard controls library installs for the control tree: the style's caption
// test behind window moves and the style's resize factor behind stored window sizes.
#include "ZeControlsTestSupport.h"
#include "controls/ZeButton.h"
#include "gui/ZeWindows.h"
#include "platform/ZeWindowMessages.h"

#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

TEST(ZeStandardControls, InstallTheStyleCaptionTestAndResizeFactor)
{
    StyledScope scope;
    ASSERT_NE(ZeWindows::s_styleCaptionHit, nullptr);
    ASSERT_NE(ZeWindows::s_styleResizeFactor, nullptr);
    EXPECT_DOUBLE_EQ(ZeWindows::s_styleResizeFactor(scope.style.get()), scope.style->GetResizeFactor());
    // Not a style: the neutral answers.
    ZeControl loose{&scope.root, ZeString("L")};
    EXPECT_DOUBLE_EQ(ZeWindows::s_styleResizeFactor(nullptr), 1.0);
    EXPECT_FALSE(ZeWindows::s_styleCaptionHit(nullptr, &loose, ZePoint{1, 1}));
}

TEST(ZeStandardControls, ABackgroundPressMovesTheWindowOnlyInTheStylesCaption)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    window->SetCaption(ZeString("Caption"), 2);
    window->minimalClientSize = {200, 120};
    window->flags.resizableWidth = false;
    window->flags.resizableHeight = false;
    scope.system.CreateNativeWindow(window.get());
    window->ShowWindow();
    scope.system.ProcessMessages();
    const int32_t captionHeight = scope.style->GetCaptionHeight(window->controlType, 2, false);
    ASSERT_GT(captionHeight, 4);
    ASSERT_LT(captionHeight + 10, window->GetShownSize().height);

    struct Case
    {
        const char* name;
        int32_t y;
        bool moves;
    };
    const Case cases[] = {
        {"in the caption", captionHeight / 2, true},
        {"below the caption", captionHeight + 10, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZePoint at{window->GetShownSize().width / 2, c.y};
        EXPECT_EQ(ZeWindows::s_styleCaptionHit(scope.style.get(), window.get(), at), c.moves);
        scope.system.PostMouse(window.get(), WM_LBUTTONDOWN, at, kModifierLeftButton);
        scope.system.ProcessMessages();
        EXPECT_EQ(window->flags.moving, c.moves);
        scope.system.PostMouse(window.get(), WM_LBUTTONUP, at);
        scope.system.ProcessMessages();
        EXPECT_FALSE(window->flags.moving);
    }
}

ZeControl* g_helpShownFor = nullptr;

TEST(ZeStandardControls, TheRightClickHelpMenuOpensTheControlsHelpAndReplacesTheLastMenu)
{
    StyledScope scope;
    ZeWindows::s_showControlHelp = [](bool asked, ZeControl* control)
    {
        EXPECT_FALSE(asked);
        g_helpShownFor = control;
    };
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeControl* helped = new ZeControl(window.get(), ZeString("helped"));
    helped->minimalClientSize = {120, 40};
    helped->SetHelp(ZeString("What it does."));
    window->AddLineLayoutForChildren(0, 1);
    scope.system.CreateNativeWindow(window.get());
    window->ShowWindow();
    scope.system.ProcessMessages();
    const ZePoint at{helped->windowPosition.x + 5, helped->windowPosition.y + 5};
    for (int round = 0; round < 2; ++round)
    {
        // What the desktop does on a click into the owner: it activates the owner, which closes
        // the menu still open.
        scope.system.clockMs += 500;
        scope.system.ActivateNativeWindow(window.get());
        scope.system.ProcessMessages();
        scope.system.PostClick(window.get(), at, WM_RBUTTONDOWN);
        scope.system.ProcessMessages();
    }
    // The second menu replaced the first: one popup is owned by the window, and it is shown.
    ASSERT_EQ(window->ownedWindows.Count(), 1);
    ZeControl* menu = window->ownedWindows[0];
    EXPECT_EQ(menu->modalResult, 0);
    EXPECT_EQ(menu->id.ToUTF8(), "Menu");
    EXPECT_TRUE(menu->flags.visible);
    ASSERT_EQ(menu->children.Count(), 1);
    ZeControl* item = menu->children[0];
    EXPECT_EQ(item->help.ToUTF8(), "Displays information about the control.");
    static_cast<ZeButton*>(item)->Click();
    ZeGlobalEventQueue().Run(); // the click chooses the item
    ZeGlobalEventQueue().Run(); // the chosen item opens the help
    EXPECT_EQ(g_helpShownFor, helped);
    EXPECT_FALSE(menu->flags.visible);
    ZeWindows::s_showControlHelp = nullptr;
    g_helpShownFor = nullptr;
    // The menu goes with its window (not at the end of the process, after the style).
    int32_t menusAlive = 0;
    menu->DestroyEvent.AddHandler(window.get(), [&menusAlive](ZeControlEventArgs&) { ++menusAlive; });
    window.reset();
    EXPECT_EQ(menusAlive, 1);
}
} // namespace
