// Tests of the plug-in's tool windows that live outside its editor window (the MIDI settings
// window, the arpeggiator's and the parameter lock's editors, a modulator's window, a
// multiparameter's settings window and the multiparameter manager): each refers to the plug-in
// and its parts, so each goes when the plug-in goes, with or without an editor, and when the
// editor's contents go.
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeArpEditor.h"
#include "modulation/editors/ZeLFOEditor.h"
#include "modulation/editors/ZeMIDISettingsWindow.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/editors/ZeParamLockEditor.h"
#include "modulation/midi/ZeArp.h"
#include "modulation/midi/ZeParamLock.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace toolwindowstest
{
/// A gain plug-in with every part that has a tool window: two multiparameters, two modulators,
/// MIDI controllers, an arpeggiator and a parameter lock.
/// With an editor, made after the set-up (without its toolbar).
struct Rig
{
    explicit Rig(bool withEditor = false)
        : plugin(new ZeGainTestPlugin(3, 2))
    {
        plugin->SetSetupMIDIControllerCount(2);
        plugin->SetHasArpeggiator(true);
        plugin->SetHasParameterLock(true);
        plugin->CreateModulators(2);
        host = std::make_unique<ZeTestHost>(plugin, 48000.0);
        plugin->Setup();
        if (withEditor)
        {
            plugin->GetEditorOptions().showToolbar = false;
            editorMade = plugin->CreateEditor();
        }
    }
    ZeGainTestPlugin* plugin;
    std::unique_ptr<ZeTestHost> host;
    bool editorMade = false;
};

/// One tool window: how it is opened and found for the rig's plug-in.
struct Window
{
    const char* name;
    ZeControl* (*open)(Rig& rig);
    ZeControl* (*find)(Rig& rig);
};

const Window kWindows[] = {
    {"MIDI settings", [](Rig& r) -> ZeControl* { return ZeMIDISettingsWindow::Open(r.plugin, 0, true); },
     [](Rig& r) -> ZeControl* { return ZeMIDISettingsWindow::Find(r.plugin); }},
    {"arpeggiator", [](Rig& r) -> ZeControl* { return ZeArpEditor::ToggleEditor(*r.plugin->GetArp(), false); },
     [](Rig& r) -> ZeControl* { return ZeArpEditor::Find(r.plugin->GetArp()); }},
    {"parameter lock",
     [](Rig& r) -> ZeControl* { return ZeParamLockEditor::OpenEditor(*r.plugin->GetParamLock(), false); },
     [](Rig& r) -> ZeControl* { return ZeParamLockEditor::Find(r.plugin->GetParamLock()); }},
    {"modulator",
     [](Rig& r) -> ZeControl* { return ZeLFOEditor::Open(*ZePluginModulation(*r.plugin).GetModulator(1), -1); },
     [](Rig& r) -> ZeControl* { return ZeLFOEditor::Find(ZePluginModulation(*r.plugin).GetModulator(1)); }},
    {"multiparameter",
     [](Rig& r) -> ZeControl*
     { return ZeMultiParameterEditor::Open(*ZePluginModulation(*r.plugin).GetMultiParameter(1), -1); },
     [](Rig& r) -> ZeControl*
     { return ZeMultiParameterEditor::Find(ZePluginModulation(*r.plugin).GetMultiParameter(1)); }},
    {"multiparameter manager",
     [](Rig& r) -> ZeControl*
     { return ZeMultiParameterManager::Open(ZeAudioPluginEditor::Of(r.plugin)->GetEditorWindow(), r.plugin, 0); },
     [](Rig& r) -> ZeControl* { return ZeMultiParameterManager::Find(r.plugin); }},
};

/// The module that plug-in editors are made in, for the scope's life.
struct EditorModuleScope
{
    explicit EditorModuleScope(ZeWindowsModule& module) { ZeAudioPluginEditor::s_editorModule = &module; }
    ~EditorModuleScope() { ZeAudioPluginEditor::s_editorModule = nullptr; }
};

/// How many watched windows were destroyed (their DestroyEvent, run as they are deleted); a
/// global, so that a window left open by a fault counts harmlessly when it goes at last.
int g_destroyed = 0;

void WatchDestruction(ZeControl& window)
{
    window.DestroyEvent.AddHandler(&window, [](ZeControlEventArgs&) { ++g_destroyed; });
}

/// Opens the window for the rig's plug-in and counts its destruction from none.
ZeControl* OpenWatched(Rig& rig, const Window& w)
{
    ZeControl* window = w.open(rig);
    g_destroyed = 0;
    if (window != nullptr)
        WatchDestruction(*window);
    return window;
}
} // namespace toolwindowstest

using namespace toolwindowstest;

// A plug-in removed while one of its tool windows is open (opened without an editor, as a
// parameter's MIDI learn does) takes the window with it; a window left behind would hold freed
// pointers to the plug-in and its parts.
TEST(ZeToolWindowsTest, AToolWindowGoesWithItsPlugin)
{
    controlstest::StyledScope scope;
    for (const Window& w : kWindows)
    {
        SCOPED_TRACE(w.name);
        Rig rig;
        ASSERT_EQ(ZeAudioPluginEditor::Of(rig.plugin)->GetEditorWindow(), nullptr);
        ZeControl* window = w.open(rig);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(w.find(rig), window);
        g_destroyed = 0;
        WatchDestruction(*window);
        rig.host.reset();
        EXPECT_EQ(g_destroyed, 1) << "the window is deleted with the plug-in";
    }
}

// The editor's teardown closes the tool windows that belong to it (they sit under the application's
// dialog root, not under the editor window), and so does its rebuild (a change of layout options, a
// reset style), which opens the arpeggiator's editor again over the new contents. The plug-in stays
// and can open them again; then it goes with them.
TEST(ZeToolWindowsTest, TheEditorsTeardownAndRebuildCloseItsToolWindows)
{
    stylescopetest::ModuleScope scope;
    EditorModuleScope editors(scope.module);
    for (const bool rebuild : {false, true})
        for (const Window& w : kWindows)
        {
            SCOPED_TRACE(std::string(w.name) + (rebuild ? ", rebuild" : ", teardown"));
            Rig rig(true);
            ASSERT_TRUE(rig.editorMade);
            ASSERT_NE(OpenWatched(rig, w), nullptr);
            if (rebuild)
                ASSERT_TRUE(ZeAudioPluginEditor::Of(rig.plugin)->ReCreatePluginWindow(false));
            else
                rig.plugin->DestroyPluginWindow();
            EXPECT_EQ(g_destroyed, 1) << "the window went with the old contents";
            ZeControl* after = w.find(rig);
            EXPECT_EQ(after != nullptr, rebuild && std::string(w.name) == "arpeggiator");

            // Open again (with no editor after the teardown), then the plug-in goes.
            if (after != nullptr)
            {
                EXPECT_TRUE(after->IsNativeWindowVisible());
                g_destroyed = 0;
                WatchDestruction(*after);
            }
            else
            {
                ASSERT_NE(OpenWatched(rig, w), nullptr);
            }
            rig.host.reset();
            EXPECT_EQ(g_destroyed, 1);
        }
    // Without an open arpeggiator's editor the rebuild opens none.
    Rig rig(true);
    ASSERT_TRUE(rig.editorMade);
    ASSERT_TRUE(ZeAudioPluginEditor::Of(rig.plugin)->ReCreatePluginWindow(false));
    EXPECT_EQ(ZeArpEditor::Find(rig.plugin->GetArp()), nullptr);
}
