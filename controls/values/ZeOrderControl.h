// ZeOrderPermutation and ZeOrderControl: an order of up to twelve elements kept as one rank, and the
// row or column of items that the user reorders by dragging.
#pragma once

#include "controls/values/ZeValueControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeLock;

/// A permutation of up to twelve elements kept as a list and as its rank in the factorial number
/// system (0 the identity, n! - 1 the last order), so that a whole order fits one stored number or
/// one normalised parameter. When `lock` is set, every change and recomputation takes it (exclusive,
/// waiting; it must be recursive): the audio thread of a plug-in reads the order meanwhile. A value.
struct ZeOrderPermutation
{
    static constexpr int32_t kMaxCount = 12;
    /// 12! - 1, the largest rank.
    static constexpr int32_t kMaxRank = 479001599;

    int32_t count = 0;
    int32_t rank = 0;
    int32_t items[kMaxCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    ZeLock* lock = nullptr;

    /// n elements in the identity order; a count outside 0..12 is refused (nothing changes).
    void Reset(int32_t n);
    /// A new element goes last (nothing when twelve are there).
    void Append();
    /// The element at the position leaves; higher element numbers move down by one.
    void Remove(int32_t position);
    /// The element at position from moves to position to; those between shift by one place.
    void Move(int32_t from, int32_t to);
    /// The rank from the items.
    void Encode();
    /// The items from the rank (higher ranks than n! - 1 wrap).
    void Decode();
    /// Sets the rank and decodes it; false (nothing changed) for a rank outside 0..479001599.
    bool SetRank(int64_t newRank);
    /// Saves the rank as an integer attribute (only when not 0); loads it (0 when missing). A rank
    /// read outside 0..479001599 is refused and the order stays as it was.
    void Store(ZeStoreContext& context, const ZeString& attribute);
};

/// The switch of one element of an order control: a plug-in parameter (on at 0.5 or more).
class ZeOrderSwitch
{
public:
    virtual ~ZeOrderSwitch() = default;
    virtual double GetValue() = 0;
    /// Sets the value as an edit from the user interface.
    virtual void SetValueFromUserInterface(double value) = 0;
    virtual void NotifyChange(bool edited, bool force, bool post) = 0;
};

/// What an order control refreshes after switching an element: a list of multiparameters, each
/// refreshed with ActualiseControls(false, true), then the target's own refresh.
class ZeOrderRefreshTarget
{
public:
    virtual ~ZeOrderRefreshTarget() = default;
    virtual void ActualiseMultiParameters(bool layout, bool values) = 0;
    virtual void Refresh() = 0;
};

/// A row (or a column) of up to twelve items in the order of a `ZeOrderPermutation`: a drag moves
/// the selected item to another place, Left and Right move the selection, a double click switches
/// the item's element on or off.
///
/// Ownership: the items are owned; a caller's permutation, selection int, switches and refresh
/// target are borrowed and must outlive the control; an order binding follows `ZeValueControl`'s
/// rule for `binding` (not owned here). GUI thread.
class ZeOrderControl : public ZeValueControl
{
public:
    struct Item
    {
        ZeRect rect{0, 0, -1, -1};
        ZeContentPtr content;
        ZeColor color;
    };

    /// Edits the caller's permutation.
    ZeOrderControl(ZeControl* parent, const ZeString& id, ZeOrderPermutation* permutation);
    /// Edits its own permutation, mirrored in the binding as rank / 479001599.
    static ZeOrderControl* ZeOrderControl_Bound(ZeControl* parent, const ZeString& id, ZeValueBinding* orderBinding);
    ~ZeOrderControl() override;

    virtual bool IsItemEnabled(int32_t position);
    /// Switches the element at the position; true when it changed.
    virtual bool SetItemEnabled(int32_t position, bool on);
    virtual void PaintItem(ZeDrawer& drawer, int32_t position, int32_t element, ZeRect rect, bool selected);

    void AddItem(const ZeContentPtr& content, ZeColor color);
    void ClearItems();
    int32_t GetItemCount() const noexcept { return static_cast<int32_t>(m_items.size()); }
    Item& GetItem(int32_t element) { return *m_items[static_cast<size_t>(element)]; }
    /// The position whose item spans the point along the axis; -1 for none.
    int32_t ItemAt(ZePoint point);
    /// Binds the selection to an outside int (not owned), or with null sets the own selection to the
    /// value; clamps it to the items, repaints and, with notify, posts the change event.
    void SetSelection(int32_t* outside, int32_t value, bool notify);
    int32_t GetSelection() const noexcept { return *m_selection; }
    /// The rank from the order binding (refused when the binding's value lies outside 0..1).
    void SyncFromBinding();
    void SyncToBinding();
    /// Places the items in the client rectangle (stored in the items).
    void LayoutItems();
    ZeOrderPermutation& GetPermutation() noexcept { return *m_permutation; }

    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override { return (options & kVertical) ? 2 : 1; }
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override
    {
        (void)point;
        (void)cursor;
        return 0;
    }

    static constexpr uint8_t kVertical = 0x01;
    static constexpr uint8_t kFrameSelected = 0x02;

    /// Per element, the switch (not owned unless adopted; null counts as on).
    std::vector<ZeOrderSwitch*> switches;
    /// Appends a switch that the control owns from now on (null: an element without a switch).
    void AdoptSwitch(std::unique_ptr<ZeOrderSwitch> entry);
    /// Empties the switch list, the adopted switches with it.
    void ClearSwitches() noexcept;
    ZeOrderRefreshTarget* refreshTarget = nullptr;
    /// Fired at once when a drag changed the order (code 0).
    ZeControlEvent OrderEvent;
    uint8_t options = kFrameSelected;
    int32_t spacing = 2;
    uint8_t backgroundAlpha = 160;
    uint8_t selectedBackgroundAlpha = 160;
    int32_t dragOffset = 0;
    int32_t dragPosition = -1;
    ZeValueBinding* orderBinding = nullptr;

private:
    void Repaint();
    void ClearDrag();
    int32_t Along(ZePoint point) const noexcept { return (options & kVertical) ? point.y : point.x; }
    ZeOrderSwitch* SwitchOf(int32_t position, bool& known);

    std::vector<std::unique_ptr<Item>> m_items;
    std::vector<std::unique_ptr<ZeOrderSwitch>> m_adoptedSwitches;
    int32_t m_ownSelection = 0;
    int32_t* m_selection = &m_ownSelection;
    bool m_selectionChanged = true;
    ZeOrderPermutation m_ownPermutation;
    ZeOrderPermutation* m_permutation;
};
