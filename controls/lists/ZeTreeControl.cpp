// ZeTreeControlItem and ZeTreeControlT: node loading, visible rows, navigation, painting and state.
//
// [SECTION] Nodes
// [SECTION] Rows and scrolling
// [SECTION] Opening, checking and removing
// [SECTION] Painting
// [SECTION] Messages
// [SECTION] Properties, help and state
#include "controls/lists/ZeTreeControl.h"

#include "controls/ZeStandardControls_Internal.h"
#include "controls/panels/ZeScrollBar.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeGuiModule.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <climits>

namespace
{
// Style values of tree rows.
constexpr int32_t kTreeRowHeightValue = 10;
constexpr int32_t kTreeCheckBoxValue = 11;

void SetBit(uint8_t& flags, uint8_t bit, bool on) noexcept
{
    flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit));
}

// Visits the node first, then its children in order, down the whole branch. The visitor is a plain
// function pointer, so a lambda passed here cannot capture; the value argument carries what it
// needs. Children that are read on demand are not read by this walk.
template <class Node> void ForEachNode(Node* node, void (*visit)(Node*, bool), bool value)
{
    if (!node)
        return;
    visit(node, value);
    for (Node* child : node->children)
        ForEachNode(child, visit, value);
}
} // namespace

// [SECTION] Nodes

ZeTreeControlItem::~ZeTreeControlItem()
{
    children.DeleteAll();
}

// Appends the child and takes it over, since the destructor deletes the children. Only the child's
// own depth is set; nodes already below it keep theirs, so a ready-made branch needs LinkSubtree
// to get its depths right.
ZeTreeControlItem* ZeTreeControlItem::AddChild(ZeTreeControlItem* child)
{
    child->parent = this;
    child->depth = depth + 1;
    child->previousSibling = children.IsEmpty() ? nullptr : children[children.Count() - 1];
    child->nextSibling = nullptr;
    if (child->previousSibling)
        child->previousSibling->nextSibling = child;
    children.Add(child);
    return child;
}

// Reads this node and its branch, and answers the node marked as selected, or null. A later mark
// replaces an earlier one, so with several marked nodes the last in document order wins.
ZeTreeControlItem* ZeTreeControlItem::Load(ZeXMLElement& element)
{
    content.Load(element);
    ZeTreeControlItem* marked = nullptr;
    const ZeVariant* v = nullptr;
    if ((v = ze::detail::FindAttribute(element, "check")) != nullptr)
        flags = static_cast<uint8_t>((flags & ~3) | (v->ToInt() & 3));
    if ((v = ze::detail::FindAttribute(element, "hascheckbox")) != nullptr)
        SetBit(flags, kCheckBox, v->ToBool());
    if ((v = ze::detail::FindAttribute(element, "enabled")) != nullptr)
        SetBit(flags, kEnabled, v->ToBool());
    if ((v = ze::detail::FindAttribute(element, "open")) != nullptr)
        SetBit(flags, kOpen, v->ToBool());
    if ((v = ze::detail::FindAttribute(element, "selected")) != nullptr && v->ToInt() != 0)
        marked = this;
    ZeXMLSubItemIterator items;
    items.Start(element, ZeString("item"));
    while (items.Next())
    {
        // The child is linked before it loads its own items, because AddChild takes the depth from
        // the parent: a root at 0 gives its children 1, and these give theirs 2.
        ZeTreeControlItem* child = AddChild(new ZeTreeControlItem());
        if (ZeTreeControlItem* found = child->Load(*items.GetCurrent()))
            marked = found;
    }
    return marked;
}

// [SECTION] Rows and scrolling

template <class Node>
ZeTreeControlT<Node>::ZeTreeControlT(ZeControl* parent, const ZeString& id)
    : ZeItemControl(parent, id)
{
    controlType = 4;
    itemHeight = ze::detail::StyleValueOf(this, kTreeRowHeightValue);
    // Scrolling needs only a repaint: the rows stay as collected, and painting reads the scroll
    // position anew.
    scrollBar->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Invalidate(); });
}

template <class Node> ZeTreeControlT<Node>::~ZeTreeControlT()
{
    Clear();
}

// Current node, pending node and rows are plain pointers into the tree and own nothing, so they
// are all dropped together with the root, whether or not the tree was deleted.
template <class Node> void ZeTreeControlT<Node>::Clear()
{
    if ((treeFlags & kOwnsRoot) && root)
        delete root;
    root = nullptr;
    selected = nullptr;
    nodeToReveal = nullptr;
    visible.Free();
}

template <class Node> void ZeTreeControlT<Node>::SetRoot(Node* newRoot, bool owned)
{
    // Setting the same root again changes only who owns it. Going on would delete the very tree
    // that is being set.
    if (newRoot == root)
    {
        SetBit(treeFlags, kOwnsRoot, owned);
        return;
    }
    if ((treeFlags & kOwnsRoot) && root)
    {
        // A current node of the tree being deleted must not outlive it; one set beforehand from the new tree stays.
        const auto inOldTree = [this](const Node* node)
        {
            // Climbs parent links up to the old root, so it has to be used before that root is
            // deleted.
            for (; node; node = node->parent)
                if (node == root)
                    return true;
            return false;
        };
        if (inOldTree(selected))
            selected = nullptr;
        if (inOldTree(nodeToReveal))
            nodeToReveal = nullptr;
        delete root;
    }
    root = newRoot;
    // The rows still point at nodes of the previous tree and must go before anything looks one up.
    visible.Free();
    SetBit(treeFlags, kOwnsRoot, owned);
    // Before the window's first layout the current node is kept, so that a caller may choose it ahead of time.
    if (window && window->flags.layoutLive)
    {
        // In a live window the choice starts over: Actualise finds no current node and takes the
        // first row of the new tree, without posting an event.
        selected = nullptr;
        Actualise();
        Invalidate();
    }
}

template <class Node> ZeRect ZeTreeControlT<Node>::GetClientArea() const noexcept
{
    // The rows end one pixel before a visible scroll bar: a bar at x 180 in a client area of 0 to
    // 199 leaves 0 to 179. A bar without width, or one not placed right of the left edge, is
    // ignored, so it cannot shrink the area to nothing.
    ZeRect area = clientRect;
    if (scrollBar && scrollBar->flags.visible && scrollBar->size.width > 0 &&
        scrollBar->ZeControl::position.x > area.x1)
        area.x2 = std::min(area.x2, scrollBar->ZeControl::position.x - 1);
    return area;
}

template <class Node> void ZeTreeControlT<Node>::UpdateMetrics()
{
    ZeFont* font = GetFont();
    const int32_t fontHeight = font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0;
    // An item height given in pixels is taken as it is; otherwise it is scaled for the window
    // first.
    const int32_t wanted = (itemOptions & kItemHeightInPixels) ? itemHeight : ScaleHeight(itemHeight);
    // The largest of three heights wins, so neither a small item height nor a missing font makes a
    // row lower than the style's minimum. With a font line of 14, a wanted height of 12 and a
    // style height of 20, rows are 20 high.
    rowHeight = std::max({fontHeight, wanted, ScaleHeight(ze::detail::StyleValueOf(this, kTreeRowHeightValue))});
    checkBoxSize = ScaleWidth(ze::detail::StyleValueOf(this, kTreeCheckBoxValue));
}

// Appends the node and its open branches to the rows, depth first, so that row order is the order
// on screen and a row's top is its index times rowHeight. The caller empties the rows beforehand.
// The current node is looked for before the row test, so a hidden root counts as found too.
template <class Node> void ZeTreeControlT<Node>::CollectVisible(Node* node, bool& foundSelected)
{
    if (node == selected)
        foundSelected = true;
    if (node != root || (treeFlags & kShowRoot))
        visible.Add(node);
    // A closed node hides its children, the shown root included; a hidden root has no row of its
    // own and no open box, so its children are always listed.
    if (!node->IsOpen() && (node != root || (treeFlags & kShowRoot)))
        return;
    // An open node whose children are read on demand lists them, not its open marker.
    node->LoadChildren();
    for (Node* child : node->children)
        CollectVisible(child, foundSelected);
}

// Opens the nodes above this one but not the node itself. The answer tells whether a flag changed
// and thus whether the rows must be rebuilt. Once the way is open it answers false, which ends the
// calls that go round through Actualise.
template <class Node> bool ZeTreeControlT<Node>::OpenAncestors(Node* node) noexcept
{
    bool changed = false;
    for (Node* a = node ? node->parent : nullptr; a; a = a->parent)
        if (!a->IsOpen())
        {
            a->flags |= Node::kOpen;
            changed = true;
        }
    return changed;
}

// A node with a row is scrolled into view; one without a row gets its ancestors opened and the
// rows rebuilt. When nothing was left to open, as for a hidden root, nothing happens.
template <class Node> void ZeTreeControlT<Node>::Reveal(Node* node)
{
    const int32_t row = GetRowIndex(node);
    if (row >= 0 && rowHeight > 0)
    {
        // The range is in pixels with both ends included: row 3 at height 20 covers 60 to 79.
        scrollBar->EnsureVisible(row * rowHeight, row * rowHeight + rowHeight - 1, true);
        Invalidate();
    }
    else if (row < 0 && OpenAncestors(node))
        Actualise();
}

// The one place that brings rows, current node and scroll range into line with the tree. Code that
// changes open flags or the node structure must get here, usually through Actualise, before it
// relies on row indices again. It can be entered again from within, by way of Reveal and
// Actualise.
template <class Node> void ZeTreeControlT<Node>::ActualiseState()
{
    UpdateMetrics();
    visible.ClearItems();
    bool foundSelected = false;
    if (root)
        CollectVisible(root, foundSelected);
    // A current node inside a closed branch stays current; one that left the tree does not.
    if (!foundSelected && !(selected && Holds(root, selected)))
        selected = nullptr;
    // Remembers that the first row was chosen here for want of a current node. No event is posted
    // for that choice.
    bool chose = false;
    if (!selected && !visible.IsEmpty())
    {
        selected = visible[0];
        chose = true;
    }
    if (Node* pending = nodeToReveal)
    {
        // Cleared before it is used, because revealing can lead back into this method, where the
        // same request would be taken up a second time.
        nodeToReveal = nullptr;
        if (visible.IsEmpty())
        {
            if (OpenAncestors(pending))
                Actualise();
        }
        else if (rowHeight > 0)
            Reveal(pending);
    }
    const ZeRect area = GetClientArea();
    // Both edges belong to the area, hence the + 1: 0 to 99 is a page of 100. An area without
    // height still gives a page of 1.
    const int32_t page = std::max(1, area.y2 - area.y1 + 1);
    // The range counts pixels, not rows: 10 rows of 20 give 0 to 199.
    scrollBar->SetRange(0, visible.Count() * rowHeight - 1, scrollBar->position, page, false);
    // From here on the view moves to the current node. When clipUpdated is set and the node was
    // not chosen just now, the scroll position stays where it is.
    if (!chose && flags.clipUpdated)
        return;
    int32_t expected = 0;
    // Reveal and Actualise below can enter this method again. The inner call still rebuilds the
    // rows and the range, but finds busy set and returns here, so the scrolling is not nested.
    if (!busy.compare_exchange_strong(expected, 1))
        return;
    if (selected)
    {
        // Without rows the way to the current node is opened. Without a row height the scrolling
        // is put off through nodeToReveal. Otherwise a node inside a closed branch is revealed
        // only with kAutoOpen, so that a branch the user closed stays closed.
        if (visible.IsEmpty())
        {
            if (OpenAncestors(selected))
                Actualise();
        }
        else if (rowHeight <= 0)
            nodeToReveal = selected;
        else if (GetRowIndex(selected) >= 0 || (treeFlags & kAutoOpen))
            Reveal(selected);
    }
    expected = 1;
    busy.compare_exchange_strong(expected, 0);
}

template <class Node> void ZeTreeControlT<Node>::Actualise()
{
    ActualiseState();
    Invalidate();
}

template <class Node> void ZeTreeControlT<Node>::UpdateClipRect()
{
    ZeControl::UpdateClipRect();
    // The rows' area is taken from clientRect, so rows and scroll range are worked out again after
    // the base has done its update.
    ActualiseState();
}

// A linear search of the rows. It answers -1 for null, a hidden root and a node inside a closed
// branch. The index holds only until the rows are collected again.
template <class Node> int32_t ZeTreeControlT<Node>::GetRowIndex(const Node* node) const noexcept
{
    for (int32_t i = 0; i < visible.Count(); ++i)
        if (visible[i] == node)
            return i;
    return -1;
}

template <class Node> int32_t ZeTreeControlT<Node>::GetRowAt(int32_t y) const noexcept
{
    if (visible.IsEmpty() || rowHeight <= 0)
        return -1;
    // Turns a y in the control into a distance from the first row's top: scrolled by 50 with the
    // area at 0, y 15 gives 65, which is row 3 at height 20.
    const int32_t offset = GetScrollPosition() + y - GetClientArea().y1;
    // Tested before the division, because integer division rounds toward zero: -5 / 20 is 0 and
    // would hit the first row.
    if (offset < 0)
        return -1;
    const int32_t row = offset / rowHeight;
    return row < visible.Count() ? row : -1;
}

template <class Node> void ZeTreeControlT<Node>::ScrollRowIntoView(int32_t row)
{
    if (visible.IsEmpty())
        return;
    // An index outside the rows is drawn in to the nearest one, so the -1 of GetRowIndex shows the
    // first row.
    row = std::clamp(row, 0, visible.Count() - 1);
    if (rowHeight > 0)
    {
        scrollBar->EnsureVisible(row * rowHeight, row * rowHeight + rowHeight - 1, true);
        Invalidate();
    }
    else
        nodeToReveal = visible[row];
}

template <class Node> void ZeTreeControlT<Node>::ShowNode(Node* node)
{
    if (!node)
        return;
    // There are rows but their height is not known yet, so the node is noted for a later
    // ActualiseState. This holds for a node in a closed branch as well.
    if (!visible.IsEmpty() && rowHeight <= 0)
    {
        nodeToReveal = node;
        return;
    }
    const int32_t row = GetRowIndex(node);
    if (row >= 0)
    {
        ScrollRowIntoView(row);
        return;
    }
    if (OpenAncestors(node))
        Actualise();
}

// The event's code is the node's row at the moment of posting, or -1 when it has none. Rows opened
// or closed afterwards shift the indices, so the code does not identify a node for long.
template <class Node> void ZeTreeControlT<Node>::PostNodeEvent(ZeControlEvent& event, Node* node)
{
    ZeControlEventArgs args;
    args.control = this;
    args.code = GetRowIndex(node);
    event.Post(args);
}

template <class Node> void ZeTreeControlT<Node>::SetCurrent(Node* node, bool notify)
{
    if (node == selected)
        return;
    // Set before ShowNode, which may rebuild the rows: ActualiseState works with the current node
    // and would otherwise scroll to the old one.
    selected = node;
    ShowNode(node);
    Invalidate();
    if (notify)
        PostNodeEvent(SelectionChangedEvent, node);
}

// With kAutoOpen this is SetCurrent, which opens the way to the node. Without it a node in a
// closed branch becomes current but its branch stays closed and the view does not move.
template <class Node> void ZeTreeControlT<Node>::SelectNode(Node* node, bool notify)
{
    if (treeFlags & kAutoOpen)
    {
        SetCurrent(node, notify);
        return;
    }
    if (node == selected)
        return;
    selected = node;
    if (const int32_t row = GetRowIndex(node); node && row >= 0)
        ScrollRowIntoView(row);
    Invalidate();
    if (notify)
        PostNodeEvent(SelectionChangedEvent, node);
}

// Searches from the top down and only compares the node's address without reading through it. That
// is why ActualiseState can ask about a current node that may have left the tree.
template <class Node> bool ZeTreeControlT<Node>::Holds(const Node* top, const Node* node) noexcept
{
    if (!top)
        return false;
    if (top == node)
        return true;
    for (const Node* child : top->children)
        if (Holds(child, node))
            return true;
    return false;
}

template <class Node> int32_t ZeTreeControlT<Node>::GetCheckBoxAt(ZePoint point) const
{
    if (!root || !ShowsCheckBoxes())
        return -1;
    const int32_t row = GetRowAt(point.y);
    if (row < 0 || !(visible[row]->flags & Node::kCheckBox))
        return -1;
    // The box starts one indent per level from the left: with margin 4, indent 16 and level 2 at x
    // 36. Only x is tested against the box; its whole row height counts as a hit.
    const int32_t b = GetClientArea().x1 + leftMargin + indent * GetLevel(visible[row]);
    return point.x >= b && point.x <= b + checkBoxSize ? row : -1;
}

template <class Node> int32_t ZeTreeControlT<Node>::GetOpenBoxAt(ZePoint point) const
{
    if (!root)
        return -1;
    const int32_t row = GetRowAt(point.y);
    if (row < 0 || !visible[row]->HasChildren())
        return -1;
    // The open box has the column left of the node's content, a full indent wide and wider than
    // the drawn box. With margin 4, indent 16 and level 2 that is x 20 to 36. Since 36 is also
    // where a check box starts, OnMessage asks for the check box first.
    const int32_t d = GetClientArea().x1 + leftMargin + indent * (GetLevel(visible[row]) - 1);
    return point.x >= d && point.x <= d + indent ? row : -1;
}

// [SECTION] Opening, checking and removing

template <class Node> void ZeTreeControlT<Node>::ToggleOpen(Node* node)
{
    if (!node || !node->HasChildren())
        return;
    if (node->IsOpen())
    {
        node->flags = static_cast<uint8_t>(node->flags & ~Node::kOpen);
        // Closing a branch that holds the current node makes the closed node current, as the old
        // one would lose its row. The climb starts at the parent, so a current node that is the
        // closed node itself is left alone.
        for (Node* a = selected ? selected->parent : nullptr; a; a = a->parent)
            if (a == node)
            {
                selected = node;
                break;
            }
    }
    else
    {
        node->flags |= Node::kOpen;
        // Collecting the rows reads children that are loaded on demand, so it has to come before
        // the last child is looked up.
        ActualiseState();
        // The last child is shown first and the node after it. When the branch is taller than the
        // view, the node's own row is therefore the one that stays in sight.
        ShowNode(node->children[node->children.Count() - 1]);
        ShowNode(node);
    }
    Actualise();
    // Both events carry the toggled node, so a listener of either learns which branch changed.
    PostNodeEvent(OpenedOrClosedEvent, node);
    // Posted at every toggle, even when the current node has not changed.
    PostNodeEvent(SelectionChangedEvent, node);
}

// Works on the branch below the node, or on the whole tree for null. Opening marks every
// descendant, while closing marks only the direct children, so deeper branches keep their state
// and reappear when their parent is opened again. With actualise false the caller has to rebuild
// the rows, which suits several calls in a row.
template <class Node> void ZeTreeControlT<Node>::SetOpen(Node* node, bool open, bool actualise)
{
    if (!node)
        node = root;
    if (!node)
        return;
    for (Node* child : node->children)
    {
        if (open)
            ForEachNode<Node>(
                child, [](Node* n, bool) { n->flags |= Node::kOpen; }, true);
        else
            child->flags = static_cast<uint8_t>(child->flags & ~Node::kOpen);
    }
    bool changed = false;
    // The ancestors take the same state, so that opening a branch also makes it reachable from the
    // root.
    for (Node* a = node->parent; a; a = a->parent)
        if (a->IsOpen() != open)
        {
            SetBit(a->flags, Node::kOpen, open);
            changed = true;
        }
    if (actualise && (changed || node->HasChildren()))
        Actualise();
}

template <class Node> void ZeTreeControlT<Node>::ToggleCheck(Node* node)
{
    if (!node || !(node->flags & Node::kEnabled))
        return;
    // Any checked state, 1 to 3, goes to 0, and 0 goes to 1, so a click never produces state 2 or
    // 3. Parents and children are not touched.
    const int32_t state = (node->flags & 3) == 0 ? 1 : 0;
    node->flags = static_cast<uint8_t>((node->flags & ~3) | state);
    InvalidateRow(node);
    PostNodeEvent(CheckChangedEvent, node);
}

template <class Node> void ZeTreeControlT<Node>::RemoveNode(Node* node, bool notify)
{
    if (!node)
        return;
    if (node == root)
    {
        // The current node is given up while the root still exists; the event then carries code
        // -1.
        SetCurrent(nullptr, notify);
        if (treeFlags & kOwnsRoot)
            delete root;
        root = nullptr;
        visible.Free();
        Actualise();
        return;
    }
    // A node its parent does not hold is refused before anything changes.
    Node* parentNode = node->parent;
    int32_t index = -1;
    for (int32_t i = 0; parentNode && i < parentNode->children.Count(); ++i)
        if (parentNode->children[i] == node)
            index = i;
    if (parentNode && index < 0)
        ze::detail::ThrowIndexOutOfRange();
    bool below = false;
    // Climbs from the current node to learn whether it is the removed node or lies below it. Only
    // then is a new current node needed.
    for (Node* n = selected; n; n = n->parent)
        if (n == node)
            below = true;
    if (below)
    {
        // The previous sibling, or its last descendant when the removed node had children; without
        // a previous sibling, the parent. Children read on demand are read first, so that the
        // choice is a real node, never the open marker of a folder not read yet.
        Node* next = node->parent;
        if (Node* p = node->previousSibling)
        {
            next = p;
            node->LoadChildren();
            if (node->HasChildren())
                for (next->LoadChildren(); next->HasChildren(); next->LoadChildren())
                    next = next->children[next->children.Count() - 1];
        }
        // Chosen while the removed node is still linked, because ShowNode uses the rows and parent
        // links. The new node lies above the removed branch, so the row index posted with the
        // event still fits after the removal.
        SetCurrent(next, notify);
    }
    if (node->previousSibling)
        node->previousSibling->nextSibling = node->nextSibling;
    if (node->nextSibling)
        node->nextSibling->previousSibling = node->previousSibling;
    // The rows hold pointers into the branch that is about to go, so they are emptied before the
    // removal and collected again by Actualise.
    visible.ClearItems();
    // A pending request for a node in the removed branch is dropped. It climbs parent links and
    // therefore has to run before the node leaves its parent.
    for (Node* n = nodeToReveal; n; n = n->parent)
        if (n == node)
            nodeToReveal = nullptr;
    if (parentNode)
        parentNode->children.RemoveAt(index, false, true);
    Actualise();
}

// Unchecks and closes the node and the children present below it. Neither rows nor screen are
// updated; that is up to the caller.
template <class Node> void ZeTreeControlT<Node>::ResetSubtree(Node* node)
{
    if (!node)
        return;
    node->flags = static_cast<uint8_t>(node->flags & ~(3 | Node::kOpen));
    for (Node* child : node->children)
        ResetSubtree(child);
}

// Rebuilds parent, depth and sibling links of a branch from the children arrays alone, for
// branches put together or reordered without AddChild. The sibling links of the top node itself
// are not set, as only its parent's array could tell them.
template <class Node> void ZeTreeControlT<Node>::LinkSubtree(Node* node, Node* parentNode, int32_t depth)
{
    if (!node)
        return;
    node->parent = parentNode;
    node->depth = depth;
    Node* previous = nullptr;
    for (Node* child : node->children)
    {
        LinkSubtree(child, node, depth + 1);
        child->previousSibling = previous;
        child->nextSibling = nullptr;
        if (previous)
            previous->nextSibling = child;
        previous = child;
    }
}

template <class Node> void ZeTreeControlT<Node>::InvalidateRow(const Node* node)
{
    const int32_t row = GetRowIndex(node);
    if (row < 0 || rowHeight <= 0)
        return;
    // The reverse of GetRowAt: row 5 at height 20, scrolled by 50 in an area starting at 0, has
    // its top at 50.
    const int32_t top = row * rowHeight + GetClientArea().y1 - GetScrollPosition();
    InvalidateRect(ZeRect{clientRect.x1, top, clientRect.x2, top + rowHeight - 1});
}

// [SECTION] Painting

template <class Node> void ZeTreeControlT<Node>::PaintContents(ZeDrawer& drawer)
{
    if (!root || rowHeight <= 0)
        return;
    const ZeRect clip = drawer.GetClipRect();
    const ZeRect area = GetClientArea();
    // Starts at the row under the top edge, which may be cut: scrolled by 50 at height 20 this is
    // row 2, painted from 10 pixels above the area.
    const int32_t first = std::max(0, GetScrollPosition() / rowHeight);
    for (int32_t row = first; row < visible.Count(); ++row)
    {
        const int32_t top = area.y1 + row * rowHeight - GetScrollPosition();
        // Tops only grow from row to row, so the first one below the area or the clip ends the
        // loop.
        if (top > std::min(area.y2, clip.y2))
            break;
        const ZeRect r{area.x1, top, area.x2, top + rowHeight - 1};
        // The overlap of row, clip and row area. It keeps a row cut at the top or bottom from
        // painting outside the area.
        const ZeRect shown{std::max(r.x1, clip.x1), std::max(r.y1, std::max(clip.y1, area.y1)), std::min(r.x2, clip.x2),
                           std::min(r.y2, std::min(clip.y2, area.y2))};
        // Skips the row instead of ending the loop, since rows further down may still reach into
        // the clip.
        if (shown.x2 < shown.x1 || shown.y2 < shown.y1)
            continue;
        drawer.SetClipRect(shown);
        // Gets the full row rectangle, not the cut one, so positions inside the row do not depend
        // on which part is repainted.
        PaintNode(drawer, r, row);
    }
    drawer.SetClipRect(clip);
}

template <class Node> void ZeTreeControlT<Node>::PaintNode(ZeDrawer& drawer, ZeRect r, int32_t row)
{
    Node* node = visible[row];
    ZeVellumar* style = ze::detail::StyleOf(this);
    const uint8_t paintState = drawer.GetPaintState();
    const bool enabled = (node->flags & Node::kEnabled) != 0;
    // Changed before the style target is made, because the target takes over the drawer's paint
    // state. The saved state is put back at the end, so the next row does not inherit the disabled
    // look.
    if (!enabled)
        drawer.SetPaintState(static_cast<uint8_t>(paintState & ~1));
    ZeStyleTarget target;
    if (style)
    {
        target = ze::detail::StyleTargetOf(*style, *this, drawer.GetPaintState());
        // Only an enabled current node takes the selected look.
        const uint32_t itemFlags =
            (enabled ? ZeVellumar::kItemEnabled : 0) | (node == selected && enabled ? ZeVellumar::kItemSelected : 0);
        style->PaintListItem(target, drawer, r, itemFlags, false, false);
    }
    const int32_t level = GetLevel(node);
    const int32_t left = r.x1 + leftMargin;
    int32_t contentLeft = left + indent * level;
    // The check box sits at the content's left, centred on the row; the content follows it after the gap.
    ZeRect checkBox{};
    const bool hasCheckBox = ShowsCheckBoxes() && (node->flags & Node::kCheckBox);
    if (hasCheckBox)
    {
        // For a row of 20 and a box of 12 the top lies 10 - 6 = 4 pixels into the row, so the box
        // covers 4 to 15.
        const int32_t top = r.y1 + rowHeight / 2 - checkBoxSize / 2;
        checkBox = ZeRect{contentLeft, top, contentLeft + checkBoxSize - 1, top + checkBoxSize - 1};
        // With a box of 12 at x 36 and a margin of 4 the content starts at 51; the box's last
        // column is 47.
        contentLeft += checkBoxSize + itemMargin - 1;
    }
    const int32_t middle = (r.y1 + r.y2) / 2;
    // The expanders belong to the lines: a tree with lines off, or without a style, draws neither.
    if (lines && style)
    {
        int32_t x = left + lineOffset + indent * (level - 1);
        // The upright line runs through the row when a sibling follows and stops at the middle for
        // the last one, which forms the corner.
        style->PaintTreeLine(target, drawer, ZePoint{x, r.y1}, ZePoint{x, node->nextSibling ? r.y2 : middle});
        // The style's check icon does not cover what lies below it, so the line ends before a check box.
        const int32_t lineEnd = hasCheckBox ? checkBox.x1 - 1 : contentLeft - lineGap;
        style->PaintTreeLine(target, drawer, ZePoint{x, middle}, ZePoint{lineEnd, middle});
        if (node->HasChildren())
        {
            const int32_t boxLeft = x - boxSize / 2;
            const int32_t boxTop = middle - boxSize / 2;
            style->PaintTreeExpander(target, drawer, ZeRect{boxLeft, boxTop, boxLeft + boxSize, boxTop + boxSize}, x,
                                     middle, node->IsOpen());
        }
        // The lines of the ancestors that have a following sibling run through the whole row.
        for (Node* a = node->parent; a && (a != root || ShowsRoot()); a = a->parent)
        {
            // One indent to the left per ancestor, whether or not it gets a line, so that x stays
            // in step with the level.
            x -= indent;
            if (a->nextSibling)
                style->PaintTreeLine(target, drawer, ZePoint{x, r.y1}, ZePoint{x, r.y2});
        }
    }
    ZeContentPtr shown = GetNodeContent(node);
    if (auto* content = const_cast<ZeContent*>(shown.Get()))
        content->Paint(shown, drawer, ZeRect{contentLeft, r.y1, r.x2, r.y2}, -1, 255);
    if (hasCheckBox && style)
        style->PaintCheckIcon(target, drawer, node->flags & 3, checkBox);
    drawer.SetPaintState(paintState);
}

// [SECTION] Messages

template <class Node> int32_t ZeTreeControlT<Node>::OnMessage(ZeControlMessage& message)
{
    if (!root)
        return ZeControl::OnMessage(message);
    // Messages carry window coordinates; the hit tests below expect coordinates of the control.
    const ZePoint point{message.x - windowPosition.x, message.y - windowPosition.y};
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    // A double click goes through the same tests as a press, so two quick clicks on a check box or
    // an open box toggle it twice.
    case ZeControlMessage::LeftDoubleClick:
    {
        const ZeRect area = GetClientArea();
        if (!area.Contains(point.x, point.y))
            return ZeControl::OnMessage(message);
        if (const int32_t row = GetCheckBoxAt(point); row >= 0)
        {
            ToggleCheck(visible[row]);
            return 1;
        }
        if (const int32_t row = GetOpenBoxAt(point); row >= 0)
        {
            ToggleOpen(visible[row]);
            return 1;
        }
        const int32_t row = GetRowAt(point.y);
        // A click below the last row is used up without changing the current node.
        if (row < 0)
            return 1;
        Node* node = visible[row];
        if (!(treeFlags & kAutoOpen))
        {
            // Without kAutoOpen a click only selects; opening takes a double click or the open
            // box.
            SetCurrent(node, true);
            if (message.code == ZeControlMessage::LeftDoubleClick)
                ToggleOpen(node);
            return 1;
        }
        // The top branches are closed first and the clicked node's way is opened after that; in
        // the other order its own branch would end up closed. Only the root's children are closed,
        // and flags further down are kept.
        if (treeFlags & kCloseOtherBranches)
            for (Node* child : root->children)
                child->flags = static_cast<uint8_t>(child->flags & ~Node::kOpen);
        // Starts at the node itself, unlike OpenAncestors, so the clicked node opens as well.
        for (Node* n = node; n; n = n->parent)
            n->flags |= Node::kOpen;
        SetCurrent(node, true);
        // Needed even after SetCurrent, which returns at once when the node was already current
        // and knows nothing of the flags changed above. The row is looked up again afterwards
        // because the rebuild may have moved it.
        Actualise();
        ScrollRowIntoView(GetRowIndex(node));
        return 1;
    }
    case ZeControlMessage::Wheel:
        // With every row shown (its bar disabled or hidden) the wheel is left to the page around.
        if ((message.modifiers & (kModifierShift | kModifierControl | kModifierAlt)) || !scrollBar->flags.enabled ||
            !scrollBar->flags.visible)
            return ZeControl::OnMessage(message);
        return scrollBar->OnMessage(message);
    case ZeControlMessage::KeyDown:
    {
        if (!selected)
            return ZeControl::OnMessage(message);
        const int32_t count = visible.Count();
        const int32_t current = GetRowIndex(selected);
        int32_t target = -2;
        switch (message.key)
        {
        case VK_SPACE:
            // Space checks a node that has a check box and otherwise acts as Enter. On a disabled
            // node with a box the key is used up without effect.
            if (ShowsCheckBoxes() && (selected->flags & Node::kCheckBox))
            {
                ToggleCheck(selected);
                return 1;
            }
            [[fallthrough]];
        case VK_RETURN: ToggleOpen(selected); return 1;
        case VK_PRIOR:
        case VK_NEXT:
        {
            // A page is the number of whole rows that fit: 100 / 20 = 5. Page Up from row 2 gives
            // -3, which is cut to row 0.
            const int32_t pageRows = rowHeight > 0 ? scrollBar->pageSize / rowHeight : 1;
            target = std::clamp(current + (message.key == VK_PRIOR ? -pageRows : pageRows), 0, count - 1);
            break;
        }
        case VK_END: target = count - 1; break;
        case VK_HOME: target = count > 0 ? 0 : -1; break;
        case VK_UP: target = current - 1; break;
        // A current node in a closed branch has row -1. Down then goes to the first row, while Up
        // arrives at -2 and does nothing.
        case VK_DOWN: target = current < 0 ? 0 : current + 1; break;
        default: return ZeControl::OnMessage(message);
        }
        // At either end of the rows the key is still used up, but no event is posted.
        if (target >= 0 && target < count && visible[target] != selected)
            SetCurrent(visible[target], true);
        return 1;
    }
    case ZeControlMessage::KeyUp:
        // The releases of the keys handled above are used up too, so the base does not see a
        // release whose press was taken here.
        switch (message.key)
        {
        case VK_RETURN:
        case VK_SPACE:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_UP:
        case VK_DOWN: return 1;
        default: return ZeControl::OnMessage(message);
        }
    default: return ZeControl::OnMessage(message);
    }
}

template <class Node> int32_t ZeTreeControlT<Node>::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    if (GetCheckBoxAt(point) >= 0 || GetOpenBoxAt(point) >= 0)
        return 4;
    return ZeControl::GetHitTestCode(point, cursor);
}

// [SECTION] Properties, help and state

template <class Node> ZeSize ZeTreeControlT<Node>::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    int32_t w = 0;
    int32_t h = 0;
    GetContentSize(w, h);
    return ZeSize{w, h};
}

template <class Node> int32_t ZeTreeControlT<Node>::GetContentSize(int32_t& width, int32_t& height)
{
    // The row height is worked out here because the size may be asked for before any layout. The
    // tree asks for no width, and its height is the minimum number of rows: 2 rows of 20 give 40.
    UpdateMetrics();
    width = 0;
    height = minVisibleRows * rowHeight;
    return width;
}

template <class Node> void ZeTreeControlT<Node>::LoadProperties(ZeXMLElement& element)
{
    ZeItemControl::LoadProperties(element);
    const ZeVariant* v = nullptr;
    // Read before the rows are collected, since CollectVisible lists the root only with this flag.
    if ((v = ze::detail::FindAttribute(element, "showroot")) != nullptr)
        SetBit(treeFlags, kShowRoot, v->ToBool());
    // Clear has to run before kOwnsRoot is set, so that a tree belonging to someone else is not
    // deleted. The root created below does belong to the control.
    Clear();
    treeFlags |= kOwnsRoot;
    Node* marked = nullptr;
    if (element.HasSubItem(ZeString("item")))
    {
        root = new Node();
        marked = root->Load(*element.GetSubItem());
    }
    ActualiseState();
    if (marked)
    {
        // Set after ActualiseState, which has made the first row current by now. ShowNode then
        // opens the way to the marked node; no event is posted.
        selected = marked;
        ShowNode(marked);
    }
    if ((v = ze::detail::FindAttribute(element, "checkboxes")) != nullptr)
        itemOptions = static_cast<uint8_t>(v->ToBool() ? (itemOptions | kItemChecks) : (itemOptions & ~kItemChecks));
    if ((v = ze::detail::FindAttribute(element, "showroot")) != nullptr)
        SetBit(treeFlags, kShowRoot, v->ToBool());
    if ((v = ze::detail::FindAttribute(element, "open")) != nullptr && root)
    {
        const bool open = v->ToBool();
        // An "open" attribute of the control itself overrides the open states the single items
        // were loaded with, the root included.
        ForEachNode<Node>(
            root, [](Node* n, bool o) { SetBit(n->flags, Node::kOpen, o); }, open);
        PostNodeEvent(OpenedOrClosedEvent, root);
        Actualise();
    }
}

template <class Node> void ZeTreeControlT<Node>::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Tree-control")));
    ze::detail::AddHelpItem(element, "<control>Left mouse button</control> selects an item. If you click on a "
                                     "check-box, the item will be checked/unchecked.");
    ze::detail::AddHelpItem(element,
                            "<control>Mouse-wheel</control>, <control>Up</control> and <control>Down</control> "
                            "arrow keys, <control>Page Up</control> and <control> Page Down</control> move the "
                            "selection.");
    ze::detail::AddHelpItem(element, "<control>Enter</control> opens/closes the selected item.");
    ze::detail::AddHelpItem(element, "<control>Space</control> checks or unchecks the selected item.");
    ze::detail::AddHelpItem(element, "<control>Home</control> key selects the topmost item, <control>End</control> "
                                     "selects the last one.");
}

// Writes the node's state and that of its branch into the element, and answers whether anything
// differed from unchecked and closed. The caller uses the answer to drop elements that would say
// nothing.
template <class Node> bool ZeTreeControlT<Node>::SaveNodeStates(Node* node, ZeXMLElement& element)
{
    // A check is stored with its state (a grayed box stays grayed), for a node that has a check box
    // in a tree that shows them; an unchecked box is what loading gives an absent check.
    bool wrote = false;
    if (ShowsCheckBoxes() && (node->flags & Node::kCheckBox) && node->GetCheck() != 0)
    {
        element.SetAttribute("check", ZeVariant(node->GetCheck()));
        wrote = true;
    }
    if (node->IsOpen())
    {
        element.SetAttribute("open", ZeVariant(1));
        wrote = true;
    }
    // Below a closed node too: loading closes every node first, so a branch opened inside one that
    // was closed afterwards would otherwise come back closed.
    for (Node* child : node->children)
    {
        const ZeString text = child->GetText();
        // A child without text could not be found by name when loading, so it is skipped together
        // with everything below it.
        if (text.IsEmpty())
            continue;
        ZeXMLElement* sub = element.AddSubItem(ZeString("item"));
        // The element has to exist before the branch can write into it. It gets its id only when
        // something was written and is taken out again otherwise.
        if (SaveNodeStates(child, *sub))
        {
            sub->SetAttribute("id", ZeVariant(text));
            wrote = true;
        }
        else
            element.RemoveSubItem(sub);
    }
    return wrote;
}

namespace
{
/// The first child whose name equals the id, ignoring case and accents; null for an empty id.
template <class Node> Node* FindChildNamed(Node* node, const ZeString& id)
{
    if (id.IsEmpty())
        return nullptr;
    // Of several siblings with the same name the first is found, so saved states of the others are
    // applied to that one.
    for (Node* child : node->children)
        if (child->GetText().CompareNoCase(0, id, 0, INT_MAX) == 0)
            return child;
    return nullptr;
}
} // namespace

// An absent "check" or "open" means unchecked and closed. Check states are left alone when the
// tree shows no check boxes. Saved names that no child carries any more are passed over with
// everything below them.
template <class Node> void ZeTreeControlT<Node>::LoadNodeStates(Node* node, ZeXMLElement& element)
{
    if (ShowsCheckBoxes())
    {
        const ZeVariant* check = ze::detail::FindAttribute(element, "check");
        node->flags = static_cast<uint8_t>((node->flags & ~3) | (check ? check->ToInt() & 3 : 0));
    }
    const ZeVariant* open = ze::detail::FindAttribute(element, "open");
    // Only the low byte counts, so a value of 256 reads as closed.
    SetBit(node->flags, Node::kOpen, open && (open->ToInt() & 0xFF) != 0);
    ZeXMLSubItemIterator items;
    items.Start(element, ZeString("item"));
    while (items.Next())
    {
        ZeXMLElement& sub = *items.GetCurrent();
        if (Node* child = FindChildNamed(node, sub.GetAttributeString(ZeHashedString(ZeString("id")), ZeString())))
            LoadNodeStates(child, sub);
    }
}

template <class Node> Node* ZeTreeControlT<Node>::FindByPath(ZeXMLElement* path) const
{
    if (!path || !root)
        return nullptr;
    Node* node = root;
    ZeXMLSubItemIterator items;
    items.Start(*path, ZeString("item"));
    while (items.Next())
    {
        // An empty id ends the path; a name that no longer matches leaves the deepest node matched.
        Node* next =
            FindChildNamed(node, items.GetCurrent()->GetAttributeString(ZeHashedString(ZeString("id")), ZeString()));
        if (!next)
            break;
        node = next;
    }
    // A hidden root is no row and cannot be the current node: the rows choose their first one instead.
    return node == root && !ShowsRoot() ? nullptr : node;
}

template <class Node> bool ZeTreeControlT<Node>::SaveState(ZeXMLElement& element)
{
    element.Clear();
    bool wrote = ZeControl::SaveState(element);
    if (selected)
    {
        // The path runs from the root's child down to the current node; the root itself leaves it empty.
        ZeArray<Node*> path;
        // The climb goes upward while the path is read downward, so each node is put in front: for
        // C inside B inside A the path becomes A, B, C.
        for (Node* n = selected; n && n != root; n = n->parent)
            if (!n->GetText().IsEmpty())
                path.Insert(0, n);
        ZeXMLElement* sub = element.AddSubItem(ZeString("selected"));
        for (Node* n : path)
            sub->AddSubItem(ZeString("item"))->SetAttribute("id", ZeVariant(n->GetText()));
        wrote = wrote || !path.IsEmpty();
    }
    if (root)
    {
        // A hidden root always counts as open.
        if (!ShowsRoot())
            root->flags |= Node::kOpen;
        SaveNodeStates(root, element);
    }
    return wrote;
}

template <class Node> void ZeTreeControlT<Node>::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    if (!root)
        return;
    // The current node is dropped first, so that ActualiseState can fall back to the first row
    // when the saved path leads nowhere.
    selected = nullptr;
    // Every node starts unchecked and closed, so the state alone decides.
    ForEachNode<Node>(
        root, [](Node* n, bool) { n->flags = static_cast<uint8_t>(n->flags & ~(Node::kOpen | 3)); }, false);
    LoadNodeStates(root, element);
    // With Auto-open the root's children come back closed; showing the current node opens the way to it alone.
    if (treeFlags & kAutoOpen)
        for (Node* child : root->children)
            child->flags = static_cast<uint8_t>(child->flags & ~Node::kOpen);
    // Adds an empty "selected" element when there is none. Its empty path leads to the root, which
    // becomes current if it is shown.
    Node* node = FindByPath(element.FindOrAddSubItem(ZeString("selected")));
    ActualiseState();
    if (node)
    {
        // Set after the rows are collected, replacing the first row chosen there. The event is
        // posted only for a node found by its path, not for the fallback.
        selected = node;
        ShowNode(node);
        Invalidate();
        PostNodeEvent(SelectionChangedEvent, node);
    }
}

// The template's member functions are defined in this source file, so other sources can link only
// against node types instantiated where these definitions are visible.
template class ZeTreeControlT<ZeTreeControlItem>;
