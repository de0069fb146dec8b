// Tests of the overlay, occupy-border and corner layouts.
#include "ZeLayoutTestSupport.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "gui/ZeLayout.h"
#include "io/ZeXMLElement.h"

namespace
{
using OverlayLayouts = LayoutFixture;

TEST_F(OverlayLayouts, OnlyTheFirstVisiblePageIsPlacedAndAllPagesMeasure)
{
    auto* overlay = new ZeOverlayLayout(window.get());
    ZeControl* p1 = Child(50, 20);
    ZeControl* p2 = Child(30, 40);
    ZeControl* p3 = Child(10, 10);
    for (ZeControl* p : {p1, p2, p3})
        overlay->AddControl(p);
    p1->flags.visible = false;
    p3->flags.visible = false;
    EXPECT_RECT(overlay->Place(window.get(), {5, 6, 104, 85}), 0, 0, -1, -1);
    EXPECT_RECT(RectOf(p2), 5, 6, 104, 85);

    p2->size = {30, 40};
    ZeLayoutMeasure m;
    m.consumedWidth = 3;
    m.surplusTop = 2;
    overlay->MeasureFull(window.get(), m);
    EXPECT_EQ(m.requiredWidth, 50);
    EXPECT_EQ(m.requiredHeight, 40);
    EXPECT_EQ(m.consumedWidth, 3);
    EXPECT_EQ(m.surplusTop, 0);
    overlay->includeHidden = false;
    ZeLayoutMeasure visibleOnly;
    overlay->MeasureFull(window.get(), visibleOnly);
    EXPECT_EQ(visibleOnly.requiredWidth, 30);

    p2->flags.visible = false;
    EXPECT_RECT(overlay->Place(window.get(), {5, 6, 104, 85}), 5, 6, 104, 85);
}

TEST_F(OverlayLayouts, OccupyBorderTakesMarginsAndNeverInvertsTheRectangle)
{
    auto* border = new ZeOccupyBorderLayout(window.get(), 0, 0, 0, 0);
    ZeXMLElement element(ZeString("occupyborder"));
    element.SetAttribute("x1", ZeVariant(int32_t(10)));
    element.SetAttribute("y1", ZeVariant(int32_t(5)));
    element.SetAttribute("x2", ZeVariant(int32_t(10)));
    border->LoadProperties(&element);
    EXPECT_RECT(border->Place(window.get(), {0, 0, 99, 49}), 10, 5, 89, 49);
    ZeControl* ignored = Child(5, 5);
    border->AddControl(ignored);
    EXPECT_TRUE(border->controls.IsEmpty());

    ZeLayoutMeasure m;
    border->MeasureMinimal(window.get(), m);
    EXPECT_EQ(m.consumedWidth, 20);
    EXPECT_EQ(m.consumedHeight, 5);
    EXPECT_EQ(m.requiredWidth, 0);
    EXPECT_EQ(m.requiredHeight, 5);

    auto* wide = new ZeOccupyBorderLayout(window.get(), 20, 30, 20, 30);
    EXPECT_RECT(wide->Place(window.get(), {0, 0, 9, 9}), 20, 30, 20, 30);
}

struct CornerLayouts : LayoutFixture
{
    void SetUp() override { SetSpacing(4, 0); }

    static void Target(ZeCornerLayout* corner, ZeControl* control, const char* target)
    {
        ZeXMLElement element(ZeString("c"));
        element.SetAttribute("target", ZeVariant(ZeString::FromLatin1(target)));
        corner->LoadControlProperties(control, &element);
    }
};

TEST_F(CornerLayouts, ATopLeftCornerTakesItsColumnAndRowPlusSpacing)
{
    auto* corner = new ZeCornerLayout(window.get());
    EXPECT_EQ(window->layouts.Count(), 1); // the edges are listed nowhere
    ZeControl* topLeft = Child(20, 10);
    Target(corner, topLeft, "Corner0");
    EXPECT_EQ(topLeft->layoutPlacement, 0);
    EXPECT_RECT(corner->Place(window.get(), {0, 0, 99, 99}), 24, 14, 99, 99);
    EXPECT_RECT(RectOf(topLeft), 0, 0, 19, 9);
}

TEST_F(CornerLayouts, EdgesShortenNextToCornersAndMeasure)
{
    auto* corner = new ZeCornerLayout(window.get());
    ZeControl* topLeft = Child(20, 10);
    ZeControl* left = Child(15, 30, 100, 0);
    ZeControl* bottom = Child(40, 8, 0, 100);
    left->layoutPlacement = 16;
    bottom->layoutPlacement = 16;
    Target(corner, topLeft, "corner0");
    Target(corner, left, "left");
    Target(corner, bottom, "BOTTOM");
    EXPECT_EQ(left->ownerLayout, corner->edges[0]);
    EXPECT_EQ(bottom->ownerLayout, corner->edges[3]);

    ZeLayoutMeasure m;
    corner->MeasureMinimal(window.get(), m);
    EXPECT_EQ(m.consumedWidth, 24);  // 20 + one gap
    EXPECT_EQ(m.consumedHeight, 26); // 10 + the bottom edge's 8 + 4, + one gap
    EXPECT_EQ(m.requiredWidth, 40);
    EXPECT_EQ(m.requiredHeight, 30);

    const ZeRect left0 = corner->Place(window.get(), {0, 0, 199, 99});
    EXPECT_RECT(RectOf(left), 0, 14, 19, 87);
    EXPECT_RECT(RectOf(bottom), 20, 88, 199, 99);
    EXPECT_RECT(left0, 24, 14, 199, 83);
}

TEST_F(CornerLayouts, TargetsReplaceCornersAndBadTargetsRaise)
{
    auto* corner = new ZeCornerLayout(window.get());
    ZeControl* first = Child(10, 10);
    ZeControl* second = Child(12, 12);
    Target(corner, first, "corner3");
    Target(corner, second, "corner3");
    EXPECT_EQ(corner->corners[3], second);
    EXPECT_FALSE(first->flags.layoutManaged);
    EXPECT_EQ(first->parent, window.get()); // still a child, no longer placed
    EXPECT_EQ(corner->controls.Count(), 1);

    ZeControl* stray = Child(5, 5);
    try
    {
        Target(corner, stray, "middle");
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Invalid target for corner layout."));
    }
    ZeXMLElement noTarget(ZeString("c"));
    EXPECT_THROW(corner->LoadControlProperties(stray, &noTarget), ZeException);
    EXPECT_FALSE(stray->flags.layoutManaged);

    // A control moved from a corner to an edge or another corner leaves its old place.
    Target(corner, second, "corner1");
    EXPECT_EQ(corner->corners[3], nullptr);
    EXPECT_EQ(corner->corners[1], second);
    Target(corner, second, "top");
    EXPECT_EQ(corner->corners[1], nullptr);
    EXPECT_TRUE(corner->controls.IsEmpty());
    EXPECT_EQ(second->ownerLayout, corner->edges[2]);
    Target(corner, second, "corner3");

    // A deleted corner control leaves its corner empty.
    delete second;
    EXPECT_EQ(corner->corners[3], nullptr);
    EXPECT_RECT(corner->Place(window.get(), {0, 0, 49, 49}), 0, 0, 49, 49);
}

TEST_F(CornerLayouts, ResizeFlagsComeFromTheEdgesOnly)
{
    auto* corner = new ZeCornerLayout(window.get());
    auto* topLeft = new ResizingControl(window.get(), 3);
    auto* top = new ResizingControl(window.get(), 3);
    Target(corner, topLeft, "corner0");
    EXPECT_EQ(corner->GetResizeFlags(), 0);
    Target(corner, top, "top");
    EXPECT_EQ(corner->GetResizeFlags(), 3);
    delete corner; // the edges detach their controls
    window->layouts.Free();
    EXPECT_FALSE(top->flags.layoutManaged);
    EXPECT_FALSE(topLeft->flags.layoutManaged);
}
} // namespace

namespace
{
TEST_F(OverlayLayouts, LengthsFromLayoutFilesStayWithinAMillionPixels)
{
    auto* border = new ZeOccupyBorderLayout(window.get(), 0, 0, 0, 0);
    ZeXMLElement element(ZeString("occupyborder"));
    element.SetAttribute("x1", ZeVariant(int32_t(2147483647)));
    element.SetAttribute("x2", ZeVariant(int32_t(-2147483647)));
    element.SetAttribute("layoutspace", ZeVariant(int32_t(2147483647)));
    border->LoadProperties(&element);
    EXPECT_EQ(border->left, 1000000);
    EXPECT_EQ(border->right, -1000000);
    EXPECT_EQ(border->space, 1000000);
    EXPECT_RECT(border->Place(window.get(), {0, 0, 99, 99}), 1000000, 0, 1000099, 99);

    auto* side = ZeSideLayout::ZeSideLayout_Left(window.get());
    ZeControl* a = Child(10, 10);
    side->AddControl(a);
    ZeXMLElement child(ZeString("c"));
    child.SetAttribute("space", ZeVariant(int32_t(-2147483647)));
    side->LoadControlProperties(a, &child);
    EXPECT_EQ(ZeLayout::GetCellWord(a), -1000000);
}
} // namespace
