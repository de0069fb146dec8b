// ZeSelector: the segmented choice control (a row or grid of cells, optionally split into groups).
#pragma once

#include "bindings/ZeValueBinding.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeRect.h"
#include "drawing/ZeContent.h"

#include <cstdint>
#include <vector>

struct ZeControlMessage;

/// Shows every choice of a value at once as cells (one row, or a grid of `columns` columns) and
/// selects one by a click or the Left and Right keys; the selected cell is filled with the style's
/// accent colour. The selection is an index in the selector's own storage or in a caller's int,
/// and mirrors the choice index of a binding when one is given. With two or more groups only the
/// current group's cells are shown, between the headers of the groups before it (at the start)
/// and after it (at the end).
///
/// A value control: the right button opens the default menu (or resets), and the binding's value is
/// the value control's `binding`.
///
/// Ownership: the cells, the groups and their contents belong to the selector; the binding is
/// deleted with the selector when it was handed over as owned; an outside selection int must
/// outlive the selector. GUI thread. Nothing throws beyond allocation failures.
class ZeSelector : public ZeValueControl
{
public:
    /// Option bits.
    static constexpr uint8_t kGridMode = 0x01;
    static constexpr uint8_t kFreeValues = 0x02;
    static constexpr uint8_t kInvertSelected = 0x04;

    /// The selector on an optional binding; with fill, one cell per choice of the binding.
    ZeSelector(ZeControl* parent, const ZeString& id, ZeValueBinding* binding, bool ownsBinding, bool fill);
    /// The layout word's form: no binding.
    explicit ZeSelector(ZeControl* parent);
    ~ZeSelector() override;

    /// One cell per choice of the binding and the selection taken from its value; nothing is
    /// repainted and no event fires.
    void SetItemsFromBinding(ZeValueBinding* binding);
    /// Replaces the binding (the old one deleted when owned); with refill the cells are rebuilt.
    void SetBinding(ZeValueBinding* binding, bool owns, bool refill);
    /// Replaces the binding and rebuilds the cells from it (none without a binding).
    void SetBinding(ZeValueBinding* newBinding, bool owns) { SetBinding(newBinding, owns, true); }
    using ZeValueControl::GetBinding;
    ZeValueBinding* GetBinding() const noexcept { return binding; }
    /// Appends a cell holding its own copy of the content (an empty one when none), centred.
    void AddItem(const ZeContentPtr& content);
    void ClearItems();
    /// Appends a group header whose cells start at firstItem.
    void AddGroup(int32_t firstItem, const ZeContentPtr& header);
    int32_t GetItemCount() const noexcept { return static_cast<int32_t>(m_items.size()); }
    int32_t GetGroupCount() const noexcept { return static_cast<int32_t>(m_groups.size()); }
    /// The cell's rectangle in control coordinates ((0, 0, -1, -1) while hidden).
    ZeRect GetItemRect(int32_t index) const noexcept { return m_items[index].rect; }
    ZeRect GetGroupRect(int32_t index) const noexcept { return m_groups[index].rect; }
    const ZeContentPtr& GetItemContent(int32_t index) const noexcept { return m_items[index].content; }
    /// The cell at a point in control coordinates, or -1.
    int32_t ItemAt(ZePoint point) const noexcept;
    /// The group header at a point in control coordinates, or -1 (also with fewer than two groups).
    int32_t GroupAt(ZePoint point) const noexcept;
    /// Rebinds the selection to the source's outside int, copies an assigned value into the int in
    /// use, or returns to own storage; when that changed the selection: clamped (unless free
    /// values), the binding told, repainted, and with notify the change event posted.
    void SetSelection(const ZeValueRef<int32_t>& source, bool notify);
    /// SetSelection with an assigned value.
    void SetSelection(int32_t index, bool notify) { SetSelection(ZeValueRef<int32_t>(index), notify); }
    int32_t GetSelection() const noexcept { return *m_selection.target; }
    int32_t GetCurrentGroup() const noexcept { return m_currentGroup; }
    int32_t GetHover() const noexcept { return m_hover; }
    /// Lays the cells (and group headers) out in the client rectangle.
    void ArrangeItems();

    void LoadProperties(ZeXMLElement& element) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    uint8_t GetResizeFlags() override;
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    void Actualise() override;
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override
    {
        (void)point;
        (void)cursor;
        return 4;
    }
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    int32_t columns = 1;
    int32_t headerSpacing = 10;
    int32_t cellMargin = 2;
    uint8_t options = 0;
    uint8_t frameStyle = 0;
    uint8_t frameCorner = 3;

private:
    struct Item
    {
        ZeRect rect{0, 0, -1, -1};
        ZeContentPtr content;
    };
    struct Group
    {
        ZeRect rect{0, 0, -1, -1};
        ZeContentPtr content;
        int32_t firstItem = 0;
    };

    int32_t ClampSelection(int32_t index) const noexcept;
    int32_t BindingIndex() const;
    void SelectInBinding(int32_t index);
    /// The first and one past the last cell of a group.
    void GroupRange(int32_t group, int32_t& first, int32_t& end) const noexcept;
    ZeSize MeasureRange(ZeDrawer& drawer, int32_t first, int32_t end);
    ZeSize ComputeSize();
    void PaintSelectedCell(ZeDrawer& drawer, ZeRect rect, ZeColor accent);

    std::vector<Item> m_items;
    std::vector<Group> m_groups;
    ZeValueRef<int32_t> m_selection{0};
    int32_t m_currentGroup = 0;
    int32_t m_lastLookedUp = -1;
    int32_t m_hover = -1;
};
