// Tests of sizing, the minimal-size pass, the placement pass and the geometry helpers.
#include "core/ZeException.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/gui/ZeLayoutTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using guitest::HeadlessScope;
using guitest::StackLayout;

// Compares each edge on its own, so a failed test names the edge that is off. Rectangles in these
// tests include their last row and column: 0 to 119 is 120 wide, and the far edge is the start
// plus the extent minus one.
void ExpectRect(const ZeRect& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    EXPECT_EQ(r.x1, x1);
    EXPECT_EQ(r.y1, y1);
    EXPECT_EQ(r.x2, x2);
    EXPECT_EQ(r.y2, y2);
}

// A plastic control whose other extent is 30 for an extent of 10 and equal otherwise.
class PlasticBox : public ZeControl
{
public:
    using ZeControl::ZeControl;
    // The first argument is ignored, so the control gives the same answer whichever axis is asked
    // about. With a given extent of 10 the other one is 30, which makes the two possible results,
    // 10 by 30 and 30 by 10, easy to tell apart.
    int32_t ComputePlasticSize(int32_t, int32_t extent) override { return extent == 10 ? 30 : extent; }
};

// A control that answers GetResizeFlags with the bits given at construction, so a test can choose
// which axes may grow without building a tree that leads to that answer.
class FixedFlags : public ZeControl
{
public:
    FixedFlags(ZeControl* parent, uint8_t bits)
        : ZeControl(parent, ZeString("W"))
        , m_bits(bits)
    {
    }
    uint8_t GetResizeFlags() override { return m_bits; }

private:
    uint8_t m_bits;
};

// Each case sets up a panel, then ComputeMinimalSize runs on it directly, without a layout pass.
// Both the minimal size and the actual size are compared, because flags can make them differ: a
// size may stay below its minimum or remain larger than it.
TEST(ControlMinimalSize, TableOfTrees)
{
    struct Case
    {
        const char* name;
        std::function<void(ZeControl& parent)> build;
        ZeSize minimal;
        ZeSize size;
    };
    const Case cases[] = {
        {"client size alone",
         [](ZeControl& p) {
             p.minimalClientSize = {100, 50};
         },
         {100, 50},
         {100, 50}},
        {"free child enclosed",
         [](ZeControl& p)
         {
             // A free child needs its position plus its own minimal size: 10 + 30 = 40 wide and 20
             // + 40 = 60 high.
             auto* c = new ZeControl(&p, ZeString("c"));
             c->position = {10, 20};
             c->minimalClientSize = {30, 40};
         },
         {40, 60},
         {40, 60}},
        {"free child not enclosed",
         [](ZeControl& p)
         {
             // The child is the same as in the case before, but with enclosing switched off it
             // adds nothing, and the panel has no need of its own, so the result is zero.
             p.flags.encloseChildren = false;
             auto* c = new ZeControl(&p, ZeString("c"));
             c->position = {10, 20};
             c->minimalClientSize = {30, 40};
         },
         {0, 0},
         {0, 0}},
        {"hidden free child not counted",
         [](ZeControl& p)
         {
             auto* c = new ZeControl(&p, ZeString("c"));
             c->minimalClientSize = {30, 40};
             c->flags.visible = false;
         },
         {0, 0},
         {0, 0}},
        {"overlay control with borders",
         [](ZeControl& p)
         {
             auto* c = new ZeControl(&p, ZeString("c"));
             c->minimalClientSize = {50, 30};
             // The border counts on both sides of the overlay control: 50 + 2 * 2 = 54 and 30 + 2
             // * 3 = 36.
             c->layoutBorder = {2, 3};
             p.SetOverlayControl(c);
         },
         {54, 36},
         {54, 36}},
        {"collapsed overlay counts its collapsed size",
         [](ZeControl& p)
         {
             auto* c = new ZeControl(&p, ZeString("c"));
             c->minimalClientSize = {50, 30};
             c->collapsedSize = {20, 8};
             c->ownCollapsed = true;
             p.SetOverlayControl(c);
         },
         {20, 8},
         {20, 8}},
        {"plastic overlay with equal costs takes width first",
         [](ZeControl& p)
         {
             // Automatic sizes are off so that the minimal size of 10 by 10 stands as given and
             // only the plastic step changes it. Keeping the width of 10 asks for a height of 30;
             // keeping the height first would have given 30 by 10 instead, so the expected value
             // pins down the tie-break.
             auto* c = new PlasticBox(&p, ZeString("c"));
             c->flags.plastic = true;
             c->flags.autoMinimalWidth = false;
             c->flags.autoMinimalHeight = false;
             c->minimalSize = {10, 10};
             p.SetOverlayControl(c);
         },
         {10, 30},
         {10, 30}},
        {"maximal width cuts",
         [](ZeControl& p)
         {
             p.minimalClientSize = {100, 50};
             // INT_MAX leaves the height without a limit, so only the width is cut, from 100 to
             // 60.
             p.maximalSize = {60, INT_MAX};
         },
         {60, 50},
         {60, 50}},
        {"decoration child raises",
         [](ZeControl& p)
         {
             p.minimalClientSize = {10, 10};
             auto* d = new ZeControl(&p, ZeString("d"));
             // A decoration raises the minimum by its own minimal size, axis by axis, and its
             // position plays no part: at -100, -100 an enclosed child would reach no further than
             // -30. The width rises from 10 to 70, while the height stays 10 because the
             // decoration needs only 5.
             d->flags.decoration = true;
             d->flags.encloseChildren = false;
             d->minimalClientSize = {70, 5};
             d->position = {-100, -100};
         },
         {70, 10},
         {70, 10}},
        {"width not automatic keeps the given width",
         [](ZeControl& p)
         {
             p.minimalClientSize = {100, 50};
             p.flags.autoMinimalWidth = false;
             // Only the width is taken from here. The height is still automatic, so the 0 is
             // replaced by the client height of 50.
             p.minimalSize = {77, 0};
         },
         {77, 50},
         {77, 50}},
        {"size not following the minimal stays",
         [](ZeControl& p)
         {
             p.minimalClientSize = {100, 50};
             // The minimal size is still computed in full; the flag only stops it from being
             // carried over to the actual size, even though 5 by 6 is smaller than the minimum.
             p.flags.sizeFollowsMinimal = false;
             p.size = {5, 6};
         },
         {100, 50},
         {5, 6}},
        {"larger size kept unless shrinking",
         [](ZeControl& p)
         {
             p.minimalClientSize = {100, 50};
             p.size = {300, 300};
             // Shrinking is set for one axis only: the height drops from 300 to its minimum of 50,
             // while the width keeps its 300.
             p.flags.shrinkHeight = true;
         },
         {100, 50},
         {300, 50}},
        {"stack layout of two",
         [](ZeControl& p)
         {
             // The stack is as wide as its widest row, max(40, 25 + 2 * 5) = 40, and as high as
             // the rows with their borders together, 10 + 12 + 2 * 1 = 24. The client height of 50
             // exceeds that and decides the result.
             auto* layout = new StackLayout(&p);
             auto* a = new ZeControl(&p, ZeString("a"));
             a->minimalClientSize = {40, 10};
             auto* b = new ZeControl(&p, ZeString("b"));
             b->minimalClientSize = {25, 12};
             b->layoutBorder = {5, 1};
             layout->AddControl(a);
             layout->AddControl(b);
             p.minimalClientSize = {0, 50}; // more than the stack: the rest is required
         },
         {40, 50},
         {40, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The root and the window are locals built anew for each case, so no flag or size carries
        // over. The window is declared after the root and is therefore destroyed before it.
        ZeControl root(ZeControl::RootTag::Root, nullptr);
        ZeControl window(&root, ZeString("W"));
        auto* panel = new ZeControl(&window, ZeString("P"));
        c.build(*panel);
        panel->ComputeMinimalSize();
        EXPECT_EQ(panel->minimalSize, c.minimal);
        EXPECT_EQ(panel->size, c.size);
    }
}

// With bit 1 set alone, the width may grow and keeps its 500, while the height is held at the
// minimum of 50. Once noResizeQuery is set the answer of GetResizeFlags no longer counts, and both
// extents stay at 500.
TEST(ControlMinimalSize, WindowResizeFlagsFixTheNonGrowingAxis)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    FixedFlags window(&root, 1);
    window.minimalClientSize = {100, 50};
    window.size = {500, 500};
    window.ComputeMinimalSize();
    EXPECT_EQ(window.size, (ZeSize{500, 50}));
    window.flags.noResizeQuery = true;
    // The first computation cut the height to 50, so the size has to be raised again; otherwise
    // the second check could not show that nothing was cut.
    window.size = {500, 500};
    window.ComputeMinimalSize();
    EXPECT_EQ(window.size, (ZeSize{500, 500}));
}

// Two ways to override what the content asks for. SetFixedSize takes effect for the minimal size
// and the actual size when the minimum is next computed, and it also makes the width not
// resizable. ForceMinimalSize sets the minimum at once and marks it valid, with no computation in
// between.
TEST(ControlMinimalSize, FixedAndForcedSizes)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* c = new ZeControl(&window, ZeString("c"));
    c->minimalClientSize = {100, 50};
    c->SetFixedSize({20, 30});
    c->ComputeMinimalSize();
    EXPECT_EQ(c->minimalSize, (ZeSize{20, 30}));
    EXPECT_EQ(c->size, (ZeSize{20, 30})); // the content's need no longer counts
    EXPECT_FALSE(c->flags.resizableWidth);

    auto* d = new ZeControl(&window, ZeString("d"));
    d->minimalClientSize = {100, 50};
    d->ForceMinimalSize({7, 8});
    EXPECT_EQ(d->minimalSize, (ZeSize{7, 8}));
    EXPECT_TRUE(d->flags.minimalSizeValid);
}

// Places one control straight into a given cell, without a parent layout. The control's starting
// size, borders, placement bits, ratios and aspect flags are all inputs, and both position and
// size are checked.
TEST(ControlPlacement, CellTable)
{
    struct Case
    {
        const char* name;
        ZePoint border;
        uint8_t placement;
        ZePoint ratio;
        bool saveX, saveY;
        ZeSize size, minimal;
        ZePoint expectPos;
        ZeSize expectSize;
    };
    // With its edges included, the cell is 100 wide and 50 high.
    const ZeRect cell{10, 20, 109, 69};
    // In the placement bits 1 is left, 2 right, 4 top and 8 bottom; an axis with none of its bits
    // is centred. Right bottom: x = 109 - 2 - 30 + 1 = 78 and y = 69 - 3 - 10 + 1 = 57. Centred: x
    // = 10 + (100 - 30) / 2 = 45 and y = 20 + (50 - 10) / 2 = 40. With both aspect flags the shape
    // comes from the minimal size, not the current one: 40 to 10 is 4 to 1, so a width of 100
    // gives a height of 25.
    const Case cases[] = {
        {"ratios fill minus borders", {2, 3}, 1, {100, 100}, false, false, {30, 10}, {}, {12, 23}, {96, 44}},
        {"left top", {2, 3}, 1 | 4, {0, 0}, false, false, {30, 10}, {}, {12, 23}, {30, 10}},
        {"right bottom", {2, 3}, 2 | 8, {0, 0}, false, false, {30, 10}, {}, {78, 57}, {30, 10}},
        {"centred ignores borders", {2, 3}, 0, {0, 0}, false, false, {30, 10}, {}, {45, 40}, {30, 10}},
        {"placement 16 fills", {1, 1}, 16, {0, 0}, false, false, {30, 10}, {}, {11, 21}, {98, 48}},
        {"one aspect flag fills", {0, 0}, 1, {0, 0}, true, false, {30, 10}, {40, 20}, {10, 20}, {100, 50}},
        {"both aspect flags keep the aspect", {0, 0}, 1, {0, 0}, true, true, {30, 10}, {40, 10}, {10, 31}, {100, 25}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeControl root(ZeControl::RootTag::Root, nullptr);
        ZeControl window(&root, ZeString("W"));
        auto* o = new ZeControl(&window, ZeString("o"));
        o->effectiveBorder = c.border;
        o->layoutPlacement = c.placement;
        o->layoutRatio = c.ratio;
        o->flags.layoutSaveRatioX = c.saveX;
        o->flags.layoutSaveRatioY = c.saveY;
        o->size = c.size;
        o->minimalSize = c.minimal;
        o->PlaceOverlayControl(cell);
        EXPECT_EQ(o->position, c.expectPos);
        EXPECT_EQ(o->size, c.expectSize);
    }
}

// Placement stretches the width to the cell's 100 but leaves the stored height at 40, so the full
// height is still known when the control is expanded again. The shown size combines the placed
// width with the collapsed height of 12; the collapsed width of 10 is not used.
TEST(ControlPlacement, CollapsedControlKeepsItsHeight)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* o = new ZeControl(&window, ZeString("o"));
    o->size = {30, 40};
    o->ownCollapsed = true;
    o->collapsedSize = {10, 12};
    o->PlaceOverlayControl(ZeRect{0, 0, 99, 99});
    EXPECT_EQ(o->size, (ZeSize{100, 40}));
    EXPECT_EQ(o->GetShownSize(), (ZeSize{100, 12}));
}

// Window 120 wide: a stack of two rows (heights 10 and 12) and an overlay control in the rest; a
// free child partly outside its panel is clipped to the panel.
TEST(ControlPlacement, LayoutWindowGivesRectanglesAndClips)
{
    HeadlessScope scope;
    ZeControl window(&scope.root, ZeString("W"));
    window.minimalClientSize = {120, 60};
    auto* layout = new StackLayout(&window);
    auto* a = new ZeControl(&window, ZeString("a"));
    a->minimalClientSize = {40, 10};
    auto* b = new ZeControl(&window, ZeString("b"));
    b->minimalClientSize = {25, 12};
    b->layoutBorder = {5, 1};
    layout->AddControl(a);
    layout->AddControl(b);
    auto* panel = new ZeControl(&window, ZeString("panel"));
    window.SetOverlayControl(panel);
    // Without this the free child, reaching to 150 by 70, would enlarge the panel and the window,
    // and nothing would be left to clip.
    panel->flags.encloseChildren = false;
    auto* free = new ZeControl(panel, ZeString("free"));
    free->position = {100, 20};
    free->minimalClientSize = {50, 50};

    // One call measures the tree, places it and derives the window positions and clip rectangles,
    // so all the checks below read the result of the same pass.
    window.LayoutWindow();
    EXPECT_TRUE(window.flags.layoutLive);
    EXPECT_FALSE(window.flags.inLayoutPass);
    EXPECT_EQ(window.controlType, 2);
    EXPECT_EQ(window.size, (ZeSize{120, 60}));
    ExpectRect(window.clipRect, 0, 0, 119, 59);
    EXPECT_EQ(a->position, (ZePoint{0, 0}));
    EXPECT_EQ(a->size, (ZeSize{120, 10}));
    // The second row starts below the first plus its own border, 10 + 1 = 11, and loses the side
    // border twice: 120 - 2 * 5 = 110.
    EXPECT_EQ(b->position, (ZePoint{5, 11}));
    EXPECT_EQ(b->size, (ZeSize{110, 12}));
    // The client rectangle is what the stack leaves over. The rows take 10 + 14 = 24, so it starts
    // at 24 and is 36 high, and the overlay panel fills it exactly.
    ExpectRect(window.clientRect, 0, 24, 119, 59);
    EXPECT_EQ(panel->position, (ZePoint{0, 24}));
    EXPECT_EQ(panel->size, (ZeSize{120, 36}));
    EXPECT_EQ(panel->windowPosition, (ZePoint{0, 24}));
    ExpectRect(panel->clipRect, 0, 0, 119, 35);
    // Window positions add up along the parents: 24 for the panel plus 20 for the child gives 44.
    EXPECT_EQ(free->windowPosition, (ZePoint{100, 44}));
    // Clip rectangles are in the control's own coordinates. Of the child's 50 by 50 only 120 - 100
    // = 20 columns and 36 - 20 = 16 rows lie inside the panel.
    ExpectRect(free->clipRect, 0, 0, 19, 15);
    ExpectRect(b->clipRect, 0, 0, 109, 11);
    // The window is centred on the work area and its native window follows.
    EXPECT_EQ(window.position, (ZePoint{959 - 60, 539 - 30}));
    // The pass uses up the request to centre the window, so a later pass does not take this flag
    // as a new one.
    EXPECT_FALSE(window.flags.moveToScreenCenter);
}

TEST(ControlPlacement, ScrolledChildIsClippedToTheClientArea)
{
    HeadlessScope scope;
    ZeControl window(&scope.root, ZeString("W"));
    window.flags.encloseChildren = false;
    window.minimalClientSize = {50, 50};
    auto* c = new ZeControl(&window, ZeString("c"));
    c->minimalClientSize = {30, 30};
    c->scrollOffset = {-20, -10};
    window.LayoutWindow();
    EXPECT_EQ(c->GetPositionInParent(), (ZePoint{-20, -10}));
    // The scroll offset moves the child 20 to the left and 10 up, so its first visible pixel is
    // 20, 10 in its own coordinates. The far edges stay at 29 because the child ends well inside
    // the window.
    ExpectRect(c->clipRect, 20, 10, 29, 29);
}

// The exception leaves LayoutWindow in the middle of a pass. The inLayoutPass flag must be reset
// on that path too, and the second pass on the same window must give a normal result.
TEST(ControlPlacement, FailedPassDoesNotBlockTheNextOne)
{
    HeadlessScope scope;
    ZeControl window(&scope.root, ZeString("W"));
    auto* c = new ZeControl(&window, ZeString("c"));
    window.SetOverlayControl(c);
    c->flags.plastic = true; // the base control cannot compute a plastic size
    try
    {
        window.LayoutWindow();
        // FAIL returns from the test at once, so the checks after the try block run only when the
        // exception was thrown.
        FAIL() << "expected an exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_NE(e.GetMessage().Find(ZeString("compute plastic control size")), -1);
    }
    EXPECT_FALSE(window.flags.inLayoutPass);
    c->flags.plastic = false;
    c->minimalClientSize = {10, 10};
    window.LayoutWindow();
    // The window has no content of its own; its 10 by 10 comes from the overlay control, which
    // shows that the second pass measured the tree again.
    EXPECT_EQ(window.size, (ZeSize{10, 10}));
}

// The control covers 100 to 129 by 50 to 69 in window coordinates. The middle hits, while the
// corners of that box miss because they lie outside the inscribed round shape.
TEST(ControlGeometry, RoundHitArea)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* c = new ZeControl(&window, ZeString("c"));
    c->size = {30, 20};
    c->windowPosition = {100, 50};
    c->clipRect = ZeRect{0, 0, 29, 19};
    c->flags.roundHitArea = true;
    EXPECT_TRUE(c->ContainsPoint({115, 60}));
    EXPECT_FALSE(c->ContainsPoint({100, 50}));
    EXPECT_FALSE(c->ContainsPoint({129, 69}));
    EXPECT_FALSE(c->ContainsPoint({130, 60})); // outside the clip rectangle
    c->flags.roundHitArea = false;
    // The same corner that missed above now hits, so the earlier miss came from the round shape
    // and not from the clip rectangle.
    EXPECT_TRUE(c->ContainsPoint({100, 50}));
}

// A control counts as shown only if it and its window are visible and its shown size is not empty.
// Each step breaks one of these conditions and restores it before the next.
TEST(ControlGeometry, IsShownTable)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    window.size = {10, 10};
    auto* c = new ZeControl(&window, ZeString("c"));
    c->size = {5, 5};
    EXPECT_TRUE(c->IsShown());
    window.flags.visible = false;
    EXPECT_FALSE(c->IsShown());
    // With false the window's own visible flag is left out of the answer; with true it counts, and
    // the hidden window makes the result false.
    EXPECT_TRUE(c->IsVisibleWithParents(false));
    EXPECT_FALSE(c->IsVisibleWithParents(true));
    window.flags.visible = true;
    // One empty extent is enough to make the control not shown.
    c->size = {0, 5};
    EXPECT_FALSE(c->IsShown());
    c->size = {5, 5};
    c->ownCollapsed = true;
    // For a collapsed control the collapsed size is what counts, so it is not shown although its
    // full size is still 5 by 5.
    c->collapsedSize = {0, 0};
    EXPECT_FALSE(c->IsShown());
}

// The ring runs from the window to the child, then x, then y, and back to the window: a parent
// comes before its children, and siblings keep the order in which they were created. The previous
// links are the exact reverse.
TEST(ControlGeometry, TabRingIsDepthFirstAndClosed)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* child = new ZeControl(&window, ZeString("child"));
    auto* x = new ZeControl(child, ZeString("x"));
    auto* y = new ZeControl(child, ZeString("y"));
    window.BuildTabRing();
    EXPECT_EQ(window.tabNext, child);
    EXPECT_EQ(child->tabNext, x);
    EXPECT_EQ(x->tabNext, y);
    EXPECT_EQ(y->tabNext, &window);
    EXPECT_EQ(window.tabPrevious, y);
    EXPECT_EQ(x->tabPrevious, child);
    ZeControl lonely(&root, ZeString("L"));
    lonely.BuildTabRing();
    // A window without children forms a ring of one, so following the links from it never meets a
    // null pointer.
    EXPECT_EQ(lonely.tabNext, &lonely);
    EXPECT_EQ(lonely.tabPrevious, &lonely);
}

TEST(ControlWindowSize, SizeGridRoundsUp)
{
    HeadlessScope scope;
    scope.system.sizeGridStep = 8;
    // Each extent rounds up to a multiple of the step: 101 becomes 13 * 8 = 104 and 60 becomes 8 *
    // 8 = 64. A step of 1 changes nothing.
    EXPECT_EQ(ZeControl::SnapToSizeGrid({101, 60}), (ZeSize{104, 64}));
    scope.system.sizeGridStep = 1;
    EXPECT_EQ(ZeControl::SnapToSizeGrid({101, 60}), (ZeSize{101, 60}));

    scope.system.sizeGridStep = 8;
    ZeControl window(&scope.root, ZeString("W"));
    scope.system.CreateNativeWindow(&window);
    window.minimalClientSize = {101, 60};
    // The same rounding must also reach a window on its way to the screen, so that the control's
    // size and that of its native window agree.
    ZeTestShowWindow(scope.system, window);
    EXPECT_EQ(window.size, (ZeSize{104, 64}));
    const ZeRect native = scope.system.GetNativeRect(&window);
    EXPECT_EQ(native.GetWidth(), 104);
    EXPECT_EQ(native.GetHeight(), 64);
}

TEST(ControlWindowSize, EveryLayoutPassTakesACollapsedWindowsStripFromTheStyle)
{
    // Style services whose caption strip is 120 wide and as high as the test says.
    struct StripServices : SpacingStyleServices
    {
        int32_t stripHeight = 20;
        // This member is initialised before the constructor body runs, so it holds the services
        // that were active before this object installs itself. The destructor puts them back.
        ZeGuiStyleServices* previous = ZeGuiStyleServices::Get();
        StripServices() { ZeGuiStyleServices::Set(this); }
        ~StripServices() override { ZeGuiStyleServices::Set(previous); }
        ZeSize GetCollapsedSize(ZeControl&, ZeSize) override { return ZeSize{120, stripHeight}; }
    };
    // Declared before the scope and the window, so it is destroyed last and the replaced services
    // stay in place for as long as either of them exists.
    StripServices services;
    HeadlessScope scope;
    ZeControl window(&scope.root, ZeString("W"));
    window.ownCollapsed = true;
    window.LayoutWindow();
    // Without valid minimal sizes the second pass would measure again anyway, and the check after
    // it would prove nothing about the pass itself.
    ASSERT_TRUE(window.flags.minimalSizeValid);
    EXPECT_EQ(window.collapsedSize, (ZeSize{120, 20}));
    // The minimal sizes are still valid, so only the pass itself asks the style again.
    services.stripHeight = 30;
    window.LayoutWindow();
    EXPECT_EQ(window.collapsedSize, (ZeSize{120, 30}));
    window.ownCollapsed = false;
}

// Creating the native window adjusts the control's size: first it is raised to at least 16 on each
// axis, then rounded up to the grid. For 20 by 3 with step 8 this gives 24 by 16, and for 100 by
// 17 it gives 104 by 24. A step of 0 acts like no grid, and a negative extent is raised like any
// other small one.
TEST(ControlWindowSize, ANewNativeWindowIsAtLeast16By16OnTheGrid)
{
    struct Case
    {
        ZeSize before;
        int32_t step;
        ZeSize after;
    };
    const Case cases[] = {
        {{0, 0}, 1, {16, 16}},  {{5, 40}, 1, {16, 40}},    {{-3, 16}, 0, {16, 16}},
        {{20, 3}, 8, {24, 16}}, {{100, 17}, 8, {104, 24}}, {{300, 200}, 1, {300, 200}},
    };
    for (const Case& c : cases)
    {
        HeadlessScope scope;
        scope.system.sizeGridStep = c.step;
        ZeControl window(&scope.root, ZeString("W"));
        window.size = c.before;
        scope.system.CreateNativeWindow(&window);
        EXPECT_EQ(window.size, c.after) << c.before.width << " x " << c.before.height << ", step " << c.step;
    }
}

TEST(ControlWindowSize, WindowIsCutToTheWorkAreaUnlessClampingIsOff)
{
    HeadlessScope scope;
    // The area is 800 by 600, so only the width of 1000 is too large; the height of 300 must come
    // through untouched.
    scope.system.workArea = ZeRect{0, 0, 799, 599};
    ZeControl window(&scope.root, ZeString("W"));
    scope.system.CreateNativeWindow(&window);
    window.minimalClientSize = {1000, 300};
    ZeTestShowWindow(scope.system, window);
    EXPECT_EQ(window.size, (ZeSize{800, 300}));
    EXPECT_EQ(window.position.x, 0); // centring a too-wide window would give a negative x

    ZeControl wide(&scope.root, ZeString("W2"));
    scope.system.CreateNativeWindow(&wide);
    // Clamping is switched off only after the first window has been checked, and the second
    // window, shown in the same work area, then keeps its full 1000 in the control and in the
    // native window.
    scope.system.noClamp = true;
    wide.minimalClientSize = {1000, 300};
    ZeTestShowWindow(scope.system, wide);
    EXPECT_EQ(wide.size, (ZeSize{1000, 300}));
    EXPECT_EQ(scope.system.GetNativeRect(&wide).GetWidth(), 1000);
}

// A window that grows past the work area's right or bottom edge moves left or up as far as it
// must, never past the area's left or top edge; one that keeps or loses size stays where it is.
TEST(ControlWindowSize, AWindowThatGrowsStaysInsideTheWorkArea)
{
    const struct
    {
        const char* name;
        ZePoint at;
        ZeSize from;
        ZeSize to;
        ZePoint expected;
    } cases[] = {
        {"widened past the right edge", {281, 292}, {717, 439}, {1184, 439}, {96, 292}},
        {"widened inside the area", {20, 30}, {300, 200}, {600, 200}, {20, 30}},
        {"grown past the bottom edge", {100, 900}, {300, 100}, {300, 400}, {100, 624}},
        {"wider than the area", {500, 10}, {300, 100}, {1500, 100}, {0, 10}},
        {"kept its size past the edge", {1100, 10}, {300, 100}, {300, 100}, {1100, 10}},
        {"narrowed past the edge", {1100, 10}, {400, 100}, {300, 100}, {1100, 10}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadlessScope scope;
        scope.system.workArea = ZeRect{0, 0, 1279, 1023};
        ZeControl window(&scope.root, ZeString("W"));
        scope.system.CreateNativeWindow(&window);
        window.minimalClientSize = c.from;
        ZeTestShowWindow(scope.system, window);
        // The starting position is set only after showing, because a layout pass may centre the
        // window. SyncNativeWindowSize hands it to the native window, and the assertion makes sure
        // the growth really starts from there.
        window.position = c.at;
        window.SyncNativeWindowSize();
        ASSERT_EQ(scope.system.GetNativeRect(&window).x1, c.at.x);
        window.minimalClientSize = c.to;
        // The measured minimum is kept while this flag is set, so the new client size would go
        // unnoticed by the pass without clearing it.
        window.flags.minimalSizeValid = false;
        window.LayoutWindow();
        const ZeRect native = scope.system.GetNativeRect(&window);
        EXPECT_EQ(window.position, c.expected);
        EXPECT_EQ((ZePoint{native.x1, native.y1}), c.expected);
        // When the window is asked to become narrower, only its position is checked here.
        // Otherwise the width must be the requested one, cut to the 1280 of the work area.
        if (c.to.width >= c.from.width)
        {
            EXPECT_EQ(native.GetWidth(), std::min(c.to.width, 1280));
        }
    }
}

// The layout pass gives back the normal size of a maximised window that may no longer be maximised,
// and leaves alone one that still may.
TEST(ControlWindowSize, LayoutRestoresAWindowThatMayNoLongerBeMaximised)
{
    const struct
    {
        const char* name;
        std::function<void(ZeControl& window)> change;
        bool staysMaximised;
    } cases[] = {
        {"still allowed", [](ZeControl&) {}, true},
        {"Maximize button removed",
         [](ZeControl& w) { w.captionButtonSet = static_cast<uint8_t>(w.captionButtonSet & ~2); }, false},
        {"no longer resizable in width", [](ZeControl& w) { w.flags.resizableWidth = false; }, false},
        {"no longer resizable in height", [](ZeControl& w) { w.flags.resizableHeight = false; }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadlessScope scope;
        scope.system.workArea = ZeRect{0, 0, 1279, 1023};
        ZeControl window(&scope.root, ZeString("W"));
        scope.system.CreateNativeWindow(&window);
        window.flags.resizeFromTree = false;
        window.flags.resizableWidth = true;
        window.flags.resizableHeight = true;
        window.minimalClientSize = {300, 200};
        ZeTestShowWindow(scope.system, window);
        window.MaximizeWindow();
        // Without this guard the cases that expect a restored window would also pass if maximising
        // had never worked.
        ASSERT_TRUE(window.IsMaximized());
        c.change(window);
        // The changes only touch flags and bits; it is the layout pass that notices them and
        // restores the window.
        window.LayoutWindow();
        EXPECT_EQ(window.IsMaximized(), c.staysMaximised);
    }
}

TEST(ControlWindowSize, SizeChangeOfLiveChildRelaysOutItsParent)
{
    HeadlessScope scope;
    ZeControl window(&scope.root, ZeString("W"));
    scope.system.CreateNativeWindow(&window);
    window.minimalClientSize = {100, 100};
    auto* layout = new StackLayout(&window);
    auto* a = new ZeControl(&window, ZeString("a"));
    a->minimalClientSize = {10, 10};
    layout->AddControl(a);
    ZeTestShowWindow(scope.system, window);
    EXPECT_EQ(a->size, (ZeSize{100, 10}));
    // The minimum is written directly, without a new measurement, so the placement pass that
    // follows has to use it as it stands.
    a->minimalSize = {10, 30};
    a->SetSize({5, 5}); // managed: the parent's placement pass runs again and places it anew
    // Nothing of the requested 5 by 5 remains: the stack stretches the row to the window's width
    // of 100 and takes the height from the minimal size of 30.
    EXPECT_EQ(a->size, (ZeSize{100, 30}));
}

// A page built into a window that was already shown and laid out: the window keeps the minimal
// sizes it measured while it was empty until a layout is asked for, so a plain pass or showing the
// window again places the new row at no height; the window's layout request measures it.
TEST(ControlWindowSize, APageAddedToAShownWindowIsMeasuredAtTheWindowsLayoutRequest)
{
    struct Case
    {
        const char* name;
        std::function<void(ZeControl& window)> relayout;
        bool measured;
    };
    const Case cases[] = {
        {"a layout pass", [](ZeControl& w) { w.LayoutWindow(); }, false},
        {"shown again", [](ZeControl& w) { w.ShowWindow(); }, false},
        {"a layout request", [](ZeControl& w) { w.RequestLayout(); }, true},
        {"minimal sizes cleared, then a pass",
         [](ZeControl& w)
         {
             w.flags.minimalSizeValid = false;
             w.LayoutWindow();
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadlessScope scope;
        ZeControl window(&scope.root, ZeString("W"));
        window.minimalClientSize = {100, 100};
        auto* layout = new StackLayout(&window);
        ZeTestShowWindow(scope.system, window);
        // The stale measurement is the starting point of every case: the window was measured with
        // an empty stack, and its sizes count as valid when the page is added.
        ASSERT_TRUE(window.flags.minimalSizeValid);
        // The page is a row in the window's stack and has a stack of its own, so a new measurement
        // has to go down two levels to find the row's height of 30.
        auto* page = new ZeControl(&window, ZeString("page"));
        auto* pageLayout = new StackLayout(page);
        auto* row = new ZeControl(page, ZeString("row"));
        row->minimalClientSize = {40, 30};
        pageLayout->AddControl(row);
        layout->AddControl(page);
        c.relayout(window);
        // The width is 100 either way, because a stack stretches its rows without needing their
        // minimum. Only the height depends on the measurement: 30 when it was taken, 0 when it was
        // not.
        const ZeSize expected = c.measured ? ZeSize{100, 30} : ZeSize{100, 0};
        EXPECT_EQ(page->size, expected);
        EXPECT_EQ(row->size, expected);
        EXPECT_EQ(row->clipRect.GetHeight(), expected.height);
        // The window stays as it was in every case, since the page's 30 fits within the 100 it
        // already has.
        EXPECT_EQ(window.size, (ZeSize{100, 100}));
    }
}

// The child is added after the window's pass and measured by a call on the child itself. It gets
// its 80 by 20 although the window was laid out at 50 by 50, and the window must be live again
// when the call returns.
TEST(ControlWindowSize, UpdateMinimalSizeGrowsAndRestoresLiveness)
{
    HeadlessScope scope;
    ZeControl window(&scope.root, ZeString("W"));
    window.minimalClientSize = {50, 50};
    window.LayoutWindow();
    auto* c = new ZeControl(&window, ZeString("c"));
    c->minimalClientSize = {80, 20};
    c->UpdateMinimalSize(true);
    EXPECT_EQ(c->size, (ZeSize{80, 20}));
    EXPECT_TRUE(window.flags.layoutLive);
}
} // namespace
