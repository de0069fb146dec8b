// ZeMenuBar: items, measuring, layout, painting and the hot item's menu.
#include "controls/menus/ZeMenuBar.h"

#include "controls/ZeStandardControls_Internal.h"
#include "controls/menus/ZeMenu.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZePaintDispatch.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeVellumar.h"

#include <algorithm>

namespace
{
// Runs a horizontal row of items with drop-down menus. Measuring stores each item's width and
// height; GetShownItemCount and GetItemRect work the layout out from these and the bar's width on
// every call, so painting, hit testing and menu placing agree without a stored layout. OnMessage
// turns presses, pointer moves, keys and menu endings into changes of two shared fields, m_hot and
// m_open, largely through SelectItem and OpenItemMenu. The index m_items.Count() stands for the
// overflow item throughout, and -1 for no item.
constexpr int32_t kMenuBarType = 24;
// Style values: room left and right of an item's content, and the overlap of neighbours.
constexpr int32_t kLeftSizeValue = 15;
constexpr int32_t kRightSizeValue = 16;
constexpr int32_t kOverlapValue = 17;
} // namespace

ZeMenuBar::ZeMenuBar(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
    , m_overflowContent(ZeString::FromUTF16(u"\u00BB"), 24)
{
    controlType = kMenuBarType;
}

ZeMenuBar::~ZeMenuBar()
{
    m_overflowMenu.reset();
    for (Item* item : m_items)
    {
        // An Item holds its menu as a raw pointer and does not delete it, so each menu is deleted
        // here by hand before the items go.
        delete item->menu;
        item->menu = nullptr;
    }
    m_items.DeleteAll();
}

int32_t ZeMenuBar::AddItem(std::unique_ptr<Item> item)
{
    // The menu's owner must be the bar, since the bar handles the message that the menu has ended.
    if (item->menu)
        item->menu->owner = this;
    m_items.Add(item.release());
    return m_items.Count() - 1;
}

int32_t ZeMenuBar::AddItem(const ZeContentPtr& content, ZeMenu* menu)
{
    auto item = std::make_unique<Item>();
    item->content = content;
    item->menu = menu;
    return AddItem(std::move(item));
}

int32_t ZeMenuBar::Metric(int32_t index) const
{
    return ze::detail::StyleValueOf(const_cast<ZeMenuBar*>(this), index);
}

// Stores the natural size of each content, without the style's side room, which the layout methods
// add. A maxHeight of 0 sets no limit.
void ZeMenuBar::MeasureItems(int32_t maxHeight)
{
    if (m_items.IsEmpty())
        return;
    ZeScopedControlDrawer measuring(this);
    for (Item* item : m_items)
    {
        ZeContent& content = item->content.Edit();
        content.alignment = 0;
        int32_t w = 0;
        int32_t h = 0;
        content.ComputeSize(item->content, measuring.Get(), w, h);
        // Wrapping content that is too tall is made wider instead: with maxHeight 20, a content of
        // 60 by 32 that needs a width of 90 to fit is stored as 90 by 20.
        if (maxHeight > 0 && h > maxHeight && content.DependsOnWidth(item->content))
        {
            w = std::max(w, content.GetWidthForHeight(item->content, measuring.Get(), maxHeight));
            h = maxHeight;
        }
        item->width = w;
        item->height = h;
    }
    int32_t w = 0;
    int32_t h = 0;
    m_overflowContent.Edit().ComputeSize(m_overflowContent, measuring.Get(), w, h);
    // GetShownItemCount needs this width to reserve the overflow item's place, so it is refreshed
    // along with the items.
    m_overflowWidth = w;
}

int32_t ZeMenuBar::GetContentSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (m_items.IsEmpty())
        return 0;
    // A first item of 0 by 0 is taken as not measured yet; this first measuring has no height
    // limit.
    if (m_items[0]->width == 0 && m_items[0]->height == 0)
        MeasureItems(0);
    for (Item* item : m_items)
    {
        width += item->width + Metric(kLeftSizeValue) + Metric(kRightSizeValue);
        height = std::max(height, item->height);
    }
    // Neighbours share the overlap, so n items have n - 1 of them. With side room 8 and 8, overlap
    // 2 and contents 40 and 50 wide, the sum is 56 + 66 - 2 = 120.
    width -= Metric(kOverlapValue) * (m_items.Count() - 1);
    return width;
}

ZeSize ZeMenuBar::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    int32_t w = 0;
    int32_t h = 0;
    GetContentSize(w, h);
    return ZeSize{w, h};
}

void ZeMenuBar::UpdateClipRect()
{
    ZeControl::UpdateClipRect();
    // Measures again with the bar's actual height as the limit, which can widen wrapping items and
    // so change how many are shown.
    MeasureItems(size.height);
}

// Answers the full count when everything fits or the bar has no width yet; otherwise counts the
// leading items that fit beside the overflow item.
int32_t ZeMenuBar::GetShownItemCount() const
{
    const int32_t count = m_items.Count();
    const int32_t left = Metric(kLeftSizeValue);
    const int32_t right = Metric(kRightSizeValue);
    const int32_t overlap = Metric(kOverlapValue);
    int32_t total = 0;
    for (const Item* item : m_items)
        total += left + item->width + right - overlap;
    // The loop took off one overlap per item, but the last item has no right neighbour, so one is
    // added back. Contents 40 and 50 with side room 8 and 8 and overlap 2 give 118 + 2, and fit
    // from a width of 120.
    if (size.width <= 0 || total + overlap <= size.width)
        return count;
    // The overflow item takes the last place; the items before it fit whole.
    const int32_t room = size.width - (left + m_overflowWidth + right);
    int32_t x = 0;
    int32_t shown = 0;
    // The test uses the item's full width, while x advances by the width less the overlap. In a
    // bar 100 wide with an overflow content of 10, room is 74: the first item needs 56 and fits,
    // the second would end at 120 and does not.
    while (shown < count && x + left + m_items[shown]->width + right <= room)
        x += left + m_items[shown++]->width + right - overlap;
    return shown;
}

ZeRect ZeMenuBar::GetItemRect(int32_t index) const
{
    const int32_t shown = GetShownItemCount();
    // The overflow item exists only while some item is left out; otherwise its index gets the
    // empty rectangle too.
    const bool overflow = index == m_items.Count() && shown < m_items.Count();
    if (index < 0 || (index >= shown && !overflow))
        return ZeRect{0, 0, -1, -1};
    const int32_t left = Metric(kLeftSizeValue);
    const int32_t right = Metric(kRightSizeValue);
    const int32_t overlap = Metric(kOverlapValue);
    int32_t x = 0;
    // For the overflow item the sum stops after the last shown item, so it follows that item
    // directly and not the hidden ones.
    for (int32_t i = 0; i < std::min(index, shown); ++i)
        x += left + m_items[i]->width + right - overlap;
    const int32_t width = overflow ? m_overflowWidth : m_items[index]->width;
    // The right and bottom edges are inclusive, hence the - 1: an item 56 wide at x 0 covers 0 to
    // 55.
    return ZeRect{x, 0, x + left + width + right - 1, size.height - 1};
}

int32_t ZeMenuBar::GetItemAt(ZePoint point) const
{
    // The loop runs one past the items to test the overflow item. Where two neighbours overlap,
    // the left one wins because it is tested first.
    for (int32_t i = 0; i <= m_items.Count(); ++i)
        if (GetItemRect(i).Contains(point.x, point.y))
            return i;
    return -1;
}

ZeMenu* ZeMenuBar::MenuOf(int32_t index) const noexcept
{
    if (index == m_items.Count())
        return m_overflowMenu.get();
    // Indexes out of range, -1 included, give null, so callers may pass m_hot while no item is
    // hot.
    return index >= 0 && index < m_items.Count() ? m_items[index]->menu : nullptr;
}

void ZeMenuBar::FillOverflowMenu()
{
    if (!m_overflowMenu)
    {
        m_overflowMenu = std::make_unique<ZeMenu>(this, ZeString("OverflowMenu"));
        m_overflowMenu->owner = this;
    }
    ZeMenu& menu = *m_overflowMenu;
    // Which items are left out depends on the bar's current width, so the list is built anew at
    // each filling.
    menu.ClearItems();
    for (int32_t i = GetShownItemCount(); i < m_items.Count(); ++i)
    {
        // The entry's value is the item's index in the bar; the MenuEnded case reads it back from
        // chosenValue to find the item.
        auto* entry = new ZeMenuItem(m_items[i]->content, i);
        entry->SetEnabled((m_items[i]->itemFlags & 1) != 0);
        menu.AddItem(entry);
    }
}

// The index must be that of a real item, not -1 or the overflow item; the callers check this. The
// item's own event is posted before the bar's.
void ZeMenuBar::ChooseItem(int32_t index)
{
    ZeControlEventArgs args;
    args.control = this;
    args.code = index;
    args.point = ZePoint{index, 0};
    m_items[index]->ItemEvent.Post(args);
    ChosenEvent.Post(args);
}

void ZeMenuBar::HideItemMenu(int32_t index) noexcept
{
    ZeMenu* menu = MenuOf(index);
    if (!menu)
        return;
    // Hiding a window hides the windows it owns: the menu's open submenus go with it.
    menu->HideWindow();
    // OpenItemMenu returns early for a menu whose visible and shown flags are both set, so shown
    // is cleared here to let the menu open again.
    menu->flags.shown = false;
}

void ZeMenuBar::SelectItem(int32_t index)
{
    if (index != m_hot)
    {
        // This must come before m_hot changes, as m_hot is the only record of which menu may be
        // showing.
        HideItemMenu(m_hot);
        m_hot = index;
        Invalidate();
        ZeControlEventArgs args;
        args.control = this;
        args.code = index;
        ChangeEvent.Post(args);
    }
    // Runs for an unchanged index too: a press on the item that is already hot has only switched
    // m_open, and its menu still has to open.
    OpenItemMenu(index);
}

void ZeMenuBar::OpenItemMenu(int32_t index)
{
    // Filling comes before MenuOf, because the overflow menu does not exist until it is first
    // filled.
    if (index == m_items.Count() && m_open && GetShownItemCount() < m_items.Count())
        FillOverflowMenu();
    ZeMenu* menu = MenuOf(index);
    if (!m_open || !menu)
        return;
    if (menu->flags.visible && menu->flags.shown)
        return;
    menu->ComputeMinimalSize();
    menu->size = menu->minimalSize;
    // An item reached through the overflow menu opens its own menu under the overflow item.
    const ZeRect item = GetItemRect(index < GetShownItemCount() ? index : m_items.Count());
    const ZePoint origin = GetScreenOrigin();
    // Clears what the last run left behind, so that an earlier choice is not read as a new one
    // when this run ends.
    menu->chosenValue = -1;
    menu->chosenItem = nullptr;
    menu->parentMenu = nullptr;
    menu->owner = this;
    menu->MoveWindowTo(ZePoint{origin.x + item.x1, origin.y + GetShownSize().height});
    menu->m_placeOnActivation = true;
    menu->ShowWindow();
    menu->UpdateWindow();
}

void ZeMenuBar::Close() noexcept
{
    // The menu is hidden while m_hot still names it.
    HideItemMenu(m_hot);
    m_open = false;
    m_hot = -1;
    Invalidate();
}

void ZeMenuBar::LoadProperties(ZeXMLElement& element)
{
    ZeControl::LoadProperties(element);
    ZeXMLSubItemIterator items;
    items.Start(element, ZeString("item"));
    while (items.Next())
    {
        ZeXMLElement& sub = *items.GetCurrent();
        auto item = std::make_unique<Item>();
        // Nested "item" elements make a drop-down menu, which loads them itself; an item without
        // any stays a plain one that is chosen by a click.
        if (sub.HasSubItem(ZeString("item")))
        {
            item->menu = new ZeMenu(this, ZeString("Menu"));
            item->menu->LoadProperties(sub);
        }
        item->content.Load(sub);
        AddItem(std::move(item));
    }
}

void ZeMenuBar::PaintContents(ZeDrawer& drawer)
{
    ZeVellumar* style = ze::detail::StyleOf(this);
    const int32_t left = Metric(kLeftSizeValue);
    const int32_t right = Metric(kRightSizeValue);
    const int32_t shown = GetShownItemCount();
    for (int32_t i = 0; i <= m_items.Count(); ++i)
    {
        // Skips the items left out but still reaches the last index, the overflow item, whose
        // rectangle is empty when all items fit.
        if (i >= shown && i < m_items.Count())
            continue;
        const ZeRect r = GetItemRect(i);
        if (r.IsEmpty())
            continue;
        const bool overflow = i == m_items.Count();
        ZeContentPtr& shownContent = overflow ? m_overflowContent : m_items[i]->content;
        const bool enabled = overflow || (m_items[i]->itemFlags & 1) != 0;
        // Without a style the background is left out and the content is still painted.
        if (style)
        {
            ZeStyleTarget target = ze::detail::StyleTargetOf(*style, *this, drawer.GetPaintState());
            style->PaintMenuBarItem(target, drawer, r, i == m_hot, enabled, false);
        }
        if (auto* content = const_cast<ZeContent*>(shownContent.Get()))
            content->Paint(shownContent, drawer, ZeRect{r.x1 + left, r.y1, r.x2 - right, r.y2}, 0, 255);
    }
}

int32_t ZeMenuBar::OnMessage(ZeControlMessage& message)
{
    // Message positions are in window coordinates, while GetItemAt expects them relative to the
    // bar.
    const ZePoint point{message.x - windowPosition.x, message.y - windowPosition.y};
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    {
        const int32_t index = GetItemAt(point);
        // An item without a menu acts on the press itself and leaves the bar closed with nothing
        // hot.
        if (index >= 0 && index < m_items.Count() && !m_items[index]->menu)
        {
            ChooseItem(index);
            Close();
            return 1;
        }
        // A press elsewhere switches between open and closed. When this closes the bar, the
        // SelectItem below still moves the hot mark but opens nothing, since m_open is false.
        m_open = !m_open;
        if (!m_open)
            HideItemMenu(m_hot);
        SelectItem(index);
        return 1;
    }
    case ZeControlMessage::MouseMove:
    {
        const int32_t index = GetItemAt(point);
        // Moving off the items keeps the hot item, so an open menu stays while the pointer travels
        // to it.
        if (index >= 0 && index != m_hot)
            SelectItem(index);
        return 1;
    }
    case ZeControlMessage::KeyDown:
        if (message.key == VK_RETURN)
        {
            m_open = true;
            OpenItemMenu(m_hot);
            return 1;
        }
        if (message.key == VK_LEFT || message.key == VK_RIGHT)
        {
            if (!m_items.IsEmpty())
            {
                // Left and Right walk the items the bar shows, then the overflow item.
                const int32_t shown = GetShownItemCount();
                const int32_t last = shown < m_items.Count() ? m_items.Count() : m_items.Count() - 1;
                int32_t next = std::clamp(m_hot + (message.key == VK_LEFT ? -1 : 1), 0, last);
                // Jumps over the hidden items. With 5 items of which 3 are shown, Right from 2
                // gives 3 and becomes 5, the overflow item; Left from 5 gives 4 and becomes 2.
                if (next >= shown && next < m_items.Count())
                    next = message.key == VK_LEFT ? shown - 1 : m_items.Count();
                SelectItem(std::max(next, 0));
            }
            return 1;
        }
        return ZeControl::OnMessage(message);
    case ZeControlMessage::KeyUp:
        // The releases of the keys handled on KeyDown are consumed as well, so the base class does
        // not see half a keystroke.
        if (message.key == VK_RETURN || message.key == VK_LEFT || message.key == VK_RIGHT)
            return 1;
        return ZeControl::OnMessage(message);
    case ZeControlMessage::FocusGained:
        if (m_hot < 0 && !m_items.IsEmpty())
            SelectItem(0);
        return ZeControl::OnMessage(message);
    case ZeControlMessage::FocusLost:
    case ZeControlMessage::CaptureLost: // also the pointer leaving the bar
        // While the bar is open the hot item is kept, because m_hot is needed to hide its menu
        // later.
        if (!m_open && m_hot != -1)
        {
            m_hot = -1;
            Invalidate();
        }
        return ZeControl::OnMessage(message);
    case ZeControlMessage::MenuEnded:
    {
        auto* menu = reinterpret_cast<ZeMenu*>(message.param1);
        int32_t index = -1;
        for (int32_t i = 0; i <= m_items.Count(); ++i)
            if (MenuOf(i) == menu)
                index = i;
        // The pointer has only been compared so far; a menu that is not one of the bar's goes to
        // the base class untouched.
        if (index < 0)
            return ZeControl::OnMessage(message);
        m_open = false;
        menu->HideWindow();
        menu->flags.shown = false;
        if (index == m_items.Count())
        {
            // A choice in the overflow menu acts on the item it names: one without a menu is
            // chosen, one with a menu opens it.
            const int32_t chosen = message.param2 != 2 ? menu->chosenValue : -1;
            m_hot = -1;
            Invalidate();
            if (chosen >= 0 && chosen < m_items.Count() && !m_items[chosen]->menu)
                ChooseItem(chosen);
            else if (chosen >= 0 && chosen < m_items.Count())
            {
                // The bar was closed above, so it is opened again for the item's own menu. Setting
                // m_hot to the hidden item lets a later SelectItem or Close find and hide that
                // menu.
                m_open = true;
                m_hot = chosen;
                OpenItemMenu(chosen);
                return 1;
            }
            if (window)
                window->ActivateWindow();
            return 1;
        }
        // With param2 equal to 2 no choice is reported and the item stays hot; otherwise the event
        // carries the menu's value in code and the bar item's index in point.x.
        if (message.param2 != 2)
        {
            ZeControlEventArgs args;
            args.control = this;
            args.code = menu->chosenValue;
            args.point = ZePoint{index, 0};
            ChosenEvent.Post(args);
            m_hot = -1;
        }
        Invalidate();
        if (window)
            window->ActivateWindow();
        return 1;
    }
    default: return ZeControl::OnMessage(message);
    }
}

int32_t ZeMenuBar::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    // The overflow item (index count) is always enabled.
    const int32_t index = GetItemAt(point);
    // Disabled items and the empty part of the bar get the base class's answer.
    if (index == m_items.Count() || (index >= 0 && (m_items[index]->itemFlags & 1)))
        return 4;
    return ZeControl::GetHitTestCode(point, cursor);
}
