// Tests of the presets window of a custom plug-in's preset ID: what its two lists show, the folder
// and preset commands on the disk, and the names it refuses because they would leave the folder.
#include "customgui/runtime/ZeDevicePresetsWindow.h"

#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "customgui/runtime/ZeCustomPluginEditor.h"
#include "dialogs/ZeEditDialog.h"
#include "graphics/ZeBitmap.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_boxes;
int32_t g_answer = 0;
void RecordBox(const ZeMessageBoxRequest& request)
{
    g_boxes.push_back(request.text);
}
int32_t AnswerQuestion(const ZeMessageBoxRequest& request)
{
    g_boxes.push_back(request.text);
    return g_answer;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Texts(const ZeArray<ZeString>& names)
{
    std::string text;
    for (int32_t i = 0; i < names.Count(); ++i)
        text += (i ? "|" : "") + names[i].ToUTF8();
    return text;
}

/// A style module on the headless window system, the custom test plug-in's definition read, and its
/// preset folder under a fresh HOME with "Soft", "Bass/Deep", a file of two dots, a text file and the
/// "@" folder of the "Tone" preset ID.
class ZeDevicePresetsWindowTest : public ::testing::Test
{
protected:
    ZeDevicePresetsWindowTest()
    {
        g_boxes.clear();
        g_answer = 0;
        m_box = ZeMessageBox::SetHook(&RecordBox);
        m_question = ZeMessageBox::SetQuestionHook(&AnswerQuestion);
        plugin->Setup();
        custom = &ZeCustomPlugin::Of(*plugin);
        custom->LoadDefinition(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/customgui/TestCustomPlugin"));
        custom->ApplyLimits(*plugin);
        custom->LoadPresetIDs(*plugin);
        global = custom->presetIDs[0].get();
        tone = &custom->GetPresetID(ZeString("Tone"));
        folder = custom->GetPresetFolder(*plugin, *global).ToUTF8();
        custom->GetPresetFolder(*plugin, *tone);
        std::filesystem::create_directories(folder + "/Bass");
        std::ofstream(folder + "/Soft.preset") << "<preset 1=\"0.25\"/>";
        std::ofstream(folder + "/Bass/Deep.preset") << "<preset 1=\"0.75\"/>";
        std::ofstream(folder + "/a.b.preset") << "<preset/>";
        std::ofstream(folder + "/notes.txt") << "not a preset";
    }
    ~ZeDevicePresetsWindowTest() override
    {
        ZeGetEditDialogHooks().dialogShown = nullptr;
        window.reset();
        ZeMessageBox::SetHook(m_box);
        ZeMessageBox::SetQuestionHook(m_question);
    }
    ZeDevicePresetsWindow& Open(ZeCustomPluginPresetID& presetID)
    {
        window = std::make_unique<ZeDevicePresetsWindow>(scope.module.GetRootWindow(), *plugin, presetID);
        return *window;
    }
    /// Every later text dialog gets the text typed and OK pressed.
    void TypeIntoDialogs(const std::string& typed)
    {
        ZeGetEditDialogHooks().dialogShown = [this, typed](ZeEditDialog* dialog)
        {
            dialog->editor->SetText(ZeString::FromUTF8(typed));
            scope.system->PostKey(dialog, VK_RETURN);
            scope.system->GetQueue().Post(ZeWindowSystem::HandleOf(dialog), WM_CLOSE);
        };
    }
    void SelectFolder(int32_t row)
    {
        window->GetFolderList()->SelectIndex(row, false);
        window->OnFolderSelected();
    }
    void SelectPreset(const char* name) { window->GetPresetList()->SelectByText(ZeString::FromUTF8(name), false); }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(folder + "/" + relative); }

    stylescopetest::ModuleScope scope;
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 8);
    ZeTestHost host{plugin};
    ZeCustomPlugin* custom = nullptr;
    ZeCustomPluginPresetID* global = nullptr;
    ZeCustomPluginPresetID* tone = nullptr;
    std::string folder;
    std::unique_ptr<ZeDevicePresetsWindow> window;

private:
    ZeMessageBoxHook m_box = nullptr;
    ZeQuestionBoxHook m_question = nullptr;
};
} // namespace

// The folder list shows "Root" and the one folder (never the "@" folder of another preset ID) with
// "Root" selected and its "Rename" and "Delete" disabled; the presets are the ".preset" files cut
// before their last dot. Selecting the folder lists its presets and enables the two buttons.
TEST_F(ZeDevicePresetsWindowTest, ListsOneLevelOfFoldersAndThePresetFilesOfTheCurrentOne)
{
    ZeDevicePresetsWindow& w = Open(*global);
    EXPECT_EQ(w.GetCaption(), ZeString("Presets"));
    EXPECT_EQ(w.id, ZeString("Presets"));
    ASSERT_TRUE(w.FoldersOn());
    EXPECT_EQ(Texts(w.GetFolderNames()), "Bass");
    ASSERT_EQ(w.GetFolderList()->GetItems().GetCount(), 2);
    EXPECT_EQ(w.GetFolderList()->GetSelection(), 0);
    EXPECT_EQ(w.GetCurrentFolder(), ZeString());
    EXPECT_EQ(Texts(w.GetPresetNames()), "a.b|Soft");
    EXPECT_FALSE(w.GetRenameFolderButton()->flags.enabled);
    EXPECT_FALSE(w.GetDeleteFolderButton()->flags.enabled);

    SelectFolder(1);
    EXPECT_EQ(w.GetCurrentFolder(), ZeString("Bass"));
    EXPECT_EQ(Texts(w.GetPresetNames()), "Deep");
    // The window as it paints, to look at.
    w.ShowWindow();
    scope.system->Frame(&w);
    ASSERT_NE(scope.system->GetBackBuffer(&w), nullptr);
    std::filesystem::create_directories("test-output");
    scope.system->GetBackBuffer(&w)->SavePNGFile(ZeString("test-output/presets-window.png"));
    EXPECT_TRUE(w.GetRenameFolderButton()->flags.enabled);
    EXPECT_TRUE(w.GetDeleteFolderButton()->flags.enabled);

    // The current folder and preset of the A/B slot are selected when the window opens.
    global->folders[0] = ZeString("bass");
    global->presetNames[0] = ZeString("Deep");
    ZeDevicePresetsWindow& again = Open(*global);
    EXPECT_EQ(again.GetFolderList()->GetSelection(), 1);
    EXPECT_EQ(again.GetPresetList()->GetSelection(), 0);

    // Another preset ID lists its own "@" folder, under its name in capitals.
    ZeDevicePresetsWindow& forTone = Open(*tone);
    EXPECT_EQ(forTone.GetCaption(), ZeString("Presets for TONE"));
    EXPECT_EQ(Texts(forTone.GetFolderNames()), "");
    EXPECT_EQ(Texts(forTone.GetPresetNames()), "");
}

TEST_F(ZeDevicePresetsWindowTest, WithoutPresetFoldersOnlyThePresetFolderItselfIsListed)
{
    custom->root.SetAttribute(ZeHashedString("presetfolders"), ZeVariant(ZeString("0")));
    global->folders[0] = ZeString("Bass");
    ZeDevicePresetsWindow& w = Open(*global);
    EXPECT_FALSE(w.FoldersOn());
    EXPECT_EQ(w.GetFolderList(), nullptr);
    EXPECT_EQ(w.GetRenameFolderButton(), nullptr);
    EXPECT_EQ(w.GetCurrentFolder(), ZeString());
    EXPECT_EQ(Texts(w.GetPresetNames()), "a.b|Soft");
}

// New, Rename and Delete work on the folders below the preset folder; a typed name that would leave
// it is refused with an error box and creates or moves nothing, and "Root" is never renamed or
// deleted. Deleting asks with the folder's whole path and selects "Root" afterwards.
TEST_F(ZeDevicePresetsWindowTest, FolderCommandsStayInsideThePresetFolder)
{
    ZeDevicePresetsWindow& w = Open(*global);
    TypeIntoDialogs("Keys");
    w.OnNewFolder();
    EXPECT_TRUE(Exists("Keys"));
    EXPECT_EQ(Texts(w.GetFolderNames()), "Bass|Keys");
    EXPECT_EQ(w.GetCurrentFolder(), ZeString()) << "the new folder is not selected";

    struct Case
    {
        const char* typed;
    };
    for (const Case& c : {Case{"../Outside"}, Case{".."}, Case{"a/b"}, Case{""}})
    {
        SCOPED_TRACE(c.typed);
        g_boxes.clear();
        TypeIntoDialogs(c.typed);
        w.OnNewFolder();
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], "Invalid folder name.");
        EXPECT_FALSE(std::filesystem::exists(folder + "/../Outside"));
        EXPECT_FALSE(Exists("a"));
        EXPECT_EQ(Texts(w.GetFolderNames()), "Bass|Keys");
    }

    // "Root" selected: Rename and Delete do nothing at all, even called directly.
    g_boxes.clear();
    TypeIntoDialogs("Moved");
    w.OnRenameFolder();
    w.OnDeleteFolder();
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_TRUE(Exists("Soft.preset"));

    SelectFolder(1);
    TypeIntoDialogs("../Away");
    w.OnRenameFolder();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Invalid folder name.");
    EXPECT_TRUE(Exists("Bass/Deep.preset"));
    // Every command ends with both lists refreshed: the module's current folder ("Root") is selected.
    EXPECT_EQ(w.GetCurrentFolder(), ZeString());
    SelectFolder(1);
    TypeIntoDialogs("Low");
    w.OnRenameFolder();
    EXPECT_TRUE(Exists("Low/Deep.preset"));
    EXPECT_FALSE(Exists("Bass"));
    // The renamed folder is not the module's current one: the refresh falls back to "Root".
    EXPECT_EQ(Texts(w.GetFolderNames()), "Keys|Low");

    SelectFolder(2);
    g_boxes.clear();
    g_answer = 1; // "No"
    w.OnDeleteFolder();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0],
              "Are you sure you want to delete folder " + folder + "/Low including all its presets and sub-folders?");
    EXPECT_TRUE(Exists("Low/Deep.preset"));
    g_answer = 0; // "Yes"
    w.OnDeleteFolder();
    EXPECT_FALSE(Exists("Low"));
    EXPECT_EQ(w.GetFolderList()->GetSelection(), 0);
    EXPECT_FALSE(w.GetDeleteFolderButton()->flags.enabled);
}

// New saves the current values under the typed name in the current folder (a name leaving the
// folder is refused), Replace and Delete ask with the name in quotes (Replace writes a new file that
// is renamed over the old one), Load makes the selected preset current and applies it; a damaged
// file shows its error and changes no value.
TEST_F(ZeDevicePresetsWindowTest, PresetCommandsSaveLoadReplaceAndDelete)
{
    ZeDevicePresetsWindow& w = Open(*global);
    SelectFolder(1);
    ZePluginModulation(*plugin).GetMultiParameter(0)->SetValue(0.5);
    TypeIntoDialogs("Mine");
    w.OnNewPreset();
    ASSERT_TRUE(Exists("Bass/Mine.preset"));
    EXPECT_EQ(Texts(w.GetPresetNames()), "Deep|Mine");
    EXPECT_EQ(w.GetPresetList()->GetSelection(), 1) << "the saved preset is the current one";
    EXPECT_EQ(global->folders[0], ZeString("Bass"));

    for (const char* typed : {"../Away", "x/../../Away"})
    {
        SCOPED_TRACE(typed);
        g_boxes.clear();
        TypeIntoDialogs(typed);
        w.OnNewPreset();
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], "Invalid preset name.");
        EXPECT_FALSE(Exists("Away.preset"));
        EXPECT_EQ(Texts(w.GetPresetNames()), "Deep|Mine");
    }

    SelectPreset("Deep");
    w.OnLoadPreset();
    EXPECT_DOUBLE_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), 0.75);
    EXPECT_EQ(global->presetNames[0], ZeString("Deep"));

    g_boxes.clear();
    g_answer = 1;
    w.OnReplacePreset();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Are you sure you want to replace preset 'Deep'?");
    ZePluginModulation(*plugin).GetMultiParameter(0)->SetValue(0.125);
    // A second name for the old file's bytes: a save that rewrote the file in place would change
    // them too, whereas a new file renamed over the old one leaves them as they were.
    std::filesystem::create_hard_link(folder + "/Bass/Deep.preset", folder + "/Bass/Deep.old");
    g_answer = 0;
    w.OnReplacePreset();
    EXPECT_NE(FileText(folder + "/Bass/Deep.old"), FileText(folder + "/Bass/Deep.preset"));
    EXPECT_EQ(FileText(folder + "/Bass/Deep.old"), "<preset 1=\"0.75\"/>");
    SelectPreset("Mine");
    w.OnLoadPreset();
    SelectPreset("Deep");
    w.OnLoadPreset();
    EXPECT_DOUBLE_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), 0.125)
        << "Replace wrote the new value";

    std::ofstream(folder + "/Bass/Broken.preset") << "<preset 1=\"0.9\"";
    w.RefreshPresets();
    SelectPreset("Broken");
    g_boxes.clear();
    w.OnLoadPreset();
    EXPECT_EQ(g_boxes.size(), 1u) << "the damaged file's error is shown";
    EXPECT_DOUBLE_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), 0.125);
    EXPECT_EQ(global->presetNames[0], ZeString("Broken")) << "the names stay set after a failed load";

    SelectPreset("Mine");
    g_boxes.clear();
    w.OnDeletePreset();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Are you sure you want to delete preset 'Mine'?");
    EXPECT_FALSE(Exists("Bass/Mine.preset"));
    EXPECT_EQ(Texts(w.GetPresetNames()), "Broken|Deep");

    // An empty list: Load, Replace and Delete do nothing and ask nothing.
    TypeIntoDialogs("Empty");
    w.OnNewFolder();
    SelectFolder(2);
    ASSERT_EQ(w.GetCurrentFolder(), ZeString("Empty"));
    g_boxes.clear();
    w.OnLoadPreset();
    w.OnReplacePreset();
    w.OnDeletePreset();
    EXPECT_TRUE(g_boxes.empty());
}

// The preset control's window: a use opens it, the next one closes it.
TEST_F(ZeDevicePresetsWindowTest, ThePluginKeepsOneWindowThatASecondUseCloses)
{
    ZeCustomPluginEditor::Of(*custom).ShowPresetsWindow(*plugin, scope.module.GetRootWindow(), *global);
    auto* shown = dynamic_cast<ZeDevicePresetsWindow*>(ZeCustomPluginEditor::Of(*custom).presetsWindow.get());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsNativeWindowVisible());
    ZeCustomPluginEditor::Of(*custom).ShowPresetsWindow(*plugin, scope.module.GetRootWindow(), *tone);
    EXPECT_EQ(ZeCustomPluginEditor::Of(*custom).presetsWindow, nullptr);
    ZeCustomPluginEditor::Of(*custom).ShowPresetsWindow(*plugin, scope.module.GetRootWindow(), *tone);
    ASSERT_NE(ZeCustomPluginEditor::Of(*custom).presetsWindow, nullptr);
    EXPECT_EQ(ZeCustomPluginEditor::Of(*custom).presetsWindow->GetCaption(), ZeString("Presets for TONE"));
    ZeCustomPluginEditor::Of(*custom).presetsWindow.reset();
}
