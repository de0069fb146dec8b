// Tests of the list's layout pass keeping its measure of the rows: clip-rectangle updates with nothing
// changed measure no item again; a new width, a changed text, new items or Actualise called by code do.
#include "ZeControlsTestSupport.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZeScrollBar.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::StyledScope;

// A text item that counts how often the list measures it.
class CountedItem final : public ZeListBoxItem
{
public:
    // The counter is borrowed and has to outlive the item.
    CountedItem(const char* text, int* counter)
        : ZeListBoxItem(ZeString::FromUTF8(text))
        , m_counter(counter)
    {
    }
    // The height comes from the base class, so counting leaves the layout the same as with plain
    // text items.
    int32_t MeasureHeight(ZeControl* list, int32_t availableWidth, bool isCurrent) override
    {
        ++*m_counter;
        return ZeListBoxItem::MeasureHeight(list, availableWidth, isCurrent);
    }

private:
    int* m_counter;
};

// Owns the window and, through it, the list under test. The items hold the address of the measures
// member, so an instance has to stay where it was built.
struct MeasuredList
{
    std::unique_ptr<ZeControl> window;
    ZeListBox* list = nullptr;
    int measures = 0;

    MeasuredList(StyledScope& scope, int32_t count)
        : window(scope.MakeWindow("W"))
    {
        scope.system.CreateNativeWindow(window.get());
        window->size = ZeSize{400, 300};
        // Rectangles include their last pixel: 0 to 399 is the width of 400 set above.
        window->clientRect = ZeRect{0, 0, 399, 299};
        window->clipRect = window->clientRect;
        list = new ZeListBox(window.get(), ZeString("list"));
        for (int32_t i = 0; i < count; ++i)
            list->AddItem(new CountedItem(("Row " + std::to_string(i)).c_str(), &measures));
    }
    // The list's layout pass at a width.
    void ClipUpdate(int32_t width)
    {
        // The height stays at 200, so two calls differ in the width alone.
        list->size = ZeSize{width, 200};
        list->UpdateClipRect();
    }
};

TEST(ZeListLayout, ClipUpdatesKeepTheMeasureUntilSomethingItDependsOnChanges)
{
    StyledScope scope;
    MeasuredList m(scope, 5);
    m.ClipUpdate(200);
    ASSERT_EQ(m.measures, 5);
    const int32_t rowHeight = m.list->rowHeight;
    ASSERT_GT(rowHeight, 0);
    // The maximum is the last pixel row, not the total height: rows 20 high would give 5 * 20 - 1
    // = 99.
    EXPECT_EQ(m.list->scrollBar->maximum, 5 * rowHeight - 1);

    struct Case
    {
        const char* name;
        void (*change)(MeasuredList&);
        int measured;
    };
    // The cases run in order on one list, each starting from the state the last one left. One
    // changed row makes the list measure all 5 again, and the added row makes it 6, so that case
    // has to stay last.
    const Case cases[] = {
        {"nothing changed", [](MeasuredList&) {}, 0},
        {"the same width again",
         [](MeasuredList& l) {
             l.list->size = ZeSize{200, 200};
         },
         0},
        {"a text replaced in place",
         [](MeasuredList& l)
         { static_cast<ZeListBoxItem*>(l.list->GetItem(2))->content.Edit().text = ZeString("Other"); },
         5},
        {"another current item", [](MeasuredList& l) { l.list->SelectIndex(3, false); }, 5},
        {"an item added", [](MeasuredList& l) { l.list->AddItem(new CountedItem("Row 5", &l.measures)); }, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change(m);
        // Reset after the change, so that only calls made by the layout pass below are counted.
        m.measures = 0;
        m.list->UpdateClipRect();
        EXPECT_EQ(m.measures, c.measured);
        EXPECT_EQ(m.list->rowHeight, rowHeight);
        // The count is read afresh because the last case leaves six rows.
        EXPECT_EQ(m.list->scrollBar->maximum, m.list->GetCount() * rowHeight - 1);
    }
    // A new width measures again; so does Actualise called by code, whatever changed.
    m.measures = 0;
    m.ClipUpdate(250);
    EXPECT_EQ(m.measures, 6);
    m.measures = 0;
    // The width is still 250 and no item changed, so the six new calls come from Actualise itself.
    m.list->Actualise();
    EXPECT_EQ(m.measures, 6);
}

TEST(ZeListLayout, TheKeptColumnCountFollowsANewWidth)
{
    StyledScope scope;
    MeasuredList m(scope, 12);
    // Set before the first pass, so that the column count already follows the width there.
    m.list->listFlags |= ZeListControl::kComputeColumnCount;
    m.ClipUpdate(200);
    const int32_t narrow = m.list->columnCount;
    m.measures = 0;
    // A pass without any measuring has to arrive at the same column count.
    m.list->UpdateClipRect();
    EXPECT_EQ(m.measures, 0);
    EXPECT_EQ(m.list->columnCount, narrow);
    m.ClipUpdate(390);
    EXPECT_GT(m.list->columnCount, narrow);
}

TEST(ZeListLayout, RowsAreAtLeastTheStandardRowHeight)
{
    // Items one pixel tall.
    class TinyItem final : public ZeListBoxItem
    {
    public:
        int32_t MeasureHeight(ZeControl*, int32_t, bool) override { return 1; }
    };
    StyledScope scope;
    // The list starts empty because a text row would raise the row height and hide the effect of
    // the tiny ones.
    MeasuredList m(scope, 0);
    for (int32_t i = 0; i < 3; ++i)
        m.list->AddItem(new TinyItem());
    m.ClipUpdate(200);
    // Shows that the standard height exceeds the items' own 1; otherwise the next check could not
    // tell the two apart.
    EXPECT_GT(m.list->GetRowHeight(), 1);
    EXPECT_EQ(m.list->rowHeight, m.list->GetRowHeight());
}

} // namespace
