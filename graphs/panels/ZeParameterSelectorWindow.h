// ZeParameterSelectorWindow: picks items, grouped by path into a folder tree, from a list of values.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZeListBox;
class ZeSplitter;
class ZeTreeControlItem;
template <class Node> class ZeTreeControlT;
using ZeTreeControl = ZeTreeControlT<ZeTreeControlItem>;

/// Items added with a path (parts separated by a separator such as " - ") land in a folder tree on
/// the left ("tree", in the splitter "splitter"); the list "list" on the right shows the items of the
/// selected folder. Without any folder the tree is left out and the plain list "listsingle" shows
/// everything. As a window ("Select parameter" for the plug-in's parameters) a double click on an
/// item confirms it. Each item carries a 64-bit value of the caller's. The folder nodes belong to the
/// tree, the items to the selector. GUI thread.
class ZeParameterSelectorWindow : public ZeControl
{
public:
    struct Item
    {
        ZeTreeControlItem* folder = nullptr;
        ZeString name;
        uint64_t value = 0;
    };

    /// The selector as a control; accordion keeps only the clicked folder's path open.
    ZeParameterSelectorWindow(ZeControl* parent, const ZeString& id, bool accordion, const ZeString& rootCaption);
    /// The selector as a window owned by the editor's window, with Ok and Cancel.
    ZeParameterSelectorWindow(ZeControl* ownerEditor, const ZeString& id, const ZeString& caption, bool accordion,
                              const ZeString& rootCaption);
    ~ZeParameterSelectorWindow() override;

    void AddItem(const ZeString& path, const ZeString& separator, uint64_t value);
    /// Splits at every space followed by an upper-case letter A to Z.
    void AddItemBySpaces(const ZeString& path, uint64_t value);
    /// The last part is the name, the others the folder path.
    void AddItemParts(const std::vector<ZeString>& parts, uint64_t value);
    void Clear();
    /// The entries of the current folder, rebuilt into both lists.
    void RebuildEntries();
    /// Both lists keep their selection in the window state.
    void SetRememberSelection(bool remember);
    uint64_t GetSelectedValue() const;
    void GetSelectedValues(std::vector<uint64_t>& values) const;
    /// Shows the item's folder and selects the item; throws ZeException "Unknown item to set." for a
    /// value no item carries.
    void SetSelectedValue(uint64_t value);
    /// A double click in a list: confirms the window when an entry is current.
    void OnActivate();

    void Actualise() override;
    void UpdateClipRect() override;

    ZeSplitter* splitter = nullptr;
    ZeTreeControl* tree = nullptr;
    ZeListBox* list = nullptr;
    ZeListBox* singleList = nullptr;
    /// Per entry of the lists: the index of its item.
    std::vector<int32_t> entries;
    std::vector<std::unique_ptr<Item>> items;
    std::map<std::string, ZeTreeControlItem*> folders;
    bool accordion = false;

private:
    ZeListBox* ActiveList() const;
    bool HasFolders() const;
};
