// ZeListItem and ZeMenuItem: the items that menus, list boxes and selectors show.
#pragma once

#include "core/ZeObject.h"
#include "core/ZeString.h"
#include "core/ZeTaggedSlots.h"

#include <cstdint>
#include <memory>

class ZeContentPtr;
class ZeControl;
class ZeDrawer;
struct ZeColor;
struct ZeRect;

/// The item interface of menus and lists. An item has five state bytes: the check state (the
/// kind, 0 to 2), enabled, selected, a spare flag and "has a check box"; a content to show, a
/// height for a list and a text. The base answers the defaults of an item that shows nothing: not
/// checked, enabled, not selected, with a check box (state bits 0x24), movable and draggable, no
/// height of its own and no id; its setters change nothing. GUI thread.
class ZeListItem : public ZeObject
{
public:
    /// The check state in bits 0-1; 4 enabled, 8 selected, 16 the spare flag, 32 has a check box.
    virtual uint8_t GetStateBits() const { return 0x24; }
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
    /// The item's row height in the list control; 0 lets the list use its standard row height.
    virtual int32_t GetHeight(ZeControl* list);
    /// A new reference to the content the item shows.
    virtual ZeContentPtr GetContent() = 0;
    /// True when the item painted its row background itself and chose the two text colours.
    virtual bool GetTextColors(ZeControl* list, uint8_t state, const ZeRect& rect, ZeColor& first, ZeColor& second);
    /// True when the item painted itself into rect.
    virtual bool PaintCustom(ZeControl* list, ZeDrawer& drawer, const ZeRect& rect, uint8_t state, int32_t index);
    virtual bool HasId() const { return false; }
    virtual ZeString GetText() const { return ZeString(); }
    /// Clicks on the item; true when the item handled them.
    virtual bool OnClick(ZeControl* list);
    virtual bool OnDoubleClick(ZeControl* list);
    virtual bool OnRightClick(ZeControl* list);
    /// Orders two items by their content texts (the content's text callback's answer, else its
    /// text) without regard to case; negative, 0 or positive.
    virtual int32_t Compare(ZeListItem& other);
    /// The same comparison of this item's content text with a text.
    virtual int32_t CompareWithText(const ZeString& text);
};

/// A menu row: an optional standard icon and a caption (bold or not) as an STML table row, and a
/// 64-bit value for the menu's owner. The content is shared with whoever copies its handle.
/// Objects attached to the item (the attached object when owned, and those held by `slots` as
/// owned) are deleted with it.
class ZeMenuItem : public ZeListItem
{
public:
    /// iconIndex -1 shows no icon; otherwise an index of the standard icon names.
    ZeMenuItem(const ZeString& caption, int32_t iconIndex, int64_t value, bool bold);
    /// A two-line row: the caption in bold and the description dimmed below it, after the icon.
    ZeMenuItem(const ZeString& caption, const ZeString& description, int32_t iconIndex, int64_t value);
    /// Shows a ready content (shared with the caller's handle).
    ZeMenuItem(const ZeContentPtr& content, int64_t value);
    ~ZeMenuItem() override;
    ZeMenuItem(const ZeMenuItem&) = delete;
    ZeMenuItem& operator=(const ZeMenuItem&) = delete;

    /// The STML row of an item: the icon cell and the escaped caption cell.
    static void BuildRowText(ZeString& out, const ZeString& caption, int32_t iconIndex, bool bold);

    uint8_t GetStateBits() const override;
    bool HasCheckBox() const override { return fifth != 0; }
    void SetHasCheckBox(int32_t value) override { fifth = static_cast<uint8_t>(value); }
    int32_t GetCheck() const override { return kind; }
    void SetCheck(int32_t value) override { kind = static_cast<uint8_t>(value); }
    bool IsEnabled() const override { return second != 0; }
    void SetEnabled(int32_t value) override { second = static_cast<uint8_t>(value); }
    bool IsSelected() const override { return third != 0; }
    void SetSelected(bool value) override { third = value ? 1 : 0; }
    /// The natural height of the content measured with the drawer of the list control's window;
    /// 0 without a list control or a content.
    int32_t GetHeight(ZeControl* list) override;
    ZeContentPtr GetContent() override;

    int64_t GetValue() const noexcept { return m_value; }
    /// Attaches an object to the item (owned: deleted with the item or when replaced); null detaches.
    void SetAttachedObject(ZeObject* object, bool owned) noexcept;
    ZeObject* GetAttachedObject() const noexcept { return m_attached; }

    uint8_t kind = 0;
    uint8_t second = 1;
    uint8_t third = 0;
    uint8_t fourth = 0;
    uint8_t fifth = 1;
    /// Further objects attached to the item under tags.
    ZeTaggedSlots<8> slots;

private:
    int64_t m_value;
    ZeObject* m_attached = nullptr;
    bool m_attachedOwned = false;
    std::unique_ptr<ZeContentPtr> m_content;
};
