// ZeListBox and ZeSearchListWindow: the list box on its own array of items, and the modal window that
// narrows a list of texts while the user types.
#pragma once

#include "controls/lists/ZeListControl.h"

#include <cstdint>

class ZeEdit;

/// A list control that owns an array model (`ZeListBoxModel`) of items it owns; the layout word
/// "listbox" makes one, its items given as "item" elements. GUI thread.
class ZeListBox : public ZeListControl
{
public:
    ZeListBox(ZeControl* parent, const ZeString& id);
    /// Makes a list box whose rows end in one extra row (an add row with the "add" icon): its model
    /// is a new `ZeExtraItemListModel` owned by the list. Lists that derive from such a list box
    /// build their base with `ZeListBox(parent, id, kWithExtraItem)`.
    static ZeListBox* ZeListBox_WithExtraItem(ZeControl* parent, const ZeString& id);
    enum ExtraItemTag
    {
        kWithExtraItem
    };
    ZeListBox(ZeControl* parent, const ZeString& id, ExtraItemTag);

    /// The list box's own model.
    ZeListBoxModel& GetItems() const noexcept { return *static_cast<ZeListBoxModel*>(model); }
    /// Appends an item (owned from now on); answers it.
    ZeListItem* AddItem(ZeListItem* item);
    /// Appends a one-line text item; answers it.
    ZeListBoxItem* AddText(const ZeString& text);
    /// Deletes every item.
    void ClearItems();

    /// The list properties, then one standard item per "item" element ("check", "hascheckbox",
    /// "enabled", "selected" beside its content), then "selected" and "checkboxes".
    void LoadProperties(ZeXMLElement& element) override;
};

/// The model of a list box whose rows end in one extra row: the items of its array (owned), then the
/// extra item, a content item that shows the "add" icon and no text. Count: the array's count + 1;
/// the extra row is always the last. GUI thread.
class ZeExtraItemListModel : public ZeListBoxModel
{
public:
    ZeExtraItemListModel();
    ~ZeExtraItemListModel() override;

    int32_t GetCount() const override { return items.Count() + 1; }
    /// The array's item below its count, the extra item at it.
    ZeListItem* GetItem(int32_t index) const override;
    int32_t IndexOf(const ZeListItem* item) const override;
    /// The extra row stays last: it does not move, and nothing moves past it.
    bool CanMoveItem(int32_t index) const override;
    bool CanDragItem(int32_t index) const override;
    int32_t MoveItem(int32_t from, int32_t to) override;
    ZeListItem& GetExtraItem() const noexcept { return *m_extra; }

private:
    ZeContentItem* m_extra;
};

/// A standard item that shows a copy of a source text and mirrors its check state into a bool of its own.
class ZeSearchListItem : public ZeListBoxItem
{
public:
    explicit ZeSearchListItem(const ZeString& text)
        : ZeListBoxItem(text)
    {
        BindCheck(&checked);
    }
    bool checked = false;
};

/// A modal window with a "Search" field above a list of texts ("list") that keeps only the texts
/// that start with (match-beginning) or contain the search text, ignoring case, in source order.
/// Typing into the search field (an edit box) narrows the list at the next frame tick.
///
/// Ownership: the caller owns the window (usually on the stack) and the source texts, which must
/// outlive it and are only read. GUI thread.
class ZeSearchListWindow : public ZeControl
{
public:
    ZeSearchListWindow(ZeControl* parent, const ZeString& id, const ZeString& title, const ZeArray<ZeString>& sources,
                       bool matchBeginning, bool filterNow);

    /// Writes the text into the search field and fills the list again.
    void SetSearchText(const ZeString& text);
    ZeString GetSearchText() const;
    /// Selects the row without event.
    void SelectIndex(int32_t index);
    /// Selects the row of the first source text equal to the text (without case).
    void SelectText(const ZeString& text);
    /// The source index of the selected row's text, or -1.
    int32_t GetSelectedSourceIndex() const;
    ZeString GetSelectedText() const;
    /// Fills the list from the sources and the search text.
    void Actualise() override;

    ZeListBox* list = nullptr;
    ZeEdit* search = nullptr;
    bool matchBeginning = false;

private:
    const ZeArray<ZeString>& m_sources;
    /// Source index of each row.
    ZeArray<int32_t> m_rows;
};
