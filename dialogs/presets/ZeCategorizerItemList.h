// ZeCategorizerItemList: the list of a categorizer's items in the item selector, as lines of text
// or as a grid of thumbnails, and its entries.
#pragma once

#include "controls/lists/ZeListControl.h"
#include "controls/lists/ZeListModel.h"

#include <cstdint>
#include <memory>

class ZeBitmap;
class ZeCategorizer;
struct ZeCategorizerItem;

/// One entry of the item list: the item it shows (not owned; it dies with the categorizer's next
/// rebuild, so the selector rebuilds its list after every load) and, in text mode, a line of STML:
/// a heart for favourites, bold for items never used, the title and the preset count.
class ZeCategorizerListItem : public ZeContentItem
{
public:
    ZeCategorizerListItem(ZeCategorizer* categorizer, ZeCategorizerItem* item, bool imageMode);

    ZeCategorizerItem* GetItem() const noexcept { return m_item; }
    /// The item's file title: the name after its last "\" or "/", without the part from its last ".".
    const ZeString& GetDisplayName() const noexcept { return m_displayName; }
    /// The STML text of a text-mode entry (empty in image mode).
    const ZeString& GetMarkup() const noexcept { return m_markup; }
    bool HasCheckBox() const override { return false; }

    /// The file title of an item name.
    static ZeString FileTitleOf(const ZeString& name);

private:
    ZeCategorizer* m_categorizer;
    ZeCategorizerItem* m_item;
    ZeString m_displayName;
    ZeString m_markup;
};

/// The selector's list of entries (owned: the list deletes them). In image mode each cell shows
/// the item's thumbnail fitted into it with the title below, the "new" overlay for items never
/// used, the heart overlay for favourites and a frame around the selected cell; an item without a
/// thumbnail shows its title in the large font instead. The two 320 x 200 overlays are drawn here
/// at construction. GUI thread.
class ZeCategorizerItemList : public ZeListControl
{
public:
    ZeCategorizerItemList(ZeControl* parent, const ZeString& id, ZeCategorizer* categorizer);
    ~ZeCategorizerItemList() override;

    /// Deletes every entry.
    void ClearEntries();
    /// Appends an entry (owned).
    void AddEntry(ZeCategorizerListItem* entry);
    ZeCategorizerListItem* GetEntry(int32_t index) const;
    int32_t GetEntryCount() const;

    void PaintItem(ZeDrawer& drawer, ZeRect rect, int32_t index) override;
    /// A press on an entry selects it (without the selection event) and fires EntryClickedEvent at
    /// once with the entry's index as the code.
    bool OnItemClicked(int32_t index) override;

    ZeControlEvent EntryClickedEvent;

    const ZeBitmap& GetNewOverlay() const noexcept { return *m_newOverlay; }
    const ZeBitmap& GetFavouriteOverlay() const noexcept { return *m_favouriteOverlay; }

    bool imageMode = false;

private:
    ZeCategorizer* m_categorizer;
    ZeListBoxModel* m_entries;
    std::unique_ptr<ZeBitmap> m_newOverlay;
    std::unique_ptr<ZeBitmap> m_favouriteOverlay;
};
