// ZeSplitter: a grid of cells separated by dividers that the user drags.
#pragma once

#include "controls/panels/ZePanel.h"

#include <cstdint>
#include <vector>

class ZeDrawer;
class ZeXMLElement;
struct ZeControlMessage;

/// Arranges its child controls in a grid of cells, rows × columns, separated by dividers that the
/// user drags. Columns and rows that may stretch share the length the fixed ones leave in
/// proportion to their sizes: before the first layout the sizes are weights (the cell controls'
/// layout ratios), from then on pixel sizes that every layout rescales. Minimal sizes of the cell
/// controls are kept as far as the stretching tracks can give way. The sizes are saved with the
/// window state ("row{0}", "columns{0}").
///
/// The cells do not own their controls: they are the splitter's children. Bound size doubles belong
/// to the caller and must outlive the splitter. GUI thread.
class ZeSplitter : public ZePanel
{
public:
    /// One size of a track: a double in own storage or bound to the caller's, and a changed mark.
    struct TrackSize
    {
        double own = 0.0;
        double* value = &own;
        bool changed = true;

        TrackSize() noexcept = default;
        TrackSize(const TrackSize& other) noexcept { *this = other; }
        TrackSize& operator=(const TrackSize& other) noexcept
        {
            own = other.own;
            value = other.value == &other.own ? &own : other.value;
            changed = other.changed;
            return *this;
        }
        void Set(double v) noexcept
        {
            *value = v;
            changed = true;
        }
        /// A size not above 1e-10 counts as unset.
        bool IsSet() const noexcept { return *value > 1e-10; }
    };

    /// A row or a column.
    struct Track
    {
        TrackSize size;
        TrackSize userSize;
        int32_t minimalSize = 1;
        bool stretchable = true;
    };

    struct Cell
    {
        int32_t minimalWidth = 1;
        int32_t minimalHeight = 1;
        bool stretch = true;
        ZeControl* control = nullptr;
    };

    /// Pixels added on each side of a divider's drawn width.
    static constexpr int32_t kDividerMargin = 2;

    ZeSplitter(ZeControl* parent, const ZeString& id, bool withCaption);

    /// Resizes the grid: cells that remain keep their controls, new tracks are unset and stretchable.
    void SetGridSize(int32_t columnCount, int32_t rowCount);
    /// Puts the control (a child, or null) into the cell; unset track sizes take its layout ratios.
    void SetCell(int32_t column, int32_t row, ZeControl* control);
    /// Stores the cell's stretch flag and answers whether it changed; every track is then stretchable
    /// exactly when one of its cells is.
    bool SetCellStretch(int32_t column, int32_t row, bool stretch);
    /// The first cell's column and row holding the control take its minimal size and borders.
    void FitCellToControl(ZeControl* control);

    /// The column and row divider under a point (control coordinates), -1 for none; with record the
    /// grab offset is remembered.
    void DividerAt(ZePoint point, bool record, int32_t& columnDivider, int32_t& rowDivider);
    /// Moves divider index of the tracks to the pointer coordinate p (from the inner edge, grab
    /// offset taken off); only the two neighbours change and never below their minimal sizes.
    static void MoveDivider(int32_t p, int32_t index, int32_t thickness, std::vector<Track>& tracks);
    /// Shares the length among the tracks (raised to their minimal sizes first).
    static void DistributeSizes(int32_t length, std::vector<Track>& tracks);

    int32_t GetColumnCount() const noexcept { return static_cast<int32_t>(columns.size()); }
    int32_t GetRowCount() const noexcept { return static_cast<int32_t>(rows.size()); }
    Cell& GetCell(int32_t column, int32_t row) noexcept
    {
        return cells[static_cast<size_t>(row * GetColumnCount() + column)];
    }
    /// Thickness of a vertical divider (between columns) and of a horizontal one (between rows).
    int32_t GetColumnDividerThickness() const noexcept;
    int32_t GetRowDividerThickness() const noexcept;

    void LoadProperties(ZeXMLElement& element) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override;
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    std::vector<Cell> cells;
    std::vector<Track> rows;
    std::vector<Track> columns;
    int32_t activeColumnDivider = -1;
    int32_t activeRowDivider = -1;
    ZePoint grabOffset;
    int32_t dividerMargin = kDividerMargin;

private:
    void UpdateMinimalSizes();
    void RelayoutIfShown();
};
