// Tests of the scroll bar: range clamping, steps, keys, wheel, thumb geometry, hit zones, dragging,
// paging, cursors, state and the layout word.
#include "controls/panels/ZeScrollBar.h"

#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeControlFactory.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

// A bar of the given length in a styled window, placed at the window's origin.
struct BarFixture
{
    StyledScope& scope;
    std::unique_ptr<ZeControl> window;
    ZeScrollBar* bar = nullptr;
    int changes = 0;

    BarFixture(StyledScope& s, int32_t orientation, int32_t length)
        : scope(s)
        , window(s.MakeWindow("W"))
    {
        bar = new ZeScrollBar(window.get(), ZeString("bar"), orientation, 0, 99, 0, 10);
        bar->size = orientation == 1 ? ZeSize{length, 12} : ZeSize{12, length};
        bar->windowPosition = {0, 0};
        int* count = &changes;
        bar->ChangeEvent.AddHandler(window.get(), [count](ZeControlEventArgs&) { ++*count; });
    }

    ZeControlMessage Mouse(int32_t code, int32_t along) const
    {
        ZeControlMessage m;
        m.code = code;
        m.x = bar->IsVertical() ? 5 : along;
        m.y = bar->IsVertical() ? along : 5;
        return m;
    }
    void Key(int32_t key)
    {
        ZeControlMessage m;
        m.code = ZeControlMessage::KeyDown;
        m.key = key;
        bar->OnMessage(m);
    }
    void Wheel(int32_t delta)
    {
        ZeControlMessage m;
        m.code = ZeControlMessage::Wheel;
        m.wheelDelta = delta;
        bar->OnMessage(m);
    }
};

TEST(ZeScrollBar, SetRangeFitsThePageThenThePosition)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200);
    struct Case
    {
        const char* name;
        int32_t minimum, maximum, position, page;
        int32_t expectedPosition, expectedPage;
        bool needed;
    };
    const Case cases[] = {
        {"page smaller than the range", 0, 99, 95, 10, 90, 10, true},
        {"page larger than the range", 0, 5, 3, 10, 0, 6, false},
        {"page equal to the range length minus one", 0, 100, 0, 100, 0, 100, true},
        {"zero page becomes one", 0, 10, 4, 0, 4, 1, true},
        {"negative page becomes one", 0, 10, 20, -3, 10, 1, true},
        {"position below the minimum", 10, 50, 2, 5, 10, 5, true},
        {"empty range", 5, 4, 7, 10, 5, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.bar->SetRange(c.minimum, c.maximum, c.position, c.page, false);
        EXPECT_EQ(f.bar->position, c.expectedPosition);
        EXPECT_EQ(f.bar->pageSize, c.expectedPage);
        EXPECT_EQ(f.bar->IsNeeded(), c.needed);
        // An unneeded bar is disabled, not hidden, by default.
        EXPECT_EQ(f.bar->flags.enabled, c.needed);
        EXPECT_TRUE(f.bar->flags.visible);
    }
    EXPECT_EQ(f.changes, 0);
    f.bar->SetRange(0, 5, 3, 10, true);
    f.bar->SetRange(0, 5, 3, 10, true);
    EXPECT_EQ(f.changes, 2) << "with notify the event runs whether or not anything changed";
}

TEST(ZeScrollBar, AnUnneededBarHidesWhenAsked)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200);
    f.bar->hideWhenUnneeded = true;
    f.bar->SetRange(0, 5, 0, 10, false);
    EXPECT_FALSE(f.bar->flags.visible);
    EXPECT_TRUE(f.bar->flags.enabled);
    f.bar->SetRange(0, 500, 0, 10, false);
    EXPECT_TRUE(f.bar->flags.visible);
    f.bar->Reset(false);
    EXPECT_FALSE(f.bar->flags.visible);
    EXPECT_EQ(f.bar->maximum, 100);
    EXPECT_EQ(f.bar->pageSize, 100);
}

TEST(ZeScrollBar, ResetDisablesAlthoughTheRangeIsNeeded)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200);
    f.bar->SetRange(0, 1000, 300, 50, false);
    f.bar->Reset(true);
    EXPECT_EQ(f.bar->position, 0);
    EXPECT_TRUE(f.bar->IsNeeded());
    EXPECT_FALSE(f.bar->flags.enabled);
    EXPECT_EQ(f.changes, 1);
}

TEST(ZeScrollBar, SetPositionClampsAndReportsOnlyChanges)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200);
    EXPECT_FALSE(f.bar->SetPosition(0, true));
    EXPECT_EQ(f.changes, 0);
    EXPECT_TRUE(f.bar->SetPosition(500, true));
    EXPECT_EQ(f.bar->position, 90);
    EXPECT_TRUE(f.bar->SetPosition(-7, false));
    EXPECT_EQ(f.bar->position, 0);
    EXPECT_EQ(f.changes, 1);
    // Limits: notify only when one changed.
    f.bar->SetMinMax(0, 99, true);
    EXPECT_EQ(f.changes, 1);
    f.bar->SetPosition(80, false);
    f.bar->SetMinMax(0, 49, true);
    EXPECT_EQ(f.bar->position, 40);
    EXPECT_EQ(f.changes, 2);
    // The page size is stored as given, even beyond the range.
    f.bar->SetPageSize(10, true);
    EXPECT_EQ(f.changes, 2);
    f.bar->SetPageSize(80, true);
    EXPECT_EQ(f.bar->pageSize, 80);
    EXPECT_EQ(f.changes, 3);
    EXPECT_FALSE(f.bar->flags.enabled);
}

TEST(ZeScrollBar, StepIsASixteenthOfThePageAndAtLeastOne)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200);
    const struct
    {
        int32_t page;
        int32_t step;
    } cases[] = {{8, 1}, {16, 1}, {40, 2}, {160, 10}, {0, 1}, {-20, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.page);
        f.bar->SetPageSize(c.page, false);
        EXPECT_EQ(f.bar->GetStep(), c.step);
    }
}

TEST(ZeScrollBar, KeysMoveByStepPageAndToTheEnds)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200);
    struct Case
    {
        const char* name;
        int32_t from, key, expected;
    };
    const Case cases[] = {
        {"End", 0, VK_END, 90},
        {"Page Down near the end", 85, VK_NEXT, 90},
        {"Page Up", 50, VK_PRIOR, 40},
        {"Page Up at the start", 5, VK_PRIOR, 0},
        {"Home", 50, VK_HOME, 0},
        {"Up", 50, VK_UP, 49},
        {"Right moves back", 50, VK_RIGHT, 49},
        {"Down", 50, VK_DOWN, 51},
        {"Left moves forward", 50, VK_LEFT, 51},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.bar->SetPosition(c.from, false);
        f.Key(c.key);
        EXPECT_EQ(f.bar->position, c.expected);
    }
    // Key releases of those keys are taken; other keys go to the base.
    ZeControlMessage up;
    up.code = ZeControlMessage::KeyUp;
    up.key = VK_END;
    EXPECT_EQ(f.bar->OnMessage(up), 1);
}

TEST(ZeScrollBar, WheelMovesBySteppedNotchesRoundedToEven)
{
    StyledScope scope;
    struct Case
    {
        const char* name;
        int32_t orientation, page, delta, expectedMove;
    };
    const Case cases[] = {
        {"small delta counts as one notch", 2, 160, 30, -10},
        {"two notches", 2, 160, 240, -20},
        {"down", 2, 160, -120, 10},
        {"zero", 2, 160, 0, 0},
        {"one and a half notches of step 1 round to 2", 2, 16, 180, -2},
        {"two and a half notches of step 1 round to 2", 2, 16, 300, -2},
        {"horizontal moves forward", 1, 160, 120, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BarFixture f(scope, c.orientation, 200);
        f.bar->SetRange(0, 10000, 5000, c.page, false);
        f.Wheel(c.delta);
        EXPECT_EQ(f.bar->position - 5000, c.expectedMove);
    }
}

TEST(ZeScrollBar, EnsureVisibleScrollsJustEnough)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200);
    struct Case
    {
        const char* name;
        int32_t position, first, last, expected;
    };
    const Case cases[] = {
        {"span longer than the page", 0, 10, 30, 10},
        {"span after the page", 0, 12, 15, 5},
        {"span before the page", 50, 20, 22, 20},
        {"span inside the page", 40, 42, 45, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.bar->SetPosition(c.position, false);
        f.bar->EnsureVisible(c.first, c.last, false);
        EXPECT_EQ(f.bar->position, c.expected);
    }
}

TEST(ZeScrollBar, ThumbCoversThePageAndGrowsToItsMinimumInsideTheTrack)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200); // arrows 16: track 200 - 32 - 1 = 167 pixels
    struct Case
    {
        const char* name;
        int32_t minimum, maximum, position, page, minimumThumb;
        int32_t start, end;
    };
    const Case cases[] = {
        {"a tenth of the track", 0, 99, 0, 10, 1, 16, 33},
        {"grown at the start, pushed inside", 0, 999, 0, 1, 16, 16, 31},
        {"grown in the middle, symmetrically", 0, 999, 500, 1, 16, 92, 107},
        {"grown at the end, pushed inside", 0, 999, 999, 1, 16, 168, 183},
        {"empty range fills the track", 0, -1, 0, 1, 16, 16, 183},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.bar->minimum = c.minimum;
        f.bar->maximum = c.maximum;
        f.bar->position = c.position;
        f.bar->pageSize = c.page;
        f.bar->ComputeThumb(16, c.minimumThumb);
        EXPECT_EQ(f.bar->thumbStart, c.start);
        EXPECT_EQ(f.bar->thumbEnd, c.end);
    }
}

TEST(ZeScrollBar, ArrowsStepAndTheTrackPagesOnPressOnly)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200);
    f.bar->SetRange(0, 999, 500, 160, false); // step 10
    f.bar->ComputeThumb(16, 16);
    struct Case
    {
        const char* name;
        int32_t code, along, expected;
    };
    const Case cases[] = {
        {"first arrow", ZeControlMessage::LeftDown, 3, 490},
        {"second arrow", ZeControlMessage::LeftDown, 195, 510},
        {"release on an arrow does nothing", ZeControlMessage::LeftUp, 3, 500},
        {"track before the thumb", ZeControlMessage::LeftDown, 20, 340},
        {"track after the thumb", ZeControlMessage::LeftDown, 180, 660},
        {"a held button does not repeat", ZeControlMessage::MouseMove, 20, 500},
        {"beyond the bar counts as its end", ZeControlMessage::LeftDown, 900, 510},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.bar->SetPosition(500, false);
        f.bar->ComputeThumb(16, 16);
        f.bar->HandleMouse(16, f.Mouse(c.code, c.along));
        EXPECT_EQ(f.bar->position, c.expected);
        EXPECT_FALSE(f.bar->dragging);
    }
}

TEST(ZeScrollBar, DraggingTheThumbFollowsThePointerUntilRelease)
{
    StyledScope scope;
    for (int32_t orientation : {1, 2})
    {
        SCOPED_TRACE(orientation);
        BarFixture f(scope, orientation, 216); // track of 216 - 32 = 184 pixels for the drag
        f.bar->SetRange(0, 183, 0, 23, false);
        f.bar->ComputeThumb(16, 16);
        ASSERT_EQ(f.bar->thumbStart, 16);
        f.bar->HandleMouse(16, f.Mouse(ZeControlMessage::LeftDown, 20));
        EXPECT_TRUE(f.bar->dragging);
        EXPECT_EQ(f.bar->dragOffset, 4);
        EXPECT_EQ(f.bar->position, 0);
        // The pointer moved by 50 pixels: the thumb start is 50 track pixels on, one unit each.
        f.bar->HandleMouse(16, f.Mouse(ZeControlMessage::MouseMove, 70));
        EXPECT_EQ(f.bar->position, 50);
        // Far past the end: clamped to the last page; the drag goes on outside the thumb.
        f.bar->HandleMouse(16, f.Mouse(ZeControlMessage::MouseMove, 5000));
        EXPECT_EQ(f.bar->position, 161);
        f.bar->HandleMouse(16, f.Mouse(ZeControlMessage::MouseMove, 0));
        EXPECT_EQ(f.bar->position, 0);
        f.bar->HandleMouse(16, f.Mouse(ZeControlMessage::LeftUp, 0));
        EXPECT_FALSE(f.bar->dragging);
        EXPECT_EQ(f.bar->dragOffset, -1);
        EXPECT_EQ(f.changes, 3);
    }
}

TEST(ZeScrollBar, ABarShorterThanItsArrowsNeverDividesByZero)
{
    StyledScope scope;
    BarFixture f(scope, 2, 32);
    f.bar->ComputeThumb(16, 16);
    f.bar->dragging = true;
    f.bar->dragOffset = 0;
    f.bar->HandleMouse(16, f.Mouse(ZeControlMessage::MouseMove, 20));
    EXPECT_EQ(f.bar->position, 0);
}

TEST(ZeScrollBar, CursorShowsArrowsThumbAndTrack)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200);
    f.bar->ComputeThumb(16, 16); // thumb 16..33
    const struct
    {
        int32_t y;
        int32_t cursor;
    } cases[] = {{0, 4}, {15, 4}, {16, 9}, {33, 9}, {34, 0}, {184, 0}, {185, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(f.bar->GetPartCursor(16, ZePoint{3, c.y}), c.cursor);
    }
    f.bar->dragging = true;
    EXPECT_EQ(f.bar->GetPartCursor(16, ZePoint{3, 100}), 9);
    // The style answers with the arrow length of its look.
    f.bar->dragging = false;
    EXPECT_EQ(f.bar->GetHitTestCode(ZePoint{3, 0}, nullptr), 4);
}

TEST(ZeScrollBar, StateRoundTripsAndLayoutWordsReadTheProperties)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200);
    f.bar->SetRange(10, 400, 120, 30, false);
    ZeXMLElement state;
    EXPECT_TRUE(f.bar->SaveState(state));
    EXPECT_EQ(state.GetAttributeString(ZeHashedString(ZeString("pos")), ZeString()), ZeString("120"));
    BarFixture g(scope, 1, 200);
    g.bar->LoadState(state);
    EXPECT_EQ(g.bar->minimum, 10);
    EXPECT_EQ(g.bar->maximum, 400);
    EXPECT_EQ(g.bar->position, 120);
    EXPECT_EQ(g.bar->pageSize, 30);
    EXPECT_EQ(g.changes, 0);

    std::unique_ptr<ZeControl> window = scope.MakeWindow("L");
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window><top><scrollbar id=\"v\"/>"
                                "<scrollbar id=\"h\" vertical=\"0\" mmin=\"5\" mmax=\"50\" pagesize=\"100\" "
                                "position=\"77\"/></top></window>");
    window->LoadProperties(layout);
    auto* v = dynamic_cast<ZeScrollBar*>(window->FindControl(ZeString("v")));
    auto* h = dynamic_cast<ZeScrollBar*>(window->FindControl(ZeString("h")));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(v->IsVertical());
    EXPECT_EQ(v->controlType, 16);
    EXPECT_EQ(v->maximum, 100);
    EXPECT_EQ(v->pageSize, 10);
    EXPECT_FALSE(v->flags.tabStop);
    EXPECT_TRUE(v->flags.useParentHelp);
    EXPECT_EQ(h->controlType, 15);
    EXPECT_EQ(h->layoutRatio.x, 100);
    EXPECT_EQ(h->layoutRatio.y, 0);
    // Stored as read, without clamping.
    EXPECT_EQ(h->minimum, 5);
    EXPECT_EQ(h->maximum, 50);
    EXPECT_EQ(h->pageSize, 100);
    EXPECT_EQ(h->position, 77);
}

TEST(ZeScrollBar, MovesNearTheIntegerLimitsStayClampedInsteadOfWrapping)
{
    StyledScope scope;
    BarFixture f(scope, 2, 200);
    constexpr int32_t kMax = 2147483647;
    constexpr int32_t kMin = -2147483647 - 1;
    f.bar->SetRange(0, kMax, kMax - 500, 1000, false);
    EXPECT_EQ(f.bar->position, kMax - 999);
    f.Key(VK_NEXT);
    EXPECT_EQ(f.bar->position, kMax - 999);
    f.bar->SetRange(kMin, 0, kMin, 1000, false);
    f.Key(VK_PRIOR);
    EXPECT_EQ(f.bar->position, kMin);
    f.Wheel(120 * 1000);
    EXPECT_EQ(f.bar->position, kMin);
    f.bar->EnsureVisible(kMin, kMax, false);
    EXPECT_EQ(f.bar->position, kMin);
}
} // namespace
