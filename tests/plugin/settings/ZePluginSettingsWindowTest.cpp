// Tests of the plug-in settings window on the headless window system: its panels, the settings its
// controls write back at once, the interpolation columns, the style actions, the cache clearing and
// the Contact and Menu menus.
#include "plugin/editors/settings/ZePluginSettingsWindow.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeDateTime.h"
#include "core/ZeEvent.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dsp/ZeSaturator.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeWindows.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "plugin/settings/ZePluginOnline.h"
#include "plugin/settings/ZePluginSettingsFiles.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Searches depth first and tests the control itself before its children, so the first match in
// tree order wins. A null control gives null, which lets callers pass on an unchecked result.
ZeControl* FindById(ZeControl* control, const std::string& id)
{
    if (control == nullptr)
        return nullptr;
    if (control->id.ToUTF8() == id)
        return control;
    for (ZeControl* child : control->children)
        if (ZeControl* found = FindById(child, id))
            return found;
    return nullptr;
}

/// The check box or button whose caption text is the text.
template <class T> T* FindByCaption(ZeControl* control, const std::string& text)
{
    // A control of the right type with another text does not end the search, since the wanted one
    // may lie further on or below. Unlike FindById this needs a control that is not null.
    if (auto* typed = dynamic_cast<T*>(control))
        if (typed->GetContentHandle()->GetText().ToUTF8() == text)
            return typed;
    for (ZeControl* child : control->children)
        if (T* found = FindByCaption<T>(child, text))
            return found;
    return nullptr;
}

/// A GUI module with the plug-in's editor open; the global settings and the shared switches are
/// put back afterwards.
struct SettingsScope : stylescopetest::ModuleScope
{
    // Copied before the host and its plug-in are made, because members are initialised in the
    // order they are declared. Whatever a test changes afterwards is undone from this copy.
    ZeGlobalSettings savedSettings = ZeGetGlobalSettings();
    // Holds the first six shared switches by their position in the table. The size is repeated in
    // both loops below and has to change with them.
    bool savedSwitches[6];
    ZeTestHost host;
    // Refers to the plug-in inside the host, so it has to be declared after the host.
    ZeGainTestPlugin& plugin;

    // The name decides which panels the settings window gets, so it is a parameter and is set
    // before the editor is shown.
    explicit SettingsScope(const char* name = "GainTest")
        : host(new ZeGainTestPlugin(1))
        , plugin(static_cast<ZeGainTestPlugin&>(host.plugin()))
    {
        // The table gives pointers to the live switches, so the values behind them are copied, not
        // the pointers.
        for (size_t i = 0; i < 6; ++i)
            savedSwitches[i] = *ZePluginConfigurationSwitches()[i].value;
        // The editor is pointed at this scope's module before it is shown. The destructor clears
        // the pointer again, because the module does not outlive the scope.
        ZeAudioPluginEditor::s_editorModule = &module;
        plugin.SetName(ZeString::FromUTF8(name));
        plugin.ShowEditor();
        ZeTestMessageBoxes::Clear();
    }
    ~SettingsScope()
    {
        // The window goes first, while the module, the host and the plug-in it uses are still
        // there. Only then are the module pointer and the saved values put back.
        plugin.DestroyPluginWindow();
        ZeAudioPluginEditor::s_editorModule = nullptr;
        ZeGetGlobalSettings() = savedSettings;
        for (size_t i = 0; i < 6; ++i)
            *ZePluginConfigurationSwitches()[i].value = savedSwitches[i];
        ZeTestMessageBoxes::SetAnswer(-1);
    }

    // Gives null if no settings window came up, as happens when the developer window is shown
    // instead. Tests therefore check the result before using it.
    ZePluginSettingsWindow* Open()
    {
        ZeAudioPluginEditor::Of(plugin).OnSettingsButton();
        return dynamic_cast<ZePluginSettingsWindow*>(ZeAudioPluginEditor::Of(plugin).GetPluginSettingsWindow());
    }
    /// A change of the box as a click makes it: toggled, then its posted event delivered.
    static void Click(ZeCheckBox* box)
    {
        // The assertion leaves only this function: a caption that was not found is reported as a
        // failure, but the calling test goes on.
        ASSERT_NE(box, nullptr);
        box->Toggle();
        // Toggling merely posts the change. Without this run the handler would not have stored the
        // setting when the test looks at it.
        ZeGlobalEventQueue().Run();
    }
    /// An attribute of "GPU.xml" as written.
    static std::string GPU(const char* key)
    {
        ZeXMLElement element;
        // Reads the file again at each call, so the tests see what was saved and not what is in
        // memory. A key that is not written gives an empty text.
        element.LoadFromFile(ZeWindows::Get()->GetSettingsPath());
        return element.GetAttributeString(ZeHashedString(ZeString::FromLatin1(key)), ZeString()).ToUTF8();
    }
};
} // namespace

TEST(ZePluginSettingsWindowTest, TheSettingsButtonOpensOneWindowWithItsPanels)
{
    SettingsScope scope;
    ZePluginSettingsWindow* first = scope.Open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id.ToUTF8(), "PluginSettings");
    EXPECT_EQ(first->GetCaption().ToUTF8(), "Settings");
    EXPECT_TRUE(first->flags.visible);
    // The ids are searched through the whole tree, so the check does not depend on which column
    // holds which panel.
    for (const char* id : {"Left", "Right", "Style", "PluginSettings", "SystemSettings", "CompatibilitySettings"})
        EXPECT_NE(FindById(first, id), nullptr) << id;
    EXPECT_EQ(first->GetStylePanel()->GetCaption().ToUTF8(), "GUI & Style");
    EXPECT_TRUE(first->GetAdvancedSettingsPanel()->flags.collapsable);
    EXPECT_EQ(first->GetSamplerPanel(), nullptr) << "only the sampler products have it";
    for (const char* caption : {"Enable colorization", "Intelligent sleep on silence (global)", "Tablet mode",
                                "Automation compatibility mode for V10", "Anonymous online platform reporting"})
    {
        SCOPED_TRACE(caption);
        ZeCheckBox* box = FindByCaption<ZeCheckBox>(first, caption);
        ASSERT_NE(box, nullptr);
    }
    // The help is searched for its beginning only, which leaves the rest of the wording free to
    // change.
    EXPECT_NE(FindByCaption<ZeCheckBox>(first, "Enable colorization")
                  ->help.ToUTF8()
                  .find("<name>Enable colorization</name> enables the plugin"),
              std::string::npos);
    for (const char* caption : {"Style", "Random style", "Default style", "Select current style as default",
                                "Clear window settings cache", "Set default settings", "Reset default settings"})
        EXPECT_NE(FindByCaption<ZeButton>(first, caption), nullptr) << caption;

    // Opening again replaces the first window.
    ZePluginSettingsWindow* second = scope.Open();
    // From here on only the second pointer is used, as the first belongs to the window that was
    // replaced.
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(scope.plugin).GetPluginSettingsWindow(), second);
}

TEST(ZePluginSettingsWindowTest, ASamplerProductGetsTheSamplerPanel)
{
    // The scope sets this name before the editor opens, which is what makes the sampler panel
    // appear.
    SettingsScope scope("ZeQuillon");
    ZePluginSettingsWindow* window = scope.Open();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetSamplerPanel(), nullptr);
    EXPECT_NE(FindByCaption<ZeCheckBox>(window, "Minimize sample size"), nullptr);
}

// The sampler products are known by their exact names: another case or a longer name is another
// product.
TEST(ZePluginSettingsWindowTest, OnlyTheSamplerProductsByTheirExactNamesGetTheSamplerPanel)
{
    const struct Case
    {
        // The cases are exact names, names in another case, a name with something added, and an
        // ordinary product.
        const char* name;
        bool sampler;
    } cases[] = {{"ZeQuillon", true}, {"ZeVarkul", true},    {"zequillon", false},
                 {"ZEVARKUL", false}, {"ZeQuillon2", false}, {"GainTest", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new scope for each case, since the name has to be in place before the window is built.
        SettingsScope scope(c.name);
        ZePluginSettingsWindow* window = scope.Open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetSamplerPanel() != nullptr, c.sampler);
        // The panel and its check box are tested apart, so neither can be present without the
        // other.
        EXPECT_EQ(FindByCaption<ZeCheckBox>(window, "Minimize sample size") != nullptr, c.sampler);
    }
}

TEST(ZePluginSettingsWindowTest, EachChangeIsWrittenBackAtOnce)
{
    SettingsScope scope;
    ZePluginSettingsWindow* window = scope.Open();
    ASSERT_NE(window, nullptr);

    // "GPU.xml": only values that differ from their defaults are written.
    SettingsScope::Click(FindByCaption<ZeCheckBox>(window, "Enable colorization"));
    // Colorization is on by default, so switching it off makes a difference that is written as
    // "0". The right click option starts off and is written as "1" for the same reason.
    EXPECT_FALSE(ZeGetGlobalSettings().colorize);
    EXPECT_EQ(SettingsScope::GPU("Colorize"), "0");
    SettingsScope::Click(FindByCaption<ZeCheckBox>(window, "Right click sets default value"));
    EXPECT_TRUE(ZeGetGlobalSettings().rightClickDefault);
    EXPECT_EQ(SettingsScope::GPU("RightClickDefault"), "1");

    // "ZePluginConfiguration.xml".
    SettingsScope::Click(FindByCaption<ZeCheckBox>(window, "Show confirmations for destructive actions"));
    EXPECT_FALSE(ZeAudioPlugin::s_confirmationEnabled);
    ZeXMLElement shared;
    ZeAudioPlugin::LoadPluginConfiguration(shared);
    // The fallback passed is true, so false can only have been read from the file.
    EXPECT_FALSE(ZeReadSettingBool(shared, "ConfirmationEnabled", true));

    // The platform report starts off and is written as a number when switched on.
    ZeCheckBox* report = window->GetPlatformReportBox();
    ASSERT_NE(report, nullptr);
    // Has to be off before the click, or the click would switch the report off and the "1" below
    // would be missing.
    EXPECT_FALSE(report->IsChecked());
    SettingsScope::Click(report);
    // Loaded afresh after the second change, to show that writing one key kept the one written
    // before it.
    ZeAudioPlugin::LoadPluginConfiguration(shared);
    EXPECT_EQ(shared.GetAttributeString(ZeHashedString("PlatformReportEnabled"), ZeString()).ToUTF8(), "1");
    EXPECT_FALSE(ZeReadSettingBool(shared, "ConfirmationEnabled", true)) << "the other keys stay";

    // The instance's own options go into the plug-in.
    ZeCheckBox* sampleAccurate = window->GetSampleAccurateBox();
    ASSERT_NE(sampleAccurate, nullptr);
    // The option belongs to this plug-in instance, so the test compares with its former value and
    // assumes no default.
    const bool before = scope.plugin.m_sampleAccurateEvents;
    SettingsScope::Click(sampleAccurate);
    EXPECT_EQ(scope.plugin.m_sampleAccurateEvents, !before);
}

TEST(ZePluginSettingsWindowTest, TheSaturationAntialiasingSwitchReachesTheSaturators)
{
    // The saturators' switch is process-wide and not among the things SettingsScope restores. It
    // is saved outside the block and put back once the scope and its plug-ins are gone.
    const bool saved = GetSaturationAntialiasing();
    {
        SettingsScope scope;
        ZePluginSettingsWindow* window = scope.Open();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(ZeGetGlobalSettings().saturationAntialiasing);
        // Starts from a known state, so the change to off below can only come from the click.
        SetSaturationAntialiasing(true);

        // Switched off: a saturator set up afterwards, whose owner allows it, shapes without it.
        SettingsScope::Click(FindByCaption<ZeCheckBox>(window, "Saturation antialiasing"));
        EXPECT_FALSE(ZeGetGlobalSettings().saturationAntialiasing);
        EXPECT_EQ(SettingsScope::GPU("SaturationAntialiasing"), "0");
        EXPECT_FALSE(GetSaturationAntialiasing());
        ZeSaturator off;
        // The same arguments are used for both saturators in this test; only the switch differs,
        // so 0 here and 1 later show its effect.
        off.Setup(4, 0.0, true, true);
        EXPECT_EQ(off.antiAliased, 0);

        SettingsScope::Click(FindByCaption<ZeCheckBox>(window, "Saturation antialiasing"));
        EXPECT_TRUE(GetSaturationAntialiasing());
        ZeSaturator on;
        on.Setup(4, 0.0, true, true);
        EXPECT_EQ(on.antiAliased, 1);

        // A plug-in made while the setting is off starts its saturators without it.
        ZeGetGlobalSettings().saturationAntialiasing = false;
        // Making a plug-in is enough to carry the setting over: the switch was on after the last
        // click and is off after this line.
        ZeGainTestPlugin other(1);
        EXPECT_FALSE(GetSaturationAntialiasing());
    }
    SetSaturationAntialiasing(saved);
}

TEST(ZePluginSettingsWindowTest, AGlobalSettingsFileThatCannotBeReadIsReportedAndKept)
{
    SettingsScope scope;
    ZePluginSettingsWindow* window = scope.Open();
    ASSERT_NE(window, nullptr);
    // The path is taken while the window is open, and the file is damaged behind its back before
    // the next change is made.
    const std::string path = ZeWindows::Get()->GetSettingsPath().ToUTF8();
    // The tag is never closed, so it cannot be read as XML, though its beginning looks like a real
    // settings file.
    const std::string damaged = "<GPU Doc=\"1\" FPS=\"60\"";
    // The unnamed stream closes at the end of the statement, so the damaged text is on disk before
    // the click.
    std::ofstream(path, std::ios::binary) << damaged;
    ZeTestMessageBoxes::Clear();
    // The click makes the window write its change back, which is when the unreadable file is
    // noticed.
    SettingsScope::Click(FindByCaption<ZeCheckBox>(window, "Enable colorization"));
    const auto boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u) << "the change is not lost without a word";
    EXPECT_NE(boxes[0].text.find("could not be read, so it is not replaced"), std::string::npos) << boxes[0].text;
    std::ifstream in(path, std::ios::binary);
    // Compares byte for byte: the user's damaged file has to survive, so that its settings can
    // still be rescued by hand.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}

TEST(ZePluginSettingsWindowTest, TheInterpolationColumnsFollowTheBlockSizes)
{
    struct Case
    {
        const char* name;
        int32_t normal;
        int32_t offline;
        int32_t normalChecked;
        int32_t renderingChecked;
    };
    // The last two numbers are places in the list of options, where 2 stands for 32 and 3 for 8.
    // Rendering follows the smaller size: 32 and 256 give 32, so place 2. With 1024 and 2048 it is
    // 1024, which is no option, so nothing is checked even though 2048 is one.
    const Case cases[] = {
        {"32 and 8", 32, 8, 2, 3},
        {"32 and 256", 32, 256, 2, 2},
        {"none of the options", 1024, 2048, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SettingsScope scope;
        // The option and both sizes are set before the window opens, because the columns are
        // looked at as they were built.
        scope.plugin.GetEditorOptions().offersSmartInterpolation = true;
        scope.plugin.GetSharedState().maxLFOBlockSize = c.normal;
        scope.plugin.SetMaxLFOBlockSizeOffline(c.offline);
        ZePluginSettingsWindow* window = scope.Open();
        ASSERT_NE(window, nullptr);
        for (int32_t column = 0; column < 2; ++column)
        {
            const ZeRadioGroup& group = window->GetInterpolationGroup(column);
            ASSERT_EQ(group.Count(), 5);
            // An expected place of -1 matches no index, so all five buttons have to be unchecked
            // then.
            const int32_t expected = column == 0 ? c.normalChecked : c.renderingChecked;
            for (int32_t i = 0; i < 5; ++i)
                EXPECT_EQ(group.Get(i)->IsChecked(), i == expected) << column << " " << i;
        }
    }

    SettingsScope scope;
    scope.plugin.GetEditorOptions().offersSmartInterpolation = true;
    scope.plugin.GetSharedState().maxLFOBlockSize = 32;
    ZePluginSettingsWindow* window = scope.Open();
    ASSERT_NE(window, nullptr);
    // "Minimal" in "Normal" selects it for rendering too and sets both sizes.
    window->GetInterpolationGroup(0).Select(window->GetInterpolationGroup(0).Get(0));
    // The handler is called directly after the selection, in place of the button's own event.
    window->OnInterpolationNormal();
    // A choice for normal playing takes rendering along, so both sizes become 2048 and the second
    // column moves to the same option.
    EXPECT_EQ(scope.plugin.GetSharedState().maxLFOBlockSize, 2048);
    EXPECT_EQ(scope.plugin.GetMaxLFOBlockSizeOffline(), 2048);
    EXPECT_TRUE(window->GetInterpolationGroup(1).Get(0)->IsChecked());
    // "Extreme" for rendering sets the rendering size alone.
    window->GetInterpolationGroup(1).Select(window->GetInterpolationGroup(1).Get(4));
    window->OnInterpolationRendering();
    // The other direction does not hold: rendering goes to 1 while the normal size keeps its 2048.
    EXPECT_EQ(scope.plugin.GetSharedState().maxLFOBlockSize, 2048);
    EXPECT_EQ(scope.plugin.GetMaxLFOBlockSizeOffline(), 1);
}

TEST(ZePluginSettingsWindowTest, RandomStyleWritesTheSoftwaresOwnStyleFile)
{
    SettingsScope scope;
    ZePluginSettingsWindow* window = scope.Open();
    ASSERT_NE(window, nullptr);
    window->OnStyleRandomize();
    // The same path, with the same argument, is used by the other tests for the software's own
    // style file.
    const ZeString path = scope.module.GetStyleSettingsPath(true);
    ZeXMLElement written;
    written.LoadFromFile(path);
    EXPECT_EQ(written.GetName().ToUTF8(), "RandomStyle");
    const std::string style = written.GetAttributeString(ZeHashedString("Style"), ZeString()).ToUTF8();
    // The style and the scheme are drawn at random, so the test can only check that they lie among
    // the allowed ones.
    EXPECT_TRUE(style == "Charcoal" || style == "Slate") << style;
    // A missing attribute gives -1 and so fails the lower bound that follows.
    const int32_t scheme = ZeReadSettingInt(written, "ColorScheme", -1, -1, 100);
    EXPECT_GE(scheme, 0);
    EXPECT_LE(scheme, 7);
    EXPECT_EQ(written.GetAttributeString(ZeHashedString("SetDefaultColors"), ZeString()).ToUTF8(), "1");
    std::ifstream text(path.ToUTF8());
    EXPECT_EQ(text.get(), '<') << "uncompressed XML text";
}

TEST(ZePluginSettingsWindowTest, DefaultStyleEndsWithResultThreeAndRebuildsTheEditor)
{
    SettingsScope scope;
    ZePluginSettingsWindow* window = scope.Open();
    ASSERT_NE(window, nullptr);
    // Ctrl with "No": the other software's style files stay, this software's own goes.
    const ZeString own = scope.module.GetStyleSettingsPath(true);
    // A file in the folder of another product, made to see whether the action reaches beyond this
    // software.
    const ZeString other = ZeFile::CombinePath(ZeModule::GetDataPath_User(ZeString("OtherProduct"), false),
                                               ZeString("StyleSettingsV13.cfg"));
    // Both files have to exist first, otherwise their absence or presence afterwards would say
    // nothing.
    for (const ZeString& path : {own, other})
        std::ofstream(path.ToUTF8()) << "<StyleConfiguration/>";
    // Ctrl is held for this one call and released right after it, so the second call below takes
    // the plain path.
    scope.system->modifiers = kModifierControl;
    ZeTestMessageBoxes::SetAnswer(1);
    window->RevertToDefaultStyle();
    scope.system->modifiers = 0;
    EXPECT_TRUE(window->flags.visible) << "No leaves the window open";
    EXPECT_TRUE(ZeFile::Exists(other, false));
    EXPECT_FALSE(ZeFile::Exists(own, false));

    ZeAudioPluginWindow* editor = ZeAudioPluginEditor::Of(scope.plugin).GetPluginWindow();
    // The contents are remembered apart from the window around them, since the rebuild keeps the
    // one and replaces the other.
    ZeControl* contentsBefore = FindById(editor, "PluginEditor");
    ASSERT_NE(contentsBefore, nullptr);
    ZeEventReceiver watcher;
    bool destroyed = false;
    // The handler writes through a pointer to a local flag, so the flag has to live until the
    // queue has run. Comparing addresses would not do, as a new control may get the old one's
    // memory.
    contentsBefore->DestroyEvent.AddHandler(&watcher, [flag = &destroyed](ZeControlEventArgs&) { *flag = true; });
    // The set answer is still "No", but without Ctrl the window closes all the same with result 3.
    window->RevertToDefaultStyle();
    EXPECT_FALSE(window->flags.visible);
    EXPECT_EQ(window->modalResult, 3);
    // The editor is looked at after this run, because closing the window only sets the rebuild
    // going.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(ZeAudioPluginEditor::Of(scope.plugin).GetPluginWindow(), editor) << "rebuilt in the same window";
    EXPECT_TRUE(destroyed) << "the old contents went";
    EXPECT_NE(FindById(editor, "PluginEditor"), nullptr) << "the contents were rebuilt";
}

TEST(ZePluginSettingsWindowTest, ClearingTheCacheDeletesOnlyWindowStateFiles)
{
    SettingsScope scope;
    ZePluginSettingsWindow* window = scope.Open();
    ASSERT_NE(window, nullptr);
    // The empty product name gives the root above all product folders, so the cleaning covers
    // every product below it.
    const std::filesystem::path root = ZeModule::GetDataPath_User(ZeString(), false).ToUTF8();
    // A folder beside the root, to prove that the search does not climb out of it.
    const std::filesystem::path outside = root.parent_path() / "OtherVendor";
    std::filesystem::create_directories(root / "Product" / "deep");
    // A folder whose name ends like a state file: only files may go, so it has to be there at the
    // end.
    std::filesystem::create_directories(root / "folder.winstate");
    std::filesystem::create_directories(outside);
    // The files lie at three depths, and one has its extension in capitals, so the search has to
    // go down and ignore the case.
    const std::vector<std::filesystem::path> gone = {root / "Settings.winstate", root / "Product" / "a.winstate",
                                                     root / "Product" / "deep" / "b.WINSTATE"};
    // Each name comes close to matching: the extension is not the last one, there is no dot, a
    // letter is missing, or the file lies outside the root.
    const std::vector<std::filesystem::path> kept = {root / "GPU.xml", root / "Product" / "a.winstate.bak",
                                                     root / "Product" / "winstate", root / "Product" / "x.winstat",
                                                     outside / "c.winstate"};
    for (const auto& list : {gone, kept})
        for (const auto& path : list)
            std::ofstream(path) << "x";

    // The first round answers "No" and has to leave even the matching files alone.
    ZeTestMessageBoxes::SetAnswer(1);
    window->ClearWindowSettingsCache();
    for (const auto& path : gone)
        EXPECT_TRUE(std::filesystem::exists(path)) << "No deletes nothing: " << path;

    // Drops the question of the first round, so the two boxes counted at the end are the question
    // and the success message of the second.
    ZeTestMessageBoxes::Clear();
    ZeTestMessageBoxes::SetAnswer(0);
    window->ClearWindowSettingsCache();
    for (const auto& path : gone)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::is_directory(root / "folder.winstate"));
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Window settings cache has been successfully cleared.");
    // This folder lies outside the root, so the test clears it away itself.
    std::filesystem::remove_all(outside);
}

TEST(ZePluginSettingsWindowTest, ThePluginMenuOfAPluginWithoutDevicesHoldsOneItem)
{
    SettingsScope scope;
    // The menu is first filled into a plain list, so its entries can be checked without showing
    // anything.
    std::vector<ZeAudioPlugin::MenuEntry> entries;
    ZeAudioPluginEditor::Of(scope.plugin).FillPluginMenu(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].caption.ToUTF8(), "Open ZeTrovalin");
    EXPECT_EQ(entries[0].value, 910);
    // Both menus also have to report that they could be shown on the headless window system.
    EXPECT_TRUE(ZeAudioPluginEditor::Of(scope.plugin).ShowPluginMenu());
    EXPECT_TRUE(ZeAudioPluginEditor::Of(scope.plugin).ShowContactMenu());
}

// The Contact menu offers the maker's pages only with the maker's web address: its "Home" names the
// address without its scheme; without one (the framework's own identity) no entry names an address
// it does not have.
TEST(ZePluginSettingsWindowTest, TheContactMenuOffersThePagesOnlyWithAWebAddress)
{
    // The address is a process-wide setting, so it is kept here and put back after the loop.
    const ZePluginOnlineSettings kept = ZeGetPluginOnlineSettings();
    struct Case
    {
        const char* name;
        const char* address;
        const char* captions;
        const char* home;
    } cases[] = {
        {"no address", "", "Check for updates|-|Contact support|Mail support|-|Facebook|Twitter|YouTube|", ""},
        {"an address", "https://plugins.example:8443",
         "Check for updates|-|Home|PDF documentation|Video tutorials|Contact support|Mail support|-|Facebook|Twitter|"
         "YouTube|",
         "Opens the plugin page at plugins.example:8443"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the kept settings and changes the address alone.
        ZePluginOnlineSettings settings = kept;
        settings.webAddress = ZeString::FromUTF8(c.address);
        ZeSetPluginOnlineSettings(settings);
        std::vector<ZeAudioPlugin::MenuEntry> entries;
        // Called on the class without a plug-in or window: the entries follow from the online
        // settings.
        ZeAudioPluginEditor::FillContactMenu(entries);
        std::string captions;
        std::string home;
        for (const ZeAudioPlugin::MenuEntry& e : entries)
        {
            // Separators are the entries with a negative value and are written as "-". Ending each
            // entry with a bar turns the whole menu into one text, so a missing, added or moved
            // entry shows up in one comparison.
            captions += (e.value < 0 ? std::string("-") : e.caption.ToUTF8()) + "|";
            // Value 10 is the "Home" entry. Without an address it is not in the menu, so the text
            // stays empty; with one, the scheme is cut off and the port kept.
            if (e.value == 10)
                home = e.help.ToUTF8();
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(home, c.home);
    }
    ZeSetPluginOnlineSettings(kept);
}

TEST(ZePluginSettingsWindowTest, TheStyleButtonKeepsOneStyleWindowAndCancelStillResizesTheHost)
{
    SettingsScope scope;
    ZePluginSettingsWindow* window = scope.Open();
    ASSERT_NE(window, nullptr);
    // The style window is opened without waiting for its end, so the test can go on and press the
    // button again.
    window->OnStyleButton();
    ZeControl* first = window->GetStyleWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->flags.visible);
    window->OnStyleButton();
    EXPECT_NE(window->GetStyleWindow(), nullptr);
    // The window is found by its own id, which shows that the pointer leads to a live control.
    EXPECT_EQ(FindById(window->GetStyleWindow(), window->GetStyleWindow()->id.ToUTF8()), window->GetStyleWindow());

    auto& adapter = scope.host.adapter;
    // Forgets the resizes made while the editor opened, so the single one counted below comes from
    // Cancel.
    adapter.resizes.clear();
    const ZeString own = scope.module.GetStyleSettingsPath(true);
    std::error_code ignored;
    // Any style file already there is removed, so its absence at the end proves that Cancel did
    // not write one.
    std::filesystem::remove(own.ToUTF8(), ignored);
    ZeControl* styleWindow = window->GetStyleWindow();
    // Result 2 stands for Cancel here. The window is hidden at once, while the host hears of it
    // only when the queue runs.
    styleWindow->EndModal(2);
    EXPECT_FALSE(styleWindow->flags.visible);
    EXPECT_EQ(styleWindow->modalResult, 2);
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(adapter.resizes.size(), 1u) << "the host is asked to resize the editor";
    const ZeSize size = ZeAudioPluginEditor::Of(scope.plugin).GetEditorWindow()->GetShownSize();
    // The adapter logs a size as one number, with the width in the low 32 bits and the height in
    // the high ones. The height is widened before the shift, which would not fit otherwise: 800 by
    // 600 gives 600 times 4294967296 plus 800.
    EXPECT_EQ(adapter.resizes[0], static_cast<uint32_t>(size.width) | (static_cast<uint64_t>(size.height) << 32));
    EXPECT_FALSE(ZeFile::Exists(own, false)) << "Cancel saves nothing";
}

TEST(ZePluginSettingsWindowTest, TheDeveloperWindowNeedsTestFeaturesAndAllThreeModifiers)
{
    struct Case
    {
        const char* name;
        bool testFeatures;
        uint8_t modifiers;
        bool developer;
    };
    // One case lacks the switch and one lacks Alt, so each condition is shown to be needed by
    // itself.
    const Case cases[] = {
        {"test features off", false, kModifierControl | kModifierShift | kModifierAlt, false},
        {"only Ctrl and Shift", true, kModifierControl | kModifierShift, false},
        {"all three", true, kModifierControl | kModifierShift | kModifierAlt, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SettingsScope scope;
        // Set after the scope has copied the settings, so the switch goes back when the scope
        // ends.
        ZeGetGlobalSettings().testFeatures = c.testFeatures;
        std::vector<std::string> run;
        // Replaces the developer window by a recorder. It holds a reference to the local list, so
        // it has to be cleared before the list goes.
        ZeAudioPluginEditor::s_developerTestWindow = [&run](ZeAudioPlugin&, ZeControl& testWindow)
        { run.push_back(testWindow.id.ToUTF8()); };
        // The keys have to be down while the settings button is handled, and are released straight
        // after.
        scope.system->modifiers = c.modifiers;
        ZePluginSettingsWindow* window = scope.Open();
        scope.system->modifiers = 0;
        ZeAudioPluginEditor::s_developerTestWindow = nullptr;
        // The developer window takes the place of the settings window, so exactly in that case
        // Open gives null.
        EXPECT_EQ(window == nullptr, c.developer);
        EXPECT_EQ(run.size(), c.developer ? 1u : 0u);
    }
}

namespace
{
/// The shown caption button whose text is the given one (the notice buttons have no id).
ZeCaptionButton* CaptionButton(ZeControl* window, const char* text)
{
    // A hidden button is passed over, so null means hidden as well as absent. The tests below rely
    // on this after a notice has been clicked away.
    for (ZeCaptionButton* button : window->captionButtons)
        if (button->shown && button->id.IsEmpty() && button->content.GetText().ToUTF8() == text)
            return button;
    return nullptr;
}

// The test empties this list itself before it uses the recorder.
std::vector<std::string> g_links;
void RecordLink(const ZeString& address)
{
    g_links.push_back(address.ToUTF8());
}
} // namespace

TEST(ZePluginSettingsWindowTest, UpdateAndTutorialButtonsComeFromTheCacheUntilHidden)
{
    SettingsScope scope;
    ZeGetGlobalSettings().checkForUpdates = true;
    ZeXMLElement cache(ZeString("DataUpdate"));
    // Stamped now, so the cache is not due for fetching and the notices come from what is written
    // here.
    cache.SetAttribute(ZeHashedString("time"), ZeVariant(ZeDateTime::GetLocalTime().ToText()));
    cache.SetAttribute(ZeHashedString("version"), ZeVariant(ZeString("2.0")));
    ZeXMLElement* tutorial = cache.AddSubItem(ZeString("tutorial"));
    // The entry has to carry the name of the scope's plug-in, "GainTest", to be taken for its
    // tutorial.
    tutorial->SetAttribute(ZeHashedString("plugin"), ZeVariant(ZeString("GainTest")));
    tutorial->SetAttribute(ZeHashedString("url"), ZeVariant(ZeString("https://127.0.0.1/tutorial")));
    cache.SaveXMLToFile(ZeGetDataUpdatePath(), false);
    // Only web links are expected, so no mail hook is given.
    const ZePluginLinkHooks previous = ZeSetPluginLinkHooks(ZePluginLinkHooks{&RecordLink, nullptr});
    g_links.clear();

    // The cache was saved after the editor had opened, so the window is made again to pick up the
    // notices.
    ZeAudioPluginEditor::Of(scope.plugin).ReCreatePluginWindow(false);
    ZeControl* editor = ZeAudioPluginEditor::Of(scope.plugin).GetEditorWindow();
    ZeCaptionButton* update = CaptionButton(editor, "Update");
    ZeCaptionButton* tutorialButton = CaptionButton(editor, "Tutorial");
    ASSERT_NE(update, nullptr);
    ASSERT_NE(tutorialButton, nullptr);
    EXPECT_EQ(update->position, 10) << "the notices sort after the editor's own buttons";
    EXPECT_EQ(tutorialButton->position, 10);

    // 0 answers the update question with "Yes", so the click leads on to the download link.
    ZeTestMessageBoxes::SetAnswer(0);
    ZeAudioPluginEditor::Of(scope.plugin).OnUpdateButtonClick(*update);
    ZeAudioPluginEditor::Of(scope.plugin).OnTutorialButtonClick(*tutorialButton);
    EXPECT_FALSE(update->shown);
    EXPECT_FALSE(tutorialButton->shown);
    ASSERT_EQ(g_links.size(), 2u);
    EXPECT_EQ(g_links[0], "/downloads") << "the framework's own server address is empty";
    EXPECT_EQ(g_links[1], "https://127.0.0.1/tutorial");

    // Hidden until the information changes.
    ZeAudioPluginEditor::Of(scope.plugin).ReCreatePluginWindow(false);
    // The cache is unchanged, so both notices stay away even though the window was rebuilt. The
    // outer window is the same one, which is why its pointer can still be used.
    EXPECT_EQ(CaptionButton(editor, "Update"), nullptr);
    EXPECT_EQ(CaptionButton(editor, "Tutorial"), nullptr);
    // Only the version changes. "Update" returns for 2.1, while "Tutorial" stays hidden because
    // its own address is still the one already seen: each notice is remembered by itself.
    cache.SetAttribute(ZeHashedString("version"), ZeVariant(ZeString("2.1")));
    cache.SaveXMLToFile(ZeGetDataUpdatePath(), false);
    ZeAudioPluginEditor::Of(scope.plugin).ReCreatePluginWindow(false);
    EXPECT_NE(CaptionButton(editor, "Update"), nullptr);
    EXPECT_EQ(CaptionButton(editor, "Tutorial"), nullptr);
    ZeSetPluginLinkHooks(previous);
}

// "System info" shows the build and the machine with every instruction set the processor offers
// (green) or lacks (red).
TEST(ZePluginSettingsWindowTest, SystemInfoListsTheProcessorsInstructionSets)
{
    SettingsScope scope;
    ZePluginSettingsWindow* window = scope.Open();
    ASSERT_NE(window, nullptr);
    ZeButton* info = FindByCaption<ZeButton>(window, "System info");
    ASSERT_NE(info, nullptr);
    ZeTestMessageBoxes::Clear();
    ZeControlEventArgs args;
    // Runs the handlers within the call, so the box can be taken on the next line without running
    // the queue.
    info->ClickEvent.ExecuteImmediately(args);
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u) << "one information box";
    EXPECT_EQ(boxes[0].caption, "Information");
    // The text is asked for directly, while the box above is only checked for its number and
    // caption.
    const std::string text = ZePluginSettingsWindow::GetSystemInfoText().ToUTF8();
    // Only the labels are checked, because the values behind them depend on the machine that runs
    // the test.
    for (const char* line :
         {"Build", "Machine", "hardware threads", "Instruction set support:", "SSE2: ", "AVX2: ", "AVX512: "})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    // SSE2 belongs to the base of x86-64, so this is the one set whose answer, with its green
    // mark, can be known beforehand.
    EXPECT_NE(text.find("SSE2: <cgreen>yes</cgreen>"), std::string::npos)
        << "every x86-64 processor has SSE2: " << text;
}
