// Tests of visibility, collapse, captions, help, the overlay control and state reset.
#include "core/ZeException.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
using guitest::HeadlessScope;

class HookCounter : public ZeControl
{
public:
    using ZeControl::ZeControl;
    void OnCollapsedChanged(const ZeBoolBinding&) override { ++hooks; }
    int32_t hooks = 0;
};

TEST(ControlVisibility, RefusedAndRepeatedChanges)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* c = new ZeControl(&window, ZeString("c"));
    auto* twin = new ZeControl(&window, ZeString("t"));
    c->twin = twin;
    EXPECT_FALSE(c->SetVisible(true));
    EXPECT_TRUE(c->SetVisible(false));
    EXPECT_FALSE(twin->flags.visible);
    c->flags.showable = false;
    EXPECT_FALSE(c->SetVisible(true));
    EXPECT_FALSE(c->flags.visible);
    c->flags.showable = true;
    ZeArray<ZeControl*> list;
    list.Add(c);
    list.Add(twin);
    ZeControl::ShowControls(list, true);
    EXPECT_TRUE(c->flags.visible);
    EXPECT_TRUE(twin->flags.visible);
}

// A new native window is off screen, whether the window system is asked for it directly or the
// control makes itself a window: nothing lays it out or paints it until ShowWindow puts it on
// screen, and hiding takes it off again.
TEST(ControlVisibility, ANewWindowIsNotVisibleUntilShown)
{
    struct Case
    {
        const char* name;
        bool madeByTheControl;
    };
    for (const Case c : {Case{"window system", false}, Case{"control", true}})
    {
        SCOPED_TRACE(c.name);
        HeadlessScope scope;
        guitest::ColorBox window{&scope.root, "W", ZeColor::FromRGBA(10, 20, 30, 255)};
        window.minimalClientSize = {40, 30};
        window.flags.autoSaveState = false;
        ASSERT_TRUE(window.flags.visible); // a control starts visible
        if (c.madeByTheControl)
            window.InitializeAsWindow(nullptr, ZeString("W"));
        else
            scope.system.CreateNativeWindow(&window);
        ASSERT_TRUE(window.flags.hasNativeWindow);
        EXPECT_FALSE(window.flags.visible);
        EXPECT_FALSE(window.flags.shown);
        EXPECT_FALSE(scope.system.IsNativeWindowVisible(&window));
        window.LayoutWindow();
        window.Invalidate();
        scope.system.Frame(&window);
        EXPECT_EQ(window.paintCount, 0);

        window.ShowWindow();
        EXPECT_TRUE(window.flags.visible);
        EXPECT_TRUE(window.flags.shown);
        EXPECT_TRUE(scope.system.IsNativeWindowVisible(&window));
        scope.system.Frame(&window);
        EXPECT_GT(window.paintCount, 0);
        const ZeBitmap* shown = scope.system.GetBackBuffer(&window);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->GetWidth(), window.GetShownSize().width);
        ASSERT_EQ(shown->GetHeight(), window.GetShownSize().height);
        EXPECT_EQ(shown->GetRow(15)[20], ZeColor::FromRGBA(10, 20, 30, 255).ToUInt32());

        window.HideWindow();
        EXPECT_FALSE(window.flags.visible);
        EXPECT_FALSE(scope.system.IsNativeWindowVisible(&window));
    }
}

// A shown window of minimal size 120 x 80 at 40, 30, with content that fills it.
struct FilledShownWindow
{
    HeadlessScope scope;
    guitest::ColorBox window{&scope.root, "W", ZeColor::FromRGBA(10, 20, 30, 255)};
    ZeControl* content = nullptr;

    FilledShownWindow()
    {
        window.minimalClientSize = {120, 80};
        window.flags.autoSaveState = false;
        window.flags.moveToScreenCenter = false;
        content = new ZeControl(&window, ZeString("content"));
        content->layoutPlacement = 16; // fills the window
        window.SetOverlayControl(content);
        window.position = {40, 30};
        scope.system.CreateNativeWindow(&window);
        window.ShowWindow();
    }
};

// A window manager places, moves or sizes a hidden window, and the window hears of it only when
// the notices are dispatched. Showing the window takes its place from the native window, so the
// layout before that keeps the window where the desktop put it instead of moving it back; the size
// follows with the notice, and the window's content with the size.
TEST(ControlVisibility, ShowingAWindowKeepsItWhereTheDesktopPutIt)
{
    struct Case
    {
        const char* name;
        ZeRect desktop;
    };
    const Case cases[] = {
        {"moved", {300, 200, 300 + 119, 200 + 79}},
        {"moved and resized", {-40, 250, -40 + 159, 250 + 99}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FilledShownWindow shown;
        HeadlessScope& scope = shown.scope;
        guitest::ColorBox& window = shown.window;
        window.HideWindow();
        scope.system.ProcessMessages();
        ASSERT_EQ(scope.system.GetNativeRect(&window), (ZeRect{40, 30, 159, 109}));

        scope.system.PostDesktopRect(&window, c.desktop);
        window.ShowWindow();
        EXPECT_EQ(window.position, (ZePoint{c.desktop.x1, c.desktop.y1})) << "before the notices";
        EXPECT_EQ(scope.system.GetNativeRect(&window).x1, c.desktop.x1);
        EXPECT_EQ(scope.system.GetNativeRect(&window).y1, c.desktop.y1);
        scope.system.ProcessMessages();
        EXPECT_EQ(scope.system.GetNativeRect(&window), c.desktop);
        EXPECT_EQ(window.GetWindowRect(), c.desktop);
        EXPECT_EQ(shown.content->size, window.size);
    }
}

// A window takes its native window's geometry as the desktop has it now, before the notices
// arrive: the place always, the size when asked (never below the window's minimal size), and is
// laid out to it.
TEST(ControlVisibility, TakingTheNativeGeometryFollowsTheDesktop)
{
    struct Case
    {
        const char* name;
        bool alsoSize;
        bool collapsed;
        ZeSize desktopSize;
        ZeSize expected;
    };
    const Case cases[] = {
        {"the place only", false, false, {160, 100}, {120, 80}},
        {"place and size", true, false, {160, 100}, {160, 100}},
        {"a size below the minimal size", true, false, {60, 40}, {120, 80}},
        {"collapsed: the collapsed size", true, true, {160, 30}, {120, 80}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FilledShownWindow shown;
        guitest::ColorBox& window = shown.window;
        ASSERT_EQ(window.size, (ZeSize{120, 80}));
        window.ownCollapsed = c.collapsed;

        const ZeRect desktop{300, 200, 300 + c.desktopSize.width - 1, 200 + c.desktopSize.height - 1};
        shown.scope.system.PostDesktopRect(&window, desktop);
        window.TakeNativeGeometry(c.alsoSize);
        EXPECT_EQ(window.position, (ZePoint{300, 200}));
        EXPECT_EQ(window.size, c.expected);
        if (c.collapsed)
        {
            EXPECT_EQ(window.collapsedSize, c.desktopSize);
        }
        else
        {
            EXPECT_EQ(shown.content->size, c.expected);
        }
    }
}

// A window inside a host's window has no place of its own on the screen that the headless system
// knows: showing it leaves its position as it was, and it stays at the host window's corner.
TEST(ControlVisibility, ShowingAWindowInsideAHostKeepsItsPositionAndCorner)
{
    HeadlessScope scope;
    guitest::ColorBox window{&scope.root, "W", ZeColor::FromRGBA(10, 20, 30, 255)};
    window.minimalClientSize = {120, 80};
    window.flags.autoSaveState = false;
    window.flags.moveToScreenCenter = false;
    window.position = {40, 30};
    scope.system.CreateNativeWindow(&window);
    window.SetHostWindow(0x4200001);
    ASSERT_TRUE(window.flags.embedded);
    window.ShowWindow();
    EXPECT_EQ(window.position, (ZePoint{40, 30}));
    EXPECT_EQ(scope.system.GetNativeRect(&window), (ZeRect{0, 0, 119, 79}));
    window.SetHostWindow(0);
    EXPECT_EQ(scope.system.GetNativeRect(&window).x1, 40);
}

TEST(ControlVisibility, EnableControlsCarriesTheTwin)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* c = new ZeControl(&window, ZeString("c"));
    auto* twin = new ZeControl(&window, ZeString("t"));
    c->twin = twin;
    ZeArray<ZeControl*> list;
    list.Add(c);
    ZeControl::EnableControls(list, false);
    EXPECT_FALSE(c->flags.enabled);
    EXPECT_FALSE(twin->flags.enabled);
    ZeControl::SetColorizeControls(list, ZeColor::FromRGBA(1, 2, 3, 4));
    EXPECT_EQ(c->colorize.ToUInt32(), ZeColor::FromRGBA(1, 2, 3, 4).ToUInt32());
}

TEST(ControlCollapse, RingSharesAnOutsideFlagAndTheHookRunsOnce)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* a = new HookCounter(&window, ZeString("a"));
    auto* b = new HookCounter(&window, ZeString("b"));
    auto* c = new HookCounter(&window, ZeString("c"));
    a->collapseRingNext = b;
    b->collapseRingNext = c;
    c->collapseRingNext = a;
    bool shared = false;
    a->SetCollapsed(ZeBoolBinding::Outside(&shared));
    EXPECT_EQ(a->collapsed, &shared);
    EXPECT_EQ(b->collapsed, &shared);
    EXPECT_EQ(c->collapsed, &shared);
    EXPECT_EQ(a->hooks, 1);
    EXPECT_EQ(b->hooks + c->hooks, 0);
    a->SetCollapsed(ZeBoolBinding::Outside(&shared)); // already bound: nothing happens
    EXPECT_EQ(a->hooks, 1);
    b->SetCollapsed(ZeBoolBinding::Value(true));
    EXPECT_TRUE(shared);
    EXPECT_TRUE(a->IsCollapsed() && c->IsCollapsed());
    c->SetCollapsed(ZeBoolBinding::Own());
    EXPECT_EQ(c->collapsed, &c->ownCollapsed);
    EXPECT_EQ(a->collapsed, &a->ownCollapsed);
    // A ring that loops without coming back to the start is walked once.
    a->collapseRingNext = b;
    b->collapseRingNext = c;
    c->collapseRingNext = b;
    a->SetCollapsed(ZeBoolBinding::Value(true));
    EXPECT_TRUE(b->IsCollapsed());
}

TEST(ControlCollapse, ExpandingGrowsTheWindowAndCollapsingShrinksItBack)
{
    HeadlessScope scope;
    ZeControl window(&scope.root, ZeString("W"));
    window.flags.noResizeQuery = true;
    auto* panel = new ZeControl(&window, ZeString("panel"));
    panel->minimalClientSize = {100, 60};
    panel->collapsedSize = {100, 20};
    panel->ownCollapsed = true;
    window.LayoutWindow();
    EXPECT_EQ(window.size, (ZeSize{100, 20}));
    panel->SetCollapsed(ZeBoolBinding::Value(false));
    EXPECT_EQ(window.size, (ZeSize{100, 60}));
    EXPECT_TRUE(panel->flags.grewWindowHeight);
    EXPECT_FALSE(panel->flags.grewWindowWidth);
    panel->SetCollapsed(ZeBoolBinding::Value(true));
    EXPECT_EQ(window.size, (ZeSize{100, 20}));
}

TEST(ControlCaption, SameTextInOtherCaseChangesNothing)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    window.SetCaption(ZeString("Filter"), 1);
    window.SetCaption(ZeString("FILTER"), 1);
    EXPECT_EQ(window.GetCaption(), ZeString("Filter"));
    window.SetCaption(ZeString("FILTER"), 2);
    EXPECT_EQ(window.GetCaption(), ZeString("FILTER"));
    EXPECT_EQ(window.captionType, 2);
}

TEST(ControlHelp, HelpTable)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* child = new ZeControl(&window, ZeString("c"));
    EXPECT_FALSE(window.HasHelp(true));
    child->SetHelp(ZeString("Turns the filter on."));
    EXPECT_TRUE(child->HasHelp(false));
    EXPECT_TRUE(window.HasHelp(true));   // a visible child's help counts for the own query
    EXPECT_FALSE(window.HasHelp(false)); // asked as a child, only with helpFromChildren
    window.flags.helpFromChildren = true;
    EXPECT_TRUE(window.HasHelp(false));
    child->flags.helpCountsForParent = false;
    EXPECT_FALSE(window.HasHelp(true));
    window.captionButtonSet = 31;
    EXPECT_FALSE(window.UpdateHelpButton());
    EXPECT_EQ(window.captionButtonSet & 8, 0);
    window.flags.useParentHelp = true;
    window.AppendHelp(ZeString("More."));
    EXPECT_FALSE(window.flags.useParentHelp);
    EXPECT_EQ(window.captionButtonSet & 8, 8);
}

// A captioned panel laid out before its controls are added loses its Help button for that layout
// only: once a child with help is there, the next layout shows the button again.
TEST(ControlHelp, ALayoutOfAHalfBuiltPanelWithdrawsTheHelpButtonUntilAChildHasHelp)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* panel = new ZeControl(&window, ZeString("Panel"));
    panel->captionType = 2;
    panel->captionButtonSet = 8;
    panel->UpdateBorders();
    EXPECT_EQ(panel->captionButtonSet & 8, 0) << "nothing has help yet";
    auto* child = new ZeControl(panel, ZeString("c"));
    panel->UpdateBorders();
    EXPECT_EQ(panel->captionButtonSet & 8, 0) << "a child without help gives none";
    child->SetHelp(ZeString("Turns the filter on."));
    panel->UpdateBorders();
    EXPECT_EQ(panel->captionButtonSet & 8, 8);
    // A panel that never had the button does not get one from its children.
    auto* plain = new ZeControl(&window, ZeString("Plain"));
    plain->captionType = 2;
    plain->captionButtonSet = 0;
    (new ZeControl(plain, ZeString("d")))->SetHelp(ZeString("Help."));
    plain->UpdateBorders();
    EXPECT_EQ(plain->captionButtonSet & 8, 0);
}

TEST(ControlState, ResetStateEnablesAndExpandsTheTree)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* a = new ZeControl(&window, ZeString("a"));
    auto* b = new ZeControl(a, ZeString("b"));
    bool shared = true;
    a->collapsed = &shared;
    b->ownCollapsed = true;
    a->flags.enabled = false;
    b->flags.childrenEnabled = false;
    window.ResetState();
    EXPECT_FALSE(shared);
    EXPECT_FALSE(b->IsCollapsed());
    EXPECT_TRUE(a->flags.enabled);
    EXPECT_TRUE(b->flags.childrenEnabled);
    EXPECT_FALSE(window.flags.autoSaveState);
}

TEST(ControlLayouts, DetachFromLayoutRemovesAnEmptyLayout)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* layout = new ZeLayout(&window);
    auto* a = new ZeControl(&window, ZeString("a"));
    auto* b = new ZeControl(&window, ZeString("b"));
    layout->AddControl(a);
    layout->AddControl(b);
    a->DetachFromLayout(true);
    EXPECT_EQ(window.layouts.Count(), 1);
    EXPECT_FALSE(a->flags.layoutManaged);
    b->DetachFromLayout(true);
    EXPECT_EQ(window.layouts.Count(), 0);
    EXPECT_EQ(b->ownerLayout, nullptr);

    // A layout that is not in the parent's list cannot be removed from it.
    ZeLayout* loose = ZeLayout::ZeLayout_Embedded();
    loose->AddControl(a);
    EXPECT_THROW(a->DetachFromLayout(true), ZeException);
    delete loose;

    auto* o = new ZeControl(&window, ZeString("o"));
    EXPECT_EQ(window.SetOverlayControl(o), nullptr);
    EXPECT_TRUE(o->flags.layoutManaged);
    EXPECT_EQ(window.SetOverlayControl(b), o);
    EXPECT_FALSE(o->flags.layoutManaged);
    b->DetachFromLayout(false);
    EXPECT_EQ(window.overlayControl, nullptr);
    EXPECT_FALSE(b->flags.layoutManaged);
}

TEST(ControlGuards, RestoreTheirValueWhenAnExceptionPasses)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    window.colorize = ZeColor::FromRGBA(1, 1, 1, 1);
    try
    {
        ZeControl::ColorizeGuard colorGuard(window);
        ZeControl::StyleTextOptionGuard textGuard(&window);
        ZeControl::StyleTextOptionGuard nothing(nullptr);
        window.colorize = ZeColor::FromRGBA(9, 9, 9, 9);
        window.flags.styleTextOption = false;
        throw std::runtime_error("x");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(window.colorize.ToUInt32(), ZeColor::FromRGBA(1, 1, 1, 1).ToUInt32());
    EXPECT_TRUE(window.flags.styleTextOption);
}
} // namespace

namespace
{
// An owner-draw object that counts its own deletions.
class CountingDraw : public ZeContentOwnerDraw
{
public:
    explicit CountingDraw(int* deletions)
        : m_deletions(deletions)
    {
    }
    ~CountingDraw() override { ++*m_deletions; }
    std::unique_ptr<ZeContentOwnerDraw> Clone() const override { return std::make_unique<CountingDraw>(m_deletions); }
    void Paint(const ZeContentPtr&, ZeDrawer&, ZeRect, uint8_t) override {}
    void ComputeSize(const ZeContentPtr&, ZeDrawer&, int32_t& width, int32_t& height) override { width = height = 0; }
    bool DependsOnWidth(const ZeContentPtr&) override { return false; }
    int32_t GetWidthForHeight(const ZeContentPtr&, ZeDrawer&, int32_t) override { return 0; }
    int32_t GetHeightForWidth(const ZeContentPtr&, ZeDrawer&, int32_t, int32_t& widest) override
    {
        widest = 0;
        return 0;
    }
    int32_t GetMinimumWidth(const ZeContentPtr&, ZeDrawer&) override { return 0; }
    int32_t GetNaturalHeight(const ZeContentPtr&, ZeDrawer&) override { return 0; }

private:
    int* m_deletions;
};

// The caption mark is a flag of its own: a caption content drawn by a borrowed object never takes
// ownership of it, and the content the caller keeps is not marked.
TEST(ControlCaption, CaptionMarkNeverClaimsABorrowedOwnerDrawObject)
{
    int deletions = 0;
    {
        CountingDraw borrowed(&deletions);
        ZeContentPtr content;
        content.Edit().SetOwnerDraw(&borrowed, false);
        {
            ZeControl root(ZeControl::RootTag::Root, nullptr);
            ZeControl window(&root, ZeString("W"));
            const ZeContentPtr caption = window.SetCaptionContent(content);
            EXPECT_NE(caption.Get()->flags & ZeContent::kCaption, 0);
            EXPECT_EQ(caption.Get()->flags & ZeContent::kOwnerDrawOwned, 0);
            EXPECT_EQ(content.Get()->flags & ZeContent::kCaption, 0);
            EXPECT_EQ(window.GetCaptionContent().Get(), caption.Get());
            // A marked content is shared as it is.
            const ZeContentPtr again = window.SetCaptionContent(caption);
            EXPECT_EQ(again.Get(), caption.Get());
        }
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1); // only the object's own end
}

TEST(ControlCaption, CaptionContentFromTheTextAndDroppedBySetCaption)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    window.SetCaption(ZeString("Delay"), 1);
    const ZeContentPtr made = window.GetCaptionContent();
    ASSERT_NE(made.Get(), nullptr);
    EXPECT_EQ(made.GetText(), ZeString("Delay"));
    EXPECT_EQ(made.Get()->textFlags, 24);
    EXPECT_NE(made.Get()->flags & ZeContent::kCaption, 0);
    EXPECT_EQ(window.captionContent, nullptr);

    window.SetCaptionContent(ZeContentPtr(ZeString("Own"), 8));
    window.SetCaption(ZeString("DELAY"), 1); // same text and type: nothing else changes
    EXPECT_EQ(window.captionContent, nullptr);
    EXPECT_EQ(window.GetCaptionContent().GetText(), ZeString("Delay"));
}

TEST(ControlLayouts, HelpersPutFreeChildrenIntoNewLayouts)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    ZeControl* c[5];
    for (int i = 0; i < 5; ++i)
        c[i] = new ZeControl(&window, ZeString("c"));
    auto* other = new ZeSideLayout(&window, 0);
    other->AddControl(c[2]);
    window.SetOverlayControl(c[4]);

    window.AddLineLayoutForChildren(1, 1);
    ASSERT_EQ(window.layouts.Count(), 2);
    auto* line = dynamic_cast<ZeLineLayout*>(window.layouts[1]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->direction, 1);
    ASSERT_EQ(line->controls.Count(), 2);
    EXPECT_EQ(line->controls[0], c[1]);
    EXPECT_EQ(line->controls[1], c[3]);
    EXPECT_EQ(c[2]->ownerLayout, other);
    EXPECT_EQ(c[4]->ownerLayout, nullptr);

    c[3]->DetachFromLayout(false);
    c[1]->DetachFromLayout(false);
    window.AddTopLayoutsForChildren(0);
    ASSERT_EQ(window.layouts.Count(), 5);
    for (int i : {0, 1, 3})
    {
        auto* top = dynamic_cast<ZeSideLayout*>(c[i]->ownerLayout);
        ASSERT_NE(top, nullptr) << i;
        EXPECT_EQ(top->direction, 2);
        EXPECT_EQ(top->controls.Count(), 1);
    }
    EXPECT_EQ(ZeLayout::GetLastLayout(&window), c[3]->ownerLayout);
}

TEST(ControlLayouts, ChildrenFillTheGridRowAndGoOnInTheNextOne)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    ZeControl* c[5];
    for (int i = 0; i < 5; ++i)
        c[i] = new ZeControl(&window, ZeString("c"));
    ZeLayoutGrid* grid = window.AddChildrenToGridRow(0, 2, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(ZeLayout::GetLastLayout(&window), grid);
    const int expected[3][2] = {{0, 1}, {2, 3}, {4, -1}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
        {
            const int i = expected[row][column];
            EXPECT_EQ(grid->GetCell(column, row), i < 0 ? nullptr : c[i]) << column << "," << row;
        }
    for (ZeControl* child : c)
    {
        EXPECT_EQ(child->ownerLayout, grid);
        EXPECT_EQ(ZeLayout::GetCellLow(child), 1);
        EXPECT_EQ(ZeLayout::GetCellHigh(child), 1);
    }
    // The next control added to the grid takes the cell after them.
    auto* more = new ZeControl(&window, ZeString("more"));
    grid->AddControl(more);
    EXPECT_EQ(grid->GetCell(1, 2), more);

    // Into a given grid's last row: the control in a cell is detached.
    ZeLayoutGrid* same = window.AddChildrenToGridRow(4, 2, grid);
    EXPECT_EQ(same, grid);
    EXPECT_EQ(grid->GetCell(0, 2), c[4]);
    EXPECT_EQ(grid->GetCell(1, 2), more);
}
} // namespace
