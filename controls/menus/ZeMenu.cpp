// ZeMenuItem and ZeMenu: menu rows, opening, choosing, submenu chains, sizing and the owner slot.
//
// [SECTION] Menu items
// [SECTION] Construction and items
// [SECTION] Opening, choosing and closing
// [SECTION] Sizing and painting
// [SECTION] Messages
// [SECTION] Owner slot
#include "controls/menus/ZeMenu.h"

#include "controls/ZeButton.h"
#include "controls/ZeStandardControls_Internal.h"
#include "controls/panels/ZeScrollBar.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeSTMLDocument.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZePaintDispatch.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLEntities.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kMenuType = 23;

// Menus are windows of their own: they are made under a root pseudo-control and take the module of
// their owner afterwards.
ZeControl& MenuRoot()
{
    // One root is built on first use and shared by every ZeMenu, so no menu is a child of the
    // control it was opened for. The owner is passed separately to InitializeAsWindow.
    static ZeControl s_root(ZeControl::RootTag::Root, nullptr);
    return s_root;
}

} // namespace

// [SECTION] Menu items

void ZeMenuItem::BuildRowText(ZeString& out, const ZeString& caption, int32_t iconIndex, bool bold)
{
    // The caption is escaped before the bold tags go round it. Escaping afterwards would turn the
    // tags themselves into visible text, and skipping it would let a caption such as "a<b" be read
    // as markup.
    ZeString text = EscapeXMLText(caption);
    if (bold)
    {
        ZeString marked("<b>");
        marked.Append(text);
        text = marked;
    }
    ZeString icon;
    // Index -1 leaves the icon cell empty, but the cell is still written, so captions with and
    // without an icon share the same two-cell row.
    if (iconIndex != -1)
    {
        // An index outside the table shows an empty icon name rather than reading past it.
        ZeFormatter cell(ZeString("<img icon={0} align=center valign=center>"));
        cell.AddString(iconIndex >= 0 && iconIndex < kZeStandardIconCount
                           ? ZeString::FromUTF8(ZeStandardIconNames[iconIndex])
                           : ZeString());
        icon = cell.GetText();
    }
    ZeFormatter row(ZeString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                             "fillalpha=50 padding=3><center>{0}</center></td><td valign=center><left>{1}</td></tr>"));
    row.AddString(icon).AddString(text);
    out = row.GetText();
}

ZeMenuItem::ZeMenuItem(const ZeString& caption, int32_t iconIndex, int64_t value, bool bold)
    : m_value(value)
{
    ZeString row;
    BuildRowText(row, caption, iconIndex, bold);
    ZeContent& shown = content.Edit();
    shown.SetSTMLText(row);
    shown.SetBorder(ZePoint{0, 0});
}

ZeMenuItem::ZeMenuItem(const ZeString& caption, const ZeString& description, int32_t iconIndex, int64_t value)
    : m_value(value)
{
    ZeContent& shown = content.Edit();
    shown.SetSTMLText(ZeSTMLDocument::MakeIconTextRow(caption, description, iconIndex, false));
    shown.SetBorder(ZePoint{0, 0});
}

ZeMenuItem::ZeMenuItem(const ZeContentPtr& shown, int64_t value)
    : ZeListBoxItem(shown)
    , m_value(value)
{
}

ZeMenuItem::~ZeMenuItem()
{
    // Both setters delete what the item owns when it is replaced by null, and leave alone what it
    // merely refers to.
    SetAttachedObject(nullptr, false);
    SetSubmenu(nullptr, false);
}

void ZeMenuItem::SetSubmenu(ZeMenu* submenu, bool owned) noexcept
{
    // The old submenu is remembered only when this item owned it, and it is deleted after the
    // members hold the new value, so nothing reached from its destructor sees a dangling
    // m_submenu. Passing the current submenu again deletes nothing and merely updates ownership.
    ZeMenu* const old = m_ownsSubmenu ? m_submenu : nullptr;
    m_submenu = submenu;
    m_ownsSubmenu = submenu != nullptr && owned;
    if (old != submenu)
        delete old;
}

void ZeMenuItem::SetAttachedObject(ZeObject* object, bool owned) noexcept
{
    // Same order as in SetSubmenu: the fields are switched first and the old object is deleted
    // last, unless it is the very object being attached again. Null also clears the owned flag.
    ZeObject* const old = m_attached;
    const bool oldOwned = m_attachedOwned;
    m_attached = object;
    m_attachedOwned = object != nullptr && owned;
    if (oldOwned && old != object)
        delete old;
}

// [SECTION] Construction and items

ZeMenu::ZeMenu(ZeControl* ownerControl, const ZeString& id)
    : ZeListBox(&MenuRoot(), id)
{
    module = ownerControl ? ownerControl->module : nullptr;
    // kSkipDisabled concerns the rows that AddSeparator and AddHeading make, since both disable
    // their item. kSelectOnMove lets the moving pointer change the selection, which in turn opens
    // and closes submenus through OnSelectionChanged.
    listFlags = static_cast<uint8_t>(kOwnsModel | kSkipDisabled | kSelectOnMove);
    controlType = kMenuType;
    captionType = 0;
    flags.activateOnAnyClick = true;
    // Read in the Activation case of OnMessage: with this flag off, a menu that loses the focus to
    // a window outside its chain stays open.
    flags.closeOnDeactivate = true;
    flags.styleCaption = false;
    flags.moveToScreenCenter = false;
    flags.autoSaveState = false;
    InitializeAsWindow(ownerControl, ZeString());
    controlType = kMenuType;
    SetCaption(ZeString(), 0);
    scrollBar->hideWhenUnneeded = true;
    scrollBar->SetVisible(false);
    minVisibleRows = 0;
    // A pop-up is never resized by the mouse: a press at its edge belongs to the item there.
    resizingBorderSize = 0;
    minimalClientSize.width = 100;

    // A flat "Close" row along the bottom, kept 8 pixels below the items. It takes no keyboard
    // focus: the keys stay with the items. Its click cancels as Escape does, so that a submenu
    // closes its whole chain and a menu bar's menu reports to its bar; what is left for the
    // button's own modal value 2 is then a menu already closed.
    auto* bottom = new ZeSideLayout(this, 3);
    ZeButton* close = ZeButton::ZeButton_Standard(this, ZeString::Borrow("Close"), 2);
    close->SetButtonLook(false);
    close->flags.tabStop = false;
    bottom->AddControl(close);
    new ZeOccupyBorderLayout(this, 0, 0, 0, 8);
    close->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Cancel(); });

    SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSelectionChanged(); });
}

ZeMenu::~ZeMenu()
{
    // Submenus (owned by the items, deleted with the model) must not point back at this menu.
    if (openSubmenu)
        openSubmenu->parentMenu = nullptr;
    // The parent's link is cleared only if it still names this menu; a link to another submenu
    // must survive.
    if (parentMenu && parentMenu->openSubmenu == this)
        parentMenu->openSubmenu = nullptr;
}

ZeMenuItem* ZeMenu::AddMenuItem(const ZeString& caption, int32_t iconIndex, int64_t value)
{
    auto* item = new ZeMenuItem(caption, iconIndex, value, false);
    AddItem(item);
    return item;
}

void ZeMenu::AddDefaultValueItems(bool withHelp)
{
    // The values 1 and 2 arrive in chosenValue and in the event's code. They are separate from the
    // close results, where 1 means chosen and 2 cancelled: choosing "Help" gives chosenValue 2
    // with result 1.
    AddItem(new ZeMenuItem(ZeString::Borrow("Default value"),
                           ZeString::Borrow("Resets the parameter to its default value."), kZeIconReset, 1));
    if (withHelp)
        AddItem(new ZeMenuItem(ZeString::Borrow("Help"), ZeString::Borrow("Displays information about the parameter."),
                               kZeIconHelp, 2));
}

void ZeMenu::AddSeparator()
{
    // A separator is never the first row, so callers can add one before each group without
    // checking whether an earlier group produced any items.
    if (GetCount() == 0)
        return;
    ZeContentPtr line;
    line.Edit().SetSTMLText(ZeString("<hline>"));
    auto* item = new ZeMenuItem(line, 0);
    item->SetEnabled(0);
    AddItem(item);
}

void ZeMenu::AddHeading(const ZeString& text)
{
    ZeContentPtr heading(text, 24);
    heading.Edit().alignment = 4;
    auto* item = new ZeMenuItem(heading, 0);
    // Being disabled, the row makes ChooseCurrent return before it touches any result, so its
    // value 0 is not reported as a choice.
    item->SetEnabled(0);
    AddItem(item);
}

ZeMenu* ZeMenu::MakeSubmenu(ZeXMLElement& element)
{
    auto* submenu = new ZeMenu(this, ZeString("Submenu"));
    // The list settings are copied before LoadItems runs, because LoadItems calls back here for
    // deeper levels and each level takes its settings from the one above. parentMenu stays null
    // until OpenSubmenu links the two menus.
    submenu->listFlags = listFlags;
    submenu->itemOptions = itemOptions;
    submenu->itemHeight = itemHeight;
    submenu->columnCount = columnCount;
    submenu->oneColumn = oneColumn;
    submenu->LoadItems(element);
    return submenu;
}

void ZeMenu::LoadItems(ZeXMLElement& element)
{
    ZeXMLSubItemIterator items;
    items.Start(element, ZeString("item"));
    while (items.Next())
    {
        ZeXMLElement& sub = *items.GetCurrent();
        const ZeString text = sub.GetAttributeString(ZeHashedString(ZeString("text")), ZeString());
        const ZeVariant* icon = ze::detail::FindAttribute(sub, "icon");
        // A missing icon attribute or an empty name gives -1 and no icon, while an unknown name
        // gives 0 and so shows the first icon of the table. A missing id gives the value 0.
        const int32_t iconIndex = icon ? IconIndexFromName(icon->ToString()) : -1;
        const ZeVariant* id = ze::detail::FindAttribute(sub, "id");
        auto* item = new ZeMenuItem(text, iconIndex, id ? id->ToInt() : 0, false);
        AddItem(item);
        // Nested "item" elements turn this row into a submenu. The recursion goes as deep as the
        // elements are nested, and each submenu is owned by its row, so deleting the top menu's
        // items deletes the whole tree.
        if (sub.HasSubItem(ZeString("item")))
            item->SetSubmenu(MakeSubmenu(sub), true);
    }
}

void ZeMenu::LoadProperties(ZeXMLElement& element)
{
    // The base class reads its properties first, so that whatever list settings it sets are in
    // place when MakeSubmenu copies them.
    ZeListControl::LoadProperties(element);
    LoadItems(element);
}

// [SECTION] Opening, choosing and closing

int32_t ZeMenu::IconIndexFromName(const ZeString& name)
{
    if (name.IsEmpty())
        return -1;
    for (int32_t i = 0; i < kZeStandardIconCount; ++i)
        if (name.EqualsNoCase(ZeString::FromUTF8(ZeStandardIconNames[i])))
            return i;
    return 0;
}

ZeMenu* ZeMenu::GetTopMenu() noexcept
{
    ZeMenu* top = this;
    // The walk stops after 64 steps, so a loop in the parent links cannot hang it.
    for (int32_t steps = 0; top->parentMenu && steps < 64; ++steps)
        top = top->parentMenu;
    return top;
}

void ZeMenu::ShowAtCursor()
{
    ShowAt(GetCursorPosition());
}

void ZeMenu::ShowAt(ZePoint screenPoint)
{
    // The menu is moved before it is measured, because GetContentSize asks for the work area of
    // this window and limits rows and columns by it. It is moved again once its size is known,
    // since keeping it inside the work area depends on that size.
    MoveWindowTo(screenPoint);
    ComputeMinimalSize();
    size = minimalSize;
    MoveWindowTo(screenPoint);
    // Results and links of an earlier run are cleared. With parentMenu null this menu is the top
    // of its chain, and with owner null Close ends the modal run instead of sending a message.
    chosenValue = -1;
    chosenItem = nullptr;
    openSubmenu = nullptr;
    parentMenu = nullptr;
    owner = nullptr;
    ShowModalNonBlocking();
    m_placeOnActivation = true;
    UpdateWindow();
}

void ZeMenu::ChooseCurrent()
{
    const int32_t index = *selection;
    ZeMenuItem* item = GetMenuItem(index);
    if (!item)
        return;
    // The submenu test comes before the enabled test, so a disabled row that has a submenu still
    // opens it, and a row with a submenu never ends the chain with its own value.
    if (ZeMenu* submenu = item->GetSubmenu())
    {
        OpenSubmenu(submenu, index);
        return;
    }
    if (!item->IsEnabled())
        return;
    // The result is stored in the outermost menu, whichever level the row is in. For a row with
    // value 7 in a third-level menu, the first menu gets chosenItem, chosenValue 7 and the close
    // with result 1.
    ZeMenu* top = GetTopMenu();
    top->chosenItem = item;
    ZeControlEventArgs args;
    args.control = top;
    args.code = item->GetValue();
    // The item's event is posted while the chain is still open, the menu's own event after Close.
    // Handlers of the second one therefore find chosenValue set and the submenus hidden. The menu
    // has to outlive Close for this, which is why ended menus are deleted later, by DeleteEnded.
    item->ChosenEvent.Post(args);
    top->chosenValue = static_cast<int32_t>(item->GetValue());
    top->Close(1);
    top->ChosenEvent.Post(args);
}

void ZeMenu::Cancel()
{
    // Works from any level, because the close starts at the top and HideOpenChain runs downwards
    // from there.
    ZeMenu* top = GetTopMenu();
    top->chosenValue = -1;
    top->Close(2);
}

void ZeMenu::HideOpenChain() noexcept
{
    // Hides and unlinks everything below this menu, but neither this menu nor its parents, and
    // deletes nothing. The link is cleared before the first window is hidden, so a nested call
    // finds no chain, and each next pointer is read before its holder is unlinked. The walk is
    // capped at 64 steps, as in GetTopMenu.
    ZeMenu* sub = openSubmenu;
    openSubmenu = nullptr;
    for (int32_t steps = 0; sub && steps < 64; ++steps)
    {
        ZeMenu* next = sub->openSubmenu;
        sub->openSubmenu = nullptr;
        sub->parentMenu = nullptr;
        sub->HideWindow();
        sub->flags.shown = false;
        sub = next;
    }
}

void ZeMenu::Close(int32_t result)
{
    HideOpenChain();
    // A menu with an owner does not reach EndModal: the owner gets the menu pointer in param1 and
    // the result in param2. This menu's own window is not hidden in this branch.
    if (owner)
    {
        ZeControlMessage ended;
        ended.code = ZeControlMessage::MenuEnded;
        ended.target = owner;
        ended.param1 = reinterpret_cast<intptr_t>(this);
        ended.param2 = result;
        owner->OnMessage(ended);
        return;
    }
    EndModal(result);
}

void ZeMenu::OpenSubmenu(ZeMenu* submenu, int32_t index)
{
    // Selection changes and key presses can ask for the submenu that is already open; returning
    // here avoids hiding and showing it again.
    if (!submenu || submenu == openSubmenu)
        return;
    HideOpenChain();
    // Both links, this one and parentMenu below, are set before ShowWindow. Showing and activating
    // windows moves the focus between the two menus, and IsInChain needs the links to recognise
    // that as a move within the chain rather than a reason to close.
    openSubmenu = submenu;
    submenu->SetOwnerWindow(this);
    submenu->ComputeMinimalSize();
    submenu->size = submenu->minimalSize;
    const ZeRect item = GetItemRect(index);
    const ZePoint origin = GetScreenOrigin();
    submenu->chosenItem = nullptr;
    submenu->chosenValue = -1;
    submenu->openSubmenu = nullptr;
    submenu->parentMenu = this;
    submenu->owner = nullptr;
    // The submenu starts at the right edge of this menu, level with its item. With the origin at
    // (100, 50), a shown width of 160 and an item top of 44 it goes to (260, 94). An item top
    // above the window counts as 0.
    submenu->MoveWindowTo(ZePoint{origin.x + GetShownSize().width, origin.y + std::max(0, item.y1)});
    submenu->m_placeOnActivation = true;
    submenu->ShowWindow();
    // The focus comes back to this menu, so the up and down keys keep moving through its items.
    // The Right key activates the submenu explicitly afterwards.
    ActivateWindow();
}

void ZeMenu::OnSelectionChanged()
{
    // Selection changes made while the menu is not visible, for example while it is being filled,
    // must not open submenus.
    if (!flags.visible)
        return;
    ZeMenuItem* item = GetMenuItem(*selection);
    if (item && item->GetSubmenu())
        OpenSubmenu(item->GetSubmenu(), *selection);
    else if (openSubmenu)
        HideOpenChain();
}

bool ZeMenu::IsInChain(const ZeControl* other) const noexcept
{
    if (!other)
        return false;
    // Looks down through the open submenus, then up through the parents, and does not count this
    // menu itself. The other control is compared by address and never dereferenced. Null counts as
    // outside the chain.
    for (const ZeMenu* m = openSubmenu; m; m = m->openSubmenu)
        if (m == other)
            return true;
    for (const ZeMenu* m = parentMenu; m; m = m->parentMenu)
        if (m == other)
            return true;
    return false;
}

// [SECTION] Sizing and painting

ZeSize ZeMenu::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    // Starting from zero matters: the values go through the base class and are then only raised by
    // std::max, so leftover numbers would act as a minimum.
    int32_t w = 0;
    int32_t h = 0;
    GetContentSize(w, h);
    return ZeSize{w, h};
}

int32_t ZeMenu::GetContentSize(int32_t& width, int32_t& height)
{
    ZeListControl::GetContentSize(width, height);
    // Fallback when no window system is current. The coordinates are inclusive, hence the + 1
    // below: 0 to 1919 is 1920 pixels wide.
    ZeRect area{0, 0, 1919, 1079};
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
        area = flags.hasNativeWindow ? system->GetWorkArea(this) : system->GetDefaultWorkArea();
    // The rows share the work area with what the window holds around them: its frame, the
    // "Close" row and the gap above it. Counting those too keeps the last rows of a menu about as
    // tall as the screen from sliding under the row.
    ZeLayoutMeasure around;
    for (ZeLayout* layout : layouts)
        layout->MeasureMinimal(this, around);
    ZeSize frame{std::max(0, around.consumedWidth), std::max(0, around.consumedHeight)};
    if (ZeGuiStyleServices* services = ZeGuiStyleServices::Get())
        frame = services->GetFrameMinimalSize(*this, frame);
    const int32_t areaWidth = std::max(1, area.x2 - area.x1 + 1 - frame.width);
    const int32_t areaHeight = std::max(1, area.y2 - area.y1 + 1 - frame.height);
    const int32_t count = GetCount();
    // Measuring has lasting effects: submenuArrows, rowHeight and columnCount set here are used
    // later, and PaintItemContent draws no arrow until this has run with the submenus in place.
    submenuArrows = false;
    for (int32_t i = 0; i < count; ++i)
        if (GetMenuItem(i)->GetSubmenu())
            submenuArrows = true;
    // One row with a submenu reserves arrow space in the width of all rows. If ScaleWidth(8) gives
    // 8, that is 8 + 12 = 20 pixels, the same amount PaintItemContent takes off a row with an
    // arrow.
    int32_t extra = submenuArrows ? ScaleWidth(8) + arrowWidth : 0;
    if (ShowsCheckBoxes())
        extra += checkBoxSize + 2 * itemMargin;
    int32_t widest = 0;
    int32_t tallest = 0;
    if (count > 0)
    {
        ZeScopedControlDrawer measuring(this);
        for (int32_t i = 0; i < count; ++i)
        {
            ZeContentPtr shown = GetItem(i)->GetContent();
            auto* content = const_cast<ZeContent*>(shown.Get());
            if (!content)
                continue;
            int32_t w = 0;
            int32_t h = 0;
            content->ComputeSize(shown, measuring.Get(), w, h);
            widest = std::max(widest, w);
            tallest = std::max(tallest, h);
            // Once a single column is wider than the area, the column count can only come out as
            // 1, so measuring the remaining rows is skipped.
            if (!oneColumn && widest + extra > areaWidth)
                break;
        }
    }
    widest += extra;
    // In this mode the height is simply count times rowHeight, with no wrapping into further
    // columns when it exceeds the work area.
    if (oneColumn)
    {
        rowHeight = std::max(rowHeight, tallest);
        itemHeight = 0;
        columnCount = 1;
        width = std::max(width, widest);
        height = std::max(height, count * rowHeight);
        return width;
    }
    // The lower bound of 1 keeps the division by row below from dividing by zero when nothing has
    // a height.
    const int32_t row = std::max({GetRowHeight(), tallest + 2, 1});
    itemHeight = row;
    itemOptions |= kItemHeightInPixels;
    rowHeight = row;
    const int32_t rowsThatFit = std::max(1, areaHeight / row);
    // Both divisions round up. 50 rows of 24 pixels in an area 1000 high: 41 rows fit, so (50 +
    // 40) / 41 gives 2 columns, and (50 + 1) / 2 gives 25 rows, 600 pixels high. With a widest row
    // of 200 the width is 204 * 2 = 408. An existing columnCount acts as a minimum, but the number
    // of columns that fit the area's width takes precedence.
    int32_t columns = std::max((count + rowsThatFit - 1) / rowsThatFit, columnCount);
    columns = std::min(columns, areaWidth / std::max(1, widest + 4));
    columns = std::max(columns, 1);
    columnCount = columns;
    width = std::max(width, (widest + 4) * columns);
    height = std::max(height, (count + columns - 1) / columns * row);
    return width;
}

void ZeMenu::PaintItemContent(ZeDrawer& drawer, ZeRect rect, int32_t index)
{
    ZeMenuItem* item = GetMenuItem(index);
    if (submenuArrows && item && item->GetSubmenu())
    {
        const int32_t arrow = ScaleWidth(8);
        const ZeRect box{rect.x2 - arrow - 2, rect.y1, rect.x2 - 2, rect.y2};
        if (ZeAlphaMask* icon = drawer.GetStdIcon(kZeIconRight))
            drawer.DrawAlphaMaskFitted(box, *icon, ZeRect{0, 0, icon->GetWidth() - 1, icon->GetHeight() - 1}, 0,
                                       drawer.GetStyleColor(0), BlendMode::AlphaBlend, -1, -1);
        // The text area shrinks even when the arrow icon is not available, so the caption cannot
        // run into the space kept for it.
        rect.x2 -= arrowWidth + arrow;
    }
    ZeListControl::PaintItemContent(drawer, rect, index);
}

// [SECTION] Messages

void ZeMenu::ClickItem(const ZeControlMessage& message, int32_t index)
{
    // The base class handles the click first, because ChooseCurrent works from the selection and
    // not from index. Choosing on the release means that a press alone does not end the menu.
    ZeListControl::ClickItem(message, index);
    if (message.code == ZeControlMessage::LeftUp)
        ChooseCurrent();
}

int32_t ZeMenu::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    (void)cursor;
    return GetItemAtPoint(point) >= 0 ? 4 : 5;
}

int32_t ZeMenu::OnMessage(ZeControlMessage& message)
{
    switch (message.code)
    {
    case ZeControlMessage::KeyDown:
        switch (message.key)
        {
        case VK_RETURN:
        case VK_SPACE: ChooseCurrent(); return 1;
        case VK_ESCAPE: Cancel(); return 1;
        case VK_LEFT:
            // In a submenu, Left closes just this level and whatever is open below it, then gives
            // the focus to the parent. In a top menu the key goes to the owner if there is one; a
            // free menu swallows it.
            if (ZeMenu* parentOne = parentMenu)
            {
                parentOne->openSubmenu = nullptr;
                parentMenu = nullptr;
                HideOpenChain();
                HideWindow();
                flags.shown = false;
                parentOne->ActivateWindow();
            }
            else if (owner)
                owner->OnMessage(message);
            return 1;
        case VK_RIGHT:
            if (ZeMenuItem* item = GetMenuItem(*selection); item && item->GetSubmenu())
            {
                OpenSubmenu(item->GetSubmenu(), *selection);
                item->GetSubmenu()->ActivateWindow();
            }
            else if (owner)
                owner->OnMessage(message);
            return 1;
        default: return ZeListControl::OnMessage(message);
        }
    case ZeControlMessage::KeyUp:
        // These keys were already acted on when pressed, so their release is swallowed and the
        // list control does not see half of a key stroke.
        if (message.key == VK_RETURN || message.key == VK_ESCAPE || message.key == VK_SPACE || message.key == VK_LEFT ||
            message.key == VK_RIGHT)
            return 1;
        return ZeListControl::OnMessage(message);
    case ZeControlMessage::Activation:
        if (message.param1 != 0 && m_placeOnActivation)
        {
            // A window moved while the system still maps it can land where it was created (an X
            // server without a window manager does so): the menu is placed once more when its
            // window first takes the focus.
            m_placeOnActivation = false;
            MoveNativeWindow(position);
        }
        if (message.param1 == 0)
        {
            // A menu that has already ended also loses the focus as its window goes away. Without
            // the modalResult test it would be closed a second time, and result 1 could be
            // followed by a cancel.
            if (modalResult != 0 || !flags.closeOnDeactivate || !flags.visible)
                return 1;
            ZeMenu* top = GetTopMenu();
            // param2 carries the control that takes the focus. Moving between a menu and its
            // submenus keeps the chain open, and a chain whose top has an owner is not closed from
            // here at all.
            if (top->owner || IsInChain(reinterpret_cast<ZeControl*>(message.param2)))
                return 1;
            top->chosenValue = -1;
            top->Close(2);
            return 1;
        }
        return ZeListControl::OnMessage(message);
    default: return ZeListControl::OnMessage(message);
    }
}

// [SECTION] Owner slot

namespace
{
struct HeldMenu
{
    const ZeControl* owner;
    ZeControl* menu;
};

std::vector<HeldMenu>& HeldMenus()
{
    static std::vector<HeldMenu> s_held;
    return s_held;
}

void Forget(const ZeControl* menu) noexcept
{
    // Finding no entry is fine, and normal: CloseAndDelete calls this first, and the menu's
    // DestroyEvent handler then calls it again during the delete.
    auto& held = HeldMenus();
    held.erase(std::remove_if(held.begin(), held.end(), [menu](const HeldMenu& h) { return h.menu == menu; }),
               held.end());
}

void CloseAndDelete(ZeControl* menu) noexcept
{
    // The entry goes before the delete, so Find cannot return a menu that is already being
    // destroyed.
    Forget(menu);
    if (menu->flags.visible && menu->IsWindow())
    {
        menu->HideWindow();
        menu->flags.shown = false;
    }
    delete menu;
}
} // namespace

void ZeMenuOwnerSlot::Hold(ZeControl* ownerControl, ZeControl* menu)
{
    if (!ownerControl || !menu)
        return;
    // Find returns the first entry of an owner, so the old menu has to be gone before the new
    // entry is appended.
    if (ZeControl* old = Find(ownerControl); old && old != menu)
        CloseAndDelete(old);
    HeldMenus().push_back(HeldMenu{ownerControl, menu});
    // The owner goes first: its open menu is closed and deleted before anything of it is gone.
    ownerControl->DestroyEvent.AddHandler(menu, [menu](ZeControlEventArgs&) { CloseAndDelete(menu); });
    // The menu goes first: the owner forgets it.
    menu->DestroyEvent.AddHandler(ownerControl, [menu](ZeControlEventArgs&) { Forget(menu); });
}

ZeControl* ZeMenuOwnerSlot::Find(const ZeControl* ownerControl) noexcept
{
    for (const HeldMenu& h : HeldMenus())
        if (h.owner == ownerControl)
            return h.menu;
    return nullptr;
}

void ZeMenuOwnerSlot::Close(const ZeControl* ownerControl) noexcept
{
    if (ZeControl* menu = Find(ownerControl))
        CloseAndDelete(menu);
}

void ZeMenuOwnerSlot::DeleteEnded() noexcept
{
    // Iterates over a copy, because CloseAndDelete erases from the live list and would invalidate
    // the iteration.
    auto held = HeldMenus();
    for (const HeldMenu& h : held)
        if (!h.menu->flags.visible && h.menu->modalResult != 0)
            CloseAndDelete(h.menu);
}
