// Tests of a parameter group's extent on every test plug-in that has groups: a group preset, a group
// reset and the editor's group randomizer reach the group's own parameters and none after it.
#include "hosting/multiband/ZeAudioPluginMB.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/panel/ZePluginEditorPanel.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeTabParameter.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/hosting/editors/ZeHostEditorScope.h"
#include "tests/hosting/multiband/ZeMBTestPlugin.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// Where the group that starts at index ends: at the next tab, or group that is not nested in it.
/// Every parameter of the test plug-ins carries the flag that lets such a parameter end a group.
size_t ExpectedGroupEnd(const std::vector<ZeParameter*>& list, size_t index)
{
    for (size_t i = index + 1; i < list.size(); ++i)
    {
        const int32_t kind = list[i]->GetKind();
        if (kind == 8)
            return i;
        if (kind == 7 && (static_cast<ZeGroupParameter*>(list[i])->GetLayoutFlags() & ZeGroupParameter::kNested) == 0)
            return i;
    }
    return list.size();
}

/// The first stored, randomizable floating parameter at or after index, or null.
ZeDoubleParameter* FirstValueFrom(const std::vector<ZeParameter*>& list, size_t index)
{
    for (size_t i = index; i < list.size(); ++i)
    {
        auto* value = dynamic_cast<ZeDoubleParameter*>(list[i]);
        if (value != nullptr && value->GetKind() == 1 && value->HasFlag(ZeParameterFlag::Stored) &&
            value->HasFlag(ZeParameterFlag::Randomizable) && value->GetMaximum() > value->GetMinimum())
            return value;
    }
    return nullptr;
}

/// Moves the parameter away from its default; the value it now has.
double MoveOffDefault(ZeDoubleParameter& p)
{
    const double low = p.GetMinimum(), high = p.GetMaximum();
    p.SetValue(p.GetDefault() - low < 0.5 * (high - low) ? low + 0.9 * (high - low) : low + 0.1 * (high - low));
    return p.GetValue();
}

struct Maker
{
    const char* name;
    std::function<ZeAudioPlugin*()> make;
    /// Whether a group of the plug-in has a stored floating parameter after its end (the hosts'
    /// own lists have none).
    bool groupsBeforeParameters;
};
} // namespace

TEST(ZeAudioPluginGroupsTest, GroupPresetsResetsAndRandomizersStopAtTheGroupsEnd)
{
    ZeHostEditorScope scope;
    const Maker makers[] = {
        {"SineSynthTest", [] { return new ZeSineSynthTestPlugin(); }, true},
        {"MBTest", [] { return new ZeMBTestPlugin(3, false); }, false},
        {"ModularTest", [] { return new ZeModularTestPlugin(); }, false},
        {"MultiTest", [] { return new ZeMultiTestPlugin(); }, false},
        {"OrderTest", [] { return new ZeOrderTestPlugin(); }, false},
        {"SelectorTest", [] { return new ZeSelectorTestPlugin(); }, false},
    };
    for (const Maker& m : makers)
    {
        SCOPED_TRACE(m.name);
        ZeAudioPlugin* plugin = m.make();
        ZeTestHost host(plugin);
        const std::vector<ZeParameter*>& list = plugin->GetParameterList();
        // The generic parameter editor of the plug-in, whose group buttons run RandomizeGroup.
        // On the root it is a window of its own, which the root does not delete: the test does.
        ZeControl root{ZeControl::RootTag::Root, nullptr};
        auto panel = std::make_unique<ZePluginEditorPanel>(&root, ZeString("PluginEditor"), false, false);
        panel->Fill(plugin, false);
        int32_t checked = 0;
        for (size_t g = 0; g < list.size(); ++g)
        {
            if (list[g]->GetKind() != 7)
                continue;
            const size_t end = ExpectedGroupEnd(list, g);
            ZeDoubleParameter* outside = FirstValueFrom(list, end);
            if (outside == nullptr)
                continue;
            auto* group = static_cast<ZeGroupParameter*>(list[g]);
            SCOPED_TRACE(group->GetNameText().ToUTF8() + " / outside: " + outside->GetNameText().ToUTF8());
            ++checked;

            // A group preset saved from the fresh state, then loaded over a changed parameter
            // outside the group, leaves that parameter alone.
            ZeXMLElement preset(ZeString("Preset"));
            ZeStoreContext save{ZeStoreContext::kSaving, &preset};
            ASSERT_TRUE(plugin->StoreGroup(group, save));
            double moved = MoveOffDefault(*outside);
            ZeStoreContext load{0, &preset};
            ASSERT_TRUE(plugin->StoreGroup(group, load));
            EXPECT_DOUBLE_EQ(outside->GetValue(), moved) << "group preset";

            // The group's reset leaves it alone as well.
            moved = MoveOffDefault(*outside);
            ASSERT_TRUE(plugin->ResetGroup(group));
            EXPECT_DOUBLE_EQ(outside->GetValue(), moved) << "group reset";

            // And so does the editor's group randomizer.
            moved = MoveOffDefault(*outside);
            panel->RandomizeGroup(*group);
            EXPECT_DOUBLE_EQ(outside->GetValue(), moved) << "group randomizer";
            outside->SetValue(outside->GetDefault());
        }
        EXPECT_EQ(checked > 0, m.groupsBeforeParameters);
        panel->Fill(nullptr, false);
    }
}

// The instrument's glide panel preset holds the glide group alone: a fresh instrument's "Glide"
// preset loaded into one whose "Fade time" is 0.9 keeps that 0.9.
TEST(ZeAudioPluginGroupsTest, TheGlidePresetLeavesTheVolumeGroupAlone)
{
    ZeSineSynthTestPlugin* fresh = new ZeSineSynthTestPlugin();
    ZeTestHost freshHost(fresh);
    ZeXMLElement preset(ZeString("Preset"));
    ZeStoreContext save{ZeStoreContext::kSaving, &preset};
    ASSERT_TRUE(fresh->StoreGroup(&fresh->glide, save));

    ZeSineSynthTestPlugin* other = new ZeSineSynthTestPlugin();
    ZeTestHost otherHost(other);
    ZeDoubleParameter* fade = nullptr;
    for (ZeParameter* p : other->GetParameterList())
        if (auto* value = dynamic_cast<ZeDoubleParameter*>(p);
            value != nullptr && value->GetNameText().ToUTF8() == "Fade time")
            fade = value;
    ASSERT_NE(fade, nullptr);
    fade->SetValue(0.9);
    const double kept = fade->GetValue();
    ZeStoreContext load{0, &preset};
    ASSERT_TRUE(other->StoreGroup(&other->glide, load));
    EXPECT_DOUBLE_EQ(fade->GetValue(), kept);
    EXPECT_NE(kept, fade->GetDefault());
}
