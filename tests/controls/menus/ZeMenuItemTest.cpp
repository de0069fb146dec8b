/*
 * Checks menu items at three levels: the row markup they build, the state bits they report, and
 * the lifetime of what is attached to them. Most tests build an item directly and read it back
 * through its getters. The height test also needs a control, whose replaced paint dispatch hands
 * out drawers backed by a fixed test style and counts them. Counters incremented in destructors
 * show when owned objects die. The last test ties the icon name table to both the row markup and
 * the document's icon lookup.
 */
#include "bindings/ZeValueBindingEnum.h"
#include "controls/menus/ZeMenu.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeControlDrawerToZeBitmap.h"
#include "drawing/ZeSTMLDocument.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControl.h"
#include "gui/ZePaintDispatch.h"
#include "tests/drawing/ZeSTMLTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

TEST(ZeMenuItem, RowTextWithAndWithoutIcon)
{
    ZeString row;
    // Index -1 leaves the icon cell empty but keeps its width, so texts line up with rows that
    // have an icon. The caption is escaped, so its angle brackets show as text instead of being
    // parsed as tags.
    ZeMenuItem::BuildRowText(row, ZeString("Save <all>"), -1, false);
    EXPECT_EQ(row, ZeString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                            "fillalpha=50 padding=3><center></center></td><td valign=center><left>Save "
                            "&lt;all&gt;</td></tr>"));
    // Index 2 is written by name, here "up", and the last argument puts an opening bold tag before
    // the caption.
    ZeMenuItem::BuildRowText(row, ZeString("Up"), 2, true);
    EXPECT_EQ(row, ZeString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                            "fillalpha=50 padding=3><center><img icon=up align=center valign=center></center></td>"
                            "<td valign=center><left><b>Up</td></tr>"));
}

TEST(ZeMenuItem, NewItemsReportTheDefaultStateAndShareTheirContent)
{
    ZeMenuItem item(ZeString("Open"), 35, 42, false);
    EXPECT_EQ(item.GetState(), 0x24);
    EXPECT_EQ(item.GetValue(), 42);
    ZeContentPtr a = item.GetContent();
    ZeContentPtr b = item.GetContent();
    // Both calls must return the same object, not two equal ones.
    EXPECT_EQ(a.Get(), b.Get());
    ASSERT_NE(a.Get(), nullptr);
    item.SetCheck(2);
    item.SetSelected(true);
    // Check value 2 sits in the low two bits, next to 4 for enabled, 8 for selected and 32 for the
    // check box.
    EXPECT_EQ(item.GetState(), 2 | 4 | 8 | 32);
}

namespace
{
// The smallest item: the interface's own answers everywhere.
class PlainItem final : public ZeListItem
{
public:
    // Content is the one thing an item has to supply here; the answers tested below come from the
    // base class.
    ZeContentPtr GetContent() const override { return ZeContentPtr(); }
};

class CountedObject final : public ZeObject
{
public:
    // The counter is kept by address, so it must outlive every object that reports to it.
    explicit CountedObject(int* deletions)
        : m_deletions(deletions)
    {
    }
    ~CountedObject() override { ++*m_deletions; }

private:
    int* m_deletions;
};
} // namespace

TEST(ZeMenuItem, TheItemInterfaceAnswersTheDefaultsOfAnEmptyItem)
{
    PlainItem item;
    EXPECT_EQ(item.GetState(), 0x24);
    EXPECT_TRUE(item.HasCheckBox());
    EXPECT_EQ(item.GetCheck(), 0);
    EXPECT_TRUE(item.IsEnabled());
    EXPECT_FALSE(item.IsSelected());
    item.SetSelected(true); // the base keeps no state
    EXPECT_FALSE(item.IsSelected());
    EXPECT_TRUE(item.CanMove());
    EXPECT_TRUE(item.CanDrag());
    EXPECT_EQ(item.MeasureHeight(nullptr, 100, false), 0);
    // Items are identified by what they show: an item without content has the empty id.
    EXPECT_TRUE(item.HasId());
    EXPECT_TRUE(item.GetId().IsEmpty());
    EXPECT_FALSE(item.OnClick(nullptr));
    EXPECT_FALSE(item.OnDoubleClick(nullptr));
    EXPECT_FALSE(item.OnRightClick(nullptr));
}

TEST(ZeMenuItem, SettersChangeTheStateBits)
{
    struct Case
    {
        const char* name;
        void (*change)(ZeMenuItem&);
        uint8_t expected;
    };
    // Each value is 0x24 (enabled 4, check box 32) with the change applied. For "all", check 1,
    // selected 8 and the spare bit 16 are added: 0x24 + 0x19 = 0x3D.
    const Case cases[] = {
        {"checked", [](ZeMenuItem& i) { i.SetCheck(1); }, 0x25},
        {"grayed", [](ZeMenuItem& i) { i.SetCheck(2); }, 0x26},
        {"disabled", [](ZeMenuItem& i) { i.SetEnabled(0); }, 0x20},
        {"selected", [](ZeMenuItem& i) { i.SetSelected(true); }, 0x2C},
        {"no check box", [](ZeMenuItem& i) { i.SetHasCheckBox(0); }, 0x04},
        {"all", [](ZeMenuItem& i) { i.SetCheck(1), i.SetSelected(true), i.spare = 1; }, 0x3D},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh item per case keeps one case's bits out of the next.
        ZeMenuItem item(ZeString("Row"), -1, 0, false);
        c.change(item);
        EXPECT_EQ(item.GetState(), c.expected);
        EXPECT_EQ(item.GetCheck(), c.expected & 3);
        EXPECT_EQ(item.IsEnabled(), (c.expected & 4) != 0);
        EXPECT_EQ(item.IsSelected(), (c.expected & 8) != 0);
        EXPECT_EQ(item.HasCheckBox(), (c.expected & 32) != 0);
    }
}

// The paint strategy of a window whose drawers answer the style questions with the test style.
class StyleDispatch final : public ZePaintDispatch
{
public:
    ZeDrawer* CreateDrawer(ZeControl* control) override
    {
        ++created;
        auto* drawer = new ZeControlDrawerToZeBitmap(control, nullptr, 0);
        // The drawer has no bitmap of its own and refers to this object's style member, so it must
        // be deleted before the dispatch is.
        drawer->SetTargetDrawer(&style);
        return drawer;
    }
    void DeleteDrawer(ZeControl*, ZeDrawer* drawer) noexcept override
    {
        ++deleted;
        delete drawer;
    }
    stmltest::StyleDrawer style;
    int created = 0;
    int deleted = 0;
};

TEST(ZeMenuItem, HeightIsTheContentsNaturalHeightForTheList)
{
    ze::test::FontWorld fonts; // before the style drawer's fonts, which go first
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl list(&root, ZeString("list"));
    auto owned = std::make_unique<StyleDispatch>();
    // The raw pointer is taken before ownership moves to the list, and stays usable only while the
    // list keeps this dispatch.
    StyleDispatch* dispatch = owned.get();
    list.paintDispatch = std::move(owned);

    ZeMenuItem oneLine(ZeString("Open"), 35, 1, false);
    ZeMenuItem twoLines(ZeString("Open"), ZeString("Opens a file from the disk."), 35, 2);
    ZeMenuItem plain(ZeContentPtr(ZeString("Open"), 24), 3);
    ZeMenuItem empty(ZeContentPtr(), 4);
    const int32_t h1 = oneLine.MeasureHeight(&list, 0, false);
    const int32_t h2 = twoLines.MeasureHeight(&list, 0, false);
    // The text's line (13-pixel font) in a cell padded by 3 on each side.
    EXPECT_GE(h1, dispatch->style.LineHeight(0) + 6);
    EXPECT_GT(h2, h1);
    // A plain text: its line and the content's borders, as the style's drawer measures it.
    ZeControlDrawerToZeBitmap probe(&list, nullptr, 0);
    probe.SetTargetDrawer(&dispatch->style);
    const ZeContentPtr text = plain.GetContent();
    // The cast is needed because GetHeight is not callable on the const content that the const
    // handle gives.
    const int32_t expected = const_cast<ZeContent*>(text.Get())->GetHeight(text, probe);
    EXPECT_GT(expected, dispatch->style.LineHeight(0));
    EXPECT_EQ(plain.MeasureHeight(&list, 0, false), expected);
    // One drawer for each of the three measured items. The probe was constructed directly, so it
    // bypasses the dispatch and isn't counted.
    EXPECT_EQ(dispatch->created, 3);
    EXPECT_EQ(dispatch->deleted, 3); // every drawer went back to the window
    EXPECT_EQ(empty.MeasureHeight(&list, 0, false), 0);
    // Without a control to measure for, the height is 0 even though the item has content.
    EXPECT_EQ(oneLine.MeasureHeight(nullptr, 0, false), 0);
}

TEST(ZeMenuItem, ItemsCompareByTheirContentTextsIgnoringCase)
{
    ZeMenuItem apple(ZeContentPtr(ZeString("apple"), 0), 0);
    ZeMenuItem banana(ZeContentPtr(ZeString("Banana"), 0), 0);
    ZeMenuItem upper(ZeContentPtr(ZeString("APPLE"), 0), 0);
    EXPECT_LT(apple.CompareItem(banana), 0);
    EXPECT_GT(banana.CompareItem(apple), 0);
    EXPECT_EQ(apple.CompareItem(upper), 0);
    EXPECT_EQ(banana.CompareText(ZeString("banana")), 0);
    EXPECT_LT(apple.CompareText(ZeString("b")), 0);
    // A content whose text comes from its callback compares by the callback's answer.
    ZeContentPtr called(ZeString("zzz"), 0);
    called.Edit().SetTextCallback([](const ZeContentPtr&) { return ZeString("Aardvark"); });
    ZeMenuItem calledItem(called, 0);
    // The stored "zzz" would sort after "apple"; the callback's "Aardvark" sorts before it.
    EXPECT_LT(calledItem.CompareItem(apple), 0);
}

TEST(ZeMenuItem, OwnedAttachmentsGoWithTheItem)
{
    int deletions = 0;
    {
        ZeMenuItem item(ZeString("Row"), -1, 0, false);
        item.SetAttachedObject(new CountedObject(&deletions), true);
        item.SetAttachedObject(new CountedObject(&deletions), true); // replaces and deletes the first
        EXPECT_EQ(deletions, 1);
        item.slots.Insert(ZeMakeTag("TEST"),
                          ZeSlotValue::Object(new CountedObject(&deletions), ZeSlotOwnership::Owned));
        CountedObject borrowed(&deletions);
        item.slots.Insert(ZeMakeTag("BORR"), ZeSlotValue::Object(&borrowed, ZeSlotOwnership::Borrowed));
        EXPECT_EQ(deletions, 1);
        // Reset deletes the owned object and only forgets the borrowed one, so the count goes from
        // 1 to 2. It also empties the slot before the borrowed local dies, which happens before
        // the item's own destruction because locals go in reverse order.
        item.slots.Reset();
        EXPECT_EQ(deletions, 2);
        // Filled again so that the item's destructor, not Reset, has to delete a slot object.
        item.slots.Insert(ZeMakeTag("TEST"),
                          ZeSlotValue::Object(new CountedObject(&deletions), ZeSlotOwnership::Owned));
    }
    // The attached object, the slot's object and the borrowed local.
    EXPECT_EQ(deletions, 5);
}

TEST(ZeMenuItem, OneIconNameTableServesRowsBindingsAndMarkup)
{
    const ZeNameTable& table = GetNameTable(ZeNameTableId::StdIcon);
    ASSERT_EQ(table.nameCount, kZeStandardIconCount);
    for (int32_t i = 0; i < kZeStandardIconCount; ++i)
    {
        const ZeString name = ZeString::FromUTF8(ZeStandardIconNames[i]);
        SCOPED_TRACE(ZeStandardIconNames[i]);
        // Compares addresses: the table must point at the shared array itself, so that a copy
        // can't drift from it.
        EXPECT_EQ(table.names, &ZeStandardIconNames[0]);
        EXPECT_EQ(table.Lookup(name), i);
        EXPECT_EQ(ZeSTMLDocument::StdIconIndex(name), i);
    }
    ZeString row;
    // The last valid index still yields a name. The space in the searched text makes sure the name
    // ends there.
    ZeMenuItem::BuildRowText(row, ZeString("x"), kZeStandardIconCount - 1, false);
    EXPECT_NE(row.Find(ZeString("icon=stepsequencer ")), -1);
    // One past the end writes an empty icon name instead of reading beyond the array.
    ZeMenuItem::BuildRowText(row, ZeString("x"), kZeStandardIconCount, false);
    EXPECT_NE(row.Find(ZeString("<img icon= align")), -1);
}
