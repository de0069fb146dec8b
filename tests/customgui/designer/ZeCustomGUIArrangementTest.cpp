// Tests of the designer's arrangement actions and item size rules.
#include "customgui/designer/ZeCustomGUIArrangement.h"

#include "gui/ZeControl.h"

#include <gtest/gtest.h>

namespace
{
ZeArray<ZeCustomGUIItemPlace> Places(std::initializer_list<int32_t> starts, int32_t size)
{
    ZeArray<ZeCustomGUIItemPlace> items;
    for (int32_t start : starts)
    {
        ZeCustomGUIItemPlace item;
        item.x = item.y = start;
        item.width = item.height = size;
        item.selected = true;
        items.Add(item);
    }
    return items;
}
} // namespace

// "Auto X" spaces three items at 0, 50 and 200 (width 10) by (40 + 140) / 2 = 90; with Ctrl and
// Snap 8 the gap is 90 + 4 - 6 = 88; "Auto Y" with two selected items changes nothing; "Center X"
// centres one item of width 100 at 10 in 500 at 200.
TEST(ZeCustomGUIArrangementTest, ArrangementActionsSpaceAndCentreTheSelection)
{
    struct Case
    {
        const char* name;
        bool snap;
        int32_t expected[3];
    };
    const Case cases[] = {{"plain", false, {0, 100, 200}}, {"snapped", true, {0, 98, 196}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Out of order in the list: the action sorts by position.
        ZeArray<ZeCustomGUIItemPlace> items = Places({200, 0, 50}, 10);
        ZeCustomGUIArrangement::AutoSpace(items, false, c.snap, 8);
        EXPECT_EQ(items[1].x, c.expected[0]);
        EXPECT_EQ(items[2].x, c.expected[1]);
        EXPECT_EQ(items[0].x, c.expected[2]);
    }
    ZeArray<ZeCustomGUIItemPlace> two = Places({0, 50, 200}, 10);
    two[2].selected = false;
    ZeCustomGUIArrangement::AutoSpace(two, true, false, 8);
    EXPECT_EQ(two[1].y, 50);

    ZeArray<ZeCustomGUIItemPlace> one = Places({10}, 100);
    ZeCustomGUIArrangement::CenterSelection(one, false, 500);
    EXPECT_EQ(one[0].x, 200);
    EXPECT_EQ(one[0].y, 10);

    EXPECT_EQ(ZeCustomGUIArrangement::ConstrainKnobSize(ZeSize{40, 60}), (ZeSize{40, 40}));
    EXPECT_EQ(ZeCustomGUIArrangement::ConstrainImageItemSize(ZeSize{60, 10}, ZeSize{30, 40}), (ZeSize{60, 80}));
    EXPECT_EQ(ZeCustomGUIArrangement::ConstrainImageItemSize(ZeSize{60, 10}, ZeSize{0, 40}), (ZeSize{60, 10}));
}
