// Tests of the grid layout: cells and spans, measurement, placement, column groups and guards.
#include "gui/layouts/ZeLayoutGrid.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/gui/ZeLayoutTestSupport.h"

namespace
{
struct Grid : LayoutFixture
{
    void SetUp() override { SetSpacing(4, 2); } // rows 4 apart, columns 2

    ZeControl* Fill(int32_t width, int32_t height, int32_t ratioX = 0, int32_t ratioY = 100)
    {
        ZeControl* c = Child(width, height, ratioX, ratioY);
        c->layoutPlacement = 16; // fills its cell, so the control shows the cell
        return c;
    }
};

TEST_F(Grid, ControlsFillRowsAndSpansMoveTheCurrentCell)
{
    auto* grid = new ZeLayoutGrid(window.get(), 2);
    ZeControl* c[5];
    for (ZeControl*& control : c)
    {
        control = Fill(10, 10);
        grid->AddControl(control);
    }
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetCell(0, 2), c[4]);
    EXPECT_EQ(grid->GetCell(1, 2), nullptr);
    EXPECT_EQ(ZeLayout::GetCellLow(c[0]), 1);
    EXPECT_EQ(ZeLayout::GetCellHigh(c[0]), 1);

    auto* spans = new ZeLayoutGrid(window.get(), 2);
    ZeControl* a = Fill(10, 10);
    ZeControl* b = Fill(10, 10);
    spans->AddControl(a);
    spans->SetColumnSpan(a, 2, true);
    spans->AddControl(b);
    EXPECT_EQ(spans->GetCell(0, 1), b); // the span of 2 pushed b to the next row

    // A control put where another sits detaches that one; the current cell stays.
    ZeControl* f = Fill(10, 10);
    spans->SetCell(1, 3, f);
    spans->SetCell(0, 1, f);
    EXPECT_EQ(spans->GetRowCount(), 4);
    EXPECT_EQ(spans->GetCell(0, 1), f);
    EXPECT_FALSE(b->flags.layoutManaged);
    EXPECT_EQ(b->ownerLayout, nullptr);
    EXPECT_EQ(spans->currentRow, 1);
    EXPECT_EQ(spans->currentColumn, 1);

    // AddSpanning starts a new row when the span does not fit in the rest of this one.
    auto* third = new ZeLayoutGrid(window.get(), 3);
    ZeControl* d = Fill(10, 10);
    ZeControl* e = Fill(10, 10);
    third->AddControl(d);
    third->AddControl(Fill(10, 10));
    third->AddSpanning(e, 5);
    EXPECT_EQ(third->GetCell(0, 1), e);
    EXPECT_EQ(ZeLayout::GetCellLow(e), 3);
    EXPECT_EQ(third->currentRow, 2);
    EXPECT_EQ(third->currentColumn, 0);
}

TEST_F(Grid, FixedAndWeightedColumnsPlaceTheirCells)
{
    auto* grid = new ZeLayoutGrid(window.get(), 2);
    ZeControl* a = Fill(30, 10);
    ZeControl* b = Fill(20, 10, 100);
    ZeControl* c = Fill(40, 12);
    ZeControl* d = Fill(10, 10, 100);
    for (ZeControl* x : {a, b, c, d})
        grid->AddControl(x);

    ZeLayoutMeasure m;
    grid->MeasureFull(window.get(), m);
    EXPECT_EQ(m.consumedHeight, 30); // (10 + 4) + (12 + 4) - 4, then the gap below
    EXPECT_EQ(m.requiredWidth, 62);  // 40 + 20 + one gap of 2
    EXPECT_EQ(m.requiredHeight, 0);
    EXPECT_EQ(m.surplusTop, 4);

    const ZeRect left = grid->Place(window.get(), {0, 0, 199, 99});
    EXPECT_RECT(RectOf(a), 0, 0, 39, 9);
    EXPECT_RECT(RectOf(b), 42, 0, 199, 9);
    EXPECT_RECT(RectOf(c), 0, 14, 39, 25);
    EXPECT_RECT(RectOf(d), 42, 14, 199, 25);
    EXPECT_RECT(left, 0, 30, 199, 99);
}

TEST_F(Grid, SpanningControlsWidenTheirColumns)
{
    struct Case
    {
        const char* name;
        int32_t ratioB;
        int32_t expectedWidth;
    } const cases[] = {
        {"no weights: shared in proportion", 0, 102},
        {"a weighted column takes the need", 100, 102},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        auto holder = Holder();
        auto* grid = new ZeLayoutGrid(holder.get(), 2);
        ZeControl* a = Child(100, 10, 0, 100, holder.get());
        ZeControl* b = Child(20, 10, k.ratioB, 100, holder.get());
        ZeControl* c = Child(30, 10, 0, 100, holder.get());
        grid->AddSpanning(a, 2);
        grid->AddControl(b);
        grid->AddControl(c);
        ZeLayoutMeasure m;
        grid->MeasureMinimal(holder.get(), m);
        EXPECT_EQ(m.requiredWidth, k.expectedWidth);
    }

    // Placing: the missing width is split evenly over the spanned columns.
    auto* grid = new ZeLayoutGrid(window.get(), 2);
    ZeControl* a = Fill(100, 10);
    ZeControl* b = Fill(20, 10);
    ZeControl* c = Fill(30, 10);
    grid->AddSpanning(a, 2);
    grid->AddControl(b);
    grid->AddControl(c);
    grid->Place(window.get(), {0, 0, 199, 99});
    EXPECT_RECT(RectOf(a), 0, 0, 101, 9);
    EXPECT_RECT(RectOf(b), 0, 14, 44, 23);
    EXPECT_RECT(RectOf(c), 47, 14, 101, 23);
}

TEST_F(Grid, HiddenColumnsAndRowSpanningRows)
{
    auto* grid = new ZeLayoutGrid(window.get(), 2);
    ZeControl* a = Fill(30, 10);
    ZeControl* hidden = Fill(50, 10);
    hidden->flags.visible = false;
    grid->AddControl(a);
    grid->AddControl(hidden);
    ZeLayoutMeasure m;
    grid->MeasureFull(window.get(), m);
    EXPECT_EQ(m.requiredWidth, 30); // no width and no gap for the hidden column

    auto* tall = new ZeLayoutGrid(window.get(), 1);
    ZeControl* spanning = Fill(10, 10);
    ZeControl* b = Fill(10, 20);
    tall->AddControl(spanning);
    ZeLayout::SetCellHigh(spanning, 2);
    tall->AddControl(b);
    const ZeRect left = tall->Place(window.get(), {0, 0, 99, 99});
    // Row 0 holds only a control spanning two rows: height 0 and no gap.
    EXPECT_RECT(RectOf(b), 0, 0, 9, 19);
    EXPECT_RECT(RectOf(spanning), 0, 0, 9, 23);
    EXPECT_EQ(left.y1, 24);
}

TEST_F(Grid, ColumnGroupsFlowRowsSideBySideWhenTheWidthAllows)
{
    struct Case
    {
        const char* name;
        int32_t width;
        ZeRect secondRowFirst;
        int32_t bottom;
    } const cases[] = {
        {"wide: two groups", 200, {44, 0, 63, 9}, 28},
        {"narrow: one group", 50, {0, 14, 19, 23}, 56},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        auto holder = Holder();
        auto* grid = new ZeLayoutGrid(holder.get(), 2);
        grid->columnGroups = 2;
        ZeControl* c[8];
        for (ZeControl*& control : c)
        {
            control = Child(20, 10, 0, 100, holder.get());
            control->layoutPlacement = 16;
            grid->AddControl(control);
        }
        const ZeRect left = grid->Place(holder.get(), {0, 0, k.width - 1, 99});
        EXPECT_RECT(RectOf(c[2]), k.secondRowFirst.x1, k.secondRowFirst.y1, k.secondRowFirst.x2, k.secondRowFirst.y2);
        EXPECT_EQ(left.y1, k.bottom);
    }
}

TEST_F(Grid, VerticalFillSharesTheHeightByRowWeights)
{
    auto* grid = new ZeLayoutGrid(window.get(), 1);
    grid->gridFlags |= ZeLayoutGrid::kVerticalFill;
    ZeControl* a = Fill(10, 10, 0, 0);
    ZeControl* b = Fill(10, 10, 0, 100);
    ZeControl* c = Fill(10, 10, 0, 300);
    for (ZeControl* x : {a, b, c})
        grid->AddControl(x);
    const ZeRect left = grid->Place(window.get(), {0, 0, 49, 99});
    // 100 - 10 - 2 gaps of 4 = 82: 20 and 62.
    EXPECT_RECT(RectOf(a), 0, 0, 9, 9);
    EXPECT_RECT(RectOf(b), 0, 14, 9, 33);
    EXPECT_RECT(RectOf(c), 0, 38, 9, 99);
    EXPECT_EQ(left.y1, 104);
}

TEST_F(Grid, PlasticRowsTakeTheirHeightFromTheColumnWidth)
{
    auto* grid = new ZeLayoutGrid(window.get(), 1);
    auto* p = new PlasticControl(window.get(), 600);
    p->layoutPlacement = 16;
    grid->AddControl(p);
    // Only plastic controls: the accumulators stay as they are.
    ZeLayoutMeasure m;
    m.requiredWidth = 7;
    grid->MeasureFull(window.get(), m);
    EXPECT_EQ(m.consumedHeight, 0);
    EXPECT_EQ(m.requiredWidth, 7);
    EXPECT_EQ(m.surplusTop, 0);
    // Its column has no width: the cell is empty, never of negative width.
    grid->Place(window.get(), {0, 0, 99, 99});
    EXPECT_EQ(p->size.width, 0);

    ZeControl* fixed = Fill(30, 10);
    grid->AddControl(fixed);
    const ZeRect left = grid->Place(window.get(), {0, 0, 99, 99});
    // The plastic row is 600 / 30 = 20 high for the fixed control's column.
    EXPECT_RECT(RectOf(p), 0, 0, 29, 19);
    EXPECT_RECT(RectOf(fixed), 0, 24, 29, 33);
    EXPECT_EQ(left.y1, 38);
}

TEST_F(Grid, ColumnsBelowOneCountAsOneAndNothingDividesByZero)
{
    for (int32_t columns : {0, -3, INT32_MIN})
    {
        SCOPED_TRACE(columns);
        auto holder = Holder();
        auto* grid = new ZeLayoutGrid(holder.get(), columns);
        EXPECT_EQ(grid->GetColumns(), 1);
        grid->columnGroups = static_cast<int16_t>(columns == 0 ? 0 : -4);
        ZeControl* a = Child(10, 10, 100, 100, holder.get());
        ZeControl* b = Child(10, 10, -100, -5, holder.get());
        grid->AddControl(a);
        grid->AddControl(b);
        ZeLayout::SetCellLow(b, -7); // a broken span counts as 1
        ZeLayout::SetCellHigh(b, 0);
        ZeLayoutMeasure m;
        grid->MeasureFull(holder.get(), m);
        EXPECT_EQ(m.requiredWidth, 10);
        grid->Place(holder.get(), {0, 0, 99, 99});
        EXPECT_RECT(RectOf(a), 0, 0, 99, 9);
        EXPECT_EQ(b->position.y, 14);
    }
    auto* grid = new ZeLayoutGrid(window.get(), 3);
    ZeXMLElement element(ZeString("grid"));
    element.SetAttribute("columns", ZeVariant(int32_t(-5)));
    element.SetAttribute("verticalfill", ZeVariant(int32_t(1)));
    grid->LoadProperties(&element);
    EXPECT_EQ(grid->GetColumns(), 1);
    EXPECT_TRUE(grid->gridFlags & ZeLayoutGrid::kVerticalFill);
    element.SetAttribute("columns", ZeVariant(int32_t(2000000000)));
    grid->LoadProperties(&element);
    EXPECT_EQ(grid->GetColumns(), ZeLayoutGrid::kMaxColumns);
}

TEST_F(Grid, SeparatorRowsAndTheLastLayout)
{
    auto* empty = new ZeLayoutGrid(window.get(), 2);
    try
    {
        empty->AddSeparatorRow(3, nullptr);
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("ZeLayoutGrid creating row to null."));
    }
    ZeControl* a = Fill(10, 10);
    empty->AddControl(a);
    ZeControl* separator = empty->AddSeparatorRow(3, nullptr);
    EXPECT_EQ(separator->parent, window.get());
    EXPECT_EQ(separator->controlType, 0);
    EXPECT_EQ(separator->minimalClientSize, (ZeSize{8, 8}));
    EXPECT_EQ(separator->layoutRatio.x, 0);
    EXPECT_EQ(empty->GetCell(0, 1), separator);
    EXPECT_EQ(ZeLayout::GetCellLow(separator), 2);
    EXPECT_EQ(empty->currentRow, 2);
    EXPECT_EQ(empty->currentColumn, 0);
    EXPECT_EQ(Utf8Of(separator->id), "1,3");

    auto bare = Holder();
    bare->id = ZeString("Bare");
    try
    {
        ZeLayout::GetLastLayout(bare.get());
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("The control \"Bare\" has no layout to add to."));
    }
    ZeLayout* made = ZeLayout::LastOrNewGrid(bare.get(), 2);
    ASSERT_NE(dynamic_cast<ZeLayoutGrid*>(made), nullptr);
    EXPECT_EQ(static_cast<ZeLayoutGrid*>(made)->GetColumns(), 2);
    EXPECT_EQ(ZeLayout::GetLastLayout(bare.get()), made);
    EXPECT_EQ(ZeLayout::LastOrNewGrid(bare.get(), 5), made);
}

TEST_F(Grid, ResizeFlagsOfWeightedCells)
{
    auto* grid = new ZeLayoutGrid(window.get(), 2);
    auto* a = new ResizingControl(window.get(), 3);
    grid->AddControl(a);
    EXPECT_EQ(grid->GetResizeFlags(), 1);
    grid->gridFlags |= ZeLayoutGrid::kVerticalFill;
    EXPECT_EQ(grid->GetResizeFlags(), 3);
    a->layoutRatio = {0, 0};
    EXPECT_EQ(grid->GetResizeFlags(), 0);
}
} // namespace

namespace
{
TEST_F(Grid, LayoutFileKeysSetSpansAndSpacing)
{
    auto* grid = new ZeLayoutGrid(window.get(), 2);
    ZeXMLElement gridElement(ZeString("grid"));
    gridElement.SetAttribute("layoutspace", ZeVariant(int32_t(3)));
    gridElement.SetAttribute("deflayoutborderx", ZeVariant(int32_t(2)));
    grid->LoadProperties(&gridElement);
    EXPECT_EQ(grid->space, 3);
    EXPECT_EQ(grid->defaultBorderX, 2);
    EXPECT_EQ(grid->defaultBorderY, -1);

    ZeControl* a = Fill(10, 10);
    ZeControl* b = Fill(10, 10);
    grid->AddControl(a);
    EXPECT_EQ(a->layoutBorder.x, 2);
    ZeXMLElement spans(ZeString("c"));
    spans.SetAttribute("hspan", ZeVariant(int32_t(2)));
    spans.SetAttribute("vspan", ZeVariant(int32_t(3)));
    grid->LoadControlProperties(a, &spans);
    EXPECT_EQ(ZeLayout::GetCellLow(a), 2);
    EXPECT_EQ(ZeLayout::GetCellHigh(a), 3);
    grid->AddControl(b);
    EXPECT_EQ(grid->GetCell(0, 1), b);

    // A huge span moves on at most one row: it never adds rows without end.
    ZeXMLElement huge(ZeString("c"));
    huge.SetAttribute("hspan", ZeVariant(int32_t(2000000000)));
    grid->LoadControlProperties(b, &huge);
    EXPECT_EQ(ZeLayout::GetCellLow(b), 32767);
    EXPECT_LE(grid->GetRowCount(), 3);
    grid->SetColumnSpan(b, 2000000000, true);
    EXPECT_LE(grid->GetRowCount(), 4);
}
} // namespace

namespace
{
TEST_F(Grid, AControlLivesInOneCellOfOneLayout)
{
    auto* grid = new ZeLayoutGrid(window.get(), 2);
    auto* other = ZeSideLayout::ZeSideLayout_Left(window.get());
    ZeControl* a = Fill(10, 10);
    grid->AddControl(a);
    grid->SetCell(1, 2, a);
    EXPECT_EQ(grid->GetCell(0, 0), nullptr);
    EXPECT_EQ(grid->GetCell(1, 2), a);
    EXPECT_EQ(grid->controls.Count(), 1);
    other->AddControl(a);
    EXPECT_EQ(grid->GetCell(1, 2), nullptr);
    EXPECT_TRUE(grid->controls.IsEmpty());
    EXPECT_EQ(a->ownerLayout, other);

    // A deleted control leaves its cell.
    ZeControl* b = Fill(10, 10);
    grid->AddControl(b);
    delete b;
    EXPECT_TRUE(grid->controls.IsEmpty());
    for (int32_t r = 0; r < grid->GetRowCount(); ++r)
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_EQ(grid->GetCell(c, r), nullptr);
    grid->Place(window.get(), {0, 0, 99, 99});
}
} // namespace

namespace
{
TEST_F(Grid, ColumnsAfterControlsClearTheCellsButKeepTheControlsAttached)
{
    auto* grid = new ZeLayoutGrid(window.get(), 2);
    ZeControl* a = Fill(10, 10);
    grid->AddControl(a);
    a->position = {-5, -5};
    grid->SetColumns(3);
    EXPECT_EQ(grid->GetColumns(), 3);
    EXPECT_EQ(grid->cells.Count(), 3);
    EXPECT_EQ(grid->GetCell(0, 0), nullptr);
    EXPECT_EQ(a->ownerLayout, grid);
    EXPECT_EQ(grid->controls.Count(), 1);
    grid->Place(window.get(), {0, 0, 99, 99});
    EXPECT_EQ(a->position.x, -5); // no longer placed
}
} // namespace
