// Tests of re-attaching item targets by their text IDs.
#include "customgui/items/ZeCustomGUI.h"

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
