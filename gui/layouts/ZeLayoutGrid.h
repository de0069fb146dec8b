// ZeLayoutGrid: controls in cells of a fixed number of columns and a growing number of rows.
#pragma once

#include "gui/layouts/ZeLayout.h"

#include <cstdint>

/// Arranges controls in cells of a fixed number of columns ("grid"). It takes a band at the top of
/// the rectangle it is given, as tall as its rows, and returns the rest below. Columns and rows size
/// themselves to their controls; weighted columns (and, with vertical fill, weighted rows) share what
/// is left. The rows may flow into several column groups side by side when the width allows.
/// A control's per-layout word holds its column span (low 16 bits) and row span (high 16 bits).
/// Like every layout it owns none of its controls. GUI thread only.
class ZeLayoutGrid : public ZeLayout
{
public:
    /// One row record: working values of Measure and Place.
    struct Row
    {
        int32_t height = 0;
        bool allPlastic = false;
    };

    /// Flag bits.
    static constexpr uint8_t kVerticalFill = 1;
    static constexpr uint8_t kLayoutSpaceBetweenColumns = 2;
    static constexpr uint8_t kAllColumnsShare = 4;
    static constexpr uint8_t kShrinkGroupsByOne = 8;
    /// The most columns a grid keeps (a column span is a signed 16-bit value).
    static constexpr int32_t kMaxColumns = 32767;

    /// A grid of the given columns (at least 1) with one empty row, listed in the control's layouts.
    ZeLayoutGrid(ZeControl* control, int32_t columns);

    /// The base keys, then "columns" (clears every cell) and "verticalfill".
    void LoadProperties(ZeXMLElement* element) override;
    /// "hspan" (the span, then the current cell moves on span - 1 cells) and "vspan".
    void LoadControlProperties(ZeControl* control, ZeXMLElement* element) override;
    /// Removes the control from the list and clears the first cell that holds it.
    void DetachControl(ZeControl* control) noexcept override;
    /// Puts the control into the current cell (detaching one already there) with spans 1 and moves
    /// to the next cell.
    void AddControl(ZeControl* control) override;
    void SetColumnSpan(ZeControl* control, int32_t span, bool advance) override;
    ZeRect Place(ZeControl* control, ZeRect rect) override;
    void Measure(ZeControl* control, ZeLayoutMeasure& measure, ZeSizeRule rule) override;
    uint8_t GetResizeFlags() override;

    /// Appends an empty row and makes its first cell current.
    void AddRow();
    /// Moves to the next cell (adding a row when the current row is past the last).
    void NextCell();
    void SkipCells(int32_t count);
    /// Moves to the first cell of the next row unless the current cell is the first of its row.
    void EndRow() noexcept;
    /// Adds the control spanning span columns (at most all), on a new row when it does not fit.
    void AddSpanning(ZeControl* control, int32_t span);
    /// Puts a control directly into a cell (adding rows up to it); the current cell stays.
    void SetCell(int32_t column, int32_t row, ZeControl* control);
    void SetCurrentCell(int32_t column, int32_t row) noexcept;
    /// Sets the number of columns (1 to kMaxColumns) and clears every cell: controls added before
    /// stay attached but are no longer placed.
    void SetColumns(int32_t count);
    /// Adds a plain 8 x 8 control spanning a whole row, a child of parent (or of the first control's
    /// parent). Throws "ZeLayoutGrid creating row to null." when there is neither.
    ZeControl* AddSeparatorRow(int32_t index, ZeControl* parent);

    int32_t GetColumns() const noexcept { return m_columns; }
    int32_t GetRowCount() const noexcept { return rows.Count(); }
    /// The control in a cell, or null (also outside the grid).
    ZeControl* GetCell(int32_t column, int32_t row) const noexcept;

    int32_t currentRow = 0;
    int32_t currentColumn = 0;
    ZeArray<Row> rows;
    ZeSmallArray<ZeControl*, 64> cells;
    uint8_t gridFlags = kShrinkGroupsByOne;
    int16_t columnGroups = 1;

private:
    /// Detaches a control already in the cell, then attaches the control there with spans 1.
    void PutIntoCell(int32_t index, ZeControl* control);
    void TakeCurrentCell(ZeControl* control);

    int32_t m_columns = 1;
};
