// Tests of the control tree: construction, ids, lookups, deletion and moves.
#include "gui/ZeControl.h"

#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "gui/layouts/ZeLayout.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string Utf8(const ZeString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.Length(); ++i)
        out += static_cast<char>(s[i]);
    return out;
}

struct Tree : ::testing::Test
{
    ZeControl root{ZeControl::RootTag::Root, nullptr};
};

TEST_F(Tree, WindowUnderRootIsNotListedAndChildrenAppend)
{
    auto win = std::make_unique<ZeControl>(&root, ZeString("Main"));
    EXPECT_TRUE(win->IsWindow());
    EXPECT_EQ(root.children.Count(), 0);
    EXPECT_EQ(win->parent, nullptr);
    auto* a = new ZeControl(win.get(), ZeString("A"));
    auto* b = new ZeControl(win.get(), ZeString("B"));
    ASSERT_EQ(win->children.Count(), 2);
    EXPECT_EQ(win->children[0], a);
    EXPECT_EQ(win->children[1], b);
    EXPECT_EQ(b->window, win.get());
    EXPECT_FALSE(b->IsWindow());
}

TEST_F(Tree, DefaultsAfterConstruction)
{
    root.colorize = ZeColor::FromRGBA(1, 2, 3, 4);
    ZeObject styleObject;
    root.style = &styleObject;
    ZeControl win(&root, ZeString("W"));
    EXPECT_EQ(win.colorize.r, 1);
    EXPECT_EQ(win.colorize.a, 4);
    EXPECT_EQ(win.style, nullptr); // colorize is inherited, the style is not
    EXPECT_EQ(win.controlType, 4);
    EXPECT_EQ(win.captionButtonSet, 31);
    EXPECT_EQ(win.resizingBorderSize, 24);
    EXPECT_EQ(win.layoutRatio.x, 100);
    EXPECT_EQ(win.maximalSize.width, 2147483647);
    EXPECT_TRUE(win.flags.enabled);
    EXPECT_TRUE(win.flags.sizeFollowsMinimal);
    EXPECT_FALSE(win.flags.layoutLive);
    EXPECT_TRUE(win.innerRect.IsEmpty());
    EXPECT_EQ(win.collapsed, &win.ownCollapsed);
    EXPECT_THROW(win.ComputePlasticSize(10, false), ZeException);
}

TEST_F(Tree, IdPathsAndLookups)
{
    ZeControl win(&root, ZeString("Main"));
    auto* filter = new ZeControl(&win, ZeString("Filter"));
    auto* knob = new ZeControl(filter, ZeString("Knob"));
    auto* unnamed = new ZeControl(filter, ZeString(""));
    auto* deep = new ZeControl(unnamed, ZeString("Deep"));
    struct Case
    {
        const char* name;
        const ZeControl* control;
        int32_t maxLength;
        const char* expected;
    };
    const Case cases[] = {
        {"full path", knob, -1, "Main_Filter_Knob"},
        {"cut to three", knob, 3, "Mai_Fil_Kno"},
        {"empty ids skipped", deep, -1, "Main_Filter_Deep"},
        {"window alone", &win, -1, "Main"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8(c.control->GetIdPath(c.maxLength)), c.expected);
    }
    EXPECT_EQ(win.FindControl(ZeString("kNoB")), knob);
    EXPECT_EQ(win.FindControl(ZeString("deep")), deep);
    EXPECT_EQ(win.FindControl(ZeString("missing")), nullptr);
    EXPECT_EQ(win.CountDescendants(), 4);

    win.BuildIdIndex();
    auto* late = new ZeControl(&win, ZeString("Late"));
    EXPECT_EQ(win.FindControl(ZeString("KNOB")), knob);
    EXPECT_EQ(win.FindControl(ZeString("Late")), nullptr); // added after the index was built
    EXPECT_EQ(late->FindControl(ZeString("late")), late);
}

TEST_F(Tree, IdPathOfControlWithUnnamedAncestorsIsItsOwnId)
{
    ZeControl win(&root, ZeString(""));
    auto* mid = new ZeControl(&win, ZeString(""));
    auto* leaf = new ZeControl(mid, ZeString("Leaf"));
    EXPECT_EQ(Utf8(leaf->GetIdPath()), "Leaf");
}

TEST_F(Tree, DeleteChildrenSparesFlaggedChildrenAfterTheFirst)
{
    struct Case
    {
        const char* name;
        int32_t start;
        bool keepFirst, keepSecond;
        int32_t remaining;
    };
    const Case cases[] = {
        {"start 0, flagged first is deleted, flagged second stays", 0, true, true, 1},
        {"start 1 keeps flagged index 1", 1, false, true, 2},
        {"nothing flagged", 0, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeControl win(&root, ZeString("W"));
        auto* first = new ZeControl(&win, ZeString("1"));
        auto* second = new ZeControl(&win, ZeString("2"));
        new ZeControl(&win, ZeString("3"));
        first->flags.keepOnDelete = c.keepFirst;
        second->flags.keepOnDelete = c.keepSecond;
        win.DeleteChildren(c.start);
        EXPECT_EQ(win.children.Count(), c.remaining);
    }
}

TEST_F(Tree, DeleteChildrenAmongManySiblingsKeepsTheOthersInTheirOrder)
{
    // Thousands of children, every seventh flagged to stay: the deletion from start takes the
    // others, the flagged ones after the first and those before start staying in their order.
    struct Case
    {
        const char* name;
        int32_t start;
    };
    const Case cases[] = {{"from the first", 0}, {"from the middle", 1500}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeControl win(&root, ZeString("W"));
        std::vector<ZeControl*> expected;
        for (int32_t i = 0; i < 3000; ++i)
        {
            auto* child = new ZeControl(&win, ZeString::FromInteger(i));
            child->flags.keepOnDelete = i % 7 == 0;
            if (i < c.start || (i > 0 && i % 7 == 0))
                expected.push_back(child);
        }
        auto* grandchild = new ZeControl(win.children[2999], ZeString("G"));
        win.focusedControl = grandchild;
        EXPECT_TRUE(win.DeleteChildren(c.start)) << "the focused control went with its parent";
        ASSERT_EQ(win.children.Count(), static_cast<int32_t>(expected.size()));
        for (int32_t i = 0; i < win.children.Count(); ++i)
            ASSERT_EQ(win.children[i], expected[static_cast<size_t>(i)]) << i;
    }
}

TEST_F(Tree, DeleteChildrenReportsTheFocusedControl)
{
    ZeControl win(&root, ZeString("W"));
    auto* panel = new ZeControl(&win, ZeString("P"));
    auto* edit = new ZeControl(panel, ZeString("E"));
    auto* other = new ZeControl(&win, ZeString("O"));
    win.focusedControl = other;
    EXPECT_FALSE(panel->DeleteChildren(0));
    EXPECT_EQ(win.focusedControl, nullptr); // cleared by the reset all the same
    edit = new ZeControl(panel, ZeString("E"));
    win.focusedControl = edit;
    EXPECT_TRUE(win.DeleteChildren(0));
    EXPECT_EQ(win.focusedControl, nullptr);
    EXPECT_EQ(win.children.Count(), 0);
}

TEST_F(Tree, DestroyOrderAndHandlersThatThrow)
{
    static std::string log;
    log.clear();
    auto win = std::make_unique<ZeControl>(&root, ZeString("W"));
    auto* a = new ZeControl(win.get(), ZeString("A"));
    auto* b = new ZeControl(a, ZeString("B"));
    auto record = [](ZeControlEventArgs& e) { log += Utf8(e.control->id); };
    auto boom = [](ZeControlEventArgs&) { throw ZeException(ZeString(), ZeString("boom"), 1); };
    win->DestroyEvent.AddHandler(win.get(), record);
    a->DestroyEvent.AddHandler(a, record);
    b->DestroyEvent.AddHandler(b, boom);
    b->DestroyEvent.AddHandler(b, record);
    EXPECT_NO_THROW(win.reset());
    // The parent's event fires before its children go; a throwing handler stops neither the other
    // handlers nor the destruction.
    EXPECT_EQ(log, "WAB");
}

TEST_F(Tree, SiblingsGoFirstToLastAndEachSeesTheSiblingsStillThere)
{
    static std::string log;
    log.clear();
    auto win = std::make_unique<ZeControl>(&root, ZeString("W"));
    auto record = [](ZeControlEventArgs& e)
    {
        // The parent's list when the child goes: the child and the siblings after it, as a set.
        std::string left;
        for (const ZeControl* sibling : e.control->parent->children)
            left += Utf8(sibling->id);
        std::sort(left.begin(), left.end());
        log += Utf8(e.control->id) + ":" + left + " ";
    };
    for (const ZeString& id : {ZeString("A"), ZeString("B"), ZeString("C"), ZeString("D")})
    {
        auto* child = new ZeControl(win.get(), id);
        child->DestroyEvent.AddHandler(child, record);
    }
    win.reset();
    EXPECT_EQ(log, "A:ABCD B:BCD C:CD D:D ");
}

TEST_F(Tree, OverlayAndLayoutReleaseOnDestroy)
{
    ZeControl win(&root, ZeString("W"));
    auto* overlay = new ZeControl(&win, ZeString("O"));
    win.overlayControl = overlay;
    overlay->flags.layoutManaged = true;
    delete overlay;
    EXPECT_EQ(win.overlayControl, nullptr);

    auto* layout = new ZeLayout(&win);
    auto* x = new ZeControl(&win, ZeString("X"));
    auto* y = new ZeControl(&win, ZeString("Y"));
    layout->SetDefaultBorders(3, -1);
    layout->AddControl(x);
    layout->InsertControl(0, y);
    ASSERT_EQ(layout->controls.Count(), 2);
    EXPECT_EQ(layout->controls[0], y);
    EXPECT_EQ(x->layoutBorder.x, 3);
    EXPECT_EQ(x->layoutBorder.y, 0);
    EXPECT_TRUE(x->flags.layoutManaged);
    delete y;
    ASSERT_EQ(layout->controls.Count(), 1);
    EXPECT_EQ(layout->controls[0], x);
    win.DeleteChildren(0); // deletes the layout too
    EXPECT_EQ(win.layouts.Count(), 0);
}

TEST_F(Tree, SetParentAndMoveChildren)
{
    ZeControl w1(&root, ZeString("W1"));
    ZeControl w2(&root, ZeString("W2"));
    auto* p = new ZeControl(&w1, ZeString("P"));
    auto* c = new ZeControl(p, ZeString("C"));
    p->SetParent(&w2);
    EXPECT_EQ(w1.children.Count(), 0);
    ASSERT_EQ(w2.children.Count(), 1);
    EXPECT_EQ(c->window, &w2);
    EXPECT_EQ(Utf8(c->GetIdPath()), "W2_P_C");

    auto* old = new ZeControl(&w1, ZeString("Old"));
    (void)old;
    auto* layout = new ZeLayout(&w2);
    layout->AddControl(p);
    w2.overlayControl = p;
    w2.MoveChildrenTo(&w1, false);
    ASSERT_EQ(w1.children.Count(), 1); // the target's own children were deleted
    EXPECT_EQ(w1.children[0], p);
    EXPECT_EQ(c->window, &w1);
    EXPECT_EQ(w1.overlayControl, p);
    EXPECT_EQ(w1.layouts.Count(), 1);
    EXPECT_EQ(w2.layouts.Count(), 0);
    EXPECT_FALSE(w1.flags.minimalSizeValid);

    auto* floating = new ZeControl(&w1, ZeString("F"));
    floating->SetParent(nullptr);
    EXPECT_TRUE(floating->IsWindow());
    EXPECT_EQ(w1.children.Count(), 1);
    delete floating;
}

// Moving children into a window that is already laid out places them there at once, with or
// without the full relayout; before, they kept the size they had (none) until something else moved.
TEST(TreeMoves, MoveChildrenToLaysTheTargetWindowOut)
{
    for (const bool fullRelayout : {true, false})
    {
        SCOPED_TRACE(fullRelayout ? "full relayout" : "repaint only");
        guitest::HeadlessScope scope;
        ZeControl w1(&scope.root, ZeString("W1"));
        ZeControl w2(&scope.root, ZeString("W2"));
        w1.minimalClientSize = {40, 30};
        w2.minimalClientSize = {20, 10};
        w1.LayoutWindow();
        w2.LayoutWindow();
        ASSERT_TRUE(w1.flags.layoutLive);
        auto* p = new ZeControl(&w2, ZeString("P"));
        w2.SetOverlayControl(p);
        ASSERT_EQ(p->size.width, 0);
        w2.MoveChildrenTo(&w1, fullRelayout);
        ASSERT_EQ(w1.children.Count(), 1);
        EXPECT_EQ(w1.overlayControl, p);
        EXPECT_EQ(p->size.width, w1.clientRect.GetWidth());
        EXPECT_EQ(p->size.height, w1.clientRect.GetHeight());
        EXPECT_GT(p->size.width, 0);
    }
}

TEST_F(Tree, SortChildrenByLayerIsStable)
{
    ZeControl win(&root, ZeString("W"));
    const int8_t layers[] = {2, 0, 1, 0, 2, -1};
    for (int i = 0; i < 6; ++i)
    {
        auto* c = new ZeControl(&win, ZeString::FromLatin1(std::to_string(i).c_str()));
        c->layer = layers[i];
    }
    win.SortChildren();
    std::string order;
    for (ZeControl* c : win.children)
        order += Utf8(c->id);
    EXPECT_EQ(order, "513204");
    // The extremes of the signed sort index compare without wrapping.
    win.children[0]->layer = -128;
    win.children[1]->layer = 127;
    EXPECT_LT(ZeControl::CompareSortIndex(win.children[0], win.children[1]), 0);
    EXPECT_GT(ZeControl::CompareSortIndex(win.children[1], win.children[0]), 0);
}

TEST_F(Tree, BackgroundTypeAndColorize)
{
    ZeControl win(&root, ZeString("W"));
    win.controlType = 2;
    auto* panel = new ZeControl(&win, ZeString("P"));
    panel->controlType = 8; // a button is no background
    auto* leaf = new ZeControl(panel, ZeString("L"));
    EXPECT_EQ(leaf->FindBackgroundType(), 2);
    panel->controlType = 17;
    EXPECT_EQ(leaf->FindBackgroundType(), 17);
    win.colorize = ZeColor::FromRGBA(9, 9, 9, 200);
    win.ApplyColorize();
    EXPECT_EQ(leaf->colorize.a, 200);
}

TEST_F(Tree, SpacerIsEmptyAndNeverStretched)
{
    ZeControl win(&root, ZeString("W"));
    ZeControl* spacer = ZeControl::ZeControl_Spacer(&win, ZeString("S"), ZeSize{5, 7});
    EXPECT_EQ(spacer->controlType, 0);
    EXPECT_EQ(spacer->minimalClientSize, (ZeSize{5, 7}));
    EXPECT_EQ(spacer->layoutRatio.x, 0);
    EXPECT_EQ(spacer->layoutRatio.y, 0);
}
} // namespace

TEST(ZeControlSmallMembers, MoveLastChildToAndEventForwarding)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl parent(&root, ZeString("P"));
    auto* a = new ZeControl(&parent, ZeString("a"));
    auto* b = new ZeControl(&parent, ZeString("b"));
    auto* c = new ZeControl(&parent, ZeString("c"));
    parent.MoveLastChildTo(1);
    EXPECT_EQ(parent.children[0], a);
    EXPECT_EQ(parent.children[1], c);
    EXPECT_EQ(parent.children[2], b);
    // A negative index moves the last child to the front; the last place changes nothing.
    parent.MoveLastChildTo(-3);
    EXPECT_EQ(parent.children[0], b);
    parent.MoveLastChildTo(2);
    EXPECT_EQ(parent.children[2], c);

    ZeControlEvent source;
    int32_t changes = 0;
    b->ChangeEvent.AddHandler(b, [&](ZeControlEventArgs& args) { changes += args.control == b ? 1 : 100; });
    b->PostChangeOnEvent(source);
    a->InvalidateOnEvent(source);
    ZeControlEventArgs args;
    source.ExecuteImmediately(args);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(changes, 1);
}
