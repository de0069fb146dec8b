// Tests of re-attaching item targets by their text IDs.
#include "customgui/items/ZeCustomGUI.h"

#include "gui/ZeControl.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>

namespace
{
struct RemapRig
{
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 6);
    ZeTestHost host{plugin};
    ZeString report;
    int32_t attachedTo = -1;

    RemapRig()
    {
        plugin->Setup();
        const char* names[] = {"Gain", "Drive", "Tone", "Mix", "Width", "Tone"};
        for (int32_t i = 0; i < 6; ++i)
            plugin->GetMultiParameter(i)->Name = ZeString::FromLatin1(names[i]);
    }
    void Remap(int32_t& index, ZeString& id)
    {
        ZeCustomGUI::RemapTarget(
            *plugin, index, id, ZeString("Knob 1"), [this](ZeMultiParameter& mp) { attachedTo = mp.GetIndex(); },
            report);
    }
};
} // namespace

TEST(ZeCustomGUITest, RemapTargetFollowsTheIDs)
{
    struct Case
    {
        int32_t index;
        const char* id;
        int32_t resultIndex;
        const char* resultId;
        const char* report;
    };
    const Case cases[] = {
        // Same name in other letter case: left alone.
        {1, "DRIVE", 1, "DRIVE", ""},
        // No ID (an older project): the current name becomes the ID, the index stays.
        {3, "", 3, "Mix", "Control Knob 1 had no text ID (older version), set to Mix\n"},
        // The multiparameter moved from 3 to 4.
        {3, "width", 4, "width", "Control Knob 1 with ID width remapped from 3 to 4\n"},
        // Two matches: each remaps, the last one wins.
        {0, "Tone", 5, "Tone",
         "Control Knob 1 with ID Tone remapped from 0 to 2\nControl Knob 1 with ID Tone remapped from 2 to 5\n"},
        {2, "Reverb", 2, "Reverb",
         "Control Knob 1 with ID Reverb (but currently Tone) cannot be remapped !!! No such MP found !!!\n"},
        // No target: skipped even with an ID.
        {-1, "Gain", -1, "Gain", ""},
        // An index past the multiparameters is a failed lookup when no name matches.
        {9, "Nothing", 9, "Nothing",
         "Control Knob 1 with ID Nothing (but currently ) cannot be remapped !!! No such MP found !!!\n"},
    };
    for (const Case& c : cases)
    {
        RemapRig rig;
        int32_t index = c.index;
        ZeString id = ZeString::FromLatin1(c.id);
        rig.Remap(index, id);
        EXPECT_EQ(index, c.resultIndex) << c.id;
        EXPECT_EQ(id, ZeString::FromLatin1(c.resultId)) << c.id;
        EXPECT_EQ(rig.report.ToUTF8(), c.report) << c.id;
    }
    RemapRig rig;
    int32_t index = 0;
    ZeString id("Width");
    rig.Remap(index, id);
    EXPECT_EQ(rig.attachedTo, 4);
}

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
TEST(ZeCustomGUITest, ArrangementActionsSpaceAndCentreTheSelection)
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
        ZeCustomGUI::AutoSpace(items, false, c.snap, 8);
        EXPECT_EQ(items[1].x, c.expected[0]);
        EXPECT_EQ(items[2].x, c.expected[1]);
        EXPECT_EQ(items[0].x, c.expected[2]);
    }
    ZeArray<ZeCustomGUIItemPlace> two = Places({0, 50, 200}, 10);
    two[2].selected = false;
    ZeCustomGUI::AutoSpace(two, true, false, 8);
    EXPECT_EQ(two[1].y, 50);

    ZeArray<ZeCustomGUIItemPlace> one = Places({10}, 100);
    ZeCustomGUI::CenterSelection(one, false, 500);
    EXPECT_EQ(one[0].x, 200);
    EXPECT_EQ(one[0].y, 10);

    EXPECT_EQ(ZeCustomGUI::ConstrainKnobSize(ZeSize{40, 60}), (ZeSize{40, 40}));
    EXPECT_EQ(ZeCustomGUI::ConstrainImageItemSize(ZeSize{60, 10}, ZeSize{30, 40}), (ZeSize{60, 80}));
    EXPECT_EQ(ZeCustomGUI::ConstrainImageItemSize(ZeSize{60, 10}, ZeSize{0, 40}), (ZeSize{60, 10}));
}
