// ZeGraphEditor painting: axis lines, labels and grids (recording the grid values for snapping), the
// graphs, diagonals, cursor lines, the hint or readout box and the zoom rectangle.
#include "graphs/ZeGraphEditor.h"

#include "core/threads/ZeLock.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
// Draws one editor frame from back to front: axis lines, labels and grids, then diagonals, graphs,
// cursor lines, the hint or readout box, and last the drag rectangle. An axis is laid out by its
// axis source if that succeeds; otherwise it falls back to evenly spaced labels and grid lines.
// Painting also leaves state behind: the snap lists are rebuilt from the laid-out grids, and the
// hint text is cleared just before the graphs run so that they can set it. A graph with its own
// paint control is skipped here and painted by that control, which shifts the editor's geometry
// meanwhile.
constexpr int32_t kExclusive = 1;
constexpr int32_t kLabelFont = 3;
constexpr BlendMode kBlend = BlendMode::AlphaBlend;

int32_t MetricIndex(const char* name) noexcept
{
    for (int32_t i = 0; i < ZeDrawer::kStyleMetricCount; ++i)
        if (std::strcmp(ZeDrawer::kStyleMetricNames[i], name) == 0)
            return i;
    return -1;
}

int32_t StyleMetric(ZeDrawer& drawer, const char* name)
{
    // The name search runs once per metric, on the first call, because the indices are function
    // statics; later paints only compare the name. A name other than the first two falls through
    // to the small-grid metric.
    static const int32_t kUnits = MetricIndex("GraphUnitsAlpha");
    static const int32_t kGrid = MetricIndex("GraphGridAlpha");
    static const int32_t kSmall = MetricIndex("GraphGridSmallAlpha");
    const int32_t index = std::strcmp(name, "GraphUnitsAlpha") == 0  ? kUnits
                          : std::strcmp(name, "GraphGridAlpha") == 0 ? kGrid
                                                                     : kSmall;
    // A metric that is not in the name table counts as 255, which leaves an opaque colour opaque:
    // (256 * 255) >> 8 is 255.
    return index >= 0 ? drawer.GetStyleMetric(index) : 255;
}

ZeColor WithAlpha(ZeColor c, int32_t alpha) noexcept
{
    // The clamp comes before the narrowing, since a value such as 256 would otherwise wrap to 0
    // and make the colour vanish.
    c.a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    return c;
}

uint8_t Grey(ZeColor c) noexcept
{
    // Fixed-point luminance in 16.16 form. The weights add up to 65535, not 65536, so pure white
    // gives 254 and the result always fits a byte.
    return static_cast<uint8_t>((c.r * 19595 + c.g * 38469 + c.b * 7471) >> 16);
}

void PaintLabel(ZeDrawer& drawer, ZeGraphAxisLine& label, ZeColor color, int32_t alignment)
{
    // A label without content is skipped. Otherwise the colour is written into the label's content
    // before painting, so the content keeps it afterwards.
    if (label.label.Get() == nullptr)
        return;
    ZeContent& content = label.label.Edit();
    content.textColorIndex = -1;
    content.textColor = color;
    content.Paint(label.label, drawer, label.labelRect, alignment, 255);
}
} // namespace

// ---- Paint ----------------------------------------------------------------------------------------

void ZeGraphEditor::PaintContents(ZeDrawer& drawer)
{
    const ZeRect& p = plotRect;
    // An inverted plot rectangle ends the paint before the event is raised and before the snap
    // lists are touched, so they keep the values of the last full paint.
    if (p.x2 < p.x1 || p.y2 < p.y1)
        return;
    ZeGraphEditor* self = this;
    // Raised before the colours, spacings and flags are read and before the data lock is taken, so
    // what a handler changes on the editor already shows in this paint.
    BeforePaintEvent.ExecuteImmediately(self);

    const ZeColor c1 = drawer.GetStyleColor(1);
    // An alpha of 0 in axisColor means that no colour was set, and the style colour is scaled by
    // the metric instead. Adding 1 to the alpha makes 255 count as a full 256: with a metric of
    // 128, 256 * 128 >> 8 gives 128.
    const ZeColor f =
        axisColor.a != 0 ? axisColor : WithAlpha(c1, ((c1.a + 1) * StyleMetric(drawer, "GraphUnitsAlpha")) >> 8);
    ZeColor g, m;
    if (gridColor.a != 0)
    {
        g = gridColor;
        // Minor lines use the grid colour at half its alpha, for example 128 for an opaque colour.
        m = WithAlpha(gridColor, ((gridColor.a + 1) * 128) >> 8);
    }
    else
    {
        ZeColor c = c1;
        c.MakeContrasting();
        g = WithAlpha(c, ((c.a + 1) * StyleMetric(drawer, "GraphGridAlpha")) >> 8);
        m = WithAlpha(c, ((c.a + 1) * StyleMetric(drawer, "GraphGridSmallAlpha")) >> 8);
    }
    // Both spacings are used as divisors by the axis painters, so they must be at least 1 even
    // when the scaled setting comes out as 0.
    const int32_t sx = std::max(1, ScaleWidth(labelSpacingX));
    const int32_t sy = std::max(1, ScaleHeight(labelSpacingY));

    if (flagsB & kB_AxisLines)
    {
        const ZePen pen{f, 1, kBlend};
        drawer.Line(ZePoint{p.x1, p.y2}, ZePoint{p.x2, p.y2}, pen);
        drawer.Line(ZePoint{p.x1, p.y1}, ZePoint{p.x1, p.y2}, pen);
    }

    // The lists are refilled by PaintGridFromLayout. They stay empty for an axis whose grid is
    // switched off or is drawn by the evenly spaced fallback, which records nothing.
    snapListX.Free();
    snapListY.Free();
    snapEndsX = false;
    snapEndsY = false;
    {
        // The lock, when there is one, covers the axis layout and painting. It is released at the
        // end of this block, so the graphs below do not run under this guard.
        std::optional<ZeLockGuard> guard;
        if (dataLock != nullptr)
            guard.emplace(*dataLock, true, kExclusive);
        PaintHorizontalAxis(drawer, f, g, m, sx);
        PaintFirstAxis(drawer, f, g, m, sx, sy);
        PaintSecondAxis(drawer, f, sy);
    }

    // Diagonals through the full ranges, in view coordinates.
    if (flagsC & (kC_Diagonal | kC_AntiDiagonal))
    {
        const double vx0 = viewXStart.Get(), vx1 = viewXEnd.Get();
        const double vy0 = viewYStart.Get(), vy1 = viewYEnd.Get();
        // Maps a view coordinate, where 0 to 1 is the full range, to a pixel. With the plot at 0
        // to 100 and the view at 0.25 to 0.75, 0 lands at -50 and 1 at 150, so the line keeps its
        // place in the data when zoomed.
        const auto xOf = [&](double v) { return static_cast<int32_t>(p.x1 + (v - vx0) * (p.x2 - p.x1) / (vx1 - vx0)); };
        const auto yOf = [&](double v) { return static_cast<int32_t>(p.y2 - (v - vy0) * (p.y2 - p.y1) / (vy1 - vy0)); };
        // Zooming moves the end points outside the plot, so the lines have to be clipped to it.
        ZeDrawerStateGuard clip(drawer, p);
        if (!clip.IsEmpty())
        {
            const ZePen pen{g, 1, kBlend};
            if (flagsC & kC_Diagonal)
                drawer.Line(ZePoint{xOf(0), yOf(0)}, ZePoint{xOf(1), yOf(1)}, pen);
            if (flagsC & kC_AntiDiagonal)
                drawer.Line(ZePoint{xOf(0), yOf(1)}, ZePoint{xOf(1), yOf(0)}, pen);
        }
    }

    // Must come before PaintGraphs: a graph sets the hint while it paints, and PaintHintOrReadout
    // reads it afterwards. Clearing it here also removes the hint of the previous frame once no
    // graph sets one.
    hintText = ZeString();
    PaintGraphs(drawer);

    if ((flagsC & (kC_VerticalCursor | kC_HorizontalCursor)) && p.Contains(mousePosition.x, mousePosition.y))
    {
        // A faint line colour: an opaque style colour gets alpha 80.
        const ZeColor line = WithAlpha(c1, ((c1.a + 1) * 80) >> 8);
        if (flagsC & kC_HorizontalCursor)
            drawer.FillRectangle(ZeRect{p.x1, mousePosition.y, p.x2, mousePosition.y}, line, kBlend);
        if (flagsC & kC_VerticalCursor)
            drawer.FillRectangle(ZeRect{mousePosition.x, p.y1, mousePosition.x, p.y2}, line, kBlend);
    }
    PaintHintOrReadout(drawer);

    if (flagsA & kA_DragRectangle)
    {
        // The drag corners are held in view coordinates and converted with the current view at
        // each paint, so the rectangle stays on the same data if the view changes during the drag.
        // Y is measured up from the bottom edge.
        const double vx0 = viewXStart.Get(), vx1 = viewXEnd.Get();
        const double vy0 = viewYStart.Get(), vy1 = viewYEnd.Get();
        const auto xOf = [&](double v)
        { return static_cast<int32_t>(std::lround(p.x1 + (v - vx0) * (p.x2 - p.x1) / (vx1 - vx0))); };
        const auto yOf = [&](double v)
        { return static_cast<int32_t>(std::lround(p.y2 - (v - vy0) * (p.y2 - p.y1) / (vy1 - vy0))); };
        ZeRect selection{xOf(dragStartX), yOf(dragStartY), xOf(dragCurrentX), yOf(dragCurrentY)};
        drawer.DrawSelectionRect(selection, drawer.GetStyleColor(4));
    }
}

// Draws a major line in g at each label and minor lines in m between them, and adds the axis
// position of each drawn line to the snap list. A vertical grid fills snapListX, a horizontal one
// snapListY. The caller sets the clip.
void ZeGraphEditor::PaintGridFromLayout(ZeDrawer& drawer, const ZeGraphAxisLayout& layout, bool vertical, ZeColor g,
                                        ZeColor m, int32_t divisions)
{
    const ZeRect& p = plotRect;
    ZeArray<double>& snap = vertical ? snapListX : snapListY;
    const auto line = [&](int32_t at, ZeColor color)
    {
        if (vertical)
            drawer.FillRectangle(ZeRect{at, p.y1, at, p.y2}, color, kBlend);
        else
            drawer.FillRectangle(ZeRect{p.x1, at, p.x2, at}, color, kBlend);
    };
    const int32_t n = layout.labels.Count();
    for (int32_t i = 0; i < n; ++i)
    {
        // With the axis lines on, the first and last labels get neither a grid line nor a snap
        // value.
        if ((flagsB & kB_AxisLines) && (i == 0 || i == n - 1))
            continue;
        line(static_cast<int32_t>(layout.labels[i]->pixel), g);
        snap.Add(layout.labels[i]->position);
    }
    // In a plain line x is the pixel and y is the position on the axis, whichever direction the
    // grid runs.
    for (const ZePointD& plain : layout.plainLines)
    {
        line(static_cast<int32_t>(plain.x), m);
        snap.Add(plain.y);
    }
    // Even subdivision is used only when the layout supplied no minor lines of its own. With 0 or
    // 1 divisions, or fewer than two labels, nothing is added.
    if (layout.plainLines.IsEmpty() && divisions > 0)
    {
        for (int32_t i = 0; i + 1 < n; ++i)
        {
            const int32_t left = static_cast<int32_t>(layout.labels[i]->pixel);
            const int32_t right = static_cast<int32_t>(layout.labels[i + 1]->pixel);
            const double from = layout.labels[i]->position;
            const double to = layout.labels[i + 1]->position;
            for (int32_t j = 1; j < divisions; ++j)
            {
                // Multiplying before dividing keeps rounding errors from adding up. Labels at
                // pixels 100 and 200 with 4 divisions give lines at 125, 150 and 175; positions
                // 0.2 and 0.4 give snap values of about 0.25, 0.3 and 0.35.
                line(left + j * (right - left) / divisions, m);
                snap.Add(from + j * (to - from) / divisions);
            }
        }
    }
}

// Tries the axis source first and returns when it has laid out the labels. Without a source, or
// when its layout fails, the range is divided evenly by the label spacing.
void ZeGraphEditor::PaintHorizontalAxis(ZeDrawer& drawer, ZeColor f, ZeColor g, ZeColor m, int32_t sx)
{
    const ZeRect& p = plotRect;
    const ZeRect c = GetControlRect();
    const ZeRect strip{p.x1, p.y2 + 1, p.x2, c.y2};
    bool laidOut = false;
    if (ZeGraphAxisSource* axis = XAxisInUse())
    {
        ZeGraphAxisLayout layout;
        ZeGraphAxisStyle style;
        // The layout is requested even with the labels switched off, because the grid takes its
        // lines from it.
        style.showLabels = (flagsA & kA_XLabels) != 0;
        laidOut = axis->LayoutLabels(drawer, strip, 1, layout, style, viewXStart.Get(), viewXEnd.Get(), kLabelFont);
        if (laidOut)
        {
            // The clip reaches from the top of the plot to the bottom of the control, since it
            // must let through both the grid lines and the labels below the plot.
            ZeDrawerStateGuard clip(drawer, ZeRect{p.x1, p.y1, p.x2, c.y2});
            if (!clip.IsEmpty())
            {
                if (flagsA & kA_XLabels)
                    for (ZeGraphAxisLine* label : layout.labels)
                        PaintLabel(drawer, *label, f, -1);
                if (flagsB & kB_VerticalGrid)
                    PaintGridFromLayout(drawer, layout, true, g, m, minorDivisionsX);
            }
            return;
        }
    }
    const int32_t pw = p.GetWidth();
    ZeFont* font = drawer.GetStyleFont(kLabelFont);
    if ((flagsA & kA_XLabels) && font != nullptr)
    {
        // The data values at the two edges of the visible part: a range of 20 to 120 viewed from
        // 0.25 to 0.75 gives 45 and 95.
        const double a = xMinimum + (xMaximum - xMinimum) * viewXStart.Get();
        const double b = xMinimum + (xMaximum - xMinimum) * viewXEnd.Get();
        drawer.AlignedTextOut(*font, strip, GetXValueText(a), 24, f, kBlend);
        drawer.AlignedTextOut(*font, strip, GetXValueText(b), 26, f, kBlend);
        // The number of label intervals. A width of 400 with a spacing of 100 gives 4, so three
        // labels go between the two end labels. When k is 0 or 1 the loop does not run, so k is
        // never a zero divisor.
        const int32_t k = pw / sx;
        for (int32_t i = 1; i < k; ++i)
        {
            const int32_t x = p.x1 + pw * i / k;
            drawer.AlignedTextOut(*font, ZeRect{x - 60, strip.y1, x + 60, strip.y2}, GetXValueText(a + (b - a) * i / k),
                                  25, f, kBlend);
        }
    }
    if (flagsB & kB_VerticalGrid)
    {
        // No minor divisions, no default grid (k is 0, so n is never a divisor).
        const int32_t n = std::max(0, minorDivisionsX);
        // Label intervals times minor divisions, times a whole factor that narrows the major cells
        // when the horizontal spacing is larger than the vertical one. A width of 400, spacings of
        // 100 and 50 and n = 2 give 4 * 2 * 2 = 16 steps of 25 pixels, with every second line
        // major, so 50 pixels apart.
        const int32_t k = (pw / sx) * n * std::max(1, sx / std::max(1, ScaleHeight(labelSpacingY)));
        for (int32_t i = 1; i < k; ++i)
        {
            const int32_t x = p.x1 + i * pw / k;
            drawer.FillRectangle(ZeRect{x, p.y1, x, p.y2}, i % n == 0 ? g : m, kBlend);
        }
    }
}

// Works like PaintHorizontalAxis, but counts pixels up from the bottom edge so that larger values
// sit higher.
void ZeGraphEditor::PaintFirstAxis(ZeDrawer& drawer, ZeColor f, ZeColor g, ZeColor m, int32_t sx, int32_t sy)
{
    const ZeRect& p = plotRect;
    const ZeRect c = GetControlRect();
    const ZeRect strip{c.x1, p.y1, p.x1 - 4, p.y2};
    const bool follows = (flagsB & kB_FirstAxisFollowsView) != 0;
    // An axis that does not follow the view shows its full range, 0 to 1, however far the editor
    // is zoomed in.
    const double v0 = follows ? viewYStart.Get() : 0;
    const double v1 = follows ? viewYEnd.Get() : 1;
    if (ZeGraphAxisSource* axis = FirstAxisInUse())
    {
        ZeGraphAxisLayout layout;
        ZeGraphAxisStyle style;
        style.showLabels = (flagsA & kA_FirstAxisShown) != 0;
        if (axis->LayoutLabels(drawer, strip, 2, layout, style, v0, v1, kLabelFont))
        {
            ZeDrawerStateGuard clip(drawer, ZeRect{c.x1, p.y1, p.x2, p.y2});
            if (!clip.IsEmpty())
            {
                if (flagsA & kA_FirstAxisShown)
                    for (ZeGraphAxisLine* label : layout.labels)
                        PaintLabel(drawer, *label, f, 2);
                if (flagsB & kB_HorizontalGrid)
                    PaintGridFromLayout(drawer, layout, false, g, m, minorDivisionsY);
            }
            return;
        }
    }
    const int32_t ph = p.GetHeight();
    ZeFont* font = drawer.GetStyleFont(kLabelFont);
    if ((flagsA & kA_FirstAxisShown) && font != nullptr)
    {
        const double a = yMinimum + (yMaximum - yMinimum) * v0;
        const double b = yMinimum + (yMaximum - yMinimum) * v1;
        drawer.AlignedTextOut(*font, strip, GetYValueText(a), 22, f, kBlend);
        drawer.AlignedTextOut(*font, strip, GetYValueText(b), 18, f, kBlend);
        const int32_t k = ph / sy;
        for (int32_t i = 1; i < k; ++i)
        {
            const int32_t y = p.y2 - ph * i / k;
            drawer.AlignedTextOut(*font, ZeRect{strip.x1, y - 10, strip.x2, y + 10}, GetYValueText(a + (b - a) * i / k),
                                  26, f, kBlend);
        }
    }
    if (flagsB & kB_HorizontalGrid)
    {
        const int32_t n = std::max(0, minorDivisionsY);
        // With a height of 200, spacings sx = 100 and sy = 50 and n = 4, sy / sx is 0 in whole
        // numbers; the lower limit of 1 keeps k at 16 instead of dropping the grid.
        const int32_t k = (ph / sy) * n * std::max(1, sy / sx);
        for (int32_t i = 1; i < k; ++i)
        {
            const int32_t y = p.y2 - i * ph / k;
            drawer.FillRectangle(ZeRect{p.x1, y, p.x2, y}, i % n == 0 ? g : m, kBlend);
        }
    }
}

// Draws labels only: this axis adds no grid lines and no snap values.
void ZeGraphEditor::PaintSecondAxis(ZeDrawer& drawer, ZeColor f, int32_t sy)
{
    const ZeRect& p = plotRect;
    const ZeRect c = GetControlRect();
    const ZeRect strip{p.x2 + 4, p.y1, c.x2, p.y2};
    const bool follows = (flagsB & kB_SecondAxisFollowsView) != 0;
    const double v0 = follows ? viewYStart.Get() : 0;
    const double v1 = follows ? viewYEnd.Get() : 1;
    if (ZeGraphAxisSource* axis = SecondAxisInUse())
    {
        ZeGraphAxisLayout layout;
        ZeGraphAxisStyle style;
        if (axis->LayoutLabels(drawer, strip, 2, layout, style, v0, v1, -1))
        {
            ZeDrawerStateGuard clip(drawer, ZeRect{p.x2, p.y1, c.x2, p.y2});
            if (!clip.IsEmpty())
            {
                for (ZeGraphAxisLine* label : layout.labels)
                {
                    // The layout was called with -1 instead of the label font, so the font is set
                    // on each label's content here, before it is painted.
                    if (label->label.Get() != nullptr)
                        label->label.Edit().fontIndex = kLabelFont;
                    PaintLabel(drawer, *label, f, 1);
                }
            }
            return;
        }
    }
    ZeFont* font = drawer.GetStyleFont(kLabelFont);
    // The shown flag is tested only on this fallback path; a successful layout has already
    // returned above.
    if (!(flagsB & kB_SecondAxisShown) || font == nullptr)
        return;
    const auto text = [this](double v)
    {
        ZeString t;
        (y2Formatter ? y2Formatter : &ZeFormatPercentAxisValue)(t, this, v);
        return t;
    };
    const double a = y2Minimum + (y2Maximum - y2Minimum) * v0;
    const double b = y2Minimum + (y2Maximum - y2Minimum) * v1;
    drawer.AlignedTextOut(*font, strip, text(a), 20, f, kBlend);
    drawer.AlignedTextOut(*font, strip, text(b), 16, f, kBlend);
    const int32_t ph = p.GetHeight();
    const int32_t k = ph / sy;
    for (int32_t i = 1; i < k; ++i)
    {
        const int32_t y = p.y2 - ph * i / k;
        drawer.AlignedTextOut(*font, ZeRect{strip.x1, y - 10, strip.x2, y + 10}, text(a + (b - a) * i / k), 24, f,
                              kBlend);
    }
}

// Paints the ordinary graphs first and the on-top ones second, each pass from the last index down,
// so a lower index covers a higher one. With graphs 0, 1 and 2, where 1 is on top, the order is 2,
// 0, 1. Hidden graphs are skipped, as are those that have a paint control.
void ZeGraphEditor::PaintGraphs(ZeDrawer& drawer)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool onTop = pass == 1;
        for (int32_t i = graphs.Count() - 1; i >= 0; --i)
        {
            ZeGraph* graph = graphs[i];
            if (!graph->IsVisible() || graph->paintControl != nullptr ||
                ((graph->flags & ZeGraph::kOnTop) != 0) != onTop)
                continue;
            graph->Paint(*this, drawer);
        }
    }
}

void ZeGraphEditor::PaintHintOrReadout(ZeDrawer& drawer)
{
    const ZeRect& p = plotRect;
    // A hint set by a graph during this paint takes precedence over the readout box.
    if (!hintText.IsEmpty())
    {
        PaintHint(drawer, hintText, hintColor, hintPosition);
        return;
    }
    if (!(flagsC & kC_ReadoutBox) || !p.Contains(mousePosition.x, mousePosition.y))
        return;
    const double w = p.x2 - p.x1;
    const double h = p.y2 - p.y1;
    const double vx0 = viewXStart.Get(), vx1 = viewXEnd.Get();
    const double vy0 = viewYStart.Get(), vy1 = viewYEnd.Get();
    ZePointD value;
    // Converts the mouse pixel to a view coordinate and then to a data value. With the plot at 100
    // to 300, the full view and a range of 0 to 40, pixel 150 gives 10. A plot one pixel wide has
    // w = 0 and takes the start of the view.
    value.x = xMinimum + (xMaximum - xMinimum) * (vx0 + (vx1 - vx0) * (w != 0 ? (mousePosition.x - p.x1) / w : 0));
    value.y = yMinimum + (yMaximum - yMinimum) * (vy0 + (vy1 - vy0) * (h != 0 ? (p.y2 - mousePosition.y) / h : 0));
    ZeColor automatic;
    // INT_MAX in both coordinates tells PaintHint to place the box beside the mouse. The colour is
    // passed as a local variable because PaintHint may write to it.
    PaintHint(drawer, GetReadoutText(value), automatic, ZePoint{INT_MAX, INT_MAX});
}

// ---- Boxes ----------------------------------------------------------------------------------------

ZeRect ZeGraphEditor::PlaceBox(ZePoint point, ZeSize size, bool offsetRight, bool offsetDown) const
{
    const ZeRect& p = plotRect;
    const int32_t d = ScaleWidth(20);
    const int32_t w = size.width;
    const int32_t h = size.height;
    int32_t y = std::max(point.y, p.y1) + (offsetDown ? d : 0);
    // If the box would reach the bottom edge, it moves above the point. With the plot at 0 to 200,
    // a point at 190, an offset of 20 and a height of 30, y changes from 210 to 139 and the box
    // ends at 168. The top edge wins, so a box taller than the plot sticks out below.
    if (y + h - 1 >= p.y2)
        y = std::max(p.y1, std::min(point.y, p.y2) - (offsetDown ? d : 0) - h - 1);
    int32_t x = std::max(point.x, p.x1) + (offsetRight ? d : 0);
    if (x + w - 1 >= p.x2)
        x = std::max(p.x1, std::min(point.x, p.x2) - (offsetRight ? d : 0) - w - 1);
    return ZeRect{x, y, x + w - 1, y + h - 1};
}

void ZeGraphEditor::PaintHint(ZeDrawer& drawer, const ZeString& text, ZeColor& color, ZePoint position)
{
    ZeFont* font = drawer.GetStyleFont(-1);
    if (font == nullptr)
        return;
    // An alpha of 0 asks for the automatic colour, which is written back to the caller's variable.
    if (color.a == 0)
    {
        color = drawer.GetStyleColor(1);
        color.MakeContrasting();
    }
    int32_t w = 0, h = 0;
    font->GetTextExtent(text, w, h);
    // Leaves two pixels on each side of the text, matching the inset used when it is drawn below.
    w += 4;
    h += 4;
    const ZeRect& p = plotRect;
    ZeRect box;
    if (position.x != INT_MAX || position.y != INT_MAX)
    {
        int32_t x = std::max(position.x, p.x1);
        // An explicit position is used without an offset; near the right or bottom edge the box
        // flips to the other side of the point.
        if (x + w - 1 >= p.x2)
            x = std::max(p.x1, std::min(position.x, p.x2) - w - 1);
        int32_t y = std::max(position.y, p.y1);
        if (y + h - 1 >= p.y2)
            y = std::max(p.y1, std::min(position.y, p.y2) - h - 1);
        box = ZeRect{x, y, x + w - 1, y + h - 1};
    }
    else
    {
        box = PlaceBox(mousePosition, ZeSize{w, h}, true, true);
    }
    ZeColor contrast = color;
    contrast.MakeContrasting();
    // The box is a neutral grey as bright as the contrast of the text colour, so the text stays
    // readable on it.
    const uint8_t q = Grey(contrast);
    const ZeColor grey = ZeColor::FromRGBA(q, q, q, color.a);
    drawer.Rectangle(box, grey, kBlend);
    // The fill is inset by one pixel so that it does not blend over the frame, and its alpha is
    // lower: 100 for an opaque text colour.
    drawer.FillRectangle(ZeRect{box.x1 + 1, box.y1 + 1, box.x2 - 1, box.y2 - 1},
                         WithAlpha(grey, ((color.a + 1) * 100) >> 8), kBlend);
    drawer.AlignedTextOut(*font, ZeRect{box.x1 + 2, box.y1 + 2, box.x2 - 2, box.y2 - 2}, text, 0, color, kBlend);
}

// Draws a box in the style of PaintHint, at a given rectangle and in a given colour. An automatic
// text colour is written back to the caller, and without a font only the box is drawn.
void ZeGraphEditor::PaintTextBox(ZeDrawer& drawer, const ZeString& text, ZeColor& textColor, ZeColor boxColor,
                                 ZeFont* font, ZeRect rect)
{
    if (textColor.a == 0)
    {
        textColor = drawer.GetStyleColor(1);
        textColor.MakeContrasting();
    }
    drawer.Rectangle(rect, boxColor, kBlend);
    drawer.FillRectangle(ZeRect{rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1},
                         WithAlpha(boxColor, ((boxColor.a + 1) * 100) >> 8), kBlend);
    if (font != nullptr)
        drawer.AlignedTextOut(*font, ZeRect{rect.x1 + 2, rect.y1 + 2, rect.x2 - 2, rect.y2 - 2}, text, 0, textColor,
                              kBlend);
}

// ---- Paint control --------------------------------------------------------------------------------

void ZeGraphPaintControl::PaintContents(ZeDrawer& drawer)
{
    if (editor == nullptr || graph == nullptr)
        return;
    // The graph paints in editor coordinates; this control sits at the graph area's corner, so the
    // editor's geometry is shifted onto it for the duration of the paint.
    const ZePoint shift{-position.x, -position.y};
    // These are copies, not references, because the members themselves are overwritten below and
    // have to be put back.
    const ZeRect savedPlot = editor->plotRect;
    const ZePoint savedMouse = editor->mousePosition;
    const auto move = [&](ZeRect r) { return ZeRect{r.x1 + shift.x, r.y1 + shift.y, r.x2 + shift.x, r.y2 + shift.y}; };
    editor->plotRect = move(savedPlot);
    editor->mousePosition = ZePoint{savedMouse.x + shift.x, savedMouse.y + shift.y};
    // The graph's mapping is derived from plotRect, so it has to be recomputed after the shift.
    // For a control at (50, 20), a plot starting at x = 50 starts at 0 while the graph paints.
    graph->UpdateTransform(*editor);
    graph->Paint(*editor, drawer);
    editor->plotRect = savedPlot;
    editor->mousePosition = savedMouse;
    // Recomputed once more after the restore; otherwise hit tests and drags in the editor would
    // use the shifted mapping.
    graph->UpdateTransform(*editor);
}
