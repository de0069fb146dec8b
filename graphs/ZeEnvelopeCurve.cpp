// ZeEnvelopeCurve: the envelope, change reports, mapping and grid axes, geometry and hit tests,
// painting with the readout, presets, thumbnails and state.
#include "graphs/ZeEnvelopeCurve.h"

#include "core/ZeVariant.h"
#include "core/text/format/ZeValueText.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeGraphText_Internal.h"
#include "graphs/ZeValueGraph.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// Maps a ZeEnvelope to pixels and back for one editor. UpdateTransform fills the offset and scale
// members that DataX, PixelX and their y counterparts read, so it must have run for the current
// view before painting or hit testing. Hit tests read the live envelope under a shared lock, while
// Paint draws a private copy with the same handle geometry. Edits are announced through the Notify
// methods, which advance the change counter and run the envelope's events. Presets, preset
// pictures and state go through ZeEnvelope::Store.
ZeEnvelopeCurve::MenuHook ZeEnvelopeCurve::s_menuHook = nullptr;

namespace
{
constexpr int32_t kShared = 0;
constexpr int32_t kExclusive = 1;
constexpr BlendMode kBlend = BlendMode::AlphaBlend;

// Holds the envelope's lock, when it has one, for a scope.
class EnvelopeLock
{
public:
    // The guard stays empty when there is no envelope or it has no lock, so callers can create one
    // unconditionally and the scope then runs unlocked.
    EnvelopeLock(const ZeEnvelope* envelope, int32_t mode)
    {
        if (envelope != nullptr && envelope->lock != nullptr)
            m_guard.emplace(*envelope->lock, true, mode);
    }

private:
    std::optional<ZeLockGuard> m_guard;
};

// Replaces the alpha and keeps the other channels. The clamp comes before the narrowing cast
// because 300 would otherwise wrap to 44 instead of becoming 255.
ZeColor WithAlpha(ZeColor c, int32_t alpha) noexcept
{
    c.a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    return c;
}

int32_t Round(double v) noexcept
{
    return static_cast<int32_t>(std::lround(std::clamp(v, -1e9, 1e9)));
}
} // namespace

// ---- Envelope and reports -------------------------------------------------------------------------

ZeEnvelopeCurve::ZeEnvelopeCurve()
{
    // Owned from the start, because curveFlags is initialised to 0x3F, which contains
    // kOwnsEnvelope; the destructor or the next SetEnvelope deletes it.
    envelope = new ZeEnvelope();
    xGridAxis.SetIntegerLines(0, 10, 1);
    yGridAxis.SetIntegerLines(0, 10, 1);
}

ZeEnvelopeCurve::~ZeEnvelopeCurve()
{
    // The editor holds raw pointers to members of this object. They are cleared before those
    // members die, but only where they still point here, so an axis or lock installed by another
    // owner stays in place.
    if (editor != nullptr)
    {
        if (editor->xAxis == &xGridAxis)
            editor->xAxis = nullptr;
        if (editor->firstAxis == &yGridAxis)
            editor->firstAxis = nullptr;
        if (editor->dataLock == &curveLock)
            editor->dataLock = nullptr;
    }
    if (curveFlags & kOwnsEnvelope)
        delete envelope;
    envelope = nullptr;
}

void ZeEnvelopeCurve::SetEnvelope(ZeEnvelope* newEnvelope, bool owned)
{
    // Attaching the same envelope again only changes who owns it. Without this early return an
    // owned envelope would be deleted below and then attached as a dangling pointer.
    if (newEnvelope == envelope)
    {
        curveFlags = static_cast<uint8_t>(owned ? curveFlags | kOwnsEnvelope : curveFlags & ~kOwnsEnvelope);
        interfaceFlag = false;
        return;
    }
    if (curveFlags & kOwnsEnvelope)
        delete envelope;
    envelope = newEnvelope;
    curveFlags = static_cast<uint8_t>(owned ? curveFlags | kOwnsEnvelope : curveFlags & ~kOwnsEnvelope);
    interfaceFlag = false;
    // The cached function was built from the previous envelope, so its segments must not answer
    // for the new one.
    function.Clear();
}

void ZeEnvelopeCurve::NewEnvelope()
{
    SetEnvelope(new ZeEnvelope(), true);
}

void ZeEnvelopeCurve::NotifyPointChanged(int32_t index)
{
    if (envelope == nullptr)
        return;
    // The counter advances before any listener runs, so a listener that compares it already sees
    // the change.
    envelope->AdvanceChangeCounter();
    ZeEnvelope* sender = envelope;
    envelope->events[0].ExecuteImmediately(sender);
    envelope->events[1].Post(sender);
    // The points-changed listeners (the point parameters) learn which point moved.
    envelope->changedPoint = index;
    envelope->events[2].ExecuteImmediately(sender);
    // The index is valid only while events[2] runs; afterwards -1 again stands for no single
    // point. A listener may have called SetEnvelope, which deletes an owned envelope, so the
    // pointers are compared before sender is written to.
    if (envelope == sender)
        sender->changedPoint = -1;
}

// Runs events[0] only. The posted event and the points-changed event stay silent, so listeners
// that follow single points do not hear of this change.
void ZeEnvelopeCurve::NotifyEnvelopeChanged()
{
    if (envelope == nullptr)
        return;
    envelope->AdvanceChangeCounter();
    ZeEnvelope* sender = envelope;
    envelope->events[0].ExecuteImmediately(sender);
}

void ZeEnvelopeCurve::NotifyChanged()
{
    // An index of -1 tells the points-changed listeners that no single point can be named and the
    // whole envelope should be taken as changed.
    NotifyPointChanged(-1);
}

void ZeEnvelopeCurve::NotifyHandle(ZeEnvelopeCurveHandle& handle)
{
    if (envelope == nullptr)
        return;
    // With reporting during drags switched off, no event runs here. The counter still advances,
    // and handle.changed remembers that this drag altered something.
    if (!(curveFlags & kReportWhileDragging))
    {
        envelope->AdvanceChangeCounter();
        handle.changed = 1;
        return;
    }
    // Each moved point is reported, so that whatever follows single points (their parameters) sees
    // them all: both ends of a dragged segment; the handled point; and, when the drag spread over a
    // selection of several points, all points at once (one report, however many are selected).
    const int32_t index = handle.pointIndex;
    // A segment is named by its start point, so dragging segment 3 moves points 3 and 4 and sends
    // two reports.
    if (handle.mode == ZeEnvelopeCurveHandle::Segment && index >= 0)
    {
        NotifyPointChanged(index);
        NotifyPointChanged(index + 1);
        return;
    }
    NotifyPointChanged(envelope->GetSelectedCount() < 2 ? index : -1);
}

// ---- Mapping and geometry -------------------------------------------------------------------------

void ZeEnvelopeCurve::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = envelope ? envelope->minX : 0;
    maxX = envelope ? envelope->maxX : 1;
    minY = envelope ? envelope->minY : 0;
    maxY = envelope ? envelope->maxY : 1;
}

// Copies the envelope's range into the visible range, derives the pixel mapping from it and
// installs or removes the grid axes. Without an envelope the previous mapping and axes stay as
// they are.
void ZeEnvelopeCurve::UpdateTransform(ZeGraphEditor& ed)
{
    if (envelope == nullptr)
        return;
    visibleMinX = envelope->minX;
    visibleMaxX = envelope->maxX;
    visibleMinY = envelope->minY;
    visibleMaxY = envelope->maxY;
    ZeGraphMapping m;
    m.minX = visibleMinX;
    m.maxX = visibleMaxX;
    m.minY = visibleMinY;
    m.maxY = visibleMaxY;
    // The four range fields and the graph's flags are the input here, so they must be set before
    // the call; the offsets, scales and origins read below are its result.
    m.Update(ed, flags);
    xOffset = m.xOffset;
    xScale = m.xScale;
    xInverseScale = m.xInverseScale;
    xOrigin = m.xOrigin;
    yOffset = m.yOffset;
    yScale = m.yScale;
    yInverseScale = m.yInverseScale;
    yOrigin = m.yOrigin;
    xRangeReciprocal = m.xRangeReciprocal;
    yRangeReciprocal = m.yRangeReciprocal;

    // The grid axes follow the envelope's grid divisions; the editor paints them under its lock.
    if (ed.dataLock == nullptr)
        ed.dataLock = &curveLock;
    // Locks through ed.dataLock rather than curveLock, because another lock may already be
    // installed there and the axes must be changed under the one the editor paints with.
    ZeLockGuard guard(*ed.dataLock, true, kExclusive);
    const int32_t ux = envelope->overrideUnitsX;
    const int32_t uy = envelope->overrideUnitsY;
    // From 3 to 100 divisions install this curve's axis. Any other count, such as 2 or 101,
    // removes it, but only if the editor's axis is this curve's own. The y axis below follows the
    // same rule.
    if (ux >= 3 && ux <= 100)
    {
        xGridAxis.SetIntegerLines(1, ux, 1);
        ed.xAxis = &xGridAxis;
    }
    else if (ed.xAxis == &xGridAxis)
        ed.xAxis = nullptr;
    if (uy >= 3 && uy <= 100)
    {
        yGridAxis.SetIntegerLines(1, uy, 1);
        ed.firstAxis = &yGridAxis;
    }
    else if (ed.firstAxis == &yGridAxis)
        ed.firstAxis = nullptr;
}

// Evaluates the live envelope through the cached member function. With no segments to evaluate,
// the result is the first point's y for every x, or 0 when there are no points. It writes to the
// cache even when the caller holds the envelope's lock only shared, so calls belong on the GUI
// thread.
double ZeEnvelopeCurve::GetFunctionValue(double x)
{
    if (envelope == nullptr)
        return 0;
    function.Build(*envelope, false, false);
    if (function.GetSegmentCount() == 0)
        return envelope->GetPointCount() > 0 ? envelope->GetPoint(0).y : 0;
    // The cursor is state kept between evaluations. Callers here ask for x values in no particular
    // order, so it starts over each time; Paint, which samples from left to right, resets its own
    // only once.
    function.cursor = 0;
    return function.GetValue(x);
}

void ZeEnvelopeCurve::GetSmoothingRange(const ZeEnvelope& source, int32_t index, double& left, double& right) const
{
    source.GetPointSpan(index, left, right);
}

// Needs an envelope and a point at index + 1. Paint repeats this geometry on its copy, so both
// places must change together or the drawn knob and its hit area drift apart.
ZePointD ZeEnvelopeCurve::GetCurvatureHandle(int32_t index)
{
    const ZeEnvelopePoint& p = envelope->GetPoint(index);
    const ZeEnvelopePoint& q = envelope->GetPoint(index + 1);
    if (ZeEnvelopePoint::GetTypeProperties(p.type) & 4)
    {
        // The two points lie practically above each other, so the function has no single value for
        // this x; the handle goes halfway between their y values.
        if (std::fabs(q.x - p.x) < 0.00001)
            return ZePointD{p.x, (p.y + q.y) / 2};
        const double x = (p.x + q.x) / 2;
        return ZePointD{x, GetFunctionValue(x)};
    }
    // Each curvature value slides the handle between the two points on its own axis: -1 puts it on
    // the first, 0 in the middle and 1 on the second. With y values 0 and 10 and a curvature of
    // 0.5, y is (0 * 0.5 + 10 * 1.5) / 2 = 7.5.
    return ZePointD{(p.x * (1 - p.curvatureX) + q.x * (1 + p.curvatureX)) / 2,
                    (p.y * (1 - p.curvature) + q.y * (1 + p.curvature)) / 2};
}

int32_t ZeEnvelopeCurve::Tolerance(ZeGraphEditor& ed, int32_t units, bool big) const
{
    return ed.ScaleWidth(units) * (big ? 2 : 1);
}

// Tests a rectangle around each point, edges included, and returns the lowest index when several
// overlap. If 6 units scale to 6 pixels, a point at pixel 100 is hit from 94 to 106, or from 88 to
// 112 with big set.
int32_t ZeEnvelopeCurve::HitPoint(ZeGraphEditor& ed, ZePoint at, bool big)
{
    if (envelope == nullptr)
        return -1;
    EnvelopeLock lock(envelope, kShared);
    const int32_t tx = Tolerance(ed, 6, big);
    const int32_t ty = ed.ScaleHeight(6) * (big ? 2 : 1);
    for (int32_t i = 0; i < envelope->GetPointCount(); ++i)
    {
        const ZeEnvelopePoint& p = envelope->GetPoint(i);
        if (std::fabs(PixelX(p.x) - at.x) <= tx && std::fabs(PixelY(p.y) - at.y) <= ty)
            return i;
    }
    return -1;
}

int32_t ZeEnvelopeCurve::HitCurvatureHandle(ZeGraphEditor& ed, ZePoint at, bool big)
{
    if (envelope == nullptr)
        return -1;
    EnvelopeLock lock(envelope, kShared);
    const int32_t tx = Tolerance(ed, 4, big);
    const int32_t ty = ed.ScaleHeight(4) * (big ? 2 : 1);
    for (int32_t i = 0; i + 1 < envelope->GetPointCount(); ++i)
    {
        // Segment types with neither of the two low property bits have no handle; Paint skips the
        // same ones. The last point starts no segment, which is why the loop ends one point early.
        if ((ZeEnvelopePoint::GetTypeProperties(envelope->GetPoint(i).type) & 3) == 0)
            continue;
        const ZePointD h = GetCurvatureHandle(i);
        if (std::fabs(PixelX(h.x) - at.x) <= tx && std::fabs(PixelY(h.y) - at.y) <= ty)
            return i;
    }
    return -1;
}

// Treats the whole bar between the two smoothing ends as the handle, including the point in its
// middle, so a caller that wants the point itself to win must test HitPoint first. left is written
// only on a hit, and the exact centre counts as the right side.
int32_t ZeEnvelopeCurve::HitSmoothingHandle(ZeGraphEditor& ed, ZePoint at, bool big, bool& left)
{
    if (envelope == nullptr)
        return -1;
    EnvelopeLock lock(envelope, kShared);
    const int32_t n = envelope->GetPointCount();
    if (n < 2)
        return -1;
    const int32_t ty = ed.ScaleHeight(6) * (big ? 2 : 1);
    const int32_t tx = Tolerance(ed, 8, big);
    for (int32_t i = 0; i < n; ++i)
    {
        const ZeEnvelopePoint& p = envelope->GetPoint(i);
        const double px = PixelX(p.x);
        if (std::fabs(PixelY(p.y) - at.y) > ty)
            continue;
        double lo = 0, hi = 0;
        GetSmoothingRange(*envelope, i, lo, hi);
        // Bells and symmetric points use smoothX1 on both sides. For a point at pixel 100 with a
        // span from 0 to 200 and smoothX1 of 0.5, the ends lie at 50 and 150; with a separate
        // smoothX2 of 0.2 the right end is at 120.
        const bool bothSides = envelope->kind == ZeEnvelope::Bells || (p.flags & kSymmetric);
        const double leftEnd = PixelX(p.x + (lo - p.x) * p.smoothX1);
        const double rightEnd = PixelX(p.x + (hi - p.x) * (bothSides ? p.smoothX1 : p.smoothX2));
        // The first test keeps a bar with little or no smoothing within reach. Its 8 units match
        // the minimum half length that Paint gives the bar.
        if (std::fabs(px - at.x) <= tx ||
            (at.x >= leftEnd - (big ? tx / 2 : 0) && at.x <= rightEnd + (big ? tx / 2 : 0)))
        {
            left = at.x < px;
            return i;
        }
    }
    return -1;
}

int32_t ZeEnvelopeCurve::HitSegment(ZeGraphEditor& ed, ZePoint at, bool big)
{
    if (envelope == nullptr || envelope->GetPointCount() < 2)
        return -1;
    EnvelopeLock lock(envelope, kShared);
    const double x = DataX(at.x);
    // Compares heights in the pointer's own column, so the tolerance is purely vertical and a
    // steep stretch of curve offers a narrower target than a flat one.
    const double y = PixelY(GetFunctionValue(x));
    if (std::fabs(y - at.y) > ed.ScaleHeight(2) * (big ? 2 : 1))
        return -1;
    const int32_t i = envelope->FindPointBefore(x);
    // Rejects positions left of the first point and from the last point on, where no segment
    // starts.
    if (i < 0 || i >= envelope->GetPointCount() - 1)
        return -1;
    return i;
}

// ---- Pixel and value conversions ------------------------------------------------------------------

double ZeEnvelopeCurve::GetVisibleMaxY(ZeGraphEditor& ed) const
{
    // The view end is a fraction of the full range and counts only when the graph follows the
    // vertical zoom. With a range of -12 to 12 and a view end of 0.75, the result is -12 + 0.75 *
    // 24 = 6.
    const double t = (flags & kFollowZoomY) ? ed.GetViewYEnd() : 1;
    return envelope->minY + t * (envelope->maxY - envelope->minY);
}

double ZeEnvelopeCurve::GetVisibleMinY(ZeGraphEditor& ed) const
{
    const double t = (flags & kFollowZoomY) ? ed.GetViewYStart() : 0;
    return envelope->minY + t * (envelope->maxY - envelope->minY);
}

// The editor snaps in fractions of the range, so the value is normalised, snapped and scaled back.
// In a range of 0 to 8, 3.1 becomes 0.3875; a grid of eighths makes that 0.375, which is 3. An
// empty range gives minX.
double ZeEnvelopeCurve::SnapX(ZeGraphEditor& ed, double x)
{
    const double range = envelope->maxX - envelope->minX;
    const double n = range != 0 ? (x - envelope->minX) / range : 0;
    return envelope->minX + ed.SnapX(n) * range;
}

double ZeEnvelopeCurve::SnapY(ZeGraphEditor& ed, double y)
{
    const double range = envelope->maxY - envelope->minY;
    const double n = range != 0 ? (y - envelope->minY) / range : 0;
    return envelope->minY + ed.SnapY(n) * range;
}

double ZeEnvelopeCurve::PixelToX(ZeGraphEditor& ed, double pixelX, bool snap)
{
    const double v = DataX(pixelX);
    return snap ? SnapX(ed, v) : v;
}

double ZeEnvelopeCurve::PixelToY(ZeGraphEditor& ed, double pixelY, bool snap)
{
    const double v = DataY(pixelY);
    return snap ? SnapY(ed, v) : v;
}

// Goes from the pixel through the plot rectangle and the zoomed view to the editor's own range,
// not the envelope's. A pixel a quarter across a view of 0.5 to 1 is at 0.625, which reads 62.5 on
// an axis from 0 to 100. Pixel y grows downwards, so y is measured up from the bottom edge.
ZeString ZeEnvelopeCurve::GetPointText(ZeGraphEditor& ed, ZePoint pixel)
{
    const ZeRect& p = ed.plotRect;
    const double w = p.x2 - p.x1;
    const double h = p.y2 - p.y1;
    double x = w != 0 ? (pixel.x - p.x1) / w : 0;
    x = x * (ed.GetViewXEnd() - ed.GetViewXStart()) + ed.GetViewXStart();
    double y = h != 0 ? (p.y2 - pixel.y) / h : 0;
    y = y * (ed.GetViewYEnd() - ed.GetViewYStart()) + ed.GetViewYStart();
    return ed.GetReadoutText(
        ZePointD{ed.xMinimum + x * (ed.xMaximum - ed.xMinimum), ed.yMinimum + y * (ed.yMaximum - ed.yMinimum)});
}

ZeString ZeEnvelopeCurve::PointText(ZeGraphEditor& ed, const ZeEnvelopePoint& point)
{
    if (pointTextFunction != nullptr)
    {
        ZeString text;
        pointTextFunction(text, this, point);
        return text;
    }
    // The point is rounded to a pixel first, so the default text shows the value under that pixel
    // and may differ slightly from the stored one. A custom text function gets the exact point.
    return GetPointText(ed, ZePoint{Round(PixelX(point.x)), Round(PixelY(point.y))});
}

// ---- Painting -------------------------------------------------------------------------------------

void ZeEnvelopeCurve::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    if (envelope == nullptr)
        return;
    ZeDrawerStateGuard clip(drawer, ed.plotRect);
    if (clip.IsEmpty())
        return;
    // The clip may be smaller than the plot when only part is repainted; sampling is limited to
    // these columns.
    const ZeRect cr = drawer.GetClipRect();

    // Draw a copy, so the lock is held only while copying.
    ZeEnvelope copy;
    {
        // The empty test belongs inside the lock together with the copy: the code below reads
        // copy.GetPoint(0) and relies on at least one point.
        EnvelopeLock lock(envelope, kShared);
        if (envelope->GetPointCount() == 0)
            return;
        copy = *envelope;
    }
    // Built locally from the copy, leaving the member function to the live envelope.
    ZeEnvelopeFunction shape;
    shape.Build(copy, false, true);

    const ZeColor c = GetColor(&ed, drawer);
    // Scales the alpha by 200/256 in integers, with the added 200 making full opacity come out
    // exact: 255 gives 51200 >> 8 = 200, and 0 stays 0. The fill below gets 100 in the same way.
    const ZeColor lineColor = WithAlpha(c, (c.a * 200 + 200) >> 8);
    const ZeColor fillColor = WithAlpha(c, (c.a * 100 + 100) >> 8);
    const ZeColor green = ZeColor::FromRGBA(0, 255, 0, 255);
    const ZeColor red = ZeColor::FromRGBA(255, 0, 0, 255);
    const int32_t handleRadius = ed.ScaleWidth(4);
    const int32_t pointRadius = ed.ScaleWidth(3);
    const int32_t barHalfHeight = ed.ScaleHeight(10) / 2;
    const int32_t barHalfThickness = ed.ScaleWidth(3) / 2;
    const int32_t barMinimum = ed.ScaleWidth(8);
    const int32_t n = copy.GetPointCount();

    // One sample per visible pixel column.
    const int32_t left = cr.x1;
    const int32_t right = cr.x2;
    const int32_t columns = std::max(1, right - left);
    const double x0 = DataX(left);
    const double dx = (DataX(right) - x0) / columns;
    const auto valueAt = [&](double x)
    {
        if (shape.GetSegmentCount() == 0)
            return copy.GetPoint(0).y;
        return shape.GetValue(x);
    };
    ZeArray<ZePointD> samples;
    // Both edge columns are sampled, hence the extra one. The curve below looks samples up as col
    // - left, so there must be exactly one per column, in order.
    samples.Reserve(right - left + 1);
    shape.cursor = 0;
    for (int32_t col = left; col <= right; ++col)
        samples.Add(ZePointD{double(col), valueAt(x0 + (col - left) * dx)});

    if (curveFlags & kFillArea)
    {
        pointCache.Free();
        for (const ZePointD& s : samples)
            pointCache.Add(ZePointD{s.x, PixelY(std::clamp(s.y, copy.minY, copy.maxY))});
        // The fill starts from the base value if it lies in range, otherwise from the nearest
        // limit: a base of 0 in a range of 1 to 5 becomes 1. A base that is not finite counts as 0
        // first.
        const double base = std::clamp(std::isfinite(copy.baseValue) ? copy.baseValue : 0.0,
                                       std::min(copy.minY, copy.maxY), std::max(copy.minY, copy.maxY));
        ZeGraphColorPair colors(fillColor, fillColor);
        drawer.PaintHorizontalGraph(pointCache, Round(PixelY(base)), colors, kBlend, ZePoint{0, 0});
    }

    // The curve: one open path per segment through the sampled columns between its end points,
    // from and to the exact points when the graph is interactive. Left of the first point and right
    // of the last no line is drawn.
    {
        const bool exact = (flags & kInteractive) != 0;
        const ZePen pen{lineColor, ed.ScaleWidth(2), kBlend};
        for (int32_t i = 0; i + 1 < n; ++i)
        {
            const ZeEnvelopePoint& p = copy.GetPoint(i);
            const ZeEnvelopePoint& q = copy.GetPoint(i + 1);
            const double startX = PixelX(p.x);
            const double endX = PixelX(q.x);
            // Skips segments that start right of the plot or end left of pixel 0. The negated
            // comparison also skips a start that is not a number.
            if (!(startX < ed.plotRect.x2) || endX < 0)
                continue;
            // With the exact end points the path takes the columns inside the segment; without them
            // it takes the columns that cover it, so that the paths of neighbouring segments meet.
            const double from = exact ? std::ceil(startX) : std::floor(startX);
            // For a segment from 10.3 to 20.6, the exact path takes columns 11 to 20 between its
            // two end points, and the other takes 10 to 21.
            const double to = exact ? std::floor(endX) : std::ceil(endX);
            // Clamping to the sampled columns keeps the lookup in samples within bounds, and doing
            // it before the cast keeps far-off positions from overflowing the integer.
            const int32_t first = static_cast<int32_t>(std::clamp(from, double(left), double(right)));
            const int32_t last = static_cast<int32_t>(std::clamp(to, double(left), double(right)));
            if (exact && Round(startX) >= left && Round(startX) <= right)
                drawer.LineToF(ZePointD{startX, PixelY(p.y)}, pen);
            for (int32_t col = first; col <= last; ++col)
                drawer.LineToF(ZePointD{double(col), PixelY(samples[col - left].y)}, pen);
            if (exact)
                drawer.LineToF(ZePointD{endX, PixelY(q.y)}, pen);
            // Ends this segment's path, so the next segment does not continue from its last point.
            drawer.LineToF();
        }
    }

    const bool band = IsRubberBandActive();
    if (band)
    {
        // The corners are kept in data units and may have been dragged in any direction, so they
        // are put in order only after conversion to pixels.
        ZeRect r{Round(PixelX(rubberX1)), Round(PixelY(rubberY1)), Round(PixelX(rubberX2)), Round(PixelY(rubberY2))};
        if (r.x2 < r.x1)
            std::swap(r.x1, r.x2);
        if (r.y2 < r.y1)
            std::swap(r.y1, r.y2);
        const ZeColor s = drawer.GetStyleColor(3);
        drawer.FillRectangle(r, WithAlpha(s, (s.a * 50 + 50) >> 8), kBlend);
        drawer.Rectangle(r, s, kBlend);
    }

    if (flags & kInteractive)
    {
        if (!(copy.kind == ZeEnvelope::Drawing) && n >= 2)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                const ZeEnvelopePoint& p = copy.GetPoint(i);
                const int32_t px = Round(PixelX(p.x));
                const int32_t py = Round(PixelY(p.y));
                double lo = 0, hi = 0;
                GetSmoothingRange(copy, i, lo, hi);
                const bool bothSides = copy.kind == ZeEnvelope::Bells || (p.flags & kSymmetric);
                // Each arm is at least barMinimum long, so a point without smoothing still shows a
                // bar to grab: at pixel 100 with a minimum of 8, the left end is at 92.
                const int32_t l = std::min(Round(PixelX(p.x + (lo - p.x) * p.smoothX1)), px - barMinimum);
                const int32_t r =
                    std::max(Round(PixelX(p.x + (hi - p.x) * (bothSides ? p.smoothX1 : p.smoothX2))), px + barMinimum);
                const int32_t t = barHalfThickness;
                drawer.FillRectangle(ZeRect{l, py - t, r, py + t}, lineColor, kBlend);
                drawer.FillRectangle(ZeRect{l - t, py - barHalfHeight, l + t, py + barHalfHeight}, lineColor, kBlend);
                drawer.FillRectangle(ZeRect{r - t, py - barHalfHeight, r + t, py + barHalfHeight}, lineColor, kBlend);
            }
        }
        const double bx1 = std::min(rubberX1, rubberX2), bx2 = std::max(rubberX1, rubberX2);
        const double by1 = std::min(rubberY1, rubberY2), by2 = std::max(rubberY1, rubberY2);
        for (int32_t i = 0; i < n; ++i)
        {
            const ZeEnvelopePoint& p = copy.GetPoint(i);
            // Points inside the band turn green while it is being drawn, before their selected
            // flag is set. The small margin keeps points exactly on its edge from dropping out
            // through rounding.
            const bool inBand =
                band && p.x >= bx1 - 1e-10 && p.x <= bx2 + 1e-10 && p.y >= by1 - 1e-10 && p.y <= by2 + 1e-10;
            // Selection wins over locking. Red needs the fixed flag or both axis locks; a point
            // locked on one axis keeps the line colour.
            ZeColor color = lineColor;
            if ((p.flags & kSelected) || inBand)
                color = green;
            else if ((p.flags & kFixed) || (p.flags & (kXLocked | kYLocked)) == (kXLocked | kYLocked))
                color = red;
            drawer.FillCircle(ZePoint{Round(PixelX(p.x)), Round(PixelY(p.y))}, pointRadius, color, kBlend);
        }
        if (copy.kind == ZeEnvelope::Normal)
        {
            // The knob must stand out from its outline. A bright line gets a black knob, a dark
            // one its own hue raised to full brightness, so (60, 30, 0) becomes (255, 127, 0).
            // Black has no hue to raise and would divide by zero, so it gets white.
            const int32_t brightest = std::max({lineColor.r, lineColor.g, lineColor.b});
            ZeColor knob = ZeColor::FromRGBA(0, 0, 0, lineColor.a);
            if (brightest < 128)
            {
                knob = brightest == 0
                           ? ZeColor::FromRGBA(255, 255, 255, lineColor.a)
                           : ZeColor::FromRGBA(static_cast<uint8_t>(lineColor.r * 255 / brightest),
                                               static_cast<uint8_t>(lineColor.g * 255 / brightest),
                                               static_cast<uint8_t>(lineColor.b * 255 / brightest), lineColor.a);
            }
            for (int32_t i = 0; i + 1 < n; ++i)
            {
                const ZeEnvelopePoint& p = copy.GetPoint(i);
                const int32_t props = ZeEnvelopePoint::GetTypeProperties(p.type);
                if ((props & 3) == 0)
                    continue;
                const ZeEnvelopePoint& q = copy.GetPoint(i + 1);
                ZePointD h;
                if (props & 4)
                {
                    const double x = std::fabs(q.x - p.x) < 0.00001 ? p.x : (p.x + q.x) / 2;
                    // Sampling left the cursor at the right edge, and this x may lie further left.
                    shape.cursor = 0;
                    h = std::fabs(q.x - p.x) < 0.00001 ? ZePointD{p.x, (p.y + q.y) / 2} : ZePointD{x, valueAt(x)};
                }
                else
                {
                    h = ZePointD{(p.x * (1 - p.curvatureX) + q.x * (1 + p.curvatureX)) / 2,
                                 (p.y * (1 - p.curvature) + q.y * (1 + p.curvature)) / 2};
                }
                const ZePoint at{Round(PixelX(h.x)), Round(PixelY(h.y))};
                drawer.FillCircle(at, handleRadius, knob, kBlend);
                drawer.Circle(at, handleRadius, lineColor, kBlend);
            }
        }
    }
    PaintReadout(ed, copy);
}

void ZeEnvelopeCurve::PaintReadout(ZeGraphEditor& ed, const ZeEnvelope& copy)
{
    const ZeEnvelopeCurveHandle& h0 = handles[0];
    int32_t index = h0.pointIndex;
    int32_t mode = h0.mode;
    // Without a drag by the mouse, the point under it is described as if it were being moved.
    if (index < 0)
    {
        index = HitPoint(ed, ed.mousePosition, false);
        mode = ZeEnvelopeCurveHandle::MovePoint;
    }
    // HitPoint read the live envelope, which may have gained points since the copy was taken, so
    // the index is checked against the copy.
    if (index < 0 || index >= copy.GetPointCount())
        return;
    const ZeEnvelopePoint& p = copy.GetPoint(index);
    ZeString text;
    switch (mode)
    {
    case ZeEnvelopeCurveHandle::RubberBand:
        text =
            ze::detail::Concat({ed.GetXValueText(rubberX1), ZeString(", "), ed.GetYValueText(rubberY1), ZeString("\n"),
                                ed.GetXValueText(rubberX2), ZeString(", "), ed.GetYValueText(rubberY2)});
        break;
    case ZeEnvelopeCurveHandle::MovePoint:
    case ZeEnvelopeCurveHandle::MoveSelection: text = PointText(ed, p); break;
    case ZeEnvelopeCurveHandle::Curvature: text = p.GetShapeLabel(); break;
    case ZeEnvelopeCurveHandle::Segment:
        if (index + 1 < copy.GetPointCount())
            text = ze::detail::Concat(
                {ZeString("A = "), PointText(ed, p), ZeString("\nB = "), PointText(ed, copy.GetPoint(index + 1))});
        break;
    case ZeEnvelopeCurveHandle::LeftSmoothing: text = FormatRatioAsPercent(p.smoothX1); break;
    case ZeEnvelopeCurveHandle::RightSmoothing: text = FormatRatioAsPercent(p.smoothX2); break;
    default: break;
    }
    // An empty text leaves the editor's current hint untouched.
    if (!text.IsEmpty())
        ed.SetHintText(text, ZeColor());
}

bool ZeEnvelopeCurve::IsRubberBandActive() const noexcept
{
    for (const ZeEnvelopeCurveHandle& h : handles)
        if (h.pointIndex >= 0 && h.mode == ZeEnvelopeCurveHandle::RubberBand)
            return true;
    return false;
}

// Takes no lock, so the caller must keep the source from changing. One column stays free on each
// side: 48 pixels give 46 samples at x 1 to 46, the last one step short of maxX. At that height
// the maximum is drawn at y 0 and the minimum at 46.
void ZeEnvelopeCurve::DrawThumbnail(ZeEnvelope& source, ZeBitmap& bitmap, ZeColor color)
{
    const int32_t w = bitmap.GetWidth();
    const int32_t h = bitmap.GetHeight();
    if (w < 3 || h < 3)
        return;
    ZeEnvelopeFunction shape;
    shape.Build(source, false, true);
    const int32_t n = w - 2;
    const double step = (source.maxX - source.minX) / n;
    const double range = source.maxY - source.minY;
    ZeArray<ZePoint> points;
    // The thumbnail's columns are evenly spaced: one render call gives every value.
    std::vector<double> values(static_cast<size_t>(n), source.GetPointCount() ? source.GetPoint(0).y : 0);
    // Without segments the prefilled values remain and draw a flat line at the first point's y, or
    // at 0 when there are no points.
    if (shape.GetSegmentCount() > 0)
        shape.RenderDouble(values.data(), source.minX, step, n);
    for (int32_t i = 0; i < n; ++i)
    {
        const double v = values[static_cast<size_t>(i)];
        const double y = (h - 2) - (h - 2) * (range != 0 ? (v - source.minY) / range : 0);
        points.Add(ZePoint{i + 1, Round(y)});
    }
    ZeDrawerToZeBitmap drawer(&bitmap);
    drawer.SetClipRect(ZeRect::FromSize(w, h));
    // Overlay so that the line also shows on a transparent bitmap (it takes the line's alpha there).
    drawer.PolyLine(points, ZePen{color, 1, BlendMode::Overlay}, ZePoint{0, 0});
}

// ---- Presets and state ----------------------------------------------------------------------------

bool ZeEnvelopeCurve::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                 const ZeString& proposedName)
{
    // The base class may decline the save, and then nothing of the envelope is written.
    if (!ZePresetObject::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    EnvelopeLock lock(envelope, kShared);
    ZeStoreContext context;
    context.flags = ZeStoreContext::kSaving;
    context.element = &preset;
    envelope->Store(context, false);
    preset.SetAttribute(ZeHashedString(ZeString("minx")), ZeVariant(envelope->minX));
    preset.SetAttribute(ZeHashedString(ZeString("maxx")), ZeVariant(envelope->maxX));
    preset.SetAttribute(ZeHashedString(ZeString("miny")), ZeVariant(envelope->minY));
    preset.SetAttribute(ZeHashedString(ZeString("maxy")), ZeVariant(envelope->maxY));
    return true;
}

bool ZeEnvelopeCurve::LoadPreset(ZeXMLElement& preset, ZeControl*)
{
    {
        // If Store throws, the guard still releases the lock and no change is reported.
        EnvelopeLock lock(envelope, kExclusive);
        ZeStoreContext context;
        context.element = &preset;
        envelope->Store(context, true);
    }
    // Reported after the lock is released, because listeners run at once and may want to lock the
    // envelope themselves.
    Changed();
    return true;
}

ZeImage* ZeEnvelopeCurve::CreatePresetPicture(ZeXMLElement& preset, ZeControl* window)
{
    ZeEnvelope temporary;
    {
        EnvelopeLock lock(envelope, kShared);
        if (envelope != nullptr)
        {
            // The picture uses the current envelope's ranges, so it shows the preset as it would
            // look in this graph.
            temporary.minX = envelope->minX;
            temporary.maxX = envelope->maxX;
            temporary.minY = envelope->minY;
            temporary.maxY = envelope->maxY;
        }
        ZeStoreContext context;
        context.element = &preset;
        temporary.Store(context, true);
    }
    const int32_t w = window != nullptr ? window->ScaleWidth(48) : 48;
    const int32_t h = window != nullptr ? window->ScaleHeight(48) : 48;
    // Owned by the smart pointer until it is returned, so an exception while drawing frees it. The
    // minimum of 3 is the smallest size DrawThumbnail accepts.
    auto bitmap = std::make_unique<ZeBitmap>(std::max(3, w), std::max(3, h));
    const ZeColor c = window != nullptr ? window->GetColor(4) : ZeColor::FromRGBA(255, 255, 255, 255);
    bitmap->Fill(WithAlpha(c, 0));
    // The frame has an eighth of the colour's opacity, so 255 gives 256 / 8 = 32, over a
    // background that is fully transparent.
    const uint32_t frame = WithAlpha(c, (c.a + 1) / 8).ToUInt32();
    const int32_t bw = bitmap->GetWidth();
    const int32_t bh = bitmap->GetHeight();
    for (int32_t x = 0; x < bw; ++x)
        bitmap->GetRow(0)[x] = bitmap->GetRow(bh - 1)[x] = frame;
    for (int32_t y = 0; y < bh; ++y)
        bitmap->GetRow(y)[0] = bitmap->GetRow(y)[bw - 1] = frame;
    DrawThumbnail(temporary, *bitmap, window != nullptr ? window->GetColor(1) : c);
    return bitmap.release();
}

bool ZeEnvelopeCurve::SaveState(ZeXMLElement& element)
{
    if (envelope == nullptr)
        return false;
    ZeStoreContext context;
    // Store serves both directions: kSaving makes it write, and LoadState leaves the flags at
    // their default to read.
    context.flags = ZeStoreContext::kSaving;
    context.element = &element;
    envelope->Store(context, false);
    return true;
}

// Unlike LoadPreset, this runs no change event, so a caller whose listeners must hear of the new
// contents has to report it.
void ZeEnvelopeCurve::LoadState(ZeXMLElement& element)
{
    if (envelope == nullptr)
        return;
    ZeStoreContext context;
    context.element = &element;
    envelope->Store(context, true);
}
