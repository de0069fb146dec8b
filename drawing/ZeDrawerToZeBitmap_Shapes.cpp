// ZeDrawerToZeBitmap: lines and paths, rectangles, round shapes, polygons, graphs and single pixels.
#include "drawing/ZeDrawerToZeBitmap.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "drawing/ZeDrawer_Internal.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cmath>

using ze::detail::Normalized;

namespace
{
// The kernels take the mode as a plain number; whether it is one that paints is settled beforehand
// by Paintable.
int32_t Mode(BlendMode blend) noexcept
{
    return static_cast<int32_t>(blend);
}

/// Takes points off the end of an array when the scope ends, however it ends.
template <class T> class TruncateOnExit
{
public:
    // The count is the length to return to, so it must be read before anything is added. The array
    // is held by reference and has to outlive this object.
    TruncateOnExit(ZeArray<T>& points, int32_t count) noexcept
        : m_points(points)
        , m_count(count)
    {
    }
    // Runs during stack unwinding too, so the caller's array gets its old length back even when an
    // Add fails halfway.
    ~TruncateOnExit() { m_points.Truncate(m_count, false); }
    // A copy would cut the same array again at the end of its own scope.
    TruncateOnExit(const TruncateOnExit&) = delete;
    TruncateOnExit& operator=(const TruncateOnExit&) = delete;

private:
    ZeArray<T>& m_points;
    int32_t m_count;
};
} // namespace

// The first point of a path only places the pen; later points each ask the kernel for a segment
// from the pen. The count rises even when there is no target.
void ZeDrawerToZeBitmap::LineTo(ZePoint point, ZePen pen)
{
    if (m_target != nullptr)
    {
        if (m_pathPointCount <= 0)
            m_target->SetPen(point);
        else if (ZeBitmap* target = Paintable(pen.blend))
        {
            // The kernel gets the bitmap itself, not a ZeKernelTarget view as in Line, because the
            // pen position is kept in the bitmap.
            ZeBlendKernels::LineTo(Mode(pen.blend), *target, point, pen.color);
            target->SetModified();
        }
    }
    ++m_pathPointCount;
}

// Works like LineTo, but on the double pen. Both share one point count, so a path begun by either
// is already under way for the other.
void ZeDrawerToZeBitmap::LineToF(ZePointD point, ZePen pen)
{
    if (m_target != nullptr)
    {
        if (m_pathPointCount <= 0)
            m_target->SetPenD(point);
        else if (ZeBitmap* target = Paintable(pen.blend))
        {
            ZeBlendKernels::LineToF(Mode(pen.blend), *target, point, pen.color);
            target->SetModified();
        }
    }
    ++m_pathPointCount;
}

// Ends the current path of either kind: the next point places the pen instead of drawing. Without
// this call, two separate paths would be joined by a segment.
void ZeDrawerToZeBitmap::LineToF()
{
    m_pathPointCount = 0;
}

void ZeDrawerToZeBitmap::Line(ZePoint from, ZePoint to, ZePen pen)
{
    ZeBitmap* target = Paintable(pen.blend);
    if (target == nullptr)
        return;
    ZeBlendKernels::Line(Mode(pen.blend), ZeKernelTarget::Of(*target), from, to, pen.color);
    target->SetModified();
}

void ZeDrawerToZeBitmap::Line(ZePointD from, ZePointD to, ZePen pen)
{
    ZeBitmap* target = Paintable(pen.blend);
    if (target == nullptr)
        return;
    ZeBlendKernels::Line(Mode(pen.blend), ZeKernelTarget::Of(*target), from, to, pen.color);
    target->SetModified();
}

// The rows include the corners and the columns leave them out, so on a rectangle at least two
// pixels wide and high a translucent colour is not blended twice at a corner. With y1 = 2 and y2 =
// 6 the columns cover rows 3 to 5.
void ZeDrawerToZeBitmap::Rectangle(ZeRect rect, ZeColor color, BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr)
        return;
    const ZeRect r = Normalized(rect);
    const ZeKernelTarget view = ZeKernelTarget::Of(*target);
    const int32_t mode = Mode(blend);
    ZeBlendKernels::HLine(mode, view, r.x1, r.y1, r.x2, color);
    ZeBlendKernels::HLine(mode, view, r.x1, r.y2, r.x2, color);
    // The columns between the two rows; none when the rectangle is one or two pixels high.
    if (static_cast<int64_t>(r.y1) + 1 <= static_cast<int64_t>(r.y2) - 1)
    {
        ZeBlendKernels::VLine(mode, view, r.x1, r.y1 + 1, r.y2 - 1, color);
        ZeBlendKernels::VLine(mode, view, r.x2, r.y1 + 1, r.y2 - 1, color);
    }
    target->SetModified();
}

void ZeDrawerToZeBitmap::FillRectangle(ZeRect rect, ZeColor color, BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr)
        return;
    ZeRect r = Normalized(rect);
    // In these two cases the result does not depend on the old pixels, so a plain fill will do; a
    // translucent AlphaBlend or another mode has to go through its kernel.
    if (blend == BlendMode::Copy || (blend == BlendMode::AlphaBlend && color.a == 255))
    {
        target->FillRect(r, color);
        return;
    }
    ZeBlendKernels::FillRectangle(Mode(blend), ZeKernelTarget::Of(*target), r, color);
    target->SetModified();
}

void ZeDrawerToZeBitmap::FillRectangleGradient(ZeRect rect, ZeColor first, ZeColor second, int32_t direction,
                                               BlendMode blend)
{
    // The base class splits the area into lines one pixel thick and calls FillRectangle for each,
    // so the target check, the choice between fill and kernel and the modified mark happen per
    // line.
    FillGradientByLines(Normalized(rect), first, second, direction, blend);
}

void ZeDrawerToZeBitmap::RoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr)
        return;
    ZeBlendKernels::RoundRectangle(Mode(blend), ZeKernelTarget::Of(*target), Normalized(rect), radius, color);
    target->SetModified();
}

void ZeDrawerToZeBitmap::FillRoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr)
        return;
    const ZeRect r = Normalized(rect);
    // Taken in 64 bits because the width of a rectangle with extreme coordinates exceeds int32_t.
    // For 20 by 10 pixels the side is 10 and the cap (10 - 1) / 2 = 4, so a radius of 8 becomes 4.
    const int64_t side = std::min(static_cast<int64_t>(r.x2) - r.x1 + 1, static_cast<int64_t>(r.y2) - r.y1 + 1);
    const int32_t capped = static_cast<int32_t>(std::min<int64_t>(radius, (side - 1) / 2));
    ZeBlendKernels::FillRoundRectangle(Mode(blend), ZeKernelTarget::Of(*target), r, capped, color);
    target->SetModified();
}

void ZeDrawerToZeBitmap::Circle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr)
        return;
    ZeBlendKernels::Circle(Mode(blend), ZeKernelTarget::Of(*target), centre, radius, color);
    target->SetModified();
}

void ZeDrawerToZeBitmap::FillCircle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr)
        return;
    ZeBlendKernels::FillCircle(Mode(blend), ZeKernelTarget::Of(*target), centre, radius, color);
    target->SetModified();
}

void ZeDrawerToZeBitmap::FillTriangle(ZePoint p1, ZePoint p2, ZePoint p3, ZeColor color, BlendMode blend)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr)
        return;
    try
    {
        const ZePoint points[3] = {p1, p2, p3};
        ZeBlendKernels::FillTriangle(Mode(blend), ZeKernelTarget::Of(*target), points, color);
    }
    catch (...)
    {
        ZeLogSystemException("ZeDrawerToZeBitmap::FillTriangle");
    }
    // Reached after a failure as well, since the kernel may have painted some rows before it
    // threw.
    target->SetModified();
}

// Draws one kernel line per pair of successive points after adding the offset, and leaves the int
// pen at the last point reached. Fewer than two points change neither pixels nor pen.
void ZeDrawerToZeBitmap::PolyLine(const ZeArray<ZePoint>& points, ZePen pen, ZePoint offset)
{
    ZeBitmap* target = Paintable(pen.blend);
    if (target == nullptr || points.Count() < 2)
        return;
    const ZeKernelTarget view = ZeKernelTarget::Of(*target);
    ZePoint at = ze::detail::OffsetPoint(points[0], offset.x, offset.y);
    for (int32_t i = 1; i < points.Count(); ++i)
    {
        const ZePoint next = ze::detail::OffsetPoint(points[i], offset.x, offset.y);
        // A repeated point gives no segment, so a list of identical points draws nothing but still
        // moves the pen there.
        if (next == at)
            continue;
        ZeBlendKernels::Line(Mode(pen.blend), view, at, next, pen.color);
        at = next;
    }
    target->SetPen(at);
    target->SetModified();
}

void ZeDrawerToZeBitmap::PolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset)
{
    ZeBitmap* target = Paintable(pen.blend);
    if (target == nullptr || points.Count() < 2)
        return;
    const ZeKernelTarget view = ZeKernelTarget::Of(*target);
    const double ox = offset.x;
    const double oy = offset.y;
    ZePointD at{points[0].x + ox, points[0].y + oy};
    for (int32_t i = 1; i < points.Count(); ++i)
    {
        const ZePointD next{points[i].x + ox, points[i].y + oy};
        // The comparison is with the last point drawn to, not the previous entry: at stays put on
        // a skip, so a run of tiny steps is drawn once it adds up to 1e-10 on one axis.
        if (std::fabs(next.x - at.x) < 1e-10 && std::fabs(next.y - at.y) < 1e-10)
            continue;
        ZePointD p = at;
        ZePointD q = next;
        ZeBlendKernels::Line(Mode(pen.blend), view, p, q, pen.color);
        at = next;
    }
    target->SetPenD(at);
    target->SetModified();
}

// Takes the outline as it comes, without a repeated first point. The offset goes to the kernel, so
// the caller's points stay unchanged.
void ZeDrawerToZeBitmap::FillPolygon(const ZeArray<ZePoint>& points, ZeColor color, BlendMode blend, ZePoint offset)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr || points.Count() < 2)
        return;
    try
    {
        ZeBlendKernels::FillPolygon(Mode(blend), ZeKernelTarget::Of(*target), points, offset, color);
    }
    catch (...)
    {
        ZeLogSystemException("ZeDrawerToZeBitmap::FillPolygon");
    }
    target->SetModified();
}

void ZeDrawerToZeBitmap::FillPolygon(const ZeArray<ZePointD>& points, ZeColor color, BlendMode blend, ZePoint offset)
{
    ZeBitmap* target = Paintable(blend);
    if (target == nullptr || points.Count() < 2)
        return;
    try
    {
        ZeBlendKernels::FillPolygon(Mode(blend), ZeKernelTarget::Of(*target), points, offset, color);
    }
    catch (...)
    {
        ZeLogSystemException("ZeDrawerToZeBitmap::FillPolygon");
    }
    target->SetModified();
}

void ZeDrawerToZeBitmap::PaintHorizontalPolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset)
{
    PolyLine(points, pen, offset);
}

// Fills the area between the curve and the base line by closing the curve into a polygon inside
// the caller's own array, which is cut back to its old length on return.
void ZeDrawerToZeBitmap::PaintHorizontalGraph(ZeArray<ZePointD>& points, int32_t baseLineY, ZeGraphColorSource& colors,
                                              BlendMode blend, ZePoint offset)
{
    const int32_t count = points.Count();
    if (count < 2)
        return;
    try
    {
        // Declared before the first Add, so every exit from this block restores the array.
        TruncateOnExit<ZePointD> restore(points, count);
        const double base = baseLineY;
        // Both closing points are built before either is added, and in the order last, then first,
        // so that the outline does not cross itself. Curve (0,5), (10,8) with base 20 becomes
        // (0,5), (10,8), (10,20), (0,20). The base line gets the offset along with the other
        // points in FillPolygon.
        const ZePointD last{points[count - 1].x, base};
        const ZePointD first{points[0].x, base};
        points.Add(last);
        points.Add(first);
        FillPolygon(points, colors.GetBaseColor(0.0f), blend, offset);
    }
    catch (...)
    {
        ZeLogSystemException("ZeDrawerToZeBitmap::PaintHorizontalGraph");
    }
}

// Closes the band by appending the lower curve to the upper one, then cuts upper back to its
// length. Both curves are expected to run in the same direction.
void ZeDrawerToZeBitmap::PaintHorizontalIntervalGraph(ZeArray<ZePointD>& upper, const ZeArray<ZePointD>& lower,
                                                      ZeColor color, BlendMode blend, ZePoint offset)
{
    const int32_t count = upper.Count();
    if (count < 2)
        return;
    try
    {
        TruncateOnExit<ZePointD> restore(upper, count);
        upper.Reserve(count + lower.Count());
        // Backwards, so the outline goes along the upper curve and returns along the lower one; in
        // forward order its sides would cross.
        for (int32_t i = lower.Count() - 1; i >= 0; --i)
            upper.Add(lower[i]);
        FillPolygon(upper, color, blend, offset);
    }
    catch (...)
    {
        ZeLogSystemException("ZeDrawerToZeBitmap::PaintHorizontalIntervalGraph");
    }
}

void ZeDrawerToZeBitmap::SetPixel(ZePoint point, ZeColor color)
{
    // The clip rectangle lies within the bitmap, so this test also keeps the row and column access
    // below in range.
    if (m_target == nullptr || m_target->IsPaletteMode() || !m_target->GetClipRect().Contains(point.x, point.y))
        return;
    m_target->GetRow(point.y)[point.x] = color.ToUInt32();
}
