// Tests of the envelope curve on a graph editor: scripted mouse, wheel and key sequences, change
// reports, the envelope's lock, the grid axes, and the painted editor against a stored picture.
#include "graphs/ZeEnvelopeCurve.h"

#include "core/ZeException.h"
#include "core/threads/ZeReadWriteLock.h"
#include "graphs/ZeGraphEditor.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

using graphstest::RefusingLock;

// An editor of 400 by 300 with one curve over an envelope of six points.
struct CurveFixture
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Curve");
    ZeGraphEditor* editor = nullptr;
    ZeEnvelopeCurve curve;
    int immediate = 0;
    int third = 0;

    explicit CurveFixture(ZeSize client = ZeSize{400, 300})
    {
        window->minimalClientSize = client;
        editor = new ZeGraphEditor(window.get(), ZeString("Editor"));
        window->SetOverlayControl(editor);
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
        ZeEnvelope& e = *curve.envelope;
        const double points[6][2] = {{0, 0.2}, {0.2, 0.8}, {0.4, 0.5}, {0.6, 0.9}, {0.8, 0.3}, {1, 0.6}};
        for (const auto& p : points)
            e.AddPoint(ZeEnvelopePoint(p[0], p[1], 0));
        e.Changed();
        int* first = &immediate;
        int* last = &third;
        e.events[0].AddHandler(window.get(), [first](ZeEnvelope*&) { ++*first; });
        e.events[1].AddHandler(window.get(), [](ZeEnvelope*&) {});
        e.events[2].AddHandler(window.get(), [last](ZeEnvelope*&) { ++*last; });
        editor->AddGraph(&curve, true);
    }
    ~CurveFixture()
    {
        curve.envelope->events[1].ClearPending();
        editor->RemoveAllGraphs(true, false);
    }

    ZeEnvelope& Envelope() { return *curve.envelope; }
    ZePoint At(double x, double y) const
    {
        return ZePoint{static_cast<int32_t>(std::lround(curve.PixelX(x))),
                       static_cast<int32_t>(std::lround(curve.PixelY(y)))};
    }
    int32_t Send(int32_t code, ZePoint at, uint8_t modifiers = 0, int32_t wheel = 0, int32_t key = 0)
    {
        ZeControlMessage m;
        m.code = code;
        m.x = at.x + editor->windowPosition.x;
        m.y = at.y + editor->windowPosition.y;
        m.modifiers = modifiers;
        m.wheelDelta = wheel;
        m.key = key;
        if (code == ZeControlMessage::LeftDown)
            editor->flags.leftPressed = true;
        const int32_t answer = editor->OnMessage(m);
        if (code == ZeControlMessage::LeftUp)
            editor->flags.leftPressed = false;
        return answer;
    }
    int32_t Pending() { return curve.envelope->events[1].GetPendingCount(); }
    /// Paints the editor now and answers a copy of the window's picture.
    std::unique_ptr<ZeBitmap> Shoot()
    {
        editor->Invalidate();
        scope.system.Frame(window.get());
        auto copy = std::make_unique<ZeBitmap>();
        copy->CopyFrom(*scope.system.GetBackBuffer(window.get()));
        return copy;
    }
    /// The pixel of a picture from Shoot at a data point of the curve.
    ZeColor PixelAt(const ZeBitmap& shot, double x, double y) const
    {
        const ZePoint at = At(x, y);
        return shot.GetPixel(at.x + editor->windowPosition.x, at.y + editor->windowPosition.y);
    }
};

TEST(ZeEnvelopeCurveEditing, DoubleClicksDeleteAndAddPoints)
{
    CurveFixture f;
    EXPECT_DOUBLE_EQ(f.editor->xMaximum, 1) << "the first graph gave its ranges";

    // On a point: deleted, reported at once and posted.
    EXPECT_EQ(f.Send(ZeControlMessage::LeftDoubleClick, f.At(0.4, 0.5)), 1);
    ASSERT_EQ(f.Envelope().GetPointCount(), 5);
    EXPECT_DOUBLE_EQ(f.Envelope().GetPoint(2).x, 0.6);
    EXPECT_GE(f.immediate, 1);
    EXPECT_GE(f.third, 1);
    EXPECT_GE(f.Pending(), 1);

    // On empty space on the curve: a point on the curve. The click lands on a whole pixel, so the
    // point is expected at the value of that pixel's column near the middle.
    const double x = f.curve.DataX(static_cast<double>(std::lround(f.curve.PixelX(0.5))));
    const double y = f.curve.GetFunctionValue(x);
    f.Send(ZeControlMessage::LeftDoubleClick, f.At(x, y));
    ASSERT_EQ(f.Envelope().GetPointCount(), 6);
    EXPECT_NEAR(f.Envelope().GetPoint(2).x, x, 0.01);
    EXPECT_NEAR(f.Envelope().GetPoint(2).y, y, 1e-9) << "a point inserted on the curve keeps the curve's value";

    // At the minimum number of points nothing is deleted.
    f.curve.minimumPoints = 6;
    f.Send(ZeControlMessage::LeftDoubleClick, f.At(0.8, 0.3));
    EXPECT_EQ(f.Envelope().GetPointCount(), 6);

    // A locked point is not deleted either.
    f.curve.minimumPoints = 0;
    f.Envelope().GetPoint(5).flags |= ZeEnvelopeCurve::kYLocked;
    f.Send(ZeControlMessage::LeftDoubleClick, f.At(1, 0.6));
    EXPECT_EQ(f.Envelope().GetPoint(f.Envelope().GetPointCount() - 1).x, 1);
}

TEST(ZeEnvelopeCurveEditing, FineDragMovesByTheVisibleWidthAndStopsAtTheEnd)
{
    CurveFixture f;
    ZeEnvelopePoint* moved = &f.Envelope().GetPoint(2);
    EXPECT_EQ(f.Send(ZeControlMessage::LeftDown, f.At(0.4, 0.5)), 1);
    EXPECT_EQ(f.curve.handles[0].mode, ZeEnvelopeCurveHandle::MovePoint);
    for (int32_t i = 0; i < 10; ++i)
    {
        const ZePoint last = f.curve.handles[0].lastPosition;
        f.Send(ZeControlMessage::MouseMove, ZePoint{last.x + 10, last.y}, kModifierShift);
    }
    EXPECT_NEAR(moved->x, 0.41, 1e-9) << "100 pixels move by a hundredth of the visible width";
    EXPECT_DOUBLE_EQ(moved->y, 0.5);
    EXPECT_EQ(f.curve.GetCursor(*f.editor, f.At(0.41, 0.5)), 13) << "the pointer is held in place";
    for (int32_t i = 0; i < 99; ++i)
    {
        const ZePoint last = f.curve.handles[0].lastPosition;
        f.Send(ZeControlMessage::MouseMove, ZePoint{last.x + 100, last.y}, kModifierShift);
    }
    EXPECT_DOUBLE_EQ(moved->x, 1) << "stops at MaxX";
    f.Send(ZeControlMessage::LeftUp, f.curve.handles[0].lastPosition);
    EXPECT_EQ(f.curve.handles[0].pointIndex, -1);
    for (int32_t i = 1; i < f.Envelope().GetPointCount(); ++i)
        EXPECT_LE(f.Envelope().GetPoint(i - 1).x, f.Envelope().GetPoint(i).x);
}

TEST(ZeEnvelopeCurveEditing, DrawingReplacesFreePointsAndMovesXLockedOnes)
{
    CurveFixture f;
    f.Envelope().GetPoint(2).flags |= ZeEnvelopeCurve::kXLocked;
    const ZePoint start = f.At(0.35, 0.1);
    EXPECT_EQ(f.Send(ZeControlMessage::LeftDown, start, kModifierControl), 1);
    EXPECT_EQ(f.Envelope().GetPointCount(), 7) << "a point where nothing survived";
    EXPECT_EQ(f.Send(ZeControlMessage::MouseMove, f.At(0.65, 0.1), kModifierControl), 1);
    f.Send(ZeControlMessage::LeftUp, f.At(0.65, 0.1), kModifierControl);
    bool lockedMoved = false;
    bool freeGone = true;
    for (int32_t i = 0; i < f.Envelope().GetPointCount(); ++i)
    {
        const ZeEnvelopePoint& p = f.Envelope().GetPoint(i);
        if (std::fabs(p.x - 0.4) < 1e-12)
            lockedMoved = std::fabs(p.y - 0.1) < 0.01;
        if (std::fabs(p.x - 0.6) < 1e-12)
            freeGone = false;
    }
    EXPECT_TRUE(lockedMoved) << "an x-locked point keeps its x and takes the mouse's y";
    EXPECT_TRUE(freeGone) << "a free point in the swept span goes";

    // Ctrl + right drag erases free points.
    const int32_t before = f.Envelope().GetPointCount();
    f.editor->flags.rightPressed = true;
    f.Send(ZeControlMessage::RightDown, f.At(0.75, 0.5), kModifierControl);
    f.Send(ZeControlMessage::MouseMove, f.At(0.85, 0.5), kModifierControl);
    f.editor->flags.rightPressed = false;
    EXPECT_EQ(f.Envelope().GetPointCount(), before - 1) << "the point at 0.8 was erased";
}

TEST(ZeEnvelopeCurveEditing, SelectAllDeleteWheelAndRubberBand)
{
    CurveFixture f;
    // The wheel on a smoothing handle: 0.05 a notch, a small delta counts as one notch.
    EXPECT_EQ(f.Send(ZeControlMessage::Wheel, f.At(0.4, 0.5), 0, 120), 1);
    EXPECT_NEAR(f.Envelope().GetPoint(2).smoothX1, 0.05, 1e-12);
    f.Send(ZeControlMessage::Wheel, f.At(0.4, 0.5), 0, 30);
    EXPECT_NEAR(f.Envelope().GetPoint(2).smoothX1, 0.1, 1e-12);
    EXPECT_NEAR(f.Envelope().GetPoint(2).smoothX2, 0.1, 1e-12) << "symmetric smoothing";
    for (int32_t i = 0; i < 30; ++i)
        f.Send(ZeControlMessage::Wheel, f.At(0.4, 0.5), 0, 120);
    EXPECT_DOUBLE_EQ(f.Envelope().GetPoint(2).smoothX1, 1) << "smoothing stays in 0..1";

    // A rubber band from empty space selects the points inside.
    f.Send(ZeControlMessage::LeftDown, ZePoint{f.editor->plotRect.x2 + 1, f.editor->plotRect.y1 + 2});
    EXPECT_EQ(f.curve.handles[0].mode, ZeEnvelopeCurveHandle::RubberBand);
    f.Send(ZeControlMessage::MouseMove, f.At(0.5, 0.0));
    f.Send(ZeControlMessage::LeftUp, f.At(0.5, 0.0));
    EXPECT_EQ(f.Envelope().GetSelectedCount(), 3) << "the points at 0.6, 0.8 and 1";

    // Ctrl+A then Delete removes every selected point that is not locked.
    f.Envelope().GetPoint(0).flags |= ZeEnvelopeCurve::kXLocked;
    EXPECT_EQ(f.Send(ZeControlMessage::KeyUp, f.At(0.5, 0.5), kModifierControl, 0, 65), 1);
    EXPECT_EQ(f.Envelope().GetSelectedCount(), 6);
    const int before = f.immediate;
    EXPECT_EQ(f.Send(ZeControlMessage::KeyUp, f.At(0.5, 0.5), 0, 0, 46), 1);
    ASSERT_EQ(f.Envelope().GetPointCount(), 1);
    EXPECT_DOUBLE_EQ(f.Envelope().GetPoint(0).x, 0);
    EXPECT_GT(f.immediate, before);
    EXPECT_EQ(f.Send(ZeControlMessage::KeyUp, f.At(0.5, 0.5), 0, 0, 47), 0);
}

// The Delete key removes only what may go: fixed and locked points stay, and the envelope never drops
// below its minimum number of points.
TEST(ZeEnvelopeCurveEditing, DeleteKeySparesFixedPointsAndTheMinimum)
{
    struct Case
    {
        const char* name;
        uint8_t flagsOfPoint3;
        int32_t minimum;
        int32_t expectedCount;
        bool point3Stays;
    };
    const Case cases[] = {
        {"all free", 0, 0, 0, false},
        {"a fixed point stays", ZeEnvelopeCurve::kFixed, 0, 1, true},
        {"a y-locked point stays", ZeEnvelopeCurve::kYLocked, 0, 1, true},
        {"down to the minimum", 0, 2, 2, false},
        {"minimum above the count", 0, 8, 6, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CurveFixture f;
        f.curve.minimumPoints = c.minimum;
        f.Envelope().GetPoint(3).flags |= c.flagsOfPoint3;
        EXPECT_EQ(f.Send(ZeControlMessage::KeyUp, f.At(0.5, 0.5), kModifierControl, 0, 65), 1);
        EXPECT_EQ(f.Send(ZeControlMessage::KeyUp, f.At(0.5, 0.5), 0, 0, 46), 1);
        EXPECT_EQ(f.Envelope().GetPointCount(), c.expectedCount);
        bool found = false;
        for (int32_t i = 0; i < f.Envelope().GetPointCount(); ++i)
            found = found || (f.Envelope().GetPoint(i).x == 0.6 && f.Envelope().GetPoint(i).y == 0.9);
        EXPECT_EQ(found, c.point3Stays);
    }
}

TEST(ZeEnvelopeCurveEditing, CurvatureStaysInRangeAndTouchDoublesTolerances)
{
    CurveFixture f;
    // Type 1 has its vertical handle on the curve, in the middle of each segment.
    const double mx = 0.1;
    const ZePoint handle = f.At(mx, f.curve.GetFunctionValue(mx));
    EXPECT_EQ(f.Send(ZeControlMessage::LeftDown, handle), 1);
    EXPECT_EQ(f.curve.handles[0].mode, ZeEnvelopeCurveHandle::Curvature);
    for (int32_t i = 0; i < 40; ++i)
        f.Send(ZeControlMessage::MouseMove, ZePoint{handle.x, handle.y + 10 * (i + 1)});
    EXPECT_LE(f.Envelope().GetPoint(0).curvature, 1);
    EXPECT_GE(f.Envelope().GetPoint(0).curvature, -1);
    EXPECT_NE(f.Envelope().GetPoint(0).curvature, 0);
    f.Send(ZeControlMessage::LeftUp, handle);

    const ZePoint point = f.At(0.6, 0.9);
    const ZePoint offside{point.x + 9, point.y + 9};
    EXPECT_EQ(f.curve.HitPoint(*f.editor, offside, false), -1);
    EXPECT_EQ(f.curve.HitPoint(*f.editor, offside, true), 3);

    // A point locked in both axes cannot be grabbed.
    f.Envelope().GetPoint(3).flags |= ZeEnvelopeCurve::kXLocked | ZeEnvelopeCurve::kYLocked;
    f.Send(ZeControlMessage::LeftDown, point);
    EXPECT_NE(f.curve.handles[0].mode, ZeEnvelopeCurveHandle::MovePoint);
    f.Send(ZeControlMessage::LeftUp, point);
}

// While a drag reports at once, every point it moved is announced to the per-point listeners (the
// point parameters): both ends of a dragged segment, and all points for a dragged selection.
TEST(ZeEnvelopeCurveEditing, DragReportsEveryMovedPoint)
{
    CurveFixture f;
    ASSERT_TRUE(f.curve.curveFlags & ZeEnvelopeCurve::kReportWhileDragging);
    std::vector<int32_t> reported;
    std::vector<int32_t>* sink = &reported;
    f.Envelope().events[2].AddHandler(f.window.get(), [sink](ZeEnvelope*& sender)
                                      { sink->push_back(sender != nullptr ? sender->changedPoint : -99); });
    const auto distinct = [&reported]
    {
        std::vector<int32_t> d(reported);
        std::sort(d.begin(), d.end());
        d.erase(std::unique(d.begin(), d.end()), d.end());
        return d;
    };

    // A segment between two points: both ends move, both are announced.
    const double sx = 0.05;
    const ZePoint onSegment = f.At(sx, f.curve.GetFunctionValue(sx));
    ASSERT_EQ(f.Send(ZeControlMessage::LeftDown, onSegment), 1);
    ASSERT_EQ(f.curve.handles[0].mode, ZeEnvelopeCurveHandle::Segment);
    f.Send(ZeControlMessage::MouseMove, ZePoint{onSegment.x, onSegment.y - 12});
    f.Send(ZeControlMessage::LeftUp, ZePoint{onSegment.x, onSegment.y - 12});
    EXPECT_GT(f.Envelope().GetPoint(0).y, 0.2);
    EXPECT_GT(f.Envelope().GetPoint(1).y, 0.8);
    EXPECT_EQ(distinct(), (std::vector<int32_t>{0, 1})) << "both ends of the segment";

    // A selection of three points dragged by one of them: all points are announced at once, in one
    // report per step however large the selection.
    reported.clear();
    for (const int32_t i : {1, 2, 3})
        f.Envelope().GetPoint(i).flags |= ZeEnvelopeCurve::kSelected;
    const ZeEnvelopePoint second = f.Envelope().GetPoint(2);
    const ZePoint grab = f.At(second.x, second.y);
    ASSERT_EQ(f.Send(ZeControlMessage::LeftDown, grab), 1);
    ASSERT_EQ(f.curve.handles[0].mode, ZeEnvelopeCurveHandle::MoveSelection);
    f.Send(ZeControlMessage::MouseMove, ZePoint{grab.x, grab.y + 10});
    f.Send(ZeControlMessage::LeftUp, ZePoint{grab.x, grab.y + 10});
    EXPECT_LT(f.Envelope().GetPoint(3).y, 0.9) << "the selection moved together";
    EXPECT_EQ(distinct(), (std::vector<int32_t>{-1})) << "all points";
    EXPECT_EQ(reported.size(), 1u) << "one report for the one step";
}

TEST(ZeEnvelopeCurveEditing, EditsNeedTheEnvelopesLock)
{
    CurveFixture f;
    RefusingLock refusing;
    f.Envelope().lock = &refusing;
    try
    {
        f.Send(ZeControlMessage::LeftDoubleClick, f.At(0.4, 0.5));
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not acquire lock.");
    }
    f.Envelope().lock = nullptr;
    EXPECT_EQ(f.Envelope().GetPointCount(), 6) << "nothing changed";
}

TEST(ZeEnvelopeCurveEditing, EditsUnderAnAudioReadWriteLockLeaveItFree)
{
    CurveFixture f;
    ZeReadWriteLock lock;
    f.Envelope().lock = &lock;
    f.Send(ZeControlMessage::LeftDoubleClick, f.At(0.4, 0.5));
    const double y = f.curve.GetFunctionValue(0.45);
    f.Send(ZeControlMessage::LeftDoubleClick, f.At(0.45, y));
    f.Send(ZeControlMessage::LeftDown, f.At(0.6, 0.9));
    f.Send(ZeControlMessage::MouseMove, f.At(0.62, 0.7));
    f.Send(ZeControlMessage::LeftUp, f.At(0.62, 0.7));
    f.scope.system.Frame(f.window.get());
    EXPECT_EQ(lock.GetExclusiveDepth(), 0);
    EXPECT_EQ(lock.GetReaderCount(), 0);
    EXPECT_TRUE(lock.Lock(false, 1, false)) << "nothing holds the lock after the edits";
    lock.Unlock(1);
    f.Envelope().lock = nullptr;
    EXPECT_EQ(f.Envelope().GetPointCount(), 6);
}

TEST(ZeEnvelopeCurveGrid, OverrideUnitsBuildTheEditorsGrid)
{
    CurveFixture f;
    struct Case
    {
        int32_t units;
        bool grid;
    };
    const Case cases[] = {{2, false}, {3, true}, {100, true}, {101, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.units);
        f.Envelope().overrideUnitsX = c.units;
        f.curve.UpdateTransform(*f.editor);
        EXPECT_EQ(f.editor->xAxis == &f.curve.xGridAxis, c.grid);
        if (c.grid)
        {
            EXPECT_EQ(f.curve.xGridAxis.GetLineCount(), c.units);
        }
    }
    f.Envelope().overrideUnitsX = 0;
    f.curve.UpdateTransform(*f.editor);
}

// What the right button hands to the envelope menu, by what lies under the pointer.
TEST(ZeEnvelopeCurveEditing, RightClickChoosesTheMenusPoints)
{
    struct Shown
    {
        std::string points;
        bool noPointHit = false;
        int calls = 0;
    };
    static Shown shown;
    const auto oldHook = ZeEnvelopeCurve::s_menuHook;
    ZeEnvelopeCurve::s_menuHook =
        [](ZeEnvelopeCurve&, ZeGraphEditor&, ZePoint, const ZeArray<int32_t>& points, bool noPointHit)
    {
        shown.points.clear();
        for (int32_t p : points)
            shown.points += std::to_string(p);
        shown.noPointHit = noPointHit;
        ++shown.calls;
    };
    CurveFixture f;
    struct Case
    {
        const char* what;
        double x, y;
        bool selectTwo;
        const char* points;
        bool noPointHit;
    };
    const double onSegment = f.curve.GetFunctionValue(0.35);
    const Case cases[] = {
        {"a point", 0.4, 0.5, false, "2", false},
        {"a selected point of two", 0.4, 0.5, true, "12", false},
        {"a curvature handle", 0.1, 0.5, false, "0", true},
        {"a segment", 0.35, onSegment, false, "12", true},
        {"empty space", 0.1, 0.95, false, "012345", true},
        {"empty space with a selection", 0.1, 0.95, true, "12", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        f.Envelope().DeselectAll();
        if (c.selectTwo)
            for (int32_t i : {1, 2})
                f.Envelope().GetPoint(i).flags |= ZeEnvelopeCurve::kSelected;
        shown = Shown{};
        EXPECT_EQ(f.Send(ZeControlMessage::RightUp, f.At(c.x, c.y)), 1);
        EXPECT_EQ(shown.calls, 1);
        EXPECT_EQ(shown.points, c.points);
        EXPECT_EQ(shown.noPointHit, c.noPointHit);
    }
    // With Ctrl the release ends a drawing stroke instead; no menu.
    shown = Shown{};
    f.Send(ZeControlMessage::RightUp, f.At(0.4, 0.5), kModifierControl);
    EXPECT_EQ(shown.calls, 0);
    ZeEnvelopeCurve::s_menuHook = oldHook;
}

// The area under the curve reaches down to the envelope's base value, not below it.
TEST(ZeEnvelopeCurvePicture, AreaFillStopsAtTheBaseValue)
{
    CurveFixture f(ZeSize{300, 200});
    const auto shoot = [&] { return f.Shoot(); };
    const auto pixel = [&](const ZeBitmap& shot, double x, double y) { return f.PixelAt(shot, x, y); };
    const auto zero = shoot();
    f.Envelope().baseValue = 0.5;
    const auto half = shoot();
    const ZeBitmap& fromZero = *zero;
    ZeBitmap& fromHalf = *half;
    graphstest::ExpectStoredPicture(fromHalf, "graph-editor-curve-base.png");
    // Above the base, under the curve (0.8 at x 0.2): filled in both. Below the base: only from 0.
    EXPECT_EQ(pixel(fromZero, 0.21, 0.65), pixel(fromHalf, 0.21, 0.65));
    EXPECT_NE(pixel(fromZero, 0.21, 0.3), pixel(fromHalf, 0.21, 0.3));
    // Where the curve dips under the base (0.3 at x 0.8) the fill lies between the two.
    EXPECT_NE(pixel(fromHalf, 0.79, 0.4), pixel(fromHalf, 0.79, 0.2));
}

// Presets go through the envelope's lock: shared to save, exclusive to load.
TEST(ZeEnvelopeCurveState, PresetsTakeTheEnvelopesLock)
{
    CurveFixture f;
    ZeXMLElement preset(ZeString("preset"));
    ASSERT_TRUE(f.curve.SavePreset(preset, 0, nullptr, true, ZeString()));
    RefusingLock refusing;
    f.Envelope().lock = &refusing;
    for (bool load : {false, true})
    {
        try
        {
            if (load)
                f.curve.LoadPreset(preset, nullptr);
            else
                f.curve.SavePreset(preset, 0, nullptr, true, ZeString());
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not acquire lock.");
        }
    }
    f.Envelope().lock = nullptr;
    EXPECT_EQ(f.immediate, 0) << "a refused load reports nothing";
    f.Envelope().RemovePoint(3);
    ASSERT_TRUE(f.curve.LoadPreset(preset, nullptr));
    EXPECT_EQ(f.Envelope().GetPointCount(), 6);
    EXPECT_EQ(f.immediate, 1);
    EXPECT_EQ(f.third, 1);

    // The quiet report of option changes: the counter and the first event only.
    const int32_t counter = f.Envelope().changeCounter;
    const int32_t pending = f.Pending();
    f.curve.NotifyEnvelopeChanged();
    EXPECT_EQ(f.Envelope().changeCounter, counter == INT32_MAX ? 0 : counter + 1);
    EXPECT_EQ(f.immediate, 2);
    EXPECT_EQ(f.third, 1);
    EXPECT_EQ(f.Pending(), pending);
}

// The curve is drawn segment by segment, from point to point: where the envelope has no points (left
// of its first or right of its last) no line is drawn, interactive or not.
TEST(ZeEnvelopeCurvePicture, TheCurveRunsOnlyBetweenTheEnvelopesPoints)
{
    for (const bool interactive : {true, false})
    {
        SCOPED_TRACE(interactive ? "interactive" : "not interactive");
        CurveFixture f(ZeSize{300, 200});
        f.curve.curveFlags &= static_cast<uint8_t>(~ZeEnvelopeCurve::kFillArea);
        if (!interactive)
            f.curve.flags &= static_cast<uint8_t>(~ZeGraph::kInteractive);
        // The envelope ends at its point at x 0.8 now; its value stays that point's beyond it.
        f.Envelope().RemovePoint(5);
        const auto shoot = [&](double lastY)
        {
            f.Envelope().GetPoint(4).y = lastY;
            f.Envelope().Changed();
            return f.Shoot();
        };
        const auto pixel = [&](const ZeBitmap& shot, double x, double y) { return f.PixelAt(shot, x, y); };
        const auto low = shoot(0.35);
        const auto high = shoot(0.95);
        // On the last segment (0.6, 0.9) to (0.8, 0.35), at x 0.7 the line passes y 0.625.
        EXPECT_NE(pixel(*low, 0.7, 0.625), pixel(*high, 0.7, 0.625)) << "the last segment is drawn";
        // Beyond the last point its value 0.35 is not drawn: the pixels there are those of the
        // envelope whose last point lies far above.
        EXPECT_EQ(pixel(*low, 0.9, 0.35), pixel(*high, 0.9, 0.35));
        EXPECT_EQ(pixel(*low, 0.97, 0.35), pixel(*high, 0.97, 0.35));
    }
}

// The painted editor: axes, grid, the curve with one point selected and the readout hint.
TEST(ZeEnvelopeCurvePicture, EditorWithCurveMatchesTheStoredPicture)
{
    CurveFixture f(ZeSize{300, 200});
    f.Envelope().GetPoint(1).flags |= ZeEnvelopeCurve::kSelected;
    f.editor->mousePosition = f.At(0.6, 0.9);
    f.scope.system.Frame(f.window.get());
    ZeBitmap* shot = f.scope.system.GetBackBuffer(f.window.get());
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "graph-editor-curve.png");
}
} // namespace

namespace
{
TEST(ZeEnvelopeCurveState, TheEditorStoresEachGraphUnderItsIndex)
{
    CurveFixture f;
    ZeXMLElement state(ZeString("state"));
    EXPECT_TRUE(f.editor->SaveState(state));
    ASSERT_NE(state.FindSubItem(ZeString("graph0")), nullptr);
    f.Envelope().GetPoint(2).y = 0.05;
    f.Envelope().RemovePoint(5);
    f.editor->LoadState(state);
    ASSERT_EQ(f.Envelope().GetPointCount(), 6);
    EXPECT_NEAR(f.Envelope().GetPoint(2).y, 0.5, 1e-6);
}

TEST(ZeEnvelopeCurveState, AxisKindsApplyToTheEditor)
{
    CurveFixture f;
    ZeTimeGraphAxis kinds;
    kinds.kind = 5;
    kinds.ApplyTo(*f.editor, false);
    EXPECT_EQ(f.editor->firstAxis, &kinds);
    EXPECT_DOUBLE_EQ(f.editor->yMinimum, -80);
    EXPECT_EQ(f.editor->GetYValueText(-6).ToUTF8(), "-6.00 dB");
    kinds.kind = 0;
    kinds.ApplyTo(*f.editor, false);
    EXPECT_FALSE(f.editor->flagsA & ZeGraphEditor::kA_FirstAxisShown) << "kind 0 only clears the shown flag";
    EXPECT_EQ(f.editor->firstAxis, &kinds);
    f.editor->firstAxis = nullptr;
}
} // namespace
