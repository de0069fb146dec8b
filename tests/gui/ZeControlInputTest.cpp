// Tests of message routing, focus and the tab ring, hover, capture, keys and window drags, run as
// scripted native message sequences on the headless window system.
#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeOleFileDrag.h"
#include "gui/windowing/ZeCursor.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using guitest::HeadlessScope;
using guitest::StackLayout;

/// Records what reaches its own handler and answers what the test asks.
class Probe : public ZeControl
{
public:
    Probe(ZeControl* parentControl, const char* controlId)
        : ZeControl(parentControl, ZeString::FromUTF8(controlId))
    {
    }

    int32_t OnMessage(ZeControlMessage& m) override
    {
        codes.push_back(m.code);
        if (m.code <= ZeControlMessage::MouseMove)
            pointers.push_back(m.pointerId);
        if (warpOnMove && m.code == ZeControlMessage::MouseMove)
            warped.push_back(SetCursorPosition(ZePoint{1, 1}, ZePoint{-1, -1}, false));
        if (m.code == ZeControlMessage::KeyDown)
            keys.push_back(m.key);
        const int32_t base = ZeControl::OnMessage(m);
        if (endModalOnPress && m.code == ZeControlMessage::LeftDown)
            window->EndModal(endModalOnPress);
        return base ? base : answer;
    }
    bool QueryClose() override
    {
        ++closeQueries;
        return allowClose;
    }
    void DragFinished(ZeControl* target, const ZeString& text, ZePoint point, bool accepted) override
    {
        (void)target;
        (void)text;
        (void)point;
        finishedDrags.push_back(accepted);
    }
    bool DragOver(ZeControl* source, const ZeString& text, ZePoint point) override
    {
        (void)source;
        (void)text;
        (void)point;
        return acceptDrop;
    }
    bool Drop(ZeControl* source, const ZeString& text, ZePoint point) override
    {
        (void)point;
        drops.push_back(text.ToUTF8() + (source == this ? "@self" : ""));
        return acceptDrop;
    }
    int32_t Count(int32_t code) const { return static_cast<int32_t>(std::count(codes.begin(), codes.end(), code)); }

    std::vector<int32_t> codes;
    // The pointer id of each pointer message, in order.
    std::vector<int32_t> pointers;
    // With warpOnMove, each move asks to put the pointer at 1, 1; what that answered.
    bool warpOnMove = false;
    std::vector<ZePoint> warped;
    std::vector<int32_t> keys;
    std::vector<bool> finishedDrags;
    std::vector<std::string> drops;
    bool acceptDrop = false;
    int32_t answer = 0;
    int32_t closeQueries = 0;
    bool allowClose = true;
    int32_t endModalOnPress = 0;
};

/// Counts the posted events of a control once the global event queue runs.
struct EventCounts
{
    int32_t clicks = 0;
    int32_t rightClicks = 0;
    int32_t doubleClicks = 0;
    int32_t presses = 0;
    int32_t notifies = 0;
    std::vector<int32_t> keys;
};

struct Input : ::testing::Test
{
    HeadlessScope scope;
    Probe window{&scope.root, "W"};
    Probe* a = nullptr;
    Probe* b = nullptr;
    Probe* c = nullptr;
    // Kept by the fixture: events a test leaves posted run in TearDown, after its locals are gone.
    std::list<EventCounts> watched;
    ZeHeadlessWindowSystem& Sys() { return scope.system; }

    EventCounts& Watch(ZeControl* c)
    {
        EventCounts* counts = &watched.emplace_back();
        c->ClickEvent.AddHandler(c, [counts](ZeControlEventArgs&) { ++counts->clicks; });
        c->DoubleClickEvent.AddHandler(c, [counts](ZeControlEventArgs&) { ++counts->doubleClicks; });
        c->PressEvent.AddHandler(c, [counts](ZeControlEventArgs&) { ++counts->presses; });
        c->NotifyEvent.AddHandler(c, [counts](ZeControlEventArgs&) { ++counts->notifies; });
        return *counts;
    }

    void SetUp() override
    {
        Sys().CreateNativeWindow(&window);
        auto* layout = new StackLayout(&window);
        a = new Probe(&window, "a");
        b = new Probe(&window, "b");
        c = new Probe(&window, "c");
        for (Probe* p : {a, b, c})
        {
            p->minimalClientSize = {200, 20};
            layout->AddControl(p);
        }
        window.minimalClientSize = {200, 100};
        window.flags.tabStop = false;
        window.ShowWindow();
        window.flags.resizableWidth = false;
        window.flags.resizableHeight = false;
        Pump();
        for (Probe* p : {&window, a, b, c})
            p->codes.clear();
        ZeWindows::s_dragSource = nullptr;
    }
    void TearDown() override
    {
        ZeWindows::s_showControlHelp = nullptr;
        ZeWindows::s_showHelpMenu = nullptr;
        ZeWindows::s_dragSource = nullptr;
        ZeGlobalEventQueue().Run();
    }

    void Pump() { Sys().ProcessMessages(); }
    /// Shows another native window of 50 x 50, which takes the activation from the test's window.
    void ShowOther(Probe& other)
    {
        Sys().CreateNativeWindow(&other);
        other.minimalClientSize = {50, 50};
        other.ShowWindow();
        Pump();
    }
    static ZePoint Centre(const ZeControl* control)
    {
        const ZeSize s = control->GetShownSize();
        return ZePoint{control->windowPosition.x + s.width / 2, control->windowPosition.y + s.height / 2};
    }
    void Key(int32_t key, uint8_t held = 0)
    {
        Sys().PostKey(&window, key, held);
        Pump();
    }
};

TEST_F(Input, ShowingFocusesTheFirstTabStopAndActivates)
{
    EXPECT_EQ(window.focusedControl, a);
    EXPECT_EQ(window.focusedChild, a);
    EXPECT_TRUE(window.flags.active);
    EXPECT_EQ(Sys().activeWindow, &window);
}

// Deleting the control that holds the mouse capture gives the capture back, up the chain and to
// the window system, whether the capture lay below the deleting control or at its own level.
TEST_F(Input, DeletingTheCapturingControlReleasesTheCapture)
{
    {
        SCOPED_TRACE("capture inside a child's subtree");
        auto* inner = new Probe(b, "inner");
        inner->SetCapture();
        ASSERT_EQ(window.captureChild, b);
        ASSERT_EQ(Sys().captureWindow, &window);
        b->DeleteChildren(0);
        EXPECT_EQ(b->children.Count(), 0);
        EXPECT_EQ(window.captureChild, nullptr);
        EXPECT_EQ(Sys().captureWindow, nullptr);
    }
    {
        SCOPED_TRACE("capture held by a child of the window");
        c->SetCapture();
        ASSERT_EQ(window.captureChild, c);
        ASSERT_EQ(Sys().captureWindow, &window);
        window.DeleteChildren(2);
        EXPECT_EQ(window.children.Count(), 2);
        EXPECT_EQ(window.captureChild, nullptr);
        EXPECT_EQ(Sys().captureWindow, nullptr);
        c = nullptr;
    }
}

TEST_F(Input, ClickFocusesCapturesAndPostsOneClick)
{
    const EventCounts& counts = Watch(b);
    Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(b), kModifierLeftButton);
    Pump();
    EXPECT_EQ(window.focusedControl, b);
    EXPECT_EQ(window.captureChild, b);
    EXPECT_EQ(Sys().captureWindow, &window);
    EXPECT_TRUE(b->flags.leftPressed);
    Sys().PostMouse(&window, WM_LBUTTONUP, Centre(b));
    Pump();
    EXPECT_EQ(window.captureChild, nullptr);
    EXPECT_EQ(Sys().captureWindow, nullptr);
    EXPECT_FALSE(b->flags.leftPressed);
    EXPECT_EQ(counts.clicks, 0); // posted, not yet run
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(counts.clicks, 1);
    EXPECT_EQ(a->Count(ZeControlMessage::FocusLost), 1);
    EXPECT_EQ(b->Count(ZeControlMessage::FocusGained), 1);
}

TEST_F(Input, CaptureFollowsThePointerOutsideAndTheReleaseThereDoesNotClick)
{
    const EventCounts& counts = Watch(a);
    Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(a), kModifierLeftButton);
    Sys().PostMouse(&window, WM_MOUSEMOVE, ZePoint{500, 400}, kModifierLeftButton);
    Sys().PostMouse(&window, WM_MOUSEMOVE, Centre(c), kModifierLeftButton);
    Sys().PostMouse(&window, WM_LBUTTONUP, ZePoint{500, 400});
    Pump();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(a->Count(ZeControlMessage::MouseMove), 2);
    EXPECT_EQ(a->Count(ZeControlMessage::LeftUp), 1);
    EXPECT_EQ(c->Count(ZeControlMessage::MouseMove), 0);
    EXPECT_FALSE(c->flags.hovered); // hover does not change while captured
    EXPECT_EQ(counts.clicks, 0);
}

TEST_F(Input, ReleaseOverASiblingThatSawNoPressIsNotHandledThere)
{
    const EventCounts& countsA = Watch(a);
    const EventCounts& countsB = Watch(b);
    a->flags.noCaptureOnClick = true;
    Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(a), kModifierLeftButton);
    Sys().PostMouse(&window, WM_LBUTTONUP, Centre(b));
    Pump();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(b->Count(ZeControlMessage::LeftUp), 0);
    EXPECT_EQ(a->Count(ZeControlMessage::LeftUp), 0);
    EXPECT_EQ(countsA.clicks + countsB.clicks, 0);
}

TEST_F(Input, HoverEntersAndLeavesAlongThePointer)
{
    Sys().PostMouse(&window, WM_MOUSEMOVE, Centre(a));
    Pump();
    EXPECT_TRUE(window.flags.hovered);
    EXPECT_TRUE(a->flags.hovered);
    EXPECT_EQ(window.hoverChild, a);
    EXPECT_EQ(a->Count(11), 1);
    Sys().PostMouse(&window, WM_MOUSEMOVE, Centre(b));
    Pump();
    EXPECT_FALSE(a->flags.hovered);
    EXPECT_EQ(a->Count(ZeControlMessage::CaptureLost), 1);
    EXPECT_TRUE(b->flags.hovered);
    EXPECT_EQ(window.hoverChild, b);
    Sys().GetQueue().Post(ZeWindowSystem::HandleOf(&window), WM_MOUSELEAVE);
    Pump();
    EXPECT_FALSE(b->flags.hovered);
    EXPECT_FALSE(window.flags.hovered);
    EXPECT_EQ(window.hoverChild, nullptr);
}

TEST_F(Input, TabRingAndArrowKeysSkipControlsThatCannotTakeTheFocus)
{
    c->SetEnabled(false);
    struct Step
    {
        const char* name;
        int32_t key;
        uint8_t held;
        Probe* expected;
    };
    const Step steps[] = {
        {"Tab", VK_TAB, 0, b},
        {"Tab wraps past disabled c", VK_TAB, 0, a},
        {"Shift+Tab", VK_TAB, kModifierShift, b},
        {"Left", VK_LEFT, 0, a},
        {"Down", VK_DOWN, 0, b},
        {"Up", VK_UP, 0, a},
        {"Right", VK_RIGHT, 0, b},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        Key(s.key, s.held);
        EXPECT_EQ(window.focusedControl, s.expected);
    }
}

TEST_F(Input, TabWithOneTabStopKeepsTheFocusAndIsAnswered)
{
    b->flags.tabStop = false;
    c->flags.tabStop = false;
    for (int32_t key : {VK_TAB, VK_LEFT, VK_DOWN})
    {
        ZeControlMessage down;
        down.code = ZeControlMessage::KeyDown;
        down.key = key;
        EXPECT_EQ(window.RouteMessage(down), 1);
        ZeControlMessage up = down;
        up.code = ZeControlMessage::KeyUp;
        EXPECT_EQ(window.RouteMessage(up), 1);
        EXPECT_EQ(window.focusedControl, a);
    }
}

TEST_F(Input, DisablingTheParentOfTheFocusMovesItPastTheSubtree)
{
    // a holds two children of its own; the focus sits on the second.
    auto* inner = new StackLayout(a);
    auto* a1 = new Probe(a, "a1");
    auto* a2 = new Probe(a, "a2");
    for (Probe* p : {a1, a2})
    {
        p->minimalClientSize = {200, 10};
        inner->AddControl(p);
    }
    window.flags.minimalSizeValid = false;
    window.LayoutWindow();
    a2->SetFocus();
    ASSERT_EQ(window.focusedControl, a2);
    EXPECT_EQ(window.focusedChild, a);
    EXPECT_EQ(a->focusedChild, a2);
    EXPECT_TRUE(a->HasFocus());
    a->SetEnabled(false);
    EXPECT_EQ(window.focusedControl, b);
    EXPECT_FALSE(a->HasFocus());
}

TEST_F(Input, EscapeClosesOnlyWhenTheWindowAgrees)
{
    const EventCounts& counts = Watch(&window);
    window.allowClose = false;
    Key(VK_ESCAPE);
    EXPECT_EQ(window.closeQueries, 1);
    EXPECT_TRUE(window.flags.visible);
    window.allowClose = true;
    Key(VK_ESCAPE);
    EXPECT_EQ(window.closeQueries, 2);
    EXPECT_FALSE(window.flags.visible);
    EXPECT_FALSE(Sys().IsNativeWindowVisible(&window));
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(counts.notifies, 1);
}

TEST_F(Input, EscapeWithADragPendingCancelsTheDragAndKeepsTheWindow)
{
    ZeWindows::s_dragSource = b;
    ZeWindows::s_dragText = ZeString("text");
    Key(VK_ESCAPE);
    EXPECT_EQ(ZeWindows::s_dragSource, nullptr);
    ASSERT_EQ(a->finishedDrags.size(), 1u); // the focused control ends it
    EXPECT_FALSE(a->finishedDrags[0]);
    EXPECT_EQ(window.closeQueries, 0);
    EXPECT_TRUE(window.flags.visible);
}

ZeControl* g_helpControl = nullptr;
int32_t g_helpCalls = 0;

TEST_F(Input, HelpKeysOpenTheHelpOfTheControlUnderThePointerDespiteShortcuts)
{
    g_helpControl = nullptr;
    g_helpCalls = 0;
    ZeWindows::s_showControlHelp = [](bool asked, ZeControl* control)
    {
        EXPECT_FALSE(asked);
        g_helpControl = control;
        ++g_helpCalls;
    };
    int32_t shortcutRuns = 0;
    window.KeyEvent.AddKeyHandler(&window, ZeKeyFilter{VK_F1, 0, false, false},
                                  [&shortcutRuns](ZeKeyEventArgs&) { ++shortcutRuns; });
    Sys().PostMouse(&window, WM_MOUSEMOVE, Centre(c));
    Key(VK_F1);
    EXPECT_EQ(g_helpCalls, 1);
    EXPECT_EQ(g_helpControl, c);
    Key('H', kModifierControl);
    EXPECT_EQ(g_helpCalls, 2);
    window.flags.helpKeys = false;
    Key(VK_F1);
    EXPECT_EQ(g_helpCalls, 2);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(shortcutRuns, 2); // the shortcut was posted both times as well
}

TEST_F(Input, KeyFiltersMatchExactlyOrWithExtraModifiersAllowed)
{
    struct Case
    {
        const char* name;
        ZeKeyFilter filter;
        int32_t key;
        uint8_t held;
        bool matches;
    };
    const Case cases[] = {
        {"exact", {'S', kModifierControl, false, false}, 'S', kModifierControl, true},
        {"extra refused", {'S', kModifierControl, false, false}, 'S', kModifierControl | kModifierShift, false},
        {"extra allowed", {'S', kModifierControl, true, false}, 'S', kModifierControl | kModifierShift, true},
        {"missing modifier", {'S', kModifierControl, true, false}, 'S', kModifierShift, false},
        {"other key", {'S', 0, true, false}, 'T', 0, false},
        {"button bits cleared on key down", {'S', 0, false, false}, 'S', kModifierLeftButton, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Probe w{&scope.root, "K"};
        std::vector<int32_t> seen;
        w.KeyEvent.AddKeyHandler(&w, k.filter, [&seen](ZeKeyEventArgs& args) { seen.push_back(args.key); });
        ZeControlMessage m;
        m.code = ZeControlMessage::KeyDown;
        m.key = k.key;
        m.modifiers = k.held;
        EXPECT_EQ(w.RouteMessage(m) != 0, k.matches);
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(seen.size(), k.matches ? 1u : 0u);
    }
}

TEST_F(Input, PreviewFiltersSeeKeysBeforeTheFocusedControl)
{
    int32_t previews = 0;
    window.KeyEvent.AddKeyHandler(&window, ZeKeyFilter{VK_TAB, 0, false, true},
                                  [&previews](ZeKeyEventArgs& args) { previews += args.preview ? 1 : 100; });
    Key(VK_TAB);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(window.focusedControl, a); // consumed before the tab ring moved
    EXPECT_EQ(a->Count(ZeControlMessage::KeyDown), 0);
}

TEST_F(Input, OneKeyPostsOneRecordHoweverManyHandlersMatch)
{
    int32_t calls = 0;
    for (int i = 0; i < 3; ++i)
        window.KeyEvent.AddKeyHandler(&window, ZeKeyFilter{'Q', 0, true, false},
                                      [&calls](ZeKeyEventArgs&) { ++calls; });
    Key('Q');
    EXPECT_EQ(window.KeyEvent.GetPendingCount(), 1);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(calls, 3);
}

ZeControl* g_menuControl = nullptr;

TEST_F(Input, RightClickOnAControlWithHelpOpensTheMenuUnlessItHasAHandler)
{
    g_menuControl = nullptr;
    ZeWindows::s_showHelpMenu = [](ZeControl* control) { g_menuControl = control; };
    b->SetHelp(ZeString("Helps."));
    Sys().PostClick(&window, Centre(b), WM_RBUTTONDOWN);
    Pump();
    EXPECT_EQ(g_menuControl, b);
    g_menuControl = nullptr;
    int32_t rightClicks = 0;
    b->RightClickEvent.AddHandler(b, [&rightClicks](ZeControlEventArgs&) { ++rightClicks; });
    Sys().PostClick(&window, Centre(b), WM_RBUTTONDOWN);
    Pump();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(g_menuControl, nullptr);
    EXPECT_EQ(rightClicks, 1);
}

TEST_F(Input, UnhandledPressesAreAnsweredByTheirButtonAndTheCaptionOption)
{
    struct Case
    {
        const char* name;
        int32_t code;
        bool styleCaption;
        bool decoration;
        int32_t expected;
    };
    const Case cases[] = {
        {"right press", ZeControlMessage::RightDown, false, false, 1},
        {"middle press", ZeControlMessage::MiddleDown, false, false, 1},
        {"left press, no caption", ZeControlMessage::LeftDown, false, false, 0},
        {"left press, caption", ZeControlMessage::LeftDown, true, false, 1},
        {"right press on decoration", ZeControlMessage::RightDown, false, true, 0},
    };
    window.flags.movableByBackground = false;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        window.flags.styleCaption = k.styleCaption;
        b->flags.decoration = k.decoration;
        ZeControlMessage m;
        m.code = k.code;
        const ZePoint at = Centre(b);
        m.x = at.x;
        m.y = at.y;
        EXPECT_EQ(b->RouteMessage(m), k.expected);
        b->ReleaseCapture();
    }
}

TEST_F(Input, MessageEventCanStopAPointerMessageButLeftUpStillRuns)
{
    const EventCounts& counts = Watch(b);
    b->MessageEvent.AddHandler(b, [](ZeControlEventArgs& args) { args.code = -1; });
    Sys().PostClick(&window, Centre(b));
    Pump();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(b->Count(ZeControlMessage::LeftDown), 0);
    EXPECT_EQ(b->Count(ZeControlMessage::LeftUp), 0); // no press was seen, so no release either
    EXPECT_EQ(counts.clicks, 0);
}

TEST_F(Input, UnhandledDoubleClickArrivesAsAPress)
{
    const EventCounts& counts = Watch(b);
    Sys().PostMouse(&window, WM_LBUTTONDBLCLK, Centre(b), kModifierLeftButton);
    Pump();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(b->Count(ZeControlMessage::LeftDoubleClick), 1);
    EXPECT_EQ(b->Count(ZeControlMessage::LeftDown), 1);
    EXPECT_EQ(counts.doubleClicks, 1);
    b->answer = 1;
    Sys().PostMouse(&window, WM_LBUTTONDBLCLK, Centre(b), kModifierLeftButton);
    Pump();
    EXPECT_EQ(b->Count(ZeControlMessage::LeftDown), 1);
}

TEST_F(Input, WheelCarriesItsDeltaToTheControlUnderThePointer)
{
    Sys().PostMouse(&window, WM_MOUSEWHEEL, Centre(b), 0, -240);
    Pump();
    EXPECT_EQ(b->Count(ZeControlMessage::Wheel), 1);
    EXPECT_EQ(a->Count(ZeControlMessage::Wheel), 0);
}

TEST_F(Input, ResizeEdgesTakeTheCornerWidthAndAQuarterAlongTheSides)
{
    window.flags.resizableWidth = true;
    window.flags.resizableHeight = true;
    // The children cover the top 60 rows; below them is background. The zone is 24 in the
    // corners and 6 along the sides.
    const ZeSize s = window.size;
    struct Case
    {
        const char* name;
        ZePoint at;
        uint8_t edges;
        int32_t cursor;
    };
    const Case cases[] = {
        {"bottom-right corner", {s.width - 20, s.height - 20}, 2 | 8, 10},
        {"bottom-left corner", {3, s.height - 3}, 1 | 8, 10},
        {"bottom side inside the quarter", {100, s.height - 5}, 8, 11},
        {"bottom side outside the quarter", {100, s.height - 7}, 0, 0},
        {"left side", {5, 70}, 1, 12},
        {"edge covered by a child", {2, 30}, 0, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(window.GetResizeEdges(k.at), k.edges);
        EXPECT_EQ(window.GetHitTestCode(k.at, nullptr), k.cursor);
    }
    window.MaximizeWindow();
    EXPECT_TRUE(window.IsMaximized());
    EXPECT_EQ(window.GetResizeEdges(ZePoint{3, window.size.height - 3}), 0);
}

TEST_F(Input, DraggingTheBackgroundMovesTheWindowButNotWhenMaximized)
{
    window.flags.styleCaption = false;
    const ZePoint start = window.position;
    Sys().PostMouse(&window, WM_LBUTTONDOWN, ZePoint{100, 80}, kModifierLeftButton);
    Pump();
    EXPECT_TRUE(window.flags.moving);
    Sys().PostMouse(&window, WM_MOUSEMOVE, ZePoint{110, 95}, kModifierLeftButton);
    Pump();
    EXPECT_EQ(window.position.x, start.x + 10);
    EXPECT_EQ(window.position.y, start.y + 15);
    EXPECT_EQ(Sys().GetNativeRect(&window).x1, start.x + 10);
    // Two moves the desktop queued before the window followed the first are both relative to
    // where the window was then: it ends where the pointer is, not past it.
    Sys().PostMouse(&window, WM_MOUSEMOVE, ZePoint{110, 95}, kModifierLeftButton);
    Sys().PostMouse(&window, WM_MOUSEMOVE, ZePoint{120, 110}, kModifierLeftButton);
    Pump();
    EXPECT_EQ(window.position.x, start.x + 30);
    EXPECT_EQ(window.position.y, start.y + 45);
    Sys().PostMouse(&window, WM_LBUTTONUP, ZePoint{100, 80});
    Pump();
    EXPECT_FALSE(window.flags.moving);
    EXPECT_FALSE(window.flags.dragHeld);

    // Only a window resizable both ways may stay maximised.
    window.flags.resizableWidth = true;
    window.flags.resizableHeight = true;
    window.MaximizeWindow();
    const ZePoint maximized = window.position;
    Sys().PostMouse(&window, WM_LBUTTONDOWN, ZePoint{100, 80}, kModifierLeftButton);
    Sys().PostMouse(&window, WM_MOUSEMOVE, ZePoint{140, 90}, kModifierLeftButton);
    Sys().PostMouse(&window, WM_LBUTTONUP, ZePoint{140, 90});
    Pump();
    EXPECT_EQ(window.position.x, maximized.x);
    EXPECT_EQ(window.position.y, maximized.y);
}

// A move or a resize that starts before the window has heard of a move by the desktop starts from
// where the native window is: a resize from the left edge keeps the native window's right edge
// instead of taking the window back to its old place.
TEST_F(Input, AWindowDragStartsFromWhereTheNativeWindowIs)
{
    window.flags.resizableWidth = true;
    struct Case
    {
        const char* name;
        uint8_t edges;
    };
    for (const Case& k : {Case{"move", 0}, Case{"left edge", 1}})
    {
        SCOPED_TRACE(k.name);
        const ZeRect before = Sys().GetNativeRect(&window);
        const ZePoint moved{before.x1 + 70, before.y1 + 40};
        Sys().PostDesktopMove(&window, moved); // its notice waits in the queue
        const ZePoint press{0, 20};
        Sys().cursorScreen = ZePoint{moved.x + press.x, moved.y + press.y};
        if (k.edges == 0)
            window.BeginWindowMove(press);
        else
            window.BeginWindowDrag(press, k.edges);
        EXPECT_EQ(window.position, moved);
        EXPECT_TRUE(window.EndWindowDrag(press));
        EXPECT_EQ(Sys().GetNativeRect(&window).x1, moved.x);
        EXPECT_EQ(Sys().GetNativeRect(&window).x2, before.x2 + 70);
        Pump();
        EXPECT_EQ(window.position, moved);
    }
}

TEST_F(Input, ResizingFromTheEdgesKeepsTheMinimalSize)
{
    window.flags.resizableWidth = true;
    window.flags.resizableHeight = true;
    window.minimalSize = {150, 80};
    const ZeRect before = window.GetWindowRect();
    const int32_t h = window.size.height;
    // Right edge dragged 30 further out.
    Sys().PostMouse(&window, WM_LBUTTONDOWN, ZePoint{window.size.width - 2, h - 30}, kModifierLeftButton);
    Pump();
    ASSERT_EQ(window.resizeEdges, 2);
    Sys().PostMouse(&window, WM_MOUSEMOVE, ZePoint{window.size.width - 2 + 30, h - 30}, kModifierLeftButton);
    Sys().PostMouse(&window, WM_LBUTTONUP, ZePoint{window.size.width - 2 + 30, h - 30});
    Pump();
    EXPECT_EQ(window.resizeEdges, 0);
    EXPECT_EQ(window.GetWindowRect().x2, before.x2 + 30);
    EXPECT_EQ(window.GetWindowRect().x1, before.x1);
    // Left edge dragged far right: the width stops at the minimum and the right edge stays.
    const ZeRect wide = window.GetWindowRect();
    Sys().PostMouse(&window, WM_LBUTTONDOWN, ZePoint{1, h - 30}, kModifierLeftButton);
    Pump();
    ASSERT_EQ(window.resizeEdges, 1);
    Sys().PostMouse(&window, WM_MOUSEMOVE, ZePoint{190, h - 30}, kModifierLeftButton);
    Sys().PostMouse(&window, WM_LBUTTONUP, ZePoint{190, h - 30});
    Pump();
    EXPECT_EQ(window.size.width, 150);
    EXPECT_EQ(window.GetWindowRect().x2, wide.x2);
    // Right edge out again, then the left edge 21 out: the moves and the release all queued
    // before the window followed the first are relative to its place before the drag, and the
    // left edge ends under the pointer.
    Sys().PostMouse(&window, WM_LBUTTONDOWN, ZePoint{window.size.width - 2, h - 30}, kModifierLeftButton);
    Sys().PostMouse(&window, WM_MOUSEMOVE, ZePoint{window.size.width - 2 + 60, h - 30}, kModifierLeftButton);
    Sys().PostMouse(&window, WM_LBUTTONUP, ZePoint{window.size.width - 2 + 60, h - 30});
    Pump();
    const ZeRect widened = window.GetWindowRect();
    ASSERT_EQ(widened.x2, wide.x2 + 60);
    Sys().PostMouse(&window, WM_LBUTTONDOWN, ZePoint{1, h - 30}, kModifierLeftButton);
    Pump();
    ASSERT_EQ(window.resizeEdges, 1);
    Sys().PostMouse(&window, WM_MOUSEMOVE, ZePoint{11, h - 30}, kModifierLeftButton);
    Sys().PostMouse(&window, WM_MOUSEMOVE, ZePoint{21, h - 30}, kModifierLeftButton);
    Sys().PostMouse(&window, WM_LBUTTONUP, ZePoint{21, h - 30});
    Pump();
    EXPECT_EQ(window.GetWindowRect().x1, widened.x1 + 21);
    EXPECT_EQ(window.GetWindowRect().x2, widened.x2);
}

TEST_F(Input, PointerInputOfAnInactiveWindowActivatesOnPressOnly)
{
    Probe other{&scope.root, "O"};
    ShowOther(other);
    EXPECT_TRUE(other.flags.active);
    EXPECT_FALSE(window.flags.active);
    Sys().PostMouse(&window, WM_MOUSEMOVE, Centre(b));
    Pump();
    EXPECT_EQ(b->Count(ZeControlMessage::MouseMove), 0);
    Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(b), kModifierLeftButton);
    Pump();
    EXPECT_TRUE(window.flags.active);
    EXPECT_FALSE(other.flags.active);
    EXPECT_EQ(b->Count(ZeControlMessage::LeftDown), 1);
    EXPECT_EQ(window.focusedControl, b);
}

// A touch activates an inactive window as a press does and reaches the control it touched; a
// control that works in inactive windows takes it without the activation.
TEST_F(Input, ATouchOnAnInactiveWindowActivatesItUnlessItsControlWorksInactive)
{
    Probe other{&scope.root, "O"};
    ShowOther(other);
    ASSERT_FALSE(window.flags.active);
    b->answer = 1;
    b->flags.worksInactive = true;
    Sys().PostTouch(&window, WM_POINTERDOWN, 1, Centre(b));
    Sys().PostTouch(&window, WM_POINTERUP, 1, Centre(b));
    Pump();
    EXPECT_FALSE(window.flags.active);
    EXPECT_EQ(b->Count(ZeControlMessage::LeftDown), 1);
    EXPECT_EQ(b->Count(ZeControlMessage::LeftUp), 1);
    b->codes.clear();
    b->flags.worksInactive = false;
    Sys().clockMs += 1000; // no double tap
    Sys().PostTouch(&window, WM_POINTERDOWN, 1, Centre(b));
    Sys().PostTouch(&window, WM_POINTERUP, 1, Centre(b));
    Pump();
    EXPECT_TRUE(window.flags.active);
    EXPECT_FALSE(other.flags.active);
    EXPECT_EQ(b->Count(ZeControlMessage::LeftDown), 1);
    EXPECT_EQ(b->Count(ZeControlMessage::LeftUp), 1);
    ZeGlobalEventQueue().Run();
}

// In a window that every pointer message activates, a move into it while it is inactive activates it
// and reaches the control under the pointer as well.
TEST_F(Input, AMoveIntoAnInactiveWindowThatAnyMessageActivatesIsHandled)
{
    Probe other{&scope.root, "O"};
    ShowOther(other);
    ASSERT_FALSE(window.flags.active);
    window.flags.activateOnAnyClick = true;
    Sys().PostMouse(&window, WM_MOUSEMOVE, Centre(b));
    Pump();
    EXPECT_TRUE(window.flags.active);
    EXPECT_EQ(b->Count(ZeControlMessage::MouseMove), 1);
}

// Moving a window keeps it inside the work area: past the right or bottom edge it is put back on
// that edge; a window wider or taller than the work area keeps its left or top edge on it.
TEST_F(Input, MovingAWindowKeepsItInsideTheWorkArea)
{
    const ZeSize s = window.GetShownSize();
    const ZeRect wide{100, 50, 100 + s.width + 99, 50 + s.height + 99};
    const ZeRect narrow{100, 50, 100 + s.width / 2, 50 + s.height / 2};
    struct Case
    {
        const char* name;
        ZeRect area;
        ZePoint to;
        ZePoint expected;
    };
    const Case cases[] = {
        {"inside", wide, {120, 70}, {120, 70}},
        {"past the right edge", wide, {5000, 70}, {wide.x2 - s.width + 1, 70}},
        {"past the bottom edge", wide, {120, 5000}, {120, wide.y2 - s.height + 1}},
        {"before the left and top edges", wide, {-400, -400}, {100, 50}},
        {"wider and taller than the area", narrow, {5000, 5000}, {100, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sys().workArea = c.area;
        window.MoveWindowTo(c.to);
        EXPECT_EQ(window.position.x, c.expected.x);
        EXPECT_EQ(window.position.y, c.expected.y);
        const ZeRect native = Sys().GetNativeRect(&window);
        EXPECT_EQ(native.x1, c.expected.x);
        EXPECT_EQ(native.y1, c.expected.y);
    }
}

// The work area that keeps the window in is the one of the monitor at the new place, not of the
// monitor the window is leaving: a popup shown at the cursor on a second monitor stays there.
TEST_F(Input, MovingAWindowToAnotherMonitorKeepsItInsideThatMonitor)
{
    const ZeSize s = window.GetShownSize();
    Sys().workArea = ZeRect{0, 0, 1919, 1079};
    Sys().otherWorkAreas = {ZeRect{1920, 0, 3839, 1079}};
    window.MoveWindowTo(ZePoint{100, 100});
    ASSERT_EQ(window.position, (ZePoint{100, 100}));
    struct Case
    {
        const char* name;
        ZePoint to;
        ZePoint expected;
    };
    const Case cases[] = {
        {"inside the second monitor", {3000, 500}, {3000, 500}},
        {"past the second monitor's right edge", {3830, 500}, {3839 - s.width + 1, 500}},
        {"back on the first monitor", {1000, 200}, {1000, 200}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        window.MoveWindowTo(c.to);
        EXPECT_EQ(window.position, c.expected);
        EXPECT_EQ(Sys().GetNativeRect(&window).x1, c.expected.x);
    }
}

// A popup placed below a control is centred on it and kept inside the work area: past the bottom
// or right edge it is moved back onto that edge, past the left edge onto the left edge.
TEST_F(Input, APopupPlacedBelowAControlStaysInsideTheWorkArea)
{
    Probe popup{&scope.root, "P"};
    popup.minimalClientSize = {120, 60};
    Sys().workArea = ZeRect{-4000, -4000, 4000, 4000};
    popup.PlaceBelow(b);
    const ZeSize p = popup.GetShownSize();
    ASSERT_GT(p.width, 0);
    const ZeSize anchor = b->GetShownSize();
    const ZePoint origin{window.position.x + b->windowPosition.x, window.position.y + b->windowPosition.y};
    const ZePoint below{origin.x + (anchor.width - p.width) / 2, origin.y + anchor.height};
    struct Case
    {
        const char* name;
        ZeRect area;
        ZePoint expected;
    };
    const Case cases[] = {
        {"room below", {-4000, -4000, 4000, 4000}, below},
        {"past the bottom edge",
         {-4000, -4000, 4000, below.y + p.height / 2},
         {below.x, below.y + p.height / 2 - p.height + 1}},
        {"past the right edge",
         {-4000, -4000, below.x + p.width / 2, 4000},
         {below.x + p.width / 2 - p.width + 1, below.y}},
        {"before the left edge", {below.x + 10, -4000, 4000, 4000}, {below.x + 10, below.y}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sys().workArea = c.area;
        popup.PlaceBelow(b);
        EXPECT_EQ(popup.position, c.expected);
        EXPECT_EQ(Sys().GetNativeRect(&popup).y1, c.expected.y);
    }
}

// The desktop learns who owns a window: when the owner is set, when it changes or goes, and when
// the native window of a window that already had an owner is made later.
TEST_F(Input, TheWindowSystemIsToldEachWindowsOwner)
{
    Probe dialog{&scope.root, "D"};
    Sys().CreateNativeWindow(&dialog);
    dialog.flags.ownerOnTop = true;
    dialog.SetOwnerWindow(&window);
    bool onTop = false;
    EXPECT_EQ(Sys().GetNativeOwner(&dialog, &onTop), &window);
    EXPECT_TRUE(onTop);
    dialog.SetOwnerWindow(nullptr);
    EXPECT_EQ(Sys().GetNativeOwner(&dialog), nullptr);

    Probe later{&scope.root, "L"};
    later.SetOwnerWindow(&window);
    EXPECT_EQ(Sys().GetNativeOwner(&later), nullptr) << "no native window yet";
    Sys().CreateNativeWindow(&later);
    EXPECT_EQ(Sys().GetNativeOwner(&later, &onTop), &window);
    EXPECT_FALSE(onTop);
}

TEST_F(Input, ActivatingAWindowEndsTheCaptureAndTellsItsHolder)
{
    Probe other{&scope.root, "O"};
    Sys().CreateNativeWindow(&other);
    other.minimalClientSize = {100, 40};
    other.ShowWindow();
    for (ZeControl* activated : {static_cast<ZeControl*>(&other), static_cast<ZeControl*>(&window)})
    {
        SCOPED_TRACE(activated == &window ? "the holder itself" : "another window");
        window.ActivateWindow();
        Pump();
        Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(b), kModifierLeftButton);
        Pump();
        ASSERT_EQ(window.captureChild, b);
        ASSERT_EQ(Sys().captureWindow, &window);
        const auto lost = std::count(b->codes.begin(), b->codes.end(), ZeControlMessage::CaptureLost);
        activated->ActivateWindow();
        EXPECT_EQ(Sys().captureWindow, nullptr);
        EXPECT_EQ(window.captureChild, nullptr);
        EXPECT_EQ(std::count(b->codes.begin(), b->codes.end(), ZeControlMessage::CaptureLost), lost + 1);
        Sys().PostMouse(&window, WM_LBUTTONUP, Centre(b));
        Pump();
    }
}

TEST_F(Input, AWindowWhoseNativeWindowGoesLeavesItsOwner)
{
    auto owner = std::make_unique<Probe>(&scope.root, "O");
    Sys().CreateNativeWindow(owner.get());
    Probe dialog{&scope.root, "D"};
    Sys().CreateNativeWindow(&dialog);
    dialog.SetOwnerWindow(owner.get());
    ASSERT_EQ(owner->ownedWindows.Count(), 1);
    Sys().DestroyNativeWindow(&dialog);
    EXPECT_EQ(owner->ownedWindows.Count(), 0);
    EXPECT_EQ(dialog.ownerWindow, nullptr);
    // The owner goes first: the dialog is left with no pointer to it, and its own end is quiet.
    owner.reset();
    EXPECT_EQ(dialog.ownerWindow, nullptr);
}

// A window that goes takes its owned windows off the screen: a plain one is hidden, a non-blocking
// modal one ends with result 2, and the windows they own in turn are closed.
TEST_F(Input, DeletingAWindowHidesTheWindowsItOwns)
{
    for (const bool modal : {false, true})
    {
        SCOPED_TRACE(modal ? "non-blocking modal" : "plain");
        auto owner = std::make_unique<Probe>(&scope.root, "O");
        Sys().CreateNativeWindow(owner.get());
        owner->minimalClientSize = {80, 60};
        owner->ShowWindow();
        Probe dialog{&scope.root, "D"};
        Probe inner{&scope.root, "I"};
        for (Probe* w : {&dialog, &inner})
        {
            Sys().CreateNativeWindow(w);
            w->minimalClientSize = {40, 30};
        }
        dialog.SetOwnerWindow(owner.get());
        inner.SetOwnerWindow(&dialog);
        if (modal)
            dialog.ShowModalNonBlocking();
        else
            dialog.ShowWindow();
        inner.ShowWindow();
        Pump();
        ASSERT_TRUE(Sys().IsNativeWindowVisible(&dialog));
        ASSERT_TRUE(Sys().IsNativeWindowVisible(&inner));
        owner.reset();
        EXPECT_EQ(dialog.ownerWindow, nullptr);
        EXPECT_FALSE(Sys().IsNativeWindowVisible(&dialog));
        EXPECT_FALSE(Sys().IsNativeWindowVisible(&inner));
        EXPECT_FALSE(dialog.flags.visible);
        EXPECT_EQ(dialog.modalResult, modal ? 2 : 0);
        inner.SetOwnerWindow(nullptr);
    }
    ZeGlobalEventQueue().Run();
}

TEST_F(Input, ModalRunEndsWithTheResultAndBlocksItsOwner)
{
    Probe dialog{&scope.root, "D"};
    Sys().CreateNativeWindow(&dialog);
    dialog.ownerWindow = &window;
    window.ownedWindows.Add(&dialog);
    dialog.minimalClientSize = {60, 40};
    dialog.endModalOnPress = 5;
    // Queued before the run: a click on the owner (blocked, dropped) then one on the dialog.
    Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(b), kModifierLeftButton);
    Sys().PostMouse(&dialog, WM_LBUTTONDOWN, ZePoint{10, 10}, kModifierLeftButton);
    EXPECT_EQ(dialog.RunModal(), 5);
    EXPECT_EQ(b->Count(ZeControlMessage::LeftDown), 0);
    EXPECT_FALSE(dialog.flags.visible);
    EXPECT_FALSE(dialog.flags.modal);
    EXPECT_TRUE(window.AcceptsInput());
    window.ownedWindows.Clear();
}

// The desktop gives the focus to the owner of an open modal dialog (a window switch, a click that
// the window manager turns into a focus change): the focus goes back to the dialog at once, and the
// owner neither turns active nor hands its controls the focus.
TEST_F(Input, FocusGivenToTheOwnerOfAModalWindowGoesBackToTheModalWindow)
{
    Probe dialog{&scope.root, "D"};
    Sys().CreateNativeWindow(&dialog);
    dialog.SetOwnerWindow(&window);
    dialog.minimalClientSize = {60, 40};
    dialog.ShowModalNonBlocking();
    Pump();
    ASSERT_TRUE(dialog.flags.active);
    ASSERT_FALSE(window.flags.active);
    a->codes.clear();

    Sys().ActivateNativeWindow(&window);
    Pump();
    EXPECT_EQ(Sys().activeWindow, &dialog);
    EXPECT_TRUE(dialog.flags.active);
    EXPECT_FALSE(window.flags.active);
    EXPECT_EQ(a->Count(ZeControlMessage::FocusGained), 0);

    // Once the dialog is gone the owner takes the focus as usual.
    dialog.CloseWindow();
    Pump();
    EXPECT_EQ(Sys().activeWindow, &window);
    EXPECT_TRUE(window.flags.active);
    dialog.SetOwnerWindow(nullptr);
}

TEST_F(Input, ModalRunWithoutANativeWindowAnswersTwo)
{
    Probe loose{&scope.root, "L"};
    EXPECT_EQ(loose.RunModal(), 2);
}

TEST_F(Input, ClosingABlockingModalWindowAnswersTwo)
{
    Probe dialog{&scope.root, "D"};
    Sys().CreateNativeWindow(&dialog);
    dialog.minimalClientSize = {60, 40};
    dialog.KeyEvent.AddKeyHandler(&dialog, ZeKeyFilter{'X', 0, false, true}, [](ZeKeyEventArgs&) {});
    // Escape asks QueryClose and closes: the loop ends with 2.
    Sys().PostKey(&dialog, VK_ESCAPE);
    EXPECT_EQ(dialog.RunModal(), 2);
    EXPECT_EQ(dialog.closeQueries, 1);
}

TEST_F(Input, PopUpClosesWhenAnotherWindowIsActivatedUnlessItOwnsAModalWindow)
{
    Probe popup{&scope.root, "P"};
    Sys().CreateNativeWindow(&popup);
    popup.ownerWindow = &window;
    window.ownedWindows.Add(&popup);
    popup.minimalClientSize = {40, 40};
    popup.flags.closeOnDeactivate = true;
    popup.ShowModalNonBlocking();
    Pump();
    EXPECT_TRUE(popup.flags.active);
    EXPECT_TRUE(popup.flags.closeOnDeactivate);

    // First with a modal window of its own open: the pop-up stays.
    Probe inner{&scope.root, "I"};
    Sys().CreateNativeWindow(&inner);
    inner.ownerWindow = &popup;
    popup.ownedWindows.Add(&inner);
    inner.minimalClientSize = {20, 20};
    inner.ShowModalNonBlocking();
    Pump();
    EXPECT_TRUE(popup.flags.visible);
    popup.ownedWindows.Clear();
    inner.ownerWindow = nullptr;
    inner.HideWindow();

    // A window shown meanwhile takes the focus without closing it: a pop-up just shown may lose
    // the focus for a moment.
    Probe other{&scope.root, "O"};
    Sys().CreateNativeWindow(&other);
    other.minimalClientSize = {20, 20};
    other.ShowWindow();
    Pump();
    EXPECT_TRUE(popup.flags.visible);
    Sys().clockMs += 1000;
    popup.ActivateWindow();
    Pump();
    // A click into the other window later closes it with result 2.
    Sys().PostMouse(&other, WM_LBUTTONDOWN, ZePoint{5, 5}, kModifierLeftButton);
    Pump();
    EXPECT_EQ(popup.modalResult, 2);
    EXPECT_FALSE(popup.flags.visible);
    window.ownedWindows.Clear();
}

TEST_F(Input, DragFromOneControlToAnotherShowsTheCursorAndReportsTheDrop)
{
    struct Case
    {
        const char* name;
        bool accept;
        int32_t cursor;
    };
    for (const Case& k : {Case{"accepted", true, 14}, Case{"refused", false, 15}})
    {
        SCOPED_TRACE(k.name);
        a->finishedDrags.clear();
        c->drops.clear();
        c->acceptDrop = k.accept;
        Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(a), kModifierLeftButton);
        Pump();
        ZeControl::StartDragDrop(a, ZeString::Borrow("item"));
        EXPECT_EQ(window.captureChild, nullptr); // later moves go where the pointer is
        Sys().PostMouse(&window, WM_MOUSEMOVE, Centre(c), kModifierLeftButton);
        Pump();
        EXPECT_EQ(Sys().cursorKind, k.cursor);
        Sys().PostMouse(&window, WM_LBUTTONUP, Centre(c));
        Pump();
        ASSERT_EQ(c->drops.size(), 1u);
        EXPECT_EQ(c->drops[0], "item");
        ASSERT_EQ(a->finishedDrags.size(), 1u);
        EXPECT_EQ(a->finishedDrags[0], k.accept);
        EXPECT_FALSE(a->flags.leftPressed);
        EXPECT_FALSE(c->flags.leftPressed);
        EXPECT_EQ(window.captureChild, nullptr);
        EXPECT_EQ(Sys().captureWindow, nullptr);
        EXPECT_EQ(ZeWindows::s_dragSource, nullptr);
    }
}

// A drag started in another window moves over and drops on this one while it stays inactive; other
// pointer input of the inactive window still only takes the activation.
TEST_F(Input, ADragFromAnotherWindowDropsOnAnInactiveWindow)
{
    Probe other{&scope.root, "Other"};
    ShowOther(other);
    ASSERT_FALSE(window.flags.active);
    c->acceptDrop = true;
    Sys().PostMouse(&other, WM_LBUTTONDOWN, Centre(&other), kModifierLeftButton);
    Pump();
    ZeControl::StartDragDrop(&other, ZeString::Borrow("item"));
    Sys().PostMouse(&window, WM_MOUSEMOVE, Centre(c), kModifierLeftButton);
    Pump();
    EXPECT_EQ(Sys().cursorKind, 14) << "the target takes it";
    Sys().PostMouse(&window, WM_LBUTTONUP, Centre(c));
    Pump();
    ASSERT_EQ(c->drops.size(), 1u);
    EXPECT_EQ(c->drops[0], "item");
    ASSERT_EQ(other.finishedDrags.size(), 1u);
    EXPECT_TRUE(other.finishedDrags[0]);
    EXPECT_EQ(ZeWindows::s_dragSource, nullptr);
    EXPECT_FALSE(window.flags.active) << "the drop does not activate the window";
    // The native system sends the moves and the release of a held button to the window the press
    // began in: while a drag runs they reach the window under the pointer.
    c->drops.clear();
    ZeControl::StartDragDrop(&other, ZeString::Borrow("again"));
    const ZeRect from = Sys().GetNativeRect(&other);
    const ZeRect to = Sys().GetNativeRect(&window);
    // A point of c beside the other window, which stands over the middle of this one.
    const ZePoint over{to.x1 - from.x1 + 10, to.y1 - from.y1 + Centre(c).y};
    Sys().PostMouse(&other, WM_MOUSEMOVE, over, kModifierLeftButton);
    Sys().PostMouse(&other, WM_LBUTTONUP, over);
    Pump();
    ASSERT_EQ(c->drops.size(), 1u);
    EXPECT_EQ(c->drops[0], "again");
    ASSERT_EQ(other.finishedDrags.size(), 2u);
    EXPECT_TRUE(other.finishedDrags[1]);
    // Without a drag the release over the inactive window reaches nothing.
    c->codes.clear();
    Sys().PostMouse(&window, WM_LBUTTONUP, Centre(c));
    Pump();
    EXPECT_EQ(c->Count(ZeControlMessage::LeftUp), 0);
}

// Without a desktop to drag to (the headless window system) the file drag answers at once as not
// dropped, and the press ends all the same.
TEST_F(Input, AFileDragOutEndsThePressWithoutADesktop)
{
    EXPECT_FALSE(ZeOleFileDrag::Run(ZeString::Borrow("/tmp/a.wav")));
    Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(a), kModifierLeftButton);
    Pump();
    ASSERT_TRUE(a->flags.leftPressed);
    ASSERT_TRUE(a->HoldsCapture());
    a->StartFileDragDrop(ZeString::Borrow("/tmp/a.wav"));
    EXPECT_FALSE(a->flags.leftPressed);
    EXPECT_FALSE(a->HoldsCapture());
    EXPECT_EQ(window.captureChild, nullptr);
    EXPECT_EQ(Sys().captureWindow, nullptr);
}

TEST_F(Input, DropOnTheSourceItselfAndAPressThatCancelsTheDrag)
{
    Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(a), kModifierLeftButton);
    Pump();
    ZeControl::StartDragDrop(a, ZeString::Borrow("self"));
    Sys().PostMouse(&window, WM_LBUTTONUP, Centre(a));
    Pump();
    ASSERT_EQ(a->drops.size(), 1u);
    EXPECT_EQ(a->drops[0], "self@self");
    EXPECT_EQ(a->finishedDrags.size(), 1u);

    // A second press anywhere ends a pending drag; its release takes the normal route.
    const EventCounts& counts = Watch(c);
    ZeControl::StartDragDrop(a, ZeString::Borrow("gone"));
    Sys().PostClick(&window, Centre(c));
    Pump();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(ZeWindows::s_dragSource, nullptr);
    EXPECT_TRUE(c->drops.empty());
    EXPECT_EQ(counts.clicks, 1);
}

TEST_F(Input, MaximizeAndRestoreGiveBackTheSameRectangleEveryTime)
{
    window.flags.resizableWidth = true;
    window.flags.resizableHeight = true;
    const ZeRect before = window.GetWindowRect();
    for (int i = 0; i < 3; ++i)
    {
        window.ToggleMaximized();
        EXPECT_TRUE(window.IsMaximized());
        const ZeRect full = window.GetWindowRect();
        EXPECT_EQ(full.x1, Sys().workArea.x1);
        EXPECT_EQ(full.x2, Sys().workArea.x2);
        EXPECT_EQ(full.y2, Sys().workArea.y2);
        window.MaximizeWindow(); // a second maximise keeps the first restore rectangle
        window.ToggleMaximized();
        EXPECT_FALSE(window.IsMaximized());
        const ZeRect back = window.GetWindowRect();
        EXPECT_EQ(back.x1, before.x1);
        EXPECT_EQ(back.y1, before.y1);
        EXPECT_EQ(back.x2, before.x2);
        EXPECT_EQ(back.y2, before.y2);
    }
    window.flags.resizableWidth = false;
    window.flags.resizableHeight = false;
    window.MaximizeWindow(); // not resizable: stays as it is
    EXPECT_FALSE(window.IsMaximized());
}

TEST_F(Input, MinimizingAModalDialogTakesItsModalOwnersAlongButNotInAHost)
{
    Probe dialog{&scope.root, "D"};
    Probe inner{&scope.root, "I"};
    for (Probe* w : {&dialog, &inner})
        Sys().CreateNativeWindow(w);
    dialog.ownerWindow = &window;
    inner.ownerWindow = &dialog;
    dialog.flags.modal = true;
    inner.flags.modal = true;
    inner.MinimizeWindow();
    EXPECT_TRUE(Sys().IsMinimized(&inner));
    EXPECT_TRUE(Sys().IsMinimized(&dialog));
    EXPECT_TRUE(Sys().IsMinimized(&window)); // dialog is modal: its owner goes too
    for (Probe* w : {&window, &dialog, &inner})
        Sys().RestoreNativeWindow(w);
    dialog.flags.embedded = true;
    EXPECT_FALSE(inner.CanMinimize());
    inner.MinimizeWindow();
    EXPECT_FALSE(Sys().IsMinimized(&inner));
    dialog.flags.modal = false; // a host-embedded owner that is not modal does not matter
    EXPECT_TRUE(inner.CanMinimize());
    // A window shown modal without blocking (a preset browser over the editor) takes its owners
    // down with it all the same, as far as the chain is modal.
    dialog.flags.embedded = false;
    dialog.flags.modal = true;
    inner.flags.nonBlockingModal = true;
    inner.MinimizeWindow();
    EXPECT_TRUE(Sys().IsMinimized(&inner));
    EXPECT_TRUE(Sys().IsMinimized(&dialog));
    EXPECT_TRUE(Sys().IsMinimized(&window));
}

namespace
{
/// A window whose layout fails while armed, so that showing it throws.
class FailingLayoutWindow : public ZeControl
{
public:
    using ZeControl::ZeControl;
    void AdjustMinimalSize(ZeSize&) override
    {
        if (failLayout)
            throw ZeException(ZeString(), "Broken layout.");
    }
    bool failLayout = false;
};
} // namespace

// A show that fails leaves the window closing on deactivation as it was, and the input window too.
TEST_F(Input, AFailedModalShowKeepsTheWindowsCloseOnDeactivate)
{
    for (const bool blocking : {true, false})
    {
        SCOPED_TRACE(blocking ? "RunModal" : "ShowModalNonBlocking");
        FailingLayoutWindow popup{&scope.root, ZeString("P")};
        Sys().CreateNativeWindow(&popup);
        popup.minimalClientSize = {20, 20};
        popup.flags.closeOnDeactivate = true;
        popup.failLayout = true;
        ZeControl::s_inputWindow = &window;
        EXPECT_THROW(blocking ? (void)popup.RunModal() : popup.ShowModalNonBlocking(), ZeException);
        EXPECT_TRUE(popup.flags.closeOnDeactivate);
        EXPECT_EQ(ZeControl::s_inputWindow, &window);
        ZeControl::s_inputWindow = nullptr;
        popup.failLayout = false;
        popup.flags.modal = false;
        popup.HideWindow();
    }
}

TEST_F(Input, TheSystemMovingAndResizingTheWindowReachesTheTree)
{
    const uintptr_t h = ZeWindowSystem::HandleOf(&window);
    Sys().GetQueue().Post(h, WM_MOVE, 0, ZeMakePointParam(-20, 35));
    Sys().GetQueue().Post(h, WM_SIZE, kSizeRestored, (int64_t(140) << 16) | 260);
    Pump();
    EXPECT_EQ(window.position.x, -20);
    EXPECT_EQ(window.position.y, 35);
    EXPECT_EQ(window.size.width, 260);
    EXPECT_EQ(window.size.height, 140);
    EXPECT_EQ(c->GetShownSize().width, 260); // laid out again
    Sys().GetQueue().Post(h, WM_SIZE, kSizeRestored, (int64_t(10) << 16) | 0);
    Pump();
    EXPECT_EQ(window.size.width, window.minimalSize.width);
    window.flags.resizableWidth = true;
    window.flags.resizableHeight = true;
    Sys().GetQueue().Post(h, WM_SIZE, kSizeMaximized, 0);
    Pump();
    EXPECT_TRUE(window.IsMaximized());
}

TEST_F(Input, DeletingAControlClearsTheLinksThatNamedIt)
{
    Sys().PostMouse(&window, WM_MOUSEMOVE, Centre(b));
    Pump();
    b->AddMessageFilter();
    b->SetFocus();
    ZeWindows::s_dragSource = b;
    delete b;
    b = nullptr;
    EXPECT_EQ(window.hoverChild, nullptr);
    EXPECT_EQ(window.focusedChild, nullptr);
    EXPECT_EQ(window.messageFilters.Count(), 0);
    EXPECT_EQ(ZeWindows::s_dragSource, nullptr);
    Sys().PostClick(&window, Centre(a));
    Pump();
    EXPECT_EQ(window.focusedControl, a);
}

TEST_F(Input, HidingAControlClearsTheHoverCaptureAndFocusThatNamedIt)
{
    // A nested control: the links run through the panel, so the whole chain must let go.
    Probe* inner = new Probe(b, "inner");
    inner->minimalClientSize = {200, 20};
    (new StackLayout(b))->AddControl(inner);
    window.ComputeMinimalSize();
    window.LayoutWindow();
    Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(inner), kModifierLeftButton);
    Pump();
    ASSERT_EQ(window.focusedControl, inner);
    ASSERT_EQ(window.captureChild, b);
    ASSERT_EQ(b->captureChild, inner);
    ASSERT_EQ(window.hoverChild, b);
    ASSERT_TRUE(inner->flags.hovered);

    b->SetVisible(false);
    EXPECT_EQ(window.captureChild, nullptr);
    EXPECT_EQ(b->captureChild, nullptr);
    EXPECT_EQ(Sys().captureWindow, nullptr);
    EXPECT_EQ(window.hoverChild, nullptr);
    EXPECT_FALSE(inner->flags.hovered);
    EXPECT_FALSE(inner->flags.leftPressed);
    // The focus leaves the hidden branch for the next tab stop after it.
    EXPECT_EQ(window.focusedControl, c);
    EXPECT_EQ(window.focusedChild, c);
    EXPECT_EQ(b->focusedChild, nullptr);
    EXPECT_EQ(inner->Count(ZeControlMessage::FocusLost), 1);
    EXPECT_EQ(c->Count(ZeControlMessage::FocusGained), 1);

    // Keys and the release now stay out of the hidden branch.
    inner->codes.clear();
    Sys().PostMouse(&window, WM_LBUTTONUP, Centre(a));
    Key('K');
    EXPECT_TRUE(inner->codes.empty());
    EXPECT_EQ(c->Count(ZeControlMessage::KeyDown), 1);
    Key(VK_TAB);
    EXPECT_EQ(window.focusedControl, a);
}

TEST_F(Input, HidingOrDisablingTheFocusedControlMovesTheFocusToTheNextTabStop)
{
    struct Case
    {
        const char* name;
        void (*change)(ZeControl* control);
    };
    const Case cases[] = {
        {"hidden", [](ZeControl* control) { control->SetVisible(false); }},
        {"disabled in a list",
         [](ZeControl* control)
         {
             ZeArray<ZeControl*> list;
             list.Add(control);
             ZeControl::EnableControls(list, false);
         }},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.name);
        for (Probe* p : {a, b, c})
        {
            p->SetVisible(true);
            p->SetEnabled(true);
        }
        a->SetFocus();
        ASSERT_EQ(window.focusedControl, a);
        t.change(a);
        EXPECT_EQ(window.focusedControl, b);
        // A change of a control without the focus leaves the focus where it is.
        t.change(c);
        EXPECT_EQ(window.focusedControl, b);
    }
}

TEST_F(Input, HidingAControlTellsItAndItsShownChildren)
{
    Probe* shown = new Probe(b, "shown");
    Probe* hidden = new Probe(b, "hidden");
    hidden->SetVisible(false);
    for (Probe* p : {b, shown, hidden})
        p->codes.clear();
    b->SetVisible(false);
    EXPECT_EQ(b->Count(ZeControlMessage::Hide), 1);
    EXPECT_EQ(shown->Count(ZeControlMessage::Hide), 1);
    EXPECT_EQ(hidden->Count(ZeControlMessage::Hide), 0);
    EXPECT_EQ(a->Count(ZeControlMessage::Hide), 0);
    // Hiding what is hidden already tells nobody again.
    b->SetVisible(false);
    EXPECT_EQ(b->Count(ZeControlMessage::Hide), 1);
}

// A layout that puts another control under a pointer at rest shows that control's cursor at once,
// without waiting for the next move.
TEST_F(Input, ALayoutPassChoosesTheCursorOfWhatNowLiesUnderThePointer)
{
    b->flags.captionArea = true;
    Sys().PostMouse(&window, WM_MOUSEMOVE, Centre(a));
    Pump();
    ASSERT_EQ(Sys().cursorKind, 0);
    a->SetVisible(false);
    window.LayoutWindow();
    ASSERT_TRUE(b->ContainsPoint(Sys().GetCursorPositionInWindow(&window)));
    EXPECT_EQ(Sys().cursorKind, 4);
}

TEST_F(Input, ACursorSuppliedByAHitTestIsShownInPlaceOfTheStyles)
{
    // A control with a shape of its own on its left half; the right half asks the sibling beneath.
    struct Shaped : ZeControl
    {
        using ZeControl::ZeControl;
        ZeCursor cursor{nullptr, ZePoint{3, 4}};
        int32_t GetHitTestCode(ZePoint point, ZeObject** out) override
        {
            if (point.x < GetShownSize().width / 2)
            {
                *out = &cursor;
                return 4;
            }
            return -1;
        }
    };
    auto* shaped = new Shaped(&window, ZeString("shaped"));
    shaped->minimalClientSize = {200, 20};
    window.layouts[0]->AddControl(shaped);
    window.ComputeMinimalSize();
    window.LayoutWindow();
    const ZePoint left{shaped->windowPosition.x + 10, shaped->windowPosition.y + 5};
    const ZePoint right{shaped->windowPosition.x + 190, shaped->windowPosition.y + 5};
    Sys().PostMouse(&window, WM_MOUSEMOVE, left);
    Pump();
    EXPECT_EQ(Sys().cursorObject, &shaped->cursor);
    EXPECT_EQ(Sys().cursorKind, 4);
    Sys().PostMouse(&window, WM_MOUSEMOVE, right);
    Pump();
    EXPECT_EQ(Sys().cursorObject, nullptr);
    EXPECT_EQ(Sys().cursorKind, 0);
}
} // namespace

namespace
{
/// Places each of its controls at a fixed rectangle inside the rectangle it is given.
class PinLayout : public ZeLayout
{
public:
    using ZeLayout::ZeLayout;
    ZeRect Place(ZeControl* control, ZeRect rect) override
    {
        (void)control;
        for (int32_t i = 0; i < controls.Count(); ++i)
        {
            const ZeRect& r = pins[static_cast<size_t>(i)];
            controls[i]->PlaceOverlayControl(ZeRect{rect.x1 + r.x1, rect.y1 + r.y1, rect.x1 + r.x2, rect.y1 + r.y2});
        }
        return ZeRect{rect.x1, rect.y2 + 1, rect.x2, rect.y2};
    }
    void Pin(ZeControl* control, ZeRect rect)
    {
        AddControl(control);
        pins.push_back(rect);
    }
    std::vector<ZeRect> pins;
};
} // namespace

TEST(ZeTouchPointers, FindPointerSlotTakesFreeSlotsAndStartsOverWhenAllAreTaken)
{
    ZeTouchPointers p;
    EXPECT_EQ(p.FindPointerSlot(7, false), -1);
    EXPECT_EQ(p.FindPointerSlot(7, true), 0);
    EXPECT_EQ(p.FindPointerSlot(9, true), 1);
    EXPECT_EQ(p.FindPointerSlot(7, false), 0);
    p.ids[0] = -1; // contact 7 ended
    EXPECT_EQ(p.FindPointerSlot(11, true), 0);
    EXPECT_EQ(p.CountInContact(), 2);
    for (int64_t id = 100; id < 113; ++id)
        p.FindPointerSlot(id, true);
    EXPECT_EQ(p.CountInContact(), 15);
    // A 16th contact: the others are taken for lost and it starts over in slot 0.
    EXPECT_EQ(p.FindPointerSlot(500, true), 0);
    EXPECT_EQ(p.CountInContact(), 1);
    EXPECT_EQ(p.FindPointerSlot(9, false), -1);
}

TEST_F(Input, ATouchContactStaysWithTheControlItPressed)
{
    b->answer = 1; // takes what it gets, so nothing goes on to the mouse routing
    Sys().PostTouch(&window, WM_POINTERUPDATE, 3, Centre(a)); // no contact yet: nothing
    Sys().PostTouch(&window, WM_POINTERDOWN, 3, Centre(b));
    Sys().PostTouch(&window, WM_POINTERUPDATE, 3, Centre(c));
    Sys().PostTouch(&window, WM_POINTERUP, 3, Centre(c));
    Pump();
    EXPECT_EQ(a->codes, std::vector<int32_t>{});
    EXPECT_EQ(c->codes, std::vector<int32_t>{});
    EXPECT_EQ(b->codes, (std::vector<int32_t>{ZeControlMessage::LeftDown, ZeControlMessage::MouseMove,
                                              ZeControlMessage::LeftUp}));
    // A message of a contact that is not in contact any more (a lost press) is dropped.
    ZeGlobalEventQueue().Run();
    b->codes.clear();
    Sys().GetQueue().Post(reinterpret_cast<uintptr_t>(&window), WM_POINTERDOWN,
                          ZeMakePointerWParam(4, kPointerFlagFirstButton), ZeMakePointParam(Centre(b).x, Centre(b).y));
    Pump();
    EXPECT_EQ(b->codes, std::vector<int32_t>{});
}

TEST_F(Input, ASecondTapSoonAtTheSamePlaceIsADoubleClick)
{
    b->answer = 1;
    Sys().PostTouch(&window, WM_POINTERDOWN, 1, Centre(b));
    Sys().PostTouch(&window, WM_POINTERUP, 1, Centre(b));
    Pump();
    Sys().clockMs += 300;
    Sys().PostTouch(&window, WM_POINTERDOWN, 2, Centre(b));
    Sys().PostTouch(&window, WM_POINTERUP, 2, Centre(b));
    Pump();
    // Too late for another double tap: a plain press again.
    Sys().clockMs += 500;
    Sys().PostTouch(&window, WM_POINTERDOWN, 1, Centre(b));
    Pump();
    EXPECT_EQ(b->codes, (std::vector<int32_t>{ZeControlMessage::LeftDown, ZeControlMessage::LeftUp,
                                              ZeControlMessage::LeftDoubleClick, ZeControlMessage::LeftUp,
                                              ZeControlMessage::LeftDown}));
    ZeGlobalEventQueue().Run();
}

TEST_F(Input, ASecondFingerBesideTheFirstIsARightClickAtTheFirst)
{
    b->answer = 1;
    const ZePoint first = Centre(b);
    const ZePoint second{first.x + 20, first.y};
    Sys().PostTouch(&window, WM_POINTERDOWN, 1, first);
    Pump();
    Sys().clockMs += 100;
    Sys().PostTouch(&window, WM_POINTERDOWN, 2, second);
    Sys().PostTouch(&window, WM_POINTERUPDATE, 2, second); // forgotten: goes nowhere
    Sys().PostTouch(&window, WM_POINTERUP, 2, second);
    Sys().PostTouch(&window, WM_POINTERUP, 1, first);
    Pump();
    // A right press from a touch contact focuses as a mouse one does (a left one does not).
    EXPECT_EQ(b->codes,
              (std::vector<int32_t>{ZeControlMessage::LeftDown, ZeControlMessage::LeftUp, ZeControlMessage::FocusGained,
                                    ZeControlMessage::RightDown, ZeControlMessage::RightUp}));
    EXPECT_EQ(a->codes, std::vector<int32_t>{ZeControlMessage::FocusLost});
    ZeGlobalEventQueue().Run();
}

// The pointer's button flags choose the press: the first button wins over the others, and no
// button flag is the first button.
TEST_F(Input, ATouchPressesTheButtonItsFlagsName)
{
    b->answer = 1;
    struct Case
    {
        const char* name;
        uint32_t buttons;
        int32_t down;
        int32_t up;
    };
    const Case cases[] = {
        {"first", kPointerFlagFirstButton, ZeControlMessage::LeftDown, ZeControlMessage::LeftUp},
        {"second", kPointerFlagSecondButton, ZeControlMessage::RightDown, ZeControlMessage::RightUp},
        {"third", kPointerFlagThirdButton, ZeControlMessage::MiddleDown, ZeControlMessage::MiddleUp},
        {"first and second", kPointerFlagFirstButton | kPointerFlagSecondButton, ZeControlMessage::LeftDown,
         ZeControlMessage::LeftUp},
        {"none", 0, ZeControlMessage::LeftDown, ZeControlMessage::LeftUp},
    };
    const auto post = [&](uint32_t message, uint32_t flags)
    {
        Sys().GetQueue().Post(reinterpret_cast<uintptr_t>(&window), message, ZeMakePointerWParam(9, flags),
                              ZeMakePointParam(Centre(b).x, Centre(b).y));
        Pump();
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Sys().clockMs += 1000; // no double taps
        b->pointers.clear();
        b->codes.clear();
        post(WM_POINTERDOWN, k.buttons | kPointerFlagInContact);
        post(WM_POINTERUP, k.buttons);
        std::vector<int32_t> pointerCodes;
        for (int32_t code : b->codes)
            if (code <= ZeControlMessage::MouseMove)
                pointerCodes.push_back(code);
        EXPECT_EQ(pointerCodes, (std::vector<int32_t>{k.down, k.up}));
    }
    ZeGlobalEventQueue().Run();
}

// The second finger of a two-finger tap lands on the next control: the right click is still the
// first finger's control's, with the first finger's pointer id, and the control under the second
// finger sees nothing (no click, no right press left holding the capture).
TEST_F(Input, ATwoFingerTapAcrossTwoControlsRightClicksTheFirstFingersControl)
{
    a->answer = 1;
    b->answer = 1;
    const EventCounts& countsB = Watch(b);
    int32_t rightClicks = 0;
    a->RightClickEvent.AddHandler(a, [&rightClicks](ZeControlEventArgs&) { ++rightClicks; });
    const ZePoint first = Centre(a);
    const ZePoint second = Centre(b); // 20 pixels below: within reach of a two-finger tap
    Sys().PostTouch(&window, WM_POINTERDOWN, 1, first);
    Pump();
    Sys().clockMs += 100;
    Sys().PostTouch(&window, WM_POINTERDOWN, 2, second);
    Sys().PostTouch(&window, WM_POINTERUP, 2, second);
    Sys().PostTouch(&window, WM_POINTERUP, 1, first);
    Pump();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(a->codes, (std::vector<int32_t>{ZeControlMessage::LeftDown, ZeControlMessage::LeftUp,
                                              ZeControlMessage::RightDown, ZeControlMessage::RightUp}));
    EXPECT_EQ(a->pointers, (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(rightClicks, 1);
    EXPECT_EQ(b->pointers, std::vector<int32_t>{});
    EXPECT_EQ(countsB.clicks, 0);
    EXPECT_FALSE(b->flags.rightPressed);
    EXPECT_EQ(window.captureChild, nullptr);
    EXPECT_EQ(Sys().captureWindow, nullptr);
}

// A modal window blocks touch as it blocks the mouse: a contact that begins on its owner reaches
// no control there.
TEST_F(Input, AWindowThatAModalWindowBlocksTakesNoNewTouch)
{
    b->answer = 1;
    Probe dialog{&scope.root, "D"};
    Sys().CreateNativeWindow(&dialog);
    dialog.SetOwnerWindow(&window);
    dialog.minimalClientSize = {60, 40};
    dialog.ShowModalNonBlocking();
    Pump();
    Sys().PostTouch(&window, WM_POINTERDOWN, 1, Centre(b));
    Sys().PostTouch(&window, WM_POINTERUPDATE, 1, Centre(c));
    Sys().PostTouch(&window, WM_POINTERUP, 1, Centre(c));
    Pump();
    EXPECT_EQ(b->pointers, std::vector<int32_t>{});
    EXPECT_EQ(c->pointers, std::vector<int32_t>{});
    // Once the dialog is gone the owner takes touches again.
    dialog.CloseWindow();
    Pump();
    dialog.SetOwnerWindow(nullptr);
    Sys().clockMs += 1000;
    Sys().PostTouch(&window, WM_POINTERDOWN, 2, Centre(b));
    Sys().PostTouch(&window, WM_POINTERUP, 2, Centre(b));
    Pump();
    EXPECT_EQ(b->pointers, (std::vector<int32_t>{1, 1}));
    ZeGlobalEventQueue().Run();
}

// Pointer input on a window that a modal window blocks reaches none of its controls. A press (the
// click a user makes on the blocked window) brings the modal window forward in its place; a move,
// a release or a wheel turn brings nothing forward.
TEST_F(Input, APressOnAWindowThatAModalWindowBlocksBringsTheModalWindowForward)
{
    b->answer = 1;
    Probe other{&scope.root, "O"};
    Probe dialog{&scope.root, "D"};
    Sys().CreateNativeWindow(&dialog);
    dialog.SetOwnerWindow(&window);
    dialog.minimalClientSize = {60, 40};
    dialog.ShowModalNonBlocking();
    Pump();
    ShowOther(other);
    struct Case
    {
        const char* name;
        uint32_t message;
        bool bringsForward;
    } cases[] = {
        {"move", WM_MOUSEMOVE, false},         {"release", WM_LBUTTONUP, false},
        {"wheel", WM_MOUSEWHEEL, false},       {"left press", WM_LBUTTONDOWN, true},
        {"right press", WM_RBUTTONDOWN, true}, {"double click", WM_LBUTTONDBLCLK, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Another window of the program is active when the user comes back to the blocked one.
        Sys().ActivateNativeWindow(&other);
        Pump();
        ASSERT_EQ(Sys().activeWindow, &other);
        Sys().clockMs += 1000;
        b->codes.clear();
        Sys().PostMouse(&window, c.message, Centre(b), c.message == WM_LBUTTONUP ? 0 : kModifierLeftButton);
        Pump();
        // Activation changes of the window reach its controls; no pointer input does.
        std::erase(b->codes, ZeControlMessage::Activation);
        EXPECT_EQ(b->codes, std::vector<int32_t>{});
        EXPECT_FALSE(window.flags.active);
        EXPECT_EQ(Sys().activeWindow, c.bringsForward ? &dialog : &other);
    }
    dialog.CloseWindow();
    Pump();
    dialog.SetOwnerWindow(nullptr);
    ZeGlobalEventQueue().Run();
}

// Input switched off for every window: with the mouse off a press reaches no control (the cursor
// is still kept up to date), with the keyboard off no key does; each switch leaves the other kind
// of input alone.
TEST_F(Input, SwitchedOffInputReachesNoControl)
{
    b->answer = 1;
    struct Case
    {
        const char* name;
        bool mouse;
        bool keyboard;
    } cases[] = {
        {"mouse off", false, true},
        {"keyboard off", true, false},
        {"both off", false, false},
        {"both on", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sys().SetInputEnabled(c.mouse, c.keyboard);
        b->pointers.clear();
        a->keys.clear();
        Sys().cursorKind = -7;
        Sys().clockMs += 1000;
        // The key first: a press moves the focus to the pressed control.
        Key(VK_DOWN);
        Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(b), kModifierLeftButton);
        Sys().PostMouse(&window, WM_LBUTTONUP, Centre(b));
        Pump();
        EXPECT_EQ(b->pointers.empty(), !c.mouse);
        EXPECT_NE(Sys().cursorKind, -7) << "the cursor is refreshed";
        EXPECT_EQ(a->keys.empty(), !c.keyboard);
        a->SetFocus();
    }
    EXPECT_TRUE(Sys().IsMouseInputEnabled());
    EXPECT_TRUE(Sys().IsKeyboardInputEnabled());
}

// The program's tallest visible top-level window: hidden windows do not count, the answer is kept
// while that window lives (a taller one shown later does not change it), and is found afresh once
// it is destroyed.
TEST_F(Input, TheTallestWindowIsTheTallestShownOneAndIsKeptWhileItLives)
{
    Probe big{&scope.root, "B"};
    Probe bigger{&scope.root, "C"};
    Probe hidden{&scope.root, "H"};
    const auto make = [&](Probe& w, int32_t height, bool show)
    {
        Sys().CreateNativeWindow(&w);
        w.minimalClientSize = {40, height};
        if (show)
            w.ShowWindow();
        Pump();
    };
    make(hidden, 500, false);
    EXPECT_EQ(Sys().FindTallestProcessWindow(), &window);
    Sys().DestroyNativeWindow(&hidden);
    // The answer stands while its window lives, hidden or not.
    window.HideWindow();
    Pump();
    make(big, 300, true);
    EXPECT_EQ(Sys().FindTallestProcessWindow(), &window) << "kept while it lives";
    Sys().DestroyNativeWindow(&window);
    EXPECT_EQ(Sys().FindTallestProcessWindow(), &big);
    make(bigger, 400, true);
    EXPECT_EQ(Sys().FindTallestProcessWindow(), &big);
    Sys().DestroyNativeWindow(&big);
    EXPECT_EQ(Sys().FindTallestProcessWindow(), &bigger);
    Sys().DestroyNativeWindow(&bigger);
    EXPECT_EQ(Sys().FindTallestProcessWindow(), nullptr);
}

// A single touch takes the mouse pointer to the finger (what opens at the pointer opens there), a
// second finger leaves it, and a control following a finger cannot move it; the mouse still can.
TEST_F(Input, ASingleTouchMovesThePointerAndControlsFollowingAFingerCannot)
{
    b->answer = 1;
    b->warpOnMove = true;
    const ZePoint origin{window.position.x, window.position.y};
    const ZePoint first{Centre(b).x + 7, Centre(b).y};
    Sys().PostTouch(&window, WM_POINTERDOWN, 1, first);
    Pump();
    EXPECT_EQ(Sys().cursorScreen, (ZePoint{origin.x + first.x, origin.y + first.y}));
    Sys().PostTouch(&window, WM_POINTERUPDATE, 1, Centre(c));
    Pump();
    EXPECT_EQ(b->warped, (std::vector<ZePoint>{{-1, -1}}));
    EXPECT_TRUE(Sys().pointerMovesAllowed);
    EXPECT_EQ(Sys().cursorScreen, (ZePoint{origin.x + first.x, origin.y + first.y}));
    Sys().clockMs += 300;
    Sys().PostTouch(&window, WM_POINTERDOWN, 2, Centre(a));
    Pump();
    EXPECT_EQ(Sys().cursorScreen, (ZePoint{origin.x + first.x, origin.y + first.y}));
    Sys().PostTouch(&window, WM_POINTERUP, 2, Centre(a));
    Sys().PostTouch(&window, WM_POINTERUP, 1, Centre(c));
    Pump();
    Sys().PostMouse(&window, WM_MOUSEMOVE, Centre(b));
    Pump();
    ASSERT_EQ(b->warped.size(), 2u);
    EXPECT_EQ(b->warped[1], (ZePoint{1, 1}));
    ZeGlobalEventQueue().Run();
}

// A mouse-transparent container (a panel without caption) over another control: the pointer passes
// through where none of its children is, and still reaches the children inside it.
TEST(ZeControlPointerSearch, AMouseTransparentContainerLetsClicksThroughButNotPastItsChildren)
{
    HeadlessScope scope;
    Probe window{&scope.root, "W"};
    scope.system.CreateNativeWindow(&window);
    window.minimalClientSize = {200, 100};
    window.flags.resizableWidth = false;
    window.flags.resizableHeight = false;
    auto* layout = new PinLayout(&window);
    // Created first, so it lies in front of the control behind it.
    auto* front = new Probe(&window, "front");
    front->flags.mouseTransparent = true;
    auto* behind = new Probe(&window, "behind");
    layout->Pin(front, ZeRect{0, 0, 199, 99});
    layout->Pin(behind, ZeRect{0, 0, 199, 99});
    auto* inner = new PinLayout(front);
    auto* inside = new Probe(front, "inside");
    inner->Pin(inside, ZeRect{0, 0, 49, 49});
    window.ShowWindow();
    scope.system.ProcessMessages();
    ASSERT_EQ(inside->GetShownSize().width, 50);

    const ZePoint throughAt{150, 80};
    const ZePoint insideAt{20, 20};
    EXPECT_EQ(window.FindChildAt(throughAt, true), behind);
    EXPECT_EQ(window.FindChildAt(insideAt, true), front);
    EXPECT_EQ(window.FindDeepestChildAt(insideAt, true), inside);
    EXPECT_EQ(window.FindDeepestChildAt(throughAt, false), behind);

    struct Case
    {
        const char* name;
        ZePoint at;
        Probe* receiver;
    };
    const Case cases[] = {{"through the container", throughAt, behind}, {"on its child", insideAt, inside}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (Probe* p : {&window, front, behind, inside})
            p->codes.clear();
        scope.system.PostMouse(&window, WM_LBUTTONDOWN, c.at, kModifierLeftButton);
        scope.system.PostMouse(&window, WM_LBUTTONUP, c.at);
        scope.system.ProcessMessages();
        for (Probe* p : {front, behind, inside})
            EXPECT_EQ(p->Count(ZeControlMessage::LeftDown), p == c.receiver ? 1 : 0) << p->id.ToUTF8();
    }
    ZeGlobalEventQueue().Run();
}

namespace
{
std::vector<std::string> g_debugLines;

/// Fails on every key and press with the exception the test chooses.
class Thrower : public ZeControl
{
public:
    using ZeControl::ZeControl;
    int32_t OnMessage(ZeControlMessage& m) override
    {
        // Touch contacts fail on their moves and releases as well.
        const bool touchFails =
            m.pointerId > 0 && (m.code == ZeControlMessage::MouseMove || m.code == ZeControlMessage::LeftUp);
        if (m.code == ZeControlMessage::KeyDown || m.code == ZeControlMessage::KeyUp ||
            m.code == ZeControlMessage::Character || m.code == ZeControlMessage::LeftDown || touchFails)
        {
            if (zeException)
                throw ZeException(ZeString(), "Broken.");
            throw std::runtime_error("broken");
        }
        return ZeControl::OnMessage(m);
    }
    bool zeException = false;
};
} // namespace

// A control that fails while handling input: the message is dropped, the window goes on, and a
// failure other than ZeException is logged under the handler's name.
TEST(ZeControlInputFailures, AFailingKeyOrPointerHandlerIsLoggedUnderItsEvent)
{
    HeadlessScope scope;
    g_debugLines.clear();
    const ZeDebugLogFunction previous =
        ZeSetDebugLogFunction([](const ZeString& text) { g_debugLines.push_back(text.ToUTF8()); });
    {
        ZeControl window{&scope.root, ZeString("W")};
        scope.system.CreateNativeWindow(&window);
        window.minimalClientSize = {100, 60};
        auto* layout = new StackLayout(&window);
        auto* thrower = new Thrower(&window, ZeString("T"));
        thrower->minimalClientSize = {100, 60};
        layout->AddControl(thrower);
        window.ShowWindow();
        scope.system.ProcessMessages();
        thrower->SetFocus();
        ASSERT_EQ(window.focusedControl, thrower);

        scope.system.PostKey(&window, 'A');
        scope.system.ProcessMessages();
        scope.system.PostMouse(&window, WM_LBUTTONDOWN, ZePoint{10, 10}, kModifierLeftButton);
        scope.system.PostMouse(&window, WM_LBUTTONUP, ZePoint{10, 10});
        scope.system.ProcessMessages();
        scope.system.PostTouch(&window, WM_POINTERDOWN, 5, ZePoint{20, 10});
        scope.system.PostTouch(&window, WM_POINTERUPDATE, 5, ZePoint{30, 10});
        scope.system.PostTouch(&window, WM_POINTERUP, 5, ZePoint{30, 10});
        scope.system.ProcessMessages();
        const std::vector<std::string> expected = {"SYSTEM EXCEPTION! Processing keyboard event KeyDown",
                                                   "SYSTEM EXCEPTION! Processing keyboard event KeyUp",
                                                   "SYSTEM EXCEPTION! WndProcMouse",
                                                   "SYSTEM EXCEPTION! Touch down",
                                                   "SYSTEM EXCEPTION! Touch move",
                                                   "SYSTEM EXCEPTION! Touch up"};
        std::vector<std::string> seen = g_debugLines;
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        for (const std::string& line : expected)
            EXPECT_NE(std::find(seen.begin(), seen.end(), line), seen.end()) << line;
        for (const std::string& line : seen)
            EXPECT_EQ(line.find("ZeWindowProc"), std::string::npos) << line;

        // A ZeException is dropped with its message without a log line.
        g_debugLines.clear();
        thrower->zeException = true;
        scope.system.PostKey(&window, 'B');
        scope.system.ProcessMessages();
        EXPECT_TRUE(g_debugLines.empty());
    }
    ZeSetDebugLogFunction(previous);
    ZeGlobalEventQueue().Run();
}

namespace
{
// A window placed in a host's window sits at the host window's top-left corner: it neither moves
// nor is moved, has no left or top resize edge, and SetWindowRect only resizes it. Taken out again,
// it is a free window at its position.
TEST_F(Input, AHostWindowHoldsTheWindowAtItsCornerAndOnlySizeChanges)
{
    window.flags.resizableWidth = true;
    window.flags.resizableHeight = true;
    window.flags.styleCaption = false;
    const ZePoint before = window.position;
    window.SetHostWindow(0x4200001);
    EXPECT_TRUE(window.flags.embedded);
    EXPECT_EQ(Sys().GetNativeParent(&window), 0x4200001u);
    EXPECT_FALSE(window.IsMovable());
    EXPECT_EQ(Sys().GetNativeRect(&window).x1, 0);
    EXPECT_EQ(Sys().GetNativeRect(&window).y1, 0);

    window.SetWindowRect(ZeRect{300, 200, 300 + 259, 200 + 149});
    EXPECT_EQ(window.size.width, 260);
    EXPECT_EQ(window.size.height, 150);
    EXPECT_EQ(window.position, before);
    const ZeRect inHost = Sys().GetNativeRect(&window);
    EXPECT_EQ(inHost, (ZeRect{0, 0, 259, 149}));
    window.MoveNativeWindow(ZePoint{50, 60});
    EXPECT_EQ(window.position, before);
    EXPECT_EQ(Sys().GetNativeRect(&window), inHost);

    const ZeSize s = window.size;
    struct Case
    {
        const char* name;
        ZePoint at;
        uint8_t edges;
    };
    const Case cases[] = {
        {"bottom-left corner: bottom only", {3, s.height - 3}, 8},
        {"left side: none", {5, 70}, 0},
        {"bottom-right corner", {s.width - 20, s.height - 20}, 2 | 8},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(window.GetResizeEdges(k.at), k.edges);
    }
    Sys().PostMouse(&window, WM_LBUTTONDOWN, ZePoint{100, 80}, kModifierLeftButton);
    Sys().PostMouse(&window, WM_MOUSEMOVE, ZePoint{130, 95}, kModifierLeftButton);
    Pump();
    EXPECT_FALSE(window.flags.moving);
    EXPECT_EQ(Sys().GetNativeRect(&window), inHost);
    Sys().PostMouse(&window, WM_LBUTTONUP, ZePoint{130, 95});
    Pump();

    window.SetHostWindow(0);
    EXPECT_FALSE(window.flags.embedded);
    EXPECT_EQ(Sys().GetNativeParent(&window), 0u);
    EXPECT_TRUE(window.IsMovable());
    EXPECT_EQ(Sys().GetNativeRect(&window).x1, before.x);
    EXPECT_EQ(Sys().GetNativeRect(&window).y1, before.y);
    window.MoveNativeWindow(ZePoint{50, 60});
    EXPECT_EQ(Sys().GetNativeRect(&window).x1, 50);
}

// A host window that the system refuses (it does not exist) leaves the window as it was: free,
// movable, without a parent. A control without a native window has no host to go into.
TEST_F(Input, ARefusedHostWindowChangesNothing)
{
    Sys().missingWindows.push_back(0x7ffffff);
    window.SetHostWindow(0x7ffffff);
    EXPECT_FALSE(window.flags.embedded);
    EXPECT_EQ(Sys().GetNativeParent(&window), 0u);
    EXPECT_TRUE(window.IsMovable());
    window.SetHostWindow(0x4200001);
    window.SetHostWindow(0x7ffffff); // refused: the window stays in the host it is in
    EXPECT_TRUE(window.flags.embedded);
    EXPECT_EQ(Sys().GetNativeParent(&window), 0x4200001u);

    Probe loose{&scope.root, "L"};
    loose.InitializeAsWindow(nullptr, ZeString());
    Sys().DestroyNativeWindow(&loose);
    loose.SetHostWindow(0x4200001);
    EXPECT_FALSE(loose.flags.embedded);
}

// Inside a host's window, activating the window brings the host's window forward; the window takes
// the keyboard focus, and a press into it while inactive activates it, only while
// "EnablePluginKeyboardInput" is on. Off, the press reaches the control and the host keeps the
// activation.
TEST_F(Input, AWindowInAHostTakesTheKeyboardOnlyWithPluginKeyboardInput)
{
    struct Case
    {
        const char* name;
        bool keyboardInput;
        bool takesFocus;
    };
    const Case cases[] = {{"on", true, true}, {"off", false, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ZeGetGlobalSettings().enablePluginKeyboardInput = k.keyboardInput;
        Probe other{&scope.root, "O"};
        ShowOther(other);
        ASSERT_EQ(Sys().activeWindow, &other);
        window.SetHostWindow(0x4200001);
        Sys().foregroundForeignWindow = 0;
        window.ActivateWindow();
        Pump();
        EXPECT_EQ(Sys().foregroundForeignWindow, 0x4200001u);
        EXPECT_EQ(Sys().activeWindow == &window, k.takesFocus);

        other.ActivateWindow();
        Pump();
        window.flags.active = false;
        ASSERT_EQ(Sys().activeWindow, &other);
        b->codes.clear();
        Sys().PostMouse(&window, WM_LBUTTONDOWN, Centre(b), kModifierLeftButton);
        Sys().PostMouse(&window, WM_LBUTTONUP, Centre(b));
        Pump();
        EXPECT_EQ(b->Count(ZeControlMessage::LeftDown), 1);
        EXPECT_EQ(Sys().activeWindow == &window, k.takesFocus);
        EXPECT_EQ(window.flags.active, k.takesFocus);
        window.SetHostWindow(0);
        Sys().DestroyNativeWindow(&other);
    }
    ZeGetGlobalSettings().enablePluginKeyboardInput = true;
}

// The native window can go without the framework asking (a host destroys its window, and ours in
// it): the window is left as one without a native window, out of the host, and asks nothing of the
// gone window afterwards.
TEST_F(Input, ANativeWindowDestroyedFromOutsideLeavesAWindowWithoutOne)
{
    window.SetHostWindow(0x4200001);
    Sys().GetQueue().Post(ZeWindowSystem::HandleOf(&window), WM_DESTROY);
    Pump();
    EXPECT_FALSE(window.flags.hasNativeWindow);
    EXPECT_FALSE(window.flags.embedded);
    EXPECT_FALSE(window.flags.visible);
    EXPECT_EQ(Sys().GetBackBuffer(&window), nullptr);
    window.SetHostWindow(0x4200001);
    window.SetWindowRect(ZeRect{0, 0, 99, 99});
    window.ActivateWindow();
    EXPECT_FALSE(window.flags.embedded);
}
} // namespace
