// ZeSplitter: cells, the sharing of lengths among tracks, the dividers and their drags.
#include "controls/panels/ZeSplitter.h"

#include "controls/ZeStandardControls_Internal.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Lays out controls in a grid of cells and lets the user drag the dividers between its rows and
// columns. Each track keeps its size as a double, which layout, painting, hit testing and dragging
// all read. A layout pass measures the cells, shares the client area among the tracks and places
// the controls at whole pixels. A drag starts when a press finds a divider and records where it
// was grabbed, moves the two tracks beside it on each mouse move, and ends on release or lost
// capture. The saved state holds the track sizes, which the next layout fits to the space it
// finds.
constexpr int32_t kHSplitterSizeMetric = 22;
constexpr int32_t kVSplitterSizeMetric = 23;
// Stored sizes beyond this are not sizes any layout could have made.
constexpr double kLargestStoredSize = 1e7;

// Without a style the metric is 0, so a divider is then only as thick as its two margins.
int32_t StyleMetric(const ZeControl* control, int32_t index) noexcept
{
    ZeVellumar* style = ze::detail::StyleOf(control);
    return style ? style->GetStyleValue(index) : 0;
}

// Layout, painting, hit testing and dragging all go through this one rounding. If one of them
// rounded differently, the drawn divider, its grab area and the cell edges would drift apart by a
// pixel. The fraction stays in the stored double.
int32_t Truncated(const ZeSplitter::TrackSize& size) noexcept
{
    return static_cast<int32_t>(*size.value);
}

ZeString IndexedName(const char* prefix, size_t index)
{
    return ZeString::FromUTF8(prefix + std::to_string(index));
}

// The state's size, when it is one a layout could have written.
bool ReadStoredSize(ZeXMLElement& element, const ZeString& name, double& size)
{
    // GetAttribute() takes no name: it reads the attribute that HasAttribute has just found, so
    // the two calls must stay together in this order.
    if (!element.HasAttribute(name))
        return false;
    const double v = element.GetAttribute().ToDouble();
    // The NaN test has to be explicit, because both comparisons are false for NaN. On a rejected
    // value the caller's size stays untouched.
    if (!std::isfinite(v) || v < 0.0 || v > kLargestStoredSize)
        return false;
    size = v;
    return true;
}
} // namespace

ZeSplitter::ZeSplitter(ZeControl* parent, const ZeString& id, bool withCaption)
    : ZePanel(parent, id, withCaption)
{
    if (!withCaption)
        controlType = 1;
    // A click on a divider takes the keyboard focus; the dividers lie between the cells, so the
    // splitter catches the pointer itself.
    flags.tabStop = true;
    flags.mouseTransparent = false;
}

// The full thickness is the drawn width plus a margin on both sides, and the whole of it can be
// grabbed. With a metric of 4 and a margin of 2 it is 8 pixels.
int32_t ZeSplitter::GetColumnDividerThickness() const noexcept
{
    return StyleMetric(this, kVSplitterSizeMetric) + 2 * dividerMargin;
}

int32_t ZeSplitter::GetRowDividerThickness() const noexcept
{
    return StyleMetric(this, kHSplitterSizeMetric) + 2 * dividerMargin;
}

void ZeSplitter::RelayoutIfShown()
{
    if (!window || !IsShown())
        return;
    RequestRepaint();
}

void ZeSplitter::SetGridSize(int32_t columnCount, int32_t rowCount)
{
    columnCount = std::max(0, columnCount);
    rowCount = std::max(0, rowCount);
    std::vector<Cell> next(static_cast<size_t>(columnCount) * static_cast<size_t>(rowCount));
    // The old column count is derived from the columns vector, so it must be read, and the cells
    // copied, before that vector is resized below.
    const int32_t oldColumns = GetColumnCount();
    const int32_t keepColumns = std::min(oldColumns, columnCount);
    const int32_t keepRows = std::min(GetRowCount(), rowCount);
    // Cells are stored row by row, so a cell's index depends on the column count and a plain
    // resize would mix up the rows. Going from 2 to 3 columns, the cell at column 1, row 1 moves
    // from index 3 to index 4. A cell that is cut off loses only its pointer; the control is not
    // deleted.
    for (int32_t r = 0; r < keepRows; ++r)
        for (int32_t c = 0; c < keepColumns; ++c)
            next[static_cast<size_t>(r * columnCount + c)] = cells[static_cast<size_t>(r * oldColumns + c)];
    cells = std::move(next);
    rows.resize(static_cast<size_t>(rowCount));
    columns.resize(static_cast<size_t>(columnCount));
    RelayoutIfShown();
}

void ZeSplitter::SetCell(int32_t column, int32_t row, ZeControl* control)
{
    if (column < 0 || row < 0 || column >= GetColumnCount() || row >= GetRowCount())
        return;
    GetCell(column, row).control = control;
    if (!control)
        return;
    // The splitter places the control; it must not widen the splitter by where it stands.
    control->flags.layoutManaged = true;
    // The first control with a positive ratio decides the track's size; later controls in the same
    // track do not change it. A ratio of 0 leaves the track unset, so another cell can still
    // provide one.
    Track& c = columns[static_cast<size_t>(column)];
    if (!c.size.IsSet())
        c.size.Set(control->layoutRatio.x);
    Track& r = rows[static_cast<size_t>(row)];
    if (!r.size.IsSet())
        r.size.Set(control->layoutRatio.y);
}

bool ZeSplitter::SetCellStretch(int32_t column, int32_t row, bool stretch)
{
    if (column < 0 || row < 0 || column >= GetColumnCount() || row >= GetRowCount())
        return false;
    Cell& cell = GetCell(column, row);
    const bool changed = cell.stretch != stretch;
    cell.stretch = stretch;
    // Cells stretch by default, so a track becomes fixed only once the flag is off in all its
    // cells. In a 2 by 2 grid, switching off column 0, row 0 leaves column 0 stretchable because
    // of row 1.
    for (int32_t r = 0; r < GetRowCount(); ++r)
    {
        bool any = false;
        for (int32_t c = 0; c < GetColumnCount(); ++c)
            any = any || GetCell(c, r).stretch;
        rows[static_cast<size_t>(r)].stretchable = any;
    }
    for (int32_t c = 0; c < GetColumnCount(); ++c)
    {
        bool any = false;
        for (int32_t r = 0; r < GetRowCount(); ++r)
            any = any || GetCell(c, r).stretch;
        columns[static_cast<size_t>(c)].stretchable = any;
    }
    return changed;
}

// Only stores the sizes; the next layout applies them, and there the usual minimal sizes and
// rescaling still hold. A null control matches nothing, although empty cells hold null as well.
void ZeSplitter::FitCellToControl(ZeControl* control)
{
    for (int32_t r = 0; r < GetRowCount(); ++r)
        for (int32_t c = 0; c < GetColumnCount(); ++c)
        {
            if (GetCell(c, r).control != control || !control)
                continue;
            columns[static_cast<size_t>(c)].size.Set(control->minimalSize.width + 2 * control->effectiveBorder.x);
            rows[static_cast<size_t>(r)].size.Set(control->minimalSize.height + 2 * control->effectiveBorder.y);
            return;
        }
}

void ZeSplitter::LoadProperties(ZeXMLElement& element)
{
    // The base class comes first because the children are dealt out to the cells further down and
    // have to exist by then.
    ZePanel::LoadProperties(element);
    if (element.HasAttribute("background"))
        controlType = element.GetAttribute().ToBool() ? 4 : 1;
    int32_t columnCount = 1;
    int32_t rowCount = 1;
    if (element.HasAttribute("columns"))
        columnCount = element.GetAttribute().ToInt();
    if (element.HasAttribute("rows"))
        rowCount = element.GetAttribute().ToInt();
    // A grid of that many cells could never be shown; the file is wrong, not the screen small.
    if (columnCount < 0 || rowCount < 0 || int64_t(columnCount) * rowCount > 65536)
        throw ZeException("", "Invalid splitter grid size.", ZeErrorCode::InvalidContent);
    SetGridSize(columnCount, rowCount);
    // Children fill the grid row by row. With 2 columns, 2 rows and 3 children, the last cell
    // stays empty; children beyond the number of cells get no cell and are not placed by the
    // splitter.
    int32_t next = 0;
    for (int32_t r = 0; r < rowCount; ++r)
        for (int32_t c = 0; c < columnCount; ++c)
            if (next < children.Count())
                SetCell(c, r, children[next++]);
}

// Works in two steps: first each cell's need, then each track's as the largest of its cells plus
// one pixel. A control 80 wide with a border of 3 needs 86, so its column's minimum is at least
// 87. Must run before DistributeSizes, which relies on these minimums.
void ZeSplitter::UpdateMinimalSizes()
{
    for (Cell& cell : cells)
    {
        if (cell.control)
        {
            cell.minimalWidth = cell.control->minimalSize.width + 2 * cell.control->effectiveBorder.x;
            cell.minimalHeight = cell.control->minimalSize.height + 2 * cell.control->effectiveBorder.y;
        }
        else
        {
            // An empty cell still asks for one pixel, so a track without controls keeps a positive
            // minimum.
            cell.minimalWidth = 1;
            cell.minimalHeight = 1;
        }
    }
    for (int32_t r = 0; r < GetRowCount(); ++r)
    {
        int32_t largest = 0;
        for (int32_t c = 0; c < GetColumnCount(); ++c)
            largest = std::max(largest, GetCell(c, r).minimalHeight);
        rows[static_cast<size_t>(r)].minimalSize = largest + 1;
    }
    for (int32_t c = 0; c < GetColumnCount(); ++c)
    {
        int32_t largest = 0;
        for (int32_t r = 0; r < GetRowCount(); ++r)
            largest = std::max(largest, GetCell(c, r).minimalWidth);
        columns[static_cast<size_t>(c)].minimalSize = largest + 1;
    }
}

ZeSize ZeSplitter::GetContentMinimalSize(ZeSize size)
{
    UpdateMinimalSizes();
    // There is one divider fewer than there are tracks; the max keeps an empty grid from counting
    // a negative one. Two columns with minimums 87 and 41 and a divider of 8 need 136 pixels.
    int32_t width = GetColumnDividerThickness() * std::max(0, GetColumnCount() - 1);
    for (const Track& t : columns)
        width += t.minimalSize;
    int32_t height = GetRowDividerThickness() * std::max(0, GetRowCount() - 1);
    for (const Track& t : rows)
        height += t.minimalSize;
    return {std::max(width, size.width), std::max(height, size.height)};
}

// Bit 1 stands for width and bit 2 for height. Each is set once a visible cell control has a
// positive layout ratio in that direction.
uint8_t ZeSplitter::GetResizeFlags()
{
    if (rows.empty())
        return 0;
    uint8_t bits = 0;
    for (const Cell& cell : cells)
    {
        if (!cell.control || !cell.control->flags.visible)
            continue;
        if (cell.control->layoutRatio.x > 0)
            bits |= 1;
        if (cell.control->layoutRatio.y > 0)
            bits |= 2;
    }
    return bits;
}

// Works in stages: raise every track to its minimum, take out the fixed tracks, scale the
// stretchable ones to the remaining length, then repair those that scaling pushed below their
// minimum. Callers pass the length with the divider thicknesses already taken off.
void ZeSplitter::DistributeSizes(int32_t length, std::vector<Track>& tracks)
{
    if (length < 1)
        return;
    double fixedSum = 0.0;
    double weightSum = 0.0;
    bool anyStretchable = false;
    for (Track& t : tracks)
    {
        if (*t.size.value < t.minimalSize)
            t.size.Set(t.minimalSize);
        if (!t.stretchable)
        {
            // A fixed track is set back to its minimum on every layout, so a size stored or
            // dragged earlier does not last here.
            t.size.Set(t.minimalSize);
            fixedSum += std::max(1.0, *t.size.value);
        }
        else
        {
            // Each stretchable track weighs at least 1, so the sum below can serve as divisor
            // whenever such a track exists.
            weightSum += std::max(1.0, *t.size.value);
            anyStretchable = true;
        }
    }
    if (weightSum >= 1.0)
    {
        const double c = length - fixedSum > 0.0 ? length - fixedSum : 0.0;
        if (weightSum != c)
            for (Track& t : tracks)
                if (t.stretchable)
                    t.size.Set(std::max(1.0, std::min(c, *t.size.value * c / weightSum)));
    }
    if (!anyStretchable)
    {
        int32_t rest = length;
        int32_t left = static_cast<int32_t>(tracks.size());
        for (Track& t : tracks)
        {
            // Dividing what is left by the tracks still to come hands out every pixel: 100 over
            // three tracks gives 33, 33 and 34. With no tracks the loop body never runs, so there
            // is no division by zero.
            const int32_t share = rest / left;
            t.size.Set(share);
            rest -= share;
            --left;
        }
    }
    // Deficit repair: tracks below their minimal size take pixels from stretchable tracks above
    // theirs, but only when the surplus covers the whole deficit. Both are measured on the exact
    // sizes: truncated ones lose the fractions, and a pixel lost that way could leave a track below
    // its minimal size although the others had room to give.
    double surplus = 0.0;
    double deficit = 0.0;
    for (const Track& t : tracks)
    {
        surplus += std::max(0.0, *t.size.value - t.minimalSize);
        deficit += std::max(0.0, t.minimalSize - *t.size.value);
    }
    // Example: sizes 50 and 150 with minimums 50 and 20 are scaled to 25 and 75 for a length of
    // 100. The deficit is 25 and the surplus 55, so the repair ends at 50 and 50. A deficit below
    // one pixel is left alone.
    if (deficit < 1.0 || surplus < deficit)
        return;
    for (Track& t : tracks)
    {
        const double s = *t.size.value;
        if (s < t.minimalSize)
        {
            t.size.Set(t.minimalSize);
        }
        else if (t.stretchable && s > t.minimalSize && deficit > 0.0)
        {
            const double give = std::min(s - t.minimalSize, deficit);
            t.size.Set(s - give);
            // Only givers reduce the deficit. Tracks that were too small are raised without
            // touching it, so the result does not depend on whether they come before or after the
            // givers.
            deficit -= give;
        }
    }
}

void ZeSplitter::UpdateClipRect()
{
    ZePanel::UpdateClipRect();
    // The minimums are refreshed on each layout because the controls' own minimal sizes and
    // borders may have changed since the last one.
    UpdateMinimalSizes();
    const int32_t tv = GetColumnDividerThickness();
    const int32_t th = GetRowDividerThickness();
    const ZeRect inner = clientRect;
    DistributeSizes(inner.GetWidth() - tv * (GetColumnCount() - 1), columns);
    DistributeSizes(inner.GetHeight() - th * (GetRowCount() - 1), rows);
    int32_t y = inner.y1;
    for (int32_t r = 0; r < GetRowCount(); ++r)
    {
        const int32_t height = Truncated(rows[static_cast<size_t>(r)].size);
        int32_t x = inner.x1;
        for (int32_t c = 0; c < GetColumnCount(); ++c)
        {
            const int32_t width = Truncated(columns[static_cast<size_t>(c)].size);
            if (ZeControl* control = GetCell(c, r).control)
            {
                const ZePoint b = control->effectiveBorder;
                control->position = {x + b.x, y + b.y};
                control->size.width = std::max(0, width - 2 * b.x);
                // A collapsed control keeps the height it has, while its position and width still
                // follow the cell.
                if (!control->IsCollapsed())
                    control->size.height = std::max(0, height - 2 * b.y);
                control->UpdateWindowPosition();
            }
            x += width + tv;
        }
        y += height + th;
    }
}

void ZeSplitter::PaintContents(ZeDrawer& drawer)
{
    ZeVellumar* style = ze::detail::StyleOf(this);
    if (!style)
        return;
    const ZeStyleTarget target = ze::detail::StyleTargetOf(*style, *this, GetPaintState());
    const ZeRect inner = clientRect;
    const int32_t tv = GetColumnDividerThickness();
    const int32_t th = GetRowDividerThickness();
    int32_t x = inner.x1;
    // The last track has no divider after it, hence c + 1. Written as a subtraction on the right,
    // an unsigned count would wrap for an empty grid; the signed counts here simply end the loop.
    for (int32_t c = 0; c + 1 < GetColumnCount(); ++c)
    {
        x += Truncated(columns[static_cast<size_t>(c)].size);
        const int32_t x1 = x + dividerMargin;
        style->PaintSplitter(target, drawer,
                             ZeRect{x1, inner.y1, x1 + StyleMetric(this, kVSplitterSizeMetric) - 1, inner.y2}, 2,
                             c == activeColumnDivider);
        x += tv;
    }
    int32_t y = inner.y1;
    for (int32_t r = 0; r + 1 < GetRowCount(); ++r)
    {
        y += Truncated(rows[static_cast<size_t>(r)].size);
        const int32_t y1 = y + dividerMargin;
        style->PaintSplitter(target, drawer,
                             ZeRect{inner.x1, y1, inner.x2, y1 + StyleMetric(this, kHSplitterSizeMetric) - 1}, 1,
                             r == activeRowDivider);
        y += th;
    }
}

// Columns and rows are searched independently, so a point where two dividers cross yields both.
// The offset is measured from the start of the divider's full thickness, margin included, which is
// also where MoveDivider measures from.
void ZeSplitter::DividerAt(ZePoint point, bool record, int32_t& columnDivider, int32_t& rowDivider)
{
    columnDivider = -1;
    rowDivider = -1;
    const ZeRect inner = clientRect;
    if (!inner.Contains(point.x, point.y))
        return;
    const int32_t tv = GetColumnDividerThickness();
    int32_t o = inner.x1;
    for (int32_t c = 0; c + 1 < GetColumnCount(); ++c)
    {
        o += Truncated(columns[static_cast<size_t>(c)].size);
        if (point.x >= o && point.x <= o + tv - 1)
        {
            columnDivider = c;
            if (record)
                grabOffset.x = point.x - o;
            break;
        }
        o += tv;
    }
    const int32_t th = GetRowDividerThickness();
    o = inner.y1;
    for (int32_t r = 0; r + 1 < GetRowCount(); ++r)
    {
        o += Truncated(rows[static_cast<size_t>(r)].size);
        if (point.y >= o && point.y <= o + th - 1)
        {
            rowDivider = r;
            if (record)
                grabOffset.y = point.y - o;
            break;
        }
        o += th;
    }
}

void ZeSplitter::MoveDivider(int32_t p, int32_t index, int32_t thickness, std::vector<Track>& tracks)
{
    if (index < 0 || static_cast<size_t>(index) + 1 >= tracks.size())
        return;
    // Taking off the tracks and dividers before this one turns p into the new size of track index.
    // With a first track of 100 and a divider of 8, p = 258 for divider 1 gives track 1 a size of
    // 150.
    for (int32_t k = 0; k < index; ++k)
        p -= Truncated(tracks[static_cast<size_t>(k)].size) + thickness;
    Track& a = tracks[static_cast<size_t>(index)];
    Track& b = tracks[static_cast<size_t>(index) + 1];
    // The pair keeps its exact total, fractions included: a truncated total would shrink the sum of
    // the sizes, and the next layout would then rescale every other track to make up for it.
    const double total = *a.size.value + *b.size.value;
    // For sizes 100 and 200 with minimums 30 and 40, a pointer at 280 is held at 260, which leaves
    // 40 for the second track.
    const int32_t first = std::max(a.minimalSize, std::min(p, static_cast<int32_t>(total) - b.minimalSize));
    a.size.Set(first);
    b.size.Set(total - first);
}

int32_t ZeSplitter::OnMessage(ZeControlMessage& message)
{
    // Messages carry window coordinates, while clientRect and DividerAt work in the control's own.
    const ZePoint local{message.x - windowPosition.x, message.y - windowPosition.y};
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    {
        int32_t column = -1;
        int32_t row = -1;
        DividerAt(local, true, column, row);
        // A press beside the dividers is still reported as handled, but starts no drag.
        if (column < 0 && row < 0)
            return 1;
        activeColumnDivider = column;
        activeRowDivider = row;
        Invalidate();
        return 1;
    }
    case ZeControlMessage::MouseMove:
        // Taking off the grab offset keeps the divider under the spot where it was grabbed;
        // otherwise it would jump to the pointer on the first move. At a crossing both directions
        // are active and move together.
        if (activeColumnDivider >= 0)
            MoveDivider(local.x - clientRect.x1 - grabOffset.x, activeColumnDivider, GetColumnDividerThickness(),
                        columns);
        if (activeRowDivider >= 0)
            MoveDivider(local.y - clientRect.y1 - grabOffset.y, activeRowDivider, GetRowDividerThickness(), rows);
        if (activeColumnDivider >= 0 || activeRowDivider >= 0)
            RequestRepaint();
        return 1;
    case ZeControlMessage::LeftUp:
    case ZeControlMessage::CaptureLost:
        // A drag that loses the pointer ends where it stands, as a release would end it.
        if (message.code == ZeControlMessage::CaptureLost && activeColumnDivider < 0 && activeRowDivider < 0)
            break;
        activeColumnDivider = -1;
        activeRowDivider = -1;
        for (Track& c : columns)
            c.userSize.Set(*c.size.value);
        Invalidate();
        return 1;
    default: break;
    }
    return ZePanel::OnMessage(message);
}

int32_t ZeSplitter::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    // During a drag the active dividers decide the code, so it stays the same when the pointer
    // runs ahead of the divider or leaves it. Otherwise the point is tested without recording,
    // since hovering must not overwrite the grab offset.
    int32_t column = activeColumnDivider;
    int32_t row = activeRowDivider;
    if (column < 0 && row < 0)
        DividerAt(point, false, column, row);
    // The crossing has to be tested first, or one of the single-direction codes below would be
    // returned for it.
    if (column >= 0 && row >= 0)
        return 10;
    if (column >= 0)
        return 12;
    if (row >= 0)
        return 11;
    return ZePanel::GetHitTestCode(point, cursor);
}

bool ZeSplitter::SaveState(ZeXMLElement& element)
{
    ZePanel::SaveState(element);
    // Tracks are stored by index, as "row0" and "row1" or "columns0" and "columns1", with their
    // fractions.
    for (size_t i = 0; i < rows.size(); ++i)
        element.SetAttribute(IndexedName("row", i), ZeVariant(*rows[i].size.value));
    for (size_t j = 0; j < columns.size(); ++j)
        element.SetAttribute(IndexedName("columns", j), ZeVariant(*columns[j].size.value));
    return true;
}

void ZeSplitter::LoadState(ZeXMLElement& element)
{
    ZePanel::LoadState(element);
    double v = 0.0;
    // Only tracks that exist are read, so the grid must have its size before the state is loaded.
    // A missing or rejected entry leaves that track's size as it is. Loaded sizes need not fit the
    // current window, since the next layout rescales stretchable tracks in proportion.
    for (size_t i = 0; i < rows.size(); ++i)
        if (ReadStoredSize(element, IndexedName("row", i), v))
            rows[i].size.Set(v);
    for (size_t j = 0; j < columns.size(); ++j)
        if (ReadStoredSize(element, IndexedName("columns", j), v))
            columns[j].size.Set(v);
}
