// ZeGraphEditor: construction, the graph list, ranges and texts, the view and its zoomers, geometry,
// state and the view range record.
#include "graphs/ZeGraphEditor.h"

#include "controls/panels/ZeScrollBar.h"
#include "controls/panels/ZeZoomer.h"
#include "core/ZeVariant.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeValueText.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeGraphText_Internal.h"
#include "gui/ZeSortedArray.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>

namespace
{
// Absolute tolerance, fit for ranges of ordinary size. A NaN on either side compares as not near,
// so SetValueRanges then goes on instead of returning early.
bool Near(double a, double b) noexcept
{
    return std::fabs(a - b) < 1e-10;
}

// Compares pointers and returns the first match; -1 tells the removing methods that the graph is
// not listed here.
int32_t IndexOf(const ZeArray<ZeGraph*>& list, const ZeGraph* graph) noexcept
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i] == graph)
            return i;
    return -1;
}
} // namespace

// ---- Construction ---------------------------------------------------------------------------------

ZeGraphEditor::ZeGraphEditor(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
    // Both zoomers work on fractions 0..1 of the whole axis, not on axis values. Each of their
    // changes is sent through FireViewChanged, so a zoomer that moves and a call of SetViewX or
    // SetViewY end in the same OnViewChanged.
    controlType = 5;
    flags.tabStop = false;
    auto* corner = new ZeCornerLayout(this);
    zoomerX = ZeZoomer::ZeZoomer_Range(this, ZeString("ZoomerX"), 1, 0, 1, 15, 1e-8);
    zoomerY = ZeZoomer::ZeZoomer_Range(this, ZeString("ZoomerY"), 2, 0, 1, 15, 1e-8);
    corner->edges[3]->AddControl(zoomerX);
    corner->edges[1]->AddControl(zoomerY);
    zoomerX->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireViewChanged(); });
    zoomerY->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireViewChanged(); });
    ViewChangedEvent.AddHandler(this, [this](ZeGraphEditor*&) { OnViewChanged(); });
}

ZeGraphEditor::~ZeGraphEditor()
{
    // Graphs are borrowed: they are unhooked here and not deleted. One that has since been given
    // to another editor has a different editor pointer and keeps its links. The paint control
    // pointers are only cleared, because those controls were created as children of this editor.
    for (ZeGraph* graph : graphs)
    {
        if (graph->editor == this)
        {
            graph->editor = nullptr;
            graph->paintControl = nullptr;
        }
    }
    graphs.Free();
}

// The event passes a reference to an editor pointer, hence the local variable. The handler added
// in the constructor makes OnViewChanged part of every firing, so the zoomers must already hold
// the new view when this is called.
void ZeGraphEditor::FireViewChanged()
{
    ZeGraphEditor* self = this;
    ViewChangedEvent.ExecuteImmediately(self);
}

// ---- Graphs ---------------------------------------------------------------------------------------

void ZeGraphEditor::AttachPaintControl(ZeGraph* graph)
{
    // A graph gets its own control only if it asks for one by flag, has none yet and the GPU mode
    // is 0. Otherwise the pointer stays null and InvalidateGraph falls back to the whole editor.
    if ((graph->flags & ZeGraph::kOwnPaintControl) != 0 && graph->paintControl == nullptr &&
        ZeGetGlobalSettings().GetGpuMode() == 0)
    {
        graph->paintControl = new ZeGraphPaintControl(this, graph);
        PlacePaintControls();
    }
}

// The graph's pointer is cleared before the delete, so code that runs during the destruction does
// not find a half-destroyed control through the graph.
void ZeGraphEditor::DeletePaintControl(ZeGraph* graph) noexcept
{
    ZeControl* control = graph->paintControl;
    graph->paintControl = nullptr;
    if (control == nullptr)
        return;
    delete control;
}

void ZeGraphEditor::AddGraph(ZeGraph* graph, bool takeRanges)
{
    if (graph == nullptr)
        return;
    // The graph is listed before the count is tested, so a count of 1 means that it is the first
    // one. Only then may it set the axis ranges; later graphs are drawn in the ranges already
    // there. The ranges come before UpdateTransform, which is handed this editor to work from.
    graphs.Add(graph);
    graph->editor = this;
    if (takeRanges && graphs.Count() == 1)
        graph->GetRange(xMinimum, xMaximum, yMinimum, yMaximum);
    AttachPaintControl(graph);
    graph->UpdateTransform(*this);
    Invalidate();
}

// A negative position inserts at the front. As in AddGraph, ranges are taken only from a graph
// that ends up alone in the list.
void ZeGraphEditor::InsertGraph(int32_t position, ZeGraph* graph, bool takeRanges)
{
    if (graph == nullptr)
        return;
    graphs.Insert(std::max(0, position), graph);
    graph->editor = this;
    if (takeRanges && graphs.Count() == 1)
        graph->GetRange(xMinimum, xMaximum, yMinimum, yMaximum);
    AttachPaintControl(graph);
    Invalidate();
}

void ZeGraphEditor::RemoveGraph(ZeGraph* graph, bool repaint)
{
    const int32_t i = IndexOf(graphs, graph);
    if (i < 0)
        return;
    // A graph that was added to another editor in the meantime only leaves this list; its editor
    // pointer and paint control belong to the new editor and stay.
    if (graph->editor == this)
    {
        graph->editor = nullptr;
        DeletePaintControl(graph);
    }
    graphs.RemoveAt(i, true, false);
    if (repaint)
        Invalidate();
}

// Like RemoveGraph for a listed graph, but it never repaints and unhooks the graph without
// comparing its editor pointer. An unlisted graph is ignored.
void ZeGraphEditor::ForgetGraph(ZeGraph* graph) noexcept
{
    const int32_t i = IndexOf(graphs, graph);
    if (i < 0)
        return;
    graph->editor = nullptr;
    DeletePaintControl(graph);
    graphs.RemoveAt(i, true, false);
}

// With deletePaintControls false the controls live on as children of the editor and only the
// graphs' pointers to them are cut. Graphs that now belong to another editor are left as they are.
void ZeGraphEditor::RemoveAllGraphs(bool deletePaintControls, bool repaint)
{
    for (ZeGraph* graph : graphs)
    {
        if (graph->editor != this)
            continue;
        graph->editor = nullptr;
        if (deletePaintControls)
            DeletePaintControl(graph);
        else
            graph->paintControl = nullptr;
    }
    graphs.Free();
    if (repaint)
        Invalidate();
}

// Stores this editor in the caller's pointer and sets that pointer to null when the editor is
// destroyed. The handler remembers the address of the slot, so the slot must stay where it is
// until the editor is gone or ReleaseSlot has run.
void ZeGraphEditor::KeepSlot(ZeEventReceiver* owner, ZeGraphEditor*& slot)
{
    slot = this;
    ZeGraphEditor** target = &slot;
    DestroyEvent.AddHandler(owner, [target](ZeControlEventArgs&) { *target = nullptr; });
}

void ZeGraphEditor::ReleaseSlot(ZeEventReceiver* owner, ZeGraphEditor*& slot) noexcept
{
    ZeGraphEditor* editor = slot;
    if (editor == nullptr)
        return;
    // This removes every destroy handler registered under the owner, not just the one for this
    // slot. The graphs and axes are then detached, since the editor may live longer than the owner
    // that supplied them. An empty slot is ignored.
    editor->DestroyEvent.RemoveHandlersOf(owner);
    editor->RemoveAllGraphs(true, false);
    editor->xAxis = nullptr;
    editor->firstAxis = nullptr;
}

// Repaints as little as possible: a graph with its own paint control refreshes that control alone.
// A null graph, or one drawn by the editor itself, invalidates the whole editor.
void ZeGraphEditor::InvalidateGraph(ZeGraph* graph)
{
    if (graph != nullptr && graph->paintControl != nullptr)
        graph->paintControl->Invalidate();
    else
        Invalidate();
}

void ZeGraphEditor::InvalidateGraph(ZeGraph* graph, ZeRect rect)
{
    if (graph != nullptr && graph->paintControl != nullptr)
        graph->paintControl->InvalidateRect(rect);
    else
        InvalidateRect(rect);
}

// ---- Texts and ranges -----------------------------------------------------------------------------

void ZeGraphEditor::SetXValueFormatter(ZeGraphValueFormatter formatter) noexcept
{
    xFormatter = formatter;
}

void ZeGraphEditor::SetYValueFormatter(ZeGraphValueFormatter formatter) noexcept
{
    yFormatter = formatter;
}

void ZeGraphEditor::SetY2ValueFormatter(ZeGraphValueFormatter formatter) noexcept
{
    y2Formatter = formatter;
}

void ZeGraphEditor::SetReadoutFormatter(ZeGraphReadoutFormatter formatter) noexcept
{
    readoutFormatter = formatter;
}

ZeString ZeGraphEditor::GetXValueText(double value)
{
    ZeString text;
    (xFormatter ? xFormatter : &ZeFormatPercentAxisValue)(text, this, value);
    return text;
}

ZeString ZeGraphEditor::GetYValueText(double value)
{
    ZeString text;
    (yFormatter ? yFormatter : &ZeFormatPercentAxisValue)(text, this, value);
    return text;
}

// Each value axis contributes only if it is both shown and chosen for the readout. With texts "A"
// and "B" the result is "A (B)"; with the second axis alone it is "B" without brackets, and with
// neither it is empty.
ZeString ZeGraphEditor::GetValueAxisText(double value)
{
    ZeString text;
    if ((flagsA & kA_FirstAxisShown) && (flagsB & kB_ReadoutFirstAxis))
        text = GetYValueText(value);
    if ((flagsB & kB_SecondAxisShown) && (flagsB & kB_ReadoutSecondAxis))
    {
        ZeString second;
        (y2Formatter ? y2Formatter : &ZeFormatPercentAxisValue)(second, this, value);
        text = text.IsEmpty() ? second : ze::detail::Concat({text, ZeString(" ("), second, ZeString(")")});
    }
    return text;
}

// A readout formatter replaces the whole text. Without one the x text and the value axis text
// stand on two lines, and the line break stays even when no value axis contributes.
ZeString ZeGraphEditor::GetReadoutText(const ZePointD& value)
{
    ZeString text;
    if (readoutFormatter != nullptr)
        readoutFormatter(text, this, value);
    else
        text = ze::detail::Concat({GetXValueText(value.x), ZeString("\n"), GetValueAxisText(value.y)});
    return text;
}

// Shows a linear axis position as a time that grows with its fourth power, which gives short times
// more room. On a range of 0 to 1000 the value 500 gives t = 0.5, t^4 = 0.0625 and so 62.5 ms. An
// empty range gives t = 0 and avoids the division by zero.
void ZeGraphEditor::FormatQuarticTime(ZeString& text, ZeGraphEditor* editor, double value)
{
    const double lo = editor->yMinimum;
    const double hi = editor->yMaximum;
    const double t = hi != lo ? (value - lo) / (hi - lo) : 0;
    // The limits are ordered with min and max because std::clamp needs its lower bound first, and
    // a range may run downwards.
    text = FormatMilliseconds(std::clamp(lo + (hi - lo) * t * t * t * t, std::min(lo, hi), std::max(lo, hi)));
}

void ZeGraphEditor::SetValueRanges(double xMin, double xMax, double yMin, double yMax)
{
    // Setting the same ranges again must not throw away the user's zoom, so the view is reset only
    // when a limit really changes.
    if (Near(xMin, xMinimum) && Near(xMax, xMaximum) && Near(yMin, yMinimum) && Near(yMax, yMaximum))
        return;
    viewXStart.Set(0);
    viewXEnd.Set(1);
    viewYStart.Set(0);
    viewYEnd.Set(1);
    xMinimum = xMin;
    xMaximum = xMax;
    yMinimum = yMin;
    yMaximum = yMax;
    // The zoomers are reset together with the view because OnViewChanged copies them back into it;
    // an old zoomer position would bring the old view back. Full view is position 0 and page size
    // 1 for both directions.
    for (ZeZoomer* z : {zoomerX, zoomerY})
    {
        if (z == nullptr)
            continue;
        z->totalMinimum = 0;
        z->totalMaximum = 1;
        z->SetPositionValue(0);
        z->SetPageSizeValue(1);
        z->SetViewRange(false);
    }
    Actualise();
}

void ZeGraphEditor::HideAxesAndZoomers()
{
    // UpdatePlotArea derives the visibility of each zoomer from its zoom flag, so it has to run
    // after the flag is cleared for the zoomer to disappear.
    flagsA &= static_cast<uint8_t>(~kA_ZoomX);
    UpdatePlotArea();
    flagsA &= static_cast<uint8_t>(~kA_ZoomY);
    UpdatePlotArea();
    flagsA &= static_cast<uint8_t>(~(kA_XLabels | kA_FirstAxisShown));
    flagsB &= static_cast<uint8_t>(~(kB_SecondAxisShown | kB_AxisLines));
}

// ---- View and zoom --------------------------------------------------------------------------------

void ZeGraphEditor::SetViewX(double start, double end)
{
    // A view that is not a proper interval would make every mapping divide by zero: keep the last.
    if (!std::isfinite(start) || !std::isfinite(end) || start >= end)
        return;
    if (start != viewXStart.Get())
        viewXStart.Set(start);
    if (end != viewXEnd.Get())
        viewXEnd.Set(end);
    // The zoomer has to take the new interval before FireViewChanged, since OnViewChanged reads
    // the view back from it. Without this step the old zoomer values would overwrite the view just
    // set.
    if (zoomerX != nullptr)
    {
        if (zoomerX->GetPageSize() != end - start)
            zoomerX->SetPageSizeValue(end - start);
        if (zoomerX->GetPosition() != start)
            zoomerX->SetPositionValue(start);
        zoomerX->SetViewRange(false);
    }
    FireViewChanged();
}

void ZeGraphEditor::SetViewY(double start, double end)
{
    if (!std::isfinite(start) || !std::isfinite(end) || start >= end)
        return;
    if (start != viewYStart.Get())
        viewYStart.Set(start);
    if (end != viewYEnd.Get())
        viewYEnd.Set(end);
    // The Y zoomer counts from the top while the view counts from the bottom, so its position is 1
    // - end. A view of 0.2 to 0.5 becomes page size 0.3 at position 0.5, and OnViewChanged turns
    // that back into 1 - 0.3 - 0.5 = 0.2 and 1 - 0.5 = 0.5.
    if (zoomerY != nullptr)
    {
        if (zoomerY->GetPageSize() != end - start)
            zoomerY->SetPageSizeValue(end - start);
        if (zoomerY->GetPosition() != 1 - end)
            zoomerY->SetPositionValue(1 - end);
        zoomerY->SetViewRange(false);
    }
    FireViewChanged();
}

// Here the zoomers are the source and the view is the copy, the reverse of UpdatePlotArea. A
// position or size that is not finite, or a size of zero or less, leaves the last good view in
// place, so the interval never becomes empty.
void ZeGraphEditor::OnViewChanged()
{
    if (zoomerX != nullptr)
    {
        const double p = zoomerX->GetPosition();
        const double s = zoomerX->GetPageSize();
        if (std::isfinite(p) && std::isfinite(s) && s > 0)
        {
            viewXStart.Set(p);
            viewXEnd.Set(p + s);
        }
    }
    if (zoomerY != nullptr)
    {
        const double p = zoomerY->GetPosition();
        const double s = zoomerY->GetPageSize();
        if (std::isfinite(p) && std::isfinite(s) && s > 0)
        {
            viewYStart.Set(1 - s - p);
            viewYEnd.Set(1 - p);
        }
    }
    Actualise();
    for (ZeGraph* graph : graphs)
        graph->UpdateTransform(*this);
    Invalidate();
}

// A null range unbinds both axes, which is what UnbindViewRange relies on.
void ZeGraphEditor::BindViewRange(ZeGraphViewRange* range)
{
    if (range == nullptr)
        BindViewRange(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    else
        BindViewRange(&range->minX, &range->maxX, &range->minY, &range->maxY, &range->lockX, &range->lockY);
}

void ZeGraphEditor::BindViewRange(double* minX, double* maxX, double* minY, double* maxY, bool* lockX, bool* lockY)
{
    if (zoomerX != nullptr)
    {
        // Points the view at the caller's numbers, or back at the editor's own value where the
        // pointer is null. The caller's numbers and lock flags must outlive the binding;
        // UnbindViewRange ends it. The zoomer is filled after the retargeting, so it takes over
        // the view stored in the new target rather than pushing the old one into it.
        viewXStart.target = minX ? minX : &viewXStart.value;
        viewXEnd.target = maxX ? maxX : &viewXEnd.value;
        zoomerX->BindLock(lockX ? ZeBoolBinding::Outside(lockX) : ZeBoolBinding::Own(), false);
        zoomerX->SetPositionValue(viewXStart.Get());
        zoomerX->SetPageSizeValue(viewXEnd.Get() - viewXStart.Get());
        zoomerX->SetViewRange(false);
    }
    if (zoomerY != nullptr)
    {
        viewYStart.target = minY ? minY : &viewYStart.value;
        viewYEnd.target = maxY ? maxY : &viewYEnd.value;
        zoomerY->BindLock(lockY ? ZeBoolBinding::Outside(lockY) : ZeBoolBinding::Own(), false);
        zoomerY->SetPositionValue(1 - viewYEnd.Get());
        zoomerY->SetPageSizeValue(viewYEnd.Get() - viewYStart.Get());
        zoomerY->SetViewRange(false);
    }
    // Recomputes the plot area and with it the transform of each graph, so the newly bound view
    // takes effect.
    UpdateClipRect();
}

void ZeGraphEditor::UnbindViewRange()
{
    BindViewRange(nullptr);
}

// The link works in both directions. A null editor or the editor itself is ignored.
void ZeGraphEditor::LinkViews(ZeGraphEditor* other)
{
    if (other == nullptr || other == this)
        return;
    if (zoomerX != nullptr && other->zoomerX != nullptr)
        zoomerX->ShareViewWith(other->zoomerX);
    if (zoomerY != nullptr && other->zoomerY != nullptr)
        zoomerY->ShareViewWith(other->zoomerY);
    // Each side calls the other's OnViewChanged and not its FireViewChanged. Firing the event
    // again would make the two editors notify each other without end.
    other->ViewChangedEvent.AddHandlerUnique(this, [this](ZeGraphEditor*&) { OnViewChanged(); });
    ViewChangedEvent.AddHandlerUnique(other, [other](ZeGraphEditor*&) { other->OnViewChanged(); });
}

namespace
{
// Returns the value unchanged when the list is empty, else the nearer of the two snap values
// around it. With a list of 0.5, which becomes 0, 0.5, 1, the value 0.6 snaps to 0.5. At exactly
// 0.75 both are equally near and the upper one, 1, wins.
double Snap(ZeArray<double>& list, bool& endsAdded, double v)
{
    if (list.IsEmpty())
        return v;
    // The ends 0 and 1 join the caller's list once, so that the borders of the axis attract too;
    // the flag stops them from being added at each call. The interval search needs ascending
    // order, so values put into the list later must keep it sorted.
    if (!endsAdded)
    {
        list.Add(0);
        list.Add(1);
        list.Sort();
        endsAdded = true;
    }
    // The snap values around v: the interval [lo, hi) that holds it, the first or last one outside
    // the list's range.
    if (list.Count() == 1)
        return list[0];
    const int32_t i = ZeSortedLists::FindInterval(list, 0, list.Count() - 1, v);
    const double lo = list[i];
    const double hi = list[i + 1];
    if (v <= lo)
        return lo;
    if (v >= hi)
        return hi;
    return v - lo < hi - v ? lo : hi;
}
} // namespace

double ZeGraphEditor::SnapX(double x)
{
    return Snap(snapListX, snapEndsX, x);
}

double ZeGraphEditor::SnapY(double y)
{
    return Snap(snapListY, snapEndsY, y);
}

void ZeGraphEditor::SetHintText(const ZeString& text, ZeColor color)
{
    hintText = text;
    hintColor = color;
    hintPosition = ZePoint{INT_MAX, INT_MAX};
}

// Maps a pixel to fractions of the whole axis through the current view. With a plot from x = 100
// to 300 and a view of 0.2 to 0.6, x = 150 gives 0.2 + 0.4 * 0.25 = 0.3. Y is measured up from the
// bottom edge. Points outside the plot are not clamped, and a plot without width or height yields
// the start of the view.
ZePointD ZeGraphEditor::ViewFractionAt(ZePoint point) const noexcept
{
    const ZeRect& p = plotRect;
    const double w = p.x2 - p.x1;
    const double h = p.y2 - p.y1;
    const double vx = viewXStart.Get() + (viewXEnd.Get() - viewXStart.Get()) * (w != 0 ? (point.x - p.x1) / w : 0);
    const double vy = viewYStart.Get() + (viewYEnd.Get() - viewYStart.Get()) * (h != 0 ? (p.y2 - point.y) / h : 0);
    return ZePointD{vx, vy};
}

void ZeGraphEditor::ZoomInAt(ZePoint point, uint8_t axes)
{
    const ZePointD v = ViewFractionAt(point);
    // Over the left margin only Y is zoomed and below the plot only X, whatever the axes mask,
    // zoom flags and locks say here. The left margin is tested first and so gets the bottom left
    // corner.
    if (point.x < plotRect.x1)
    {
        if (zoomerY)
            zoomerY->ZoomInAt(1 - v.y, false, true);
    }
    else if (point.y > plotRect.y2)
    {
        if (zoomerX)
            zoomerX->ZoomInAt(v.x, false, true);
    }
    else
    {
        // Inside the plot a direction is zoomed only if the caller asks for it (bit 1 for X, bit 2
        // for Y), the editor allows it and its zoomer is not locked. Y is passed as 1 - v.y
        // because that zoomer runs from the top.
        if ((axes & 1) && (flagsA & kA_ZoomX) && zoomerX && !zoomerX->IsLocked())
            zoomerX->ZoomInAt(v.x, false, false);
        if ((axes & 2) && (flagsA & kA_ZoomY) && zoomerY && !zoomerY->IsLocked())
            zoomerY->ZoomInAt(1 - v.y, false, false);
    }
    FireViewChanged();
}

// Chooses the direction by the place of the pointer just as ZoomInAt does, so zooming in and out
// at one point act on the same axes.
void ZeGraphEditor::ZoomOutAt(ZePoint point, uint8_t axes)
{
    const ZePointD v = ViewFractionAt(point);
    if (point.x < plotRect.x1)
    {
        if (zoomerY)
            zoomerY->ZoomOutAt(1 - v.y, false, true);
    }
    else if (point.y > plotRect.y2)
    {
        if (zoomerX)
            zoomerX->ZoomOutAt(v.x, false, true);
    }
    else
    {
        if ((axes & 1) && (flagsA & kA_ZoomX) && zoomerX && !zoomerX->IsLocked())
            zoomerX->ZoomOutAt(v.x, false, false);
        if ((axes & 2) && (flagsA & kA_ZoomY) && zoomerY && !zoomerY->IsLocked())
            zoomerY->ZoomOutAt(1 - v.y, false, false);
    }
    FireViewChanged();
}

// ---- Geometry -------------------------------------------------------------------------------------

void ZeGraphEditor::GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const
{
    // With no labels, axes or axis lines the plot fills the whole control. Otherwise each side
    // gets 5 pixels, plus room for its labels: with the first axis and X labels at scale 1 that is
    // left 41, top 5, right 5 and bottom 17.
    if ((flagsA & (kA_XLabels | kA_FirstAxisShown)) == 0 && (flagsB & (kB_SecondAxisShown | kB_AxisLines)) == 0)
    {
        left = top = right = bottom = 0;
        return;
    }
    top = 5;
    left = ((flagsA & kA_FirstAxisShown) ? ScaleWidth(36) : 0) + 5;
    right = ((flagsB & kB_SecondAxisShown) ? ScaleWidth(36) : 0) + 5;
    bottom = ((flagsA & kA_XLabels) ? ScaleHeight(12) : 0) + 5;
}

void ZeGraphEditor::UpdatePlotArea()
{
    int32_t l = 0, t = 0, r = 0, b = 0;
    GetMargins(l, t, r, b);
    const ZeRect c = GetControlRect();
    // The frame lies 2 pixels outside the plot, while the graph area runs from the frame's left
    // and bottom edges to the control's right and top edges. A 400 by 200 control at 0, 0 with
    // margins 41, 5, 5, 17 has its plot at x 41 to 395, y 5 to 183, and its graph area at x 39 to
    // 400, y 0 to 185.
    plotRect = ZeRect{c.x1 + l, c.y1 + t, c.x2 - r, c.y2 - b};
    frameRect = ZeRect{plotRect.x1 - 2, plotRect.y1 - 2, plotRect.x2 + 2, plotRect.y2 + 2};
    graphAreaRect = ZeRect{plotRect.x1 - 2, c.y1, c.x2, plotRect.y2 + 2};
    if (zoomerY != nullptr)
    {
        zoomerY->SetVisible((flagsA & kA_ZoomY) != 0);
        // The bar shows only if zooming is on and the bar itself is wanted. With the bar hidden,
        // ZoomInAt and ZoomOutAt still work, as they test the zoom flag alone.
        zoomerY->flags.visible = (flagsA & kA_ZoomY) && (flagsA & kA_ZoomerYShown);
    }
    if (zoomerX != nullptr)
        zoomerX->flags.visible = (flagsA & kA_ZoomX) && (flagsA & kA_ZoomerXShown);
    // Here the view is written into the zoomers, so the view must be up to date before this method
    // runs; OnViewChanged therefore stores it before calling Actualise.
    if ((flagsA & kA_ZoomX) && zoomerX != nullptr)
    {
        zoomerX->totalMinimum = 0;
        zoomerX->totalMaximum = 1;
        zoomerX->SetPositionValue(viewXStart.Get());
        zoomerX->SetPageSizeValue(viewXEnd.Get() - viewXStart.Get());
        zoomerX->SetViewRange(false);
    }
    if ((flagsA & kA_ZoomY) && zoomerY != nullptr)
    {
        zoomerY->SetPositionValue(1 - viewYEnd.Get());
        zoomerY->SetPageSizeValue(viewYEnd.Get() - viewYStart.Get());
        zoomerY->SetViewRange(false);
    }
    // Transforms and paint controls come last because they depend on the rectangles computed
    // above.
    for (ZeGraph* graph : graphs)
        graph->UpdateTransform(*this);
    PlacePaintControls();
}

// All paint controls cover the same graph area and lie on top of each other. The size is held at 0
// or more, since an editor smaller than its margins gives a negative width or height.
void ZeGraphEditor::PlacePaintControls()
{
    for (ZeGraph* graph : graphs)
    {
        if (ZeControl* pc = graph->paintControl)
        {
            pc->position = ZePoint{graphAreaRect.x1, graphAreaRect.y1};
            pc->size = ZeSize{std::max(0, graphAreaRect.GetWidth()), std::max(0, graphAreaRect.GetHeight())};
        }
    }
}

void ZeGraphEditor::UpdateClipRect()
{
    // The base class goes first because UpdatePlotArea derives all its rectangles from the
    // control's own rectangle.
    ZeControl::UpdateClipRect();
    UpdatePlotArea();
}

void ZeGraphEditor::Actualise()
{
    ZeControl::Actualise();
    UpdatePlotArea();
}

ZeSize ZeGraphEditor::GetContentMinimalSize(ZeSize)
{
    int32_t w = 0, h = 0;
    GetContentSize(w, h);
    return ZeSize{w, h};
}

int32_t ZeGraphEditor::GetContentSize(int32_t& width, int32_t& height)
{
    int32_t gw = 0, gh = 0;
    // Width and height are maximised separately, so graphs of 100 by 80 and 200 by 40 need 200 by
    // 80 before margins. labelSpacingX and 30 are the lower limits, which also serve an editor
    // without graphs.
    for (ZeGraph* graph : graphs)
    {
        int32_t w = 0, h = 0;
        graph->GetMinimalSize(w, h, *this);
        gw = std::max(gw, w);
        gh = std::max(gh, h);
    }
    int32_t l = 0, t = 0, r = 0, b = 0;
    GetMargins(l, t, r, b);
    width = std::max(gw, labelSpacingX) + l + r;
    height = std::max(gh, 30) + t + b;
    return 30;
}

int32_t ZeGraphEditor::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    // A drag in progress decides first, so the answer does not change while the pointer crosses
    // graphs or margins.
    if (flagsA & kA_ScrollDrag)
        return 9;
    if (flagsA & kA_DragRectangle)
        return 2;
    // The first interactive graph in list order that answers anything but -1 wins, ahead of
    // modifier keys and margins.
    for (ZeGraph* graph : graphs)
    {
        if (!graph->IsInteractive())
            continue;
        const int32_t c = graph->GetCursor(*this, point);
        if (c != -1)
            return c;
    }
    const uint8_t mods = GetModifierKeys();
    // With these modifiers held, the answers are the same codes as during a running scroll or
    // rectangle drag. The rectangle needs both zoom directions; with only one enabled the margin
    // tests below decide.
    if ((mods & 0x20) && !(mods & 0x40) && (flagsA & (kA_ZoomX | kA_ZoomY)))
    {
        if (mods & 0x10)
            return 9;
        if ((flagsA & (kA_ZoomX | kA_ZoomY)) == (kA_ZoomX | kA_ZoomY))
            return 2;
    }
    if (point.x < plotRect.x1)
        return 11;
    if (point.y > plotRect.y2)
        return 12;
    return ZeControl::GetHitTestCode(point, cursor);
}

// ---- State ----------------------------------------------------------------------------------------

void ZeGraphEditor::ResetState()
{
    ZeControl::ResetState();
    ZeGraphEditor* self = this;
    // Handlers of the reset event run before the graphs reset themselves, so the graphs act on
    // whatever the handlers have set up.
    ResetEvent.ExecuteImmediately(self);
    for (ZeGraph* graph : graphs)
        graph->ResetState(*this);
}

void ZeGraphEditor::DocumentationHook(void* argument)
{
    if (ZeGetGlobalSettings().doc != 2)
    {
        for (ZeGraph* graph : graphs)
            graph->Document(*this, argument);
    }
    // The event is fired in either case; only the graphs' own part depends on the setting.
    ZeGraphDocumentArgs args{this, argument};
    DocumentationEvent.ExecuteImmediately(args);
}

bool ZeGraphEditor::SaveState(ZeXMLElement& element)
{
    bool wrote = ZeControl::SaveState(element);
    for (int32_t i = 0; i < graphs.Count(); ++i)
    {
        // State is stored by list position ("graph0", "graph1"), so the same graphs must be added
        // in the same order before LoadState.
        ZeXMLElement* sub = element.FindOrAddSubItem(ze::detail::Concat({ZeString("graph"), ZeString::FromInteger(i)}));
        // The call stands left of the || on purpose: the other way round, the first graph that
        // wrote something would keep the later ones from being saved.
        wrote = graphs[i]->SaveState(*sub) || wrote;
    }
    return wrote;
}

void ZeGraphEditor::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    for (int32_t i = 0; i < graphs.Count(); ++i)
    {
        // A graph without a stored element keeps its present state.
        if (ZeXMLElement* sub = element.FindSubItem(ze::detail::Concat({ZeString("graph"), ZeString::FromInteger(i)})))
            graphs[i]->LoadState(*sub);
    }
    // The zoomers' stored ranges may come from a damaged file: the view always spans 0..1.
    for (ZeZoomer* z : {zoomerX, zoomerY})
    {
        if (z == nullptr)
            continue;
        z->totalMinimum = 0;
        z->totalMaximum = 1;
        z->SetViewRange(false);
    }
    FireViewChanged();
}

void ZeGraphViewRange::Store(ZeStoreContext& context, const ZeString& elementName)
{
    // The element is created even when loading, which is why both paths remove it again if it ends
    // up with no attributes and no children.
    ZeXMLElement* element = context.element->FindOrAddSubItem(elementName);
    const auto key = [](const char* name) { return ZeHashedString(ZeString::Borrow(name)); };
    // Keeps the minimum at least 1e-10 below 1, so that a maximum can still lie above it.
    minX = std::min(minX, 0.9999999999);
    minY = std::min(minY, 0.9999999999);
    if (context.IsSaving())
    {
        // Values within 1e-10 of the default are not written. Their attribute is removed, because
        // an earlier save into the same element may have left an old value that would be loaded
        // again.
        const auto put = [&](const char* name, double v, bool write)
        {
            if (write)
                element->SetAttribute(key(name), ZeVariant(v));
            else
                element->RemoveAttribute(key(name));
        };
        put("MinX", minX, std::fabs(minX) >= 1e-10);
        put("MaxX", maxX, std::fabs(maxX - 1) >= 1e-10);
        put("MinY", minY, std::fabs(minY) >= 1e-10);
        put("MaxY", maxY, std::fabs(maxY - 1) >= 1e-10);
        if (lockX)
            element->SetAttribute(key("LX"), ZeVariant(true));
        else
            element->RemoveAttribute(key("LX"));
        if (lockY)
            element->SetAttribute(key("LY"), ZeVariant(true));
        else
            element->RemoveAttribute(key("LY"));
        if (element->GetAttributeCount() == 0 && element->GetSubItemCount() == 0)
            context.element->RemoveSubItem(element);
        return;
    }
    // A damaged file may hold anything: texts that are no numbers and values that are not finite
    // count as absent, so the view never leaves 0..1.
    const auto read = [&](const char* name, double fallback)
    {
        if (!element->HasAttribute(key(name)))
            return fallback;
        // GetAttribute returns the attribute that the preceding HasAttribute found, so the two
        // calls belong together in this order.
        const double v = element->GetAttribute().ToDouble();
        return std::isfinite(v) ? v : fallback;
    };
    const auto readBool = [&](const char* name)
    { return element->HasAttribute(key(name)) && element->GetAttribute().ToBool(); };
    // The minimum is settled first because it bounds the maximum. A stored 0.8 and 0.5 load as 0.8
    // and 0.8000000001, a tiny view but never an empty or reversed one. Missing attributes give
    // the full view 0 to 1 and unlocked axes, not the previous values.
    minX = std::clamp(read("MinX", 0), 0.0, 0.9999999999);
    maxX = std::clamp(read("MaxX", 1), minX + 1e-10, 1.0);
    minY = std::clamp(read("MinY", 0), 0.0, 0.9999999999);
    maxY = std::clamp(read("MaxY", 1), minY + 1e-10, 1.0);
    lockX = readBool("LX");
    lockY = readBool("LY");
    if (element->GetAttributeCount() == 0 && element->GetSubItemCount() == 0)
        context.element->RemoveSubItem(element);
}

// ---- Paint control --------------------------------------------------------------------------------

ZeGraphPaintControl::ZeGraphPaintControl(ZeGraphEditor* owner, ZeGraph* shown)
    : ZeControl(owner, ZeString())
    , editor(owner)
    , graph(shown)
{
    // The control only displays its graph. Being transparent to the mouse, it leaves pointer input
    // to the editor underneath, whose hit test asks the graphs.
    controlType = 1;
    flags.tabStop = false;
    flags.mouseTransparent = true;
}
