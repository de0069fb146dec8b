// Tests of the plug-in menu's "Save settings" and "Load settings": clipboard or settings file by the
// modifier keys, the A-H question, and damaged input that loads nothing.
#include "ZeTestPlugins.h"
#include "gui/windowing/ZeClipboard.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace
{
/// A gain plug-in whose file window answers with a fixed path (or is cancelled).
class MenuPlugin : public ZeGainTestPlugin
{
public:
    MenuPlugin()
        : ZeGainTestPlugin(1)
    {
        SetName(ZeString("My Plug-2"));
    }
    class Editor : public ZeAudioPluginEditor
    {
    public:
        explicit Editor(MenuPlugin& plugin)
            : ZeAudioPluginEditor(plugin)
            , m_menu(plugin)
        {
        }
        bool ChooseSettingsFile(bool save, ZeString& path) override
        {
            m_menu.asked.push_back(save ? "save" : "load");
            path = ZeString::FromUTF8(m_menu.chosen);
            return !m_menu.chosen.empty();
        }

    private:
        MenuPlugin& m_menu;
    };
    std::unique_ptr<ZeAudioPluginEditorInterface> CreateEditorObject() override
    {
        return std::make_unique<Editor>(*this);
    }

    std::string chosen;
    std::vector<std::string> asked;
};

std::vector<double> MenuValues(MenuPlugin& plugin)
{
    return {plugin.gain.GetValue(), plugin.sideChainMix.GetValue(), plugin.extras[0]->GetValue()};
}

void MenuSetOdd(MenuPlugin& plugin)
{
    plugin.gain.SetValue(-3.1415926535897931);
    plugin.sideChainMix.SetValue(0.1 + 0.2);
    plugin.extras[0]->SetValue(1.0 / 3.0);
}

void MenuSetDefaults(MenuPlugin& plugin)
{
    plugin.gain.SetValue(0.0);
    plugin.sideChainMix.SetValue(0.0);
    plugin.extras[0]->SetValue(0.0);
}

std::string MenuReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t g_answer = -1;
int32_t g_questions = 0;
std::string g_question;
int32_t MenuAnswer(const ZeMessageBoxRequest& request)
{
    ++g_questions;
    g_question = request.text;
    return g_answer;
}

struct ZeSettingsMenuTest : ::testing::Test
{
    guitest::HeadlessScope scope;
    MenuPlugin* plugin = new MenuPlugin();
    ZeTestHost host{plugin};
    ZeTestTempFolder folder;

    void Keys(uint8_t modifiers) { scope.system.modifiers = modifiers; }
};
} // namespace

TEST_F(ZeSettingsMenuTest, WithoutCtrlTheSettingsTravelThroughTheClipboard)
{
    MenuSetOdd(*plugin);
    const std::vector<double> stored = MenuValues(*plugin);
    for (const uint8_t keys : {uint8_t(0), kModifierAlt})
    {
        SCOPED_TRACE(keys != 0 ? "Alt: XML text" : "\"$\" text");
        Keys(keys);
        ZeAudioPluginEditor::Of(plugin)->OnSaveSettings();
        EXPECT_EQ(ZeClipboard::GetText().ToUTF8()[0], keys != 0 ? '<' : '$');
        MenuSetDefaults(*plugin);
        Keys(0);
        ZeAudioPluginEditor::Of(plugin)->OnLoadSettings();
        EXPECT_NEAR(plugin->gain.GetValue(), stored[0], 1e-10);
        EXPECT_NEAR(plugin->extras[0]->GetValue(), stored[2], 1e-10);
        plugin->Undo();
        EXPECT_EQ(MenuValues(*plugin), std::vector<double>(3, 0.0)) << "the load is undone in one step";
        plugin->Redo();
    }
    EXPECT_TRUE(plugin->asked.empty()) << "no file window without Ctrl";

    // Damaged text on the clipboard loads nothing.
    MenuSetDefaults(*plugin);
    ZeClipboard::SetText(ZeString("$not a snapshot"));
    ZeAudioPluginEditor::Of(plugin)->OnLoadSettings();
    EXPECT_EQ(MenuValues(*plugin), std::vector<double>(3, 0.0));
}

TEST_F(ZeSettingsMenuTest, ShiftAsksBeforeTheClipboardFillsTheSlots)
{
    MenuSetOdd(*plugin);
    Keys(0);
    ZeAudioPluginEditor::Of(plugin)->OnSaveSettings();
    const ZeQuestionBoxHook previous = ZeMessageBox::SetQuestionHook(&MenuAnswer);
    Keys(kModifierShift);
    g_questions = 0;
    g_answer = 1; // "No"
    MenuSetDefaults(*plugin);
    std::vector<int32_t> before;
    for (int32_t i = 0; i < 8; ++i)
        before.push_back(plugin->GetAHSlot(i).GetAttributeCount());
    ZeAudioPluginEditor::Of(plugin)->OnLoadSettings();
    EXPECT_EQ(g_questions, 1);
    EXPECT_EQ(g_question,
              "Are you sure you want to overwrite all of the A-H slots with the settings from the clipboard?");
    EXPECT_NEAR(plugin->extras[0]->GetValue(), 1.0 / 3.0, 1e-10) << "\"No\" still loads the settings";
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(plugin->GetAHSlot(i).GetAttributeCount(), before[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(plugin->GetAHSlot(3).GetAttributeCount(), 0) << "the slots are left alone";

    g_answer = 0; // "Yes"
    ZeAudioPluginEditor::Of(plugin)->OnLoadSettings();
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_GT(plugin->GetAHSlot(i).GetAttributeCount(), 0) << i;
    ZeMessageBox::SetQuestionHook(previous);
}

TEST_F(ZeSettingsMenuTest, WithCtrlTheSettingsGoToAFileInEitherForm)
{
    MenuSetOdd(*plugin);
    const std::vector<double> stored = MenuValues(*plugin);
    const std::string text = folder.Path() + "/line.zesettings";
    const std::string xml = folder.Path() + "/tree.zesettings";

    Keys(kModifierControl);
    plugin->chosen = text;
    ZeAudioPluginEditor::Of(plugin)->OnSaveSettings();
    const std::string line = MenuReadFile(text);
    ASSERT_GT(line.size(), 3u);
    EXPECT_EQ(line[0], '$');
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    Keys(kModifierControl | kModifierAlt);
    plugin->chosen = xml;
    ZeAudioPluginEditor::Of(plugin)->OnSaveSettings();
    EXPECT_EQ(MenuReadFile(xml)[0], '<');
    EXPECT_NE(MenuReadFile(xml).find("MyPlug2settings"), std::string::npos);

    for (const std::string& path : {text, xml})
    {
        SCOPED_TRACE(path);
        MenuSetDefaults(*plugin);
        Keys(kModifierControl);
        plugin->chosen = path;
        ZeAudioPluginEditor::Of(plugin)->OnLoadSettings();
        EXPECT_NEAR(plugin->gain.GetValue(), stored[0], 1e-10);
        EXPECT_NEAR(plugin->extras[0]->GetValue(), stored[2], 1e-10);
    }
    EXPECT_EQ(plugin->asked, (std::vector<std::string>{"save", "save", "load", "load"}));

    // A cancelled window and a damaged file load nothing and show nothing.
    MenuSetDefaults(*plugin);
    plugin->chosen.clear();
    ZeAudioPluginEditor::Of(plugin)->OnLoadSettings();
    const std::string damaged = folder.Path() + "/damaged.zesettings";
    std::ofstream(damaged) << line.substr(0, line.size() / 2);
    plugin->chosen = damaged;
    ZeAudioPluginEditor::Of(plugin)->OnLoadSettings();
    EXPECT_EQ(MenuValues(*plugin), std::vector<double>(3, 0.0));
}
