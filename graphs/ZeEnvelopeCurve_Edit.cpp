// ZeEnvelopeCurve editing: mouse, touch, wheel and keys, drawing and erasing points, adding and deleting
// points, the menu's points and the cursor shapes.
//
// [SECTION] Point operations
// [SECTION] Drags
// [SECTION] Messages
// [SECTION] Cursors
#include "graphs/ZeEnvelopeCurve.h"

#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Lock modes for EnvelopeLock. The hover test in GetCursor only reads and takes the shared mode;
// the edits below take the exclusive one.
constexpr int32_t kShared = 0;
constexpr int32_t kExclusive = 1;

// Holds the envelope's lock for the length of a scope, so early returns give it back too. An
// envelope that has no lock object leaves the guard empty and the code runs unlocked. Callers put
// it in an inner block where a notification follows, so that listeners run after the lock is gone.
class EnvelopeLock
{
public:
    EnvelopeLock(const ZeEnvelope* envelope, int32_t mode)
    {
        if (envelope != nullptr && envelope->lock != nullptr)
            m_guard.emplace(*envelope->lock, true, mode);
    }
    void Release() noexcept { m_guard.reset(); }

private:
    std::optional<ZeLockGuard> m_guard;
};

// True only when both axis bits are set. A point locked in x alone gives false and can still be
// dragged up and down.
bool LockedBoth(const ZeEnvelopePoint& p) noexcept
{
    return (p.flags & (ZeEnvelopeCurve::kXLocked | ZeEnvelopeCurve::kYLocked)) ==
           (ZeEnvelopeCurve::kXLocked | ZeEnvelopeCurve::kYLocked);
}

bool Fixed(const ZeEnvelopePoint& p) noexcept
{
    return (p.flags & ZeEnvelopeCurve::kFixed) != 0;
}

// Finds a point by its address, not by its values, so two points with the same x and y are told
// apart.
int32_t IndexOfPoint(const ZeEnvelope& envelope, const ZeEnvelopePoint* point) noexcept
{
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        if (&envelope.GetPoint(i) == point)
            return i;
    return -1;
}

// Re-validates the envelope after an edit and answers where the point went (-1 when it is gone).
int32_t Revalidate(ZeEnvelope& envelope, const ZeEnvelopePoint* point)
{
    envelope.SortPoints();
    envelope.Changed();
    return point != nullptr ? IndexOfPoint(envelope, point) : -1;
}
} // namespace

// Maps a pointer id to its drag state. Ids outside the table are clamped: negative ones use the
// first handle, and those at or above kHandleCount share the last.
ZeEnvelopeCurveHandle& ZeEnvelopeCurve::HandleOf(int32_t pointerId) noexcept
{
    return handles[std::clamp(pointerId, 0, kHandleCount - 1)];
}

// [SECTION] Point operations

void ZeEnvelopeCurve::InsertPoint(ZeGraphEditor& ed, int32_t pointerId, int32_t px, int32_t py, int32_t direction,
                                  bool onCurve)
{
    if (envelope == nullptr)
        return;
    if (envelope->GetPointCount() >= maximumPoints)
    {
        interfaceFlag = false;
        return;
    }
    // A click on the curve takes its y from the curve itself, so the new point starts exactly on
    // the line instead of a few pixels beside it. Vertical snapping rules this out, as the grid
    // then decides y.
    const bool onSegment = onCurve && !envelope->snapToGridY && HitSegment(ed, ZePoint{px, py}, pointerId > 0) >= 0;
    ZeEnvelopeCurveHandle& handle = HandleOf(pointerId);
    {
        EnvelopeLock lock(envelope, kExclusive);
        const double x = PixelToX(ed, px, envelope->snapToGridX);
        const double y = onSegment ? GetFunctionValue(x) : PixelToY(ed, py, envelope->snapToGridY);
        // Looks for the first point to the right of x. With points at 0, 5 and 10 and x = 5, index
        // becomes 2, so the new point takes its shape settings from the existing point at 5. The
        // index serves only this copy; the final place comes from Revalidate.
        int32_t index = envelope->GetPointCount();
        for (int32_t i = 0; i < envelope->GetPointCount(); ++i)
        {
            if (envelope->GetPoint(i).x > x)
            {
                index = i;
                break;
            }
        }
        ZeEnvelopePoint point(x, y, 0);
        if (envelope->GetPointCount() > 0)
            point.CopyShapeSettings(envelope->GetPoint(index > 0 ? index - 1 : 0));
        // Set after the copy, so that the neighbour's settings cannot replace it.
        if (envelope->kind == ZeEnvelope::Bells)
            point.smoothX1 = 0.5;
        ZeEnvelopePoint* added = &envelope->AddPoint(point);
        int32_t at = Revalidate(*envelope, added);

        // While drawing, a point that lies on the straight line from its neighbour to the mouse
        // adds nothing: it goes.
        const auto onLine = [&](int32_t middle, int32_t far)
        {
            const ZeEnvelopePoint& m = envelope->GetPoint(middle);
            const ZeEnvelopePoint& f = envelope->GetPoint(far);
            const double fx = PixelX(f.x), fy = PixelY(f.y);
            const double mx = PixelX(m.x), my = PixelY(m.y);
            // A far point straight above or below the mouse would cause a division by zero below.
            if (px == fx)
                return false;
            const double lineY = fy + (py - fy) * (mx - fx) / (px - fx);
            return std::fabs(my - lineY) <= 0.5;
        };
        // A stroke to the right leaves its earlier points on the left, so the candidate is at - 1,
        // measured against at - 2. The branch for a stroke to the left mirrors this. Fixed points
        // are kept even when they lie on the line.
        if (at >= 0 && direction < 0 && at >= 2 && onLine(at - 1, at - 2) && !Fixed(envelope->GetPoint(at - 1)))
        {
            envelope->RemovePoint(at - 1);
            // Removing the left neighbour shifts the new point down by one, so its index is looked
            // up again before the handle stores it.
            at = Revalidate(*envelope, added);
        }
        else if (at >= 0 && direction > 0 && at + 2 < envelope->GetPointCount() && onLine(at + 1, at + 2) &&
                 !Fixed(envelope->GetPoint(at + 1)))
        {
            envelope->RemovePoint(at + 1);
            at = Revalidate(*envelope, added);
        }
        // From here OnMouseMove treats the pointer as dragging this point. DrawPoints clears
        // pointIndex again to prevent that.
        handle.mode = ZeEnvelopeCurveHandle::MovePoint;
        handle.pointIndex = at;
    }
    NotifyHandle(handle);
    ed.Invalidate();
}

// Answers false when nothing was deleted, which lets OnLeftDoubleClick go on to its other targets.
// A lock on either axis is enough to protect a point here, whereas dragging is refused only when
// both are locked.
bool ZeEnvelopeCurve::DeletePointAt(ZeGraphEditor& ed, int32_t pointerId, int32_t px, int32_t py)
{
    if (envelope == nullptr || envelope->GetPointCount() <= minimumPoints)
        return false;
    const int32_t i = HitPoint(ed, ZePoint{px, py}, pointerId > 0);
    if (i < 0)
        return false;
    {
        EnvelopeLock lock(envelope, kExclusive);
        const ZeEnvelopePoint& p = envelope->GetPoint(i);
        if ((p.flags & (kXLocked | kYLocked)) != 0 || Fixed(p))
            return false;
        envelope->RemovePoint(i);
        envelope->Changed();
    }
    NotifyHandle(HandleOf(pointerId));
    ed.Invalidate();
    return true;
}

// Redraws the stretch of curve the pointer has passed since previousX: points there are moved to
// the pointer's height or removed, and one new point is inserted if none is left. A press passes
// its own x as previousX.
void ZeEnvelopeCurve::DrawPoints(ZeGraphEditor& ed, int32_t pointerId, int32_t px, int32_t py, int32_t previousX)
{
    if (envelope == nullptr)
        return;
    const int32_t r = ed.ScaleWidth(3);
    // The stretch starts one pixel past previousX, because the last call already covered that
    // column, and reaches r pixels ahead. With r = 3, going from 100 to 110 covers 101 to 113,
    // going from 100 to 90 covers 87 to 99, and standing at 100 covers 97 to 103.
    double from = px > previousX ? previousX + 1 : px - r;
    double to = px > previousX ? px + r : px < previousX ? previousX - 1 : px + r;
    from = std::max(from, PixelX(envelope->minX));
    to = std::min(to, PixelX(envelope->maxX));
    double lo = DataX(from);
    double hi = DataX(to);
    // New points land on grid positions, which can lie outside the raw stretch. Widening it to
    // those positions finds a point already standing there, so it gets the new height instead of a
    // second point beside it.
    if (envelope->snapToGridX)
    {
        lo = std::min(lo, SnapX(ed, lo));
        hi = std::max(hi, SnapX(ed, hi));
    }
    bool survived = false;
    {
        EnvelopeLock lock(envelope, kExclusive);
        const double y = PixelToY(ed, py, envelope->snapToGridY);
        // The index advances only when the point stays; after a removal the next point has moved
        // into the same slot.
        for (int32_t i = 0; i < envelope->GetPointCount();)
        {
            ZeEnvelopePoint& p = envelope->GetPoint(i);
            if (p.x < lo || p.x > hi)
            {
                ++i;
                continue;
            }
            const bool xLocked = (p.flags & kXLocked) != 0;
            const bool yLocked = (p.flags & kYLocked) != 0;
            // A point locked in y keeps its height but still counts as a survivor, so no new point
            // is inserted next to it.
            if (yLocked)
                survived = true;
            else if (xLocked || Fixed(p) || envelope->snapToGridX)
            {
                p.y = y;
                survived = true;
            }
            else
            {
                envelope->RemovePoint(i);
                continue;
            }
            ++i;
        }
        envelope->Changed();
        envelope->RemoveDuplicatePoints();
    }
    ZeEnvelopeCurveHandle& handle = HandleOf(pointerId);
    // The block above has ended by now, since InsertPoint takes the exclusive lock itself.
    // previousX - px is negative for a stroke to the right: from 100 to 110 gives -10, which makes
    // InsertPoint thin out points on the left.
    if (!survived && envelope->GetPointCount() < maximumPoints)
    {
        InsertPoint(ed, pointerId, px, py, previousX - px, false);
        // InsertPoint has left the new point grabbed. Without this reset the next mouse move would
        // drag that point instead of drawing further.
        handle.pointIndex = -1;
    }
    NotifyHandle(handle);
    ed.Invalidate();
}

// Removes the points passed since previousX, with the same lead of r pixels as in DrawPoints when
// the pointer moves. Points locked on either axis and fixed points stay.
void ZeEnvelopeCurve::ErasePoints(ZeGraphEditor& ed, int32_t pointerId, int32_t px, int32_t py, int32_t previousX)
{
    (void)py;
    if (envelope == nullptr)
        return;
    const int32_t r = ed.ScaleWidth(3);
    const double from = px > previousX ? previousX + 1 : px < previousX ? px - r : px;
    const double to = px > previousX ? px + r : px < previousX ? previousX - 1 : px + r;
    const double lo = DataX(from);
    const double hi = DataX(to);
    bool deleted = false;
    {
        EnvelopeLock lock(envelope, kExclusive);
        // Runs from the end, so a removal shifts only points that were already looked at.
        for (int32_t i = envelope->GetPointCount() - 1; i >= 0; --i)
        {
            const ZeEnvelopePoint& p = envelope->GetPoint(i);
            if (p.x < lo || p.x > hi || (p.flags & (kXLocked | kYLocked)) != 0 || Fixed(p))
                continue;
            envelope->RemovePoint(i);
            deleted = true;
        }
        envelope->Changed();
    }
    if (deleted)
        NotifyHandle(HandleOf(pointerId));
    ed.Invalidate();
}

// The selected points, or every point when none is selected, as indices in ascending order.
// Indices go stale as soon as the envelope is sorted or loses a point.
ZeArray<int32_t> ZeEnvelopeCurve::CollectMenuPoints() const
{
    ZeArray<int32_t> points;
    if (envelope == nullptr)
        return points;
    for (int32_t i = 0; i < envelope->GetPointCount(); ++i)
        if (envelope->GetPoint(i).flags & kSelected)
            points.Add(i);
    if (points.IsEmpty())
        for (int32_t i = 0; i < envelope->GetPointCount(); ++i)
            points.Add(i);
    return points;
}

// The menu itself is supplied through s_menuHook; with no hook set the call does nothing.
void ZeEnvelopeCurve::ShowMenu(ZeGraphEditor& ed, ZePoint position, const ZeArray<int32_t>& points, bool noPointHit)
{
    if (s_menuHook != nullptr)
        s_menuHook(*this, ed, position, points, noPointHit);
}

// [SECTION] Drags

void ZeEnvelopeCurve::MoveDrag(ZeGraphEditor& ed, ZeEnvelopeCurveHandle& handle, const ZeControlMessage& message,
                               ZePoint at)
{
    const uint8_t mods = message.modifiers;
    const bool fine = (mods & (kModifierControl | kModifierShift)) != 0;
    const ZePoint last = handle.lastPosition;
    const int32_t n = envelope->GetPointCount();
    const int32_t i = handle.pointIndex;
    // Comes before the index check because a rubber band has no point of its own and must also
    // work on an empty envelope. Its corners are kept in data units; OnLeftUp turns them into a
    // selection.
    if (handle.mode == ZeEnvelopeCurveHandle::RubberBand)
    {
        rubberX2 = DataX(at.x);
        rubberY2 = DataY(at.y);
        return;
    }
    if (i < 0 || i >= n)
        return;
    EnvelopeLock lock(envelope, kExclusive);
    ZeEnvelopePoint& p = envelope->GetPoint(i);
    // Shape changes spread to the rest of the selection only if the grabbed point belongs to it
    // and is not alone in it.
    const bool copyToSelection = (p.flags & kSelected) && envelope->GetSelectedCount() > 1;
    const auto forOthers = [&](auto apply)
    {
        if (!copyToSelection)
            return;
        for (int32_t k = 0; k < n; ++k)
        {
            ZeEnvelopePoint& o = envelope->GetPoint(k);
            if (k != i && (o.flags & kSelected) && !Fixed(o))
                apply(o);
        }
    };
    switch (handle.mode)
    {
    case ZeEnvelopeCurveHandle::Curvature:
    {
        // A segment is known by its left point, so the last point has none to bend.
        if (i + 1 >= n)
            return;
        const ZeEnvelopePoint& q = envelope->GetPoint(i + 1);
        const int32_t props = ZeEnvelopePoint::GetTypeProperties(p.type);
        // Adds the pointer's step since the last move, scaled by factor. A step of 20 pixels
        // changes the value by 0.01 in a fine drag and by 0.1 in a normal one.
        const auto relative = [&](double factor)
        {
            if (props & 1)
                p.curvatureX += (last.x - at.x) * factor;
            if (props & 2)
                p.curvature += (q.y > p.y ? at.y - last.y : last.y - at.y) * factor;
        };
        // Bit 4 of the type's properties forces relative drags even without a modifier key. Bits 1
        // and 2 say whether curvatureX and curvature may change at all.
        if (fine)
        {
            handle.held = 1;
            relative(0.0005);
        }
        else if (props & 4)
            relative(0.005);
        else
        {
            // Maps the pointer's place between the two points onto -1 to 1. With p.y = 0, q.y = 1
            // and the pointer at 0.75, curvature becomes 0.75 * 2 / 1 - 1 = 0.5; halfway gives 0.
            // Points level on an axis would divide by zero, so that axis keeps its value.
            if ((props & 1) && q.x != p.x)
                p.curvatureX = (DataX(at.x) - p.x) * 2 / (q.x - p.x) - 1;
            if ((props & 2) && q.y != p.y)
                p.curvature = (DataY(at.y) - p.y) * 2 / (q.y - p.y) - 1;
        }
        p.curvatureX = std::clamp(p.curvatureX, -1.0, 1.0);
        p.curvature = std::clamp(p.curvature, -1.0, 1.0);
        const double cx = p.curvatureX, cy = p.curvature;
        forOthers(
            [&](ZeEnvelopePoint& o)
            {
                o.curvatureX = cx;
                o.curvature = cy;
            });
        envelope->Changed();
        break;
    }
    case ZeEnvelopeCurveHandle::Segment:
    {
        if (i + 1 >= n)
            return;
        ZeEnvelopePoint& q = envelope->GetPoint(i + 1);
        double dy = 0;
        if (mods & kModifierControl)
        {
            handle.held = 1;
            // One pixel moves the segment by a ten-thousandth of the visible height. Pixel y grows
            // downwards, hence last minus current.
            dy = (GetVisibleMaxY(ed) - GetVisibleMinY(ed)) * (last.y - at.y) * 0.0001;
        }
        else
        {
            const double x = PixelToX(ed, at.x, envelope->snapToGridX);
            // The gap between the pointer and the curve at the same x. Adding it to both ends
            // lifts the segment towards the pointer; if one end is locked in y or fixed, only the
            // other moves and the segment tilts.
            dy = PixelToY(ed, at.y, envelope->snapToGridY) - GetFunctionValue(x);
        }
        if (!(p.flags & kYLocked) && !Fixed(p))
            p.y += dy;
        if (!(q.flags & kYLocked) && !Fixed(q))
            q.y += dy;
        envelope->Changed();
        break;
    }
    case ZeEnvelopeCurveHandle::LeftSmoothing:
    case ZeEnvelopeCurveHandle::RightSmoothing:
    {
        double lo = 0, hi = 0;
        GetSmoothingRange(*envelope, i, lo, hi);
        const double x = DataX(at.x);
        const bool leftSide = handle.mode == ZeEnvelopeCurveHandle::LeftSmoothing;
        // The size is the share of the way from the point to the end of its smoothing range, and
        // one formula serves both sides because the signs cancel. With p.x = 4, lo = 2 and the
        // pointer at 3, (3 - 4) / (2 - 4) gives 0.5. An empty range gives 0.
        const double end = leftSide ? lo : hi;
        double size = end != p.x ? (x - p.x) / (end - p.x) : 0;
        size = std::clamp(size, 0.0, 1.0);
        const bool symmetric = (p.flags & kSymmetric) != 0;
        if (leftSide || symmetric)
            p.smoothX1 = size;
        if (!leftSide || symmetric)
            p.smoothX2 = size;
        const double s1 = p.smoothX1, s2 = p.smoothX2;
        forOthers(
            [&](ZeEnvelopePoint& o)
            {
                o.smoothX1 = s1;
                o.smoothX2 = s2;
            });
        envelope->Changed();
        break;
    }
    case ZeEnvelopeCurveHandle::MovePoint:
    case ZeEnvelopeCurveHandle::MoveSelection:
    {
        if (LockedBoth(p) || Fixed(p))
            return;
        const bool whole = handle.mode == ZeEnvelopeCurveHandle::MoveSelection;
        double dx = 0, dy = 0;
        if (fine)
        {
            handle.held = 1;
            // When the curve follows the horizontal zoom, the step shrinks with the visible part.
            // For a range of 0 to 100 and a view from 0.25 to 0.75, w is 50 and 10 pixels move the
            // point by 0.05.
            const double w = (flags & kFollowZoomX)
                                 ? (envelope->maxX - envelope->minX) * (ed.GetViewXEnd() - ed.GetViewXStart())
                                 : envelope->maxX - envelope->minX;
            const double h = GetVisibleMaxY(ed) - GetVisibleMinY(ed);
            dx = w * (at.x - last.x) * 0.0001;
            dy = h * (last.y - at.y) * 0.0001;
        }
        else
        {
            // Alt turns snapping on for this drag even when the envelope has it off. The point is
            // placed at the pointer, so dx and dy are measured from its present position.
            const bool snapX = envelope->snapToGridX || (mods & kModifierAlt);
            const bool snapY = envelope->snapToGridY || (mods & kModifierAlt);
            dx = PixelToX(ed, at.x, snapX) - p.x;
            dy = PixelToY(ed, at.y, snapY) - p.y;
        }
        // The handled point stays inside the envelope's range.
        dx = std::clamp(dx, envelope->minX - p.x, envelope->maxX - p.x);
        // With a range of 0 to 10, a point at 9 and a dy of 3, dy becomes 1. The same limited step
        // then goes to the other selected points.
        dy = std::clamp(dy, envelope->minY - p.y, envelope->maxY - p.y);
        // Locks are tested per point and axis, so a selected point locked in x still follows the
        // vertical part of the move.
        const auto move = [&](ZeEnvelopePoint& o)
        {
            if (Fixed(o))
                return;
            if (!(o.flags & kXLocked))
                o.x += dx;
            if (!(o.flags & kYLocked))
                o.y += dy;
        };
        if (whole)
        {
            for (int32_t k = 0; k < n; ++k)
                if (envelope->GetPoint(k).flags & kSelected)
                    move(envelope->GetPoint(k));
        }
        else
            move(p);
        // Dragging a point past its neighbour changes its index, and the handle must follow or the
        // next move would grab the neighbour. Sorting waits until the loop above is done, so that
        // k stays valid there.
        handle.pointIndex = Revalidate(*envelope, &p);
        break;
    }
    default: break;
    }
}

// [SECTION] Messages

int32_t ZeEnvelopeCurve::OnMessage(ZeGraphEditor& ed, ZeControlMessage& message)
{
    if (envelope == nullptr)
        return 0;
    const ZePoint at{message.x, message.y};
    const bool big = message.pointerId > 0;
    const uint8_t mods = message.modifiers;
    ZeEnvelopeCurveHandle& handle = HandleOf(message.pointerId);
    const bool drawing = envelope->kind == ZeEnvelope::Drawing;
    const ZeRect editorRect = ZeRect::FromSize(ed.size.width, ed.size.height);

    switch (message.code)
    {
    case ZeControlMessage::LeftDown: return OnLeftDown(ed, message, handle, at, big, mods, drawing, editorRect);
    case ZeControlMessage::RightDown: return OnRightDown(ed, message, handle, at, mods);
    case ZeControlMessage::MiddleDown: return OnMiddleDown(ed, message, handle, at);
    case ZeControlMessage::LeftUp: return OnLeftUp(ed, handle, mods);
    case ZeControlMessage::RightUp: return OnRightUp(ed, handle, at, big, mods, drawing);
    case ZeControlMessage::MiddleUp: return OnMiddleUp(handle);
    case ZeControlMessage::LeftDoubleClick: return OnLeftDoubleClick(ed, message, at, big, editorRect);
    case ZeControlMessage::MouseMove: return OnMouseMove(ed, message, handle, at, mods, drawing);
    case ZeControlMessage::Wheel: return OnWheel(ed, message, at, big, mods, drawing);
    case ZeControlMessage::KeyUp: return OnKeyUp(ed, message, mods);
    case ZeControlMessage::FocusLost: return OnFocusLost(ed);
    default: return 0;
    }
}

// Decides what a press grabs. The order of the tests is the priority where targets overlap: point,
// curvature handle, smoothing handle, segment, and finally a rubber band on empty ground. Control,
// or an envelope of the Drawing kind, skips all of this and draws.
int32_t ZeEnvelopeCurve::OnLeftDown(ZeGraphEditor& ed, ZeControlMessage& message, ZeEnvelopeCurveHandle& handle,
                                    ZePoint at, bool big, uint8_t mods, bool drawing, const ZeRect& editorRect)
{
    handle.Reset();
    handle.lastPosition = at;
    if (!editorRect.Contains(at.x, at.y))
        return 0;
    if ((mods & kModifierControl) || drawing)
    {
        DrawPoints(ed, message.pointerId, at.x, at.y, at.x);
        return 1;
    }
    const int32_t point = HitPoint(ed, at, big);
    // A point that cannot move at all is passed over, so a handle or segment under it can still be
    // grabbed.
    if (point >= 0 && !LockedBoth(envelope->GetPoint(point)) && !Fixed(envelope->GetPoint(point)))
    {
        EnvelopeLock lock(envelope, kExclusive);
        const bool selected = (envelope->GetPoint(point).flags & kSelected) != 0;
        // Pressing a point outside the selection, or the only selected one, drops the selection
        // and moves that point alone. Pressing a member of a larger selection keeps it and moves
        // the group.
        if (!selected || envelope->GetSelectedCount() < 2)
        {
            envelope->DeselectAll();
            handle.mode = ZeEnvelopeCurveHandle::MovePoint;
        }
        else
            handle.mode = ZeEnvelopeCurveHandle::MoveSelection;
        handle.pointIndex = point;
        ed.Invalidate();
        return 1;
    }
    const int32_t curve = HitCurvatureHandle(ed, at, big);
    if (curve >= 0 && !Fixed(envelope->GetPoint(curve)))
    {
        handle.mode = ZeEnvelopeCurveHandle::Curvature;
        handle.pointIndex = curve;
        return 1;
    }
    bool left = false;
    const int32_t smooth = HitSmoothingHandle(ed, at, big, left);
    if (smooth >= 0 && !Fixed(envelope->GetPoint(smooth)))
    {
        handle.mode = left ? ZeEnvelopeCurveHandle::LeftSmoothing : ZeEnvelopeCurveHandle::RightSmoothing;
        handle.pointIndex = smooth;
        return 1;
    }
    const int32_t segment = HitSegment(ed, at, big);
    if (segment >= 0 && !Fixed(envelope->GetPoint(segment)) && !Fixed(envelope->GetPoint(segment + 1)))
    {
        handle.mode = ZeEnvelopeCurveHandle::Segment;
        handle.pointIndex = segment;
        return 1;
    }
    handle.mode = ZeEnvelopeCurveHandle::RubberBand;
    // Not a real point index: any value from 0 up marks the drag as active for OnMouseMove,
    // OnLeftUp and GetCursor.
    handle.pointIndex = 0;
    rubberX1 = rubberX2 = DataX(at.x);
    rubberY1 = rubberY2 = DataY(at.y);
    if (!(mods & kModifierShift))
    {
        EnvelopeLock lock(envelope, kExclusive);
        envelope->DeselectAll();
    }
    ed.Invalidate();
    return 1;
}

// Control erases at once. A plain press answers 0, as the menu opens on release, in OnRightUp.
int32_t ZeEnvelopeCurve::OnRightDown(ZeGraphEditor& ed, ZeControlMessage& message, ZeEnvelopeCurveHandle& handle,
                                     ZePoint at, uint8_t mods)
{
    handle.Reset();
    handle.lastPosition = at;
    if (mods & kModifierControl)
    {
        ErasePoints(ed, message.pointerId, at.x, at.y, at.x);
        return 1;
    }
    return 0;
}

int32_t ZeEnvelopeCurve::OnMiddleDown(ZeGraphEditor& ed, ZeControlMessage& message, ZeEnvelopeCurveHandle& handle,
                                      ZePoint at)
{
    handle.Reset();
    handle.lastPosition = at;
    DrawPoints(ed, message.pointerId, at.x, at.y, at.x);
    return 1;
}

// Ends the drag of this handle, turning a rubber band into a selection, and reports a change that
// is still pending.
int32_t ZeEnvelopeCurve::OnLeftUp(ZeGraphEditor& ed, ZeEnvelopeCurveHandle& handle, uint8_t mods)
{
    const bool active = handle.pointIndex >= 0;
    if (active)
    {
        if (handle.mode == ZeEnvelopeCurveHandle::RubberBand)
        {
            EnvelopeLock lock(envelope, kExclusive);
            if (!(mods & kModifierShift))
                envelope->DeselectAll();
            // The band may have been pulled in any direction, so its corners are put in order
            // first. The small margin keeps points lying exactly on the edge from being lost to
            // rounding.
            const double x1 = std::min(rubberX1, rubberX2), x2 = std::max(rubberX1, rubberX2);
            const double y1 = std::min(rubberY1, rubberY2), y2 = std::max(rubberY1, rubberY2);
            for (int32_t k = 0; k < envelope->GetPointCount(); ++k)
            {
                ZeEnvelopePoint& p = envelope->GetPoint(k);
                if (p.x >= x1 - 1e-10 && p.x <= x2 + 1e-10 && p.y >= y1 - 1e-10 && p.y <= y2 + 1e-10)
                    p.flags |= kSelected;
            }
        }
        handle.pointIndex = -1;
        ed.Invalidate();
    }
    const bool waiting = handle.changed != 0;
    if (waiting)
    {
        // Cleared before the call, so a listener that leads back here does not find the same
        // change pending again.
        handle.changed = 0;
        NotifyPointChanged(-1);
    }
    return active || waiting ? 1 : 0;
}

// Opens the menu, unless Control or Shift is held; then it only reports a pending change, such as
// one left by erasing.
int32_t ZeEnvelopeCurve::OnRightUp(ZeGraphEditor& ed, ZeEnvelopeCurveHandle& handle, ZePoint at, bool big, uint8_t mods,
                                   bool drawing)
{
    if (mods & (kModifierControl | kModifierShift))
    {
        if (!handle.changed)
            return 0;
        handle.changed = 0;
        NotifyPointChanged(handle.pointIndex);
        return 1;
    }
    ZeArray<int32_t> points;
    bool pointHit = false;
    if (drawing)
        points = CollectMenuPoints();
    else if (const int32_t p = HitPoint(ed, at, big); p >= 0)
    {
        pointHit = true;
        // A point inside a larger selection brings the whole selection into the menu; any other
        // point comes alone.
        if ((envelope->GetPoint(p).flags & kSelected) && envelope->GetSelectedCount() > 1)
            points = CollectMenuPoints();
        else
            points.Add(p);
    }
    else if (const int32_t c = HitCurvatureHandle(ed, at, big); c >= 0)
        points.Add(c);
    else
    {
        bool left = false;
        if (const int32_t s = HitSmoothingHandle(ed, at, big, left); s >= 0)
            points.Add(s);
        else if (const int32_t g = HitSegment(ed, at, big); g >= 0)
        {
            // A segment stands for both of its end points.
            points.Add(g);
            points.Add(g + 1);
        }
        else
            points = CollectMenuPoints();
    }
    // The last argument is true for handles, segments and the Drawing kind as well, not just for
    // empty ground.
    ShowMenu(ed, at, points, !pointHit);
    return 1;
}

int32_t ZeEnvelopeCurve::OnMiddleUp(ZeEnvelopeCurveHandle& handle)
{
    if (!handle.changed)
        return 0;
    handle.changed = 0;
    NotifyPointChanged(handle.pointIndex);
    return 1;
}

// Tries the targets in turn: delete a point, reset a curvature, reset a smoothing, and otherwise
// add a point. The first that applies ends the search, so a point that may not be deleted lets the
// later ones have their chance.
int32_t ZeEnvelopeCurve::OnLeftDoubleClick(ZeGraphEditor& ed, ZeControlMessage& message, ZePoint at, bool big,
                                           const ZeRect& editorRect)
{
    if (!editorRect.Contains(at.x, at.y))
        return 0;
    if (DeletePointAt(ed, message.pointerId, at.x, at.y))
    {
        NotifyChanged();
        return 1;
    }
    const int32_t curve = HitCurvatureHandle(ed, at, big);
    if (curve >= 0 && !Fixed(envelope->GetPoint(curve)))
    {
        {
            EnvelopeLock lock(envelope, kExclusive);
            envelope->GetPoint(curve).curvatureX = 0;
            envelope->GetPoint(curve).curvature = 0;
            envelope->Changed();
        }
        NotifyPointChanged(curve);
        ed.Invalidate();
        return 1;
    }
    bool left = false;
    const int32_t smooth = HitSmoothingHandle(ed, at, big, left);
    if (smooth >= 0 && !Fixed(envelope->GetPoint(smooth)))
    {
        {
            EnvelopeLock lock(envelope, kExclusive);
            envelope->GetPoint(smooth).smoothX1 = 0;
            envelope->GetPoint(smooth).smoothX2 = 0;
            envelope->Changed();
        }
        NotifyPointChanged(smooth);
        ed.Invalidate();
        return 1;
    }
    {
        EnvelopeLock lock(envelope, kExclusive);
        envelope->DeselectAll();
    }
    // Direction 0 keeps the neighbours untouched. The new point stays grabbed until the button is
    // released, so it can be dragged straight away.
    InsertPoint(ed, message.pointerId, at.x, at.y, 0, true);
    return 1;
}

int32_t ZeEnvelopeCurve::OnMouseMove(ZeGraphEditor& ed, ZeControlMessage& message, ZeEnvelopeCurveHandle& handle,
                                     ZePoint at, uint8_t mods, bool drawing)
{
    ed.Invalidate();
    if (handle.pointIndex < 0)
    {
        int32_t answer = 0;
        // Buttons and modifiers are read afresh on each move, so pressing Control while the left
        // button is down and nothing is grabbed starts drawing. Passing the last x joins the
        // stretches without gaps.
        if (ed.flags.middlePressed || (ed.flags.leftPressed && (drawing || (mods & kModifierControl))))
        {
            DrawPoints(ed, message.pointerId, at.x, at.y, handle.lastPosition.x);
            answer = 1;
        }
        else if (ed.flags.rightPressed && (mods & kModifierControl))
        {
            ErasePoints(ed, message.pointerId, at.x, at.y, handle.lastPosition.x);
            answer = 1;
        }
        handle.lastPosition = at;
        return answer;
    }
    // Must be cleared before MoveDrag, which sets it again for a fine drag; otherwise the pointer
    // would stay pinned after the modifier key is let go.
    handle.held = 0;
    MoveDrag(ed, handle, message, at);
    NotifyHandle(handle);
    // If the pointer really went back, lastPosition stays and the next step is measured from the
    // same spot. If it ended up elsewhere, the current position becomes the new base, or the same
    // distance would be counted twice. A move that arrives at lastPosition needs no putting back.
    if (handle.held && at != handle.lastPosition)
    {
        // A fine drag keeps the pointer in place, so it never runs out of screen.
        const ZePoint placed = ed.SetCursorPosition(handle.lastPosition, at, true);
        if (placed != handle.lastPosition)
            handle.lastPosition = at;
    }
    else
        handle.lastPosition = at;
    return 1;
}

// Changes the smoothing only when the pointer is over a smoothing handle; otherwise the wheel
// message is answered with 0.
int32_t ZeEnvelopeCurve::OnWheel(ZeGraphEditor& ed, ZeControlMessage& message, ZePoint at, bool big, uint8_t mods,
                                 bool drawing)
{
    if ((mods & (kModifierControl | kModifierAlt | kModifierShift)) || drawing)
        return 0;
    bool left = false;
    const int32_t s = HitSmoothingHandle(ed, at, big, left);
    if (s < 0)
        return 0;
    const int32_t steps = message.GetWheelSteps();
    bool several = false;
    {
        EnvelopeLock lock(envelope, kExclusive);
        const bool selected = (envelope->GetPoint(s).flags & kSelected) != 0;
        several = envelope->GetSelectedCount() >= 2;
        for (int32_t k = 0; k < envelope->GetPointCount(); ++k)
        {
            ZeEnvelopePoint& p = envelope->GetPoint(k);
            // The point under the pointer changes in any case, the other selected points only if
            // it is selected itself.
            if (!(k == s || (selected && (p.flags & kSelected))))
                continue;
            // Each wheel step is worth 0.05: three steps up from 0.9 would give 1.05 and are held
            // at 1. A symmetric point copies its new left size to the right, so the two cannot
            // drift apart.
            p.smoothX1 = std::clamp(p.smoothX1 + steps * 0.05, 0.0, 1.0);
            p.smoothX2 = (p.flags & kSymmetric) ? p.smoothX1 : std::clamp(p.smoothX2 + steps * 0.05, 0.0, 1.0);
        }
        envelope->Changed();
    }
    NotifyPointChanged(several ? -1 : s);
    ed.Invalidate();
    return 1;
}

int32_t ZeEnvelopeCurve::OnKeyUp(ZeGraphEditor& ed, ZeControlMessage& message, uint8_t mods)
{
    if (message.key == VK_DELETE)
    {
        {
            EnvelopeLock lock(envelope, kExclusive);
            if (envelope->GetSelectedCount() == 0)
                return 0;
            // Locked and fixed points stay, and the envelope keeps its minimum number of points.
            for (int32_t k = envelope->GetPointCount() - 1; k >= 0 && envelope->GetPointCount() > minimumPoints; --k)
            {
                const ZeEnvelopePoint& p = envelope->GetPoint(k);
                if ((p.flags & kSelected) && !(p.flags & (kXLocked | kYLocked)) && !Fixed(p))
                    envelope->RemovePoint(k);
            }
            envelope->Changed();
        }
        NotifyChanged();
        ed.Invalidate();
        return 1;
    }
    if (message.key == 'A' && (mods & kModifierControl))
    {
        {
            EnvelopeLock lock(envelope, kExclusive);
            envelope->SelectAll();
        }
        ed.Invalidate();
        return 1;
    }
    return 0;
}

// Drops the drags of all pointers. The button release may go to another window, and a handle still
// marked active would then go on dragging at the next mouse move.
int32_t ZeEnvelopeCurve::OnFocusLost(ZeGraphEditor& ed)
{
    for (ZeEnvelopeCurveHandle& h : handles)
        h.Reset();
    ed.Invalidate();
    return 0;
}

// [SECTION] Cursors

int32_t ZeEnvelopeCurve::GetCursor(ZeGraphEditor& ed, ZePoint point)
{
    if (envelope == nullptr)
        return -1;
    const ZeEnvelopeCurveHandle& h0 = handles[0];
    // During a drag the grabbed thing decides the shape, not what happens to lie under the
    // pointer; a fine drag comes before both.
    if (h0.pointIndex >= 0)
    {
        if (h0.held)
            return 13;
        switch (h0.mode)
        {
        case ZeEnvelopeCurveHandle::RubberBand: return 0;
        case ZeEnvelopeCurveHandle::MovePoint:
        case ZeEnvelopeCurveHandle::MoveSelection: return 9;
        case ZeEnvelopeCurveHandle::Curvature: return 4;
        case ZeEnvelopeCurveHandle::Segment: return 11;
        // Left and right smoothing end up here and get the same shape as hovering over their
        // handle.
        default: return 12;
        }
    }
    const uint8_t mods = ed.GetModifierKeys();
    if (mods & kModifierAlt)
        return -1;
    if (envelope->kind == ZeEnvelope::Drawing)
        return 6;
    EnvelopeLock lock(envelope, kShared);
    // Same order and same exclusions as in OnLeftDown, so the shape shows what a plain press would
    // grab. The two must be changed together.
    const int32_t p = HitPoint(ed, point, false);
    if (p >= 0 && !LockedBoth(envelope->GetPoint(p)) && !Fixed(envelope->GetPoint(p)))
        return 9;
    const int32_t c = HitCurvatureHandle(ed, point, false);
    if (c >= 0 && !Fixed(envelope->GetPoint(c)))
        return 4;
    bool left = false;
    const int32_t s = HitSmoothingHandle(ed, point, false, left);
    if (s >= 0 && !Fixed(envelope->GetPoint(s)))
        return 12;
    const int32_t g = HitSegment(ed, point, false);
    if (g >= 0 && !Fixed(envelope->GetPoint(g)) && !Fixed(envelope->GetPoint(g + 1)))
        return 11;
    return (mods & kModifierControl) ? 6 : 0;
}
