// Tests of the zoomer: the view against the scroll bar's integer range, zooming, the lock, bindings,
// shared views, state, help and the layout word.
#include "controls/panels/ZeZoomer.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZeScrollBar.h"
#include "gui/layouts/ZeControlFactory.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

// scope is a reference, so one test can build several of these fixtures within the same scope.
struct ZoomerFixture
{
    StyledScope& scope;
    std::unique_ptr<ZeControl> window;
    ZeZoomer* zoomer = nullptr;
    int changes = 0;

    ZoomerFixture(StyledScope& s, double minimum, double maximum, double minimumPage)
        : scope(s)
        , window(s.MakeWindow("W"))
    {
        zoomer = ZeZoomer::ZeZoomer_Range(window.get(), ZeString("Z"), 1, minimum, maximum, 15, minimumPage);
        // The handler keeps the address of changes, so the fixture has to stay where it was built
        // for as long as the zoomer can fire.
        int* count = &changes;
        zoomer->ChangeEvent.AddHandler(window.get(), [count](ZeControlEventArgs&) { ++*count; });
    }
};

TEST(ZeZoomer, ViewAndScrollBarAgree)
{
    StyledScope scope;
    ZoomerFixture f(scope, 0, 1, 0.1);
    ZeZoomer& z = *f.zoomer;
    ASSERT_NE(z.scrollBar, nullptr);
    ASSERT_NE(z.lockButton, nullptr);
    // The full length of the bar is 2^30 units, whatever range the zoomer covers. With everything
    // in view there is nothing to scroll or to zoom out of, so of the controls checked here
    // zooming in alone is enabled.
    EXPECT_EQ(z.scrollBar->pageSize, 1073741824) << "the whole range is visible";
    EXPECT_FALSE(z.scrollBar->flags.enabled);
    EXPECT_FALSE(z.zoomOutButton->flags.enabled);
    EXPECT_FALSE(z.defaultButton->flags.enabled);
    EXPECT_TRUE(z.zoomInButton->flags.enabled);

    z.SetAll(20, 20000, 5000, 1000, false);
    // Positions are scaled by 2^30 - 1 and truncated: 4980 / 19980 of that is 267629343. One unit
    // is worth about 0.00002 here, so the way back through the integer stays within the 1e-4
    // allowed below.
    const int32_t expected = static_cast<int32_t>((5000.0 - 20) / 19980 * 1073741823);
    EXPECT_EQ(z.scrollBar->position, expected);
    z.scrollBar->SetPosition(expected, true);
    EXPECT_NEAR(z.GetPosition(), 5000, 1e-4) << "moving the bar back gives the same view";
    EXPECT_NEAR(z.GetPageSize(), 1000, 1e-9);

    // Four zoom steps from page 1 keep the centre; then the minimum page stops it.
    z.SetAll(0, 1, 0, 1, false);
    // Each step multiplies the page by 0.8, so four steps give 0.4096; around the centre 0.5 this
    // puts the position at 0.2952.
    for (int32_t i = 0; i < 4; ++i)
        z.ZoomIn(true, false);
    EXPECT_NEAR(z.GetPageSize(), 0.4096, 1e-12);
    EXPECT_NEAR(z.GetPosition() + z.GetPageSize() / 2, 0.5, 1e-12);
    // The seventh of these steps would reach about 0.086, below the minimum page of 0.1, so the
    // page stops at 0.1 and the remaining steps change nothing.
    for (int32_t i = 0; i < 20; ++i)
        z.ZoomIn(true, false);
    EXPECT_DOUBLE_EQ(z.GetPageSize(), 0.1);
    EXPECT_FALSE(z.zoomInButton->flags.enabled);
    EXPECT_GT(f.changes, 0);

    // A zero total range pins the view to the minimum.
    z.SetAll(3, 3, 7, 2, false);
    EXPECT_DOUBLE_EQ(z.GetPosition(), 3);
    // Values that are not numbers fall back to the whole range.
    z.SetAll(0, 1, std::nan(""), std::nan(""), false);
    EXPECT_DOUBLE_EQ(z.GetPosition(), 0);
    EXPECT_DOUBLE_EQ(z.GetPageSize(), 1);
}

TEST(ZeZoomer, LockBindingsAndSharedViews)
{
    StyledScope scope;
    ZoomerFixture f(scope, 0, 1, 0.01);
    ZeZoomer& z = *f.zoomer;
    bool locked = true;
    z.BindLock(ZeBoolBinding::Outside(&locked), false);
    // The last argument forces the zoom past the lock: false here, true in the call that follows.
    z.ZoomInAt(0.5, true, false);
    EXPECT_DOUBLE_EQ(z.GetPageSize(), 1) << "the lock stops zooming";
    z.ZoomIn(true, true);
    EXPECT_DOUBLE_EQ(z.GetPageSize(), 0.8) << "unless forced";
    // The zoomer reads the outside flag itself, so the change counts without another call, and the
    // next step takes the page from 0.8 to 0.64.
    locked = false;
    z.ZoomInAt(0.9, true, false);
    EXPECT_NEAR(z.GetPageSize(), 0.64, 1e-12);

    double position = 0.25;
    double page = 0.5;
    // Once bound, the outside variable is the position. 0.25 plus the current page of 0.64 ends at
    // 0.89, inside the range, so the value can stay as it is.
    z.BindViewPosition(ZeDoubleReference::Outside(&position), false);
    z.BindViewSize(ZeDoubleReference::Outside(&page), false);
    EXPECT_DOUBLE_EQ(z.GetPosition(), 0.25);
    // The default view is written through the bindings, so the outside variables themselves become
    // 0 and 1.
    z.ZoomToDefault(true);
    EXPECT_DOUBLE_EQ(position, 0);
    EXPECT_DOUBLE_EQ(page, 1);
    z.BindViewSize(ZeDoubleReference(), false);
    EXPECT_NE(z.pageSize.target, &page) << "back to its own storage";

    auto* other = ZeZoomer::ZeZoomer_Range(f.window.get(), ZeString("Other"), 1, 0, 1, 15, 0.01);
    other->ShareViewWith(&z);
    // The change is made on z and read from other, which shows that the two use one view and not
    // copies of it.
    z.SetZoomFraction(0.5, true);
    EXPECT_DOUBLE_EQ(other->GetPageSize(), 0.5);
}

TEST(ZeZoomer, StateHelpAndLayoutWord)
{
    StyledScope scope;
    ZoomerFixture f(scope, 0, 10, 0.5);
    f.zoomer->SetAll(0, 10, 2, 4, false);
    ZeXMLElement state(ZeString("state"));
    EXPECT_TRUE(f.zoomer->SaveState(state));
    // This zoomer starts with the range 0 to 1, in which neither position 2 nor page 4 fits, so
    // loading must bring the range along with the view.
    ZoomerFixture g(scope, 0, 1, 0.1);
    g.zoomer->LoadState(state);
    EXPECT_DOUBLE_EQ(g.zoomer->totalMaximum, 10);
    EXPECT_DOUBLE_EQ(g.zoomer->GetPosition(), 2);
    EXPECT_DOUBLE_EQ(g.zoomer->GetPageSize(), 4);

    ZeXMLElement help(ZeString("help"));
    f.zoomer->GetHelp(help);
    EXPECT_EQ(help.CountSubItems(ZeString("controlitem")), 4);

    std::unique_ptr<ZeControl> window = scope.MakeWindow("L");
    ZeXMLElement layout;
    // mmin is left out and stays 0, so the view covers 1 to 3 of the range 0 to 4. The layout does
    // not mention a lock button either, and it is built all the same.
    controlstest::Parse(layout,
                        "<window><zoomer id=\"zz\" vertical=\"0\" mmax=\"4\" pagesize=\"2\" position=\"1\"/></window>");
    window->LoadProperties(layout);
    auto* made = dynamic_cast<ZeZoomer*>(window->FindControl(ZeString("zz")));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->scrollBar, nullptr);
    EXPECT_FALSE(made->scrollBar->IsVertical());
    EXPECT_NE(made->lockButton, nullptr);
    EXPECT_DOUBLE_EQ(made->GetPosition(), 1);
    EXPECT_DOUBLE_EQ(made->GetPageSize(), 2);
}
TEST(ZeZoomer, DamagedLayoutNumbersKeepTheDefaultRange)
{
    // Numbers of a layout that are no interval leave the range as built (0 to 1, minimum page 0.1), so
    // the scroll bar never takes its integers from values that are none.
    struct Case
    {
        const char* name;
        const char* attributes;
    };
    // 1e400 is beyond the largest double, about 1.8e308, so it cannot arrive as a finite number. 5
    // and 1 are both good numbers but form no interval together.
    const Case cases[] = {
        {"minimum not a number", "mmin=\"nan\" mmax=\"1\""},
        {"minimum overflows", "mmin=\"1e400\""},
        {"maximum infinite", "mmax=\"-1e400\""},
        {"minimum above maximum", "mmin=\"5\" mmax=\"1\""},
        {"minimum page not a number", "minpagesize=\"nan\""},
    };
    StyledScope scope;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZeControl> window = scope.MakeWindow("L");
        ZeXMLElement layout;
        const std::string text =
            std::string("<window><zoomer id=\"zz\" vertical=\"0\" ") + c.attributes + "/></window>";
        controlstest::Parse(layout, text.c_str());
        window->LoadProperties(layout);
        auto* made = dynamic_cast<ZeZoomer*>(window->FindControl(ZeString("zz")));
        ASSERT_NE(made, nullptr);
        // The same values are expected in every case: one bad attribute may not leave a range that
        // is half applied.
        EXPECT_DOUBLE_EQ(made->totalMinimum, 0);
        EXPECT_DOUBLE_EQ(made->totalMaximum, 1);
        EXPECT_DOUBLE_EQ(made->minimumPageSize, 0.1);
        EXPECT_DOUBLE_EQ(made->GetPosition(), 0);
        EXPECT_DOUBLE_EQ(made->GetPageSize(), 1);
        EXPECT_EQ(made->scrollBar->position, 0);
        EXPECT_EQ(made->scrollBar->pageSize, 1073741824);
    }
}
} // namespace
