// The point graph inside a headless graph editor: point drags with their modifier keys, the width
// and second handles, selection by click, Shift-click and rubber band, double-clicks, the wheel and
// the change events collected until release, the press events and a lock that cannot be taken; the guide lines
// and the saved point list.
#include "plugin/editors/equalizer/ZePointGraph.h"

#include "core/ZeException.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

/// A window whose client is a graph editor showing one point graph over 0..1 both ways.
struct PointWindow
{
    // The destructor body takes the graph out of the editor while all members still live. After
    // that the members go in reverse order, the graph before the window, so the editor never keeps
    // a pointer to a destroyed graph.
    std::unique_ptr<ZeControl> window;
    ZeGraphEditor* editor = nullptr;
    ZePointGraph graph;
    // The graph stores the addresses of these elements, so the vector must not grow or be
    // reassigned once the constructor has filled the graph. Tests change the elements in place.
    std::vector<ZePointGraphPoint> points;
    // Point indexes in the order the PointChanged calls arrive, repeats included. Tests clear it
    // to look at one phase of a drag.
    std::vector<int32_t> changed;

    // Takes the list by value and moves it into the member before any address is taken. The graph
    // joins the editor after the window is shown, and UpdateTransform follows, because the pixel
    // positions the tests ask for come from that mapping.
    PointWindow(StyledScope& scope, std::vector<ZePointGraphPoint> list)
        : window(scope.MakeWindow("Points"))
        , points(std::move(list))
    {
        window->minimalClientSize = ZeSize{420, 320};
        editor = new ZeGraphEditor(window.get(), ZeString("Editor"));
        // Alt drags belong to the points here, not to the editor's zoom gestures.
        editor->flagsA &= static_cast<uint8_t>(~(ZeGraphEditor::kA_ZoomX | ZeGraphEditor::kA_ZoomY));
        window->SetOverlayControl(editor);
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
        for (ZePointGraphPoint& p : points)
            graph.Points.Add(&p);
        editor->AddGraph(&graph, false);
        graph.UpdateTransform(*editor);
        // The handler captures this and writes to changed, so the struct has to stay where it was
        // built for as long as the graph can fire.
        graph.PointChanged.AddHandler(&graph, [this](ZePointGraphEventArgs& a) { changed.push_back(a.point); });
    }
    ~PointWindow() { editor->RemoveGraph(&graph, false); }

    // Takes a position in the editor's own pixels, as PointPixel returns it, and adds the editor's
    // place in the window because the message carries window coordinates. The message goes
    // straight to the editor. The tests expect 1 where something was hit and 0 where nothing was.
    int32_t Send(int32_t code, ZePoint at, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        ZeControlMessage m;
        m.code = code;
        m.x = at.x + editor->windowPosition.x;
        m.y = at.y + editor->windowPosition.y;
        m.modifiers = modifiers;
        m.wheelDelta = wheel;
        return editor->OnMessage(m);
    }
    /// Press at a, move to b, release there.
    void Drag(ZePoint a, ZePoint b, uint8_t modifiers = 0)
    {
        // The whole distance arrives in a single move, so limits and step sizes are tested on one
        // large step. The modifiers are the same for the press, the move and the release; a test
        // that needs them to differ calls Send itself.
        Send(ZeControlMessage::LeftDown, a, modifiers);
        Send(ZeControlMessage::MouseMove, b, modifiers);
        Send(ZeControlMessage::LeftUp, b, modifiers);
    }
    // Reads the point as it is now, so the result follows a drag. A test that needs the place
    // where a drag began has to save it first.
    ZePoint At(int32_t i) const { return graph.PointPixel(points[static_cast<size_t>(i)]); }
    /// Where the hit test measures from: the mapped position cut to whole pixels.
    ZePoint Cut(int32_t i) const
    {
        const ZePointGraphPoint& p = points[static_cast<size_t>(i)];
        return ZePoint{static_cast<int32_t>(graph.mapping.PixelX(p.X)),
                       static_cast<int32_t>(graph.mapping.PixelY(p.Y))};
    }
    // Pixel y grows downwards while the point's Y grows upwards, so a negative dy raises the
    // value.
    ZePoint Plus(ZePoint p, int32_t dx, int32_t dy) const { return ZePoint{p.x + dx, p.y + dy}; }
};

// Leaves the remaining fields at their defaults; tests that depend on width, type, dynamicGain or
// selected set them afterwards.
ZePointGraphPoint Point(double x, double y, bool enabled = true)
{
    ZePointGraphPoint p;
    p.X = x;
    p.Y = y;
    p.enabled = enabled;
    return p;
}
} // namespace

// Every modifier runs the same drag, 40 pixels right and 30 up, in a window of its own, so no case
// starts from a point that an earlier one moved. An axis that a modifier holds must not change at
// all, hence the exact comparison with 0.
TEST(ZePointGraphTest, PointDragsFollowTheModifierKeys)
{
    StyledScope scope;
    struct Case
    {
        const char* name;
        uint8_t modifiers;
        bool xMoves;
        bool yMoves;
        bool fine;
    };
    const Case cases[] = {
        {"plain", 0, true, true, false},
        {"Shift keeps X", kModifierShift, false, true, false},
        {"Alt keeps Y", kModifierAlt, true, false, false},
        {"Ctrl moves finely", kModifierControl, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PointWindow w(scope, {Point(0.5, 0.5)});
        // The expected change of a normal drag is the distance between the values under two whole
        // pixels. Taking both ends through ValueAt keeps the pixel rounding of the 0.5 position
        // out of the comparison.
        const ZePointD before = w.graph.ValueAt(w.At(0));
        const ZePoint start = w.At(0);
        w.Drag(start, w.Plus(start, 40, -30), c.modifiers);
        const ZePointD expectedPlain = w.graph.ValueAt(w.Plus(start, 40, -30));
        const double dx = w.points[0].X - 0.5;
        const double dy = w.points[0].Y - 0.5;
        // With Ctrl the step depends on the visible span and not on the plot's size in pixels: the
        // span is 1, so 40 pixels give 40 x 0.0005 = 0.02 in X and 30 pixels give 0.015 in Y.
        if (!c.xMoves)
            EXPECT_DOUBLE_EQ(dx, 0.0);
        else if (c.fine)
            EXPECT_NEAR(dx, 40 * 0.0005, 1e-12) << "visible span x pixels x 0.0005";
        else
            EXPECT_NEAR(dx, expectedPlain.x - before.x, 1e-12);
        if (!c.yMoves)
            EXPECT_DOUBLE_EQ(dy, 0.0);
        else if (c.fine)
            EXPECT_NEAR(dy, 30 * 0.0005, 1e-12);
        else
            EXPECT_NEAR(dy, expectedPlain.y - before.y, 1e-12);
    }
}

// With both keys held the vertical movement goes into the width in place of Y: 10 pixels up add 10
// x 0.005 = 0.05, from 0.5 to 0.55, while the 20 pixels to the right still move X.
TEST(ZePointGraphTest, AltShiftDragMovesXAndTheWidth)
{
    StyledScope scope;
    PointWindow w(scope, {Point(0.5, 0.5)});
    w.points[0].width = 0.5;
    // The graph reports a running width drag through this pointer: the flag is true after the move
    // and false again after the release.
    bool widthDrag = false;
    w.graph.widthDragging = &widthDrag;
    const ZePoint start = w.At(0);
    w.Send(ZeControlMessage::LeftDown, start, kModifierAlt | kModifierShift);
    w.Send(ZeControlMessage::MouseMove, w.Plus(start, 20, -10), kModifierAlt | kModifierShift);
    EXPECT_TRUE(widthDrag);
    EXPECT_NEAR(w.points[0].width, 0.5 + 10 * 0.005, 1e-12);
    EXPECT_NEAR(w.points[0].X, w.graph.ValueAt(w.Plus(start, 20, -10)).x, 1e-12);
    EXPECT_DOUBLE_EQ(w.points[0].Y, 0.5);
    // Sent without modifiers on purpose or not, the release ends the width drag: the flag falls
    // even though Alt and Shift are no longer reported.
    w.Send(ZeControlMessage::LeftUp, w.Plus(start, 20, -10));
    EXPECT_FALSE(widthDrag);
}

TEST(ZePointGraphTest, HandlesStayInTheirRanges)
{
    StyledScope scope;
    struct Case
    {
        const char* name;
        bool secondHandle;
        // Signed distance along the handle's own axis: to the right for the width, upwards for the
        // second handle.
        int32_t pixels;
        uint8_t modifiers;
        double start;
        double expected;
    };
    const Case cases[] = {
        {"width: 0.005 per pixel", false, 10, 0, 0.5, 0.55},
        {"width: 0.0005 per pixel with Ctrl", false, 10, kModifierControl, 0.5, 0.505},
        {"width stops at 1", false, 400, 0, 0.5, 1.0},
        {"width stops at 0", false, -400, 0, 0.5, 0.0},
        {"dynamic gain: 0.005 of 48 dB per pixel", true, 10, 0, 0.0, 2.4},
        {"dynamic gain stops at 24 dB", true, 400, 0, 0.0, 24.0},
        {"dynamic gain stops at -24 dB", true, -400, 0, 0.0, -24.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PointWindow w(scope, {Point(0.3, 0.5)});
        // The start value is written before the handle's pixel is read, so the position belongs to
        // the point as the drag will find it.
        if (c.secondHandle)
            w.points[0].dynamicGain = c.start;
        else
            w.points[0].width = c.start;
        const ZePoint handle =
            c.secondHandle ? w.graph.SecondHandlePixel(w.points[0]) : w.graph.WidthHandlePixel(w.points[0]);
        // Checks first that the handle can be hit at its own pixel and answers with point 0.
        // Otherwise the drag would grab something else and the value below would say nothing. A
        // failure here ends the whole test, not just this case.
        ASSERT_EQ(c.secondHandle ? w.graph.HitTestHandle(*w.editor, handle, -1, ZePointGraph::Handle::Second)
                                 : w.graph.HitTestHandle(*w.editor, handle, -1, ZePointGraph::Handle::Width),
                  0);
        // The width follows horizontal movement, the second handle vertical movement upwards.
        const ZePoint to = c.secondHandle ? w.Plus(handle, 0, -c.pixels) : w.Plus(handle, c.pixels, 0);
        w.Drag(handle, to, c.modifiers);
        EXPECT_NEAR(c.secondHandle ? w.points[0].dynamicGain : w.points[0].width, c.expected, 1e-9);
    }
}

// The steps build on each other: each click starts from the selection the previous one left, so
// their order matters.
TEST(ZePointGraphTest, SelectionByClickShiftClickAndRubberBand)
{
    StyledScope scope;
    PointWindow w(scope, {Point(0.2, 0.2), Point(0.4, 0.4), Point(0.8, 0.8, false)});
    w.Send(ZeControlMessage::LeftDown, w.At(0));
    w.Send(ZeControlMessage::LeftUp, w.At(0));
    EXPECT_TRUE(w.points[0].selected);
    w.Send(ZeControlMessage::LeftDown, w.At(1), kModifierShift);
    w.Send(ZeControlMessage::LeftUp, w.At(1), kModifierShift);
    EXPECT_TRUE(w.points[0].selected && w.points[1].selected) << "Shift adds to the selection";
    // This rule is what lets a group be dragged: a plain press on one of several selected points
    // must not drop the others before the move arrives.
    w.Send(ZeControlMessage::LeftDown, w.At(0));
    w.Send(ZeControlMessage::LeftUp, w.At(0));
    EXPECT_TRUE(w.points[0].selected && w.points[1].selected) << "a plain click on a selected point keeps it";
    w.Send(ZeControlMessage::LeftDown, w.At(1), kModifierShift);
    w.Send(ZeControlMessage::LeftUp, w.At(1), kModifierShift);
    EXPECT_FALSE(w.points[1].selected) << "Shift-click on a selected point removes it";

    // A rubber band around the disabled point alone selects nothing.
    const ZePoint p = w.At(2);
    w.Drag(w.Plus(p, -15, -15), w.Plus(p, 15, 15));
    // Point 0 was still selected before the band, so this also shows that a band without modifiers
    // replaces the old selection and can leave it empty.
    for (const ZePointGraphPoint& point : w.points)
        EXPECT_FALSE(point.selected);
    // One around the two enabled points selects both.
    w.Drag(w.Plus(w.At(0), -10, 10), w.Plus(w.At(1), 10, -10));
    // The band ran from 10 pixels left of and below (0.2, 0.2) to 10 pixels right of and above
    // (0.4, 0.4). Point 2 at (0.8, 0.8) lies outside it.
    EXPECT_TRUE(w.points[0].selected && w.points[1].selected);
    EXPECT_FALSE(w.points[2].selected);
}

namespace
{
/// A lock that some other thread always holds.
class TakenLock final : public ZeLock
{
public:
    // Reports failure at once whatever the arguments, so the test needs no second thread and never
    // waits.
    bool Lock(bool, int32_t, bool) override { return false; }
    void Unlock(int32_t) override {}
};
} // namespace

// The press events in their order (the click and the right click posted, the rest at once, the
// presses with their message), and a drag step whose lock cannot be taken: "Could not acquire
// lock.", the point unchanged and the drag still going.
TEST(ZePointGraphTest, PressEventsAndALockThatCannotBeTaken)
{
    StyledScope scope;
    PointWindow w(scope, {Point(0.2, 0.2), Point(0.6, 0.6)});
    // Selects the other point first, so that the press on point 0 really changes the selection. It
    // runs before the handlers are attached, so nothing it fires can reach the log.
    w.graph.SelectOnly(1);
    std::vector<std::string> events;
    // Builds a handler that writes one line per event: name, point index and " +" when the event
    // carries a message, as in "pressed 0 +". The list is captured by reference because all
    // handlers share it, the name by copy because the parameter ends with this call.
    const auto log = [&](const char* name)
    {
        return [&events, name](ZePointGraphEventArgs& a)
        { events.push_back(std::string(name) + " " + std::to_string(a.point) + (a.message != nullptr ? " +" : "")); };
    };
    w.graph.PointClicked.AddHandler(&w.graph, log("clicked"));
    w.graph.PointRightClicked.AddHandler(&w.graph, log("right"));
    w.graph.PointPressed.AddHandler(&w.graph, log("pressed"));
    w.graph.SelectionChanged.AddHandler(&w.graph, log("selection"));
    w.graph.WidthHandlePressed.AddHandler(&w.graph, log("width"));
    w.graph.SecondHandlePressed.AddHandler(&w.graph, log("second"));
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, w.At(0)), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"pressed 0 +", "selection 0"})) << "the click is posted";
    // Posted events wait in the global queue until it runs. The click was posted by the press
    // itself, so it arrives here with the button still down.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(events.back(), "clicked 0");
    w.Send(ZeControlMessage::LeftUp, w.At(0));
    events.clear();
    w.Send(ZeControlMessage::LeftDown, w.graph.WidthHandlePixel(w.points[0]));
    w.Send(ZeControlMessage::LeftUp, w.graph.WidthHandlePixel(w.points[0]));
    w.Send(ZeControlMessage::LeftDown, w.graph.SecondHandlePixel(w.points[0]));
    w.Send(ZeControlMessage::LeftUp, w.graph.SecondHandlePixel(w.points[0]));
    // Comparing the whole list also shows that a press on a handle fires neither the point's press
    // event nor a selection change.
    EXPECT_EQ(events, (std::vector<std::string>{"width 0 +", "second 0 +"}));
    events.clear();
    // The right button on a point: posted when it goes up on the same point, not elsewhere.
    w.Send(ZeControlMessage::RightDown, w.At(1));
    w.Send(ZeControlMessage::RightUp, w.At(0));
    w.Send(ZeControlMessage::RightDown, w.At(1));
    w.Send(ZeControlMessage::RightUp, w.At(1));
    // Nothing may have arrived yet, even for the matching pair. After the queue has run, a single
    // entry proves that the release on point 0 posted nothing.
    EXPECT_TRUE(events.empty());
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(events, (std::vector<std::string>{"right 1"}));

    // The press below still returns 1 with this lock in place; the failure shows with the first
    // move, which is the step that would change the point.
    TakenLock taken;
    w.graph.lock = &taken;
    const ZePoint from = w.At(1);
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, from), 1);
    try
    {
        w.Send(ZeControlMessage::MouseMove, w.Plus(from, 20, -20));
        // Reached only when the move did not throw.
        ADD_FAILURE() << "the drag step went through";
    }
    catch (const ZeException& error)
    {
        EXPECT_EQ(error.GetMessage().ToUTF8(), "Could not acquire lock.");
    }
    EXPECT_DOUBLE_EQ(w.points[1].X, 0.6);
    EXPECT_DOUBLE_EQ(w.points[1].Y, 0.6);
    // The pointer state still names point 1, so the exception did not end the drag, and the next
    // move can carry on without a new press.
    EXPECT_EQ(w.graph.GetPointerState(0).point, 1) << "the drag goes on";
    // Removing the lock lets the same move go through. The graph must also not keep the pointer,
    // because the lock is destroyed before the window at the end of the test.
    w.graph.lock = nullptr;
    w.Send(ZeControlMessage::MouseMove, w.Plus(from, 20, -20));
    EXPECT_GT(w.points[1].X, 0.6);
    w.Send(ZeControlMessage::LeftUp, w.Plus(from, 20, -20));
}

// Each selected point is held to its range separately, so one that reaches its limit does not stop
// the rest. If the plot were 400 pixels wide, 150 pixels would be 0.375: the first point would go
// from 0.9 to 1.275 and be held at 1, the second from 0.5 to 0.875.
TEST(ZePointGraphTest, SelectedPointsMoveTogetherUntilEachMeetsItsRange)
{
    StyledScope scope;
    PointWindow w(scope, {Point(0.9, 0.5), Point(0.5, 0.5)});
    w.points[0].selected = w.points[1].selected = true;
    const ZePoint start = w.At(1);
    // Far to the right: the first point stops at 1, the second keeps moving with the pointer.
    w.Drag(start, w.Plus(start, 150, 0));
    EXPECT_DOUBLE_EQ(w.points[0].X, 1.0);
    EXPECT_GT(w.points[1].X, 0.8);
    // The position is read again because the first drag moved the point; a press at the old place
    // would miss it.
    w.Drag(w.At(1), w.Plus(w.At(1), 600, 0));
    EXPECT_DOUBLE_EQ(w.points[1].X, 1.0) << "the dragged point stops at the range limit";
}

// Works on a graph without editor or window, as the limits are plain values. Two equal points are
// used so that a pass over the first one alone would fail. In the last case the limits cross and
// the minimum wins, as in max(minimum, min(maximum, value)): X 0.5 goes to 0.2 and then to 0.8.
// std::clamp does not allow such limits.
TEST(ZePointGraphTest, ClampPointsMovesEveryPointIntoTheLimits)
{
    struct Case
    {
        const char* name;
        double minX, maxX, minY, maxY;
        double x, y;
        double expectX, expectY;
    };
    const Case cases[] = {
        {"inside stays", 0.0, 1.0, -1.0, 1.0, 0.25, 0.5, 0.25, 0.5},
        {"left of the minimum", 0.2, 1.0, 0.0, 1.0, 0.1, 0.5, 0.2, 0.5},
        {"above the maximum", 0.0, 1.0, 0.0, 0.5, 0.5, 0.9, 0.5, 0.5},
        {"minimum above the maximum ends on the minimum", 0.8, 0.2, 0.6, 0.4, 0.5, 0.1, 0.8, 0.6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZePointGraph graph;
        ZePointGraphPoint a = Point(c.x, c.y);
        ZePointGraphPoint b = Point(c.x, c.y);
        graph.Points.Add(&a);
        graph.Points.Add(&b);
        graph.minX = c.minX;
        graph.maxX = c.maxX;
        graph.minY = c.minY;
        graph.maxY = c.maxY;
        graph.ClampPoints();
        for (const ZePointGraphPoint* p : {&a, &b})
        {
            EXPECT_DOUBLE_EQ(p->X, c.expectX);
            EXPECT_DOUBLE_EQ(p->Y, c.expectY);
        }
    }
}

// Two moves with two selected points make four events in live mode. Without it the moves stay
// silent and the release reports each point once, however often it moved.
TEST(ZePointGraphTest, ChangesAreCollectedUntilReleaseUnlessLive)
{
    StyledScope scope;
    for (const bool live : {false, true})
    {
        SCOPED_TRACE(live ? "live" : "collected");
        PointWindow w(scope, {Point(0.3, 0.3), Point(0.6, 0.6)});
        if (live)
            w.graph.options |= ZePointGraph::kLiveChangeEvents;
        w.points[0].selected = w.points[1].selected = true;
        const ZePoint start = w.At(0);
        w.Send(ZeControlMessage::LeftDown, start);
        // Drops whatever the press may have reported, so that only the two moves count.
        w.changed.clear();
        w.Send(ZeControlMessage::MouseMove, w.Plus(start, 5, 0));
        w.Send(ZeControlMessage::MouseMove, w.Plus(start, 10, 0));
        if (live)
            EXPECT_EQ(w.changed, (std::vector<int32_t>{0, 1, 0, 1})) << "dragged point first";
        else
            EXPECT_TRUE(w.changed.empty());
        w.changed.clear();
        w.Send(ZeControlMessage::LeftUp, w.Plus(start, 10, 0));
        if (!live)
        {
            EXPECT_EQ(w.changed, (std::vector<int32_t>{0, 1}));
        }
    }
}

// Calls MarkPointChanged directly to cover combinations a drag does not show. Without the live
// option a change is collected whatever the immediate argument says. With it the change is fired
// only when immediate, and is never put into the set.
TEST(ZePointGraphTest, MarkingAChangedPointFiresOrCollectsIt)
{
    StyledScope scope;
    struct Case
    {
        const char* name;
        bool live;
        bool immediate;
        // The index 300 lies beyond the set's last entry, 255. Such a change is neither fired nor
        // stored, and the call must come back without an error.
        int32_t point;
        std::vector<int32_t> fired;
        bool collected;
    };
    const Case cases[] = {
        {"collected", false, true, 1, {}, true},
        {"collected, not immediate", false, false, 1, {}, true},
        {"past the set's 256 points", false, true, 300, {}, false},
        {"live and immediate", true, true, 1, {1}, false},
        {"live, not immediate", true, false, 1, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PointWindow w(scope, {Point(0.3, 0.3), Point(0.6, 0.6)});
        if (c.live)
            w.graph.options |= ZePointGraph::kLiveChangeEvents;
        // A record of the test's own, so the set starts empty and holds nothing but the result of
        // this one call.
        ZePointGraph::PointerState record;
        w.changed.clear();
        w.graph.MarkPointChanged(record, c.immediate, c.point);
        EXPECT_EQ(w.changed, c.fired);
        EXPECT_EQ(record.changed.any(), c.collected);
        EXPECT_EQ(record.changed.test(1), c.collected);
    }
}

TEST(ZePointGraphTest, DoubleClicksAndTheWheel)
{
    StyledScope scope;
    PointWindow w(scope, {Point(0.3, 0.3), Point(0.7, 0.7)});
    int32_t enabledChanges = 0;
    w.graph.PointEnabledChanged.AddHandler(&w.graph, [&](ZePointGraphEventArgs&) { ++enabledChanges; });

    // Every point enabled: a double-click on an empty spot does nothing.
    const ZePoint empty = w.graph.PointPixel(Point(0.5, 0.9));
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDoubleClick, empty), 0);
    EXPECT_EQ(enabledChanges, 0);

    // A double-click on an enabled point disables it. That is the first of the two events counted
    // below, and it leaves a disabled point for the double-click on the empty spot to bring back.
    w.Send(ZeControlMessage::LeftDoubleClick, w.At(1));
    EXPECT_FALSE(w.points[1].enabled);
    // Now the disabled point comes back where the pointer is.
    w.points[1].width = 0.2;
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDoubleClick, empty), 1);
    EXPECT_TRUE(w.points[1].enabled);
    EXPECT_NEAR(w.points[1].X, w.graph.ValueAt(empty).x, 1e-12);
    // The width was set to 0.2 while the point was disabled, so the default value here shows that
    // enabling resets it.
    EXPECT_DOUBLE_EQ(w.points[1].width, ZePointGraphPoint::kDefaultWidth);
    EXPECT_EQ(enabledChanges, 2);
    w.Send(ZeControlMessage::LeftUp, empty);

    // The wheel changes the width by one step of 1/40 at full scale, 0.0005 with Ctrl; never past 1.
    w.points[0].width = 0.5;
    // 120 is one notch of the wheel. Up adds 1/40 = 0.025, from 0.5 to 0.525; the next notch goes
    // down with Ctrl and takes off 0.0005, which leaves 0.5245.
    w.Send(ZeControlMessage::Wheel, w.At(0), 0, 120);
    EXPECT_NEAR(w.points[0].width, 0.525, 1e-9);
    w.Send(ZeControlMessage::Wheel, w.At(0), kModifierControl, -120);
    EXPECT_NEAR(w.points[0].width, 0.5245, 1e-9);
    w.Send(ZeControlMessage::Wheel, w.At(0), kModifierAlt, 120);
    EXPECT_NEAR(w.points[0].width, 0.5245, 1e-9) << "Alt leaves the width alone";
    // The same notch without modifiers added 0.025 above, so only the changed type can be what
    // keeps the width still.
    w.points[0].type = 6;
    w.Send(ZeControlMessage::Wheel, w.At(0), 0, 120);
    EXPECT_NEAR(w.points[0].width, 0.5245, 1e-9) << "a type without width";
}

// The click hits the handle of point 0 alone, yet the reset reaches point 1 because it is selected
// too. Both widths start at 0.1, so finding the default proves that they were written.
TEST(ZePointGraphTest, RightClickOnAHandleResetsItForTheSelection)
{
    StyledScope scope;
    PointWindow w(scope, {Point(0.2, 0.3), Point(0.6, 0.3)});
    for (ZePointGraphPoint& p : w.points)
    {
        p.selected = true;
        p.width = 0.1;
    }
    const ZePoint h = w.graph.WidthHandlePixel(w.points[0]);
    EXPECT_EQ(w.Send(ZeControlMessage::RightDown, h), 1);
    EXPECT_EQ(w.Send(ZeControlMessage::RightUp, h), 1);
    for (const ZePointGraphPoint& p : w.points)
        EXPECT_DOUBLE_EQ(p.width, ZePointGraphPoint::kDefaultWidth);
    EXPECT_EQ(w.Send(ZeControlMessage::RightDown, w.graph.PointPixel(Point(0.4, 0.9))), 0) << "nothing there";
}

// PaintGuides gets the plot, the point and the colour as arguments, so a bare graph is enough. The
// plot's far edges belong to it: the right guide covers x 3 to 7. The picture has one pixel more
// on each side, where a line that runs too far would show.
TEST(ZePointGraphTest, GuidesRunFromThePointToThePlotEdgesTheFlagsSelect)
{
    // A 9 x 7 picture, plot (1, 1)-(7, 5), the point at (3, 2): each case lists the guide pixels.
    const ZeColor black = ZeColor::FromRGBA(0, 0, 0, 255);
    const ZeColor green = ZeColor::FromRGBA(0, 255, 0, 255);
    const ZeRect plot{1, 1, 7, 5};
    const ZePoint at{3, 2};
    // Both ends are included, here and in column, to match guides that contain the point's own
    // pixel as well as the edge pixel.
    const auto row = [](int32_t y, int32_t x1, int32_t x2)
    {
        std::vector<ZePoint> pixels;
        for (int32_t x = x1; x <= x2; ++x)
            pixels.push_back(ZePoint{x, y});
        return pixels;
    };
    const auto column = [](int32_t x, int32_t y1, int32_t y2)
    {
        std::vector<ZePoint> pixels;
        for (int32_t y = y1; y <= y2; ++y)
            pixels.push_back(ZePoint{x, y});
        return pixels;
    };
    // Adds only pixels that are not in the list yet. Left and bottom share (3, 2), so 3 + 4 pixels
    // become 6.
    const auto join = [](std::vector<ZePoint> a, const std::vector<ZePoint>& b)
    {
        for (const ZePoint& p : b)
            if (std::find(a.begin(), a.end(), p) == a.end())
                a.push_back(p);
        return a;
    };
    struct Case
    {
        const char* name;
        uint32_t flags;
        std::vector<ZePoint> pixels;
    };
    const Case cases[] = {
        {"none", 0, {}},
        {"left", ZePointGraph::kGuideLeft, row(2, 1, 3)},
        {"right", ZePointGraph::kGuideRight, row(2, 3, 7)},
        {"both horizontal: the full width", ZePointGraph::kGuideLeft | ZePointGraph::kGuideRight, row(2, 1, 7)},
        {"top", ZePointGraph::kGuideTop, column(3, 1, 2)},
        {"bottom", ZePointGraph::kGuideBottom, column(3, 2, 5)},
        {"both vertical: the full height", ZePointGraph::kGuideTop | ZePointGraph::kGuideBottom, column(3, 1, 5)},
        {"left and bottom", ZePointGraph::kGuideLeft | ZePointGraph::kGuideBottom, join(row(2, 1, 3), column(3, 2, 5))},
        {"bit 0 and bits above 4 draw nothing", 0x01 | 0x20 | 0x40, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap picture(9, 7);
        picture.Fill(black);
        ZeDrawerToZeBitmap drawer(&picture);
        ZePointGraph graph;
        graph.guideFlags = c.flags;
        graph.PaintGuides(drawer, plot, at, green);
        // Compares every pixel of the picture, so a stray pixel fails a case just as a missing one
        // does.
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 9; ++x)
            {
                const bool guide = std::find(c.pixels.begin(), c.pixels.end(), ZePoint{x, y}) != c.pixels.end();
                EXPECT_EQ(picture.GetPixel(x, y), guide ? green : black) << x << "," << y;
            }
    }
}

TEST(ZePointGraphTest, PaintDrawsTheGuidesOfEveryPoint)
{
    StyledScope scope;
    // The points differ in both row and column, so neither can pass on the other's guide.
    PointWindow w(scope, {Point(0.25, 0.75), Point(0.75, 0.25)});
    w.graph.guideFlags = ZePointGraph::kGuideLeft | ZePointGraph::kGuideRight | ZePointGraph::kGuideBottom;
    scope.system.Frame(w.window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(w.window.get());
    ASSERT_NE(shot, nullptr);
    // Writes the picture to a folder for viewing when the variable is set; the checks do not
    // depend on it.
    if (const char* folder = std::getenv("ZE_TEST_PICTURES"))
        shot->SavePNGFile(ZeString::FromUTF8(std::string(folder) + "/point_graph_guides.png"));
    // In window pixels: the plot and the points moved by the editor's place in the window.
    const ZePoint origin = w.editor->windowPosition;
    const ZeRect plot{w.editor->plotRect.x1 + origin.x, w.editor->plotRect.y1 + origin.y,
                      w.editor->plotRect.x2 + origin.x, w.editor->plotRect.y2 + origin.y};
    // The guide colour is sampled from the picture at the left plot edge and not fixed in the
    // test. By itself that could be the background, so the last check turns the guides off and
    // requires the same pixel to change.
    const ZeColor guide = shot->GetPixel(plot.x1, w.At(0).y + origin.y);
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const ZePoint c{w.At(i).x + origin.x, w.At(i).y + origin.y};
        // The horizontal guide reaches both plot edges, the vertical one the bottom edge only.
        EXPECT_EQ(shot->GetPixel(plot.x1, c.y), guide);
        EXPECT_EQ(shot->GetPixel(plot.x2, c.y), guide);
        EXPECT_EQ(shot->GetPixel(c.x, plot.y2), guide);
        EXPECT_NE(shot->GetPixel(c.x, plot.y1), guide);
        EXPECT_NE(shot->GetPixel(plot.x2 + 1, c.y), guide);
    }
    // Without guides the same rows show the plot's background there.
    w.graph.guideFlags = 0;
    // The flags were changed by an assignment, so the repaint is requested explicitly. The back
    // buffer is then fetched again instead of using the earlier pointer.
    w.editor->Invalidate();
    scope.system.Frame(w.window.get());
    shot = scope.system.GetBackBuffer(w.window.get());
    ASSERT_NE(shot, nullptr);
    EXPECT_NE(shot->GetPixel(plot.x1, w.At(0).y + origin.y), guide);
}

// The hit test measures from the point's position cut to whole pixels: a point mapped to
// (200.75, 150.75) counts as (200, 150), so the reach of 15 pixels ends at 185 and 215.
TEST(ZePointGraphTest, FindPointAtMeasuresFromTheTruncatedPosition)
{
    StyledScope scope;
    PointWindow w(scope, {Point(0.5, 0.5)});
    // Set after the constructor has run UpdateTransform, which works out the radius from
    // handleSize. With 10 the reach is 3 x 10 / 2 = 15.
    w.graph.handleRadius = 10;
    // DataX and DataY turn the wanted pixel position back into values. The fraction .75 tells
    // cutting from rounding: rounded to 201 the reach would be 186 to 216, and both the 185 and
    // the 216 case would fail.
    w.points[0].X = w.graph.mapping.DataX(200.75);
    w.points[0].Y = w.graph.mapping.DataY(150.75);
    struct Case
    {
        const char* name;
        int32_t x, y;
        int32_t expected;
    } cases[] = {
        {"on the spot", 200, 150, 0},          {"left reach", 185, 150, 0},  {"past the right reach", 216, 150, -1},
        {"right reach", 215, 150, 0},          {"upper reach", 200, 135, 0}, {"past the lower reach", 200, 166, -1},
        {"past the left reach", 184, 150, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.graph.FindPointAt(c.x, c.y), c.expected);
    }
}

// An empty list is no error: SavePoints still returns true and adds no element.
TEST(ZePointGraphTest, SavePointsWritesOnePointElementPerPoint)
{
    for (int32_t count : {0, 1, 3})
    {
        SCOPED_TRACE(count);
        ZePointGraph graph;
        // Created at its full size before the addresses are handed to the graph, so no later
        // growth can move the points.
        std::vector<ZePointGraphPoint> points(static_cast<size_t>(count));
        for (ZePointGraphPoint& p : points)
            graph.Points.Add(&p);
        ZeXMLElement element(ZeString("graph"));
        element.AddSubItem(ZeString("other"));
        EXPECT_TRUE(graph.SavePoints(element));
        int32_t found = 0;
        ZeXMLSubItemIterator items;
        // The iterator is started for the name "point", so the "other" item is not counted.
        items.Start(element, ZeString("point"));
        while (items.Next())
            ++found;
        EXPECT_EQ(found, count);
        // What the element held before stays.
        EXPECT_NE(element.FindSubItem(ZeString("other")), nullptr);
    }
}

TEST(ZePointGraphTest, FindPointAtReachesHalfAgainTheHandleRadiusAndTakesTheFirstPoint)
{
    StyledScope scope;
    PointWindow w(scope, {Point(0.5, 0.5), Point(0.5, 0.5), Point(0.2, 0.2)});
    w.graph.handleSize = 20;
    w.graph.UpdateTransform(*w.editor);
    // UpdateTransform derives the radius from the scaled handle size, with integer division. The
    // test then fixes it at 10, so the distances below do not depend on the display scale.
    ASSERT_EQ(w.graph.handleRadius, w.editor->ScaleWidth(20) / 2);
    w.graph.handleRadius = 10;
    const ZePoint c = w.Cut(0);
    // Two points on one spot: the first in list order answers.
    EXPECT_EQ(w.graph.FindPointAt(c.x, c.y), 0);
    // r = 3 x 10 / 2 = 15 on both axes.
    EXPECT_EQ(w.graph.FindPointAt(c.x + 15, c.y), 0);
    // A corner hit: (-15, +15) is about 21 pixels away in a straight line and still counts, so the
    // reach is a square with each axis tested by itself, not a circle.
    EXPECT_EQ(w.graph.FindPointAt(c.x - 15, c.y + 15), 0);
    EXPECT_EQ(w.graph.FindPointAt(c.x + 16, c.y), -1);
    EXPECT_EQ(w.graph.FindPointAt(c.x, c.y - 16), -1);
    const ZePoint d = w.Cut(2);
    EXPECT_EQ(w.graph.FindPointAt(d.x, d.y), 2);
    // An odd radius rounds r down: 3 x 7 / 2 = 10.
    w.graph.handleRadius = 7;
    // The centre c stays valid because a new radius does not move the point.
    EXPECT_EQ(w.graph.FindPointAt(c.x + 10, c.y), 0);
    EXPECT_EQ(w.graph.FindPointAt(c.x + 11, c.y), -1);
}
