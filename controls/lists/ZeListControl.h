// ZeItemControl and ZeListControl: the scrollable item control and the list control on an item model.
#pragma once

#include "bindings/ZeValueBinding.h"
#include "controls/lists/ZeListModel.h"
#include "core/ZeRect.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeScrollBar;
struct ZeControlMessage;

/// The base of lists and trees: rows of one height under a vertical scroll bar ("VScrollBar", a
/// child placed on the right by a side layout), the item-height settings and the three events a
/// user's selection raises. Owns its scroll bar as a child. GUI thread.
class ZeItemControl : public ZeControl
{
public:
    /// Item option bits.
    static constexpr uint8_t kItemChecks = 1;
    static constexpr uint8_t kItemHeightInPixels = 2;

    ZeItemControl(ZeControl* parent, const ZeString& id);

    /// Reads the control's properties, then "itemchecks", "itemheight" and "minvisiblerows".
    void LoadProperties(ZeXMLElement& element) override;
    bool ShowsCheckBoxes() const noexcept { return (itemOptions & kItemChecks) != 0; }
    /// The scroll position in pixels.
    int32_t GetScrollPosition() const noexcept;

    int32_t rowHeight = 0;
    ZeScrollBar* scrollBar = nullptr;
    /// Posted when the selection changes (sender: the control).
    ZeControlEvent SelectionChangedEvent;
    /// Posted when ScrollToItem moved the view.
    ZeControlEvent ScrolledEvent;
    /// Posted when Enter is pressed on a single-selection list on an item without check box.
    ZeControlEvent ItemActivatedEvent;
    uint8_t itemOptions = 0;
    int32_t checkBoxSize = 0;
    int32_t itemMargin = 4;
    int32_t minVisibleRows = 2;
    int32_t itemHeight = 0;
};

/// Shows the items of a `ZeListModel` as rows, optionally in several columns, with single or
/// multiple selection, check boxes, keyboard and mouse selection and reordering by dragging. The
/// current index lives in the list's own storage or in an outside int bound through SetSelection.
///
/// Ownership: the model is deleted with the list, or when replaced, when the list owns it (list
/// flag bit 0); a bound outside int must outlive the list. GUI thread.
class ZeListControl : public ZeItemControl
{
public:
    /// List flag bits.
    static constexpr uint8_t kOwnsModel = 1;
    static constexpr uint8_t kMultiSelect = 2;
    static constexpr uint8_t kSelectCurrentWhenNone = 4;
    static constexpr uint8_t kSelectOnMove = 8;
    static constexpr uint8_t kItemMovable = 16;
    static constexpr uint8_t kItemDraggable = 32;
    static constexpr uint8_t kComputeColumnCount = 64;
    static constexpr uint8_t kSkipDisabled = 128;

    ZeListControl(ZeControl* parent, const ZeString& id);
    ~ZeListControl() override;

    /// Replaces the model (the old one deleted when owned) and records whether the list owns the new one.
    void SetModel(ZeListModel* newModel, bool owned);
    ZeListModel* GetModel() const noexcept { return model; }
    /// Replaces the items of the list's array model (owned when owned is set); a list on another
    /// model gets an array model of its own for them.
    void SetItems(ZeArray<ZeListItem*>&& items, bool owned);
    int32_t GetCount() const;
    /// The item at an index, or null outside the model.
    ZeListItem* GetItem(int32_t index) const;
    bool IsMultiSelect() const noexcept { return (listFlags & kMultiSelect) != 0; }

    /// Binds the current index to the record's outside int, writes an assigned value into the
    /// current storage, or returns to the own storage. Nothing without a model or for an index
    /// outside it; when something changed the anchor follows, the item is scrolled into view and,
    /// with notify, the selection changed event is posted.
    void SetSelection(const ZeValueRef<int32_t>& source, bool notify);
    /// Single selection: SetSelection with the index; multiple selection: that item alone selected.
    void SelectIndex(int32_t index, bool notify);
    int32_t GetSelection() const noexcept { return *selection; }
    void SetItemSelected(int32_t index, bool selected, bool notify);
    void SelectAll(bool selected, bool notify);
    int32_t GetFirstSelected() const;
    int32_t GetLastSelected() const;
    bool HasSeveralSelected() const;
    bool AreAllSelected() const;
    void SetItemCheck(int32_t index, int32_t state, bool notify);
    void ToggleItemCheck(int32_t index, bool notify);
    void SetCheckOfSelected(int32_t state, bool notify);
    /// Every item unchecked and deselected, without events or repaint.
    void ClearChecksAndSelection();
    /// The first item whose id equals the text without case, or -1 (only when the items have ids).
    int32_t FindItemById(const ZeString& text) const;
    /// Selects the first item whose CompareText reports the text as equal; nothing when none does.
    void SelectByText(const ZeString& text, bool notify);
    /// In a list sorted by CompareText: bisects for the item equal to the key and selects it alone;
    /// nothing when none is.
    void SelectByKey(const ZeString& key, bool notify);
    /// Scrolls so that the item's row is the top row; before the first layout it is done after it.
    void ScrollToItem(int32_t index);
    void EnsureItemVisible(int32_t index);
    int32_t GetFirstVisibleIndex() const;
    /// The standard row height: the style's minimal item height scaled for the window.
    int32_t GetRowHeight();
    void InvalidateItem(int32_t index);

    /// Geometry in control coordinates.
    virtual int32_t GetItemAtPoint(ZePoint point) const;
    virtual ZeRect GetItemRect(int32_t index) const;
    ZeRect GetCheckBoxRect(int32_t index) const;
    virtual void PaintItemContent(ZeDrawer& drawer, ZeRect rect, int32_t index);
    virtual void PaintItem(ZeDrawer& drawer, ZeRect rect, int32_t index);
    /// The one entry of every selection gesture of mouse and keyboard.
    virtual void ClickItem(const ZeControlMessage& message, int32_t index);
    virtual bool OnItemClicked(int32_t index);
    virtual bool OnItemDoubleClicked(int32_t index);
    virtual bool OnItemRightClicked(int32_t index);
    virtual bool OnDeleteKey();

    void LoadProperties(ZeXMLElement& element) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    uint8_t GetResizeFlags() override { return 3; }
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    void Actualise() override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(ZeControlMessage& message) override;
    void DragFinished(ZeControl* target, const ZeString& text, ZePoint point, bool accepted) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    ZeListModel* model = nullptr;
    int32_t ownSelection = 0;
    int32_t* selection = &ownSelection;
    bool selectionSet = false;
    int32_t anchor = 0;
    bool pressed = false;
    bool doubleClicked = false;
    int32_t moveStart = -1;
    int32_t moveCurrent = 0;
    int32_t pendingScroll = -1;
    int32_t pendingEnsureVisible = -1;
    ZePoint grabOffset{-1, -1};
    /// Posted with the item whose check state changed (code: its index).
    ZeControlEvent CheckChangedEvent;
    /// Executed at once while items are dragged: code = move start, point.x = move current.
    ZeControlEvent ItemMovingEvent;
    /// Posted when a drag of items ends: code = move start, point.x = move current.
    ZeControlEvent ItemMovedEvent;
    uint8_t listFlags = kSelectCurrentWhenNone;
    uint8_t paintFlags = 0;
    ZeString dragType;
    int32_t columnCount = 1;
    int32_t columnWidth = 0;

protected:
    void PostSelectionChanged();
    /// Ends a running move: the moved event, then the selection changed event, then a repaint.
    void FinishMove();
    /// Moves the grabbed (or the selected) items to the hovered index.
    void MoveItemsTo(int32_t hovered);
    void DeselectAll() noexcept;
    /// The widest item content (for the column count and menus).
    int32_t MeasureWidestItem(int32_t limit);
    ZeRect GetClientArea() const noexcept;

private:
    // OnMessage's handlers, given the pointer in client coordinates and whether it lies in the client
    // area, the item count and the columns.
    int32_t OnLeftDown(ZeControlMessage& message, ZePoint point, bool inside);
    int32_t OnMouseMove(ZeControlMessage& message, ZePoint point, bool inside);
    int32_t OnLeftUp(ZeControlMessage& message, ZePoint point, bool inside);
    int32_t OnRightButton(ZeControlMessage& message, ZePoint point, bool inside);
    int32_t OnWheel(ZeControlMessage& message);
    int32_t OnActivation(ZeControlMessage& message);
    int32_t OnKeyDown(ZeControlMessage& message, int32_t count, int32_t columns);
    int32_t OnKeyUp(ZeControlMessage& message);
    /// What the last measure of every row depended on. A clip-rectangle update that finds all of it
    /// unchanged keeps the measured heights (and widest item) instead of measuring each item again;
    /// Actualise called by code always measures.
    struct MeasureKey
    {
        const ZeListModel* model = nullptr;
        int32_t count = -1;
        int32_t width = 0;
        int32_t current = 0;
        int32_t checkBoxSize = 0;
        int32_t scale = 0;
        const void* font = nullptr;
        uint64_t items = 0;
        bool operator==(const MeasureKey&) const = default;
    };
    /// The key of the items as they are now; false when an item's measure cannot be kept (its content
    /// is drawn by its owner or computes its text or picture).
    bool MakeMeasureKey(MeasureKey& key, int32_t count, int32_t width);
    MeasureKey m_measured;
    int32_t m_measuredTallest = 0;
    int32_t m_measuredWidest = -1;
    bool m_measureKept = false;
    bool m_inClipUpdate = false;
};
