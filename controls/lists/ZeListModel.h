// ZeListModel and ZeListItem: the item model that list controls, menus and list boxes show, with the
// standard array model, the standard item and the content item.
#pragma once

#include "core/ZeObject.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "drawing/ZeContent.h"

#include <cstdint>

class ZeControl;
class ZeDrawer;
struct ZeColor;
struct ZeRect;

/// What a list row is to the list control: a state byte, a content to show, a height for the list,
/// an id and a comparison. The base answers the defaults of an item that keeps no state of its own:
/// not checked, enabled, not selected, with a check box (state 0x24), movable and draggable, no
/// height of its own, identified by its content's text; its setters change nothing.
/// GUI thread.
class ZeListItem : public ZeObject
{
public:
    /// Check state bits 0-1, then 4 enabled, 8 selected, 16 the spare flag, 32 has a check box.
    static constexpr uint8_t kStateEnabled = 4;
    static constexpr uint8_t kStateSelected = 8;
    static constexpr uint8_t kStateSpare = 16;
    static constexpr uint8_t kStateCheckBox = 32;

    /// The state byte built from the getters below.
    virtual uint8_t GetState() const;
    virtual bool HasCheckBox() const { return true; }
    virtual void SetHasCheckBox(int32_t value) { (void)value; }
    virtual int32_t GetCheck() const { return 0; }
    virtual void SetCheck(int32_t value) { (void)value; }
    virtual bool IsEnabled() const { return true; }
    virtual void SetEnabled(int32_t value) { (void)value; }
    virtual bool IsSelected() const { return false; }
    virtual void SetSelected(bool value) { (void)value; }
    virtual bool CanMove() const { return true; }
    virtual bool CanDrag() const { return true; }
    /// The row height the item needs in the list for the available width (the content's height
    /// measured with the list's drawer); 0 without a list or a content.
    virtual int32_t MeasureHeight(ZeControl* list, int32_t availableWidth, bool isCurrent);
    /// A new reference to the content the item shows (may be empty).
    virtual ZeContentPtr GetContent() const = 0;
    /// True when the item painted its row background itself; colours with alpha 0 are left alone.
    virtual bool GetTextColors(ZeControl* list, uint8_t state, const ZeRect& rect, ZeColor& first, ZeColor& second);
    /// True when the item painted its whole row itself.
    virtual bool PaintCustom(ZeControl* list, ZeDrawer& drawer, const ZeRect& rect, uint8_t state, int32_t index);
    virtual bool HasId() const { return true; }
    /// The content's text (through its text callback when it has one).
    virtual ZeString GetId() const;
    /// Clicks on the item; true when the item handled them (nothing in the base).
    virtual bool OnClick(ZeControl* list);
    virtual bool OnDoubleClick(ZeControl* list);
    virtual bool OnRightClick(ZeControl* list);
    /// The ids of two items compared without case: negative, 0 or positive.
    virtual int32_t CompareItem(const ZeListItem& other) const;
    /// The id compared with a text without case.
    virtual int32_t CompareText(const ZeString& text) const;
};

/// The items a list control shows, by index. The base is empty: no items, nothing moves. A model
/// does not know the controls that show it. GUI thread.
class ZeListModel : public ZeObject
{
public:
    /// Called before the items are counted; nothing in the base.
    virtual void Refresh() {}
    virtual int32_t GetCount() const = 0;
    /// The item at an index in 0 .. count - 1 (not checked).
    virtual ZeListItem* GetItem(int32_t index) const = 0;
    /// The index of the item, or -1 (also for null).
    virtual int32_t IndexOf(const ZeListItem* item) const
    {
        (void)item;
        return -1;
    }
    virtual bool CanMoveItem(int32_t index) const { return GetItem(index)->CanMove(); }
    virtual bool CanDragItem(int32_t index) const { return GetItem(index)->CanDrag(); }
    /// Moves an item; answers the index it has afterwards, or -1 when the model cannot move items.
    virtual int32_t MoveItem(int32_t from, int32_t to)
    {
        (void)from;
        (void)to;
        return -1;
    }
};

/// The standard model: an array of item pointers, owned (deleted with the model or when replaced)
/// when `ownsItems` is set.
class ZeListBoxModel : public ZeListModel
{
public:
    explicit ZeListBoxModel(bool owns = true) noexcept
        : ownsItems(owns)
    {
    }
    ~ZeListBoxModel() override;
    ZeListBoxModel(const ZeListBoxModel&) = delete;
    ZeListBoxModel& operator=(const ZeListBoxModel&) = delete;

    int32_t GetCount() const override { return items.Count(); }
    ZeListItem* GetItem(int32_t index) const override { return items[index]; }
    int32_t IndexOf(const ZeListItem* item) const override;
    /// Takes the item out at from and puts it in at to (both cut to 0 .. count - 1); the items in
    /// between shift by one. Answers the requested to.
    int32_t MoveItem(int32_t from, int32_t to) override;

    /// Appends an item (owned when the model owns its items); answers it.
    ZeListItem* Add(ZeListItem* item);
    /// Deletes the items when owned and empties the array.
    void Clear() noexcept;
    /// Replaces the array: the old items are deleted when they were owned.
    void SetItems(ZeArray<ZeListItem*>&& newItems, bool owned) noexcept;

    ZeArray<ZeListItem*> items;
    bool ownsItems;
};

/// The standard item: a check state, enabled, selected, a spare flag, a check box and a shared
/// content; the check and selected states can be mirrored into outside bools (not owned; they must
/// outlive the item).
class ZeListBoxItem : public ZeListItem
{
public:
    ZeListBoxItem() = default;
    explicit ZeListBoxItem(const ZeContentPtr& shown)
        : content(shown)
    {
    }
    /// A one-line text item.
    explicit ZeListBoxItem(const ZeString& text);

    uint8_t GetState() const override;
    bool HasCheckBox() const override { return hasCheckBox != 0; }
    void SetHasCheckBox(int32_t value) override { hasCheckBox = value; }
    int32_t GetCheck() const override { return check; }
    void SetCheck(int32_t value) override;
    bool IsEnabled() const override { return enabled != 0; }
    void SetEnabled(int32_t value) override { enabled = static_cast<uint8_t>(value != 0); }
    bool IsSelected() const override { return selected != 0; }
    void SetSelected(bool value) override;
    ZeContentPtr GetContent() const override { return content; }

    /// Mirrors the check state (as checked or not) and the selected state into outside bools; null unbinds.
    void BindCheck(bool* flag) noexcept { m_checkFlag = flag; }
    void BindSelected(bool* flag) noexcept { m_selectedFlag = flag; }

    uint8_t check = 0;
    uint8_t enabled = 1;
    uint8_t selected = 0;
    uint8_t spare = 0;
    int32_t hasCheckBox = 1;
    ZeContentPtr content;

private:
    bool* m_checkFlag = nullptr;
    bool* m_selectedFlag = nullptr;
};

/// An item that shows a one-line content (alignment 1) and carries a text, two attached objects
/// (deleted with it when owned) and two values of its own (256 and 1 at creation). Its id is its
/// text, or the content's text while the text is empty.
class ZeContentItem : public ZeListItem
{
public:
    ZeContentItem();
    ~ZeContentItem() override;
    ZeContentItem(const ZeContentItem&) = delete;
    ZeContentItem& operator=(const ZeContentItem&) = delete;

    ZeContentPtr GetContent() const override { return content; }
    ZeString GetId() const override;

    /// Attaches an object to slot 0 or 1 under a kind; an owned object is deleted when replaced or
    /// with the item.
    void Attach(int32_t slot, int32_t kind, ZeObject* object, bool owned) noexcept;
    ZeObject* GetAttached(int32_t slot) const noexcept { return m_attached[slot & 1].object; }
    int32_t GetAttachedKind(int32_t slot) const noexcept { return m_attached[slot & 1].kind; }

    int32_t itemFlags = 256;
    int32_t itemValue = 1;
    ZeContentPtr content;
    ZeString text;

private:
    struct Attached
    {
        int32_t kind = 0;
        ZeObject* object = nullptr;
        bool owned = false;
    };
    Attached m_attached[2];
};
