// ZeLayoutGrid: cells, spans, row and column sizing, column groups and placement.
#include "gui/layouts/ZeLayoutGrid.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "core/text/format/ZeFormatter.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout_Internal.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <climits>

using ze::detail::ClampToInt;
using ze::detail::IsCollapsed;
using ze::detail::IsVisible;
using ze::detail::RatioX;
using ze::detail::RatioY;

namespace
{
// Scratch values per column or line; 64 of them live on the stack.
using Scratch = ZeSmallArray<int32_t, 64>;

// Rebuilds the scratch as count zeros. Place calls it again on each round of its group search, so
// values of the previous round must be cleared first.
void Fill(Scratch& scratch, int32_t count)
{
    scratch.ClearItems();
    for (int32_t i = 0; i < count; ++i)
        scratch.Add(0);
}

// Spans of 0 or less (from a layout file) count as 1, so every control covers at least its cell.
int32_t ColumnSpan(const ZeControl* c, int32_t columnsLeft) noexcept
{
    // The upper limit is raised to 1 because std::clamp needs low <= high. A stored span of 5 at
    // column 2 of a 4-column grid counts as 2, since only columns 2 and 3 are left.
    return std::clamp<int32_t>(ZeLayout::GetCellLow(c), 1, std::max(1, columnsLeft));
}

// Has no upper limit: Place cuts the result to the lines that are left, while the height passes
// only ask whether it is 2 or more.
int32_t RowSpan(const ZeControl* c) noexcept
{
    return std::max<int32_t>(1, ZeLayout::GetCellHigh(c));
}

// A fixed control's width in a column: its own width (at least its collapsed width) and borders.
int32_t FixedWidth(const ZeControl* c) noexcept
{
    const int32_t width = IsCollapsed(c) ? std::max(c->size.width, c->collapsedSize.width) : c->size.width;
    return width + 2 * c->effectiveBorder.x;
}
} // namespace

ZeLayoutGrid::ZeLayoutGrid(ZeControl* control, int32_t columns)
    : ZeLayout(control)
    , m_columns(std::clamp(columns, 1, kMaxColumns))
{
    try
    {
        // Gives the cursor a real cell at 0,0 from the start.
        AddRow();
    }
    catch (...)
    {
        // The base constructor has already put this layout into the control's list. If the first
        // row cannot be added, that entry would point to a destroyed object, so it must go before
        // the exception passes on.
        Unregister(control);
        throw;
    }
}

// Null means either an empty cell or a position outside the grid. Cells are stored row by row:
// with 3 columns, column 1 of row 2 is cells[2 * 3 + 1], which is cells[7].
ZeControl* ZeLayoutGrid::GetCell(int32_t column, int32_t row) const noexcept
{
    if (column < 0 || column >= m_columns || row < 0 || row >= rows.Count())
        return nullptr;
    return cells[row * m_columns + column];
}

// Rows and cells grow together, so that cells holds rows.Count() * m_columns entries. The cursor
// jumps to the start of the new row; a caller that must keep its position has to save and restore
// it, as SetCell does.
void ZeLayoutGrid::AddRow()
{
    rows.Add(Row{});
    for (int32_t i = 0; i < m_columns; ++i)
        cells.Add(nullptr);
    currentRow = rows.Count() - 1;
    currentColumn = 0;
}

void ZeLayoutGrid::NextCell()
{
    // Rows are created late. Stepping off the last cell leaves currentRow equal to rows.Count(),
    // and the row is added only when the cursor is moved on or a control is put there.
    if (currentRow >= rows.Count())
        AddRow();
    if (++currentColumn >= m_columns)
    {
        currentColumn = 0;
        ++currentRow;
    }
}

// A count of 0 or less does nothing, which the callers rely on when they pass span - 1 for a span
// of 1 or less.
void ZeLayoutGrid::SkipCells(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        NextCell();
}

void ZeLayoutGrid::EndRow() noexcept
{
    // At column 0 the row has not been started, so calling this twice in a row does not leave an
    // empty row behind.
    if (currentColumn != 0)
    {
        currentColumn = 0;
        ++currentRow;
    }
}

// Nothing is checked here, and TakeCurrentCell computes a cell index from these values, so the
// column must be 0 to m_columns - 1 and the row not negative. A row past the end does not create
// all rows up to it: with 2 rows, a cursor at column 1 of row 5 makes the next control land in
// column 0 of the new row 2.
void ZeLayoutGrid::SetCurrentCell(int32_t column, int32_t row) noexcept
{
    currentColumn = column;
    currentRow = row;
}

// Keeps the number of rows but resets all cells to null, because the old indices mean other
// positions at a new width. The control list is not touched and nothing is moved over, so set the
// columns before filling the grid.
void ZeLayoutGrid::SetColumns(int32_t count)
{
    m_columns = std::clamp(count, 1, kMaxColumns);
    cells.ClearItems();
    // The product is formed in 64 bits so that many rows times many columns cannot overflow the
    // loop limit.
    for (int64_t i = 0, n = int64_t(m_columns) * rows.Count(); i < n; ++i)
        cells.Add(nullptr);
    if (currentColumn >= m_columns)
        currentColumn = 0;
}

void ZeLayoutGrid::LoadProperties(ZeXMLElement* element)
{
    ZeLayout::LoadProperties(element);
    // GetAttribute takes no name: it reads the attribute that the HasAttribute call just before it
    // found, so the two calls must stay together and in this order.
    if (element->HasAttribute("columns"))
        SetColumns(element->GetAttribute().ToInt());
    // A false value does not clear the flag; it only leaves it as it was.
    if (element->HasAttribute("verticalfill") && element->GetAttribute().ToBool())
        gridFlags |= kVerticalFill;
}

void ZeLayoutGrid::LoadControlProperties(ZeControl* control, ZeXMLElement* element)
{
    if (element->HasAttribute("hspan"))
    {
        const int32_t span = element->GetAttribute().ToInt();
        SetColumnSpan(control, span, false);
        // Expects the cursor to stand one cell past the control already, so only the other span -
        // 1 cells are skipped. In a 4-column grid a span of 3 skips 2 cells, and a span of 9 skips
        // 3.
        SkipCells(std::min(span, m_columns) - 1);
    }
    // The clamp comes before the cast because the cell word keeps 16 bits for each span: 70000
    // would otherwise wrap to 4464, and now becomes 32767. The cursor does not move, so the cells
    // below are not reserved.
    if (element->HasAttribute("vspan"))
        SetCellHigh(control, static_cast<int16_t>(std::clamp(element->GetAttribute().ToInt(), -32768, 32767)));
}

void ZeLayoutGrid::DetachControl(ZeControl* control) noexcept
{
    ZeLayout::DetachControl(control);
    if (!control)
        return;
    // Only the first cell of a spanning control points to it, and PutIntoCell takes a control out
    // of its old place before storing it, so the search can stop at the first match.
    for (ZeControl*& cell : cells)
    {
        if (cell == control)
        {
            cell = nullptr;
            return;
        }
    }
}

void ZeLayoutGrid::PutIntoCell(int32_t index, ZeControl* control)
{
    // A control moving within the grid leaves its old cell before it takes the new one.
    if (control && control->ownerLayout)
        control->ownerLayout->RemoveControl(control);
    // The reference is taken after the control has left its old place. If it already sat in this
    // very cell, the cell is null by now and nothing else gets detached.
    ZeControl*& cell = cells[index];
    if (cell)
        DetachControl(cell);
    // A null control simply leaves the cell empty.
    cell = control;
    if (control)
    {
        AttachControl(control);
        // Every control enters a cell with spans of 1, whatever it had before, so callers must set
        // larger spans after this call. Passing false for advance keeps the cursor where it is.
        SetColumnSpan(control, 1, false);
        SetCellHigh(control, 1);
    }
}

// Does not move the cursor; AddControl then advances by one cell and AddSpanning by the whole
// span. The row test must come first because the index is only valid for an existing row.
void ZeLayoutGrid::TakeCurrentCell(ZeControl* control)
{
    if (currentRow >= rows.Count())
        AddRow();
    PutIntoCell(currentRow * m_columns + currentColumn, control);
}

// A null control leaves its cell empty and still moves the cursor on, which makes it a way to skip
// a cell.
void ZeLayoutGrid::AddControl(ZeControl* control)
{
    TakeCurrentCell(control);
    if (++currentColumn >= m_columns)
    {
        currentColumn = 0;
        ++currentRow;
    }
}

void ZeLayoutGrid::SetColumnSpan(ZeControl* control, int32_t span, bool advance)
{
    // The span is stored without regard to the number of columns; ColumnSpan limits it each time
    // the grid is measured or placed.
    SetCellLow(control, static_cast<int16_t>(std::clamp(span, -32768, 32767)));
    if (advance)
        SkipCells(std::min(span, m_columns) - 1);
}

void ZeLayoutGrid::AddSpanning(ZeControl* control, int32_t span)
{
    span = std::clamp(span, 1, m_columns);
    // A control that does not fit in the rest of the row starts a new one at the end of the grid.
    // With 4 columns and a span of 3, column 1 still fits (4 - 3 = 1), while column 2 forces a new
    // row.
    if (currentRow >= rows.Count() || m_columns - span < currentColumn)
        AddRow();
    TakeCurrentCell(control);
    // Must follow TakeCurrentCell, which resets the span to 1.
    if (control)
        SetCellLow(control, static_cast<int16_t>(span));
    currentColumn += span;
    if (currentColumn >= m_columns)
    {
        currentColumn = 0;
        ++currentRow;
    }
}

void ZeLayoutGrid::SetCell(int32_t column, int32_t row, ZeControl* control)
{
    if (column < 0 || column >= m_columns || row < 0)
        return;
    // AddRow moves the cursor to each row it appends, so the position is kept here and put back;
    // filling a cell directly does not disturb a sequence of AddControl calls.
    const int32_t keptRow = currentRow;
    const int32_t keptColumn = currentColumn;
    while (row >= rows.Count())
        AddRow();
    currentRow = keptRow;
    currentColumn = keptColumn;
    PutIntoCell(row * m_columns + column, control);
}

ZeControl* ZeLayoutGrid::AddSeparatorRow(int32_t index, ZeControl* parent)
{
    if (!parent)
    {
        if (controls.IsEmpty() || !controls[0] || !controls[0]->parent)
            throw ZeException(ZeString(), ZeString("ZeLayoutGrid creating row to null."), 1);
        parent = controls[0]->parent;
    }
    // Finishes a partly filled row so that the separator starts at column 0.
    EndRow();
    const ZeString separatorId = ZeFormatter(ZeString("{0.6},{1.6}")).AddInteger(1).AddInteger(index);
    auto* separator = new ZeControl(parent, separatorId);
    separator->controlType = 0;
    separator->minimalClientSize = {8, 8};
    separator->layoutRatio = {0, 0};
    ZeLayout::LastOrNewGrid(parent, 1)->AddControl(separator);
    // Comes after AddControl because entering a cell resets the span to 1. When this grid is the
    // parent's last layout, AddControl has moved the cursor by one cell and this skips the other
    // m_columns - 1, so the next control begins a new row.
    SetColumnSpan(separator, m_columns, true);
    return separator;
}

// [SECTION] Measure

void ZeLayoutGrid::Measure(ZeControl*, ZeLayoutMeasure& m, ZeSizeRule rule)
{
    // The order of the steps matters: row heights come first because a plastic control's width is
    // asked for at a given row height, then column widths, then wider spans, and last the rows of
    // plastic controls only, whose heights depend on the final widths.
    const int32_t n = m_columns;
    const int32_t rowCount = rows.Count();
    const int32_t rowGap = GetSpacingFor(true, true);
    const int32_t columnGap = GetSpacingFor((gridFlags & kLayoutSpaceBetweenColumns) != 0, true);

    // Rows: heights by the rule of the controls of one row.
    bool anyAllPlastic = false;
    for (int32_t r = 0; r < rowCount; ++r)
    {
        Row& row = rows[r];
        // A row counts as plastic-only until a visible non-plastic control of row span 1 is met,
        // so an empty row keeps the mark with height 0. The values stay in rows after this call,
        // and Place reads them when it sizes its columns.
        row = {0, true};
        for (int32_t c = 0; c < n; ++c)
        {
            const ZeControl* ctl = cells[r * n + c];
            if (!IsVisible(ctl) || RowSpan(ctl) >= 2)
                continue;
            if (!ctl->flags.plastic)
                row.allPlastic = false;
            row.height = std::max(row.height, HeightByRule(ctl, rule));
        }
        anyAllPlastic |= row.allPlastic;
    }

    // Columns: widths and weights of the controls of span 1.
    Scratch widths, weights, used;
    Fill(widths, n);
    Fill(weights, n);
    Fill(used, n);
    int32_t shortest = INT32_MAX;
    int32_t longest = 0;
    bool met = false;
    for (int32_t c = 0; c < n; ++c)
    {
        for (int32_t r = 0; r < rowCount; ++r)
        {
            ZeControl* ctl = cells[r * n + c];
            if (rows[r].allPlastic || !IsVisible(ctl))
                continue;
            met = true;
            used[c] = 1;
            const int32_t span = ColumnSpan(ctl, n - c);
            shortest = std::min(shortest, span);
            longest = std::max(longest, span);
            if (span != 1)
                continue;
            if (ctl->flags.plastic)
                widths[c] = std::max(widths[c], ctl->GetPlasticExtent(1, rows[r].height));
            else
            {
                widths[c] = std::max(widths[c], WidthByRule(ctl, rule));
                weights[c] = std::max(weights[c], RatioX(ctl));
            }
        }
    }
    // With no visible control outside the plastic-only rows, the accumulators stay exactly as they
    // came in, spacing included.
    if (!met)
        return;

    // Spanning controls, shortest spans first.
    for (int32_t span = std::max(shortest, 2); span <= longest; ++span)
    {
        // Spans of 1 are already in widths. Going from short to long lets a span of 3 see what a
        // span of 2 inside it has claimed, so it adds only what is still missing.
        for (int32_t c = 0; c < n; ++c)
        {
            for (int32_t r = 0; r < rowCount; ++r)
            {
                const ZeControl* ctl = cells[r * n + c];
                if (rows[r].allPlastic || !IsVisible(ctl) || ColumnSpan(ctl, n - c) != span)
                    continue;
                int64_t need = WidthByRule(ctl, rule);
                int64_t before = 0;
                bool weighted = false;
                int64_t total = 0;
                int64_t weightSum = 0;
                for (int32_t k = c; k < c + span; ++k)
                {
                    if (weights[k] > 0)
                        weighted = true;
                    if (!weighted)
                        before += widths[k];
                    total += widths[k];
                    weightSum += weights[k];
                }
                if (weighted)
                {
                    // Here before holds the widths of the unweighted columns that precede the
                    // first weighted one; if they already cover the control, nothing has to grow.
                    if (before >= need)
                        continue;
                    for (int32_t k = c; k < c + span; ++k)
                        if (weights[k] == 0)
                            need -= widths[k];
                    // Weighted columns take what the unweighted ones leave, by weight, and never
                    // shrink. For a need of 100 over widths 40, 10 and 10 with weights 0, 1 and 3,
                    // 60 is left and the last two become 15 and 45.
                    for (int32_t k = c; k < c + span; ++k)
                        if (weights[k] > 0)
                            widths[k] = std::max(widths[k], ClampToInt(weights[k] * need / weightSum));
                }
                else if (total < need)
                {
                    // Without any width there is no proportion to share by, and the division below
                    // would be by zero, so the first column takes the whole need and the control's
                    // ratio.
                    if (total == 0)
                    {
                        widths[c] = ClampToInt(need);
                        weights[c] = std::max(weights[c], RatioX(ctl));
                        continue;
                    }
                    // Share the missing amount in proportion to the current widths.
                    int64_t missing = need - total;
                    // Dividing by the total still left hands the rounding rest to later columns,
                    // so the sum comes out exact: widths 1, 1 and 1 missing 10 gain 3, 3 and 4.
                    // The old width must be taken off total before it is changed.
                    for (int32_t k = c; k < c + span && total > 0; ++k)
                    {
                        const int64_t add = widths[k] * missing / total;
                        total -= widths[k];
                        missing -= add;
                        widths[k] = ClampToInt(widths[k] + add);
                    }
                }
            }
        }
    }

    // Weighted columns keep the proportions of their weights.
    int64_t weightTotal = 0;
    for (int32_t c = 0; c < n; ++c)
        weightTotal += weights[c];
    if (weightTotal > 0)
    {
        // Finds the smallest common total at which each weighted column gets its width from its
        // share. Weights 1 and 3 with widths 30 and 60 ask for 120 and 80; 120 wins and the
        // columns become 30 and 90.
        int64_t most = 0;
        for (int32_t c = 0; c < n; ++c)
            if (weights[c] > 0)
                most = std::max(most, weightTotal * widths[c] / weights[c]);
        for (int32_t c = 0; c < n; ++c)
            if (weights[c] > 0)
                widths[c] = ClampToInt(weights[c] * most / weightTotal);
    }

    // Rows of plastic controls only take the plastic heights for their columns' widths.
    if (anyAllPlastic)
    {
        for (int32_t r = 0; r < rowCount; ++r)
        {
            if (!rows[r].allPlastic)
                continue;
            int32_t height = 0;
            for (int32_t c = 0; c < n; ++c)
            {
                ZeControl* ctl = cells[r * n + c];
                if (IsVisible(ctl) && RowSpan(ctl) < 2 && ctl->flags.plastic)
                    height = std::max(height, ctl->GetPlasticExtent(0, widths[c]));
            }
            rows[r].height = height;
        }
    }

    int64_t width = 0;
    int32_t usedCount = 0;
    for (int32_t c = 0; c < n; ++c)
    {
        width += widths[c];
        usedCount += used[c];
    }
    // Gaps are counted only between columns in which a control starts outside the plastic-only
    // rows.
    width += int64_t(std::max(0, usedCount - 1)) * columnGap;
    int64_t height = 0;
    for (int32_t r = 0; r < rowCount; ++r)
        if (rows[r].height > 0)
            height += rows[r].height + rowGap;
    // Each row with a height added a gap after itself, so one is taken off again; when no row has
    // a height this would be negative, hence the lower limit of 0.
    height = std::max<int64_t>(0, height - rowGap);

    // The gap that separates the grid from what follows belongs to the band it consumes.
    const int32_t band = ClampToInt(height + rowGap);
    m.consumedHeight += band;
    m.requiredHeight -= band;
    // Must be read before requiredHeight is raised to 0, since it depends on how far the band
    // exceeds it. With a gap of 6 and a band of 60, an incoming requirement of 0 gives 6, 58 gives
    // 2, and 100 gives 0.
    m.surplusTop = std::clamp(-m.requiredHeight, 0, rowGap);
    m.surplusLeft = m.surplusRight = 0;
    m.requiredHeight = std::max(0, m.requiredHeight);
    // The grid takes a band off the top, so its width is not consumed; it only sets a lower limit
    // for the area.
    m.requiredWidth = std::max(m.requiredWidth, ClampToInt(width));
}

// [SECTION] Place

ZeRect ZeLayoutGrid::Place(ZeControl*, ZeRect rect)
{
    const int32_t n = m_columns;
    const int32_t rowCount = rows.Count();
    const int32_t rowGap = GetSpacingFor(true, true);
    const int32_t columnGap = GetSpacingFor((gridFlags & kLayoutSpaceBetweenColumns) != 0, true);
    const bool allShare = (gridFlags & kAllColumnsShare) != 0;
    const int32_t areaWidth = rect.GetWidth();

    // Lines of g rows side by side: line L, column C is row L x g + C / n, column C % n.
    int32_t groups = std::max(1, std::min<int32_t>(rowCount, columnGroups));
    int32_t lines = 0;
    int32_t lineColumns = 0;
    auto cellAt = [&](int32_t line, int32_t column) -> ZeControl*
    {
        const int32_t row = line * groups + column / n;
        return row < rowCount ? cells[row * n + column % n] : nullptr;
    };
    Scratch minimal, weight, fixed, coverage;
    // Sizes the columns for the current number of groups and tries fewer until the width suffices.
    // Everything is rebuilt each round because another group count puts the controls into other
    // lines and columns.
    for (;;)
    {
        // Rounds up, so 7 rows in 3 groups make 3 lines.
        lines = (rowCount + groups - 1) / groups;
        lineColumns = groups * n;
        Fill(minimal, lineColumns);
        Fill(weight, lineColumns);
        Fill(fixed, lineColumns);
        Fill(coverage, lineColumns);
        for (int32_t c = 0; c < lineColumns; ++c)
        {
            for (int32_t l = 0; l < lines; ++l)
            {
                ZeControl* ctl = cellAt(l, c);
                if (!IsVisible(ctl) || rows[l].allPlastic)
                    continue;
                // A spanning control counts with its whole minimal width in its first column.
                minimal[c] = std::max(minimal[c], ctl->minimalSize.width);
                const int32_t span = ColumnSpan(ctl, lineColumns - c);
                if (span == 1)
                {
                    if (ctl->flags.plastic)
                        fixed[c] = std::max(fixed[c], ctl->GetPlasticExtent(1, rows[l].height));
                    else if (RatioX(ctl) > 0)
                        weight[c] = std::max(weight[c], RatioX(ctl));
                    else
                        fixed[c] = std::max(fixed[c], FixedWidth(ctl));
                }
                // Counts the controls over each column, spanned columns included. A column with 0
                // gets no gap, both in the width sums and in the positions.
                for (int32_t k = c; k < c + span; ++k)
                    ++coverage[k];
            }
        }
        for (int32_t c = 0; c < lineColumns; ++c)
        {
            for (int32_t l = 0; l < lines; ++l)
            {
                ZeControl* ctl = cellAt(l, c);
                if (!IsVisible(ctl) || rows[l].allPlastic)
                    continue;
                const int32_t span = ColumnSpan(ctl, lineColumns - c);
                if (span < 2)
                    continue;
                int64_t need = ctl->flags.plastic ? ctl->GetPlasticExtent(1, rows[l].height) : ctl->minimalSize.width;
                // A spanning control with a ratio does not widen anything: it only raises its
                // first column's weight when its ratio is above all weights it covers. Without a
                // ratio it makes sure the columns below it are wide enough.
                const int32_t ratio = RatioX(ctl);
                int64_t fixedSum = 0;
                int64_t weightSum = 0;
                int32_t mostWeight = 0;
                for (int32_t k = c; k < c + span; ++k)
                {
                    fixedSum += fixed[k];
                    weightSum += weight[k];
                    mostWeight = std::max(mostWeight, weight[k]);
                }
                if (ratio < 1)
                {
                    if (fixedSum >= need)
                        continue;
                    if (weightSum == 0)
                    {
                        // The missing width is split evenly and the remainder goes to the first
                        // column: three columns of 20 for a need of 100 become 34, 33 and 33.
                        const int64_t missing = need - fixedSum;
                        for (int32_t k = c; k < c + span; ++k)
                            fixed[k] = ClampToInt(fixed[k] + missing / span);
                        fixed[c] = ClampToInt(fixed[c] + missing % span);
                    }
                    else
                    {
                        for (int32_t k = c; k < c + span; ++k)
                            if (weight[k] == 0)
                                need -= fixed[k];
                        // For a weighted column, fixed is a lower limit that the final width
                        // respects, not its width.
                        for (int32_t k = c; k < c + span; ++k)
                            if (weight[k] > 0)
                                fixed[k] = std::max(fixed[k], ClampToInt(weight[k] * need / weightSum));
                    }
                }
                else if (ratio > mostWeight)
                    weight[c] = ratio;
            }
        }
        // A single group is accepted without a test, which guarantees that the loop ends.
        if (groups == 1)
            break;
        // Does this number of groups fit the width?
        int64_t room = areaWidth;
        int32_t usedCount = 0;
        int64_t mostProduct = 0;
        int32_t leastWeight = INT32_MAX;
        int32_t weightedCount = 0;
        for (int32_t c = 0; c < lineColumns; ++c)
        {
            if (coverage[c] > 0)
                ++usedCount;
            if (weight[c] > 0 && !allShare)
            {
                mostProduct = std::max(mostProduct, int64_t(weight[c]) * minimal[c]);
                leastWeight = std::min(leastWeight, weight[c]);
                ++weightedCount;
            }
            else
                room -= minimal[c];
        }
        room -= int64_t(std::max(0, usedCount - 1)) * columnGap;
        // Charges each weighted column the same estimate, the largest product of weight and
        // minimal width over the least weight. Weights 1 and 2 with minimal widths 50 and 40 give
        // 80 / 1 * 2 = 160.
        const int64_t weightedNeed = weightedCount > 0 ? mostProduct / leastWeight * weightedCount : 0;
        if (room - weightedNeed >= 0)
            break;
        // Either goes down by one or halves, as in 8, 4, 2, 1.
        groups = (gridFlags & kShrinkGroupsByOne) ? groups - 1 : groups / 2;
        if (groups < 1)
            groups = 1;
    }

    // Line heights, weights and plastic state.
    Scratch lineWeight;
    Fill(lineWeight, lines);
    for (int32_t l = 0; l < lines; ++l)
    {
        Row& line = rows[l];
        // From here on rows[l] describes line l of the chosen grouping, and the positions below
        // are computed from it.
        line = {0, true};
        for (int32_t c = 0; c < lineColumns; ++c)
        {
            const ZeControl* ctl = cellAt(l, c);
            if (!IsVisible(ctl) || RowSpan(ctl) >= 2)
                continue;
            if (!ctl->flags.plastic)
                line.allPlastic = false;
            const int32_t height = IsCollapsed(ctl) ? ctl->collapsedSize.height : ctl->size.height;
            line.height = std::max(line.height, height + 2 * ctl->effectiveBorder.y);
            lineWeight[l] = std::max(lineWeight[l], RatioY(ctl));
        }
    }

    if (gridFlags & kVerticalFill)
    {
        // Lines without a ratio keep their height; the others share the rest, and their share
        // replaces the height of their controls even when it is smaller.
        int64_t room = rect.GetHeight();
        int64_t weightTotal = 0;
        int32_t counted = 0;
        for (int32_t l = 0; l < lines; ++l)
        {
            if (lineWeight[l] > 0)
            {
                weightTotal += lineWeight[l];
                ++counted;
            }
            else
            {
                room -= rows[l].height;
                if (rows[l].height > 0)
                    ++counted;
            }
        }
        room -= int64_t(counted - 1) * rowGap;
        // Dividing by the weight still left loses no pixel: a room of 100 for three equal weights
        // gives 33, 33 and 34.
        for (int32_t l = 0; l < lines && weightTotal > 0; ++l)
        {
            if (lineWeight[l] <= 0)
                continue;
            const int32_t height = ClampToInt(room * lineWeight[l] / weightTotal);
            rows[l].height = height;
            room -= height;
            weightTotal -= lineWeight[l];
        }
    }

    // Column widths: fixed columns keep their width, weighted ones share the rest.
    Scratch widths;
    Fill(widths, lineColumns);
    {
        int64_t room = areaWidth;
        int32_t usedCount = 0;
        int64_t weightTotal = 0;
        for (int32_t c = 0; c < lineColumns; ++c)
        {
            if (coverage[c] > 0)
                ++usedCount;
            weightTotal += weight[c];
            if (allShare)
                room -= minimal[c];
            else if (weight[c] == 0)
                room -= fixed[c];
        }
        room -= int64_t(std::max(0, usedCount - 1)) * columnGap;
        for (int32_t c = 0; c < lineColumns; ++c)
        {
            if (weight[c] == 0)
            {
                widths[c] = fixed[c];
                continue;
            }
            const int64_t share = weightTotal > 0 ? room * weight[c] / weightTotal : 0;
            weightTotal -= weight[c];
            if (allShare)
            {
                widths[c] = ClampToInt(std::max(fixed[c], minimal[c]) + share);
                room -= share;
            }
            else
            {
                // A column whose lower limit exceeds its share takes the limit, and later columns
                // share what remains. With a room of 300, equal weights and limits of 200 and 0,
                // the widths are 200 and 100.
                widths[c] = ClampToInt(std::max<int64_t>(fixed[c], share));
                room -= widths[c];
            }
        }
    }

    // Lines of plastic controls only take the plastic heights for their columns' widths.
    for (int32_t l = 0; l < lines; ++l)
    {
        // Runs after the widths are settled because the plastic heights depend on them; it also
        // replaces a height given by the vertical fill.
        if (!rows[l].allPlastic)
            continue;
        int32_t height = 0;
        bool any = false;
        for (int32_t c = 0; c < lineColumns; ++c)
        {
            ZeControl* ctl = cellAt(l, c);
            if (IsVisible(ctl) && RowSpan(ctl) < 2 && ctl->flags.plastic)
            {
                height = std::max(height, ctl->GetPlasticExtent(0, widths[c]));
                any = true;
            }
        }
        if (any)
            rows[l].height = height;
    }

    Scratch starts;
    // The extra entry is the end of the last column, so that starts[c + span] exists for a control
    // reaching the right edge.
    Fill(starts, lineColumns + 1);
    {
        int64_t x = rect.x1;
        for (int32_t c = 0; c < lineColumns; ++c)
        {
            starts[c] = ClampToInt(x);
            x += widths[c];
            if (coverage[c] > 0)
                x += columnGap;
        }
        starts[lineColumns] = ClampToInt(x);
    }
    Scratch tops;
    Fill(tops, lines);
    int64_t y = rect.y1;
    for (int32_t l = 0; l < lines; ++l)
    {
        // A line of height 0 takes no gap and therefore shares its top with the next line.
        tops[l] = ClampToInt(y);
        if (rows[l].height > 0)
            y += rows[l].height + rowGap;
    }

    for (int32_t l = 0; l < lines; ++l)
    {
        for (int32_t c = 0; c < lineColumns; ++c)
        {
            ZeControl* ctl = cellAt(l, c);
            if (!IsVisible(ctl))
                continue;
            const int32_t span = ColumnSpan(ctl, lineColumns - c);
            // A row span that reaches past the last line ends there; the height below includes the
            // gaps between the spanned lines.
            const int32_t lineSpan = std::min(RowSpan(ctl), lines - l);
            int64_t height = int64_t(lineSpan - 1) * rowGap;
            for (int32_t k = l; k < l + lineSpan; ++k)
                height += rows[k].height;
            ZeRect cell;
            cell.x1 = c == 0 ? rect.x1 : starts[c];
            // The gap after the last spanned column is taken off only where one was left: a column
            // that nothing covers (its controls sit in plastic-only lines) ends at its own width.
            const int32_t last = c + span - 1;
            // Cell edges are inclusive, hence the last - 1: a column of width 100 starting at 0
            // with a gap of 6 has its successor at 106 and ends at 99.
            cell.x2 = starts[c + span] - (coverage[last] > 0 ? columnGap : 0) - 1;
            cell.y1 = tops[l];
            cell.y2 = ClampToInt(tops[l] + height - 1);
            ctl->PlaceOverlayControl(cell);
        }
    }
    // The rest begins below the last line and its gap, and keeps the full width for the layouts
    // that follow.
    rect.y1 = ClampToInt(y);
    return rect;
}

uint8_t ZeLayoutGrid::GetResizeFlags()
{
    uint8_t bits = 0;
    for (ZeControl* ctl : cells)
    {
        if (!IsVisible(ctl))
            continue;
        // A ratio alone is not enough: the control must itself be able to use more room. Height is
        // reported only with vertical fill, because otherwise Place gives extra height to no line.
        if (RatioX(ctl) > 0 && (ctl->GetResizeFlags() & 1))
            bits |= 1;
        if ((gridFlags & kVerticalFill) && RatioY(ctl) > 0 && (ctl->GetResizeFlags() & 2))
            bits |= 2;
    }
    return bits;
}
