// ZeValueGraph, the marker lines and the range band: mapping, painting with name labels, dragging.
#include "graphs/ZeValueGraph.h"

#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns data positions into pixels and back for graphs that show a single value, a band or a
// marker, and lets the user drag the first two. UpdateTransform refreshes the mapping from the
// editor's plot rectangle and view; painting, hit tests and drags then rely on it, so it has to
// run after either changes. Dragging writes through the value pointer, invalidates the editor and
// raises the change event. The name label painted last also serves as a grab area. The marker
// graph works without the mapping and reads the editor's view directly.
constexpr BlendMode kBlend = BlendMode::AlphaBlend;

int32_t Round(double v) noexcept
{
    // The clamp keeps far-off positions, as a strong zoom can produce, within the range of int32_t
    // before the conversion.
    return static_cast<int32_t>(std::lround(std::clamp(v, -1e9, 1e9)));
}
} // namespace

// Derives scale, offset and origin for both directions of the conversion from the full range, the
// plot and, if the graph's flags ask for it, the visible part of the view.
void ZeGraphMapping::Update(const ZeGraphEditor& editor, uint8_t graphFlags) noexcept
{
    // The clamp limits are those of the full range, not of the visible part, so zooming does not
    // narrow the values a drag can reach.
    clampMinX = minX;
    clampMaxX = maxX;
    clampMinY = minY;
    clampMaxY = maxY;
    const ZeRect& p = editor.plotRect;
    const double w = maxX - minX;
    double start = minX;
    double width = w;
    if (graphFlags & ZeGraph::kFollowZoomX)
    {
        start = minX + w * editor.GetViewXStart();
        // This is the visible end minus the visible start. A range of 0 to 10 viewed from 0.25 to
        // 0.75 gives a start of 2.5 and a width of 5; on a plot from 100 to 300 that makes 40
        // pixels per unit.
        width = w * editor.GetViewXEnd() + minX - start;
    }
    const double pw = p.x2 - p.x1;
    xOffset = -start;
    xOrigin = p.x1;
    // An empty range or a plot without extent gives a scale of 0 instead of a division by zero.
    xScale = width != 0 ? pw / width : 0;
    xInverseScale = pw != 0 ? width / pw : 0;
    const double h = maxY - minY;
    double ys = minY, ye = maxY;
    if (graphFlags & ZeGraph::kFollowZoomY)
    {
        ys = minY + h * editor.GetViewYStart();
        ye = minY + h * editor.GetViewYEnd();
    }
    const double ph = p.y2 - p.y1;
    yOffset = -ys;
    yOrigin = p.y2;
    // Negative, because pixels count downwards while values grow upwards: a range of 0 to 1 on a
    // plot from 0 to 200 gives -200.
    yScale = ye != ys ? (p.y1 - p.y2) / (ye - ys) : 0;
    yInverseScale = ph != 0 ? (ys - ye) / (p.y2 - p.y1) : 0;
    // The reciprocals refer to the full range, whatever the zoom.
    xRangeReciprocal = w != 0 ? 1 / w : 0;
    yRangeReciprocal = h != 0 ? 1 / h : 0;
}

// ---- Value graph ----------------------------------------------------------------------------------

ZeValueGraph::ZeValueGraph()
{
    opacity = 0.9f;
}

void ZeValueGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = mapping.minX;
    maxX = mapping.maxX;
    minY = mapping.minY;
    maxY = mapping.maxY;
}

void ZeValueGraph::UpdateTransform(ZeGraphEditor& ed)
{
    mapping.Update(ed, flags);
}

void ZeValueGraph::FireChanged()
{
    ZeValueGraph* self = this;
    ChangedEvent.ExecuteImmediately(self);
}

// A hit is a point inside the name label as last painted, or one less than 8 scaled pixels from
// the line. Without a bound value nothing can be hit.
bool ZeValueGraph::HitTest(ZeGraphEditor& ed, ZePoint point)
{
    if (value == nullptr)
        return false;
    if (!labelBox.IsEmpty() && labelBox.Contains(point.x, point.y))
        return true;
    const double position = ValueToPosition(*value);
    if (IsVerticalLine())
        return std::fabs(mapping.PixelX(position) - point.x) < ed.ScaleWidth(8);
    return std::fabs(mapping.PixelY(position) - point.y) < ed.ScaleHeight(8);
}

// Returns 1 when the message was used and 0 when it was not. A drag belongs to the pointer that
// started it; draggingPointer is -1 when there is none.
int32_t ZeValueGraph::HandleMessage(ZeGraphEditor& ed, ZeControlMessage& message)
{
    if (value == nullptr)
        return 0;
    const ZePoint at{message.x, message.y};
    const bool vertical = IsVerticalLine();
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        if (!HitTest(ed, at))
            return 0;
        lastPointer = at;
        {
            const double position = ValueToPosition(*value);
            // Remembers how far the line was from the pointer when pressed, so the line does not
            // jump. With the line at 103 and a press at 100 the offset is 3, and moving to 110
            // puts the line at 113.
            grabOffset = vertical ? Round(mapping.PixelX(position)) - at.x : Round(mapping.PixelY(position)) - at.y;
        }
        draggingPointer = message.pointerId;
        return 1;
    case ZeControlMessage::LeftUp:
        // The test for a negative value is needed as well, since a message whose pointer id is -1
        // would otherwise match the idle state.
        if (draggingPointer != message.pointerId || draggingPointer < 0)
            return 0;
        draggingPointer = -1;
        return 1;
    case ZeControlMessage::MouseMove:
    {
        if (draggingPointer != message.pointerId || draggingPointer < 0)
            return 0;
        if (message.modifiers & kModifierControl)
        {
            const int32_t d = vertical ? at.x - lastPointer.x : lastPointer.y - at.y;
            // With Control held the value moves in fine steps, relative to where it is: 50 pixels
            // change the position by 0.01. Moving right or up increases it.
            const double p = std::clamp(ValueToPosition(*value) + d * 0.0002, 0.0, 1.0);
            *value = PositionToValue(p);
            if (at != lastPointer)
            {
                // Puts the cursor back at the reference point so that a fine drag does not run out
                // of screen. If it ends up elsewhere, the current position becomes the new
                // reference, so the same distance is not counted twice.
                const ZePoint placed = ed.SetCursorPosition(lastPointer, at, true);
                if (placed != lastPointer)
                    lastPointer = at;
            }
        }
        else
        {
            double p = 0;
            // A normal drag is absolute: the pointer plus the grab offset is converted to a
            // position and limited to the full range.
            if (vertical)
                p = std::clamp(mapping.DataX(at.x + grabOffset), mapping.clampMinX, mapping.clampMaxX);
            else
                p = std::clamp(mapping.DataY(at.y + grabOffset), mapping.clampMinY, mapping.clampMaxY);
            *value = PositionToValue(p);
            lastPointer = at;
        }
        ed.Invalidate();
        FireChanged();
        return 1;
    }
    default: return 0;
    }
}

int32_t ZeValueGraph::Cursor(ZeGraphEditor& ed, ZePoint point)
{
    const int32_t sizing = IsVerticalLine() ? 12 : 11;
    // During a drag the sizing cursor stays even when the pointer has left the line; otherwise it
    // depends on the hit test, and -1 means that this graph asks for no cursor.
    if (draggingPointer >= 0)
        return (ed.GetModifierKeys() & kModifierControl) ? 13 : sizing;
    return HitTest(ed, point) ? sizing : -1;
}

void ZeValueGraph::PaintLabel(ZeGraphEditor& ed, ZeDrawer& drawer, ZeColor color, int32_t line)
{
    ZeFont* font = drawer.GetStyleFont(-1);
    if (!(flags & kShowName) || name.IsEmpty() || font == nullptr)
    {
        // Without a label the box must be emptied, or HitTest would still react to the place where
        // the old one was.
        labelBox = ZeRect{};
        return;
    }
    int32_t w = 0, h = 0;
    font->GetTextExtent(name, w, h);
    const ZeRect& p = ed.plotRect;
    if (IsVerticalLine())
    {
        // Centred on the line by default; 255 puts the label to the left of it and 1 to the right.
        // With the line at 100 and a text width of 40 the label covers 79 to 120, 59 to 100 or 100
        // to 141.
        int32_t left = line - (w + 2) / 2;
        if (labelAlignment == 255)
            left = line - (w + 2) + 1;
        else if (labelAlignment == 1)
            left = line;
        const int32_t right = left + w + 1;
        int32_t top = 0;
        if (labelPosition <= 0)
            top = p.y1;
        else if (labelPosition >= 1)
            top = p.y2 - (h + 8) + 1;
        else
            top = p.y1 + Round((p.y2 - p.y1 + 1) * labelPosition) - (h + 8) / 2;
        labelBox = ZeRect{left, top, right, top + h + 7};
        drawer.FillRectangle(ZeRect{left - 2, top - 1, right + 2, labelBox.y2 + 1}, color, kBlend);
    }
    else
    {
        int32_t t = line - (h + 2) / 2;
        int32_t b = t + h + 1;
        // Here 255 hangs the label below the line and 1 sets it above.
        if (labelAlignment == 255)
        {
            t = line;
            b = line + h + 2;
        }
        else if (labelAlignment == 1)
        {
            t = line - (h + 2);
            b = line;
        }
        // The slanted ends are half as wide as the label is high: a text height of 12 gives a
        // height of 15 pixels and a slant of 7.
        const int32_t half = (b - t + 1) / 2;
        const int32_t m = (b + t) / 2;
        ZeArray<ZePoint> poly;
        const auto add = [&poly](int32_t x, int32_t y) { poly.Add(ZePoint{x, y}); };
        if (labelPosition > 0 && labelPosition < 1)
        {
            const int32_t u = p.x1 + Round((p.x2 - p.x1 + 1) * labelPosition) - (w + 8) / 2;
            const int32_t r = u + w + 8;
            // The longer edge of the shape lies on the line. A centred label has its points at
            // mid-height, on the line itself.
            if (labelAlignment == 255)
                add(u, b), add(r, b), add(r + half, t), add(u - half, t);
            else if (labelAlignment == 0)
                add(u, b), add(r, b), add(r + half, m), add(r, t), add(u, t), add(u - half, m);
            else
                add(u, t), add(r, t), add(r + half, b), add(u - half, b);
            // The box leaves out the slanted ends, so they neither hold text nor count as part of
            // the label in HitTest.
            labelBox = ZeRect{u, t, r, b};
        }
        else if (labelPosition >= 1)
        {
            // At either end of the plot the outer side is straight and flush with the edge, and
            // only the inner side is slanted.
            const int32_t rr = p.x2;
            const int32_t u = rr - (w + 8) + 1;
            if (labelAlignment == 255)
                add(rr, t), add(rr, b), add(u, b), add(u - half, t);
            else if (labelAlignment == 0)
                add(rr, t), add(rr, b), add(u, b), add(u - half, m), add(u, t);
            else
                add(rr, t), add(rr, b), add(u - half, b), add(u, t);
            labelBox = ZeRect{u, t, rr, b};
        }
        else
        {
            const int32_t l = p.x1;
            const int32_t e = l + w + 7;
            if (labelAlignment == 255)
                add(l, t), add(l, b), add(e, b), add(e + half, t);
            else if (labelAlignment == 0)
                add(l, t), add(l, b), add(e, b), add(e + half, m), add(e, t);
            else
                add(l, t), add(l, b), add(e + half, b), add(e, t);
            labelBox = ZeRect{l, t, e, b};
        }
        drawer.FillPolygon(poly, color, kBlend, ZePoint{0, 0});
    }
    // The weighted sum stays below 2^24, so bit 23 is set exactly when it reaches 2^23, about half
    // brightness. A grey of 129 gets black text, while 128 falls just short and gets white.
    const bool light = ((19595 * color.r + 38469 * color.g + 7471 * color.b) & (1 << 23)) != 0;
    const ZeColor text = light ? ZeColor::FromRGBA(0, 0, 0, color.a) : ZeColor::FromRGBA(255, 255, 255, color.a);
    drawer.AlignedTextOut(*font, labelBox, name, 25, text, kBlend);
}

// ---- Markers --------------------------------------------------------------------------------------

void ZeVerticalMarkerGraph::GetValueText(ZeString& text, ZeGraphEditor& ed, double v)
{
    text = ed.GetXValueText(v);
}

void ZeHorizontalMarkerGraph::GetValueText(ZeString& text, ZeGraphEditor& ed, double v)
{
    text = ed.GetYValueText(v);
}

void ZeVerticalMarkerGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    if (value == nullptr)
        return;
    ZeDrawerStateGuard clip(drawer, ed.plotRect);
    if (clip.IsEmpty())
        return;
    const ZeRect& p = ed.plotRect;
    const ZeColor color = GetColor(&ed, drawer);
    const double x = mapping.PixelX(ValueToPosition(*value));
    if (thickLine)
    {
        // The half width goes to both sides of the centre pixel, so 3 scaled pixels give 1 + 1 +
        // 1. The thin line below keeps its fractional position instead of being rounded.
        const int32_t half = std::max(1, ed.ScaleWidth(3)) / 2;
        drawer.FillRectangle(ZeRect{Round(x) - half, p.y1, Round(x) + half, p.y2}, color, kBlend);
    }
    else
        drawer.Line(ZePointD{x, double(p.y2)}, ZePointD{x, double(p.y1)}, ZePen{color, 1, kBlend});
    // The hint is set while painting because the editor clears it before the graphs and draws it
    // after them.
    if (draggingPointer >= 0 && showHint)
    {
        ZeString text;
        GetValueText(text, ed, *value);
        ed.SetHintText(text, ZeColor());
    }
    PaintLabel(ed, drawer, color, Round(x));
}

void ZeHorizontalMarkerGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    if (value == nullptr)
        return;
    ZeDrawerStateGuard clip(drawer, ed.plotRect);
    if (clip.IsEmpty())
        return;
    const ZeRect& p = ed.plotRect;
    const ZeColor color = GetColor(&ed, drawer);
    const double y = mapping.PixelY(ValueToPosition(*value));
    if (thickLine)
    {
        // Here the thickness follows the vertical scale, since the line extends in y.
        const int32_t half = std::max(1, ed.ScaleHeight(3)) / 2;
        drawer.FillRectangle(ZeRect{p.x1, Round(y) - half, p.x2, Round(y) + half}, color, kBlend);
    }
    else
        drawer.Line(ZePointD{double(p.x1), y}, ZePointD{double(p.x2), y}, ZePen{color, 1, kBlend});
    if (draggingPointer >= 0 && showHint)
    {
        ZeString text;
        GetValueText(text, ed, *value);
        ed.SetHintText(text, ZeColor());
    }
    PaintLabel(ed, drawer, color, Round(y));
}

// ---- Range band -----------------------------------------------------------------------------------

ZeRangeGraph::ZeRangeGraph()
{
    opacity = 0.3f;
}

void ZeRangeGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = mapping.minX;
    maxX = mapping.maxX;
    minY = mapping.minY;
    maxY = mapping.maxY;
}

void ZeRangeGraph::UpdateTransform(ZeGraphEditor& ed)
{
    mapping.Update(ed, flags);
}

void ZeRangeGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    ZeDrawerStateGuard clip(drawer, ed.plotRect);
    if (clip.IsEmpty())
        return;
    const double a = ValueToPosition(GetFirst());
    const double b = ValueToPosition(GetSecond());
    // The ends are sorted by position, so the band is filled correctly even when it was dragged
    // from right to left.
    const int32_t x1 = Round(mapping.PixelX(std::min(a, b)));
    const int32_t x2 = Round(mapping.PixelX(std::max(a, b)));
    drawer.FillRectangle(ZeRect{x1, ed.plotRect.y1, x2, ed.plotRect.y2}, GetColor(&ed, drawer), kBlend);
}

int32_t ZeRangeGraph::OnMessage(ZeGraphEditor& ed, ZeControlMessage& message)
{
    if (!enabled)
        return 0;
    const ZePoint at{message.x, message.y};
    const auto secondFromMouse = [&]
    {
        // The pointer is limited to the full range, so dragging outside the plot stops at the end
        // of the range. The result goes through secondTarget, which may point to the graph's own
        // value or to another one.
        const double x = std::clamp(mapping.DataX(at.x), mapping.clampMinX, mapping.clampMaxX);
        *secondTarget = PositionToValue(x);
        secondValid = true;
    };
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        secondFromMouse();
        // The first end starts where the second one is: a copy of the holder.
        if (secondTarget == &secondValue)
        {
            // The first end gets storage of its own, so it stays where the press was while later
            // moves change only the second end.
            firstValue = secondValue;
            firstTarget = &firstValue;
        }
        else
        {
            firstTarget = secondTarget;
        }
        draggingPointer = message.pointerId;
        break;
    case ZeControlMessage::MouseMove:
        if (draggingPointer < 0 || draggingPointer != message.pointerId)
            return 0;
        secondFromMouse();
        break;
    case ZeControlMessage::LeftUp:
        if (draggingPointer < 0 || draggingPointer != message.pointerId)
            return 0;
        draggingPointer = -1;
        break;
    default: return 0;
    }
    // Reached by the press, by moves of the dragging pointer and by its release, so the change
    // event is also raised when the drag ends.
    lastPointer = at;
    ed.Invalidate();
    ZeRangeGraph* self = this;
    ChangedEvent.ExecuteImmediately(self);
    return 1;
}

// ---- Marker graph ---------------------------------------------------------------------------------

ZeMarkerGraph::ZeMarkerGraph()
{
    opacity = 0.5f;
}

void ZeMarkerGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    ZeMarkerGraph* self = this;
    // Raised first so that a handler can set the marker's value, colour or widths before they are
    // read below.
    RefreshEvent.ExecuteImmediately(self);
    const ZeColor color = GetColor(&ed, drawer);
    const int32_t width = wideLine ? drawer.ScaleX(3) : 1;
    const ZeRect& p = ed.plotRect;
    const double v0 = ed.GetViewXStart();
    const double v1 = ed.GetViewXEnd();
    // At most one marker is drawn, however large the count; a count of 0 draws none.
    for (int32_t m = 0; m < std::min(markerCount, 1); ++m)
    {
        const double v = boundValue != nullptr ? *boundValue : markerValue;
        // The value is a view coordinate, like the view's own limits. Markers outside the visible
        // part are skipped, and so is an empty view, which would divide by zero below.
        if (v < v0 || v > v1 || v1 <= v0)
            continue;
        // With the plot at 100 to 300 and the view at 0.5 to 1, a value of 0.75 lands at 200.
        const double x = p.x1 + (p.x2 - p.x1) * (v - v0) / (v1 - v0);
        const auto line = [&](double at, int32_t divisor)
        {
            ZeColor c = color;
            c.a = static_cast<uint8_t>(c.a / divisor);
            if (integerPixels)
            {
                const int32_t xi = static_cast<int32_t>(at);
                drawer.Line(ZePoint{xi, p.y1}, ZePoint{xi, p.y2}, ZePen{c, width, kBlend});
            }
            else
                drawer.Line(ZePointD{at, double(p.y1)}, ZePointD{at, double(p.y2)}, ZePen{c, width, kBlend});
        };
        // Rounded once here, so that the truncation in the helper changes nothing and the fade
        // lines lie exactly one pixel apart.
        const double base = integerPixels ? std::round(x) : x;
        line(base, 1);
        // The fade lines lose alpha with distance: a width of 4 and an alpha of 200 give three
        // lines with 100, 66 and 50. A width of 0 or 1 gives no fade.
        for (int32_t j = 1; j < leftFadeWidth; ++j)
            line(base - j, j + 1);
        for (int32_t j = 1; j < rightFadeWidth; ++j)
            line(base + j, j + 1);
    }
}
