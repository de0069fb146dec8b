// ZePresetTree and ZePresetTreeControl: folder nodes, opening walks, drops of presets and the tree's
// saved state keyed by folder names.
#include "dialogs/presets/ZePresetTreeControl.h"

#include "dialogs/presets/ZePresetBrowser.h"
#include "io/xml/ZeXMLElement.h"

namespace
{
using Node = ZePresetTree;

// Implements the preset browser's folder tree: its nodes, the walks that open and close folders,
// the dropping of presets on rows, and the saving and loading of open, checked and current
// folders. Saved states find their nodes by folder name, ignoring case, so they still fit a
// rebuilt tree whose names are unchanged. The opening walks change flag bits and refresh nothing;
// MakeCurrent and LoadState bring the rows up to date themselves. Loading depends on its order:
// reset all nodes, apply the saved states, rebuild, then select.
constexpr char kPresetDragType[] = "preset";

void SetOpenBit(ZeTreeControlItem* node, bool open) noexcept
{
    node->flags = static_cast<uint8_t>(open ? (node->flags | ZeTreeControlItem::kOpen)
                                            : (node->flags & ~ZeTreeControlItem::kOpen));
}

// Resets the whole subtree before loading, so that a folder the saved state does not mention ends
// up closed and unchecked instead of keeping its earlier state.
void ClearOpenAndCheck(ZeTreeControlItem* node) noexcept
{
    node->flags = static_cast<uint8_t>(node->flags & ~(ZeTreeControlItem::kOpen | 3));
    for (ZeTreeControlItem* child : node->children)
        ClearOpenAndCheck(child);
}

const ZeString& NameOf(const ZeTreeControlItem* node) noexcept
{
    // The cast is unchecked, so each node put into this tree has to be a ZePresetTree.
    return static_cast<const Node*>(node)->name;
}

// The first match in children order wins: of two siblings whose names differ only in case, a saved
// state reaches only the first.
Node* FindChildNamed(const ZeTreeControlItem* node, const ZeString& id) noexcept
{
    for (ZeTreeControlItem* child : node->children)
        if (NameOf(child).EqualsNoCase(id))
            return static_cast<Node*>(child);
    return nullptr;
}
} // namespace

// ---- Nodes -----------------------------------------------------------------------------------------

ZePresetTree::ZePresetTree()
{
    content.Edit();
}

ZePresetTree::~ZePresetTree() = default;

Node* ZePresetTree::AddFolder(Node* child)
{
    return static_cast<Node*>(AddChild(child));
}

// Needed after the children array was reordered directly, because the sibling pointers do not
// follow it by themselves.
void ZePresetTree::RelinkChildren() noexcept
{
    ZeTreeControlItem* previous = nullptr;
    for (ZeTreeControlItem* child : children)
    {
        child->previousSibling = previous;
        // Cleared first and filled in when the next child comes round, so the last child keeps
        // null.
        child->nextSibling = nullptr;
        if (previous)
            previous->nextSibling = child;
        previous = child;
    }
}

// Compares element pointers, not names. A null element therefore finds the first node that has no
// element.
Node* ZePresetTree::FindNodeOfRecord(Node* node, const ZeXMLElement* element) noexcept
{
    if (!node)
        return nullptr;
    if (node->element == element)
        return node;
    for (ZeTreeControlItem* child : node->children)
        if (Node* found = FindNodeOfRecord(static_cast<Node*>(child), element))
            return found;
    return nullptr;
}

// ---- The tree control ------------------------------------------------------------------------------

ZePresetTreeControl::ZePresetTreeControl(ZeControl* parent, const ZeString& id, ZePresetBrowser* owner)
    : ZeTreeControl(parent, id)
    , browser(owner)
{
    // The nodes hold the names the user gave the folders: shown as written, never in the style's
    // capitals.
    flags.captionTextOption = false;
}

ZePresetTreeControl::~ZePresetTreeControl() = default;

// The given node's own bit stays as it is. Closing stops at the direct children, so deeper folders
// keep their open bits and show them again when their parent is reopened.
bool ZePresetTreeControl::SetOpenRecursive(Node* node, bool open) noexcept
{
    if (!node)
        node = GetRootNode();
    if (!node)
        return false;
    bool changed = false;
    for (ZeTreeControlItem* child : node->children)
    {
        changed = changed || child->IsOpen() != open;
        SetOpenBit(child, open);
        if (open)
            changed = SetOpenRecursive(static_cast<Node*>(child), true) || changed;
    }
    return changed;
}

void ZePresetTreeControl::CloseFirstLevel() noexcept
{
    if (Node* top = GetRootNode())
    {
        // The walk leaves out the node it starts from, so the root's bit is set separately.
        SetOpenRecursive(top, false);
        SetOpenBit(top, true);
    }
}

bool ZePresetTreeControl::OpenAllFolders() noexcept
{
    Node* root = GetRootNode();
    if (!root)
        return false;
    // Read before the bit is set, since the walk below does not report the root's own change.
    const bool changed = !root->IsOpen();
    SetOpenBit(root, true);
    return SetOpenRecursive(root, true) || changed;
}

void ZePresetTreeControl::SetAutoOpen(bool on) noexcept
{
    treeFlags = static_cast<uint8_t>(on ? (treeFlags | kAutoOpen) : (treeFlags & ~kAutoOpen));
}

void ZePresetTreeControl::MakeCurrent(Node* node)
{
    if (!node)
        return;
    selected = node;
    // Rows are refreshed only if an ancestor had to be opened, and before ShowNode scrolls to the
    // node's row.
    if (OpenAncestors(node))
        ActualiseState();
    ShowNode(node);
    Invalidate();
}

Node* ZePresetTreeControl::GetNodeAtY(int32_t y) const noexcept
{
    const int32_t row = GetRowAt(y);
    return row >= 0 ? static_cast<Node*>(visible[row]) : nullptr;
}

bool ZePresetTreeControl::DragOver(ZeControl*, const ZeString& text, ZePoint point)
{
    if (!text.EqualsNoCase(ZeString(kPresetDragType)))
        return false;
    Node* node = GetNodeAtY(point.y);
    if (!node)
        return false;
    // The folder under the pointer becomes current as the drag passes over it; staying on the same
    // row costs no repaint.
    if (node != selected)
        MakeCurrent(node);
    return true;
}

bool ZePresetTreeControl::Drop(ZeControl*, const ZeString& text, ZePoint point)
{
    if (!text.EqualsNoCase(ZeString(kPresetDragType)))
        return false;
    // The target is looked up again from the drop point and does not rely on the selection that
    // DragOver left.
    Node* node = GetNodeAtY(point.y);
    if (!node)
        return false;
    if (browser)
        browser->MoveSelectedPresetToFolder(node);
    return true;
}

// ---- Saved state -----------------------------------------------------------------------------------

bool ZePresetTreeControl::SaveNodeStates(ZeTreeControlItem* node, ZeXMLElement& element)
{
    // "check" is written only for a checked node, and always as 1.
    bool wrote = false;
    if (ShowsCheckBoxes() && (node->flags & 3) != 0)
    {
        element.SetAttribute("check", ZeVariant(1));
        wrote = true;
    }
    // Without check boxes nothing below a closed folder is kept: it comes back closed, and so do
    // the folders inside it.
    if (node->IsOpen())
    {
        element.SetAttribute("open", ZeVariant(1));
        wrote = true;
    }
    else if (!ShowsCheckBoxes())
        return wrote;
    for (ZeTreeControlItem* child : node->children)
    {
        const ZeString& name = NameOf(child);
        // A nameless folder could not be found again on loading, so it is left out together with
        // everything below it.
        if (name.IsEmpty())
            continue;
        // The item is added on trial, because the recursion needs an element to write into. A
        // closed folder "Bass" in a tree without check boxes writes nothing, so its item is
        // removed again; on loading, the reset leaves it closed.
        ZeXMLElement* sub = element.AddSubItem(ZeString("item"));
        if (SaveNodeStates(child, *sub))
        {
            sub->SetAttribute("id", ZeVariant(name));
            wrote = true;
        }
        else
            element.RemoveSubItem(sub);
    }
    return wrote;
}

void ZePresetTreeControl::LoadNodeStates(ZeTreeControlItem* node, ZeXMLElement& element)
{
    if (ShowsCheckBoxes())
        node->flags =
            static_cast<uint8_t>((node->flags & ~3) | (element.GetAttributeString("check", ZeString()).ToInt() & 3));
    SetOpenBit(node, element.GetAttributeString("open", ZeString()).ToInt() != 0);
    ZeXMLSubItemIterator items;
    items.Start(element, ZeString("item"));
    while (items.Next())
    {
        ZeXMLElement& sub = *items.GetCurrent();
        const ZeString id = sub.GetAttributeString("id", ZeString());
        if (id.IsEmpty())
            continue;
        // An item whose folder no longer exists is ignored with all its sub-items.
        if (Node* child = FindChildNamed(node, id))
            LoadNodeStates(child, sub);
    }
    // With auto-open the tree comes back with the first level closed; the selection opens its way.
    if (GetAutoOpen())
        CloseFirstLevel();
}

// Stops at the first name without a match and answers the node reached so far: for the path Drums,
// Kicks, Old with Old gone, that is Kicks. A null path gives the root, and a tree without a root
// gives null.
Node* ZePresetTreeControl::FindNodeByPath(ZeXMLElement* path) const
{
    Node* node = GetRootNode();
    if (!path || !node)
        return node;
    ZeXMLSubItemIterator items;
    items.Start(*path, ZeString("item"));
    while (items.Next())
    {
        const ZeString id = items.GetCurrent()->GetAttributeString("id", ZeString());
        if (id.IsEmpty())
            break;
        Node* next = FindChildNamed(node, id);
        if (!next)
            break;
        node = next;
    }
    return node;
}

bool ZePresetTreeControl::SaveState(ZeXMLElement& element)
{
    // The element may hold an earlier save (a preset saved over again): its "selected" path would
    // come first and win on loading, so the state is written afresh.
    element.Clear();
    bool wrote = ZeControl::SaveState(element);
    Node* top = GetRootNode();
    if (Node* current = GetCurrent())
    {
        // The path of names from below the root down to the current folder (empty for the root); it counts as
        // written only when it names a folder.
        ZeXMLElement* path = element.AddSubItem(ZeString("selected"));
        ZeArray<Node*> chain;
        // Climbs from the current folder and inserts at the front, so that the names come out top
        // down, as FindNodeByPath reads them.
        for (Node* n = current; n && n != top; n = n->Parent())
            chain.Insert(0, n);
        for (Node* n : chain)
            if (!n->name.IsEmpty())
            {
                path->AddSubItem(ZeString("item"))->SetAttribute("id", ZeVariant(n->name));
                wrote = true;
            }
    }
    if (top)
        SaveNodeStates(top, element);
    return wrote;
}

void ZePresetTreeControl::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    Node* top = GetRootNode();
    if (!top)
        return;
    // Forgetting the old selection lets the comparison below succeed even if the path leads to the
    // same folder. Its ancestors, closed by the reset, are then opened again, unless Actualise has
    // already selected that node.
    selected = nullptr;
    ClearOpenAndCheck(top);
    LoadNodeStates(top, element);
    Actualise();
    Node* node = FindNodeByPath(element.FindOrAddSubItem(ZeString("selected")));
    if (node && node != selected)
    {
        MakeCurrent(node);
        // MakeCurrent raises no event, so listeners learn of the restored folder from here.
        PostNodeEvent(SelectionChangedEvent, node);
    }
}
