// Tests of the popup window: its settings and owner, showing at the pointer inside the work area,
// the item chosen, and closing with 2 when another window takes the activation.
#include "gui/windowing/ZePopupWindow.h"

#include "platform/ZeWindowMessages.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using guitest::ColorBox;
using guitest::HeadlessScope;

// Each test gets its own headless window system and a shown 300 x 200 owner window, and builds its
// popups through Make(). The handlers set there fill chosen and notifies, which is how a test
// tells a chosen item from a plain close.
struct Popup : ::testing::Test
{
    HeadlessScope scope;
    // Has to stay below scope: it is built on scope.root, and members are destroyed in reverse
    // order, so the owner goes before its root.
    ColorBox owner{&scope.root, "Owner", ZeColor::FromRGBA(1, 2, 3, 255)};
    std::vector<int64_t> chosen;
    int notifies = 0;

    void SetUp() override
    {
        scope.system.CreateNativeWindow(&owner);
        owner.minimalClientSize = {300, 200};
        owner.ShowWindow();
        scope.system.ProcessMessages();
    }
    std::unique_ptr<ZePopupWindow> Make()
    {
        auto popup = std::make_unique<ZePopupWindow>(&owner, ZeString("Menu"));
        popup->minimalClientSize = {80, 50};
        // Both handlers write to members of this fixture, so a popup must not outlive it. The
        // tests keep theirs in a local variable, which ends first.
        popup->ItemChosenEvent.AddHandler(&owner, [this](ZeControlEventArgs& a) { chosen.push_back(a.code); });
        popup->NotifyEvent.AddHandler(&owner, [this](ZeControlEventArgs&) { ++notifies; });
        return popup;
    }
};

TEST_F(Popup, IsAnOwnedCaptionlessWindowThatClosesOnDeactivation)
{
    {
        // The inner block deletes the popup at its end, so that the owner's list can be checked
        // afterwards.
        std::unique_ptr<ZePopupWindow> popup = Make();
        EXPECT_TRUE(popup->IsWindow());
        EXPECT_TRUE(popup->flags.hasNativeWindow);
        EXPECT_EQ(popup->ownerWindow, &owner);
        ASSERT_EQ(owner.ownedWindows.Count(), 1);
        EXPECT_EQ(owner.ownedWindows[0], popup.get());
        EXPECT_EQ(popup->controlType, 23);
        EXPECT_EQ(popup->captionType, 0);
        EXPECT_TRUE(popup->flags.activateOnAnyClick);
        EXPECT_TRUE(popup->flags.closeOnDeactivate);
        EXPECT_FALSE(popup->flags.styleCaption);
        EXPECT_FALSE(popup->flags.moveToScreenCenter);
        EXPECT_FALSE(popup->flags.autoSaveState);
        EXPECT_FALSE(popup->flags.tabStop);
        EXPECT_TRUE(popup->flags.layoutLive) << "laid out once made";
    }
    EXPECT_EQ(owner.ownedWindows.Count(), 0) << "a deleted popup leaves its owner";
}

TEST_F(Popup, TheFocusGoesToItsFirstControlThatTakesIt)
{
    std::unique_ptr<ZePopupWindow> popup = Make();
    auto* field = new ZeControl(popup.get(), ZeString("Search"));
    field->minimalClientSize = {60, 20};
    popup->ShowAtCursor();
    // Nothing here calls SetFocus, so the focus can only have come from showing the popup.
    EXPECT_EQ(popup->focusedControl, field);
}

TEST_F(Popup, ShowsAtThePointerInsideTheWorkArea)
{
    struct Case
    {
        const char* name;
        ZePoint pointer;
        ZePoint expected;
    };
    // The edges of the work area are inclusive, hence the + 1. With the pointer at 1900, 1070 an
    // 80 x 50 popup is pushed back to 1840, 1030 and covers 1840 to 1919 and 1030 to 1079. Each
    // axis is limited by itself: in the last case x goes from -40 to 0 while y stays 5.
    const Case cases[] = {
        {"plain", {100, 120}, {100, 120}},
        {"past the right and bottom edges", {1900, 1070}, {1919 - 80 + 1, 1079 - 50 + 1}},
        {"before the left edge", {-40, 5}, {0, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZePopupWindow> popup = Make();
        scope.system.cursorScreen = c.pointer;
        popup->ShowAtCursor();
        EXPECT_EQ(popup->position.x, c.expected.x);
        EXPECT_EQ(popup->position.y, c.expected.y);
        EXPECT_TRUE(popup->flags.visible);
        EXPECT_TRUE(popup->flags.modal);
        // ShowAtCursor returns while the popup is still open, which is why these checks can run at
        // all.
        EXPECT_TRUE(popup->flags.nonBlockingModal);
        EXPECT_EQ(scope.system.activeWindow, popup.get());
    }
}

TEST_F(Popup, ChoosingAnItemEndsItWithTheValueAndPostsTheValue)
{
    std::unique_ptr<ZePopupWindow> popup = Make();
    popup->ShowAtCursor();
    scope.system.ProcessMessages();
    popup->OnItemChosen(7);
    EXPECT_EQ(popup->modalResult, 7) << "closing must not overwrite the chosen value";
    EXPECT_FALSE(popup->flags.visible);
    EXPECT_TRUE(chosen.empty()); // posted, runs at the next tick
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(chosen, std::vector<int64_t>{7});
    // NotifyEvent is raised once here and once on a close without a choice, so only chosen tells
    // the two apart.
    EXPECT_EQ(notifies, 1);
}

TEST_F(Popup, AnotherWindowTakingTheActivationClosesItWithTwo)
{
    std::unique_ptr<ZePopupWindow> popup = Make();
    popup->ShowAtCursor();
    scope.system.ProcessMessages();
    scope.system.clockMs += 500; // past the grace time after showing
    // What the desktop does when the owner is clicked: it activates the owner natively.
    scope.system.ActivateNativeWindow(&owner);
    scope.system.ProcessMessages();
    EXPECT_EQ(popup->modalResult, 2);
    EXPECT_FALSE(popup->flags.visible);
    // Events are posted, so the queue has to run first; before that, chosen would be empty even if
    // an item had been reported.
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(notifies, 1);
}
} // namespace
