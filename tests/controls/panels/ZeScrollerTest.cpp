// Tests of the scroller: a tall child scrolled by the vertical bar, content that fits, one-way
// scrollers, the wheel rules, the bar words and the layout word.
#include "controls/panels/ZeScroller.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScrollBar.h"
#include "controls/values/ZeValueButton.h"
#include "core/settings/ZeGlobalSettings.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

// A window whose whole client area is a scroller with a visible area of about 150 x 200 pixels and
// one child of the given size in its container.
struct ScrollerFixture
{
    std::unique_ptr<ZeControl> window;
    ZeScroller* scroller = nullptr;
    ZeControl* child = nullptr;

    ScrollerFixture(StyledScope& scope, uint8_t directions, ZeSize content)
        : window(scope.MakeWindow("W"))
    {
        scroller = new ZeScroller(window.get(), ZeString("s"), directions, 0);
        window->SetOverlayControl(scroller);
        scroller->minimalClientSize = {150, 200};
        child = ZeControl::ZeControl_Spacer(scroller->container, ZeString("tall"), content);
        scroller->container->SetOverlayControl(child);
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
    }

    ZeSize Visible() const
    {
        const ZeRect r = scroller->clientRect;
        return {r.x2 - r.x1 + 1, r.y2 - r.y1 + 1};
    }
    ZeControlMessage Wheel(int32_t delta, uint8_t modifiers = 0) const
    {
        ZeControlMessage m;
        m.code = ZeControlMessage::Wheel;
        m.wheelDelta = delta;
        m.modifiers = modifiers;
        return m;
    }
};

TEST(ZeScroller, TheVerticalBarScrollsATallChild)
{
    StyledScope scope;
    ScrollerFixture f(scope, ZeScroller::kVertical, ZeSize{100, 500});
    const ZeSize visible = f.Visible();
    ASSERT_GT(visible.height, 0);
    ASSERT_LT(visible.height, 500);
    ZeScrollBar* bar = f.scroller->verticalBar;
    EXPECT_TRUE(bar->flags.visible);
    EXPECT_FALSE(f.scroller->horizontalBar->flags.visible);
    EXPECT_EQ(bar->minimum, 0);
    EXPECT_EQ(bar->maximum, 500);
    EXPECT_EQ(bar->pageSize, visible.height);
    EXPECT_TRUE(bar->flags.enabled);
    EXPECT_EQ(f.scroller->container->size.height, 500);
    // The container keeps the visible width where the scroller does not scroll.
    EXPECT_EQ(f.scroller->container->size.width, visible.width);

    bar->SetPosition(100, true);
    EXPECT_EQ(f.scroller->container->scrollOffset.y, -100);
    EXPECT_EQ(f.scroller->container->GetPositionInParent().y, f.scroller->clientRect.y1 - 100);
    EXPECT_EQ(f.child->windowPosition.y, f.scroller->windowPosition.y + f.scroller->clientRect.y1 - 100);

    // Showing a control scrolls back just enough.
    bar->SetPosition(300, true);
    f.scroller->EnsureVisible(f.child);
    EXPECT_EQ(bar->position, 0);
}

TEST(ZeScroller, ContentThatFitsResetsTheBarAndFillsTheArea)
{
    StyledScope scope;
    ScrollerFixture f(scope, ZeScroller::kVertical, ZeSize{60, 40});
    ZeScrollBar* bar = f.scroller->verticalBar;
    EXPECT_EQ(bar->maximum, 100);
    EXPECT_EQ(bar->pageSize, 100);
    EXPECT_EQ(bar->position, 0);
    EXPECT_FALSE(bar->flags.enabled);
    EXPECT_EQ(f.scroller->container->size.height, f.Visible().height);
    EXPECT_EQ(f.scroller->container->scrollOffset.y, 0);
}

TEST(ZeScroller, AHorizontalScrollerGivesTheFullHeightAndTakesTheWheelSideways)
{
    StyledScope scope;
    ScrollerFixture f(scope, ZeScroller::kHorizontal, ZeSize{900, 30});
    EXPECT_FALSE(f.scroller->verticalBar->flags.visible);
    EXPECT_TRUE(f.scroller->horizontalBar->flags.visible);
    EXPECT_EQ(f.scroller->container->size.height, f.Visible().height);
    EXPECT_EQ(f.scroller->horizontalBar->maximum, 900);

    ZeControlMessage plain = f.Wheel(-120);
    EXPECT_EQ(f.scroller->OnMessage(plain), 0) << "a plain wheel is not for scrolling by default";
    EXPECT_EQ(f.scroller->horizontalBar->position, 0);
    ZeControlMessage withCtrl = f.Wheel(120, kModifierControl);
    EXPECT_EQ(f.scroller->OnMessage(withCtrl), 1);
    EXPECT_GT(f.scroller->horizontalBar->position, 0) << "only the horizontal bar is offered the wheel";
    EXPECT_EQ(f.scroller->container->scrollOffset.x, -f.scroller->horizontalBar->position);
}

TEST(ZeScroller, TheWheelScrollsWhenAllowed)
{
    StyledScope scope;
    struct Case
    {
        const char* name;
        bool globalSetting;
        bool plainWheelOption;
        uint8_t modifiers;
        bool scrolls;
    };
    const Case cases[] = {
        {"plain wheel, nothing allows it", false, false, 0, false},
        {"global setting", true, false, 0, true},
        {"scroller option", false, true, 0, true},
        {"Shift held", false, false, kModifierShift, true},
        {"Alt held", false, false, kModifierAlt, true},
    };
    ZeGlobalSettings& settings = ZeGetGlobalSettings();
    const bool saved = settings.enableScrollingWithoutCtrl;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScrollerFixture f(scope, ZeScroller::kVertical | ZeScroller::kHorizontal, ZeSize{100, 800});
        settings.enableScrollingWithoutCtrl = c.globalSetting;
        if (c.plainWheelOption)
            f.scroller->options |= ZeScroller::kPlainWheel;
        ZeControlMessage m = f.Wheel(-120, c.modifiers);
        f.scroller->OnMessage(m);
        EXPECT_EQ(f.scroller->verticalBar->position > 0, c.scrolls);
        EXPECT_EQ(f.scroller->horizontalBar->position, 0) << "the vertical bar takes the wheel first";
    }
    settings.enableScrollingWithoutCtrl = saved;
}

TEST(ZeScroller, InBothDirectionsTheWheelGoesToTheBarThatHasSomethingToScroll)
{
    // Content only too wide: the vertical bar is reset and takes no wheel, the horizontal one does;
    // content only too tall: the vertical bar; hidden by its layout word, the vertical bar takes
    // none either.
    StyledScope scope;
    struct Case
    {
        const char* name;
        ZeSize content;
        bool hideVertical;
        bool vertical;
        bool horizontal;
    };
    const Case cases[] = {
        {"only too wide", ZeSize{900, 30}, false, false, true},
        {"only too tall", ZeSize{100, 800}, false, true, false},
        {"too wide and too tall", ZeSize{900, 800}, false, true, false},
        {"too wide and too tall, vertical bar hidden", ZeSize{900, 800}, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScrollerFixture f(scope, ZeScroller::kVertical | ZeScroller::kHorizontal, c.content);
        if (c.hideVertical)
            f.scroller->verticalBar->flags.visible = false;
        // From the middle, so that a bar moves whichever way the wheel turns it.
        ZeScrollBar* bars[] = {f.scroller->verticalBar, f.scroller->horizontalBar};
        int32_t before[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            bars[i]->SetPosition((bars[i]->minimum + bars[i]->maximum - bars[i]->pageSize) / 2, false);
            before[i] = bars[i]->position;
        }
        ZeControlMessage m = f.Wheel(-120, kModifierControl);
        EXPECT_EQ(f.scroller->OnMessage(m), c.vertical || c.horizontal ? 1 : 0);
        EXPECT_EQ(bars[0]->position != before[0], c.vertical);
        EXPECT_EQ(bars[1]->position != before[1], c.horizontal);
    }
    // Content that fits in both directions leaves the wheel to the base.
    ScrollerFixture fits(scope, ZeScroller::kVertical | ZeScroller::kHorizontal, ZeSize{50, 50});
    ZeControlMessage m = fits.Wheel(-120, kModifierControl);
    EXPECT_EQ(fits.scroller->OnMessage(m), 0);
}

TEST(ZeScroller, LayoutWordsHideABarUntilTheNextPlacementAndFillTheContainer)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("L");
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window><top><scroller id=\"s\" vscrollbar=\"0\" minclientsizey=\"120\">"
                                "<vertical><button id=\"a\" text=\"A\"/><button id=\"b\" text=\"B\"/></vertical>"
                                "</scroller></top></window>");
    window->LoadProperties(layout);
    auto* scroller = dynamic_cast<ZeScroller*>(window->FindControl(ZeString("s")));
    ASSERT_NE(scroller, nullptr);
    EXPECT_FALSE(scroller->verticalBar->flags.visible);
    ZeControl* a = window->FindControl(ZeString("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent, scroller->container) << "the layout's controls are scrolled";
    EXPECT_EQ(scroller->container->layouts.Count(), 1);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    EXPECT_TRUE(scroller->verticalBar->flags.visible);
    EXPECT_EQ(window->FindControl(ZeString("b"))->parent, scroller->container);
}

TEST(ZeScroller, ShowsItsParentsCursor)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    // A button answers the hand everywhere; the scroller inside it answers the same.
    auto* button = new ZeButton(window.get(), ZeString("b"), ZeContentPtr(ZeString("x"), 24));
    auto* scroller = new ZeScroller(button, ZeString("s"), ZeScroller::kVertical, 0);
    EXPECT_EQ(scroller->GetHitTestCode(ZePoint{3, 3}, nullptr), 4);
}

TEST(ZeScroller, TheContainerStartsInsideTheMarginsAndIsSeenWhole)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* scroller = new ZeScroller(window.get(), ZeString("s"), ZeScroller::kVertical, 0);
    new ZeOccupyBorderLayout(scroller, 10, 10, 10, 10);
    window->SetOverlayControl(scroller);
    scroller->minimalClientSize = {200, 150};
    ZeControl* child = ZeControl::ZeControl_Spacer(scroller->container, ZeString("c"), ZeSize{100, 600});
    scroller->container->SetOverlayControl(child);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    ZeControl* container = scroller->container;
    EXPECT_EQ(container->windowPosition.x, scroller->windowPosition.x + scroller->clientRect.x1);
    EXPECT_EQ(container->windowPosition.y, scroller->windowPosition.y + scroller->clientRect.y1);
    // The whole width is visible: nothing of the content is cut at the right.
    EXPECT_EQ(container->clipRect.x1, 0);
    EXPECT_EQ(container->clipRect.x2, container->size.width - 1);
    EXPECT_EQ(container->clipRect.y2 - container->clipRect.y1 + 1, scroller->verticalBar->pageSize);
}

TEST(ZeScroller, TheThumbIsDraggedAndTheWheelTurnedThroughTheWindow)
{
    StyledScope scope;
    ScrollerFixture f(scope, ZeScroller::kVertical, ZeSize{100, 2000});
    f.scroller->options |= ZeScroller::kPlainWheel;
    ZeScrollBar* bar = f.scroller->verticalBar;
    scope.system.Frame(f.window.get()); // painting places the thumb
    ASSERT_LT(bar->thumbStart, bar->thumbEnd);
    const int32_t x = bar->windowPosition.x + bar->size.width / 2;
    const int32_t grab = bar->windowPosition.y + bar->thumbStart + 2;
    scope.system.PostMouse(f.window.get(), WM_LBUTTONDOWN, ZePoint{x, grab}, kModifierLeftButton);
    scope.system.PostMouse(f.window.get(), WM_MOUSEMOVE, ZePoint{x, grab + 30}, kModifierLeftButton);
    scope.system.PostMouse(f.window.get(), WM_LBUTTONUP, ZePoint{x, grab + 30});
    scope.system.ProcessMessages();
    EXPECT_GT(bar->position, 0) << "the drag moved the page";
    EXPECT_FALSE(bar->dragging);
    EXPECT_EQ(f.scroller->container->scrollOffset.y, -bar->position);
    const int32_t dragged = bar->position;

    // A plain wheel turn over the content scrolls back by one step.
    scope.system.PostMouse(f.window.get(), WM_MOUSEWHEEL, ZePoint{20, 20}, 0, 120);
    scope.system.ProcessMessages();
    EXPECT_EQ(bar->position, dragged - bar->GetStep());
}
// A value control under the pointer takes the wheel while its value moves; at its limit the page
// around it scrolls instead.
TEST(ZeScroller, AValueAtItsLimitLeavesTheWheelToThePage)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* scroller = new ZeScroller(window.get(), ZeString("s"), ZeScroller::kVertical, 0);
    scroller->options |= ZeScroller::kPlainWheel;
    window->SetOverlayControl(scroller);
    scroller->minimalClientSize = {150, 200};
    int32_t value = 1;
    auto* button = new ZeValueButton(scroller->container, ZeString("v"),
                                     new ZeValueBindingInt(ZeValueRef<int32_t>(&value), 0, 9), true);
    (new ZeSideLayout(scroller->container, 2))->AddControl(button);
    ZeControl* below = ZeControl::ZeControl_Spacer(scroller->container, ZeString("tall"), ZeSize{100, 2000});
    (new ZeSideLayout(scroller->container, 2))->AddControl(below);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    ZeScrollBar* bar = scroller->verticalBar;
    ASSERT_TRUE(bar->flags.visible);
    const ZePoint over{button->windowPosition.x + 10, button->windowPosition.y + button->size.height / 2};
    ASSERT_EQ(window->FindDeepestChildAt(over, true), button);
    window->ActivateWindow();
    scope.system.ProcessMessages();

    // Down one notch: the value steps down (four units, held at the minimum), the page stays.
    scope.system.PostMouse(window.get(), WM_MOUSEWHEEL, over, 0, -120);
    scope.system.ProcessMessages();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(bar->position, 0);
    // At the minimum the next notch down scrolls the page.
    scope.system.PostMouse(window.get(), WM_MOUSEWHEEL, over, 0, -120);
    scope.system.ProcessMessages();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(bar->position, bar->GetStep());
}
} // namespace
