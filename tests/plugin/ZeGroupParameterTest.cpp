// Tests of the group parameter's reset and its enable button.
#include "ZeTestPlugins.h"
#include "gui/ZeCaptionButton.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/ZePresetManagerPluginGroupBase.h"
#include "plugin/parameters/kinds/ZeTabParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "presets/ZeCurrentPreset.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/// A plug-in with two groups: "Glide" (switch, two values and a tab that does not end it) and
/// "Echo" (one value).
struct GroupPlugin : ZeGainTestPlugin
{
    // The order of the Setup calls is the order of the parameters, and a group owns what follows
    // it up to the next parameter that ends a group. Moving a line here would move a parameter
    // into another group.
    GroupPlugin()
    {
        glide.Setup(this, ZeString("Glide"), ZeString(), ZeString(), false);
        glide.SetLayoutFlags(ZeGroupParameter::kEnableButton);
        time.SetupRange(this, ZeString("Time"), ZeString(), ZeString(), 0.0, 1.0, 0.2);
        tab.Setup(this, ZeString("Page"), ZeString(), ZeString(), 0);
        // Without this the tab could close "Glide", and "Depth" after it would no longer be reset
        // with the group.
        tab.SetFlag(ZeParameterFlag::EndsGroup, false);
        depth.SetupRange(this, ZeString("Depth"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        echo.Setup(this, ZeString("Echo"), ZeString(), ZeString(), false);
        echo.SetFlag(ZeParameterFlag::EndsGroup, true);
        feedback.SetupRange(this, ZeString("Feedback"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    }
    // Takes the parameters out of the plug-in while these members still exist; the base class is
    // destroyed after them.
    ~GroupPlugin() override { ClearParameters(); }

    ZeGroupParameter glide;
    ZeDoubleParameter time{ZeDoubleLaw::Percent};
    ZeTabParameter tab;
    ZeDoubleParameter depth{ZeDoubleLaw::Percent};
    ZeGroupParameter echo;
    ZeDoubleParameter feedback{ZeDoubleLaw::Percent};
};
} // namespace

TEST(ZeGroupParameterTest, ResetGroupBringsOnlyItsOwnParametersBack)
{
    GroupPlugin plugin;
    // The values are moved away from their defaults of 0.2, 0.5 and 0.0, so that a reset can be
    // told from no reset.
    plugin.glide.SetOn(true);
    plugin.time.SetValue(0.9);
    plugin.depth.SetValue(0.1);
    plugin.feedback.SetValue(0.7);
    int posted = 0;
    // Added after the values were set, and the queue runs later, so the test can tell that the
    // reset is announced once.
    plugin.time.OnChange.AddHandler(&plugin.time, [&posted](ZeParameterEventArgs&) { ++posted; });

    EXPECT_TRUE(plugin.ResetGroup(&plugin.glide));
    EXPECT_DOUBLE_EQ(plugin.time.GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(plugin.time.GetProcessingValue(), 0.2) << "the processing follows at once";
    EXPECT_DOUBLE_EQ(plugin.depth.GetValue(), 0.5) << "a tab without EndsGroup stays inside the group";
    EXPECT_DOUBLE_EQ(plugin.feedback.GetValue(), 0.7) << "the next group is not reset";
    EXPECT_TRUE(plugin.glide.IsOn()) << "the group parameter has no value of its own to reset";
    // The values changed at once, but OnChange is delivered through the queue.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(posted, 1) << "the change is announced to the listeners";

    EXPECT_TRUE(plugin.ResetGroup(&plugin.echo));
    EXPECT_DOUBLE_EQ(plugin.feedback.GetValue(), 0.0) << "a group at the end runs to the end";
    // Never set up with the plug-in, so it is not in its list and there is nothing to reset.
    ZeGroupParameter stranger;
    EXPECT_FALSE(plugin.ResetGroup(&stranger));
}

TEST(ZeGroupParameterTest, EnableButtonSwitchesTheGroupAndItsPanel)
{
    guitest::HeadlessScope scope;
    GroupPlugin plugin;
    ZeControl panel(&scope.root, ZeString("GlidePanel"));
    // The panel is the group's main control, the one whose enabled and visible flags follow the
    // group.
    ZeParameterControls::SetMainControl(plugin.glide, &panel);
    int edits = 0;
    plugin.glide.OnEdited.AddHandler(&plugin.glide, [&edits](ZeParameterEventArgs&) { ++edits; });

    ZeCaptionButton* button = ZeParameterControls::CreateEnableButton(plugin.glide, &panel);
    ASSERT_EQ(panel.captionButtons.Count(), 1);
    EXPECT_EQ(panel.captionButtons[0], button);
    EXPECT_EQ(ZeParameterControls::GetEnableButton(plugin.glide), button);
    EXPECT_EQ(button->content.Get()->pictureIndex, 47);
    EXPECT_EQ(button->content.Get()->text, "Enable");
    EXPECT_FALSE(panel.flags.enabled) << "the switch starts off";

    // CreateEnableButton has already made the connections, so connecting the same button again
    // must leave both handler counts as they are.
    const int32_t changeHandlers = plugin.glide.OnChange.GetHandlerCount();
    const int32_t clickHandlers = button->ChangeEvent.GetHandlerCount();
    ZeParameterControls::ConnectEnableButton(plugin.glide, button, &panel);
    EXPECT_EQ(plugin.glide.OnChange.GetHandlerCount(), changeHandlers) << "each subscription once";
    EXPECT_EQ(button->ChangeEvent.GetHandlerCount(), clickHandlers);

    // A click switches the bound value: an edit of the group, and the panel comes alive.
    EXPECT_TRUE(button->SetSwitched(true));
    EXPECT_TRUE(plugin.glide.IsOn());
    EXPECT_TRUE(plugin.glide.IsChanged());
    // The edit is reported immediately, before the queue runs; the panel is checked after it,
    // since it follows by way of the posted change.
    EXPECT_EQ(edits, 1);
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(panel.flags.enabled);

    // A change from the host reaches the panel at the next tick.
    EXPECT_TRUE(plugin.glide.SetNormalizedValue(0.0));
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(panel.flags.enabled);
    EXPECT_FALSE(button->IsSwitched());

    plugin.glide.SetFlag(ZeParameterFlag::Visible, false);
    // The result tells whether the panel's visibility changed, and without a panel it is false.
    EXPECT_TRUE(ZeParameterControls::UpdateControlStates(plugin.glide)) << "the visibility changed";
    EXPECT_FALSE(panel.flags.visible);
    // After this the group holds no pointers to the button or the panel, which are destroyed
    // before the plug-in.
    ZeParameterControls::DetachControls(plugin.glide);
    EXPECT_EQ(ZeParameterControls::GetEnableButton(plugin.glide), nullptr);
    EXPECT_FALSE(ZeParameterControls::UpdateControlStates(plugin.glide)) << "no panel";
}

TEST(ZeGroupParameterTest, IconOnlyEnableButtonHasNoText)
{
    guitest::HeadlessScope scope;
    GroupPlugin plugin;
    // The flag is added to 0x50, the options a group has after its short Setup, and the cast
    // brings the int made by the operator back to the parameter's type.
    plugin.glide.SetGroupOptions(static_cast<uint8_t>(0x50 | ZeGroupParameter::kEnableIconOnly));
    ZeCaptionButton* button = ZeParameterControls::CreateEnableButton(plugin.glide, nullptr);
    EXPECT_EQ(button->content.Get()->pictureIndex, 47);
    EXPECT_TRUE(button->content.Get()->text.IsEmpty());
    // Detaching comes first so that the group does not keep a pointer to the deleted button. With
    // no panel given, the test has to delete the button itself.
    ZeParameterControls::DetachControls(plugin.glide);
    delete button;
}

TEST(ZeGroupParameterTest, RandomizeGoesThroughTheGroupsPresets)
{
    guitest::HeadlessScope scope;
    GroupPlugin plugin;
    EXPECT_EQ(plugin.glide.Randomize(), 0) << "no preset manager: nothing happens";
    ZePresetManagerPluginGroupBase::Create(plugin.glide, ZeString("GlideRandomTest"), 7);
    // Moved away from its default of 0.2, so that an unwanted reset or random value would show.
    plugin.time.SetValue(0.9);
    EXPECT_EQ(plugin.glide.Randomize(), 0) << "fewer than two presets: nothing to merge";
    EXPECT_DOUBLE_EQ(plugin.time.GetValue(), 0.9);

    ZeControl panel(&scope.root, ZeString("GlidePanel"));
    ZeParameterControls::SetMainControl(plugin.glide, &panel);
    plugin.glide.SetFlag(ZeParameterFlag::Visible, false);
    // The group has a preset manager here, unlike in the button's test, and the visibility still
    // reaches the panel through this call.
    EXPECT_TRUE(ZeParameterControls::UpdateControlAndPresetBar(plugin.glide));
    EXPECT_FALSE(panel.flags.visible);
    ZeParameterControls::DetachControls(plugin.glide);
}

TEST(ZeGroupParameterTest, AnUndoSnapshotKeepsGroupSwitchesTabsAndValues)
{
    // The switches and the tab store themselves in the tree, the values beside it.
    ZeTestHost host(new GroupPlugin());
    auto& plugin = static_cast<GroupPlugin&>(host.plugin());
    plugin.glide.SetOn(true);
    plugin.tab.SelectedTab = 1;
    plugin.time.SetValue(0.9);
    // The first snapshot: the group on, the second tab page and a time of 0.9.
    plugin.UndoStoreSettings(false);
    EXPECT_TRUE(FirstSnapshotIsAPlainSave(plugin));
    plugin.UndoStoreSettings(false);
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), 1) << "nothing changed";
    // The second snapshot differs from the first in the group's switch alone, so that difference
    // has to be enough for a new entry.
    plugin.glide.SetOn(false);
    plugin.UndoStoreSettings(false);
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), 2) << "a group switch is part of the state";
    // These two edits are not stored by the test. The first Undo leaves them for the second
    // snapshot, with the group off and 0.9; the next one goes on to the first snapshot, with the
    // group on.
    plugin.glide.SetOn(true);
    plugin.time.SetValue(0.3);
    plugin.Undo();
    EXPECT_FALSE(plugin.glide.IsOn());
    EXPECT_DOUBLE_EQ(plugin.time.GetValue(), 0.9);
    plugin.Undo();
    EXPECT_TRUE(plugin.glide.IsOn());
    EXPECT_EQ(plugin.tab.SelectedTab, 1);
}

TEST(ZeGroupParameterTest, TheHiddenFormIsNeitherStoredNorShown)
{
    GroupPlugin plugin;
    ZeGroupParameter hidden;
    // The short Setup, with no help text or further arguments, is what makes the hidden form;
    // "Glide" was set up with the full one.
    hidden.Setup(&plugin, ZeString("Aux"));
    EXPECT_EQ(hidden.GetKind(), 7);
    EXPECT_EQ(hidden.GetOwner(), &plugin);
    EXPECT_TRUE(hidden.GetHelpText().IsEmpty());
    EXPECT_FALSE(hidden.HasFlag(ZeParameterFlag::Stored));
    EXPECT_TRUE(hidden.editorHints.hiddenInEditor);
    EXPECT_FALSE(plugin.glide.editorHints.hiddenInEditor) << "the full form is shown";
    EXPECT_EQ(hidden.GetGroupOptions(), 0x50);
    EXPECT_EQ(hidden.GetColumnCount(), 2);
    // The button and the switched-on state give the group something it could store, so the empty
    // element below is not just the result of default values.
    hidden.SetLayoutFlags(ZeGroupParameter::kEnableButton);
    hidden.SetOn(true);
    ZeXMLElement root(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    // The second argument forces storing; the missing Stored flag has to win over it.
    hidden.Store(save, true);
    EXPECT_EQ(root.GetAttributeCount(), 0) << "never stored, even forced";

    // The modulation sources keep such a switch beside their "Enable".
    struct Source final : ZeModulationSource
    {
        // Render has to be overridden for the struct to be instantiated; the test looks at the
        // setup and renders nothing.
        void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float*, int32_t) noexcept override
        {
        }
    } source;
    source.Setup(&plugin, ZeString("LFO"));
    ASSERT_NE(source.GetAuxiliarySwitch(), nullptr);
    EXPECT_TRUE(source.GetAuxiliarySwitch()->editorHints.hiddenInEditor);
    EXPECT_FALSE(source.GetAuxiliarySwitch()->HasFlag(ZeParameterFlag::Stored));
}

TEST(ZeGroupParameterTest, TheGroupsCurrentPresetIsStoredByItsId)
{
    guitest::HeadlessScope scope;
    GroupPlugin plugin;
    ZePresetManagerPluginGroupBase::Create(plugin.glide, ZeString("GlideRecordTest"), 7);
    // A reference into the manager, so the assignments here and in the loop change the very preset
    // that Store saves and loads.
    ZeCurrentPreset& current = plugin.glide.GetPresetManager()->GetCurrentPreset();
    // The parts of the id are separated by "~", and the name equals the last one. That is why the
    // name can be left out when saving and recovered when loading.
    current.id = ZeString("Factory~Pads~Warm");
    current.name = ZeString("Warm");
    ZeXMLElement root(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    plugin.glide.Store(save, false);
    // The record is a sub-item named after the group, with "#" in front and "PresetManager"
    // behind.
    ZeXMLElement* record = root.FindSubItem(ZeString("#GlidePresetManager"));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->HasAttribute("CurrentPresetID"));
    EXPECT_FALSE(record->HasAttribute("CurrentPresetName")) << "the name is the id's last part";

    struct Case
    {
        const char* name;
        const char* storedName; // null: no "CurrentPresetName"
        const char* expected;
    };
    // The order counts: both cases load the same record, which has no name at first and is given
    // one for the second case.
    const Case cases[] = {
        {"without a name, the id's last part", nullptr, "Warm"},
        {"a stored name wins", "Mild", "Mild"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.storedName != nullptr)
            record->SetAttribute("CurrentPresetName", ZeVariant(ZeString::FromUTF8(c.storedName)));
        // Both are emptied so that what is found after loading can only have come from the record.
        current.id = ZeString();
        current.name = ZeString();
        ZeStoreContext load{ZeStoreContext::kCompactNames, &root};
        plugin.glide.Store(load, false);
        EXPECT_EQ(current.id, ZeString("Factory~Pads~Warm"));
        EXPECT_EQ(current.name, ZeString::FromUTF8(c.expected));
    }
}
