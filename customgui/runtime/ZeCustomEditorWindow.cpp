#include "customgui/runtime/ZeCustomEditorWindow.h"

#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZeScroller.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/settings/ZeGlobalSettings.h"
#include "customgui/ZeCustomGUIKit.h"
#include "customgui/runtime/ZeCustomEditor.h"
#include "customgui/runtime/ZeCustomEditorSettingsMenu.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "customgui/runtime/ZeCustomPluginEditor.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeClipboard.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/settings/ZePluginOnline.h"
#include "templates/ZeGUIDataInstaller.h"

#include <algorithm>
#include <memory>

namespace
{
void ShowError(ZeControl* over, const ZeException& error)
{
    ShowErrorBox(over, ZeContentPtr(error.GetMessage(), 24), ZeString());
}

// A folder named by a definition: one name inside the device folder, never a way out of it.
bool IsPlainFolderName(const ZeString& name)
{
    if (name.IsEmpty() || name.FindChar(u'/') >= 0 || name.FindChar(u'\\') >= 0)
        return false;
    return !(name.Length() == 2 && name[0] == u'.' && name[1] == u'.');
}

// The chosen settings menu entry of an editor (one menu open at a time).
struct OpenMenu
{
    ZeCustomEditor* editor = nullptr;
    ZeArray<int32_t> switchParameters;
    ZeCustomEditorMenuContext context;
};
OpenMenu g_openMenu;

// The items that move settings through files and the clipboard, and the screenshot; false for the
// other ids.
bool PerformFileItem(int32_t id, ZeCustomEditor& editor, ZeAudioPlugin& plugin, ZeCustomPlugin& custom)
{
    switch (id)
    {
    case 202: ZeCustomPluginEditor::Of(custom).OpenContactMail(plugin); return true;
    case 210:
    {
        ZeBitmap shot;
        ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
        if (system == nullptr || !system->CaptureWindow(&editor, shot))
            return true;
        ZeFileTypeFilterList filters;
        filters.Add(ZeString("PNG files"), ZeString("png"));
        ZeString path;
        ShowSystemFileDialog(path, &editor, true, ZeString("Save screenshot"), &filters);
        if (path.IsEmpty())
            return true;
        if (ZeFile::GetFileExtension(path).IsEmpty())
            path.Append(ZeString(".png"));
        shot.SavePNGFile(path);
        return true;
    }
    case 220:
    {
        ZeXMLElement settings(ZeString("settings"));
        custom.StoreSettings(plugin, settings);
        ZeClipboard::SetXML(settings, true);
        return true;
    }
    case 221:
    {
        ZeXMLElement settings;
        ZeClipboard::GetXML(settings);
        custom.LoadSettings(plugin, settings);
        return true;
    }
    case 222:
    {
        ZeXMLElement root(ZeString("Settings"));
        ZeStoreContext context{ZeStoreContext::kSaving, &root};
        plugin.Store(context);
        root.SaveXMLToFile(ZeCustomEditorSettingsMenu::GetDefaultSettingsPath(), false);
        return true;
    }
    case 223:
    {
        const ZeString path = ZeCustomEditorSettingsMenu::GetDefaultSettingsPath();
        if (ZeFile::FileExists(path, false))
            ZeFile::Delete(path);
        return true;
    }
    default: return false;
    }
}

void OnSettingsMenuChosen(int32_t id)
{
    ZeCustomEditor* editor = g_openMenu.editor;
    if (editor == nullptr || editor->GetPlugin() == nullptr)
        return;
    ZeAudioPlugin& plugin = *editor->GetPlugin();
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(plugin);
    try
    {
        if (id >= 0 && id <= 4)
        {
            // The design's pixels are shown at the display's scale, so a size of 100 % is the
            // design drawn at that scale.
            const ZeSize design = editor->GetDesignSize();
            ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
            const double scale = system != nullptr ? system->GetScale(editor) : 1.0;
            int32_t width = 0;
            int32_t height = 0;
            ZeCustomEditorSettingsMenu::GetWindowSize(id, design.width, design.height, scale, width, height);
            editor->SetSize(ZeSize{width, height});
            editor->RequestLayout();
            return;
        }
        if (id >= 1000 && id < 1000 + g_openMenu.switchParameters.Count())
        {
            if (ZeMultiParameter* mp =
                    ZePluginModulation(plugin).GetMultiParameter(g_openMenu.switchParameters[id - 1000]))
            {
                mp->SetValue(mp->GetValue() >= 0.5 ? 0.0 : 1.0);
                mp->ApplyValue(true, true);
            }
            editor->Invalidate();
            return;
        }
        if (id == 300 || id == 301 || id == 303)
        {
            // The process-wide switches of "GPU.xml", saved at once.
            ZeGlobalSettings& settings = ZeGetGlobalSettings();
            if (id == 300)
                settings.enable = settings.enable != 0 ? 0 : 2;
            else if (id == 301)
            {
                settings.pluginSleepOnSilence = !settings.pluginSleepOnSilence;
                ZeAudioPlugin::s_pluginSleepOnSilence = settings.pluginSleepOnSilence;
            }
            else
                settings.tabletMode = !settings.tabletMode;
            if (ZeWindows* windows = ZeWindows::Get())
                windows->SaveSettings();
            return;
        }
        if (PerformFileItem(id, *editor, plugin, custom))
            return;
        if (id == 203)
        {
            // The global preset ID's folder, made when missing.
            ZeFile::ExecuteWWW(ZeString("file://").Append(custom.GetPresetFolder(plugin, *custom.presetIDs[0])));
            return;
        }
        if (ZeCustomEditorSettingsMenu::Perform(id, custom, g_openMenu.context))
        {
            if (id >= 2000)
                custom.ApplyOversampling(plugin, true);
            return;
        }
    }
    catch (const ZeException& error)
    {
        ShowError(editor, error);
    }
}
} // namespace

void ZeCustomEditorWindow::AskAndOpen(ZeAudioPlugin& plugin)
{
    // The window shown goes first, so a cancelled choice leaves it closed.
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(plugin);
    ZeCustomPluginEditor& windows = ZeCustomPluginEditor::Of(custom);
    custom.ClearDisplays();
    if (windows.editorWindow != nullptr)
        windows.editorWindow->CloseWindow();
    windows.editorWindow.reset();
    // The question and its errors show over the plug-in's window.
    ZeControl* over = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    try
    {
        ZeDirectorySelectorWindow selector(over, ZeString("ShowCustomEditor"),
                                           ZeString("Select custom plugin data path"), ZeString(), true);
        if (selector.RunDialog() != 1)
            return;
        Open(plugin, selector.GetSelectedPath());
    }
    catch (const ZeException& error)
    {
        ShowError(over, error);
    }
}

ZeCustomEditor* ZeCustomEditorWindow::Open(ZeAudioPlugin& plugin, const ZeString& folder)
{
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(plugin);
    ZeCustomPluginEditor& windows = ZeCustomPluginEditor::Of(custom);
    custom.ClearDisplays();
    if (windows.editorWindow != nullptr)
        windows.editorWindow->CloseWindow();
    windows.editorWindow.reset();
    custom.LoadDefinition(folder);
    custom.ApplyLimits(plugin);
    custom.LoadFolderImages(folder, true);
    // A top-level window of the program's window module, as the plug-in editor is.
    ZeWindowsModule* module = ZeAudioPluginEditor::s_editorModule != nullptr
                                  ? ZeAudioPluginEditor::s_editorModule
                                  : dynamic_cast<ZeWindowsModule*>(ZeModuleFind(ZeString()));
    if (module == nullptr || module->GetRootWindow() == nullptr)
        throw ZeException(ZeString(), ZeString("No window system."), 0);
    auto window = std::make_unique<ZeCustomEditor>(module->GetRootWindow(), ZeString("CustomEditor"), &plugin, false);
    window->LoadGUIDefinition(nullptr);
    window->InitializeAsWindow(nullptr, ZeString());
    const ZeSize design = window->GetDesignSize();
    if (window->size.width <= 0 || window->size.height <= 0)
        window->SetSize(design);
    window->ShowWindow();
    windows.editorWindow = std::move(window);
    return windows.editorWindow.get();
}

void ZeCustomEditorWindow::LoadDeviceImages(ZeAudioPlugin& plugin, ZeXMLElement& gui)
{
    const ZeString devicePath = plugin.GetDevicePath();
    if (devicePath.IsEmpty())
        return;
    const ZeString dataFolder =
        gui.GetAttributeString(ZeHashedString("datafolder"),
                               ZeString(".").Append(ZeFile::GetFileNameWithoutExtension(plugin.GetDeviceTitle())));
    if (!IsPlainFolderName(dataFolder))
        throw ZeException(ZeString(), ZeString("Invalid custom GUI data folder."), 0);
    // "Cache" 0 reads the images again at every build; by default once per folder.
    const ZeHashedString kCache("cache");
    const bool cache = !gui.HasAttribute(kCache) || gui.GetAttribute().ToInt() != 0;
    ZeCustomPlugin::Of(plugin).LoadFolderImages(ZeFile::CombinePath(ZeFile::GetDirectory(devicePath), dataFolder),
                                                !cache);
}

ZeControl* ZeCustomEditorWindow::MakeDevicePage(ZeAudioPlugin& plugin, ZeControl& parent, ZeXMLElement& page,
                                                const ZeString& name)
{
    auto* editor = new ZeCustomEditor(&parent, name, &plugin, true);
    editor->outerFrame = &parent;
    try
    {
        editor->LoadGUIDefinition(&page);
    }
    catch (const ZeException& error)
    {
        // The page stays as far as it was loaded.
        ShowError(ZeAudioPluginEditor::Of(plugin).GetEditorContainer(), error);
    }
    // The page scales to the room it is given, down to an eighth of its design: the room it asks
    // for is its design's size, so that the Easy screen opens with the GUI as it was drawn. In a
    // scroller (a device folder's Easy screen) the page follows the scroller's width instead: room
    // asked for there would widen what the page fills, and the page with it, pass after pass.
    bool scrolled = false;
    for (const ZeControl* above = &parent; above != nullptr && !scrolled; above = above->parent)
        scrolled = dynamic_cast<const ZeScroller*>(above) != nullptr;
    if (!scrolled)
    {
        const ZeSize design = editor->GetDesignSize();
        parent.minimalClientSize.width = std::max(parent.minimalClientSize.width, design.width);
        parent.minimalClientSize.height = std::max(parent.minimalClientSize.height, design.height);
    }
    return editor;
}

void ZeCustomEditorWindow::ShowSettingsMenu(ZeCustomEditor& editor)
{
    if (editor.GetPlugin() == nullptr)
        return;
    ZeAudioPlugin& plugin = *editor.GetPlugin();
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(plugin);
    g_openMenu.editor = &editor;
    // The web items open the maker's pages of this plug-in: its identifier names them.
    // The "Version: " item and the version check tell the program's own version.
    const ZePluginOnlineSettings online = ZeGetPluginOnlineSettings();
    g_openMenu.context.webAddress = online.webAddress;
    g_openMenu.context.identifier = plugin.GetIdentifierText();
    g_openMenu.context.version = online.version;
    g_openMenu.context.sleepEffective = plugin.IsSleepEffective();
    const ZeGlobalSettings& settings = ZeGetGlobalSettings();
    g_openMenu.context.gpuEnable = settings.enable;
    g_openMenu.context.sleepOnSilence = settings.pluginSleepOnSilence;
    // The status line tells this plug-in's own sleep, whatever the process-wide switch says.
    g_openMenu.context.sleeping = plugin.GetPluginSettings().sleepOnSilence && plugin.IsSleepingFlag() &&
                                  plugin.IsSleepEffective() &&
                                  (plugin.GetSleepAsSubPlugin() || plugin.GetParent() == nullptr);
    g_openMenu.context.tabletMode = settings.tabletMode;
    g_openMenu.context.defaultSettingsExist =
        ZeFile::FileExists(ZeCustomEditorSettingsMenu::GetDefaultSettingsPath(), false);
    ZeArray<ZeCustomEditorMenuItem> items;
    ZeCustomEditorSettingsMenu::BuildItems(custom, plugin, g_openMenu.context, items, g_openMenu.switchParameters);
    auto menu = std::make_unique<ZeMenu>(&editor, ZeString("Menu"));
    for (const ZeCustomEditorMenuItem& item : items)
    {
        if (item.id < 0)
            menu->AddSeparator();
        else
            menu->AddItem(new ZeMenuItem(item.text, item.icon, item.id, false));
    }
    menu->ChosenEvent.AddHandler(&editor, [](ZeControlEventArgs& args)
                                 { OnSettingsMenuChosen(static_cast<int32_t>(args.code)); });
    ZeMenu* shown = menu.get();
    ZeMenuOwnerSlot::Hold(&editor, menu.release());
    shown->ShowAtCursor();
}

void ZeCustomEditorWindow::ShowDesigner(ZeAudioPlugin& plugin, bool toggle)
{
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(plugin);
    ZeCustomPluginEditor& windows = ZeCustomPluginEditor::Of(custom);
    if (ZeControl* shown = windows.designerWindow.get())
    {
        const ZeSize size = shown->GetShownSize();
        if (toggle && size.width > 0 && size.height > 0 && shown->IsNativeWindowVisible())
        {
            shown->HideWindow();
            return;
        }
    }
    else
    {
        const ZeCustomGUIKit* kit = ZeCustomGUIKit::GetInstalled();
        if (kit == nullptr)
            return;
        // The designer's template lists and stock images come from the data folder: the packed
        // starter data goes there first where it is missing. A damaged package is reported here
        // and the designer opens on what the folder holds.
        try
        {
            ZeGUIDataInstaller::EnsureInstalled();
        }
        catch (const ZeException& error)
        {
            ShowErrorBox(ZeAudioPluginEditor::Of(plugin).GetEditorWindow(), ZeContentPtr(error.GetMessage(), 0),
                         ZeString());
        }
        windows.designerWindow = kit->MakeDesigner(plugin, ZeAudioPluginEditor::Of(plugin).GetEditorWindow());
        if (windows.designerWindow == nullptr)
            return;
    }
    windows.designerWindow->ShowWindow();
}
