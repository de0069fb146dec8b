// Tests of the check grid: toggle and column-exclusive modes, the events they fire, the active
// range, hits, linked label columns, dots metrics and a painted grid.
#include "controls/ZeCheckGrid.h"

#include "ZeControlsTestSupport.h"
#include "graphics/ZeBitmap.h"
#include "platform/ZeWindowMessages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::Message;
using controlstest::Send;
using controlstest::StyledScope;

struct Events
{
    std::vector<std::pair<int32_t, int32_t>> cells;
    int32_t changes = 0;
    void Attach(ZeCheckGrid& g)
    {
        g.CellEvent.AddHandler(&g, [this](ZeControlEventArgs& a) { cells.emplace_back(a.point.x, a.point.y); });
        g.ChangeEvent.AddHandler(&g, [this](ZeControlEventArgs&) { ++changes; });
    }
};

TEST(ZeCheckGrid, AToggleMaskRowInvertsBitsOnClicksAndIgnoresDrags)
{
    StyledScope scope;
    auto window = scope.MakeWindow("W");
    uint32_t mask = 0;
    ZeCheckGrid* grid = ZeCheckGrid::ZeCheckGrid_Mask(window.get(), ZeString("Channels"), &mask, 16, false);
    grid->options |= ZeCheckGrid::kToggle;
    for (int32_t i = 0; i < 16; ++i)
        grid->columnLabels[static_cast<size_t>(i)] = ZeString::FromInteger(i + 1);
    grid->clientRect = ZeRect{0, 0, 160, 19};
    Events events;
    events.Attach(*grid);
    grid->UpdateMetrics();
    const int32_t y = grid->columnLabelHeight + 2;
    // Column 3 is the bit 2 (columns of 10 pixels).
    Send(*grid, Message(ZeControlMessage::LeftDown, 25, y));
    EXPECT_EQ(mask, 4u);
    ASSERT_EQ(events.cells.size(), 1u);
    EXPECT_EQ(events.cells[0], std::make_pair(2, 0));
    EXPECT_EQ(events.changes, 1);
    Send(*grid, Message(ZeControlMessage::LeftUp, 25, y));
    Send(*grid, Message(ZeControlMessage::RightDown, 25, y));
    EXPECT_EQ(mask, 0u);
    grid->flags.leftPressed = true;
    Send(*grid, Message(ZeControlMessage::MouseMove, 55, y));
    EXPECT_EQ(mask, 0u);
    // A mask never takes more than 32 columns.
    uint32_t wide = 0;
    EXPECT_EQ(ZeCheckGrid::ZeCheckGrid_Mask(window.get(), ZeString("W"), &wide, 40, false)->GetGridSize().width, 32);
}

TEST(ZeCheckGrid, OnePerColumnClearsTheColumnFirstAndCannotTurnOff)
{
    StyledScope scope;
    auto window = scope.MakeWindow("W");
    bool flags[3][4] = {};
    auto* grid = new ZeCheckGrid(window.get(), ZeString("Steps"), 4, 3, true);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c)
            grid->SetCellPointer(ZeGridCell{c, r}, &flags[r][c]);
    grid->options = ZeCheckGrid::kOnePerColumn | ZeCheckGrid::kSquares;
    grid->clientRect = ZeRect{0, 0, 39, 29};
    flags[0][1] = true;
    Events events;
    events.Attach(*grid);
    // Column 1, row 2.
    Send(*grid, Message(ZeControlMessage::LeftDown, 15, 25));
    EXPECT_FALSE(flags[0][1]);
    EXPECT_TRUE(flags[2][1]);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 0}, {1, 1}, {1, 2}, {1, 2}};
    EXPECT_EQ(events.cells, expected);
    EXPECT_EQ(events.changes, 1);
    // Without "may turn off" right clicks and Ctrl clicks do nothing.
    events.cells.clear();
    Send(*grid, Message(ZeControlMessage::RightDown, 15, 25));
    Send(*grid, Message(ZeControlMessage::LeftDown, 15, 25, kModifierControl));
    EXPECT_TRUE(flags[2][1]);
    EXPECT_TRUE(events.cells.empty());
    // Cells outside the active range ignore clicks and show the plain cursor.
    grid->lastActiveColumn = 2;
    Send(*grid, Message(ZeControlMessage::LeftDown, 35, 5));
    EXPECT_FALSE(flags[0][3]);
    EXPECT_NE(grid->GetHitTestCode(ZePoint{35, 5}, nullptr), 4);
    EXPECT_EQ(grid->GetHitTestCode(ZePoint{5, 5}, nullptr), 4);
}

TEST(ZeCheckGrid, DragsPaintValuesAndLinkedGridsShareTheLabelColumn)
{
    StyledScope scope;
    auto window = scope.MakeWindow("W");
    bool a[1][4] = {};
    auto* top = new ZeCheckGrid(window.get(), ZeString("A"), 4, 1, false);
    auto* bottom = new ZeCheckGrid(window.get(), ZeString("B"), 4, 1, false);
    for (int32_t c = 0; c < 4; ++c)
        top->SetCellPointer(ZeGridCell{c, 0}, &a[0][c]);
    top->rowLabels[0] = ZeString("Velocity");
    bottom->rowLabels[0] = ZeString("V");
    ZeCheckGrid::LinkGrids({top, bottom});
    top->UpdateMetrics();
    bottom->UpdateMetrics();
    EXPECT_GT(top->rowLabelWidth, bottom->rowLabelWidth);
    EXPECT_EQ(bottom->GetLabelMetrics().width, top->rowLabelWidth);

    const int32_t x0 = top->GetLabelMetrics().width;
    top->clientRect = ZeRect{0, 0, x0 + 40, 9};
    top->flags.leftPressed = true;
    for (int32_t x : {x0 + 2, x0 + 12, x0 + 22})
        Send(*top, Message(ZeControlMessage::MouseMove, x, 5));
    EXPECT_TRUE(a[0][0] && a[0][1] && a[0][2]);
    EXPECT_FALSE(a[0][3]);
    top->flags.leftPressed = false;
    top->flags.rightPressed = true;
    Send(*top, Message(ZeControlMessage::MouseMove, x0 + 12, 5));
    EXPECT_FALSE(a[0][1]);

    // Dots make the natural sizes odd.
    bottom->options &= static_cast<uint8_t>(~ZeCheckGrid::kSquares);
    bottom->columnLabels[0] = ZeString("x");
    bottom->UpdateMetrics();
    EXPECT_EQ(bottom->cellWidth % 2, 1);
    EXPECT_EQ(bottom->rowHeight % 2, 1);
}

TEST(ZeCheckGrid, PaintsBandsEmphasisAndCells)
{
    StyledScope scope;
    auto window = scope.MakeWindow("W");
    bool cells[2][8] = {};
    cells[0][0] = cells[1][5] = true;
    auto* grid = new ZeCheckGrid(window.get(), ZeString("G"), 8, 2, true);
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 8; ++c)
            grid->SetCellPointer(ZeGridCell{c, r}, &cells[r][c]);
    grid->highlightedColumns = {2};
    grid->clientRect = ZeRect{0, 0, 160, 40};
    ZeBitmap bitmap = controlstest::PaintAlone(*grid, ZeSize{161, 41}, ZeColor::FromRGBA(20, 20, 24, 255));
    bitmap.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("checkgrid.png")));
    const ZeColor background = ZeColor::FromRGBA(20, 20, 24, 255);
    // An on cell is filled inside its inset; an off cell's inside stays the background.
    EXPECT_NE(bitmap.GetPixel(10, 10), background);
    EXPECT_EQ(bitmap.GetPixel(90, 10), background);
}
} // namespace
