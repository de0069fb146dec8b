// Tests of the tree control: rows with and without the root, hit zones, opening and closing, keys,
// node removal, help, window state, the layout word and a painted tree.
#include "controls/lists/ZeTreeControl.h"

#include "controls/panels/ZeScrollBar.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using controlstest::Message;
using controlstest::StyledScope;

// root
//   A
//     A1
//       A1x
//     A2
//   B
//   C
//     C1
struct TreeWindow
{
    // The window is owned here, while the two pointers below are never deleted by the fixture. The
    // tree is created with the window as its parent, and the root is handed over through SetRoot.
    std::unique_ptr<ZeControl> window;
    ZeTreeControl* tree = nullptr;
    ZeTreeControlItem* root = nullptr;
    // Counts deliveries of SelectionChangedEvent. Tests that read it run the global event queue
    // first, because events still queued are not in the count yet.
    int selections = 0;

    // The handler registered at the end captures this, so a TreeWindow has to stay at the address
    // where it was built; moving it would leave the lambda writing to the old object.
    TreeWindow(StyledScope& scope, bool showRoot)
        : window(scope.MakeWindow("W"))
    {
        scope.system.CreateNativeWindow(window.get());
        tree = new ZeTreeControl(window.get(), ZeString("tree"));
        // The flag is cleared before SetRoot, so the tree knows from the start that its root gets
        // no row. The cast is there because ~ widens the byte to int.
        if (!showRoot)
            tree->treeFlags = static_cast<uint8_t>(tree->treeFlags & ~ZeTreeControl::kShowRoot);
        root = new ZeTreeControlItem(ZeString("root"));
        // AddChild returns the node it was given, which is what lets the next line hang A1x below
        // A1 in one expression.
        ZeTreeControlItem* a = root->AddChild(new ZeTreeControlItem(ZeString("A")));
        a->AddChild(new ZeTreeControlItem(ZeString("A1")))->AddChild(new ZeTreeControlItem(ZeString("A1x")));
        a->AddChild(new ZeTreeControlItem(ZeString("A2")));
        root->AddChild(new ZeTreeControlItem(ZeString("B")));
        root->AddChild(new ZeTreeControlItem(ZeString("C")))->AddChild(new ZeTreeControlItem(ZeString("C1")));
        tree->SetRoot(root, true);
        // With 20 pixels a row, a height of 100 shows five rows. The eight rows of the full tree
        // with its root take 160 pixels, so they overflow 100 and fit in 200.
        tree->itemHeight = 20;
        tree->itemOptions |= ZeItemControl::kItemHeightInPixels;
        tree->SelectionChangedEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++selections; });
    }
    // Sets the geometry by hand instead of going through a window layout, then lets Actualise
    // rebuild the rows. The client rectangle has inclusive edges: 200 by 100 becomes 0..199 by
    // 0..99.
    void Layout(int32_t width = 200, int32_t height = 100)
    {
        tree->size = ZeSize{width, height};
        tree->clientRect = ZeRect{0, 0, width - 1, height - 1};
        tree->Actualise();
    }
    // Joins the texts of the visible rows from top to bottom with single spaces, so one string
    // comparison checks both which rows exist and their order. A tree without rows gives an empty
    // string.
    std::string Rows() const
    {
        std::string s;
        for (int32_t i = 0; i < tree->GetVisibleCount(); ++i)
            s += (s.empty() ? "" : " ") + tree->GetVisibleNode(i)->GetText().ToUTF8();
        return s;
    }
    // Searches the nodes themselves rather than the rows, so nodes in closed branches are found
    // too. It starts at the fixture's own root pointer, and an unknown text gives null, which most
    // callers would dereference.
    ZeTreeControlItem* Node(const char* text) const
    {
        ZeTreeControlItem* found = nullptr;
        Find(root, ZeString::FromUTF8(text), found);
        return found;
    }
    // Walks the whole subtree, parent before children, and does not stop at a match: the last node
    // with the text wins. Node texts in a test tree therefore have to be unique.
    static void Find(ZeTreeControlItem* n, const ZeString& text, ZeTreeControlItem*& found)
    {
        if (n->GetText() == text)
            found = n;
        for (ZeTreeControlItem* c : n->children)
            Find(c, text, found);
    }
    // An empty string stands for no current node, which works because the nodes in these trees
    // have non-empty texts.
    std::string Selected() const { return tree->GetSelected() ? tree->GetSelected()->GetText().ToUTF8() : ""; }
    // Hands the key straight to the tree's OnMessage, so focus and window dispatch play no part,
    // and the returned handled value is dropped.
    void Key(int32_t key)
    {
        ZeControlMessage m = Message(ZeControlMessage::KeyDown);
        m.key = key;
        tree->OnMessage(m);
    }
};

TEST(ZeTreeControl, TheRootIsARowOnlyWhenShownAndBoxesMoveWithIt)
{
    struct Case
    {
        const char* name;
        bool showRoot;
        const char* rows;
        // Hiding the root moves A one level outwards, from 2 to 1, and its boxes shift left by one
        // indent with it.
        int32_t levelOfA;
    };
    const Case cases[] = {{"root shown", true, "root A A1 A1x A2 B C C1", 2},
                          {"root hidden", false, "A A1 A1x A2 B C C1", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        TreeWindow w(scope, c.showRoot);
        w.Layout();
        EXPECT_EQ(w.Rows(), c.rows);
        const int32_t rowA = w.tree->GetRowIndex(w.Node("A"));
        EXPECT_EQ(w.tree->GetLevel(w.Node("A")), c.levelOfA);
        // A's open box spans the indent before its content; A's check box starts at its content.
        const int32_t level = w.tree->GetLevel(w.Node("A"));
        // Five pixels below the top edge of A's row. With the root shown A is row 1, with the root
        // hidden row 0; nothing has been scrolled, so the row index converts directly to a
        // position.
        const int32_t y = rowA * w.tree->rowHeight + 5;
        // The open box occupies the last indent before the content. At level 2 it starts one
        // indent after the left margin, at level 1 right at the margin.
        const int32_t boxLeft = w.tree->leftMargin + w.tree->indent * (level - 1);
        EXPECT_EQ(w.tree->GetOpenBoxAt(ZePoint{boxLeft + 3, y}), rowA);
        // One indent further right lies A's content, where -1 reports that no open box was hit.
        EXPECT_EQ(w.tree->GetOpenBoxAt(ZePoint{boxLeft + w.tree->indent + 3, y}), -1);
        EXPECT_EQ(w.tree->GetHitTestCode(ZePoint{boxLeft + 3, y}, nullptr), 4);
        // B has no children: no open box.
        const int32_t rowB = w.tree->GetRowIndex(w.Node("B"));
        // B is A's sibling, so the same x is the column where its box would be. The -1 therefore
        // comes from B having no children and not from a wrong position.
        EXPECT_EQ(w.tree->GetOpenBoxAt(ZePoint{boxLeft + 3, rowB * w.tree->rowHeight + 5}), -1);
        // Check boxes are switched on after the open box tests, and the hit test follows the
        // option at once, without another layout.
        w.tree->itemOptions |= ZeItemControl::kItemChecks;
        const int32_t checkLeft = w.tree->leftMargin + w.tree->indent * level;
        EXPECT_EQ(w.tree->GetCheckBoxAt(ZePoint{checkLeft + 1, y}), rowA);
    }
}

TEST(ZeTreeControl, SelectionRulesOfLayoutClosingAndSelectNode)
{
    StyledScope scope;
    TreeWindow w(scope, true);
    // With nothing selected the first visible row is chosen by the next layout.
    w.Layout();
    EXPECT_EQ(w.Selected(), "root");
    // Selecting inside a closed branch does not open it without auto-open.
    w.Node("C")->flags = static_cast<uint8_t>(w.Node("C")->flags & ~ZeTreeControlItem::kOpen);
    // The open flag was changed directly on the node, which the tree does not notice, so the rows
    // have to be rebuilt by hand. ToggleOpen and SetOpen further down need no such call.
    w.tree->Actualise();
    EXPECT_EQ(w.Rows(), "root A A1 A1x A2 B C");
    w.tree->SelectNode(w.Node("A1x"), true);
    EXPECT_EQ(w.Selected(), "A1x");
    // Closing a node whose descendant is selected selects the node.
    w.tree->ToggleOpen(w.Node("A"));
    EXPECT_EQ(w.Selected(), "A");
    EXPECT_EQ(w.Rows(), "root A B C");
    // SetOpen with false closes only the children; grandchildren keep their state. The ancestors
    // take the same state, so the shown root closes too and is the only row left.
    w.tree->ToggleOpen(w.Node("A"));
    // A was reopened just before, so finding it open below shows that SetOpen left the named node
    // itself alone and closed A1 under it.
    w.tree->SetOpen(w.Node("A"), false, true);
    EXPECT_FALSE(w.Node("A1")->IsOpen());
    EXPECT_TRUE(w.Node("A")->IsOpen());
    EXPECT_FALSE(w.root->IsOpen());
    EXPECT_EQ(w.Rows(), "root");
    // Opening below the root leaves the root itself as it is; opening the root shows them all.
    w.tree->SetOpen(nullptr, true, true);
    EXPECT_EQ(w.Rows(), "root");
    // C was closed early in this test and A1 by the SetOpen call on A. Their children reappear
    // here, so the call with a null node reached both while the closed root still hid them.
    w.tree->ToggleOpen(w.root);
    EXPECT_EQ(w.Rows(), "root A A1 A1x A2 B C C1");
}

TEST(ZeTreeControl, SelectingAHiddenNodeKeepsItsBranchClosedUnlessAutoOpen)
{
    struct Case
    {
        const char* name;
        bool autoOpen;
        const char* rows;
    };
    const Case cases[] = {{"plain", false, "root A A1 A1x A2 B C"}, {"auto-open", true, "root A A1 A1x A2 B C C1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        TreeWindow w(scope, true);
        if (c.autoOpen)
            w.tree->treeFlags |= ZeTreeControl::kAutoOpen;
        // C is closed before the first layout, so the first set of rows is already built without
        // C1.
        w.Node("C")->flags = static_cast<uint8_t>(w.Node("C")->flags & ~ZeTreeControlItem::kOpen);
        w.Layout();
        ASSERT_EQ(w.Rows(), "root A A1 A1x A2 B C");
        // Delivers what building the tree and the first layout queued, before the counter is set
        // back. Otherwise those events would arrive with the next run and spoil the exact count of
        // one.
        ZeGlobalEventQueue().Run();
        w.selections = 0;
        w.tree->SelectNode(w.Node("C1"), true);
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(w.Selected(), "C1");
        EXPECT_EQ(w.Rows(), c.rows);
        EXPECT_EQ(w.selections, 1);
        // The next layout keeps the node current and its branch as it is.
        w.tree->Actualise();
        EXPECT_EQ(w.Selected(), "C1");
        EXPECT_EQ(w.Rows(), c.rows);
        // Down from a node without a row goes to the first row.
        if (!c.autoOpen)
        {
            // This step is limited to the plain case because with auto-open C1 has a row, the last
            // one, and Down would have nowhere to go.
            w.Key(VK_DOWN);
            EXPECT_EQ(w.Selected(), "root");
        }
    }
}

TEST(ZeTreeControl, ToggleOpenTellsTheToggledNodeInBothEvents)
{
    StyledScope scope;
    TreeWindow w(scope, true);
    w.Layout(200, 200);
    w.tree->SelectNode(w.Node("B"), false);
    // Flushes the event for selecting B before the handlers are added, so the two lists record
    // what ToggleOpen raises and nothing earlier.
    ZeGlobalEventQueue().Run();
    std::vector<int32_t> openedRows;
    std::vector<int32_t> selectionRows;
    w.tree->OpenedOrClosedEvent.AddHandler(w.window.get(),
                                           [&openedRows](ZeControlEventArgs& a) { openedRows.push_back(a.code); });
    w.tree->SelectionChangedEvent.AddHandler(w.window.get(), [&selectionRows](ZeControlEventArgs& a)
                                             { selectionRows.push_back(a.code); });
    // C is row 6, counting from root as 0. Closing it takes away rows below it, so the index taken
    // beforehand still names C when the events arrive.
    const int32_t rowC = w.tree->GetRowIndex(w.Node("C"));
    w.tree->ToggleOpen(w.Node("C"));
    ZeGlobalEventQueue().Run();
    // The current node stays B; both events name the closed node C.
    EXPECT_EQ(w.Selected(), "B");
    // The selection event is raised although the current node stays the same, and its code is 6
    // for C, not 5 for B. A handler must not read the code as the row of the current node.
    EXPECT_EQ(openedRows, std::vector<int32_t>{rowC});
    EXPECT_EQ(selectionRows, std::vector<int32_t>{rowC});
}

TEST(ZeTreeControl, SetRootKeepsAnEarlyCurrentNodeAndResetsItOnceLaidOut)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Roots");
    // The layout is not assigned to anything here: constructing it with the window makes it
    // reachable as layouts[0], which the line adding the tree relies on.
    new ZeLineLayout(window.get(), 0);
    auto* tree = new ZeTreeControl(window.get(), ZeString("tree"));
    window->layouts[0]->AddControl(tree);
    auto* first = new ZeTreeControlItem(ZeString("first"));
    first->AddChild(new ZeTreeControlItem(ZeString("f1")));
    auto* second = new ZeTreeControlItem(ZeString("second"));
    ZeTreeControlItem* chosen = second->AddChild(new ZeTreeControlItem(ZeString("s1")));
    second->AddChild(new ZeTreeControlItem(ZeString("s2")));
    tree->SetRoot(first, true);
    // Before the window's first layout a node of the coming tree may be made current ahead of the root.
    tree->SetCurrent(chosen, false);
    tree->SetRoot(second, true);
    // s1 is not the first row, so finding it selected cannot be the result of the automatic choice
    // of the first row.
    EXPECT_EQ(tree->GetSelected(), chosen);
    // Setting the same root again changes nothing.
    tree->SetRoot(second, true);
    EXPECT_EQ(tree->GetSelected(), chosen);
    // From here the window goes through its real first layout, which has to respect the node
    // chosen earlier instead of falling back to the root.
    scope.system.CreateNativeWindow(window.get());
    window->size = ZeSize{200, 200};
    window->ShowWindow();
    window->LayoutWindow();
    EXPECT_EQ(tree->GetSelected(), chosen);
    // Once laid out, a new root starts without a current node until the rows are rebuilt, which choose the first.
    auto* third = new ZeTreeControlItem(ZeString("third"));
    tree->SetRoot(third, true);
    // The check asks for a node other than the old one rather than for null, because the rows may
    // already have been rebuilt and the new root chosen by then.
    EXPECT_NE(tree->GetSelected(), chosen);
    // The count is tested first so that an empty row list shows up as a failed comparison with
    // null instead of a read of row 0.
    EXPECT_EQ(tree->GetVisibleCount() > 0 ? tree->GetVisibleNode(0) : nullptr, third);
}

TEST(ZeTreeControl, AShownRootClosesLikeAnyNodeAndAHiddenRootKeepsItsChildrenListed)
{
    struct Case
    {
        const char* name;
        bool showRoot;
        const char* rowsWithClosedRoot;
    };
    // A hidden root has no row on which a user could open it again, so its open flag is ignored
    // when the rows are built and its children stay listed.
    const Case cases[] = {{"root shown", true, "root"}, {"root hidden", false, "A A1 A1x A2 B C C1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        TreeWindow w(scope, c.showRoot);
        w.Layout();
        w.root->flags = static_cast<uint8_t>(w.root->flags & ~ZeTreeControlItem::kOpen);
        w.tree->Actualise();
        EXPECT_EQ(w.Rows(), c.rowsWithClosedRoot);
    }
    // Enter on the shown root closes it (the selection below it moves up to the root) and opens it
    // again.
    StyledScope scope;
    TreeWindow w(scope, true);
    w.Layout(200, 200);
    w.tree->SelectNode(w.Node("A1"), false);
    // Enter acts on the current node, so the root has to be selected before the key is sent.
    w.tree->SelectNode(w.root, false);
    w.Key(VK_RETURN);
    EXPECT_FALSE(w.root->IsOpen());
    EXPECT_EQ(w.Rows(), "root");
    EXPECT_EQ(w.Selected(), "root");
    w.Key(VK_RETURN);
    // Closing the root changed its own flag and no others. A, A1 and C are still open, so a single
    // Enter brings back the full list.
    EXPECT_EQ(w.Rows(), "root A A1 A1x A2 B C C1");
}

TEST(ZeTreeControl, KeysWalkTheRowsAndStopAtTheEnds)
{
    struct Case
    {
        const char* name;
        const char* start;
        int32_t key;
        const char* expected;
    };
    // Movement follows visible rows, not siblings: Up from B lands on A2, the row above, although
    // B's previous sibling is A. Page down moves by the rows that fit, 100 / 20 = 5, so from row 0
    // it reaches row 5, which is B.
    const Case cases[] = {{"up on the first", "root", VK_UP, "root"},
                          {"down on the last", "C1", VK_DOWN, "C1"},
                          {"down", "A1", VK_DOWN, "A1x"},
                          {"up", "B", VK_UP, "A2"},
                          {"home", "C", VK_HOME, "root"},
                          {"end", "A", VK_END, "C1"},
                          {"page down: five rows", "root", VK_NEXT, "B"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        TreeWindow w(scope, true);
        // The height is spelled out because the page down case depends on it.
        w.Layout(200, 100);
        w.tree->SelectNode(w.Node(c.start), false);
        w.Key(c.key);
        EXPECT_EQ(w.Selected(), c.expected);
    }
}

TEST(ZeTreeControl, TheWheelScrollsHiddenRowsAndPassesOnWhenAllRowsShow)
{
    // Nine rows of 20 pixels: 100 pixels hide some and the wheel scrolls them; 200 pixels show
    // them all and the wheel is left to the page around the tree.
    for (const auto& [height, scrolls] : {std::pair{100, true}, std::pair{200, false}})
    {
        SCOPED_TRACE(height);
        StyledScope scope;
        TreeWindow w(scope, true);
        w.Layout(200, height);
        ZeControlMessage m = Message(ZeControlMessage::Wheel, 10, 10);
        // A delta of -120 is one wheel notch towards the user, which scrolls down and makes the
        // scroll position positive.
        m.wheelDelta = -120;
        // The return value tells the caller whether the message was used up: 1 when the tree
        // scrolled, 0 when the wheel should go on to whatever surrounds it.
        EXPECT_EQ(w.tree->OnMessage(m), scrolls ? 1 : 0);
        EXPECT_EQ(w.tree->scrollBar->position > 0, scrolls);
    }
}

TEST(ZeTreeControl, EnterOpensAndClosesSpaceChecksAndClicksToggleBoxes)
{
    StyledScope scope;
    TreeWindow w(scope, true);
    w.tree->itemOptions |= ZeItemControl::kItemChecks;
    w.Layout(200, 200);
    int checks = 0;
    int opened = 0;
    w.tree->CheckChangedEvent.AddHandler(w.window.get(), [&checks](ZeControlEventArgs&) { ++checks; });
    w.tree->OpenedOrClosedEvent.AddHandler(w.window.get(), [&opened](ZeControlEventArgs&) { ++opened; });
    w.tree->SelectNode(w.Node("A"), false);
    w.Key(VK_RETURN);
    EXPECT_FALSE(w.Node("A")->IsOpen());
    // Space works on the current node, which is still A after Enter closed it. The two presses
    // toggle the check on and off again, raising two check events.
    w.Key(VK_SPACE);
    EXPECT_EQ(w.Node("A")->GetCheck(), 1);
    w.Key(VK_SPACE);
    EXPECT_EQ(w.Node("A")->GetCheck(), 0);
    // A disabled node's check does not change.
    w.Node("B")->flags = static_cast<uint8_t>(w.Node("B")->flags & ~ZeTreeControlItem::kEnabled);
    w.tree->ToggleCheck(w.Node("B"));
    EXPECT_EQ(w.Node("B")->GetCheck(), 0);
    // A click on C's open box closes it; a click on B's row selects B.
    const int32_t rowC = w.tree->GetRowIndex(w.Node("C"));
    // C is at level 2, so its box begins one indent after the margin; 4 more pixels put the click
    // inside it. The row is looked up only now because closing A moved C up from row 6 to row 3.
    const int32_t boxC = w.tree->leftMargin + w.tree->indent * (w.tree->GetLevel(w.Node("C")) - 1) + 4;
    controlstest::Send(*w.tree, Message(ZeControlMessage::LeftDown, boxC, rowC * w.tree->rowHeight + 5));
    EXPECT_FALSE(w.Node("C")->IsOpen());
    const int32_t rowB = w.tree->GetRowIndex(w.Node("B"));
    // At x = 150 the click is well to the right of B's box columns, so it selects the row instead
    // of toggling something.
    controlstest::Send(*w.tree, Message(ZeControlMessage::LeftDown, 150, rowB * w.tree->rowHeight + 5));
    // B was disabled above and still becomes current: the enabled flag blocks changing the check,
    // not selecting the row.
    EXPECT_EQ(w.Selected(), "B");
    ZeGlobalEventQueue().Run();
    // Two presses of Space make two check events; the refused toggle on B adds none. The two open
    // events are Enter on A and the click on C's box.
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(opened, 2);
    // A lower bound, because toggling a node raises the selection event as well and the exact
    // number is not what this test is about.
    EXPECT_GE(w.selections, 3);
}

TEST(ZeTreeControl, RemovingTheSelectedNodeSelectsThePreviousNodeOrTheParent)
{
    struct Case
    {
        const char* name;
        bool childOfB;
        const char* selected;
        const char* removed;
        const char* expected;
        const char* rows;
    };
    // The replacement is found from the removed node, not from the selected one. Removing A1 with
    // A1x selected finds no previous sibling and goes to the parent A; removing C goes to its
    // previous sibling B and down to B's last descendant B1.
    const Case cases[] = {
        {"a node without children: the previous sibling", false, "B", "B", "A", "root A A1 A1x A2 C C1"},
        {"a node with children: the previous sibling's last descendant", true, "C1", "C", "B1",
         "root A A1 A1x A2 B B1"},
        {"first child: the parent", false, "A1x", "A1", "A", "root A A2 B C C1"},
        {"a node not holding the selection", false, "B", "C", "B", "root A A1 A1x A2 B"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        TreeWindow w(scope, true);
        // B1 has to be added before the layout, so that it has a row by the time the removal looks
        // for a node to select.
        if (c.childOfB)
            w.Node("B")->AddChild(new ZeTreeControlItem(ZeString("B1")));
        w.Layout();
        w.tree->SelectNode(w.Node(c.selected), false);
        w.tree->RemoveNode(w.Node(c.removed), true);
        EXPECT_EQ(w.Selected(), c.expected);
        EXPECT_EQ(w.Rows(), c.rows);
    }
    StyledScope scope;
    TreeWindow w(scope, true);
    w.Layout();
    ZeTreeControlItem* a2 = w.Node("A2");
    EXPECT_EQ(a2->previousSibling, w.Node("A1"));
    w.tree->RemoveNode(w.Node("A1"), false);
    // A1 was the first child, so its removal makes A2 the first, and the link back must become
    // null instead of pointing at a node no longer in the list.
    EXPECT_EQ(a2->previousSibling, nullptr);
    // A node that its parent does not hold is refused, and the tree stays as it was.
    ZeTreeControlItem stray(ZeString("stray"));
    // Makes stray claim C as its parent although C's child list does not contain it, which is the
    // mismatch RemoveNode has to detect.
    stray.parent = w.Node("C");
    // Selecting a node below C, the claimed parent, would reveal a removal that moved the
    // selection before it noticed the mismatch.
    w.tree->SelectNode(w.Node("C1"), false);
    try
    {
        w.tree->RemoveNode(&stray, true);
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_TRUE(e.GetMessage() == "Index out of range.");
    }
    // Takes back the false link, so that stray goes out of scope without any tie to C.
    stray.parent = nullptr;
    EXPECT_EQ(w.Selected(), "C1");
    EXPECT_EQ(w.Rows(), "root A A2 B C C1");
    w.tree->RemoveNode(w.root, false);
    EXPECT_EQ(w.tree->GetRoot(), nullptr);
    EXPECT_EQ(w.tree->GetVisibleCount(), 0);
}

TEST(ZeTreeControl, SubtreesAreResetAndLinkedAndOneRowIsRepainted)
{
    StyledScope scope;
    TreeWindow w(scope, true);
    w.tree->itemOptions |= ZeItemControl::kItemChecks;
    w.Layout(200, 200);
    // Checks and open flags go in the subtree only.
    w.Node("A1")->flags |= 1;
    // The low two bits of flags hold the check state. A1 gets one bit and A1x the other, so the
    // reset has to clear both.
    w.Node("A1x")->flags |= 2;
    w.Node("C")->flags |= 1;
    w.tree->ResetSubtree(w.Node("A"));
    for (const char* name : {"A", "A1", "A1x", "A2"})
    {
        SCOPED_TRACE(name);
        // The mask joins both check bits and the open flag. The list of names starts with A, so
        // the reset covers the node it is called on as well as its descendants.
        EXPECT_EQ(w.Node(name)->flags & (3 | ZeTreeControlItem::kOpen), 0);
    }
    EXPECT_EQ(w.Node("C")->flags & 3, 1);
    EXPECT_TRUE(w.Node("C")->IsOpen());

    // Children filled in directly get their parents, depths and sibling links.
    auto* top = new ZeTreeControlItem(ZeString("top"));
    // Adding to the children list directly bypasses AddChild, leaving the links for LinkSubtree to
    // fill in.
    for (const char* name : {"x", "y", "z"})
        top->children.Add(new ZeTreeControlItem(ZeString::FromUTF8(name)));
    top->children[1]->children.Add(new ZeTreeControlItem(ZeString("y1")));
    // The last argument is the depth given to top itself. Its children follow at 2 and y1 at 3,
    // which is the value checked below.
    w.tree->LinkSubtree(top, w.root, 1);
    EXPECT_EQ(top->parent, w.root);
    EXPECT_EQ(top->children[0]->nextSibling, top->children[1]);
    EXPECT_EQ(top->children[2]->previousSibling, top->children[1]);
    EXPECT_EQ(top->children[0]->previousSibling, nullptr);
    EXPECT_EQ(top->children[2]->nextSibling, nullptr);
    EXPECT_EQ(top->children[1]->children[0]->depth, 3);
    EXPECT_EQ(top->children[1]->children[0]->parent, top->children[1]);
    // LinkSubtree was given a parent to record, but the test still owns top and frees it here
    // together with its children.
    delete top;

    // A toggled check repaints its row alone.
    auto window = scope.MakeWindow("Shown");
    new ZeLineLayout(window.get(), 0);
    auto* tree = new ZeTreeControl(window.get(), ZeString("tree"));
    window->layouts[0]->AddControl(tree);
    auto* root = new ZeTreeControlItem(ZeString("root"));
    for (const char* name : {"p", "q", "r"})
        root->AddChild(new ZeTreeControlItem(ZeString::FromUTF8(name)));
    tree->SetRoot(root, true);
    tree->itemOptions |= ZeItemControl::kItemChecks;
    scope.system.CreateNativeWindow(window.get());
    window->size = ZeSize{200, 200};
    window->ShowWindow();
    window->LayoutWindow();
    ASSERT_GT(tree->rowHeight, 0);
    // Paints once so that nothing is left to repaint. The check after it makes sure that the dirty
    // area examined later comes from the toggle alone.
    scope.system.Frame(window.get());
    ASSERT_FALSE(window->nativeDirty);
    tree->ToggleCheck(root->children[1]);
    ASSERT_TRUE(window->nativeDirty);
    // children[1] is q. The shown root takes row 0 and p row 1, so q's top edge is two row heights
    // down; windowPosition and clientRect turn that into window coordinates.
    const int32_t rowTop = tree->windowPosition.y + tree->clientRect.y1 + 2 * tree->rowHeight;
    EXPECT_EQ(window->nativeDirtyRect.y1, rowTop);
    EXPECT_EQ(window->nativeDirtyRect.y2, rowTop + tree->rowHeight); // bottom exclusive
}

TEST(ZeTreeControl, HelpNamesTheTreeAndItsFiveGestures)
{
    StyledScope scope;
    TreeWindow w(scope, true);
    ZeXMLElement help;
    w.tree->GetHelp(help);
    EXPECT_EQ(help.GetAttributeString(ZeHashedString(ZeString("controlname")), ZeString()), ZeString("Tree-control"));
    EXPECT_EQ(help.GetSubItemCount(), 5);
}

TEST(ZeTreeControl, WindowStateRoundTripsOpenNodesChecksAndTheSelectedPath)
{
    StyledScope scope;
    ZeXMLElement state;
    {
        // The saving window is destroyed at the end of this block, so whatever the second one
        // shows can have come only through the XML element.
        TreeWindow w(scope, true);
        w.tree->itemOptions |= ZeItemControl::kItemChecks;
        w.Layout();
        // Three departures from a fresh tree, a closed node, a check and a selection below the
        // root, so a restore that did nothing would fail on each.
        w.tree->ToggleOpen(w.Node("C"));
        w.tree->ToggleCheck(w.Node("A2"));
        w.tree->SelectNode(w.Node("A1x"), false);
        EXPECT_TRUE(w.tree->SaveState(state));
    }
    ZeXMLElement* path = state.FindSubItem(ZeString("selected"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetSubItemCount(), 3); // A, A1, A1x
    TreeWindow back(scope, true);
    back.tree->itemOptions |= ZeItemControl::kItemChecks;
    back.Layout();
    // The state is loaded after the layout, when the root is already current, so the saved path
    // has to replace that selection.
    back.tree->LoadState(state);
    EXPECT_EQ(back.Selected(), "A1x");
    EXPECT_EQ(back.Node("A2")->GetCheck(), 1);
    EXPECT_FALSE(back.Node("C")->IsOpen());
    EXPECT_TRUE(back.Node("A")->IsOpen());
    EXPECT_EQ(back.Rows(), "root A A1 A1x A2 B C");
}

TEST(ZeTreeControl, SavedChecksKeepTheirStateAndOnlyBoxedNodesStoreOne)
{
    StyledScope scope;
    struct Case
    {
        const char* name;
        int32_t check;
        bool hasBox;
        int32_t stored; // -1: no "check" attribute
        int32_t restored;
    };
    const Case cases[] = {
        {"checked", 1, true, 1, 1},    {"grayed", 2, true, 2, 2},   {"both bits", 3, true, 3, 3},
        {"unchecked", 0, true, -1, 0}, {"no box", 1, false, -1, 0},
    };
    for (const Case& c : cases)
    {
        ZeXMLElement state;
        {
            TreeWindow w(scope, true);
            w.tree->itemOptions |= ZeItemControl::kItemChecks;
            ZeTreeControlItem* b = w.Node("B");
            // Clears both check bits and the box flag, then sets what the case asks for. In the
            // "no box" case the check bit is 1 without a box, and that check must not reach the
            // saved state.
            b->flags = static_cast<uint8_t>((b->flags & ~(3 | ZeTreeControlItem::kCheckBox)) | c.check |
                                            (c.hasBox ? ZeTreeControlItem::kCheckBox : 0));
            w.Layout();
            w.tree->SaveState(state);
        }
        ZeXMLElement* saved = nullptr;
        ZeXMLSubItemIterator items;
        items.Start(state, ZeString("item"));
        // Looks at the direct sub-items of the state, where the children of the root are stored;
        // the root itself has no item of its own.
        while (items.Next())
            if (items.GetCurrent()->GetAttributeString(ZeHashedString(ZeString("id")), ZeString()) == ZeString("B"))
                saved = items.GetCurrent();
        if (c.stored < 0)
        {
            // Either outcome will do: no item for B at all, or one without a check attribute.
            EXPECT_TRUE(saved == nullptr || !saved->HasAttribute(ZeHashedString(ZeString("check")))) << c.name;
        }
        else
        {
            ASSERT_NE(saved, nullptr) << c.name;
            EXPECT_EQ(saved->GetAttributeString(ZeHashedString(ZeString("check")), ZeString()).ToUTF8(),
                      std::to_string(c.stored))
                << c.name;
        }
        TreeWindow back(scope, true);
        back.tree->itemOptions |= ZeItemControl::kItemChecks;
        back.Layout();
        back.tree->LoadState(state);
        EXPECT_EQ(back.Node("B")->GetCheck(), c.restored) << c.name;
    }
}

TEST(ZeTreeControl, SavedStateKeepsOnlyWhatDiffersAndLoadsByNameIgnoringCase)
{
    StyledScope scope;
    ZeXMLElement state;
    state.SetAttribute("stale", ZeVariant(1));
    {
        // Without a current node no path is written, and without check boxes no check; a closed node
        // keeps the open branches below it; what the element held before is dropped.
        TreeWindow w(scope, true);
        // No layout runs on this tree before it is saved, which is why it has no current node at
        // that point.
        w.Node("A")->flags = static_cast<uint8_t>(w.Node("A")->flags & ~ZeTreeControlItem::kOpen);
        w.Node("A1")->flags |= 1;
        w.tree->SaveState(state);
        EXPECT_EQ(state.FindSubItem(ZeString("selected")), nullptr);
        EXPECT_FALSE(state.HasAttribute(ZeHashedString(ZeString("stale"))));
        // The root's open state is kept on the state element itself, since the items begin with
        // its children.
        EXPECT_EQ(state.GetAttributeString(ZeHashedString(ZeString("open")), ZeString()), ZeString("1"));
        ZeXMLSubItemIterator items;
        items.Start(state, ZeString("item"));
        std::vector<std::string> saved;
        while (items.Next())
        {
            ZeXMLElement& item = *items.GetCurrent();
            saved.push_back(item.GetAttributeString(ZeHashedString(ZeString("id")), ZeString()).ToUTF8());
            EXPECT_FALSE(item.HasAttribute(ZeHashedString(ZeString("check")))) << saved.back();
            // An open node carries the attribute and a closed one lacks it, so A is the exception.
            // B has it although there is nothing below it to show.
            EXPECT_EQ(item.HasAttribute(ZeHashedString(ZeString("open"))), saved.back() != "A") << saved.back();
        }
        // A1 and its siblings are nested inside A's item and do not turn up in this walk over the
        // top level.
        EXPECT_EQ(saved, (std::vector<std::string>{"A", "B", "C"}));

        // Loaded into a fresh tree, A stays closed and opens onto A1 as it was left open.
        TreeWindow back(scope, true);
        back.Layout();
        back.tree->LoadState(state);
        EXPECT_FALSE(back.Node("A")->IsOpen());
        EXPECT_TRUE(back.Node("A1")->IsOpen());
        back.tree->ToggleOpen(back.Node("A"));
        EXPECT_EQ(back.Rows(), "root A A1 A1x A2 B C C1");
        ZeGlobalEventQueue().Run();
    }
    {
        // With the root current the path is empty and counts for nothing.
        TreeWindow w(scope, true);
        w.Layout();
        ASSERT_EQ(w.Selected(), "root");
        // The same element is used again; saving replaces the earlier content, so the path found
        // below comes from this call.
        w.tree->SaveState(state);
        ZeXMLElement* path = state.FindSubItem(ZeString("selected"));
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->GetSubItemCount(), 0);
    }
    // A state typed by hand: other case, a stored check of 3, and a path whose last folder is gone.
    ZeXMLElement typed;
    typed.SetAttribute("open", ZeVariant(1));
    ZeXMLElement* a = typed.AddSubItem(ZeString("item"));
    a->SetAttribute("id", ZeVariant(ZeString("a")));
    a->SetAttribute("open", ZeVariant(1));
    ZeXMLElement* a2 = a->AddSubItem(ZeString("item"));
    a2->SetAttribute("id", ZeVariant(ZeString("A2")));
    a2->SetAttribute("check", ZeVariant(3));
    ZeXMLElement* selected = typed.AddSubItem(ZeString("selected"));
    // The path is followed one name at a time: "a" matches A, "a1" matches A1 below it, and "gone"
    // matches nothing, so the walk ends at A1.
    for (const char* id : {"a", "a1", "gone"})
        selected->AddSubItem(ZeString("item"))->SetAttribute("id", ZeVariant(ZeString::FromUTF8(id)));
    TreeWindow back(scope, true);
    back.tree->itemOptions |= ZeItemControl::kItemChecks;
    back.Node("B")->flags |= 1; // a check the state does not name is cleared
    back.Layout();
    back.tree->LoadState(typed);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(back.Node("A2")->GetCheck(), 3);
    EXPECT_EQ(back.Node("B")->GetCheck(), 0);
    // C is open in a fresh tree but the state has no item for it. Loading treats a missing item as
    // closed instead of leaving the node as it was.
    EXPECT_FALSE(back.Node("C")->IsOpen());
    EXPECT_EQ(back.Selected(), "A1") << "the deepest folder that still matches";
    EXPECT_GE(back.selections, 1);
    // With Auto-open only the way to the current node comes back open.
    TreeWindow autoOpen(scope, true);
    autoOpen.tree->treeFlags |= ZeTreeControl::kAutoOpen;
    autoOpen.Layout();
    ZeXMLElement openAll;
    openAll.SetAttribute("open", ZeVariant(1));
    for (const char* id : {"A", "C"})
    {
        ZeXMLElement* item = openAll.AddSubItem(ZeString("item"));
        item->SetAttribute("id", ZeVariant(ZeString::FromUTF8(id)));
        item->SetAttribute("open", ZeVariant(1));
    }
    openAll.AddSubItem(ZeString("selected"))
        ->AddSubItem(ZeString("item"))
        ->SetAttribute("id", ZeVariant(ZeString("C")));
    autoOpen.tree->LoadState(openAll);
    // The state lists A as open, yet A is not on the way to C, the node named by the path, so with
    // auto-open it ends up closed.
    EXPECT_FALSE(autoOpen.Node("A")->IsOpen());
    EXPECT_EQ(autoOpen.Selected(), "C");
    // Loading without a path adds an empty one and leaves the root current.
    ZeXMLElement bare;
    // Loading writes to the element it is given, so the argument is not read-only for the caller.
    // The tree had A1 current before this call, which shows that the selection is really set back.
    back.tree->LoadState(bare);
    EXPECT_NE(bare.FindSubItem(ZeString("selected")), nullptr);
    EXPECT_EQ(back.Selected(), "root");
}

TEST(ZeTreeControl, TheLayoutWordLoadsNodesAndTheMarkedSelection)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement e;
    // The outermost item becomes the root, so Top has the three children One, Two and Off. Inner
    // is marked as selected inside Two, which is written as closed.
    controlstest::Parse(e, "<w><treecontrol showroot=\"0\" checkboxes=\"1\"><item text=\"Top\">"
                           "<item text=\"One\" check=\"1\"/><item text=\"Two\" open=\"0\"><item text=\"Inner\" "
                           "selected=\"1\"/></item><item text=\"Off\" enabled=\"0\" hascheckbox=\"0\"/></item>"
                           "</treecontrol></w>");
    ZeControl::CreateChildren(window.get(), e, false);
    // The cast gives null if the first child is some other kind of control, and the check after it
    // stops the test before the pointer is used.
    auto* tree = dynamic_cast<ZeTreeControl*>(window->children[0]);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->GetRoot(), nullptr);
    EXPECT_FALSE(tree->ShowsRoot());
    EXPECT_TRUE(tree->ShowsCheckBoxes());
    EXPECT_EQ(tree->GetRoot()->children.Count(), 3);
    EXPECT_EQ(tree->GetRoot()->children[0]->GetCheck(), 1);
    EXPECT_FALSE(tree->GetRoot()->children[2]->flags & ZeTreeControlItem::kCheckBox);
    ASSERT_NE(tree->GetSelected(), nullptr);
    EXPECT_EQ(tree->GetSelected()->GetText(), ZeString("Inner"));
    // Revealing the marked node opened its closed parent.
    EXPECT_TRUE(tree->GetRoot()->children[1]->IsOpen());
}

TEST(ZeTreeControl, PaintsLinesBoxesAndTheSelectedRow)
{
    StyledScope scope;
    TreeWindow w(scope, true);
    w.tree->itemOptions |= ZeItemControl::kItemChecks;
    // Room for the seven rows that remain with C closed, 7 * 20 = 140 pixels, so no row is
    // scrolled out of the picture.
    w.tree->minimalClientSize = {180, 170};
    w.Node("A2")->flags |= 1;
    w.Node("C")->flags = static_cast<uint8_t>(w.Node("C")->flags & ~ZeTreeControlItem::kOpen);
    w.window->SetOverlayControl(w.tree);
    w.window->ShowWindow();
    w.tree->SelectNode(w.Node("A1"), false);
    scope.system.ProcessMessages();
    scope.system.Frame(w.window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(w.window.get());
    ASSERT_NE(shot, nullptr);
    // The picture is written for looking at; no check reads it back.
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("tree.png")));
    EXPECT_EQ(w.tree->GetVisibleCount(), 7);
    // The current row has the selected look while enabled, and a disabled current node none: its row paints as B's.
    const auto rowPixel = [&](const char* name)
    {
        // Takes the vertical middle of the named row in window coordinates. Both rows are sampled
        // at the same x, so a difference in colour comes from how the rows are painted.
        const int32_t y = w.tree->windowPosition.y + w.tree->clientRect.y1 +
                          w.tree->GetRowIndex(w.Node(name)) * w.tree->rowHeight + w.tree->rowHeight / 2;
        // The back buffer is fetched on every call, because a new frame is painted between the two
        // comparisons.
        return scope.system.GetBackBuffer(w.window.get())->GetPixel(w.tree->windowPosition.x + 150, y);
    };
    EXPECT_NE(rowPixel("A1"), rowPixel("B"));
    // Changing the flag directly repaints nothing, so the tree is invalidated and a new frame is
    // run before the pixels are compared again.
    w.Node("A1")->flags = static_cast<uint8_t>(w.Node("A1")->flags & ~ZeTreeControlItem::kEnabled);
    w.tree->Invalidate();
    scope.system.Frame(w.window.get());
    EXPECT_EQ(rowPixel("A1"), rowPixel("B"));
}
} // namespace
