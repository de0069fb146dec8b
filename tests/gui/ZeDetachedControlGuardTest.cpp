// Tests of the detached-control guard: a child shown as a window of its own and put back in its
// place (layout position or overlay), with its kind, caption kind and visibility.
#include "gui/ZeDetachedControlGuard.h"

#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using guitest::ColorBox;
using guitest::HeadlessScope;
using guitest::StackLayout;

int32_t IndexOf(const ZeArray<ZeControl*>& list, const ZeControl* c)
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i] == c)
            return i;
    return -1;
}

struct Detach : ::testing::Test
{
    HeadlessScope scope;
    ColorBox window{&scope.root, "W", ZeColor::FromRGBA(1, 2, 3, 255)};
    StackLayout* layout = nullptr;
    ColorBox* a = nullptr;
    ColorBox* b = nullptr;
    ColorBox* c = nullptr;

    void SetUp() override
    {
        scope.system.CreateNativeWindow(&window);
        layout = new StackLayout(&window);
        a = new ColorBox(&window, "a", ZeColor::FromRGBA(9, 0, 0, 255));
        b = new ColorBox(&window, "b", ZeColor::FromRGBA(0, 9, 0, 255));
        c = new ColorBox(&window, "c", ZeColor::FromRGBA(0, 0, 9, 255));
        for (ColorBox* x : {a, b, c})
        {
            x->minimalClientSize = {100, 20};
            layout->AddControl(x);
        }
        b->controlType = 5;
        b->captionType = 1;
        b->caption = ZeString("Panel B");
        window.minimalClientSize = {100, 80};
        window.ShowWindow();
        b->SetFocus();
        scope.system.ProcessMessages();
    }
};

TEST_F(Detach, ShowsTheControlAsAnOwnedWindowAndPutsItBackInItsPlace)
{
    {
        ZeDetachedControlGuard guard(b, &window, ZeString());
        EXPECT_EQ(guard.GetControl(), b);
        EXPECT_TRUE(b->IsWindow());
        EXPECT_EQ(b->parent, nullptr);
        EXPECT_EQ(IndexOf(window.children, b), -1);
        EXPECT_EQ(IndexOf(layout->controls, b), -1);
        EXPECT_EQ(b->ownerWindow, &window);
        EXPECT_EQ(IndexOf(window.ownedWindows, b), 0);
        EXPECT_TRUE(b->flags.hasNativeWindow);
        EXPECT_TRUE(b->flags.visible);
        EXPECT_TRUE(scope.system.IsNativeWindowVisible(b));
        EXPECT_EQ(b->caption.ToUTF8(), "Panel B") << "its own caption when none is given";
        EXPECT_TRUE(b->flags.helpFromChildren);
        EXPECT_FALSE(b->flags.saveSubControlState);
        EXPECT_EQ(window.focusedControl, nullptr) << "the old window no longer names it";
        EXPECT_EQ(window.focusedChild, nullptr);
    }
    EXPECT_FALSE(b->IsWindow());
    EXPECT_EQ(b->parent, &window);
    EXPECT_EQ(b->window, &window);
    EXPECT_EQ(IndexOf(layout->controls, b), 1);
    EXPECT_EQ(b->ownerLayout, layout);
    EXPECT_EQ(b->controlType, 5);
    EXPECT_EQ(b->captionType, 1);
    EXPECT_FALSE(b->flags.hasNativeWindow);
    EXPECT_EQ(window.ownedWindows.Count(), 0);
    EXPECT_EQ(scope.system.FindWindow(ZeWindowSystem::HandleOf(b)), nullptr);
}

TEST_F(Detach, AnOverlayControlReturnsAsTheOverlayAndAHiddenOneStaysHidden)
{
    layout->RemoveControl(b);
    window.SetOverlayControl(b);
    b->flags.visible = false;
    ZeDetachedControlGuard guard(b, &scope.root, ZeString("Floating"));
    EXPECT_EQ(window.overlayControl, nullptr);
    EXPECT_EQ(b->ownerWindow, nullptr) << "the root owns no window";
    EXPECT_TRUE(b->flags.visible);
    EXPECT_EQ(b->caption.ToUTF8(), "Floating");
    guard.Restore();
    EXPECT_EQ(guard.GetControl(), nullptr);
    EXPECT_EQ(window.overlayControl, b);
    EXPECT_TRUE(b->flags.layoutManaged);
    EXPECT_FALSE(b->flags.visible);
    guard.Restore(); // empty: nothing happens
    EXPECT_EQ(window.overlayControl, b);
}

TEST_F(Detach, TheNextDetachTakesTheRectangleTheWindowLastHad)
{
    ZeDetachedControlGuard guard(b, &window, ZeString("F"));
    b->SetWindowRect(ZeRect{300, 200, 499, 339});
    guard.Restore();
    guard.Detach(b, &window, ZeString("F"));
    EXPECT_EQ(b->position.x, 300);
    EXPECT_EQ(b->position.y, 200);
    EXPECT_EQ(b->GetShownSize().width, 200);
    EXPECT_EQ(b->GetShownSize().height, 140);
}
} // namespace
