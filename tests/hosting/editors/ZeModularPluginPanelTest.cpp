// The modular plug-in's module editors on the headless window system: the designer's panel follows
// the selection, external editor windows open, toggle, close and go, and a deleted module takes its
// editors with it.
#include "hosting/editors/ZeModularPluginPanel.h"

#include "io/resources/ZeResourceLibrary.h"
#include "plugin/editors/ZeAudioPluginWindow.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/hosting/ZeHostingTestPlugins.h"

#include <gtest/gtest.h>

namespace
{
/// A GUI module on the headless window system that the plug-ins' editors open in.
struct EditorScope : stylescopetest::ModuleScope
{
    EditorScope() { ZeAudioPlugin::s_editorModule = &module; }
    ~EditorScope() { ZeAudioPlugin::s_editorModule = nullptr; }
};

/// A modular plug-in with its editor shown and two modules: a gain at (0, 0), a copy at (1, 0).
struct ModularEditor
{
    ModularEditor()
        : test(new ZeModularTestPlugin())
        , modular(static_cast<ZeModularTestPlugin&>(test.plugin()))
    {
        modular.ShowEditor();
        gain = modular.PlaceModule(0, 0, ZeGainTestType(), true);
        copy = modular.PlaceModule(1, 0, ZeCopyTestType(), true);
    }
    ~ModularEditor() { modular.DestroyPluginWindow(); }

    ZeTestHost test;
    ZeModularTestPlugin& modular;
    ZeAudioPluginModular::Module* gain = nullptr;
    ZeAudioPluginModular::Module* copy = nullptr;
};

bool HasChildren(const ZeControl& control)
{
    return !control.children.IsEmpty();
}
} // namespace

TEST(ZeModularPluginPanelTest, TheDesignersPanelShowsTheSelectedModuleUntilItIsDeleted)
{
    EditorScope scope;
    ModularEditor e;
    auto panel = std::make_unique<ZeModularPluginPanel>(e.modular, e.modular.GetEditorContainer(),
                                                        ZeString("ModularPlugin"));
    e.modular.PluginPanel = panel.get();
    e.modular.SelectedLane = 0;
    e.modular.ShowSelectedEditor();
    EXPECT_EQ(panel->GetPlugin(), e.gain->GetPluginPointer());
    EXPECT_EQ(panel->GetCaption().ToUTF8(), e.gain->Name.ToUTF8());
    EXPECT_TRUE(HasChildren(*panel)) << "the gain's editor is built into the panel";
    e.modular.SelectedLane = 1;
    e.modular.ShowSelectedEditor();
    EXPECT_EQ(panel->GetPlugin(), e.copy->GetPluginPointer());
    e.modular.DeleteModule(1, 0, true);
    EXPECT_EQ(panel->GetPlugin(), nullptr) << "deleting the selected module empties the panel";
    e.modular.ClearPanel(panel.get());
    e.modular.PluginPanel = nullptr;
}

TEST(ZeModularPluginPanelTest, ExternalEditorsOpenToggleCloseAndGo)
{
    EditorScope scope;
    ModularEditor e;
    ZePluginPanel* window = e.modular.ExternalEditor(0, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->id.ToUTF8(), "ExternalEditor" + e.gain->Caption.ToUTF8());
    EXPECT_TRUE(window->IsWindow());
    EXPECT_TRUE(window->IsNativeWindowVisible());
    EXPECT_EQ(window->GetPlugin(), e.gain->GetPluginPointer());
    EXPECT_EQ(e.modular.FindExternalEditor(*e.gain), window);
    EXPECT_EQ(e.modular.FindExternalEditor(*e.copy), nullptr);
    EXPECT_EQ(e.modular.ExternalEditor(5, 5), nullptr) << "an empty cell opens nothing";

    // Opening it again closes it; the closed window is emptied and then deleted by the update.
    EXPECT_EQ(e.modular.OpenExternalEditor(*e.gain), nullptr);
    EXPECT_FALSE(window->IsNativeWindowVisible());
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(window->GetPlugin(), nullptr);
    ASSERT_EQ(e.modular.GetExternalEditors().Count(), 1);
    e.modular.ProcessUpdate();
    EXPECT_EQ(e.modular.GetExternalEditors().Count(), 0);

    // A module deleted with its window open takes the window with it.
    ASSERT_NE(e.modular.OpenExternalEditor(*e.copy), nullptr);
    e.modular.DeleteModule(1, 0, true);
    EXPECT_EQ(e.modular.GetExternalEditors().Count(), 0);
}
