// ZePointGraph: construction, hit tests, mouse handling and drawing of the point graph.
#include "plugin/editors/equalizer/ZePointGraph.h"

#include "core/ZeException.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeDrawer.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeStoreContextLists.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>

namespace
{
// Measured in graph units, not pixels. It widens the rubber band on each side so that a point
// lying exactly on an edge still counts as inside despite rounding.
constexpr double kEdgeTolerance = 1e-10;

/// Takes the graph's lock (waiting) for a change of point values.
class PointLock
{
public:
    // A null lock turns the guard into a no-op, because the graph's lock is optional. When the
    // lock can't be had, the throw comes before any point is touched, and since the constructor
    // has not finished, the destructor does not run and nothing is unlocked.
    explicit PointLock(ZeLock* lock)
        : m_lock(lock)
    {
        if (m_lock != nullptr && !m_lock->Lock(true, 1, false))
            throw ZeException(ZeString("ZePointGraph"), ZeString("Could not acquire lock."));
    }
    ~PointLock()
    {
        if (m_lock != nullptr)
            m_lock->Unlock(1);
    }
    // A copy would unlock a second time when it is destroyed.
    PointLock(const PointLock&) = delete;
    PointLock& operator=(const PointLock&) = delete;

private:
    ZeLock* m_lock;
};

// Tests a square with its border included: size 4 accepts offsets from -4 to 4 on both axes, which
// is 9 x 9 pixels.
bool Near(ZePoint a, ZePoint b, int32_t size) noexcept
{
    return std::abs(a.x - b.x) <= size && std::abs(a.y - b.y) <= size;
}

double Clamp01(double v) noexcept
{
    return std::clamp(v, 0.0, 1.0);
}

void AddHelpItem(ZeXMLElement& element, const char* text)
{
    element.AddSubItem(ZeString("controlitem"))->SetValue(ZeVariant(ZeString::FromUTF8(text)));
}
} // namespace

// Leaves enabled and type alone as well as the position, so code that brings a point back must set
// enabled itself.
void ZePointGraphPoint::ResetDefaults() noexcept
{
    width = kDefaultWidth;
    dynamicGain = 0.0;
    selected = false;
}

ZePointGraph::ZePointGraph()
{
    flags |= kInteractive;
}

ZePointGraph::~ZePointGraph() = default;

void ZePointGraph::GetRange(double& rMinX, double& rMaxX, double& rMinY, double& rMaxY)
{
    rMinX = minX;
    rMaxX = maxX;
    rMinY = minY;
    rMaxY = maxY;
}

// The mapping holds its own copy of the limits, so a change to minX or its siblings reaches it
// through this call, while ClampPoint reads the graph's limits directly and follows at once.
void ZePointGraph::UpdateTransform(ZeGraphEditor& ed)
{
    mapping.minX = minX;
    mapping.maxX = maxX;
    mapping.minY = minY;
    mapping.maxY = maxY;
    uint8_t zoom = 0;
    if (options & kZoomX)
        zoom |= kFollowZoomX;
    if (options & kZoomY)
        zoom |= kFollowZoomY;
    mapping.Update(ed, zoom);
    handleRadius = ed.ScaleWidth(handleSize) / 2;
}

// [SECTION] geometry ---------------------------------------------------------------------------------------------

ZePointD ZePointGraph::ValueAt(ZePoint at) const noexcept
{
    // Nothing is clamped here: a position outside the plot can give a value outside the limits, so
    // callers that store the result in a point clamp it afterwards.
    return ZePointD{mapping.DataX(at.x), mapping.DataY(at.y)};
}

ZePoint ZePointGraph::PointPixel(const ZePointGraphPoint& p) const noexcept
{
    return ZePoint{static_cast<int32_t>(std::lround(mapping.PixelX(p.X))),
                   static_cast<int32_t>(std::lround(mapping.PixelY(p.Y)))};
}

// The width handle sits to the right of its point, further out the wider the point; the second
// handle above it, higher the larger its value. Both keep clear of the point's own handle.
ZePoint ZePointGraph::WidthHandlePixel(const ZePointGraphPoint& p) const noexcept
{
    const ZePoint c = PointPixel(p);
    // With handleSize 8 the handle is 16 pixels right of the point at width 0 and 16 + 40 = 56
    // pixels at width 1. The default width gives 16 + 35 = 51.
    return ZePoint{c.x + 2 * handleSize + static_cast<int32_t>(std::lround(p.width * 5 * handleSize)), c.y};
}

ZePoint ZePointGraph::SecondHandlePixel(const ZePointGraphPoint& p) const noexcept
{
    const ZePoint c = PointPixel(p);
    // Maps -24..24 to 0..1. Pixel y grows downwards, so the offset is subtracted: with secondSize
    // 8 the handle is 16 pixels above the point at -24, 28 at 0 and 40 at 24.
    const double u = (p.dynamicGain + 24.0) / 48.0;
    return ZePoint{c.x, c.y - 2 * secondSize - static_cast<int32_t>(std::lround(u * 3 * secondSize))};
}

int32_t ZePointGraph::HitTestPoint(ZeGraphEditor& ed, ZePoint at, int32_t)
{
    if (!ed.plotRect.Contains(at.x, at.y))
        return -1;
    // Refreshed here because FindPointAt has no editor to ask for the current scale.
    handleRadius = ed.ScaleWidth(handleSize) / 2;
    return FindPointAt(at.x, at.y);
}

int32_t ZePointGraph::FindPointAt(int32_t x, int32_t y) const noexcept
{
    // Multiplying before the integer division keeps the factor of one and a half: radius 4 gives 6
    // and radius 5 gives 7, whereas 3 / 2 alone would be 1.
    const int32_t r = 3 * handleRadius / 2;
    // Disabled points are not skipped: double-click relies on hitting them to switch them back on.
    for (int32_t i = 0; i < Points.Count(); ++i)
    {
        // The reach is measured from the position cut to whole pixels, not from the drawn one.
        const ZePointGraphPoint& p = *Points[i];
        // A point mapped to 100.6 is drawn at 101 but tested from 100.
        const ZePoint at{static_cast<int32_t>(mapping.PixelX(p.X)), static_cast<int32_t>(mapping.PixelY(p.Y))};
        if (Near(at, ZePoint{x, y}, r))
            return i;
    }
    return -1;
}

int32_t ZePointGraph::HitTestHandle(ZeGraphEditor& ed, ZePoint at, int32_t, Handle handle)
{
    if (!ed.plotRect.Contains(at.x, at.y))
        return -1;
    const bool width = handle == Handle::Width;
    const int32_t size = ed.ScaleWidth(width ? handleSize : secondSize) / 2;
    // Runs backwards so that, where handles overlap, the one Paint drew last wins.
    for (int32_t i = Points.Count() - 1; i >= 0; --i)
    {
        const ZePointGraphPoint& p = *Points[i];
        // Mirrors the conditions under which Paint draws the handles. Keep the two in step, or
        // handles that can't be seen become grabbable.
        if (!p.enabled || (width && !p.HasWidth()))
            continue;
        if (Near(width ? WidthHandlePixel(p) : SecondHandlePixel(p), at, size))
            return i;
    }
    return -1;
}

// [SECTION] events -----------------------------------------------------------------------------------------------

void ZePointGraph::Fire(ZeEvent<ZePointGraphEventArgs>& event, int32_t point, ZeControlMessage* message)
{
    // Callers that change point values close their PointLock scope first, so handlers run without
    // this graph holding the lock.
    ZePointGraphEventArgs args{this, point, message};
    event.ExecuteImmediately(args);
}

void ZePointGraph::Post(ZeEvent<ZePointGraphEventArgs>& event, int32_t point)
{
    // Posted events carry no message pointer, so their handlers must not expect one.
    event.Post(ZePointGraphEventArgs{this, point, nullptr});
}

void ZePointGraph::ReportChanged(PointerState& state, int32_t first)
{
    const auto report = [&](int32_t i) { MarkPointChanged(state, true, i); };
    if (first >= 0)
        report(first);
    // Skips the first point, which has already been reported, so one step reports no point twice.
    for (int32_t i = 0; i < Points.Count(); ++i)
        if (i != first && Points[i]->selected)
            report(i);
}

void ZePointGraph::MarkPointChanged(PointerState& record, bool immediate, int32_t point)
{
    if (options & kLiveChangeEvents)
    {
        if (immediate)
            Fire(PointChanged, point);
    }
    else if (point >= 0 && point < 256)
    {
        // A bit set collapses repeats: ten drag steps of point 3 leave one bit, and so one entry
        // for OnLeftUp to report.
        record.changed.set(static_cast<size_t>(point));
    }
}

void ZePointGraph::ClampPoint(ZePointGraphPoint& p) const noexcept
{
    // std::clamp requires ordered bounds. This min-then-max form stays defined even when minX is
    // above maxX.
    p.X = std::max(std::min(p.X, maxX), minX);
    p.Y = std::max(std::min(p.Y, maxY), minY);
    p.width = Clamp01(p.width);
    p.dynamicGain = std::clamp(p.dynamicGain, -24.0, 24.0);
}

void ZePointGraph::ClampPoints() noexcept
{
    // Covers unselected points too, so a point left outside changed limits is pulled in by the
    // next point drag. Width and dynamic gain are not touched.
    for (ZePointGraphPoint* p : Points)
    {
        p->X = std::max(std::min(p->X, maxX), minX);
        p->Y = std::max(std::min(p->Y, maxY), minY);
    }
}

int32_t ZePointGraph::SelectedCount() const noexcept
{
    int32_t n = 0;
    for (const ZePointGraphPoint* p : Points)
        n += p->selected ? 1 : 0;
    return n;
}

bool ZePointGraph::SelectOnly(int32_t point)
{
    bool changed = false;
    for (int32_t i = 0; i < Points.Count(); ++i)
    {
        const bool on = i == point;
        // The comparison has to come before the write, or no change would ever be noticed.
        changed |= Points[i]->selected != on;
        Points[i]->selected = on;
    }
    return changed;
}

// [SECTION] mouse ------------------------------------------------------------------------------------------------

int32_t ZePointGraph::OnMessage(ZeGraphEditor& ed, ZeControlMessage& message)
{
    // Negative ids use the first record, and ids from 15 upwards share the last one, so the index
    // stays inside the array.
    PointerState& state = m_pointers[std::clamp(message.pointerId, 0, kPointerStates - 1)];
    // The handlers return 1 when they acted on the message and 0 when they left it alone.
    switch (message.code)
    {
    case ZeControlMessage::LeftDown: return OnLeftDown(ed, message, state);
    case ZeControlMessage::RightDown: return OnRightDown(ed, message);
    case ZeControlMessage::LeftUp: return OnLeftUp(ed, state);
    case ZeControlMessage::RightUp: return OnRightUp(ed, message);
    case ZeControlMessage::LeftDoubleClick: return OnDoubleClick(ed, message, state);
    case ZeControlMessage::MouseMove: return OnMove(ed, message, state);
    case ZeControlMessage::Wheel: return OnWheel(ed, message);
    case ZeControlMessage::FocusLost: ResetState(ed); return 0;
    default: return 0;
    }
}

int32_t ZePointGraph::OnLeftDown(ZeGraphEditor& ed, ZeControlMessage& message, PointerState& state)
{
    const ZePoint at{message.x, message.y};
    // Must come before the hit tests: a derived HitTestHandle may set this record's direction
    // flag, and clearing later would wipe it. It also drops whatever an earlier drag left behind.
    state.Clear();
    state.last = at;
    const int32_t pointer = std::clamp(message.pointerId, 0, kPointerStates - 1);
    // Points are tried first, then width handles, then second handles. The right button, the
    // double-click and GetCursor use the same order, so the cursor shows what a press would grab.
    if (const int32_t i = HitTestPoint(ed, at, pointer); i >= 0)
    {
        // Stored before the events go out, so their handlers can already read which point is
        // pressed.
        if (pressedPoint != nullptr)
            *pressedPoint = i;
        bool selectionChanged = false;
        // Without Shift, pressing a point that is already selected keeps the whole selection,
        // which is what lets a group be dragged by any of its members.
        if (message.modifiers & kModifierShift)
        {
            // A point toggled off here still becomes the drag target below, and the points that
            // remain selected move along with it.
            Points[i]->selected = !Points[i]->selected;
            selectionChanged = true;
        }
        else if (!Points[i]->selected)
            selectionChanged = SelectOnly(i);
        Post(PointClicked, i);
        Fire(PointChanged, i);
        Fire(PointPressed, i, &message);
        if (selectionChanged)
            Fire(SelectionChanged, i);
        // Set after the handlers have returned, so while they run this pointer does not yet count
        // as dragging a point.
        state.point = i;
        ed.Invalidate();
        return 1;
    }
    const int32_t w = HitTestHandle(ed, at, pointer, Handle::Width);
    // The second handle is asked for only when no width handle was hit, so at most one kind of
    // drag starts.
    const int32_t s = w >= 0 ? -1 : HitTestHandle(ed, at, pointer, Handle::Second);
    if (w >= 0 || s >= 0)
    {
        const int32_t i = w >= 0 ? w : s;
        // A handle of a selected point leaves the selection as it is, so the drag applies to the
        // whole group. Shift plays no part here.
        if (!Points[i]->selected)
        {
            SelectOnly(i);
            ed.Invalidate();
        }
        if (w >= 0)
        {
            state.widthHandle = w;
            Fire(WidthHandlePressed, w, &message);
        }
        else
        {
            state.secondHandle = s;
            Fire(SecondHandlePressed, s, &message);
        }
        return 1;
    }
    // A press outside the plot leaves the selection alone.
    if (!ed.plotRect.Contains(at.x, at.y))
        return 0;
    bool any = false;
    // A press on empty plot space clears the selection whatever modifiers are held; they only
    // prevent the rubber band.
    for (ZePointGraphPoint* p : Points)
    {
        any |= p->selected;
        p->selected = false;
    }
    if (any)
        Fire(SelectionChanged, -1);
    // The band picks up enabled points only, so without one there is nothing to draw it for.
    const bool anyEnabled =
        std::any_of(Points.begin(), Points.end(), [](const ZePointGraphPoint* p) { return p->enabled; });
    if ((options & kRubberBandSelection) && !(message.modifiers & (kModifierControl | kModifierAlt | kModifierShift)) &&
        anyEnabled)
    {
        const ZePointD v = ValueAt(at);
        // Starts with no extent at the pressed position. The corners are kept as graph values, so
        // the band stays attached to the data if the mapping changes.
        rubberBand = ZeRectD{v.x, v.y, v.x, v.y};
        state.rubberBand = true;
    }
    ed.Invalidate();
    return 1;
}

int32_t ZePointGraph::OnMove(ZeGraphEditor& ed, ZeControlMessage& message, PointerState& state)
{
    if (!state.IsDragging())
        return 0;
    const ZePoint at{message.x, message.y};
    if (state.rubberBand)
    {
        const ZePointD v = ValueAt(at);
        rubberBand.x2 = v.x;
        rubberBand.y2 = v.y;
        // x1 and y1 stay at the press corner, so the ends are sorted for a band drawn in any
        // direction: pressed at X 0.8 and dragged to 0.2, it tests 0.2 to 0.8 plus the tolerance.
        const double x1 = std::min(rubberBand.x1, rubberBand.x2) - kEdgeTolerance;
        const double x2 = std::max(rubberBand.x1, rubberBand.x2) + kEdgeTolerance;
        const double y1 = std::min(rubberBand.y1, rubberBand.y2) - kEdgeTolerance;
        const double y2 = std::max(rubberBand.y1, rubberBand.y2) + kEdgeTolerance;
        bool changed = false;
        for (ZePointGraphPoint* p : Points)
        {
            // The selection is rebuilt on every move, so a point that the band leaves again is
            // deselected.
            const bool inside = p->enabled && p->X >= x1 && p->X <= x2 && p->Y >= y1 && p->Y <= y2;
            changed |= inside != p->selected;
            p->selected = inside;
        }
        if (changed)
            Fire(SelectionChanged, -1);
        state.last = at;
        ed.Invalidate();
        return 1;
    }
    if (state.point >= 0)
        DragPoint(ed, message, state);
    else if (state.widthHandle >= 0)
        DragWidth(ed, message, state);
    else
        DragSecond(ed, message, state);
    ed.Invalidate();
    return 1;
}

void ZePointGraph::DragPoint(ZeGraphEditor& ed, ZeControlMessage& message, PointerState& state)
{
    // The list belongs to the owner and may have become shorter since the press.
    if (state.point >= Points.Count())
        return;
    const ZePoint at{message.x, message.y};
    const bool fine = (message.modifiers & kModifierControl) != 0;
    const bool alt = (message.modifiers & kModifierAlt) != 0;
    const bool shift = (message.modifiers & kModifierShift) != 0;
    ZePointGraphPoint& dragged = *Points[state.point];
    bool keepPointer = fine;
    {
        // Held over all value writes and RecomputePoints, so another holder of this lock sees
        // either the old set of points or the finished new one.
        PointLock guard(lock);
        const double oldX = dragged.X;
        const double oldY = dragged.Y;
        const double oldWidth = dragged.width;
        if (alt && shift && dragged.HasWidth())
        {
            // X is set to the pointer's value here, while the plain drag below adds differences.
            dragged.X = ValueAt(at).x;
            const double k = fine ? 0.0005 : 0.005;
            const double sign = state.direction ? -1.0 : 1.0;
            // Moving up raises the width, as pixel y grows downwards: 20 pixels add 0.1, or 0.01
            // with Ctrl, unless direction reverses the sign.
            dragged.width = Clamp01(dragged.width + sign * k * (state.last.y - at.y));
            if (widthDragging != nullptr)
                *widthDragging = true;
        }
        else
        {
            double dx = 0.0;
            double dy = 0.0;
            if (fine)
            {
                // Fine steps scale with the visible part of the range, so zooming in makes them
                // finer. With X from 0 to 1 and half of it in view, 10 pixels move the point by
                // 0.5 * 10 * 0.0005 = 0.0025.
                const double spanX = (maxX - minX) * (ed.GetViewXEnd() - ed.GetViewXStart());
                const double spanY = (maxY - minY) * (ed.GetViewYEnd() - ed.GetViewYStart());
                dx = spanX * (at.x - state.last.x) * 0.0005;
                dy = spanY * -(at.y - state.last.y) * 0.0005;
            }
            else
            {
                const ZePointD now = ValueAt(at);
                // Taking the difference of two mapped positions keeps the grab offset: a point
                // caught 3 pixels off its centre does not jump to the pointer.
                const ZePointD before = ValueAt(state.last);
                dx = now.x - before.x;
                dy = now.y - before.y;
            }
            // With Shift and Alt both held on a type without a width, neither coordinate moves.
            if (!shift)
                dragged.X += dx;
            if (!alt)
                dragged.Y += dy;
            keepPointer = fine;
        }
        // Clamped before the movement is measured, so the other points follow what was really
        // applied: dragging X from 0.9 by 0.3 against a maximum of 1.0 moves them by 0.1.
        ClampPoint(dragged);
        const double mx = dragged.X - oldX;
        const double my = dragged.Y - oldY;
        const double mw = dragged.width - oldWidth;
        // Each follower is clamped on its own, so one that reaches a limit stops there and the
        // spacing within the group changes.
        for (ZePointGraphPoint* p : Points)
        {
            if (p == &dragged || !p->selected)
                continue;
            p->X += mx;
            p->Y += my;
            p->width += mw;
            ClampPoint(*p);
        }
        ClampPoints();
        RecomputePoints();
    }
    // Reported after the lock scope has closed.
    ReportChanged(state, state.point);
    // A fine drag sends the pointer back and leaves state.last unchanged, so the next move is
    // measured from the same spot. A normal drag advances state.last instead.
    if (keepPointer)
        ed.SetCursorPosition(state.last, at, true);
    else
        state.last = at;
}

void ZePointGraph::DragWidth(ZeGraphEditor& ed, ZeControlMessage& message, PointerState& state)
{
    if (state.widthHandle >= Points.Count())
        return;
    const ZePoint at{message.x, message.y};
    const double k = (message.modifiers & kModifierControl) ? 0.0005 : 0.005;
    double sign = state.direction ? -1.0 : 1.0;
    // Combines with direction: when both are set, the two reversals cancel out.
    if (options & kInvertWidthDrag)
        sign = -sign;
    ZePointGraphPoint& dragged = *Points[state.widthHandle];
    {
        PointLock guard(lock);
        const double old = dragged.width;
        dragged.width = Clamp01(dragged.width + sign * k * (at.x - state.last.x));
        // The change left after clamping, which is what the other selected points receive: 40
        // pixels ask for 0.2, but a width of 0.95 stops at 1.0 and passes on 0.05.
        const double d = dragged.width - old;
        for (ZePointGraphPoint* p : Points)
            if (p != &dragged && p->selected)
                p->width = Clamp01(p->width + d);
        RecomputePoints();
    }
    ReportChanged(state, state.widthHandle);
    // Relative and endless: the pointer goes back where the drag step started.
    ed.SetCursorPosition(state.last, at, true);
}

void ZePointGraph::DragSecond(ZeGraphEditor& ed, ZeControlMessage& message, PointerState& state)
{
    if (state.secondHandle >= Points.Count())
        return;
    const ZePoint at{message.x, message.y};
    const double k = (message.modifiers & kModifierControl) ? 0.0005 : 0.005;
    const double sign = state.direction ? -1.0 : 1.0;
    ZePointGraphPoint& dragged = *Points[state.secondHandle];
    {
        PointLock guard(lock);
        // The drag works on the gain scaled to 0..1, so one pixel is 0.005 * 48 = 0.24 dB, or
        // 0.024 dB with Ctrl.
        const double u0 = (dragged.dynamicGain + 24.0) / 48.0;
        const double u = Clamp01(u0 + sign * k * (state.last.y - at.y));
        dragged.dynamicGain = u * 48.0 - 24.0;
        const double d = u - u0;
        for (ZePointGraphPoint* p : Points)
            if (p != &dragged && p->selected)
                p->dynamicGain = Clamp01((p->dynamicGain + 24.0) / 48.0 + d) * 48.0 - 24.0;
        RecomputePoints();
    }
    ReportChanged(state, state.secondHandle);
    ed.SetCursorPosition(state.last, at, true);
}

int32_t ZePointGraph::OnLeftUp(ZeGraphEditor& ed, PointerState& state)
{
    // Read before Clear, which would make the answer false.
    const bool dragged = state.IsDragging();
    if (dragged)
        ed.Invalidate();
    // Filled when live change events are off. The count is checked again because the list may have
    // shrunk during the drag.
    for (size_t i = 0; i < state.changed.size(); ++i)
        if (state.changed.test(i) && static_cast<int32_t>(i) < Points.Count())
            Fire(PointChanged, static_cast<int32_t>(i));
    // Sends a closing PointChanged for the pressed point even when it was only clicked. The index
    // is reset after the event, so handlers can still read it.
    if (pressedPoint != nullptr)
    {
        if (*pressedPoint >= 0 && *pressedPoint < Points.Count())
            Fire(PointChanged, *pressedPoint);
        *pressedPoint = -1;
    }
    if (widthDragging != nullptr)
        *widthDragging = false;
    // Has to follow the loop above, which reads the collected set from this record.
    state.Clear();
    return dragged ? 1 : 0;
}

int32_t ZePointGraph::OnRightDown(ZeGraphEditor& ed, ZeControlMessage& message)
{
    const ZePoint at{message.x, message.y};
    // Only the index is kept, not whether the point or one of its handles was hit; OnRightUp finds
    // that out again at the release position.
    rightPressedPoint = HitTestPoint(ed, at, -1);
    if (rightPressedPoint < 0)
        rightPressedPoint = HitTestHandle(ed, at, -1, Handle::Width);
    if (rightPressedPoint < 0)
        rightPressedPoint = HitTestHandle(ed, at, -1, Handle::Second);
    return rightPressedPoint >= 0 ? 1 : 0;
}

void ZePointGraph::ResetHandle(int32_t point, bool width)
{
    // The group counts only when the point itself belongs to it: with 2 and 5 selected, resetting
    // 2 resets both, while resetting 7 changes 7 alone.
    const bool all = Points[point]->selected && SelectedCount() > 1;
    {
        PointLock guard(lock);
        for (int32_t i = 0; i < Points.Count(); ++i)
        {
            if (i != point && !(all && Points[i]->selected))
                continue;
            if (width)
                Points[i]->width = ZePointGraphPoint::kDefaultWidth;
            else
                Points[i]->dynamicGain = 0.0;
        }
        RecomputePoints();
    }
    // A second pass, so that the events go out after the lock is released and every value is in
    // place.
    for (int32_t i = 0; i < Points.Count(); ++i)
        if (i == point || (all && Points[i]->selected))
            Fire(PointChanged, i);
}

int32_t ZePointGraph::OnRightUp(ZeGraphEditor& ed, ZeControlMessage& message)
{
    const int32_t pressed = rightPressedPoint;
    // Cleared before the early return, so each press serves one release at most.
    rightPressedPoint = -1;
    if (pressed < 0 || pressed >= Points.Count())
        return 0;
    const ZePoint at{message.x, message.y};
    // The release must land on the same point or one of its handles; moving away before letting go
    // cancels the action.
    if (HitTestPoint(ed, at, -1) == pressed)
        Post(PointRightClicked, pressed);
    else if (HitTestHandle(ed, at, -1, Handle::Width) == pressed)
        ResetHandle(pressed, true);
    else if (HitTestHandle(ed, at, -1, Handle::Second) == pressed)
        ResetHandle(pressed, false);
    else
        return 0;
    ed.Invalidate();
    return 1;
}

int32_t ZePointGraph::OnDoubleClick(ZeGraphEditor& ed, ZeControlMessage& message, PointerState& state)
{
    const ZePoint at{message.x, message.y};
    if (const int32_t i = HitTestPoint(ed, at, -1); i >= 0)
    {
        {
            PointLock guard(lock);
            // Selected points take over the new state of the one that was hit rather than toggling
            // one by one: with one on and one off, double-clicking the first turns both off.
            const bool on = !Points[i]->enabled;
            Points[i]->enabled = on;
            if (Points[i]->selected && SelectedCount() > 1)
                for (ZePointGraphPoint* p : Points)
                    if (p->selected)
                        p->enabled = on;
            RecomputePoints();
        }
        Fire(PointEnabledChanged, i);
        // The hit point has its own event above. The other selected ones fire now with live change
        // events, otherwise they wait for this pointer's release.
        for (int32_t j = 0; j < Points.Count(); ++j)
            if (j != i && Points[j]->selected)
                MarkPointChanged(state, true, j);
        ed.Invalidate();
        return 1;
    }
    // Resets this one handle and leaves the rest of the selection alone, unlike the right-click
    // reset.
    if (const int32_t w = HitTestHandle(ed, at, -1, Handle::Width); w >= 0)
    {
        {
            PointLock guard(lock);
            Points[w]->width = ZePointGraphPoint::kDefaultWidth;
            RecomputePoints();
        }
        Fire(PointChanged, w);
        ed.Invalidate();
        return 1;
    }
    if (const int32_t s = HitTestHandle(ed, at, -1, Handle::Second); s >= 0)
    {
        {
            PointLock guard(lock);
            Points[s]->dynamicGain = 0.0;
            RecomputePoints();
        }
        Fire(PointChanged, s);
        ed.Invalidate();
        return 1;
    }
    if (!ed.plotRect.Contains(at.x, at.y))
        return 0;
    // The disabled point nearest to the pointer comes back there, ready to be dragged on.
    const ZePointD v = ValueAt(at);
    int32_t nearest = -1;
    double best = 0.0;
    for (int32_t i = 0; i < Points.Count(); ++i)
    {
        if (Points[i]->enabled)
            continue;
        // The squared distance is enough for comparing, so no root is taken. On a tie the lower
        // index stays.
        const double d = (Points[i]->X - v.x) * (Points[i]->X - v.x) + (Points[i]->Y - v.y) * (Points[i]->Y - v.y);
        if (nearest < 0 || d < best)
        {
            nearest = i;
            best = d;
        }
    }
    if (nearest < 0)
        return 0;
    {
        PointLock guard(lock);
        ZePointGraphPoint& p = *Points[nearest];
        // Has to come before the next lines, which set what it leaves alone: the enabled state and
        // the position.
        p.ResetDefaults();
        p.enabled = true;
        p.X = v.x;
        p.Y = v.y;
        ClampPoint(p);
        RecomputePoints();
    }
    // Builds the same record a press would, so moving on with the button held drags the revived
    // point, measured from this position.
    state.Clear();
    state.point = nearest;
    state.last = at;
    if (pressedPoint != nullptr)
        *pressedPoint = nearest;
    Fire(PointEnabledChanged, nearest);
    ed.Invalidate();
    return 1;
}

int32_t ZePointGraph::OnWheel(ZeGraphEditor& ed, ZeControlMessage& message)
{
    if (message.modifiers & kModifierAlt)
        return 0;
    const int32_t i = HitTestPoint(ed, ZePoint{message.x, message.y}, -1);
    if (i < 0 || !Points[i]->HasWidth())
        return 0;
    double k = 0.0005;
    if (!(message.modifiers & kModifierControl))
    {
        // handleSize cancels out, leaving 40 pixels at the editor's scale. Unscaled, that is 1 /
        // 40 = 0.025 of width per wheel step; a larger scale gives smaller steps. The fallback
        // avoids a division by zero.
        const int32_t span = ed.ScaleWidth(handleSize + 50) - ed.ScaleWidth(handleSize + 10);
        k = span > 0 ? 1.0 / span : 1.0 / 40.0;
    }
    const int32_t steps = message.GetWheelSteps();
    {
        PointLock guard(lock);
        ZePointGraphPoint& p = *Points[i];
        const double old = p.width;
        p.width = Clamp01(p.width + steps * k);
        // As in the drags, the others receive the change left after clamping.
        const double d = p.width - old;
        for (ZePointGraphPoint* q : Points)
            if (q != &p && q->selected)
                q->width = Clamp01(q->width + d);
        RecomputePoints();
    }
    // Fired at once whatever the live change option says, since a wheel step has no release at
    // which collected changes could be reported.
    Fire(PointChanged, i);
    for (int32_t j = 0; j < Points.Count(); ++j)
        if (j != i && Points[j]->selected)
            Fire(PointChanged, j);
    ed.Invalidate();
    return 1;
}

void ZePointGraph::ResetState(ZeGraphEditor&)
{
    // Ends the drags only; values that were already changed stay as they are.
    for (PointerState& state : m_pointers)
        state.Clear();
}

int32_t ZePointGraph::GetCursor(ZeGraphEditor& ed, ZePoint point)
{
    // Checked before the hit tests, so the cursor holds steady even when the pointer runs ahead of
    // the point.
    if (m_pointers[0].IsDragging())
        return 13;
    if (HitTestPoint(ed, point, -1) >= 0)
        return 9;
    if (HitTestHandle(ed, point, -1, Handle::Width) >= 0)
        return 12;
    if (HitTestHandle(ed, point, -1, Handle::Second) >= 0)
        return 11;
    return -1;
}

void ZePointGraph::GetHelp(ZeXMLElement& element)
{
    AddHelpItem(element, "<control>Left mouse button</control> can be used to drag a <i>point</i> or <i>point "
                         "width</i>. Hold <control>Ctrl</control> for more precision. Hold <control>Shift</control> "
                         "to keep the X coordinate fixed and move just with Y. Hold <control>Alt</control> to keep the "
                         "Y coordinate fixed and move just with X. Hold <control>Alt + Shift</control> to control "
                         "the X coordinate and point width.");
    AddHelpItem(element, "<control>Left mouse button double-click</control> enables or disables the point.");
    AddHelpItem(element, "<control>Shift and left mouse button click</control> on a point adds the point to the "
                         "selection, which is highlighted by a circle around the point. It then lets you drag and "
                         "change the parameters of all points in the selection at once.");
    AddHelpItem(element, "<control>Mouse wheel</control> modifies a <i>point width</i>. Hold "
                         "<control>Ctrl</control> for more accuracy.");
}

// [SECTION] drawing ----------------------------------------------------------------------------------------------

void ZePointGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    const ZeColor color = GetColor(&ed, drawer);
    // A third of the opacity, so 255 becomes 85. It serves disabled points as well as the
    // connecting lines and second handles.
    const ZeColor dim = ZeColor::FromRGBA(color.r, color.g, color.b, static_cast<uint8_t>(color.a / 3));
    const int32_t h = ed.ScaleWidth(handleSize) / 2;
    const int32_t s = ed.ScaleWidth(secondSize) / 2;
    for (const ZePointGraphPoint* p : Points)
    {
        const ZePoint c = PointPixel(*p);
        const ZeColor pc = p->enabled ? color : dim;
        if (p->enabled && p->HasWidth())
        {
            const ZePoint w = WidthHandlePixel(*p);
            // Runs from the edge of the point's handle to the edge of the width handle, so it
            // crosses neither.
            drawer.Line(ZePoint{c.x + h, c.y}, ZePoint{w.x - s, w.y}, ZePen{dim});
            drawer.Rectangle(ZeRect{w.x - s, w.y - s, w.x + s, w.y + s}, pc, BlendMode::AlphaBlend);
        }
        if (p->enabled)
        {
            const ZePoint g = SecondHandlePixel(*p);
            drawer.FillTriangle(ZePoint{g.x - s, g.y + s}, ZePoint{g.x + s, g.y + s}, ZePoint{g.x, g.y - s}, dim,
                                BlendMode::AlphaBlend);
        }
        // Drawn before the point's handle, which then lies on top. Disabled points get guides too,
        // in the dim colour.
        PaintGuides(drawer, ed.plotRect, c, pc);
        drawer.FillRectangle(ZeRect{c.x - h, c.y - h, c.x + h, c.y + h}, pc, BlendMode::AlphaBlend);
        // Uses the full colour, so the selection mark stays clear on a disabled point as well.
        if (p->selected)
            drawer.Circle(c, 2 * h, color, BlendMode::AlphaBlend);
    }
    PaintRubberBand(ed, drawer);
}

void ZePointGraph::PaintRubberBand(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    const ZeColor color = GetColor(&ed, drawer);
    if (m_pointers[0].rubberBand)
    {
        const auto px = [&](double x) { return static_cast<int32_t>(std::lround(mapping.PixelX(x))); };
        const auto py = [&](double y) { return static_cast<int32_t>(std::lround(mapping.PixelY(y))); };
        // The corners are sorted again in pixels, because the band can be drawn in any direction
        // and the order of values need not match the order of pixels.
        ZeRect r{std::min(px(rubberBand.x1), px(rubberBand.x2)), std::min(py(rubberBand.y1), py(rubberBand.y2)),
                 std::max(px(rubberBand.x1), px(rubberBand.x2)), std::max(py(rubberBand.y1), py(rubberBand.y2))};
        drawer.Rectangle(r, color, BlendMode::AlphaBlend);
    }
}

void ZePointGraph::PaintGuides(ZeDrawer& drawer, const ZeRect& plot, ZePoint at, ZeColor color)
{
    const uint32_t horizontal = guideFlags & (kGuideLeft | kGuideRight);
    if (horizontal != 0)
    {
        // A side whose bit is clear ends at the point itself, so a single bit gives a line from
        // the point to one edge.
        const int32_t left = (horizontal & kGuideLeft) ? plot.x1 : at.x;
        const int32_t right = (horizontal & kGuideRight) ? plot.x2 : at.x;
        drawer.FillRectangle(ZeRect{left, at.y, right, at.y}, color, BlendMode::AlphaBlend);
    }
    const uint32_t vertical = guideFlags & (kGuideTop | kGuideBottom);
    if (vertical != 0)
    {
        const int32_t top = (vertical & kGuideTop) ? plot.y1 : at.y;
        const int32_t bottom = (vertical & kGuideBottom) ? plot.y2 : at.y;
        drawer.FillRectangle(ZeRect{at.x, top, at.x, bottom}, color, BlendMode::AlphaBlend);
    }
}

bool ZePointGraph::SavePoints(ZeXMLElement& element)
{
    ZeStoreContext context{ZeStoreContext::kSaving, &element};
    context.StorePointRecords(Points, ZeString("point"), false);
    // An empty list gives true as well.
    return true;
}
