// ZeMenuItem and ZeMenu: the context and drop-down menu, a list box that is a borderless top-level
// window, with submenus and its choice reported by events and result members.
#pragma once

#include "controls/lists/ZeListBox.h"
#include "core/containers/ZeTaggedSlots.h"

#include <cstdint>

class ZeMenu;

/// A menu row: the standard item's states and content (an optional standard icon and a caption as
/// an STML row), a value for the menu's owner, an optional submenu (deleted with the item when it
/// owns it) and the event posted when the user chooses the item. A new item is enabled and has a
/// check box flag (the menu shows check boxes only when asked). Objects attached to the item (the
/// attached object when owned, and those `slots` hold as owned) are deleted with it.
class ZeMenuItem : public ZeListBoxItem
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

    int64_t GetValue() const noexcept { return m_value; }
    void SetValue(int64_t value) noexcept { m_value = value; }
    /// Gives the item a submenu (owned: deleted with the item or when replaced); null removes it.
    void SetSubmenu(ZeMenu* submenu, bool owned) noexcept;
    ZeMenu* GetSubmenu() const noexcept { return m_submenu; }
    /// Attaches an object to the item (owned: deleted with the item or when replaced); null detaches.
    void SetAttachedObject(ZeObject* object, bool owned) noexcept;
    ZeObject* GetAttachedObject() const noexcept { return m_attached; }

    /// Posted when the user chooses the item (code: the value).
    ZeControlEvent ChosenEvent;
    /// Further objects attached to the item under tags.
    ZeTaggedSlots<8> slots;

private:
    int64_t m_value;
    ZeMenu* m_submenu = nullptr;
    bool m_ownsSubmenu = false;
    ZeObject* m_attached = nullptr;
    bool m_attachedOwned = false;
};

/// The framework's context and drop-down menu: a list box that is a borderless top-level window of
/// its owner's window, opened at the pointer (ShowAtCursor) or under a control. The item under the
/// moving pointer is highlighted; a click or Enter chooses; items can open submenus; Escape, or the
/// flat "Close" row below the items, closes the whole chain. A free menu is a non-blocking modal window that ends with
/// result 1 (chosen) or 2 (cancelled); a menu with an owner control (a menu bar) sends it message 21 instead.
///
/// Ownership: the menu owns its items (and they the submenus they own); whoever creates a free menu
/// deletes it (ZeMenuOwnerSlot does it for an owner control). Does not own its owner, parent menu or
/// open submenu. GUI thread.
class ZeMenu : public ZeListBox
{
public:
    /// A menu owned by the owner control's window (none for null); given a native window when a
    /// window system is current.
    ZeMenu(ZeControl* ownerControl, const ZeString& id);
    ~ZeMenu() override;

    /// Appends a row; answers it.
    ZeMenuItem* AddMenuItem(const ZeString& caption, int32_t iconIndex, int64_t value);
    /// Appends the two rows of a parameter's right-click menu, each with its description: "Default
    /// value" (value 1) and, when withHelp, "Help" (value 2).
    void AddDefaultValueItems(bool withHelp);
    /// Appends a disabled "<hline>" row with value 0, only when the menu already has items.
    void AddSeparator();
    /// Appends a disabled row showing the text centred at the top, with value 0.
    void AddHeading(const ZeString& text);
    ZeMenuItem* GetMenuItem(int32_t index) const { return static_cast<ZeMenuItem*>(GetItem(index)); }

    /// Opens the menu at the pointer, kept inside the work area, as a non-blocking modal window.
    void ShowAtCursor();
    /// Opens the menu with its top-left corner at a screen point (kept inside the work area).
    void ShowAt(ZePoint screenPoint);
    /// Chooses the current item: opens its submenu, or ends the chain with it (result 1).
    void ChooseCurrent();
    /// Ends the whole chain with result 2 and chosen value -1.
    void Cancel();
    /// Hides and unlinks the open submenus; tells the owner (message 21) or ends the modal run.
    void Close(int32_t result);
    /// Shows the submenu beside the item at index (nothing when it is the open one).
    void OpenSubmenu(ZeMenu* submenu, int32_t index);
    /// The outermost menu of the chain.
    ZeMenu* GetTopMenu() noexcept;
    /// The index of a standard icon name (any case): -1 for no name, 0 for a name not in the table.
    static int32_t IconIndexFromName(const ZeString& name);

    void LoadProperties(ZeXMLElement& element) override;
    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    void PaintItemContent(ZeDrawer& drawer, ZeRect rect, int32_t index) override;
    void ClickItem(const ZeControlMessage& message, int32_t index) override;

    ZeMenuItem* chosenItem = nullptr;
    int32_t chosenValue = -1;
    bool submenuArrows = false;
    ZeMenu* openSubmenu = nullptr;
    ZeMenu* parentMenu = nullptr;
    ZeControl* owner = nullptr;
    int32_t arrowWidth = 12;
    bool oneColumn = false;
    /// Posted with the chosen value (code) when the user chooses an item.
    ZeControlEvent ChosenEvent;

private:
    friend class ZeMenuBar;
    void HideOpenChain() noexcept;
    bool IsInChain(const ZeControl* window) const noexcept;
    void OnSelectionChanged();
    /// Makes a submenu of a layout description with this menu's list settings.
    ZeMenu* MakeSubmenu(ZeXMLElement& element);
    void LoadItems(ZeXMLElement& element);

    bool m_placeOnActivation = false;
};

/// Keeps the one free menu (or popup) that a control has open: a new one replaces (closes and
/// deletes) the old one; a menu that ends is deleted at the next frame tick; deleting the owner
/// closes and deletes its open menu first; a menu deleted elsewhere clears the slot. GUI thread.
class ZeMenuOwnerSlot
{
public:
    /// Takes the menu over for the owner control (replacing what the owner had open).
    static void Hold(ZeControl* ownerControl, ZeControl* menu);
    /// The menu the owner has open, or null.
    static ZeControl* Find(const ZeControl* ownerControl) noexcept;
    /// Closes and deletes the menu the owner has open; nothing when it has none. An owner whose own
    /// handlers on the menu use its members calls it from its destructor: otherwise the menu goes
    /// only with the owner's base control, after those members are gone.
    static void Close(const ZeControl* ownerControl) noexcept;
    /// Deletes menus that have ended (run at each frame tick).
    static void DeleteEnded() noexcept;
};
