// ZeParameterSelectorWindow: the folder tree, the entry lists, selection and confirmation.
#include "graphs/panels/ZeParameterSelectorWindow.h"

#include "controls/ZeControlBuilder.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeTreeControl.h"
#include "controls/panels/ZeSplitter.h"
#include "core/ZeException.h"
#include "drawing/ZeContent.h"
#include "graphs/ZeGraphWindows_Internal.h"

#include <algorithm>

namespace
{
// Inserts the child under the parent at its place in the case-insensitive order of the texts and
// links it with its neighbours.
void InsertSorted(ZeTreeControlItem* parent, ZeTreeControlItem* child)
{
    // Searches for the first sibling that sorts after the new text. The <= also steps past equal
    // texts, so equal names stay in the order they were added. With "Amp" and "Filter" present,
    // "delay" stops at index 1, between them.
    int32_t at = 0;
    const ZeString text = child->GetText();
    while (at < parent->children.Count() && parent->children[at]->GetText().CompareNoCase(0, text, 0, 2147483647) <= 0)
        ++at;
    parent->children.Insert(at, child);
    child->parent = parent;
    // Needs the parent's depth to be set already, which holds because AddItemParts creates folders
    // from the root downwards.
    child->depth = parent->depth + 1;
    // Relinks all the children, not just the new node's neighbours, so the first and last child
    // also end up with null on their outer side.
    for (int32_t i = 0; i < parent->children.Count(); ++i)
    {
        ZeTreeControlItem* c = parent->children[i];
        c->previousSibling = i > 0 ? parent->children[i - 1] : nullptr;
        c->nextSibling = i + 1 < parent->children.Count() ? parent->children[i + 1] : nullptr;
    }
}
} // namespace

// Creates both views up front, the splitter with tree and list and the plain list, because folders
// may come or go later. UpdateClipRect picks the one to show.
ZeParameterSelectorWindow::ZeParameterSelectorWindow(ZeControl* parent, const ZeString& id, bool accordionMode,
                                                     const ZeString& rootCaption)
    : ZeControl(parent, id)
    , accordion(accordionMode)
{
    splitter = new ZeSplitter(this, ZeString("splitter"), false);
    splitter->controlType = 1;
    splitter->SetGridSize(2, 1);
    tree = new ZeTreeControl(splitter, ZeString("tree"));
    tree->minimalClientSize = ZeSize{200, 200};
    // The auto-open bit is cleared first and set again only for accordion mode, so the tree's own
    // default for it has no effect.
    tree->treeFlags = static_cast<uint8_t>((tree->treeFlags & ~ZeTreeControl::kAutoOpen) | ZeTreeControl::kShowRoot |
                                           (accordion ? ZeTreeControl::kAutoOpen : 0));
    auto* root = new ZeTreeControlItem(rootCaption);
    tree->SetRoot(root, true);
    list = new ZeListBox(splitter, ZeString("list"));
    list->minimalClientSize = ZeSize{200, 200};
    splitter->SetCell(0, 0, tree);
    splitter->SetCell(1, 0, list);
    singleList = new ZeListBox(this, ZeString("listsingle"));
    singleList->minimalClientSize = ZeSize{300, 200};
    SetOverlayControl(splitter);
    // Another folder means other rows: Actualise refills the lists through RebuildEntries.
    tree->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { Actualise(); });
}

// Delegates to the control constructor, with the owner's window root as parent, and then adds what
// only the window form has: caption, confirmation by double click, and the Ok and Cancel buttons.
ZeParameterSelectorWindow::ZeParameterSelectorWindow(ZeControl* ownerEditor, const ZeString& id,
                                                     const ZeString& caption, bool accordionMode,
                                                     const ZeString& rootCaption)
    : ZeParameterSelectorWindow(ze::detail::WindowRootFor(ownerEditor), id, accordionMode, rootCaption)
{
    InitializeAsWindow(ownerEditor ? ownerEditor->window : nullptr, caption);
    minimalClientSize = ZeSize{1, 1};
    flags.saveSubControlState = false;
    captionButtonSet &= static_cast<uint8_t>(~1);
    for (ZeListBox* l : {list, singleList})
        l->DoubleClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnActivate(); });
    ZeControlBuilder::AddOkCancelButtons(this, 0, nullptr, ZeContentPtr(), ZeContentPtr());
}

ZeParameterSelectorWindow::~ZeParameterSelectorWindow() = default;

// Cuts the path at each separator: "Osc - Shape - Sine" with " - " gives the folders "Osc" and
// "Shape" and the name "Sine". An empty separator skips the loop, so the whole path becomes the
// name of an item directly under the root.
void ZeParameterSelectorWindow::AddItem(const ZeString& path, const ZeString& separator, uint64_t value)
{
    std::vector<ZeString> parts;
    int32_t start = 0;
    while (!separator.IsEmpty())
    {
        const int32_t at = path.Find(separator, start);
        if (at < 0)
            break;
        parts.push_back(path.Mid(start, at - start));
        start = at + separator.Length();
    }
    parts.push_back(path.Mid(start, path.Length() - start));
    AddItemParts(parts, value);
}

// "Filter cutoff Max" becomes the folder "Filter cutoff" with the item "Max", since the space
// before the lower-case letter does not split.
void ZeParameterSelectorWindow::AddItemBySpaces(const ZeString& path, uint64_t value)
{
    std::vector<ZeString> parts;
    int32_t start = 0;
    // Without this, a blank in front of the first capital would cut off an empty folder name.
    while (start < path.Length() && path[start] <= u' ')
        ++start;
    for (int32_t i = start; i + 1 < path.Length(); ++i)
        if (path[i] == u' ' && path[i + 1] >= u'A' && path[i + 1] <= u'Z')
        {
            parts.push_back(path.Mid(start, i - start));
            start = i + 1;
        }
    parts.push_back(path.Mid(start, path.Length() - start));
    AddItemParts(parts, value);
}

// Follows the folder parts down from the root, reusing known folders and creating missing ones.
// The map is keyed by the joined path, so {"Osc", "Shape", "Sine"} looks up "Osc" and "Osc#Shape",
// and folders of the same name under different parents stay apart. The item gets no tree node, and
// the lists show it only after RebuildEntries or Actualise.
void ZeParameterSelectorWindow::AddItemParts(const std::vector<ZeString>& parts, uint64_t value)
{
    if (parts.empty())
        return;
    ZeTreeControlItem* folder = tree->GetRoot();
    std::string key;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
    {
        if (i > 0)
            key += "#";
        key += parts[i].ToUTF8();
        auto found = folders.find(key);
        if (found != folders.end())
        {
            folder = found->second;
            continue;
        }
        auto* node = new ZeTreeControlItem(parts[i]);
        node->flags = 0x34;
        // In accordion mode new folders start closed.
        if (accordion)
            node->flags &= static_cast<uint8_t>(~ZeTreeControlItem::kOpen);
        InsertSorted(folder, node);
        folders[key] = node;
        folder = node;
    }
    auto item = std::make_unique<Item>();
    item->folder = folder;
    item->name = parts.back();
    item->value = value;
    items.push_back(std::move(item));
}

// The map and the items point to nodes that the tree owns, so both are emptied before the root is
// replaced. The caption is read first as well, to carry it over to the new root.
void ZeParameterSelectorWindow::Clear()
{
    folders.clear();
    items.clear();
    const ZeString caption = tree->GetRoot() ? tree->GetRoot()->GetText() : ZeString();
    tree->SetRoot(new ZeTreeControlItem(caption), true);
    tree->Invalidate();
}

// A root with at least one child means the folder view. The shown control, the active list and the
// row filter all depend on this one test.
bool ZeParameterSelectorWindow::HasFolders() const
{
    return tree->GetRoot() && tree->GetRoot()->HasChildren();
}

// Keeps entries parallel to the rows of both lists: row n shows items[entries[n]]. If items 1 and
// 3 lie in the current folder, entries becomes {1, 3}. With nothing selected in the tree, the root
// counts as the current folder.
void ZeParameterSelectorWindow::RebuildEntries()
{
    ZeTreeControlItem* current = tree->GetSelected();
    if (!current)
        current = tree->GetRoot();
    entries.clear();
    list->ClearItems();
    singleList->ClearItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (!HasFolders() || items[i]->folder == current)
        {
            entries.push_back(static_cast<int32_t>(i));
            list->AddText(items[i]->name);
            singleList->AddText(items[i]->name);
        }
}

// The tree goes first because RebuildEntries reads its selection, and the lists go last because
// their rows are replaced in between.
void ZeParameterSelectorWindow::Actualise()
{
    tree->Actualise();
    RebuildEntries();
    list->Actualise();
    singleList->Actualise();
    Invalidate();
}

// Decides the view anew on each call, before the base class runs, so that the base works with the
// current visibility.
void ZeParameterSelectorWindow::UpdateClipRect()
{
    const bool folderView = HasFolders();
    splitter->SetVisible(folderView);
    singleList->SetVisible(!folderView);
    SetOverlayControl(folderView ? static_cast<ZeControl*>(splitter) : static_cast<ZeControl*>(singleList));
    ZeControl::UpdateClipRect();
}

void ZeParameterSelectorWindow::SetRememberSelection(bool remember)
{
    for (ZeListBox* l : {list, singleList})
        l->listFlags = static_cast<uint8_t>(remember ? (l->listFlags | 2) : (l->listFlags & ~2));
}

ZeListBox* ZeParameterSelectorWindow::ActiveList() const
{
    return !HasFolders() ? singleList : list;
}

// Translates the current row through entries into an item. Without a current row the result is 0,
// which looks the same as an item whose value is 0.
uint64_t ZeParameterSelectorWindow::GetSelectedValue() const
{
    const int32_t current = ActiveList()->GetSelection();
    if (current < 0 || current >= static_cast<int32_t>(entries.size()))
        return 0;
    return items[static_cast<size_t>(entries[static_cast<size_t>(current)])]->value;
}

// Appends to the vector without clearing it, in row order.
void ZeParameterSelectorWindow::GetSelectedValues(std::vector<uint64_t>& values) const
{
    ZeListBox* active = ActiveList();
    for (int32_t e = 0; e < active->GetCount() && e < static_cast<int32_t>(entries.size()); ++e)
        if (ZeListItem* item = active->GetItem(e); item && item->IsSelected())
            values.push_back(items[static_cast<size_t>(entries[static_cast<size_t>(e)])]->value);
}

// If several items carry the value, the first one added is taken.
void ZeParameterSelectorWindow::SetSelectedValue(uint64_t value)
{
    auto found = std::find_if(items.begin(), items.end(), [value](const auto& item) { return item->value == value; });
    if (found == items.end())
        throw ZeException(ZeString(), ZeString("Unknown item to set."));
    Item& item = **found;
    if (HasFolders() && tree->GetSelected() != item.folder)
    {
        tree->SetCurrent(item.folder, false);
        tree->ShowNode(item.folder);
        tree->Invalidate();
    }
    // The rows must belong to the item's folder before its index is looked up in entries, as its
    // row there usually differs from its position in items.
    RebuildEntries();
    const int32_t itemIndex = static_cast<int32_t>(found - items.begin());
    for (size_t e = 0; e < entries.size(); ++e)
        if (entries[e] == itemIndex)
        {
            list->SelectIndex(static_cast<int32_t>(e), false);
            singleList->SelectIndex(static_cast<int32_t>(e), false);
            break;
        }
}

void ZeParameterSelectorWindow::OnActivate()
{
    if (ActiveList()->GetSelection() < 0 || !IsWindow())
        return;
    // A modal window returns its result through EndModal; otherwise the result is stored by hand
    // before the window closes.
    if (flags.modal)
        EndModal(1);
    else
    {
        modalResult = 1;
        CloseWindow();
    }
}
