// ZeCheckGrid: cells, metrics, linked label columns, painting and the click and drag edits.
#include "controls/ZeCheckGrid.h"

#include "controls/ZeStandardControls_Internal.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePaintDispatch.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>

namespace
{
using namespace ze::detail;

// Maps a rectangle of on/off cells onto bool pointers, or onto the bits of one 32-bit word, and
// lets the mouse edit them. GetGridSize, GetCell and SetCell hide which storage is in use, so
// layout, painting and editing work the same for both. UpdateMetrics measures the labels,
// GetLabelMetrics takes the maxima over the linked ring, and GetGeometry turns the result into
// pixel edges shared by PaintContents and CellFromPoint. A mouse message goes through
// CellFromPoint to ApplyMouse, which writes through SetCell and then raises the change event and
// repaints.
constexpr int32_t kSmallFont = 3;

ZeColor Alpha(ZeColor c, int32_t a) noexcept
{
    c.a = static_cast<uint8_t>(a);
    return c;
}

// Picks a colour that stands out against c, judged by its strongest channel m: black from 128 up,
// white for pure black, otherwise the same hue scaled until m reaches 255. For example (64, 32, 0)
// becomes (255, 127, 0). The zero test also guards the division.
ZeColor Contrast(ZeColor c) noexcept
{
    const int32_t m = std::max({c.r, c.g, c.b});
    if (m >= 128)
        return ZeColor::FromRGBA(0, 0, 0, 255);
    if (m == 0)
        return ZeColor::FromRGBA(255, 255, 255, 255);
    return ZeColor::FromRGBA(static_cast<uint8_t>(c.r * 255 / m), static_cast<uint8_t>(c.g * 255 / m),
                             static_cast<uint8_t>(c.b * 255 / m), 255);
}

// Tells whether a boundary gets a strong line. Group 4 marks 0, 4, 8 and so on; group 0 marks just
// the far edge of the active range, and is tested first because the remainder by zero is
// undefined.
bool IsEmphasis(int32_t boundary, int32_t group, int32_t last) noexcept
{
    return group == 0 ? boundary == last + 1 : boundary % group == 0;
}
} // namespace

ZeCheckGrid::ZeCheckGrid(ZeControl* parent, const ZeString& id, int32_t columns, int32_t rows, bool plainBackground)
    : ZeControl(parent, id)
{
    controlType = plainBackground ? 1 : 4;
    flags.tabStop = false;
    flags.captionTextOption = false;
    ResizeTable(std::max(columns, 0), std::max(rows, 0));
    ResetActiveRange();
}

ZeCheckGrid* ZeCheckGrid::ZeCheckGrid_Mask(ZeControl* parent, const ZeString& id, uint32_t* maskWord, int32_t bitCount,
                                           bool plainBackground)
{
    auto* grid = new ZeCheckGrid(parent, id, 0, 0, plainBackground);
    grid->mask = maskWord;
    // A mask word holds at most 32 columns.
    grid->maskBits = std::clamp(bitCount, 1, kMaxMaskBits);
    grid->rowLabels.assign(1, ZeString());
    grid->columnLabels.assign(static_cast<size_t>(grid->maskBits), ZeString());
    // The constructor set the range for a 0 x 0 table, so it is computed again now that the mask
    // and its width are known. With 16 bits it spans columns 0 to 15 of row 0.
    grid->ResetActiveRange();
    return grid;
}

// Walks from the successor round to the predecessor and links that past this grid. In a ring of
// two the survivor gets null instead of a link to itself.
ZeCheckGrid::~ZeCheckGrid()
{
    // A ring that still holds this grid skips it.
    if (nextLinked)
    {
        ZeCheckGrid* g = nextLinked;
        while (g->nextLinked && g->nextLinked != this)
            g = g->nextLinked;
        if (g->nextLinked == this)
            g->nextLinked = nextLinked == g ? nullptr : nextLinked;
    }
}

// Leaves the active range as it is, so a resize is followed by ResetActiveRange, as in the
// constructor. The labels are cut or extended along with the cells.
void ZeCheckGrid::ResizeTable(int32_t columns, int32_t rows)
{
    m_cells.resize(static_cast<size_t>(rows));
    for (auto& row : m_cells)
        row.resize(static_cast<size_t>(columns), nullptr);
    rowLabels.resize(static_cast<size_t>(rows));
    columnLabels.resize(static_cast<size_t>(columns));
}

void ZeCheckGrid::SetCellPointer(ZeGridCell cell, bool* flag)
{
    const ZeSize s = GetGridSize();
    // The mask form has no pointer table to store into, so binding is ignored there, as it is
    // outside the table.
    if (mask || cell.column < 0 || cell.row < 0 || cell.column >= s.width || cell.row >= s.height)
        return;
    m_cells[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.column)] = flag;
}

ZeSize ZeCheckGrid::GetGridSize() const noexcept
{
    if (mask)
        return ZeSize{maskBits, 1};
    // The column count is read from the first row, so a table without rows reports (0, 0) whatever
    // column count it was given.
    return ZeSize{m_cells.empty() ? 0 : static_cast<int32_t>(m_cells[0].size()), static_cast<int32_t>(m_cells.size())};
}

bool ZeCheckGrid::GetCell(ZeGridCell cell) const noexcept
{
    // The row plays no part in the mask form. The remainder keeps the shift count below 32; column
    // 5 tests bit 0x20.
    if (mask)
        return cell.column >= 0 && ((*mask >> (cell.column % 32)) & 1u) != 0;
    const ZeSize s = GetGridSize();
    if (cell.column < 0 || cell.row < 0 || cell.column >= s.width || cell.row >= s.height)
        return false;
    const bool* flag = m_cells[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.column)];
    // An unbound cell reads as off.
    return flag && *flag;
}

void ZeCheckGrid::SetCell(ZeGridCell cell, bool value)
{
    if (mask)
    {
        if (cell.column >= 0)
        {
            const uint32_t bit = 1u << (cell.column % 32);
            *mask = value ? (*mask | bit) : (*mask & ~bit);
        }
    }
    else
    {
        const ZeSize s = GetGridSize();
        if (cell.column >= 0 && cell.row >= 0 && cell.column < s.width && cell.row < s.height)
            if (bool* flag = m_cells[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.column)])
                *flag = value;
    }
    // The event follows even when the value did not change or the cell is unbound, so handlers
    // can't take it as proof of a change.
    ZeControlEventArgs args;
    args.control = this;
    args.point = ZePoint{cell.column, cell.row};
    CellEvent.ExecuteImmediately(args);
}

// Both ends of the range are inclusive. An empty grid ends at -1, which leaves no cell active.
void ZeCheckGrid::ResetActiveRange() noexcept
{
    const ZeSize s = GetGridSize();
    firstActiveColumn = 0;
    firstActiveRow = 0;
    lastActiveColumn = s.width - 1;
    lastActiveRow = s.height - 1;
}

bool ZeCheckGrid::IsCellActive(ZeGridCell cell) const noexcept
{
    return cell.column >= firstActiveColumn && cell.column <= lastActiveColumn && cell.row >= firstActiveRow &&
           cell.row <= lastActiveRow;
}

// Three grids become A to B to C and back to A. A list of one clears that grid's link.
void ZeCheckGrid::LinkGrids(const std::vector<ZeCheckGrid*>& grids)
{
    for (size_t i = 0; i < grids.size(); ++i)
        grids[i]->nextLinked = grids.size() > 1 ? grids[(i + 1) % grids.size()] : nullptr;
}

// Refreshes the stored sizes that GetLabelMetrics and GetContentMinimalSize rely on; it has to run
// again after labels, style or options change.
void ZeCheckGrid::UpdateMetrics()
{
    ZeScopedControlDrawer measuring(this);
    ZeDrawer& drawer = measuring.Get();
    ZeFont* font = drawer.GetStyleFont(kSmallFont);
    int32_t fontHeight = 0;
    if (font)
    {
        int32_t w = 0;
        font->GetTextExtent(ZeString("Ag"), w, fontHeight);
    }
    // Reports the widest text and, separately, whether there is a non-empty label, so labels count
    // as present even when no font is available to measure them.
    auto widest = [&](const std::vector<ZeString>& labels, bool& any)
    {
        int32_t w = 0;
        any = false;
        for (const ZeString& label : labels)
            if (!label.IsEmpty())
            {
                any = true;
                if (font)
                    w = std::max(w, font->GetTextWidth(label));
            }
        return w;
    };
    const int32_t rowLabelText = widest(rowLabels, hasRowLabels);
    rowLabelWidth = hasRowLabels ? rowLabelText + 4 : 0;
    const int32_t ten = drawer.ScaleY(10);
    rowHeight = hasRowLabels ? std::max(ten, fontHeight) : ten;
    const int32_t columnLabelText = widest(columnLabels, hasColumnLabels);
    // All columns share one width, so the longest column label sets it for the whole grid.
    cellWidth = std::max(drawer.ScaleX(10), columnLabelText);
    if (hasColumnLabels)
    {
        cellWidth += 4;
        columnLabelHeight = fontHeight;
    }
    else
        columnLabelHeight = 0;
    // Round cells get odd sizes: 10 becomes 11, while 11 stays.
    if (!(options & kSquares))
    {
        rowHeight |= 1;
        cellWidth |= 1;
    }
}

// Measures the other grids of the ring afresh but takes this grid's stored values, so
// UpdateMetrics must have run on this one before. The walk ends at this grid or at a null link.
ZeSize ZeCheckGrid::GetLabelMetrics()
{
    ZeSize result{rowLabelWidth, rowHeight};
    for (ZeCheckGrid* g = nextLinked; g && g != this; g = g->nextLinked)
    {
        g->UpdateMetrics();
        result.width = std::max(result.width, g->rowLabelWidth);
        result.height = std::max(result.height, g->rowHeight);
    }
    return result;
}

ZeSize ZeCheckGrid::GetContentMinimalSize(ZeSize size)
{
    UpdateMetrics();
    const ZeSize labels = GetLabelMetrics();
    const ZeSize s = GetGridSize();
    // Without kCompact each cell gets 4 extra pixels both ways. For 16 x 1 unlabelled cells of 10
    // x 10 that is 224 x 14 instead of 160 x 10.
    const ZeSize need =
        (options & kCompact)
            ? ZeSize{labels.width + cellWidth * s.width, columnLabelHeight + labels.height * s.height}
            : ZeSize{labels.width + s.width * (cellWidth + 4), columnLabelHeight + s.height * (labels.height + 4)};
    return ZeSize{std::max(size.width, need.width), std::max(size.height, need.height)};
}

void ZeCheckGrid::UpdateClipRect()
{
    ZeControl::UpdateClipRect();
    UpdateMetrics();
}

ZeCheckGrid::Geometry ZeCheckGrid::GetGeometry()
{
    const ZeSize labels = GetLabelMetrics();
    const ZeSize s = GetGridSize();
    // The cells share whatever the labels leave of the client area. Edges are computed from the
    // total, so rounding doesn't add up: 3 columns from 20 to 120 have edges at 20, 53, 86 and
    // 120. At least one column and row are stored because ColumnX and RowY divide by them.
    return Geometry{clientRect.x1 + labels.width,
                    clientRect.y1 + columnLabelHeight,
                    clientRect.x2,
                    clientRect.y2,
                    std::max(s.width, 1),
                    std::max(s.height, 1)};
}

ZeGridCell ZeCheckGrid::CellFromPoint(ZePoint p)
{
    const Geometry g = GetGeometry();
    const ZeSize s = GetGridSize();
    // The far edges count as inside. An area without width or height is refused here, before the
    // divisions below.
    if (s.width <= 0 || s.height <= 0 || p.x < g.gx || p.x > g.x2 || p.y < g.gy || p.y > g.y2 || g.x2 <= g.gx ||
        g.y2 <= g.gy)
        return ZeGridCell{};
    // With 4 columns from 20 to 120, x = 70 gives column 2. At x = 120 the quotient is 4, which
    // the minimum brings back to column 3.
    ZeGridCell cell{std::min((p.x - g.gx) * s.width / (g.x2 - g.gx), s.width - 1),
                    std::min((p.y - g.gy) * s.height / (g.y2 - g.gy), s.height - 1)};
    // Inactive cells are reported as no cell, which is what keeps clicks and drags from editing
    // them.
    return IsCellActive(cell) ? cell : ZeGridCell{};
}

void ZeCheckGrid::ApplyMouse(ZeGridCell cell, bool on)
{
    // Turning off needs kMayTurnOff. In toggle mode on has no other effect, since the cell is
    // simply flipped.
    if (!on && !(options & kMayTurnOff))
        return;
    if (options & kToggle)
        SetCell(cell, !GetCell(cell));
    else
    {
        if (on)
        {
            const ZeSize s = GetGridSize();
            const bool perColumn = (options & kOnePerColumn) != 0;
            const bool perRow = (options & kOnePerRow) != 0;
            // Clears the rivals first, so the chosen cell ends up on although it is cleared too.
            // With both flags the whole grid is cleared, leaving a single cell on. Each clear
            // fires CellEvent: on 4 rows kOnePerColumn gives 4 clears and then the set.
            for (int32_t r = 0; r < s.height; ++r)
                for (int32_t c = 0; c < s.width; ++c)
                    if ((perColumn && perRow) || (perColumn && !perRow && c == cell.column) ||
                        (perRow && !perColumn && r == cell.row))
                        SetCell(ZeGridCell{c, r}, false);
        }
        SetCell(cell, on);
    }
    FireChangeEvent();
    Invalidate();
}

void ZeCheckGrid::PaintContents(ZeDrawer& drawer)
{
    const ZeSize s = GetGridSize();
    if (s.width <= 0 || s.height <= 0)
        return;
    const Geometry g = GetGeometry();
    const int32_t W = g.x2 - g.gx;
    const int32_t H = g.y2 - g.gy;
    const ZeColor c = drawer.GetStyleColor(1);
    // The tints follow the style colour's own alpha: 255 gives 40 for a2, 120 for a3 and 9 for a1.
    const int32_t a2 = ((c.a + 1) * 40) / 256;
    const int32_t a3 = ((c.a + 1) * 120) / 256;
    const int32_t a1 = ((a3 + 1) * 20) / 256;
    const ZeColor k = Contrast(c);
    const ZeColor dim = Alpha(c, a2);
    const BlendMode blend = BlendMode::AlphaBlend;
    ZeFont* font = drawer.GetStyleFont(kSmallFont);
    if (font && hasColumnLabels)
        for (int32_t i = 0; i < s.width && i < static_cast<int32_t>(columnLabels.size()); ++i)
            if (!columnLabels[static_cast<size_t>(i)].IsEmpty())
                drawer.AlignedTextOut(*font, ZeRect{g.ColumnX(i), clientRect.y1, g.ColumnX(i + 1), g.gy},
                                      columnLabels[static_cast<size_t>(i)], 25,
                                      i >= firstActiveColumn && i <= lastActiveColumn ? c : dim, blend);
    if (font && hasRowLabels)
        for (int32_t j = 0; j < s.height && j < static_cast<int32_t>(rowLabels.size()); ++j)
            if (!rowLabels[static_cast<size_t>(j)].IsEmpty())
                drawer.AlignedTextOut(*font, ZeRect{clientRect.x1, g.RowY(j), g.gx, g.RowY(j + 1)},
                                      rowLabels[static_cast<size_t>(j)], 25,
                                      j >= firstActiveRow && j <= lastActiveRow ? c : dim, blend);
    // Painting runs from back to front: stripes, highlights, thin lines, strong lines, then the
    // cells that are on.
    for (int32_t i = 1; i < s.width; i += 2)
        drawer.FillRectangle(ZeRect{g.ColumnX(i), g.gy, g.ColumnX(i + 1), g.y2}, Alpha(k, a1), blend);
    for (int32_t j = 1; j < s.height; j += 2)
        drawer.FillRectangle(ZeRect{g.gx, g.RowY(j), g.x2, g.RowY(j + 1)}, Alpha(k, a1), blend);
    const int32_t activeX1 = g.ColumnX(firstActiveColumn);
    // The last active index is inclusive, so the far edge is the start of the next column.
    const int32_t activeX2 = g.ColumnX(lastActiveColumn + 1);
    const int32_t activeY1 = g.RowY(firstActiveRow);
    const int32_t activeY2 = g.RowY(lastActiveRow + 1);
    for (int32_t j : highlightedRows)
        if (j >= 0 && j < s.height)
            drawer.FillRectangle(ZeRect{activeX1, g.RowY(j), activeX2, g.RowY(j + 1)}, Alpha(k, a2), blend);
    for (int32_t i : highlightedColumns)
        if (i >= 0 && i < s.width)
            drawer.FillRectangle(ZeRect{g.ColumnX(i), activeY1, g.ColumnX(i + 1), activeY2}, Alpha(k, a2), blend);
    // The loop includes s.width because n columns have n + 1 boundaries.
    for (int32_t i = 0; i <= s.width; ++i)
        drawer.VerticalLine(g.ColumnX(i), g.gy, g.y2, Alpha(k, a2), blend);
    for (int32_t j = 0; j <= s.height; ++j)
        drawer.HorizontalLine(g.gx, g.RowY(j), g.x2, Alpha(k, a2), blend);
    for (int32_t i = firstActiveColumn; i <= lastActiveColumn + 1; ++i)
        if (IsEmphasis(i, columnGroup, lastActiveColumn))
            drawer.VerticalLine(g.ColumnX(i), activeY1, activeY2, Alpha(k, a3), blend);
    for (int32_t j = firstActiveRow; j <= lastActiveRow + 1; ++j)
        if (IsEmphasis(j, rowGroup, lastActiveRow))
            drawer.HorizontalLine(activeX1, g.RowY(j), activeX2, Alpha(k, a3), blend);
    const int32_t inset = (options & kCompact) ? 1 : 2;
    for (int32_t j = 0; j < s.height; ++j)
        for (int32_t i = 0; i < s.width; ++i)
        {
            const ZeGridCell cell{i, j};
            if (!GetCell(cell))
                continue;
            const ZeColor color = IsCellActive(cell) ? c : dim;
            if (options & kSquares)
                drawer.FillRectangle(
                    ZeRect{g.ColumnX(i) + inset, g.RowY(j) + inset, g.ColumnX(i + 1) - inset, g.RowY(j + 1) - inset},
                    color, blend);
            else
            {
                // Half a cell each way gives the centre. With W = 320 for 16 columns and H = 20
                // for one row, both halves are 10 and the radius is 6.
                const int32_t hx = W / (2 * g.columns);
                const int32_t hy = H / (2 * g.rows);
                drawer.FillCircle(ZePoint{g.ColumnX(i) + hx, g.RowY(j) + hy}, std::min(hx, hy) - 4, color, blend);
            }
        }
}

int32_t ZeCheckGrid::OnMessage(ZeControlMessage& message)
{
    // The cell is looked up anew for each message, so a drag edits whichever active cell is now
    // under the pointer.
    const ZeGridCell cell = CellFromPoint(ZePoint{message.x - windowPosition.x, message.y - windowPosition.y});
    if (!cell.IsValid())
        return ZeControl::OnMessage(message);
    const bool ctrl = (message.modifiers & kModifierControl) != 0;
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    case ZeControlMessage::LeftDoubleClick: ApplyMouse(cell, !ctrl); return 1;
    case ZeControlMessage::RightDown:
    case ZeControlMessage::RightDoubleClick: ApplyMouse(cell, false); return 1;
    case ZeControlMessage::LeftUp:
    case ZeControlMessage::RightUp: return 1;
    case ZeControlMessage::MouseMove:
        // A toggle happens on the press alone; if moves counted, a cell would flip again with each
        // move inside it.
        if (options & kToggle)
            return 1;
        if (flags.leftPressed)
            ApplyMouse(cell, !ctrl);
        else if (flags.rightPressed)
            ApplyMouse(cell, false);
        return 1;
    default: return ZeControl::OnMessage(message);
    }
}

// Uses the same lookup as OnMessage, so the special code covers exactly the cells that can be
// edited.
int32_t ZeCheckGrid::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    if (CellFromPoint(point).IsValid())
        return 4;
    return ZeControl::GetHitTestCode(point, cursor);
}

void ZeCheckGrid::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Check grid")));
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Check grid controls a grid of on/off values.")));
    if (options & kToggle)
        AddHelpItem(element, "<control>Left mouse button</control> toggles value of an item.");
    else
    {
        AddHelpItem(element, "<control>Left mouse button</control> click and drag turns the items on.");
        AddHelpItem(element, "<control>Right mouse button</control> click and drag turns the items off. You can also "
                             "use the <control>left mouse button while holding Ctrl key</control>.");
    }
}
