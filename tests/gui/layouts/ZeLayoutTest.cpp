// Tests of the layout base and the strip layouts: cells, measurements, spacing and guards.
#include "gui/layouts/ZeLayout.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/gui/ZeLayoutTestSupport.h"

#include <climits>
#include <vector>

namespace
{
using SideLayouts = LayoutFixture;

// Each share is taken from the length and the ratio still unassigned, so the final weighted
// control divides by its own ratio and ends on the last pixel. Here a gets 416 x 100 / 400 = 104,
// and b then takes all of the remaining 312.
TEST_F(SideLayouts, WeightedControlsShareWhatIsLeftAndTheLastAbsorbsRounding)
{
    // The first value is the plain spacing and the second the one for grids; a side strip uses the
    // plain one.
    SetSpacing(4, 0);
    auto* layout = ZeSideLayout::ZeSideLayout_Left(window.get());
    ZeControl* a = Child(30, 10, 100, 100);
    ZeControl* b = Child(20, 10, 100, 300);
    layout->AddControl(a);
    layout->AddControl(b);
    const ZeRect left = layout->Place(window.get(), {0, 0, 199, 419});
    // A = 420 - (8 - 4) = 416: 104 and 312 x 300 / 300.
    EXPECT_RECT(RectOf(a), 0, 0, 29, 103);
    // One gap of 4 follows a's 104 pixels, so b starts at 108.
    EXPECT_RECT(RectOf(b), 0, 108, 29, 419);
    // The band is as thick as the largest minimal width, max(30, 20) = 30, and the gap of 4 after
    // it also belongs to the strip. What follows therefore starts at x = 34.
    EXPECT_RECT(left, 34, 0, 199, 419);
}

// The spacing is the style's value for the layout's first control, plus the layout's own space,
// never below 0; the grid's columns use the grid value unless told to use the plain one. Without a
// style every spacing is the layout's own space alone.
TEST_F(SideLayouts, SpacingComesFromTheStyleOfTheFirstControl)
{
    SetSpacing(3, 8);
    auto* layout = ZeSideLayout::ZeSideLayout_Left(window.get());
    ZeControl* first = Child(30, 10);
    layout->AddControl(first);
    // A second control is listed so that the check on the asker can tell the first control from a
    // later one.
    layout->AddControl(Child(30, 10));
    // Expected is max(0, style value + space): 3 - 10 gives 0, while 8 - 3 gives 5. The plain flag
    // picks between the 3 and the 8.
    struct Case
    {
        const char* name;
        int32_t space;
        bool plain;
        int32_t expected;
    } const cases[] = {
        {"style value alone", 0, true, 3}, {"plus the layout's space", 2, true, 5},     {"never below 0", -10, true, 0},
        {"the grid value", 0, false, 8},   {"the grid value plus space", -3, false, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        layout->space = c.space;
        // Cleared before each query, so an asker left over from the previous case cannot satisfy
        // the check below.
        styleServices.lastAsker = nullptr;
        EXPECT_EQ(layout->GetSpacingFor(c.plain, true), c.expected);
        EXPECT_EQ(styleServices.lastAsker, first);
    }
    layout->space = 2;
    ZeGuiStyleServices::Set(nullptr);
    EXPECT_EQ(layout->GetSpacing(true), 2) << "without a style only the layout's own space counts";
    // The style is reached through a static setter rather than through the layout, so it is put
    // back after the query made without one.
    ZeGuiStyleServices::Set(&styleServices);
}

// Rectangles have inclusive corners, so the area is 100 x 100. The left band is 30 thick and
// covers x 10..39; with a gap of 2 the rest starts at 42. The right band mirrors this: it covers
// 80..109 and the rest ends at 77. Top and bottom use the height of 40 in the same way.
TEST_F(SideLayouts, EachSideTakesItsBand)
{
    SetSpacing(2, 0);
    struct Case
    {
        const char* name;
        int32_t direction;
        ZeRect cell;
        ZeRect left;
    } const cases[] = {
        {"left", 0, {10, 20, 39, 119}, {42, 20, 109, 119}},
        {"right", 1, {80, 20, 109, 119}, {10, 20, 77, 119}},
        {"top", 2, {10, 20, 109, 59}, {10, 62, 109, 119}},
        {"bottom", 3, {10, 80, 109, 119}, {10, 20, 109, 77}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh holder for each case keeps the layouts and controls of earlier directions out of
        // this one.
        auto holder = Holder();
        auto* layout = new ZeSideLayout(holder.get(), c.direction);
        // Both ratios are 0, which would normally mean a fixed length; the check at the end shows
        // that a lone control gets the full 100 pixels all the same.
        ZeControl* only = Child(30, 40, 0, 0, holder.get());
        only->layoutPlacement = 16; // fills its cell
        layout->AddControl(only);
        const ZeRect left = layout->Place(holder.get(), {10, 20, 109, 119});
        EXPECT_RECT(left, c.left.x1, c.left.y1, c.left.x2, c.left.y2);
        // One visible control receives the whole strip whatever its ratio.
        EXPECT_RECT(RectOf(only), c.cell.x1, c.cell.y1, c.cell.x2, c.cell.y2);
    }
}

// A control takes part only if it is visible and counted. With none left the strip drops its gap
// as well as its thickness, so Place returns the rectangle it was given and the measure stays at
// 0.
TEST_F(SideLayouts, HiddenOrUncountedControlsTakeNoRoom)
{
    SetSpacing(4, 0);
    auto* layout = ZeSideLayout::ZeSideLayout_Top(window.get());
    ZeControl* a = Child(30, 10);
    ZeControl* b = Child(30, 10);
    layout->AddControl(a);
    layout->AddControl(b);
    a->flags.visible = false;
    b->flags.visible = false;
    EXPECT_RECT(layout->Place(window.get(), {0, 0, 99, 99}), 0, 0, 99, 99);
    a->flags.visible = true;
    b->flags.visible = true;
    // The controls are visible again here, so this flag alone keeps them out of the strip.
    a->flags.notCounted = true;
    b->flags.notCounted = true;
    EXPECT_RECT(layout->Place(window.get(), {0, 0, 99, 99}), 0, 0, 99, 99);
    ZeLayoutMeasure m;
    layout->MeasureFull(window.get(), m);
    EXPECT_EQ(m.consumedHeight, 0);
    EXPECT_EQ(m.requiredWidth, 0);
}

// The area starts at y = 5 and is 100 high, which shows that cell positions are relative to the
// rectangle and not to the owner.
TEST_F(SideLayouts, FixedControlsKeepTheirSizeAndSpaceComesAfterOnly)
{
    SetSpacing(3, 0);
    auto* layout = ZeSideLayout::ZeSideLayout_Left(window.get());
    ZeControl* a = Child(20, 15, 100, 0);
    ZeControl* b = Child(20, 25, 100, 0);
    ZeControl* c = Child(20, 10, 100, 100);
    layout->AddControl(a);
    layout->AddControl(b);
    layout->AddControl(c);
    // The cell word is extra room after this one control, added to the layout's spacing. It counts
    // as fixed length, so it reduces what the weighted control gets.
    ZeLayout::SetCellWord(a, 7);
    // The border is taken on both sides of the control: 2 above and 2 below widen the cell from 15
    // to 19 without changing the control's own height.
    a->effectiveBorder = {0, 2};
    layout->Place(window.get(), {0, 5, 49, 104});
    // a: 15 + 2 x 2 = 19 high cell, its control inside the border; then 7 + 3 of spacing.
    EXPECT_RECT(RectOf(a), 0, 7, 19, 21);
    // The cell of a covers 5..23 and is followed by 10 of spacing, hence 34. Only the plain gap of
    // 3 follows b, so c starts at 62.
    EXPECT_RECT(RectOf(b), 0, 34, 19, 58);
    // F = 19 + 25 + 3 x 3 + 7 = 60, A = 100 - (60 - 3) = 43.
    EXPECT_RECT(RectOf(c), 0, 62, 19, 104);
}

// Both controls have a share of 50. The full share of a is deducted even when a uses less of it,
// so b still gets 50 and merely moves up. With a maximum of 30, b covers 30..79 and the last 20
// pixels stay empty.
TEST_F(SideLayouts, ACappedWeightedControlLeavesItsRestUnused)
{
    struct Case
    {
        const char* name;
        bool resizable;
        int32_t maximal;
        int32_t firstHeight;
    } const cases[] = {
        {"resizable, no maximum", true, INT_MAX, 50},
        {"resizable, maximum 30", true, 30, 30},
        {"not resizable: minimal height", false, INT_MAX, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto holder = Holder();
        auto& layout = *new ZeSideLayout(holder.get(), 0);
        ZeControl* a = Child(20, 10, 100, 100, holder.get());
        ZeControl* b = Child(20, 10, 100, 100, holder.get());
        // A control that cannot be resized along the strip falls back to its minimal height of 10,
        // although its ratio gives it a share.
        a->flags.resizableHeight = c.resizable;
        a->maximalSize.height = c.maximal;
        layout.AddControl(a);
        layout.AddControl(b);
        layout.Place(holder.get(), {0, 0, 49, 99});
        EXPECT_EQ(a->size.height, c.firstHeight);
        EXPECT_RECT(RectOf(b), 0, c.firstHeight, 19, c.firstHeight + 49);
    }
}

// A decoration gets whatever is left when its turn comes. Reversed, the fixed control is placed
// first at 80..99, and with the gap of 2 the decoration's cell is 0..77. Forward, the decoration
// comes first, before the rest is known.
TEST_F(SideLayouts, ReversedStripPlacesFromTheEndAndDecorationTakesTheRest)
{
    SetSpacing(2, 0);
    auto* layout = ZeSideLayout::ZeSideLayout_Top(window.get());
    ZeControl* deco = Child(5, 10, 0, 0);
    ZeControl* fixed = Child(20, 10, 0, 0);
    deco->flags.decoration = true;
    layout->AddControl(deco);
    layout->AddControl(fixed);
    layout->reversed = true;
    layout->Place(window.get(), {0, 0, 99, 49});
    EXPECT_RECT(RectOf(fixed), 80, 0, 99, 9);
    EXPECT_EQ(deco->position.x, 0); // its cell is 0..77; it keeps its own width inside, left-aligned
    deco->layoutPlacement = 16;     // fill the cell
    layout->Place(window.get(), {0, 0, 99, 49});
    EXPECT_RECT(RectOf(deco), 0, 0, 77, 9);
    layout->reversed = false;
    layout->Place(window.get(), {0, 0, 99, 49});
    EXPECT_RECT(RectOf(deco), 0, 0, 0, 9); // forward, the decoration gets a width of 1
    // The decoration's single pixel at 0 plus the gap of 2 puts the fixed control at 3.
    EXPECT_RECT(RectOf(fixed), 3, 0, 22, 9);
}

// The aspect control gets the length that matches the strip's thickness at its minimal
// proportions, 20 : 10, limited by what the later controls need at least. An equal share would
// have given it 100 of the 200 pixels.
TEST_F(SideLayouts, AspectControlsKeepTheirMinimalAspect)
{
    auto* layout = ZeSideLayout::ZeSideLayout_Top(window.get());
    ZeControl* a = Child(20, 10, 100, 100);
    ZeControl* b = Child(30, 10, 100, 100);
    a->flags.layoutSaveRatioX = true;
    layout->AddControl(a);
    layout->AddControl(b);
    layout->Place(window.get(), {0, 0, 199, 39});
    // A = 200; thickness 10; a: min((200 - 30) x 10, 10 x 20) / 10 = 20; b: 100 x 180 / 100.
    EXPECT_EQ(a->position.x, 0);
    EXPECT_RECT(RectOf(b), 20, 0, 199, 9);

    // When the controls after it need more than is left, the aspect control gets nothing, never a
    // negative width.
    b->minimalSize.width = 300;
    // The room for a is now 200 - 300 = -100, which is held at 0. The weighted b takes all 200
    // pixels although its minimal width is 300, because sharing does not enforce minimal sizes.
    layout->Place(window.get(), {0, 0, 199, 39});
    EXPECT_EQ(a->size.width, 0);
    EXPECT_RECT(RectOf(b), 0, 0, 199, 9);
}

// A negative ratio makes the control fixed at its minimal height and adds nothing to the ratio
// total. With -100 and 100, a keeps 10 pixels and b gets the other 90; if the negative value were
// summed, the total would be 0.
TEST_F(SideLayouts, NegativeRatiosCountAsZero)
{
    // In the large case 90 x INT_MAX does not fit in 32 bits, so the products of length and ratio
    // need wider arithmetic for b to get its 90 pixels.
    struct Case
    {
        const char* name;
        int32_t ratioA;
        int32_t ratioB;
        ZeRect a;
        ZeRect b;
    } const cases[] = {
        {"one negative", -100, 100, {0, 0, 19, 9}, {0, 10, 19, 99}},
        {"both negative", -5, -1, {0, 0, 19, 9}, {0, 10, 19, 19}},
        {"negative and zero", -100, 0, {0, 0, 19, 9}, {0, 10, 19, 19}},
        {"large", INT_MIN, INT_MAX, {0, 0, 19, 9}, {0, 10, 19, 99}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto holder = Holder();
        auto& layout = *new ZeSideLayout(holder.get(), 0);
        ZeControl* a = Child(20, 10, 100, c.ratioA, holder.get());
        ZeControl* b = Child(20, 10, 100, c.ratioB, holder.get());
        layout.AddControl(a);
        layout.AddControl(b);
        layout.Place(holder.get(), {0, 0, 49, 99});
        EXPECT_RECT(RectOf(a), c.a.x1, c.a.y1, c.a.x2, c.a.y2);
        EXPECT_RECT(RectOf(b), c.b.x1, c.b.y1, c.b.x2, c.b.y2);
        ZeLayoutMeasure m;
        layout.MeasureMinimal(holder.get(), m);
        // Only the sign is checked: a sum that wrapped around would show up as a negative length.
        EXPECT_GE(m.requiredHeight, 0);
    }
}

// Fixed lengths and gaps come to 50 + 50 + 3 x 4 = 112, so the weighted control would get 80 -
// (112 - 4) = -28, which becomes 0. It is still positioned, after b and its gap, at 104 + 4 = 108.
TEST_F(SideLayouts, ZeroSpaceAndMoreChildrenThanSpace)
{
    SetSpacing(4, 0);
    auto* layout = ZeSideLayout::ZeSideLayout_Left(window.get());
    ZeControl* a = Child(20, 50, 100, 0);
    ZeControl* b = Child(20, 50, 100, 0);
    ZeControl* c = Child(20, 50, 100, 100);
    layout->AddControl(a);
    layout->AddControl(b);
    layout->AddControl(c);
    layout->Place(window.get(), {0, 0, 99, 79});
    // The fixed controls keep their heights past the end; the weighted one gets nothing.
    EXPECT_RECT(RectOf(a), 0, 0, 19, 49);
    EXPECT_RECT(RectOf(b), 0, 54, 19, 103);
    EXPECT_EQ(c->size.height, 0);
    EXPECT_EQ(c->position.y, 108);
    // Corners of 0 and -1 describe an empty rectangle. The thickness comes from the controls and
    // not from the area, so the strip still takes 20 + 4 and the rest starts at 24.
    const ZeRect left = layout->Place(window.get(), {0, 0, -1, -1});
    EXPECT_EQ(c->size.height, 0);
    EXPECT_EQ(left.x1, 24);
}

// The constructor accepts any direction, and an empty strip returns before it looks at it. Once a
// control is listed, Place and Measure raise before they change anything, as the untouched
// position and measure show.
TEST_F(SideLayouts, InvalidDirectionRaisesOnceItHoldsControls)
{
    auto& layout = *new ZeSideLayout(window.get(), 4);
    ZeLayoutMeasure m;
    EXPECT_RECT(layout.Place(window.get(), {0, 0, 9, 9}), 0, 0, 9, 9);
    layout.Measure(window.get(), m, ZeSizeRule::Full);
    ZeControl* a = Child(5, 5);
    layout.AddControl(a);
    // A position that placing at the origin would overwrite, so that a partly done Place becomes
    // visible.
    a->position = {3, 3};
    try
    {
        layout.Place(window.get(), {0, 0, 9, 9});
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Invalid side-layout direction."));
    }
    EXPECT_THROW(layout.Measure(window.get(), m, ZeSizeRule::Full), ZeException);
    EXPECT_EQ(a->position.x, 3);
    EXPECT_EQ(m.consumedWidth, 0);
}

// The required length is the one at which each weighted control reaches its minimal size. With
// ratios of 100 each, a height of 40 needs 40 x 200 / 100 = 80 to share; the two gaps are added
// and the last one is taken off again.
TEST_F(SideLayouts, MeasureTakesTheBandAndTheLengthTheRatiosNeed)
{
    SetSpacing(4, 0);
    struct Case
    {
        const char* name;
        int32_t direction;
        // The values are the consumed width and height, the required width and height, then the
        // surplus left, top, right and bottom. The surplus is the gap already contained in the
        // consumed size, recorded on the side the strip occupies.
        ZeLayoutMeasure expected;
    } const cases[] = {
        // left: T = 30, W = 200, F = 8, length = 8 + 40 x 200 / 100 - 4 = 84
        {"left", 0, {34, 0, 0, 84, 4, 0, 0, 0}},
        {"right", 1, {34, 0, 0, 84, 0, 0, 4, 0}},
        // top: T = 40, length = 8 + 30 x 200 / 100 - 4 = 64
        {"top", 2, {0, 44, 64, 0, 0, 4, 0, 0}},
        {"bottom", 3, {0, 44, 64, 0, 0, 0, 0, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto holder = Holder();
        auto& layout = *new ZeSideLayout(holder.get(), c.direction);
        ZeControl* a = Child(30, 40, 100, 100, holder.get());
        ZeControl* b = Child(30, 40, 100, 100, holder.get());
        layout.AddControl(a);
        layout.AddControl(b);
        ZeLayoutMeasure m;
        layout.MeasureMinimal(holder.get(), m);
        const ZeLayoutMeasure& e = c.expected;
        EXPECT_EQ(m.consumedWidth, e.consumedWidth);
        EXPECT_EQ(m.consumedHeight, e.consumedHeight);
        EXPECT_EQ(m.requiredWidth, e.requiredWidth);
        EXPECT_EQ(m.requiredHeight, e.requiredHeight);
        EXPECT_EQ(m.surplusLeft, e.surplusLeft);
        EXPECT_EQ(m.surplusTop, e.surplusTop);
        EXPECT_EQ(m.surplusRight, e.surplusRight);
        EXPECT_EQ(m.surplusBottom, e.surplusBottom);
        ZeSize inner;
        // The same measurement in a shorter form: the consumed size is returned and the required
        // size is written to inner.
        const ZeSize consumed = layout.GetMinimalSize(holder.get(), inner);
        EXPECT_EQ(consumed.width, e.consumedWidth);
        EXPECT_EQ(inner.height, e.requiredHeight);
    }
}

// The thickness has to be known first, because the plastic control keeps an area of 800 and
// derives its length from it.
TEST_F(SideLayouts, PlasticControlsTakeTheirLengthFromTheThickness)
{
    auto* layout = ZeSideLayout::ZeSideLayout_Left(window.get());
    ZeControl* fixed = Child(40, 10, 100, 0);
    auto* plastic = new PlasticControl(window.get(), 800);
    // With a ratio of 0 along the strip, the computed 20 pixels are a fixed length and not a share
    // of the rest.
    plastic->layoutRatio = {100, 0};
    layout->AddControl(fixed);
    layout->AddControl(plastic);
    layout->Place(window.get(), {0, 0, 99, 99});
    // Thickness 40: the plastic control is 800 / 40 = 20 high.
    EXPECT_RECT(RectOf(plastic), 0, 10, 39, 29);
}

// A lone plastic control works the other way round: the strip's length is given and the thickness
// follows, 1000 / 50 = 20. Place and the measure both store the result in the control's minimal
// width, so the latest call decides its value.
TEST_F(SideLayouts, ASinglePlasticControlGetsItsMinimalWidthFromTheHeight)
{
    auto* layout = ZeSideLayout::ZeSideLayout_Right(window.get());
    auto* plastic = new PlasticControl(window.get(), 1000);
    layout->AddControl(plastic);
    const ZeRect left = layout->Place(window.get(), {0, 0, 99, 49});
    EXPECT_EQ(plastic->minimalSize.width, 20);
    EXPECT_RECT(left, 0, 0, 79, 49);
    // A measure has no rectangle to read the height from, so it uses the owner's minimal client
    // height: 1000 / 25 = 40.
    window->minimalClientSize = {0, 25};
    ZeLayoutMeasure m;
    layout->MeasureMinimal(window.get(), m);
    EXPECT_EQ(plastic->minimalSize.width, 40);
    EXPECT_EQ(m.consumedWidth, 40);
}

// Bit 1 stands for width and bit 2 for height. A strip passes on only the bit along its own
// direction, and only from visible controls with a ratio there, so the 3 offered by a becomes 2 in
// a left strip.
TEST_F(SideLayouts, ResizeFlagsFollowWeightedControls)
{
    auto* left = ZeSideLayout::ZeSideLayout_Left(window.get());
    auto* top = ZeSideLayout::ZeSideLayout_Top(window.get());
    auto* a = new ResizingControl(window.get(), 3);
    auto* b = new ResizingControl(window.get(), 3);
    left->AddControl(a);
    top->AddControl(b);
    EXPECT_EQ(left->GetResizeFlags(), 2);
    EXPECT_EQ(top->GetResizeFlags(), 1);
    a->layoutRatio.y = 0;
    b->flags.visible = false;
    EXPECT_EQ(left->GetResizeFlags(), 0);
    EXPECT_EQ(top->GetResizeFlags(), 0);
    EXPECT_EQ(window->GetResizeFlags(), 0);
    a->layoutRatio.y = 5;
    // The window combines the flags of its layouts on each call, so the changed ratio shows
    // without a new layout pass.
    EXPECT_EQ(window->GetResizeFlags(), 2);
}

using LineLayouts = LayoutFixture;

TEST_F(LineLayouts, FillTheWholeRectangleAndLeaveNothing)
{
    SetSpacing(2, 0);
    auto* line = ZeLineLayout::ZeLineLayout_Horizontal(window.get());
    ZeControl* a = Child(10, 10, 0, 100);
    ZeControl* b = Child(10, 10, 100, 100);
    ZeControl* c = Child(10, 10, 300, 100);
    line->AddControl(a);
    line->AddControl(b);
    line->AddControl(c);
    const ZeRect left = line->Place(window.get(), {0, 0, 103, 29});
    // A line consumes everything, so it returns an empty rectangle, whereas a side strip returns
    // what lies beyond its band.
    EXPECT_RECT(left, 0, 0, -1, -1);
    // F = 10 + 3 x 2 = 16, A = 104 - 14 = 90: 22 and 68.
    EXPECT_RECT(RectOf(a), 0, 0, 9, 29);
    // 90 x 100 / 400 is 22.5 and is cut to 22; c then takes the remaining 68, so no pixel is lost
    // at the right end.
    EXPECT_RECT(RectOf(b), 12, 0, 33, 29);
    EXPECT_RECT(RectOf(c), 36, 0, 103, 29);
}

// Direction 1 is vertical and 0 horizontal. The effective direction is worked out from the current
// state of the controls, so collapsing them is enough to turn the line.
TEST_F(LineLayouts, VerticalLineFlipsWhenAllItsControlsAreCollapsed)
{
    auto* line = ZeLineLayout::ZeLineLayout_Vertical(window.get());
    line->flipWhenCollapsed = true;
    ZeControl* a = Child(10, 10, 100, 100);
    ZeControl* b = Child(10, 10, 100, 100);
    line->AddControl(a);
    line->AddControl(b);
    EXPECT_EQ(line->GetEffectiveDirection(), 1);
    a->ownCollapsed = true;
    b->ownCollapsed = true;
    a->collapsedSize = {10, 5};
    b->collapsedSize = {10, 5};
    EXPECT_EQ(line->GetEffectiveDirection(), 0);
    line->Place(window.get(), {0, 0, 99, 49});
    EXPECT_EQ(a->position.x, 0);
    // Laid out horizontally, the two equal ratios split the width of 100, not the height of 50.
    EXPECT_EQ(b->position.x, 50);
    EXPECT_EQ(b->position.y, 0);
    line->flipWhenCollapsed = false;
    EXPECT_EQ(line->GetEffectiveDirection(), 1);
}

TEST_F(LineLayouts, MeasureCountsBothPlasticTotalsAndClearsSurpluses)
{
    SetSpacing(4, 0);
    auto* line = ZeLineLayout::ZeLineLayout_Horizontal(window.get());
    ZeControl* a = Child(30, 20, 0, 100);
    auto* p = new PlasticControl(window.get(), 400);
    p->minimalSize = {0, 20};
    line->AddControl(a);
    line->AddControl(p);
    ZeLayoutMeasure m;
    // Set beforehand to show that a line resets the surplus and does not just leave it alone.
    m.surplusLeft = 9;
    line->MeasureMinimal(window.get(), m);
    // T = 20; plastic width 400 / 20 = 20 (ratio 100, with-ratio total); F = 30 + 8; W = 100.
    // Across, only T is consumed: the line takes the whole rectangle when placed and nothing is
    // ever placed after it, so a spacing counted there would only make its owner too large.
    EXPECT_EQ(p->size.width, 20);
    EXPECT_EQ(m.consumedHeight, 20);
    EXPECT_EQ(m.requiredWidth, 38 + 20 - 4);
    EXPECT_EQ(m.surplusLeft, 0);
}

using LayoutBase = LayoutFixture;

TEST_F(LayoutBase, SpacingCellWordsAndCopies)
{
    SetSpacing(6, 9);
    ZeLayout& layout = *new ZeLayout(window.get());
    layout.space = -2;
    // Without a control there is nobody to ask the style for, so its 6 is ignored and -2 is raised
    // to 0. Had the style counted, the result would be 4.
    EXPECT_EQ(layout.GetSpacing(true), 0);
    EXPECT_EQ(layout.GetSpacing(false), 0);
    layout.space = 3;
    EXPECT_EQ(layout.GetSpacing(false), 3);
    ZeControl* a = Child(1, 1);
    layout.AddControl(a);
    EXPECT_EQ(layout.GetSpacing(true), 9);
    EXPECT_EQ(layout.GetSpacingFor(false, true), 12);
    layout.space = -20;
    EXPECT_EQ(layout.GetSpacing(true), 0);

    // The cell word is split into two halves of 16 bits. Low -2 is stored as 0xFFFE and high 3 as
    // 0x30000, together 0x3FFFE; the same low half reads as -2 or 65534 depending on the getter.
    ZeLayout::SetCellLow(a, -2);
    ZeLayout::SetCellHigh(a, 3);
    EXPECT_EQ(ZeLayout::GetCellLow(a), -2);
    EXPECT_EQ(ZeLayout::GetCellLowUnsigned(a), 0xFFFE);
    EXPECT_EQ(ZeLayout::GetCellHigh(a), 3);
    EXPECT_EQ(ZeLayout::GetCellWord(a), 0x3FFFE);

    layout.SetDefaultBorders(2, -1);
    // A copy is not in the window's list, so the test has to own it. It lists the same control as
    // the original, and that list is emptied before the copy is destroyed.
    std::unique_ptr<ZeLayout> copy(ZeLayout::ZeLayout_Copy(layout));
    EXPECT_EQ(copy->controls.Count(), 1);
    EXPECT_EQ(copy->space, -20);
    EXPECT_EQ(copy->defaultBorderX, 2);
    EXPECT_EQ(window->layouts.Count(), 1); // the copy is listed nowhere
    copy->controls.Free();
}

TEST_F(LayoutBase, MoveInOwnerRatiosAndNumbering)
{
    auto* l0 = new ZeLayout(window.get());
    auto* l1 = new ZeLayout(window.get());
    auto* l2 = new ZeLayout(window.get());
    // The number is an offset from the current place, not an index. From index 0, 2 leads to the
    // end; from index 2, 1 would lead past it and is ignored, and -1 leads to index 1.
    l0->MoveInOwner(window.get(), 2);
    EXPECT_EQ(window->layouts[0], l1);
    EXPECT_EQ(window->layouts[1], l2);
    EXPECT_EQ(window->layouts[2], l0);
    l0->MoveInOwner(window.get(), 1); // past the end: nothing
    l0->MoveInOwner(window.get(), -1);
    EXPECT_EQ(window->layouts[1], l0);
    ZeControl* a = Child(1, 1);
    ZeControl* b = Child(1, 1);
    l1->AddControl(a);
    l1->AddControl(b);
    // Numbering writes each control's index to the horizontal ratio, and setting the vertical
    // ratio afterwards leaves that index in place.
    l1->NumberControls();
    l1->SetRatioYOfAll(7);
    EXPECT_EQ(a->layoutRatio.x, 0);
    EXPECT_EQ(b->layoutRatio.x, 1);
    EXPECT_EQ(b->layoutRatio.y, 7);
}

// The frame is taken off the given extent on both sides before the area is divided, and added back
// to the result. Axis 0 turns a width into a height and axis 1 a height into a width, so 44 and 40
// lead to each other.
TEST_F(LayoutBase, APlasticControlIsMeasuredInsideItsFrame)
{
    styleServices.frameBorder = {2, 5};
    auto* p = new PlasticControl(window.get(), 1200);
    // Outer width 44 leaves 40 inside; 1200 / 40 = 30 rows inside, 40 with the frame.
    EXPECT_EQ(p->GetPlasticExtent(0, 44), 40);
    // Outer height 40 leaves 30 inside; 1200 / 30 = 40 columns inside, 44 with the frame.
    EXPECT_EQ(p->GetPlasticExtent(1, 40), 44);
}

TEST_F(LayoutBase, ThePlasticSearchStartsFromTheMonitorWidthInsideTheFrame)
{
    // Records the inner extents the search asks for.
    struct Probe : PlasticControl
    {
        using PlasticControl::PlasticControl;
        int32_t ComputePlasticSize(int32_t axis, int32_t innerExtent) override
        {
            // Each request is kept as a point, with the axis in x and the inner extent in y, and
            // then passed on so that the search continues with real results.
            asked.push_back({axis, innerExtent});
            return PlasticControl::ComputePlasticSize(axis, innerExtent);
        }
        std::vector<ZePoint> asked;
    };
    styleServices.frameBorder = {3, 1};
    auto* p = new Probe(window.get(), 5000);
    int32_t width = 0;
    int32_t height = 0;
    p->AdaptPlasticSize(width, height);
    // Without a window system the monitor is 1920 x 1080: the widest pair starts from its height
    // (the smaller side) less twice the frame's side border.
    ASSERT_GE(p->asked.size(), 2u);
    EXPECT_EQ(p->asked[1], (ZePoint{0, 1080 - 6}));
    EXPECT_FALSE(p->flags.plastic);
}
} // namespace

namespace
{
// For default borders -1 means unset and 0 is a real value. The file names only the vertical one,
// so x stays unset and y becomes 0.
TEST_F(SideLayouts, SpaceKeyAndDefaultBordersFromTheLayoutFile)
{
    auto* layout = ZeSideLayout::ZeSideLayout_Top(window.get());
    ZeXMLElement element(ZeString("top"));
    element.SetAttribute("deflayoutbordery", ZeVariant(int32_t(0)));
    layout->LoadProperties(&element);
    EXPECT_EQ(layout->defaultBorderX, -1);
    EXPECT_EQ(layout->defaultBorderY, 0);
    ZeControl* a = Child(10, 10);
    a->layoutBorder = {5, 5};
    // Defaults are applied when a control is added, so they must be loaded before this call and
    // overwrite a border set earlier.
    layout->AddControl(a);
    EXPECT_EQ(a->layoutBorder.x, 5); // unset defaults leave the control's border
    EXPECT_EQ(a->layoutBorder.y, 0);
    ZeXMLElement child(ZeString("c"));
    child.SetAttribute("space", ZeVariant(int32_t(9)));
    layout->LoadControlProperties(a, &child);
    EXPECT_EQ(ZeLayout::GetCellWord(a), 9);
}
} // namespace
