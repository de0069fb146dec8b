// ZeCheckGrid: a grid of on/off cells bound to the owner's flags or to the bits of one mask word.
#pragma once

#include "core/containers/ZeTaggedSlots.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <vector>

struct ZeControlMessage;

/// A cell of a check grid: column and row; (-1, -1) is no cell.
struct ZeGridCell
{
    int32_t column = -1;
    int32_t row = -1;
    bool IsValid() const noexcept { return column >= 0 && row >= 0; }
    bool operator==(const ZeGridCell&) const = default;
};

/// Shows and edits a rectangular grid of on/off values (step matrices, channel masks): each cell is
/// bound to a bool of the owner, or, in the mask form (one row, at most 32 columns), to one bit of
/// a mask word. Rows and columns may carry labels; an active range is editable while the rest is
/// dimmed; chosen rows and columns are tinted; grids linked in a ring share one label column. It
/// paints itself in colours derived from the style's colour 1.
///
/// Ownership: the bound flags and the mask word belong to the owner and must outlive the grid (the
/// owner rebinds cells when its data moves); linked grids are not owned. GUI thread.
class ZeCheckGrid : public ZeControl
{
public:
    static constexpr uint8_t kOnePerColumn = 0x01;
    static constexpr uint8_t kOnePerRow = 0x02;
    static constexpr uint8_t kMayTurnOff = 0x04;
    static constexpr uint8_t kSquares = 0x08;
    static constexpr uint8_t kCompact = 0x10;
    static constexpr uint8_t kToggle = 0x20;
    static constexpr int32_t kMaxMaskBits = 32;

    /// The table form: columns x rows unbound cells.
    ZeCheckGrid(ZeControl* parent, const ZeString& id, int32_t columns, int32_t rows, bool plainBackground);
    /// The mask form: one row of bitCount (1 to 32) columns over the mask word.
    static ZeCheckGrid* ZeCheckGrid_Mask(ZeControl* parent, const ZeString& id, uint32_t* mask, int32_t bitCount,
                                         bool plainBackground);
    ~ZeCheckGrid() override;

    /// Binds a cell of the table form to a flag of the owner (null unbinds it).
    void SetCellPointer(ZeGridCell cell, bool* flag);
    /// Resizes the table form; the remaining cells keep their flags, new ones are unbound.
    void ResizeTable(int32_t columns, int32_t rows);
    bool GetCell(ZeGridCell cell) const noexcept;
    /// Writes the cell (nothing for an unbound one), then fires the cell event at once.
    void SetCell(ZeGridCell cell, bool value);
    /// (columns, rows); (mask bits, 1) in the mask form.
    ZeSize GetGridSize() const noexcept;
    void ResetActiveRange() noexcept;
    bool IsCellActive(ZeGridCell cell) const noexcept;
    void UpdateMetrics();
    /// (row-label width, row height), the largest over the ring of linked grids.
    ZeSize GetLabelMetrics();
    /// (cell width, column-label height) of this grid.
    ZeSize GetCellMetrics() const noexcept { return ZeSize{cellWidth, columnLabelHeight}; }
    /// The active cell at a point in control coordinates, or (-1, -1).
    ZeGridCell CellFromPoint(ZePoint point);
    /// Links the grids into one ring (their label columns line up).
    static void LinkGrids(const std::vector<ZeCheckGrid*>& grids);

    /// The edit step of a click or drag over a cell.
    virtual void ApplyMouse(ZeGridCell cell, bool on);

    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override { return 3; }
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    void Actualise() override { Invalidate(); }
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;

    uint32_t* mask = nullptr;
    int32_t maskBits = 0;
    int32_t firstActiveColumn = 0;
    int32_t firstActiveRow = 0;
    int32_t lastActiveColumn = 0;
    int32_t lastActiveRow = 0;
    std::vector<ZeString> rowLabels;
    std::vector<ZeString> columnLabels;
    bool hasRowLabels = false;
    bool hasColumnLabels = false;
    int32_t rowLabelWidth = 0;
    int32_t rowHeight = 10;
    int32_t cellWidth = 10;
    int32_t columnLabelHeight = 0;
    int32_t rowGroup = 4;
    int32_t columnGroup = 4;
    std::vector<int32_t> highlightedRows;
    std::vector<int32_t> highlightedColumns;
    ZeCheckGrid* nextLinked = nullptr;
    /// Fired at once for every cell written: code 0, the grid as sender, the cell as point
    /// (column, row).
    ZeControlEvent CellEvent;
    uint8_t options = kMayTurnOff | kSquares;
    ZeTaggedSlots<8> attachments;

private:
    struct Geometry
    {
        int32_t gx;
        int32_t gy;
        int32_t x2;
        int32_t y2;
        int32_t columns;
        int32_t rows;
        int32_t ColumnX(int32_t i) const noexcept { return gx + (x2 - gx) * i / columns; }
        int32_t RowY(int32_t j) const noexcept { return gy + (y2 - gy) * j / rows; }
    };
    Geometry GetGeometry();

    std::vector<std::vector<bool*>> m_cells;
};
