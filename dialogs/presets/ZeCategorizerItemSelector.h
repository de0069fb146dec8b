// ZeCategorizerItemSelector: the browser of a device categorizer's items, with the flags panel,
// the folder tree, the item list, its buttons and the search field; and the owner interface of a
// plug-in editor's device mode.
#pragma once

#include "dialogs/files/ZeDirectoryTree.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeButton;
class ZeCategorizer;
class ZeCategorizerFlagsPanel;
class ZeCategorizerItemList;
class ZeEdit;
struct ZeCategorizerItem;
struct ZeCategoryState;
struct ZeFlagChangeEventArgs;

/// The folder tree of the selector: the categorizer folder's sub-folders, each captioned with its
/// name ("All" for the root) and the count of presets of the items below it. GUI thread.
class ZeCategorizerFolderTree : public ZeDirectoryTree
{
public:
    ZeCategorizerFolderTree(ZeControl* parent, const ZeString& id, ZeCategorizer* categorizer);

    ZeContentPtr GetNodeContent(ZeTreeControlItem* node) override;
    /// The caption's STML text of a node with a relative path.
    ZeString GetNodeCaption(const ZeString& name, const ZeString& relativePath, bool isRoot) const;

private:
    ZeCategorizer* m_categorizer;
};

/// Browses a categorizer's items: filters them by the view state's flags (the flags panel), by
/// the folder chosen in the tree ("All" lists every sub-folder) and by the search text (words
/// separated by spaces must all occur, "|" separates alternatives; optionally in the device
/// information too); lists them as text or thumbnails; and lets the user choose one by a click,
/// Prev and Next (wrapping) or Randomize.
///
/// SelectionEvent is fired at once when the user chooses an entry, RandomizeEvent after it by
/// Randomize; the owner (the plug-in editor's device mode) loads the chosen device. After it
/// rebuilt the categorizer, the owner calls ClearList and SelectItemByName, since the entries
/// point to the items the rebuild deleted.
///
/// The categorizer and both states are the owner's and must outlive the selector. GUI thread.
class ZeCategorizerItemSelector : public ZeControl
{
public:
    /// Menu values beyond the column counts.
    static constexpr int32_t kMenuShowImages = 0;
    static constexpr int32_t kMenuSearchInfo = 100;

    ZeCategorizerItemSelector(ZeControl* parent, const ZeString& id, ZeCategorizer* categorizer,
                              ZeCategoryState* viewState, ZeCategoryState* deviceState, bool stacked);

    /// Repaints, rebuilds the list keeping the selected item, and shows its flags.
    void Actualise() override;
    void UpdateClipRect() override;
    /// Refills the list from the categorizer.
    void RebuildList();
    void RebuildAndRepaint();
    /// Deletes every entry (they point to items of the last rebuild), then Actualise.
    void ClearList();
    /// Selects the entry of the item name without firing SelectionEvent; with followTree the tree
    /// moves to the item's folder first.
    void SelectItemByName(const ZeString& name, bool followTree);
    ZeString GetSelectedItemName() const;
    ZeCategorizerItem* GetSelectedItem() const;
    void ActualiseSelectedFlags();

    // The handlers of the controls, public so that an owner or a test can drive them.
    /// A click at a point of the list (list coordinates): the entry there is chosen.
    void OnListClick(ZePoint listPoint);
    /// The list's entry was clicked: it is selected and SelectionEvent fired.
    void OnEntryClicked(int32_t index);
    void OnPrevClick();
    void OnNextClick();
    void OnRandomizeClick();
    void OnFavouriteClick();
    void OnClearClick();
    void OnFolderSelected();
    void OnMenuClick();
    void OnMenuSelect(int32_t value);
    void OnChangeItemFlag(ZeFlagChangeEventArgs& args);

    ZeCategorizerFlagsPanel* GetFlagsPanel() const noexcept { return m_flagsPanel; }
    ZeCategorizerFolderTree* GetFolderTree() const noexcept { return m_tree; }
    ZeCategorizerItemList* GetList() const noexcept { return m_list; }
    ZeEdit* GetSearchField() const noexcept { return m_search; }
    /// The display names of the listed entries, in list order.
    const ZeArray<ZeString>& GetNames() const noexcept { return m_names; }
    bool IsSearchInDeviceInfo() const noexcept { return m_searchInInfo; }

    ZeControlEvent SelectionEvent;
    ZeControlEvent RandomizeEvent;

private:
    void FireSelection();
    void SelectAndFire(int32_t index);
    void Relayout();
    /// Sets the list's entry height (0: automatic), actualising a shown list when it changes.
    void SetEntryHeight(int32_t height);

    ZeCategoryState* m_deviceState;
    ZeCategoryState* m_viewState;
    ZeCategorizer* m_categorizer;
    ZeCategorizerFlagsPanel* m_flagsPanel = nullptr;
    ZeCategorizerFolderTree* m_tree = nullptr;
    ZeCategorizerItemList* m_list = nullptr;
    ZeArray<ZeString> m_names;
    ZeEdit* m_search = nullptr;
    ZeButton* m_randomize = nullptr;
    bool m_searchInInfo = false;
    bool m_collapseCategories = false;
    bool m_collapseTree = true;
    bool m_rebuilding = false;
};

/// What the plug-in editor's device mode does for the selector: load the chosen device, load a
/// random preset of it. ZeConnectDeviceMode subscribes the owner to the selector's two events.
class ZeDeviceModeOwner : public ZeEventReceiver
{
public:
    /// The user chose the item (the selector's selected item).
    virtual void LoadDevice(ZeCategorizerItemSelector& selector, const ZeString& itemName) = 0;
    /// Randomize chose the item just loaded; the owner loads a random preset of it when it has any.
    virtual void LoadRandomPreset(ZeCategorizerItemSelector& selector) = 0;
};

/// Subscribes the owner's two operations to the selector's SelectionEvent and RandomizeEvent.
void ZeConnectDeviceMode(ZeCategorizerItemSelector& selector, ZeDeviceModeOwner& owner);
