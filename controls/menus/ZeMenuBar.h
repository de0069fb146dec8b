// ZeMenuBar: a row of items along a window's top, each with an optional drop-down menu.
#pragma once

#include "core/containers/ZeArray.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>

class ZeMenu;

/// The menu bar (control type 24, layout word "menubar"): measures and lays out its items from the
/// left edge, makes the item under the pointer (or chosen by Left and Right) hot, and while open
/// shows the hot item's menu under it as an ordinary window. The menus report their end to the bar
/// (message 21) instead of ending a modal run; a choice posts the bar's chosen event. When the bar is
/// narrower than its items, the items that do not fit are reached through a last item "»" whose
/// menu lists them; choosing one there acts as a click on it.
///
/// Ownership: the bar owns its items, their menus and the overflow menu. GUI thread.
class ZeMenuBar : public ZeControl
{
public:
    /// One item of the bar.
    struct Item
    {
        ZeContentPtr content;
        /// Bit 0 enabled, bit 1 shown.
        uint8_t itemFlags = 3;
        /// The drop-down menu (owned), or null.
        ZeMenu* menu = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        /// Posted when the item (one without a menu) is clicked; code: the item's index.
        ZeControlEvent ItemEvent;
    };

    ZeMenuBar(ZeControl* parent, const ZeString& id);
    ~ZeMenuBar() override;

    /// Appends an item (owned from now on); answers its index.
    int32_t AddItem(std::unique_ptr<Item> item);
    /// Appends an item showing the content with an optional menu (owned); answers its index.
    int32_t AddItem(const ZeContentPtr& content, ZeMenu* menu);
    int32_t GetItemCount() const noexcept { return m_items.Count(); }
    Item& GetBarItem(int32_t index) const noexcept { return *m_items[index]; }
    /// Measures every item's content; a content taller than maxHeight that can wrap is widened to fit.
    void MeasureItems(int32_t maxHeight);
    /// The item's rectangle in control coordinates (empty outside the items and for an item that
    /// does not fit); the index GetItemCount() is the overflow item's.
    ZeRect GetItemRect(int32_t index) const;
    /// How many items, from the first, the bar's width shows; the rest are in the overflow menu.
    int32_t GetShownItemCount() const;
    /// The overflow menu (null until first opened); it lists the items that do not fit.
    ZeMenu* GetOverflowMenu() const noexcept { return m_overflowMenu.get(); }
    /// The item at a point in control coordinates, or -1.
    int32_t GetItemAt(ZePoint point) const;
    /// Makes the item hot (hiding the previous hot item's menu) and, while open, opens its menu.
    void SelectItem(int32_t index);
    /// Shows the item's menu under it (only while open, for an item with a menu).
    void OpenItemMenu(int32_t index);
    int32_t GetHotIndex() const noexcept { return m_hot; }
    bool IsOpen() const noexcept { return m_open; }

    void LoadProperties(ZeXMLElement& element) override;
    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;

    /// Posted when an item is chosen: code = the chosen menu value, or the bar item's index for an
    /// item without a menu; point.x = the bar item's index.
    ZeControlEvent ChosenEvent;

private:
    int32_t Metric(int32_t index) const;
    /// The drop-down menu of an item, or the overflow menu for the overflow item.
    ZeMenu* MenuOf(int32_t index) const noexcept;
    /// Refills the overflow menu with the items that do not fit.
    void FillOverflowMenu();
    /// Posts an item's events as a click on it does.
    void ChooseItem(int32_t index);
    void HideItemMenu(int32_t index) noexcept;
    void Close() noexcept;

    ZeArray<Item*> m_items;
    ZeContentPtr m_overflowContent;
    int32_t m_overflowWidth = 0;
    std::unique_ptr<ZeMenu> m_overflowMenu;
    int32_t m_hot = -1;
    bool m_open = false;
};
