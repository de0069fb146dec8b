// The README's worked example plug-in: made by name through the registry, its group and gain in the
// host's parameter list, its processing, a block that allocates nothing, and its editor.
#include "tests/outside/examplegain/ZeExamplePlugin.h"

#include "gui/ZeControl.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <gtest/gtest.h>

TEST(ZeExamplePluginTest, MadeByNameItsGroupSwitchesTheGainAndABlockAllocatesNothing)
{
    ZePluginFactoryRegistry registry;
    RegisterExamplePlugins(registry);
    ASSERT_EQ(registry.GetCount(), 1);
    EXPECT_EQ(registry.GetName(0), ZeString("ExampleGain"));
    std::unique_ptr<ZeAudioPlugin> made = registry.CreatePluginForHost(ZeString("ExampleGain"), nullptr);
    // The host is built from a raw pointer, so the unique_ptr gives the plug-in up here and the
    // test does not delete it.
    ZeAudioPlugin* plugin = made.release();
    ZeTestHost host(plugin);

    const int32_t group = plugin->FindParameter(ZeString("Output"), nullptr);
    const int32_t gain = plugin->FindParameter(ZeString("Gain"), nullptr);
    ASSERT_GE(group, 0);
    ASSERT_GE(gain, 0);
    EXPECT_TRUE(plugin->GetRecord(gain)->parameter->HasFlag(ZeParameterFlag::Automatable));
    // The cast checks the kind of the parameter that was found; its enable switch exists on the
    // group type.
    auto* output = dynamic_cast<ZeGroupParameter*>(plugin->GetRecord(group)->parameter);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->HasEnableSwitch());
    EXPECT_TRUE(output->IsOn());

    struct Case
    {
        const char* name;
        bool on;
        double gain;
        float expected;
    };
    // The input is 0.5 throughout, so the default gain of 0.5 gives 0.5 * 0.5 = 0.25. In the last
    // case the gain is 0 but the group is off, and the 0.5 comes out unchanged.
    const Case cases[] = {
        {"the default gain", true, 0.5, 0.25f},
        {"full gain", true, 1.0, 0.5f},
        {"silence", true, 0.0, 0.0f},
        {"the group switched off passes the signal", false, 0.0, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        output->SetOn(c.on);
        for (auto& channel : host.inputs)
            channel.assign(64, 0.5f);
        // The first block takes the host's new value; the next one must keep it and allocate nothing.
        host.Process(64, {{0, gain, c.gain}});
        // This block has no parameter changes, so anything set up in response to the new value is
        // over before the counting starts.
        host.Process(64);
        {
            // The braces keep the counted span down to a single block and the reading of the
            // count.
            const ZeAllocationCount count;
            host.Process(64);
            EXPECT_EQ(count.Count(), 0);
        }
        // These are the samples of the third block, two blocks after the change, so the gain must
        // have been kept.
        for (int32_t ch = 0; ch < 2; ++ch)
            for (float v : host.outputs[static_cast<size_t>(ch)])
                ASSERT_FLOAT_EQ(v, c.expected) << "channel " << ch;
    }
}

TEST(ZeExamplePluginTest, ItsEditorOpensWithTheGroupsSwitchAndTheGainAndWithoutTheLimiter)
{
    // The program's kit (this test program installs the modulation editors' kit) makes the plug-in
    // editor; the editor opens on the headless window system.
    struct EditorScope : stylescopetest::ModuleScope
    {
        // The editor takes its kit from a static pointer. It is set to the module owned by the
        // base class, which is already constructed when this body runs.
        EditorScope() { ZeAudioPluginEditor::s_editorModule = &module; }
        // Cleared before the base class destroys the module, so that the static never points at a
        // dead one.
        ~EditorScope() { ZeAudioPluginEditor::s_editorModule = nullptr; }
    } scope;
    ZePluginFactoryRegistry registry;
    RegisterExamplePlugins(registry);
    // Declared after the scope, so the host is destroyed while the kit is still installed.
    ZeTestHost host(registry.CreatePluginForHost(ZeString("ExampleGain"), nullptr).release());
    ZeAudioPlugin& plugin = host.plugin();
    EXPECT_FALSE(plugin.GetEditorOptions().showLimiterButton);

    plugin.ShowEditor();
    ZeAudioPluginEditor& editor = ZeAudioPluginEditor::Of(plugin);
    ASSERT_NE(editor.GetPluginWindow(), nullptr);
    auto* gain =
        dynamic_cast<ZeValueParameter*>(plugin.GetRecord(plugin.FindParameter(ZeString("Gain"), nullptr))->parameter);
    auto* output =
        dynamic_cast<ZeGroupParameter*>(plugin.GetRecord(plugin.FindParameter(ZeString("Output"), nullptr))->parameter);
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(output, nullptr);
    // The controls are found through the parameter, which proves that the editor linked them to it
    // and did not merely draw them.
    ZeControl* knob = ZeParameterControls::GetMainControl(*gain);
    ASSERT_NE(knob, nullptr) << "the generic editor made the gain's control";
    EXPECT_NE(ZeParameterControls::GetEnableButton(*output), nullptr) << "the group's enable switch";
    plugin.DestroyPluginWindow();
    // The parameter outlives the window, so closing must break this link or it would point at a
    // deleted control.
    EXPECT_EQ(ZeParameterControls::GetMainControl(*gain), nullptr);
}
