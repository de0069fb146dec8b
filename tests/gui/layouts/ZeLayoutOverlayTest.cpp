// Tests of the overlay, occupy-border and corner layouts.
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/gui/ZeLayoutTestSupport.h"

#include <algorithm>
#include <memory>
#include <vector>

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
    EXPECT_EQ(m.consumedWidth, 24); // 20 + one gap
    // 10 + the bottom edge's 8, + the gap below the corner and the one above the bottom edge that
    // Place leaves. An edge is a line, and a line counts only its thickness across: nothing is ever
    // placed after it, so its spacing would be room no one uses.
    EXPECT_EQ(m.consumedHeight, 26);
    EXPECT_EQ(m.requiredWidth, 40);
    EXPECT_EQ(m.requiredHeight, 30);

    // The bottom edge is exactly as thick as its control; the gap to the rest is the corner
    // layout's own spacing.
    const ZeRect left0 = corner->Place(window.get(), {0, 0, 199, 99});
    EXPECT_RECT(RectOf(left), 0, 14, 19, 91);
    EXPECT_RECT(RectOf(bottom), 20, 92, 199, 99);
    EXPECT_RECT(left0, 24, 14, 199, 87);
}

// At its minimal size a corner layout leaves what follows it (here content of 50 x 40) the room
// the measure promised: the rest it returns holds the content and meets none of its own controls,
// wherever the spacing falls (beside a corner, beside an edge without one, with a hidden corner, or
// from the layout's own space without corners).
TEST_F(CornerLayouts, AtTheMinimalSizeTheRestHoldsWhatFollows)
{
    enum Part : uint8_t
    {
        TopLeft = 1,
        TopRight = 2,
        BottomLeft = 4,
        HiddenTopLeft = 8,
        LeftEdge = 16,
        RightEdge = 32,
        BottomEdge = 64,
    };
    struct Case
    {
        const char* name;
        uint8_t parts;
        int32_t space;
        int32_t consumedWidth;
        int32_t consumedHeight;
    };
    const Case cases[] = {
        {"a corner, edges beside it and across", TopLeft | LeftEdge | BottomEdge, 0, 24, 26},
        {"two corners of one row", TopLeft | TopRight, 0, 48, 18},
        {"two corners of one column", TopLeft | BottomLeft, 0, 28, 28},
        {"a hidden corner between two edges", HiddenTopLeft | LeftEdge | RightEdge, 0, 38, 0},
        {"no corner, the layout's own space", LeftEdge | RightEdge, 6, 42, 0},
    };
    const ZeSize content{50, 40};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZeControl> holder = Holder();
        auto* corner = new ZeCornerLayout(holder.get());
        corner->space = c.space;
        std::vector<ZeControl*> placed;
        const auto add = [&](uint8_t part, ZeControl* control, const char* target)
        {
            if ((c.parts & part) == 0)
                return;
            control->layoutPlacement = 16;
            Target(corner, control, target);
            if (part == HiddenTopLeft)
                control->flags.visible = false;
            else
                placed.push_back(control);
        };
        add(TopLeft, Child(20, 10, 100, 100, holder.get()), "corner0");
        add(HiddenTopLeft, Child(20, 10, 100, 100, holder.get()), "corner0");
        add(TopRight, Child(20, 10, 100, 100, holder.get()), "corner1");
        add(BottomLeft, Child(20, 10, 100, 100, holder.get()), "corner2");
        add(LeftEdge, Child(15, 30, 100, 0, holder.get()), "left");
        add(RightEdge, Child(15, 30, 100, 0, holder.get()), "right");
        add(BottomEdge, Child(40, 8, 0, 100, holder.get()), "bottom");

        ZeLayoutMeasure m;
        corner->MeasureMinimal(holder.get(), m);
        EXPECT_EQ(m.consumedWidth, c.consumedWidth);
        EXPECT_EQ(m.consumedHeight, c.consumedHeight);
        // What follows the layout raises what the rest must hold, as an overlay control does.
        const ZeSize minimal{m.consumedWidth + std::max(m.requiredWidth, content.width),
                             m.consumedHeight + std::max(m.requiredHeight, content.height)};
        const ZeRect rest = corner->Place(holder.get(), ZeRect{0, 0, minimal.width - 1, minimal.height - 1});
        EXPECT_GE(rest.GetWidth(), content.width) << Show(rest);
        EXPECT_GE(rest.GetHeight(), content.height) << Show(rest);
        for (const ZeControl* control : placed)
        {
            const ZeRect r = RectOf(control);
            const bool meets = r.x1 <= rest.x2 && rest.x1 <= r.x2 && r.y1 <= rest.y2 && rest.y1 <= r.y2;
            EXPECT_FALSE(meets) << Show(r) << " meets the rest " << Show(rest);
        }
    }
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

namespace
{
// Pages whose minimal size comes from their client size, in a window laid out by the layout pass.
struct PageSwitch : LayoutFixture
{
    guitest::HeadlessScope scope;

    void SetUp() override
    {
        LayoutFixture::SetUp();
        window->flags.noResizeQuery = true;
    }

    ZeControl* Page(int32_t width, int32_t height, ZeControl* parent = nullptr)
    {
        ZeControl* page = Child(0, 0, 100, 100, parent);
        page->minimalClientSize = {width, height};
        return page;
    }
};

TEST_F(PageSwitch, ShowOnlyShowsOnePageAndLaysTheWindowOut)
{
    auto* overlay = new ZeOverlayLayout(window.get());
    ZeControl* pages[3] = {Page(50, 20), Page(30, 40), Page(10, 10)};
    for (ZeControl* p : pages)
        overlay->AddControl(p);
    window->LayoutWindow();
    ASSERT_TRUE(window->flags.layoutLive);
    EXPECT_EQ(window->size, (ZeSize{50, 40}));

    pages[1]->size = {};
    overlay->ShowOnly(pages[1], true);
    EXPECT_FALSE(pages[0]->flags.visible);
    EXPECT_TRUE(pages[1]->flags.visible);
    EXPECT_FALSE(pages[2]->flags.visible);
    EXPECT_TRUE(window->flags.layoutLive);       // held clear only during the switch
    EXPECT_EQ(pages[1]->size, (ZeSize{50, 40})); // the pass placed the new page
    EXPECT_EQ(window->size, (ZeSize{50, 40}));   // every page counts, shown or not

    // Without relayout only the flags change; with no control every page is hidden.
    pages[2]->size = {};
    overlay->ShowOnly(pages[2], false);
    EXPECT_TRUE(pages[2]->flags.visible);
    EXPECT_EQ(pages[2]->size, (ZeSize{}));
    overlay->ShowOnly(nullptr, true);
    for (ZeControl* p : pages)
        EXPECT_FALSE(p->flags.visible);

    // A window that is not live stays so.
    window->flags.layoutLive = false;
    overlay->ShowOnly(pages[0], true);
    EXPECT_TRUE(pages[0]->flags.visible);
    EXPECT_FALSE(window->flags.layoutLive);
    auto* empty = new ZeOverlayLayout(window.get());
    empty->ShowOnly(pages[1], true);
    EXPECT_FALSE(pages[1]->flags.visible);
}

TEST_F(PageSwitch, ShowOnlyInAPanelPlacesThePageInThePanel)
{
    ZeControl* panel = Page(0, 0);
    new ZeSideLayout(window.get(), 2);
    window->layouts[0]->AddControl(panel);
    auto* overlay = new ZeOverlayLayout(panel);
    ZeControl* first = Page(60, 30, panel);
    ZeControl* second = Page(20, 10, panel);
    overlay->AddControl(first);
    overlay->AddControl(second);
    window->LayoutWindow();
    EXPECT_EQ(first->size, (ZeSize{60, 30}));

    overlay->ShowOnly(second, true);
    EXPECT_FALSE(first->flags.visible);
    EXPECT_EQ(second->size, (ZeSize{60, 30}));
    EXPECT_EQ(second->clipRect.x2, 59);
    EXPECT_EQ(second->clipRect.y2, 29);
}
} // namespace

namespace
{
// Inserting into a layout that ignores added controls changes nothing: an empty occupy-border
// layout is not written past its end, a corner layout keeps its corner control listed.
TEST_F(CornerLayouts, InsertingIntoLayoutsThatTakeNoAddedControlsChangesNothing)
{
    auto* border = new ZeOccupyBorderLayout(window.get(), 1, 1, 1, 1);
    ZeControl* stray = Child(5, 5);
    border->InsertControl(0, stray);
    EXPECT_TRUE(border->controls.IsEmpty());
    EXPECT_FALSE(stray->flags.layoutManaged);

    auto* corner = new ZeCornerLayout(window.get());
    ZeControl* topLeft = Child(20, 10);
    Target(corner, topLeft, "corner0");
    corner->InsertControl(0, stray);
    ASSERT_EQ(corner->controls.Count(), 1);
    EXPECT_EQ(corner->controls[0], topLeft);
    EXPECT_EQ(corner->corners[0], topLeft);
    EXPECT_EQ(stray->ownerLayout, nullptr);
    EXPECT_RECT(corner->Place(window.get(), {0, 0, 99, 99}), 24, 14, 99, 99);
}
} // namespace
