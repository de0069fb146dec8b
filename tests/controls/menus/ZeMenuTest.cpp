// Tests of the pop-up menu and the menu bar: separators and headings, hovering and choosing, submenu
// chains with Escape, Left and Right, the "Close" row, closing on deactivation, menus from a
// description, long menus wrapping into columns, the bar's layout and its menus' results, and the
// owner slot in both orders.
#include "controls/menus/ZeMenu.h"

#include "controls/ZeButton.h"
#include "controls/menus/ZeMenuBar.h"
#include "core/ZeEvent.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::Message;
using controlstest::StyledScope;

struct MenuScope
{
    StyledScope scope;
    std::unique_ptr<ZeControl> owner;

    MenuScope()
        : owner(scope.MakeWindow("Owner"))
    {
        owner->minimalClientSize = {200, 100};
        scope.system.CreateNativeWindow(owner.get());
        owner->ShowWindow();
        scope.system.ProcessMessages();
    }
    static ZePoint RowPoint(ZeMenu& menu, int32_t index)
    {
        const ZeRect r = menu.GetItemRect(index);
        return ZePoint{r.x1 + 10, (r.y1 + r.y2) / 2};
    }
    static void Hover(ZeMenu& menu, int32_t index)
    {
        const ZePoint p = RowPoint(menu, index);
        ZeControlMessage move = Message(ZeControlMessage::MouseMove, p.x, p.y);
        menu.OnMessage(move);
    }
    static void Release(ZeMenu& menu, int32_t index)
    {
        const ZePoint p = RowPoint(menu, index);
        controlstest::Send(menu, Message(ZeControlMessage::LeftDown, p.x, p.y));
        controlstest::Send(menu, Message(ZeControlMessage::LeftUp, p.x, p.y));
    }
    /// The menu's own "Close" row, or null.
    static ZeButton* CloseRow(ZeMenu& menu)
    {
        for (ZeControl* child : menu.children)
            if (auto* button = dynamic_cast<ZeButton*>(child); button != nullptr && button->id.ToUTF8() == "Close")
                return button;
        return nullptr;
    }
    /// Presses and releases the middle of the menu's "Close" row.
    static void ClickCloseRow(ZeMenu& menu)
    {
        ZeButton* close = CloseRow(menu);
        ASSERT_NE(close, nullptr);
        const ZeSize size = close->GetShownSize();
        const ZePoint p{close->windowPosition.x + size.width / 2, close->windowPosition.y + size.height / 2};
        controlstest::Send(*close, Message(ZeControlMessage::LeftDown, p.x, p.y));
        controlstest::Send(*close, Message(ZeControlMessage::LeftUp, p.x, p.y));
    }
    static void Key(ZeMenu& menu, int32_t key)
    {
        ZeControlMessage m = Message(ZeControlMessage::KeyDown);
        m.key = key;
        menu.OnMessage(m);
    }
};

TEST(ZeMenu, SeparatorsAndHeadingsCannotBeHighlightedOrChosen)
{
    MenuScope s;
    ZeMenu menu(s.owner.get(), ZeString("Menu"));
    menu.AddSeparator();
    EXPECT_EQ(menu.GetCount(), 0);
    menu.AddMenuItem(ZeString("Open"), 35, 1);
    menu.AddSeparator();
    menu.AddHeading(ZeString("Recent"));
    menu.AddMenuItem(ZeString("Close"), -1, 2);
    ASSERT_EQ(menu.GetCount(), 4);
    for (int32_t i : {1, 2})
    {
        EXPECT_FALSE(menu.GetItem(i)->IsEnabled());
        EXPECT_EQ(menu.GetMenuItem(i)->GetValue(), 0);
    }
    EXPECT_EQ(menu.GetItem(2)->GetContent().Get()->alignment, 4);
    EXPECT_EQ(menu.controlType, 23);
    EXPECT_TRUE(menu.IsWindow());
    EXPECT_EQ(menu.ownerWindow, s.owner.get());

    int chosen = -1;
    menu.ChosenEvent.AddHandler(s.owner.get(), [&chosen](ZeControlEventArgs& a) { chosen = static_cast<int>(a.code); });
    menu.ShowAtCursor();
    s.scope.system.ProcessMessages();
    EXPECT_TRUE(menu.flags.visible);
    EXPECT_EQ(menu.chosenValue, -1);
    MenuScope::Hover(menu, 3);
    EXPECT_EQ(menu.GetSelection(), 3);
    MenuScope::Hover(menu, 1);
    EXPECT_EQ(menu.GetSelection(), 3); // the separator is passed over
    EXPECT_EQ(menu.GetHitTestCode(MenuScope::RowPoint(menu, 1), nullptr), 4);
    // Releasing over the heading chooses nothing and leaves the menu open.
    const ZePoint heading = MenuScope::RowPoint(menu, 2);
    controlstest::Send(menu, Message(ZeControlMessage::LeftUp, heading.x, heading.y));
    EXPECT_TRUE(menu.flags.visible);
    EXPECT_EQ(menu.modalResult, 0);
    MenuScope::Release(menu, 3);
    EXPECT_EQ(menu.modalResult, 1);
    EXPECT_EQ(menu.chosenValue, 2);
    EXPECT_EQ(menu.chosenItem, menu.GetMenuItem(3));
    EXPECT_FALSE(menu.flags.visible);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(chosen, 2);
}

TEST(ZeMenu, TheKeysPassOverSeparatorsAndHeadings)
{
    // Rows: 0 heading, 1 Open, 2 separator, 3 Save, 4 separator, 5 heading, 6 Close, 7 separator.
    MenuScope s;
    ZeMenu menu(s.owner.get(), ZeString("Menu"));
    menu.AddHeading(ZeString("File"));
    menu.AddMenuItem(ZeString("Open"), -1, 1);
    menu.AddSeparator();
    menu.AddMenuItem(ZeString("Save"), -1, 2);
    menu.AddSeparator();
    menu.AddHeading(ZeString("Window"));
    menu.AddMenuItem(ZeString("Close"), -1, 3);
    menu.AddSeparator();
    menu.ShowAtCursor();
    s.scope.system.ProcessMessages();
    ASSERT_EQ(menu.GetSelection(), 1); // the layout passed over the first heading
    struct Step
    {
        int32_t key;
        int32_t expected;
    };
    const Step steps[] = {
        {VK_UP, 1},    // nothing enabled above Open: the highlight stays
        {VK_DOWN, 3},  // over the separator
        {VK_DOWN, 6},  // over a separator and a heading
        {VK_DOWN, 6},  // only a separator below Close
        {VK_UP, 3},    // back over the heading and the separator
        {VK_END, 6},   // the last enabled row, not the trailing separator
        {VK_HOME, 1},  // the first enabled row, not the heading
        {VK_NEXT, 6},  // a page down lands past the end and comes back to Close
        {VK_PRIOR, 1}, // a page up lands on the heading and goes on to Open
    };
    for (const Step& step : steps)
    {
        MenuScope::Key(menu, step.key);
        EXPECT_EQ(menu.GetSelection(), step.expected) << "key " << step.key;
        EXPECT_TRUE(menu.GetItem(menu.GetSelection())->IsEnabled());
    }
    // Enter then chooses the highlighted item.
    MenuScope::Key(menu, VK_DOWN);
    MenuScope::Key(menu, VK_RETURN);
    EXPECT_EQ(menu.modalResult, 1);
    EXPECT_EQ(menu.chosenValue, 2);
}

struct ChainMenus
{
    std::unique_ptr<ZeMenu> top;
    ZeMenu* sub = nullptr;

    explicit ChainMenus(ZeControl* owner)
        : top(std::make_unique<ZeMenu>(owner, ZeString("Menu")))
    {
        top->AddMenuItem(ZeString("First"), -1, 1);
        ZeMenuItem* more = top->AddMenuItem(ZeString("More"), -1, 0);
        sub = new ZeMenu(top.get(), ZeString("Sub"));
        sub->AddMenuItem(ZeString("Deep"), -1, 5);
        sub->AddMenuItem(ZeString("Deeper"), -1, 6);
        more->SetSubmenu(sub, true);
    }
};

TEST(ZeMenu, HasNoResizeBorderSoItsEdgesNeverStartAWindowResize)
{
    MenuScope s;
    ZeMenu menu(s.owner.get(), ZeString("Menu"));
    menu.AddMenuItem(ZeString("First"), -1, 1);
    menu.AddMenuItem(ZeString("Second"), -1, 2);
    menu.ShowAtCursor();
    s.scope.system.ProcessMessages();
    EXPECT_EQ(menu.GetResizingBorderSize(), 0);
    const ZeRect row = menu.GetItemRect(0);
    const int32_t w = menu.size.width;
    const int32_t h = menu.size.height;
    for (const ZePoint p : {ZePoint{w - 1, (row.y1 + row.y2) / 2}, ZePoint{0, (row.y1 + row.y2) / 2},
                            ZePoint{w - 1, h - 1}, ZePoint{w / 2, h - 1}, ZePoint{1, 1}})
    {
        SCOPED_TRACE(p.x * 10000 + p.y);
        EXPECT_EQ(menu.GetResizeEdges(p), 0);
    }
}

// Every menu ends in a flat "Close" row (the standard close button: its text and icon) kept 8
// pixels below the items; clicking it cancels the menu, and the keys stay with the items.
TEST(ZeMenu, AFlatCloseRowBelowTheItemsCancelsTheMenu)
{
    MenuScope s;
    ZeMenu menu(s.owner.get(), ZeString("Menu"));
    menu.AddMenuItem(ZeString("First"), -1, 1);
    menu.AddMenuItem(ZeString("Second"), -1, 2);
    ZeButton* close = MenuScope::CloseRow(menu);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->modalValue, 2);
    EXPECT_EQ(close->controlType, 1) << "drawn without the button look";
    EXPECT_FALSE(close->flags.tabStop);
    const ZeContent* content = close->GetContentHandle()->Get();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->text.ToUTF8(), "Close");
    EXPECT_EQ(content->pictureKind, 2);
    EXPECT_EQ(content->pictureIndex, 26);

    menu.ShowAtCursor();
    s.scope.system.ProcessMessages();
    s.scope.system.Frame(&menu);
    if (ZeBitmap* shot = s.scope.system.GetBackBuffer(&menu))
        shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("menu-close-row.png")));
    const ZeRect last = menu.GetItemRect(1);
    const ZeSize closeSize = close->GetShownSize();
    EXPECT_GE(closeSize.height, 24);
    EXPECT_GE(close->windowPosition.y, last.y2 + 1 + 8) << "8 pixels between the items and the row";
    EXPECT_LE(close->windowPosition.y + closeSize.height, menu.size.height) << "the row lies inside the menu";
    EXPECT_GE(close->windowPosition.y + closeSize.height, menu.size.height - 8) << "the row ends the menu";

    // The keys still walk the items.
    ASSERT_EQ(menu.GetSelection(), 0);
    MenuScope::Key(menu, VK_DOWN);
    EXPECT_EQ(menu.GetSelection(), 1);
    MenuScope::Key(menu, VK_UP);
    EXPECT_EQ(menu.GetSelection(), 0);
    // A click on the row cancels: the menu ends with 2 and nothing is chosen.
    MenuScope::ClickCloseRow(menu);
    EXPECT_EQ(menu.modalResult, 2);
    EXPECT_EQ(menu.chosenValue, -1);
    EXPECT_EQ(menu.chosenItem, nullptr);
}

// Escape in a submenu, or a click on the submenu's "Close" row, cancels the whole chain.
TEST(ZeMenu, EscapeOrTheCloseRowInASubmenuClosesTheWholeChain)
{
    for (const bool closeRow : {false, true})
    {
        SCOPED_TRACE(closeRow ? "close row" : "Escape");
        MenuScope s;
        ChainMenus m(s.owner.get());
        m.top->ShowAtCursor();
        s.scope.system.ProcessMessages();
        MenuScope::Hover(*m.top, 1);
        ZeGlobalEventQueue().Run(); // the highlighted item opens its submenu
        EXPECT_EQ(m.top->openSubmenu, m.sub);
        EXPECT_EQ(m.sub->parentMenu, m.top.get());
        EXPECT_TRUE(m.sub->flags.visible);
        EXPECT_TRUE(m.top->submenuArrows);
        s.scope.system.ProcessMessages();
        if (closeRow)
            MenuScope::ClickCloseRow(*m.sub);
        else
            MenuScope::Key(*m.sub, VK_ESCAPE);
        EXPECT_EQ(m.top->modalResult, 2);
        EXPECT_EQ(m.top->chosenValue, -1);
        EXPECT_FALSE(m.top->flags.visible);
        EXPECT_FALSE(m.sub->flags.visible);
        EXPECT_EQ(m.top->openSubmenu, nullptr);
    }
}

TEST(ZeMenu, LeftReturnsToTheParentAndEnterInTheSubmenuChoosesForTheTop)
{
    MenuScope s;
    ChainMenus m(s.owner.get());
    m.top->ShowAtCursor();
    s.scope.system.ProcessMessages();
    m.top->SelectIndex(1, false);
    MenuScope::Key(*m.top, VK_RIGHT);
    ASSERT_EQ(m.top->openSubmenu, m.sub);
    MenuScope::Key(*m.sub, VK_LEFT);
    EXPECT_EQ(m.top->openSubmenu, nullptr);
    EXPECT_FALSE(m.sub->flags.visible);
    EXPECT_TRUE(m.top->flags.visible);
    EXPECT_EQ(m.top->modalResult, 0);
    // Enter on an item with a submenu opens it; Enter in the submenu chooses.
    MenuScope::Key(*m.top, VK_RETURN);
    ASSERT_EQ(m.top->openSubmenu, m.sub);
    m.sub->SelectIndex(1, false);
    MenuScope::Key(*m.sub, VK_RETURN);
    EXPECT_EQ(m.top->chosenValue, 6);
    EXPECT_EQ(m.top->modalResult, 1);
    EXPECT_EQ(m.top->chosenItem, m.sub->GetMenuItem(1));
}

TEST(ZeMenu, AnotherWindowTakingTheFocusCancelsTheChainButItsOwnSubmenuDoesNot)
{
    MenuScope s;
    ChainMenus m(s.owner.get());
    m.top->ShowAtCursor();
    s.scope.system.ProcessMessages();
    s.scope.system.clockMs += 500;
    m.top->SelectIndex(1, false);
    MenuScope::Key(*m.top, VK_RIGHT);
    s.scope.system.ProcessMessages();
    EXPECT_TRUE(m.top->flags.visible);
    EXPECT_EQ(m.top->modalResult, 0);
    s.scope.system.clockMs += 500;
    s.scope.system.ActivateNativeWindow(s.owner.get());
    s.scope.system.ProcessMessages();
    EXPECT_EQ(m.top->modalResult, 2);
    EXPECT_EQ(m.top->chosenValue, -1);
    EXPECT_FALSE(m.top->flags.visible);
}

TEST(ZeMenu, ADescriptionBuildsItemsValuesAndSubmenus)
{
    MenuScope s;
    ZeMenu menu(s.owner.get(), ZeString("Menu"));
    ZeXMLElement e;
    controlstest::Parse(e, "<menu><item text=\"Open\" icon=\"LOAD\" id=\"3\"/><item text=\"Odd\" icon=\"nosuchicon\"/>"
                           "<item text=\"Sub\"><item text=\"Deep\" id=\"9\"/></item></menu>");
    menu.LoadProperties(e);
    ASSERT_EQ(menu.GetCount(), 3);
    EXPECT_EQ(menu.GetMenuItem(0)->GetValue(), 3);
    EXPECT_EQ(menu.GetMenuItem(1)->GetValue(), 0);
    ZeMenu* sub = menu.GetMenuItem(2)->GetSubmenu();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->GetCount(), 1);
    EXPECT_EQ(sub->GetMenuItem(0)->GetValue(), 9);
    EXPECT_EQ(sub->listFlags, menu.listFlags);
    // An icon name outside the table shows icon 0 ("left"), a known one (any case) its own, none -1.
    EXPECT_EQ(ZeMenu::IconIndexFromName(ZeString("nosuchicon")), 0);
    EXPECT_EQ(ZeMenu::IconIndexFromName(ZeString("LOAD")), 35);
    EXPECT_EQ(ZeMenu::IconIndexFromName(ZeString()), -1);
}

TEST(ZeMenu, ALongMenuWrapsIntoColumnsThatFitTheWorkArea)
{
    MenuScope s;
    ZeMenu menu(s.owner.get(), ZeString("Menu"));
    for (int32_t i = 0; i < 1000; ++i)
    {
        ZeString caption("Item ");
        caption.Append(ZeString::FromInteger(i));
        menu.AddMenuItem(caption, -1, i);
    }
    int32_t w = 0;
    int32_t h = 0;
    menu.GetContentSize(w, h);
    const ZeRect area = s.scope.system.workArea;
    EXPECT_GT(menu.columnCount, 1);
    EXPECT_LE(w, area.x2 - area.x1 + 1);
    EXPECT_EQ(h, (1000 + menu.columnCount - 1) / menu.columnCount * menu.rowHeight);
    EXPECT_NE(menu.itemOptions & ZeItemControl::kItemHeightInPixels, 0);
    // One column: as tall as all rows.
    ZeMenu narrow(s.owner.get(), ZeString("Menu"));
    narrow.oneColumn = true;
    for (int32_t i = 0; i < 5; ++i)
        narrow.AddMenuItem(ZeString("Item"), -1, i);
    narrow.GetContentSize(w, h);
    EXPECT_EQ(narrow.columnCount, 1);
    EXPECT_EQ(h, 5 * narrow.rowHeight);
}

// A menu about as tall as the work area wraps into columns early enough that its frame, the
// "Close" row and its gap fit too: every item stays above the row, inside the shown menu.
TEST(ZeMenu, AMenuAsTallAsTheWorkAreaKeepsEveryItemAboveTheCloseRow)
{
    MenuScope s;
    const ZeRect area = s.scope.system.workArea;
    int32_t row = 0;
    {
        ZeMenu probe(s.owner.get(), ZeString("Menu"));
        probe.AddMenuItem(ZeString("Item"), -1, 0);
        probe.ShowAtCursor();
        row = probe.rowHeight;
    }
    ASSERT_GT(row, 0);
    const int32_t fill = (area.y2 - area.y1 + 1) / row;
    for (int32_t n = fill - 3; n <= fill + 1; ++n)
    {
        SCOPED_TRACE(n);
        ZeMenu menu(s.owner.get(), ZeString("Menu"));
        for (int32_t i = 0; i < n; ++i)
            menu.AddMenuItem(ZeString("Item"), -1, i);
        menu.ShowAtCursor();
        s.scope.system.ProcessMessages();
        EXPECT_LE(menu.size.height, area.y2 - area.y1 + 1);
        ZeControl* close = MenuScope::CloseRow(menu);
        ASSERT_NE(close, nullptr);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_LE(menu.GetItemRect(i).y2 + 8, close->windowPosition.y) << "item " << i << " reaches the gap";
    }
}

TEST(ZeMenuBar, ItemsLineUpAndTheirMenusReportToTheBar)
{
    MenuScope s;
    ZeXMLElement e;
    controlstest::Parse(e,
                        "<w><menubar><item text=\"File\"><item text=\"Open\" id=\"1\"/><item text=\"Quit\" id=\"2\"/>"
                        "</item><item text=\"Help\"/></menubar></w>");
    ZeControl::CreateChildren(s.owner.get(), e, false);
    auto* bar = dynamic_cast<ZeMenuBar*>(s.owner->children[s.owner->children.Count() - 1]);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetItemCount(), 2);
    EXPECT_EQ(bar->controlType, 24);
    ZeMenu* file = bar->GetBarItem(0).menu;
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bar->GetBarItem(1).menu, nullptr);
    bar->size = ZeSize{200, 20};
    bar->MeasureItems(20);
    int32_t w = 0;
    int32_t h = 0;
    bar->GetContentSize(w, h);
    const ZeRect first = bar->GetItemRect(0);
    const ZeRect second = bar->GetItemRect(1);
    EXPECT_EQ(first.x1, 0);
    EXPECT_EQ(second.x2 + 1, w);
    EXPECT_GT(bar->GetBarItem(0).width, 0);
    EXPECT_EQ(bar->GetItemAt(ZePoint{second.x1 + 1, 5}), 1);
    EXPECT_EQ(bar->GetHitTestCode(ZePoint{first.x1 + 1, 5}, nullptr), 4);

    std::vector<std::pair<int64_t, int32_t>> chosen;
    bar->ChosenEvent.AddHandler(s.owner.get(),
                                [&chosen](ZeControlEventArgs& a) { chosen.emplace_back(a.code, a.point.x); });
    controlstest::Send(*bar, Message(ZeControlMessage::LeftDown, first.x1 + 2, 5));
    EXPECT_TRUE(bar->IsOpen());
    EXPECT_EQ(bar->GetHotIndex(), 0);
    EXPECT_TRUE(file->flags.visible);
    EXPECT_EQ(file->owner, bar);
    // Escape in the menu: the bar closes but keeps the hot item; no modal end.
    MenuScope::Key(*file, VK_ESCAPE);
    EXPECT_FALSE(bar->IsOpen());
    EXPECT_EQ(bar->GetHotIndex(), 0);
    EXPECT_FALSE(file->flags.visible);
    EXPECT_EQ(file->modalResult, 0);
    // The menu's "Close" row does the same.
    controlstest::Send(*bar, Message(ZeControlMessage::LeftDown, first.x1 + 2, 5));
    ASSERT_TRUE(file->flags.visible);
    MenuScope::ClickCloseRow(*file);
    EXPECT_FALSE(bar->IsOpen());
    EXPECT_EQ(bar->GetHotIndex(), 0);
    EXPECT_FALSE(file->flags.visible);
    EXPECT_EQ(file->modalResult, 0);
    // Open again and choose "Quit".
    controlstest::Send(*bar, Message(ZeControlMessage::LeftDown, first.x1 + 2, 5));
    ASSERT_TRUE(file->flags.visible);
    MenuScope::Release(*file, 1);
    EXPECT_FALSE(bar->IsOpen());
    EXPECT_EQ(bar->GetHotIndex(), -1);
    EXPECT_EQ(file->modalResult, 0);
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], (std::pair<int64_t, int32_t>{2, 0}));
    // An item without a menu reports itself at once.
    controlstest::Send(*bar, Message(ZeControlMessage::LeftDown, second.x1 + 2, 5));
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1], (std::pair<int64_t, int32_t>{1, 1}));
    // Right and Left walk along the bar.
    ZeControlMessage key = Message(ZeControlMessage::KeyDown);
    key.key = VK_RIGHT;
    bar->OnMessage(key);
    EXPECT_EQ(bar->GetHotIndex(), 0);
    bar->OnMessage(key);
    EXPECT_EQ(bar->GetHotIndex(), 1);
    bar->OnMessage(key);
    EXPECT_EQ(bar->GetHotIndex(), 1);
}

TEST(ZeMenuBar, ItemsPastTheBarsWidthAreReachedThroughTheOverflowMenu)
{
    MenuScope s;
    ZeXMLElement e;
    controlstest::Parse(e, "<w><menubar><item text=\"Export\"/><item text=\"Export as\"/>"
                           "<item text=\"Edit\"><item text=\"Undo\" id=\"7\"/></item><item text=\"Last\"/>"
                           "</menubar></w>");
    ZeControl::CreateChildren(s.owner.get(), e, false);
    auto* bar = dynamic_cast<ZeMenuBar*>(s.owner->children[s.owner->children.Count() - 1]);
    ASSERT_NE(bar, nullptr);
    bar->MeasureItems(20);
    int32_t w = 0;
    int32_t h = 0;
    bar->GetContentSize(w, h);
    // Wide enough: every item shows and there is no overflow item.
    bar->size = ZeSize{w, 20};
    EXPECT_EQ(bar->GetShownItemCount(), 4);
    EXPECT_TRUE(bar->GetItemRect(4).IsEmpty());
    // Narrower than the items: the last two go into the overflow menu behind "»".
    bar->size = ZeSize{bar->GetItemRect(2).x2 + 1, 20};
    ASSERT_EQ(bar->GetShownItemCount(), 2);
    const ZeRect overflow = bar->GetItemRect(4);
    ASSERT_FALSE(overflow.IsEmpty());
    EXPECT_LE(overflow.x2, bar->size.width - 1);
    EXPECT_TRUE(bar->GetItemRect(3).IsEmpty());
    EXPECT_EQ(bar->GetItemAt(ZePoint{overflow.x1 + 1, 5}), 4);
    EXPECT_EQ(bar->GetHitTestCode(ZePoint{overflow.x1 + 1, 5}, nullptr), 4);

    std::vector<std::pair<int64_t, int32_t>> chosen;
    bar->ChosenEvent.AddHandler(s.owner.get(),
                                [&chosen](ZeControlEventArgs& a) { chosen.emplace_back(a.code, a.point.x); });
    int32_t lastClicks = 0;
    bar->GetBarItem(3).ItemEvent.AddHandler(s.owner.get(), [&lastClicks](ZeControlEventArgs&) { ++lastClicks; });
    controlstest::Send(*bar, Message(ZeControlMessage::LeftDown, overflow.x1 + 1, 5));
    ZeMenu* more = bar->GetOverflowMenu();
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(more->flags.visible);
    ASSERT_EQ(more->GetCount(), 2);
    EXPECT_EQ(more->GetMenuItem(0)->GetContent().GetText().ToUTF8(), "Edit");
    EXPECT_EQ(more->GetMenuItem(1)->GetValue(), 3);
    // Choosing "Last" there acts as a click on it.
    MenuScope::Release(*more, 1);
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(more->flags.visible);
    EXPECT_EQ(lastClicks, 1);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], (std::pair<int64_t, int32_t>{3, 3}));
    // Choosing "Edit" opens its own menu under the overflow item.
    controlstest::Send(*bar, Message(ZeControlMessage::LeftDown, overflow.x1 + 1, 5));
    MenuScope::Release(*more, 0);
    ZeMenu* edit = bar->GetBarItem(2).menu;
    EXPECT_TRUE(bar->IsOpen());
    EXPECT_TRUE(edit->flags.visible);
    MenuScope::Release(*edit, 0);
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1], (std::pair<int64_t, int32_t>{7, 2}));
    // Right walks the shown items, then the overflow item, and Left comes back.
    ZeControlMessage key = Message(ZeControlMessage::KeyDown);
    key.key = VK_RIGHT;
    for (int32_t expected : {0, 1, 4, 4})
    {
        bar->OnMessage(key);
        EXPECT_EQ(bar->GetHotIndex(), expected);
    }
    key.key = VK_LEFT;
    bar->OnMessage(key);
    EXPECT_EQ(bar->GetHotIndex(), 1);
    // The pointer leaving the closed bar clears the hot item.
    ZeControlMessage left = Message(ZeControlMessage::CaptureLost);
    bar->OnMessage(left);
    EXPECT_EQ(bar->GetHotIndex(), -1);
}

TEST(ZeMenuOwnerSlot, DeletingTheOwnerDeletesItsMenuAndADeletedMenuLeavesTheSlot)
{
    MenuScope s;
    int destroyed = 0;
    // The owner goes first: its open menu is closed and deleted with it.
    auto* owner = new ZeControl(s.owner.get(), ZeString("owner"));
    auto* menu = new ZeMenu(owner, ZeString("Menu"));
    menu->AddMenuItem(ZeString("Help"), 30, 2);
    menu->DestroyEvent.AddHandler(s.owner.get(), [&destroyed](ZeControlEventArgs&) { ++destroyed; });
    ZeMenuOwnerSlot::Hold(owner, menu);
    EXPECT_EQ(ZeMenuOwnerSlot::Find(owner), menu);
    menu->ShowAtCursor();
    s.scope.system.ProcessMessages();
    EXPECT_EQ(s.owner->ownedWindows.Count(), 1);
    delete owner;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(s.owner->ownedWindows.Count(), 0);

    // The menu goes first: the owner's slot is cleared, and the owner can go later.
    auto* second = new ZeControl(s.owner.get(), ZeString("second"));
    auto* other = new ZeMenu(second, ZeString("Menu"));
    ZeMenuOwnerSlot::Hold(second, other);
    other->ShowAtCursor();
    other->Cancel();
    delete other;
    EXPECT_EQ(ZeMenuOwnerSlot::Find(second), nullptr);
    delete second;

    // A new menu for the same owner replaces the one it had.
    auto* third = new ZeControl(s.owner.get(), ZeString("third"));
    auto* a = new ZeMenu(third, ZeString("A"));
    auto* b = new ZeMenu(third, ZeString("B"));
    a->DestroyEvent.AddHandler(s.owner.get(), [&destroyed](ZeControlEventArgs&) { ++destroyed; });
    ZeMenuOwnerSlot::Hold(third, a);
    ZeMenuOwnerSlot::Hold(third, b);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(ZeMenuOwnerSlot::Find(third), b);

    // Close deletes the open menu at once, while its owner stays; a second Close finds nothing.
    b->DestroyEvent.AddHandler(s.owner.get(), [&destroyed](ZeControlEventArgs&) { ++destroyed; });
    b->ShowAtCursor();
    s.scope.system.ProcessMessages();
    ZeMenuOwnerSlot::Close(third);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(ZeMenuOwnerSlot::Find(third), nullptr);
    EXPECT_EQ(s.owner->ownedWindows.Count(), 0);
    ZeMenuOwnerSlot::Close(third);
    EXPECT_EQ(destroyed, 3);
    delete third;
    EXPECT_EQ(s.owner->ownedWindows.Count(), 0);
}
} // namespace
