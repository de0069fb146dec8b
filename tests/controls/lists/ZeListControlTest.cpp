// Tests of the item model, the list control, the list box and the searchable list window: moves,
// geometry and columns, scrolling before the first layout, selection gestures, check boxes, item
// dragging, a bound selection, keys, window state, the layout word, help and a painted list.
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZeScrollBar.h"
#include "core/ZeEvent.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeControlFactory.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using controlstest::Message;
using controlstest::StyledScope;

// An item whose row is a fixed size, whatever the fonts.
class FixedDraw final : public ZeContentOwnerDraw
{
public:
    FixedDraw(int32_t w, int32_t h)
        : m_w(w)
        , m_h(h)
    {
    }
    std::unique_ptr<ZeContentOwnerDraw> Clone() const override { return std::make_unique<FixedDraw>(m_w, m_h); }
    void Paint(const ZeContentPtr&, ZeDrawer&, ZeRect, uint8_t) override {}
    void ComputeSize(const ZeContentPtr&, ZeDrawer&, int32_t& width, int32_t& height) override
    {
        width = m_w;
        height = m_h;
    }
    bool DependsOnWidth(const ZeContentPtr&) override { return false; }
    int32_t GetWidthForHeight(const ZeContentPtr&, ZeDrawer&, int32_t) override { return m_w; }
    int32_t GetHeightForWidth(const ZeContentPtr&, ZeDrawer&, int32_t, int32_t& widest) override
    {
        widest = m_w;
        return m_h;
    }
    int32_t GetMinimumWidth(const ZeContentPtr&, ZeDrawer&) override { return m_w; }
    int32_t GetNaturalHeight(const ZeContentPtr&, ZeDrawer&) override { return m_h; }

private:
    int32_t m_w;
    int32_t m_h;
};

// An owner-drawn content shows no text, so the item carries its id itself.
class FixedItem final : public ZeListBoxItem
{
public:
    FixedItem(const char* text, int32_t w, int32_t h)
        : m_id(ZeString::FromUTF8(text))
    {
        content.Edit().SetOwnerDraw(new FixedDraw(w, h), true);
    }
    ZeString GetId() const override { return m_id; }

private:
    ZeString m_id;
};

// A list box in a headless window, laid out by hand in a client rectangle at the window's origin.
struct ListWindow
{
    std::unique_ptr<ZeControl> window;
    ZeListBox* list = nullptr;
    int selectionEvents = 0;
    int checkEvents = 0;
    int activations = 0;
    std::vector<std::pair<int64_t, int32_t>> moves;

    ListWindow(StyledScope& scope, int32_t count)
        : window(scope.MakeWindow("W"))
    {
        scope.system.CreateNativeWindow(window.get());
        list = new ZeListBox(window.get(), ZeString("list"));
        for (int32_t i = 0; i < count; ++i)
            list->AddItem(new FixedItem(std::to_string(i).c_str(), 40, 16));
        list->itemHeight = 20;
        list->itemOptions |= ZeItemControl::kItemHeightInPixels;
        list->SelectionChangedEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++selectionEvents; });
        list->CheckChangedEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++checkEvents; });
        list->ItemMovedEvent.AddHandler(window.get(),
                                        [this](ZeControlEventArgs& a) { moves.emplace_back(a.code, a.point.x); });
    }
    void Layout(int32_t width = 300, int32_t height = 100)
    {
        list->size = ZeSize{width, height};
        list->clientRect = ZeRect{0, 0, width - 1, height - 1};
        list->Actualise();
    }
    // The order of the item texts.
    std::string Order() const
    {
        std::string s;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            s += list->GetItem(i)->GetId().ToUTF8();
        return s;
    }
    std::string Selected() const
    {
        std::string s;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (list->GetItem(i)->IsSelected())
                s += std::to_string(i);
        return s;
    }
    ZePoint RowPoint(int32_t index) const
    {
        const ZeRect r = list->GetItemRect(index);
        return ZePoint{r.x1 + 30, r.y1 + 5};
    }
    void Click(int32_t index, uint8_t modifiers = 0)
    {
        const ZePoint p = RowPoint(index);
        controlstest::Send(*list, Message(ZeControlMessage::LeftDown, p.x, p.y, modifiers));
        controlstest::Send(*list, Message(ZeControlMessage::LeftUp, p.x, p.y, modifiers));
    }
    void Key(int32_t key, uint8_t modifiers = 0)
    {
        ZeControlMessage m = Message(ZeControlMessage::KeyDown, 0, 0, modifiers);
        m.key = key;
        list->OnMessage(m);
    }
    void Tick() { ZeGlobalEventQueue().Run(); }
};

TEST(ZeListModel, MovesShiftTheItemsBetweenAndIndexOfFindsPointersOnly)
{
    ZeListBoxModel model;
    for (const char* t : {"0", "1", "2", "3", "4"})
        model.Add(new ZeListBoxItem(ZeString::FromUTF8(t)));
    EXPECT_EQ(model.MoveItem(4, 1), 1);
    std::string order;
    for (int32_t i = 0; i < model.GetCount(); ++i)
        order += model.GetItem(i)->GetId().ToUTF8();
    EXPECT_EQ(order, "04123");
    // Out of range ends are cut, the answer is the index asked for.
    EXPECT_EQ(model.MoveItem(0, 99), 99);
    EXPECT_EQ(model.GetItem(4)->GetId(), ZeString("0"));
    EXPECT_EQ(model.IndexOf(model.GetItem(2)), 2);
    EXPECT_EQ(model.IndexOf(nullptr), -1);
    ZeListBoxItem stranger(ZeString("x"));
    EXPECT_EQ(model.IndexOf(&stranger), -1);
}

TEST(ZeListControl, SetItemsReplacesTheArrayOfTheModel)
{
    StyledScope scope;
    ListWindow w(scope, 3);
    ZeListBoxModel* before = &w.list->GetItems();
    ZeArray<ZeListItem*> items;
    items.Add(new ZeListBoxItem(ZeString("p")));
    items.Add(new ZeListBoxItem(ZeString("q")));
    w.list->SetItems(std::move(items), true);
    EXPECT_EQ(&w.list->GetItems(), before);
    EXPECT_EQ(w.Order(), "pq");
    // A list on a model it does not own gets an array model of its own.
    ZeListBoxModel outside(false);
    ZeListBoxItem kept(ZeString("k"));
    outside.Add(&kept);
    ZeListControl plain(w.window.get(), ZeString("plain"));
    plain.SetModel(&outside, false);
    ZeArray<ZeListItem*> more;
    more.Add(new ZeListBoxItem(ZeString("m")));
    plain.SetItems(std::move(more), true);
    EXPECT_NE(plain.GetModel(), &outside);
    EXPECT_EQ(plain.GetCount(), 1);
    EXPECT_EQ(outside.GetCount(), 1);
    plain.SetModel(nullptr, false);
}

TEST(ZeListModel, StandardItemsMirrorTheirStatesAndContentItemsKeepTheirDefaults)
{
    bool checked = false;
    bool selected = false;
    ZeListBoxItem item(ZeString("Row"));
    item.BindCheck(&checked);
    item.BindSelected(&selected);
    item.SetCheck(2);
    item.SetSelected(true);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(selected);
    EXPECT_EQ(item.GetState(), 2 | 4 | 8 | 32);
    item.SetCheck(0);
    EXPECT_FALSE(checked);

    ZeContentItem content;
    EXPECT_EQ(content.itemFlags, 256);
    EXPECT_EQ(content.itemValue, 1);
    EXPECT_EQ(content.content.Get()->alignment, 1);
    EXPECT_NE(content.content.Get()->textFlags & 16, 0); // one line
    content.content.SetText(ZeString("Shown"));
    EXPECT_EQ(content.GetId(), ZeString("Shown"));
    content.text = ZeString("Named");
    EXPECT_EQ(content.GetId(), ZeString("Named"));
    EXPECT_EQ(content.CompareText(ZeString("NAMED")), 0);
}

TEST(ZeListControl, RowsColumnsAndTheScrollTotal)
{
    StyledScope scope;
    ListWindow w(scope, 10);
    w.list->columnCount = 3;
    w.Layout(300, 50);
    ASSERT_EQ(w.list->rowHeight, 20);
    EXPECT_EQ(w.list->columnWidth, 100);
    // Four rows of 20 pixels.
    EXPECT_EQ(w.list->scrollBar->maximum, 79);
    EXPECT_EQ(w.list->scrollBar->pageSize, 50);
    // Item 7: row 2, column 1.
    EXPECT_EQ(w.list->GetItemRect(7), (ZeRect{100, 40, 199, 59}));
    EXPECT_EQ(w.list->GetItemAtPoint(ZePoint{150, 45}), 7);
    EXPECT_EQ(w.list->GetItemAtPoint(ZePoint{250, 65}), -1); // row 3, column 2: item 11
    EXPECT_EQ(w.list->GetItemRect(10), (ZeRect{0, 0, -1, -1}));
}

TEST(ZeListControl, TheColumnCountFollowsTheWidestItem)
{
    struct Case
    {
        const char* name;
        int32_t items;
        int32_t columns;
        int32_t width;
    };
    const Case cases[] = {{"ten items", 10, 3, 100}, {"two items", 2, 2, 150}, {"one item", 1, 1, 300}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        ListWindow w(scope, 0);
        for (int32_t i = 0; i < c.items; ++i)
            w.list->AddItem(new FixedItem("x", 80, 12));
        w.list->listFlags |= ZeListControl::kComputeColumnCount;
        w.Layout(300, 100);
        EXPECT_EQ(w.list->columnCount, c.columns);
        EXPECT_EQ(w.list->columnWidth, c.width);
    }
}

TEST(ZeListControl, ScrollingBeforeTheFirstLayoutHappensAfterIt)
{
    StyledScope scope;
    ListWindow w(scope, 30);
    int scrolled = 0;
    w.list->ScrolledEvent.AddHandler(w.window.get(), [&scrolled](ZeControlEventArgs&) { ++scrolled; });
    w.list->ScrollToItem(12);
    EXPECT_EQ(w.list->pendingScroll, 12);
    EXPECT_EQ(w.list->scrollBar->position, 0);
    w.Layout(300, 100);
    EXPECT_EQ(w.list->pendingScroll, -1);
    EXPECT_EQ(w.list->scrollBar->position, 240);
    EXPECT_EQ(w.list->GetFirstVisibleIndex(), 12);
    w.Tick();
    EXPECT_EQ(scrolled, 1);
    // Bringing item 0 into view scrolls back to the top; item 13 is already visible.
    w.list->EnsureItemVisible(13);
    EXPECT_EQ(w.list->scrollBar->position, 240);
    w.list->EnsureItemVisible(0);
    EXPECT_EQ(w.list->scrollBar->position, 0);
}

TEST(ZeListControl, ShiftExtendsFromTheAnchorCtrlInvertsAndCtrlAPostsOneEvent)
{
    StyledScope scope;
    ListWindow w(scope, 8);
    w.list->listFlags |= ZeListControl::kMultiSelect;
    w.Layout(300, 200);
    w.Click(2);
    EXPECT_EQ(w.Selected(), "2");
    w.Click(6, kModifierShift);
    EXPECT_EQ(w.Selected(), "23456");
    EXPECT_EQ(w.list->GetSelection(), 6);
    w.Click(0, kModifierShift);
    EXPECT_EQ(w.Selected(), "012");
    w.Click(5, kModifierControl);
    EXPECT_EQ(w.Selected(), "0125");
    w.Click(1, kModifierControl);
    EXPECT_EQ(w.Selected(), "025");
    w.Tick();
    w.selectionEvents = 0;
    w.Key('A', kModifierControl);
    EXPECT_TRUE(w.list->AreAllSelected());
    w.Tick();
    EXPECT_EQ(w.selectionEvents, 1);
    w.Key(VK_ESCAPE);
    EXPECT_EQ(w.Selected(), "");
    w.Tick();
    EXPECT_EQ(w.selectionEvents, 1);
    // A plain click selects that item alone.
    w.Click(3);
    EXPECT_EQ(w.Selected(), "3");
}

// A list that is a pop-up window of its own keeps the other selected items when a selected item that
// is not the current one is clicked; placed in a host's window it is no pop-up, and the click
// selects that item alone.
TEST(ZeListControl, APopUpListKeepsTheSelectionUnlessItSitsInAHostsWindow)
{
    StyledScope scope;
    struct Case
    {
        const char* name;
        ZeNativeWindowId host;
        const char* selected;
    };
    const Case cases[] = {{"pop-up", 0, "25"}, {"in a host's window", 0x4200001, "2"}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ZeListBox list(&scope.root, ZeString("list"));
        list.style = scope.style.get();
        scope.system.CreateNativeWindow(&list);
        list.SetHostWindow(k.host);
        ASSERT_EQ(list.flags.embedded, k.host != 0);
        for (int32_t i = 0; i < 8; ++i)
            list.AddItem(new FixedItem(std::to_string(i).c_str(), 40, 16));
        list.itemHeight = 20;
        list.itemOptions |= ZeItemControl::kItemHeightInPixels;
        list.listFlags |= ZeListControl::kMultiSelect;
        list.size = ZeSize{300, 200};
        list.clientRect = ZeRect{0, 0, 299, 199};
        list.Actualise();
        const auto click = [&list](int32_t index, uint8_t modifiers)
        {
            const ZeRect r = list.GetItemRect(index);
            controlstest::Send(list, Message(ZeControlMessage::LeftDown, r.x1 + 30, r.y1 + 5, modifiers));
            controlstest::Send(list, Message(ZeControlMessage::LeftUp, r.x1 + 30, r.y1 + 5, modifiers));
        };
        click(2, 0);
        click(5, kModifierControl);
        click(2, 0);
        std::string selected;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->IsSelected())
                selected += std::to_string(i);
        EXPECT_EQ(selected, k.selected);
        ZeGlobalEventQueue().Run();
    }
}

TEST(ZeListControl, DraggingSelectedItemsUpKeepsTheirOrder)
{
    StyledScope scope;
    ListWindow w(scope, 5);
    w.list->listFlags |= ZeListControl::kMultiSelect | ZeListControl::kItemMovable;
    w.Layout(300, 200);
    w.Click(1);
    w.Click(3, kModifierControl);
    ASSERT_EQ(w.Selected(), "13");
    // Press on item 3 and drag two rows up.
    const ZePoint from = w.RowPoint(3);
    const ZePoint to = w.RowPoint(1);
    controlstest::Send(*w.list, Message(ZeControlMessage::LeftDown, from.x, from.y));
    controlstest::Send(*w.list, Message(ZeControlMessage::MouseMove, to.x, to.y));
    EXPECT_EQ(w.Order(), "13024");
    EXPECT_EQ(w.Selected(), "01");
    controlstest::Send(*w.list, Message(ZeControlMessage::LeftUp, to.x, to.y));
    w.Tick();
    ASSERT_EQ(w.moves.size(), 1u);
    EXPECT_EQ(w.moves[0], (std::pair<int64_t, int32_t>{3, 1}));
    EXPECT_EQ(w.list->moveStart, -1);
}

TEST(ZeListControl, ASingleSelectionMovesTheGrabbedItem)
{
    StyledScope scope;
    ListWindow w(scope, 5);
    w.list->listFlags |= ZeListControl::kItemMovable;
    w.Layout(300, 200);
    const ZePoint from = w.RowPoint(4);
    const ZePoint to = w.RowPoint(1);
    controlstest::Send(*w.list, Message(ZeControlMessage::LeftDown, from.x, from.y));
    controlstest::Send(*w.list, Message(ZeControlMessage::MouseMove, to.x, to.y));
    EXPECT_EQ(w.Order(), "04123");
    EXPECT_EQ(w.list->GetSelection(), 1);
    // While held, the grabbed row follows the pointer and the cursor says so.
    EXPECT_EQ(w.list->GetHitTestCode(to, nullptr), 9);
    controlstest::Send(*w.list, Message(ZeControlMessage::LeftUp, to.x, to.y));
}

TEST(ZeListControl, ABoundSelectionFollowsItsIntInBothDirections)
{
    StyledScope scope;
    ListWindow w(scope, 6);
    w.Layout(300, 200);
    int32_t outside = 3;
    w.list->SetSelection(ZeValueRef<int32_t>(&outside), false);
    EXPECT_EQ(w.list->GetSelection(), 3);
    outside = 5;
    EXPECT_EQ(w.list->GetSelection(), 5);
    w.Click(2);
    EXPECT_EQ(outside, 2);
    // An assigning record writes into the bound int; an own-storage record unbinds.
    w.list->SetSelection(ZeValueRef<int32_t>(4), false);
    EXPECT_EQ(outside, 4);
    w.list->SetSelection(ZeValueRef<int32_t>(), false);
    outside = 0;
    EXPECT_EQ(w.list->GetSelection(), 4);
    // Indexes outside the list change nothing.
    w.list->SetSelection(ZeValueRef<int32_t>(9), false);
    EXPECT_EQ(w.list->GetSelection(), 4);
}

TEST(ZeListControl, KeysMoveTheSelectionAndStopAtTheEnds)
{
    struct Case
    {
        const char* name;
        int32_t start;
        int32_t key;
        int32_t expected;
    };
    const Case cases[] = {
        {"down", 2, VK_DOWN, 3},
        {"up on the first", 0, VK_UP, 0},
        {"down on the last", 9, VK_DOWN, 9},
        {"page down on the last", 9, VK_NEXT, 9},
        {"page down: page of 5 rows", 1, VK_NEXT, 6},
        {"home", 7, VK_HOME, 0},
        {"end", 3, VK_END, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        ListWindow w(scope, 10);
        w.Layout(300, 100);
        w.list->SelectIndex(c.start, false);
        w.Key(c.key);
        EXPECT_EQ(w.list->GetSelection(), c.expected);
    }
}

TEST(ZeListControl, TheWheelScrollsAListWithHiddenRowsAndPassesOnOverOneThatShowsThemAll)
{
    // Rows of 20 pixels in a list 100 pixels high: 10 rows scroll, 5 rows show whole and leave the
    // wheel to the page around the list; a modifier always leaves it to the base.
    struct Case
    {
        const char* name;
        int32_t count;
        uint8_t modifiers;
        int32_t answer;
        bool scrolls;
    };
    const Case cases[] = {
        {"rows hidden", 10, 0, 1, true},
        {"all rows shown", 5, 0, 0, false},
        {"no rows", 0, 0, 0, false},
        {"rows hidden, Ctrl held", 10, kModifierControl, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        ListWindow w(scope, c.count);
        w.Layout(300, 100);
        ZeControlMessage m = Message(ZeControlMessage::Wheel, 10, 10, c.modifiers);
        m.wheelDelta = -120;
        EXPECT_EQ(w.list->OnMessage(m), c.answer);
        EXPECT_EQ(w.list->scrollBar->position > 0, c.scrolls);
    }
}

TEST(ZeListControl, CheckBoxesToggleByClickAndEnterAndEnterActivatesOtherwise)
{
    StyledScope scope;
    ListWindow w(scope, 4);
    w.list->itemOptions |= ZeItemControl::kItemChecks;
    w.Layout(300, 100);
    const ZeRect box = w.list->GetCheckBoxRect(1);
    ASSERT_LE(box.x1, box.x2);
    EXPECT_EQ(box.x1, w.list->itemMargin);
    controlstest::Send(*w.list, Message(ZeControlMessage::LeftDown, box.x1 + 1, box.y1 + 1));
    EXPECT_EQ(w.list->GetItem(1)->GetCheck(), 1);
    EXPECT_EQ(w.list->GetSelection(), 0); // the check box press does not select
    EXPECT_EQ(w.list->GetHitTestCode(ZePoint{box.x1 + 1, box.y1 + 1}, nullptr), 4);
    w.list->GetItem(2)->SetEnabled(0);
    const ZeRect off = w.list->GetCheckBoxRect(2);
    EXPECT_EQ(w.list->GetHitTestCode(ZePoint{off.x1 + 1, off.y1 + 1}, nullptr), 5);
    w.Key(VK_RETURN);
    EXPECT_EQ(w.list->GetItem(0)->GetCheck(), 1);
    w.Tick();
    EXPECT_EQ(w.checkEvents, 2);
    // Without check boxes Enter activates the item.
    w.list->itemOptions = static_cast<uint8_t>(w.list->itemOptions & ~ZeItemControl::kItemChecks);
    w.list->ItemActivatedEvent.AddHandler(w.window.get(), [&w](ZeControlEventArgs&) { ++w.activations; });
    w.Key(VK_RETURN);
    w.Tick();
    EXPECT_EQ(w.activations, 1);
}

TEST(ZeListControl, WindowStateRoundTripsSelectionChecksAndMultipleSelection)
{
    StyledScope scope;
    ZeXMLElement state;
    {
        ListWindow w(scope, 5);
        w.list->listFlags |= ZeListControl::kMultiSelect;
        w.list->itemOptions |= ZeItemControl::kItemChecks;
        w.Layout();
        w.Click(1);
        w.Click(3, kModifierControl);
        w.list->SetItemCheck(4, 2, false);
        EXPECT_TRUE(w.list->SaveState(state));
    }
    EXPECT_EQ(state.GetAttributeString(ZeHashedString(ZeString("selected")), ZeString()), ZeString("3"));
    int32_t items = 0;
    ZeXMLSubItemIterator it;
    it.Start(state, ZeString("item"));
    while (it.Next())
        ++items;
    EXPECT_EQ(items, 3);
    ListWindow back(scope, 5);
    back.list->listFlags |= ZeListControl::kMultiSelect;
    back.list->itemOptions |= ZeItemControl::kItemChecks;
    back.Layout();
    back.list->GetItem(0)->SetCheck(1);
    back.list->LoadState(state);
    EXPECT_EQ(back.Selected(), "13");
    EXPECT_EQ(back.list->GetSelection(), 3);
    EXPECT_EQ(back.list->GetItem(0)->GetCheck(), 0);
    EXPECT_EQ(back.list->GetItem(4)->GetCheck(), 2);
}

TEST(ZeListBox, TheLayoutWordBuildsItemsAndKeepsAnOutOfRangeSelection)
{
    struct Case
    {
        const char* name;
        const char* xml;
        int32_t selected;
    };
    const Case cases[] = {
        {"selected 5 of three",
         "<listbox selected=\"5\"><item text=\"a\"/><item text=\"b\"/><item text=\"c\"/></listbox>", 0},
        {"selected 2 of three",
         "<listbox selected=\"2\"><item text=\"a\"/><item text=\"b\"/><item text=\"c\"/></listbox>", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
        ZeXMLElement root;
        const std::string wrapped = std::string("<w>") + c.xml + "</w>";
        controlstest::Parse(root, wrapped.c_str());
        ZeControl::CreateChildren(window.get(), root, false);
        ASSERT_EQ(window->children.Count(), 1);
        auto* list = dynamic_cast<ZeListBox*>(window->children[0]);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->GetItem(1)->GetId(), ZeString("b"));
        EXPECT_EQ(list->GetSelection(), c.selected);
    }
}

TEST(ZeListBox, ItemPropertiesAndTheCheckBoxOption)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement root;
    controlstest::Parse(root, "<w><listbox checkboxes=\"1\" multiselect=\"1\"><item text=\"a\" check=\"2\"/>"
                              "<item text=\"b\" enabled=\"0\" hascheckbox=\"0\"/><item text=\"c\" selected=\"1\"/>"
                              "</listbox></w>");
    ZeControl::CreateChildren(window.get(), root, false);
    auto* list = dynamic_cast<ZeListBox*>(window->children[0]);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->ShowsCheckBoxes());
    EXPECT_TRUE(list->IsMultiSelect());
    EXPECT_EQ(list->GetItem(0)->GetCheck(), 2);
    EXPECT_FALSE(list->GetItem(1)->IsEnabled());
    EXPECT_FALSE(list->GetItem(1)->HasCheckBox());
    EXPECT_TRUE(list->GetItem(2)->IsSelected());
    EXPECT_EQ(list->FindItemById(ZeString("C")), 2);
    EXPECT_EQ(list->FindItemById(ZeString("d")), -1);
    list->SelectByKey(ZeString("B"), false);
    EXPECT_EQ(list->GetSelection(), 1);
    list->SelectByKey(ZeString("bb"), false);
    EXPECT_EQ(list->GetSelection(), 1);
    list->SelectByText(ZeString("a"), false);
    EXPECT_EQ(list->GetSelection(), 0);
}

TEST(ZeListControl, HelpNamesTheKindAndItsGestures)
{
    struct Case
    {
        const char* name;
        uint8_t flags;
        const char* title;
        int32_t items;
    };
    const Case cases[] = {{"single", 0, "Listbox", 5},
                          {"movable", ZeListControl::kItemMovable, "Listbox", 6},
                          {"multiple", ZeListControl::kMultiSelect, "Multi-selection listbox", 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        ListWindow w(scope, 1);
        w.list->listFlags |= c.flags;
        ZeXMLElement help;
        w.list->GetHelp(help);
        EXPECT_EQ(help.GetAttributeString(ZeHashedString(ZeString("controlname")), ZeString()),
                  ZeString::FromUTF8(c.title));
        EXPECT_EQ(help.GetSubItemCount(), c.items);
        EXPECT_TRUE(w.list->HasBuiltInHelp());
    }
}

TEST(ZeSearchListWindow, TypingNarrowsTheListInSourceOrder)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> owner = scope.MakeWindow("Owner");
    ZeArray<ZeString> sources;
    for (const char* t : {"Alpha", "beta", "Alphabet"})
        sources.Add(ZeString::FromUTF8(t));
    struct Case
    {
        const char* name;
        const char* search;
        bool beginning;
        std::vector<int32_t> rows;
    };
    const std::vector<Case> cases = {{"empty shows all", "", true, {0, 1, 2}},
                                     {"prefix", "alp", true, {0, 2}},
                                     {"contained", "ET", false, {1, 2}},
                                     {"no prefix match inside", "bet", true, {1}},
                                     {"nothing", "zzz", false, {}}};
    ZeSearchListWindow window(owner.get(), ZeString("Search"), ZeString("Choose"), sources, true, true);
    EXPECT_EQ(window.list->GetCount(), 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        window.matchBeginning = c.beginning;
        window.SetSearchText(ZeString::FromUTF8(c.search));
        ASSERT_EQ(window.list->GetCount(), static_cast<int32_t>(c.rows.size()));
        for (size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(window.list->GetItem(static_cast<int32_t>(r))->GetId(), sources[c.rows[r]]);
        if (c.rows.empty())
        {
            EXPECT_EQ(window.GetSelectedSourceIndex(), -1);
        }
    }
    window.matchBeginning = false;
    window.SetSearchText(ZeString("ET"));
    window.SelectText(ZeString("alphabet"));
    EXPECT_EQ(window.GetSelectedSourceIndex(), 2);
    EXPECT_EQ(window.GetSelectedText(), ZeString("Alphabet"));
    EXPECT_EQ(window.search->GetText(), ZeString("ET"));
    // Typing into the field narrows the list at the next frame tick.
    window.SetSearchText(ZeString());
    ZeControlMessage typed;
    typed.code = ZeControlMessage::Character;
    typed.character = u'b';
    window.search->OnMessage(typed);
    EXPECT_EQ(window.list->GetCount(), 3);
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(window.list->GetCount(), 2);
    EXPECT_EQ(window.list->GetItem(0)->GetId(), sources[1]);
}

TEST(ZeListBox, PaintsRowsChecksAndTheSelection)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    scope.system.CreateNativeWindow(window.get());
    auto* list = new ZeListBox(window.get(), ZeString("list"));
    for (const char* t : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota"})
        list->AddText(ZeString::FromUTF8(t));
    list->itemOptions |= ZeItemControl::kItemChecks;
    list->GetItem(1)->SetCheck(1);
    list->GetItem(3)->SetEnabled(0);
    list->minimalClientSize = {160, 100};
    list->minVisibleRows = 5;
    window->SetOverlayControl(list);
    window->ShowWindow();
    list->SelectIndex(2, false);
    scope.system.ProcessMessages();
    scope.system.Frame(window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("listbox.png")));
    EXPECT_GT(list->rowHeight, 0);
    EXPECT_TRUE(list->scrollBar->IsNeeded());
    // The selected row differs from an unselected one at the same x.
    const ZeRect selectedRow = list->GetItemRect(2);
    const ZeRect plainRow = list->GetItemRect(4);
    const int32_t x = selectedRow.x2 - 4;
    const ZePoint at = list->windowPosition;
    const uint32_t* pixels = shot->GetPixels();
    const int32_t width = shot->GetWidth();
    EXPECT_NE(pixels[(at.y + selectedRow.y1 + 2) * width + at.x + x],
              pixels[(at.y + plainRow.y1 + 2) * width + at.x + x]);
}
TEST(ZeListBox, TheExtraItemStaysLastAndShowsTheAddIcon)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    scope.system.CreateNativeWindow(window.get());
    ZeListBox* list = ZeListBox::ZeListBox_WithExtraItem(window.get(), ZeString("list"));
    auto& model = static_cast<ZeExtraItemListModel&>(list->GetItems());
    ASSERT_EQ(list->GetCount(), 1) << "an empty array lists the extra item alone";
    ZeListItem* extra = list->GetItem(0);
    ASSERT_EQ(extra, &model.GetExtraItem());
    const ZeContent* shown = extra->GetContent().Get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pictureIndex, 12) << "the add icon";
    EXPECT_TRUE(extra->GetContent().GetText().IsEmpty());

    for (const char* t : {"Alpha", "Beta", "Gamma"})
        list->AddText(ZeString::FromUTF8(t));
    EXPECT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->GetItem(3), extra);
    EXPECT_EQ(model.IndexOf(extra), 3);
    EXPECT_EQ(model.IndexOf(list->GetItem(1)), 1);
    // Moves keep the extra row last.
    EXPECT_FALSE(model.CanMoveItem(3));
    EXPECT_FALSE(model.CanDragItem(3));
    EXPECT_EQ(model.MoveItem(3, 0), -1);
    EXPECT_EQ(model.MoveItem(0, 3), 2);
    EXPECT_EQ(list->GetItem(2)->GetId().ToUTF8(), "Alpha");
    EXPECT_EQ(list->GetItem(3), extra);
    list->ClearItems();
    EXPECT_EQ(list->GetCount(), 1) << "clearing keeps the extra item";
    list->AddText(ZeString("Alpha"));

    list->minimalClientSize = {160, 60};
    window->SetOverlayControl(list);
    window->ShowWindow();
    list->SelectIndex(0, false);
    scope.system.ProcessMessages();
    scope.system.Frame(window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("listbox_extra_item.png")));
    // The extra row paints its icon: its middle differs from the list's empty background below.
    const ZeRect row = list->GetItemRect(1);
    const ZePoint at = list->windowPosition;
    const uint32_t* pixels = shot->GetPixels();
    const int32_t width = shot->GetWidth();
    bool marked = false;
    for (int32_t x = row.x1; x < row.x2 && !marked; ++x)
        marked =
            pixels[(at.y + (row.y1 + row.y2) / 2) * width + at.x + x] != pixels[(at.y + row.y2 + 6) * width + at.x + x];
    EXPECT_TRUE(marked);
}
} // namespace
